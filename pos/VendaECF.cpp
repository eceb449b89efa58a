/*
 * Creates, changes, cancels and converts sales in the movement tables through the dmSYS
 * connection. InsereVenda makes the header and fiscal-note row, and InsereItem adds lines with the
 * tax codes RegraFiscalItem chose. Line totals are the source of the running total: SomaItens
 * reads it back after a line is removed or repriced. ConvertePreVenda calls these same routines
 * inside one transaction and claims the pre-sale through ID_MOVIMENTO_CF, the link that
 * CancelaVenda clears again. Refusals by the sale's rules are thrown as RecusaVenda before the
 * commit, except in CalculaAjuste, which returns the reason.
 */
#include "pos/VendaECF.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "stock/RotinasEstoque.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <stdexcept>

namespace Ecf {

namespace {

constexpr int TipoNotaNFCe = 3;

// A NULL that still carries its type, for columns that must stay empty rather than hold 0 or an
// empty text.
QVariant nulo(QMetaType::Type tipo) { return QVariant(QMetaType(tipo)); }
QVariant dinheiro(Currency v) { return v.paraTextoSql(2); }

// Keeps "not set" apart from a stored 0, so callers can refuse a sale when the setting is missing.
// parametroInteiro does not make that difference: it asks for 0 as the fallback.
std::optional<int> inteiroOpcional(const QString& chave)
{
    const ValorParametro v = PegaParametro(chave);
    if (v.Vazio()) return std::nullopt;
    return v.Inteiro();
}

int parametroInteiro(const QString& chave) { return PegaParametro(chave).Inteiro(0); }

QSqlQuery executa(const QString& sql, const QVariantList& valores = {}) { return dmSYS->Executa(sql, valores); }

} // namespace

QString MensagemSemClienteAvulso()
{
    return QStringLiteral("Parâmetro VE_CLIENTE_AVULSO não configurado (CÓDIGO DO CLIENTE PARA VENDA COM CLIENTE SEM CADASTRO)");
}

QString MensagemSemPlanoPadrao()
{
    return QStringLiteral("Parâmetro VE_PLANO_NV não configurado (VENDA RÁPIDA: TIPO DE PLANO PADRÃO)");
}

QString MensagemPreVendaJaConvertida()
{
    return QStringLiteral("Esta pré-venda já foi convertida em NFC-e em outro terminal, ou foi excluída.");
}

std::optional<int> ClienteAvulso() { return inteiroOpcional(QStringLiteral("VE_CLIENTE_AVULSO")); }
std::optional<int> PlanoPadrao() { return inteiroOpcional(QStringLiteral("VE_PLANO_NV")); }

// The CFOP starts from the general NFC-e parameter and is replaced only for certain CST values,
// which differ by origin. A product with CST "060" takes ES_CFOP_PADRAO_060 on the sale screen,
// but keeps VE_CFOP_NFCE when it comes from a pre-sale. Rate and CST follow one rule for both
// origins.
FiscalItem RegraFiscalItem(int idMercadoria, OrigemItem origem)
{
    // The product is read by its key: the aggregates give one row always, empty when there is
    // none, so the statement stays prepared from one line to the next.
    const QVariantList imposto = dmSYS->ExecutaProcedimento(
        QStringLiteral("SELECT MAX(M.CODCST), MAX(M.CODALIQUOTA) FROM EST_MERCADORIA M "
                       "INNER JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = M.CODALIQUOTA WHERE M.ID_MERCADORIA = ?"),
        {idMercadoria});
    // When the inner join finds nothing, both aggregates are NULL and become an empty text and 0,
    // the values the fallbacks below test for.
    const QString cstImposto = imposto.value(0).toString().trimmed();
    const int codAliquota = imposto.value(1).toInt();
    FiscalItem f;
    f.codCfop = parametroInteiro(QStringLiteral("VE_CFOP_NFCE"));
    if (origem == OrigemItem::TelaVenda) {
        if (cstImposto == QLatin1String("060") || cstImposto == QLatin1String("500"))
            f.codCfop = parametroInteiro(QStringLiteral("ES_CFOP_PADRAO_060"));
        else if (cstImposto == QLatin1String("000") || cstImposto == QLatin1String("102"))
            f.codCfop = parametroInteiro(QStringLiteral("ES_CFOP_PADRAO_000"));
    } else {
        // A pre-sale line reads the product's own CST, with or without a rate row.
        const QString cstProduto =
            dmSYS->ExecutaProcedimento(QStringLiteral("SELECT MAX(CODCST) FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                                       {idMercadoria})
                .value(0)
                .toString()
                .trimmed();
        // Just "102" and "500" change the CFOP here; "000" and "060" do so on the sale screen
        // alone.
        if (cstProduto == QLatin1String("102"))
            f.codCfop = parametroInteiro(QStringLiteral("ES_CFOP_PADRAO_000"));
        else if (cstProduto == QLatin1String("500"))
            f.codCfop = parametroInteiro(QStringLiteral("ES_CFOP_PADRAO_060"));
    }
    // Any code below 1 counts as missing and gives way to the parameter. If that is 0 as well,
    // InsereItem stores NULL.
    f.codAliquota = codAliquota >= 1 ? codAliquota : parametroInteiro(QStringLiteral("VE_ALIQUOTA_NFCE"));
    f.codCst = !cstImposto.isEmpty() ? cstImposto : PegaParametro(QStringLiteral("VE_CST_NFCE")).Texto().trimmed();
    return f;
}

// Works both alone and as a step of ConvertePreVenda, which has its own transaction open by then.
// The amounts are stored as given, not checked against lines, since the lines are inserted after
// the header.
VendaCriada InsereVenda(const CabecalhoVenda& c)
{
    Transacao t(dmSYS->SQLConn);
    VendaCriada v;
    // Both numbers are drawn before the insert because the row needs them, and the caller gets
    // them back to add lines and show the sale.
    v.idMovimento = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    v.numero = QString::number(dmSYS->NovoCodigo(QStringLiteral("CODNFCE")));
    const QDate hoje = QDate::currentDate();   // the terminal's clock
    const QTime agora = QTime::currentTime();
    // One user fills the opener, closer and seller columns; an id of 0 or less leaves the three of
    // them NULL.
    const QVariant usuario = c.idUsuario > 0 ? QVariant(c.idUsuario) : nulo(QMetaType::Int);
    executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, ID_CLIFOR, CODCONDICAOPAGAMENTO, ID_USRABRIU, "
                           "ID_USRFECHOU, ID_USRVENDEDOR, ID_MOVIMENTO_CF, CODTIPONOTA, NUMERO, TIPO, DTEMISSAO, DTENTRADA, "
                           "DTCADASTRO, VALORMERCADORIAS, VALORDESCONTO, VALORNOTA, VALORACRESCIMO, DESCONTOPERCENTUAL, "
                           "DT_INC_ALT, HR_INC_ALT) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '1', ?, ?, ?, ?, ?, ?, 0, 0, ?, ?)"),
            {v.idMovimento, c.idCliFor, c.codCondicao, usuario, usuario, usuario,
             c.vinculoProprio ? QVariant(v.idMovimento) : nulo(QMetaType::Int), TipoNotaNFCe, v.numero, hoje, hoje, hoje,
             dinheiro(c.valorMercadorias), dinheiro(c.valorDesconto), dinheiro(c.valorNota), hoje, agora});
    // The tax and expense amounts start at 0. This row has to exist for GravaAcrescimoConclusao,
    // which only updates VALOROUTRASDESP and would otherwise change nothing.
    executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, CODCENTROCUSTO, CODMODELONF, SERIE, "
                           "BASECALCICM, VALORICM, BASECALCST, VALORST, VALORSTFORANOTA, VALORFRETE, VALORFRETEFORANOTA, "
                           "VALORSEGURO, VALOROUTRASDESP, VALORIPI, BASECALCULOISS) "
                           "VALUES (?, ?, 1, ?, '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
            {v.idMovimento, parametroInteiro(QStringLiteral("VE_CFOP_NFCE")),
             parametroInteiro(QStringLiteral("VE_MODELO_NFCE"))});
    t.commit();
    return v;
}

