// The SPED ICMS/IPI window as the user meets it, over the fixture month: the file of the complete
// run field by field (fields by their position in the EFD ICMS/IPI layout), the same file filled
// block by block, the check list, the button chain, the accountant register and a refused file.

#include "fiscal/sped/FrmSPEDFiscal.h"
#include "platform/ui/Dialogos.h"
#include "tests/fiscal/spedjanelas/MesFiscal.h"
#include "tests/support/Tela.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// The month's period and file in the window.
void preparaMes(Tela& t, const QString& arquivo, bool inventario = true)
{
    t.digita(QStringLiteral("edtFile"), arquivo);
    t.widget<QDateEdit>(QStringLiteral("DtRef"))->setDate(QDate(2026, 3, 1));
    t.widget<QDateEdit>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2026, 3, 1));
    t.foca(QStringLiteral("DateTimePicker2"));   // entering the end shows the start's month end
    EXPECT_EQ(t.texto(QStringLiteral("DateTimePicker2")), QStringLiteral("31/03/2026"));
    t.marca(QStringLiteral("cbInventario"), inventario);
    EXPECT_EQ(t.widget<QCheckBox>(QStringLiteral("cbInventario"))->isChecked(), inventario);
    t.widget<QDateEdit>(QStringLiteral("dtInventario"))->setDate(QDate(2026, 3, 31));
}

QStringList geraCompleto(MesFiscal& amb, const QString& arquivo)
{
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("SpedFiscal"));
        preparaMes(t, arquivo);
        t.clica(QStringLiteral("Gerar o arquivo do SPED Fiscal completo"));
        EXPECT_TRUE(t.texto(QStringLiteral("memoTXT")).startsWith(QStringLiteral("|0000|015|0|01032026|31032026|")))
            << t.texto(QStringLiteral("memoTXT")).left(200).toStdString();
        t.janela()->close();
    }));
    TFrmSPEDFiscal janela;
    Dialogos::Modal(janela);
    return LinhasArquivo(arquivo);
}

} // namespace

