/*
 * Builds the header of a sale note or quote as one widget: identification, customer and payment,
 * with the editors bound to the current record of dmENS's datasets. The constructor calls the
 * three builders in a fixed order, because the payment part places two widgets that the
 * identification part creates. Parameters and the line of business decide which rows show and how
 * some are captioned; rows that do not apply are hidden but still built, so their members stay
 * valid. No signal is connected here: the buttons, the customer choice and the unbound boxes wait
 * for code that uses the members. dmENS must exist beforehand, as it is used without a test.
 */
#include "sales/formVendaCabecalho.h"

#include "framework/Parametros.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "sales/ComponentesVenda.h"
#include "sales/RegrasVenda.h"
#include "stock/dmENS.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <tuple>

namespace {

// A look-up box with its register button beside it.
QHBoxLayout* comCadastro(QWidget* dono, QWidget* caixaCodigo, QPushButton* b)
{
    // The layout is returned without a parent, so the caller must add it to another layout, which
    // then takes ownership. The box gets the stretch, while the button keeps its 26 pixels.
    auto* l = new QHBoxLayout;
    l->setSpacing(2);
    l->addWidget(caixaCodigo, 1);
    b->setParent(dono);
    b->setFixedWidth(26);
    l->addWidget(b);
    return l;
}

// Whether the header shows the note's payment form. Its notebook shows the payment-form page with
// VE_FORMA_NV (a consignment note with the special cash discount, and a sale note asked for its
// quotes, show their own pages instead) and always while the condition is kept at closing
// (VE_ACESSA_COND_FECH off): the form is then chosen here, not in the instalments.
bool formaPagamentoNaNota(ModoNota modo)
{
    // The first test that decides wins. With VE_ACESSA_COND_FECH off the answer is true whatever
    // the rest say. With it and VE_FORMA_NV on, outside the consignment case, VE_PEDE_ORCTO on
    // gives false for ModoNota::Venda but true for ModoNota::Orcamento.
    if (!PegaParametro(QStringLiteral("VE_ACESSA_COND_FECH")).Ligado()) return true;
    if (!PegaParametro(QStringLiteral("VE_FORMA_NV")).Ligado()) return false;
    if (RamoConsignado() && PegaParametro(QStringLiteral("VE_DESC_ADIC")).Ligado()) return false;
    return !(modo == ModoNota::Venda && PegaParametro(QStringLiteral("VE_PEDE_ORCTO")).Ligado());
}

} // namespace

// Two rows, so the window keeps its width: the note's kind, number and staff beside its linked
// numbers and payment; under them the customer.
TpnCabecalhoNota::TpnCabecalhoNota(QWidget* dono, ModoNota modo, const ListasCabecalhoVenda& listas) : QWidget(dono)
{
    setObjectName(QStringLiteral("pnCabecalho"));
    QWidget* cabecalho = this;
    auto* linhas = new QVBoxLayout(cabecalho);
    linhas->setContentsMargins(0, 0, 0, 0);
    auto* linha1 = new QHBoxLayout;
    auto* linha2 = new QHBoxLayout;
    linhas->addLayout(linha1);
    linhas->addLayout(linha2);
    // Must run before montaPagamento, which places lblNumOrcamento and eNumOrcamento made in here.
    linha1->addLayout(montaIdentificacao(modo == ModoNota::Orcamento, listas), 1);
    dbrCliCad = new QGroupBox(QStringLiteral("Cliente Cadastrado?"), cabecalho);
    dbrCliCad->setObjectName(QStringLiteral("dbrCliCad"));
    auto* rl = new QHBoxLayout(dbrCliCad);
    // Sharing the group box as parent makes the two buttons exclusive. Neither is checked here, so
    // the starting choice is left to the code that uses the header.
    rbCliSim = new QRadioButton(QStringLiteral("Sim"), dbrCliCad);
    rbCliSim->setObjectName(QStringLiteral("rbCliSim"));
    rbCliNao = new QRadioButton(QStringLiteral("Não"), dbrCliCad);
    rbCliNao->setObjectName(QStringLiteral("rbCliNao"));
    rl->addWidget(rbCliSim);
    rl->addWidget(rbCliNao);
    linha2->addWidget(dbrCliCad);
    linha2->addWidget(montaCliente(listas), 1);
    // Called last although it fills the right half of the first row. Qt's default Tab order
    // follows creation, so the customer's fields come before the payment ones.
    linha1->addLayout(montaPagamento(modo, listas), 1);
}

