/*
 * Reads the items entered under a requisition number and gives them out as totalled rows, as the
 * items of one requisition or a period, or as a plain text document for a printer. Itens and
 * ListaPeriodo build their queries from the same two SQL pieces, so both need TipoPadrao for the
 * code type and both read rows through LeItem by column position. Requisicoes and
 * ImprimeRequisicao carry their own SQL and do not look at product codes. No result is kept
 * between calls.
 */
#include "sales/reports/ListaRequisicoes.h"

#include "framework/Parametros.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "platform/devices/DocumentoTexto.h"
#include "sales/RecusaVenda.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

namespace ListaRequisicoes {

namespace {

// The items with a requisition number whose product has a code of the standard code type.
const QString itensComCodigo = QStringLiteral(
    "FROM ENS_ITENSMOVIMENTO I JOIN EST_CODIGOMERCADORIA C ON C.ID_MERCADORIA = I.ID_MERCADORIA "
    "AND C.CODTIPOCODIGOMERCADORIA = :TIPOPADRAO LEFT JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
    "LEFT JOIN ENS_MERCADORIAAVULSA AV ON AV.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
    "LEFT JOIN VW_NOTAFISCAL NT ON NT.ID_MOVIMENTO = I.ID_MOVIMENTO WHERE NOT I.CODREQUISICAO IS NULL");
// LeItem takes columns 0 to 5 by position and ListaPeriodo 6 to 8, so a new column belongs at the
// end. An item whose TIPO is neither M nor S gets product code 0 and its description from
// ENS_MERCADORIAAVULSA.
const QString colunasItem = QStringLiteral(
    "SELECT CASE WHEN I.TIPO IN ('M', 'S') THEN I.ID_MERCADORIA ELSE 0 END, C.CODIGO, "
    "CAST(CASE WHEN I.TIPO IN ('M', 'S') THEN P.DESCRICAO ELSE AV.DESCRICAO END AS VARCHAR(50)), I.QUANTIDADE, "
    "I.VALORMERCADORIA, I.HRLANCAMENTO, I.CODREQUISICAO, NT.NUMERO, NT.NOME ");

// Fills the :TIPOPADRAO of itensComCodigo; each query built on that text needs this call before it
// is opened.
void TipoPadrao(ConsultaSql& c)
{
    c.valor(QStringLiteral("TIPOPADRAO"), PegaParametro(QStringLiteral("ES_COD_PADRAO")).Inteiro());
}

Item LeItem(const QSqlQuery& q)
{
    Item i;
    i.codigoMercadoria = q.value(0).toInt();
    i.codigoPadrao = q.value(1).toString().trimmed();
    i.mercadoria = q.value(2).toString().trimmed();
    i.quantidade = q.value(3).toDouble();
    i.valor = MoedaDe(q.value(4));
    i.lancamento = q.value(5).toTime();
    return i;
}

} // namespace

// Groups the items by requisition, date, note and seller, so a requisition entered on two days
// gives two rows. The quantity is a signed sum: 5 sold and 2 returned in one group show 3.
std::vector<Requisicao> Requisicoes(const QDate& inicio, const QDate& fim, Ordem ordem)
{
    // Stands in the order of the enum Ordem, whose value is the index: Ordem::Apelido is 3 and
    // picks F.APELIDO. A new sort column has to go into both at the same place.
    static const QStringList colunas{QStringLiteral("I.CODREQUISICAO"), QStringLiteral("I.DTLANCAMENTO"), QStringLiteral("NT.NUMERO"),
                                     QStringLiteral("F.APELIDO"), QStringLiteral("NT.NOME"), QStringLiteral("NT.NOMEFANTASIA"),
                                     QStringLiteral("SUM(I.QUANTIDADE)")};
    ConsultaSql c(QStringLiteral(
        "SELECT I.CODREQUISICAO, I.DTLANCAMENTO, NT.NUMERO, F.APELIDO, NT.NOME, NT.NOMEFANTASIA, SUM(I.QUANTIDADE) "
        "FROM ENS_ITENSMOVIMENTO I LEFT JOIN VW_NOTAFISCAL NT ON NT.ID_MOVIMENTO = I.ID_MOVIMENTO "
        "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = I.ID_VENDEDOR WHERE NOT I.CODREQUISICAO IS NULL "
        "GROUP BY NT.NOME, NT.NOMEFANTASIA, NT.NUMERO, I.CODREQUISICAO, I.DTLANCAMENTO, F.APELIDO ORDER BY I.CODREQUISICAO"));
    RelatorioVenda::CondicaoPeriodo(c, QStringLiteral("I.DTLANCAMENTO"), inicio, fim);
    // A value outside the list falls back to the first column, the requisition number.
    const QString coluna = colunas.value(int(ordem), colunas.first());
    // The requisition number is the second key, so rows that tie on the chosen column are ordered
    // by requisition.
    c.ordem(QStringList{coluna, QStringLiteral("I.CODREQUISICAO")}, colunas);
    QSqlQuery q = RelatorioVenda::Abre(c);
    std::vector<Requisicao> r;
    while (q.next())
        r.push_back({q.value(0).toInt(), q.value(1).toDate(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                     q.value(4).toString().trimmed(), q.value(5).toString().trimmed(), q.value(6).toDouble()});
    return r;
}

std::vector<Item> Itens(int codRequisicao)
{
    // Column 3 is the description, so the items come sorted by product text.
    ConsultaSql c(colunasItem + itensComCodigo + QStringLiteral(" ORDER BY 3"));
    TipoPadrao(c);
    c.onde(QStringLiteral("I.CODREQUISICAO = :REQUISICAO"), {{QStringLiteral("REQUISICAO"), codRequisicao}});
    QSqlQuery q = RelatorioVenda::Abre(c);
    std::vector<Item> itens;
    while (q.next()) itens.push_back(LeItem(q));
    return itens;
}

QString TituloPeriodo(const QDate& inicio, const QDate& fim, Visao visao)
{
    const QString f = QStringLiteral("dd/MM/yyyy");
    // Visao::Todas adds no words, so the dates follow the dash directly.
    return QStringLiteral("RELACAO DAS REQUISICOES - ") +
           (visao == Visao::Vendas ? QStringLiteral("SOMENTE VENDAS: ") : visao == Visao::Devolucoes ? QStringLiteral("SOMENTE DEVOLUCOES: ") : QString()) +
           inicio.toString(f) + QStringLiteral(" a ") + fim.toString(f);
}

std::unique_ptr<DataSet> ListaPeriodo(const QDate& inicio, const QDate& fim, Visao visao)
{
    ConsultaSql c(colunasItem + itensComCodigo + QStringLiteral(" ORDER BY I.CODREQUISICAO, I.ID_ITENSMOVIMENTO"));
    TipoPadrao(c);
    // The sign of each item decides, not the requisition's total, so one requisition can appear in
    // both views. An item with quantity 0 shows only under Todas.
    if (visao == Visao::Vendas) c.onde(QStringLiteral("I.QUANTIDADE > 0"));
    else if (visao == Visao::Devolucoes) c.onde(QStringLiteral("I.QUANTIDADE < 0"));
    RelatorioVenda::CondicaoPeriodo(c, QStringLiteral("I.DTLANCAMENTO"), inicio, fim);
    QSqlQuery q = RelatorioVenda::Abre(c);
    const QString dinheiro = QStringLiteral("#,##0.00");
    // The filling function holds q by reference, so it has to run before this function returns.
    return RelatorioVenda::ListaImpressao(
        {{QStringLiteral("CODREQUISICAO"), TipoCampo::Inteiro, QStringLiteral("Num.Req"), 7, QStringLiteral("0000000"), false},
         {QStringLiteral("NUMERO"), TipoCampo::Texto, QStringLiteral("Num.OS"), 7, {}, false},
         {QStringLiteral("CODIGOMERCADORIA"), TipoCampo::Inteiro, QStringLiteral("Codigo"), 6, QStringLiteral("000000"), false},
         {QStringLiteral("CODIGO_PADRAO"), TipoCampo::Texto, QStringLiteral("Referencia"), 15, {}, false},
         {QStringLiteral("MERCADORIA"), TipoCampo::Texto, QStringLiteral("Mercadoria"), 40, {}, false},
         {QStringLiteral("QUANTIDADE"), TipoCampo::Decimal, QStringLiteral("Qtidade"), 9, dinheiro, false},
         {QStringLiteral("VALORMERCADORIA"), TipoCampo::Moeda, QStringLiteral("Preco"), 11, dinheiro, false},
         {QStringLiteral("LOC"), TipoCampo::Texto, QStringLiteral("Localizacao"), 11, {}, false},
         {QStringLiteral("NOME"), TipoCampo::Texto, QStringLiteral("Cliente"), 0, {}, false}},
        [&](DataSet& ds) {
            while (q.next()) {
                const Item i = LeItem(q);
                ds.Append();
                ds.FieldByName(QStringLiteral("CODREQUISICAO")).SetAsInteger(q.value(6).toInt());
                // Padded with zeros to seven characters: 1234 becomes 0001234.
                ds.FieldByName(QStringLiteral("NUMERO")).SetAsString(q.value(7).toString().trimmed().rightJustified(7, QLatin1Char('0')));
                ds.FieldByName(QStringLiteral("CODIGOMERCADORIA")).SetAsInteger(i.codigoMercadoria);
                ds.FieldByName(QStringLiteral("CODIGO_PADRAO")).SetAsString(i.codigoPadrao);
                ds.FieldByName(QStringLiteral("MERCADORIA")).SetAsString(i.mercadoria);
                ds.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(i.quantidade);
                ds.FieldByName(QStringLiteral("VALORMERCADORIA")).SetAsCurrency(i.valor);
                ds.FieldByName(QStringLiteral("NOME")).SetAsString(q.value(8).toString().trimmed());
                ds.Post();
            }
        });
}

void ImprimeRequisicao(int codRequisicao, bool pergunta, const PerguntasVenda& perguntas)
{
    // Asked before anything is read or opened, so a refusal prints nothing. With `pergunta` false,
    // `perguntas` is not used.
    if (pergunta && !perguntas.sim(QStringLiteral("Imprimir Requisição?"))) return;
    // There is no join to the product codes here, so items without a standard code, which Itens
    // leaves out, are printed too.
    ConsultaSql c(QStringLiteral(
        "SELECT CASE WHEN I.TIPO IN ('M', 'S') THEN I.ID_MERCADORIA ELSE 0 END, "
        "CAST(CASE WHEN I.TIPO IN ('M', 'S') THEN P.DESCRICAO ELSE AV.DESCRICAO END AS VARCHAR(50)), I.QUANTIDADE "
        "FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
        "LEFT JOIN ENS_MERCADORIAAVULSA AV ON AV.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
        "WHERE I.CODREQUISICAO = :REQUISICAO ORDER BY I.ID_ITENSMOVIMENTO"));
    c.valor(QStringLiteral("REQUISICAO"), codRequisicao);
    QSqlQuery q = RelatorioVenda::Abre(c);
    DocumentoTexto doc(PegaParametro(QStringLiteral("VE_PORTA_REQ")).Texto());
    doc.linha(QStringLiteral("REQUISICAO: ") + QString::number(codRequisicao).rightJustified(6, QLatin1Char('0')));
    doc.linha();
    // A line is 48 characters wide while code and quantity fit their places: code 6, blank,
    // description cut or filled to 30, blank, quantity 10. Product 57 with 2.5 units starts with
    // 000057 and ends with 2,50.
    while (q.next())
        doc.linha(QString::number(q.value(0).toInt()).rightJustified(6, QLatin1Char('0')) + QLatin1Char(' ') +
                  q.value(1).toString().trimmed().left(30).leftJustified(30) + QLatin1Char(' ') +
                  QString::number(q.value(2).toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')).rightJustified(10));
    doc.linha();
    doc.fecha();
}

} // namespace ListaRequisicoes
