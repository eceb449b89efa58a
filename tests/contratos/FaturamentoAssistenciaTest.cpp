// The technical-assistance contracts billed month by month, written to the real engine.
#include "tests/contratos/Contratos.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/assistance/FaturamentoAssistencia.h"
#include "verticals/support/ParcelaServico.h"

#include <gtest/gtest.h>

using namespace FaturamentoAssistencia;
using A = Contratos::Assistencia;

// Fills a fresh database with customers and contracts, runs Fatura over a range of months and
// reads the tables back with SQL to see what was billed. Fatura receives just dates and an
// optional customer, so it works on the database that the Contratos object has set up, and that
// object has to exist before the call and outlive it. The returned count is compared with the
// stored rows, and repeated runs show that months already billed are left alone. The last block
// checks how MesDoTexto refuses bad month texts.
TEST(FaturamentoAssistencia, AnoFaturadoUmaVezComDia31EmFevereiro)
{
    Contratos c;
    const int cliente = c.cliente(QStringLiteral("CONDOMINIO SOL"));
    c.assistencia(cliente, A{.valor = "100.00", .dia = 31});
    c.assistencia(cliente, A{.valor = "50.00", .dia = 31});                     // same billing data: summed
    const int pagador = c.cliente(QStringLiteral("ADMINISTRADORA"));
    const int filial = c.cliente(QStringLiteral("FILIAL"));
    // Designated initializers must follow the declaration order of Assistencia, so boleta comes
    // last. The contract belongs to the branch, but its bills are expected under pagador.
    c.assistencia(filial, A{.valor = "70.00", .banco = Contratos::Carteira, .documento = Contratos::DocCarteira, .boleta = pagador});
    const int irregular = c.cliente(QStringLiteral("SEM VALOR"));
    c.assistencia(irregular, A{.valor = nullptr});
    const int inativo = c.cliente(QStringLiteral("INATIVO"));
    c.assistencia(inativo, A{.ativo = 0});

    const Resultado r = Fatura(QDate(2025, 1, 1), QDate(2025, 12, 1));
    // Two groups of twelve months: the 100.00 and 50.00 contracts merge into one bill a month, and
    // the branch's contract adds another, so 12 + 12 = 24.
    EXPECT_EQ(r.geradas, 24);
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {cliente}), 12);
    // The slip customer pays the branch's contract; irregular and inactive contracts bill nothing.
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {pagador}), 12);
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR IN (?, ?, ?)"), {filial, irregular, inativo}), 0);

    // The document number is the customer padded to five digits plus month and year: customer 7 in
    // February 2025 gives 00007-0225.
    const QString doc = QStringLiteral("%1-0225").arg(cliente, 5, 10, QLatin1Char('0'));
    // Day 31 does not exist in February, so the issue date falls back to the 28th. The due date is
    // one month after that issue date, hence 28 March and not 31 March. The value is the sum
    // 100.00 + 50.00.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT VALOR || '|' || DUPLICATA || '|' || DTEMISSAO || '|' || DTVENCIMENTO || '|' || HISTORICO || '|' || "
                                     "CODTIPODOCUMENTO FROM CNT_CONTA WHERE DOCORIGINAL = ?"),
                      {doc}),
              QStringLiteral("150.00|%1|2025-02-28|2025-03-28|TAXA DE MONITORAMENTO CONFORME CONTRATO|%2").arg(doc).arg(Contratos::Boleto));
    const int conta = c.numero(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTA WHERE DOCORIGINAL = ?"), {doc});
    const int mov = c.numero(QStringLiteral("SELECT ID_MOVIMENTO FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta});
    // The ISS is 2.50% of the summed value: 150.00 x 0.025 = 3.75. A NULL in one of the joined
    // columns would make the whole concatenation NULL, so this also proves that they are filled.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT TRIM(M.NUMERO) || '|' || M.DTFECHAMENTO || '|' || N.VALORISS || '|' || N.NUMEROFATURA || '|' || L.STATUS "
                                     "FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL N ON N.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                     "JOIN ENS_LOTENOTA L ON L.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                      {mov}),
              QStringLiteral("PENDENTE|2025-02-28|3.75|%1|E").arg(doc));
    EXPECT_EQ(c.texto(QStringLiteral("SELECT CODENSSERVICO || '|' || VALOR || '|' || CADASTRADO || '|' || ALIQUOTAISS FROM ENS_SERVICOSOS "
                                     "WHERE ID_MOVIMENTO = ?"),
                      {mov}),
              QStringLiteral("%1|150.00|S|2.50").arg(Contratos::ServicoMonit));
    EXPECT_EQ(c.texto(QStringLiteral("SELECT CODPLANOCONTA || '|' || PERCENTUAL FROM CNT_CONTAPCCC WHERE ID_CONTA = ?"), {conta}),
              QStringLiteral("%1|100.0000").arg(Contratos::PlanoMonit));
    // Bank collection with a slip document: a lot row; the portfolio customer has none.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT INSTRUCAO60 || '|' || INSTRUCAO3 FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {conta}),
              QStringLiteral("TAXA DE MONITORAMENTO CONFORME CONTRATO|MULTA DE 2%"));
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA WHERE C.ID_CLIFOR = ?"),
                       {pagador}),
              0);

    // A second run of the year writes nothing.
    EXPECT_EQ(Fatura(QDate(2025, 1, 1), QDate(2025, 12, 1)).geradas, 0);
    // Invoice lot rows exist for both payers, 12 + 12, unlike the slip lot, where the portfolio
    // customer has none.
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM ENS_LOTENOTA")), 24);
}

