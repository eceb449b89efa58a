// Return files written by hand from each bank's published record layout (field by field at the
// bank's positions, never by our own writers), read back and checked field by field.

#include "Amostras.h"
#include "RetornosManuais.h"
#include "finance/cobranca/Cp1252.h"
#include "finance/cobranca/Retorno.h"
#include "platform/core/Codificacao.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace Cobranca;
using L = LeiauteRetorno;
using namespace RetornosManuais;

namespace {

// Runs one reader over the bytes and turns the outcome into text, so that a refusal can be
// compared word for word in a single line. The titles read are dropped. An exception other than
// ErroRetorno is not caught here and fails the calling test, so "(aceito)" means the reader
// returned normally.
std::string mensagem(L leiaute, const QByteArray& arquivo, const OpcoesRetorno& opcoes = {42, 15})
{
    try {
        LeRetorno(leiaute, arquivo, opcoes);
    } catch (const ErroRetorno& e) {
        return e.what();
    }
    return "(aceito)";
}

// Banco do Brasil CBR643, detail record "7" (convênio of seven digits).
Linha detalheBrasil(const QByteArray& nossoNumero, const QByteArray& comando, int64_t recebido, int sequencial)
{
    // The line starts blank, so positions not named below stay blank, while numeric fields without
    // an amount are filled with zeros. The two parameters that matter most are `comando` at
    // 109-110 and `recebido`.
    Linha d(400);
    d.poe(1, "7").poe(2, "02").poe(4, "11222333000181").poe(18, "1234").poe(22, "5").poe(23, "00098765").poe(31, "X");
    d.poe(32, "1234567").poe(39, "000123-1").poe(64, nossoNumero).poe(81, "0").poe(82, " ").zeros(83, 86).poe(87, "00");
    d.poe(89, "AI ").poe(92, "019").poe(95, "0").zeros(96, 100).zeros(101, 105).poe(107, "17").poe(109, comando);
    d.poe(111, "210109").poe(117, "000123-1").poe(147, "150109").valor(153, 165, 15000).poe(166, "001").poe(169, "1234");
    // The fee field is seven positions wide, so 500 is written as "0000500"; the amounts after it
    // take thirteen.
    d.poe(173, "5").poe(174, "01").poe(176, "220109").valor(182, 188, 500).zeros(189, 201).zeros(202, 214).zeros(215, 227);
    // `recebido` drives three fields. With 15120 the record holds 15120 received, 220 interest and
    // 14620 at 306-318 (received less the 500 fee). With 0, as for an entry that was merely
    // confirmed, the three are zero, so no negative number is ever written at 306-318.
    d.valor(228, 240, 100).zeros(241, 253).valor(254, 266, recebido).valor(267, 279, recebido ? 220 : 0).zeros(280, 292);
    d.zeros(293, 305).valor(306, 318, recebido ? recebido - 500 : 0).poe(319, "2").poe(320, "0").zeros(321, 332);
    d.valor(395, 400, sequencial);
    return d;
}

QByteArray retornoBrasil()
{
    // One title paid (command 06) and one just registered (command 02, nothing received). Both
    // carry the same document number, 000123-1, which the look-up test relies on. The last
    // argument is the record's sequence number, counted from the header as 1, so it also equals
    // the line number the reader reports.
    return junta({header400("001", "BANCODOBRASIL").b, detalheBrasil("12345670000000123", "06", 15120, 2).b,
                  detalheBrasil("12345670000000124", "02", 0, 3).b, trailer400(4).b});
}

// Itaú CNAB 400 detail "1": our-number at 63-70 (again at 86-93 and 127-134), 71-82 and
// 189-214 blank, the IOF at 215-227 and the credit date at 296-301.
Linha detalheItau(const QByteArray& nossoNumero, const QByteArray& vencimento, int sequencial)
{
    Linha d(400);
    d.poe(1, "1").poe(2, "02").poe(4, "11222333000181").poe(18, "1234").poe(22, "00").poe(24, "56789").poe(29, "0");
    d.poe(38, "000123-1").poe(63, nossoNumero).poe(83, "109").poe(86, nossoNumero).poe(94, "7").poe(108, "I");
    // `vencimento` has to be six characters to fill 147-152. Six blanks give a record without a
    // due date, which is how the Itau2 check makes one.
    d.poe(109, "06").poe(111, "120624").poe(127, nossoNumero).poe(147, vencimento).valor(153, 165, 15000);
    d.poe(166, "341").poe(169, "1234").poe(173, "5").poe(174, "01").valor(176, 188, 250).valor(215, 227, 0);
    // The amounts agree with each other: 15000 of title value plus 200 of interest give the 15200
    // paid, and the 250 fee stays outside that sum.
    d.zeros(228, 240).zeros(241, 253).valor(254, 266, 15200).valor(267, 279, 200).zeros(280, 292).poe(296, "130624");
    d.zeros(302, 305).zeros(312, 324).poe(325, "JOSE DA CONCEICAO ARAUJO").poe(393, "AA").valor(395, 400, sequencial);
    return d;
}

QByteArray retornoItau(const QByteArray& vencimento = "100624")
{
    return junta({header400("341", "BANCO ITAU SA").b, detalheItau("00001502", vencimento, 2).b, trailer400(3).b});
}

// FEBRABAN CNAB 240 file header (bank code at 1-3, record type 0 at 8, return "2" at 143).
Linha header240(const QByteArray& banco)
{
    // `poe` returns a reference to the temporary Linha, so without std::move the return would copy
    // it. The last field ends at 166, which means the cut header is 166 bytes long and still holds
    // the return mark at 143.
    return std::move(Linha(240).poe(1, banco).poe(4, "0000").poe(8, "0").poe(18, "2").poe(19, "11222333000181")
                         .poe(59, "AG1234 CC000098765-X").poe(73, "COMERCIO EXEMPLO LTDA").poe(143, "2")
                         .poe(144, "13062024").valor(158, 163, 7).poe(164, "040"));
}

QList<QByteArray> lote240(const QByteArray& banco, const QList<QByteArray>& detalhes)
{
    QList<QByteArray> l{header240(banco).cortada(), Linha(240).poe(1, banco).poe(4, "0001").poe(8, "1").poe(9, "T").poe(10, "01").cortada()};
    l += detalhes;
    // The batch count covers the details plus the batch's own header and trailer, and the file
    // count on the next line adds the file's header and trailer. Two details give 000004 and
    // 000006.
    l += Linha(240).poe(1, banco).poe(4, "0001").poe(8, "5").valor(18, 23, detalhes.size() + 2).cortada();
    l += Linha(240).poe(1, banco).poe(4, "9999").poe(8, "9").poe(18, "000001").valor(24, 29, detalhes.size() + 4).cortada();
    return l;
}

// Segment U of the FEBRABAN layout: interest, discount, rebate, IOF, paid, credited, other
// expenses and credits, occurrence date and credit date.
Linha segmentoU(const QByteArray& banco, int sequencial, int64_t juros, int64_t iof, int64_t pago, int64_t liquido)
{
    // One record serves the three CNAB 240 banks tested here. The four amounts are neighbouring
    // parameters of the same type, so swapping two of them compiles without a word; their order is
    // interest, IOF, paid, credited. Dates take eight digits here, day first, against six in CNAB
    // 400.
    Linha u(240);
    u.poe(1, banco).poe(4, "0001").poe(8, "3").valor(9, 13, sequencial).poe(14, "U").poe(16, "06").valor(18, 32, juros);
    u.zeros(33, 47).valor(48, 62, 0).valor(63, 77, iof).valor(78, 92, pago).valor(93, 107, liquido).zeros(108, 122);
    u.zeros(123, 137).poe(138, "12062024").poe(146, "13062024");
    return u;
}

// Santander segment T: our-number 41-53, due date 70-77, value 78-92, fee 194-208.
Linha segmentoTSantander(int sequencial)
{
    // The fee is the last field filled, so the cut line ends at 208 and loses no digit. The
    // truncation test depends on this when it shortens the line to 200.
    Linha t(240);
    t.poe(1, "033").poe(4, "0001").poe(8, "3").valor(9, 13, sequencial).poe(14, "T").poe(16, "06").poe(18, "3456").poe(22, "7");
    t.poe(23, "013000123").poe(32, "4").poe(41, "0000000001236").poe(54, "5").poe(55, "000123-1").poe(70, "10062024");
    t.valor(78, 92, 15000).poe(93, "033").poe(96, "3456").poe(100, "7").poe(101, "000123-1").poe(126, "09").poe(128, "1");
    t.poe(129, "000012345678901").poe(144, "JOSE DA CONCEICAO ARAUJO").poe(184, "0130001234").valor(194, 208, 290);
    return t;
}

// Sicoob segment T: our-number with its digit at 38-47 (then instalment, modality, form), the
// document at 59-73, the fee at 199-213.
Linha segmentoTSicoob(int sequencial)
{
    // The document field is fifteen positions wide and "000123-1" fills eight, leaving seven
    // blanks that reappear in the search key. The fee sits five positions further on than in the
    // Santander segment.
    Linha t(240);
    t.poe(1, "756").poe(4, "0001").poe(8, "3").valor(9, 13, sequencial).poe(14, "T").poe(16, "06").poe(18, "04321").poe(23, "0");
    t.poe(24, "000000123456").poe(36, "7").poe(38, "0000012345").poe(48, "01").poe(50, "01").poe(52, "4").poe(58, "1");
    t.poe(59, "000123-1").poe(74, "10062024").valor(82, 96, 12345).poe(97, "756").poe(100, "04321").poe(105, "0");
    t.poe(106, "000123-1").poe(131, "09").poe(133, "1").poe(134, "000012345678901").poe(149, "JOSE DA CONCEICAO ARAUJO");
    t.zeros(189, 198).valor(199, 213, 180);
    return t;
}

// Caixa (SIGCB) segment T: our-number 40-56 (modality and number), due date 74-81, value 82-96.
Linha segmentoTCaixa(int sequencial)
{
    // The seventeen digits at 40-56 are "14" followed by a fifteen-digit number. The number alone
    // starts at 42, the position the Caixa test passes in its options.
    Linha t(240);
    t.poe(1, "104").poe(4, "0001").poe(8, "3").valor(9, 13, sequencial).poe(14, "T").poe(16, "06").poe(18, "01234");
    t.poe(23, "5").poe(24, "123456").poe(40, "14000000000000123").poe(58, "1").poe(59, "000123-1").poe(74, "10062024");
    t.valor(82, 96, 15000).poe(97, "104").poe(100, "01234").poe(105, "5").poe(106, "000123-1").poe(131, "09");
    t.poe(133, "1").poe(134, "000012345678901").poe(149, "JOSE DA CONCEICAO ARAUJO").valor(199, 213, 250);
    return t;
}

} // namespace

