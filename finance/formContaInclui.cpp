/*
 * Creates a payable or receivable account and lets the user revise its instalments. The first
 * dialog gathers the data in one of two panels, a short one for closing a sale and a full one
 * otherwise; preparaJanela fills them on first show from public fields that must be set by then.
 * The OK handlers pack the widgets into a ContaNova, have it validated, and either write it or
 * only plan it. The second dialog then shows the instalments, with cheque or card data where
 * needed, and stays open until its checks pass.
 */
#include "finance/formContaInclui.h"

#include "finance/CadastrosFinanceiros.h"
#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/formCalculadora.h"
#include "framework/formPadraoCad.h"
#include "platform/core/Texto.h"
#include "platform/ui/Componentes.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "finance/dmCNT.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Reads the code from the query's first column and the text from its second. The leading blank row
// with code 0 stands for "nothing chosen", and the other helpers count on it being at index 0.
QComboBox* lista(QWidget* dono, const char* nome, const QString& sql, const QVariantList& valores = {})
{
    auto* c = new QComboBox(dono);
    c->setObjectName(QString::fromLatin1(nome));
    c->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql, valores);
    while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    return c;
}

// Selects by code, not by position. A code that is not in the list, such as that of a record the
// query filters out, falls back to the blank row instead of keeping the previous choice.
void escolhe(QComboBox* c, int codigo)
{
    const int i = c->findData(codigo);
    c->setCurrentIndex(i < 0 ? 0 : i);
}

// An empty combo has no current data, which converts to 0, so "nothing chosen" and "nothing
// loaded" look the same to the callers. They test for a code above 0.
int codigo(const QComboBox* c) { return c->currentData().toInt(); }

QLineEdit* edit(QWidget* dono, const char* nome)
{
    auto* e = new QLineEdit(dono);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

// Automatic default is switched off because Enter is used to move between fields; otherwise the
// dialog would press one of these buttons on Enter.
QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

QString texto(Currency v) { return v.formatado(2, true); }

// Percentages are typed and shown with a decimal comma, whatever the locale of the machine. Text
// that cannot be read as a number gives 0, which confirmaLinhaRateio then refuses.
const QLocale& brasil()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

} // namespace

// --- creation window -----------------------------------------------------------------------------

