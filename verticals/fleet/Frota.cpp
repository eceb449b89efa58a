/*
 * Stores and reads a fleet's vehicles, refuellings, maintenance, trips and man-hours through
 * dmSYS. Each Grava function checks its input first and throws Recusa before a transaction is
 * opened; it then updates the row when the id is positive, or takes a new code and inserts, and
 * returns the id. Deleting only marks the row, and it is up to each query to leave marked rows
 * out. Trips and man-hours each have one shared SELECT and one row reader, to which the public
 * functions add their conditions. Kilometres and hours are worked out on saving, while costs are
 * worked out on reading.
 */
#include "verticals/fleet/Frota.h"

#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

namespace Frota {

namespace {

// Zero or a negative id means nothing was chosen and is stored as NULL, so no row points to a
// record 0.
QVariant chaveFr(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }
// Blank text is stored as NULL, other text without its outer spaces.
QVariant textoFr(const QString& t) { return t.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t.trimmed()); }
QVariant inteiroFr(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int)); }
// Midnight is a valid time and is stored as 00:00; only an invalid time becomes NULL.
QVariant horaFr(const QTime& h) { return h.isValid() ? QVariant(h) : QVariant(QMetaType(QMetaType::QTime)); }
QVariant dataFr(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
// Keeps a NULL column apart from a stored 0, which a plain toInt would merge.
std::optional<int> opcional(const QVariant& v) { return v.isNull() ? std::nullopt : std::optional<int>(v.toInt()); }

void executaFr(const QString& sql, const QVariantList& v)
{
    // The commit is reached only when the statement has not thrown.
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(sql, v);
    t.commit();
}

QList<Veiculo> veiculos(const QString& sql)
{
    // `sql` is the tail of the statement, from WHERE or ORDER BY on. The columns are listed in the
    // order of Veiculo's members, which the brace initialisation below fills by position.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODVEICULOPRESTACAOSERVICO, PLACA, MARCA, MODELO, CUSTO_KM_RODADO FROM GUI_VEICULOSSERVICO ") + sql);
    QList<Veiculo> r;
    while (q.next())
        r << Veiculo{q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                     MoedaDe(q.value(4))};
    return r;
}

} // namespace

// Vehicles in use only: GravaVeiculo writes 'O' and ExcluiVeiculo 'E'.
QList<Veiculo> Veiculos() { return veiculos(QStringLiteral("WHERE SITUACAO = 'O' ORDER BY MODELO, PLACA")); }
// Includes vehicles marked as deleted.
QList<Veiculo> TodosVeiculos() { return veiculos(QStringLiteral("ORDER BY MODELO, PLACA")); }

int GravaVeiculo(const Veiculo& v)
{
    if (v.placa.trimmed().isEmpty() || v.marca.trimmed().isEmpty() || v.modelo.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Verifique se todos os campos estão informados, PLACA - MARCA - MODELO"));
    Transacao t(dmSYS->SQLConn);
    int id = v.codigo;
    // Both statements below take these values in the same order and the id last: it is the WHERE
    // key in the UPDATE and a column in the INSERT. A column added here must be added to both.
    const QVariantList valores{v.placa.trimmed().toUpper().left(10), v.marca.trimmed().toUpper().left(30), v.modelo.trimmed().toUpper().left(30),
                               v.custoKm.paraTextoSql(8)};
    if (id > 0) {
        // Setting SITUACAO to 'O' means that saving a deleted vehicle brings it back into use.
        dmSYS->Executa(QStringLiteral("UPDATE GUI_VEICULOSSERVICO SET PLACA = ?, MARCA = ?, MODELO = ?, CUSTO_KM_RODADO = ?, SITUACAO = 'O' "
                                      "WHERE CODVEICULOPRESTACAOSERVICO = ?"),
                       QVariantList(valores) << id);
    } else {
        // The name given to NovoCodigo is shorter than the key column's; the two are not
        // interchangeable.
        id = dmSYS->NovoCodigo(QStringLiteral("CODVEICULOPRESTACAO"));
        dmSYS->Executa(QStringLiteral("INSERT INTO GUI_VEICULOSSERVICO (PLACA, MARCA, MODELO, CUSTO_KM_RODADO, CODVEICULOPRESTACAOSERVICO, SITUACAO) "
                                      "VALUES (?, ?, ?, ?, ?, 'O')"),
                       QVariantList(valores) << id);
    }
    t.commit();
    return id;
}

void ExcluiVeiculo(int codigo)
{
    // The row stays in the table, so earlier trips still find the vehicle's model and cost per
    // kilometre through their join.
    executaFr(QStringLiteral("UPDATE GUI_VEICULOSSERVICO SET SITUACAO = 'E' WHERE CODVEICULOPRESTACAOSERVICO = ?"), {codigo});
}

QList<Abastecimento> Abastecimentos(int veiculo)
{
    // STATUS stays NULL until the entry is deleted. The code breaks ties between refuellings of
    // the same day, so their order is stable.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODLANCAMENTOABASTECIMENTO, CODVEICULO, DTABASTECIMENTO, FORNECEDOR, KM, QTDLITROS, VALORTOTAL, "
                                                "NUMERO_DOCUMENTO FROM GUI_LANCAMENTOABASTECIMENTO WHERE CODVEICULO = ? AND STATUS IS NULL "
                                                "ORDER BY DTABASTECIMENTO, CODLANCAMENTOABASTECIMENTO"),
                                 {veiculo});
    QList<Abastecimento> r;
    while (q.next())
        r << Abastecimento{q.value(0).toInt(),   q.value(1).toInt(), q.value(2).toDate(),  q.value(3).toString().trimmed(),
                           opcional(q.value(4)), MoedaDe(q.value(5)), MoedaDe(q.value(6)), q.value(7).toString().trimmed()};
    return r;
}