TEST(RetornoBrasil, RegistrosSeteDoCbr643)
{
    const std::vector<TituloRetorno> r = LeRetorno(L::Brasil, retornoBrasil());
    ASSERT_EQ(r.size(), 2u);
    const TituloRetorno& pago = r[0];
    EXPECT_EQ(pago.linha, 2);
    EXPECT_EQ(pago.codBanco, 5);
    EXPECT_EQ(pago.nossoNumero, "12345670000000123");
    EXPECT_EQ(pago.numero, "000123-1");
    // The reader has not looked up any account yet, so the name is the placeholder that
    // LocalizaContas later replaces.
    EXPECT_EQ(pago.nome, NaoLocalizado);
    EXPECT_EQ(pago.valor, Currency::deCentavos(15000));
    EXPECT_EQ(pago.dtVencimento, QDate(2009, 1, 15));
    EXPECT_EQ(pago.data, QDate(2009, 1, 21));          // liquidation
    EXPECT_EQ(pago.dataCredito, QDate(2009, 1, 22));
    EXPECT_EQ(pago.despesa, Currency::deCentavos(500)); // 182-188, after the credit date
    EXPECT_EQ(pago.outrasDespesas, Currency());
    // This layout has its discount at 228-240, where the record holds 100; the Bradesco and
    // Unibanco records have theirs at 241-253.
    EXPECT_EQ(pago.desconto, Currency::deCentavos(100));
    EXPECT_EQ(pago.valorPago, Currency::deCentavos(15120));
    EXPECT_EQ(pago.juros, Currency::deCentavos(220));
    EXPECT_EQ(pago.observacao, "Liquidação normal");
    // Comparing vectors also checks the order of the keys, and the order matters: LocalizaContas
    // tries them from first to last and stops at the first match.
    EXPECT_EQ(pago.chaves, (std::vector<ChaveBusca>{{ChaveBusca::Tipo::NossoNumero, "12345670000000123"},
                                                    {ChaveBusca::Tipo::Duplicata, "000123-1"}}));
    EXPECT_EQ(r[1].observacao, "Entrada Confirmada");
    EXPECT_EQ(r[1].valorPago, Currency());

    // A "1" record is not of this layout: refused naming its line, never passed over.
    QByteArray comUm = retornoBrasil();
    comUm[402] = '1';
    EXPECT_EQ(mensagem(L::Brasil, comUm), "Linha 2: registro de tipo \"1\", que o leiaute deste banco não tem.");
}

