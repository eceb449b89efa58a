/*
 * Shows the rows of a shared dataset in a grid and hands the choice back through that same
 * dataset, whose Tag is zeroed before display and set on confirmation. The button, a double click
 * and Enter all end in btnConfirmarClick, so the rules for accepting a row sit in one place. A
 * click on a column title rebuilds the query with a new order and reopens the dataset in place.
 */
#include "registers/clientes/formCliforSeleciona.h"

#include "platform/data/ConsultaSql.h"
#include "platform/data/DBGrid.h"
#include "registers/clientes/dmCLF.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TformCliforSeleciona::TformCliforSeleciona(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formCliforSeleciona"));
    setWindowTitle(QStringLiteral("Seleção de Clientes"));
    auto* layout = new QVBoxLayout(this);
    dbgPadrao = new DBGrid(this);
    dbgPadrao->setObjectName(QStringLiteral("dbgPadrao"));
    dbgPadrao->setDataSet(dmCLF->cdsAchaClifor);
    // Customers found by the beginning of a name differ further on: the name is shown whole.
    dbgPadrao->defineLargura(QStringLiteral("NOME"), 300);
    layout->addWidget(dbgPadrao);
    auto* botoes = new QHBoxLayout;
    btnConfirmar = new QPushButton(QStringLiteral("Con&firmar"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, &TformCliforSeleciona::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgPadrao, &DBGrid::doubleClicked, this, [this] { btnConfirmarClick(); });
    connect(dbgPadrao, &DBGrid::tituloClicado, this, &TformCliforSeleciona::dbgPadraoTitleClick);
    resize(760, 360);
    dmCLF->cdsAchaClifor->Tag = 0;
    // Two Tags are in play: the one on dspAchaClifor is the mode coming in, the one on
    // cdsAchaClifor is the result going out.
    if (dmCLF->dspAchaClifor.Tag == 99) {
        setWindowTitle(QStringLiteral("Cadastro já existentes com este nome"));
        btnConfirmar->hide();
        btnCancelar->hide();
    }
}

void TformCliforSeleciona::showEvent(QShowEvent* e)
{
    // Zeroed at each showing as well, so a dialog shown a second time and then cancelled does not
    // return the earlier choice.
    dmCLF->cdsAchaClifor->Tag = 0;
    QDialog::showEvent(e);
}

void TformCliforSeleciona::btnConfirmarClick()
{
    // Hiding the buttons does not stop a double click or Enter from arriving here, so the
    // informing mode is tested again.
    if (dmCLF->dspAchaClifor.Tag == 99) return;
    DataSet* ds = dmCLF->cdsAchaClifor;
    // An empty list still accepts, but with 0 as the result; callers must look at the Tag, not at
    // the dialog's return code.
    ds->Tag = ds->IsEmpty() ? 0 : int(ds->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    accept();
}

void TformCliforSeleciona::dbgPadraoTitleClick(int coluna)
{
    DataSet* ds = dmCLF->cdsAchaClifor;
    const QString campo = dbgPadrao->campoDaColuna(coluna);
    if (campo.isEmpty()) return;
    QStringList permitidas;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i).FieldKind() == TipoConteudo::Dados) permitidas << ds->Fields(i).FieldName();
    ConsultaSql c(ds->SQL());
    // The new query starts from the SQL text alone, so the current parameter values are carried
    // over before reopening.
    for (auto it = ds->parametros().constBegin(); it != ds->parametros().constEnd(); ++it) c.valor(it.key(), it.value());
    c.ordem(campo, permitidas);
    ds->Close();
    ds->setConsulta(c);
    ds->Open();
}

void TformCliforSeleciona::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && dbgPadrao->hasFocus()) {
        btnConfirmarClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
