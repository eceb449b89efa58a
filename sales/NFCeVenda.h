#pragma once
// The NFC-e of a sale issued from the sale print form through the command monitor.
//
// The sale itself never carries the NFC-e: its fiscal copy does — a movement of kind 3 and TIPO
// "1" with its own NFC-e number (counter CODNFCE), a fiscal-note row of the NFC-e model and the
// sale's goods with the NFC-e's tax codes — and the sale points to it through ID_MOVIMENTO_CF, so
// a sale gets one NFC-e at most. The copy and its document are made in one transaction: when the
// document cannot be composed (emitter or customer data missing) nothing is written and the sale
// can be issued again once the register is put right.
//
// The document is the INI-style text of "NFe.CriarEnviarNFe([Identificacao]" ("NFe.CriarNFe(" in
// the offline form of issue) the monitor reads from "ent.txt".

#include "fiscal/issuing/DocumentoNFe.h"
#include "platform/core/Currency.h"

#include <QList>
#include <QString>

#include <optional>

// --- the fiscal copy ---------------------------------------------------------------------------

// A goods line of the sale as the print form's item source gives it: the grouped lines ("F7",
// quantity = balance of the product) or the lines one by one ("VR").
struct ItemCopiaFiscal {
    int idMercadoria = 0;
    double quantidade = 0;
    Currency valorMercadoria, valorTotal;
};

struct VendaCopiaFiscal {
    int idMovimento = 0, idCliFor = 0, idUsrAbriu = 0;
    Currency mercadorias, desconto, acrescimo;
    QList<ItemCopiaFiscal> itens;
    int codCfop = 0;           // the NFC-e CFOP chosen in the form's list (CODCFOP)
    bool itensAgrupados = true;   // "F7": the lines' CFOP is VE_CFOP_NFCE; "VR": the list's CFOP
};

struct CopiaFiscal {
    int idMovimento = 0;
    QString numero;            // the NFC-e number (counter CODNFCE)
};

// Reads the sale's header and, for the origin "F7" (grouped lines) or "VR" (lines one by one), its
// goods lines from the first one on; any other origin copies no line.
VendaCopiaFiscal LeVendaCopiaFiscal(int idVenda, const QString& origem, int codCfop);

// The tax codes a copied line takes from its product's CST: none → VE_CST_NFCE and the line's CFOP;
// "060"/"500" → ES_CST_PADRAO_500 and ES_CFOP_PADRAO_060; "000"/"102" → ES_CST_PADRAO_102 and
// ES_CFOP_PADRAO_000; any other → the product's code and the line's CFOP.
struct CodigosItemNFCe {
    QString cst;
    int codCfop = 0;
};
CodigosItemNFCe RegraCstNFCe(const QString& cstProduto, int codCfopLinha);

// Writes the copy and links the sale to it, inside the caller's transaction (keys from the shared
// counters). `anterior`: a copy of the sale not yet issued, written again under its id and number.
// Throws std::runtime_error when the database refuses a row.
CopiaFiscal GravaCopiaFiscal(const VendaCopiaFiscal& venda, const std::optional<CopiaFiscal>& anterior = std::nullopt);

// The copy the sale points to, if any; `emitida` when it holds a key or was authorised (it is
// never sent again from the sale).
struct CopiaDaVenda {
    CopiaFiscal copia;
    bool emitida = false;
};
std::optional<CopiaDaVenda> CopiaVinculada(int idVenda);

// --- the command document ----------------------------------------------------------------------

struct OpcoesNFCeVenda {
    int formaEmissao = 0;          // index of "1-Normal" … "9-OffLine"
    int finalidade = 0;            // index of "1 - NFe normal " … "4 - Devolução/Retorno"
    int formaPagamento = -1;       // index of the payment list (-1 = nothing chosen: "01-Dinheiro")
    QString textoFormaPagamento = QStringLiteral("01-Dinheiro");
    TotaisPagamentoNFe totais;     // "Mais formas de PGTO"
    QString origem;                // "VR", "F7" or empty
    bool cartaoVendaRapida = false;   // the quick sale paid by card
    bool entrada = false;          // the entry-note marker
    QString chaveNota;             // the key the note already holds: the document then carries no payment
    QString dataHora;              // "dd/mm/yyyy hh:mm:ss", taken once
    std::optional<VolumeNFe> volume;  // the sale's shipping data
};

inline constexpr int IndiceOffLine = 8;
inline constexpr int IndiceMaisFormas = 13;

// The payment list of the NFC-e group, in order.
const QStringList& FormasPagamentoNFCe();

// The document for the note read by CarregaDadosNFe. An empty `linhas` means the composition
// stopped with `erro` (shown to the user; nothing may reach the monitor). `totaisPagamento` are
// the payment totals the note stores.
ComposicaoNFe ComponheNFCeVenda(const DadosNFe& dados, const OpcoesNFCeVenda& opcoes, const BuscaCodigoIbge& buscaIbge = {});

// The sale's shipping data (ENS_NOTASAIDA) when it names a quantity of 1 or more.
std::optional<VolumeNFe> VolumeVenda(int idVenda);

namespace MensagensNFCe {
inline const QString JaEmitido = QStringLiteral("NFC-e já emitido");
inline const QString SemFormas = QStringLiteral("Informe o valor de ao menos uma forma de pagamento");
inline const QString NaoConfigurado = QStringLiteral("Emissor de NFC-e não configurado, entre em contato com suporte Corvane Software ");
} // namespace MensagensNFCe