TEST(RetornoItau, NossoNumeroOndeOItauEscreve)
{
    const auto r = LeRetorno(L::Itau, retornoItau());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].nossoNumero, "00001502");
    // The record does carry 000123-1 at 38-45, and the empty result shows that the reader does not
    // fall back on it when 117-126 is blank.
    EXPECT_EQ(r[0].numero, "");
    // 117-126 is blank: no look-up by an empty document number.
    EXPECT_EQ(r[0].chaves, (std::vector<ChaveBusca>{{ChaveBusca::Tipo::NossoNumero, "00001502"}}));
    EXPECT_EQ(r[0].valor, Currency::deCentavos(15000));
    EXPECT_EQ(r[0].dtVencimento, QDate(2024, 6, 10));
    EXPECT_EQ(r[0].data, QDate(2024, 6, 12));
    EXPECT_EQ(r[0].dataCredito, QDate(2024, 6, 13));
    EXPECT_EQ(r[0].despesa, Currency::deCentavos(250));
    EXPECT_EQ(r[0].valorPago, Currency::deCentavos(15200));
    EXPECT_EQ(r[0].juros, Currency::deCentavos(200));
    EXPECT_EQ(r[0].observacao, "Liquidação normal");

    // The Itaú 2 reader: paid = title value plus interest, the fee apart; the due date is the
    // file's own, and stays empty when the file leaves it blank (never the occurrence date).
    const auto r2 = LeRetorno(L::Itau2, retornoItau());
    EXPECT_EQ(r2[0].nossoNumero, "00001502");
    EXPECT_EQ(r2[0].valorPago, Currency::deCentavos(15200));
    EXPECT_EQ(r2[0].despesa, Currency::deCentavos(250));
    EXPECT_EQ(r2[0].dtVencimento, QDate(2024, 6, 10));
    // The occurrence date in this record is 12/06/2024, so a reader that borrowed it as the due
    // date would return a valid date and fail the next check.
    const auto semVencimento = LeRetorno(L::Itau2, retornoItau("      "));
    EXPECT_FALSE(semVencimento[0].dtVencimento.isValid());
    EXPECT_EQ(semVencimento[0].data, QDate(2024, 6, 12));
}

