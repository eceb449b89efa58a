// The imports of the stock menu and the service reminders: the pharmacy price table from a dBase
// file written here by the published layout, the NCM sheet from a workbook written by a
// spreadsheet library, and the reminder's messaging link, recorded instead of opened.
#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/ui/Links.h"
#include "platform/windows/Caminhos.h"
#include "stock/relatorios/ImportacaoFarma.h"
#include "stock/relatorios/ImportacaoNCM.h"
#include "stock/relatorios/LeitorDBF.h"
#include "stock/relatorios/LeitorPlanilha.h"
#include "stock/relatorios/LembreteServico.h"
#include "stock/relatorios/formListaNCM.h"
#include "tests/stock/AmbienteMovimento.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// A dBase III table: header, 32-byte field descriptors, CR, fixed-width records, EOF mark.
struct CampoDbf {
    // At most 11 characters fit, since the type letter goes to offset 11 of the descriptor and
    // would overwrite part of a longer name.
    const char* nome;
    // 'N' makes the value right-aligned in its column; the other letters make it left-aligned.
    char tipo;
    // Width in bytes, stored in one byte of the descriptor, so it cannot pass 255.
    int tamanho;
};
// Builds the whole file image in memory and writes it in one go, replacing a file already there.
// Each record needs a value for every field, in field order. `excluidos` may be shorter than
// `registros`: the records past its end count as not deleted. The ASSERT inside returns from this
// function only, so a caller goes on after a failed open.
void escreveDbf(const QString& caminho, const std::vector<CampoDbf>& campos, const std::vector<std::vector<QString>>& registros,
                const std::vector<bool>& excluidos = {}, char idioma = 0x03)
{
    // The 1 is the deletion mark in front of each record; the twelve fields of `camposAbc` add 176
    // bytes, giving records of 177.
    int tamanhoRegistro = 1;
    for (const CampoDbf& c : campos) tamanhoRegistro += c.tamanho;
    // The offset where the records begin: main header, one descriptor per field and the closing
    // CR. Twelve fields give 32 + 384 + 1 = 417.
    const int cabecalho = 32 + 32 * int(campos.size()) + 1;
    QByteArray b(32, '\0');
    b[0] = 0x03;
    b[1] = 126;
    b[2] = 12;
    b[3] = 15;
    // Writes the low `n` bytes of `v` at offset `p`, lowest byte first, as the format wants
    // whatever the machine's own order: 417 (0x01A1) in two bytes becomes A1 01.
    auto poe = [&](int p, quint32 v, int n) {
        for (int i = 0; i < n; ++i) b[p + i] = char((v >> (8 * i)) & 0xFF);
    };
    // Deleted records are counted too, because they still take up their place in the file.
    poe(4, quint32(registros.size()), 4);
    poe(8, quint32(cabecalho), 2);
    poe(10, quint32(tamanhoRegistro), 2);
    b[29] = idioma;   // 0x03 Windows ANSI, 0x02 DOS 850, 0x01 DOS 437
    for (const CampoDbf& c : campos) {
        QByteArray d(32, '\0');
        const QByteArray nome(c.nome);
        d.replace(0, nome.size(), nome);
        d[11] = c.tipo;
        d[16] = char(c.tamanho);
        b += d;
    }
    b += '\r';
    for (size_t r = 0; r < registros.size(); ++r) {
        // The mark only flags the record; its values are written below all the same, so a reader
        // has to test the mark to skip it.
        b += (r < excluidos.size() && excluidos[r]) ? '*' : ' ';
        for (size_t i = 0; i < campos.size(); ++i) {
            // Latin-1 gives one byte per character, so the widths below count characters and bytes
            // alike, and the code page test can pass raw bytes through unchanged.
            QByteArray v = registros[r][i].toLatin1();
            // Fills with blanks or cuts to the exact width, so "12.50" in a field of 10 gets five
            // blanks before it. One value of another length would shift every field and record
            // after it.
            v = campos[i].tipo == 'N' ? v.rightJustified(campos[i].tamanho, ' ', true) : v.leftJustified(campos[i].tamanho, ' ', true);
            b += v;
        }
    }
    b += char(0x1A);
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is flushed and closed when `f` goes out of scope, so the table is complete on disk
    // once this function returns.
    f.write(b);
}

// The records of the tests below list their values by position in this order, so a field added,
// removed or moved here means changing every one of those lists.
const std::vector<CampoDbf> camposAbc{{"MED_ABC", 'C', 10},   {"MED_DES", 'C', 30},  {"MED_APR", 'C', 20},  {"MED_PCO1", 'N', 10},
                                      {"MED_PLA1", 'N', 10},  {"MED_DTVIG", 'D', 8}, {"LAB_NOM", 'C', 30},  {"MED_BARRA", 'C', 13},
                                      {"MED_GENE", 'C', 3},   {"MED_PRINCI", 'C', 40}, {"MED_NEGPOS", 'C', 1}, {"MED_CTR", 'C', 1}};

