/*
 * Runs the sale screen: finding a product, selling lines, and finishing or cancelling the sale.
 * The state of the sale lives in the widgets themselves: hidden labels hold the ids as text, and
 * the total field holds the running total that later steps parse back. Keys arrive through
 * eventFilter and clicks through the buttons, and both mostly end in a method run by ExecutaAcao.
 * The sale is written to the database with its first confirmed item, so IdMovimento() is 0 until
 * then. Database writes go through Gravando, and the lists come from datasets in dmECF2 that
 * outlive the screen.
 */
#include "pos/formPrincipal.h"

#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/TrataErro.h"
#include "platform/core/Abort.h"
#include "platform/core/Formatacao.h"
#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Transacao.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "pos/GanchosECF.h"
#include "pos/Gravando.h"
#include "pos/VendaECF.h"
#include "pos/dmECF2.h"
#include "pos/formConsultaPadrao.h"
#include "pos/formEstoqueReprocessaSaldo.h"
#include "pos/formItemCupom.h"
#include "pos/formMenuFiscal.h"
#include "pos/formPreVenda.h"
#include "pos/Maiusculas.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Ecf {

namespace {

// With visivel false the label is not for display but a place to keep a value as text.
QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto = QString(), bool visivel = true)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    l->setVisible(visivel);
    return l;
}

QLineEdit* numero(QWidget* pai, const char* nome, const QString& inicial, bool somenteLeitura = false)
{
    auto* e = new QLineEdit(inicial, pai);
    e->setObjectName(QLatin1String(nome));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setReadOnly(somenteLeitura);
    return e;
}

// Without a focus policy, a click leaves the cursor in the entry field, so the operator can go on
// typing. With auto-default off, Enter is left to eventFilter.
QPushButton* botao(QWidget* pai, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A number as typed on the screen (decimal comma); throws with the conversion message otherwise.
Currency numeroDigitado(const QLineEdit* e)
{
    // The text is trimmed for parsing, but the message quotes it exactly as typed.
    const std::optional<Currency> v = Currency::deTexto(e->text().trimmed());
    if (!v) throw std::runtime_error(QStringLiteral("'%1' não é um valor numérico válido").arg(e->text()).toStdString());
    return *v;
}

QString valorMostrado(Currency v) { return ValorTelaVenda(v); }
const QString kZero = QStringLiteral("0,00");

// A line whose quantity is 0 is drawn in red: bold red text, a red bar when selected.
class DelegadoItens : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        // The quantity is read from the same row whichever cell is being painted, so the whole
        // line turns red, not just one column. It is the displayed text that is parsed; text that
        // is no number leaves the line in its normal colours.
        const QString quantidade = indice.sibling(indice.row(), ColunaQuantidade).data().toString();
        const std::optional<Currency> q = Currency::deTexto(quantidade);
        if (!q || !q->isZero()) return;
        opcao->font.setBold(true);
        opcao->palette.setColor(QPalette::Text, Qt::red);
        opcao->palette.setColor(QPalette::Highlight, Qt::red);
    }

public:
    // Has to match the position of QUANTIDADE in the defineColunas call of TformPrincipal:
    // DESCRICAO 0, ALIQUOTA 1, VALORMERCADORIA 2, QUANTIDADE 3.
    static constexpr int ColunaQuantidade = 3;
};

} // namespace

QString ValorTelaVenda(Currency v) { return FormataFloat(QStringLiteral("0.00"), v); }

