// The printed order's text (dot-matrix layout with its page breaks) and page rows, and the order
// list's filter.
#include "platform/core/Codificacao.h"
#include "purchasing/RegrasPedido.h"
#include "tests/pedidos/AmbientePedidos.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace RegrasPedido;

namespace {

// Letterhead for the printed text. The name has 11 characters, so centring it in 40 columns takes
// (40 - 11) / 2 = 14 leading spaces by integer division, the count the layout test expects. The
// other three strings end up joined on one line.
Empresa empresa() { return {QStringLiteral("LOJA MODELO"), QStringLiteral("RUA A, 100"), QStringLiteral("(34) 3333-4444"),
                            QStringLiteral("UBERLANDIA - MG")}; }

// Builds an order with the given number of items. The total stays at 31,80 whatever that number is
// and is not the sum of the items, so the tests show that the text prints the amount it receives.
// Amounts go in as cents: 1000 prints as 10,00.
PedidoImpresso pedido(int itens)
{
    PedidoImpresso p;
    p.codPedido = 123;
    p.numero = QStringLiteral("123");
    p.data = QDate(2024, 3, 5);
    p.fornecedor = QStringLiteral("METALURGICA MINEIRA");
    p.cidadeUF = QStringLiteral("UBERLANDIA/MG");
    p.condicao = QStringLiteral("30/60");
    p.forma = QStringLiteral("BOLETO");
    p.transportadora = QStringLiteral("RAPIDO NORTE");
    p.tipoFrete = QStringLiteral("DESTINATÁRIO (FOB)");
    p.vendedor = QStringLiteral("JOAO");
    p.frete = Currency::deCentavos(1000);
    p.desconto = Currency::deCentavos(300);
    p.despesa = Currency::deCentavos(500);
    p.total = Currency::deCentavos(3180);
    // The items are identical: code 7, reference REF-7, 10 units at 2,50 making 25,00, with 10 %
    // IPI. Zero items is valid input and leaves the list empty.
    for (int i = 0; i < itens; ++i)
        p.itens << ItemImpresso{7, QStringLiteral("REF-7"), QStringLiteral("PARAFUSO"), 10, 2.5, 25, 10};
    return p;
}

// Decodes the printer bytes and cuts them at CR LF, leaving the control bytes inside the strings.
// Decoding first makes an accented letter count as one column.
QStringList linhas(const QByteArray& texto)
{
    QStringList l = Codificacao::deWindows1252(texto).split(QStringLiteral("\r\n"));
    // The text ends with a line break, which leaves an empty piece after the split. Only that one
    // piece is dropped, so size() is the number of printed lines, blank ones included.
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

QString esp(int n) { return QString(n, QLatin1Char(' ')); }

} // namespace

TEST(ImpressaoPedido, CabecalhoItemETotaisNoLeiauteMatricial)
{
    const QStringList l = linhas(TextoPedido(pedido(1), empresa(), false));
    // company name centred in 40 between the double-width bytes
    EXPECT_EQ(l[0], QStringLiteral("\x12\x1B\x14\x1B\x0E") + esp(14) + QStringLiteral("LOJA MODELO\x14"));
    // This text is 49 characters long, so the condensed line of 132 columns starts with (132 - 49)
    // / 2 = 41 spaces.
    const QString endereco = QStringLiteral("RUA A, 100 - Fone: (34) 3333-4444 UBERLANDIA - MG");
    EXPECT_EQ(l[1], QStringLiteral("\x1B\x0F") + esp((132 - endereco.size()) / 2) + endereco + QStringLiteral("\x12"));
    // Centred in 40 like the name: the text has 28 characters, leaving (40 - 28) / 2 = 6 spaces in
    // front.
    EXPECT_EQ(l[2], QStringLiteral("\x0E") + esp(6) + QStringLiteral("PEDIDO: 123 - DATA: 05/03/24\x14"));
    EXPECT_EQ(l[3], QString(80, QLatin1Char('=')) + QStringLiteral("\x1BM"));
    // The left column is 66 wide and the right one 41: 31 characters plus 35 spaces, then 16 plus
    // 25. An item with nothing beside it, as on the next line, stops at column 66.
    EXPECT_EQ(l[4], QStringLiteral("Fornecedor: METALURGICA MINEIRA") + esp(66 - 31) + QStringLiteral("Condicao.: 30/60") + esp(25));
    EXPECT_EQ(l[5], QStringLiteral("Cidade/UF.: UBERLANDIA/MG") + esp(66 - 25));
    EXPECT_EQ(l[7].left(66), QStringLiteral("Tipo Frete: DESTINATÁRIO (FOB)") + esp(66 - 30));
    EXPECT_EQ(l[8], QStringLiteral("\x1BM"));
    EXPECT_EQ(l[9], QStringLiteral("Codigo Referencia  Descricao                                     Qte     Preco   Pr.Total   %IPI"));
    // The rule is as wide as a full item row with its separators: 18 + 1 + 40 + 9 + 10 + 11 + 7 =
    // 96.
    EXPECT_EQ(l[10], QString(96, QLatin1Char('-')));
    // code 18 wide, description 40, quantity 8, price 9, total 10, IPI 6; the last item ends with DC2
    EXPECT_EQ(l[11], QStringLiteral("00007") + esp(13) + QStringLiteral(" PARAFUSO") + esp(32) + QStringLiteral("    10,00") +
                         QStringLiteral("      2,50") + QStringLiteral("      25,00") + QStringLiteral(" 10,00%\x12"));
    EXPECT_EQ(l[12], QStringLiteral("\x1BP\x0F") + QString(136, QLatin1Char('-')) + QStringLiteral("\x12"));
    EXPECT_EQ(l[13], QStringLiteral("Vlr.Frete:   10,00  Desconto:    3,00   Acrescimo:    5,00  Total...:      31,80"));
    // the second code choice prints the standard code padded to 18
    const QStringList r = linhas(TextoPedido(pedido(1), empresa(), true));
    EXPECT_TRUE(r[11].startsWith(QStringLiteral("REF-7") + esp(13) + QStringLiteral(" PARAFUSO")));
}

TEST(ImpressaoPedido, QuebrasDePagina)
{
    {   // no items: no heading, the page filled to line 32
        const QStringList l = linhas(TextoPedido(pedido(0), empresa(), false));
        EXPECT_EQ(l.size(), 32);
        EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QStringLiteral("Codigo Referencia")));
        EXPECT_EQ(l.at(13).trimmed(), QStringLiteral("LOJA MODELO"));   // the signature block, then blanks
    }
    {   // 51 items: 50 on the first page, the 51st after the break header of page 02
        const QStringList l = linhas(TextoPedido(pedido(51), empresa(), false));
        EXPECT_EQ(l[61], QStringLiteral(" "));
        EXPECT_EQ(l[66], QStringLiteral("Pedido: 123") + esp(27) + QStringLiteral("Pagina: 02"));
        EXPECT_EQ(l[67], QStringLiteral(" "));
        EXPECT_TRUE(l[68].startsWith(QStringLiteral("00007")));
        EXPECT_TRUE(l[60].startsWith(QStringLiteral("00007")));   // the 50th item
        EXPECT_EQ(l.size(), 66 + 32);
        // One match means a single break, and also that the first page carries no page number.
        EXPECT_EQ(l.filter(QStringLiteral("Pagina:")).size(), 1);
    }
    {   // 50 items: all on the first page; the break comes before the remarks
        PedidoImpresso p = pedido(50);
        p.observacao = QStringLiteral("ENTREGAR PELA MANHA");
        const QStringList l = linhas(TextoPedido(p, empresa(), false));
        // indexOf gives -1 when no line matches. Asking for a position above 0 here, and for the
        // break to come after it, proves that both lines were found.
        const int totais = int(l.indexOf(QRegularExpression(QStringLiteral("^Vlr.Frete:.*"))));
        const int quebra = int(l.indexOf(QRegularExpression(QStringLiteral("^Pedido: 123 .*Pagina: 02$"))));
        ASSERT_GT(totais, 0);
        EXPECT_GT(quebra, totais);
        // The literal is split after the control bytes because E is a hexadecimal digit: written
        // together, \x0E would swallow the first letter of ENTREGAR.
        EXPECT_EQ(l[quebra + 2], QStringLiteral("\x0F\x0E") + QStringLiteral("ENTREGAR PELA MANHA\x12\x14"));
    }
}

