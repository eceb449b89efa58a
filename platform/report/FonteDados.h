#pragma once
// Where a report's data bands read their rows: any table of named columns.
#include <QAbstractItemModel>
#include <QHash>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace Relatorio {

class FonteDados {
public:
    virtual ~FonteDados() = default;
    // The rows at hand; a source read in packets has more once leMais says so.
    virtual int linhas() const = 0;
    // Reads the next packet of a source read in packets (see FontePacotes.h): true when rows were
    // added. The layout asks for one only once it has placed every row at hand.
    virtual bool leMais() const { return false; }
    // From now on the layout asks only for the row it places and the one placed before it (a
    // report written straight out to a file): a source read in packets may read its next rows
    // without keeping those left behind.
    virtual void leituraAdiante() const {}
    // The value of a column in a row; an invalid QVariant for an unknown column.
    virtual QVariant valor(int linha, const QString& campo) const = 0;
    // The same value without a copy where the source keeps it: a reference to the source's own
    // value, valid until the source is asked for another or reads more rows, or else `copia`
    // holding valor(linha, campo). A layout reads every column of every row this way.
    virtual const QVariant& valorEm(int linha, const QString& campo, QVariant& copia) const;
    // The value as a grid shows it (sources with display formats override this).
    virtual QString texto(int linha, const QString& campo) const;
};

// Rows held in memory, columns by name (case-insensitive, as field names on the desktop platform).
class TabelaMemoria final : public FonteDados {
public:
    explicit TabelaMemoria(QStringList campos = {});
    void acrescenta(const QVariantList& valores);   // one value per column, in column order
    int linhas() const override { return int(m_linhas.size()); }
    QVariant valor(int linha, const QString& campo) const override;
    const QStringList& campos() const { return m_campos; }
private:
    QStringList m_campos;
    QHash<QString, int> m_indice;
    std::vector<QVariantList> m_linhas;
};

// Any item model: the columns are named by the horizontal header (Qt::DisplayRole, or the
// role given), values read with Qt::EditRole so numbers and dates keep their type.
class FonteModelo final : public FonteDados {
public:
    explicit FonteModelo(const QAbstractItemModel* modelo, int papelCabecalho = Qt::DisplayRole);
    int linhas() const override;
    QVariant valor(int linha, const QString& campo) const override;
private:
    const QAbstractItemModel* m_modelo;
    int m_papel;
    mutable QHash<QString, int> m_colunas;
    int coluna(const QString& campo) const;
};

} // namespace Relatorio
