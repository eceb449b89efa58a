/*
 * Removes or reprices the one sale item that the sale screen has marked as clicked. Each window
 * copies that item's id from the screen's lblItemExcluido when it is built and moves the shared
 * item dataset to it to show its data. Confirming writes inside Gravando, which returns the sale's
 * new total, and depoisDaGravacao then passes that total to the screen and reloads its items. Both
 * windows keep a reference to the sale screen, so it must outlive them.
 */
#include "pos/formItemCupom.h"

#include "framework/TrataErro.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "pos/Gravando.h"
#include "pos/dmECF2.h"
#include "pos/formPrincipal.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Ecf {

namespace {

// Holds a value in an invisible label: the dialogs keep the item's id there as text and convert it
// back with toInt when confirming.
QLabel* oculto(QWidget* pai, const char* nome, const QString& texto)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    l->setVisible(false);
    return l;
}

// The grid row (1-based) of the item the operator clicked.
int ordemDoItem()
{
    // This reads the dataset's current position and does no search, so localizaItem has to come
    // first for the number to be that of the clicked item. A closed dataset gives 0.
    DataSet* itens = dmECF2->cdsENS_ITENSMOVIMENTO;
    return itens->Active() ? itens->RecNo() : 0;
}

bool localizaItem(TformPrincipal& tela)
{
    DataSet* itens = dmECF2->cdsENS_ITENSMOVIMENTO;
    // Moves the cursor of a dataset shared with the sale screen. An empty or non-numeric label
    // converts to id 0, and a closed dataset returns false without a search.
    return itens->Active() && itens->Locate(QStringLiteral("ID_ITENSMOVIMENTO"), tela.lblItemExcluido->text().toInt());
}

// Common end of both operations. It runs after the write, so the reloaded rows and the total shown
// both reflect what was stored.
void depoisDaGravacao(TformPrincipal& tela, Currency total)
{
    tela.MostraTotalCupom(total);
    tela.RecarregaItens();
}

} // namespace

