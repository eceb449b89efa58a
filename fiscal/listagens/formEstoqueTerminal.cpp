/*
 * Runs the export of products to the price-check terminal from a small dialog, which also opens
 * the terminal's settings. The export reports its progress through a callback, and a LogEmLotes
 * carries those lines to the read-only log box. After a run without errors, a parameter decides
 * whether the product search is emptied as well.
 */
#include "fiscal/listagens/formEstoqueTerminal.h"

#include "fiscal/listagens/ComponentesListagens.h"
#include "fiscal/listagens/TerminalConsulta.h"
#include "framework/Parametros.h"
#include "framework/TrataErro.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasMercadoria.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TformEstoqueTerminal::TformEstoqueTerminal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueTerminal"));
    setWindowTitle(QStringLiteral("Terminal de Consulta"));
    meObs = new QPlainTextEdit(this);
    meObs->setObjectName(QStringLiteral("meObs"));
    meObs->setReadOnly(true);
    meObs->setMinimumSize(460, 300);
    btnPro = new QPushButton(QStringLiteral("&Exportar ìtens"), this);
    btnPro->setObjectName(QStringLiteral("btnPro"));
    btnConfig = new QPushButton(QStringLiteral("Confi&gurações"), this);
    btnConfig->setObjectName(QStringLiteral("btnConfig"));
    btnCancelaLim = new QPushButton(QStringLiteral("&Fechar"), this);
    btnCancelaLim->setObjectName(QStringLiteral("btnCancelaLim"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnPro, btnConfig, btnCancelaLim}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, so without this Enter
        // could press one of them.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* l = new QVBoxLayout(this);
    l->addWidget(meObs);
    l->addLayout(botoes);
    connect(btnPro, &QPushButton::clicked, this, &TformEstoqueTerminal::btnProClick);
    connect(btnConfig, &QPushButton::clicked, this, [] {
        if (formPrincipal) formPrincipal->AbreConfiguracoes(QStringLiteral("Configurações do Terminal de Consulta"), QStringLiteral("TE"));
    });
    connect(btnCancelaLim, &QPushButton::clicked, this, &QDialog::reject);
}

void TformEstoqueTerminal::btnProClick()
{
    if (!Dialogos::Confirma(QStringLiteral("Exportar Produtos para o Terminal de Consulta?"))) return;
    meObs->clear();
    meObs->appendPlainText(QStringLiteral("Aguarde! Filtrando dados..."));
    meObs->appendPlainText(QString());
    // No path below enables the button again, so a confirmed export runs once per dialog, even
    // when it fails. Answering no returns earlier and leaves it enabled.
    btnPro->setEnabled(false);
    LogEmLotes log(meObs, 2000);
    try {
        TerminalConsulta::Exporta([&](const QString& l) { log(l); });
    } catch (const TerminalConsulta::Recusa& r) {
        // A Recusa shows its own message as it is, while other exceptions go through
        // TraduzErroBanco. Both return here, which skips the success message and the search reset.
        log.descarrega();
        Dialogos::MostraErro(r.mensagem());
        return;
    } catch (const std::exception& e) {
        log.descarrega();
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
        return;
    }
    log.descarrega();
    Dialogos::Mensagem(QStringLiteral("Produtos exportados!"));
    if (PegaParametro(QStringLiteral("ES_VEREST_VAZIO")).Ligado()) EsvaziaBuscaMercadoria();
}
