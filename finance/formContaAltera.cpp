/*
 * Edits one instalment of a receivable or payable account. The constructor builds the window and
 * reads the row into m_antes; the first show then applies the parameters, fills the fields and
 * locks what may not change. On OK, leTela lays the fields over a copy of m_antes, and
 * GravaAlteracaoConta receives both the row as read and the new one. The checker mark and the
 * notary expense are sent on their own, without waiting for OK. The customer is held as an id in
 * m_idCliFor beside the typed name, and the two have to be changed together.
 */
#include "finance/formContaAltera.h"

#include "finance/CadastrosFinanceiros.h"
#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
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

QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// The format is matched in full, so an empty or half-typed date comes back as an invalid QDate,
// the same result for both. BtnOkClick tells them apart with dataVazia.
QDate leData(const QLineEdit* e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); }
// Under the input mask an untouched field still reads "//", so the slashes are removed before
// testing. A partial "1//" leaves "1" and counts as filled.
bool dataVazia(const QLineEdit* e) { return QString(e->text()).remove(QLatin1Char('/')).trimmed().isEmpty(); }
QString valor(Currency v) { return v.formatado(2, true); }
// Reads Brazilian notation: dots are dropped as thousands separators and the comma becomes the
// decimal point, so "1.234,56" turns into 1234.56. The dots must go first, or the new decimal
// point would be removed with them.
Currency leValor(const QLineEdit* e)
{
    QString t = e->text().trimmed();
    t.remove(QLatin1Char('.'));
    return Currency::deTextoOuZero(t.replace(QLatin1Char(','), QLatin1Char('.'))).arredondado(2);
}

QLineEdit* edit(QWidget* dono, const char* nome, bool leitura = false)
{
    auto* e = new QLineEdit(dono);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(leitura);
    return e;
}

QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(QString::fromLatin1(nome));
    // In a QDialog push buttons are auto-default, and Enter in a field would press one of them.
    // Here Enter moves to the next field, as keyPressEvent does.
    b->setAutoDefault(false);
    return b;
}

// The key is kept as the item's data. The blank item holds 0, and a list with no current item also
// gives 0.
int codigo(const QComboBox* c) { return c->currentData().toInt(); }

// The look-ups' lists: the key and the text shown.
const char* const SqlBancos = "SELECT CODBANCO, NOME FROM CLF_BANCO ORDER BY NOME";
const char* const SqlMoedas = "SELECT CODMOEDA, SIMBOLO FROM CNT_MOEDA ORDER BY SIMBOLO";
const char* const SqlTiposDocumento = "SELECT CODTIPODOCUMENTO, NOME FROM GER_TIPODOCUMENTO ORDER BY NOME";
const char* const SqlClassificacoes = "SELECT CODCLASSIFICACAO, NOME FROM CNT_CLASSIFICACAO ORDER BY NOME";
const char* const SqlFluxos = "SELECT CODFLUXOCAIXA, NOME FROM CNT_TIPOFLUXOCAIXA ORDER BY NOME";

} // namespace

