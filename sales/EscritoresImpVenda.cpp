// The documents the sale print form prints, installed in it when the program starts.
#include "sales/CarneVenda.h"
#include "sales/CupomFiscalExportado.h"
#include "sales/ImpressosVenda.h"
#include "sales/NotaPaginaVenda.h"
#include "sales/NotaVendaTexto.h"
#include "sales/formVendaImpVenda.h"

namespace {

const bool instalados = [] {
    DefineDocumentoVenda(DocumentoVenda::Carne, ImprimeCarne);
    DefineDocumentoVenda(DocumentoVenda::Promissoria, ImprimePromissoria);
    DefineDocumentoVenda(DocumentoVenda::CodigoSeguranca, ImprimeCodigoSeguranca);
    DefineDocumentoVenda(DocumentoVenda::CupomPromocional, ImprimeCupomPromocional);
    DefineDocumentoVenda(DocumentoVenda::Pesquisa, ImprimePesquisa);
    DefineDocumentoVenda(DocumentoVenda::Conciliacao, ImprimeConciliacaoPedido);
    DefineDocumentoVenda(DocumentoVenda::CupomFiscal, CupomFiscal::ExportaCupomFiscal);
    DefineDocumentoVenda(DocumentoVenda::NotaPagina, ImprimeNotaGrafica);
    DefineDocumentoVenda(DocumentoVenda::NotaTexto, ImprimeNotaVendaTexto);
    return true;
}();

} // namespace
