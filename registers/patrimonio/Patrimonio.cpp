/*
 * Reads the asset tables and turns the rows into plain structures or in-memory report tables. The
 * search returns items for a picked field, while the two report functions build a statement from a
 * filter, run it and copy the rows over. The asset report also works out the depreciation of each
 * item on a given day. Results are read by column position, so each SELECT list, its reading loop
 * and the names given to the table have to change together.
 */
#include "registers/patrimonio/Patrimonio.h"

#include "framework/dmSYS.h"
#include "platform/core/Currency.h"
#include "framework/Depreciacao.h"

#include <QSqlQuery>

namespace Patrimonio {

using Relatorio::TabelaMemoria;

QList<ItemEncontrado> Localiza(Campo campo, const QString& texto)
{
    // Indexed by the value of Campo, so the order must follow that enum.
    static const char* const colunas[] = {"NOME", "CODIGOINTERNO", "NUMSERIE"};
    const QString coluna = QLatin1String(colunas[int(campo)]);
    // Only the column name, taken from the fixed table above, is put into the text; the typed
    // words are bound, in upper case.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_ITEMPATRIMONIO, NOME, MARCA, MODELO, NUMSERIE, CODIGOINTERNO, SETOR, OBSERVACAO "
                                                "FROM VW_PATRIMONIO WHERE %1 STARTING WITH ? ORDER BY NOME, ID_ITEMPATRIMONIO")
                                     .arg(coluna),
                                 {texto.toUpper()});
    QList<ItemEncontrado> itens;
    while (q.next())
        itens << ItemEncontrado{q.value(0).toInt(),      q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString()};
    return itens;
}

namespace {
// A NULL amount becomes a default Currency, so the callers need no null check of their own.
Currency moeda(const QVariant& v) { return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString()); }
} // namespace

// DEPRECIACAO and TEMPO are read only to feed the calculation; the table carries the book value
// and the month's depreciation instead.
std::shared_ptr<TabelaMemoria> LinhasRelatorio(const FiltroRelatorio& f, const QDate& hoje)
{
    QString sql = QStringLiteral("SELECT DTAQUISICAO, NOME, CENTRODECUSTO, CODIGOINTERNO, MARCA, MODELO, NUMSERIE, SETOR, VALOR, VALORMERCADO, "
                                 "DEPRECIACAO, TEMPO, DTBAIXA FROM VW_PATRIMONIO WHERE ");
    sql += f.ativos ? QStringLiteral("DTBAIXA IS NULL") : QStringLiteral("NOT DTBAIXA IS NULL");
    QVariantList valores;
    const std::pair<const char*, int> filtros[] = {{"CODCENTROCUSTO", f.centroCusto}, {"CODSETOR", f.setor}, {"CODGRUPOPATRIMONIO", f.grupo}};
    // A value of 0 or less means no filter. With setor 3 and grupo 5 the text gains AND CODSETOR =
    // ? AND CODGRUPOPATRIMONIO = ?, and the list holds 3, 5 in the same order as the marks.
    for (const auto& [coluna, valor] : filtros)
        if (valor > 0) {
            sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(coluna));
            valores << valor;
        }
    sql += QStringLiteral(" ORDER BY NOME, ID_ITEMPATRIMONIO");
    auto t = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("DTAQUISICAO"), QStringLiteral("NOME"), QStringLiteral("CENTRODECUSTO"), QStringLiteral("CODIGOINTERNO"),
        QStringLiteral("MARCA"), QStringLiteral("MODELO"), QStringLiteral("NUMSERIE"), QStringLiteral("SETOR"), QStringLiteral("VALOR"),
        QStringLiteral("VALORMERCADO"), QStringLiteral("VALORCONTABIL"), QStringLiteral("DEPRECIACAO_MES"), QStringLiteral("DTBAIXA")});
    QSqlQuery q = dmSYS->Executa(sql, valores);
    while (q.next()) {
        const Currency valor = moeda(q.value(8));
        const Depreciacao d = CalculaDepreciacao(valor, q.value(0).toDate(), moeda(q.value(10)), q.value(11).toInt(), hoje);
        // Follows the order of the names given to the table. Amounts are written with two decimals
        // and the month's depreciation with four; that cell stays empty when the calculation gives
        // none.
        t->acrescenta({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7), valor.paraTextoSql(2),
                       moeda(q.value(9)).paraTextoSql(2), d.contabil.paraTextoSql(2),
                       d.doMes ? QVariant(d.doMes->paraTextoSql(4)) : QVariant(), q.value(12)});
    }
    return t;
}

std::shared_ptr<TabelaMemoria> LinhasMovimento(const FiltroMovimento& f)
{
    QString sql = QStringLiteral(
        "SELECT M.DTMOVIMENTO, P.NOME, I.CODIGOINTERNO, I.MARCA, I.MODELO, I.NUMSERIE, M.MOTIVO, M.DTRETORNO, M.OBSERVACAO, M.RESPONSAVEL, "
        "S.NOME FROM PAT_ITENSMOVIMENTO M LEFT JOIN PAT_ITENSPATRIMONIO I ON I.ID_ITEMPATRIMONIO = M.ID_ITEMPATRIMONIO "
        "LEFT JOIN PAT_PATRIMONIO P ON P.ID_BEM = I.ID_BEM LEFT JOIN USR_SETOR S ON S.CODSETOR = I.CODSETOR WHERE ");
    QVariantList valores;
    // Pending returns ignore the period and porRetorno: the statement then has no marks and the
    // value list stays empty.
    if (f.pendentes) {
        sql += QStringLiteral("M.DTRETORNO IS NULL");
    } else {
        // Both ends are included. By return date, movements not yet returned drop out, because a
        // NULL date is never between two others.
        sql += f.porRetorno ? QStringLiteral("M.DTRETORNO BETWEEN ? AND ?") : QStringLiteral("M.DTMOVIMENTO BETWEEN ? AND ?");
        valores << f.de << f.ate;
    }
    static const char* const ordens[] = {"I.CODIGOINTERNO", "P.NOME, M.ID_ITEMPATRIMONIO", "M.DTRETORNO", "M.DTMOVIMENTO", "I.NUMSERIE"};
    // An order outside 0 to 4 is pulled to the nearest end, so 7 sorts by serial number and -1 by
    // internal code. The movement key comes last to give equal rows a fixed order.
    sql += QStringLiteral(" ORDER BY ") + QLatin1String(ordens[std::clamp(f.ordem, 0, 4)]) + QStringLiteral(", M.ID_ITENSMOVIMENTOPAT");
    auto t = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("DTMOVIMENTO"), QStringLiteral("NOMEDOBEM"), QStringLiteral("CODIGOINTERNO"),
                                                         QStringLiteral("MARCA"), QStringLiteral("MODELO"), QStringLiteral("NUMSERIE"),
                                                         QStringLiteral("MOTIVO"), QStringLiteral("DTRETORNO"), QStringLiteral("OBSERVACAO"),
                                                         QStringLiteral("RESPONSAVEL"), QStringLiteral("SETOR")});
    QSqlQuery q = dmSYS->Executa(sql, valores);
    while (q.next()) {
        QVariantList linha;
        // The eleven columns match the eleven names above by position, which is how the two NOME
        // columns end up under NOMEDOBEM and SETOR.
        for (int i = 0; i < 11; ++i) linha << q.value(i);
        t->acrescenta(linha);
    }
    return t;
}

} // namespace Patrimonio
