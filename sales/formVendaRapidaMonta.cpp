// The quick sale window's building: its boxes top to bottom (other data, the entry line with the
// goods list, the change box, the closing box, the print box and the button bar), the signals of
// its buttons and fields, and the look-up lists.
#include "sales/formVendaRapida.h"
#include "sales/PainelFechamentoRapida.h"
#include "sales/PainelImpressaoRapida.h"

#include "framework/AcessoBotoes.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/ui/Componentes.h"
#include "stock/RotinasMercadoria.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Reads a parameter as a switch. The key is converted from Latin-1, so callers can pass a bare
// literal.
bool ligado(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Ligado(); }
int inteiro(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Inteiro(0); }

// Creates a button, names it and appends it to the given layout. In a QDialog an auto-default
// button can be pressed by Enter typed in another field, so that is turned off for every button
// made here.
QPushButton* botaoRapida(QWidget* dono, QLayout* l, const QString& texto, const char* nome, const QString& dica = QString())
{
    auto* b = Nomeado(new QPushButton(texto, dono), nome);
    b->setAutoDefault(false);
    if (!dica.isEmpty()) b->setToolTip(dica);
    l->addWidget(b);
    return b;
}

} // namespace

// "Outros Dados": plan, customer, buyer (or dependant, or event), price table, seller.
void TformVendaRapida::montaOutros(QVBoxLayout* raiz)
{
    // Outros Dados.
    gbOutros = Nomeado(new QGroupBox(QStringLiteral("Outros Dados"), this), "gbOutros");
    // A form layout lets setRowVisible() hide a field together with its caption, which the
    // optional rows below depend on.
    auto* fo = new QFormLayout(gbOutros);
    dblcbPlano = Nomeado(new QComboBox(gbOutros), "dblcbPlano");
    eCli = Nomeado(new QLineEdit(gbOutros), "eCli");
    fo->addRow(QStringLiteral("Plano de Pagamento"), dblcbPlano);
    fo->addRow(QStringLiteral("Cliente"), eCli);
    lEndereco = Nomeado(new QLabel(gbOutros), "lEndereco");
    fo->addRow(QString(), lEndereco);
    // The pages must be added in the order buyer, dependant, event: the page index is the
    // parameter value minus one.
    pcComprador = Nomeado(new QStackedWidget(gbOutros), "pcComprador");
    edtComprador = Nomeado(new QLineEdit(pcComprador), "edtComprador");
    edtComprador->setMaxLength(50);
    pcComprador->addWidget(edtComprador);
    dblDependente = Nomeado(new QComboBox(pcComprador), "dblDependente");
    pcComprador->addWidget(dblDependente);
    auto* evento = new QWidget(pcComprador);
    auto* gEvento = new QGridLayout(evento);
    gEvento->setContentsMargins(0, 0, 0, 0);
    dbeDtEvento = Nomeado(new QLineEdit(evento), "dbeDtEvento");
    // Each 9 demands a digit and the underscore marks an empty place. QLineEdit leaves empty
    // places out of text() but keeps the separators, so an untouched date reads "//" and not an
    // empty string; the time box likewise reads ":".
    dbeDtEvento->setInputMask(QStringLiteral("99/99/9999;_"));
    dbeHrEvento = Nomeado(new QLineEdit(evento), "dbeHrEvento");
    dbeHrEvento->setInputMask(QStringLiteral("99:99;_"));
    dblTipoEvento = Nomeado(new QComboBox(evento), "dblTipoEvento");
    dbeEvento = Nomeado(new QLineEdit(evento), "dbeEvento");
    dbeEvento->setMaxLength(50);
    const QStringList titulosEvento {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Tipo de Evento"), QStringLiteral("Evento")};
    const QList<QWidget*> camposEvento {dbeDtEvento, dbeHrEvento, dblTipoEvento, dbeEvento};
    // Captions and fields are matched by position, so both lists need the same order and four
    // entries each. Captions go in row 0, fields in row 1.
    for (int i = 0; i < 4; ++i) {
        gEvento->addWidget(new QLabel(titulosEvento[i], evento), 0, i);
        gEvento->addWidget(camposEvento[i], 1, i);
    }
    gEvento->setColumnStretch(3, 1);
    pcComprador->addWidget(evento);
    // Chooses what the sale records here: 1 the buyer's name, 2 a dependant, 3 an event. Another
    // value hides the row.
    const int paginaComprador = inteiro("VE_COMPRADOR_VRAPIDA");
    fo->addRow(paginaComprador == 3 ? QStringLiteral("Evento") : paginaComprador == 2 ? QStringLiteral("Dependente") : QStringLiteral("Comprador"),
               pcComprador);
    fo->setRowVisible(pcComprador, paginaComprador >= 1 && paginaComprador <= 3);
    // The value 3 selects page 2, the event. A value of 0 would give -1 and is held at page 0,
    // which does no harm because the row is hidden then.
    pcComprador->setCurrentIndex(qBound(0, paginaComprador - 1, 2));
    dblPreco = Nomeado(new QComboBox(gbOutros), "dblPreco");
    fo->addRow(QStringLiteral("Preço"), dblPreco);
    // Only the row is hidden. The combo exists in either case, so abreListas() and conectaSinais()
    // can use it without testing the parameter.
    fo->setRowVisible(dblPreco, ligado("VE_TAXA_AVULSA"));
    dblVen = Nomeado(new QComboBox(gbOutros), "dblVen");
    fo->addRow(QStringLiteral("Vendedor"), dblVen);
    // The same parameter governs the seller box of the entry line in montaProdutos(), so both
    // appear or disappear together.
    fo->setRowVisible(dblVen, ligado("VE_VEND_VRAPIDA"));
    auto* bo = new QHBoxLayout;
    btnConfirma = botaoRapida(gbOutros, bo, QStringLiteral("Confirmar"), "btnConfirma");
    btnCancela = botaoRapida(gbOutros, bo, QStringLiteral("Limpar"), "btnCancela");
    fo->addRow(bo);
    raiz->addWidget(gbOutros);
}

// The entry line (code, description, grade, quantity, price, seller), the goods list and the total.
void TformVendaRapida::montaProdutos(QVBoxLayout* raiz)
{
    // Entry line and items.
    pnProdutos = Nomeado(new QWidget(this), "pnProdutos");
    // Row 0 holds the captions, row 1 the fields and row 2 the message. The columns are code,
    // product, grade, quantity, price and seller; a field and its caption must share a column and
    // be hidden together, or a stray caption remains.
    auto* le = new QGridLayout(pnProdutos);
    edtCodigo = Nomeado(new QLineEdit(pnProdutos), "edtCodigo");
    dbeProduto = Nomeado(new QLineEdit(pnProdutos), "dbeProduto");
    dbeProduto->setMaxLength(50);
    dbeQuant = Nomeado(new QLineEdit(pnProdutos), "dbeQuant");
    dbePV = Nomeado(new QLineEdit(pnProdutos), "dbePV");
    le->addWidget(new QLabel(QStringLiteral("Código"), pnProdutos), 0, 0);
    le->addWidget(new QLabel(QStringLiteral("Produto"), pnProdutos), 0, 1);
    auto* rotuloQuantidade = new QLabel(QStringLiteral("Qte"), pnProdutos);
    le->addWidget(rotuloQuantidade, 0, 3);
    le->addWidget(new QLabel(QStringLiteral("Preço"), pnProdutos), 0, 4);
    le->addWidget(edtCodigo, 1, 0);
    le->addWidget(dbeProduto, 1, 1);
    le->addWidget(dbeQuant, 1, 3);
    le->addWidget(dbePV, 1, 4);
    // The grade box: with grades, unless the grade is typed by name in the code.
    dblGrade = Nomeado(new QComboBox(pnProdutos), "dblGrade");
    dblGrade->setMinimumWidth(90);
    auto* rotuloGrade = new QLabel(QStringLiteral("Grade"), pnProdutos);
    le->addWidget(rotuloGrade, 0, 2);
    le->addWidget(dblGrade, 1, 2);
    // The caption follows the same flag as the combo. dblGrade is created even when it is not
    // shown, so the event filter can be installed on it in conectaSinais().
    const bool comboGrade = ligado("GE_TRABALHA_GRADE") && !UsaCodigoGradeAlfa();
    rotuloGrade->setVisible(comboGrade);
    dblGrade->setVisible(comboGrade);
    // The quantity field unless VE_QUANT_VRAPIDA is set off (a database without the key has it).
    const ValorParametro comQuantidade = PegaParametro(QStringLiteral("VE_QUANT_VRAPIDA"));
    const bool quantidadeVisivel = !comQuantidade.Existe() || comQuantidade.Ligado();
    rotuloQuantidade->setVisible(quantidadeVisivel);
    dbeQuant->setVisible(quantidadeVisivel);
    dblVendedor = Nomeado(new QComboBox(pnProdutos), "dblVendedor");
    dblVendedor->setMinimumWidth(140);
    auto* rotuloVendedor = new QLabel(QStringLiteral("Vendedor"), pnProdutos);
    le->addWidget(rotuloVendedor, 0, 5);
    le->addWidget(dblVendedor, 1, 5);
    rotuloVendedor->setVisible(ligado("VE_VEND_VRAPIDA"));
    dblVendedor->setVisible(ligado("VE_VEND_VRAPIDA"));
    // The product description takes the spare width; the other columns keep their natural size.
    le->setColumnStretch(1, 1);
    lMensagem = Nomeado(new QLabel(pnProdutos), "lMensagem");
    le->addWidget(lMensagem, 2, 0, 1, 6);
    raiz->addWidget(pnProdutos);
    // The eight headings fix the meaning of each column index. Columns 1 and 3 are addressed by
    // number below, so a new column placed before them means changing those calls too.
    dbgProdutos = Nomeado(new QTableWidget(0, 8, this), "dbgProdutos");
    dbgProdutos->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Grade"), QStringLiteral("Cód. Produto"),
                                            QStringLiteral("Produto"), QStringLiteral("Qte"), QStringLiteral("Valor"), QStringLiteral("Total"),
                                            QStringLiteral("Localização")});
    // Depends on the use of grades alone, unlike the grade combo: where the grade is typed in the
    // code, the combo is hidden but the column still shows it.
    dbgProdutos->setColumnHidden(1, !ligado("GE_TRABALHA_GRADE"));
    dbgProdutos->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    dbgProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The stretch factor gives the list the spare height of the window, while the boxes above and
    // below stay as tall as they need.
    raiz->addWidget(dbgProdutos, 1);
    lTotal = Nomeado(new QLabel(this), "lTotal");
    // The label's font is copied, changed and set again, so the family in use is kept and only
    // size and weight differ.
    QFont grande = lTotal->font();
    grande.setPointSize(18);
    grande.setBold(true);
    lTotal->setFont(grande);
    lTotal->setAlignment(Qt::AlignRight);
    raiz->addWidget(lTotal);
}

