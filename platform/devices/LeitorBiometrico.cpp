/*
 * Simulates a fingerprint reader by turning a finger's name into a fixed text and looking that
 * text up in a hash of ids. A reading needs abre first and a finger set, while the index works on
 * a closed reader too. One reader serves the whole program, reached through atual and replaced
 * through define.
 */
#include "platform/devices/LeitorBiometrico.h"

#include <QCryptographicHash>

namespace {
constexpr int ErroDispositivo = 1;
constexpr int ErroLeitura = 2;
constexpr int ErroIndice = 3;
} // namespace

int LeitorBiometricoSimulado::abre()
{
    if (m_desligado) return ErroDispositivo;
    m_aberto = true;
    return 0;
}

// The same name gives the same text each time, which is what lets a later captura match an
// enrolled template by plain equality.
QString LeitorBiometricoSimulado::modeloDoDedo(const QString& dedo)
{
    return QStringLiteral("FIR1:") +
           QString::fromLatin1(QCryptographicHash::hash(dedo.toUtf8(), QCryptographicHash::Sha256).toBase64());
}

// The id is not used: enrolling here just reads the finger, and the caller passes the template to
// adicionaModelo to index it.
LeitorBiometrico::Leitura LeitorBiometricoSimulado::cadastra(int)
{
    return captura();
}

LeitorBiometrico::Leitura LeitorBiometricoSimulado::captura()
{
    if (!m_aberto) return {ErroDispositivo, {}};
    if (m_dedo.isEmpty()) return {ErroLeitura, {}};
    return {0, modeloDoDedo(m_dedo)};
}

// The hash is keyed by template, so the same template added under a second id moves to that id. An
// empty template removes the id's old entry and adds nothing.
int LeitorBiometricoSimulado::adicionaModelo(const QString& modelo, int id)
{
    if (id <= 0) return ErroIndice;
    // A template enrolled again replaces the old one of that id.
    for (auto it = m_indice.begin(); it != m_indice.end();) {
        if (it.value() == id) it = m_indice.erase(it);
        else ++it;
    }
    if (!modelo.isEmpty()) m_indice.insert(modelo, id);
    return 0;
}

int LeitorBiometricoSimulado::identifica(const QString& modelo) const
{
    // 0 can mean "none" because adicionaModelo refuses ids of zero or less.
    return modelo.isEmpty() ? 0 : m_indice.value(modelo, 0);
}

namespace LeitoresBiometricos {

namespace {
std::unique_ptr<LeitorBiometrico>& instalado()
{
    static std::unique_ptr<LeitorBiometrico> l = std::make_unique<LeitorBiometricoSimulado>();
    return l;
}
} // namespace

LeitorBiometrico& atual() { return *instalado(); }

// Destroys the previous reader and its index, so references taken earlier from atual must not be
// used afterwards.
void define(std::unique_ptr<LeitorBiometrico> leitor)
{
    instalado() = leitor ? std::move(leitor) : std::make_unique<LeitorBiometricoSimulado>();
}

} // namespace LeitoresBiometricos
