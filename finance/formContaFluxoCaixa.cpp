/*
 * Turns the instalments in force into a cash-flow projection and prints or exports it. A set of
 * functions does the sums, mostly in SQL: Dias totals a period by date, Meses folds those days
 * into months, and Faixas spreads the open amounts due outside the period over bands of days. The
 * dialog's prepara reads the user's choices, refills its in-memory datasets and the shared
 * dmCNT->cdsSaldo, and one dataset then goes to the report or to the spreadsheet. The Tags on
 * fields and datasets carry the column order and count between those steps.
 */
#include "finance/formContaFluxoCaixa.h"

#include "finance/ListasRelatorio.h"
#include "finance/dmCNT.h"
#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeExportarExcel.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace FluxoCaixaContas {

namespace {

// The instalments in force (neither they nor their sale deleted) straight from their table, with the
// customer joined only when its classification is asked for: the accounts view joins a dozen tables
// and works out phones and cities for every instalment, which the cash flow never shows (over half
// a million open instalments those lookups were most of its time).
QString contasEmVigor(int codClassificacao, QVariantList& valores)
{
    // The sale is an outer join because an instalment may have none; its status is then null,
    // which the WHERE clause accepts as not deleted.
    QString sql = QStringLiteral("FROM CNT_CONTA C LEFT JOIN ENS_MOVIMENTO MV ON MV.ID_MOVIMENTO = C.ID_MOVIMENTO ");
    if (codClassificacao > 0) sql += QStringLiteral("JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR ");
    sql += QStringLiteral("WHERE (C.STATUS IS NULL OR C.STATUS <> 'E') AND (MV.STATUS IS NULL OR MV.STATUS <> 'E')");
    if (codClassificacao > 0) {
        // The placeholders are positional, so this value enters the list first and the callers
        // must append theirs after calling this function, in the order of the marks they add to
        // the text.
        sql += QStringLiteral(" AND CF.CODCLASSIFICACAOCF = ?");
        valores << codClassificacao;
    }
    return sql;
}

} // namespace

// One grouped query gives a row per date, so days without instalments are simply absent. Both ends
// of the period are included. The classification filter applies from 1 upwards; 0 leaves the
// customer table out of the join.
QList<Dia> Dias(TipoData tipo, const QDate& inicio, const QDate& fim, int codClassificacao)
{
    // Indexed by the enum value, so the order must follow TipoData: Vencimento 0, Emissao 1,
    // Pagamento 2.
    static const char* const colunas[] = {"DTVENCIMENTO", "DTEMISSAO", "DTPAGAMENTO"};
    const QString coluna = QLatin1String(colunas[int(tipo)]);
    // Open instalments count with their open value; the paid ones of the payment date with what
    // was paid.
    const QString valores = tipo == TipoData::Pagamento
                                ? QStringLiteral("SUM(CASE WHEN C.TIPO = 'P' THEN C.VALORPAGO ELSE 0 END), "
                                                 "SUM(CASE WHEN C.TIPO = 'R' THEN C.VALORPAGO ELSE 0 END)")
                                : QStringLiteral("SUM(CASE WHEN C.TIPO = 'P' AND C.ABERTA = 1 THEN C.VALOR ELSE 0 END), "
                                                 "SUM(CASE WHEN C.TIPO = 'R' AND C.ABERTA = 1 THEN C.VALOR ELSE 0 END)");
    QVariantList v;
    QString sql = QStringLiteral("SELECT C.%1, %2 ").arg(coluna, valores) + contasEmVigor(codClassificacao, v) +
                  QStringLiteral(" AND C.%1 >= ? AND C.%1 <= ?").arg(coluna);
    v << inicio << fim;
    // By payment date a row needs one; by due date or emission a row that has one is left out. In
    // the second case the CASE on ABERTA still gives zero for an instalment that is not open, so a
    // date can come back with zero amounts.
    sql += tipo == TipoData::Pagamento ? QStringLiteral(" AND C.DTPAGAMENTO IS NOT NULL") : QStringLiteral(" AND C.DTPAGAMENTO IS NULL");
    sql += QStringLiteral(" GROUP BY C.%1 ORDER BY C.%1").arg(coluna);
    QSqlQuery q = dmSYS->Executa(sql, v);
    QList<Dia> r;
    while (q.next()) r << Dia{q.value(0).toDate(), MoedaDe(q.value(1)), MoedaDe(q.value(2))};
    return r;
}