TformDeletarItemCupom::TformDeletarItemCupom(TformPrincipal& tela, QWidget* parent) : QDialog(parent), m_tela(tela)
{
    setObjectName(QStringLiteral("formDeletarItemCupom"));
    setWindowTitle(QStringLiteral("Deletar item do cupom"));
    setMinimumWidth(320);
    auto* raiz = new QVBoxLayout(this);
    lblID_ITENSMOVIMENTO_DELETADO = oculto(this, "lblID_ITENSMOVIMENTO_DELETADO", tela.lblItemExcluido->text());
    raiz->addWidget(lblID_ITENSMOVIMENTO_DELETADO);
    auto* form = new QFormLayout;
    editNumeroItem = new QLineEdit(this);
    editNumeroItem->setObjectName(QStringLiteral("editNumeroItem"));
    editNumeroItem->setMaxLength(3);
    // It shows which line goes (the one clicked in the list); a number typed here would not be it.
    editNumeroItem->setReadOnly(true);
    editNumeroItem->setFocusPolicy(Qt::NoFocus);
    // Called for its effect on the cursor: the row number in the next line is read from wherever
    // it stands.
    localizaItem(tela);
    editNumeroItem->setText(QString::number(ordemDoItem()));
    form->addRow(QStringLiteral("Índice do Relatório:"), editNumeroItem);
    raiz->addLayout(form);
    auto* botoes = new QHBoxLayout;
    btnConfirmar = new QPushButton(QStringLiteral("OK"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TformDeletarItemCupom::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Keys other than Escape keep QDialog's behaviour, so Enter can press a button here, unlike in
    // the payment window.
    QDialog::keyPressEvent(e);
}

void TformDeletarItemCupom::btnConfirmarClick()
{
    // The id is the one copied at construction, so the removal concerns the item shown when the
    // window opened, whatever the screen's label holds by now.
    const int idItem = lblID_ITENSMOVIMENTO_DELETADO->text().toInt();
    // If the removal throws, none of the following lines run: the screen keeps its total and its
    // marked item, and the window stays open.
    const Currency total = Gravando([&] { return ExcluiItem(idItem, m_tela.IdMovimento()); });
    depoisDaGravacao(m_tela, total);
    // The removed item can no longer be the one the next operation acts on.
    m_tela.lblItemExcluido->clear();
    accept();
}

TformDescontoAcrecimoItem::TformDescontoAcrecimoItem(TformPrincipal& tela, bool acrescimo, QWidget* parent)
    : QDialog(parent), m_tela(tela)
{
    setObjectName(QStringLiteral("formDescontoAcrecimoItem"));
    setWindowTitle(QStringLiteral("Desconto/Acrecimo Item"));
    setMinimumWidth(360);
    auto* raiz = new QVBoxLayout(this);
    lblID_ITENSMOVIMENTO = oculto(this, "lblID_ITENSMOVIMENTO", tela.lblItemExcluido->text());
    QString descricao;
    Currency unitario;
    // When the item is not found the window still opens, with an empty description and a unit
    // price of zero.
    if (localizaItem(tela)) {
        DataSet* itens = dmECF2->cdsENS_ITENSMOVIMENTO;
        descricao = itens->FieldByName(QStringLiteral("DESCRICAO")).AsString();
        unitario = itens->FieldByName(QStringLiteral("VALORMERCADORIA")).AsCurrency();
    }
    // The exact price is kept because the label below shows two decimals only: 3,4567 appears as
    // 3,46, yet the adjustment is worked out from 3,4567.
    m_unitario = unitario;
    // Depends on the search above having placed the cursor.
    lblOrdemItem = oculto(this, "lblOrdemItem", QString::number(ordemDoItem()));
    raiz->addWidget(lblID_ITENSMOVIMENTO);
    raiz->addWidget(lblOrdemItem);
    lblNomeMercadoria = new QLabel(descricao, this);
    lblNomeMercadoria->setObjectName(QStringLiteral("lblNomeMercadoria"));
    lblValorMercadoria = new QLabel(FormataFloat(QStringLiteral("###.00"), unitario), this);
    lblValorMercadoria->setObjectName(QStringLiteral("lblValorMercadoria"));
    auto* dados = new QFormLayout;
    dados->addRow(QStringLiteral("Produto:"), lblNomeMercadoria);
    dados->addRow(QStringLiteral("Valor unitário R$:"), lblValorMercadoria);
    raiz->addLayout(dados);

    auto* tipos = new QHBoxLayout;
    rbAcrecimo = new QRadioButton(QStringLiteral("Acréscimo"), this);
    rbAcrecimo->setObjectName(QStringLiteral("rbAcrecimo"));
    rbDesconto = new QRadioButton(QStringLiteral("Desconto"), this);
    rbDesconto->setObjectName(QStringLiteral("rbDesconto"));
    // Two groups are needed because the four radio buttons share one parent; without them,
    // checking "Percentual" would uncheck the choice between surcharge and discount.
    auto* grupoTipo = new QButtonGroup(this);
    grupoTipo->addButton(rbAcrecimo);
    grupoTipo->addButton(rbDesconto);
    (acrescimo ? rbAcrecimo : rbDesconto)->setChecked(true);
    tipos->addWidget(rbAcrecimo);
    tipos->addWidget(rbDesconto);
    tipos->addStretch(1);
    raiz->addLayout(tipos);
    auto* formas = new QHBoxLayout;
    rbPercentual = new QRadioButton(QStringLiteral("Percentual"), this);
    rbPercentual->setObjectName(QStringLiteral("rbPercentual"));
    rbValor = new QRadioButton(QStringLiteral("Valor"), this);
    rbValor->setObjectName(QStringLiteral("rbValor"));
    auto* grupoForma = new QButtonGroup(this);
    grupoForma->addButton(rbPercentual);
    grupoForma->addButton(rbValor);
    rbPercentual->setChecked(true);
    formas->addWidget(rbPercentual);
    formas->addWidget(rbValor);
    formas->addStretch(1);
    raiz->addLayout(formas);

    auto* grupoValor = new QGroupBox(QStringLiteral(" Informe o Valor "), this);
    auto* lValor = new QHBoxLayout(grupoValor);
    editValorDescontoAcrecimo = new QLineEdit(QStringLiteral("0"), grupoValor);
    editValorDescontoAcrecimo->setObjectName(QStringLiteral("editValorDescontoAcrecimo"));
    editValorDescontoAcrecimo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lValor->addWidget(editValorDescontoAcrecimo);
    raiz->addWidget(grupoValor);
    btnConfirmarOperacao = new QPushButton(QStringLiteral("Confirmar "), this);
    btnConfirmarOperacao->setObjectName(QStringLiteral("btnConfirmarOperacao"));
    raiz->addWidget(btnConfirmarOperacao);
    connect(btnConfirmarOperacao, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmarOperacaoClick(); }); });
}

void TformDescontoAcrecimoItem::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TformDescontoAcrecimoItem::btnConfirmarOperacaoClick()
{
    const std::optional<Currency> v = Currency::deTexto(editValorDescontoAcrecimo->text().trimmed());
    // A bad number is reported here instead of thrown, so that the focus can go back to the field
    // with the window still open and nothing written.
    if (!v) {
        Dialogos::MostraAviso(QStringLiteral("'%1' não é um valor numérico válido").arg(editValorDescontoAcrecimo->text()));
        editValorDescontoAcrecimo->setFocus();
        return;
    }
    // The calculation works on the unit price, not on the item's total. It answers with either a
    // new unit price or a reason for refusing, and a refusal is handled like a bad number:
    // message, focus, no write.
    const AjusteItem a = CalculaAjuste(rbAcrecimo->isChecked() ? TipoAjuste::Acrescimo : TipoAjuste::Desconto,
                                       rbPercentual->isChecked() ? FormaAjuste::Percentual : FormaAjuste::Valor, m_unitario, *v);
    if (!a.novoUnitario) {
        Dialogos::MostraAviso(a.recusa);
        editValorDescontoAcrecimo->setFocus();
        return;
    }
    lblValorMercadoria->setText(FormataFloat(QString(), *a.novoUnitario));
    const Currency total =
        Gravando([&] { return GravaAjusteItem(lblID_ITENSMOVIMENTO->text().toInt(), m_tela.IdMovimento(), *a.novoUnitario); });
    depoisDaGravacao(m_tela, total);
    editValorDescontoAcrecimo->setText(QStringLiteral("0"));
    accept();
    // Focus goes to the product search once this window is accepted, so the operator can go on
    // with the next product.
    m_tela.editBuscaProduto->setFocus();
}

} // namespace Ecf
