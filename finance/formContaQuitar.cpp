/*
 * Settles the instalments selected in the accounts browser, in full, in part or with a discount.
 * showEvent copies the selection into m_contas and writes the totals to the edit fields, which
 * then hold the working amounts; AtualizarValor derives net, remainder and change from them
 * whenever a field is left. btnOKClick validates, asks what is still open, collects cheque data
 * and writes the whole settlement in one transaction. A small second dialog picks the plan of
 * accounts for a discount and hands it over through the session's PlanoContaDesconto, which done
 * clears on closing.
 */
#include "finance/formContaQuitar.h"

#include "finance/dmCNT.h"
#include "finance/formCaixaCheque.h"
#include "finance/formContaCadastro.h"
#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Serves both as object name and as the form key in the access checks, so the two have to change
// together.
const QString kForm = QStringLiteral("formContaQuitar");

// The tooltip is more than a hint for the three "Tirar" buttons: their click handler passes it to
// TemAcesso as the description of the right.
QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda, const QString& dica = QString())
{
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    if (!dica.isEmpty()) b->setToolTip(dica);
    return b;
}

// Builds a combo from a query whose first column is the code and second the name. The leading
// blank entry has code 0, which callers test as nothing chosen.
QComboBox* lista(QWidget* dono, const char* nome, const QString& sql, const QVariantList& valores = {})
{
    auto* c = new QComboBox(dono);
    c->setObjectName(QString::fromLatin1(nome));
    c->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql, valores);
    // A code that comes back in more than one row is added once, with the name of its first row.
    while (q.next())
        if (c->findData(q.value(0).toInt()) < 0) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    return c;
}

} // namespace

// --- plan of accounts of a discount ----------------------------------------------------------------

TformContaDespesa::TformContaDespesa(QWidget* owner, const QString& tipo) : QDialog(owner)
{
    setObjectName(QStringLiteral("formContaDespesa"));
    setWindowTitle(QStringLiteral("Plano de Contas"));
    auto* f = new QFormLayout(this);
    dblkcbPlanoConta1 = lista(this, "dblkcbPlanoConta1", QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA ORDER BY NOME"));
    f->addRow(QStringLiteral("Plano de Conta"), dblkcbPlanoConta1);
    // The suggested plan depends on the side: a discount on a payable is one received, otherwise
    // it is one granted.
    const int padrao = PegaParametroInteiro(tipo == QLatin1String("P") ? QStringLiteral("CO_PC_DESC_RECEBIDO") : QStringLiteral("CO_PC_DESC_CONCEDIDO"));
    const int i = dblkcbPlanoConta1->findData(padrao);
    // If the configured plan isn't in the list, the blank entry is selected.
    dblkcbPlanoConta1->setCurrentIndex(i < 0 ? 0 : i);
    auto* b = new QHBoxLayout;
    btnOK = botao(this, "btnOK", QStringLiteral("&OK"));
    btnCancelar = botao(this, "btnCancelar", QStringLiteral("&Cancelar"));
    b->addStretch();
    b->addWidget(btnOK);
    b->addWidget(btnCancelar);
    f->addRow(b);
    // The choice travels through the session. Confirming the blank entry stores 0, which
    // btnOKClick treats the same as cancelling.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        sessao().PlanoContaDesconto = dblkcbPlanoConta1->currentData().toInt();
        accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        sessao().PlanoContaDesconto = 0;
        reject();
    });
}

// --- settlement ---------------------------------------------------------------------------------

