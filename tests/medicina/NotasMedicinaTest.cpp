// The batch service invoices of the occupational-medicine instalments on the real engine: the
// taxes withheld by legal-entity clients as the company's total of the period asks, the net
// instalment with its split and tax rows, the "PENDENTE" note queued in the issue batch, and no
// instalment invoiced or reduced twice.
#include "platform/core/Arredondamento.h"
#include "tests/medicina/Medicina.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/occupational/NotasMedicina.h"

#include <gtest/gtest.h>

using namespace NotasMedicina;

namespace {

Currency R(const char* t) { return Currency::deTextoOuZero(QString::fromLatin1(t)); }

} // namespace

TEST(NotasMedicina, RetencoesPorLimiteDoGrupoETipoDePessoa)
{
    const Aliquotas a{.ir = 1.5, .pisCofins = 4.65, .iss = 2};
    struct Caso {
        const char* nome;
        const char* valor;
        const char* grupo;
        bool juridica, iss;
        const char* ir;
        const char* pis;
        const char* issRetido;
        QString historico;
    };
    const QList<Caso> casos = {
        {"exemplo", "8000.00", "8000.00", true, true, "120.00", "372.00", "160.00", "IR:120,00  PIS/COFINS:372,00  ISS:160,00"},
        {"abaixo do IR", "600.00", "666.86", true, false, "0", "0", "0", ""},
        {"no limite do IR", "600.00", "666.87", true, false, "9.00", "0", "0", "IR:9,00"},
        {"abaixo do PIS", "1000.00", "4999.99", true, false, "15.00", "0", "0", "IR:15,00"},
        {"no limite do PIS", "1000.00", "5000.00", true, false, "15.00", "46.50", "0", "IR:15,00  PIS/COFINS:46,50"},
        {"sem CNPJ retém só o ISS", "1000.00", "0", true, true, "0", "0", "20.00", "  ISS:20,00"},
        {"pessoa física", "8000.00", "8000.00", false, true, "0", "0", "0", ""},
        // 3,00 × 1,5 % = 0,045: kept as 0,04 (ties to even), the note's text shows 0,05.
        {"meio centavo", "3.00", "0", true, true, "0", "0", "0.06", "  ISS:0,06"},
    };
    for (const Caso& c : casos) {
        const Retencao r = Retem(R(c.valor), R(c.grupo), a, c.juridica, c.iss);
        EXPECT_EQ(r.ir, R(c.ir)) << c.nome;
        EXPECT_EQ(r.pisCofins, R(c.pis)) << c.nome;
        EXPECT_EQ(r.iss, R(c.issRetido)) << c.nome;
        EXPECT_EQ(r.total, r.ir + r.pisCofins + r.iss) << c.nome;
        EXPECT_EQ(r.historico, c.historico) << c.nome;
    }
    EXPECT_EQ(Retem(R("8000.00"), R("8000.00"), a, true, true).observacao,
              QStringLiteral("IMPOSTO DE RENDA DE 1,50%: 120,00\rPIS/COFINS/CONT.SOCIAL DE 4,65%: 372,00\rISS RETIDO DE 2,00%: 160,00\r"));
    const Retencao meio = Retem(R("3.00"), R("700.00"), Aliquotas{.ir = 1.5}, true, false);
    EXPECT_EQ(meio.ir, R("0.04"));
    EXPECT_EQ(meio.observacao, QStringLiteral("IMPOSTO DE RENDA DE 1,50%: 0,05\r"));
    EXPECT_EQ(LinhaImpostoAproximado(R("1000.00"), 3.65),
              QStringLiteral("Valor total aproximado dos impostos Federais de acordo com a Lei 12.741/2012: R$ 36,50 (Pis/Cofins)"));
}

