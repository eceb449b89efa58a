// The customer's earlier purchases of a product (was it bought before, the last purchase, its
// panel) and the exchange deadline of a consignment return.
#include "sales/Requisicao.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "sales/RegrasVenda.h"

#include <QLocale>
#include <QSqlQuery>

#include <cmath>

namespace {
// The customer's purchases of the product; `cliente` and `produto` are the statement's placeholders.
QString comprasAnteriores(const QString& colunas, const QString& cliente, const QString& produto)
{
    // The placeholders are joined into the SQL text, so only fixed names or marks belong there and
    // the values travel as bind values. With "?" marks the bind list has to give the customer
    // first and the product second, as they stand in the WHERE clause.
    return QStringLiteral("SELECT ") + colunas +
           QStringLiteral(" FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                          "JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA WHERE M.ID_CLIFOR = ") +
           cliente + QStringLiteral(" AND I.ID_MERCADORIA = ") + produto +
           QStringLiteral(" AND M.TIPO = '3' AND COALESCE(M.STATUS, '') <> 'E' AND T.BAIXASALDO = 'S' AND I.QUANTIDADE > 0");
}
} // namespace

// The oldest purchase comes first, and the item's id settles the order of lines with the same
// date. Whoever runs it binds the customer to :IDC and the product to :IDM.
const QString SqlComprasAnteriores =
    comprasAnteriores(QStringLiteral("M.NUMERO, I.DTMOVIMENTO AS DATA, I.QUANTIDADE, I.VALORMERCADORIA AS VALOR"), QStringLiteral(":IDC"),
                      QStringLiteral(":IDM")) +
    QStringLiteral(" ORDER BY I.DTMOVIMENTO, I.ID_ITENSMOVIMENTO");

// The query selects the constant 1 and stops at the first match, so whether a row comes back is
// the whole answer.
bool ComprouAntes(int idCliFor, int idMercadoria)
{
    return dmSYS->Executa(comprasAnteriores(QStringLiteral("FIRST 1 1"), QStringLiteral("?"), QStringLiteral("?")), {idCliFor, idMercadoria}).next();
}

// The conditions differ from those of comprasAnteriores: the movement must be closed here, and the
// note kind's BAIXASALDO is not looked at. The two can therefore disagree about the same customer
// and product.
UltimaCompra UltimaCompraDoCliente(int idCliFor, int idMercadoria)
{
    UltimaCompra u;
    if (idCliFor <= 0 || idMercadoria <= 0) return u;
    // Lines are summed by note and price, so a line of 3 and one of -3 at the same price give 0
    // and HAVING drops that group; an earlier purchase then answers. The same product at two
    // prices on one note forms two groups, and only one row is read.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 M.DTEMISSAO, SUM(I.QUANTIDADE), I.VALORMERCADORIA FROM ENS_ITENSMOVIMENTO I "
                                                "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO WHERE I.ID_MERCADORIA = ? AND M.TIPO = '3' "
                                                "AND M.ID_CLIFOR = ? AND M.DTFECHAMENTO IS NOT NULL AND COALESCE(M.STATUS, '') <> 'E' "
                                                "GROUP BY M.DTEMISSAO, I.ID_MOVIMENTO, I.VALORMERCADORIA HAVING SUM(I.QUANTIDADE) > 0 "
                                                "ORDER BY M.DTEMISSAO DESC, I.ID_MOVIMENTO DESC"),
                                 {idMercadoria, idCliFor});
    // An untouched result, with its invalid date, means that no purchase was found;
    // PainelDaUltimaVenda tests exactly that.
    if (!q.next()) return u;
    u.emissao = q.value(0).toDate();
    u.quantidade = q.value(1).toDouble();
    u.valor = MoedaDe(q.value(2));
    return u;
}

Currency PrecoUltimaCompra(int idCliFor, int idMercadoria) { return UltimaCompraDoCliente(idCliFor, idMercadoria).valor; }

PainelUltimaVenda PainelDaUltimaVenda(int idCliFor, int idMercadoria)
{
    PainelUltimaVenda p;
    const UltimaCompra u = UltimaCompraDoCliente(idCliFor, idMercadoria);
    if (!u.emissao.isValid()) {
        p.situacao = QStringLiteral("Não Encontrada");
        return p;
    }
    const qint64 dias = u.emissao.daysTo(DataServidor());
    p.data = u.emissao.toString(QStringLiteral("dd/MM/yyyy"));
    // The tolerance absorbs the noise of a sum in floating point: 2.000001 is shown as "2", while
    // 1.5 is shown as "1,50".
    const bool inteira = std::abs(u.quantidade - std::round(u.quantidade)) < 0.000005;
    p.quantidade = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(u.quantidade, 'f', inteira ? 0 : 2);
    p.dias = QString::number(dias) + QStringLiteral(" dia(s)");
    // The last day of the limit still counts as in time: with a limit of 30, day 30 leaves the
    // situation as it was and day 31 marks it as expired.
    if (dias > PegaParametro(QStringLiteral("VE_PRAZO_TROCA")).Inteiro(0)) p.situacao = QStringLiteral("Prazo Esgotado");
    return p;
}

bool MostraUltimoLancamento(const ContextoRequisicao& c, int codTipoNota)
{
    // A limit of zero or less turns the display off. PrazoDaTroca compares with the same
    // parameter, and with a limit of 0 it would call even today's entry expired.
    return c.devolucao() && RamoConsignado() && !NotaDeDevolucao(codTipoNota) &&
           PegaParametro(QStringLiteral("VE_PRAZO_TROCA2")).Inteiro(0) > 0;
}

QString PrazoDaTroca(int idMovimento, int idMercadoria)
{
    // MAX without GROUP BY gives one row even when no line matches, with a null date in it. The
    // validity test after it, not next(), is what detects a product missing from the note.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT MAX(I.DTLANCAMENTO) FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MOVIMENTO = ? "
                                                "AND I.ID_MERCADORIA = ? AND I.QUANTIDADE > 0"),
                                 {idMovimento, idMercadoria});
    const QDate ultimo = q.next() ? q.value(0).toDate() : QDate();
    if (!ultimo.isValid()) return QString();
    const qint64 dias = ultimo.daysTo(DataServidor());
    QString prazo = ultimo.toString(QStringLiteral("dd/MM/yy")) +
                    (dias > 0 ? QStringLiteral(" - ") + QString::number(dias) + QStringLiteral("dia(s)") : QStringLiteral(" - hoje"));
    // Here the day that reaches the limit is already expired: with a limit of 30, an entry 30 days
    // old ends in " - 30dia(s) - Esgotado".
    if (dias >= PegaParametro(QStringLiteral("VE_PRAZO_TROCA2")).Inteiro(0)) prazo += QStringLiteral(" - Esgotado");
    return prazo;
}
