// The product register as the user meets it: opened with its key from the main window, a product
// created with a barcode typed into the codes grid, then found by its description (any case and
// accents) and by the barcode.
#include "tests/stock/AmbienteEstoque.h"
#include "platform/data/DBGrid.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

// Name of the search window's result grid, shared by the helpers and the tests that click its
// rows.
const QString kLista = QStringLiteral("dbgBusca");

// Runs one search as a user would: field, mode and text are filled in first, and Enter comes last
// because it starts the search with the values then on screen.
void busca(Tela& t, const QString& campo, const QString& modo, const QString& texto)
{
    t.escolhe(QStringLiteral("cbCamposBusca"), campo);
    t.escolhe(QStringLiteral("cbOpcoesBusca"), modo);
    t.digita(QStringLiteral("edtTexto"), texto);
    t.tecla(Qt::Key_Return);
}

// Joins the descriptions found into one string, so a single comparison covers how many rows came
// back, their order and their text. A search without results gives an empty string.
QString descricoes(Tela& t) { return t.coluna(kLista, QStringLiteral("Descrição")).join(QStringLiteral(" | ")); }

} // namespace

// Goes through the whole path: F6 opens the search, the search opens the register, the new product
// is saved there, and the search must then find it by several modes. The scripts are nested in the
// same way as the windows, each queued before the action that opens its window.
TEST(JornadaMercadorias, NovaComCodigoDeBarrasAchadaPelaDescricaoEPeloCodigo)
{
    AmbienteEstoque amb;
    // This id is kept for the final query. A second code type is created as well, so the type
    // typed into the grid has to pick the right one of two.
    const int ean = amb.tipoCodigo(QStringLiteral("EAN-13"));
    amb.tipoCodigo(QStringLiteral("INTERNO"));
    amb.mercadoria(QStringLiteral("ARROZ TIPO 1"), 25);
    PrincipalTeste principal(amb);

    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Queued from inside the search script, just ahead of the click on "Incluir Mercadoria"
        // that opens the register it acts on.
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
            // Lists the grid titles that are raw column names of the database. Comparing the
            // joined text with an empty string makes a failure print the offending titles.
            EXPECT_EQ(TitulosCrus(cad.titulosDasGrades(), ColunasDoBanco(amb.banco.db())).join(QStringLiteral(", ")).toStdString(), "");
            cad.digita(QStringLiteral("Descrição"), QStringLiteral("Café Torrado 500g"));
            cad.tecla(Qt::Key_Return);
            cad.digita(QStringLiteral("Pr.Custo"), QStringLiteral("12,5"));
            cad.tecla(Qt::Key_Return);
            cad.digita(QStringLiteral("Pr.Venda"), QStringLiteral("19,9"));
            cad.tecla(Qt::Key_Return);
            cad.clica(QStringLiteral("btnIncluiCodigo"));
            cad.digitaNaCelula(QStringLiteral("dbgCodigo"), QStringLiteral("Tipo de Código: F10"), QStringLiteral("EAN-13"));
            cad.tecla(Qt::Key_Return);   // on to the code
            // The last digit is the proper EAN-13 check digit: the weighted sum of the first
            // twelve is 36 + 3 x 33 = 135, and 5 more reaches 140.
            cad.digitaNaCelula(QStringLiteral("dbgCodigo"), QStringLiteral("Código"), QStringLiteral("7891234567895"));
            cad.tecla(Qt::Key_Return);   // the last column posts the row
            EXPECT_EQ(cad.coluna(QStringLiteral("dbgCodigo"), QStringLiteral("Código")), QStringList{QStringLiteral("7891234567895")});
            EXPECT_EQ(cad.coluna(QStringLiteral("dbgCodigo"), QStringLiteral("Tipo de Código: F10")), QStringList{QStringLiteral("EAN-13")});
            EXPECT_EQ(cad.titulos(QStringLiteral("dbgCodigo")), (QStringList{QStringLiteral("Tipo de Código: F10"), QStringLiteral("Código")}));
            cad.clica(QStringLiteral("btnSalvar"));
            // A disabled save button is the sign that the record was stored. If it is still
            // enabled, the messages recorded so far are printed, as they are likely to hold the
            // reason for the refusal.
            EXPECT_FALSE(cad.habilitado(QStringLiteral("btnSalvar"))) << amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
            // Prices as the pictures write them: cost with GE_CASAS_PC decimals, markup in percent.
            EXPECT_EQ(cad.texto(QStringLiteral("Pr.Custo")), QStringLiteral("12,50"));
            EXPECT_EQ(cad.texto(QStringLiteral("Pr.Venda")), QStringLiteral("19,90"));
            // The markup follows from the two prices typed: (19.90 - 12.50) / 12.50 = 0.592, shown
            // as 59,20%.
            EXPECT_EQ(cad.texto(QStringLiteral("Markup s/ custo")), QStringLiteral("59,20%"));
            cad.clica(QStringLiteral("btnFechar"));
        }));
        t.clica(QStringLiteral("Incluir Mercadoria"));

        struct Caso {
            QString campo, modo, texto, achados;
        };
        // The cases mix case and accents on purpose: "cafe" and "CAFÉ" must both reach "Café".
        // With all terms the words may come in another order, with any term both products match,
        // and text that is in neither gives an empty result.
        const QList<Caso> casos = {
            {"DESCRIÇÃO", "COMECE COM", "cafe", "Café Torrado 500g"},
            {"DESCRIÇÃO", "CONTENHA", "TORRADO", "Café Torrado 500g"},
            {"DESCRIÇÃO", "IGUAL", "CAFÉ TORRADO 500G", "Café Torrado 500g"},
            {"DESCRIÇÃO", "TODOS OS TERMOS", "torrado CAFE", "Café Torrado 500g"},
            {"DESCRIÇÃO", "QUALQUER TERMO", "arroz café", "ARROZ TIPO 1 | Café Torrado 500g"},
            {"DESCRIÇÃO", "CONTENHA", "xyz", ""},
            {"TODOS OS CÓDIGOS", "IGUAL", "7891234567895", "Café Torrado 500g"},
        };
        for (const Caso& c : casos) {
            // Adds field, mode and text to a failure message, since all the cases fail at the same
            // line of the loop.
            SCOPED_TRACE((c.campo + QLatin1Char('/') + c.modo + QLatin1Char('/') + c.texto).toStdString());
            busca(t, c.campo, c.modo, c.texto);
            EXPECT_EQ(descricoes(t), c.achados);
        }
        // Neither the grids nor the field list show the database's own column names.
        EXPECT_EQ(TitulosCrus(t.titulosDasGrades(), ColunasDoBanco(amb.banco.db())).join(QStringLiteral(", ")).toStdString(), "");
        // (The field list writes the titles in capitals: these are words, not raw names.)
        const QStringList palavras = {"ATIVO", "FABRICANTE", "FORNECEDOR", "GRUPO", "PREFIXO", "SALDO", "SUBGRUPO", "SUFIXO", "UNIDADE"};
        EXPECT_EQ(TitulosCrus(t.itens(QStringLiteral("cbCamposBusca")), ColunasDoBanco(amb.banco.db()), palavras).join(QStringLiteral(", ")).toStdString(), "");
        // The barcode by its own type in the field list.
        const int item = t.itens(QStringLiteral("cbCamposBusca")).indexOf(QStringLiteral("Tipos de Código")) + 1;
        busca(t, t.itens(QStringLiteral("cbCamposBusca")).at(item), QStringLiteral("COMECE COM"), QStringLiteral("789123"));
        EXPECT_EQ(descricoes(t), QStringLiteral("Café Torrado 500g"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgCodigos"), QStringLiteral("Código")), QStringList{QStringLiteral("7891234567895")});
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F6);
    // The windows are recorded in the order they opened: the search first, then the register
    // called from it.
    EXPECT_EQ(amb.dialogos.janelas(), (QStringList{"formEstoqueBusca", "formEstoqueMercadoria"}));
    // Type and code are both in the condition, so the row must exist once and under the EAN-13
    // type, not just with the right digits.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_CODIGOMERCADORIA WHERE CODTIPOCODIGOMERCADORIA = ? AND CODIGO = ?"),
                        {ean, QStringLiteral("7891234567895")})
                  .toInt(),
              1);
}

