#pragma once
// The occupational-medicine registers: contract plans with their revenue account and commission
// rates, exam groups (product groups) and the group of each billed exam name. Every post and
// delete is applied at once; a new plan or group takes its key from its counter.

#include "platform/data/DataSet.h"

#include <QObject>

class TdmTRB : public QObject {
    Q_OBJECT
public:
    explicit TdmTRB(QObject* parent = nullptr);
    ~TdmTRB() override;

    DataSet* cdsPlano;        // TRB_PLANO by NOME, with the account's name (PLANOCONTA)
    DataSet* cdsPlanoCom;     // TRB_PLANO_COMISSAO of one plan (:CODPLANO)
    DataSet* cdsGrupo;        // EST_GRUPO by NOME
    DataSet* cdsGruExame;     // TRB_GRUPOEXAME by EXAME, with the group's name (GRUPO)
    DataSet* cdsPlanoConta;   // active analytic revenue accounts, by NOME

    // Opens the plans with the accounts they may name (the list stays open for the run).
    void AbrePlanos();
    // Opens the commission row of the plan `codPlano` (empty when the plan has none yet; a row
    // appended there belongs to that plan).
    void AbreComissaoDoPlano(int codPlano);

    // Adds to the exam-to-group list, without a group, every exam name billed so far that it
    // lacks (names only of blanks are left out); returns how many were added.
    static int ColheExames();

    // The column titles and masks of the registers.
    void RotulaColunas();
};

extern TdmTRB* dmTRB;
