// The occupational-medicine service notes printed on the pre-printed form (pending notes numbered
// in print order) and sent to the municipality in the RPS batch file, on the real engine; the
// file's fields are checked against the positions of the municipal layout.
#include "framework/ExecutaSql.h"
#include "framework/MenuPrincipal.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"
#include "registers/clientes/dmCLF.h"
#include "stock/dmENS.h"
#include "tests/medicina/Clinica.h"
#include "tests/support/ImprimeQString.h"
#include "tests/support/Tela.h"
#include "verticals/occupational/NfseMedicina.h"
#include "verticals/occupational/NotasMedicina.h"
#include "verticals/occupational/formMedTrabLoteEmissaoNF.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace NfseMedicina;

namespace {

// Builds the print request from the whole batch view, sorted by NUMERO and then NOME. Pending
// notes share the same "PENDENTE" text as their number, so among them the name decides the order,
// and the order of this list is the order in which numbers are handed out. The limit is passed on
// untouched.
EmissaoLoteNota::Pedido todas(Clinica& c, int limite = 0)
{
    EmissaoLoteNota::Pedido p;
    // STATUS is trimmed so that blanks padding the column do not travel into the request and spoil
    // a comparison with "EMITIR".
    QSqlQuery q = ExecutaSql(c.m.a.db(), QStringLiteral("SELECT ID_MOVIMENTO, STATUS FROM VW_LOTENOTA ORDER BY NUMERO, NOME"));
    while (q.next()) p.notas << EmissaoLoteNota::NotaLote{q.value(0).toInt(), q.value(1).toString().trimmed()};
    p.limite = limite;
    return p;
}

// A field of a record by its position and length in the layout (positions from 1).
QString campo(const QString& registro, int posicao, int tamanho) { return registro.mid(posicao - 1, tamanho); }

} // namespace

TEST(NfseMedicina, RetencoesDoArquivo)
{
    // One row of the table: the amount, the tax regime code and three flags go in, the four taxes
    // are expected out. Amounts are kept as text and converted by Rs, so no binary fraction enters
    // the comparison.
    struct Caso {
        const char* nome;
        const char* valor;
        int crt;
        bool juridica, credito, reter;
        const char* ir;
        const char* csll;
        const char* pis;
        const char* cofins;
    };
    // The rates can be read from the third case: 1000,00 gives 15,00, 10,00, 6,50 and 30,00. At
    // 600,00 the IR is 9,00, dropped unless the contract asks for it. At 200,00 the other three
    // add up to 2,00 + 1,30 + 6,00 = 9,30 and are dropped, while the 6,50 of PIS in the third case
    // stays, so the 10,00 is not tested on PIS alone. Regime 1 and a natural person give zero even
    // with both flags set.
    for (const Caso& c : {Caso{"IR de 9,00 não passa de 10,00", "600.00", 3, true, false, false, "0", "0", "0", "0"},
                          Caso{"retenção pedida no contrato", "600.00", 3, true, false, true, "9.00", "0", "0", "0"},
                          Caso{"com crédito de ICMS", "1000.00", 2, true, true, false, "15.00", "10.00", "6.50", "30.00"},
                          Caso{"federais abaixo de 10,00", "200.00", 2, true, true, false, "0", "0", "0", "0"},
                          Caso{"Simples Nacional", "8000.00", 1, true, true, true, "0", "0", "0", "0"},
                          Caso{"pessoa física", "8000.00", 3, false, true, true, "0", "0", "0", "0"}}) {
        // The case name is streamed into each check because the six cases share these lines, and a
        // bare failure would not tell which one broke.
        const Retidos r = RetidosArquivo(Rs(c.valor), c.crt, c.juridica, c.credito, c.reter);
        EXPECT_EQ(r.ir, Rs(c.ir)) << c.nome;
        EXPECT_EQ(r.csll, Rs(c.csll)) << c.nome;
        EXPECT_EQ(r.pis, Rs(c.pis)) << c.nome;
        EXPECT_EQ(r.cofins, Rs(c.cofins)) << c.nome;
    }
}

