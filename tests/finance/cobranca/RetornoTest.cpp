#include "Amostras.h"
#include "finance/cobranca/Retorno.h"

#include <QBuffer>
#include <QMap>
#include <gtest/gtest.h>

using namespace Cobranca;
using L = LeiauteRetorno;

namespace {

// A record of `largura` positions, blank except for what is put in.
struct Linha {
    QByteArray b;
    explicit Linha(int largura) : b(largura, ' ') {}
    Linha& poe(int de, const QByteArray& v) { b.replace(de - 1, v.size(), v); return *this; }
    Linha& valor(int de, int ate, int64_t centavos)
    {
        return poe(de, QByteArray::number(qlonglong(centavos)).rightJustified(ate - de + 1, '0'));
    }
};

// What one test title carries.
struct Titulo {
    QByteArray nossoNumero;   // as the bank writes it in the layout's our-number field
    int64_t valor;            // title value, cents
    int64_t pago;             // amount paid, cents (0: not paid)
    int64_t juros;
    QByteArray ocorrencia;    // "06" paid, "03" rejected
    QByteArray motivos;
};

struct Leiaute400 {
    L leiaute;
    int nnDe;                 // where the our-number is written
    int motivosDe;            // 0: the layout has no occurrence text
};

QByteArray arquivo400(const Leiaute400& l, const std::vector<Titulo>& titulos)
{
    QByteArray a = Linha(400).poe(1, "02RETORNO01COBRANCA").b + "\r\n";
    for (const Titulo& t : titulos) {
        Linha d(400);
        d.poe(1, "1").poe(l.nnDe, t.nossoNumero).poe(109, t.ocorrencia).poe(111, "120624").poe(117, "DOC-" + t.nossoNumero.right(4));
        d.poe(147, "100624").valor(153, 165, l.leiaute == L::Itau2 ? t.pago - t.juros : t.valor);
        for (int de : {176, 189, 215, 228, 241}) d.valor(de, de + 12, 0);
        d.valor(254, 266, t.pago).valor(267, 279, t.juros).poe(296, "130624");
        if (l.motivosDe) d.poe(l.motivosDe, t.motivos);
        a += d.b + "\r\n";
    }
    return a + Linha(400).poe(1, "9").b + "\r\n";
}

// Caixa (our-number at 42, 15 characters, as set in the options), Santander and Sicoob 240.
QByteArray arquivo240(L l, const std::vector<Titulo>& titulos)
{
    QByteArray a = Linha(240).poe(1, "10400000").poe(59, "CONTA-123").b + "\r\n";
    for (const Titulo& t : titulos) {
        Linha tl(240), u(240);
        tl.poe(8, "3").poe(14, "T").poe(l == L::Sicoob240 ? 59 : l == L::Santander ? 41 : 42, t.nossoNumero);
        tl.poe(l == L::Santander ? 70 : 74, "10062024").valor(l == L::Santander ? 78 : 82, l == L::Santander ? 92 : 96, t.valor);
        u.poe(8, "3").poe(14, "U").valor(18, 32, t.juros).valor(33, 47, 0).valor(48, 62, 0).valor(63, 77, 0);
        u.valor(78, 92, t.pago).valor(93, 107, t.pago > 0 ? t.pago - 250 : 0).valor(108, 122, 0).poe(138, "13062024");
        a += tl.b + "\r\n" + u.b + "\r\n";
    }
    return a + Linha(240).poe(8, "9").b + "\r\n";
}

const OpcoesRetorno kOpcoesCaixa{42, 15};

struct Caso {
    const char* nome;
    L leiaute;
    std::function<QByteArray(const std::vector<Titulo>&)> monta;
    // our-numbers as the bank writes them for the instalments 100 and 200 and an unknown 900
    QByteArray nn100, nn200, nn900;
    // the look-up that must find each of the two instalments
    ChaveBusca chave100, chave200;
    bool temOcorrencias;
    QString nomeNaoLocalizado;
    int diaData;              // day of June 2024 the layout reads as the occurrence or credit date
};

// A look-up that knows the two instalments under exactly the given keys.
Localizador busca(const Caso& c)
{
    return [c](const ChaveBusca& k) -> std::optional<ContaLocalizada> {
        if (k == c.chave100) return ContaLocalizada{501, "José da Silva", {2024, 6, 10}, Currency::deCentavos(15000), "000123-1"};
        if (k == c.chave200) return ContaLocalizada{502, "Maria Souza", {2024, 6, 10}, Currency::deCentavos(10000), "000124-1"};
        return std::nullopt;
    };
}

std::vector<Caso> casos()
{
    auto de400 = [](Leiaute400 l) { return [l](const std::vector<Titulo>& t) { return arquivo400(l, t); }; };
    auto de240 = [](L l) { return [l](const std::vector<Titulo>& t) { return arquivo240(l, t); }; };
    auto nn = [](const char* v) { return ChaveBusca{ChaveBusca::Tipo::NossoNumero, v}; };
    auto dup = [](const char* v) { return ChaveBusca{ChaveBusca::Tipo::Duplicata, v}; };
    const QString nl = NaoLocalizado;
    return {
        {"Bradesco", L::Bradesco, de400({L::Bradesco, 71, 319}), "000000001007", "000000002005", "000000009003",
         nn("00000000100"), nn("0000200"), true, "", 13},
        {"Unibanco", L::Unibanco, de400({L::Unibanco, 71, 380}), "000000001007", "000000002005", "000000009003",
         nn("0000100"), dup("DOC-2005"), true, nl, 12},
        {"Itau", L::Itau, de400({L::Itau, 71, 380}), "000000001007", "000000002005", "000000009003",
         nn("0000100"), nn("0000200"), true, nl, 12},
        {"Itau2", L::Itau2, de400({L::Itau2, 63, 380}), "00000100", "00000200", "00000900",
         nn("00000100"), nn("00000200"), true, nl, 12},
        {"Brasil", L::Brasil, de400({L::Brasil, 71, 380}), "000000001007", "000000002005", "000000009003",
         nn("0000100"), nn("0000200"), true, nl, 12},
        {"Unicred", L::Unicred, de400({L::Unicred, 46, 0}), "00000000000000100", "00000000000000200", "00000000000000900",
         nn("100"), nn("200"), false, nl, 12},
        {"Sicoob", L::Sicoob, de400({L::Sicoob, 63, 0}), "00000000100", "00000000200", "00000000900",
         nn("100"), nn("200"), false, nl, 12},
        {"Caixa", L::Caixa, de240(L::Caixa), "000000000000100", "000000000000200", "000000000000900",
         nn("14000000000000100"), nn("000000000000200"), false, "", 13},
        {"Santander", L::Santander, de240(L::Santander), "0000000000100", "0000000000200", "0000000000900",
         nn("0000000000100"), nn("0000000020"), false, "", 13},
        {"Sicoob240", L::Sicoob240, de240(L::Sicoob240), "DOC-0100       ", "DOC-0200       ", "DOC-0900       ",
         dup("DOC-0100       "), dup("DOC-0200       "), false, nl, 13},
    };
}

std::vector<Titulo> quatroTitulos(const Caso& c)
{
    return {
        {c.nn100, 15000, 15000, 0, "06", "00"},        // paid
        {c.nn200, 10000, 9000, 120, "06", "00"},       // underpaid
        {c.nn900, 7000, 7000, 0, "06", "00"},          // matches no instalment
        {c.nn100, 15000, 0, 0, "03", "08"},            // rejected
    };
}

class CadaLeiaute : public ::testing::TestWithParam<Caso> {};

} // namespace

