// The quick sale window's building: its boxes top to bottom (other data, the entry line with the
// goods list, the change box, the closing box, the print box and the button bar), the signals of
// its buttons and fields, and the look-up lists.
#include "sales/formVendaRapida.h"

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

bool ligado(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Ligado(); }
int inteiro(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Inteiro(0); }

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
    auto* fo = new QFormLayout(gbOutros);
    dblcbPlano = Nomeado(new QComboBox(gbOutros), "dblcbPlano");
    eCli = Nomeado(new QLineEdit(gbOutros), "eCli");
    fo->addRow(QStringLiteral("Plano de Pagamento"), dblcbPlano);
    fo->addRow(QStringLiteral("Cliente"), eCli);
    lEndereco = Nomeado(new QLabel(gbOutros), "lEndereco");
    fo->addRow(QString(), lEndereco);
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
    dbeDtEvento->setInputMask(QStringLiteral("99/99/9999;_"));
    dbeHrEvento = Nomeado(new QLineEdit(evento), "dbeHrEvento");
    dbeHrEvento->setInputMask(QStringLiteral("99:99;_"));
    dblTipoEvento = Nomeado(new QComboBox(evento), "dblTipoEvento");
    dbeEvento = Nomeado(new QLineEdit(evento), "dbeEvento");
    dbeEvento->setMaxLength(50);
    const QStringList titulosEvento {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Tipo de Evento"), QStringLiteral("Evento")};
    const QList<QWidget*> camposEvento {dbeDtEvento, dbeHrEvento, dblTipoEvento, dbeEvento};
    for (int i = 0; i < 4; ++i) {
        gEvento->addWidget(new QLabel(titulosEvento[i], evento), 0, i);
        gEvento->addWidget(camposEvento[i], 1, i);
    }
    gEvento->setColumnStretch(3, 1);
    pcComprador->addWidget(evento);
    const int paginaComprador = inteiro("VE_COMPRADOR_VRAPIDA");
    fo->addRow(paginaComprador == 3 ? QStringLiteral("Evento") : paginaComprador == 2 ? QStringLiteral("Dependente") : QStringLiteral("Comprador"),
               pcComprador);
    fo->setRowVisible(pcComprador, paginaComprador >= 1 && paginaComprador <= 3);
    pcComprador->setCurrentIndex(qBound(0, paginaComprador - 1, 2));
    dblPreco = Nomeado(new QComboBox(gbOutros), "dblPreco");
    fo->addRow(QStringLiteral("Preço"), dblPreco);
    fo->setRowVisible(dblPreco, ligado("VE_TAXA_AVULSA"));
    dblVen = Nomeado(new QComboBox(gbOutros), "dblVen");
    fo->addRow(QStringLiteral("Vendedor"), dblVen);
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
    le->setColumnStretch(1, 1);
    lMensagem = Nomeado(new QLabel(pnProdutos), "lMensagem");
    le->addWidget(lMensagem, 2, 0, 1, 6);
    raiz->addWidget(pnProdutos);
    dbgProdutos = Nomeado(new QTableWidget(0, 8, this), "dbgProdutos");
    dbgProdutos->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Grade"), QStringLiteral("Cód. Produto"),
                                            QStringLiteral("Produto"), QStringLiteral("Qte"), QStringLiteral("Valor"), QStringLiteral("Total"),
                                            QStringLiteral("Localização")});
    dbgProdutos->setColumnHidden(1, !ligado("GE_TRABALHA_GRADE"));
    dbgProdutos->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    dbgProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    raiz->addWidget(dbgProdutos, 1);
    lTotal = Nomeado(new QLabel(this), "lTotal");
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
    gbAltera->hide();
}

