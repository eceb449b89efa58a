#pragma once
// The stock fixture with the purchasing data module: suppliers, cities and orders written straight
// into the tables.

#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/dmGER.h"
#include "registers/clientes/dmCLF.h"
#include "purchasing/dmENT.h"
#include "tests/stock/AmbienteMovimento.h"

struct AmbientePedidos : AmbienteMovimento {
    AmbientePedidos();
    ~AmbientePedidos();
    TdmGER* ger = nullptr;
    TdmCLF* clf = nullptr;
    TdmCNT* cnt = nullptr;
    TdmCXA* cxa = nullptr;
    TdmENT* ent = nullptr;

    int cidade(const QString& nome, const QString& uf);
    // A supplier (TIPO "F") with its main address in a city (0 = none).
    int fornecedor(const QString& nome, int cidade = 0);
    // An order header; returns its key.
    int pedido(int fornecedor, int situacao = 0, const QDate& data = QDate(2024, 3, 10));
    int itemPedido(int pedido, int mercadoria, double quantidade, double valor, double desconto = 0, double ipi = 0,
                   const QVariant& atendido = QVariant());
};