int GravaAbastecimento(const Abastecimento& a)
{
    // The odometer reading must be present, though 0 is accepted; litres and amount must not be
    // zero. Reading `*a.km` below relies on this check.
    if (!a.data.isValid() || a.fornecedor.trimmed().isEmpty() || !a.km || a.litros.isZero() || a.valor.isZero())
        throw Recusa(QStringLiteral("Verifique se todos os campos estão informados!"));
    if (a.veiculo <= 0) throw Recusa(QStringLiteral("Escolha o veículo."));
    Transacao t(dmSYS->SQLConn);
    int id = a.codigo;
    // Same order as the columns of both statements, with the id appended last. The document number
    // is the one optional value and becomes NULL when blank.
    const QVariantList v{a.veiculo, a.data, a.fornecedor.trimmed().toUpper().left(100), *a.km, a.litros.paraTextoSql(8), a.valor.paraTextoSql(8),
                         textoFr(a.documento.toUpper().left(30))};
    if (id > 0) {
        dmSYS->Executa(QStringLiteral("UPDATE GUI_LANCAMENTOABASTECIMENTO SET CODVEICULO = ?, DTABASTECIMENTO = ?, FORNECEDOR = ?, KM = ?, QTDLITROS = ?, "
                                      "VALORTOTAL = ?, NUMERO_DOCUMENTO = ? WHERE CODLANCAMENTOABASTECIMENTO = ?"),
                       QVariantList(v) << id);
    } else {
        id = dmSYS->NovoCodigo(QStringLiteral("CODLANCAMENTOABAST"));
        dmSYS->Executa(QStringLiteral("INSERT INTO GUI_LANCAMENTOABASTECIMENTO (CODVEICULO, DTABASTECIMENTO, FORNECEDOR, KM, QTDLITROS, VALORTOTAL, "
                                      "NUMERO_DOCUMENTO, CODLANCAMENTOABASTECIMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       QVariantList(v) << id);
    }
    t.commit();
    return id;
}

void ExcluiAbastecimento(int codigo)
{
    executaFr(QStringLiteral("UPDATE GUI_LANCAMENTOABASTECIMENTO SET STATUS = 'E' WHERE CODLANCAMENTOABASTECIMENTO = ?"), {codigo});
}

QList<Manutencao> Manutencoes(int veiculo)
{
    // RESPOSANVEL is how the column is spelled in each statement on this table, so the spelling
    // has to be kept.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_VEICULOMANUTENCAO, CODVEICULOPRESTACAOSERVICO, DTMANUTENCAO, RESPOSANVEL, "
                                                "KM_CAMINHAO_MANUTENCAO, VALOR_TOTAL, OBS FROM FRT_VEICULOMANUTENCAO "
                                                "WHERE CODVEICULOPRESTACAOSERVICO = ? AND STATUS IS NULL ORDER BY DTMANUTENCAO, ID_VEICULOMANUTENCAO"),
                                 {veiculo});
    QList<Manutencao> r;
    while (q.next())
        r << Manutencao{q.value(0).toInt(),   q.value(1).toInt(), q.value(2).toDate(), q.value(3).toString().trimmed(),
                        opcional(q.value(4)), MoedaDe(q.value(5)), q.value(6).toString().trimmed()};
    return r;
}