// The total is stored as the caller passes it and is not recomputed from quantity and price, so a
// line copied from a pre-sale keeps its own total, adjustments included. The header is not
// touched.
int InsereItem(int idMovimento, int idMercadoria, const FiscalItem& f, double quantidade, Currency unitario, Currency total)
{
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    const QString sql = QStringLiteral(
        "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODCFOP, CODALIQUOTA, CODCST, "
        "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, TIPO, DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'M', ?, ?, ?)");
    // Each number has its own precision: quantity 5 decimals, unit price 4, total 2. Codes that
    // are 0 or empty are stored as NULL.
    const QVariantList valores = {id, idMovimento, idMercadoria, f.codCfop > 0 ? QVariant(f.codCfop) : nulo(QMetaType::Int),
                                  f.codAliquota > 0 ? QVariant(f.codAliquota) : nulo(QMetaType::Int),
                                  f.codCst.isEmpty() ? nulo(QMetaType::QString) : QVariant(f.codCst),
                                  QString::number(quantidade, 'f', 5), unitario.paraTextoSql(4), dinheiro(total), hoje, hoje,
                                  QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))};
    // Inside the transaction of its header or of a conversion the line joins it; alone it is one
    // statement, kept prepared, in a short transaction of its own.
    if (Transacao::ativa(dmSYS->SQLConn))
        executa(sql, valores);
    else
        dmSYS->ExecutaProcedimento(sql, valores);
    return id;
}

