/*
 * Serves report rows by column name, from values held in memory or from a Qt item model. Both look
 * names up in upper case and answer an unknown column or an out-of-range row with an invalid
 * QVariant. The base class builds valorEm and texto on the virtual valor.
 */
#include "platform/report/FonteDados.h"

#include "platform/report/Formato.h"

namespace Relatorio {

QString FonteDados::texto(int linha, const QString& campo) const
{
    return Formato::texto(valor(linha, campo));
}

const QVariant& FonteDados::valorEm(int linha, const QString& campo, QVariant& copia) const
{
    copia = valor(linha, campo);
    return copia;
}

TabelaMemoria::TabelaMemoria(QStringList campos) : m_campos(std::move(campos))
{
    // Of two names that differ at most in case, the later column wins, since insert replaces the
    // entry.
    for (int i = 0; i < m_campos.size(); ++i) m_indice.insert(m_campos[i].toUpper(), i);
}

void TabelaMemoria::acrescenta(const QVariantList& valores)
{
    // Padding short rows to the column count keeps the at() in valor within range.
    QVariantList linha = valores;
    while (linha.size() < m_campos.size()) linha.append(QVariant());
    m_linhas.push_back(std::move(linha));
}

QVariant TabelaMemoria::valor(int linha, const QString& campo) const
{
    if (linha < 0 || linha >= linhas()) return {};
    const auto it = m_indice.constFind(campo.toUpper());
    return it == m_indice.cend() ? QVariant() : m_linhas[size_t(linha)].at(*it);
}

FonteModelo::FonteModelo(const QAbstractItemModel* modelo, int papelCabecalho)
    : m_modelo(modelo), m_papel(papelCabecalho)
{
}

int FonteModelo::linhas() const
{
    return m_modelo ? m_modelo->rowCount() : 0;
}

int FonteModelo::coluna(const QString& campo) const
{
    const QString chave = campo.toUpper();
    const auto it = m_colunas.constFind(chave);
    if (it != m_colunas.cend()) return *it;
    int achada = -1;
    for (int c = 0; m_modelo && c < m_modelo->columnCount(); ++c) {
        if (m_modelo->headerData(c, Qt::Horizontal, m_papel).toString().toUpper() == chave) {
            achada = c;
            break;
        }
    }
    // A miss is kept as -1 too, so headers must be in place before a name is first looked up.
    m_colunas.insert(chave, achada);
    return achada;
}

QVariant FonteModelo::valor(int linha, const QString& campo) const
{
    const int c = coluna(campo);
    if (c < 0 || linha < 0 || linha >= linhas()) return {};
    return m_modelo->data(m_modelo->index(linha, c), Qt::EditRole);
}

} // namespace Relatorio
