/*
 * Builds the dialogs that print staff listings and staff labels. The report windows derive from a
 * base that lays out the shared filters and the print and close buttons; each derived constructor
 * then adds its own rows to m_form. On print, a window reads its widgets through filtro(), fills a
 * Definicao with data, columns and a totals band, and opens a preview of it. The label window
 * works differently: it gathers entries in m_lote, mirrors them in a grid and sends them out as
 * lines of text. That batch lives only in the dialog and is lost when it closes.
 */
#include "registers/pessoal/formRelatoriosPessoal.h"

#include "framework/DestinoTexto.h"
#include "framework/dmSYS.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/pessoal/JanelaRelatorio.h"
#include "registers/pessoal/FolhaPagamento.h"
#include "framework/ModeloRelatorio.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace Relatorio;

namespace {

// A lookup of a register's names with an empty first item; Delete clears it.
class ApagaComDelete : public QObject {
public:
    using QObject::QObject;
    // The event type is tested before the cast to QKeyEvent, since a filter receives events of
    // many kinds. The target is cast to QComboBox without a check, so install this on combo boxes
    // only.
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
            static_cast<QComboBox*>(alvo)->setCurrentIndex(0);
            // Returning true consumes the key press, so the combo box does not handle Delete as
            // well.
            return true;
        }
        return false;
    }
};

// Fills the summary band at the end of a report: a rule, the number of employees and, when asked
// for, a sum per field. Each pair holds the field to add up and the x position of its box.
void resumoTotais(Definicao& d, const std::vector<std::pair<const char*, double>>& somas)
{
    d.resumo.altura = 12;
    d.resumo.linha({0, 0.5}, {ModeloRelatorio::Largura(d), 0.5});
    d.resumo.texto({0, 1, 40, 5}, QStringLiteral("Total de Funcionários:")).negrito().tamanho(8);
    d.resumo.contagem({40, 1, 15, 5}, Escopo::Relatorio).tamanho(8);
    // With an empty list, as the work-schedule report passes, the band ends after the count and
    // the "Totais:" caption is left out.
    if (somas.empty()) return;
    d.resumo.texto({60, 1, 20, 5}, QStringLiteral("Totais:")).negrito().tamanho(8);
    // Each sum gets a box 25 wide starting at x, with the text against its right edge, so the
    // figure ends at x + 25: an x of 111 ends at 136.
    for (const auto& [campo, x] : somas)
        d.resumo.soma({x, 1, 25, 5}, QLatin1String(campo), Escopo::Relatorio, QStringLiteral("#,##0.00")).tamanho(8).alinha(Alinhamento::Direita);
}

} // namespace