QList<Mes> Meses(const QList<Dia>& dias)
{
    QList<Mes> r;
    // Maps the month text to its row in the result, because the rows must keep their order of
    // arrival, which a hash does not. With days 30/01, 02/02 and 15/02 of 2024, "01/2024" gets row
    // 0, "02/2024" row 1, and the third day adds to row 1.
    QHash<QString, int> indice;
    for (const Dia& d : dias) {
        const QString mes = d.data.toString(QStringLiteral("MM/yyyy"));
        auto it = indice.find(mes);
        if (it == indice.end()) {
            it = indice.insert(mes, int(r.size()));
            r << Mes{mes, {}, {}};
        }
        r[*it].receber += d.receber;
        r[*it].pagar += d.pagar;
    }
    return r;
}

// Counts the days from the nearer end of the period; the limits 10, 30 and 180 belong to their own
// band. For 01/03/2025 to 31/03/2025, a due date of 20/02/2025 is 9 days early and gives "_10",
// while 15/05/2025 is 45 days late and gives "180". Faixas drops invalid dates before calling
// this.
QString Faixa(const QDate& vencimento, const QDate& inicio, const QDate& fim)
{
    qint64 dias = 0;
    QString atraso;
    if (vencimento < inicio) {
        dias = vencimento.daysTo(inicio);
        atraso = QStringLiteral("_");
    } else if (vencimento > fim) {
        dias = fim.daysTo(vencimento);
    } else {
        return QString();
    }
    return atraso + (dias <= 10 ? QStringLiteral("10") : dias <= 30 ? QStringLiteral("30") : dias <= 180 ? QStringLiteral("180") : QStringLiteral("180MAIS"));
}

QHash<QString, Currency> Faixas(const QDate& inicio, const QDate& fim, int codClassificacao)
{
    QHash<QString, Currency> r;
    // The sixteen keys start at zero, so a band without instalments still reaches prepara, which
    // writes one field per key.
    for (const char* direcao : {"RC", "PG"})
        for (const char* atraso : {"", "_"})
            for (const char* dias : {"10", "30", "180", "180MAIS"}) r.insert(QLatin1String(direcao) + QLatin1String(atraso) + QLatin1String(dias), {});
    // Summed by due date in the engine: a few hundred rows to place in bands instead of every instalment.
    QVariantList v;
    const QString sql = QStringLiteral("SELECT C.TIPO, C.DTVENCIMENTO, SUM(C.VALOR) ") + contasEmVigor(codClassificacao, v) +
                        QStringLiteral(" AND C.ABERTA = 1 GROUP BY C.TIPO, C.DTVENCIMENTO");
    QSqlQuery q = dmSYS->Executa(sql, v);
    while (q.next()) {
        const QDate venc = q.value(1).toDate();
        if (!venc.isValid()) continue;
        const QString faixa = Faixa(venc, inicio, fim);
        if (faixa.isEmpty()) continue;
        // Only 'R' goes to the receivable side; another type counts as payable. The trim keeps
        // padding from spoiling the comparison.
        const QString direcao = q.value(0).toString().trimmed() == QLatin1String("R") ? QStringLiteral("RC") : QStringLiteral("PG");
        r[direcao + faixa] += MoedaDe(q.value(2));
    }
    return r;
}

} // namespace FluxoCaixaContas

using namespace FluxoCaixaContas;