// The pharmacy's register (the grade the table's products take) and the folder the table is
// imported from, as the import window names it.
struct AmbienteFarma : AmbienteMovimento {
    // `pasta` is declared further down but is already set when this body runs, since members are
    // initialised before the constructor's body.
    AmbienteFarma()
    {
        executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (1, 'UN', 'S')"));
        QDir().mkpath(pasta);
    }
    // The table of the folder, with these records (marked deleted where `excluidos` says).
    void tabela(const std::vector<std::vector<QString>>& registros, const std::vector<bool>& excluidos = {}) const
    {
        // Each call replaces the previous table, which is how a test offers the import a second
        // version with new prices.
        escreveDbf(pasta + QStringLiteral("/tabela.dbf"), camposAbc, registros, excluidos);
    }
    // The Windows path is mapped to a folder of the test machine. The window test presses the
    // button without typing a folder, so this has to be the one the window proposes.
    const QString pasta = Caminhos::mapeia(QStringLiteral("c:\\ABCFarma"));
};

} // namespace

// The table's text in the code page its header names, the blanks at the end dropped.
TEST(ImportacoesEstoque, LeitorDbfLeOTextoNaPaginaDeCodigoDoArquivo)
{
    // The same byte tells the pages apart: 0x80 is the euro sign in Windows ANSI but Ç in both DOS
    // pages. The last case has a header that names no page, and its text is expected as Windows
    // ANSI. The first value also ends in a blank of its own, besides the padding of the field.
    const struct {
        char idioma;
        const char* bytes;
        const char16_t* texto;
    } casos[] = {{0x03, "\xC7\xC3O \x80 ", u"ÇÃO €"}, {0x02, "\x80\xC7O \xA6", u"ÇÃO ª"}, {0x01, "\x80\xA4\xE1", u"Çñß"},
                 {0x00, "\xE9\x9C", u"éœ"}};
    QTemporaryDir pasta;
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.idioma));
        const QString arquivo = pasta.filePath(QStringLiteral("t.dbf"));
        // fromLatin1 turns each byte into the character of the same number and escreveDbf turns it
        // back, so the bytes of `casos` reach the file as written.
        escreveDbf(arquivo, {{"NOME", 'C', 8}}, {{QString::fromLatin1(c.bytes)}}, {}, c.idioma);
        LeitorDBF tabela(arquivo);
        // The reader starts before the first record, so it has to be advanced once before a field
        // is read.
        ASSERT_TRUE(tabela.proximo());
        // The field is asked for in lower case though the descriptor says "NOME": the lookup must
        // ignore case.
        EXPECT_EQ(tabela.texto(QStringLiteral("nome")), QString::fromUtf16(c.texto));
    }
}

