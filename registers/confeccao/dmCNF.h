#pragma once
// The clothing-store data module: the card brands a customer may hold and the kinship degrees of
// dependants and contacts, two lookup registers applied at every post and delete.

#include "platform/data/DataSet.h"

#include <QObject>

class TdmCNF : public QObject {
    Q_OBJECT
public:
    explicit TdmCNF(QObject* parent = nullptr);
    ~TdmCNF() override;

    DataSet* cdsCartao;       // CNF_CARTAO by NOME
    DataSet* cdsParentesco;   // CNF_PARENTESCO by NOME
};

extern TdmCNF* dmCNF;