TformContaQuitar::TformContaQuitar(TformContaCadastro* browser) : QDialog(browser), m_browser(browser)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Quitação de contas"));
    auto* raiz = new QVBoxLayout(this);
    gbInformacoes = new QGroupBox(QStringLiteral(" Informações para Quitação "), this);
    gbInformacoes->setObjectName(QStringLiteral("gbInformacoes"));
    auto* g = new QGridLayout(gbInformacoes);
    const int funcionario = sessao().FuncionarioBaixa;
    // Lists the cash accounts of the employee doing the settlement. A null ATIVO counts as active.
    cbCaixa = lista(gbInformacoes, "cbCaixa",
                    QStringLiteral("SELECT CODCAIXA, NOME FROM VW_CONTACAIXA WHERE ID_FUNCIONARIO = ? AND (ATIVO IS NULL OR ATIVO <> 'N') ORDER BY NOME"),
                    {funcionario});
    cbForma = lista(gbInformacoes, "cbForma",
                    QStringLiteral("SELECT CODFORMAPAGAMENTO, NOME FROM GER_FORMAPAGAMENTO WHERE NOME <> 'CREDIARIO' AND (ATIVO IS NULL OR ATIVO = 'S') "
                                   "ORDER BY NOME"));
    // Creates a label and field pair in logical column col, which takes two grid columns: col 1
    // puts the label in 2 and the field in 3. Each field also gets the event filter, as the
    // recalculation depends on its focus events.
    auto edit = [&](const char* nome, const QString& rotulo, int linha, int col, bool leitura) {
        auto* l = new QLabel(rotulo, gbInformacoes);
        auto* e = new QLineEdit(gbInformacoes);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(leitura);
        e->setAlignment(Qt::AlignRight);
        l->setBuddy(e);
        g->addWidget(l, linha, col * 2);
        g->addWidget(e, linha, col * 2 + 1);
        e->installEventFilter(this);
        return e;
    };
    auto* lCaixa = new QLabel(QStringLiteral("Conta/Caixa"), gbInformacoes);
    lCaixa->setBuddy(cbCaixa);
    g->addWidget(lCaixa, 0, 0);
    g->addWidget(cbCaixa, 0, 1, 1, 3);
    auto* lForma = new QLabel(QStringLiteral("Forma de Pagamento"), gbInformacoes);
    lForma->setBuddy(cbForma);
    g->addWidget(lForma, 1, 0);
    g->addWidget(cbForma, 1, 1, 1, 3);
    cbCaixa->installEventFilter(this);
    cbForma->installEventFilter(this);
    dbeData = edit("dbeData", QStringLiteral("Data"), 2, 0, false);
    // With the mask an unfilled date reads as "//", which fails to parse and is refused in
    // btnOKClick.
    dbeData->setInputMask(QStringLiteral("99/99/9999;_"));
    dbeData->setAlignment(Qt::AlignLeft);
    dbeValor = edit("dbeValor", QStringLiteral("Valor Original"), 3, 0, true);
    dbeMulta = edit("dbeMulta", QStringLiteral("Multa"), 4, 0, true);
    dbeJuros = edit("dbeJuros", QStringLiteral("Juros"), 5, 0, true);
    dbeAntecipacao = edit("dbeAntecipacao", QStringLiteral("Desconto"), 6, 0, true);
    dbeLiquido = edit("dbeLiquido", QStringLiteral("Valor Líquido"), 3, 1, true);
    dbeValorPago = edit("dbeValorPago", QStringLiteral("Valor Pago"), 4, 1, false);
    dbeRestante = edit("dbeRestante", QStringLiteral("Valor Restante"), 5, 1, true);
    dbeValorEntrada = edit("dbeValorEntrada", QStringLiteral("Calcular Troco"), 6, 1, false);
    dbeTroco = edit("dbeTroco", QStringLiteral("Valor Troco"), 7, 1, true);
    btnTirarJuros = botao(gbInformacoes, "btnTirarJuros", QStringLiteral("Tirar &Juros"), QStringLiteral("Tirar Juros"));
    btnTirarMulta = botao(gbInformacoes, "btnTirarMulta", QStringLiteral("Tirar &Multa"), QStringLiteral("Tirar Multa"));
    btnTirarDesconto = botao(gbInformacoes, "btnTirarDesconto", QStringLiteral("Tirar &Desconto"), QStringLiteral("Tirar Desconto"));
    g->addWidget(btnTirarMulta, 4, 4);
    g->addWidget(btnTirarJuros, 5, 4);
    g->addWidget(btnTirarDesconto, 6, 4);
    chkParcial = new QCheckBox(QStringLiteral("&Quitar Parcial"), gbInformacoes);
    chkParcial->setObjectName(QStringLiteral("chkParcial"));
    chkParcial->hide();
    raiz->addWidget(gbInformacoes);
    gbCartao = new QGroupBox(QStringLiteral("Entre com o nº do cartão de crédito"), this);
    gbCartao->setObjectName(QStringLiteral("gbCartao"));
    auto* lc = new QHBoxLayout(gbCartao);
    eCartao = new QLineEdit(gbCartao);
    eCartao->setObjectName(QStringLiteral("eCartao"));
    eCartao->setMaxLength(15);
    eCartao->installEventFilter(this);
    lc->addWidget(eCartao);
    // Stays hidden until btnOKClick meets a form of payment that needs a card number.
    gbCartao->hide();
    raiz->addWidget(gbCartao);
    auto* b = new QHBoxLayout;
    btnOK = botao(this, "btnOK", QStringLiteral("&Quitar"));
    btnChTer = botao(this, "btnChTer", QStringLiteral("Quitar Ch.Terceiros"));
    BtnCancelar = botao(this, "BtnCancelar", QStringLiteral("&Cancelar"));
    b->addWidget(btnChTer);
    b->addStretch();
    b->addWidget(btnOK);
    b->addWidget(BtnCancelar);
    raiz->addLayout(b);

    for (QPushButton* t : {btnTirarJuros, btnTirarMulta, btnTirarDesconto}) {
        t->setProperty("Tag", 1);
        // The button is captured by value because the loop variable is gone when the click
        // arrives. The right is checked on each click, before any amount changes.
        connect(t, &QPushButton::clicked, this, [this, t] {
            if (!TemAcesso(t, kForm, QStringLiteral("BOTAO"), t->toolTip())) return;
            tiraVoltaValor(t);
        });
    }
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnChTer, &QPushButton::clicked, this, [this] {
        m_terceiros = true;
        btnOKClick();
    });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