// The form layout goes into the window before the buttons, so rows that derived constructors add
// to m_form later still appear above them.
TformRelatorioFuncionarios::TformRelatorioFuncionarios(QWidget* owner, const char* nome, const QString& legenda, bool comSetor)
    : QDialog(owner)
{
    setObjectName(QLatin1String(nome));
    setWindowTitle(legenda);
    auto* v = new QVBoxLayout(this);
    m_form = new QFormLayout;
    v->addLayout(m_form);
    // One filter object serves both combo boxes; the dialog is its parent and deletes it.
    auto* apaga = new ApagaComDelete(this);
    dblCentroCusto = JanelaRelatorio::ListaNomes(this, "dblCentroCusto", QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO ORDER BY NOME"));
    dblCentroCusto->installEventFilter(apaga);
    m_form->addRow(QStringLiteral("Centro de Custo"), dblCentroCusto);
    // Without a sector, dblSetor keeps its null initial value, and filtro() relies on that to tell
    // the two cases apart.
    if (comSetor) {
        dblSetor = JanelaRelatorio::ListaNomes(this, "dblSetor", QStringLiteral("SELECT CODSETOR, NOME FROM USR_SETOR ORDER BY NOME"));
        dblSetor->installEventFilter(apaga);
        m_form->addRow(QStringLiteral("Setor"), dblSetor);
    }
    chkLogomarca = Nomeado(new QCheckBox(QStringLiteral("Sair Logomarca"), this), "chkLogomarca");
    chkLogomarca->setChecked(true);
    m_form->addRow(chkLogomarca);
    // The lambda calls a virtual method that is pure in this class. It works because it runs on a
    // click, when the derived object is complete; calling it directly from this constructor would
    // not reach the derived version.
    const auto botoes = JanelaRelatorio::AdicionaImprimirFechar(this, v, [this] { btnImprimirClick(); });
    btnImprimir = botoes.imprimir;
    btnFechar = botoes.fechar;
    EnterComoTab(this);
}

// Turns the widgets into the filter handed to the queries. An item without data converts to 0, the
// same value that stands in for the sector when the window has no such combo box.
RelatoriosPessoal::Filtro TformRelatorioFuncionarios::filtro() const
{
    RelatoriosPessoal::Filtro f;
    f.centroCusto = dblCentroCusto->currentData().toInt();
    f.setor = dblSetor ? dblSetor->currentData().toInt() : 0;
    // chkAtivos is null in windows that don't create it, such as the payroll summary, and
    // somenteAtivos is then false.
    f.somenteAtivos = chkAtivos && chkAtivos->isChecked();
    return f;
}

TformFuncionarioResumo::TformFuncionarioResumo(QWidget* owner)
    : TformRelatorioFuncionarios(owner, "formFuncionarioResumo", QStringLiteral("Resumo da Folha de Pagamento"), true)
{
    cbMes = Nomeado(new QComboBox(this), "cbMes");
    cbMes->addItems(FolhaPagamento::NomesMeses());
    spnAno = Nomeado(new QSpinBox(this), "spnAno");
    // The range must come before setValue: a QSpinBox starts with 0 to 99 and would cut a year
    // such as 2024 down to 99.
    spnAno->setRange(2000, 2100);
    // The proposed month and year come from DataServidor() rather than from the workstation's
    // clock.
    const QDate hoje = DataServidor();
    // Months count from 1 and combo box items from 0, so March (3) selects index 2;
    // btnImprimirClick adds the 1 back.
    cbMes->setCurrentIndex(hoje.month() - 1);
    spnAno->setValue(hoje.year());
    // Inserting at rows 0 and 1 puts the month and year above the filters that the base
    // constructor has already added.
    m_form->insertRow(0, QStringLiteral("Mês"), cbMes);
    m_form->insertRow(1, QStringLiteral("Ano"), spnAno);
}

void TformFuncionarioResumo::btnImprimirClick()
{
    const QString titulo = QStringLiteral("Resumo da Folha de Pagamento - ") + cbMes->currentText() + QStringLiteral("/") +
                           QString::number(spnAno->value());
    Definicao d = ModeloRelatorio::Novo(titulo, chkLogomarca->isChecked());
    // The month and year become one code through CodigoMes, which gets the month as 1 to 12; index
    // 2 is passed as 3.
    d.dados = RelatoriosPessoal::Resumo(FolhaPagamento::CodigoMes(cbMes->currentIndex() + 1, spnAno->value()), filtro());
    const auto dir = Alinhamento::Direita;
    ModeloRelatorio::Colunas(d, {{"ID_FUNCIONARIO", "Cód", 12, "0000"}, {"NOME", "Nome do Funcionário", 58}, {"DTADMISSAO", "Admissão", 16, "DD/MM/YY"},
                                 {"CCUSTO", "C.Custo", 25}, {"SETOR", "Setor", 25}, {"PROVENTOS", "Proventos", 18, "#,##0.00", dir},
                                 {"DESCONTOS", "Descontos", 18, "#,##0.00", dir}, {"SALDO", "Sld.Salário", 18, "#,##0.00", dir}});
    // The boxes are 25 wide and set edge to edge: 111 + 25 = 136 and 136 + 25 = 161.
    resumoTotais(d, {{"PROVENTOS", 111}, {"DESCONTOS", 136}, {"SALDO", 161}});
    Saida::previa(diagrama(d), titulo);
}

TformFuncionarioRelatorio::TformFuncionarioRelatorio(QWidget* owner)
    : TformRelatorioFuncionarios(owner, "formFuncionarioRelatorio", QStringLiteral("Relação dos Funcionários"), true)
{
    // Assigning the base class's pointer is what makes filtro() honour this box; no other code is
    // needed to apply it.
    chkAtivos = Nomeado(new QCheckBox(QStringLiteral("Somente Funcionários Ativos"), this), "chkAtivos");
    chkAtivos->setChecked(true);
    chkNascimento = Nomeado(new QCheckBox(QStringLiteral("Sair Data Nascimento"), this), "chkNascimento");
    m_form->addRow(chkAtivos);
    m_form->addRow(chkNascimento);
}

void TformFuncionarioRelatorio::btnImprimirClick()
{
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relação dos Funcionários"), chkLogomarca->isChecked(), Papel::a4Paisagem());
    d.dados = RelatoriosPessoal::Relacao(filtro());
    const auto dir = Alinhamento::Direita;
    // Read once, because the field and the heading of the same column both depend on it and must
    // agree.
    const bool nascimento = chkNascimento->isChecked();
    // The tenth column shows either the birth date or the dismissal date, never both, so the
    // widths add up to 262 in either case.
    ModeloRelatorio::Colunas(d, {{"ID_FUNCIONARIO", "Cód", 12, "0000"}, {"NOME", "Nome do Funcionário", 60}, {"DTADMISSAO", "Dt.Adm", 16, "dd/mm/yy"},
                                 {"CARGO", "Cargo", 30}, {"SETOR", "Setor", 25}, {"CCUSTO", "C.Custo", 25}, {"SALARIO", "Salário", 20, "#,##0.00", dir},
                                 {"ABONO", "Abono", 18, "#,##0.00", dir}, {"TOTAL", "Total", 20, "#,##0.00", dir},
                                 {nascimento ? "DTNASCIMENTO" : "DTDEMISSAO", nascimento ? "Dt.Nasc" : "Dt.Dem.", 18, "dd/mm/yy"},
                                 {"DTVENCIMENTO_CNH", "Venc.CNH", 18, "dd/mm/yy"}});
    // Each x is the sum of the widths listed before that column: 12 + 60 + 16 + 30 + 25 + 25 =
    // 168, then 168 + 20 = 188 and 188 + 18 = 206. Changing a width above means recalculating
    // these by hand.
    resumoTotais(d, {{"SALARIO", 168}, {"ABONO", 188}, {"TOTAL", 206}});
    Saida::previa(diagrama(d), windowTitle());
}

// Passing false leaves out the sector combo box, so filtro() returns sector 0 for this report.
TformFuncionarioRelHorario::TformFuncionarioRelHorario(QWidget* owner)
    : TformRelatorioFuncionarios(owner, "formFuncionarioRelHorario", QStringLiteral("Relação com Horário de Trabalho"), false)
{
    chkAtivos = Nomeado(new QCheckBox(QStringLiteral("Somente Funcionários Ativos"), this), "chkAtivos");
    chkAtivos->setChecked(true);
    m_form->addRow(chkAtivos);
}

void TformFuncionarioRelHorario::btnImprimirClick()
{
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relação dos Funcionários com Horário de Trabalho"), chkLogomarca->isChecked(),
                                        Papel::a4Paisagem());
    d.dados = RelatoriosPessoal::Horarios(filtro());
    ModeloRelatorio::Colunas(d, {{"ID_FUNCIONARIO", "Cód", 12, "0000"}, {"NOME", "Nome do Funcionário", 60}, {"DTADMISSAO", "Dt.Adm", 16, "dd/mm/yy"},
                                 {"CARGO", "Cargo", 30}, {"CCUSTO", "C.Custo", 30}, {"SEMANA", "--- Segunda à Sexta ---", 70},
                                 {"SABADO", "Aos Sábados", 35}});
    // There are no amounts in this listing, so only the employee count is printed.
    resumoTotais(d, {});
    Saida::previa(diagrama(d), windowTitle());
}

