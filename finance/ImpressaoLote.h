#pragma once
// What the slip lot prints besides the slips: the protocol of receipt the customers sign (plain
// text), the list of the lot's slips and the address labels.

#include "finance/cobranca/TituloLote.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <vector>

namespace ImpressaoLote {

// The protocol's lines, customer by customer (consecutive rows of one customer), pages of
// `linhasPorPagina` lines. `todos`: customers without a positive value too. `segundoEndereco`
// gives a customer's second address line ("End(2)..: ..."), empty when none.
QStringList ProtocoloTexto(const std::vector<Cobranca::TituloLote>& titulos, int linhasPorPagina, bool todos,
                           const std::function<QString(int64_t idCliFor)>& segundoEndereco);
// The "End(2)..: " line of the address of type CO_SEGUNDO_END (empty when the parameter is 0 or
// the customer has no such address with a street).
QString SegundoEndereco(int64_t idCliFor);
// The same address without the label: street, number, complement, district, " - ", city and state.
QString TextoSegundoEndereco(int64_t idCliFor);

// Slips written as plain text onto the pre-printed forms of three banks ("399" HSBC, "341" Itaú,
// "001" Banco do Brasil), for a matrix printer: the lines of every title, without the line
// spacing commands around them. `todas`: every list row (two blank lines after each slip), else
// the one title. `taxaJuros`: CO_TAXA_JUROS, per cent a day (0: no interest line). Empty for any
// other form.
enum class FormularioPreImpresso { Nenhum, Hsbc, Itau, Brasil };
FormularioPreImpresso FormularioDoBanco(const QString& escolha);   // by its first three characters
QStringList BoletaPreImpressa(FormularioPreImpresso f, const std::vector<Cobranca::TituloLote>& titulos, bool todas,
                              const QDate& dataServidor, Currency taxaJuros);

// "Relatório das Boletas-": one line per title, the count and the total of the lot rows of every
// bank due between the dates.
Relatorio::Documento RelacaoBoletas(const std::vector<Cobranca::TituloLote>& titulos, const QDate& de, const QDate& ate);
// Two-column address labels of every lot row.
Relatorio::Documento Etiquetas(const std::vector<Cobranca::TituloLote>& titulos);

} // namespace ImpressaoLote
