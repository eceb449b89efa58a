/*
 * Turns a row of the queue into an invoice. Fatura works out the client's state, the ICMS credit
 * and the CFOP before its transaction, then claims the source row first, so a second workstation
 * fails before an invoice number is drawn. After that it writes the header, the fiscal row and the
 * link, and in measurement mode the services or, through CopiaItensVenda and CstSimples, the
 * goods. The measurements get the new invoice's id near the end, because the steps before still
 * find them by their empty link.
 */
#include "fiscal/invoices/FilaFaturamento.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>

namespace FilaFaturamento {

namespace {

QString tx(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// A typed SQL NULL for integer columns, bound where a code of 0 or less means there is none.
QVariant nulo() { return QVariant(QMetaType(QMetaType::Int)); }

// Runs a write that takes the row from the queue: another workstation holding or having taken it
// means it was billed there.
int tomaLinha(const QString& sql, const QVariantList& valores)
{
    try {
        return dmSYS->Executa(sql, valores).numRowsAffected();
    } catch (const std::exception& e) {
        // A write conflict becomes the same JaFaturada that the callers throw when no row was
        // affected; other errors pass on unchanged.
        if (ConflitoDeGravacao(e)) throw JaFaturada();
        throw;
    }
}

QString ufEmpresa()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SIGLAESTADO FROM CLF_CIDADE WHERE CODCIDADE = ?"),
                                 {PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro(0)});
    const QString uf = q.next() ? tx(q.value(0)) : QString();
    // Falls back to MG when the city is not found or has no state, so the result is never empty.
    return uf.isEmpty() ? QStringLiteral("MG") : uf;
}

} // namespace

JaFaturada::JaFaturada() : std::runtime_error("Esta nota já foi faturada em outra estação.") {}

// Compares the trimmed three-digit code. The credit flag matters only for 000 and 020: 020 gives
// 101 with credit and 102 without. A code not listed, such as 010, comes back exactly as it was
// passed.
QString CstSimples(const QString& cst, bool creditoIcms)
{
    const QString c = cst.trimmed();
    if (c == QStringLiteral("000") || c == QStringLiteral("020")) return creditoIcms ? QStringLiteral("101") : QStringLiteral("102");
    if (c == QStringLiteral("030")) return QStringLiteral("203");
    if (c == QStringLiteral("040")) return QStringLiteral("103");
    if (c == QStringLiteral("041")) return QStringLiteral("400");
    if (c == QStringLiteral("060") || c == QStringLiteral("070")) return QStringLiteral("500");
    if (c == QStringLiteral("090")) return QStringLiteral("900");
    return cst;
}

int CopiaItensVenda(int idVenda, int idNota, int codCfop, bool creditoIcms)
{
    // Negative quantities offset sold ones within a group. ID_KIT is grouped on without being
    // selected, so a product sold both alone and in a kit gives two lines. Ordering by the
    // smallest item id keeps the sale's own sequence.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_MERCADORIA, I.CODGRADE, SUM(I.QUANTIDADE), "
                                                "SUM(CAST(I.QUANTIDADE * I.VALORMERCADORIA AS NUMERIC(15,4))), M.CODALIQUOTA, M.CODCST "
                                                "FROM ENS_ITENSMOVIMENTO I JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                                                "WHERE I.ID_MOVIMENTO = ? GROUP BY I.ID_MERCADORIA, I.CODGRADE, I.ID_KIT, M.CODALIQUOTA, M.CODCST "
                                                "ORDER BY MIN(I.ID_ITENSMOVIMENTO)"),
                                 {idVenda});
    const QDateTime agora = MomentoServidor();
    int n = 0;
    while (q.next()) {
        const double saldo = q.value(2).toDouble();
        // A group with nothing left gets no line, which also keeps zero out of the division below.
        if (saldo <= 0) continue;
        const Currency valor = MoedaDe(q.value(3));
        // The unit price is derived from the summed value, and the total is rounded from that same
        // sum rather than from the rounded price: 3 units worth 10.00 give 3.33 each and a total
        // of 10.00, not 9.99.
        const Currency unitario = (valor / Currency::deDouble(saldo)).arredondado(2);
        const Currency total = valor.arredondado(2);
        const int aliquota = q.value(4).toInt();
        const QString cst = tx(q.value(5));
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODGRADE, QUANTIDADE, "
                                      "VALORMERCADORIA, VALORTOTAL, DTLANCAMENTO, HRLANCAMENTO, DTMOVIMENTO, TIPO, CODCFOP, CODALIQUOTA, CODCST) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'M', ?, ?, ?)"),
                       {dmSYS->NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), idNota, q.value(0), q.value(1), QString::number(saldo, 'f', 5),
                        unitario.paraTextoSql(2), total.paraTextoSql(2), agora.date(), agora.time(), agora.date(), codCfop,
                        aliquota > 0 ? QVariant(aliquota) : nulo(),
                        cst.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(CstSimples(cst, creditoIcms))});
        ++n;
    }
    return n;
}

