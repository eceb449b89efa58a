#pragma once
// The measurement page of the sale note window ("&5 - Medição"): the partial billings of the
// service order's lines, with the measured total and what is still to measure. Each measurement is
// typed in the panel under the grid (service line, date, value proposed as the line's balance,
// remark) and written at once; billed ones cannot be changed or deleted. The page follows the note
// the window shows; it is installed with the window's "Encerrar".

#include <QWidget>

class DataSet;
class DBGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TformVendaCadastro;

class TpnMedicao : public QWidget {
    Q_OBJECT
public:
    TpnMedicao(QWidget* pagina, TformVendaCadastro* janela);
    DBGrid* dbgMedicao;
    QPushButton* sbGridInsereMed;
    QPushButton* sbGridAlteraMed;
    QPushButton* sbGridExcluiMed;
    QWidget* pnMedicao;
    QComboBox* dblSerMed;       // the service line measured
    QLineEdit* dtMedicao;
    QLineEdit* DBEdit6;         // the value
    QLineEdit* eObsMedicao;
    QPushButton* btnSalvaMed;
    QPushButton* btnCanMed;
    QLabel* lTotalMedicao;
    QLabel* lSaldoMedicao;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void mostraNota(int idMovimento);
    void atualizaBotoes();
    bool podeEditar() const;
    void abre(bool nova);
    void sbGridExcluiMedClick();
    void btnSalvaMedClick();
    void fechaPainel();
    void propoeSaldo();
    TformVendaCadastro* m_janela;
    DataSet* m_medicoes;
    int m_idMovimento = 0;
    int m_idMedicao = 0;        // the measurement being changed (0 a new one)
};
