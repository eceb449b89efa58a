// Checks that stop the EFD ICMS/IPI writer: each gives its message, writes no file and leaves the
// file of an earlier generation as it was.
#include "EmpresaPequena.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <sys/wait.h>
#include <unistd.h>

using namespace Sped;

namespace {

// Feeds the ICMS/IPI writer one fault at a time and checks the exact message and what is left on
// disk, then exercises starting, cancelling, replacing an older file and writing in slices. A
// table of cases goes through confereErro, which plants an older file, fills the small company
// with the fault applied after block 0, writes, and compares. The helpers k100, nota, item and
// apuracao add records that are complete enough for a case to spoil a single field. Records attach
// to a parent created before them, so the order of the calls matters throughout.
struct CasoErro {
    const char* nome;
    std::function<void(TFisSPEDFiscal&)> prepara;   // runs after block 0 is filled
    // Whole expected text, including the register, the field and the document that the writer
    // names.
    QString mensagem;
};

// Fills the small company, applies the fault and writes the whole file, expecting the message.
void confereErro(const CasoErro& c)
{
    // Puts the case name on each failure below, since all cases share these lines.
    SCOPED_TRACE(c.nome);
    QTemporaryDir dir;
    const QString alvo = dir.filePath(QStringLiteral("SpedFiscal.txt"));
    {
        QFile antigo(alvo);   // a file of an earlier generation must not survive either
        // Planted so that its bytes can be compared after the refused run. The enclosing scope
        // closes the file, and so flushes it, before the writer starts. If an ASSERT fails here
        // only this function returns, and the loop over the cases goes on.
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("|0000|antigo|\r\n");
    }
    {
        TFisSPEDFiscal sped;
        sped.SetArquivo(alvo);
        sped.SetDT_INI(QDate(2019, 3, 1));
        sped.SetDT_FIN(QDate(2019, 3, 31));
        // Remains empty if the writer accepts the data, which then shows up as a mismatch with the
        // expected message.
        QString obtida;
        try {
            sped.IniciaGeracao();
            // The fault goes in before the first slice of block C is written, so a spoiled note is
            // still in memory along with the company's own data.
            EmpresaPequena::preencheFiscal(sped, QStringLiteral("013"), c.prepara);
            sped.GeraArquivoTXT();
        } catch (const std::exception& e) {
            obtida = QString::fromStdString(e.what());
        }
        EXPECT_EQ(obtida, c.mensagem);
    }
    // Last month's file untouched, and no temporary file once the writer is gone.
    QFile antigo(alvo);
    ASSERT_TRUE(antigo.open(QIODevice::ReadOnly));
    EXPECT_EQ(antigo.readAll(), QByteArray("|0000|antigo|\r\n"));
    // Hidden entries are listed because the writer's temporary file has a name that begins with a
    // dot. By now the writer has been destroyed, so its cleanup has run.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("SpedFiscal.txt")});
}

// The defaults are the period that confereErro sets, so a case passes a date only when that date
// is the fault.
Registro& k100(TFisSPEDFiscal& s, QDate ini = {2019, 3, 1}, QDate fim = {2019, 3, 31})
{
    // Without this K001 keeps IND_MOV 1, and a block that says it has no data but contains records
    // is refused for that reason instead.
    s.Bloco_K.SetIND_MOV(0);
    Registro& r = s.Bloco_K.NovoRegistro(QStringLiteral("K100"));
    r["DT_INI"] = ini;
    r["DT_FIN"] = fim;
    return r;
}

// One more note with one item, both complete, for the cases to spoil.
Registro& nota(TFisSPEDFiscal& s)
{
    Registro& c = s.Bloco_C.NovoRegistroC100();
    c["IND_OPER"] = 1;
    c["IND_EMIT"] = 0;
    // Has to be a participant declared in 0150; an undeclared code is itself a fault, as the C999
    // case shows.
    c["COD_PART"] = "C1";
    c["COD_MOD"] = "55";
    c["COD_SIT"] = 0;
    c["SER"] = "1";
    c["NUM_DOC"] = "9999";
    // The 44 digits repeat the company's CNPJ, model 55, series 1 and number 9999, in agreement
    // with the fields around them. When NUM_DOC is emptied, the expected message names the note by
    // this key.
    c["CHV_NFE"] = "35190311222333000181550010000099991000099990";
    // Inside the month, so a case that moves the date or the number is the only thing wrong with
    // the note.
    c["DT_DOC"] = QDate(2019, 3, 10);
    c["VL_DOC"] = Currency(10);
    return c;
}

Registro& item(TFisSPEDFiscal& s)
{
    // A C170 hangs from the latest C100, so the note is created first and the item becomes its
    // child.
    nota(s);
    Registro& i = s.Bloco_C.NovoRegistroC170();
    i["NUM_ITEM"] = "1";
    // P1 has to be declared in 0200. It is also the name by which messages identify the item; with
    // COD_ITEM emptied they fall back to the note.
    i["COD_ITEM"] = "P1";
    i["QTD"] = 1.0;
    i["UNID"] = "UN";
    // Same 10,00 as the VL_DOC of the note.
    i["VL_ITEM"] = Currency(10);
    i["CST_ICMS"] = "000";
    i["CFOP"] = "5102";
    return i;
}

// An apuration of the month, for the cases that spoil it or its children.
Registro& apuracao(TFisSPEDFiscal& s)
{
    // Marks the block as having data before E100 goes in.
    s.Bloco_E.SetIND_MOV(0);
    Registro& e = s.Bloco_E.NovoRegistroE100();
    // Covers the whole month of the file; a start of 01/02/2019 is enough to have the record
    // refused.
    e["DT_INI"] = QDate(2019, 3, 1);
    e["DT_FIN"] = QDate(2019, 3, 31);
    return e;
}

} // namespace

