/*
 * Runs the remittance and payer-file generators of several banks on one sample lot and reads the
 * results back by position. A test fills a parameter struct, passes it with the lot to a
 * generator, and then checks line widths, expected files, single fields and the counters handed
 * back for the next run. The lot has four rows whose order the tests rely on: row 1 is an
 * automatic debit, row 2 carries the our-number given to Amostras::lote, and row 3 has a
 * five-digit CEP. Positions passed to campo start at 1 and include both ends.
 */
#include "Amostras.h"

#include "finance/cobranca/ArquivosCaixa.h"
#include "finance/cobranca/ArquivosSantander.h"
#include "finance/cobranca/CalculoBoleto.h"
#include "finance/cobranca/Cp1252.h"
#include "finance/cobranca/RegistroFixo.h"
#include "finance/cobranca/RemessaBradesco.h"
#include "finance/cobranca/RemessaBrasil.h"
#include "finance/cobranca/RemessaCaixa240.h"
#include "finance/cobranca/RemessaItau.h"
#include "finance/cobranca/RemessaUnibanco.h"
#include "finance/cobranca/RemessaUnicred.h"
#include "platform/core/Codificacao.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Cobranca;
using Amostras::campo;

namespace {

ParametrosBradesco bradesco()
{
    // The starting counters reappear in the results: nossoNum 1000 is the first number drawn, and
    // numRemessa 15 goes into the header and comes back as 16. The interest and fine rates are the
    // source of the amounts read from the title records.
    ParametrosBradesco p;
    p.numRemessa = 15; p.nossoNum = 1000; p.convenio = "4455667"; p.empresa = "Comércio Exemplo Ltda";
    p.carteira = 9; p.agencia = "01234"; p.cc = "0012345"; p.digCc = "6"; p.instrucao01 = "06 protestar";
    p.diasProtesto = 5; p.juros = Taxa::deTexto("0,033"); p.multa = Taxa::deTexto("2");
    p.naoEnviados = Amostras::naoEnviados();
    return p;
}

} // namespace

TEST(RemessaBradesco, TresTitulosComoOArquivoRevisado)
{
    const auto lote = Amostras::lote("00000000777");
    const Remessa r = GeraRemessaBradesco(bradesco(), lote, {"01..Remessa", "", true, {2024, 6, 5}});
    ASSERT_EQ(r.arquivos.size(), 1u);
    EXPECT_EQ(r.arquivos[0].nome, "CB0506.REM");
    Amostras::confereFormato(r.arquivos[0].conteudo, 400, true);
    Amostras::confereComEsperado(r.arquivos[0].conteudo, "bradesco.REM");
    // Header, three titles and trailer. The automatic debit is missing from the records, from the
    // title count and from the total.
    EXPECT_EQ(r.registros, 5);
    EXPECT_EQ(r.titulos, 3);
    EXPECT_EQ(r.total, Currency::deCentavos(15000 + 123456 + 5050));
    // The automatic-debit row is numbered too (it is in the lot) but not sent.
    ASSERT_EQ(r.nossosNumeros.size(), 3u);
    // Numbers are drawn in lot order: the first row gets 1000, the debit row 502 gets 1001 and the
    // last row 1002. The row with the stored 777 draws none, which leaves 1003 as the next number.
    EXPECT_EQ(r.nossosNumeros[0].nossoNumero, "00000001000");
    EXPECT_EQ(r.nossosNumeros[1].idConta, 502);
    EXPECT_EQ(r.proximoNossoNumero, 1003);
    EXPECT_EQ(r.proximaRemessa, 16);

    const auto l = Amostras::linhas(r.arquivos[0].conteudo);
    EXPECT_EQ(campo(l[0], 111, 117), "0000015");
    EXPECT_EQ(campo(l[0], 95, 100), "050624");
    // A 2 followed by the rate with two decimals, 0200. With no fine all five positions are zeros,
    // as the message-record test shows.
    EXPECT_EQ(campo(l[1], 66, 70), "20200");                       // fine 2 %
    EXPECT_EQ(campo(l[1], 71, 82), "000000010009");                // our-number and its digit
    EXPECT_EQ(campo(l[1], 161, 173), "0000000000005");             // 150,00 × 0,033 % = 0,0495
    // 01 announces a CPF, whose eleven digits are padded to fourteen. A CNPJ goes out under 02 and
    // fills all fourteen, as in the punctuated case below.
    EXPECT_EQ(campo(l[1], 219, 234), "0100012345678901");
    EXPECT_EQ(campo(l[1], 327, 334), "01001000");
    EXPECT_EQ(campo(l[2], 71, 81), "00000000777");                 // the stored number is kept
    EXPECT_EQ(campo(l[3], 219, 234), "0100011122233344");          // the responsible person's CPF
    EXPECT_EQ(campo(l[3], 327, 334), "13201000");                  // 5-digit CEP

    // A document stored with its punctuation goes out in digits.
    auto pontuado = Amostras::lote("00000000777");
    pontuado[0].cgcCpf = "123.456.789-01";
    for (auto& t : pontuado)
        if (t.pessoa == "J") t.cgcCpf = "12.345.678/0001-95";
    const auto lp = Amostras::linhas(GeraRemessaBradesco(bradesco(), pontuado, {"01..Remessa", "", true, {2024, 6, 5}}).arquivos[0].conteudo);
    EXPECT_EQ(campo(lp[1], 219, 234), "0100012345678901");
    EXPECT_EQ(campo(lp[2], 219, 234), "0212345678000195");
}

TEST(RemessaBradesco, RegistroDeMensagemENumeracao)
{
    ParametrosBradesco p = bradesco();
    p.mensagemAdic = true;
    // An empty rate means no fine, which is what turns positions 66 to 70 into zeros below.
    p.multa = {};
    auto lote = Amostras::lote("");
    lote.erase(lote.begin() + 2);   // two titles to send and the automatic-debit row
    const Remessa r = GeraRemessaBradesco(p, lote, {"", "01", false, {2024, 6, 5}});
    // Day 05, month 06 and then the suffix 01 from the second option. With that option empty the
    // name is plain CB0506.REM.
    EXPECT_EQ(r.arquivos[0].nome, "CB050601.REM");
    Amostras::confereFormato(r.arquivos[0].conteudo, 400, true);
    const auto l = Amostras::linhas(r.arquivos[0].conteudo);
    // Header, a title record and a message record for each of the two titles sent, then the
    // trailer. The debit row adds no line.
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(l[1].left(1), "1");
    EXPECT_EQ(l[2].left(1), "2");
    EXPECT_EQ(campo(l[2], 2, 31), "NAO RECEBER APOS O VENCIMENTO ");
    EXPECT_EQ(campo(l[1], 66, 70), "00000");
    EXPECT_EQ(campo(l[1], 93, 93), "2");
    EXPECT_EQ(campo(l[1], 109, 110), "01");
    // The suffix ends up inside a file name, so one with path characters is refused instead of
    // being copied into it.
    EXPECT_THROW(NomeArquivoBradesco({2024, 6, 5}, "..\\x"), ErroLeiaute);
}