TEST(RetornoBradesco, DetalheERateio)
{
    // A type "3" record is accepted in this layout but yields no title, which is why the file has
    // two records between header and trailer and one result.
    const Linha rateio = std::move(Linha(400).poe(1, "3").poe(2, "0090123400123456").poe(395, "000003"));
    const QByteArray arquivo = junta({header400("237", "BRADESCO").b, detalheBradesco("000000001007", 2).b, rateio.b, trailer400(4).b});
    const auto r = LeRetorno(L::Bradesco, arquivo);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].nossoNumero, "000000001007");
    EXPECT_EQ(r[0].nome, "");
    // The record holds 15000 at 153-165, yet this reader reports no title value. The amounts below
    // still fit it: 15000 less 300 of discount plus 130 of interest is the 14830 paid.
    EXPECT_FALSE(r[0].valor);
    EXPECT_EQ(r[0].despesa, Currency::deCentavos(195));
    EXPECT_EQ(r[0].iof, Currency::deCentavos(5));
    EXPECT_EQ(r[0].desconto, Currency::deCentavos(300));
    EXPECT_EQ(r[0].valorPago, Currency::deCentavos(14830));
    EXPECT_EQ(r[0].juros, Currency::deCentavos(130));
    // This is the credit date from 296-301. The occurrence date at 111-116 is 12/06, so the two
    // cannot be confused here, and the Itaú and Banco do Brasil readers differ by putting the
    // occurrence date in `data`.
    EXPECT_EQ(r[0].data, QDate(2024, 6, 13));
    EXPECT_EQ(r[0].observacao, "Liquidação normal - Título pago com dinheiro");
    // Both keys come from the twelve digits 000000001007. Dropping the last one leaves
    // 00000000100, and the last seven of those are 0000100. The longer key is tried first.
    EXPECT_EQ(r[0].chaves, (std::vector<ChaveBusca>{{ChaveBusca::Tipo::NossoNumero, "00000000100"},
                                                    {ChaveBusca::Tipo::NossoNumero, "0000100"}}));
}

TEST(RetornoCnab400, UnibancoUnicredESicoob)
{
    // Unibanco: the common layout.
    Linha u(400);
    u.poe(1, "1").poe(71, "000000000418").poe(109, "06").poe(111, "120624").poe(117, "000123-1").poe(147, "100624");
    u.valor(153, 165, 15000).valor(176, 188, 210).valor(189, 201, 40).zeros(228, 240).valor(241, 253, 50);
    u.valor(254, 266, 15100).valor(267, 279, 150).poe(380, "000000").poe(395, "000002");
    const auto un = LeRetorno(L::Unibanco, junta({header400("409", "UNIBANCO").b, u.b, trailer400(3).b}));
    ASSERT_EQ(un.size(), 1u);
    // The key is cut as in Bradesco's shorter one: 000000000418 without its last digit is
    // 00000000041, and its last seven digits are 0000041. Here the full eleven digits are not
    // offered, and the document number follows as a second key.
    EXPECT_EQ(un[0].chaves, (std::vector<ChaveBusca>{{ChaveBusca::Tipo::NossoNumero, "0000041"}, {ChaveBusca::Tipo::Duplicata, "000123-1"}}));
    EXPECT_EQ(un[0].despesa, Currency::deCentavos(210));
    EXPECT_EQ(un[0].outrasDespesas, Currency::deCentavos(40));
    EXPECT_EQ(un[0].desconto, Currency::deCentavos(50));
    EXPECT_EQ(un[0].valorPago, Currency::deCentavos(15100));

    // UNICRED: our-number 46-62 without its leading zeros, the document at 280-305.
    Linha c(400);
    c.poe(1, "1").poe(46, "00000000123456780").poe(109, "06").poe(111, "120624").poe(147, "100624").valor(153, 165, 15000);
    c.valor(254, 266, 15000).valor(267, 279, 0).poe(280, "000123-1").poe(395, "000002");
    const auto uc = LeRetorno(L::Unicred, junta({header400("136", "UNICRED").b, c.b, trailer400(3).b}));
    // The document number is read into `numero` but is not offered as a key, so an account is
    // looked for by our-number alone.
    EXPECT_EQ(uc[0].chaves, (std::vector<ChaveBusca>{{ChaveBusca::Tipo::NossoNumero, "123456780"}}));
    EXPECT_EQ(uc[0].numero, "000123-1");
    EXPECT_EQ(uc[0].valorPago, Currency::deCentavos(15000));

    // Sicoob 400: our-number 63-73 without its leading zeros.
    Linha s(400);
    s.poe(1, "1").poe(63, "00000123451").poe(109, "06").poe(111, "120624").poe(117, "000123-1").poe(147, "100624");
    s.valor(153, 165, 12345).valor(254, 266, 12345).valor(267, 279, 0).poe(395, "000002");
    const auto si = LeRetorno(L::Sicoob, junta({header400("756", "BANCOOBCED").b, s.b, trailer400(3).b}));
    // The document number at 117 gives no key in this layout either.
    EXPECT_EQ(si[0].chaves, (std::vector<ChaveBusca>{{ChaveBusca::Tipo::NossoNumero, "123451"}}));
    EXPECT_EQ(si[0].valor, Currency::deCentavos(12345));
}

