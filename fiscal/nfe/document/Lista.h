#pragma once
// The object list of the fiscal model: owns its items, keeps them in the order they were added
// (the order in which they are written) and hands out stable references.

#include <QtGlobal>
#include <memory>
#include <stdexcept>
#include <vector>

namespace nfe {

template <typename T>
class TLista {
public:
    using Item = T;

    // Creates an item (with all its sub-objects), appends it and returns it.
    T& New()
    {
        m_itens.push_back(std::make_unique<T>());
        return *m_itens.back();
    }

    // Index from 0; an index outside the list throws std::out_of_range.
    T& GetItem(int indice) { return *m_itens.at(size_t(verifica(indice))); }
    const T& GetItem(int indice) const { return *m_itens.at(size_t(verifica(indice))); }
    T& operator[](int indice) { return GetItem(indice); }
    const T& operator[](int indice) const { return GetItem(indice); }

    int Count() const { return int(m_itens.size()); }
    bool isEmpty() const { return m_itens.empty(); }
    void Clear() { m_itens.clear(); }
    void Delete(int indice) { m_itens.erase(m_itens.begin() + verifica(indice)); }

    template <typename P>
    class Iterador {
    public:
        explicit Iterador(P p) : m_p(p) {}
        auto& operator*() const { return **m_p; }
        Iterador& operator++() { ++m_p; return *this; }
        bool operator!=(const Iterador& o) const { return m_p != o.m_p; }
    private:
        P m_p;
    };
    auto begin() { return Iterador(m_itens.begin()); }
    auto end() { return Iterador(m_itens.end()); }
    auto begin() const { return Iterador(m_itens.cbegin()); }
    auto end() const { return Iterador(m_itens.cend()); }

private:
    int verifica(int indice) const
    {
        if (indice < 0 || indice >= int(m_itens.size()))
            throw std::out_of_range("Índice de lista fora dos limites (" + std::to_string(indice) + ")");
        return indice;
    }

    std::vector<std::unique_ptr<T>> m_itens;
};

} // namespace nfe
