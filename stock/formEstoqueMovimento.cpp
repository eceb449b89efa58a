/*
 * Shows the stock movements of one product as a list with a running balance, which can be
 * filtered, sorted, printed and summed into totals. The rows come from one of two views, a general
 * one and one by grade, and m_grade says which dataset and view are current. Opening, sorting,
 * filtering or switching ends in calculaSaldos, which walks the visible rows, stores a balance per
 * item in m_saldos and lays out the grid again; OnCalcFields then copies those balances into the
 * SALDO column. SaldoAnterior is where that walk starts, so it must be set before calculaSaldos
 * runs. The totals below the list do not come from the loaded rows: CalculaTotais asks the
 * database for them.
 */
#include "stock/formEstoqueMovimento.h"

#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formCalculadora.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Formatos.h"
#include "platform/data/ModeloGrade.h"
#include "framework/FonteDataSet.h"
#include "framework/ModeloRelatorio.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasEstoque.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace {

// `ordem` is a column of the view chosen from the grid's own list, never typed text.
QString sqlCardex(const QString& visao, const QString& ordem = QStringLiteral("DTMOVIMENTO"))
{
    // The columns after the chosen one break ties. The balance is added up in row order, so rows
    // that share a date need a fixed sequence or their balances could change from one opening to
    // the next.
    return QStringLiteral("SELECT * FROM %1 WHERE ID_MERCADORIA = :ID ORDER BY %2, DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO, "
                          "ID_ITENSMOVIMENTO")
        .arg(visao, ordem);
}

} // namespace

