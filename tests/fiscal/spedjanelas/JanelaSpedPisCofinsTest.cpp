// The SPED PIS/COFINS window over the fixture month: every block by "Todos os Blocos" and the file of
// "Gerar TXT" (fields by their position in the EFD-Contribuições layout), opened from the Sintegra
// window's button.

#include "fiscal/sintegra/formEstoqueSintegra.h"
#include "fiscal/sped/FrmSPEDPisCofins.h"
#include "platform/ui/Dialogos.h"
#include "tests/fiscal/spedjanelas/MesFiscal.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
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
        EXPECT_EQ(t.texto(QStringLiteral("edtFile")), QStringLiteral("SpedPISCofins.txt"));
        EXPECT_EQ(t.texto(QStringLiteral("cbEstado")), QStringLiteral("MG"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Gravar Bloco 9")));
        t.digita(QStringLiteral("edtFile"), arquivo);
        t.widget<QDateEdit>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2026, 3, 1));
        t.widget<QDateEdit>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2026, 3, 31));
        t.clica(QStringLiteral("Todos os Blocos"));
        t.clica(QStringLiteral("Gerar TXT"));
        EXPECT_TRUE(t.texto(QStringLiteral("memoTXT")).startsWith(QStringLiteral("|0000|003|0|")));
        t.janela()->close();
    }));
    TformEstoqueSintegra sintegra;
    Dialogos::Modal(sintegra);

    ASSERT_TRUE(QFile::exists(arquivo)) << amb.dialogos.textos().join(QStringLiteral(" / ")).toStdString();
    const QStringList linhas = LinhasArquivo(arquivo);
    ConfereTotais(linhas);
    // The file's period is the month chosen (the writer refuses notes outside the file's period).
    const QStringList r0000 = Campos(linhas.value(0));
    EXPECT_EQ(r0000.mid(0, 7), (QStringList{"0000", "003", "0", "0", "", "01032026", "31032026"}));
    EXPECT_EQ(r0000.value(8), QStringLiteral("11222333000181"));
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("0100")).value(0)).value(1), QStringLiteral("Ana Contadora"));
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("0140")).value(0)).mid(1, 4),
              (QStringList{"1", "LOJA EXEMPLO  LTDA1", "11222333000181", "MG"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0150")).size(), 3);   // the NFC-e consumer too
    QStringList unidades;
    for (const QString& l : DoRegistro(linhas, QStringLiteral("0190"))) unidades << Campos(l).value(1);
    EXPECT_EQ(unidades, (QStringList{"KG", "UN"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0500")).size(), 1);
    // Model-55 notes of kinds 1 and 3: the exit without items, the entry with its sample item.
    const QStringList c100 = DoRegistro(linhas, QStringLiteral("C100"));
    ASSERT_EQ(c100.size(), 2);
    EXPECT_EQ(Campos(c100[0]).mid(1, 4), (QStringList{"0", "1", "11", "55"}));
    EXPECT_EQ(Campos(c100[1]).mid(1, 4), (QStringList{"1", "0", "10", "55"}));
    const QStringList c170 = DoRegistro(linhas, QStringLiteral("C170"));
    ASSERT_EQ(c170.size(), 1);
    EXPECT_EQ(Campos(c170[0]).mid(1, 5), (QStringList{"000", "000000", "000000 -> ITEM NF000000", "1,12346", "UN"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("M100")).size(), 4);
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("M610")).size(), 2);
    // Block P is left out: block 0 has no 0145.
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("P100")).isEmpty());
}
