#pragma once
// The accounts data module: the instalment record (CNT_CONTA) with its split, cheques and their
// links, the small registers of the accounts area, the bank-collection tables, the customer
// credit figures and the rule that keeps an invoice's instalments summing to the invoice total.
// Each post and delete is applied at once; a refused change is cancelled and reported.

#include "platform/core/Currency.h"
#include "platform/data/DataSet.h"

#include <QDate>
#include <QList>
#include <QObject>

class TdmCNT : public QObject {
    Q_OBJECT
public:
    explicit TdmCNT(QObject* parent = nullptr);
    ~TdmCNT() override;

    // --- instalments ---------------------------------------------------------------------------
    DataSet* cdsConta;                  // all columns of one instalment (:ID); the writer sets ID_CONTA
    DataSet* cdsAlteraConta;            // the change window's columns of one instalment (:ID)
    DataSet* cdsAlterarParcelasConta;   // instalments under review; the caller sets the statement
    DataSet* cdsPCCC;                   // split rows by key
    DataSet* cdsAlteraPCCC;             // the split of one instalment (:ID)
    DataSet* cdsEditaPCCC;              // split rows with cost-centre and plan names
    DataSet* cdsContaParcial;           // the chain of partial settlements (:ID = ID_CONTAORIGINAL)
    DataSet* cdsListaACD;               // the instalments of one agreement: open with AbreListaACD
    DataSet* cdsContaAcordoDuplicata;   // CNT_CONTASACORDODUPLICATA
    DataSet* cdsContaCli;               // a customer's instalments (:ID)
    DataSet* cdsContaExame;             // exam lines of one instalment (:ID)
    DataSet* cdsContaImpostos;          // tax lines of one instalment (:ID, :EXAME)

    // --- cheques -------------------------------------------------------------------------------
    DataSet* cdsCheque;                 // one cheque (:ID)
    DataSet* cdsContaCheque;            // VW_CONTACHEQUE
    DataSet* cdsBuscaContaCheque;       // CNT_CONTACHEQUE
    DataSet* cdsBuscaCheque;            // VW_CHEQUES

    // --- registers -----------------------------------------------------------------------------
    DataSet* cdsMoeda;                  // CNT_MOEDA by NOME
    DataSet* cdsLocal;                  // CNT_LOCALCOBRANCA by NOME
    DataSet* cdsClassif;                // CNT_CLASSIFICACAO
    DataSet* cdsFluxoCaixa;             // CNT_TIPOFLUXOCAIXA by NOME
    DataSet* cdsListaCliFor;            // VW_CADCLIFOR: ID_CLIFOR, NOME by NOME
    // The cash flow's sums due outside its period, one row in memory: RC (receivable) or PG
    // (payable), "_" for overdue, and the band 10, 30, 180 or 180MAIS days (RC10 ... PG_180MAIS).
    // The cash-flow print reads it.
    DataSet* cdsSaldo;
    // The promissory notes to print, in memory, one row per note (dates and the amount in words
    // as text); the text preview's "PRO" mode prints them when its caller gave no notes.
    DataSet* cdsPromissoria;

    // --- bank collection ----------------------------------------------------------------------
    DataSet* cdsLoteBoleta;             // CNT_LOTEBOLETA
    DataSet* cdsBuscaLoteBoleta;        // VW_LOTEBOLETA
    DataSet* cdsBuscaLoteBoleta2;       // the slip batch with address and the checks of each slip
    // The bank chosen in the slip-batch window, by its position in that window's list (5 = Unibanco,
    // whose street field is limited).
    int BancoLoteBoleta = 0;
    DataSet* cdsCobrador;               // CNT_CONTROLECOBRADOR
    DataSet* cdsBuscaCobrador;          // VW_CONTROLECOBRADOR
    DataSet* cdsLoteCob;                // CNT_LOTECOBRANCA
    DataSet* cdsCliforCarta;            // CLF_CLIFORCARTA
    DataSet* cdsRetCob;                 // paid lines of CNT_RETORNO_COBRANCA
    DataSet* cdsLoteCarne;              // CNT_LOTECARNE
    DataSet* cdsExtratoCob;             // CNT_EXTRATOCOB

    // Fine, interest and early-payment rates, read at start-up (ConfiguraConstantes).
    struct Constantes {
        double taxaJuros = 0;           // CO_TAXA_JUROS, per cent a day
        double taxaMulta = 0;           // CO_TAXA_MULTA, per cent
        double taxaAntecipacao = 0;     // CO_TX_ANTECIPACAO, per cent a day
        QDate hoje;                     // the server date when they were read
    };
    Constantes constantes;
    void ConfiguraConstantes();

    // Opens cdsListaACD on the instalments an agreement or renegotiation closed, credit notes
    // (VE_NOTACREDITO) with their value negated.
    void AbreListaACD(int idAcordoDuplicata);

    // The invoice window arms the instalment rule by setting the Tag of cdsAlterarParcelasConta
    // to 99 while the user is in the value column (the invoice total in sessao().ValorTotalNota).
    static constexpr int TagRegraParcelas = 99;

private:
    void regraParcelasNota(DataSet& ds);
    bool m_ajustandoParcelas = false;
};

extern TdmCNT* dmCNT;

// Where the instalment rule places the difference d = invoice total − sum of the instalments.
enum class AcertoParcelas { Nenhum = 0, Ratear = 1, AcertaProxima = 2, AcertaUltima = 3 };
struct ParcelaNota {
    Currency valor;
    bool paga = false;   // DTPAGAMENTO filled
};
// The new values of the instalments after the difference is placed; `editada` is the index of the
// instalment just edited. Spreading gives each other unpaid instalment d / n rounded to cents, the
// last of them taking the remainder so the instalments sum to the total.
QList<Currency> AjustaParcelasNota(const QList<ParcelaNota>& parcelas, int editada, Currency totalNota, AcertoParcelas acerto);

// What a slip of the batch is checked from, and what the checks give.
struct DadosBoleta {
    QString nome, nomeFantasia, cpfCnpj, cidade, bairro, cep, rua, numero, complemento;
};
struct ChecagemBoleta {
    QString fantasia;       // "(" + trade name + ")" when it differs from the name
    QString restricao;      // what is missing, e.g. "CPF ou CNPJ em Branco, Cidade em Branco"
    QString temRestricao;   // "S" when anything is missing
    QString cnpj;           // "CNPJ: 99.999.999/9999-99" padded to 66, or "CPF: 999.999.999-99"
    QString endereco2;      // street, number, complement " - " district
};
ChecagemBoleta ChecaBoleta(const DadosBoleta& d, bool unibanco);

// Customer credit figures over the customer's receivables that are not deleted (nor their sale).
// Open receivables, leaving out one movement (-1 or 0 for none).
Currency PegaValorAberto(int idCliFor, int idMovimentoExcluido = -1);
// Receivables emitted since the customer's credit-limit date DTLIMITECREDITO (all when empty).
Currency PegaValorUsado(int idCliFor, int idMovimentoExcluido = -1);
// Open receivables due up to a date (today when invalid).
Currency PegaValorAtraso(int idCliFor, const QDate& ate = QDate());
// The largest number of days an open receivable is overdue (credit notes VE_NOTACREDITO left out);
// 0 when none.
int PegaMaiorAtraso(int idCliFor);
// Days since the latest receivable's emission; 999999 when none.
int PegaDiasUltimaCompra(int idCliFor);