// Runs the import four times on one database through its window: limited to two records, complete,
// with changed prices, and from a folder without the table. Each step counts on the rows left by
// the one before.
TEST(ImportacoesEstoque, TabelaDaFarmaciaIncluiUmaVezEDepoisSoAltera)
{
    AmbienteFarma amb;
    // The records differ where the import has to decide: 1002 has no barcode and no date, 1003 is
    // marked deleted and is the only one naming "OUTRO", and 1004 brings a second manufacturer.
    amb.tabela({{"1001", "DIPIRONA 500MG", "cx 10 comp", "12.50", "8.40", "20260301", "LAB BOM", "7891234567895", "GEN", "DIPIRONA", "N", "O"},
                {"1002", "AMOXICILINA", "susp 60ml", "30.00", "21.00", "", "Lab Bom ", "", "", "AMOXICILINA", "P", "X"},
                {"1003", "APAGADO", "", "1.00", "1.00", "", "OUTRO", "", "", "", "", ""},
                {"1004", "RANITIDINA", "20 comp", "9.90", "5.00", "", "LAB NOVO", "7890000000017", "", "", "", "M"}},
               {false, false, true, false});
    PrincipalTeste principal(amb);
    // `primeiras` is the number of records to take from the start of the table, 0 meaning all of
    // them.
    auto importa = [&](int primeiras) {
        // The script is handed over before the menu is used, because the menu opens the window
        // that the script drives and finally closes with Escape. The dialog texts are added to the
        // failure output to show what the import said instead.
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.digita(QStringLiteral("speConverter"), QString::number(primeiras));
            t.clica(QStringLiteral("BitBtn1"));
            EXPECT_EQ(t.texto(QStringLiteral("pnMsg")), QStringLiteral("Importação efetuada com sucesso!")) << amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
            t.tecla(Qt::Key_Escape);
        }));
        principal.menu({QStringLiteral("Estoque"), QStringLiteral("Importar Tabela")});
    };
    importa(2);   // the first two records only
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA")).toInt(), 2);
    // 1001 and 1002 are now found by their codes and changed, and only 1004 is new: 2 + 1 = 3
    // products.
    importa(0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA")).toInt(), 3);   // the deleted record skipped
    // One manufacturer for "LAB BOM" and "Lab Bom ", one for "LAB NOVO".
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_FABRICANTE")).toInt(), 2);
    // Type 2 holds the table's own code and type 1 the barcode, as the list of codes checked below
    // shows.
    const int dipirona = amb.valor(QStringLiteral("SELECT ID_MERCADORIA FROM EST_CODIGOMERCADORIA WHERE CODTIPOCODIGOMERCADORIA = 2 "
                                                  "AND CODIGO = '1001'")).toInt();
    // The prices are compared as whole cents (12.50 gives 1250), so the text does not depend on
    // the decimals of the columns. The sale price comes from MED_PCO1, and both cost and inventory
    // price from MED_PLA1. The description is name, blank and presentation, all in capitals.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT DESCRICAO || '|' || CAST(PRECOVENDA * 100 AS INTEGER) || '|' || CAST(PRECOCUSTO * 100 AS "
                                       "INTEGER) || '|' || CAST(PRECOINVENTARIO * 100 AS INTEGER) || '|' || DTREMARCACAOVENDA || '|' || CODCST "
                                       "FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                        {dipirona}).toString(),
              QStringLiteral("DIPIRONA 500MG CX 10 COMP|1250|840|840|2026-03-01|000"));
    // The last part is the length stored with each code: 13 digits for the barcode, 4 for "1001".
    // The inner ORDER BY fixes the order in which LIST joins the rows.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(CODTIPOCODIGOMERCADORIA || ':' || CODIGO || ':' || TAMANHO, ',') FROM "
                                       "(SELECT * FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ? ORDER BY CODTIPOCODIGOMERCADORIA)"),
                        {dipirona}).toString(),
              QStringLiteral("1:7891234567895:13,2:1001:4"));
    // "GEN" becomes S, the control letter "O" becomes C, and the list letter "N" stays N. The
    // presentation keeps its own case here, unlike in the description.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT GENERICO || TIPOPRECO || TIPOLISTA || '|' || APRESENTACAO || '|' || PRINCIPIO "
                                       "FROM EST_MERCADORIA_FARMA WHERE ID_MERCADORIA = ?"),
                        {dipirona}).toString(),
              QStringLiteral("SCN|cx 10 comp|DIPIRONA"));
    // Joins by the code 1002 to reach its product, then counts all the codes of that product: only
    // its own code is there, hence 1.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT F.TIPOPRECO || ':' || (SELECT COUNT(*) FROM EST_CODIGOMERCADORIA C WHERE "
                                       "C.ID_MERCADORIA = F.ID_MERCADORIA) FROM EST_MERCADORIA_FARMA F JOIN EST_CODIGOMERCADORIA A "
                                       "ON A.ID_MERCADORIA = F.ID_MERCADORIA AND A.CODIGO = '1002'")).toString(),
              QStringLiteral("N:1"));   // "X" is stored "N"; no barcode row without a barcode
    // One grade row per product, also after 1001 and 1002 went through the import twice.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIAGRADE WHERE CODGRADE = 1")).toInt(), 3);

    // A rerun with new prices only updates: no product, code or pharmacy row more; an empty
    // validity date keeps the date the product had.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DTREMARCACAOVENDA = '2026-01-10' WHERE DESCRICAO STARTING 'AMOXICILINA'"));
    // 1004 is left out on purpose: a product the new table does not name has to stay, so the count
    // of products remains 3.
    amb.tabela({{"1001", "DIPIRONA 500MG", "cx 10 comp", "13.00", "8.90", "20260401", "LAB BOM", "7891234567895", "GEN", "DIPIRONA", "N", "O"},
                {"1002", "AMOXICILINA", "susp 60ml", "31.00", "21.00", "", "Lab Bom ", "", "", "AMOXICILINA", "P", "X"}});
    importa(0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA")).toInt(), 3);
    // Two codes for 1001, one for 1002 and two for 1004, as before the rerun.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_CODIGOMERCADORIA")).toInt(), 5);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA_FARMA")).toInt(), 3);
    EXPECT_DOUBLE_EQ(amb.valor(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {dipirona}).toDouble(), 13);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT DTREMARCACAOVENDA FROM EST_MERCADORIA WHERE DESCRICAO STARTING 'AMOXICILINA'")).toDate(),
              QDate(2026, 1, 10));

    // Without the file: the message names the folder typed, nothing is imported.
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The folder typed takes the place of the proposed one, and the message must show it as
        // typed, not as the mapped path of the test machine.
        t.digita(QStringLiteral("edtPasta"), QStringLiteral("c:\\Outra"));
        t.clica(QStringLiteral("BitBtn1"));
        t.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Importar Tabela")});
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Arquivo não encontrado!\n\nc:\\Outra\\tabela.dbf"));
}

// A code met twice in one table: the first record creates the product, the second changes it; a
// record without a code is always a new product; the new products take consecutive keys.
TEST(ImportacoesEstoque, TabelaDaFarmaciaComCodigoRepetidoAlteraOQueCriou)
{
    AmbienteFarma amb;
    // Expected in order: new, new, changed, new. The third record finds the product the first one
    // created within the same run.
    amb.tabela({{"2001", "ASPIRINA", "10 comp", "5.00", "3.00", "", "LAB A", "", "", "", "", ""},
                {"", "SEM CODIGO", "", "1.00", "1.00", "", "LAB A", "", "", "", "", ""},
                {"2001", "ASPIRINA C", "10 comp", "6.00", "3.50", "", "LAB A", "", "", "", "", ""},
                {"2002", "BUSCOPAN", "20 comp", "9.00", "6.00", "", "LAB B", "", "", "", "", ""}});
    QStringList log;
    // Called without the window, so the counts and the log can be checked directly; the callback
    // gets one line per record.
    const ImportacaoFarma::Resultado r = ImportacaoFarma::Importa(amb.pasta, 0, [&](const QString& l) { log << l; });
    EXPECT_EQ(r.incluidas, 3);
    EXPECT_EQ(r.alteradas, 1);
    // An empty code leaves its place in the line empty, which gives the two blanks after
    // "Inserindo:".
    EXPECT_EQ(log, QStringList({QStringLiteral("Inserindo: 2001 - ASPIRINA"), QStringLiteral("Inserindo:  - SEM CODIGO"),
                                QStringLiteral("Editando.: 2001 - ASPIRINA C"), QStringLiteral("Inserindo: 2002 - BUSCOPAN")}));
    // The first product carries the name and price of the third record. "SEM CODIGO " ends in a
    // blank because the one between name and presentation is written even when the presentation is
    // empty.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(D, ',') FROM (SELECT M.DESCRICAO || ':' || M.PRECOVENDA AS D FROM EST_MERCADORIA M "
                                       "ORDER BY M.ID_MERCADORIA)")).toString(),
              QStringLiteral("ASPIRINA C 10 COMP:6.00,SEM CODIGO :1.00,BUSCOPAN 20 COMP:9.00"));
    // Three products with consecutive keys span 2, so the record that only changed a product used
    // up no key.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT MAX(ID_MERCADORIA) - MIN(ID_MERCADORIA) FROM EST_MERCADORIA")).toInt(), 2);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_CODIGOMERCADORIA WHERE CODIGO = '2001'")).toInt(), 1);
}

