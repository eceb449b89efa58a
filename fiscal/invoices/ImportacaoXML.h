#pragma once
// A supplier's authorised NF-e (the nfeProc file it sends) read into the import tables and turned
// into an incoming invoice. The file is outside input: it is parsed without DTD, entities or
// network, validated against the shipped nfeProc 4.00 schema, and refused when it is not addressed
// to this company or was imported already. Reading finds the supplier by its CNPJ and each item's
// product by the supplier's code (earlier notes, the products of that supplier, the codes
// associated by hand). The rows of the import belong to one workstation; each operation is one
// transaction, and the generation writes the movement, its note, items, codes, CSTs and rates as
// one. No window is opened here: refusals are thrown as RecusaImportacao with their message.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

class RecusaImportacao : public std::runtime_error {
public:
    explicit RecusaImportacao(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

namespace ImportacaoXML {

// One det of the file. Decimal values are kept as the file writes them ("12.3400"), empty when
// the element is absent.
struct ItemNFe {
    QString codigo, nome, ean, ncm, cest, cfop, unidade;
    QString quantidade, valorUnitario, valorTotal, desconto, outro;
    QString cst;   // orig + CST, or the CSOSN
    QString baseIcms, aliquotaIcms, valorIcms, baseSt, aliquotaSt, valorSt, aliquotaIpi, valorIpi;
};

struct NFeFornecedor {
    // Emitter.
    QString nome, logradouro, numero, complemento, bairro, cidade, uf, cep, fone, cnpj, ie;
    // Identification.
    QDate emissao, entrada;
    QString modelo, natureza, serie, chave;
    int numeroNF = 0;
    QString documentoDestinatario;   // dest/CNPJ or dest/CPF
    // Totals (ICMSTot) and freight.
    QString baseIcms, valorIcms, baseSt, valorSt, mercadorias, frete, seguro, desconto, ipi, outras, valorNota;
    int modalidadeFrete = -1;   // transp/modFrete
    QList<ItemNFe> itens;
};

// Parses and validates a file. Refusals: not XML, not a distribution file (nfeProc with NFe and
// protNFe), invalid by the schema (the first errors named).
NFeFornecedor LeArquivo(const QByteArray& conteudo);

// The header as it stands in the import tables.
struct Cabecalho {
    bool existe = false;
    QString nome, cnpj, ie, natureza, modelo, serie, chave, cidade, uf, bairro, logradouro, numero, complemento, cep, fone;
    int numeroNF = 0, idCliFor = 0;
    QDate emissao, entrada;
    QVariant valorNota;
    int itens = 0;
};

struct ResultadoLeitura {
    int itens = 0, associados = 0;
    bool fornecedorEncontrado = false;
};

class Importacao {
public:
    // `estacao`: the workstation whose import this is (the computer's name by default).
    explicit Importacao(const QString& estacao = QString());
    const QString& estacao() const { return m_estacao; }

    // Reads a file over this workstation's import (header replaced, items replaced, CFOP choices
    // cleared), then finds the supplier and each item's product. Nothing is stored when refused:
    // the file itself, another company's note, a key already imported.
    ResultadoLeitura Le(const QByteArray& conteudo);
    Cabecalho cabecalho() const;
    // Creates the supplier of the header (with its phone, district, city and address) and
    // records it in the header. Returns its id; refuses when the header has none to create.
    int CriaFornecedor();
    // Records the supplier of the header (after the register window saved it).
    void DefineFornecedor(int idCliFor);
    // Associates the items (by ITEM) with a product, remembering the supplier's code of each for
    // later imports. Refuses without a supplier.
    void Associa(const QList<int>& itens, int idMercadoria, const QString& codigoPadrao);
    void Desassocia(const QList<int>& itens);
    // A new quantity for an item: the unit value follows so that the item's total stays.
    // Refuses a quantity that is not greater than zero.
    void MudaQuantidade(int item, const QString& quantidade);
    // Empties this workstation's import.
    void Limpa();

    // Preparing the invoice: the open, not deleted movement of the same number and supplier (0 when none).
    int NotaExistente() const;
    // Rebuilds the CFOP choices from the items (each exit CFOP with its registered entry
    // counterpart) and presets the entry date.
    void Prepara(const QDate& entrada);
    // The entry date; refuses one earlier than the issue date ("Dt.Chegada menor que Dt.Emissão da NF!").
    void DefineEntrada(const QDate& entrada);
    // The checks before the question, in their order: the message of the first that fails, or
    // empty. `centroCusto` is the chosen centre of cost (0: none).
    QString VerificaGeracao(int centroCusto) const;
    // The settings the generation needs (NCM, CEST and GTIN code types): the message, or empty.
    static QString VerificaParametros();
    // Writes the incoming invoice (its note marked as read from an XML) and clears the import, in
    // one transaction; refuses as VerificaGeracao and VerificaParametros do, and a key imported
    // meanwhile. Returns the new movement.
    int Gera(int centroCusto);

private:
    void localizaFornecedor();
    QString m_estacao;
};

// The CNPJ of the company (ECF_CONFIGURACAO), digits only; empty when not set.
QString CnpjEmpresa();

} // namespace ImportacaoXML
