// A supplier's NF-e read from its nfeProc file (a realistic note that the published 4.00 schema
// accepts: three items under ICMS 00, 60 and 10 with IPI, PIS and COFINS, two instalments, one
// product with GTIN and one "SEM GTIN") into the import of a workstation, its supplier created
// with district and city, its items matched by earlier notes and by the supplier codes associated
// by hand, and the incoming invoice written from it in one transaction; the refusals of a bad
// file; and the window driven from the main menu.
#include "fiscal/invoices/ImportacaoXML.h"
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "fiscal/invoices/formNotaFiscalXML.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliForCad.h"
#include "stock/formEstoqueAssociar.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTableView>
#include <gtest/gtest.h>

using ImportacaoXML::Importacao;

namespace {

// The 44 digits follow the NF-e key layout: state 35, year and month 2612, the issuer's CNPJ
// 11444777000161, model 55, series 001, number 000004521, then the remaining code and check
// digits. The key, CnpjFornecedor and the data file have to agree, because the tests compare what
// was read from the file with these constants.
const QString Chave = QStringLiteral("35261211444777000161550010000045211304175290");
const QString CnpjFornecedor = QStringLiteral("11444777000161");

// Read again from the source tree on each call, so a test can alter its copy freely. When the file
// can't be opened the expectation fails but an empty array is still returned, and the reading that
// follows then fails as well.
QByteArray arquivo()
{
    QFile f(QStringLiteral(BALCORA_FONTES "/tests/fiscal/invoices/dados/nfeProc-fornecedor.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The same note under another number and key (a later note of the same supplier).
QByteArray outraNota()
{
    // QByteArray::replace changes every occurrence and does nothing when the text isn't found, so
    // these literals must match the data file byte for byte. In the key, 000004521 becomes
    // 000004599 and the last digit goes from 0 to 1; the nNF element has to change with it so that
    // key and number still tell the same story.
    QByteArray x = arquivo();
    const QByteArray nova = QByteArray("35261211444777000161550010000045991304175291");
    x.replace(Chave.toLatin1(), nova);
    x.replace("<nNF>4521</nNF>", "<nNF>4599</nNF>");
    return x;
}

// GoogleTest builds a new object of this fixture for each test. The environment member has to stay
// declared first: the three products are created by member initializers that call it, and these
// run in order of declaration, before the constructor body registers the rest.
struct ImportacaoXMLTeste : ::testing::Test {
    AmbienteVenda a;
    TdmCLF clf;
    // Ids given out by NovoCodigo in the constructor, not the fiscal codes themselves: cfop1102
    // holds the primary key of the row whose CFOP is 1102. Expected rows are built from them, so
    // no test depends on the values they take.
    int tipoNcm = 0, tipoCest = 0, tipoGtin = 0, tipoCompra = 0, centro = 0, cfop1102 = 0, cfop1403 = 0, cfop1101 = 0;
    int achocolatado = a.mercadoria(QStringLiteral("ACHOCOLATADO 400G"), 14);
    int pote = a.mercadoria(QStringLiteral("POTE HERMETICO 1,2L"), 12);
    int liquidificador = a.mercadoria(QStringLiteral("LIQUIDIFICADOR 110V"), 190);

    ImportacaoXMLTeste()
    {
        // This is the company the note must be addressed to. Its CNPJ equals the recipient in the
        // data file; the refusal test swaps that recipient for another one to get the "outra
        // empresa" message.
        a.executa(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (RAZAO, CNPJ, ESTADO) VALUES ('MERCADO CENTRAL', '11222333000181', 'MG')"));
        // Only the first element spells out std::pair, which gives the list its type; the braces
        // after it are converted to that type. Each pointer lets the loop leave the new id in its
        // member, which the parameters below and the expected rows then use.
        for (auto [tipo, nome] : {std::pair{&tipoNcm, "NCM"}, {&tipoCest, "CEST"}, {&tipoGtin, "GTIN"}}) {
            *tipo = a.sys.NovoCodigo(QStringLiteral("CODTIPOCODIGOMERCADORIA"));
            a.executa(QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME, OBRIGATORIO, REPETECODIGO, "
                                     "REPETECONTEUDO) VALUES (?, ?, 'N', 'S', 'S')"),
                      {*tipo, QLatin1String(nome)});
        }
        // These parameters tell the import under which code types the NCM, CEST and GTIN of a
        // product are kept. They hold the ids just created, so they can't be set before the loop
        // above.
        a.parametro(QStringLiteral("ES_CODIGO_NCM"), QString::number(tipoNcm));
        a.parametro(QStringLiteral("ES_CODIGO_CEST"), QString::number(tipoCest));
        a.parametro(QStringLiteral("ES_CODIGO_GTIN"), QString::number(tipoGtin));
        tipoCompra = a.tipoNota(QStringLiteral("COMPRA"));
        // The type that generated notes receive: the test of the generation finds this same id in
        // CODTIPONOTA of the movement.
        a.parametro(QStringLiteral("ES_TIPONOTA_XML"), QString::number(tipoCompra));
        a.parametro(QStringLiteral("ES_ATU_CUSTO"), QStringLiteral("SIM"));
        // Entry CFOPs, and the exit CFOPs of the note: 5102 and 5405 have their entry counterpart, 5101 has none.
        cfop1102 = cfop(QStringLiteral("1102"), QStringLiteral("COMPRA PARA COMERCIALIZACAO"));
        cfop1403 = cfop(QStringLiteral("1403"), QStringLiteral("COMPRA COM ST"));
        cfop1101 = cfop(QStringLiteral("1101"), QStringLiteral("COMPRA PARA INDUSTRIALIZACAO"));
        // The third argument is the id of the entry CFOP, so 1102 and 1403 must already exist at
        // this point. Prepara later follows this link from the note's 5102 and 5405, while 5101,
        // registered without one, is left for the user to fill in.
        cfop(QStringLiteral("5102"), QStringLiteral("VENDA DE MERCADORIA"), cfop1102);
        cfop(QStringLiteral("5405"), QStringLiteral("VENDA COM ST"), cfop1403);
        cfop(QStringLiteral("5101"), QStringLiteral("VENDA DE PRODUCAO"));
        a.executa(QStringLiteral("INSERT INTO ENS_MODELONF (CODMODELONF, NOME, IDENTIFICADOR) VALUES (?, 'NF-e', '55')"),
                  {a.sys.NovoCodigo(QStringLiteral("CODMODELONF"))});
        centro = a.sys.NovoCodigo(QStringLiteral("CODCENTROCUSTO"));
        a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, NIVEL) VALUES (?, 'COMPRAS', 'A')"), {centro});
        // 18 % is the one rate registered here. The pot comes without an ICMS rate of its own, so
        // generating the note has to add a 0 % rate, which a test looks for by name.
        a.executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (?, 'DEZOITO', 18)"),
                  {a.sys.NovoCodigo(QStringLiteral("CODALIQUOTA"))});
    }
    // Returns the new row's id, not the CFOP text. A counterpart of 0 means none and is stored as
    // NULL.
    int cfop(const QString& codigo, const QString& natureza, int contrapartida = 0)
    {
        const int cod = a.sys.NovoCodigo(QStringLiteral("CODCFOP"));
        // An integer-typed null QVariant is bound for the missing counterpart; a plain 0 would be
        // stored as if it were the id of some CFOP.
        a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA, CODCFOP2) VALUES (?, ?, ?, ?)"),
                  {cod, codigo, natureza, contrapartida > 0 ? QVariant(contrapartida) : QVariant(QMetaType(QMetaType::Int))});
        return cod;
    }
    // The supplier registered with its CNPJ, an earlier note whose line carried its code FR-1001
    // for the chocolate, and the blender associated by hand with its code 000123.
    int fornecedorConhecido()
    {
        const int f = a.sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
        // The same new id serves as ID_CLIFOR and as CODCF.
        a.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (?, ?, 'F', 'J', 'DISTRIBUIDORA PAULISTA')"),
                  {f, f});
        a.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (?, ?)"), {f, CnpjFornecedor});
        const int mov = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, ID_CLIFOR, CODTIPONOTA) VALUES (?, '2', '3980', ?, ?)"),
                  {mov, f, tipoCompra});
        // First way of matching an item: a line of an earlier note from the same supplier that
        // carries the file's product code in CODIGOXML. It leads FR-1001 to the chocolate without
        // any association by hand.
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, CODIGOXML) "
                                 "VALUES (?, ?, ?, 5, 'M', 'FR-1001')"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), mov, achocolatado});
        // Second way of matching: the supplier's code tied directly to a product. The code keeps
        // its leading zeros, as the file writes it. FR-2002 gets neither kind of row, so a first
        // reading matches two items of the three.
        a.executa(QStringLiteral("INSERT INTO EST_CODIGO_FORNECEDOR (CODCODIGO_FORNECEDOR, ID_MERCADORIA, ID_CLIFOR, CODIGO) VALUES (?, ?, ?, '000123')"),
                  {a.sys.NovoCodigo(QStringLiteral("CODCODIGO_FORNECEDOR")), liquidificador, f});
        return f;
    }
    // First column of every row, in the order of the query. Values are trimmed, so the padding of
    // fixed-width columns doesn't disturb the comparison, and a NULL comes out as an empty string.
    QStringList coluna(const QString& sql, const QVariantList& v = {})
    {
        QStringList r;
        QSqlQuery q = a.sys.Executa(sql, v);
        while (q.next()) r << q.value(0).toString().trimmed();
        return r;
    }
    // A table name can't be bound as a parameter, so it is put into the text, while the station
    // goes in as a bound value. Rows of the import tables belong to a station, which lets one test
    // hold imports of several stations side by side.
    int conta(const QString& tabela, const QString& estacao)
    {
        return a.valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ESTACAO = ?").arg(tabela), {estacao}).toInt();
    }
};

