#pragma once
// Grid view of a DataSet: one column per visible field (header = display label), rows = the rows
// the dataset's filter lets through, texts in Brazilian formats. Reads rows in place, so opening,
// scrolling and filtering never copy the data; edits go through the dataset (edit, set, post).
// The rows are those the dataset has read: the view asks for the next packet (canFetchMore /
// fetchMore) when its screen is not full or it scrolls to the end, and the scroll range grows as
// rows arrive, until it holds every row. A list read from its end grows at the top instead (the
// grid asks for the rows above as it scrolls up).

#include <QAbstractTableModel>
#include <QPointer>

class DataSet;
class Campo;

class ModeloGrade : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloGrade(DataSet* ds, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_ds; }
    // Field shown in a column; -1 when out of range.
    int campoDaColuna(int coluna) const;
    int colunaDoCampo(const QString& nome) const;
    // Field names of the columns, in order (visible fields unless set).
    QStringList colunas() const;
    void defineColunas(const QStringList& campos);
    void setSomenteLeitura(bool s) { m_somenteLeitura = s; }
    // The field the rows are sorted by (its title is shown bold and underlined).
    void setColunaOrdem(const QString& campo);
    const QString& colunaOrdem() const { return m_colunaOrdem; }

    int rowCount(const QModelIndex& pai = QModelIndex()) const override;
    int columnCount(const QModelIndex& pai = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;

private:
    void refazColunas();
    QPointer<DataSet> m_ds;
    QList<int> m_colunas;
    QStringList m_nomesFixos;
    bool m_somenteLeitura = false;
    QString m_colunaOrdem;
    int m_linhas = 0;
};
