// The SPED ICMS/IPI window as the user meets it, over the fixture month: the file of the complete
// run field by field (fields by their position in the EFD ICMS/IPI layout), the same file filled
// block by block, the check list, the button chain, the accountant register and a refused file.

#include "fiscal/sped/FrmSPEDFiscal.h"
#include "fiscal/sped/JanelaSped.h"
#include "platform/report/Formato.h"
#include "platform/ui/Dialogos.h"
#include "tests/fiscal/spedjanelas/MesFiscal.h"
#include "tests/support/Tela.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// The month's period and file in the window.
void preparaMes(Tela& t, const QString& arquivo, bool inventario = true)
{
    t.digita(QStringLiteral("edtFile"), arquivo);
    t.widget<QDateEdit>(QStringLiteral("DtRef"))->setDate(QDate(2021, 3, 1));
    t.widget<QDateEdit>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2021, 3, 1));
    t.foca(QStringLiteral("DateTimePicker2"));   // entering the end shows the start's month end
    EXPECT_EQ(t.texto(QStringLiteral("DateTimePicker2")), QStringLiteral("31/03/2021"));
    t.marca(QStringLiteral("cbInventario"), inventario);
    EXPECT_EQ(t.widget<QCheckBox>(QStringLiteral("cbInventario"))->isChecked(), inventario);
    t.widget<QDateEdit>(QStringLiteral("dtInventario"))->setDate(QDate(2021, 3, 31));
}

QStringList geraCompleto(MesFiscal& amb, const QString& arquivo)
{
    QString erros;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("SpedFiscal"));
        preparaMes(t, arquivo);
        t.clica(QStringLiteral("Gerar o arquivo do SPED Fiscal completo"));
        erros = t.texto(QStringLiteral("memoError"));
        EXPECT_TRUE(t.texto(QStringLiteral("memoTXT")).startsWith(QStringLiteral("|0000|015|0|01032021|31032021|")))
            << t.texto(QStringLiteral("memoTXT")).left(200).toStdString();
        t.janela()->close();
    }));
    TFrmSPEDFiscal janela;
    Dialogos::Modal(janela);
    if (!QFile::exists(arquivo)) ADD_FAILURE() << amb.dialogos.textos().join(u'\n').toStdString() << "\n" << erros.toStdString();
    return LinhasArquivo(arquivo);
}

Currency Valor(const QString& campo) { return Currency::deTextoOuZero(campo); }

