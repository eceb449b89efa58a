// The lists of authorised notes from the main menu: by the user who closed them (another user's
// and unauthorised or deleted notes left out, an NF-e counted like an NFC-e) and by payment form.
#include "fiscal/issuing/formRelatorioNFCe.h"
#include "platform/report/SaidaGravada.h"
#include "tests/fiscal/emissao/AmbienteEmissao.h"
#include "tests/support/Tela.h"

#include <QComboBox>
#include <QDateEdit>
#include <gtest/gtest.h>

namespace {

// The users are created through a while the members initialise, so a must stay declared before ana
// and bia. The model codes hold 0 until the constructor body looks them up.
struct RelatorioNFCeTeste : ::testing::Test {
    AmbienteEmissao a;
    SaidaGravada saida;
    int ana = a.criaUsuario(QStringLiteral("ANA"), QString(), 1);
    int bia = a.criaUsuario(QStringLiteral("BIA"), QString(), 1);
    int modelo65 = 0, modelo55 = 0;

    RelatorioNFCeTeste()
    {
        modelo65 = modelo(QStringLiteral("65"));
        modelo55 = modelo(QStringLiteral("55"));
    }
    // Returns the lowest model code with this identifier, inserting a model when there is none.
    // MIN over no rows gives NULL, which toInt turns into 0, hence the m > 0 test; on an empty
    // table the new code is 0 + 1 = 1.
    int modelo(const QString& identificador)
    {
        const int m = a.valor(QStringLiteral("SELECT MIN(CODMODELONF) FROM ENS_MODELONF WHERE IDENTIFICADOR = ?"), {identificador}).toInt();
        if (m > 0) return m;
        const int novo = a.valor(QStringLiteral("SELECT COALESCE(MAX(CODMODELONF), 0) + 1 FROM ENS_MODELONF")).toInt();
        a.executa(QStringLiteral("INSERT INTO ENS_MODELONF (CODMODELONF, NOME, IDENTIFICADOR) VALUES (?, ?, ?)"),
                  {novo, QStringLiteral("MODELO ") + identificador, identificador});
        return novo;
    }
    // A note of 10 March 2026 opened by ANA and closed by `fechou`.
    void nota(const char* numero, int fechou, const char* valor, const char* status, int modelo, const char* dinheiro, const char* cartao,
              const QVariant& movimentoStatus = QVariant())
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, ID_CLIFOR, NUMERO, TIPO, DTEMISSAO, VALORNOTA, ID_USRABRIU, ID_USRFECHOU, STATUS) "
                                 "VALUES (?, ?, ?, '1', '2026-03-10', ?, ?, ?, ?)"),
                  {id, a.consumidor, QLatin1String(numero), QLatin1String(valor), ana, fechou, movimentoStatus});
        // Carries the same ID_MOVIMENTO as the movement above, which ties the two rows into one
        // note. The authorisation status sits here, while the deletion mark sits in the movement's
        // own STATUS, null unless the caller passes one.
        a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, SERIE, CODMODELONF, STATUS_NFE_NFCE, TOTAL_DINHEIRO, TOTAL_CARTAO_C) "
                                 "VALUES (?, '1', ?, ?, ?, ?)"),
                  {id, modelo, QLatin1String(status), QLatin1String(dinheiro), QLatin1String(cartao)});
    }
    // Needs at least one preview, since back() on an empty list is undefined. Joining with a bar
    // lets one search check neighbouring texts in their order.
    QString texto() const { return saida.previas.back()[0].textos().join(QLatin1Char('|')); }
};

TEST_F(RelatorioNFCeTeste, PorUsuarioEPorFormaDePagamento)
{
    nota("101", bia, "10.00", "A", modelo65, "10.00", "0");
    nota("102", bia, "25.50", "A", modelo55, "0", "25.50");     // an NF-e counts too
    nota("103", ana, "7.00", "A", modelo65, "7.00", "0");       // closed by another user
    nota("104", bia, "3.00", "N", modelo65, "3.00", "0");       // not authorised
    nota("105", bia, "4.00", "A", modelo65, "4.00", "0", QStringLiteral("E"));   // deleted movement
    PrincipalTeste principal(a);
    // Queued before the menu call, because the script acts on the window which that call opens.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Relatório NFC-e por usuário"));
        t.widget<QDateEdit>(QStringLiteral("dtInicial"))->setDate(QDate(2026, 3, 1));
        // The last day is the date of the notes themselves, so they are listed only if the end of
        // the period is inclusive.
        t.widget<QDateEdit>(QStringLiteral("dtFinal"))->setDate(QDate(2026, 3, 10));
        t.escolhe(QStringLiteral("cbUsuario"), QStringLiteral("BIA"));
        t.clica(QStringLiteral("btnImprimir"));
        // The notes are all dated 10 March, so none falls between the 11th and the 31st, yet
        // printing still has to produce a second preview.
        t.widget<QDateEdit>(QStringLiteral("dtInicial"))->setDate(QDate(2026, 3, 11));
        t.widget<QDateEdit>(QStringLiteral("dtFinal"))->setDate(QDate(2026, 3, 31));
        t.clica(QStringLiteral("btnImprimir"));   // an empty period
        t.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Relação das Notas Fiscais"), QStringLiteral("NFCe por usuário")});
    // Stops the test if a preview is missing, as the lines below index into the list.
    ASSERT_EQ(saida.previas.size(), 2u);
    const QString lista = saida.previas[0][0].textos().join(QLatin1Char('|'));
    EXPECT_TRUE(lista.contains(QStringLiteral("10/03/2026|101|1|65|José da Silva|10,00"))) << lista.toStdString();
    EXPECT_TRUE(lista.contains(QStringLiteral("10/03/2026|102|1|55|José da Silva|25,50"))) << lista.toStdString();
    // The bars on both sides make the search match a whole text, not digits inside a longer one.
    for (const char* fora : {"|103|", "|104|", "|105|"}) EXPECT_FALSE(lista.contains(QLatin1String(fora))) << fora;
    // 10,00 + 25,50 = 35,50; ANA's note would have made it 42,50.
    EXPECT_TRUE(lista.endsWith(QStringLiteral("Total Geral:|R$ 35,50"))) << lista.toStdString();
    EXPECT_TRUE(texto().endsWith(QStringLiteral("Total Geral:|R$ 0,00"))) << texto().toStdString();

    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.widget<QDateEdit>(QStringLiteral("dtInicial"))->setDate(QDate(2026, 3, 10));
        t.widget<QDateEdit>(QStringLiteral("dtFinal"))->setDate(QDate(2026, 3, 10));
        t.clica(QStringLiteral("btnImprimir"));
        t.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Relação das Notas Fiscais"), QStringLiteral("NFCe por forma PGTO")});
    ASSERT_EQ(saida.previas.size(), 3u);
    // This list has no user filter, so ANA's note counts: cash is 10,00 + 7,00 = 17,00, card
    // 25,50, together 42,50. The 3,00 and 4,00 of the other two notes stay out. A form with no
    // amount prints an empty text rather than zero, which shows as two bars in a row.
    EXPECT_TRUE(texto().contains(QStringLiteral("Total Dinheiro:|R$ 17,00|Total Cartão C:|R$ 25,50|Total Cartão D:||Total Cheque:||Total Crediário:||"
                                                "Total Geral:|R$ 42,50")))
        << texto().toStdString();
}

} // namespace
