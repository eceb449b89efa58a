#include "framework/FonteDataSet.h"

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
