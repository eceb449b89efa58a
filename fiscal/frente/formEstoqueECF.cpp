/*
 * Drives the exports to the front ends and the imports of coupons and Z reductions from one
 * dialog. Products and imports take two steps: a button opens a group box with dates, and its
 * confirm button hides the box and does the work. Each run goes through executa, which turns
 * exceptions into messages, and reports progress through obs, which gathers lines until
 * descarregaObs paints them. Handlers must therefore call descarregaObs after a run, or its last
 * lines stay unseen. Both imports share one group box, and its title decides which of them runs.
 */
#include "fiscal/frente/formEstoqueECF.h"

#include "fiscal/frente/ExportacaoFrente.h"
#include "fiscal/frente/ImportacaoFrente.h"
#include "framework/Parametros.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasMercadoria.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

QPushButton* botao(QWidget* dono, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(QString::fromLatin1(nome));
    // Push buttons in a QDialog are auto-default otherwise, and Enter in a date field could then
    // start an export or import.
    b->setAutoDefault(false);
    return b;
}

QPlainTextEdit* memo(QWidget* dono, const char* nome)
{
    auto* m = new QPlainTextEdit(dono);
    m->setObjectName(QString::fromLatin1(nome));
    m->setReadOnly(true);
    // Each message stays on one line and long ones scroll sideways.
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    return m;
}

QDateEdit* campoData(QWidget* dono, const char* nome, const QDate& d)
{
    auto* e = new QDateEdit(d, dono);
    e->setObjectName(QString::fromLatin1(nome));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}

// Runs an export or import, showing a refusal or a file error as the message it carries.
template <typename F>
bool executa(F&& f)
{
    // A refusal carries its text ready to show, while other standard exceptions go through the
    // database error translation first. The false result lets callers withhold their success
    // message; exceptions of other kinds pass through.
    try {
        f();
        return true;
    } catch (const ImportacaoFrente::Recusa& r) {
        Dialogos::MostraErro(r.mensagem());
    } catch (const std::exception& e) {
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
    }
    return false;
}

} // namespace