TEST_P(CadaLeiaute, PagoAMenorSemContaERejeitado)
{
    const Caso& c = GetParam();
    std::vector<TituloRetorno> r = LeRetorno(c.leiaute, c.monta(quatroTitulos(c)), kOpcoesCaixa);
    ASSERT_EQ(r.size(), 4u);
    for (const TituloRetorno& t : r) EXPECT_EQ(t.codBanco, int(c.leiaute));
    EXPECT_EQ(r[2].nome, c.nomeNaoLocalizado);
    LocalizaContas(r, busca(c));

    EXPECT_EQ(r[0].idConta, 501);
    EXPECT_EQ(r[0].nome, "José da Silva");
    EXPECT_EQ(r[0].numero, "000123-1");
    EXPECT_EQ(r[0].valor, Currency::deCentavos(15000));
    EXPECT_EQ(r[0].valorPago, Currency::deCentavos(15000));
    EXPECT_EQ(r[0].data, QDate(2024, 6, c.diaData));

    EXPECT_EQ(r[1].idConta, 502);
    EXPECT_EQ(r[1].valor, Currency::deCentavos(10000));
    EXPECT_EQ(r[1].valorPago, Currency::deCentavos(9000));
    EXPECT_EQ(r[1].juros, Currency::deCentavos(120));
    EXPECT_LT(r[1].valorPago, *r[1].valor);

    EXPECT_FALSE(r[2].idConta);
    EXPECT_EQ(r[2].nome, c.nomeNaoLocalizado);

    EXPECT_EQ(r[3].idConta, 501);
    EXPECT_EQ(r[3].valorPago, Currency());
    if (c.temOcorrencias) {
        EXPECT_TRUE(r[3].observacao.startsWith("Entrada Rejeitada")) << r[3].observacao.toStdString();
        EXPECT_TRUE(r[3].observacao.contains("Nosso número inválido")) << r[3].observacao.toStdString();
    }
}

