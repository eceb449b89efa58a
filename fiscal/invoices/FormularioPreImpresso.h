#pragma once
// The invoice printed on the business's pre-printed continuous form: 52 text lines per form (more
// when the note carries over four services), ten goods lines per form, Epson ESC/P control codes
// for a dot-matrix printer. Only the text: the note's data come in filled, the lines go out with
// their control characters in place (a printer port takes them as bytes; the screen preview
// leaves them out).

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace FormularioPreImpresso {

struct Parcela {
    QString duplicata;
    QDate vencimento;
    Currency valor;
};

struct Item {
    int idMercadoria = 0;
    double quantidade = 0;
    Currency unitario;
    Currency total;
    QString descricao;
    QString cst;
    QString unidade;
    // for the four model layouts
    QString codigoPadrao;      // the product's first code row
    int idCodigo = 0;          // the product id of that row (0 when the product has none)
    double aliquota = 0;       // the item's ICMS rate
};

struct Servico {
    double quantidade = 0;
    QString descricao;
    Currency valor;
    double aliquota = 0;   // ISS rate in percent
};

struct Nota {
    QString numero;
    QDate emissao;
    QString cfop;                 // the note's CFOP code ("5102"): its first digit tells the direction
    QString natureza;
    QStringList cfops;            // every CFOP of the note (items, and the service CFOP)
    Currency valorMercadorias, valorDesconto, valorNota;
    Currency baseICM, valorICM, baseST, valorST, frete, seguro, outrasDespesas, ipi;
    QString tipoFrete;
    // recipient
    QString nome, pessoa, cpfCnpj, inscricaoEstadual, rg;
    QString rua, numeroRua, complemento, bairro, cep, cidade, uf, telefone;
    QList<Parcela> parcelas;
    QList<Item> itens;
    QList<Servico> servicos;
    // transport
    QString transportadora, ruaTransportadora, cnpjTransportadora, ieTransportadora;
    QString placa, cidadeTransporte, ufTransporte;
    QString volumes, especie, marca, numeracao, pesoBruto, pesoLiquido;
    QStringList observacao;       // the observation's lines as its editor shows them
    // for the four model layouts
    QString orgaoExpedidor;
    QString telefoneLista;        // the customer's first phone (10 characters)
    bool temTransportadora = false;
    Currency valorISS, baseISS;
    QStringList descricaoServico;
    double aliquotaPrimeiroServico = 0;
};

struct Opcoes {
    double partilhaICMS = 0;      // ES_ICMS_PARTILHA: the Simples Nacional credit rate
    QString mascaraCodigo;        // GE_MASCARA_CODIGO
    QTime hora;                   // the server's time, printed on line 15
};

constexpr int ItensPorFormulario = 10;

// The number of forms a note takes (one per ten goods lines, at least one).
int QuantidadeFormularios(const Nota& n);
// Every line of every form of the note, in order (control characters inside the text).
QStringList Linhas(const Nota& n, const Opcoes& o);
// The lines as the printer takes them: Windows-1252, each ending in CR LF.
QByteArray Bytes(const QStringList& linhas);
// The lines without their control characters (the screen preview).
QStringList SemControle(const QStringList& linhas);
// What goes to `destino`: a printer port takes the control codes, a file (the "Vídeo" preview's
// C:\REL.TXT) only the text.
QByteArray BytesPara(const QString& destino, const QStringList& linhas);

} // namespace FormularioPreImpresso
