// The price-check terminal file, the municipal service file and the NFS-e returns, as the user
// meets them: opened from the main menu, driven through their widgets, files read back against
// their layouts.
#include "fiscal/listagens/ArquivoPrefeitura.h"
#include "fiscal/listagens/RetornoNFSe.h"
#include "fiscal/listagens/TerminalConsulta.h"
#include "framework/formPrincipal.h"
#include "platform/core/Codificacao.h"
#include "tests/fiscal/listagens/AmbienteListagens.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Menu captions from the top level down to the item, in the order principal.menu follows them.
const QStringList kTerminal{QStringLiteral("Estoque"), QStringLiteral("Terminal de Consulta")};
const QStringList kPrefeitura{QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Arquivo Prefeitura")};
const QStringList kNFSe{QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Capturar número NF Serviço")};

// Writes the bytes as given, so the caller picks the encoding, and replaces earlier content.
// ASSERT_TRUE needs a void function and leaves only this helper, not the calling test. The file is
// closed when f goes out of scope, so it is complete on disk before the screen reads it.
void grava(const QString& arquivo, const QByteArray& conteudo)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

} // namespace

// Calls the code choice directly, without a database, for product id 42 and each row of the table.
TEST(TerminalConsulta, CodigoConformeAPreferencia)
{
    using TerminalConsulta::Identificacao;
    // One row: the preference settings, the product's standard code and barcode, and the text
    // expected in the file.
    struct Caso {
        Identificacao id;
        QString padrao, barras, esperado;
    };
    // Preference 1 puts the id through the mask, so 42 under 000000 gives 000042. Preference 2
    // takes the standard code, and the true flag drops its dot: 123.4567 becomes 1234567.
    // Preference 4 takes the barcode. An empty barcode, or preference 3 even with both codes
    // filled, gives the invalid text, whose trailing blank is part of the value.
    const QList<Caso> casos{
        {{1, QStringLiteral("000000"), false}, QStringLiteral("123.4567"), QString(), QStringLiteral("000042")},
        {{2, QString(), true}, QStringLiteral("123.4567"), QString(), QStringLiteral("1234567")},
        {{2, QString(), false}, QStringLiteral("123.4567"), QString(), QStringLiteral("123.4567")},
        {{4, QString(), false}, QString(), QStringLiteral("7891234567895"), QStringLiteral("7891234567895")},
        {{4, QString(), false}, QString(), QString(), QStringLiteral("COD.INVALIDO ")},
        {{3, QString(), false}, QStringLiteral("X"), QStringLiteral("7891234567895"), QStringLiteral("COD.INVALIDO ")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TerminalConsulta::CodigoDoProduto(c.id, 42, c.padrao, c.barras), c.esperado) << c.id.preferido;
}

// PRICETAB.TXT from the menu: only described products with a positive price, in description order,
// the folder with or without its closing separator; the barcode choice on a second opening.
TEST(TerminalConsulta, ExportaPeloMenu)
{
    AmbienteListagens a;
    const QString pasta = a.pasta(QStringLiteral("terminal"));
    a.parametro(QStringLiteral("TE_CAMINHO"), pasta + QLatin1Char('/'));
    a.parametro(QStringLiteral("TE_CODIGO_PREFERIDO"), QStringLiteral("1"));
    a.parametro(QStringLiteral("GE_MASCARA_CODIGO"), QStringLiteral("000000"));
    // Code type 3 is the one the row inserted below carries, so preference 4 later finds that code
    // as the barcode of PARAFUSO.
    a.parametro(QStringLiteral("VE_CODIGO_BARRA"), QStringLiteral("3"));
    // The products are created out of description order, so the file shows the sorting, and the
    // prices 0 and -3 cover both ways of not being positive.
    const int parafuso = a.mercadoria(QStringLiteral("PARAFUSO"), 12.5);
    const int arruela = a.mercadoria(QStringLiteral("ARRUELA"), 0);
    const int abracadeira = a.mercadoria(QStringLiteral("ABRAÇADEIRA"), 1234.5);
    a.mercadoria(QStringLiteral("BROCA DEVOLVIDA"), -3);
    a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                             "VALUES (900, ?, 3, '7891234567895')"),
              {parafuso});
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("PRICETAB.TXT"));

    PrincipalTeste principal(a.amb);
    // The answer and the window script are registered before the menu call, because that call
    // opens the window they act on. The checks after it rely on the script having run.
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnPro"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnPro")));
        const QString log = t.texto(QStringLiteral("meObs"));
        EXPECT_TRUE(log.startsWith(QStringLiteral("Aguarde! Filtrando dados...\n\n")));
        EXPECT_TRUE(log.contains(QStringLiteral("%1 ARRUELA").arg(arruela, 6, 10, QLatin1Char('0'))));   // logged, not written
        t.clica(QStringLiteral("btnCancelaLim"));
    }));
    principal.menu(kTerminal);
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Produtos exportados!"));
    // The whole list is compared, so an extra or misplaced line fails too. Prices have a decimal
    // comma, two decimals and no thousands separator: 1234.5 is written 1234,50.
    EXPECT_EQ(AmbienteFrente::linhas(arquivo),
              (QStringList{QStringLiteral("%1|ABRAÇADEIRA|1234,50|").arg(abracadeira, 6, 10, QLatin1Char('0')),
                           QStringLiteral("%1|PARAFUSO|12,50|").arg(parafuso, 6, 10, QLatin1Char('0'))}));

    a.parametro(QStringLiteral("TE_CAMINHO"), pasta);
    a.parametro(QStringLiteral("TE_CODIGO_PREFERIDO"), QStringLiteral("4"));
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnPro"));
        t.clica(QStringLiteral("btnCancelaLim"));
    }));
    principal.menu(kTerminal);
    // ABRAÇADEIRA has no barcode row, yet it keeps its line, with the invalid text as its code.
    // Two lines in all also show that the second export replaced the file rather than adding to
    // it.
    EXPECT_EQ(AmbienteFrente::linhas(arquivo),
              (QStringList{QStringLiteral("COD.INVALIDO |ABRAÇADEIRA|1234,50|"), QStringLiteral("7891234567895|PARAFUSO|12,50|")}));

    // The standard code: the code of the type ES_COD_PADRAO names.
    a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                             "VALUES (901, ?, 1, '001-0042')"),
              {parafuso});
    // PARAFUSO now has two codes, of types 3 and 1. This parameter picks type 1, so 001-0042 must
    // come out and not the barcode.
    a.parametro(QStringLiteral("ES_COD_PADRAO"), QStringLiteral("1"));
    a.parametro(QStringLiteral("TE_CODIGO_PREFERIDO"), QStringLiteral("2"));
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnPro"));
        t.clica(QStringLiteral("btnCancelaLim"));
    }));
    principal.menu(kTerminal);
    // PARAFUSO is the second line in description order. With value(1) a shorter file fails the
    // comparison instead of indexing past the end.
    EXPECT_EQ(AmbienteFrente::linhas(arquivo).value(1), QStringLiteral("001-0042|PARAFUSO|12,50|"));

    // A folder that does not exist: refused, nothing written, the button stays off.
    a.parametro(QStringLiteral("TE_CAMINHO"), QDir(pasta).filePath(QStringLiteral("nao-existe")));
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnPro"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnPro")));
        t.clica(QStringLiteral("btnCancelaLim"));
    }));
    principal.menu(kTerminal);
    EXPECT_TRUE(a.amb.dialogos.textos().last().startsWith(QStringLiteral("A pasta do terminal de consulta não existe: ")));
    // The export must not create the folder to make room for the file.
    EXPECT_FALSE(QFile::exists(QDir(pasta).filePath(QStringLiteral("nao-existe/PRICETAB.TXT"))));
}

