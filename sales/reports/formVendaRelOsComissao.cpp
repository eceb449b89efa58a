/*
 * Builds the commission filter window, whose modes share one set of controls, and opens the report
 * as a preview. The constructor picks caption and labels by mode, and the payment conditions to
 * leave out gather in a list whose items carry their codes. imprime() copies the controls into a
 * filter, creates a Leitor from it and stops with a message if that reader is empty. Otherwise it
 * gathers the print options, may ask about detail, and passes reader, filter and options to
 * MontaRelatorio.
 */
#include "sales/reports/formVendaRelOsComissao.h"

#include "framework/Parametros.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// "Não Sair" / "Sair Apenas" beside a lookup.
std::pair<QRadioButton*, QRadioButton*> paresComissaoOS(QWidget* dono, const char* nao, const char* apenas, bool apenasMarcado)
{
    auto* n = Nomeado(new QRadioButton(QStringLiteral("Não Sair"), dono), nao);
    auto* a = Nomeado(new QRadioButton(QStringLiteral("Sair Apenas"), dono), apenas);
    // Radio buttons with the same parent exclude one another by default, and both pairs in this
    // window have the window as parent. A group per pair keeps them apart; without it, choosing
    // "Sair Apenas" for the classification would untick the choice for the conditions. The group
    // is a child of dono and is destroyed with it.
    auto* grupo = new QButtonGroup(dono);
    grupo->addButton(n);
    grupo->addButton(a);
    (apenasMarcado ? a : n)->setChecked(true);
    // The callers unpack this with std::tie, so "Não Sair" has to stay first.
    return {n, a};
}

} // namespace

TformVendaRelOsComissao::TformVendaRelOsComissao(QWidget* owner, ComissaoServicos::Modo modo)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelOsComissao"),
                           modo == ComissaoServicos::Modo::NotasVenda ? QStringLiteral("Relatório de Comissão")
                           : modo == ComissaoServicos::Modo::Listagem ? QStringLiteral("Ordem de Serviço por vendedor")
                                                    : QStringLiteral("Relatório de Comissão de Serviços")),
      m_modo(modo)
{
    cbOrdem = opcoes("cbOrdem", {QStringLiteral("Data de Fechamento"), QStringLiteral("Número da Nota"), QStringLiteral("Nome do Cliente")});
    filtros->addRow(QStringLiteral("Ordem"), cbOrdem);
    QPushButton* demitidos = nullptr;
    lcbFuncionario = listaFuncionarios("lcbFuncionario", &demitidos);
    auto* linhaFuncionario = new QHBoxLayout;
    linhaFuncionario->addWidget(lcbFuncionario, 1);
    linhaFuncionario->addWidget(demitidos);
    filtros->addRow(QStringLiteral("Funcionário"), linhaFuncionario);
    cbModelo = opcoes("cbModelo", {QStringLiteral("Somente Serviços"), QStringLiteral("Somente Peças"), QStringLiteral("Serviços e Peças")});
    filtros->addRow(QStringLiteral("Modelo"), cbModelo);
    cbSobrePecas = opcoes("cbSobrePecas", {QStringLiteral("Somente sobre Ordem de Serviço"), QStringLiteral("Ordem de Serviço/Nota de Venda")});
    filtros->addRow(modo == ComissaoServicos::Modo::Listagem ? QStringLiteral("Tipo de Nota") : QStringLiteral("Em caso de comissão sobre peças"), cbSobrePecas);
    cbCabecalho = marca("cbCabecalho", QStringLiteral("Sair Cabeçalho/Rodapé"), true);
    cbSaltaPagina = marca("cbSaltaPagina", QStringLiteral("Saltar página qdo mudar Func. "), false);
    cbTotalGeral = marca("cbTotalGeral", QStringLiteral("Sair Total Geral"), true);
    cbPercentual = marca("cbPercentual", QStringLiteral("Sair % Comissão"), true);
    cbTotalNota = marca("cbTotalNota", QStringLiteral("Sair Total Nota"), false);
    for (QCheckBox* c : {cbCabecalho, cbSaltaPagina, cbTotalGeral, cbPercentual, cbTotalNota}) filtros->addRow(c);

    // Payment conditions left out of the report, added one by one.
    lcbCondicao = lista("lcbCondicao", QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO ORDER BY NOME"));
    btnAdicionar = Nomeado(new QPushButton(QStringLiteral("Adicionar"), this), "btnAdicionar");
    btnLimpaSelecao = Nomeado(new QPushButton(QStringLiteral("Limpa Seleção"), this), "btnLimpaSelecao");
    lcbCondicao->setMinimumWidth(200);
    for (QPushButton* b : {btnAdicionar, btnLimpaSelecao}) b->setAutoDefault(false);
    lstCondicoes = Nomeado(new QListWidget(this), "lstCondicoes");
    lstCondicoes->setMaximumHeight(70);
    std::tie(rbCondNaoSair, rbCondSairApenas) = paresComissaoOS(this, "rbCondNaoSair", "rbCondSairApenas", false);
    // With "Não Sair" ticked and its partner disabled, the user can only exclude conditions, and
    // imprime() passes the codes without a flag beside them.
    rbCondSairApenas->setEnabled(false);
    auto* linhaCondicao = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{lcbCondicao, btnAdicionar, btnLimpaSelecao, rbCondNaoSair, rbCondSairApenas})
        linhaCondicao->addWidget(w, w == lcbCondicao ? 1 : 0);
    filtros->addRow(QStringLiteral("Condição Pagamento"), linhaCondicao);
    filtros->addRow(QString(), lstCondicoes);
    connect(btnAdicionar, &QPushButton::clicked, this, [this] {
        const int cod = JanelaRelatorioEstoque::Chave(lcbCondicao);
        if (cod <= 0) return;
        // The text is for reading, with the code padded to three digits: 7 shows as "007 - " and
        // the name. The number itself goes into Qt::UserRole of the item just appended, and that
        // is what imprime() reads back.
        lstCondicoes->addItem(QStringLiteral("%1 - %2").arg(cod, 3, 10, QLatin1Char('0')).arg(JanelaRelatorioEstoque::Nome(lcbCondicao)));
        lstCondicoes->item(lstCondicoes->count() - 1)->setData(Qt::UserRole, cod);
    });
    connect(btnLimpaSelecao, &QPushButton::clicked, lstCondicoes, &QListWidget::clear);

    lcbClassificacao = lista("lcbClassificacao", QStringLiteral("SELECT CODCLASSIFICACAOCF, NOME FROM CLF_CLASSIFICACAO ORDER BY NOME"));
    // Unlike the conditions, both choices are open here and "Sair Apenas" starts ticked; imprime()
    // passes it on as sairApenasClassificacao.
    std::tie(rbClassNaoSair, rbClassSairApenas) = paresComissaoOS(this, "rbClassNaoSair", "rbClassSairApenas", true);
    auto* linhaClassificacao = new QHBoxLayout;
    linhaClassificacao->addWidget(lcbClassificacao, 1);
    linhaClassificacao->addWidget(rbClassNaoSair);
    linhaClassificacao->addWidget(rbClassSairApenas);
    filtros->addRow(QStringLiteral("Classificação de cliente"), linhaClassificacao);
    lcbTipoNota = lista("lcbTipoNota", QStringLiteral("SELECT CODTIPONOTA, NOME FROM GER_TIPONOTA WHERE MODULO = 'V' ORDER BY NOME"));
    filtros->addRow(QStringLiteral("Tipo de Nota"), lcbTipoNota);

    // The goods-notes mode commissions parts only.
    if (modo == ComissaoServicos::Modo::NotasVenda) {
        // Position 1 is "Somente Peças". It has to be set here because the user cannot reach the
        // hidden row, while imprime() still reads its combo.
        cbModelo->setCurrentIndex(1);
        for (QWidget* w : {static_cast<QWidget*>(cbModelo), static_cast<QWidget*>(cbSobrePecas)}) filtros->setRowVisible(w, false);
    }
}

