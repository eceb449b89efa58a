#include "platform/report/FontePacotes.h"

namespace Relatorio {

FontePacotes::FontePacotes(QStringList campos, Leitor leitor) : m_tabela(std::move(campos)), m_leitor(std::move(leitor))
{
}

bool FontePacotes::leMais() const
{
    // A packet that adds nothing while more may follow is read past, so a true answer always
    // means new rows.
    while (!m_completa) {
        const int antes = m_tabela.linhas();
        if (!m_leitor || !m_leitor(m_tabela)) {
            m_completa = true;
            m_leitor = nullptr;   // the reader's statement and buffers go now, not with the report
        }
        if (m_tabela.linhas() > antes) return true;
    }
    return false;
}

} // namespace Relatorio
