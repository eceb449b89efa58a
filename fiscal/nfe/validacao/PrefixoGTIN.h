#pragma once
// The GS1 prefix of a GTIN: the authorities refuse codes whose prefix GS1 never allocated.

#include <QString>

namespace nfe {

// Empty when the prefix of the GTIN (8, 12, 13 or 14 digits; "SEM GTIN" and empty pass) is allocated
// by GS1, otherwise the reason.
QString ValidarPrefixoGTIN(const QString& gtin);

} // namespace nfe
