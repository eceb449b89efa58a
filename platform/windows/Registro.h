#pragma once
// The Windows registry keys the program reads and writes, kept through QSettings (the registry on
// Windows, a settings file elsewhere). Keys are written as on Windows: "SOFTWARE\Corvane Software\Balcora".

#include <QString>
#include <QVariant>

namespace Registro {

QVariant le(const QString& chave, const QString& valor, const QVariant& padrao = {});
void grava(const QString& chave, const QString& valor, const QVariant& dado);
void apaga(const QString& chave, const QString& valor);

// For tests and for several installations side by side: the settings file to use
// (default: setting BALCORA_REGISTRO, else the user's settings folder).
void defineArquivo(const QString& arquivo);
QString arquivo();

} // namespace Registro
