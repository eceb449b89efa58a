#pragma once
// "Relatório de Clientes por Manequim": the customers of a clothing store and their dependants by
// clothing size and shoe number, as a detailed list or a summary per size, printed through the
// generic text report.

#include "platform/data/ConsultaSql.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

class TformCliforRelManequim : public QDialog {
    Q_OBJECT
public:
    explicit TformCliforRelManequim(QWidget* parent = nullptr);

    QRadioButton *rbResumo, *rbDetalhado;
    QGroupBox* gbFiltro;
    QSpinBox *edtTamanhoInicial, *edtTamanhoFinal, *edtSapatoInicial, *edtSapatoFinal;
    QComboBox* cbTamanho2;

    // The detailed list's statement of the filters on screen (0 = no limit), values bound.
    ConsultaSql MontaConsulta() const;
    void btnImprimirClick();
};
