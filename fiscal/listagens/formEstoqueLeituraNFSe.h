#pragma once
// "Leitura/gravação do número da NF no XML/TXT da NFS-e": reads the municipality's NFS-e return
// (text or XML) and numbers the movements of the RPS it answers.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TformEstoqueLeituraNFSe : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueLeituraNFSe(QWidget* parent = nullptr);
    QLineEdit* ePasta;
    QPushButton *btnFat, *btnConverter, *btnLerXMLRetorno;
    QPlainTextEdit* Memo1;
    void btnFatClick();
    void btnConverterClick();
    void btnLerXMLRetornoClick();

private:
    void le(int tipo);
};