TEST(JanelaSpedFiscal, MesCompletoComTodosOsDocumentosETotaisCoerentes)
{
    MesFiscal amb;
    QTemporaryDir dir;
    const QStringList linhas = geraCompleto(amb, dir.filePath(QStringLiteral("SpedFiscal.txt")));
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("SpedFiscal gerado com sucesso")));
    ConfereTotais(linhas);

    // 0000: version of 2026, period, name without symbols, the state registration without dots.
    const QStringList r0000 = Campos(linhas.value(0));
    EXPECT_EQ(r0000.mid(0, 5), (QStringList{"0000", "015", "0", "01032026", "31032026"}));
    EXPECT_EQ(r0000.value(6), QStringLiteral("11222333000181"));
    EXPECT_EQ(r0000.value(8), QStringLiteral("MG"));
    EXPECT_EQ(r0000.value(9), QStringLiteral("0623079040081"));
    EXPECT_EQ(r0000.value(10), QStringLiteral("3170206"));
    EXPECT_EQ(r0000.value(13), QStringLiteral("A"));
    // 0005: the address without commas, the fax from the register; 0100: the accountant.
    const QStringList r0005 = Campos(DoRegistro(linhas, QStringLiteral("0005")).value(0));
    EXPECT_EQ(r0005.value(3), QStringLiteral("RUA DAS FLORES 120"));
    EXPECT_EQ(r0005.value(8), QStringLiteral("3432100000"));
    const QStringList r0100 = Campos(DoRegistro(linhas, QStringLiteral("0100")).value(0));
    EXPECT_EQ(r0100.value(1), QStringLiteral("Ana Contadora"));
    EXPECT_EQ(r0100.value(13), QStringLiteral("3170206"));
    // Participants: customer (CNPJ, IE) and supplier ("ISENTO." gives an empty IE).
    const QStringList p = DoRegistro(linhas, QStringLiteral("0150"));
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(Campos(p[0]).mid(1, 7), (QStringList{"10", "Comércio Paulista Ltda", "1058", "11444777000161", "", "110042490114", "3550308"}));
    EXPECT_EQ(Campos(p[1]).value(6), QString());
    // Each unit once, the fixed "SE" and "UN" included.
    QStringList unidades;
    for (const QString& l : DoRegistro(linhas, QStringLiteral("0190"))) unidades << Campos(l).value(1);
    QStringList unicas = unidades;
    unicas.removeDuplicates();
    EXPECT_EQ(unidades, unicas);
    EXPECT_TRUE(unidades.contains(QStringLiteral("CX")) && unidades.contains(QStringLiteral("SE")) && unidades.contains(QStringLiteral("UN")));
    // Items: those of the notes, the inventory's (104 never moved) and the service item.
    QStringList itens;
    for (const QString& l : DoRegistro(linhas, QStringLiteral("0200"))) itens << Campos(l).value(1);
    EXPECT_EQ(itens, (QStringList{"101", "102", "103", "104", "9000001"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0500")).size(), 1);
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0600")).size(), 1);

    // Notes by issue date: entry, exit with two groups, cancelled, denied, NFC-e, model 01.
    const QStringList c100 = DoRegistro(linhas, QStringLiteral("C100"));
    ASSERT_EQ(c100.size(), 6);
    const QStringList entrada = Campos(c100[0]);
    EXPECT_EQ(entrada.mid(0, 9), (QStringList{"C100", "0", "1", "11", "55", "00", "001", "5501", "31260345997418000153550010000055011000000017"}));
    const QStringList saida = Campos(c100[1]);
    EXPECT_EQ(saida.mid(1, 7), (QStringList{"1", "0", "10", "55", "00", "001", "000101"}));
    EXPECT_EQ(saida.value(11), QStringLiteral("310,00"));
    const QStringList cancelada = Campos(c100[2]);
    EXPECT_EQ(cancelada.value(5), QStringLiteral("02"));
    EXPECT_EQ(cancelada.value(3), QString());
    EXPECT_EQ(cancelada.value(11), QString());
    EXPECT_EQ(Campos(c100[3]).value(5), QStringLiteral("04"));
    const QStringList nfce = Campos(c100[4]);
    EXPECT_EQ(nfce.value(4), QStringLiteral("65"));
    EXPECT_EQ(nfce.value(3), QString());
    EXPECT_EQ(Campos(c100[5]).value(4), QStringLiteral("01"));
    EXPECT_EQ(Campos(c100[5]).value(6), QStringLiteral("001"));   // a series without digits

    // The entry's item; the groups: one (the note's total) and two (each with its share of freight).
    const QStringList c170 = DoRegistro(linhas, QStringLiteral("C170"));
    ASSERT_EQ(c170.size(), 1);
    EXPECT_EQ(Campos(c170[0]).mid(1, 10), (QStringList{"1", "101", "Parafuso sextavado", "10,00000", "UN", "200,00", "0,00", "1", "000", "1102"}));
    const QStringList c190 = DoRegistro(linhas, QStringLiteral("C190"));
    ASSERT_GE(c190.size(), 3);
    EXPECT_EQ(Campos(c190[0]).mid(1, 6), (QStringList{"000", "1102", "18,00", "200,00", "200,00", "36,00"}));
    EXPECT_EQ(Campos(c190[1]).mid(1, 6), (QStringList{"000", "6102", "12,00", "105,00", "100,00", "12,00"}));
    EXPECT_EQ(Campos(c190[2]).mid(1, 6), (QStringList{"000", "6102", "18,00", "205,00", "200,00", "36,00"}));

    // Energy bill, CT-e (a city without IBGE code gives the default municipality).
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("C500")).size(), 1);
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("C590")).value(0)).mid(1, 4), (QStringList{"000", "1253", "0,00", "150,00"}));
    const QStringList d100 = Campos(DoRegistro(linhas, QStringLiteral("D100")).value(0));
    EXPECT_EQ(d100.mid(1, 6), (QStringList{"0", "1", "11", "57", "00", "001"}));
    EXPECT_EQ(d100.mid(d100.size() - 2), (QStringList{"3170206", "3127701"}));
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("D190")).value(0)).mid(1, 4), (QStringList{"000", "1353", "12,00", "90,00"}));

    // The printer: the reduction's totalisers (the one without fiscal code left out), each coupon
    // item once under its totaliser with its real quantity, the coupons and the day's totals.
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("C400")).value(0)).mid(1, 4), (QStringList{"2D", "BEMATECH MP-4000", "BE0123456789", "001"}));
    const QStringList c420 = DoRegistro(linhas, QStringLiteral("C420"));
    ASSERT_EQ(c420.size(), 2);
    EXPECT_EQ(Campos(c420[0]).mid(1, 3), (QStringList{"T1800", "30,00", "01"}));
    EXPECT_EQ(Campos(c420[1]).value(1), QStringLiteral("F1"));
    const QStringList c425 = DoRegistro(linhas, QStringLiteral("C425"));
    ASSERT_EQ(c425.size(), 2);
    EXPECT_EQ(Campos(c425[0]).mid(1, 4), (QStringList{"101", "1,500", "UN", "30,00"}));
    const int posT1800 = int(linhas.indexOf(c420[0])), posF1 = int(linhas.indexOf(c420[1]));
    EXPECT_EQ(linhas.indexOf(c425[0]), posT1800 + 1);
    EXPECT_EQ(linhas.indexOf(c425[1]), posF1 + 1);
    const QStringList c470 = DoRegistro(linhas, QStringLiteral("C470"));
    ASSERT_EQ(c470.size(), 3);
    EXPECT_EQ(Campos(c470[0]).mid(1, 8), (QStringList{"101", "1,500", "0,000", "UN", "30,00", "000", "5102", "18,00"}));
    EXPECT_EQ(Campos(c470[1]).mid(6, 2), (QStringList{"060", "5405"}));
    EXPECT_EQ(Campos(c470[2]).mid(1, 7), (QStringList{"9000001", "1,000", "0,000", "SE", "1,00", "041", "5933"}));
    const QStringList c490 = DoRegistro(linhas, QStringLiteral("C490"));
    ASSERT_EQ(c490.size(), 2);
    EXPECT_EQ(Campos(c490[0]).mid(1, 4), (QStringList{"041", "5933", "0,00", "20,00"}));
    EXPECT_EQ(Campos(c490[1]).mid(1, 6), (QStringList{"000", "5102", "18,00", "50,00", "50,00", "9,00"}));

    // Inventory: value 5 × 4,00 + 2 × 10,00; the 18 % item's ICMS on its value.
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("H005")).value(0)).mid(1, 2), (QStringList{"31032026", "40,00"}));
    const QStringList h020 = DoRegistro(linhas, QStringLiteral("H020"));
    ASSERT_EQ(h020.size(), 2);
    EXPECT_EQ(Campos(h020[0]).mid(1, 3), (QStringList{"500", "0,00", "0,00"}));
    EXPECT_EQ(Campos(h020[1]).mid(1, 3), (QStringList{"102", "20,00", "3,60"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("E250")).size(), 1);
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("1010")).size(), 1);
}

