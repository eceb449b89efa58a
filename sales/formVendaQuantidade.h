#pragma once
// "Quantidade": the quick sale's large quantity box, opened by "+" on the entry line. Enter moves
// to "OK"; "OK" closes only for a quantity that makes at least one whole unit, and the box will not
// close on a negative one.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TformVendaQuantidade : public QDialog {
    Q_OBJECT
public:
    TformVendaQuantidade(QWidget* owner, const QString& quantidade);
    QLineEdit* dbeQuant;
    QPushButton* btnOk;
    QString Quantidade() const;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    int unidades() const;
    void btnOkClick();
};
