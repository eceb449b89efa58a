#pragma once
// "Relação de Sinistros": the billed claim shares of one member in a period of due dates.

#include "platform/report/Pagina.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace Cooperativa {
Relatorio::Documento RelacaoSinistros(int idCliFor, const QString& nome, const QDate& de, const QDate& ate);
}

class TformCopRelSinistro : public QDialog {
    Q_OBJECT
public:
    explicit TformCopRelSinistro(QWidget* owner = nullptr);

    QComboBox* cbCliente;
    QDateEdit *dtInicial, *dtFinal;
    QPushButton *btnImprimir, *btnFechar;

    void btnImprimirClick();
};
