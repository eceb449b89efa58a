/*
 * Implements the payroll windows: the staff list of a month, the entries of one person and the
 * salary receipts. The list hands the chosen row's id and salary, with the month, to the entries
 * window and filters again when that closes; it hands its month and cost centre to the receipts
 * window. The entries window works on the shared dataset `dmUSR->cdsFolha`, which it sets up for
 * one person and month and must release on destruction. Totals and receipt data come from the
 * `FolhaPagamento` functions, and `DefinicaoRecibos` turns the receipts into a report layout.
 */
#include "registers/pessoal/formFolhaPagamento.h"

#include "framework/DestinoTexto.h"
#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/pessoal/JanelaRelatorio.h"
#include "registers/pessoal/FolhaPagamento.h"
#include "framework/ModeloRelatorio.h"
#include "registers/pessoal/dmUSR.h"
#include "registers/pessoal/formCadFuncionario.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace FolhaPagamento;

namespace {

QString reais(Currency c) { return QStringLiteral("R$ ") + c.formatado(2); }

// Month, year and cost centre on a form layout, starting on the server's month.
PeriodoFolha montaPeriodo(QWidget* dono, QFormLayout* f, int mes, int ano, int centroCusto)
{
    // Holds plain pointers to widgets parented to `dono`, so the struct can be copied but must not
    // be used after that window is gone.
    PeriodoFolha p;
    p.cbMes = Nomeado(new QComboBox(dono), "cbMes");
    p.cbMes->addItems(NomesMeses());
    p.spnAno = Nomeado(new QSpinBox(dono), "spnAno");
    // The range has to be set before the value: a new spin box goes from 0 to 99 and would cut a
    // year such as 2024 down to 99.
    p.spnAno->setRange(2000, 2100);
    const QDate hoje = DataServidor();
    // Months count from 1 and combo indexes from 0, so month 3 selects index 2. A month or year of
    // 0 stands for the server's current one.
    p.cbMes->setCurrentIndex((mes > 0 ? mes : hoje.month()) - 1);
    p.spnAno->setValue(ano > 0 ? ano : hoje.year());
    p.dblCentroCusto = JanelaRelatorio::ListaNomes(dono, "dblCentroCusto",
                                                   QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO ORDER BY NOME"));
    // `findData` gives -1 for a cost centre that is not in the list; `max` turns that into the
    // first entry instead of an empty selection.
    if (centroCusto > 0) p.dblCentroCusto->setCurrentIndex(std::max(0, p.dblCentroCusto->findData(centroCusto)));
    auto* linha = new QHBoxLayout;
    linha->addWidget(p.cbMes);
    linha->addWidget(p.spnAno);
    f->addRow(QStringLiteral("Período (Mês\\Ano)"), linha);
    f->addRow(QStringLiteral("Centro de Custo"), p.dblCentroCusto);
    return p;
}

} // namespace

// With nothing selected the data is an invalid QVariant and the result is 0.
int PeriodoFolha::centroCusto() const { return dblCentroCusto->currentData().toInt(); }

// --- payroll list ----------------------------------------------------------------------------

TformGrdFuncionario::TformGrdFuncionario(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formGrdFuncionario"));
    setWindowTitle(QStringLiteral("Folha de Pagamento - Lista de Funcionários"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    periodo = montaPeriodo(this, f, 0, 0, 0);
    chkAtivos = Nomeado(new QCheckBox(QStringLiteral("Motrar somente funcionários ativos"), this), "chkAtivos");
    chkAtivos->setChecked(true);
    btnFiltro = CriaBotao(this, "btnFiltro", QStringLiteral("Filtrar"), [this] { Filtra(); });
    auto* l = new QHBoxLayout;
    l->addWidget(chkAtivos);
    l->addWidget(btnFiltro);
    l->addStretch();
    f->addRow(l);
    v->addLayout(f);
    grdFuncionario = Nomeado(new QTableWidget(0, 9, this), "grdFuncionario");
    grdFuncionario->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Salário"),
                                               QStringLiteral("Admissão"), QStringLiteral("Proventos"), QStringLiteral("Descontos"),
                                               QStringLiteral("Cargo"), QStringLiteral("Centro de Custo"), QStringLiteral("Ativo")});
    grdFuncionario->verticalHeader()->hide();
    grdFuncionario->verticalHeader()->setDefaultSectionSize(22);
    grdFuncionario->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFuncionario->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFuncionario->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFuncionario->setColumnWidth(1, 260);
    connect(grdFuncionario, &QTableWidget::cellDoubleClicked, this, [this] { ExecutaAcao([this] { btnFolhaClick(); }); });
    v->addWidget(grdFuncionario, 1);
    auto* b = new QHBoxLayout;
    btnFolha = CriaBotao(this, "btnFolha", QStringLiteral("F&olha"), [this] { btnFolhaClick(); });
    btnImprimir = CriaBotao(this, "btnImprimir", QStringLiteral("&Imprirmir"), [this] { btnImprimirClick(); });
    // The registration window may change names, salaries or the active state, so the list is read
    // again afterwards.
    btnFuncionarios = CriaBotao(this, "btnFuncionarios", QStringLiteral("F&uncionários"), [this] {
        AbreFormModal<TFormCadFuncionario>(this);
        Filtra();
    });
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); });
    b->addStretch();
    for (QPushButton* x : {btnFolha, btnImprimir, btnFuncionarios, btnFechar}) b->addWidget(x);
    v->addLayout(b);
    // These signals are connected after `montaPeriodo` has set the starting values, so only later
    // changes close the list.
    for (QWidget* w : {static_cast<QWidget*>(periodo.cbMes), static_cast<QWidget*>(periodo.dblCentroCusto)})
        connect(qobject_cast<QComboBox*>(w), &QComboBox::currentIndexChanged, this, [this] { fechaLista(); });
    connect(periodo.spnAno, &QSpinBox::valueChanged, this, [this] { fechaLista(); });
    connect(chkAtivos, &QCheckBox::toggled, this, [this] { fechaLista(); });
    resize(1000, 560);
    Filtra();
}