// Builds every widget for both kinds of account, with the receivable captions as a start;
// preparaJanela later sets captions and visibility by kind.
TformContaAltera::TformContaAltera(QWidget* owner, const Abertura& abertura) : QDialog(owner), m_abertura(abertura)
{
    setObjectName(QStringLiteral("formContaAltera"));
    setWindowTitle(QStringLiteral("Alteração de Contas"));
    auto* raiz = new QVBoxLayout(this);

    // The two numbers sit in a panel apart from pnGeral, so each panel can be disabled without the
    // other.
    pnNumero = new QWidget(this);
    pnNumero->setObjectName(QStringLiteral("pnNumero"));
    auto* fn = new QHBoxLayout(pnNumero);
    fn->setContentsMargins(0, 0, 0, 0);
    dbeDuplicata = edit(pnNumero, "dbeDuplicata");
    dbeDuplicata->setMaxLength(15);
    dbeDocOriginal = edit(pnNumero, "dbeDocOriginal");
    dbeDocOriginal->setMaxLength(15);
    for (auto [rotulo, e] : {std::pair{QStringLiteral("Nº Conta"), dbeDuplicata}, {QStringLiteral("Nº Documento"), dbeDocOriginal}}) {
        auto* l = new QLabel(rotulo, pnNumero);
        l->setBuddy(e);
        fn->addWidget(l);
        fn->addWidget(e);
    }
    raiz->addWidget(pnNumero);

    pnGeral = new QWidget(this);
    pnGeral->setObjectName(QStringLiteral("pnGeral"));
    auto* fg = new QFormLayout(pnGeral);
    fg->setContentsMargins(0, 0, 0, 0);
    // Puts a field and its button on one line. The button takes no focus, so Tab and Enter go from
    // field to field, and clicking it doesn't take the focus from the field.
    auto comBotao = [&](QWidget* w, QPushButton* b) {
        auto* linha = new QWidget(pnGeral);
        auto* l = new QHBoxLayout(linha);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(w, 1);
        l->addWidget(b);
        b->setFocusPolicy(Qt::NoFocus);
        return linha;
    };
    eCli = edit(pnGeral, "eCli");
    btnCliente = botao(pnGeral, "btnCliente", QStringLiteral("..."));
    btnFornecedor = botao(pnGeral, "btnFornecedor", QStringLiteral("..."));
    {
        auto* linha = comBotao(eCli, btnCliente);
        linha->layout()->addWidget(btnFornecedor);
        btnFornecedor->setFocusPolicy(Qt::NoFocus);
        lCliente = new QLabel(QStringLiteral("Cliente"), pnGeral);
        lCliente->setObjectName(QStringLiteral("lCliente"));
        lCliente->setBuddy(eCli);
        fg->addRow(lCliente, linha);
    }
    dbeValor = edit(pnGeral, "dbeValor");
    lValor = new QLabel(QStringLiteral("Valor à Receber"), pnGeral);
    lValor->setObjectName(QStringLiteral("lValor"));
    lValor->setBuddy(dbeValor);
    fg->addRow(lValor, dbeValor);
    dbeDtEmissao = edit(pnGeral, "dbeDtEmissao");
    dbeDtVencimento = edit(pnGeral, "dbeDtVencimento");
    // The mask only forces digits into place; "31/02/2024" fits it, and is caught when OK is
    // pressed.
    for (QLineEdit* e : {dbeDtEmissao, dbeDtVencimento}) e->setInputMask(QStringLiteral("99/99/9999;_"));
    dbeDtLancamento = edit(pnGeral, "dbeDtLancamento", true);
    fg->addRow(QStringLiteral("Dt.Emissão"), dbeDtEmissao);
    fg->addRow(QStringLiteral("Dt.Vencimento"), dbeDtVencimento);
    fg->addRow(QStringLiteral("Dt.Lançamento"), dbeDtLancamento);
    // Makes a look-up list and hands its button back through the pointer argument. The event
    // filter is what makes F10 work on the list.
    auto lista = [&](const char* nome, const char* botaoNome, QPushButton** b) {
        auto* c = new QComboBox(pnGeral);
        c->setObjectName(QString::fromLatin1(nome));
        *b = botao(pnGeral, botaoNome, QStringLiteral("..."));
        c->installEventFilter(this);
        return c;
    };
    dblkcbLocalCobranca = lista("dblkcbLocalCobranca", "sbLocalCobranca", &sbLocalCobranca);
    fg->addRow(QStringLiteral("Local Cobrança"), comBotao(dblkcbLocalCobranca, sbLocalCobranca));
    dblkcbMoeda = lista("dblkcbMoeda", "sbMoeda", &sbMoeda);
    fg->addRow(QStringLiteral("Moeda"), comBotao(dblkcbMoeda, sbMoeda));
    dblkcbTpDocumento = lista("dblkcbTpDocumento", "sbTpDocumento", &sbTpDocumento);
    fg->addRow(QStringLiteral("Tipo de Documento"), comBotao(dblkcbTpDocumento, sbTpDocumento));
    dbeHistorico = edit(pnGeral, "dbeHistorico");
    dbeHistorico->setMaxLength(50);
    // setText moves the cursor to the end, so its position is saved and put back, or typing in the
    // middle would jump. textEdited isn't emitted by setText, so the handler doesn't call itself.
    connect(dbeHistorico, &QLineEdit::textEdited, dbeHistorico, [this](const QString& t) {
        const int pos = dbeHistorico->cursorPosition();
        dbeHistorico->setText(t.toUpper());
        dbeHistorico->setCursorPosition(pos);
    });
    fg->addRow(QStringLiteral("Histórico"), dbeHistorico);
    dbeNossoNumero = edit(pnGeral, "dbeNossoNumero");
    dbeNossoNumero->setMaxLength(15);
    fg->addRow(QStringLiteral("Nosso Número"), dbeNossoNumero);
    dblkcbClassificacao = lista("dblkcbClassificacao", "sbClassificacao", &sbClassificacao);
    fg->addRow(QStringLiteral("Classificação do Documento"), comBotao(dblkcbClassificacao, sbClassificacao));
    dblkcbFluxoCaixa = lista("dblkcbFluxoCaixa", "sbFC", &sbFC);
    fg->addRow(QStringLiteral("Classif.Fluxo Caixa"), comBotao(dblkcbFluxoCaixa, sbFC));
    chkTipoContabil = new QCheckBox(pnGeral);
    chkTipoContabil->setObjectName(QStringLiteral("chkTipoContabil"));
    fg->addRow(chkTipoContabil);
    dbeConferente = edit(pnGeral, "dbeConferente", true);
    dbeDtConferencia = edit(pnGeral, "dbeDtConferencia", true);
    fg->addRow(QStringLiteral("Conferente"), dbeConferente);
    fg->addRow(QStringLiteral("Dt.Conferência"), dbeDtConferencia);
    raiz->addWidget(pnGeral);

    pnPagamento = new QGroupBox(this);
    pnPagamento->setObjectName(QStringLiteral("pnPagamento"));
    auto* gp = new QGridLayout(pnPagamento);
    // Each entry holds the address of a member pointer, and the loop below stores the new
    // read-only box through it.
    const struct {
        QLineEdit** e;
        const char* nome;
        const char* rotulo;
    } pagos[] = {{&dbeMulta, "dbeMulta", "Multa"},
                 {&dbeJuros, "dbeJuros", "Juros"},
                 {&dbeDesconto, "dbeDesconto", "Descontos"},
                 {&dbeLiquido, "dbeLiquido", "Valor Líquido"},
                 {&dbeDtPagamento, "dbeDtPagamento", "Dt.Pagamento"},
                 {&dbeValorPago, "dbeValorPago", "Valor Pago"},
                 {&dbeCaixa, "dbeCaixa", "Conta/Caixa na Quitação"},
                 {&eLocalizacao, "eLocalizacao", "Localização Atual no Caixa"},
                 {&eUsuario, "eUsuario", "Usuario na Quitação"}};
    int i = 0;
    for (const auto& c : pagos) {
        *c.e = edit(pnPagamento, c.nome, true);
        auto* l = new QLabel(QString::fromUtf8(c.rotulo), pnPagamento);
        l->setBuddy(*c.e);
        // Three boxes per line, each with its label in the grid row above. Entry 4, the payment
        // date, gets its label at row 2, column 1 and its box at row 3, column 1.
        gp->addWidget(l, (i / 3) * 2, i % 3);
        gp->addWidget(*c.e, (i / 3) * 2 + 1, i % 3);
        ++i;
    }
    // Settlement data is for display only, so the whole group stays disabled; preparaJanela
    // changes just its visibility.
    pnPagamento->setEnabled(false);
    raiz->addWidget(pnPagamento);

    pnTC = new QGroupBox(QStringLiteral("Despesas Cartorais"), this);
    pnTC->setObjectName(QStringLiteral("pnTC"));
    auto* ltc = new QHBoxLayout(pnTC);
    ltc->addWidget(new QLabel(QStringLiteral("Será inclusa uma conta com o valor"), pnTC));
    eValorTC = edit(pnTC, "eValorTC");
    ltc->addWidget(eValorTC);
    ltc->addWidget(new QLabel(QStringLiteral("das despesas do cartório."), pnTC));
    btnOKTC = botao(pnTC, "btnOKTC", QStringLiteral("&Ok"));
    btnCancelaTC = botao(pnTC, "btnCancelaTC", QStringLiteral("&Cancelar"));
    ltc->addWidget(btnOKTC);
    ltc->addWidget(btnCancelaTC);
    pnTC->hide();
    raiz->addWidget(pnTC);

    auto* lb = new QHBoxLayout;
    BitBtn1 = botao(this, "BitBtn1", QStringLiteral("Con&ferente"));
    btnTC = botao(this, "btnTC", QStringLiteral("&Taxa Cartório"));
    BtnOk = botao(this, "BtnOk", QStringLiteral("&Ok"));
    BtnCancelar = botao(this, "BtnCancelar", QStringLiteral("&Cancelar"));
    lb->addWidget(BitBtn1);
    lb->addWidget(btnTC);
    lb->addStretch();
    lb->addWidget(BtnOk);
    lb->addWidget(BtnCancelar);
    raiz->addLayout(lb);

    // These four fields need the filter for leaving them: three get their stored text back when
    // emptied, and eCli starts the customer search.
    for (QLineEdit* e : {dbeDuplicata, dbeDocOriginal, dbeValor, eCli}) e->installEventFilter(this);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(btnTC, &QPushButton::clicked, this, [this] { btnTCClick(); });
    connect(btnOKTC, &QPushButton::clicked, this, [this] { btnOKTCClick(); });
    connect(btnCancelaTC, &QPushButton::clicked, this, [this] {
        eValorTC->clear();
        pnTC->hide();
    });
    // Shared by the two buttons, of which one is visible at a time; the kind of account selects
    // the second argument, 1 for receivable or 2 for payable. A choice of 0 or less leaves the
    // current customer as it was.
    auto escolheCliFor = [this] {
        const bool receber = m_abertura.tipo != QLatin1String("P");
        const int id = ServicosCliFor::EscolheId(this, receber ? 1 : 2, QStringLiteral("Buscar Clientes"));
        if (id <= 0) return;
        m_idCliFor = id;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
        eCli->setText(q.next() ? q.value(0).toString().trimmed() : QString());
        // Recording the new name as already known keeps saiCliente from searching for it again
        // when the field is left.
        m_textoCliente = eCli->text();
    };
    connect(btnCliente, &QPushButton::clicked, this, escolheCliFor);
    connect(btnFornecedor, &QPushButton::clicked, this, escolheCliFor);
    // The capture is written c = c because C++17 doesn't let a lambda capture a structured binding
    // by its plain name.
    for (auto [b, c] : {std::pair{sbLocalCobranca, dblkcbLocalCobranca}, {sbMoeda, dblkcbMoeda}, {sbTpDocumento, dblkcbTpDocumento},
                        {sbClassificacao, dblkcbClassificacao}, {sbFC, dblkcbFluxoCaixa}})
        connect(b, &QPushButton::clicked, this, [this, c = c] { abreRegistro(c); });

    // m_antes is the row as read and the base of everything that follows: the display, the
    // restored fields, the locks and the saved copy. When LeConta finds nothing, it is a default
    // DadosConta.
    m_antes = LeConta(abertura.idConta).value_or(DadosConta{});
    setFixedWidth(451 + 200);
}