// The note's kind, number, consignment dates, receptionist and seller.
QFormLayout* TpnCabecalhoNota::montaIdentificacao(bool orcamento, const ListasCabecalhoVenda& listas)
{
    QWidget* cabecalho = this;
    auto* f1 = new QFormLayout;
    dblcbTipoLan = new DBLookupComboBox(cabecalho);
    dblcbTipoLan->setObjectName(QStringLiteral("dblcbTipoLan"));
    // setLista takes the list, its key column and the column shown; setCampo takes the dataset and
    // the field that holds the key. The two names may differ, as with ID_FUNCIONARIO and
    // ID_USRVENDEDOR below.
    dblcbTipoLan->setLista(listas.tipos, QStringLiteral("CODTIPONOTA"), QStringLiteral("NOME"));
    dblcbTipoLan->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("CODTIPONOTA"));
    dblcbTipoLan->setMinimumWidth(160);
    sbLancto = BotaoNota(cabecalho, "sbLancto", QStringLiteral("..."), QStringLiteral("Cadastro de Tipo de Lançamento"));
    sbLancto->setFixedWidth(26);
    auto* tipo = new QHBoxLayout;
    tipo->setSpacing(2);
    tipo->addWidget(dblcbTipoLan, 1);
    tipo->addWidget(sbLancto);
    f1->addRow(QStringLiteral("Tipo de Lançamento:"), tipo);
    dbeNumero = new DBEdit(cabecalho);
    dbeNumero->setObjectName(QStringLiteral("dbeNumero"));
    dbeNumero->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("NUMERO"));
    dbeNumero->setFixedWidth(110);
    // The linked numbers: the quotes a sale note was copied from, or the note a quote became.
    eNumOrcamento = CaixaVenda(cabecalho, "eNumOrcamento");
    eNumOrcamento->setReadOnly(true);
    // Tab passes over this read-only box, while a click can still focus it to select and copy the
    // numbers.
    eNumOrcamento->setFocusPolicy(Qt::ClickFocus);
    SetTag(eNumOrcamento, -1);
    // The label and its box are only created here; montaPagamento adds them to its own form. The
    // caption depends on the mode: a quote shows the note it became, a note the quotes it came
    // from.
    lblNumOrcamento = new QLabel(orcamento ? QStringLiteral("Nota Gerada:") : QStringLiteral("Orçamento(s) de Origem:"), cabecalho);
    lblNumOrcamento->setObjectName(QStringLiteral("lblNumOrcamento"));
    lblNumOrcamento->setBuddy(eNumOrcamento);
    f1->addRow(QStringLiteral("Número:"), dbeNumero);
    // A consignment note's balance and settlement dates.
    pnConsignacao = new QWidget(cabecalho);
    pnConsignacao->setObjectName(QStringLiteral("pnConsignacao"));
    auto* cl = new QHBoxLayout(pnConsignacao);
    cl->setContentsMargins(0, 0, 0, 0);
    // The tuples hold the addresses of the two member pointers, so the loop assigns the members
    // themselves through *editor.
    for (auto [editor, nome, rotulo] : {std::tuple{&eDtBalanco, "eDtBalanco", QStringLiteral("Dt.Balanço:")},
                                        std::tuple{&eDtAcerto, "eDtAcerto", QStringLiteral("Dt.Acerto:")}}) {
        *editor = CaixaVenda(pnConsignacao, nome, 80);
        (*editor)->setReadOnly(true);
        SetTag(*editor, -1);
        auto* l = new QLabel(rotulo, pnConsignacao);
        l->setBuddy(*editor);
        cl->addWidget(l);
        cl->addWidget(*editor);
    }
    cl->addStretch();
    f1->addRow(pnConsignacao);
    // The match is case-sensitive and may fall anywhere in the text. In other lines of business
    // the panel is hidden, but its two date boxes exist and can still be filled.
    pnConsignacao->setVisible(PegaRamoAtividade().contains(QStringLiteral("CONSIGNADA")));
    // Receptionist and seller: users, by nickname. A vehicle workshop may keep the vehicle's brand
    // in the receptionist's place.
    const bool marca = listas.marcas != nullptr;
    dblRecep = new DBLookupComboBox(cabecalho);
    dblRecep->setObjectName(QStringLiteral("dblRecep"));
    // A null listas.marcas is the switch: with a brand list the box writes CODMARCA, without one
    // ID_USRABRIU. The member is dblRecep in both cases, so code that uses it must not assume that
    // it holds a user. The caption and the button's hint below follow the same flag.
    if (marca) {
        dblRecep->setLista(listas.marcas, QStringLiteral("CODMARCA"), QStringLiteral("NOME"));
        dblRecep->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("CODMARCA"));
    } else {
        dblRecep->setLista(listas.usuarios, QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("APELIDO"));
        dblRecep->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("ID_USRABRIU"));
    }
    sbRecep = BotaoNota(cabecalho, "sbRecep", QStringLiteral("..."), marca ? QStringLiteral("Cadastro de Marcas") : QStringLiteral("Cadastro de Usuários"));
    f1->addRow(marca ? QStringLiteral("Marca:") : QStringLiteral("Recepcionista:"), comCadastro(cabecalho, dblRecep, sbRecep));
    dblVendedor = new DBLookupComboBox(cabecalho);
    dblVendedor->setObjectName(QStringLiteral("dblVendedor"));
    dblVendedor->setLista(listas.usuarios, QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("APELIDO"));
    dblVendedor->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("ID_USRVENDEDOR"));
    sbVendedor = BotaoNota(cabecalho, "sbVendedor", QStringLiteral("..."), QStringLiteral("Cadastro de Usuários"));
    // Only the caption changes with EmpresaAtendente(); the box writes ID_USRVENDEDOR either way.
    lblVendedor = new QLabel(EmpresaAtendente() ? QStringLiteral("Atendente:") : QStringLiteral("Vendedor:"), cabecalho);
    lblVendedor->setObjectName(QStringLiteral("lblVendedor"));
    lblVendedor->setBuddy(dblVendedor);
    f1->addRow(lblVendedor, comCadastro(cabecalho, dblVendedor, sbVendedor));
    return f1;
}

