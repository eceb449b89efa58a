#pragma once
// The claims register's rules: claims registered without apportionment in instalments, changed
// and deleted while their situation allows it, and the expense invoices of a claim with the
// payables they created (free id "IDNF:" + the invoice's key).

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Cooperativa {

struct DadosSinistro {
    int idCliFor = 0, codVeiculo = 0;
    QDate ocorrencia, vencimento;     // the first due date (a new claim) or the row's
    Currency valorTotal, valorParcela, valorOrcamento;
    QString motivo, local, bo, terceiro, placaTerceiro;
};

extern const QString MsgSomenteSemRateio;   // "Somente para situação "SEM RATEIO"!"
extern const QString MsgJaFaturado;         // "Impossível! Lançamento já faturado!"

// A new claim in `parcelas` instalments ("S", not apportioned), due a month apart from the first
// due date, under a number drawn from the claims' counter; the instalments add up to the value
// (the last takes what the division leaves). One transaction. Returns the rows' ids in order.
// Refused without a member ("Nome do cliente inválido!") or a value.
QList<int> RegistraSinistro(const DadosSinistro& d, int parcelas);
// Changes a row still without apportionment; values must be above 0.
void AlteraSinistro(int idSinistro, const DadosSinistro& d);
// Deletes (TIPO "X") a row not yet billed; its shares stay.
void ExcluiSinistro(int idSinistro);

// "IDNF:" + the invoice's key as "000000".
QString OrigemNotaSinistro(int idNota);

struct NotaSinistro {
    int id = 0;               // 0: a new invoice
    int numSinistro = 0;
    int idFornecedor = 0;
    QDate data;
    QString numero, serie, observacao;
    Currency valor;
};
struct PagavelNota {
    int idConta = 0;
    QString duplicata;
    QDate vencimento, pagamento;
    Currency valor;
};
QList<PagavelNota> PagaveisDaNota(int idNota);
NotaSinistro LeNotaSinistro(int idNota);
// Saves the invoice. When its value or supplier changed and it has payables, none of them paid,
// they are deleted (they must be generated again); with one paid the change is refused. One
// transaction. Returns the invoice's key; `pagaveisExcluidos` tells whether payables went.
int GravaNotaSinistro(const NotaSinistro& n, bool* pagaveisExcluidos = nullptr);
extern const QString MsgParcelasNovamente;   // "Houve mudança no valor ou fornecedor.\rAs parcelas ..."

} // namespace Cooperativa
