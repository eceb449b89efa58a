/*
 * Lets the user key in, change, delete and print the milk deliveries of one day, and prints the
 * supplier table of a closing. The dialog works on the date in dtDia: carregaDia fills the grid
 * and hides each delivery's keys in its cells, and altera and exclui read them back from the
 * current row. m_idLancamento links altera to salva, since it decides whether a save changes a row
 * or appends one, and limpa resets it. ImprimeColetaLeite stands apart from the dialog and needs
 * only the key of a closing.
 */
#include "verticals/dairy/formLaticinioColeta.h"

#include "framework/Acesso.h"
#include "framework/ModeloRelatorio.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/dairy/Laticinio.h"
#include "verticals/support/JanelasSuporte.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Laticinio;

namespace {

QPushButton* botaoColeta(QWidget* pai, const char* nome, const QString& legenda)
{
    auto* b = Nomeado(new QPushButton(legenda, pai), nome);
    // A push button in a QDialog is auto-default, so Enter in a field would press one; here Enter
    // has to move to the next field instead (EnterComoTab).
    b->setAutoDefault(false);
    return b;
}

// Turns the typed litres into an amount rounded to two decimals. Text that does not parse, zero
// and negative amounts are refused by exception, which salva catches to show the message and
// return to the field.
Currency quantidadeDigitada(const QString& texto)
{
    const std::optional<Currency> q = Currency::deTexto(texto.trimmed());
    if (!q || *q <= Currency()) throw Recusa(QStringLiteral("Informe a quantidade de litros."));
    return q->arredondado(2);
}

} // namespace