// Refills a list from a query whose first column is the key and second the text. A blank item with
// key 0 always comes first, and a code that isn't in the result selects it; so does code 0,
// meaning none chosen.
void TformContaAltera::carregaLista(QComboBox* caixa, const QString& sql, int cod)
{
    caixa->clear();
    caixa->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) caixa->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    const int i = caixa->findData(cod);
    caixa->setCurrentIndex(i >= 0 ? i : 0);
}

// Prepares the window on the first show only. A later show must not run it again, as mostraDados
// would overwrite what was typed.
void TformContaAltera::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_preparada) return;
    m_preparada = true;
    preparaJanela();
}

// Applies parameters and kind, fills the fields, then sets the locks from the stored row. The
// locks act on widget states and mostraDados only sets contents, so BitBtn1Click can refill the
// fields later without lifting a lock.
void TformContaAltera::preparaJanela()
{
    const ParametrosLidos p({QStringLiteral("CO_ALTVALOR_ADM"), QStringLiteral("CO_TIPO_CONTABIL"), QStringLiteral("CO_CONFERENTE"),
                             QStringLiteral("CO_ALT_MOV_VINC"), QStringLiteral("CO_ALT_MOV_VINC2"), QStringLiteral("CO_ALT_NUM_CT_QUIT"),
                             QStringLiteral("MT_PC_PADRAO_EXAME")});
    // With the parameter on, the value can be changed only by a user who has access to the profile
    // register.
    if (p[QStringLiteral("CO_ALTVALOR_ADM")].Ligado()
        && !AcessoLiberado(nullptr, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil")))
        dbeValor->setReadOnly(true);
    chkTipoContabil->setText(p[QStringLiteral("CO_TIPO_CONTABIL")].Texto().trimmed());
    BitBtn1->hide();
    const int conferente = p.Inteiro(QStringLiteral("CO_CONFERENTE"));
    const bool pagar = m_abertura.tipo == QLatin1String("P");
    setWindowTitle(pagar ? QStringLiteral("Alteração de Contas à Pagar") : QStringLiteral("Alteração de Contas à Receber"));
    lValor->setText(pagar ? QStringLiteral("Valor à Pagar") : QStringLiteral("Valor à Receber"));
    lCliente->setText(pagar ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente"));
    btnCliente->setVisible(!pagar);
    btnFornecedor->setVisible(pagar);
    // The parameter says where the checker button appears: 1 for payable, 2 for receivable, 3 for
    // both. With 2, a payable account has no button.
    BitBtn1->setVisible(pagar ? (conferente == 1 || conferente == 3) : (conferente == 2 || conferente == 3));

    mostraDados();
    const bool quitada = m_antes.aberta == 0;
    pnPagamento->setVisible(quitada);
    // Locks: a settled instalment, or one of a business document unless those may change.
    const bool travada = quitada || (m_antes.idMovimento > 0 && !p[QStringLiteral("CO_ALT_MOV_VINC")].Ligado());
    if (travada) {
        // This parameter chooses which locked accounts also lose value and customer: 1 the
        // receivable, 2 the payable, 3 both. Here the kind comes from the stored row, while the
        // captions use the kind the window was opened with.
        const int v2 = p.Inteiro(QStringLiteral("CO_ALT_MOV_VINC2"));
        const bool receber = m_antes.tipo == QLatin1String("R");
        if ((v2 == 1 && receber) || (v2 == 2 && !receber) || v2 == 3) {
            dbeValor->setReadOnly(true);
            dbeValor->setStyleSheet(QStringLiteral("color: gray;"));
            eCli->setReadOnly(true);
            // A read-only field doesn't stop the search buttons, so they are disabled as well.
            // That also covers F10, since click() does nothing on a disabled button.
            btnCliente->setEnabled(false);
            btnFornecedor->setEnabled(false);
        }
        if (!p[QStringLiteral("CO_ALT_NUM_CT_QUIT")].Ligado()) pnNumero->setEnabled(false);
        // Only settlement locks the due date; an open instalment locked because of its business
        // document can still be given a new one.
        if (quitada) dbeDtVencimento->setReadOnly(true);
    } else if (m_abertura.idCheque > 0) {
        // An open instalment that isn't locked but was opened through a cheque keeps only its two
        // numbers editable.
        pnGeral->setEnabled(false);
    }
    if (quitada) {
        eLocalizacao->setText(LocalizacaoCaixa(m_antes.idConta, m_abertura.idCheque));
        eUsuario->setText(UsuarioQuitacao(m_antes.idConta, m_abertura.idCheque));
    }
    // With BtnOk disabled, nothing typed in the number fields can be saved, even though their
    // panel may still be enabled.
    if (m_abertura.somenteLeitura) {
        pnGeral->setEnabled(false);
        BtnOk->setEnabled(false);
        btnTC->setEnabled(false);
    }
    // Occupational medicine: an instalment split wholly to the exams' plan keeps its value.
    if (PegaRamoAtividade().toUpper().contains(QStringLiteral("MEDICINA DO TRABALHO"))) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*), MAX(CODPLANOCONTA) FROM CNT_CONTAPCCC WHERE ID_CONTA = ?"), {m_antes.idConta});
        const int exame = p.Inteiro(QStringLiteral("MT_PC_PADRAO_EXAME"));
        // The count must be exactly 1, which makes MAX the plan of that single row. One row with
        // plan 12 and a parameter of 12 locks the value; two rows, or a parameter of 0, leave it
        // alone.
        if (q.next() && q.value(0).toInt() == 1 && exame > 0 && q.value(1).toInt() == exame) dbeValor->setReadOnly(true);
    }
    // Runs last because the height depends on which panels and buttons ended up visible; the width
    // is fixed in the constructor.
    adjustSize();
}

// Fills the fields from m_antes alone, so anything typed and not saved is lost. The names of
// customer, checker and cash account are looked up by id, and an id with no row gives an empty
// field.
void TformContaAltera::mostraDados()
{
    const DadosConta& d = m_antes;
    dbeDuplicata->setText(d.duplicata);
    dbeDocOriginal->setText(d.docOriginal);
    // Id and name are set together with m_textoCliente, so leaving the customer field untouched
    // starts no search.
    m_idCliFor = d.idCliFor;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {d.idCliFor});
    eCli->setText(q.next() ? q.value(0).toString().trimmed() : QString());
    m_textoCliente = eCli->text();
    dbeValor->setText(valor(d.valor));
    dbeDtEmissao->setText(textoData(d.dtEmissao));
    dbeDtVencimento->setText(textoData(d.dtVencimento));
    dbeDtLancamento->setText(textoData(d.dtLancamento));
    carregaLista(dblkcbLocalCobranca, QString::fromLatin1(SqlBancos), d.codBanco);
    carregaLista(dblkcbMoeda, QString::fromLatin1(SqlMoedas), d.codMoeda);
    carregaLista(dblkcbTpDocumento, QString::fromLatin1(SqlTiposDocumento), d.codTipoDocumento);
    carregaLista(dblkcbClassificacao, QString::fromLatin1(SqlClassificacoes), d.codClassificacao);
    carregaLista(dblkcbFluxoCaixa, QString::fromLatin1(SqlFluxos), d.codFluxoCaixa);
    dbeHistorico->setText(d.historico);
    dbeNossoNumero->setText(d.nossoNumero);
    chkTipoContabil->setChecked(d.tipoContabil == 1);
    QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {d.idConferente});
    dbeConferente->setText(f.next() ? f.value(0).toString().trimmed() : QString());
    dbeDtConferencia->setText(textoData(d.dtConferencia));
    dbeMulta->setText(valor(d.multa));
    dbeJuros->setText(valor(d.juros));
    dbeDesconto->setText(valor(d.desconto));
    // The net value is worked out from the row by ValorLiquido, the same function leTela uses for
    // the copy to be saved.
    dbeLiquido->setText(valor(ValorLiquido(d)));
    dbeDtPagamento->setText(textoData(d.dtPagamento));
    dbeValorPago->setText(valor(d.valorPago));
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CXA_CAIXA WHERE CODCAIXA = ?"), {d.codCaixa});
    dbeCaixa->setText(c.next() ? c.value(0).toString().trimmed() : QString());
}

