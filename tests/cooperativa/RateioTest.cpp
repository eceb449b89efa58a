// Dividing an instalment among the participating vehicles: the quota rules of the vehicle view,
// the value per quota under each rounding mode, the three selection rules, and the recording of
// claims and reserve-fund amounts with their member and vehicle shares in one transaction.
#include "tests/cooperativa/Associacao.h"
#include "verticals/cooperative/Rateio.h"

#include <gtest/gtest.h>

using namespace Cooperativa;

namespace {

Currency c(const char* t) { return *Currency::deTexto(QString::fromLatin1(t)); }

// Today's participants without any date condition: A1, B1 and B2 (C1 left, C2 is out).
Selecao ativosHoje() { return Selecao{2, QDate(2024, 6, 1), QDate(2020, 1, 1), QDate(2024, 12, 31)}; }

} // namespace

TEST(RateioCooperativa, CotasDoVeiculoPelosGruposESituacao)
{
    Associacao coop;
    const QString sql = QStringLiteral("SELECT COTAS || ' ' || SITUACAO FROM VW_VEICULO WHERE CODVEICULO = ?");
    // 30.000 without an aggregate: rule 1 finds the 20–40 thousand band; rule 2 adds the band of
    // the aggregate value 0 (0–10 thousand); any other rule gives none. Not stored: rule 1.
    EXPECT_EQ(coop.texto(sql, {coop.c2}), QStringLiteral("3.00 FORA"));
    coop.a.parametro(QStringLiteral("CP_RETORNO_NUMCOTAS"), QStringLiteral("2"));
    EXPECT_EQ(coop.texto(sql, {coop.c2}), QStringLiteral("4.00 FORA"));
    coop.a.parametro(QStringLiteral("CP_RETORNO_NUMCOTAS"), QStringLiteral("9"));
    EXPECT_EQ(coop.texto(sql, {coop.c2}), QStringLiteral("0.00 FORA"));
    coop.a.parametro(QStringLiteral("CP_RETORNO_NUMCOTAS"), QStringLiteral("1"));
    // Value plus aggregate together: 8.000 + 15.000 falls in no band; 5.000 + 16.000 in the upper.
    const int semBanda = coop.veiculo(coop.ana, QStringLiteral("DDD1111"), QStringLiteral("8000"), QDate(2022, 1, 1), QDate(), QStringLiteral("11000"));
    const int agregado = coop.veiculo(coop.ana, QStringLiteral("DDD2222"), QStringLiteral("5000"), QDate(2022, 1, 1), QDate(), QStringLiteral("16000"));
    EXPECT_EQ(coop.texto(sql, {semBanda}), QStringLiteral("0.00 ATIVO"));
    EXPECT_EQ(coop.texto(sql, {agregado}), QStringLiteral("3.00 ATIVO"));
    // Put back into apportionment (the record closed), the vehicle is active again.
    coop.a.executa(QStringLiteral("UPDATE COP_VEICULO_FORA_RATEIO SET DTATIVADO = '2024-02-01', HRATIVADO = '09:00:00' WHERE CODVEICULO = ?"),
                   {coop.c2});
    EXPECT_EQ(coop.texto(sql, {coop.c2}), QStringLiteral("3.00 ATIVO"));
}

