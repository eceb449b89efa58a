/*
 * Works out what a member would owe on a set of claims by splitting each claim's value over the
 * quotas of the vehicles taking part, then stores that result and reads it back. Simula only reads
 * and calculates; GravaSimulacao writes its rows under one new code, which OrigemSimulacao turns
 * into a reference text. SimulacoesDoAssociado lists the saved codes with their sums, and
 * CarregaSimulacao rebuilds one from the stored amounts without recalculating. The member's id is
 * not kept in the result, so the caller must give Simula and GravaSimulacao the same one.
 */
#include "verticals/cooperative/Simulacao.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "verticals/cooperative/Rateio.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace Cooperativa {

namespace {

Currency moeda(const QVariant& v) { return Currency::deTextoOuZero(v.toString()); }

} // namespace

// Rows come out per claim and vehicle, or per claim when porPlaca is false. Give a plate only
// together with porPlaca: the grouped row carries no plate, so a filter would drop it.
Simulacao Simula(const QList<int>& idsSinistro, int idCliFor, bool porPlaca, const QString& placa)
{
    const ParametrosLidos p({QStringLiteral("CP_CASADEC_COTA"), QStringLiteral("CP_COTA_ARREDONDA")});
    // A blank parameter means 2 decimal places, while a stored 0 is kept as 0.
    const int casas = p[QStringLiteral("CP_CASADEC_COTA")].Vazio() ? 2 : p.Inteiro(QStringLiteral("CP_CASADEC_COTA"));
    const Arredondamento modo = ArredondamentoDoParametro(p.Inteiro(QStringLiteral("CP_COTA_ARREDONDA")));
    const JanelaAdesao janela = JanelaAdesaoVeiculos();
    const QString filtroPlaca = placa.trimmed().toUpper();
    // The vehicles are read once; each claim row's participants are picked from them.
    const QList<VeiculoRateio> veiculos = VeiculosRateio();
    // The claim rows, read together.
    QHash<int, QVariantList> sinistros;
    // Blocks of 500 bound the markers in one statement: 1200 ids run as 500, 500 and 200. Markers
    // and bound ids grow in the same loop, so their counts match.
    for (qsizetype i = 0; i < idsSinistro.size(); i += 500) {
        const QList<int> bloco = idsSinistro.mid(i, 500);
        QVariantList ids;
        QStringList marcas;
        for (int id : bloco) {
            ids << id;
            marcas << QStringLiteral("?");
        }
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMSINISTRO, NUMPARCELA, NOME, TERCEIRO, DTEMISSAO, VALORPARCELA, VALORORCAMENTO, "
                                                    "VALORTOTAL, NUMERO_BO, ID_SINISTRO FROM VW_SINISTRO WHERE ID_SINISTRO IN (%1)")
                                         .arg(marcas.join(QLatin1Char(','))),
                                     ids);
        while (q.next()) {
            QVariantList linha;
            for (int k = 0; k < 9; ++k) linha << q.value(k);
            // Columns 0 to 8 are kept in SELECT order and read by position below; a change to the
            // SELECT must change those indexes too.
            sinistros.insert(q.value(9).toInt(), linha);
        }
    }
    Simulacao s;
    QList<LinhaSimulacao> coletadas;
    // Walks the ids as requested, since the hash has no order of its own. An id the view did not
    // return is skipped.
    for (int id : idsSinistro) {
        if (!sinistros.contains(id)) continue;
        const QVariantList q = sinistros.value(id);
        // The first non-zero of instalment, budget and total is the value to split: 0, 0 and 900
        // give 900. A negative amount ends the search and the claim is then skipped.
        Currency valor = moeda(q.at(5));
        if (valor.isZero()) valor = moeda(q.at(6));
        if (valor.isZero()) valor = moeda(q.at(7));
        if (valor <= Currency()) continue;
        const QDate data = q.at(4).toDate();
        const Selecao sel{0, data, janela.inicio, janela.fim};
        Currency total;
        // Points into veiculos, which stays unchanged until the function returns.
        QList<const VeiculoRateio*> doMembro;
        for (const VeiculoRateio& v : veiculos) {
            if (!Participa(v, sel)) continue;
            // Quotas of all participants are summed, not just the member's, because the quota
            // value depends on the whole group.
            total += v.cotas;
            if (v.idCliFor == idCliFor) doMembro << &v;
        }
        const ValorCota vc = CalculaValorCota(valor, total, casas, modo);
        // One row per vehicle by plate, or one row with all the member's vehicles.
        QList<LinhaSimulacao> linhas;
        if (porPlaca) {
            std::sort(doMembro.begin(), doMembro.end(), [](const VeiculoRateio* a, const VeiculoRateio* b) { return a->placa < b->placa; });
            for (const VeiculoRateio* v : doMembro) {
                LinhaSimulacao l;
                l.codVeiculo = v->codVeiculo;
                l.placa = v->placa;
                l.veiculos = v->placa.isEmpty() ? 0 : 1;
                l.cotas = v->cotas;
                linhas << l;
            }
        } else if (!doMembro.isEmpty()) {
            LinhaSimulacao l;
            for (const VeiculoRateio* v : doMembro) {
                // A vehicle without a plate is not counted, but its quotas are: quotas 1.5 and 2,
                // the second without plate, give 1 vehicle and 3.5 quotas.
                l.veiculos += v->placa.isEmpty() ? 0 : 1;
                l.cotas += v->cotas;
            }
            linhas << l;
        }
        for (LinhaSimulacao& l : linhas) {
            // The filter acts after the quota value is set, so it hides rows without changing what
            // the others pay.
            if (!filtroPlaca.isEmpty() && l.placa != filtroPlaca) continue;
            l.idSinistro = id;
            l.numero = q.at(0).toInt();
            l.parcela = q.at(1).toInt();
            l.nome = q.at(2).toString().trimmed();
            const QString terceiro = q.at(3).toString().trimmed();
            l.terceiro = terceiro.isEmpty() ? QString() : QStringLiteral("Terceiro: ") + terceiro;
            l.data = data;
            l.bo = q.at(8).toString().trimmed();
            l.valor = valor;
            l.valorCota = vc.valor();
            l.valorCotaSql = vc.textoSql();
            // Multiplies by the quota value's SQL text, the same text GravaSimulacao stores, and
            // not by the floating-point valorCota, so the row agrees with what is saved.
            l.valorTotal = l.cotas * Currency::deTextoOuZero(vc.textoSql());
            s.total += l.valorTotal;
            coletadas << l;
        }
    }
    // By plate, the causing member's name and the order of calculation.
    QList<QPair<QString, int>> chaves;
    // Padding lines up plate, name and sequence so that one text comparison orders by each in
    // turn. The zeros make "00002" sort before "00010", and the sequence makes every key distinct,
    // so equal plates and names keep their calculation order.
    for (int i = 0; i < coletadas.size(); ++i)
        chaves << qMakePair(coletadas[i].placa.leftJustified(7, QLatin1Char(' ')) + QLatin1Char(' ') +
                                coletadas[i].nome.leftJustified(50, QLatin1Char(' ')) + QLatin1Char(' ') +
                                QString::number(i + 1).rightJustified(5, QLatin1Char('0')),
                            i);
    std::sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    for (const auto& k : chaves) s.linhas << coletadas[k.second];
    return s;
}

