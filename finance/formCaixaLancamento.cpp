/*
 * Takes or changes one manual cash movement: entry, exit, transfer, withdrawal or deposit. The
 * first show queues prepara, which fills the lists and then either loads the movement in
 * IdMovimento or readies a new one. The type rules the rest: tipoMudou enables fields and refills
 * the account and payment form lists, and formaMudou then decides whether a cheque number is
 * taken, so code that fills the window sets type, form and cheque number in that order. salva
 * gathers the widgets into a LancamentoManual for GravaLancamento, and a refusal leaves the window
 * open with its values.
 */
#include "finance/formCaixaLancamento.h"

#include "finance/CadastrosFinanceiros.h"
#include "framework/Parametros.h"
#include "framework/formCalculadora.h"
#include "framework/dmSYS.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A static inside a function is built on first use, so DefinePagamentoLeite can be called during
// start-up whatever the order in which other static objects are built. It stays empty until then,
// and pagamentoLeite tests for that.
std::function<std::optional<PagamentoLeite>()>& pagamentoLeiteAtual()
{
    static std::function<std::optional<PagamentoLeite>()> f;
    return f;
}

// Upper-case as typed.
void maiusculas(QLineEdit* e)
{
    // textEdited answers to typing and not to setText, so the setText below does not call this
    // again. For the same reason text written by the program keeps its case.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t == t.toUpper()) return;
        // setText sends the cursor to the end; putting it back lets the user correct a letter in
        // the middle of the text.
        const int p = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(p);
    });
}

// Refills a list and keeps the choice by its code, not its position: if code 7 was chosen and now
// stands at index 3, index 3 is chosen; if it is gone, findData gives -1 and the blank item at 0
// is taken. The query must return the code first and the name second.
void enche(QComboBox* cb, const QString& sql, const QVariantList& valores = {})
{
    const QVariant atual = cb->currentData();
    // Clearing and choosing again fire currentIndexChanged, so for cbForma formaMudou runs in the
    // middle of the refill and empties the cheque number.
    cb->clear();
    cb->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql, valores);
    while (q.next()) cb->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    cb->setCurrentIndex(std::max(0, cb->findData(atual)));
}

// Payment-form species offered by each type.
QString especiesDoTipo(int tipo)
{
    // The text goes straight into an IN list in preencheFormas, so it must stay a constant and
    // never come from input. Species 2, which formaMudou treats as cheque, is absent for transfers
    // and for deposits, the latter falling under default.
    switch (tipo) {
    case TipoLancamento::Entrada: return QStringLiteral("1, 2, 3, 4, 5");
    case TipoLancamento::Saida: return QStringLiteral("1, 2, 3, 4");
    case TipoLancamento::Transferencia: return QStringLiteral("1, 5");
    case TipoLancamento::Saque: return QStringLiteral("1, 2");
    default: return QStringLiteral("1");
    }
}

// Shared by prepara and abreRegistro, so that a list read again after a visit to its register
// follows the same rule as at opening. A null ATIVO counts as active.
const QString SqlCentros =
    QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO WHERE NIVEL = 'A' AND COALESCE(ATIVO, 'S') = 'S' ORDER BY NOME");
const QString SqlFluxos = QStringLiteral("SELECT CODFLUXOCAIXA, NOME FROM CNT_TIPOFLUXOCAIXA ORDER BY NOME");

} // namespace

// Replaces the earlier function; an empty one turns the prefilling off. It is called later, when a
// new movement is prepared, so whatever it captures must still exist by then.
void DefinePagamentoLeite(std::function<std::optional<PagamentoLeite>()> atual) { pagamentoLeiteAtual() = std::move(atual); }

