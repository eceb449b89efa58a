// The registers sent to the outside front ends: the fixed-width Chart lines checked field by field
// against the layout's position tables, the Digisat files line by line, the register export of
// both front ends from the database, and the pushes of a saved customer or product into a stand-in
// front-end database or the terminals' folders.
#include "fiscal/frente/ExportacaoFrente.h"
#include "framework/formPrincipal.h"
#include "registers/clientes/formCliForCad.h"
#include "platform/data/Editores.h"
#include "stock/formEstoqueMercadoria.h"
#include "tests/fiscal/frente/AmbienteFrente.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace ExportacaoFrente;

namespace {

// One stretch of a fixed-width line and the text expected in it. Positions count from 1 and
// include both ends, as layout tables do, so {54, 55} is two characters.
struct Campo {
    int de, ate;
    QString valor;
};

// Compares the stretches one by one and names the positions in the failure. The length comes
// first, since a missing character would shift all that follows; that assertion leaves only this
// helper, not the test. Positions become offsets by subtracting 1: {54, 55} reads mid(53, 2). The
// expected text must fill its stretch, blanks included.
void confere(const QString& linha, int tamanho, const QList<Campo>& campos)
{
    ASSERT_EQ(linha.size(), tamanho);
    for (const Campo& c : campos)
        EXPECT_EQ(linha.mid(c.de - 1, c.ate - c.de + 1).toStdString(), c.valor.toStdString()) << "posições " << c.de << "-" << c.ate;
}

// b gives a run of n blanks and z a run of n zeros, for the filler stretches of the layout.
QString b(int n) { return QString(n, QLatin1Char(' ')); }
QString z(int n) { return QString(n, QLatin1Char('0')); }

// A customer row under the column names the exporters look up. The state registration is null on
// purpose, and tests that need a company change a copy.
QVariantMap clienteFisico()
{
    return {{"ID_CLIFOR", 42},           {"PESSOA", "F"},           {"NOME", "MARIA APARECIDA DOS SANTOS"}, {"CPFCNPJ", "52998224725"},
            {"RG", "MG-12.345"},         {"INSCESTADUAL", QVariant()}, {"ENDERECO", "RUA DAS FLORES"},         {"NUMERORUA", 120},
            {"COMPLEMENTO", "SALA 2"},   {"BAIRRO", "CENTRO"},      {"CEP", "38400100"},                    {"CIDADE", "UBERLANDIA"},
            {"ESTADO", "MG"},            {"TELEFONE", "34999990000"}};
}

// A product row made to reach the special cases: a dash in the code, a one-character unit, a
// negative balance, no rate row and a tax base above a thousand.
QVariantMap linhaProduto()
{
    return {{"CODIGO", 123},        {"CODIGO_PADRAO", "012-0345"}, {"PREFIXO", "AB"},      {"SUFIXO", "X"},
            {"DESCRICAO", "PARAFUSO SEXTAVADO 1/4 ZINCADO"},       {"CLASSIFICACAO", "V"}, {"ATIVO", 1},
            {"UNIDADE", "M"},       {"SALDO", -3.5},               {"PRECOVENDA", 12.34},  {"PRECOCUSTO", 7.5},
            {"CODALIQUOTA", QVariant()}, {"CODCST", "060"},        {"CODPIS", 1},          {"BASEPIS", 1234.5}};
}

} // namespace

