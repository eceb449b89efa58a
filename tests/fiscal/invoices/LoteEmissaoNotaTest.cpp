// The emission batch as the user meets it: the 52-line pre-printed form (ten goods lines a form,
// "#" runs on all but the last, ESC/P codes), the batch window opened from its menu printing its
// notes and numbering the pending ones only when the printout went out, the municipal NFE_LOTE
// file with its trailer, the four model layouts of the transport window's "Imprimir".
#include "fiscal/invoices/EmissaoLoteNota.h"
#include "fiscal/invoices/LayoutsNotaFiscal.h"
#include "fiscal/invoices/formEstoqueLoteEmissaoNF.h"
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"
#include "platform/windows/Caminhos.h"
#include "registers/clientes/dmCLF.h"
#include "fiscal/issuing/dmNFE.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace FormularioPreImpresso;

namespace {

// Opens the printer's control codes. The expectations below spell each code out as this byte plus
// a letter, so a test fails if a code is missing or sits in another column.
const QString ESC(QChar(0x1B));

// Google Test builds a new fixture for each test, so notes, counters and the port file start
// afresh. The helpers write rows straight into the tables and return the new ids; the tests then
// run the batch code or the windows and read the result back with status(), numero() and
// linhasPorta().
struct LoteEmissao : ::testing::Test {
    AmbienteVenda a;
    // Initialised through `a`, so `a` has to stay declared above it: members are initialised in
    // declaration order.
    int tipo = a.tipoNota(QStringLiteral("VENDA NF"));
    int cidade = 0, outraCidade = 0, cfop5102 = 0, cfop1102 = 0, cliente = 0;
    // The file that stands in for the LPT1 port; linhasPorta() reads it back.
    QString porta;

    // Registers two cities, two CFOPs and the default client, then turns LPT1 into a file. The
    // order matters: clienteJ() stores the city id it is given, so the cities must have their ids
    // before the client is created.
    LoteEmissao()
    {
        cidade = a.sys.NovoCodigo(QStringLiteral("CODCIDADE"));
        outraCidade = a.sys.NovoCodigo(QStringLiteral("CODCIDADE"));
        a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (?, 'BELO HORIZONTE', 'MG', '3106200')"),
                  {cidade});
        a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (?, 'CONTAGEM', 'MG', '3118601')"),
                  {outraCidade});
        // The default city is the first one, which is also the default client's. The region filter
        // test counts on the second city being a different one.
        a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QString::number(cidade));
        cfop5102 = cfop(QStringLiteral("5102"), QStringLiteral("VENDA DE MERCADORIA"));
        cfop1102 = cfop(QStringLiteral("1102"), QStringLiteral("COMPRA"));
        cliente = clienteJ(QStringLiteral("MERCADO CENTRAL LTDA"), QStringLiteral("11222333000181"), cidade, QStringLiteral("30110010"));
        porta = a.pastaPrograma.filePath(QStringLiteral("lpt1.prn"));
        Portas::defineDestino(QStringLiteral("LPT1"), porta);
    }
    // The destination is set through a call without an object, so it would outlive the fixture and
    // leave the next test with a port pointing into this test's folder.
    ~LoteEmissao() override { Portas::defineDestino(QStringLiteral("LPT1"), QString()); }

    // Returns the row's key, not the CFOP text: ENS_NOTAFISCAL and the goods lines refer to the
    // CFOP by this key.
    int cfop(const QString& codigo, const QString& natureza)
    {
        const int c = a.sys.NovoCodigo(QStringLiteral("CODCFOP"));
        a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (?, ?, ?)"), {c, codigo, natureza});
        return c;
    }
    // A client takes three rows under one id: the register entry, the company data and the main
    // address. `cnpj` goes in as bare digits, while the forms are expected to show it punctuated.
    // `cep` is stored as given, which lets a test register one that is not a number.
    int clienteJ(const QString& nome, const QString& cnpj, int codCidade, const QString& cep)
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
        a.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, EMAIL) VALUES (?, ?, 'C', 'J', ?, 'compras@mercado.com.br')"),
                  {id, id, nome});
        a.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ, INSCESTADUAL) VALUES (?, ?, '0623079040081')"), {id, cnpj});
        // Street, number and complement are kept apart here; the 52-line form is expected to join
        // them as "AV AFONSO PENA 1500 SALA 2".
        a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, COMPLEMENTO, CODCIDADE, CEP, "
                                 "PRINCIPAL) VALUES (?, ?, 'AV AFONSO PENA', 1500, 'SALA 2', ?, ?, 1)"),
                  {a.sys.NovoCodigo(QStringLiteral("CODCLIFORENDERECO")), id, codCidade, cep});
        return id;
    }
    // An outgoing note in the batch with `itens` goods lines of 10,00 each.
    int nota(const QString& numero, double valor, int itens = 0, const QString& status = QStringLiteral("E"), int codCfop = 0,
             const QDate& emissao = QDate(2024, 3, 15), int cli = 0)
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        // TIPO stays '1' whatever the CFOP, so a note made with 1102 differs from an outgoing one
        // by its CFOP alone, and that is what the direction checks exercise.
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, VALORNOTA, "
                                 "VALORMERCADORIAS, OBSERVACAO) VALUES (?, '1', ?, ?, ?, ?, ?, ?, 'PEDIDO 77')"),
                  {id, tipo, cli ? cli : cliente, numero, emissao, QString::number(valor, 'f', 2), QString::number(valor, 'f', 2)});
        a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, CODTIPOFRETE) VALUES (?, ?, 2)"), {id, codCfop ? codCfop : cfop5102});
        if (itens > 0) {
            // One product serves all lines of the note, so the lines print alike and
            // linhasDeItem() can count them by the description.
            const int caneta = a.mercadoria(QStringLiteral("CANETA AZUL"), 10);
            for (int i = 0; i < itens; ++i)
                a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                                         "VALORMERCADORIA, VALORTOTAL, CODCFOP) VALUES (?, ?, ?, 1, 'M', 10, 10, ?)"),
                          {a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), id, caneta, codCfop ? codCfop : cfop5102});
        }
        // The last step puts the note in the batch. The letters stored here correspond to the
        // window's texts: E is "EMITIR", N is "NAO EMITIR" and J is "EMITIDA".
        a.executa(QStringLiteral("INSERT INTO ENS_LOTENOTA (ID_MOVIMENTO, STATUS) VALUES (?, ?)"), {id, status});
        return id;
    }
    // Reads the stored letter, so a check made with it covers what was written to the table and
    // not what a grid shows.
    QString status(int id) { return a.texto(QStringLiteral("SELECT STATUS FROM ENS_LOTENOTA WHERE ID_MOVIMENTO = ?"), {id}); }
    QString numero(int id) { return a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}); }
    // Returns what reached the port as lines, or an empty list when nothing has been written. The
    // text is decoded as Windows-1252, and the empty piece after the final line break is dropped:
    // "A", break, "B", break splits into three pieces but counts as two lines. Without that the
    // totals would be one above the multiples of 52.
    QStringList linhasPorta()
    {
        QFile f(porta);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList l = Codificacao::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        return l;
    }
};

// Counts the goods lines of one form by looking at indexes 18 to 30, where the goods area lies.
// The list must hold at least 31 lines, since at() does not accept an index past the end.
int linhasDeItem(const QStringList& forma)
{
    int n = 0;
    for (int i = 18; i < 31; ++i) n += forma.at(i).contains(QStringLiteral("CANETA AZUL")) ? 1 : 0;
    return n;
}