// A new product's prices are written as a change of it writes them (the rerun's): rerunning the
// same table changes none, whatever places the table's numbers have.
TEST(ImportacoesEstoque, TabelaDaFarmaciaDeNovoNaoMudaOsPrecos)
{
    AmbienteFarma amb;
    std::vector<std::vector<QString>> registros;
    int codigo = 8000;
    // 8.405 and 1.015 end on half a cent, where rounding a decimal and rounding a binary number
    // can give different cents; 99999.995 also carries into the next thousand when rounded up. If
    // creating and changing rounded differently, such values would show it.
    for (const char* custo : {"0.29", "8.405", "1.015", "2.34567891", "0.000000005", "99999.995"})
        registros.push_back({QString::number(++codigo), QStringLiteral("REMEDIO"), "", custo, custo, "", "", "", "", "", "", ""});
    amb.tabela(registros);
    // Ordered by key, so the two lists compare product by product.
    const QString precos = QStringLiteral("SELECT LIST(P, ',') FROM (SELECT PRECOVENDA || ':' || PRECOCUSTO || ':' || PRECOMEDIO || ':' || "
                                          "PRECOCOMPRA || ':' || PRECOINVENTARIO AS P FROM EST_MERCADORIA ORDER BY ID_MERCADORIA)");
    EXPECT_EQ(ImportacaoFarma::Importa(amb.pasta, 0, [](const QString&) {}).incluidas, 6);
    const QString novos = amb.valor(precos).toString();
    // Six changes prove that the second run took the updating path and skipped none; otherwise
    // equal prices would mean nothing.
    EXPECT_EQ(ImportacaoFarma::Importa(amb.pasta, 0, [](const QString&) {}).alteradas, 6);
    EXPECT_EQ(amb.valor(precos).toString(), novos);
}

// A new product refused in the middle of a packet, after its row and codes went in: nothing of it
// is left (nor the manufacturer it met first), the records before it are, and the user reads the
// text the database gives for the refused row itself.
TEST(ImportacoesEstoque, RegistroRecusadoNaTabelaDaFarmaciaEncerraSemDesfazerOsAnteriores)
{
    // With "LAB" the refused record uses a manufacturer that earlier records already stored; with
    // "LAB NOVO" it is the first to name it. The environment is built anew in each pass, so the
    // counts start from nothing.
    for (const char* laboratorio : {"LAB", "LAB NOVO"}) {
        SCOPED_TRACE(laboratorio);
        AmbienteFarma amb;
        // The database refuses the pharmacy row of one medicine, after its product and codes went in.
        amb.executa(QStringLiteral("CREATE EXCEPTION E_TESTE_FARMA 'apresentação recusada'"));
        amb.executa(QStringLiteral("CREATE TRIGGER TESTE_FARMA_RECUSA FOR EST_MERCADORIA_FARMA BEFORE INSERT AS BEGIN "
                                   "IF (NEW.APRESENTACAO = 'recusada') THEN EXCEPTION E_TESTE_FARMA; END"));
        QString recusa;
        try {
            // Provokes the refusal directly to get the database's own text, which is then expected
            // word for word inside the import's message. The row is refused, so it adds nothing to
            // the counts below.
            ExecutaSql(dmSYS->SQLConn, QStringLiteral("INSERT INTO EST_MERCADORIA_FARMA (ID_MERCADORIA, APRESENTACAO) VALUES (1, 'recusada')"));
        } catch (const std::runtime_error& e) {
            recusa = QString::fromUtf8(e.what());
        }
        // Without this text the comparison below would prove nothing, so the test stops here if
        // the trigger did not refuse.
        ASSERT_FALSE(recusa.isEmpty());
        std::vector<std::vector<QString>> registros;
        // More records than one commit takes, the refused one in the second packet.
        for (int i = 1; i <= 620; ++i)
            registros.push_back({QString::number(5000 + i), QStringLiteral("REMEDIO %1").arg(i), i == 600 ? "recusada" : "cx",
                                 "10.00", "5.00", "", i == 600 ? laboratorio : "LAB", QString::number(7890000000000LL + i), "", "", "", "M"});
        amb.tabela(registros);
        try {
            ImportacaoFarma::Importa(amb.pasta, 0, [](const QString&) {});
            // Reached only if the import returns normally, which would mean the refused record was
            // accepted.
            ADD_FAILURE() << "o registro recusado passou";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("O registro 5600 - REMEDIO 600 não foi importado:\n") + recusa);
        }
        // The 599 before it are there whole; nothing of it or after it.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA")).toInt(), 599);
        // The last record before the refused one, in the same packet, has to be stored with its
        // full description.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA WHERE DESCRICAO = 'REMEDIO 599 CX'")).toInt(), 1);
        // Each product has two codes, its own and the barcode: 1198 rows.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_CODIGOMERCADORIA")).toInt(), 2 * 599);
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA_FARMA")).toInt(), 599);
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIAGRADE")).toInt(), 599);
        // "LAB" alone in both passes: the new manufacturer goes together with its record, the
        // known one stays.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(NOME) FROM EST_FABRICANTE")).toString(), QStringLiteral("LAB"));
    }
}