// The 973-character record, field by field, and the record of a customer without kind or document.
TEST(ArquivoPrefeitura, RegistroNasPosicoesDoLeiaute)
{
    ArquivoPrefeitura::Nota n;
    n.numero = QStringLiteral("123");
    n.emissao = QDate(2026, 3, 5);
    n.cancelada = true;
    // A double cannot hold 1500.555 exactly, and the half cent decides the rounding checked below:
    // 150056 cents, where cutting would give 150055.
    n.baseIss = Currency::deTextoOuZero(QStringLiteral("1500,555"));
    n.pessoa = QStringLiteral("1");
    n.documento = QStringLiteral("12345678000195");
    n.razao = QStringLiteral("CASA DAS TINTAS LTDA");
    n.cidade = QStringLiteral("UBERLÂNDIA");
    n.estado = QStringLiteral("MG");
    n.endereco = QStringLiteral("RUA DAS FLORES");
    n.numeroRua = QStringLiteral("0");
    n.cep = QStringLiteral("38400100");
    n.codCidade = 7;
    // The series, activity code and rate are longer than their fields on purpose, and city 7
    // equals the customer's city.
    const ArquivoPrefeitura::Empresa e{QStringLiteral("SERIE-UNICA"), QStringLiteral("110200"), 7, QStringLiteral("2.255")};
    const QString r = ArquivoPrefeitura::Registro(n, e);
    ASSERT_EQ(r.size(), 973);
    // Takes first and last positions counted from 1, both included, as a layout states them. For
    // example campo(12, 31) is mid(11, 20).
    auto campo = [&](int de, int ate) { return r.mid(de - 1, ate - de + 1); };
    // C1, then the date as year, month and day, then 1 for a cancelled note in position 11.
    EXPECT_EQ(campo(1, 11), QStringLiteral("C1202603051"));
    // The note number appears twice, each time in ten digits with leading zeros.
    EXPECT_EQ(campo(12, 31), QStringLiteral("00000001230000000123"));
    EXPECT_EQ(campo(32, 39), QStringLiteral("SERIE-UN"));
    EXPECT_EQ(campo(40, 51), QStringLiteral("000000150056"));   // 1.500,555 rounded half away from zero
    // Two fields in one check: the activity code cut to five characters, 11020, followed by the
    // person kind 1 in position 57.
    EXPECT_EQ(campo(52, 57), QStringLiteral("110201"));
    EXPECT_EQ(campo(58, 71), QStringLiteral("12345678000195"));
    EXPECT_EQ(campo(72, 171).trimmed(), n.razao);
    EXPECT_EQ(campo(172, 231).trimmed(), n.cidade);
    EXPECT_EQ(campo(232, 233), QStringLiteral("MG"));
    EXPECT_EQ(campo(234, 293).trimmed(), n.endereco);
    // A house number of 0 is written as S/N, filled with blanks to 20 characters.
    EXPECT_EQ(campo(294, 313), QStringLiteral("S/N").leftJustified(20));
    // Eight digits of postal code, then 0010. The first 0, in position 322, says the customer is
    // in the company's own city.
    EXPECT_EQ(campo(314, 325), QStringLiteral("384001000010"));
    EXPECT_EQ(campo(326, 969), QString(644, QLatin1Char(' ')));
    // The rate is cut to four characters, not rounded: 2.255 becomes 2.25.
    EXPECT_EQ(campo(970, 973), QStringLiteral("2.25"));

    n.pessoa.clear();
    n.documento.clear();
    n.codCidade = 0;
    // The company has city code 0 here as well, so a plain comparison of the two codes would find
    // them equal. The check on position 322 requires 1 all the same.
    const QString semPessoa = ArquivoPrefeitura::Registro(n, {QString(), QString(), 0, QString()});
    ASSERT_EQ(semPessoa.size(), 973);   // the fields after the blank kind stay in place
    EXPECT_EQ(semPessoa.mid(56, 1), QStringLiteral(" "));
    EXPECT_EQ(semPessoa.mid(231, 2), QStringLiteral("MG"));
    EXPECT_EQ(semPessoa.mid(321, 1), QStringLiteral("1"));   // no city code: not the company's city
}

