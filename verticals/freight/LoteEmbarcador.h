#pragma once
// The shipper's send batches: CT-e entries (TRA_LOTE_CTE) and delivery occurrences
// (TRA_OCORRENCIA), pending until the batch is finalized as sent or dropped.

#include "platform/core/Currency.h"
#include "verticals/freight/ArquivosEmbarcador.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace Frete {

// A row of the CT-e batch list.
struct LinhaLote {
    int codLote = 0, codFrete = 0, ctrc = 0, numero = 0;
    QDate data;
    Currency valorTotal;
    QString proprietario, motorista, placa1, placa2, status;
    QDate dtGeracao;
    QTime hrGeracao;
};
// The pending entries, or those of an earlier file (its date and time).
QList<LinhaLote> ListaLote(const QDate& dataArquivo = {}, const QTime& horaArquivo = {});

// The freight whose CT-e number is the digits of `texto`: throws RecusaArquivo("CTE inválido!")
// when there are none and RecusaArquivo("CTE não encontrado!") when no freight has it.
int FreteDoCte(const QString& texto);
// A pending entry of kind "I", "E" or "C" for a freight; its key.
int IncluiEntradaLote(int codFrete, const QString& tipo);
void ExcluiEntradaLote(int codLote);
// The earlier files: distinct date, time and send state of the stamped entries, newest first.
struct LoteEnviado {
    QDate data;
    QTime hora;
    QString status;
};
QList<LoteEnviado> LotesEnviados();
// Ends the batch: every listed entry (or occurrence) sent ("E") or dropped ("X"), one transaction.
void FinalizaLote(const QList<int>& codLotes, const QString& situacao);

// Occurrences.
struct LinhaOcorrencia {
    Ocorrencia o;
    QString tipoNome, status;
    QDate dtArquivo;
    QTime hrArquivo;
};
QList<LinhaOcorrencia> ListaOcorrencias();
struct TipoOcorrencia {
    int codigo = 0;
    QString nome;
};
QList<TipoOcorrencia> TiposOcorrencia();
// Writes an occurrence (a new one, code 0, takes its key and "P"); returns its key.
int GravaOcorrencia(const Ocorrencia& o);
void ExcluiOcorrencia(int codOcorrencia);
void FinalizaOcorrencias(const QList<int>& codigos, const QString& situacao);
// The observation texts of the entry codes 1 to 3.
QString TextoObsEntrada(int codObs);

} // namespace Frete