TformCaixaLancamento::TformCaixaLancamento(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCaixaLancamento"));
    setWindowTitle(QStringLiteral("Lançamentos do Caixa"));
    setMinimumWidth(520);
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbTipo = Nomeado(new QComboBox(this), "cbTipo");
    // The position is the movement type: the code compares currentIndex with the TipoLancamento
    // constants and salva stores it as the type, so these items must keep their order.
    cbTipo->addItems({QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Transferência"), QStringLiteral("Saque"),
                      QStringLiteral("Depósito")});
    // addItems has already chosen the first item; back at -1, no type counts as chosen until
    // prepara sets one.
    cbTipo->setCurrentIndex(-1);
    eHistorico = Nomeado(new QLineEdit(this), "eHistorico");
    eHistorico->setMaxLength(60);
    maiusculas(eHistorico);
    eData = Nomeado(new QDateEdit(this), "eData");
    eData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    eData->setCalendarPopup(true);
    eDocumento = Nomeado(new QLineEdit(this), "eDocumento");
    eDocumento->setMaxLength(15);
    maiusculas(eDocumento);
    eValor = Nomeado(new QLineEdit(this), "eValor");
    cbForma = Nomeado(new QComboBox(this), "cbForma");
    cbOrigem = Nomeado(new QComboBox(this), "cbOrigem");
    cbDestino = Nomeado(new QComboBox(this), "cbDestino");
    eNumeroCheque = Nomeado(new QLineEdit(this), "eNumeroCheque");
    eNumeroCheque->setMaxLength(6);
    cbPlanoConta = Nomeado(new QComboBox(this), "cbPlanoConta");
    cbCentroCusto = Nomeado(new QComboBox(this), "cbCentroCusto");
    cbFluxoCaixa = Nomeado(new QComboBox(this), "cbFluxoCaixa");
    chkSemPlano = Nomeado(new QCheckBox(QStringLiteral("Lançto sem Conta e C.Custo"), this), "chkSemPlano");
    f->addRow(QStringLiteral("Tipo de Lançamento:"), cbTipo);
    f->addRow(QStringLiteral("Histórico"), eHistorico);
    f->addRow(QStringLiteral("Data"), eData);
    f->addRow(QStringLiteral("Nº Documento"), eDocumento);
    f->addRow(QStringLiteral("Valor"), eValor);
    // A list with its register's small button beside it.
    auto comBotao = [this](QComboBox* lista, QPushButton*& botao, const char* nome, const QString& dica) {
        // botao is a reference to the caller's member, so the button made here ends up in sbForma,
        // sbPlanoConta and so on.
        botao = Nomeado(new QPushButton(QStringLiteral("..."), this), nome);
        botao->setToolTip(dica);
        botao->setFixedWidth(28);
        // Without focus the button is skipped by Tab and by Enter, which goes from field to field;
        // the keyboard reaches the register by F10 instead.
        botao->setFocusPolicy(Qt::NoFocus);
        // lista is captured by value because comBotao and its parameters are gone when the click
        // comes.
        connect(botao, &QPushButton::clicked, this, [this, lista] { ExecutaAcao([&] { abreRegistro(lista); }); });
        // Lets eventFilter see F10 on the list before the list handles the key itself.
        lista->installEventFilter(this);
        auto* linha = new QWidget(this);
        auto* h = new QHBoxLayout(linha);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(lista, 1);
        h->addWidget(botao);
        return linha;
    };
    f->addRow(QStringLiteral("Espécie"), comBotao(cbForma, sbForma, "sbForma", QStringLiteral("Cadastro de Formas de Pagamento")));
    f->addRow(QStringLiteral("Conta/Caixa Origem"), cbOrigem);
    f->addRow(QStringLiteral("Conta/Caixa Destino"), cbDestino);
    f->addRow(QStringLiteral("Nº Cheque"), eNumeroCheque);
    QWidget* linhaPlano = comBotao(cbPlanoConta, sbPlanoConta, "sbPlanoConta", QStringLiteral("Cadastro do Plano de Contas"));
    btnTodasContas = Nomeado(new QPushButton(QStringLiteral("Visualizar todas as Contas"), this), "btnTodasContas");
    btnTodasContas->setFocusPolicy(Qt::NoFocus);
    connect(btnTodasContas, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { todasContas(); }); });
    f->addRow(QStringLiteral("Plano de Contas"), linhaPlano);
    // On its own line under the list, which keeps its width for the accounts' names.
    auto* linhaTodas = new QHBoxLayout;
    linhaTodas->addStretch();
    linhaTodas->addWidget(btnTodasContas);
    f->addRow(QString(), linhaTodas);
    f->addRow(QStringLiteral("Centro de Custo"), comBotao(cbCentroCusto, sbCentroCusto, "sbCentroCusto", QStringLiteral("Cadastro de Centros de Custo")));
    lFluxoCaixa = new QLabel(QStringLiteral("Fluxo Caixa"), this);
    f->addRow(lFluxoCaixa, comBotao(cbFluxoCaixa, sbFluxoCaixa, "sbFluxoCaixa", QStringLiteral("Classificação Fluxo Caixa")));
    f->addRow(QString(), chkSemPlano);
    raiz->addLayout(f);
    const BotoesGravacao b = AdicionaSalvarCancelar(this, raiz, [this] { salva(); }, [this] { reject(); });
    btnSalvar = b.salvar;
    btnCancelar = b.cancelar;

    // Connected last, so that filling cbTipo above does not call tipoMudou while fields it uses
    // are still missing.
    connect(cbTipo, &QComboBox::currentIndexChanged, this, [this] { tipoMudou(); });
    connect(cbForma, &QComboBox::currentIndexChanged, this, [this] { formaMudou(); });
    connect(eHistorico, &QLineEdit::editingFinished, this, [this] { confereHistorico(); });
}

