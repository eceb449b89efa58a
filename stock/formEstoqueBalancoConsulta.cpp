/*
 * Lets a user look up stock counts already recorded and print them, and holds a second dialog that
 * posts count balances back into stock. In the first dialog the period drives everything:
 * sbFiltraClick lists the date, checker and page rows, and dbgBalCellClick loads the lines of the
 * current row. The search, the main report and the missing products report take the same two date
 * fields, and all but the last build on the SELECT from sqlLinhas. The second dialog shows two
 * tables and leaves the writing to RestauraSaldosBalanco, refreshing both grids when it succeeds.
 */
#include "stock/formEstoqueBalancoConsulta.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasBalanco.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Auto-default is switched off because a QDialog otherwise lets Enter in a line edit press one of
// its buttons. Here Enter in the search fields has handlers of its own, and a stray click on
// another button would run beside them.
QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

// Both period fields begin at the DataServidor date rather than the workstation clock, so the
// first listing covers a single day.
QDateEdit* campoData(QWidget* dono, const char* nome)
{
    auto* d = new QDateEdit(DataServidor(), dono);
    d->setObjectName(QLatin1String(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Edit triggers are off, so the grids only display; a caller that wants typing in a grid has to
// turn them on again.
DBGrid* grade(QWidget* dono, const char* nome)
{
    auto* g = new DBGrid(dono);
    g->setObjectName(QLatin1String(nome));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// Columns of a grid: field, title.
void colunas(DBGrid* g, DataSet* ds, const QList<std::pair<QString, QString>>& lista)
{
    // The order of the list is the order of the columns, and a field left out of the list stays
    // readable in the data set without being shown. dbgBalCellClick relies on that for
    // ID_CONFERENTE. The callers run this after Open, and again after each reopening.
    QStringList ordem;
    for (const auto& [campo, titulo] : lista) {
        ds->FieldByName(campo).setDisplayLabel(titulo);
        ordem << campo;
    }
    g->setDataSet(ds);
    g->modelo()->defineColunas(ordem);
}

// Columns of a printout: field, label, in order.
void colunasImpressao(DataSet& ds, const QList<std::pair<QString, QString>>& lista)
{
    // Tag carries the print position, counted from 1, and the data set's own Tag carries the
    // number of columns. The nine fields of the count report get 1 to 9 and rel.Tag becomes 9;
    // fields not listed, such as GRUPO, are given no position here.
    int tag = 0;
    for (const auto& [campo, rotulo] : lista) {
        Campo& f = ds.FieldByName(campo);
        f.Tag = ++tag;
        f.setDisplayLabel(rotulo);
        f.setReadOnly(false);
    }
    ds.Tag = tag;
}

// Fills a box from a query whose column 0 is the numeric code and column 1 the name. The blank
// first entry holds 0, so index 0 means no choice and callers test currentData() > 0.
void listaRegistro(QComboBox* c, const QString& sql)
{
    c->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
}

} // namespace

// Builds the SELECT shared by the detail grid, the search and the count report. Both arguments go
// into the text as they are, so they must be SQL written in the code, with user input passed as
// parameters. Each caller has to bind :TIPOPADRAO plus whatever parameters its own condition
// names.
QString TformEstoqueBalancoConsulta::sqlLinhas(const QString& condicao, const QString& ordem) const
{
    // ACERTO comes out with its sign reversed, and the previous balance formulas depend on that: a
    // stored -3 is read as 3, so a count of 10 gives 10 - 3 = 7 before the adjustment. The LEFT
    // JOINs keep lines that have no grade, group, subgroup, typist or checker. FIRST 1 keeps the
    // subquery to one value when a product has several codes of the default type.
    return QStringLiteral("SELECT B.ID_BALANCO, B.ID_MERCADORIA, B.CODGRADE, G.NOME AS GRADE, M.DESCRICAO, "
                          "(SELECT FIRST 1 C.CODIGO FROM EST_CODIGOMERCADORIA C WHERE C.ID_MERCADORIA = B.ID_MERCADORIA AND "
                          "C.CODTIPOCODIGOMERCADORIA = :TIPOPADRAO) AS CODIGO_PADRAO, B.NOVOSALDOF, B.NOVOSALDOC, "
                          "B.ACERTO * -1 AS ACERTO, B.DATA, B.PAGINA, F.NOME AS FUNCIONARIO, CF.APELIDO AS CONFERENTE, "
                          "GR.NOME AS GRUPO, SG.NOME AS SUBGRUPO, M.PRECOCUSTO, M.PRECOVENDA FROM EST_BALANCO B "
                          "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = B.ID_MERCADORIA "
                          "LEFT JOIN EST_GRADE G ON G.CODGRADE = B.CODGRADE "
                          "LEFT JOIN EST_GRUPO GR ON GR.CODGRUPO = M.CODGRUPO "
                          "LEFT JOIN EST_SUBGRUPO SG ON SG.CODSUBGRUPO = M.CODSUBGRUPO "
                          "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = B.ID_FUNCIONARIO "
                          "LEFT JOIN USR_FUNCIONARIO CF ON CF.ID_FUNCIONARIO = B.ID_CONFERENTE WHERE ") +
           condicao + QStringLiteral(" ORDER BY ") + ordem;
}

TformEstoqueBalancoConsulta::TformEstoqueBalancoConsulta(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueBalancoConsulta"));
    setWindowTitle(QStringLiteral("Consulta de Balanço"));
    // Type 2 shows the second count, NOVOSALDOC, in a column of its own and leaves out the total
    // and the previous balance; any other type shows those two instead. Both parameters are read
    // once here, so a change reaches the detail grid when the dialog is next created.
    const bool tipo2 = PegaParametro(QStringLiteral("ES_TIPOBALANCO")).Inteiro(1) == 2;
    const bool grades = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();

    edtDtIni = campoData(this, "edtDtIni");
    edtDtFim = campoData(this, "edtDtFim");
    sbFiltra = botao(this, "sbFiltra", QStringLiteral("Filtrar"));
    chbNao = new QCheckBox(QStringLiteral("Não acertados"), this);
    chbNao->setObjectName(QStringLiteral("chbNao"));

    // DISTINCT folds the count lines into one row per date, checker and page, so a page with two
    // checkers appears twice. ORDER BY 1, 4, 2 means date, page, then the checker's name; adding
    // or moving a selected column changes what those numbers point to.
    cdsBal = new DataSet(dmSYS->SQLConn,
                         QStringLiteral("SELECT DISTINCT B.DATA, CF.APELIDO, B.ID_CONFERENTE, B.PAGINA FROM EST_BALANCO B "
                                        "LEFT JOIN USR_FUNCIONARIO CF ON CF.ID_FUNCIONARIO = B.ID_CONFERENTE "
                                        "WHERE B.DATA BETWEEN :DTI AND :DTF ORDER BY 1, 4, 2"),
                         this);
    cdsBal->adicionaCampo(QStringLiteral("DATA"), TipoCampo::Data).setDisplayFormat(QStringLiteral("dd/mm/yy"));
    // The IS NULL branch is needed because a comparison with NULL never holds, so lines without a
    // checker would otherwise not be listed at all. It also means such lines appear under any row
    // of the same date and page, whichever checker that row names.
    cdsLote = new DataSet(dmSYS->SQLConn,
                          sqlLinhas(QStringLiteral("B.DATA = :DATA AND B.PAGINA = :PAGINA AND (B.ID_CONFERENTE = :CONFERENTE OR "
                                                   "B.ID_CONFERENTE IS NULL)"),
                                    QStringLiteral("M.DESCRICAO")),
                          this);
    cdsLote->adicionaCalculado(QStringLiteral("CONTAGEM"), TipoCampo::Decimal).setDisplayFormat(QStringLiteral("#,##0.00"));
    cdsLote->adicionaCalculado(QStringLiteral("SALDODIA"), TipoCampo::Decimal).setDisplayFormat(QStringLiteral("#,##0.00"));
    // Worked out for each record: with NOVOSALDOF 6, NOVOSALDOC 4 and ACERTO 3, CONTAGEM is 10 and
    // SALDODIA is 7. ACERTO here is the sign-reversed alias from sqlLinhas, which is why it is
    // subtracted.
    cdsLote->OnCalcFields = [](DataSet& d) {
        const double contagem = d.FieldByName(QStringLiteral("NOVOSALDOF")).AsFloat() + d.FieldByName(QStringLiteral("NOVOSALDOC")).AsFloat();
        d.FieldByName(QStringLiteral("CONTAGEM")).SetValue(contagem);
        d.FieldByName(QStringLiteral("SALDODIA")).SetValue(contagem - d.FieldByName(QStringLiteral("ACERTO")).AsFloat());
    };
    // Has no statement yet; btnFiltrarClick composes one for each search, since the condition
    // depends on which field was filled in.
    cdsFiltro = new DataSet(dmSYS->SQLConn, QString(), this);

    dbgBal = grade(this, "dbgBal");
    dbgLote = grade(this, "dbgLote");
    dbgFiltro = grade(this, "dbgFiltro");
    // The signal comes from mouse clicks, not from moving the cursor in code, so sbFiltraClick
    // calls dbgBalCellClick itself after going to the first row.
    connect(dbgBal, &QAbstractItemView::clicked, this, [this] { dbgBalCellClick(); });
    btnImprimir = botao(this, "btnImprimir", QStringLiteral("Im&primir"));
    btnVisualizar = botao(this, "btnVisualizar", QStringLiteral("&Localizar"));
    SpeedButton1 = botao(this, "SpeedButton1", QStringLiteral("Mercadorias ausentes"));
    btnSair = botao(this, "btnSair", QStringLiteral("&Sair"));

    // Search panel.
    gbLoc = new QGroupBox(QStringLiteral("Localizar"), this);
    gbLoc->setObjectName(QStringLiteral("gbLoc"));
    edtCodigo = new QLineEdit(gbLoc);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtId = new QLineEdit(gbLoc);
    edtId->setObjectName(QStringLiteral("edtId"));
    edtDescricao = new QLineEdit(gbLoc);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    btnFiltrar = botao(gbLoc, "btnFiltrar", QStringLiteral("Pesquisar"));
    sbLimpaFiltro = botao(gbLoc, "sbLimpaFiltro", QStringLiteral("Cancela Filtro"));
    btnFechar = botao(gbLoc, "btnFechar", QStringLiteral("&Fechar"));
    auto* fl = new QFormLayout;
    fl->addRow(QStringLiteral("Código:"), edtCodigo);
    fl->addRow(QStringLiteral("Cód.Sistema:"), edtId);
    fl->addRow(QStringLiteral("Descrição:"), edtDescricao);
    auto* bl = new QHBoxLayout;
    bl->addWidget(btnFiltrar);
    bl->addWidget(sbLimpaFiltro);
    bl->addWidget(btnFechar);
    auto* ll = new QVBoxLayout(gbLoc);
    ll->addLayout(fl);
    ll->addLayout(bl);
    ll->addWidget(dbgFiltro, 1);
    gbLoc->hide();

    // Missing products panel.
    gbAusentes = new QGroupBox(QStringLiteral("Mercadorias ausentes"), this);
    gbAusentes->setObjectName(QStringLiteral("gbAusentes"));
    dblGrupo = new QComboBox(gbAusentes);
    dblGrupo->setObjectName(QStringLiteral("dblGrupo"));
    // Loaded once, when the dialog is built; groups and manufacturers registered while it is open
    // do not appear in the boxes.
    listaRegistro(dblGrupo, QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"));
    dblFabricante = new QComboBox(gbAusentes);
    dblFabricante->setObjectName(QStringLiteral("dblFabricante"));
    listaRegistro(dblFabricante, QStringLiteral("SELECT CODFABRICANTE, NOME FROM EST_FABRICANTE ORDER BY NOME"));
    BitBtn1 = botao(gbAusentes, "BitBtn1", QStringLiteral("&Imprimir"));
    BitBtn2 = botao(gbAusentes, "BitBtn2", QStringLiteral("&Fechar"));
    auto* fa = new QFormLayout(gbAusentes);
    fa->addRow(QStringLiteral("Grupo:"), dblGrupo);
    fa->addRow(QStringLiteral("Fabricante:"), dblFabricante);
    auto* ba = new QHBoxLayout;
    ba->addWidget(BitBtn1);
    ba->addWidget(BitBtn2);
    fa->addRow(ba);
    gbAusentes->hide();

    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Período:"), this));
    periodo->addWidget(edtDtIni);
    periodo->addWidget(new QLabel(QStringLiteral("a"), this));
    periodo->addWidget(edtDtFim);
    periodo->addWidget(sbFiltra);
    periodo->addWidget(chbNao);
    periodo->addStretch();
    auto* grades2 = new QHBoxLayout;
    grades2->addWidget(dbgBal, 2);
    grades2->addWidget(dbgLote, 5);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnImprimir, btnVisualizar, SpeedButton1}) botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnSair);
    auto* l = new QVBoxLayout(this);
    l->addLayout(periodo);
    l->addLayout(grades2, 1);
    l->addWidget(gbLoc, 1);
    l->addWidget(gbAusentes);
    l->addLayout(botoes);
    resize(1100, 620);

    connect(sbFiltra, &QPushButton::clicked, this, [this] { sbFiltraClick(); });
    connect(chbNao, &QCheckBox::clicked, this, [this] { chbNaoClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { btnVisualizarClick(); });
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
    // Enter on a blank code or on a system code that is not above zero does nothing, so it cannot
    // replace the current result with an empty one. The description field has no such test: there
    // Enter searches by whatever the other fields hold, or lists nothing if all are blank.
    connect(edtCodigo, &QLineEdit::returnPressed, this, [this] {
        if (!edtCodigo->text().trimmed().isEmpty()) btnFiltrarClick();
    });
    connect(edtId, &QLineEdit::returnPressed, this, [this] {
        if (edtId->text().toInt() > 0) btnFiltrarClick();
    });
    connect(edtDescricao, &QLineEdit::returnPressed, this, [this] { btnFiltrarClick(); });
    connect(sbLimpaFiltro, &QPushButton::clicked, this, [this] { sbLimpaFiltroClick(); });
    // Closing only hides the panel; the typed text and the result are still there when it is shown
    // again. Emptying them is the job of sbLimpaFiltroClick.
    connect(btnFechar, &QPushButton::clicked, gbLoc, &QWidget::hide);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, gbAusentes, &QWidget::hide);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::accept);

    // TIPOPADRAO is bound to cdsLote here and nowhere else. dbgBalCellClick replaces the other
    // three parameters on each load and counts on this one staying set, so clearing the parameters
    // there would break the query.
    cdsLote->setParametro(QStringLiteral("TIPOPADRAO"), PegaParametro(QStringLiteral("ES_COD_PADRAO")).Inteiro(0));
    cdsLote->setParametro(QStringLiteral("DATA"), QDate(1900, 1, 1));
    cdsLote->setParametro(QStringLiteral("PAGINA"), -1);
    cdsLote->setParametro(QStringLiteral("CONFERENTE"), -1);
    QList<std::pair<QString, QString>> lista{{QStringLiteral("CODIGO_PADRAO"), QStringLiteral("Código")},
                                             {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}};
    if (grades) lista << std::pair{QStringLiteral("GRADE"), QStringLiteral("Grade")};
    // The titles do not follow the field names: the column titled "Contagem" is NOVOSALDOF, while
    // the calculated field CONTAGEM, the sum of both counts, is titled "Total".
    lista << std::pair{QStringLiteral("NOVOSALDOF"), QStringLiteral("Contagem")};
    if (tipo2) lista << std::pair{QStringLiteral("NOVOSALDOC"), QStringLiteral("Conferência")};
    else lista << std::pair{QStringLiteral("CONTAGEM"), QStringLiteral("Total")};
    lista << std::pair{QStringLiteral("ACERTO"), QStringLiteral("Acerto")};
    if (!tipo2) lista << std::pair{QStringLiteral("SALDODIA"), QStringLiteral("Sld.Ant.")};
    lista << std::pair{QStringLiteral("FUNCIONARIO"), QStringLiteral("Digitado por")};
    // Must be filled before sbFiltraClick, which goes on to dbgBalCellClick and lays out the
    // detail grid from this list.
    m_colunasLote = lista;
    sbFiltraClick();
    // Has to come after sbFiltraClick, which ends by giving the focus to the page grid.
    edtDtIni->setFocus();
}

