/*
 * Builds three windows that ask for a period, gather cash figures through RelatoriosCaixa and send
 * the resulting text to an output or a preview. Two of them share montaJanela for their layout and
 * imprimePeriodo for the print: dates checked, output chosen, lines computed, text written. The
 * cash flow window has its own layout and copies its options into a structure, from which a reader
 * produces the lines in batches while the preview is open. Progress goes to a read-only memo in
 * the three of them. The menu entries are registered during static initialisation.
 */
#include "finance/formRelatoriosCaixa.h"

#include "finance/RelatoriosCaixa.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QRadioButton>
#include <QSqlQuery>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The text is written in the dd/MM/yyyy format that leData parses, so the format here and there
// must change together.
QLineEdit* campoData(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    e->setText(DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
    return e;
}

// A half-filled mask or an impossible day such as 31/02/2024 gives an invalid QDate instead of an
// error, which periodoValido relies on.
QDate leData(const QLineEdit* e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); }

// TdmECF installs this callback in its constructor and clears it in its destructor, so it is
// tested before the call; without it the report gets an empty name.
QString empresa() { return TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa().trimmed() : QString(); }

// The period group, the processing memo and the two buttons every one of these windows has.
QGroupBox* montaJanela(QDialog* j, QLineEdit** inicial, QLineEdit** final, QPlainTextEdit** memo, QPushButton** imprimir, QPushButton** fechar,
                       const std::function<void()>& acao)
{
    auto* raiz = new QVBoxLayout(j);
    auto* gb = new QGroupBox(QStringLiteral("Filtro"), j);
    auto* f = new QFormLayout(gb);
    *inicial = campoData(gb, "dtpInicial");
    *final = campoData(gb, "dtpFinal");
    f->addRow(QStringLiteral("Dt.Inicial"), *inicial);
    f->addRow(QStringLiteral("Dt.Final"), *final);
    raiz->addWidget(gb);
    auto* gm = new QGroupBox(QStringLiteral("Processamento"), j);
    auto* lm = new QVBoxLayout(gm);
    *memo = Nomeado(new QPlainTextEdit(gm), "mmProcessamento");
    (*memo)->setReadOnly(true);
    lm->addWidget(*memo);
    raiz->addWidget(gm);
    auto* b = new QHBoxLayout;
    *imprimir = CriaBotao(j, "btnImprimir", QStringLiteral("&Imprimir"), acao);
    *fechar = CriaBotao(j, "btnFechar", QStringLiteral("&Fechar"), [j] { j->reject(); });
    b->addStretch();
    b->addWidget(*imprimir);
    b->addWidget(*fechar);
    raiz->addLayout(b);
    // The group is handed back so that a caller can append its own rows to the form layout made
    // above.
    return gb;
}

