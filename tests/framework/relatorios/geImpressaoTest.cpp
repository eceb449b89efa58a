/*
 * Checks the text geImpressao lays out for a report: heading, fixed-width columns, group breaks,
 * totals, page ranges and row filters. Most cases build rows in a TabelaMemoria, take options from
 * opcoes() and pass both to gera(), which writes a DocumentoTexto and returns its lines for
 * comparison. The matrix-printer case calls escreve itself because it needs the raw control
 * characters. The expected strings depend on the helpers' widths and values, so both must change
 * together.
 */
#include "framework/geImpressao.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/windows/Caminhos.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Relatorio::TabelaMemoria;

namespace {

// Widths 6, 20 and 12 plus one space between neighbours make the 40 columns expected below. Only
// VALOR has the last flag set, and only VALOR appears in the totals.
std::vector<ColunaImpressao> colunasPadrao()
{
    return {
        {QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), 6, true, QStringLiteral("000000"), false},
        {QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"), 20, false, {}, false},
        {QStringLiteral("VALOR"), QStringLiteral("VALOR"), 12, true, QStringLiteral("#,##0.00"), true},
    };
}

// Row i is worth i + 0.5, given as text with a decimal point: row 3 is "3.50" and prints as 3,50.
// The first n / 2 rows are PAPELARIA, and SUBGRUPO alternates starting with A.
std::shared_ptr<TabelaMemoria> itens(int n)
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{"CODIGO", "DESCRICAO", "VALOR", "GRUPO", "SUBGRUPO"});
    for (int i = 1; i <= n; ++i)
        t->acrescenta({i, QStringLiteral("ITEM %1").arg(i), QStringLiteral("%1.50").arg(i),
                       i <= n / 2 ? QStringLiteral("PAPELARIA") : QStringLiteral("LIMPEZA"),
                       i % 2 ? QStringLiteral("A") : QStringLiteral("B")});
    return t;
}

OpcoesImpressao opcoes()
{
    OpcoesImpressao o;
    o.titulo = QStringLiteral("RELATORIO DE TESTE");
    o.empresa = QStringLiteral("EMPRESA TESTE LTDA");
    o.emissao = QDate(2026, 12, 14);
    return o;
}

QStringList gera(const std::vector<ColunaImpressao>& colunas, const Relatorio::FonteDados& dados, const OpcoesImpressao& o,
                 int* paginas = nullptr)
{
    QTemporaryDir pasta;
    // The data root points at the temporary folder only while the document is written. It is reset
    // before returning, since the folder is removed with this function's locals.
    Caminhos::defineRaizDados(pasta.path());
    DocumentoTexto doc(QStringLiteral("C:\\REL.TXT"));
    const int p = geImpressao::escreve(doc, colunas, dados, o);
    if (paginas) *paginas = p;
    Caminhos::defineRaizDados({});
    QString texto = QString::fromLatin1(doc.bytes());
    // Without this the final CRLF would leave an empty last line after the split.
    texto.chop(2);
    return texto.split(QStringLiteral("\r\n"));
}

TEST(geImpressao, LarguraECondensado)
{
    EXPECT_EQ(geImpressao::largura(colunasPadrao()), 40);
    EXPECT_EQ(geImpressao::largura({}), 0);
    // On a matrix printer 105 columns keep their width, 106 already goes up to 134 and 135 stays
    // as it is. Without matricial, 120 stays 120 although it lies between those limits.
    const struct { int w; bool matricial; int pagina; } casos[] = {
        {40, true, 40}, {105, true, 105}, {106, true, 134}, {134, true, 134}, {135, true, 135}, {120, false, 120}};
    for (const auto& c : casos) EXPECT_EQ(geImpressao::larguraPagina(c.w, c.matricial), c.pagina) << c.w;
}