// The order matters: the widgets come first, then the connections, then the item list's fields and
// columns, and the event filter at the end, when every child it must watch exists. The default
// customer and payment plan are not loaded here but at the first showEvent.
TformPrincipal::TformPrincipal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formPrincipalECF"));
    setWindowTitle(QStringLiteral("NFCe Corvane Software"));
    resize(1000, 680);
    auto* raiz = new QVBoxLayout(this);

    // Hidden state.
    lblID_MOVIMENTO = rotulo(this, "lblID_MOVIMENTO", QString(), false);
    // In these labels an empty text means "none": no product chosen here, no open sale in
    // lblID_MOVIMENTO, no line picked in lblItemExcluido.
    lblID_MERCADORIA = rotulo(this, "lblID_MERCADORIA", QString(), false);
    lblID_CLIFOR = rotulo(this, "lblID_CLIFOR", QString(), false);
    lblID_USUARIO = rotulo(this, "lblID_USUARIO", QString(), false);
    lblItemExcluido = rotulo(this, "lblItemExcluido", QString(), false);
    lblCondicaoNomePGTO = rotulo(this, "lblCondicaoNomePGTO", QString(), false);
    lblNomeECF = rotulo(this, "lblNomeECF", QString(), false);

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Operador:"), this));
    lblOperador = rotulo(this, "lblOperador");
    topo->addWidget(lblOperador);
    topo->addSpacing(20);
    topo->addWidget(new QLabel(QStringLiteral("Cliente:"), this));
    lblNomeCliente = rotulo(this, "lblNomeCliente", QStringLiteral("Selecione um cliente para esta venda"));
    topo->addWidget(lblNomeCliente, 1);
    topo->addWidget(new QLabel(QStringLiteral("Pré-Venda:"), this));
    lblPrevenda = rotulo(this, "lblPrevenda", QStringLiteral("0"));
    topo->addWidget(lblPrevenda);
    raiz->addLayout(topo);

    auto* busca = new QGroupBox(QStringLiteral("Produto"), this);
    auto* gBusca = new QGridLayout(busca);
    editBuscaProduto = new QLineEdit(busca);
    editBuscaProduto->setObjectName(QStringLiteral("editBuscaProduto"));
    QFont grande = editBuscaProduto->font();
    grande.setPointSize(grande.pointSize() + 6);
    editBuscaProduto->setFont(grande);
    rbBuscarDescricao = new QRadioButton(QStringLiteral("Buscar produto por descrição"), busca);
    rbBuscarDescricao->setObjectName(QStringLiteral("rbBuscarDescricao"));
    rbBuscarDescricao->setChecked(true);
    rbBuscarCodigo = new QRadioButton(QStringLiteral("Buscar produto por código"), busca);
    rbBuscarCodigo->setObjectName(QStringLiteral("rbBuscarCodigo"));
    gBusca->addWidget(editBuscaProduto, 0, 0, 1, 4);
    auto* modos = new QHBoxLayout;
    modos->addWidget(rbBuscarDescricao);
    modos->addWidget(rbBuscarCodigo);
    modos->addStretch(1);
    gBusca->addLayout(modos, 1, 0, 1, 4);
    edtQuantidade = numero(busca, "edtQuantidade", QStringLiteral("1"));
    // The price is the register's: shown, never typed at the till.
    editPrecoUnitario = numero(busca, "editPrecoUnitario", kZero, true);
    editPrecoUnitario->setFocusPolicy(Qt::NoFocus);
    editPrecoTotal = numero(busca, "editPrecoTotal", kZero);
    for (QLineEdit* e : {edtQuantidade, editPrecoUnitario, editPrecoTotal}) e->setFont(grande);
    auto* lQtd = new QLabel(QStringLiteral("Quantidade"), busca);
    lQtd->setBuddy(edtQuantidade);
    auto* lUnit = new QLabel(QStringLiteral("Preço Unitário R$"), busca);
    lUnit->setBuddy(editPrecoUnitario);
    auto* lTot = new QLabel(QStringLiteral("Preço Total R$"), busca);
    lTot->setBuddy(editPrecoTotal);
    gBusca->addWidget(lQtd, 2, 0);
    gBusca->addWidget(lUnit, 2, 1);
    gBusca->addWidget(lTot, 2, 2);
    gBusca->addWidget(edtQuantidade, 3, 0);
    gBusca->addWidget(editPrecoUnitario, 3, 1);
    gBusca->addWidget(editPrecoTotal, 3, 2);
    btnConfirmarItemVendido = botao(busca, "btnConfirmarItemVendido", QStringLiteral("Vender produto"));
    gBusca->addWidget(btnConfirmarItemVendido, 3, 3);
    raiz->addWidget(busca);

    auto* meio = new QHBoxLayout;
    dbGridItens = new DBGrid(this);
    dbGridItens->setObjectName(QStringLiteral("dbGridItens"));
    dbGridItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGridItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbGridItens->horizontalHeader()->setStretchLastSection(false);
    // A view does not take ownership of its delegate, so the grid is also made its parent and
    // deletes it.
    dbGridItens->setItemDelegate(new DelegadoItens(dbGridItens));
    {
        // Active or not, the list has the same colours (see eventFilter).
        QPalette cores = dbGridItens->palette();
        for (int papel = 0; papel < QPalette::NColorRoles; ++papel)
            cores.setColor(QPalette::Inactive, QPalette::ColorRole(papel), cores.color(QPalette::Active, QPalette::ColorRole(papel)));
        dbGridItens->setPalette(cores);
    }
    meio->addWidget(dbGridItens, 3);

    auto* lado = new QVBoxLayout;
    auto* lTotal = new QLabel(QStringLiteral("Total R$"), this);
    editPrecoTotalCupom = numero(this, "editPrecoTotalCupom", kZero, true);
    QFont total = grande;
    total.setPointSize(total.pointSize() + 8);
    total.setBold(true);
    editPrecoTotalCupom->setFont(total);
    lTotal->setBuddy(editPrecoTotalCupom);
    auto* lDesc = new QLabel(QStringLiteral("Desconto"), this);
    editDesconto = numero(this, "editDesconto", kZero, true);
    lDesc->setBuddy(editDesconto);
    lado->addWidget(lTotal);
    lado->addWidget(editPrecoTotalCupom);
    lado->addWidget(lDesc);
    lado->addWidget(editDesconto);
    btnAbrirCupom = botao(this, "btnAbrirCupom", QStringLiteral("Novo NFC-e"));
    btnCancelarCupom = botao(this, "btnCancelarCupom", QStringLiteral("Cancelar cupom"));
    btnCancelarCupom->setEnabled(false);
    btnCancelaItem = botao(this, "btnCancelaItem", QStringLiteral("Cancelar item"));
    btnDecontoItem = botao(this, "btnDecontoItem", QStringLiteral("Desconto item"));
    SpeedButton2 = botao(this, "SpeedButton2", QStringLiteral("Acréscimo item"));
    for (QPushButton* b : {btnAbrirCupom, btnCancelarCupom, btnCancelaItem, btnDecontoItem, SpeedButton2}) lado->addWidget(b);
    lado->addStretch(1);
    meio->addLayout(lado, 1);
    raiz->addLayout(meio, 1);

    auto* teclas = new QHBoxLayout;
    sButton1 = botao(this, "sButton1", QStringLiteral("F2 - Menu Fiscal"));
    sButton1->setVisible(false);
    btnConsultaClientes = botao(this, "btnConsultaClientes", QStringLiteral("F5 - Clientes"));
    btnConsultaProduto = botao(this, "btnConsultaProduto", QStringLiteral("F6 - Produtos"));
    sButton3 = botao(this, "sButton3", QStringLiteral("F7 - Pré-Venda"));
    btnFinalizarVenda = botao(this, "btnFinalizarVenda", QStringLiteral("F8 - Finalizar Cupom"));
    sButton2 = botao(this, "sButton2", QStringLiteral("F10 - ADM"));
    btnVerificarWS = botao(this, "btnVerificarWS", QStringLiteral("Verificar WS"));
    btnVerificarWS->setVisible(false);
    for (QPushButton* b : {sButton1, btnConsultaClientes, btnConsultaProduto, sButton3, btnFinalizarVenda, sButton2, btnVerificarWS})
        teclas->addWidget(b);
    raiz->addLayout(teclas);
    lblStatus = rotulo(this, "lblStatus");
    raiz->addWidget(lblStatus);
    for (QLabel* l : {lblID_MOVIMENTO, lblID_MERCADORIA, lblID_CLIFOR, lblID_USUARIO, lblItemExcluido, lblCondicaoNomePGTO, lblNomeECF})
        raiz->addWidget(l);

    // Wraps each action in ExecutaAcao. The callable is copied into the connection, so the
    // temporary lambdas passed below may go away once the call ends.
    auto acao = [this](QPushButton* b, auto f) { connect(b, &QPushButton::clicked, this, [f] { ExecutaAcao(f); }); };
    acao(sButton1, [this] { AbreMenuFiscal(); });
    acao(btnConsultaClientes, [this] { AbreConsultaClientes(); });
    acao(btnConsultaProduto, [this] { AbreConsultaProdutos(false); });
    acao(sButton3, [this] { AbrePreVenda(); });
    acao(btnFinalizarVenda, [this] { FinalizaVenda(); });
    acao(sButton2, [this] { AbreAdministracao(); });
    acao(btnVerificarWS, [this] {
        if (ConfiguracaoNFCe) ConfiguracaoNFCe(*this, 2);
    });
    acao(btnConfirmarItemVendido, [this] { ConfirmaItem(); });
    acao(btnAbrirCupom, [this] { AbreCupom(); });
    acao(btnCancelarCupom, [this] { CancelaCupom(); });
    acao(btnCancelaItem, [this] { AbreExclusaoItem(); });
    acao(btnDecontoItem, [this] { AbreDescontoItem(false); });
    acao(SpeedButton2, [this] { AbreDescontoItem(true); });
    // Decided once, while the screen is built: ConfiguracaoNFCe has to be assigned before that for
    // these buttons to be enabled. F10 obeys this too, because teclaGlobal tests the button's
    // state.
    sButton2->setEnabled(bool(ConfiguracaoNFCe));
    btnVerificarWS->setEnabled(bool(ConfiguracaoNFCe));

    MaiusculasAoDigitar(editBuscaProduto);
    // textEdited is emitted for the user's typing and not for setText, so the "1" that
    // CalculaTotal writes back does not call it again, and LimpaEntrada triggers no calculation.
    connect(edtQuantidade, &QLineEdit::textEdited, this, [this] { CalculaTotal(true); });
    connect(editPrecoUnitario, &QLineEdit::textEdited, this, [this] { CalculaTotal(false); });

    dbGridItens->setDataSet(dmECF2->cdsENS_ITENSMOVIMENTO);
    DataSet* itens = dmECF2->cdsENS_ITENSMOVIMENTO;
    // The dataset belongs to dmECF2, not to this screen, so the field may already be defined, for
    // instance by an earlier instance of the screen. An existing definition is reused and only its
    // title and format are set; a missing one is added.
    auto coluna = [itens](const char* campo, TipoCampo tipo, const char* titulo, const QString& formato = QString()) {
        Campo* c = itens->FindDefinicao(QLatin1String(campo));
        if (!c) c = &itens->adicionaCampo(QLatin1String(campo), tipo);
        c->setDisplayLabel(QString::fromUtf8(titulo));
        if (!formato.isEmpty()) c->setDisplayFormat(formato);
    };
    coluna("DESCRICAO", TipoCampo::Texto, "Produto vendido");
    coluna("ALIQUOTA", TipoCampo::Moeda, "Aliq.", QStringLiteral("###0.00"));
    coluna("VALORMERCADORIA", TipoCampo::Decimal, "Vl.Unitário", QStringLiteral("###0.00"));
    coluna("QUANTIDADE", TipoCampo::Decimal, "Qtd.", QStringLiteral("###0.###"));
    coluna("VALORTOTAL", TipoCampo::Moeda, "Vl.Total", QStringLiteral("###0.00"));
    // Other code relies on this list: DelegadoItens finds the quantity at index 3, and
    // RecarregaItens sizes the columns only when there are exactly five.
    dbGridItens->modelo()->defineColunas(
        {QStringLiteral("DESCRICAO"), QStringLiteral("ALIQUOTA"), QStringLiteral("VALORMERCADORIA"), QStringLiteral("QUANTIDADE"),
         QStringLiteral("VALORTOTAL")});
    // Remembers the clicked line's id in lblItemExcluido, the value that AbreExclusaoItem and
    // AbreDescontoItem require before they open. A click on an empty or closed list keeps the
    // previous content.
    auto guardaItem = [this] {
        DataSet* ds = dmECF2->cdsENS_ITENSMOVIMENTO;
        if (ds->Active() && !ds->IsEmpty()) lblItemExcluido->setText(ds->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsString());
    };
    connect(dbGridItens, &QAbstractItemView::clicked, this, guardaItem);
    connect(dbGridItens, &QAbstractItemView::doubleClicked, this, guardaItem);

    // Done after all the widgets are created, and it reaches nested ones too, among them the
    // viewport of dbGridItens that eventFilter tests for. The product lookup is created later and
    // so is not covered.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    editBuscaProduto->setFocus();
}