TformCaixaLancamento::~TformCaixaLancamento() = default;

void TformCaixaLancamento::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The preparation must run once: a second one would overwrite what the user typed and ask for
    // a sequential code again.
    if (m_preparada) return;
    m_preparada = true;
    // Once the window stands on screen: the question of the sequential code is asked over it.
    QTimer::singleShot(0, this, [this] { ExecutaAcao([this] { prepara(); }); });
}

void TformCaixaLancamento::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F9) {
        AbreFormModal<TformCalculadora>(this);
        return;
    }
    // Enter steps to the next field. Passed on to QDialog it would press the default button, which
    // could save a half-typed movement.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TformCaixaLancamento::prepara()
{
    ParametrosLidos p({QStringLiteral("CX_CAIXA_SEM_PC"), QStringLiteral("CX_CAIXA_COM_FC"), QStringLiteral("CO_CC_PARAO"),
                       QStringLiteral("VE_FORMA_DINHEIRO")});
    // Visibility also counts as data: salva reads chkSemPlano and cbFluxoCaixa only while they are
    // visible.
    chkSemPlano->setVisible(p[QStringLiteral("CX_CAIXA_SEM_PC")].Ligado());
    const bool fluxo = p[QStringLiteral("CX_CAIXA_COM_FC")].Ligado();
    cbFluxoCaixa->setVisible(fluxo);
    sbFluxoCaixa->setVisible(fluxo);
    lFluxoCaixa->setVisible(fluxo);
    enche(cbOrigem, QStringLiteral("SELECT DISTINCT CODCAIXA, NOME FROM VW_CONTACAIXA ORDER BY NOME"));
    enche(cbDestino, QStringLiteral("SELECT CODCAIXA, NOME FROM CXA_CAIXA WHERE ATIVO = 'S' ORDER BY NOME"));
    enche(cbCentroCusto, SqlCentros);
    enche(cbFluxoCaixa, SqlFluxos);
    // Must come after the list is filled. The default cost centre is searched by code; if it is
    // inactive or not set, the blank item stays.
    cbCentroCusto->setCurrentIndex(std::max(0, cbCentroCusto->findData(p.Inteiro(QStringLiteral("CO_CC_PARAO")))));
    eData->setDate(DataServidor());
    cbOrigem->setCurrentIndex(std::max(0, cbOrigem->findData(CodCaixa)));
    cbTipo->setCurrentIndex(0);
    // Called directly because the signal comes only when the index changes; the account and form
    // lists must be filled before anything is chosen in them.
    tipoMudou();
    // A stored movement takes its values from the database, so the default form and the question
    // of the sequential code are left to new ones.
    if (IdMovimento > 0) {
        carregaMovimento();
        pagamentoLeite(false);
        return;
    }
    const int dinheiro = p.Inteiro(QStringLiteral("VE_FORMA_DINHEIRO"));
    if (dinheiro > 0) cbForma->setCurrentIndex(std::max(0, cbForma->findData(dinheiro)));
    // Also called directly: if the chosen index did not move, no signal has set the state of the
    // cheque number.
    formaMudou();
    if (Dialogos::Confirma(QStringLiteral("Deseja obter o código sequencial?"))) {
        eDocumento->setText(NovoDocumentoCaixa());
        m_codigoSequencial = true;
    }
    eHistorico->setFocus();
    // Comes last because for its account it replaces the cash form chosen above and moves the
    // cursor from the history to the form.
    pagamentoLeite(true);
}