// The fields are the store of the working amounts, so each calculation starts from values rounded
// to cents.
Currency TformContaQuitar::campo(QLineEdit* e) const { return Currency::deTextoOuZero(e->text().trimmed()).arredondado(2); }

// Counterpart of campo: two decimals, in the display format.
void TformContaQuitar::escreve(QLineEdit* e, Currency v) { e->setText(v.formatado(2, true)); }

// Looks up the kind of the chosen form of payment. 0 means no form chosen, no such row or no kind
// recorded.
int TformContaQuitar::especie() const
{
    const int forma = cbForma->currentData().toInt();
    if (forma <= 0) return 0;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODESPECIE FROM GER_FORMAPAGAMENTO WHERE CODFORMAPAGAMENTO = ?"), {forma});
    return q.next() ? q.value(0).toInt() : 0;
}

// Prepares the window once. The guard matters because a second show event would append the
// selection to m_contas again and overwrite what the user typed.
void TformContaQuitar::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_preparada) return;
    m_preparada = true;
    // Drops a plan left in the session by an earlier operation, so it can't end up in this
    // settlement.
    sessao().PlanoContaDesconto = 0;
    eCartao->clear();
    m_recalcula = false;
    // Paying with cheques received from others makes sense only for payables.
    btnChTer->setEnabled(m_browser->GetTipoConta() == QLatin1String("P"));
    m_terceiros = false;

    const LinhaConta* atual = m_browser->ContaAtual();
    // The current row decides for the whole selection. The test for a positive type keeps a row
    // without a type from matching an unset parameter that reads as 0.
    NotaCredito = atual && atual->codTipoDocumento > 0 && atual->codTipoDocumento == PegaParametroInteiro(QStringLiteral("VE_NOTACREDITO"));
    Currency valor, multa, juros, antecipacao;
    for (const LinhaConta* l : m_browser->Selecao()) {
        ContaAQuitar c;
        c.idConta = l->idConta;
        c.valor = l->valor;
        c.valorAtraso = l->valorAtraso;
        // A credit note carries no fine, interest or discount, so its charges stay at their
        // initial values.
        if (!NotaCredito) {
            c.multa = m_browser->CalculaEncargo(QStringLiteral("MULTA"), *l);
            c.juros = m_browser->CalculaEncargo(QStringLiteral("JUROS"), *l);
            c.antecipacao = m_browser->CalculaEncargo(QStringLiteral("DESCONTO"), *l);
        }
        multa += c.multa;
        juros += c.juros;
        antecipacao += c.antecipacao;
        valor += l->valor;
        m_contas << c;
    }
    // Rounding is applied to the sums for display; m_contas keeps the parts as computed, for the
    // later split.
    escreve(dbeValor, valor.arredondado(2));
    escreve(dbeMulta, multa.arredondado(2));
    escreve(dbeJuros, juros.arredondado(2));
    escreve(dbeAntecipacao, antecipacao.arredondado(2));
    // The date comes from the server, so a workstation with a wrong clock doesn't propose a wrong
    // payment day.
    dbeData->setText(DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
    chkParcial->setChecked(false);
    escreve(dbeRestante, Currency());
    escreve(dbeValorPago, Currency());
    escreve(dbeValorEntrada, Currency());
    // Needs two passes. The first, with paid still at zero, works out the net; paid and received
    // are then set to that net, and the second pass brings the remainder down to zero. For a value
    // of 100 with 5 of interest the remainder goes from 105 to 0.
    AtualizarValor();
    escreve(dbeValorPago, campo(dbeLiquido));
    escreve(dbeValorEntrada, campo(dbeLiquido));
    // Remembered so that tiraVoltaValor can put back a charge that was removed.
    m_multaInicial = campo(dbeMulta);
    m_jurosInicial = campo(dbeJuros);
    m_antecipacaoInicial = campo(dbeAntecipacao);
    // Account and form start on the blank entry, which forces a deliberate choice before
    // btnOKClick lets the settlement through.
    cbCaixa->setCurrentIndex(0);
    cbForma->setCurrentIndex(0);
    AtualizarValor();
    AplicaAcessoBotoes(kForm, this);
    DesabilitaBotoesBloqueados(this);
    if (NotaCredito) gbInformacoes->setTitle(gbInformacoes->title() + QStringLiteral("- Nota de Crédito"));
    const QString tipo = m_browser->GetTipoConta();
    // Charges may be typed over only for a single instalment, and only if the parameter for its
    // side allows it. With several selected the fields are totals and stay read-only.
    const bool libera = m_contas.size() == 1
                        && ((tipo == QLatin1String("P") && PegaParametroOuVazio(QStringLiteral("CO_LIB_JURO_PG")).Ligado())
                            || (tipo == QLatin1String("R") && PegaParametroOuVazio(QStringLiteral("CO_LIB_JURO_RC")).Ligado()));
    for (QLineEdit* e : {dbeMulta, dbeJuros, dbeAntecipacao}) e->setReadOnly(!libera);
    cbCaixa->setFocus();
}

