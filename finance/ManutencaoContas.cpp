/*
 * Maintains the instalments kept in CNT_CONTA: renumbering, deletion, undoing a renegotiation,
 * editing, conference marks, registry-office expenses, search and the read-only details shown
 * beside them. Each writing function opens a Transacao and commits as its last step, so an
 * exception on the way leaves the data as it was. UPDATEs repeat the expected state of the row in
 * their WHERE and go through atualizaUma, which turns a missed row into ContaAlterada.
 * RecusaExclusao and RecusaBusca answer with the reason for a refusal, empty when the action may
 * go on; the functions that delete or search don't call them, so the caller must ask first.
 * Deletion is logical: STATUS becomes 'E' and the row stays, which is what lets DesfazAcordo bring
 * instalments back.
 */
#include "finance/ManutencaoContas.h"

#include "finance/LivroCaixa.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>

#include <cmath>

// The text is kept twice: as UTF-8 for what(), and as the original QString so a window can show
// the accents without converting back.
ContaAlterada::ContaAlterada(const QString& m) : std::runtime_error(m.toStdString()), mensagem(m) {}

namespace {

// %1 receives the instalment's number, normally from duplicataDe. One text serves a changed, a
// settled and a deleted row, because an update that matched nothing can't tell which of them
// happened.
const QString Alterada = QStringLiteral("A conta %1 foi alterada, quitada ou excluída em outra estação.\n"
                                        "Atualize a lista e tente novamente.");

// Zero or a negative code means "none" and is bound as a typed NULL. It mirrors the reading side,
// where a NULL column comes back from toInt() as 0, so an empty code survives a read and a write
// unchanged.
QVariant chave(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }
QVariant texto(const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); }
// An invalid QDate is bound as a NULL of date type, so an unfilled date can be both stored and
// compared with IS NOT DISTINCT FROM.
QVariant data(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// NULL amounts count as zero, so sums such as the one in ValorLiquido need no test for missing
// fine, interest or discount.
Currency moeda(const QVariant& v) { return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString()); }

// Gives the number shown to the user in refusals, or the internal id when the row doesn't exist.
// STATUS isn't tested, so a deleted instalment can still be named. Callers pass the result as an
// argument of atualizaUma, so this query runs before the update, even when the update then
// succeeds.
QString duplicataDe(int idConta)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {idConta});
    return q.next() ? q.value(0).toString().trimmed() : QString::number(idConta);
}

// Runs an update that must change exactly one row; a row another workstation changed meanwhile
// (no longer matching, or locked by it and then committed) ends the operation with `recusa`.
void atualizaUma(const QString& sql, const QVariantList& valores, const QString& recusa)
{
    // Two outcomes reach the throw at the end: the statement ran but didn't touch exactly one row,
    // or it failed with a write conflict. Any other database error is rethrown as it came, so a
    // broken statement isn't reported as a change made elsewhere.
    try {
        QSqlQuery q = dmSYS->Executa(sql, valores);
        if (q.numRowsAffected() == 1) return;
    } catch (const std::runtime_error& e) {
        if (!ConflitoDeGravacao(e)) throw;
    }
    throw ContaAlterada(recusa);
}

// Rounds to four decimals, half away from zero. The tiny nudge makes up for products that binary
// arithmetic leaves just under a half: 333333.4999999999 becomes 333333.500000001 and gives
// 33.3334 instead of 33.3333.
double arred4(double v) { return std::round(v * 10000.0 + (v >= 0 ? 1e-9 : -1e-9)) / 10000.0; }

} // namespace

// --- negotiation ---------------------------------------------------------------------------------

bool MesmoMesEmissao(const QList<QDate>& emissoes)
{
    // An empty list has nothing in conflict and is accepted.
    if (emissoes.isEmpty()) return true;
    // Month and year are compared together, so 01/2023 and 01/2024 differ. An invalid date formats
    // as empty text and therefore matches only other invalid dates.
    const QString mes = emissoes.first().toString(QStringLiteral("MM/yyyy"));
    for (const QDate& d : emissoes)
        if (d.toString(QStringLiteral("MM/yyyy")) != mes) return false;
    return true;
}

QString NumeraDuplicataUnica(int idConta)
{
    // The transaction covers the guarded update; if the instalment was closed or deleted
    // meanwhile, ContaAlterada leaves before the commit.
    Transacao t(dmSYS->SQLConn);
    const int numero = dmSYS->NovoCodigo(QStringLiteral("CODDUPLICATARECEBER"));
    // The number is padded to six digits, the configured complement is appended and the whole is
    // cut to 15 characters. With number 123 and complement "/A" the result is "000123/A"; a number
    // longer than six digits isn't shortened by the padding.
    const QString doc = (QString::number(numero).rightJustified(6, QLatin1Char('0'))
                         + PegaParametroOuVazio(QStringLiteral("CO_COMPL_NUMDUP")).Texto().trimmed())
                            .left(15);
    // The same text goes to DOCORIGINAL and DUPLICATA, and it is also what the function returns.
    // The refusal message carries the old number, read before this update.
    atualizaUma(QStringLiteral("UPDATE CNT_CONTA SET DOCORIGINAL = ?, DUPLICATA = ?, CATEGORIA = 'D' "
                               "WHERE ID_CONTA = ? AND ABERTA = 1 AND (STATUS IS NULL OR STATUS <> 'E')"),
                {doc, doc, idConta}, Alterada.arg(duplicataDe(idConta)));
    t.commit();
    return doc;
}