TformEstoqueECF::TformEstoqueECF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueECF"));
    setWindowTitle(QStringLiteral("Comunicação ECF"));
    // Taken from the server, so a wrong clock on this computer does not shift the import period.
    const QDate hoje = DataServidor();

    btnClientes = botao(this, "btnClientes", QStringLiteral("Exportar &Clientes"));
    btnProdutos = botao(this, "btnProdutos", QStringLiteral("Exportar &Produtos"));
    btnServicos = botao(this, "btnServicos", QStringLiteral("Exportar &Serviços"));
    btnCupons = botao(this, "btnCupons", QStringLiteral("&Importar Cupons"));
    btnReducao = botao(this, "btnReducao", QStringLiteral("Importar &Redução Z"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("&Fechar"));
    // Service export exists only for the Digisat front end, so it takes both the service setting
    // and program 2.
    btnServicos->setVisible(PegaParametro(QStringLiteral("EC_SERVICO_ECF")).Ligado() &&
                            PegaParametro(QStringLiteral("EC_PROG_ECF")).Inteiro() == 2);
    auto* botoes = new QVBoxLayout;
    for (QPushButton* b : {btnClientes, btnProdutos, btnServicos, btnCupons, btnReducao}) botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnFechar);

    gbProdutos = new QGroupBox(QStringLiteral("Exportar produtos"), this);
    gbProdutos->setObjectName(QStringLiteral("gbProdutos"));
    // The early date takes in practically the whole register unless the user narrows it.
    dtpCadastro = campoData(gbProdutos, "dtpCadastro", QDate(1900, 1, 1));
    btnConfirmaProdutos = botao(gbProdutos, "btnConfirmaProdutos", QStringLiteral("&Confirmar"));
    btnCancelaProdutos = botao(gbProdutos, "btnCancelaProdutos", QStringLiteral("&Cancelar"));
    auto* lp = new QHBoxLayout(gbProdutos);
    lp->addWidget(new QLabel(QStringLiteral("Cadastrados à partir de"), gbProdutos));
    lp->addWidget(dtpCadastro);
    lp->addWidget(btnConfirmaProdutos);
    lp->addWidget(btnCancelaProdutos);
    // Both group boxes start hidden, and opening one hides the other, so they never compete for
    // the space above the memos.
    gbProdutos->hide();

    gbImportacao = new QGroupBox(QStringLiteral("Importação"), this);
    gbImportacao->setObjectName(QStringLiteral("gbImportacao"));
    dtpDatai = campoData(gbImportacao, "dtpDatai", hoje);
    dtpDataf = campoData(gbImportacao, "dtpDataf", hoje);
    edtPasta = new QLineEdit(gbImportacao);
    edtPasta->setObjectName(QStringLiteral("edtPasta"));
    edtPasta->setReadOnly(true);
    btnConfirmaImportacao = botao(gbImportacao, "btnConfirmaImportacao", QStringLiteral("&Confirmar"));
    btnCancelaImportacao = botao(gbImportacao, "btnCancelaImportacao", QStringLiteral("&Cancelar"));
    auto* li = new QGridLayout(gbImportacao);
    li->addWidget(dtpDatai, 0, 0);
    li->addWidget(new QLabel(QStringLiteral("até o dia"), gbImportacao), 0, 1);
    li->addWidget(dtpDataf, 0, 2);
    li->addWidget(edtPasta, 1, 0, 1, 3);
    li->addWidget(btnConfirmaImportacao, 2, 1);
    li->addWidget(btnCancelaImportacao, 2, 2);
    gbImportacao->hide();

    meObs = memo(this, "meObs");
    meNota = memo(this, "meNota");
    meErro = memo(this, "meErro");
    pnRod = new QLabel(this);
    pnRod->setObjectName(QStringLiteral("pnRod"));
    pnRod->setFrameShape(QFrame::Panel);
    pnRod->setFrameShadow(QFrame::Sunken);
    pnRod->setMinimumHeight(24);
    btnImprimir = botao(this, "btnImprimir", QStringLiteral("&Imprimir"));
    auto* rodImprime = new QHBoxLayout;
    rodImprime->addWidget(new QLabel(QStringLiteral("Somente na Impressora Matricial pela porta LPT1   "), this), 1, Qt::AlignRight);
    rodImprime->addWidget(btnImprimir);

    auto* memos = new QGridLayout;
    memos->addWidget(meObs, 0, 0, 2, 1);
    memos->addWidget(meNota, 0, 1);
    memos->addWidget(meErro, 1, 1);
    memos->setColumnStretch(0, 3);
    memos->setColumnStretch(1, 2);
    auto* centro = new QVBoxLayout;
    centro->addWidget(gbProdutos);
    centro->addWidget(gbImportacao);
    centro->addLayout(memos, 1);
    centro->addLayout(rodImprime);
    auto* topo = new QHBoxLayout;
    topo->addLayout(botoes);
    topo->addLayout(centro, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo, 1);
    l->addWidget(pnRod);
    resize(1000, 620);

    connect(btnClientes, &QPushButton::clicked, this, &TformEstoqueECF::btnClientesClick);
    connect(btnProdutos, &QPushButton::clicked, this, &TformEstoqueECF::btnProdutosClick);
    connect(btnConfirmaProdutos, &QPushButton::clicked, this, &TformEstoqueECF::btnConfirmaProdutosClick);
    // Cancelling only hides the box; the dates entered stay in their fields.
    connect(btnCancelaProdutos, &QPushButton::clicked, gbProdutos, &QWidget::hide);
    connect(btnServicos, &QPushButton::clicked, this, &TformEstoqueECF::btnServicosClick);
    connect(btnCupons, &QPushButton::clicked, this, &TformEstoqueECF::btnCuponsClick);
    connect(btnReducao, &QPushButton::clicked, this, &TformEstoqueECF::btnReducaoClick);
    connect(btnConfirmaImportacao, &QPushButton::clicked, this, &TformEstoqueECF::btnConfirmaImportacaoClick);
    connect(btnCancelaImportacao, &QPushButton::clicked, gbImportacao, &QWidget::hide);
    connect(btnImprimir, &QPushButton::clicked, this, &TformEstoqueECF::btnImprimirClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TformEstoqueECF::obs(const QString& linha)
{
    // The first line is painted at once because the clock is not yet running; later ones wait
    // until 100 ms have passed since the last painting. With lines at 0, 40 and 120 ms, the second
    // waits and appears together with the third. Painting every line would slow a long run.
    m_obsPendentes << linha;
    if (!m_obsRelogio.isValid() || m_obsRelogio.elapsed() >= 100) descarregaObs();
}

void TformEstoqueECF::descarregaObs()
{
    // Joined into a single append, so the memo is laid out once per batch. User input is held back
    // while events are processed, so a click cannot start a second run inside the first; timers
    // still fire.
    if (!m_obsPendentes.isEmpty()) meObs->appendPlainText(m_obsPendentes.join(QLatin1Char('\n')));
    m_obsPendentes.clear();
    // A long export or import keeps the window painting its progress.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_obsRelogio.restart();
}

void TformEstoqueECF::btnClientesClick()
{
    pnRod->clear();
    if (!Dialogos::Confirma(QStringLiteral("Exportar Clientes para o Cupom Fiscal?"))) return;
    meObs->clear();
    // Switched off before the run and left off afterwards, whether it succeeds or fails.
    btnClientes->setEnabled(false);
    const bool ok = executa([this] { ExportacaoFrente::ExportaClientes([this](const QString& l) { obs(l); }); });
    // Outside the success test, so the lines gathered before an error are shown too.
    descarregaObs();
    if (ok)
        pnRod->setText(QStringLiteral("Clientes exportados com sucesso!"));
}

void TformEstoqueECF::btnProdutosClick()
{
    gbImportacao->hide();
    gbProdutos->show();
    dtpCadastro->setFocus();
}

void TformEstoqueECF::btnConfirmaProdutosClick()
{
    pnRod->clear();
    gbProdutos->hide();
    meObs->clear();
    // Flushed explicitly, because obs may hold the line back and the query that follows blocks the
    // window.
    obs(QStringLiteral("Aguarde! Filtrando dados..."));
    descarregaObs();
    btnProdutos->setEnabled(false);
    // Leaves the readable form of the export's statement in the main window's memo; the test
    // covers a dialog opened without that window or memo.
    if (formPrincipal && formPrincipal->memo1) formPrincipal->memo1->appendPlainText(ExportacaoFrente::ConsultaProdutos(dtpCadastro->date()).legivel);
    const bool ok = executa([this] { ExportacaoFrente::ExportaProdutos(dtpCadastro->date(), [this](const QString& l) { obs(l); }); });
    descarregaObs();
    if (ok)
        pnRod->setText(QStringLiteral("Produtos exportados com sucesso!"));
    // Runs after a failed export as well.
    if (PegaParametro(QStringLiteral("ES_VEREST_VAZIO")).Ligado()) EsvaziaBuscaMercadoria();
}

void TformEstoqueECF::btnServicosClick()
{
    // No confirmation and no status text here: the outcome shows in the memo, or in the error
    // message from executa.
    meObs->clear();
    executa([this] { ExportacaoFrente::ExportaServicosDigisat([this](const QString& l) { obs(l); }); });
    descarregaObs();
}

// The title is more than a caption: btnConfirmaImportacaoClick searches it for "Redução" to choose
// the import, so a change of wording must be made in both places.
void TformEstoqueECF::abreImportacao(const QString& titulo)
{
    pnRod->clear();
    gbProdutos->hide();
    gbImportacao->setTitle(titulo);
    // Only the first date returns to today; the last date keeps what the user chose before.
    dtpDatai->setDate(DataServidor());
    QString pasta = PegaParametro(QStringLiteral("EC_PASTA_IMPORTA_CF")).Texto().trimmed();
    while (pasta.endsWith(QLatin1Char('\\'))) pasta.chop(1);
    // Trailing backslashes are stripped first, so the folder ends in exactly one however the
    // parameter was typed. The field only displays it: the imports are given the dates and the
    // outputs, not this text.
    edtPasta->setText(pasta + QLatin1Char('\\'));
    gbImportacao->show();
    dtpDatai->setFocus();
}

void TformEstoqueECF::btnCuponsClick()
{
    const int avulso = PegaParametro(QStringLiteral("VE_CLIENTE_AVULSO")).Inteiro();
    // Coupon import needs an existing walk-in customer, so it is refused here, before the dates
    // are even asked. The id is tested first, which saves the query when none is configured.
    if (avulso <= 0 || !dmSYS->Executa(QStringLiteral("SELECT 1 FROM VW_CLIFORENDERECO WHERE ID_CLIFOR = ?"), {avulso}).next()) {
        Dialogos::MostraAviso(QStringLiteral("Configure o cliente à vista!"));
        return;
    }
    abreImportacao(QStringLiteral("Importar Cupons do dia: "));
}

// Skips the customer check that guards the coupons.
void TformEstoqueECF::btnReducaoClick() { abreImportacao(QStringLiteral("Importar Redução do dia: ")); }

void TformEstoqueECF::btnConfirmaImportacaoClick()
{
    gbImportacao->hide();
    // Progress goes through the batching of obs, while notes and errors are appended directly.
    // Those two memos are not cleared between imports, so the printed error list can cover several
    // runs.
    const ImportacaoFrente::Saida saida{[this](const QString& l) { obs(l); }, [this](const QString& l) { meNota->appendPlainText(l); },
                                        [this](const QString& l) { meErro->appendPlainText(l); }};
    if (gbImportacao->title().contains(QStringLiteral("Redução"))) {
        // Declared outside the lambda so that it stays false when the import throws; the status
        // line then says that nothing was imported.
        bool alguma = false;
        executa([&] { alguma = ImportacaoFrente::ImportaReducoes(dtpDatai->date(), dtpDataf->date(), saida); });
        descarregaObs();
        pnRod->setText(alguma ? QStringLiteral("Redução importada com sucesso!") : QStringLiteral("Nenhuma Redução foi importada!"));
        // Leaves before the product search is refreshed, which only the coupon import does.
        return;
    }
    meObs->clear();
    const bool ok = executa([&] { ImportacaoFrente::ImportaCupons(dtpDatai->date(), dtpDataf->date(), saida); });
    descarregaObs();
    if (ok) {
        // The first date ends on the day after the last one read.
        dtpDatai->setDate(dtpDataf->date().addDays(1));
        pnRod->setText(QStringLiteral("Processamento concluído! Verifique se houve erros nas mensagens de retorno!"));
    }
    // Done after a failed import too, since it does not depend on ok.
    AtualizaBuscaMercadoria();
    if (PegaParametro(QStringLiteral("ES_VEREST_VAZIO")).Ligado()) EsvaziaBuscaMercadoria();
}

void TformEstoqueECF::btnImprimirClick()
{
    if (!Dialogos::Confirma(QStringLiteral("Imprimir Erros Detectados?"))) return;
    // Fixed to Brazilian format, so the heading does not follow the regional settings of the
    // computer.
    const QString curta = QLocale(QLocale::Portuguese, QLocale::Brazil).dateFormat(QLocale::ShortFormat);
    QStringList linhas{QStringLiteral("ERROS DA COMUNICACAO ECF DE ") + dtpDatai->date().toString(curta) + QStringLiteral(" A ") +
                           dtpDataf->date().toString(curta),
                       QString(80, QLatin1Char('-'))};
    // An empty memo still yields one empty string, so the heading is then printed over a blank
    // line.
    linhas << meErro->toPlainText().split(QLatin1Char('\n'));
    linhas << QStringLiteral(" ") << QStringLiteral(" ");
    QByteArray bytes;
    // The port receives raw bytes, so each line is converted to Windows-1252 and ended with CR and
    // LF: the carriage return brings the head back to the margin, the line feed moves the paper.
    for (const QString& l : linhas) bytes += Codificacao::paraWindows1252(l) + "\r\n";
    // The whole listing goes out in one call, and executa shows a port failure as a message.
    executa([&] { Portas::envia(QStringLiteral("lpt1"), bytes); });
}
