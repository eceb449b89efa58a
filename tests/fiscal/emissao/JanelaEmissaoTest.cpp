// The issuing window as the user meets it: the notice, sending through the real command monitor on
// the local test service (the answer timer polls through the wait service), the answer rules on
// the monitor's answers, the follow-up commands and the stop messages.

#include "fiscal/issuing/MonitorNFe.h"
#include "fiscal/issuing/formEmissaoNFE.h"
#include "fiscal/monitor/MonitorFiscal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "platform/core/Espera.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Sistema.h"
#include "tests/fiscal/emissao/AmbienteEmissao.h"
#include "tests/fiscal/monitor/DocumentoTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QProcess>
#include <QFile>
#include <QTimer>

namespace {

// Lets the answer timer tick until it stops (or a few seconds pass).
void aguardaRespostas(Tela& t)
{
    // The timer is looked up by object name in the open window and then used without a null check,
    // so call this from a window script and keep the name Timer1 in step with the form.
    auto* timer = t.janela()->findChild<QTimer*>(QStringLiteral("Timer1"));
    QElapsedTimer relogio;
    relogio.start();
    // Events are processed once before the timer is tested, so even a timer found stopped gets one
    // pass. Reaching the 5000 ms limit returns quietly; the caller's own checks then show that the
    // answer was not handled.
    do {
        Tela::processa();
    } while (timer->isActive() && relogio.elapsed() < 5000);
}

// First step of the window scripts in this document: the notice covers the window until its box is
// ticked, and the continue button stays disabled until then. The checks are EXPECTs, so a failure
// here is reported and the script goes on.
void passaAviso(Tela& t)
{
    EXPECT_TRUE(t.visivel(QStringLiteral("pnlAtencao")));
    EXPECT_FALSE(t.habilitado(QStringLiteral("btnContinuar")));
    t.marca(QStringLiteral("CheckBox1"), true);
    t.clica(QStringLiteral("btnContinuar"));
    EXPECT_FALSE(t.visivel(QStringLiteral("pnlAtencao")));
}

// Member order matters: the service is declared first, so it is built before the monitor and
// destroyed after it. The member named monitor does not hide the namespace, because lookup before
// "::" ignores variables.
struct ComMonitor {
    ServicoSefaz servico{1200};
    std::unique_ptr<monitor::MonitorFiscal> monitor;
    explicit ComMonitor(AmbienteEmissao& amb)
    {
        // The configuration has to be in place before the monitor object exists, which is why the
        // monitor is created in the body and not in the initializer list. The environment comes
        // first of all, since its root path goes into that configuration.
        ConfiguraMotorTeste(Caminhos::mapeia(QStringLiteral("C:\\MonitorFiscalNF\\")), servico, amb.raiz.path());
        monitor = std::make_unique<monitor::MonitorFiscal>();
    }
};

// Full path of an authorised NFC-e: the window writes the command, the test makes the monitor
// process it, the timer reads the answer, and the note's fields are checked once the window has
// closed.
TEST(JanelaEmissaoNFe, NFCeAutorizadaPeloMonitorGravaChaveArquivoEXml)
{
    AmbienteEmissao amb;
    ComMonitor m(amb);
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("1"));
    amb.parametro(QStringLiteral("UT_GRAVAR_XML_BANCO"), QStringLiteral("SIM"));
    // The script is registered before AbreDaVenda opens the window and ends by closing it. The
    // lambda holds references to locals of the test, which are still alive because the window runs
    // inside that call.
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Emissao de NF-e"));
        EXPECT_EQ(t.texto(QStringLiteral("editPesquisa")), QStringLiteral("000123"));
        passaAviso(t);
        t.clica(QStringLiteral("btnEnviarNFe2"));
        // The document reached the monitor whole: the scratch file and its copy.
        EXPECT_EQ(amb.le(QStringLiteral("ent.txt")), amb.le(QStringLiteral("provisorio.txt")));
        // NFe.CriarEnviarNFe creates and sends in one command, with the note as a sectioned text
        // that begins at [Identificacao]. The off-line and preview paths use NFe.CriarNFe instead.
        EXPECT_TRUE(amb.le(QStringLiteral("provisorio.txt")).startsWith(QStringLiteral("NFe.CriarEnviarNFe([Identificacao]")));
        // The monitor is driven by hand here: one pass must find exactly one command. Its answer
        // is therefore in place before the wait below lets the timer look for it.
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);
        aguardaRespostas(t);
        EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Ultima NF emitida 000123"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnlEnviarEmailNFe")));
        EXPECT_EQ(t.texto(QStringLiteral("editEmailCliente")), QStringLiteral("jose@exemplo.com.br"));
        EXPECT_EQ(t.texto(QStringLiteral("editAssunto")), QStringLiteral("000123 NF-e Emitida para:José da Silva"));
        t.clica(QStringLiteral("btnSairEnviarEmailNFe"));
        t.janela()->close();
    }));
    TformEmissaoNFE::AbreDaVenda(nullptr, amb.nfce, amb.venda);
    EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("A"));
    const QString chave = amb.campoNota(amb.nfce, QStringLiteral("CHAVE"));
    EXPECT_EQ(chave.size(), 44);
    // Counting from zero, positions 20 and 21 of the key hold the document model, after 2 digits
    // of state, 4 of year and month and 14 of CNPJ. 65 is the NFC-e; an NF-e has 55 there.
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("65"));
    EXPECT_TRUE(amb.campoNota(amb.nfce, QStringLiteral("ARQUIVO")).endsWith(chave + QStringLiteral("-nfe.xml")));
    // An empty field means a normal issue; a note kept off-line has "S" here, as the later tests
    // check.
    EXPECT_TRUE(amb.campoNota(amb.nfce, QStringLiteral("CONTIGENCIA")).isEmpty());
    // UT_GRAVAR_XML_BANCO was set to SIM above, so the XML is expected in the note itself. protNFe
    // is the authorisation protocol, so its presence shows that the stored text is the authorised
    // document and not the one first created.
    EXPECT_TRUE(amb.campoNota(amb.nfce, QStringLiteral("XML_ARQUIVO")).contains(QStringLiteral("<protNFe")));
    // The answer was read and put away.
    EXPECT_FALSE(QFile::exists(amb.local(QStringLiteral("sai.txt"))));
}