// --- labels ----------------------------------------------------------------------------------

TformFuncionarioEtiqueta::TformFuncionarioEtiqueta(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formFuncionarioEtiqueta"));
    setWindowTitle(QStringLiteral("Etiqueta de Funcionários"));
    auto* v = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral("Incluir Funcionario:"), this);
    auto* f = new QFormLayout(grupo);
    // Only employees without a dismissal date are offered.
    dblNome = JanelaRelatorio::ListaNomes(grupo, "dblNome", QStringLiteral("SELECT ID_FUNCIONARIO, NOME FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL ORDER BY NOME"));
    edtEmpresa = Nomeado(new QLineEdit(grupo), "edtEmpresa");
    edtEmpresa->setMaxLength(50);
    // Both dates start at the server's date, so the period covers a single day until one of them
    // is changed.
    edtInicio = Nomeado(new QDateEdit(DataServidor(), grupo), "edtInicio");
    edtFim = Nomeado(new QDateEdit(DataServidor(), grupo), "edtFim");
    for (QDateEdit* d : {edtInicio, edtFim}) d->setDisplayFormat(QStringLiteral("dd/MM/yy"));
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edtInicio);
    periodo->addWidget(new QLabel(QStringLiteral("à"), grupo));
    periodo->addWidget(edtFim);
    btnAdicionar = CriaBotao(grupo, "btnAdicionar", QStringLiteral("&Adicionar"), [this] { btnAdicionarClick(); });
    f->addRow(QStringLiteral("Nome"), dblNome);
    f->addRow(QStringLiteral("Empresa"), edtEmpresa);
    f->addRow(QStringLiteral("Período"), periodo);
    f->addRow(btnAdicionar);
    v->addWidget(grupo);
    // The four columns must stay in the order in which mostra() builds its texts.
    grdSelecao = Nomeado(new QTableWidget(0, 4, this), "grdSelecao");
    grdSelecao->setHorizontalHeaderLabels({QStringLiteral("Empresa"), QStringLiteral("Nome"), QStringLiteral("Função"), QStringLiteral("Período")});
    grdSelecao->verticalHeader()->hide();
    // The grid only displays m_lote; an edit made in a cell would not reach the batch and would
    // vanish at the next mostra().
    grdSelecao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSelecao->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSelecao->setColumnWidth(1, 220);
    v->addWidget(grdSelecao, 1);
    auto* b = new QHBoxLayout;
    btnImprimir = CriaBotao(this, "btnImprimir", QStringLiteral("&Imprimir"), [this] { btnImprimirClick(); });
    btnEsvaziar = CriaBotao(this, "btnEsvaziar", QStringLiteral("Es&vaziar Lote"), [this] { btnEsvaziarClick(); });
    btnExcluir = CriaBotao(this, "btnExcluir", QStringLiteral("E&xcluir do Lote"), [this] { btnExcluirClick(); });
    // Goes through reject() so that the button asks the same question as Esc before a batch is
    // dropped.
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); });
    for (QPushButton* x : {btnImprimir, btnEsvaziar, btnExcluir, btnFechar}) b->addWidget(x);
    v->addLayout(b);
    resize(700, 480);
    EnterComoTab(this);
}