TEST(SpedFiscalErros, VerificacoesQueInterrompemNaoDeixamArquivo)
{
    // Expected texts come in two kinds: rules with a fixed sentence of their own, and field checks
    // that name register, field, value and document and end by saying that no file was written.
    // Limits are tried just past the edge where possible: a K100 that starts on 28/02 for a period
    // from 01/03, or a name of 101 characters where 100 fit. The amount 1e300 is reported as
    // having 301 integer digits.
    const CasoErro casos[] = {
        {"K100 fora do período", [](TFisSPEDFiscal& s) { k100(s, {2019, 2, 28}); },
         QStringLiteral("A data inicial está fora do periodo do EFD!")},
        {"K200 com data diferente do fim", [](TFisSPEDFiscal& s) {
             // K200 needs a K100 both as its parent and for the date it is compared with.
             k100(s);
             Registro& k200 = s.Bloco_K.NovoRegistro(QStringLiteral("K200"));
             // One day short of the K100's DT_FIN, 31/03/2019; being inside the period is not
             // enough for this field.
             k200["DT_EST"] = QDate(2019, 3, 30);
         }, QStringLiteral("A data do estoque deve ser igual à data final do período de apuração – campo DT_FIN do Registro K100")},
        {"K210 sem fim da ordem", [](TFisSPEDFiscal& s) {
             k100(s);
             Registro& k210 = s.Bloco_K.NovoRegistro(QStringLiteral("K210"));
             k210["COD_DOC_OS"] = "OS1";
             // The start is valid and DT_FIN_OS is left out, so the missing end is what fails the
             // period check.
             k210["DT_INI_OS"] = QDate(2019, 3, 2);
         }, QStringLiteral("O campo DT_FIN_OS deve estar compreendido no período de apuração do Registro K100")},
        {"K230 sem documento", [](TFisSPEDFiscal& s) {
             k100(s);
             // A start date alone makes COD_DOC_OP mandatory.
             s.Bloco_K.NovoRegistro(QStringLiteral("K230"))["DT_INI_OP"] = QDate(2019, 3, 2);
         }, QStringLiteral("O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OS ou DT_FIN_OS")},
        {"K291 com quantidade zero", [](TFisSPEDFiscal& s) {
             k100(s);
             // K291 hangs from K290, which hangs from K100, so all three levels are created in
             // that order.
             s.Bloco_K.NovoRegistro(QStringLiteral("K290"));
             // Zero is refused with the same text as a negative quantity, because the value must
             // be greater than zero.
             s.Bloco_K.NovoRegistro(QStringLiteral("K291"))["QTD"] = 0.0;
         }, QStringLiteral("Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K291")},
        {"D600 no perfil A", [](TFisSPEDFiscal& s) { s.Bloco_D.NovoRegistro(QStringLiteral("D600")); },
         QStringLiteral("O RegistroD600, não deve ser gerado em movimentações de entrada nem saída, no PerfilA")},
        {"filho sem pai", [](TFisSPEDFiscal& s) { s.Bloco_H.NovoRegistroH020(); },
         QStringLiteral("O registro H020 deve ser filho do registro H010, e não existe nenhum H010 pai!")},
        {"campo inexistente", [](TFisSPEDFiscal& s) { s.Bloco_C.NovoRegistroC100()["VL_INEXISTENTE"] = 1; },
         QStringLiteral("O registro C100 não tem o campo VL_INEXISTENTE.")},
        // Bad values: refused with the register, the field and the document they came from.
        {"nota sem número", [](TFisSPEDFiscal& s) { nota(s)["NUM_DOC"] = QString(); },
         QStringLiteral("Registro C100, campo NUM_DOC: campo obrigatório não informado (C100 CHV_NFE "
                        "35190311222333000181550010000099991000099990 série 1 de 10/03/2019). Nenhum arquivo foi gravado.")},
        {"nota sem data", [](TFisSPEDFiscal& s) { nota(s)["DT_DOC"] = QDate(); },
         QStringLiteral("Registro C100, campo DT_DOC: campo obrigatório não informado (C100 NUM_DOC 9999 série 1). Nenhum arquivo foi gravado.")},
        {"nota depois do período", [](TFisSPEDFiscal& s) { nota(s)["DT_DOC"] = QDate(2019, 4, 2); },
         QStringLiteral("Registro C100, campo DT_DOC: a data 02/04/2019 é posterior ao período do arquivo (01/03/2019 a 31/03/2019) "
                        "(C100 NUM_DOC 9999 série 1 de 02/04/2019). Nenhum arquivo foi gravado.")},
        {"item sem código", [](TFisSPEDFiscal& s) { item(s)["COD_ITEM"] = QString(); },
         QStringLiteral("Registro C170, campo COD_ITEM: campo obrigatório não informado (C100 NUM_DOC 9999 série 1 de 10/03/2019). "
                        "Nenhum arquivo foi gravado.")},
        {"item sem unidade", [](TFisSPEDFiscal& s) { item(s)["UNID"] = QString(); },
         QStringLiteral("Registro C170, campo UNID: campo obrigatório não informado (C170 COD_ITEM P1). Nenhum arquivo foi gravado.")},
        {"item sem CFOP", [](TFisSPEDFiscal& s) { item(s)["CFOP"] = QString(); },
         QStringLiteral("Registro C170, campo CFOP: campo obrigatório não informado (C170 COD_ITEM P1). Nenhum arquivo foi gravado.")},
        {"quantidade em texto", [](TFisSPEDFiscal& s) { item(s)["QTD"] = "abc"; },
         QStringLiteral("Registro C170, campo QTD: \"abc\" não é um número (C170 COD_ITEM P1). Nenhum arquivo foi gravado.")},
        {"quantidade que não é número", [](TFisSPEDFiscal& s) { item(s)["QTD"] = std::nan(""); },
         QStringLiteral("Registro C170, campo QTD: valor não numérico (C170 COD_ITEM P1). Nenhum arquivo foi gravado.")},
        {"valor maior que o campo", [](TFisSPEDFiscal& s) { item(s)["VL_ITEM"] = 1e300; },
         QStringLiteral("Registro C170, campo VL_ITEM: valor maior que o campo admite (301 dígitos inteiros) (C170 COD_ITEM P1). "
                        "Nenhum arquivo foi gravado.")},
        {"valor negativo", [](TFisSPEDFiscal& s) { item(s)["VL_DESC"] = Currency(-5); },
         QStringLiteral("Registro C170, campo VL_DESC: valor negativo (-5,00) num campo sem sinal (C170 COD_ITEM P1). "
                        "Nenhum arquivo foi gravado.")},
        {"texto maior que o campo", [](TFisSPEDFiscal& s) { item(s)["UNID"] = "CAIXA12"; },
         QStringLiteral("Registro C170, campo UNID: o texto \"CAIXA12\" tem 7 caracteres, o leiaute admite 6 (C170 COD_ITEM P1). "
                        "Nenhum arquivo foi gravado.")},
        {"nome da empresa vazio", [](TFisSPEDFiscal& s) { s.Bloco_0.PegaRegistro0000()["NOME"] = " "; },
         QStringLiteral("Registro 0000, campo NOME: campo obrigatório não informado (0000 CNPJ 11222333000181). Nenhum arquivo foi gravado.")},
        {"versão de outro período", [](TFisSPEDFiscal& s) { s.Bloco_0.PegaRegistro0000()["COD_VER"] = "014"; },
         QStringLiteral("Registro 0000, campo COD_VER: a versão de leiaute \"014\" não corresponde ao período 01/03/2019 a 31/03/2019, "
                        "que usa a versão \"013\". Nenhum arquivo foi gravado.")},
        {"bloco sem movimento com registros", [](TFisSPEDFiscal& s) {
             // Created directly and not through k100(), so that K001 keeps IND_MOV 1 while the
             // block has a record.
             s.Bloco_K.NovoRegistro(QStringLiteral("K100"));
         }, QStringLiteral("Bloco K: o registro K001 indica bloco sem dados (IND_MOV 1), mas o bloco contém registros. "
                           "Nenhum arquivo foi gravado.")},
        // Values that do not fit their field in the guide's table.
        {"texto num campo numérico", [](TFisSPEDFiscal& s) { nota(s)["NUM_DOC"] = "12A"; }, QStringLiteral("Registro C100, campo NUM_DOC: \"12A\" não é numérico: o campo admite só dígitos, sem pontuação (C100 NUM_DOC 12A série 1 de 10/03/2019). Nenhum arquivo foi gravado.")},
        {"código de ajuste do tamanho errado", [](TFisSPEDFiscal& s) {
             apuracao(s);
             // Creating E100 also brings its E110, so E111 has a parent although none is created
             // here. The code has 6 characters where exactly 8 are required.
             s.Bloco_E.NovoRegistro(QStringLiteral("E111"))["COD_AJ_APUR"] = "SP0001";
         }, QStringLiteral("Registro E111, campo COD_AJ_APUR: \"SP0001\" tem 6 caracteres; o campo exige exatamente 8 (registro E111). Nenhum arquivo foi gravado.")},
        {"código da obrigação do tamanho errado", [](TFisSPEDFiscal& s) {
             apuracao(s);
             // One character where exactly three are required. E116 has no document to show, so
             // the message can only name the register.
             s.Bloco_E.NovoRegistro(QStringLiteral("E116"))["COD_OR"] = "1";
         }, QStringLiteral("Registro E116, campo COD_OR: \"1\" tem 1 caracteres; o campo exige exatamente 3 (registro E116). Nenhum arquivo foi gravado.")},
        {"informação do item do tamanho errado", [](TFisSPEDFiscal& s) {
             item(s);
             // C177 goes under the item just created, and the expected message identifies it
             // through that parent: C170 COD_ITEM P1.
             s.Bloco_C.NovoRegistro(QStringLiteral("C177"))["COD_INF_ITEM"] = "X1";
         }, QStringLiteral("Registro C177, campo COD_INF_ITEM: \"X1\" tem 2 caracteres; o campo exige exatamente 8 (C170 COD_ITEM P1). Nenhum arquivo foi gravado.")},
        {"SUFRAMA do tamanho errado", [](TFisSPEDFiscal& s) { s.Bloco_0.PegaRegistro0000()["SUFRAMA"] = "123"; }, QStringLiteral("Registro 0000, campo SUFRAMA: \"123\" tem 3 caracteres; o campo exige exatamente 9 (0000 CNPJ 11222333000181). Nenhum arquivo foi gravado.")},
        {"texto maior que o guia", [](TFisSPEDFiscal& s) { s.Bloco_0.NovoRegistro0150()["NOME"] = QString(101, u'A'); }, QStringLiteral("Registro 0150, campo NOME: o texto \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\" tem 101 caracteres, o leiaute admite 100 (registro 0150). Nenhum arquivo foi gravado.")},
        {"alíquota maior que o campo", [](TFisSPEDFiscal& s) { item(s)["ALIQ_ICMS"] = 1e7; }, QStringLiteral("Registro C170, campo ALIQ_ICMS: o número 10000000,00 não cabe nos 6 dígitos do campo (C170 COD_ITEM P1). Nenhum arquivo foi gravado.")},
        {"CNPJ com pontuação", [](TFisSPEDFiscal& s) {
             // Code, name and country are filled so that the punctuation in the CNPJ is the only
             // fault, and COD_PART lets the message say which participant it is.
             Registro& p = s.Bloco_0.NovoRegistro0150();
             p["COD_PART"] = "X1";
             p["NOME"] = "Outro";
             p["COD_PAIS"] = "01058";
             p["CNPJ"] = "11.444.777/0001-61";
         }, QStringLiteral("Registro 0150, campo CNPJ: \"11.444.777/0001-61\" não é numérico: o campo admite só dígitos, sem pontuação (0150 COD_PART X1). Nenhum arquivo foi gravado.")},
        {"município de três dígitos", [](TFisSPEDFiscal& s) { s.Bloco_0.PegaRegistro0000()["COD_MUN"] = 123; }, QStringLiteral("Registro 0000, campo COD_MUN: \"123\" tem 3 caracteres; o campo exige exatamente 7 (0000 CNPJ 11222333000181). Nenhum arquivo foi gravado.")},
        // Ordinals outside their enumerations, codes outside their tables.
        {"situação 42", [](TFisSPEDFiscal& s) { nota(s)["COD_SIT"] = 42; }, QStringLiteral("Registro C100, campo COD_SIT: o valor 42 não corresponde a nenhum código do campo (00, 01, 02, 03, 04, 05, 06, 07, 08) (C100 NUM_DOC 9999 série 1 de 10/03/2019). Nenhum arquivo foi gravado.")},
        {"pagamento 9", [](TFisSPEDFiscal& s) { nota(s)["IND_PGTO"] = 9; }, QStringLiteral("Registro C100, campo IND_PGTO: o valor 9 não corresponde a nenhum código do campo (0, 1, 2) (C100 NUM_DOC 9999 série 1 de 10/03/2019). Nenhum arquivo foi gravado.")},
        {"frete 17", [](TFisSPEDFiscal& s) { nota(s)["IND_FRT"] = 17; }, QStringLiteral("Registro C100, campo IND_FRT: o valor 17 não corresponde a nenhum código do campo (0, 1, 2, 3, 4, 9) (C100 NUM_DOC 9999 série 1 de 10/03/2019). Nenhum arquivo foi gravado.")},
        {"modelo ZZ", [](TFisSPEDFiscal& s) { nota(s)["COD_MOD"] = "ZZ"; }, QStringLiteral("Registro C100, campo COD_MOD: o código \"ZZ\" não está na tabela de modelos de documento (C100 NUM_DOC 9999 série 1 de 10/03/2019). Nenhum arquivo foi gravado.")},
        // Dates outside the month and a block E emptied.
        {"apuração fora do mês", [](TFisSPEDFiscal& s) { apuracao(s)["DT_INI"] = QDate(2019, 2, 1); }, QStringLiteral("Registro E100, campo DT_INI: a data 01/02/2019 está fora do período do arquivo (01/03/2019 a 31/03/2019) (registro E100). Nenhum arquivo foi gravado.")},
        {"alteração de participante fora do mês", [](TFisSPEDFiscal& s) {
             // The record attaches to the last 0150 filled, F1, which is why the message names
             // that participant. 01/04/2019 is the first day after the period.
             s.Bloco_0.NovoRegistro(QStringLiteral("0175"))["DT_ALT"] = QDate(2019, 4, 1);
         }, QStringLiteral("Registro 0175, campo DT_ALT: a data 01/04/2019 está fora do período do arquivo (01/03/2019 a 31/03/2019) (0150 COD_PART F1). Nenhum arquivo foi gravado.")},
        // Checks that only reported now stop the file with their own message.
        {"UF XX", [](TFisSPEDFiscal& s) { s.Bloco_0.PegaRegistro0000()["UF"] = "XX"; }, QStringLiteral("(0-0000) ENTIDADE: A UF \"XX\" digitada é inválido!\n(e mais 1 erro(s) listado(s))\n"
                        "Nenhum arquivo foi gravado.")},
        {"inscrição estadual inválida", [](TFisSPEDFiscal& s) { s.Bloco_0.PegaRegistro0000()["IE"] = "110042490115"; }, QStringLiteral("(0-0000) ENTIDADE: A inscrição estadual \"110042490115\" digitada é inválida!\n"
                        "Nenhum arquivo foi gravado.")},
        {"CNPJ 123", [](TFisSPEDFiscal& s) { s.Bloco_0.PegaRegistro0000()["CNPJ"] = "123"; }, QStringLiteral("Registro 0000, campo CNPJ: \"123\" tem 3 caracteres; o campo exige exatamente 14 (0000 CNPJ 123). Nenhum arquivo foi gravado.")},
        // References to block 0.
        {"item não declarado", [](TFisSPEDFiscal& s) { item(s)["COD_ITEM"] = "P999"; }, QStringLiteral("Registro C170, campo COD_ITEM: o item \"P999\" não está declarado no registro 0200 (C170 COD_ITEM P999). Nenhum arquivo foi gravado.")},
        {"participante não declarado", [](TFisSPEDFiscal& s) { nota(s)["COD_PART"] = "C999"; }, QStringLiteral("Registro C100, campo COD_PART: o participante \"C999\" não está declarado no registro 0150 (C100 NUM_DOC 9999 série 1 de 10/03/2019). Nenhum arquivo foi gravado.")},
    };
    for (const CasoErro& c : casos) confereErro(c);
}

