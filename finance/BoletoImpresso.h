#pragma once
// The Bradesco and Caixa (SIGCB) slips of the slip lot: one A4 page per title with the company
// header, the payer's receipt and the compensation slip with its Interleaved 2 of 5 bar code.
// Titles without an our-number get one from the bank's counter first (BD_NOSSONUM, CE_NOSSONUM),
// stored with the counter's next value in one transaction.

#include "finance/cobranca/TituloLote.h"
#include "platform/report/Pagina.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace BoletoImpresso {

// What one slip shows beside the lot row's own data.
struct Ficha {
    QString banco;             // "237-2", "104-0"
    QString nossoNumero;       // "009/00000000123-9"; "14000000000000123-1"
    QString agenciaCodigo;     // "1234 - 5/12345-6"; CE_CEDENTE
    QString carteira;
    QString cedente;
    QString cnpjCedente;       // Caixa
    QString localPagamento;
    QStringList instrucoes;    // the computed lines, then the row's instruction lines
    QString codigoBarras;      // 44 digits
    QString linhaDigitavel;
};

// The slip of a lot row (with its our-number) from the bank's parameters. Throws
// std::runtime_error naming the parameter or title that cannot make a slip.
Ficha FichaBradesco(const Cobranca::TituloLote& t);
Ficha FichaCaixa(const Cobranca::TituloLote& t);

// Our-numbers for the lot rows of these instalments that have none: Bradesco 11 digits from
// BD_NOSSONUM; Caixa the 17 digits of CE_NOSSONUM (its first 8 kept, the last 9 counted), refused
// with "Existe conta com este nosso número " + the number when a live account holds it already.
void AtribuiNossosNumeros(int banco, const QList<int>& idsConta);

// The slip pages of the lot rows of these instalments, in the order given (our-numbers given
// first). `banco`: LoteBoleta::Bradesco or LoteBoleta::CEF.
Relatorio::Documento Boletos(int banco, const QList<int>& idsConta);

} // namespace BoletoImpresso