// EMPRESA.TXT of a month from the menu: exit and cancelled service notes written, entry notes,
// "PENDENTE" numbers and other months left out; the reconciliation table refilled. A second run
// whose folder cannot be made changes neither the file nor the table.
TEST(ArquivoPrefeitura, GeraArquivoDoMesPeloMenu)
{
    AmbienteListagens a;
    // Only the parent folder comes from the fixture. EMPRESA.TXT is read from SINTEGRA further
    // down, so the run itself has to create that folder.
    const QString pasta = QDir(a.pasta(QStringLiteral("pm"))).filePath(QStringLiteral("SINTEGRA"));
    a.parametro(QStringLiteral("PM_PASTA"), pasta);
    a.parametro(QStringLiteral("PM_SERIE"), QStringLiteral("A1"));
    a.parametro(QStringLiteral("PM_CODATV"), QStringLiteral("1102"));
    const int venda = a.tipoNota(QStringLiteral("VENDA"));
    const int cancelada = a.tipoNota(QStringLiteral("CANCELADA"));
    // Note 125 counts as cancelled because its kind has the code held in this parameter.
    a.parametro(QStringLiteral("ES_NF_CANCELADA"), QString::number(cancelada));
    const int empresa = a.cliente(QStringLiteral("CASA DAS TINTAS LTDA"), QStringLiteral("J"), QStringLiteral("12345678000195"),
                                  QStringLiteral("UBERLANDIA"), QStringLiteral("MG"));
    const int pessoa = a.cliente(QStringLiteral("MARIA DA SILVA"), QStringLiteral("F"), QStringLiteral("52998224725"),
                                 QStringLiteral("ARAGUARI"), QStringLiteral("MG"));
    // Makes UBERLANDIA the company's city, so position 322 is 0 for note 123 and 1 for note 124,
    // whose customer lives in ARAGUARI.
    a.parametro(QStringLiteral("CF_CIDADE_PADRAO"),
                a.valor(QStringLiteral("SELECT CODCIDADE FROM CLF_CIDADE WHERE NOME = 'UBERLANDIA'")).toString());
    const QDate dia(2026, 3, 5);
    // Notes 123, 124 and 125 are the ones that reach the file. Each of the others fails for one
    // reason: 900 is of type 2, PENDENTE has no number yet, 126 is dated one day after the period
    // and 127 has an ISS base of zero.
    a.nota(QStringLiteral("1"), venda, QStringLiteral("123"), dia, empresa, 1500.55);
    a.nota(QStringLiteral("1"), venda, QStringLiteral("124"), dia.addDays(1), pessoa, 200);
    a.nota(QStringLiteral("1"), cancelada, QStringLiteral("125"), dia.addDays(2), pessoa, 50);
    a.nota(QStringLiteral("2"), venda, QStringLiteral("900"), dia, empresa, 999);
    a.nota(QStringLiteral("1"), venda, QStringLiteral("PENDENTE"), dia, empresa, 10);
    a.nota(QStringLiteral("1"), venda, QStringLiteral("126"), QDate(2026, 4, 1), empresa, 70);
    a.nota(QStringLiteral("1"), venda, QStringLiteral("127"), dia, empresa, 0);

    PrincipalTeste principal(a.amb);
    // Opens the screen for March 2026, confirms, and compares the numbers in the grid. The inner
    // script holds numerosNaGrade by reference, so it has to run while roda is still active, which
    // the menu call at its end sees to.
    auto roda = [&](const QStringList& numerosNaGrade) {
        a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2026, 3, 1));
            t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate(QDate(2026, 3, 31));
            t.digita(QStringLiteral("eSimples"), QStringLiteral("2.255"));
            t.clica(QStringLiteral("btnConfirmar"));
            EXPECT_EQ(t.coluna(QStringLiteral("dbgNotas"), QStringLiteral("Número")), numerosNaGrade);
            t.clica(QStringLiteral("btnCancelar"));
        }));
        principal.menu(kPrefeitura);
    };
    // PENDENTE is shown in the grid although it gets no line in the file, while 900, 126 and 127
    // appear in neither. The order is by issue date.
    roda({QStringLiteral("123"), QStringLiteral("PENDENTE"), QStringLiteral("124"), QStringLiteral("125")});
    // 1500.55 + 200 + 50 = 1750.55: the cancelled note is included, the 10 of PENDENTE is not.
    EXPECT_EQ(a.amb.dialogos.textos().last(),
              QStringLiteral("Arquivo gerado com sucesso!\n\nTotal Bruto: R$ 1.750,55\n\nTotal Líquido: R$ 1.750,55"));
    const QStringList linhas = AmbienteFrente::linhas(QDir(pasta).filePath(QStringLiteral("EMPRESA.TXT")));
    // Stops the test here if the count is wrong, since the checks below index the lines directly.
    ASSERT_EQ(linhas.size(), 3);
    for (const QString& l : linhas) EXPECT_EQ(l.size(), 973);
    // Reads as C1, the date, 0 for not cancelled, the number twice, the series filled to eight,
    // 150055 cents in twelve digits, the activity code filled to five, kind 1 and the 14-digit
    // document: 71 characters.
    EXPECT_EQ(linhas[0].left(71), QStringLiteral("C120260305000000001230000000123A1      0000001500551102 112345678000195"));
    EXPECT_EQ(linhas[0].mid(321, 4), QStringLiteral("0010"));   // the company's own city
    // Kind 0 for a natural person, then the 11-digit document filled with blanks to 14.
    EXPECT_EQ(linhas[1].mid(56, 15), QStringLiteral("052998224725   "));
    EXPECT_EQ(linhas[1].mid(171, 10), QStringLiteral("ARAGUARI  "));
    // The house number in 20 characters, directly followed by the eight digits of postal code.
    EXPECT_EQ(linhas[1].mid(293, 28), QStringLiteral("120                 38400100"));
    EXPECT_EQ(linhas[1].mid(321, 1), QStringLiteral("1"));
    EXPECT_EQ(linhas[2].mid(10, 1), QStringLiteral("1"));   // cancelled
    EXPECT_EQ(linhas[2].right(4), QStringLiteral("2.25"));
    // The inner query sorts the rows because LIST joins them in the order they arrive, and TRIM
    // removes any padding around the number.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT LIST(TRIM(NUMERO) || '=' || VALOR1, ';') FROM (SELECT NUMERO, VALOR1 FROM GER_TESTE ORDER BY NUMERO)"))
                  .toString(),
              QStringLiteral("123=1500.55;124=200.00;125=50.00"));

    // A folder that cannot be made (a file stands in its way): the table and the file stay as they were.
    const QString bloqueio = QDir(a.pasta(QStringLiteral("pm"))).filePath(QStringLiteral("arquivo"));
    // A folder cannot be created beneath a regular file, so the failure does not depend on access
    // rights.
    grava(bloqueio, "x");
    a.parametro(QStringLiteral("PM_PASTA"), QDir(bloqueio).filePath(QStringLiteral("SINTEGRA")));
    // The grid is filled as in the first run, and the failure is told only when the folder is
    // needed.
    roda({QStringLiteral("123"), QStringLiteral("PENDENTE"), QStringLiteral("124"), QStringLiteral("125")});
    EXPECT_TRUE(a.amb.dialogos.textos().last().startsWith(QStringLiteral("Não foi possível criar a pasta ")));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM GER_TESTE")).toInt(), 3);

    // An empty period.
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // No note was entered for January 2025, so confirming must end in the message and not in a
        // file.
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2025, 1, 1));
        t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate(QDate(2025, 1, 31));
        t.clica(QStringLiteral("btnConfirmar"));
        t.clica(QStringLiteral("btnCancelar"));
    }));
    principal.menu(kPrefeitura);
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Não existem dados para o período!"));
}

