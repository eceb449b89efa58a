// The CT-e text file of the outside issuing program, record by record as its layout gives them.
#include "verticals/freight/ArquivoCte.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Frete;

namespace {

// Sample data whose values differ from what the record layout takes, so the expected lines below
// prove the clean-up: accents are dropped, letters go to upper case, and punctuation leaves the
// document numbers, postcode and phone, as in "(41) 3333-4444" becoming 4133334444.
DadosCte dados()
{
    DadosCte d;
    d.numero = 4521;
    d.cfop = QStringLiteral("5353");
    d.natureza = QStringLiteral("Prestação de serviço de transporte");
    d.data = QDate(2026, 3, 2);
    d.emitente = {QStringLiteral("11.222.333/0001-81"), QStringLiteral("J"), QStringLiteral("123.456.789"), QStringLiteral("Transportes Rápido Ltda"),
                  QStringLiteral("Rápido"), QStringLiteral("Rua das Flores"), QStringLiteral("100"), QString(), QStringLiteral("Centro"),
                  QStringLiteral("4106902"), QStringLiteral("Curitiba"), QStringLiteral("80000-000"), QStringLiteral("PR"),
                  QStringLiteral("(41) 3333-4444")};
    // The pipe is the file's field separator, so inside a name it must become a space: "Indústria
    // | Modelo" ends as INDUSTRIA and MODELO with three spaces between. The empty house number
    // comes out as S/N.
    d.remetente = {QStringLiteral("44555666000177"), QStringLiteral("J"), QStringLiteral("9988"), QStringLiteral("Indústria | Modelo"),
                   QStringLiteral("Indústria | Modelo"), QStringLiteral("Av. Brasil"), QString(), QString(), QStringLiteral("Distrito"),
                   QStringLiteral("3550308"), QStringLiteral("São Paulo"), QStringLiteral("01000000"), QStringLiteral("SP"), QString()};
    // With "F" the document goes in the second field of the DEST record and the first stays empty;
    // REM, with "J", has it the other way round.
    d.destinatario = {QStringLiteral("52998224725"), QStringLiteral("F"), QString(), QStringLiteral("José da Silva"), QString(),
                      QStringLiteral("Rua B"), QStringLiteral("5"), QStringLiteral("Casa"), QStringLiteral("Bairro"), QStringLiteral("4106902"),
                      QStringLiteral("Curitiba"), QStringLiteral("81000000"), QStringLiteral("PR"), QStringLiteral("41999990000")};
    d.ibgeOrigem = QStringLiteral("3550308");
    d.cidadeOrigem = QStringLiteral("São Paulo");
    d.ufOrigem = QStringLiteral("SP");
    d.ibgeDestino = QStringLiteral("4106902");
    d.cidadeDestino = QStringLiteral("Curitiba");
    d.ufDestino = QStringLiteral("PR");
    // A line break would cut the record in two; the COMPL line expects a space in its place.
    d.observacao = QStringLiteral("Motorista: JOAO\nPlaca: ABC-1234");
    d.valorTotal = Currency::deTextoOuZero(QStringLiteral("1234.56"));
    d.pedagio = Currency(10);
    d.descarga = Currency();
    // With this flag on, the toll joins the total, 1234.56 + 10.00 = 1244.56, and gets a COMP
    // record; the zero unloading gets none.
    d.pedagioEDescarga = true;
    d.situacaoIcms = 3;
    // A note with an access key becomes an INFNFE record; one without becomes INFNF, its number
    // cut to the digits, "NF-88" to 88. INFCARGA adds up both note totals, 25000.00 + 100.00.
    d.notas = {{QStringLiteral("35260344555666000177550010000012341000012345"), QString(), {}, {}, {}, {}, {}, {},
                Currency::deTextoOuZero(QStringLiteral("25000.00")), 0},
               {QString(), QStringLiteral("NF-88"), QDate(2026, 3, 1), Currency(100), Currency(12), {}, {}, Currency(100), Currency(100), 5102}};
    d.cargaPredominante = QStringLiteral("PEÇAS");
    // The code before the dash is what INFQ carries, and the second quantity, being zero, gets no
    // record.
    d.quantidades = {{QStringLiteral("01 - KG"), QStringLiteral("PESO BRUTO"), 12500.5}, {QStringLiteral("03 - UN"), QStringLiteral("VOLUMES"), 0}};
    d.rntrc = 123456;
    d.previsaoChegada = QDate(2026, 3, 4);
    return d;
}

} // namespace

