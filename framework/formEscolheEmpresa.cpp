/*
 * Lists the company names in the order received, so the row that Escolhida() returns is also an
 * index into the caller's list.
 */
#include "framework/formEscolheEmpresa.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TformEscolheEmpresa::TformEscolheEmpresa(const QList<EmpresaBanco>& empresas, QWidget* parent)
    : QDialog(parent), m_empresas(empresas)
{
    setObjectName(QStringLiteral("formEscolheEmpresa"));
    setWindowTitle(QStringLiteral("Escolha a Empresa"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Empresa:"), this));
    lstEmpresas = new QListWidget(this);
    for (const EmpresaBanco& e : empresas) lstEmpresas->addItem(e.nome);
    // Gives OK a choice from the start; with an empty list the current row stays -1.
    if (!empresas.isEmpty()) lstEmpresas->setCurrentRow(0);
    layout->addWidget(lstEmpresas);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lstEmpresas, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// Cancel does not clear the row, so the caller must check the dialog's result first.
int TformEscolheEmpresa::Escolhida() const { return lstEmpresas->currentRow(); }
