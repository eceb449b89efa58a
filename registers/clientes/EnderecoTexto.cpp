/*
 * Writes an address on one line, Completo extending RuaNumero: "Rua A", 12, a blank complement and
 * "Centro" give "Rua A, 12 Centro", with no gap for the blank part.
 */
#include "registers/clientes/EnderecoTexto.h"

namespace EnderecoTexto {

QString RuaNumero(const QString& rua, int numero)
{
    return numero > 0 ? rua + QStringLiteral(", ") + QString::number(numero) : rua;
}

QString Completo(const QString& rua, int numero, const QString& complemento, const QString& bairro)
{
    QString t = RuaNumero(rua, numero);
    if (!complemento.trimmed().isEmpty()) t += QLatin1Char(' ') + complemento.trimmed();
    if (!bairro.trimmed().isEmpty()) t += QLatin1Char(' ') + bairro.trimmed();
    return t;
}

} // namespace EnderecoTexto