QString ParcelasQuitadasAcordo(int idAcordoDuplicata)
{
    // Builds one line per instalment of the group that has a payment date. Empty text means
    // nothing in the group is settled, and RecusaExclusao relies on exactly that.
    QString lista;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DUPLICATA, DTPAGAMENTO FROM VW_CONTAS WHERE ID_ACORDODUPLICATA = ? "
                                                "AND DTPAGAMENTO IS NOT NULL ORDER BY ID_CONTA"),
                                 {idAcordoDuplicata});
    while (q.next())
        lista += q.value(0).toString().trimmed() + QStringLiteral("   Dt.Pagamento: ") + textoData(q.value(1).toDate()) + QStringLiteral("\n");
    return lista;
}

// --- deletion ------------------------------------------------------------------------------------

QString RecusaExclusao(const QList<const LinhaConta*>& selecao)
{
    // An empty answer means the deletion may go ahead. This reads without locking, so the
    // situation can change before the user confirms; ExcluiContas and DesfazAcordo therefore test
    // the open state and the group again in their own updates.
    if (selecao.isEmpty()) return QStringLiteral("Não existe parcela selecionada!");
    // The whole selection is first judged on the data already in the list, before any query is
    // made. A single settled or partial instalment refuses all of them.
    for (const LinhaConta* l : selecao)
        if (!l->aberta || l->dtPagamento.isValid() || l->idContaParcial > 0 || l->tipoPagamento == QLatin1String("P"))
            return QStringLiteral("Existe parcela quitada ou conta proveniente de\npagamento parcial na seleção!");
    for (const LinhaConta* l : selecao) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_ACORDODUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {l->idConta});
        // ID_ACORDODUPLICATA is NULL on an ordinary instalment and reads as 0, so 0 means it
        // belongs to no agreement and needs no further check.
        const int grupo = q.next() ? q.value(0).toInt() : 0;
        if (grupo <= 0) continue;
        // An instalment of an agreement must be selected alone, because deleting it means undoing
        // the whole group, including rows the user didn't pick.
        if (selecao.size() > 1)
            return QStringLiteral("Existe parcela proveniente de acordo ou duplicata na seleção!\n\nPara excluí-las basta selecionar apenas "
                                  "\"UMA\" das parcelas\nenvolvidas. As demais serão canceladas automaticamente\ne as parcelas originais "
                                  "serão reativadas.\n\nObs: Só será permitido desfazer um acordo/duplicata se todas\nas parcelas envolvidas "
                                  "estiverem \"Em Aberto\".");
        // With one grouped instalment selected, its siblings are checked too: if one of them is
        // paid, the agreement can't be undone and the paid ones are listed in the message.
        const QString quitadas = ParcelasQuitadasAcordo(grupo);
        if (!quitadas.isEmpty())
            return QStringLiteral("A(s) parcela(s) abaixo estão quitadas e fazem parte deste\nacordo/duplicata:\n\n") + quitadas
                   + QStringLiteral("\nSó será permitido desfazer um acordo/duplicata se todas\nas parcelas envolvidas estiverem \"Em Aberto\".");
    }
    return QString();
}

// Deletes all the given instalments or none: the first one refused throws before the commit.
// Instalments with an ID_ACORDODUPLICATA don't match the update and have to go through
// DesfazAcordo.
void ExcluiContas(const QList<int>& idsConta, int idFuncionario)
{
    Transacao t(dmSYS->SQLConn);
    for (int id : idsConta) {
        // The row is taken only while it is open, ordinary and alive: a second workstation finds
        // it changed and is told, with nothing of its deletion kept.
        atualizaUma(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ? AND ABERTA = 1 "
                                   "AND (STATUS IS NULL OR STATUS <> 'E') AND ID_ACORDODUPLICATA IS NULL"),
                    {id}, Alterada.arg(duplicataDe(id)));
        // Recorded after the update, so it is reached only once the row has really been taken, and
        // inside the same transaction, so the record and the deletion stand or fall together.
        dmSYS->ExcluirTupla(id, idFuncionario, QStringLiteral("CNA"));
    }
    t.commit();
}

// Undoes a renegotiation in both directions: the instalments it created are marked deleted and the
// ones it replaced become alive again. If agreement 7 replaced 10 and 11 with 20, 21 and 22, then
// 20 to 22 get STATUS 'E', 10 and 11 get STATUS NULL, and their two link rows go.
void DesfazAcordo(int idAcordoDuplicata, int idFuncionario)
{
    Transacao t(dmSYS->SQLConn);
    // Both id lists are read completely first, and the inner block ends the two queries before the
    // loops below start changing the same tables.
    QList<int> criadas, renegociadas;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTA WHERE ID_ACORDODUPLICATA = ? "
                                                    "AND (STATUS IS NULL OR STATUS <> 'E') ORDER BY ID_CONTA"),
                                     {idAcordoDuplicata});
        while (q.next()) criadas << q.value(0).toInt();
        // The replaced instalments are found through the link table, since their own
        // ID_ACORDODUPLICATA doesn't point to the agreement that closed them.
        QSqlQuery r = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTASACORDODUPLICATA WHERE ID_ACORDODUPLICATA = ? "
                                                    "ORDER BY ID_CONTA"),
                                     {idAcordoDuplicata});
        while (r.next()) renegociadas << r.value(0).toInt();
    }
    // No living instalment left in the group means it was already undone. Stopping here keeps the
    // second loop from running for an agreement that no longer exists.
    if (criadas.isEmpty()) throw ContaAlterada(QStringLiteral("Este acordo/duplicata já foi desfeito em outra estação.\nAtualize a lista."));
    for (int id : criadas) {
        // ABERTA = 1 is demanded of each created instalment, so one settled after RecusaExclusao
        // answered stops the whole operation.
        atualizaUma(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ? AND ABERTA = 1 "
                                   "AND (STATUS IS NULL OR STATUS <> 'E') AND ID_ACORDODUPLICATA = ?"),
                    {id, idAcordoDuplicata}, Alterada.arg(duplicataDe(id)));
        dmSYS->ExcluirTupla(id, idFuncionario, QStringLiteral("CNA"));
    }
    // Runs after the created instalments are gone, still in the same transaction, so the debt is
    // never committed twice or not at all.
    for (int id : renegociadas) {
        // The renegotiated instalment comes back as it was before, open.
        atualizaUma(QStringLiteral("UPDATE CNT_CONTA SET STATUS = NULL WHERE ID_CONTA = ? AND STATUS = 'E'"), {id}, Alterada.arg(duplicataDe(id)));
        // The link goes together with the reactivation; left behind, ContasVinculadas would still
        // list the living instalment as closed by this agreement.
        dmSYS->Executa(QStringLiteral("DELETE FROM CNT_CONTASACORDODUPLICATA WHERE ID_CONTA = ? AND ID_ACORDODUPLICATA = ?"),
                       {id, idAcordoDuplicata});
    }
    t.commit();
}

