/*
 * Builds the totals row once in the constructor and afterwards only rewrites its texts, visibility
 * and captions. Amounts come in as ready figures and pass through one pair of formatting helpers;
 * nothing is added up or read back here. A caption is tied to its box by the label's buddy, and
 * that link is what later finds a caption to rename or hide. The goods and consumption boxes share
 * one grid cell and one caption, so showing one means hiding the other.
 */
#include "sales/formVendaTotais.h"

#include "platform/core/Formatacao.h"
#include "sales/ComponentesVenda.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QString valorTotal(Currency v) { return FormataFloat(QStringLiteral("#,##0.00"), v); }
// Two decimals at least and four at most: 12.5 shows as 12.50, while 3.3333 keeps its four.
QString percentualTotal(double p) { return FormataFloat(QStringLiteral("#0.00##"), p); }

QLineEdit* caixaTotal(QWidget* dono, const char* nome, int largura)
{
    QLineEdit* e = CaixaVenda(dono, nome, largura);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

TpnTotaisNota::TpnTotaisNota(QWidget* dono) : QWidget(dono)
{
    setObjectName(QStringLiteral("pnTotais"));
    // Each caption over its box, so the row fits the window's width.
    auto* tl = new QGridLayout(this);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setVerticalSpacing(0);
    tl->setColumnStretch(0, 1);   // the totals stand to the right
    int coluna = 0;
    // The column advances before it is used, so the first pair lands in column 1 and column 0
    // stays empty to take the stretch.
    auto total = [&](const QString& texto, QLineEdit* e) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(e);
        ++coluna;
        tl->addWidget(l, 0, coluna);
        tl->addWidget(e, 1, coluna);
        return l;
    };
    dbeTotalMercadorias = caixaTotal(this, "dbeTotalMercadorias", 100);
    dbeTotalMercadorias->setReadOnly(true);
    dbeDescPerc = caixaTotal(this, "dbeDescPerc", 80);
    dbeDesconto = caixaTotal(this, "dbeDesconto", 90);
    dbeAcrescimo = caixaTotal(this, "dbeAcrescimo", 90);
    dbeTotalNota = caixaTotal(this, "dbeTotalNota", 110);
    dbeTotalNota->setReadOnly(true);
    dbeTotalConsumo = caixaTotal(this, "dbeTotalConsumo", 100);
    dbeTotalConsumo->setReadOnly(true);
    m_rotuloTotal = total(QStringLiteral("Total Peças:"), dbeTotalMercadorias);
    // Must follow the first total() call directly: coluna is still 1 here, which puts this box in
    // the goods total's cell. It gets no label of its own.
    tl->addWidget(dbeTotalConsumo, 1, coluna);
    dbeTotalConsumo->setVisible(false);
    total(QStringLiteral("Desconto (%):"), dbeDescPerc);
    total(QStringLiteral("Valor do Desconto:"), dbeDesconto);
    total(QStringLiteral("Acréscimo:"), dbeAcrescimo);
    total(QStringLiteral("Total da Nota:"), dbeTotalNota);
    QFont negrito = dbeTotalNota->font();
    negrito.setBold(true);
    dbeTotalNota->setFont(negrito);
}

// Hidden labels are found too. Null when no label has the box as buddy, as for whichever of the
// goods and consumption boxes is not being shown.
QLabel* TpnTotaisNota::rotulo(QWidget* caixa) const
{
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == caixa) return l;
    return nullptr;
}

void TpnTotaisNota::mostra(const TotaisNotaVenda& t)
{
    dbeTotalMercadorias->setText(valorTotal(t.mercadorias));
    mostraDesconto(t.percentual, t.desconto);
    dbeAcrescimo->setText(valorTotal(t.acrescimo));
    dbeTotalNota->setText(valorTotal(t.nota));
    for (QLineEdit* e : {dbeDescPerc, dbeDesconto, dbeAcrescimo}) e->setModified(false);
}

void TpnTotaisNota::mostraDesconto(double p, Currency desconto)
{
    dbeDescPerc->setText(percentualTotal(p));
    dbeDesconto->setText(valorTotal(desconto));
}

void TpnTotaisNota::propoeDesconto(Currency desconto) { dbeDesconto->setText(valorTotal(desconto)); }

void TpnTotaisNota::mostraConsumo(bool consumo, Currency valorConsumo)
{
    dbeTotalMercadorias->setVisible(!consumo);
    dbeTotalConsumo->setVisible(consumo);
    // Set only when they change: a label given its text or buddy again lays the window out again.
    if (m_rotuloTotal->buddy() != (consumo ? dbeTotalConsumo : dbeTotalMercadorias)) {
        m_rotuloTotal->setText(consumo ? QStringLiteral("Total Mat.Consumo:") : QStringLiteral("Total Peças:"));
        m_rotuloTotal->setBuddy(consumo ? dbeTotalConsumo : dbeTotalMercadorias);
    }
    dbeTotalConsumo->setText(valorTotal(valorConsumo));
}

// Works one way: a false argument leaves things as they are and does not bring back what an
// earlier call hid. With both true, the value box is renamed first and then hidden along with its
// caption.
void TpnTotaisNota::aplicaParametros(bool semPercentual, bool semDesconto)
{
    if (semPercentual) {
        dbeDescPerc->setVisible(false);
        if (QLabel* l = rotulo(dbeDescPerc)) l->setVisible(false);
        if (QLabel* l = rotulo(dbeDesconto)) l->setText(QStringLiteral("Total do desconto"));
        dbeDesconto->setFixedWidth(119);
    }
    if (semDesconto) {
        for (QLineEdit* e : {dbeDescPerc, dbeDesconto}) {
            e->setVisible(false);
            if (QLabel* l = rotulo(e)) l->setVisible(false);
        }
    }
}