// A code the register gives to two products (typed by hand on both): the table's record updates
// the lower one only, whatever order the rows were written in.
TEST(ImportacoesEstoque, TabelaDaFarmaciaAlteraAMenorMercadoriaDoCodigo)
{
    AmbienteFarma amb;
    // The lowest key is neither the first nor the last row written, so picking by storage order
    // would choose 7.
    for (const int id : {7, 3, 5}) {
        amb.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA) VALUES (?, 'ANTIGA', 1)"), {id});
        // Products 7 and 3 share the code 2001. Product 5 has another code, so it has to stay as
        // it is although its key lies between theirs.
        amb.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                                   "VALUES (?, ?, 2, ?)"),
                    {id, id, id == 5 ? QStringLiteral("3001") : QStringLiteral("2001")});
    }
    amb.tabela({{"2001", "CAPTOPRIL", "25mg", "4.00", "2.00", "", "", "", "", "", "", ""}});
    const auto r = ImportacaoFarma::Importa(amb.pasta, 0, [](const QString&) {});
    EXPECT_EQ(r.alteradas, 1);
    EXPECT_EQ(r.incluidas, 0);
    // Only product 3 has the new name and price; 7 keeps its old ones although it has the same
    // code.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || DESCRICAO || ':' || CAST(PRECOVENDA AS INTEGER), ',') FROM "
                                       "(SELECT * FROM EST_MERCADORIA ORDER BY ID_MERCADORIA)")).toString(),
              QStringLiteral("3:CAPTOPRIL 25MG:4,5:ANTIGA:1,7:ANTIGA:1"));
}

// The register's codes are looked up for the whole table: a code stored with blanks at its end is
// the table's code, and a product a record creates is changed by a record of a later packet. The
// product already there has a key far above those the import draws.
TEST(ImportacoesEstoque, TabelaDaFarmaciaAchaOCodigoComBrancosNoFimEOCriadoEmOutroPacote)
{
    AmbienteFarma amb;
    amb.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA) VALUES (90000, 'ANTIGA', 1)"));
    amb.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                               "VALUES (90000, 90000, 2, '4001  ')"));
    std::vector<std::vector<QString>> registros;
    for (int i = 1; i <= 520; ++i) {
        // Records 1 and 510 share code 7000 and record 2 has the code already in the register. The
        // others run from 6003 to 6520, so they meet neither of these.
        const QString codigo = i == 1 || i == 510 ? QStringLiteral("7000") : i == 2 ? QStringLiteral("4001") : QString::number(6000 + i);
        registros.push_back({codigo, QStringLiteral("REMEDIO %1").arg(i), "", "10.00", "5.00", "", "LAB", "", "", "", "", ""});
    }
    amb.tabela(registros);
    const auto r = ImportacaoFarma::Importa(amb.pasta, 0, [](const QString&) {});
    // Of 520 records, number 2 changes the old product and number 510 changes the one made by
    // number 1, which leaves 518 new.
    EXPECT_EQ(r.incluidas, 518);
    EXPECT_EQ(r.alteradas, 2);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = 90000")).toString(), QStringLiteral("REMEDIO 2 "));
    // One name only: had record 510 created a second product, LIST would return both.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(M.DESCRICAO) FROM EST_CODIGOMERCADORIA C JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = "
                                       "C.ID_MERCADORIA WHERE C.CODTIPOCODIGOMERCADORIA = 2 AND C.CODIGO = '7000'")).toString(),
              QStringLiteral("REMEDIO 510 "));
    // The 518 new products and the one that was there before.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA")).toInt(), 519);
}

