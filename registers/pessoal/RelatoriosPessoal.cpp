/*
 * Runs the staff report queries and copies their rows into in-memory tables, and lays out the
 * staff labels as plain text. Each report joins its own column list to the shared joins and to the
 * conditions built from the filter, then fills its table by position. The order of the selected
 * columns, the table's names and the bound values must therefore change together.
 */
#include "registers/pessoal/RelatoriosPessoal.h"

#include "framework/dmSYS.h"
#include "platform/core/Currency.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace RelatoriosPessoal {

using Relatorio::TabelaMemoria;

namespace {

// The condition of the filters, with its values in order.
QString condicao(const Filtro& f, QVariantList& valores)
{
    // Text and values grow in step, because the placeholders are bound by position. Cost centre 3
    // and sector 5 add two conditions and the values 3, 5; a filter of 0 adds neither.
    QString c;
    if (f.centroCusto > 0) {
        c += QStringLiteral(" AND F.CODCENTROCUSTO = ?");
        valores << f.centroCusto;
    }
    if (f.setor > 0) {
        c += QStringLiteral(" AND F.CODSETOR = ?");
        valores << f.setor;
    }
    if (f.somenteAtivos) c += QStringLiteral(" AND F.DTDEMISSAO IS NULL");
    return c;
}

// A SUM over no rows is null in SQL, so a staff member without entries of a type counts as zero.
Currency moeda(const QVariant& v) { return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString()); }

QString hora(const QVariant& v) { return v.isNull() ? QString() : v.toTime().toString(QStringLiteral("HH:mm")); }

QString turno(const QVariant& de, const QVariant& ate)
{
    // Empty only when both ends are missing; with just the entry known the text is "08:00 às ".
    if (de.isNull() && ate.isNull()) return QString();
    return hora(de) + QStringLiteral(" às ") + hora(ate);
}

// The outer joins keep staff with no cost centre or sector. "WHERE 1 = 1" lets every condition
// begin with AND, and lets the query stand when there is none.
const QString Juncoes = QStringLiteral(" FROM USR_FUNCIONARIO F LEFT OUTER JOIN GER_CENTROCUSTO C ON F.CODCENTROCUSTO = C.CODCENTROCUSTO "
                                       "LEFT OUTER JOIN USR_SETOR S ON F.CODSETOR = S.CODSETOR WHERE 1 = 1");

} // namespace

std::shared_ptr<TabelaMemoria> Resumo(const QString& mesAno, const Filtro& f)
{
    // The month comes twice, for the two subqueries, whose placeholders stand before those of the
    // filters. condicao then appends its values while the SQL is put together, so the list is
    // complete only after that statement.
    QVariantList valores{mesAno, mesAno};
    const QString sql =
        QStringLiteral("SELECT F.ID_FUNCIONARIO, F.NOME, F.DTADMISSAO, C.NOME, S.NOME, "
                       "(SELECT SUM(FP.VALOR * FP.QUANTIDADE) FROM USR_FOLHA FP JOIN USR_PRODESC PD ON PD.CODPRODESC = FP.CODPRODESC "
                       " WHERE FP.ID_FUNCIONARIO = F.ID_FUNCIONARIO AND PD.TIPO = 'P' AND FP.MESANO = ?), "
                       "(SELECT SUM(FP.VALOR * FP.QUANTIDADE) FROM USR_FOLHA FP JOIN USR_PRODESC PD ON PD.CODPRODESC = FP.CODPRODESC "
                       " WHERE FP.ID_FUNCIONARIO = F.ID_FUNCIONARIO AND PD.TIPO = 'D' AND FP.MESANO = ?)") +
        Juncoes + condicao(f, valores) + QStringLiteral(" ORDER BY F.NOME");
    auto t = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("NOME"), QStringLiteral("DTADMISSAO"),
                                                         QStringLiteral("CCUSTO"), QStringLiteral("SETOR"), QStringLiteral("PROVENTOS"),
                                                         QStringLiteral("DESCONTOS"), QStringLiteral("SALDO")});
    QSqlQuery q = dmSYS->Executa(sql, valores);
    while (q.next()) {
        const Currency p = moeda(q.value(5)), d = moeda(q.value(6));
        // Leaves out whoever has nothing above zero in the month. Someone with no earnings and 50
        // of deductions stays, with a balance of -50.
        if (p <= Currency() && d <= Currency()) continue;
        t->acrescenta({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), p.paraTextoSql(2), d.paraTextoSql(2), (p - d).paraTextoSql(2)});
    }
    return t;
}

