#pragma once
// "Conversão do Faturamento": reads the company file and the billing file of the occupational
// medicine contracts, shows the companies with their contracts and the lines rejected, and
// converts a file without rejections into the month's receivables.

#include "verticals/occupational/ConversaoFaturamento.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TformMedTrabConversao : public QDialog {
    Q_OBJECT
public:
    explicit TformMedTrabConversao(QWidget* owner = nullptr);

    QLineEdit *edtEmpresas, *edtFaturamento;
    QPushButton *btnEmpresas, *btnFaturamento, *btnRejeitadas, *btnTodas, *btnConverter;
    QDateEdit* dtEmissao;
    QComboBox* cbMes;
    QSpinBox* speAno;
    QPlainTextEdit *mmLeitura, *mmRejeicoes;
    QTableWidget* dbgEmpresas;

    void btnConverterClick();

private:
    void mostraEmpresas(bool soRejeitadas);
    ConversaoFaturamento::Leitura m_leitura;
};
