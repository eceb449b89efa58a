#pragma once
// Windows-1252 for whole bank files at speed: plain ASCII is copied as is and every other
// character is converted once through Codificacao and remembered, so large files do not go
// through iconv character by character.

#include <QByteArray>
#include <QString>

namespace Cobranca {

QByteArray paraCp1252(const QString& texto);
QString deCp1252(const QByteArray& bytes);

} // namespace Cobranca