TformPrincipal::~TformPrincipal()
{
    // The datasets outlive the screen, so they are closed here, unless dmECF2 is already gone.
    if (dmECF2) {
        dmECF2->cdsENS_ITENSMOVIMENTO->Close();
        dmECF2->cdsVW_CLIFOR->Close();
        dmECF2->cdsGER_CONDICAOPAGAMENTO->Close();
        dmECF2->cdsECF_CONFIGURACAO->Close();
    }
}

void TformPrincipal::DefineOperador(int id, const QString& apelido)
{
    lblID_USUARIO->setText(QString::number(id));
    lblOperador->setText(apelido);
}

// Gives 0 when no sale is open: "57" gives 57, while an empty label fails to convert and gives 0.
// Callers treat 0 as "nothing in the database yet".
int TformPrincipal::IdMovimento() const
{
    bool ok = false;
    const int id = lblID_MOVIMENTO->text().toInt(&ok);
    return ok ? id : 0;
}

// The text on the screen is the only copy of the running total kept here, so every change of the
// total must go through that field.
Currency TformPrincipal::TotalCupom() const { return Currency::deTextoOuZero(editPrecoTotalCupom->text()); }

void TformPrincipal::MostraTotalCupom(Currency total) { editPrecoTotalCupom->setText(valorMostrado(total)); }