namespace {

struct Clinica {
    Medicina m;
    static constexpr int Cidade = 990001, OutraCidade = 990002, ServicoCidade = 4, ServicoFora = 5, TipoNota = 3, Condicao = 2, Cfop = 5933, Modelo = 1;
    Clinica()
    {
        m.a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, 'GOVERNADOR VALADARES', 'MG')"), {Cidade});
        m.a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, 'IPATINGA', 'MG')"), {OutraCidade});
        m.a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, ALIQUOTAISS) VALUES (?, 'MEDICINA E ENGENHARIA', 2)"),
                    {ServicoCidade});
        m.a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, ALIQUOTAISS) VALUES (?, 'MEDICINA DO TRABALHO', 3)"),
                    {ServicoFora});
        const QList<std::pair<const char*, QString>> parametros = {
            {"MT_IR", "1,5"}, {"MT_COFINS", "4,65"}, {"MT_PISCOF", "3,65"}, {"MT_SERVICO_GV", QString::number(ServicoCidade)},
            {"MT_SERVICO_FORAGV", QString::number(ServicoFora)}, {"CF_CIDADE_PADRAO", QString::number(Cidade)},
            {"MT_TIPONOTA", QString::number(TipoNota)}, {"MT_CONDICAO", QString::number(Condicao)},
            {"ES_CFOP_SAI_DENTRO", QString::number(Cfop)}, {"ES_MODELONF_SAIDA", QString::number(Modelo)}};
        for (const auto& [k, v] : parametros) m.a.parametro(QString::fromLatin1(k), v);
    }
    // A client company (or person) with its contract and main address.
    int empresa(const QString& nome, const QString& cnpj, const char* nf, const char* reterIss, int cidade = Cidade, const char* pessoa = "J")
    {
        const int id = m.a.sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
        m.a.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (?, ?, 'C', ?, ?)"),
                    {id, id, QString::fromLatin1(pessoa), nome});
        if (QLatin1String(pessoa) == QLatin1String("J"))
            m.a.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (?, ?)"),
                        {id, cnpj.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(cnpj)});
        else
            m.a.executa(QStringLiteral("INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (?, ?)"), {id, cnpj});
        m.a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, CODCIDADE, PRINCIPAL) "
                                   "VALUES (?, ?, 'RUA A', ?, 1)"),
                    {m.a.sys.NovoCodigo(QStringLiteral("CODCLIFORENDERECO")), id, cidade});
        m.a.executa(QStringLiteral("INSERT INTO TRB_CONTRATO (ID_CLIFOR, SITUACAO, NF, RETERISS) VALUES (?, 'A', ?, ?)"),
                    {id, QString::fromLatin1(nf), QString::fromLatin1(reterIss)});
        return id;
    }
    // An instalment due on `venc`, split 75/25 over two centres.
    int parcela(int idCliFor, const char* valor, const QDate& venc = QDate(2025, 4, 10))
    {
        const int id = m.a.conta(idCliFor, QStringLiteral("R"), QString::fromLatin1(valor), venc);
        const Currency v = R(valor);
        const Currency tres = Multiplica(v, 0.75, 2, Desempate::Par);
        m.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, ?, ?, 75, ?)"),
                    {id, Medicina::CentroMensal, Medicina::ContaBasico, tres.paraTextoSql(2)});
        m.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, ?, ?, 25, ?)"),
                    {id, Medicina::CentroExame, Medicina::ContaExame, (v - tres).paraTextoSql(2)});
        return id;
    }
    QString conta(int id)
    {
        return m.texto(QStringLiteral("SELECT VALOR || '|' || COALESCE(HISTORICO, '') || '|' || (SELECT LIST(VALOR, ' ') FROM (SELECT VALOR FROM "
                                      "CNT_CONTAPCCC WHERE ID_CONTA = ? ORDER BY CODCENTROCUSTO)) || '|' || COALESCE((SELECT LIST(EXAME || '=' || "
                                      "VALOR || TIPO, ' ') FROM (SELECT * FROM CNT_CONTAEXAME WHERE ID_CONTA = ? ORDER BY EXAME)), '') "
                                      "FROM CNT_CONTA WHERE ID_CONTA = ?"),
                       {id, id, id});
    }
    QString nota(int idConta)
    {
        return m.texto(QStringLiteral("SELECT TRIM(M.NUMERO) || '|' || M.VALORNOTA || '|' || M.VALORDESCONTO || '|' || M.CODTIPONOTA || '|' || "
                                      "M.CODCONDICAOPAGAMENTO || '|' || N.BASECALCULOISS || '|' || COALESCE(N.VALORISS, '-') || '|' || N.CODCFOP || "
                                      "'|' || N.NUMEROFATURA || '|' || N.SERIE || '|' || S.CODENSSERVICO || '|' || S.VALOR || '|' || S.ALIQUOTAISS || "
                                      "'|' || L.STATUS FROM TRB_CONTA_NOTA T JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = T.ID_MOVIMENTO "
                                      "JOIN ENS_NOTAFISCAL N ON N.ID_MOVIMENTO = M.ID_MOVIMENTO JOIN ENS_SERVICOSOS S ON S.ID_MOVIMENTO = "
                                      "M.ID_MOVIMENTO JOIN ENS_LOTENOTA L ON L.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE T.ID_CONTA = ?"),
                       {idConta});
    }
    QString observacao(int idConta)
    {
        return m.texto(QStringLiteral("SELECT M.OBSERVACAO FROM TRB_CONTA_NOTA T JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = T.ID_MOVIMENTO "
                                      "WHERE T.ID_CONTA = ?"),
                       {idConta});
    }
};

} // namespace

