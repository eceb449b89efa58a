/*
 * Builds the SQL for the cash book's rows, reads balances from stored day totals, decides what may
 * be done to a movement, and writes entries, transfers, compensations and groups. Two links tie
 * movements together: ID_MOVIMENTOORIGEMDESTINO pairs the sides of an entry between accounts, and
 * ID_DEPOSITO points from a member to its group row. The Valida functions that return text report
 * a refusal and change nothing; multi-step writes run through emTransacao and throw RecusaCaixa.
 * Guarded updates name the expected old state in their WHERE clause and count the rows touched.
 * Deleting a movement sets STATUS 'X' and keeps the row.
 */
#include "finance/LivroCaixa.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmGER.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <type_traits>

namespace {

// A QVariant built from a bare QMetaType is null but keeps its type, so a bound NULL still says
// whether it stands for an integer, a date or a text.
QVariant nuloInt() { return QVariant(QMetaType(QMetaType::Int)); }
QVariant nuloData() { return QVariant(QMetaType(QMetaType::QDate)); }
QVariant nuloTexto() { return QVariant(QMetaType(QMetaType::QString)); }
// For keys and codes 0 or less means none and is stored as NULL. TIPOOPERACAO does not go through
// here, because 0 is a valid kind there.
QVariant inteiroOuNulo(int v) { return v > 0 ? QVariant(v) : nuloInt(); }
QVariant dataOuNulo(const QDate& d) { return d.isValid() ? QVariant(d) : nuloData(); }

// Reads the amount through its text instead of computing on a double. NULL gives zero, which is
// what a SUM over no rows needs.
Currency moeda(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Currency();
    return Currency::deTextoOuZero(v.toString());
}

QSqlQuery executa(const QString& sql, const QVariantList& valores = {}) { return dmSYS->Executa(sql, valores); }

// A conditional update that must touch exactly `esperadas` rows; otherwise another workstation
// changed them first and the whole operation is refused.
void atualizaOuRecusa(const QString& sql, const QVariantList& valores, const QString& recusa, int esperadas = 1)
{
    // The caller puts the expected old state into the WHERE clause, so a row changed in between
    // simply does not match and the count comes out as 0. A driver answer of -1, count unknown, is
    // refused too.
    QSqlQuery q = executa(sql, valores);
    if (q.numRowsAffected() != esperadas) throw RecusaCaixa(recusa);
}

const QString AlteradoPorOutro = QStringLiteral("O lançamento foi alterado por outra estação. Atualize o movimento e tente de novo.");

// Runs one operation in one transaction; an update conflict with another workstation becomes the
// refusal above, with nothing kept.
template <class F>
auto emTransacao(F&& f)
{
    // The commit is reached only when f returns normally. A RecusaCaixa passes through untouched
    // so that its own message reaches the user, and other exceptions are tested for a write
    // conflict first. Calls can nest: ExcluiLancamento, already inside one, calls
    // DesfazAgrupamento and RemoveDuplicataDesconto, which enter it again.
    try {
        Transacao t(dmSYS->SQLConn);
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            t.commit();
        } else {
            // The result is held across the commit, so the caller receives the new keys only after
            // it.
            auto r = f();
            t.commit();
            return r;
        }
    } catch (const RecusaCaixa&) {
        throw;
    } catch (const std::exception& e) {
        if (ConflitoDeGravacao(e)) throw RecusaCaixa(AlteradoPorOutro);
        throw;
    }
}

// The master user and an unknown one are both stored as NULL. RemoveDuplicataDesconto turns that
// NULL into 0 for its own column.
QVariant usuario(int idFuncionario) { return idFuncionario > 0 && idFuncionario != UsuarioMestre ? QVariant(idFuncionario) : nuloInt(); }

// One row of CXA_CAIXAMOVIMENTO to insert.
struct NovoMovimento {
    // Keys left at 0 and dates left invalid are written as NULL by insereMovimento.
    int codCaixa = 0;
    QString tipo, status;
    Currency valor;
    // An invalid compensacao is the normal case; CompensaDeposito fills it when it splits a
    // deposit and inserts the compensated part directly.
    QDate data, compensacao;
    QString historico, documento;
    // operacao starts at -1, not 0, because 0 is a real kind (an entry typed by hand) and has to
    // be told apart from no kind at all.
    int codForma = 0, operacao = -1, idCheque = 0, idOrigemDestino = 0, codFluxo = 0, idConta = 0;
    // The defaults suit a row that stands alone. GravaLancamento overrides both for the partner
    // row on the other account.
    QString origem = QStringLiteral("S"), responsavel = QStringLiteral("S");
    int idFuncionario = 0;
};

// The key is drawn before the insert and returned, so callers can link other rows to it in the
// same transaction. The values are positional and must follow the column list exactly. The amount
// is rounded to the cent, and history and document are cut to 60 and 15 characters here, so
// callers need not do it.
int insereMovimento(const NovoMovimento& m)
{
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
    executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CONTA, ID_CHEQUE, CODFORMAPAGAMENTO, "
                           "ID_MOVIMENTOORIGEMDESTINO, DTMOVIMENTO, DTCOMPENSACAO, TIPO, STATUS, VALOR, HISTORICO, DOCUMENTO, "
                           "CODFLUXOCAIXA, TIPOOPERACAO, ORIGEM, CAIXARESPONSAVEL, ID_USUARIO) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, m.codCaixa, inteiroOuNulo(m.idConta), inteiroOuNulo(m.idCheque), inteiroOuNulo(m.codForma),
             inteiroOuNulo(m.idOrigemDestino), dataOuNulo(m.data), dataOuNulo(m.compensacao), m.tipo, m.status,
             m.valor.arredondado(2).paraTextoSql(2), m.historico.left(60), m.documento.left(15), inteiroOuNulo(m.codFluxo),
             m.operacao >= 0 ? QVariant(m.operacao) : nuloInt(), m.origem, m.responsavel, usuario(m.idFuncionario)});
    return id;
}

// Rewrites a movement with the values of `m` (its key, user and partner link stay).
void atualizaMovimento(int id, const NovoMovimento& m)
{
    // DTCOMPENSACAO, ID_CONTA and ID_DEPOSITO are not in the statement, so an idConta or
    // compensacao set in `m` has no effect here and a group member stays in its group.
    executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET CODCAIXA = ?, ID_CHEQUE = ?, CODFORMAPAGAMENTO = ?, DTMOVIMENTO = ?, TIPO = ?, STATUS = ?, "
                           "VALOR = ?, HISTORICO = ?, DOCUMENTO = ?, CODFLUXOCAIXA = ?, TIPOOPERACAO = ?, ORIGEM = ?, CAIXARESPONSAVEL = ? "
                           "WHERE ID_CAIXAMOVIMENTO = ?"),
            {m.codCaixa, inteiroOuNulo(m.idCheque), inteiroOuNulo(m.codForma), dataOuNulo(m.data), m.tipo, m.status,
             m.valor.arredondado(2).paraTextoSql(2), m.historico.left(60), m.documento.left(15), inteiroOuNulo(m.codFluxo),
             m.operacao >= 0 ? QVariant(m.operacao) : nuloInt(), m.origem, m.responsavel, id});
}

struct Caixa {
    // tipo 2 is the bank account that deposits and discounts demand. That is a different test from
    // codBanco being filled: in the book's SQL a filled CODBANCO decides which date counts for the
    // balance.
    int codigo = 0, tipo = 0, codBanco = 0, idCliFor = 0;
    QString nome, agencia;
};

// An unknown account, or a key of 0, comes back with codigo and tipo 0. Callers that require a
// bank therefore refuse it through their test on tipo 2, with no separate check for a missing row.
Caixa leCaixa(int codCaixa)
{
    Caixa c;
    if (codCaixa <= 0) return c;
    QSqlQuery q = executa(QStringLiteral("SELECT CODCAIXA, CODTIPOCAIXA, CODBANCO, ID_CLIFOR, NOME, AGENCIA FROM CXA_CAIXA WHERE CODCAIXA = ?"),
                          {codCaixa});
    if (!q.next()) return c;
    c.codigo = q.value(0).toInt();
    c.tipo = q.value(1).toInt();
    c.codBanco = q.value(2).toInt();
    c.idCliFor = q.value(3).toInt();
    c.nome = q.value(4).toString().trimmed();
    c.agencia = q.value(5).toString().trimmed();
    return c;
}

// The species numbers are those spelled out in linhasDoLivro: 1 cash, 2 cheque, 3 and 4 debit and
// credit card. The callers here compare with 2. No form, or an unknown one, gives 0 and so counts
// as no cheque.
int especieDaForma(int codForma)
{
    if (codForma <= 0) return 0;
    QSqlQuery q = executa(QStringLiteral("SELECT CODESPECIE FROM GER_FORMAPAGAMENTO WHERE CODFORMAPAGAMENTO = ?"), {codForma});
    return q.next() ? q.value(0).toInt() : 0;
}

bool ligado(const QString& chave) { return PegaParametroOuVazio(chave).Ligado(); }

// The compensation of one movement's cheque and instalment (the book's AtualizaCompensacao).
void atualizaCompensacao(int id, bool compensa, const QDate& data, const QString& historico, bool contaBanco)
{
    // The STATUS letter is not touched here; callers change it themselves, before or after. This
    // part keeps three dates in step: the movement's, its cheque's and its instalment's.
    QSqlQuery q = executa(QStringLiteral("SELECT ID_CHEQUE, ID_CONTA FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id});
    if (!q.next()) return;
    const int cheque = q.value(0).toInt();
    const int conta = q.value(1).toInt();
    if (cheque > 0) {
        // Four cases for the cheque. Compensating with a text sets the compensation date, the
        // write-off date and the history; without a text only the compensation date, so an earlier
        // write-off survives. Undoing on an account without a bank clears the three columns; on a
        // bank account only the compensation date, because the cheque stays written off there.
        if (compensa && !historico.isEmpty())
            executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTCOMPENSADO = ?, DTBAIXA = ?, HISTORICO = ? WHERE ID_CHEQUE = ?"),
                    {data, data, historico.left(50), cheque});
        else if (compensa)
            executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTCOMPENSADO = ? WHERE ID_CHEQUE = ?"), {data, cheque});
        else if (!contaBanco)
            executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTCOMPENSADO = NULL, DTBAIXA = NULL, HISTORICO = NULL WHERE ID_CHEQUE = ?"), {cheque});
        else
            executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTCOMPENSADO = NULL WHERE ID_CHEQUE = ?"), {cheque});
    }
    // Unlike the cheque, the movement and the instalment have just one date to set or clear, so
    // one statement serves both directions.
    executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET DTCOMPENSACAO = ? WHERE ID_CAIXAMOVIMENTO = ?"),
            {compensa ? QVariant(data) : nuloData(), id});
    if (conta > 0)
        executa(QStringLiteral("UPDATE CNT_CONTA SET DTCOMPENSADO_CONTA = ? WHERE ID_CONTA = ?"), {compensa ? QVariant(data) : nuloData(), conta});
}

// The keys are read out completely before the caller starts updating. DesfazAgrupamento clears the
// very ID_DEPOSITO that this query selects by, so it must not work on an open cursor.
QList<int> membros(int grupo)
{
    QList<int> ids;
    QSqlQuery q = executa(QStringLiteral("SELECT ID_CAIXAMOVIMENTO FROM CXA_CAIXAMOVIMENTO WHERE ID_DEPOSITO = ? ORDER BY ID_CAIXAMOVIMENTO"),
                          {grupo});
    while (q.next()) ids << q.value(0).toInt();
    return ids;
}

