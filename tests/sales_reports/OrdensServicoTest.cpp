// The service business's reports over a seeded month: the order list (closed orders need both
// dates; goods notes only with "Sair Nota de Venda"; an order without a seller is listed; a chosen
// kind lists non-sale kinds; the plan grouping's totals), the orders by plate (a one-character
// plate filters nothing) and the service price table, the list from its menu.
#include "platform/report/Exportacao.h"
#include "platform/report/Formato.h"
#include "platform/report/SaidaGravada.h"
#include "sales/reports/OrdensServico.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace OrdensServico;

// One column of the report's rows, money as printed.
QStringList colunaOS(const Relatorio::Definicao& d, const QString& campo, const QString& mascara = QString())
{
    QStringList r;
    for (int i = 0; i < d.dados->linhas(); ++i)
        r << (mascara.isEmpty() ? d.dados->valor(i, campo).toString() : Formato::valor(d.dados->valor(i, campo), mascara));
    return r;
}

// Five closed notes on days 3 to 7, numbered N3 to N7 after their day, so an expected list of
// numbers says directly which notes passed a filter. The fixture is built anew for each test, so
// changes one test makes to its rows do not reach another.
struct MesOficina : ::testing::Test {
    MesVendas m;
    int os = 0, garantia = 0;
    int os1 = 0, os2 = 0, semVendedor = 0, pecas = 0, gratis = 0;

    int nota(int tipo, int vendedor, double mercadorias, double servicos, int dia, const QString& placa)
    {
        // The braces fill `Nota` by position: the two zeros are discount and surcharge, and the
        // empty date makes the issue date equal the closing date. Reordering the fields of `Nota`
        // would silently shift these values.
        const int id = m.notaFechada({vendedor, m.avista, mercadorias, 0, 0, servicos, {}, m.dia(dia), tipo});
        // The day doubles as the note number, so two notes on the same day would be
        // indistinguishable in the checks.
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = ? WHERE ID_MOVIMENTO = ?"), {QStringLiteral("N%1").arg(dia), id});
        if (!placa.isEmpty()) m.executa(QStringLiteral("INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, PLACA) VALUES (?, ?)"), {id, placa});
        return id;
    }
    void SetUp() override
    {
        os = m.tipoNota(QStringLiteral("ORDEM DE SERVICO"));
        garantia = m.tipoNota(QStringLiteral("GARANTIA"));
        // Both kinds are marked TIPOPS = 'S', but the next update takes the guarantee out of the
        // sales. That leaves one kind which is a service order without being a sale.
        m.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA IN (?, ?)"), {os, garantia});
        m.executa(QStringLiteral("UPDATE GER_TIPONOTA SET VENDA = 'N' WHERE CODTIPONOTA = ?"), {garantia});
        os1 = nota(os, m.ana, 100, 50, 3, QStringLiteral("ABC1234"));
        os2 = nota(os, m.bruno, 20, 80, 4, QStringLiteral("XYZ9876"));
        // Seller 0 is stored as NULL, giving an order that must still be listed when no seller is
        // chosen.
        semVendedor = nota(os, 0, 0, 30, 5, QStringLiteral("ABC1234"));
        // Kind 0 becomes the plain sale kind, which is not marked TIPOPS = 'S': this is the goods
        // note.
        pecas = nota(0, m.ana, 40, 0, 6, QString());
        gratis = nota(garantia, m.ana, 0, 10, 7, QString());
    }
    // The starting filter: closed notes of the whole month, no seller and no kind chosen. Tests
    // call it again to drop the changes made by earlier steps.
    FiltroLista lista() const
    {
        FiltroLista f;
        f.inicio = m.dia(1);
        f.fim = m.dia(31);
        f.encerrada = true;
        f.ordem = 2;
        return f;
    }
};