// A note of 25 goods lines takes three forms of 52 lines: 10, 10 and 5 goods, "#" runs in the
// totals of the first two, the discount and the totals on the third; the ESC/P codes and the
// columns of the form's layout; the instalments only on outgoing CFOPs.
TEST_F(LoteEmissao, FormularioDe52LinhasDezItensPorFolha)
{
    const int id = nota(QStringLiteral("000123"), 245, 25);
    // Makes the three values agree: 250 in goods less 5 of discount gives the note's 245. With
    // goods and note values different, the checks below can tell which total landed on which line.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORDESCONTO = 5, VALORMERCADORIAS = 250 WHERE ID_MOVIMENTO = ?"), {id});
    // Two receivables of 122,50 make up the 245 of the note.
    a.conta(cliente, id, 122.5);
    a.conta(cliente, id, 122.5);
    Opcoes o;
    o.hora = QTime(14, 35);
    // The second argument holds the observation lines, which are expected on the first two lines
    // of the form.
    const Nota n = EmissaoLoteNota::CarregaNota(id, {QStringLiteral("PEDIDO 77"), QStringLiteral("ENTREGA NA LOJA")});
    const QStringList l = Linhas(n, o);
    ASSERT_EQ(l.size(), 3 * 52);
    // The set-up codes share the first line with the first observation, so they take no line of
    // the 52. The closing 0x0F switches to condensed print, in which the wide columns are set.
    EXPECT_EQ(l.at(0), ESC + QStringLiteral("F") + ESC + QStringLiteral("P") + ESC + QStringLiteral("0") + QChar(0x0F) + QStringLiteral("PEDIDO 77"));
    EXPECT_EQ(l.at(1), QStringLiteral("ENTREGA NA LOJA"));
    // The "X" at index 97 marks an outgoing note. The number is printed between 0x12 and 0x0F,
    // that is, out of condensed print and back again, and without its first digit: 000123 becomes
    // 00123. The foot of the form shows all six digits.
    EXPECT_EQ(l.at(3), QString(97, ' ') + QStringLiteral("X") + QString(19, ' ') + QChar(0x12) + QStringLiteral("00123") + QChar(0x0F));
    EXPECT_EQ(l.at(7), QString(39, ' ') + QStringLiteral("VENDA DE MERCADORIA        5102 "));
    // The name starts at index 39 and fills 57 columns, which puts the CNPJ at 96. It was stored
    // as bare digits, so the punctuation comes from the code that builds the form.
    EXPECT_EQ(l.at(10), QString(39, ' ') + QStringLiteral("MERCADO CENTRAL LTDA").leftJustified(57) + QStringLiteral("11.222.333/0001-81  15/03/2024"));
    // Nothing stands to the right of the instalments on this line, so its length is the width of
    // the instalment block.
    EXPECT_EQ(l.at(11).size(), 36);
    EXPECT_TRUE(l.at(11).endsWith(QStringLiteral("    122,50")));
    EXPECT_EQ(l.at(12).mid(39, 46), QStringLiteral("AV AFONSO PENA 1500 SALA 2").leftJustified(46));
    EXPECT_EQ(l.at(14).right(5), QStringLiteral("14:35"));
    int formas[3];
    // Cuts the printout into its three forms so that each one is counted separately.
    for (int f = 0; f < 3; ++f) formas[f] = linhasDeItem(l.mid(f * 52, 52));
    EXPECT_EQ(formas[0], 10);
    EXPECT_EQ(formas[1], 10);
    EXPECT_EQ(formas[2], 5);
    // The goods line field by field: product id 8, description 61, nine blanks, quantity 11, a gap
    // of 3, unit value 11, a gap of 3, total 15 and two closing blanks. Text is aligned left and
    // money right, so the quantity starts at index 78.
    EXPECT_EQ(l.at(18), QStringLiteral("%1").arg(n.itens.first().idMercadoria).leftJustified(8) + QStringLiteral("CANETA AZUL").leftJustified(61) +
                            QString(5 + 2 + 2, ' ') + QStringLiteral("1").leftJustified(11) + QString(3, ' ') + QStringLiteral("10,00").rightJustified(11) +
                            QString(3, ' ') + QStringLiteral("10,00").rightJustified(15) + QStringLiteral("  "));
    // Five runs with two blanks between them: 13 + 14 + 14 + 16 + 14 plus four gaps makes 79
    // columns. The same string is expected on both totals lines, 38 and 40 of the form.
    const QString cerquilhas = QString(13, '#') + "  " + QString(14, '#') + "  " + QString(14, '#') + "  " + QString(16, '#') + "  " + QString(14, '#');
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(l.at(f * 52 + 38), cerquilhas);
        EXPECT_EQ(l.at(f * 52 + 40), cerquilhas);
    }
    // Start of the third form. Its five goods lines take 18 to 22, so the blank line falls on 23
    // and the discount on 24.
    const int u = 2 * 52;
    EXPECT_EQ(l.at(u + 23), QStringLiteral(" "));   // five goods lines: a blank line before the discount
    EXPECT_EQ(l.at(u + 24), QStringLiteral("DESCONTO PROMOCIONAL: 5,00"));
    EXPECT_TRUE(l.at(u + 38).endsWith(QStringLiteral("250,00")));
    EXPECT_TRUE(l.at(u + 40).endsWith(QStringLiteral("245,00")));
    EXPECT_TRUE(l.at(u + 47).endsWith(QString(63, ' ') + QStringLiteral("000123")));
    // The instalments go on from form to form: two receivables fill the first form only.
    EXPECT_EQ(l.at(52 + 11), QString());
    EXPECT_EQ(l.at(52 + 12).left(39), QString(39, ' '));

    // An incoming CFOP: the X at column 106, no instalments; six services lengthen the form.
    const int entrada = nota(QStringLiteral("000124"), 100, 0, QStringLiteral("E"), cfop1102);
    // This receivable is there to be left out: were the note without one, the empty instalment
    // line checked below would prove nothing.
    a.conta(cliente, entrada, 100);
    const int servico = a.sys.NovoCodigo(QStringLiteral("CODENSSERVICO"));
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME) VALUES (?, 'INSTALACAO')"), {servico});
    // Six services of 50 at quantity 1 total 300, and the 5% rate gives 15 of ISS. Both figures
    // are checked on the services' total line.
    for (int i = 0; i < 6; ++i)
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, VALOR, QUANTIDADE, ALIQUOTAISS) "
                                 "VALUES (?, ?, ?, 50, 1, 5)"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS")), entrada, servico});
    const QStringList e = Linhas(EmissaoLoteNota::CarregaNota(entrada, {}), o);
    // Two lines above the usual 52. The services start at 31, the six of them run to 36, and their
    // total line follows at 37.
    ASSERT_EQ(e.size(), 54);
    // Index 105 is column 106 counted from one; on an outgoing note the mark is at index 97.
    EXPECT_EQ(e.at(3).indexOf(QLatin1Char('X')), 105);
    EXPECT_EQ(e.at(11), QString());
    EXPECT_EQ(e.at(31), QStringLiteral("1          UND  INSTALACAO") + QString(71 - 10, ' ') + QStringLiteral("50,00").rightJustified(16) + "    " +
                            QStringLiteral("50,00").rightJustified(15));
    EXPECT_EQ(e.at(37), QString(65, ' ') + QStringLiteral("300,00").rightJustified(18) + "   " + QStringLiteral("5").rightJustified(4) + " " +
                            QStringLiteral("15,00").rightJustified(11) + "  " + QStringLiteral("300,00").rightJustified(17));
}