// The Chart lines: every field at the positions of the layout, the filler runs included.
TEST(ExportacaoFrente, LinhasDoChartNasPosicoesDoLeiaute)
{
    // The rows are literals, but the product values depend on settings, so a database is needed
    // all the same.
    AmbienteFrente a;
    a.parametro(QStringLiteral("EC_CODIGO_PREFERIDO"), QStringLiteral("2"));
    // Together with preferred code 2 this takes the dash out, 012-0345 becoming 0120345.
    // ValoresDoProdutoPelosParametros does not set it and expects the dash to stay.
    a.parametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ"), QStringLiteral("SIM"));
    // The mask pads the id: 123 appears as 000123 from position 91 on.
    a.parametro(QStringLiteral("GE_MASCARA_CODIGO"), QStringLiteral("000000"));
    // Created after the settings, which decide what Calcula returns.
    ContextoProduto ctx;
    const ProdutoFrente p = ctx.Calcula(linhaProduto());
    const QString l = LinhaProdutoChart(p);
    // The stretches follow one another from 1 to 949 without a gap, so every character is checked.
    // The price 12.34 appears twice, with two implied decimals (1234) and with three (12340). The
    // balance has six: -3.5 is a minus sign and 3500000 padded to 15 digits.
    confere(l, 949,
            {{1, 13, "0120345      "},   // group-sequence code without its dash
             {14, 53, QStringLiteral("PARAFUSO SEXTAVADO 1/4 ZINCADO").leftJustified(40)},
             {54, 55, "M "},             // one-character unit and a blank
             {56, 65, "0000001234"},
             {66, 69, "1800"},           // no rate row: 18 %, tax type 0
             {70, 70, "0"}, {71, 71, "0"}, {72, 72, "N"}, {73, 76, b(4)}, {77, 77, "0"}, {78, 90, b(13)},
             {91, 110, QStringLiteral("000123").leftJustified(20)},
             {111, 150, b(40)}, {151, 151, "P"},
             {152, 161, "0000012340"},   // three implied decimals
             {162, 177, "-000000003500000"},   // a negative balance keeps 16 characters
             {178, 257, b(80)}, {258, 259, "01"}, {260, 273, b(14)}, {274, 274, "N"}, {275, 310, b(36)}, {311, 311, "N"},
             {312, 313, "AS"}, {314, 314, "0"}, {315, 318, "1800"}, {319, 327, z(9)}, {328, 328, "N"}, {329, 420, z(92)},
             {421, 430, b(10)}, {431, 680, b(250)}, {681, 681, "0"}, {682, 683, "NN"}, {684, 701, z(18)}, {702, 706, b(5)},
             {707, 707, "S"}, {708, 708, " "}, {709, 736, z(28)}, {737, 754, b(18)}, {755, 774, z(20)}, {775, 777, b(3)},
             {778, 809, z(32)}, {810, 825, b(16)}, {826, 841, z(16)}, {842, 856, b(15)}, {857, 857, "N"}, {858, 889, z(32)},
             {890, 893, b(4)}, {894, 925, z(32)}, {926, 939, b(14)}, {940, 940, "S"}, {941, 942, b(2)}, {943, 948, z(6)},
             {949, 949, "N"}});

    // The code is "S" and the id padded to five digits. The price of -45 is written without its
    // sign, as 4500, and the rate of 2.5 as 0250.
    const QString s = LinhaServicoChart({7, QStringLiteral("TROCA DE OLEO"), -45.0}, 2.5, false);
    // A service line ends at 707, and here only some stretches are listed; the positions between
    // them are not checked.
    confere(s, 707,
            {{1, 13, "S00007       "}, {14, 53, QStringLiteral("TROCA DE OLEO").leftJustified(40)}, {54, 55, "UN"}, {56, 65, "0000004500"},
             {66, 69, "0250"}, {70, 72, "00N"}, {91, 110, QStringLiteral("S00007").leftJustified(20)}, {151, 151, "S"},
             {152, 161, "0000045000"}, {162, 177, b(16)}, {258, 259, "01"}, {311, 311, "N"}, {312, 706, b(395)}, {707, 707, "S"}});
    // With the last argument true the line carries 1.00 instead of the service's price. Offset 55
    // is position 56, the start of the price.
    EXPECT_EQ(LinhaServicoChart({7, QStringLiteral("X"), 45.0}, 2.5, true).mid(55, 10), QStringLiteral("0000000100"));

    // The same customer turned into a company, with a name longer than its field.
    QVariantMap j = clienteFisico();
    j[QStringLiteral("PESSOA")] = QStringLiteral("J");
    j[QStringLiteral("CPFCNPJ")] = QStringLiteral("11222333000181");
    j[QStringLiteral("NOME")] = QStringLiteral("COMERCIAL DE TINTAS E FERRAGENS DO TRIANGULO MINEIRO LTDA");
    // The name is cut at its 50 characters. The document goes to 59-72 and leaves 73-83 blank, the
    // reverse of a person. As the state registration is null, the RG stands at 84 even for a
    // company. The second argument, true here, adds the state to the city.
    confere(LinhaClienteChart(j, true), 457,
            {{1, 6, "000042"}, {7, 7, "J"}, {8, 57, QStringLiteral("COMERCIAL DE TINTAS E FERRAGENS DO TRIANGULO MINEI")},
             {58, 58, "A"}, {59, 72, "11222333000181"}, {73, 83, b(11)}, {84, 98, QStringLiteral("MG-12.345").leftJustified(15)},
             {99, 136, b(38)}, {137, 176, QStringLiteral("RUA DAS FLORES 120 SALA 2").leftJustified(40)},
             {177, 196, QStringLiteral("CENTRO").leftJustified(20)}, {197, 221, QStringLiteral("UBERLANDIA-MG").leftJustified(25)},
             {222, 223, "MG"}, {224, 233, "38400100  "}, {234, 251, QStringLiteral("34999990000").leftJustified(18)}, {252, 261, b(10)},
             {262, 263, "N0"}, {264, 456, b(193)}, {457, 457, "0"}});
    // Only what differs is checked: the document changes places and the city comes without the
    // state.
    confere(LinhaClienteChart(clienteFisico(), false), 457,
            {{59, 72, b(14)}, {73, 83, "52998224725"}, {197, 221, QStringLiteral("UBERLANDIA").leftJustified(25)}});
}

