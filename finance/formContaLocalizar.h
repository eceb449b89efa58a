#pragma once
// "Localizar Contas": instalments of the browser's kind found by number, our-number, value or paid
// value; a double click hands the chosen one back to the browser.

#include "finance/ManutencaoContas.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class TformContaLocalizar : public QDialog {
    Q_OBJECT
public:
    TformContaLocalizar(QWidget* owner, const QString& tipo);

    // The choice: the instalment, its counterpart and the browser situation to show (0 open,
    // 2 settled); IdConta 0 when nothing was chosen.
    int IdConta = 0, IdCliFor = 0, Situacao = 0;

    QComboBox* cbCampo;          // "Localizar"
    QGroupBox* rgSituacao;       // " Situação "
    QRadioButton* rbSituacao[3];
    QLineEdit* eContenha;
    QLineEdit* eValor1;          // "Valor Inicial"
    QLineEdit* eValor2;          // "Valor Final"
    QPushButton* btnBuscar;
    QTableWidget* dbgContas;

    // Opens the search modally; the instalment chosen (0 none) and its browser situation.
    static int Localiza(QWidget* dono, const QString& tipo, int* situacao);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void escolheCampo();
    void busca();
    void escolhe();
    QString m_tipo;
    QList<ContaEncontrada> m_contas;
};
