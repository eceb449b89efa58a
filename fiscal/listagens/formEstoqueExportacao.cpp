/*
 * Runs the export of customers, products or notes into the fiscal copy database from a dialog and
 * shows its progress. A button picks one part; Exporta then connects dmFIS, hands the part to
 * CopiaFiscal::Copia and passes the log lines on to meObs. The full export chains the three parts
 * through the same method and stops at the first one that fails. Nothing here disconnects between
 * parts; the destructor does it when the dialog goes.
 */
#include "fiscal/listagens/formEstoqueExportacao.h"

#include "fiscal/listagens/ComponentesListagens.h"
#include "framework/TrataErro.h"
#include "platform/ui/Dialogos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TformEstoqueExportacao::TformEstoqueExportacao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueExportacao"));
    setWindowTitle(QStringLiteral("Exportação para Programa Fiscal"));
    resize(594, 540);
    btnCli = new QPushButton(QStringLiteral("Exportar &Clientes"), this);
    btnCli->setObjectName(QStringLiteral("btnCli"));
    btnPro = new QPushButton(QStringLiteral("Exportar &Produtos"), this);
    btnPro->setObjectName(QStringLiteral("btnPro"));
    btnNota = new QPushButton(QStringLiteral("Exportar &Notas"), this);
    btnNota->setObjectName(QStringLiteral("btnNota"));
    btnImpReducao = new QPushButton(QStringLiteral("Exportar &Tudo"), this);
    btnImpReducao->setObjectName(QStringLiteral("btnImpReducao"));
    btnCancelaLim = new QPushButton(QStringLiteral("&Fechar"), this);
    btnCancelaLim->setObjectName(QStringLiteral("btnCancelaLim"));
    meObs = new QPlainTextEdit(this);
    meObs->setObjectName(QStringLiteral("meObs"));
    meObs->setReadOnly(true);
    pnClientes = new QLabel(this);
    pnClientes->setObjectName(QStringLiteral("pnClientes"));
    pnProdutos = new QLabel(this);
    pnProdutos->setObjectName(QStringLiteral("pnProdutos"));
    pnRodape = new QLabel(this);
    pnRodape->setObjectName(QStringLiteral("pnRodape"));
    // Both stay hidden until a full export has gone through; btnImpReducaoClick is what shows
    // them.
    pnClientes->hide();
    pnProdutos->hide();
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnCli, btnPro, btnNota, btnImpReducao, btnCancelaLim}) {
        // Push buttons in a QDialog are default candidates unless told otherwise, and Enter could
        // then start an export.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* l = new QVBoxLayout(this);
    l->addLayout(botoes);
    l->addWidget(meObs, 1);
    l->addWidget(pnClientes);
    l->addWidget(pnProdutos);
    l->addWidget(pnRodape);
    connect(btnCli, &QPushButton::clicked, this, [this] { Exporta(CopiaFiscal::Parte::Clientes); });
    connect(btnPro, &QPushButton::clicked, this, [this] { Exporta(CopiaFiscal::Parte::Produtos); });
    connect(btnNota, &QPushButton::clicked, this, [this] { Exporta(CopiaFiscal::Parte::Notas); });
    connect(btnImpReducao, &QPushButton::clicked, this, &TformEstoqueExportacao::btnImpReducaoClick);
    connect(btnCancelaLim, &QPushButton::clicked, this, &QDialog::reject);
}

// The body runs before the members are destroyed, so dmFIS is still whole here.
TformEstoqueExportacao::~TformEstoqueExportacao() { dmFIS.Desconecta(); }

// Failures of the connection and of the copy are reported here and become false, so a caller has
// only to stop.
bool TformEstoqueExportacao::Exporta(CopiaFiscal::Parte parte, bool tudo)
{
    meObs->clear();
    pnRodape->clear();
    if (!tudo) {
        pnClientes->hide();
        pnProdutos->hide();
    }
    meObs->appendPlainText(QStringLiteral("Checando conexão ao banco de dados..."));
    try {
        dmFIS.Conecta();
    } catch (const std::exception&) {
        Dialogos::MostraErro(QStringLiteral("Erro ao conectar banco!"));
        meObs->appendPlainText(QStringLiteral("Processamento foi abortado!"));
        return false;
    }
    LogEmLotes log(meObs);
    CopiaFiscal::Resultado r;
    try {
        r = CopiaFiscal::Copia(dmFIS, parte, [&](const QString& linha) { log(linha); });
    } catch (const std::exception& e) {
        // Flushed before the abort message, so that lines still held by the batch log land above
        // it and not after it.
        log.descarrega();
        meObs->appendPlainText(QStringLiteral("Processamento foi abortado!"));
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
        return false;
    }
    log.descarrega();
    pnRodape->setText(r.texto);
    // The text is set even though the label is hidden after a single export: the full run relies
    // on finding it filled.
    if (parte == CopiaFiscal::Parte::Clientes) pnClientes->setText(r.texto);
    if (parte == CopiaFiscal::Parte::Produtos) pnProdutos->setText(r.texto);
    return true;
}

void TformEstoqueExportacao::btnImpReducaoClick()
{
    pnClientes->hide();
    pnProdutos->hide();
    // Each part clears meObs and pnRodape, so after a full run these show the notes part alone;
    // the customer and product results survive in their own labels.
    if (!Exporta(CopiaFiscal::Parte::Clientes, true)) return;
    if (!Exporta(CopiaFiscal::Parte::Produtos, true)) return;
    if (!Exporta(CopiaFiscal::Parte::Notas, true)) return;
    pnClientes->show();
    pnProdutos->show();
}