// The Digisat files, line by line.
TEST(ExportacaoFrente, ArquivosDoDigisatLinhaALinha)
{
    AmbienteFrente a;
    // One value per line, with the word NULL where there is none. For a person the document is on
    // the fourth line and the RG on the sixth.
    const QStringList f = ArquivoClienteDigisat(clienteFisico());
    ASSERT_EQ(f.size(), 20);
    EXPECT_EQ(f.mid(0, 6), (QStringList{"000042", QStringLiteral("MARIA APARECIDA DOS SANTOS").leftJustified(50), "NULL", "52998224725",
                                        "NULL", "MG-12.345"}));
    // Street, number and complement are joined into one line, and amounts use a decimal comma.
    EXPECT_EQ(f.mid(6, 14), (QStringList{"MG", "34999990000", "F", "C", "10000,00", "NULL", "0", "NULL", "NULL", "1",
                                         "RUA DAS FLORES 120 SALA 2", "CENTRO", "38400100", "UBERLANDIA"}));
    // The document keeps its 11 digits, so the result shows that PESSOA, not the length, decides
    // on which line it goes.
    QVariantMap j = clienteFisico();
    j[QStringLiteral("PESSOA")] = QStringLiteral("J");
    j[QStringLiteral("INSCESTADUAL")] = QStringLiteral("0623079040081");
    EXPECT_EQ(ArquivoClienteDigisat(j).mid(2, 4), (QStringList{"52998224725", "NULL", "0623079040081", "NULL"}));

    // Preferred code 1 is the plain id, 123.
    a.parametro(QStringLiteral("EC_CODIGO_PREFERIDO"), QStringLiteral("1"));
    ContextoProduto ctx;
    // Not const, because the loop below changes its CST to go through the tax situations.
    ProdutoFrente p = ctx.Calcula(linhaProduto());
    // The mask passed here pads the first line to 000123, while the second keeps the plain code,
    // filled with blanks to 13 characters.
    const QStringList e = ArquivoProdutoDigisat(p, QStringLiteral("000000"), true);
    ASSERT_EQ(e.size(), 34);
    EXPECT_EQ(e.mid(0, 6), (QStringList{"000123", QStringLiteral("123").leftJustified(13), "PESO", "NULL",
                                        QStringLiteral("PARAFUSO SEXTAVADO 1/4 ZINCADO").leftJustified(40), "M"}));
    // The balance keeps its sign, and a thousand is split off by a dot: 1234.5 gives "1.234,50".
    // Codes take two digits, so PIS 1 is "01" and the absent COFINS "00".
    EXPECT_EQ(e.mid(12, 22), (QStringList{"-3,50", "7,50", "12,34", "0", "NULL", "Substituição Tributária", "1800", "0", "01", "1.234,50",
                                          "0,00", "0,00", "0,00", "00", "0,00", "0,00", "0,00", "0,00", "", "060", "0", "0"}));
    // The tax situation by CST.
    const QList<std::pair<QString, QString>> situacoes{{"00", "Normal"},  {"000", "Normal"}, {"010", "Substituição Tributária"},
                                                       {"070", "Substituição Tributária"}, {"041", "Não Incidência"}, {"040", "Isenção"},
                                                       {"090", "090"}};
    // Codes of two and three digits lead to the same text, as "00" and "000" show. A code without
    // a text of its own, such as 090, is written as it is.
    for (const auto& [cst, texto] : situacoes) {
        p.cst = cst;
        // Index 17 is the tax situation; value() gives an empty text rather than failing hard if
        // the file were too short.
        EXPECT_EQ(ArquivoProdutoDigisat(p, QString(), false).value(17), texto) << cst.toStdString();
    }

    // A service takes the number 9 followed by its masked id, 9000015, and the code S000015. Where
    // a product has its balance it shows 999999,00, and the whole rate 5 is written "05".
    const QStringList s = ArquivoServicoDigisat({15, QStringLiteral("ALINHAMENTO"), 80.0}, 5, false, QStringLiteral("000000"));
    ASSERT_EQ(s.size(), 34);
    EXPECT_EQ(s.mid(0, 6), (QStringList{"9000015", "S000015", "EAN13", "NULL", "ALINHAMENTO", "UN"}));
    EXPECT_EQ(s.mid(12, 7), (QStringList{"999999,00", "0,00", "80,00", "0", "NULL", "ISS", "05"}));
    // With the flag on, the price of 80 gives way to 1,00. A rate that is not whole keeps its
    // decimals: 2.5 becomes "2,50", unlike the "05" above.
    EXPECT_EQ(ArquivoServicoDigisat({15, QStringLiteral("A"), 80.0}, 2.5, true, QString()).mid(14, 5).join(QLatin1Char('|')),
              QStringLiteral("1,00|0|NULL|ISS|2,50"));
}

// The values a product takes by the settings: price base and percentage, code, tax codes,
// weighable flag.
TEST(ExportacaoFrente, ValoresDoProdutoPelosParametros)
{
    AmbienteFrente a;
    // The rate used in the last part of the test. EXPORTAR1 and EXPORTAR2 hold the tax type and
    // the rate text handed to the front end.
    a.executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA, EXPORTAR1, EXPORTAR2) VALUES (3, 'ICMS 12', 12, 'T', '1200')"));
    // FRACIONADO "S" is what makes a product sold in this unit weighable.
    a.executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME, FRACIONADO) VALUES (1, 'KG', 'S')"));
    QVariantMap l = linhaProduto();
    // A round price makes the percentages easy to follow: 10 % is exactly 1.
    l[QStringLiteral("PRECOVENDA")] = 10.0;
    // One set of settings with the code, filled to 13 characters, and the price they must give.
    struct Caso {
        QMap<QString, QString> parametros;
        QString codigo;
        double preco;
    };
    // Kind 1 takes the percentage off (10 - 1 = 9) and kind 2 adds it (10 + 1 = 11). Price base 2
    // starts from the cost, 7.5. When no preferred code is set, or the row has no value for the
    // one chosen, the code is the text COD.INVALIDO.
    const QList<Caso> casos{
        {{{"EC_PERC_PRECO_ECF", "10"}, {"EC_TIPO_PRECO_ECF", "1"}}, "COD.INVALIDO ", 9.0},
        {{{"EC_PERC_PRECO_ECF", "10"}, {"EC_TIPO_PRECO_ECF", "2"}}, "COD.INVALIDO ", 11.0},
        {{{"EC_BASE_PRECO_ECF", "2"}, {"EC_CODIGO_PREFERIDO", "1"}}, "123          ", 7.5},
        {{{"EC_CODIGO_PREFERIDO", "2"}}, "012-0345     ", 10.0},
        {{{"EC_CODIGO_PREFERIDO", "4"}}, "COD.INVALIDO ", 10.0},   // no barcode
        {{{"EC_CODIGO_PREFERIDO", "3"}}, "COD.INVALIDO ", 10.0},
    };
    for (const Caso& c : casos) {
        // All four settings are cleared before each case, or one case would inherit those of the
        // case before.
        for (const char* k : {"EC_PERC_PRECO_ECF", "EC_TIPO_PRECO_ECF", "EC_BASE_PRECO_ECF", "EC_CODIGO_PREFERIDO"}) a.parametro(k, QString());
        for (auto it = c.parametros.begin(); it != c.parametros.end(); ++it) a.parametro(it.key(), it.value());
        // A new context for each case, so that nothing worked out under the earlier settings is
        // carried over.
        ContextoProduto ctx;
        const ProdutoFrente p = ctx.Calcula(l);
        EXPECT_EQ(p.codigo, c.codigo) << c.parametros.keys().join(QLatin1Char(',')).toStdString();
        EXPECT_DOUBLE_EQ(p.preco, c.preco) << c.parametros.keys().join(QLatin1Char(',')).toStdString();
    }
    // A rate row with its front-end columns; a fractional unit makes the product weighable.
    l[QStringLiteral("CODALIQUOTA")] = 3;
    l[QStringLiteral("UNIDADE")] = QStringLiteral("KG");
    ContextoProduto ctx;
    const ProdutoFrente p = ctx.Calcula(l);
    // Both texts come from the rate row, 1200 and T, in place of the 1800 and 0 a product without
    // a rate gets; the S comes from the unit.
    EXPECT_EQ(p.aliquota + p.tipoTributo + p.pesavel, QStringLiteral("1200TS"));
    EXPECT_DOUBLE_EQ(p.aliquotaIcms, 12);
}

