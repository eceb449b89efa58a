#pragma once
// "Exclusão": the guided clean-up of an installation's database for support staff. Numbered steps
// that become available one after the other: re-compute the stock, adjust negative stock, save
// every balance into EST_BALANCO, then empty the audit, cash, account-link and several movement
// tables and delete the fiscal-coupon movements of a period for good.

#include "stock/LimpezaBanco.h"

#include <QDialog>

class DataSet;
class DBGrid;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

class TformEstoqueECFexclusao : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueECFexclusao(QWidget* parent = nullptr);
    ~TformEstoqueECFexclusao() override;

    QWidget* pnAtencao = nullptr;
    QCheckBox* chbCiente = nullptr;
    QPushButton* btnContinuar = nullptr;
    QPushButton* btnPasso[7] = {};   // steps 1 to 6, and 8
    QGroupBox *gbCupons = nullptr, *gbProcessamento = nullptr;
    QPlainTextEdit *mmProcessadas = nullptr, *mmNaoProcessadas = nullptr;
    QDateEdit *edtDtIni = nullptr, *edtDtFim = nullptr;
    QPushButton *btnFiltrar = nullptr, *btnExcluir = nullptr, *btnCancelar = nullptr;
    QCheckBox* chbSomenteMercadorias = nullptr;
    DataSet* cdsCupons = nullptr;
    DBGrid* dbgCupons = nullptr;
    QProgressBar* pbLimpeza = nullptr;   // shown while a purge step runs

    void btnContinuarClick();
    void Passo1Click();
    void Passo2Click();
    void Passo3Click();
    void PassoLimpezaClick(int passo);
    void btnFiltrarClick();
    void btnExcluirClick();

private:
    void avanca(int feito);
    // Moves the bar under the steps and keeps the window painting.
    LimpezaBanco::ProgressoLimpeza progressoDoPasso();
    // The right of the step's button and the user's confirmation; the acting employee, 0 when refused.
    int autoriza(int passo);
};