TformContaInclui::TformContaInclui(QWidget* owner) : QDialog(owner)
{
    // Builds both panels whatever the mode, since the mode and the direction are read later, in
    // preparaJanela. What depends on them, such as the customers, the plans of account, the
    // captions and the visible panel, is left open here.
    setObjectName(QStringLiteral("formContaInclui"));
    setWindowTitle(QStringLiteral("Inclusão de Contas"));
    auto* raiz = new QVBoxLayout(this);

    pnIncluiNV = new QWidget(this);
    pnIncluiNV->setObjectName(QStringLiteral("pnIncluiNV"));
    auto* fnv = new QFormLayout(pnIncluiNV);
    const QString condicoes = QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO WHERE ATIVO = 'S' ORDER BY NOME");
    const QString formas = QStringLiteral("SELECT CODFORMAPAGAMENTO, NOME FROM GER_FORMAPAGAMENTO WHERE ATIVO = 'S' ORDER BY NOME");
    const QString caixas = QStringLiteral("SELECT CODCAIXA, NOME FROM CXA_CAIXA ORDER BY NOME");
    // Remembers the query that filled a combo, so that recarrega can read the same list again
    // after a register was opened. Replacing the entry later changes what the combo offers from
    // then on.
    auto guarda = [this](QComboBox* c, const QString& sql) {
        m_sqlLista.insert(c, sql);
        return c;
    };
    lValorNota = new QLabel(pnIncluiNV);
    lValorNota->setObjectName(QStringLiteral("lValorNota"));
    fnv->addRow(QStringLiteral("Valor da Nota:"), lValorNota);
    cbCondicaoNV = guarda(lista(pnIncluiNV, "cbCondicaoNV", condicoes), condicoes);
    fnv->addRow(QStringLiteral("Condição de Pagamento:"), comBotao(pnIncluiNV, cbCondicaoNV, "sbCondicaoNV"));
    edtEntrada = edit(pnIncluiNV, "edtEntrada");
    fnv->addRow(QStringLiteral("Entrada:"), edtEntrada);
    cbFormaEntrada = guarda(lista(pnIncluiNV, "cbFormaEntrada", formas), formas);
    fnv->addRow(QStringLiteral("Forma da Entrada:"), comBotao(pnIncluiNV, cbFormaEntrada, "sbFormaEntrada"));
    // Not entered in m_sqlLista, so recarrega leaves this combo alone and the restriction to the
    // employee's own accounts, made in preparaJanela, survives.
    cbCaixaEntrada = lista(pnIncluiNV, "cbCaixaEntrada", caixas);
    fnv->addRow(QStringLiteral("Conta\\Caixa da Entrada:"), cbCaixaEntrada);
    edtRestante = edit(pnIncluiNV, "edtRestante");
    edtRestante->setReadOnly(true);
    fnv->addRow(QStringLiteral("Restante:"), edtRestante);
    cbFormaRestante = guarda(lista(pnIncluiNV, "cbFormaRestante", formas), formas);
    fnv->addRow(QStringLiteral("Forma do Restante:"), comBotao(pnIncluiNV, cbFormaRestante, "sbFormaRestante"));
    cbCaixaRestante = lista(pnIncluiNV, "cbCaixaRestante", caixas);
    fnv->addRow(QStringLiteral("Conta\\Caixa do Restante:"), cbCaixaRestante);
    lTroco = new QLabel(pnIncluiNV);
    lTroco->setObjectName(QStringLiteral("lTroco"));
    fnv->addRow(lTroco);
    chkDiversasFormas = new QCheckBox(QStringLiteral("Diversas Formas"), pnIncluiNV);
    chkDiversasFormas->setObjectName(QStringLiteral("chkDiversasFormas"));
    btnAlteraTipoDoc = botao(pnIncluiNV, "btnAlteraTipoDoc", QStringLiteral("Alterar Tipo Documento"));
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(chkDiversasFormas);
    opcoes->addStretch();
    opcoes->addWidget(btnAlteraTipoDoc);
    fnv->addRow(opcoes);
    gbTipoDoc = new QGroupBox(QStringLiteral("Tipo de documento"), pnIncluiNV);
    gbTipoDoc->setObjectName(QStringLiteral("gbTipoDoc"));
    auto* ftd = new QHBoxLayout(gbTipoDoc);
    const QString tiposDoc = QStringLiteral("SELECT CODTIPODOCUMENTO, NOME FROM GER_TIPODOCUMENTO ORDER BY NOME");
    cbTipoDocumento2 = guarda(lista(gbTipoDoc, "cbTipoDocumento2", tiposDoc), tiposDoc);
    ftd->addWidget(comBotao(gbTipoDoc, cbTipoDocumento2, "sbTipoDocumento2"));
    gbTipoDoc->setVisible(false);
    fnv->addRow(gbTipoDoc);
    // A child of the window and not of the sale panel, because the card number can be asked for in
    // either mode and would vanish with a hidden panel.
    gbCartao = new QGroupBox(QStringLiteral("Entre com o nº do cartão de crédito"), this);
    gbCartao->setObjectName(QStringLiteral("gbCartao"));
    auto* fca = new QHBoxLayout(gbCartao);
    edtNumeroCartao = edit(gbCartao, "edtNumeroCartao");
    edtNumeroCartao->setMaxLength(15);   // NOSSONUMERO holds 15 characters
    fca->addWidget(edtNumeroCartao);
    gbCartao->setVisible(false);
    auto* bnv = new QHBoxLayout;
    btnOKnv = botao(pnIncluiNV, "btnOKnv", QStringLiteral("&OK"));
    btnCancelarNV = botao(pnIncluiNV, "btnCancelarNV", QStringLiteral("&Cancelar"));
    bnv->addStretch();
    bnv->addWidget(btnOKnv);
    bnv->addWidget(btnCancelarNV);
    fnv->addRow(bnv);
    raiz->addWidget(pnIncluiNV);
    raiz->addWidget(gbCartao);

    pnInclui = new QWidget(this);
    pnInclui->setObjectName(QStringLiteral("pnInclui"));
    auto* f = new QFormLayout(pnInclui);
    cbCliente = new QComboBox(pnInclui);
    cbCliente->setObjectName(QStringLiteral("cbCliente"));
    f->addRow(QStringLiteral("Cliente:"), comBotao(pnInclui, cbCliente, "sbCliente"));
    edtDocumento = edit(pnInclui, "edtDocumento");
    edtDocumento->setMaxLength(12);
    f->addRow(QStringLiteral("Documento:"), edtDocumento);
    edtEmissao = edit(pnInclui, "edtEmissao");
    // With the mask the text is never empty, as the slashes stay in it. Whether a date was typed
    // is therefore decided by parsing, here and in montaConta.
    edtEmissao->setInputMask(QStringLiteral("99/99/9999"));
    f->addRow(QStringLiteral("Emissão:"), edtEmissao);
    edtValor = edit(pnInclui, "edtValor");
    f->addRow(QStringLiteral("Valor à Receber:"), edtValor);
    edtHistorico = edit(pnInclui, "edtHistorico");
    edtHistorico->setMaxLength(50);
    f->addRow(QStringLiteral("Histórico:"), edtHistorico);
    // Left empty here: its rows depend on the direction of the account, which preparaJanela knows.
    cbPlanoConta = new QComboBox(pnInclui);
    cbPlanoConta->setObjectName(QStringLiteral("cbPlanoConta"));
    {
        auto* linhaPlano = new QWidget(pnInclui);
        auto* lp = new QHBoxLayout(linhaPlano);
        lp->setContentsMargins(0, 0, 0, 0);
        lp->addWidget(comBotao(linhaPlano, cbPlanoConta, "sbPlanoConta"), 1);
        btnTodasContas = botao(linhaPlano, "btnTodasContas", QStringLiteral("Visualizar todas as Contas"));
        btnTodasContas->setFocusPolicy(Qt::NoFocus);
        lp->addWidget(btnTodasContas);
        f->addRow(QStringLiteral("Plano de Contas:"), linhaPlano);
    }
    const QString moedas = QStringLiteral("SELECT CODMOEDA, NOME FROM CNT_MOEDA ORDER BY NOME");
    cbMoeda = guarda(lista(pnInclui, "cbMoeda", moedas), moedas);
    f->addRow(QStringLiteral("Moeda:"), comBotao(pnInclui, cbMoeda, "sbMoeda"));
    cbTipoDocumento = guarda(lista(pnInclui, "cbTipoDocumento", tiposDoc), tiposDoc);
    f->addRow(QStringLiteral("Tipo de Documento:"), comBotao(pnInclui, cbTipoDocumento, "sbTipoDocumento"));
    const QString bancos = QStringLiteral("SELECT CODBANCO, NOME FROM CLF_BANCO ORDER BY NOME");
    cbLocalCobranca = guarda(lista(pnInclui, "cbLocalCobranca", bancos), bancos);
    f->addRow(QStringLiteral("Local de Cobrança:"), comBotao(pnInclui, cbLocalCobranca, "sbLocalCobranca"));
    cbCondicao = guarda(lista(pnInclui, "cbCondicao", condicoes), condicoes);
    f->addRow(QStringLiteral("Condição de Pagamento:"), comBotao(pnInclui, cbCondicao, "sbCondicao"));
    const QString classificacoes = QStringLiteral("SELECT CODCLASSIFICACAO, NOME FROM CNT_CLASSIFICACAO ORDER BY NOME");
    cbClassificacao = guarda(lista(pnInclui, "cbClassificacao", classificacoes), classificacoes);
    {
        // The classification with the accounting mark beside it (its caption is the shop's).
        auto* linhaClassif = new QWidget(pnInclui);
        auto* lc = new QHBoxLayout(linhaClassif);
        lc->setContentsMargins(0, 0, 0, 0);
        lc->addWidget(comBotao(linhaClassif, cbClassificacao, "sbClassificacao"), 1);
        chkTipoContabil = new QCheckBox(linhaClassif);
        chkTipoContabil->setObjectName(QStringLiteral("chkTipoContabil"));
        lc->addWidget(chkTipoContabil);
        f->addRow(QStringLiteral("Classificação:"), linhaClassif);
    }
    const QString centros = QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO WHERE ATIVO = 'S' AND NIVEL = 'A' ORDER BY NOME");
    cbCentroCusto = guarda(lista(pnInclui, "cbCentroCusto", centros), centros);
    f->addRow(QStringLiteral("Centro de Custo:"), comBotao(pnInclui, cbCentroCusto, "sbCentroCusto"));
    const QString fluxos = QStringLiteral("SELECT CODFLUXOCAIXA, NOME FROM CNT_TIPOFLUXOCAIXA ORDER BY NOME");
    cbFluxoCaixa = guarda(lista(pnInclui, "cbFluxoCaixa", fluxos), fluxos);
    f->addRow(QStringLiteral("Classificação Fluxo Caixa:"), comBotao(pnInclui, cbFluxoCaixa, "sbFluxoCaixa"));
    chkSemContaCC = new QCheckBox(QStringLiteral("Lançto sem Conta e C.Custo"), pnInclui);
    chkSemContaCC->setObjectName(QStringLiteral("chkSemContaCC"));
    f->addRow(chkSemContaCC);
    dbgPCCC = new QTableWidget(0, 4, pnInclui);
    dbgPCCC->setObjectName(QStringLiteral("dbgPCCC"));
    dbgPCCC->setHorizontalHeaderLabels({QStringLiteral("Centro de Custo"), QStringLiteral("Percentual"), QStringLiteral("Valor"),
                                        QStringLiteral("Plano de Conta")});
    dbgPCCC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPCCC->horizontalHeader()->setStretchLastSection(true);
    dbgPCCC->setMinimumHeight(110);
    dbgPCCC->setMinimumWidth(600);
    f->addRow(dbgPCCC);
    lTotalRateio = new QLabel(pnInclui);
    lTotalRateio->setObjectName(QStringLiteral("lTotalRateio"));
    auto* br = new QHBoxLayout;
    btnInserePCCC = botao(pnInclui, "btnInserePCCC", QStringLiteral("Inserir"));
    btnInserePCCC->setToolTip(QStringLiteral("Inserir um Lançamento - Atalho: \"I\""));
    btnAlteraPCCC = botao(pnInclui, "btnAlteraPCCC", QStringLiteral("Alterar"));
    btnAlteraPCCC->setToolTip(QStringLiteral("Alterar um Lançamento - Atalho: \"A\""));
    btnExcluiPCCC = botao(pnInclui, "btnExcluiPCCC", QStringLiteral("Excluir"));
    btnExcluiPCCC->setToolTip(QStringLiteral("Excluir um Lançamento - Atalho: \"E\""));
    br->addWidget(lTotalRateio);
    br->addStretch();
    br->addWidget(btnInserePCCC);
    br->addWidget(btnAlteraPCCC);
    br->addWidget(btnExcluiPCCC);
    f->addRow(br);
    pnEditaPCCC = new QWidget(pnInclui);
    pnEditaPCCC->setObjectName(QStringLiteral("pnEditaPCCC"));
    auto* fe = new QFormLayout(pnEditaPCCC);
    cbEdCentroCusto = guarda(lista(pnEditaPCCC, "cbEdCentroCusto", centros), centros);
    fe->addRow(QStringLiteral("Centro de Custo:"), comBotao(pnEditaPCCC, cbEdCentroCusto, "sbEdCentroCusto"));
    edtEdPercentual = edit(pnEditaPCCC, "edtEdPercentual");
    fe->addRow(QStringLiteral("Percentual:"), edtEdPercentual);
    edtEdValor = edit(pnEditaPCCC, "edtEdValor");
    fe->addRow(QStringLiteral("Valor:"), edtEdValor);
    cbEdPlanoConta = new QComboBox(pnEditaPCCC);
    cbEdPlanoConta->setObjectName(QStringLiteral("cbEdPlanoConta"));
    fe->addRow(QStringLiteral("Plano de Conta:"), comBotao(pnEditaPCCC, cbEdPlanoConta, "sbEdPlanoConta"));
    auto* be = new QHBoxLayout;
    btnOKPCCC = botao(pnEditaPCCC, "btnOKPCCC", QStringLiteral("OK"));
    btnCancelaPCCC = botao(pnEditaPCCC, "btnCancelaPCCC", QStringLiteral("Cancelar"));
    be->addStretch();
    be->addWidget(btnOKPCCC);
    be->addWidget(btnCancelaPCCC);
    fe->addRow(be);
    pnEditaPCCC->setVisible(false);
    f->addRow(pnEditaPCCC);
    // The percentage and the value of a split line are worked out from the account's value, so a
    // line cannot be started while that is zero. Passing -1 asks editaLinhaRateio for a new line.
    connect(btnInserePCCC, &QPushButton::clicked, this, [this] {
        if (moeda(edtValor).isZero()) {
            Dialogos::MostraAviso(QStringLiteral("É necessário informar o valor da conta primeiro!"));
            edtValor->setFocus();
            return;
        }
        editaLinhaRateio(-1);
    });
    // The grid shows m_rateio row for row, so the current row is used directly as the list index.
    // The range test covers an empty grid, where the current row is -1.
    connect(btnAlteraPCCC, &QPushButton::clicked, this, [this] {
        if (dbgPCCC->currentRow() >= 0 && dbgPCCC->currentRow() < m_rateio.size()) editaLinhaRateio(dbgPCCC->currentRow());
    });
    connect(btnExcluiPCCC, &QPushButton::clicked, this, [this] {
        const int l = dbgPCCC->currentRow();
        if (l < 0 || l >= m_rateio.size()) return;
        if (!Dialogos::Confirma(QStringLiteral("Confirma a exclusão do registro?"))) return;
        m_rateio.removeAt(l);
        mostraRateio();
    });
    connect(btnOKPCCC, &QPushButton::clicked, this, &TformContaInclui::confirmaLinhaRateio);
    connect(btnCancelaPCCC, &QPushButton::clicked, this, [this] {
        pnEditaPCCC->setVisible(false);
        mostraRateio();
    });
    // Percentage to value: for an account of 1.000,00, typing 33,3333 gives 333,33. Setting the
    // text by code does not raise editingFinished, so this handler and the next do not call each
    // other in a loop.
    connect(edtEdPercentual, &QLineEdit::editingFinished, this, [this] {
        const Currency conta = moeda(edtValor);
        if (conta.isZero()) return;
        const double p = brasil().toDouble(edtEdPercentual->text().trimmed());
        edtEdValor->setText(texto((conta * (p / 100.0)).arredondado(2)));
    });
    // Value to percentage, rounded to four decimals: 333,33 of 1.000,00 becomes 33,3330. A zero
    // account value leaves the field as it is and avoids the division.
    connect(edtEdValor, &QLineEdit::editingFinished, this, [this] {
        const Currency conta = moeda(edtValor);
        if (conta.isZero()) return;
        const double p = moeda(edtEdValor).toDouble() / conta.toDouble() * 100.0;
        edtEdPercentual->setText(brasil().toString(std::round(p * 10000.0) / 10000.0, 'f', 4));
    });
    auto* b = new QHBoxLayout;
    btnOK = botao(pnInclui, "btnOK", QStringLiteral("&OK"));
    BtnCancelar = botao(pnInclui, "BtnCancelar", QStringLiteral("&Cancelar"));
    b->addStretch();
    b->addWidget(btnOK);
    b->addWidget(BtnCancelar);
    f->addRow(b);
    raiz->addWidget(pnInclui);

    connect(btnOK, &QPushButton::clicked, this, &TformContaInclui::btnOKClick);
    connect(btnOKnv, &QPushButton::clicked, this, &TformContaInclui::btnOKnvClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TformContaInclui::btnCancelarClick);
    connect(btnCancelarNV, &QPushButton::clicked, this, &TformContaInclui::btnCancelarClick);
    connect(edtValor, &QLineEdit::editingFinished, this, &TformContaInclui::saiValor);
    // The activated signal comes from the user's choice and not from a selection made by code, so
    // the defaults set in preparaJanela do not replace the split or move the focus. Code that
    // needs the effect calls saiPlano itself.
    connect(cbPlanoConta, &QComboBox::activated, this, &TformContaInclui::saiPlano);
    connect(cbCondicaoNV, &QComboBox::activated, this, &TformContaInclui::saiCondicaoNV);
    connect(edtEntrada, &QLineEdit::editingFinished, this, &TformContaInclui::saiEntrada);
    connect(edtDocumento, &QLineEdit::editingFinished, this, &TformContaInclui::saiDocumento);
    connect(btnAlteraTipoDoc, &QPushButton::clicked, this, [this] {
        gbTipoDoc->setVisible(true);
        cbTipoDocumento2->setFocus();
    });
    // The two document type combos mirror each other, one for each panel, and montaConta reads
    // cbTipoDocumento. The way back below blocks the signals of its target, which ends the
    // exchange after one round.
    connect(cbTipoDocumento2, &QComboBox::currentIndexChanged, this, [this] { escolhe(cbTipoDocumento, codigo(cbTipoDocumento2)); });
    connect(cbTipoDocumento, &QComboBox::currentIndexChanged, this, [this] {
        QSignalBlocker b(cbTipoDocumento2);
        escolhe(cbTipoDocumento2, codigo(cbTipoDocumento));
    });
    // Storing a query for the plan combo takes it out of the special case in recarrega, so from
    // now on each reload brings both directions. The current choice is passed along and survives
    // the refill.
    connect(btnTodasContas, &QPushButton::clicked, this, [this] {
        // Every active analytic plan, receivable or payable.
        const int atual = codigo(cbPlanoConta);
        m_sqlLista.insert(cbPlanoConta, QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA WHERE ATIVO = 'S' AND NIVEL = 'A' ORDER BY NOME"));
        recarrega(cbPlanoConta, atual);
        cbPlanoConta->setFocus();
    });
    // Unticking has to restore the tag the window started with: 99, required, for category "C",
    // and 0 for a renegotiation, where preparaJanela made the two fields optional.
    connect(chkSemContaCC, &QCheckBox::toggled, this, [this](bool semConta) {
        // Without plan and cost centre those two are no longer required.
        for (QComboBox* c : {cbPlanoConta, cbCentroCusto}) {
            SetTag(c, semConta ? -10 : (m_categoria == QStringLiteral("C") ? 99 : 0));
            if (semConta) c->setPalette(QPalette());
        }
    });
    // The data fields: the ones the creation needs are required; the user may require others.
    for (QWidget* w : std::initializer_list<QWidget*>{edtDocumento, edtEmissao, edtValor, cbPlanoConta, cbMoeda, cbTipoDocumento,
                                                      cbTipoDocumento2, cbLocalCobranca, cbCondicao, cbClassificacao, cbCentroCusto,
                                                      cbCliente, cbFluxoCaixa}) {
        // Tag 99 marks a field the creation requires. The second list below gets the property
        // without the tag, so those fields take part as data but are not required from the start.
        w->setProperty("campoDados", true);
        SetTag(w, 99);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{edtHistorico, cbCondicaoNV, edtEntrada, cbFormaEntrada, cbCaixaEntrada, cbFormaRestante,
                                                      cbCaixaRestante})
        w->setProperty("campoDados", true);
    ConfiguraCampoRequerido(this);
    // Comes last because findChildren sees just the widgets that already exist. A line edit or
    // combo added after this point would miss the calculator, the register key and the Enter
    // handling in eventFilter.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
    for (QComboBox* c : findChildren<QComboBox*>()) c->installEventFilter(this);
    dbgPCCC->installEventFilter(this);
    gbTipoDoc->installEventFilter(this);
}

// Puts a combo and its "..." button into one row widget, which becomes the combo's new parent and
// is what the form layout knows as the field. Calls on the layout for such a row must therefore
// pass caixa->parentWidget(), as preparaJanela does.
QWidget* TformContaInclui::comBotao(QWidget* dono, QComboBox* caixa, const char* nomeBotao)
{
    auto* w = new QWidget(dono);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    caixa->setParent(w);
    l->addWidget(caixa, 1);
    auto* b = new QPushButton(QStringLiteral("..."), w);
    b->setObjectName(QString::fromLatin1(nomeBotao));
    // Clicking the button leaves the keyboard focus on the combo, where the handlers for leaving a
    // field would otherwise start to work.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    l->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, caixa] {
        // The button stays enabled when its combo is locked, so the lock has to be checked here.
        if (!caixa->isEnabled()) return;
        ExecutaAcao([&] { abreRegistro(caixa); });
    });
    return w;
}

