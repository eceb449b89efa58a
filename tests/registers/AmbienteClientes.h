#pragma once
// A fresh database with the customer, vehicle and animal data modules on it, and helpers that put
// records straight into the tables.

#include "registers/assistencia/dmASS.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/veiculos/dmVCL.h"
#include "tests/support/AmbienteFramework.h"

#include <QString>

#include <memory>

class TformCliForCad;

struct AmbienteClientes {
    explicit AmbienteClientes(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado) : amb(modo) {}
    AmbienteFramework amb;
    TdmCNF cnf;
    TdmASS ass;
    TdmCLF clf;
    TdmVCL vcl;
    TdmRAC rac;

    QSqlDatabase& db() { return amb.banco.db(); }
    void parametro(const QString& chave, const QString& valor) { amb.sys.MudaValorParametro(chave, valor); }
    // A record straight into the tables: returns its ID_CLIFOR.
    int criaCliFor(const QString& nome, const QString& tipo = QStringLiteral("C"), const QString& documento = QString(),
                   const QString& pessoa = QStringLiteral("F"));
    int criaCategoria(const QString& nome, const QString& tipo = QStringLiteral("A"));
    // A street of the street register in a city (with its type and district).
    int criaRua(const QString& tipo, const QString& nome, const QString& bairro, int cidade, const QString& cep);
    int conta(const QString& sql, const QVariantList& valores = {});
};

// The register opened as its callers do: Tag 1 (customers) or 2, the kind, the person and the id
// (0 new, id, -id exactly that record), shown.
std::unique_ptr<TformCliForCad> AbreCadastroCliFor(const QString& tipo, int id, const QString& pessoa = QStringLiteral("F"));