TEST(RemessaCaixa240, TresTitulosComoOArquivoRevisado)
{
    ParametrosCaixa240 p;
    p.emissao = 2; p.numRemessa = 7; p.tipoRemessa = 2; p.cnpj = "12.345.678/0001-95"; p.agencia = "1234";
    p.digAgencia = "5"; p.cedente = "1234.123456-7"; p.razao = "Comércio Exemplo Ltda"; p.tipoServico = "01";
    p.modalidade = 14; p.forma = "1"; p.postagem = "0"; p.especie = "99"; p.aceite = "N";
    p.juros = Taxa::deTexto("0.033"); p.protesto = 0; p.codBaixa = "1"; p.diasBaixa = 60; p.nossoNum = 42;
    p.naoEnviados = Amostras::naoEnviados();
    const auto lote = Amostras::lote("14000000000000123");
    // The two dates have separate parameters, so the test fixes both the day and the time of
    // generation; otherwise the comparison with the expected file would change from run to run.
    const Remessa r = GeraRemessaCaixa(p, lote, {2024, 6, 30}, QDateTime({2024, 6, 30}, {14, 5, 9}));
    // E, the day of the month in two digits and the remittance number in five: 30 and 00007. A
    // file of the 31st starts with E31.
    EXPECT_EQ(r.arquivos[0].nome, "E3000007.REM");
    Amostras::confereFormato(r.arquivos[0].conteudo, 240, false);
    Amostras::confereComEsperado(r.arquivos[0].conteudo, "caixa240.REM");
    const auto l = Amostras::linhas(r.arquivos[0].conteudo);
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(campo(l[0], 158, 163), "000007");
    EXPECT_EQ(campo(l[1], 184, 191), "00000007");
    EXPECT_EQ(campo(l[2], 9, 14), "00001P");
    // A number drawn in this run is written whole, as a stored one: modality and 15 digits.
    EXPECT_EQ(campo(l[2], 41, 57), "14000000000000042");
    EXPECT_EQ(campo(l[6], 41, 57), "14000000000000043");
    EXPECT_EQ(campo(l[3], 74, 113), "RUA DAS FLORES 120 APTO 3               ");
    // A 1, the day after the due date of 10/06/2024, and the interest for a day in fifteen digits:
    // 150,00 × 0,033 % = 0,0495, rounded to 5 cents.
    EXPECT_EQ(campo(l[2], 118, 141), "111062024000000000000005");
    // With protesto at 0 the field is 3 and 00. A value of 30 gives 130, as the two-title test
    // checks.
    EXPECT_EQ(campo(l[2], 221, 223), "300");
    EXPECT_EQ(campo(l[4], 41, 57), "14000000000000123");
    EXPECT_EQ(campo(l[5], 34, 73), "PADARIA PAO QUENTE COMERCIO DE ALIMENTOS");
    // Six digits for the lot's records, six for its titles and seventeen for the total in cents.
    // The 8 records are the lot header, six segments and this trailer; the total is 15000 + 123456
    // + 5050 = 143506.
    EXPECT_EQ(campo(l[8], 18, 46), "00000800000300000000000143506");
    // The file trailer counts all ten lines, its own and the file header's included.
    EXPECT_EQ(campo(l[9], 24, 29), "000010");
    // Unlike the Bradesco writer, this one draws no number for the automatic debit, so only 42 and
    // 43 are used and the next is 44.
    ASSERT_EQ(r.nossosNumeros.size(), 2u);
    EXPECT_EQ(r.nossosNumeros[0].nossoNumero, "14000000000000042");   // the number the bank receives
    EXPECT_EQ(r.proximoNossoNumero, 44);
    EXPECT_EQ(r.proximaRemessa, 8);

    // The bank prints: "11" and fifteen zeros, whatever the our-number.
    p.emissao = 1;
    const Remessa r1 = GeraRemessaCaixa(p, lote, {2024, 6, 30}, QDateTime({2024, 6, 30}, {14, 5, 9}));
    const auto l1 = Amostras::linhas(r1.arquivos[0].conteudo);
    EXPECT_EQ(campo(l1[4], 41, 57), "11000000000000000");
    // The drawn number is still reported when the bank prints, but as the bare counter in seven
    // digits, without the modality in front.
    EXPECT_EQ(r1.nossosNumeros[0].nossoNumero, "0000042");
}

TEST(RemessaCaixa240, ParametroDeTamanhoErradoNaoDeslocaOsCampos)
{
    ParametrosCaixa240 p;
    p.cedente = "1234.123456-7"; p.forma = "12"; p.agencia = "1234";
    // Only forma changes between this call and the next, so its two characters are the cause of
    // the refusal. Cutting the text instead would send the bank a different code.
    EXPECT_THROW(GeraRemessaCaixa(p, Amostras::lote(""), {2024, 6, 30}, QDateTime({2024, 6, 30}, {14, 5, 9})), ErroLeiaute);
    p.forma = "";   // shorter: blank-padded, the record keeps its 240 positions
    const Remessa r = GeraRemessaCaixa(p, Amostras::lote(""), {2024, 6, 30}, QDateTime({2024, 6, 30}, {14, 5, 9}));
    Amostras::confereFormato(r.arquivos[0].conteudo, 240, false);
}