// A refused change ends the run with the records before it kept, and nothing of it left: also the
// manufacturer it met first, written before the product's change was refused.
TEST(ImportacoesEstoque, AlteracaoRecusadaNaTabelaDaFarmaciaNaoDeixaNadaDoRegistro)
{
    for (const char* laboratorio : {"LAB", "LAB NOVO"}) {
        SCOPED_TRACE(laboratorio);
        AmbienteFarma amb;
        // The codes 3001 to 3003 match the records of the table, so each record is a change of a
        // product already there.
        for (const int id : {1, 2, 3}) {
            amb.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA) VALUES (?, 'ANTIGA', 1)"), {id});
            amb.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                                       "VALUES (?, ?, 2, ?)"),
                        {id, id, QString::number(3000 + id)});
        }
        amb.executa(QStringLiteral("CREATE EXCEPTION E_TESTE_FARMA 'alteração recusada'"));
        // The trigger acts on updates only, so the products inserted above are not affected, and
        // it picks its record by the new description.
        amb.executa(QStringLiteral("CREATE TRIGGER TESTE_FARMA_RECUSA FOR EST_MERCADORIA BEFORE UPDATE AS BEGIN "
                                   "IF (NEW.DESCRICAO STARTING 'RECUSADA') THEN EXCEPTION E_TESTE_FARMA; END"));
        // The refused record stands in the middle: the first shows what is kept, the third that
        // the run ends at the refusal.
        amb.tabela({{"3001", "PRIMEIRA", "", "2.00", "1.00", "", "LAB", "", "", "", "", ""},
                    {"3002", "RECUSADA", "", "2.00", "1.00", "", laboratorio, "", "", "", "", ""},
                    {"3003", "TERCEIRA", "", "2.00", "1.00", "", "LAB", "", "", "", "", ""}});
        try {
            ImportacaoFarma::Importa(amb.pasta, 0, [](const QString&) {});
            ADD_FAILURE() << "o registro recusado passou";
        } catch (const std::runtime_error& e) {
            const QString texto = QString::fromUtf8(e.what());
            // The start and the reason are checked apart, because the database may put text of its
            // own around the message of the exception.
            EXPECT_TRUE(texto.startsWith(QStringLiteral("O registro 3002 - RECUSADA não foi importado:\n"))) << e.what();
            EXPECT_TRUE(texto.contains(QStringLiteral("alteração recusada"))) << e.what();
        }
        // Product 3 keeps its old description though its own record would have been accepted,
        // since the run never reaches it.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(D, ',') FROM (SELECT ID_MERCADORIA || ':' || DESCRICAO AS D FROM EST_MERCADORIA "
                                           "ORDER BY ID_MERCADORIA)")).toString(),
                  QStringLiteral("1:PRIMEIRA ,2:ANTIGA,3:ANTIGA"));
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(NOME) FROM EST_FABRICANTE")).toString(), QStringLiteral("LAB"));
    }
}

TEST(ImportacoesEstoque, PlanilhaNCMAlteraPisCofinsSoDosCodigosNCM)
{
    // The three cases are: dots taken out, a seven-digit text filled to eight with a zero in
    // front, and a blank cell giving an empty text.
    EXPECT_EQ(ImportacaoNCM::NCMDaCelula(QStringLiteral("8708.99.90")), QStringLiteral("87089990"));
    EXPECT_EQ(ImportacaoNCM::NCMDaCelula(QStringLiteral("2106909")), QStringLiteral("02106909"));   // the chapter's zero back
    EXPECT_EQ(ImportacaoNCM::NCMDaCelula(QStringLiteral("  ")), QString());

    AmbienteMovimento amb;
    const int tipoNcm = amb.tipoCodigo(QStringLiteral("NCM"));
    const int tipoBarras = amb.tipoCodigo(QStringLiteral("BARRAS"));
    // Tells the import which type of code is the NCM; without it the product with the same digits
    // as a barcode could not be told apart.
    amb.parametro(QStringLiteral("ES_CODIGO_NCM"), QString::number(tipoNcm));
    // Both tables get code 1, where the products start, and code 4, which the import assigns.
    for (int codigo : {1, 4}) {
        amb.executa(QStringLiteral("INSERT INTO EST_PIS (CODPIS) VALUES (?)"), {codigo});
        amb.executa(QStringLiteral("INSERT INTO EST_COFINS (CODCOFINS) VALUES (?)"), {codigo});
    }
    const int pecas = amb.mercadoria(QStringLiteral("PASTILHA DE FREIO"));
    const int leite = amb.mercadoria(QStringLiteral("LEITE EM PO"));
    // The NCM's digits are in the name as well as in the barcode, so a search by either would
    // wrongly change this product.
    const int outra = amb.mercadoria(QStringLiteral("CAIXA 87089990"));
    amb.codigo(pecas, tipoNcm, QStringLiteral("87089990"));
    amb.codigo(leite, tipoNcm, QStringLiteral("04021010"));
    amb.codigo(outra, tipoBarras, QStringLiteral("87089990"));   // same text, not an NCM code
    // All three start at 1 and 1, so a pair of 4s at the end can only come from the import.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODPIS = 1, CODCOFINS = 1"));

    // The workbook: a heading, an NCM with dots, one typed as a number (its leading zero lost).
    const QString arquivo = QDir(Caminhos::mapeia(QStringLiteral("C:\\Temp"))).filePath(QStringLiteral("ncm.xlsx"));
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // The library takes a path in bytes, hence the conversion. Rows and columns in the calls below
    // count from 0.
    lxw_workbook* wb = workbook_new(arquivo.toLocal8Bit().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "NCM", nullptr);
    worksheet_write_string(ws, 0, 1, "Descrição", nullptr);
    worksheet_write_string(ws, 1, 0, "8708.99.90", nullptr);
    // Stored as a true number, which has no leading zero: the cell holds 4021010 and the import
    // has to get back to 04021010.
    worksheet_write_number(ws, 2, 0, 4021010, nullptr);
    worksheet_write_string(ws, 2, 2, "leite", nullptr);
    // The file is written only when the workbook is closed, so it cannot be read before this.
    // Closing also frees `wb` and `ws`.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    const auto linhas = LeitorPlanilha::PrimeiraPlanilha(arquivo);
    ASSERT_EQ(linhas.size(), 3u);
    // The heading has two cells but comes back with three, as every row is filled up to the widest
    // one.
    EXPECT_EQ(linhas[0], (QStringList{"NCM", "Descrição", ""}));
    // The number comes back as plain digits, and the empty column in the middle keeps its place so
    // that "leite" stays third.
    EXPECT_EQ(linhas[2], (QStringList{"4021010", "", "leite"}));

    PrincipalTeste principal(amb);
    // Takes the dialog itself instead of a script on a Tela, because LePlanilhaNCM belongs to the
    // window's own class.
    amb.dialogos.naJanela([&](QDialog& d) {
        Tela t(&d);
        // The file dialog's choice, handed to the reader as the button does.
        EXPECT_TRUE(dynamic_cast<TformListaNCM&>(d).LePlanilhaNCM(arquivo));
        // The grid shows the cells as read, dots included; the codes are put in their eight-digit
        // form only when the button starts the conversion.
        EXPECT_EQ(t.coluna(QStringLiteral("StringGrid1"), QStringLiteral("1")), (QStringList{"NCM", "8708.99.90", "4021010"}));
        t.clica(QStringLiteral("BitBtn1"));
        EXPECT_EQ(t.texto(QStringLiteral("pnMsg")), QStringLiteral("Processo finalizado"));
        // The heading "NCM" is in the grid but has no line here: it holds no code, so it is passed
        // over. Each code is followed by the products it changed.
        EXPECT_EQ(t.texto(QStringLiteral("Memo1")).split(QLatin1Char('\n')),
                  (QStringList{"Buscando mercadorias no NCM:87089990",
                               QStringLiteral("Alterando PIS/CONFINS da Mercadoria: ID=%1 Descrição: PASTILHA DE FREIO").arg(pecas),
                               "Buscando mercadorias no NCM:04021010",
                               QStringLiteral("Alterando PIS/CONFINS da Mercadoria: ID=%1 Descrição: LEITE EM PO").arg(leite)}));
        t.tecla(Qt::Key_Escape);
        return 0;
    });
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Importar  Tabela NCM - PIS/CONFINS")});
    // PIS and COFINS are joined, so "44" means both changed and "11" that the product with the
    // barcode kept both.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || CODPIS || CODCOFINS, ',') FROM "
                                       "(SELECT * FROM EST_MERCADORIA ORDER BY ID_MERCADORIA)")).toString(),
              QStringLiteral("%1:44,%2:44,%3:11").arg(pecas).arg(leite).arg(outra));

    // A file that is no workbook: the message, the grid as it was.
    QFile falsa(QDir(Caminhos::mapeia(QStringLiteral("C:\\Temp"))).filePath(QStringLiteral("falsa.xlsx")));
    ASSERT_TRUE(falsa.open(QIODevice::WriteOnly));
    falsa.write("não sou uma planilha");
    // Closed before reading, so the text is on disk and the refusal comes from the content, not
    // from an empty file.
    falsa.close();
    EXPECT_THROW(LeitorPlanilha::PrimeiraPlanilha(falsa.fileName()), std::runtime_error);
}

