// "Relação Contratos" as the Software menu opens it: the contract customers' category lists active
// contracts only, another choice inactive ones too; software no longer installed leaves its
// contracts out; the accumulated value restarts with each customer and the balance is the value
// less the cost.
#include "framework/Sessao.h"
#include "platform/report/SaidaGravada.h"
#include "platform/ui/DialogosRoteiro.h"
#include "tests/contratos/Contratos.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

using S = Contratos::Software;

namespace {

// The rows of a page from the first contract line on: each line's texts joined by " | ".
QStringList linhas(const Relatorio::Pagina& p)
{
    // The key is the top position in tenths, rounded, so texts of one line with slightly different
    // tops still meet: 49.98 and 50.02 both give 500. The map's order then runs down the page.
    std::map<int, QStringList> porAltura;
    // Blank texts are skipped, so an empty column leaves no gap between separators and lines of
    // the same table can have different numbers of parts.
    for (const Relatorio::ItemPagina& i : p.itens)
        if (i.tipo == Relatorio::ItemPagina::Tipo::Texto && !i.texto.trimmed().isEmpty()) porAltura[qRound(i.area.top() * 10)] << i.texto;
    QStringList r;
    // Within a line the texts keep the order in which the page holds them; they are not sorted
    // from left to right. Header and footer lines are returned too.
    for (const auto& [y, t] : porAltura) r << t.join(QStringLiteral(" | "));
    return r;
}

} // namespace

// Prints three times from one window: one category, every category with the software column, and a
// combination that matches nothing. The contracts are chosen so that each one left out of the
// first print has a single reason.
TEST(RelacaoContratosSoftware, AtivosPorCategoriaAcumuladoPorClienteESaldo)
{
    Contratos c;
    c.a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (6, 'AVULSO')"));
    const int alfa = c.cliente(QStringLiteral("ALFA MERCADO"), QStringLiteral("alfa@ex.com"));
    const int beta = c.cliente(QStringLiteral("BETA PADARIA"));
    const int avulso = c.cliente(QStringLiteral("CAIO AVULSO"));
    // Moves this customer out of the category that the first print selects.
    c.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = 6 WHERE ID_CLIFOR = ?"), {avulso});
    auto instala = [&](int cliente, int software, const char* ativo) {
        c.a.executa(QStringLiteral("INSERT INTO SFT_CLIFORSOFTWARE (ID_CLIFOR, CODSOFTWARE, VERSAO, ATIVO) VALUES (?, ?, '2.1', ?)"),
                    {cliente, software, QString::fromLatin1(ativo)});
    };
    instala(alfa, 1, "S");
    instala(alfa, 2, "S");
    instala(beta, 1, "S");
    instala(beta, 2, "N");   // uninstalled: its contract is not listed
    instala(avulso, 1, "S");
    // The key is kept because the cost is set on this contract alone, further down.
    const int a1 = c.contrato(alfa, S{.valor = "100.00", .software = 1});
    c.contrato(alfa, S{.tipo = Contratos::Locacao, .valor = "50.00", .agrupar = 0, .software = 2});
    c.contrato(alfa, S{.valor = "30.00", .ativo = 0, .software = 1});   // inactive
    c.contrato(beta, S{.valor = "80.00", .software = 1});
    // The odd value would stand out in the totals if a contract of uninstalled software slipped
    // in.
    c.contrato(beta, S{.valor = "999.00", .software = 2});
    c.contrato(avulso, S{.valor = "40.00", .ativo = 0, .software = 1});
    c.a.executa(QStringLiteral("UPDATE SFT_CLIFORCONTRATO SET CUSTO = 25 WHERE CODCONTRATO = ?"), {a1});

    PrincipalTeste principal(c.a);
    auto& d = c.a.dialogos;
    // Collects the previews that the print clicks produce, so it has to exist before the window is
    // opened.
    SaidaGravada saida;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.escolhe(QStringLiteral("cbCategoria"), QStringLiteral("CONTRATO"));
        j.escolhe(QStringLiteral("cbOrdem"), QStringLiteral("Nome"));
        j.clica(QStringLiteral("btnImprimir"));
        // Delete on the focused box clears the choice, which stands for every category.
        j.foca(QStringLiteral("cbCategoria"));
        j.tecla(Qt::Key_Delete);
        j.marca(QStringLiteral("chkSoftware"), true);
        j.clica(QStringLiteral("btnImprimir"));
        // The customer in this category has only a maintenance contract, so asking for rentals
        // finds nothing: a message appears and no third preview is made.
        j.escolhe(QStringLiteral("cbCategoria"), QStringLiteral("AVULSO"));
        j.escolhe(QStringLiteral("cbTipoContrato"), QStringLiteral("LOCAÇÃO MENSAL"));
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Software"), QStringLiteral("Relação Contratos")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    EXPECT_EQ(d.textos(), QStringList{QStringLiteral("Não existem dados para as opções!")});
    // An assertion, since both previews are indexed below.
    ASSERT_EQ(saida.previas.size(), 2u);
    EXPECT_EQ(saida.legendas[0], QStringLiteral("Relação dos Serviços"));

    const QStringList ativos = linhas(saida.previas[0].paginas.at(0));
    // without the page header (down to the report's title) and the footer
    auto corpo = [](const QStringList& l) {
        // When the title is not found indexOf gives -1 and the start becomes 0, so the header
        // would stay in the result and the comparison would fail.
        const qsizetype inicio = l.indexOf(QStringLiteral("Relação dos Clientes")) + 1;
        // The extra 1 drops the footer, the last line: with ten lines and the title at index 2,
        // the start is 3 and six lines remain.
        return l.mid(inicio, l.size() - inicio - 1);
    };
    // The last column accumulates 100, then 100 + 50 = 150, and begins again at 80 for the next
    // customer. The total is 230 and the balance 230 - 25 = 205. "Contratos: 2" matches the two
    // customers, not the three contract lines.
    EXPECT_EQ(corpo(ativos),
              (QStringList{
                  "Início | Fim | Tipo Contrato | Tipo Boleta | Valor | Custo | Reajuste | Índice Reajuste | Vlr.Acum",
                  "ALFA MERCADO | ALFA MERCADO | alfa@ex.com",
                  "01/01/2024 | 31/12/2025 | MANUTENÇÃO | AGRUPADO | 100,00 | 25,00 | 100,00",
                  "01/01/2024 | 31/12/2025 | LOCAÇÃO MENSAL | SEPARADO | 50,00 | 150,00",
                  "BETA PADARIA | BETA PADARIA",
                  "01/01/2024 | 31/12/2025 | MANUTENÇÃO | AGRUPADO | 80,00 | 80,00",
                  "Contratos: 2 | Valor Total: | 230,00 | Custo: | 25,00 | Saldo: | 205,00",
              }));
    // The footer is checked on the uncut lines, since corpo removes it.
    EXPECT_TRUE(ativos.last().startsWith(QStringLiteral("Impresso em: ")));
    EXPECT_TRUE(ativos.last().endsWith(QStringLiteral("Página - 1")));

    // Every category: the inactive contracts too, and the software with its version.
    const QStringList todos = corpo(linhas(saida.previas[1].paginas.at(0)));
    EXPECT_EQ(todos.at(0), QStringLiteral("Início | Fim | Tipo Contrato | Tipo Boleta | Valor | Custo | Software/Versão | Vlr.Acum"));
    // The inactive contract joins its customer's running value: 100 + 50 + 30 = 180.
    EXPECT_TRUE(todos.contains(QStringLiteral("01/01/2024 | 31/12/2025 | MANUTENÇÃO | AGRUPADO | 30,00 | BALCORA 2.1 | 180,00")));
    EXPECT_TRUE(todos.contains(QStringLiteral("01/01/2024 | 31/12/2025 | MANUTENÇÃO | AGRUPADO | 40,00 | BALCORA 2.1 | 40,00")));
    // The two inactive contracts add 30 and 40 to the earlier 230, giving 300; the third customer
    // raises the count to 3.
    EXPECT_EQ(todos.last(), QStringLiteral("Contratos: 3 | Valor Total: | 300,00 | Custo: | 25,00 | Saldo: | 275,00"));
}

