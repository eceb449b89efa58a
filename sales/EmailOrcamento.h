#pragma once
// The quote sent by e-mail from the sale print form: after the page note of a quote is shown, its
// pages are saved as pictures and the e-mail panel offers the customer's registered address;
// "Enviar" sends page 1 to the address typed there through the program's e-mail sender (SMTP with
// STARTTLS, the server's certificate verified; the account of VE_EMAIL_CONTA, its password kept
// encrypted in VE_EMAIL_SENHA).

#include "platform/report/Pagina.h"
#include "sales/RecusaVenda.h"

#include <QString>

namespace EmailOrcamento {

// Trusted roots of the mail server (a PEM file or folder); empty: the system's.
extern QString PastaCertificadosCA;

// Saves each page as prefixo + "Pagina<n>.bmp" (modo 0) or ".jpg" (modo 1); other modes save
// nothing. `prefixo` is a Windows path ("temp\"), mapped onto this machine. Throws
// std::runtime_error when a picture cannot be written.
void ExportaPaginasRelatorio(const Relatorio::Documento& documento, const QString& prefixo, int modo);

// The customer's registered e-mail of the sale (empty when none).
QString EmailCliente(int idMovimento);

// Sends the quote (page 1 saved in VE_EMAIL_CAMINHO, "temp" when empty) to `para`. Refuses, sending
// nothing, when the customer has no registered e-mail (`registrado` empty: a warning); a failure
// to compose or send is refused as an error "Erro: " + its text. Empty: sent.
RecusaVenda Envia(const QString& registrado, const QString& para);

} // namespace EmailOrcamento