// The cross-checks of the validation program, the sums taken from the database on their own:
// per note Σ C190 VL_OPR = VL_DOC and each base within its operation; the month's ICMS of the notes
// (exits: debits; entries: credits), of the energy bill and of the CT-e against E110; every item,
// participant, unit and account referred to declared in block 0.
void ConfereCruzamentos(MesFiscal& amb, const QStringList& linhas)
{
    // Σ C190 per C100.
    Currency somaOpr;
    QString notaAtual, docAtual;
    const auto fecha = [&] {
        if (!notaAtual.isEmpty() && !docAtual.isEmpty()) {
            EXPECT_EQ(somaOpr, Valor(docAtual)) << notaAtual.toStdString();
        }
    };
    for (const QString& l : linhas) {
        const QStringList c = Campos(l);
        if (c.value(0) == QLatin1String("C100")) {
            fecha();
            notaAtual = c.value(7);
            docAtual = c.value(5) == QLatin1String("00") ? c.value(11) : QString();
            somaOpr = Currency();
        } else if (c.value(0) == QLatin1String("C190")) {
            somaOpr += Valor(c.value(4));
            EXPECT_LE(Valor(c.value(5)), Valor(c.value(4))) << l.toStdString();
        } else if (!c.value(0).startsWith(u'C') || c.value(0) == QLatin1String("C990")) {
            fecha();
            notaAtual.clear();
        }
    }
    // E110 from the database: the items' ICMS of the notes issued and received (cancelled and denied
    // left out), the energy bill's and the CT-e's; the printer's day (C490) from the file.
    const auto soma = [&](const char* tipo) {
        return Formato::comoCurrency(amb.valor(QStringLiteral(
            "SELECT COALESCE(SUM(I.VALORICMS), 0) FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
            "WHERE M.TIPO = ? AND M.CODTIPONOTA IN (1, 3) AND M.DTEMISSAO BETWEEN '2021-03-01' AND '2021-03-31'"),
            {QString::fromLatin1(tipo)}));
    };
    const Currency outros = Formato::comoCurrency(amb.valor(QStringLiteral(
        "SELECT SUM(NF.VALORICM) FROM ENS_NOTAFISCAL NF WHERE NF.ID_MOVIMENTO IN (1007, 1008)")));
    Currency ecf;
    for (const QString& l : DoRegistro(linhas, QStringLiteral("C490"))) ecf += Valor(Campos(l).value(6));
    const QStringList e110 = Campos(DoRegistro(linhas, QStringLiteral("E110")).value(0));
    EXPECT_EQ(Valor(e110.value(1)), soma("1") + ecf);
    EXPECT_EQ(Valor(e110.value(5)), soma("2") + outros);
    const Currency saldo = soma("1") + ecf - soma("2") - outros;
    EXPECT_EQ(Valor(e110.value(10)), saldo > Currency() ? saldo : Currency());   // VL_SLD_APURADO
    EXPECT_EQ(Valor(e110.value(12)), saldo > Currency() ? saldo : Currency());   // VL_ICMS_RECOLHER
    EXPECT_EQ(Valor(e110.value(13)), saldo < Currency() ? -saldo : Currency());  // VL_SLD_CREDOR_TRANSPORTAR
    EXPECT_GT(Valor(e110.value(1)), Currency());
    // Every code referred to is declared.
    const auto declarados = [&](const char* reg, int campo) {
        QStringList d;
        for (const QString& l : DoRegistro(linhas, QString::fromLatin1(reg))) d << Campos(l).value(campo);
        return d;
    };
    const QStringList itens = declarados("0200", 1), participantes = declarados("0150", 1), unidades = declarados("0190", 1),
                      contas = declarados("0500", 5);
    for (const auto& [reg, campo] : {std::pair{"C170", 2}, std::pair{"H010", 1}, std::pair{"C470", 1}})
        for (const QString& v : declarados(reg, campo)) EXPECT_TRUE(itens.contains(v)) << reg << " " << v.toStdString();
    for (const auto& [reg, campo] : {std::pair{"C100", 3}, std::pair{"D100", 3}, std::pair{"C500", 3}})
        for (const QString& v : declarados(reg, campo)) EXPECT_TRUE(v.isEmpty() || participantes.contains(v)) << reg << " " << v.toStdString();
    for (const auto& [reg, campo] : {std::pair{"C170", 5}, std::pair{"H010", 2}, std::pair{"C470", 4}, std::pair{"0200", 5}})
        for (const QString& v : declarados(reg, campo)) EXPECT_TRUE(unidades.contains(v)) << reg << " " << v.toStdString();
    for (const auto& [reg, campo] : {std::pair{"C170", 37}, std::pair{"H010", 9}, std::pair{"D100", 22}})
        for (const QString& v : declarados(reg, campo)) EXPECT_TRUE(v.isEmpty() || contas.contains(v)) << reg << " " << v.toStdString();
    EXPECT_EQ(contas, QStringList{QStringLiteral("1.1.3")});
}

} // namespace

