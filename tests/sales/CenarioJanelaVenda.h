#pragma once
// The sale note window's scene: a sale kind, a customer with a credit limit of 200,00, a pen
// (2,50, 100 in stock) and a notebook (20,00, 3 in stock), and a goods line typed as the seller
// types it.

#include "registers/clientes/dmCLF.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

struct CenarioJanelaVenda : ::testing::Test {
    AmbienteVenda a;
    TdmCLF clf;
    int venda = a.tipoNota(QStringLiteral("VENDA"));
    int cli = a.cliente(QStringLiteral("JOÃO DA SILVA"), 200);
    int caneta = a.mercadoria(QStringLiteral("CANETA AZUL"), 2.5, 100);
    int caderno = a.mercadoria(QStringLiteral("CADERNO UNIVERSITARIO"), 20, 3);

    // A goods line typed in the entry panel: code (or description), quantity, Enter through the price.
    static void linha(Tela& t, const QString& codigo, const QString& descricao, const QString& quantidade)
    {
        if (!codigo.isEmpty()) {
            t.digita(QStringLiteral("edtCodigo"), codigo);
            t.tecla(Qt::Key_Return);
        } else {
            t.digita(QStringLiteral("dbeProduto3"), descricao);
            t.tecla(Qt::Key_Return);
        }
        EXPECT_EQ(t.focado(), QStringLiteral("dbeQtdeProduto"));
        t.digita(QStringLiteral("dbeQtdeProduto"), quantidade);
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
    }
};
