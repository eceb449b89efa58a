#pragma once
// A field of a DataSet: name, type from the database, display settings and typed access to the
// value of the dataset's current record (the edit buffer while editing or inserting).

#include "platform/core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

class DataSet;

enum class TipoCampo {
    Texto,     // CHAR/VARCHAR
    Inteiro,   // SMALLINT/INTEGER/BIGINT
    Moeda,     // NUMERIC/DECIMAL with up to 4 places: fixed point (Currency)
    Decimal,   // DOUBLE/FLOAT, or NUMERIC with more than 4 places
    Data,
    Hora,
    DataHora,
    Memo,      // BLOB SUB_TYPE TEXT
    Binario,   // other BLOBs
    Booleano,
};

enum class TipoConteudo { Dados, Calculado, Lookup };

class Campo {
public:
    Campo(DataSet* dono, int indice, const QString& nome, TipoCampo tipo, int tamanho, int casas);

    const QString& FieldName() const { return m_nome; }
    TipoCampo DataType() const { return m_tipo; }
    TipoConteudo FieldKind() const { return m_conteudo; }
    int Size() const { return m_tamanho; }
    int Scale() const { return m_casas; }   // decimal places of Moeda/Decimal
    int Index() const { return m_indice; }
    DataSet& DataSetDono() const { return *m_dono; }

    // Value of the current record. Empty QVariant = NULL.
    QVariant Value() const;
    bool IsNull() const { return !Value().isValid(); }
    QString AsString() const;          // text as shown in an editor (dd/mm/yyyy, decimal comma)
    qint64 AsInteger() const;          // 0 when NULL or not a number
    Currency AsCurrency() const;       // 0 when NULL
    double AsFloat() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;            // "S", "T", "SIM", "TRUE", "1" and non-zero numbers are true
    QVariant OldValue() const;         // value as read from the database (NULL for a new record)

    // Writing puts the value into the edit buffer; the dataset must be editing or inserting
    // (or computing calculated fields, for calculated fields). Read-only fields refuse.
    void SetValue(const QVariant& v);
    void SetAsString(const QString& texto);   // parsed by type; bad text throws ErroCampo
    void SetAsInteger(qint64 v) { SetValue(QVariant(v)); }
    void SetAsCurrency(Currency v);
    void SetAsFloat(double v) { SetValue(QVariant(v)); }
    void SetAsDate(const QDate& d) { SetValue(d.isValid() ? QVariant(d) : QVariant()); }
    void SetAsDateTime(const QDateTime& d) { SetValue(d.isValid() ? QVariant(d) : QVariant()); }
    void Clear() { SetValue(QVariant()); }

    // Display settings, as on the field editor of a form.
    QString DisplayLabel() const { return m_rotulo.isEmpty() ? m_nome : m_rotulo; }
    void setDisplayLabel(const QString& r) { m_rotulo = r; }
    int DisplayWidth() const;
    void setDisplayWidth(int w) { m_largura = w; }
    bool Visible() const { return m_visivel; }
    void setVisible(bool v) { m_visivel = v; }
    bool ReadOnly() const { return m_somenteLeitura; }
    void setReadOnly(bool v) { m_somenteLeitura = v; }
    bool Required() const { return m_obrigatorio; }
    // From the column's NOT NULL without a default; a definition made before opening overrides it
    // (a column a trigger fills is not required of the user).
    void setRequired(bool v) { m_obrigatorio = v; m_obrigatorioDefinido = true; }
    // Delphi-style mask: "99.999.999/9999-99;0;_" (";0" keeps only the typed characters).
    const QString& EditMask() const { return m_mascara; }
    void setEditMask(const QString& m) { m_mascara = m; }
    // Number or date display format ("#,##0.00", "dd/mm/yyyy"); empty = the type's default.
    const QString& DisplayFormat() const { return m_formato; }
    void setDisplayFormat(const QString& f) { m_formato = f; }
    const QString& Origin() const { return m_origem; }
    void setOrigin(const QString& o) { m_origem = o; }
    int Tag = 0;

    // Text shown by grids and reports for a value of this field.
    QString formata(const QVariant& v) const;
    // Converts text typed by the user into a value of this field; throws ErroCampo on bad text.
    QVariant interpreta(const QString& texto) const;
    // Normalises a value of any type into this field's storage type (NULL stays NULL).
    QVariant converte(const QVariant& v) const;

    // Storage of the update: true when the column belongs to the table that is written.
    bool ProviderInUpdate = true;
    bool ProviderInKey = false;
    bool ProviderInWhere = true;

    // Lookup definition (FieldKind Lookup): this dataset's KeyFields value is looked up in
    // LookupDataSet's LookupKeyFields; the field shows LookupResultField of that row.
    DataSet* LookupDataSet = nullptr;
    QString LookupKeyFields;
    QString LookupResultField;
    QString KeyFields;

private:
    friend class DataSet;
    DataSet* m_dono;
    int m_indice;
    QString m_nome;
    TipoCampo m_tipo;
    TipoConteudo m_conteudo = TipoConteudo::Dados;
    int m_tamanho;
    int m_casas;
    QString m_rotulo;
    int m_largura = 0;
    bool m_visivel = true;
    bool m_somenteLeitura = false;
    bool m_obrigatorio = false;
    bool m_obrigatorioDefinido = false;
    bool m_charFixo = false;
    QString m_mascara;
    QString m_formato;
    QString m_origem;
};