TEST(SpedFiscalErros, InicioSemDadosObrigatorios)
{
    QTemporaryDir dir;
    // In each row just one of the three inputs is missing: a default QDate is a null date, and the
    // last row has an empty path.
    struct { const char* nome; QDate ini, fim; QString arquivo; QString mensagem; } casos[] = {
        {"sem data inicial", {}, {2019, 3, 31}, dir.filePath("a.txt"), "Informe a data inicial das informações contidas no arquivo!"},
        {"sem data final", {2019, 3, 1}, {}, dir.filePath("a.txt"), "Informe a data final das informações contidas no arquivo!"},
        {"sem arquivo", {2019, 3, 1}, {2019, 3, 31}, "", "Caminho ou nome do arquivo não informado!"},
    };
    for (auto& c : casos) {
        TFisSPEDFiscal sped;
        sped.SetArquivo(c.arquivo);
        // The setters have to accept null dates without complaint; the check belongs to the start
        // of the generation, inside the try below.
        sped.SetDT_INI(c.ini);
        sped.SetDT_FIN(c.fim);
        // Something is filled before the failing call so that the clearing on the way out can be
        // observed: IND_MOV goes from 0 here back to 1.
        sped.Bloco_C.PegaRegistroC001()["IND_MOV"] = 0;
        sped.Bloco_C.NovoRegistroC100();
        try {
            sped.GeraArquivoTXT();
            // Does not return from the test, so the remaining rows still run.
            ADD_FAILURE() << c.nome;
        } catch (const EFisSPEDFiscalException& e) {
            EXPECT_EQ(e.mensagem(), c.mensagem) << c.nome;
        }
        // The records filled are cleared on the way out.
        EXPECT_EQ(sped.Bloco_C.PegaRegistroC001().inteiro("IND_MOV"), 1) << c.nome;
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << c.nome;
    }
    TFisSPEDFiscal sped;
    try {
        // Writing a single block does not start a generation, whereas GeraArquivoTXT does so by
        // itself.
        sped.GravaBloco_0();
        ADD_FAILURE();
    } catch (const EFisSPEDFiscalException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Métodos \"IniciaGeracao\" não foi executado"));
    }
    EXPECT_THROW(sped.SetCurMascara(QString()), EFisSPEDFiscalException);
    // A picture without the decimal comma (100,00 written as 10000) or with grouping is refused.
    for (const char* m : {"#", "#,##0.00", "0"}) EXPECT_THROW(sped.SetCurMascara(QString::fromLatin1(m)), EFisSPEDFiscalException) << m;
    // Two decimals and no grouping: this picture must go through without an exception.
    sped.SetCurMascara(QStringLiteral("#0.00"));
    // A path made of blanks only counts as missing.
    EXPECT_THROW(sped.SetPath(QStringLiteral("  ")), EFisSPEDFiscalException);
}