// Reads a combo's list again and selects `codigoEscolhido`, or the code chosen before when that is
// 0. A combo without a stored query is left untouched, except for the two plan combos, whose query
// is built from the direction: type 'D' for a payable, 'R' for a receivable.
void TformContaInclui::recarrega(QComboBox* caixa, int codigoEscolhido)
{
    const QString sql = m_sqlLista.value(caixa);
    if (sql.isEmpty()) {
        if (caixa == cbEdPlanoConta || caixa == cbPlanoConta) {
            QSignalBlocker b(caixa);
            const int atual = codigoEscolhido > 0 ? codigoEscolhido : codigo(caixa);
            caixa->clear();
            caixa->addItem(QString(), 0);
            QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA WHERE ATIVO = 'S' AND NIVEL = 'A' "
                                                        "AND TIPO = ? ORDER BY NOME"),
                                         {m_tipo == QStringLiteral("P") ? QStringLiteral("D") : QStringLiteral("R")});
            while (p.next()) caixa->addItem(p.value(1).toString().trimmed(), p.value(0).toInt());
            escolhe(caixa, atual);
        }
        return;
    }
    QSignalBlocker b(caixa);
    // Taken before the list is cleared, as clearing would lose it. With the signals blocked, the
    // passing change to the blank row is not seen by the connected handlers.
    const int atual = codigoEscolhido > 0 ? codigoEscolhido : codigo(caixa);
    // The sale's cash accounts and the filtered remainder forms keep their own lists.
    caixa->clear();
    caixa->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) caixa->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    escolhe(caixa, atual);
}

// Opens the register that belongs to a combo, for the "..." button and for F10. The combos in the
// table get the chosen code back; the payment conditions and the banks just have their lists read
// again; the customer is found through a search window.
void TformContaInclui::abreRegistro(QComboBox* caixa)
{
    // The register of each look-up; the chosen row (or the list read again) comes back.
    struct Registro {
        QComboBox* caixa;
        const char* acao;
        const char* chave;
    };
    const Registro registros[] = {
        {cbTipoDocumento, "actCadTpDocumentoExecute", "CODTIPODOCUMENTO"},
        {cbTipoDocumento2, "actCadTpDocumentoExecute", "CODTIPODOCUMENTO"},
        {cbMoeda, "actCadMoedasExecute", "CODMOEDA"},
        {cbFluxoCaixa, "FluxodeCaixa1Click", "CODFLUXOCAIXA"},
        {cbPlanoConta, "actCadPlanoContasExecute", "CODPLANOCONTA"},
        {cbEdPlanoConta, "actCadPlanoContasExecute", "CODPLANOCONTA"},
        {cbCentroCusto, "actCadCentroCustoExecute", "CODCENTROCUSTO"},
        {cbEdCentroCusto, "actCadCentroCustoExecute", "CODCENTROCUSTO"},
        {cbFormaEntrada, "actCadFormaPagamentoExecute", "CODFORMAPAGAMENTO"},
        {cbFormaRestante, "actCadFormaPagamentoExecute", "CODFORMAPAGAMENTO"},
        {cbClassificacao, "actCadClassificacaoContaExecute", "CODCLASSIFICACAO"},
    };
    for (const Registro& r : registros) {
        if (r.caixa != caixa) continue;
        // When no code above 0 comes back the list is still read again, since records may have
        // been changed in the register, and the earlier choice stays.
        const int escolhido = CadastrosFinanceiros::EscolheCodigo(QLatin1String(r.acao), QLatin1String(r.chave));
        recarrega(caixa, escolhido);
        // The reload selects by code with the signals blocked, so the split for the new plan has
        // to be asked for explicitly.
        if (escolhido > 0 && (caixa == cbPlanoConta)) saiPlano();
        return;
    }
    if (caixa == cbCondicao || caixa == cbCondicaoNV) {
        CadastrosFinanceiros::AbreCondicaoPagamento();
        recarrega(caixa, 0);
    } else if (caixa == cbLocalCobranca) {
        MenuPrincipal::Executa(QStringLiteral("actCadBancoExecute"));
        recarrega(caixa, 0);
    } else if (caixa == cbCliente && cbCliente->isEnabled()) {
        const bool receber = m_tipo != QStringLiteral("P");
        const int id = ServicosCliFor::EscolheId(this, receber ? 1 : 2,
                                                 receber ? QStringLiteral("Buscar Clientes") : QStringLiteral("Buscar Fornecedores"));
        if (id <= 0) return;
        // The search may return someone the list does not hold, so the name is fetched and added
        // first. Otherwise escolhe would not find the code and would fall back to the blank row.
        if (cbCliente->findData(id) < 0) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
            if (q.next()) cbCliente->addItem(q.value(0).toString().trimmed(), id);
        }
        escolhe(cbCliente, id);
    }
}

// Reads an amount in Brazilian notation by dropping the dots and turning the comma into a point:
// "1.234,56" becomes 1234.56. A dot counts as a thousands mark wherever it stands, so "12.5" reads
// as 125.
Currency TformContaInclui::moeda(QLineEdit* e) const
{
    QString t = e->text().trimmed();
    t.remove(QLatin1Char('.'));
    return Currency::deTextoOuZero(t.replace(QLatin1Char(','), QLatin1Char('.'))).arredondado(2);
}

// The preparation waits for the first show so that the caller can set the public fields after
// constructing the window. The flag keeps a later show from adding the rows again, overwriting
// what was typed or asking for another document number.
void TformContaInclui::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_preparada) {
        m_preparada = true;
        preparaJanela();
    }
}

