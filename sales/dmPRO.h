#pragma once
// The registers of the events trade: kinds of event (read only here), party halls and churches,
// and promoters. Halls and promoters are kept in the generic register grid ("Salão de
// Festas/Igrejas", "Promoter"); the three serve as lookups of a note's event data. A new hall or
// promoter takes its key from its counter; every change is applied at once, and one the database
// refuses is shown and cancelled.

#include "platform/data/DataSet.h"

#include <QObject>

class TdmPRO : public QObject {
    Q_OBJECT
public:
    explicit TdmPRO(QObject* parent = nullptr);
    ~TdmPRO() override;

    DataSet* cdsTipoEvento;   // PRO_TIPOEVENTO, by name
    DataSet* cdsSalao;        // PRO_SALAOEVENTO
    DataSet* cdsPromoter;     // PRO_PROMOTER
};

extern TdmPRO* dmPRO;
