// The documents the sale print form prints, installed in it when the program starts. The writers
// themselves ask nothing and show no message: where a document needs an answer (the name on the
// text carnê, where it goes) the print form asks it here first, and a writer's refusal or result
// is shown here.
#include "framework/formRelVideo.h"
#include "platform/ui/Dialogos.h"
#include "sales/CarneVenda.h"
#include "sales/CupomFiscalExportado.h"
#include "sales/ImpressosVenda.h"
#include "sales/NotaPaginaVenda.h"
#include "sales/NotaVendaTexto.h"
#include "sales/formVendaImpVenda.h"

namespace {

// "Nome no Carnê:" when the sale names a buyer, then "Informe o tipo de impressão:"; closing
// either box ends the printing.
bool imprimeCarneTexto(TformVendaImpVenda& form)
{
    const VendaDocumento venda = LeVendaDocumento(form.idMovimento());
    QString nome = form.NomeCliente.trimmed();
    if (!venda.comprador.isEmpty()) {
        const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Nome no Carnê:"), QStringLiteral("Cliente"),
                                         QStringLiteral("Comprador"));
        if (r == 0) return true;
        if (r == 2) nome = venda.comprador;
    }
    const int destino = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de impressão:"),
                                           QStringLiteral("Impressora"), QStringLiteral("Vídeo"));
    if (destino == 0) return true;
    const RecusaVenda recusa = GravaCarneTexto(venda, nome, destino == 1 ? DestinoCarne::Impressora : DestinoCarne::Video);
    if (!recusa.mensagem.isEmpty()) {
        MostraRecusa(recusa);
        return false;
    }
    if (destino == 2) {
        TformRelVideo video(&form);
        video.Modo = QStringLiteral("V");
        Dialogos::Modal(video);
    }
    return true;
}

bool imprimeCarne(TformVendaImpVenda& form) { return CarneEmTexto() ? imprimeCarneTexto(form) : ImprimeCarne(form); }

bool exportaCupom(TformVendaImpVenda& form)
{
    const RecusaVenda recusa = CupomFiscal::Exporta(form.idMovimento());
    if (!recusa.mensagem.isEmpty()) {
        MostraRecusa(recusa);
        return false;
    }
    Dialogos::MostraAviso(QStringLiteral("Cupom exportado para o Chart!"));
    return true;
}

const bool instalados = [] {
    DefineDocumentoVenda(DocumentoVenda::Carne, imprimeCarne);
    DefineDocumentoVenda(DocumentoVenda::Promissoria, ImprimePromissoria);
    DefineDocumentoVenda(DocumentoVenda::CodigoSeguranca, ImprimeCodigoSeguranca);
    DefineDocumentoVenda(DocumentoVenda::CupomPromocional, ImprimeCupomPromocional);
    DefineDocumentoVenda(DocumentoVenda::Pesquisa, ImprimePesquisa);
    DefineDocumentoVenda(DocumentoVenda::Conciliacao, ImprimeConciliacaoPedido);
    DefineDocumentoVenda(DocumentoVenda::CupomFiscal, exportaCupom);
    DefineDocumentoVenda(DocumentoVenda::NotaPagina, ImprimeNotaGrafica);
    DefineDocumentoVenda(DocumentoVenda::NotaTexto, ImprimeNotaVendaTexto);
    return true;
}();

} // namespace
