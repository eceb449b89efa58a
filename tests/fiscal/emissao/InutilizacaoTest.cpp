// Number voiding through the command monitor and the numbering check of stored XML files, as the
// user meets them: from the main menu, typing into the panel, clicking, reading what is shown.

#include "fiscal/issuing/formConferenciaXML.h"
#include "fiscal/issuing/formEmissaoNFE.h"
#include "fiscal/monitor/MonitorFiscal.h"
#include "platform/core/Espera.h"
#include "platform/windows/Caminhos.h"
#include "tests/fiscal/emissao/AmbienteEmissao.h"
#include "tests/fiscal/monitor/DocumentoTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"
#include "tests/support/ImprimeQString.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QFile>

namespace {

// The real monitor on the local test service answers while the window pauses for it.
struct MonitorRespondendo {
    // Declared before the monitor, so it is destroyed after it: the service it was configured with
    // outlives the monitor.
    ServicoSefaz servico{1200};
    std::unique_ptr<monitor::MonitorFiscal> monitor;
    // Keeps its text after the file has been consumed, and stays empty until a pause finds a
    // command file.
    QString comando;   // the last command file the program delivered
    // Keeps a reference to amb inside the hook, so the environment must be declared first and
    // outlive this object.
    explicit MonitorRespondendo(AmbienteEmissao& amb)
    {
        // The configuration comes before the construction, so the monitor already finds it in
        // place when its constructor runs.
        ConfiguraMotorTeste(Caminhos::mapeia(QStringLiteral("C:\\MonitorFiscalNF\\")), servico, amb.raiz.path());
        monitor = std::make_unique<monitor::MonitorFiscal>();
        // The hook captures this, so the object must stay at its address while the hook is
        // installed. The pause length is ignored: one pause gives the monitor one pass over its
        // input files.
        Espera::aoDormir([this, &amb](int) {
            // The monitor's own pauses must not start it again.
            static bool atendendo = false;
            // A pause made inside ProcessaEntradas lands here again and returns at once; without
            // the flag the hook would recurse.
            if (atendendo) return;
            atendendo = true;
            // The command is copied before the monitor gets its turn, so the test holds the text
            // exactly as the program wrote it, whatever the monitor then does with the file. With
            // no file present, the previous text is kept.
            if (QFile::exists(amb.local(QStringLiteral("ENTInutilizarNFe.txt")))) comando = amb.le(QStringLiteral("ENTInutilizarNFe.txt"));
            monitor->ProcessaEntradas();
            atendendo = false;
        });
    }
    // Puts an empty hook back, because the installed one refers to this object and to the
    // environment, and a later pause would use both after their end.
    ~MonitorRespondendo() { Espera::aoDormir({}); }
};

// Fills only justification, year and the range 700 to 701; model and series stay as the window set
// them. The year is typed over the window's own default, which differs from one window to another.
void preenche(Tela& t, const QString& justificativa)
{
    t.digita(QStringLiteral("edtJustificativaInutilizacao"), justificativa);
    t.digita(QStringLiteral("editAnoInutilizacao"), QStringLiteral("2026"));
    t.digita(QStringLiteral("editNumeroInicial"), QStringLiteral("700"));
    t.digita(QStringLiteral("editNumeroFinal"), QStringLiteral("701"));
}

} // namespace