// Starts from a copy of m_antes so that what has no editable field here, such as the account id
// and the payment data, keeps its stored value. The customer comes from m_idCliFor and not from
// the text in the field.
DadosConta TformContaAltera::leTela() const
{
    DadosConta d = m_antes;
    d.duplicata = dbeDuplicata->text().trimmed();
    d.docOriginal = dbeDocOriginal->text().trimmed();
    d.idCliFor = m_idCliFor;
    d.valor = leValor(dbeValor);
    d.dtEmissao = leData(dbeDtEmissao);
    d.dtVencimento = leData(dbeDtVencimento);
    d.codBanco = codigo(dblkcbLocalCobranca);
    d.codMoeda = codigo(dblkcbMoeda);
    d.codTipoDocumento = codigo(dblkcbTpDocumento);
    d.historico = dbeHistorico->text().trimmed();
    d.nossoNumero = dbeNossoNumero->text().trimmed();
    d.codClassificacao = codigo(dblkcbClassificacao);
    d.codFluxoCaixa = codigo(dblkcbFluxoCaixa);
    d.tipoContabil = chkTipoContabil->isChecked() ? 1 : 0;
    // The net total depends on the value just read from the screen, so it is computed after the
    // other fields are in place.
    d.totalLiquido = ValorLiquido(d);
    return d;
}