// Turns the caller's fields into the starting state: captions, lists, defaults and visible panel
// first, then the values. These come from a renegotiation, from an origin, from a reserved number
// or from a document. The lists must be complete before a default is chosen, as escolhe cannot
// select a missing code.
void TformContaInclui::preparaJanela()
{
    sessao().PlanoContaDesconto = 0;
    const bool receber = m_tipo != QStringLiteral("P");
    const QString nomeCategoria = m_categoria == QStringLiteral("A") ? QStringLiteral("Acordo")
                                  : m_categoria == QStringLiteral("D") ? QStringLiteral("Duplicata")
                                                                       : QStringLiteral("Conta");
    setWindowTitle(QStringLiteral("Inclusão de ") + nomeCategoria + (receber ? QStringLiteral(" à Receber") : QStringLiteral(" à Pagar")));
    if (auto* l = qobject_cast<QLabel*>(static_cast<QFormLayout*>(pnInclui->layout())->labelForField(edtValor)))
        l->setText(receber ? QStringLiteral("Valor à Receber:") : QStringLiteral("Valor à Pagar:"));
    // This row's field is the wrapper made by comBotao, not the combo itself, so the label is
    // looked up through the parent.
    if (auto* l = qobject_cast<QLabel*>(static_cast<QFormLayout*>(pnInclui->layout())->labelForField(cbCliente->parentWidget())))
        l->setText(receber ? QStringLiteral("Cliente:") : QStringLiteral("Fornecedor:"));
    cbCliente->addItem(QString(), 0);
    {
        // Type 'A' is offered in both directions, beside 'C' for receivables and 'F' for payables.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, NOME FROM CLF_CLIFOR WHERE TIPO IN (?, 'A') ORDER BY NOME"),
                                     {receber ? QStringLiteral("C") : QStringLiteral("F")});
        while (q.next()) cbCliente->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA WHERE ATIVO = 'S' AND NIVEL = 'A' "
                                                    "AND TIPO = ? ORDER BY NOME"),
                                     {receber ? QStringLiteral("R") : QStringLiteral("D")});
        cbPlanoConta->addItem(QString(), 0);
        while (p.next()) cbPlanoConta->addItem(p.value(1).toString().trimmed(), p.value(0).toInt());
    }
    if (IdCliFor < -1) IdCliFor = 0;
    if (IdMovimento < -1) IdMovimento = 0;
    // The conditions of the other side are not offered: purchase-only ones for receivables and for
    // a sale's credit note, sale-only ones for other payables (the quick sale chose its own).
    if (!VendaRapida) {
        const QString condicoes = receber || ModoVenda ? QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO "
                                                                        "WHERE ATIVO = 'S' AND TIPO <> 'C' ORDER BY NOME")
                                                       : QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO "
                                                                        "WHERE ATIVO = 'S' AND TIPO <> 'V' ORDER BY NOME");
        for (QComboBox* c : {cbCondicao, cbCondicaoNV}) {
            m_sqlLista.insert(c, condicoes);
            recarrega(c, 0);
        }
    }
    escolhe(cbMoeda, PegaParametroInteiro(QStringLiteral("CO_MOEDA_PADRAO")));
    escolhe(cbClassificacao, PegaParametroInteiro(QStringLiteral("CO_CLASSIF_PADRAO")));
    // Two rows mean the blank one and a single cost centre, which is then chosen without
    // consulting the parameter.
    if (cbCentroCusto->count() == 2)
        cbCentroCusto->setCurrentIndex(1);
    else
        escolhe(cbCentroCusto, PegaParametroInteiro(QStringLiteral("CO_CC_PARAO")));

    // Reads a switch and takes a parameter that cannot be read as off, so the option concerned
    // stays hidden instead of stopping the window from opening.
    auto ligado = [](const char* chave) {
        try {
            return PegaParametro(QString::fromLatin1(chave)).Ligado();
        } catch (const std::exception&) {
            return false;
        }
    };
    {
        QString legenda = QStringLiteral("Contábil");
        try {
            const QString t = PegaParametro(QStringLiteral("CO_TIPO_CONTABIL")).Texto().trimmed();
            if (!t.isEmpty()) legenda = t;
        } catch (const std::exception&) {
        }
        chkTipoContabil->setText(legenda);
        // A new account is marked; a document's accounts follow their note kind.
        chkTipoContabil->setChecked(IdMovimento < 1 && Origem.isEmpty() ? true : TipoContabil);
        chkTipoContabil->setEnabled(IdMovimento < 1);
    }
    const bool pedeTipoDoc = ligado("VE_PEDIR_TIPODOC");
    btnAlteraTipoDoc->setVisible(pedeTipoDoc);
    gbTipoDoc->setEnabled(pedeTipoDoc);   // its look-up counts only where it can be reached
    chkSemContaCC->setVisible(ligado("CX_CAIXA_SEM_PC"));
    const bool comFluxo = ligado("CX_CAIXA_COM_FC");
    auto* form = static_cast<QFormLayout*>(pnInclui->layout());
    form->setRowVisible(cbFluxoCaixa->parentWidget(), comFluxo);
    cbFluxoCaixa->setEnabled(comFluxo);
    // The constructor tagged this combo as required. When its row is hidden the tag must go, or OK
    // would wait for a field the user cannot reach.
    if (!comFluxo) SetTag(cbFluxoCaixa, 0);
    else if (receber) escolhe(cbFluxoCaixa, PegaParametroInteiro(QStringLiteral("CX_FC_RECEBIMENTO")));
    else if (ModoVenda) escolhe(cbFluxoCaixa, PegaParametroInteiro(QStringLiteral("CX_FC_DEVOLUCAO")));
    chkDiversasFormas->setVisible(ModoVenda);
    // The filtered query replaces the stored one, so a reload after the register of payment forms
    // keeps to the allowed species.
    if (ModoVenda && !Especies.isEmpty()) {
        for (QComboBox* c : {cbFormaEntrada, cbFormaRestante}) {
            m_sqlLista.insert(c, sqlFormas());
            recarrega(c, 0);
        }
    }

    // The full panel is hidden in sale mode but still holds the document, emission, value,
    // currency and plan. They are filled below and montaConta reads them from there in both modes.
    pnIncluiNV->setVisible(ModoVenda);
    pnInclui->setVisible(!ModoVenda);
    pnInclui->setEnabled(!ModoVenda);
    // This button's state is also read by reject(): while it is enabled in sale mode, Esc cannot
    // close the window.
    btnCancelarNV->setEnabled(ModoVenda);

    if (m_categoria != QStringLiteral("C")) {
        // A renegotiation keeps the split of the accounts it replaces: plan and cost centre optional.
        SetTag(cbPlanoConta, 0);
        SetTag(cbCentroCusto, 0);
        escolhe(cbCliente, IdCliFor);
        edtValor->setText(texto(m_valorRenegociacao.arredondado(2)));
        // The split is taken from the accounts being replaced and then fitted to the new total.
        // The total is rounded in the same way as the text in edtValor, so the two agree.
        m_rateio = RateioRenegociacao(ContasRenegociadas, m_valorRenegociacao.arredondado(2), ValorOriginal);
        RecalculaRateio(m_rateio, m_valorRenegociacao.arredondado(2));
        // Customer, plan, split and value are those of the accounts replaced, unless the shop lets an
        // agreement be changed (CO_ALTVAL_ACORDO): then they come filled in and stay open.
        if (!ligado("CO_ALTVAL_ACORDO")) {
            cbCliente->setEnabled(false);
            cbPlanoConta->setEnabled(false);
            dbgPCCC->setEnabled(false);
            // Where only the profile administrators may change an account's value, the others keep it.
            if (ligado("CO_ALTVALOR_ADM") &&
                !AcessoLiberado(nullptr, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil")))
                edtValor->setReadOnly(true);
        }
    }
    // A payable renegotiation takes its emission from the accounts it replaces. If that gives no
    // valid date the field stays blank, and montaConta falls back on the server's date.
    if (m_categoria != QStringLiteral("C") && m_tipo == QStringLiteral("P")) {
        const QDate d = EmissaoRenegociacaoPagar(ContasRenegociadas);
        if (d.isValid()) edtEmissao->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    }
    if (!Origem.isEmpty()) {
        preparaOrigem();
    } else if (IdMovimento < 1) {
        // The number is reserved now and remembered in m_reserva. Cancelling gives it back through
        // DevolveNumeroDocumento, and OK hands the reservation to GravaContaNova. Declining the
        // question leaves the document field to the user.
        if (Dialogos::Confirma(QStringLiteral("Deseja obter o código sequencial?"))) {
            QString doc;
            m_reserva = ReservaNumeroDocumento(m_categoria, m_tipo, &doc);
            edtDocumento->setText(doc);
        }
    } else {
        escolhe(cbCliente, IdCliFor);
        edtDocumento->setText(Documento);
        edtEmissao->setText(DataEmissao.toString(QStringLiteral("dd/MM/yyyy")));
        const Currency nota = ValorNota.arredondado(2);
        edtValor->setText(texto(nota));
        lValorNota->setText(texto(nota));
        // Customer, value and emission belong to the document behind the account, so they are
        // shown but cannot be changed here.
        cbCliente->setEnabled(false);
        edtValor->setEnabled(false);
        edtEmissao->setEnabled(false);
        escolhe(cbLocalCobranca, PegaParametroInteiro(QStringLiteral("VE_LOCAL_PADRAO")));
        // A payable created in sale mode is a credit note and takes its own default type; the
        // other cases share the sales default.
        escolhe(cbTipoDocumento, PegaParametroInteiro(ModoVenda && m_tipo == QStringLiteral("P") ? QStringLiteral("VE_NOTACREDITO")
                                                                                               : QStringLiteral("VE_DOCTO_PADRAO")));
        escolhe(cbFormaEntrada, PegaParametroInteiro(QStringLiteral("VE_FORMAPG_ENTRADA")));
        escolhe(cbFormaRestante, PegaParametroInteiro(QStringLiteral("VE_FORMAPG_RESTANTE")));
        // The condition goes into both combos because montaConta reads one or the other depending
        // on the mode.
        escolhe(cbCondicao, CodCondicao);
        escolhe(cbCondicaoNV, CodCondicao);
        // An invoice whose split was typed before its instalments: they take it over.
        if (!ModoVenda) {
            const QList<LinhaRateio> daNota = RateioNota(IdMovimento, nota);
            if (!daNota.isEmpty()) {
                m_rateio = daNota;
                // The note's first split line only fills a blank; a plan or cost centre already
                // chosen by a default stays.
                if (codigo(cbPlanoConta) <= 0) escolhe(cbPlanoConta, daNota.first().codPlanoConta);
                if (codigo(cbCentroCusto) <= 0) escolhe(cbCentroCusto, daNota.first().codCentroCusto);
            }
        }
        Currency entrada;
        if (ModoVenda && IdMovimento > 0) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALORENTRADA, OBSERVACAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {IdMovimento});
            if (q.next()) entrada = Currency::deTextoOuZero(q.value(0).toString());
        }
        edtEntrada->setText(texto(entrada));
        // The remainder is what the entry leaves open: a note of 500,00 with an entry of 150,00
        // shows 350,00. Outside sale mode the entry is still zero at this point.
        edtRestante->setText(texto(nota - entrada));
        if (ModoVenda) {
            // The employee's cash accounts; one alone serves the entry and the remainder.
            QList<int> proprias;
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCAIXA FROM CXA_CAIXA_FUNC WHERE ID_FUNCIONARIO = ?"), {IdFuncionario});
            while (q.next()) proprias << q.value(0).toInt();
            if (IdFuncionario > 0) {
                // Runs from the end because removing an item moves the later ones down, and stops
                // before index 0 to keep the blank row. Without an employee the full lists stay.
                for (QComboBox* c : {cbCaixaEntrada, cbCaixaRestante})
                    for (int i = c->count() - 1; i > 0; --i)
                        if (!proprias.contains(c->itemData(i).toInt())) c->removeItem(i);
            }
            if (proprias.size() == 1) {
                escolhe(cbCaixaEntrada, proprias.first());
                escolhe(cbCaixaRestante, proprias.first());
            }
            // In a sale the split comes from the items sold and replaces what was set before. The
            // surcharge percentage is passed along with the note's value.
            m_rateio = RateioItensVenda(IdMovimento, nota, PercAcrescimo);
            if (VendaRapida) {
                // A zero or negative amount is shown as 0,00; a positive one is rounded to cents.
                auto valor = [](Currency v) { return texto(v > Currency() ? v.arredondado(2) : Currency()); };
                edtEntrada->setText(valor(ValorEntrada));
                edtRestante->setText(valor(ValorRestante));
                escolhe(cbFormaEntrada, FormaEntrada);
                escolhe(cbFormaRestante, FormaRestante);
                // Just a given account overrides, so the employee's single account chosen above
                // remains when the quick sale names none.
                if (CodCaixaEntrada > 0) escolhe(cbCaixaEntrada, CodCaixaEntrada);
                if (CodCaixaRestante > 0) escolhe(cbCaixaRestante, CodCaixaRestante);
                // The quick sale can stop at a field: 1 is the entry form and 2 the form of the
                // remainder. With another value the window confirms by itself, through a zero
                // timer, because this code still runs inside showEvent and the window has to
                // finish opening first.
                if (CampoParada == 1)
                    cbFormaEntrada->setFocus();
                else if (CampoParada == 2)
                    cbFormaRestante->setFocus();
                else
                    QTimer::singleShot(0, this, &TformContaInclui::btnOKnvClick);
            } else if (!PegaParametro(QStringLiteral("VE_ACESSA_COND_FECH")).Ligado()) {
                // Closing a sale keeps the sale's condition: its entry rule applies as when the
                // condition is left, then the condition, the entry form and the entry stay as they are.
                saiCondicaoNV();
                // Locked after the condition's rule has run, since that rule enables or disables
                // the entry form itself and would undo a lock made earlier.
                cbCondicaoNV->setEnabled(false);
                cbFormaEntrada->setEnabled(false);
                // Read-only and not disabled: montaConta takes the entry as zero when this field
                // is disabled, so disabling it would lose the sale's entry.
                edtEntrada->setReadOnly(true);
            } else {
                cbCondicaoNV->setFocus();
            }
        }
    }
    mostraRateio();
    adjustSize();
}

// Fills the window for an account that comes from another document. The prefix of Origem picks the
// defaults: "PF:" uses the freight parameters, "IDNF" and "IDSI" those of notes and simulations,
// and other text those of purchase orders.
void TformContaInclui::preparaOrigem()
{
    escolhe(cbCliente, IdCliFor);
    edtDocumento->setText(Documento);
    edtEmissao->setText(DataEmissao.toString(QStringLiteral("dd/MM/yyyy")));
    const Currency nota = ValorNota.arredondado(2);
    edtValor->setText(texto(nota));
    escolhe(cbCondicao, CodCondicao);
    auto usa = [](QComboBox* c, const char* chave) { escolhe(c, PegaParametroInteiro(QString::fromLatin1(chave))); };
    const bool frete = Origem.startsWith(QStringLiteral("PF:"));
    const bool nota4 = Origem.startsWith(QStringLiteral("IDNF")) || Origem.startsWith(QStringLiteral("IDSI"));
    if (frete) {
        usa(cbLocalCobranca, "TR_LOCAL_FRETE");
        usa(cbTipoDocumento, "TR_DOCTO_FRETE");
        usa(cbPlanoConta, "TR_PC_FRETE");
        usa(cbCentroCusto, "TR_CC_FRETE");
        edtHistorico->setText(HistoricoOrigem);
    } else if (nota4) {
        // For this group the customer and the value are fixed, and the window waits for the user
        // to confirm.
        cbCliente->setEnabled(false);
        edtValor->setReadOnly(true);
        if (Origem.startsWith(QStringLiteral("IDNF"))) {
            usa(cbPlanoConta, "CP_PC_NF");
        } else {
            usa(cbPlanoConta, "CP_PC_SIMULACAO");
            try {
                edtHistorico->setText(PegaParametro(QStringLiteral("CP_HIS_SIMULACAO")).Texto());
            } catch (const std::exception&) {
            }
        }
    } else {
        usa(cbLocalCobranca, "ES_LOCAL_PEDIDO");
        usa(cbTipoDocumento, "ES_DOCTO_PEDIDO");
        usa(cbPlanoConta, "ES_PC_PEDIDO");
        usa(cbCentroCusto, "ES_CC_PEDIDO");
    }
    // Needs the plan chosen in one of the branches above. Set by code, the plan does not trigger
    // saiPlano, so its default split is fetched here.
    if (codigo(cbPlanoConta) > 0) m_rateio = RateioPadraoPlano(codigo(cbPlanoConta), nota);
    // Freight and purchase orders confirm by themselves once shown.
    if (!nota4) QTimer::singleShot(0, this, &TformContaInclui::btnOKClick);
}

// Checks the document number on leaving the field. An empty number, or the one already asked
// about, passes without a question; otherwise the focus set at the end would bring the same
// question back each time the field is left.
void TformContaInclui::saiDocumento()
{
    const QString doc = edtDocumento->text().trimmed();
    if (doc.isEmpty() || doc == m_documentoVerificado) return;
    // Stays false when the parameter cannot be read, which keeps the duplicate check on.
    bool repetidos = false;
    try {
        repetidos = PegaParametro(QStringLiteral("CO_NUM_CNT_REPETIDO")).Ligado();
    } catch (const std::exception&) {
    }
    if (repetidos || !DocumentoExiste(doc)) return;
    m_documentoVerificado = doc;
    if (Dialogos::Confirma(QStringLiteral("'Número de Documento' já cadastrado! Não é possível incluir um Número de Documento existente na "
                                          "base de dados! Gostaria que o sistema gerasse um número para você?"))) {
        // Payables and receivables count separately. The generated number is stored as checked, so
        // leaving the field with it raises no further question.
        const QString contador = m_tipo == QStringLiteral("P") ? QStringLiteral("CODCONTAPAGAR") : QStringLiteral("CODCONTARECEBER");
        edtDocumento->setText(FormataDocumento(QStringLiteral("C"), dmSYS->NovoCodigo(contador)));
        m_documentoVerificado = edtDocumento->text();
    }
    edtDocumento->setFocus();
}

