/*
 * Feeds the screen through the staging rows rather than straight from the file. lerArquivo parses
 * the text file, stores the result with GravaStaging and calls mostraTotais, which queries the
 * totals back per customer into m_totais and the left grid. Selecting a row there fires
 * currentCellChanged, and mostraDetalhe then queries that customer's services for the right grid.
 * gerarContas passes the customer ids, the issue date and the due month to GeraContasSoc. Row
 * numbers of dbgProcessamento index m_totais directly, so the two must keep the same order.
 */
#include "verticals/occupational/formMedTrabConversaoSOC.h"

#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Builds a read-only grid with whole-row, single selection. The single selection matters because
// both the detail grid and gerarContas work from one current row.
QTableWidget* gradeSoc(QWidget* dono, const char* nome, const QStringList& titulos)
{
    auto* g = Nomeado(new QTableWidget(0, int(titulos.size()), dono), nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return g;
}

// Appends one row. The row count taken before the insert is the index of the new row, and setItem
// hands each item over to the table.
void linhaSoc(QTableWidget* g, const QStringList& celulas)
{
    const int l = g->rowCount();
    g->insertRow(l);
    for (int c = 0; c < celulas.size(); ++c) g->setItem(l, c, new QTableWidgetItem(celulas.at(c)));
}

} // namespace

TformMedTrabConversaoSOC::TformMedTrabConversaoSOC(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabConversaoSOC"));
    setWindowTitle(QStringLiteral("Conversão faturamento SOC"));
    // What a previous opening of this workstation left staged is dropped.
    ConversaoFaturamento::LimpaStaging();
    auto* principal = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* arquivo = new QWidget(this);
    auto* la = new QHBoxLayout(arquivo);
    la->setContentsMargins(0, 0, 0, 0);
    edtArquivo = Nomeado(new QLineEdit(arquivo), "edtArquivo");
    btnArquivo = Nomeado(new QPushButton(QStringLiteral("..."), arquivo), "btnArquivo");
    btnArquivo->setMaximumWidth(30);
    btnLer = Nomeado(new QPushButton(QStringLiteral("Ler arquivo"), arquivo), "btnLer");
    la->addWidget(edtArquivo);
    la->addWidget(btnArquivo);
    la->addWidget(btnLer);
    form->addRow(QStringLiteral("Arquivo Txt do Faturamento"), arquivo);
    principal->addLayout(form);
    principal->addWidget(new QLabel(QStringLiteral("Resultado"), this));
    mmResultado = Nomeado(new QPlainTextEdit(this), "mmResultado");
    mmResultado->setReadOnly(true);
    mmResultado->setMaximumHeight(90);
    principal->addWidget(mmResultado);
    auto* grades = new QHBoxLayout;
    auto* col1 = new QVBoxLayout;
    col1->addWidget(new QLabel(QStringLiteral("Processamento"), this));
    dbgProcessamento = gradeSoc(this, "dbgProcessamento", {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Total")});
    col1->addWidget(dbgProcessamento);
    auto* col2 = new QVBoxLayout;
    col2->addWidget(new QLabel(QStringLiteral("Detalhamento"), this));
    dbgDetalhamento = gradeSoc(this, "dbgDetalhamento", {QStringLiteral("Serviço"), QStringLiteral("Qtd."), QStringLiteral("Vl.Serviço"),
                                                         QStringLiteral("Vl.Total")});
    col2->addWidget(dbgDetalhamento);
    grades->addLayout(col1, 3);
    grades->addLayout(col2, 2);
    principal->addLayout(grades, 1);
    auto* rodape = new QFormLayout;
    const QDate hoje = DataServidor();
    dtEmissao = Nomeado(new QDateEdit(hoje, this), "dtEmissao");
    dtEmissao->setCalendarPopup(true);
    dtEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    rodape->addRow(QStringLiteral("Data Emissão"), dtEmissao);
    auto* mesAno = new QWidget(this);
    auto* lm = new QHBoxLayout(mesAno);
    lm->setContentsMargins(0, 0, 0, 0);
    cbMes = Nomeado(new QComboBox(mesAno), "cbMes");
    // January lands at index 0 and December at index 11, which is why gerarContas adds 1 to the
    // index.
    for (int m = 1; m <= 12; ++m) cbMes->addItem(QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(m).toUpper());
    speAno = Nomeado(new QSpinBox(mesAno), "speAno");
    speAno->setRange(2019, 2100);
    speAno->setValue(2019);
    btnGerar = Nomeado(new QPushButton(QStringLiteral("Gerar contas"), mesAno), "btnGerar");
    lm->addWidget(cbMes);
    lm->addWidget(speAno);
    lm->addStretch();
    lm->addWidget(btnGerar);
    rodape->addRow(QStringLiteral("Mês\\Ano do Vencimento"), mesAno);
    principal->addLayout(rodape);
    resize(900, 600);
    EnterComoTab(this);

    connect(btnArquivo, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), QStringLiteral("c:\\tervix"), QStringLiteral("Arquivos Textos (*.txt)"));
        if (!f.isEmpty()) edtArquivo->setText(f);
    });
    connect(btnLer, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { lerArquivo(); }); });
    connect(btnGerar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { gerarContas(); }); });
    // Connected after the grid is built and still empty. Mouse, keyboard and setCurrentCell in
    // mostraTotais all reach mostraDetalhe through this signal.
    connect(dbgProcessamento, &QTableWidget::currentCellChanged, this, [this] { ExecutaAcao([this] { mostraDetalhe(); }); });
}