// Two windows on the same environment: the first stops because the issuer has no IBGE code, the
// second composes without delivering. In both, the absence of ent.txt proves that the monitor was
// given no command.
TEST(JanelaEmissaoNFe, SoCompoeComProvSEmensagensQueParamNaoEntregamNada)
{
    AmbienteEmissao amb;
    amb.executa(QStringLiteral("UPDATE ECF_CONFIGURACAO SET CODIBGE = NULL"));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        passaAviso(t);
        t.clica(QStringLiteral("btnEnviarNFe2"));
        // No monitor runs in this test, so nothing else could have taken ent.txt away: if it is
        // absent, the window did not write it.
        EXPECT_FALSE(QFile::exists(amb.local(QStringLiteral("ent.txt"))));
        EXPECT_EQ(t.texto(QStringLiteral("lprov")), QStringLiteral("Prov=N"));
        t.janela()->close();
    }));
    TformEmissaoNFE::AbreDaVenda(nullptr, amb.nfce, amb.venda);
    EXPECT_TRUE(amb.dialogos.textos().contains(MensagensNFe::EmitenteSemIbge));

    // Compose only: the scratch file is complete, nothing is delivered and the switch comes back.
    amb.executa(QStringLiteral("UPDATE ECF_CONFIGURACAO SET CODIBGE = 3550308"));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        passaAviso(t);
        // Clicking the label itself composes the document. [Total] in the scratch file shows that
        // composition got as far as the totals, and the label must read Prov=N again afterwards so
        // that the next send is a real one.
        t.clica(QStringLiteral("lprov"));
        EXPECT_TRUE(amb.le(QStringLiteral("provisorio.txt")).contains(QStringLiteral("[Total]")));
        EXPECT_FALSE(QFile::exists(amb.local(QStringLiteral("ent.txt"))));
        EXPECT_EQ(t.texto(QStringLiteral("lprov")), QStringLiteral("Prov=N"));
        t.janela()->close();
    }));
    TformEmissaoNFE::AbreDaVenda(nullptr, amb.nfce, amb.venda);
}

// Sends, then puts the monitor's answer in place and lets the timer read it.
void respondeEnvio(AmbienteEmissao& amb, Tela& t, const QString& resposta)
{
    // The test plays the monitor's part: the answer is written after the click, as a real one
    // would be. The notice must already be passed, or the send button cannot be reached.
    t.clica(QStringLiteral("btnEnviarNFe2"));
    amb.grava(QStringLiteral("sai.txt"), resposta);
    aguardaRespostas(t);
}

// One answer of the monitor and what the window and the database show after it.
struct CasoResposta {
    // Shown by SCOPED_TRACE in failure messages, so that a failing check can be told from the same
    // check in another case.
    const char* nome;
    // The whole content of sai.txt, line breaks included, as the window will read it.
    QString resposta;
    // Runs after the timer has read the answer and before the window closes, so it can look at the
    // controls as well as at the database and the files.
    std::function<void(AmbienteEmissao&, Tela&)> confere;
};

// Each case on a fresh sale's NFC-e: `prepara` sets the case's surroundings, then the window sends,
// reads the answer and the case checks it.
void confereRespostas(const QList<CasoResposta>& casos, const std::function<void(AmbienteEmissao&)>& prepara)
{
    for (const CasoResposta& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new environment for each case keeps the rows, command files and recorded messages of
        // one answer from satisfying the checks of the next.
        AmbienteEmissao amb;
        amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("1"));
        // An empty function is allowed and means no extra set-up. It runs before the window opens,
        // so rows and files it adds are there when the answer is read.
        if (prepara) prepara(amb);
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            passaAviso(t);
            respondeEnvio(amb, t, caso.resposta);
            caso.confere(amb, t);
            t.janela()->close();
        }));
        TformEmissaoNFE::AbreDaVenda(nullptr, amb.nfce, amb.venda);
    }
}