TEST(RetornoCnab240, SantanderComLinhasCortadas)
{
    // Paid less credited is 15120 - 14800 = 320, deliberately different from the 290 fee in
    // segment T, so taking the fee from the wrong place would show. The 120 of interest is the
    // excess of 15120 over the title's 15000.
    const QByteArray arquivo = junta(lote240("033", {segmentoTSantander(1).cortada(), segmentoU("033", 2, 120, 0, 15120, 14800).cortada()}));
    ASSERT_LT(arquivo.indexOf("\r\n"), 240);   // the file as the bank sends it: no trailing blanks
    const auto r = LeRetorno(L::Santander, arquivo);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].linha, 3);
    EXPECT_EQ(r[0].nossoNumero, "0000000001236");
    // The first key is the whole field. The second drops the last digit of 0000000001236 and keeps
    // the ten before it, 0000000123.
    EXPECT_EQ(r[0].chaves, (std::vector<ChaveBusca>{{ChaveBusca::Tipo::NossoNumero, "0000000001236"},
                                                    {ChaveBusca::Tipo::NossoNumero, "0000000123"}}));
    EXPECT_EQ(r[0].nome, "");
    EXPECT_EQ(r[0].valor, Currency::deCentavos(15000));
    EXPECT_EQ(r[0].dtVencimento, QDate(2024, 6, 10));
    EXPECT_EQ(r[0].despesa, Currency::deCentavos(290));   // the tariff of segment T, not paid minus credited
    EXPECT_EQ(r[0].juros, Currency::deCentavos(120));
    EXPECT_EQ(r[0].valorPago, Currency::deCentavos(15120));
    EXPECT_EQ(r[0].data, QDate(2024, 6, 12));
    EXPECT_EQ(r[0].dataCredito, QDate(2024, 6, 13));
    // Positions 59 to 129 of the file header are kept as they stand, with the blanks after the
    // company's name. A trimmed value would not match.
    EXPECT_EQ(r[0].contaCorrente, QString::fromLatin1(header240("033").b.mid(58, 71)));
}

TEST(RetornoCnab240, SicoobNossoNumeroTarifaEIof)
{
    const auto r = LeRetorno(L::Sicoob240, junta(lote240("756", {segmentoTSicoob(1).cortada(), segmentoU("756", 2, 0, 123, 12345, 12165).cortada()})));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].nossoNumero, "0000012345");
    EXPECT_EQ(r[0].numero, "000123-1");
    EXPECT_EQ(r[0].nome, NaoLocalizado);
    // The document key keeps the field's seven trailing blanks although `numero` above is trimmed,
    // and it comes before the our-number key, which has lost its leading zeros. Trimming the key
    // or swapping the two changes what the look-up asks.
    EXPECT_EQ(r[0].chaves, (std::vector<ChaveBusca>{{ChaveBusca::Tipo::Duplicata, "000123-1       "},
                                                    {ChaveBusca::Tipo::NossoNumero, "12345"}}));
    EXPECT_EQ(r[0].valor, Currency::deCentavos(12345));
    EXPECT_EQ(r[0].despesa, Currency::deCentavos(180));
    EXPECT_EQ(r[0].iof, Currency::deCentavos(123));
    EXPECT_EQ(r[0].valorPago, Currency::deCentavos(12345));
    // The header carries text at 59 here too, but this reader leaves the account field empty.
    EXPECT_EQ(r[0].contaCorrente, "");
}

TEST(RetornoCnab240, CaixaNossoNumeroDasConfiguracoes)
{
    // The options give where the our-number starts and how long it is: fifteen characters from
    // position 42 end at 56, the end of the field. The two digits before them are left out of
    // `nossoNumero` and come back in the second key, which is the whole field.
    const auto r = LeRetorno(L::Caixa, junta(lote240("104", {segmentoTCaixa(1).cortada(), segmentoU("104", 2, 0, 0, 15000, 14750).cortada()})),
                             OpcoesRetorno{42, 15});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].nossoNumero, "000000000000123");
    EXPECT_EQ(r[0].chaves, (std::vector<ChaveBusca>{{ChaveBusca::Tipo::NossoNumero, "000000000000123"},
                                                    {ChaveBusca::Tipo::NossoNumero, "14000000000000123"}}));
    EXPECT_EQ(r[0].despesa, Currency::deCentavos(250));   // paid minus credited
    EXPECT_EQ(r[0].valor, Currency::deCentavos(15000));
    EXPECT_EQ(r[0].dataCredito, QDate(2024, 6, 13));
}