TEST(NfseMedicina, ImpressaoNumeraPendentesNaOrdemEMontaAFolha)
{
    Clinica c;
    // ALFA and BRAVO differ in the last flag, which makes the municipality's tax be withheld for
    // ALFA. The two printed sheets are compared on that difference further down.
    const int retem = c.empresa(QStringLiteral("ALFA MINERAÇÃO"), QStringLiteral("11222333000181"), "S", "S");
    const int naoRetem = c.empresa(QStringLiteral("BRAVO LTDA"), QStringLiteral("44555666000199"), "S", "N");
    const int terceira = c.empresa(QStringLiteral("CHARLIE SA"), QStringLiteral("77888999000100"), "S", "N");
    for (int id : {retem, naoRetem, terceira}) c.parcela(id, "500.00");
    // The instalments become pending notes here. Printing works on the batch, so this has to come
    // before the request is built.
    NotasMedicina::Gera(QDate(2025, 4, 1), QDate(2025, 4, 30));
    c.m.a.sys.MudaValorParametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));
    // The number is read before printing and the expected numbers are built from it, so the test
    // does not depend on where the counter starts. Reading does not use it up: ALFA is expected to
    // receive this very number and BRAVO the one after.
    const int proximo = c.m.a.sys.PegaCodigo(EmissaoLoteNota::ContadorNumero);

    const QString saida = c.m.pasta.filePath(QStringLiteral("impressora.txt"));
    // The port name is pointed at a file so that the printed bytes can be read back below. The
    // second call takes the file away again straight after printing, ahead of the first ASSERT,
    // which could leave the test early.
    Portas::defineDestino(QStringLiteral("LPT1"), saida);
    const EmissaoLoteNota::Resultado r = Imprime(todas(c, 2), QStringLiteral("LPT1"));
    Portas::defineDestino(QStringLiteral("LPT1"), QString());
    ASSERT_EQ(r.emitidas.size(), 2);
    EXPECT_EQ(r.linhas.size(), 72);
    // Consecutive numbers in print order (by name: ALFA then BRAVO); CHARLIE stays pending.
    EXPECT_EQ(c.m.texto(QStringLiteral("SELECT LIST(N, ' ') FROM (SELECT L.NOME || '=' || L.NUMERO || '/' || L.STATUS AS N FROM VW_LOTENOTA L "
                                       "ORDER BY L.NOME)")),
              QStringLiteral("ALFA MINERAÇÃO=%1/EMITIDA BRAVO LTDA=%2/EMITIDA CHARLIE SA=PENDENTE/EMITIR")
                  .arg(proximo, 6, 10, QLatin1Char('0'))
                  .arg(proximo + 1, 6, 10, QLatin1Char('0')));
    const QStringList a = r.linhas.mid(0, 36), b = r.linhas.mid(36, 36);
    // Indexes count from 0, so at(3) is the fourth line of the form. The number is zero-filled to
    // six digits and starts at column 65, after 64 blanks; a shift of one column would miss the
    // box on the pre-printed paper.
    EXPECT_EQ(a.at(3), QString(64, ' ') + QString::number(proximo).rightJustified(6, '0'));
    EXPECT_EQ(a.at(7), QString(65, ' ') + DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
    // Accents are dropped on the printed form: MINERAÇÃO comes out as MINERACAO, and SÃO as SAO on
    // the next line. The batch file in the next test keeps them.
    EXPECT_EQ(a.at(10), QStringLiteral("         ALFA MINERACAO"));
    EXPECT_EQ(a.at(11), QStringLiteral("         RUA SAO PAULO 120 SALA 2"));
    // The city fills 48 columns, 20 letters and 28 blanks here, after a margin of 9, which puts
    // the state at column 58 whatever the length of the name.
    EXPECT_EQ(a.at(12), QStringLiteral("         GOVERNADOR VALADARES") + QString(28, ' ') + QStringLiteral("MG     35010-000"));
    EXPECT_EQ(a.at(13), QStringLiteral("         11.222.333/0001-81") + QString(22, ' ') + QString(20, ' '));
    EXPECT_EQ(a.at(16), QStringLiteral("  1      MEDICINA E ENGENHARIA") + QString(26, ' ') + QStringLiteral("    500,00      500,00"));
    EXPECT_EQ(a.at(17), QStringLiteral(" "));
    // ISS withheld: the services total on line 27 and nothing after the observation on line 29.
    EXPECT_EQ(a.at(26), QStringLiteral("  ") + QString(64, ' ') + QStringLiteral("    500,00"));
    EXPECT_EQ(a.at(28).size(), 58);
    EXPECT_EQ(b.at(26), QStringLiteral("  ") + QString(64, ' ') + QStringLiteral("      0,00"));
    EXPECT_TRUE(b.at(28).endsWith(QStringLiteral("0,00          0,00"))) << b.at(28).toStdString();
    EXPECT_EQ(a.at(30).right(10), QStringLiteral("    490,00"));   // 500,00 less the ISS of 10,00
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds one CR LF for each of the 72 lines, the last one included, so the paper is
    // advanced by whole forms.
    EXPECT_EQ(f.readAll().count("\r\n"), 72);
}

