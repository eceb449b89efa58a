#pragma once
// "Placas Repetidas": the vehicles still in the cooperative (no exit date) that carry the plate being
// typed in the vehicle register, other than the vehicle edited. The plate is only reported.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QTableWidget;

namespace Cooperativa {

struct PlacaRepetida {
    QString placa, associado, modelo, marca;
    QDate adesao, saida;
};

// The other active vehicles with the plate (typed with or without its hyphen).
QList<PlacaRepetida> PlacasRepetidas(const QString& placa, int codVeiculo);

} // namespace Cooperativa

class TformCopPlacaRepetida : public QDialog {
    Q_OBJECT
public:
    TformCopPlacaRepetida(QWidget* owner, const QList<Cooperativa::PlacaRepetida>& placas);

    QTableWidget* grdPlacas;
    QPushButton* btnFechar;
};