// What every reader refuses, each with a message naming the line or the banks.
TEST(Retorno, RecusasDeCadaLeitor)
{
    const QByteArray itau = retornoItau();
    EXPECT_EQ(mensagem(L::Bradesco, itau), "Linha 1: este arquivo é do banco 341 (Itaú), não do banco 237 (Bradesco) escolhido para a leitura.");
    EXPECT_EQ(mensagem(L::Unibanco, itau), "Linha 1: este arquivo é do banco 341 (Itaú), não do banco 409 (Unibanco) escolhido para a leitura.");
    EXPECT_EQ(mensagem(L::Brasil, itau), "Linha 1: este arquivo é do banco 341 (Itaú), não do banco 001 (Banco do Brasil) escolhido para a leitura.");
    EXPECT_EQ(mensagem(L::Sicoob, itau), "Linha 1: este arquivo é do banco 341 (Itaú), não do banco 756 (Sicoob) escolhido para a leitura.");
    EXPECT_EQ(mensagem(L::Unicred, itau), "Linha 1: este arquivo é do banco 341 (Itaú), não do banco 136 (Unicred) escolhido para a leitura.");
    const QByteArray santander = junta(lote240("033", {segmentoTSantander(1).cortada(), segmentoU("033", 2, 0, 0, 15000, 14700).cortada()}));
    EXPECT_EQ(mensagem(L::Caixa, santander), "Linha 1: este arquivo é do banco 033 (Santander), não do banco 104 (Caixa) escolhido para a leitura.");
    EXPECT_EQ(mensagem(L::Sicoob240, santander), "Linha 1: este arquivo é do banco 033 (Santander), não do banco 756 (Sicoob) escolhido para a leitura.");

    // Our own remittance chosen by mistake.
    QByteArray remessa = itau;
    // Index 1 is position 2 of the header, the "2" of "02RETORNO". In CNAB 240 the same mark is at
    // 143, hence index 142 below.
    remessa[1] = '1';
    EXPECT_EQ(mensagem(L::Itau, remessa),
              "Linha 1: o header não é de um arquivo de retorno (é uma remessa?); escolha o arquivo que o banco devolveu.");
    QByteArray remessa240 = santander;
    remessa240[142] = '1';
    EXPECT_EQ(mensagem(L::Santander, remessa240),
              "Linha 1: o header não é de um arquivo de retorno (é uma remessa?); escolha o arquivo que o banco devolveu.");

    // CNAB 400: a record type the layout does not have, a second header, a trailer in the middle.
    QByteArray tipo5 = itau;
    tipo5[402] = '5';
    EXPECT_EQ(mensagem(L::Itau, tipo5), "Linha 2: registro de tipo \"5\", que o leiaute deste banco não tem.");
    const QByteArray doisArquivos = itau.left(itau.size() - 402) + itau;
    EXPECT_EQ(mensagem(L::Itau, doisArquivos), "Linha 3: um segundo registro header no meio do arquivo; leia um arquivo de retorno de cada vez.");
    EXPECT_EQ(mensagem(L::Itau, itau + itau), "Linha 3: registro trailer antes do fim do arquivo.");

    // CNAB 240: a T without its U, a U without its T, an unknown segment, a second header.
    const Linha t = segmentoTSantander(1), u = segmentoU("033", 2, 0, 0, 15000, 14700);
    EXPECT_EQ(mensagem(L::Santander, junta(lote240("033", {t.cortada()}))),
              "Linha 3: o segmento T não tem o seu segmento U na linha seguinte.");
    EXPECT_EQ(mensagem(L::Sicoob240, junta(lote240("756", {segmentoTSicoob(1).cortada(), segmentoTSicoob(2).cortada(),
                                                           segmentoU("756", 3, 0, 0, 0, 0).cortada()}))),
              "Linha 3: o segmento T não tem o seu segmento U na linha seguinte.");
    EXPECT_EQ(mensagem(L::Santander, junta(lote240("033", {u.cortada()}))), "Linha 3: segmento U sem o seu segmento T antes dele.");
    Linha y = segmentoU("033", 3, 0, 0, 0, 0);
    y.poe(14, "Y");
    EXPECT_EQ(mensagem(L::Santander, junta(lote240("033", {t.cortada(), u.cortada(), y.cortada()}))),
              "Linha 5: segmento \"Y\", que o leiaute deste banco não tem.");
    EXPECT_EQ(mensagem(L::Santander, junta(lote240("033", {t.cortada(), u.cortada(), header240("033").cortada()}))),
              "Linha 5: um segundo registro header no meio do arquivo; leia um arquivo de retorno de cada vez.");
    Linha tipo4 = segmentoU("033", 3, 0, 0, 0, 0);
    tipo4.poe(8, "4");
    EXPECT_EQ(mensagem(L::Santander, junta(lote240("033", {t.cortada(), u.cortada(), tipo4.cortada()}))),
              "Linha 5: registro de tipo \"4\", que o leiaute deste banco não tem.");
}

