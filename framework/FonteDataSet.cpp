#include "framework/FonteDataSet.h"

#include "platform/core/Texto.h"

#include <algorithm>

namespace {
// Rows read ahead at a time.
constexpr int PacoteAdiante = 64;
} // namespace

std::shared_ptr<FonteDataSet> FonteDataSet::emPacotes(DataSet& dados)
{
    auto fonte = std::make_shared<FonteDataSet>(dados);
    fonte->m_leitura = &dados;
    return fonte;
}

int FonteDataSet::linhas() const
{
    if (!m_dados.Active()) return 0;
    if (!m_adiantadas.empty()) return m_inicioAdiante + int(m_adiantadas.size());
    return m_leitura ? m_dados.linhasLidas() : m_dados.RecordCount();
}

void FonteDataSet::leituraAdiante() const { m_adiante = m_leitura != nullptr; }

bool FonteDataSet::leMais() const
{
    if (!m_leitura || !m_leitura->Active()) return false;
    if (!m_adiante || (m_adiantadas.empty() && !m_leitura->podeLerAdiante())) return m_leitura->buscaMaisLinhas() > 0;
    if (m_adiantadas.empty()) {
        m_inicioAdiante = m_leitura->linhasLidas();
    } else {
        // the last row stays: the layout closes its groups with it when the next one breaks them
        m_inicioAdiante += int(m_adiantadas.size()) - 1;
        m_usadas.insert(m_usadas.end(), std::make_move_iterator(m_adiantadas.begin()), std::make_move_iterator(m_adiantadas.end() - 1));
        m_adiantadas.erase(m_adiantadas.begin(), m_adiantadas.end() - 1);
    }
    const size_t antes = m_adiantadas.size();
    while (m_adiantadas.size() - antes < size_t(PacoteAdiante)) {
        // a row laid out already goes back to the reading, which writes a later row over it
        QVector<QVariant> valores;
        if (!m_usadas.empty()) {
            valores = std::move(m_usadas.back());
            m_usadas.pop_back();
        }
        if (!m_leitura->leAdiante(valores)) break;
        m_adiantadas.push_back(std::move(valores));
    }
    return m_adiantadas.size() > antes;
}

QVariant FonteDataSet::valorDoCampo(int linha, int campo) const
{
    if (!m_adiantadas.empty() && linha >= m_inicioAdiante) {
        const size_t i = size_t(linha - m_inicioAdiante);
        return i < m_adiantadas.size() ? m_adiantadas[i].value(campo) : QVariant();
    }
    return m_dados.valorNaLinha(linha, campo);
}

const Campo* FonteDataSet::campo(const QString& nome) const
{
    // The name kept is taken while the dataset's field at its place still bears the name it bore:
    // the dataset may have been opened again on other columns since.
    const auto valido = [this](const CampoVisto& v) {
        return v.indice < m_dados.FieldCount() && MesmoTexto(m_dados.Fields(v.indice).FieldName(), v.nomeDoCampo);
    };
    const size_t vistos = m_vistos.size();
    for (size_t n = 0, i = m_proximoVisto; n < vistos; ++n, i = i + 1 < vistos ? i + 1 : 0) {
        const CampoVisto& v = m_vistos[i];
        if (!MesmoTexto(v.nome, nome)) continue;
        if (!valido(v)) break;
        m_proximoVisto = i + 1 < vistos ? i + 1 : 0;
        return &m_dados.Fields(v.indice);
    }
    const Campo* c = m_dados.FindField(nome);
    // only the fields of the open dataset, and a few names: a layout names a few dozen columns
    constexpr size_t MaximoVistos = 64;
    if (!c || c->Index() < 0 || c->Index() >= m_dados.FieldCount() || &m_dados.Fields(c->Index()) != c) return c;
    const auto igual = std::find_if(m_vistos.begin(), m_vistos.end(), [&](const CampoVisto& v) { return v.nome == nome; });
    if (igual != m_vistos.end()) *igual = {nome, c->Index(), c->FieldName()};
    else if (m_vistos.size() < MaximoVistos) m_vistos.push_back({nome, c->Index(), c->FieldName()});
    return c;
}

QVariant FonteDataSet::valor(int linha, const QString& campo) const
{
    const Campo* c = this->campo(campo);
    return c ? valorDoCampo(linha, c->Index()) : QVariant();
}

const QVariant& FonteDataSet::valorEm(int linha, const QString& campo, QVariant& copia) const
{
    const Campo* c = this->campo(campo);
    // a row read ahead is kept here, as the dataset gave it
    if (c && !m_adiantadas.empty() && linha >= m_inicioAdiante) {
        const size_t i = size_t(linha - m_inicioAdiante);
        if (i < m_adiantadas.size() && c->Index() >= 0 && c->Index() < m_adiantadas[i].size()) return m_adiantadas[i].at(c->Index());
    }
    copia = c ? valorDoCampo(linha, c->Index()) : QVariant();
    return copia;
}

QString FonteDataSet::texto(int linha, const QString& campo) const
{
    const Campo* c = this->campo(campo);
    return c ? c->formata(valorDoCampo(linha, c->Index())) : QString();
}
