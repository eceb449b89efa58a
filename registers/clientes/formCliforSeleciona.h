#pragma once
// "Seleção de Clientes": lists the customers of dmCLF->cdsAchaClifor (filled by the caller) and
// leaves the chosen ID_CLIFOR in its Tag (0 when cancelled). With dmCLF->dspAchaClifor.Tag 99 it
// only informs ("Cadastro já existentes com este nome", no buttons).

#include <QDialog>

class DBGrid;
class QPushButton;

class TformCliforSeleciona : public QDialog {
    Q_OBJECT
public:
    explicit TformCliforSeleciona(QWidget* parent = nullptr);

    DBGrid* dbgPadrao = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

    void btnConfirmarClick();
    // A click on a column title: the list is re-read ordered by that column.
    void dbgPadraoTitleClick(int coluna);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
