/*
 * Offers the letter models in a list and passes the chosen one, with the customer id received at
 * construction, to ImprimeCartaCliFor, which merges and prints it. The list is bound to
 * dmCLF->cdsCarta, a dataset shared with other windows, so it is opened here when found closed.
 * Preseleciona may set the choice once the window has been built; without it the user has to pick
 * a model before anything prints.
 */
#include "registers/clientes/formVendaContrato.h"

#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliforTextoCarta.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TformVendaContrato::TformVendaContrato(QWidget* parent, int idCliFor) : QDialog(parent), m_idCliFor(idCliFor)
{
    setObjectName(QStringLiteral("formVendaContrato"));
    setWindowTitle(QStringLiteral("Emitir Contrato"));
    if (!dmCLF->cdsCarta->Active()) dmCLF->cdsCarta->Open();
    auto* l = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral("Imprimir Contrato"), this);
    auto* g = new QHBoxLayout(grupo);
    g->addWidget(new QLabel(QStringLiteral("Modelo"), grupo));
    dblCarta = new DBLookupComboBox(grupo);
    dblCarta->setObjectName(QStringLiteral("dblCarta"));
    dblCarta->setLista(dmCLF->cdsCarta, QStringLiteral("CODCARTA"), QStringLiteral("NOME"));
    // Starts with no model chosen, so the first row cannot be printed by accident;
    // btnImpContratoClick relies on this -1 to ask for a choice.
    dblCarta->setCurrentIndex(-1);
    g->addWidget(dblCarta, 1);
    btnCarta = new QPushButton(QStringLiteral("..."), grupo);
    btnCarta->setObjectName(QStringLiteral("btnCarta"));
    SetHint(btnCarta, QStringLiteral("Cadastro de Tipo de Contrato"));
    g->addWidget(btnCarta);
    l->addWidget(grupo);
    auto* b = new QHBoxLayout;
    btnImpContrato = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImpContrato->setObjectName(QStringLiteral("btnImpContrato"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    b->addStretch();
    b->addWidget(btnImpContrato);
    b->addWidget(btnFechar);
    l->addLayout(b);
    connect(btnCarta, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCartaClick(); }); });
    connect(btnImpContrato, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImpContratoClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
}

void TformVendaContrato::Preseleciona(int codCarta)
{
    // A zero or negative code skips the search and findData gives -1 for an unknown one; in both
    // cases the current choice stays as it is.
    const int i = codCarta > 0 ? dblCarta->findData(codCarta) : -1;
    if (i >= 0) dblCarta->setCurrentIndex(i);
}

void TformVendaContrato::btnCartaClick()
{
    CadastrosAuxiliares::Abre(QStringLiteral("actCadCartasExecute"));
    if (!dmCLF->cdsCarta->Active()) dmCLF->cdsCarta->Open();
}

void TformVendaContrato::btnImpContratoClick()
{
    const int carta = dblCarta->currentData().toInt();
    // Without a choice the index is -1, and toInt turns missing data into 0, so either test keeps
    // an invalid code from reaching the print call.
    if (dblCarta->currentIndex() < 0 || carta <= 0) {
        Dialogos::Mensagem(QStringLiteral("Escolha o Modelo!"));
        dblCarta->setFocus();
        return;
    }
    TextoCarta::Pedido pedido;
    pedido.tipo = QStringLiteral("TG");
    ImprimeCartaCliFor(this, carta, m_idCliFor, pedido);
}

void TformVendaContrato::keyPressEvent(QKeyEvent* e)
{
    // An Enter that the focused control leaves unhandled moves to the next control. Returning here
    // keeps QDialog from taking it as a click on the default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