void TformPrincipal::RecarregaItens()
{
    const int id = IdMovimento();
    if (id > 0)
        dmECF2->AbreItens(id);
    else
        dmECF2->cdsENS_ITENSMOVIMENTO->Close();
    // The description takes the width the number columns leave.
    QHeaderView* titulos = dbGridItens->horizontalHeader();
    // With fewer columns, indexes 0 to 4 would not all exist in the header, so the sizing is
    // skipped until the five are there.
    if (titulos->count() == 5) {
        titulos->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < 5; ++c) titulos->resizeSection(c, 110);
    }
}

// Resets only the entry of the next item; the sale, its customer and its total stay. Clearing
// lblID_MERCADORIA matters most: with the old id left there, the next confirmation would sell the
// previous product again.
void TformPrincipal::LimpaEntrada()
{
    editBuscaProduto->clear();
    edtQuantidade->setText(QStringLiteral("1"));
    editPrecoUnitario->setText(kZero);
    editPrecoTotal->setText(kZero);
    lblID_MERCADORIA->clear();
    editBuscaProduto->setFocus();
}

void TformPrincipal::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Qt sends a show event each time the window is shown again. The defaults are loaded only the
    // first time, so hiding and showing the screen does not reset the customer of a sale in
    // progress.
    if (m_mostrada) return;
    m_mostrada = true;
    ExecutaAcao([this] { ValoresPadrao(true); });
}