// Shows each step in the memo, an empty line between them, while the window stays responsive.
std::function<void(const QString&)> passos(QPlainTextEdit* memo)
{
    return [memo](const QString& t) {
        if (!memo->toPlainText().isEmpty()) memo->appendPlainText(QString());
        memo->appendPlainText(t);
        // The reading runs in the interface thread, so without this call the memo would not
        // repaint until the end. Clicks and keys stay queued meanwhile, which keeps the user from
        // closing the window in the middle of it.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// On failure the focus goes to the field to correct: the final date when the initial one is good,
// otherwise the initial one, also when both are bad.
bool periodoValido(QLineEdit* inicial, QLineEdit* final)
{
    if (leData(inicial).isValid() && leData(final).isValid()) return true;
    Dialogos::MostraAviso(QStringLiteral("Informe datas válidas!"));
    (leData(inicial).isValid() ? final : inicial)->setFocus();
    return false;
}

// The print of a period: the dates checked, the output asked, the lines made with "&Imprimir"
// disabled meanwhile and written to the output.
void imprimePeriodo(QWidget* dono, QLineEdit* inicial, QLineEdit* final, QPlainTextEdit* memo, QPushButton* imprimir,
                    const std::function<QStringList(const QDate&, const QDate&, int saida)>& linhas)
{
    if (!periodoValido(inicial, final)) return;
    // The output is asked once the dates pass and before anything is touched: 0 ends the print
    // with the memo and the button as they were.
    const int saida = RelatoriosCaixa::EscolheSaida();
    if (saida == 0) return;
    imprimir->setEnabled(false);
    // The destructor enables the button again on leaving the function, also when the reading or
    // the printing throws.
    struct Reabilita {
        QPushButton* b;
        ~Reabilita() { b->setEnabled(true); }
    } reabilita{imprimir};
    memo->clear();
    RelatoriosCaixa::Imprime(dono, saida, linhas(leData(inicial), leData(final), saida));
}

} // namespace

TformCaixaRelMovFinanceiro::TformCaixaRelMovFinanceiro(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCaixaRelMovFinanceiro"));
    setWindowTitle(QStringLiteral("Relatório: Movimento Financeiro"));
    QGroupBox* gb = montaJanela(this, &dtpInicial, &dtpFinal, &mmProcessamento, &btnImprimir, &btnFechar, [this] { btnImprimirClick(); });
    chkDetalhamento = Nomeado(new QCheckBox(QStringLiteral("Sair Detalharmento das saídas"), gb), "chkDetalhamento");
    // The cast holds because montaJanela gives this group a QFormLayout; the check box becomes a
    // row under the two dates.
    static_cast<QFormLayout*>(gb->layout())->addRow(chkDetalhamento);
    EnterComoTab(this);
}

void TformCaixaRelMovFinanceiro::btnImprimirClick()
{
    // Read once, so that the reading of the data and the layout of the lines agree on the detail.
    const bool detalhe = chkDetalhamento->isChecked();
    imprimePeriodo(this, dtpInicial, dtpFinal, mmProcessamento, btnImprimir, [this, detalhe](const QDate& s, const QDate& e, int saida) {
        const RelatoriosCaixa::MovimentoFinanceiro m = RelatoriosCaixa::LeMovimentoFinanceiro(s, e, detalhe, passos(mmProcessamento));
        // Output 1 passes 64 and the others 70; the last argument is false for output 3 alone.
        // Output 2, for example, gives 70 and true.
        return RelatoriosCaixa::LinhasMovimentoFinanceiro(m, empresa(), s, e, DataServidor(), detalhe, saida == 1 ? 64 : 70, saida != 3);
    });
}

TformContaResumoRec::TformContaResumoRec(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formContaResumoRec"));
    setWindowTitle(QStringLiteral("Resumo do Recebimento"));
    montaJanela(this, &dtpInicial, &dtpFinal, &mmProcessamento, &btnImprimir, &btnFechar, [this] { btnImprimirClick(); });
}

void TformContaResumoRec::btnImprimirClick()
{
    imprimePeriodo(this, dtpInicial, dtpFinal, mmProcessamento, btnImprimir, [this](const QDate& s, const QDate& e, int) {
        return RelatoriosCaixa::LinhasResumoRecebimento(RelatoriosCaixa::LeResumoRecebimento(s, e, passos(mmProcessamento)), empresa(), s, e);
    });
}

TformCaixaFluxoCaixa::TformCaixaFluxoCaixa(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCaixaFluxoCaixa"));
    setWindowTitle(QStringLiteral("Fluxo de Caixa"));
    auto* raiz = new QVBoxLayout(this);
    auto* gp = new QGroupBox(QStringLiteral("Período:"), this);
    auto* lp = new QHBoxLayout(gp);
    dtpInicial = campoData(gp, "dtpInicial");
    dtpFinal = campoData(gp, "dtpFinal");
    lp->addWidget(dtpInicial);
    lp->addWidget(dtpFinal);
    raiz->addWidget(gp);
    auto* gt = new QGroupBox(QStringLiteral("Tipo Relatório:"), this);
    auto* lt = new QHBoxLayout(gt);
    rbAnalitico = Nomeado(new QRadioButton(QStringLiteral("Analítico "), gt), "rbAnalitico");
    rbSintetico = Nomeado(new QRadioButton(QStringLiteral("Sintético"), gt), "rbSintetico");
    rbAnalitico->setChecked(true);
    lt->addWidget(rbAnalitico);
    lt->addWidget(rbSintetico);
    lt->addStretch();
    raiz->addWidget(gt);
    auto* f = new QFormLayout;
    dblkcbConta = Nomeado(new QComboBox(this), "dblkcbConta");
    dblkcbConta->installEventFilter(this);
    f->addRow(QStringLiteral("Conta/Caixa"), dblkcbConta);
    raiz->addLayout(f);
    auto* gc = new QGridLayout;
    const char* const tipos[] = {"Caixa", "Banco", "Cartão", "Cheque", "Funcion.", "PDV", "Antecipado", "Devol."};
    // Index and type differ by one: index 0 is type 1, named chkTipo1. Types 5 and 8 (indexes 4
    // and 7) start unchecked. The grid takes four per row, so index 5 falls on row 1, column 1.
    for (int i = 0; i < 8; ++i) {
        chkTipo[i] = new QCheckBox(QString::fromUtf8(tipos[i]), this);
        chkTipo[i]->setObjectName(QStringLiteral("chkTipo%1").arg(i + 1));
        chkTipo[i]->setChecked(i != 4 && i != 7);
        gc->addWidget(chkTipo[i], i / 4, i % 4);
    }
    raiz->addLayout(gc);
    auto* lo = new QHBoxLayout;
    chkApenasCompensado = Nomeado(new QCheckBox(QStringLiteral("Apenas Compensado"), this), "chkApenasCompensado");
    chkUmPorFolha = Nomeado(new QCheckBox(QStringLiteral("Um por folha"), this), "chkUmPorFolha");
    chkSaldoAnterior = Nomeado(new QCheckBox(QStringLiteral("Saldo Anterior"), this), "chkSaldoAnterior");
    chkApenasCompensado->setChecked(true);
    chkSaldoAnterior->setChecked(true);
    for (QCheckBox* c : {chkApenasCompensado, chkUmPorFolha, chkSaldoAnterior}) lo->addWidget(c);
    raiz->addLayout(lo);
    mmProcessamento = Nomeado(new QPlainTextEdit(this), "mmProcessamento");
    mmProcessamento->setReadOnly(true);
    raiz->addWidget(mmProcessamento);
    auto* b = new QHBoxLayout;
    btnImprimir = CriaBotao(this, "btnImprimir", QStringLiteral("&Imprimir"), [this] { btnImprimirClick(); });
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); });
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(btnFechar);
    raiz->addLayout(b);
    EnterComoTab(this);
}

