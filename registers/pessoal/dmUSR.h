#pragma once
// The staff data module: the staff register with its dependants, routes and cost centres, the
// sectors, routes and payroll catalogue registers, and the payroll entries of one staff member and
// month. Every post and delete is applied at once; a refused change is cancelled and shown.
// Passwords never travel in these datasets: the staff list reads every column but SENHA and its
// identification key, which only the user windows write.

#include "platform/data/DataSet.h"

#include <QObject>

class LeitorBiometrico;

class TdmUSR : public QObject {
    Q_OBJECT
public:
    explicit TdmUSR(QObject* parent = nullptr);
    ~TdmUSR() override;

    DataSet* cdsFuncionario;        // USR_FUNCIONARIO by NOME; ID_FUNCIONARIO drawn on insert
    DataSet* cdsFunc_Dependente;    // USR_DEPENDENTE of :ID_FUNCIONARIO, kinship PARENTESCO
    DataSet* cdsFunc_Rota;          // USR_FUNCROTA of :ID_FUNCIONARIO, route name NOMEROTA
    DataSet* cdsFunc_Setor;         // USR_USUARIOSETOR of :ID_FUNCIONARIO, cost centre CENTROCUSTO
    DataSet* cdsSetor;              // USR_SETOR
    DataSet* cdsRota;               // USR_ROTA
    DataSet* cdsProDesc;            // USR_PRODESC
    // USR_FOLHA of :ID_FUNCIONARIO and :DATA (MESANO): DESCRICAO upper case, QUANTIDADE 0 stored
    // as 1, VALORTOTAL = QUANTIDADE x VALOR, TIPOPRODESC the catalogue entry's type.
    DataSet* cdsFolha;

    // Reopens the staff member's companions (dependants, routes, cost centres).
    void AbreCompanheiros(int idFuncionario);
};

extern TdmUSR* dmUSR;

// The columns of USR_FUNCIONARIO the staff datasets read (all but the password columns).
QString ColunasFuncionario();

// Whether this workstation reads fingerprints: GE_BIOMETRIA on and the computer's name holds the
// text of DP_TERM_BIOMETRIA (any letter case).
bool TerminalBiometrico();

// Puts every staff member's stored fingerprint in the reader's identification index (the index is
// emptied first).
void IndexaDigitais(LeitorBiometrico& leitor);
