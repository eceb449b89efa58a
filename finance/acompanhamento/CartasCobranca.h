#pragma once
// Collection letters: a lot of one letter per overdue customer (CNT_LOTECOBRANCA), each with the
// mildest collection model (CLF_CARTA with DIAS) not yet sent since the customer's oldest open
// debt began, printed on a matrix printer, on the screen or on a page printer, and the history of
// the letters sent (CLF_CLIFORCARTA). Each operation on the database is one transaction.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace CartasCobranca {

using Progresso = std::function<void(const QString& linha)>;

// Collection models with DIAS above 0, by DIAS.
struct Modelo {
    int codigo = 0;
    QString nome;
    int dias = 0;
};
QList<Modelo> ModelosLote();

// A customer with overdue unpaid receivables whose letters are not switched off.
struct Candidato {
    int idCliFor = 0;
    QString nome;
    Currency total;
    int maiorAtraso = 0;
    QDate menorVencimento;
};
QList<Candidato> Candidatos(const QDate& hoje);
// The models sent to the customer after a day (the history).
QSet<int> ModelosEnviados(int idCliFor, const QDate& depoisDe);
// The first model, by DIAS, not sent yet whose days the customer's delay reaches, when the
// customer's total reaches the minimum; 0 when none.
int EscolheModeloCarta(const Candidato& c, const QList<Modelo>& modelos, const QSet<int>& enviados, Currency minimo);

struct LinhaLote {
    int idCliFor = 0;
    QString cliente;
    Currency saldoDevedor;
    int maiorAtraso = 0;
    int codCarta = 0;
    QString modelo;
    QString imprimir;
    QDate processamento, emissao;
};
QList<LinhaLote> Lote();

// Empties the lot and makes it again from the candidates (CO_CARTA_VLR_MIN); returns its rows.
int Reconstroi(const Progresso& progresso = {});
// The customer with the first model, unless already in the lot (false then).
bool Adiciona(int idCliFor, const QString& nome);
// The next model of the list (after the last, or for a model not in it, the first).
void ProximoModelo(int idCliFor);
void AlternaImpressao(int idCliFor);
void Exclui(int idCliFor);
void Esvazia();
// Whether rows were printed on paper (they have an issue date).
bool TemImpressas();
// Every printed row becomes a history row (once per customer, model and day) and leaves the lot.
int DocumentaCartasLote();
// One history row unless that customer, model and day is there already.
void RegistraHistorico(int idCliFor, int codCarta, const QDate& data);

struct Historico {
    QDate emissao;
    int codCarta = 0;
    QString modelo;
};
QList<Historico> HistoricoCliente(int idCliFor);

// --- the printed letters ----------------------------------------------------------------------

// The merged text of a model for a customer, as lines ready to print at that width ("%" lines
// as written, the others justified, "#" made blank).
QStringList LinhasCarta(int codCarta, int idCliFor, int largura);
// A matrix or screen letter: the two heading lines, the letter lines indented by eight blanks,
// blank lines up to the end of its page (`linhasPagina` a page).
QStringList PaginaMatricial(const QStringList& carta, const QString& cabecalho1, const QString& cabecalho2, int linhasPagina);
// A page-printer letter: its lines and blank rows up to the end of its page of 52.
QStringList PaginaLaser(const QStringList& carta);

enum class Destino { Matricial, Laser, Video };
// The letters of the lot (one customer or all, whatever their print mark): the text of every
// letter in the layout of the destination. On paper (matrix, page) each row gets today as its
// issue date once the caller printed them (MarcaEmitidas).
struct Impressao {
    QStringList linhas;
    QList<int> clientes;
};
Impressao MontaLote(int idCliForSomente, Destino destino);
void MarcaEmitidas(const QList<int>& idsCliFor);

// The tags "#CONTAS_SEM_JUROS#" and "#CONTAS_COM_JUROS#" of collection letters: the customer's
// overdue unpaid receivables (all of agreement category "A" when an agreement value is given),
// one "%" line each under a heading.
QString ListaContas(int idCliFor, bool comJuros, Currency valorAcordo);

} // namespace CartasCobranca
