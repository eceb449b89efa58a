#pragma once
// Searches by plate: the registered owner of a plate, the service notes where the plate came
// before (newest first), from which a new service order takes its customer and vehicle, and the
// sales whose goods lines carried it (the sale list's plate search, the goods line's "Dados
// Adicionais").

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The plate as it is searched: upper case, without blanks around it nor its hyphen ("abc-1d23"
// reads "ABC1D23").
QString PlacaDeBusca(const QString& digitada);

struct DonoPlaca {
    int idCliFor = 0;
    QString nome;
};
// The customer whose registered vehicle carries the plate (the first registered when several).
std::optional<DonoPlaca> DonoDaPlaca(const QString& placa);

// The notes whose vehicle carries the plate (parameter :PLACA), newest first: the vehicle (plate,
// year, kilometres, model, brand, colour, engine and operation, with their codes), the note
// (number, issue date), its customer (id, name, CPF/CNPJ, e-mail, fantasy name, RG, address and
// phone) and the walk-in customer's name.
extern const QString SqlServicosDaPlaca;

// A sale whose goods line carries the plate. `cliente` is the registered customer's name, or the
// walk-in customer's name typed on the sale.
struct VendaDaPlaca {
    QString numero;
    QDate emissao;
    Currency mercadorias;
    Currency valorNota;
    QString cliente;
    QString placa;
    QString renavam;
};
enum class OrdemVendasDaPlaca { MaisRecentesPrimeiro, MaisAntigasPrimeiro };
// The sales whose goods lines carry the plate (as `PlacaDeBusca` reads it; nothing for a blank
// plate), walk-in sales included, one row per line; `excetoItem` leaves out one line (the line
// being edited).
QList<VendaDaPlaca> VendasDaPlaca(const QString& placa, OrdemVendasDaPlaca ordem, int excetoItem = 0);
