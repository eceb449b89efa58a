#pragma once
// The sale's text receipt ("DAV" of the sale print form): "*** DOCUMENTO NAO FISCAL ***" on a
// narrow receipt or dot-matrix printer, 48 or 58 columns, full or reduced layout.
//
// It is written straight to the port of VE_PORTA_CUPOM with the printer's control bytes; a port
// setting naming a ".TXT" file gets the plain text in that file, printed at once on the default
// printer by a one-column report. The receipt never changes the database.

#include "platform/core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

struct CupomTexto {
    // The sale.
    QString origem;            // "NV", or "VR" from the quick sale
    QString tipoNota;          // the note-type text (30 characters)
    QString cliente, vendedor, comprador;
    QString numero;
    QDate emissao;
    QString telefones;         // the customer's phones as one text; empty when none
    Currency mercadorias, desconto, acrescimo, valorNota;
    bool notaServico = false;
    Currency valorServico, descontoServico, valorExterno;
    struct Item {
        QString codigo;        // as printed (system code with the grade, or the standard code)
        QString descricao;
        double quantidade = 0;
        Currency valor, total;
        QString referencia;    // the "Ref:" line's standard code; empty = no such line
    };
    QList<Item> itens;
    struct Servico {
        int codigo = 0;
        QString descricao;
        double quantidade = 0;
        Currency valor;
    };
    QList<Servico> servicos;
    struct Parcela {
        QString duplicata;
        QDate emissao, vencimento;
        Currency valor;
    };
    QList<Parcela> parcelas;
    QString localEntrega;
    bool vendaRapida = false;
    Currency valorPago, valorTroco;
    // The company heading.
    QString empresa, endereco, cidade, fone;
    // Settings.
    int tamanho = 1;           // VE_TAM_CUPOM: 1 = 48 columns, anything else 58
    QString porta;             // VE_PORTA_CUPOM
    bool reduzido = false;     // VE_CUPOM_REDUZIDO
    bool parcelasNoCupom = false;   // VE_SAIR_PARC_CUPOM
    QStringList mensagens;     // VE_MENSAGEM1..3
};

// The receipt's lines as written, control bytes included (none in port-file mode).
QStringList LinhasCupomTexto(const CupomTexto& cupom);
// The bytes sent to the port: the lines in the printer's encoding, each ended by CR LF.
QByteArray BytesCupomTexto(const CupomTexto& cupom);
bool PortaArquivoCupom(const QString& porta);

// Writes the receipt to its port (or file, then prints it). Throws std::runtime_error (Portuguese
// message) when the port or file cannot be written; an empty port setting is refused the same way.
void ImprimeCupomTexto(const CupomTexto& cupom);

// The receipt of a sale read from the database with the parameters of the moment: origin "NV" or
// "VR", code type 0 (system code) or 1 (standard code).
struct PedidoCupom {
    int idMovimento = 0;
    QString origem, tipoNota, cliente, vendedor, comprador;
    int tipoCodigo = 0;
    QString localEntrega;
    bool vendaRapida = false;
    Currency valorPago, valorTroco;
    QString empresa, endereco, cidade, fone;
};
CupomTexto MontaCupomTexto(const PedidoCupom& pedido);