// The register export from the database: Chart files in the exchange folder, Digisat files in
// every active terminal's receiving folder.
TEST(ExportacaoFrente, ExportacaoDosCadastrosDasDuasFrentes)
{
    AmbienteFrente a;
    const QString exporta = a.pasta(QStringLiteral("exporta"));
    a.parametro(QStringLiteral("EC_PASTA_EXPORTA_CF"), exporta);
    a.parametro(QStringLiteral("EC_CODIGO_PREFERIDO"), QStringLiteral("1"));
    a.parametro(QStringLiteral("GE_MASCARA_CODIGO"), QStringLiteral("000000"));
    const int ana = a.cliente(QStringLiteral("ANA PRADO"), QStringLiteral("F"), QStringLiteral("52998224725"), QStringLiteral("UBERLANDIA"), QStringLiteral("MG"));
    const int loja = a.cliente(QStringLiteral("TINTAS LTDA"), QStringLiteral("J"), QStringLiteral("11222333000181"), QStringLiteral("ARAXA"), QStringLiteral("MG"));
    a.cli.criaCliFor(QStringLiteral("FORNECEDOR SA"), QStringLiteral("F"));   // suppliers are not customers
    const int parafuso = a.mercadoria(QStringLiteral("PARAFUSO"), 1.5, 100);
    // PARAFUSO is moved to this unit to test the weighable flag; ARRUELA stays without one.
    a.executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME, FRACIONADO) VALUES (7, 'KG', 'S')"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODUNIDADE = 7 WHERE ID_MERCADORIA = ?"), {parafuso});
    const int negativo = a.mercadoria(QStringLiteral("ARRUELA"), 0.1, -2);
    a.mercadoria(QStringLiteral("ACO BRUTO"), 5, 10, QStringLiteral("M"));   // raw material: never sent
    a.mercadoria(QStringLiteral("BROCA"), 9, 1, QStringLiteral("V"), 0);       // inactive: never sent
    const int antigo = a.mercadoria(QStringLiteral("LIXA"), 2, 5);
    // Puts the last change of this product before the start date used in the second product export
    // below.
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DT_INC_ALT = '2025-01-01' WHERE ID_MERCADORIA = ?"), {antigo});

    // Chart.
    a.parametro(QStringLiteral("EC_PROG_ECF"), QStringLiteral("1"));
    QStringList obs;
    // Gathers the progress lines, whose number is part of what is checked.
    const auto progresso = [&obs](const QString& l) { obs << l; };
    ExportaClientes(progresso);
    QStringList clientes = AmbienteFrente::linhas(QDir(exporta).filePath(QStringLiteral("scaclie.txt")));
    ASSERT_EQ(clientes.size(), 2);
    // The line starts with the id in six digits, the kind of person and then the name.
    EXPECT_EQ(clientes[0].left(16), QStringLiteral("%1FANA PRADO").arg(ana, 6, 10, QLatin1Char('0')));
    // Offset 58 is position 59, where a company's document begins.
    EXPECT_EQ(clientes[1].mid(58, 14), QStringLiteral("11222333000181"));
    EXPECT_EQ(obs.size(), 2);

    // Emptied so that the next count is about the products alone.
    obs.clear();
    // A start date in 1900 lets every product through, whenever it was last changed.
    ExportaProdutos(QDate(1900, 1, 1), progresso);
    QStringList produtos = AmbienteFrente::linhas(QDir(exporta).filePath(QStringLiteral("scaprod.txt")));
    ASSERT_EQ(produtos.size(), 3);   // by description: ARRUELA, LIXA, PARAFUSO
    EXPECT_EQ(produtos[0].left(13), QStringLiteral("%1").arg(negativo, 6, 10, QLatin1Char('0')).leftJustified(13));
    // The balance of -2 with six implied decimals, 2000000, behind its sign.
    EXPECT_EQ(produtos[0].mid(161, 16), QStringLiteral("-000000002000000"));
    EXPECT_EQ(produtos[2].mid(55, 10), QStringLiteral("0000000150"));
    EXPECT_EQ(produtos[2].mid(53, 2) + produtos[2].mid(71, 1), QStringLiteral("KGS"));   // unit and weighable by the unit
    EXPECT_EQ(produtos[0].mid(53, 2) + produtos[0].mid(71, 1), QStringLiteral("UNN"));   // no unit
    EXPECT_EQ(obs.size(), 5);   // every product is listed, the skipped ones too
    // LIXA was last changed in 2025 and drops out. The file is rewritten, not added to: 2 lines,
    // not 3 + 2.
    ExportaProdutos(QDate(2026, 3, 1), progresso);
    produtos = AmbienteFrente::linhas(QDir(exporta).filePath(QStringLiteral("scaprod.txt")));
    EXPECT_EQ(produtos.size(), 2);

    // Digisat: two terminals; one inactive printer gets nothing.
    a.parametro(QStringLiteral("EC_PROG_ECF"), QStringLiteral("2"));
    // One receiving folder per terminal; c3 belongs to the inactive printer.
    const QString c1 = a.pasta(QStringLiteral("c1")), c2 = a.pasta(QStringLiteral("c2")), c3 = a.pasta(QStringLiteral("c3"));
    a.impressora(QStringLiteral("ECF 1"), QStringLiteral("C1"), c1);
    a.impressora(QStringLiteral("ECF 2"), QStringLiteral("C2"), c2);
    a.impressora(QStringLiteral("ECF 3"), QStringLiteral("C3"), c3, QStringLiteral("N"));
    // The tax codes only the Digisat files carry (the Chart statement leaves them out).
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCST = '060', CODPIS = 1, BASEPIS = 100, PERCPIS = 1.65, PERCPIS_ST = 0.5, "
                             "CODCOFINS = 2, BASECOFINS = 90, PERCCOFINS = 7.6, PERCCOFINS_ST = 3 WHERE ID_MERCADORIA = ?"),
              {parafuso});
    // The same calls as before: EC_PROG_ECF alone sends the output to the terminals' folders in
    // the other format.
    ExportaClientes(progresso);
    ExportaProdutos(QDate(1900, 1, 1), progresso);
    // The file of a product is named by "E" and its id in eight digits.
    const QStringList digisat = AmbienteFrente::linhas(QDir(c1).filePath(QStringLiteral("E%1.txt").arg(parafuso, 8, 10, QLatin1Char('0'))));
    ASSERT_EQ(digisat.size(), 34);
    // From index 17 on come the tax values: the situation, the rate, then code, base and
    // percentages of PIS and of COFINS. The blank before the CST is an empty line of the file.
    EXPECT_EQ(digisat.mid(17, 15), (QStringList{QStringLiteral("Substituição Tributária"), QStringLiteral("1800"), QStringLiteral("0"),
                                                 QStringLiteral("01"), QStringLiteral("100,00"), QStringLiteral("1,65"), QStringLiteral("0,00"),
                                                 QStringLiteral("0,50"), QStringLiteral("02"), QStringLiteral("90,00"), QStringLiteral("7,60"),
                                                 QStringLiteral("0,00"), QStringLiteral("3,00"), QString(), QStringLiteral("060")}));
    // Both active terminals must get the same files. A customer's file is named by "C" and the id
    // in five digits.
    for (const QString& p : {c1, c2}) {
        const QStringList c = AmbienteFrente::linhas(QDir(p).filePath(QStringLiteral("C%1.txt").arg(loja, 5, 10, QLatin1Char('0'))));
        ASSERT_EQ(c.size(), 20);
        EXPECT_EQ(c[2], QStringLiteral("11222333000181"));
        EXPECT_EQ(AmbienteFrente::linhas(QDir(p).filePath(QStringLiteral("E%1.txt").arg(parafuso, 8, 10, QLatin1Char('0')))).value(14),
                  QStringLiteral("1,50"));
        EXPECT_EQ(QDir(p).entryList(QDir::Files).size(), 5) << p.toStdString();   // 2 customers, 3 products
    }
    EXPECT_TRUE(QDir(c3).entryList(QDir::Files).isEmpty());

    // A receiving folder that does not exist refuses the customer export before any file.
    a.impressora(QStringLiteral("ECF 4"), QStringLiteral("C4"), a.pasta(QStringLiteral("x")) + QStringLiteral("/nao-existe"));
    // Emptied and made again, so that any file found in it afterwards can only come from the
    // refused export.
    QDir(c1).removeRecursively();
    QDir().mkpath(c1);
    try {
        // The export has to throw; coming back normally is reported as a failure on the next line.
        ExportaClientes(progresso);
        ADD_FAILURE() << "a pasta ausente foi aceita";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), MensagemPastasDigisat());
    }
    // The folder of terminal C1 is valid, yet it must stay empty: the folders are all checked
    // before the first file is written.
    EXPECT_TRUE(QDir(c1).entryList(QDir::Files).isEmpty());
}