// The widgets belong to the dialog or to one of its panels as Qt children and are destroyed with
// it, so there is nothing to delete by hand.
TformEstoqueBalancoConsulta::~TformEstoqueBalancoConsulta() = default;

// Reloads the page list for the period and then the lines of its first row, so the two grids never
// show different periods after a filter. Both ends of the period are included, and an end date
// before the start date lists nothing.
void TformEstoqueBalancoConsulta::sbFiltraClick()
{
    cdsBal->Close();
    cdsBal->setParametro(QStringLiteral("DTI"), edtDtIni->date());
    cdsBal->setParametro(QStringLiteral("DTF"), edtDtFim->date());
    cdsBal->Open();
    colunas(dbgBal, cdsBal,
            {{QStringLiteral("DATA"), QStringLiteral("Balanço")}, {QStringLiteral("APELIDO"), QStringLiteral("Conferente")},
             {QStringLiteral("PAGINA"), QStringLiteral("Página")}});
    dbgBal->resizeColumnsToContents();
    // dbgBalCellClick reads whichever record is current, so the cursor is put on the first row
    // before the call.
    cdsBal->First();
    dbgBalCellClick();
    dbgBal->setFocus();
}

void TformEstoqueBalancoConsulta::chbNaoClick()
{
    // Counts not yet adjusted carry the fixed date DataBalancoAberto, so setting both ends of the
    // period to it selects just those. Unticking puts both fields back to the DataServidor date,
    // not to the period chosen earlier. Since the fields themselves change, the search and the
    // reports follow the same choice.
    const QDate d = chbNao->isChecked() ? DataBalancoAberto : DataServidor();
    edtDtIni->setDate(d);
    edtDtFim->setDate(d);
    sbFiltraClick();
}