TformLaticinioColeta::TformLaticinioColeta(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formLaticinioColeta"));
    setWindowTitle(QStringLiteral("Lançamento da Coleta"));
    auto* v = new QVBoxLayout(this);
    auto* gb = new QGroupBox(QStringLiteral("Incluir Coleta:"), this);
    auto* f = new QFormLayout(gb);
    eMatricula = Nomeado(new QLineEdit(gb), "eMatricula");
    // Eight digits at most keep the number within an int. QLineEdit does not emit editingFinished
    // while the validator finds the text incomplete, so an empty field starts no lookup.
    eMatricula->setValidator(new QIntValidator(0, 99999999, eMatricula));
    cbFornecedor = Nomeado(new QComboBox(gb), "cbFornecedor");
    eQtde = Nomeado(new QLineEdit(gb), "eQtde");
    dtDia = Nomeado(new QDateEdit(gb), "dtDia");
    dtDia->setCalendarPopup(true);
    dtDia->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    f->addRow(QStringLiteral("Data Inicial"), dtDia);
    f->addRow(QStringLiteral("Matrícula"), eMatricula);
    f->addRow(QStringLiteral("Fornecedor"), cbFornecedor);
    f->addRow(QStringLiteral("Qtde"), eQtde);
    auto* bl = new QHBoxLayout;
    btnSalvar = botaoColeta(gb, "btnSalvar", QStringLiteral("&Salvar"));
    btnLimpar = botaoColeta(gb, "btnLimpar", QStringLiteral("Limpar"));
    bl->addStretch();
    bl->addWidget(btnLimpar);
    bl->addWidget(btnSalvar);
    f->addRow(bl);
    v->addWidget(gb);
    dbgColeta = Nomeado(new QTableWidget(0, 3, this), "dbgColeta");
    dbgColeta->setHorizontalHeaderLabels({QStringLiteral("Matrícula"), QStringLiteral("Fornecedor"), QStringLiteral("Quantidade")});
    dbgColeta->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgColeta->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgColeta->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgColeta->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    dbgColeta->setSortingEnabled(true);
    v->addWidget(dbgColeta);
    auto* b = new QHBoxLayout;
    btnAlterar = botaoColeta(this, "btnAlterar", QStringLiteral("&Alterar"));
    btnExcluir = botaoColeta(this, "btnExcluir", QStringLiteral("E&xcluir"));
    SetHint(btnExcluir, QStringLiteral("Excluir coleta"));
    btnImprimir = botaoColeta(this, "btnImprimir", QStringLiteral("&Imprimir"));
    b->addWidget(btnAlterar);
    b->addWidget(btnExcluir);
    b->addStretch();
    b->addWidget(btnImprimir);
    v->addLayout(b);
    EnterComoTab(this);
    resize(709, 540);

    // The signals are connected only after this block, so setting the date does not trigger a
    // load, and the first list needs its own call to carregaDia.
    ExecutaAcao([this] {
        // Entry 0 is blank and carries key 0, meaning no supplier. limpa returns to it, failed
        // searches fall back to it and salva refuses it, so it must stay first.
        cbFornecedor->addItem(QString(), 0);
        for (const Fornecedor& fo : Fornecedores()) cbFornecedor->addItem(fo.nome, fo.idCliFor);
        dtDia->setDate(DataServidor());
        carregaDia();
    });
    connect(eMatricula, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { procuraMatricula(); }); });
    connect(dtDia, &QDateEdit::dateChanged, this, [this] { ExecutaAcao([this] { carregaDia(); }); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salva(); }); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { limpa(); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { altera(); }); });
    // A double click makes the cell current first, so altera finds the right row through
    // currentRow.
    connect(dbgColeta, &QTableWidget::cellDoubleClicked, this, [this] { ExecutaAcao([this] { altera(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { exclui(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { imprime(); }); });
}

// Rebuilds the grid from the database for the date shown and selects the row of the given
// supplier. The default 0 selects nothing, as saved deliveries carry a supplier key above 0.
void TformLaticinioColeta::carregaDia(int idCliForPosicao)
{
    // With sorting on, setting a cell of the sorted column could move the row at once, and the
    // remaining cells of that delivery would land on another row.
    dbgColeta->setSortingEnabled(false);
    const QList<Entrega> dia = EntregasDoDia(dtDia->date());
    dbgColeta->setRowCount(int(dia.size()));
    for (int i = 0; i < dia.size(); ++i) {
        auto* m = new QTableWidgetItem;
        // Stored as a number rather than text so that the column sorts by value: 9 comes before
        // 10, while as text "10" would come first.
        m->setData(Qt::DisplayRole, dia[i].matricula);
        m->setData(Qt::UserRole, dia[i].idLancamento);
        m->setData(Qt::UserRole + 1, dia[i].idCliFor);
        dbgColeta->setItem(i, 0, m);
        dbgColeta->setItem(i, 1, new QTableWidgetItem(dia[i].nome));
        auto* q = new QTableWidgetItem(dia[i].quantidade.formatado(2));
        q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        q->setData(Qt::UserRole, dia[i].quantidade.paraTextoSql(2));
        dbgColeta->setItem(i, 2, q);
        if (dia[i].idCliFor == idCliForPosicao) dbgColeta->selectRow(i);
    }
    // Turning sorting back on sorts the grid again by the header's current column; the selection
    // made in the loop moves along with its row.
    dbgColeta->setSortingEnabled(true);
}

void TformLaticinioColeta::procuraMatricula()
{
    const int matricula = eMatricula->text().trimmed().toInt();
    // A blank or unreadable number converts to 0 and leaves the combo alone, so a supplier picked
    // by name is kept.
    if (matricula <= 0) return;
    const std::optional<Fornecedor> f = FornecedorPorMatricula(matricula);
    if (!f) {
        Dialogos::Mensagem(QStringLiteral("Fornecedor não encontrado!!!"));
        eMatricula->setFocus();
        eMatricula->selectAll();
        return;
    }
    // The combo is filled once, when the dialog is built. A supplier missing from it makes
    // findData return -1, which max turns into the blank entry 0, and salva will then ask for a
    // supplier.
    cbFornecedor->setCurrentIndex(std::max(0, cbFornecedor->findData(f->idCliFor)));
}

void TformLaticinioColeta::salva()
{
    const int idCliFor = cbFornecedor->currentData().toInt();
    if (idCliFor <= 0) {
        Dialogos::Mensagem(QStringLiteral("Informe o fornecedor."));
        cbFornecedor->setFocus();
        return;
    }
    try {
        // The quantity is checked while the arguments are evaluated, so a bad one is refused
        // before anything is written.
        GravaEntrega(m_idLancamento, idCliFor, dtDia->date(), quantidadeDigitada(eQtde->text()));
    } catch (const Recusa& r) {
        // The focus depends on how the message begins: "Fornecedor já lançado!!!" leads to the
        // combo, "Informe a quantidade de litros." to the quantity. Rewording a refusal can
        // therefore change where the cursor goes.
        Dialogos::Mensagem(r.mensagem());
        (r.mensagem().startsWith(QLatin1String("Fornecedor")) ? static_cast<QWidget*>(cbFornecedor) : eQtde)->setFocus();
        // The fields and m_idLancamento stay as they were, so a corrected save still targets the
        // same row.
        return;
    }
    carregaDia(idCliFor);
    // Ends any change in progress and puts the focus on the supplier number, ready for the next
    // delivery of the same day.
    limpa();
}

void TformLaticinioColeta::altera()
{
    const int linha = dbgColeta->currentRow();
    if (linha < 0) return;
    // From here until limpa runs, salva changes this row instead of appending one.
    m_idLancamento = dbgColeta->item(linha, 0)->data(Qt::UserRole).toInt();
    eMatricula->setText(dbgColeta->item(linha, 0)->text());
    cbFornecedor->setCurrentIndex(std::max(0, cbFornecedor->findData(dbgColeta->item(linha, 0)->data(Qt::UserRole + 1))));
    // Read from the text stored under UserRole by carregaDia, not from the formatted text the cell
    // displays.
    eQtde->setText(Currency::deTextoOuZero(dbgColeta->item(linha, 2)->data(Qt::UserRole).toString()).formatado(2, false));
    eQtde->setFocus();
}

void TformLaticinioColeta::exclui()
{
    const int linha = dbgColeta->currentRow();
    if (linha < 0) return;
    // The button's hint is one of the values passed to the access check, so the text set in the
    // constructor is more than a tooltip.
    if (!TemAcesso(btnExcluir, objectName(), QStringLiteral("BOTAO"), Hint(btnExcluir))) return;
    ExcluiEntrega(dbgColeta->item(linha, 0)->data(Qt::UserRole).toInt());
    // Must forget m_idLancamento, because the deleted row may be the one loaded for changing, and
    // a later save would then aim at a key that is gone.
    limpa();
    carregaDia();
}

// Returns the dialog to entering a new delivery. The date is left alone, so a whole day can be
// keyed in without setting it again.
void TformLaticinioColeta::limpa()
{
    m_idLancamento = 0;
    eMatricula->clear();
    cbFornecedor->setCurrentIndex(0);
    eQtde->clear();
    eMatricula->setFocus();
}

void TformLaticinioColeta::imprime()
{
    // One milk voucher per delivery of the day.
    auto linhas = std::make_shared<Relatorio::TabelaMemoria>(
        QStringList{QStringLiteral("NOME"), QStringLiteral("QUANTIDADE"), QStringLiteral("MATRICULA"), QStringLiteral("DATA")});
    // Queried again rather than taken from the grid, so the vouchers follow the order of
    // EntregasDoDia whatever column the user sorted by. The values must keep the order of the
    // column names above.
    for (const Entrega& e : EntregasDoDia(dtDia->date()))
        linhas->acrescenta({e.nome, e.quantidade.formatado(2), QString::number(e.matricula), dtDia->date().toString(QStringLiteral("dd/MM/yyyy"))});
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("VALE LEITE");
    d.dados = linhas;
    Relatorio::Banda& b = d.detalhe;
    // The last text ends at 38 (32 + 6), the dividing line is at 40 and the band closes at 42,
    // which leaves a gap of 2 before the next voucher.
    b.altura = 42;
    b.texto(QRectF(5, 3, 180, 7), ModeloRelatorio::NomeEmpresa()).negrito();
    b.texto(QRectF(5, 10, 100, 7), QStringLiteral("VALE LEITE")).negrito().tamanho(12);
    b.texto(QRectF(5, 18, 25, 6), QStringLiteral("Nome:"));
    b.campo(QRectF(32, 18, 150, 6), QStringLiteral("NOME"));
    b.texto(QRectF(5, 25, 25, 6), QStringLiteral("Quantidade:"));
    b.campo(QRectF(32, 25, 40, 6), QStringLiteral("QUANTIDADE"));
    b.texto(QRectF(80, 25, 25, 6), QStringLiteral("Matrícula:"));
    b.campo(QRectF(107, 25, 30, 6), QStringLiteral("MATRICULA"));
    b.texto(QRectF(5, 32, 25, 6), QStringLiteral("Data:"));
    b.campo(QRectF(32, 32, 40, 6), QStringLiteral("DATA"));
    b.linha(QPointF(0, 40), QPointF(190, 40));
    Relatorio::Saida::previa(Relatorio::diagrama(d), d.titulo);
}

// Prints nothing, and says nothing, when FechamentoPorId finds no such closing. Otherwise the rows
// come straight from the view by supplier name, and the closing itself supplies only the title.
void ImprimeColetaLeite(int idFechamento)
{
    const std::optional<Fechamento> f = FechamentoPorId(idFechamento);
    if (!f) return;
    DataSet ds(dmSYS->SQLConn, QStringLiteral("SELECT MATRICULA, NOME, TOTLITROS, PRUNIT, SUBTOTAL, DESCONTO, FRETE, TOTAL FROM VW_FECHAMENTODETALHE "
                                              "WHERE ID_FECHAMENTO = :ID ORDER BY NOME"));
    // Each campo must match a column of the SELECT above; the order here sets the numbering of the
    // printed columns.
    const struct {
        const char* campo;
        TipoCampo tipo;
        const char* rotulo;
        int largura;
    } colunas[] = {{"MATRICULA", TipoCampo::Inteiro, "MATRICULA", 9}, {"NOME", TipoCampo::Texto, "NOME DO FORNECEDOR", 30},
                   {"TOTLITROS", TipoCampo::Moeda, "LITROS", 10},     {"PRUNIT", TipoCampo::Moeda, "PR.UNIT.", 10},
                   {"SUBTOTAL", TipoCampo::Moeda, "SUBTOTAL", 10},    {"DESCONTO", TipoCampo::Moeda, "DESCONTO", 10},
                   {"FRETE", TipoCampo::Moeda, "FRETE", 10},          {"TOTAL", TipoCampo::Moeda, "TOTAL", 12}};
    // Numbers the columns from 1, MATRICULA being 1 and TOTAL 8, so after the loop the counter
    // equals the column count that ds.Tag receives. Only the Moeda columns get a number format.
    int tag = 0;
    for (const auto& c : colunas)
        DefineColunaImpressao(&ds, c.campo, c.tipo, c.rotulo, c.largura, ++tag, c.tipo == TipoCampo::Moeda ? "#,##0.00" : nullptr);
    ds.Tag = tag;
    ds.setParametro(QStringLiteral("ID"), idFechamento);
    ds.Open();
    // The data set is local, so it exists only until AbreImpressao returns.
    AbreImpressao(TituloColeta(*f), QString(), ds);
}