// Text and XML returns from the menu: existing movements numbered, an unknown id reported and not
// counted, a blank RPS and other record types ignored; the file moved only after success.
TEST(RetornoNFSe, NumeraMovimentosEMoveOArquivo)
{
    AmbienteListagens a;
    const int venda = a.tipoNota(QStringLiteral("SERVICO"));
    // These two ids are what the returns below name as the RPS. Customer 0 is stored as null.
    const int m1 = a.nota(QStringLiteral("1"), venda, QStringLiteral("RPS1"), QDate(2026, 3, 5), 0, 100);
    const int m2 = a.nota(QStringLiteral("1"), venda, QStringLiteral("RPS2"), QDate(2026, 3, 5), 0, 100);
    const QString ini = a.pasta(QStringLiteral("nfse"));
    const QString fim = a.pasta(QStringLiteral("nfse-lidos"));
    a.parametro(QStringLiteral("ES_PASTA_NFSE_INI"), ini);
    a.parametro(QStringLiteral("ES_PASTA_NFSE_FIM"), fim);
    // The RPS field of the text return: the movement id in twelve digits with leading zeros.
    auto rps = [](qint64 id) { return QString::number(id).rightJustified(12, QLatin1Char('0')); };
    // Only registers the script; the window opens at the later principal.menu call, when le has
    // already returned. That is why the script copies its three values, as references to the
    // parameters would be dangling by then.
    auto le = [&](const QString& arquivo, const QString& botao, const QString& logEsperado) {
        a.amb.dialogos.naJanela(Tela::roteiro([arquivo, botao, logEsperado](Tela& t) {
            t.digita(QStringLiteral("ePasta"), arquivo);
            t.clica(botao);
            EXPECT_EQ(t.texto(QStringLiteral("Memo1")), logEsperado);
        }));
    };
    // Reads the stored number and removes blanks at the end only. Using trimmed() would also
    // remove the leading ones, which the check for "  00123" depends on.
    auto numero = [&](int id) {
        QString n = a.valor(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toString();
        while (n.endsWith(QLatin1Char(' '))) n.chop(1);   // CHAR column
        return n;
    };
    PrincipalTeste principal(a.amb);

    // A return naming no movement of ours: nothing counted, the file stays.
    const QString txt = QDir(ini).filePath(QStringLiteral("RET001.TXT"));
    // In a line of type 2, five characters come before the seven of the NFS-e number, then the
    // twelve of the RPS. Whatever follows, such as XYZ, is ignored.
    grava(txt, ("1CABECALHO\r\n2AAAAA0000777" + rps(999999) + "XYZ\r\n").toLatin1());
    le(txt, QStringLiteral("btnConverter"), QStringLiteral("NumeroNFS-e= 0000777- ID=") + rps(999999) + QStringLiteral(" (não localizado)"));
    principal.menu(kNFSe);
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Nenhum RPS foi localizado!"));
    EXPECT_TRUE(QFile::exists(txt));

    // An RPS that is not a number refuses the whole file: the line before it is not applied either.
    grava(txt, ("2AAAAA0000123" + rps(m1) + "\r\n2AAAAA0000124ABCDEFGHIJKL\r\n").toLatin1());
    // The valid line for m1 comes first, so an empty log and the unchanged RPS1 show that the bad
    // line stops the whole file from taking effect.
    le(txt, QStringLiteral("btnConverter"), QString());
    principal.menu(kNFSe);
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("'ABCDEFGHIJKL' não é um número de RPS válido!"));
    EXPECT_EQ(numero(m1), QStringLiteral("RPS1"));
    EXPECT_TRUE(QFile::exists(txt));

    // One valid line for m1, one with a blank RPS, one naming an unknown id, and header and footer
    // lines of other types.
    grava(txt, ("1CABECALHO\r\n2AAAAA  00123" + rps(m1) + "RESTO\r\n2AAAAA0000456" + QString(12, QLatin1Char(' ')) +
                "\r\n2AAAAA0000789" + rps(888888) + "\r\n9RODAPE\r\n")
                   .toLatin1());
    // A file of the same name already waits in the target folder. The move has to replace it,
    // which the check on the first bytes of the moved file confirms.
    grava(QDir(fim).filePath(QStringLiteral("RET001.TXT")), "anterior");
    le(txt, QStringLiteral("btnConverter"),
       QStringLiteral("NumeroNFS-e=   00123- ID=") + rps(m1) + QStringLiteral("\nNumeroNFS-e= 0000789- ID=") + rps(888888) +
           QStringLiteral(" (não localizado)"));
    principal.menu(kNFSe);
    EXPECT_EQ(numero(m1), QStringLiteral("  00123"));   // as read, blanks kept
    // The last two messages in order: first the count, which leaves out 888888, then the move.
    EXPECT_EQ(a.amb.dialogos.textos().mid(a.amb.dialogos.textos().size() - 2),
              (QStringList{QStringLiteral("Total de RPS localizados com sucesso = 1."), QStringLiteral("Arquivo XML movido para a pasta ") + fim}));
    EXPECT_FALSE(QFile::exists(txt));
    QFile movido(QDir(fim).filePath(QStringLiteral("RET001.TXT")));
    ASSERT_TRUE(movido.open(QIODevice::ReadOnly));
    EXPECT_TRUE(movido.readAll().startsWith("1CABECALHO"));

    // XML: an element without its key is skipped, an unknown id is told and not counted.
    const QString xml = QDir(ini).filePath(QStringLiteral("RET002.XML"));
    // %1 takes the NFS-e number and %2 the movement id, which in the XML is not padded with zeros.
    const QString nfe = QStringLiteral("<NFe><Assinatura/><Cpf/><Tomador/><Situacao/><ChaveNFe><NumeroNFe>%1</NumeroNFe><Codigo>X</Codigo>"
                                       "</ChaveNFe><IdSisLegado>%2</IdSisLegado></NFe>");
    // Three elements: m2 with its key, m1 without ChaveNFe, and an id that matches no movement.
    grava(xml, (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><RetornoConsulta><Cabecalho/>") + nfe.arg(4567).arg(m2) +
                QStringLiteral("<NFe><Assinatura/><IdSisLegado>%1</IdSisLegado></NFe>").arg(m1) + nfe.arg(4568).arg(777777) +
                QStringLiteral("</RetornoConsulta>"))
                   .toUtf8());
    // The skipped element is logged ahead of the others although it is second in the file; its
    // number counts the NFe elements from 1.
    le(xml, QStringLiteral("btnLerXMLRetorno"),
       QStringLiteral("NFe 2: sem ChaveNFe ou IdSisLegado (ignorada)\nNFSe encontradas:4567\nNFSe encontradas:4568- ID=777777 (não localizado)"));
    principal.menu(kNFSe);
    EXPECT_EQ(numero(m2), QStringLiteral("4567"));
    // Still the number from the text return, so the element without a key changed nothing in m1.
    EXPECT_EQ(numero(m1), QStringLiteral("  00123"));
    EXPECT_EQ(a.amb.dialogos.textos().mid(a.amb.dialogos.textos().size() - 2),
              (QStringList{QStringLiteral("Total de NFSe localizados com sucesso = 1."), QStringLiteral("Arquivo XML movido para a pasta ") + fim}));
    EXPECT_TRUE(QFile::exists(QDir(fim).filePath(QStringLiteral("RET002.XML"))));
}
