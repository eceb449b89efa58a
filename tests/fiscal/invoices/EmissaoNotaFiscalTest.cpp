// From the invoice window to an authorised NF-e: "Im&primir" opens the transport window, whose
// "NF-e (CV)" opens the issuing form in invoice mode with the note's freight choice; the document
// goes through the real command monitor on the local test service and the answer is stored.
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "fiscal/monitor/MonitorFiscal.h"
#include "platform/windows/Caminhos.h"
#include "tests/fiscal/emissao/AmbienteEmissao.h"
#include "tests/fiscal/monitor/DocumentoTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"
#include "tests/support/Tela.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

// Drives one invoice through three nested modal windows up to its authorisation, then checks what
// was stored. The scripts are queued before the first window opens, since Modal blocks; each click
// that opens a window returns only when that window closes, so the Escape after it closes the
// outer one. Inside the issuing form the test plays the monitor's part by hand, processing the
// request just sent while the form's timer waits for the answer.
TEST(EmissaoNotaFiscal, NFeDaNotaPelaJanelaDeTransporteAutorizadaPeloMonitor)
{
    AmbienteEmissao amb;
    ServicoSefaz servico{1200};
    ConfiguraMotorTeste(Caminhos::mapeia(QStringLiteral("C:\\MonitorFiscalNF\\")), servico, amb.raiz.path());
    monitor::MonitorFiscal monitor;
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));
    amb.parametro(QStringLiteral("GE_NF_FORMULARIO"), QStringLiteral("SIM"));
    amb.executa(QStringLiteral("UPDATE CLF_CIDADE SET CODIGO_IBGE = '3543402' WHERE CODIGO_IBGE IS NULL"));
    // The stored freight code is one above the NF-e's: 2 here appears as "1-Destinatário" in the
    // form and as modFrete=1 in the generated text.
    amb.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CODTIPOFRETE = 2 WHERE ID_MOVIMENTO = ?"), {amb.nota});
    QString numero;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        numero = t.texto(QStringLiteral("dbeNumero"));
        t.clica(QStringLiteral("btnImprimir"));
        t.tecla(Qt::Key_Escape);
    }));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        t.clica(QStringLiteral("btnNFE2"));
        t.tecla(Qt::Key_Escape);
    }));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Emissao de NF-e"));
        EXPECT_EQ(t.texto(QStringLiteral("cbFreteNFe")), QStringLiteral("1-Destinatário"));
        t.marca(QStringLiteral("CheckBox1"), true);
        t.clica(QStringLiteral("btnContinuar"));
        t.clica(QStringLiteral("btnEnviarNFe2"));
        // Exactly one request must be waiting, and it has to be processed before the loop below,
        // or the form would have no answer to pick up.
        EXPECT_EQ(monitor.ProcessaEntradas(), 1);
        auto* timer = t.janela()->findChild<QTimer*>(QStringLiteral("Timer1"));
        QElapsedTimer relogio;
        relogio.start();
        // Events are pumped until the form stops its timer; the 5000 ms limit keeps a missing
        // answer from hanging the test, and the label check then fails.
        do {
            Tela::processa();
        } while (timer->isActive() && relogio.elapsed() < 5000);
        EXPECT_TRUE(t.texto(QStringLiteral("lblRespostaServidor")).startsWith(QStringLiteral("Ultima NF emitida")));
        t.janela()->close();
    }));
    {
        TformNotaFiscalCadastro janela(nullptr);
        janela.SetTipoCliFor(QStringLiteral("C"));
        janela.IdMovimento = amb.nota;
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(numero, QStringLiteral("000456"));
    EXPECT_EQ(amb.campoNota(amb.nota, QStringLiteral("STATUS_NFE_NFCE")), QStringLiteral("A"));
    const QString chave = amb.campoNota(amb.nota, QStringLiteral("CHAVE"));
    EXPECT_EQ(chave.size(), 44);
    // The model follows the state (2 digits), year and month (4) and CNPJ (14), hence offset 20;
    // 55 is the NF-e.
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("55"));
    EXPECT_TRUE(amb.le(QStringLiteral("provisorio.txt")).contains(QStringLiteral("modFrete=1")));
}