// Called when a criterion changes, because the rows no longer match it. `btnFolhaClick` takes the
// month from the widgets but the person and salary from the list; emptying the rows keeps it from
// mixing an old salary with a new month. `Filtra` enables the grid again.
void TformGrdFuncionario::fechaLista()
{
    grdFuncionario->setRowCount(0);
    grdFuncionario->setEnabled(false);
    m_ids.clear();
    m_salarios.clear();
}

// Rebuilds the rows and the two lists that run parallel to them: row i belongs to `m_ids[i]` and
// `m_salarios[i]`. Letting the grid sort its own rows would break that match.
void TformGrdFuncionario::Filtra()
{
    // The selected person is remembered by id, since the row number may change with the new
    // result. After `fechaLista` there is no current row, so this is 0.
    const int atual = grdFuncionario->currentRow() >= 0 && grdFuncionario->currentRow() < m_ids.size() ? m_ids[grdFuncionario->currentRow()] : 0;
    const QList<LinhaLista> linhas = Lista(periodo.mes(), periodo.ano(), chkAtivos->isChecked(), periodo.centroCusto());
    grdFuncionario->setEnabled(true);
    grdFuncionario->setRowCount(int(linhas.size()));
    m_ids.clear();
    m_salarios.clear();
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaLista& l = linhas[i];
        m_ids << l.id;
        // The amount is kept as Currency because the cell holds only formatted text.
        m_salarios << l.salario;
        const QStringList t = {QString::number(l.id), l.nome, l.salario.formatado(2), l.admissao.toString(QStringLiteral("dd/MM/yyyy")),
                               l.proventos.formatado(2), l.descontos.formatado(2), l.cargo, l.centroCusto,
                               l.ativo ? QStringLiteral("ATIVO") : QStringLiteral("INATIVO")};
        for (int c = 0; c < t.size(); ++c) {
            auto* item = new QTableWidgetItem(t[c]);
            // Columns 2, 4 and 5 are the amounts: salary, earnings and deductions.
            if (c == 2 || c == 4 || c == 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdFuncionario->setItem(i, c, item);
        }
        if (l.id == atual) grdFuncionario->selectRow(i);
    }
    // Falls back to the first row only when no row is current, for example on the first load.
    if (grdFuncionario->currentRow() < 0 && !linhas.isEmpty()) grdFuncionario->selectRow(0);
}