TEST(ImportacoesEstoque, PlanilhaNCMAlteraMaisDeUmPacoteDeMercadorias)
{
    AmbienteMovimento amb;
    const int tipoNcm = amb.tipoCodigo(QStringLiteral("NCM"));
    amb.parametro(QStringLiteral("ES_CODIGO_NCM"), QString::number(tipoNcm));
    for (int codigo : {1, 4}) {
        amb.executa(QStringLiteral("INSERT INTO EST_PIS (CODPIS) VALUES (?)"), {codigo});
        amb.executa(QStringLiteral("INSERT INTO EST_COFINS (CODCOFINS) VALUES (?)"), {codigo});
    }
    // 450 products on two NCMs (one stored with blanks at the end), 30 on a third left out.
    amb.executa(QStringLiteral("EXECUTE BLOCK (T INTEGER = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 480) DO BEGIN "
                               "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODPIS, CODCOFINS) VALUES (:I, 'P' || :I, 1, 1); "
                               "INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                               "VALUES (:I, :I, :T, IIF(:I <= 300, '22021000', IIF(:I <= 450, '04021010  ', '11111111'))); "
                               "I = I + 1; END END"),
                {tipoNcm});
    // Three rows of one cell each: one with dots, one without its leading zero, one empty. The
    // empty row is not counted, so two NCMs remain.
    const auto r = ImportacaoNCM::Converte({{QStringLiteral("2202.10.00")}, {QStringLiteral("4021010")}, {QString()}},
                                           [](const QString&) {});
    EXPECT_EQ(r.ncms, 2);
    // The 300 and the 150 products of the two NCMs, counted over both searches.
    EXPECT_EQ(r.mercadorias, 450);
    // Gives each pair of codes once, with the number of products that have it: 30 untouched and
    // 450 changed. A packet left out would appear as a larger first number.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(DISTINCT CODPIS || CODCOFINS || ':' || (SELECT COUNT(*) FROM EST_MERCADORIA M "
                                       "WHERE M.CODPIS = E.CODPIS)) FROM EST_MERCADORIA E"))
                  .toString(),
              QStringLiteral("11:30,44:450"));
}

