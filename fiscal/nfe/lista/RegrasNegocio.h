#pragma once
// The authoriser's own rejection rules that can be checked before a document is sent: one table of
// (rejection code, message, check) rows by family, run over the in-memory document. A broken rule is
// one line of the resulting text, never an exception; the document is not changed.

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/Enumeracoes.h"

#include <QString>
#include <QStringList>

namespace nfe {

struct TNFe;

// What the checks read of the engine's settings, and the reference instant (the moment the check
// starts plus five minutes: what the authoriser's receipt time will be at most).
struct AmbienteRegras {
    TTipoEmissao formaEmissao = TTipoEmissao::teNormal;
    TTipoAmbiente ambiente = TTipoAmbiente::taHomologacao;
    int codigoUF = 0;
    TDateTime agora = 0;
};

// Every message of the rules the document breaks, in table order, each followed by CR LF, with the
// heading "Erro(s) nas Regras de negócios da nota: " + nNF + CR LF; empty when none is broken.
QString ErrosRegrasNegocio(const TNFe& nfe, const AmbienteRegras& ambiente);

// Whether the parts of the access key in infNFe Id match the document's fields (state, year and
// month of issue, emitter, model, series, number, form of issue, numeric code).
bool ConfereChaveAcesso(const TNFe& nfe);

} // namespace nfe