// Builds both pages at once. QStackedWidget shows the first page added, so the registered customer
// is page 0 and the starting one, and the walk-in customer is page 1; other code that switches by
// index depends on this order.
QWidget* TpnCabecalhoNota::montaCliente(const ListasCabecalhoVenda& listas)
{
    QWidget* cabecalho = this;
    // The customer notebook: a registered customer (code, name, buyer) or a walk-in one typed on the note.
    pcCliente = new QStackedWidget(cabecalho);
    pcCliente->setObjectName(QStringLiteral("pcCliente"));
    auto* pagCadastrado = new QWidget(pcCliente);
    auto* fc = new QFormLayout(pagCadastrado);
    fc->setContentsMargins(0, 0, 0, 0);
    auto* cli = new QHBoxLayout;
    // Unlike the buyer below, the code box and the name label are not bound to a field here:
    // whoever sets the customer must fill both.
    edtCliente = CaixaVenda(pagCadastrado, "edtCliente", 90);
    lblNomeCliente = new QLabel(pagCadastrado);
    lblNomeCliente->setObjectName(QStringLiteral("lblNomeCliente"));
    lblNomeCliente->setMinimumWidth(260);
    sbClifor = BotaoNota(pagCadastrado, "sbClifor", QStringLiteral("..."), QStringLiteral("Cadastro de Cliente"));
    sbClifor->setFixedWidth(26);
    cli->setSpacing(2);
    cli->addWidget(edtCliente);
    cli->addWidget(sbClifor);
    cli->addWidget(lblNomeCliente, 1);
    fc->addRow(QStringLiteral("Cliente:"), cli);
    dbeComprador = new DBEdit(pagCadastrado);
    dbeComprador->setObjectName(QStringLiteral("dbeComprador"));
    dbeComprador->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("COMPRADOR"));
    // The buyer's caption can be replaced by a parameter. Blank text, even if it is only spaces,
    // falls back to "Comprador:"; other text is shown trimmed and gets no colon added.
    const QString tituloComprador = PegaParametro(QStringLiteral("VE_NOME_CAMPO_COMPRA")).Texto().trimmed();
    SpeedButton11 = BotaoNota(pagCadastrado, "SpeedButton11", QStringLiteral("..."), QStringLiteral("Alterar nome do comprador"));
    fc->addRow(tituloComprador.isEmpty() ? QStringLiteral("Comprador:") : tituloComprador, comCadastro(pagCadastrado, dbeComprador, SpeedButton11));
    pcCliente->addWidget(pagCadastrado);
    auto* pagAvulso = new QWidget(pcCliente);
    auto* fa = new QGridLayout(pagAvulso);
    fa->setContentsMargins(0, 0, 0, 0);
    // The walk-in customer has a dataset of its own; the fields of this page do not go into the
    // note's record.
    DataSet* avulso = dmENS->cdsClienteAvulso;
    // Makes one bound field with its label at column col and the editor at col + 1, so a row holds
    // pairs at 0, 2 and 4. For dbeNumeroA, row 1 and col 2, the label lands in column 2 and the
    // box in column 3. A largura of 0 leaves the width to the layout, and a cadastro button is put
    // beside the editor in the same cell.
    auto campoAvulso = [&](const char* nome, const char* coluna, const QString& rotulo, int linha, int col, int largura = 0,
                           QPushButton* cadastro = nullptr) {
        auto* e = new DBEdit(pagAvulso);
        e->setObjectName(QLatin1String(nome));
        e->setCampo(avulso, QLatin1String(coluna));
        if (largura > 0) e->setFixedWidth(largura);
        auto* l = new QLabel(rotulo, pagAvulso);
        l->setBuddy(e);
        fa->addWidget(l, linha, col);
        if (cadastro) fa->addLayout(comCadastro(pagAvulso, e, cadastro), linha, col + 1);
        else fa->addWidget(e, linha, col + 1);
        // Collects the editors of the page, so that they can be handled together. The order is
        // that of the calls, not of the grid: CEP, in row 0, comes after Compl., in row 1.
        camposAvulso << e;
        return e;
    };
    campoAvulso("dbeNomeA", "NOME", QStringLiteral("Nome:"), 0, 0);
    // Made before the call that receives it, since campoAvulso needs the button to build the cell.
    sbRua = BotaoNota(pagAvulso, "sbRua", QStringLiteral("..."), QStringLiteral("Cadastro de Logradouro"));
    dbeRuaA = campoAvulso("dbeRuaA", "LOGRADOURO", QStringLiteral("Endereço:"), 1, 0, 0, sbRua);
    dbeNumeroA = campoAvulso("dbeNumeroA", "NUMERO", QStringLiteral("Nº:"), 1, 2, 60);
    campoAvulso("dbeComplementoA", "COMPLEMENTO", QStringLiteral("Compl.:"), 1, 4, 80);
    campoAvulso("dbeCepA", "CEP", QStringLiteral("CEP:"), 0, 2, 80);
    campoAvulso("dbeTelefoneA", "TELEFONE", QStringLiteral("Fone:"), 0, 4, 110);
    campoAvulso("dbeCelularA", "CELULAR", QStringLiteral("Celular:"), 2, 4, 110);
    dblBairro = new DBLookupComboBox(pagAvulso);
    dblBairro->setObjectName(QStringLiteral("dblBairro"));
    dblBairro->setLista(listas.bairros, QStringLiteral("CODBAIRRO"), QStringLiteral("NOME"));
    dblBairro->setCampo(avulso, QStringLiteral("CODBAIRRO"));
    dblCidade = new DBLookupComboBox(pagAvulso);
    dblCidade->setObjectName(QStringLiteral("dblCidade"));
    dblCidade->setLista(listas.cidades, QStringLiteral("CODCIDADE"), QStringLiteral("NOME"));
    dblCidade->setCampo(avulso, QStringLiteral("CODCIDADE"));
    lblUF = new QLabel(pagAvulso);
    lblUF->setObjectName(QStringLiteral("lblUF"));
    auto* lb = new QLabel(QStringLiteral("Bairro:"), pagAvulso);
    lb->setBuddy(dblBairro);
    auto* lc = new QLabel(QStringLiteral("Cidade:"), pagAvulso);
    lc->setBuddy(dblCidade);
    sbBairro = BotaoNota(pagAvulso, "sbBairro", QStringLiteral("..."), QStringLiteral("Cadastro de Bairro"));
    sbCidade = BotaoNota(pagAvulso, "sbCidade", QStringLiteral("..."), QStringLiteral("Cadastro de Cidade"));
    fa->addWidget(lb, 2, 0);
    fa->addLayout(comCadastro(pagAvulso, dblBairro, sbBairro), 2, 1);
    // The returned layout is kept in a variable because the state label goes in the same cell,
    // after the register button. lblUF starts empty and is not bound to a field.
    auto* cidade = comCadastro(pagAvulso, dblCidade, sbCidade);
    cidade->addWidget(lblUF);
    fa->addWidget(lc, 3, 0);
    fa->addLayout(cidade, 3, 1);
    // The two look-ups are not made by campoAvulso, so they must be added by hand; without this,
    // code that runs over camposAvulso would miss the district and the city.
    camposAvulso << dblBairro << dblCidade;
    pcCliente->addWidget(pagAvulso);
    return pcCliente;
}