Currency SomaItens(int idMovimento)
{
    QSqlQuery q = executa(QStringLiteral("SELECT SUM(VALORTOTAL) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                         "AND QUANTIDADE <> 0"),
                          {idMovimento});
    // SUM over no rows still returns one row, holding NULL, so an empty sale has to be turned into
    // zero here.
    if (!q.next() || q.value(0).isNull()) return Currency();
    return Currency::deTextoOuZero(q.value(0).toString());
}

// Counts lines with quantity 0 too, which SomaItens leaves out, so a sale can have items and still
// add up to zero.
int QuantidadeItens(int idMovimento)
{
    QSqlQuery q = executa(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento});
    return q.next() ? q.value(0).toInt() : 0;
}

// Trusts the total it is given and does not add up the lines. A single statement, so it opens no
// Transacao.
void FechaValoresVenda(int idMovimento, Currency total)
{
    executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = ?, VALORNOTA = ?, DTFECHAMENTO = ? "
                           "WHERE ID_MOVIMENTO = ?"),
            {dinheiro(total), dinheiro(total), QDate::currentDate(), idMovimento});
}

// The lines and the fiscal-note row stay in place; only the header status marks the sale as
// cancelled. If pre-sale 40 became sale 50, row 40 loses its link and can meet the conditions of
// ConvertePreVenda again, while row 50 keeps pointing to itself.
void CancelaVenda(int idMovimento)
{
    Transacao t(dmSYS->SQLConn);
    executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?"), {idMovimento});
    // The pre-sale converted into it shows in the pre-sale list again; the sale's own link to
    // itself stays.
    executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTO_CF = NULL WHERE ID_MOVIMENTO_CF = ? AND ID_MOVIMENTO <> ?"),
            {idMovimento, idMovimento});
    t.commit();
}

Currency ExcluiItem(int idItem, int idMovimento)
{
    Transacao t(dmSYS->SQLConn);
    // Asking for both ids keeps an item id of another sale from deleting that sale's line.
    executa(QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ? AND ID_MOVIMENTO = ?"),
            {idItem, idMovimento});
    // Summed after the delete and inside the same transaction, so the header and the lines change
    // together.
    const Currency total = SomaItens(idMovimento);
    executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = ?, VALORNOTA = ? WHERE ID_MOVIMENTO = ?"),
            {dinheiro(total), dinheiro(total), idMovimento});
    t.commit();
    return total;
}

