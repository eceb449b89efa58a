#pragma once
// Customer and supplier look-ups for areas that do not depend on the customer register (the
// product register's supplier field ...). The customer register installs them when its data
// module is created; until then each one answers "nothing found".

#include <QString>

#include <functional>

class DataSet;
class QWidget;

namespace ServicosCliFor {

struct Servicos {
    // Finds customers ("C"), suppliers ("F") or anyone ("T") by the beginning of the name: none
    // says so and gives 0; one gives its ID_CLIFOR; several let the user pick (-1 when cancelled).
    std::function<int(const QString& nome, const QString& tipo)> acha;
    // Opens the customer search (`tipo` 1 customers, 2 suppliers) with `legenda` for a pick and
    // copies the chosen ID_CLIFOR into `campo` of `alvo`; true when a record was chosen.
    std::function<bool(QWidget* dono, int tipo, const QString& legenda, DataSet& alvo, const QString& campo)> escolhe;
    // Shows the register of one customer ("C") or supplier ("F") modally.
    std::function<void(QWidget* dono, int idCliFor, const QString& tipo)> mostra;
    // The same pick, giving the chosen ID_CLIFOR (0 when nothing was chosen).
    std::function<int(QWidget* dono, int tipo, const QString& legenda)> escolheId;
};

void Registra(Servicos servicos);
const Servicos& Registrados();

// The registered look-ups, or their "nothing found" answers.
int Acha(const QString& nome, const QString& tipo);
bool Escolhe(QWidget* dono, int tipo, const QString& legenda, DataSet& alvo, const QString& campo);
void Mostra(QWidget* dono, int idCliFor, const QString& tipo);

// The accounts browser for areas that do not depend on the accounts area (the customer register's
// "Contas" button): kind "R"/"P", opening context ("CLF", "NV" ...), a customer or a sale. The
// accounts area installs it; until then nothing opens.
using AbreContas = std::function<void(QWidget* dono, const QString& tipo, const QString& origem, int idCliFor, int idMovimento)>;
void RegistraContas(AbreContas abre);
void Contas(QWidget* dono, const QString& tipo, const QString& origem, int idCliFor, int idMovimento = 0);
int EscolheId(QWidget* dono, int tipo, const QString& legenda);

} // namespace ServicosCliFor
