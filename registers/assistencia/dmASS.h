#pragma once
// The technical assistance lookups: equipment types and equipment models, named by a service
// order's equipment, and the two classifications of the assistance contracts.

#include "platform/data/DataSet.h"

#include <QObject>

class TdmASS : public QObject {
    Q_OBJECT
public:
    explicit TdmASS(QObject* parent = nullptr);
    ~TdmASS() override;

    DataSet* cdsEquipamento;   // ASS_EQUIPAMENTO, key from the counter "CODEQUIPAMENTO"
    DataSet* cdsModelo;        // ASS_MODELO, key from the counter "CODMODELOEQUIPAMENTO"
    DataSet* cdsClassificacao1;   // ASS_CLASSIFICACAO1 of the assistance contracts
    DataSet* cdsClassificacao2;   // ASS_CLASSIFICACAO2
};

extern TdmASS* dmASS;