TEST(ArquivoCte, RegistrosDoLeiaute)
{
    const QStringList l = LinhasCte(dados());
    // Record order counts, as the lists are compared whole. The IDE record spans two literals with
    // no comma between them; a comma there would make it two records.
    const QStringList esperado = {
        "REGISTROSCTE|1",
        "CTE|2.00||",
        "IDE|31||5353|PRESTACAO DE SERVICO DE TRANSPORTE|0|57|1|4521|2026-03-02T00:00:00|1|1||1|0|3|1.1.2||4106902|CURITIBA|PR|01|0|3550308|"
        "SAO PAULO|SP|4106902|CURITIBA|PR|1||",
        "TOMA03|0|",
        "COMPL||||||MOTORISTA: JOAO PLACA: ABC-1234|",
        "FLUXO||||",
        "EMIT|11222333000181|123456789|TRANSPORTES RAPIDO LTDA|RAPIDO|RUA DAS FLORES|100||CENTRO|4106902|CURITIBA|80000000|PR|4133334444|",
        "REM|44555666000177||9988|INDUSTRIA   MODELO||AV. BRASIL|S/N||DISTRITO|3550308|SAO PAULO|01000000|SP|1058|BRASIL||",
        "DEST||52998224725||JOSE DA SILVA||RUA B|5|CASA|BAIRRO|4106902|CURITIBA|81000000|PR|1058|BRASIL|41999990000|",
        "VPREST|1244.56|1244.56",
        "COMP|FRETE|1234.56|",
        "COMP|PEDAGIO|10.00|",
        "IMP||",
        "ICMS45|41|0.00|0.00|0.00|",
        "INFCTENORM|",
        "INFCARGA|25100.00|PECAS||",
        "INFQ|01|PESO BRUTO|12500.5000|",
        "INFDOC|",
        "INFNFE|35260344555666000177550010000012341000012345||",
        "INFNF|||1|88|2026-03-01|100.00|12.00|0.00|0.00|100.00|100.00|5102|||",
        "SEG|4|||||",
        "INFMODAL|2.00|",
        "RODO|00123456|2026-03-04|0||"};
    EXPECT_EQ(l, esperado);
}

TEST(ArquivoCte, SemNotasComValoresSoDoFreteEObrigatorios)
{
    // The changes to this copy add up: by the refusal below it also lacks notes and toll.
    DadosCte d = dados();
    d.notas.clear();
    d.pedagioEDescarga = false;
    const QStringList l = LinhasCte(d);
    EXPECT_TRUE(l.contains(QStringLiteral("INFCARGA|0.00|PECAS||")));
    // Without notes an INFNFE record with an empty key is still written.
    EXPECT_TRUE(l.contains(QStringLiteral("INFNFE|||")));
    EXPECT_TRUE(l.contains(QStringLiteral("VPREST|1234.56|1234.56")));
    EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QStringLiteral("PEDAGIO")));
    d.remetente.cnpjCpf.clear();
    try {
        LinhasCte(d);
        // Reached when nothing was thrown; it fails the test and returns, skipping the file
        // checks.
        FAIL();
    } catch (const RecusaArquivo& r) {
        EXPECT_EQ(r.mensagem(), QStringLiteral("Informe o CPF/CNPJ do remetente antes de gerar o conhecimento eletrônico."));
    }
    QTemporaryDir pasta;
    const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("cte.txt"));
    // Starts again from fresh data, since d is now refused.
    GravaCte(caminho, LinhasCte(dados()));
    QFile f(caminho);
    // Opened without text mode, so that the CR LF pairs reach the count unchanged.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // One pair for each of the 23 records, the last included.
    EXPECT_EQ(b.count("\r\n"), 23);
    EXPECT_TRUE(b.startsWith("REGISTROSCTE|1\r\nCTE|2.00||\r\n"));
}