// --- change of one instalment --------------------------------------------------------------------

namespace {

// leLinha reads these columns by position, so a column added or moved here must be changed there
// too. The closing space matters, as LeConta appends its WHERE directly.
const char* const ColunasConta = "SELECT ID_CONTA, TIPO, ABERTA, ID_MOVIMENTO, ID_CONTAORIGINAL, DUPLICATA, DOCORIGINAL, HISTORICO, "
                                 "NOSSONUMERO, ID_CLIFOR, VALOR, MULTA, JUROS, DESCONTO, TOTALLIQUIDO, VALORPAGO, DTEMISSAO, "
                                 "DTVENCIMENTO, DTLANCAMENTO, DTPAGAMENTO, DTCONFERENCIA, CODBANCO, CODMOEDA, CODTIPODOCUMENTO, "
                                 "CODCLASSIFICACAO, CODFLUXOCAIXA, CODCAIXA, TIPOCONTABIL, ID_CONFERENTE FROM CNT_CONTA ";

// The query must already stand on a row. NULLs arrive as neutral values: 0 for codes, empty text,
// an invalid date or a zero amount. Texts are trimmed, and GravaAlteracaoConta trims the stored
// columns in the same way when it compares them.
DadosConta leLinha(const QSqlQuery& q)
{
    DadosConta d;
    d.idConta = q.value(0).toInt();
    d.tipo = q.value(1).toString().trimmed();
    d.aberta = q.value(2).toInt();
    d.idMovimento = q.value(3).toInt();
    d.idContaOriginal = q.value(4).toInt();
    d.duplicata = q.value(5).toString().trimmed();
    d.docOriginal = q.value(6).toString().trimmed();
    d.historico = q.value(7).toString().trimmed();
    d.nossoNumero = q.value(8).toString().trimmed();
    d.idCliFor = q.value(9).toInt();
    d.valor = moeda(q.value(10));
    d.multa = moeda(q.value(11));
    d.juros = moeda(q.value(12));
    d.desconto = moeda(q.value(13));
    d.totalLiquido = moeda(q.value(14));
    d.valorPago = moeda(q.value(15));
    d.dtEmissao = q.value(16).toDate();
    d.dtVencimento = q.value(17).toDate();
    d.dtLancamento = q.value(18).toDate();
    d.dtPagamento = q.value(19).toDate();
    d.dtConferencia = q.value(20).toDate();
    d.codBanco = q.value(21).toInt();
    d.codMoeda = q.value(22).toInt();
    d.codTipoDocumento = q.value(23).toInt();
    d.codClassificacao = q.value(24).toInt();
    d.codFluxoCaixa = q.value(25).toInt();
    d.codCaixa = q.value(26).toInt();
    d.tipoContabil = q.value(27).toInt();
    d.idConferente = q.value(28).toInt();
    return d;
}

// Turns a code into its name for the change log. No code gives empty text; a code whose row is
// gone gives the code itself, so the log still shows what was there. The statement must have a
// single placeholder and return the name first.
QString nomeDe(const char* sql, int codigo)
{
    if (codigo <= 0) return QString();
    QSqlQuery q = dmSYS->Executa(QString::fromLatin1(sql), {codigo});
    return q.next() ? q.value(0).toString().trimmed() : QString::number(codigo);
}

} // namespace

// A deleted instalment is treated like one that doesn't exist: both give nullopt, and the caller
// must test for it.
std::optional<DadosConta> LeConta(int idConta)
{
    QSqlQuery q = dmSYS->Executa(QString::fromLatin1(ColunasConta) + QStringLiteral("WHERE ID_CONTA = ? AND (STATUS IS NULL OR STATUS <> 'E')"),
                                 {idConta});
    if (!q.next()) return std::nullopt;
    return leLinha(q);
}

Currency ValorLiquido(const DadosConta& d)
{
    // Only type 'P' has its net amount worked out from the parts: 100.00 + 2.00 fine + 1.00
    // interest - 5.00 discount = 98.00. Other types keep the stored total. The CASE on TIPO in
    // GravaAlteracaoConta follows the same split and must change along with this.
    if (d.tipo != QLatin1String("P")) return d.totalLiquido;
    return d.valor + d.multa + d.juros - d.desconto;
}