// The customer pushed on save: a row of the Chart database, found again on the next save; its city
// created with the next code or reused.
TEST(ExportacaoFrente, ClienteSalvoVaiAoBancoDoChart)
{
    AmbienteFrente a;
    a.parametro(QStringLiteral("EC_PROG_ECF"), QStringLiteral("1"));
    a.parametro(QStringLiteral("EC_ATUALIZA_CHART"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("EC_LOCAL_BCO_CHART"), a.bancoChart());
    // With 7 as the highest code, the next new city has to get 8, and a customer from ARAGUARI has
    // to reuse 7.
    a.executaChart(QStringLiteral("INSERT INTO CIDADES (CICODIGO, NOME, UF) VALUES (7, 'ARAGUARI', 'MG')"));
    const int ana = a.cliente(QStringLiteral("ANA PRADO"), QStringLiteral("F"), QStringLiteral("52998224725"), QStringLiteral("UBERLANDIA"), QStringLiteral("MG"));
    const int bia = a.cliente(QStringLiteral("BIA"), QStringLiteral("F"), QStringLiteral("11144477735"), QStringLiteral("UBERLANDIA"), QStringLiteral("MG"));
    const int loja = a.cliente(QStringLiteral("TINTAS LTDA"), QStringLiteral("J"), QStringLiteral("11222333000181"), QStringLiteral("ARAGUARI"), QStringLiteral("MG"));

    // Called directly, as the register windows are not part of this test.
    ExportaClienteFrente(ana);
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT LIST(CICODIGO || ':' || NOME, ',') FROM CIDADES")).toString(), QStringLiteral("7:ARAGUARI,8:UBERLÂNDIA"))
        << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    // Stands for changes made at the front end; the next push must leave both columns alone.
    a.executaChart(QStringLiteral("UPDATE CLIENPDV SET EMAIL = 'ana@exemplo.com.br', TIPO = 'V' WHERE CLCODIGO = ?"), {ana});
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'ANA PRADO SILVA' WHERE ID_CLIFOR = ?"), {ana});
    ExportaClienteFrente(ana);   // saved again: the same row, changed
    ExportaClienteFrente(bia);
    ExportaClienteFrente(loja);
    // BIA reuses the city created for the first customer, and the company the one that was already
    // there.
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT COUNT(*) FROM CIDADES")).toInt(), 2);
    // Four pushes, three customers: the second push of the first one changed its row.
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT COUNT(*) FROM CLIENPDV")).toInt(), 3);
    // The new name has arrived, while EMAIL and TIPO still hold what was set at the front end.
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT NOME || '|' || CICODIGO || '|' || CPF || '|' || TRIM(INSCRICA) || '|' || EMAIL || '|' || TIPO || '|' || "
                                          "SITUACAO || DESFOLHA || '|' || ENDERECO || '|' || SEXO FROM CLIENPDV WHERE CLCODIGO = ?"),
                          {ana})
                  .toString(),
              QStringLiteral("ANA PRADO SILVA|8|52998224725|MG-12.345|ana@exemplo.com.br|V|AN|RUA DAS FLORES 120 SALA 2|F"));
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT CICODIGO FROM CLIENPDV WHERE CLCODIGO = ?"), {bia}).toInt(), 8);
    // A company's document goes to CGC and its CPF stays null, shown here as "-".
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT CGC || '|' || INSCRICA || '|' || CICODIGO || '|' || FANTASIA || '|' || COALESCE(CPF, '-') "
                                          "FROM CLIENPDV WHERE CLCODIGO = ?"),
                          {loja})
                  .toString(),
              QStringLiteral("11222333000181|0623079040081|7|CASA DAS TINTAS|-"));

    // Another front end, or the push switched off, writes nothing.
    for (const auto& [prog, liga] : QList<std::pair<QString, QString>>{{"0", "SIM"}, {"3", "SIM"}, {"1", "NÃO"}}) {
        // Each case breaks a single condition: front end 0 or 3 with the push on, or front end 1
        // with the push off.
        a.parametro(QStringLiteral("EC_PROG_ECF"), prog);
        a.parametro(QStringLiteral("EC_ATUALIZA_CHART"), liga);
        // Renamed so that a push would show: the front end must still say BIA.
        a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'OUTRO' WHERE ID_CLIFOR = ?"), {bia});
        ExportaClienteFrente(bia);
        EXPECT_EQ(a.valorChart(QStringLiteral("SELECT NOME FROM CLIENPDV WHERE CLCODIGO = ?"), {bia}).toString(), QStringLiteral("BIA"));
    }

    // An unreachable database: the message, nothing else.
    a.parametro(QStringLiteral("EC_PROG_ECF"), QStringLiteral("1"));
    a.parametro(QStringLiteral("EC_ATUALIZA_CHART"), QStringLiteral("SIM"));
    // The folder exists but the database file does not.
    a.parametro(QStringLiteral("EC_LOCAL_BCO_CHART"), a.pasta(QStringLiteral("sem")) + QStringLiteral("/NADA.FDB"));
    // Without this the push could go on using the open connection and never try the new path.
    a.ecf->Desconecta();
    const qsizetype antes = a.amb.dialogos.textos().size();
    ExportaClienteFrente(bia);
    // Only messages shown since the count are compared, so exactly one is allowed, and the call
    // must return without an exception.
    EXPECT_EQ(a.amb.dialogos.textos().mid(antes), QStringList{MensagemConexaoChart()});
}