// Three stations take part: CAIXA1 keeps a good import that must survive, CAIXA2 tries each bad
// file, and CAIXA3 reads the one with the external entity. At the end CAIXA1 generates its note,
// and reading the same file elsewhere is refused because of its key.
TEST_F(ImportacaoXMLTeste, ArquivoRecusadoNaoGravaNada)
{
    Importacao anterior(QStringLiteral("CAIXA1"));
    fornecedorConhecido();
    anterior.Le(arquivo());   // an import in course, which no refused file may touch
    const QByteArray bom = arquivo();
    // Cuts the bare NFe element out of its nfeProc wrapper. The 6 is the length of "</NFe>", which
    // keeps the closing tag, so the result is still well-formed XML and is refused for the missing
    // wrapper, not as malformed.
    QByteArray semInvolucro = bom.mid(bom.indexOf("<NFe "));
    semInvolucro.truncate(semInvolucro.indexOf("</NFe>") + 6);
    QByteArray semNatureza = outraNota();
    semNatureza.replace("<natOp>VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS</natOp>", "");
    QByteArray outroDestinatario = outraNota();
    outroDestinatario.replace("<CNPJ>11222333000181</CNPJ>", "<CNPJ>04252011000110</CNPJ>");
    // An entity that would read a file of this machine: never expanded, never fetched.
    QByteArray entidade = outraNota();
    // A DOCTYPE has to come after the XML declaration, so both are replaced together, and the
    // issuer's name then refers to the entity. Were the parser to expand it, the machine's name
    // would show up in ENS_XML_NF.NOME, which is where the check below looks.
    entidade.replace("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>");
    entidade.replace("<xNome>DISTRIBUIDORA PAULISTA DE UTILIDADES LTDA</xNome>", "<xNome>&x;</xNome>");
    // The message is compared as a prefix, so a case can leave out details that follow it. The
    // name appears in the trace when a case fails.
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        QString mensagem;
    } casos[] = {
        {"malformado", QByteArray("<nfeProc><NFe><infNFe>"), QStringLiteral("O arquivo escolhido não é um XML válido!")},
        {"sem nfeProc", semInvolucro, QStringLiteral("O arquivo não é o XML de distribuição de uma NF-e autorizada")},
        {"fora do schema", semNatureza, QStringLiteral("O XML não confere com o schema da NF-e 4.00:\r\nlinha 9: campo mod fora do lugar: era esperado natOp")},
        {"outra empresa", outroDestinatario, QStringLiteral("Esta NF-e não foi emitida para esta empresa!\r\nDestinatário da nota: 04252011000110")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new object and the same unused station for each case. Both counts must be 0
        // afterwards, which shows that neither the header nor a part of the items was stored
        // before the refusal.
        Importacao i(QStringLiteral("CAIXA2"));
        // A try block instead of EXPECT_THROW, because the text of the refusal has to be examined.
        // An exception of another type isn't caught here and fails the test.
        try {
            i.Le(c.conteudo);
            ADD_FAILURE() << "lido";
        } catch (const RecusaImportacao& r) {
            EXPECT_TRUE(r.mensagem().startsWith(c.mensagem)) << r.mensagem().toStdString();
        }
        EXPECT_EQ(conta(QStringLiteral("ENS_XML_NF"), QStringLiteral("CAIXA2")), 0);
        EXPECT_EQ(conta(QStringLiteral("ENS_XML_PRODUTO"), QStringLiteral("CAIXA2")), 0);
    }
    {
        QFile h(QStringLiteral("/etc/hostname"));
        // Where the file doesn't exist the name stays empty and the check is skipped: contains()
        // with an empty string is true for any text, so the expectation would fail for no reason.
        const QString maquina = h.open(QIODevice::ReadOnly) ? QString::fromUtf8(h.readAll()).trimmed() : QString();
        // Whether this file is refused or read doesn't matter here, so a refusal is swallowed.
        // What matters is that the machine's name never reaches the stored header.
        try {
            Importacao(QStringLiteral("CAIXA3")).Le(entidade);
        } catch (const RecusaImportacao&) {
        }
        if (!maquina.isEmpty()) {
            EXPECT_FALSE(a.texto(QStringLiteral("SELECT COALESCE(NOME, '') FROM ENS_XML_NF WHERE ESTACAO = 'CAIXA3'")).contains(maquina));
        }
    }
    // The import in course is intact both in its table, with three items, and in the object, which
    // still holds its header.
    EXPECT_EQ(conta(QStringLiteral("ENS_XML_PRODUTO"), QStringLiteral("CAIXA1")), 3);
    EXPECT_EQ(anterior.cabecalho().nome, QStringLiteral("DISTRIBUIDORA PAULISTA DE UTILIDADES LTDA"));

    // A note already entered with this key.
    anterior.DefineEntrada(QDate(2026, 12, 9));
    anterior.Prepara(QDate(2026, 12, 9));
    // 5101 has no counterpart and FR-2002 matched no product, so both gaps are closed directly in
    // the tables. That is enough because Gera works from the stored rows; the window fills the
    // same columns by way of the user.
    a.executa(QStringLiteral("UPDATE ENS_XML_CFOP SET CODCFOP = ? WHERE CODCFOP IS NULL"), {cfop1101});
    a.executa(QStringLiteral("UPDATE ENS_XML_PRODUTO SET CODIGO2 = ? WHERE CODIGO2 IS NULL"), {pote});
    const int id = anterior.Gera(centro);
    try {
        // Another station reads the file, so the refusal comes from the key saved with the
        // generated note and not from anything left in CAIXA1's import. The message gives the
        // number of that note, 4521, and the key.
        Importacao(QStringLiteral("CAIXA2")).Le(arquivo());
        ADD_FAILURE() << "lido duas vezes";
    } catch (const RecusaImportacao& r) {
        EXPECT_EQ(r.mensagem(), QStringLiteral("Esta NF-e já foi importada (nota de entrada nº 4521)!\r\nChave: ") + Chave);
    }
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CHAVE FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {id}), Chave);
}

