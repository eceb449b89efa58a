/*
 * Lets the user pick one product from the rows held in dmEST->cdsCodigoPadrao; it runs no query of
 * its own, so those rows have to be loaded beforehand. The answer goes back through the same data
 * set: confirming stores the current row's CODIGO in its Tag and accepts, while cancelling rejects
 * and leaves Tag alone. Each rolou signal from the data set refreshes the two read-only boxes
 * below the grid.
 */
#include "stock/formEstoqueCodigoSemelhante.h"

#include "framework/Parametros.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "stock/dmEST.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TformEstoqueCodigoSemelhante::TformEstoqueCodigoSemelhante(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueCodigoSemelhante"));
    setWindowTitle(QStringLiteral("Mercadorias com códigos semelhantes"));
    DataSet* lista = dmEST->cdsCodigoPadrao;
    const struct {
        const char* campo;
        const char* rotulo;
    } colunas[] = {{"PREFIXO", "Prefixo"},       {"CODIGO_PADRAO", "Código Padrão"}, {"SUFIXO", "Sufixo"},
                   {"UNIDADE", "Und"},           {"SALDOGRADE", "Sld.Grade"},       {"FABRICANTE", "Fabricante"},
                   {"LOCALIZACAO", "Localização"}, {"PRECOCUSTO", "Preço de Custo"}, {"PRECOCOMPRA", "Preço de Compra"}};
    // The titles are set on the shared data set's own fields, so they outlast this dialog. A field
    // the data set lacks is skipped, and fromUtf8 keeps the accented letters intact.
    for (const auto& c : colunas)
        if (Campo* f = lista->FindField(QLatin1String(c.campo))) f->setDisplayLabel(QString::fromUtf8(c.rotulo));
    const bool prefixoSufixo = PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado();
    const bool referencia = PegaParametro(QStringLiteral("ES_COD_PADRAO_NF")).Inteiro() > 0;
    // The list's own columns only (the view carries every column of the product).
    QStringList campos{QStringLiteral("CODIGO")};
    // Optional columns are appended in place, so PREFIXO and SUFIXO enclose CODIGO_PADRAO. With
    // both parameters off the list has 9 names; with both on it has 12.
    if (prefixoSufixo) campos << QStringLiteral("PREFIXO");
    campos << QStringLiteral("CODIGO_PADRAO");
    if (prefixoSufixo) campos << QStringLiteral("SUFIXO");
    if (referencia) campos << QStringLiteral("REFERENCIA");
    for (const char* nome : {"DESCRICAO", "UNIDADE", "SALDO", "SALDOGRADE", "PRECOF6", "FABRICANTE", "LOCALIZACAO"})
        campos << QLatin1String(nome);

    dbgMercadorias = new DBGrid(this);
    dbgMercadorias->setObjectName(QStringLiteral("dbgMercadorias"));
    dbgMercadorias->setDataSet(lista);
    dbgMercadorias->modelo()->defineColunas(campos);
    dbgMercadorias->defineLargura(QStringLiteral("DESCRICAO"), 320);
    dbgMercadorias->defineLargura(QStringLiteral("CODIGO_PADRAO"), 120);   // a bar code
    edtAplicacao = new QLineEdit(this);
    edtAplicacao->setReadOnly(true);
    edtPV = new QLineEdit(this);
    edtPV->setReadOnly(true);
    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    // Passing this as context ends the connection when the dialog is destroyed; otherwise the
    // shared data set could call into a dead object.
    connect(lista, &DataSet::rolou, this, [this] { mostraLinha(); });

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Aplicação:"), this));
    rodape->addWidget(edtAplicacao, 1);
    rodape->addWidget(new QLabel(QStringLiteral("PV:"), this));
    rodape->addWidget(edtPV);
    rodape->addWidget(btnConfirmar);
    rodape->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgMercadorias, 1);
    layout->addLayout(rodape);
    resize(760, 360);
    // No scroll has happened yet, so the boxes are filled once by hand for the row already
    // current.
    mostraLinha();
}

// On a closed or empty list it returns early, and the boxes keep their previous text.
void TformEstoqueCodigoSemelhante::mostraLinha()
{
    DataSet* lista = dmEST->cdsCodigoPadrao;
    if (!lista->Active() || lista->IsEmpty()) return;
    edtAplicacao->setText(lista->FieldByName(QStringLiteral("APLICACAO")).AsString());
    edtPV->setText(lista->FieldByName(QStringLiteral("PRECOF6")).AsString());
}

void TformEstoqueCodigoSemelhante::btnConfirmarClick()
{
    DataSet* lista = dmEST->cdsCodigoPadrao;
    // Without a current row Tag keeps its earlier value, and the dialog is still accepted.
    if (lista->Active() && !lista->IsEmpty()) lista->Tag = int(lista->FieldByName(QStringLiteral("CODIGO")).AsInteger());
    accept();
}

void TformEstoqueCodigoSemelhante::btnCancelarClick() { reject(); }

void TformEstoqueCodigoSemelhante::keyPressEvent(QKeyEvent* e)
{
    // Return and the keypad Enter are separate keys in Qt. Returning here keeps QDialog from also
    // handling them through its default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        btnConfirmarClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        btnCancelarClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