TEST(RateioCooperativa, ValorDaCotaEPartesEmCadaArredondamento)
{
    struct Caso {
        const char* parcela;
        const char* cotas;
        int casas;
        Arredondamento modo;
        const char* cota;
        const char* parte1;   // one quota
        const char* parte2;   // two quotas
    };
    const Caso casos[] = {
        {"100.00", "3", 2, Arredondamento::Proximo, "33,33", "33.33", "66.66"},
        {"100.00", "3", 2, Arredondamento::Acima, "33,34", "33.34", "66.68"},
        {"100.00", "3", 2, Arredondamento::Abaixo, "33,33", "33.33", "66.66"},
        {"100.00", "3", 2, Arredondamento::ParaZero, "33,33", "33.33", "66.66"},
        {"100.00", "3", 4, Arredondamento::Proximo, "33,3333", "33.33", "66.67"},
        {"200.00", "3", 2, Arredondamento::Proximo, "66,67", "66.67", "133.34"},
        {"200.00", "3", 2, Arredondamento::ParaZero, "66,66", "66.66", "133.32"},
        // Ties go to the even neighbour: 0,125 → 0,12 and 0,375 → 0,38 (two quotas: 0,25 and 0,75).
        {"1.00", "8", 3, Arredondamento::Proximo, "0,125", "0.12", "0.25"},
        {"3.00", "8", 3, Arredondamento::Proximo, "0,375", "0.38", "0.75"},
        {"100.00", "3", 0, Arredondamento::Acima, "34", "34.00", "68.00"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.parcela) + " / " + k.cotas + " modo " + std::to_string(int(k.modo)) + " casas " + std::to_string(k.casas));
        const ValorCota v = CalculaValorCota(c(k.parcela), c(k.cotas), k.casas, k.modo);
        EXPECT_EQ(v.formatado(), QString::fromLatin1(k.cota));
        EXPECT_EQ(ParteDasCotas(c("1"), v), c(k.parte1));
        EXPECT_EQ(ParteDasCotas(c("2"), v), c(k.parte2));
    }
    EXPECT_EQ(ArredondamentoDoParametro(7), Arredondamento::Proximo);
    EXPECT_THROW(CalculaValorCota(c("100"), Currency(), 2, Arredondamento::Proximo), RecusaCooperativa);
}

TEST(RateioCooperativa, RegrasDeSelecao)
{
    Associacao coop;
    // Rule 0 at the occurrence of 01/06/2024: C1 left after it and takes part; C2 is out of
    // apportionment in every rule.
    Selecao s{0, QDate(2024, 6, 1), QDate(2020, 1, 10), QDate(2021, 3, 1)};
    Totais t = TotaisSelecao(s);
    EXPECT_EQ(t.veiculos, 4);
    EXPECT_EQ(t.cotas, c("4"));
    // After C1's exit the same occurrence no longer counts it.
    s.ocorrencia = QDate(2024, 6, 20);
    EXPECT_EQ(TotaisSelecao(s).veiculos, 3);
    // Rule 1: vehicles without exit today, adhering within the window and before the occurrence.
    s = Selecao{1, QDate(2024, 6, 1), QDate(2020, 1, 10), QDate(2021, 3, 1)};
    EXPECT_EQ(TotaisSelecao(s).veiculos, 3);
    s.adesaoFim = QDate(2021, 2, 28);   // B2 adhered after the window
    EXPECT_EQ(TotaisSelecao(s).veiculos, 2);
    s.adesaoFim = QDate(2021, 3, 1);
    s.ocorrencia = QDate(2021, 2, 1);   // B2 adhered after the occurrence
    EXPECT_EQ(TotaisSelecao(s).veiculos, 2);
    // Rule 2 ignores every date.
    s = Selecao{2, QDate(2000, 1, 1), QDate(2030, 1, 1), QDate(2030, 1, 1)};
    EXPECT_EQ(TotaisSelecao(s).veiculos, 3);
    EXPECT_EQ(TotaisSelecao(s).cotas, c("3"));

    // The per-member list with shares: 100,00 over 3 quotas, 2 decimals, to the nearest.
    const Calculo calc = CalculaRateio(ativosHoje(), c("100"));
    ASSERT_EQ(calc.membros.size(), 2);
    EXPECT_EQ(calc.membros[0].nome, QStringLiteral("ANA ASSOCIADA"));
    EXPECT_EQ(calc.membros[0].parte, c("33.33"));
    EXPECT_EQ(calc.membros[1].veiculos, 2);
    EXPECT_EQ(calc.membros[1].parte, c("66.66"));
    EXPECT_EQ(calc.somaPartes, c("99.99"));
    coop.a.parametro(QStringLiteral("CP_COTA_ARREDONDA"), QStringLiteral("2"));
    EXPECT_EQ(CalculaRateio(ativosHoje(), c("100")).somaPartes, c("100.02"));
    coop.a.parametro(QStringLiteral("CP_COTA_ARREDONDA"), QStringLiteral("1"));
    coop.a.parametro(QStringLiteral("CP_CASADEC_COTA"), QStringLiteral("4"));
    EXPECT_EQ(CalculaRateio(ativosHoje(), c("100")).valorCota.formatado(), QStringLiteral("33,3333"));
}