TEST_P(CadaLeiaute, ArquivoTruncadoOuCorrompidoRecusadoInteiro)
{
    const Caso& c = GetParam();
    const QByteArray bom = c.monta(quatroTitulos(c));
    const int largura = bom.indexOf("\r\n");
    auto mensagem = [&](const QByteArray& arquivo) {
        try {
            LeRetorno(c.leiaute, arquivo, kOpcoesCaixa);
        } catch (const ErroRetorno& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // Cut in the middle of a record: the last line is short and there is no trailer.
    EXPECT_FALSE(mensagem(bom.left(bom.size() / 2)).isEmpty());
    // Without its trailer.
    EXPECT_TRUE(mensagem(bom.left(bom.size() - largura - 2)).contains("incompleto"));
    // A letter in the interest of line 3 (the first title, or its U segment).
    QByteArray letra = bom;
    const int inicio3 = 2 * (largura + 2);
    letra[inicio3 + (largura == 240 ? 20 : 270) - 1] = 'X';
    EXPECT_TRUE(mensagem(letra).startsWith("Linha 3:")) << mensagem(letra).toStdString();
    // A record one position short.
    QByteArray curta = bom;
    curta.remove(inicio3 + 10, 1);
    EXPECT_TRUE(mensagem(curta).startsWith("Linha 3:")) << mensagem(curta).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Retorno, CadaLeiaute, ::testing::ValuesIn(casos()),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(Retorno, TextosDeOcorrencia)
{
    EXPECT_EQ(DescricaoOcorrenciaBradesco("06", "00        "), "Liquidação normal - Título pago com dinheiro");
    EXPECT_EQ(DescricaoOcorrencia("03", "081000"), "Entrada Rejeitada - Nosso número inválido - Carteira inválida");
    EXPECT_EQ(DescricaoOcorrencia("06", "000000"), "Liquidação normal");
    EXPECT_EQ(DescricaoOcorrenciaBradesco("03", "0009000800"), "Entrada Rejeitada - Nosso número duplicado - Nosso número inválido");
    EXPECT_EQ(DescricaoOcorrencia("55", "      "), "");
}

TEST(Retorno, CasosDosLeiautes)
{
    // Itaú 2: the amount paid is the value plus the interest.
    auto itau2 = LeRetorno(L::Itau2, arquivo400({L::Itau2, 63, 380}, {{"00000100", 10000, 10200, 200, "06", "00"}}));
    EXPECT_EQ(itau2[0].valorPago, Currency::deCentavos(10200));
    // Sicoob 240: the title value keeps its cents.
    auto sicoob = LeRetorno(L::Sicoob240, arquivo240(L::Sicoob240, {{"DOC-0900       ", 12345, 0, 0, "", ""}}));
    EXPECT_EQ(sicoob[0].valor, Currency::deCentavos(12345));
    // Caixa: the bank fee is paid minus credited; the account block comes from the header.
    auto caixa = LeRetorno(L::Caixa, arquivo240(L::Caixa, {{"000000000000100", 15000, 15000, 0, "", ""}}), kOpcoesCaixa);
    EXPECT_EQ(caixa[0].despesa, Currency::deCentavos(250));
    EXPECT_TRUE(caixa[0].contaCorrente.startsWith("CONTA-123"));
    EXPECT_EQ(caixa[0].chaves.back().valor, "14000000000000100");
    // A T segment whose U is missing refuses the file.
    QByteArray semU = arquivo240(L::Caixa, {{"000000000000100", 15000, 15000, 0, "", ""}});
    semU.remove(244, 242);
    EXPECT_THROW(LeRetorno(L::Caixa, semU, kOpcoesCaixa), ErroRetorno);
    // A DOS end-of-file mark after the trailer is no record.
    EXPECT_EQ(LeRetorno(L::Sicoob, arquivo400({L::Sicoob, 63, 0}, {{"00000000100", 100, 100, 0, "06", ""}}) + "\x1a").size(), 1u);
    // Through a device, as the window reads it.
    QByteArray dados = arquivo400({L::Sicoob, 63, 0}, {{"00000000100", 100, 100, 0, "06", ""}});
    QBuffer buffer(&dados);
    EXPECT_EQ(LeRetorno(L::Sicoob, buffer).size(), 1u);
}