// Rows for the graphic page are padded with empty ones up to 44, but 44 is a minimum and not a
// limit: 45 items give 45 rows.
TEST(ImpressaoPedido, LinhasDaPaginaPreenchemAte44)
{
    PedidoImpresso p = pedido(2);
    p.itens[1].descricao = QString(45, QLatin1Char('X'));
    p.itens[1].ipi = 100;
    const QList<LinhaItemPagina> l = LinhasPagina(p, false);
    ASSERT_EQ(l.size(), 44);
    EXPECT_EQ(l[0].item, QStringLiteral("001"));
    // The page pads the code to six digits, while the dot-matrix text pads it to five.
    EXPECT_EQ(l[0].codigo, QStringLiteral("000007"));
    EXPECT_EQ(l[1].ipi, QStringLiteral("100,00%"));
    EXPECT_TRUE(l[2].item.isEmpty());
    EXPECT_EQ(LinhasPagina(pedido(45), true).size(), 45);
    // text print: a long description is cut to 40 and a wide IPI text to 6
    const QStringList t = linhas(TextoPedido(p, empresa(), false));
    EXPECT_TRUE(t[12].contains(QString(40, QLatin1Char('X')) + QStringLiteral(" ")));
    EXPECT_FALSE(t[12].contains(QString(41, QLatin1Char('X'))));
    // "100,00%" has seven characters, so the cut to six loses the percent sign. The control byte
    // follows because this is the last item.
    EXPECT_TRUE(t[12].endsWith(QStringLiteral("100,00\x12")));
}

