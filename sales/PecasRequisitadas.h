#pragma once
// Parts asked for a service order before they are taken (ENS_MOVIMENTO_REQUISICAO2), and the
// goods of an approved quote still to be drawn by the notes made from it.
//
// A part asked lives as "P" (pending) until a requisition line serves it (the line's identity,
// product and quantity written on it) and it is concluded ("C"), or it is deleted ("E"). Only
// pending parts are listed.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

// --- parts asked and still pending ----------------------------------------------------------------

struct PecaPendente {
    int codItemReq = 0;
    QString descricao;
    double quantidade = 0;
    QString descricaoLancada;   // the registered product launched for it
    double quantidadeLancada = 0;
    int idItem = 0;             // the requisition line that serves it (0 none)
    QString status, apelido;
    QDate data;
    QTime hora;
};
// The note's pending parts, in the order they were asked.
QList<PecaPendente> PecasPendentes(int idMovimento);
// How many pending parts of the note no line serves yet.
int PecasSemAssociacao(int idMovimento);

// Every pending part of the note (only those a line serves, when `somenteAssociadas`) concluded,
// in one transaction. Returns how many.
int ConcluiPecas(int idMovimento, bool somenteAssociadas);
// A pending part deleted (status "E").
void ExcluiPeca(int codItemReq);

// --- goods of the approved quote -----------------------------------------------------------------

struct MercadoriaOrcamento {
    int idMercadoria = 0;
    int codGrade = 0;
    QString grupo, mercadoria, codigoPadrao;
    Currency valor;        // the group's average unit value
    double saida = 0;      // quantity of the quote
    double vendido = 0;    // quantity already drawn by the notes made from the quote
    double quantidade = 0; // picked now
    double saldo() const { return saida - vendido - quantidade; }
};
// The registered goods of the quote, one row per product and grade, ordered by group and
// description, with what the notes made from it already drew.
QList<MercadoriaOrcamento> MercadoriasDoOrcamento(int idOrcamento);

// --- vehicle data of a goods line ("Dados Adicionais") ---------------------------------------------

struct DadosVeiculoItem {
    QString placa;     // up to 7 characters, without the hyphen
    QString renavam;   // up to 11
    int codCidade = 0;
    QString cidade;    // the city's name, as shown
};
// The vehicle data of a sale note's item line.
DadosVeiculoItem DadosVeiculoDoItem(int idMovimento, int idItem);
// Stores them on the item line (one statement).
void GravaDadosVeiculoItem(int idMovimento, int idItem, const DadosVeiculoItem& dados);

struct CidadeEncontrada {
    int codCidade = 0;
    QString nome;
};
// The cities whose name contains the text, by name.
QList<CidadeEncontrada> CidadesComONome(const QString& texto);