// Refuses an invalid member or an empty simulation before a code is drawn. All rows share that
// code, and the commit follows the last insert.
int GravaSimulacao(int idCliFor, const QDate& saida, const Simulacao& s)
{
    if (idCliFor <= 0 || s.linhas.isEmpty()) throw RecusaCooperativa(QStringLiteral("Não há dados para gravação!"));
    const QDate hoje = DataServidor();
    Transacao t(dmSYS->SQLConn);
    const int idSimula = dmSYS->NovoCodigo(QStringLiteral("ID_SIMULA"));
    ComandoPreparado ins(dmSYS->SQLConn, QStringLiteral("INSERT INTO COP_SINISTRO_SIMULA (ID_SIMULA, ID_CLIFOR, ID_SINISTRO, VALOR, VALORPORCOTA, "
                                                        "VALORRATEIO, NUMVEICULO, CODVEICULO, COTAS, DTSIMULA, DTSAIDA) "
                                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // An invalid leaving date is bound as a typed null. The quota value goes in as its own text,
    // not cut to 2 places like the amounts.
    for (const LinhaSimulacao& l : s.linhas)
        ins.executa({idSimula, idCliFor, l.idSinistro, l.valor.paraTextoSql(2), l.valorCotaSql, l.valorTotal.paraTextoSql(2), l.veiculos,
                     l.codVeiculo, l.cotas.paraTextoSql(2), hoje, saida.isValid() ? QVariant(saida) : QVariant(QMetaType(QMetaType::QDate))});
    t.commit();
    return idSimula;
}

// Creates the member's row if there is none, otherwise replaces its leaving date, even one already
// set. The date is the server's current one, not the date given to the simulation.
void GravaSaidaAssociado(int idCliFor)
{
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO CLF_CLIENTE (ID_CLIFOR, DTSAIDA) VALUES (?, ?) MATCHING (ID_CLIFOR)"), {idCliFor, DataServidor()});
}

// Pads to six digits: 42 gives "IDSI:000042". Longer codes keep all their digits.
QString OrigemSimulacao(int idSimula) { return QStringLiteral("IDSI:") + QString::number(idSimula).rightJustified(6, QLatin1Char('0')); }

QList<SimulacaoGravada> SimulacoesDoAssociado(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_SIMULA, DTSIMULA, SUM(VALORRATEIO) FROM COP_SINISTRO_SIMULA WHERE ID_CLIFOR = ? "
                                                "GROUP BY ID_SIMULA, DTSIMULA ORDER BY DTSIMULA, ID_SIMULA"),
                                 {idCliFor});
    QList<SimulacaoGravada> r;
    while (q.next()) r << SimulacaoGravada{q.value(0).toInt(), q.value(1).toDate(), moeda(q.value(2))};
    return r;
}