// Opens the entries of the selected row. The range test also covers the list emptied by
// `fechaLista`, where the current row is -1.
void TformGrdFuncionario::btnFolhaClick()
{
    const int linha = grdFuncionario->currentRow();
    if (linha < 0 || linha >= m_ids.size()) return;
    const QString textoPeriodo = QStringLiteral("Período: ") + periodo.cbMes->currentText() + QStringLiteral(" - ") +
                                 QString::number(periodo.ano());
    const QString textoFuncionario = QStringLiteral("Funcionário: ") + grdFuncionario->item(linha, 1)->text();
    AbreFormModal<TformCadFolha>(this, textoPeriodo, textoFuncionario, CodigoMes(periodo.mes(), periodo.ano()), m_ids[linha],
                                 m_salarios[linha]);
    // Entries may have been added or removed, so the totals in the list are read again.
    Filtra();
}

// Passes the filter's month and cost centre, not the selected row; the person is chosen in the
// receipts window.
void TformGrdFuncionario::btnImprimirClick()
{
    AbreFormModal<TformFuncionarioRecibo>(this, periodo.mes(), periodo.ano(), periodo.centroCusto());
}

// --- entries ---------------------------------------------------------------------------------

TformCadFolha::TformCadFolha(QWidget* owner, const QString& textoPeriodo, const QString& textoFuncionario, const QString& mesAno,
                             int idFuncionario, Currency salario)
    : QDialog(owner), m_mesAno(mesAno), m_id(idFuncionario), m_salario(salario)
{
    setObjectName(QStringLiteral("formCadFolha"));
    setWindowTitle(QStringLiteral("Lançamentos da Folha"));
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ABONO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {idFuncionario});
    // If the person is not found, `m_abono` keeps its initial value. `campoAlterado` uses it for
    // the unit value.
    if (q.next()) m_abono = Currency::deTextoOuZero(q.value(0).toString());
    // Runs before the dataset is opened, so whatever it stores for this person and month is among
    // the rows read.
    LancamentosIniciais(idFuncionario, mesAno, salario);
    // `campoAlterado` searches this catalogue. It is opened only if needed and stays open when the
    // window closes.
    if (!dmUSR->cdsProDesc->Active()) dmUSR->cdsProDesc->Open();
    DataSet* ds = dmUSR->cdsFolha;
    // The dataset is shared, so it is closed and given this person and month before being opened
    // again. The DATA parameter gets the same month code that new rows store in MESANO, which
    // keeps added lines inside the opened selection.
    ds->Close();
    ds->setParametro(QStringLiteral("ID_FUNCIONARIO"), idFuncionario);
    ds->setParametro(QStringLiteral("DATA"), mesAno);
    // Fills the keys that the grid does not show and starts the quantity at 1. The handler
    // captures `this`, so the destructor has to remove it from the shared dataset.
    ds->OnNewRecord = [this](DataSet& d) {
        d.FieldByName(QStringLiteral("ID_FUNCIONARIO")).SetAsInteger(m_id);
        d.FieldByName(QStringLiteral("MESANO")).SetValue(m_mesAno);
        d.FieldByName(QStringLiteral("QUANTIDADE")).SetAsCurrency(Currency(1));
    };
    ds->Open();
    for (const auto& [campo, rotulo] : {std::pair{"CODPRODESC", "Código"}, std::pair{"DESCRICAO", "Descrição"},
                                        std::pair{"QUANTIDADE", "Quantidade"}, std::pair{"VALOR", "Valor"},
                                        std::pair{"VALORTOTAL", "Valor Total"}})
        ds->FieldByName(QLatin1String(campo)).setDisplayLabel(QString::fromUtf8(rotulo));
    ds->FieldByName(QStringLiteral("VALORTOTAL")).setReadOnly(true);

    auto* v = new QVBoxLayout(this);
    lblPeriodo = Nomeado(new QLabel(textoPeriodo, this), "lblPeriodo");
    lblFuncionario = Nomeado(new QLabel(textoFuncionario, this), "lblFuncionario");
    v->addWidget(lblPeriodo);
    v->addWidget(lblFuncionario);
    dbgFolha = Nomeado(new DBGrid(this), "dbgFolha");
    dbgFolha->setDataSet(ds);
    dbgFolha->modelo()->defineColunas({QStringLiteral("CODPRODESC"), QStringLiteral("DESCRICAO"), QStringLiteral("QUANTIDADE"),
                                       QStringLiteral("VALOR"), QStringLiteral("VALORTOTAL")});
    v->addWidget(dbgFolha, 1);
    auto* totais = new QFormLayout;
    lblProventos = Nomeado(new QLabel(this), "lblProventos");
    lblDescontos = Nomeado(new QLabel(this), "lblDescontos");
    lblLiquido = Nomeado(new QLabel(this), "lblLiquido");
    totais->addRow(QStringLiteral("Total de Proventos"), lblProventos);
    totais->addRow(QStringLiteral("Total de Descontos"), lblDescontos);
    totais->addRow(QStringLiteral("Líquido a Receber"), lblLiquido);
    v->addLayout(totais);
    auto* b = new QHBoxLayout;
    btnNovo = CriaBotao(this, "btnNovo", QStringLiteral("Novo"), [this] { btnNovoClick(); });
    btnAlterar = CriaBotao(this, "btnAlterar", QStringLiteral("Alterar"), [this] { dmUSR->cdsFolha->Edit(); });
    btnSalvar = CriaBotao(this, "btnSalvar", QStringLiteral("Salvar"), [this] { btnSalvarClick(); });
    btnCancelar = CriaBotao(this, "btnCancelar", QStringLiteral("Cancelar"), [] { dmUSR->cdsFolha->Cancel(); });
    btnExcluir = CriaBotao(this, "btnExcluir", QStringLiteral("Excluir"), [this] { btnExcluirClick(); });
    // The catalogue is refreshed after its window closes so that new codes can be found by
    // `campoAlterado`.
    btnProDesc = CriaBotao(this, "btnProDesc", QStringLiteral("Proventos/Descontos"), [] {
        MenuPrincipal::Executa(QStringLiteral("actCadProvDescExecute"));
        dmUSR->cdsProDesc->Refresh();
    });
    SetHint(btnProDesc, QStringLiteral("Acessar o Cadastro de Proventos e Descontos"));
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("Fechar"), [this] { btnFecharClick(); });
    for (QPushButton* x : {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnProDesc, btnFechar}) b->addWidget(x);
    v->addLayout(b);
    // Connected only now, when the buttons that `Botoes` touches exist. The opening above
    // therefore went unnoticed, which is why the totals and buttons are set by hand at the end.
    connect(ds, &DataSet::estadoMudou, this, [this] { Botoes(); });
    connect(ds, &DataSet::campoAlterado, this, [this](Campo* c) { ExecutaAcao([&] { campoAlterado(c->FieldName()); }); });
    resize(760, 480);
    TotalFolha();
    Botoes();
}

