#pragma once
// The monthly billing of the occupational-medicine contracts, produced outside the system, turned
// into receivables: the company and billing files (";"-separated text) and the outside billing
// system's export. Each instalment gets its cost-centre split (100 %), its billed exams and its
// place in the bank-slip batch. A file is read and checked whole before anything is written, and
// written in one transaction: a rejected file writes nothing. A file already converted, or a
// customer's due month already billed by a conversion, is refused.

#include "platform/core/Currency.h"
#include "verticals/support/ParcelaServico.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ConversaoFaturamento {

using Recusa = ParcelaServico::Recusa;

// A ";"-separated line: each column up to the next ";" with the blanks at its ends removed; a
// column past the end of the line is empty.
QString Coluna(const QStringList& colunas, int n);   // n from 1
QStringList Colunas(const QString& linha);

// A contract found by its number (the customer, the collecting bank, the plan's revenue account
// and the due day).
struct Contrato {
    int idCliFor = 0, codBanco = 0, codPlanoConta = 0, diaVencimento = 0;
};
std::optional<Contrato> ContratoPorNumero(const QString& numero);

// --- the company and billing files ---------------------------------------------------------------

struct Empresa {
    QString contrato, empresa;
    int idCliFor = 0, codBanco = 0, codPlanoConta = 0, diaVencimento = 0;
    // Customer, bank, account and due day (1 to 28) all known.
    bool completa() const;
};

struct LinhaFaturamento {
    int numero = 0;              // line of the file
    QString empresa, contrato, funcionario, exame;
    Currency valorExame, valor;
    double quantidade = 0;
    int indiceEmpresa = -1;      // the company-list row it matched
};

struct Leitura {
    QList<Empresa> empresas;          // in file order
    QList<LinhaFaturamento> linhas;   // the billing lines read (contracts beginning with "C" left out)
    QStringList progresso;            // "company contract" per billing line
    QStringList rejeicoes;            // empty when every line can be converted
    QByteArray assinatura;            // SHA-256 (hex) of the billing file
    QString arquivo;
};

// Reads the company file (its contracts looked up) and checks the billing file whole. Refuses a
// missing file ("Arquivo das empresas não existe!", "Arquivo do faturamento não existe!").
Leitura Le(const QString& arquivoEmpresas, const QString& arquivoFaturamento);

// The first company whose name begins with `nome` (exact case); -1 when none (or `nome` empty).
int EmpresaDaLinha(const QList<Empresa>& empresas, const QString& nome);

struct Resultado {
    int parcelas = 0, exames = 0;
    Currency total;
    QList<int> contas;
};

// The due date of the month: the contract's day in that month and year.
QDate Vencimento(int dia, int mes, int ano);

// Writes the instalments of a checked reading (one per run of consecutive lines of one customer),
// due in `mes`/`ano`, issued on `emissao`, in one transaction. Refuses a reading with rejections,
// a file converted before and a customer whose month a conversion already billed.
Resultado Converte(const Leitura& leitura, const QDate& emissao, int mes, int ano);

// --- the outside billing system's export -------------------------------------------------------

// The contract number of a customer code of the export: its first 8 characters unless its 7th
// and 8th are "00", then its first 6.
QString ContratoDoCodigoSoc(const QString& codigo);

struct ServicoSoc {
    qint64 codigoCliente = 0;
    int tipoServico = 0, quantidade = 0;
    Currency valorServico, valorTotal;   // total: value × quantity for service type 3, else the value
    int idCliFor = 0;
};
struct LeituraSoc {
    QList<ServicoSoc> servicos;
    QStringList naoEncontrados;   // "Cliente não encontrado:<code>" once per service line
    QByteArray assinatura;
    QString arquivo;
};
// Reads the export ("P" customer, "I" service, others ignored); a service line of a customer
// without contract, or whose contract's bank is not CO_BANCO_PADRAO_SOC, is reported. Refuses a
// missing file ("Arquivo não encontrado!") and an unreadable number (naming its line).
LeituraSoc LeSoc(const QString& arquivo);

// The revenue account of a service type: for a customer with one service line, or with several
// (`anterior`: the account of the previous line, for a type the table does not name).
int ContaServicoSoc(int tipo, bool varias, int contaExame, int anterior);

// Stages a reading in TRB_COBRANCA_SOC for this workstation's connection. Refuses a file already
// converted or already staged.
void GravaStaging(const LeituraSoc& leitura);
// Empties this workstation's staging rows.
void LimpaStaging();

struct TotalSoc {
    int idCliFor = 0;
    QString nome;
    Currency total;
};
// The staged customers by name with their totals, and one customer's staged lines.
QList<TotalSoc> TotaisSoc();
QList<ServicoSoc> ServicosSoc(int idCliFor);

// Writes one instalment ("SOC") for each of the customers given, due in `mes`/`ano`, in one
// transaction, and records the staged files as converted.
Resultado GeraContasSoc(const QList<int>& clientes, const QDate& emissao, int mes, int ano);

} // namespace ConversaoFaturamento