// The closing box: discount, surcharge, the part paid now and the rest with their kinds and cash desks, the change.
void TformVendaRapida::montaFechamento(QVBoxLayout* raiz)
{
    // Closing box.
    gbEntrega = Nomeado(new QGroupBox(QStringLiteral("Fechamento"), this), "gbEntrega");
    auto* fe = new QGridLayout(gbEntrega);
    dbeDescPerc = Nomeado(new QLineEdit(gbEntrega), "dbeDescPerc");
    dbeDesconto = Nomeado(new QLineEdit(gbEntrega), "dbeDesconto");
    dbeAcrescimo = Nomeado(new QLineEdit(gbEntrega), "dbeAcrescimo");
    dbeAcrescPerc = Nomeado(new QLineEdit(gbEntrega), "dbeAcrescPerc");
    lValorNota = Nomeado(new QLabel(gbEntrega), "lValorNota");
    dbeValor1 = Nomeado(new QLineEdit(gbEntrega), "dbeValor1");
    dbeValor2 = Nomeado(new QLineEdit(gbEntrega), "dbeValor2");
    lTroco = Nomeado(new QLabel(gbEntrega), "lTroco");
    fe->addWidget(new QLabel(QStringLiteral("Desconto %"), gbEntrega), 0, 0);
    fe->addWidget(dbeDescPerc, 0, 1);
    fe->addWidget(new QLabel(QStringLiteral("Desconto"), gbEntrega), 0, 2);
    fe->addWidget(dbeDesconto, 0, 3);
    fe->addWidget(new QLabel(QStringLiteral("Acréscimo"), gbEntrega), 0, 4);
    fe->addWidget(dbeAcrescimo, 0, 5);
    fe->addWidget(new QLabel(QStringLiteral("Total da Nota"), gbEntrega), 1, 0);
    fe->addWidget(lValorNota, 1, 1);
    fe->addWidget(new QLabel(QStringLiteral("Acréscimo %"), gbEntrega), 1, 4);
    fe->addWidget(dbeAcrescPerc, 1, 5);
    fe->addWidget(new QLabel(QStringLiteral("Valor à Vista"), gbEntrega), 2, 0);
    fe->addWidget(dbeValor1, 2, 1);
    auto* f1 = new QWidget(gbEntrega);
    auto* lf1 = new QHBoxLayout(f1);
    rbDin1 = Nomeado(new QRadioButton(QStringLiteral("Dinheiro"), f1), "rbDin1");
    rbChe1 = Nomeado(new QRadioButton(QStringLiteral("Cheque"), f1), "rbChe1");
    rbCar1 = Nomeado(new QRadioButton(QStringLiteral("Cartão"), f1), "rbCar1");
    for (QRadioButton* r : {rbDin1, rbChe1, rbCar1}) lf1->addWidget(r);
    fe->addWidget(f1, 2, 2, 1, 3);
    dblCaixa1 = Nomeado(new QComboBox(gbEntrega), "dblCaixa1");
    fe->addWidget(dblCaixa1, 2, 5);
    fe->addWidget(new QLabel(QStringLiteral("Valor Restante"), gbEntrega), 3, 0);
    fe->addWidget(dbeValor2, 3, 1);
    auto* f2 = new QWidget(gbEntrega);
    auto* lf2 = new QHBoxLayout(f2);
    rbChe2 = Nomeado(new QRadioButton(QStringLiteral("Cheque"), f2), "rbChe2");
    rbCar2 = Nomeado(new QRadioButton(QStringLiteral("Cartão"), f2), "rbCar2");
    rbCre2 = Nomeado(new QRadioButton(QStringLiteral("Crediário"), f2), "rbCre2");
    for (QRadioButton* r : {rbChe2, rbCar2, rbCre2}) lf2->addWidget(r);
    fe->addWidget(f2, 3, 2, 1, 3);
    dblCaixa2 = Nomeado(new QComboBox(gbEntrega), "dblCaixa2");
    fe->addWidget(dblCaixa2, 3, 5);
    for (QRadioButton* r : {rbDin1, rbChe1, rbCar1, rbChe2, rbCar2, rbCre2})
        connect(r, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado) AtualizaFormasPagamento();
        });
    fe->addWidget(new QLabel(QStringLiteral("Troco"), gbEntrega), 4, 0);
    fe->addWidget(lTroco, 4, 1);
    auto* bf = new QHBoxLayout;
    btnConfirmaFecha = botaoRapida(gbEntrega, bf, QStringLiteral("Confirmar"), "btnConfirmaFecha");
    btnCancelaFecha = botaoRapida(gbEntrega, bf, QStringLiteral("Cancelar"), "btnCancelaFecha");
    fe->addLayout(bf, 5, 0, 1, 6);
    raiz->addWidget(gbEntrega);
    gbEntrega->hide();
}

