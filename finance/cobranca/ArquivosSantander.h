#pragma once
// Santander payer and title files "sacados.txt" (161 positions) and "titulos.txt" (2697
// positions plus the wallet and a date). Every title without an our-number is numbered.

#include "finance/cobranca/ArquivoRemessa.h"
#include "finance/cobranca/TituloLote.h"

#include <span>

namespace Cobranca {

struct ParametrosSantander {
    int64_t nossoNum = 0;         // ST_NOSSONUM
    int64_t protesto = 0;         // ST_PROTESTO
    QString tipoJuros;            // ST_TIPOJUROS (one character)
    Taxa juros;                   // ST_JUROS, per cent
    QString carteira;             // ST_CARTEIRA, copied as stored at the end of the record
    int64_t codigoInicial = 0;
    int64_t codigoFinal = 0;
    TiposNaoEnviados naoEnviados;
};

// `dataServidor` is the processing date written in each title.
Remessa GeraArquivosSantander(const ParametrosSantander& p, std::span<const TituloLote> titulos, const QDate& dataServidor);

} // namespace Cobranca
