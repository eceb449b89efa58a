/*
 * Carries a credit release request through its row in ENS_LIBERACAO and judges the answer for the
 * counter sale. The sale writes the request, a desk takes it, then decides it or hands it back,
 * and the sale reads the row again and has it weighed against the note. Nothing is kept in memory
 * between calls. A change of state counts as done only when its update touched exactly one row, so
 * callers must heed the returned bool.
 */
#include "sales/LiberacaoCrediario.h"

#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Nulls with a type, so that the driver binds a NULL of a known kind instead of an invalid
// variant.
QVariant nuloInteiro() { return QVariant(QMetaType(QMetaType::Int)); }
QVariant nuloTexto() { return QVariant(QMetaType(QMetaType::QString)); }

// Amounts are bound as text with two decimals, so their null is a text null too. Zero and negative
// values are stored as NULL.
QVariant positivo(Currency v) { return v > Currency() ? QVariant(v.paraTextoSql(2)) : nuloTexto(); }
QVariant positivo(int v) { return v > 0 ? QVariant(v) : nuloInteiro(); }

} // namespace

// The species codes do not follow the index (3 becomes 6), so they cannot be computed from it. Any
// other index, such as the -1 of an empty selection, counts as store credit, a form that needs the
// customer's credit.
int FormaBalcao::DoIndice(int indice)
{
    switch (indice) {
    case 0: return Dinheiro;
    case 1: return Cheque;
    case 2: return Cartao;
    default: return Crediario;
    }
}

int GravaSolicitacaoLiberacao(const SolicitacaoLiberacao& s)
{
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_LIBERACAO"));
    // Values are bound by position: the 15 entries below must keep the order of the question
    // marks, while date, time and 'P' are written in the SQL. Species and note type keep one
    // character, so their codes must stay single digits.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_LIBERACAO (ID_LIBERACAO, ID_CLIFOR, ID_VENDEDOR, DTBLOQUEIO, HRBLOQUEIO, VALORBLOQUEIO, "
                                  "MOTIVOBLOQUEIO, TERMINALBLOQUEIO, CONDICAOBLOQUEIO, FORMABLOQUEIO, TIPODENOTA, SITUACAO, "
                                  "LIMITECREDITO, VALORABERTO, VALORATRASO, VALORATIVO, DIASATRASO, DIASINATIVO) "
                                  "VALUES (?, ?, ?, CURRENT_DATE, CAST(CURRENT_TIME AS TIME), ?, ?, ?, ?, ?, ?, 'P', ?, ?, ?, ?, ?, ?)"),
                   {id, s.idCliFor, s.idVendedor > 0 ? QVariant(s.idVendedor) : nuloInteiro(), s.valor.paraTextoSql(2),
                    s.motivo.left(100), s.terminal.left(50), s.condicao > 0 ? QVariant(s.condicao) : nuloInteiro(),
                    QString::number(s.especie).left(1), QString::number(s.tipoNota).left(1), positivo(s.limite),
                    positivo(s.valorAberto), positivo(s.valorAtraso), positivo(s.valorAtivo), positivo(s.diasAtraso),
                    positivo(s.diasInativo)});
    return id;
}

std::optional<Liberacao> LeLiberacao(int id)
{
    // The left join keeps requests that have no employee yet; analista is then empty and the NULL
    // numbers read as 0.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT L.ID_LIBERACAO, L.ID_CLIFOR, L.ID_MOVIMENTO, L.SITUACAO, L.VALORBLOQUEIO, "
                                                "L.VALORLIBERADO, L.CONDICAOLIBERADA, L.TIPODENOTA, L.ID_FUNCIONARIO, F.APELIDO "
                                                "FROM ENS_LIBERACAO L LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = L.ID_FUNCIONARIO "
                                                "WHERE L.ID_LIBERACAO = ?"),
                                 {id});
    if (!q.next()) return std::nullopt;
    Liberacao l;
    l.id = q.value(0).toInt();
    l.idCliFor = q.value(1).toInt();
    l.idMovimento = q.value(2).toInt();
    const QString situacao = q.value(3).toString().trimmed();
    // at(0) is invalid on an empty string; the null character used instead matches no known state.
    l.situacao = situacao.isEmpty() ? QChar() : situacao.at(0);
    l.valorBloqueio = MoedaDe(q.value(4));
    l.valorLiberado = MoedaDe(q.value(5));
    l.condicaoLiberada = q.value(6).toString().trimmed();
    l.tipoNota = q.value(7).toString().trimmed().toInt();
    l.idFuncionario = q.value(8).toInt();
    l.analista = q.value(9).toString().trimmed();
    return l;
}

QString TextoSituacaoLiberacao(const Liberacao& l)
{
    const QString por = l.analista.isEmpty() ? QString() : QStringLiteral("POR ") + l.analista;
    switch (l.situacao.unicode()) {
    case 'P': return QStringLiteral("PENDENTE");
    case 'A': return QStringLiteral("EM ANÁLISE ") + por;
    case 'B': return QStringLiteral("NÃO AUTORIZADA ") + por;
    case 'L': return QStringLiteral("LIBERADA ") + por;
    default: return QString();
    }
}

bool AssumeLiberacao(int id)
{
    // When two desks try at once, the first update turns 'P' into 'A' and the second no longer
    // matches a row, so it returns false.
    return dmSYS->Executa(QStringLiteral("UPDATE ENS_LIBERACAO SET SITUACAO = 'A' WHERE ID_LIBERACAO = ? AND SITUACAO = 'P'"), {id})
               .numRowsAffected() == 1;
}