// The dairy's payment account ("LAT"): a new movement takes the supplier's net amount from the
// closing detail; new or changed, it is an exit of that value, and the cursor goes to the form.
void TformCaixaLancamento::pagamentoLeite(bool novo)
{
    // For other accounts nothing happens; the name is compared without regard to case or outer
    // blanks.
    if (NomeCaixa.trimmed().toUpper() != QLatin1String("LAT")) return;
    // The type must be settled before the form and the account are searched below, since tipoMudou
    // refills both lists with what an exit offers.
    if (cbTipo->currentIndex() != TipoLancamento::Saida) {
        cbTipo->setCurrentIndex(TipoLancamento::Saida);
        tipoMudou();
    }
    if (novo) {
        const ParametrosLidos p({QStringLiteral("LT_FORMAPGTO"), QStringLiteral("LT_PLANOCONTA")});
        // Two things may be absent: the function itself, tested before the call, and its answer.
        // In both cases value and history stay as they are.
        if (const std::optional<PagamentoLeite> l = pagamentoLeiteAtual() ? pagamentoLeiteAtual()() : std::nullopt) {
            eValor->setText(l->total.formatado(2, false));
            eHistorico->setText(QStringLiteral("PG.") + l->fornecedor);
        }
        const int forma = p.Inteiro(QStringLiteral("LT_FORMAPGTO")), plano = p.Inteiro(QStringLiteral("LT_PLANOCONTA"));
        // A parameter of 0 leaves the present choice alone; a code that is set but not offered for
        // exits falls to the blank item.
        if (forma > 0) cbForma->setCurrentIndex(std::max(0, cbForma->findData(forma)));
        formaMudou();
        if (plano > 0) cbPlanoConta->setCurrentIndex(std::max(0, cbPlanoConta->findData(plano)));
    }
    // These fields are locked for the user but still used: salva reads type and value whether
    // enabled or not.
    cbTipo->setEnabled(false);
    eValor->setEnabled(false);
    cbDestino->setEnabled(false);
    cbForma->setFocus();
}