// Recalculates net, remainder and change from the fields. Returns false, after a warning, when
// more is paid than owed; the remainder and change then keep their previous values.
bool TformContaQuitar::AtualizarValor()
{
    const Currency valor = campo(dbeValor), multa = campo(dbeMulta), juros = campo(dbeJuros), antecipacao = campo(dbeAntecipacao);
    // The discount is taken off by its size whatever its sign: 100 plus 2 plus 1 with a discount
    // of 3 or -3 gives 100.
    const Currency liquido = valor + multa + juros - (antecipacao < Currency() ? -antecipacao : antecipacao);
    if (!liquido.isZero() || dbeLiquido->text().trimmed().isEmpty()) escreve(dbeLiquido, liquido);
    // Set when a charge field gets the focus. Paid and received must follow the new net once, or a
    // discount that lowers it from 100 to 95 would leave 100 paid and be refused below.
    if (m_recalcula) {
        escreve(dbeValorPago, liquido);
        escreve(dbeValorEntrada, liquido);
        m_recalcula = false;
    }
    const Currency pago = campo(dbeValorPago);
    if (pago > campo(dbeLiquido)) {
        Dialogos::MostraAviso(QStringLiteral("O \"Valor Pago\" não pode ser maior que o \"Valor Líquido\"!"));
        return false;
    }
    escreve(dbeRestante, campo(dbeLiquido) - pago);
    // Change is what was handed over less what is paid: 150 against 120 shows 30. A shortfall is
    // shown as a positive number too, so 100 against 120 shows 20.
    Currency troco = campo(dbeValorEntrada) - pago;
    if (troco >= Currency()) {
        // Whenever the money received covers the payment the type goes back to T. After an attempt
        // that failed as P, the partial question can therefore be asked again.
        m_reg.tipoPagamento = QStringLiteral("T");
    } else {
        troco = -troco;
    }
    escreve(dbeTroco, troco);
    return true;
}

