#pragma once
// "Lista NCM": a sheet of NCM codes read into a grid; "Converter" sets the PIS and COFINS
// situation 04 of the products that carry them.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TformListaNCM : public QDialog {
    Q_OBJECT
public:
    explicit TformListaNCM(QWidget* owner = nullptr);

    QTableWidget* StringGrid1;
    QPlainTextEdit* Memo1;
    QLabel* pnMsg;
    QPushButton *btnFat, *BitBtn1;

    void btnFatClick();
    void BitBtn1Click();
    // Reads the sheet into the grid; false when it could not be read (the grid stays as it was).
    bool LePlanilhaNCM(const QString& caminho);
};