// The print box: delivery place, due dates and condition of a sale left to be invoiced, or the walk-in vehicle.
void TformVendaRapida::montaImpressao(QVBoxLayout* raiz)
{
    // Print box.
    gbImprimir = Nomeado(new QGroupBox(QStringLiteral("Imprimir Nota"), this), "gbImprimir");
    auto* fi = new QFormLayout(gbImprimir);
    dbeLogradouro = Nomeado(new QLineEdit(gbImprimir), "dbeLogradouro");
    dbeLogradouro->setMaxLength(50);
    // A photography studio prints a contract, delivered at the event's place.
    const bool fotografia = PegaRamoAtividade().contains(QStringLiteral("FOTOGRAFIA"));
    if (fotografia) gbImprimir->setTitle(QStringLiteral("Imprimir Contrato"));
    fi->addRow(fotografia ? QStringLiteral("Local do Evento") : QStringLiteral("Local de Entrega"), dbeLogradouro);
    pnVencimentos = Nomeado(new QWidget(gbImprimir), "pnVencimentos");
    auto* gv = new QGridLayout(pnVencimentos);
    gv->setContentsMargins(0, 0, 0, 0);
    QLineEdit** datas[] = {&dbeVenc1, &dbeVenc2, &dbeVenc3};
    QLabel** rotulos[] = {&lVenc1, &lVenc2, &lVenc3};
    for (int i = 0; i < 3; ++i) {
        *rotulos[i] = new QLabel(QStringLiteral("%1º Parcela").arg(i + 1), pnVencimentos);
        (*rotulos[i])->setObjectName(QStringLiteral("lVenc%1").arg(i + 1));
        *datas[i] = new QLineEdit(pnVencimentos);
        (*datas[i])->setObjectName(QStringLiteral("dbeVenc%1").arg(i + 1));
        (*datas[i])->setInputMask(QStringLiteral("99/99/99;_"));
        gv->addWidget(*rotulos[i], 0, i);
        gv->addWidget(*datas[i], 1, i);
    }
    dblcbPlano2 = Nomeado(new QComboBox(pnVencimentos), "dblcbPlano2");
    dblTpDocumento = Nomeado(new QComboBox(pnVencimentos), "dblTpDocumento");
    gv->addWidget(new QLabel(QStringLiteral("Plano de Pagamento"), pnVencimentos), 0, 3);
    gv->addWidget(dblcbPlano2, 1, 3);
    gv->addWidget(new QLabel(QStringLiteral("Tipo de Documento"), pnVencimentos), 0, 4);
    gv->addWidget(dblTpDocumento, 1, 4);
    fi->addRow(pnVencimentos);
    pnPlaca = Nomeado(new QWidget(gbImprimir), "pnPlaca");
    auto* gp = new QGridLayout(pnPlaca);
    gp->setContentsMargins(0, 0, 0, 0);
    dbeRenavam = Nomeado(new QLineEdit(pnPlaca), "dbeRenavam");
    dbeRenavam->setMaxLength(15);
    dbePlaca = Nomeado(new QLineEdit(pnPlaca), "dbePlaca");
    dbePlaca->setMaxLength(8);
    dbeCidade = Nomeado(new QLineEdit(pnPlaca), "dbeCidade");
    dbeCidade->setReadOnly(true);
    lEstado = Nomeado(new QLabel(pnPlaca), "lEstado");
    const QStringList titulosPlaca {QStringLiteral("Renavam"), QStringLiteral("Placa"), QStringLiteral("Cidade"), QStringLiteral("Estado")};
    const QList<QWidget*> camposPlaca {dbeRenavam, dbePlaca, dbeCidade, lEstado};
    for (int i = 0; i < 4; ++i) {
        gp->addWidget(new QLabel(titulosPlaca[i], pnPlaca), 0, i);
        gp->addWidget(camposPlaca[i], 1, i);
    }
    fi->addRow(pnPlaca);
    auto* bi = new QHBoxLayout;
    btnImprimir = botaoRapida(gbImprimir, bi, QStringLiteral("Imprimir"), "btnImprimir");
    btnFecharImp = botaoRapida(gbImprimir, bi, QStringLiteral("Fechar"), "btnFecharImp");
    fi->addRow(bi);
    raiz->addWidget(gbImprimir);
    gbImprimir->hide();
}

