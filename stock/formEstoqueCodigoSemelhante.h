#pragma once
// "Mercadorias com códigos semelhantes": picks one product when a typed code or description
// matches several (the list is dmEST->cdsCodigoPadrao, filled by AchaMercadoria).

#include <QDialog>

class DBGrid;
class QLineEdit;
class QPushButton;

class TformEstoqueCodigoSemelhante : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueCodigoSemelhante(QWidget* parent = nullptr);

    DBGrid* dbgMercadorias = nullptr;
    QLineEdit* edtAplicacao = nullptr;
    QLineEdit* edtPV = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

    // Leaves the current row's id in the list's tag and closes.
    void btnConfirmarClick();
    void btnCancelarClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostraLinha();
};