TEST(RemessaBrasil, TresTitulosComoOArquivoRevisado)
{
    ParametrosBrasil p;
    p.agencia = 1234; p.digAgencia = "5"; p.cc = 98765; p.digCc = "X"; p.empresa = "Comércio Exemplo Ltda";
    p.convenio = 1234567; p.cgcCpf = "11222333000181"; p.carteira = 17; p.variaCarteira = 19; p.tipoCobranca = "";
    p.especie = 1; p.diasProtesto = 5; p.taxaJuros = Taxa::deTexto("0,5"); p.naoEnviados = Amostras::naoEnviados();
    p.debConvenio = "CONV123"; p.debEmpresa = "Comércio Exemplo";
    const auto lote = Amostras::lote("");
    // No numRemessa is set and the lot has no stored numbers; the next Brasil test but one covers
    // both.
    const Remessa r = GeraRemessaBrasil(p, lote, {2024, 6, 5});
    EXPECT_EQ(r.arquivos[0].nome, "CBR641.TXT");
    Amostras::confereFormato(r.arquivos[0].conteudo, 400, true);
    Amostras::confereComEsperado(r.arquivos[0].conteudo, "CBR641.TXT");
    const auto l = Amostras::linhas(r.arquivos[0].conteudo);
    EXPECT_EQ(campo(l[2], 127, 139), "0000000123456");
    // 1234,56 × 0,5 % = 6,1728, written as 617 cents.
    EXPECT_EQ(campo(l[2], 161, 173), "0000000000617");
    EXPECT_EQ(campo(l[2], 157, 158), "06");
    EXPECT_EQ(campo(l[2], 392, 393), "05");
    EXPECT_EQ(campo(l[2], 89, 91), "AI ");
    // The name has 37 positions here, so it loses its last three letters. The Caixa 240 layout has
    // 40 and shows it whole.
    EXPECT_EQ(campo(l[2], 235, 271), "PADARIA PAO QUENTE COMERCIO DE ALIMEN");
    EXPECT_EQ(campo(l[1], 219, 220), "01");   // a person is declared by CPF
    EXPECT_EQ(campo(l[2], 219, 220), "02");

    // The debit file is built from the same parameters and lot, but it has lines of 150 positions
    // and its own record types.
    const Remessa d = GeraDebitoAutomaticoBrasil(p, lote, {2024, 6, 5});
    Amostras::confereFormato(d.arquivos[0].conteudo, 150, false);
    Amostras::confereComEsperado(d.arquivos[0].conteudo, "DEBITO.TXT");
    const auto ld = Amostras::linhas(d.arquivos[0].conteudo);
    EXPECT_EQ(campo(ld[0], 82, 98), "DEBITO AUTOMATICO");   // the layout's own literal, in ASCII
    EXPECT_EQ(campo(ld[1], 2, 26), "JOSE DA CONCEICAO ARAUJO ");
    EXPECT_EQ(campo(ld[3], 2, 26), "M SOUZA                  ");
    // Z, a six-digit count and seventeen digits of cents. The amount is the same 143506 as the sum
    // of the three titles sent.
    EXPECT_EQ(campo(ld[4], 1, 24), "Z00000400000000000143506");
}

TEST(RemessaBrasil, PrefixoPorCarteiraELoteSoDeDebitos)
{
    ParametrosBrasil p;
    p.naoEnviados = Amostras::naoEnviados();
    auto lote = Amostras::lote("");
    // The prefix at 89 to 91 depends on the wallet alone here, since the lot stays the same: 31
    // and 51 share SD, 12 has AIU and 17 has AI with a blank.
    for (auto [carteira, prefixo] : {std::pair{31, "SD "}, {51, "SD "}, {12, "AIU"}, {17, "AI "}}) {
        p.carteira = carteira;
        EXPECT_EQ(campo(Amostras::linhas(GeraRemessaBrasil(p, lote, {2024, 6, 5}).arquivos[0].conteudo)[1], 89, 91), prefixo);
    }
    // Credit notes are among the types not sent, so the file shrinks to header and trailer, and
    // the trailer carries sequence number 2. An empty selection is not an error.
    for (auto& t : lote) t.codTipoDocumento = Amostras::TipoNotaCredito;
    const auto l = Amostras::linhas(GeraRemessaBrasil(p, lote, {2024, 6, 5}).arquivos[0].conteudo);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(campo(l[1], 395, 400), "000002");
}

TEST(RemessaItau, TresTitulosComoOArquivoRevisado)
{
    ParametrosItau p;
    p.agencia = 1234; p.cc = 56789; p.digCc = "0"; p.empresa = "Comércio Exemplo Ltda"; p.cgcCpf = "11222333000181";
    p.nossoNum = 1500; p.carteira = 109; p.codCarteira = "I"; p.especie = 1; p.diasProtesto = 3; p.mensagem40 = true;
    p.taxaJuros = Taxa::deTexto("0,033"); p.mensagemAdic = true; p.naoEnviados = Amostras::naoEnviados();
    const auto lote = Amostras::lote("00000777");
    // The generator asks the callback about each candidate number. 1500 and 1501 are reported as
    // taken, so the first row gets 1502, the last row 1503, and the next counter is 1504. Without
    // the question the file would repeat numbers already given to other titles.
    const QStringList emUso{"00001500", "00001501"};
    const Remessa r = GeraRemessaItau(p, lote, {2024, 6, 5}, [&](const QString& n) { return emUso.contains(n); });
    Amostras::confereFormato(r.arquivos[0].conteudo, 400, true);
    Amostras::confereComEsperado(r.arquivos[0].conteudo, "itau.TXT");
    const auto l = Amostras::linhas(r.arquivos[0].conteudo);
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(campo(l[1], 63, 70), "00001502");
    EXPECT_EQ(campo(l[2], 63, 70), "00000777");
    EXPECT_EQ(campo(l[3], 63, 70), "00001503");
    EXPECT_EQ(r.proximoNossoNumero, 1504);
    EXPECT_EQ(campo(l[1], 84, 86), "109");
    EXPECT_EQ(campo(l[1], 157, 160), "0994");
    EXPECT_EQ(campo(l[1], 392, 393), "03");
    EXPECT_EQ(campo(l[1], 219, 220), "01");
    EXPECT_EQ(campo(l[2], 219, 220), "02");
    EXPECT_EQ(campo(l[4], 1, 6), "7K2K01");
    EXPECT_EQ(campo(l[4], 7, 27), "NAO RECEBER APOS O VE");   // texts of the lot's last row
}