// Toggles one charge between removed and restored. The caption is the state: "Tirar &Juros"
// becomes "Voltar &Juros" and back, so rewording a caption breaks the logic.
void TformContaQuitar::tiraVoltaValor(QPushButton* b)
{
    const QString legenda = b->text();
    // The word after the ampersand names the charge; anything other than Juros or Multa is taken
    // as the discount.
    const QString palavra = legenda.mid(legenda.indexOf(QLatin1Char('&')) + 1);
    QLineEdit* e = palavra == QLatin1String("Juros") ? dbeJuros : palavra == QLatin1String("Multa") ? dbeMulta : dbeAntecipacao;
    Currency a = palavra == QLatin1String("Juros") ? m_jurosInicial : palavra == QLatin1String("Multa") ? m_multaInicial : m_antecipacaoInicial;
    // The discount is held negative; removing it raises the amounts by its size.
    if (e == dbeAntecipacao) a = -a;
    const bool tirar = legenda.startsWith(QLatin1String("Tirar"));
    const Currency d = tirar ? -a : a;
    // Compared before either amount changes. The received amount follows only while it equals the
    // paid one; a different figure typed by the user is kept.
    const bool entradaIgual = campo(dbeValorEntrada) == campo(dbeValorPago);
    escreve(dbeLiquido, campo(dbeLiquido) + d);
    if (entradaIgual) escreve(dbeValorEntrada, campo(dbeValorEntrada) + d);
    escreve(dbeValorPago, campo(dbeValorPago) + d);
    const Currency original = palavra == QLatin1String("Juros") ? m_jurosInicial : palavra == QLatin1String("Multa") ? m_multaInicial : m_antecipacaoInicial;
    // Restoring writes the amount worked out when the window opened.
    escreve(e, tirar ? Currency() : original);
    b->setText((tirar ? QStringLiteral("Voltar &") : QStringLiteral("Tirar &")) + palavra);
    // Derives the net again from the charge fields. Paid has to be adjusted before this: with 5 of
    // interest removed from 105, a paid amount still at 105 would exceed the net of 100.
    AtualizarValor();
}

