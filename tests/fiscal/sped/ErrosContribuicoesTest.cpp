// Checks of the EFD-Contribuições writer: those that stop it leave no file; the others only report.
#include "EmpresaPequena.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Sped;
using namespace Sped::EPC;

// Drives the PIS/COFINS writer with data spoiled on purpose and compares refusals, reported
// messages and finished files with exact expectations. The tests point a writer at a fresh
// temporary directory, set target and period, start the generation, fill the records and then
// write. Faults go in through a callback that runs after block 0 is filled, or directly on the
// records between filling and writing. A refusal takes the writer back to its empty state, so the
// data has to be filled again before another attempt, while a finished generation lets the same
// writer go on to the next period.
TEST(SpedContribuicoesErros, VerificacoesQueInterrompemNaoDeixamArquivo)
{
    struct Caso {
        const char* nome;
        std::function<void(TFisSPEDPisCofins&)> prepara;   // once block 0 of the small company is filled
        // Compared whole with what(), so the document named in parentheses and the closing
        // sentence about the file are part of what is checked.
        QString mensagem;
    };
    const Caso casos[] = {
        {"código de contribuição inexistente", [](TFisSPEDPisCofins& s) { s.Bloco_M.NovoRegistro(QStringLiteral("M210"))["COD_CONT"] = 20; },
         QStringLiteral("Valor informado inválido para ser convertido em TFisCodCont")},
        {"versão inexistente", [](TFisSPEDPisCofins& s) { s.Bloco_0.PegaRegistro0000()["COD_VER"] = 9; },
         QStringLiteral("Valor informado inválido para ser convertido em TFisCodVer")},
        {"participante sem estabelecimento", [](TFisSPEDPisCofins& s) {
             // The establishments are removed first so that the new 0150 finds no 0140 to hang
             // from; with one left there would be a parent for it.
             s.Bloco_0.Abertura().lista(QStringLiteral("0140")).clear();
             s.Bloco_0.NovoRegistro0150();
         }, QStringLiteral("O registro 0150 deve ser filho do registro 0140, e não existe nenhum 0140 pai!")},
        {"valor opcional que não é número", [](TFisSPEDPisCofins& s) {
             // The field may be left out, but once filled its text still has to be a number.
             s.Bloco_M.NovoRegistro(QStringLiteral("M210"))["VL_CONT_DIFER"] = "abc";
         }, QStringLiteral("Registro M210, campo VL_CONT_DIFER: \"abc\" não é um número (registro M210). Nenhum arquivo foi gravado.")},
        {"estabelecimento sem nome", [](TFisSPEDPisCofins& s) { s.Bloco_0.NovoRegistro0140()["CNPJ"] = "11222333000181"; },
         QStringLiteral("Registro 0140, campo NOME: campo obrigatório não informado (0140 CNPJ 11222333000181). Nenhum arquivo foi gravado.")},
        {"versão de outro período", [](TFisSPEDPisCofins& s) { s.Bloco_0.PegaRegistro0000()["COD_VER"] = "006"; },
         QStringLiteral("Registro 0000, campo COD_VER: a versão de leiaute \"006\" não corresponde ao período 01/03/2019 a 31/03/2019, "
                        "que usa a versão \"005\". Nenhum arquivo foi gravado.")},
        {"versão 009", [](TFisSPEDPisCofins& s) { s.Bloco_0.PegaRegistro0000()["COD_VER"] = "009"; }, QStringLiteral("Registro 0000, campo COD_VER: o código \"009\" não está entre os do campo (001, 002, 003, 004, 005, 006) (0000 CNPJ 11222333000181). Nenhum arquivo foi gravado.")},
        {"natureza do crédito 0", [](TFisSPEDPisCofins& s) {
             // Block A is marked as having data, and A010 followed by A100 gives A170 its chain of
             // parents. The A100 gets a number and a date because the expected message locates the
             // item through its note: "A100 NUM_DOC 1 de 05/03/2019".
             s.Bloco_A.SetIND_MOV(0);
             s.Bloco_A.NovoRegistro(QStringLiteral("A010"))["CNPJ"] = "11222333000181";
             Registro& a100 = s.Bloco_A.NovoRegistro(QStringLiteral("A100"));
             a100["NUM_DOC"] = "1";
             a100["DT_DOC"] = QDate(2019, 3, 5);
             // The codes run from 01 to 18, so a numeric 0 has no code to become and is refused
             // instead of being written as "00" or left blank.
             s.Bloco_A.NovoRegistro(QStringLiteral("A170"))["NAT_BC_CRED"] = 0;
         }, QStringLiteral("Registro A170, campo NAT_BC_CRED: o valor 0 não corresponde a nenhum código do campo (01, 02, 03, 04, 05, 06, 07, 08, 09, 10, 11, 12, 13, 14, 15, 16, 17, 18) (A100 NUM_DOC 1 de 05/03/2019). Nenhum arquivo foi gravado.")},
        {"natureza da receita do tamanho errado", [](TFisSPEDPisCofins& s) {
             // M410 hangs from an M400, so that one is created first.
             s.Bloco_M.NovoRegistro(QStringLiteral("M400"))["CST_PIS"] = 5;
             s.Bloco_M.NovoRegistro(QStringLiteral("M410"))["NAT_REC"] = "99";
         }, QStringLiteral("Registro M410, campo NAT_REC: \"99\" tem 2 caracteres; o campo exige exatamente 3 (registro M410). Nenhum arquivo foi gravado.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new directory and a new writer for each case keep one fault from leaking into the
        // next.
        QTemporaryDir dir;
        const QString alvo = dir.filePath(QStringLiteral("PisCofins.txt"));
        {
            TFisSPEDPisCofins sped;
            sped.SetArquivo(alvo);
            sped.SetDT_INI(QDate(2019, 3, 1));
            sped.SetDT_FIN(QDate(2019, 3, 31));
            // Stays empty when nothing is thrown, and since each case expects some text the
            // comparison below then fails.
            QString obtida;
            // A fault may surface while the callback runs or only when the file is written, so
            // filling and writing share one try and the catch takes the general exception type.
            try {
                sped.IniciaGeracao();
                EmpresaPequena::preencheContribuicoes(sped, QStringLiteral("005"), false, true, c.prepara);
                sped.GeraArquivoTXT();
            } catch (const std::exception& e) {
                obtida = QString::fromStdString(e.what());
            }
            EXPECT_EQ(obtida, c.mensagem);
            EXPECT_FALSE(QFile::exists(alvo));
        }
        // Listed after the inner scope has destroyed the writer and with hidden entries included,
        // so a leftover under another name would show up too.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST(SpedContribuicoesErros, BlocoComDadosSemEstabelecimento)
{
    QTemporaryDir dir;
    TFisSPEDPisCofins sped;
    sped.SetArquivo(dir.filePath(QStringLiteral("x.txt")));
    sped.SetDT_INI(QDate(2019, 3, 1));
    sped.SetDT_FIN(QDate(2019, 3, 31));
    sped.IniciaGeracao();
    // Only record 0000 is filled: there is no establishment, yet C001 is about to claim data.
    sped.Bloco_0.PegaRegistro0000()["COD_VER"] = "005";
    sped.Bloco_0.PegaRegistro0000()["NOME"] = "Empresa";
    sped.Bloco_0.PegaRegistro0000()["COD_MUN"] = 3550308;
    sped.Bloco_0.PegaRegistro0000()["UF"] = "SP";
    sped.Bloco_0.PegaRegistro0000()["CNPJ"] = "11222333000181";
    sped.Bloco_C.SetIND_MOV(0);
    try {
        sped.GravaBloco_C(false);   // a slice of a block with data needs its establishment
        FAIL();
    } catch (const EFisSPEDFiscalException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O registro C001 indica dados (IND_MOV 0), mas não há nenhum registro C010!"));
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(sped.Bloco_C.IND_MOV(), 1);   // the blocks are back to their empty state
    EXPECT_FALSE(sped.GeracaoIniciada());
    // Written whole, a block that says it has data and holds nothing is written as without data.
    sped.Bloco_0.PegaRegistro0000()["COD_VER"] = "005";
    // The refusal emptied record 0000, so its fields are filled again. Path and period are not set
    // again and must have survived it.
    sped.Bloco_0.PegaRegistro0000()["NOME"] = "Empresa";
    sped.Bloco_0.PegaRegistro0000()["COD_MUN"] = 3550308;
    sped.Bloco_0.PegaRegistro0000()["UF"] = "SP";
    sped.Bloco_0.PegaRegistro0000()["CNPJ"] = "11222333000181";
    sped.Bloco_C.SetIND_MOV(0);
    sped.Bloco_D.SetIND_MOV(0);
    // There is no IniciaGeracao before this call: the refusal ended the generation, and
    // GeraArquivoTXT has to start a new one by itself.
    sped.GeraArquivoTXT();
    const QStringList l = EmpresaPequena::lerLinhas(dir.filePath(QStringLiteral("x.txt")));
    EXPECT_TRUE(l.contains(QStringLiteral("|C001|1|")) && l.contains(QStringLiteral("|D001|1|")));
    EXPECT_EQ(EmpresaPequena::confereEstrutura(l), QString());
}

TEST(SpedContribuicoesErros, AvisosInterrompemComAMesmaMensagem)
{
    QTemporaryDir dir;
    TFisSPEDPisCofins sped;
    QStringList avisos;
    // Installed before IniciaGeracao so that messages from the starting checks are collected as
    // well.
    sped.SetOnError([&](const QString& m) { avisos << m; });
    sped.SetArquivo(dir.filePath(QStringLiteral("x.txt")));
    // Two months ahead puts the final date after today on whatever day the test runs. First and
    // last day are then taken from that same month, so the period is still a whole one.
    const QDate futuro = QDate::currentDate().addMonths(2);
    sped.SetDT_INI(QDate(futuro.year(), futuro.month(), 1));
    sped.SetDT_FIN(QDate(futuro.year(), futuro.month(), futuro.daysInMonth()));
    sped.IniciaGeracao();
    EmpresaPequena::preencheContribuicoes(sped, QStringLiteral("006"), false, true, [](TFisSPEDPisCofins& s) {
        // Only the last two digits differ from the company's valid 11222333000181, so the length
        // is right and the check digits are what gets reported.
        s.Bloco_0.PegaRegistro0000()["CNPJ"] = "11222333000100";
        s.Bloco_0.NovoRegistro0100()["NOME"] = "Sem CRC";
    });
    // Done after the filling because block D is still empty when the callback runs. The path goes
    // down the parent lists, from the opening record to the first D010 and its first D100; front()
    // needs both lists to hold something.
    sped.Bloco_D.Abertura().lista(QStringLiteral("D010")).front()->lista(QStringLiteral("D100")).front()->operator[]("COD_MOD") = "55";
    QString recusa;
    try {
        sped.GeraArquivoTXT();
    } catch (const EFisSPEDException& e) {
        recusa = e.mensagem();
    }
    // Every check is listed as it comes; the first stops the file, the others are counted.
    EXPECT_TRUE(recusa.startsWith(avisos.value(0) + QStringLiteral("\n(e mais "))) << qPrintable(recusa);
    EXPECT_TRUE(recusa.endsWith(QStringLiteral("Nenhum arquivo foi gravado.")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(avisos.first().startsWith(QStringLiteral("CHECAGEM INICIAL: A data final"))) << qPrintable(avisos.join("\n"));
    // The list is searched for whole entries, so each text must match to the letter, but its
    // position among the messages is left open.
    for (const QString& m : {QStringLiteral("(0-0000) ENTIDADE: O CNPJ \"11222333000100\" digitado é inválido!"),
                             QStringLiteral("(0-0100) CONTADOR Sem CRC: O CRC é obrigatório!"),
                             QStringLiteral("(D-100) O Modelo do Documento \"55\" é inválido!")})
        EXPECT_TRUE(avisos.contains(m)) << qPrintable(m);
}

TEST(SpedContribuicoesErros, DuasGeracoesSeguidasBlocoABloco)
{
    QTemporaryDir dir;
    TFisSPEDPisCofins sped;
    sped.SetArquivo(dir.filePath(QStringLiteral("x.txt")));
    QStringList arquivos[2];
    for (int i = 0; i < 2; ++i) {
        // The same writer and path serve both turns: i = 0 gives 01/03 to 31/03 with 0145, i = 1
        // gives 01/04 to 30/04 without it.
        sped.SetDT_INI(QDate(2019, 3 + i, 1));
        sped.SetDT_FIN(QDate(2019, 3 + i, i == 0 ? 31 : 30));
        sped.IniciaGeracao();
        EmpresaPequena::preencheContribuicoes(sped, QStringLiteral("005"), false, i == 0);
        sped.GravaBloco_M();
        sped.GravaBloco_9();
        EXPECT_FALSE(sped.GeracaoIniciada());
        // Read inside the loop because the next turn puts its own file under the same name.
        arquivos[i] = EmpresaPequena::lerLinhas(dir.filePath(QStringLiteral("x.txt")));
        EXPECT_EQ(EmpresaPequena::confereEstrutura(arquivos[i]), QString());
    }
    // The second file is the second period's only; without 0145 this time its block P is written without data.
    EXPECT_TRUE(arquivos[1].first().contains(QStringLiteral("|01042019|30042019|")));
    EXPECT_TRUE(arquivos[0].contains(QStringLiteral("|P001|0|")));
    EXPECT_TRUE(arquivos[1].contains(QStringLiteral("|P001|1|")));
    // 0145 and the P010, P100 and P200 lines, with their 9900 entries.
    EXPECT_EQ(arquivos[0].size() - arquivos[1].size(), 2 * 4);
}
