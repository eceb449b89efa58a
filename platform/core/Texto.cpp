#include "platform/core/Texto.h"

#include <algorithm>

namespace {

QChar semAcentoImpressao(QChar c)
{
    static const QString com = QStringLiteral("çÇáàãâÁÀÃÂéêÉÊíÍóõôÓÕÔúÚºª");
    static const QString sem = QStringLiteral("CCAAAAAAAAEEEEIIOOOOOOUU..");
    const int i = int(com.indexOf(c));
    return i < 0 ? c : sem.at(i);
}

QChar maiusculaAZ(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
}

// The search key of a text that is not plain ASCII: decomposed, its accents (non-spacing marks)
// taken off, in capitals.
QString chaveComAcentos(const QString& texto)
{
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(decomposto.size());
    for (QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing) r += c;
    return r.toUpper();
}

} // namespace

QString SoNumeros(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
    return r;
}

QString RetiraZerosEsquerda(const QString& texto)
{
    qsizetype i = 0;
    while (i < texto.size() && texto.at(i) == QLatin1Char('0')) ++i;
    return texto.mid(i);
}

QString TiraAcentos(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r) c = maiusculaAZ(semAcentoImpressao(c));
    return r;
}

QString ChaveBusca(const QString& texto)
{
    // Plain ASCII (most names) has no accent to take off: only the capitals (a register's names
    // are read whole through here).
    const char16_t* u = reinterpret_cast<const char16_t*>(texto.constData());
    if (std::all_of(u, u + texto.size(), [](char16_t x) { return x < 0x80; })) return texto.toUpper();
    return chaveComAcentos(texto);
}

void ChaveBusca(QByteArrayView utf8, QString& chave)
{
    if (!std::all_of(utf8.begin(), utf8.end(), [](char x) { return uchar(x) < 0x80; })) {
        chave = chaveComAcentos(QString::fromUtf8(utf8));
        return;
    }
    chave.resize(utf8.size());
    char16_t* c = reinterpret_cast<char16_t*>(chave.data());
    for (const char x : utf8) *c++ = char16_t(x >= 'a' && x <= 'z' ? x - 32 : x);
}
