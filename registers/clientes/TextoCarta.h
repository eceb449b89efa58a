#pragma once
// Letter and contract texts (CLF_CARTA): the customer's data merged into a template's "#TAG#"
// fields, the lines made ready for printing (justified, mark-up taken off) and the printed page.
// The window that edits and prints a letter is TformCliforTextoCarta; nothing here shows anything.
//
// Mark-up of a template line: "<N>", "<S>" or "<A>" in front prints the line bold, underlined or
// both; "%" in front prints it as written; after the line that holds "suas disposições" (the
// signature block of a contract) every line prints as written; a "#" left after the merge prints
// as a blank.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace TextoCarta {

// What the caller of a letter sets: its kind ("TG" contracts and documents, "CARTACOB" collection
// letter, else the letter's own CARTACOB: "R" receipt, "T…" proposal, "N", "*"), the receipt's
// reference and value, an agreement value, and a blank date line instead of today's date.
struct Pedido {
    QString tipo;
    QString referente;
    Currency valor;
    Currency valorAcordo;
    bool dataEmBranco = false;
};

// One letter model.
struct Carta {
    int codigo = 0;
    QString nome;
    QString cartaCob;
    QString texto;
};
// The model of that code; codigo 0 when there is none.
Carta LeCarta(int codCarta);

// The values of the tags for one customer, by tag with its "#" ("#NOMECLIFOR#" → name).
using Marcadores = QHash<QString, QString>;
// The tags of the customer `idCliFor` for that request; `hoje` is the server date.
Marcadores MarcadoresCliFor(int idCliFor, const Pedido& pedido, const QDate& hoje);
// Other areas add the tags of their kinds and activities (collection lists, contracts, school).
using Fornecedor = std::function<void(Marcadores& marcadores, int idCliFor, const Pedido& pedido)>;
void RegistraMarcadores(Fornecedor fornecedor);

// Every known tag of the lines replaced by its value; unknown tags stay as typed.
QStringList Mescla(const QStringList& linhas, const Marcadores& marcadores);

// How the lines of a kind print.
struct Formato {
    int largura = 80;          // characters a justified line fills
    double fonte = 11;         // points
    double esquerda = 41;      // screen units from the band's left
    double alturaLinha = 18;   // screen units
};
Formato FormatoDoTipo(const QString& tipo, bool escola);

struct LinhaImpressa {
    QString texto;
    QString fonte;   // "<N>", "<S>", "<A>" or empty
};
// The memo's lines as they print: paragraphs longer than the width broken at blanks, justified
// to the width ("<X>" lines 3 wider, their marker then taken off), "%" lines as written; after a
// line holding "suas disposições" (not in a school) the lines keep their spacing; "#" → blank.
QList<LinhaImpressa> PreparaLinhas(const QStringList& linhas, int largura, bool escola);

// The company as the letter's footer and headers show it.
struct Empresa {
    QString nome, endereco, cidade, telefone;
    QString logomarca;   // file; empty for none
};
Empresa EmpresaAtual();

// The printed letter: page 240 mm wide (148.5 mm long for a receipt), the lines in a fixed-pitch
// font one per band. `semCabecalho`: paper with a printed letterhead (CF_CARTA_SEMCAB).
Relatorio::Definicao Definicao(const Carta& carta, const QString& tipo, const QList<LinhaImpressa>& linhas, const Empresa& empresa,
                               bool semCabecalho, bool escola);

// The tag list "&Opções" shows.
QString ListaMarcadores(bool software);

} // namespace TextoCarta