// Compares the state before (a) with the state after (d) and writes one line per difference, such
// as "Nº Conta: 000123/1 para 000123/2". Equal fields leave no line, so empty text means there is
// nothing to log.
QString TextoAlteracaoConta(const DadosConta& a, const DadosConta& d)
{
    QStringList linhas;
    // Compares the texts as they will be shown, so each value has to be formatted the same way on
    // both sides.
    auto linha = [&](const QString& rotulo, const QString& antes, const QString& depois) {
        if (antes != depois) linhas << rotulo + QStringLiteral(": ") + antes + QStringLiteral(" para ") + depois;
    };
    auto valor = [](Currency v) { return v.formatado(2, true); };
    // The type before the change picks the wording: customer and receivable, or supplier and
    // payable for 'P'.
    const bool receber = a.tipo != QLatin1String("P");
    linha(QStringLiteral("Nº Conta"), a.duplicata, d.duplicata);
    linha(QStringLiteral("Nº Documento"), a.docOriginal, d.docOriginal);
    linha(receber ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"),
          nomeDe("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?", a.idCliFor),
          a.idCliFor == d.idCliFor ? nomeDe("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?", a.idCliFor)
                                   : nomeDe("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?", d.idCliFor));
    linha(receber ? QStringLiteral("Valor à Receber") : QStringLiteral("Valor à Pagar"), valor(a.valor), valor(d.valor));
    linha(QStringLiteral("Dt.Emissão"), textoData(a.dtEmissao), textoData(d.dtEmissao));
    linha(QStringLiteral("Dt.Vencimento"), textoData(a.dtVencimento), textoData(d.dtVencimento));
    // From here on, coded fields are compared by code first, so the two name queries run only when
    // the code really changed.
    if (a.codBanco != d.codBanco)
        linha(QStringLiteral("Local Cobrança"), nomeDe("SELECT NOME FROM CLF_BANCO WHERE CODBANCO = ?", a.codBanco),
              nomeDe("SELECT NOME FROM CLF_BANCO WHERE CODBANCO = ?", d.codBanco));
    if (a.codMoeda != d.codMoeda)
        linha(QStringLiteral("Moeda"), nomeDe("SELECT SIMBOLO FROM CNT_MOEDA WHERE CODMOEDA = ?", a.codMoeda),
              nomeDe("SELECT SIMBOLO FROM CNT_MOEDA WHERE CODMOEDA = ?", d.codMoeda));
    if (a.codTipoDocumento != d.codTipoDocumento)
        linha(QStringLiteral("Tipo de Documento"), nomeDe("SELECT NOME FROM GER_TIPODOCUMENTO WHERE CODTIPODOCUMENTO = ?", a.codTipoDocumento),
              nomeDe("SELECT NOME FROM GER_TIPODOCUMENTO WHERE CODTIPODOCUMENTO = ?", d.codTipoDocumento));
    linha(QStringLiteral("Histórico"), a.historico, d.historico);
    linha(QStringLiteral("Nosso Número"), a.nossoNumero, d.nossoNumero);
    if (a.codClassificacao != d.codClassificacao)
        linha(QStringLiteral("Classificação do Documento"),
              nomeDe("SELECT NOME FROM CNT_CLASSIFICACAO WHERE CODCLASSIFICACAO = ?", a.codClassificacao),
              nomeDe("SELECT NOME FROM CNT_CLASSIFICACAO WHERE CODCLASSIFICACAO = ?", d.codClassificacao));
    if (a.codFluxoCaixa != d.codFluxoCaixa)
        linha(QStringLiteral("Classif.Fluxo Caixa"), nomeDe("SELECT NOME FROM CNT_TIPOFLUXOCAIXA WHERE CODFLUXOCAIXA = ?", a.codFluxoCaixa),
              nomeDe("SELECT NOME FROM CNT_TIPOFLUXOCAIXA WHERE CODFLUXOCAIXA = ?", d.codFluxoCaixa));
    // The label isn't fixed: it is whatever the CO_TIPO_CONTABIL parameter holds.
    linha(PegaParametroOuVazio(QStringLiteral("CO_TIPO_CONTABIL")).Texto().trimmed(), QString::number(a.tipoContabil),
          QString::number(d.tipoContabil));
    linha(QStringLiteral("Valor Líquido"), valor(a.totalLiquido), valor(d.totalLiquido));
    return linhas.join(QLatin1Char('\n'));
}

// Adapts the apportionment to a new account value. Normally the lines are recalculated for the new
// value; when one of several lines belongs to planoExame, that line keeps its amount and the
// difference goes to another.
void ReajustaRateio(QList<LinhaRateio>& rateio, Currency valorAntigo, Currency valorNovo, int planoExame)
{
    if (rateio.isEmpty()) return;
    // -1 stands for "no such line". A planoExame of zero or less means none is configured, and
    // then the search can't match.
    int exame = -1;
    for (int i = 0; i < rateio.size(); ++i)
        if (planoExame > 0 && rateio[i].codPlanoConta == planoExame) exame = i;
    if (exame < 0 || rateio.size() == 1) {
        // A lone line carries the whole account, whatever percentage was stored for it.
        if (rateio.size() == 1) rateio[0].percentual = 100;
        RecalculaRateio(rateio, valorNovo);
        return;
    }
    // The first line outside planoExame takes the whole difference. Going from 100.00 to 120.00
    // with lines of 30.00 (planoExame) and 70.00, the second becomes 70 - (100 - 120) = 90.00 and
    // the first stays at 30.00.
    for (LinhaRateio& l : rateio) {
        if (l.codPlanoConta == planoExame) continue;
        l.valor = l.valor - (valorAntigo - valorNovo);
        break;
    }
    // The percentages follow from the amounts, not the reverse: in the example above, 25 and 75. A
    // new value of zero gives 0 for each line instead of dividing by zero.
    for (LinhaRateio& l : rateio) l.percentual = valorNovo.isZero() ? 0 : arred4(l.valor.toDouble() / valorNovo.toDouble() * 100.0);
    TotalizaRateio(rateio, valorNovo);
}

