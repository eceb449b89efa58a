/*
 * Does bulk upkeep on products: moves the entries of one product to another, deactivates idle
 * products and corrects the cost kept on movement lines. Each operation writes in a single
 * transaction. The search for products to deactivate and the deactivation itself share
 * SqlCandidatos and selecionado, so both judge by the same criteria. Where products were changed,
 * the product search is refreshed only after the commit.
 */
#include "stock/ManutencaoMercadorias.h"

#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "stock/RotinasEstoque.h"
#include "stock/RotinasMercadoria.h"

#include <QSqlQuery>
#include <QVariant>

namespace ManutencaoMercadorias {

namespace {

QSqlQuery executa(const QString& sql, const QVariantList& v = {}) { return dmSYS->Executa(sql, v); }

// Candidates with their movement in the period (NULL when none).
const QString SqlCandidatos = QStringLiteral(
    "SELECT V.CODIGO, V.CODIGO_PADRAO, V.DESCRICAO, V.ATIVO, V.SALDO, V.SALDOGRADE, "
    "(SELECT SUM(I.QUANTIDADE) FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
    " JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
    " WHERE I.ID_MERCADORIA = V.CODIGO AND I.DTLANCAMENTO BETWEEN ? AND ? AND M.TIPO IN ('2', '3') AND T.BAIXAGRADE = 'S') "
    "FROM VW_MERCADORIA_CODIGO_PADRAO V "
    "WHERE (V.SALDOGRADE IS NULL OR V.SALDOGRADE <= 0) AND (V.SALDO IS NULL OR V.SALDO = 0) AND V.DT_INC_ALT <= ? %1 "
    "ORDER BY V.DESCRICAO");

// Reads the columns of SqlCandidatos by position, so the two must change together. A NULL ATIVO
// counts as active, and a NULL balance reads as 0 and passes. The movement is a sum, NULL when the
// period has no lines.
bool selecionado(const QSqlQuery& q)
{
    const QVariant ativo = q.value(3), movimento = q.value(6);
    const bool ativa = ativo.isNull() || ativo.toInt() == 1;
    const bool semMovimento = movimento.isNull() || movimento.toDouble() == 0;
    return ativa && semMovimento && !(q.value(4).toDouble() > 0) && !(q.value(5).toDouble() > 0);
}

} // namespace

ResultadoTransferencia TransfereLancamentos(const Mercadoria& origem, const Mercadoria& destino, int funcionario)
{
    if (origem.id <= 0 || destino.id <= 0) throw Recusa(QStringLiteral("Localize as duas mercadorias!"));
    if (origem.id == destino.id) throw Recusa(QStringLiteral("A mercadoria de destino deve ser outra!"));
    ResultadoTransferencia r;
    {
        // The inner block ends the transaction before the balances are recalculated, so that
        // ReprocessaSaldoMercadoria works on committed lines.
        Transacao t(dmSYS->SQLConn);
        QSqlQuery q = executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_MERCADORIA = ? WHERE ID_MERCADORIA = ?"), {destino.id, origem.id});
        // The count has to be taken before q is reused for the next statement.
        r.itens = q.numRowsAffected();
        q = executa(QStringLiteral("UPDATE EST_MERCADORIA_COMPONENTE SET ID_MERCADORIA = ? WHERE ID_MERCADORIA = ?"), {destino.id, origem.id});
        r.composicoes = q.numRowsAffected();
        dmSYS->AlterarTupla(origem.id, funcionario, QStringLiteral("MER"),
                            QStringLiteral("TRANSF.MOVTO MERC:%1-%2  PARA  MERC:%3-%4")
                                .arg(origem.id)
                                .arg(origem.descricao)
                                .arg(destino.id)
                                .arg(destino.descricao));
        t.commit();
    }
    // Both balances change: the destination gained the lines that the origin lost.
    for (int id : {destino.id, origem.id}) ReprocessaSaldoMercadoria(id);
    AtualizaBuscaMercadoria();
    return r;
}

QList<Mercadoria> CandidatosDesativacao(const QDate& inicio, const QDate& fim, const QDate& limiteCadastro)
{
    QList<Mercadoria> l;
    // The empty text removes the "%1" marker. The dates are bound in the order of the question
    // marks: the two of the movement subquery come first, then the registration limit.
    QSqlQuery q = executa(SqlCandidatos.arg(QString()), {inicio, fim, limiteCadastro});
    while (q.next())
        if (selecionado(q)) l.append({q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
    return l;
}

QString LinhaDesativacao(const Mercadoria& m)
{
    // Id 42 gives "000042", two spaces, the code in 20 characters, a space and the description in
    // 50: 79 in all, longer texts being cut. Both texts go into one arg call, so a "%3" inside a
    // code is not taken for a marker.
    return QStringLiteral("%1  %2 %3").arg(m.id, 6, 10, QLatin1Char('0')).arg(m.codigoPadrao.leftJustified(20, QLatin1Char(' '), true),
                                                                             m.descricao.leftJustified(50, QLatin1Char(' '), true));
}

int Desativa(const QList<Mercadoria>& produtos, const QDate& inicio, const QDate& fim, const QDate& limiteCadastro, int funcionario)
{
    const QDate hoje = DataServidor();
    int feitos = 0;
    Transacao t(dmSYS->SQLConn);
    for (const Mercadoria& m : produtos) {
        // Checked again: another workstation may have moved it since the search.
        QSqlQuery q = executa(SqlCandidatos.arg(QStringLiteral("AND V.CODIGO = ?")), {inicio, fim, limiteCadastro, m.id});
        // A product that no longer qualifies is skipped and not counted: of three given, one sold
        // meanwhile, the result is 2.
        if (!q.next() || !selecionado(q)) continue;
        executa(QStringLiteral("UPDATE EST_MERCADORIA SET ATIVO = 0, DTDESATIVADO = ?, ID_FUNC_DESATIVOU = ? WHERE ID_MERCADORIA = ?"),
                {hoje, funcionario, m.id});
        dmSYS->AlterarTupla(m.id, funcionario, QStringLiteral("MER"), QStringLiteral("DESATIVAÇÃO AUTOMÁTICA"));
        ++feitos;
    }
    t.commit();
    if (feitos > 0) AtualizaBuscaMercadoria();
    return feitos;
}

QStringList AtualizaCustoVendas(bool aposReajuste)
{
    // Without aposReajuste only lines with no cost or cost 0 are filled. With it, a differing cost
    // is replaced too, from the day of DTREMARCACAOCUSTO on: if the product now costs 12, a later
    // line holding 10 becomes 12. A product whose DTREMARCACAOCUSTO is NULL then matches no line.
    const QString condicao = aposReajuste
                                 ? QStringLiteral("(I.VALORCUSTO IS NULL OR I.VALORCUSTO <> P.PRECOCUSTO) AND I.DTLANCAMENTO >= P.DTREMARCACAOCUSTO")
                                 : QStringLiteral("(I.VALORCUSTO IS NULL OR I.VALORCUSTO = 0)");
    QStringList descricoes;
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = executa(QStringLiteral("SELECT I.ID_ITENSMOVIMENTO, P.DESCRICAO, P.PRECOCUSTO FROM ENS_ITENSMOVIMENTO I "
                                         "JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
                                         "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                                         "JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
                                         "WHERE I.ID_MERCADORIA > 0 AND P.PRECOCUSTO > 0 AND T.BAIXAGRADE = 'S' AND ") +
                          condicao + QStringLiteral(" ORDER BY I.ID_ITENSMOVIMENTO"));
    // The rows are collected before any update, because the updates write the very column the
    // query selects by. The cost stays a QVariant, so it goes back without conversion.
    QList<std::pair<int, QVariant>> linhas;
    while (q.next()) {
        // One entry per line corrected, so a product with several such lines appears several
        // times.
        descricoes << q.value(1).toString().trimmed();
        linhas.append({q.value(0).toInt(), q.value(2)});
    }
    for (const auto& [item, custo] : linhas)
        executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = ? WHERE ID_ITENSMOVIMENTO = ?"), {custo, item});
    t.commit();
    return descricoes;
}

} // namespace ManutencaoMercadorias
