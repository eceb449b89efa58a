#pragma once
// The fixed-asset data module: asset groups, kinds with their items (written together when the
// kind is saved), sections and the exits and returns of one item. A change the database refuses
// stays pending in the dataset, with the translated message shown.

#include "platform/data/DataSet.h"

#include <QObject>

class TdmPAT : public QObject {
    Q_OBJECT
public:
    explicit TdmPAT(QObject* parent = nullptr);
    ~TdmPAT() override;

    DataSet* cdsGrupoBens;         // PAT_GRUPOBENS
    DataSet* cdsPatrimonio;        // PAT_PATRIMONIO with the group's name GRUPO; applied by the register
    DataSet* cdsItensPatrimonio;   // PAT_ITENSPATRIMONIO of the current kind, CENTROCUSTO and SESSAO looked up
    DataSet* cdsSessao;            // PAT_SESSAO
    DataSet* cdsItensMovimento;    // PAT_ITENSMOVIMENTO of :ID, by exit date
};

extern TdmPAT* dmPAT;