TEST(JanelaEmissaoNFe, RegrasDaResposta)
{
    // The key reads 35, 2603, 11222333000181, model 65, series 001, number 000000123, then 1,
    // 00000002 and the check digit 6: 44 digits. The number matches the sale's NFC-e, 000123,
    // which is what lets the note be found in a batch.
    const QString chave = QStringLiteral("35260311222333000181650010000001231000000026");
    const QList<CasoResposta> casos{
        {"rejeição do catálogo",
         QStringLiteral("ERRO: Rejeicao: CNPJ do destinatario invalido\n[RETORNO]\nCStat=208\nXMotivo=Rejeicao: CNPJ do destinatario invalido\n"
                        "[NFe123]\ncStat=208\nxMotivo=Rejeicao: CNPJ do destinatario invalido\n"),
         [](AmbienteEmissao& amb, Tela& t) {
             // The description comes from the catalogue row, with its accents and without the
             // "Rejeicao:" prefix of XMotivo. Comparing the accented text proves that the
             // catalogue was used and not the answer.
             EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("208-CNPJ do destinatário inválido"));
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("ERRO_MONITOR")),
                       QStringLiteral("Cód Rejeição:208 Descrição:CNPJ do destinatário inválido"));
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("COD_ERRO_NFE")), QStringLiteral("208"));
             // The complete answer is stored in capitals, so the cStat=208 of the file is looked
             // for as CSTAT=208.
             EXPECT_TRUE(amb.campoNota(amb.nfce, QStringLiteral("ERRO_COMPLETO_SAI_TXT")).contains(QStringLiteral("CSTAT=208")));
             // After a rejection the note can be corrected and sent again from the same window.
             EXPECT_TRUE(t.habilitado(QStringLiteral("btnEnviarNFe2")));
         }},
        {"lote em processamento",
         QStringLiteral("OK: Lote em processamento\n[RETORNO]\nCStat=105\nXMotivo=Lote em processamento\n"),
         [chave](AmbienteEmissao& amb, Tela& t) {
             EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Lote em processamento, aguarde a autorização"));
             // The answer carries no key, so it has to come from the batch file that the set-up
             // below writes, picked by this note's number.
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("CHAVE")), chave);
             const QString logs = QStringLiteral("C:\\MonitorFiscalNF\\Logs\\") + chave + QStringLiteral("-nfe.xml");
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("ARQUIVO")), logs);
             // Code 105 is not a refusal: the window follows up by itself with a query for the
             // expected file. The exact comparison also shows that this command has replaced the
             // send command in ent.txt.
             EXPECT_EQ(amb.le(QStringLiteral("ent.txt")), QStringLiteral(" \r\nNFe.CONSULTARNFE(\"%1\")\r\n \r\n").arg(logs));
         }},
        {"falha não tratada",
         QStringLiteral("ERRO: 2999\n[RETORNO]\nXMotivo=2999 - Falha nao tratada\n"),
         [chave](AmbienteEmissao& amb, Tela&) {
             // This answer has no CStat line, just a reason starting with 2999. It is treated like
             // a batch still in process: the key is recovered and the note is queried.
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("CHAVE")), chave);
             EXPECT_TRUE(amb.le(QStringLiteral("ent.txt")).contains(QStringLiteral("NFe.CONSULTARNFE")));
         }},
        {"NFC-e off-line",
         QStringLiteral("OK: C:\\MonitorFiscalNF\\Logs\\%1-nfe.xml\nArquivo=C:\\MonitorFiscalNF\\Logs\\%1-nfe.xml\n").arg(chave),
         [chave](AmbienteEmissao& amb, Tela& t) {
             // An answer with a file path and no status code means that the XML was created but
             // not authorised. The note is marked "S" and the window title gains an asterisk.
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("CONTIGENCIA")), QStringLiteral("S"));
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("CHAVE")), chave);
             EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Emissao de NF-e *"));
             // The print command goes to a file of its own, not to ent.txt, so it does not
             // overwrite the command written there by the send.
             EXPECT_TRUE(amb.le(QStringLiteral("entImprimeNFC-e.txt")).contains(QStringLiteral("NFe.ImprimirDanfe(\"C:\\MonitorFiscalNF\\Logs\\")));
             // Listed by the main window's pending panel.
             amb.nfe->cdsNFCeOffLine->Close();
             // Opening the dataset again runs its query afresh; without that it would still hold
             // the rows read before the note was marked.
             amb.nfe->cdsNFCeOffLine->Open();
             EXPECT_TRUE(amb.nfe->cdsNFCeOffLine->Locate(QStringLiteral("ID_MOVIMENTO"), amb.nfce));
         }},
        {"duplicidade 539",
         QStringLiteral("ERRO: Rejeicao\n[RETORNO]\nCStat=539\nXMotivo=Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [%1]\n").arg(chave),
         [chave](AmbienteEmissao& amb, Tela&) {
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("CHAVE")), chave);
             // For a duplicate, the file is expected under Arqs, while the query cases above point
             // to Logs. The print command must name the same folder.
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("ARQUIVO")), QStringLiteral("C:\\MonitorFiscalNF\\Arqs\\") + chave + QStringLiteral("-nfe.xml"));
             EXPECT_TRUE(amb.le(QStringLiteral("ent.txt")).contains(QStringLiteral("NFe.ImprimirDanfe(\"C:\\MonitorFiscalNF\\Arqs\\")));
             EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("Chave NFE:") + chave));
         }},
    };
    // Shared set-up of the five cases. The catalogue gets codes 208 and 539, and the batch file
    // gives the two cases without a key in their answer something to find it in.
    confereRespostas(casos, [&chave](AmbienteEmissao& amb) {
        amb.executa(QStringLiteral("INSERT INTO ENS_ERROS_NFE (COD_ERRO_NFE, DESCRICAO) VALUES (208, 'CNPJ do destinatário inválido')"));
        amb.executa(QStringLiteral("INSERT INTO ENS_ERROS_NFE (COD_ERRO_NFE, DESCRICAO) VALUES (539, 'Duplicidade de NF-e com diferença na chave')"));
        // The last batch the monitor sent holds this note (number 123) and another workstation's (124).
        QFile lote(amb.local(QStringLiteral("Logs\\1-env-lot.xml")));
        lote.open(QIODevice::WriteOnly);
        // The other note, 124, comes first on purpose: code that simply took the first key of the
        // batch would store the wrong one and fail the CHAVE checks.
        lote.write(QStringLiteral("<enviNFe><NFe><infNFe Id=\"NFe35260311222333000181650010000001241000000031\"/></NFe>"
                                  "<NFe><infNFe Id=\"NFe%1\"/></NFe></enviNFe>")
                       .arg(chave)
                       .toUtf8());
        // Closing flushes the text to disk before the window opens and reads the folder.
        lote.close();
    });
}

