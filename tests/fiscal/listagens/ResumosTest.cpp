// The CFOP summary and the notes-by-customer listing, from the main menu.
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "tests/fiscal/listagens/AmbienteListagens.h"
#include "tests/support/Tela.h"

#include <QComboBox>
#include <QDateEdit>
#include <gtest/gtest.h>

namespace {

const QStringList kResumoCFOP{QStringLiteral("Relatórios"), QStringLiteral("Resumo CFOP")};
const QStringList kResumoCliente{QStringLiteral("Relatórios"), QStringLiteral("Resumo por Cliente")};

// Only fills in the two date fields; nothing is queried until the caller clicks the filter or
// print button.
void periodo(Tela& t, const QDate& de, const QDate& ate)
{
    t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(de);
    t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate(ate);
}

} // namespace

// Items summed per CFOP by the chosen date: a movement issued on the day counts under "Emissão"
// whatever its entry date; deleted movements and movements without a note kind never count.
TEST(ResumoCFOP, SomaOsItensPorCFOPNaDataEscolhida)
{
    AmbienteListagens a;
    const int venda = a.tipoNota(QStringLiteral("VENDA"));
    a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '5102', 'VENDA DE MERCADORIA')"));
    const QDate dia(2026, 3, 5);
    // The last argument puts the entry date on 6 March while the issue date stays on the 5th, so a
    // period of just 5 March must give a different result for each choice in cbData.
    const int emitida = a.nota(QStringLiteral("1"), venda, QStringLiteral("10"), dia, 0, 0, 35, dia.addDays(1));
    const int excluida = a.nota(QStringLiteral("1"), venda, QStringLiteral("11"), dia, 0, 0, 99);
    // The movement is created normally and marked deleted afterwards, so the status is what has to
    // keep its item out of the sum.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?"), {excluida});
    const int semTipo = a.nota(QStringLiteral("1"), venda, QStringLiteral("12"), dia, 0, 0, 99);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODTIPONOTA = NULL WHERE ID_MOVIMENTO = ?"), {semTipo});
    // Inserts one item with quantity 1 and a fresh key. The value goes in as text with two
    // decimals and a point, since QString::number ignores the locale: 10 becomes "10.00".
    auto item = [&](int mov, const QVariant& cfop, double valor) {
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, CODCFOP, QUANTIDADE, VALORTOTAL, TIPO) "
                                 "VALUES (?, ?, ?, 1, ?, 'M')"),
                  {a.amb.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), mov, cfop, QString::number(valor, 'f', 2)});
    };
    item(emitida, 1, 10);
    item(emitida, 1, 20);
    // A typed null integer stores NULL in CODCFOP. The item has no matching ENS_CFOP row, yet it
    // must still be listed, on a row of its own with a blank CFOP.
    item(emitida, QVariant(QMetaType(QMetaType::Int)), 5);
    // The 99 makes a leak visible: if this item were counted, the 5102 row would show 129,00
    // instead of 30,00.
    item(excluida, 1, 99);
    item(semTipo, 1, 99);

    PrincipalTeste principal(a.amb);
    // The script is registered before the menu call below, which opens the window it works on.
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The first filter relies on this initial choice, because the script does not select it.
        EXPECT_EQ(t.texto(QStringLiteral("cbData")), QStringLiteral("Movimento"));
        periodo(t, dia, dia);
        t.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbGridResumo")), 0);   // entered the next day
        t.escolhe(QStringLiteral("cbData"), QStringLiteral("Emissão"));
        t.clica(QStringLiteral("btnFiltrar"));
        // The blank CFOP comes first, so its 5,00 is row 0, and 10 + 20 = 30,00 for 5102 is row 1,
        // the row whose Natureza is read below.
        EXPECT_EQ(t.coluna(QStringLiteral("dbGridResumo"), QStringLiteral("CFOP")), (QStringList{QString(), QStringLiteral("5102")}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbGridResumo"), QStringLiteral("Vl.Total")), (QStringList{QStringLiteral("5,00"), QStringLiteral("30,00")}));
        EXPECT_EQ(t.celula(QStringLiteral("dbGridResumo"), 1, QStringLiteral("Natureza")), QStringLiteral("VENDA DE MERCADORIA"));
    }));
    principal.menu(kResumoCFOP);
}

