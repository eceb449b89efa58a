#pragma once
// Promotion leaflets ("Folheto de promoção"): a named period with products at a promotional
// price. Each item keeps the period of its leaflet when it was added; the quick sale sells a
// product at the price of an item whose period holds the day.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

struct Folheto {
    int id = 0;   // 0 until saved
    QString nome;
    QDate inicio, fim;
    QString status = QStringLiteral("S");   // "S" active, "N" inactive
};

// The active leaflets, by name.
QList<Folheto> FolhetosAtivos();
// The refusal of a leaflet about to be saved ("" when it may be saved) and its field
// ("NOME", "DATA_INICIO", "DATA_FIM").
struct RecusaFolheto {
    QString mensagem;
    QString campo;
};
RecusaFolheto ValidaFolheto(const Folheto& f);
// Stores the leaflet (a new one takes its key from ID_FOLHETO); the name in upper case.
void GravaFolheto(Folheto& f);
// Deletes the leaflet with its items, in one transaction.
void ExcluiFolheto(int id);

struct ItemFolheto {
    int id = 0;
    QString descricao;
    Currency precoCompra, precoCusto, precoVenda, preco;
    QDate inicio, fim;
};
// The leaflet's items with their products, by description.
QList<ItemFolheto> ItensFolheto(int idFolheto);
// Adds a product at the price, with the leaflet's period.
void IncluiItemFolheto(const Folheto& f, int idMercadoria, Currency preco);
void ExcluiItemFolheto(int idItem);

// The product search of the leaflet window: 0 "Código do sistema" (the product's number), 1
// "Código padrão" (equal), 2 "Descrição" (beginning with the text). The text is taken literally.
struct ProdutoPesquisado {
    int codigo = 0;
    QString codigoPadrao, descricao, unidade;
    double saldo = 0;
    Currency precoVenda, precoCusto, precoCompra;
};
QList<ProdutoPesquisado> PesquisaProdutosFolheto(int campo, const QString& texto);
