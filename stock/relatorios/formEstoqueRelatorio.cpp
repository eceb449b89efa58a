/*
 * Shows the filter window of the product list and turns its choices into a report. The widgets are
 * gathered into one Filtro, which drives both the query that opens the rows and the choice of
 * columns. From there the print handler takes one of two routes: three models tag the fields of
 * the open list and go to the text report, while the others get a page layout that is previewed
 * or, for the Excel button, preceded by the column export, and end in a comma-separated copy.
 * Location filters are held twice, as rows of a list box and as a vector, and the add and delete
 * code must treat both alike. A static initialiser at the end puts the window on the menu.
 */
#include "stock/relatorios/formEstoqueRelatorio.h"

#include "framework/FonteDataSet.h"
#include "framework/MenuPrincipal.h"
#include "framework/ModeloRelatorio.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeExportarExcel.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/Exportacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace JanelaRelatorioEstoque;
using namespace RelacaoMercadorias;


// Builds the three filter tabs and the button row, then connects the signals and installs the
// event filter. The position of an entry in most of these combos is its meaning: filtro() passes
// indexes on or casts them to enumerations, so inserting or reordering entries changes what is
// queried unless the matching code changes too.
TformEstoqueRelatorio::TformEstoqueRelatorio(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueRelatorio"));
    setWindowTitle(QStringLiteral("Relatório das Mercadorias"));
    auto* v = new QVBoxLayout(this);
    abas = new QTabWidget(this);
    auto* geral = new QWidget(abas);
    auto* f = new QFormLayout(geral);
    // The position is cast to Ordem in filtro(), and the last argument makes "Descrição" (index 1)
    // the starting order.
    cbOrdem = Opcoes(geral, "cbOrdem", {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Referência"),
                                      QStringLiteral("Saldo de Estoque"), QStringLiteral("Localização/Descrição"),
                                      QStringLiteral("Localização/Código"), QStringLiteral("Markup (Somente Rel.Markup)")}, 1);
    cbEstoque = Opcoes(geral, "cbEstoque", {QStringLiteral("Somente Estoque Positivo"), QStringLiteral("Somente Estoque Negativo"),
                                          QStringLiteral("Somente Estoque Zerado"), QStringLiteral("Somente Estoque menor que o Mínimo"),
                                          QStringLiteral("Somente Estoque maior  que o Máximo"), QStringLiteral("Todas as Mercadorias")});
    // The index is compared with the model constants, such as Completo or ComMarkup, in the
    // layout, the totals and the choice between text and page report.
    cbModelo = Opcoes(geral, "cbModelo", {QStringLiteral("Completo: (Estoque, Preço Venda e Preço Custo)"),
                                        QStringLiteral("Simples: (Estoque, Preço de Venda)"),
                                        QStringLiteral("Para Balanço: (Estoque, Preço Venda, Conferência)"),
                                        QStringLiteral("Para Balanço: (Preço Venda, Conferência)"),
                                        QStringLiteral("Conferência de Reajuste de Preços"),
                                        QStringLiteral("Relatório Consignação (Estoque + Saldo Consignado)"),
                                        QStringLiteral("Relatório Consignação (Somente Saldo Consignado)"),
                                        QStringLiteral("Relatório com diferença de Saldo"), QStringLiteral("Relatório com Markup")});
    cbStatus = Opcoes(geral, "cbStatus", {QStringLiteral("Somente Ativas"), QStringLiteral("Somente Inativas"), QStringLiteral("Ativas/Inativas")});
    cbTipoProduto = Opcoes(geral, "cbTipoProduto", {QStringLiteral("Para Revenda"), QStringLiteral("Consumo/Outros"), QStringLiteral("Todos")});
    cbSegundaColuna = Opcoes(geral, "cbSegundaColuna", {QStringLiteral("Referência"), QStringLiteral("Fabricante"), QStringLiteral("Cód.Sistema")});
    // Each lookup query selects the key first and the name second. filtro() reads some of these
    // combos by name and others by key, so both columns are needed.
    DblGrupo = ListaCadastro(geral, "DblGrupo", QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"));
    DblSubgrupo = ListaCadastro(geral, "DblSubgrupo", QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO ORDER BY NOME"));
    DblFab = ListaCadastro(geral, "DblFab", QStringLiteral("SELECT CODFABRICANTE, NOME FROM EST_FABRICANTE ORDER BY NOME"));
    dblClas1 = ListaCadastro(geral, "dblClas1", QStringLiteral("SELECT CODCLASSIFICACAO1, NOME FROM EST_CLASSIFICACAO1 ORDER BY NOME"));
    dblClas2 = ListaCadastro(geral, "dblClas2", QStringLiteral("SELECT CODCLASSIFICACAO2, NOME FROM EST_CLASSIFICACAO2 ORDER BY NOME"));
    eCli = Nomeado(new QLineEdit(geral), "eCli");
    m_fornecedor = new CampoFornecedor(eCli);
    f->addRow(QStringLiteral("Ordem:"), cbOrdem);
    f->addRow(QStringLiteral("Filtrar:"), cbEstoque);
    f->addRow(QStringLiteral("Modelo do Relatório"), cbModelo);
    f->addRow(QStringLiteral("Status Produto:"), cbStatus);
    f->addRow(QStringLiteral("Tipo de Produto:"), cbTipoProduto);
    f->addRow(QStringLiteral("2ª coluna:"), cbSegundaColuna);
    f->addRow(QStringLiteral("Grupo:"), DblGrupo);
    f->addRow(QStringLiteral("Subgrupo:"), DblSubgrupo);
    f->addRow(QStringLiteral("Fabricante:"), DblFab);
    f->addRow(QStringLiteral("Classificação 1:"), dblClas1);
    f->addRow(QStringLiteral("Classificação 2:"), dblClas2);
    f->addRow(QStringLiteral("Fornecedor:"), eCli);
    chbGrupo = Marca(geral, "chbGrupo", QStringLiteral("Agrupar por Grupo"), true);
    chbSubgrupo = Marca(geral, "chbSubgrupo", QStringLiteral("Agrupar por Subgrupo"), true);
    chbTotaliza = Marca(geral, "chbTotaliza", QStringLiteral("Totalizar Valores do Estoque no final do Relatório"), true);
    chbAplicacao = Marca(geral, "chbAplicacao", QStringLiteral("Sair Aplicação"), false);
    for (QCheckBox* c : {chbGrupo, chbSubgrupo, chbTotaliza, chbAplicacao}) f->addRow(c);
    gbGrade = Nomeado(new QGroupBox(QStringLiteral("Grade:"), geral), "gbGrade");
    auto* fg = new QFormLayout(gbGrade);
    chbGrade = Marca(gbGrade, "chbGrade", QStringLiteral("Separar por Grade (Cor e Tamanho)"), false);
    dblCor = ListaCadastro(gbGrade, "dblCor", QStringLiteral("SELECT CODCOR, NOME FROM EST_COR ORDER BY NOME"));
    dblTam = ListaCadastro(gbGrade, "dblTam", QStringLiteral("SELECT CODTAMANHO, NOME FROM EST_TAMANHO ORDER BY NOME"));
    fg->addRow(chbGrade);
    fg->addRow(QStringLiteral("Cor"), dblCor);
    fg->addRow(QStringLiteral("Tamanho"), dblTam);
    f->addRow(gbGrade);
    // Only a shop that keeps stock by grade may split the list by it.
    m_trabalhaGrade = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    // The parameter is kept in a member because cbModeloExit() sets the enabled state again
    // whenever the model changes. The state itself matters: filtro() ignores the split check box
    // while the group box is disabled.
    gbGrade->setEnabled(m_trabalhaGrade);
    abas->addTab(geral, QStringLiteral("Filtros"));

    auto* local = new QWidget(abas);
    auto* fl = new QFormLayout(local);
    // A null or blank abbreviation falls back to the full name, so the entry has text to show.
    // btnIncluiClick() may copy that text into the rows of lbLoc.
    dblTipoLocalizacao = ListaCadastro(local, "dblTipoLocalizacao",
                                       QStringLiteral("SELECT CODLOCALIZACAO, COALESCE(NULLIF(TRIM(ABREVIACAO), ''), NOME) FROM EST_LOCALIZACAO "
                                                      "ORDER BY CODLOCALIZACAO"));
    edtValor = Nomeado(new QLineEdit(local), "edtValor");
    btnInclui = Nomeado(new QPushButton(QStringLiteral("+"), local), "btnInclui");
    auto* valor = new QHBoxLayout;
    valor->addWidget(edtValor, 1);
    valor->addWidget(btnInclui);
    lbLoc = Nomeado(new QListWidget(local), "lbLoc");
    // Sorting means that a row's number need not match the entry's place in m_localizacoes, which
    // stays in order of insertion. Deletion therefore looks the entry up by its content and not by
    // its row.
    lbLoc->setSortingEnabled(true);
    cbTipoPesquisa = Opcoes(local, "cbTipoPesquisa", {QStringLiteral("a) igual"), QStringLiteral("b) começa"), QStringLiteral("c) contenha")});
    cbPresenca = Opcoes(local, "cbPresenca", {QStringLiteral("Mercadorias com ou sem localização"), QStringLiteral("Somente com localização"),
                                            QStringLiteral("Somente sem localização")});
    fl->addRow(QStringLiteral("Tipo de Localização"), dblTipoLocalizacao);
    fl->addRow(QStringLiteral("Valor"), valor);
    fl->addRow(QStringLiteral("Tipo de pesquisa"), cbTipoPesquisa);
    fl->addRow(lbLoc);
    fl->addRow(QStringLiteral("Localização"), cbPresenca);
    abas->addTab(local, QStringLiteral("Localização"));

    auto* reajuste = new QWidget(abas);
    auto* fr = new QFormLayout(reajuste);
    cbTipoPreco = Opcoes(reajuste, "cbTipoPreco", {QStringLiteral("Preço de Custo"), QStringLiteral("Preço de Venda")}, 1);
    // Both ends of the period start from DataServidor(), so an untouched tab covers the current
    // date as that call gives it, not an open range.
    edtDtInicial = Nomeado(new QDateEdit(DataServidor(), reajuste), "edtDtInicial");
    edtDtFinal = Nomeado(new QDateEdit(DataServidor(), reajuste), "edtDtFinal");
    for (QDateEdit* d : {edtDtInicial, edtDtFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    fr->addRow(QStringLiteral("Tipo de Preço"), cbTipoPreco);
    fr->addRow(QStringLiteral("Dt.Inicial"), edtDtInicial);
    fr->addRow(QStringLiteral("Dt.Final"), edtDtFinal);
    fr->addRow(new QLabel(QStringLiteral("Filtro válido somente para modelo de relatório:\nConferência de Reajuste de Preços"), reajuste));
    abas->addTab(reajuste, QStringLiteral("Reajuste"));
    v->addWidget(abas, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    BtnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "BtnImprimir");
    btnExcel = Nomeado(new QPushButton(QStringLiteral("&Excel"), this), "btnExcel");
    BtnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "BtnFechar");
    // In a QDialog, push buttons are auto-default and Enter would click one of them. Turning that
    // off leaves Enter free for EnterComoTab(). The "+" button needs the same treatment but
    // already sits beside its value field, so it is kept out of the bottom row.
    for (QPushButton* b : {BtnImprimir, btnExcel, BtnFechar, btnInclui}) {
        b->setAutoDefault(false);
        if (b != btnInclui) botoes->addWidget(b);
    }
    v->addLayout(botoes);
    // Print and Excel share one handler and differ in its flag alone, so a change to the filter or
    // the layout reaches both.
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BtnImprimirClick(false); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BtnImprimirClick(true); }); });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::close);
    connect(btnInclui, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnIncluiClick(); }); });
    // The three combos are watched for loss of focus and the list for the Delete key;
    // eventFilter() sees no events of other widgets unless they are added here.
    for (QWidget* w : {static_cast<QWidget*>(cbModelo), static_cast<QWidget*>(cbEstoque), static_cast<QWidget*>(cbOrdem),
                       static_cast<QWidget*>(lbLoc)})
        w->installEventFilter(this);
    EnterComoTab(this);
    resize(420, std::max(597, sizeHint().height()));
}

