#pragma once
// Two small fiscal listings of a period: the items' value summed per CFOP, and per customer or
// supplier the total of its entry notes, of its exit notes and their difference.

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>

#include <vector>

namespace ResumosFiscais {

struct LinhaCFOP {
    QString cfop, natureza;
    Currency valor;
};
// Movements with a note kind, not deleted, whose emission date (or entry date) lies in the period;
// items without a CFOP are summed under an empty CFOP.
std::vector<LinhaCFOP> ResumoCFOP(const QDate& inicio, const QDate& fim, bool porEmissao);

struct LinhaCliente {
    QString cliente;
    Currency entrada, saida, saldo;
};
// Entry notes of the kind ES_TIPO_NFENTRADA and exit notes that move stock, emitted in the
// period, per customer in name order.
std::vector<LinhaCliente> NotasPorCliente(const QDate& inicio, const QDate& fim);

} // namespace ResumosFiscais