TEST(SpedFiscalErros, CancelarDescartaOQueFoiGravado)
{
    QTemporaryDir dir;
    TFisSPEDFiscal sped;
    QStringList avisos;
    // Set before IniciaGeracao, which is where the two date messages below are issued.
    sped.SetOnError([&](const QString& m) { avisos << m; });
    // One call supplies both parts: the file name goes to Arquivo() and the directory, with its
    // final slash, to Path().
    sped.SetArquivo(dir.filePath(QStringLiteral("sub/SpedFiscal.txt")));
    EXPECT_EQ(sped.Arquivo(), QStringLiteral("SpedFiscal.txt"));
    EXPECT_EQ(sped.Path(), dir.filePath(QStringLiteral("sub/")));
    // Both ends are one day inside March, so each gives a message, yet IniciaGeracao carries on
    // without throwing.
    sped.SetDT_INI(QDate(2019, 3, 2));
    sped.SetDT_FIN(QDate(2019, 3, 30));
    sped.IniciaGeracao();
    // Compared before the filling, while the list can hold only messages from the start.
    EXPECT_EQ(avisos, (QStringList{QStringLiteral("CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!"),
                                   QStringLiteral("CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!")}));
    EmpresaPequena::preencheFiscal(sped, QStringLiteral("013"));
    // Writes part of the file, so that the cancellation has something to throw away.
    sped.GravaBloco_E();
    sped.CancelaGeracao();
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("sub"))).isEmpty());
}

