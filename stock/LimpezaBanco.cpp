#include "stock/LimpezaBanco.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "stock/RotinasBalanco.h"

#include <QSqlQuery>

#include <memory>
#include <vector>

namespace LimpezaBanco {

namespace {

Comando c(const char* tabela, const char* sql, const char* mensagem = "")
{
    return {QString::fromUtf8(tabela), QString::fromUtf8(sql), QString::fromUtf8(mensagem)};
}

// Tables written by later areas (the fiscal-coupon link of the point-of-sale exchange, the
// invoice companions of the NF-e issuing) are in these lists too: where a table is missing the
// statement is passed over.
const QList<Comando> passo4 = {
    c("SYS_AUDITORIAALTERACAO", "DELETE FROM SYS_AUDITORIAALTERACAO", "Tabela SYS_AUDITORIAALTERACAO limpa com sucesso"),
    c("ENS_MOVIMENTO_CUPOMFISCAL", "DELETE FROM ENS_MOVIMENTO_CUPOMFISCAL"),
    c("ENS_ORDEMSERVICO", "DELETE FROM ENS_ORDEMSERVICO"),
    c("ENS_ENDERECOENTREGA", "DELETE FROM ENS_ENDERECOENTREGA"),
    c("ENS_VEICULOAVULSO", "DELETE FROM ENS_VEICULOAVULSO"),
    c("ENS_NOTAFISCAL_CC", "DELETE FROM ENS_NOTAFISCAL_CC"),
    c("ENS_NOTAFISCAL_OS", "DELETE FROM ENS_NOTAFISCAL_OS"),
    c("ENS_NOTA_DEVOLUCAO", "DELETE FROM ENS_NOTA_DEVOLUCAO"),
};

const QList<Comando> passo5 = {
    c("SYS_AUDITORIAEXCLUSAO", "DELETE FROM SYS_AUDITORIAEXCLUSAO", "Tabela SYS_AUDITORIAEXCLUSAO limpa com sucesso"),
};

const QList<Comando> passo6 = {
    c("CXA_CAIXAMOVIMENTO",
      "UPDATE CXA_CAIXAMOVIMENTO SET CXA_CAIXAMOVIMENTO.CODCAIXAANTERIOR = NULL, CXA_CAIXAMOVIMENTO.ID_CONTA = NULL, "
      "CXA_CAIXAMOVIMENTO.ID_CHEQUE = NULL",
      "Tabela CXA_CAIXAMOVIMENTO teve suas chaves liberadas"),
    c("CXA_CAIXACHEQUETRANSF", "DELETE FROM CXA_CAIXACHEQUETRANSF", "Tabela CXA_CAIXACHEQUETRANSF limpa com sucesso"),
    c("CXA_CAIXACHEQUETROCO", "DELETE FROM CXA_CAIXACHEQUETROCO", "Tabela CXA_CAIXACHEQUETROCO limpa com sucesso"),
    c("CXA_CAIXAMOVIMENTO", "DELETE FROM CXA_CAIXAMOVIMENTO", "Tabela CXA_CAIXAMOVIMENTO limpa com sucesso"),
    c("CXA_CAIXAPCCC", "DELETE FROM CXA_CAIXAPCCC", "Tabela CXA_CAIXAPCCC limpa com sucesso"),
    c("ENS_MOVIMENTO", "UPDATE ENS_MOVIMENTO SET ID_MOVIMENTOAPROVACAO = NULL, ID_MOVIMENTO_CF = NULL",
      "Campo ID_MOVIMENTOAPROVACAO da tabela ENS_MOVIMENTO limpo"),
    c("ENS_MOVIMENTOLIBERACAO", "DELETE FROM ENS_MOVIMENTOLIBERACAO", "Limpa tabela ENS_MOVIMENTOLIBERACAO limpo"),
    c("CNT_CONTA", "UPDATE CNT_CONTA SET CNT_CONTA.ID_CONTAPARCIAL = NULL, CNT_CONTA.ID_CONTAORIGINAL = NULL"),
    c("CNT_CONTACHEQUE", "DELETE FROM CNT_CONTACHEQUE", "Tabela cnt_contacheque"),
    c("CNT_CONTA", "DELETE FROM CNT_CONTA WHERE CNT_CONTA.VALORPAGO >= 0 AND CNT_CONTA.ABERTA = 0", "Contas pagas limpas"),
    c("ENS_CLIENTEAVULSO", "DELETE FROM ENS_CLIENTEAVULSO", "Clientes Avulsos limpos com sucesso"),
    c("ENS_MERCADORIAAVULSA", "DELETE FROM ENS_MERCADORIAAVULSA", "Mercadoria Avulsos limpos com sucesso"),
    c("ENS_NOTASAIDA", "DELETE FROM ENS_NOTASAIDA", "NOTAS SAIDA limpos com sucesso"),
    c("ENS_NOTAFISCAL", "DELETE FROM ENS_NOTAFISCAL", "ENS_NOTAFISCAL limpa com sucesso"),
    c("ENS_ENDERECOENTREGA", "DELETE FROM ENS_ENDERECOENTREGA", "ENS_ENDERECOENTREGA limpa com sucesso"),
    c("CNT_CONTASACORDODUPLICATA", "DELETE FROM CNT_CONTASACORDODUPLICATA", "CNT_CONTASACORDODUPLICATA limpa com sucesso"),
    c("CNT_CONTA", "DELETE FROM CNT_CONTA WHERE CNT_CONTA.STATUS = 'E'"),
};

bool existeTabela(const QString& tabela)
{
    return dmSYS->Executa(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {tabela}).next();
}

void exigeSaldosGravados()
{
    if (!SaldosGravadosNoBalanco())
        throw RecusaBalanco(QStringLiteral("Grave antes o saldo das mercadorias no EST_BALANCO (3º passo):\r"
                                           "sem ele os saldos não poderão ser acertados após a limpeza."));
}

// Runs each statement (its list of keys written "%1") over `ids` in packets: a few thousand
// statements for a year of coupons. The last packet is filled up with its own last key, so that
// one prepared statement serves them all.
// Ids per statement of the coupon deletion.
constexpr int PacoteLimpeza = 200;

// Runs `comandos` over `ids` in packets; `pacoteFeito`, when given, after each packet.
void porPacotes(const QList<int>& ids, const QStringList& comandos, const std::function<void()>& pacoteFeito = {})
{
    constexpr int Pacote = PacoteLimpeza;
    if (ids.isEmpty()) return;
    const QString marcas = QStringList(QList<QString>(Pacote, QStringLiteral("?"))).join(QLatin1Char(','));
    std::vector<std::unique_ptr<ComandoPreparado>> preparados;
    for (const QString& c : comandos) preparados.push_back(std::make_unique<ComandoPreparado>(dmSYS->SQLConn, c.arg(marcas)));
    for (qsizetype i = 0; i < ids.size(); i += Pacote) {
        QVariantList pacote;
        for (int id : ids.mid(i, Pacote)) pacote << id;
        while (pacote.size() < Pacote) pacote << pacote.last();
        for (auto& c : preparados) {
            QSqlQuery& q = c->executa(pacote);
            while (q.next()) {}
            q.finish();
        }
        if (pacoteFeito) pacoteFeito();
    }
}

// Tells the lines' sums trigger that this transaction writes the sums of the lines it deletes
// itself (true), or no longer (false). The row is read: the engine sets the context as it does.
void somasPelaExclusao(bool sim)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'SOMA_ITENS_EXCLUSAO', ?) FROM RDB$DATABASE"),
                                 {sim ? QVariant(QStringLiteral("S")) : QVariant()});
    q.next();
}

