#pragma once
// The database-error translator: every refusal of the database reaches the user as a fixed
// Portuguese message and is appended to temp\mensagem.txt.

#include <QString>

// Logs the raw error, counts it, and returns the translated lines joined by line breaks. `campo`
// (the title of the column the refusal names, when known) follows a required-field refusal on a
// line of its own, so the user knows which field to fill.
QString TraduzErroBanco(const QString& erroBruto, const QString& campo = QString());

// Translate, show in an error box (except the "variant array" notice) and abort the action.
[[noreturn]] void TrataErroGravacao(const QString& erroBruto, const QString& campo = QString());
[[noreturn]] void TrataErroReconciliacao(const QString& erroBruto, const QString& campo = QString());
