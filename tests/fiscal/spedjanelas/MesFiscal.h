#pragma once
// A month of fiscal documents (March 2021) of a company in Minas Gerais: an outgoing NF-e with two
// tax groups, an item discount and freight, an incoming NF-e with its item, an NFC-e, a paper note (model 01), a
// cancelled and a denied NF-e, an energy bill, a CT-e, a Z reduction with two totalisers, a coupon
// with items and one without, the stock inventory, the accountant, an account and a cost centre.

#include "tests/support/AmbienteFramework.h"

#include <QStringList>

struct MesFiscal : AmbienteFramework {
    MesFiscal();
    void executa(const QString& sql, const QVariantList& v = {}) { executaSql(banco.db(), sql, v); }
    QVariant valor(const QString& sql, const QVariantList& v = {}) { return valorSql(banco.db(), sql, v); }
    void parametro(const QString& chave, const QString& v) { sys.MudaValorParametro(chave, v); }

    // A closed note: movement, fiscal note and items (product, quantity, unit price, rate code, CFOP code).
    struct Item {
        int produto;
        const char* quantidade;
        const char* unitario;
        int aliquota;
        int cfop;
        const char* cst = "000";
        const char* desconto = "0";   // the item's own discount (the note's discount adds them up)
    };
    void nota(int id, const char* tipo, int tipoNota, int modelo, int cliFor, const char* numero, int cfop, const char* emissao,
              const char* entrada, const char* mercadorias, const char* desconto, const char* frete, const QString& chave,
              const QList<Item>& itens, const char* serie = "1");
    // The problems the check list must find: a 43-character key, an entry with an exit CFOP, an
    // issue after the movement date, a participant whose city has no IBGE code.
    void documentosComProblemas();

    int cliente = 0, fornecedor = 0, consumidor = 0;
};

// The lines of a written file, without their CR LF (fails the test when a line lacks it).
QStringList LinhasArquivo(const QString& caminho);
// The fields of one line ("|C100|0|1|..|" → {"C100", "0", "1", ...}).
QStringList Campos(const QString& linha);
// The lines of one register.
QStringList DoRegistro(const QStringList& linhas, const QString& registro);
// Every register's 9900 count equals its lines, each X990 the lines of its block, 9999 the file's.
void ConfereTotais(const QStringList& linhas);