// Loads the walk-in customer, the default payment plan and the preferred search mode. Each missing
// default ends the method with a message: without a customer, the plan, the search mode and the
// configuration hook are all skipped. aoMostrar is true only for the first showing; after a
// finished or cancelled sale the hook is not called again.
void TformPrincipal::ValoresPadrao(bool aoMostrar)
{
    editBuscaProduto->setFocus();
    dmECF2->AbreConfiguracao();
    lblPrevenda->setText(QStringLiteral("0"));
    const std::optional<int> cliente = ClienteAvulso();
    if (!cliente) {
        Dialogos::MostraAviso(MensagemSemClienteAvulso());
        return;
    }
    lblID_CLIFOR->setText(QString::number(*cliente));
    dmECF2->AbreCliente(*cliente);
    const QString nome = dmECF2->cdsVW_CLIFOR->IsEmpty() ? QString()
                                                         : dmECF2->cdsVW_CLIFOR->FieldByName(QStringLiteral("NOME")).AsString();
    lblNomeCliente->setText(nome.trimmed().isEmpty() ? QStringLiteral("A VISTA") : nome);
    const std::optional<int> plano = PlanoPadrao();
    if (!plano) {
        Dialogos::MostraAviso(MensagemSemPlanoPadrao());
        return;
    }
    dmECF2->AbrePlano(*plano);
    lblCondicaoNomePGTO->setText(dmECF2->cdsGER_CONDICAOPAGAMENTO->IsEmpty()
                                     ? QString()
                                     : dmECF2->cdsGER_CONDICAOPAGAMENTO->FieldByName(QStringLiteral("NOME")).AsString());
    const ValorParametro foco = PegaParametro(QStringLiteral("VE_FOCO_PREFERIDO"));
    // 1 selects the search by code and 2 by description; any other value leaves the operator's
    // current choice.
    if (foco.Igual(1))
        rbBuscarCodigo->setChecked(true);
    else if (foco.Igual(2))
        rbBuscarDescricao->setChecked(true);
    if (aoMostrar) {
        if (ConfiguracaoNFCe) ConfiguracaoNFCe(*this, 2);
        editDesconto->setText(kZero);
    }
}

// Recomputes the line total from quantity and unit price, rounded to two decimals: 1,234 x 9,90 =
// 12,2166 is shown as 12,22. An empty quantity becomes 1 first, and when the operator was editing
// it, it is left selected so that the next digit replaces it.
void TformPrincipal::CalculaTotal(bool quantidadeEditada)
{
    if (edtQuantidade->text().trimmed().isEmpty()) {
        edtQuantidade->setText(QStringLiteral("1"));
        if (quantidadeEditada) {
            edtQuantidade->setFocus();
            edtQuantidade->selectAll();
        }
    }
    const std::optional<Currency> qtd = Currency::deTexto(edtQuantidade->text().trimmed());
    const std::optional<Currency> unitario = Currency::deTexto(editPrecoUnitario->text().trimmed());
    if (!qtd || !unitario) return;   // the confirmation tells what is wrong
    editPrecoTotal->setText(valorMostrado((*unitario * *qtd).arredondado(2)));
}

// Changes only the buttons. The sale gets its record when ConfirmaItem inserts the header.
void TformPrincipal::marcaVendaIniciada()
{
    btnAbrirCupom->setEnabled(false);
    btnCancelarCupom->setEnabled(true);
}

void TformPrincipal::AbreCupom()
{
    marcaVendaIniciada();
    editBuscaProduto->setFocus();
}

