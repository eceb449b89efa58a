#pragma once
// The printouts of the history window: the detail of the instalments of a partial chain or of a
// negotiation group, and a carrier's listing of the bills of lading of a grouping.

#include "finance/Doccob.h"
#include "finance/ManutencaoContas.h"
#include "platform/report/Pagina.h"

#include <QHash>

namespace ImpressaoHistorico {

// "DETALHAMENTO:" of `cliFor`. Linked accounts list type, documents, dates and value with
// "Valor Total: " (credit notes already negative); a partial chain lists cash account, dates,
// value, net total and paid, with no total.
Relatorio::Documento Detalhamento(const QString& cliFor, const QList<LinhaHistorico>& linhas, bool vinculadas);

// "CONHECIMENTOS" of a grouping: each instalment with its freight's password and invoice numbers
// (`fretes` by freight code), the payment forecast of the last one, "Total à Receber:" and the
// receipt lines.
// `complemento` follows the forecast (the accounts browser's protocol number).
Relatorio::Documento Conhecimentos(const QString& cliFor, const QList<LinhaHistorico>& linhas, const QHash<int, Conhecimento>& fretes,
                                   const QString& complemento = QString());

} // namespace ImpressaoHistorico