// Asks the table at the moment of use, while a LinhaLivro holds the letter as it was when read.
// Empty means there is no such row; ValidaOperacao then treats the partner like an accepted one
// and refuses.
QString letraAtual(int id)
{
    QSqlQuery q = executa(QStringLiteral("SELECT STATUS FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace

// The backslash goes first: done later, it would double the backslashes added for the other two.
// The text 5%_ becomes 5\%\_ and is matched literally, provided the statement says ESCAPE '\' as
// MontaBuscaLancamentos does.
QString LiteralLike(const QString& t)
{
    QString r = t;
    r.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return r;
}

// The number is padded to 12 digits, so 57 gives 000000000057-CX. That is 15 characters, exactly
// the length insereMovimento keeps of a document.
QString NovoDocumentoCaixa()
{
    return QStringLiteral("%1-CX").arg(dmSYS->NovoCodigo(QStringLiteral("CODDOCUMENTOCAIXA")), 12, 10, QLatin1Char('0'));
}

// --- the book's list ---------------------------------------------------------------------------

namespace {

// The direction and state pieces the book and the search share (none ticked: no rows).
QString direcaoEEstado(const FiltroLivro& f)
{
    // This version compares with the words of the view (ENTRADA, COMPENSADO);
    // direcaoEEstadoDoMovimento is its counterpart for the letters stored in the table.
    QStringList tipos;
    if (f.entrada) tipos << QStringLiteral("TIPO = 'ENTRADA'");
    if (f.saida) tipos << QStringLiteral("TIPO = 'SAIDA'");
    // Leaving the condition out when nothing is ticked would let both directions through, so a
    // value that no row has takes its place.
    QString s = tipos.isEmpty() ? QStringLiteral(" AND (TIPO = 'NADA') ") : QStringLiteral(" AND (") + tipos.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
    QStringList estados;
    if (f.compensado) estados << QStringLiteral("STATUS = 'COMPENSADO'");
    if (f.naoCompensado) estados << QStringLiteral("STATUS = 'NAO COMPENSADO'");
    // One tick box covers three states. The text holds its own OR, which is harmless because the
    // whole list is joined with OR inside one pair of parentheses.
    if (f.estorno) estados << QStringLiteral("STATUS = 'ESTORNADO' OR STATUS = 'ESTORNO'") << QStringLiteral("STATUS = 'EXCLUIDO'");
    if (f.transferido) estados << QStringLiteral("STATUS = 'TRANSFERIDO'");
    if (f.pendente) estados << QStringLiteral("STATUS = 'PENDENTE'");
    if (f.rejeitado) estados << QStringLiteral("STATUS = 'REJEITADO'");
    s += estados.isEmpty() ? QStringLiteral(" AND (STATUS = 'NADA') ") : QStringLiteral(" AND (") + estados.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
    return s;
}

QString periodo(const FiltroLivro& f, QVariantList& valores)
{
    // Adds its two dates to `valores` during the call, so it has to be called when the values of
    // every earlier marker are already in the list. Without a valid end date the period is the
    // single start day.
    valores << f.inicio << (f.fim.isValid() ? f.fim : f.inicio);
    return f.porVencimento ? QStringLiteral("(DTCOMPENSACAO2 BETWEEN ? AND ?) ") : QStringLiteral("(DTMOVIMENTO BETWEEN ? AND ?) ");
}

} // namespace

namespace {

// The book's rows read from the tables themselves, with the columns of the movements view that the
// book's list and printouts read, of the same names and meaning. The view joins a dozen tables for
// every movement (its union of moved-away rows first, then each look-up); here each branch picks
// its rows through the movements' indexes, and each look-up is made once, above the branches, and
// only for a row that has its key (an outer join on an empty key still walks the index, once per
// row and table). The statement stays short enough for the support page's log of it.
//  - `ondeMovimento`: the movements where they lie (M the movement, CH its live cheque), one
//    condition per branch, each read through its own index;
//  - `ondeTransferido`: the rows of cheques and cards moved away from an account, shown there as
//    "TRANSFERIDO" on the day of the move (T the move, M the movement, CH its live cheque), ""
//    for none;
//  - `semBanco`: whether the row's account has no bank (its balance date is then the movement's),
//    on M's account (or, for the moved-away rows, on the account left: `semBancoTransferido`).
QString linhasDoLivro(const QStringList& ondeMovimento, const QString& ondeTransferido, const QString& semBanco, const QString& semBancoTransferido)
{
    // Each branch hands up its rows' own columns, its live cheque's and its payment form's; the
    // look-ups of the other tables are made once, above the branches.
    const auto ramo = [](const QString& conta, const QString& data, const QString& compensacao, const QString& letra, const QString& deposito,
                         const QString& destino, const QString& contaSemBanco) {
        // The due date in order of preference: the compensation date, else the due date of the
        // live cheque, else the row's own date. The rest of the document's SQL uses the same
        // order.
        const QString vencimento = QStringLiteral("COALESCE(%1, CH.DTVENCIMENTO, %2)").arg(compensacao, data);
        // Both kinds of branch are built by this one lambda because UNION ALL needs the same
        // columns in the same order; a new column belongs here and in the outer SELECT. DTSALDO
        // takes the row's own date when %5 holds (no bank) and the due date otherwise. The seven
        // texts are replaced in one pass, so a percent sign inside one of them is not mistaken for
        // a marker.
        return QStringLiteral("SELECT M.ID_CAIXAMOVIMENTO, %1 AS CODCAIXA, M.ID_CHEQUE, M.ID_CONTA, %2 AS ID_DEPOSITO, %3 AS DTMOVIMENTO, %4 AS DTCOMPENSACAO2, "
                              "IIF(%5, %3, %4) AS DTSALDO, CAST(%6 AS CHAR(1)) AS LETRASTATUS, %7 AS DESTINO, M.TIPO AS LETRATIPO, M.VALOR AS VALORREAL, "
                              "M.HISTORICO AS HISCAIXA, M.DOCUMENTO, M.CODFLUXOCAIXA, M.ID_USUARIO, M.CONFERIDO, M.ORIGEM, M.ID_CHEQUETROCO, M.VALORTROCO, "
                              "M.CODCAIXAANTERIOR, M.ID_MOVIMENTOORIGEMDESTINO, M.TIPOOPERACAO, CH.ID_CHEQUE AS CHEQUEVIVO, CH.NUMERO AS NUMEROCHEQUE, "
                              "CH.HISTORICO AS HISCHEQUE, CH.OBSERVACAO AS OBSERVACAOCHEQUE, CH.ID_CLIFOR AS CLIFORCHEQUE, FP.NOME AS NOMEFORMAPAGTO, "
                              "FP.CODESPECIE")
            .arg(conta, deposito, data, vencimento, contaSemBanco, letra, destino);
    };
    // The cheque's state is tested in the join, not in the WHERE clause, so a movement whose
    // cheque has state 'E' still shows, just without cheque data. The separate IS NULL test is
    // needed because NULL <> 'E' is not true in SQL.
    const QString juncoes = QStringLiteral(" LEFT JOIN CNT_CHEQUE CH ON M.ID_CHEQUE IS NOT NULL AND CH.ID_CHEQUE = M.ID_CHEQUE AND (CH.STATUS IS NULL OR CH.STATUS <> 'E') "
                                           "LEFT JOIN GER_FORMAPAGAMENTO FP ON FP.CODFORMAPAGAMENTO = M.CODFORMAPAGAMENTO WHERE ");
    // The branches are joined in this order, movements first and moved-away rows last, and the
    // bound values have to arrive in the same order.
    QStringList ramos;
    for (const QString& onde : ondeMovimento)
        ramos << ramo(QStringLiteral("M.CODCAIXA"), QStringLiteral("M.DTMOVIMENTO"), QStringLiteral("M.DTCOMPENSACAO"), QStringLiteral("M.STATUS"),
                      QStringLiteral("M.ID_DEPOSITO"), QStringLiteral("CAST(NULL AS INTEGER)"), semBanco) +
                     QStringLiteral(" FROM CXA_CAIXAMOVIMENTO M") + juncoes + onde;
    // A moved-away row is shown under T.ID_CAIXAORIGEM, the account it left, with the fixed letter
    // 'F'. Its compensation is passed as NULL, since that belongs to the row where it now lies;
    // the due date therefore falls back to the cheque's or to the day of the move.
    if (!ondeTransferido.isEmpty())
        ramos << ramo(QStringLiteral("T.ID_CAIXAORIGEM"), QStringLiteral("COALESCE(T.DATA, M.DTMOVIMENTO)"), QStringLiteral("CAST(NULL AS DATE)"),
                      QStringLiteral("'F'"), QStringLiteral("CAST(NULL AS INTEGER)"), QStringLiteral("T.ID_CAIXADESTINO"), semBancoTransferido) +
                     QStringLiteral(" FROM CXA_CAIXACHEQUETRANSF T JOIN CXA_CAIXAMOVIMENTO M ON M.ID_CAIXAMOVIMENTO = T.ID_CAIXAMOVIMENTO") + juncoes +
                     ondeTransferido;
    // `chave` must name the column of L that the subquery looks up by, because the test for NULL
    // is what spares the look-up.
    const auto porChave = [](const char* chave, const QString& consulta) {
        return QStringLiteral("IIF(L.%1 IS NULL, NULL, (%2))").arg(QLatin1String(chave), consulta);
    };
    // Still contains a %1 for the column wanted, DUPLICATA or NOSSONUMERO. It is filled before the
    // text is handed to porChave, which has markers of its own.
    const QString conta = QStringLiteral("SELECT CT.%1 FROM CNT_CONTA CT WHERE CT.ID_CONTA = L.ID_CONTA");
    const QString destino = porChave("DESTINO", QStringLiteral("SELECT K.NOME FROM CXA_CAIXA K WHERE K.CODCAIXA = L.DESTINO"));
    // The outer SELECT turns letters into words and gives amounts their sign. An exit of 100 has
    // VALORREAL 100, VALOR -100, VALORSAIDA 100 and VALORENTRADA NULL; an entry of 100 has VALOR
    // 100 and VALORENTRADA 100. The result is a parenthesised table already named L, ready to
    // stand after FROM.
    return QStringLiteral(
               "(SELECT L.ID_CAIXAMOVIMENTO, L.CODCAIXA, L.ID_CHEQUE, L.ID_CONTA, L.ID_DEPOSITO, L.DTMOVIMENTO, L.DTCOMPENSACAO2, L.DTSALDO, "
               "CAST(TRIM(CASE L.LETRASTATUS WHEN 'C' THEN 'COMPENSADO' WHEN 'N' THEN 'NAO COMPENSADO' WHEN 'P' THEN 'PENDENTE' "
               "WHEN 'R' THEN 'REJEITADO' WHEN 'T' THEN 'ESTORNADO' WHEN 'E' THEN 'ESTORNO' WHEN 'X' THEN 'EXCLUIDO' WHEN 'F' THEN 'TRANSFERIDO' "
               "ELSE '' END) AS VARCHAR(15)) AS STATUS, L.LETRASTATUS, CAST(IIF(L.LETRATIPO = 'E', 'ENTRADA', 'SAIDA') AS VARCHAR(7)) AS TIPO, "
               "L.LETRATIPO, IIF(L.LETRATIPO = 'E', L.VALORREAL, -L.VALORREAL) AS VALOR, L.VALORREAL, IIF(L.LETRATIPO = 'E', L.VALORREAL, NULL) AS VALORENTRADA, "
               "IIF(L.LETRATIPO = 'S', L.VALORREAL, NULL) AS VALORSAIDA, COALESCE(L.HISCHEQUE, L.HISCAIXA) AS HISTORICO, L.HISCAIXA, L.DOCUMENTO, "
               "COALESCE(L.DOCUMENTO, ") +
           porChave("ID_CONTA", conta.arg(QStringLiteral("DUPLICATA"))) +
           QStringLiteral(") AS NUMDOCUMENTO, IIF(L.CHEQUEVIVO IS NOT NULL, 'CH: ' || COALESCE(L.NUMEROCHEQUE, ''), L.NOMEFORMAPAGTO) AS FORMAPAGTO, "
                          "L.NOMEFORMAPAGTO, CAST(TRIM(CASE L.CODESPECIE WHEN 1 THEN 'DINHEIRO' WHEN 2 THEN 'CHEQUE' WHEN 3 THEN 'CARTAO DÉBITO' "
                          "WHEN 4 THEN 'CARTAO CRÉDITO' WHEN 5 THEN 'TICKET' WHEN 6 THEN 'OUTROS' END) AS VARCHAR(15)) AS ESPECIE, ") +
           porChave("CODFLUXOCAIXA", QStringLiteral("SELECT FC.NOME FROM CNT_TIPOFLUXOCAIXA FC WHERE FC.CODFLUXOCAIXA = L.CODFLUXOCAIXA")) + QStringLiteral(" AS FLUXOCAIXA, COALESCE(") +
           porChave("CLIFORCHEQUE", QStringLiteral("SELECT F.NOME FROM CLF_CLIFOR F WHERE F.ID_CLIFOR = L.CLIFORCHEQUE")) + QStringLiteral(", ") +
           porChave("ID_CONTA", QStringLiteral("SELECT F.NOME FROM CNT_CONTA CT JOIN CLF_CLIFOR F ON F.ID_CLIFOR = CT.ID_CLIFOR WHERE CT.ID_CONTA = L.ID_CONTA")) +
           QStringLiteral(") AS NOMECLIFOR, ") +
           porChave("ID_CONTA", conta.arg(QStringLiteral("NOSSONUMERO"))) +
           QStringLiteral(" AS NOSSONUMERO, L.CONFERIDO, CASE WHEN L.ID_CHEQUETROCO > 0 THEN (SELECT TR.OBSERVACAO FROM CNT_CHEQUE TR "
                          "WHERE TR.ID_CHEQUE = L.ID_CHEQUETROCO) WHEN L.VALORTROCO > 0 AND L.HISCHEQUE IS NULL THEN L.OBSERVACAOCHEQUE END AS OBSCHEQUE, "
                          "IIF(L.LETRASTATUS = 'F', 'TRANSFERIDO P/' || COALESCE(") +
           destino + QStringLiteral(", ''), NULL) AS OBSTRANSF, ") +
           porChave("ID_USUARIO", QStringLiteral("SELECT U.APELIDO FROM USR_FUNCIONARIO U WHERE U.ID_FUNCIONARIO = L.ID_USUARIO")) +
           QStringLiteral(" AS USUARIO_BAIXA, L.ORIGEM, COALESCE(") + destino + QStringLiteral(", ") +
           porChave("CODCAIXAANTERIOR", QStringLiteral("SELECT K.NOME FROM CXA_CAIXA K WHERE K.CODCAIXA = L.CODCAIXAANTERIOR")) + QStringLiteral(", ") +
           porChave("ID_MOVIMENTOORIGEMDESTINO", QStringLiteral("SELECT K.NOME FROM CXA_CAIXAMOVIMENTO PAR JOIN CXA_CAIXA K ON K.CODCAIXA = PAR.CODCAIXA "
                                                 "WHERE PAR.ID_CAIXAMOVIMENTO = L.ID_MOVIMENTOORIGEMDESTINO")) +
           QStringLiteral(") AS CXORIGEMDESTINO, L.TIPOOPERACAO FROM (") + ramos.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") L) L");
}

// The direction and state pieces on the movement's letters (M), and whether moved-away rows show.
QString direcaoEEstadoDoMovimento(const FiltroLivro& f)
{
    QStringList tipos;
    if (f.entrada) tipos << QStringLiteral("'E'");
    if (f.saida) tipos << QStringLiteral("'S'");
    QStringList letras;
    if (f.compensado) letras << QStringLiteral("'C'");
    if (f.naoCompensado) letras << QStringLiteral("'N'");
    // The 'E' here is a state (ESTORNO) and has nothing to do with the 'E' for ENTRADA in `tipos`;
    // the two letters are compared with different columns.
    if (f.estorno) letras << QStringLiteral("'T'") << QStringLiteral("'E'") << QStringLiteral("'X'");
    if (f.pendente) letras << QStringLiteral("'P'");
    if (f.rejeitado) letras << QStringLiteral("'R'");
    // An empty IN () is not valid SQL, so an empty choice becomes a condition that is false for
    // every row.
    if (tipos.isEmpty() || letras.isEmpty()) return QStringLiteral("1 = 0");
    // Members of a group have ID_DEPOSITO filled and are left out: the group's own row carries
    // their total, and showing both would count the money twice.
    return QStringLiteral("M.TIPO IN (") + tipos.join(QLatin1Char(',')) + QStringLiteral(") AND M.STATUS IN (") + letras.join(QLatin1Char(',')) +
           QStringLiteral(") AND M.ID_DEPOSITO IS NULL");
}

QString direcaoDoTransferido(const FiltroLivro& f)
{
    QStringList tipos;
    if (f.entrada) tipos << QStringLiteral("'E'");
    if (f.saida) tipos << QStringLiteral("'S'");
    // An empty text makes the callers leave the whole moved-away branch out of the statement.
    if (tipos.isEmpty() || !f.transferido) return QString();
    return QStringLiteral("M.TIPO IN (") + tipos.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

// Two shapes of statement come out of here. One account with a valid start date gets conditions
// shaped for the account's indexes; any other filter gets a single general condition. Both show
// the same kinds of rows: those of the period, pending and rejected ones of any date, and on
// request older ones that are not compensated. Pieces of text and their values are collected side
// by side, so a change to one needs the matching change to the other.
ComandoLivro MontaFiltroLivro(const FiltroLivro& f)
{
    ComandoLivro c;
    const QString estado = direcaoEEstadoDoMovimento(f);
    const QString transferido = direcaoDoTransferido(f);
    // Without a valid end date the period is the start day alone, as in periodo.
    const QDate fim = f.fim.isValid() ? f.fim : f.inicio;
    const QString conta = f.codCaixa > 0 ? QStringLiteral("M.CODCAIXA = ? AND ") : QString();
    const QString contaQueDeixou = f.codCaixa > 0 ? QStringLiteral("T.ID_CAIXAORIGEM = ? AND ") : QString();
    const QString vencimento = QStringLiteral("COALESCE(M.DTCOMPENSACAO, CH.DTVENCIMENTO, M.DTMOVIMENTO)");
    // Whether the account has a bank: known beforehand for one account, else read per row.
    QString semBanco = QStringLiteral("(SELECT K.CODBANCO FROM CXA_CAIXA K WHERE K.CODCAIXA = M.CODCAIXA) IS NULL");
    QString semBancoTransferido = QStringLiteral("(SELECT K.CODBANCO FROM CXA_CAIXA K WHERE K.CODCAIXA = T.ID_CAIXAORIGEM) IS NULL");
    // With one account the question is answered once and enters the SQL as a constant, 1 = 0 for a
    // bank and 1 = 1 for none, instead of a subquery per row. An account that is not found counts
    // as having no bank.
    if (f.codCaixa > 0) {
        QSqlQuery b = executa(QStringLiteral("SELECT CODBANCO FROM CXA_CAIXA WHERE CODCAIXA = ?"), {f.codCaixa});
        semBanco = semBancoTransferido = b.next() && !b.value(0).isNull() ? QStringLiteral("1 = 0") : QStringLiteral("1 = 1");
    }
    // The date on which a row counts for the balance: its own date on an account without a bank,
    // its due date on one with a bank. DataSaldoMovimento states the same rule for other
    // statements.
    const QString saldo = QStringLiteral("IIF(") + semBanco + QStringLiteral(", M.DTMOVIMENTO, ") + vencimento + QLatin1Char(')');
    // Markers are positional, and the movement branches stand before the moved-away branch in the
    // text. Two lists let each part be filled when it is built and still be joined in the right
    // order at the end.
    QVariantList valoresMovimento, valoresTransferido;
    QStringList ondeMovimento;
    QString ondeTransferido;
    if (f.codCaixa > 0 && f.inicio.isValid()) {
        // One account: the period's rows through the account's date indexes, and the rows shown
        // whatever their date (pending and rejected, and with the carry the not-compensated ones
        // that count before the start) through its state index, leaving out the period's rows (so
        // no row comes twice). One condition joining them by OR on the date would read every
        // movement the account ever had.
        const QString data = f.porVencimento ? vencimento : QStringLiteral("M.DTMOVIMENTO");
        QStringList letras;
        if (f.pendente) letras << QStringLiteral("'P'");
        if (f.rejeitado) letras << QStringLiteral("'R'");
        // The carry needs both ticks. Without naoCompensado the state condition would discard the
        // 'N' rows again.
        const bool carrega = f.abertosAnteriores && f.naoCompensado;
        if (carrega) letras << QStringLiteral("'N'");
        // With no letters this text would hold an empty IN (). It is used only where `letras`, or
        // the `qualquerData` made from it, is not empty.
        const QString estados = QStringLiteral("M.STATUS IN (") + letras.join(QLatin1Char(',')) + QLatin1Char(')');
        QString qualquerData;   // the rows of any date, their values in `valoresQualquerData`
        QVariantList valoresQualquerData;
        if (!letras.isEmpty()) {
            // For a period from the 10th to the 20th, a pending row of the 5th comes in here and
            // one of the 15th is left to the period's own condition. An 'N' row must also have a
            // balance date up to the start. Adding 0 leaves the date unchanged but keeps Firebird
            // from choosing a date index for this part, which is meant to run through the state
            // index.
            qualquerData = estados + (carrega ? QStringLiteral(" AND (M.STATUS <> 'N' OR ") + saldo + QStringLiteral(" <= ?)") : QString()) +
                           QStringLiteral(" AND (") + data + QStringLiteral(" IS NULL OR ") + data + QStringLiteral(" + 0 < ? OR ") + data +
                           QStringLiteral(" + 0 > ?)");
            // This value goes in first because the carry's marker stands before the two period
            // markers in the text.
            if (carrega) valoresQualquerData << f.inicio;
            valoresQualquerData << f.inicio << fim;
        }
        QStringList partes;
        if (!f.porVencimento) {
            partes << QStringLiteral("(M.CODCAIXA = ? AND M.DTMOVIMENTO BETWEEN ? AND ?)");
            valoresMovimento << f.codCaixa << f.inicio << fim;
            // A second branch, not an OR. The two cannot share a row, since `qualquerData`
            // excludes the period, so UNION ALL needs no removal of duplicates.
            if (!qualquerData.isEmpty()) {
                partes << QStringLiteral("(M.CODCAIXA = ? AND ") + qualquerData + QLatin1Char(')');
                valoresMovimento << f.codCaixa << valoresQualquerData;
            }
        } else {
            // By due date (the compensation, else the live cheque's due date, else the movement's
            // date) a row of the period is compensated in it, or not compensated at all: both read
            // through the account's compensation index, side by side with its state index for the
            // rows of any date, in one branch.
            QString indices = QStringLiteral("(M.CODCAIXA = ? AND M.DTCOMPENSACAO BETWEEN ? AND ?) OR (M.CODCAIXA = ? AND M.DTCOMPENSACAO IS NULL)");
            // The values follow the text from left to right: the account with both dates, the
            // account again for the NULL test, once more for the state test if there is one, and
            // only then the dates of `linhas`.
            valoresMovimento << f.codCaixa << f.inicio << fim << f.codCaixa;
            if (!qualquerData.isEmpty()) {
                indices += QStringLiteral(" OR (M.CODCAIXA = ? AND ") + estados + QLatin1Char(')');
                valoresMovimento << f.codCaixa;
            }
            // The index conditions merely narrow what is read; this one decides. A row without
            // compensation whose cheque is due on the 25th is found through the index even for a
            // period from the 10th to the 20th, and is dropped here unless `qualquerData` lets it
            // in.
            QString linhas = vencimento + QStringLiteral(" BETWEEN ? AND ?");
            valoresMovimento << f.inicio << fim;
            if (!qualquerData.isEmpty()) {
                linhas += QStringLiteral(" OR (") + qualquerData + QLatin1Char(')');
                valoresMovimento << valoresQualquerData;
            }
            partes << QStringLiteral("(") + indices + QStringLiteral(") AND (") + linhas + QLatin1Char(')');
        }
        // `estado` has no markers of its own, so adding it to each branch does not disturb the
        // order of the values.
        for (const QString& p : partes) ondeMovimento << p + QStringLiteral(" AND ") + estado;
        if (!transferido.isEmpty()) {
            // The moved-away row's due date leaves out the movement's compensation, just as
            // linhasDoLivro does for this branch; otherwise the filter and the date shown would
            // disagree.
            ondeTransferido = contaQueDeixou +
                              (f.porVencimento ? QStringLiteral("COALESCE(CH.DTVENCIMENTO, T.DATA, M.DTMOVIMENTO)") : QStringLiteral("COALESCE(T.DATA, M.DTMOVIMENTO)")) +
                              QStringLiteral(" BETWEEN ? AND ? AND ") + transferido;
            valoresTransferido << f.codCaixa << f.inicio << fim;
        }
    } else {
        // The account's marker opens the condition built below, so its value has to be the first
        // one.
        if (f.codCaixa > 0) valoresMovimento << f.codCaixa;
        // Pending and rejected rows show whatever their date; with the carry, so do not-compensated
        // rows that count before the start.
        QStringList data;
        // Without a valid start date there is no limit in time. The 1 = 1 then makes the
        // alternatives joined to it by OR irrelevant, and no date is bound.
        if (f.inicio.isValid()) {
            data << (f.porVencimento ? vencimento : QStringLiteral("M.DTMOVIMENTO")) + QStringLiteral(" BETWEEN ? AND ?");
            valoresMovimento << f.inicio << fim;
        } else {
            data << QStringLiteral("1 = 1");
        }
        if (f.pendente) data << QStringLiteral("M.STATUS = 'P'");
        if (f.rejeitado) data << QStringLiteral("M.STATUS = 'R'");
        // naoCompensado needs no test here, because `estado` is joined by AND and removes 'N' rows
        // when it is not ticked. Without a start date there is nothing older to carry.
        if (f.abertosAnteriores && f.inicio.isValid()) {
            data << QStringLiteral("(M.STATUS = 'N' AND ") + saldo + QStringLiteral(" <= ?)");
            valoresMovimento << f.inicio;
        }
        ondeMovimento << conta + estado + QStringLiteral(" AND (") + data.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        // Moved-away rows follow the period strictly; the exceptions for pending, rejected and
        // carried rows concern the movement where it lies now.
        if (!transferido.isEmpty()) {
            ondeTransferido = contaQueDeixou + transferido;
            if (f.codCaixa > 0) valoresTransferido << f.codCaixa;
            if (f.inicio.isValid()) {
                ondeTransferido += QStringLiteral(" AND ") +
                                   (f.porVencimento ? QStringLiteral("COALESCE(CH.DTVENCIMENTO, T.DATA, M.DTMOVIMENTO)") : QStringLiteral("COALESCE(T.DATA, M.DTMOVIMENTO)")) +
                                   QStringLiteral(" BETWEEN ? AND ?");
                valoresTransferido << f.inicio << fim;
            }
        }
    }
    c.fonte = linhasDoLivro(ondeMovimento, ondeTransferido, semBanco, semBancoTransferido);
    // The same order as the branches inside linhasDoLivro. Swapping the two lists would bind dates
    // to account markers.
    c.valores = valoresMovimento + valoresTransferido;
    return c;
}

// Filters by date alone: rows of any account and state come back, group members included, so a
// caller that sums them has to deal with ID_DEPOSITO itself. The dates appear twice because both
// the movement branch and the moved-away branch ask for them.
ComandoLivro LinhasDoPeriodo(const QDate& inicio, const QDate& fim)
{
    ComandoLivro c;
    c.fonte = linhasDoLivro({QStringLiteral("M.DTMOVIMENTO BETWEEN ? AND ?")}, QStringLiteral("COALESCE(T.DATA, M.DTMOVIMENTO) BETWEEN ? AND ?"),
                            QStringLiteral("(SELECT K.CODBANCO FROM CXA_CAIXA K WHERE K.CODCAIXA = M.CODCAIXA) IS NULL"),
                            QStringLiteral("(SELECT K.CODBANCO FROM CXA_CAIXA K WHERE K.CODCAIXA = T.ID_CAIXAORIGEM) IS NULL"));
    c.valores = {inicio, fim, inicio, fim};
    return c;
}

// Fills `condicao`, not `fonte`: a WHERE clause in the view's column names, to be put after a
// source that offers them. The values are added in the order of the markers: accounts, text,
// amounts, then the dates.
ComandoLivro MontaBuscaLancamentos(const BuscaLancamentos& b, const QList<int>& contas)
{
    ComandoLivro c;
    QStringList marcas;
    for (int k : contas) {
        marcas << QStringLiteral("?");
        c.valores << k;
    }
    // Without accounts the list becomes IN (NULL), which is valid SQL and matches nothing, so an
    // empty list finds no rows instead of those of every account. Adding 0 to ID_DEPOSITO keeps
    // its index out of the plan; group members are left out as in the book.
    QString s = QStringLiteral("WHERE (ID_DEPOSITO + 0 IS NULL) AND (CODCAIXA IN (") + (marcas.isEmpty() ? QStringLiteral("NULL") : marcas.join(QLatin1Char(',')))
                + QStringLiteral(")) ");
    const QString t = b.texto.trimmed();
    if (!t.isEmpty()) {
        // The text is found literally inside history, name or document.
        const QString padrao = QLatin1Char('%') + LiteralLike(t) + QLatin1Char('%');
        s += QStringLiteral(" AND (HISTORICO LIKE ? ESCAPE '\\' OR NOMECLIFOR LIKE ? ESCAPE '\\' OR NUMDOCUMENTO LIKE ? ESCAPE '\\') ");
        c.valores << padrao << padrao << padrao;
    }
    // Zero means no limit. The comparison is on VALORREAL, which has no sign, so an exit of 50 is
    // found by searching for 50 and not for -50.
    if (b.valor1 > Currency()) {
        s += QStringLiteral(" AND VALORREAL >= ?");
        c.valores << b.valor1.paraTextoSql(2);
    }
    if (b.valor2 > Currency()) {
        s += QStringLiteral(" AND VALORREAL <= ?");
        c.valores << b.valor2.paraTextoSql(2);
    }
    s += direcaoEEstado(b);
    // This must stay the last piece, because periodo adds its dates to the end of the values.
    s += QStringLiteral("AND (") + periodo(b, c.valores) + QStringLiteral(")");
    c.condicao = s;
    return c;
}

QString OrdemLivro(bool porVencimento)
{
    return porVencimento ? QStringLiteral("ORDER BY DTCOMPENSACAO2,NUMDOCUMENTO") : QStringLiteral("ORDER BY DTMOVIMENTO,NUMDOCUMENTO");
}

// Expects the movement under the alias M. The cheque is joined only while the movement has no
// compensation date: once it has one, DataCompensacaoMovimento stops there and the cheque's due
// date is not needed.
QString ChequeDoMovimento()
{
    return QStringLiteral("LEFT JOIN CNT_CHEQUE CH ON CH.ID_CHEQUE = M.ID_CHEQUE AND M.DTCOMPENSACAO IS NULL AND (CH.STATUS IS NULL OR CH.STATUS <> 'E')");
}

// Works only in a statement that also contains the join from ChequeDoMovimento, which supplies CH.
QString DataCompensacaoMovimento() { return QStringLiteral("COALESCE(M.DTCOMPENSACAO, CH.DTVENCIMENTO, M.DTMOVIMENTO)"); }

// Needs the account's row under the alias C besides M and CH. This is the rule linhasDoLivro
// applies to DTSALDO.
QString DataSaldoMovimento() { return QStringLiteral("IIF(C.CODBANCO IS NULL, M.DTMOVIMENTO, ") + DataCompensacaoMovimento() + QLatin1Char(')'); }

// For a caller that already knows whether the account has a bank, so the statement needs no join
// to the account. For an account without one the cheque join is not needed either.
QString DataSaldoMovimento(bool contaComBanco) { return contaComBanco ? DataCompensacaoMovimento() : QStringLiteral("M.DTMOVIMENTO"); }

// --- day balances ------------------------------------------------------------------------------

QString SaldosGuardados(const QString& colunas, const QString& condicao)
{
    // The day totals lie in two tables, and CXA_SALDODIA_MOV holds changes not yet folded into the
    // other. Reading both gives the same sum before and after a fold. The condition is written
    // into both halves, so its markers occur twice and the values must pass through
    // ValoresSaldosGuardados. Neither half is a total by itself; callers have to SUM.
    return QStringLiteral("(SELECT ") + colunas + QStringLiteral(" FROM CXA_SALDODIA WHERE ") + condicao + QStringLiteral(" UNION ALL SELECT ") +
           colunas + QStringLiteral(" FROM CXA_SALDODIA_MOV WHERE ") + condicao + QStringLiteral(") S");
}

// Repeats the list for the second half of the union: account 5, base V and a date become 5, V,
// date, 5, V, date. Values for markers outside the union must not go through here.
QVariantList ValoresSaldosGuardados(const QVariantList& valores) { return valores + valores; }

// V stands for totals by due or compensation date, M for totals by movement date. A query has to
// name one of them, since the totals are kept under both.
QString BaseSaldo(bool porVencimento) { return porVencimento ? QStringLiteral("V") : QStringLiteral("M"); }

// Folds the waiting changes into the stored day totals to keep later reads short. It is
// housekeeping: skipping it does not change any balance read through SaldosGuardados.
void ConsolidaSaldosCaixa(int minimo)
{
    // Inside a caller's transaction the fold would become part of its work, and a fold refused by
    // another workstation would undo that work; the readers sum both tables anyway.
    if (Transacao::ativa(dmSYS->SQLConn)) return;
    if (minimo > 0) {
        // The inner FIRST stops the count at the threshold: with a minimum of 100 and 5000 rows
        // waiting, 100 are read. Fewer than the minimum means the fold can wait. A minimum of 0
        // skips the count and folds at once.
        QSqlQuery q = executa(QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST ") + QString::number(minimo) +
                              QStringLiteral(" 1 AS UM FROM CXA_SALDODIA_MOV)"));
        if (!q.next() || q.value(0).toInt() < minimo) return;
    }
    try {
        Transacao t(dmSYS->SQLConn);
        executa(QStringLiteral("EXECUTE PROCEDURE CXA_CONSOLIDA_SALDOS"));
        t.commit();
    } catch (const std::exception& e) {
        // Another workstation folded the same rows first: the balances read the same either way.
        if (!ConflitoDeGravacao(e)) throw;
    }
}

SaldoVivo SaldoVivoAte(int codCaixa, bool contaComBanco, const QDate& data)
{
    ConsolidaSaldosCaixa();
    // The two sums differ in scope: QTD counts movements of every state, while the amount takes
    // compensated and not-compensated ones only. A pending entry therefore raises `movimentos` and
    // leaves `saldo` alone. The date base follows the account, V with a bank and M without.
    QSqlQuery q = executa(QStringLiteral("SELECT SUM(QTD), SUM(IIF(STATUS IN ('C', 'N'), VALOR, 0)) FROM ") +
                              SaldosGuardados(QStringLiteral("QTD, STATUS, VALOR"), QStringLiteral("CODCAIXA = ? AND BASE = ? AND DIA <= ?")),
                          ValoresSaldosGuardados({codCaixa, BaseSaldo(contaComBanco), data}));
    SaldoVivo s;
    if (q.next()) {
        s.movimentos = q.value(0).toInt();
        s.saldo = moeda(q.value(1));
    }
    return s;
}

Currency SaldoAte(int codCaixa, const QDate& data, bool porVencimento)
{
    ConsolidaSaldosCaixa();
    // Counts compensated movements only and includes the whole day `data`. The caller chooses the
    // date base here, where SaldoVivoAte derives it from the account.
    QSqlQuery q = executa(QStringLiteral("SELECT SUM(VALOR) FROM ") +
                              SaldosGuardados(QStringLiteral("VALOR"), QStringLiteral("CODCAIXA = ? AND BASE = ? AND STATUS = 'C' AND DIA <= ?")),
                          ValoresSaldosGuardados({codCaixa, BaseSaldo(porVencimento), data}));
    return q.next() ? moeda(q.value(0)) : Currency();
}

SaldosPeriodo SaldosDoPeriodo(int codCaixa, const QDate& inicio, const QDate& fim, bool porVencimento)
{
    ConsolidaSaldosCaixa();
    // One read gives both balances. With 100 compensated before the start and 30 within the
    // period, `anterior` is 100 and `atual` 130. Days after the end are already excluded by the
    // condition.
    QSqlQuery q = executa(QStringLiteral("SELECT SUM(IIF(DIA < ?, VALOR, 0)), SUM(VALOR) FROM ") +
                              SaldosGuardados(QStringLiteral("DIA, VALOR"), QStringLiteral("CODCAIXA = ? AND BASE = ? AND STATUS = 'C' AND DIA <= ?")),
                          QVariantList{inicio} + ValoresSaldosGuardados({codCaixa, BaseSaldo(porVencimento), fim}));
    SaldosPeriodo s;
    if (q.next()) {
        s.anterior = moeda(q.value(0));
        s.atual = moeda(q.value(1));
    }
    return s;
}

namespace {

// leLinha reads these columns by position, 0 to 21. A column added or moved here must be added or
// moved there as well.
const QString ColunasLinha = QStringLiteral(
    "ID_CAIXAMOVIMENTO, CODCAIXA, NOMECAIXA, STATUS, LETRASTATUS, TIPO, TIPOOPERACAO, ID_CHEQUE, ID_CONTA, ID_DEPOSITO, "
    "ID_ORIGEMDESTINO, CODCAIXAANTERIOR, CODCXORIGEMDESTINO, CODFORMAPAGAMENTO, CXORIGEMDESTINO, NUMDOCUMENTO, ESPECIE, "
    "CAIXARESPONSAVEL, ORIGEM, TIPOCHEQUE, DTMOVIMENTO, VALOR");

LinhaLivro leLinha(const QSqlQuery& q)
{
    LinhaLivro l;
    l.id = q.value(0).toInt();
    l.codCaixa = q.value(1).toInt();
    l.nomeCaixa = q.value(2).toString().trimmed();
    l.status = q.value(3).toString().trimmed();
    l.letra = q.value(4).toString().trimmed();
    l.tipo = q.value(5).toString().trimmed();
    // A NULL kind becomes -1 so that it stays apart from kind 0. For the other numbers a NULL
    // reads as 0, which this code takes as no link.
    l.operacao = q.value(6).isNull() ? -1 : q.value(6).toInt();
    l.idCheque = q.value(7).toInt();
    l.idConta = q.value(8).toInt();
    l.idDeposito = q.value(9).toInt();
    l.idOrigemDestino = q.value(10).toInt();
    l.codCaixaAnterior = q.value(11).toInt();
    l.codCxOrigemDestino = q.value(12).toInt();
    l.codFormaPagamento = q.value(13).toInt();
    l.cxOrigemDestino = q.value(14).toString().trimmed();
    l.documento = q.value(15).toString().trimmed();
    l.especie = q.value(16).toString().trimmed();
    l.caixaResponsavel = q.value(17).toString().trimmed();
    l.origem = q.value(18).toString().trimmed();
    l.tipoCheque = q.value(19).toString().trimmed();
    l.dtMovimento = q.value(20).toDate();
    l.valor = moeda(q.value(21));
    return l;
}

} // namespace

// Returns a row with id 0 when nothing matches, which callers test before going on.
LinhaLivro LeLinhaLivro(int id, int transferidoDe)
{
    // The movement itself; a cheque or card moved away also has a row under each account it left.
    QSqlQuery q = transferidoDe > 0
                      ? executa(QStringLiteral("SELECT %1 FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE ID_CAIXAMOVIMENTO = ? AND CODCAIXA = ? "
                                               "AND LETRASTATUS = 'F'")
                                    .arg(ColunasLinha),
                                {id, transferidoDe})
                      : executa(QStringLiteral("SELECT %1 FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE ID_CAIXAMOVIMENTO = ? AND LETRASTATUS <> 'F'")
                                    .arg(ColunasLinha),
                                {id});
    return q.next() ? leLinha(q) : LinhaLivro();
}

// The result follows the order of `ids`, but an id without a row is dropped, so it can be shorter
// and must not be matched to `ids` by position.
QList<LinhaLivro> LeLinhasLivro(const QList<int>& ids, const QList<int>& transferidoDe, int codCaixaLivro)
{
    // The same reads as LeLinhaLivro, each statement prepared once for the whole selection.
    QList<LinhaLivro> r;
    std::optional<ComandoPreparado> vivo, transferido;
    for (int id : ids) {
        // Only a row picked from one account's book can stand for a moved-away one. Without an
        // account the movement itself is read, even if its id is in `transferidoDe`.
        const bool deixou = codCaixaLivro > 0 && transferidoDe.contains(id);
        std::optional<ComandoPreparado>& c = deixou ? transferido : vivo;
        // Each of the two statements is prepared the first time it is needed, so a selection
        // without moved-away rows prepares just one.
        if (!c)
            c.emplace(dmSYS->SQLConn, deixou ? QStringLiteral("SELECT %1 FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE ID_CAIXAMOVIMENTO = ? AND CODCAIXA = ? "
                                                              "AND LETRASTATUS = 'F'")
                                                   .arg(ColunasLinha)
                                             : QStringLiteral("SELECT %1 FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE ID_CAIXAMOVIMENTO = ? AND LETRASTATUS <> 'F'")
                                                   .arg(ColunasLinha));
        QSqlQuery& q = deixou ? c->executa({id, codCaixaLivro}) : c->executa({id});
        if (q.next()) r << leLinha(q);
    }
    return r;
}

// --- checks ------------------------------------------------------------------------------------

QString ValidaOperacao(const QString& regra, const LinhaLivro* atual, int selecionados)
{
    auto e = [&](std::initializer_list<const char*> regras) {
        for (const char* r : regras)
            if (regra == QLatin1String(r)) return true;
        return false;
    };
    int trocos = 0;
    // An empty answer permits the operation, and the first rule that fails supplies the message.
    // The order matters: the state tests further down rely on the selection tests having passed,
    // and the tests at the end assume a live row. An unknown `regra` is not refused as such; it
    // just meets fewer tests.
    if (atual && atual->id) {
        QSqlQuery q = executa(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXACHEQUETROCO WHERE ID_CAIXAMOVIMENTO = ?"), {atual->id});
        trocos = q.next() ? q.value(0).toInt() : 0;
    }
    if (trocos >= 1 && e({"ALTERAR", "EXCLUIR", "STATUS"}))
        return QStringLiteral("Este cheque está vinculado à um Troco/Cheque!\nVisualize o histórico da baixa nos dados do cheque!");
    if (!atual || !atual->id || selecionados < 1) return QStringLiteral("Não há lançamento selecionado!");
    const LinhaLivro& l = *atual;
    if (selecionados > 1 && e({"ALTERAR", "HISTORICO", "EXCLUIR", "CHEQUE", "CCUSTO"})) return QStringLiteral("Selecione apenas um lançamento!");
    // Looking at the history or the cheque stays possible for a row that has moved away; anything
    // that would change it has to start from the account where it now lies.
    if (l.status == QLatin1String("TRANSFERIDO") && !e({"HISTORICO", "CHEQUE"}))
        return QStringLiteral("Este lançamento foi TRANSFERIDO para outro caixa!");
    if (l.documento == QLatin1String("TROCO/CH") && e({"ALTERAR", "EXCLUIR"})) return QStringLiteral("Este lançamento está vinculado à uma baixa!");
    // The two viewing rules end here, so they work on deleted and reversed rows too.
    if (e({"HISTORICO", "CHEQUE"})) return QString();
    if (l.status == QLatin1String("EXCLUIDO")) return QStringLiteral("Este lançamento já foi excluído!");
    if (l.status == QLatin1String("ESTORNO")) return QStringLiteral("Este lançamento é um Estorno!");
    if (l.status == QLatin1String("ESTORNADO")) return QStringLiteral("Este lançamento já foi Estornado!");
    if (regra == QLatin1String("DEPOSITO") && l.operacao == OperacaoCaixa::Deposito) return QStringLiteral("Este lançamento é um depósito!");
    if (regra == QLatin1String("DESCONTO") && l.operacao == OperacaoCaixa::DescontoCheques) return QStringLiteral("Este lançamento é um desconto!");
    if (e({"DEPOSITO", "DESCONTO", "PAGAR"})) {
        // A received cheque is recognised by having a cheque, not being an exit, and being no
        // product of another operation: kind 0 or none. Deposits and groups carry higher kinds and
        // cannot be gathered again.
        if (l.operacao <= 0 && l.idCheque > 0 && !l.tipo.startsWith(QLatin1Char('S'))) return QString();
        return QStringLiteral("Operação Válida somente para \"Cheques Recebidos\" !");
    }
    if (regra == QLatin1String("CCUSTO")) return QString();
    if (regra == QLatin1String("TRANSFERIR")) {
        // The same test as for a deposit, except that cards may move as well. Their species begins
        // with CART for both debit and credit.
        if (l.operacao > 0 || l.tipo.startsWith(QLatin1Char('S')) || (l.idCheque <= 0 && !l.especie.startsWith(QLatin1String("CART"))))
            return QStringLiteral("Transferência válida somente para \"Cheques Recebidos\" ou \"Cartões\" !");
        return QString();
    }
    // Kinds 7 and 8 are groups: they may be deleted, which releases their members, but not edited,
    // since their amount is the sum of those members.
    if (regra == QLatin1String("ALTERAR") && (l.operacao == 7 || l.operacao == 8))
        return QStringLiteral("Alteração de agrupamento não permitida! \nVocê tem a opção de desfazê-lo através do botão \"excluir\".\n\n"
                              "Neste caso os cartões vinculados ao agrupamento voltam automaticamente!\n\n"
                              "Para ver os cartões vinculados clique no botão \"histórico\".");
    // Only the three changing rules have further conditions below.
    if (!e({"ALTERAR", "EXCLUIR", "STATUS"})) return QString();
    if (e({"ALTERAR", "EXCLUIR"}) && l.operacao == 6 && l.codCxOrigemDestino > 0)
        return QStringLiteral("Este lançamento está vinculado à uma transferência para\npagamento com cheques de terceiros.");
    if (regra == QLatin1String("ALTERAR") && l.operacao == 6)
        return QStringLiteral("Não é permitido alteração de Transferência para\npagamento com cheques de terceiros.\n\n"
                              "Porém a opção \"Excluir\" pode ser acionada para\ndesfazer a Transferência.");
    // A rejected row can change state only if it came from another account, which CODCAIXAANTERIOR
    // records.
    if (regra == QLatin1String("STATUS") && l.status == QLatin1String("REJEITADO") && l.codCaixaAnterior <= 0)
        return QStringLiteral("Só é permitido alterar o Status de um lançamento \"REJEITADO\"\nse for transferência de Cheques ou Cartões!\n\n"
                              "As opções de Alteração e Exclusão podem ser acionadas.");
    // The instalment was settled together with this movement, so the settlement has to be
    // cancelled first. A change of state is not stopped here, as atualizaCompensacao carries the
    // date over to the instalment.
    if (e({"ALTERAR", "EXCLUIR"}) && l.idConta > 0)
        return QStringLiteral("Este lançamento está vinculado à uma conta!\n\nPara efetuar alterações ou exclusões é necessário\n"
                              "cancelar a baixa desta conta!");
    if (regra == QLatin1String("ALTERAR") && l.operacao == OperacaoCaixa::Deposito && l.especie == QLatin1String("CHEQUE"))
        return QStringLiteral("Este lançamento está vinculado à cheque(s) depositado(s)!\n\nPara desfazer use a opção \"Excluir\".\n\n"
                              "Para visualizar os cheques vinculados use a opção \"Histórico\".");
    // CAIXARESPONSAVEL 'N' marks the side written on behalf of another account. It may not be
    // edited, but deleting is left open, and ExcluiLancamento then changes the state of the other
    // side.
    if (regra == QLatin1String("ALTERAR") && l.caixaResponsavel == QLatin1String("N"))
        return QStringLiteral("Este lançamento foi originado pela Conta/Caixa:\n") + l.cxOrigemDestino
               + QStringLiteral("!\n\nQuaisquer alterações serão feitas somente pela\nConta/Caixa que efetuou o lançamento!\n\n"
                                "Caso este lançamento não seja aceito poderá ser excluído,\nlembrando que na Conta/Caixa origem o seu Status será\n"
                                "alterado para PENDENTE.");
    // This side made the entry, so it stays free as long as the partner is still pending or
    // already deleted. The partner's letter is read at this moment, because `atual` knows only its
    // own.
    if (e({"ALTERAR", "EXCLUIR"}) && l.caixaResponsavel == QLatin1String("S") && l.idOrigemDestino > 0) {
        const QString letra = letraAtual(l.idOrigemDestino);
        if (letra != QLatin1String("P") && letra != QLatin1String("X"))
            return QStringLiteral("Este lançamento já foi aceito pela Conta/Caixa:\n") + l.cxOrigemDestino
                   + QStringLiteral("!\n\nPara efetuar alterações ou exclusões é necessário\nvoltá-la para Pendente na Conta/Caixa Destino!");
    }
    return QString();
}

QString ValidaDataConta(const QDate& data, int diasAnterior, int diasPosterior)
{
    const QDate hoje = DataServidor();
    // Both ends count. On the 10th, with 5 days back and 2 ahead, dates from the 5th to the 12th
    // pass. The server's date is used, so a wrong clock on the workstation does not shift the
    // window.
    if (data.isValid() && data >= hoje.addDays(-diasAnterior) && data <= hoje.addDays(diasPosterior)) return QString();
    return QStringLiteral("Impossível alterações nesta Data para esta Conta/Caixa!\n\nConfira os dados no cadastro da Conta/Caixa!");
}

QString ValidaSelecao(const QString& tipo, const QList<LinhaLivro>& selecao)
{
    // Stops at the first row that does not fit. An empty selection passes, since the loop does not
    // run. A `tipo` other than CHEQUE or CARTAO asks only that the states agree with that of the
    // first row.
    for (const LinhaLivro& l : selecao) {
        if (tipo == QLatin1String("CHEQUE")) {
            if (l.especie != QLatin1String("CHEQUE") || l.status != QLatin1String("NAO COMPENSADO"))
                return QStringLiteral("Válido somente para Cheques Não Compensados!");
        } else if (tipo == QLatin1String("CARTAO")) {
            if (!l.especie.startsWith(QLatin1String("CARTAO")) || l.status != QLatin1String("NAO COMPENSADO"))
                return QStringLiteral("Válido somente para Cartão Não Compensados!");
        } else if (l.status != selecao.first().status) {
            return QStringLiteral("Para mudar o status de vários lançamentos ao mesmo tempo é\nnecessário que os ítens selecionados tenham o "
                                  "mesmo tipo de Status!");
        }
    }
    return QString();
}

// --- hand-typed entries ------------------------------------------------------------------------

void ValidaLancamento(const LancamentoManual& l)
{
    // Kinds from Transferencia up to 4 move money between two accounts and need a destination. For
    // an entry or an exit the destination is optional.
    const bool comDestino = l.tipo >= TipoLancamento::Transferencia;
    if (l.tipo < 0 || l.tipo > 4 || l.valor <= Currency() || l.documento.trimmed().isEmpty() || l.historico.trimmed().isEmpty()
        || l.codCaixa <= 0 || l.codFormaPagamento <= 0 || (comDestino && l.codCaixaDestino <= 0))
        throw RecusaCaixa(QStringLiteral("Todos os campos desta janela são obrigatórios!"));
    const QDate hoje = DataServidor();
    if (!l.data.isValid() || l.data < hoje.addDays(-l.diasAnterior) || l.data > hoje.addDays(l.diasPosterior))
        throw RecusaCaixa(QStringLiteral("Impossível lançamento nesta Data para esta Conta/Caixa!\n\nConfira os dados no cadastro da Conta/Caixa!"));
    // A book on an account of type 6 skips the tests of chart account and cash flow.
    if (l.tipoCaixaLivro != 6) {
        // The chart account is demanded for a new entry or exit only. A transfer has none, and a
        // change (idMovimento set) may leave it out because the shares already stored are kept.
        if (!l.semPlano && !comDestino && l.idMovimento <= 0) {
            if (l.codPlanoConta <= 0) throw RecusaCaixa(QStringLiteral("Informe a Conta do Plano de Contas!"));
            QSqlQuery q = executa(QStringLiteral("SELECT NIVEL FROM GER_PLANOCONTA WHERE CODPLANOCONTA = ?"), {l.codPlanoConta});
            if (!q.next() || q.value(0).toString().trimmed() != QLatin1String("A"))
                throw RecusaCaixa(QStringLiteral("Conta do Plano de Contas não é Analítica!"));
        }
        if (ligado(QStringLiteral("CX_CAIXA_COM_FC")) && l.codFluxoCaixa <= 0) throw RecusaCaixa(QStringLiteral("Fluxo Caixa obrigatório!"));
    }
    // Opened from one account's book, an entry must touch that account on at least one side, or it
    // would vanish from the book it was typed in.
    if (l.codCaixaLivro > 0 && l.codCaixa != l.codCaixaLivro && l.codCaixaDestino != l.codCaixaLivro)
        throw RecusaCaixa(QStringLiteral("Um dos caixas tem que ser a Conta\\Caixa:\n") + l.nomeCaixaLivro);
    if (l.codCaixaDestino > 0 && l.codCaixaDestino == l.codCaixa)
        throw RecusaCaixa(QStringLiteral("A Conta\\Caixa não pode ser a mesma na Origem e no Destino!"));
    const bool cheque = especieDaForma(l.codFormaPagamento) == 2;
    if (cheque && l.numeroCheque.trimmed().isEmpty()) throw RecusaCaixa(QStringLiteral("Digite o nº do cheque!"));
    // A cheque that leaves is drawn on the origin account itself, so that account must be a bank
    // with a bank code and an owner: GravaLancamento copies both into the new cheque. A cheque
    // received needs neither.
    if (cheque && l.tipo != TipoLancamento::Entrada) {
        const Caixa origem = leCaixa(l.codCaixa);
        if (origem.tipo != 2 || origem.codBanco < 1 || origem.idCliFor < 1)
            throw RecusaCaixa(QStringLiteral("Código do Banco ou Código do Cliente não informado\nno cadastro da Conta/Caixa de Origem ou Destino!"));
    }
}

// Writes a new entry, or rewrites one when idMovimento is set. Inside the transaction the order
// follows the keys: the cheque first because the movements store its key, then the entry's own
// row, then the partner row pointing back to it, and last the shares of the chart of accounts.
// Validation and parameter reads come before, so a refused entry opens no transaction.
LancamentoGravado GravaLancamento(const LancamentoManual& l)
{
    ValidaLancamento(l);
    const bool pendente = ligado(QStringLiteral("CX_PENDENTE"));
    const bool comFluxo = ligado(QStringLiteral("CX_CAIXA_COM_FC"));
    const bool cheque = especieDaForma(l.codFormaPagamento) == 2;
    const Caixa origem = leCaixa(l.codCaixa);
    const Caixa destino = leCaixa(l.codCaixaDestino);
    return emTransacao([&] {
        LancamentoGravado g;
        // An entry that was paid by cheque before and still is keeps the same cheque row, so
        // whatever else refers to that cheque stays valid.
        if (cheque && l.idChequeAnterior > 0) {
            g.idCheque = l.idChequeAnterior;
            executa(QStringLiteral("UPDATE CNT_CHEQUE SET NUMERO = ?, VALOR = ?, DTEMISSAO = ?, DTVENCIMENTO = ? WHERE ID_CHEQUE = ?"),
                    {l.numeroCheque.trimmed().left(6), l.valor.arredondado(2).paraTextoSql(2), l.data, l.data, g.idCheque});
        } else if (cheque) {
            // Our own cheque for an exit or a withdrawal; the customer's cheque for an entry.
            g.idCheque = dmSYS->NovoCodigo(QStringLiteral("ID_CHEQUE"));
            // A cheque of our own is stored as P, with the account's branch, bank and owner, and
            // counts as written off on the entry's date. A received one is R, and those columns
            // stay NULL because the form does not ask for them.
            const bool proprio = l.tipo != TipoLancamento::Entrada;
            executa(QStringLiteral("INSERT INTO CNT_CHEQUE (ID_CHEQUE, TIPO, AGENCIA, CODBANCO, NUMERO, VALOR, DTBAIXA, DTEMISSAO, "
                                   "DTVENCIMENTO, ID_CLIFOR, HISTORICO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {g.idCheque, proprio ? QStringLiteral("P") : QStringLiteral("R"), proprio ? QVariant(origem.agencia) : nuloTexto(),
                     proprio ? inteiroOuNulo(origem.codBanco) : nuloInt(), l.numeroCheque.trimmed().left(6), l.valor.arredondado(2).paraTextoSql(2),
                     proprio ? QVariant(l.data) : nuloData(), l.data, l.data, proprio ? inteiroOuNulo(origem.idCliFor) : nuloInt(),
                     proprio ? QVariant(l.historico.toUpper().left(50)) : nuloTexto()});
        }
        // The state of the partner row. On an account other than the book's it waits as P when
        // CX_PENDENTE is on. Without a cheque the money is there at once, C. With a cheque it is
        // N, except for an entry on the book's own account, which is C: cash drawn by cheque is in
        // hand immediately.
        auto estado = [&](bool doLivro, bool entrada) {
            if (!doLivro && pendente) return QStringLiteral("P");
            if (!cheque) return QStringLiteral("C");
            if (doLivro && !entrada) return QStringLiteral("N");
            return doLivro ? QStringLiteral("C") : QStringLiteral("N");
        };
        NovoMovimento o;
        o.codCaixa = l.codCaixa;
        o.tipo = l.tipo == TipoLancamento::Entrada ? QStringLiteral("E") : QStringLiteral("S");
        const bool origemDoLivro = l.codCaixa == l.codCaixaLivro;
        o.responsavel = origemDoLivro ? QStringLiteral("S") : QStringLiteral("N");
        // The entry's own row follows a simpler rule than the partner: with a cheque it is N,
        // whether it goes in or out, unless the account is not the book's and has to accept it
        // first.
        o.status = !origemDoLivro && pendente ? QStringLiteral("P") : (cheque ? QStringLiteral("N") : QStringLiteral("C"));
        o.valor = l.valor;
        o.data = l.data;
        o.historico = l.historico.toUpper();
        o.documento = l.documento.toUpper();
        o.codForma = l.codFormaPagamento;
        o.operacao = l.tipo;
        o.idCheque = g.idCheque;
        o.codFluxo = l.codFluxoCaixa;
        o.idFuncionario = l.idFuncionario;
        Currency valorAnterior;
        if (l.idMovimento > 0) {
            // Read before the row is overwritten; the old amount is needed further down to see
            // whether the shares must be recalculated.
            QSqlQuery v = executa(QStringLiteral("SELECT VALOR FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {l.idMovimento});
            valorAnterior = v.next() ? moeda(v.value(0)) : Currency();
            atualizaMovimento(l.idMovimento, o);
            g.id = l.idMovimento;
        } else {
            g.id = insereMovimento(o);
        }

        // The second side starts as a copy of the first, so it shares date, texts, form and
        // amount; what follows are the differences.
        if (l.codCaixaDestino > 0) {
            NovoMovimento c = o;
            // Normally the partner runs the other way: an exit here is an entry there. If either
            // account is of type 5, an entry or exit keeps the same direction on both sides.
            // Transfers and later kinds are reversed in any case.
            const bool tipo5 = origem.tipo == 5 || destino.tipo == 5;
            if (tipo5 && l.tipo == TipoLancamento::Entrada) c.tipo = QStringLiteral("E");
            else if (tipo5 && l.tipo == TipoLancamento::Saida) c.tipo = QStringLiteral("S");
            else c.tipo = l.tipo == TipoLancamento::Entrada ? QStringLiteral("S") : QStringLiteral("E");
            c.codCaixa = l.codCaixaDestino;
            c.origem = QStringLiteral("N");
            c.codFluxo = comFluxo ? l.codFluxoCaixa : 0;
            const bool destinoDoLivro = l.codCaixaDestino == l.codCaixaLivro;
            c.responsavel = destinoDoLivro ? QStringLiteral("S") : QStringLiteral("N");
            c.status = estado(destinoDoLivro, c.tipo == QLatin1String("E"));
            // Replaces the state just worked out: for a plain entry or exit with a second account,
            // the partner counts as compensated immediately.
            if (l.tipo <= TipoLancamento::Saida) c.status = QStringLiteral("C");
            // A transferred cheque belongs to both sides. For a plain entry or exit it stays with
            // the first row alone.
            c.idCheque = l.tipo >= TipoLancamento::Transferencia ? g.idCheque : 0;
            c.idOrigemDestino = g.id;
            // A partner that was turned down keeps its R row as a record, and the changed entry
            // gets a fresh partner for the other account to accept. Any other existing partner is
            // rewritten in place.
            if (l.idMovimento > 0 && l.idParceiro > 0 && letraAtual(l.idParceiro) != QLatin1String("R")) {
                atualizaMovimento(l.idParceiro, c);
                g.parceiro = l.idParceiro;
            } else {
                g.parceiro = insereMovimento(c);
            }
            // The partner already carries this row's key from its insert, but its own key was not
            // known when this row was written. The second half of the link is therefore set now,
            // and it also replaces a link to a rejected partner.
            executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET ID_MOVIMENTOORIGEMDESTINO = ? WHERE ID_CAIXAMOVIMENTO = ?"), {g.parceiro, g.id});
        }
        // A changed movement no longer paid by cheque loses its cheque (kept with its deletion audit).
        if (l.idChequeAnterior > 0 && !cheque) dmSYS->ExcluirTupla(l.idChequeAnterior, l.idFuncionario, QStringLiteral("CHE"));
        // With at most one share on file, a chart account and a cost centre given replace it by a
        // single share of 100 per cent. Several shares are a split made by hand and are not
        // overwritten; they are only rescaled when the amount changes. A share of 60 per cent goes
        // from 60 to 90 when the entry rises from 100 to 150.
        QSqlQuery n = executa(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAPCCC WHERE ID_CAIXAMOVIMENTO = ?"), {g.id});
        const int linhasRateio = n.next() ? n.value(0).toInt() : 0;
        if (l.codPlanoConta > 0 && l.codCentroCusto > 0 && !l.semPlano && l.tipo <= TipoLancamento::Saida && linhasRateio <= 1) {
            executa(QStringLiteral("DELETE FROM CXA_CAIXAPCCC WHERE ID_CAIXAMOVIMENTO = ?"), {g.id});
            executa(QStringLiteral("INSERT INTO CXA_CAIXAPCCC (ID_CAIXAMOVIMENTO, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) "
                                   "VALUES (?, ?, ?, 100, ?)"),
                    {g.id, l.codCentroCusto, l.codPlanoConta, l.valor.arredondado(2).paraTextoSql(2)});
            g.rateio = true;
        } else if (linhasRateio > 1 && l.idMovimento > 0 && valorAnterior != l.valor) {
            // Each share keeps its percentage of the new value.
            executa(QStringLiteral("UPDATE CXA_CAIXAPCCC SET VALOR = CAST(PERCENTUAL * CAST(? AS NUMERIC(15,2)) / 100 AS NUMERIC(15,2)) WHERE ID_CAIXAMOVIMENTO = ?"),
                    {l.valor.arredondado(2).paraTextoSql(2), g.id});
        }
        return g;
    });
}

// --- operations on movements -------------------------------------------------------------------

namespace {

// The duplicates of a discount batch go back to their former bank and document type.
void excluiDescontoDuplicatas(int id, int idFuncionario)
{
    // The batch row is marked first, so a second workstation deleting the same batch is refused
    // before any duplicate is touched.
    atualizaOuRecusa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'X' WHERE ID_CAIXAMOVIMENTO = ? AND STATUS <> 'X'"), {id},
                     AlteradoPorOutro);
    QSqlQuery q = executa(QStringLiteral("SELECT CODDUPDESC FROM CXA_CAIXADUPDESC WHERE ID_CAIXAMOVIMENTO = ? AND STATUS <> 'E'"), {id});
    // The lines are collected before the loop because RemoveDuplicataDesconto sets the STATUS that
    // this query selects by. It opens its own emTransacao inside the caller's.
    QList<int> linhas;
    while (q.next()) linhas << q.value(0).toInt();
    for (int c : linhas) RemoveDuplicataDesconto(c, idFuncionario);
}

} // namespace

// Kind 8 is written both by GeraAgrupamento for cards and by AdicionaDuplicataDesconto for
// batches; rows in CXA_CAIXADUPDESC tell them apart. Removed lines are counted as well, so a batch
// whose duplicates were all taken out is still recognised as one.
bool EhDescontoDuplicatas(const LinhaLivro& l)
{
    if (!l.id || l.operacao != OperacaoCaixa::Agrupamento8) return false;
    QSqlQuery q = executa(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXADUPDESC WHERE ID_CAIXAMOVIMENTO = ?"), {l.id});
    return q.next() && q.value(0).toInt() > 0;
}

// Marks the movement X and undoes what hangs on it: the partner on the other account, the members
// of a group, and the payment made with third-party cheques. A refusal at any step takes the
// earlier ones back as well.
void ExcluiLancamento(int id, int idFuncionario)
{
    const LinhaLivro l = LeLinhaLivro(id);
    if (!l.id) throw RecusaCaixa(QStringLiteral("Não há lançamento selecionado!"));
    emTransacao([&] {
        // A live row of kind 8 with batch rows is a discount of duplicates; a grouping of card
        // credits (no batch rows) releases its cards like any other group.
        if (!l.morto() && EhDescontoDuplicatas(l)) {
            excluiDescontoDuplicatas(id, idFuncionario);
            return;
        }
        if (l.idOrigemDestino > 0) {
            // Deleting an exit deletes its partner too, but only while that one is pending or
            // deleted, is the side that made the entry, or is of kind 6. Otherwise the update
            // matches no row and the message about acceptance appears. Deleting an entry does not
            // delete the other side: it is marked R, so its account sees that the money was turned
            // down.
            if (l.tipo != QLatin1String("ENTRADA"))
                atualizaOuRecusa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'X' WHERE ID_CAIXAMOVIMENTO = ? "
                                                "AND (STATUS IN ('P', 'X') OR CAIXARESPONSAVEL = 'S' OR TIPOOPERACAO = 6)"),
                                 {l.idOrigemDestino},
                                 QStringLiteral("Este lançamento já foi aceito pela Conta/Caixa:\n") + l.cxOrigemDestino
                                     + QStringLiteral("!\n\nPara efetuar alterações ou exclusões é necessário\nvoltá-la para Pendente na "
                                                      "Conta/Caixa Destino!"));
            else
                executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'R' WHERE ID_CAIXAMOVIMENTO = ?"), {l.idOrigemDestino});
        }
        // Kinds 7 and 8 are groups by themselves. Kinds 4, 5 and 6 are treated as groups only when
        // paid by cheque, because a deposit typed in cash has no members to release.
        const bool grupo = l.operacao == 7 || l.operacao == 8
                           || ((l.operacao == 4 || l.operacao == 5 || l.operacao == 6) && l.especie == QLatin1String("CHEQUE"));
        // The row itself first: a second workstation deleting or compensating it meanwhile loses.
        atualizaOuRecusa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'X' WHERE ID_CAIXAMOVIMENTO = ? AND STATUS = ?"),
                         {id, l.letra == QLatin1String("F") ? letraAtual(id) : l.letra}, AlteradoPorOutro);
        if (grupo) DesfazAgrupamento(id);
        // GeraAgrupamento writes the payment exit with the group's key as its partner, while the
        // group row holds no link back. The partner step above cannot find it, so it is looked up
        // from the other end.
        if (l.operacao == OperacaoCaixa::PagamentoTerceiros)
            executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'X' WHERE ID_MOVIMENTOORIGEMDESTINO = ? AND TIPOOPERACAO = 6"), {id});
    });
}

void AceitaLancamentos(const QList<int>& ids)
{
    // Read before the transaction, which is enough: species, direction and kind choose the letter,
    // and the state is tested again by the update itself.
    const QList<LinhaLivro> linhas = LeLinhasLivro(ids);
    emTransacao([&] {
        for (const LinhaLivro& l : linhas) {
            // N is the rule, for cards and cheques alike. Cash is there at once and becomes C, and
            // so does the entry of a withdrawal by cheque, whose money has already been drawn.
            QString letra = QStringLiteral("N");
            if (l.especie == QLatin1String("CHEQUE"))
                letra = l.tipo == QLatin1String("ENTRADA") && l.operacao == OperacaoCaixa::Saque ? QStringLiteral("C") : QStringLiteral("N");
            else if (l.especie == QLatin1String("DINHEIRO"))
                letra = QStringLiteral("C");
            atualizaOuRecusa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = ? WHERE ID_CAIXAMOVIMENTO = ? AND STATUS = 'P'"), {letra, l.id},
                             QStringLiteral("O lançamento não está mais pendente: outra estação o aceitou ou excluiu."));
        }
    });
}

void CompensaLancamentos(const QList<int>& ids, const QDate& data, const QString& historico, bool grupo, bool contaBanco)
{
    emTransacao([&] {
        for (int id : ids) {
            // Rows already compensated, deleted or reversed do not match and are refused. One such
            // row in the selection undoes the whole call, so a partial result cannot remain.
            atualizaOuRecusa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'C' WHERE ID_CAIXAMOVIMENTO = ? AND STATUS <> 'C' "
                                            "AND STATUS NOT IN ('X', 'T', 'E')"),
                             {id}, AlteradoPorOutro);
            // Comes after the guarded update, so the cheque and the instalment are left alone when
            // the movement is no longer free to compensate.
            atualizaCompensacao(id, true, data, historico, contaBanco);
            if (!grupo) continue;
            // Members follow their group without a test of their own state; the group row's update
            // has already settled who may act.
            for (int m : membros(id)) {
                executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'C' WHERE ID_CAIXAMOVIMENTO = ?"), {m});
                atualizaCompensacao(m, true, data, historico, contaBanco);
            }
        }
    });
}

void MudaStatusLancamentos(const QList<int>& ids, const QString& letra, bool grupo, bool contaBanco)
{
    emTransacao([&] {
        for (int id : ids) {
            // Any live state may be left, compensated included. The letter is written as given, so
            // the choice of a sensible one lies with the caller.
            atualizaOuRecusa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = ? WHERE ID_CAIXAMOVIMENTO = ? AND STATUS NOT IN ('X', 'T', 'E')"),
                             {letra, id}, AlteradoPorOutro);
            // The new state is taken to be an uncompensated one: the date is cleared on the
            // movement, its cheque and its instalment. Compensating is the job of
            // CompensaLancamentos.
            atualizaCompensacao(id, false, QDate(), QString(), contaBanco);
            if (!grupo) continue;
            for (int m : membros(id)) {
                executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = ? WHERE ID_CAIXAMOVIMENTO = ?"), {letra, m});
                atualizaCompensacao(m, false, QDate(), QString(), contaBanco);
            }
        }
    });
}

// A transfer moves the same movement row to another account; it does not create a second one. What
// remains behind is a line in CXA_CAIXACHEQUETRANSF, from which linhasDoLivro shows TRANSFERIDO
// under the account that was left.
void TransfereLancamentos(const QList<int>& ids, int codCaixaLivro, int destino, const QDate& data)
{
    if (destino <= 0) throw RecusaCaixa(QStringLiteral("Informe o Caixa Destino!"));
    if (ids.isEmpty()) throw RecusaCaixa(QStringLiteral("Não há lançamento selecionado!"));
    const QDate hoje = DataServidor();
    // The receiver has to accept the row first when CX_PENDENTE is on; otherwise it arrives as not
    // compensated.
    const QString seguinte = ligado(QStringLiteral("CX_PENDENTE")) ? QStringLiteral("P") : QStringLiteral("N");
    emTransacao([&] {
        for (int id : ids) {
            QSqlQuery q = executa(QStringLiteral("SELECT CODCAIXA, CODCAIXAANTERIOR, DTMOVIMENTO, STATUS FROM CXA_CAIXAMOVIMENTO "
                                                 "WHERE ID_CAIXAMOVIMENTO = ?"),
                                  {id});
            if (!q.next()) throw RecusaCaixa(AlteradoPorOutro);
            const int atual = q.value(0).toInt(), anterior = q.value(1).toInt();
            const QDate dataMovimento = q.value(2).toDate();
            const QString status = q.value(3).toString().trimmed();
            // From one account's book, the line left behind belongs to that account. Without one
            // it is the account where the movement lies now.
            const int origem = codCaixaLivro > 0 ? codCaixaLivro : atual;
            if (destino == atual) throw RecusaCaixa(QStringLiteral("Caixa Destino é o mesmo da Origem!"));
            // Back to the account it came from on the day it came: the receiver turns it down.
            const bool devolucao = destino == anterior && dataMovimento == hoje;
            // The right-hand sides read the old row, so CODCAIXAANTERIOR receives the account
            // being left. Account and state are tested against what was just read, and a member of
            // a group cannot move, since its group's total depends on it.
            atualizaOuRecusa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = ?, CODCAIXAANTERIOR = CODCAIXA, CODCAIXA = ?, DTMOVIMENTO = ? "
                                            "WHERE ID_CAIXAMOVIMENTO = ? AND CODCAIXA = ? AND STATUS = ? AND ID_DEPOSITO IS NULL"),
                             {devolucao ? QStringLiteral("R") : seguinte, destino, data, id, atual, status}, AlteradoPorOutro);
            if (devolucao) {
                executa(QStringLiteral("DELETE FROM CXA_CAIXACHEQUETRANSF WHERE ID_CAIXAMOVIMENTO = ? AND ID_CAIXAORIGEM = ?"), {id, destino});
                continue;
            }
            // One row per account the movement left: leaving an account again moves that row on.
            QSqlQuery t = executa(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXACHEQUETRANSF WHERE ID_CAIXAMOVIMENTO = ?"), {id});
            // Counted before the insert below, so the first line of a movement gets
            // LANCAMENTO_ORIGINAL S and the later ones N.
            const bool primeira = !t.next() || t.value(0).toInt() == 0;
            QSqlQuery u = executa(QStringLiteral("UPDATE CXA_CAIXACHEQUETRANSF SET ID_CAIXADESTINO = ?, DATA = ? "
                                                 "WHERE ID_CAIXAMOVIMENTO = ? AND ID_CAIXAORIGEM = ?"),
                                  {destino, data, id, origem});
            // Updating first and inserting only when nothing matched keeps one line per account
            // left, without asking beforehand whether it exists.
            if (u.numRowsAffected() == 0)
                executa(QStringLiteral("INSERT INTO CXA_CAIXACHEQUETRANSF (ID_CAIXAMOVIMENTO, ID_CAIXAORIGEM, ID_CAIXADESTINO, DATA, "
                                       "LANCAMENTO_ORIGINAL) VALUES (?, ?, ?, ?, ?)"),
                        {id, origem, destino, data, primeira ? QStringLiteral("S") : QStringLiteral("N")});
        }
    });
}

