/*
 * Shows a dataset owned by the caller in a read-only grid and lets the user settle on one row. The
 * dataset's own cursor is the result: accepting leaves it on the current row, while rejecting
 * moves it past the end. The caller must therefore read the dataset before moving it again.
 */
#include "sales/formVendaEscolheVeiculo.h"

#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TformVendaEscolheVeiculo::TformVendaEscolheVeiculo(QWidget* owner, DataSet* veiculos) : QDialog(owner), m_veiculos(veiculos)
{
    setObjectName(QStringLiteral("formVendaEscolheVeiculo"));
    setWindowTitle(QStringLiteral("Veículos"));
    resize(760, 280);
    auto* raiz = new QVBoxLayout(this);
    dbgVeiculos = new DBGrid(this);
    dbgVeiculos->setObjectName(QStringLiteral("dbgVeiculos"));
    dbgVeiculos->setDataSet(veiculos);
    dbgVeiculos->modelo()->setSomenteLeitura(true);
    const struct {
        const char* campo;
        const char* titulo;
    } colunas[] = {{"PLACA", "Placa"},       {"MODELO", "Modelo"},         {"MARCA", "Marca"},     {"COR", "Cor"},
                   {"ANO", "Ano Fab."},      {"ANOMODELO", "Ano Mod."},    {"MOTOR", "Motor"},     {"CHASSI", "Nº Chassi"},
                   {"RENAVAM", "Renavam"},   {"COMBUSTIVEL", "Combustível"}, {"ID_VEICULO", "ID Veículo"}, {"ID_CLIFOR", "ID Cliente"}};
    QStringList campos;
    for (const auto& c : colunas) {
        // Columns the query did not bring are left out, so the grid shows only the fields present,
        // in the order of this table.
        if (!veiculos->FindField(QLatin1String(c.campo))) continue;
        // The title is set on the caller's dataset field itself, not on the grid, and before the
        // columns are defined from the names.
        veiculos->FieldByName(QLatin1String(c.campo)).setDisplayLabel(QString::fromUtf8(c.titulo));
        campos << QLatin1String(c.campo);
    }
    dbgVeiculos->modelo()->defineColunas(campos);
    raiz->addWidget(dbgVeiculos, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* p : {btnConfirmar, btnCancelar}) {
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    raiz->addLayout(b);
    connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &TformVendaEscolheVeiculo::reject);
    // The keyboard starts on Cancel, so taking a vehicle needs a deliberate move to the other
    // button.
    btnCancelar->setFocus();
}

// Overriding reject covers Escape and the window's close button as well as Cancel, since QDialog
// sends them all here. The cursor moves before the base call, so the caller finds it at the end
// once the dialog returns; a null or closed dataset is left alone.
void TformVendaEscolheVeiculo::reject()
{
    // No choice: the list ends past its last row.
    if (m_veiculos && m_veiculos->Active()) {
        m_veiculos->Last();
        m_veiculos->Next();
    }
    QDialog::reject();
}
