#pragma once
// "Relação de Cheques à Receber / à Pagar": the received or issued cheques of a period, by the
// date chosen, in a situation, of one customer or supplier and one bank, printed as a text report
// of 172 columns. The kind comes from the caption the menu gives it ("Pagar" in it: payable).

#include <QDialog>
#include <QVariantMap>

#include <memory>

class DataSet;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QLabel;

class TformChequeRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TformChequeRelatorio(QWidget* owner = nullptr);
    ~TformChequeRelatorio() override;

    QLineEdit *dtpInicial, *dtpFinal, *eNome;
    QComboBox *cbIntervalo, *cbOrdem, *dblkcbBanco;
    QRadioButton* rbSituacao[5];
    QLabel* lNome;
    QPushButton *btnImprimir, *btnFechar;

    void btnImprimirClick();
    // The report's statement for the window's choices, with its bound values, and its title.
    QString Comando(QVariantMap* valores) const;
    QString Titulo() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    QString tipo() const;
    void saiNome();
    DataSet* m_ds;
    int m_idCliFor = 0;
    QString m_nomeCliFor;
    QString m_textoAoEntrar;
};