// Fills the window in a fixed order, because each handler resets what depends on it: type, then
// form, then cheque number and cash flow class. Setting a later one first would lose it.
void TformCaixaLancamento::carregaMovimento()
{
    // A counterpart is shown from its origin: the pair is changed as its origin typed it.
    auto le = [](int id) {
        // Returns the query already standing on its row, so that callers read the values at once;
        // the column numbers used below follow this SELECT.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TIPOOPERACAO, HISCAIXA, DTMOVIMENTO, DOCUMENTO, VALORREAL, CODFORMAPAGAMENTO, CODCAIXA, "
                                                    "ORIGEM, ID_MOVIMENTOORIGEMDESTINO, NUMEROCHEQUE, ID_CHEQUE, CODFLUXOCAIXA "
                                                    "FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE ID_CAIXAMOVIMENTO = ? AND LETRASTATUS <> 'F'"),
                                     {id});
        q.next();
        return q;
    };
    QSqlQuery q = le(IdMovimento);
    // ORIGEM "N" with a linked id marks the counterpart. Opened with 52, which points to 51, the
    // window sets m_idParceiro to 52 and IdMovimento to 51 and reads 51 instead. IdMovimento is
    // public, so the opener sees the changed id too.
    if (q.value(7).toString().trimmed() == QLatin1String("N") && q.value(8).toInt() > 0) {
        m_idParceiro = IdMovimento;
        IdMovimento = q.value(8).toInt();
        q = le(IdMovimento);
    } else {
        // A movement without a counterpart has null here, which becomes 0 and means no partner
        // further down.
        m_idParceiro = q.value(8).toInt();
    }
    const int tipo = q.value(0).isNull() ? 0 : q.value(0).toInt();
    // clamp keeps the index inside the five items; a stored 7 would show as 4, the deposit.
    cbTipo->setCurrentIndex(std::clamp(tipo, 0, 4));
    tipoMudou();
    eHistorico->setText(q.value(1).toString().trimmed());
    eData->setDate(q.value(2).toDate());
    eDocumento->setText(q.value(3).toString().trimmed());
    eValor->setText(Currency::deTextoOuZero(q.value(4).toString()).formatado(2, false));
    cbForma->setCurrentIndex(std::max(0, cbForma->findData(q.value(5).toInt())));
    cbOrigem->setCurrentIndex(std::max(0, cbOrigem->findData(q.value(6).toInt())));
    // Runs before the cheque number is written, because it empties that field for a form that is
    // not a cheque.
    formaMudou();
    eNumeroCheque->setText(q.value(9).toString().trimmed());
    // Kept apart from the visible number and handed to salva as idChequeAnterior, the cheque the
    // movement had before the change.
    m_idCheque = q.value(10).toInt();
    // Replaces the class that tipoMudou proposed for this type with the one stored.
    cbFluxoCaixa->setCurrentIndex(std::max(0, cbFluxoCaixa->findData(q.value(11).toInt())));
    if (m_idParceiro > 0) {
        // The destination is not in the origin's row; it is the cash account of the partner
        // movement.
        QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT CODCAIXA FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {m_idParceiro});
        if (d.next()) cbDestino->setCurrentIndex(std::max(0, cbDestino->findData(d.value(0).toInt())));
    }
    QSqlQuery r = dmSYS->Executa(QStringLiteral("SELECT CODPLANOCONTA, CODCENTROCUSTO FROM CXA_CAIXAPCCC WHERE ID_CAIXAMOVIMENTO = ?"), {IdMovimento});
    int linhas = 0;
    while (r.next()) {
        // The window has room for one account and cost centre, so the first row read is shown and
        // the others are only counted. With three rows linhas ends at 3, and the fields are locked
        // below.
        if (++linhas > 1) continue;
        cbPlanoConta->setCurrentIndex(std::max(0, cbPlanoConta->findData(r.value(0).toInt())));
        cbCentroCusto->setCurrentIndex(std::max(0, cbCentroCusto->findData(r.value(1).toInt())));
    }
    // A transfer, withdrawal or deposit, or a split of several rows, keeps its kind and accounts.
    if (tipo >= TipoLancamento::Transferencia || linhas > 1)
        for (QWidget* w : {static_cast<QWidget*>(cbTipo), static_cast<QWidget*>(cbDestino), static_cast<QWidget*>(cbPlanoConta),
                           static_cast<QWidget*>(cbCentroCusto)})
            w->setEnabled(false);
    eHistorico->setFocus();
}