std::shared_ptr<TabelaMemoria> Relacao(const Filtro& f)
{
    QVariantList valores;
    const QString sql = QStringLiteral("SELECT F.ID_FUNCIONARIO, F.NOME, F.DTADMISSAO, F.CARGO, S.NOME, C.NOME, F.SALARIO, F.ABONO, "
                                       "F.DTDEMISSAO, F.DTNASCIMENTO, F.DTVENCIMENTO_CNH") +
                        Juncoes + condicao(f, valores) + QStringLiteral(" ORDER BY F.NOME");
    auto t = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("NOME"), QStringLiteral("DTADMISSAO"), QStringLiteral("CARGO"), QStringLiteral("SETOR"),
        QStringLiteral("CCUSTO"), QStringLiteral("SALARIO"), QStringLiteral("ABONO"), QStringLiteral("TOTAL"), QStringLiteral("DTDEMISSAO"),
        QStringLiteral("DTNASCIMENTO"), QStringLiteral("DTVENCIMENTO_CNH")});
    QSqlQuery q = dmSYS->Executa(sql, valores);
    while (q.next()) {
        // TOTAL is computed here and has no column in the query, so from there on the table runs
        // one place ahead: query value 8, DTDEMISSAO, goes to table position 9.
        const Currency s = moeda(q.value(6)), a = moeda(q.value(7));
        t->acrescenta({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), s.paraTextoSql(2), a.paraTextoSql(2),
                       (s + a).paraTextoSql(2), q.value(8), q.value(9), q.value(10)});
    }
    return t;
}

std::shared_ptr<TabelaMemoria> Horarios(const Filtro& f)
{
    // Works on a copy with the sector cleared, so this list ignores that filter and the caller's
    // own filter stays as it was.
    Filtro semSetor = f;
    semSetor.setor = 0;
    QVariantList valores;
    const QString sql = QStringLiteral("SELECT F.ID_FUNCIONARIO, F.NOME, F.DTADMISSAO, F.CARGO, C.NOME, F.HRENTRADA1, F.HRSAIDA1, "
                                       "F.HRENTRADA2, F.HRSAIDA2, F.HRENTRADAS, F.HRSAIDAS") +
                        Juncoes + condicao(semSetor, valores) + QStringLiteral(" ORDER BY F.NOME");
    auto t = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("NOME"), QStringLiteral("DTADMISSAO"),
                                                         QStringLiteral("CARGO"), QStringLiteral("CCUSTO"), QStringLiteral("SEMANA"),
                                                         QStringLiteral("SABADO")});
    QSqlQuery q = dmSYS->Executa(sql, valores);
    // Two blanks part the shifts of a weekday; trimming removes them when one shift is missing, so
    // a morning alone reads "08:00 às 12:00".
    while (q.next())
        t->acrescenta({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                       (turno(q.value(5), q.value(6)) + QStringLiteral("  ") + turno(q.value(7), q.value(8))).trimmed(),
                       turno(q.value(9), q.value(10))});
    return t;
}

QString Etiqueta::periodo() const
{
    // Capital MM is the month in Qt formats; mm would print minutes.
    return inicio.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" a ") + fim.toString(QStringLiteral("dd/MM/yy"));
}

QStringList EtiquetasTexto(const QList<Etiqueta>& etiquetas)
{
    // Pads short texts and cuts long ones, so a column is always 36 characters and the right label
    // starts at the same place on every line. The captions take 9 of the 34, which leaves 25 for
    // the value.
    auto coluna = [](const QString& t) { return t.leftJustified(34, QLatin1Char(' '), true) + QStringLiteral("  "); };
    auto linhas = [](const Etiqueta& e) {
        return QStringList{QStringLiteral("Empresa: ") + e.empresa, QStringLiteral("Nome...: ") + e.nome,
                           QStringLiteral("Funcao.: ") + e.funcao, QStringLiteral("Periodo: ") + e.periodo()};
    };
    QStringList texto;
    // Takes the labels in pairs: three labels make two rounds, the second with only a left one,
    // and 12 lines in all.
    for (int i = 0; i < etiquetas.size(); i += 2) {
        const QStringList esquerda = linhas(etiquetas[i]);
        // An empty list stands for "no right label"; the loop below tests it before indexing.
        const QStringList direita = i + 1 < etiquetas.size() ? linhas(etiquetas[i + 1]) : QStringList();
        for (int l = 0; l < 4; ++l) texto << coluna(esquerda[l]) + (direita.isEmpty() ? QString() : coluna(direita[l]));
        texto << QStringLiteral(" ") << QStringLiteral(" ");
    }
    return texto;
}

} // namespace RelatoriosPessoal
