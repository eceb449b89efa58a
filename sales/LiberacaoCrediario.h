#pragma once
// The credit desk: a counter-sale workstation asks for the release of a blocked customer's sale
// (an ENS_LIBERACAO row in "P"), a credit-desk employee on another workstation takes it over ("A"),
// then releases it ("L", with the amount and the payment forms released) or blocks it ("B"); a
// request left without a decision goes back to "P". The workstations meet only in that row: every
// change of state is one update conditioned on the state it leaves, so a request has one analyst
// and each answer is used by one sale.

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The counter sale's payment forms, as payment species codes.
namespace FormaBalcao {
constexpr int Dinheiro = 1;
constexpr int Cheque = 2;
constexpr int Cartao = 3;
constexpr int Crediario = 6;
// The index of the form box ("Dinheiro", "Cheque", "Cartão", "Crediário") as a species code.
int DoIndice(int indice);
// Cheque and store credit, the forms that need the customer's credit.
inline bool DeCredito(int especie) { return especie == Cheque || especie == Crediario; }
} // namespace FormaBalcao

// A request as the counter sale writes it.
struct SolicitacaoLiberacao {
    int idCliFor = 0;
    int idVendedor = 0;
    Currency valor;             // the note's net value
    QString motivo;             // the block reason (kept to 100 characters)
    QString terminal;           // the requesting computer
    int condicao = 0;
    int especie = 0;
    int tipoNota = 1;           // 1 sale, 2 conditional, 3 exchange/return, 4 gift card
    Currency limite, valorAberto, valorAtraso, valorAtivo;   // each stored only when above zero
    int diasAtraso = 0, diasInativo = 0;
};
// Writes the request pending ("P", server date and time) and returns its id.
int GravaSolicitacaoLiberacao(const SolicitacaoLiberacao& s);

// A request as read back.
struct Liberacao {
    int id = 0;
    int idCliFor = 0;
    int idMovimento = 0;        // the sale written with it, 0 while none
    QChar situacao;             // 'P', 'A', 'L' or 'B'
    Currency valorBloqueio;
    Currency valorLiberado;
    QString condicaoLiberada;   // e.g. "Dinheiro/Cartão/Crediário"
    int tipoNota = 0;
    int idFuncionario = 0;      // who decided
    QString analista;           // that employee's nickname
};
std::optional<Liberacao> LeLiberacao(int id);
// The counter sale's status line: "PENDENTE", "EM ANÁLISE POR X", "NÃO AUTORIZADA POR X", "LIBERADA POR X".
QString TextoSituacaoLiberacao(const Liberacao& l);

// Credit desk. The take-over of a pending request: false when another desk took it meanwhile (or
// it is no longer pending), to be told with MensagemJaEmAnalise.
bool AssumeLiberacao(int id);
inline const QString MensagemJaEmAnalise = QStringLiteral("Já está sendo analisado por outro caixa!");

// The payment forms released: cash and card always, cheque and store credit when ticked, joined by "/".
QString CondicaoLiberada(bool cheque, bool crediario);

struct DecisaoLiberacao {
    QChar situacao;             // 'L' or 'B'
    int idFuncionario = 0;
    QString terminal;
    Currency valor;             // released amount ('L')
    bool cheque = true;
    bool crediario = true;
};
// Records the decision on a request this desk took; false when it is no longer under analysis.
bool DecideLiberacao(int id, const DecisaoLiberacao& d);
// A request this desk took and left undecided goes back to pending; false when it was decided.
bool DevolveLiberacao(int id);

// True when a request of the day waits for a credit desk (the main window's check).
bool HaLiberacaoPendente(const QDate& dia);
// The customer's releases and blocks of the day, one text line each, for the desk's history box.
QStringList HistoricoLiberacoes(int idCliFor, const QDate& dia);

// What a request's answer allows the counter sale to do with a note of net value `liquido` paid
// with `especie`.
struct ParecerLiberacao {
    enum Tipo { Vende, Aguarda, NovaSolicitacao, FormaNaoAutorizada } tipo = Vende;
    QString mensagem;           // the information (Aguarda) or the question (the other two)
};
ParecerLiberacao AvaliaLiberacao(const Liberacao& l, Currency liquido, int especie);