TEST(Retorno, ArquivoTruncadoOuCorrompidoRecusadoInteiro)
{
    const QByteArray itau = retornoItau();
    // A cut at byte 600 falls inside the detail, after 198 of its positions. Refusal is required
    // but the wording is left open; the cut at 804 below falls exactly after two whole lines, so
    // what is missing there is the trailer.
    EXPECT_NE(mensagem(L::Itau, itau.left(600)), "(aceito)");
    EXPECT_EQ(mensagem(L::Itau, itau.left(804)), "Arquivo de retorno incompleto: a última linha (2) não é o registro trailer.");
    QByteArray letra = itau;
    // Position 270 is the fourth of the interest field, so 0000000000200 becomes 000X000000200, as
    // quoted in the message.
    letra[402 + 270 - 1] = 'X';   // in the interest, 267-279
    EXPECT_EQ(mensagem(L::Itau, letra),
              "Linha 2: o campo JUROS (posições 267 a 279) deveria ter só dígitos e tem \"000X000000200\".");
    // A CNAB 400 line one position short is refused; a cut CNAB 240 line is completed with
    // blanks, but a field it loses that must hold digits refuses it, and a long line is refused.
    QByteArray curta = itau;
    curta.remove(402 + 10, 1);
    EXPECT_EQ(mensagem(L::Itau, curta), "Linha 2: o registro tem 399 posições; o leiaute tem 400.");
    // 290 is written as 000000000000290 at 194-208. Keeping 200 bytes leaves its first seven
    // zeros, and completing the line with blanks supplies the other eight characters shown in the
    // message.
    const QByteArray tCortadaNaTarifa = segmentoTSantander(1).cortada().left(200);
    EXPECT_EQ(mensagem(L::Santander, junta(lote240("033", {tCortadaNaTarifa, segmentoU("033", 2, 0, 0, 0, 0).cortada()}))),
              "Linha 3: o campo DESPESA (posições 194 a 208) deveria ter só dígitos e tem \"0000000        \".");
    EXPECT_EQ(mensagem(L::Santander, junta(lote240("033", {segmentoTSantander(1).b + " ", segmentoU("033", 2, 0, 0, 0, 0).b}))),
              "Linha 3: o registro tem 241 posições; o leiaute tem 240.");
    // A DOS end-of-file mark after the trailer is no record; the window reads through a device.
    EXPECT_EQ(LeRetorno(L::Itau, itau + "\x1a").size(), 1u);
    QByteArray dados = itau;
    // QBuffer works on `dados` without owning it, so the array has to outlive the buffer. The
    // buffer is passed unopened, which leaves opening it to the reader.
    QBuffer buffer(&dados);
    EXPECT_EQ(LeRetorno(L::Itau, buffer).size(), 1u);
    EXPECT_EQ(mensagem(L::Itau, ""), "O arquivo de retorno está vazio.");
}

TEST(Retorno, LocalizaPelaPrimeiraChaveQueAcha)
{
    std::vector<TituloRetorno> r = LeRetorno(L::Brasil, retornoBrasil());
    QList<ChaveBusca> perguntas;
    LocalizaContas(r, [&](const ChaveBusca& k) -> std::optional<ContaLocalizada> {
        perguntas += k;
        // Only the document number is known here, so the our-number question fails first for both
        // titles. Since both carry 000123-1, both end up at account 501, after two questions each.
        if (k == ChaveBusca{ChaveBusca::Tipo::Duplicata, "000123-1"})
            return ContaLocalizada{501, "José da Silva", {2009, 1, 15}, Currency::deCentavos(15000), "000123-1"};
        return std::nullopt;
    });
    EXPECT_EQ(perguntas.size(), 4);   // our-number, then document, for each title
    EXPECT_EQ(r[0].idConta, 501);
    EXPECT_EQ(r[0].nome, "José da Silva");
    EXPECT_EQ(r[0].numero, "000123-1");
    EXPECT_EQ(r[0].dtVencimento, QDate(2009, 1, 15));
}

TEST(Retorno, TextosDeOcorrencia)
{
    EXPECT_EQ(DescricaoOcorrenciaBradesco("06", "00        "), "Liquidação normal - Título pago com dinheiro");
    // Reason codes are read two digits at a time and described in the order given: 08, then 10,
    // while 00 adds nothing. For Bradesco, 00 does have a text under occurrence 06, as above, but
    // is skipped under 03 below.
    EXPECT_EQ(DescricaoOcorrencia("03", "081000"), "Entrada Rejeitada - Nosso número inválido - Carteira inválida");
    EXPECT_EQ(DescricaoOcorrencia("06", "000000"), "Liquidação normal");
    EXPECT_EQ(DescricaoOcorrenciaBradesco("03", "0009000800"), "Entrada Rejeitada - Nosso número duplicado - Nosso número inválido");
    // An occurrence code without a known text gives an empty string rather than an error.
    EXPECT_EQ(DescricaoOcorrencia("55", "      "), "");
}