// Follows one reading into its two tables, with a supplier that is already registered: first the
// header's values, then the whole of each item in a single line of text.
TEST_F(ImportacaoXMLTeste, LeituraGuardaCabecalhoItensEAchaProdutosDoFornecedor)
{
    const int forn = fornecedorConhecido();
    Importacao i(QStringLiteral("CAIXA1"));
    const ImportacaoXML::ResultadoLeitura r = i.Le(arquivo());
    EXPECT_EQ(r.itens, 3);
    // FR-1001 is found through the earlier note and 000123 through the association by hand;
    // FR-2002 is unknown and isn't counted.
    EXPECT_EQ(r.associados, 2);
    EXPECT_TRUE(r.fornecedorEncontrado);

    QSqlQuery h = a.sys.Executa(QStringLiteral("SELECT * FROM ENS_XML_NF WHERE ESTACAO = 'CAIXA1'"));
    ASSERT_TRUE(h.next());
    // Works on the row the query stands on, so it may only be called after next() has succeeded.
    // It trims the value as coluna does.
    auto v = [&](const char* c) { return h.value(QLatin1String(c)).toString().trimmed(); };
    EXPECT_EQ(v("NOME"), QStringLiteral("DISTRIBUIDORA PAULISTA DE UTILIDADES LTDA"));
    EXPECT_EQ(v("CNPJ"), CnpjFornecedor);
    EXPECT_EQ(v("CNPJ2"), CnpjFornecedor);
    EXPECT_EQ(h.value(QStringLiteral("ID_CLIFOR")).toInt(), forn);
    EXPECT_EQ(h.value(QStringLiteral("DTEMISSAO")).toDate(), QDate(2026, 12, 8));
    EXPECT_EQ(h.value(QStringLiteral("DTMOVIMENTO")).toDate(), QDate(2026, 12, 8));
    EXPECT_EQ(v("NUMERONF"), QStringLiteral("4521"));
    EXPECT_EQ(v("SERIE"), QStringLiteral("1"));
    EXPECT_EQ(v("MODELO"), QStringLiteral("55"));
    EXPECT_EQ(v("CHAVE"), Chave);
    EXPECT_EQ(v("NUMERO"), QStringLiteral("S/N"));
    // The file's modFrete is 0, stored here as 1, and the generated note carries the same 1 in
    // CODTIPOFRETE.
    EXPECT_EQ(v("MODALIDADE_FRETE"), QStringLiteral("1"));
    // The totals can be checked by hand: 345.00 of goods + 14.40 of ST + 25.00 of IPI - 2.50 of
    // discount + 3.00 of other expenses = 384.90. The goods are 100.00 + 45.00 + 200.00 and the
    // IPI is 5.00 + 20.00.
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("VALORMERCADORIAS")).toDouble(), 345.00);
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("VALORST")).toDouble(), 14.40);
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("VALORIPI")).toDouble(), 25.00);
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("VALORDESCONTO")).toDouble(), 2.50);
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("VALOROUTRASDESP")).toDouble(), 3.00);
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("VALORNOTA")).toDouble(), 384.90);

    // Each value belongs to its own item: what an item lacks stays empty.
    const QString sql = QStringLiteral("SELECT CODIGO || '|' || COALESCE(EAN, '') || '|' || COALESCE(CEST, '') || '|' || CST || '|' || "
                                       "QUANTIDADE || '|' || VALORPRODUTO || '|' || COALESCE(BASEICMS, '') || '|' || COALESCE(ALIQUOTAICMS, '') || '|' || "
                                       "COALESCE(BASEST, '') || '|' || COALESCE(ALIQUOTAST, '') || '|' || COALESCE(VALORST, '') || '|' || "
                                       "COALESCE(ALIQUOTAIPI, '') || '|' || COALESCE(VALORIPI, '') || '|' || DESCONTO || '|' || COALESCE(VOUTRO, '') "
                                       "|| '|' || COALESCE(CODIGO2, 0) FROM ENS_XML_PRODUTO WHERE ESTACAO = 'CAIXA1' ORDER BY ITEM");
    // Two consecutive bars mark an absent value; reading one item's tax into the next would fill
    // them. The blender's ST adds up: 18 % of 280.00 is 50.40, less 18 % of 200.00, which is
    // 36.00, gives 14.40. The pot, under ICMS 60, shows a base and ST but no ICMS base or rate of
    // its own.
    EXPECT_EQ(coluna(sql),
              (QStringList{
                  QStringLiteral("FR-1001|7891000315507|1700700|000|10.00000|10.00000|100.00000|18.00||||5.00|5.00000000|0.00000000||%1").arg(achocolatado),
                  QStringLiteral("FR-2002|SEM GTIN||060|6.00000|7.50000|||45.00000|18.00|3.24000|||2.50000000||0"),
                  QStringLiteral("000123|7896004000015||010|2.00000|100.00000|200.00000|18.00|280.00000|18.00|14.40000|10.00|20.00000000|0.00000000|3.00000|%1")
                      .arg(liquidificador)}));
}

