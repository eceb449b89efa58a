/*
 * Shows one member's pending apportionment instalments in a grid with their total. A search always
 * ends on the member selected in the combo: a typed plate is first turned into a member id, that
 * member is selected, and the member search then runs as if its own button had been clicked. The
 * rows come from RateiosPendentes and are only formatted and added up here. Until a search gets a
 * valid member, the grid and the total keep what they last showed.
 */
#include "verticals/cooperative/formCopRateioPendente.h"

#include "framework/Parametros.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/ForaRateio.h"
#include "verticals/cooperative/ListasCooperativa.h"
#include "verticals/cooperative/Rateio.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Cooperativa;

TformCopRateioPendente::TformCopRateioPendente(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCopRateioPendente"));
    setWindowTitle(QStringLiteral("Rateios Pendentes"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QHBoxLayout;
    auto* lblPlaca = new QLabel(QStringLiteral("Placa:"), this);
    edtPlaca = Nomeado(new QLineEdit(this), "edtPlaca");
    edtPlaca->setMaxLength(8);
    btnFiltrarPlaca = Nomeado(new QPushButton(QStringLiteral("&Filtrar Placa"), this), "btnFiltrarPlaca");
    cbCliente = Nomeado(new QComboBox(this), "cbCliente");
    btnFiltrarCliente = Nomeado(new QPushButton(QStringLiteral("&Filtrar Cliente"), this), "btnFiltrarCliente");
    f->addWidget(lblPlaca);
    f->addWidget(edtPlaca);
    f->addWidget(btnFiltrarPlaca);
    f->addWidget(new QLabel(QStringLiteral("Cliente"), this));
    f->addWidget(cbCliente, 1);
    f->addWidget(btnFiltrarCliente);
    v->addLayout(f);
    grdPendentes = NovaGrade(this, "grdPendentes",
                             {QStringLiteral("Nº Sinistro"), QStringLiteral("Nº Parc."), QStringLiteral("Dt.Emissão"), QStringLiteral("Vencimento"),
                              QStringLiteral("Vlr.Parcela"), QStringLiteral("Placa"), QStringLiteral("Cotas Cliente"), QStringLiteral("Valor Cliente"),
                              QStringLiteral("Valor")});
    v->addWidget(grdPendentes, 1);
    auto* b = new QHBoxLayout;
    lblTotal = Nomeado(new QLabel(QStringLiteral("Total:"), this), "lblTotal");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    b->addWidget(lblTotal);
    b->addStretch();
    b->addWidget(btnFechar);
    v->addLayout(b);
    // Buttons in a QDialog are auto-default, so Enter in a field would press one of them. The loop
    // has to come after the last button is created, because findChildren sees only children that
    // already exist.
    for (QPushButton* p : findChildren<QPushButton*>()) p->setAutoDefault(false);
    EnterComoTab(this);
    connect(btnFiltrarPlaca, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFiltrarPlacaClick(); }); });
    connect(btnFiltrarCliente, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFiltrarClienteClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 480);
    ExecutaAcao([this, lblPlaca] {
        // With CP_TIPO equal to "A" the plate label, field and button disappear together and the
        // member combo is the one way left to search.
        if (PegaParametro(QStringLiteral("CP_TIPO")).Igual(QStringLiteral("A")))
            for (QWidget* w : std::initializer_list<QWidget*>{edtPlaca, lblPlaca, btnFiltrarPlaca}) w->hide();
        PreencheAssociados(cbCliente, 0);
    });
}

void TformCopRateioPendente::btnFiltrarPlacaClick()
{
    if (edtPlaca->text().trimmed().isEmpty()) return;
    const int membro = AssociadoDaPlaca(edtPlaca->text());
    if (membro <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Placa não encontrada!"));
        edtPlaca->setFocus();
        return;
    }
    // findData returns -1 for a member that is not in the combo, and max turns that into entry 0,
    // so the combo does not end up with no selection. A member at index 5 gives 5.
    cbCliente->setCurrentIndex(std::max(0, cbCliente->findData(membro)));
    btnFiltrarClienteClick();
}

void TformCopRateioPendente::btnFiltrarClienteClick()
{
    const int membro = cbCliente->currentData().toInt();
    // An empty combo has no current data, which converts to 0 and also stops here.
    if (membro <= 0) return;
    const QList<RateioPendente> l = RateiosPendentes(membro);
    // The new row count drops surplus rows of a longer earlier result. An empty result clears the
    // grid and still rewrites the total below.
    grdPendentes->setRowCount(int(l.size()));
    Currency total;
    for (int i = 0; i < l.size(); ++i) {
        const RateioPendente& p = l[i];
        // The total adds the last column, not the instalment value or the member's whole share.
        total += p.valor;
        // The nine texts follow the order of the headings given to NovaGrade. The number is padded
        // to six digits, so 42 shows as 000042.
        const QStringList c = {QString::number(p.numero).rightJustified(6, QLatin1Char('0')), QString::number(p.parcela),
                               p.emissao.toString(QStringLiteral("dd/MM/yyyy")), p.vencimento.toString(QStringLiteral("dd/MM/yyyy")),
                               p.valorParcela.formatado(2, true), p.placa, p.cotasCliente.formatado(2, false), p.valorCliente.formatado(2, true),
                               p.valor.formatado(2, true)};
        for (int k = 0; k < c.size(); ++k) grdPendentes->setItem(i, k, new QTableWidgetItem(c[k]));
    }
    grdPendentes->resizeColumnsToContents();
    lblTotal->setText(QStringLiteral("Total: R$ ") + total.formatado(2, true));
}
