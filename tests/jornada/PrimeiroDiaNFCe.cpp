// The second sale of the day meets the tax authority's service out of the air: its NFC-e is not
// authorised, the copy stays pending and the user is told why; it is issued offline at once, and
// sent from the main window's list of pending documents once the service is back.
#include "framework/formPrincipal.h"
#include "platform/core/Espera.h"
#include "tests/jornada/PrimeiroDia.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Tela.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The monitor's answer read by the print form's timer, to its end.
void aguardaResposta(Tela& imp)
{
    auto* timer = imp.janela()->findChild<QTimer*>(QStringLiteral("Timer1"));
    QElapsedTimer relogio;
    relogio.start();
    do {
        Tela::processa();
    } while (timer->isActive() && relogio.elapsed() < 5000);
}

QString daNota(PrimeiroDia& a, int nota, const char* coluna)
{
    return valorSql(a.banco.db(), QStringLiteral("SELECT %1 FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?").arg(QLatin1String(coluna)), {nota})
        .toString()
        .trimmed();
}

} // namespace

void nfceSemServico(PrimeiroDia& a, PrincipalTeste& p)
{
    int copia = 0;
    QString numero;
    a.dialogos.naJanela(Tela::roteiro([](Tela& lista) { lista.clica(QStringLiteral("btnNovo")); }));   // F7: the sale list, then a new note
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Two more packets for the same customer, paid in cash.
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.foca(QStringLiteral("dblcbTipoLan"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QStringLiteral("JOÃO DA"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_I);
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("7891234567895"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbeQtdeProduto"), QStringLiteral("2"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("39,80")) << a.dialogosAte().toStdString();
        t.escolhe(QStringLiteral("dblVendedor"), QStringLiteral("DONO"));
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("A VISTA"));
        t.escolhe(QStringLiteral("dbFormaPagamento"), QStringLiteral("DINHEIRO"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar"))) << a.dialogosAte().toStdString();

        a.dialogos.naJanela(Tela::roteiro([&](Tela& imp) {
            imp.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("NFC-e"));
            // The service does not answer: the send fails, the form says so and turns to the
            // offline issue; the copy is kept, not issued.
            a.servico.para();
            imp.clica(QStringLiteral("btnNFCE"));
            EXPECT_EQ(a.monitor->ProcessaEntradas(), 1);
            aguardaResposta(imp);
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Serviço em contigencia")) << a.dialogosAte().toStdString();
            EXPECT_EQ(imp.texto(QStringLiteral("lblRespostaServidor")),
                      QStringLiteral("Serviço em contingência: NFC-e não enviada, gere-a novamente em 9-OffLine"));
            EXPECT_EQ(imp.texto(QStringLiteral("cbFormaEmissao")), QStringLiteral("9-OffLine"));
            EXPECT_TRUE(imp.habilitado(QStringLiteral("btnNFCE")));
            copia = imp.texto(QStringLiteral("lblID_MOVIMENTO")).toInt();
            ASSERT_GT(copia, 0);
            EXPECT_EQ(daNota(a, copia, "STATUS_NFE_NFCE"), QStringLiteral("N"));
            EXPECT_TRUE(daNota(a, copia, "CHAVE").isEmpty());

            // Issued offline under the same number: key in contingency, DANFC-e printed.
            numero = QString::number(imp.texto(QStringLiteral("editPesquisa")).toLongLong());
            imp.clica(QStringLiteral("btnNFCE"));
            EXPECT_EQ(a.monitor->ProcessaEntradas(), 1);
            aguardaResposta(imp);
            EXPECT_EQ(imp.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Ultima NF emitida ") + numero)
                << imp.texto(QStringLiteral("memoRetornoSaiTXT")).toStdString();
            EXPECT_EQ(a.monitor->ProcessaEntradas(), 1);   // the DANFC-e
            imp.clica(QStringLiteral("btnCanImp"));
        }));
        t.clica(QStringLiteral("btnImprimir"));
        t.tecla(Qt::Key_Escape);
    }));
    p.tecla(Qt::Key_F7);
    ASSERT_GT(copia, 0);
    const QString chave = daNota(a, copia, "CHAVE");
    EXPECT_EQ(chave.size(), 44);
    EXPECT_EQ(chave.mid(34, 1), QStringLiteral("9")) << chave.toStdString();   // form of issue in the key: offline
    EXPECT_EQ(daNota(a, copia, "CONTIGENCIA"), QStringLiteral("S"));
    EXPECT_EQ(daNota(a, copia, "STATUS_NFE_NFCE"), QStringLiteral("N"));

    // The main window lists it among the documents not yet sent; with the service back,
    // "Reenviar" sends it and it leaves the list.
    Tela principal(&p.janela());
    ASSERT_TRUE(principal.visivel(QStringLiteral("pnlNFCeOffLine")));
    EXPECT_EQ(principal.coluna(QStringLiteral("dbGridNFCeOffLine"), QStringLiteral("Número")), QStringList{numero});
    // Its columns are titled for the user, none by its name in the database.
    EXPECT_EQ(TitulosCrus(principal.titulos(QStringLiteral("dbGridNFCeOffLine")), ColunasDoBanco(a.banco.db()), SiglasPermitidas()), QStringList{});
    a.servico.retoma();
    Espera::aoDormir([&a](int) { a.monitor->ProcessaEntradas(); });
    principal.clica(QStringLiteral("btnReenviarNFCe"));
    Espera::aoDormir({});
    EXPECT_EQ(daNota(a, copia, "STATUS_NFE_NFCE"), QStringLiteral("A")) << a.dialogosAte().toStdString();
    EXPECT_TRUE(daNota(a, copia, "CONTIGENCIA").isEmpty());
    EXPECT_EQ(daNota(a, copia, "CHAVE"), chave);
    // Authorised, the copy is closed as the first sale's was: the month's files count it.
    EXPECT_EQ(valorSql(a.banco.db(), QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {copia}).toDate(),
              QDate::currentDate());
    EXPECT_FALSE(principal.visivel(QStringLiteral("pnlNFCeOffLine")));
    // The purchase brought 20 packets in, the first sale took 5: two more leave stock, no warning.
    a.mostra({QStringLiteral("Serviço em contigencia"), QStringLiteral("NF-e %1 transmitida: 100").arg(numero)});
}
