/*
 * Builds the SELECT statements of the cheque list and reads or corrects one cheque. A filter
 * starts from the shared Base text, appends conditions with a question mark for each typed value,
 * gathers those values in the same order and closes with Ordem, so the caller can run the returned
 * pair as it is. The text search first tries the stored column tails in CNT_CHEQUE_BUSCA, which
 * name the cheques by key, and falls back to LIKE or an equivalent condition on the view when the
 * tails cannot choose. Reading and saving one cheque go to CNT_CHEQUE directly, and the save runs
 * in a transaction that is repeated on a conflict.
 */
#include "finance/CadastroCheques.h"

#include "finance/LivroCaixa.h"
#include "framework/dmSYS.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace {

// The text ends in an open WHERE, so a filter may append conditions that begin with AND. Its one
// question mark is the direction of the cheque, which is why each list of values starts with tipo.
const QString Base = QStringLiteral("SELECT V.ID_CHEQUE, V.CODBANCO, V.BANCO, V.ID_CLIFOR, V.NOME, V.AGENCIA, V.TIPO, V.NUMERO, V.EMITENTE, V.VALOR, "
                                       "V.DTEMISSAO, V.DTVENCIMENTO, V.DTBAIXA, V.DTCOMPENSADO, V.DEVOLVIDO, V.HISTORICO, V.OBSERVACAO, V.SITUACAO "
                                    "FROM VW_CHEQUES V WHERE V.TIPO = ?");
// Goes on last, after every condition, since SQL takes no condition behind the ORDER BY.
const QString Ordem = QStringLiteral(" ORDER BY V.DTVENCIMENTO, V.NOME");

// An invalid QDate is bound as a NULL of date type, so saving an emptied date clears the column.
QVariant nulo(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

// The letter of a column's tails in CNT_CHEQUE_BUSCA, or 0 for a column without them.
char campoDasPontas(const QString& coluna)
{
    // Only these columns have a letter here; for another column the search leaves the tails aside
    // and uses LIKE.
    if (coluna == QLatin1String("EMITENTE")) return 'E';
    if (coluna == QLatin1String("AGENCIA")) return 'A';
    if (coluna == QLatin1String("NUMERO")) return 'N';
    return 0;
}

// Tails shorter than this are not kept: a shorter term is looked for with LIKE.
constexpr int MenorPonta = 3;
// Cheques a term may name for its tails to choose them; a term naming more is common enough for
// LIKE over the register to cost no more.
constexpr int MaisCheques = 1000;

// The cheques whose column has a tail starting with `termo`, or nothing when the term names more
// than MaisCheques (read by the tails' index, at most a bounded number of tails).
std::optional<QSet<int>> chequesComPonta(char campo, const QString& termo)
{
    // A cheque can own several tails that start with the same term: the number 11111 has the tails
    // 11111, 1111 and 111 for the term 111. The limit is therefore three rows for each cheque
    // allowed, 3000 in all.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST %1 ID_CHEQUE FROM CNT_CHEQUE_BUSCA WHERE CAMPO = ? AND SUFIXO STARTING WITH ?")
                                     .arg(3 * MaisCheques),
                                 {QString(QLatin1Char(campo)), termo});
    // The set counts different cheques while lidas counts rows, and the two limits below need both
    // figures.
    QSet<int> ids;
    int lidas = 0;
    while (q.next()) {
        ids.insert(q.value(0).toInt());
        ++lidas;
    }
    // Reaching 3000 rows means that the reading may have been cut short. A partial set would
    // silently drop cheques from the result, so the term is given up instead.
    if (lidas >= 3 * MaisCheques || ids.size() > MaisCheques) return std::nullopt;
    return ids;
}