TEST(RemessaUnibanco, TresTitulosComoOArquivoRevisado)
{
    ParametrosUnibanco p;
    p.agencia = 123; p.cc = 456789; p.digCc = "1"; p.empresa = "Comércio Exemplo Ltda"; p.cgcCpf = "11222333000181";
    p.nossoNum = 41; p.carteira = "5X"; p.especie = 1; p.taxaJuros = Taxa::deTexto("0,033"); p.naoEnviados = Amostras::naoEnviados();
    const auto lote = Amostras::lote("00000777");
    const Remessa r = GeraRemessaUnibanco(p, lote, {2024, 6, 5});
    Amostras::confereFormato(r.arquivos[0].conteudo, 400, true);
    Amostras::confereComEsperado(r.arquivos[0].conteudo, "unibanco.TXT");
    const auto l = Amostras::linhas(r.arquivos[0].conteudo);
    ASSERT_EQ(l.size(), 8);
    // The counter in ten digits followed by its check digit: 41 and 8 here, 42 and 6 two titles
    // later. The list returned below holds the same numbers in eight digits without the check
    // digit.
    EXPECT_EQ(campo(l[1], 63, 73), "00000000418");
    EXPECT_EQ(campo(l[5], 63, 73), "00000000426");
    // Only the first character of the wallet 5X reaches this one-position field.
    EXPECT_EQ(campo(l[1], 108, 108), "5");
    EXPECT_EQ(campo(l[1], 157, 160), "0100");
    ASSERT_EQ(r.nossosNumeros.size(), 2u);
    EXPECT_EQ(r.nossosNumeros[0].nossoNumero, "00000041");
    EXPECT_EQ(r.nossosNumeros[1].nossoNumero, "00000042");
    EXPECT_EQ(r.proximoNossoNumero, 43);
    EXPECT_EQ(campo(l[7], 392, 400), "000000008");
}

TEST(RemessaUnicred, TodosOsTitulosComOsNossosNumeros)
{
    ParametrosUnicred p;
    p.codBeneficiario = "BEN123"; p.nome = "Comércio Exemplo"; p.sequenciaArquivo = "12"; p.agencia = 3456;
    p.conta = 789012; p.prefixo = "12345678"; p.nossoNum = 15; p.multa = Taxa::deTexto("2,5");
    p.taxaJuros = Taxa::deTexto("0,00033");
    const auto lote = Amostras::lote("123456780000000159");
    const Remessa r = GeraRemessaUnicred(p, lote, {2024, 6, 5});
    Amostras::confereFormato(r.arquivos[0].conteudo, 400, true);
    Amostras::confereComEsperado(r.arquivos[0].conteudo, "UNICRED.TXT");
    const auto l = Amostras::linhas(r.arquivos[0].conteudo);
    // Four rows with two records each, plus header and trailer. These parameters have no list of
    // types to leave out, so the automatic debit is sent as well.
    ASSERT_EQ(l.size(), 10);                                     // no row is skipped
    EXPECT_EQ(campo(l[1], 193, 203), "00000000159");
    EXPECT_EQ(campo(l[5], 193, 203), "00000000159");           // the stored number read back
    EXPECT_EQ(campo(l[1], 38, 62).trimmed(), "501");
    EXPECT_EQ(campo(l[2], 1, 6), "7   00");
    ASSERT_EQ(r.nossosNumeros.size(), 3u);
    EXPECT_EQ(r.nossosNumeros[0].nossoNumero, "123456780000000159");
    // Rows 0, 1 and 3 draw 15, 16 and 17; row 2 keeps its stored number.
    EXPECT_EQ(r.proximoNossoNumero, 18);
}

TEST(RemessaUnicred, PrefixoComZerosRelido)
{
    const QString guardado = NossoNumeroUnicredArmazenado("00345678", 15);
    // The leading zeros of the prefix are not stored, which leaves 16 characters instead of 18.
    // Reading must therefore split the text from the right, where the length is fixed at nine
    // digits and a check digit, and pad what remains back to eight.
    EXPECT_EQ(guardado, "3456780000000159");
    const NossoNumeroUnicred n = LeNossoNumeroUnicred(guardado);
    EXPECT_EQ(n.prefixo, "00345678");
    EXPECT_EQ(n.sequencial, 15);
}

TEST(ArquivosCaixa, Leiaute1EXml)
{
    ParametrosArquivosCaixa p;
    p.layout = 1; p.nossoNum = 42; p.protesto = 10; p.juros = Taxa::deTexto("1"); p.naoEnviados = Amostras::naoEnviados();
    const auto lote = Amostras::lote("14000000000000123");
    auto completo = lote;
    // The payer check refuses the sample's five-digit CEP, so the fixed-width files need a lot
    // with eight digits in this row.
    completo[3].endereco.cep = "13201000";
    const Remessa r = GeraArquivosCaixa(p, completo);
    ASSERT_EQ(r.arquivos.size(), 2u);
    Amostras::confereFormato(r.arquivos[0].conteudo, 253, false);
    Amostras::confereFormato(r.arquivos[1].conteudo, 450, false);
    Amostras::confereComEsperado(r.arquivos[0].conteudo, "caixa-sacados-1.txt");
    Amostras::confereComEsperado(r.arquivos[1].conteudo, "caixa-titulos-1.txt");
    const auto l = Amostras::linhas(r.arquivos[1].conteudo);
    // The ten-digit number 42 with its check digit 6. In the next row the stored 17-digit number
    // is reduced to its last ten digits, 0000000123.
    EXPECT_EQ(campo(l[0], 31, 41), "00000000426");
    EXPECT_EQ(campo(l[1], 31, 40), "0000000123");
    EXPECT_EQ(campo(l[0], 88, 102), "000000000000150");         // 1 % of 150,00
    EXPECT_EQ(campo(l[0], 149, 163), "000000000000300");        // 2 % of 150,00
    EXPECT_EQ(r.nossosNumeros.size(), 2u);
    EXPECT_EQ(r.nossosNumeros[0].nossoNumero, "0000000042");
    EXPECT_EQ(r.proximoNossoNumero, 44);

    p.formulario = FormularioCaixa::Xml;
    const Remessa x = GeraArquivosCaixa(p, lote);   // no payer check for the XML file
    ASSERT_EQ(x.arquivos.size(), 1u);
    Amostras::confereComEsperado(x.arquivos[0].conteudo, "titulos.xml");

    p.formulario = FormularioCaixa::Carne;
    p.layout = 3;
    Amostras::confereFormato(GeraArquivosCaixa(p, completo).arquivos[1].conteudo, 507, false);
    p.layout = 2;
    // With layout 2 no number is drawn, so the list is empty and the counter comes back as it went
    // in, at 42.
    const Remessa l2 = GeraArquivosCaixa(p, completo);
    Amostras::confereFormato(l2.arquivos[1].conteudo, 458, false);
    EXPECT_TRUE(l2.nossosNumeros.empty());
    EXPECT_EQ(l2.proximoNossoNumero, 42);
}

