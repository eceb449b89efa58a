#pragma once
// The values of one dataset row. A row as read from the database is kept packed in one small
// buffer (a type byte and the bare value per column: texts in one byte per character when they
// fit, numbers and dates in their binary form, no separate allocation per value), which takes a
// fraction of the memory of one QVariant per column; a value is unpacked when it is asked for.
// A row that is changed, or that holds a value of a type not packed here, keeps its QVariants.
// Whatever the form, a value comes back as it went in: same type, same null-ness.

#include <QVariant>
#include <QVector>

#include <cstdint>
#include <memory>

class ValoresLinha {
public:
    ValoresLinha() = default;
    // Kept as given (a row about to change, or one that changed).
    ValoresLinha(const QVector<QVariant>& v) : m_vetor(std::make_unique<QVector<QVariant>>(v)) {}
    ValoresLinha(QVector<QVariant>&& v) : m_vetor(std::make_unique<QVector<QVariant>>(std::move(v))) {}
    ValoresLinha(const ValoresLinha& o);
    ValoresLinha(ValoresLinha&& o) noexcept : m_dados(o.m_dados), m_vetor(std::move(o.m_vetor)) { o.m_dados = nullptr; }
    ValoresLinha& operator=(const ValoresLinha& o);
    ValoresLinha& operator=(ValoresLinha&& o) noexcept;
    ~ValoresLinha();

    // Packed when every value is of a packed type, else kept as given.
    static ValoresLinha compacta(const QVector<QVariant>& v);

    bool compactada() const { return m_dados != nullptr; }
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
    // One of the two, or neither (no values): a row costs two pointers beside what it holds.
    char* m_dados = nullptr;   // packed: [uint32 bytes][uint16 count] then per value a type byte and its payload
    std::unique_ptr<QVector<QVariant>> m_vetor;
};