void registra(int usuario, const QString& texto)
{
    dmSYS->GravaOcorrencia(usuario, 0, QStringLiteral("LIMPEZA DO BANCO DE DADOS: ") + texto, QStringLiteral("EST"),
                           QStringLiteral("E"));
}

} // namespace

const QList<Comando>& Passo(int passo)
{
    static const QList<Comando> nenhum;
    switch (passo) {
    case 4: return passo4;
    case 5: return passo5;
    case 6: return passo6;
    default: return nenhum;
    }
}

QStringList ExecutaPasso(int passo, int usuario, const ProgressoLimpeza& progresso)
{
    exigeSaldosGravados();
    QStringList mensagens, feitos;
    Transacao t(dmSYS->SQLConn);
    QList<Comando> comandos;
    for (const Comando& c : Passo(passo))
        if (existeTabela(c.tabela)) comandos << c;
    if (progresso) progresso(0, int(comandos.size()));
    for (const Comando& c : comandos) {
        dmSYS->Executa(c.sql);
        feitos << c.sql;
        if (!c.mensagem.isEmpty()) mensagens << c.mensagem;
        if (progresso) progresso(int(feitos.size()), int(comandos.size()));
    }
    registra(usuario, QStringLiteral("%1º passo: ").arg(passo) + feitos.join(QStringLiteral("; ")));
    t.commit();
    return mensagens;
}

