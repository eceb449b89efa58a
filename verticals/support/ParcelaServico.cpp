/*
 * Writes one month's billing of a contract as a set of linked rows and answers the questions asked
 * before doing so. A caller first takes the customer's lock with TravaEJaFaturado and, if the
 * document is not billed yet, calls Grava in the same transaction, since the lock protects the
 * check only until that transaction ends. Grava starts no transaction and commits nothing itself,
 * so a failure halfway must be rolled back by the caller. Rows marked 'E' in STATUS count neither
 * as billed nor as owed.
 */
#include "verticals/support/ParcelaServico.h"

#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "verticals/support/ValoresSql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ParcelaServico {

namespace {

using namespace ValoresSql;

// Merges the split rows by cost centre and plan, keeping the order in which each pair first
// appears. Rows 1/10 with 30.00, 2/10 with 20.00 and 1/10 with 50.00 become 1/10 with 80.00 and
// 2/10 with 20.00. The order matters because Grava gives the percentage remainder to the last row.
QList<LinhaRateio> somaRateio(const QList<LinhaRateio>& linhas)
{
    QList<LinhaRateio> r;
    for (const LinhaRateio& l : linhas) {
        if (l.codCentroCusto <= 0 || l.codPlanoConta <= 0)
            throw Recusa(QStringLiteral("O serviço ou tipo de contrato não tem "
                                        "centro de custo e plano de contas: "
                                        "configure-os antes de gerar as parcelas."));
        auto it = std::find_if(r.begin(), r.end(), [&](const LinhaRateio& x) {
            return x.codCentroCusto == l.codCentroCusto && x.codPlanoConta == l.codPlanoConta;
        });
        if (it == r.end())
            r << l;
        else
            it->valor += l.valor;
    }
    return r;
}

} // namespace

Gravada Grava(const Parcela& p)
{
    // Done before any code is drawn or row inserted, so a refused split leaves nothing behind.
    const QList<LinhaRateio> rateio = somaRateio(p.rateio);
    // A caller that passes the date and time gives all instalments of a run the same stamp;
    // without them the server is asked on each call.
    const QDate hoje = p.lancamento.isValid() ? p.lancamento : DataServidor();
    const QTime agora = p.hora.isValid() ? p.hora : HoraServidor();
    Gravada g;
    // Both codes are drawn first because the rows below refer to each other through them.
    g.idConta = dmSYS->NovoCodigo(QStringLiteral("ID_CONTA"));
    g.idMovimento = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));

    // The movement is inserted before the rows that carry its code. Its issue, register and entry
    // dates are all the run's date; the instalment's own issue date goes only to CNT_CONTA.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, "
                                  "ID_CLIFOR, DTEMISSAO, DTCADASTRO, DTENTRADA, "
                                  "DTFECHAMENTO, VALORNOTA, CODTIPONOTA, "
                                  "CODCONDICAOPAGAMENTO, DT_INC_ALT, HR_INC_ALT) "
                                  "VALUES (?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {g.idMovimento, p.numero, chave(p.idCliFor), hoje, hoje, hoje, data(p.fechamento), p.valor.paraTextoSql(2),
                    chave(p.codTipoNota), chave(p.codCondicao), hoje, agora});
    dmSYS->Executa(
        QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, "
                       "BASECALCULOISS, CODCFOP, VALORISS, NUMEROFATURA) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {g.idMovimento, p.valor.paraTextoSql(2), chave(p.codCfop), p.valorIss.arredondado(2).paraTextoSql(2), texto(p.docOriginal)});
    if (!p.servicos.isEmpty()) {
        // Reserves as many codes as there are lines and hands them out in sequence: with a first
        // code of 500, three lines get 500, 501 and 502.
        int idServico = dmSYS->NovosCodigos(QStringLiteral("ID_SERVICOSOS"), int(p.servicos.size()));
        for (const LinhaServico& s : p.servicos)
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, "
                                          "CODENSSERVICO, VALOR, QUANTIDADE, "
                                          "ALIQUOTAISS, CADASTRADO) VALUES (?, ?, ?, ?, 1, ?, ?)"),
                           {idServico++, g.idMovimento, chave(s.codServico), s.valor.paraTextoSql(2), s.aliquotaIss.paraTextoSql(2),
                            texto(s.cadastrado)});
    }

    // The account is its own original, hence the same code twice. TIPO 'R' and ABERTA 1 are what
    // ValorEmAtraso filters on, and DOCORIGINAL is what TravaEJaFaturado looks up, so the caller
    // must use the same document text for the check and for the writing.
    dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_MOVIMENTO, "
                                  "ID_CLIFOR, CODBANCO, VALOR, DUPLICATA, "
                                  "DOCORIGINAL, DTEMISSAO, DTLANCAMENTO, DTVENCIMENTO, HISTORICO, "
                                  "TIPO, CATEGORIA, ABERTA, "
                                  "CODCLASSIFICACAO, TIPOCONTABIL, CODMOEDA, CODTIPODOCUMENTO) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'R', 'C', 1, ?, 0, ?, "
                                  "?)"),
                   {g.idConta, g.idConta, g.idMovimento, chave(p.idCliFor), chave(p.codBanco), p.valor.paraTextoSql(2), texto(p.duplicata),
                    texto(p.docOriginal), data(p.emissao), hoje, data(p.vencimento), texto(p.historico.left(50)), chave(p.codClassificacao),
                    chave(p.codMoeda), chave(p.codTipoDocumento)});

    // Each row's share with four decimals; the last one takes the rest of the 100
    // %.
    const Currency cem = Currency::deTextoOuZero(QStringLiteral("100"));
    Currency somaPercentual;
    for (qsizetype i = 0; i < rateio.size(); ++i) {
        const LinhaRateio& r = rateio.at(i);
        // An instalment of 300.00 split into three rows of 100.00 gives 33.3333, 33.3333 and, as
        // the remainder, 33.3334. With a value of zero the division is skipped: the earlier rows
        // get 0 and the last one 100.
        const Currency percentual =
            i + 1 == rateio.size() ? cem - somaPercentual : (p.valor > Currency() ? (r.valor * cem) / p.valor : Currency());
        somaPercentual += percentual;
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, "
                                      "CODPLANOCONTA, VALOR, PERCENTUAL, "
                                      "JUROMULTADESCONTO) VALUES (?, ?, ?, ?, ?, 0)"),
                       {g.idConta, r.codCentroCusto, r.codPlanoConta, r.valor.paraTextoSql(2), percentual.paraTextoSql(4)});
    }

    if (p.lote)
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1, "
                                      "INSTRUCAO2, INSTRUCAO3, INSTRUCAO4, INSTRUCAO60, "
                                      "STATUS) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {g.idConta, texto(p.lote->instrucao1.left(40)), texto(p.lote->instrucao2.left(40)),
                        texto(p.lote->instrucao3.left(40)), texto(p.lote->instrucao4.left(40)), texto(p.lote->instrucao60.left(60)),
                        texto(p.lote->status)});
    if (p.filaNotas) dmSYS->Executa(QStringLiteral("INSERT INTO ENS_LOTENOTA (ID_MOVIMENTO, STATUS) VALUES (?, 'E')"), {g.idMovimento});
    return g;
}