// The script is registered before the menu call that opens the window, and the dialog texts are
// read after that call returns. The environment comes first because the monitor and the main
// window both use it.
TEST(InutilizacaoNumeros, ModuloEcfEnviaAoMonitorEMostraAResposta)
{
    AmbienteEmissao amb;
    MonitorRespondendo m(amb);
    PrincipalTeste principal(amb);
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Inutilizar"));
        EXPECT_EQ(t.texto(QStringLiteral("editAnoInutilizacao")), QStringLiteral("2021"));
        EXPECT_EQ(t.texto(QStringLiteral("editModeloInutilizacao")), QStringLiteral("55"));
        EXPECT_EQ(t.texto(QStringLiteral("editSerieInutilizacao")), QStringLiteral("1"));
        // Bad boxes are refused before anything reaches the monitor.
        preenche(t, QStringLiteral("curta"));
        // "curta" has 5 characters and the message checked at the end asks for 15, so the click
        // stops at this box and puts the focus on it.
        t.clica(QStringLiteral("Button4"));
        EXPECT_EQ(t.focado(), QStringLiteral("edtJustificativaInutilizacao"));
        preenche(t, QStringLiteral("Numeração pulada, falha (teste) do sistema"));
        // 699 is below the initial 700, so the justification now passes and the final number is
        // what gets refused.
        t.digita(QStringLiteral("editNumeroFinal"), QStringLiteral("699"));
        t.clica(QStringLiteral("Button4"));
        EXPECT_EQ(t.focado(), QStringLiteral("editNumeroFinal"));
        // The hook records any command file it meets during a pause; still empty here means that
        // neither refused click delivered one.
        EXPECT_TRUE(m.comando.isEmpty());

        t.digita(QStringLiteral("editNumeroFinal"), QStringLiteral("701"));
        t.clica(QStringLiteral("Button4"));
        // One line, the typed commas and brackets kept out of the argument list.
        EXPECT_EQ(m.comando, QStringLiteral("NFE.InutilizarNFe( 11222333000181, Numeração pulada falha teste do sistema, 2026, 55, 1, "
                                            "700, 701)\r\n"));
        // Status 102 is the tax authority's code for an accepted voiding, and the final number
        // shows that the answer belongs to this range.
        EXPECT_TRUE(t.texto(QStringLiteral("memoRetornoInutilizacao")).contains(QStringLiteral("CStat=102")));
        EXPECT_TRUE(t.texto(QStringLiteral("memoRetornoInutilizacao")).contains(QStringLiteral("NumeroFinal=701")));
        // After the answer the button has its caption back and is enabled, while the typed boxes
        // are blank, so another request starts from fresh input.
        EXPECT_EQ(t.texto(QStringLiteral("Button4")), QStringLiteral("Inutilizar"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Button4")));
        EXPECT_TRUE(t.texto(QStringLiteral("edtJustificativaInutilizacao")).isEmpty());
        EXPECT_TRUE(t.texto(QStringLiteral("editNumeroInicial")).isEmpty());
        t.clica(QStringLiteral("btnFecharInutilizacao"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Inutilizar")});
    const QStringList textos = amb.dialogos.textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Informe a justificativa da inutilização com pelo menos 15 caracteres.")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Informe o número final (até 9 algarismos), não menor que o inicial.")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Registro enviado com sucesso")));
}

TEST(InutilizacaoNumeros, JanelaDoCadastroMostraAPrimeiraLinhaENuncaUmaRespostaAntiga)
{
    AmbienteEmissao amb;
    PrincipalTeste principal(amb);
    // An answer left over from another request, in place before the window opens; the first click
    // must not show it as its own.
    amb.grava(QStringLiteral("SAIInutilizarNFe.txt"), QStringLiteral("OK: resposta de outra inutilização\r\n"));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Inutilizar NFE"));
        EXPECT_EQ(t.texto(QStringLiteral("editAnoInutilizacao")), QStringLiteral("2020"));
        preenche(t, QStringLiteral("Numeração pulada por falha"));
        t.clica(QStringLiteral("Button4"));   // no monitor runs: no answer arrives
        EXPECT_EQ(t.texto(QStringLiteral("memoRetornoInutilizacao")), QStringLiteral("Erro na abertura do arquivo !!!"));
        // The status stays at processing when no answer comes, and the button below can still
        // fetch a later one.
        EXPECT_EQ(t.texto(QStringLiteral("lblStatusEnvioInutilizacao")), QStringLiteral("Processando..."));
        amb.grava(QStringLiteral("SAIInutilizarNFe.txt"), QStringLiteral("OK: Inutilizacao homologada\r\n[INUTILIZACAO]\r\nCStat=102\r\n"));
        // Reads the answer file again without sending a new request. All three lines are expected,
        // with line ends as plain line feeds.
        t.clica(QStringLiteral("Button1"));
        EXPECT_EQ(t.texto(QStringLiteral("memoRetornoInutilizacao")).trimmed(),
                  QStringLiteral("OK: Inutilizacao homologada\n[INUTILIZACAO]\nCStat=102"));
        t.clica(QStringLiteral("btnFecharInutilizacao"));   // no action in this window
        EXPECT_TRUE(t.visivel(QStringLiteral("pnlInutilizacao")));
        // The panel's close button leaves everything open here, so the script must close the
        // window itself.
        t.janela()->close();
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Cadastros"), QStringLiteral("Notas Fiscais"),
                    QStringLiteral("Inutilizar NFe e NFCe")});
}

TEST(ConferenciaXML, NumerosPuladosEntreOMenorEOMaior)
{
    AmbienteEmissao amb;
    struct Caso {
        QList<int> guardados;
        QStringList pulados;
    };
    // Each case pairs stored numbers with the expected gaps in ascending order. For 5, 6, 9, 9 the
    // repeated 9 adds nothing and 7 and 8 are listed one by one; 1 and 500 give a single run, "2 a
    // 499". A lone number has no gap.
    const QList<Caso> casos{
        {{1, 2, 3, 5, 6}, {QStringLiteral("4")}},
        {{1, 3}, {QStringLiteral("2")}},
        {{5, 6, 9, 9}, {QStringLiteral("7"), QStringLiteral("8")}},
        {{1, 500}, {QStringLiteral("2 a 499")}},
        {{7}, {}},
    };
    for (const Caso& c : casos) {
        // NumerosPulados takes no argument and works from this table, so rows of the previous case
        // would change the gaps of the next.
        amb.executa(QStringLiteral("DELETE FROM SYS_CONFERIR_NUMERACAO"));
        for (int n : c.guardados) amb.executa(QStringLiteral("INSERT INTO SYS_CONFERIR_NUMERACAO (NUMERO_DOC_XML) VALUES (?)"), {n});
        EXPECT_EQ(TformConferenciaXML::NumerosPulados(), c.pulados) << c.guardados.size();
    }
}

namespace {

// An authorised (or, with cStat other than 100, not authorised) document as the tax authority's
// processed file holds it: key, model, number and total.
QString xmlProcessado(const QString& chave, int modelo, int numero, const char* vNF, int cStat)
{
    // The key marker appears twice and one arg call fills both, so the Id and the protocol always
    // agree. The total is passed as text to keep its decimals exactly as given.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
               "<NFe><infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><cUF>35</cUF><mod>%2</mod><serie>1</serie><nNF>%3</nNF></ide>"
               "<total><ICMSTot><vNF>%4</vNF></ICMSTot></total></infNFe></NFe>"
               "<protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe><cStat>%5</cStat><xMotivo>x</xMotivo></infProt></protNFe></nfeProc>")
        .arg(chave).arg(modelo).arg(numero).arg(QString::fromLatin1(vNF)).arg(cStat);
}

// The key of a document: cNF carries the movement id (as the program composes it).
QString chave(int modelo, int numero, int idMovimento)
{
    // 20 fixed digits, model 2, series 3, number 9, emission type 1 and movement id 8 make 43. For
    // 65, 125 and 99999 the tail after the fixed part is 65 001 000000125 1 00099999.
    const QString semDv = QStringLiteral("35260311222333000181") + QString::number(modelo) + QStringLiteral("001")
        + QString::number(numero).rightJustified(9, QLatin1Char('0')) + QStringLiteral("1")
        + QString::number(idMovimento).rightJustified(8, QLatin1Char('0'));
    // The last digit is a constant 0, not a computed check digit; the tests compare keys as whole
    // strings.
    return semDv.left(43) + QStringLiteral("0");
}

} // namespace

