#pragma once
// "Simulação do Rateio Pendente": what one member would pay of the claim rows chosen in the claims
// register; printed, saved (with the member's exit date and a receivable for the total on
// request) and saved simulations shown again.

#include "platform/report/Pagina.h"
#include "verticals/cooperative/Simulacao.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformCopSimulaRateio : public QDialog {
    Q_OBJECT
public:
    TformCopSimulaRateio(QWidget* owner, const QList<int>& idsSinistro);

    QComboBox* cbCliente;
    QLineEdit* edtPlaca;
    QDateEdit* dtSimulacao;
    QLabel* lblTotal;
    QTableWidget* grdResultado;
    QPushButton *btnFiltrar, *btnImprimir, *btnGravar, *btnLocalizar, *btnFechar;
    QGroupBox* gbSimulacoes;
    QTableWidget* grdSimulacoes;
    QPushButton *btnVisualizar, *btnFechaSimulacoes;

    void btnFiltrarClick();
    void btnImprimirClick();
    void btnGravarClick();
    void btnLocalizarClick();
    void btnVisualizarClick();

private:
    void mostra(const Cooperativa::Simulacao& s);
    QList<int> m_ids;
    Cooperativa::Simulacao m_resultado;
    QList<Cooperativa::SimulacaoGravada> m_gravadas;
};

namespace Cooperativa {
// The printout "Rateios Pendentes" of a member's simulation.
Relatorio::Documento ImpressaoSimulacao(const Simulacao& s, const QString& associado);
}
