#include "framework/FonteDataSet.h"

std::shared_ptr<FonteDataSet> FonteDataSet::emPacotes(DataSet& dados)
{
    auto fonte = std::make_shared<FonteDataSet>(dados);
    fonte->m_leitura = &dados;
    return fonte;
}

int FonteDataSet::linhas() const
{
    if (!m_dados.Active()) return 0;
    return m_leitura ? m_dados.linhasLidas() : m_dados.RecordCount();
}

bool FonteDataSet::leMais() const { return m_leitura && m_leitura->Active() && m_leitura->buscaMaisLinhas() > 0; }

QVariant FonteDataSet::valor(int linha, const QString& campo) const
{
    const Campo* c = m_dados.FindField(campo);
    return c ? m_dados.valorNaLinha(linha, c->Index()) : QVariant();
}

QString FonteDataSet::texto(int linha, const QString& campo) const
{
    const Campo* c = m_dados.FindField(campo);
    return c ? c->formata(m_dados.valorNaLinha(linha, c->Index())) : QString();
}