// With an empty rejection catalogue: a batch rejection is stored with the authority's reason and
// ends the polling; a duplicate under another key still stores the key the authority names.
TEST(JanelaEmissaoNFe, RespostasSemCatalogo)
{
    const QString chave = QStringLiteral("35260311222333000181650010000001231000000026");
    const QList<CasoResposta> casos{
        {"rejeição do lote",
         QStringLiteral("ERRO: Rejeicao: Falha no Schema XML\n[RETORNO]\nCStat=225\nXMotivo=Rejeicao: Falha no Schema XML\n"),
         [](AmbienteEmissao& amb, Tela& t) {
             // Without a catalogue row the reason is used as it came, so the "Rejeicao:" prefix
             // stays, unlike in the catalogued case.
             EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("225-Rejeicao: Falha no Schema XML"));
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("ERRO_MONITOR")), QStringLiteral("Cód Rejeição:225 Descrição:Rejeicao: Falha no Schema XML"));
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("COD_ERRO_NFE")), QStringLiteral("225"));
             // The wait also ends after five seconds, so this check is what proves that the timer
             // was stopped by the answer and not merely abandoned.
             EXPECT_FALSE(t.janela()->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
             EXPECT_FALSE(QFile::exists(amb.local(QStringLiteral("sai.txt"))));
         }},
        {"duplicidade 539",
         QStringLiteral("ERRO: Rejeicao\n[RETORNO]\nCStat=539\nXMotivo=Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [%1]\n").arg(chave),
         [chave](AmbienteEmissao& amb, Tela&) {
             // This test writes no batch file, so the key has to be taken from between the square
             // brackets in XMotivo.
             EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("CHAVE")), chave);
             EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("Chave NFE:") + chave));
         }},
    };
    confereRespostas(casos, {});
}

// Two events on one authorised note in a single window: a cancellation and then a correction
// letter. Both use ent.txt, sai.txt and Timer1, so each answer is read before the next command is
// started.
TEST(JanelaEmissaoNFe, CancelamentoECartaDeCorrecao)
{
    const QString chave = QStringLiteral("35260311222333000181650010000001231000000026");
    AmbienteEmissao amb;
    amb.parametro(QStringLiteral("ES_NF_CANCELADA"), QStringLiteral("9"));
    // The note starts out as authorised, with key and file, because both event commands are built
    // around an existing key.
    amb.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CHAVE = ?, ARQUIVO = 'C:\\NFe\\x-nfe.xml', STATUS_NFE_NFCE = 'A' WHERE ID_MOVIMENTO = ?"),
                {chave, amb.nfce});
    // PathNFe is the root of the event paths expected below; below it come the issuer's CNPJ, NFe,
    // the month and Evento. With another value here those paths change too.
    amb.grava(QStringLiteral("MonitorFiscal.ini"), QStringLiteral("[Arquivos]\nPathNFe=C:\\NFe\n"));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        passaAviso(t);
        // Cancellation: a justification with a comma cannot add an argument.
        t.clica(QStringLiteral("btnCancelarNFe"));
        t.digita(QStringLiteral("editJustiticativa"), QStringLiteral("Erro no valor, cliente desistiu)"));
        t.clica(QStringLiteral("btnEnviarCancelamento"));
        // The comma typed becomes a blank, which leaves two blanks after "valor". The command
        // closes with a single bracket although the text typed ends in one as well, so the
        // justification cannot end the argument list early.
        EXPECT_EQ(amb.le(QStringLiteral("ent.txt")),
                  QStringLiteral(" \r\nNFe.CancelarNFe(%1,Erro no valor  cliente desistiu)\r\n \r\n").arg(chave));
        amb.grava(QStringLiteral("sai.txt"), QStringLiteral("OK: Evento registrado\n[CANCELAMENTO]\nCStat=135\nXMotivo=Evento registrado e vinculado a "
                                                             "NF-e.\nChNFe=%1\n").arg(chave));
        aguardaRespostas(t);
        EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Cancelamento recebido"));
        // The name of the event file is the event type, the key and a two-digit sequence: 110111 +
        // key + 01 for a cancellation. The correction letter uses 110110 and its own sequence
        // number.
        const QString evento = QStringLiteral("C:\\NFe\\11222333000181\\NFe\\202603\\Evento\\Cancelamento\\110111") + chave +
                               QStringLiteral("01-procEventoNFe.xml");
        // Once the cancellation is accepted with code 135, the window asks for the event to be
        // printed without another click.
        EXPECT_EQ(amb.le(QStringLiteral("ent.txt")), QStringLiteral(" \r\nNFe.ImprimirEvento(%1)\r\n \r\n").arg(evento));

        // Correction letter: sent in capitals, stored as typed, with a key of its own.
        t.clica(QStringLiteral("btnCartaCorrecao"));
        t.digita(QStringLiteral("editCartaCorrecao"), QStringLiteral("troca de cfop \"5102\""));
        t.digita(QStringLiteral("editNumeroEvento"), QStringLiteral("2"));
        t.clica(QStringLiteral("btnEnviarCartaCorrecao"));
        const QString cce = amb.le(QStringLiteral("ENT.TXT"));
        // The command name is in capitals, but section and field names such as idLote and chNFe
        // keep their own case.
        EXPECT_TRUE(cce.contains(QStringLiteral("NFE.CARTADECORRECAO(\"[CCE]\r\nidLote=1\r\n[EVENTO001]\r\nchNFe=") + chave));
        // The state code 35 and the CNPJ are the same digits that open the key. The text ends
        // right after the date, so the time of day is left out of the comparison.
        EXPECT_TRUE(cce.contains(QStringLiteral("\r\ncOrgao=35\r\nCNPJ=11222333000181\r\ndhEvento=10/03/2026 ")));
        EXPECT_TRUE(cce.contains(QStringLiteral("\r\nnSeqEvento=2\r\n")));
        // The quote before 5102 becomes a blank, giving two blanks, and one quote remains before
        // the line break. The text is in capitals here, whereas the database check below expects
        // it as typed.
        EXPECT_TRUE(cce.contains(QStringLiteral("xCorrecao=TROCA DE CFOP  5102\"\r\n"))) << cce.toStdString();
        amb.grava(QStringLiteral("sai.txt"), QStringLiteral("OK: Evento registrado\n[EVENTO001]\ncStat=135\nnSeqEvento=2\nchNFe=%1\n").arg(chave));
        aguardaRespostas(t);
        EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Carta de Correção recebida"));
        t.janela()->close();
    }));
    TformEmissaoNFE::AbreDaVenda(nullptr, amb.nfce, amb.venda);
    EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("C"));
    EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("CHAVE_NFE_CANCELADA")), chave);
    // The movement takes the note type configured in ES_NF_CANCELADA, set to 9 at the start.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT CODTIPONOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {amb.nfce}).toInt(), 9);
    // Counting with the conditions in the WHERE checks several things at once: one row for this
    // note, the text with its quotes and lower case, sequence 2 and status A.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL_CC WHERE ID_MOVIMENTO = ? AND TEXTO_CORRECAO = ? AND "
                                       "ORDEM_EVENTO = '2' AND STATUS = 'A'"),
                        {amb.nfce, QStringLiteral("troca de cfop \"5102\"")})
                  .toInt(),
              1);
    // Sequence 2, typed as one digit, is padded to 02 in the file name.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT CAMINHO_XML FROM ENS_NOTAFISCAL_CC")).toString(),
              QStringLiteral("C:\\NFe\\11222333000181\\NFe\\202603\\Evento\\CCe\\110110") + chave + QStringLiteral("02-procEventoNFe.xml"));
}

