#pragma once
// The cooperative's lookup registers: vehicle accessories, extras charged with the monthly fee,
// vehicle categories and groups, and kinds of other apportionments. Each applies every post and
// delete at once; a new row's key is drawn from its counter.

#include "platform/data/DataSet.h"

#include <QObject>

class TdmCOP : public QObject {
    Q_OBJECT
public:
    explicit TdmCOP(QObject* parent = nullptr);
    ~TdmCOP() override;

    DataSet* cdsAcessorio;    // COP_ACESSORIO
    DataSet* cdsAdicional;    // COP_ADICIONAL
    DataSet* cdsCategoria;    // COP_CATEGORIA
    DataSet* cdsGrupo;        // COP_GRUPOVEICULO
    DataSet* cdsTipoRateio;   // COP_TIPORATEIO

    // The registers' column titles (again after a dataset was reopened).
    void RotulaColunas(DataSet* ds);
};

extern TdmCOP* dmCOP;