// Checks the dates, builds the new row and saves it. Each failure shows a message and leaves the
// window open with the typed data; only a completed save sets Gravou and closes it.
void TformContaAltera::BtnOkClick()
{
    for (QLineEdit* e : {dbeDtEmissao, dbeDtVencimento}) {
        // An empty date is accepted, but one that is filled and unreadable stops here. Without
        // this check leData would turn "31/02/2024" into an invalid date and leTela would pass it
        // on like an empty one.
        if (!dataVazia(e) && !leData(e).isValid()) {
            Dialogos::MostraAviso(QStringLiteral("Data inválida!"));
            e->setFocus();
            return;
        }
    }
    const DadosConta d = leTela();
    // The order is tested only when both dates are filled, and a due date equal to the issue date
    // passes.
    if (d.dtVencimento.isValid() && d.dtEmissao.isValid() && d.dtVencimento < d.dtEmissao) {
        Dialogos::MostraAviso(QStringLiteral("A data de vencimento não pode ser menor que a data de emissão do documento!"));
        dbeDtVencimento->setFocus();
        return;
    }
    try {
        // Both versions go along: the row as it was read and the row as it should become.
        GravaAlteracaoConta(m_antes, d, m_abertura.funcionarioAuditoria);
    } catch (const ContaAlterada& e) {
        Dialogos::MostraAviso(e.mensagem);
        return;
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QStringLiteral("A alteração não foi gravada:\n") + QString::fromUtf8(e.what()));
        return;
    }
    Gravou = true;
    accept();
}

