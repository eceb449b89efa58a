/*
 * Lists the milk collection closings and opens one at a time in a modal detail dialog, where its
 * suppliers are adjusted, printed and finally closed into accounts. Both grids are filled from the
 * Laticinio functions and keep the database id in the user role of column 0; after a change,
 * carrega runs again, usually with that id, to put the selection back. A request the Laticinio
 * functions refuse arrives as a Recusa exception, which the handlers show as a message before
 * returning without a reload. The supplier last shown in the detail is also kept in a static
 * record, which a payment callback registered at program start reads later.
 */
#include "verticals/dairy/formLaticinioFechamento.h"

#include "finance/formCaixaLancamento.h"
#include "framework/Acesso.h"
#include "framework/ModeloRelatorio.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/ui/GradeSimples.h"
#include "verticals/dairy/Laticinio.h"
#include "verticals/dairy/formLaticinioColeta.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Laticinio;

namespace {

// The supplier row the closing detail last showed: the cash book's dairy account pays it.
struct LinhaMarcada {
    // Zero in idFechamento means that no supplier row has been shown yet; the payment callback
    // tests for it. The two ids are written together, so they belong to the same closing.
    int idFechamento = 0, idCliFor = 0;
};
// A function-local static is built on first use, so it is ready whatever order the program's
// static initialisers run in. Its value outlives the detail dialog, which lets the callback answer
// after that dialog has closed.
LinhaMarcada& linhaMarcada()
{
    static LinhaMarcada l;
    return l;
}

// The bool exists to make the lambda run during static initialisation, which registers the
// callback before any dialog of this unit is created. The callback itself runs later, when a
// payment is asked for, and reads the mark as it stands at that moment.
const bool pagamentoLeiteInstalado = [] {
    DefinePagamentoLeite([]() -> std::optional<PagamentoLeite> {
        const LinhaMarcada m = linhaMarcada();
        if (m.idFechamento <= 0) return std::nullopt;
        // The supplier's row is fetched again instead of keeping an amount from when it was shown,
        // so an adjustment saved in between is reflected in the total. A supplier who is no longer
        // in the closing gives nullopt, the same answer as when nothing was marked.
        for (const LinhaDetalhe& l : Detalhe(m.idFechamento))
            if (l.idCliFor == m.idCliFor) return PagamentoLeite{l.total, l.nome};
        return std::nullopt;
    });
    return true;
}();

QPushButton* botaoFechamento(QWidget* pai, const char* nome, const QString& legenda, const QString& dica = {})
{
    auto* b = Nomeado(new QPushButton(legenda, pai), nome);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
    // then click one of them. The dialogs use Enter to move between fields, so this is turned off.
    b->setAutoDefault(false);
    // The hint is more than a tooltip here: direito passes it on to the access check of the
    // button.
    if (!dica.isEmpty()) SetHint(b, dica);
    return b;
}

QDateEdit* dataFechamento(QWidget* pai, const char* nome) { return NovoCampoDataSimples(pai, nome); }

QTableWidget* gradeFechamento(QWidget* pai, const char* nome, const QStringList& titulos)
{
    QTableWidget* g = NovaGradeSimples(pai, nome, titulos);
    // With this off, the last column does not swallow the spare width, and the closing list can
    // give that width to its route column instead.
    g->horizontalHeader()->setStretchLastSection(false);
    return g;
}

// Puts a new item in the cell. The table takes ownership and deletes the item that was there,
// along with its user data, so a row id has to be set again after column 0 is written.
void celulaFechamento(QTableWidget* g, int linha, int coluna, const QString& texto, bool numero = false)
{
    auto* i = new QTableWidgetItem(texto);
    if (numero) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(linha, coluna, i);
}

// An invalid QDate stands for a date that was not filled in, and shows as an empty cell.
QString dataOuVazio(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Reads an amount typed by the user. Blank text counts as a default Currency, not as an error;
// text that cannot be converted throws Recusa quoting what was typed, so callers must read their
// fields inside the try block that handles refusals. The result is rounded to two decimals, the
// same precision altera uses to fill the fields.
Currency valorDigitado(const QLineEdit* e)
{
    if (e->text().trimmed().isEmpty()) return {};
    const std::optional<Currency> v = Currency::deTexto(e->text().trimmed());
    if (!v) throw Recusa(QStringLiteral("Valor inválido: %1").arg(e->text().trimmed()));
    return v->arredondado(2);
}

} // namespace

// ---- Closing list ----------------------------------------------------------------------------

TformLaticinioFechamento::TformLaticinioFechamento(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formLaticinioFechamento"));
    setWindowTitle(QStringLiteral("Fechamento da Coleta"));
    auto* v = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    btnNovo = botaoFechamento(this, "btnNovo", QStringLiteral("&Novo Período"), QStringLiteral("Incluir novo fechamento"));
    btnDetalhamento = botaoFechamento(this, "btnDetalhamento", QStringLiteral("&Detalhamento"), QStringLiteral("Detalhamento do Período Selecionado"));
    btnImprimir = botaoFechamento(this, "btnImprimir", QStringLiteral("&Imprimir"), QStringLiteral("Imprimir"));
    btnExcluir = botaoFechamento(this, "btnExcluir", QStringLiteral("&Excluir"), QStringLiteral("Excluir"));
    for (QPushButton* b : {btnNovo, btnDetalhamento, btnImprimir, btnExcluir}) barra->addWidget(b);
    barra->addStretch();
    v->addLayout(barra);
    dbgFechamento = gradeFechamento(this, "dbgFechamento",
                                    {QStringLiteral("Dt.Inicial"), QStringLiteral("Dt.Final"), QStringLiteral("Total Litros"),
                                     QStringLiteral("Valor Total"), QStringLiteral("Rota"), QStringLiteral("Status")});
    // Column 4 is the route, the free-text column, so it takes the width left over by the dates
    // and amounts.
    dbgFechamento->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    v->addWidget(dbgFechamento);
    gbFecharPeriodo = Nomeado(new QGroupBox(QStringLiteral("Fechar período"), this), "gbFecharPeriodo");
    auto* f = new QFormLayout(gbFecharPeriodo);
    dtInicial = dataFechamento(gbFecharPeriodo, "dtInicial");
    dtFinal = dataFechamento(gbFecharPeriodo, "dtFinal");
    cbCategoria = Nomeado(new QComboBox(gbFecharPeriodo), "cbCategoria");
    f->addRow(QStringLiteral("Data Inicial"), dtInicial);
    f->addRow(QStringLiteral("Data Final"), dtFinal);
    f->addRow(QStringLiteral("Categoria (rota)"), cbCategoria);
    auto* bl = new QHBoxLayout;
    btnConfirma = botaoFechamento(gbFecharPeriodo, "btnConfirma", QStringLiteral("&Confirma"));
    btnCancela = botaoFechamento(gbFecharPeriodo, "btnCancela", QStringLiteral("C&ancela"));
    bl->addStretch();
    bl->addWidget(btnConfirma);
    bl->addWidget(btnCancela);
    f->addRow(bl);
    v->addWidget(gbFecharPeriodo);
    gbFecharPeriodo->hide();
    EnterComoTab(this);
    resize(700, 480);

    // The first load runs before the buttons are connected. The server's date is used for both
    // ends of the period, so the default does not depend on the clock of the workstation.
    ExecutaAcao([this] {
        const QDate hoje = DataServidor();
        dtInicial->setDate(hoje);
        dtFinal->setDate(hoje);
        // The blank entry carries 0, which confirma reads as no route chosen. It is added before
        // the query rows so that it is the initial selection.
        cbCategoria->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCATEGORIA, NOME FROM CLF_CATEGORIA ORDER BY NOME"));
        while (q.next()) cbCategoria->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        carrega();
    });
    connect(btnNovo, &QPushButton::clicked, this, [this] {
        if (!direito(btnNovo)) return;
        gbFecharPeriodo->show();
        dtInicial->setFocus();
    });
    connect(btnCancela, &QPushButton::clicked, this, [this] { gbFecharPeriodo->hide(); });
    connect(btnConfirma, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { confirma(); }); });
    connect(btnDetalhamento, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { detalha(); }); });
    connect(dbgFechamento, &QTableWidget::cellDoubleClicked, this, [this] { ExecutaAcao([this] { detalha(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The selection is tested first, so the access check is not run when there is nothing
            // to print.
            if (fechamentoAtual() > 0 && direito(btnImprimir)) ImprimeColetaLeite(fechamentoAtual());
        });
    });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { exclui(); }); });
}