// Loads the lines of the current page row, found by date, page and checker. It is called on a
// mouse click and by sbFiltraClick, also when the period has no rows.
void TformEstoqueBalancoConsulta::dbgBalCellClick()
{
    cdsLote->Close();
    // With no page row there is no record to read, so placeholder keys are bound, with -1 for page
    // and checker. The query is still opened, because the column setup below needs its fields and
    // the grid must drop the lines of the previous period.
    const bool vazio = cdsBal->IsEmpty();
    cdsLote->setParametro(QStringLiteral("DATA"), vazio ? QDate(1900, 1, 1) : cdsBal->FieldByName(QStringLiteral("DATA")).AsDate());
    cdsLote->setParametro(QStringLiteral("PAGINA"), vazio ? -1 : cdsBal->FieldByName(QStringLiteral("PAGINA")).AsInteger());
    cdsLote->setParametro(QStringLiteral("CONFERENTE"), vazio ? -1 : cdsBal->FieldByName(QStringLiteral("ID_CONFERENTE")).AsInteger());
    cdsLote->Open();
    // These three fields come from the query and get their format after each Open, while the
    // calculated fields received theirs once in the constructor.
    for (const char* n : {"NOVOSALDOF", "NOVOSALDOC", "ACERTO"}) cdsLote->FieldByName(QLatin1String(n)).setDisplayFormat(QStringLiteral("#,##0.00"));
    colunas(dbgLote, cdsLote, m_colunasLote);
    // Set after colunas, which defines the grid's columns anew on each load.
    dbgLote->defineLargura(QStringLiteral("DESCRICAO"), 300);
}

