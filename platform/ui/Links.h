#pragma once
// Opening a web link in the user's browser. Only https links are opened; the opener can be
// replaced (tests record the links instead of starting a browser).

#include <QUrl>

#include <functional>

namespace Links {

using Abridor = std::function<bool(const QUrl&)>;
// Replaces the opener; an empty one restores the system's browser.
void defineAbridor(Abridor abridor);
// Opens the link; false when it is not an https link or could not be opened.
bool abre(const QUrl& link);

} // namespace Links
