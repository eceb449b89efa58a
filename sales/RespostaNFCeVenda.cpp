/*
 * Carries one tick of the wait for the monitor's answer to an NFC-e. The answer is read once into
 * a RespostaNFe, shown in the memo and passed through a chain of tests in which the first match
 * stores or shows the outcome and leaves. The order of the tests therefore matters: a created note
 * and an authorised one come before the rejections, and the catch-all for unknown answers comes
 * last. Most paths leave through the window's own end step, and a few return without it.
 */
#include "sales/RespostaNFCeVenda.h"

#include "fiscal/issuing/MonitorNFe.h"
#include "fiscal/issuing/dmNFE.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Espera.h"
#include "sales/NFCeVenda.h"
#include "sales/formVendaImpVenda.h"
#include "stock/RotinasMercadoria.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>

namespace {

// Gives an empty text while the dataset is closed, so callers need no test of their own but must
// have it opened first to get real values.
QString campoConsultaNFCe(const char* nome)
{
    return DMNFE->cdsConsultaNFe->Active() ? DMNFE->cdsConsultaNFe->FieldByName(QString::fromLatin1(nome)).AsString().trimmed() : QString();
}

// The file name stands between quotes inside the command's text, so it goes through ArgumentoAspas
// first.
void imprimeDanfceNFCe(const QString& pasta, const QString& arquivo)
{
    MonitorNFe::Comando(QStringLiteral("ent.txt"), QStringLiteral("NFe.ImprimirDanfe(\"%1\")").arg(MonitorNFe::ArgumentoAspas(arquivo)), pasta);
}

} // namespace

