#pragma once
// "Vendedor": the seller picker of the sale windows. Lists the employees still working; "&Confirmar"
// (Enter, a double click) takes the one under the cursor, none chosen answers "Usuário não
// selecionado!"; "&Cancelar" (Esc) closes and changes nothing.

#include <QDialog>

class QPushButton;
class QTableWidget;

class TformgeUsuarioEscolhe : public QDialog {
public:
    explicit TformgeUsuarioEscolhe(QWidget* owner = nullptr);

    // The employee chosen (0 when the window was cancelled).
    int IdEscolhido = 0;
    QTableWidget* grdVendedores;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void confirma();
    QList<int> m_ids;
};
