// The main window's entries of the invoice search of each direction and of the supplier XML import, the stock
// history's opening of an invoice line's note, and the NF-e issuing form in invoice mode behind
// the transport window's "NF-e (CV)", the NF-e TXT export behind its "&NF-e (peças)", the NFS-e upload file behind its "&NFS-e (serviço)" and the
// service notes of a bank return ("Gerar NFSe").
#include "finance/formContaRetCob.h"
#include "fiscal/invoices/NFSe.h"
#include "fiscal/invoices/formNotaFiscalBusca.h"
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "fiscal/invoices/formNotaFiscalEletronica.h"
#include "fiscal/invoices/formNotaFiscalTransportadoraCad.h"
#include "fiscal/invoices/formNotaFiscalXML.h"
#include "fiscal/issuing/DadosNFe.h"
#include "fiscal/issuing/formEmissaoNFE.h"
#include "framework/dmSYS.h"
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmENS.h"
#include "stock/formEstoqueMovimento.h"

#include <QApplication>
#include <QProgressDialog>
#include <QSqlQuery>

namespace {

void abreBusca(const QString& modo)
{
    TformNotaFiscalBusca janela(modo, formPrincipal);
    Dialogos::Modal(janela);
}

// The note's return keys, linked coupons and observation, as the issuing form composes them.
void emiteNFe(QWidget* dono, int idMovimento, bool entrada, int frete)
{
    EntradaEmissaoNFe e;
    e.origem.idNota = idMovimento;
    e.origem.idMovimento = idMovimento;
    e.origem.modoNota = true;
    e.entrada = entrada;
    e.frete = frete;
    e.origem.chavesReferenciadas = ChavesDevolucaoNFe(idMovimento);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COALESCE(TRIM(E.IDENTIFICACAO), C.CODECF), C.COO FROM ENS_MOVIMENTO_CUPOMFISCAL C "
                                      "LEFT JOIN ECF_IMPRESSORA E ON E.CODECF = C.CODECF WHERE C.ID_MOVIMENTO = ?"),
                       {idMovimento});
    while (q.next()) e.origem.cupons << CupomNFe{q.value(0).toString(), q.value(1).toString()};
    q = dmSYS->Executa(QStringLiteral("SELECT OBSERVACAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento});
    if (q.next()) {
        QString obs = q.value(0).toString();
        obs.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& l : obs.split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty()) e.origem.observacao << l;
    }
    TformEmissaoNFE::AbreDaNotaFiscal(dono, e);
}

void geraArquivoNFSe(QWidget*, int idMovimento)
{
    try {
        NFSe::GeraArquivo(idMovimento);
        Dialogos::MostraAviso(QStringLiteral("Nota gerada com sucesso!"), QStringLiteral("NFS-e"));
    } catch (const NFSe::Recusa& r) {
        Dialogos::MostraAviso(r.mensagens().join(QLatin1Char('\n')));
    }
}

// One service note per row of the bank return from the current one on, each sent to the
// municipal service; what each row got is told at the end.
void geraNFSeDoRetorno(TformContaRetCob& janela)
{
    if (!Dialogos::Confirma(QStringLiteral("Gerar NFSe? Esse procedimento pode demorar alguns minutos."))) return;
    QProgressDialog andamento(QStringLiteral("Gerando as NFS-e..."), QString(), 0, 1, &janela);
    andamento.setWindowModality(Qt::WindowModal);
    andamento.setMinimumDuration(0);
    const auto resultados = NFSe::GeraDoRetorno(janela, [&andamento](int feitas, int total) {
        andamento.setMaximum(qMax(1, total));
        andamento.setValue(feitas);
        QApplication::processEvents();
    });
    andamento.close();
    int autorizadas = 0;
    QStringList linhas;
    for (const auto& r : resultados) {
        if (r.autorizada) ++autorizadas;
        linhas << QStringLiteral("Conta %1: %2").arg(r.conta, r.autorizada ? QStringLiteral("NFS-e gerada ") + r.texto : r.texto);
    }
    linhas.prepend(QStringLiteral("%1 de %2 NFS-e geradas.").arg(autorizadas).arg(resultados.size()));
    Dialogos::MostraAviso(linhas.join(QLatin1Char('\n')), QStringLiteral("NFS-e"));
}

const bool registrado = [] {
    documentosNotaFiscal().emissaoNFe = emiteNFe;
    documentosNotaFiscal().nfse = geraArquivoNFSe;
    documentosNotaFiscal().exportacaoTxt = [](QWidget* dono, int idMovimento) { AbreFormModal<TformNotaFiscalEletronica>(dono, idMovimento); };
    TformContaRetCob::GeraNFSe() = geraNFSeDoRetorno;
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Notas Fiscais"), QStringLiteral("Nota Fiscal de &Saída")},
                             QStringLiteral("Notas Fiscais"), QStringLiteral("Nota Fiscal de Saída"),
                             [] { abreBusca(QStringLiteral("S")); }, {}, {}, QStringLiteral("actNotaFiscalSaida")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Notas Fiscais"), QStringLiteral("Nota Fiscal de &Entrada")},
                             QStringLiteral("Notas Fiscais"), QStringLiteral("Nota Fiscal de Entrada"),
                             [] { abreBusca(QStringLiteral("E")); }, {}, {}, QStringLiteral("actNotaFiscalEntrada")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Cadastros"), QStringLiteral("&Notas Fiscais"),
                              QStringLiteral("Capturar XML")},
                             QStringLiteral("Notas Fiscais"), QStringLiteral("Capturar XML"),
                             [] { AbreFormModal<TformNotaFiscalXML>(formPrincipal); }, {}, {}, QStringLiteral("actCapturarXML")});
    // The stock history opens the note of an invoice line (movement families 1 and 2) view only.
    auto anterior = TformEstoqueMovimento::AbreDocumento;
    TformEstoqueMovimento::AbreDocumento = [anterior](QWidget* dono, int id, const QString& tipo2, const QString& tipo) {
        const QString t = tipo2.isEmpty() ? tipo : tipo2;
        const bool saida = t == QStringLiteral("1") || t.startsWith(QStringLiteral("SA"));
        const bool entrada = t == QStringLiteral("2") || t.startsWith(QStringLiteral("EN"));
        if (!saida && !entrada) {
            if (anterior) anterior(dono, id, tipo2, tipo);
            return;
        }
        TformNotaFiscalCadastro janela(dono);
        janela.SetTipoCliFor(entrada ? QStringLiteral("F") : QStringLiteral("C"));
        dmENS->dspMovimentoSaidaTag = -id;
        janela.IdMovimento = id;
        janela.setWindowTitle(QStringLiteral("*"));
        Dialogos::Modal(janela);
    };
    return true;
}();

} // namespace
