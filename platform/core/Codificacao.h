#pragma once
// Text encodings of the files other programs read (banks, tax files, printers, front ends).

#include <QByteArray>
#include <QString>

namespace Codificacao {

// UTF-16 text to Windows-1252 bytes. Characters the code page lacks become `substituto`.
QByteArray paraWindows1252(const QString& texto, char substituto = '?');
QString deWindows1252(const QByteArray& bytes);

// Any encoding iconv knows ("CP850", "ISO-8859-1" ...). Throws std::runtime_error for an unknown name.
QByteArray paraCodificacao(const QString& texto, const char* codificacao, char substituto = '?');
QString deCodificacao(const QByteArray& bytes, const char* codificacao);

} // namespace Codificacao