// The window's label, memo, timer, combo box and search field are used without a null test and
// must be set. Only the send button and the three callbacks may be left empty.
void AcompanhaRespostaNFCe(const AcompanhamentoNFCe& a)
{
    const RespostaNFe::Janela& j = a.resposta;
    const int nota = j.nota;
    const auto status = [&](const QString& texto, const char* cor) { MostraSituacaoNFe(j.situacao, texto, cor); };
    // A path that ends with "return fim()" runs the window's own step; one with a plain return
    // skips it.
    const auto fim = [&] {
        if (a.fimDoTick) a.fimDoTick();
    };
    const auto avisa = [&](const QString& texto) {
        if (a.avisa) a.avisa(texto);
    };
    const auto baixaEstoque = [&] {
        if (a.baixaEstoque) a.baixaEstoque();
    };
    // The pause has to come before the answer is read in the next statement; after it, it would
    // give the monitor no extra time to write.
    if (a.registraEmissao) Espera::dorme(2000);

    RespostaNFe r(j, a.pesquisa->text());
    if (r.presente()) {
        QStringList mostradas;
        // The memo leaves out the first two lines of the answer. The catch-all at the end replaces
        // this text with all the lines.
        for (int i = 2; i < r.linhas().size(); ++i) mostradas << TiraAcentosSimbolos(r.linhas().at(i));
        j.memo->setPlainText(mostradas.join(QLatin1Char('\n')));
        j.memo->show();
        if (a.registraEmissao) Espera::dorme(2000);
    }
    // An open dataset is kept as it is. The note's number is taken here once, and the steps below
    // use this copy.
    if (!DMNFE->cdsConsultaNFe->Active() && nota > 0) DMNFE->AbreConsultaNFe(nota);
    const QString numero = campoConsultaNFCe("NUMERONF");

    // The print form records the issue: the rejection's text, and for an authorised note its
    // status, the fiscal movement's closing date and the stock.
    if (a.registraEmissao) {
        if (r.presente()) r.gravaRejeicaoDaNota();
        // Status 100 is the tax authority's code for an authorised note. These records are made
        // before the chain of tests, so they are in place whichever test then takes the answer.
        if (r.cStatNota() == QLatin1String("100")) {
            DMNFE->GravaStatus(nota, QStringLiteral("A"));
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = ? WHERE ID_MOVIMENTO = ?"), {DataServidor(), nota});
            baixaEstoque();
        }
    }

    // A created note: "OK: " and its XML file, whose name carries the key.
    if (const auto criada = r.notaCriada()) {
        // Without a key there is nothing to store: only the window's title changes, and the answer
        // goes on to the tests below.
        if (!criada->chave.isEmpty()) {
            // The "S" goes with the key only when the combo box stands on the offline form at this
            // moment.
            r.registra(criada->chave, criada->arquivo, a.formaEmissao->currentIndex() == IndiceOffLine ? QStringLiteral("S") : QString());
            status(QStringLiteral("Ultima NF emitida ") + numero, "blue");
            Espera::dorme(1000);
            a.pesquisa->setText(numero);
            r.imprimeNotaCriada(*criada);
            r.fecha();
            return;
        }
        j.janela->setWindowTitle(QStringLiteral("Emissao de NF-e ***"));
    }

    if (r.semCest()) return;

    const QString autorizado = QStringLiteral("Autorizado o uso da NF-e");
    const auto registra = [&](const QString& arquivo) {
        r.registra(r.chaveAutorizada(), arquivo, QString());
        status(QStringLiteral("Ultima NF emitida ") + numero, "blue");
        Espera::dorme(1000);
    };
    // Authorised, answered to a consultation.
    if (r.presente() && (r.valor(QStringLiteral("CONSULTA"), QStringLiteral("XMotivo")) == autorizado ||
                         r.valor(r.secaoNota(), QStringLiteral("XMotivo")) == autorizado ||
                         r.valor(QStringLiteral("RETORNO"), QStringLiteral("Msg")) == autorizado)) {
        a.pesquisa->setText(numero);
        // The key is stored before the XML file is looked for, so a missing file costs the print
        // but not the record. The file to print comes from the section named after the note, such
        // as "NFE_Arq123" for number 123.
        registra(r.arquivoAutorizado());
        const QString imprimir = r.valor(QStringLiteral("NFE_Arq") + r.numero(), QStringLiteral("Arquivo"));
        if (!imprimir.isEmpty()) {
            DMNFE->AbreConsultaNFe(nota);
            imprimeDanfceNFCe(j.pasta, imprimir);
        } else {
            avisa(QStringLiteral("Não foi encontrado o arquivo XML desta NF."));
        }
        r.fecha();
        return fim();
    }
    // Authorised, answered to the send.
    if (r.presente() && (r.motivoRetorno() == autorizado || j.situacao->text() == QLatin1String("OK: Autorizado o uso da NF-e"))) {
        a.pesquisa->setText(numero);
        const QString arquivo = r.arquivoAutorizado();
        // In the answer to a send, a missing file ends the tick before the key is stored, unlike
        // in the consultation above.
        if (arquivo.isEmpty()) {
            avisa(QStringLiteral("Não foi encontrado o arquivo XML desta NF."));
            r.fecha();
            return fim();
        }
        registra(arquivo);
        imprimeDanfceNFCe(j.pasta, arquivo);
        r.fecha();
        return fim();
    }
    if (r.rejeicaoPreco()) return fim();
    if (r.presente() && r.valor(QStringLiteral("Envio"), QStringLiteral("CStat")).trimmed() == QLatin1String("0")) {
        // The copy stays pending: "Gerar NFC-e" issues it in the offline form.
        avisa(QStringLiteral("Serviço em contigencia"));
        status(QStringLiteral("Serviço em contingência: NFC-e não enviada, gere-a novamente em 9-OffLine"), "red");
        a.formaEmissao->setCurrentIndex(IndiceOffLine);
        a.formaEmissao->setStyleSheet(QStringLiteral("color: red;"));
        // The offline form is set in the combo box and also through FormaEmissaoNFCe(), which
        // holds it apart from this window's control.
        FormaEmissaoNFCe() = IndiceOffLine;
        r.fecha();
        return fim();
    }
    if (r.falhaNaoTratada(numero)) return fim();
    if (r.duplicidade()) return;
    if (r.rejeicaoRetorno()) return fim();
    if (r.loteEmProcessamento(numero)) return fim();

    // Answers to the other commands of this workstation.
    if (r.cancelamentoRegistrado(campoConsultaNFCe("CHAVE"))) return fim();
    if (r.jaCancelada(campoConsultaNFCe("ARQUIVO_CANCELADO"))) {
        // The sale changes its kind only when both the parameter and the sale's id are positive.
        // The stock step and the refresh of the product search follow in either case.
        const int cancelada = PegaParametro(QStringLiteral("ES_NF_CANCELADA")).Inteiro();
        if (cancelada > 0 && a.idVenda > 0)
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODTIPONOTA = ? WHERE ID_MOVIMENTO = ?"), {cancelada, a.idVenda});
        baixaEstoque();
        AtualizaBuscaMercadoria();
        return fim();
    }
    if (r.cartaCorrecao(QString())) return fim();
    const QString situacao = r.valor(QStringLiteral("STATUS"), QStringLiteral("XMotivo"));
    if (r.presente() && r.temSecao(QStringLiteral("STATUS"))) {
        // The comparison is case sensitive, hence the two spellings. Any other text counts as the
        // service being down and leaves at once, while an operating service goes on to the end of
        // the function.
        if (situacao != QLatin1String("Servico em Operacao") && situacao != QLatin1String("Servico em operacao")) {
            status(QStringLiteral("Serviço em contingência, impressão via NF Saída"), "red");
            a.formaEmissao->setCurrentIndex(IndiceOffLine);
            r.fecha();
            return;
        }
        status(QStringLiteral("Serviço em operação"), "blue");
        if (a.enviar) a.enviar->setEnabled(true);
        r.fecha();
    }
    // An answer no rule above knows (the monitor refusing the command, a rejection without a
    // catalogue row): it is shown and ends the wait.
    if (r.presente() && j.timer->isActive()) {
        status(TiraAcentosSimbolos(r.linhas().value(0)).trimmed(), "red");
        // The first line goes to the label without accents, and here the whole answer is shown as
        // received, including the two lines the memo left out before.
        j.memo->setPlainText(r.linhas().join(QLatin1Char('\n')));
        j.memo->show();
        r.fecha();
    }
    // A tick that found no answer also arrives here when no test above returned, so the window's
    // step runs on such ticks too.
    fim();
}
