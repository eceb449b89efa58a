#pragma once
// The vehicle lookups (model, fuel, colour, make, engine, carburation, category, service) and the
// customer's active vehicles; the animal lookups (species, coat, vaccine, breed).

#include "platform/data/DataSet.h"

#include <QObject>

class TdmVCL : public QObject {
    Q_OBJECT
public:
    explicit TdmVCL(QObject* parent = nullptr);
    ~TdmVCL() override;

    DataSet *cdsCarburacao, *cdsCombustivel, *cdsCor, *cdsMarca, *cdsMotor, *cdsModelo, *cdsCategoriaVCL, *cdsServico;
    // The customer's active vehicles (VW_CLIFORVEICULO, parameter ID).
    DataSet* cdsBuscaVeiculo;
};

class TdmRAC : public QObject {
    Q_OBJECT
public:
    explicit TdmRAC(QObject* parent = nullptr);
    ~TdmRAC() override;

    DataSet *cdsEspecie, *cdsPelagem, *cdsVacina, *cdsRaca;
};

// Views of the database assigned to sectors (REL_VWSETOR), and the list of every view.
class TdmREL : public QObject {
    Q_OBJECT
public:
    explicit TdmREL(QObject* parent = nullptr);
    ~TdmREL() override;

    DataSet* cdsVwSetor;
    DataSet* cdsVisoes;   // ID_VISAO: every view name of the database, ordered
};

extern TdmVCL* dmVCL;
extern TdmREL* dmREL;
extern TdmRAC* dmRAC;

// A lookup register of one table: ordered by name, its key drawn from the counter of the same
// name, every post and delete applied at once.
DataSet* CriaCadastroSimples(QObject* dono, const QString& sql, const QString& chave, DataSet::Gravacao gravacao);