// Two ways of reaching the monitor: a lookup that waits for its answer inside one call, and a
// command folder chosen by Windows user.
TEST(JanelaEmissaoNFe, CodigoIbgePeloMonitorEPastaPorUsuario)
{
    AmbienteEmissao amb;
    ComMonitor m(amb);
    // The IBGE round trip with the monitor watching its folder: the program's real 3-second wait.
    Espera::modoInstantaneo(false);
    // The lookup does not return until it has waited, so the test cannot call ProcessaEntradas in
    // between; the monitor has to work on its own.
    m.monitor->Inicia(200);
    EXPECT_EQ(MonitorNFe::BuscaCodigoIbge(QStringLiteral("Ribeirão Preto")), QStringLiteral("3543402"));
    // The wait mode is a switch of the whole program and not part of the environment object, so it
    // is put back here for the code that follows.
    Espera::modoInstantaneo(true);

    // Per-user folders: the folder of the Windows user in temp\USUARIOMONITOR.ini.
    amb.parametro(QStringLiteral("ES_MONITOR_USUARIO"), QStringLiteral("SIM"));
    // With per-user folders switched on but no entry for this user, the result is an empty path
    // and not the common folder.
    EXPECT_EQ(MonitorNFe::PastaMonitor(), QString());
    QFile ini(Caminhos::pastaTemp() + QStringLiteral("/USUARIOMONITOR.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The value ends in a backslash right before the line break. It has to survive the reading,
    // since file names are appended to the folder as it stands.
    ini.write(QStringLiteral("[Usuarios]\r\n%1=D:\\Monitores\\Caixa2\\\r\n").arg(Sistema::PegaUsuarioWindows()).toUtf8());
    ini.close();
    EXPECT_EQ(MonitorNFe::PastaMonitor(), QStringLiteral("D:\\Monitores\\Caixa2\\"));
    // Writing a file does not create its folder, so the directory must exist before the window
    // delivers ent.txt into it.
    QDir().mkpath(Caminhos::mapeia(QStringLiteral("D:\\Monitores\\Caixa2")));
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("1"));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        passaAviso(t);
        t.clica(QStringLiteral("btnEnviarNFe2"));
        t.janela()->close();
    }));
    TformEmissaoNFE::AbreDaVenda(nullptr, amb.nfce, amb.venda);
    EXPECT_TRUE(QFile::exists(Caminhos::mapeia(QStringLiteral("D:\\Monitores\\Caixa2\\ent.txt"))));
    // The common folder must stay without a command: the user's folder replaces it and is not an
    // additional copy.
    EXPECT_FALSE(QFile::exists(amb.local(QStringLiteral("ent.txt"))));
}

} // namespace

namespace {

// Life of an off-line NFC-e: created without sending, listed in the main window, then sent again
// from there until it leaves the list.
TEST(JanelaEmissaoNFe, NFCeOffLineNoPainelDePendentesEReenviada)
{
    AmbienteEmissao amb;
    ComMonitor m(amb);
    PrincipalTeste principal(amb);
    // Drives the main window, while the Tela passed to the script drives the issuing window.
    Tela janela(&principal.janela());
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("1"));
    // isVisibleTo asks whether the panel would show if the main window were shown, so the check
    // does not depend on that window being on screen.
    EXPECT_FALSE(principal.janela().pnlNFCeOffLine->isVisibleTo(&principal.janela()));