// From the menu: the numbered notes marked "EMITIR" print in list order (a note at "N" between
// them is passed over), each is marked "J"; then the month's pending notes, announced with the
// next number, are numbered in print order with it.
TEST_F(LoteEmissao, JanelaImprimeOLoteENumeraAsPendentes)
{
    TdmCLF clf;
    TDMNFE nfe;
    const int n1 = nota(QStringLiteral("000101"), 100, 1);
    const int naoEmitir = nota(QStringLiteral("000102"), 50, 1, QStringLiteral("N"));
    // Twenty-five goods lines make this note take three forms, so the first run covers both a
    // single-form note and one that spans several.
    const int n3 = nota(QStringLiteral("000103"), 250, 25);
    const int pendente = nota(QStringLiteral("PENDENTE"), 80, 3);
    // Pending as well, but issued in April: it must stay out of the March view and keep its
    // missing number.
    const int outroMes = nota(QStringLiteral("PENDENTE"), 90, 1, QStringLiteral("E"), 0, QDate(2024, 4, 2));
    // Reads the coming number without using it up, so the batch is still expected to hand out this
    // same value to the pending note.
    const int proximo = a.sys.PegaCodigo(EmissaoLoteNota::ContadorNumero);
    PrincipalTeste principal(a);
    // The script is registered before the menu entry is triggered, and it closes the window itself
    // at the end. The checks after the menu call therefore look at the finished state of both
    // runs.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Emissão de Nota Fiscal"));
        // The two pending notes are missing from this view, which lists the numbered ones.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Nº Nota")),
                  (QStringList{QStringLiteral("000101"), QStringLiteral("000102"), QStringLiteral("000103")}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Status")),
                  (QStringList{QStringLiteral("EMITIR"), QStringLiteral("NAO EMITIR"), QStringLiteral("EMITIR")}));
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("rbTodos"));
        // With 0 here the run is not cut short: both notes at "EMITIR" are expected to print.
        t.widget<QSpinBox>(QStringLiteral("speQte"))->setValue(0);
        // The choice is queued ahead of the click that raises the question. The other way round,
        // the dialog would come up with no answer waiting.
        a.dialogos.escolhe(1);   // Impressora
        t.clica(QStringLiteral("btnConfOrc"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Status")),
                  (QStringList{QStringLiteral("EMITIDA"), QStringLiteral("NAO EMITIR"), QStringLiteral("EMITIDA")}));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbImp")));

        // The pending notes of March 2024, by hand.
        t.clica(QStringLiteral("rbPendenteManual"));
        // Month and year as the mask takes them, digits only.
        t.digita(QStringLiteral("MEMesAno"), QStringLiteral("032024"));
        t.clica(QStringLiteral("BitBtn3"));
        // The single value 80,00 shows that the April note, worth 90,00, was left out.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Valor")), QStringList{QStringLiteral("80,00")});
        // Two answers for one run, queued in the order they are asked: yes to the announced
        // number, then the printer.
        a.dialogos.responde(Dialogos::Resposta::Sim).escolhe(1);
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("rbSel"));
        t.clica(QStringLiteral("btnConfOrc"));
        // The note has its number by now and so no longer belongs to the pending view, which is
        // left empty.
        EXPECT_EQ(t.linhas(QStringLiteral("dbgLote")), 0);
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Emissão de Nota Fiscal")});
    EXPECT_EQ(status(n1), QStringLiteral("J"));
    EXPECT_EQ(status(naoEmitir), QStringLiteral("N"));
    EXPECT_EQ(status(n3), QStringLiteral("J"));
    EXPECT_EQ(status(pendente), QStringLiteral("J"));
    // Printing pads the number with zeros to six digits. The export to the municipal file does
    // not, as its own test shows.
    EXPECT_EQ(numero(pendente), QString::number(proximo).rightJustified(6, '0'));
    EXPECT_TRUE(a.dialogos.textos().join('|').contains(QStringLiteral("Próximo número: ") + QString::number(proximo).rightJustified(6, '0')));
    EXPECT_EQ(numero(outroMes), QStringLiteral("PENDENTE"));
    EXPECT_EQ(status(outroMes), QStringLiteral("E"));
    // Numbering also moves the issue date to today; the note was created with a date in March
    // 2024.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT DTEMISSAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {pendente}).toDate(), QDate::currentDate());
    // 1 + 3 forms of the first run, 1 of the second.
    const QStringList l = linhasPorta();
    // Both runs end up in the same file, the second after the first, so the pending note's form is
    // the fifth and starts at 4 * 52.
    ASSERT_EQ(l.size(), 5 * 52);
    EXPECT_TRUE(l.at(3).contains(QStringLiteral("00101")));
    // 00103 comes directly on the second form, which shows that 000102, at "NAO EMITIR", took no
    // paper.
    EXPECT_TRUE(l.at(52 + 3).contains(QStringLiteral("00103")));
    EXPECT_TRUE(l.at(4 * 52 + 47).endsWith(QString::number(proximo).rightJustified(6, '0')));
}

// A printout that cannot go out leaves everything as it was: the pending note unnumbered and at
// "EMITIR", and its number the next one drawn.
TEST_F(LoteEmissao, FalhaNaImpressaoNaoGastaONumero)
{
    const int pendente = nota(QStringLiteral("PENDENTE"), 80, 2);
    const int numerada = nota(QStringLiteral("000200"), 80, 2);
    Portas::defineDestino(QStringLiteral("LPT1"), a.pastaPrograma.path());   // a folder: the port cannot be written
    const int proximo = a.sys.PegaCodigo(EmissaoLoteNota::ContadorNumero);
    EmissaoLoteNota::Pedido p;
    // The pending note comes first, so it is the one whose number would be lost if it were taken
    // before the printout succeeds. The numbered note behind it must keep its status too.
    p.notas = {{pendente, QStringLiteral("EMITIR")}, {numerada, QStringLiteral("EMITIR")}};
    EXPECT_THROW(EmissaoLoteNota::ImprimeLote(p, QStringLiteral("LPT1")), std::runtime_error);
    EXPECT_EQ(numero(pendente), QStringLiteral("PENDENTE"));
    EXPECT_EQ(status(pendente), QStringLiteral("E"));
    EXPECT_EQ(status(numerada), QStringLiteral("E"));
    // Draws the number for real: had the failed run used it, this call would return a later one.
    EXPECT_EQ(a.sys.NovoCodigo(EmissaoLoteNota::ContadorNumero), proximo);

    // "Apenas o Cliente Selecionado" on a note that is not to be emitted prints nothing.
    p.apenasUma = true;
    // The request says "EMITIDA" while the table still has this note at E, so the refusal is
    // decided by the status carried in the request.
    p.notas = {{numerada, QStringLiteral("EMITIDA")}};
    // The message is compared because the port is still the folder set above: a printing failure
    // would also throw a std::runtime_error, and EXPECT_THROW could not tell the two apart.
    try {
        EmissaoLoteNota::ImprimeLote(p, QStringLiteral("LPT1"));
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Status da Nota diferente de \"EMITIR\"!"));
    }
}

