#pragma once
// The conversion mechanism shared by every enumeration of the fiscal formats: a table of
// (code text, value) entries in a fixed order.
//  - value to text: the code of the LAST entry holding the value; empty text when none does;
//  - text to value: the value of the LAST entry whose code equals the text, ignoring letter case
//    (no trimming, no zero-filling); when none matches, the FIRST entry's value with ok false.

#include <QString>
#include <cstddef>
#include <string>

namespace nfe {

template <typename E>
struct EntradaCodigo {
    const char16_t* codigo;   // static text: handed out without copying
    E valor;
};

inline QString TextoEstatico(const char16_t* texto)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(texto), qsizetype(std::char_traits<char16_t>::length(texto)));
}

template <typename E, std::size_t N>
QString EnumeradoParaTexto(E valor, const EntradaCodigo<E> (&tabela)[N])
{
    const char16_t* achado = nullptr;
    for (const auto& e : tabela)
        if (e.valor == valor)
            achado = e.codigo;
    return achado ? TextoEstatico(achado) : QString();
}

// `texto` equals `codigo` ignoring letter case, as QString::compare(..., Qt::CaseInsensitive)
// says: the codes are short ASCII and are compared in place; a character outside ASCII that
// differs is left to the library.
inline bool MesmoCodigo(QStringView texto, const char16_t* codigo)
{
    qsizetype i = 0;
    for (; i < texto.size(); ++i) {
        const char16_t c = codigo[i];
        if (c == 0)
            return false;
        const char16_t t = texto[i].unicode();
        if (t == c)
            continue;
        if (t >= 0x80 || c >= 0x80)
            return texto.compare(QStringView(codigo), Qt::CaseInsensitive) == 0;
        const char16_t minuscula = t | 0x20;
        if (minuscula != (c | 0x20) || minuscula < u'a' || minuscula > u'z')
            return false;
    }
    return codigo[i] == 0;
}

template <typename E, std::size_t N>
E TextoParaEnumerado(bool& ok, const QString& texto, const EntradaCodigo<E> (&tabela)[N])
{
    // From the end: the first match met is the last entry of the table.
    for (std::size_t i = N; i-- > 0;)
        if (MesmoCodigo(texto, tabela[i].codigo)) {
            ok = true;
            return tabela[i].valor;
        }
    ok = false;
    return tabela[0].valor;
}

} // namespace nfe