TEST(JanelaSpedFiscal, MesCompletoComTodosOsDocumentosETotaisCoerentes)
{
    MesFiscal amb;
    QTemporaryDir dir;
    const QStringList linhas = geraCompleto(amb, dir.filePath(QStringLiteral("SpedFiscal.txt")));
    // Success names the file's full path (the folder the user chose).
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("SpedFiscal gerado com sucesso:\n") +
                                                QDir::toNativeSeparators(dir.filePath(QStringLiteral("SpedFiscal.txt")))))
        << amb.dialogos.textos().join(QStringLiteral(" / ")).toStdString();
    ConfereTotais(linhas);

    // 0000: version of 2021, period, name without symbols, the state registration without dots.
    const QStringList r0000 = Campos(linhas.value(0));
    EXPECT_EQ(r0000.mid(0, 5), (QStringList{"0000", "015", "0", "01032021", "31032021"}));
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
    // The inventory-only item carries its NCM as a moved one does.
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("0200")).value(3)).value(7), QStringLiteral("73170090"));
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("0200")).value(0)).value(7), QStringLiteral("73181500"));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0500")).size(), 1);
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0600")).size(), 1);

    // Notes by issue date: entry, exit with two groups, cancelled, denied, NFC-e, model 01.
    const QStringList c100 = DoRegistro(linhas, QStringLiteral("C100"));
    ASSERT_EQ(c100.size(), 6);
    const QStringList entrada = Campos(c100[0]);
    EXPECT_EQ(entrada.mid(0, 9), (QStringList{"C100", "0", "1", "11", "55", "00", "001", "5501", "31210345997418000153550010000055011000000017"}));
    const QStringList saida = Campos(c100[1]);
    EXPECT_EQ(saida.mid(1, 7), (QStringList{"1", "0", "10", "55", "00", "001", "000101"}));
    EXPECT_EQ(saida.value(11), QStringLiteral("300,00"));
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
    // The exit: each group its items less their discount plus its share of the freight by value
    // (100 + 10 × 100/290; 190 + the rest), the groups summing to the note's total.
    EXPECT_EQ(Campos(c190[1]).mid(1, 6), (QStringList{"000", "6102", "12,00", "103,45", "100,00", "12,00"}));
    EXPECT_EQ(Campos(c190[2]).mid(1, 6), (QStringList{"000", "6102", "18,00", "196,55", "190,00", "34,20"}));
    EXPECT_EQ(saida.value(13), QStringLiteral("10,00"));   // VL_DESC: the item's discount
    EXPECT_EQ(saida.value(16), QStringLiteral("0"));       // IND_FRT: freight by the sender

    // Energy bill, CT-e (a city without IBGE code gives the default municipality).
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("C500")).size(), 1);
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("C590")).value(0)).mid(1, 6),
              (QStringList{"000", "1253", "18,00", "150,00", "150,00", "27,00"}));
    const QStringList d100 = Campos(DoRegistro(linhas, QStringLiteral("D100")).value(0));
    EXPECT_EQ(d100.mid(1, 6), (QStringList{"0", "1", "11", "57", "00", "001"}));
    EXPECT_EQ(d100.mid(d100.size() - 2), (QStringList{"3170206", "3127701"}));
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("D190")).value(0)).mid(1, 4), (QStringList{"000", "1353", "12,00", "90,00"}));

    // The printer: the reduction's totalisers (the one without fiscal code left out), the coupons and
    // the day's totals.
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("C400")).value(0)).mid(1, 4), (QStringList{"2D", "BEMATECH MP-4000", "BE0123456789", "001"}));
    const QStringList c420 = DoRegistro(linhas, QStringLiteral("C420"));
    ASSERT_EQ(c420.size(), 2);
    EXPECT_EQ(Campos(c420[0]).mid(1, 3), (QStringList{"T1800", "30,00", "01"}));
    EXPECT_EQ(Campos(c420[1]).value(1), QStringLiteral("F1"));
    // Profile A gives the coupons' items in C470, not under the totalisers (C425 is profile B's).
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("C425")).isEmpty());
    const QStringList c470 = DoRegistro(linhas, QStringLiteral("C470"));
    ASSERT_EQ(c470.size(), 3);
    EXPECT_EQ(Campos(c470[0]).mid(1, 8), (QStringList{"101", "1,500", "0,000", "UN", "30,00", "000", "5102", "18,00"}));
    EXPECT_EQ(Campos(c470[1]).mid(6, 2), (QStringList{"060", "5405"}));
    EXPECT_EQ(Campos(c470[2]).mid(1, 7), (QStringList{"9000001", "1,000", "0,000", "SE", "1,00", "041", "5933"}));
    const QStringList c490 = DoRegistro(linhas, QStringLiteral("C490"));
    ASSERT_EQ(c490.size(), 2);
    EXPECT_EQ(Campos(c490[0]).mid(1, 4), (QStringList{"041", "5933", "0,00", "20,00"}));
    EXPECT_EQ(Campos(c490[1]).mid(1, 6), (QStringList{"000", "5102", "18,00", "50,00", "50,00", "9,00"}));

    // Inventory: value 5 × 4,00 + 2 × 10,00, at the end of the period (no H020), its account declared.
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("H005")).value(0)).mid(1, 2), (QStringList{"31032021", "40,00"}));
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("H020")).isEmpty());
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("E250")).isEmpty());   // no substitution in the month
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("0220")).isEmpty());   // no unit conversion kept
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("1010")).size(), 1);
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("1960")).isEmpty());
    // A shop: not industrial, so no 0002.
    EXPECT_EQ(Campos(linhas.value(0)).value(14), QStringLiteral("1"));
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("0002")).isEmpty());
    ConfereCruzamentos(amb, linhas);
}

