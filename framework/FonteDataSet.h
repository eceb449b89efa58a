#pragma once
// A dataset's visible rows as a report data source, without moving its current record.
#include "platform/data/DataSet.h"
#include "platform/report/FonteDados.h"

class FonteDataSet final : public Relatorio::FonteDados {
public:
    explicit FonteDataSet(const DataSet& dados) : m_dados(dados) {}
    int linhas() const override { return m_dados.Active() ? m_dados.RecordCount() : 0; }
    QVariant valor(int linha, const QString& campo) const override;
    // The value as the field shows it (its display format).
    QString texto(int linha, const QString& campo) const override;

private:
    const DataSet& m_dados;
};
