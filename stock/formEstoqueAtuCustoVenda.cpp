/*
 * Offers two ways of choosing which sold items get their cost rewritten, runs the update and lists
 * what it returns. The window holds no data of its own: the state of one radio button goes to
 * ManutencaoMercadorias::AtualizaCustoVendas, and the returned texts fill the list.
 */
#include "stock/formEstoqueAtuCustoVenda.h"

#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/ManutencaoMercadorias.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TformEstoqueAtuCustoVenda::TformEstoqueAtuCustoVenda(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueAtuCustoVenda"));
    setWindowTitle(QStringLiteral("Atualização dos custos na nota de venda"));
    resize(640, 460);
    auto* layout = new QVBoxLayout(this);
    auto* explica = new QLabel(QStringLiteral("Cada mercadoria vendida guarda o preço de custo do momento da venda, usado nos relatórios "
                                              "de lucratividade. Esta rotina atualiza o custo das mercadorias vendidas antes de o custo "
                                              "ser formado ou atualizado por uma nota de entrada."),
                               this);
    explica->setWordWrap(true);
    layout->addWidget(explica);
    auto* rgAtu = Nomeado(new QGroupBox(QStringLiteral("Tipo de verificação na atualização"), this), "rgAtu");
    auto* lr = new QVBoxLayout(rgAtu);
    rbAposReajuste = Nomeado(new QRadioButton(QStringLiteral("Atualizar o preço das mercadorias nas vendas efetuadas após o último "
                                                             "reajuste do pr.custo"),
                                              rgAtu),
                             "rbAposReajuste");
    rbCustoZerado = Nomeado(new QRadioButton(QStringLiteral("Atualizar todas as mercadorias com preço custo zerado, independente da "
                                                            "data da venda"),
                                             rgAtu),
                            "rbCustoZerado");
    // One option is marked from the start and the two exclude each other inside the group box, so
    // btnAtuClick has a choice to read without testing for none.
    rbAposReajuste->setChecked(true);
    lr->addWidget(rbAposReajuste);
    lr->addWidget(rbCustoZerado);
    layout->addWidget(rgAtu);
    lbItens = Nomeado(new QListWidget(this), "lbItens");
    layout->addWidget(lbItens, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnAtu = Nomeado(new QPushButton(QStringLiteral("&Atualizar"), this), "btnAtu");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // Keeps Enter from starting the update or closing the window by way of an auto-default button.
    for (QPushButton* b : {btnAtu, btnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    connect(btnAtu, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAtuClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TformEstoqueAtuCustoVenda::btnAtuClick()
{
    // Cleared before the update starts, so lines of an earlier run are never shown as the result
    // of this one, even if the call throws.
    lbItens->clear();
    // One flag is enough for two options: true limits the update to sales after the last cost
    // adjustment, false means the items with zero cost whatever the sale date.
    const QStringList itens = ManutencaoMercadorias::AtualizaCustoVendas(rbAposReajuste->isChecked());
    lbItens->addItems(itens);
    // The returned list is also the success test: an empty one means that no item was found to
    // update.
    Dialogos::Mensagem(itens.isEmpty() ? QStringLiteral("Nenhum ítem foi encontrado!") : QStringLiteral("Preços atualizados com sucesso!"));
}
