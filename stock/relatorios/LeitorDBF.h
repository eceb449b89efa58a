#pragma once
// Reads a dBase (DBF, version III and later) table record by record in file order: text fields
// trimmed on the right, numbers as doubles (empty: null), dates as QDate (empty: invalid), logicals
// as bool. Deleted records are skipped. The text code page comes from the file's language byte
// (437, 850, else Windows-1252). Throws std::runtime_error (Portuguese message) on a file that is
// not such a table.

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

class LeitorDBF {
public:
    explicit LeitorDBF(const QString& caminho);

    int registros() const { return m_registros; }
    // Moves to the next record that is not deleted; false at the end.
    bool proximo();
    // Where the reading stands, to come back to it: proximo() then moves on from there.
    int posicao() const { return m_atual; }
    void volta(int posicao) { m_atual = posicao; }
    QVariant valor(const QString& campo) const;   // null for an unknown field
    QString texto(const QString& campo) const { return valor(campo).toString(); }

private:
    struct Campo {
        char tipo;
        int inicio, tamanho;
    };
    QByteArray m_dados;
    QHash<QString, Campo> m_campos;
    int m_registros = 0, m_inicio = 0, m_tamanho = 0, m_atual = -1;
    // The character of each byte in the file's code page (all three take one byte a character),
    // made once: converting each field through the converter cost more than the rest of its reading.
    QChar m_caracteres[256];
};
