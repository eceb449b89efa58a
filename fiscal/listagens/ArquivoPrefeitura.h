#pragma once
// The municipal service file EMPRESA.TXT: one 973-character record per exit invoice with a
// service-tax base in a period, for the municipality's service-tax system. The notes written are
// kept in the reconciliation table GER_TESTE (VALOR1 = the base), which the Sintegra file compares.

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

namespace ArquivoPrefeitura {

struct Recusa : std::runtime_error {
    explicit Recusa(const QString& m) : std::runtime_error(m.toStdString()) {}
    QString mensagem() const { return QString::fromStdString(what()); }
};

constexpr int kTamanhoRegistro = 973;

// One note of the period as the file needs it.
struct Nota {
    int idMovimento = 0;
    QString numero;
    QDate emissao;
    bool cancelada = false;
    Currency baseIss;
    QString pessoa;        // "1" company, "0" natural person, empty when unknown
    QString documento;     // CNPJ or CPF
    QString razao, cidade, estado, endereco, numeroRua, cep;
    int codCidade = 0;
};

// The settings every record carries.
struct Empresa {
    QString serie;          // PM_SERIE
    QString codAtividade;   // PM_CODATV
    int cidadePadrao = 0;   // CF_CIDADE_PADRAO
    QString simples;        // the Simples Nacional rate as typed
};

// The record of a note (973 characters, no line end). Throws Recusa when its number is not a
// whole number.
QString Registro(const Nota& n, const Empresa& e);

// The period's notes (exit notes, or notes of the cancelled type, whose type moves stock, with a
// service-tax base, not deleted), in emission date and number order; numbers "PENDENTE..." and
// "EXCLUIDO..." included (the window lists them; the file leaves them out).
std::vector<Nota> Notas(const QDate& inicio, const QDate& fim);

struct Resultado {
    int registros = 0;
    Currency totalBruto, totalLiquido;
    QString arquivo;
};

// Writes `pasta`/EMPRESA.TXT (the folder created when missing, one level) and refills the
// reconciliation table, both or neither. Throws Recusa on an empty period or a write error.
Resultado Gera(const QDate& inicio, const QDate& fim, const QString& pasta, const QString& simples);

} // namespace ArquivoPrefeitura