// The municipal file: header, one record per "EMITIR" note with its value in centavos, the trailer
// with count and totals; the limit stops the run; a pending note is numbered without zeros; a bad
// CEP stops it with nothing written and nothing numbered.
TEST_F(LoteEmissao, ArquivoNFELoteComRodape)
{
    a.executa(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (RAZAO, CNPJ, INSCMUNICIPAL) VALUES ('LOJA', '11222333000181', '3120450016')"));
    const int n1 = nota(QStringLiteral("PENDENTE"), 100);
    const int j = nota(QStringLiteral("000300"), 70, 0, QStringLiteral("J"));
    const int n2 = nota(QStringLiteral("000301"), 250.5);
    const int n3 = nota(QStringLiteral("000302"), 1000);
    // The counter row holds the next number itself: with 124 stored, the first pending note is
    // numbered 124.
    a.executa(QStringLiteral("INSERT INTO SYS_ID (CAMPO, VALOR) VALUES (?, 124)"), {EmissaoLoteNota::ContadorNumero});
    // A Windows path, as the program uses it. The check on the folder's contents passes it through
    // Caminhos::mapeia to find the real place on disk.
    const QString pasta = QStringLiteral("C:\\Corvane_Software\\Temp");
    // The date is an argument of the export, so the file name and the header can be compared with
    // fixed text.
    const QDate hoje(2026, 12, 15);
    EmissaoLoteNota::Pedido p;
    // The note at "EMITIDA" stands between two that are to go out. It must give no record and must
    // not use up the limit set further down.
    p.notas = {{n1, QStringLiteral("EMITIR")}, {j, QStringLiteral("EMITIDA")}, {n2, QStringLiteral("EMITIR")}, {n3, QStringLiteral("EMITIR")}};

    // A CEP that is not a number: no file, nothing changed.
    const int ruim = clienteJ(QStringLiteral("CLIENTE SEM CEP"), QStringLiteral("11444777000161"), cidade, QStringLiteral("30A1001"));
    const int n4 = nota(QStringLiteral("PENDENTE"), 10, 0, QStringLiteral("E"), 0, QDate(2024, 3, 15), ruim);
    EmissaoLoteNota::Pedido comRuim = p;
    // The bad note goes last, behind three that could be exported, so the checks show that the
    // earlier ones are not kept either: no file and no number. `p` itself stays unchanged for the
    // runs that follow.
    comRuim.notas << EmissaoLoteNota::NotaLote{n4, QStringLiteral("EMITIR")};
    EXPECT_THROW(EmissaoLoteNota::ExportaLote(comRuim, pasta, hoje), std::runtime_error);
    EXPECT_TRUE(QDir(Caminhos::mapeia(pasta)).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(numero(n1), QStringLiteral("PENDENTE"));
    EXPECT_EQ(status(n1), QStringLiteral("E"));

    // The limit counts records written, not entries looked at: n1 and n2 go out although the note
    // at "EMITIDA" lies between them, and n3 stays at E.
    p.limite = 2;
    EmissaoLoteNota::Resultado r = EmissaoLoteNota::ExportaLote(p, pasta, hoje);
    EXPECT_EQ(r.registros, 2);
    EXPECT_EQ(status(n3), QStringLiteral("E"));
    EXPECT_EQ(numero(n1), QStringLiteral("124"));

    p.limite = 0;
    // Puts the two exported notes back to E, so that the second run writes all three. Their
    // numbers stay, and n1 is no longer pending.
    a.executa(QStringLiteral("UPDATE ENS_LOTENOTA SET STATUS = 'E' WHERE ID_MOVIMENTO IN (?, ?)"), {n1, n2});
    r = EmissaoLoteNota::ExportaLote(p, pasta, hoje);
    // Two runs with the same date must not share a name.
    EXPECT_TRUE(r.arquivo.endsWith(QStringLiteral("NFE_LOTE20261215-2.txt")));   // the first file of the day is kept
    QFile f(r.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A blank line separates the records. Latin-1 gives one character per byte, so the offsets
    // below are byte positions in the file.
    const QStringList reg = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(reg.size(), 5);
    // Header: the record type 1, the name padded to 12, the municipal registration padded with
    // zeros to 15, three fixed digits, and the date as year, month and day.
    EXPECT_EQ(reg.at(0), QStringLiteral("1NFE_LOTE    00000312045001603020261215"));
    // Values in centavos, 15 digits: 250,50 becomes 25050 with zeros in front.
    const QStringList valores{QStringLiteral("000000000010000"), QStringLiteral("000000000025050"), QStringLiteral("000000000100000")};
    const QList<int> ids{n1, n2, n3};
    for (int i = 0; i < 3; ++i) {
        const QString d = reg.at(i + 1);
        EXPECT_EQ(d.left(1), QStringLiteral("2"));
        // The record carries the note's internal id, not its printed number, in 12 digits.
        EXPECT_EQ(d.mid(1, 12), QString::number(ids.at(i)).rightJustified(12, '0'));
        EXPECT_EQ(d.mid(13, 9), QStringLiteral("10001102T"));
        EXPECT_EQ(d.mid(22, 15), valores.at(i));
        EXPECT_EQ(d.mid(37, 15), valores.at(i));
        EXPECT_EQ(d.mid(52, 3), QStringLiteral("500"));
        // The CNPJ fills 14 of the field's 15 positions; the blank after it has to be there for
        // the next fields to keep their places.
        EXPECT_EQ(d.mid(160, 15), QStringLiteral("11222333000181 "));
        EXPECT_EQ(d.mid(205, 100).trimmed(), QStringLiteral("MERCADO CENTRAL LTDA"));
        // The name ends at 305 and fields of 50, 10, 30 and 30 follow it, so the city code starts
        // at 425. State and CEP come right after its seven digits, at 432.
        EXPECT_EQ(d.mid(305 + 50 + 10 + 30 + 30, 7), QStringLiteral("3106200"));
        EXPECT_EQ(d.mid(305 + 50 + 10 + 30 + 30 + 7, 2 + 8), QStringLiteral("MG30110010"));
        EXPECT_TRUE(d.endsWith(QStringLiteral("BENSPEDIDO 77")));
    }
    // Trailer: type 9, the count in 10 digits and the total twice in 15. The sum is 10000 + 25050
    // + 100000 = 135050 centavos, so the note that was passed over does not enter it.
    EXPECT_EQ(reg.at(4), QStringLiteral("9") + QStringLiteral("0000000003") + QStringLiteral("000000000135050") + QStringLiteral("000000000135050"));
}

// The four model layouts: pages by items per page (none on layouts 1 and 3 without goods), the
// totals on the last page and "#" runs on the others, the discount right under a full page.
TEST_F(LoteEmissao, QuatroModelosDeFormulario)
{
    Nota n;
    n.numero = QStringLiteral("000777");
    n.cfop = QStringLiteral("5102");
    // Goods and note get the same value, one that no goods line has, so counting "1.234,00" in the
    // text counts the printed totals.
    n.valorNota = Currency(1234);
    n.valorMercadorias = Currency(1234);
    Opcoes o;
    o.hora = QTime(9, 5);
    // Works on a copy, so the goods of one case do not pile up on the next.
    auto itens = [&](int q) {
        Nota c = n;
        for (int i = 0; i < q; ++i) {
            Item it;
            it.idMercadoria = i + 1;
            it.quantidade = 1;
            it.unitario = it.total = Currency(10);
            it.descricao = QStringLiteral("ITEM");
            it.cst = QStringLiteral("000");
            it.unidade = QStringLiteral("UN");
            c.itens << it;
        }
        return c;
    };
    // layout, items, pages, lines (ESC 2 line included)
    const struct {
        // The line counts follow from the page heights of 87, 86, 86 and 66 lines plus the closing
        // one: layout 1 with 38 goods needs two pages, 2 * 87 + 1 = 175. For each layout one case
        // fills a page exactly and the next goes one item over.
        int modelo, itens, paginas, linhas;
    } casos[] = {{1, 0, 0, 1}, {1, 1, 1, 88},  {1, 37, 1, 88},  {1, 38, 2, 175}, {2, 0, 1, 87},  {2, 26, 1, 87}, {2, 27, 2, 173},
                 {3, 0, 0, 1}, {3, 33, 1, 87}, {3, 34, 2, 173}, {4, 0, 1, 67},   {4, 16, 1, 67}, {4, 17, 2, 133}};
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("modelo %1, %2 itens").arg(c.modelo).arg(c.itens).toStdString());
        const Nota nota = itens(c.itens);
        const QStringList l = LayoutsNotaFiscal::Linhas(c.modelo, nota, o);
        EXPECT_EQ(LayoutsNotaFiscal::Paginas(c.modelo, nota), c.paginas);
        EXPECT_EQ(l.size(), c.linhas);
        EXPECT_EQ(l.last(), ESC + QStringLiteral("2"));
        const QString todo = l.join('\n');
        // Two however many pages there are, since earlier pages have "#" runs in the place of the
        // totals; none when no page is printed.
        EXPECT_EQ(todo.count(QStringLiteral("1.234,00")), c.paginas > 0 ? 2 : 0);
        EXPECT_EQ(todo.count(QString(13, '#')) > 0, c.paginas > 1);
    }
    // Layout 1: 36 goods lines and a discount: the discount on the next line, no blank between.
    Nota d = itens(36);
    d.valorDesconto = Currency(5);
    QStringList l = LayoutsNotaFiscal::Linhas(1, d, o);
    // Goods lines of layout 1 start with eight blanks, which the pattern asks for; the last match
    // is the last goods line.
    const int ultimoItem = int(l.lastIndexOf(QRegularExpression(QStringLiteral(" {8}.*ITEM.*"))));
    // The 22 blanks are the margin of 8 plus the code's 14 columns, so the text starts where the
    // descriptions do.
    EXPECT_EQ(l.at(ultimoItem + 1), QString(22, ' ') + QChar(0x12) + QStringLiteral("DESCONTO PROMOCIONAL: 5,00"));
    // Layout 4 without a carrier prints "O PROPRIO"; an "F" recipient shows the RG on 3 and 4 only.
    Nota f = itens(1);
    f.pessoa = QStringLiteral("F");
    f.rg = QStringLiteral("MG1234567");
    f.orgaoExpedidor = QStringLiteral("SSP");
    f.inscricaoEstadual = QStringLiteral("ISENTO");
    EXPECT_TRUE(LayoutsNotaFiscal::Linhas(4, f, o).join('\n').contains(ESC + QChar(0x0F) + QStringLiteral("O PROPRIO")));
    for (int m : {1, 2, 3, 4})
        EXPECT_EQ(LayoutsNotaFiscal::Linhas(m, f, o).join('\n').contains(QStringLiteral("RG: MG1234567 SSP")), m >= 3) << m;
}

// The boxes of each printed form where its layout puts them: the number at the top and at the foot,
// the direction's "X", the goods line of layout 1 column by column; an incoming CFOP moves the "X".
TEST_F(LoteEmissao, ModelosNasPosicoesDosFormularios)
{
    Nota n;
    n.numero = QStringLiteral("000777");
    n.cfop = QStringLiteral("5102");
    Item it;
    it.idMercadoria = 1;
    it.quantidade = 2;
    it.unitario = Currency(10);
    it.total = Currency(20);
    it.descricao = QStringLiteral("CANETA AZUL");
    it.cst = QStringLiteral("000");
    it.unidade = QStringLiteral("UN");
    n.itens << it;
    const QString esc0 = ESC + QLatin1Char('0'), escE = ESC + QLatin1Char('E'), escF = ESC + QLatin1Char('F');
    // The number at the top carries the line spacing code as well as bold, while the one at the
    // foot, built by pe(), has bold alone.
    const auto cabeca = [&](int brancos) { return esc0 + escE + QString(brancos, ' ') + n.numero + escF; };
    const auto pe = [&](int brancos) { return escE + QString(brancos, ' ') + n.numero + escF; };
    const auto x = [](int brancos) { return QString(brancos, ' ') + QLatin1Char('X'); };
    const struct {
        // The marks are whole lines, since contains() on a list compares complete entries. On
        // layout 4 the "X" shares its line with the number, so both marks there include it,
        // starting at index 71.
        int modelo;
        QStringList topo;       // the first lines of the page
        QString marcaSaida, marcaEntrada;
        QString rodape;
    } casos[] = {
        {1, {cabeca(67), x(50)}, x(50), x(59), pe(67)},
        {2, {QStringLiteral(" "), cabeca(67), x(54)}, x(54), x(61), pe(70)},
        {3, {cabeca(73), QStringLiteral(" "), x(53)}, x(53), x(65), pe(73)},
        {4, {QStringLiteral(" "), esc0, x(53).leftJustified(71, ' ') + n.numero}, x(53).leftJustified(71, ' ') + n.numero,
         x(60).leftJustified(71, ' ') + n.numero, pe(73)},
    };
    Opcoes o;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        const QStringList l = LayoutsNotaFiscal::Linhas(c.modelo, n, o);
        // Compares the opening lines in order, so a blank line too many at the top is caught as
        // well as a shifted column.
        EXPECT_EQ(l.mid(0, c.topo.size()), c.topo);
        EXPECT_TRUE(l.contains(c.rodape));
        Nota entrada = n;
        // Nothing but the CFOP changes, so the "X" moves because of it.
        entrada.cfop = QStringLiteral("1102");
        const QStringList e = LayoutsNotaFiscal::Linhas(c.modelo, entrada, o);
        EXPECT_TRUE(e.contains(c.marcaEntrada));
        EXPECT_FALSE(e.contains(c.marcaSaida));
    }
    // Layout 1's goods line: b 8, code 14, description 58, CST 6, unit 2, b 2, quantity 7, unit value
    // 12, b 2, total 12, b 2.
    const QStringList l1 = LayoutsNotaFiscal::Linhas(1, n, o);
    // indexOf() gives -1 when no line matches; the assertion below ends the test before that could
    // be used as an index.
    const int i = int(l1.indexOf(QRegularExpression(QStringLiteral(".*CANETA AZUL.*"))));
    ASSERT_GE(i, 0);
    const QString item = l1.at(i);
    // The offsets are running sums of the widths above: 8 + 14 puts the description at 22, then
    // CST at 80, unit at 86, quantity at 90, unit value at 97 and, past a gap of 2, the total at
    // 111.
    EXPECT_EQ(item.mid(0, 8), QString(8, ' '));
    EXPECT_EQ(item.mid(22, 58).trimmed(), QStringLiteral("CANETA AZUL"));
    EXPECT_EQ(item.mid(80, 6).trimmed(), QStringLiteral("000"));
    EXPECT_EQ(item.mid(86, 2), QStringLiteral("UN"));
    EXPECT_EQ(item.mid(90, 7).trimmed(), QStringLiteral("2"));
    EXPECT_EQ(item.mid(97, 12), QStringLiteral("10,00").rightJustified(12, ' '));
    EXPECT_EQ(item.mid(111, 12), QStringLiteral("20,00").rightJustified(12, ' '));
}

