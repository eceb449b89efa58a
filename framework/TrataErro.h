#pragma once
// The database-error translator: every refusal of the database reaches the user as a fixed
// Portuguese message and is appended to temp\mensagem.txt.

#include <QString>

// Logs the raw error, counts it, and returns the translated lines joined by line breaks.
QString TraduzErroBanco(const QString& erroBruto);

// Translate, show in an error box (except the "variant array" notice) and abort the action.
[[noreturn]] void TrataErroGravacao(const QString& erroBruto);
[[noreturn]] void TrataErroReconciliacao(const QString& erroBruto);