TEST(NfseMedicina, ArquivoDoLoteSegueOLayoutEAjustaAParcelaUmaVez)
{
    Clinica c;
    c.m.a.executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, INSCMUNICIPAL) VALUES (1, '123456') MATCHING (ID_CONFIGURACAO)"));
    // Under regime 1 the table in the first test gives zero for every tax even when the contract
    // asks for withholding, so the 9,00 followed through this test needs the 3.
    c.m.a.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));
    // 600,00 with federal withholding asked by the contract: nothing withheld by the issue (its
    // company total is below 666,87), IR 9,00 reported and taken from the note's instalment.
    const int cliente = c.empresa(QStringLiteral("DELTA SERVIÇOS"), QStringLiteral("12345678000190"), "S", "N", Clinica::Cidade, "J", "S");
    const int conta = c.parcela(cliente, "600.00");
    NotasMedicina::Gera(QDate(2025, 4, 1), QDate(2025, 4, 30));
    // A carriage return is planted in the observation because it would break the line-based
    // record; the export is expected to turn it into a blank. ECHO's note does not exist yet, so
    // the statement reaches DELTA's note alone.
    c.m.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET OBSERVACAO = 'LINHA UM' || ASCII_CHAR(13) || 'LINHA DOIS'"));
    const int pendente = c.empresa(QStringLiteral("ECHO"), QStringLiteral("98765432000100"), "S", "N");
    c.parcela(pendente, "100.00", QDate(2025, 5, 10));
    NotasMedicina::Gera(QDate(2025, 5, 1), QDate(2025, 5, 31));
    const int mov = c.m.numero(QStringLiteral("SELECT ID_MOVIMENTO FROM TRB_CONTA_NOTA WHERE ID_CONTA = ?"), {conta});
    // Giving the note a number by hand spares the test a print run. ECHO's note keeps its pending
    // number, and that is the difference that later leaves it out of the file.
    c.m.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000123' WHERE ID_MOVIMENTO = ?"), {mov});
    // ECHO's note was the last one generated, so it holds the highest id. The same reasoning finds
    // FOXTROT's note further down.
    const int movPendente = c.m.numero(QStringLiteral("SELECT MAX(ID_MOVIMENTO) FROM ENS_MOVIMENTO"));

    // The export takes the day as a parameter, so a fixed date can be checked in the file name and
    // in the header record.
    const QDate hoje(2025, 4, 30);
    const Lote l = ExportaLote({mov, movPendente}, c.m.pasta.path(), hoje);
    EXPECT_EQ(QFileInfo(l.arquivo).fileName(), QStringLiteral("NFE_LOTE20250430.txt"));
    EXPECT_EQ(l.notas, 1);
    EXPECT_EQ(l.contasAjustadas, 1);
    QFile f(l.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = Codificacao::deWindows1252(f.readAll());
    const QStringList linhas = texto.split(QStringLiteral("\r\n"));
    // Splitting record, empty line, record, empty line, record, empty line yields six pieces plus
    // the empty one after the last CR LF.
    ASSERT_EQ(linhas.size(), 7);   // three records, each followed by an empty line, and the end
    EXPECT_EQ(linhas.at(0), QStringLiteral("1NFE_LOTE    000000000123456") + QStringLiteral("030") + QStringLiteral("20250430"));
    EXPECT_EQ(linhas.at(0).size(), 39);
    EXPECT_EQ(linhas.at(1), QString());
    const QString d = linhas.at(2);
    struct Campo {
        int posicao, tamanho;
        QString valor;
    };
    // Amounts are written in cents, zero-filled to 15 digits: 600,00 becomes 60000 and the IR of
    // 9,00 becomes 900 at position 116. Texts are left-justified and filled with blanks, as the
    // 14-digit CNPJ with one blank in its 15 places. The position is streamed to point at the
    // field that failed.
    for (const Campo& x : {Campo{1, 1, "2"}, Campo{2, 12, QString::number(mov).rightJustified(12, '0')}, Campo{14, 1, "1"},
                           Campo{15, 7, "0000408"}, Campo{22, 1, "T"}, Campo{23, 15, "000000000060000"}, Campo{38, 15, "000000000060000"},
                           Campo{53, 3, "300"}, Campo{56, 15, QString(15, '0')}, Campo{71, 15, QString(15, '0')},
                           Campo{86, 15, QString(15, '0')}, Campo{101, 15, QString(15, '0')}, Campo{116, 15, "000000000000900"},
                           Campo{131, 15, QString(15, '0')}, Campo{146, 15, QString(15, '0')}, Campo{161, 15, "12345678000190 "},
                           Campo{176, 30, QString(30, ' ')}, Campo{206, 100, QStringLiteral("DELTA SERVIÇOS").leftJustified(100)},
                           Campo{306, 50, QStringLiteral("RUA SÃO PAULO 120 SALA 2").leftJustified(50)}, Campo{356, 10, "120       "},
                           Campo{366, 30, QStringLiteral("SALA 2").leftJustified(30)}, Campo{396, 30, QString(30, ' ')},
                           Campo{426, 7, "3127701"}, Campo{433, 2, "MG"}, Campo{435, 8, "35010000"}, Campo{443, 100, QString(100, ' ')},
                           Campo{543, 7, "3127701"}})
        EXPECT_EQ(campo(d, x.posicao, x.tamanho), x.valor) << x.posicao;
    // The description starts at position 550 and has no fixed length, so it is read to the end of
    // the record. The service text and the observation are joined with nothing between them.
    EXPECT_EQ(d.mid(549), QStringLiteral("408 - SERV. PREST. EM MEDICINA E ENGENHARIA DO TRABALHOLINHA UM LINHA DOIS"));
    EXPECT_EQ(linhas.at(3), QString());
    // The trailer counts the one note written (the pending one is left out).
    EXPECT_EQ(linhas.at(4), QStringLiteral("9") + QStringLiteral("0000000001") + QStringLiteral("000000000060000") + QStringLiteral("000000000060000"));
    // 1 + 10 + 15 + 15: record type, count of notes and two totals.
    EXPECT_EQ(linhas.at(4).size(), 41);
    // The note's own instalment reduced by the IR, with its gross value kept, once.
    EXPECT_EQ(c.conta(conta), QStringLiteral("591.00|IR:9 CSLL:0 PIS:0 CONFINS:0|443.25 147.75|VALOR BRUTO=600.00T"));
    // The same note may be exported again, and its instalment must stay at 591,00 instead of
    // losing another 9,00 and falling to 582,00.
    EXPECT_EQ(ExportaLote({mov}, c.m.pasta.path(), hoje).contasAjustadas, 0);
    EXPECT_TRUE(c.conta(conta).startsWith(QStringLiteral("591.00|")));

    // A customer whose city has no IBGE code: refused, the day's file and the instalments as they were.
    const int sem = c.empresa(QStringLiteral("FOXTROT"), QStringLiteral("55444333000122"), "S", "N", Clinica::OutraCidade);
    c.parcela(sem, "700.00", QDate(2025, 6, 10));
    NotasMedicina::Gera(QDate(2025, 6, 1), QDate(2025, 6, 30));
    const int movSem = c.m.numero(QStringLiteral("SELECT MAX(ID_MOVIMENTO) FROM ENS_MOVIMENTO"));
    // The note needs a number, or it would be left out as pending and the missing city code would
    // not be reached.
    c.m.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000124' WHERE ID_MOVIMENTO = ?"), {movSem});
    // The bytes are taken in a lambda so that the file is closed again before the refused export
    // runs. They are compared with the file afterwards.
    const QByteArray antes = [&] {
        QFile g(l.arquivo);
        return g.open(QIODevice::ReadOnly) ? g.readAll() : QByteArray();
    }();
    // Reaching ADD_FAILURE means the export went through. The good note comes first in the list,
    // so the refusal has to happen before the day's file is touched, not when the second note's
    // turn comes.
    try {
        ExportaLote({mov, movSem}, c.m.pasta.path(), hoje);
        ADD_FAILURE();
    } catch (const ParcelaServico::Recusa& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Cidade do cliente: FOXTROT sem o código do IBGE. - IPATINGA"));
    }
    QFile g(l.arquivo);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), antes);
}