// Marks or clears the checker after a password, apart from the OK button. An id of 0 or less from
// PedeSenha ends it with nothing changed.
void TformContaAltera::BitBtn1Click()
{
    const int funcionario = PedeSenha();
    if (funcionario <= 0) return;
    // The row is read again because another user may have checked the account since the window
    // opened; m_antes could be out of date.
    const std::optional<DadosConta> atual = LeConta(m_antes.idConta);
    if (!atual) return;
    bool limpar = false;
    if (atual->idConferente > 0) {
        if (atual->idConferente != funcionario) {
            Dialogos::MostraAviso(QStringLiteral("Conta já conferida. Somente o conferente pode desfazê-lo!"));
            return;
        }
        const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Conta já conferida:"), QStringLiteral("Limpar Conferente"),
                                         QStringLiteral("Manter Conferente"));
        // Answer 1 clears the checker and 2 keeps it; another result, such as a closed question,
        // leaves without touching the row.
        if (r != 1 && r != 2) return;
        limpar = r == 1;
    }
    try {
        MarcaConferente(m_antes.idConta, funcionario, limpar);
    } catch (const ContaAlterada& e) {
        // There is no return after this message: the current row is read and shown in either case.
        Dialogos::MostraAviso(e.mensagem);
    }
    // The row as it is now: what was typed and not saved is dropped.
    if (const std::optional<DadosConta> d = LeConta(m_antes.idConta)) m_antes = *d;
    // The fields are refilled from the row just read, which is also the earlier version handed
    // over by a later OK.
    mostraDados();
}