TEST(SpedFiscalErros, ArquivoAnteriorFicaAteONovoEstarCompleto)
{
    QTemporaryDir dir;
    const QString alvo = dir.filePath(QStringLiteral("SpedFiscal.txt"));
    // The temporary file of a run killed half-way (its process no longer exists).
    const pid_t morto = ::fork();
    // _exit skips the exit handlers and the flush of stdio buffers, so the child neither repeats
    // test output nor runs any of the parent's cleanup. The waitpid that follows is needed because
    // an unreaped child would still hold its id.
    if (morto == 0) ::_exit(0);
    ::waitpid(morto, nullptr, 0);
    // The name holds the target's file name and the dead process's id, so the writer can tell
    // which target it was for and that nobody is using it.
    const QString resto = dir.filePath(QStringLiteral(".SpedFiscal.txt.%1.0123456789ab.tmp").arg(morto));
    for (const QString& f : {alvo, resto}) {
        QFile a(f);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write("|0000|antigo|\r\n");
    }
    // Opens the file anew on each call to see what is on disk at that moment; if it can't be
    // opened the result is empty and the comparisons fail.
    auto conteudo = [&] {
        QFile a(alvo);
        return a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray();
    };
    TFisSPEDFiscal sped;
    sped.SetArquivo(alvo);
    sped.SetDT_INI(QDate(2019, 3, 1));
    sped.SetDT_FIN(QDate(2019, 3, 31));
    sped.IniciaGeracao();
    // The leftover is already gone when the generation starts, not only when it ends.
    EXPECT_FALSE(QFile::exists(resto));
    EmpresaPequena::preencheFiscal(sped, QStringLiteral("013"));
    sped.GravaBloco_E();
    EXPECT_EQ(conteudo(), QByteArray("|0000|antigo|\r\n"));   // blocks already written, last month's file still whole
    // Continues the generation in progress, adding the blocks after E, and only then puts the new
    // file in place of the old one.
    sped.GeraArquivoTXT();
    EXPECT_TRUE(conteudo().startsWith("|0000|013|0|01032019|31032019|"));
    // The writer is still alive here, so the temporary file must have gone when the file was
    // completed and not in the destructor.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("SpedFiscal.txt")});
}