TEST(ConferenciaXML, FiltrarComparaOsXmlComAsNotasEMarcaAsNaoEnviadas)
{
    AmbienteEmissao amb;
    const QString pasta = Caminhos::mapeia(QStringLiteral("C:\\Temp"));
    QDir().mkpath(pasta);
    const auto grava = [&](const QString& nome, const QString& xml) {
        QFile f(pasta + QLatin1Char('/') + nome);
        // A failed assertion leaves only this lambda, not the test, which goes on without the
        // file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
    };
    // The NFC-e 123 authorised with its note's value; the invoice 456 authorised with another value
    // and its note still pending; an authorised XML whose movement does not exist; a rejected one.
    amb.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET STATUS_NFE_NFCE = 'A' WHERE ID_MOVIMENTO = ?"), {amb.nfce});
    // Starts as pending, so the later check for 'A' proves that the filter changed it.
    amb.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET STATUS_NFE_NFCE = 'P' WHERE ID_MOVIMENTO = ?"), {amb.nota});
    const QString chaveNota = chave(55, 456, amb.nota);
    grava(QStringLiteral("a.xml"), xmlProcessado(chave(65, 123, amb.nfce), 65, 123, "20.00", 100));
    grava(QStringLiteral("b.xml"), xmlProcessado(chaveNota, 55, 456, "31.00", 100));
    grava(QStringLiteral("c.xml"), xmlProcessado(chave(65, 125, 99999), 65, 125, "5.00", 100));
    grava(QStringLiteral("d.xml"), xmlProcessado(chave(65, 126, 99998), 65, 126, "7.50", 204));
    // Two NFC-e of the period generated and not sent, without key.
    const auto nfcePendente = [&](const char* numero) {
        const int id = amb.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        // The date lies inside the March period filtered below, and the two values of 12.5 make
        // the 25,00 expected as not sent.
        amb.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, DTEMISSAO, VALORNOTA) "
                                   "VALUES (?, '1', 3, ?, '2026-03-11', 12.5)"),
                    {id, QString::fromLatin1(numero)});
        amb.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, SERIE, CODMODELONF, STATUS_NFE_NFCE) VALUES (?, '1', 2, 'N')"), {id});
        return id;
    };
    const int p1 = nfcePendente("000130"), p2 = nfcePendente("000131");

    TformConferenciaXML janela;
    // Set before the clicks, so questions raised by filtering or deleting are answered with yes.
    amb.dialogos.responde(Dialogos::Resposta::Sim);
    janela.show();
    Tela t(&janela);
    janela.dtpDatai->setDate(QDate(2026, 3, 1));
    janela.dtpDataf->setDate(QDate(2026, 3, 31));
    t.clica(QStringLiteral("btnFiltrar"));
    EXPECT_EQ(t.texto(QStringLiteral("lblQtdXMLsEncontrados")), QStringLiteral("4"));
    // 20.00 plus 5.00: an authorised file counts in the total even when its movement does not
    // exist.
    EXPECT_EQ(t.texto(QStringLiteral("editTotalNFCeAutorizados")), QStringLiteral("25,00"));
    EXPECT_EQ(t.texto(QStringLiteral("editTotalNFeAutorizados")), QStringLiteral("31,00"));
    EXPECT_EQ(t.texto(QStringLiteral("editTotalNFCeNaoAutorizados")), QStringLiteral("7,50"));
    EXPECT_EQ(t.texto(QStringLiteral("memoXMLsNaoAutorizados")), QStringLiteral("NFe") + chave(65, 126, 99998));
    EXPECT_EQ(t.texto(QStringLiteral("MemoXMLSemNotaLancada")), QStringLiteral("XML sem nota lançada:NFe") + chave(65, 125, 99999));
    // The differing value is only reported: the same note is still marked authorised and receives
    // its key, as checked below.
    EXPECT_EQ(t.texto(QStringLiteral("memoValoresDiferentesXMLsSGDB")), QStringLiteral("XML com valores diferentes:NFe") + chaveNota);
    // 123, 125 and 456 read: 124 skipped, and 126 to 455 as one run.
    EXPECT_EQ(t.texto(QStringLiteral("memoIntervalo")), QStringLiteral("124\n126 a 455"));
    EXPECT_EQ(amb.campoNota(amb.nota, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("A"));
    EXPECT_EQ(amb.campoNota(amb.nota, QStringLiteral("CHAVE")), chaveNota);
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("Processo realizado com sucesso, verifique os valores.")));
    EXPECT_EQ(t.coluna(QStringLiteral("gridNFsNaoEnviadas"), QStringLiteral("Número")), (QStringList{QStringLiteral("000130"), QStringLiteral("000131")}));
    EXPECT_EQ(t.texto(QStringLiteral("editTotalNaoEnviadas")), QStringLiteral("25,00"));

    // From the second row on: the first stays.
    t.clicaCelula(QStringLiteral("gridNFsNaoEnviadas"), 1, QStringLiteral("Número"));
    t.clica(QStringLiteral("btnDeletarNFCeGeradaNaoEnviada"));
    // Rows count from 0, so the selected one is 000131. Deleting marks the movement with 'E' and
    // keeps its row; the untouched one still has a null status.
    EXPECT_TRUE(amb.valor(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {p1}).isNull());
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {p2}).toString().trimmed(), QStringLiteral("E"));
}

