/*
 * Finds a customer's pictures and shows them in a dialog, the stored photo once on the right and
 * the picture files one at a time on the left. MostraImagensCliente answers beforehand whether
 * there is anything to show, with the same query the constructor uses, so both judge the same
 * rows. The constructor keeps the rows in m_linhas and calls mostra. After that the navigator
 * buttons only move m_atual and call mostra again, without another query.
 */
#include "sales/formVendaImagem.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/windows/Caminhos.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The query starts from the person's row, so a customer with a photo but no file still gives one
// row, with a null IMAGEM. With three files the same photo comes back on three rows.
const QString SqlImagensCliente = QStringLiteral("SELECT I.IMAGEM, PF.FOTO FROM CLF_PESSOAFISICA PF LEFT OUTER JOIN CLF_CLIFORIMAGEM I "
                                                 "ON I.ID_CLIFOR = PF.ID_CLIFOR WHERE PF.ID_CLIFOR = ? ORDER BY I.IMAGEM");

// The file of a picture row: a name inside the customers' picture folder (a name that tries to
// leave the folder is taken by its last part only).
QString arquivoImagemCliente(const QString& nome)
{
    // Backslashes are turned into slashes first because fileName() cuts at slashes: "fotos\a.jpg"
    // gives "a.jpg". A name that ends in a separator gives an empty string.
    const QString arquivo = QFileInfo(QString(nome).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (arquivo.isEmpty()) return {};
    return Caminhos::mapeia(PegaParametro(QStringLiteral("CL_PASTA_IMAGEM")).Texto().trimmed() + QLatin1Char('\\') + arquivo);
}

} // namespace

bool MostraImagensCliente(int idCliFor)
{
    if (idCliFor <= 0 || !PegaParametro(QStringLiteral("VE_IMG_CLIENTE")).Ligado()) return false;
    QSqlQuery q = dmSYS->Executa(SqlImagensCliente, {idCliFor});
    // A row with neither name nor photo does not count, since the outer join gives such a row for
    // a person who has no picture.
    while (q.next())
        if (!q.value(0).toString().trimmed().isEmpty() || !q.value(1).toByteArray().isEmpty()) return true;
    return false;
}

TformVendaImagem::TformVendaImagem(QWidget* owner, int idCliFor) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaImagem"));
    setWindowTitle(QStringLiteral("Imagens do Cliente"));
    resize(760, 480);
    auto* raiz = new QVBoxLayout(this);
    auto* imagens = new QHBoxLayout;
    imgArquivo = new QLabel(this);
    imgArquivo->setObjectName(QStringLiteral("imgArquivo"));
    imgFoto = new QLabel(this);
    imgFoto->setObjectName(QStringLiteral("imgFoto"));
    for (QLabel* l : {imgArquivo, imgFoto}) {
        l->setMinimumSize(300, 300);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
    }
    imagens->addWidget(imgArquivo, 2);
    imagens->addWidget(imgFoto, 1);
    raiz->addLayout(imagens, 1);
    auto* navegador = new QHBoxLayout;
    lArquivo = new QLabel(this);
    lArquivo->setObjectName(QStringLiteral("lArquivo"));
    navegador->addWidget(lArquivo, 1);
    const auto botaoNavegador = [&](const char* nome, const QString& texto, int passo) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, passo] { DBNavigator1Click(passo); });
        navegador->addWidget(b);
        return b;
    };
    btnPrimeiro = botaoNavegador("btnPrimeiro", QStringLiteral("|<"), -2);
    btnAnterior = botaoNavegador("btnAnterior", QStringLiteral("<"), -1);
    btnProximo = botaoNavegador("btnProximo", QStringLiteral(">"), 1);
    btnUltimo = botaoNavegador("btnUltimo", QStringLiteral(">|"), 2);
    raiz->addLayout(navegador);

    QSqlQuery q = dmSYS->Executa(SqlImagensCliente, {idCliFor});
    while (q.next()) m_linhas << ImagemCliente{q.value(0).toString().trimmed(), q.value(1).toByteArray()};
    // The photo belongs to the person and repeats on each row, so the first one is enough. Bytes
    // that do not decode as an image leave the label blank.
    if (!m_linhas.isEmpty() && !m_linhas.first().foto.isEmpty()) {
        QPixmap foto;
        if (foto.loadFromData(m_linhas.first().foto)) imgFoto->setPixmap(foto.scaled(300, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    mostra(true);
}

void TformVendaImagem::DBNavigator1Click(int passo)
{
    if (m_linhas.isEmpty()) return;
    const int ultimo = int(m_linhas.size()) - 1;
    // The values -2 and 2 jump to the ends, and the single steps are held within the list: on row
    // 0 of 3, a step of -1 stays at 0.
    m_atual = passo == -2 ? 0 : passo == 2 ? ultimo : std::clamp(m_atual + passo, 0, ultimo);
    mostra(false);
}

// The current row's file, when it exists; a row whose file is missing leaves the picture shown.
void TformVendaImagem::mostra(bool abrindo)
{
    // value() gives an empty entry when there are no rows, so the name is blank and the four
    // buttons are disabled.
    const QString nome = m_linhas.value(m_atual).arquivo;
    lArquivo->setText(nome);
    btnPrimeiro->setEnabled(m_atual > 0);
    btnAnterior->setEnabled(m_atual > 0);
    btnProximo->setEnabled(m_atual < int(m_linhas.size()) - 1);
    btnUltimo->setEnabled(m_atual < int(m_linhas.size()) - 1);
    if (nome.isEmpty() && abrindo) return;
    const QString arquivo = arquivoImagemCliente(nome);
    QPixmap imagem;
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo) || !imagem.load(arquivo)) return;
    imgArquivo->setPixmap(imagem.scaled(440, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