// The search's condition tab: the current product's price under every active sale condition, its
// own lowest price for a condition marked "*", instalments; the prices follow the list's row.
TEST(JornadaMercadorias, PrecosPorCondicaoSeguemAMercadoriaDaLista)
{
    AmbienteEstoque amb;
    amb.parametro(QStringLiteral("ES_MOSTRA_COND_F6"), QStringLiteral("SIM"));
    amb.parametro(QStringLiteral("ES_TIPO_PRC_PROMO"), QStringLiteral("1"));
    // Inserts one payment condition. The rate is a percentage added to the product's price, and
    // the kind and the active flag decide whether the search lists it.
    auto condicao = [&](int cod, const QString& nome, int parcelas, double taxa, const QString& tipo, const QString& ativo) {
        amb.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, TAXA, TIPO, ATIVO) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {cod, nome, parcelas, taxa, tipo, ativo});
    };
    condicao(1, QStringLiteral("30/60 DIAS"), 2, 10, QStringLiteral("A"), QStringLiteral("S"));
    condicao(2, QStringLiteral("A VISTA"), 1, 0, QStringLiteral("V"), QStringLiteral("S"));
    condicao(3, QStringLiteral("CARTÃO"), 1, 5, QStringLiteral("A"), QStringLiteral("S"));
    condicao(4, QStringLiteral("ANTIGA"), 1, 0, QStringLiteral("V"), QStringLiteral("N"));      // inactive
    condicao(5, QStringLiteral("COMPRA 90"), 1, 0, QStringLiteral("C"), QStringLiteral("S"));   // purchases only
    const int arroz = amb.mercadoria(QStringLiteral("ARROZ TIPO 1"), 100);
    amb.mercadoria(QStringLiteral("FEIJÃO PRETO"), 10);
    // Both rows belong to condition 3 and differ in price type. The lower one, 95, must be shown
    // with the mark, not 97 and not the calculated 100 + 5% = 105.
    for (const auto& [tipo, preco] : {std::pair{0, 97.0}, std::pair{1, 95.0}})
        amb.executa(QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) "
                                   "VALUES (?, 3, ?, ?)"),
                    {arroz, tipo, preco});
    PrincipalTeste principal(amb);

    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        const QString g = QStringLiteral("dbgCondicao");
        EXPECT_TRUE(t.visivel(g));
        EXPECT_EQ(t.titulos(g), (QStringList{"Condição", "Preço", "Promoção", "Parcelamento"}));
        EXPECT_EQ(t.coluna(g, QStringLiteral("Condição")), (QStringList{"30/60 DIAS", "A VISTA", "CARTÃO"}));
        EXPECT_EQ(t.coluna(g, QStringLiteral("Preço")), (QStringList{"110,00", "100,00", "95,00"}));
        EXPECT_EQ(t.coluna(g, QStringLiteral("Promoção")), (QStringList{"", "", "*"}));
        EXPECT_EQ(t.coluna(g, QStringLiteral("Parcelamento")), (QStringList{"2  x  R$ 55,00", "1  x  R$ 100,00", "1  x  R$ 95,00"}));
        // Moving to the second row of the list must recalculate the grid for a price of 10: 11,00
        // with 10%, 10,00 without a rate and 10,50 with 5%. The promotional mark disappears, since
        // those rows belong to the first product.
        t.clicaCelula(kLista, 1, QStringLiteral("Descrição"));
        EXPECT_EQ(t.coluna(g, QStringLiteral("Preço")), (QStringList{"11,00", "10,00", "10,50"}));
        EXPECT_EQ(t.coluna(g, QStringLiteral("Promoção")), (QStringList{"", "", ""}));
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F6);
    EXPECT_EQ(amb.dialogos.janelas(), QStringList{"formEstoqueBusca"});
}