// Adapts the window to the type; called by the signal and directly by code that cannot rely on the
// index having changed.
void TformCaixaLancamento::tipoMudou()
{
    const int tipo = cbTipo->currentIndex();
    const bool movimentoSimples = tipo == TipoLancamento::Entrada || tipo == TipoLancamento::Saida;
    if (m_preparada && PegaParametroOuVazio(QStringLiteral("CX_CAIXA_COM_FC")).Ligado()) {
        const char* chave = tipo == TipoLancamento::Transferencia ? "CX_FC_TRANF"
                            : tipo == TipoLancamento::Saque       ? "CX_FC_SAQUE"
                            : tipo == TipoLancamento::Deposito    ? "CX_FC_DEPOSITO"
                                                                  : nullptr;
        // Entry and exit have no parameter of their own, so classe is 0 and the list returns to
        // its blank item. A class chosen by hand is therefore lost when the type changes.
        const int classe = chave ? PegaParametroInteiro(QString::fromLatin1(chave)) : 0;
        cbFluxoCaixa->setCurrentIndex(std::max(0, cbFluxoCaixa->findData(classe)));
    }
    // Transfer, withdrawal and deposit need a second account; a plain entry or exit gets one only
    // where one of these two parameters allows it.
    cbDestino->setEnabled(!movimentoSimples || PegaParametroOuVazio(QStringLiteral("CX_CAIXA_COM_FC")).Ligado()
                          || PegaParametroInteiro(QStringLiteral("CX_ACESSORIO")) > 0);
    // A locked list goes back to blank, so that a destination chosen for a transfer does not
    // linger when the type becomes an entry.
    if (!cbDestino->isEnabled()) cbDestino->setCurrentIndex(0);
    cbPlanoConta->setEnabled(movimentoSimples);
    cbCentroCusto->setEnabled(movimentoSimples);
    // Both refills keep the choice where the new list still has it. From entry to exit an income
    // account drops out and the field turns blank, while a form offered by both types stays.
    preenchePlanos();
    preencheFormas();
}

void TformCaixaLancamento::preencheFormas()
{
    const int tipo = cbTipo->currentIndex();
    // At -1 no type is chosen yet and the list is left as it is.
    if (tipo >= 0)
        enche(cbForma, QStringLiteral("SELECT CODFORMAPAGAMENTO, NOME FROM GER_FORMAPAGAMENTO WHERE COALESCE(ATIVO, 'S') = 'S' AND CODESPECIE IN (%1) "
                                      "ORDER BY NOME")
                           .arg(especiesDoTipo(tipo)));
}

bool TformCaixaLancamento::eventFilter(QObject* alvo, QEvent* e)
{
    // Handles F10 for the four lists that comBotao registered; returning true keeps the key from
    // the list, which could otherwise act on it too. On a locked list the key takes its normal
    // way.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F10) {
        for (QComboBox* lista : {cbForma, cbPlanoConta, cbCentroCusto, cbFluxoCaixa})
            if (alvo == lista && lista->isEnabled()) {
                ExecutaAcao([&] { abreRegistro(lista); });
                return true;
            }
    }
    return QDialog::eventFilter(alvo, e);
}