TEST(geImpressao, CabecalhoLinhasETotal)
{
    auto dados = itens(3);
    const QStringList l = gera(colunasPadrao(), *dados, opcoes());
    const QStringList esperado{
        QStringLiteral("EMPRESA TESTE LTDA"),
        QStringLiteral("RELATORIO DE TESTE").leftJustified(72) + QStringLiteral(" Emissão:14/12/2026 Pag:001"),
        QString(),
        QStringLiteral("CODIGO DESCRICAO                   VALOR"),
        QString(40, '-'),
        QStringLiteral("000001 ITEM 1                       1,50"),
        QStringLiteral("000002 ITEM 2                       2,50"),
        QStringLiteral("000003 ITEM 3                       3,50"),
        QString(40, '.'),
        QStringLiteral("GERAL    -> VALOR: 7,50"),
    };
    EXPECT_EQ(l, esperado);
}

TEST(geImpressao, QuebraPorGrupoESubgrupoComSubtotais)
{
    auto dados = itens(4);   // PAPELARIA A, PAPELARIA B, LIMPEZA A, LIMPEZA B
    OpcoesImpressao o = opcoes();
    o.campoQuebra = QStringLiteral("GRUPO");
    // A break on GRUPO takes SUBGRUPO into account too, so two groups give four blocks. mid(5)
    // skips the page heading.
    const QStringList l = gera(colunasPadrao(), *dados, o).mid(5);
    const QStringList esperado{
        QString(), QStringLiteral("PAPELARIA - A"), QStringLiteral("000001 ITEM 1                       1,50"),
        QStringLiteral("SUBTOTAL -> VALOR: 1,50"),
        QString(), QStringLiteral("PAPELARIA - B"), QStringLiteral("000002 ITEM 2                       2,50"),
        QStringLiteral("SUBTOTAL -> VALOR: 2,50"),
        QString(), QStringLiteral("LIMPEZA - A"), QStringLiteral("000003 ITEM 3                       3,50"),
        QStringLiteral("SUBTOTAL -> VALOR: 3,50"),
        QString(), QStringLiteral("LIMPEZA - B"), QStringLiteral("000004 ITEM 4                       4,50"),
        QStringLiteral("SUBTOTAL -> VALOR: 4,50"),
        QString(40, '.'), QStringLiteral("GERAL    -> VALOR: 12,00"),
    };
    EXPECT_EQ(l, esperado);

    // any other break field breaks on its own value only
    o.campoQuebra = QStringLiteral("SUBGRUPO");
    // The rows run A, B, A, B and are not sorted first, so a returning value opens a new block:
    // two headed A, four subtotals.
    const QStringList s = gera(colunasPadrao(), *dados, o);
    EXPECT_EQ(s.count(QStringLiteral("A")), 2);
    EXPECT_EQ(s.filter(QStringLiteral("SUBTOTAL")).size(), 4);
}

TEST(geImpressao, PaginasIntervaloELimite)
{
    auto dados = itens(30);
    OpcoesImpressao o = opcoes();
    o.linhasPorPagina = 15;   // 5 head lines + 10 rows
    int paginas = 0;
    QStringList l = gera(colunasPadrao(), *dados, o, &paginas);
    EXPECT_EQ(paginas, 4);    // 30 rows, then the dotted line and the total on page 4
    EXPECT_EQ(l.filter(QStringLiteral(" Pag:")).size(), 4);
    // Index 15 is the first line of page 2; one further is its page number, five further its first
    // row.
    EXPECT_EQ(l.value(15 + 1).right(3), QStringLiteral("002"));
    EXPECT_EQ(l.value(15 + 5), QStringLiteral("000011 ITEM 11                     11,50"));

    o.paginaInicial = 2;
    o.paginaFinal = 2;
    // The range selects pages without renumbering them: the sheet still says 002, the result
    // counts the one page written, and the total from page 4 is absent.
    l = gera(colunasPadrao(), *dados, o, &paginas);
    EXPECT_EQ(paginas, 1);
    ASSERT_EQ(l.size(), 15);
    EXPECT_TRUE(l[1].endsWith(QStringLiteral("Pag:002")));
    EXPECT_EQ(l[5], QStringLiteral("000011 ITEM 11                     11,50"));
    EXPECT_EQ(l[14], QStringLiteral("000020 ITEM 20                     20,50"));

    o = opcoes();
    o.limite = 2;
    // The total covers only the rows within the limit: 1,50 + 2,50 = 4,00.
    l = gera(colunasPadrao(), *dados, o);
    EXPECT_EQ(l.last(), QStringLiteral("GERAL    -> VALOR: 4,00"));
}