// Headers of real files: Sicoob's CNAB 240 header ends after the company's name (its line cut
// there, position 143 blank), UNICRED's CNAB 400 header carries Banco do Brasil's code 001. Both
// are returns; read whole from memory or line by line from a device, with the same titles.
TEST(Retorno, CabecalhosReaisDoSicoob240EDaUnicred)
{
    QList<QByteArray> sicoob = lote240("756", {segmentoTSicoob(1).cortada(), segmentoU("756", 2, 0, 0, 12345, 12165).cortada()});
    // The name ends at 93, so the cut header never reaches 143 and the return mark is absent. This
    // reader has to take a blank there as a return, while the "1" of a remittance is refused in
    // the Santander case.
    sicoob[0] = Linha(240).poe(1, "756").poe(4, "0000").poe(8, "0").poe(18, "2").poe(19, "11222333000181")
                    .poe(59, "0432100000123456").poe(73, "COMERCIO EXEMPLO LTDA").cortada();
    ASSERT_LT(sicoob[0].size(), 143);
    const QByteArray arquivoSicoob = junta(sicoob);
    const auto si = LeRetorno(L::Sicoob240, arquivoSicoob);
    ASSERT_EQ(si.size(), 1u);
    EXPECT_EQ(si[0].numero, "000123-1");
    EXPECT_EQ(si[0].valorPago, Currency::deCentavos(12345));
    QBuffer dispositivo;
    dispositivo.setData(arquivoSicoob);
    const auto porLinha = LeRetorno(L::Sicoob240, dispositivo);
    ASSERT_EQ(porLinha.size(), 1u);
    EXPECT_EQ(porLinha[0].chaves, si[0].chaves);
    EXPECT_EQ(porLinha[0].valorPago, si[0].valorPago);

    Linha c(400);
    c.poe(1, "1").poe(46, "00000000123456780").poe(109, "06").poe(111, "120624").poe(147, "100624").valor(153, 165, 15000);
    c.valor(254, 266, 15000).valor(267, 279, 0).poe(280, "000123-1").poe(395, "000002");
    const auto uc = LeRetorno(L::Unicred, junta({header400("001", "UNICRED").b, c.b, trailer400(3).b}));
    ASSERT_EQ(uc.size(), 1u);
    EXPECT_EQ(uc[0].numero, "000123-1");
    // Accepting 001 is an exception for that code; the bank check still applies to the others,
    // such as 237 here.
    EXPECT_EQ(mensagem(L::Unicred, junta({header400("237", "BRADESCO").b, c.b, trailer400(3).b})),
              "Linha 1: este arquivo é do banco 237 (Bradesco), não do banco 136 (Unicred) escolhido para a leitura.");
    // A blank line between records is refused where it is; blank lines after the trailer are not records.
    EXPECT_EQ(mensagem(L::Unicred, junta({header400("136", "UNICRED").b, "", c.b, trailer400(4).b})),
              "Linha 2: linha em branco no meio do arquivo.");
    // `junta` ends the mark with CR and LF as well, so this covers an end-of-file mark on a line
    // of its own after an empty line, unlike the bare mark appended to the Itaú file.
    EXPECT_EQ(mensagem(L::Unicred, junta({header400("136", "UNICRED").b, c.b, trailer400(3).b, "", "\x1A"})), "(aceito)");
}

// A return line is decoded from Windows-1252 eight bytes at a time: every byte value, at every
// place of a block and in the tail after the last whole block, decodes as the whole-text decoder
// says, and a line decoded after a longer one keeps nothing of it.
TEST(Retorno, LinhaEmWindows1252DecodificadaEmQualquerPosicao)
{
    // One output string serves the whole test, so anything left over from an earlier decoding
    // would appear in a later comparison.
    QString saida;
    // Lengths 1 and 7 have just a tail, 8 and 16 just whole blocks, and 9 and 23 have blocks
    // followed by a tail of one and seven bytes.
    for (int tamanho : {1, 7, 8, 9, 16, 23}) {
        for (int posicao = 0; posicao < tamanho; ++posicao) {
            for (int b = 0x20; b < 0x100; ++b) {
                QByteArray linha(tamanho, 'A');
                linha[posicao] = char(b);
                // Flipping 0x40 keeps the top bit, so a high byte is mirrored by another high one:
                // 0x80 gives 0xC0. It also turns 0x40-0x5F into 0x00-0x1F, values the loop does
                // not start from. In the middle of an odd length both writes hit the same byte and
                // this one stays.
                linha[tamanho - 1 - posicao] = char(b ^ 0x40);   // a second high byte in most lines
                deCp1252(linha, saida);
                if (saida != Codificacao::deWindows1252(linha)) {
                    ADD_FAILURE() << "tamanho " << tamanho << ", byte 0x" << std::hex << b << " na posição " << std::dec << posicao;
                    // Stopping at the first mismatch keeps one fault in the decoder from printing
                    // thousands of failures.
                    return;
                }
            }
        }
    }
    // Two bytes after a line of 23 check that the output shrinks, and the empty line after them
    // that it is cleared. Both bytes are also ones where Windows-1252 differs from Latin-1.
    deCp1252("\x80\x96", saida);
    EXPECT_EQ(saida, QStringLiteral("€–"));
    deCp1252("", saida);
    EXPECT_TRUE(saida.isEmpty());
}