TEST(ArquivosCaixa, RecusasComAsMensagensDoSistema)
{
    ParametrosArquivosCaixa p;
    p.naoEnviados = Amostras::naoEnviados();
    p.layout = 4;
    const auto lote = Amostras::lote("");
    // Returns the text of a layout error, or an empty string when nothing is thrown, so a missing
    // refusal shows up as a text mismatch. An exception of another type is not caught and fails
    // the test.
    auto mensagem = [&](auto&& f) {
        try { f(); } catch (const ErroLeiaute& e) { return QString::fromUtf8(e.what()); }
        return QString();
    };
    // The lot still has its five-digit CEP, so this message and the next also show the order of
    // the checks: the layout and the initial code come before the payers' data.
    EXPECT_EQ(mensagem([&] { GeraArquivosCaixa(p, lote); }), "Layout da Caixa E.Federal inválido!");
    p.layout = 1;
    p.codigoInicial = 99;
    EXPECT_EQ(mensagem([&] { GeraArquivosCaixa(p, lote); }), "Código inicial não encontrado!");
    p.codigoInicial = 0;
    auto semCidade = lote;
    semCidade[3].endereco.cidade = "";
    // A payer's faults are gathered into one message instead of stopping at the first: the short
    // CEP from the sample and the city cleared above.
    EXPECT_EQ(mensagem([&] { GeraArquivosCaixa(p, semCidade); }),
              "Cliente abaixo com dados incompletos!\n\nNome: Maria Souza\n\nCep Inválido!\nCidade Inválida!\n");
    // A 17-digit counter cannot go into a 10-digit field: refused instead of shifting the record.
    p.nossoNum = 14000000000000124;
    auto completo = lote;
    completo[3].endereco.cep = "13201000";
    EXPECT_THROW(GeraArquivosCaixa(p, completo), ErroLeiaute);
    // The code range ends at the first code above the final one.
    p.nossoNum = 1;
    p.codigoFinal = 4;
    EXPECT_EQ(GeraArquivosCaixa(p, completo).titulos, 1);
}

TEST(ArquivosSantander, TresTitulosComoOArquivoRevisado)
{
    ParametrosSantander p;
    p.nossoNum = 42; p.protesto = 5; p.tipoJuros = "1"; p.juros = Taxa::deTexto("0.33"); p.carteira = "101";
    p.naoEnviados = Amostras::naoEnviados();
    auto lote = Amostras::lote("14000000000000123");
    lote[3].endereco.cep = "13201000";
    const Remessa r = GeraArquivosSantander(p, lote, {2024, 6, 5});
    Amostras::confereFormato(r.arquivos[0].conteudo, 161, false);
    Amostras::confereFormato(r.arquivos[1].conteudo, 2697 + 3, false);
    Amostras::confereComEsperado(r.arquivos[0].conteudo, "santander-sacados.txt");
    Amostras::confereComEsperado(r.arquivos[1].conteudo, "santander-titulos.txt");
    const auto l = Amostras::linhas(r.arquivos[1].conteudo);
    // Twelve digits and then the check digit, taken from the same function the boleto calculation
    // offers. This ties the file to that function rather than to a fixed digit.
    EXPECT_EQ(campo(l[0], 21, 33), QByteArray("000000000042") + CalculoBoleto::DigitoNossoNumeroSantander(42).toLatin1());
    EXPECT_EQ(campo(l[1], 21, 32), "000000000123");
    // A date with slashes in ten characters followed by the value in thirteen digits of cents,
    // 1234,56 here.
    EXPECT_EQ(campo(l[1], 44, 66), "22/02/20250000000123456");
    EXPECT_EQ(campo(l[0], 97, 117), "100330002000000010005");
    EXPECT_EQ(campo(l[0], 142, 154), "0000000002,00");
    // The line ends with the day after the date at position 44.
    EXPECT_EQ(l[1].right(10), "23/02/2025");
    EXPECT_EQ(r.nossosNumeros[0].nossoNumero, "0000000042");
    EXPECT_EQ(r.proximoNossoNumero, 44);
}

TEST(RemessaBradesco, DescontoPorRamoDeAtividade)
{
    struct Caso { bool escola; const char* temDesconto; const char* perc; const char* ee; int tipo; const char* fim; const char* valor; };
    // The first title is worth 150,00 and falls due on 10/06/2024. Outside a school only perc
    // counts: 10 % gives 1500 cents. For a school perc is ignored and ee is used: type 1 is an
    // amount, 5,00, and type 2 a percentage, 7,50. Type 3 writes the date but no amount.
    const Caso casos[] = {
        {false, "", "10", "0", 0, "050624", "0000000001500"},   // 5 days before 10/06/2024
        {false, "", "0", "5", 1, "000000", "0000000000000"},
        {true, "", "10", "5", 1, "100624", "0000000000500"},    // a school: the fixed amount up to the due date
        {true, "", "0", "5", 2, "100624", "0000000000750"},     // a school: per cent of 150,00
        {true, "S", "0", "5", 2, "000000", "0000000000000"},    // the row already has its relative discount
        {true, "", "0", "5", 3, "100624", "0000000000000"},
    };
    for (const Caso& c : casos) {
        // The traced value is the index of the case in the table, since the cases have no name.
        SCOPED_TRACE(&c - casos);
        ParametrosBradesco p = bradesco();
        p.escola = c.escola; p.percDesconto = Taxa::deTexto(c.perc); p.descAteNDias = 5;
        p.eeDesconto = Taxa::deTexto(c.ee); p.eeTipoDesc = c.tipo;
        auto lote = Amostras::lote("");
        lote[0].temDesconto = c.temDesconto;
        const auto l = Amostras::linhas(GeraRemessaBradesco(p, lote, {"01", "", false, {2024, 6, 5}}).arquivos[0].conteudo);
        EXPECT_EQ(campo(l[1], 174, 179), c.fim);
        EXPECT_EQ(campo(l[1], 180, 192), c.valor);
    }
}

TEST(RemessaCaixa240, LoteSoComTitulosNaoEnviados)
{
    ParametrosCaixa240 p;
    p.cedente = "1234.123456-7"; p.agencia = "1234"; p.naoEnviados = Amostras::naoEnviados();
    auto lote = Amostras::lote("");
    for (auto& t : lote) t.codTipoDocumento = Amostras::TipoDebitoAutomatico;
    const auto l = Amostras::linhas(GeraRemessaCaixa(p, lote, {2024, 6, 5}, QDateTime({2024, 6, 5}, {8, 0})).arquivos[0].conteudo);
    // With nothing to send, the two headers and two trailers remain. The lot trailer counts 2
    // records, no titles and no amount, and the file trailer counts 4.
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(campo(l[2], 18, 46), "00000200000000000000000000000");
    EXPECT_EQ(campo(l[3], 24, 29), "000004");
}