namespace {

// One column of an in-memory dataset. `mascara` is stored as the field's Origin, and `soma` makes
// the field read-only, so that its values have to go through grava.
struct Coluna {
    const char* nome;
    const char* titulo;
    TipoCampo tipo;
    int largura;
    const char* mascara;
    bool soma;
};

// An in-memory dataset whose fields print in this order (Tag 1 to n), the summed ones read-only.
void defineColunas(DataSet& ds, std::initializer_list<Coluna> colunas)
{
    // Tags count from 1, so Tag n is the field at index n - 1. The export depends on that when it
    // works out its last column.
    int tag = 0;
    for (const Coluna& c : colunas) {
        Campo& f = ds.adicionaCampo(QLatin1String(c.nome), c.tipo, c.tipo == TipoCampo::Texto ? 7 : 0, c.tipo == TipoCampo::Moeda ? 2 : 0);
        f.Tag = ++tag;
        f.setDisplayLabel(QLatin1String(c.titulo));
        f.setDisplayWidth(c.largura);
        f.setOrigin(QLatin1String(c.mascara));
        if (c.tipo == TipoCampo::Moeda) f.setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    ds.CreateDataSet();
    for (const Coluna& c : colunas) ds.FieldByName(QLatin1String(c.nome)).setReadOnly(c.soma);
}

// Writes a field whether or not it is read-only, by lifting the mark for one assignment and
// putting back what was there before.
void grava(DataSet& ds, const QString& campo, const QVariant& v)
{
    Campo& f = ds.FieldByName(campo);
    const bool ro = f.ReadOnly();
    f.setReadOnly(false);
    f.SetValue(v);
    f.setReadOnly(ro);
}

} // namespace

TformContaFluxoCaixa::TformContaFluxoCaixa(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formContaFluxoCaixa"));
    setWindowTitle(QStringLiteral("Fluxo de Caixa"));
    const QDate hoje = DataServidor();
    dtpInicial = Nomeado(new QDateEdit(hoje, this), "dtpInicial");
    dtpFinal = Nomeado(new QDateEdit(hoje, this), "dtpFinal");
    for (QDateEdit* d : {dtpInicial, dtpFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    CbPeriodo = Nomeado(new QComboBox(this), "CbPeriodo");
    // The item order must follow TipoData, because prepara casts the chosen index straight to the
    // enum.
    CbPeriodo->addItems({QStringLiteral("Dt.Vencto"), QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Pagto")});
    dblClas = ListasRelatorio::Lista(this, "dblClas", QStringLiteral("SELECT CODCLASSIFICACAOCF, NOME FROM CLF_CLASSIFICACAO ORDER BY NOME"));
    ListasRelatorio::LimpaComTeclas(dblClas, false);
    chbPeriodo = Nomeado(new QCheckBox(QStringLiteral("sair somente do período"), this), "chbPeriodo");
    chbPeriodo->setChecked(true);
    chbSaldo = Nomeado(new QCheckBox(QStringLiteral("sair saldo"), this), "chbSaldo");
    chbMes = Nomeado(new QCheckBox(QStringLiteral("sair somente total de cada mês"), this), "chbMes");
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnExcel = Nomeado(new QPushButton(QStringLiteral("&Excel"), this), "btnExcel");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // Enter moves between the fields in this window, so no button may claim it as the dialog's
    // automatic default.
    for (QPushButton* b : {btnImprimir, btnExcel, btnFechar}) b->setAutoDefault(false);

    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Dt.Inicial"), this));
    periodo->addWidget(dtpInicial);
    periodo->addWidget(new QLabel(QStringLiteral("Dt.Final"), this));
    periodo->addWidget(dtpFinal);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Período"), periodo);
    f->addRow(QStringLiteral("Tipo de Data"), CbPeriodo);
    f->addRow(QStringLiteral("Classificação"), dblClas);
    for (QCheckBox* c : {chbPeriodo, chbSaldo, chbMes}) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(c);
        linha->addStretch();
        f->addRow(linha);
    }
    auto* b = new QHBoxLayout;
    b->addStretch();
    for (QPushButton* x : {btnImprimir, btnExcel, btnFechar}) b->addWidget(x);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(b);

    cdsDias = new DataSet(this);
    // The position in this list becomes the Tag. SALDO stands last, as number 4, which lets
    // prepara drop it by shortening the column count to 3.
    defineColunas(*cdsDias, {{"DATA", "DATA", TipoCampo::Data, 10, "DD/MM/YYYY", false},
                             {"VALORPAGAR", "A PAGAR", TipoCampo::Moeda, 16, "#,##0.00", true},
                             {"VALORRECEBER", "A RECEBER", TipoCampo::Moeda, 16, "#,##0.00", true},
                             {"SALDO", "SALDO", TipoCampo::Moeda, 10, "#,##0.00", false}});
    cdsMes = new DataSet(this);
    defineColunas(*cdsMes, {{"MES", "MES", TipoCampo::Texto, 7, "", false},
                            {"TOTALRECEBER", "TOTAL A RECEBER", TipoCampo::Moeda, 10, "#,##0.00", true},
                            {"TOTALPAGAR", "TOTAL A PAGAR", TipoCampo::Moeda, 10, "#,##0.00", true}});

    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(true); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    EnterComoTab(this);
    resize(460, 280);
}

// Runs the queries, refills the three datasets from the current choices and returns the report
// title. It has to run before printing or exporting, as it also sets the Tags that tell how many
// columns to take.
QString TformContaFluxoCaixa::prepara()
{
    const QDate inicio = dtpInicial->date(), fim = dtpFinal->date();
    const int classe = ListasRelatorio::Chave(dblClas);
    const QList<Dia> dias = Dias(TipoData(CbPeriodo->currentIndex()), inicio, fim, classe);

    DataSet* saldo = dmCNT->cdsSaldo;
    saldo->EmptyDataSet();
    saldo->Append();
    const QHash<QString, Currency> faixas = Faixas(inicio, fim, classe);
    // The key serves directly as the field name, so cdsSaldo must have a field for each of the
    // sixteen band names.
    for (auto it = faixas.begin(); it != faixas.end(); ++it) saldo->FieldByName(it.key()).SetAsCurrency(it.value());
    saldo->Post();

    // Without the balance its field gets print position 0 and the dataset a count of 3 columns;
    // with it both numbers are 4.
    cdsDias->FieldByName(QStringLiteral("SALDO")).Tag = chbSaldo->isChecked() ? 4 : 0;
    cdsDias->Tag = chbSaldo->isChecked() ? 4 : 3;
    cdsDias->DisableControls();
    cdsDias->EmptyDataSet();
    for (const Dia& d : dias) {
        cdsDias->Append();
        grava(*cdsDias, QStringLiteral("DATA"), d.data);
        grava(*cdsDias, QStringLiteral("VALORPAGAR"), QVariant::fromValue(d.pagar));
        grava(*cdsDias, QStringLiteral("VALORRECEBER"), QVariant::fromValue(d.receber));
        cdsDias->Post();
    }
    cdsDias->First();
    cdsDias->EnableControls();
    cdsMes->Tag = 3;
    cdsMes->EmptyDataSet();
    // The month rows were emptied above in either case, so those of an earlier run do not linger
    // when the option is off.
    if (chbMes->isChecked()) {
        for (const Mes& m : Meses(dias)) {
            cdsMes->Append();
            grava(*cdsMes, QStringLiteral("MES"), m.mes);
            grava(*cdsMes, QStringLiteral("TOTALRECEBER"), QVariant::fromValue(m.receber));
            grava(*cdsMes, QStringLiteral("TOTALPAGAR"), QVariant::fromValue(m.pagar));
            cdsMes->Post();
        }
        cdsMes->First();
    }
    QString titulo = QStringLiteral("FLUXO DE CAIXA - ") + inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                     fim.toString(QStringLiteral("dd/MM/yyyy"));
    if (classe > 0) titulo += QStringLiteral(" - ") + dblClas->currentText();
    return titulo;
}

void TformContaFluxoCaixa::btnImprimirClick(bool exporta)
{
    // Turns the buttons back on from its destructor, so they return after the early exit of the
    // export and also when an exception leaves the method. An export holds its own button;
    // printing holds Imprimir and Fechar.
    struct Reabilita {
        QList<QPushButton*> botoes;
        ~Reabilita()
        {
            for (QPushButton* b : botoes) b->setEnabled(true);
        }
    } reabilita{exporta ? QList<QPushButton*>{btnExcel} : QList<QPushButton*>{btnImprimir, btnFechar}};
    for (QPushButton* b : reabilita.botoes) b->setEnabled(false);
    const QString titulo = prepara();
    DataSet& linhas = chbMes->isChecked() ? *cdsMes : *cdsDias;
    if (exporta) {
        TformgeExportarExcel exportar(this);
        exportar.Dados = &linhas;
        // The Tag is a count and this is an index: 4 columns give 3, and 3 columns give 2.
        exportar.UltimoCampo = linhas.Tag - 1;
        exportar.CampoProgresso = 1;
        Dialogos::Modal(exportar);
        return;
    }
    AbreImpressao(titulo, QString(), linhas, 0, chbPeriodo->isChecked());
}

namespace {

// Runs during static initialisation, before there is a main window; the lambda therefore reads
// formPrincipal when the entry is chosen, not here. The constant exists to trigger the
// registration.
const bool menu = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Contas"), QStringLiteral("Relatórios"), QStringLiteral("Fluxo de Caixa Sintético")},
                             QStringLiteral("Relatórios"), QStringLiteral("Fluxo de Caixa Sintético"),
                             [] { AbreFormModal<TformContaFluxoCaixa>(formPrincipal); }, {}, {}, QStringLiteral("actFluxoCaixaSinteticoExecute")});
    return true;
}();

} // namespace
