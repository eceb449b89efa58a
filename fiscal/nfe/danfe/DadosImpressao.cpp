/*
 * Supplies the authority code and printed title that an event record does not hold directly, and
 * hands callers the engine's linked DANFE or an exception.
 */
#include "fiscal/nfe/danfe/DadosImpressao.h"

#include "fiscal/nfe/document/Excecao.h"

namespace nfe::danfe {

int EventoImpresso::GetcOrgao() const
{
    // toInt gives 0 when the key is empty or does not begin with digits, so the result can still
    // be 0.
    return cOrgao != 0 ? cOrgao : chNFe.left(2).toInt();
}

QString EventoImpresso::GetDescEvento() const
{
    static const std::pair<const char*, const char*> tabela[] = {
        {"110110", "Carta de Correcao"},           {"110111", "Cancelamento"},
        {"110112", "Cancelamento por substituicao"}, {"110140", "EPEC"},
        {"210200", "Confirmacao da Operacao"},     {"210210", "Ciencia da Operacao"},
        {"210220", "Desconhecimento da Operacao"}, {"210240", "Operacao nao Realizada"},
    };
    for (const auto& [codigo, descricao] : tabela)
        if (tpEvento == QLatin1String(codigo)) return QString::fromLatin1(descricao);
    // A code outside the table gives an empty title, not an error.
    return {};
}

TFisDFeDANFeReport& DANFEAssociado(const MotorDANFE& motor)
{
    if (!motor.DANFE()) throw EFisNFeException(QStringLiteral("Componente DANFE não associado."));
    return *motor.DANFE();
}

} // namespace nfe::danfe