// Called from eventFilter when the date loses the focus. An incomplete or impossible date is
// replaced by the server's date; a future one is refused just when the parameter asks for the
// check, and the typed text then stays for correction.
void TformContaInclui::saiEmissao()
{
    const QDate d = QDate::fromString(edtEmissao->text(), QStringLiteral("dd/MM/yyyy"));
    const QDate hoje = DataServidor();
    if (!d.isValid()) {
        edtEmissao->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    bool checar = false;
    try {
        checar = PegaParametro(QStringLiteral("CO_CHECAR_DTEMISSAO")).Ligado();
    } catch (const std::exception&) {
    }
    if (checar && d > hoje) {
        Dialogos::MostraAviso(QStringLiteral("Data inválida!"));
        // Postponed because this runs while the focus is still moving to the next field; set at
        // once, it would be overridden. Tying the timer to the field drops the call if the field
        // is gone.
        QTimer::singleShot(0, edtEmissao, [this] { edtEmissao->setFocus(); });
    }
}

// Opens the edit panel for row `linha` of m_rateio, or for a new line when it is -1. The first
// line of an empty split proposes the whole account, 100% and its full value; further lines start
// at zero.
void TformContaInclui::editaLinhaRateio(int linha)
{
    // Filled from the main plan combo the first time the panel opens, so it offers the same plans.
    // After that the list is left alone, and recarrega reads it again when its register is used.
    if (cbEdPlanoConta->count() == 0)
        for (int i = 0; i < cbPlanoConta->count(); ++i) cbEdPlanoConta->addItem(cbPlanoConta->itemText(i), cbPlanoConta->itemData(i));
    m_linhaEditada = linha;
    LinhaRateio l;
    if (linha >= 0) {
        l = m_rateio[linha];
    } else {
        l.codPlanoConta = codigo(cbPlanoConta);
        if (m_rateio.isEmpty()) {
            l.valor = moeda(edtValor);
            l.percentual = 100;
        }
    }
    escolhe(cbEdCentroCusto, l.codCentroCusto);
    escolhe(cbEdPlanoConta, l.codPlanoConta);
    edtEdPercentual->setText(brasil().toString(l.percentual, 'f', 4));
    edtEdValor->setText(texto(l.valor));
    pnEditaPCCC->setVisible(true);
    cbEdCentroCusto->setFocus();
}

// Takes the line over when all four data are given and its value does not exceed the account's.
// The line is compared alone; the sum of all lines is shown by mostraRateio. A refusal leaves the
// panel open with what was typed.
void TformContaInclui::confirmaLinhaRateio()
{
    LinhaRateio l;
    l.codCentroCusto = codigo(cbEdCentroCusto);
    l.centroCusto = cbEdCentroCusto->currentText();
    l.codPlanoConta = codigo(cbEdPlanoConta);
    l.planoConta = cbEdPlanoConta->currentText();
    // Rounded to four decimals, the same precision the panel and the grid display.
    l.percentual = std::round(brasil().toDouble(edtEdPercentual->text().trimmed()) * 10000.0) / 10000.0;
    l.valor = moeda(edtEdValor);
    if (l.codPlanoConta <= 0 || l.codCentroCusto <= 0 || l.percentual <= 0 || l.valor <= Currency()) {
        Dialogos::MostraAviso(QStringLiteral("Todos os dados são Obrigatórios!"));
        return;
    }
    if (l.valor > moeda(edtValor)) {
        Dialogos::MostraAviso(QStringLiteral("Valor por C.Custo > Valor total do documento!"));
        return;
    }
    // An index of -1, or one that no longer exists because lines were deleted while the panel was
    // open, adds the line at the end.
    if (m_linhaEditada >= 0 && m_linhaEditada < m_rateio.size())
        m_rateio[m_linhaEditada] = l;
    else
        m_rateio << l;
    pnEditaPCCC->setVisible(false);
    mostraRateio();
    dbgPCCC->setFocus();
}

// Rebuilds the whole grid from m_rateio, which is the real data; the cells are just its display.
// It must be called after each change to the list, as the buttons use the grid row as list index.
// The table owns the items and frees those it replaces.
void TformContaInclui::mostraRateio()
{
    dbgPCCC->setRowCount(int(m_rateio.size()));
    double perc = 0;
    Currency total;
    for (int i = 0; i < m_rateio.size(); ++i) {
        const LinhaRateio& l = m_rateio[i];
        dbgPCCC->setItem(i, 0, new QTableWidgetItem(l.centroCusto));
        dbgPCCC->setItem(i, 1, new QTableWidgetItem(brasil().toString(l.percentual, 'f', 4) + QStringLiteral("%")));
        dbgPCCC->setItem(i, 2, new QTableWidgetItem(texto(l.valor)));
        dbgPCCC->setItem(i, 3, new QTableWidgetItem(l.planoConta));
        perc += l.percentual;
        total += l.valor;
    }
    dbgPCCC->resizeColumnsToContents();
    lTotalRateio->setText(QStringLiteral("Percentual: ") + brasil().toString(perc, 'f', 2) + QStringLiteral("% - Valor: ") + texto(total));
}

// Keeps the split in step with the account's value. An emptied value drops the split, another
// value has the lines worked out again for the new total, and without lines there is just the
// display to refresh.
void TformContaInclui::saiValor()
{
    if (m_rateio.isEmpty()) return mostraRateio();
    if (edtValor->text().trimmed().isEmpty()) {
        m_rateio.clear();
    } else {
        RecalculaRateio(m_rateio, moeda(edtValor));
    }
    mostraRateio();
}

// Replaces the whole split by the default of the chosen plan, including lines entered by hand. It
// needs the account's value first; without one the plan goes back to blank, which does not call
// this method again because it listens to the user's choice alone.
void TformContaInclui::saiPlano()
{
    if (moeda(edtValor).isZero()) {
        Dialogos::MostraAviso(QStringLiteral("É necessário informar o valor da conta primeiro!"));
        cbPlanoConta->setCurrentIndex(0);
        edtValor->setFocus();
        return;
    }
    if (codigo(cbPlanoConta) <= 0) return;
    m_rateio = RateioPadraoPlano(codigo(cbPlanoConta), moeda(edtValor));
    mostraRateio();
}

// Applies the payment condition to the sale panel. A condition without entry locks the three entry
// fields, clears form and amount, and leaves the whole note as remainder. One with entry proposes
// the entry saved in the sale or, failing that, one equal share of the note.
void TformContaInclui::saiCondicaoNV()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ENTRADA, PARCELAS FROM GER_CONDICAOPAGAMENTO WHERE CODCONDICAOPAGAMENTO = ?"),
                                 {codigo(cbCondicaoNV)});
    const bool comEntrada = q.next() && q.value(0).toInt() == 1;
    // At least 1, also when no condition was found, because the value is divided by it below.
    const int parcelas = q.isValid() ? std::max(1, q.value(1).toInt()) : 1;
    const Currency valor = ValorNota.arredondado(2);
    for (QWidget* w : {static_cast<QWidget*>(edtEntrada), static_cast<QWidget*>(cbFormaEntrada), static_cast<QWidget*>(cbCaixaEntrada)})
        w->setEnabled(comEntrada);
    if (!comEntrada) {
        cbFormaEntrada->setCurrentIndex(0);
        edtEntrada->setText(texto(Currency()));
        edtRestante->setText(texto(valor));
        cbFormaRestante->setFocus();
        return;
    }
    Currency entrada;
    if (IdMovimento > 0) {
        QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT VALORENTRADA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {IdMovimento});
        if (m.next()) entrada = Currency::deTextoOuZero(m.value(0).toString());
    }
    // With a note of 1.000,00 and three instalments the entry becomes 333,33 and the remainder
    // 666,67. The subtraction puts the rounding difference into the remainder, so the two still
    // add up to the note.
    if (entrada <= Currency()) entrada = (valor / parcelas).arredondado(2);
    edtEntrada->setText(texto(entrada));
    edtRestante->setText(texto(valor - entrada));
    if (codigo(cbFormaEntrada) <= 0) escolhe(cbFormaEntrada, PegaParametroInteiro(QStringLiteral("VE_FORMAPG_ENTRADA")));
    edtEntrada->setFocus();
}

// An entry above the note is taken as cash handed over. For a note of 80,00 and 100,00 typed, the
// remainder is 0,00 and the label shows a change of 20,00. The field keeps the 100,00 until
// btnOKnvClick cuts it.
void TformContaInclui::saiEntrada()
{
    const Currency valor = ValorNota.arredondado(2);
    const Currency entrada = moeda(edtEntrada);
    edtRestante->setText(texto(entrada > valor ? Currency() : valor - entrada));
    lTroco->setText(entrada > valor ? QStringLiteral("TROCO: R$ ") + brasil().toString((entrada - valor).toDouble(), 'f', 2) : QString());
}

// Reads the widgets into a ContaNova without changing the window, so it can be called as often as
// needed. A confirmed sale calls it twice, once for the check of the short panel and again in
// btnOKClick.
ContaNova TformContaInclui::montaConta() const
{
    ContaNova c;
    c.tipo = m_tipo;
    c.categoria = m_categoria;
    c.documento = edtDocumento->text().trimmed();
    c.emissao = QDate::fromString(edtEmissao->text(), QStringLiteral("dd/MM/yyyy"));
    if (!c.emissao.isValid()) c.emissao = DataServidor();
    c.valor = moeda(edtValor);
    // Falls back on the caller's id when the combo is blank, as happens when that person is not in
    // the list.
    c.codCliFor = codigo(cbCliente) > 0 ? codigo(cbCliente) : IdCliFor;
    c.codMoeda = codigo(cbMoeda);
    c.codLocalCobranca = codigo(cbLocalCobranca);
    c.codTipoDocumento = codigo(cbTipoDocumento);
    c.codCondicao = ModoVenda ? codigo(cbCondicaoNV) : codigo(cbCondicao);
    if (ModoVenda && c.codCondicao <= 0) c.codCondicao = -1;
    c.historico = edtHistorico->text().trimmed();
    // The check box is on the hidden panel in sale mode, so the caller's value is used directly.
    c.tipoContabil = ModoVenda ? TipoContabil : chkTipoContabil->isChecked();
    c.codPlanoConta = codigo(cbPlanoConta);
    c.codClassificacao = codigo(cbClassificacao);
    c.codCentroCusto = codigo(cbCentroCusto);
    c.semContaCentroCusto = chkSemContaCC->isChecked();
    c.rateio = m_rateio;
    c.origem = Origem;
    c.historicoOrigem = HistoricoOrigem;
    c.docOriginalOrigem = DocOriginalOrigem;
    c.duplicataOrigem = DuplicataOrigem;
    c.idMovimento = IdMovimento;
    c.contasRenegociadas = ContasRenegociadas;
    c.idMovimentoRenegociacao = IdMovimentoRenegociacao;
    c.modoVenda = ModoVenda;
    if (ModoVenda) {
        // Whether the field is enabled decides if there is an entry at all, as saiCondicaoNV
        // disables it for a condition without one.
        c.entrada = edtEntrada->isEnabled() ? moeda(edtEntrada) : Currency();
        c.codFormaEntrada = codigo(cbFormaEntrada);
        c.codFormaRestante = codigo(cbFormaRestante);
        c.codCaixaEntrada = codigo(cbCaixaEntrada);
        c.codCaixa = codigo(cbCaixaRestante);
        if (IdMovimento > 0) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT OBSERVACAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {IdMovimento});
            if (q.next()) c.observacaoMovimento = q.value(0).toString();
        }
    }
    return c;
}

// First OK of the sale panel: checks condition, forms and cash accounts, then goes on to the
// common btnOKClick. A refusal names a database field, which the table turns into the widget to
// focus; a name outside the table shows the message alone.
void TformContaInclui::btnOKnvClick()
{
    ContaNova c = montaConta();
    const RecusaConta r = ValidaPainelVenda(c, IdCliFor);
    if (r.recusada()) {
        Dialogos::MostraAviso(r.mensagem);
        const QHash<QString, QWidget*> campos{{QStringLiteral("CODCONDICAOPAGAMENTO"), cbCondicaoNV},
                                              {QStringLiteral("CODFORMAENTRADA"), cbFormaEntrada},
                                              {QStringLiteral("CODFORMAPAGAMENTO"), cbFormaRestante},
                                              {QStringLiteral("CODCAIXAE"), cbCaixaEntrada},
                                              {QStringLiteral("CODCAIXA"), cbCaixaRestante}};
        if (QWidget* w = campos.value(r.campo)) w->setFocus();
        return;
    }
    // The change given back is not part of the account, so an entry of 100,00 on a note of 80,00
    // becomes 80,00. This has to happen in the field, because btnOKClick reads the widgets anew.
    if (moeda(edtEntrada) > ValorNota.arredondado(2))
        edtEntrada->setText(texto(ValorNota.arredondado(2)));
    btnOKClick();
}