// Takes the instalment as the window read it (a) and as the user left it (d). The a side serves as
// the guard of the update, the basis of the apportionment and the "before" of the log, so it must
// be passed on untouched.
void GravaAlteracaoConta(const DadosConta& a, const DadosConta& d, int idFuncionario)
{
    // Checked before the transaction starts, and only when both dates are filled in. Due on the
    // day of issue is allowed.
    if (d.dtVencimento.isValid() && d.dtEmissao.isValid() && d.dtVencimento < d.dtEmissao)
        throw std::runtime_error("A data de vencimento não pode ser menor que a data de emissão do documento!");
    // In the guard below, TRIM and COALESCE make a stored NULL or padded text equal to the trimmed
    // text leLinha returned, and IS NOT DISTINCT FROM lets two missing dates match where "=" would
    // not. New texts are cut with left() before being stored. The bound values must keep the order
    // of the placeholders: first the new values, then the ones expected in the row.
    Transacao t(dmSYS->SQLConn);
    // The row is written only while it is as the window read it: a change, settlement or deletion
    // made meanwhile on another workstation is never overwritten.
    atualizaUma(
        QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = ?, DOCORIGINAL = ?, ID_CLIFOR = ?, VALOR = ?, DTEMISSAO = ?, DTVENCIMENTO = ?, "
                       "CODBANCO = ?, CODMOEDA = ?, CODTIPODOCUMENTO = ?, HISTORICO = ?, NOSSONUMERO = ?, CODCLASSIFICACAO = ?, "
                       "CODFLUXOCAIXA = ?, TIPOCONTABIL = ?, TOTALLIQUIDO = CASE WHEN TIPO = 'P' THEN ? ELSE TOTALLIQUIDO END "
                       "WHERE ID_CONTA = ? AND (STATUS IS NULL OR STATUS <> 'E') AND ABERTA = ? AND VALOR = ? "
                       "AND COALESCE(ID_CLIFOR, 0) = ? AND DTVENCIMENTO IS NOT DISTINCT FROM ? AND DTEMISSAO IS NOT DISTINCT FROM ? "
                       "AND TRIM(COALESCE(DUPLICATA, '')) = COALESCE(CAST(? AS VARCHAR(15)), '') "
                       "AND TRIM(COALESCE(DOCORIGINAL, '')) = COALESCE(CAST(? AS VARCHAR(15)), '') "
                       "AND TRIM(COALESCE(HISTORICO, '')) = COALESCE(CAST(? AS VARCHAR(50)), '')"),
        {texto(d.duplicata.left(15)), texto(d.docOriginal.left(15)), chave(d.idCliFor), d.valor.paraTextoSql(2), data(d.dtEmissao),
         data(d.dtVencimento), chave(d.codBanco), chave(d.codMoeda), chave(d.codTipoDocumento), texto(d.historico.left(50)),
         texto(d.nossoNumero.left(20)), chave(d.codClassificacao), chave(d.codFluxoCaixa), d.tipoContabil,
         ValorLiquido(d).paraTextoSql(2), a.idConta, a.aberta, a.valor.paraTextoSql(2), a.idCliFor, data(a.dtVencimento),
         data(a.dtEmissao), a.duplicata, a.docOriginal, a.historico},
        Alterada.arg(a.duplicata));
    // The apportionment is rewritten only when the value changed, and after the guarded update, so
    // it is known by then that a.valor was still the stored value.
    if (d.valor != a.valor) {
        QList<LinhaRateio> rateio = RateioGravado(a.idConta);
        ReajustaRateio(rateio, a.valor, d.valor, PegaParametroInteiro(QStringLiteral("MT_PC_PADRAO_EXAME")));
        RegravaRateio(a.idConta, rateio);
    }
    // Saving without a visible change still runs the update, but leaves no entry in the log.
    const QString alteracao = TextoAlteracaoConta(a, d);
    if (!alteracao.isEmpty()) dmSYS->AlterarTupla(a.idConta, idFuncionario, QStringLiteral("CNA"), alteracao);
    t.commit();
}

// Sets or clears the conference mark. Clearing demands that the mark belongs to this employee;
// setting accepts an unmarked instalment or one the same employee marked, whose date is then
// renewed to today.
void MarcaConferente(int idConta, int idFuncionario, bool limpar)
{
    Transacao t(dmSYS->SQLConn);
    // One message serves both branches, and also appears when the instalment is missing or
    // deleted, since none of these cases updates a row.
    const QString recusa = QStringLiteral("Conta já conferida. Somente o conferente pode desfazê-lo!");
    if (limpar)
        atualizaUma(QStringLiteral("UPDATE CNT_CONTA SET ID_CONFERENTE = NULL, DTCONFERENCIA = NULL WHERE ID_CONTA = ? "
                                   "AND ID_CONFERENTE = ? AND (STATUS IS NULL OR STATUS <> 'E')"),
                    {idConta, idFuncionario}, recusa);
    else
        atualizaUma(QStringLiteral("UPDATE CNT_CONTA SET ID_CONFERENTE = ?, DTCONFERENCIA = CURRENT_DATE WHERE ID_CONTA = ? "
                                   "AND (ID_CONFERENTE IS NULL OR ID_CONFERENTE = ?) AND (STATUS IS NULL OR STATUS <> 'E')"),
                    {idFuncionario, idConta, idFuncionario}, recusa);
    t.commit();
}

// Appends "-DC" within the limit of 15 characters, giving up leading zeros only as far as needed:
// "0000123456789" has 13 characters, loses one zero and becomes "000123456789-DC", exactly 15.
QString DuplicataCartorio(const QString& duplicata)
{
    QString base = duplicata.trimmed();
    const QString sufixo = QStringLiteral("-DC");
    while (base.size() + sufixo.size() > 15 && base.startsWith(QLatin1Char('0'))) base.remove(0, 1);
    // No zeros left to drop and still too long: empty text tells IncluiDespesaCartorio to refuse,
    // rather than cut significant digits from the number.
    if (base.size() + sufixo.size() > 15) return QString();
    return base + sufixo;
}