// The access check receives the dialog's objectName and the button, with the hint as its
// description. Renaming the dialog therefore changes the key under which its buttons are checked.
bool TformLaticinioFechamento::direito(QPushButton* b) { return TemAcesso(b, objectName(), QStringLiteral("BOTAO"), Hint(b)); }

// Returns the id stored in column 0 of the current row, or 0 when no row is current or the cell
// has no item. Callers treat 0 as nothing selected.
int TformLaticinioFechamento::fechamentoAtual() const
{
    const int l = dbgFechamento->currentRow();
    return l < 0 || !dbgFechamento->item(l, 0) ? 0 : dbgFechamento->item(l, 0)->data(Qt::UserRole).toInt();
}

// Rebuilds the list and positions it. Called with 0 it selects the first row; with an id it
// selects the row of that closing, and if the id is not in the list it makes no selection of its
// own.
void TformLaticinioFechamento::carrega(int idPosicao)
{
    const QList<Fechamento> lista = Fechamentos();
    dbgFechamento->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        const Fechamento& f = lista[i];
        celulaFechamento(dbgFechamento, i, 0, dataOuVazio(f.inicial));
        // The id goes in after the cell is written, because celulaFechamento has just replaced the
        // item. fechamentoAtual depends on this value.
        dbgFechamento->item(i, 0)->setData(Qt::UserRole, f.id);
        celulaFechamento(dbgFechamento, i, 1, dataOuVazio(f.final));
        celulaFechamento(dbgFechamento, i, 2, f.litros.formatado(2), true);
        celulaFechamento(dbgFechamento, i, 3, f.valor.formatado(2), true);
        celulaFechamento(dbgFechamento, i, 4, f.rota);
        celulaFechamento(dbgFechamento, i, 5, f.situacao());
        if (f.id == idPosicao || (idPosicao == 0 && i == 0)) dbgFechamento->selectRow(i);
    }
}