// Whole printouts of the four model layouts, byte for byte, against pages built here line by
// line from the forms' position table: no goods (layouts 1 and 3 print no page), one item, a
// page filled to its last item line, and a page plus one (the first page's totals as "#" runs).
namespace gabarito {

// Condensed print on and off. The layouts switch to the first for the wide text columns and back
// with the second before the totals.
const QString SI(QChar(0x0F)), DC2(QChar(0x12));
QString B(int n) { return QString(n, QLatin1Char(' ')); }
// Cuts text longer than its column, so the fields after it keep their places.
QString P(const QString& t, int w) { return t.left(w).leftJustified(w, QLatin1Char(' ')); }
// Unlike P, this does not cut: a value wider than its column would push the rest of the line to
// the right.
QString R(const QString& t, int w) { return t.rightJustified(w, QLatin1Char(' ')); }
QString H(int w) { return QString(w, QLatin1Char('#')); }
// A blank line of the form is one space, not an empty string. The comparison is byte for byte, so
// the difference counts.
void brancos(QStringList& l, int n)
{
    for (int i = 0; i < n; ++i) l << B(1);
}

// The fixture's values as the form shows them.
const QString Num = QStringLiteral("000777"), Nat = QStringLiteral("VENDA DE MERCADORIA"), Cfop = QStringLiteral("5102");
// The CNPJ is written here with its punctuation, while the test hands over bare digits; the
// carrier's, further down, is expected without any.
const QString Nome = QStringLiteral("MERCADO CENTRAL LTDA"), Cnpj = QStringLiteral("11.222.333/0001-81"), Data = QStringLiteral("15/12/2026");
const QString Rua = QStringLiteral("AV AFONSO PENA 1500"), Bairro = QStringLiteral("CENTRO"), Cep = QStringLiteral("30110-010");
const QString Cidade = QStringLiteral("BELO HORIZONTE"), Fone = QStringLiteral("3133334444"), Uf = QStringLiteral("MG");
const QString Ie = QStringLiteral("0622222220011"), Hora = QStringLiteral("14:30");
const QString Transp = QStringLiteral("TRANSPORTES RAPIDO"), Frete = QStringLiteral("1"), Placa = QStringLiteral("ABC1234");
const QString CnpjT = QStringLiteral("33444555000166"), IeT = QStringLiteral("1234567890"), RuaT = QStringLiteral("RUA A 10 SALA 2");
const QString CidadeT = QStringLiteral("CONTAGEM"), UfT = QStringLiteral("MG");
// Volumes, kind, brand, numbering, gross weight and net weight; pagina() picks them by index in
// this order.
const QStringList Vol{QStringLiteral("3"), QStringLiteral("CAIXA"), QStringLiteral("ACME"), QStringLiteral("1 A 3"), QStringLiteral("30"),
                      QStringLiteral("28")};
const QString Obs = QStringLiteral("PEDIDO 123");
// base ICM, ICM, base ST, ST, goods; freight, insurance, other, IPI, note
const QStringList Impostos{QStringLiteral("100,00"), QStringLiteral("18,00"), QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("1.234,50")};
// The note's 1.244,50 is the goods' 1.234,50 plus 10,00 of freight. The fifth entry of each list
// is the one layout 4 prints.
const QStringList Despesas{QStringLiteral("10,00"), QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("1.244,50")};

// The goods line of each layout. Layout 1 shows the standard code, layout 2 the code filled with
// zeros to six digits, layouts 3 and 4 the plain number. Layout 2 aligns the quantity right where
// the others align it left, and layout 4 ends in blanks where the others print the rate.
QString item(int m)
{
    const QString d = QStringLiteral("CANETA AZUL");
    switch (m) {
    case 1:
        return B(8) + P(QStringLiteral("7891000100103"), 14) + P(d, 58) + P(QStringLiteral("000"), 6) + P(QStringLiteral("UN"), 2) + B(2) +
               P(QStringLiteral("2"), 7) + R(QStringLiteral("10,00"), 12) + B(2) + R(QStringLiteral("20,00"), 12) + B(2) + QStringLiteral("18");
    case 2:
        return P(QStringLiteral("000007"), 11) + P(d, 69) + P(QStringLiteral("000"), 5) + P(QStringLiteral("UN"), 2) + B(1) + R(QStringLiteral("2"), 7) +
               B(3) + R(QStringLiteral("10,00"), 14) + B(3) + R(QStringLiteral("20,00"), 16) + B(3) + QStringLiteral("18");
    case 3:
        return P(QStringLiteral("7"), 14) + P(d, 64) + P(QStringLiteral("000"), 6) + P(QStringLiteral("UN"), 2) + B(4) + P(QStringLiteral("2"), 6) +
               R(QStringLiteral("10,00"), 11) + B(10) + R(QStringLiteral("20,00"), 13) + B(3) + QStringLiteral("18");
    default:
        return P(QStringLiteral("7"), 8) + P(d, 60) + QStringLiteral("0") + B(3) + P(QStringLiteral("000"), 5) + P(QStringLiteral("UN"), 2) + B(3) +
               P(QStringLiteral("2"), 6) + R(QStringLiteral("10,00"), 10) + B(2) + R(QStringLiteral("20,00"), 13) + B(3);
    }
}

// Five values right-aligned in their widths with two blanks between, or their "#" runs.
QString cinco(const QStringList& valores, const QList<int>& w, bool ultima)
{
    QStringList s;
    for (int i = 0; i < 5; ++i) s << (ultima ? R(valores.at(i), w.at(i)) : H(w.at(i)));
    return s.join(B(2));
}

// Builds one page from top to foot. `itens` is the number of goods on this page, and `ultima`
// chooses between the real totals and the "#" runs. Each section takes the same number of lines in
// either case, so a page has a fixed height (87, 86, 86 and 66 lines for layouts 1 to 4), and a
// line added to one section shifts all that is printed below it.
QStringList pagina(int m, int itens, bool ultima)
{
    QStringList l;
    const QString esc0 = ESC + QLatin1Char('0'), negrito = ESC + QLatin1Char('E'), fimNegrito = ESC + QLatin1Char('F');
    switch (m) {
    case 1: l << esc0 + negrito + B(67) + Num + fimNegrito << B(50) + QLatin1Char('X'); brancos(l, 3); break;
    case 2: l << B(1) << esc0 + negrito + B(67) + Num + fimNegrito << B(54) + QLatin1Char('X'); brancos(l, 3); break;
    case 3: l << esc0 + negrito + B(73) + Num + fimNegrito << B(1) << B(53) + QLatin1Char('X'); brancos(l, 5); break;
    case 4: l << B(1) << esc0 << P(B(53) + QLatin1Char('X'), 71) + Num; brancos(l, 3); break;
    }
    l << ESC + SI + B(1);
    // The CFOP lands at index 46, or 45 on layout 2. Layout 1 has its margin of nine blanks inside
    // the 40 columns, so the margin does not move the CFOP.
    l << (m == 1 ? P(B(9) + Nat, 40) : P(Nat, 40)) + B(m == 2 ? 5 : 6) + Cfop;
    brancos(l, 2);
    // The recipient takes five lines on each layout. Layout 1 prints the date once and the others
    // twice; the hour appears on layouts 2 and 3.
    switch (m) {
    case 1: l << P(B(9) + Nome, 84) + P(Cnpj, 32) + Data << B(1) << P(B(9) + Rua, 67) + P(Bairro, 31) + P(Cep, 18) << B(1)
              << P(B(9) + Cidade, 51) + P(Fone, 26) + P(Uf, 7) + P(Ie, 32);
        break;
    case 2: l << P(Nome, 89) + P(Cnpj, 32) + Data << B(1) << P(Rua, 75) + P(Bairro, 27) + B(2) + P(Cep, 17) + Data << B(1)
              << P(Cidade, 54) + P(Fone, 28) + P(Uf, 7) + P(Ie, 32) + Hora;
        break;
    case 3: l << P(Nome, 92) + P(Cnpj, 35) + Data << B(1) << P(Rua, 71) + P(Bairro, 32) + B(4) + P(Cep, 20) + Data << B(1)
              << P(Cidade, 47) + B(3) + P(Fone, 35) + P(Uf, 7) + P(Ie, 38) + Hora;
        break;
    case 4: l << P(Nome, 90) + P(Cnpj, 32) + Data << B(1) << P(Rua, 74) + P(Bairro, 29) + P(Cep, 19) + Data << B(1)
              << P(Cidade, 57) + P(Fone, 26) + P(Uf, 7) + P(Ie, 32);
        break;
    }
    brancos(l, m == 2 ? 4 : 3);
    for (int i = 0; i < itens; ++i) l << item(m);
    // Height of the goods area. It is larger than what fits on a page (37, 26, 33 and 16 items),
    // so even a full page ends in blank lines. Layout 4 with one item gets 1 + 16 lines, and the
    // totals stay in their place.
    const int bloco = m == 1 ? 39 : m == 2 ? 28 : m == 3 ? 35 : 17;
    brancos(l, bloco - itens);
    // Layout 2 has a block of seven lines of its own between goods and totals. Earlier pages leave
    // seven blank lines instead, to keep the height.
    if (m == 2) {
        if (ultima) {
            l << B(1) << P(QString(), 101) + R(QStringLiteral("0,00%"), 6) << B(1) << P(QString(), 112) + DC2 + R(QStringLiteral("0,00"), 14) + SI << B(1)
              << B(1) << P(QString(), 112) + DC2 + R(QStringLiteral("0,00"), 14);
        } else {
            brancos(l, 7);
        }
        brancos(l, 3);
    }
    switch (m) {
    case 1: l << DC2 + B(4) + cinco(Impostos, {13, 12, 12, 12, 13}, ultima) << B(1) << B(4) + cinco(Despesas, {13, 12, 12, 12, 13}, ultima); break;
    case 2: l << DC2 + cinco(Impostos, {14, 14, 14, 14, 14}, ultima) << B(1) << cinco(Despesas, {14, 14, 14, 14, 14}, ultima); break;
    case 3: l << DC2 + cinco(Impostos, {13, 14, 14, 16, 14}, ultima) << B(1) << cinco(Despesas, {13, 14, 14, 16, 14}, ultima); break;
    case 4:
        // Layout 4 prints just the goods and the note total, at index 65. Its other pages still
        // carry five runs, and the widths 13, 14, 14 and 14 with their gaps add up to 65, so the
        // last run covers the place of the total.
        if (ultima) {
            l << DC2 + B(65) + R(Impostos.at(4), 14) << B(1) << DC2 + B(65) + R(Despesas.at(4), 14);
        } else {
            const QString runs = H(13) + B(2) + H(14) + B(2) + H(14) + B(2) + H(14) + B(4) + H(14);
            l << DC2 + runs << B(1) << runs;
        }
        break;
    }
    brancos(l, m == 2 ? 3 : 2);
    // Carrier and volumes, back in condensed print. Layout 2 takes six lines here, with two blank
    // ones before the volumes, and the others five.
    switch (m) {
    case 1: l << ESC + SI + P(B(9) + Transp, 75) + P(Frete, 6) + P(Placa, 14) + P(UfT, 14) + P(CnpjT, 14) << B(1)
              << P(B(9) + RuaT, 65) + P(CidadeT, 29) + B(1) + P(UfT, 6) + P(IeT, 14) << B(1)
              << P(B(9) + Vol[0], 29) + P(Vol[1], 17) + P(Vol[2], 19) + P(Vol[3], 24) + P(Vol[4], 20) + P(Vol[5], 15);
        break;
    case 2: l << ESC + SI + P(Transp, 75) + P(Frete, 6) + P(Placa, 17) + P(UfT, 5) + P(CnpjT, 14) << B(1)
              << P(RuaT, 67) + P(CidadeT, 30) + B(1) + P(UfT, 5) + P(IeT, 14) << B(1) << B(1)
              << P(Vol[0], 32) + P(Vol[1], 13) + P(Vol[2], 22) + P(Vol[3], 20) + P(Vol[4], 16) + P(Vol[5], 15);
        break;
    case 3: l << ESC + SI + P(Transp, 83) + P(Frete, 6) + P(Placa, 16) + P(UfT, 6) + P(CnpjT, 14) << B(1)
              << P(RuaT, 71) + P(CidadeT, 33) + B(2) + P(UfT, 6) + P(IeT, 14) << B(1)
              << P(Vol[0], 18) + P(Vol[1], 32) + P(Vol[2], 25) + P(Vol[3], 23) + P(Vol[4], 25) + P(Vol[5], 15);
        break;
    case 4: l << ESC + SI + P(Transp, 80) + P(Frete, 6) + P(Placa, 16) + P(UfT, 6) + P(CnpjT, 14) << B(1)
              << P(RuaT, 71) + P(CidadeT, 29) + B(2) + P(UfT, 6) + P(IeT, 14) << B(1)
              << P(Vol[0], 23) + P(Vol[1], 25) + P(Vol[2], 22) + P(Vol[3], 23) + P(Vol[4], 25) + P(Vol[5], 15);
        break;
    }
    brancos(l, 2);
    l << (m == 1 ? B(9) + Obs : Obs) << DC2 + B(2);
    // One less than the height of this stretch, because the line with DC2 just added is its first.
    brancos(l, (m == 2 ? 10 : 12) - 1);
    l << negrito + B(m == 1 ? 67 : m == 2 ? 70 : 73) + Num + fimNegrito;
    brancos(l, m == 2 ? 3 : 5);
    return l;
}

// The whole printout as bytes. Goods are shared out page by page: layout 4 with 17 items gives (17
// + 15) / 16 = 2 pages, of 16 and 1. Without goods layouts 2 and 4 still print one page, while 1
// and 3 leave just the closing code.
QByteArray impressao(int m, int itens)
{
    // The capacities are written out again here instead of asking LayoutsNotaFiscal, so a change
    // in the program's own figures shows up as a difference.
    const int porPagina = m == 1 ? 37 : m == 2 ? 26 : m == 3 ? 33 : 16;
    const int paginas = itens == 0 ? (m == 2 || m == 4 ? 1 : 0) : (itens + porPagina - 1) / porPagina;
    QStringList l;
    for (int p = 0; p < paginas; ++p) l << pagina(m, std::min(porPagina, itens - p * porPagina), p == paginas - 1);
    l << ESC + QLatin1Char('2');
    // The last line ends with a break too, hence the addition after the join.
    return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

} // namespace gabarito

// The note is filled in memory with the values that gabarito prints. Fields kept apart in the
// note, such as street and number, or given without punctuation, such as the CNPJ, are joined or
// formatted by the code under test.
TEST_F(LoteEmissao, ModelosImpressosInteiros)
{
    Nota n;
    n.numero = gabarito::Num;
    n.cfop = gabarito::Cfop;
    n.natureza = gabarito::Nat;
    n.emissao = QDate(2026, 12, 15);
    n.nome = gabarito::Nome;
    n.pessoa = QStringLiteral("J");
    n.cpfCnpj = QStringLiteral("11222333000181");
    n.inscricaoEstadual = gabarito::Ie;
    n.rua = QStringLiteral("AV AFONSO PENA");
    n.numeroRua = QStringLiteral("1500");
    n.bairro = gabarito::Bairro;
    n.cep = gabarito::Cep;
    n.cidade = gabarito::Cidade;
    n.uf = gabarito::Uf;
    n.telefoneLista = gabarito::Fone;
    n.baseICM = Currency(100);
    n.valorICM = Currency(18);
    n.valorMercadorias = Currency::deDouble(1234.5);
    n.frete = Currency(10);
    n.valorNota = Currency::deDouble(1244.5);
    n.transportadora = gabarito::Transp;
    // Needed for the carrier's name to be expected: on layout 4 a note without a carrier prints "O
    // PROPRIO" instead.
    n.temTransportadora = true;
    n.tipoFrete = gabarito::Frete;
    n.placa = gabarito::Placa;
    n.cidadeTransporte = gabarito::CidadeT;
    n.ufTransporte = gabarito::UfT;
    n.cnpjTransportadora = gabarito::CnpjT;
    n.ieTransportadora = gabarito::IeT;
    n.ruaTransportadora = gabarito::RuaT;
    n.volumes = gabarito::Vol[0];
    n.especie = gabarito::Vol[1];
    n.marca = gabarito::Vol[2];
    n.numeracao = gabarito::Vol[3];
    n.pesoBruto = gabarito::Vol[4];
    n.pesoLiquido = gabarito::Vol[5];
    n.observacao = QStringList{gabarito::Obs};
    Item it;
    it.idMercadoria = 7;
    // Equal to the product id, so the expected "7" holds whichever of the two a layout prints.
    it.idCodigo = 7;
    it.codigoPadrao = QStringLiteral("7891000100103");
    it.descricao = QStringLiteral("CANETA AZUL");
    it.cst = QStringLiteral("000");
    it.unidade = QStringLiteral("UN");
    it.quantidade = 2;
    it.unitario = Currency(10);
    it.total = Currency(20);
    it.aliquota = 18;
    Opcoes o;
    o.hora = QTime(14, 30);
    for (int modelo = 1; modelo <= 4; ++modelo) {
        const int cheia = LayoutsNotaFiscal::ItensPorPagina(modelo);
        // The counts at which paging changes: on layout 4 these are 0, 1, 16 and 17.
        for (int itens : {0, 1, cheia, cheia + 1}) {
            SCOPED_TRACE(QStringLiteral("modelo %1, %2 itens").arg(modelo).arg(itens).toStdString());
            Nota c = n;
            for (int i = 0; i < itens; ++i) c.itens << it;
            const QByteArray obtido = Bytes(LayoutsNotaFiscal::Linhas(modelo, c, o));
            const QByteArray esperado = gabarito::impressao(modelo, itens);
            EXPECT_EQ(obtido, esperado);
            // A whole printout is hard to compare by eye, so the first differing line is reported
            // by its number, counted from one. If one output is just the beginning of the other,
            // no line is named and the failure above stands alone.
            if (obtido != esperado) {
                const QList<QByteArray> a = obtido.split('\n'), b = esperado.split('\n');
                for (int i = 0; i < std::min(a.size(), b.size()); ++i)
                    if (a[i] != b[i]) {
                        ADD_FAILURE() << "linha " << i + 1 << ":\n[" << a[i].toStdString() << "]\n[" << b[i].toStdString() << "]";
                        break;
                    }
            }
        }
    }
}

// The transport window's "Imprimir", installed by the program and reached as the user does (the
// outgoing notes' search from its menu, the note, its "Imprimir"): with GE_CODIGO_IMP_NF 5 the
// note prints on the 52-line form, untouched in the batch; with 3 on layout 3.
TEST_F(LoteEmissao, ImprimirDaJanelaDeTransporte)
{
    TdmCLF clf;
    TDMNFE nfe;
    // Dated today, as the script takes the first row of the search without entering a period.
    const int id = nota(QStringLiteral("000555"), 30, 3, QStringLiteral("E"), 0, QDate::currentDate());
    a.parametro(QStringLiteral("GE_NF_FORMULARIO"), QStringLiteral("SIM"));
    PrincipalTeste principal(a);
    for (const QString& modelo : {QStringLiteral("5"), QStringLiteral("3")}) {
        a.parametro(QStringLiteral("GE_CODIGO_IMP_NF"), modelo);
        // Output collects in the port file, so the first round's form has to go before the second
        // is measured.
        QFile::remove(porta);
        // Three windows open one inside the other. Each script registers the next one right before
        // the click that opens it, and the innermost closes first, which lets the outer scripts go
        // on to close theirs.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
            busca.clicaCelula(QStringLiteral("dbgBusca"), 0, QStringLiteral("Nº Nota"));
            a.dialogos.naJanela(Tela::roteiro([&](Tela& n) {
                Tela::processa();
                EXPECT_EQ(n.texto(QStringLiteral("dbeNumero")), QStringLiteral("000555"));
                a.dialogos.naJanela(Tela::roteiro([&](Tela& transporte) {
                    Tela::processa();
                    a.dialogos.escolhe(1);
                    transporte.clica(QStringLiteral("btnImprimirForm"));
                    transporte.janela()->close();
                }));
                n.clica(QStringLiteral("btnImprimir"));
                n.tecla(Qt::Key_Escape);
            }));
            busca.clica(QStringLiteral("btnVisualizar"));
            busca.clica(QStringLiteral("btnFechar"));
        }));
        principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Nota Fiscal de Saída")});
        const QStringList l = linhasPorta();
        if (modelo == QStringLiteral("5")) {
            EXPECT_EQ(l.size(), 52);
        } else {
            // One page of layout 3 is 86 lines, and the closing code adds one.
            EXPECT_EQ(l.size(), 87);
            EXPECT_EQ(l.first(), ESC + QStringLiteral("0") + ESC + QStringLiteral("E") + QString(73, ' ') + QStringLiteral("000555") + ESC + QStringLiteral("F"));
        }
    }
    // The note was printed twice from here and its batch entry still waits at E; printing through
    // the batch window would have marked it J.
    EXPECT_EQ(status(id), QStringLiteral("E"));
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Nota Fiscal emitida com sucesso!")));
}