// Carries the account through in a fixed order: required fields, validation, card number, then
// planning or writing, the review, and the settling of instalments due at once. Up to the writing
// each refusal returns with the window open and nothing written; after it the method runs on to
// accept().
void TformContaInclui::btnOKClick()
{
    ContaNova c = montaConta();
    // Empty required fields: the creation's own and the ones the users declared (the sale mode's
    // full panel is disabled and does not count).
    const int vazios = std::max(0, ContaCamposRequeridos(this));
    if (vazios == 0 && !ModoVenda) {
        const struct {
            int codigo;
            QComboBox* caixa;
            const char* mensagem;
        } obrigatorios[] = {{c.codLocalCobranca, cbLocalCobranca, "Local de Cobrança obrigatório!"},
                            {c.codTipoDocumento, cbTipoDocumento, "Tipo de Documento obrigatório!"},
                            {c.codCondicao, cbCondicao, "Condição de Pagamento obrigatória!"}};
        // Goes by the code, where the blank row gives 0. The first missing one is reported and
        // focused, and the rest wait for the next OK.
        for (const auto& o : obrigatorios) {
            if (o.codigo > 0) continue;
            Dialogos::MostraAviso(QString::fromUtf8(o.mensagem));
            o.caixa->setFocus();
            return;
        }
    }
    if (vazios == 1) {
        Dialogos::MostraAviso(QStringLiteral("Existe 1 campo necessário vazio!\nPreencha o campo destacado para realizar o cadastro!"));
        return;
    }
    if (vazios > 1) {
        Dialogos::MostraAviso(QStringLiteral("Existem %1 campos necessários vazios!\nPreencha os campos destacados para realizar o cadastro!").arg(vazios));
        return;
    }
    const RecusaConta r = ValidaContaNova(c);
    // Taken back before the result is examined, so the grid shows the split as the validation left
    // it, also after a refusal.
    m_rateio = c.rateio;
    mostraRateio();
    if (r.recusada()) {
        Dialogos::MostraAviso(r.mensagem);
        if (r.campo == QStringLiteral("CODFLUXOCAIXA")) cbFluxoCaixa->setFocus();
        else if (r.campo == QStringLiteral("CODCENTROCUSTO")) cbCentroCusto->setFocus();
        else if (r.campo == QStringLiteral("CODCONDICAOPAGAMENTO")) (ModoVenda ? cbCondicaoNV : cbCondicao)->setFocus();
        return;
    }
    // When the card box has just been opened, OK stops here. Enter in that box starts the
    // confirmation again from the beginning, this time with a number.
    if (pedeNumeroCartao()) return;
    c.numeroCartao = edtNumeroCartao->text().trimmed();
    // In planning mode nothing is written: the account and its instalments are left in Plano for
    // the caller.
    if (Planejar) {
        planeja(c);
        return;
    }
    QList<int> ids;
    try {
        // A failure leaves the window open with its data, so the user can try again.
        ids = GravaContaNova(c, &m_reserva);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QStringLiteral("As parcelas não foram gravadas:\n") + QString::fromUtf8(e.what()));
        return;
    }
    edtDocumento->setText(c.documento);
    // From here on the accounts exist, so reject() refuses and both cancel buttons are locked.
    // This has to be done before the review opens its own event loop.
    m_gravou = true;
    btnCancelarNV->setEnabled(false);
    BtnCancelar->setEnabled(false);
    ContasCriadas = ids;
    // The instalments are worked out again from the same account and matched with the written ids
    // by position, so both lists must be in the same order. The double limit covers lists of
    // different length.
    QList<ParcelaPlano> parcelas = PlanejaParcelas(c);
    for (int i = 0; i < parcelas.size() && i < ids.size(); ++i) parcelas[i].idConta = ids[i];
    const RevisaoParcelas revisao = PreparaRevisao(c, ids, DataFaturamento);
    {
        TformContaAlteraParcelas rev(this, c.tipo, parcelas, revisao);
        // The result is not looked at, because the review does not close until its checks have
        // passed.
        Dialogos::Modal(rev);
        IdContaRevisada = rev.IdContaAtual;
    }
    IdCliFor = c.codCliFor;
    DiversasFormas = ModoVenda && chkDiversasFormas->isChecked();
    try {
        // The billing date counts when there is one, otherwise the emission. If the settling fails
        // the error is shown, but the written accounts stay and the window still ends as accepted.
        QuitaParcelasAVista(c, ids, DataFaturamento.isValid() ? DataFaturamento : c.emissao);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QStringLiteral("As parcelas à vista não foram quitadas:\n") + QString::fromUtf8(e.what()));
    }
    accept();
}

// The variant of btnOKClick that writes nothing. It runs the same review on planned instalments
// and publishes the outcome in Plano; if the review is not accepted, the window stays open and
// Plano is not touched.
void TformContaInclui::planeja(const ContaNova& c)
{
    PlanoParcelas plano;
    plano.conta = c;
    try {
        plano.parcelas = PlanejaParcelas(c);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return;
    }
    // One id of 0 for each instalment, as no account exists yet. The review likewise tells planned
    // from written instalments by their ids and then skips its own writing.
    plano.revisao = PreparaRevisao(c, QList<int>(plano.parcelas.size(), 0), DataFaturamento);
    TformContaAlteraParcelas rev(this, c.tipo, plano.parcelas, plano.revisao);
    if (Dialogos::Modal(rev) != QDialog::Accepted) return;
    plano.parcelas = rev.Parcelas();
    plano.revisao = rev.Revisao();
    plano.diversasFormas = ModoVenda && chkDiversasFormas->isChecked();
    Plano = plano;
    IdCliFor = c.codCliFor;
    DiversasFormas = plano.diversasFormas;
    // Nothing was written here, but the flag also marks the window as finished, so reject() no
    // longer treats a closing as a cancellation.
    m_gravou = true;
    accept();
}

// Returns true when the confirmation has to wait for the number, having opened the box for it.
// With a number present, without a card form, or with the parameter off, it hides the box and
// returns false.
bool TformContaInclui::pedeNumeroCartao()
{
    // A card payment asks for the card's number (CO_PEDIR_NUMCARTAO); Enter in the box confirms again.
    bool pede = false;
    try {
        pede = PegaParametro(QStringLiteral("CO_PEDIR_NUMCARTAO")).Ligado();
    } catch (const std::exception&) {
    }
    // Card forms are recognised by name: "Cartão Crédito" matches through CART and "C. Débito"
    // through the C with a dot. Upper case makes the test independent of how the name was typed.
    auto cartao = [](const QComboBox* c) {
        const QString nome = c->currentText().toUpper();
        return nome.contains(QStringLiteral("CART")) || nome.contains(QStringLiteral("C."));
    };
    if (pede && edtNumeroCartao->text().trimmed().isEmpty() && (cartao(cbFormaEntrada) || cartao(cbFormaRestante))) {
        gbCartao->setVisible(true);
        edtNumeroCartao->setFocus();
        return true;
    }
    gbCartao->setVisible(false);
    return false;
}

// Called with true when the combo gains the focus and with false when it loses it, so the short
// list is there just while the user chooses. A parameter that is off or cannot be read leaves the
// combo as it is.
void TformContaInclui::filtraFormaRestante(bool filtra)
{
    // GE_CONDICAO_FORMA: in a sale the remainder is paid by a form of the sale's species group.
    if (!ModoVenda || IdMovimento <= 0) return;
    try {
        if (!PegaParametro(QStringLiteral("GE_CONDICAO_FORMA")).Ligado()) return;
    } catch (const std::exception&) {
        return;
    }
    // The reload keeps the code just chosen, which the longer list can find again.
    if (!filtra) {
        m_sqlLista.insert(cbFormaRestante, sqlFormas());
        recarrega(cbFormaRestante, 0);
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODESPECIE FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {IdMovimento});
    const int especie = q.next() ? q.value(0).toInt() : 0;
    const QHash<int, QString> grupos{{1, QStringLiteral("DINHEIRO")}, {2, QStringLiteral("CHEQUE")}, {3, QStringLiteral("CARTÃO")},
                                     {6, QStringLiteral("CREDIÁRIO")}};
    // A species without a group in the table above leaves the full list in place.
    if (!grupos.contains(especie)) return;
    const QString grupo = ChaveBusca(grupos.value(especie));
    // The choice is cleared before the list is rebuilt, so the user picks again among the forms of
    // the group.
    cbFormaRestante->setCurrentIndex(0);
    QSignalBlocker b(cbFormaRestante);
    cbFormaRestante->clear();
    cbFormaRestante->addItem(QString(), 0);
    QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT F.CODFORMAPAGAMENTO, F.NOME, E.AGRUPAMENTO, F.CODESPECIE FROM GER_FORMAPAGAMENTO F "
                                                "JOIN GER_ESPECIE E ON E.CODESPECIE = F.CODESPECIE WHERE F.ATIVO = 'S' ORDER BY F.NOME"));
    // Both names pass through ChaveBusca, so they are compared in the same normalised form. An
    // empty Especies sets no limit.
    while (f.next())
        if (ChaveBusca(f.value(2).toString().trimmed()) == grupo && (Especies.isEmpty() || Especies.contains(f.value(3).toInt())))
            cbFormaRestante->addItem(f.value(1).toString().trimmed(), f.value(0).toInt());
}

// Lists the active payment forms, limited to the allowed species if there are any: 1 and 3 add
// "AND CODESPECIE IN (1, 3)". The numbers go into the text because m_sqlLista stores plain SQL
// without bound values.
QString TformContaInclui::sqlFormas() const
{
    QStringList especies;
    for (int e : Especies) especies << QString::number(e);
    return QStringLiteral("SELECT CODFORMAPAGAMENTO, NOME FROM GER_FORMAPAGAMENTO WHERE ATIVO = 'S'") +
           (especies.isEmpty() ? QString() : QStringLiteral(" AND CODESPECIE IN (") + especies.join(QStringLiteral(", ")) + QLatin1Char(')')) +
           QStringLiteral(" ORDER BY NOME");
}

// Gives a reserved document number back before closing. It calls the base class's reject directly,
// since the override below would refuse in sale mode and otherwise call this method again.
void TformContaInclui::btnCancelarClick()
{
    DevolveNumeroDocumento(m_reserva);
    Cancelado = true;
    QDialog::reject();
}

// Esc and the window's close button arrive here. Where closing is allowed it counts as a
// cancellation, so the reserved number is returned on this path too.
void TformContaInclui::reject()
{
    // Sale mode before OK closes only through Cancel; after the writing only through OK.
    if (m_gravou || (ModoVenda && btnCancelarNV->isEnabled())) return;
    btnCancelarClick();
}