// Sells the line on the screen. With no sale open it also prepares the header. Empty fields,
// missing defaults and unreadable numbers all end the method before Gravando, so those cases write
// nothing.
void TformPrincipal::ConfirmaItem()
{
    if (edtQuantidade->text().trimmed().isEmpty() || editPrecoUnitario->text().trimmed().isEmpty() ||
        editPrecoTotal->text().trimmed().isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Verifique os campos Quantidade, Preço unitário e Valor total!"));
        return;
    }
    // The line reads each setting once (a prepared call each) and is written in one transaction.
    const ParametrosDaOperacao parametros;
    const double quantidade = numeroDigitado(edtQuantidade).toDouble();
    const Currency unitario = numeroDigitado(editPrecoUnitario);
    const Currency total = numeroDigitado(editPrecoTotal);
    std::optional<CabecalhoVenda> cabecalho;
    // cabecalho is filled only when no sale is open. Whether it has a value later decides if a
    // header is inserted and if the screen takes over the new sale's id.
    if (IdMovimento() == 0) {
        const std::optional<int> avulso = ClienteAvulso();
        if (!avulso) {
            Dialogos::MostraAviso(MensagemSemClienteAvulso());
            return;
        }
        const std::optional<int> plano = PlanoPadrao();
        if (!plano) {
            Dialogos::MostraAviso(MensagemSemPlanoPadrao());
            return;
        }
        CabecalhoVenda c;
        // A customer picked before the first item stays the sale's customer.
        bool ok = false;
        const int escolhido = lblID_CLIFOR->text().toInt(&ok);
        // Falls back to the walk-in customer when the label is empty, not a number, or not above
        // zero.
        c.idCliFor = ok && escolhido > 0 ? escolhido : *avulso;
        c.codCondicao = *plano;
        c.idUsuario = lblID_USUARIO->text().toInt();
        cabecalho = c;
    }
    bool ok = false;
    const int idMercadoria = lblID_MERCADORIA->text().toInt(&ok);
    const bool temMercadoria = ok && idMercadoria > 0;
    int idItem = 0;
    // Without a product this inserts nothing and idItem stays 0, which later sends the list to a
    // full reload instead of an append.
    auto insereLinha = [&](int id) {
        if (temMercadoria)
            idItem = InsereItem(id, idMercadoria, RegraFiscalItem(idMercadoria, OrigemItem::TelaVenda), quantidade, unitario, total);
    };
    const int idMovimento = Gravando([&] {
        if (!cabecalho) {
            insereLinha(IdMovimento());   // one statement: a transaction of its own
            return IdMovimento();
        }
        // The header and its first line are committed together, so an exception in the line leaves
        // commit() unreached and no header is confirmed without it.
        Transacao t(dmSYS->SQLConn);
        const int id = InsereVenda(*cabecalho).idMovimento;
        insereLinha(id);
        t.commit();
        return id;
    });
    // The labels are set only after Gravando has returned. If the write throws, lblID_MOVIMENTO
    // stays empty, and the next attempt prepares a header again.
    if (cabecalho) {
        lblID_MOVIMENTO->setText(QString::number(idMovimento));
        lblID_CLIFOR->setText(QString::number(cabecalho->idCliFor));
        marcaVendaIniciada();   // a sale begun by a scanned code can be cancelled too
    }
    if (!temMercadoria) Dialogos::MostraAviso(QStringLiteral("Nenhuma mercadoria selecionada para efetuar a venda, consulte uma mercadoria"));
    // The new line is added to the list of this sale; the other lines are not read again.
    DataSet* itens = dmECF2->cdsENS_ITENSMOVIMENTO;
    // Appending is right only if a line was inserted and the open list belongs to this very sale.
    // Otherwise, as when the list is still closed at the first item, RecarregaItens reads it from
    // the database.
    if (idItem > 0 && itens->Active() && itens->parametro(QStringLiteral("PID_MOVIMENTO")).toInt() == idMovimento) {
        dmECF2->AcrescentaItem(idItem);
        itens->First();   // the list's first line is the current one, as when it is read anew
    } else {
        RecarregaItens();
    }
    // The line is added to the displayed total instead of being summed again from the database:
    // 20,00 on the screen plus a line of 12,22 shows 32,22.
    if (temMercadoria) MostraTotalCupom(TotalCupom() + total);
    LimpaEntrada();
}

// Refuses a sale without a record or without items, then hands over to FechamentoVenda if that
// hook is set. Without the hook, it opens the stock window and concludes the sale here.
void TformPrincipal::FinalizaVenda()
{
    const int id = IdMovimento();
    if (id == 0 || QuantidadeItens(id) == 0) {
        Dialogos::MostraAviso(QStringLiteral("Venda sem produtos"));
        return;
    }
    // "0" marks a sale made on this screen, whose values are written now from the displayed total.
    // A converted pre-sale carries its own number in the label and skips this step.
    if (lblPrevenda->text().trimmed() == QLatin1String("0")) Gravando([&] { FechaValoresVenda(id, TotalCupom()); });
    dmECF2->AbreMovimento(id);
    Currency desconto = Currency::deTextoOuZero(editDesconto->text());
    if (desconto < Currency()) desconto = Currency();
    // The discount, with a negative one taken as zero, is added back to the displayed total: 95,00
    // with a discount of 5,00 gives 100,00.
    const Currency dinheiro = TotalCupom() + desconto;
    if (FechamentoVenda) {
        FechamentoVenda(*this, desconto, dinheiro);
        // ConcluiVenda is not called on this path. The hook receives the screen itself and can
        // call it.
        return;
    }
    TformEstoqueReprocessaSaldo estoque(id, this);
    Dialogos::Modal(estoque);
    ConcluiVenda();
}

