// The sale note's kits and lists: the grouped list's menu (group goods of the note into a kit, show
// or hide the kits' components, dissolve a kit, take goods in or back as a kit's components, the
// total weight), its order and colours; the line list's menu (the seller or the grade of one line).
#include "sales/formVendaCadastro.h"

#include "framework/Grade.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formgeUsuarioEscolhe.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/Requisicao.h"
#include "sales/formVendaAgrupaKit.h"
#include "sales/formVendaEscolhePreco.h"
#include "sales/formVendaRequisitar.h"
#include "stock/dmENS.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>

namespace {

// The grouped list's rows: kit rows in navy, the selected cell white on the highlight.
class CoresDoAgrupado : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Runs for each painted cell, so KIT is asked for by the painted row number: the dataset's own
    // fields speak for the current record, and a kit in another row would get its colour wrong.
    // The base call comes first because it fills the option that the colours below then change.
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, i);
        opcao->palette.setColor(QPalette::HighlightedText, Qt::white);
        DataSet* ds = dmENS->cdsItensAgrupado;
        Campo* kit = ds->FindField(QStringLiteral("KIT"));
        // A result without the KIT column, or a row the dataset has not read yet, keeps the normal
        // text colour.
        if (!kit || i.row() >= ds->linhasLidas()) return;
        // valorNaLinha wants a column number, so the field is found by comparing addresses. With
        // KIT as the third field, the loop stops at 2.
        int campo = 0;
        while (campo < ds->FieldCount() && &ds->Fields(campo) != kit) ++campo;
        if (ds->valorNaLinha(i.row(), campo).toString().trimmed() == QLatin1String("S"))
            opcao->palette.setColor(QPalette::Text, QColor(0, 0, 128));
    }
};

} // namespace