// Watches the line edits, the combos and the split grid for focus changes and keys. Returning true
// swallows a key; the order of the tests matters, because the special cases for Enter must come
// before the general one at the end.
bool TformContaInclui::eventFilter(QObject* alvo, QEvent* e)
{
    // A masked date that is not complete never reports its end of editing: its leaving does.
    if (alvo == edtEmissao && e->type() == QEvent::FocusOut) saiEmissao();
    // Opening a combo's own drop-down also takes the focus from it. Without the exception the
    // document type box would disappear, or the payment forms be reloaded, while the user is still
    // choosing.
    if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        if (alvo == cbTipoDocumento2) gbTipoDoc->setVisible(false);
        if (alvo == edtNumeroCartao) gbCartao->setVisible(false);
        if (alvo == cbFormaRestante) filtraFormaRestante(false);
    }
    if (e->type() == QEvent::FocusIn && alvo == cbFormaRestante && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
        filtraFormaRestante(true);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F9) {
            TformCalculadora calculadora(this);
            Dialogos::Modal(calculadora);
            return true;
        }
        // Enter with a number repeats the OK of the current mode; with an empty box it does
        // nothing. The timer lets this event finish first, as the confirmation hides the box that
        // is receiving it.
        if (alvo == edtNumeroCartao && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            if (!edtNumeroCartao->text().trimmed().isEmpty()) QTimer::singleShot(0, this, ModoVenda ? &TformContaInclui::btnOKnvClick : &TformContaInclui::btnOKClick);
            return true;
        }
        if (auto* caixa = qobject_cast<QComboBox*>(alvo); caixa && caixa->isEnabled()) {
            // F10 opens the look-up's register (not the cash accounts and the classification);
            // Del and Backspace clear it (not the currency and the cash-flow class).
            const bool semTeclas = caixa == cbCaixaEntrada || caixa == cbCaixaRestante || caixa == cbClassificacao;
            if (k->key() == Qt::Key_F10 && !semTeclas && caixa != cbCentroCusto) {
                ExecutaAcao([&] { abreRegistro(caixa); });
                return true;
            }
            if ((k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace) && !semTeclas && caixa != cbMoeda && caixa != cbFluxoCaixa &&
                caixa != cbCliente) {
                // Selected by code, so the handlers for a user's choice do not run: clearing the
                // plan, for instance, leaves the split lines in place.
                caixa->setCurrentIndex(0);
                return true;
            }
        }
        if (alvo == dbgPCCC && dbgPCCC->isEnabled()) {
            // I, A and E in the split grid: insert, change, delete.
            const QString letra = k->text().toUpper();
            QPushButton* b = letra == QStringLiteral("I")   ? btnInserePCCC
                             : letra == QStringLiteral("A") ? btnAlteraPCCC
                             : letra == QStringLiteral("E") ? btnExcluiPCCC
                                                            : nullptr;
            if (b) {
                // Going through the button gives the key the same checks as the mouse, and a
                // disabled button ignores the click.
                b->click();
                return true;
            }
        }
        // Enter acts like Tab. A line edit does not see the key itself and reports its end of
        // editing through the loss of focus instead.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// --- review --------------------------------------------------------------------------------------

TformContaAlteraParcelas::TformContaAlteraParcelas(QWidget* owner, const QString& tipo, const QList<ParcelaPlano>& parcelas,
                                                   const RevisaoParcelas& revisao)
    : QDialog(owner), m_tipo(tipo), m_parcelas(parcelas), m_revisao(revisao)
{
    // Sets up the review. The cells of the grid are the working copy: m_parcelas keeps the values
    // it was given until done() has accepted the changes. Row i of the grid is m_parcelas[i]
    // throughout.
    setObjectName(QStringLiteral("formContaAlteraParcelas"));
    setWindowTitle(QStringLiteral("Alterar Parcelas da Conta"));
    auto* raiz = new QHBoxLayout(this);

    auto* gbParcelas = new QWidget(this);
    auto* vp = new QVBoxLayout(gbParcelas);
    dbgParcelas = new QTableWidget(0, 4, gbParcelas);
    dbgParcelas->setObjectName(QStringLiteral("dbgParcelas"));
    dbgParcelas->setHorizontalHeaderLabels({QStringLiteral("Documento"), QStringLiteral("Emissão"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    dbgParcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgParcelas->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgParcelas->horizontalHeader()->setStretchLastSection(true);
    dbgParcelas->setRowCount(int(m_parcelas.size()));
    for (int linha = 0; linha < m_parcelas.size(); ++linha) {
        auto item = [](const QString& t, bool editavel) {
            auto* i = new QTableWidgetItem(t);
            // Document and emission stay fixed even when Alterar opens the grid for editing; due
            // date and value can be changed.
            if (!editavel) i->setFlags(i->flags() & ~Qt::ItemIsEditable);
            return i;
        };
        const ParcelaPlano& p = m_parcelas[linha];
        dbgParcelas->setItem(linha, 0, item(p.duplicata, false));
        dbgParcelas->setItem(linha, 1, item(p.emissao.toString(QStringLiteral("dd/MM/yyyy")), false));
        dbgParcelas->setItem(linha, 2, item(p.vencimento.toString(QStringLiteral("dd/MM/yyyy")), true));
        dbgParcelas->setItem(linha, 3, item(texto(p.valor), true));
    }
    if (dbgParcelas->rowCount() > 0) dbgParcelas->setCurrentCell(0, 0);
    dbgParcelas->resizeColumnsToContents();
    dbgParcelas->setMinimumWidth(420);
    vp->addWidget(dbgParcelas);
    lTotal = new QLabel(gbParcelas);
    lTotal->setObjectName(QStringLiteral("lTotal"));
    vp->addWidget(lTotal);
    auto* bp = new QHBoxLayout;
    btnAlterar = botao(gbParcelas, "btnAlterar", QStringLiteral("&Alterar"));
    btnFechar = botao(gbParcelas, "btnFechar", QStringLiteral("&Fechar"));
    btnEmissaoVencimento = botao(gbParcelas, "btnEmissaoVencimento", QStringLiteral("Emissão=Vencimento"));
    btnEmissaoVencimento->setVisible(tipo == QStringLiteral("P"));
    bp->addWidget(btnAlterar);
    bp->addWidget(btnEmissaoVencimento);
    bp->addStretch();
    bp->addWidget(btnFechar);
    vp->addLayout(bp);
    raiz->addWidget(gbParcelas);

    gbCheque = new QGroupBox(QStringLiteral("Dados do Cheque"), this);
    gbCheque->setObjectName(QStringLiteral("gbCheque"));
    auto* fc = new QFormLayout(gbCheque);
    edtEmitente = edit(gbCheque, "edtEmitente");
    fc->addRow(QStringLiteral("Emitente:"), edtEmitente);
    edtNumeroCheque = edit(gbCheque, "edtNumeroCheque");
    fc->addRow(QStringLiteral("Nº Primeiro Chq:"), edtNumeroCheque);
    cbBanco = lista(gbCheque, "cbBanco", QStringLiteral("SELECT CODBANCO, NUMERO FROM CLF_BANCO ORDER BY NUMERO"));
    sbBanco = botao(gbCheque, "sbBanco", QStringLiteral("..."));
    sbBanco->setFocusPolicy(Qt::NoFocus);
    {
        auto* l = new QHBoxLayout;
        l->addWidget(cbBanco, 1);
        l->addWidget(sbBanco);
        fc->addRow(QStringLiteral("Banco:"), l);
    }
    edtAgencia = edit(gbCheque, "edtAgencia");
    fc->addRow(QStringLiteral("Agência:"), edtAgencia);
    cbCaixaCheque = lista(gbCheque, "cbCaixaCheque", QStringLiteral("SELECT CODCAIXA, NOME FROM CXA_CAIXA ORDER BY NOME"));
    sbCaixaCheque = botao(gbCheque, "sbCaixaCheque", QStringLiteral("..."));
    sbCaixaCheque->setFocusPolicy(Qt::NoFocus);
    {
        auto* l = new QHBoxLayout;
        l->addWidget(cbCaixaCheque, 1);
        l->addWidget(sbCaixaCheque);
        fc->addRow(QStringLiteral("Conta\\Caixa:"), l);
    }
    edtObservacao = edit(gbCheque, "edtObservacao");
    fc->addRow(QStringLiteral("Observação:"), edtObservacao);
    btnOKCheque = botao(gbCheque, "btnOKCheque", QStringLiteral("OK"));
    chkSequenciais = new QCheckBox(QStringLiteral("Sequênciais"), gbCheque);
    chkSequenciais->setObjectName(QStringLiteral("chkSequenciais"));
    {
        auto* l = new QHBoxLayout;
        l->addWidget(chkSequenciais);
        l->addStretch();
        l->addWidget(btnOKCheque);
        fc->addRow(l);
    }
    raiz->addWidget(gbCheque);

    pnCartao = new QWidget(this);
    pnCartao->setObjectName(QStringLiteral("pnCartao"));
    auto* fk = new QFormLayout(pnCartao);
    cbCaixaCartao = lista(pnCartao, "cbCaixaCartao", QStringLiteral("SELECT CODCAIXA, NOME FROM CXA_CAIXA ORDER BY NOME"));
    fk->addRow(QStringLiteral("Conta\\Caixa:"), cbCaixaCartao);
    cbFormaCartao = lista(pnCartao, "cbFormaCartao", QStringLiteral("SELECT CODFORMAPAGAMENTO, NOME FROM GER_FORMAPAGAMENTO ORDER BY NOME"));
    fk->addRow(QStringLiteral("Forma de Pagamento"), cbFormaCartao);
    raiz->addWidget(pnCartao);

    pnCartao->setVisible(m_revisao.modoCartao);
    if (m_revisao.modoCartao) escolhe(cbFormaCartao, PegaParametroInteiro(QStringLiteral("CO_FORMA_PG_CC")));
    gbCheque->setVisible(m_revisao.modoCheque && !m_revisao.cheques.isEmpty());
    // The window is not shown yet, so isVisible() is still false and the second test is the one
    // that decides.
    if (gbCheque->isVisible() || (m_revisao.modoCheque && !m_revisao.cheques.isEmpty())) {
        // In cheque mode the instalments stay hidden until the cheque data have been confirmed.
        gbParcelas->setVisible(false);
        const ChequeParcela& p = m_revisao.cheques.first();
        edtEmitente->setText(p.emitente);
        escolhe(cbBanco, p.codBanco);
        // A cash account that came with the cheque is fixed; without one the user chooses.
        if (p.codCaixa > 0) {
            escolhe(cbCaixaCheque, p.codCaixa);
            cbCaixaCheque->setEnabled(false);
        }
        // okCheque may refuse incomplete data, so the instalments appear only after the flag
        // confirms that the data were taken.
        connect(btnOKCheque, &QPushButton::clicked, this, [this, gbParcelas] {
            okCheque();
            if (m_chequeConfirmado) gbParcelas->setVisible(true);
        });
        connect(edtNumeroCheque, &QLineEdit::editingFinished, this, &TformContaAlteraParcelas::saiNumero);
        // A payable's cheque is drawn on the chosen cash account: its bank, agency and holder.
        if (m_tipo == QLatin1String("P"))
            connect(cbCaixaCheque, &QComboBox::activated, this, [this] { ExecutaAcao([this] { caixaChequeEscolhida(); }); });
    }
    // The bank and cash-account registers, then their lists read again.
    auto reabre = [this](QComboBox* c, const QString& sql, const QString& acao) {
        ExecutaAcao([&] { MenuPrincipal::Executa(acao); });
        // The choice is remembered by code before the list is cleared, because its position may
        // change when the register has added or renamed records.
        const int atual = codigo(c);
        c->clear();
        c->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(sql);
        while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        escolhe(c, atual);
    };
    // The helper is captured by value, as the local variable ends with the constructor while the
    // button lives on.
    connect(sbBanco, &QPushButton::clicked, this, [reabre, this] {
        reabre(cbBanco, QStringLiteral("SELECT CODBANCO, NUMERO FROM CLF_BANCO ORDER BY NUMERO"), QStringLiteral("actCadBancoExecute"));
    });
    connect(sbCaixaCheque, &QPushButton::clicked, this, [reabre, this] {
        if (!cbCaixaCheque->isEnabled()) return;
        reabre(cbCaixaCheque, QStringLiteral("SELECT CODCAIXA, NOME FROM CXA_CAIXA ORDER BY NOME"), QStringLiteral("actCadContaCaixaExecute"));
    });
    connect(chkSequenciais, &QCheckBox::clicked, this, [this] { copiaCheques(false); });
    // With both dates equal, a due date moved earlier afterwards lies before the emission and is
    // put back.
    connect(btnEmissaoVencimento, &QPushButton::clicked, this, [this] {
        // Every instalment emitted on its due date.
        for (int i = 0; i < dbgParcelas->rowCount(); ++i) dbgParcelas->item(i, 1)->setText(dbgParcelas->item(i, 2)->text());
    });
    // The grid starts locked and this opens it for typing, beginning with the due date of the
    // current row, or of the first row when none is current.
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        dbgParcelas->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
        dbgParcelas->setCurrentCell(std::max(0, dbgParcelas->currentRow()), 2);
        dbgParcelas->setFocus();
    });
    connect(dbgParcelas, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (it->column() == 2) {
            // A due date before the emission goes back to what it was.
            const QDate emissao = QDate::fromString(dbgParcelas->item(it->row(), 1)->text(), QStringLiteral("dd/MM/yyyy"));
            const QDate nova = QDate::fromString(it->text(), QStringLiteral("dd/MM/yyyy"));
            if (!nova.isValid() || nova < emissao) {
                // Setting the text raises the same signal again, so it is blocked while the old
                // date is put back.
                QSignalBlocker b(dbgParcelas);
                it->setText(it->data(Qt::UserRole + 1).toString());
            }
        }
        atualizaTotal();
    });
    // Keeps the planned due date in a role of its own, beside the visible text, for the handler
    // above to restore.
    for (int i = 0; i < dbgParcelas->rowCount(); ++i) dbgParcelas->item(i, 2)->setData(Qt::UserRole + 1, dbgParcelas->item(i, 2)->text());
    // Moving within a row changes nothing; the cheque fields follow when the row itself changes.
    connect(dbgParcelas, &QTableWidget::currentCellChanged, this, [this](int linha, int, int anterior) {
        if (linha != anterior) mostraChequeDaParcela(linha);
    });
    connect(btnFechar, &QPushButton::clicked, this, [this] {
        // Marks a deliberate closing. done() refuses without this flag, so Esc and the window's
        // close button do not end the review; each refusal in done() enables the button again.
        m_fechar = true;
        btnFechar->setEnabled(false);
        accept();
    });
    atualizaTotal();
}

