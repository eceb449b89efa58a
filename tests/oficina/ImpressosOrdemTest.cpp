// The service order's check-in sheet and cost prints, reached through the hooks the sale window's
// check list page calls.
#include "platform/report/SaidaGravada.h"
#include "sales/GanchosVenda.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"
#include "verticals/fleet/Frota.h"
#include "verticals/fleet/ImpressosOrdem.h"

#include <gtest/gtest.h>

using namespace ImpressosOrdem;

// Checks the pure text functions of the sheet, which need no database: how a long customer comment
// is cut into lines, how an observation is cut, and which label a fuel code gives.
TEST(ImpressosOrdem, PartesDoComentarioEDoCombustivel)
{
    // Lines hold up to 100 characters: 250 gives 100, 100 and 50. Empty text still yields one
    // empty line, so taking the last line is valid for it. Five lines are the ceiling, so the
    // 501st character is dropped instead of opening a sixth.
    const struct {
        int tamanho;
        int linhas;
        int ultima;
    } casos[] = {{0, 1, 0}, {100, 1, 100}, {250, 3, 50}, {500, 5, 100}, {501, 5, 100}};
    for (const auto& c : casos) {
        const QStringList p = PartesComentario(QString(c.tamanho, QLatin1Char('x')));
        EXPECT_EQ(p.size(), c.linhas) << c.tamanho;
        EXPECT_EQ(p.last().size(), c.ultima) << c.tamanho;
    }
    EXPECT_EQ(PartesObservacao(QString(180, QLatin1Char('o'))).last().size(), 95);
    EXPECT_EQ(PartesObservacao(QStringLiteral("RISCO NA PORTA")), QStringList{QStringLiteral("RISCO NA PORTA")});
    // Codes 4 and 1 both mean a quarter tank, and an unknown code such as X yields an empty label.
    // The expected list depends on this order.
    const QStringList codigos{QStringLiteral("R"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("C"), QStringLiteral("X")};
    QStringList niveis;
    for (const QString& c : codigos) niveis << NivelCombustivel(c);
    EXPECT_EQ(niveis, QStringList({"Reserva", "1/4", "1/4", "1/2", "3/4", "Cheio", ""}));
}

TEST(ImpressosOrdem, CheckListECustosDaOrdem)
{
    AmbienteFinanceiro a;
    const int cliente = a.cliente(QStringLiteral("JOAO DAS COUVES"));
    const int os = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, ID_CLIFOR, TIPO, NUMERO, CODTIPONOTA, DTEMISSAO, HORA_ABRIU) "
                             "VALUES (?, ?, '1', '777', 14, '2025-03-10', '08:15')"),
              {os, cliente});
    a.executa(QStringLiteral("INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, PLACA, KMATUAL) VALUES (?, 'ABC1D23', 45000)"), {os});
    // The values are picked to exercise conversions: 250 characters become three comment lines,
    // fuel code 2 prints as 1/2, and Z is not a known code, so its label stays empty.
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_CKLIST (ID_MOVIMENTO, EXTINTOR, ESTEPE, TAPETES, COMENTARIO_CLIENTE, COMBUSTIVEL_CHEGADA, "
                             "COMBUSTIVEL_SAIDA) VALUES (?, 1, 0, 1, ?, '2', 'Z')"),
              {os, QString(250, QLatin1Char('c'))});
    // The flag asks for the order's data on the sheet. With it, the stored date comes out as
    // day/month/year.
    FolhaCheckList f = CheckList(os, true);
    EXPECT_EQ(f.numero, QStringLiteral("777"));
    EXPECT_EQ(f.cliente, QStringLiteral("JOAO DAS COUVES"));
    EXPECT_EQ(f.placa, QStringLiteral("ABC1D23"));
    EXPECT_EQ(f.dataEntrada, QStringLiteral("10/03/2025"));
    EXPECT_EQ(f.horario, QStringLiteral("08:15"));
    EXPECT_EQ(f.km, QStringLiteral("45000"));
    EXPECT_EQ(f.combustivelChegada, QStringLiteral("1/2"));
    EXPECT_EQ(f.combustivelSaida, QString());
    EXPECT_EQ(f.comentario.size(), 3);
    EXPECT_TRUE(f.itens.value(QStringLiteral("Extintor")));
    EXPECT_FALSE(f.itens.value(QStringLiteral("Estepe")));
    // The blank sheet keeps the item marks, not the order's data.
    f = CheckList(os, false);
    EXPECT_EQ(f.cliente, QString());
    EXPECT_EQ(f.numero, QString());
    EXPECT_TRUE(f.itens.value(QStringLiteral("Tapetes")));

    // The cost print of the order, from the check list page's button: 120 km at 1,75.
    const int van = Frota::GravaVeiculo(Frota::Veiculo{0, QStringLiteral("AAA1111"), QStringLiteral("FIAT"), QStringLiteral("VAN"),
                                                       Currency::deCentavos(175)});
    const int motorista = a.sys.NovoCodigo(QStringLiteral("ID_FUNCIONARIO"));
    a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME) VALUES (?, 'CARLOS')"), {motorista});
    // The trip is tied to the order through idMovimento. Its distance is 1120 - 1000 = 120 km,
    // which at 1,75 per km costs 210,00.
    Frota::Transporte t;
    t.idMovimento = os;
    t.veiculo = van;
    t.motorista = motorista;
    t.data = QDate(2025, 3, 10);
    t.kmInicial = 1000;
    t.kmFinal = 1120;
    Frota::GravaTransporte(t);
    // Has to exist before the hooks run, since the previews they produce are collected in it.
    SaidaGravada saida;
    ASSERT_TRUE(ganchosVenda().impressaoCustos);
    // The click script is queued before the hook is called, because the window it drives opens
    // during that call.
    a.dialogos.naJanela(Tela::roteiro([](Tela& j) { j.clica(QStringLiteral("Imprimir Custo KM")); }));
    ganchosVenda().impressaoCustos(os);
    // An ASSERT, because the checks below index into the first preview and would read past the end
    // if none had been made.
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(saida.previas[0][0].acha(QStringLiteral("Controle custo KM")).size(), 1u);
    EXPECT_EQ(saida.previas[0][0].acha(QStringLiteral("210,00")).size(), 1u);
    EXPECT_EQ(saida.previas[0][0].acha(QStringLiteral("Total Km: 120    Custo total Km: 210,00")).size(), 1u);
    a.dialogos.naJanela(Tela::roteiro([](Tela& j) { j.clica(QStringLiteral("Imprimir com dados")); }));
    // Its preview is added after the cost print's, hence index 1. Order number 777 appears because
    // the button with data was chosen.
    ganchosVenda().impressaoCheckList(os);
    ASSERT_EQ(saida.previas.size(), 2u);
    EXPECT_EQ(saida.previas[1][0].acha(QStringLiteral("SOLICITAÇÃO DE SERVIÇO 777")).size(), 1u);
}