// The table below ties each list to its register, the column that holds the code and the way to
// read the list again, so a new list with a button needs a row here and its place in eventFilter.
// The small buttons stay enabled when their list is locked, hence the test at the start.
void TformCaixaLancamento::abreRegistro(QComboBox* lista)
{
    // The list's register as a picker; the list is read again (a row may have been added) and
    // takes the chosen row when the list offers it.
    if (!lista->isEnabled()) return;
    struct Registro {
        QComboBox* lista;
        const char* acao;
        const char* chave;
        std::function<void()> recarrega;
    };
    const Registro registros[] = {
        {cbForma, "actCadFormaPagamentoExecute", "CODFORMAPAGAMENTO", [this] { preencheFormas(); }},
        {cbPlanoConta, "actCadPlanoContasExecute", "CODPLANOCONTA", [this] { preenchePlanos(); }},
        {cbCentroCusto, "actCadCentroCustoExecute", "CODCENTROCUSTO", [this] { enche(cbCentroCusto, SqlCentros); }},
        {cbFluxoCaixa, "FluxodeCaixa1Click", "CODFLUXOCAIXA", [this] { enche(cbFluxoCaixa, SqlFluxos); }},
    };
    for (const Registro& r : registros) {
        if (r.lista != lista) continue;
        const int escolhido = CadastrosFinanceiros::EscolheCodigo(QLatin1String(r.acao), QLatin1String(r.chave));
        // Read again even when nothing was picked, since the user may have added or changed rows
        // in the register and then left it.
        r.recarrega();
        // A picked code can be missing from the list, such as an expense account while the type is
        // an entry. The index is then -1 and the choice stays as the refill left it.
        const int i = escolhido > 0 ? lista->findData(escolhido) : -1;
        if (i >= 0) lista->setCurrentIndex(i);
        lista->setFocus();
        return;
    }
}

// Also undoes todasContas: the next change of type or visit to the register narrows the list to
// one kind again.
void TformCaixaLancamento::preenchePlanos()
{
    // Analytic income accounts for an entry, expense accounts for everything else.
    enche(cbPlanoConta, QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA WHERE COALESCE(ATIVO, 'S') = 'S' AND NIVEL = 'A' AND TIPO = ? "
                                       "ORDER BY NOME"),
          {cbTipo->currentIndex() == TipoLancamento::Entrada ? QStringLiteral("R") : QStringLiteral("D")});
}

void TformCaixaLancamento::todasContas()
{
    // Every active analytic account, income or expense, the chosen one kept.
    if (!cbPlanoConta->isEnabled()) return;
    const QVariant atual = cbPlanoConta->currentData();
    enche(cbPlanoConta, QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA WHERE COALESCE(ATIVO, 'S') = 'S' AND NIVEL = 'A' ORDER BY NOME"));
    cbPlanoConta->setCurrentIndex(std::max(0, cbPlanoConta->findData(atual)));
    cbPlanoConta->setFocus();
}

// Decides by the species of the form, not by its name or code, so several forms can count as
// cheques. A form without a row counts as no cheque.
void TformCaixaLancamento::formaMudou()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODESPECIE FROM GER_FORMAPAGAMENTO WHERE CODFORMAPAGAMENTO = ?"), {cbForma->currentData()});
    const bool cheque = q.next() && q.value(0).toInt() == 2;
    eNumeroCheque->setEnabled(cheque);
    // Emptied as well as locked, because salva reads the number without asking whether the field
    // is enabled.
    if (!cheque) eNumeroCheque->clear();
}

void TformCaixaLancamento::confereHistorico()
{
    // Cash and bank accounts may require the history to begin with an accepted word; the user is
    // told, the save is not stopped.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPOCAIXA FROM CXA_CAIXA WHERE CODCAIXA = ?"), {cbOrigem->currentData()});
    // Account types above 2 are exempt; a null type reads as 0 and is checked.
    if (!q.next() || q.value(0).toInt() > 2) return;
    const QString aceitos = PegaParametroOuVazio(QStringLiteral("CX_HIS_ACEITO")).Texto().trimmed();
    // An empty parameter or a lone asterisk accepts any history.
    if (aceitos.isEmpty() || aceitos == QLatin1String("*")) return;
    const QString palavra = eHistorico->text().trimmed().section(QLatin1Char(' '), 0, 0).trimmed();
    // The word passes when it occurs anywhere in the parameter's text, with case respected: if the
    // text is "PAGTO RECEB", both "PAGTO" and "PAG" pass, "VALE" does not.
    if (palavra.isEmpty() || aceitos.contains(palavra)) return;
    Dialogos::MostraAviso(QStringLiteral("Descrição do histórico não aceita."));
    eHistorico->setFocus();
}