// A search for cheques whose column contains the terms (all of them, or any with `qualquer`)
// through the tails: the cheques the tails name are read by key, every term then checked with
// LIKE. Empty when the tails cannot serve it (a term too short, or too common, to choose by).
std::optional<ConsultaCheques> buscaPelasPontas(const QString& tipo, const QString& coluna, const QStringList& termos, bool qualquer)
{
    const char campo = campoDasPontas(coluna);
    // Leaving here hands the search back to FiltroTextoCheques, which builds the LIKE form.
    if (campo == 0 || termos.isEmpty()) return std::nullopt;
    std::optional<QSet<int>> escolhidos;
    for (const QString& t : termos) {
        // With "any term" a short term's cheques are unknown and the union would miss them, so the
        // whole attempt ends. With "all terms" another term can do the choosing, and the short one
        // is checked by LIKE further down.
        if (t.size() < MenorPonta) {
            if (qualquer) return std::nullopt;
            continue;
        }
        const std::optional<QSet<int>> ids = chequesComPonta(campo, t);
        // A term that is too common is treated like one that is too short, for the same reasons.
        if (!ids) {
            if (qualquer) return std::nullopt;
            continue;
        }
        // Any term: every term's cheques; all terms: the rarest term's.
        if (!escolhidos) escolhidos = ids;
        else if (qualquer) escolhidos->unite(*ids);
        else if (ids->size() < escolhidos->size()) escolhidos = ids;
    }
    // The union can pass the limit even when each term is within it: two terms of 600 different
    // cheques give 1200. With "all terms", no set at all means that every term was too short or
    // too common.
    if (!escolhidos || escolhidos->size() > MaisCheques) return std::nullopt;
    ConsultaCheques c{Base, {tipo}};
    if (escolhidos->isEmpty()) {
        // An empty IN list is not valid SQL, so a condition that is false for every row gives the
        // empty result.
        c.sql += QStringLiteral(" AND 1 = 0");
    } else {
        QList<int> ids(escolhidos->begin(), escolhidos->end());
        // QSet has no fixed order; sorting makes the bound keys the same for the same search.
        std::sort(ids.begin(), ids.end());
        // One question mark for each key, for example IN (?,?,?) for three cheques, filled by the
        // loop below in the same order.
        c.sql += QStringLiteral(" AND V.ID_CHEQUE IN (") + QStringList(ids.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        for (int id : ids) c.valores << id;
    }
    // The keys came from a single term, so with "all terms" the others still have to be checked.
    // One term alone, or the union for "any term", is already answered by the keys.
    if (!qualquer && termos.size() > 1)
        for (const QString& t : termos) {
            // The column name can be joined into the text because campoDasPontas let through just
            // three fixed names; the typed term is bound.
            c.sql += QStringLiteral(" AND V.") + coluna + QStringLiteral(" LIKE ? ESCAPE '\\'");
            c.valores << QLatin1Char('%') + LiteralLike(t) + QLatin1Char('%');
        }
    c.sql += Ordem;
    return c;
}

} // namespace

// Filters by situation and issue period. The situation is the index into the condition table, and
// a number outside 0 to 4 adds no condition, like index 4.
ConsultaCheques FiltroSituacaoCheques(const QString& tipo, int situacao, const QDate& inicio, const QDate& fim)
{
    static const char* condicoes[] = {" AND DTBAIXA IS NULL AND DTCOMPENSADO IS NULL", " AND DTCOMPENSADO IS NOT NULL", " AND DTBAIXA IS NOT NULL",
                                      " AND DEVOLVIDO = 1", ""};
    ConsultaCheques c{Base, {tipo}};
    if (situacao >= 0 && situacao <= 4) c.sql += QString::fromLatin1(condicoes[situacao]);
    // The period counts only when it has a start. Without an end it is that single day, and
    // BETWEEN includes both limits.
    if (inicio.isValid()) {
        c.sql += QStringLiteral(" AND DTEMISSAO BETWEEN ? AND ?");
        c.valores << inicio << (fim.isValid() ? fim : inicio);
    }
    c.sql += Ordem;
    return c;
}

