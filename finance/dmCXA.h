#pragma once
// The cash data module: cash and bank accounts with their employee access, account types, the
// movement dataset every cash window writes, the movement lists and the small cash tables.
// Each post and delete is applied at once; a refused change is cancelled and reported.

#include "platform/data/DataSet.h"

#include <QObject>

class TdmCXA : public QObject {
    Q_OBJECT
public:
    explicit TdmCXA(QObject* parent = nullptr);
    ~TdmCXA() override;

    DataSet* cdsCaixa;                      // CXA_CAIXA by NOME
    DataSet* cdsCaixa2;                     // one account (:ID)
    DataSet* cdsCaixaFunc;                  // employee access of the account of cdsCaixa2 (FUNCIONARIO: the nickname)
    DataSet* cdsFuncionarios;               // employees by nickname
    DataSet* cdsBuscaCaixa;                 // the register's columns of VW_CAIXA by NOME
    DataSet* cdsContaCaixa;                 // VW_CONTACAIXA by NOME
    DataSet* cdsContaAtiva;                 // VW_CAIXA_ATIVO by NOME
    DataSet* cdsTipoCaixa;                  // CXA_TIPOCAIXA
    DataSet* cdsCaixaMovimento;             // CXA_CAIXAMOVIMENTO, opened through AbreMovimento
    DataSet* cdsBuscaCaixaMov;              // VW_CAIXAMOVIMENTOCOMPLETO3 (read only)
    DataSet* cdsCaixaPCCC;                  // CXA_CAIXAPCCC
    DataSet* cdsCaixaPCCC2;                 // the split of one movement (:ID; new rows take the Tag's movement)
    DataSet* cdsCentros;                    // analytic cost centres by name (CENTROCUSTO of the split)
    DataSet* cdsPlanos;                     // analytic plans of accounts by name (PLANOCONTA of the split)
    DataSet* cdsCaixaChequeTroco;           // CXA_CAIXACHEQUETROCO
    DataSet* cdsCaixaSaldoFormaPagamento;   // CXA_CAIXASALDOFORMAPAGAMENTO
    DataSet* cdsJuros;                      // CXA_JUROSDESCONTO by DIASINICIAL
    DataSet* cdsPDV;                        // CXA_PDV
    DataSet* cdsDepVinculado;               // the movements gathered into a group (:ID = the group movement)
    DataSet* cdsDupDesc;                    // CXA_CAIXADUPDESC
    DataSet* cdsBuscaDupDesc;               // the active rows of a discount batch with their instalments (:ID)
    DataSet* cdsSaldoCaixa;                 // balances per account and payment-form group up to :DT
    DataSet* qNota;                         // one instalment's dates and settling employee (:ID)
    DataSet* qNota2;                        // the open amount of a sale's instalments (:ID = ID_MOVIMENTO)
    DataSet* qUsuario;                      // the user who posted the live movement of an instalment (:ID)
    DataSet* qUsuarioCh;                    // the same for a cheque (:ID)

    // The movement query as numbered lines; line 8 holds the condition.
    static constexpr int LinhaFiltro = 8;
    // Reopens cdsCaixaMovimento with a fixed condition and, when valid, :ID bound to `id`.
    void AbreMovimento(const QString& condicao, const QVariant& id = QVariant());
    // The bank the rate table is being kept for (CODBANCO of new rate rows).
    int BancoJuros = 0;
};

extern TdmCXA* dmCXA;