// Creates a separate open instalment for the registry-office expense of an existing one and
// returns its id. It takes customer and type from the source, which itself isn't changed; the
// "-DC" number shows where it came from.
int IncluiDespesaCartorio(int idConta, Currency valor)
{
    const ParametrosLidos p({QStringLiteral("CO_DOC_CARTORIO"), QStringLiteral("CO_LOC_CARTORIO"), QStringLiteral("CO_PC_CARTORIO"),
                             QStringLiteral("CO_CLASSIF_PADRAO"), QStringLiteral("CO_MOEDA_PADRAO"), QStringLiteral("CO_CC_DJM")});
    const int doc = p.Inteiro(QStringLiteral("CO_DOC_CARTORIO")), local = p.Inteiro(QStringLiteral("CO_LOC_CARTORIO")),
              plano = p.Inteiro(QStringLiteral("CO_PC_CARTORIO"));
    // Document type, collection place and chart account are required. The default classification
    // and currency aren't: when missing, chave() stores them as NULL.
    if (doc <= 0 || local <= 0 || plano <= 0)
        throw std::runtime_error("Parâmetros Inválidos!\nVá em Contas, Configurações, Parâmetros: 389 à 391");
    // Rounded before the test, so an amount such as 0.004 becomes 0.00 and is refused instead of
    // being stored as zero.
    valor = valor.arredondado(2);
    if (valor <= Currency()) throw std::runtime_error("Informe o valor das despesas do cartório!");
    // The checks up to the transaction only read, so a refusal there uses up no new id.
    const std::optional<DadosConta> c = LeConta(idConta);
    if (!c) throw ContaAlterada(Alterada.arg(duplicataDe(idConta)));
    const QString numero = DuplicataCartorio(c->duplicata);
    if (numero.isEmpty())
        throw std::runtime_error(QStringLiteral("O número da conta %1 com \"-DC\" passa de 15 caracteres!").arg(c->duplicata).toStdString());
    Transacao t(dmSYS->SQLConn);
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_CONTA"));
    // ID_CONTAORIGINAL receives the new id itself, which makes the expense the start of its own
    // chain in CadeiaParcial. Issue, entry and due dates are all the current date of the database.
    dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_CLIFOR, TIPO, CODBANCO, VALOR, DUPLICATA, DOCORIGINAL, "
                                  "DTEMISSAO, DTLANCAMENTO, DTVENCIMENTO, HISTORICO, CATEGORIA, ABERTA, TIPOCONTABIL, CODCLASSIFICACAO, "
                                  "CODMOEDA, CODTIPODOCUMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, "
                                  "'DESPESAS DE CARTÓRIO', 'C', 1, 0, ?, ?, ?)"),
                   {id, id, chave(c->idCliFor), c->tipo, local, valor.paraTextoSql(2), numero, numero,
                    chave(p.Inteiro(QStringLiteral("CO_CLASSIF_PADRAO"))), chave(p.Inteiro(QStringLiteral("CO_MOEDA_PADRAO"))), doc});
    // A single line at 100 percent with the full amount, so the apportionment adds up to the
    // instalment from the start. It shares the transaction, so neither row exists without the
    // other.
    dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR, JUROMULTADESCONTO) "
                                  "VALUES (?, ?, ?, 100, ?, 0)"),
                   {id, p.Inteiro(QStringLiteral("CO_CC_DJM")), plano, valor.paraTextoSql(2)});
    t.commit();
    return id;
}