// Adds up the value cells for the label, reading the Brazilian notation as moeda does. It informs
// the user while typing; the comparison with the account's total is made in done().
void TformContaAlteraParcelas::atualizaTotal()
{
    Currency soma;
    for (int i = 0; i < dbgParcelas->rowCount(); ++i) {
        QString t = dbgParcelas->item(i, 3)->text().trimmed();
        t.remove(QLatin1Char('.'));
        soma += Currency::deTextoOuZero(t.replace(QLatin1Char(','), QLatin1Char('.')));
    }
    lTotal->setText(QStringLiteral("Total: R$ ") + texto(soma));
}

// Copies bank, agency and holder from the chosen cash account. Bank and agency are overwritten
// just when the account has them, while the holder is always taken over. Without a matching row
// the fields stay as they are.
void TformContaAlteraParcelas::caixaChequeEscolhida()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODBANCO, AGENCIA, NOMECLIFOR FROM VW_CONTACAIXA WHERE CODCAIXA = ?"),
                                 {codigo(cbCaixaCheque)});
    if (!q.next()) return;
    if (q.value(0).toInt() > 0) escolhe(cbBanco, q.value(0).toInt());
    if (!q.value(1).toString().trimmed().isEmpty()) edtAgencia->setText(q.value(1).toString().trimmed());
    edtEmitente->setText(q.value(2).toString().trimmed());
    edtNumeroCheque->setFocus();
}

// The cheques are numbered onwards from this one, so it must be a whole number. An empty field
// fails the test as well.
void TformContaAlteraParcelas::saiNumero()
{
    bool ok = false;
    edtNumeroCheque->text().trimmed().toLongLong(&ok);
    if (!ok) {
        Dialogos::MostraErro(QStringLiteral("Número não válido!"));
        edtNumeroCheque->setFocus();
    }
}

// Serves two buttons. With `exigeCompleto` false the data are copied as they stand and editing
// goes on. With true the first cheque must be complete and its number usable, and then the window
// moves on to one cheque per instalment.
void TformContaAlteraParcelas::copiaCheques(bool exigeCompleto)
{
    // The first cheque's data to every cheque row, numbered on from its number.
    if (m_revisao.cheques.isEmpty()) return;
    // A reference into the list, so the typed data go straight into the first cheque and the
    // copying takes them from there.
    ChequeParcela& p = m_revisao.cheques.first();
    p.emitente = edtEmitente->text().trimmed().toUpper();
    p.numero = edtNumeroCheque->text().trimmed();
    p.codBanco = codigo(cbBanco);
    p.agencia = edtAgencia->text().trimmed().toUpper();
    p.codCaixa = codigo(cbCaixaCheque);
    p.observacao = edtObservacao->text().trimmed().toUpper();
    if (!exigeCompleto) {
        // "Sequênciais": the copy at once, whatever is filled; a number that is not a whole
        // number leaves the numbers as they are.
        if (!NumeraChequesConsecutivos(m_revisao.cheques))
            for (ChequeParcela& c : m_revisao.cheques) {
                c.emitente = p.emitente;
                c.codBanco = p.codBanco;
                c.agencia = p.agencia;
                c.codCaixa = p.codCaixa;
                c.observacao = p.observacao;
            }
        return;
    }
    if (!p.completo() || !NumeraChequesConsecutivos(m_revisao.cheques)) {
        Dialogos::MostraAviso(QStringLiteral("Os dados do cheque estão incompletos!"));
        cbBanco->setFocus();
        return;
    }
    m_chequeConfirmado = true;
    btnOKCheque->setEnabled(false);
    cbCaixaCheque->setEnabled(false);
    // From now on the field holds the number of the current instalment's cheque and no longer the
    // first of a series, so its caption changes.
    if (auto* l = qobject_cast<QLabel*>(static_cast<QFormLayout*>(gbCheque->layout())->labelForField(edtNumeroCheque)))
        l->setText(QStringLiteral("Nº Cheque"));
    // With -1 nothing is stored on the next move, so the texts still in the fields are not written
    // over the cheque of another row.
    m_chequeAtual = -1;
    mostraChequeDaParcela(dbgParcelas->currentRow());
    dbgParcelas->setFocus();
}

// Puts the edited fields back into the cheque on display. The cash account is left out because its
// combo is locked once the cheques are confirmed. An index outside the list means no cheque is
// shown, and nothing happens.
void TformContaAlteraParcelas::guardaChequeAtual()
{
    if (m_chequeAtual < 0 || m_chequeAtual >= m_revisao.cheques.size()) return;
    ChequeParcela& c = m_revisao.cheques[m_chequeAtual];
    c.emitente = edtEmitente->text().trimmed().toUpper();
    c.numero = edtNumeroCheque->text().trimmed();
    c.codBanco = codigo(cbBanco);
    c.agencia = edtAgencia->text().trimmed().toUpper();
    c.observacao = edtObservacao->text().trimmed().toUpper();
}

// Stores the cheque being left, then loads the one whose `parcela` is the new row. The storing
// must come first, while m_chequeAtual still names the cheque that the fields belong to.
void TformContaAlteraParcelas::mostraChequeDaParcela(int linha)
{
    // After the cheque OK the fields show the cheque of the instalment under the cursor, and
    // nothing for an instalment paid otherwise.
    if (!m_chequeConfirmado) return;
    guardaChequeAtual();
    m_chequeAtual = -1;
    for (int i = 0; i < m_revisao.cheques.size(); ++i)
        if (linha >= 0 && m_revisao.cheques[i].parcela == linha) m_chequeAtual = i;
    auto* f = static_cast<QFormLayout*>(gbCheque->layout());
    for (int r = 0; r < f->rowCount(); ++r) f->setRowVisible(r, m_chequeAtual >= 0);
    if (m_chequeAtual < 0) return;
    const ChequeParcela& c = m_revisao.cheques[m_chequeAtual];
    edtEmitente->setText(c.emitente);
    edtNumeroCheque->setText(c.numero);
    escolhe(cbBanco, c.codBanco);
    edtAgencia->setText(c.agencia);
    escolhe(cbCaixaCheque, c.codCaixa);
    edtObservacao->setText(c.observacao);
}

void TformContaAlteraParcelas::okCheque() { copiaCheques(true); }

void TformContaAlteraParcelas::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F9) {
        TformCalculadora calculadora(this);
        Dialogos::Modal(calculadora);
        return;
    }
    QDialog::keyPressEvent(e);
}

// Accepting and rejecting both come through here, so this is the one place that can keep the
// window open. Each failed check enables Fechar again and returns without calling the base class;
// the revision is written or handed back once all have passed.
void TformContaAlteraParcelas::done(int r)
{
    if (m_gravado) return QDialog::done(r);
    if (m_revisao.modoCartao) {
        if (codigo(cbCaixaCartao) <= 0) {
            Dialogos::MostraAviso(QStringLiteral("Escolha a Conta\\Caixa!"));
            btnFechar->setEnabled(true);
            return;
        }
        if (codigo(cbFormaCartao) <= 0) {
            Dialogos::MostraAviso(QStringLiteral("Escolha a Forma de Pagamento!"));
            btnFechar->setEnabled(true);
            return;
        }
    }
    const bool modoCheque = m_revisao.modoCheque && !m_revisao.cheques.isEmpty();
    // The cheque under the cursor may have unsaved edits, and the completeness check below works
    // on the list.
    guardaChequeAtual();
    if ((modoCheque && !m_chequeConfirmado) || !m_fechar) {
        btnFechar->setEnabled(true);
        m_fechar = false;
        return;
    }
    // Reports the account of the current row to the caller, or 0 when there is no such row or the
    // instalment is just planned.
    const int atual = std::max(0, dbgParcelas->currentRow());
    IdContaAtual = atual < m_parcelas.size() ? m_parcelas[atual].idConta : 0;
    Currency soma;
    // Works on a copy, so a refusal further down leaves m_parcelas as it was.
    QList<ParcelaPlano> linhas = m_parcelas;
    for (int i = 0; i < linhas.size(); ++i) {
        QString t = dbgParcelas->item(i, 3)->text().trimmed();
        t.remove(QLatin1Char('.'));
        linhas[i].valor = Currency::deTextoOuZero(t.replace(QLatin1Char(','), QLatin1Char('.'))).arredondado(2);
        soma += linhas[i].valor;
        linhas[i].emissao = QDate::fromString(dbgParcelas->item(i, 1)->text(), QStringLiteral("dd/MM/yyyy"));
        linhas[i].vencimento = QDate::fromString(dbgParcelas->item(i, 2)->text(), QStringLiteral("dd/MM/yyyy"));
    }
    // The comparison is exact. For a total of 100,00, three values of 33,33 add up to 99,99 and
    // are refused until one of them becomes 33,34.
    if (soma != m_revisao.total) {
        Dialogos::MostraErro(QStringLiteral("A soma do valor das parcelas não confere com o valor total da conta!"));
        btnFechar->setEnabled(true);
        m_fechar = false;
        return;
    }
    if (modoCheque)
        for (const ChequeParcela& c : m_revisao.cheques) {
            if (c.completo()) continue;
            Dialogos::MostraAviso(QStringLiteral("Informe dados do cheque!"));
            // Moving to the row also loads its cheque into the fields, so the user sees the one
            // that needs data.
            if (c.parcela >= 0 && c.parcela < dbgParcelas->rowCount()) dbgParcelas->setCurrentCell(c.parcela, 0);
            btnFechar->setEnabled(true);
            m_fechar = false;
            return;
        }
    if (m_revisao.modoCartao) {
        m_revisao.codCaixaCartao = codigo(cbCaixaCartao);
        m_revisao.codFormaCartao = codigo(cbFormaCartao);
    }
    m_revisao.concluida = true;
    // Instalments already written are brought up to date now; planned ones are handed back.
    const bool escritas = !linhas.isEmpty() && linhas.first().idConta > 0;
    if (escritas) {
        try {
            GravaRevisaoParcelas(m_tipo, linhas, m_revisao);
        } catch (const std::exception& e) {
            Dialogos::MostraErro(QString::fromUtf8(e.what()));
            // After a failed writing the window remains usable and m_gravado stays false, so the
            // next Fechar goes through the checks and the writing again.
            btnFechar->setEnabled(true);
            m_fechar = false;
            return;
        }
    }
    m_parcelas = linhas;
    // Set before the base class closes the window, so a further call to done() passes straight
    // through and does not write a second time.
    m_gravado = true;
    QDialog::done(r);
}