TEST(BuscaPedido, FiltroPorSituacaoPeriodoETexto)
{
    AmbientePedidos amb;
    const int acme = amb.fornecedor(QStringLiteral("ACME FERRAGENS"));
    const int beta = amb.fornecedor(QStringLiteral("BETA TINTAS"));
    // The apostrophe and the percent sign are there for the searches below, which must take them
    // as plain text.
    const int gama = amb.fornecedor(QStringLiteral("GAMA D'ORO 100%"));
    const int aberto = amb.pedido(acme, 0, QDate(2020, 1, 1));   // old, still open
    const int fechado = amb.pedido(beta, 1, QDate(2024, 3, 10));
    const int cancelado = amb.pedido(gama, 2, QDate(2024, 3, 11));
    // Situation 4 is kept out of every list, even though this order lies inside the period and
    // belongs to a supplier that is searched for.
    const int excluido = amb.pedido(acme, 4, QDate(2024, 3, 10));
    amb.executa(QStringLiteral("UPDATE ENT_PEDIDO SET NUMERO = '012' WHERE CODPEDIDO = ?"), {fechado});
    const QDate de(2024, 3, 1), ate(2024, 3, 31);
    // Runs the filter against the database with its values bound as parameters and returns the
    // order codes found. They are sorted because the query orders by supplier name; the expected
    // lists rely on codes rising in order of creation.
    auto lista = [&](Situacao s, CampoBusca c, Criterio k, const QString& t) {
        const FiltroBusca f = MontaFiltro(s, c, k, t, de, ate);
        amb.ent->AbreBuscaPedido(f.where, f.valores);
        QList<int> r;
        DataSet* b = amb.ent->cdsBuscaPedido;
        for (b->First(); !b->Eof(); b->Next()) r << int(b->FieldByName(QStringLiteral("CODPEDIDO")).AsInteger());
        std::sort(r.begin(), r.end());
        return r;
    };
    EXPECT_EQ(lista(Situacao::Ativo, CampoBusca::Nome, Criterio::Contenha, QString()), QList<int>{aberto});   // whatever its date
    EXPECT_EQ(lista(Situacao::Encerrado, CampoBusca::Nome, Criterio::Contenha, QString()), QList<int>{fechado});
    // Unlike the open-only list, this one applies the period, so the open order of 2020 drops out.
    EXPECT_EQ(lista(Situacao::Todos, CampoBusca::Nome, Criterio::Contenha, QString()), (QList<int>{fechado, cancelado}));
    // One matching term is enough, yet ACME adds nothing: its open order is outside the period and
    // its other order has situation 4.
    EXPECT_EQ(lista(Situacao::Todos, CampoBusca::Nome, Criterio::QualquerTermo, QStringLiteral("TINTAS ACME")), QList<int>{fechado});
    EXPECT_EQ(lista(Situacao::Todos, CampoBusca::Nome, Criterio::TodosOsTermos, QStringLiteral("TINTAS BETA")), QList<int>{fechado});
    EXPECT_EQ(lista(Situacao::Todos, CampoBusca::Nome, Criterio::TodosOsTermos, QStringLiteral("TINTAS ACME")), QList<int>{});
    // Numbers compare as text, so 12 does not find 012.
    EXPECT_EQ(lista(Situacao::Todos, CampoBusca::Numero, Criterio::IgualA, QStringLiteral("12")), QList<int>{});
    EXPECT_EQ(lista(Situacao::Todos, CampoBusca::Numero, Criterio::IgualA, QStringLiteral("012")), QList<int>{fechado});
    EXPECT_EQ(lista(Situacao::Todos, CampoBusca::Nome, Criterio::ComeceCom, QStringLiteral("GAMA D'")), QList<int>{cancelado});
    EXPECT_EQ(lista(Situacao::Todos, CampoBusca::Nome, Criterio::Contenha, QStringLiteral("100%")), QList<int>{cancelado});
    // Taken as a LIKE wildcard, the underscore would match every name; as plain text it matches
    // none.
    EXPECT_EQ(lista(Situacao::Todos, CampoBusca::Nome, Criterio::Contenha, QStringLiteral("_")), QList<int>{});
    (void)excluido;
    const FiltroBusca f = MontaFiltro(Situacao::Encerrado, CampoBusca::Nome, Criterio::Contenha, QStringLiteral("BETA"), de, ate);
    // The readable form shows the values in place of the parameters, with dates as month/day/year:
    // 1 March 2024 becomes 03/01/2024.
    EXPECT_EQ(f.legivel, QStringLiteral("SELECT * FROM VW_PEDIDOBUSCA\nWHERE NOT CODPEDIDO IS NULL AND SITUACAO <> 4  AND SITUACAO = 1 AND "
                                        "CLIFOR LIKE '%BETA%' AND DTPEDIDO BETWEEN '03/01/2024' AND '03/31/2024' ORDER BY CLIFOR"));
}