// The change box of a stored line.
void TformVendaRapida::montaAltera(QVBoxLayout* raiz)
{
    // Change box of a stored line.
    gbAltera = Nomeado(new QGroupBox(QStringLiteral("Alterar ítem"), this), "gbAltera");
    // Row 0 names the product across all four columns, row 1 holds quantity and price with their
    // captions, and row 2 the two buttons.
    auto* fa = new QGridLayout(gbAltera);
    lProdutoAltera = Nomeado(new QLabel(gbAltera), "lProdutoAltera");
    dbeQtdeAltera = Nomeado(new QLineEdit(gbAltera), "dbeQtdeAltera");
    dbePVAltera = Nomeado(new QLineEdit(gbAltera), "dbePVAltera");
    fa->addWidget(lProdutoAltera, 0, 0, 1, 4);
    fa->addWidget(new QLabel(QStringLiteral("Qte"), gbAltera), 1, 0);
    fa->addWidget(dbeQtdeAltera, 1, 1);
    fa->addWidget(new QLabel(QStringLiteral("Preço"), gbAltera), 1, 2);
    fa->addWidget(dbePVAltera, 1, 3);
    auto* ba = new QHBoxLayout;
    btnConfirmaProd = botaoRapida(gbAltera, ba, QStringLiteral("Confirmar"), "btnConfirmaProd");
    btnCancelaProd = botaoRapida(gbAltera, ba, QStringLiteral("Cancelar"), "btnCancelaProd");
    fa->addLayout(ba, 2, 0, 1, 4);
    raiz->addWidget(gbAltera);
    // Starts hidden, yet already has its place in the window's layout, so showing it later needs
    // no rebuilding.
    gbAltera->hide();
}