// The customer pushed on save to the Digisat terminals: one file per terminal in its receiving
// folder, none left in the export folder; a terminal that cannot be reached does not keep the
// others from it.
TEST(ExportacaoFrente, ClienteSalvoVaiAosTerminaisDoDigisat)
{
    AmbienteFrente a;
    const QString exporta = a.pasta(QStringLiteral("exporta"));
    a.parametro(QStringLiteral("EC_PROG_ECF"), QStringLiteral("2"));
    a.parametro(QStringLiteral("EC_ATUALIZA_CHART"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("EC_PASTA_EXPORTA_CF"), exporta);
    const QString c1 = a.pasta(QStringLiteral("c1")), c2 = a.pasta(QStringLiteral("c2"));
    // The missing folder belongs to the terminal registered first, so a push that gave up at the
    // first failure in that order would leave C1 and C2 without the file.
    a.impressora(QStringLiteral("ECF 0"), QStringLiteral("C0"), a.pasta(QStringLiteral("x")) + QStringLiteral("/desligado"));
    a.impressora(QStringLiteral("ECF 1"), QStringLiteral("C1"), c1);
    a.impressora(QStringLiteral("ECF 2"), QStringLiteral("C2"), c2);
    const int id = a.cliente(QStringLiteral("ANA PRADO"), QStringLiteral("F"), QStringLiteral("52998224725"), QStringLiteral("UBERLANDIA"), QStringLiteral("MG"));
    // The push names the file with a small "c", while the full export uses a capital one.
    const QString nome = QStringLiteral("c%1.txt").arg(id, 5, 10, QLatin1Char('0'));
    // An older file of the same name that the terminal has not picked up; the push must replace
    // it.
    QFile antigo(QDir(c1).filePath(nome));
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo\r\n");
    // Closed before the push, so that its content is on disk and the file can be replaced.
    antigo.close();

    ExportaClienteFrente(id);
    for (const QString& p : {c1, c2}) EXPECT_EQ(AmbienteFrente::linhas(QDir(p).filePath(nome)).value(1).trimmed(), QStringLiteral("ANA PRADO"));
    // The unreachable terminal's file stays in the export folder, and the user is told.
    EXPECT_EQ(QDir(exporta).entryList(QDir::Files), QStringList{QStringLiteral("c%1.C0").arg(id, 5, 10, QLatin1Char('0'))});
    // One message for the whole push, not one per terminal; the assertion also protects the access
    // to the first text below.
    ASSERT_EQ(a.amb.dialogos.textos().size(), 1);
    EXPECT_TRUE(a.amb.dialogos.textos()[0].startsWith(QStringLiteral("O cliente não foi enviado a todos os terminais do ECF")));
}

// The product pushed on save: its row in the Chart database and its price record, by the
// connection kind; raw materials never go.
TEST(ExportacaoFrente, ProdutoSalvoVaiAoChartEAoArquivoDePrecos)
{
    AmbienteFrente a;
    const QString exporta = a.pasta(QStringLiteral("exporta"));
    a.parametro(QStringLiteral("EC_PROG_ECF"), QStringLiteral("1"));
    a.parametro(QStringLiteral("EC_ATUALIZA_CHART"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("EC_ATUSALDO_ECF"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("EC_PASTA_EXPORTA_CF"), exporta);
    a.parametro(QStringLiteral("EC_LOCAL_BCO_CHART"), a.bancoChart());
    a.parametro(QStringLiteral("EC_CODIGO_PREFERIDO"), QStringLiteral("1"));
    // No percentage kind is set here, and the expected prices show that the percentage is then
    // taken off.
    a.parametro(QStringLiteral("EC_PERC_PRECO_ECF"), QStringLiteral("10"));
    const int parafuso = a.mercadoria(QStringLiteral("PARAFUSO"), 10, 12.345);
    const int aco = a.mercadoria(QStringLiteral("ACO"), 10, 1, QStringLiteral("M"));
    const QString atu = QDir(exporta).filePath(QStringLiteral("scaprod.atu"));
    // Preferred code 1 makes the id, as text, the product's code at the front end.
    const QString codigo = QString::number(parafuso);

    // Files only.
    a.parametro(QStringLiteral("ES_CONEXAO_FISCAL"), QStringLiteral("1"));
    // Connection kind 1 leaves the database alone and writes only the price record.
    ExportaProdutoFrente(parafuso);
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT COUNT(*) FROM MATERPDV")).toInt(), 0);
    ASSERT_EQ(AmbienteFrente::linhas(atu).size(), 1);
    // 10 less 10 % is 9.00, written as 900 with two implied decimals.
    EXPECT_EQ(AmbienteFrente::linhas(atu)[0].mid(55, 10), QStringLiteral("0000000900"));
    // Removed so that the checks below start without a file.
    QFile::remove(atu);

    // Files and database: the row, then the price record. A raw material: neither.
    a.parametro(QStringLiteral("ES_CONEXAO_FISCAL"), QStringLiteral("2"));
    // Sent before the other product, while there is no price file, so any file found would be the
    // raw material's.
    ExportaProdutoFrente(aco);
    EXPECT_FALSE(QFile::exists(atu));
    ExportaProdutoFrente(parafuso);
    // The balance of 12.345 arrives as 12.350, rounded to two decimals. As the product has no rate
    // row, it takes 18 % and tax code 0.
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT TRIM(MFCODIGO) || '|' || TRIM(NOME) || '|' || PRECOVEN || '|' || CODTRIB || '|' || ALIQICMS || "
                                          "'|' || QTDESTOQ || '|' || PESAVEL || LIBVENDA || TIPOTRIBU || AGCODIGO || SITUACAO FROM MATERPDV"))
                  .toString(),
              codigo + QStringLiteral("|PARAFUSO|9.00|0|18.00|12.350|NSP01A"));
    EXPECT_EQ(AmbienteFrente::linhas(atu).size(), 1);

    // The marker file of the front end: the record is added to the file it has not read yet.
    QFile marca(QDir(exporta).filePath(QStringLiteral("PRECO.")));
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    // Only the existence of this empty file matters; it is closed so that the push can delete it.
    marca.close();
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET PRECOVENDA = 20 WHERE ID_MERCADORIA = ?"), {parafuso});
    ExportaProdutoFrente(parafuso);
    // The second push changed the row instead of adding one.
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT COUNT(*) FROM MATERPDV")).toInt(), 1);
    // 20 less 10 % is 18.
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT PRECOVEN FROM MATERPDV")).toDouble(), 18.0);
    // The earlier record is still there with the new one after it, and the marker is gone once the
    // push is done.
    EXPECT_EQ(AmbienteFrente::linhas(atu).size(), 2);
    EXPECT_FALSE(marca.exists());

    // Through the front end's procedure.
    a.parametro(QStringLiteral("EC_USA_PROCED_CHART"), QStringLiteral("SIM"));
    ExportaProdutoFrente(parafuso);
    // The direct write left "A" in this column; the "P" shows that this push went by way of the
    // procedure.
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT SITUACAO FROM MATERPDV")).toString(), QStringLiteral("P"));
}

