#pragma once
// Customer pre-registration at the counter: a whole customer of the one register (the customer
// row with its customer, address, document and phone rows) from one short form, always in the
// cash-only category (VE_CAT_AVISTA) until the credit desk or the register changes it.

#include "sales/RecusaVenda.h"

#include "platform/core/Currency.h"

#include <QString>

struct TelefonePreCadastro {
    QString ddd, numero;
    int tipo = 0;                 // CLF_TIPOTELEFONE
};

struct PreCadastro {
    QString nome;
    QString cpf, cnpj;            // digits only
    TelefonePreCadastro fone1, fone2;
    QString email;
    Currency limite;
    QString rua, complemento, cep;
    int numero = 0;
    int codBairro = 0, codCidade = 0;
};

// The customer whose CPF or CNPJ (digits) is this one, suppliers left out; 0 when none.
int ClienteDoDocumento(const QString& documento);
// "CPF já cadastrado!" or "CNPJ já cadastrado!" when a customer already has the document; empty
// when it is free or not a valid document.
QString DocumentoDuplicado(const QString& documento);

// Writes the customer and its companions in one transaction and gives its id. Refused with the
// field to correct: no name, no document while VE_CPF_OBRIG_PRE asks for one, a document that
// belongs to another customer (nothing written).
RecusaVenda GravaPreCadastro(const PreCadastro& p, int& idCliFor);