const QList<std::pair<QString, QString>>& CamposBuscaCheque()
{
    // Built and sorted once, on the first call. The pairs sort by title in code-unit order, so
    // NOME comes before NÚMERO.
    static const QList<std::pair<QString, QString>> c = [] {
        QList<std::pair<QString, QString>> l{{QStringLiteral("BCO"), QStringLiteral("BANCO")},       {QStringLiteral("NOME"), QStringLiteral("NOME")},
                                             {QStringLiteral("AGÊNCIA"), QStringLiteral("AGENCIA")}, {QStringLiteral("NÚMERO"), QStringLiteral("NUMERO")},
                                             {QStringLiteral("EMITENTE"), QStringLiteral("EMITENTE")}, {QStringLiteral("VALOR"), QStringLiteral("VALOR")},
                                             {QStringLiteral("EMISSÃO"), QStringLiteral("DTEMISSAO")}, {QStringLiteral("VENC."), QStringLiteral("DTVENCIMENTO")},
                                             {QStringLiteral("SITUAÇÃO"), QStringLiteral("SITUACAO")}, {QStringLiteral("ID CHQ"), QStringLiteral("ID_CHEQUE")}};
        std::sort(l.begin(), l.end());
        return l;
    }();
    return c;
}

const QStringList& CriteriosBuscaCheque()
{
    static const QStringList c{QStringLiteral("COMECE"), QStringLiteral("CONTENHA"), QStringLiteral("IGUAL"), QStringLiteral("QUALQUER TERMO"),
                               QStringLiteral("TODOS OS TERMOS")};
    return c;
}

// Turns the typed text into the form the column is compared in, tries the tails for the "contains"
// criteria, and otherwise builds one condition for the criterion.
ConsultaCheques FiltroTextoCheques(const QString& tipo, const QString& campo, const QString& criterio, const QString& texto)
{
    QString coluna;
    for (const auto& [titulo, col] : CamposBuscaCheque())
        if (titulo == campo) coluna = col;
    QString t = texto.trimmed();
    // An empty statement tells the caller that there is nothing to run; it is not a search that
    // finds no rows.
    if (coluna.isEmpty() || t.isEmpty()) return {};
    // Values as the database writes them: "1.234,5" is 1234.5; dates typed as dd/mm/yyyy.
    if (coluna == QLatin1String("VALOR")) t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    // The view's date columns are recognised by the DT prefix of their names.
    const bool data = coluna.startsWith(QLatin1String("DT"));
    if (data) {
        // A full date such as 05/03/2024 becomes 2024-03-05, the way the cast below writes it.
        // Text that is not a full date stays as typed and is compared as plain text.
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid()) t = d.toString(Qt::ISODate);
    }
    const bool texto_ = coluna != QLatin1String("VALOR") && coluna != QLatin1String("ID_CHEQUE") && !data;
    // LIKE works on text, so amounts, keys and dates are cast first.
    const QString comoTexto = texto_ ? QStringLiteral("V.") + coluna : QStringLiteral("CAST(V.%1 AS VARCHAR(30))").arg(coluna);
    if (criterio == QLatin1String("CONTENHA") || criterio == QLatin1String("QUALQUER TERMO") || criterio == QLatin1String("TODOS OS TERMOS")) {
        // CONTENHA looks for the whole text, spaces included, as one term; the other two criteria
        // split it into words.
        const QStringList termos = criterio == QLatin1String("CONTENHA") ? QStringList{t} : t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (auto p = buscaPelasPontas(tipo, coluna, termos, criterio == QLatin1String("QUALQUER TERMO"))) return *p;
    }
    // The text now ends in AND, so each branch below has to add a condition.
    ConsultaCheques c{Base + QStringLiteral(" AND "), {tipo}};
    const QString semelhante = comoTexto + QStringLiteral(" LIKE ? ESCAPE '\\'");
    if (criterio == QLatin1String("COMECE")) {
        // A text column's beginning through its index (the same rows as LIKE 'text%', the text
        // taken literally).
        c.sql += texto_ ? comoTexto + QStringLiteral(" STARTING WITH ?") : semelhante;
        c.valores << (texto_ ? t : LiteralLike(t) + QLatin1Char('%'));
    } else if (criterio == QLatin1String("CONTENHA")) {
        c.sql += semelhante;
        c.valores << QLatin1Char('%') + LiteralLike(t) + QLatin1Char('%');
    } else if (criterio == QLatin1String("IGUAL")) {
        // The key is compared as a number. Text that is no integer can match no key and gives an
        // empty list rather than a conversion error in the database.
        if (coluna == QLatin1String("ID_CHEQUE")) {
            bool ok = false;
            const int id = t.toInt(&ok);
            c.sql += ok ? QStringLiteral("V.ID_CHEQUE = ?") : QStringLiteral("1 = 0");
            if (ok) c.valores << id;
        } else {
            c.sql += comoTexto + QStringLiteral(" = ?");
            c.valores << t;
        }
    } else {
        const QStringList palavras = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList termos;
        for (const QString& w : palavras) {
            termos << semelhante;
            c.valores << QLatin1Char('%') + LiteralLike(w) + QLatin1Char('%');
        }
        c.sql += QStringLiteral(" (") + termos.join(criterio == QLatin1String("TODOS OS TERMOS") ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
                 + QStringLiteral(")");
    }
    c.sql += Ordem;
    return c;
}