int GravaManutencao(const Manutencao& m)
{
    // The odometer reading is not required here, unlike for a refuelling.
    if (!m.data.isValid() || m.responsavel.trimmed().isEmpty() || m.valor.isZero())
        throw Recusa(QStringLiteral("Verifique se todos os campos estão informados!"));
    if (m.veiculo <= 0) throw Recusa(QStringLiteral("Escolha o veículo."));
    Transacao t(dmSYS->SQLConn);
    int id = m.codigo;
    // The invoice text goes to the OBS column, the same one Manutencoes reads it back from. A
    // missing odometer reading is stored as NULL.
    const QVariantList v{m.veiculo, m.data, m.responsavel.trimmed().toUpper().left(80), inteiroFr(m.km), m.valor.paraTextoSql(2),
                         textoFr(m.notaFiscal.toUpper().left(255))};
    if (id > 0) {
        dmSYS->Executa(QStringLiteral("UPDATE FRT_VEICULOMANUTENCAO SET CODVEICULOPRESTACAOSERVICO = ?, DTMANUTENCAO = ?, RESPOSANVEL = ?, "
                                      "KM_CAMINHAO_MANUTENCAO = ?, VALOR_TOTAL = ?, OBS = ? WHERE ID_VEICULOMANUTENCAO = ?"),
                       QVariantList(v) << id);
    } else {
        id = dmSYS->NovoCodigo(QStringLiteral("ID_VEICULOMANUTENCAO"));
        dmSYS->Executa(QStringLiteral("INSERT INTO FRT_VEICULOMANUTENCAO (CODVEICULOPRESTACAOSERVICO, DTMANUTENCAO, RESPOSANVEL, KM_CAMINHAO_MANUTENCAO, "
                                      "VALOR_TOTAL, OBS, ID_VEICULOMANUTENCAO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       QVariantList(v) << id);
    }
    t.commit();
    return id;
}

void ExcluiManutencao(int codigo)
{
    executaFr(QStringLiteral("UPDATE FRT_VEICULOMANUTENCAO SET STATUS = 'E' WHERE ID_VEICULOMANUTENCAO = ?"), {codigo});
}

// ---- Trips -------------------------------------------------------------------------------------

std::optional<int> KmRodado(int kmInicial, int kmFinal)
{
    // Readings 1000 and 1250 give 250, and equal readings give 0. An initial reading of 0 with a
    // final one of 300 gives no value, because the start is unknown; 500 followed by 400 is
    // refused.
    if (kmFinal < kmInicial) throw Recusa(QStringLiteral("KM final não pode ser menor que KM inicial, verifique"));
    if (kmInicial < 1) return std::nullopt;
    return kmFinal - kmInicial;
}

namespace {

// The service order (not deleted) with its customer, or its walk-in customer: N.NUMERO and NOME_OS.
const QString JuncaoOrdem = QStringLiteral(
    "LEFT JOIN ENS_MOVIMENTO N ON N.ID_MOVIMENTO = %1.ID_MOVIMENTO AND (N.STATUS IS NULL OR N.STATUS <> 'E') "
    "LEFT JOIN CLF_CLIFOR NC ON NC.ID_CLIFOR = N.ID_CLIFOR LEFT JOIN ENS_CLIENTEAVULSO NA ON NA.ID_MOVIMENTO = N.ID_MOVIMENTO ");

// JuncaoOrdem gets the alias T in place of %1. It has to be defined above this constant, because
// objects at namespace scope are initialised in the order of their definition in the file. The
// deleted-order test sits in the join, so a trip of a deleted order still comes back, with N's
// columns NULL; callers that don't want it must test N.ID_MOVIMENTO. The last column, the cost, is
// NULL when the kilometres, the vehicle or its rate is missing.
const QString SelectTransportes = QStringLiteral(
    "SELECT T.ID_MOVIMENTO_TRANSPORTE, T.ID_MOVIMENTO, T.CODVEICULOPRESTACAOSERVICO, T.CODMOTORISTA, T.DATA_LANCAMENTO, T.DATA_TRANSPORTE, "
    "T.KM_INICIAL, T.KM_FINAL, T.TOTAL_KM_RODADO, T.HORA_INICIAL, T.HORA_FINAL, N.NUMERO, COALESCE(NC.NOME, NA.NOME), V.MODELO, F.NOME, "
    "T.TOTAL_KM_RODADO * V.CUSTO_KM_RODADO "
    "FROM ENS_MOVIMENTO_TRANSPORTE T ") + JuncaoOrdem.arg(QLatin1Char('T')) + QStringLiteral(
    "LEFT OUTER JOIN GUI_VEICULOSSERVICO V ON V.CODVEICULOPRESTACAOSERVICO = T.CODVEICULOPRESTACAOSERVICO "
    "LEFT OUTER JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = T.CODMOTORISTA ");

QList<Transporte> transportes(const QString& sql, const QVariantList& v)
{
    // `sql` begins with its own WHERE. The indexes below follow the column order of
    // SelectTransportes, so a column inserted there shifts each one after it.
    QSqlQuery q = dmSYS->Executa(SelectTransportes + sql, v);
    QList<Transporte> r;
    while (q.next()) {
        Transporte t;
        t.id = q.value(0).toInt();
        t.idMovimento = q.value(1).toInt();
        t.veiculo = q.value(2).toInt();
        t.motorista = q.value(3).toInt();
        t.lancamento = q.value(4).toDate();
        t.data = q.value(5).toDate();
        t.kmInicial = opcional(q.value(6));
        t.kmFinal = opcional(q.value(7));
        t.totalKm = opcional(q.value(8));
        t.horaInicial = q.value(9).toTime();
        t.horaFinal = q.value(10).toTime();
        t.numero = q.value(11).toString().trimmed();
        t.cliente = q.value(12).toString().trimmed();
        t.modelo = q.value(13).toString().trimmed();
        t.nomeMotorista = q.value(14).toString().trimmed();
        // Tells a trip whose cost cannot be worked out from one that costs zero; `custo` alone
        // would not show the difference.
        t.temCusto = !q.value(15).isNull();
        t.custo = MoedaDe(q.value(15)).arredondado(2);
        r << t;
    }
    return r;
}

} // namespace

std::optional<Transporte> TransportePorId(int id)
{
    // STATUS is not tested, so a deleted trip can still be loaded by its id.
    const QList<Transporte> r = transportes(QStringLiteral("WHERE T.ID_MOVIMENTO_TRANSPORTE = ?"), {id});
    if (r.isEmpty()) return std::nullopt;
    return r.first();
}

int GravaTransporte(const Transporte& t)
{
    // The order and the driver are required; the vehicle, dates, times and readings may be missing
    // and are then stored as NULL.
    if (t.idMovimento <= 0) throw Recusa(QStringLiteral("Selecione uma OS para resgistrar o lançamento"));
    if (t.motorista <= 0) throw Recusa(QStringLiteral("Selecione um motorista para resgistrar o lançamento"));
    // The total given by the caller stands unless both readings yield a distance. Readings 1000
    // and 1080 with a given total of 50 store 80; readings 0 and 300 keep the 50.
    std::optional<int> total = t.totalKm;
    if (t.kmInicial && t.kmFinal) {
        // This may throw on reversed readings, so it runs before the transaction is opened.
        const std::optional<int> km = KmRodado(*t.kmInicial, *t.kmFinal);
        if (km) total = km;
    }
    Transacao tr(dmSYS->SQLConn);
    int id = t.id;
    // The order follows both statements below, with the id appended last.
    const QVariantList v{t.idMovimento,   dataFr(t.lancamento),     dataFr(t.data),        inteiroFr(t.kmInicial),
                         inteiroFr(t.kmFinal), inteiroFr(total), horaFr(t.horaInicial), horaFr(t.horaFinal),
                         chaveFr(t.veiculo), t.motorista};
    if (id > 0) {
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_TRANSPORTE SET ID_MOVIMENTO = ?, DATA_LANCAMENTO = ?, DATA_TRANSPORTE = ?, KM_INICIAL = ?, "
                                      "KM_FINAL = ?, TOTAL_KM_RODADO = ?, HORA_INICIAL = ?, HORA_FINAL = ?, CODVEICULOPRESTACAOSERVICO = ?, "
                                      "CODMOTORISTA = ? WHERE ID_MOVIMENTO_TRANSPORTE = ?"),
                       QVariantList(v) << id);
    } else {
        id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO_TRANSPORTE"));
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_TRANSPORTE (ID_MOVIMENTO, DATA_LANCAMENTO, DATA_TRANSPORTE, KM_INICIAL, KM_FINAL, "
                                      "TOTAL_KM_RODADO, HORA_INICIAL, HORA_FINAL, CODVEICULOPRESTACAOSERVICO, CODMOTORISTA, ID_MOVIMENTO_TRANSPORTE) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       QVariantList(v) << id);
    }
    tr.commit();
    return id;
}

void ExcluiTransporte(int id)
{
    executaFr(QStringLiteral("UPDATE ENS_MOVIMENTO_TRANSPORTE SET STATUS = 'E' WHERE ID_MOVIMENTO_TRANSPORTE = ?"), {id});
}

namespace {

// The filter's condition and its values.
QPair<QString, QVariantList> condicaoTransportes(const FiltroTransporte& f)
{
    // Requiring N.ID_MOVIMENTO drops trips whose order is deleted, which the outer join had let
    // through. The text relies on the aliases T and N, and on F and V when those filters are set,
    // so the query it is added to must define them.
    QString sql = QStringLiteral("WHERE T.STATUS IS NULL AND N.ID_MOVIMENTO IS NOT NULL AND T.DATA_TRANSPORTE >= ? AND T.DATA_TRANSPORTE <= ?");
    QVariantList v{f.de, f.ate};
    // A chosen driver or vehicle narrows the list to the names that begin with it.
    if (!f.motorista.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND F.NOME LIKE ?");
        v << f.motorista.trimmed() + QLatin1Char('%');
    }
    if (!f.modelo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND V.MODELO LIKE ?");
        v << f.modelo.trimmed() + QLatin1Char('%');
    }
    return {sql, v};
}

} // namespace

QList<Transporte> Transportes(const FiltroTransporte& f, int primeiro, int quantos)
{
    auto [sql, v] = condicaoTransportes(f);
    // The id is unique, so no two trips tie and successive pages neither repeat nor skip a row
    // while the data stays the same.
    sql += QStringLiteral(" ORDER BY T.ID_MOVIMENTO_TRANSPORTE DESC");
    if (quantos > 0) {
        sql += QStringLiteral(" ROWS ? TO ?");
        // ROWS counts from 1 and includes both ends, while `primeiro` counts from 0: 0 and 50 give
        // rows 1 to 50, then 50 and 50 give 51 to 100. With `quantos` at 0 or below, the whole
        // list is returned.
        v << primeiro + 1 << primeiro + quantos;
    }
    return transportes(sql, v);
}

int TotalKm(const FiltroTransporte& f)
{
    // Only the tables the filter names: the customer's and the cost's joins would cost a look-up
    // per trip of the period.
    QString sql = QStringLiteral("SELECT SUM(T.TOTAL_KM_RODADO) FROM ENS_MOVIMENTO_TRANSPORTE T "
                                 "JOIN ENS_MOVIMENTO N ON N.ID_MOVIMENTO = T.ID_MOVIMENTO AND (N.STATUS IS NULL OR N.STATUS <> 'E') ");
    // These two joins use the same tests as condicaoTransportes, so V and F exist exactly when the
    // condition names them. Inner joins lose nothing here, since the LIKE would reject a trip
    // without a vehicle or driver anyway.
    if (!f.modelo.trimmed().isEmpty())
        sql += QStringLiteral("JOIN GUI_VEICULOSSERVICO V ON V.CODVEICULOPRESTACAOSERVICO = T.CODVEICULOPRESTACAOSERVICO ");
    if (!f.motorista.trimmed().isEmpty()) sql += QStringLiteral("JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = T.CODMOTORISTA ");
    const auto [condicao, v] = condicaoTransportes(f);
    QSqlQuery q = dmSYS->Executa(sql + condicao, v);
    // SUM over no trips still returns one row, holding NULL, which reads as 0.
    return q.next() ? q.value(0).toInt() : 0;
}

QList<Transporte> TransportesDaOrdem(int idMovimento)
{
    // Latest trip first, with the id deciding between trips of the same date. Here the order
    // itself is not tested for deletion.
    return transportes(QStringLiteral("WHERE T.STATUS IS NULL AND T.ID_MOVIMENTO = ? ORDER BY T.DATA_TRANSPORTE DESC, T.ID_MOVIMENTO_TRANSPORTE DESC"),
                       {idMovimento});
}

int TotalKm(const QList<Transporte>& linhas)
{
    int t = 0;
    // Trips without a total count as 0: 120, none and 30 add up to 150.
    for (const Transporte& l : linhas) t += l.totalKm.value_or(0);
    return t;
}

// ---- Man-hours -------------------------------------------------------------------------------

Horas CalculaHoras(const QTime& inicial1, const QTime& final1, const QTime& inicial2, const QTime& final2)
{
    auto periodo = [](const QTime& i, const QTime& f) {
        // Times become seconds since midnight; a missing one counts as 0.
        const int a = i.isValid() ? i.msecsSinceStartOfDay() / 1000 : 0, b = f.isValid() ? f.msecsSinceStartOfDay() / 1000 : 0;
        // A period still open has b = 0, below nearly any start, so the end must be valid before
        // the two are compared; otherwise an unfinished entry would be refused. Such a period adds
        // no time.
        if (b < a && f.isValid()) throw Recusa(QStringLiteral("A hora final de um período não pode ser anterior à hora inicial."));
        return f.isValid() ? b - a : 0;
    };
    int segundos = periodo(inicial1, final1);
    if (final2.isValid()) segundos += periodo(inicial2, final2);
    // The same sum is returned as a clock time and as decimal hours. 08:00 to 12:00 and 13:00 to
    // 17:30 make 14400 + 16200 = 30600 seconds: 08:30 and 8.5.
    return {QTime(0, 0).addSecs(segundos), segundos / 3600.0};
}

QList<TotalGravado> TotaisGravados()
{
    // Neither STATUS nor the order is tested, so entries marked as deleted are included, and
    // CorrigeTotalHoras rewrites them as well.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_TRANSPORTE_EQU, TOTAL_HORAS_TRABALHADAS, HORA_DECIMAL FROM ENS_TRANSPORTE_EQUIPE "
                                                "ORDER BY ID_TRANSPORTE_EQU"));
    QList<TotalGravado> r;
    while (q.next()) r << TotalGravado{q.value(0).toInt(), q.value(1).toTime(), q.value(2).toDouble()};
    return r;
}

