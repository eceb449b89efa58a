/*
 * Declares two free functions for each header and party enumeration: one writes the value as code
 * text, the other reads the text back and reports through ok whether it was listed. The returned
 * value alone cannot show a failure, because the fallback is also a legitimate value of the type,
 * so a caller has to test ok before using the result.
 */
#pragma once
// Code texts of the document header and party enumerations. Converters never throw: an unlisted
// value gives the empty text, an unlisted text the table's first value with ok false.

#include "fiscal/nfe/codes/Enumeracoes.h"

#include <QString>

namespace nfe {

QString TipoAmbienteParaTexto(TTipoAmbiente v);
// The out parameter comes first, and the readers below share this shape, so they can be used
// interchangeably for different enumerations.
TTipoAmbiente TextoParaTipoAmbiente(bool& ok, const QString& s);
QString TipoEmissaoParaTexto(TTipoEmissao v);
TTipoEmissao TextoParaTipoEmissao(bool& ok, const QString& s);
QString TipoImpressaoParaTexto(TTipoImpressao v);
TTipoImpressao TextoParaTipoImpressao(bool& ok, const QString& s);
QString IndicadorPagamentoParaTexto(TIndicadorPagamento v);
TIndicadorPagamento TextoParaIndicadorPagamento(bool& ok, const QString& s);
QString ProcessoEmissaoParaTexto(TProcessoEmissao v);
TProcessoEmissao TextoParaProcessoEmissao(bool& ok, const QString& s);
QString TipoNFParaTexto(TTipoNF v);
TTipoNF TextoParaTipoNF(bool& ok, const QString& s);
QString DestinoOperacaoParaTexto(TDestinoOperacao v);
TDestinoOperacao TextoParaDestinoOperacao(bool& ok, const QString& s);
QString ConsumidorFinalParaTexto(TConsumidorFinal v);
TConsumidorFinal TextoParaConsumidorFinal(bool& ok, const QString& s);
QString PresencaCompradorParaTexto(TPresencaComprador v);
TPresencaComprador TextoParaPresencaComprador(bool& ok, const QString& s);
QString IndicadorIEDestParaTexto(TIndicadorIEDest v);
TIndicadorIEDest TextoParaIndicadorIEDest(bool& ok, const QString& s);
QString CRTParaTexto(TCRT v);
TCRT TextoParaCRT(bool& ok, const QString& s);
QString ModeloECFParaTexto(TModeloECF v);
TModeloECF TextoParaModeloECF(bool& ok, const QString& s);
QString IndicadorProcessoParaTexto(TIndicadorProcesso v);
TIndicadorProcesso TextoParaIndicadorProcesso(bool& ok, const QString& s);
// A second, display-only text for the same type: it names the body, while
// IndicadorProcessoParaTexto gives the code. No reader is declared for these names.
QString OrigemProcessoParaTexto(TIndicadorProcesso v);   // "SEFAZ", "JUSTIÇA FEDERAL" ...
QString ViaTransporteParaTexto(TViaTransporte v);
TViaTransporte TextoParaViaTransporte(bool& ok, const QString& s);
QString FormaImportacaoParaTexto(TFormaImportacao v);
TFormaImportacao TextoParaFormaImportacao(bool& ok, const QString& s);

} // namespace nfe
