#pragma once
// The DAMDFE: the printed companion of an authorised cargo manifest (the manifest's XML with its
// protocol), laid out on A4 portrait: emitter, the access key as bar code and digits, the QR code,
// the authorisation, the road modal's vehicle and drivers, the documents carried and the totals.
// Further pages carry the rest of a long document list.

#include "platform/report/Pagina.h"

#include <QString>

namespace monitor {

// Throws std::runtime_error (in Portuguese) when the text is not an MDF-e.
Relatorio::Documento DamdfeDe(const QString& xml);

} // namespace monitor