// The lot numbers its records in five digits, two a title: 49,999 titles to send fill it (the last
// segment is record 99,998) and one more is refused before any line is laid out, naming the limit.
// Rows the bank is not sent (automatic debits) do not count.
TEST(RemessaCaixa240, NoMaximo49999TitulosPorArquivo)
{
    ParametrosCaixa240 p;
    p.cedente = "1234.123456-7"; p.agencia = "1234"; p.naoEnviados = Amostras::naoEnviados();
    const auto amostra = Amostras::lote("");
    std::vector<TituloLote> lote(49999, amostra[0]);
    // The rows are copies of one sample, so each gets its own account id.
    for (size_t i = 0; i < lote.size(); ++i) lote[i].idConta = int(100000 + i);
    lote.push_back(amostra[1]);   // automatic debit
    const Remessa r = GeraRemessaCaixa(p, lote, {2024, 6, 5}, QDateTime({2024, 6, 5}, {8, 0}));
    const auto l = Amostras::linhas(r.arquivos[0].conteudo);
    ASSERT_EQ(l.size(), 99998 + 4);
    // From the end: file trailer, lot trailer, last segment. Its number 99998 still fits the five
    // digits, being 49,999 titles times two.
    EXPECT_EQ(campo(l[l.size() - 3], 9, 14), "99998Q");
    // 99,998 segments plus the lot's header and trailer. This count needs its sixth digit, while
    // the segment number has only five.
    EXPECT_EQ(campo(l[l.size() - 2], 18, 23), "100000");   // the lot's records: header, segments, trailer

    // The lot now has 50,001 rows, of which 50,000 are to be sent. The message has to say 50.000,
    // which proves that it counts titles and not rows.
    lote.push_back(amostra[0]);
    try {
        GeraRemessaCaixa(p, lote, {2024, 6, 5}, QDateTime({2024, 6, 5}, {8, 0}));
        ADD_FAILURE() << "o lote de 50.000 títulos deveria ser recusado";
    } catch (const ErroLeiaute& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("A remessa da Caixa (CNAB 240) leva no máximo 49.999 títulos por arquivo e "
                                                              "este lote tem 50.000: divida os títulos em mais de uma remessa."));
    }
}

TEST(RemessaBrasil, TrailerDoDebitoAutomatico)
{
    ParametrosBrasil p;
    auto lote = Amostras::lote("");
    lote.erase(lote.begin() + 1);
    for (auto& t : lote) t.valor = Currency(10);
    const auto l = Amostras::linhas(GeraDebitoAutomaticoBrasil(p, lote, {2024, 6, 5}).arquivos[0].conteudo);
    ASSERT_EQ(l.size(), 5);
    // Three titles of 10,00 remain after the erase, 3000 cents in all.
    EXPECT_EQ(campo(l[4], 1, 24), "Z00000400000000000003000");
}

TEST(RemessaCaixa240, DoisTitulosJurosEProtesto)
{
    ParametrosCaixa240 p;
    p.cedente = "1234.123456-7"; p.agencia = "1234"; p.juros = Taxa::deTexto("0.033"); p.protesto = 30; p.numRemessa = 7;
    auto lote = Amostras::lote("14000000000000123");
    // Keeps the first and the last row, the two without a stored number.
    lote.erase(lote.begin() + 1, lote.begin() + 3);
    lote[0].valor = Currency(100);
    lote[1].valor = Currency::deCentavos(5050);
    const Remessa r = GeraRemessaCaixa(p, lote, {2024, 5, 31}, QDateTime({2024, 5, 31}, {8, 0}));
    EXPECT_EQ(r.arquivos[0].nome, "E3100007.REM");
    const auto l = Amostras::linhas(r.arquivos[0].conteudo);
    ASSERT_EQ(l.size(), 8);
    // The segment number runs on through the lot and does not restart with each title.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(campo(l[2 + i], 9, 13).toInt(), i + 1);
    EXPECT_EQ(campo(l[2], 118, 141), "111062024000000000000003");   // 100,00 × 0,033 % = 0,033
    EXPECT_EQ(campo(l[2], 221, 223), "130");
    // Lot header, four segments and trailer make 6 records; the two titles add up to 10000 + 5050
    // = 15050 cents.
    EXPECT_EQ(campo(l[6], 18, 46), "00000600000200000000000015050");
    EXPECT_EQ(campo(l[7], 24, 29), "000008");
}

TEST(ArquivosCaixa, CaixaImprimeNaoNumera)
{
    ParametrosArquivosCaixa p;
    p.layout = 1; p.caixaImprime = true; p.nossoNum = 42; p.naoEnviados = Amostras::naoEnviados();
    auto lote = Amostras::lote("14000000000000123");
    lote[3].endereco.cep = "13201000";
    const Remessa r = GeraArquivosCaixa(p, lote);
    const auto l = Amostras::linhas(r.arquivos[1].conteudo);
    // When Caixa prints, number and check digit go out as zeros. Nothing is drawn, so the counter
    // stays at 42 for the next run.
    EXPECT_EQ(campo(l[0], 31, 41), "00000000000");
    EXPECT_TRUE(r.nossosNumeros.empty());
    EXPECT_EQ(r.proximoNossoNumero, 42);
    p.caixaImprime = false;
    p.layout = 0;
    const auto l0 = Amostras::linhas(GeraArquivosCaixa(p, lote).arquivos[1].conteudo);
    // Layout 0 has the number in fifteen digits at 59 to 73. The stored 123 lies between the drawn
    // 42 and 43, so a stored number does not use up a counter value.
    EXPECT_EQ(campo(l0[0], 59, 73), "000000000000042");
    EXPECT_EQ(campo(l0[1], 59, 73), "000000000000123");
    EXPECT_EQ(campo(l0[2], 59, 73), "000000000000043");
}

TEST(RemessaBradesco, ValorQueNaoCabeParaAGeracaoNomeandoOTitulo)
{
    auto lote = Amostras::lote("");
    lote[2].valor = Currency::deCentavos(10000000000000LL);   // 14 digits of cents in a 13-digit field
    try {
        GeraRemessaBradesco(bradesco(), lote, {"01", "", false, {2024, 6, 5}});
        ADD_FAILURE() << "o título deveria ser recusado";
    } catch (const ErroLeiaute& e) {
        // The error has to name the title and its account, because a lot can hold many rows and
        // the user must find the one to correct.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Título 000124-1 (conta 503): ")) << e.what();
    }
}