// --- simulation of a cheque discount ----------------------------------------------------------

QList<ChequeDescontoSimulado> SimulaDesconto(const QList<int>& ids, const QDate& data, int codCaixa, Currency taxaDigitada)
{
    // The interest table of the account's bank; an account that is not a bank matches no band.
    int banco = -1;
    if (codCaixa > 0) {
        const Caixa c = leCaixa(codCaixa);
        if (c.tipo == 2 && c.codBanco > 0) banco = c.codBanco;
    }
    QList<ChequeDescontoSimulado> r;
    for (int id : ids) {
        QSqlQuery q = executa(QStringLiteral("SELECT NUMEROCHEQUE, BANCOCHEQUE, AGENCIACHEQUE, NOMECLIFOR, EMITENTECHEQUE, VALOR, DTVENCHEQUE "
                                             "FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE ID_CAIXAMOVIMENTO = ? AND LETRASTATUS <> 'F'"),
                              {id});
        // An id without a live row is passed over, so the result can be shorter than the
        // selection.
        if (!q.next()) continue;
        ChequeDescontoSimulado c;
        c.numero = q.value(0).toString().trimmed();
        c.banco = q.value(1).toString().trimmed();
        c.agencia = q.value(2).toString().trimmed();
        c.nome = q.value(3).toString().trimmed();
        c.emitente = q.value(4).toString().trimmed();
        c.valor = moeda(q.value(5));
        c.vencimento = q.value(6).toDate();
        // Days from the discount date to the due date, plus what VerificaFeriado returns for the
        // due date. Without a due date there are no days and so no interest.
        c.dias = c.vencimento.isValid() ? int(data.daysTo(c.vencimento)) + VerificaFeriado(c.vencimento) : 0;
        if (codCaixa > 0) {
            // If two bands both contain the number of days, the one that starts later wins, and
            // among equal starts the higher key. No band gives a rate of zero.
            QSqlQuery j = executa(QStringLiteral("SELECT FIRST 1 JUROS FROM CXA_JUROSDESCONTO WHERE CODBANCO = ? AND DIASINICIAL <= ? "
                                                 "AND DIASFINAL >= ? ORDER BY DIASINICIAL DESC, CODJUROSDESCONTO DESC"),
                                  {banco, c.dias, c.dias});
            c.taxa = j.next() ? moeda(j.value(0)) : Currency();
        } else {
            c.taxa = taxaDigitada;
        }
        // value x rate / 30 x days / 100, rounded half away from zero to the cent (exact: both
        // amounts are scaled integers).
        const __int128 n = static_cast<__int128>(c.valor.raw()) * c.taxa.raw() * c.dias;
        const __int128 divisor = static_cast<__int128>(30) * 100 * Currency::Escala * Currency::Escala / 100;
        // The sign is taken off before half the divisor is added and put back afterwards, because
        // integer division cuts towards zero and would round negative amounts differently.
        const __int128 absoluto = n < 0 ? -n : n;
        const int64_t centavos = static_cast<int64_t>((absoluto + divisor / 2) / divisor);
        c.juros = Currency::deCentavos(n < 0 ? -centavos : centavos);
        c.liquido = c.valor - c.juros;
        r << c;
    }
    return r;
}