// On a note whose operation is a transfer, the product code in the file may be the system's own.
// Each item is found in a different way here: the chocolate by the earlier note, the pot by a
// registered code, and item 3 by its product id.
TEST_F(ImportacaoXMLTeste, NotaDeTransferenciaAchaOProprioCodigoDoSistema)
{
    const int forn = fornecedorConhecido();
    // The id is fixed at 123 because the file's code 000123, read as a number, has to lead to this
    // product.
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, ATIVO) VALUES (123, 'PRODUTO DA FILIAL', 1)"));
    // Code 14254 is past the transferred ids: it is looked up as a code of the supplier's product.
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET ID_CLIFOR = ? WHERE ID_MERCADORIA = ?"), {forn, pote});
    // The link needs both rows: the code 14254 registered for the pot, and the pot itself
    // belonging to the supplier that issued the note, as set just above.
    a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) VALUES (?, ?, ?, '14254')"),
              {a.sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), pote, a.tipoCodigoBarras});
    QByteArray x = arquivo();
    x.replace("VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS", "TRANSFERENCIA DE MERCADORIAS");
    x.replace("<cProd>FR-2002</cProd>", "<cProd>14254</cProd>");
    // Without this the association by hand would still offer the blender for 000123. With it gone,
    // item 3 can be resolved to product 123 by the id alone.
    a.executa(QStringLiteral("DELETE FROM EST_CODIGO_FORNECEDOR"));
    Importacao i(QStringLiteral("CAIXA1"));
    i.Le(x);
    EXPECT_EQ(coluna(QStringLiteral("SELECT COALESCE(CODIGO2, 0) FROM ENS_XML_PRODUTO WHERE ESTACAO = 'CAIXA1' ORDER BY ITEM")),
              (QStringList{QString::number(achocolatado), QString::number(pote), QStringLiteral("123")}));
}