// The month's ICMS to pay gets its obligation (E116) when the shop has set the state's revenue code
// and the due day: the validator's rule Σ E116 VL_OR = E110 VL_ICMS_RECOLHER + DEB_ESP, due the next
// month (day 31 is April's last); without the settings the window says what to set and writes none.
TEST(JanelaSpedFiscal, ObrigacaoDoICMSARecolherPelasConfiguracoes)
{
    MesFiscal amb;
    // A large sale turns the month's credit balance into ICMS to pay.
    amb.nota(1201, "1", 3, 1, amb.cliente, "000301", 2, "2021-03-20", "2021-03-20", "2000.00", "0", "0",
             QStringLiteral("31210311222333000181550010000003011000003016"), {{101, "100", "20", 1, 2}});
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("SpedFiscal.txt"));
    QStringList linhas = geraCompleto(amb, arquivo);
    const QStringList e110 = Campos(DoRegistro(linhas, QStringLiteral("E110")).value(0));
    const Currency recolher = Valor(e110.value(12)) + Valor(e110.value(14));   // VL_ICMS_RECOLHER + DEB_ESP
    ASSERT_GT(recolher, Currency());
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("E116")).isEmpty());
    EXPECT_FALSE(amb.dialogos.textos().filter(QStringLiteral("configure o código de receita (ES_SPED_COD_RECEITA)")).isEmpty())
        << amb.dialogos.textos().join(QStringLiteral(" / ")).toStdString();

    amb.parametro(QStringLiteral("ES_SPED_COD_RECEITA"), QStringLiteral("0121"));
    amb.parametro(QStringLiteral("ES_SPED_DIA_VCTO_ICMS"), QStringLiteral("31"));
    linhas = geraCompleto(amb, arquivo);
    const QStringList e116 = DoRegistro(linhas, QStringLiteral("E116"));
    ASSERT_EQ(e116.size(), 1);
    EXPECT_EQ(Campos(e116[0]), (QStringList{"E116", "000", Campos(DoRegistro(linhas, QStringLiteral("E110")).value(0)).value(12), "30042021",
                                            "0121", "", "", "", "", "032021"}));
    EXPECT_EQ(Valor(Campos(e116[0]).value(2)), recolher);
    // Counted in block E's closing and in 9900.
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|E116|1|")));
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
    for (const QString& m : amb.dialogos.textos()) EXPECT_FALSE(m.startsWith(QStringLiteral("SpedFiscal gerado com sucesso")));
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
    for (const QString& m : amb.dialogos.textos()) EXPECT_FALSE(m.startsWith(QStringLiteral("SpedFiscal gerado com sucesso")));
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

TEST(JanelaSpedFiscal, EstadoDoEmitentePastaDeDocumentosEPeriodoSemLeiaute)
{
    MesFiscal amb;
    amb.executa(QStringLiteral("UPDATE ECF_CONFIGURACAO SET ESTADO = 'SP'"));
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("SpedFiscal.txt"));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The emitter's state, and the user's documents folder (never the program's working folder).
        EXPECT_EQ(t.texto(QStringLiteral("cbEstado")), QStringLiteral("SP"));
        EXPECT_EQ(t.texto(QStringLiteral("edtFile")), QDir(JanelaSped::PastaPadrao()).filePath(QStringLiteral("SpedFiscal.txt")));
        // March 2026 needs a layout after 015: refused, naming the period and the layout.
        t.digita(QStringLiteral("edtFile"), arquivo);
        t.widget<QDateEdit>(QStringLiteral("DtRef"))->setDate(QDate(2026, 3, 1));
        t.widget<QDateEdit>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2026, 3, 1));
        t.widget<QDateEdit>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2026, 3, 31));
        t.marca(QStringLiteral("cbInventario"), false);
        t.clica(QStringLiteral("Gerar o arquivo do SPED Fiscal completo"));
        t.janela()->close();
    }));
    TFrmSPEDFiscal janela;
    Dialogos::Modal(janela);
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral(
        "O período 01/03/2026 a 31/03/2026 exige o leiaute 020 da EFD ICMS/IPI, que este programa não sabe gravar (o último que "
        "conhece é o 015). Nenhum arquivo foi gravado.")))
        << amb.dialogos.textos().join(QStringLiteral(" / ")).toStdString();
    for (const QString& m : amb.dialogos.textos()) EXPECT_FALSE(m.startsWith(QStringLiteral("SpedFiscal gerado com sucesso")));
    EXPECT_FALSE(QFile::exists(arquivo));
}