// Stands in for the exit events of the combos and the Delete key of the location list. Focus
// changes are still passed to the base class so that the widgets handle them as usual; a Delete
// that removed a row is consumed by returning true.
bool TformEstoqueRelatorio::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        // Leaving the stock combo runs the model's handler too, so that a stock choice made after
        // the model is held to the same rule.
        if (alvo == cbModelo || alvo == cbEstoque) cbModeloExit();
        if (alvo == cbOrdem) cbOrdemExit();
    }
    if (alvo == lbLoc && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete && lbLoc->currentItem()) {
        const int linha = lbLoc->currentRow();
        const QString texto = lbLoc->item(linha)->text();
        // takeItem() hands ownership of the item to the caller, so it must be deleted here. The
        // text was copied beforehand because the search below still needs it.
        delete lbLoc->takeItem(linha);
        // Takes the row's text apart in the format btnIncluiClick() writes, so the two must change
        // together. For "b03 - Rua:A12" the first character gives search 'b', the next two digits
        // give type 3, and what follows the last colon gives value "A12". The loop stops after one
        // erase: the iterator is no longer valid, and if the same filter was added twice its other
        // row still needs its entry.
        for (auto it = m_localizacoes.begin(); it != m_localizacoes.end(); ++it)
            if (it->valor == texto.section(QStringLiteral(" - "), 1).section(QLatin1Char(':'), -1) &&
                it->tipo == texto.mid(1, 2).toInt() && it->busca == texto[0].toLatin1()) {
                m_localizacoes.erase(it);
                break;
            }
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

// Models 5, 6 and 7 list every product whatever its stock.
void TformEstoqueRelatorio::cbModeloExit()
{
    const int m = cbModelo->currentIndex();
    if (m == Consignacao || m == SoConsignado || m == DiferencaSaldo) cbEstoque->setCurrentIndex(0);
    // The markup model cannot be split by grade. Disabling the box is enough, even if its check
    // mark stays on, because filtro() tests the enabled state as well.
    gbGrade->setEnabled(m_trabalhaGrade && m != ComMarkup);
}

// Ordering by markup scatters the products of a group over the list, and since the page layout
// starts a new heading whenever the group key changes, grouping would repeat headings throughout.
// Both grouping boxes are therefore cleared.
void TformEstoqueRelatorio::cbOrdemExit()
{
    if (cbOrdem->currentIndex() == int(Ordem::Markup)) {
        chbGrupo->setChecked(false);
        chbSubgrupo->setChecked(false);
    }
}

// Adds one location filter to the visible list and to the vector that filtro() copies. The row's
// text is more than display: the Delete handling in eventFilter() parses it to find the vector
// entry.
void TformEstoqueRelatorio::btnIncluiClick()
{
    const QString valor = edtValor->text().trimmed();
    const int tipo = Chave(dblTipoLocalizacao);
    // A blank value or a type without a positive key is ignored without a message, and the fields
    // keep what was typed.
    if (valor.isEmpty() || tipo <= 0) return;
    // The letter follows the combo's position: 0 gives 'a' (equal), 1 gives 'b' (begins with) and
    // 2 gives 'c' (contains), matching the letters in the entries' labels.
    const char busca = char('a' + cbTipoPesquisa->currentIndex());
    // The type is padded to two digits because the deletion code reads exactly two characters
    // after the letter. Search 'b' with type 3 gives "b03 - ".
    QString texto = QLatin1Char(busca) + QStringLiteral("%1").arg(tipo, 2, 10, QLatin1Char('0')) + QStringLiteral(" - ");
    // The type's name is added when the combo holds more than two entries. The colon after it is
    // what lets the deletion code separate name and value.
    if (dblTipoLocalizacao->count() > 2) texto += dblTipoLocalizacao->currentText() + QLatin1Char(':');
    lbLoc->addItem(texto + valor);
    m_localizacoes.push_back({busca, tipo, valor});
    edtValor->clear();
    dblTipoLocalizacao->setCurrentIndex(0);
    dblTipoLocalizacao->setFocus();
}

// Takes a snapshot of the window, so the query and the layout work from the same choices. Group,
// subgroup, manufacturer and supplier go by name, while classifications, colour and size go by
// key.
Filtro TformEstoqueRelatorio::filtro() const
{
    Filtro f;
    f.modelo = cbModelo->currentIndex();
    f.ordem = Ordem(cbOrdem->currentIndex());
    f.estoque = Estoque(cbEstoque->currentIndex());
    f.status = cbStatus->currentIndex();
    f.tipoProduto = cbTipoProduto->currentIndex();
    f.segundaColuna = cbSegundaColuna->currentIndex();
    f.grupo = Nome(DblGrupo);
    f.subgrupo = Nome(DblSubgrupo);
    f.fabricante = Nome(DblFab);
    f.fornecedor = m_fornecedor->Nome();
    f.classificacao1 = Chave(dblClas1);
    f.classificacao2 = Chave(dblClas2);
    f.agrupaGrupo = chbGrupo->isChecked();
    f.agrupaSubgrupo = chbSubgrupo->isChecked();
    f.localizacoes = m_localizacoes;
    f.presencaLocalizacao = cbPresenca->currentIndex();
    f.precoCusto = cbTipoPreco->currentIndex() == 0;
    // The period and the price type are filled in whatever the model, although the tab says they
    // apply to the price adjustment model alone.
    f.inicio = edtDtInicial->date();
    f.fim = edtDtFinal->date();
    // Needs both conditions: the check mark survives when the box is disabled for the markup
    // model, and it must not count then.
    f.porGrade = gbGrade->isEnabled() && chbGrade->isChecked();
    f.cor = Chave(dblCor);
    f.tamanho = Chave(dblTam);
    return f;
}

// Builds the page definition from the filter and the system parameters, without touching the
// window or the rows. The columns are first collected in a list and then placed from left to
// right, so adding one needs no manual positions. The caller still has to attach the data source,
// the application line and the totals.
Relatorio::Definicao TformEstoqueRelatorio::Layout(const Filtro& f, const QString& tituloOrdem, bool prefixoSufixo)
{
    using namespace Relatorio;
    Papel carta;
    carta.tamanho = QPageSize::Letter;
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relatório das Mercadorias - ") + tituloOrdem, true, carta);
    const double w = ModeloRelatorio::Largura(d);
    const auto dir = Alinhamento::Direita;
    const int m = f.modelo;
    struct Col {
        QString campo, titulo, mascara;
        double largura;
        bool direita;
    };
    std::vector<Col> cols;
    // This parameter decides which field supplies the code column. It also affects the second
    // column, where REFERENCIA is used if the parameter is on and the first option was chosen; in
    // the remaining cases the field is CODIGO_PADRAO2.
    const bool grupoSeq = PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado();
    const QString codigo = grupoSeq ? QStringLiteral("CODIGO_PADRAO") : QStringLiteral("CODIGO2");
    const QString referencia = grupoSeq && f.segundaColuna == 0 ? QStringLiteral("REFERENCIA") : QStringLiteral("CODIGO_PADRAO2");
    // With prefix and suffix in use, one column of 40 takes the place of the code (18) and the
    // reference (24), so the columns after it start 2 units further left.
    cols.push_back({codigo, prefixoSufixo ? QStringLiteral("Prefixo/Referência/Sufixo") : QStringLiteral("Código"), {}, prefixoSufixo ? 40.0 : 18.0, false});
    if (!prefixoSufixo) cols.push_back({referencia, QStringLiteral("Referência"), {}, 24, false});
    if (m == DiferencaSaldo) {
        for (const auto& c : {Col{QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), {}, 50, false},
                              f.porGrade ? Col{QStringLiteral("GRADE"), QStringLiteral("Grade"), {}, 10, false}
                                         : Col{QStringLiteral("UNIDADE"), QStringLiteral("Und"), {}, 10, false},
                              Col{QStringLiteral("SALDO"), QStringLiteral("Saldo"), QStringLiteral("#0.00"), 16, true},
                              Col{QStringLiteral("SALDOGRADE"), QStringLiteral("Sld.Grade"), QStringLiteral("#0.00"), 16, true},
                              Col{QStringLiteral("DIFSALDO"), QStringLiteral("Dif.Saldo"), QStringLiteral("#0.00"), 16, true},
                              Col{QStringLiteral("PRECOVENDA"), QStringLiteral("Pr.Venda"), QStringLiteral("#,##0.00"), 18, true},
                              Col{QStringLiteral("PRECOCUSTO"), QStringLiteral("Pr.Custo"), QStringLiteral("#,##0.00"), 18, true}})
            cols.push_back(c);
    } else {
        // These flags steer the choices below. The balance and consignment models leave out
        // prices, custo adds the cost columns, and minimo and maximo apply to the complete and
        // markup models when the stock filter asks for that limit. At most one of the last two can
        // be true, as both test the same field.
        const bool balanco = m == BalancoComEstoque || m == BalancoSemEstoque || m == Consignacao || m == SoConsignado;
        const bool custo = m == Completo || m == Reajuste || m == ComMarkup;
        const bool minimo = (m == Completo || m == ComMarkup) && f.estoque == Estoque::MenorQueMinimo;
        const bool maximo = (m == Completo || m == ComMarkup) && f.estoque == Estoque::MaiorQueMaximo;
        cols.push_back({QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), {}, balanco ? 60.0 : 56.0, false});
        // One slot with four uses, tested in order of priority: a split by grade wins over the
        // location, the markup and the unit.
        if (f.porGrade) cols.push_back({QStringLiteral("GRADE"), QStringLiteral("Grade"), {}, 10, false});
        else if (balanco) cols.push_back({QStringLiteral("LOCALIZACAO"), QStringLiteral("Localização"), {}, 40, false});
        else if (m == ComMarkup) cols.push_back({QStringLiteral("MARKUP_REAL"), QStringLiteral("Markup"), QStringLiteral("#,##0.00"), 12, true});
        else cols.push_back({QStringLiteral("UNIDADE"), QStringLiteral("Und"), {}, 10, false});
        if (!balanco || m == BalancoComEstoque) cols.push_back({QStringLiteral("SALDOGRADE"), QStringLiteral("Estoque"), QStringLiteral("#0.00"), 16, true});
        if (!balanco) {
            // The limit takes the place of the selling price, and the suggestion that of the sales
            // total. A complete list below the minimum thus prints stock, minimum, suggestion,
            // cost, and then the selling price in the slot that otherwise holds the cost total.
            if (minimo) cols.push_back({QStringLiteral("ESTOQUEMIN"), QStringLiteral("Est.Mín."), QStringLiteral("#0.00"), 16, true});
            else if (maximo) cols.push_back({QStringLiteral("ESTOQUEMAX"), QStringLiteral("Est.Máx."), QStringLiteral("#0.00"), 16, true});
            else cols.push_back({QStringLiteral("PRECOVENDA"), QStringLiteral("Pr.Venda"), QStringLiteral("#,##0.00"), 16, true});
            if (m == Reajuste) cols.push_back({QStringLiteral("DTREMARCACAOVENDA"), QStringLiteral("Rem.Venda"), QStringLiteral("dd/mm/yyyy"), 18, true});
            else if (minimo) cols.push_back({QStringLiteral("SUGESTAO"), QStringLiteral("Sugestão"), QStringLiteral("#0.00"), 18, true});
            else if (maximo) cols.push_back({QStringLiteral("SUGESTAO2"), QStringLiteral("Sugestão"), QStringLiteral("#0.00"), 18, true});
            else cols.push_back({QStringLiteral("SALDOGVENDA"), QStringLiteral("Tot.Venda"), QStringLiteral("#,##0.00"), 18, true});
        }
        if (custo) {
            cols.push_back({QStringLiteral("PRECOCUSTO"), QStringLiteral("Pr.Custo"), QStringLiteral("#,##0.00"), 16, true});
            if (m == Reajuste) cols.push_back({QStringLiteral("DTREMARCACAOCUSTO"), QStringLiteral("Rem.Custo"), QStringLiteral("dd/mm/yyyy"), 18, true});
            else if (minimo || maximo) cols.push_back({QStringLiteral("PRECOVENDA"), QStringLiteral("P.Venda"), QStringLiteral("#,##0.00"), 18, true});
            else cols.push_back({QStringLiteral("SALDOGCUSTO"), QStringLiteral("Tot.Custo"), QStringLiteral("#,##0.00"), 18, true});
        }
        if (balanco) cols.push_back({QStringLiteral("LINHA"), QStringLiteral("Balanço"), {}, 24, false});
    }
    double x = 0;
    const double linha = 5;
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = linha;
    // Heading and value get the same rectangle and alignment, which keeps them in line. x is the
    // running left edge: widths 18, 24 and 56 start at 0, 18 and 42, and the next column at 98.
    for (const Col& c : cols) {
        const auto a = c.direita ? dir : Alinhamento::Esquerda;
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, c.titulo).negrito().tamanho(8).alinha(a);
        // The second column drops to size 7 when it was set to show the manufacturer; other cells
        // use 8.
        d.detalhe.campo({x, 0, c.largura, 5}, c.campo, c.mascara).tamanho(c.campo == referencia && f.segundaColuna == 1 ? 7 : 8).alinha(a);
        x += c.largura;
    }
    // The rule under the headings ends with the last column, or at the page width if the columns
    // add up to more.
    d.cabecalhoColunas.linha({0, 5.5}, {std::min(x, w), 5.5});
    // The balance difference model leaves here, so it has no groups even if the boxes are ticked.
    // The totals and the application line in BtnImprimirClick() exclude it as well.
    if (m == DiferencaSaldo) return d;
    if (f.agrupaGrupo || f.agrupaSubgrupo) {
        // Group and subgroup share a single level, so a change in either starts a new run with its
        // own heading. The key function holds its own copy of the filter because it runs while
        // rows are laid out, after this function has returned.
        Grupo g;
        // The run of a row: its group's and subgroup's names (those grouped by; none as empty)
        // joined by "|". Asked for every row, written in the room of the last row's.
        g.chaveTexto = [f](const Contexto& c, QString& chave) {
            // The separator keeps different pairs apart: group "AB" without a subgroup gives
            // "AB|", while group "A" with subgroup "B" gives "A|B". Without it the two would form
            // one run.
            QVariant copia;
            chave.truncate(0);
            if (f.agrupaGrupo) chave.append(c.valor(QStringLiteral("GRUPO"), copia).toString());
            chave.append(QLatin1Char('|'));
            if (f.agrupaSubgrupo) chave.append(c.valor(QStringLiteral("SUBGRUPO"), copia).toString());
        };
        g.cabecalho.altura = 6;
        if (f.agrupaGrupo) {
            auto& e = g.cabecalho.campo({0, 0.5, 90, 5}, QStringLiteral("GRUPO")).italico().tamanho(9);
            e.fonte.sublinhado = true;
        }
        if (f.agrupaSubgrupo) {
            // The subgroup starts at 40 when the group is printed on the same line, and at the
            // left edge when it stands alone.
            auto& e = g.cabecalho.campo({f.agrupaGrupo ? 40.0 : 0.0, 0.5, 90, 5}, QStringLiteral("SUBGRUPO")).italico().tamanho(9);
            e.fonte.sublinhado = true;
        }
        d.grupos.push_back(std::move(g));
    }
    return d;
}

