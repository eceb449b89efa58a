#pragma once
// The receipt printer's port, kept in "temp\PortaCV.ini" (section Comunicacao, key Porta).
// The file's existence is what sends sale documents to the receipt printer.
#include <QString>
#include <optional>

namespace PortaRecibo {

QString arquivo();                  // the mapped path of temp\PortaCV.ini
bool existe();
// The configured port; nullopt when the file is missing, empty text when the key is empty.
std::optional<QString> le();
void grava(const QString& porta);   // creates the file when needed

} // namespace PortaRecibo
