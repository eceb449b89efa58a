#pragma once
// A dataset's visible rows as a report data source, without moving its current record. Made with
// emPacotes, the source has only the rows the dataset has read so far and reads its next packet
// when the layout reaches the end of them, so a preview opens on its first page before the
// statement's last row is read (a dataset read whole first, as the plain source has it, costs the
// whole read before the first page). Written straight to a file (leituraAdiante), such a source
// reads the rows the dataset has not read yet without keeping them in the dataset: the rest of a
// long list costs the memory of a packet, and no row is stored to be read back.
#include "platform/data/DataSet.h"
#include "platform/report/FonteDados.h"

#include <QVector>

#include <memory>
#include <vector>

class FonteDataSet final : public Relatorio::FonteDados {
public:
    explicit FonteDataSet(const DataSet& dados) : m_dados(dados) {}
    static std::shared_ptr<FonteDataSet> emPacotes(DataSet& dados);
    int linhas() const override;
    bool leMais() const override;
    void leituraAdiante() const override;
    QVariant valor(int linha, const QString& campo) const override;
    const QVariant& valorEm(int linha, const QString& campo, QVariant& copia) const override;
    // The value as the field shows it (its display format).
    QString texto(int linha, const QString& campo) const override;

private:
    QVariant valorDoCampo(int linha, int campo) const;
    // The dataset's field of a column as the layout names it (nullptr: none).
    const Campo* campo(const QString& nome) const;

    const DataSet& m_dados;
    DataSet* m_leitura = nullptr;   // read in packets: the dataset whose next packet is read
    // Read ahead: the rows from m_inicioAdiante on, past the dataset's own, as they were read; each
    // packet keeps only the last row of the one before (the row placed before the next).
    mutable bool m_adiante = false;
    mutable int m_inicioAdiante = 0;
    mutable std::vector<QVector<QVariant>> m_adiantadas;
    mutable std::vector<QVector<QVariant>> m_usadas;   // rows laid out, handed back to the reading
    // A layout asks for the same few columns by the same names, in the same order, row after row:
    // the names asked for, each with the place of its field and the field's own name then.
    struct CampoVisto {
        QString nome;
        int indice;
        QString nomeDoCampo;
    };
    mutable std::vector<CampoVisto> m_vistos;
    mutable size_t m_proximoVisto = 0;   // where the next name is looked for first
};
