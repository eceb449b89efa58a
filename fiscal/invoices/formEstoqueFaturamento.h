#pragma once
// "Faturamento": the billing queue. Lists the sales waiting for their invoice (or, when the
// business bills by measurement, the unbilled measurements per sale and kind) and bills the
// selected one into a new outgoing invoice, which the invoice search then opens.

#include <QDialog>

class DBGrid;
class DataSet;
class QPushButton;

class TformEstoqueFaturamento : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueFaturamento(QWidget* owner = nullptr);
    ~TformEstoqueFaturamento() override;

    DBGrid* dbgFaturamento;
    DataSet* cdsFaturamento;
    QPushButton *btnFaturar, *sbExcluir, *btnVisualizar;

    // The invoice created by the last billing (0 when none).
    int NotaCriada = 0;

    void btnFaturarClick();
    void sbExcluirClick();
    void btnVisualizarClick();

private:
    void abre();
    bool m_medicao = false;
};