TEST(RemessaBrasil, NossoNumeroEnderecoBairroESequencia)
{
    ParametrosBrasil p;
    p.naoEnviados = Amostras::naoEnviados();
    p.numRemessa = 7;
    auto lote = Amostras::lote("12345670000000123");
    lote[0].endereco.endereco = "Avenida Governador Valadares de Oliveira";   // 40 characters with the number
    const Remessa r = GeraRemessaBrasil(p, lote, {2024, 6, 5});
    const auto l = Amostras::linhas(r.arquivos[0].conteudo);
    EXPECT_EQ(campo(l[0], 77, 94), "001BANCODOBRASIL  ");
    EXPECT_EQ(campo(l[0], 101, 107), "0000007");
    EXPECT_EQ(r.proximaRemessa, 8);
    EXPECT_EQ(campo(l[1], 64, 80), "00000000000000000");          // no our-number yet: the bank numbers it
    EXPECT_EQ(campo(l[2], 64, 80), "12345670000000123");
    // The street alone fills the 40 positions, so the house number and complement do not appear,
    // and the district still starts at 315.
    EXPECT_EQ(campo(l[1], 275, 314), "AVENIDA GOVERNADOR VALADARES DE OLIVEIRA");
    EXPECT_EQ(campo(l[1], 315, 326), "CENTRO      ");
    EXPECT_EQ(campo(l[2], 275, 314), "AVENIDA BRASIL 4500                     ");
    EXPECT_EQ(campo(l[2], 315, 326), "VILA NOVA   ");
    // Eight digits of CEP directly followed by the city in fifteen positions.
    EXPECT_EQ(campo(l[2], 327, 349), "13010100CAMPINAS       ");
    // The first file of the sequence is 1.
    p.numRemessa = 0;
    EXPECT_EQ(campo(Amostras::linhas(GeraRemessaBrasil(p, lote, {2024, 6, 5}).arquivos[0].conteudo)[0], 101, 107), "0000001");
}

TEST(RemessaItau, MensagemDe40NaoInvadeOsCamposSeguintes)
{
    ParametrosItau p;
    p.naoEnviados = Amostras::naoEnviados(); p.mensagem40 = true; p.diasProtesto = 3;
    auto lote = Amostras::lote("00000777");
    lote[0].instrucao[0] = "Após o vencimento cobrar multa de 2% e ju";   // 41 characters
    // No lookup for numbers in use is given here, and the writer has to work without one.
    const auto l = Amostras::linhas(GeraRemessaItau(p, lote, {2024, 6, 5}, {}).arquivos[0].conteudo);
    // The field has 30 positions, so the text is cut after MULTA. The blanks, the zeros, the
    // protest days 03 and the sequence 000002 that follow must all stay where they are.
    EXPECT_EQ(campo(l[1], 352, 381), "APOS O VENCIMENTO COBRAR MULTA");
    EXPECT_EQ(campo(l[1], 382, 385), "    ");
    EXPECT_EQ(campo(l[1], 386, 391), "000000");
    EXPECT_EQ(campo(l[1], 392, 400), "03 000002");
}

// Names and addresses in capitals without accents, "Ñ" included, at each layout's positions.
// Every remittance writer on the same lot (the payer files with the CEP they check), in the order
// Bradesco, Caixa 240, Brasil, Itaú, Unibanco, Unicred, Santander files, Caixa files.
std::vector<Remessa> todasAsRemessas(std::vector<TituloLote> lote)
{
    // The lot comes by value, so the CEP changed further down does not reach the caller. That
    // change has to come after the first six writers, which get the row as given. Callers index
    // the result by the order of the push_back calls.
    const TiposNaoEnviados nao = Amostras::naoEnviados();
    ParametrosCaixa240 ce;
    ce.cedente = "1234.123456-7"; ce.agencia = "1234"; ce.razao = "Comércio Exemplo"; ce.naoEnviados = nao;
    ParametrosBrasil bb;
    bb.naoEnviados = nao;
    ParametrosItau it;
    it.naoEnviados = nao;
    ParametrosUnibanco un;
    un.naoEnviados = nao;
    ParametrosUnicred uc;
    uc.prefixo = "12345678"; uc.sequenciaArquivo = "1";
    ParametrosSantander st;
    st.naoEnviados = nao;
    ParametrosArquivosCaixa cx;
    cx.layout = 1; cx.naoEnviados = nao;
    std::vector<Remessa> r;
    r.push_back(GeraRemessaBradesco(bradesco(), lote, {"01", "", false, {2024, 6, 5}}));
    r.push_back(GeraRemessaCaixa(ce, lote, {2024, 6, 5}, QDateTime({2024, 6, 5}, {8, 0})));
    r.push_back(GeraRemessaBrasil(bb, lote, {2024, 6, 5}));
    r.push_back(GeraRemessaItau(it, lote, {2024, 6, 5}, {}));
    r.push_back(GeraRemessaUnibanco(un, lote, {2024, 6, 5}));
    r.push_back(GeraRemessaUnicred(uc, lote, {2024, 6, 5}));
    lote[3].endereco.cep = "13201000";
    r.push_back(GeraArquivosSantander(st, lote, {2024, 6, 5}));
    r.push_back(GeraArquivosCaixa(cx, lote));
    return r;
}

