#pragma once
// "Data do Faturamento": the billing date of an invoicing, typed over the server date. A date after
// the server's is refused; a date other than the server's needs the right "Alterar Data de
// Fechamento". `Data` holds the accepted date after the dialog, or an invalid date when it was
// cancelled or refused.

#include <QDate>
#include <QDialog>

class QLineEdit;
class QPushButton;

class TformVendaDataFaturamento : public QDialog {
    Q_OBJECT
public:
    TformVendaDataFaturamento(QWidget* owner, const QDate& data);
    QDate Data;

    QLineEdit* dbeDataFat;
    QPushButton* btnConfirmaData;
    QPushButton* btnCancelaData;

protected:
    void reject() override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void confirma();
};
