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

template <typename E, std::size_t N>
E TextoParaEnumerado(bool& ok, const QString& texto, const EntradaCodigo<E> (&tabela)[N])
{
    ok = false;
    E resultado = tabela[0].valor;
    for (const auto& e : tabela) {
        if (texto.compare(QStringView(e.codigo), Qt::CaseInsensitive) == 0) {
            resultado = e.valor;
            ok = true;
        }
    }
    return resultado;
}

} // namespace nfe