// The hook installed in the program: the customer register opened from the menu sends the saved
// customer to the front end.
TEST(ExportacaoFrente, CadastroDeClientesPeloMenuEnviaOClienteSalvo)
{
    AmbienteFrente a;
    const QString exporta = a.pasta(QStringLiteral("exporta"));
    const QString c1 = a.pasta(QStringLiteral("c1"));
    a.parametro(QStringLiteral("EC_PROG_ECF"), QStringLiteral("2"));
    a.parametro(QStringLiteral("EC_ATUALIZA_CHART"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("EC_PASTA_EXPORTA_CF"), exporta);
    a.impressora(QStringLiteral("ECF 1"), QStringLiteral("C1"), c1);
    PrincipalTeste principal(a.amb);
    // The scripts are nested because the windows are: the outer one works the search window, and
    // the inner one must be in place before btnNovo opens the register over it.
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
        a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
            cad.digita(QStringLiteral("Nome"), QStringLiteral("CLIENTE DO BALCAO"));
            cad.clica(QStringLiteral("btnSalvar"));
            cad.clica(QStringLiteral("btnFechar"));
        }));
        busca.clica(QStringLiteral("btnNovo"));
        // Closes the search window after the register is done, so that the menu call can return.
        busca.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Clientes"), QStringLiteral("Cadastro")});
    // The customer just saved has the highest id.
    const int id = a.valor(QStringLiteral("SELECT MAX(ID_CLIFOR) FROM CLF_CLIFOR")).toInt();
    ASSERT_GT(id, 0) << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    const QStringList f = AmbienteFrente::linhas(QDir(c1).filePath(QStringLiteral("c%1.txt").arg(id, 5, 10, QLatin1Char('0'))));
    EXPECT_EQ(f.value(1).trimmed(), QStringLiteral("CLIENTE DO BALCAO"));
}