QString CondicaoLiberada(bool cheque, bool crediario)
{
    // AvaliaLiberacao searches the stored text for "Cheque" and "Crediário", so the spelling must
    // match there. With both ticked the result is "Dinheiro/Cartão/Cheque/Crediário".
    QStringList formas{QStringLiteral("Dinheiro"), QStringLiteral("Cartão")};
    if (cheque) formas << QStringLiteral("Cheque");
    if (crediario) formas << QStringLiteral("Crediário");
    return formas.join(QLatin1Char('/'));
}

bool DecideLiberacao(int id, const DecisaoLiberacao& d)
{
    const bool libera = d.situacao == QLatin1Char('L');
    // The state is bound three times: once to be stored and twice to steer the CASEs. On a block
    // the amount and forms already in the row stay, and the nulls bound for them are not used. The
    // state is stored as given, so the caller must pass 'L' or 'B'.
    return dmSYS->Executa(QStringLiteral("UPDATE ENS_LIBERACAO SET ID_FUNCIONARIO = ?, SITUACAO = ?, DTRETORNO = CURRENT_DATE, "
                                         "HRRETORNO = CAST(CURRENT_TIME AS TIME), TERMINALRETORNO = ?, "
                                         "VALORLIBERADO = CASE WHEN ? = 'L' THEN ? ELSE VALORLIBERADO END, "
                                         "CONDICAOLIBERADA = CASE WHEN ? = 'L' THEN ? ELSE CONDICAOLIBERADA END "
                                         "WHERE ID_LIBERACAO = ? AND SITUACAO = 'A'"),
                          {d.idFuncionario, QString(d.situacao), d.terminal.left(50), QString(d.situacao),
                           libera ? QVariant(d.valor.paraTextoSql(2)) : nuloTexto(), QString(d.situacao),
                           libera ? QVariant(CondicaoLiberada(d.cheque, d.crediario)) : nuloTexto(), id})
               .numRowsAffected() == 1;
}

bool DevolveLiberacao(int id)
{
    // After a decision the row is no longer in 'A', so a late call changes nothing and returns
    // false.
    return dmSYS->Executa(QStringLiteral("UPDATE ENS_LIBERACAO SET SITUACAO = 'P' WHERE ID_LIBERACAO = ? AND SITUACAO = 'A'"), {id})
               .numRowsAffected() == 1;
}

bool HaLiberacaoPendente(const QDate& dia)
{
    // DTBLOQUEIO is the server's date when the request was written, so a request still pending
    // from the day before is not found.
    return dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_LIBERACAO FROM ENS_LIBERACAO WHERE DTBLOQUEIO = ? AND SITUACAO = 'P'"), {dia})
        .next();
}

QStringList HistoricoLiberacoes(int idCliFor, const QDate& dia)
{
    QStringList linhas;
    // Releases come before blocks, each group in request order. The day is that of the request,
    // while the time shown is that of the answer.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT L.SITUACAO, L.HRRETORNO, F.APELIDO, L.VALORLIBERADO FROM ENS_LIBERACAO L "
                                                "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = L.ID_FUNCIONARIO "
                                                "WHERE L.ID_CLIFOR = ? AND L.DTBLOQUEIO = ? AND L.SITUACAO IN ('L', 'B') "
                                                "ORDER BY CASE L.SITUACAO WHEN 'L' THEN 0 ELSE 1 END, L.ID_LIBERACAO"),
                                 {idCliFor, dia});
    while (q.next()) {
        const QString hora = q.value(1).toTime().toString(QStringLiteral("hh:mm"));
        const QString quem = q.value(2).toString().trimmed();
        if (q.value(0).toString().trimmed() == QLatin1String("L"))
            linhas << QStringLiteral("Hora: %1 - Liberado por: %2 - Vlr.Liberado: R$ %3").arg(hora, quem, MoedaDe(q.value(3)).formatado(2, false));
        else
            linhas << QStringLiteral("Hora: %1 - Rejeitado por: %2").arg(hora, quem);
    }
    return linhas;
}

// The order of the tests decides the outcome: an undecided request holds back every payment form,
// even cash, and only then are the credit forms examined.
ParecerLiberacao AvaliaLiberacao(const Liberacao& l, Currency liquido, int especie)
{
    using P = ParecerLiberacao;
    switch (l.situacao.unicode()) {
    case 'P': return {P::Aguarda, QStringLiteral("Venda ainda não foi analisada pelo Crediário!")};
    case 'A': return {P::Aguarda, QStringLiteral("Venda em processo de análise pelo Crediário!")};
    default: break;
    }
    // Once decided, cash and card may go ahead even after a block, as they need no credit.
    if (!FormaBalcao::DeCredito(especie)) return {};
    if (l.situacao == QLatin1Char('B')) return {P::Aguarda, QStringLiteral("Venda \"não\" foi autorizada!")};
    // Compared in cents: 450.00 released does not cover a note of 500.00, while an equal amount
    // passes.
    if (l.valorLiberado.arredondado(2) < liquido.arredondado(2))
        return {P::NovaSolicitacao, QStringLiteral("Valor da Nota é maior que o Valor liberado \"R$ %1\" !\n\nSolicitar novamente o desbloqueio?")
                                        .arg(l.valorLiberado.formatado(2, false))};
    // Only cheque and store credit get this far, so whatever is not cheque is store credit.
    const bool autorizada = especie == FormaBalcao::Cheque ? l.condicaoLiberada.contains(QStringLiteral("Cheque"))
                                                           : l.condicaoLiberada.contains(QStringLiteral("Crediário"));
    if (!autorizada)
        return {P::FormaNaoAutorizada, QStringLiteral("Forma não foi autorizada para este cliente!\rConsulte o setor de crediário!\r\r"
                                                      "Formas liberadas: %1\r\rSolicitar novamente o desbloqueio?")
                                           .arg(l.condicaoLiberada)};
    // The default verdict is Vende, with no message.
    return {};
}