TEST(SpedFiscalErros, BlocosVaziosEFatiasSomam)
{
    QTemporaryDir dir;
    TFisSPEDFiscal sped;
    sped.SetArquivo(dir.filePath(QStringLiteral("x.txt")));
    sped.SetDT_INI(QDate(2019, 3, 1));
    sped.SetDT_FIN(QDate(2019, 3, 31));
    // A buffer size of zero must be accepted and still give a complete file.
    sped.SetLinhasBuffer(0);
    sped.IniciaGeracao();
    sped.Bloco_0.PegaRegistro0000()["COD_VER"] = "013";
    sped.Bloco_0.PegaRegistro0000()["NOME"] = "Empresa";
    sped.Bloco_0.PegaRegistro0000()["UF"] = "SP";
    // Block 0 is filled by hand with few fields, but CNPJ, IE, CPF and UF hold acceptable values
    // because a refused registration would stop the file.
    sped.Bloco_0.PegaRegistro0000()["CNPJ"] = "11222333000181";
    sped.Bloco_0.PegaRegistro0000()["IE"] = "110042490114";
    sped.Bloco_0.PegaRegistro0000()["COD_MUN"] = 3550308;
    sped.Bloco_0.PegaRegistro0100()["NOME"] = "Contador";
    sped.Bloco_0.PegaRegistro0100()["CPF"] = "11144477735";
    sped.Bloco_0.PegaRegistro0100()["COD_MUN"] = 3550308;
    sped.Bloco_B.SetIND_MOV(0);   // not a taxpayer of the Federal District: written without data
    sped.Bloco_E.PegaRegistroE001()["IND_MOV"] = 0;
    // Block E can't be left empty as the others are, since a file without E100 is refused.
    Registro& e100 = sped.Bloco_E.NovoRegistroE100();
    e100["DT_INI"] = QDate(2019, 3, 1);
    e100["DT_FIN"] = QDate(2019, 3, 31);
    sped.Bloco_C.PegaRegistroC001()["IND_MOV"] = 0;
    // Three slices of two notes each. fatia * 2 + n numbers them 0 to 5 without repeats, and each
    // note gets one C190 as its child.
    for (int fatia = 0; fatia < 3; ++fatia) {
        for (int n = 0; n < 2; ++n) {
            Registro& c100 = sped.Bloco_C.NovoRegistroC100();
            c100["NUM_DOC"] = QString::number(fatia * 2 + n);
            c100["DT_DOC"] = QDate(2019, 3, 5);
            sped.Bloco_C.NovoRegistroC190()["CFOP"] = "5102";
        }
        // false keeps the block open: the notes in memory are written and released, and C990 waits
        // until the block is closed.
        sped.GravaBloco_C(false);
        // The notes of the slice are no longer in memory, so an item created now has no C100 to
        // hang from. A slice must therefore end between notes, not in the middle of one.
        EXPECT_THROW(sped.Bloco_C.NovoRegistroC170(), EFisSPEDFiscalException);
    }
    // Closes block C and brings out the blocks still pending, the ones without data included,
    // before the totals of block 9.
    sped.GravaBloco_9();
    // Must not raise the error that a writer gets when its generation was never started.
    sped.GravaBloco_0();   // already written: nothing happens
    const QStringList l = EmpresaPequena::lerLinhas(dir.filePath(QStringLiteral("x.txt")));
    EXPECT_EQ(EmpresaPequena::confereEstrutura(l), QString());
    EXPECT_TRUE(l.contains(QStringLiteral("|B001|1|")));
    // E990 counts itself: E001, E100, the E110 that comes with it and E990 make 4.
    EXPECT_TRUE(l.contains(QStringLiteral("|E001|0|")) && l.contains(QStringLiteral("|E990|4|")));
    // Three slices of two notes add up to 6; a counter restarted at each slice would show 2.
    EXPECT_TRUE(l.contains(QStringLiteral("|9900|C100|6|")));
    // The opening line comes once for the block, not once for each slice.
    EXPECT_EQ(l.count(QStringLiteral("|C001|0|")), 1);
    // C001, six C100, six C190 and C990 itself make 14.
    EXPECT_TRUE(l.contains(QStringLiteral("|C990|14|")));
    // A block nobody filled still has its opening and closing lines, hence the count of 2.
    EXPECT_TRUE(l.contains(QStringLiteral("|K001|1|")) && l.contains(QStringLiteral("|K990|2|")));
}

TEST(SpedFiscalErros, BlocoEEsvaziadoRecusado)
{
    // The month's ICMS apuration (E100 with its E110) is part of every file: a block E emptied is refused.
    QTemporaryDir dir;
    TFisSPEDFiscal sped;
    sped.SetArquivo(dir.filePath(QStringLiteral("SpedFiscal.txt")));
    sped.SetDT_INI(QDate(2019, 3, 1));
    sped.SetDT_FIN(QDate(2019, 3, 31));
    sped.IniciaGeracao();
    EmpresaPequena::preencheFiscal(sped, QStringLiteral("013"));
    // Emptied after the filling and right before the final write, so the rest of the company's
    // data is complete and the lack of E100 is the only fault.
    sped.Bloco_E.LimpaRegistros();
    try {
        sped.GeraArquivoTXT();
        FAIL() << "bloco E vazio gravado";
    } catch (const EFisSPEDFiscalException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Bloco E: o registro E100 é obrigatório e o bloco não o contém. Nenhum arquivo foi gravado."));
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}