TEST_F(MesOficina, ListaDeOrdens)
{
    // For closed notes one missing date is enough for a refusal; for active ones both may be
    // missing.
    EXPECT_EQ(RecusaPeriodo(true, m.dia(1), QDate()), QStringLiteral("Para \"Notas Encerradas\" o período inicial e final\n é obrigatório!"));
    EXPECT_TRUE(RecusaPeriodo(false, QDate(), QDate()).isEmpty());

    FiltroLista f = lista();
    // N7 is absent because the guarantee kind is not a sale; N6 is the goods note and goes away in
    // the next step.
    EXPECT_EQ(colunaOS(ListaOrdens(f, false), QStringLiteral("NUMERO")), (QStringList{"N3", "N4", "N5", "N6"}));
    f.notasVenda = false;
    EXPECT_EQ(colunaOS(ListaOrdens(f, false), QStringLiteral("NUMERO")), (QStringList{"N3", "N4", "N5"}));
    // `notasVenda` is still false here. Of N3, N4 and N5 only N4 is Bruno's, and the order without
    // a seller drops out too.
    f.vendedor = m.bruno;
    EXPECT_EQ(colunaOS(ListaOrdens(f, false), QStringLiteral("NUMERO")), (QStringList{"N4"}));
    // A chosen kind lists it even when it is not a sale.
    f = lista();
    f.tipoNota = garantia;
    f.nomeTipoNota = QStringLiteral("GARANTIA");
    EXPECT_EQ(colunaOS(ListaOrdens(f, false), QStringLiteral("NUMERO")), (QStringList{"N7"}));
    EXPECT_EQ(TituloLista(f), QStringLiteral("Relação de Ordem de Serviço Encerrada - GARANTIA - de 01/03/2026 à 31/03/2026"));
    f = lista();
    // All five notes have a closing date, so the list of active orders is empty. With no start
    // date the title keeps only its "até" part.
    f.encerrada = false;
    f.inicio = QDate();
    EXPECT_TRUE(colunaOS(ListaOrdens(f, false), QStringLiteral("NUMERO")).isEmpty());
    EXPECT_EQ(TituloLista(f), QStringLiteral("Relação de Ordem de Serviço Ativa - até 31/03/2026"));
}

TEST_F(MesOficina, PorPlacaETabelaDeServicos)
{
    FiltroCliente f;
    f.inicio = m.dia(1);
    f.fim = m.dia(31);
    f.porPlaca = true;
    const Relatorio::Definicao d = PorCliente(f, false);
    // Rows come grouped by plate, not by day: N3 and N5 share ABC1234 and precede N4. The labour
    // values below follow the same order, 50 and 30, then 80. N6 and N7 have no plate row and do
    // not appear.
    EXPECT_EQ(colunaOS(d, QStringLiteral("PLACA")), (QStringList{"ABC1234", "ABC1234", "XYZ9876"}));
    EXPECT_EQ(colunaOS(d, QStringLiteral("VALORMO_TOTAL"), QStringLiteral("#,##0.00")), (QStringList{"50,00", "30,00", "80,00"}));
    f.placa = QStringLiteral("X");   // one character: no plate filter
    EXPECT_EQ(PorCliente(f, false).dados->linhas(), 3);
    f.placa = QStringLiteral("XYZ9876");
    EXPECT_EQ(PorCliente(f, false).dados->linhas(), 1);

    // One priced and one zero-priced service: with the first argument true the zero price is left
    // out, with false both are listed.
    m.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR) VALUES (1, 'ALINHAMENTO', 40)"));
    m.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR) VALUES (2, 'CORTESIA', 0)"));
    EXPECT_EQ(TabelaServicos(true, false).dados->linhas(), 1);
    EXPECT_EQ(TabelaServicos(false, false).dados->linhas(), 2);
}

TEST_F(MesOficina, ListaPeloMenuAgrupadaPorPlano)
{
    // Must exist before the menu call, since it records the previews that the window produces.
    SaidaGravada saida;
    PrincipalTeste principal(m);
    // The script is registered first and runs when the menu call below opens the window; the
    // checks after that call rely on the window having been closed by the script's last click.
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The date field opens without a single digit, so the first print click is made with no
        // period and must be refused.
        EXPECT_FALSE(t.texto(QStringLiteral("dtInicial")).contains(QRegularExpression(QStringLiteral("\\d"))));
        t.escolhe(QStringLiteral("cbSituacao"), QStringLiteral("Encerrada"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(m.dialogos.textos().contains(QStringLiteral("Para \"Notas Encerradas\" o período inicial e final\n é obrigatório!")));
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        t.marca(QStringLiteral("chbAgrupaPlano"), true);
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Serviços"), QStringLiteral("Ordem de Serviço")});
    // Two print clicks but one preview: the refused click must produce none. The assertion stops
    // the test here, because the next line reads element 0.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString texto = QString::fromLatin1(Relatorio::textoCsv(saida.previas[0]));
    // Four closed sales, all cash: 150 + 100 + 30 + 40 = 320; services 50 + 80 + 30; parts 100 + 20 + 40.
    for (const char* esperado : {"Relação de Ordem de Serviço Encerrada - de 01/03/2026 à 31/03/2026", "Plano:,A VISTA", "Qte OS GERAL:,4",
                                 "\"320,00\",\"160,00\",\"160,00\""})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

} // namespace
