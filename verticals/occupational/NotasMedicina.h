#pragma once
// The monthly service invoices of the occupational-medicine contracts: one outgoing service note
// ("PENDENTE" until printed) per receivable instalment due in a period, with the federal taxes
// (income tax, PIS/COFINS/CSLL) and the ISS its client company withholds taken from the
// instalment, the tax amounts kept with the instalment, and the note queued in the issue batch.
// An instalment whose note stands is never invoiced or reduced again; one whose note was excluded
// for good is invoiced again from its gross value.

#include "platform/core/Currency.h"
#include "verticals/support/ParcelaServico.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ComandoPreparado;

namespace NotasMedicina {

using Recusa = ParcelaServico::Recusa;

// The taxes a legal-entity client withholds from one instalment of value `valor`, given the total
// due in the period to its company (all establishments of its CNPJ root).
struct Retencao {
    Currency ir, pisCofins, iss, total;   // each rounded to cents, ties to even
    QString observacao;                   // the note's lines ("IMPOSTO DE RENDA DE 1,50%: 120,00\r" ...)
    QString historico;                    // "IR:120,00  PIS/COFINS:372,00  ISS:160,00"
};
struct Aliquotas {
    double ir = 0, pisCofins = 0, iss = 0;   // percentages
};
Retencao Retem(Currency valor, Currency totalGrupo, const Aliquotas& a, bool pessoaJuridica, bool reterIss);

// The note's observation line of the approximate federal taxes, added when PIS/COFINS was not withheld.
QString LinhaImpostoAproximado(Currency valor, double aliquotaPisCofins);

// One instalment as the generation selects it.
struct Parcela {
    int idConta = 0, idCliFor = 0;
    QString cliente, duplicata;
    Currency valor;
    QDate vencimento;
};
// The receivables due in the period of customers whose contract asks for notes (NF "S"), by
// customer name; with `idConta` above 0 only that instalment, whatever its contract says.
// Instalments deleted, or whose note stands, are left out.
QList<Parcela> Seleciona(const QDate& inicial, const QDate& final, int idConta = 0);

// The split rows of instalments brought to their new value by their percentages, in the caller's
// transaction (the last row takes the cents that make the value); its statements are prepared
// once for a run.
class AjusteRateio {
public:
    AjusteRateio();
    ~AjusteRateio();
    void ajusta(int idConta, Currency novo);

private:
    std::unique_ptr<ComandoPreparado> m_le, m_grava;
};

// The customer's open instalments not invoiced yet (for issuing one of them alone).
QList<Parcela> ParcelasAbertas(int idCliFor);

// Marks as deleted (STATUS "E") the movements of those notes still numbered "PENDENTE", in one
// transaction; their batch rows stay. Returns how many.
int ExcluiPendentes(const QList<int>& movimentos);

// What the client company owes in the period: every receivable due in it to customers whose
// CNPJ begins with `raiz` (the first 8 characters), those already invoiced at their gross value;
// 0 for an empty root.
Currency TotalDoGrupo(const QString& raiz, const QDate& inicial, const QDate& final);

struct Resultado {
    QStringList processados;   // customer names, in order
    QList<int> notas;          // the movements created
};
// Creates the notes of the selection in one transaction. `progresso(feitos, total)` after each.
Resultado Gera(const QDate& inicial, const QDate& final, int idConta = 0, const std::function<void(int, int)>& progresso = {});

} // namespace NotasMedicina
