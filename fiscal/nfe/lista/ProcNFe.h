#pragma once
// The authorised document (nfeProc): the signed NFe followed by its protNFe, built from the texts a
// TProcNFe holds, or gathered from the NF-e file and a receipt or situation answer file, or from the
// protocol fields themselves.

#include "fiscal/nfe/document/Assinatura.h"

namespace nfe {

// True when no alert was raised; the document is then in proc.Gerador.ArquivoFormatoXML.
bool GerarNFeProc(TProcNFe& proc);

// Position of the first "<NFe" opening tag (followed by a blank or ">") in a text, or -1.
qsizetype InicioNFe(const QString& xml);

// The NFe element of a text (a bare NF-e or an nfeProc), with the NF-e namespace declared on it;
// empty when there is none.
QString ElementoNFe(const QString& xml);

// The nfeProc of a signed NF-e text and a protNFe text (empty when either is missing).
QString MontarNFeProc(const QString& xmlNFe, const QString& xmlProtocolo, const QString& versao);

} // namespace nfe
