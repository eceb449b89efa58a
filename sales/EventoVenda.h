#pragma once
// What the note window asks of the database for particular trades: the appointments already on an
// event's day, the customers offered as the one who recommended a sale, and the buyer's name of a
// stored note.

#include <QDate>
#include <QString>

// The active appointments of the day, one line each: "dd/mm/yy hh:mm - details" and a line break
// ("\r"); empty when the day is free.
QString AgendamentosDoDia(const QDate& dia);

// Customers whose name holds the text typed (parameter :NOME, the pattern below), by name.
extern const QString SqlClientesIndicacao;
QString PadraoBuscaIndicacao(const QString& digitado);

// The buyer's name of a stored note (the only column written).
void GravaComprador(int idMovimento, const QString& comprador);