// Builds both datasets and the whole layout in code, then opens just the general list; the grade
// dataset stays closed until btnMovimentoClick first switches to it.
TformEstoqueMovimento::TformEstoqueMovimento(QWidget* parent, int idMercadoria) : QDialog(parent), IdMercadoria(idMercadoria)
{
    setObjectName(QStringLiteral("formEstoqueMovimento"));
    setWindowTitle(QStringLiteral("Movimento da Mercadoria"));
    resize(798, 540);
    cdsCardex = new DataSet(dmSYS->SQLConn, sqlCardex(QStringLiteral("VW_MERCADORIA_MOVIMENTO")), this);
    cdsCardexGrade = new DataSet(dmSYS->SQLConn, sqlCardex(QStringLiteral("VW_MERCADORIA_MOVIMENTO_GRADE")), this);
    // The general list has no grade: its grade column repeats the kind of movement.
    cdsCardex->adicionaCalculado(QStringLiteral("NOMEGRADE"), TipoCampo::Texto, 7);
    // Both datasets get the same calculated fields and the same handler, so the grid, the sorting
    // and the report can use one set of names for either list.
    for (DataSet* ds : {cdsCardex, cdsCardexGrade}) {
        ds->adicionaCalculado(QStringLiteral("SALDO"), TipoCampo::Decimal).setDisplayFormat(QStringLiteral("#,##0.00"));
        ds->adicionaCalculado(QStringLiteral("PRLIQUIDO2"), TipoCampo::Moeda, 0, 2).setDisplayFormat(QStringLiteral("#,##0.00"));
        ds->OnCalcFields = [this](DataSet& d) {
            const int item = int(d.FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
            // A row whose item is not in the map yet, as while the dataset is being opened, shows
            // the opening balance instead of failing.
            d.FieldByName(QStringLiteral("SALDO")).SetValue(m_saldos.value(item, SaldoAnterior));
            // Rounded to cents with ties going to the even digit: 2.125 gives 2.12 and 2.135 gives
            // 2.14.
            d.FieldByName(QStringLiteral("PRLIQUIDO2"))
                .SetAsCurrency(Arredonda(d.FieldByName(QStringLiteral("PRECOLIQUIDO")).AsCurrency(), 2, Desempate::Par));
            if (&d == cdsCardex) d.FieldByName(QStringLiteral("NOMEGRADE")).SetValue(d.FieldByName(QStringLiteral("TIPO")).AsString());
        };
    }
    // dmEST may be closed, empty or on another product, so its description goes into the title
    // just when its current row is this very product.
    if (dmEST && dmEST->cdsMercadoria->Active() && !dmEST->cdsMercadoria->IsEmpty() &&
        dmEST->cdsMercadoria->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger() == idMercadoria)
        setWindowTitle(windowTitle() + QStringLiteral(": ") + dmEST->cdsMercadoria->FieldByName(QStringLiteral("DESCRICAO")).AsString());

    edtDtIni = new QLineEdit(this);
    edtDtIni->setObjectName(QStringLiteral("edtDtIni"));
    edtDtIni->setInputMask(QStringLiteral("99/99/9999;_"));
    edtDtFim = new QLineEdit(this);
    edtDtFim->setObjectName(QStringLiteral("edtDtFim"));
    edtDtFim->setInputMask(QStringLiteral("99/99/9999;_"));
    edtSaldoAnterior = new QLineEdit(this);
    edtSaldoAnterior->setObjectName(QStringLiteral("edtSaldoAnterior"));
    edtSaldoAnterior->setReadOnly(true);
    auto radio = [this](QRadioButton*& rb, const char* nome, const QString& legenda) {
        rb = new QRadioButton(legenda, this);
        rb->setObjectName(QLatin1String(nome));
        // Connected to clicked and not to toggled, because clicked comes from the user and not
        // from setChecked. Checking rbTudo below therefore does not start a filter while the
        // datasets are still closed and the grid does not exist.
        connect(rb, &QRadioButton::clicked, this, [this] { btnFiltrarClick(); });
    };
    radio(rbEntrada, "rbEntrada", QStringLiteral("Entrada"));
    radio(rbSaida, "rbSaida", QStringLiteral("Saída"));
    radio(rbTudo, "rbTudo", QStringLiteral("Tudo"));
    radio(rbEntradaDev, "rbEntradaDev", QStringLiteral("Entrada/Dev.Vendas"));
    radio(rbSaidaDev, "rbSaidaDev", QStringLiteral("Saída/Dev.Vendas"));
    radio(rbCondicional, "rbCondicional", QStringLiteral("Condicional"));
    rbTudo->setChecked(true);
    auto botao = [this](QPushButton*& b, const char* nome, const QString& legenda) {
        b = new QPushButton(legenda, this);
        b->setObjectName(QLatin1String(nome));
        // In a QDialog a push button is otherwise an automatic default, and Enter in a date edit
        // would press one of them.
        b->setAutoDefault(false);
    };
    botao(btnFiltrar, "btnFiltrar", QStringLiteral("Filtrar"));
    botao(btnCancelar, "btnCancelar", QStringLiteral("Cancelar Filtro"));
    botao(btnMovimento, "btnMovimento", QStringLiteral("&Movimento 2"));
    botao(btnImprimir, "btnImprimir", QStringLiteral("Im&primir"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    botao(btnFechar, "btnFechar", QStringLiteral("&Fechar"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnMovimento, &QPushButton::clicked, this, [this] { btnMovimentoClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    lblEntrada = new QLabel(this);
    lblEntrada->setObjectName(QStringLiteral("lblEntrada"));
    lblSaida = new QLabel(this);
    lblSaida->setObjectName(QStringLiteral("lblSaida"));
    lblDevolucao = new QLabel(this);
    lblDevolucao->setObjectName(QStringLiteral("lblDevolucao"));
    lblAcerto = new QLabel(this);
    lblAcerto->setObjectName(QStringLiteral("lblAcerto"));

    dbgMovimento = new DBGrid(this);
    dbgMovimento->setObjectName(QStringLiteral("dbgMovimento"));
    connect(dbgMovimento, &DBGrid::tituloClicado, this, [this](int coluna) {
        const QString campo = dbgMovimento->campoDaColuna(coluna);
        // The kind column ("Tipo") is the kind computed for the list; the grade column sorts by the kind.
        if (campo == QStringLiteral("TIPO3") || (campo == QStringLiteral("TIPO") && !m_grade)) {
            Dialogos::MostraAviso(QStringLiteral("Campo TIPO é do tipo calculado e não pode ser ordenado!"));
            return;
        }
        if (campo == QStringLiteral("SALDO")) {
            Dialogos::MostraAviso(QStringLiteral("Campo calculado não pode ser ordenado!"));
            return;
        }
        // OrdenaCardex refuses calculated fields, so these two columns are swapped for the stored
        // ones behind them. The price is thus sorted by its unrounded value.
        OrdenaCardex(campo == QStringLiteral("PRLIQUIDO2")  ? QStringLiteral("PRECOLIQUIDO")
                     : campo == QStringLiteral("NOMEGRADE") ? QStringLiteral("TIPO")
                                                            : campo);
    });
    dbgMovimento->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgMovimento, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        // The entry is greyed out without a current row, since VisualisarNotaClick takes the note
        // from the row the dataset stands on.
        menu.addAction(QStringLiteral("Visualisar Nota"), this, [this] { VisualisarNotaClick(); })
            ->setEnabled(atual()->Active() && !atual()->IsEmpty());
        menu.exec(dbgMovimento->viewport()->mapToGlobal(pos));
    });

    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Período:"), this));
    periodo->addWidget(edtDtIni);
    periodo->addWidget(new QLabel(QStringLiteral("a"), this));
    periodo->addWidget(edtDtFim);
    periodo->addWidget(btnFiltrar);
    periodo->addWidget(btnCancelar);
    periodo->addStretch();
    periodo->addWidget(new QLabel(QStringLiteral("Saldo Anterior"), this));
    periodo->addWidget(edtSaldoAnterior);
    auto* tipos = new QHBoxLayout;
    for (QRadioButton* rb : {rbEntrada, rbSaida, rbTudo, rbEntradaDev, rbSaidaDev, rbCondicional}) tipos->addWidget(rb);
    tipos->addStretch();
    auto* totais = new QFormLayout;
    totais->addRow(QStringLiteral("Total Entradas:"), lblEntrada);
    totais->addRow(QStringLiteral("Total Saídas:"), lblSaida);
    totais->addRow(QStringLiteral("Devoluções:"), lblDevolucao);
    totais->addRow(QStringLiteral("Acertos:"), lblAcerto);
    auto* rodape = new QHBoxLayout;
    rodape->addLayout(totais);
    rodape->addStretch();
    rodape->addWidget(btnMovimento);
    rodape->addWidget(btnImprimir);
    rodape->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(periodo);
    l->addLayout(tipos);
    l->addWidget(dbgMovimento, 1);
    l->addLayout(rodape);

    // The grade list is not shown to the hidden profile, nor where only fiscal notes are kept.
    if (PegaParametro(QStringLiteral("GE_SOMENTE_FI")).Ligado() ||
        (sessao().CodPerfil > 0 && PegaParametro(QStringLiteral("UT_PERFIL_INVISIVEL")).Igual(sessao().CodPerfil)))
        btnMovimento->hide();
    LigaCalculadora(this);
    // Has to follow the creation of the widgets: abre reaches calculaSaldos and configuraColunas,
    // which read rbTudo and write to the grid and to edtSaldoAnterior.
    abre(cdsCardex);
    CalculaTotais();
    edtDtIni->setFocus();
}

TformEstoqueMovimento::~TformEstoqueMovimento() = default;

// Loads a list from scratch in date order. The dataset passed must be the one atual() returns,
// because the view is picked by m_grade and calculaSaldos works on atual(), not on the argument.
void TformEstoqueMovimento::abre(DataSet* ds)
{
    ds->Close();
    ds->setSQL(sqlCardex(m_grade ? QStringLiteral("VW_MERCADORIA_MOVIMENTO_GRADE") : QStringLiteral("VW_MERCADORIA_MOVIMENTO")));
    ds->setParametro(QStringLiteral("ID"), IdMercadoria);
    ds->Open();
    // Must agree with the default order of sqlCardex used above; btnFiltrarClick relies on m_ordem
    // to know whether the rows are in date order.
    m_ordem = QStringLiteral("DTMOVIMENTO");
    calculaSaldos();
}

// Chooses and titles the grid's columns for the current list. It runs after every balance
// calculation because the choice depends on the radio buttons and on m_grade, both of which can
// have changed since the last time.
void TformEstoqueMovimento::configuraColunas(DataSet* ds)
{
    struct Coluna {
        const char* campo;
        const char* titulo;
    };
    // Where the shop works with grades the note kind and the first grade column take turns: the
    // grade list shows the kind of note and its grade after the balance, the general list (whose
    // grade column is the kind of movement) leaves the note kind out.
    enum Vez { Sempre, PrimeiraGrade, TipoNota, SegundaGrade };
    // The order here is the order on screen. NOMEGRADE stands twice because its position varies,
    // and the two turns exclude each other, so it is shown at most once.
    static const struct {
        const char* campo;
        const char* titulo;
        Vez vez;
    } colunas[] = {
        {"NUMERONOTA", "Nº Nota", Sempre},    {"SERIENOTA", "Série", Sempre},          {"DTEMISSAO", "Emissão", Sempre},
        {"DTMOVIMENTO", "Dt.Movto", Sempre},  {"NOMEGRADE", "Grade", PrimeiraGrade},   {"TIPONOTA", "Tipo Nota", TipoNota},
        {"TIPO3", "Tipo", Sempre},            {"QUANTIDADE", "Qtidade", Sempre},       {"PRLIQUIDO2", "Pr.Unitário", Sempre},
        {"SALDO", "Saldo", Sempre},           {"NOMEGRADE", "Grade", SegundaGrade},    {"NOMECLIFOR", "Cliente/Fornecedor", Sempre},
        {"COMPRADOR", "Comprador", Sempre},   {"VENDEDOR", "Vendedor/Usuário", Sempre}, {"SOLICITANTE", "Solicitante", Sempre},
    };
    const bool trabalhaGrade = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    // With grades in use, the grade list drops the first grade column and shows the note kind and
    // the second one; the general list does the reverse. Without grades, the first grade column
    // and the note kind both appear and the second one does not.
    const auto mostra = [&](Vez v) {
        switch (v) {
        case PrimeiraGrade: return !(trabalhaGrade && m_grade);
        case TipoNota: return !(trabalhaGrade && !m_grade);
        case SegundaGrade: return trabalhaGrade && m_grade;
        default: return true;
        }
    };
    // The balance adds up just the rows the filter keeps. With "Entrada" chosen it would be a sum
    // of entries and not a stock balance, so the column is hidden unless "Tudo" is checked.
    const bool saldoVisivel = rbTudo->isChecked();
    QStringList ordem;
    for (const auto& c : colunas) {
        QString campo = c.campo == QStringLiteral("TIPO3") && !m_grade ? QStringLiteral("TIPO") : QLatin1String(c.campo);
        // With this parameter on, the gross unit price takes the place of the rounded net one. The
        // MostraPreco test below looks at the table's own name, c.campo, and so hides the price in
        // both cases.
        if (campo == QStringLiteral("PRLIQUIDO2") && PegaParametro(QStringLiteral("ES_MOVMER_PRBRUTO")).Ligado())
            campo = QStringLiteral("PRECOUNITARIO");
        // A column the current view does not have is left out without a message, which lets one
        // table serve both views.
        Campo* f = ds->FindField(campo);
        if (!f || !mostra(c.vez) || (c.campo == QStringLiteral("PRLIQUIDO2") && !MostraPreco) ||
            (campo == QStringLiteral("SALDO") && !saldoVisivel))
            continue;
        f->setDisplayLabel(QString::fromUtf8(c.titulo));
        ordem << campo;
    }
    ds->FieldByName(QStringLiteral("QUANTIDADE")).setDisplayFormat(QStringLiteral("#,##0.00"));
    dbgMovimento->setDataSet(ds);
    dbgMovimento->modelo()->defineColunas(ordem);
    dbgMovimento->resizeColumnsToContents();
    if (trabalhaGrade) {
        // The width is set after resizeColumnsToContents, which would otherwise overwrite it. The
        // index is -1 when the column was left out above.
        const int estreita = int(ordem.indexOf(m_grade ? QStringLiteral("TIPONOTA") : QStringLiteral("NOMEGRADE")));
        if (estreita >= 0) dbgMovimento->setColumnWidth(estreita, 55);
    }
}

// Running balance: the opening balance plus the quantities of every row shown up to each row.
void TformEstoqueMovimento::calculaSaldos()
{
    DataSet* ds = atual();
    m_saldos.clear();
    const int campoItem = ds->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).Index();
    const int campoQtde = ds->FieldByName(QStringLiteral("QUANTIDADE")).Index();
    // Quantities carry their sign, so adding is enough: from an opening balance of 10, rows of 5
    // and -3 show 15 and 12.
    double saldo = SaldoAnterior;
    for (int r = 0; r < ds->RecordCount(); ++r) {
        saldo += ValorNumerico(ds->valorNaLinha(r, campoQtde));
        // Sums of doubles drift, as 0.1 + 0.2 gives 0.30000000000000004; rounding at each step to
        // three decimals keeps the error from building up. The grade list keeps the plain sum.
        if (!m_grade) saldo = ArredondaDecimal(saldo, 3, Desempate::Par);
        // Stored by item and not by row number, since the calculation handler knows the record and
        // not its position in the list.
        m_saldos.insert(ds->valorNaLinha(r, campoItem).toInt(), saldo);
    }
    // The map must be complete before this, as the recalculated rows take their balance from it.
    ds->Refresh();
    configuraColunas(ds);
    edtSaldoAnterior->setText(Formatos::numero(SaldoAnterior));
}

// Applies the dates and the chosen kind to the current list and works out the opening balance that
// goes with them. It goes through the rows twice: filtered, to find the first row kept, and
// unfiltered, to add up what comes before it.
void TformEstoqueMovimento::btnFiltrarClick()
{
    // The opening balance is summed in date order, whatever column the list was sorted by.
    if (m_ordem != QStringLiteral("DTMOVIMENTO")) OrdenaCardex(QStringLiteral("DTMOVIMENTO"));
    DataSet* ds = atual();
    QStringList condicoes;
    // An empty masked edit still returns its slashes as text, so the parsed date decides and not
    // an empty string. A date that cannot be read leaves that end of the period open.
    const auto ini = Formatos::leData(edtDtIni->text());
    const auto fim = Formatos::leData(edtDtFim->text());
    if (ini) condicoes << QStringLiteral("(DTMOVIMENTO >= '%1')").arg(Formatos::data(*ini));
    if (fim) condicoes << QStringLiteral("(DTMOVIMENTO <= '%1')").arg(Formatos::data(*fim));
    // The grade list tells returns apart in TIPO3, while the general list has its kind in TIPO.
    // The last three radio buttons therefore add a condition in the grade list alone.
    const QString tipo = m_grade ? QStringLiteral("TIPO3") : QStringLiteral("TIPO");
    if (rbEntrada->isChecked()) condicoes << QStringLiteral("(%1 = 'ENTRADA')").arg(tipo);
    else if (rbSaida->isChecked()) condicoes << QStringLiteral("(%1 = 'SAIDA')").arg(tipo);
    else if (m_grade && rbEntradaDev->isChecked()) condicoes << QStringLiteral("(TIPO3 = 'ENTRADA' OR TIPO3 = 'DEVOLUCAO' )");
    else if (m_grade && rbSaidaDev->isChecked()) condicoes << QStringLiteral("(TIPO3 = 'SAIDA' OR TIPO3 = 'DEVOLUCAO' )");
    else if (m_grade && rbCondicional->isChecked())
        condicoes << QStringLiteral("(TIPONOTA = 'CONDICIONAL' AND DTFECHAMENTO IS NULL )");

    // Opening balance: the rows before the first one the filter keeps (every row when none).
    ds->setFiltered(false);
    ds->setFilter(condicoes.join(QStringLiteral(" AND ")));
    ds->setFiltered(!condicoes.isEmpty());
    // Stays -1 when the filter keeps nothing; the loop below then meets no such item and adds up
    // the whole list.
    int primeiro = -1;
    if (ds->RecordCount() > 0) primeiro = int(ds->valorNaLinha(0, ds->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).Index()).toInt());
    // Off again so that the loop sees the rows before the period. With rows of 10, 5 and -3 on
    // three successive days and a filter from the second day, the first row kept is the 5, the
    // opening balance is 10, and the list shows 15 and 12.
    ds->setFiltered(false);
    double anterior = 0;
    const int campoItem = ds->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).Index();
    const int campoQtde = ds->FieldByName(QStringLiteral("QUANTIDADE")).Index();
    for (int r = 0; r < ds->RecordCount(); ++r) {
        if (ds->valorNaLinha(r, campoItem).toInt() == primeiro) break;
        anterior += ValorNumerico(ds->valorNaLinha(r, campoQtde));
    }
    SaldoAnterior = condicoes.isEmpty() ? 0 : anterior;
    // Back on before calculaSaldos, which must add the filtered rows on top of the opening
    // balance; unfiltered, the earlier rows would count twice.
    ds->setFiltered(!condicoes.isEmpty());
    calculaSaldos();
    ds->First();
    CalculaTotais();
}

void TformEstoqueMovimento::btnCancelarClick()
{
    edtDtIni->clear();
    edtDtFim->clear();
    for (DataSet* ds : {cdsCardex, cdsCardexGrade}) {
        if (!ds->Active()) continue;
        ds->setFiltered(false);
        ds->setFilter(QString());
    }
    // Without a filter the list starts at its first movement, so nothing comes before it. It has
    // to be cleared before calculaSaldos, which starts from this value.
    SaldoAnterior = 0;
    calculaSaldos();
    CalculaTotais();
}

void TformEstoqueMovimento::btnMovimentoClick()
{
    // Closed before m_grade changes, because afterwards atual() already means the other dataset.
    atual()->Close();
    m_grade = !m_grade;
    setWindowTitle(m_grade ? QStringLiteral("Movimento Geral da Mercadoria") : QStringLiteral("Movimento da Mercadoria"));
    btnMovimento->setText(m_grade ? QStringLiteral("Movimento 1") : QStringLiteral("&Movimento 2"));
    SaldoAnterior = 0;
    abre(atual());
    CalculaTotais();
}

// Sorts by running the query again with another ORDER BY. The balances are then added up in the
// new row order from the same opening balance, so a row's balance depends on the sort, while the
// sum reached at the end does not, apart from rounding.
void TformEstoqueMovimento::OrdenaCardex(const QString& campo)
{
    DataSet* ds = atual();
    // The name goes straight into the SQL text, so it must be a stored field of the current view;
    // unknown and calculated names leave the list as it is.
    if (!ds->FindField(campo) || ds->FieldByName(campo).FieldKind() != TipoConteudo::Dados) return;
    m_ordem = campo;
    // Remembered because the dataset is closed and reopened; the filter must be in its former
    // state again before calculaSaldos walks the rows.
    const bool filtrado = ds->Filtered();
    ds->Close();
    ds->setSQL(sqlCardex(m_grade ? QStringLiteral("VW_MERCADORIA_MOVIMENTO_GRADE") : QStringLiteral("VW_MERCADORIA_MOVIMENTO"),
                         m_ordem));
    ds->setParametro(QStringLiteral("ID"), IdMercadoria);
    ds->Open();
    ds->setFiltered(filtrado);
    calculaSaldos();
    dbgMovimento->modelo()->setColunaOrdem(campo);
}

void TformEstoqueMovimento::VisualisarNotaClick()
{
    DataSet* ds = atual();
    if (!ds->Active() || ds->IsEmpty()) return;
    const int id = int(ds->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
    // dmENS carries the negated id just while the document is being opened, as -1234 for movement
    // 1234. It is set before the call and replaced after it, so the order of these steps matters.
    if (dmENS) dmENS->dspMovimentoSaidaTag = -id;
    // AbreDocumento is a hook that may not be installed; then nothing opens.
    if (AbreDocumento)
        AbreDocumento(this, id, ds->FieldByName(QStringLiteral("TIPO2")).AsString().trimmed(),
                      ds->FieldByName(QStringLiteral("TIPO")).AsString().trimmed());
    if (dmENS) dmENS->dspMovimentoSaidaTag = -999999;
}

// "Relatório das Mercadorias": the list as shown, landscape A4, previewed.
void TformEstoqueMovimento::btnImprimirClick()
{
    using namespace Relatorio;
    DataSet* ds = atual();
    if (!ds->Active()) return;
    Definicao d;
    d.titulo = QStringLiteral("Relatório das Mercadorias");
    d.papel = Papel::a4Paisagem();
    d.dados = std::make_shared<FonteDataSet>(*ds);
    const QString logo = PegaLogomarca();
    double x0 = 0;
    // A logo that is missing or cannot be loaded leaves x0 at 0, so the heading starts at the left
    // edge. With one, the texts move to 32: the image's width of 30 and a gap of 2.
    if (logo.size() > 1) {
        const QImage imagem(logo);
        if (!imagem.isNull()) {
            d.cabecalhoPagina.imagem({0, 0, 30, 14}, imagem);
            x0 = 32;
        }
    }
    d.cabecalhoPagina.altura = 16;
    d.cabecalhoPagina.texto({x0, 0, 200, 7}, TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString())
        .negrito().tamanho(12);
    d.cabecalhoPagina.texto({x0, 7, 240, 6}, QStringLiteral("Movimento da Mercadoria: ") + descricao() + QStringLiteral(" - ") +
                                                 edtDtIni->text() + QStringLiteral(" a ") + edtDtFim->text())
        .tamanho(9);
    struct Coluna {
        const char* campo;
        const char* titulo;
        double largura;
        const char* mascara;
    };
    // The widths add up to 274, and the gap of 2 after each of the eleven columns brings the row
    // to 296. Check that sum against the page width before widening a column.
    const Coluna colunas[] = {{"NUMERONOTA", "Nº Nota", 18, "00000"}, {"SERIENOTA", "Série", 10, ""},
                              {"DTMOVIMENTO", "Dt.Movto", 20, ""},    {"TIPONOTA", "Tipo Nota", 30, ""},
                              {m_grade ? "TIPO3" : "TIPO", "Tipo", 22, ""}, {"QUANTIDADE", "Qtidade", 20, "#,##0.00"},
                              {"PRECOLIQUIDO", "Pr.Unit.", 20, "#,##0.00"}, {"SALDO", "Saldo", 20, "#,##0.00"},
                              {"NOMECLIFOR", "Cliente/Fornecedor", 60, ""}, {"VENDEDOR", "Vendedor/Usuário", 27, ""},
                              {"SOLICITANTE", "Solicitante", 27, ""}};
    double x = 0;
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 5;
    for (const Coluna& c : colunas) {
        // Wrapped in QByteArray to compare the text; two const char pointers would compare
        // addresses. These two tests follow the grid's rules for balance and price. A skipped
        // column does not advance x, so the next ones close the gap.
        if (QByteArray(c.campo) == "SALDO" && !rbTudo->isChecked()) continue;
        if (QByteArray(c.campo) == "PRECOLIQUIDO" && !MostraPreco) continue;
        // The mask also decides the alignment: "#,##0.00" goes to the right, while the note
        // number's "00000" does not start with # and stays on the left.
        const bool numero = QByteArray(c.mascara).startsWith('#');
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, QString::fromUtf8(c.titulo))
            .negrito()
            .tamanho(8)
            .alinha(numero ? Alinhamento::Direita : Alinhamento::Esquerda);
        // Takes the same x and width as its heading, which is what keeps titles and values in
        // line.
        d.detalhe.campo({x, 0, c.largura, 5}, QLatin1String(c.campo), QString::fromUtf8(c.mascara))
            .tamanho(8)
            .alinha(numero ? Alinhamento::Direita : Alinhamento::Esquerda);
        x += c.largura + 2;
    }
    d.cabecalhoColunas.linha({0, 5.5}, {x, 5.5});
    ModeloRelatorio::Rodape(d);
    Relatorio::Saida::previa(diagrama(d), d.titulo);
}

// Read from the table by id, because dmEST may be showing another product; gives an empty text
// when the id is not found.
QString TformEstoqueMovimento::descricao() const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {IdMercadoria});
    return q.next() ? q.value(0).toString() : QString();
}

