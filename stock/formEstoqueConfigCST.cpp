/*
 * Edits the fiscal defaults of the row current in dmEST->cdsCST and adds the button that opens
 * this dialog to the register grid of that dataset. The boxes are bound straight to the shared
 * dataset, so there is no copying back: opening puts the row in edit, confirming posts it, and
 * cancelling or closing in another way discards it. The button is hooked in during static
 * initialisation, so no other code has to call this unit for it to appear.
 */
#include "stock/formEstoqueConfigCST.h"

#include "framework/MenuPrincipal.h"
#include "framework/formCadGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmEST.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

TformEstoqueConfigCST::TformEstoqueConfigCST(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueConfigCST"));
    DataSet* cst = dmEST->cdsCST;
    setWindowTitle(QStringLiteral("Configuração CST: ") + cst->FieldByName(QStringLiteral("DESCRICAO")).AsString());
    // The lookup lists are opened before the boxes are bound to them. A list that is already open
    // is left as it is, because other windows share these datasets.
    for (DataSet* lista : {dmEST->cdsAliquota, dmEST->cdsCFOP})
        if (!lista->Active()) lista->Open();
    auto* layout = new QVBoxLayout(this);
    // Builds one form row with two boxes on the same field. Both store CODCFOP and differ only in
    // the column they display, so a choice in either writes the same key: for
    // "CFOP_ENTRADA_DENTRO", picking by number or by nature fills that one field. The box pointers
    // are taken by reference because the members get their value here.
    auto par = [&](QFormLayout* f, const QString& rotulo, const char* campo, DBLookupComboBox*& numero, DBLookupComboBox*& natureza,
                   const char* nomeNumero, const char* nomeNatureza) {
        numero = Nomeado(new DBLookupComboBox(this), nomeNumero);
        natureza = Nomeado(new DBLookupComboBox(this), nomeNatureza);
        numero->setLista(dmEST->cdsCFOP, QStringLiteral("CODCFOP"), QStringLiteral("CFOP"));
        natureza->setLista(dmEST->cdsCFOP, QStringLiteral("CODCFOP"), QStringLiteral("NATUREZA"));
        numero->setCampo(cst, QLatin1String(campo));
        natureza->setCampo(cst, QLatin1String(campo));
        numero->setMaximumWidth(90);
        auto* linha = new QHBoxLayout;
        linha->addWidget(numero);
        linha->addWidget(natureza, 1);
        f->addRow(rotulo, linha);
    };
    auto* gbEntrada = new QGroupBox(QStringLiteral("Nota Fiscal de Entrada"), this);
    auto* fe = new QFormLayout(gbEntrada);
    par(fe, QStringLiteral("Natureza da Operação - Dentro Estado"), "CFOP_ENTRADA_DENTRO", dblEntradaDentro, dblEntradaDentroNat,
        "dblEntradaDentro", "dblEntradaDentroNat");
    par(fe, QStringLiteral("Natureza da Operação - Fora Estado"), "CFOP_ENTRADA_FORA", dblEntradaFora, dblEntradaForaNat, "dblEntradaFora",
        "dblEntradaForaNat");
    dblAliquota = Nomeado(new DBLookupComboBox(this), "dblAliquota");
    dblAliquota->setLista(dmEST->cdsAliquota, QStringLiteral("CODALIQUOTA"), QStringLiteral("NOME"));
    dblAliquota->setCampo(cst, QStringLiteral("CODALIQUOTA_COMPRA"));
    fe->addRow(QStringLiteral("Alíquota padrão para compra"), dblAliquota);
    layout->addWidget(gbEntrada);
    auto* gbSaida = new QGroupBox(QStringLiteral("Nota Fiscal de Saída"), this);
    auto* fs = new QFormLayout(gbSaida);
    par(fs, QStringLiteral("Natureza da Operação - Dentro Estado"), "CFOP_SAIDA_DENTRO", dblSaidaDentro, dblSaidaDentroNat, "dblSaidaDentro",
        "dblSaidaDentroNat");
    par(fs, QStringLiteral("Natureza da Operação - Fora Estado"), "CFOP_SAIDA_FORA", dblSaidaFora, dblSaidaForaNat, "dblSaidaFora",
        "dblSaidaForaNat");
    layout->addWidget(gbSaida);
    auto* botoes = new QHBoxLayout;
    sbCfop = Nomeado(new QPushButton(QStringLiteral("Códigos Fiscais"), this), "sbCfop");
    sbCadAliquota = Nomeado(new QPushButton(QStringLiteral("Alíquotas"), this), "sbCadAliquota");
    BitBtn1 = Nomeado(new QPushButton(QStringLiteral("&Confirmar"), this), "BitBtn1");
    BitBtn2 = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "BitBtn2");
    // Push buttons in a QDialog are auto-default, so Enter in a box would press one of them.
    // Turning this off leaves Enter to EnterComoTab below.
    for (QPushButton* b : {sbCfop, sbCadAliquota, BitBtn1, BitBtn2}) b->setAutoDefault(false);
    botoes->addWidget(sbCfop);
    botoes->addWidget(sbCadAliquota);
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    layout->addLayout(botoes);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn2Click(); }); });
    connect(sbCfop, &QPushButton::clicked, this, [] { ExecutaAcao([] { MenuPrincipal::Executa(QStringLiteral("actCadCodigoFiscal")); }); });
    connect(sbCadAliquota, &QPushButton::clicked, this,
            [] { ExecutaAcao([] { MenuPrincipal::Executa(QStringLiteral("actCadAliquotaExecute")); }); });
    EnterComoTab(this);
    // With no row there is nothing to edit; BitBtn1Click then finds no pending edit and simply
    // closes.
    if (!cst->IsEmpty()) cst->Edit();
}

void TformEstoqueConfigCST::BitBtn1Click()
{
    DataSet* cst = dmEST->cdsCST;
    // Post must come before accept(): an exception thrown here skips the closing.
    if (cst->emEdicao()) cst->Post();   // applied at once; a refusal is told and keeps the window open
    accept();
}

void TformEstoqueConfigCST::BitBtn2Click()
{
    // The call below is qualified on purpose. The virtual reject() of this class leads back to
    // this method, so an unqualified call would recurse without end.
    if (dmEST->cdsCST->emEdicao()) dmEST->cdsCST->Cancel();
    QDialog::reject();
}

// QDialog sends Escape and the window's close button through reject(), so these also cancel the
// pending edit instead of leaving the shared row in edit.
void TformEstoqueConfigCST::reject() { BitBtn2Click(); }

namespace {

// The tax-situation register grid shows "Configuração" for the selected situation.
const bool registrado = [] {
    TformCadGrid::registraAjuste(QStringLiteral("cdsCST"), [](TformCadGrid& janela, DataSet& ds) {
        auto* b = Nomeado(new QPushButton(QStringLiteral("Configuração"), janela.pnlExtra), "sbConfigCST");
        janela.pnlExtra->layout()->addWidget(b);
        // The grid window is the context object of the connection, so the click handler goes away
        // with it and the captured reference to it is not used afterwards. The dataset must live
        // at least as long as that window.
        QObject::connect(b, &QPushButton::clicked, &janela, [&janela, &ds] {
            ExecutaAcao([&janela, &ds] {
                // The dialog reads DESCRICAO from the current row in its constructor, so it needs
                // an open dataset with at least one row.
                if (!ds.Active() || ds.IsEmpty()) return;
                AbreFormModal<TformEstoqueConfigCST>(&janela);
            });
        });
    });
    return true;
}();

} // namespace
