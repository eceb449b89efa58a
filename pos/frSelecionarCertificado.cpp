/*
 * Shows a list of certificates in a read-only grid and keeps the serial number of the one the
 * operator picks. The constructor builds the whole window and fills the grid; the OK button and a
 * double click both end in confirma, which copies the serial number from the selected row and
 * closes the dialog as accepted. Cancelling leaves the serial number empty, so the caller can tell
 * a choice from a refusal by either result.
 */
#include "pos/frSelecionarCertificado.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Ecf {

TfrSelecionarCertificado::TfrSelecionarCertificado(const QList<CertificadoDoRepositorio>& certificados, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frSelecionarCertificado"));
    setWindowTitle(QStringLiteral("Selecione o Certificado"));
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setColumnCount(5);
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Num.Série"), QStringLiteral("Razão Social"), QStringLiteral("CNPJ"),
                                            QStringLiteral("Validade"), QStringLiteral("Certificadora")});
    const int larguras[] = {220, 250, 120, 80, 150};
    for (int c = 0; c < 5; ++c) StringGrid1->setColumnWidth(c, larguras[c]);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const CertificadoDoRepositorio& c : certificados) {
        // Skipped certificates make grid rows and list positions differ, so a row number must not
        // be used as an index into the list.
        if (c.cnpj.isEmpty()) continue;
        const int l = StringGrid1->rowCount();
        StringGrid1->insertRow(l);
        const QStringList textos = {c.numeroSerie, c.razaoSocial, c.cnpj, c.validade.toString(QStringLiteral("dd/MM/yyyy")),
                                    c.certificadora};
        // The texts follow the order of the headers; confirma relies on the serial number being in
        // column 0.
        for (int col = 0; col < textos.size(); ++col) StringGrid1->setItem(l, col, new QTableWidgetItem(textos[col]));
    }
    // With the first row selected and OK as the default button, Enter alone accepts the first
    // certificate.
    if (StringGrid1->rowCount() > 0) StringGrid1->selectRow(0);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(StringGrid1);
    l->addLayout(botoes);
    resize(860, 300);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrSelecionarCertificado::confirma);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &TfrSelecionarCertificado::confirma);
}

void TfrSelecionarCertificado::confirma()
{
    const int l = StringGrid1->currentRow();
    // An empty grid has no current row (-1); the dialog then stays open and only cancelling closes
    // it.
    if (l < 0) return;
    m_serie = StringGrid1->item(l, 0)->text();
    accept();
}

} // namespace Ecf
