#pragma once
// Free routines of the fiscal document family: the access key and its random code, the key for
// print, the format checks of foreign-trade and classification numbers, the XML-DSig template, the
// signed element's identifier, the municipality look-ups and the technical responsible's hash.

#include "fiscal/nfe/codes/DataHora.h"

#include <QString>
#include <functional>

namespace nfe {

// A random 8-digit code valid for the document number (never the number itself nor a listed
// sequence). The draw can be replaced (tests); an empty function restores the default.
int GerarCodigoDFe(int numeroDocumento);
void DefinirSorteioCodigoDFe(std::function<int()> sorteio);

// The 44-digit key. A code of 0 or -1 is drawn (GerarCodigoDFe); below -1 it becomes 0.
QString GerarChaveAcesso(int codigoUF, const QString& cnpjCpf, int serie, TDateTime dataEmissao, int numero,
                         int tipoEmissao, int codigoNumerico, int modelo);
QString FormataChaveAcesso(const QString& chave);   // groups of four digits separated by blanks

bool ValidarNRE(const QString& nre);
bool ValidarNDraw(const QString& ndraw);
bool ValidarNRECOPI(const QString& nrecopi);
bool ValidarNVE(const QString& nve);

bool XmlEstaAssinado(const QString& xml);

enum class TSSLDgst : uint8_t { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };
QString MontarModeloAssinatura(const QString& uri, bool incluirCertificado, const QString& atributos = QString(),
                               TSSLDgst digest = TSSLDgst::dgstSHA1);
// Value of the identifier attribute (default "Id") of the first `elemento`; throws EFisDFeException
// when the value's quotes are missing.
QString ExtrairURI(const QString& xml, const QString& elemento = QString(), const QString& atributo = QString());

// Municipality look-ups in the IBGE city list shipped with the engine. The folder names where a
// user-supplied list ("FisIBGE.txt", lines "code;name;UF") replaces it; empty uses the built-in list.
QString ObterNomeMunicipio(const QString& uf, int codigo, const QString& pasta = QString());
int ObterCodigoMunicipio(const QString& nome, const QString& uf, const QString& pasta = QString());

// A value as a message quotes it: whole up to `limite` characters, else its beginning and its size
// (a bad value of megabytes is never echoed whole).
QString TrechoDoValor(const QString& valor, int limite = 60);

// Base64 of SHA-1(CSRT + access key): 28 characters.
QString CalcularHashCSRT(const QString& csrt, const QString& chave);

} // namespace nfe