// The lock comes before the search: a second workstation cannot hold the same customer's row while
// the first is between its check and its commit.
bool TravaEJaFaturado(int idCliFor, const QString& docOriginal, QString* email, QString* nome)
{
    QSqlQuery trava = dmSYS->Executa(QStringLiteral("SELECT EMAIL, NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ? WITH LOCK"), {idCliFor});
    if (!trava.next()) {
        // next() is false both for a missing row and for a failed fetch, such as a lock not
        // obtained; only the error text tells them apart, so a lock failure is not reported as an
        // unknown customer.
        if (trava.lastError().isValid()) throw std::runtime_error(trava.lastError().text().toStdString());
        throw Recusa(QStringLiteral("Cliente %1 não encontrado!").arg(idCliFor));
    }
    if (email) *email = trava.value(0).toString().trimmed();
    if (nome) *nome = trava.value(1).toString().trimmed();
    // The search goes by document alone, so the text itself must identify the customer, as the
    // "00012-032025" form does. The join is outer to keep accounts without a movement, and the
    // NULL tests are needed because NULL <> 'E' is not true in SQL.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 C.ID_CONTA FROM CNT_CONTA C "
                                                "LEFT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = C.ID_MOVIMENTO "
                                                "WHERE C.DOCORIGINAL = ? AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                                "AND (M.STATUS IS NULL OR M.STATUS <> 'E')"),
                                 {docOriginal});
    return q.next();
}

Currency ValorEmAtraso(int idCliFor, const QDate& hoje)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(C.VALOR) FROM CNT_CONTA C LEFT JOIN "
                                                "ENS_MOVIMENTO M ON M.ID_MOVIMENTO = C.ID_MOVIMENTO "
                                                "WHERE C.ID_CLIFOR = ? AND C.TIPO = 'R' AND C.ABERTA = 1 "
                                                "AND C.DTVENCIMENTO <= ? "
                                                "AND (C.STATUS IS NULL OR C.STATUS <> 'E') AND (M.STATUS "
                                                "IS NULL OR M.STATUS <> 'E')"),
                                 {idCliFor, hoje});
    // SUM over no accounts still returns one row, holding NULL, so that case passes through
    // MoedaDe; the zero here covers only a query that yields no row.
    return q.next() ? MoedaDe(q.value(0)) : Currency();
}

} // namespace ParcelaServico