// Fills the four totals for the period in the date edits. The kind chosen by the radio buttons
// plays no part, so "Entrada" narrows the list but leaves the totals alone.
void TformEstoqueMovimento::CalculaTotais()
{
    const QString visao = m_grade ? QStringLiteral("VW_MERCADORIA_MOVIMENTO_GRADE") : QStringLiteral("VW_MERCADORIA_MOVIMENTO");
    QString base = QStringLiteral("SELECT SUM(QUANTIDADE) AS \"QUANTIDADE\" FROM %1 WHERE ID_MERCADORIA = ?").arg(visao);
    // Values are bound by position, so they must be appended in the order in which their question
    // marks join the text. The conditions added by soma have no placeholder and can follow at the
    // end.
    QVariantList valores{IdMercadoria};
    if (const auto ini = Formatos::leData(edtDtIni->text())) {
        base += QStringLiteral(" AND DTMOVIMENTO >= ?");
        valores << *ini;
    }
    if (const auto fim = Formatos::leData(edtDtFim->text())) {
        base += QStringLiteral(" AND DTMOVIMENTO <= ?");
        valores << *fim;
    }
    auto soma = [&](const QString& condicao) {
        QSqlQuery q = dmSYS->Executa(base + condicao, valores);
        return q.next() ? q.value(0).toDouble() : 0.0;
    };
    // The sign separates sales from returns: a SAIDA row of -3 counts here and is shown as
    // negative, while a SAIDA row of 1 goes to the returns below.
    lblSaida->setText(Formatos::numero(soma(QStringLiteral(" AND (TIPO = 'SAIDA' OR TIPO = 'ECF') AND QUANTIDADE < 0"))));
    lblDevolucao->setText(Formatos::numero(soma(QStringLiteral(" AND TIPO = 'SAIDA' AND QUANTIDADE > 0"))));
    lblEntrada->setText(Formatos::numero(soma(QStringLiteral(" AND TIPO = 'ENTRADA'"))));
    lblAcerto->setText(Formatos::numero(soma(QStringLiteral(" AND TIPO = 'ACERTO'"))));
}
