#pragma once
// The values of one dataset row. A row as read from the database is kept packed in one small
// buffer (a type byte and the bare value per column: texts in one byte per character when they
// fit, numbers and dates in their binary form, no separate allocation per value), which takes a
// fraction of the memory of one QVariant per column; a value is unpacked when it is asked for.
// A row that is changed, or that holds a value of a type not packed here, keeps its QVariants.
// A packed row of a long list may be moved to the list's file (guardaEm): it then holds only its
// place there, and is read from it when asked for. A copy of such a row holds its own values.
// Whatever the form, a value comes back as it went in: same type, same null-ness.

#include <QVariant>
#include <QVector>

#include <cstdint>

class ArquivoLinhas;

class ValoresLinha {
public:
    ValoresLinha() = default;
    // Kept as given (a row about to change, or one that changed).
    ValoresLinha(const QVector<QVariant>& v) : m_vetor(new QVector<QVariant>(v)) {}
    ValoresLinha(QVector<QVariant>&& v) : m_vetor(new QVector<QVariant>(std::move(v))) {}
    ValoresLinha(const ValoresLinha& o);
    ValoresLinha(ValoresLinha&& o) noexcept : m_dados(o.m_dados), m_vetor(o.m_vetor)
    {
        o.m_dados = nullptr;
        o.m_vetor = nullptr;
    }
    ValoresLinha& operator=(const ValoresLinha& o);
    ValoresLinha& operator=(ValoresLinha&& o) noexcept;
    ~ValoresLinha();

    // Packed when every value is of a packed type, else kept as given.
    static ValoresLinha compacta(const QVector<QVariant>& v);

    bool compactada() const { return m_dados != nullptr && !guardada(); }
    // Kept in a list's file.
    bool guardada() const { return reinterpret_cast<std::uintptr_t>(m_dados) & 1u; }
    // Bytes of the packed form (0 when not packed).
    std::uint32_t bytes() const;
    // A packed row goes to `arquivo`, which must outlive it, and keeps only its place there;
    // false (nothing changes) when it is not packed or the file cannot take it.
    bool guardaEm(ArquivoLinhas& arquivo);
    // A row kept in a file comes back to memory, packed (e.g. before it outlives the file).
    void trazParaMemoria();
    int size() const;
    bool isEmpty() const { return size() == 0; }
    QVariant value(int k) const;   // invalid QVariant out of range
    QVariant operator[](int k) const { return value(k); }
    // Every value, unpacked.
    QVector<QVariant> vetor() const;
    // The values to change in place (a packed row is unpacked for good).
    QVector<QVariant>& edita();
    void clear();

private:
    // The packed bytes wherever they are (nullptr when not packed).
    const char* empacotada() const;
    uint64_t posicao() const { return reinterpret_cast<std::uintptr_t>(m_dados) >> 1; }
    void libera();

    // One of the forms, or none (no values): a row costs two pointers beside what it holds.
    //  - packed: m_dados, [uint32 bytes][uint16 count] then per value a type byte and its payload;
    //  - in a file: m_dados holds the place in the file shifted left by one with the lowest bit
    //    set (a buffer from malloc never has it), m_arquivo the file;
    //  - as given: m_vetor.
    char* m_dados = nullptr;
    union {
        QVector<QVariant>* m_vetor = nullptr;
        ArquivoLinhas* m_arquivo;
    };
};
