#pragma once
// Qt's own texts (the buttons of the standard boxes, the print, page set-up and file dialogs, the
// edit menus of text boxes) and its default locale (dates, decimal comma) in Brazilian Portuguese, from the translations Debian ships
// (qt6-translations-l10n), whatever the machine's language. Called once at start-up of each
// program; false when the translations are not installed (Qt then shows its English texts).

class QCoreApplication;

// Called before the application object: the dates Qt's own windows take from the system locale
// (the file chooser's list) are Brazilian whatever the machine's language.
void PreparaLocalidadeQt();
bool InstalaTraducoesQt(QCoreApplication& app);
