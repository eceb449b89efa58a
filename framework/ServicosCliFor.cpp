#include "framework/ServicosCliFor.h"

namespace ServicosCliFor {

namespace {
Servicos& registrados()
{
    static Servicos s;
    return s;
}
} // namespace

void Registra(Servicos servicos) { registrados() = std::move(servicos); }

const Servicos& Registrados() { return registrados(); }

int Acha(const QString& nome, const QString& tipo) { return registrados().acha ? registrados().acha(nome, tipo) : 0; }

bool Escolhe(QWidget* dono, int tipo, const QString& legenda, DataSet& alvo, const QString& campo)
{
    return registrados().escolhe ? registrados().escolhe(dono, tipo, legenda, alvo, campo) : false;
}

} // namespace ServicosCliFor