// The linked numbers, the payment plan, the price table and the payment form.
QFormLayout* TpnCabecalhoNota::montaPagamento(ModoNota modo, const ListasCabecalhoVenda& listas)
{
    QWidget* cabecalho = this;
    auto* f2 = new QFormLayout;
    // Both widgets come from montaIdentificacao. Adding them here puts the linked numbers at the
    // top of the right-hand form.
    f2->addRow(lblNumOrcamento, eNumOrcamento);
    auto* pagamento = new QHBoxLayout;
    dblcbPlano = new DBLookupComboBox(cabecalho);
    dblcbPlano->setObjectName(QStringLiteral("dblcbPlano"));
    dblcbPlano->setLista(listas.condicoes, QStringLiteral("CODCONDICAOPAGAMENTO"), QStringLiteral("NOME"));
    dblcbPlano->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("CODCONDICAOPAGAMENTO"));
    dblcbPlano->setMinimumWidth(160);
    dbFormaPagamento = new DBLookupComboBox(cabecalho);
    dbFormaPagamento->setObjectName(QStringLiteral("dbFormaPagamento"));
    dbFormaPagamento->setLista(listas.formas, QStringLiteral("CODFORMAPAGAMENTO"), QStringLiteral("NOME"));
    dbFormaPagamento->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("CODFORMAPAGAMENTO"));
    dbFormaPagamento->setMinimumWidth(140);
    // The note's price table (surcharge rate): only where the prices follow a table rather than
    // the condition; without it the condition box takes the room.
    dblPreco = new DBLookupComboBox(cabecalho);
    dblPreco->setObjectName(QStringLiteral("dblPreco"));
    // The price box is filled and bound even when its row is hidden below, so code that uses
    // dblPreco needs no test for null.
    dblPreco->setLista(listas.taxas, QStringLiteral("CODTAXA"), QStringLiteral("NOME"));
    dblPreco->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("CODTAXA"));
    dblPreco->setMinimumWidth(90);
    auto* rotuloPreco = new QLabel(QStringLiteral("Preço:"), cabecalho);
    rotuloPreco->setBuddy(dblPreco);
    pagamento->addWidget(dblcbPlano, 1);
    sbPlano = BotaoNota(cabecalho, "sbPlano", QStringLiteral("..."), QStringLiteral("Cadastro de Plano de Pagamento"));
    sbPlano->setFixedWidth(26);
    pagamento->addWidget(sbPlano);
    f2->addRow(QStringLiteral("Plano de Pagamento:"), pagamento);
    f2->addRow(rotuloPreco, dblPreco);
    auto* rotuloForma = new QLabel(QStringLiteral("Espécie:"), cabecalho);
    rotuloForma->setBuddy(dbFormaPagamento);
    f2->addRow(rotuloForma, dbFormaPagamento);
    // Hiding the row takes away the label together with the box. The condition's minimum width
    // then grows from the 160 set above to 219.
    if (!PegaParametro(QStringLiteral("VE_TAXA_AVULSA")).Ligado()) {
        f2->setRowVisible(dblPreco, false);
        dblcbPlano->setMinimumWidth(219);
    }
    // As with the price, the row is hidden rather than left out: dbFormaPagamento stays bound to
    // CODFORMAPAGAMENTO. The parameters are read once, while the header is built, so a later
    // change does not show in this header.
    f2->setRowVisible(dbFormaPagamento, formaPagamentoNaNota(modo));
    // The form box was created before the price box but stands below it, so by default Tab would
    // go from plan to form and then back up to price. The two calls form a chain, the second
    // starting where the first ended, and give plan, price, form. A hidden box is skipped by Tab.
    setTabOrder(dblcbPlano, dblPreco);
    setTabOrder(dblPreco, dbFormaPagamento);
    return f2;
}