// With ES_TIPO_PRC_PROMO 1 a price row of the register is named by its payment condition: typed
// into the promotional-price grid by the condition's name and stored under that condition.
TEST(JornadaMercadorias, PrecoPromocionalPorCondicaoDigitadoNaGrade)
{
    AmbienteEstoque amb;
    amb.parametro(QStringLiteral("ES_TIPO_PRC_PROMO"), QStringLiteral("1"));
    amb.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (1, 'A VISTA', 1)"));
    amb.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (2, 'CARTÃO 3X', 3)"));
    const int arroz = amb.mercadoria(QStringLiteral("ARROZ TIPO 1"), 20);
    PrincipalTeste principal(amb);
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The register script must be waiting before the click on the product row further down,
        // which is what opens the register.
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
            cad.clica(QStringLiteral("btnAlterar"));
            cad.abreAba(QStringLiteral("Dados Adicionais"));
            const QString g = QStringLiteral("dbgPreco"), tipo = QStringLiteral("Tipo de Preço: F10");
            EXPECT_EQ(cad.titulos(g), (QStringList{tipo, "Preço", "Markup"}));
            cad.clica(QStringLiteral("btnIncluiPreco"));
            cad.digitaNaCelula(g, tipo, QStringLiteral("CARTÃO 3X"));
            cad.tecla(Qt::Key_Return);
            cad.digitaNaCelula(g, QStringLiteral("Preço"), QStringLiteral("18,50"));
            cad.tecla(Qt::Key_Return);
            cad.tecla(Qt::Key_Return);   // past the markup: the row is posted
            EXPECT_EQ(cad.coluna(g, tipo), QStringList{QStringLiteral("CARTÃO 3X")});
            EXPECT_EQ(cad.coluna(g, QStringLiteral("Preço")), QStringList{QStringLiteral("18,50")});
            cad.clica(QStringLiteral("btnSalvar"));
            EXPECT_FALSE(cad.habilitado(QStringLiteral("btnSalvar"))) << amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
            cad.clica(QStringLiteral("btnFechar"));
        }));
        // The last argument, 2, sets this click apart from the plain row selection used elsewhere:
        // it opens the register on the product.
        t.clicaCelula(kLista, 0, QStringLiteral("Descrição"), 2);
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F6);
    EXPECT_EQ(amb.dialogos.janelas(), (QStringList{"formEstoqueBusca", "formEstoqueMercadoria"}));
    // The three fields are read as one string: condition 2 for "CARTÃO 3X", price type 0, and the
    // price typed with a comma stored as 18.50.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT CODCONDICAOPAGAMENTO || '|' || CODTIPOPRECO || '|' || PRECO FROM EST_PRECOMERCADORIA "
                                       "WHERE ID_MERCADORIA = ?"),
                        {arroz})
                  .toString(),
              QStringLiteral("2|0|18.50"));
}

