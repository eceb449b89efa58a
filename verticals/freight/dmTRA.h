#pragma once
// The freight area's lookup registers: vehicle and occurrence categories, tax kinds and their
// bracket table, CT-e units and delivery occurrence kinds. Each applies every post and delete at
// once; a new row's key is drawn from its counter.

#include "platform/data/DataSet.h"

#include <QObject>

class TdmTRA : public QObject {
    Q_OBJECT
public:
    explicit TdmTRA(QObject* parent = nullptr);
    ~TdmTRA() override;

    DataSet* cdsCategoria;   // TRA_CATEGORIA
    DataSet* cdsCatOco;      // TRA_CATEGORIA_OCORRENCIA
    DataSet* cdsTipoImp;     // TRA_TIPOIMPOSTO
    DataSet* cdsTabImp;      // TRA_IMPOSTO
    DataSet* cdsUnidade;     // TRA_UNIDADE
    DataSet* cdsTO;          // TRA_TIPOOCORRENCIA

    // The registers' column titles (again after a dataset was reopened).
    void RotulaColunas(DataSet* ds);
};

extern TdmTRA* dmTRA;