// Reads one cheque for editing. An unknown key returns a record whose id is still 0, and the LEFT
// JOIN keeps a cheque that has no customer or supplier.
DadosCheque LeCheque(int idCheque)
{
    DadosCheque c;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CH.ID_CHEQUE, CH.CODBANCO, CH.ID_CLIFOR, CH.TIPO, CH.AGENCIA, CH.NUMERO, CH.EMITENTE, "
                                                "CH.HISTORICO, CH.OBSERVACAO, CF.NOME, CH.VALOR, CH.DTEMISSAO, CH.DTVENCIMENTO, CH.DTBAIXA, "
                                                "CH.DTCOMPENSADO, CH.DEVOLVIDO FROM CNT_CHEQUE CH LEFT JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = CH.ID_CLIFOR "
                                                "WHERE CH.ID_CHEQUE = ?"),
                                 {idCheque});
    if (!q.next()) return c;
    // The fields are read by position, so a change to the SELECT list must be repeated here.
    c.id = q.value(0).toInt();
    c.codBanco = q.value(1).toInt();
    c.idCliFor = q.value(2).toInt();
    c.tipo = q.value(3).toString().trimmed();
    c.agencia = q.value(4).toString().trimmed();
    c.numero = q.value(5).toString().trimmed();
    c.emitente = q.value(6).toString().trimmed();
    c.historico = q.value(7).toString().trimmed();
    c.observacao = q.value(8).toString().trimmed();
    c.nomeCliFor = q.value(9).toString().trimmed();
    c.valor = Currency::deTextoOuZero(q.value(10).toString());
    c.emissao = q.value(11).toDate();
    c.vencimento = q.value(12).toDate();
    c.baixa = q.value(13).toDate();
    c.compensado = q.value(14).toDate();
    c.devolvido = q.value(15).toInt() == 1;
    return c;
}

// Writes every editable column from the record, not just the changed ones. An empty field clears
// its column, so the record should come complete from LeCheque.
void GravaCheque(const DadosCheque& c)
{
    // A code of 0 means "none" and is stored as NULL.
    auto inteiro = [](int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); };
    // Cuts the text to the length given for its column, and stores an empty text as NULL.
    auto texto = [](const QString& s, int n) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s.left(n)); };
    // Another workstation changing one of the cheque's movements holds the cheque until it ends:
    // the save then runs again on what that one left.
    ComNovaTentativa([&] {
        // The transaction starts inside the repeated body, so each new attempt begins one of its
        // own.
        Transacao t(dmSYS->SQLConn);
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CHEQUE SET CODBANCO = ?, ID_CLIFOR = ?, AGENCIA = ?, NUMERO = ?, EMITENTE = ?, HISTORICO = ?, "
                                      "OBSERVACAO = ?, DTEMISSAO = ?, DTVENCIMENTO = ?, DTBAIXA = ?, DTCOMPENSADO = ?, DEVOLVIDO = ? WHERE ID_CHEQUE = ?"),
                       {inteiro(c.codBanco), inteiro(c.idCliFor), texto(c.agencia, 20), texto(c.numero, 6), texto(c.emitente, 50),
                        texto(c.historico, 50), texto(c.observacao, 50), nulo(c.emissao), nulo(c.vencimento), nulo(c.baixa), nulo(c.compensado),
                        c.devolvido ? 1 : 0, c.id});
        t.commit();
    });
}
