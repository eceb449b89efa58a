/*
 * Lets areas call the customer look-ups and the accounts browser through replaceable std::function
 * slots. Two function-local statics hold them, one for the look-up set and one for the browser, so
 * registering either leaves the other alone, and a slot still empty yields 0, false or no action.
 */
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

// Members of this set may be empty, and calling an empty std::function throws
// std::bad_function_call.
const Servicos& Registrados() { return registrados(); }

int Acha(const QString& nome, const QString& tipo) { return registrados().acha ? registrados().acha(nome, tipo) : 0; }

bool Escolhe(QWidget* dono, int tipo, const QString& legenda, DataSet& alvo, const QString& campo)
{
    return registrados().escolhe ? registrados().escolhe(dono, tipo, legenda, alvo, campo) : false;
}

void Mostra(QWidget* dono, int idCliFor, const QString& tipo)
{
    if (registrados().mostra) registrados().mostra(dono, idCliFor, tipo);
}

namespace {
AbreContas& contas()
{
    static AbreContas a;
    return a;
}
} // namespace

void RegistraContas(AbreContas abre) { contas() = std::move(abre); }

void Contas(QWidget* dono, const QString& tipo, const QString& origem, int idCliFor, int idMovimento)
{
    if (contas()) contas()(dono, tipo, origem, idCliFor, idMovimento);
}

int EscolheId(QWidget* dono, int tipo, const QString& legenda)
{
    return registrados().escolheId ? registrados().escolheId(dono, tipo, legenda) : 0;
}

} // namespace ServicosCliFor