// Makes the screen ready for the next sale. lblID_MOVIMENTO must be cleared before RecarregaItens,
// which closes the item list when the id is 0 and would otherwise read the finished sale again.
void TformPrincipal::ConcluiVenda()
{
    btnAbrirCupom->setEnabled(true);
    btnCancelarCupom->setEnabled(false);
    lblID_MOVIMENTO->clear();
    lblItemExcluido->clear();
    RecarregaItens();
    editPrecoTotalCupom->setText(kZero);
    editDesconto->setText(kZero);
    lblPrevenda->setText(QStringLiteral("0"));
    LimpaEntrada();
    ValoresPadrao(false);
}

void TformPrincipal::CancelaCupom()
{
    const int id = IdMovimento();
    // With id 0 the sale was only started on the screen, so there is nothing to cancel in the
    // database. The write comes before the reset: if it throws, the sale remains on the screen and
    // can be cancelled again.
    if (id > 0) Gravando([&] { CancelaVenda(id); });
    btnAbrirCupom->setEnabled(true);
    btnCancelarCupom->setEnabled(false);
    lblID_MERCADORIA->clear();
    lblID_MOVIMENTO->clear();
    lblItemExcluido->clear();
    RecarregaItens();
    editPrecoTotalCupom->setText(kZero);
    editDesconto->setText(kZero);
    lblPrevenda->setText(QStringLiteral("0"));
    ValoresPadrao(false);
}

// Looks a product up, either with the text typed in the search box or from an empty search. The
// lookup window is created at the first use and kept, so Reinicia has to clear the previous search
// each time.
void TformPrincipal::AbreConsultaProdutos(bool comTextoDigitado)
{
    const ParametrosDaOperacao parametros;   // each setting of the search and the pick read once
    if (!m_consultaProdutos) m_consultaProdutos = std::make_unique<TformConsultaPadrao>(*this, TformConsultaPadrao::Tipo::Produtos, this);
    TformConsultaPadrao& consulta = *m_consultaProdutos;
    consulta.Reinicia();
    if (comTextoDigitado) {
        // A code (scanned or typed: digits alone) that names one product sells it at once; the
        // lookup opens only when it names none or several.
        const QString texto = editBuscaProduto->text();
        const bool porCodigo = rbBuscarCodigo->isChecked();
        static const QRegularExpression digitos(QStringLiteral("^\\d+$"));
        if (porCodigo || digitos.match(texto.trimmed()).hasMatch()) {
            consulta.Pesquisa(1, texto);
            // An engaged result means the search is settled without a window, and the line is sold
            // only if it holds true. An empty result falls through to the window.
            if (const std::optional<bool> unico = consulta.EscolheSeUnico()) {
                consulta.Libera();
                if (*unico) ConfirmaItem();
                return;
            }
        }
        // In description mode, digits that did not settle as a code are searched again as a
        // description: "7891" runs Pesquisa(1) and then Pesquisa(0). In code mode the window opens
        // with the result of the code search.
        if (!porCodigo) consulta.Pesquisa(0, texto);
    }
    Dialogos::Modal(consulta);
    // The widget to focus is asked for before Libera, while the lookup still holds the outcome of
    // this search.
    QWidget* foco = consulta.FocoAoFechar();
    consulta.Libera();
    focaDepoisDaConsulta(foco);
}

void TformPrincipal::AbreConsultaClientes()
{
    TformConsultaPadrao consulta(*this, TformConsultaPadrao::Tipo::Clientes, this);
    Dialogos::Modal(consulta);
    focaDepoisDaConsulta(consulta.FocoAoFechar());
}

// A null widget leaves the focus alone. A text field is also selected whole, so that typing
// replaces its content.
void TformPrincipal::focaDepoisDaConsulta(QWidget* foco)
{
    if (!foco) return;
    activateWindow();
    foco->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(foco)) e->selectAll();
}

void TformPrincipal::AbrePreVenda()
{
    // An open sale is not left behind in the database, open and off the screen.
    if (IdMovimento() > 0) {
        Dialogos::MostraAviso(QStringLiteral("Finalize ou cancele a venda em andamento antes de abrir uma pré-venda."));
        return;
    }
    lblID_MOVIMENTO->clear();
    // The dialog gets this screen by reference and fills its labels, items and total itself before
    // it is accepted, so nothing is left to copy afterwards.
    TformPreVenda preVenda(*this, this);
    Dialogos::Modal(preVenda);
}

