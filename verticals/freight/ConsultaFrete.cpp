/*
 * Supplies the choice lists of the freight windows and the freight search. The lists share one
 * reader that takes a code and a text from each row, with the categories of people and vehicles
 * coming from parameters. BuscaFretes builds its WHERE clause in steps, adding each value to `v`
 * at the moment its marker is added, because the markers are bound by position. Column names come
 * from the fixed set in `coluna`, while what the user typed travels only as bound values.
 */
#include "verticals/freight/ConsultaFrete.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"

#include <QSqlQuery>

namespace Frete {

namespace {

// Depends on the column order of the SQL: the integer code first, the text to show second. Further
// columns would be ignored, and no rows give an empty list.
QList<ItemLista> lista(const QString& sql, const QVariantList& v = {})
{
    QList<ItemLista> r;
    QSqlQuery q = dmSYS->Executa(sql, v);
    while (q.next()) r << ItemLista{q.value(0).toInt(), q.value(1).toString().trimmed()};
    return r;
}

// Both categories come in one list sorted by name, and a person appears once even when the two
// parameters hold the same category.
QList<ItemLista> porCategoria(const char* chave1, const char* chave2)
{
    const ParametrosLidos p({QString::fromLatin1(chave1), QString::fromLatin1(chave2)});
    return lista(QStringLiteral("SELECT ID_CLIFOR, NOME FROM CLF_CLIFOR WHERE CODCATEGORIA IN (?, ?) ORDER BY NOME"),
                 {p.Inteiro(QString::fromLatin1(chave1)), p.Inteiro(QString::fromLatin1(chave2))});
}

// The label joins plate and category, as in "ABC1234 (TRUCK)". COALESCE is needed because joining
// a null would make the whole label null; a vehicle without a category name shows "()".
QList<ItemLista> veiculos(int idProprietario, const char* chave)
{
    return lista(QStringLiteral("SELECT V.CODVEICULO, V.PLACA || ' (' || COALESCE(C.NOME, '') || ')' FROM TRA_VEICULO V "
                                "LEFT JOIN TRA_CATEGORIA C ON C.CODCATVEICULO = V.CODCATVEICULO "
                                "WHERE V.ID_CLIFOR = ? AND V.CODCATVEICULO = ? ORDER BY V.PLACA, C.NOME"),
                 {idProprietario, PegaParametroInteiro(QString::fromLatin1(chave))});
}

// The aliases must match the joins in BuscaFretes: C1 is the owner, C2 the driver, V1 the first
// vehicle and V2 the second.
QString coluna(CampoBusca c)
{
    switch (c) {
    case CampoBusca::Nome: return QStringLiteral("C1.NOME");
    case CampoBusca::Numero: return QStringLiteral("F.CODFRETE");
    case CampoBusca::Motorista: return QStringLiteral("C2.NOME");
    case CampoBusca::Veiculo: return QStringLiteral("V1.PLACA");
    case CampoBusca::Carreta: return QStringLiteral("V2.PLACA");
    }
    // Reached only by a value outside the enumeration, which is searched as an owner's name.
    return QStringLiteral("C1.NOME");
}

} // namespace

QList<ItemLista> Proprietarios() { return porCategoria("TR_CAT_CONTRATADO1", "TR_CAT_CONTRATADO2"); }
QList<ItemLista> Motoristas() { return porCategoria("TR_CAT_MOTORISTA1", "TR_CAT_MOTORISTA2"); }
QList<ItemLista> Clientes() { return lista(QStringLiteral("SELECT ID_CLIFOR, NOME FROM CLF_CLIFOR ORDER BY NOME")); }
QList<ItemLista> Cavalos(int idProprietario) { return veiculos(idProprietario, "TR_CAVALINHO"); }
QList<ItemLista> Carretas(int idProprietario) { return veiculos(idProprietario, "TR_CARRETA"); }

QList<LinhaBusca> BuscaFretes(const FiltroBusca& f)
{
    // Each situation opens the clause with WHERE, which lets every later condition start with AND.
    QString where;
    QVariantList v;
    switch (f.situacao) {
    case SituacaoBusca::Ativo: where = QStringLiteral("WHERE (F.STATUS = 'A') "); break;
    case SituacaoBusca::Encerrado: where = QStringLiteral("WHERE (F.STATUS = 'F') "); break;
    case SituacaoBusca::Cancelado: where = QStringLiteral("WHERE (F.STATUS = 'E') "); break;
    case SituacaoBusca::Todos: where = QStringLiteral("WHERE (F.STATUS <> 'E') "); break;
    }
    const QString texto = f.texto.trimmed().toUpper();
    // A blank text adds no condition, so the situation and dates alone decide.
    if (!texto.isEmpty()) {
        const QString c = coluna(f.campo);
        const bool inteiro = f.campo == CampoBusca::Numero;
        // The integer key is compared as text for the LIKE criteria.
        const QString comoTexto = inteiro ? QStringLiteral("CAST(%1 AS VARCHAR(12))").arg(c) : c;
        switch (f.criterio) {
        case CriterioBusca::ComeceCom:
            where += QStringLiteral(" AND %1 LIKE ?").arg(comoTexto);
            // For the number, "12" finds 12, 120 and 1234, since the key is compared as text.
            v << texto + QLatin1Char('%');
            break;
        case CriterioBusca::Contenha:
            where += QStringLiteral(" AND %1 LIKE ?").arg(comoTexto);
            v << QLatin1Char('%') + texto + QLatin1Char('%');
            break;
        case CriterioBusca::IgualA:
            if (inteiro) {
                bool ok = false;
                const int n = texto.toInt(&ok);
                where += QStringLiteral(" AND %1 = ?").arg(c);
                // Text that is not an integer, such as "12A", searches for code -1 instead of
                // passing text to an integer comparison.
                v << (ok ? n : -1);
            } else {
                where += QStringLiteral(" AND %1 = ?").arg(c);
                v << texto;
            }
            break;
        case CriterioBusca::QualquerTermo:
        case CriterioBusca::TodosOsTermos: {
            // One LIKE per word: "JOSE  SILVA" gives two conditions, as the empty piece between
            // the spaces is skipped; it would otherwise become "%%" and match any text. The
            // parentheses keep an OR between words from escaping the situation and date
            // conditions.
            QStringList partes;
            for (const QString& palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                partes << QStringLiteral("%1 LIKE ?").arg(comoTexto);
                v << QLatin1Char('%') + palavra + QLatin1Char('%');
            }
            where += QStringLiteral(" AND (") +
                     partes.join(f.criterio == CriterioBusca::QualquerTermo ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) +
                     QLatin1Char(')');
            break;
        }
        }
    }
    // Active freights are listed whatever their date. In the other situations both end dates are
    // included, and they are bound last because their markers follow those of the text.
    if (f.situacao != SituacaoBusca::Ativo) {
        where += QStringLiteral(" AND F.DATA BETWEEN ? AND ?");
        v << f.inicio << f.fim;
    }
    // The LEFT JOINs keep freights that lack a second vehicle or a closing user; the missing names
    // arrive as null and read as empty. The loop below reads by position, so the column order
    // matters.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT F.CODFRETE, F.NUMERO, F.CTRC, F.DATA, F.DTFECHAMENTO, C1.NOME, C2.NOME, V1.PLACA, V2.PLACA, U.APELIDO, "
                       "F.VALORTOTAL FROM TRA_FRETE F LEFT JOIN CLF_CLIFOR C1 ON C1.ID_CLIFOR = F.CODPROPRIETARIO "
                       "LEFT JOIN CLF_CLIFOR C2 ON C2.ID_CLIFOR = F.CODMOTORISTA LEFT JOIN TRA_VEICULO V1 ON V1.CODVEICULO = F.CODVEICULO1 "
                       "LEFT JOIN TRA_VEICULO V2 ON V2.CODVEICULO = F.CODVEICULO2 "
                       "LEFT JOIN USR_FUNCIONARIO U ON U.ID_FUNCIONARIO = F.ID_FUNC_FECHAMENTO %1 ORDER BY F.NUMERO, F.DATA")
            .arg(where),
        v);
    QList<LinhaBusca> r;
    while (q.next()) {
        LinhaBusca l;
        l.codFrete = q.value(0).toInt();
        l.numero = q.value(1).toInt();
        l.ctrc = q.value(2).toInt();
        l.data = q.value(3).toDate();
        l.dtFechamento = q.value(4).toDate();
        l.proprietario = q.value(5).toString().trimmed();
        l.motorista = q.value(6).toString().trimmed();
        l.placa1 = q.value(7).toString().trimmed();
        l.placa2 = q.value(8).toString().trimmed();
        l.fechadoPor = q.value(9).toString().trimmed();
        // A null total is tested first and becomes a default Currency instead of going through the
        // text conversion.
        l.valorTotal = q.value(10).isNull() ? Currency() : Currency::deTextoOuZero(q.value(10).toString());
        r << l;
    }
    return r;
}

} // namespace Frete