// Creates a closing from the dates and route in the panel. Leaving the route blank covers all
// routes, so it has to be confirmed first. If the request is refused the panel stays open with its
// values, ready to be corrected; on success the new closing is selected and the panel is hidden.
void TformLaticinioFechamento::confirma()
{
    const int rota = cbCategoria->currentData().toInt();
    if (rota <= 0 && !Dialogos::Confirma(QStringLiteral("Se deixar a categoria(rota) em branco todos serão filtrados!\n\n"
                                                        "Prosseguir sem filtrar por categoria(rota)?")))
        return;
    int id = 0;
    try {
        id = NovoFechamento(dtInicial->date(), dtFinal->date(), rota);
    } catch (const Recusa& r) {
        Dialogos::Mensagem(r.mensagem());
        return;
    }
    carrega(id);
    gbFecharPeriodo->hide();
}

// Deletes the selected closing after three tests in order: a selection with access rights, a
// closing that has not ended, and the user's confirmation. ExcluiFechamento may still refuse, and
// then the list is left as it was.
void TformLaticinioFechamento::exclui()
{
    const int id = fechamentoAtual();
    if (id <= 0 || !direito(btnExcluir)) return;
    // The state is looked up by id and not taken from the grid, whose text dates from the last
    // carrega.
    const std::optional<Fechamento> f = FechamentoPorId(id);
    if (f && f->encerrado()) {
        Dialogos::Mensagem(QStringLiteral("Fechamento já encerrado!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do fechamento selecionado?"))) return;
    try {
        ExcluiFechamento(id, sessao().IdUsuario);
    } catch (const Recusa& r) {
        Dialogos::Mensagem(r.mensagem());
        return;
    }
    Dialogos::Mensagem(QStringLiteral("Fechamento excluído com sucesso!"));
    // The deleted id can no longer be selected, so the list goes back to its first row.
    carrega();
}