// --- groups ------------------------------------------------------------------------------------

GruposGerados GeraAgrupamento(const Agrupamento& a, const QList<int>& selecionados)
{
    // Gathers the chosen movements under one new group row that carries their total; the members
    // stay in the table with ID_DEPOSITO pointing to it and disappear from the book. `regra`
    // decides the kind, texts and payment form, and for PAGAR the group can be spent again at once
    // through an exit.
    const bool pagar = a.regra == QLatin1String("PAGAR");
    if (a.regra == QLatin1String("DEPOSITO") && a.codCaixa <= 0) throw RecusaCaixa(QStringLiteral("Informe a Conta/Caixa para Depósito!"));
    if (a.regra == QLatin1String("DESCONTOCHQ") && a.codCaixa <= 0) throw RecusaCaixa(QStringLiteral("Informe a Conta/Caixa para Desconto!"));
    if (pagar && (a.descricao.trimmed().isEmpty() || a.codCaixa <= 0))
        throw RecusaCaixa(QStringLiteral("A Conta/Caixa e o Histórico são obrigatórios!"));
    const Caixa conta = leCaixa(a.codCaixa);
    // Payments and card groups may go to any type of account; the other rules need one of type 2.
    if (!pagar && !a.regra.startsWith(QLatin1String("AGRUPAR_CARTAO")) && conta.tipo != 2)
        throw RecusaCaixa(QStringLiteral("Para efetuar depósitos/descontos a Conta/Caixa tem quer ser do tipo \"Banco\"!"));
    if (pagar && a.pagamento && a.codPlanoConta <= 0) throw RecusaCaixa(QStringLiteral("Para Pagamentos é necessário informar a Conta Despesa!"));
    if (selecionados.isEmpty()) throw RecusaCaixa(QStringLiteral("Não há lançamento selecionado!"));

    ParametrosDaOperacao parametros;
    const int formaCheque = PegaParametroInteiro(QStringLiteral("CX_FORMA_CHEQUE"));
    const QList<LinhaLivro> linhas = LeLinhasLivro(selecionados);
    // The parameter is typed with a decimal comma, so 300,00 is turned into 300.00 before it is
    // read. An unreadable or empty value gives a limit of zero.
    const Currency limite = Currency::deTextoOuZero(PegaParametroOuVazio(QStringLiteral("CX_CHEQUE_INFERIOR")).Texto().trimmed().replace(
        QLatin1Char(','), QLatin1Char('.')));

    // What a rule contributes: kind, state and history of the group row, its payment form and cash
    // flow, and in `texto` the history written on the cheques. An empty `texto` leaves the cheques
    // untouched.
    struct Regra {
        int operacao;
        QString letra, historico, texto;
        int forma, fluxo;
    } r{OperacaoCaixa::Deposito, QStringLiteral("N"), QStringLiteral("DEPOSITO EM CHEQUE(S) NESTA DATA"),
        QStringLiteral("DEPOSITADO NO(A) ") + conta.nome, formaCheque, 0};
    // The initial values are those of a deposit, so only its cash flow is missing; the other rules
    // replace the whole set.
    if (a.regra == QLatin1String("DEPOSITO")) r.fluxo = PegaParametroInteiro(QStringLiteral("CX_FC_DEPOSITO"));
    else if (a.regra == QLatin1String("DESCONTOCHQ"))
        r = {OperacaoCaixa::DescontoCheques, QStringLiteral("N"), QStringLiteral("DESCONTO DE CHEQUE(S) NESTA DATA"),
             QStringLiteral("DESCONTADO NO(A) ") + conta.nome, formaCheque, 0};
    else if (pagar)
        r = {OperacaoCaixa::PagamentoTerceiros, QStringLiteral("C"), QStringLiteral("TRANSF.P/") + a.descricao.toUpper(), a.descricao.toUpper(),
             formaCheque, 0};
    else if (a.regra == QLatin1String("AGRUPAR"))
        r = {OperacaoCaixa::CobrancaBancaria, QStringLiteral("N"), PegaParametroOuVazio(QStringLiteral("CX_HISTORICO_AGRUPAR")).Texto().trimmed(),
             QString(), PegaParametroInteiro(QStringLiteral("CX_FORMA_AGRUPAR")), 0};
    else if (a.regra.startsWith(QLatin1String("AGRUPAR_CARTAO")))
        r = {OperacaoCaixa::Agrupamento8, QStringLiteral("C"), PegaParametroOuVazio(QStringLiteral("CX_HIST_AGRU_CARTAO")).Texto().trimmed(),
             QString(), PegaParametroInteiro(QStringLiteral("CO_FORMA_PG_DI")), 0};

    QList<QChar> faixas{QLatin1Char('T')};
    // Splitting makes two deposits, one up to the limit and one above it. With a limit of 300,
    // cheques of 100, 300 and 500 give groups of 400 and 500: a cheque exactly at the limit
    // belongs to the lower one. Without splitting, T takes them all.
    if (a.regra == QLatin1String("DEPOSITO") && a.separar) faixas = {QLatin1Char('I'), QLatin1Char('S')};
    auto naFaixa = [&](const LinhaLivro& l, QChar f) {
        return f == QLatin1Char('T') || (f == QLatin1Char('I') ? l.valor <= limite : l.valor > limite);
    };
    return emTransacao([&] {
        GruposGerados g;
        for (QChar f : faixas) {
            Currency total;
            for (const LinhaLivro& l : linhas)
                if (naFaixa(l, f)) total += l.valor;
            total = total.arredondado(2);
            // A band without movements produces no group row, so splitting may still give a single
            // deposit.
            if (total <= Currency()) continue;
            NovoMovimento m;
            m.codCaixa = a.codCaixa;
            m.tipo = QStringLiteral("E");
            m.status = r.letra;
            m.valor = total;
            m.data = a.data;
            m.historico = r.historico;
            m.documento = NovoDocumentoCaixa();
            m.codForma = r.forma;
            m.operacao = r.operacao;
            m.codFluxo = r.fluxo;
            m.idFuncionario = a.idFuncionario;
            // The group row comes first because the members need its key.
            const int grupo = insereMovimento(m);
            g.grupos << grupo;
            ComandoPreparado membro(dmSYS->SQLConn, QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET ID_DEPOSITO = ? WHERE ID_CAIXAMOVIMENTO = ? "
                                                                   "AND ID_DEPOSITO IS NULL AND STATUS = ?"));
            ComandoPreparado baixa(dmSYS->SQLConn, QStringLiteral("UPDATE CNT_CHEQUE SET DTBAIXA = ?, HISTORICO = ? WHERE ID_CHEQUE = ?"));
            for (const LinhaLivro& l : linhas) {
                if (!naFaixa(l, f)) continue;
                // Still free and in the state it was chosen in: another workstation may have
                // gathered or changed it meanwhile.
                if (membro.executa({grupo, l.id, l.letra == QLatin1String("F") ? QStringLiteral("N") : l.letra}).numRowsAffected() != 1)
                    throw RecusaCaixa(QStringLiteral("Um dos lançamentos selecionados já foi agrupado ou alterado por outra estação."));
                // Only the write-off date and the history are set: a deposited cheque has left the
                // drawer but is not compensated yet.
                if (!r.texto.isEmpty() && l.idCheque > 0) baixa.executa({a.data, r.texto.left(50), l.idCheque});
                if (pagar) {
                    executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'C' WHERE ID_CAIXAMOVIMENTO = ?"), {l.id});
                    // Called with no text and as a bank account, so it sets only the cheque's
                    // compensation date and leaves the history that was written just above.
                    atualizaCompensacao(l.id, true, a.data, QString(), true);
                }
            }
            if (pagar && a.pagamento) {
                // The exit repeats the group's account, amount and date, so the two cancel out in
                // the balance: the cheques came in and went straight to whoever was paid. It gets
                // its own document number and points back to the group, which is how
                // ExcluiLancamento finds it.
                NovoMovimento s = m;
                s.tipo = QStringLiteral("S");
                s.status = QStringLiteral("C");
                s.historico = a.descricao.toUpper();
                s.documento = NovoDocumentoCaixa();
                s.idOrigemDestino = grupo;
                g.saida = insereMovimento(s);
                // The whole payment goes to one expense account. Without a cost centre 0 is
                // stored, not NULL.
                executa(QStringLiteral("INSERT INTO CXA_CAIXAPCCC (ID_CAIXAMOVIMENTO, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) "
                                       "VALUES (?, ?, ?, 100, ?)"),
                        {g.saida, a.codCentroCusto > 0 ? a.codCentroCusto : 0, a.codPlanoConta, total.paraTextoSql(2)});
            }
        }
        return g;
    });
}

