/*
 * Checks fixed-width billing records from the single field up to the file on disk. A small layout
 * shared by the record tests is filled by a chain of setters and turned into one line, so a test
 * can change one field of a valid record and look at the new line or the exception. The remaining
 * tests cover the checks a layout makes on its own table, rates rounded to cents, and the writing
 * of a generated remittance to a folder.
 */
#include "Amostras.h"

#include "finance/cobranca/RegistroFixo.h"
#include "finance/cobranca/RemessaBradesco.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Cobranca;
using F = Formato;

namespace {

const Leiaute& exemplo()
{
    // Positions count from 1 and include both ends, so nome at 2 to 6 holds five characters and
    // the whole record 35. The static is built once and lives as long as the program, so a record
    // made from the returned reference does not outlast its layout.
    static const Leiaute l("exemplo", {
        {"tipo", 1, 1, F::Fixo, "1"},
        {"nome", 2, 6, F::A},
        {"nomeM", 7, 11, F::AM},
        {"z", 12, 15, F::Z},
        {"n", 16, 19, F::N},
        {"v", 20, 25, F::V},
        {"bruto", 26, 27, F::Bruto},
        {"data", 28, 33, F::DDMMAA},
        {"fim", 34, 35, F::Zeros},
    });
    return l;
}

Registro cheio()
{
    Registro r(exemplo());
    r.texto("nome", "ab").texto("nomeM", "ção").texto("z", "7").numero("n", 42).valor("v", Currency::deCentavos(1234))
        .texto("bruto", "X").data("data", {2025, 2, 22});
    return r;
}

} // namespace

TEST(RegistroFixo, CamposCortadosOuPreenchidosSemDeslocarOsSeguintes)
{
    // Field by field: 1, ab padded to five, CAO padded to five, 0007, 0042, 001234 in cents, X
    // with one blank, 220225, and 00, which no setter supplied.
    EXPECT_EQ(cheio().linha(), "1ab   CAO  00070042001234X 22022500");
    // Longer texts are cut; a value never moves the fields after it.
    EXPECT_EQ(cheio().texto("nome", "abcdefgh").texto("z", "123456").linha(), "1abcdeCAO  12340042001234X 22022500");
    // A line break in a name would split the record: it becomes a blank.
    EXPECT_EQ(cheio().texto("nome", "a\r\nb").linha().mid(1, 5), "a  b ");
}

TEST(RegistroFixo, ValoresQueNaoCabemSaoRecusados)
{
    EXPECT_THROW(cheio().numero("n", 12345), ErroLeiaute);
    EXPECT_THROW(cheio().numero("n", -1), ErroLeiaute);
    EXPECT_THROW(cheio().valor("v", Currency::deCentavos(1000000)), ErroLeiaute);
    EXPECT_THROW(cheio().texto("bruto", "XYZ"), ErroLeiaute);
    EXPECT_THROW(cheio().data("data", QDate()), ErroLeiaute);
    // A forgotten field and a wrong kind of value are faults of the writer.
    EXPECT_THROW(Registro(exemplo()).linha(), std::logic_error);
    EXPECT_THROW(cheio().numero("nome", 1), std::logic_error);
    EXPECT_THROW(cheio().texto("inexistente", ""), std::logic_error);
}

TEST(RegistroFixo, TabelasComBuracoOuSobreposicaoNaoConstroem)
{
    // Position 3 belongs to no field here and to two fields in the next table; the last table
    // gives a two-character literal three positions.
    EXPECT_THROW(Leiaute("buraco", {{"a", 1, 2, F::A}, {"b", 4, 5, F::A}}), std::logic_error);
    EXPECT_THROW(Leiaute("sobreposto", {{"a", 1, 3, F::A}, {"b", 3, 5, F::A}}), std::logic_error);
    EXPECT_THROW(Leiaute("literal", {{"a", 1, 3, F::Fixo, "AB"}}), std::logic_error);
}

TEST(RegistroFixo, ArredondamentoETaxas)
{
    struct Caso { const char* valor; const char* taxa; int64_t divisor; int64_t centavos; };
    const Caso casos[] = {
        {"150", "0,033", 100, 5},         // 0,0495
        {"1234.56", "0,5", 100, 617},     // 6,1728
        {"100", "0.033", 100, 3},
        {"0.25", "10", 100, 2},           // 0,025: tie to the even cent
        {"0.35", "10", 100, 4},           // 0,035: tie to the even cent
        {"100", "2", 1, 20000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(Taxa::deTexto(c.taxa).centavosDe(*Currency::deTexto(c.valor), c.divisor), c.centavos);
    }
    // Raw units are ten-thousandths, so 1250 is exactly 12.5 cents and goes to the even 12, while
    // 1350 goes up to the even 14.
    EXPECT_EQ(centavosPar(Currency::deRaw(1250)), 12);     // 0,125
    EXPECT_EQ(centavosPar(Currency::deRaw(1350)), 14);     // 0,135
    EXPECT_THROW(Taxa::deTexto("abc"), ErroLeiaute);
    EXPECT_THROW(Taxa::deTexto(""), ErroLeiaute);
    EXPECT_THROW(Taxa::deTexto("-1"), ErroLeiaute);
    EXPECT_EQ(TiraAcentos("Conceição º"), "CONCEICAO .");
}

TEST(GravaArquivos, SoNomeFinalCompletoENuncaPorCimaQuandoPedido)
{
    QTemporaryDir pasta;
    ParametrosBradesco p;
    p.carteira = 9; p.agencia = "01234"; p.cc = "1"; p.nossoNum = 1;
    const Remessa r = GeraRemessaBradesco(p, Amostras::lote(""), {"01", "", false, {2024, 6, 5}});
    gravaArquivos(r, pasta.path(), false);
    QFile f(QDir(pasta.path()).filePath("CB0506.REM"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), r.arquivos[0].conteudo);
    try {
        // The file from the first call is still in the folder and false forbids replacing it, so
        // here a normal return is the failure.
        gravaArquivos(r, pasta.path(), false);
        ADD_FAILURE() << "um arquivo existente não pode ser substituído";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Arquivo já existente: "));
    }
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);   // no temporary left
    EXPECT_THROW(gravaArquivos(r, pasta.path() + "/nao-existe"), std::runtime_error);
}
