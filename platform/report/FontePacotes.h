#pragma once
// A report source read in packets, so the layout (and the preview, see PreviaProgressiva.h) can
// show the first page before the last row is read.
#include "platform/report/FonteDados.h"

#include <functional>

namespace Relatorio {

// Rows read a packet at a time by the report's own reader, as the layout reaches them. The reader
// appends the next packet to the table (a few hundred rows, or one page's worth) and returns
// whether more rows may follow; it is not called again after it returned false. It runs on the
// thread that lays the report out (the program's main thread when previewing), so it may read the
// database connection; an exception it throws reaches whoever asked for the layout or preview.
//
//   auto consulta = std::make_shared<QSqlQuery>(dmSYS->Executa(sql, valores));
//   auto fonte = std::make_shared<FontePacotes>(QStringList{"NOME", "VALOR"},
//       [consulta](TabelaMemoria& t) {
//           for (int i = 0; i < 200; ++i) {
//               if (!consulta->next()) return false;
//               t.acrescenta({consulta->value(0), consulta->value(1)});
//           }
//           return true;
//       });
class FontePacotes final : public FonteDados {
public:
    using Leitor = std::function<bool(TabelaMemoria& tabela)>;
    FontePacotes(QStringList campos, Leitor leitor);
    int linhas() const override { return m_tabela.linhas(); }
    QVariant valor(int linha, const QString& campo) const override { return m_tabela.valor(linha, campo); }
    // Reads the next packet. False when every row was already read (nothing was added). The
    // layout asks for a packet only once it has placed every row read before.
    bool leMais() const override;
    bool completa() const { return m_completa; }   // the reader said no more rows follow

private:
    mutable TabelaMemoria m_tabela;
    mutable Leitor m_leitor;
    mutable bool m_completa = false;
};

} // namespace Relatorio