// The hook installed in the program: a product changed and saved in its register reaches the
// Chart database and the price file at once.
TEST(ExportacaoFrente, CadastroDeMercadoriasEnviaOProdutoSalvo)
{
    AmbienteFrente a;
    const QString exporta = a.pasta(QStringLiteral("exporta"));
    // Connection kind 2 is the one that writes both the row and the price file, which are both
    // checked at the end.
    for (const auto& [chave, valor] : {std::pair{"EC_PROG_ECF", "1"}, {"EC_ATUALIZA_CHART", "SIM"}, {"EC_ATUSALDO_ECF", "SIM"}, {"ES_CONEXAO_FISCAL", "2"},
                                       {"EC_CODIGO_PREFERIDO", "1"}})
        a.parametro(QString::fromLatin1(chave), QString::fromLatin1(valor));
    a.parametro(QStringLiteral("EC_PASTA_EXPORTA_CF"), exporta);
    a.parametro(QStringLiteral("EC_LOCAL_BCO_CHART"), a.bancoChart());
    const int id = a.mercadoria(QStringLiteral("PARAFUSO"), 10, 3);

    TformEstoqueMercadoria janela;
    // Set before show(), so that the window opens on this product.
    janela.MercadoriaInicial = id;
    janela.show();
    Tela cad(&janela);
    cad.clica(QStringLiteral("btnAlterar"));
    // Focus and selection come first so that the typed price replaces the old one instead of being
    // inserted into it.
    janela.dbePrcVenda->setFocus();
    janela.dbePrcVenda->selectAll();
    // Real key presses go through the field's own input handling; the price is typed with a
    // decimal comma.
    QTest::keyClicks(janela.dbePrcVenda, QStringLiteral("12,50"));
    cad.clica(QStringLiteral("btnSalvar"));
    // The test never calls the push itself, so this row can only come from saving in the window.
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT TRIM(MFCODIGO) || '|' || TRIM(NOME) || '|' || PRECOVEN FROM MATERPDV")).toString(),
              QStringLiteral("%1|PARAFUSO|12.50").arg(id))
        << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    const QStringList atu = AmbienteFrente::linhas(QDir(exporta).filePath(QStringLiteral("scaprod.atu")));
    ASSERT_EQ(atu.size(), 1);
    // No percentage is set here, so the typed 12,50 goes out unchanged, as 1250 with two implied
    // decimals.
    EXPECT_EQ(atu[0].mid(55, 10), QStringLiteral("0000001250"));
    janela.close();
}
