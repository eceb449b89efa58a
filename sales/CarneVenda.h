#pragma once
// Carnês and promissory notes of a sale, printed from the sale print form:
//  - the stub carnê: a 48-column heading (company, customer, number, date, seller) with each
//    instalment's block written to its right, printed on the small layout of VE_CARNE_IMP (or on
//    the receipt printer when temp\PortaCV.ini exists); VE_PROMISSORIA_TAM 10 prints the A4 carnê
//    report instead;
//  - the text carnê for the dot-matrix printer: one stub per open instalment, to the port of
//    VE_PORTA_CUPOM or to c:\rel.txt for the screen;
//  - promissory notes, one for the sale or one per unpaid instalment, with the amount and the due
//    date written out in words.

#include "platform/report/FonteDados.h"
#include "sales/DocumentosVenda.h"
#include "sales/ImpressoVenda.h"
#include "sales/RecusaVenda.h"

#include <QStringList>

#include <memory>

class DocumentoTexto;
class TformVendaImpVenda;

struct CarneCanhoto {
    QStringList linhas;   // the lines printed on the small layout, margin included
    QStringList recibo;   // the lines of the receipt printer
};

struct OpcoesCarne {
    QString cliente, vendedor;   // as the sale print form holds them
    QString margem;              // VE_ESPACO_CARNE blanks + 3
    bool economico = false;      // VE_CARNE_ECONOMICO (used from the third instalment on)
    int modelo = 1;              // VE_CARNE_IMP
};
CarneCanhoto MontaCarne(const VendaDocumento& venda, const EmpresaDocumento& empresa, const OpcoesCarne& opcoes);

// The text carnê's stubs written into `doc` (control bytes dropped when it is a file).
void EscreveCarneTexto(DocumentoTexto& doc, const VendaDocumento& venda, const EmpresaDocumento& empresa, const QString& nome,
                       int carencia);

struct OpcoesPromissoria {
    bool cadaParcela = false;   // one note per unpaid instalment
    bool emissao = false;       // print the emission date (the server's date)
    bool vencimento = false;    // print the due date
    QDate hoje;
};
// The promissory-note rows (columns NUMERO, VALOR, VALOR1, VENCIMENTO1, VENCIMENTO2, DTEMISSAO,
// EMPRESA, CGC, LOCALPAGAMENTO, EMITENTE, CPFCGCCLI, ENDERECOCLI).
std::shared_ptr<Relatorio::TabelaMemoria> MontaPromissorias(const VendaDocumento& venda, const EmpresaDocumento& empresa,
                                                            const OpcoesPromissoria& opcoes);

// Where the text carnê goes: the receipt printer's port (VE_PORTA_CUPOM) or, for the screen, the
// file C:\REL.TXT that the report window shows.
enum class DestinoCarne { Impressora, Video };
// Writes the text carnê of `venda` with `nome` on its stubs (CO_CARENCIA days of grace). Refuses
// (error), writing nothing, when the printer's port is not set.
RecusaVenda GravaCarneTexto(const VendaDocumento& venda, const QString& nome, DestinoCarne destino);
// The carnê is the text one (VE_CARNE_IMP 3): the print form asks its questions and calls
// GravaCarneTexto instead of ImprimeCarne.
bool CarneEmTexto();

// The writers of the sale print form ("Carnê" on a printer's layout, and "Nota Promissória").
ImpressoVenda ImprimeCarne(TformVendaImpVenda& form);
ImpressoVenda ImprimePromissoria(TformVendaImpVenda& form);