TEST(NotasMedicina, PeriodoGeraNotasComRetencoesEParcelaLiquida)
{
    Clinica c;
    // A company with two establishments (one CNPJ root): 5.000,00 due in April between them.
    const int matriz = c.empresa(QStringLiteral("ACME MATRIZ"), QStringLiteral("12345678000190"), "S", "S");
    const int filial = c.empresa(QStringLiteral("ACME FILIAL"), QStringLiteral("12345678000271"), "N", "N", Clinica::OutraCidade);
    const int pequena = c.empresa(QStringLiteral("BETA PEQUENA"), QStringLiteral("99888777000100"), "S", "N", Clinica::OutraCidade);
    const int pessoa = c.empresa(QStringLiteral("CARLOS MEDICO"), QStringLiteral("12345678901"), "S", "S", Clinica::Cidade, "F");
    const int contaMatriz = c.parcela(matriz, "4000.00");
    const int contaFilial = c.parcela(filial, "1000.00");
    const int contaPequena = c.parcela(pequena, "600.00");
    const int contaPessoa = c.parcela(pessoa, "500.00");
    c.parcela(matriz, "300.00", QDate(2025, 5, 10));   // outside the period

    const Resultado r = Gera(QDate(2025, 4, 1), QDate(2025, 4, 30));
    EXPECT_EQ(r.processados, (QStringList{"ACME MATRIZ", "BETA PEQUENA", "CARLOS MEDICO"}));   // the branch's contract asks no notes
    // 4.000,00: IR 60,00, PIS/COFINS 186,00, ISS 80,00 (2 % of the city's service) withheld.
    EXPECT_EQ(c.conta(contaMatriz), QStringLiteral("3674.00|V.BRUTO:4.000,00  IR:60,00  PIS/COFINS:186,00  ISS|2755.50 918.50|"
                                                   "IR=60.00I ISS=80.00I PIS/COFINS=186.00I VALOR BRUTO=4000.00T"));
    EXPECT_EQ(c.nota(contaMatriz), QStringLiteral("PENDENTE|3674.00|326.00|3|2|4000.00|-|5933|%1-01|1|4|4000.00|2.00|E").arg(contaMatriz));
    EXPECT_EQ(c.observacao(contaMatriz),
              QStringLiteral("IMPOSTO DE RENDA DE 1,50%: 60,00\rPIS/COFINS/CONT.SOCIAL DE 4,65%: 186,00\rISS RETIDO DE 2,00%: 80,00"));
    // 600,00 of a company whose April total is 600,00: nothing withheld, the instalment untouched,
    // the ISS of the service outside the city on the note and the approximate-tax line.
    EXPECT_EQ(c.conta(contaPequena), QStringLiteral("600.00||450.00 150.00|"));
    EXPECT_EQ(c.nota(contaPequena), QStringLiteral("PENDENTE|600.00|0.00|3|2|600.00|18.00|5933|%1-01|1|5|600.00|3.00|E").arg(contaPequena));
    EXPECT_EQ(c.observacao(contaPequena),
              QStringLiteral("Valor total aproximado dos impostos Federais de acordo com a Lei 12.741/2012: R$ 21,90 (Pis/Cofins)"));
    // A natural person: nothing withheld, even with RETERISS.
    EXPECT_EQ(c.conta(contaPessoa), QStringLiteral("500.00||375.00 125.00|"));
    EXPECT_EQ(c.m.numero(QStringLiteral("SELECT COUNT(*) FROM ENS_LOTENOTA")), 3);

    // Again: nothing is invoiced or reduced a second time.
    EXPECT_TRUE(Gera(QDate(2025, 4, 1), QDate(2025, 4, 30)).notas.isEmpty());
    EXPECT_EQ(c.m.numero(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")), 3);
    EXPECT_TRUE(c.conta(contaMatriz).startsWith(QStringLiteral("3674.00|")));

    // The branch is issued alone; its company's April total still counts the matrix at its gross
    // value (5.000,00 in all).
    EXPECT_EQ(Gera(QDate(2025, 4, 10), QDate(2025, 4, 10), contaFilial).notas.size(), 1);
    EXPECT_EQ(c.conta(contaFilial).section('|', 0, 1), QStringLiteral("938.50|V.BRUTO:1.000,00  IR:15,00  PIS/COFINS:46,50"));

    // The matrix's note excluded for good: invoiced again from its gross value, reduced once.
    c.m.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = (SELECT ID_MOVIMENTO FROM TRB_CONTA_NOTA "
                                 "WHERE ID_CONTA = ?)"),
                  {contaMatriz});
    EXPECT_EQ(Gera(QDate(2025, 4, 1), QDate(2025, 4, 30)).processados, QStringList{"ACME MATRIZ"});
    EXPECT_EQ(c.conta(contaMatriz), QStringLiteral("3674.00|V.BRUTO:4.000,00  IR:60,00  PIS/COFINS:186,00  ISS|2755.50 918.50|"
                                                   "IR=60.00I ISS=80.00I PIS/COFINS=186.00I VALOR BRUTO=4000.00T"));
}