// Runs the report from the filter to the output. Text models finish inside their own branch and
// return; the others go on to the page layout, the optional totals, the export or the preview, and
// the comma-separated copy.
void TformEstoqueRelatorio::BtnImprimirClick(bool excel)
{
    // Applied again because printing may start before the combo has lost the focus, and it must
    // come before filtro() reads the widgets.
    cbModeloExit();
    const Filtro f = filtro();
    const int m = f.modelo;
    const bool texto = m == BalancoSemEstoque || m == Consignacao || m == SoConsignado;
    // The column export offers every column of the list and the text report sizes its columns by
    // the list's fields; the page layout prints fewer columns.
    auto ds = RelacaoMercadorias::Abre(f, excel || texto ? Colunas::Todas : Colunas::Impressas);
    if (texto) {
        // Tags left over from the opened list would count as columns, so they are cleared before
        // the chosen fields are numbered.
        for (int i = 0; i < ds->FieldCount(); ++i) ds->Fields(i).Tag = 0;
        QStringList colunas;
        if (m == BalancoSemEstoque) colunas = {QString(), QStringLiteral("CODIGO_PADRAO2"), QStringLiteral("DESCRICAO"), QStringLiteral("LOCALIZACAO"), QStringLiteral("LINHA")};
        else if (m == Consignacao)
            colunas = {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("SALDOGRADE"), QStringLiteral("SALDOCONSIGNADO"),
                       QStringLiteral("SALDOTOTAL"), QStringLiteral("PRECOVENDA"), QStringLiteral("PVTOTAL"), QStringLiteral("PRECOCUSTO"), QStringLiteral("PCTOTAL")};
        else
            colunas = {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), f.porGrade ? QStringLiteral("GRADE") : QStringLiteral("UNIDADE"),
                       QStringLiteral("SALDOCONSIGNADO"), QString(),
                       QStringLiteral("PRECOVENDA"), QStringLiteral("PVTOTAL"), QStringLiteral("PRECOCUSTO"), QStringLiteral("PCTOTAL")};
        // A field's tag is its column position counted from 1, and an empty name leaves its number
        // unused. In the balance model without stock, the first place is empty, so CODIGO_PADRAO2
        // gets 2 and LINHA gets 5.
        for (int i = 0; i < colunas.size(); ++i)
            if (!colunas[i].isEmpty()) ds->FieldByName(colunas[i]).Tag = i + 1;
        // Counts the unused places too: 5 for the balance model without stock, 9 for either
        // consignment model.
        ds->Tag = int(colunas.size());
        QString titulo = QStringLiteral("RELACAO DE MERCADORIAS");
        if (m == Consignacao) titulo += QStringLiteral("***");
        if (m == SoConsignado) titulo += QStringLiteral("****");
        // The letter case carries information: "GRUPO" stands for both groupings, "grupo" for the
        // group alone. Normalising the case would make the two indistinguishable.
        const QString quebra = f.agrupaGrupo && f.agrupaSubgrupo ? QStringLiteral("GRUPO")
                               : f.agrupaGrupo                  ? QStringLiteral("grupo")
                               : f.agrupaSubgrupo               ? QStringLiteral("SUBGRUPO")
                                                                : QString();
        AbreImpressao(titulo, quebra, *ds);
        return;
    }
    using namespace Relatorio;
    const bool prefixo = PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado();
    // Built here just for the title of the chosen order; the rows come from the list already
    // opened above.
    const Consulta c = MontaConsulta(f, {}, false);
    Definicao d = Layout(f, c.tituloOrdem, prefixo);
    // The layout reads the rows as it reaches them: the preview opens on its first page while the
    // rest of the list is read and laid out.
    d.dados = FonteDataSet::emPacotes(*ds);
    const double w = ModeloRelatorio::Largura(d);
    if (chbAplicacao->isChecked() && m != DiferencaSaldo) {
        // The detail band grows from 5 to 8 to fit a second line, which starts at 4 and runs from
        // 30 to the right margin.
        d.detalhe.altura = 8;
        d.detalhe.campo({30, 4, w - 30, 4}, QStringLiteral("APLICACAO")).tamanho(7);
    }
    // Must name the same models as the flag in Layout(), so that a cost total appears where cost
    // columns are printed.
    const bool custo = m == Completo || m == Reajuste || m == ComMarkup;
    const QString mascara = QStringLiteral("#,###,##0.00");
    if (chbTotaliza->isChecked() && m != DiferencaSaldo) {
        // Shared by the group footer and the final summary, which differ in their labels and in
        // the scope of the sums. It captures by reference, which is fine because both calls happen
        // within this block.
        auto totais = [&](Banda& b, const char* qt, const char* venda, const char* pcusto, Escopo escopo) {
            b.altura = 6;
            b.linha({0, 0.5}, {w, 0.5});
            b.texto({0, 1, 30, 5}, QString::fromUtf8(qt)).negrito().tamanho(8);
            b.soma({30, 1, 25, 5}, QStringLiteral("SALDO2"), escopo, mascara).tamanho(8).alinha(Alinhamento::Direita);
            b.texto({60, 1, 45, 5}, QString::fromUtf8(venda)).negrito().tamanho(8);
            b.soma({105, 1, 25, 5}, QStringLiteral("PV"), escopo, mascara).tamanho(8).alinha(Alinhamento::Direita);
            if (custo) {
                b.texto({135, 1, 40, 5}, QString::fromUtf8(pcusto)).negrito().tamanho(8);
                b.soma({170, 1, 25, 5}, QStringLiteral("PC"), escopo, mascara).tamanho(8).alinha(Alinhamento::Direita);
            }
        };
        // Subtotals depend on grouping by group. If the subgroup is ticked too, each subtotal
        // covers one group and subgroup pair, since both form a single run; grouping by subgroup
        // alone gives headings without subtotals.
        if (f.agrupaGrupo && !d.grupos.empty()) totais(d.grupos.front().rodape, "Qt.Estoque:", "Estoque P.Venda:", "Estoque P.Custo:", Escopo::Grupo);
        totais(d.resumo, "QT.ESTOQUE:", "ESTOQUE GERAL P.VENDA:", "TOTAL ESTOQUE P.CUSTO:", Escopo::Relatorio);
    }
    if (excel) {
        TformgeExportarExcel exportacao(this);
        // The export form gets a plain pointer while ds keeps ownership, so the rows must stay
        // open until the dialog ends.
        exportacao.Dados = ds.get();
        // Field indexes start at zero, so the last one is the count less one.
        exportacao.UltimoCampo = ds->FieldCount() - 1;
        exportacao.CampoProgresso = 2;
        Dialogos::Modal(exportacao);
    }
    // The comma-separated copy is written a page at a time as the report is laid out, each page
    // dropped once written; after a preview, the pages it laid out come first.
    DiagramacaoProgressiva diagramacao(std::move(d));
    // Pages are still being laid out from ds during the preview and the copy below. ds is declared
    // earlier in this method and so is destroyed after the layout that reads it.
    if (!excel) Saida::previa(diagramacao, windowTitle());
    // Reached by both buttons, after the preview or after the column export; the text models have
    // returned before this point.
    exportaCsv(diagramacao, Caminhos::mapeia(QStringLiteral("C:\\RelMercadorias.xls")));
}

namespace {

// The constant exists for its initialiser, which registers the menu entry during static
// initialisation. The window is created when the entry is chosen, and formPrincipal is read at
// that moment too, so it need not exist yet at registration.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Relação das &Mercadorias")},
                             QStringLiteral("Relatórios"), QStringLiteral("Relação das Mercadorias"),
                             [] { AbreFormModal<TformEstoqueRelatorio>(formPrincipal); }, {}, {}, QStringLiteral("RelaodasMercadorias1")});
    return true;
}();

} // namespace
