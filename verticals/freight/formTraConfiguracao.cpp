/*
 * Keeps the contract's clauses in the one settings row with key 1 and lets the user edit them in a
 * small dialog. The constructor fills the editor through ClausulasContrato; Confirma hands the
 * text to GravaClausulasContrato and closes the dialog only when ExecutaAcao reports success, so a
 * failed write leaves the typed text on screen.
 */
#include "verticals/freight/formTraConfiguracao.h"

#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace Frete {

QString ClausulasContrato()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT OBS_CONTRATO FROM TRA_CONFIGURACAO WHERE ID_CONFIGURACAO = 1"));
    // With no settings row yet the text is empty, and the dialog opens with a blank editor.
    return q.next() ? q.value(0).toString() : QString();
}

void GravaClausulasContrato(const QString& texto)
{
    // MATCHING on the key makes the first save insert row 1 and later saves update it.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO TRA_CONFIGURACAO (ID_CONFIGURACAO, OBS_CONTRATO) VALUES (1, ?) MATCHING (ID_CONFIGURACAO)"),
                   {texto});
}

} // namespace Frete

TformTraConfiguracao::TformTraConfiguracao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formTraConfiguracao"));
    setWindowTitle(QStringLiteral("Observação do Contrato"));
    auto* v = new QVBoxLayout(this);
    edtObsContrato = Nomeado(new QPlainTextEdit(this), "edtObsContrato");
    v->addWidget(edtObsContrato, 1);
    auto* b = new QHBoxLayout;
    btnConfirma = Nomeado(new QPushButton(QStringLiteral("Confirma"), this), "btnConfirma");
    btnCancela = Nomeado(new QPushButton(QStringLiteral("Cancela"), this), "btnCancela");
    btnConfirma->setAutoDefault(false);
    btnCancela->setAutoDefault(false);
    b->addStretch();
    b->addWidget(btnConfirma);
    b->addWidget(btnCancela);
    v->addLayout(b);
    resize(640, 420);
    ExecutaAcao([this] { edtObsContrato->setPlainText(Frete::ClausulasContrato()); });
    connect(btnConfirma, &QPushButton::clicked, this, [this] {
        if (ExecutaAcao([this] { Frete::GravaClausulasContrato(edtObsContrato->toPlainText()); })) accept();
    });
    connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);
}