// The window from its menu item: the period's notes generated, one of them excluded for good,
// the status cycled, and the batch emptied of what is not "EMITIR".
TEST(NfseMedicina, JanelaDoMenuGeraEMantemOLote)
{
    Clinica c;
    TdmCLF clf;
    TdmENS ens;
    const int a = c.empresa(QStringLiteral("ALFA"), QStringLiteral("11222333000181"), "S", "S");
    const int b = c.empresa(QStringLiteral("BRAVO"), QStringLiteral("44555666000199"), "S", "N");
    const QDate hoje = DataServidor();
    c.parcela(a, "500.00", hoje);
    // The script does not set a period, so the dates hang on the server's day. Forty days is
    // longer than any month, which puts BRAVO's instalment in another month whatever today is, out
    // of the first generation.
    const int contaB = c.parcela(b, "300.00", hoje.addDays(40));
    // Answers are queued before the window opens and used in order: the first for the definitive
    // exclusion, the second for emptying the batch.
    c.m.a.dialogos.responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Sim);
    // The script only runs when the menu item further down opens the window. It captures by
    // reference, so the ids and the firm must still be alive then.
    c.m.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("Gerar Nota"));
        t.clica(QStringLiteral("btnConfirmaGerar"));
        EXPECT_EQ(t.texto(QStringLiteral("mmProcessamento")), QStringLiteral("ALFA"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Cliente")), QStringList{"ALFA"});
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Número")), QStringList{"PENDENTE"});
        // One instalment of another month, through "Incluir Nota".
        t.clica(QStringLiteral("Incluir Nota"));
        // Generating is blocked while a single note is being entered and allowed again once it is
        // saved.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnGerar")));
        t.digita(QStringLiteral("edtCliente"), QStringLiteral("BRAVO"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.linhas(QStringLiteral("dbgParcelas")), 1);
        EXPECT_EQ(t.texto(QStringLiteral("edtValor")), QStringLiteral("300,00"));
        t.clica(QStringLiteral("Salvar"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnGerar")));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Cliente")), (QStringList{"ALFA", "BRAVO"}));
        // Rows count from 0, so this is BRAVO. Its status turns to "NAO EMITIR", and that is why
        // emptying the batch removes it and keeps ALFA.
        t.clicaCelula(QStringLiteral("dbgLote"), 1, QStringLiteral("Cliente"));
        t.clica(QStringLiteral("Status"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Status")), (QStringList{"EMITIR", "NAO EMITIR"}));
        t.clica(QStringLiteral("Exclusão Definitiva"));
        t.clica(QStringLiteral("Esvaziar"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Cliente")), QStringList{"ALFA"});
        t.clica(QStringLiteral("Fechar"));
    }));
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("LotedeEmissaoMT1Click")));
    // The dialogs in the order they appeared: one success message for the period, one for the
    // single note, and then the two questions answered above.
    EXPECT_EQ(c.m.a.dialogos.textos(), (QStringList{"Nota(s) Gerada(s) com Sucesso!", "Nota(s) Gerada(s) com Sucesso!",
                                                    "Deseja excluir \"DEFINITIVAMENTE\" do banco de dados as notas \"PENDENTES\"?",
                                                    "Esta opção não exclui as notas abaixo do Cadastro de N.Fiscais,\rapenas esvazia o lote de emissão "
                                                    "de Notas após serem impressas.\r\rDeseja esvaziar o lote de boleta?"}));
    // Both pending notes excluded for good: their instalments may be invoiced again.
    EXPECT_EQ(c.m.numero(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE STATUS = 'E'")), 2);
    EXPECT_EQ(NotasMedicina::ParcelasAbertas(b).size(), 1);
    EXPECT_EQ(NotasMedicina::ParcelasAbertas(b).first().idConta, contaB);
}
