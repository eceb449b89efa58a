/*
 * Asks for the person type of a new customer or supplier, then runs the register window modally
 * for a new record of that type. This dialog is accepted only after that window closes, so its
 * result tells that Confirma was pressed, not that a record was saved.
 */
#include "registers/clientes/formCliForEscolheTipo.h"

#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/formCliForCad.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TformCliForEscolheTipo::TformCliForEscolheTipo(QWidget* parent, const QString& tipo) : QDialog(parent), m_tipo(tipo)
{
    setObjectName(QStringLiteral("formCliForEscolheTipo"));
    setWindowTitle(tipo == QLatin1String("F") ? QStringLiteral("Selecione o Tipo do Fornecedor")
                                              : QStringLiteral("Selecione o Tipo do Cliente"));
    auto* layout = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral(" Pessoa "), this);
    auto* g = new QVBoxLayout(grupo);
    rbFisica = new QRadioButton(QStringLiteral("Física"), grupo);
    rbJuridica = new QRadioButton(QStringLiteral("Jurídica"), grupo);
    // One option is checked from the start, so confirming at once opens the register for "F".
    rbFisica->setChecked(true);
    g->addWidget(rbFisica);
    g->addWidget(rbJuridica);
    layout->addWidget(grupo);
    auto* b = new QHBoxLayout;
    btnConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    b->addWidget(btnConfirma);
    b->addWidget(btnCancelar);
    layout->addLayout(b);
    connect(btnConfirma, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmaClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TformCliForEscolheTipo::btnConfirmaClick()
{
    // Only one register window at a time.
    bool aberto = false;
    // A hidden register does not count. When a visible one is found no second window opens, yet
    // this dialog still closes as accepted.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TformCliForCad*>(w) && w->isVisible()) aberto = true;
    if (!aberto) {
        TformCliForCad cad(parentWidget());
        // The register takes over this dialog's Tag before the setters run, so the caller must
        // have set it here first.
        SetTag(&cad, Tag(this));
        cad.SetTipoCliFor(m_tipo);
        cad.SetTipoPessoa(rbJuridica->isChecked() ? QStringLiteral("J") : QStringLiteral("F"));
        cad.SetIdCliFor(0);
        Dialogos::Modal(cad);
    }
    accept();
}
