#pragma once
// The invoice as the free NF-e issuer imports it: a pipe-separated text file, one record a line.
// CarregaNotaTxtNFe reads the note, its items, carrier, volumes and instalments; ComposicaoTxtNFe
// lays the records out in one of the issuer's four layout generations without reading anything, so
// the layout can be checked on any note. Each record's fields stand where the NF-e engine's layout
// table of that generation puts them (the table its TXT reader reads by).

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

struct ItemTxtNFe {
    QString codigo, codigoPadrao, nome, nome2, ncm, cfop, unidade, cst;
    double quantidade = 0, valorMercadoria = 0, valorTotal = 0, aliquota = 0, baseIcms = 0, valorIcms = 0, baseSt = 0, aliquotaSt = 0,
           valorSt = 0, valorIpi = 0;
    std::optional<double> aliqIbpt;   // ALIQNAC of the item's NCM; none when the table has no row
};

struct TransportadoraTxtNFe {
    QString nome, ie, pessoa, logradouro, numero, uf, cidade, cnpj;
};

struct NotaTxtNFe {
    // Issuer (the company's fiscal configuration).
    QString razao, cnpj, ie, im, cnae, endereco, numero, complemento, bairro, codIbge, cidade, uf, cep, telefone;
    // Note.
    QString numeroNota, serie, natureza, cfop;
    QDate dtEmissao, dtEntrada;
    double valorMercadorias = 0, valorDesconto = 0, valorFrete = 0, valorOutrasDesp = 0, valorNota = 0, baseCalcSt = 0, valorSt = 0;
    int tipoFrete = 1;   // CODTIPOFRETE: 1 issuer, 2 recipient
    // Recipient.
    QString nome, endereco2, numeroRua, complemento2, bairro2, cidade2, estado, cep2, ddd, telefone2, email;
    QString cpfCnpj, inscEstadual, inscProdRural, ufCadastro, codigoIbge;
    // Lines, carrier, volumes, instalments, return keys, coupons.
    QList<ItemTxtNFe> itens;
    std::optional<TransportadoraTxtNFe> transportadora;
    QString placa, ufPlaca, volQuantidade, volEspecie, volMarca, volNumero, volPesoLiquido, volPesoBruto;
    struct Parcela {
        QString duplicata;
        QDate vencimento;
        double valor = 0;
    };
    QList<Parcela> parcelas;
    QStringList chavesReferenciadas;
    QList<QPair<QString, QString>> cupons;   // fiscal printer's name, COO
    // The note's payment plan: none, or its name (the older layouts write the payment indicator).
    std::optional<QString> condicaoPagamento;
    // Observations as typed (line by line) and the billing-address line (empty when none).
    QStringList observacao, observacaoFisco;
    QString enderecoFaturamento;
    double aliquotaCreditoSimples = 0;   // the month's credit rate of the Simples Nacional
};

enum class LeiauteTxtNFe { V110, V200, V310, V400 };

struct OpcoesTxtNFe {
    bool contingencia = false;
    QString serieContingencia;      // ES_NFE_CONT, the contingency series of layout 1.10
    int crt = 3;                    // ES_NFE_CRT
    bool codigoPadrao = false;      // ES_NFE_CODPREF = 2
    bool nomeCurto = false;         // ES_NF_PRINOME
    QString fusoHorario = QStringLiteral("-03:00");
    QTime horaEmissao, horaEntrada; // the server's time of each date-time (layout 2.00: horaEmissao is the exit time)
};

// A refusal of the export, with the message shown to the user; nothing is written.
struct RecusaTxtNFe : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The 43 digits of the access key (state, year and month, CNPJ, model 55, series 001, number,
// emission digit 0 and the numeric code) and its check digit.
QString ChaveTxtNFe(const NotaTxtNFe& n);
int DigitoChaveTxtNFe(const QString& chave43);
// The time-zone suffix of the date-times ("-03:00") from the local hour and the summer-time flag.
QString FusoHorarioTxtNFe(const QString& localHora, const QString& tipoHora);

// The payment indicator of the older layouts: 0 cash (a plan named "...VISTA..." or no plan),
// 2 other (a plan named "...OUTRAS..."), 1 on credit.
int IndicadorPagamentoTxtNFe(const NotaTxtNFe& n);

// The records of one layout generation, from the file's first line on. Throws RecusaTxtNFe for a
// note that cannot be written.
QStringList ComposicaoTxtNFe(const NotaTxtNFe& n, const OpcoesTxtNFe& o, LeiauteTxtNFe leiaute);

// Reads the note of movement `idMovimento` as the export needs it. Throws RecusaTxtNFe when absent.
NotaTxtNFe CarregaNotaTxtNFe(int idMovimento);

// Writes the records, CR LF after each, in the workstation's 8-bit character set; the file appears
// whole or not at all.
void GravaTxtNFe(const QString& arquivo, const QStringList& linhas);