// Entry notes of the configured kind and exit notes that move stock, per customer; a customer
// with notes only outside the period is left out; a second print lists the customers once.
TEST(ResumoPorCliente, EntradasSaidasESaldoPorCliente)
{
    AmbienteListagens a;
    const int venda = a.tipoNota(QStringLiteral("VENDA"));
    const int compra = a.tipoNota(QStringLiteral("COMPRA"));
    // Ties the entry column to the COMPRA kind; it holds the code tipoNota has just returned, so
    // that kind must be created first.
    a.parametro(QStringLiteral("ES_TIPO_NFENTRADA"), QString::number(compra));
    const int cliente = a.cli.criaCliFor(QStringLiteral("CASA DAS TINTAS"));
    const int fora = a.cli.criaCliFor(QStringLiteral("OUTRO MES"));
    const QDate dia(2026, 3, 5);
    // Expected figures for this customer: exits 100 + 50 = 150, entries 30, balance 30 - 150 =
    // -120.
    a.nota(QStringLiteral("1"), venda, QStringLiteral("1"), dia, cliente, 0, 100);
    a.nota(QStringLiteral("1"), venda, QStringLiteral("2"), dia, cliente, 0, 50);
    a.nota(QStringLiteral("2"), compra, QStringLiteral("3"), dia, cliente, 0, 30);
    // Dated 5 April, outside the March period typed below, and the only note of this customer.
    a.nota(QStringLiteral("1"), venda, QStringLiteral("4"), dia.addMonths(1), fora, 0, 70);

    QStringList impresso;
    // Stands in for the user at the print window: copies each row of its data into impresso as
    // CLIENTE|ENTRADA|SAIDA|SALDO and answers Rejected.
    auto capturaImpressao = [&](QDialog& d) {
        auto* janela = dynamic_cast<TformgeImpressao*>(&d);
        EXPECT_NE(janela, nullptr);
        // EXPECT_NE records the failure but carries on, and ASSERT_NE cannot be used in a lambda
        // that returns a value, so this return is what prevents a null dereference.
        if (!janela) return 0;
        EXPECT_EQ(janela->Titulo, QStringLiteral("RESUMO NOTAS POR CLIENTE"));
        DataSet& ds = *janela->Dados;
        // Each print starts from an empty list; otherwise the size check after the second print
        // would also count the row of the first.
        impresso.clear();
        for (ds.First(); !ds.Eof(); ds.Next())
            impresso << ds.FieldByName(QStringLiteral("CLIENTE")).AsString() + QLatin1Char('|') +
                            ds.FieldByName(QStringLiteral("ENTRADA")).AsString() + QLatin1Char('|') +
                            ds.FieldByName(QStringLiteral("SAIDA")).AsString() + QLatin1Char('|') + ds.FieldByName(QStringLiteral("SALDO")).AsString();
        return int(QDialog::Rejected);
    };
    PrincipalTeste principal(a.amb);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        periodo(t, QDate(2026, 3, 1), QDate(2026, 3, 31));
        // Registered inside the running script, just before the click that opens the print window,
        // and again before the second click.
        a.amb.dialogos.naJanela(capturaImpressao);
        t.clica(QStringLiteral("btnImpMatricial"));
        EXPECT_EQ(impresso, (QStringList{QStringLiteral("CASA DAS TINTAS|30,00|150,00|-120,00")}));
        a.amb.dialogos.naJanela(capturaImpressao);
        t.clica(QStringLiteral("btnImpMatricial"));
        // Would be 2 if the rows prepared for the first print were still there when the second was
        // made.
        EXPECT_EQ(impresso.size(), 1);
        EXPECT_TRUE(t.texto(QStringLiteral("meProc")).endsWith(QStringLiteral("CASA DAS TINTAS")));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu(kResumoCliente);
}