int Fatura(const Linha& linha, bool medicao)
{
    // The kind counts only in measurement mode; a queued sale takes the goods path and gets a
    // number.
    const bool servico = medicao && linha.tipo == QStringLiteral("S");
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT ESTADO, CREDITO_ICMS FROM VW_CLIFORENDERECO WHERE ID_CLIFOR = ?"), {linha.idCliFor});
    const bool temCliente = c.next();
    const QString uf = temCliente ? tx(c.value(0)) : QString();
    const bool creditoIcms = temCliente && tx(c.value(1)) == QStringLiteral("S");
    // Without a client row uf is empty and cannot equal the company's state, so the out-of-state
    // parameter applies.
    const int codCfop = PegaParametro(uf == ufEmpresa() ? QStringLiteral("ES_CFOP_SAI_DENTRO") : QStringLiteral("ES_CFOP_SAI_FORA")).Inteiro(0);

    // Declared outside the try so the handler can see it; 0 means no number was drawn.
    int numeroSorteado = 0;
    try {
        Transacao t(dmSYS->SQLConn);
        if (medicao) {
            // Setting the column to itself changes no value but makes this transaction the writer
            // of the rows, so a competing billing conflicts here. The column has to stay null for
            // now: the service query and the final update both select on that.
            if (tomaLinha(QStringLiteral("UPDATE ENS_MOVIMENTO_MEDICAO SET ID_MOVIMENTONF = ID_MOVIMENTONF WHERE ID_MOVIMENTO = ? AND TIPO = ? "
                                         "AND ID_MOVIMENTONF IS NULL"),
                          {linha.idMovimento, linha.tipo}) == 0)
                throw JaFaturada();
        } else if (tomaLinha(QStringLiteral("DELETE FROM ENS_FATURAMENTO WHERE ID_MOVIMENTO = ?"), {linha.idMovimento}) == 0) {
            throw JaFaturada();
        }
        const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        QString numero = QStringLiteral("PENDENTE");
        // A service invoice keeps PENDENTE and draws no CODNOTAFISCAL. A goods number is padded to
        // six digits, 123 becoming 000123.
        if (!servico) {
            numeroSorteado = dmSYS->NovoCodigo(QStringLiteral("CODNOTAFISCAL"));
            numero = QString::number(numeroSorteado).rightJustified(6, QLatin1Char('0'));
        }
        const QDate hoje = DataServidor();
        // Variants left unset are stored as NULL: all five for a queued sale outside measurement
        // mode, and the goods and discount amounts for a service invoice.
        QVariant mercadorias, desconto, percentual, valorNota, baseIss;
        if (servico) {
            valorNota = baseIss = linha.medicao.paraTextoSql(2);
        } else if (medicao) {
            QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT VALORMERCADORIAS, VALORDESCONTO, DESCONTOPERCENTUAL FROM ENS_MOVIMENTO "
                                                        "WHERE ID_MOVIMENTO = ?"),
                                         {linha.idMovimento});
            if (v.next()) {
                mercadorias = MoedaDe(v.value(0)).paraTextoSql(2);
                desconto = MoedaDe(v.value(1)).paraTextoSql(2);
                percentual = v.value(2);
                // The note's value is net of the discount: 100.00 less 5.00 gives 95.00.
                valorNota = (MoedaDe(v.value(0)) - MoedaDe(v.value(1))).paraTextoSql(2);
            }
        }
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, DTCADASTRO, DTEMISSAO, DTENTRADA, CODTIPONOTA, ID_CLIFOR, "
                                      "NUMERO, VALORMERCADORIAS, VALORDESCONTO, DESCONTOPERCENTUAL, VALORNOTA) "
                                      "VALUES (?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {id, hoje, hoje, hoje, PegaParametro(QStringLiteral("ES_TIPO_NF_SAIDA")).Inteiro(0),
                        linha.idCliFor > 0 ? QVariant(linha.idCliFor) : nulo(), numero, mercadorias, desconto, percentual, valorNota});
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, CODCENTROCUSTO, CODMODELONF, ALTERARPRECOS, "
                                      "CODTIPOFRETE, BASECALCULOISS) VALUES (?, ?, ?, ?, 1, 2, ?)"),
                       {id, codCfop > 0 ? QVariant(codCfop) : nulo(), PegaParametro(QStringLiteral("VE_CC_MERC_AVULSA")).Inteiro(0),
                        PegaParametro(QStringLiteral("ES_MODELONF_SAIDA")).Inteiro(0), baseIss});
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL_OS (ID_MOVIMENTO, ID_MOVIMENTO_OS) VALUES (?, ?)"), {id, linha.idMovimento});
        if (servico) {
            const int aliquota = PegaParametro(QStringLiteral("ES_ISS_PADRAO")).Inteiro(0);
            // The LEFT JOIN keeps a measurement that has no matching service row; it is billed
            // with a null CODENSSERVICO. Each measurement becomes one service of quantity 1
            // carrying its whole value.
            QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT S.CODENSSERVICO, M.VALOR FROM ENS_MOVIMENTO_MEDICAO M "
                                                        "LEFT JOIN ENS_SERVICOSOS S ON S.ID_SERVICOSOS = M.ID_SERVICOSOS "
                                                        "WHERE M.ID_MOVIMENTO = ? AND M.TIPO = 'S' AND M.ID_MOVIMENTONF IS NULL ORDER BY M.ID_MEDICAO"),
                                         {linha.idMovimento});
            while (m.next())
                dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, VALOR, ALIQUOTAISS, "
                                              "QUANTIDADE) VALUES (?, ?, ?, ?, ?, 1)"),
                               {dmSYS->NovoCodigo(QStringLiteral("ID_SERVICOSOS")), id, m.value(0), MoedaDe(m.value(1)).paraTextoSql(2), aliquota});
        } else if (medicao) {
            CopiaItensVenda(linha.idMovimento, id, codCfop, creditoIcms);
        }
        if (medicao) {
            // Has to come after the service query, which would find nothing once the link is
            // filled. The filter matches the claim's, so the other kind and measurements billed
            // earlier stay untouched.
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_MEDICAO SET ID_MOVIMENTONF = ? WHERE ID_MOVIMENTO = ? AND TIPO = ? "
                                          "AND ID_MOVIMENTONF IS NULL"),
                           {id, linha.idMovimento, linha.tipo});
            // The row count is not checked here: in measurement mode the claim was made on the
            // measurements, not on the queue row.
            dmSYS->Executa(QStringLiteral("DELETE FROM ENS_FATURAMENTO WHERE ID_MOVIMENTO = ?"), {linha.idMovimento});
        }
        t.commit();
        return id;
    } catch (...) {
        // The transaction object is already destroyed when this handler runs, so the number is
        // handed back outside it. A failed commit also ends up here.
        if (numeroSorteado > 0) dmSYS->VoltaCodigo(QStringLiteral("CODNOTAFISCAL"), numeroSorteado);
        throw;
    }
}

// Unlike the claim in Fatura, a row that is already gone is not an error here.
void Exclui(int idMovimento) { dmSYS->Executa(QStringLiteral("DELETE FROM ENS_FATURAMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento}); }

} // namespace FilaFaturamento
