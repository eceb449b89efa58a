/*
 * Shows a product's photos and adds or removes them. A photo is a file in the picture folder plus
 * a row that stores just the file name, in CAMINHO_FOTO. The data set comes from the caller and is
 * reopened for this product whenever the dialog is shown and after a photo is added. Adding copies
 * the file first and writes the row second, so a refused row can be undone by removing the copy.
 */
#include "stock/formMercadoriaFotos.h"

#include "framework/NomeImagem.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// The folder is kept twice: as configured, for the messages, and mapped, for access to the files.
// The data set is only pointed to, so it must outlive the dialog.
TformMercadoriaFotos::TformMercadoriaFotos(QWidget* parent, const QString& pasta, DataSet* fotos, int idMercadoria,
                                           const QString& prefixo)
    : QDialog(parent), m_pastaConfigurada(pasta), m_pasta(Caminhos::mapeia(pasta)), m_fotos(fotos), m_id(idMercadoria),
      m_prefixo(prefixo)
{
    setObjectName(QStringLiteral("formMercadoriaFotos"));
    setWindowTitle(QStringLiteral("Fotos mercadorias"));
    dbgFotos = new DBGrid(this);
    dbgFotos->setDataSet(m_fotos);
    imgFoto = new QLabel(this);
    imgFoto->setAlignment(Qt::AlignCenter);
    // The picture is stretched to fill the label, whatever its proportions.
    imgFoto->setScaledContents(true);
    imgFoto->setMinimumSize(240, 180);
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), this);
    btnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    connect(btnAdicionar, &QPushButton::clicked, this, [this] { btnAdicionarClick(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { btnExcluirClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    connect(dbgFotos, &QAbstractItemView::clicked, this, [this] { MostraFoto(); });
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(btnExcluir);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    auto* corpo = new QHBoxLayout;
    corpo->addWidget(dbgFotos, 1);
    corpo->addWidget(imgFoto, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(corpo);
    layout->addLayout(botoes);
}

void TformMercadoriaFotos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

// The parameter has to be set while the query is closed, so that opening it brings the rows of
// this product.
void TformMercadoriaFotos::reabre()
{
    m_fotos->Close();
    m_fotos->setParametro(QStringLiteral("pID_MERCADORIA"), m_id);
    m_fotos->Open();
}

void TformMercadoriaFotos::FormShow()
{
    reabre();
    imgFoto->clear();
}

// Clears the picture first, so that a row whose file is missing shows nothing rather than the
// previous photo.
void TformMercadoriaFotos::MostraFoto()
{
    imgFoto->clear();
    if (!m_fotos->Active() || m_fotos->IsEmpty()) return;
    const QString arquivo = m_pasta + QLatin1Char('/') + m_fotos->FieldByName(QStringLiteral("CAMINHO_FOTO")).AsString();
    if (QFileInfo::exists(arquivo)) imgFoto->setPixmap(QPixmap(arquivo));
}

void TformMercadoriaFotos::btnAdicionarClick()
{
    Adicionar(QFileDialog::getOpenFileName(this, QStringLiteral("Fotos mercadorias"), QString(),
                                           QStringLiteral("Imagens (*.jpg *.jpeg *.bmp *.png *.gif);;Todos (*)")));
}

void TformMercadoriaFotos::Adicionar(const QString& arquivo)
{
    // The folder is checked before the file, so the configuration message appears even when the
    // file choice was cancelled.
    if (m_pastaConfigurada.trimmed().isEmpty() || !QDir(m_pasta).exists()) {
        Dialogos::Mensagem(QStringLiteral("Caminho para gravação das imagens não existe ou não configurado!\r\rCaminho: ") +
                           m_pastaConfigurada + QStringLiteral("\r\rMenu: Clientes, Configurações"));
        return;
    }
    if (arquivo.isEmpty()) {
        reabre();
        return;
    }
    if (!QFileInfo::exists(arquivo)) {
        Dialogos::Mensagem(QStringLiteral("Arquivo não existe!"));
        return;
    }
    // The file is decoded before it is copied, so one that is not a readable image never reaches
    // the folder.
    QImageReader leitor(arquivo);
    const QImage imagem = leitor.read();
    if (imagem.isNull()) {
        Dialogos::MostraErro(QStringLiteral("Não foi possível carregar a imagem: ") + leitor.errorString());
        return;
    }
    imgFoto->setPixmap(QPixmap::fromImage(imagem));
    const QString destino = NomeLivreImagem(m_pasta, m_prefixo, m_id, arquivo);
    if (destino.isEmpty()) return;   // a hundred photos already
    // QFile::copy does not overwrite: it fails if a file with that name already exists, leaving
    // that file as it was.
    if (!QFile::copy(arquivo, m_pasta + QLatin1Char('/') + destino)) {
        Dialogos::MostraErro(QStringLiteral("Não foi possível copiar a imagem para a pasta ") + m_pastaConfigurada + QLatin1Char('.'));
        return;
    }
    try {
        m_fotos->Append();
        m_fotos->FieldByName(QStringLiteral("CAMINHO_FOTO")).SetValue(destino);
        m_fotos->FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(m_id);
        m_fotos->Post();
    } catch (const EAbort&) {
        // Undoes both halves: the row still being edited is cancelled, pending changes are
        // dropped, and the file just copied is removed so that it is not left without a row.
        if (m_fotos->emEdicao()) m_fotos->Cancel();
        m_fotos->CancelUpdates();
        QFile::remove(m_pasta + QLatin1Char('/') + destino);
        return;
    }
    reabre();
}

// Deletes the current row after confirmation; the picture file itself is not touched here. If the
// deletion is aborted, the pending change is dropped. The picture is cleared either way, until a
// row is clicked again.
void TformMercadoriaFotos::btnExcluirClick()
{
    if (!m_fotos->Active() || m_fotos->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir a Imagem selecionada?"))) return;
    try {
        m_fotos->Delete();
    } catch (const EAbort&) {
        m_fotos->CancelUpdates();
    }
    imgFoto->clear();
}