void TformLaticinioFechamento::detalha()
{
    const int id = fechamentoAtual();
    if (id <= 0 || !direito(btnDetalhamento)) return;
    AbreFormModal<TformLaticinioDetalhe>(this, id);
    // Work in the detail can change the closing's value and status, so the list is read again once
    // the dialog returns, with the same closing selected.
    carrega(id);
}

// ---- Detail ----------------------------------------------------------------------------------

TformLaticinioDetalhe::TformLaticinioDetalhe(QWidget* owner, int idFechamento) : QDialog(owner), m_id(idFechamento)
{
    setObjectName(QStringLiteral("formLaticinioDetalhe"));
    setWindowTitle(QStringLiteral("Detalhe do Fechamento"));
    auto* v = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    btnAlterar = botaoFechamento(this, "btnAlterar", QStringLiteral("&Alterar"));
    btnRecibo = botaoFechamento(this, "btnRecibo", QStringLiteral("&Recibo"));
    btnExtrato = botaoFechamento(this, "btnExtrato", QStringLiteral("&Extrato"));
    btnRelatorio = botaoFechamento(this, "btnRelatorio", QStringLiteral("&Relatório"));
    btnQuitacao = botaoFechamento(this, "btnQuitacao", QStringLiteral("&Quitação"));
    btnEncerramento = botaoFechamento(this, "btnEncerramento", QStringLiteral("Ence&rramento"));
    btnFechar = botaoFechamento(this, "btnFechar", QStringLiteral("&Fechar"));
    for (QPushButton* b : {btnAlterar, btnRecibo, btnExtrato, btnRelatorio, btnQuitacao, btnEncerramento}) barra->addWidget(b);
    barra->addStretch();
    edtPeriodoIni = Nomeado(new QLineEdit(this), "edtPeriodoIni");
    edtPeriodoFim = Nomeado(new QLineEdit(this), "edtPeriodoFim");
    for (QLineEdit* e : {edtPeriodoIni, edtPeriodoFim}) {
        e->setReadOnly(true);
        e->setMaximumWidth(90);
        barra->addWidget(e);
    }
    barra->addWidget(btnFechar);
    v->addLayout(barra);
    auto* meio = new QHBoxLayout;
    dbgDetalhe = gradeFechamento(this, "dbgDetalhe",
                                 {QStringLiteral("Matric."), QStringLiteral("Nome do Fornecedor"), QStringLiteral("Qtidade"), QStringLiteral("Pr.Unit."),
                                  QStringLiteral("Pr.Total"), QStringLiteral("Desconto"), QStringLiteral("Frete"), QStringLiteral("Vl.Líquido"),
                                  QStringLiteral("Tipo PG"), QStringLiteral("Nº Conta"), QStringLiteral("Dt.Pagto"), QStringLiteral("Nº Cheque"),
                                  QStringLiteral("Vencto Ch.")});
    dbgDias = gradeFechamento(this, "dbgDias", {QStringLiteral("Data"), QStringLiteral("Litros")});
    dbgDias->setMaximumWidth(190);
    meio->addWidget(dbgDetalhe, 1);
    meio->addWidget(dbgDias);
    v->addLayout(meio, 1);
    auto* totais = new QFormLayout;
    edtTotalLitros = Nomeado(new QLineEdit(this), "edtTotalLitros");
    edtValorTotal = Nomeado(new QLineEdit(this), "edtValorTotal");
    for (QLineEdit* e : {edtTotalLitros, edtValorTotal}) e->setReadOnly(true);
    totais->addRow(QStringLiteral("Total de Litros"), edtTotalLitros);
    totais->addRow(QStringLiteral("Valor Total"), edtValorTotal);
    v->addLayout(totais);

    gbAlterar = Nomeado(new QGroupBox(QStringLiteral("Alterar valores"), this), "gbAlterar");
    auto* fa = new QFormLayout(gbAlterar);
    edtPrUnit = Nomeado(new QLineEdit(gbAlterar), "edtPrUnit");
    edtDesconto = Nomeado(new QLineEdit(gbAlterar), "edtDesconto");
    edtFrete = Nomeado(new QLineEdit(gbAlterar), "edtFrete");
    edtNumCheque = Nomeado(new QLineEdit(gbAlterar), "edtNumCheque");
    edtNumCheque->setMaxLength(10);
    dtVencCheque = dataFechamento(gbAlterar, "dtVencCheque");
    cbFormaPagto = Nomeado(new QComboBox(gbAlterar), "cbFormaPagto");
    // Each entry pairs the text shown with the code that is saved: C, D or N, and an empty code
    // for the blank entry. altera finds entries by code, so the texts can change freely but the
    // codes cannot.
    cbFormaPagto->addItem(QString(), QString());
    cbFormaPagto->addItem(QStringLiteral("Cheque"), QStringLiteral("C"));
    cbFormaPagto->addItem(QStringLiteral("Dinheiro"), QStringLiteral("D"));
    cbFormaPagto->addItem(QStringLiteral("Não Baixar"), QStringLiteral("N"));
    fa->addRow(QStringLiteral("Pr.Unitário"), edtPrUnit);
    fa->addRow(QStringLiteral("Desconto"), edtDesconto);
    fa->addRow(QStringLiteral("Frete"), edtFrete);
    fa->addRow(QStringLiteral("Nº Cheque"), edtNumCheque);
    fa->addRow(QStringLiteral("Vencto"), dtVencCheque);
    fa->addRow(QStringLiteral("Forma Pagto"), cbFormaPagto);
    auto* ba = new QHBoxLayout;
    auto* confirmaAlt = botaoFechamento(gbAlterar, "btnConfirmaAlteracao", QStringLiteral("&Confirma"));
    auto* cancelaAlt = botaoFechamento(gbAlterar, "btnCancelaAlteracao", QStringLiteral("C&ancela"));
    ba->addStretch();
    ba->addWidget(confirmaAlt);
    ba->addWidget(cancelaAlt);
    fa->addRow(ba);
    v->addWidget(gbAlterar);
    gbAlterar->hide();

    gbEncerrar = Nomeado(new QGroupBox(QStringLiteral("Fechamento"), this), "gbEncerrar");
    auto* fe = new QFormLayout(gbEncerrar);
    dtEmissao = dataFechamento(gbEncerrar, "dtEmissao");
    dtVencto = dataFechamento(gbEncerrar, "dtVencto");
    fe->addRow(QStringLiteral("Dt.Emissao"), dtEmissao);
    fe->addRow(QStringLiteral("Dt.Vencto"), dtVencto);
    auto* be = new QHBoxLayout;
    auto* confirmaEnc = botaoFechamento(gbEncerrar, "btnConfirmaEncerramento", QStringLiteral("&Confirma"));
    auto* cancelaEnc = botaoFechamento(gbEncerrar, "btnCancelaEncerramento", QStringLiteral("C&ancela"));
    be->addStretch();
    be->addWidget(confirmaEnc);
    be->addWidget(cancelaEnc);
    fe->addRow(be);
    v->addWidget(gbEncerrar);
    gbEncerrar->hide();
    EnterComoTab(this);
    resize(1000, 600);

    // The period is read once, here, and not in carrega, since nothing in this dialog edits it. If
    // the closing is not found the period boxes stay blank.
    ExecutaAcao([this] {
        if (const std::optional<Fechamento> f = FechamentoPorId(m_id)) {
            edtPeriodoIni->setText(dataOuVazio(f->inicial));
            edtPeriodoFim->setText(dataOuVazio(f->final));
        }
        carrega();
    });
    // Connected after the first load, which has already filled the day grid through carrega. From
    // here on, moving to another supplier refreshes the days.
    connect(dbgDetalhe, &QTableWidget::itemSelectionChanged, this, [this] { ExecutaAcao([this] { mostraDias(); }); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] { altera(); });
    connect(dbgDetalhe, &QTableWidget::cellDoubleClicked, this, [this] { altera(); });
    connect(confirmaAlt, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { confirmaAlteracao(); }); });
    connect(cancelaAlt, &QPushButton::clicked, this, [this] { gbAlterar->hide(); });
    connect(btnRecibo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { imprimeTexto(false); }); });
    connect(btnExtrato, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { imprimeTexto(true); }); });
    connect(btnRelatorio, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { ImprimeColetaLeite(m_id); }); });
    connect(btnQuitacao, &QPushButton::clicked, this, [] { Dialogos::Mensagem(QStringLiteral("Em desenvolvimento!")); });
    connect(btnEncerramento, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The closing is looked up at each click, so one that was ended since the dialog
            // opened is caught before the date panel appears.
            const std::optional<Fechamento> f = FechamentoPorId(m_id);
            if (f && f->encerrado()) {
                Dialogos::Mensagem(QStringLiteral("Fechamento já encerrado!"));
                return;
            }
            dtEmissao->setDate(DataServidor());
            dtVencto->setDate(DataServidor());
            gbEncerrar->show();
        });
    });
    connect(confirmaEnc, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { encerra(); }); });
    connect(cancelaEnc, &QPushButton::clicked, this, [this] { gbEncerrar->hide(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
}

// Gives the supplier id kept in column 0 of the current row, or 0 when there is no such row.
int TformLaticinioDetalhe::fornecedorAtual() const
{
    const int l = dbgDetalhe->currentRow();
    return l < 0 || !dbgDetalhe->item(l, 0) ? 0 : dbgDetalhe->item(l, 0)->data(Qt::UserRole).toInt();
}

// Reloads the suppliers, the totals and the days. The row of idCliForPosicao is selected if it is
// present, otherwise the first row; an empty closing selects nothing.
void TformLaticinioDetalhe::carrega(int idCliForPosicao)
{
    const QList<LinhaDetalhe> linhas = Detalhe(m_id);
    // Replacing cells and selecting a row would fire itemSelectionChanged and run mostraDias on a
    // half-filled grid. The signals stay blocked until the method ends, which is why mostraDias is
    // called by hand at the bottom.
    const QSignalBlocker bloqueio(dbgDetalhe);
    dbgDetalhe->setRowCount(int(linhas.size()));
    Currency litros, valor;
    int selecionada = linhas.isEmpty() ? -1 : 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaDetalhe& l = linhas[i];
        const QStringList textos{QString::number(l.matricula), l.nome, l.litros.formatado(2), l.precoUnitario.formatado(2), l.subtotal.formatado(2),
                                 l.desconto.formatado(2), l.frete.formatado(2), l.total.formatado(2), l.formaPagamento, l.duplicata,
                                 dataOuVazio(l.pagamento), l.numeroCheque, dataOuVazio(l.vencimentoCheque)};
        // Columns 2 to 7 run from litres to net value and are right-aligned as numbers; the
        // registration in column 0 stays on the left like text.
        for (int c = 0; c < textos.size(); ++c) celulaFechamento(dbgDetalhe, i, c, textos[c], c >= 2 && c <= 7);
        dbgDetalhe->item(i, 0)->setData(Qt::UserRole, l.idCliFor);
        litros += l.litros;
        // The total adds up subtotal, the Pr.Total column, and not the net value. Two suppliers
        // with subtotals of 100.00 and 50.00 show 150.00 even if discounts lower what they
        // receive.
        valor += l.subtotal;
        if (l.idCliFor == idCliForPosicao) selecionada = i;
    }
    dbgDetalhe->resizeColumnsToContents();
    edtTotalLitros->setText(litros.formatado(2));
    edtValorTotal->setText(valor.formatado(2));
    if (selecionada >= 0) dbgDetalhe->selectRow(selecionada);
    // Needed also when the list is empty, because it then clears the days of the supplier shown
    // before.
    mostraDias();
}

// Fills the day grid for the current supplier and marks that supplier as the one the payment
// callback will report. Without a supplier, or if the closing is not found, the day grid is
// emptied.
void TformLaticinioDetalhe::mostraDias()
{
    const std::optional<Fechamento> f = FechamentoPorId(m_id);
    const int idCliFor = fornecedorAtual();
    // Written just when a supplier is current, so an empty grid leaves the earlier mark in place.
    if (idCliFor > 0) linhaMarcada() = {m_id, idCliFor};
    const QList<Dia> dias = f && idCliFor > 0 ? LitrosPorDia(*f, idCliFor) : QList<Dia>{};
    dbgDias->setRowCount(int(dias.size()));
    for (int i = 0; i < dias.size(); ++i) {
        celulaFechamento(dbgDias, i, 0, dataOuVazio(dias[i].data));
        // A day without a litres value shows a blank cell, which keeps it apart from a day
        // recorded with 0.00.
        celulaFechamento(dbgDias, i, 1, dias[i].litros ? dias[i].litros->formatado(2) : QString(), true);
    }
}

// Opens the adjustment panel with the current supplier's values. They come from a new call to
// Detalhe, not from the formatted text in the grid, and if the supplier is no longer in the
// closing the panel is not opened.
void TformLaticinioDetalhe::altera()
{
    const int idCliFor = fornecedorAtual();
    if (idCliFor <= 0) return;
    for (const LinhaDetalhe& l : Detalhe(m_id)) {
        if (l.idCliFor != idCliFor) continue;
        gbAlterar->setTitle(QStringLiteral("Alterar valores - ") + l.nome);
        edtPrUnit->setText(l.precoUnitario.formatado(2, false));
        edtDesconto->setText(l.desconto.formatado(2, false));
        edtFrete->setText(l.frete.formatado(2, false));
        edtNumCheque->setText(l.numeroCheque);
        // A date field needs some valid date, so a row without a cheque due date starts from the
        // server's date. confirmaAlteracao drops that default when there is no cheque number.
        dtVencCheque->setDate(l.vencimentoCheque.isValid() ? l.vencimentoCheque : DataServidor());
        // findData returns -1 for a code that is not in the list; max turns that into 0, the blank
        // entry.
        cbFormaPagto->setCurrentIndex(std::max(0, cbFormaPagto->findData(l.tipoPagamento)));
        gbAlterar->show();
        edtPrUnit->setFocus();
        edtPrUnit->selectAll();
        return;
    }
}

void TformLaticinioDetalhe::confirmaAlteracao()
{
    const int idCliFor = fornecedorAtual();
    Ajuste a;
    // The three amounts are read inside the try block because valorDigitado throws Recusa on bad
    // text. That happens before AjustaFornecedor is called, so one invalid amount means none of
    // the adjustment is sent.
    try {
        a.precoUnitario = valorDigitado(edtPrUnit);
        a.desconto = valorDigitado(edtDesconto);
        a.frete = valorDigitado(edtFrete);
        a.numeroCheque = edtNumCheque->text().trimmed();
        // The due date counts only together with a cheque number. With the number blank, an
        // invalid date is sent in place of whatever the date field shows.
        a.vencimentoCheque = a.numeroCheque.isEmpty() ? QDate() : dtVencCheque->date();
        a.tipoPagamento = cbFormaPagto->currentData().toString();
        AjustaFornecedor(m_id, idCliFor, a);
    } catch (const Recusa& r) {
        Dialogos::Mensagem(r.mensagem());
        return;
    }
    gbAlterar->hide();
    carrega(idCliFor);
}

// Prints statements (extrato true) or receipts for the selected supplier or for all of them. Two
// questions come first: who (1 selected, 2 all) and where (1 matrix printer, 2 screen, 3 inkjet or
// laser). An answer outside those ranges ends the method with nothing printed.
void TformLaticinioDetalhe::imprimeTexto(bool extrato)
{
    const std::optional<Fechamento> f = FechamentoPorId(m_id);
    if (!f) return;
    const int quem = Dialogos::Pergunta(QStringLiteral("Confirmação!"),
                                        extrato ? QStringLiteral("Imprimir Ficha para Fornecedor:") : QStringLiteral("Imprimir Recibo para Fornecedor:"),
                                        QStringLiteral("Selecionado"), QStringLiteral("Todos"));
    if (quem < 1 || quem > 2) return;
    const int modo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de impressão:"), QStringLiteral("Imp.Matricial"),
                                        QStringLiteral("Vídeo"), QStringLiteral("J.Tinta/Laser"));
    if (modo < 1 || modo > 3) return;
    const int idCliFor = fornecedorAtual();
    QList<LinhaDetalhe> linhas = Detalhe(m_id);
    // With the first answer, the rows of other suppliers are removed. If none is left, the method
    // stops before a document is opened.
    if (quem == 1) linhas.erase(std::remove_if(linhas.begin(), linhas.end(), [&](const LinhaDetalhe& l) { return l.idCliFor != idCliFor; }), linhas.end());
    if (linhas.isEmpty()) return;
    const bool jato = modo == 3;
    QStringList texto;
    if (extrato) {
        // Statements are built one supplier at a time, since each needs that supplier's own daily
        // litres, and are joined into one text. Receipts are built in a single call for the whole
        // list.
        for (const LinhaDetalhe& l : linhas) texto << Extrato(*f, l, LitrosPorDia(*f, l.idCliFor), ModeloRelatorio::NomeEmpresa(), jato);
    } else {
        Empresa e;
        e.nome = ModeloRelatorio::NomeEmpresa();
        // The address and telephone come from hooks that may be unset; testing them first avoids
        // calling an empty one, and the receipt then gets a blank text.
        e.endereco = TformgeImpressao::EnderecoEmpresa ? TformgeImpressao::EnderecoEmpresa() : QString();
        e.telefone = TformgeImpressao::TelefoneEmpresa ? TformgeImpressao::TelefoneEmpresa() : QString();
        e.cidade = ModeloRelatorio::CidadeEmpresa();
        texto = Recibos(*f, linhas, e, DataServidor(), jato);
    }
    // The matrix printer is written to directly through the LPT1 device and needs no preview.
    // Screen and inkjet or laser both write the text file and then show the same lines in the
    // viewer, where Modo differs between the two.
    DocumentoTexto doc(modo == 1 ? QStringLiteral("LPT1") : QStringLiteral("C:\\REL.TXT"));
    for (const QString& l : texto) doc.linha(l);
    doc.fecha();
    if (modo == 1) return;
    TformRelVideo video(this);
    video.Modo = jato ? QStringLiteral("I80") : QStringLiteral("V");
    video.Linhas = texto;
    Dialogos::Modal(video);
    carrega(idCliFor);
}

// Ends the closing with the issue and due dates from the panel. A refusal keeps the panel open
// with its dates; otherwise the returned count of accounts chooses the final message.
void TformLaticinioDetalhe::encerra()
{
    int geradas = 0;
    try {
        geradas = Encerra(m_id, dtEmissao->date(), dtVencto->date());
    } catch (const Recusa& r) {
        Dialogos::Mensagem(r.mensagem());
        return;
    }
    gbEncerrar->hide();
    // The argument is evaluated before carrega rebuilds the grid, so the supplier selected until
    // now is selected again.
    carrega(fornecedorAtual());
    Dialogos::Mensagem(geradas > 0 ? QStringLiteral("Contas geradas com sucesso!") : QStringLiteral("Nenhuma conta foi gerada: o fechamento não tem fornecedores."));
}