// The codes grid by its keys: "A" changes the row, Enter through its last column posts it, and "I"
// then opens a new row with its type cell ready for typing; a second code goes in the same way.
TEST(JornadaMercadorias, GradeDeCodigosIncluiDepoisDeAlterar)
{
    AmbienteEstoque amb;
    amb.tipoCodigo(QStringLiteral("EAN-13"));
    amb.tipoCodigo(QStringLiteral("INTERNO"));
    PrincipalTeste principal(amb);
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
            cad.digita(QStringLiteral("Descrição"), QStringLiteral("FEIJÃO 1KG"));
            cad.clica(QStringLiteral("btnIncluiCodigo"));
            cad.digitaNaCelula(QStringLiteral("dbgCodigo"), QStringLiteral("Tipo de Código: F10"), QStringLiteral("EAN-13"));
            cad.tecla(Qt::Key_Return);
            cad.digitaNaCelula(QStringLiteral("dbgCodigo"), QStringLiteral("Código"), QStringLiteral("7891234567895"));
            cad.tecla(Qt::Key_Return);
            // The letter keys are commands of the grid, so the grid must have the focus and not a
            // cell being typed in.
            cad.foca(QStringLiteral("dbgCodigo"));
            cad.tecla(Qt::Key_A);
            // Passes the type cell without touching it, so only the code of the row is replaced.
            cad.tecla(Qt::Key_Return);
            cad.digitaNaCelula(QStringLiteral("dbgCodigo"), QStringLiteral("Código"), QStringLiteral("7891234567888"));
            cad.tecla(Qt::Key_Return);
            cad.tecla(Qt::Key_I);
            // The two rows are the changed one and the new one; the cell must already be open for
            // typing, otherwise the type entered next would not go into it.
            EXPECT_EQ(cad.linhas(QStringLiteral("dbgCodigo")), 2);
            EXPECT_TRUE(static_cast<DBGrid*>(cad.widget(QStringLiteral("dbgCodigo")))->editandoCelula());
            cad.digitaNaCelula(QStringLiteral("dbgCodigo"), QStringLiteral("Tipo de Código: F10"), QStringLiteral("INTERNO"));
            cad.tecla(Qt::Key_Return);
            cad.digitaNaCelula(QStringLiteral("dbgCodigo"), QStringLiteral("Código"), QStringLiteral("A-1"));
            cad.tecla(Qt::Key_Return);
            // The code ending in 895 is gone and the one ending in 888 is in its place, which
            // shows that the first row was changed and not copied.
            EXPECT_EQ(cad.coluna(QStringLiteral("dbgCodigo"), QStringLiteral("Código")),
                      (QStringList{QStringLiteral("7891234567888"), QStringLiteral("A-1")}));
            cad.tecla(Qt::Key_Escape);
            cad.clica(QStringLiteral("btnCancelar"));   // nothing kept: the register closes with an empty list
        }));
        t.clica(QStringLiteral("Incluir Mercadoria"));
        // Closes the search window too, so that the F6 call that started the script can finish.
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F6);
}