int CorrigeCamposVazios()
{
    Transacao t(dmSYS->SQLConn);
    // Takes the entries without a second end and works out their total from the first period
    // alone. HORA_DECIMAL is not touched: CorrigeTotalHoras derives it from this total and has to
    // run afterwards for the two to agree.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_TRANSPORTE_EQU, HR_INICIAL1, HR_FINAL1 FROM ENS_TRANSPORTE_EQUIPE WHERE HR_FINAL2 IS NULL"));
    // The totals are collected before the first UPDATE, so the query is read to its end before its
    // own table changes.
    QList<QPair<int, QTime>> totais;
    while (q.next()) {
        try {
            totais << qMakePair(q.value(0).toInt(), CalculaHoras(q.value(1).toTime(), q.value(2).toTime(), QTime(), QTime()).total);
        } catch (const Recusa&) {
            // an end before its start: left for the user to correct
        }
    }
    for (const auto& [id, total] : totais)
        dmSYS->Executa(QStringLiteral("UPDATE ENS_TRANSPORTE_EQUIPE SET TOTAL_HORAS_TRABALHADAS = ? WHERE ID_TRANSPORTE_EQU = ?"), {total, id});
    t.commit();
    // Counts the rows written; entries refused by CalculaHoras are not among them.
    return int(totais.size());
}

