// The transport costs of a service order: the worked-time helpers, and the costs page of the
// order opened in the note window with its trips, crew and totals and its two prints.
#include "sales/GanchosVenda.h"
#include "sales/TransporteNota.h"
#include "sales/formVendaCadastro.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

// Converts minutes and clock times for the crew's hours, then works out one order's transport
// costs twice: directly through TotaisTransporteNota, and through the grids and labels of the note
// window. Both routes read the same inserted rows, so their figures must agree. The window gets
// its order from a shared tag and is driven by a dialog script queued beforehand, so rows, tag and
// script must be in place before it is shown. The cost print hook is shared as well: it is
// replaced for the test and put back at the end.
TEST(TransporteNota, HorasTrabalhadas)
{
    // Hours do not wrap at a day: 1500 minutes give 25:00, not 01:00. 615 is also the crew total
    // of the next test, 510 + 105 minutes.
    const struct {
        int minutos;
        const char* texto;
    } minutos[] = {{0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {125, "02:05"}, {615, "10:15"}, {1500, "25:00"}};
    for (const auto& c : minutos) EXPECT_EQ(MinutosParaHora(c.minutos), QString::fromLatin1(c.texto)) << c.minutos;
    EXPECT_EQ(HoraParaMinutos(QTime(2, 5, 59)), 125);   // the seconds dropped
}

// The order's trips at the vehicle's cost per kilometre and its crew at the employee's man-hour
// cost, deleted rows left out; the totals add them with meals and lodging. "Imprimir custo H/H"
// without crew says so; the prints go to the fleet area's hook.
TEST(TransporteNota, PaginaDeCustosDaOrdem)
{
    AmbienteVenda a;
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    a.parametro(QStringLiteral("VE_EXIBIR_MEDICAO"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
    const int cli = a.cliente(QStringLiteral("OBRA CENTRO"));
    const int motorista = a.criaUsuario(QStringLiteral("TONHO"), QString(), 1);
    a.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET CUSTO_HOMEM_HORA = 25.5 WHERE ID_FUNCIONARIO = ?"), {motorista});
    a.executa(QStringLiteral("INSERT INTO GUI_VEICULOSSERVICO (CODVEICULOPRESTACAOSERVICO, PLACA, MODELO, CUSTO_KM_RODADO) "
                             "VALUES (1, 'CAM1234', 'CAMINHAO BAU', 1.35)"));
    const int ordem = a.nota(os, cli, 0);
    // A second order without trips or crew, for the branch that has nothing to print.
    const int vazia = a.nota(os, cli, 0);
    const QString viagem = QStringLiteral("INSERT INTO ENS_MOVIMENTO_TRANSPORTE (ID_MOVIMENTO_TRANSPORTE, ID_MOVIMENTO, DATA_TRANSPORTE, "
                                          "TOTAL_KM_RODADO, CODVEICULOPRESTACAOSERVICO, CODMOTORISTA, PLACA, STATUS) VALUES (?, ?, ?, ?, 1, ?, 'CAM1234', ?)");
    // A null STATUS is a live row, 'E' a deleted one. Counting the third trip would give 637 km
    // instead of 100 + 37.
    a.executa(viagem, {1, ordem, QDate(2026, 12, 1), 100, motorista, QVariant(QMetaType(QMetaType::QString))});
    a.executa(viagem, {2, ordem, QDate(2026, 12, 2), 37, motorista, QVariant(QMetaType(QMetaType::QString))});
    a.executa(viagem, {3, ordem, QDate(2026, 12, 3), 500, motorista, QStringLiteral("E")});
    const QString equipe = QStringLiteral("INSERT INTO ENS_TRANSPORTE_EQUIPE (ID_TRANSPORTE_EQU, ID_MOVIMENTO, ID_FUNCIONARIO, DATA, "
                                          "TOTAL_HORAS_TRABALHADAS, HORA_DECIMAL, VALOR_ALMOCO, VALOR_JANTA, VALOR_HOSPEDAGEM, STATUS) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant semStatus(QMetaType(QMetaType::QString));
    // The time worked is stored twice, as a clock time and as decimal hours, so the two are kept
    // in step: 1:45 is 1.75.
    a.executa(equipe, {1, ordem, motorista, QDate(2026, 12, 1), QTime(8, 30), 8.5, 20, 15, 80, semStatus});
    a.executa(equipe, {2, ordem, motorista, QDate(2026, 12, 2), QTime(1, 45), 1.75, 0, 0, 0, semStatus});
    a.executa(equipe, {3, ordem, motorista, QDate(2026, 12, 3), QTime(9, 0), 9, 20, 0, 0, QStringLiteral("E")});

    const TotaisTransporte t = TotaisTransporteNota(ordem);
    EXPECT_EQ(t.km, 137);
    EXPECT_EQ(t.custoKm, Currency::deCentavos(18495));    // 135,00 + 49,95
    // The tie at 44,625 goes up to 44,63, not to the even cent 44,62.
    EXPECT_EQ(t.custoHora, Currency::deCentavos(26138));  // 216,75 + 44,63 (44,625)
    // 184,95 + 261,38 + 20,00 + 15,00 + 80,00; the deleted crew row would have added another 20,00
    // of lunch.
    EXPECT_EQ(t.geral(), Currency::deCentavos(56133));

    QList<int> impressos;
    // Copied before the change, since the setter takes both print hooks at once: the check list's
    // is passed back as it was and only the costs' is replaced.
    const GanchosVenda antes = ganchosVenda();
    DefineImpressoesOrdemServico(antes.impressaoCheckList, [&](int id) { impressos << id; });
    for (int id : {ordem, vazia}) {
        // The constructor is given no order; this tag carries it, as the negated id, so it must be
        // set first.
        dmENS->dspMovimentoSaidaTag = -id;
        TformVendaCadastro janela(nullptr);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
            j.abreAba(QStringLiteral("6 - Custos"));
            if (id == ordem) {
                // The trips come latest first, while the crew grid below starts with the earliest
                // day.
                EXPECT_EQ(j.coluna(QStringLiteral("dsGridCustos"), QStringLiteral("Custo Km")),
                          (QStringList{QStringLiteral("49,95"), QStringLiteral("135,00")}));
                EXPECT_EQ(j.coluna(QStringLiteral("DBGrid2"), QStringLiteral("Custo H/H")),
                          (QStringList{QStringLiteral("216,75"), QStringLiteral("44,63")}));
                const QStringList totais{j.texto(QStringLiteral("lblTtKm")),      j.texto(QStringLiteral("lblTtCustoKm")),
                                         j.texto(QStringLiteral("lblTtHr")),      j.texto(QStringLiteral("lblTtCustoHr")),
                                         j.texto(QStringLiteral("lblTtAlmoco")),  j.texto(QStringLiteral("lblTtJantar")),
                                         j.texto(QStringLiteral("lblTtHosp")),    j.texto(QStringLiteral("lblTtGeral"))};
                EXPECT_EQ(totais.join(QLatin1Char('|')), QStringLiteral("137|184,95|10:15|261,38|20,00|15,00|80,00|561,33"));
                j.clica(QStringLiteral("btnImprimiCustoHomemHora"));
                j.clica(QStringLiteral("btnImprimirControlFrota"));
            } else {
                EXPECT_EQ(j.linhas(QStringLiteral("DBGrid2")), 0);
                j.clica(QStringLiteral("btnImprimiCustoHomemHora"));
                EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Sem dados para impressão"));
            }
            j.tecla(Qt::Key_Escape);
        }));
        Dialogos::Modal(janela);
        dmENS->dspMovimentoSaidaTag = 0;
    }
    // The recording lambda holds a reference to a local list, so it must not stay installed after
    // the test returns.
    DefineImpressoesOrdemServico(antes.impressaoCheckList, antes.impressaoCustos);
    // One entry for each of the two print buttons; the empty order's id here would mean its print
    // was not stopped.
    EXPECT_EQ(impressos, (QList<int>{ordem, ordem}));
}
