// The referral report as the Clientes menu opens it: the period, the referrer chosen in the chooser
// and the channel select the quick-sale notes; deleted notes, other kinds and notes without a
// channel are left out; the chart and the totals count the notes per channel.
#include "framework/formPrincipal.h"
#include "platform/report/GraficoBarras.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/RelacaoIndicacao.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

// Seeds clients, channels and seven notes, then drives the referral window through a scripted
// dialog that prints twice: once with the filters as they open, once narrowed to a channel and a
// referrer. The script checks the totals grid after each print, while the window is open. The
// printed documents gather in the recorded output and are checked once the menu call is over.
TEST(RelacaoIndicacao, NotasPorIndicacaoEDivulgacaoPeloMenu)
{
    AmbienteClientes a;
    SaidaGravada saida;
    const QDate hoje = DataServidor();
    const int ana = a.criaCliFor(QStringLiteral("ANA"));
    const int bia = a.criaCliFor(QStringLiteral("BIA"));
    const int caio = a.criaCliFor(QStringLiteral("CAIO"));
    executaSql(a.db(), QStringLiteral("INSERT INTO GER_DIVULGACAO (CODDIVULGACAO, NOME) VALUES (1, 'RADIO')"));
    // This name contains the other one on purpose: a filter matching by substring would let note
    // 102 through when RADIO is chosen.
    executaSql(a.db(), QStringLiteral("INSERT INTO GER_DIVULGACAO (CODDIVULGACAO, NOME) VALUES (2, 'RADIO FM')"));
    // Makes kind 9 the quick-sale kind, so note 105, of kind 3, drops out.
    a.parametro(QStringLiteral("VE_TIPONOTA_RAPIDA"), QStringLiteral("9"));
    // Notes 104 to 107 each miss the report for a single reason. The rest give RADIO 100 + 30 =
    // 130 over two notes and RADIO FM 50 over one.
    const struct {
        int numero, cliente, indicou, divulgacao, tipoNota, dias;
        const char* valor;
        const char* status;
    } notas[] = {{101, bia, ana, 1, 9, 0, "100.00", nullptr},   {102, caio, ana, 2, 9, 0, "50.00", nullptr},
                 {103, caio, bia, 1, 9, 0, "30.00", nullptr},   {104, bia, ana, 1, 9, 0, "70.00", "E"},    // deleted
                 {105, bia, ana, 1, 3, 0, "80.00", nullptr},    {106, bia, ana, 0, 9, 0, "90.00", nullptr},  // other kind, no channel
                 {107, bia, ana, 1, 9, -40, "60.00", nullptr}};                                              // before the period
    int id = 0;
    // A channel of 0 and a null status are stored as typed SQL NULLs, so note 106 really has no
    // channel. The dates are offsets from the server date, which keeps the rows valid on any day.
    for (const auto& n : notas)
        executaSql(a.db(), QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, ID_CLIFOR, ID_CLIFOR_INDICOU, CODDIVULGACAO, "
                                          "CODTIPONOTA, DTEMISSAO, VALORNOTA, STATUS) VALUES (?, '3', ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {++id, n.numero, n.cliente, n.indicou, n.divulgacao > 0 ? QVariant(n.divulgacao) : QVariant(QMetaType(QMetaType::Int)),
                    n.tipoNota, hoje.addDays(n.dias), QString::fromLatin1(n.valor),
                    n.status ? QVariant(QString::fromLatin1(n.status)) : QVariant(QMetaType(QMetaType::QString))});

    PrincipalTeste principal(a.amb);
    // The script has to be registered before the menu call below opens the window.
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_FALSE(t.visivel(QStringLiteral("gbClientes")));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(t.coluna(QStringLiteral("grdTotais"), QStringLiteral("Divulgação")), (QStringList{"RADIO", "RADIO FM"}));
        EXPECT_EQ(t.coluna(QStringLiteral("grdTotais"), QStringLiteral("Vl.Total")), (QStringList{"130,00", "50,00"}));
        EXPECT_EQ(t.coluna(QStringLiteral("grdTotais"), QStringLiteral("Qtd.")), (QStringList{"2", "1"}));
        // The channel is the one chosen, not every name that contains it.
        t.escolhe(QStringLiteral("cbDivulgacao"), QStringLiteral("RADIO"));
        t.clica(QStringLiteral("edtIndicou"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbClientes")));
        // Of the three clients only ANA contains "AN", so the grid holds one row to select.
        t.digita(QStringLiteral("edtNomeCliente"), QStringLiteral("AN"));
        EXPECT_EQ(t.coluna(QStringLiteral("grdClientes"), QStringLiteral("Cliente")), QStringList{"ANA"});
        t.clica(QStringLiteral("btnSelecionar"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbClientes")));
        EXPECT_EQ(t.texto(QStringLiteral("edtIndicou")), QStringLiteral("ANA"));
        t.clica(QStringLiteral("btnImprimir"));
        // Only 101 is left: 102 has the other channel and 103 was referred by BIA.
        EXPECT_EQ(t.coluna(QStringLiteral("grdTotais"), QStringLiteral("Qtd.")), QStringList{"1"});
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Clientes"), QStringLiteral("Indicação")});
    // One preview per print click; the assertion stops the test before the indexing below could
    // run past the end.
    ASSERT_EQ(saida.previas.size(), 2u);
    // Picks out note numbers as three-character texts starting with 1; an amount such as "100,00"
    // is too long to match.
    auto numeros = [](const Relatorio::Documento& d) {
        QStringList n;
        for (const QString& t : d[0].textos())
            if (t.size() == 3 && t.startsWith(QLatin1Char('1'))) n << t;
        return n;
    };
    EXPECT_EQ(numeros(saida.previas[0]), (QStringList{"101", "102", "103"}));
    EXPECT_EQ(numeros(saida.previas[1]), QStringList{"101"});
    EXPECT_FALSE(saida.previas[0][0].acha(QStringLiteral("Relatório de indicação de clientes")).empty());
}
