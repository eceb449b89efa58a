#pragma once
// The member's paper documents: registration sheet with the contract clauses, adhesion receipt,
// certificate of participation, exclusion request, membership term and enrolment term; each a
// title and its lines, printed one under the other.

#include "platform/report/Pagina.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace Cooperativa {

enum class TipoDocumento { Contrato, Recibo, Certificado, Exclusao, Filiacao, Inscricao };

struct Documento {
    QString titulo;
    QStringList linhas;
};

// The configurable texts (COP_FORMULARIO, one row).
struct TextosDocumentos {
    QString certificado, contrato1, contrato2, contrato3;
};
TextosDocumentos LeTextosDocumentos();
// Writes them, creating the row when missing.
void GravaTextosDocumentos(const TextosDocumentos& t);

// The document of the member; `codVeiculo` the vehicle chosen in the register (certificate,
// exclusion, enrolment), `placas` the texts typed for the enrolment term's trailers (an empty one
// matches nothing); `hoje` the date line's day.
Documento MontaDocumento(TipoDocumento tipo, int idCliFor, int codVeiculo, const QStringList& placas, const QDate& hoje);
Relatorio::Documento ImprimeDocumento(const Documento& d);

} // namespace Cooperativa
