// The SPED PIS/COFINS window over the fixture month: every block by "Todos os Blocos" and the file of
// "Gerar TXT" (fields by their position in the EFD-Contribuições layout), opened from the Sintegra
// window's button.

#include "fiscal/sintegra/formEstoqueSintegra.h"
#include "fiscal/sped/FrmSPEDPisCofins.h"
#include "fiscal/sped/JanelaSped.h"
#include "platform/ui/Dialogos.h"
#include "tests/fiscal/spedjanelas/MesFiscal.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(JanelaSpedPisCofins, TodosOsBlocosEGerarTxtDoMes)
{
    MesFiscal amb;
    amb.parametro(QStringLiteral("GE_SPED"), QStringLiteral("SIM"));
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("SpedPISCofins.txt"));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& sintegra) {
        sintegra.clica(QStringLiteral("btnSpedPisCofins"));
        sintegra.janela()->close();
    }));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("SpedPisCofins"));
        EXPECT_EQ(t.texto(QStringLiteral("edtFile")), QDir(JanelaSped::PastaPadrao()).filePath(QStringLiteral("SpedPISCofins.txt")));
        EXPECT_EQ(t.texto(QStringLiteral("cbEstado")), QStringLiteral("MG"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Gravar Bloco 9")));
        t.digita(QStringLiteral("edtFile"), arquivo);
        t.widget<QDateEdit>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2021, 3, 1));
        t.widget<QDateEdit>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2021, 3, 31));
        t.clica(QStringLiteral("Todos os Blocos"));
        t.clica(QStringLiteral("Gerar TXT"));
        EXPECT_TRUE(t.texto(QStringLiteral("memoTXT")).startsWith(QStringLiteral("|0000|006|0|")));
        t.janela()->close();
    }));
    TformEstoqueSintegra sintegra;
    Dialogos::Modal(sintegra);

    ASSERT_TRUE(QFile::exists(arquivo)) << amb.dialogos.textos().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("SpedPisCofins gerado com sucesso:\n") + QDir::toNativeSeparators(arquivo)));
    const QStringList linhas = LinhasArquivo(arquivo);
    ConfereTotais(linhas);
    // The file's period is the month chosen, with the layout of the period (006 from 2020).
    const QStringList r0000 = Campos(linhas.value(0));
    EXPECT_EQ(r0000.mid(0, 7), (QStringList{"0000", "006", "0", "0", "", "01032021", "31032021"}));
    EXPECT_EQ(r0000.value(8), QStringLiteral("11222333000181"));
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("0100")).value(0)).value(1), QStringLiteral("Ana Contadora"));
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("0140")).value(0)).mid(1, 4),
              (QStringList{"1", "LOJA EXEMPLO  LTDA", "11222333000181", "MG"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0150")).size(), 3);   // the NFC-e consumer too
    QStringList unidades;
    for (const QString& l : DoRegistro(linhas, QStringLiteral("0190"))) unidades << Campos(l).value(1);
    EXPECT_EQ(unidades, (QStringList{"KG", "UN"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0500")).size(), 1);
    // Model-55 notes of kinds 1 and 3: the exit without items, the entry with its own item, its unit
    // and account declared in block 0.
    const QStringList c100 = DoRegistro(linhas, QStringLiteral("C100"));
    ASSERT_EQ(c100.size(), 2);
    EXPECT_EQ(Campos(c100[0]).mid(1, 4), (QStringList{"0", "1", "11", "55"}));
    EXPECT_EQ(Campos(c100[1]).mid(1, 4), (QStringList{"1", "0", "10", "55"}));
    EXPECT_EQ(Campos(c100[1]).value(11), QStringLiteral("300,00"));   // VL_DOC
    EXPECT_EQ(Campos(c100[1]).value(17), QStringLiteral("10,00"));    // VL_FRT
    const QStringList c170 = DoRegistro(linhas, QStringLiteral("C170"));
    ASSERT_EQ(c170.size(), 1);
    EXPECT_EQ(Campos(c170[0]).mid(1, 7), (QStringList{"1", "101", "Parafuso sextavado", "10,00000", "UN", "200,00", "0,00"}));
    EXPECT_EQ(Campos(c170[0]).value(24), QStringLiteral("98"));   // CST_PIS: no credit (not kept)
    QStringList itens, contas;
    for (const QString& l : DoRegistro(linhas, QStringLiteral("0200"))) itens << Campos(l).value(1);
    for (const QString& l : DoRegistro(linhas, QStringLiteral("0500"))) contas << Campos(l).value(5);
    EXPECT_TRUE(itens.contains(QStringLiteral("101")));
    EXPECT_EQ(contas, QStringList{QStringLiteral("1.1.3")});
    EXPECT_EQ(Campos(c170[0]).value(36), QStringLiteral("1.1.3"));
    // No sample figures: what the database does not keep is said, not invented.
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("M100")).isEmpty());
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("M210")).isEmpty());
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("M200")).size(), 1);
    bool disse = false;
    for (const QString& m : amb.dialogos.textos()) disse |= m.startsWith(QStringLiteral("Bloco M: a apuração do PIS e da COFINS"));
    EXPECT_TRUE(disse) << amb.dialogos.textos().join(QStringLiteral(" / ")).toStdString();
    for (const QString& l : linhas) EXPECT_FALSE(l.contains(QStringLiteral("ITEM NF000000"))) << l.toStdString();
    // Block P is left out: block 0 has no 0145.
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("P100")).isEmpty());
}