// A cheque id above zero takes precedence and idConta is then ignored; otherwise the search goes
// by the account. Empty text means no matching movement was found.
QString LocalizacaoCaixa(int idConta, int idCheque)
{
    // Where the movement lies now, not an account it was transferred away from.
    QSqlQuery q = idCheque > 0 ? dmSYS->Executa(QStringLiteral("SELECT FIRST 1 NOMECAIXA FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE ID_CHEQUE = ? "
                                                               "AND LETRASTATUS <> 'F'"),
                                                {idCheque})
                               : dmSYS->Executa(QStringLiteral("SELECT FIRST 1 NOMECAIXA FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE ID_CONTA = ? "
                                                               "AND LETRASTATUS <> 'F'"),
                                                {idConta});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

QString UsuarioQuitacao(int idConta, int idCheque)
{
    // %1 is replaced by one of two fixed column names, as a column can't be bound as a parameter;
    // the id itself is bound. As in LocalizacaoCaixa, the cheque wins over the account.
    const QString sql = QStringLiteral("SELECT FIRST 1 F.APELIDO FROM CXA_CAIXAMOVIMENTO M JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = M.ID_USUARIO "
                                       "WHERE M.%1 = ? AND M.STATUS NOT IN ('E', 'T')");
    QSqlQuery q = dmSYS->Executa(sql.arg(idCheque > 0 ? QStringLiteral("ID_CHEQUE") : QStringLiteral("ID_CONTA")), {idCheque > 0 ? idCheque : idConta});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// --- search -------------------------------------------------------------------------------------

QString RecusaBusca(const BuscaConta& b)
{
    // A search by value needs both bounds above zero, so 10.00 to 0.00 is refused; the other
    // fields need text that isn't just blanks.
    const bool porValor = b.campo == BuscaConta::Valor || b.campo == BuscaConta::ValorPago;
    const bool ok = porValor ? (b.inicial > Currency() && b.final_ > Currency()) : !b.texto.trimmed().isEmpty();
    return ok ? QString() : QStringLiteral("Preencha os dados para busca corretamente!");
}

QList<ContaEncontrada> LocalizaContas(const BuscaConta& b)
{
    // The statement is put together from a source, a condition and fixed parts. The placeholders
    // are positional, so values must be added in the order they appear in the final text: those of
    // the source or condition first, the type last.
    QString condicao, origem = QStringLiteral("CNT_CONTA C");
    QVariantList valores;
    switch (b.campo) {
    case BuscaConta::Numero:
    case BuscaConta::NossoNumero: {
        const QString texto = b.texto.trimmed();
        // From three characters on, the prefix search on stored tails finds text in the middle of
        // a number: "123" finds "000123/1" through its tail "123/1". Shorter texts have no such
        // guarantee and take the LIKE branch.
        if (texto.size() >= 3) {
            // The instalments with a tail starting with the text (CNT_CONTA_BUSCA keeps every tail
            // of three characters or more), each once.
            origem = QStringLiteral("(SELECT DISTINCT B.ID_CONTA FROM CNT_CONTA_BUSCA B WHERE B.CAMPO = ? "
                                    "AND B.SUFIXO STARTING WITH CAST(? AS VARCHAR(60))) K JOIN CNT_CONTA C ON C.ID_CONTA = K.ID_CONTA");
            // CAMPO tells the two kinds of tail apart: 'D' for DUPLICATA, 'N' for NOSSONUMERO.
            valores << (b.campo == BuscaConta::Numero ? QStringLiteral("D") : QStringLiteral("N")) << texto;
        } else {
            // One or two characters match most instalments anyway: read them all.
            condicao = QStringLiteral(" AND C.%1 LIKE ? ESCAPE '\\'").arg(b.campo == BuscaConta::Numero ? QStringLiteral("DUPLICATA") : QStringLiteral("NOSSONUMERO"));
            valores << QStringLiteral("%") + LiteralLike(texto) + QStringLiteral("%");
        }
        break;
    }
    case BuscaConta::Valor:
    case BuscaConta::ValorPago: {
        const QString coluna = b.campo == BuscaConta::Valor ? QStringLiteral("VALOR") : QStringLiteral("VALORPAGO");
        // Both ends are included, so equal bounds find one exact amount. A single arg() fills both
        // occurrences of %1.
        condicao = QStringLiteral(" AND C.%1 >= ? AND C.%1 <= ?").arg(coluna);
        valores << b.inicial.arredondado(2).paraTextoSql(2) << b.final_.arredondado(2).paraTextoSql(2);
        break;
    }
    }
    // The instalments the browser lists (not deleted, nor their sale), read without the view's
    // per-row look-ups.
    QString sql = QStringLiteral("SELECT C.ID_CONTA, C.DUPLICATA, C.ID_CLIFOR, CF.NOME, C.DTVENCIMENTO, C.DTPAGAMENTO, C.VALOR, C.VALORPAGO, "
                                 "C.NOSSONUMERO FROM ") + origem + QStringLiteral(" LEFT JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR "
                                 "LEFT JOIN ENS_MOVIMENTO MV ON MV.ID_MOVIMENTO = C.ID_MOVIMENTO "
                                 "WHERE (C.STATUS IS NULL OR C.STATUS <> 'E') AND (MV.STATUS IS NULL OR MV.STATUS <> 'E')")
                  + condicao + QStringLiteral(" AND C.TIPO = ?");
    // Anything other than "R" is searched as "P".
    valores << (b.tipo == QLatin1String("R") ? QStringLiteral("R") : QStringLiteral("P"));
    // 0 keeps unpaid instalments and 1 the paid ones, judged by the payment date; any other value
    // adds no filter and returns both.
    if (b.situacao == 0) sql += QStringLiteral(" AND C.DTPAGAMENTO IS NULL");
    if (b.situacao == 1) sql += QStringLiteral(" AND NOT C.DTPAGAMENTO IS NULL");
    sql += QStringLiteral(" ORDER BY C.DUPLICATA, C.ID_CONTA");
    QList<ContaEncontrada> r;
    QSqlQuery q = dmSYS->Executa(sql, valores);
    while (q.next()) {
        ContaEncontrada c;
        c.idConta = q.value(0).toInt();
        c.duplicata = q.value(1).toString().trimmed();
        c.idCliFor = q.value(2).toInt();
        c.cliFor = q.value(3).toString().trimmed();
        c.dtVencimento = q.value(4).toDate();
        c.dtPagamento = q.value(5).toDate();
        c.valor = moeda(q.value(6));
        c.valorPago = moeda(q.value(7));
        c.nossoNumero = q.value(8).toString().trimmed();
        r << c;
    }
    return r;
}

// --- details of a sale --------------------------------------------------------------------------

QList<ItemVendido> ItensVendidos(int idMovimento)
{
    QList<ItemVendido> r;
    // Lists what the customer kept, one line per product and grade: quantities out less quantities
    // returned, dropping products fully returned. The unit price is an average: 2 at 10.00 and 1
    // at 13.00 give a total of 33.00 and a unit of 11.00. The CASE keeps a zero balance out of the
    // division.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT I.CODIGOMERCADORIA, I.CODIGO_PADRAO, I.GRADE, I.MERCADORIA, SUM(I.SAIDA), SUM(I.ENTRADA), "
                       "SUM(I.SAIDA - I.ENTRADA), CASE WHEN SUM(I.SAIDA - I.ENTRADA) = 0 THEN 0 ELSE "
                       "CAST(CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) AS NUMERIC(12,2)) / SUM(I.SAIDA - I.ENTRADA) AS NUMERIC(12,2)) END, "
                       "CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) AS NUMERIC(12,2)) "
                       "FROM VW_ITENS_VENDA I WHERE I.ID_MOVIMENTO = ? "
                       "GROUP BY I.CODIGOMERCADORIA, I.CODIGO_PADRAO, I.GRADE, I.MERCADORIA "
                       "HAVING SUM(I.SAIDA - I.ENTRADA) <> 0 ORDER BY I.MERCADORIA"),
        {idMovimento});
    while (q.next()) {
        ItemVendido i;
        i.codigo = q.value(0).toString().trimmed();
        i.referencia = q.value(1).toString().trimmed();
        i.grade = q.value(2).toString().trimmed();
        i.descricao = q.value(3).toString().trimmed();
        i.saida = q.value(4).toDouble();
        i.entrada = q.value(5).toDouble();
        i.saldo = q.value(6).toDouble();
        i.unitario = moeda(q.value(7));
        i.total = moeda(q.value(8));
        r << i;
    }
    return r;
}

