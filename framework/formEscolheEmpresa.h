#pragma once
// The multi-company choice: one line per company of the location file's "MP:" lines.

#include "framework/LocalizacaoBanco.h"

#include <QDialog>

class QListWidget;

class TformEscolheEmpresa : public QDialog {
    Q_OBJECT
public:
    explicit TformEscolheEmpresa(const QList<EmpresaBanco>& empresas, QWidget* parent = nullptr);
    QListWidget* lstEmpresas = nullptr;
    // The chosen company, or -1.
    int Escolhida() const;

private:
    QList<EmpresaBanco> m_empresas;
};