    // Offline: the form of issue goes to the monitor, the NFC-e is created and kept in Logs.
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        passaAviso(t);
        t.escolhe(QStringLiteral("cbFormaEmissao"), QStringLiteral("9-OffLine"));
        // Choosing the form of issue writes its command at once, in a separate file, before
        // anything is sent.
        EXPECT_EQ(amb.le(QStringLiteral("ENTSetFormaEmissao.txt")), QStringLiteral("NFe.SetFormaEmissao(9)\r\n"));
        t.clica(QStringLiteral("btnEnviarNFe2"));
        EXPECT_TRUE(amb.le(QStringLiteral("ent.txt")).startsWith(QStringLiteral("NFe.CriarNFe([Identificacao]")));
        // Two commands wait in the folder: the change of form and the creation of the note.
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 2);
        aguardaRespostas(t);
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Emissao de NF-e *"));
        t.janela()->close();
    }));
    TformEmissaoNFE::AbreDaVenda(nullptr, amb.nfce, amb.venda);
    EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("CONTIGENCIA")), QStringLiteral("S"));
    EXPECT_TRUE(amb.campoNota(amb.nfce, QStringLiteral("ARQUIVO")).contains(QStringLiteral("\\Logs\\")));
    EXPECT_TRUE(amb.le(QStringLiteral("entImprimeNFC-e.txt")).contains(QStringLiteral("NFe.ImprimirDanfe(")));

    // The main window lists it; "Reenviar" sends it through the monitor (the program's real waits).
    ASSERT_TRUE(principal.janela().pnlNFCeOffLine->isVisibleTo(&principal.janela()));
    EXPECT_EQ(janela.coluna(QStringLiteral("dbGridNFCeOffLine"), QStringLiteral("Número")), QStringList{QStringLiteral("000123")});
    Espera::modoInstantaneo(false);
    // The resend waits inside the click, so the monitor must already be running on its own by
    // then.
    m.monitor->Inicia(200);
    // The reply is queued before the click because the message box opens while the click is still
    // being handled.
    amb.dialogos.responde(Dialogos::Resposta::Ok);
    janela.clica(QStringLiteral("btnReenviarNFCe"));
    Espera::modoInstantaneo(true);
    EXPECT_EQ(amb.campoNota(amb.nfce, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("A")) << amb.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(amb.campoNota(amb.nfce, QStringLiteral("CONTIGENCIA")).isEmpty());
    // Authorisation clears CONTIGENCIA, which empties the pending list, and the panel hides by
    // itself.
    EXPECT_FALSE(principal.janela().pnlNFCeOffLine->isVisibleTo(&principal.janela()));
}

} // namespace