// Asks for content, order, page and grouping, then builds one query from the answers. The first
// three questions can each abandon the printout; answering no to the last one merely prints
// without groups.
void TformEstoqueBalancoConsulta::btnImprimirClick()
{
    const int relacao = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Relação do Balanço:"),
                                           QStringLiteral("Imprimir Tudo"), QStringLiteral("Divergências"), QStringLiteral("Não Imprimir"));
    if (relacao != 1 && relacao != 2) return;
    const int ordem = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Ordem no Relatório:"),
                                         QStringLiteral("Cód.Sistema"), QStringLiteral("Descrição"), QStringLiteral("Referência"));
    if (ordem < 1 || ordem > 3) return;
    const int pagina = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Imprimir somente página selecionada?"),
                                          QStringLiteral("Página Selecionada"), QStringLiteral("Todas as páginas"),
                                          QStringLiteral("Não Imprimir"));
    if (pagina != 1 && pagina != 2) return;
    const bool agrupa = Dialogos::Confirma(QStringLiteral("Agrupar por grupo/subgrupo?"));
    // Each answer adds a piece of the condition. Divergences only, selected page, grouped and
    // ordered by description gives the period AND B.ACERTO <> 0 AND B.PAGINA = :PAGINA, ordered by
    // GR.NOME, SG.NOME, M.DESCRICAO. The test on B.ACERTO uses the stored column, where the
    // reversed sign makes no difference.
    QString condicao = QStringLiteral("B.DATA BETWEEN :DTI AND :DTF");
    if (relacao == 2) condicao += QStringLiteral(" AND B.ACERTO <> 0");
    if (pagina == 1) condicao += QStringLiteral(" AND B.PAGINA = :PAGINA");
    const QString campoOrdem = ordem == 1 ? QStringLiteral("B.ID_MERCADORIA") : ordem == 2 ? QStringLiteral("M.DESCRICAO")
                                                                                           : QStringLiteral("CODIGO_PADRAO");
    // Group and subgroup must lead the order when grouping, because AbreImpressao is given GRUPO
    // as the group field and the rows of one group have to stand together. The chosen order then
    // applies within each subgroup.
    DataSet rel(dmSYS->SQLConn, sqlLinhas(condicao, (agrupa ? QStringLiteral("GR.NOME, SG.NOME, ") : QString()) + campoOrdem));
    rel.adicionaCalculado(QStringLiteral("SALDODIA"), TipoCampo::Decimal);
    // With NOVOSALDOF 10 and ACERTO 3 the printed balance is 7.
    rel.OnCalcFields = [](DataSet& d) {
        d.FieldByName(QStringLiteral("SALDODIA")).SetValue(d.FieldByName(QStringLiteral("NOVOSALDOF")).AsFloat() -
                                                           d.FieldByName(QStringLiteral("ACERTO")).AsFloat());
    };
    rel.setParametro(QStringLiteral("TIPOPADRAO"), PegaParametro(QStringLiteral("ES_COD_PADRAO")).Inteiro(0));
    rel.setParametro(QStringLiteral("DTI"), edtDtIni->date());
    rel.setParametro(QStringLiteral("DTF"), edtDtFim->date());
    // Bound only when the condition above contains :PAGINA; the two tests on pagina must stay in
    // step. With an empty page list the value is -1.
    if (pagina == 1) rel.setParametro(QStringLiteral("PAGINA"), cdsBal->IsEmpty() ? -1 : cdsBal->FieldByName(QStringLiteral("PAGINA")).AsInteger());
    rel.Open();
    // The headings are the report's own: the system code prints as CODIGO and the default code as
    // REFERENCIA, matching the names offered in the order question.
    colunasImpressao(rel, {{QStringLiteral("ID_MERCADORIA"), QStringLiteral("CODIGO")},
                           {QStringLiteral("CODIGO_PADRAO"), QStringLiteral("REFERENCIA")},
                           {QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO")},
                           {QStringLiteral("NOVOSALDOF"), QStringLiteral("CONTAGEM")},
                           {QStringLiteral("SALDODIA"), QStringLiteral("SALDO")},
                           {QStringLiteral("ACERTO"), QStringLiteral("ACERTO")},
                           {QStringLiteral("CONFERENTE"), QStringLiteral("CONFERENTE")},
                           {QStringLiteral("FUNCIONARIO"), QStringLiteral("DIGITADO POR")},
                           {QStringLiteral("PAGINA"), QStringLiteral("PAG.")}});
    AbreImpressao(QStringLiteral("RELATORIO DO BALANCO DAS MERCADORIAS"), agrupa ? QStringLiteral("GRUPO") : QString(), rel);
}