// The closing box: discount, surcharge, the part paid now and the rest with their kinds and cash desks, the change.
void TformVendaRapida::montaFechamento(QVBoxLayout* raiz)
{
    // The panel receives a function, not a pointer, so it reads m_venda at each call and follows
    // the sale when another takes its place. The result is null while m_venda holds nothing.
    gbEntrega = new PainelFechamentoRapida(this, [this] { return m_venda.get(); });
    raiz->addWidget(gbEntrega);
}

// The print box: delivery place, due dates and condition of a sale left to be invoiced, or the walk-in vehicle.
void TformVendaRapida::montaImpressao(QVBoxLayout* raiz)
{
    // Reaches the sale in the same way as the closing panel. conectaSinais() and abreListas() use
    // this panel's fields directly, so it has to be built before they run.
    gbImprimir = new PainelImpressaoRapida(this, [this] { return m_venda.get(); });
    raiz->addWidget(gbImprimir);
}

// The button bar.
void TformVendaRapida::montaBarra(QVBoxLayout* raiz)
{
    // The ampersand marks the Alt shortcut. "Excluir Último" uses the x because the E already
    // belongs to "Excluir Ítem"; a new caption needs a letter that is still free.
    auto* barra = new QHBoxLayout;
    btnOutros = botaoRapida(this, barra, QStringLiteral("Plano/Cliente"), "btnOutros", QStringLiteral("Plano/Cliente"));
    btnAlterar = botaoRapida(this, barra, QStringLiteral("&Alterar Ítem"), "btnAlterar", QStringLiteral("Alterar Ítem"));
    btnExcluir = botaoRapida(this, barra, QStringLiteral("&Excluir Ítem"), "btnExcluir", QStringLiteral("Excluir Ítem"));
    btnExcluirUltimo = botaoRapida(this, barra, QStringLiteral("E&xcluir Último"), "btnExcluirUltimo", QStringLiteral("Excluir Último"));
    btnFinalizar = botaoRapida(this, barra, QStringLiteral("Finalizar"), "btnFinalizar", QStringLiteral("Finalizar Venda"));
    btnCancelar = botaoRapida(this, barra, QStringLiteral("&Cancelar"), "btnCancelar", QStringLiteral("Cancelar Orçamento"));
    btnSair = botaoRapida(this, barra, QStringLiteral("Sair"), "btnSair", QStringLiteral("Sair"));
    // The buttons whose use the profile's rights decide (Ctrl+P edits them).
    MarcaBotoesDeDireito({btnOutros, btnAlterar, btnExcluir, btnExcluirUltimo, btnFinalizar});
    raiz->addLayout(barra);
}

