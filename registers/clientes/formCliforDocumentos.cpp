/*
 * Shows a list of picture files beside the picture of the current row, and lets the user add or
 * remove entries. Adding copies the chosen file into the configured folder under a free name and
 * then posts a row with that name; moving through the list reloads the picture. The data set
 * belongs to the caller: the dialog opens it if needed and posts rows, but does not close it.
 */
#include "registers/clientes/formCliforDocumentos.h"

#include "framework/NomeImagem.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// Returns a reference, so assigning to it replaces the file dialog for later calls. A cancelled
// choice comes back as an empty text, which Adicionar ignores.
std::function<QString(QWidget*)>& TformCliforDocumentos::EscolheArquivo()
{
    static std::function<QString(QWidget*)> f = [](QWidget* dono) {
        return QFileDialog::getOpenFileName(dono, QStringLiteral("Adicionar Imagem"), QString(),
                                            QStringLiteral("Imagens (*.jpg *.jpeg *.bmp *.png *.gif);;Todos (*)"));
    };
    return f;
}

// The folder is kept twice: m_pasta, mapped, for file access, and m_pastaConfigurada, as typed in
// the settings, for the messages.
TformCliforDocumentos::TformCliforDocumentos(QWidget* parent, const QString& pasta, DataSet* lista, int dono, const QString& prefixo)
    : QDialog(parent), m_pastaConfigurada(pasta), m_pasta(Caminhos::mapeia(pasta)), m_lista(lista), m_dono(dono), m_prefixo(prefixo)
{
    setObjectName(QStringLiteral("formCliforDocumentos"));
    setWindowTitle(QStringLiteral("Documentos"));
    if (!m_lista->Active()) m_lista->Open();
    dbgImagens = new DBGrid(this);
    dbgImagens->setObjectName(QStringLiteral("dbgImagens"));
    dbgImagens->setDataSet(m_lista);
    dbgImagens->modelo()->defineColunas({QStringLiteral("IMAGEM")});
    // Rows change through the two buttons, which keep the picture and the list in step.
    dbgImagens->modelo()->setSomenteLeitura(true);
    dbgImagens->setSelectionBehavior(QAbstractItemView::SelectRows);
    imgDocumento = new QLabel(this);
    imgDocumento->setObjectName(QStringLiteral("imgDocumento"));
    imgDocumento->setAlignment(Qt::AlignCenter);
    imgDocumento->setScaledContents(true);
    imgDocumento->setMinimumSize(320, 240);
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), this);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    SetHint(btnAdicionar, QStringLiteral("Adicionar Imagem"));
    btnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    SetHint(btnExcluir, QStringLiteral("Excluir imagem"));
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Endereço das Imagens"), this));
    esquerda->addWidget(dbgImagens, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(btnExcluir);
    botoes->addStretch();
    esquerda->addLayout(botoes);
    auto* corpo = new QHBoxLayout(this);
    corpo->addLayout(esquerda, 1);
    corpo->addWidget(imgDocumento, 2);
    connect(btnAdicionar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAdicionarClick(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExcluirClick(); }); });
    // With this as context the connection ends with the dialog, although the list may live longer.
    connect(m_lista, &DataSet::rolou, this, [this] { MostraImagem(); });
    // The row that is already current sends no signal, so the first picture is loaded here.
    MostraImagem();
    resize(800, 480);
}

void TformCliforDocumentos::MostraImagem()
{
    // Cleared first, so an empty list or a missing file shows a blank area and not the previous
    // picture.
    imgDocumento->clear();
    if (!m_lista->Active() || m_lista->IsEmpty()) return;
    // The row holds the bare file name and the folder is joined here, so a change of the
    // configured folder needs no change in the rows.
    const QString arquivo = m_pasta + QLatin1Char('/') + m_lista->FieldByName(QStringLiteral("IMAGEM")).AsString().trimmed();
    if (QFileInfo::exists(arquivo)) imgDocumento->setPixmap(QPixmap(arquivo));
}

void TformCliforDocumentos::btnAdicionarClick()
{
    // The empty text needs its own test, because a QDir built on an empty path means the working
    // directory, which normally exists.
    if (m_pastaConfigurada.trimmed().isEmpty() || !QDir(m_pasta).exists()) {
        Dialogos::Mensagem(QStringLiteral("Caminho para gravação das imagens não existe ou não configurado!\r\rCaminho: ") +
                           m_pastaConfigurada + QStringLiteral("\r\rMenu: Clientes, Configurações"));
        return;
    }
    Adicionar(EscolheArquivo()(this));
}

void TformCliforDocumentos::Adicionar(const QString& arquivo)
{
    if (arquivo.isEmpty()) return;
    if (!QFileInfo::exists(arquivo)) {
        Dialogos::Mensagem(QStringLiteral("Arquivo não existe!"));
        return;
    }
    imgDocumento->setPixmap(QPixmap(arquivo));
    const QString destino = NomeLivreImagem(m_pasta, m_prefixo, m_dono, arquivo);
    if (destino.isEmpty()) return;   // a hundred pictures already
    // A free name: nothing already in the folder is overwritten.
    if (!QFile::copy(arquivo, m_pasta + QLatin1Char('/') + destino)) {
        Dialogos::MostraErro(QStringLiteral("Não foi possível copiar a imagem para a pasta ") + m_pastaConfigurada + QLatin1Char('.'));
        return;
    }
    m_lista->Append();
    m_lista->FieldByName(QStringLiteral("IMAGEM")).SetValue(destino);
    m_lista->Post();
}

void TformCliforDocumentos::btnExcluirClick()
{
    if (!m_lista->Active() || m_lista->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir a Imagem selecionada?"))) return;
    m_lista->Delete();   // the file stays in the folder
    // Another row may be current now, or none, so the picture is refreshed.
    MostraImagem();
}