void TformEstoqueBalancoConsulta::btnVisualizarClick()
{
    gbLoc->show();
    edtCodigo->setFocus();
}

// Searches the count lines of the period by one criterion. The first filled field wins, in the
// order description, code, system code, and the others are ignored: with both a description and a
// code typed, only the description counts.
void TformEstoqueBalancoConsulta::btnFiltrarClick()
{
    QString condicao = QStringLiteral("B.DATA BETWEEN :DTI AND :DTF");
    // Collects the values next to the conditions that name them, so that later only parameters
    // present in the statement are bound.
    QVariantMap valores;
    if (!edtDescricao->text().trimmed().isEmpty()) {
        // Matches the beginning of the description only, whereas the code search below accepts the
        // text anywhere: 234 finds the code 12345. That one looks at codes of the default type
        // alone.
        condicao += QStringLiteral(" AND M.DESCRICAO STARTING WITH :TEXTO");
        valores.insert(QStringLiteral("TEXTO"), edtDescricao->text().trimmed());
    } else if (!edtCodigo->text().trimmed().isEmpty()) {
        condicao += QStringLiteral(" AND EXISTS (SELECT 1 FROM EST_CODIGOMERCADORIA C2 WHERE C2.ID_MERCADORIA = B.ID_MERCADORIA AND "
                                   "C2.CODTIPOCODIGOMERCADORIA = :TIPOPADRAO AND POSITION(:TEXTO IN C2.CODIGO) > 0)");
        valores.insert(QStringLiteral("TEXTO"), edtCodigo->text().trimmed());
    } else if (edtId->text().toInt() > 0) {
        condicao += QStringLiteral(" AND B.ID_MERCADORIA = :ID");
        valores.insert(QStringLiteral("ID"), edtId->text().toInt());
    } else {
        // Without a criterion the search lists nothing.
        condicao += QStringLiteral(" AND 1 = 0");
    }
    cdsFiltro->Close();
    cdsFiltro->setSQL(sqlLinhas(condicao, QStringLiteral("M.DESCRICAO, B.ID_MERCADORIA, G.NOME")));
    // The statement differs from one search to the next, so a TEXTO or ID left from the last one
    // might no longer exist in it. After the clearing, the default code type and the period have
    // to be bound again as well.
    cdsFiltro->limpaParametros();
    cdsFiltro->setParametro(QStringLiteral("TIPOPADRAO"), PegaParametro(QStringLiteral("ES_COD_PADRAO")).Inteiro(0));
    cdsFiltro->setParametro(QStringLiteral("DTI"), edtDtIni->date());
    cdsFiltro->setParametro(QStringLiteral("DTF"), edtDtFim->date());
    for (auto it = valores.begin(); it != valores.end(); ++it) cdsFiltro->setParametro(it.key(), it.value());
    cdsFiltro->adicionaCalculado(QStringLiteral("SALDODIA"), TipoCampo::Decimal).setDisplayFormat(QStringLiteral("#,##0.00"));
    cdsFiltro->OnCalcFields = [](DataSet& d) {
        d.FieldByName(QStringLiteral("SALDODIA")).SetValue(d.FieldByName(QStringLiteral("NOVOSALDOF")).AsFloat() -
                                                           d.FieldByName(QStringLiteral("ACERTO")).AsFloat());
    };
    cdsFiltro->Open();
    colunas(dbgFiltro, cdsFiltro,
            {{QStringLiteral("DATA"), QStringLiteral("Balanço")}, {QStringLiteral("CODIGO_PADRAO"), QStringLiteral("Código")},
             {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}, {QStringLiteral("NOVOSALDOF"), QStringLiteral("Contagem")},
             {QStringLiteral("ACERTO"), QStringLiteral("Acerto")}, {QStringLiteral("SALDODIA"), QStringLiteral("Sld.Ant.")},
             {QStringLiteral("PAGINA"), QStringLiteral("Página")}});
    // Emptied after each search because of the fixed precedence: a description left behind would
    // override the code typed next. The result stays in the grid.
    edtCodigo->clear();
    edtId->clear();
    edtDescricao->clear();
    edtCodigo->setFocus();
}