// Opens the expense panel only when all three notary parameters are above zero; one missing
// parameter is enough to refuse.
void TformContaAltera::btnTCClick()
{
    const ParametrosLidos p({QStringLiteral("CO_DOC_CARTORIO"), QStringLiteral("CO_LOC_CARTORIO"), QStringLiteral("CO_PC_CARTORIO")});
    if (p.Inteiro(QStringLiteral("CO_DOC_CARTORIO")) <= 0 || p.Inteiro(QStringLiteral("CO_LOC_CARTORIO")) <= 0
        || p.Inteiro(QStringLiteral("CO_PC_CARTORIO")) <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Parâmetros Inválidos!\nVá em Contas, Configurações, Parâmetros: 389 à 391"));
        return;
    }
    eValorTC->clear();
    pnTC->show();
    eValorTC->setFocus();
}

// Adds the expense as soon as its own button is pressed, so cancelling the window afterwards
// doesn't take it back. On a failure the panel stays open for another try.
void TformContaAltera::btnOKTCClick()
{
    try {
        IncluiDespesaCartorio(m_antes.idConta, leValor(eValorTC));
    } catch (const ContaAlterada& e) {
        Dialogos::MostraAviso(e.mensagem);
        return;
    } catch (const std::exception& e) {
        Dialogos::MostraAviso(QString::fromUtf8(e.what()));
        eValorTC->setFocus();
        return;
    }
    pnTC->hide();
}

// Runs when the customer field loses focus and turns the typed text into an id. Unchanged text, or
// a read-only field, starts no search.
void TformContaAltera::saiCliente()
{
    const QString texto = eCli->text().trimmed();
    if (texto == m_textoCliente || eCli->isReadOnly()) return;
    // Empty text gives id 0 and is handled like a search with no match, so the customer can't be
    // left blank by this route. The letter limits the search to suppliers ("F") or customers
    // ("C").
    const int id = texto.isEmpty() ? 0 : ServicosCliFor::Acha(texto, m_abertura.tipo == QLatin1String("P") ? QStringLiteral("F") : QStringLiteral("C"));
    if (id <= 0) {
        // The "#" marks a failed search. It differs from the text left in the field, so the next
        // exit searches again even if nothing was retyped; m_idCliFor keeps the earlier customer
        // meanwhile.
        m_textoCliente = QStringLiteral("#");
        // The focus change is still under way inside the focus-out event, so the return to the
        // field waits for the event loop.
        QTimer::singleShot(0, eCli, [this] { eCli->setFocus(); });
        return;
    }
    m_idCliFor = id;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    eCli->setText(q.next() ? q.value(0).toString().trimmed() : texto);
    m_textoCliente = eCli->text();
}