// Carries the settlement through. The checks come first and return with the window still open; the
// discount and cheque questions follow, and the database is written last.
void TformContaQuitar::btnOKClick()
{
    const int esp = especie();
    // Kinds 3 and 4 need a card number. The first click only reveals the field; the next one, with
    // the number filled in, goes on.
    if (eCartao->text().trimmed().isEmpty() && (esp == 3 || esp == 4)) {
        gbCartao->show();
        eCartao->setFocus();
        return;
    }
    if (!AtualizarValor()) return;
    // Code 0 is the blank entry of the combo.
    if (cbCaixa->currentData().toInt() < 1) {
        Dialogos::Mensagem(QStringLiteral("Informe a Conta/Caixa!"));
        cbCaixa->setFocus();
        return;
    }
    if (campo(dbeValorPago) <= Currency()) {
        Dialogos::Mensagem(QStringLiteral("Informe o Valor!"));
        dbeValorPago->setFocus();
        return;
    }
    if (cbForma->currentData().toInt() < 1) {
        Dialogos::Mensagem(QStringLiteral("Informe a Forma de pagamento!"));
        cbForma->setFocus();
        return;
    }
    const QDate dia = QDate::fromString(dbeData->text(), QStringLiteral("dd/MM/yyyy"));
    const QDate hoje = DataServidor();
    if (!dia.isValid()) {
        Dialogos::MostraAviso(QStringLiteral("Informe uma data de pagamento válida!"));
        dbeData->setFocus();
        return;
    }
    // A date other than the server's today needs confirmation, but only when the parameter asks
    // for this check.
    if (PegaParametroOuVazio(QStringLiteral("CO_CHECAR_DTPG")).Ligado() && dia != hoje
        && !Dialogos::Confirma(QStringLiteral("Data de pagamento diferente da data atual!\n\nProsseguir mesmo assim?")))
        return;
    {
        // Each cash account can limit how far the payment date may lie from today. With 2 days
        // before and 0 after, on the 10th only the 8th to the 10th pass.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DIASANTERIOR, DIASPOSTERIOR FROM CXA_CAIXA WHERE CODCAIXA = ?"), {cbCaixa->currentData()});
        // A missing row or a null limit becomes 999 days. This line also moves the query to its
        // row, so it has to run before the next one reads the second column.
        const int antes = q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 999;
        const int depois = !q.value(1).isNull() && q.isValid() ? q.value(1).toInt() : 999;
        if (dia < hoje.addDays(-antes) || dia > hoje.addDays(depois)) {
            Dialogos::MostraAviso(QStringLiteral("Data de Pagamento Inválida para esta Conta/Caixa!\n\nConfira os dados no cadastro da Conta/Caixa!"));
            dbeData->setFocus();
            return;
        }
    }
    // Freezes the totals shown on screen; RateiaQuitacao later divides them over the instalments
    // in m_contas.
    m_reg.valor = campo(dbeValor);
    m_reg.multa = campo(dbeMulta);
    m_reg.juros = campo(dbeJuros);
    m_reg.antecipacao = campo(dbeAntecipacao);
    m_reg.totalLiquido = campo(dbeLiquido);
    m_reg.valorPago = campo(dbeValorPago);
    // Paying 80 of a net of 100 has two readings, and the user decides: yes makes it a partial
    // settlement, no makes the missing 20 a discount. The question appears only if the parameter
    // is on.
    if (m_reg.totalLiquido > m_reg.valorPago && m_reg.tipoPagamento == QLatin1String("T") && PegaParametroOuVazio(QStringLiteral("CO_VER_CONTA_PARCIAL")).Ligado()) {
        if (Dialogos::Confirma(QStringLiteral("Quitação parcial?"))) {
            m_reg.tipoPagamento = QStringLiteral("P");
        } else {
            // Giving a discount needs both the browser's release and the user's own right to that
            // button.
            if (!m_browser->DescontoBaixaLiberado()
                || !TemAcesso(m_browser->btnDescontoBaixa, QStringLiteral("formContaCadastro"), QStringLiteral("BOTAO"),
                              QStringLiteral("Permitir Desconto na Baixa"))) {
                Dialogos::Mensagem(QStringLiteral("Impossível dar desconto neste nível de Senha!"));
                return;
            }
            // Cleared before the dialog opens, so closing it by the window frame also reads as no
            // plan chosen.
            sessao().PlanoContaDesconto = 0;
            if (PegaParametroOuVazio(QStringLiteral("CX_CAIXA_COM_FC")).Ligado()) {
                TformContaDespesa d(this, m_browser->GetTipoConta());
                Dialogos::Modal(d);
                if (sessao().PlanoContaDesconto == 0) {
                    Dialogos::Mensagem(QStringLiteral("Plano de Contas obrigatório!"));
                    return;
                }
            }
        }
    }

    PagamentoQuitacao pg;
    pg.codCaixa = cbCaixa->currentData().toInt();
    pg.codFormaPagamento = cbForma->currentData().toInt();
    pg.dtPagamento = dia;
    pg.idFuncBaixa = sessao().FuncionarioBaixa;
    pg.codPlanoConta = sessao().PlanoContaDesconto;
    pg.cartao = eCartao->text();
    pg.notaCredito = NotaCredito;
    pg.codNotaCredito = PegaParametroInteiro(QStringLiteral("VE_NOTACREDITO"));
    // Held cheques pay by cheque whatever the form chosen.
    const bool porCheque = esp == 2 || m_terceiros;
    const QString tipo = m_browser->GetTipoConta();
    QString emitenteCaixa;
    int cliForCaixa = 0, bancoCaixa = 0;
    QString agenciaCaixa;
    // A payable or a credit note is paid with the company's own cheque, so the account must supply
    // its holder, agency and bank. This is checked before the cheque window opens, as they are
    // copied into the new cheque.
    if (porCheque && !m_terceiros && (tipo == QLatin1String("P") || NotaCredito)) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_CLIFOR, AGENCIA, CODBANCO, NOMECLIFOR FROM VW_CONTACAIXA WHERE CODCAIXA = ?"),
                                     {pg.codCaixa});
        // next must be evaluated first, since the values are readable only once the query stands
        // on a row.
        if (!q.next() || q.value(0).isNull() || q.value(1).toString().trimmed().isEmpty() || q.value(2).isNull()) {
            Dialogos::MostraAviso(QStringLiteral("A Conta/Caixa escolhida, não tem as informações necessárias\npara o cadastro do cheque!\n\n"
                                                 "Informações como \"Agência, Banco e Fornecedor\", são obrigatórios!\n\n"
                                                 "Confira os dados no cadastro da Conta/Caixa!"));
            return;
        }
        cliForCaixa = q.value(0).toInt();
        agenciaCaixa = q.value(1).toString().trimmed();
        bancoCaixa = q.value(2).toInt();
        emitenteCaixa = q.value(3).toString().trimmed();
    }

    // The cheque windows are answered first; then everything is one short transaction: a
    // settlement refused leaves nothing behind, not even the cheque typed for it.
    ChequeQuitacao ch;
    DataSet* cheque = dmCNT->cdsCheque;
    if (m_terceiros) {
        // The user picks held cheques for the amount paid. This stage only gathers the choice; the
        // cheque record is inserted inside the transaction.
        TformCaixaChequeTroco escolha(this);
        escolha.PagamentoTerceiros = true;
        escolha.ValorTroco = m_reg.valorPago;
        escolha.CodCaixa = pg.codCaixa;
        Dialogos::Modal(escolha);
        if (!escolha.Confirmado) return;
        ch.terceiros = true;
        ch.rotulo = QStringLiteral("-");
        ch.movimentosTerceiros = escolha.Movimentos;
        ch.valor = m_reg.valorPago;
    } else if (porCheque) {
        cheque->Tag = 0;
        TformCaixaCheque f(this);
        f.OrigemCheque = QStringLiteral("CONTAS");
        f.ValorBaixa = m_reg.valorPago;
        f.DataBaixa = dia;
        f.CodCaixa = pg.codCaixa;
        // The cheque typed stays in the dataset until the transaction writes it.
        const DataSet::Gravacao gravacao = cheque->gravacao();
        cheque->setGravacao(DataSet::Gravacao::Pendente);
        // Puts the previous write mode back when this branch ends, by return, exception or normal
        // flow. That happens before the transaction calls ApplyUpdates.
        auto restaura = qScopeGuard([&] { cheque->setGravacao(gravacao); });
        if (tipo == QLatin1String("R") && !NotaCredito) {
            // The customer's cheque, typed by the user.
            f.TipoCheque = QStringLiteral("R");
            f.PreencheCheque = true;
            f.IdCliFor = m_browser->ContaAtual() ? m_browser->ContaAtual()->idCliFor : 0;
            f.IdCheque = 0;
        } else {
            // Our own cheque, drawn on the chosen account.
            cheque->Close();
            // Reopened with ID 0 before Append, so the new cheque doesn't start on whatever record
            // the shared dataset last held.
            cheque->setParametro(QStringLiteral("ID"), 0);
            cheque->Open();
            cheque->Append();
            cheque->FieldByName(QStringLiteral("ID_CLIFOR")).SetAsInteger(cliForCaixa);
            // The account holder's name is cut to 50 characters.
            cheque->FieldByName(QStringLiteral("EMITENTE")).SetAsString(emitenteCaixa.left(50));
            cheque->FieldByName(QStringLiteral("AGENCIA")).SetAsString(agenciaCaixa);
            cheque->FieldByName(QStringLiteral("CODBANCO")).SetAsInteger(bancoCaixa);
            cheque->FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("P"));
            cheque->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(m_reg.valorPago);
            // Clearing and due dates follow the payment date given by the user, while the issue
            // date is the server's today.
            cheque->FieldByName(QStringLiteral("DTBAIXA")).SetAsDate(dia);
            cheque->FieldByName(QStringLiteral("DTEMISSAO")).SetAsDate(hoje);
            cheque->FieldByName(QStringLiteral("DTVENCIMENTO")).SetAsDate(dia);
            cheque->FieldByName(QStringLiteral("HISTORICO")).SetAsString(QStringLiteral("PAGAMENTO COM CHEQUE"));
            f.TipoCheque = QStringLiteral("P");
            f.PreencheCheque = false;
            f.IdCheque = -1;
        }
        Dialogos::Modal(f);
        // Closed without storing the cheque counts as cancelled: nothing is settled.
        if (!f.Gravou) {
            // Two levels to undo: the row still being edited, then the changes already posted but
            // not yet applied.
            if (cheque->Active() && cheque->emEdicao()) cheque->Cancel();
            if (cheque->Active()) cheque->CancelUpdates();
            cheque->Tag = 0;
            BtnCancelar->setFocus();
            return;
        }
        // Read back from the dataset because the user may have changed number or amount in the
        // cheque window.
        ch.idCheque = int(cheque->FieldByName(QStringLiteral("ID_CHEQUE")).AsInteger());
        ch.numero = cheque->FieldByName(QStringLiteral("NUMERO")).AsString().trimmed();
        ch.valor = cheque->FieldByName(QStringLiteral("VALOR")).AsCurrency();
        ch.troco = f.Troco;
        ch.movimentosTerceiros = f.MovimentosTroco;
        ch.rotulo = ch.numero + QStringLiteral(" - ") + f.eNome->text().trimmed();
    }

    try {
        // From here to commit everything stands or falls together. The cheque is written first
        // because each settled instalment refers to its id.
        Transacao t(dmSYS->SQLConn);
        if (m_terceiros) {
            // The held cheques handed over are represented by one new record of type T with the
            // total amount; its id then goes into the settlement.
            ch.idCheque = dmSYS->NovoCodigo(QStringLiteral("ID_CHEQUE"));
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CHEQUE (ID_CHEQUE, TIPO, OBSERVACAO, VALOR, DTEMISSAO, DTVENCIMENTO) "
                                          "VALUES (?, 'T', 'PAGAMENTO COM CHEQUE DE TERCEIROS', ?, ?, ?)"),
                           {ch.idCheque, ch.valor.paraTextoSql(2), hoje, dia});
        } else if (porCheque && cheque->ApplyUpdates(0) != 0) {
            Abort();   // the refusal was shown by the dataset's error handler
        }
        // 0 marks a settlement without a cheque.
        pg.idCheque = porCheque ? ch.idCheque : 0;
        const QList<ParteQuitacao> partes = RateiaQuitacao(m_contas, m_reg);
        for (const ParteQuitacao& p : partes) QuitaConta(p, pg);
        // Runs after all instalments are settled, as it records the cheque against the complete
        // list of parts.
        if (porCheque) LancaChequeQuitacao(partes, pg, ch, tipo, m_browser->NomeCliFor());
        t.commit();
        // Set only after the commit, so it is true only for a settlement that reached the
        // database.
        Quitou = true;
    } catch (const ContaJaQuitada& e) {
        // Somebody else settled one of the instalments in the meantime. The window closes, because
        // the amounts loaded at opening no longer hold; the other failures below leave it open for
        // another attempt.
        if (porCheque && cheque->Active()) cheque->CancelUpdates();
        Dialogos::MostraAviso(QString::fromUtf8(e.what()));
        reject();
        return;
    } catch (const EAbort&) {
        // Drops the pending cheque so that a new attempt doesn't apply it again. No message here,
        // since an abort has already been explained to the user.
        if (porCheque && cheque->Active()) cheque->CancelUpdates();
        return;
    } catch (const std::exception& e) {
        if (porCheque && cheque->Active()) cheque->CancelUpdates();
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

// The access-profile key is offered first. Otherwise Enter acts as Tab, except on the confirm and
// cancel buttons.
void TformContaQuitar::keyPressEvent(QKeyEvent* e)
{
    if (TeclaPerfilBotoes(*e, kForm, this)) return;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() != btnOK && focusWidget() != BtnCancelar) {
        // Enter doesn't leave an empty card field; once filled, it leads to the confirm button.
        if (focusWidget() == eCartao) {
            if (!eCartao->text().trimmed().isEmpty()) btnOK->setFocus();
            return;
        }
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Drives the recalculation from focus changes: entering a charge field arms the copy of the new
// net into the paid amount, and leaving a watched field runs AtualizarValor. Losses of focus
// before showEvent has begun preparing the window are ignored.
bool TformContaQuitar::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && (alvo == dbeMulta || alvo == dbeJuros || alvo == dbeAntecipacao)) m_recalcula = true;
    if (e->type() == QEvent::FocusOut && m_preparada) {
        if (alvo == eCartao) {
            // Leaving the card field empty hides its box again, and btnOKClick brings it back if
            // it is still needed.
            if (eCartao->text().trimmed().isEmpty()) gbCartao->hide();
        } else if (alvo == dbeValorEntrada) {
            // The jump to the confirm button waits for the event loop, because Qt is still moving
            // the focus to the next widget and would override a direct call.
            if (AtualizarValor()) QTimer::singleShot(0, btnOK, [this] { btnOK->setFocus(); });
        } else if (alvo != eCartao) {
            AtualizarValor();
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// accept and reject both end here, so the cleanup runs on success and on cancel alike.
void TformContaQuitar::done(int r)
{
    // Keeps the discount plan of this settlement from reaching the next one.
    sessao().PlanoContaDesconto = 0;
    // A failure in this adjustment is shown but doesn't stop the window from closing.
    try {
        AjustaClassificacaoContas();
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
    }
    QDialog::done(r);
}
