/*
 * Lets the user choose between a delivery and an assembly report, a date range and, for assembly,
 * one employee, then prints the matching list. The constructor builds the fields and ties the
 * employee list to the report type; imprime reads the fields when the button is clicked, asks
 * EntregasAgendadas for the rows and passes them on as text to ImprimeLista. The window itself
 * keeps no rows between prints.
 */
#include "verticals/fleet/formAgendamentoEntregaMontagem.h"

#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/fleet/ComponentesFrota.h"
#include "verticals/fleet/EntregasAgendadas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace ComponentesFrota;

TformAgendamentoEntregaMontagem::TformAgendamentoEntregaMontagem(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formAgendamentoEntregaMontagem"));
    setWindowTitle(QStringLiteral("Agendamento de Entrega/Montagem"));
    auto* v = new QVBoxLayout(this);
    auto* tipo = new QGroupBox(QStringLiteral("Tipo de Relatório"), this);
    auto* ht = new QHBoxLayout(tipo);
    rbEntrega = Nomeado(new QRadioButton(QStringLiteral("Entrega"), tipo), "rbEntrega");
    rbMontagem = Nomeado(new QRadioButton(QStringLiteral("Montagem"), tipo), "rbMontagem");
    // Checked before the toggled handler is connected; the employee list therefore starts empty
    // and disabled, as it should be for a delivery.
    rbEntrega->setChecked(true);
    ht->addWidget(rbEntrega);
    ht->addWidget(rbMontagem);
    v->addWidget(tipo);
    auto* f = new QFormLayout;
    cbMontador = Nomeado(new QComboBox(this), "cbMontador");
    cbMontador->setEnabled(false);
    dtInicial = Data(this, "dtInicial");
    dtFinal = Data(this, "dtFinal");
    f->addRow(QStringLiteral("Funcionário (Montador)"), cbMontador);
    f->addRow(QStringLiteral("Dt.Inicial"), dtInicial);
    f->addRow(QStringLiteral("Dt.Final"), dtFinal);
    v->addLayout(f);
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir"));
    v->addWidget(btnImprimir, 0, Qt::AlignRight);
    dtInicial->setDate(QDate::currentDate());   // the workstation's day
    dtFinal->setDate(QDate::currentDate());
    connect(rbMontagem, &QRadioButton::toggled, this, [this](bool montagem) {
        ExecutaAcao([this, montagem] {
            // Emptied on each switch, so choosing assembly again reloads the employees without
            // duplicates and the earlier choice is lost. Going back to delivery leaves the list
            // empty and disabled.
            cbMontador->clear();
            if (montagem) {
                cbMontador->addItem(QString(), 0);
                QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL "
                                                            "AND APELIDO IS NOT NULL ORDER BY APELIDO"));
                while (q.next()) cbMontador->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
            }
            cbMontador->setEnabled(montagem);
        });
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { imprime(); }); });
    EnterComoTab(this);
    resize(330, 230);
}

void TformAgendamentoEntregaMontagem::imprime()
{
    const bool montagem = rbMontagem->isChecked();
    // Index 0 is the blank item and -1 means no item; both give an empty name. Otherwise the name
    // shown is the filter, not the key stored with the item.
    const QString apelido = montagem && cbMontador->currentIndex() > 0 ? cbMontador->currentText() : QString();
    QList<QStringList> linhas;
    for (const EntregasAgendadas::Linha& l : EntregasAgendadas::Lista(montagem, dtInicial->date(), dtFinal->date(), apelido))
        linhas << QStringList{l.numero, l.emissao.toString(QStringLiteral("dd/MM/yyyy")), l.cliente, l.mercadoria, l.montador, l.clienteLevou,
                              QString::number(l.volumes)};
    // The seven columns follow the order of the cells above. The last argument is the moment of
    // printing, taken from the workstation's clock.
    ImprimeLista(EntregasAgendadas::Titulo(montagem, dtInicial->date(), dtFinal->date()), QString(),
                 {{"N.Venda", 18}, {"Dt.Venda", 20}, {"Cliente", 45}, {"Mercadoria", 50}, {"Montador", 22}, {"Cliente Levou", 20}, {"Volume", 15, true}},
                 linhas, {}, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}
