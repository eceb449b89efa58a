#pragma once
// The statement of the customer and supplier search, and the customer routines every window uses
// to find, pick and refresh customers (AchaCliFor, PegaIdCliFor, AtualizaBuscaCliFor ...).
// Whatever the user typed is bound as a value: quotes, "%" and "_" are plain characters.

#include "platform/data/ConsultaSql.h"

#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;

// What one search asks for.
struct OpcoesBuscaCliFor {
    QString tipo;              // "C", "F" or "A" (record type of the window; empty lists only "A")
    QString campo;             // the chosen field title ("Nome", "Cód.", "Fone", "Rua" ...); empty = "Nome"
    QString modo;              // "COMECE COM", "CONTENHA", "IGUAL", "QUALQUER TERMO", "TODOS OS TERMOS"
    QString texto;             // the typed text
    bool listaVazia = false;   // CF_VERCF_VAZIO on and nothing typed: only the last record created
    QList<int> idsPlaca;       // records found by a plate or prescription search
    int vendedor = 0;          // seller filter (occupational medicine)
    int categoriaInativa = 0;  // CL_CATCLI_INATIVO
    bool somenteDesativados = false;
    int ultimoId = 0;          // the last ID_CLIFOR drawn: that record joins a list without text or plate
    int limite = 0;            // at most this many rows (0 = all; the list reads them in packets as it is scrolled)
};

namespace BuscaCliFor {

// Rows of the search list's first packet, and of each packet read as it is scrolled: a screen and
// more. A search for a name that merely contains the text reads each packet's records by their
// keys, and that costs about the same for every key asked.
constexpr int LinhasPorPacote = 50;

// The titles offered in the field list, sorted as the window shows them.
QStringList TitulosCampos();
// The search column of a title ("Nome" -> VW_CADCLIFOR.NOME, "Rua" -> E.ENDERECO ...).
QString ColunaDoTitulo(const QString& titulo);
// The statement, its values bound.
ConsultaSql MontaSQL(const OpcoesBuscaCliFor& o);
// Prepares on the program's connection the statements that the first searches typed with `o`'s
// field and choices run, in a list read `pacote` rows at a time: the window does it as it opens,
// so that the first search does not pay for them.
void PreparaBuscas(const OpcoesBuscaCliFor& o, int pacote = LinhasPorPacote);

} // namespace BuscaCliFor

// The main-window signals of the customer register.
struct EstadoCliFor {
    bool ClienteGravado = false;   // the register saved a record since it was shown
    int UltimoCliente = 0;         // the customer shown last
};
EstadoCliFor& estadoCliFor();

// The ID_CLIFOR of the statement's first row, 0 when it gives none.
int PegaIdCliFor(const ConsultaSql& consulta);
// The customer search list back to an empty list.
void EsvaziaBuscaCliFor();
// Refreshes the customer ("C") or supplier ("F") picker list when records changed since it was read.
void AtualizaBuscaCliFor(const QString& tipo);
// Finds customers ("C"), suppliers ("F") or anyone ("T") by the beginning of the name (and of the
// fantasy name unless CL_LOC_FANTASIA): none says so and gives 0; one gives its id; several open
// the picker (its choice, -1 when cancelled).
int AchaCliFor(const QString& nome, const QString& tipo);
// AchaCliFor for the text of an edit when it changed; the id found (or -1) is kept in
// dmCLF->cdsAchaCliforNOME.Tag; returns the name found.
QString BuscaNomeCliFor(QLineEdit* edit);
// Lists the other records with exactly this name in the picker (information only); true when any.
bool MostraCliForMesmoNome(const QString& nome, int idProprio);
// Offers AchaCliFor and the pick from the customer search to the areas that do not depend on this
// register (ServicosCliFor); the data module calls it when it is created.
void RegistraServicosCliFor();