// The supplier isn't registered beforehand, so reading finds none and CriaFornecedor builds it
// from the header that was read: person, company data, phone and address, with the district and
// city the address points to.
TEST_F(ImportacaoXMLTeste, FornecedorCriadoComBairroCidadeEnderecoETelefone)
{
    // Two cities named as the supplier's: the one of its state is taken.
    const int campinasGo = a.sys.NovoCodigo(QStringLiteral("CODCIDADE"));
    a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, 'CAMPINAS', 'GO')"), {campinasGo});
    Importacao i(QStringLiteral("CAIXA1"));
    EXPECT_FALSE(i.Le(arquivo()).fornecedorEncontrado);
    // Supplier codes count only for their own supplier, so with no supplier found not a single
    // item can be matched. The comparison also leaves out products that are NULL.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_XML_PRODUTO WHERE CODIGO2 > 0")).toInt(), 0);
    // Has to come after Le, whose header it uses. It also writes the new id back into that header,
    // so the import goes on with this supplier without reading the file again.
    const int id = i.CriaFornecedor();
    EXPECT_EQ(i.cabecalho().idCliFor, id);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TIPO || PESSOA || NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id}),
              QStringLiteral("FJDISTRIBUIDORA PAULISTA DE UTILIDADES LTDA"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CNPJ || '|' || INSCESTADUAL || '|' || NOMEFANTASIA FROM CLF_PESSOAJURIDICA WHERE ID_CLIFOR = ?"), {id}),
              QStringLiteral("11444777000161|244123456119|DISTRIBUIDORA PAULISTA DE UTILIDADES LTDA"));
    // The phone is divided into area code 19 and number 32345678, each in its own column.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODTIPO || '|' || DDD || '|' || NUMERO FROM CLF_TELEFONEJURIDICA WHERE ID_CLIFOR = ?"), {id}),
              QStringLiteral("4|19|32345678"));
    // Inner joins, so an address without its district or its city would return no row and stop the
    // test at the next() below. The state is read from the city that was picked, which tells
    // Campinas of SP from the one of GO.
    QSqlQuery e = a.sys.Executa(QStringLiteral("SELECT E.LOGRADOURO, E.NUMERO, E.COMPLEMENTO, E.CEP, B.NOME, C.NOME, C.SIGLAESTADO "
                                                    "FROM CLF_CLIFORENDERECO E JOIN CLF_BAIRRO B ON B.CODBAIRRO = E.CODBAIRRO "
                                                    "JOIN CLF_CIDADE C ON C.CODCIDADE = E.CODCIDADE WHERE E.ID_CLIFOR = ?"),
                                 {id});
    ASSERT_TRUE(e.next());
    EXPECT_EQ(e.value(0).toString(), QStringLiteral("RODOVIA DOM PEDRO I"));
    // "S/N" is no number, so the number column stays NULL and the text goes to the front of the
    // complement: "S/N" and "GALPÃO 3" become "S/N GALPÃO 3".
    EXPECT_TRUE(e.value(1).isNull());
    EXPECT_EQ(e.value(2).toString(), QStringLiteral("S/N GALPÃO 3"));
    EXPECT_EQ(e.value(3).toString().trimmed(), QStringLiteral("13054000"));
    EXPECT_EQ(e.value(4).toString(), QStringLiteral("DISTRITO INDUSTRIAL JULIO"));
    EXPECT_EQ(e.value(5).toString().trimmed(), QStringLiteral("CAMPINAS"));
    EXPECT_EQ(e.value(6).toString().trimmed(), QStringLiteral("SP"));
    // The district is kept once, in capitals without accents, and found as the file writes it.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CLF_BAIRRO WHERE NOME = 'distrito industrial júlio'")).toInt(), 1);
    try {
        // The first call left an id in the header, so the second is refused and can't create the
        // same supplier twice.
        i.CriaFornecedor();
        ADD_FAILURE() << "criado duas vezes";
    } catch (const RecusaImportacao& r) {
        EXPECT_EQ(r.mensagem(), QStringLiteral("O fornecedor desta nota já está cadastrado!"));
    }
}