// Releases the members but does not change the group row, which ExcluiLancamento has already
// marked as deleted.
void DesfazAgrupamento(int grupo)
{
    emTransacao([&] {
        for (int m : membros(grupo)) {
            // Members return as not compensated and without a date, whatever they were while
            // grouped. Those of a payment had been set to C by GeraAgrupamento.
            executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET DTCOMPENSACAO = NULL, STATUS = 'N', ID_DEPOSITO = NULL WHERE ID_CAIXAMOVIMENTO = ?"),
                    {m});
            // A member without a cheque makes the subquery NULL, and the update then matches
            // nothing.
            executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTBAIXA = NULL, DTCOMPENSADO = NULL, HISTORICO = NULL WHERE ID_CHEQUE = "
                                   "(SELECT ID_CHEQUE FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?)"),
                    {m});
        }
    });
}

// Compensates a whole deposit, or splits off the part that has cleared. The result is the key of
// the compensated row: the group itself, or the new one.
int CompensaDeposito(int grupo, const QList<int>& selecionados, const QDate& data)
{
    if (selecionados.isEmpty()) throw RecusaCaixa(QStringLiteral("Não há lançamento selecionado!"));
    const LinhaLivro g = LeLinhaLivro(grupo);
    const QList<int> todos = membros(grupo);
    Currency soma, resto;
    // Each member's amount goes to one of two totals, chosen or remaining. For cheques of 400 and
    // 600 with the first chosen, `soma` is 400 and `resto` 600.
    for (const LinhaLivro& l : LeLinhasLivro(todos)) (selecionados.contains(l.id) ? soma : resto) += l.valor;
    return emTransacao([&] {
        int compensado = grupo;
        // The whole group is recognised by comparing counts, so `selecionados` is expected to hold
        // members of this group without repeats.
        if (selecionados.size() >= todos.size()) {
            atualizaOuRecusa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'C', DTCOMPENSACAO = ? WHERE ID_CAIXAMOVIMENTO = ? "
                                            "AND STATUS = 'N'"),
                             {data, grupo}, AlteradoPorOutro);
        } else {
            // The old group keeps its key and state and shrinks to the remainder, 600 in the
            // example, while a new compensated row takes the 400. The total on the account stays
            // the same.
            atualizaOuRecusa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET VALOR = ? WHERE ID_CAIXAMOVIMENTO = ? AND STATUS = 'N'"),
                             {resto.arredondado(2).paraTextoSql(2), grupo}, AlteradoPorOutro);
            NovoMovimento m;
            m.codCaixa = g.codCaixa;
            m.tipo = QStringLiteral("E");
            m.status = QStringLiteral("C");
            m.valor = soma;
            // The new row keeps the day of the original deposit; the day it cleared goes into the
            // compensation date instead.
            m.data = g.dtMovimento;
            m.compensacao = data;
            m.historico = QStringLiteral("DEPOSITO EM CHEQUE(S) NESTA DATA");
            m.documento = NovoDocumentoCaixa();
            m.codForma = PegaParametroInteiro(QStringLiteral("CX_FORMA_CHEQUE"));
            m.operacao = OperacaoCaixa::Deposito;
            compensado = insereMovimento(m);
            for (int id : selecionados)
                atualizaOuRecusa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET ID_DEPOSITO = ? WHERE ID_CAIXAMOVIMENTO = ? AND ID_DEPOSITO = ?"),
                                 {compensado, id, grupo}, AlteradoPorOutro);
        }
        for (int id : selecionados)
            executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTCOMPENSADO = ? WHERE ID_CHEQUE = "
                                   "(SELECT ID_CHEQUE FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?)"),
                    {data, id});
        return compensado;
    });
}