int CorrigeTotalHoras()
{
    Transacao t(dmSYS->SQLConn);
    const QList<TotalGravado> linhas = TotaisGravados();
    for (const TotalGravado& l : linhas) {
        // The decimal comes from the stored total, not from the start and end times: 08:20 is
        // 30000 seconds, so 8.33333333 is written. An entry without a total gets 0.
        // QString::number writes a decimal point whatever the locale.
        const QVariant decimal = l.total.isValid() ? QVariant(QString::number(QTime(0, 0).secsTo(l.total) / 3600.0, 'f', 8)) : QVariant(0);
        dmSYS->Executa(QStringLiteral("UPDATE ENS_TRANSPORTE_EQUIPE SET HORA_DECIMAL = ? WHERE ID_TRANSPORTE_EQU = ?"), {decimal, l.id});
    }
    t.commit();
    return int(linhas.size());
}

namespace {

// The WHERE is already open, so callers append text that begins with AND, unlike with
// SelectTransportes. Entries of deleted orders are therefore left out of each read, even one by
// id. The customer and employee names come cut to 10 and 20 characters, for display.
const QString SelectHomemHora = QStringLiteral(
    "SELECT E.ID_TRANSPORTE_EQU, E.ID_FUNCIONARIO, E.ID_MOVIMENTO, E.DATA_LANCAMENTO, E.DATA, E.HR_INICIAL1, E.HR_FINAL1, E.HR_INICIAL2, "
    "E.HR_FINAL2, E.ALMOCO, E.JANTA, E.HOSPEDAGEM, E.VALOR_ALMOCO, E.VALOR_JANTA, E.VALOR_HOSPEDAGEM, E.TOTAL_HORAS_TRABALHADAS, "
    "E.HORA_DECIMAL, N.NUMERO, SUBSTRING(COALESCE(NC.NOME, NA.NOME) FROM 1 FOR 10), SUBSTRING(F.NOME FROM 1 FOR 20), F.CUSTO_HOMEM_HORA, F.SALARIO "
    "FROM ENS_TRANSPORTE_EQUIPE E ") + JuncaoOrdem.arg(QLatin1Char('E')) + QStringLiteral(
    "JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = E.ID_FUNCIONARIO WHERE N.ID_MOVIMENTO IS NOT NULL ");

QList<HomemHora> homensHora(const QString& sql, const QVariantList& v)
{
    // As with trips, the indexes below depend on the column order of the SELECT.
    QSqlQuery q = dmSYS->Executa(SelectHomemHora + sql, v);
    QList<HomemHora> r;
    const QString sim = QStringLiteral("SIM");
    while (q.next()) {
        HomemHora h;
        h.id = q.value(0).toInt();
        h.funcionario = q.value(1).toInt();
        h.idMovimento = q.value(2).toInt();
        h.lancamento = q.value(3).toDate();
        h.data = q.value(4).toDate();
        h.inicial1 = q.value(5).toTime();
        h.final1 = q.value(6).toTime();
        h.inicial2 = q.value(7).toTime();
        h.final2 = q.value(8).toTime();
        // Only "SIM" counts as yes; "NÃO", NULL or other text reads as false.
        h.almoco = q.value(9).toString().trimmed() == sim;
        h.janta = q.value(10).toString().trimmed() == sim;
        h.hospedagem = q.value(11).toString().trimmed() == sim;
        h.valorAlmoco = MoedaDe(q.value(12));
        h.valorJanta = MoedaDe(q.value(13));
        h.valorHospedagem = MoedaDe(q.value(14));
        h.total = q.value(15).toTime();
        h.decimal = q.value(16).toDouble();
        h.numero = q.value(17).toString().trimmed();
        h.cliente = q.value(18).toString().trimmed();
        h.nomeFuncionario = q.value(19).toString().trimmed();
        // The register's hourly cost; an employee without one costs his monthly salary over 220 hours.
        h.custoHora = MoedaDe(q.value(20));
        // A salary of 3300 gives 15.00 an hour. Without a salary either, the cost stays zero.
        if (h.custoHora.isZero()) h.custoHora = (MoedaDe(q.value(21)) / 220).arredondado(2);
        r << h;
    }
    return r;
}

} // namespace

