#pragma once
// Event, payment and distribution codes: event types with their six-digit codes and folder literals,
// the per-family registry of event-code readers, event authors, payment kinds and card brands, CSC
// operations and the codes of distributed document summaries.

#include "fiscal/nfe/codes/Enumeracoes.h"

#include <QString>

namespace nfe {

QString TipoEventoParaTexto(TTipoEvento v);     // by ordinal, no search
QString TipoEventoParaLiteral(TTipoEvento v);   // folder literal; empty for ordinals 55 to 61

using TConversorTipoEvento = TTipoEvento (*)(bool& ok, const QString& texto);
struct TStrToTpEventoDFe {
    TConversorTipoEvento Conversor;
    QString NomeDFe;   // upper case
};
// Registers a family's reader under its document kind; the first registration for a kind stays.
// Called during start-up only (no lock).
void RegistrarConversorTipoEvento(TConversorTipoEvento conversor, const QString& nomeDFe);
// The event type of a code by the reader registered for the kind; ordinal 0 (ok untouched) when
// no reader is registered for it.
TTipoEvento TextoParaTipoEventoDFe(bool& ok, const QString& texto, const QString& nomeDFe);

QString TipoAutorParaTexto(TTipoAutor v);
TTipoAutor TextoParaTipoAutor(bool& ok, const QString& s);
QString FormaPagamentoParaTexto(TFormaPagamento v);
TFormaPagamento TextoParaFormaPagamento(bool& ok, const QString& s);
QString FormaPagamentoParaDescricao(TFormaPagamento v);
QString BandeiraCartaoParaTexto(TBandeiraCartao v);
TBandeiraCartao TextoParaBandeiraCartao(bool& ok, const QString& s);
QString BandeiraCartaoParaDescricao(TBandeiraCartao v);
QString TipoIntegracaoParaTexto(TTipoIntegracao v);
TTipoIntegracao TextoParaTipoIntegracao(bool& ok, const QString& s);
QString IndicadorOperacaoCSCParaTexto(TIndicadorOperacaoCSC v);
TIndicadorOperacaoCSC TextoParaIndicadorOperacaoCSC(bool& ok, const QString& s);
TSituacaoDFe TextoParaSituacaoDFe(bool& ok, const QString& s);
TModalTransporte TextoParaModalTransporte(bool& ok, const QString& s);
// "resNFe_v1.01.xsd" or "procNFe" to its value; throws std::runtime_error for an unlisted name.
TSchemaDFe TextoParaSchemaDFe(const QString& s);

} // namespace nfe