// Collects the fields without judging them; the refusals come from GravaLancamento as RecusaCaixa,
// and this method shows them.
void TformCaixaLancamento::salva()
{
    LancamentoManual l;
    l.idMovimento = IdMovimento;
    // Both ids come from carregaMovimento and are 0 for a new movement; for a pair, idMovimento is
    // the origin and idParceiro the counterpart.
    l.idParceiro = m_idParceiro;
    l.idChequeAnterior = m_idCheque;
    l.tipo = cbTipo->currentIndex();
    l.historico = eHistorico->text().trimmed();
    l.documento = eDocumento->text().trimmed();
    l.data = eData->date();
    // Reads the value in Brazilian notation: points go first as thousands marks, then the comma
    // becomes the decimal point, so "1.234,56" turns into "1234.56". In the other order the
    // decimal point just made would be removed as well.
    l.valor = Currency::deTextoOuZero(eValor->text().trimmed().remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')));
    l.codFormaPagamento = cbForma->currentData().toInt();
    l.codCaixa = cbOrigem->currentData().toInt();
    // A stored movement sends its destination even from a locked list, because carregaMovimento
    // locks the field of a transfer that still has one. For a new movement a locked list means 0.
    l.codCaixaDestino = cbDestino->isEnabled() || IdMovimento > 0 ? cbDestino->currentData().toInt() : 0;
    l.numeroCheque = eNumeroCheque->text().trimmed();
    // A locked list may still show an account, for example that of a movement split over several
    // rows; 0 is sent instead of it.
    l.codPlanoConta = cbPlanoConta->isEnabled() ? cbPlanoConta->currentData().toInt() : 0;
    l.codCentroCusto = cbCentroCusto->isEnabled() ? cbCentroCusto->currentData().toInt() : 0;
    if (IdMovimento > 0 && !cbPlanoConta->isEnabled()) l.semPlano = true;
    l.semPlano = chkSemPlano->isVisible() && chkSemPlano->isChecked();
    l.codFluxoCaixa = cbFluxoCaixa->isVisible() ? cbFluxoCaixa->currentData().toInt() : 0;
    // The account whose book the window was opened from, which may differ from the origin chosen
    // in cbOrigem and sent as codCaixa.
    l.codCaixaLivro = CodCaixa;
    l.nomeCaixaLivro = NomeCaixa;
    l.tipoCaixaLivro = TipoCaixa;
    l.diasAnterior = DiasAnterior;
    l.diasPosterior = DiasPosterior;
    l.idFuncionario = IdFuncionario;
    try {
        // Gravado is set only when the call returns; after a refusal it keeps its earlier value
        // and the window stays open.
        Gravado = GravaLancamento(l);
    } catch (const RecusaCaixa& r) {
        Dialogos::MostraAviso(r.mensagem());
        // Recognised by the text of the message, so a change in the wording where it is thrown
        // must be repeated here, or the cursor no longer goes to the cheque number.
        if (r.mensagem() == QLatin1String("Digite o nº do cheque!")) eNumeroCheque->setFocus();
        return;
    }
    // Tells reject that the values are stored, so a close arriving from here on asks nothing.
    m_fechando = true;
    accept();
}

// Cancel, Escape and the window's close button all come through here; answering no returns before
// QDialog::reject and leaves the window as it was.
void TformCaixaLancamento::reject()
{
    // Typed values are not lost without asking; a movement with a drawn sequential code is
    // abandoned at once (the code is not given back).
    if (!m_fechando && !m_codigoSequencial
        && !Dialogos::Confirma(QStringLiteral("Deseja abandonar as alterações ou inclusões?")))
        return;
    QDialog::reject();
}