TEST(geImpressao, MatricialSaltaPaginaAoFimDeCadaFolha)
{
    auto dados = itens(25);
    OpcoesImpressao o = opcoes();
    o.matricial = true;
    o.linhasPorPagina = 15;
    DocumentoTexto porta(QStringLiteral("LPT1"), "CP1252");   // never closed: nothing is sent
    EXPECT_EQ(geImpressao::escreve(porta, colunasPadrao(), *dados, o), 3);
    const QByteArray b = porta.bytes();
    EXPECT_EQ(b.count('\x0C'), 3);
    EXPECT_FALSE(b.contains('\x0F'));   // 40 columns: normal pitch
    const QList<QByteArray> folhas = b.split('\x0C');
    // The last sheet ends with a form feed too, so splitting gives the three sheets and an empty
    // tail.
    ASSERT_EQ(folhas.size(), 4);
    EXPECT_TRUE(folhas[1].startsWith("EMPRESA TESTE LTDA\r\n"));
    EXPECT_TRUE(folhas[1].contains("Pag:002"));
    EXPECT_EQ(folhas[0].count("\r\n"), 15);
    EXPECT_TRUE(folhas[3].isEmpty());
}

TEST(geImpressao, FiltrosDoTituloEContagemDoRetorno)
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{"CODIGO", "DESCRICAO", "VALOR", "SALDOCONSIGNADO", "SUGESTAO"});
    t->acrescenta({1, QStringLiteral("COM SALDO"), 1, 2, 0});
    t->acrescenta({2, QStringLiteral("SEM SALDO"), 1, 0, 5});
    t->acrescenta({3, QStringLiteral("NEGATIVO"), 1, -1, 0});
    OpcoesImpressao o = opcoes();
    o.titulo = QStringLiteral("CONSIGNADOS ****");
    o.ignoraLinha = geImpressao::filtroDoTitulo(o.titulo, false);
    QStringList l = gera(colunasPadrao(), *t, o);
    EXPECT_EQ(l.filter(QStringLiteral("COM SALDO")).size(), 1);
    EXPECT_EQ(l.filter(QStringLiteral("NEGATIVO")).size(), 0);

    // For this title the second argument decides: false gives no filter, while true keeps the row
    // with SUGESTAO 5 and drops the one with 0.
    EXPECT_FALSE(geImpressao::filtroDoTitulo(QStringLiteral("SUGESTAO DE COMPRA - X"), false));
    o.titulo = QStringLiteral("SUGESTAO DE COMPRA - X");
    o.ignoraLinha = geImpressao::filtroDoTitulo(o.titulo, true);
    l = gera(colunasPadrao(), *t, o);
    EXPECT_EQ(l.filter(QStringLiteral("SEM SALDO")).size(), 1);
    EXPECT_EQ(l.filter(QStringLiteral("COM SALDO")).size(), 0);

    o = opcoes();
    o.titulo = QStringLiteral("RETORNO DA COBRANCA");
    // Fresh options carry no filter, so all three rows count; this title also adds their number to
    // the total line.
    l = gera(colunasPadrao(), *t, o);
    EXPECT_EQ(l.last(), QStringLiteral("GERAL    -> VALOR: 3,00   QTDE: 3"));
}

TEST(geImpressao, NumeroQueNaoCabeNaoPerdeDigitos)
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{"CODIGO", "DESCRICAO", "VALOR"});
    t->acrescenta({1, QStringLiteral("DESCRICAO COMPRIDA DEMAIS PARA A COLUNA"), QStringLiteral("123456789012.00")});
    const QStringList l = gera(colunasPadrao(), *t, opcoes());
    EXPECT_EQ(l[5], QStringLiteral("000001 DESCRICAO COMPRIDA D ************"));
}

} // namespace