// The buttons' actions and the fields watched by the event filter.
void TformVendaRapida::conectaSinais()
{
    // Binds a button to a method without arguments or result. Each click goes through
    // ExecutaAcao(), so a button added here is treated like the others. The method pointer is
    // captured by value because the connection outlives this function. All the boxes and panels
    // must exist by now, since their buttons are read here.
    auto liga = [this](QPushButton* b, void (TformVendaRapida::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { ExecutaAcao([this, f] { (this->*f)(); }); });
    };
    liga(btnConfirma, &TformVendaRapida::btnConfirmaClick);
    liga(btnOutros, &TformVendaRapida::btnOutrosClick);
    liga(btnFinalizar, &TformVendaRapida::btnFinalizarClick);
    liga(gbEntrega->btnConfirmaFecha, &TformVendaRapida::btnConfirmaFechaClick);
    liga(gbEntrega->btnCancelaFecha, &TformVendaRapida::btnCancelaFechaClick);
    liga(gbImprimir->btnImprimir, &TformVendaRapida::btnImprimirClick);
    liga(gbImprimir->btnFecharImp, &TformVendaRapida::btnFecharImpClick);
    liga(btnAlterar, &TformVendaRapida::btnAlterarClick);
    liga(btnConfirmaProd, &TformVendaRapida::btnConfirmaProdClick);
    liga(btnCancelaProd, &TformVendaRapida::btnCancelaProdClick);
    liga(btnExcluir, &TformVendaRapida::btnExcluirClick);
    liga(btnExcluirUltimo, &TformVendaRapida::btnExcluirUltimoClick);
    liga(btnCancelar, &TformVendaRapida::btnCancelarClick);
    liga(btnSair, &TformVendaRapida::btnSairClick);
    // "Limpar" only resets the fields of this box and is not bound to a method of the class. It
    // empties the customer and the buyer and returns to the cash plan.
    connect(btnCancela, &QPushButton::clicked, this, [this] {
        eCli->clear();
        edtComprador->clear();
        const int i = dblcbPlano->findData(inteiro("VE_PLANO_AVISTA"));
        // If the parameter's plan is not in the list, findData() gives -1 and the current plan
        // stays; setting -1 would leave the combo without a selection.
        if (i >= 0) dblcbPlano->setCurrentIndex(i);
        dblcbPlano->setFocus();
    });
    // The casts give the list one element type, since the fields are of different classes. A
    // filter sees only the events of the object it is installed on, so a new field that needs the
    // window's key or focus handling must be added here.
    for (QWidget* w : {static_cast<QWidget*>(dblcbPlano), static_cast<QWidget*>(dblPreco), static_cast<QWidget*>(gbImprimir->dblcbPlano2), static_cast<QWidget*>(eCli),
                       static_cast<QWidget*>(gbImprimir->dbeVenc1), static_cast<QWidget*>(gbImprimir->dbeVenc2), static_cast<QWidget*>(gbImprimir->dbeVenc3),
                       static_cast<QWidget*>(gbImprimir->dbePlaca), static_cast<QWidget*>(dbeProduto), static_cast<QWidget*>(dblGrade),
                       static_cast<QWidget*>(edtCodigo), static_cast<QWidget*>(dbeQuant), static_cast<QWidget*>(dbePV),
                       static_cast<QWidget*>(dbeQtdeAltera), static_cast<QWidget*>(dbePVAltera),
                       static_cast<QWidget*>(gbEntrega->dbeDescPerc), static_cast<QWidget*>(gbEntrega->dbeDesconto), static_cast<QWidget*>(gbEntrega->dbeAcrescimo),
                       static_cast<QWidget*>(gbEntrega->dbeAcrescPerc), static_cast<QWidget*>(gbEntrega->dbeValor1), static_cast<QWidget*>(gbEntrega->dbeValor2)})
        w->installEventFilter(this);
    // The window watches itself as well, because the filters above cover the listed fields and not
    // events sent to the window.
    installEventFilter(this);
}