// Pure calculation with nothing written: GravaAjusteItem stores the result. On refusal
// novoUnitario stays empty and recusa holds the text, so callers must test it before using the
// price. The limits are inclusive: a discount of 100 %, or of the whole price, is accepted and
// gives 0.
AjusteItem CalculaAjuste(TipoAjuste tipo, FormaAjuste forma, Currency unitario, Currency valor)
{
    AjusteItem a;
    const QString mensagem = QStringLiteral("O valor do desconto não pode ser maior que o valor unitário da mercadoria");
    if (valor < Currency()) {
        a.recusa = QStringLiteral("Informe um valor positivo");
        return a;
    }
    // A percentage is a share of the unit price: it is limited to 100 %, an amount to the price.
    if (forma == FormaAjuste::Percentual ? valor > Currency(100) : valor > unitario) {
        a.recusa = mensagem;
        return a;
    }
    // Multiplies before dividing, so a small percentage is not rounded on its own first. 10 % of
    // 8.00 is 0.80, which gives 7.20 as a discount and 8.80 as a surcharge.
    const Currency parte = forma == FormaAjuste::Percentual ? (unitario * valor / Currency(100)) : valor;
    a.novoUnitario = tipo == TipoAjuste::Acrescimo ? unitario + parte : unitario - parte;
    return a;
}

// The quantity comes from the stored line, not from the caller, and the lookup by both ids also
// proves that the item belongs to this sale before anything is written. The header values are left
// alone; the returned sum is for the caller.
Currency GravaAjusteItem(int idItem, int idMovimento, Currency novoUnitario)
{
    Transacao t(dmSYS->SQLConn);
    double quantidade = 0;
    {
        QSqlQuery q = executa(QStringLiteral("SELECT QUANTIDADE FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ? "
                                             "AND ID_MOVIMENTO = ?"),
                              {idItem, idMovimento});
        if (!q.next()) throw RecusaVenda(QStringLiteral("Item não encontrado nesta venda."));
        quantidade = q.value(0).toDouble();
    }
    // Rounded to cents before it is stored: 3 × 7.3333 is 21.9999 and becomes 22.00.
    const Currency total = (novoUnitario * quantidade).arredondado(2);
    executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORMERCADORIA = ?, VALORTOTAL = ? WHERE ID_ITENSMOVIMENTO = ?"),
            {novoUnitario.paraTextoSql(4), dinheiro(total), idItem});
    const Currency soma = SomaItens(idMovimento);
    t.commit();
    return soma;
}

