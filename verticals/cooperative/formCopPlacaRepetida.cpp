/*
 * Finds the vehicles that already carry a typed plate and lists them in a small window.
 * PlacasRepetidas runs the query and returns plain rows; the dialog takes a ready list and makes
 * no query of its own, so the search has to come first. The window closes through reject alone, so
 * its result carries no choice.
 */
#include "verticals/cooperative/formCopPlacaRepetida.h"

#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "verticals/cooperative/ListasCooperativa.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Cooperativa {

QList<PlacaRepetida> PlacasRepetidas(const QString& placa, int codVeiculo)
{
    // The query compares plates by equality, so the text is brought to one form first: " abc-1d23
    // " becomes "ABC1D23". Blank text or a lone hyphen ends up empty and gives an empty list
    // without a query.
    QString digitada = placa.trimmed().toUpper();
    digitada.remove(QLatin1Char('-'));
    QList<PlacaRepetida> r;
    if (digitada.isEmpty()) return r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT V.PLACA, V.NOME, V.MODELO, V.MARCA, V.DTADESAO, V.DTSAIDA FROM VW_VEICULO V "
                                                "WHERE V.PLACA = ? AND V.CODVEICULO <> ? AND V.DTSAIDA IS NULL ORDER BY V.NOME"),
                                 {digitada, codVeiculo});
    while (q.next())
        r << PlacaRepetida{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                           q.value(3).toString().trimmed(), q.value(4).toDate(), q.value(5).toDate()};
    return r;
}

} // namespace Cooperativa

TformCopPlacaRepetida::TformCopPlacaRepetida(QWidget* owner, const QList<Cooperativa::PlacaRepetida>& placas) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCopPlacaRepetida"));
    setWindowTitle(QStringLiteral("Placas Repetidas"));
    auto* v = new QVBoxLayout(this);
    grdPlacas = Cooperativa::NovaGrade(this, "grdPlacas",
                          {QStringLiteral("PLACA"), QStringLiteral("NOME"), QStringLiteral("MODELO"), QStringLiteral("MARCA"), QStringLiteral("DT.ADESAO"),
                           QStringLiteral("DT.SAIDA")});
    // A null date in the row arrives as an invalid QDate and is shown as an empty cell.
    auto data = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    // The rows must exist before setItem, which ignores cells outside the table.
    grdPlacas->setRowCount(int(placas.size()));
    for (int i = 0; i < placas.size(); ++i) {
        const Cooperativa::PlacaRepetida& p = placas[i];
        const QStringList celulas = {p.placa, p.associado, p.modelo, p.marca, data(p.adesao), data(p.saida)};
        for (int c = 0; c < celulas.size(); ++c) grdPlacas->setItem(i, c, new QTableWidgetItem(celulas[c]));
    }
    v->addWidget(grdPlacas, 1);
    auto* b = new QHBoxLayout;
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    btnFechar->setAutoDefault(false);
    b->addStretch();
    b->addWidget(btnFechar);
    v->addLayout(b);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(700, 300);
}