// The look-up lists.
void TformVendaRapida::abreListas()
{
    // The active payment conditions that are not purchase-only.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO WHERE ATIVO = 'S' "
                                                "AND TIPO <> 'V' ORDER BY NOME"));
    // Both plan combos get the same rows and codes, which lets a choice in one be carried to the
    // other by code. There is no blank row, so the first condition by name is selected once the
    // list is filled.
    while (q.next())
        for (QComboBox* c : {dblcbPlano, gbImprimir->dblcbPlano2}) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    // Unlike the plans, the price tables begin with a blank row of code 0, so a sale can go
    // without one; the event types below do the same.
    dblPreco->addItem(QString(), 0);
    QSqlQuery taxas = dmSYS->Executa(QStringLiteral("SELECT CODTAXA, NOME FROM EST_TAXA ORDER BY NOME"));
    while (taxas.next()) dblPreco->addItem(taxas.value(1).toString().trimmed(), taxas.value(0).toInt());
    dblTipoEvento->addItem(QString(), 0);
    QSqlQuery tiposEvento = dmSYS->Executa(QStringLiteral("SELECT CODTIPOEVENTO, NOME FROM PRO_TIPOEVENTO ORDER BY NOME"));
    while (tiposEvento.next()) dblTipoEvento->addItem(tiposEvento.value(1).toString().trimmed(), tiposEvento.value(0).toInt());
    // Carries the plan chosen by the user over to the print box. activated is not sent when code
    // changes the combo, so such a change does not pass through here. The copy comes first, so
    // that HabilitaVencimentos() runs with the new condition already selected.
    connect(dblcbPlano, qOverload<int>(&QComboBox::activated), this, [this] {
        SelecionaCodigo(gbImprimir->dblcbPlano2, dblcbPlano->currentData().toInt());
        gbImprimir->HabilitaVencimentos();
    });
}