namespace {

// The text of the first element `nome` of an XML document.
QString elemento(const QString& xml, const QString& nome)
{
    // Matches a tag without attributes, and the result may contain further elements, so calls can
    // be nested. In <a><b>1</b></a>, looking for b gives i = 3 and f = 7, and mid(6, 1) returns
    // "1".
    const QString abre = QLatin1Char('<') + nome + QLatin1Char('>');
    const int i = xml.indexOf(abre);
    if (i < 0) return {};
    // The search for the closing tag starts at the opening one, so an earlier element cannot
    // supply it. An element holding another of the same name would be cut at the inner closing
    // tag.
    const int f = xml.indexOf(QStringLiteral("</") + nome + QLatin1Char('>'), i);
    return xml.mid(i + abre.size(), f - i - abre.size());
}

// Lets the preview timer tick until it stops or the status shows `ate`.
void aguardaPrevia(Tela& t, const QString& ate = QString())
{
    // The preview has a timer of its own, so aguardaRespostas, which watches Timer1, cannot be
    // used for it.
    auto* timer = t.janela()->findChild<QTimer*>(QStringLiteral("timerVizualizarDANFE"));
    QElapsedTimer relogio;
    relogio.start();
    // With ate empty, the loop ends when the timer stops or the time runs out. With a text, it
    // also ends as soon as the status shows it, leaving the timer running for the caller to check.
    do {
        Tela::processa();
    } while (timer->isActive() && (ate.isEmpty() || t.texto(QStringLiteral("lblRespostaServidor")) != ate) && relogio.elapsed() < 5000);
}

// The invoice previewed through the real monitor: the XML created and validated from the note
// (checked against the note's own figures), its DANFE asked for and drawn, and nothing stored or sent.
TEST(JanelaEmissaoNFe, PreviaCriaEValidaOXmlDaNotaSemEnviarEPedeODanfe)
{
    AmbienteEmissao amb;
    ComMonitor m(amb);
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));
    // The recipient's city needs an IBGE code; the same value is looked for in cMun of the
    // recipient further down.
    amb.executa(QStringLiteral("UPDATE CLF_CIDADE SET CODIGO_IBGE = '3543402' WHERE CODCIDADE = 2"));
    EntradaEmissaoNFe e;
    e.origem.idNota = e.origem.idMovimento = amb.nota;
    e.frete = 0;
    // Filled inside the script and read after the window has closed, when the file itself is
    // checked.
    QString xmlCriado;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        passaAviso(t);
        // A complementary note previews as a normal one; two payment kinds of the "more forms" panel.
        t.escolhe(QStringLiteral("cbFinalidadeOperacao"), QStringLiteral("2 - NFe complementar "));
        t.escolhe(QStringLiteral("cbFormaPagamento"), QStringLiteral("Mais formas de PGTO"));
        t.digita(QStringLiteral("editTotalDinheiro"), QStringLiteral("10,00"));
        t.digita(QStringLiteral("editTotalCheque"), QStringLiteral("20,00"));
        t.clica(QStringLiteral("btnPreVisualiarDanfe"));
        const QString doc = amb.le(QStringLiteral("provisorio.txt"));
        EXPECT_TRUE(doc.startsWith(QStringLiteral("NFe.CriarNFe([Identificacao]")));
        EXPECT_EQ(amb.le(QStringLiteral("ent.txt")), doc);
        // The purpose chosen on screen is 2, yet the document must carry 1.
        EXPECT_TRUE(doc.contains(QStringLiteral("\r\nFinalidade=1\r\n")));
        // The amounts typed with a comma, 10,00 and 20,00, go out with a point and four decimals.
        // The payment kinds left blank produce no entry, hence no PAG003.
        EXPECT_TRUE(doc.contains(QStringLiteral("[PAG001]\r\ntpag=01\r\nvPag=10.0000")));
        EXPECT_TRUE(doc.contains(QStringLiteral("[PAG002]\r\ntpag=02\r\nvPag=20.0000")));
        EXPECT_FALSE(doc.contains(QStringLiteral("[PAG003]")));
        EXPECT_EQ(t.texto(QStringLiteral("editTotalDinheiro")), QStringLiteral("10,00"));
        EXPECT_EQ(t.texto(QStringLiteral("editTotalCheque")), QStringLiteral("20,00"));
        // Sending stays blocked while the preview waits for its answer, as both use ent.txt and
        // sai.txt.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnEnviarNFe2")));

        // No answer yet: the timer waits on, without an error box.
        aguardaPrevia(t, QStringLiteral("Aguardando a validação da NF-e..."));
        EXPECT_TRUE(t.janela()->findChild<QTimer*>(QStringLiteral("timerVizualizarDANFE"))->isActive());
        EXPECT_TRUE(amb.dialogos.textos().isEmpty()) << amb.dialogos.textos().join(QLatin1Char('|')).toStdString();

        // The monitor creates and validates the XML; "No" to the offer to transmit.
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);
        // The question appears during a timer tick inside the wait below, so the answer "No" has
        // to be queued first.
        amb.dialogos.responde(Dialogos::Resposta::Nao);
        aguardaPrevia(t);
        EXPECT_FALSE(t.janela()->findChild<QTimer*>(QStringLiteral("timerVizualizarDANFE"))->isActive());
        const QString resposta = t.texto(QStringLiteral("memoRetornoSaiTXT"));
        ASSERT_TRUE(resposta.startsWith(QStringLiteral("OK: C:\\MonitorFiscalNF\\Logs\\"))) << resposta.toStdString();
        // Skips the 4 characters of "OK: " and takes the path: 24 for C:\MonitorFiscalNF\Logs\, 44
        // for the key and 8 for -nfe.xml make 76. Another folder would change the count.
        xmlCriado = resposta.mid(4, 76);
        EXPECT_TRUE(xmlCriado.endsWith(QStringLiteral("-nfe.xml")));
        EXPECT_EQ(amb.dialogos.textos(), (QStringList{QStringLiteral("Nota Criada com sucesso ") + xmlCriado,
                                                      QStringLiteral("Nota validade com sucesso, deseja transmitir agora?")}));
        EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Nota Validada"));
        EXPECT_EQ(amb.le(QStringLiteral("entVizualizarDanfe.txt")),
                  QStringLiteral(" \r\nNFe.ImprimirDanfe(\"%1\")\r\n \r\n").arg(xmlCriado));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnPreVisualiarDanfe")));

        // The monitor draws the DANFE of that file.
        EXPECT_EQ(m.monitor->ProcessaEntradas(), 1);
        // The first line of the answer, without its "OK: " and surrounding blanks, is the path of
        // the PDF.
        const QString pdf = amb.le(QStringLiteral("saiVizualizarDanfe.txt")).section(QStringLiteral("\r\n"), 0, 0).mid(4).trimmed();
        QFile danfe(Caminhos::mapeia(pdf));
        ASSERT_TRUE(danfe.open(QIODevice::ReadOnly)) << pdf.toStdString();
        EXPECT_TRUE(danfe.read(5) == "%PDF-");
        // The DANFE is this note's (key, number, recipient, total), marked as not sent.
        QProcess texto;
        // Needs the pdftotext program on the machine running the tests. "-layout" keeps the
        // arrangement of the page and the last "-" sends the text to standard output; if the
        // program cannot start, the text is empty and the page checks fail.
        texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), danfe.fileName(), QStringLiteral("-")});
        texto.waitForFinished(30000);
        const QString pagina = QString::fromUtf8(texto.readAllStandardOutput());
        const QString chave = xmlCriado.section(QLatin1Char('\\'), -1).left(44);
        QStringList grupos;
        // The DANFE prints the key in eleven groups of four digits, so it is split the same way
        // before the search.
        for (int i = 0; i < 44; i += 4) grupos << chave.mid(i, 4);
        EXPECT_TRUE(pagina.contains(grupos.join(QLatin1Char(' ')))) << pagina.left(3000).toStdString();
        EXPECT_TRUE(pagina.contains(QStringLiteral("Nº 000000456")));
        EXPECT_TRUE(pagina.contains(QStringLiteral("11.444.777/0001-61")));
        EXPECT_TRUE(pagina.contains(QStringLiteral("VALOR TOTAL: R$ 30,00")));
        EXPECT_TRUE(pagina.contains(QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ")));
        t.janela()->close();
    }));
    TformEmissaoNFE::AbreDaNotaFiscal(nullptr, e);

    // The XML is the note: number, series, parties, items, values and the two payments.
    QFile f(Caminhos::mapeia(xmlCriado));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    // The stored number goes through toInt so that leading zeros do not matter, since nNF is
    // written without them.
    EXPECT_EQ(elemento(xml, QStringLiteral("nNF")), QString::number(amb.valor(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {amb.nota}).toInt()));
    EXPECT_EQ(elemento(xml, QStringLiteral("finNFe")), QStringLiteral("1"));
    // Searching inside dest first keeps the issuer's CNPJ, which comes earlier in the XML, from
    // being taken for the recipient's.
    EXPECT_EQ(elemento(elemento(xml, QStringLiteral("dest")), QStringLiteral("CNPJ")), QStringLiteral("11444777000161"));
    EXPECT_EQ(elemento(elemento(xml, QStringLiteral("dest")), QStringLiteral("cMun")), QStringLiteral("3543402"));
    EXPECT_EQ(xml.count(QStringLiteral("<det nItem=")),
              amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {amb.nota}).toInt());
    // The total of 30.00 equals the two payments typed, 10.00 and 20.00, after a discount of
    // 10.00.
    EXPECT_EQ(elemento(elemento(xml, QStringLiteral("ICMSTot")), QStringLiteral("vNF")), QStringLiteral("30.00"));
    EXPECT_EQ(elemento(elemento(xml, QStringLiteral("ICMSTot")), QStringLiteral("vDesc")), QStringLiteral("10.00"));
    EXPECT_EQ(xml.count(QStringLiteral("<detPag>")), 2);
    // Nothing stored in the note, nothing sent.
    for (const char* coluna : {"STATUS_NFE_NFCE", "CHAVE", "ARQUIVO", "TOTAL_DINHEIRO", "TOTAL_CHEQUE"})
        EXPECT_TRUE(amb.campoNota(amb.nota, QString::fromLatin1(coluna)).isEmpty()) << coluna;
    // The service records what reaches it, so an empty list proves that creating, validating and
    // drawing the note sent nothing.
    EXPECT_TRUE(m.servico.mensagensRecebidas().isEmpty());
}