// Builds both context menus and hooks them to their grids. dbgAgrupado and dbgProdutos must
// already exist, since policies, delegate and connections are set on them here.
void TformVendaCadastro::montaMenuKit()
{
    pmAgrupado = new QMenu(this);
    pmAgrupado->setObjectName(QStringLiteral("pmAgrupado"));
    // Binds an entry to a method of the window and runs it through ExecutaAcao, as the title
    // clicks do. The object name is set here too, so a new entry needs only one call.
    const auto acao = [this](const char* nome, const QString& texto, void (TformVendaCadastro::*f)()) {
        QAction* a = pmAgrupado->addAction(texto, this, [this, f] { ExecutaAcao([this, f] { (this->*f)(); }); });
        a->setObjectName(QLatin1String(nome));
        return a;
    };
    AgrupartensdoKit1 = acao("AgrupartensdoKit1", QStringLiteral("&Agrupar ítens do Kit"), &TformVendaCadastro::agrupaKitClick);
    // Qt flips the check before it calls filtraAgrupado, which therefore reads the new state. The
    // setChecked below does not trigger the action, so no filter is applied while the menu is
    // being built.
    AgruparKit1 = acao("AgruparKit1", QStringLiteral("&Exibir ítens do Kit"), &TformVendaCadastro::filtraAgrupado);
    AgruparKit1->setCheckable(true);
    AgruparKit1->setChecked(true);
    DesagrupartensdoKit1 = acao("DesagrupartensdoKit1", QStringLiteral("&Desagrupar ítens do Kit"), &TformVendaCadastro::desagrupaKitClick);
    IncluirDevolverPeasdotens1 = acao("IncluirDevolverPeasdotens1", QStringLiteral("&Incluir/Devolver ítens do kit"), &TformVendaCadastro::incluiKitClick);
    Verpesototal1 = acao("Verpesototal1", QStringLiteral("Ver peso total"), &TformVendaCadastro::pesoTotalClick);
    dbgAgrupado->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the click in its viewport's coordinates; mapping from the grid itself
    // would shift the menu by the header and the frame.
    connect(dbgAgrupado, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { pmAgrupado->popup(dbgAgrupado->viewport()->mapToGlobal(p)); });
    dbgAgrupado->setItemDelegate(new CoresDoAgrupado(dbgAgrupado));
    connect(dbgAgrupado, &DBGrid::tituloClicado, this, [this](int coluna) { ExecutaAcao([this, coluna] { dbgAgrupadoTitleClick(coluna); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto acaoItens = [this](const char* nome, const QString& texto, void (TformVendaCadastro::*f)()) {
        QAction* a = PopupMenu1->addAction(texto, this, [this, f] { ExecutaAcao([this, f] { (this->*f)(); }); });
        a->setObjectName(QLatin1String(nome));
        return a;
    };
    AlterarVendedordotemselecionado1 = acaoItens("AlterarVendedordotemselecionado1", QStringLiteral("Alterar Vendedor do ítem selecionado"),
                                                 &TformVendaCadastro::alteraVendedorItemClick);
    AlteraraGradedoProduto1 = acaoItens("AlteraraGradedoProduto1", QStringLiteral("Alterar a Grade do Produto"), &TformVendaCadastro::alteraGradeItemClick);
    VerPesoTotal2 = acaoItens("VerPesoTotal2", QStringLiteral("Ver Peso Total"), &TformVendaCadastro::pesoTotalClick);
    dbgProdutos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgProdutos, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(dbgProdutos->viewport()->mapToGlobal(p)); });
}

// Sorts the grouped list by the clicked column: the last line of its SQL is replaced with a new
// ORDER BY and the list is opened again. A column without a field, or a closed list, is ignored.
void TformVendaCadastro::dbgAgrupadoTitleClick(int coluna)
{
    DataSet* ds = dmENS->cdsItensAgrupado;
    QString campo = dbgAgrupado->campoDaColuna(coluna);
    if (campo.isEmpty() || !ds->Active()) return;
    // With kits in use these three columns sort by a twin column named with a final 2, so
    // CODIGOMERCADORIA becomes CODIGOMERCADORIA2.
    if (PegaParametro(QStringLiteral("ES_TRABALHA_KIT")).Ligado() &&
        (campo == QLatin1String("CODIGOMERCADORIA") || campo == QLatin1String("CODIGO_PADRAO") || campo == QLatin1String("MERCADORIA")))
        campo += QLatin1Char('2');
    // Tested after the suffix on purpose: CODIGO_PADRAO2 still contains PADRAO, so with both
    // parameters on the sort ends as CODPADRAOPRINCIPAL.
    if (PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado() && campo.contains(QLatin1String("PADRAO")))
        campo = QStringLiteral("CODPADRAOPRINCIPAL");
    const QString sql = ds->SQL();
    ds->Close();
    // Keeps the text up to its last line break, so the query must have its ORDER BY alone on the
    // last line. A condition written on that line would be lost, and a query without a line break
    // would be reduced to the ORDER BY.
    ds->setSQL(sql.left(sql.lastIndexOf(QLatin1Char('\n')) + 1) + QStringLiteral("ORDER BY ") + campo);
    abreAgrupado();
    DestacaColunaOrdem(dbgAgrupado, campo);
}

// Shared by the seller and grade changes. It does nothing, without a message, while the note is
// new or has no number, while a line is open in the entry panel, or when the list is closed or
// empty.
void TformVendaCadastro::alteraItemSelecionado(const std::function<void(int)>& grava)
{
    DataSet* itens = dmENS->cdsItensVenda;
    if (m_nota.idMovimento() <= 0 || m_nota.nova() || linhaAberta() || !itens->Active() || itens->IsEmpty()) return;
    // The key is taken before the write, because the Locate at the end needs it to return to the
    // same line.
    const int item = int(itens->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
    if (item <= 0) return;
    EscreveNaNota([&] { grava(item); });
    dmENS->cdsItensVenda->Locate(QStringLiteral("ID_ITENSMOVIMENTO"), item);
}

// The seller picker's choice goes to the line and becomes the seller of the lines that come;
// cancelling it changes nothing.
void TformVendaCadastro::alteraVendedorItemClick()
{
    if (!PerguntasDaJanela(this).temDireito(QStringLiteral("Alterar vendedor no ítem"))) return;
    TformgeUsuarioEscolhe escolha(this);
    if (Dialogos::Modal(escolha) != QDialog::Accepted || escolha.IdEscolhido <= 0) return;
    m_nota.IdVendedorPadrao = escolha.IdEscolhido;
    alteraItemSelecionado([&](int item) { AlteraVendedorItem(item, escolha.IdEscolhido); });
}

// Leaves before asking for the right when there is no line or the line has no product, as the
// grade dialog needs a product to choose for.
void TformVendaCadastro::alteraGradeItemClick()
{
    DataSet* itens = dmENS->cdsItensVenda;
    if (!itens->Active() || itens->IsEmpty()) return;
    const int produto = int(itens->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
    if (produto <= 0) return;
    if (!PerguntasDaJanela(this).temDireito(QStringLiteral("Alterar grade do ítem"))) return;
    // FindField, because GRADE may be missing from the list; the dialog then starts with an empty
    // grade.
    const Campo* grade = itens->FindField(QStringLiteral("GRADE"));
    TformVendaGrade escolha(this, produto, itens->FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString().trimmed(),
                            grade ? grade->AsString().trimmed() : QString());
    if (Dialogos::Modal(escolha) != QDialog::Accepted || escolha.GradeEscolhida <= 0) return;
    alteraItemSelecionado([&](int item) { AlteraGradeItem(item, escolha.GradeEscolhida); });
}

// Without "&Exibir ítens do Kit" the components are hidden: a kit shows as its kit row.
void TformVendaCadastro::filtraAgrupado()
{
    DataSet* ds = dmENS->cdsItensAgrupado;
    // A row with id_kit 15 is a component of that kit and is hidden while the entry is unchecked;
    // rows with a null or zero id_kit stay. Checked, the filter is both emptied and switched off.
    ds->setFilter(AgruparKit1->isChecked() ? QString() : QStringLiteral("id_kit is null or id_kit = 0"));
    ds->setFiltered(!AgruparKit1->isChecked());
}

// Returns -1 when refused, 0 when allowed without needing a kit, or the selected kit's product. So
// agrupaKitClick tests for less than zero, while the actions that need a kit stop at zero too.
int TformVendaCadastro::inicioKit(bool precisaKit)
{
    const int id = m_nota.idMovimento();
    if (id <= 0 || m_nota.nova() || linhaAberta()) return -1;
    if (m_nota.modoVenda() && !dmENS->cdsMovimentoSaida->FieldByName(QStringLiteral("DTFECHAMENTO")).IsNull()) {
        Dialogos::MostraAviso(QStringLiteral("Nota Encerrada!"));
        return -1;
    }
    DataSet* g = dmENS->cdsItensAgrupado;
    int kit = 0;
    if (precisaKit) {
        // The current grouped row must itself be a kit row; a component or loose product gives the
        // notice.
        if (!g->Active() || g->IsEmpty() || g->FieldByName(QStringLiteral("KIT")).AsString().trimmed() != QLatin1String("S")) {
            Dialogos::MostraAviso(QStringLiteral("Selecione primeiramente o Kit!"));
            return -1;
        }
        kit = int(g->FieldByName(QStringLiteral("CODIGOMERCADORIA")).AsInteger());
    }
    // Cleared before the question, so that an employee left from an earlier check is not mistaken
    // for the one who answers this one.
    sessao().TagFuncionario = 0;
    if (!PerguntasDaJanela(this).temDireito(QStringLiteral("Agrupar/Desagrupar Kit"))) return -1;
    return kit;
}

// The kit's product is asked by its code; the dialog ties the note's loose components into it.
void TformVendaCadastro::agrupaKitClick()
{
    if (inicioKit(false) < 0) return;
    // Taken and cleared at once, before the other dialogs run, so the employee serves this
    // grouping alone.
    const int quem = sessao().TagFuncionario;
    sessao().TagFuncionario = 0;
    const std::optional<QString> codigo = Dialogos::InputBox(QStringLiteral("Agrupar Kit"), QStringLiteral("Código do Kit:"));
    if (!codigo || codigo->trimmed().isEmpty()) return;
    const int kit = MercadoriaDoCodigo(*codigo);
    if (kit <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Mercadoria não encontrada!"));
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {kit});
    const QString descricao = q.next() ? q.value(0).toString().trimmed() : QString();
    // The master user or no employee gives 0; employee 12 is passed on as 12.
    const int vendedor = quem == UsuarioMestre || quem < 1 ? 0 : quem;
    // The whole dialog runs inside EscreveNaNota, because it is the dialog that changes the note's
    // lines.
    EscreveNaNota([&] {
        TformVendaAgrupaKit janela(this, m_nota.idMovimento(), kit, codigo->trimmed() + QStringLiteral(" - ") + descricao, vendedor);
        Dialogos::Modal(janela);
    });
    // A hidden list is not read again here.
    if (dbgAgrupado->isVisible()) abreAgrupado();
}

void TformVendaCadastro::desagrupaKitClick()
{
    // inicioKit refuses with -1; a kit row without a positive product code is stopped by the same
    // test.
    const int kit = inicioKit(true);
    if (kit <= 0) return;
    EscreveNaNota([&] { DesagrupaKit(m_nota.idMovimento(), kit); });
    if (dbgAgrupado->isVisible()) abreAgrupado();
}

// Follows the same steps as dissolving a kit, but hands the note and the kit to RequisitaNota,
// which takes the goods in or back.
void TformVendaCadastro::incluiKitClick()
{
    const int kit = inicioKit(true);
    if (kit <= 0) return;
    EscreveNaNota([&] { RequisitaNota(m_nota.idMovimento(), kit); });
    if (dbgAgrupado->isVisible()) abreAgrupado();
}

void TformVendaCadastro::pesoTotalClick()
{
    // Serves both menus. A note without a number shows zero instead of querying the sums.
    const int id = m_nota.idMovimento();
    const double peso = id > 0 ? dmENS->qrySomaItens(id).totalPeso : 0;
    // Written the Brazilian way whatever the machine's locale: 1234.5 shows as 1.234,500 Kg.
    Dialogos::Mensagem(QStringLiteral("Peso Total: ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(peso, 'f', 3) + QStringLiteral(" Kg"));
}