int ExcluiCupons(const QDate& inicio, const QDate& fim, int usuario, const ProgressoLimpeza& progresso)
{
    exigeSaldosGravados();
    Transacao t(dmSYS->SQLConn);
    // The coupons of the period as the coupon list shows them: movements of kind "5" not deleted.
    const QString cupons = QStringLiteral("M.TIPO = '5' AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND M.DTEMISSAO >= ? AND M.DTEMISSAO <= ?");
    QList<int> movimentos;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.ID_MOVIMENTO FROM ENS_MOVIMENTO M WHERE ") + cupons +
                                     QStringLiteral(" ORDER BY M.ID_MOVIMENTO"),
                                 {inicio, fim});
    while (q.next()) movimentos << q.value(0).toInt();
    // Each packet counts twice: once deleted, once cleared away.
    const int total = 2 * int((movimentos.size() + PacoteLimpeza - 1) / PacoteLimpeza);
    int feitos = 0;
    const auto pacoteFeito = [&] {
        if (progresso) progresso(++feitos, total);
    };
    if (progresso) progresso(0, total);
    // Their lines leave the stock sums in one row per product, as the lines' trigger would write
    // them one per line (some millions of rows for a year of coupons); the trigger then passes
    // the deletions of this transaction over. The coupons are read first and their lines by
    // their movement ("+ 0": never the other way round, every line of the table read).
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SOMA_ITENS_MOV (ID_MERCADORIA, QTDSALDO, SOMASALDO, QTDGRADE, SOMAGRADE) "
                                  "SELECT I.ID_MERCADORIA, -SUM(IIF(I.SINALSALDO <> 0, 1, 0)), -SUM(I.QUANTIDADE * I.SINALSALDO), "
                                  "-SUM(IIF(I.SINALGRADE <> 0 AND I.DTMOVIMENTO IS NOT NULL, 1, 0)), "
                                  "-SUM(IIF(I.DTMOVIMENTO IS NULL, 0, I.QUANTIDADE * I.SINALGRADE)) "
                                  "FROM ENS_MOVIMENTO M JOIN ENS_ITENSMOVIMENTO I ON I.ID_MOVIMENTO = M.ID_MOVIMENTO + 0 WHERE ") +
                       cupons +
                       QStringLiteral(" AND I.ID_MERCADORIA IS NOT NULL AND I.QUANTIDADE IS NOT NULL AND "
                                      "(I.SINALSALDO <> 0 OR (I.SINALGRADE <> 0 AND I.DTMOVIMENTO IS NOT NULL)) GROUP BY I.ID_MERCADORIA"),
                   {inicio, fim});
    // Likewise their month sums of outflow, one row per product and month.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SAIDA_MES_MOV (ID_MERCADORIA, MES, QTDSAIDA, SAIDA, QTDENTRADA, ENTRADA) "
                                  "SELECT I.ID_MERCADORIA, I.MES, -SUM(I.QTDSAIDA), -SUM(I.SAIDA), -SUM(I.QTDENTRADA), -SUM(I.ENTRADA) "
                                  "FROM ENS_MOVIMENTO M JOIN VW_ENS_SAIDA_MES_ITEM I ON I.ID_MOVIMENTO = M.ID_MOVIMENTO + 0 WHERE ") +
                       cupons + QStringLiteral(" GROUP BY I.ID_MERCADORIA, I.MES"),
                   {inicio, fim});
    somasPelaExclusao(true);
    // The lines go with their coupons (their key to the movement deletes in cascade): the
    // engine finds them by that key once, instead of a statement of its own looking them up
    // first and the cascade looking again.
    porPacotes(movimentos, {QStringLiteral("DELETE FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO IN (%1)")}, pacoteFeito);
    somasPelaExclusao(false);
    registra(usuario, QStringLiteral("7º passo: %1 cupons fiscais excluídos de %2 a %3")
                          .arg(movimentos.size())
                          .arg(inicio.toString(QStringLiteral("dd/MM/yyyy")), fim.toString(QStringLiteral("dd/MM/yyyy"))));
    t.commit();
    // The deleted rows are read once more, so that the engine clears them away now, as part of
    // the purge, and not in the middle of the next work that reads these tables (the restore of
    // the balances, a report).
    Transacao leitura(dmSYS->SQLConn);
    porPacotes(movimentos,
               {QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO IN (%1)"),
                QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO IN (%1)")},
               pacoteFeito);
    leitura.commit();
    return int(movimentos.size());
}

} // namespace LimpezaBanco