// The customer list's model "Relação Cliente/Contrato" opens this list: offered to a software house's
// ADM profile only, and checked against the list's own right.
TEST(RelacaoContratosSoftware, PeloModeloDaRelacaoDeClientes)
{
    Contratos c;
    c.a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (90, 'SOFTWARE HOUSE')"));
    c.a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("90"));
    // A copy of the shared session, put back on the last line. An ASSERT added in between would
    // return early and leave the changed profile to later tests.
    const Sessao antes = sessao();
    c.a.criaPerfil(7, QStringLiteral("ADM"));
    sessao().CodPerfil = 7;
    sessao().PerfilUsuario = QStringLiteral("ADM");
    PrincipalTeste principal(c.a);
    auto& d = c.a.dialogos;
    // The argument says whether the contract list is expected to open. Only then is a handler
    // queued for it, from inside the first window's script and before the model is chosen.
    auto escolheContratos = [&](bool abre) {
        d.naJanela(Tela::roteiro([&, abre](Tela& t) {
            if (abre) d.naJanela(Tela::roteiro([](Tela& contratos) { contratos.clica(QStringLiteral("btnFechar")); }));
            t.escolhe(QStringLiteral("cbModelo"), QStringLiteral("Relação Cliente/Contrato"));
            t.clica(QStringLiteral("btnFechar"));
        }));
        principal.menu({QStringLiteral("Clientes"), QStringLiteral("Relatórios")});
    };
    escolheContratos(true);
    EXPECT_EQ(d.janelas(), (QStringList{"formCliforRelatorio", "formSoftwareRelatorio"}));
    // With this right stored as 1 for the profile, choosing the model no longer opens the list.
    c.a.defineDireito(sessao().CodPerfil, QStringLiteral("formPrincipal"), QStringLiteral("Software"), QStringLiteral("Relação Contratos"), 1);
    escolheContratos(false);
    // Two windows from the first visit plus the customer report alone from the second.
    EXPECT_EQ(d.janelas().size(), 3);
    EXPECT_EQ(d.respostasPendentes(), 0);
    // Only the profile's name changes, its code stays the same, so it is the name that decides
    // whether the model is offered.
    sessao().PerfilUsuario = QStringLiteral("VENDAS");
    d.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_FALSE(t.itens(QStringLiteral("cbModelo")).contains(QStringLiteral("Relação Cliente/Contrato")));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Clientes"), QStringLiteral("Relatórios")});
    sessao() = antes;
}