// The button bar.
void TformVendaRapida::montaBarra(QVBoxLayout* raiz)
{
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
    auto liga = [this](QPushButton* b, void (TformVendaRapida::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { ExecutaAcao([this, f] { (this->*f)(); }); });
    };
    liga(btnConfirma, &TformVendaRapida::btnConfirmaClick);
    liga(btnOutros, &TformVendaRapida::btnOutrosClick);
    liga(btnFinalizar, &TformVendaRapida::btnFinalizarClick);
    liga(btnConfirmaFecha, &TformVendaRapida::btnConfirmaFechaClick);
    liga(btnCancelaFecha, &TformVendaRapida::btnCancelaFechaClick);
    liga(btnImprimir, &TformVendaRapida::btnImprimirClick);
    liga(btnFecharImp, &TformVendaRapida::btnFecharImpClick);
    liga(btnAlterar, &TformVendaRapida::btnAlterarClick);
    liga(btnConfirmaProd, &TformVendaRapida::btnConfirmaProdClick);
    liga(btnCancelaProd, &TformVendaRapida::btnCancelaProdClick);
    liga(btnExcluir, &TformVendaRapida::btnExcluirClick);
    liga(btnExcluirUltimo, &TformVendaRapida::btnExcluirUltimoClick);
    liga(btnCancelar, &TformVendaRapida::btnCancelarClick);
    liga(btnSair, &TformVendaRapida::btnSairClick);
    connect(btnCancela, &QPushButton::clicked, this, [this] {
        eCli->clear();
        edtComprador->clear();
        const int i = dblcbPlano->findData(inteiro("VE_PLANO_AVISTA"));
        if (i >= 0) dblcbPlano->setCurrentIndex(i);
        dblcbPlano->setFocus();
    });
    for (QWidget* w : {static_cast<QWidget*>(dblcbPlano), static_cast<QWidget*>(dblPreco), static_cast<QWidget*>(dblcbPlano2), static_cast<QWidget*>(eCli),
                       static_cast<QWidget*>(dbeVenc1), static_cast<QWidget*>(dbeVenc2), static_cast<QWidget*>(dbeVenc3),
                       static_cast<QWidget*>(dbePlaca), static_cast<QWidget*>(dbeProduto), static_cast<QWidget*>(dblGrade),
                       static_cast<QWidget*>(edtCodigo), static_cast<QWidget*>(dbeQuant), static_cast<QWidget*>(dbePV),
                       static_cast<QWidget*>(dbeQtdeAltera), static_cast<QWidget*>(dbePVAltera),
                       static_cast<QWidget*>(dbeDescPerc), static_cast<QWidget*>(dbeDesconto), static_cast<QWidget*>(dbeAcrescimo),
                       static_cast<QWidget*>(dbeAcrescPerc), static_cast<QWidget*>(dbeValor1), static_cast<QWidget*>(dbeValor2)})
        w->installEventFilter(this);
    installEventFilter(this);
    // Leaving the part paid now by Tab or the mouse settles the rest and the change as Enter does.
    connect(dbeValor1, &QLineEdit::editingFinished, this, [this] {
        if (gbEntrega->isVisible()) ExecutaAcao([this] { SaiValorAVista(); });
    });
}

// The look-up lists, and which part of the print box shows.
void TformVendaRapida::abreListas()
{
    // The active payment conditions that are not purchase-only.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO WHERE ATIVO = 'S' "
                                                "AND TIPO <> 'V' ORDER BY NOME"));
    while (q.next())
        for (QComboBox* c : {dblcbPlano, dblcbPlano2}) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    dblPreco->addItem(QString(), 0);
    QSqlQuery taxas = dmSYS->Executa(QStringLiteral("SELECT CODTAXA, NOME FROM EST_TAXA ORDER BY NOME"));
    while (taxas.next()) dblPreco->addItem(taxas.value(1).toString().trimmed(), taxas.value(0).toInt());
    dblTipoEvento->addItem(QString(), 0);
    QSqlQuery tiposEvento = dmSYS->Executa(QStringLiteral("SELECT CODTIPOEVENTO, NOME FROM PRO_TIPOEVENTO ORDER BY NOME"));
    while (tiposEvento.next()) dblTipoEvento->addItem(tiposEvento.value(1).toString().trimmed(), tiposEvento.value(0).toInt());
    QSqlQuery documentos = dmSYS->Executa(QStringLiteral("SELECT CODTIPODOCUMENTO, NOME FROM GER_TIPODOCUMENTO ORDER BY NOME"));
    while (documentos.next()) dblTpDocumento->addItem(documentos.value(1).toString().trimmed(), documentos.value(0).toInt());
    // The print box: due dates for a sale left to be invoiced, or the walk-in vehicle instead.
    const bool vencimentos = !ligado("VE_FATURA_VRAPIDA") && ligado("VE_VENC_AVULSO_VRAP");
    pnPlaca->setVisible(ligado("VE_PEDIR_DADOSVEIC"));
    pnVencimentos->setVisible(vencimentos && !ligado("VE_PEDIR_DADOSVEIC"));
    connect(dblcbPlano2, qOverload<int>(&QComboBox::activated), this, [this] { HabilitaVencimentos(); });
    connect(dblcbPlano, qOverload<int>(&QComboBox::activated), this, [this] {
        selecionaCondicao(dblcbPlano2, dblcbPlano->currentData().toInt());
        HabilitaVencimentos();
    });
}
