#pragma once
// "Venda Consignada": the goods still out on one consignment note, by product group, with the
// note's header (customer, address, responsibility term, number, dates, seller). The sale note
// prints it in place of its own consignment document for the one firm that asked for it.

#include "platform/report/Definicao.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace ConsignacaoVenda {

struct Cabecalho {
    QString cliente, endereco, cidade, observacoes, numero, atendente;
    QDate acerto, retorno;
};
Cabecalho LeCabecalho(int idMovimento);

// Per product: sent, returned and still out, the average unit value of what is out and its total;
// only products with goods still out, by group and standard code.
Relatorio::Definicao MercadoriasFora(int idMovimento, const Cabecalho& cabecalho);

// The print laid out for the sale note's hook, which previews it.
Relatorio::Documento DocumentoMercadoriasFora(int idMovimento);

// The open consignment notes of a period (dates may be left empty), with the customer's phone.
struct FiltroAbertas {
    QDate inicio, fim;
    bool lojaConsignada = false;    // the period and the first order on the balance due date
    int situacao = 2;               // 0 not settled, 1 settled, 2 all
    int ordem = 0;                  // date, customer, number, value, seller
};
// "(DDD)" when the area code is there, then the number as 9999-9999.
QString Fone(const QString& ddd, const QString& numero);
Relatorio::Definicao ConsignadasAbertas(const FiltroAbertas& f, bool logomarca);

} // namespace ConsignacaoVenda