QString ValidaAgrupamento(const QString& regra, const QList<LinhaLivro>& selecao)
{
    // The configured form matters for AGRUPAR alone; the card rules go by species.
    const int forma = regra == QLatin1String("AGRUPAR") ? PegaParametroInteiro(QStringLiteral("CX_FORMA_AGRUPAR")) : 0;
    for (const LinhaLivro& l : selecao) {
        // Splits accented letters into a base letter and a mark, then removes the marks, so CARTÃO
        // CRÉDITO and CARTAO CRÉDITO both become CARTAO CREDITO and one comparison serves either
        // spelling.
        const QString especie = l.especie.normalized(QString::NormalizationForm_D).remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
        if (regra == QLatin1String("AGRUPAR") && l.codFormaPagamento != forma)
            return QStringLiteral("Existem lançamentos selecionados que não pertencem à Forma de Pagamento\nconfigurada para \"Agrupamento de "
                                  "Crédito de Cobrança\" !\n\nVerifique no Menu \"Configurações\" do Caixa a Forma de Pagamento\npara Crédito "
                                  "de Cobrança Bancária.");
        if (regra == QLatin1String("AGRUPAR_CARTAO_CRD") && especie != QLatin1String("CARTAO CREDITO"))
            return QStringLiteral("Existem lançamentos selecionados que não pertencem à CARTÃO CRÉDITO!");
        if (regra == QLatin1String("AGRUPAR_CARTAO_DEB") && especie != QLatin1String("CARTAO DEBITO"))
            return QStringLiteral("Existem lançamentos selecionados que não pertencem à CARTÃO DÉBITO!");
    }
    return QString();
}

