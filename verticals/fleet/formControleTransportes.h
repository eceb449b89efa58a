#pragma once
// "Controle Transportes": the trips of the service orders in the fleet's vehicles (odometer and
// times at departure and return, the driver), listed by period with the kilometres driven.

#include "verticals/fleet/Frota.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformControleTransportes : public QDialog {
    Q_OBJECT
public:
    explicit TformControleTransportes(QWidget* owner = nullptr);

    QComboBox* cbVeiculo;
    QDateEdit* dtData;
    QLineEdit *edtKmInicial, *edtHrInicial, *edtKmFinal, *edtHrFinal, *edtKmRodado;
    QComboBox *cbOS, *cbMotorista;
    QPushButton *btnSalvar, *btnCancelar, *btnImprimir, *btnFiltrar;
    QDateEdit *dtFiltroInicial, *dtFiltroFinal;
    QTableWidget* dbgTransportes;
    QLineEdit* edtTotalKm;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void listas();
    void novo(bool datas);
    void carrega(int id);
    void atualiza(bool total);
    void carregaPacote();
    void kmFinalDeixado();
    void salva();
    void imprime();
    int m_id = 0;
    // The list is read in packets as it is scrolled to its end.
    Frota::FiltroTransporte m_filtro;
    int m_carregadas = 0;
    bool m_todas = true;
};