TEST(InutilizacaoNumeros, PainelDaJanelaDeEmissaoApareceESaiLimpo)
{
    AmbienteEmissao amb;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.marca(QStringLiteral("CheckBox1"), true);
        t.clica(QStringLiteral("btnContinuar"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlInutilizacao")));
        t.clica(QStringLiteral("btnInutilizarNFe"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnlInutilizacao")));
        EXPECT_EQ(t.texto(QStringLiteral("editAnoInutilizacao")), QStringLiteral("2021"));
        EXPECT_EQ(t.texto(QStringLiteral("editModeloInutilizacao")), QStringLiteral("55"));
        // Typed only so that the empty box after closing proves the panel was cleared; the
        // prefilled model must go as well.
        t.digita(QStringLiteral("editNumeroInicial"), QStringLiteral("10"));
        t.clica(QStringLiteral("btnFecharInutilizacao"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlInutilizacao")));
        EXPECT_TRUE(t.texto(QStringLiteral("editNumeroInicial")).isEmpty());
        EXPECT_TRUE(t.texto(QStringLiteral("editModeloInutilizacao")).isEmpty());
        t.janela()->close();
    }));
    // The script above is already registered when this call opens the window, and it ends by
    // closing it.
    TformEmissaoNFE::AbreDaVenda(nullptr, amb.nfce, amb.venda);
}
