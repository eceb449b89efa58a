/*
 * Lets the user pick two products and, after a password, hands both to
 * ManutencaoMercadorias::TransfereLancamentos. The choice lives in the shared data set
 * dmEST->cdsMerc, whose current row holds one side in the columns ending in _INICIAL and the other
 * in those ending in _FINAL. The product search is opened through its menu action while
 * dmEST->TagFaixa carries a marker for the side wanted. The edits are read-only copies of that
 * row: confirming reads the data set again, not the edits.
 */
#include "stock/formEstoqueTransfMerc.h"

#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/ManutencaoMercadorias.h"
#include "stock/dmEST.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads one side of the pair by adding the suffix to the column names: "_FINAL" gives ID_FINAL,
// CP_FINAL and DESC_FINAL. With the data set closed or empty it returns a default Mercadoria; the
// callers take an id of zero or less as a side not chosen yet.
ManutencaoMercadorias::Mercadoria lado(const QString& fim)
{
    DataSet* par = dmEST->cdsMerc;
    if (!par->Active() || par->IsEmpty()) return {};
    return {int(par->FieldByName(QStringLiteral("ID") + fim).AsInteger()), par->FieldByName(QStringLiteral("CP") + fim).AsString(),
            par->FieldByName(QStringLiteral("DESC") + fim).AsString()};
}

} // namespace

TformEstoqueTransfMerc::TformEstoqueTransfMerc(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueTransfMerc"));
    setWindowTitle(QStringLiteral("Transferência de Mercadoria"));
    resize(760, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Em caso da mercadoria ter sido cadastrada em duplicidade e possuir\n"
                                                "lançamentos de entrada ou saída, esta função transferirá\n"
                                                "a movimentação para outra mercadoria, permitindo assim a sua exclusão."),
                                 this));
    // Builds one product box and stores its widgets in the members passed by reference, which have
    // no value before this runs. The suffix keeps the object names of the two boxes apart, as in
    // edtIdInicial and edtIdFinal.
    auto grupo = [&](const QString& titulo, QLineEdit*& id, QLineEdit*& cp, QLineEdit*& desc, QPushButton*& localizar, const char* sufixo,
                     const char* nomeBotao) {
        auto* g = new QGroupBox(titulo, this);
        auto* l = new QGridLayout(g);
        const QString s = QLatin1String(sufixo);
        id = new QLineEdit(g);
        cp = new QLineEdit(g);
        desc = new QLineEdit(g);
        id->setObjectName(QStringLiteral("edtId") + s);
        cp->setObjectName(QStringLiteral("edtCp") + s);
        desc->setObjectName(QStringLiteral("edtDesc") + s);
        int c = 0;
        // c ends at 3 after the three fields, so the "Localizar" button added below lands in the
        // fourth column, on the row of the edits.
        for (auto [rotulo, e] : {std::pair{"Cód.Sistema", id}, {"Código", cp}, {"Descrição", desc}}) {
            e->setReadOnly(true);
            auto* r = new QLabel(QString::fromUtf8(rotulo), g);
            r->setBuddy(e);
            l->addWidget(r, 0, c);
            l->addWidget(e, 1, c++);
        }
        id->setMaximumWidth(90);
        cp->setMaximumWidth(150);
        l->setColumnStretch(2, 1);
        localizar = Nomeado(new QPushButton(QStringLiteral("Localizar"), g), nomeBotao);
        localizar->setAutoDefault(false);
        l->addWidget(localizar, 1, c);
        layout->addWidget(g);
    };
    grupo(QStringLiteral("Mercadoria em duplicidade"), edtIdInicial, edtCpInicial, edtDescInicial, BitBtn1, "Inicial", "BitBtn1");
    grupo(QStringLiteral("Transferir para Mercadoria"), edtIdFinal, edtCpFinal, edtDescFinal, BitBtn2, "Final", "BitBtn2");
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnConfirmaDesc = Nomeado(new QPushButton(QStringLiteral("&Confirmar"), this), "btnConfirmaDesc");
    btnCancelaDesc = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "btnCancelaDesc");
    for (QPushButton* b : {btnConfirmaDesc, btnCancelaDesc}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn2Click(); }); });
    connect(btnConfirmaDesc, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // A refusal is caught here, inside the action, to be shown as a plain warning; other
            // exceptions go on to ExecutaAcao.
            try {
                btnConfirmaDescClick();
            } catch (const ManutencaoMercadorias::Recusa& r) {
                Dialogos::MostraAviso(r.texto);
            }
        });
    });
    connect(btnCancelaDesc, &QPushButton::clicked, this, &QDialog::reject);

    // The pair starts empty; the product search fills one side at a time.
    DataSet* par = dmEST->cdsMerc;
    // The data set is shared and may still be open with an earlier pair, so it is created only
    // when closed and then emptied in both cases.
    if (!par->Active()) par->CreateDataSet();
    par->EmptyDataSet();
    dmEST->TagFaixa = 0;
    mostra();
}

// The marker is global state, so it is cleared again when the dialog goes away.
TformEstoqueTransfMerc::~TformEstoqueTransfMerc() { dmEST->TagFaixa = 0; }

// The marker must be set before the search opens and cleared once it returns, so that a later
// product search is not taken for a choice made here. mostra comes last because it shows what the
// search left in the data set.
void TformEstoqueTransfMerc::localiza(int marcador)
{
    dmEST->TagFaixa = marcador;
    MenuPrincipal::Executa(QStringLiteral("actCadMercadoria"));
    dmEST->TagFaixa = 0;
    mostra();
}

void TformEstoqueTransfMerc::BitBtn1Click() { localiza(97); }
void TformEstoqueTransfMerc::BitBtn2Click() { localiza(98); }

void TformEstoqueTransfMerc::mostra()
{
    const auto origem = lado(QStringLiteral("_INICIAL")), destino = lado(QStringLiteral("_FINAL"));
    edtIdInicial->setText(origem.id > 0 ? QString::number(origem.id) : QString());
    edtCpInicial->setText(origem.codigoPadrao);
    edtDescInicial->setText(origem.descricao);
    edtIdFinal->setText(destino.id > 0 ? QString::number(destino.id) : QString());
    edtCpFinal->setText(destino.codigoPadrao);
    edtDescFinal->setText(destino.descricao);
}

void TformEstoqueTransfMerc::btnConfirmaDescClick()
{
    const auto origem = lado(QStringLiteral("_INICIAL")), destino = lado(QStringLiteral("_FINAL"));
    // An incomplete pair, or the same product on both sides (15 and 15), goes straight to the
    // refusal, so no password is asked for a transfer that cannot happen.
    if (origem.id <= 0 || destino.id <= 0 || origem.id == destino.id) {
        ManutencaoMercadorias::TransfereLancamentos(origem, destino, 0);   // refuses with its message
        return;
    }
    // Zero or less means no employee was identified; the dialog stays open with the pair intact.
    const int funcionario = PedeSenha();
    if (funcionario <= 0) return;
    ManutencaoMercadorias::TransfereLancamentos(origem, destino, funcionario);
    Dialogos::Mensagem(QStringLiteral("Mercadoria transferida com sucesso!!!"));
}