// The left joins keep a stored row whose claim or vehicle is no longer found, with those fields
// empty. Names and plates are read as they stand now; amounts and quotas are those saved. An
// unknown code returns no rows.
Simulacao CarregaSimulacao(int idSimula)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT S.ID_SINISTRO, V.NUMSINISTRO, V.NUMPARCELA, V.NOME, V.TERCEIRO, V.DTEMISSAO, V.NUMERO_BO, "
                                                "VE.PLACA, S.CODVEICULO, S.NUMVEICULO, S.VALOR, S.COTAS, S.VALORPORCOTA, S.VALORRATEIO "
                                                "FROM COP_SINISTRO_SIMULA S LEFT JOIN VW_SINISTRO V ON V.ID_SINISTRO = S.ID_SINISTRO "
                                                "LEFT JOIN COP_VEICULO VE ON VE.CODVEICULO = S.CODVEICULO WHERE S.ID_SIMULA = ? "
                                                "ORDER BY VE.PLACA, V.NOME"),
                                 {idSimula});
    Simulacao s;
    while (q.next()) {
        LinhaSimulacao l;
        l.idSinistro = q.value(0).toInt();
        l.numero = q.value(1).toInt();
        l.parcela = q.value(2).toInt();
        l.nome = q.value(3).toString().trimmed();
        const QString terceiro = q.value(4).toString().trimmed();
        l.terceiro = terceiro.isEmpty() ? QString() : QStringLiteral("Terceiro: ") + terceiro;
        l.data = q.value(5).toDate();
        l.bo = q.value(6).toString().trimmed();
        l.placa = q.value(7).toString().trimmed();
        l.codVeiculo = q.value(8).toInt();
        l.veiculos = q.value(9).toInt();
        l.valor = moeda(q.value(10));
        l.cotas = moeda(q.value(11));
        l.valorCotaSql = q.value(12).toString();
        l.valorCota = l.valorCotaSql.toDouble();
        l.valorTotal = moeda(q.value(13));
        // The total is not stored, so it is summed again from the saved rows.
        s.total += l.valorTotal;
        s.linhas << l;
    }
    return s;
}

} // namespace Cooperativa