// Takes an import through all its steps in the order the code needs: read, associate, adjust,
// prepare, fix CFOP and entry date, generate. Then it reads a later note to show what was learned
// from the first.
TEST_F(ImportacaoXMLTeste, NotaGeradaEmUmaTransacaoESegundaImportacaoAssociaSozinha)
{
    const int forn = fornecedorConhecido();
    Importacao i(QStringLiteral("CAIXA1"));
    i.Le(arquivo());
    // The pot associated by hand, remembered as the supplier's code FR-2002.
    i.Associa({2}, pote, QStringLiteral("789POTE"));
    // The first argument of Associa lists item numbers, counted from 1. What is remembered is the
    // item's code in the file, FR-2002, and not the 789POTE passed as the last argument.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ID_MERCADORIA || '|' || CODIGO FROM EST_CODIGO_FORNECEDOR WHERE ID_CLIFOR = ? AND CODIGO = 'FR-2002'"), {forn}),
              QStringLiteral("%1|FR-2002").arg(pote));
    // The item's total is fixed by the invoice, so a new quantity changes the unit value: 200.00 /
    // 2 = 100.00 becomes 200.00 / 4 = 50.00. Since the total is divided by it, a quantity has to
    // be a number above zero, and the loop below tries the three ways to break that.
    i.MudaQuantidade(3, QStringLiteral("4"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT QUANTIDADE || '|' || VALORPRODUTO || '|' || VALORTOTAL FROM ENS_XML_PRODUTO WHERE ITEM = 3")),
              QStringLiteral("4.00000|50.00000|200.00000"));
    for (const QString& q : {QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("abc")})
        EXPECT_THROW(i.MudaQuantidade(3, q), RecusaImportacao) << q.toStdString();

    // Collects the CFOPs of the items, one row for each, and fills in the entry CFOP where a
    // counterpart is registered. The 0 expected for 5101 is a NULL, meaning the user still has to
    // choose.
    i.Prepara(QDate(2026, 12, 10));
    EXPECT_EQ(coluna(QStringLiteral("SELECT CFOP || '|' || COALESCE(CODCFOP, 0) FROM ENS_XML_CFOP WHERE ESTACAO = 'CAIXA1' ORDER BY CFOP")),
              (QStringList{QStringLiteral("5101|0"), QStringLiteral("5102|%1").arg(cfop1102), QStringLiteral("5405|%1").arg(cfop1403)}));
    // VerificaGeracao throws nothing; it returns the first obstacle as text. The steps below
    // remove one obstacle at a time, so each message appears with the others already out of the
    // way.
    EXPECT_EQ(i.VerificaGeracao(centro), QStringLiteral("A NF possui CFOP de Entrada Inválido!"));
    a.executa(QStringLiteral("UPDATE ENS_XML_CFOP SET CODCFOP = ? WHERE CFOP = '5101'"), {cfop1101});
    EXPECT_EQ(i.VerificaGeracao(0), QStringLiteral("Preencha o Centro de Custo!"));
    // The note was issued on 8 December, so goods can't arrive on the 7th. The refusal also clears
    // the date stored before, which is why the check that follows asks for one again and a valid
    // date must be set before generating.
    EXPECT_THROW(i.DefineEntrada(QDate(2026, 12, 7)), RecusaImportacao);
    EXPECT_TRUE(i.VerificaGeracao(centro).startsWith(QStringLiteral("Preencha a data de entrada da mercadoria!\r")));
    i.DefineEntrada(QDate(2026, 12, 10));

    // A failure on the way leaves nothing: a product that vanished refuses its codes.
    a.executa(QStringLiteral("UPDATE ENS_XML_PRODUTO SET CODIGO2 = 999999 WHERE ITEM = 1"));
    // Counted before the attempt, because the supplier's earlier note is already in the table. An
    // unchanged count after the failure shows the movement was rolled back, and the three items
    // still in the import mean it can be corrected and generated again, as happens next.
    const int movimentos = a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt();
    EXPECT_ANY_THROW(i.Gera(centro));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), movimentos);
    EXPECT_EQ(conta(QStringLiteral("ENS_XML_PRODUTO"), QStringLiteral("CAIXA1")), 3);
    a.executa(QStringLiteral("UPDATE ENS_XML_PRODUTO SET CODIGO2 = ? WHERE ITEM = 1"), {achocolatado});

    const int id = i.Gera(centro);
    // The values are read by position, in the order of this list, so a column added in the middle
    // shifts all the expectations after it.
    QSqlQuery m = a.sys.Executa(QStringLiteral("SELECT M.TIPO, M.CODTIPONOTA, M.NUMERO, M.ID_CLIFOR, M.DTEMISSAO, M.DTENTRADA, M.VALORNOTA, "
                                                    "N.CHAVE, N.LEITURA_XML, N.CODTIPOFRETE, N.CODCFOP, N.CODCENTROCUSTO, N.ALTERARPRECOS, "
                                                    "N.VALORST, N.VALORIPI, N.SERIE FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL N ON "
                                                    "N.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                                 {id});
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.value(0).toString().trimmed(), QStringLiteral("2"));
    EXPECT_EQ(m.value(1).toInt(), tipoCompra);
    EXPECT_EQ(m.value(2).toString().trimmed(), QStringLiteral("4521"));
    EXPECT_EQ(m.value(3).toInt(), forn);
    EXPECT_EQ(m.value(4).toDate(), QDate(2026, 12, 8));
    // The date given to DefineEntrada, while the date of issue beside it stays the one in the
    // file.
    EXPECT_EQ(m.value(5).toDate(), QDate(2026, 12, 10));
    EXPECT_DOUBLE_EQ(m.value(6).toDouble(), 384.90);
    EXPECT_EQ(m.value(7).toString(), Chave);
    EXPECT_EQ(m.value(8).toString(), QStringLiteral("S"));
    EXPECT_EQ(m.value(9).toInt(), 1);          // modFrete 0: freight by the issuer
    EXPECT_EQ(m.value(10).toInt(), cfop1101);  // the CFOP of most of the goods (the blenders, 200,00)
    EXPECT_EQ(m.value(11).toInt(), centro);
    EXPECT_EQ(m.value(12).toInt(), 0);
    // The note's own total from the file. The pot's 3.24 appears on its line but isn't added here;
    // with it the sum would be 17.64.
    EXPECT_DOUBLE_EQ(m.value(13).toDouble(), 14.40);
    EXPECT_DOUBLE_EQ(m.value(14).toDouble(), 25.00);
    EXPECT_EQ(m.value(15).toString(), QStringLiteral("1"));
    // Shows that each item received the entry CFOP of its own exit CFOP, and that the blenders
    // carry the changed quantity 4 at 50.00. The rate is joined from the left so that an item
    // without one would still be listed. Ordering by id gives the items in the order they were
    // written, which is that of the file.
    EXPECT_EQ(coluna(QStringLiteral("SELECT I.ID_MERCADORIA || '|' || I.CODIGOXML || '|' || C.CFOP || '|' || I.CODCST || '|' || I.QUANTIDADE || '|' || "
                                    "I.VALORMERCADORIA || '|' || I.VALORTOTAL || '|' || COALESCE(A.ALIQUOTA, '') || '|' || COALESCE(I.VALORST, '') "
                                    "FROM ENS_ITENSMOVIMENTO I JOIN ENS_CFOP C ON C.CODCFOP = I.CODCFOP "
                                    "LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = I.CODALIQUOTA WHERE I.ID_MOVIMENTO = ? ORDER BY I.ID_ITENSMOVIMENTO"),
                     {id}),
              (QStringList{QStringLiteral("%1|FR-1001|1102|000|10.00000|10.00000|100.00|18.00|").arg(achocolatado),
                           QStringLiteral("%1|FR-2002|1403|060|6.00000|7.50000|45.00|0.00|3.24").arg(pote),
                           QStringLiteral("%1|000123|1101|010|4.00000|50.00000|200.00|18.00|14.40").arg(liquidificador)}));
    // The CSTs and the 0 % rate the register lacked were added.
    EXPECT_EQ(coluna(QStringLiteral("SELECT CODCST FROM EST_CST ORDER BY CODCST")),
              (QStringList{QStringLiteral("000"), QStringLiteral("010"), QStringLiteral("060")}));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT NOME FROM EST_ALIQUOTA WHERE ALIQUOTA = 0")), QStringLiteral("ALIQUOTA 0,00%"));
    // GTIN and CEST from the file; "SEM GTIN" is no GTIN; the NCM stays as registered (ES_NCM_XML_IMP off).
    EXPECT_EQ(coluna(QStringLiteral("SELECT ID_MERCADORIA || '|' || CODTIPOCODIGOMERCADORIA || '|' || CODIGO FROM EST_CODIGOMERCADORIA "
                                    "WHERE CODTIPOCODIGOMERCADORIA IN (?, ?, ?) ORDER BY ID_MERCADORIA, CODTIPOCODIGOMERCADORIA"),
                     {tipoNcm, tipoCest, tipoGtin}),
              (QStringList{QStringLiteral("%1|%2|1700700").arg(achocolatado).arg(tipoCest),
                           QStringLiteral("%1|%2|7891000315507").arg(achocolatado).arg(tipoGtin),
                           QStringLiteral("%1|%2|7896004000015").arg(liquidificador).arg(tipoGtin)}));
    // Generating empties the station's import in all three tables, so the same note can't be
    // generated twice from it.
    for (const char* t : {"ENS_XML_NF", "ENS_XML_PRODUTO", "ENS_XML_CFOP"}) EXPECT_EQ(conta(QLatin1String(t), QStringLiteral("CAIXA1")), 0);

    // The same number of the same supplier under another key: the preparation asks before going on.
    QByteArray mesmoNumero = arquivo();
    // Only the last digit of the key changes, from 0 to 9. The key is therefore unknown and Le
    // accepts the file, but supplier and number are those of the generated note, and NotaExistente
    // returns that note's id for the caller to decide.
    mesmoNumero.replace(Chave.toLatin1(), QByteArray("35261211444777000161550010000045211304175299"));
    i.Le(mesmoNumero);
    EXPECT_EQ(i.NotaExistente(), id);

    // The supplier's next note: every item found by itself.
    const ImportacaoXML::ResultadoLeitura r = i.Le(outraNota());
    // 0 means no such note. This reading also took the place of the one before it in the same
    // station: the list below has three rows, not six.
    EXPECT_EQ(i.NotaExistente(), 0);
    // One more than on the first reading, because associating the pot by hand left a row for
    // FR-2002.
    EXPECT_EQ(r.associados, 3);
    EXPECT_EQ(coluna(QStringLiteral("SELECT CODIGO2 FROM ENS_XML_PRODUTO WHERE ESTACAO = 'CAIXA1' ORDER BY ITEM")),
              (QStringList{QString::number(achocolatado), QString::number(pote), QString::number(liquidificador)}));
}