// Gives the shared dataset back: a pending edit is dropped, and the handler that points to this
// window is removed before the close. The child widgets still exist at this point, so a state
// signal raised here can still run `Botoes`.
TformCadFolha::~TformCadFolha()
{
    DataSet* ds = dmUSR->cdsFolha;
    if (ds->emEdicao()) ds->Cancel();
    ds->OnNewRecord = nullptr;
    ds->Close();
}

// Browsing and editing exclude each other: Salvar and Cancelar work only during an edit, the
// others only outside it. Alterar and Excluir also need a row, and the catalogue button follows
// Alterar.
void TformCadFolha::Botoes()
{
    DataSet* ds = dmUSR->cdsFolha;
    const bool editando = ds->emEdicao();
    btnNovo->setEnabled(!editando);
    btnAlterar->setEnabled(!editando && !ds->IsEmpty());
    btnExcluir->setEnabled(!editando && !ds->IsEmpty());
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    btnProDesc->setEnabled(btnAlterar->isEnabled());
    btnFechar->setEnabled(!editando);
    dbgFolha->setEditTriggers(editando ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

// The catalogue's rules as the line is typed: the code names the description, a description
// names its code, and the quantity settles the unit value.
void TformCadFolha::campoAlterado(const QString& campo)
{
    DataSet* ds = dmUSR->cdsFolha;
    // Writing a field below can report a change again. Without the flag, the code would set the
    // description, which would search for a code in turn.
    if (m_ajustando || !ds->emEdicao()) return;
    m_ajustando = true;
    // The destructor lowers the flag on every way out, including the early return for an empty
    // description and an exception.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_ajustando};
    DataSet* cat = dmUSR->cdsProDesc;
    if (campo == QLatin1String("CODPRODESC")) {
        const QVariant nome = cat->Lookup(QStringLiteral("CODPRODESC"), ds->FieldByName(campo).Value(), QStringLiteral("NOME"));
        // An unknown code leaves the description as it was.
        if (nome.isValid() && !nome.isNull()) ds->FieldByName(QStringLiteral("DESCRICAO")).SetValue(nome.toString().toUpper());
    } else if (campo == QLatin1String("DESCRICAO")) {
        const QString texto = ds->FieldByName(campo).AsString().trimmed();
        // Every name starts with an empty text, so going on would pick the first catalogue entry.
        if (texto.isEmpty()) return;
        // The first name in the catalogue's order that starts with the text wins, whatever its
        // case. Typing "vale" would take the code of a "Vale Transporte". Only the code is
        // written: the flag blocks the reverse rule, so the description stays as typed.
        for (cat->First(); !cat->Eof(); cat->Next())
            if (cat->FieldByName(QStringLiteral("NOME")).AsString().startsWith(texto, Qt::CaseInsensitive)) {
                ds->FieldByName(QStringLiteral("CODPRODESC")).SetValue(cat->FieldByName(QStringLiteral("CODPRODESC")).Value());
                break;
            }
    } else if (campo == QLatin1String("QUANTIDADE")) {
        // The unit value is worked out from the salary, the bonus and the value already in the
        // line. It happens only when the quantity changes; a new code alone leaves VALOR
        // untouched, and so does a code that `LeProDesc` does not find.
        const auto p = LeProDesc(int(ds->FieldByName(QStringLiteral("CODPRODESC")).AsInteger()));
        if (p)
            ds->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(
                ValorUnitario(*p, m_salario, m_abono, ds->FieldByName(QStringLiteral("VALOR")).AsCurrency()));
    }
}

void TformCadFolha::TotalFolha()
{
    // The namespace has to be written out, because the member of the same name hides the function.
    // Only the person and the month are passed, not the row being edited, so this is called after
    // a post or a deletion.
    const Totais t = FolhaPagamento::TotalFolha(m_id, m_mesAno);
    lblProventos->setText(reais(t.proventos));
    lblDescontos->setText(reais(t.descontos));
    lblLiquido->setText(reais(t.liquido()));
}

void TformCadFolha::btnNovoClick()
{
    // `Append` relies on the handler set in the constructor to fill in person, month and quantity.
    dmUSR->cdsFolha->Append();
    dbgFolha->setFocus();
}

void TformCadFolha::btnSalvarClick()
{
    // The cell still open in the grid is confirmed before the post, so that its text can reach the
    // record. The state is tested afterwards, and with no edit pending only the totals are
    // refreshed.
    dbgFolha->confirmaEdicao();
    if (dmUSR->cdsFolha->emEdicao()) dmUSR->cdsFolha->Post();
    TotalFolha();
}

void TformCadFolha::btnExcluirClick()
{
    // On an empty sheet the test stops before the question is asked.
    if (dmUSR->cdsFolha->IsEmpty() || !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    dmUSR->cdsFolha->Delete();
    TotalFolha();
}

// `accept` does not pass through `reject`, so the test for a pending edit is needed in both.
void TformCadFolha::btnFecharClick()
{
    if (dmUSR->cdsFolha->emEdicao()) {
        Dialogos::Mensagem(QStringLiteral("Registro em Edição!"));
        return;
    }
    accept();
}

// Esc and the window's close button arrive here. Returning without calling the base keeps the
// dialog open, so an unfinished line is not lost by accident.
void TformCadFolha::reject()
{
    if (dmUSR->cdsFolha->emEdicao()) {
        Dialogos::Mensagem(QStringLiteral("Registro em Edição!"));
        return;
    }
    QDialog::reject();
}

// --- receipts --------------------------------------------------------------------------------

TformFuncionarioRecibo::TformFuncionarioRecibo(QWidget* owner, int mes, int ano, int centroCusto) : QDialog(owner)
{
    setObjectName(QStringLiteral("formFuncionarioRecibo"));
    setWindowTitle(QStringLiteral("Recibo Salarial"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // Starts on the list's month and cost centre, which can still be changed here without
    // affecting the list.
    periodo = montaPeriodo(this, f, mes, ano, centroCusto);
    dblFuncionario = JanelaRelatorio::ListaNomes(this, "dblFuncionario", QStringLiteral("SELECT ID_FUNCIONARIO, NOME FROM USR_FUNCIONARIO ORDER BY NOME"));
    f->addRow(QStringLiteral("Funcionário"), dblFuncionario);
    chkEmpresa = Nomeado(new QCheckBox(QStringLiteral("Sair Nome da Empresa"), this), "chkEmpresa");
    chkLogomarca = Nomeado(new QCheckBox(QStringLiteral("Sair Logomarca   (Impressão Windows)"), this), "chkLogomarca");
    chkEmpresa->setChecked(true);
    chkLogomarca->setChecked(true);
    f->addRow(chkEmpresa);
    f->addRow(chkLogomarca);
    v->addLayout(f);
    auto* tipo = new QGroupBox(QStringLiteral("Tipo de Impressão"), this);
    auto* lt = new QVBoxLayout(tipo);
    rbMatricial = Nomeado(new QRadioButton(QStringLiteral("Matricial (Formulário Razão)"), tipo), "rbMatricial");
    rbJatoTinta = Nomeado(new QRadioButton(QStringLiteral("Jato de Tinta/Laser (1/2 Ofício)"), tipo), "rbJatoTinta");
    rbMatricial->setChecked(true);
    lt->addWidget(rbMatricial);
    lt->addWidget(rbJatoTinta);
    v->addWidget(tipo);
    const auto botoes = JanelaRelatorio::AdicionaImprimirFechar(this, v, [this] { btnImprimirClick(); });
    btnImprimir = botoes.imprimir;
    btnFechar = botoes.fechar;
    EnterComoTab(this);
}

void TformFuncionarioRecibo::btnImprimirClick()
{
    // With no person selected the id passed is 0.
    const QList<Recibo> recibos = Recibos(periodo.mes(), periodo.ano(), dblFuncionario->currentData().toInt(), periodo.centroCusto());
    const QString legenda = periodo.cbMes->currentText();
    const QString empresa = chkEmpresa->isChecked() ? ModeloRelatorio::NomeEmpresa() : QString();
    // The dot matrix route writes text straight to the printer, hence the question first. The logo
    // option has no part in it, and the company name is passed as an empty text when unchecked.
    // The other route opens a preview.
    if (rbMatricial->isChecked()) {
        if (!Dialogos::Confirma(QStringLiteral("Imprimir Recibos agora?"))) return;
        DocumentoTexto doc(DestinoImpressaoTexto());
        EscreveRecibosTexto(doc, recibos, legenda, periodo.ano(), empresa, ModeloRelatorio::CidadeEmpresa());
        doc.fecha();
        return;
    }
    Relatorio::Saida::previa(Relatorio::diagrama(DefinicaoRecibos(recibos, legenda + QStringLiteral("/") + QString::number(periodo.ano()),
                                            chkEmpresa->isChecked(), chkLogomarca->isChecked())),
                  QStringLiteral("Recibo Salarial"));
}

// Flattens the receipts into one table row per line, repeating the person's data, and lets a group
// on ID cut the table back into receipts. The nested loops keep each receipt's rows together, as
// the break needs. A receipt without lines adds no row and so gets no page.
Relatorio::Definicao DefinicaoRecibos(const QList<FolhaPagamento::Recibo>& recibos, const QString& mesAno, bool empresa, bool logomarca)
{
    using namespace Relatorio;
    Papel meioOficio;
    meioOficio.personalizado = QSizeF(216, 165);
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Recibo Salarial - ") + mesAno, logomarca, meioOficio);
    // Relies on `ModeloRelatorio::Novo` placing the company name as the first element of the page
    // header. Adding something before it there would remove the wrong element here, and an empty
    // header would make this erase invalid.
    if (!empresa) d.cabecalhoPagina.elementos.erase(d.cabecalhoPagina.elementos.begin());
    const double w = ModeloRelatorio::Largura(d);
    auto tabela = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("CENTRO"),
                                                              QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("QTD"),
                                                              QStringLiteral("PROVENTO"), QStringLiteral("DESCONTO")});
    // The code is padded to three digits: 7 becomes "007", 1234 stays whole. A type P line fills
    // only PROVENTO and a type D line only DESCONTO; the other cell stays null so that each column
    // can be summed separately. A line of another type is listed without an amount.
    for (const Recibo& r : recibos)
        for (const LinhaRecibo& l : r.linhas)
            tabela->acrescenta({r.idFuncionario, r.nome, r.centroCusto, QStringLiteral("%1").arg(l.codigo, 3, 10, QLatin1Char('0')),
                                l.descricao, l.quantidade.formatado(2),
                                l.tipo == QLatin1String("P") ? QVariant(l.total().paraTextoSql(2)) : QVariant(),
                                l.tipo == QLatin1String("D") ? QVariant(l.total().paraTextoSql(2)) : QVariant()});
    d.dados = tabela;
    Grupo g;
    g.campoQuebra = QStringLiteral("ID");
    g.novaPagina = true;
    g.cabecalho.altura = 14;
    g.cabecalho.expressao({0, 0, w, 5}, [](const Contexto& c) { return QStringLiteral("Funcionário: ") + c.valor(QStringLiteral("NOME")).toString(); });
    g.cabecalho.expressao({0, 5, w, 4}, [](const Contexto& c) { return c.valor(QStringLiteral("CENTRO")).toString(); }).tamanho(8);
    // The fixed columns take 100 and the description gets the rest, so the widths add up to `w`.
    // With `w` at 196 they are 15, 96, 25, 30 and 30. The last two start at 136 and 166, which is
    // `w - 60` and `w - 30`, where the footer places its totals.
    const double cols[] = {15, w - 15 - 25 - 30 - 30, 25, 30, 30};
    const char* titulos[] = {"Código", "Descriçao", "Qtidade", "Provento", "Desconto"};
    double x = 0;
    for (int i = 0; i < 5; ++i) {
        // The titles start at 9.5 and are 4.5 high, ending exactly at the header height of 14.
        g.cabecalho.texto({x, 9.5, cols[i], 4.5}, QString::fromUtf8(titulos[i])).negrito().tamanho(8).alinha(i >= 2 ? Alinhamento::Direita : Alinhamento::Esquerda);
        x += cols[i];
    }
    // The lowest element starts at 36 and is 5 high, so it ends at 41; anything added below needs
    // a larger height.
    g.rodape.altura = 42;
    g.rodape.linha({0, 0.5}, {w, 0.5});
    g.rodape.texto({0, 1, w - 60, 5}, QStringLiteral("TOTAIS")).negrito().alinha(Alinhamento::Direita);
    g.rodape.soma({w - 60, 1, 30, 5}, QStringLiteral("PROVENTO"), Escopo::Grupo, QStringLiteral("R$ #,##0.00")).alinha(Alinhamento::Direita);
    g.rodape.soma({w - 30, 1, 30, 5}, QStringLiteral("DESCONTO"), Escopo::Grupo, QStringLiteral("R$ #,##0.00")).alinha(Alinhamento::Direita);
    g.rodape.texto({0, 7, w - 60, 5}, QStringLiteral("SALDO DE SALÁRIO")).negrito().alinha(Alinhamento::Direita);
    // The balance is taken from the group's sums while printing. With earnings of 1500.00 and
    // deductions of 120.00 it shows 1380.00.
    g.rodape.expressao({w - 60, 7, 60, 5}, [](const Contexto& c) {
        return QStringLiteral("R$ ") + (c.soma(QStringLiteral("PROVENTO"), Escopo::Grupo) - c.soma(QStringLiteral("DESCONTO"), Escopo::Grupo)).formatado(2);
    }).alinha(Alinhamento::Direita);
    g.rodape.texto({0, 15, w, 5}, QStringLiteral("Declaro haver recebido, a importância líqüida discriminada neste recibo."));
    g.rodape.texto({0, 21, w, 5}, ModeloRelatorio::CidadeEmpresa() + QStringLiteral(", ___ de ___________ de _____"));
    g.rodape.texto({w / 2 - 50, 31, 100, 5}, QStringLiteral("____________________________________")).alinha(Alinhamento::Centro);
    g.rodape.texto({w / 2 - 50, 36, 100, 5}, QStringLiteral("Assinatura do Empregado")).alinha(Alinhamento::Centro);
    // The group is added by value, so it has to be complete at this point.
    d.grupos.push_back(g);
    d.detalhe.altura = 4.5;
    // The title loop left `x` at the right edge; the detail columns start again from the left and
    // use the same widths.
    x = 0;
    // The order must match the titles and `cols`, since all three are read with the same index.
    const char* campos[] = {"CODIGO", "DESCRICAO", "QTD", "PROVENTO", "DESCONTO"};
    for (int i = 0; i < 5; ++i) {
        // Only the two amounts get the money mask; QTD was already formatted as text when the
        // table was filled.
        d.detalhe.campo({x, 0, cols[i], 4.5}, QLatin1String(campos[i]), i >= 3 ? QStringLiteral("R$ #,##0.00") : QString())
            .tamanho(8)
            .alinha(i >= 2 ? Alinhamento::Direita : Alinhamento::Esquerda);
        x += cols[i];
    }
    return d;
}
