#pragma once
// The closed sale handed to the outside fiscal-coupon front end ("Chart") as three fixed-width
// files in its import folder EC_CAMINHO_CF: the header NV<number>.<ecf> (one record of 1,556
// characters), the items NI (one record of 1,171 characters per item sold) and the payments NM
// (one record of 744 characters per kind of payment). The records copy the front end's own
// movement files: fixed fillers, a fixed fiscal-printer identity and the sale's data.
//
// Every record is built from its table of fields (position, width, content) and checked against
// it before any file is written: a value that does not fit its field refuses the whole export,
// naming the record and the field. Each file is written under a temporary name and renamed, so
// the front end never picks up half a file.

#include "platform/core/Currency.h"
#include "sales/RecusaVenda.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <vector>

namespace CupomFiscal {

// One field of a record: its 1-based position, width and content.
struct Campo {
    int posicao = 0;
    int largura = 0;
    QString nome;
    enum class Tipo { Fixo, Texto, Numero } tipo = Tipo::Fixo;
    QString texto;      // Fixo: exactly `largura` characters; Texto: padded or cut
    double numero = 0;  // Numero: written with `largura` digits, zeros on the left
};
using Registro = std::vector<Campo>;

// The record's text; throws std::runtime_error naming the record and the field when a value does
// not fit (a negative or too large number), std::logic_error when the table has a gap or overlap.
QString Monta(const QString& nomeRegistro, const Registro& campos);

struct Item {
    int codigo = 0;           // CODIGOMERCADORIA
    QString descricao;
    double quantidade = 0;    // SALDO
    Currency valor, total;
    QString tributacao;       // EXPORTAR2 of the product's rate
    bool presente = false;    // of the gift-card group ES_GRUPO_PRESENTE
};

struct Venda {
    QString numero;
    QDate emissao;
    Currency desconto, acrescimo, valorNota, entrada;
    int especie = 0;
    QString nome, endereco, telefone, cpfCnpj, vendedor, condicao;
    QList<Item> itens;        // the grouped items, in their order
    QTime hora;               // the server's
    QDate hoje;               // the server's
    QString assinaturaNV, assinaturaNI;   // the identification digests the front end expects
};

struct Arquivos {
    QString nv;               // one record
    QStringList ni, nm;       // one record each line
};
// The three files' records; throws std::runtime_error when a value does not fit or an item's
// rate has no code of the front end.
Arquivos Monta(const Venda& venda);

// Writes the three files as `ecf` into `pasta` (a Windows path, mapped onto this machine). Throws
// std::runtime_error (Portuguese message) when a file cannot be written.
void Grava(const Arquivos& arquivos, const QString& pasta, const QString& numero, const QString& ecf);

// The front end's terminal of this computer: the ECF of the last ECF_TERMINAL row whose TERMINAL
// occurs in the computer name (upper case); empty when none.
QString TerminalDoComputador(const QString& nomeComputador);

// Exports the closed sale `idMovimento` for this computer's terminal. Refuses, writing nothing,
// when the sale has a coupon already or is still open (error) or this computer has no terminal
// (warning); an empty refusal: the three files written. Throws std::runtime_error as Monta and
// Grava do.
RecusaVenda Exporta(int idMovimento);

} // namespace CupomFiscal
