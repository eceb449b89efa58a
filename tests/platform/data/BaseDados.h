/*
 * Every test runs on its own fixture, whose SetUp creates both tables and installs a default error
 * handler that appends each message to erros. A refused write therefore shows up as a new entry in
 * that list, in order, and not as an exception. Rows put in by inserePedido and totals read by
 * conta go straight to the database, past the datasets.
 */
#pragma once
// A test database with a small order table (money, date, memo, a unique name) and its items
// (a check on the price), for the dataset tests.

#include "platform/data/DataSet.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

class BaseDados : public ::testing::Test {
protected:
    void SetUp() override
    {
        executaSql(banco.db(), QStringLiteral(
            "CREATE TABLE T_PEDIDO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40) NOT NULL, "
            "VALOR NUMERIC(15,2) DEFAULT 0, DATA DATE, OBS BLOB SUB_TYPE TEXT, ATIVO CHAR(1) DEFAULT 'S', "
            "CONSTRAINT UK_T_PEDIDO_NOME UNIQUE (NOME))"));
        executaSql(banco.db(), QStringLiteral(
            "CREATE TABLE T_ITEM (ID_ITEM INTEGER NOT NULL PRIMARY KEY, "
            "ID INTEGER NOT NULL REFERENCES T_PEDIDO(ID), PRODUTO VARCHAR(30), QTD NUMERIC(15,3), "
            "PRECO NUMERIC(15,2) CHECK (PRECO >= 0))"));
        DataSet::defineTratamentoErroPadrao([this](DataSet&, const ErroBanco& e) { erros << e.mensagem(); });
    }
    // The handler is static and captures this fixture, so it is removed before the fixture is
    // destroyed.
    void TearDown() override { DataSet::defineTratamentoErroPadrao(nullptr); }

    void inserePedido(int id, const QString& nome, const QString& valor, const QString& ativo = QStringLiteral("S"))
    {
        executaSql(banco.db(), QStringLiteral("INSERT INTO T_PEDIDO (ID, NOME, VALOR, ATIVO) VALUES (?, ?, ?, ?)"),
                   {id, nome, valor, ativo});
    }
    int conta(const QString& sql) { return valorSql(banco.db(), sql).toInt(); }

    BancoTeste banco;
    QStringList erros;
};