// Both grids are emptied before the file is read, so if LeSoc raises an error no rows of an
// earlier file stay on screen. The staging has to be written before mostraTotais, which reads only
// from there.
void TformMedTrabConversaoSOC::lerArquivo()
{
    dbgProcessamento->setRowCount(0);
    dbgDetalhamento->setRowCount(0);
    const ConversaoFaturamento::LeituraSoc l = ConversaoFaturamento::LeSoc(edtArquivo->text().trimmed());
    ConversaoFaturamento::GravaStaging(l);
    // Shows one line for each entry the reading could not find; a reading without such entries
    // clears the box.
    mmResultado->setPlainText(l.naoEncontrados.join(QLatin1Char('\n')));
    mostraTotais();
}

// Refills m_totais and the grid in the same loop order, which keeps row i equal to m_totais.at(i).
void TformMedTrabConversaoSOC::mostraTotais()
{
    m_totais = ConversaoFaturamento::TotaisSoc();
    dbgProcessamento->setRowCount(0);
    for (const ConversaoFaturamento::TotalSoc& t : m_totais)
        linhaSoc(dbgProcessamento, {QString::number(t.idCliFor), t.nome, FormataFloat(QStringLiteral("#,##0.00"), t.total)});
    // Making the first row current triggers mostraDetalhe, so the services appear without a click.
    // With no totals the detail grid stays empty.
    if (!m_totais.isEmpty()) dbgProcessamento->setCurrentCell(0, 0);
}

// Can also be called while the grid is being cleared, when the current row is -1; the range check
// then leaves the detail grid empty.
void TformMedTrabConversaoSOC::mostraDetalhe()
{
    dbgDetalhamento->setRowCount(0);
    const int l = dbgProcessamento->currentRow();
    if (l < 0 || l >= m_totais.size()) return;
    for (const ConversaoFaturamento::ServicoSoc& s : ConversaoFaturamento::ServicosSoc(m_totais.at(l).idCliFor))
        linhaSoc(dbgDetalhamento, {QString::number(s.tipoServico), QString::number(s.quantidade), FormataFloat(QStringLiteral("#,##0.00"), s.valorServico),
                                   FormataFloat(QStringLiteral("#,##0.00"), s.valorTotal)});
}

// Takes the customers from the current row to the end of the list, not just the selected one. With
// customers 10, 20 and 30 and the second row current, 20 and 30 are sent.
void TformMedTrabConversaoSOC::gerarContas()
{
    QList<int> clientes;
    // Without a current row the index is -1, and qMax turns it into 0, so the whole list is taken.
    for (int i = qMax(dbgProcessamento->currentRow(), 0); i < m_totais.size(); ++i) clientes << m_totais.at(i).idCliFor;
    // The combo index counts from 0 and the month from 1: March is index 2 and goes out as 3.
    ConversaoFaturamento::GeraContasSoc(clientes, dtEmissao->date(), cbMes->currentIndex() + 1, speAno->value());
    Dialogos::Mensagem(QStringLiteral("Contas geradas com sucesso"));
}