// The batch list's own operations: the status cycle comes back to "E" after three turns,
// "Esvaziar" removes what is not "EMITIR", the month's pending view and the region filter.
// The list goes by the notes' numbers as they are now: a note renumbered after it entered the
// batch moves to its new place, and one numbered by printing leaves the pending view for the normal one.
TEST_F(LoteEmissao, ListaNaOrdemDosNumerosAtuais)
{
    const int n1 = nota(QStringLiteral("000501"), 10);
    nota(QStringLiteral("000502"), 20);
    const int pendente = nota(QStringLiteral("PENDENTE"), 30, 1);
    // Renumbered after it entered the batch. In order of entry it would still come first, but by
    // its present number it goes behind 000502.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000599' WHERE ID_MOVIMENTO = ?"), {n1});
    TformEstoqueLoteEmissaoNF janela;
    Tela t(&janela);
    janela.show();
    EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Nº Nota")), (QStringList{QStringLiteral("000502"), QStringLiteral("000599")}));

    EmissaoLoteNota::Pedido p;
    p.notas << EmissaoLoteNota::NotaLote{pendente, QStringLiteral("EMITIR")};
    // Prints past the open window, which has to read the tables again to notice. The two views
    // chosen next make it do so.
    EmissaoLoteNota::ImprimeLote(p, QStringLiteral("LPT1"));
    t.clica(QStringLiteral("rbPendenteManual"));
    t.digita(QStringLiteral("MEMesAno"), QStringLiteral("032024"));
    t.clica(QStringLiteral("BitBtn3"));
    EXPECT_EQ(t.linhas(QStringLiteral("dbgLote")), 0);
    t.clica(QStringLiteral("rbNormal"));
    QStringList esperado{QStringLiteral("000502"), QStringLiteral("000599"), numero(pendente)};
    // The new number comes from the counter, so its place in the list is not fixed here. With six
    // digits and zeros in front, sorting as text gives the numeric order.
    esperado.sort();
    EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Nº Nota")), esperado);
}

