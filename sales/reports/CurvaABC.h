#pragma once
// The ABC curve: what was sold in a period ranked by value (or quantity), each line's share of the
// total and the running share, the lines being the combinations of the keys the user chose
// (group, subgroup, manufacturer, the two product classifications, customer) or single products.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QList>
#include <QString>

#include <vector>

class QWidget;

namespace CurvaABC {

enum class Chave { Grupo, Subgrupo, Fabricante, Classificacao1, Classificacao2, Cliente, Mercadoria };
// The word of a key in the key list and as a column heading ("Grupo" ... "Mercadoria").
QString Palavra(Chave c);

struct Filtro {
    QDate inicio, fim;
    bool porEmissao = false;
    bool pecasOS = false;
    bool porQuantidade = false;     // order "Quantidade" (else "Valor Venda")
    QList<Chave> chaves;            // in the order they were ticked
    QString grupo, subgrupo, fabricante, classificacao1, classificacao2;   // names, "" none
    int fornecedor = 0;             // > 0: only this supplier's products
    QString nomeFornecedor;
};

// Why the keys cannot run ("" when they can).
QString Recusa(const Filtro& f);

struct Linha {
    QStringList chaves;             // the seven key columns, a key not chosen carrying the first chosen
    QString descricao;              // single products: standard code padded to 10, a blank, the description
    double quantidade = 0;
    Currency venda, custo, lucro;
    double percentual = 0, acumulado = 0;
};

std::vector<Linha> Linhas(const Filtro& f);
QString Titulo(const Filtro& f);
Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, bool logomarca, bool lucro);
// The rows in the column-choice export window, its first twelve columns offered.
void Exporta(QWidget* dono, const std::vector<Linha>& linhas);

} // namespace CurvaABC