// Opens the register behind a list and then reloads the list, since entries may have been added or
// changed there.
void TformContaAltera::abreRegistro(QComboBox* caixa)
{
    struct Registro {
        QComboBox* caixa;
        const char* acao;
        const char* chave;
        const char* sql;
    };
    // These three registers hand back the code chosen; bank and classification are handled below
    // because they return none.
    const Registro registros[] = {{dblkcbMoeda, "actCadMoedasExecute", "CODMOEDA", SqlMoedas},
                                  {dblkcbTpDocumento, "actCadTpDocumentoExecute", "CODTIPODOCUMENTO", SqlTiposDocumento},
                                  {dblkcbFluxoCaixa, "FluxodeCaixa1Click", "CODFLUXOCAIXA", SqlFluxos}};
    for (const Registro& r : registros) {
        if (r.caixa != caixa) continue;
        const int escolhido = CadastrosFinanceiros::EscolheCodigo(QLatin1String(r.acao), QLatin1String(r.chave));
        // A chosen code becomes the current item; otherwise the present one is kept. Its key is
        // read before carregaLista runs, as that function clears the list first.
        carregaLista(caixa, QString::fromLatin1(r.sql), escolhido > 0 ? escolhido : codigo(caixa));
        return;
    }
    if (caixa == dblkcbLocalCobranca) {
        MenuPrincipal::Executa(QStringLiteral("actCadBancoExecute"));
        carregaLista(caixa, QString::fromLatin1(SqlBancos), codigo(caixa));
    } else if (caixa == dblkcbClassificacao) {
        // Without access the function ends here: the register isn't opened and the list stays as
        // it is.
        if (!TemAcesso(nullptr, QStringLiteral("formPrincipal"), QStringLiteral("Cadastros"), QStringLiteral("Classificação"))) return;
        CadastrosFinanceiros::Abre(QStringLiteral("actCadClassificacaoContaExecute"));
        carregaLista(caixa, QString::fromLatin1(SqlClassificacoes), codigo(caixa));
    }
}

// Enter moves to the next field, except on a button, where the key goes on to QDialog. F9 opens
// the calculator from here.
void TformContaAltera::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    if (e->key() == Qt::Key_F9) {
        MenuPrincipal::Executa(QStringLiteral("Calculadora1"));
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TformContaAltera::eventFilter(QObject* alvo, QEvent* e)
{
    // Entering the field records its text, so that saiCliente can see whether it changed. A
    // pending "#" is kept, or the failed name would count as already known and be accepted on the
    // next exit.
    if (alvo == eCli && e->type() == QEvent::FocusIn) m_textoCliente = m_textoCliente == QStringLiteral("#") ? m_textoCliente : eCli->text().trimmed();
    if (alvo == eCli && e->type() == QEvent::FocusOut) saiCliente();
    // An emptied number or value gets the stored one back.
    auto* caixaTexto = qobject_cast<QLineEdit*>(alvo);
    // A field with only spaces counts as empty too. An emptied customer isn't restored here;
    // saiCliente has already dealt with it above.
    if (e->type() == QEvent::FocusOut && caixaTexto && caixaTexto->text().trimmed().isEmpty()) {
        if (alvo == dbeDuplicata) dbeDuplicata->setText(m_antes.duplicata);
        if (alvo == dbeDocOriginal) dbeDocOriginal->setText(m_antes.docOriginal);
        if (alvo == dbeValor) dbeValor->setText(valor(m_antes.valor));
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F10) {
        // Just one of the two buttons is shown for the kind of account, so visibility decides
        // which search F10 opens.
        if (alvo == eCli) (btnCliente->isVisible() ? btnCliente : btnFornecedor)->click();
        const std::pair<QObject*, QPushButton*> pares[] = {{dblkcbLocalCobranca, sbLocalCobranca}, {dblkcbMoeda, sbMoeda},
                                                           {dblkcbTpDocumento, sbTpDocumento}, {dblkcbFluxoCaixa, sbFC}};
        for (auto [c, b] : pares)
            if (alvo == c) b->click();
        // Returning true ends the key for the fields handled here, so it isn't processed a second
        // time by the widget; on another widget F10 goes on as usual.
        return alvo == eCli || alvo == dblkcbLocalCobranca || alvo == dblkcbMoeda || alvo == dblkcbTpDocumento || alvo == dblkcbFluxoCaixa;
    }
    return QDialog::eventFilter(alvo, e);
}
