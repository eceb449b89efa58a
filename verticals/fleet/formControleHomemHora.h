#pragma once
// "Controle Homem Hora": the hours each employee worked on a service order (two periods a day at
// most) with the meals and lodging paid, listed by collaborator and period with their totals and
// the man-hour cost.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformControleHomemHora : public QDialog {
    Q_OBJECT
public:
    explicit TformControleHomemHora(QWidget* owner = nullptr);

    QComboBox *cbColaborador, *cbOS;
    QDateEdit* dtData;
    QLineEdit *edtHrInicial1, *edtHrFinal1, *edtHrInicial2, *edtHrFinal2;
    QComboBox *cbAlmoco, *cbJantar, *cbHosp;
    QLineEdit *edtVlAlmoco, *edtVlJantar, *edtVlHosp;
    QPushButton *btnSalvar, *btnCancelar, *btnImprimir, *btnFiltrar;
    QDateEdit *dtFiltroInicial, *dtFiltroFinal;
    QTableWidget* dbgHomemHora;
    QLineEdit *edtTtHoras, *edtTtAlmoco, *edtTtJanta, *edtTtHosp, *edtTtGeral, *edtCustoHH;
    // The maker's support login ("Perfil: CV") repairs the stored totals of every row.
    QGroupBox* gbReparo;
    QTableWidget* dbgReparo;
    QPushButton *btnCorrigeVazios, *btnCorrigeTotal;

private:
    void novo();
    void carrega(int id);
    void atualiza(bool totais);
    void salva();
    void imprime();
    void mostraReparo();
    int m_id = 0;
};
