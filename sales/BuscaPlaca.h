#pragma once
// A workshop's search by plate: the registered owner of a plate, and the service notes where the
// plate came before (newest first), from which a new service order takes its customer and vehicle.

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