TEST(ImportacoesEstoque, LembreteDeServicoAbreOLinkCodificado)
{
    AmbienteMovimento amb;
    QList<QUrl> abertos;
    // Records the addresses instead of starting a browser; returning true tells the caller that
    // the link was opened.
    Links::defineAbridor([&](const QUrl& u) {
        abertos << u;
        return true;
    });
    // The schedules are placed around the server's date, not the machine's, so a difference
    // between the two does not move them out of the month.
    const QDate hoje = DataServidor();
    const int cliente = amb.sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
    // The name has an apostrophe, an accent and "&", each of which has to survive in the link. The
    // doubled apostrophe is the SQL form of a single one.
    amb.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, NOME, TIPO, PESSOA) VALUES (?, 'JOSÉ D''ÁVILA & FILHOS', 'C', 'F')"), {cliente});
    amb.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME) VALUES (1, 'TROCA DE ÓLEO')"));
    const int tipo = amb.tipoNota(QStringLiteral("OS"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("S"));
    const int os = amb.movimento(QStringLiteral("3"), tipo, 0, QString(), cliente);
    const int semCliente = amb.movimento(QStringLiteral("3"), tipo);
    // The service date is fixed at 10 June 2026, the day named in the message; `dia` is the
    // scheduled date that decides whether the row is listed.
    auto agenda = [&](int id, int mov, const QDate& dia, const char* celular) {
        amb.executa(QStringLiteral("INSERT INTO ENS_SERVICO_AGENDADO (ID_SERVICO_AGENDADO, CODENSSERVICO, DATA_SERVICO, DATA_AGENDAMENTO, "
                                   "CELULAR_CLIENTE, ZAP, ID_MOVIMENTO, PLACA, MARCA, MODELO, KM_ATUAL, STATUS) "
                                   "VALUES (?, 1, '2026-06-10', ?, ?, 'N', ?, 'ABC1D23', 'FIAT', 'UNO #2', 1000, 'X')"),
                    {id, dia, QLatin1String(celular), mov});
    };
    // The last and the first day of the current month, so both ends of the period are tested. The
    // later one is inserted first, so the order of the list is not simply that of the keys.
    agenda(1, os, QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), "31988887777");
    agenda(2, os, QDate(hoje.year(), hoje.month(), 1), "31 98888666");
    agenda(3, os, QDate(hoje.year(), hoje.month(), 1).addDays(-1), "31900000000");   // last month
    agenda(4, semCliente, hoje, "31911111111");                                      // no customer: not listed

    PrincipalTeste principal(amb);
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Two of the four schedules are listed, the one for the first day of the month on top.
        EXPECT_EQ(t.coluna(QStringLiteral("dbGridAgendamentoServicos"), QStringLiteral("Telefone")),
                  (QStringList{"31 98888666", "31988887777"}));
        // Rows count from 0, so this picks the second one, with the phone 31988887777.
        t.clicaCelula(QStringLiteral("dbGridAgendamentoServicos"), 1, QStringLiteral("Cliente"));
        t.clica(QStringLiteral("spEnviarWhatsApp"));
        t.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Serviços"), QStringLiteral("Agendamento de Serviços")});
    // Stops here if no link was opened, since the next line reads the first one.
    ASSERT_EQ(abertos.size(), 1) << amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    const QUrl& link = abertos[0];
    EXPECT_EQ(link.scheme(), QStringLiteral("https"));
    EXPECT_EQ(link.path(), QStringLiteral("/send"));
    // The encoded form is needed to see how each character was written; a decoded query would hide
    // whether "&" was escaped.
    const QString consulta = link.query(QUrl::FullyEncoded);
    // The stored number gets 55 in front. "&" becomes %26 and the slashes of the date %2F.
    EXPECT_TRUE(consulta.startsWith(QStringLiteral("phone=5531988887777&text=Ol%C3%A1%20Sr%28a%29JOS%C3%89%20D%27%C3%81VILA%20%26%20FILHOS%2C%20no%20dia%2010%2F06%2F2026")))
        << consulta.toStdString();
    EXPECT_TRUE(consulta.endsWith(QStringLiteral("&source=&data="))) << consulta.toStdString();
    // Customer data cannot add parameters: "&" and "#" stay inside the text.
    const QUrlQuery q(link);
    // Decoding the text gives back exactly what Mensagem builds from the same data, so nothing is
    // lost or encoded twice on the way.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
              LembreteServico::Mensagem({QStringLiteral("JOSÉ D'ÁVILA & FILHOS"), QStringLiteral("TROCA DE ÓLEO"), QStringLiteral("FIAT"),
                                          QStringLiteral("UNO #2"), QStringLiteral("ABC1D23"), QString(), QDate(2026, 6, 10)}));
    // phone, text, source and data. An unescaped "&" in the name would make a fifth.
    EXPECT_EQ(q.queryItems().size(), 4);
    // Checks the wording itself, since the comparison above uses Mensagem on both sides. The empty
    // sixth value leaves no trace in the text.
    EXPECT_EQ(LembreteServico::Mensagem({QStringLiteral("ANA"), QStringLiteral("TROCA"), QStringLiteral("FIAT"), QStringLiteral("UNO"),
                                         QStringLiteral("AAA0000"), QString(), QDate(2026, 6, 10)}),
              QStringLiteral("Olá Sr(a)ANA, no dia 10/06/2026 você realizou um serviço de TROCA, no seu veículo FIAT UNO Placa:AAA0000 "
                             "esta na hora de realizar esta manutenção, deseja agendar agora?"));
    // A send address that is not https opens nothing.
    EXPECT_FALSE(LembreteServico::Link(QStringLiteral("http://exemplo/send"), {}).isValid());
    // The recorder refers to the local `abertos`, so it has to be taken out before that list
    // ceases to exist.
    Links::defineAbridor({});
}