// With GE_TRABALHA_GRADE on, items that lead to the same product are joined into one line of the
// note. All three are tied to the chocolate to bring that about.
TEST_F(ImportacaoXMLTeste, GradeSomaItensDoMesmoProdutoENcmDoXml)
{
    fornecedorConhecido();
    a.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("ES_NCM_XML_IMP"), QStringLiteral("SIM"));
    Importacao i(QStringLiteral("CAIXA1"));
    i.Le(arquivo());
    i.Associa({2, 3}, achocolatado, QString());
    i.Prepara(QDate(2026, 12, 10));
    a.executa(QStringLiteral("UPDATE ENS_XML_CFOP SET CODCFOP = ? WHERE CODCFOP IS NULL"), {cfop1101});
    const int id = i.Gera(centro);
    // The quantities add up as 10 + 6 + 2 = 18. The total is 18 × 10.00, the unit value of item 1,
    // and not the 345.00 that the three lines add up to.
    EXPECT_EQ(coluna(QStringLiteral("SELECT ID_MERCADORIA || '|' || QUANTIDADE || '|' || VALORTOTAL FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
              QStringList{QStringLiteral("%1|18.00000|180.00").arg(achocolatado)});
    // ES_NCM_XML_IMP is on here, so the file's NCM is written to the product. With the parameter
    // off, the previous test finds no NCM row at all.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODIGO FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ? AND CODTIPOCODIGOMERCADORIA = ?"),
                      {achocolatado, tipoNcm}),
              QStringLiteral("85094050"));
}