void TformPrincipal::AbreMenuFiscal()
{
    TformMenuFiscal menu(this);
    Dialogos::Modal(menu);
}

void TformPrincipal::AbreExclusaoItem()
{
    // Both are needed: a line clicked in the list and an open sale for it to belong to.
    if (lblItemExcluido->text().isEmpty() || IdMovimento() == 0) {
        Dialogos::MostraAviso(QStringLiteral("Selecione um item para efetuar esta operação"));
        return;
    }
    TformDeletarItemCupom janela(*this, this);
    Dialogos::Modal(janela);
}

void TformPrincipal::AbreDescontoItem(bool acrescimo)
{
    if (lblItemExcluido->text().isEmpty() || IdMovimento() == 0) {
        Dialogos::MostraAviso(QStringLiteral("Selecione um item para efetuar esta operação"));
        return;
    }
    // acrescimo is true from "Acréscimo item" and false from "Desconto item"; one window serves
    // both.
    TformDescontoAcrecimoItem janela(*this, acrescimo, this);
    Dialogos::Modal(janela);
}

// The hook is tested first, so nobody is asked for an administrator's authorization when there is
// no configuration to open.
void TformPrincipal::AbreAdministracao()
{
    // Certificate, CSC, environment: the administrator's, not the cashier's.
    if (!ConfiguracaoNFCe || !AutorizaAdministrador(QStringLiteral("abrir a administração da NFC-e (F10 - ADM)"))) return;
    ConfiguracaoNFCe(*this, 1);
}

void TformPrincipal::MostraConfiguracoes()
{
    // The settings the sale screen reads, by the key the parameters window lists them under.
    Dialogos::MostraAviso(QStringLiteral("Parâmetros para configurações: VE_CLIENTE_AVULSO | VE_PLANO_NV | VE_CFOP_NFCE | VE_MODELO_NFCE | "
                                         "VE_CST_NFCE | VE_ALIQUOTA_NFCE | ES_CFOP_PADRAO_060 | ES_CFOP_PADRAO_000 | VE_FOCO_PREFERIDO"),
                          QStringLiteral("Configurações"));
}

void TformPrincipal::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    QAction* config = menu.addAction(QStringLiteral("Configurações"));
    // exec returns null when the menu is closed without a choice, which never equals config, so
    // nothing runs.
    if (menu.exec(e->globalPos()) == config) ExecutaAcao([this] { MostraConfiguracoes(); });
}

// Returns true when the key is consumed. That includes a key whose button is disabled: it does
// nothing, but it does not travel on to the focused field either.
bool TformPrincipal::teclaGlobal(int tecla)
{
    QPushButton* b = nullptr;
    switch (tecla) {
    // Calls the method directly instead of clicking, since the button for it is hidden.
    case Qt::Key_F2: ExecutaAcao([this] { AbreMenuFiscal(); }); return true;
    case Qt::Key_F5: b = btnConsultaClientes; break;
    case Qt::Key_F6: b = btnConsultaProduto; break;
    case Qt::Key_F8: b = btnFinalizarVenda; break;
    case Qt::Key_F10: b = sButton2; break;
    default: return false;
    }
    // click() takes the same route as the mouse, ExecutaAcao included.
    if (b->isEnabled()) b->click();
    return true;
}

bool TformPrincipal::eventFilter(QObject* alvo, QEvent* e)
{
    // The list looks the same whether the screen is active or not (its colours are the same
    // both ways): it is not repainted whole each time the lookup window opens or closes over it.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) && alvo == dbGridItens->viewport())
        return true;
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Shortcuts count only without modifiers, so Ctrl+F5 is not taken. The Enter test below
    // ignores modifiers on purpose of range: the keypad's Enter carries KeypadModifier and still
    // has to match.
    if (k->modifiers() == Qt::NoModifier && teclaGlobal(k->key())) return true;
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (alvo == editBuscaProduto && enter) {
        // Enter on a blank search does nothing, but it is consumed all the same.
        if (!editBuscaProduto->text().trimmed().isEmpty()) ExecutaAcao([this] { AbreConsultaProdutos(true); });
        return true;
    }
    if ((alvo == editPrecoUnitario || alvo == editPrecoTotal) && enter) {
        edtQuantidade->setFocus();
        edtQuantidade->selectAll();
        return true;
    }
    if (alvo == edtQuantidade) {
        // Any key that gets this far in the quantity field, even before Enter, switches the
        // buttons to a started sale. The function keys handled by teclaGlobal have already
        // returned.
        marcaVendaIniciada();
        if (enter) {
            ExecutaAcao([this] { ConfirmaItem(); });
            return true;
        }
    }
    if (k->key() == Qt::Key_Escape) return true;   // Esc does not close the sale screen
    return QDialog::eventFilter(alvo, e);
}

} // namespace Ecf