void MarcaConferido(int id)
{
    // Switches between S and NULL in a single statement. An unmarked row has NULL, for which the
    // comparison with S is not true, so it takes the last argument and becomes S.
    dmSYS->Executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET CONFERIDO = IIF(CONFERIDO = 'S', NULL, 'S') WHERE ID_CAIXAMOVIMENTO = ?"), {id});
}

int ContaVinculos(const LinhaLivro& l)
{
    // The instalment stored on the movement is preferred; only without one are the instalments
    // paid by the cheque counted, each once however many links it has.
    if (l.idConta <= 0 && l.idCheque <= 0) return 0;
    QSqlQuery q = l.idConta > 0 ? executa(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CONTA = ?"), {l.idConta})
                                : executa(QStringLiteral("SELECT COUNT(DISTINCT ID_CONTA) FROM CNT_CONTACHEQUE WHERE ID_CHEQUE = ?"), {l.idCheque});
    return q.next() ? q.value(0).toInt() : 0;
}

// --- discount of duplicates at a bank ----------------------------------------------------------

DuplicataDesconto ProcuraDuplicataDesconto(const QString& duplicata)
{
    DuplicataDesconto d;
    QSqlQuery q = executa(QStringLiteral("SELECT C.ID_CONTA, C.CLIFOR, C.DUPLICATA, C.DTVENCIMENTO, C.VALOR FROM VW_CONTAS C "
                                         "WHERE C.DUPLICATA = ? AND C.DTPAGAMENTO IS NULL"),
                          {duplicata.trimmed()});
    if (!q.next()) return d;
    DuplicataDesconto achada;
    achada.idConta = q.value(0).toInt();
    achada.cliente = q.value(1).toString().trimmed();
    achada.duplicata = q.value(2).toString().trimmed();
    achada.vencimento = q.value(3).toDate();
    achada.valor = moeda(q.value(4));
    // A second match makes the number ambiguous, and the empty result is returned just as for
    // none. The caller thus gets either one certain open instalment or idConta unset.
    return q.next() ? d : achada;
}

// Adds one instalment to a discount batch and creates the batch with the first one. The returned
// key has to be passed as `lote` in the following calls, or each would start a new batch.
int AdicionaDuplicataDesconto(int lote, int idConta, int codCaixa, const QDate& data, int idFuncionario)
{
    QSqlQuery q = executa(QStringLiteral("SELECT CODTIPODOCUMENTO, CODBANCO FROM CNT_CONTA WHERE ID_CONTA = ?"), {idConta});
    if (!q.next() || idConta <= 0) throw RecusaCaixa(QStringLiteral("Escolha a conta!"));
    // Kept as variants so that NULL and 0 stay different: they are stored as the former values,
    // and RemoveDuplicataDesconto writes them back.
    const QVariant tipoDoc = q.value(0), banco = q.value(1);
    const int descontada = PegaParametroInteiro(QStringLiteral("CO_DOC_DESC_DUP"));
    // With the parameter unset `descontada` is 0, and an instalment without a document type also
    // reads as 0. The second test keeps those from being refused as already discounted.
    if (tipoDoc.toInt() == descontada && descontada > 0) throw RecusaCaixa(QStringLiteral("Duplicata já foi descontada!"));
    if (codCaixa <= 0) throw RecusaCaixa(QStringLiteral("Selecione a Conta/Caixa!"));
    if (leCaixa(codCaixa).tipo != 2) throw RecusaCaixa(QStringLiteral("É preciso que a Conta/Caixa seja um Banco!"));
    // Lines removed from the batch have another STATUS and do not count, so a duplicate that was
    // taken out can be added again.
    QSqlQuery ja = executa(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXADUPDESC WHERE ID_CAIXAMOVIMENTO = ? AND ID_CONTA = ? AND STATUS = 'A'"),
                           {lote, idConta});
    if (ja.next() && ja.value(0).toInt() > 0) throw RecusaCaixa(QStringLiteral("Esta conta já está no lote de desconto!"));
    return emTransacao([&] {
        int l = lote;
        if (l <= 0) {
            // The batch row starts with no amount; ConfirmaDescontoDuplicatas sums the lines and
            // fills it in.
            NovoMovimento m;
            m.codCaixa = codCaixa;
            m.tipo = QStringLiteral("E");
            m.status = QStringLiteral("N");
            m.data = data;
            m.historico = QStringLiteral("DESCONTO DE DUPLICATAS");
            m.documento = NovoDocumentoCaixa();
            m.codForma = PegaParametroInteiro(QStringLiteral("CX_FORMA_DESCDUP"));
            m.operacao = OperacaoCaixa::Agrupamento8;
            m.idFuncionario = idFuncionario;
            l = insereMovimento(m);
        }
        executa(QStringLiteral("INSERT INTO CXA_CAIXADUPDESC (CODDUPDESC, ID_CAIXAMOVIMENTO, ID_CONTA, STATUS, CODBANCO_ANTERIOR, "
                               "CODTIPODOCUMENTO_ANTERIOR) VALUES (?, ?, ?, 'A', ?, ?)"),
                {dmSYS->NovoCodigo(QStringLiteral("CODDUPDESC")), l, idConta, banco.isNull() ? nuloInt() : banco,
                 tipoDoc.isNull() ? nuloInt() : tipoDoc});
        return l;
    });
}

void RemoveDuplicataDesconto(int codDupDesc, int idFuncionario)
{
    emTransacao([&] {
        // The line is marked and kept, not deleted, because the next statement reads the former
        // bank and document type from it. The test on STATUS stops a second removal from restoring
        // them over later changes.
        atualizaOuRecusa(QStringLiteral("UPDATE CXA_CAIXADUPDESC SET STATUS = 'E', DTEXCLUSAO = CURRENT_DATE, HREXCLUSAO = CURRENT_TIME, "
                                        "USUARIO_EXCLUSAO = ? WHERE CODDUPDESC = ? AND STATUS <> 'E'"),
                         {usuario(idFuncionario).isNull() ? QVariant(0) : usuario(idFuncionario), codDupDesc}, AlteradoPorOutro);
        // Puts back the values stored when the line was added, NULL included. The batch's amount
        // is not recalculated here; that happens on the next confirmation.
        executa(QStringLiteral("UPDATE CNT_CONTA C SET CODBANCO = (SELECT D.CODBANCO_ANTERIOR FROM CXA_CAIXADUPDESC D WHERE D.CODDUPDESC = ?), "
                               "CODTIPODOCUMENTO = (SELECT D.CODTIPODOCUMENTO_ANTERIOR FROM CXA_CAIXADUPDESC D WHERE D.CODDUPDESC = ?) "
                               "WHERE C.ID_CONTA = (SELECT D.ID_CONTA FROM CXA_CAIXADUPDESC D WHERE D.CODDUPDESC = ?)"),
                {codDupDesc, codDupDesc, codDupDesc});
    });
}

// Completes a batch: moves its instalments to the bank and to the document type for discounted
// duplicates, then sets the batch row's amount. Returns the total, zero for a batch with no active
// lines.
Currency ConfirmaDescontoDuplicatas(int lote, int codCaixa, const QDate& data, bool existente)
{
    const Caixa conta = leCaixa(codCaixa);
    if (conta.tipo != 2) throw RecusaCaixa(QStringLiteral("É preciso que a Conta/Caixa seja um Banco!"));
    ParametrosDaOperacao parametros;
    const int tipoDoc = PegaParametroInteiro(QStringLiteral("CO_DOC_DESC_DUP"));
    const int plano = PegaParametroInteiro(QStringLiteral("CX_PC_DESC_DUP"));
    const int centro = PegaParametroInteiro(QStringLiteral("CX_CC_DESC_DUP"));
    return emTransacao([&] {
        Currency total;
        // The amounts come from the instalments as they are now, so a confirmation repeated after
        // a change brings the batch up to date.
        QSqlQuery q = executa(QStringLiteral("SELECT D.ID_CONTA, C.VALOR FROM CXA_CAIXADUPDESC D JOIN CNT_CONTA C ON C.ID_CONTA = D.ID_CONTA "
                                             "WHERE D.ID_CAIXAMOVIMENTO = ? AND D.STATUS = 'A'"),
                              {lote});
        QList<int> contas;
        while (q.next()) {
            contas << q.value(0).toInt();
            total += moeda(q.value(1));
        }
        for (int c : contas) {
            // A setting that is missing leaves the instalment's column as it was instead of
            // emptying it.
            if (conta.codBanco > 0) executa(QStringLiteral("UPDATE CNT_CONTA SET CODBANCO = ? WHERE ID_CONTA = ?"), {conta.codBanco, c});
            if (tipoDoc > 0) executa(QStringLiteral("UPDATE CNT_CONTA SET CODTIPODOCUMENTO = ? WHERE ID_CONTA = ?"), {tipoDoc, c});
        }
        total = total.arredondado(2);
        // A batch that existed before is updated even when nothing is left in it, and then marked
        // X. A new batch with no total is not touched.
        if (lote > 0 && (total > Currency() || existente)) {
            executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET VALOR = ?, DTMOVIMENTO = ?, CODCAIXA = ? WHERE ID_CAIXAMOVIMENTO = ?"),
                    {total.paraTextoSql(2), data, codCaixa, lote});
            if (total.isZero()) executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'X' WHERE ID_CAIXAMOVIMENTO = ?"), {lote});
        }
        if (lote > 0 && total > Currency() && plano > 0 && centro > 0) {
            // Deleting first leaves a single share of 100 per cent however often the batch is
            // confirmed.
            executa(QStringLiteral("DELETE FROM CXA_CAIXAPCCC WHERE ID_CAIXAMOVIMENTO = ?"), {lote});
            executa(QStringLiteral("INSERT INTO CXA_CAIXAPCCC (ID_CAIXAMOVIMENTO, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) "
                                   "VALUES (?, ?, ?, 100, ?)"),
                    {lote, centro, plano, total.paraTextoSql(2)});
        }
        return total;
    });
}