TEST(Remessa, NomesEEnderecosEmMaiusculasSemAcento)
{
    // One character replaces one character, so widths can be planned on the source text: Œ becomes
    // O and not OE, and º becomes a full stop.
    EXPECT_EQ(MaiusculasSemAcento("Ñúñez Çâmara Müller Åse Œuvre nº 5"), "NUNEZ CAMARA MULLER ASE OUVRE N. 5");
    auto lote = Amostras::lote("00000777");
    TituloLote& t = lote[0];
    t.nome = "Ñúñez Müller";
    t.endereco.endereco = "Rua São João";
    t.endereco.numeroRua = std::nullopt;
    t.endereco.complemento = "Fundos";
    // District and city exist both in the row and in its address. Both are set, so the expected
    // text is the same whichever of them a layout reads.
    t.endereco.bairro = t.bairro = "Jardim Ipê";
    t.endereco.cidade = t.cidade = "Guaraçaí";
    t.endereco.cep = "16430000";
    const std::vector<Remessa> r = todasAsRemessas(lote);
    // Returns a copy of the line, because the list it is taken from is a temporary.
    auto linhaDe = [&](size_t remessa, int arquivo, int linha) { return Amostras::linhas(r[remessa].arquivos[size_t(arquivo)].conteudo)[linha]; };
    const QByteArray bradescoL = linhaDe(0, 0, 1), caixaQ = linhaDe(1, 0, 3), brasilL = linhaDe(2, 0, 1), itauL = linhaDe(3, 0, 1),
                     unibancoL = linhaDe(4, 0, 1), unicredL = linhaDe(5, 0, 1), santanderS = linhaDe(6, 0, 0), caixaS = linhaDe(7, 0, 0);

    struct Caso { const char* leiaute; const QByteArray& linha; int de, ate; QByteArray esperado; };
    // The row has no house number. Bradesco, Caixa 240 and Brasil then join street and complement
    // with one blank, while Itaú and the two payer files leave two. Bradesco also puts the
    // district in the address field.
    const Caso casos[] = {
        {"Bradesco nome", bradescoL, 235, 274, "NUNEZ MULLER"},
        {"Bradesco endereço", bradescoL, 275, 314, "RUA SAO JOAO FUNDOS JARDIM IPE"},
        {"Caixa 240 nome", caixaQ, 34, 73, "NUNEZ MULLER"},
        {"Caixa 240 endereço", caixaQ, 74, 113, "RUA SAO JOAO FUNDOS"},
        {"Caixa 240 bairro", caixaQ, 114, 128, "JARDIM IPE"},
        {"Caixa 240 cidade", caixaQ, 137, 151, "GUARACAI"},
        {"Brasil nome", brasilL, 235, 271, "NUNEZ MULLER"},
        {"Brasil endereço", brasilL, 275, 314, "RUA SAO JOAO FUNDOS"},
        {"Brasil bairro", brasilL, 315, 326, "JARDIM IPE"},
        {"Brasil cidade", brasilL, 335, 349, "GUARACAI"},
        {"Itaú nome", itauL, 235, 264, "NUNEZ MULLER"},
        {"Itaú endereço", itauL, 275, 314, "RUA SAO JOAO  FUNDOS"},
        {"Itaú bairro", itauL, 315, 326, "JARDIM IPE"},
        {"Itaú cidade", itauL, 335, 349, "GUARACAI"},
        {"Unibanco nome", unibancoL, 235, 264, "NUNEZ MULLER"},
        {"Unibanco endereço", unibancoL, 275, 304, "RUA SAO JOAO"},
        {"Unibanco complemento", unibancoL, 305, 314, "FUNDOS"},
        {"Unibanco bairro", unibancoL, 315, 326, "JARDIM IPE"},
        {"Unibanco cidade", unibancoL, 335, 349, "GUARACAI"},
        {"Unicred nome", unicredL, 235, 274, "NUNEZ MULLER"},
        {"Unicred endereço", unicredL, 275, 314, "RUA SAO JOAO"},
        {"Unicred bairro", unicredL, 315, 326, "JARDIM IPE"},
        {"Unicred cidade", unicredL, 335, 354, "GUARACAI"},
        {"Santander sacado nome", santanderS, 40, 79, "NUNEZ MULLER"},
        {"Santander sacado rua", santanderS, 80, 119, "RUA SAO JOAO  FUNDOS"},
        {"Caixa sacado nome", caixaS, 16, 55, "NUNEZ MULLER"},
        {"Caixa sacado rua", caixaS, 127, 166, "RUA SAO JOAO  FUNDOS"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.leiaute);
        // The expected text is padded to the full width of the field, so remains of a neighbouring
        // field in its blanks would fail too. For 235 to 274 that is 274 - 235 + 1 = 40
        // characters.
        EXPECT_EQ(campo(c.linha, c.de, c.ate), c.esperado.leftJustified(c.ate - c.de + 1, ' '));
    }
}

// Typographic signs typed in names, addresses, messages and the company's settings never reach a
// remittance: every byte of every file is printable ASCII (or the CR LF of its lines), and every
// line keeps its width.
TEST(Remessa, TodoByteEmAsciiImprimivel)
{
    // Besides signs with an obvious substitute, the text has a no-break space and a character that
    // takes two UTF-16 units in a QString, so a fold working unit by unit meets both halves.
    const QString sinais = QStringLiteral("Nº 5° – “Ótimo” d’Ávila… €½§ ©®™ «a» ß\u00A0\U0001F600");
    auto lote = Amostras::lote("00000777");
    for (TituloLote& t : lote) {
        t.nome += QLatin1Char(' ') + sinais;
        t.nomeFantasia = sinais;
        t.endereco.endereco += QLatin1Char(' ') + sinais;
        t.endereco.complemento = sinais;
        t.endereco.bairro = t.bairro = sinais;
        t.endereco.cidade = t.cidade = QStringLiteral("São Paulo ") + sinais;
        t.endereco.email = sinais;
        t.instrucao60 = sinais;
        for (QString& i : t.instrucao) i = sinais;
        t.duplicata += QStringLiteral("–1");
    }
    int arquivos = 0;
    for (const Remessa& r : todasAsRemessas(lote))
        for (const ArquivoGerado& a : r.arquivos) {
            SCOPED_TRACE(a.nome.toStdString());
            ++arquivos;
            // Minus one means that no line has been seen yet. The first line of each file sets the
            // width for the rest of that file.
            int largura = -1;
            for (const QByteArray& l : Amostras::linhas(a.conteudo)) {
                // A byte above 0x7F fails whether char is signed or not: as a negative value it
                // misses the lower bound, as a positive one the upper. The cast makes the message
                // print it as 128 to 255.
                for (char c : l) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(static_cast<unsigned char>(c)) << " em: " << l.toStdString();
                // Lines of an XML file have no common width, so only their bytes are checked.
                if (a.nome.endsWith(QLatin1String(".xml"))) continue;
                if (largura < 0) largura = int(l.size());
                EXPECT_EQ(l.size(), largura);
            }
        }
    // Six writers give one file each and the two payer-file writers give two each. The count makes
    // sure the loops above really had files to look at.
    EXPECT_EQ(arquivos, 10);
    // The fold, one character for one.
    QByteArray ascii;
    paraAscii(QStringLiteral("º°–—‘’“”…€½§×ç ÁéÑ"), ascii);
    // The fold keeps the case of letters, é becoming e, whereas MaiusculasSemAcento also raises
    // them to capitals.
    EXPECT_EQ(ascii, "..--''\"\".E/SXc AeN");
}