TEST(JanelaSpedFiscal, BlocoABlocoGravaOMesmoArquivoQueAGeracaoCompleta)
{
    MesFiscal amb;
    QTemporaryDir dir;
    const QString completo = dir.filePath(QStringLiteral("completo.txt")), blocos = dir.filePath(QStringLiteral("blocos.txt"));
    // The complete run writes block C in slices: one note per slice here.
    TFrmSPEDFiscal::NotasPorFatia = 1;
    const QStringList esperado = geraCompleto(amb, completo);
    TFrmSPEDFiscal::NotasPorFatia = 1000;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        preparaMes(t, blocos);
        // Only the first block and the general buttons start enabled; each block hands the turn on.
        const QStringList cadeia{"btnB_0", "btnB_B", "btnB_C", "btnB_D", "btnB_E", "btnB_G", "btnB_H", "btnB_K", "btnB_1"};
        for (int i = 1; i < cadeia.size(); ++i) EXPECT_FALSE(t.habilitado(cadeia[i])) << cadeia[i].toStdString();
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnTXTError")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnGravarBloco9")));
        // A first pass dropped with "Cancela Geração" leaves nothing behind.
        t.clica(QStringLiteral("btnB_0"));
        t.clica(QStringLiteral("btnB_B"));
        t.clica(QStringLiteral("btnB_C"));
        t.clica(QStringLiteral("Cancela Geração"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnB_0")));
        for (const QString& b : cadeia) {
            t.clica(b);
            EXPECT_FALSE(t.habilitado(b)) << b.toStdString();
        }
        t.clica(QStringLiteral("Gerar TXT"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnB_0")));
        t.janela()->close();
    }));
    TFrmSPEDFiscal janela;
    Dialogos::Modal(janela);
    QStringList obtido = LinhasArquivo(blocos);
    ASSERT_EQ(obtido.size(), esperado.size());
    for (int i = 0; i < esperado.size(); ++i) EXPECT_EQ(obtido[i], esperado[i]) << "linha " << i + 1;
}

