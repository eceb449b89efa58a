#pragma once
// "Observação do Contrato": the clauses printed on the freight contract (the one settings row).

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace Frete {
QString ClausulasContrato();
void GravaClausulasContrato(const QString& texto);
} // namespace Frete

class TformTraConfiguracao : public QDialog {
    Q_OBJECT
public:
    explicit TformTraConfiguracao(QWidget* owner = nullptr);

    QPlainTextEdit* edtObsContrato;
    QPushButton* btnConfirma;
    QPushButton* btnCancela;
};