std::optional<CabecalhoVenda> LeCabecalhoVenda(int idMovimento)
{
    // The LEFT JOINs keep the sale even without payment condition, kind or seller, which then come
    // back as empty text. Only a missing sale gives nullopt; its STATUS isn't looked at.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO, M.DTEMISSAO, M.VALORNOTA, CP.NOME, E.NOME, F.APELIDO FROM ENS_MOVIMENTO M "
                                                "LEFT JOIN GER_CONDICAOPAGAMENTO CP ON CP.CODCONDICAOPAGAMENTO = M.CODCONDICAOPAGAMENTO "
                                                "LEFT JOIN GER_ESPECIE E ON E.CODESPECIE = M.CODESPECIE "
                                                "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = M.ID_USRVENDEDOR "
                                                "WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (!q.next()) return std::nullopt;
    CabecalhoVenda c;
    c.numero = q.value(0).toString().trimmed();
    c.emissao = q.value(1).toDate();
    c.valorNota = moeda(q.value(2));
    c.condicao = q.value(3).toString().trimmed();
    c.especie = q.value(4).toString().trimmed();
    c.vendedor = q.value(5).toString().trimmed();
    return c;
}

// --- partial history and linked accounts ------------------------------------------------------

namespace {

// Shared reader of CadeiaParcial and ContasVinculadas. It consumes the query from its current
// position and expects the column order of ColunasHistorico.
QList<LinhaHistorico> leHistorico(QSqlQuery& q, int codNotaCredito)
{
    QList<LinhaHistorico> r;
    while (q.next()) {
        LinhaHistorico l;
        l.idConta = q.value(0).toInt();
        l.caixa = q.value(1).toString().trimmed();
        l.tipo = q.value(2).toString().trimmed();
        l.documento = q.value(3).toString().trimmed();
        l.duplicata = q.value(4).toString().trimmed();
        l.historico = q.value(5).toString().trimmed();
        l.idLivre = q.value(6).toString().trimmed();
        l.vencimento = q.value(7).toDate();
        l.pagamento = q.value(8).toDate();
        l.lancamento = q.value(9).toDate();
        l.emissao = q.value(10).toDate();
        l.valor = moeda(q.value(11));
        l.total = moeda(q.value(12));
        l.pago = moeda(q.value(13));
        // With a credit-note type given, the value of such a document is negated, 50.00 becoming
        // -50.00, so it reduces a sum of the list. Total and paid amounts keep their sign.
        if (codNotaCredito > 0 && q.value(14).toInt() == codNotaCredito) l.valor = Currency() - l.valor;
        r << l;
    }
    return r;
}

// The caller's FROM must supply the aliases C (CNT_CONTA) and X (CXA_CAIXA). The last column isn't
// shown in the history; leHistorico needs it to recognise credit notes.
const char* const ColunasHistorico = "SELECT C.ID_CONTA, X.NOME, C.TIPO, C.DOCORIGINAL, C.DUPLICATA, C.HISTORICO, C.ID_LIVRE, C.DTVENCIMENTO, "
                                     "C.DTPAGAMENTO, C.DTLANCAMENTO, C.DTEMISSAO, C.VALOR, C.TOTALLIQUIDO, C.VALORPAGO, C.CODTIPODOCUMENTO ";

} // namespace

QList<LinhaHistorico> CadeiaParcial(int idContaOriginal)
{
    QSqlQuery q = dmSYS->Executa(QString::fromLatin1(ColunasHistorico)
                                     + QStringLiteral("FROM CNT_CONTA C LEFT JOIN CXA_CAIXA X ON X.CODCAIXA = C.CODCAIXA "
                                                      "LEFT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = C.ID_MOVIMENTO "
                                                      "WHERE C.ID_CONTAORIGINAL = ? AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                                      "AND (M.STATUS IS NULL OR M.STATUS <> 'E') ORDER BY C.ID_CONTA, C.DTPAGAMENTO DESC"),
                                 {idContaOriginal});
    // Zero switches off the sign change for credit notes, so values appear as stored.
    return leHistorico(q, 0);
}

// Depends on the link rows, so the list is available only until DesfazAcordo removes them.
QList<LinhaHistorico> ContasVinculadas(int idAcordoDuplicata, int codNotaCredito)
{
    // The instalments closed by the renegotiation are kept deleted: read from the table itself.
    QSqlQuery q = dmSYS->Executa(QString::fromLatin1(ColunasHistorico)
                                     + QStringLiteral("FROM CNT_CONTASACORDODUPLICATA A JOIN CNT_CONTA C ON C.ID_CONTA = A.ID_CONTA "
                                                      "LEFT JOIN CXA_CAIXA X ON X.CODCAIXA = C.CODCAIXA "
                                                      "WHERE A.ID_ACORDODUPLICATA = ? ORDER BY C.ID_CONTA"),
                                 {idAcordoDuplicata});
    return leHistorico(q, codNotaCredito);
}

// Collects the digits of the text and ignores the rest: "FRT-00123" gives 123. Nine digits at most
// are used, as 999999999 still fits an int while ten digits might not. Text without digits gives
// 0.
int CodigoFreteConta(const QString& idLivre)
{
    QString digitos;
    for (QChar c : idLivre)
        if (c.isDigit()) digitos += c;
    return digitos.left(9).toInt();
}