// The answers of the preview, each read from the monitor's answer file.
TEST(JanelaEmissaoNFe, RespostasDaPrevia)
{
    // mensagens is the complete list of message boxes in order; an empty situacao means the status
    // is not checked; pedeDanfe marks the case in which a file is found and the user agrees to
    // transmit.
    struct Caso {
        const char* nome;
        QString resposta;
        QStringList mensagens;
        QString situacao;
        bool pedeDanfe;
    };
    const QString xml = QStringLiteral("C:\\MonitorFiscalNF\\Logs\\35260311444777000161550010000004561000004562-nfe.xml");
    const QList<Caso> casos{
        {"erro de validação", QStringLiteral("ERRO: Rejeicao: falha no schema\r\n"), {QStringLiteral("Erro na validação, veja o log de erro")},
         QStringLiteral("Erro na Validação!"), false},
        {"resposta vazia", QString(), {QStringLiteral("Não foi encontrado o arquivo XML desta NF.")}, QString(), false},
        {"OK sem arquivo", QStringLiteral("OK: \r\n"),
         {QStringLiteral("Nota Criada com sucesso "), QStringLiteral("Não foi encontrado o arquivo XML desta NF.")}, QString(), false},
        {"OK, e transmite", QStringLiteral("OK: ") + xml + QStringLiteral("\r\n"),
         {QStringLiteral("Nota Criada com sucesso ") + xml, QStringLiteral("Nota validade com sucesso, deseja transmitir agora?")},
         QString(), true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        AmbienteEmissao amb;
        amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("1"));
        // The other cases never get as far as the question, so a reply is queued just where it
        // will be used.
        if (caso.pedeDanfe) amb.dialogos.responde(Dialogos::Resposta::Sim);
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            passaAviso(t);
            t.clica(QStringLiteral("btnPreVisualiarDanfe"));
            EXPECT_TRUE(amb.le(QStringLiteral("ent.txt")).startsWith(QStringLiteral("NFe.CriarNFe([Identificacao]")));
            // No monitor runs here: the test writes the answer, and the command in ent.txt stays
            // until the window replaces it.
            amb.grava(QStringLiteral("sai.txt"), caso.resposta);
            aguardaPrevia(t);
            EXPECT_EQ(amb.dialogos.textos(), caso.mensagens);
            if (!caso.situacao.isEmpty()) {
                EXPECT_EQ(t.texto(QStringLiteral("lblRespostaServidor")), caso.situacao);
            }
            // The print request must appear in the case with a usable path and in no other, even
            // though "OK: " without a file also reports a created note.
            EXPECT_EQ(QFile::exists(amb.local(QStringLiteral("entVizualizarDanfe.txt"))), caso.pedeDanfe);
            // "Yes" sends the note as "Enviar NF-e" does.
            EXPECT_EQ(amb.le(QStringLiteral("ent.txt")).startsWith(QStringLiteral("NFe.CriarEnviarNFe([Identificacao]")), caso.pedeDanfe);
            t.janela()->close();
        }));
        TformEmissaoNFE::AbreDaVenda(nullptr, amb.nfce, amb.venda);
    }
}

} // namespace