void TformCaixaFluxoCaixa::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The list is filled on the first show. The blank entry added below makes the count positive
    // even if the query returns no account, so a later show keeps the list and the choice.
    if (dblkcbConta->count() > 0) return;
    // The blank entry must stay first: eventFilter returns to index 0, and its data 0 is what
    // codCaixa receives when no account is chosen.
    dblkcbConta->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCAIXA, NOME FROM VW_CAIXA_ATIVO ORDER BY NOME"));
    while (q.next()) dblkcbConta->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
}

void TformCaixaFluxoCaixa::btnImprimirClick()
{
    if (!periodoValido(dtpInicial, dtpFinal)) return;
    btnImprimir->setEnabled(false);
    struct Reabilita {
        QPushButton* b;
        ~Reabilita() { b->setEnabled(true); }
    } reabilita{btnImprimir};
    RelatoriosCaixa::OpcoesFluxo o;
    o.inicio = leData(dtpInicial);
    o.fim = leData(dtpFinal);
    o.sintetico = rbSintetico->isChecked();
    o.codCaixa = dblkcbConta->currentData().toInt();
    // Ticked boxes become type numbers, so indexes 0 and 3 add 1 and 4. With nothing ticked the
    // list stays empty.
    for (int i = 0; i < 8; ++i)
        if (chkTipo[i]->isChecked()) o.tipos << i + 1;
    o.apenasCompensado = chkApenasCompensado->isChecked();
    o.umPorFolha = chkUmPorFolha->isChecked();
    o.saldoAnterior = chkSaldoAnterior->isChecked();
    // Unlike the other two reports, the name is read straight from the table rather than through
    // empresa(); without a configuration row it is empty.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 RAZAO FROM ECF_CONFIGURACAO"));
    o.empresa = TiraAcentosSimbolos(q.next() ? q.value(0).toString().trimmed() : QString());
    o.cidade = TformgeImpressao::CidadeEmpresa ? TformgeImpressao::CidadeEmpresa().trimmed() : QString();
    o.emissao = DataServidor();
    mmProcessamento->clear();
    // The preview opens on the first page; the rest of the accounts are read while it shows, in
    // the preview's own turns of the event loop (so the account being read is only noted here).
    QPlainTextEdit* memo = mmProcessamento;
    // Held by shared_ptr because the reader must outlive this method's own variable: the function
    // given to the preview keeps a copy and calls proximas for more lines.
    auto fluxo = std::make_shared<RelatoriosCaixa::FluxoCaixa>(o, [memo](const QString& t) {
        if (!memo->toPlainText().isEmpty()) memo->appendPlainText(QString());
        memo->appendPlainText(t);
    });
    RelatoriosCaixa::MostraArquivoEmPacotes(
        this, [fluxo](QStringList& linhas) { return fluxo->proximas(linhas); }, RelatoriosCaixa::FluxoCaixa::Largura, QStringLiteral("I"));
}

bool TformCaixaFluxoCaixa::eventFilter(QObject* alvo, QEvent* e)
{
    // Backspace or Delete goes back to the blank account, and returning true keeps the key from
    // the combo itself.
    if (alvo == dblkcbConta && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
            dblkcbConta->setCurrentIndex(0);
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

namespace {

// The variable exists for its initialiser, which registers the entries before the main window need
// exist. The opening functions read formPrincipal when a menu is chosen, not at registration.
const bool menus = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Caixa"), QStringLiteral("Relatórios"), QStringLiteral("Fluxo de Caixa")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Fluxo de Caixa"), [] { AbreFormModal<TformCaixaFluxoCaixa>(formPrincipal); }, {}, {},
                             QStringLiteral("actFluxoCaixaContaExecute")});
    MenuPrincipal::Registra({{QStringLiteral("&Caixa"), QStringLiteral("Relatórios"), QStringLiteral("Movimento Financeiro")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Movimento Financeiro"), [] { AbreFormModal<TformCaixaRelMovFinanceiro>(formPrincipal); }, {}, {},
                             QStringLiteral("actRelMovFinanceiroExecute")});
    MenuPrincipal::Registra({{QStringLiteral("&Contas"), QStringLiteral("Relatórios"), QStringLiteral("Resumo Recebimento")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Resumo Recebimento"), [] { AbreFormModal<TformContaResumoRec>(formPrincipal); }, {}, {},
                             QStringLiteral("actResumoRecebimentoExecute")});
    return true;
}();

} // namespace