void TformVendaRelOsComissao::imprime()
{
    ComissaoServicos::Filtro f;
    f.inicio = inicio();
    f.fim = fim();
    f.modo = m_modo;
    f.modelo = ComissaoServicos::Modelo(cbModelo->currentIndex());
    // Position 0 is "Somente sobre Ordem de Serviço". The combo is read in every mode, even where
    // its row is hidden.
    f.somenteOS = cbSobrePecas->currentIndex() == 0;
    f.ordem = cbOrdem->currentIndex();
    f.tipoNota = JanelaRelatorioEstoque::Chave(lcbTipoNota);
    f.funcionario = JanelaRelatorioEstoque::Chave(lcbFuncionario);
    f.classificacao = JanelaRelatorioEstoque::Chave(lcbClassificacao);
    f.nomeClassificacao = JanelaRelatorioEstoque::Nome(lcbClassificacao);
    f.sairApenasClassificacao = rbClassSairApenas->isChecked();
    for (int i = 0; i < lstCondicoes->count(); ++i) f.condicoes << lstCondicoes->item(i)->data(Qt::UserRole).toInt();
    // Held by shared_ptr because pages are still laid out after the first one is on screen: the
    // report can keep its own share of the reader instead of depending on this local variable.
    auto leitor = std::make_shared<ComissaoServicos::Leitor>(f);
    // Tested before the options, so an empty result ends here without the question about detail.
    if (leitor->vazio()) {
        Dialogos::Mensagem(RelatorioVenda::SemDados());
        return;
    }
    ComissaoServicos::Opcoes o;
    o.logomarca = cbLogomarca->isChecked();
    o.cabecalhoRodape = cbCabecalho->isChecked();
    o.saltaPagina = cbSaltaPagina->isChecked();
    o.totalGeral = cbTotalGeral->isChecked();
    o.percentual = cbPercentual->isChecked();
    o.totalNota = cbTotalNota->isChecked();
    o.bc = PegaParametro(QStringLiteral("VE_COMISSAO_BC")).Inteiro(0);
    // Asked only when VE_COMISSAO_BC gives 1 and the mode is not the listing; otherwise detalhado
    // keeps the initial value it has in Opcoes.
    if (o.bc == 1 && m_modo != ComissaoServicos::Modo::Listagem) o.detalhado = Dialogos::Confirma(QStringLiteral("Relatório detalhado?"));
    // The preview opens on the first page; the rest is laid out while it shows.
    Relatorio::Saida::previa(ComissaoServicos::MontaRelatorio(leitor, f, o), windowTitle());
}