// Goes through the same steps from the user's side. The scripts are queued first and run when the
// menu opens the window; the id of the generated note comes back by way of the last one.
TEST_F(ImportacaoXMLTeste, JanelaDoMenuLeAssociaEGeraANota)
{
    // The folder and the copy of the note in it are removed when the test ends. The inner block
    // closes the file, so its content is on disk before the window reads it.
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("35261211444777000161550010000045211304175290-procNFe.xml"));
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(arquivo());
    }
    int idGerado = 0;
    // Queued answers are used in the order in which windows and questions appear, not where they
    // are written. While this first script clicks, the next ones serve in turn: the file dialog,
    // the supplier's register, three product searches, the question and the invoice window. A step
    // added here that opens a window needs its answer at the matching place in the queue.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Leitura do XML"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 0);
        t.clica(QStringLiteral("btnLer"));
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total de produtos = 3"));
        EXPECT_EQ(t.texto(QStringLiteral("edtNome")), QStringLiteral("DISTRIBUIDORA PAULISTA DE UTILIDADES LTDA"));
        EXPECT_EQ(t.texto(QStringLiteral("edtValorNota")), QStringLiteral("384,90"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Código NFe")),
                  (QStringList{QStringLiteral("FR-1001"), QStringLiteral("FR-2002"), QStringLiteral("000123")}));
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 1, QStringLiteral("Vl.Total")), QStringLiteral("45,00"));
        // No supplier yet: associating is refused until it is created.
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnIncCli")));
        // Only a message appears, "Localize primeiramente o fornecedor!", and no search opens.
        // Otherwise this click would use up the answer queued for the supplier's register.
        t.clica(QStringLiteral("btnIncMerc"));
        t.clica(QStringLiteral("btnIncCli"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnIncCli")));
        EXPECT_EQ(t.texto(QStringLiteral("edtCnpjLocalizado")), CnpjFornecedor);
        // Each item associated by hand: the pot's description searched, the rest by their codes.
        for (int linha = 0; linha < 3; ++linha) {
            // The button works on the current row, so the row is selected before each click. Every
            // pass opens a product search, answered by the next of the three scripts below.
            t.clicaCelula(QStringLiteral("dbgProdutos"), linha, QStringLiteral("Código NFe"));
            t.clica(QStringLiteral("btnIncMerc"));
        }
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição Mercadoria")),
                  (QStringList{QStringLiteral("ACHOCOLATADO 400G"), QStringLiteral("POTE HERMETICO 1,2L"), QStringLiteral("LIQUIDIFICADOR 110V")}));
        // The quantity of the blenders changed from the grid's menu.
        t.clicaCelula(QStringLiteral("dbgProdutos"), 2, QStringLiteral("Código NFe"));
        // Takes the first action of the grid, so the one that changes the quantity must stay first
        // in its menu.
        t.widget<QTableView>(QStringLiteral("dbgProdutos"))->actions().first()->trigger();
        EXPECT_TRUE(t.visivel(QStringLiteral("pnlQuantidade")));
        t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("4"));
        t.clica(QStringLiteral("btnConfirmarNovaQuantidade"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 2, QStringLiteral("Vlr.Unit.")), QStringLiteral("50,00"));

        // Opens the panel that asks for what the generation still needs. Reading another file is
        // disabled meanwhile, since it would replace the import being generated.
        t.clica(QStringLiteral("btnGerarNF1"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnlGerarNF")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnLer")));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgCFOP"), QStringLiteral("CFOP Entrada")),
                  (QStringList{QString(), QStringLiteral("1102"), QStringLiteral("1403")}));
        // 7 December is before the date of issue. The date is checked when the field loses the
        // focus, hence the move to another field; the message appears and the stored date is
        // cleared, as the NULL below shows.
        t.digita(QStringLiteral("dbeMov"), QStringLiteral("07122026"));
        t.foca(QStringLiteral("dblCentroCusto"));
        EXPECT_TRUE(a.valor(QStringLiteral("SELECT DTMOVIMENTO FROM ENS_XML_NF")).isNull());
        t.digita(QStringLiteral("dbeMov"), QStringLiteral("10122026"));
        t.foca(QStringLiteral("dblCentroCusto"));
        t.clica(QStringLiteral("btnGerarNF"));   // the 5101 has no entry CFOP yet
        t.clicaCelula(QStringLiteral("dbgCFOP"), 0, QStringLiteral("CFOP Entrada"));
        // The user types the CFOP itself, 1101, and not its id. Return confirms it, and the
        // description filled in beside it proves that the code was found.
        t.digitaNaCelula(QStringLiteral("dbgCFOP"), QStringLiteral("CFOP Entrada"), QStringLiteral("1101"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.celula(QStringLiteral("dbgCFOP"), 0, QStringLiteral("Natureza Entrada")), QStringLiteral("COMPRA PARA INDUSTRIALIZACAO"));
        t.clica(QStringLiteral("btnGerarNF"));   // no centre of cost
        t.escolhe(QStringLiteral("dblCentroCusto"), QStringLiteral("COMPRAS"));
        t.clica(QStringLiteral("btnGerarNF"));
        // After a successful generation the panel closes and the grid is empty, because the
        // station's import was cleared.
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlGerarNF")));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 0);
        t.clica(QStringLiteral("btnFechar"));
    }));
    a.dialogos.naJanela([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Selecione a NFE"));
        // The cast and the field name fileNameEdit belong to Qt's own file dialog; with the
        // system's native dialog neither would work. The path is typed as well, and Return accepts
        // it.
        static_cast<QFileDialog&>(d).selectFile(caminho);
        return Tela::roteiro([&](Tela& t) {
            t.digita(QStringLiteral("fileNameEdit"), caminho);
            t.tecla(Qt::Key_Return);
        })(d);
    });
    a.dialogos.naJanela([](QDialog& d) {   // the supplier's register opens on the new supplier
        EXPECT_NE(dynamic_cast<TformCliForCad*>(&d), nullptr);
        // Leaving the register with Rejected doesn't undo the supplier, which was created before
        // this window opened; the main script then finds its CNPJ on the screen.
        return int(QDialog::Rejected);
    });
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Localizar Mercadoria"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgBusca")), 0);   // no product code holds FR-1001
        // Letters in the system code bring the message about numbers only, and the search stays
        // open. The "x" erased with Backspace then leaves the field empty, so the search that
        // follows goes by the description alone.
        t.digita(QStringLiteral("edtCodSistema"), QStringLiteral("abc"));
        t.clica(QStringLiteral("sbFiltra"));
        t.digita(QStringLiteral("edtCodSistema"), QStringLiteral("x"));
        t.tecla(Qt::Key_Backspace);
        t.digita(QStringLiteral("edtDescricao"), QStringLiteral("achoc"));
        t.clica(QStringLiteral("sbFiltra"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Descrição")), QStringList{QStringLiteral("ACHOCOLATADO 400G")});
        t.clica(QStringLiteral("Associar"));
    }));
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.digita(QStringLiteral("edtDescricao"), QStringLiteral("pote"));
        t.clica(QStringLiteral("sbFiltra"));
        // Associar isn't clicked here: acting on the found row's cell is enough to choose the
        // product and end the search.
        t.clicaCelula(QStringLiteral("dbgBusca"), 0, QStringLiteral("Descrição"), 2);
    }));
    a.dialogos.naJanela(Tela::roteiro([this](Tela& t) {
        // Third way to search: the product's id in the system, confirmed with Return.
        t.digita(QStringLiteral("edtCodSistema"), QString::number(liquidificador));
        t.tecla(Qt::Key_Return);
        t.clica(QStringLiteral("Associar"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Gerar NF?"
    a.dialogos.naJanela([&](QDialog& d) {           // the new note opens in the invoice window
        auto* nota = dynamic_cast<TformNotaFiscalCadastro*>(&d);
        EXPECT_NE(nota, nullptr);
        // The id is known only to the window that opens on the new note, so it is taken from there
        // for the checks at the end. Closing with Rejected leaves the note stored.
        if (nota) idGerado = nota->IdMovimento;
        return int(QDialog::Rejected);
    });
    // One barcode per product so that every one of them has a code to be listed by.
    for (int p : {achocolatado, pote, liquidificador})
        a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) VALUES (?, ?, ?, ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), p, a.tipoCodigoBarras, QStringLiteral("789%1").arg(p)});

    // Everything above has only been queued. The menu runs it all and returns after btnFechar
    // closes the window, so the checks that follow see the final state.
    PrincipalTeste principal(a);
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Cadastros"), QStringLiteral("Notas Fiscais"), QStringLiteral("Capturar XML")});
    // Zero pending shows that every queued window did open. The list of texts then fixes the
    // messages and their order: the missing entry CFOP is reported before the missing centre of
    // cost, though both were absent at the first attempt.
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.dialogos.textos(),
              (QStringList{QStringLiteral("Localize primeiramente o fornecedor!"), QStringLiteral("Informe o código do sistema só com números!"),
                           QStringLiteral("Dt.Chegada menor que Dt.Emissão da NF!"), QStringLiteral("A NF possui CFOP de Entrada Inválido!"),
                           QStringLiteral("Preencha o Centro de Custo!"), QStringLiteral("Gerar NF?")}));
    // Stops here if the invoice window never gave an id, since the queries below would have no
    // note to look at.
    ASSERT_GT(idGerado, 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LEITURA_XML || CHAVE FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {idGerado}), QStringLiteral("S") + Chave);
    // 10 + 6 + 4 = 20: the blenders count with the quantity changed in the grid, not with the 2 of
    // the file.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT SUM(QUANTIDADE) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {idGerado}).toDouble(), 20.0);
}

} // namespace