TEST(RateioCooperativa, SinistroEmDuasParcelasEFundoDeReservaNumeradoAParte)
{
    Associacao coop;
    Lancamento l;
    l.modo = 1;
    l.idCliFor = coop.ana;
    l.codVeiculo = coop.a1;
    l.ocorrencia = QDate(2024, 6, 1);
    l.vencimento = QDate(2024, 7, 10);
    l.valorTotal = c("900");
    l.valorParcela = c("300");
    l.motivo = QStringLiteral("COLISAO");
    l.selecao = ativosHoje();
    const Gravado p1 = GravaRateio(l);
    EXPECT_EQ(p1.numero, 1);
    l.numero = p1.numero;
    l.parcela = 2;
    l.valorParcela = c("600");
    l.vencimento = QDate(2024, 8, 10);
    const Gravado p2 = GravaRateio(l);
    EXPECT_EQ(p2.numero, 1);
    EXPECT_NE(p2.idSinistro, p1.idSinistro);
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT LIST(NUMPARCELA || ':' || VALORPARCELA || ':' || SITUACAO || ':' || VALORPORCOTA || ':' || "
                                        "TIPOVERIFICACAO, ' ') FROM (SELECT * FROM COP_SINISTRO WHERE NUMSINISTRO = 1 AND TIPO = 'S' ORDER BY NUMPARCELA)")),
              QStringLiteral("1:300.00:A:100.00000000:3 2:600.00:A:200.00000000:3"));
    // Members and vehicles of the second instalment, as they stood.
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT LIST(ID_CLIFOR || ':' || VALOR || ':' || COTAS, ' ') FROM "
                                        "(SELECT * FROM COP_SINISTRO_CLIENTE WHERE ID_SINISTRO = ? ORDER BY ID_CLIFOR)"),
                         {p2.idSinistro}),
              QStringLiteral("%1:200.00:1.00 %2:400.00:2.00").arg(coop.ana).arg(coop.bruno));
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT LIST(CODVEICULO || ':' || COTAS || ':' || VALORVEICULO, ' ') FROM "
                                        "(SELECT * FROM COP_SINISTRO_VEICULO WHERE ID_SINISTRO = ? ORDER BY CODVEICULO)"),
                         {p2.idSinistro}),
              QStringLiteral("%1:1.00:5000.00 %2:1.00:8000.00 %3:1.00:9000.00").arg(coop.a1).arg(coop.b1).arg(coop.b2));
    // The same instalment again is refused and writes nothing.
    EXPECT_THROW(GravaRateio(l), RecusaCooperativa);
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT COUNT(*) FROM COP_SINISTRO")), QStringLiteral("2"));

    // A reserve fund has numbers of its own; the next claim takes the next claim number.
    Lancamento r = l;
    r.modo = 2;
    r.numero = 0;
    r.parcela = 1;
    r.idCliFor = 0;
    r.codVeiculo = 0;
    r.valorTotal = r.valorParcela = c("50");
    EXPECT_EQ(GravaRateio(r).numero, 1);
    EXPECT_EQ(ProximoNumero(QStringLiteral("S")), 2);
    EXPECT_EQ(ProximoNumero(QStringLiteral("R")), 2);
}

TEST(RateioCooperativa, RecusasNaoGravamNada)
{
    Associacao coop;
    Lancamento l;
    l.ocorrencia = QDate(2024, 6, 1);
    l.selecao = ativosHoje();
    l.valorTotal = c("100");
    try {
        GravaRateio(l);
        ADD_FAILURE() << "sem valor da parcela";
    } catch (const RecusaCooperativa& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), MsgValoresInvalidos);
    }
    // No quotas among the participants: the message, and no claim row.
    l.valorParcela = c("100");
    coop.a.executa(QStringLiteral("DELETE FROM COP_GRUPOVEICULO"));
    try {
        GravaRateio(l);
        ADD_FAILURE() << "sem cotas";
    } catch (const RecusaCooperativa& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), MsgSemCotas);
    }
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT COUNT(*) FROM COP_SINISTRO")), QStringLiteral("0"));
}