// Reads the note and checks the parameters first, so those refusals happen before a transaction is
// open or a number is drawn. Then it creates the sale, claims the note and copies the lines, in
// that order.
Conversao ConvertePreVenda(int idPreVenda)
{
    Conversao c;
    int vendedor = 0;
    {
        QSqlQuery q = executa(QStringLiteral("SELECT M.ID_CLIFOR, C.NOME, M.NUMERO, M.VALORMERCADORIAS, M.VALORDESCONTO, "
                                             "M.VALORNOTA, M.ID_USRVENDEDOR FROM ENS_MOVIMENTO M "
                                             "LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR WHERE M.ID_MOVIMENTO = ?"),
                              {idPreVenda});
        if (!q.next()) throw RecusaVenda(MensagemPreVendaJaConvertida());
        c.idCliFor = q.value(0).toInt();
        c.nomeCliente = q.value(1).toString();
        c.numeroPreVenda = q.value(2).toString().trimmed();
        CabecalhoVenda cab;
        cab.valorMercadorias = Currency::deTextoOuZero(q.value(3).toString());
        cab.valorDesconto = Currency::deTextoOuZero(q.value(4).toString());
        cab.valorNota = Currency::deTextoOuZero(q.value(5).toString());
        vendedor = q.value(6).toInt();
        c.valorNota = cab.valorNota;
        c.valorDesconto = cab.valorDesconto;
    }
    // A NULL customer reads as 0 and falls to the walk-in customer.
    if (c.idCliFor <= 0) {
        const std::optional<int> avulso = ClienteAvulso();
        if (!avulso) throw RecusaVenda(MensagemSemClienteAvulso());
        c.idCliFor = *avulso;
    }
    const std::optional<int> plano = PlanoPadrao();
    if (!plano) throw RecusaVenda(MensagemSemPlanoPadrao());

    Transacao t(dmSYS->SQLConn);
    CabecalhoVenda cab;
    cab.idCliFor = c.idCliFor;
    cab.codCondicao = *plano;
    // The pre-sale's seller becomes opener, closer and seller of the new sale; a note without one
    // leaves those columns NULL.
    cab.idUsuario = vendedor;
    cab.vinculoProprio = true;
    cab.valorDesconto = c.valorDesconto;
    cab.valorNota = c.valorNota;
    {
        QSqlQuery q = executa(QStringLiteral("SELECT VALORMERCADORIAS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {idPreVenda});
        if (q.next()) cab.valorMercadorias = Currency::deTextoOuZero(q.value(0).toString());
    }
    // Has to precede the link, which stores the new sale's id in the note. If the link is then
    // refused, the exception leaves before the commit.
    c.venda = InsereVenda(cab);
    // The note is taken only when nobody took it first: two terminals converting it at once
    // cannot both get it (the later one waits for the first to finish, then finds it linked).
    QSqlQuery vinculo = executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTO_CF = ? WHERE ID_MOVIMENTO = ? "
                                               "AND ID_MOVIMENTO_CF IS NULL AND STATUS IS NULL AND TIPO = '3'"),
                                {c.venda.idMovimento, idPreVenda});
    if (vinculo.numRowsAffected() != 1) throw RecusaVenda(MensagemPreVendaJaConvertida());
    struct Linha {
        int idMercadoria;
        double quantidade;
        Currency unitario, total;
    };
    // The lines are read in full before the first insert, because source and target are the same
    // table.
    QList<Linha> linhas;
    {
        QSqlQuery q = executa(QStringLiteral("SELECT ID_MERCADORIA, QUANTIDADE, VALORMERCADORIA, VALORTOTAL "
                                             "FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO"),
                              {idPreVenda});
        while (q.next()) {
            if (q.value(1).toDouble() <= 0 || q.value(0).isNull()) continue;
            linhas << Linha{q.value(0).toInt(), q.value(1).toDouble(), Currency::deTextoOuZero(q.value(2).toString()),
                            Currency::deTextoOuZero(q.value(3).toString())};
        }
    }
    // Tax codes are worked out afresh for each product rather than copied from the note, while
    // quantity, price and total are carried over unchanged.
    for (const Linha& l : linhas)
        InsereItem(c.venda.idMovimento, l.idMercadoria, RegraFiscalItem(l.idMercadoria, OrigemItem::PreVenda), l.quantidade,
                   l.unitario, l.total);
    t.commit();
    return c;
}

// Gathers the products from the stored lines, so the lines must be written before this call. A
// product sold on two lines appears twice in the list.
void AtualizaEstoqueVenda(int idMovimento)
{
    QList<int> produtos;
    QSqlQuery q = executa(QStringLiteral("SELECT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                         "AND ID_MERCADORIA IS NOT NULL ORDER BY ID_ITENSMOVIMENTO"),
                          {idMovimento});
    while (q.next()) produtos << q.value(0).toInt();
    // Replacing the query releases its statement before the stock routine starts its own work.
    q = QSqlQuery();
    if (produtos.isEmpty()) return;
    ReprocessaSaldos(produtos);
}

} // namespace Ecf
