// The two contract billing windows as their menu items open them: the month asked, every customer
// billed once, a second pass telling that nothing was generated.
#include "tests/contratos/Contratos.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

// Drives two billing windows through the main menu and then counts the accounts they wrote. The
// script given to naJanela is registered first and runs once principal.menu opens the window, so
// the checks inside it happen before the menu call returns. Answers to the windows' questions are
// queued before the click that raises them, and respostasPendentes must end at zero, which shows
// that no queued answer went unasked. The software window bills one month and the assistance
// window a range of months.
TEST(JanelaGeraContratos, ParcelasDeSoftwarePeloMenu)
{
    Contratos c;
    const int loja = c.cliente(QStringLiteral("LOJA A"));
    c.contrato(loja, Contratos::Software{.valor = "120.00"});
    // Bank 0 is what makes this contract show as IRREGULAR below.
    c.contrato(c.cliente(QStringLiteral("LOJA B")), Contratos::Software{.valor = "80.00", .banco = 0});
    PrincipalTeste principal(c.a);
    auto& d = c.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nome/Razão Social")),
                  (QStringList{QStringLiteral("LOJA A"), QStringLiteral("LOJA B")}));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Situação")),
                  (QStringList{QStringLiteral("NORMAL"), QStringLiteral("IRREGULAR")}));
        EXPECT_EQ(j.texto(QStringLiteral("eQte")), QStringLiteral("2"));
        // The count and the total include the irregular contract: 120.00 + 80.00 = 200.00,
        // although just 120.00 ends up billed.
        EXPECT_EQ(j.texto(QStringLiteral("eValor")), QStringLiteral("R$ 200,00"));
        // No answer is queued here: the missing month is refused before the question about the
        // selected customer comes up.
        j.clica(QStringLiteral("BtnGerar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Informe o Mês/Ano!"));
        EXPECT_EQ(j.focado(), QStringLiteral("MEMesAno"));
        j.digita(QStringLiteral("MEMesAno"), QStringLiteral("052024"));
        // Nao means all customers rather than the selected one, Sim limits the run to the selected
        // row, and Cancelar gives up and leaves the status line empty.
        d.responde(Dialogos::Resposta::Nao);
        j.clica(QStringLiteral("BtnGerar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Gerar somente o cliente selecionado?\n\nLOJA A"));
        EXPECT_EQ(j.texto(QStringLiteral("pnRod")), QStringLiteral("Arquivo Gerado com Sucesso!"));
        d.responde(Dialogos::Resposta::Nao);
        j.clica(QStringLiteral("BtnGerar"));
        EXPECT_EQ(j.texto(QStringLiteral("pnRod")), QStringLiteral("Nenhuma parcela foi gerada!"));
        d.responde(Dialogos::Resposta::Cancelar);
        j.clica(QStringLiteral("BtnGerar"));
        EXPECT_EQ(j.texto(QStringLiteral("pnRod")), QString());
        j.clica(QStringLiteral("BtnFechar"));
    }));
    principal.menu({QStringLiteral("Software"), QStringLiteral("Gerar Contratos")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    // A single value in the list proves both that the irregular contract was skipped and that the
    // second pass added no duplicate.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT LIST(VALOR, ' ') FROM CNT_CONTA")), QStringLiteral("120.00"));
}

TEST(JanelaGeraContratos, AssistenciaPeloMenuSoDoClienteSelecionado)
{
    Contratos c;
    const int sol = c.cliente(QStringLiteral("CONDOMINIO SOL"));
    c.assistencia(sol, Contratos::Assistencia{.dia = 31});
    const int lua = c.cliente(QStringLiteral("CONDOMINIO LUA"));
    c.assistencia(lua, Contratos::Assistencia{});
    PrincipalTeste principal(c.a);
    auto& d = c.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nome/Razão Social")),
                  (QStringList{QStringLiteral("CONDOMINIO LUA"), QStringLiteral("CONDOMINIO SOL")}));
        j.digita(QStringLiteral("MEMesAnoInicial"), QStringLiteral("012025"));
        j.clica(QStringLiteral("BtnGerar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Informe o Mês/Ano Final!"));
        j.digita(QStringLiteral("MEMesAnoFinal"), QStringLiteral("132025"));
        j.clica(QStringLiteral("BtnGerar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Mês/Ano Final inválido!"));
        j.digita(QStringLiteral("MEMesAnoFinal"), QStringLiteral("122025"));
        // Rows are ordered by name, so row 1 is CONDOMINIO SOL even though it was created first.
        j.clicaCelula(QStringLiteral("dbgBusca"), 1, QStringLiteral("Nome/Razão Social"));
        d.responde(Dialogos::Resposta::Sim);
        j.clica(QStringLiteral("BtnGerar"));
        EXPECT_EQ(j.texto(QStringLiteral("pnRod")), QStringLiteral("Arquivo Gerado com Sucesso!"));
        // The December bill is issued on the 31st and due on 31 January 2026. The short February
        // in between does not pull the later dates back to the 28th.
        EXPECT_EQ(j.celula(QStringLiteral("dbgBusca"), 1, QStringLiteral("Ult.Parc.")), QStringLiteral("31/01/2026"));
        // The same row must still be selected after the list is refreshed: had the selection moved
        // to CONDOMINIO LUA, which is still unbilled, this pass would have generated instalments.
        d.responde(Dialogos::Resposta::Sim);
        j.clica(QStringLiteral("BtnGerar"));
        EXPECT_EQ(j.texto(QStringLiteral("pnRod")), QStringLiteral("Nenhuma parcela foi gerada!"));
        j.clica(QStringLiteral("BtnFechar"));
    }));
    principal.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Assistência Técnica"), QStringLiteral("Gerar Contratos")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {sol}), 12);
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {lua}), 0);
}