// A failure while the vehicle shares are written (the database refuses one) leaves neither the
// claim row nor any member share.
TEST(RateioCooperativa, FalhaNoMeioNaoDeixaNada)
{
    Associacao coop;
    coop.a.executa(QStringLiteral("CREATE EXCEPTION E_TESTE_VEICULO 'veiculo recusado'"));
    coop.a.executa(QStringLiteral("CREATE TRIGGER T_TESTE_VEICULO FOR COP_SINISTRO_VEICULO BEFORE INSERT AS BEGIN "
                                  "IF (NEW.CODVEICULO = %1) THEN EXCEPTION E_TESTE_VEICULO; END")
                       .arg(coop.b2));
    Lancamento l;
    l.ocorrencia = QDate(2024, 6, 1);
    l.selecao = ativosHoje();
    l.valorTotal = l.valorParcela = c("100");
    EXPECT_ANY_THROW(GravaRateio(l));
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT (SELECT COUNT(*) FROM COP_SINISTRO) || '/' || (SELECT COUNT(*) FROM COP_SINISTRO_CLIENTE) || '/' || "
                                        "(SELECT COUNT(*) FROM COP_SINISTRO_VEICULO) FROM RDB$DATABASE")),
              QStringLiteral("0/0/0"));
}

// A claim registered without apportionment ("S") is apportioned in place, once.
TEST(RateioCooperativa, RateioDeSinistroJaCadastrado)
{
    Associacao coop;
    coop.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO (ID_SINISTRO, ID_CLIFOR, NUMSINISTRO, NUMPARCELA, TIPO, DTEMISSAO, VALORTOTAL, "
                                  "VALORPARCELA, VALORORCAMENTO, SITUACAO) VALUES (50, ?, 7, 2, 'S', '2024-06-01', 1000, 300, 280, 'S')"),
                   {coop.bruno});
    Lancamento l;
    l.modo = 3;
    l.idSinistro = 50;
    l.valorTotal = c("1000");
    l.valorParcela = c("300");
    l.selecao = ativosHoje();
    const Gravado g = GravaRateio(l);
    EXPECT_EQ(g.idSinistro, 50);
    EXPECT_EQ(g.numero, 7);
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT SITUACAO || ':' || VALORORCAMENTO || ':' || VALORPORCOTA || ':' || NUMPARCELA || ':' || "
                                        "(SELECT COUNT(*) FROM COP_SINISTRO) FROM COP_SINISTRO WHERE ID_SINISTRO = 50")),
              QStringLiteral("A:0.00:100.00000000:2:1"));
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT COUNT(*) FROM COP_SINISTRO_CLIENTE WHERE ID_SINISTRO = 50")), QStringLiteral("2"));
    EXPECT_THROW(GravaRateio(l), RecusaCooperativa);
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT COUNT(*) FROM COP_SINISTRO_CLIENTE WHERE ID_SINISTRO = 50")), QStringLiteral("2"));
}

TEST(RateioCooperativa, ChecagemDeCotas)
{
    Associacao coop;
    // The apportionment of rule 0 counts CARLA's C1 (left after the occurrence); today she has
    // no vehicle without exit but C2, out of apportionment yet still hers.
    const QList<LinhaChecagem> l = ChecaCotas(Selecao{0, QDate(2024, 6, 1), QDate(2020, 1, 10), QDate(2021, 3, 1)});
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[2].nome, QStringLiteral("CARLA ASSOCIADA"));
    EXPECT_EQ(l[2].cota1, c("1"));
    EXPECT_EQ(l[2].cota2, c("3"));
    EXPECT_TRUE(l[2].temDiferenca);
    EXPECT_EQ(l[2].diferenca, c("-2"));
    EXPECT_FALSE(l[0].temDiferenca);
    // A member present today but absent from the apportionment has only the current quotas.
    const int novo = coop.a.cliente(QStringLiteral("DANIEL NOVO"));
    coop.veiculo(novo, QStringLiteral("DDD1111"), QStringLiteral("4000"), QDate(2024, 5, 1));
    const QList<LinhaChecagem> m = ChecaCotas(Selecao{1, QDate(2024, 6, 1), QDate(2020, 1, 10), QDate(2021, 3, 1)});
    const auto daniel = std::find_if(m.begin(), m.end(), [](const LinhaChecagem& x) { return x.nome == QLatin1String("DANIEL NOVO"); });
    ASSERT_NE(daniel, m.end());
    EXPECT_FALSE(daniel->temCota1);
    EXPECT_TRUE(daniel->temCota2);
    EXPECT_FALSE(daniel->temDiferenca);
}
