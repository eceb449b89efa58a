#pragma once
// The software-house support registers: contract types, adjustment indices, the firm's software
// products and the technicians' nicknames. Each applies every post and delete at once; a new row's
// key is drawn from its counter.

#include "platform/data/DataSet.h"

#include <QObject>

class TdmSFT : public QObject {
    Q_OBJECT
public:
    explicit TdmSFT(QObject* parent = nullptr);
    ~TdmSFT() override;

    DataSet* cdsTpContrato;   // SFT_TIPOCONTRATO
    DataSet* cdsIndice;       // SFT_INDICE
    DataSet* cdsSoftware;     // SFT_SOFTWARE
    DataSet* cdsTecnico;      // USR_FUNCIONARIO: id and nickname

    // The registers' column titles (again after a dataset was reopened).
    void RotulaColunas(DataSet* ds);
};

extern TdmSFT* dmSFT;