// Drops the search result along with the typed text; the page and detail grids keep what they
// show.
void TformEstoqueBalancoConsulta::sbLimpaFiltroClick()
{
    edtCodigo->clear();
    edtId->clear();
    edtDescricao->clear();
    cdsFiltro->Close();
}

void TformEstoqueBalancoConsulta::SpeedButton1Click()
{
    // Index 0 is the blank entry added by listaRegistro, so the panel opens with no restriction,
    // whatever was picked last time.
    dblGrupo->setCurrentIndex(0);
    dblFabricante->setCurrentIndex(0);
    gbAusentes->show();
}

// Prints products that have a balance but no count line in the period. Lines dated
// DataBalancoAberto also count as entered, so a product typed into a count still open is not
// reported as missing even when the period does not reach that date.
void TformEstoqueBalancoConsulta::BitBtn1Click()
{
    const bool grades = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    QString sql;
    // Without grades, any count line of the product takes it off the report. With grades each
    // product and grade pair is judged alone: if grade P was counted and M was not, M is still
    // printed. Both statements return the same five column names, which lets one print setup serve
    // both.
    if (!grades)
        sql = QStringLiteral("SELECT DISTINCT V.CODIGO, V.CODIGO_PADRAO, V.DESCRICAO, 'UN' AS GRADE, V.SALDOGRADE AS SALDO "
                             "FROM VW_MERCADORIA_CODIGO_PADRAO V WHERE V.SALDOGRADE > 0 AND NOT EXISTS (SELECT 1 FROM EST_BALANCO B "
                             "WHERE B.ID_MERCADORIA = V.CODIGO AND (B.DATA BETWEEN :DTI AND :DTF OR B.DATA = :ABERTO))");
    else
        sql = QStringLiteral("SELECT DISTINCT V.CODIGO, V.CODIGO_PADRAO, V.DESCRICAO, G.NOME AS GRADE, MG.SALDO "
                             "FROM EST_MERCADORIAGRADE MG JOIN VW_MERCADORIA_CODIGO_PADRAO V ON V.CODIGO = MG.ID_MERCADORIA "
                             "JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE WHERE MG.SALDO <> 0 AND NOT EXISTS (SELECT 1 FROM "
                             "EST_BALANCO B WHERE B.ID_MERCADORIA = MG.ID_MERCADORIA AND B.CODGRADE = MG.CODGRADE AND "
                             "(B.DATA BETWEEN :DTI AND :DTF OR B.DATA = :ABERTO))");
    QString titulo = QStringLiteral("MERC.C/SALDO NÃO LANÇADAS NO BALANCO");
    QVariantMap valores;
    // Both statements end inside their WHERE, so restrictions can be appended with AND. The
    // comparison is by name, using the text shown in the box, and the code kept in the entry only
    // tells whether something was chosen. Each choice is also added to the report title.
    if (dblGrupo->currentData().toInt() > 0) {
        sql += QStringLiteral(" AND V.GRUPO = :GRUPO");
        valores.insert(QStringLiteral("GRUPO"), dblGrupo->currentText());
        titulo += QStringLiteral(" -") + dblGrupo->currentText();
    }
    if (dblFabricante->currentData().toInt() > 0) {
        sql += QStringLiteral(" AND V.FABRICANTE = :FABRICANTE");
        valores.insert(QStringLiteral("FABRICANTE"), dblFabricante->currentText());
        titulo += QStringLiteral(" -") + dblFabricante->currentText();
    }
    // Comes after the optional restrictions, since nothing may be added to the WHERE once the
    // order is written. The numbers are column positions: product and grade with grades, the
    // default code without.
    sql += grades ? QStringLiteral(" ORDER BY 1, 4") : QStringLiteral(" ORDER BY 2");
    DataSet rel(dmSYS->SQLConn, sql);
    rel.setParametro(QStringLiteral("DTI"), edtDtIni->date());
    rel.setParametro(QStringLiteral("DTF"), edtDtFim->date());
    rel.setParametro(QStringLiteral("ABERTO"), DataBalancoAberto);
    for (auto it = valores.begin(); it != valores.end(); ++it) rel.setParametro(it.key(), it.value());
    rel.Open();
    colunasImpressao(rel, {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO")},
                           {QStringLiteral("CODIGO_PADRAO"), QStringLiteral("REFERENCIA")},
                           {QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO")},
                           {QStringLiteral("GRADE"), QStringLiteral("GRADE")},
                           {QStringLiteral("SALDO"), QStringLiteral("SALDO")}});
    AbreImpressao(titulo, QString(), rel);
    gbAusentes->hide();
}

// --- restore ------------------------------------------------------------------------------------

TformPegarSaldoEST_BALANCO::TformPegarSaldoEST_BALANCO(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formPegarSaldoEST_BALANCO"));
    setWindowTitle(QStringLiteral("Acertar Estoque"));
    auto* aviso = new QLabel(QStringLiteral("ATENÇÃO - Este procedimento tem como objetivo pegar as mercadoria na tabela\n"
                                            "EST_BALANCO e incluir na ENS_ITENSMOVIMENTO para acertar o estoque após\n"
                                            "o procedimento de limpeza de dados."),
                             this);
    aviso->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // Both tables are read whole, with no period or filter, so opening the dialog takes longer as
    // they grow. Neither grid goes through colunas, so they show the fields under their own names.
    cdsEST_BALANCO = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT * FROM EST_BALANCO ORDER BY ID_BALANCO"), this);
    cdsENS_ITENSMOVIMENTO = new DataSet(dmSYS->SQLConn,
                                        QStringLiteral("SELECT ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, DTMOVIMENTO "
                                                       "FROM ENS_ITENSMOVIMENTO ORDER BY ID_ITENSMOVIMENTO"),
                                        this);
    dbgBalanco = grade(this, "dbgBalanco");
    dbgItens = grade(this, "dbgItens");
    btnExecutar = botao(this, "btnExecutar", QStringLiteral("Gravar SALDO GRADE"));
    btnExecutarSaldoFiscal = botao(this, "btnExecutarSaldoFiscal", QStringLiteral("Gravar SALDO FISCAL"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("&Fechar"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnExecutar);
    botoes->addWidget(btnExecutarSaldoFiscal);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(aviso);
    l->addWidget(dbgBalanco, 1);
    l->addWidget(dbgItens, 1);
    l->addLayout(botoes);
    resize(900, 600);
    connect(btnExecutar, &QPushButton::clicked, this, [this] { btnExecutarClick(); });
    connect(btnExecutarSaldoFiscal, &QPushButton::clicked, this, [this] { btnExecutarSaldoFiscalClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    cdsEST_BALANCO->Open();
    cdsENS_ITENSMOVIMENTO->Open();
    dbgBalanco->setDataSet(cdsEST_BALANCO);
    dbgItens->setDataSet(cdsENS_ITENSMOVIMENTO);
    dbgBalanco->resizeColumnsToContents();
    dbgItens->resizeColumnsToContents();
}

TformPegarSaldoEST_BALANCO::~TformPegarSaldoEST_BALANCO() = default;

void TformPegarSaldoEST_BALANCO::btnExecutarClick() { executa(true); }
void TformPegarSaldoEST_BALANCO::btnExecutarSaldoFiscalClick() { executa(false); }

// Common body of the two buttons: true posts the grade balances, false the fiscal ones. The
// parameter hides the helper function grade() inside this method.
void TformPegarSaldoEST_BALANCO::executa(bool grade)
{
    try {
        // Lives only inside the try block, so it is destroyed before a catch clause runs or a
        // message opens, and no dialog appears while it is still active.
        Aguarde aguarde;
        RestauraSaldosBalanco(grade);
    } catch (const RecusaBalanco& r) {
        // A refusal carries its own text for the user and is shown as a plain message; other
        // runtime errors are shown as errors with the technical text added.
        Dialogos::Mensagem(r.texto());
        return;
    } catch (const std::runtime_error& e) {
        // Telling the user that nothing was posted depends on RestauraSaldosBalanco leaving no
        // partial work behind when it throws; keep that in mind when changing it.
        Dialogos::MostraErro(QStringLiteral("Os saldos não foram gravados; nada foi lançado.\r\r") + QString::fromUtf8(e.what()));
        return;
    }
    // Reached only on success, so the grids show the new movement items before the confirmation
    // appears.
    cdsEST_BALANCO->Refresh();
    cdsENS_ITENSMOVIMENTO->Refresh();
    Dialogos::Mensagem(grade ? QStringLiteral("Saldo Grade executado com sucesso") : QStringLiteral("Saldo Fiscal executado com sucesso"));
}