TEST(FaturamentoAssistencia, SemestralAnualDozeMesesEClienteUnico)
{
    Contratos c;
    const int semestral = c.cliente(QStringLiteral("SEMESTRAL"));
    c.assistencia(semestral, A{.ultima = QDate(2025, 1, 10), .tipoVencimento = 2});
    const int anual = c.cliente(QStringLiteral("ANUAL"));
    c.assistencia(anual, A{.ultima = QDate(2025, 1, 10), .tipoVencimento = 3});
    const int mensal = c.cliente(QStringLiteral("MENSAL"));
    c.assistencia(mensal, A{});

    // Lists the billed months of a customer by issue date, without zero padding, as in "6/2025
    // 12/2025"; a customer with no bills gives an empty string.
    auto meses = [&](int id) {
        return c.texto(QStringLiteral("SELECT LIST(M, ' ') FROM (SELECT EXTRACT(MONTH FROM DTEMISSAO) || '/' || EXTRACT(YEAR FROM DTEMISSAO) AS M "
                                      "FROM CNT_CONTA WHERE ID_CLIFOR = ? ORDER BY DTEMISSAO)"),
                       {id});
    };
    // Only the monthly customer, over 15 months: the first twelve.
    EXPECT_EQ(Fatura(QDate(2025, 1, 1), QDate(2026, 3, 1), mensal).geradas, 12);
    EXPECT_EQ(meses(mensal), QStringLiteral("1/2025 2/2025 3/2025 4/2025 5/2025 6/2025 7/2025 8/2025 9/2025 10/2025 11/2025 12/2025"));
    EXPECT_EQ(meses(semestral), QString());

    // The semi-annual one is billed five months after its last instalment, then again six months
    // after the one just billed was due; the yearly one eleven months after.
    EXPECT_EQ(Fatura(QDate(2025, 1, 1), QDate(2025, 12, 1)).geradas, 3);
    // Traced from the last instalment of 10 January: five months on is June, whose bill falls due
    // in July; five months on from there is December. The monthly customer adds nothing to the
    // count of 3, as its 2025 was billed by the call above.
    EXPECT_EQ(meses(semestral), QStringLiteral("6/2025 12/2025"));
    EXPECT_EQ(meses(anual), QStringLiteral("12/2025"));
    // The contract keeps the due date of its latest bill, not the issue date: the December bill
    // falls due on 10 January 2026.
    EXPECT_EQ(c.a.valor(QStringLiteral("SELECT DTULTIMAPARCELA FROM ASS_CLIFORCONTRATO WHERE ID_CLIFOR = ?"), {semestral}).toDate(),
              QDate(2026, 1, 10));

    // std::pair deduces const char* for both members, so literals of different lengths still share
    // one list type. A call that returns without throwing is reported by ADD_FAILURE.
    for (const auto& [texto, msg] : {std::pair{"", "Informe o Mês/Ano Inicial!"}, std::pair{"13/2025", "Mês/Ano Inicial inválido!"}}) {
        try {
            MesDoTexto(QString::fromLatin1(texto), QStringLiteral("Inicial"));
            ADD_FAILURE() << texto;
        } catch (const ParcelaServico::Recusa& r) {
            EXPECT_EQ(r.mensagem(), QString::fromUtf8(msg));
        }
    }
}
