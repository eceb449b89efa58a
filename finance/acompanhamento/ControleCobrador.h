#pragma once
// The documents handed to the company's collector (CNT_CONTROLECOBRADOR): a receivable of the
// system or a loose collection typed in by hand (CNT_COBRANCAAVULSA), each with the day it was
// handed over, its situation (P pending, R received, D returned) and whether it stands on a
// printed collector report. A record is checked before it is stored and stored with its loose
// row in one transaction.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <stdexcept>

namespace ControleCobrador {

enum class Tipo { Conta = 1, Avulsa = 2 };

struct Registro {
    int id = 0;                  // 0: not stored yet
    int idConta = 0;             // Tipo::Conta
    QDate entrega;
    QString situacao = QStringLiteral("P");
    QString imprimiu = QStringLiteral("N");
    // Loose collection (Tipo::Avulsa), or the account as shown.
    QString nome, duplicata;
    QDate vencimento;
    Currency valor;
};
// A new record: pending, not printed, handed over today.
Registro Novo();
Registro Carrega(int id);
// Stores the record (a new one takes its key now); refuses before storing anything with
// "Conta não selecionada!" (an account record without its account) or "Todos os dados são
// obrigatórios!" (a loose record without name, number, due date or with the amount 0).
int Salva(Registro& r, Tipo tipo);
// Deletes the record and its loose row.
void Exclui(int id);
// P -> R -> D -> P; any other situation stays. Returns the new one.
QString ProximaSituacao(int id);

// Unpaid accounts with exactly that document number.
struct ContaEncontrada {
    int idConta = 0;
    QString cliente, duplicata;
    QDate vencimento;
    Currency valor;
};
QList<ContaEncontrada> BuscaContas(const QString& duplicata);
ContaEncontrada Conta(int idConta);

// The collector list (VW_CONTROLECOBRADOR) under a report filter.
enum class Filtro { Novas, Devolvidas, Recebidas, Pendentes, Todas };
struct Linha {
    int id = 0, idConta = 0;
    QString tipo, cliente, duplicata, situacao, imprimiu;
    QDate vencimento, entrega;
    Currency valor;
};
QList<Linha> Lista(Filtro filtro = Filtro::Todas);
// Whether the report of that filter asks to be marked as printed.
inline bool PerguntaImpresso(Filtro f) { return f == Filtro::Novas || f == Filtro::Pendentes || f == Filtro::Todas; }
// Every listed record gets IMPRIMIU "S" (one transaction).
void MarcaImpressos(const QList<Linha>& linhas);

} // namespace ControleCobrador
