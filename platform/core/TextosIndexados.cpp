#include "platform/core/TextosIndexados.h"

#include <QStringMatcher>

#include <algorithm>

namespace {

// Closes each text: a Unicode non-character, which no stored text holds.
constexpr char16_t FimDoTextoIndexado = 0xFFFF;

} // namespace

void TextosIndexados::limpa()
{
    m_texto.clear();
    m_inicios.clear();
}

void TextosIndexados::reserva(qsizetype textos, qsizetype caracteres)
{
    m_inicios.reserve(size_t(textos));
    m_texto.reserve(caracteres + textos);
}

void TextosIndexados::acrescenta(QStringView texto)
{
    m_inicios.push_back(m_texto.size());
    m_texto += texto;
    m_texto += QChar(FimDoTextoIndexado);
}

QStringView TextosIndexados::texto(qsizetype i) const
{
    const qsizetype inicio = m_inicios[size_t(i)];
    const qsizetype fim = size_t(i + 1) < m_inicios.size() ? m_inicios[size_t(i + 1)] : m_texto.size();
    return QStringView(m_texto).mid(inicio, fim - inicio - 1);
}

// The text holding a position of the string, looked for from text `desde` on.
qsizetype TextosIndexados::textoEm(qsizetype posicao, qsizetype desde) const
{
    const auto it = std::upper_bound(m_inicios.begin() + desde, m_inicios.end(), posicao);
    return qsizetype(it - m_inicios.begin()) - 1;
}

std::vector<qsizetype> TextosIndexados::Procura(const QStringList& termos, bool todos, const std::function<bool(qsizetype)>& aceita,
                                                qsizetype limite) const
{
    std::vector<qsizetype> achados;
    // Takes a text found; false once the list is full.
    auto toma = [&](qsizetype i) {
        achados.push_back(i);
        return limite <= 0 || qsizetype(achados.size()) < limite;
    };
    const qsizetype n = quantidade();
    if (termos.isEmpty()) {
        if (todos)
            for (qsizetype i = 0; i < n; ++i)
                if (aceita(i) && !toma(i)) break;
        return achados;
    }
    if (n == 0) return achados;
    std::vector<QStringMatcher> procurados;   // each term's search prepared once
    for (const QString& termo : termos) procurados.emplace_back(termo);
    if (todos) {
        // The string is run through for the longest term (the fewest places to check); each text
        // found is then checked for the other terms.
        qsizetype maior = 0;
        for (qsizetype i = 1; i < termos.size(); ++i)
            if (termos[i].size() > termos[maior].size()) maior = i;
        const QStringMatcher& primeiro = procurados[size_t(maior)];
        for (qsizetype pos = primeiro.indexIn(m_texto), i = 0; pos >= 0;) {
            i = textoEm(pos, i);
            bool casa = aceita(i);
            for (qsizetype k = 0; casa && k < qsizetype(procurados.size()); ++k)
                if (k != maior) casa = procurados[size_t(k)].indexIn(texto(i)) >= 0;
            if (casa && !toma(i)) break;
            if (++i >= n) break;
            pos = primeiro.indexIn(m_texto, m_inicios[size_t(i)]);
        }
        return achados;
    }
    // Any term: the texts holding each term marked, then taken in order.
    std::vector<bool> casou(size_t(n), false);
    for (const QStringMatcher& p : procurados)
        for (qsizetype pos = p.indexIn(m_texto), i = 0; pos >= 0;) {
            i = textoEm(pos, i);
            casou[size_t(i)] = true;
            if (++i >= n) break;
            pos = p.indexIn(m_texto, m_inicios[size_t(i)]);
        }
    for (qsizetype i = 0; i < n; ++i)
        if (casou[size_t(i)] && aceita(i) && !toma(i)) break;
    return achados;
}