std::optional<HomemHora> HomemHoraPorId(int id)
{
    // Finds an entry marked as deleted too, as long as its order is not.
    const QList<HomemHora> r = homensHora(QStringLiteral("AND E.ID_TRANSPORTE_EQU = ?"), {id});
    if (r.isEmpty()) return std::nullopt;
    return r.first();
}

int GravaHomemHora(const HomemHora& h)
{
    if (h.funcionario <= 0) throw Recusa(QStringLiteral("Selecione um funcionário para resgistrar o lançamento"));
    if (h.idMovimento <= 0) throw Recusa(QStringLiteral("Selecione uma OS para resgistrar o lançamento"));
    // The stored total and decimal come from the four times; `h.total` and `h.decimal` are
    // ignored. A reversed period throws here, before anything is written.
    const Horas horas = CalculaHoras(h.inicial1, h.final1, h.inicial2, h.final2);
    const QString sim = QStringLiteral("SIM"), nao = QStringLiteral("NÃO");
    Transacao t(dmSYS->SQLConn);
    int id = h.id;
    // Sixteen values in the order of both statements, the id appended last. Flags are written as
    // the words that homensHora compares with.
    const QVariantList v{h.funcionario,
                         h.idMovimento,
                         dataFr(h.lancamento),
                         dataFr(h.data),
                         horaFr(h.inicial1),
                         horaFr(h.final1),
                         horaFr(h.inicial2),
                         horaFr(h.final2),
                         horas.total,
                         QString::number(horas.decimal, 'f', 8),
                         h.almoco ? sim : nao,
                         h.janta ? sim : nao,
                         h.hospedagem ? sim : nao,
                         h.valorAlmoco.paraTextoSql(2),
                         h.valorJanta.paraTextoSql(2),
                         h.valorHospedagem.paraTextoSql(2)};
    if (id > 0) {
        dmSYS->Executa(QStringLiteral("UPDATE ENS_TRANSPORTE_EQUIPE SET ID_FUNCIONARIO = ?, ID_MOVIMENTO = ?, DATA_LANCAMENTO = ?, DATA = ?, "
                                      "HR_INICIAL1 = ?, HR_FINAL1 = ?, HR_INICIAL2 = ?, HR_FINAL2 = ?, TOTAL_HORAS_TRABALHADAS = ?, HORA_DECIMAL = ?, "
                                      "ALMOCO = ?, JANTA = ?, HOSPEDAGEM = ?, VALOR_ALMOCO = ?, VALOR_JANTA = ?, VALOR_HOSPEDAGEM = ? "
                                      "WHERE ID_TRANSPORTE_EQU = ?"),
                       QVariantList(v) << id);
    } else {
        id = dmSYS->NovoCodigo(QStringLiteral("ID_TRANSPORTE_EQU"));
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_TRANSPORTE_EQUIPE (ID_FUNCIONARIO, ID_MOVIMENTO, DATA_LANCAMENTO, DATA, HR_INICIAL1, HR_FINAL1, "
                                      "HR_INICIAL2, HR_FINAL2, TOTAL_HORAS_TRABALHADAS, HORA_DECIMAL, ALMOCO, JANTA, HOSPEDAGEM, VALOR_ALMOCO, "
                                      "VALOR_JANTA, VALOR_HOSPEDAGEM, ID_TRANSPORTE_EQU) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       QVariantList(v) << id);
    }
    t.commit();
    return id;
}

void ExcluiHomemHora(int id)
{
    executaFr(QStringLiteral("UPDATE ENS_TRANSPORTE_EQUIPE SET STATUS = 'E' WHERE ID_TRANSPORTE_EQU = ?"), {id});
}

QList<HomemHora> HomensHora(const QString& funcionario, const QDate& de, const QDate& ate)
{
    // Both ends of the range are included, and an entry without a date is left out.
    QString sql = QStringLiteral("AND E.STATUS IS NULL AND E.DATA >= ? AND E.DATA <= ?");
    QVariantList v{de, ate};
    if (!funcionario.trimmed().isEmpty()) {
        // The whole name must match, while the trip filter takes a beginning. `nomeFuncionario`
        // from a listed entry is cut to 20 characters, so passing it back would miss longer names.
        // A blank name lists all employees.
        sql += QStringLiteral(" AND F.NOME = ?");
        v << funcionario.trimmed();
    }
    return homensHora(sql + QStringLiteral(" ORDER BY E.DATA, E.ID_TRANSPORTE_EQU"), v);
}

QList<HomemHora> HomensHoraDaOrdem(int idMovimento)
{
    return homensHora(QStringLiteral("AND E.STATUS IS NULL AND E.ID_MOVIMENTO = ? ORDER BY E.DATA, E.ID_TRANSPORTE_EQU"), {idMovimento});
}

TotaisHomemHora Totaliza(const QList<HomemHora>& linhas)
{
    TotaisHomemHora t;
    for (const HomemHora& h : linhas) {
        t.horas += h.decimal;
        // Costs are added unrounded and rounded once after the loop. Two entries of 8.33333333
        // hours at 10.00 make 166.67, whereas rounding each to 83.33 first would give 166.66.
        t.custo += h.custoHora * h.decimal;
        // Amounts are added whatever the SIM/NÃO flags say.
        t.almoco += h.valorAlmoco;
        t.janta += h.valorJanta;
        t.hospedagem += h.valorHospedagem;
    }
    t.custo = t.custo.arredondado(2);
    // Adding the already rounded cost makes the grand total agree with the parts shown beside it.
    t.geral = t.custo + t.almoco + t.janta + t.hospedagem;
    return t;
}

QString Valor2(Currency v) { return v.formatado(2, false); }
QString Horas2(double horas) { return QString::number(horas, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

} // namespace Frota
