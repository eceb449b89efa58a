#pragma once
// What the printed documents of a sale read: the company heading, the sale with its customer and
// its instalments, read afresh from the database when a document is printed. The documents
// themselves never change the database.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The company heading of every printed document (the emitter's register).
struct EmpresaDocumento {
    QString nome, endereco, cidade, fone, cnpj;
};
EmpresaDocumento EmpresaDosDocumentos();

struct ParcelaDocumento {
    int idConta = 0;
    QString docOriginal, duplicata;
    QDate emissao, vencimento, pagamento;
    Currency valor, valorPago;
    bool aberta = true;   // STATUS empty
};

struct VendaDocumento {
    int id = 0;
    int idCliFor = 0;
    QString numero;
    QDate emissao, fechamento;
    Currency valorNota;
    QString comprador;
    // The registered customer (VW_CLIFORENDERECO).
    int codCF = 0;
    QString nome, pessoa, cpfCnpj, logradouro, bairro, cidade;
    // The instalments in due-date order (the receivables of the sale that were not deleted).
    QList<ParcelaDocumento> parcelas;
};

// Throws std::runtime_error ("Venda não encontrada!") when the movement does not exist.
VendaDocumento LeVendaDocumento(int idMovimento);

// The heading data of the printed notes, labels and coupons (the sale with its customer, seller,
// condition, service-order totals and telephone), read by column name: NUMERO, ID_CLIFOR, FONE,
// DDD, FONEAVULSO, CELAVULSO, TELEFONE, VALORNOTA, VALORDESCONTO, VALORMERCADORIAS, VALORENTRADA,
// DTENTRADA, DTEMISSAO, VENDEDOR, TERMORESPONSA, COMPRADOR, OBSERVACAO, ENDERECO, CIDADE, BAIRRO,
// ESTADO, CEP, NOME, PESSOA, CPFCNPJ, RGINSC, VALORSERVICO, VALOREXTERNO, VALORACRESCIMO,
// VALORDESCONTOSERVICO, CONDICAO, CREDIARIO, CODESPECIE, CODTIPONOTA, DTFECHAMENTO,
// VALIDADEPROPOSTA, CODCONDICAOPAGAMENTO. A walk-in customer's data come from the note itself.
struct CabecalhoNota {
    QVariantMap campos;
    QString texto(const char* campo) const;        // trimmed, empty for NULL
    Currency valor(const char* campo) const;
    QDate data(const char* campo) const;
    int inteiro(const char* campo) const;
};
// Throws std::runtime_error ("Venda não encontrada!") when the movement does not exist.
CabecalhoNota LeCabecalhoNota(int idMovimento);

// The margin of the small text documents: VE_ESPACO_CARNE blanks.
QString MargemCarne();
