#pragma once
// The text of a Firebird client library status vector.

#include <QString>
#include <ibase.h>

inline QString mensagemFirebird(const ISC_STATUS* status)
{
    QString texto;
    char buffer[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p)) {
        if (!texto.isEmpty()) texto += QLatin1Char(' ');
        texto += QString::fromUtf8(buffer);
    }
    return texto;
}
