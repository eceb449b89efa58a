#pragma once
// The emission batch's work without windows: printing notes on the pre-printed form and writing
// the municipal service-invoice batch file (NFE_LOTE). A note still numbered "PENDENTE" gets the
// next number of the counter CODNOTAFISCALS, and every note printed or exported is marked "J" in
// ENS_LOTENOTA; numbers, dates and marks are written in one transaction that commits only after
// the printout or the file was written, so a failed output leaves the notes as they were and the
// numbers unused. Workstations emitting at once take turns on the counter: the second is told to
// try again and no number is given twice.

#include "fiscal/invoices/FormularioPreImpresso.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace EmissaoLoteNota {

inline const QString ContadorNumero = QStringLiteral("CODNOTAFISCALS");

// A row of the batch list (VW_LOTENOTA) as the run meets it.
struct NotaLote {
    int idMovimento = 0;
    QString status;   // "EMITIR", ...
};

// A run's notes: from the first row given on, those marked "EMITIR"; `limite` stops the run after
// the note with which the forms (or records) reach it (0: no limit); `apenasUma` takes one note.
struct Pedido {
    QList<NotaLote> notas;
    bool apenasUma = false;
    int limite = 0;
};

struct Resultado {
    QList<int> emitidas;             // the notes printed or exported, in order
    QMap<int, QString> numeros;      // numbers given to pending notes
    QStringList linhas;              // the printout's lines (control characters included)
    int formularios = 0;
    QString arquivo;                 // the batch file written
    int registros = 0;
    qint64 totalCentavos = 0;
};

// Another workstation is emitting notes: nothing was done, try again.
class EmissaoEmAndamento : public std::runtime_error {
public:
    EmissaoEmAndamento();
};

// The observation as the batch window's memo shows it: its lines broken at 35 characters.
QStringList LinhasObservacao(const QString& observacao, int largura = 35);

// The note as the form prints it, read from the database (the observation given by the caller).
FormularioPreImpresso::Nota CarregaNota(int idMovimento, const QStringList& observacao);
FormularioPreImpresso::Opcoes OpcoesFormulario();

// Prints the run on the form to `destino` ("LPT1" or "C:\REL.TXT"). Throws on an output or
// database error with nothing changed.
Resultado ImprimeLote(const Pedido& pedido, const QString& destino);

// The same run on another form: `pagina(id)` gives the lines of one note, read after the run gave
// it its number; each note counts one towards the limit. The lines go to `destino` each ending
// in CR LF.
Resultado ImprimeLoteComFormulario(const Pedido& pedido, const QString& destino, const std::function<QStringList(int)>& pagina);

// Prints one note (open in its issuing window) to `destino`: no numbering, no batch change.
Resultado ImprimeNota(int idMovimento, const QStringList& observacao, const QString& destino);

// The NFE_LOTE file of the day in `pasta` (C:\Corvane_Software\Temp): header, one record per note,
// trailer; written under a temporary name and renamed. A file of the day already there is kept:
// the new one takes the next free suffix.
Resultado ExportaLote(const Pedido& pedido, const QString& pasta, const QDate& hoje);

// The fixed-width records of the file (without line ends).
QString RegistroCabecalho(const QString& inscricaoMunicipal, const QDate& data);
struct DetalheNFSe {
    int idMovimento = 0;
    Currency valor;
    QString cpfCnpj, nome, enderecoLinha, numero, complemento, bairro, codigoCidade, uf, cep, email, observacao;
};
QString RegistroDetalhe(const DetalheNFSe& d);
QString RegistroRodape(int quantidade, qint64 totalCentavos);


// --- the batch list's own operations ------------------------------------------------------------
namespace LoteNota {

// "E" → "N" → "J" → "E" (any other status unchanged), through the data module's batch row.
void CicloStatus(int idMovimento);
void Exclui(int idMovimento);
// Removes from the batch every listed note whose status is not "EMITIR", in one transaction;
// returns how many.
int Esvazia(const QList<EmissaoLoteNota::NotaLote>& notas);

struct ObsISS {
    QString observacao;
    double aliquota = 0;   // the note's ISS rate, worked out from value and base when it is 0
    Currency base;
};
ObsISS Carrega(int idMovimento);
// What "Gravar" writes: 1 the observation, 2 the ISS rate, 3 both.
void Grava(int idMovimento, int opcao, const QString& observacao, double aliquota);
// The same on every listed note, in one transaction (a note without ISS base keeps its rate but
// its services take the typed one).
void GravaTodas(const QList<int>& notas, int opcao, const QString& observacao, double aliquota);

// Every registered address of the customer: "street number complement - city, UF".
QStringList EnderecosCliente(int idCliFor);

} // namespace LoteNota

} // namespace EmissaoLoteNota