// --- balances per payment form -----------------------------------------------------------------

QList<SaldoForma> SaldosPorForma(const QDate& data, int codCaixa)
{
    // Summed on the day balances, only compensated and not-compensated rows (the rows a cheque
    // left behind when transferred count neither way), then named. The balance date of a bank
    // account's row is its compensation, else its (live) cheque's due date, else its own date; once
    // compensated, cheques, cards and bank collections count as money.
    ConsolidaSaldosCaixa();
    // Both conditions go into the two halves of SaldosGuardados, where the columns stand without
    // an alias. The values are gathered in the same order and doubled when the query runs.
    QString condicao = QStringLiteral("STATUS IN ('C', 'N') AND DIA <= ?");
    QVariantList v{data};
    if (codCaixa > 0) {
        condicao += QStringLiteral(" AND CODCAIXA = ?");
        v << codCaixa;
    }
    // The totals are kept under two date bases, so the WHERE clause picks the one that fits each
    // account, M without a bank and V with one; taking both would count movements twice. HAVING
    // drops combinations whose movements have all gone.
    const QString sql = QStringLiteral("SELECT S.CODCAIXA, S.CODFORMAPAGAMENTO, S.STATUS, S.COBRANCA, SUM(S.VALOR) FROM ") +
                        SaldosGuardados(QStringLiteral("CODCAIXA, BASE, CODFORMAPAGAMENTO, STATUS, COBRANCA, QTD, VALOR"), condicao) +
                        QStringLiteral(" JOIN CXA_CAIXA C ON C.CODCAIXA = S.CODCAIXA WHERE S.BASE = IIF(C.CODBANCO IS NULL, 'M', 'V') "
                                       "GROUP BY 1, 2, 3, 4 HAVING SUM(S.QTD) <> 0");
    struct Forma {
        QString nome;
        int especie = 0;
    };
    // Names are loaded once into two tables in memory, so the sum runs over the day totals without
    // joining the forms.
    QHash<int, Forma> formas;
    QSqlQuery f = executa(QStringLiteral("SELECT CODFORMAPAGAMENTO, NOME, CODESPECIE FROM GER_FORMAPAGAMENTO"));
    while (f.next()) formas.insert(f.value(0).toInt(), {f.value(1).toString().trimmed(), f.value(2).toInt()});
    QHash<int, QString> contas;
    QSqlQuery c = executa(QStringLiteral("SELECT CODCAIXA, NOME FROM CXA_CAIXA"));
    while (c.next()) contas.insert(c.value(0).toInt(), c.value(1).toString().trimmed());

    QMap<std::pair<int, QString>, SaldoForma> porForma;
    QSqlQuery q = executa(sql, ValoresSaldosGuardados(v));
    while (q.next()) {
        const int conta = q.value(0).toInt();
        const bool compensado = q.value(2).toString().trimmed() == QLatin1String("C");
        // A negative form code in the totals stands for no form and gives an empty name, as does a
        // code not on file.
        const Forma forma = q.value(1).toInt() < 0 ? Forma() : formas.value(q.value(1).toInt());
        // Species 2 to 4 are cheques and the two cards, and COBRANCA 1 marks bank collections.
        // Only compensated amounts are renamed; the rest stays under its own form.
        const bool comoDinheiro = compensado && (q.value(3).toInt() == 1 || (forma.especie >= 2 && forma.especie <= 4));
        const QString nome = comoDinheiro ? QStringLiteral("DINHEIRO") : forma.nome;
        // Several totals can land on one line, where they add up. Cash of 100 and a compensated
        // cheque of 50 give DINHEIRO 150 when the cash form bears that name, while a cheque of 80
        // still open appears under its own form as not compensated.
        SaldoForma& s = porForma[{conta, nome}];
        s.codCaixa = conta;
        s.nomeCaixa = contas.value(conta);
        s.forma = nome;
        (compensado ? s.compensado : s.naoCompensado) += moeda(q.value(4));
    }
    // By account name, then by form (an account's rows together when two share a name).
    QList<SaldoForma> r = porForma.values();
    // The map is ordered by account key, which means little to a reader, so the lines are sorted
    // again by name. The key comes second to keep the lines of two accounts with the same name
    // from mixing.
    std::stable_sort(r.begin(), r.end(), [](const SaldoForma& a, const SaldoForma& b) {
        if (a.nomeCaixa != b.nomeCaixa) return a.nomeCaixa < b.nomeCaixa;
        if (a.codCaixa != b.codCaixa) return a.codCaixa < b.codCaixa;
        return a.forma < b.forma;
    });
    return r;
}