TEST(JanelaSpedFiscal, ValidacaoListaCadaProblemaComSeuDocumentoENaoGeraArquivo)
{
    MesFiscal amb;
    amb.documentosComProblemas();
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("SpedFiscal.txt"));
    QStringList titulosImpressos;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        preparaMes(t, arquivo, false);
        t.clica(QStringLiteral("Gerar o arquivo do SPED Fiscal completo"));
        const QStringList numeros = t.coluna(QStringLiteral("dbgErros"), QStringLiteral("NUMERO"));
        const QStringList erros = t.coluna(QStringLiteral("dbgErros"), QStringLiteral("ERRO"));
        ASSERT_EQ(numeros, (QStringList{"000201", "7001", "000202", "IBGE"}));
        EXPECT_EQ(erros[0], QStringLiteral("CHAVE INVÁLIDA, "));
        EXPECT_EQ(erros[1], QStringLiteral("CFOP INVÁLIDO P/ENTRADA, "));
        EXPECT_EQ(erros[2], QStringLiteral("DT.MOVTO<DT.EMISSÃO, "));
        EXPECT_EQ(erros[3], QStringLiteral("Cidade:Vila Nova UF:MG S/código IBGE, "));
        EXPECT_EQ(t.celula(QStringLiteral("dbgErros"), 0, QStringLiteral("TIPO")), QStringLiteral("SAIDA"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgErros"), 1, QStringLiteral("MD")), QStringLiteral("01"));
        t.janela()->close();
    }));
    amb.dialogos.naJanela([&](QDialog& impressao) {
        titulosImpressos << impressao.windowTitle();
        return int(QDialog::Rejected);
    });
    TFrmSPEDFiscal janela;
    Dialogos::Modal(janela);
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("Validação com erros! SPED não pode ser gerado!\nErros serão impressos para conferência!")));
    EXPECT_FALSE(amb.dialogos.textos().contains(QStringLiteral("SpedFiscal gerado com sucesso")));
    EXPECT_EQ(titulosImpressos.size(), 1);
    EXPECT_FALSE(QFile::exists(arquivo));
}

