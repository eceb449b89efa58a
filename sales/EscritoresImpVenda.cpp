// The documents the sale print form prints, installed in it when the program starts. Where a
// document needs an answer (the name on the text carnê, where it goes) it is asked through the
// print form's questions; what a writer gives back is shown by the print form.
#include "sales/CarneVenda.h"
#include "sales/CupomFiscalExportado.h"
#include "sales/ImpressosVenda.h"
#include "sales/NotaPaginaVenda.h"
#include "sales/NotaVendaTexto.h"
#include "sales/formVendaImpVenda.h"

namespace {

// "Nome no Carnê:" when the sale names a buyer, then "Informe o tipo de impressão:"; closing
// either box ends the printing.
ImpressoVenda imprimeCarneTexto(TformVendaImpVenda& form, const PerguntasVenda& perguntas)
{
    const VendaDocumento venda = LeVendaDocumento(form.idMovimento());
    QString nome = form.NomeCliente.trimmed();
    if (!venda.comprador.isEmpty()) {
        const int r = perguntas.escolha(QStringLiteral("Nome no Carnê:"), {QStringLiteral("Cliente"), QStringLiteral("Comprador")});
        if (r == 0) return {};
        if (r == 2) nome = venda.comprador;
    }
    const int destino =
        perguntas.escolha(QStringLiteral("Informe o tipo de impressão:"), {QStringLiteral("Impressora"), QStringLiteral("Vídeo")});
    if (destino == 0) return {};
    ImpressoVenda r;
    r.recusa = GravaCarneTexto(venda, nome, destino == 1 ? DestinoCarne::Impressora : DestinoCarne::Video);
    if (destino == 2) r.mostra = ImpressoVenda::TextoEmVideo{};
    return r;
}

ImpressoVenda imprimeCarne(TformVendaImpVenda& form, const PerguntasVenda& perguntas)
{
    return CarneEmTexto() ? imprimeCarneTexto(form, perguntas) : ImprimeCarne(form);
}

ImpressoVenda exportaCupom(TformVendaImpVenda& form, const PerguntasVenda&)
{
    ImpressoVenda r;
    r.recusa = CupomFiscal::Exporta(form.idMovimento());
    r.aviso = QStringLiteral("Cupom exportado para o Chart!");
    return r;
}

// A writer that needs no answer.
EscritorDocumentoVenda semPerguntas(ImpressoVenda (*escritor)(TformVendaImpVenda&))
{
    return [escritor](TformVendaImpVenda& form, const PerguntasVenda&) { return escritor(form); };
}

const bool instalados = [] {
    DefineDocumentoVenda(DocumentoVenda::Carne, imprimeCarne);
    DefineDocumentoVenda(DocumentoVenda::Promissoria, semPerguntas(ImprimePromissoria));
    DefineDocumentoVenda(DocumentoVenda::CodigoSeguranca, semPerguntas(ImprimeCodigoSeguranca));
    DefineDocumentoVenda(DocumentoVenda::CupomPromocional, semPerguntas(ImprimeCupomPromocional));
    DefineDocumentoVenda(DocumentoVenda::Pesquisa, semPerguntas(ImprimePesquisa));
    DefineDocumentoVenda(DocumentoVenda::Conciliacao, semPerguntas(ImprimeConciliacaoPedido));
    DefineDocumentoVenda(DocumentoVenda::CupomFiscal, exportaCupom);
    DefineDocumentoVenda(DocumentoVenda::NotaPagina, ImprimeNotaGrafica);
    DefineDocumentoVenda(DocumentoVenda::NotaTexto, semPerguntas(ImprimeNotaVendaTexto));
    return true;
}();

} // namespace
