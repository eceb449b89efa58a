#pragma once
// Caixa payer and title files: "sacados.txt" and "titulos.txt" in the layout variants 0 to 3,
// or "titulos.xml". Titles without an our-number are numbered from the counter (layouts 0, 1
// and 3, when the company prints the slips).

#include "finance/cobranca/ArquivoRemessa.h"
#include "finance/cobranca/TituloLote.h"

#include <span>

namespace Cobranca {

enum class FormularioCaixa { FolhaInteira = 1, Carne = 2, Xml = 3 };

struct ParametrosArquivosCaixa {
    bool caixaImprime = false;    // the question "Título emitido por:" answered "Caixa"
    FormularioCaixa formulario = FormularioCaixa::FolhaInteira;
    int layout = 0;               // CE_LAYOUTCEF, 0 to 3
    int64_t nossoNum = 0;         // CE_NOSSONUM
    int64_t protesto = 0;         // CE_PROTESTO
    Taxa juros;                   // CE_JUROS, per cent
    int64_t naoReceber = 0;       // CE_NAORECEBER
    QString carteira;             // CE_CARTEIRA (two characters)
    int64_t codigoInicial = 0;    // "Código Inicial" (0: no limit)
    int64_t codigoFinal = 0;      // "Código Final" (0: no limit)
    TiposNaoEnviados naoEnviados;
};

// Throws ErroLeiaute with the messages the user sees ("Layout da Caixa E.Federal inválido!",
// "Código inicial não encontrado!", "Cliente abaixo com dados incompletos!" ...); nothing is
// produced then, so no file on disk is touched.
Remessa GeraArquivosCaixa(const ParametrosArquivosCaixa& p, std::span<const TituloLote> titulos);

} // namespace Cobranca