TEST_F(LoteEmissao, StatusEsvaziarEFiltros)
{
    const int n1 = nota(QStringLiteral("000401"), 10);
    const int n2 = nota(QStringLiteral("000402"), 20, 0, QStringLiteral("N"));
    // The client in the second city, whose note is the one the "rbFora" filter must find.
    const int fora = clienteJ(QStringLiteral("CLIENTE DE FORA"), QStringLiteral("11444777000161"), outraCidade, QStringLiteral("32000000"));
    const int n3 = nota(QStringLiteral("000403"), 30, 0, QStringLiteral("J"), 0, QDate(2024, 3, 15), fora);
    TformEstoqueLoteEmissaoNF janela;
    Tela t(&janela);
    janela.show();
    // The first row goes E, N, J and back to E. Ending at "EMITIR" matters for the rest of the
    // test: it is what keeps this note when the batch is emptied.
    for (const QString& esperado : {QStringLiteral("NAO EMITIR"), QStringLiteral("EMITIDA"), QStringLiteral("EMITIR")}) {
        t.clicaCelula(QStringLiteral("dbgLote"), 0, QStringLiteral("Nº Nota"), 2);
        EXPECT_EQ(t.celula(QStringLiteral("dbgLote"), 0, QStringLiteral("Status")), esperado);
    }
    t.clica(QStringLiteral("rbFora"));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Razão Social")), QStringList{QStringLiteral("CLIENTE DE FORA")});
    // Back to the full list of three before emptying, so that the note from inside the region at N
    // and the one from outside at J are both in view.
    t.clica(QStringLiteral("rbtodaregiao"));
    EXPECT_EQ(t.linhas(QStringLiteral("dbgLote")), 3);
    // The confirmation is answered in advance, since the click below raises it.
    a.dialogos.responde(Dialogos::Resposta::Sim);
    t.clica(QStringLiteral("btnEsvaziar"));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Nº Nota")), QStringList{QStringLiteral("000401")});
    EXPECT_EQ(status(n1), QStringLiteral("E"));
    // Emptying removes the batch entries of the two notes, while the notes themselves, counted
    // next, both remain.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_LOTENOTA WHERE ID_MOVIMENTO IN (?, ?)"), {n2, n3}).toInt(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO IN (?, ?)"), {n2, n3}).toInt(), 2);
}

} // namespace