// Redraws the whole grid from m_lote and must follow every change to it. Row i shows entry i,
// which btnExcluirClick depends on. setRowCount drops surplus rows, and setItem takes ownership of
// the new item and deletes the one it replaces.
void TformFuncionarioEtiqueta::mostra()
{
    grdSelecao->setRowCount(int(m_lote.size()));
    for (int i = 0; i < m_lote.size(); ++i) {
        const auto& e = m_lote[i];
        const QStringList t{e.empresa, e.nome, e.funcao, e.periodo()};
        for (int c = 0; c < t.size(); ++c) grdSelecao->setItem(i, c, new QTableWidgetItem(t[c]));
    }
}

// Adds one label to the batch. There is no check for duplicates, so the same employee can be added
// several times, for instance with different periods.
void TformFuncionarioEtiqueta::btnAdicionarClick()
{
    const int id = dblNome->currentData().toInt();
    // Nothing is added while no employee is chosen, as an item without data gives 0.
    if (id <= 0) return;
    // The combo box's query brings only the code and the name, so the job title is read here; if
    // no row comes back the label gets an empty one.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CARGO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {id});
    RelatoriosPessoal::Etiqueta e{edtEmpresa->text(), dblNome->currentText(), q.next() ? q.value(0).toString() : QString(),
                                  edtInicio->date(), edtFim->date()};
    m_lote << e;
    mostra();
    // Only the name is reset; company and period stay filled in for the next employee.
    dblNome->setCurrentIndex(0);
    dblNome->setFocus();
}

void TformFuncionarioEtiqueta::btnExcluirClick()
{
    const int linha = grdSelecao->currentRow();
    // currentRow() is -1 when no cell is current. The upper bound keeps removeAt within the batch.
    if (linha < 0 || linha >= m_lote.size()) return;
    m_lote.removeAt(linha);
    mostra();
}

void TformFuncionarioEtiqueta::btnEsvaziarClick()
{
    // The empty test comes first, so an empty batch brings up no question.
    if (m_lote.isEmpty() || !Dialogos::Confirma(QStringLiteral("Esvaziar o lote?"))) return;
    m_lote.clear();
    mostra();
}

void TformFuncionarioEtiqueta::btnImprimirClick()
{
    if (m_lote.isEmpty() || !Dialogos::Confirma(QStringLiteral("Imprimir Etiqueta?"))) return;
    // Labels bypass the report preview: EtiquetasTexto turns the whole batch into lines, which are
    // written in order before the document is closed. The batch is kept afterwards, so it can be
    // printed again.
    DocumentoTexto doc(DestinoImpressaoTexto());
    for (const QString& l : RelatoriosPessoal::EtiquetasTexto(m_lote)) doc.linha(l);
    doc.fecha();
}

// QDialog sends both Esc and the window's close button through here, so this one override guards
// each of those ways out. Returning without calling the base method keeps the dialog open with its
// batch.
void TformFuncionarioEtiqueta::reject()
{
    if (!m_lote.isEmpty() &&
        !Dialogos::Confirma(QStringLiteral("Lote Temporário. Se fechar esta janela perderá a seleção!\nConfirma?")))
        return;
    QDialog::reject();
}