TEST(JanelaSpedFiscal, ArquivoRecusadoDeixaOAnteriorIntacto)
{
    MesFiscal amb;
    // A note without number cannot be written: the writer refuses the file.
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '' WHERE ID_MOVIMENTO = 1004"));
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("SpedFiscal.txt"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("arquivo do mes anterior\r\n");
    }
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        preparaMes(t, arquivo);
        t.clica(QStringLiteral("Gerar o arquivo do SPED Fiscal completo"));
        t.janela()->close();
    }));
    TFrmSPEDFiscal janela;
    Dialogos::Modal(janela);
    EXPECT_FALSE(amb.dialogos.textos().contains(QStringLiteral("SpedFiscal gerado com sucesso")));
    bool avisou = false;
    for (const QString& m : amb.dialogos.textos()) avisou |= m.contains(QStringLiteral("NUM_DOC"));
    EXPECT_TRUE(avisou) << amb.dialogos.textos().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(LinhasArquivo(arquivo), QStringList{QStringLiteral("arquivo do mes anterior")});
}

TEST(JanelaSpedFiscal, ContadorGravadoEReabertoNaJanela)
{
    MesFiscal amb;
    amb.executa(QStringLiteral("DELETE FROM ECF_CONTADOR"));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("edtContNome")), QString());
        t.digita(QStringLiteral("edtContNome"), QStringLiteral("Escritório Contábil Silva"));
        t.digita(QStringLiteral("edtContCPF"), QStringLiteral("52998224725"));
        t.digita(QStringLiteral("edtContCRC"), QStringLiteral("MG-777"));
        t.digita(QStringLiteral("edtContNumero"), QStringLiteral("12A"));
        t.clica(QStringLiteral("Confirmar dados do Contador"));
        EXPECT_EQ(t.focado(), QStringLiteral("edtContNumero"));
        t.digita(QStringLiteral("edtContNumero"), QStringLiteral("120"));
        t.digita(QStringLiteral("edtContCodMun"), QStringLiteral("3170206"));
        t.clica(QStringLiteral("Confirmar dados do Contador"));
        t.digita(QStringLiteral("edtContCRC"), QStringLiteral("MG-999"));   // changed but not confirmed
        t.clica(QStringLiteral("Confirmar dados do Contador"));
        t.janela()->close();
    }));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("edtContNome")), QStringLiteral("Escritório Contábil Silva"));
        EXPECT_EQ(t.texto(QStringLiteral("edtContCRC")), QStringLiteral("MG-999"));
        EXPECT_EQ(t.texto(QStringLiteral("edtContNumero")), QStringLiteral("120"));
        t.janela()->close();
    }));
    {
        TFrmSPEDFiscal janela;
        Dialogos::Modal(janela);
    }
    {
        TFrmSPEDFiscal janela;
        Dialogos::Modal(janela);
    }
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("O campo \"Número\" aceita só algarismos.")));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ECF_CONTADOR")).toInt(), 1);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COD_MUN FROM ECF_CONTADOR")).toInt(), 3170206);
}

TEST(JanelaSpedFiscal, AnoDeReferenciaLevaOPeriodoEFevereiro29NaoExisteNoAnoComum)
{
    MesFiscal amb;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.widget<QDateEdit>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2024, 2, 29));
        t.widget<QDateEdit>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2024, 2, 29));
        t.foca(QStringLiteral("DtRef"));
        t.widget<QDateEdit>(QStringLiteral("DtRef"))->setDate(QDate(2025, 6, 1));
        t.foca(QStringLiteral("edBufLinhas"));
        EXPECT_EQ(t.texto(QStringLiteral("DateTimePicker1")), QStringLiteral("29/02/2024"));
        t.widget<QDateEdit>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2024, 3, 1));
        t.widget<QDateEdit>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2024, 3, 31));
        t.foca(QStringLiteral("DtRef"));
        t.foca(QStringLiteral("edBufLinhas"));
        EXPECT_EQ(t.texto(QStringLiteral("DateTimePicker1")), QStringLiteral("01/03/2025"));
        EXPECT_EQ(t.texto(QStringLiteral("DateTimePicker2")), QStringLiteral("31/03/2025"));
        t.janela()->close();
    }));
    TFrmSPEDFiscal janela;
    Dialogos::Modal(janela);
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("'29/02/2025' não é uma data válida")));
}
