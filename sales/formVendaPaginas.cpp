// How the note window arranges itself for the note on screen: the service order's vehicle page on
// the main page, the page changes, the boxes left out of the required-field check, and the plate
// search panel of a service order.
#include "sales/formVendaCadastro.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "sales/RegrasVenda.h"
#include "stock/dmENS.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <tuple>

namespace {

// Pages of the service notebook.
constexpr int PaginaVeiculo = 0;
constexpr int PaginaEquipamento = 1;
constexpr int PaginaMedicao = 2;

} // namespace

QWidget* TformVendaCadastro::montaServico()
{
    pcServico = new QStackedWidget(pnlDados);
    pcServico->setObjectName(QStringLiteral("pcServico"));
    DataSet* v = dmENS->cdsVeiculoAvulso;

    auto* pagVeiculo = new QGroupBox(QStringLiteral(" Veículo "), pcServico);
    pagVeiculo->setObjectName(QStringLiteral("tsVeiculo"));
    auto* g = new QGridLayout(pagVeiculo);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(2);
    auto lista = [this](const QString& sql) {
        auto* ds = new DataSet(dmSYS->SQLConn, sql, this);
        ds->Open();
        return ds;
    };
    auto poe = [&](const QString& rotulo, QWidget* w, int linha, int coluna, QLayout* comBotao = nullptr) {
        auto* l = new QLabel(rotulo, pagVeiculo);
        l->setBuddy(w);
        g->addWidget(l, linha, coluna);
        if (comBotao) g->addLayout(comBotao, linha, coluna + 1);
        else g->addWidget(w, linha, coluna + 1);
        m_camposVeiculo << w;
    };
    auto consulta = [&](const char* nome, DataSet* ds, const char* chave, const char* exibe, const char* coluna) {
        auto* c = new DBLookupComboBox(pagVeiculo);
        c->setObjectName(QLatin1String(nome));
        c->setLista(ds, QLatin1String(chave), QLatin1String(exibe));
        c->setCampo(v, QLatin1String(coluna));
        c->installEventFilter(this);
        c->setMinimumWidth(120);
        return c;
    };
    auto texto = [&](const char* nome, const char* coluna, int largura = 0) {
        auto* e = new DBEdit(pagVeiculo);
        e->setObjectName(QLatin1String(nome));
        e->setCampo(v, QLatin1String(coluna));
        if (largura > 0) e->setFixedWidth(largura);
        return e;
    };
    // The model, and its brand shown beside it (both boxes hold the model).
    dblVeiculo = consulta("dblVeiculo", lista(QStringLiteral("SELECT CODMODELO, NOME FROM VCL_MODELO ORDER BY NOME")), "CODMODELO",
                          "NOME", "CODMODELO");
    dblMarca = consulta("dblMarca",
                        lista(QStringLiteral("SELECT MO.CODMODELO, COALESCE(MA.NOME, '') AS MARCA FROM VCL_MODELO MO "
                                             "LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA ORDER BY 2, MO.NOME")),
                        "CODMODELO", "MARCA", "CODMODELO");
    dblCor = consulta("dblCor", lista(QStringLiteral("SELECT CODCOR, NOME FROM VCL_COR ORDER BY NOME")), "CODCOR", "NOME", "CODCOR");
    dblMotor = consulta("dblMotor", lista(QStringLiteral("SELECT CODMOTOR, NOME FROM VCL_MOTOR ORDER BY NOME")), "CODMOTOR", "NOME",
                        "CODMOTOR");
    dblFuncionamento = consulta("dblFuncionamento", lista(QStringLiteral("SELECT CODCARBURACAO, NOME FROM VCL_CARBURACAO ORDER BY NOME")),
                                "CODCARBURACAO", "NOME", "CODCARBURACAO");
    dblCombustivel = consulta("dblCombustivel", lista(QStringLiteral("SELECT CODCOMBUSTIVEL, NOME FROM VCL_COMBUSTIVEL ORDER BY NOME")),
                              "CODCOMBUSTIVEL", "NOME", "CODCOMBUSTIVEL");
    dblCidPlaca = consulta("dblCidPlaca", m_cidades, "CODCIDADE", "NOME", "CODCIDADE");
    sbCidadeVeiculo = new QPushButton(QStringLiteral("..."), pagVeiculo);
    sbCidadeVeiculo->setObjectName(QStringLiteral("sbCidadeVeiculo"));
    sbCidadeVeiculo->setFocusPolicy(Qt::NoFocus);
    sbCidadeVeiculo->setAutoDefault(false);
    sbCidadeVeiculo->setFixedWidth(26);
    sbCidadeVeiculo->setToolTip(QStringLiteral("Cadastro de Cidade"));
    auto* cidade = new QHBoxLayout;
    cidade->setSpacing(2);
    cidade->addWidget(dblCidPlaca, 1);
    cidade->addWidget(sbCidadeVeiculo);
    poe(QStringLiteral("Placa:"), texto("dbePlaca", "PLACA", 90), 0, 0);
    poe(QStringLiteral("Cidade:"), dblCidPlaca, 0, 2, cidade);
    poe(QStringLiteral("Km Atual:"), texto("dbeKm", "KMATUAL", 80), 0, 4);
    poe(QStringLiteral("Modelo:"), dblVeiculo, 1, 0);
    poe(QStringLiteral("Marca:"), dblMarca, 1, 2);
    poe(QStringLiteral("Ano:"), texto("dbeAno", "ANO", 60), 1, 4);
    poe(QStringLiteral("Ano Mod.:"), texto("dbeAnoModelo", "ANOMODELO", 60), 1, 6);
    poe(QStringLiteral("Cor:"), dblCor, 2, 0);
    poe(QStringLiteral("Motor:"), dblMotor, 2, 2);
    poe(QStringLiteral("Funcionamento:"), dblFuncionamento, 2, 4);
    poe(QStringLiteral("Combustível:"), dblCombustivel, 2, 6);
    poe(QStringLiteral("Chassi:"), texto("dbeChassi", "CHASSI"), 3, 0);
    poe(QStringLiteral("Renavam:"), texto("dbeRenavam", "RENAVAM"), 3, 2);
    poe(QStringLiteral("Box:"), texto("dbeBox", "BOX", 60), 3, 4);
    poe(QStringLiteral("Compressão:"), texto("dbeCompressao", "COMPRESSAO"), 3, 6);
    poe(QStringLiteral("Motorista:"), texto("dbeMotorista", "MOTORISTA"), 4, 0);
    pcServico->insertWidget(PaginaVeiculo, pagVeiculo);
    montaEquipamento();
    pcServico->setVisible(false);
    connect(sbCidadeVeiculo, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            cadastroDaCaixa(dblCidPlaca, QStringLiteral("actCadCidadeExecute"), dmENS->cdsVeiculoAvulso, QStringLiteral("CODCIDADE"),
                            m_cidades);
        });
    });

    // The plate search panel, over the window's left edge.
    pnlBuscaClientePlaca = new QGroupBox(QStringLiteral(" Buscar Cliente pela Placa "), this);
    pnlBuscaClientePlaca->setObjectName(QStringLiteral("pnlBuscaClientePlaca"));
    auto* pl = new QHBoxLayout(pnlBuscaClientePlaca);
    editPlacaBusca = new QLineEdit(pnlBuscaClientePlaca);
    editPlacaBusca->setObjectName(QStringLiteral("editPlacaBusca"));
    editPlacaBusca->setMaxLength(10);
    auto* rotuloPlaca = new QLabel(QStringLiteral("Placa:"), pnlBuscaClientePlaca);
    rotuloPlaca->setBuddy(editPlacaBusca);
    pl->addWidget(rotuloPlaca);
    pl->addWidget(editPlacaBusca, 1);
    editPlacaBusca->installEventFilter(this);
    pnlBuscaClientePlaca->setAutoFillBackground(true);
    pnlBuscaClientePlaca->hide();
    return pcServico;
}

// The equipment of a technical assistance order: its type and model (each with its register), the
// model's complement, the serial number, the defect the customer reported, the one found and the
// details.
void TformVendaCadastro::montaEquipamento()
{
    DataSet* eq = dmENS->cdsOrcamentoEquipamento;
    auto* pag = new QGroupBox(QStringLiteral(" Equipamento "), pcServico);
    pag->setObjectName(QStringLiteral("tsEquipamento"));
    auto* g = new QGridLayout(pag);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(2);
    auto lista = [this](const QString& tabela, const char* chave) {
        auto* ds = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT %1, NOME FROM %2 ORDER BY NOME").arg(QLatin1String(chave), tabela), this);
        ds->Open();
        return ds;
    };
    m_equipamentos = lista(QStringLiteral("ASS_EQUIPAMENTO"), "CODEQUIPAMENTO");
    m_modelosEquipamento = lista(QStringLiteral("ASS_MODELO"), "CODMODELO");
    auto poe = [&](const QString& rotulo, QWidget* w, QLayout* caixa, int linha, int coluna, int colunas = 1) {
        auto* l = new QLabel(rotulo, pag);
        l->setBuddy(w);
        g->addWidget(l, linha, coluna);
        if (caixa) g->addLayout(caixa, linha, coluna + 1, 1, colunas);
        else g->addWidget(w, linha, coluna + 1, 1, colunas);
        m_camposEquipamento << w;
    };
    auto consulta = [&](const char* nome, DataSet* ds, const char* chave, QPushButton*& botao, const char* nomeBotao, const QString& dica) {
        auto* c = new DBLookupComboBox(pag);
        c->setObjectName(QLatin1String(nome));
        c->setLista(ds, QLatin1String(chave), QStringLiteral("NOME"));
        c->setCampo(eq, QLatin1String(chave));
        c->installEventFilter(this);
        c->setMinimumWidth(160);
        botao = new QPushButton(QStringLiteral("..."), pag);
        botao->setObjectName(QLatin1String(nomeBotao));
        botao->setFocusPolicy(Qt::NoFocus);
        botao->setAutoDefault(false);
        botao->setFixedWidth(26);
        botao->setToolTip(dica);
        auto* l = new QHBoxLayout;
        l->setSpacing(2);
        l->addWidget(c, 1);
        l->addWidget(botao);
        return std::pair{c, l};
    };
    auto texto = [&](const char* nome, const char* coluna, int maximo) {
        auto* e = new DBEdit(pag);
        e->setObjectName(QLatin1String(nome));
        e->setCampo(eq, QLatin1String(coluna));
        e->setMaxLength(maximo);
        return e;
    };
    auto memo = [&](const char* nome, const char* coluna) {
        auto* m = new DBMemo(pag);
        m->setObjectName(QLatin1String(nome));
        m->setCampo(eq, QLatin1String(coluna));
        m->setTabChangesFocus(true);
        m->setFixedHeight(44);
        m->ligacao()->AutoEdit = false;   // typed into only while the note is in edit
        return m;
    };
    auto [equip, caixaEquip] = consulta("dblEquip", m_equipamentos, "CODEQUIPAMENTO", sbEquipamento, "sbEquipamento",
                                        QStringLiteral("Tipos de Equipamentos"));
    auto [modelo, caixaModelo] = consulta("dblModeloEquip", m_modelosEquipamento, "CODMODELO", sbModeloEquipamento,
                                          "sbModeloEquipamento", QStringLiteral("Modelos de Equipamentos"));
    dblEquip = equip;
    dblModeloEquip = modelo;
    poe(QStringLiteral("Equipamento:"), dblEquip, caixaEquip, 0, 0);
    poe(QStringLiteral("Modelo:"), dblModeloEquip, caixaModelo, 0, 2);
    poe(QStringLiteral("Complemento:"), texto("dbeComplementoModelo", "COMPLEMENTOMODELO", 50), nullptr, 1, 0);
    poe(QStringLiteral("Nº Série:"), texto("dbeNumeroSerie", "NUMEROSERIE", 20), nullptr, 1, 2);
    poe(QStringLiteral("Defeito Reclamado:"), memo("dbmDefeitoReclamado", "DEFEITORECLAMADO"), nullptr, 2, 0);
    poe(QStringLiteral("Defeito Constatado:"), memo("dbmDefeitoConstatado", "DEFEITOCONSTATADO"), nullptr, 2, 2);
    poe(QStringLiteral("Detalhes:"), memo("dbmDetalhes", "DETALHES"), nullptr, 3, 0, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    pcServico->insertWidget(PaginaEquipamento, pag);
    for (auto [botao, acao, lista2, coluna] :
         {std::tuple{sbEquipamento, "Equipamentos1Click", m_equipamentos, "CODEQUIPAMENTO"},
          std::tuple{sbModeloEquipamento, "ModelodeEquipamentos1Click", m_modelosEquipamento, "CODMODELO"}}) {
        QWidget* caixa = botao == sbEquipamento ? static_cast<QWidget*>(dblEquip) : dblModeloEquip;
        connect(botao, &QPushButton::clicked, this, [this, caixa, acao = QLatin1String(acao), lista2, coluna = QLatin1String(coluna)] {
            ExecutaAcao([&] { cadastroDaCaixa(caixa, acao, dmENS->cdsOrcamentoEquipamento, coluna, lista2); });
        });
    }
}

// The plate box: Esc hides the panel, the plate is kept in upper case. True when the key was taken.
bool TformVendaCadastro::teclaPlaca(QEvent* e)
{
    if (e->type() == QEvent::FocusOut) editPlacaBusca->setText(editPlacaBusca->text().toUpper());
    if (e->type() != QEvent::KeyPress) return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Escape) {
        pnlBuscaClientePlaca->hide();
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        editPlacaBusca->setText(editPlacaBusca->text().toUpper());
        return true;
    }
    return false;
}

void TformVendaCadastro::mostraBuscaPlaca()
{
    pnlBuscaClientePlaca->setGeometry(0, pageControl1->geometry().top() + 40, 265, 80);
    pnlBuscaClientePlaca->raise();
    pnlBuscaClientePlaca->show();
    editPlacaBusca->clear();
    editPlacaBusca->setFocus();
}

// The window follows the note's kind and the page shown.
void TformVendaCadastro::ConfiguraTelaNota()
{
    atualizaCaption();
    const bool servico = NotaPrestacaoServico();
    // Pages beyond the second serve service notes only.
    if (!servico && pageControl1->currentIndex() > 1) {
        const QSignalBlocker bloqueio(pageControl1);
        pageControl1->setCurrentIndex(1);
    }
    mostraAbasServico(servico);
    posicionaItens();   // the goods group, its lines, columns and total follow the page
    // A service note shows its vehicle, equipment or measurement page on the main page.
    int pagina = -1;
    if (servico) {
        const QString ramo = PegaRamoAtividade().toUpper();
        if (PegaParametro(QStringLiteral("VE_EXIBIR_MEDICAO")).Ligado()) pagina = PaginaMedicao;
        else if (ramo.contains(QStringLiteral("ASSISTENCIA TECNICA"))) pagina = PaginaEquipamento;
        else if (ramo.contains(QStringLiteral("OFICINA MECANICA"))) pagina = PaginaVeiculo;
    }
    const bool mostra = pagina >= 0 && pagina < pcServico->count();
    if (mostra) pcServico->setCurrentIndex(pagina);
    pcServico->setVisible(mostra);
    MarcaCamposNaoExigidos();
    mostraFechamento();
}

// The pages of a service note (parts and services, consumption, measurements, costs, check list)
// are offered only while the note is one, each as the business's parameters allow.
void TformVendaCadastro::mostraAbasServico(bool servico)
{
    const QSignalBlocker bloqueio(pageControl1);
    for (int i = 2; i < pageControl1->count(); ++i) {
        QWidget* p = pageControl1->widget(i);
        pageControl1->setTabVisible(i, servico && m_abasDoNegocio.value(p, true));
    }
}

// Boxes the note does not use are left out of the user-defined required-field check (Tag -10):
// the vehicle and equipment boxes unless a service note shows their page, the walk-in boxes
// while the customer is a registered one, the buyer for a walk-in customer, the goods discount
// and surcharge of a service note.
void TformVendaCadastro::MarcaCamposNaoExigidos()
{
    const auto marca = [](QWidget* w, bool fora) { SetTag(w, fora ? -10 : 0); };
    const bool servico = NotaPrestacaoServico();
    const bool veiculo = servico && pcServico->isVisible() && pcServico->currentIndex() == PaginaVeiculo;
    for (QWidget* w : m_camposVeiculo) marca(w, !veiculo);
    const bool equipamento = servico && pcServico->isVisible() && pcServico->currentIndex() == PaginaEquipamento;
    for (QWidget* w : m_camposEquipamento) marca(w, !equipamento);
    const bool avulso = pcCliente->currentIndex() == 1;
    for (QWidget* w : m_camposAvulso) marca(w, !avulso);
    marca(dbeComprador, avulso);
    for (QWidget* w : {dbeDescPerc, dbeDesconto, dbeAcrescimo}) marca(w, servico);
}

// Changing the page: while a goods line is open its page stays; otherwise the layout follows and,
// while the note is in edit, the cursor goes to the page's first box.
void TformVendaCadastro::pageControl1Change(int pagina)
{
    if (m_mudandoPagina) return;
    if (m_linhaAberta && pagina != m_paginaLinha) {
        const QSignalBlocker bloqueio(pageControl1);
        pageControl1->setCurrentIndex(m_paginaLinha);
        return;
    }
    m_mudandoPagina = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_mudandoPagina};
    ConfiguraTelaNota();
    if (btnSalvar->isEnabled()) FocaPaginaAtiva();
}

// The page's first box while the note is in edit: the kind (else the goods) on the main page, the
// internal remarks on the additional data, the goods on the consumption page.
void TformVendaCadastro::FocaPaginaAtiva()
{
    QWidget* p = pageControl1->currentWidget();
    if (p == tsPrincipal) {
        if (dblcbTipoLan->isEnabled()) dblcbTipoLan->setFocus();
        else dbgProdutos->setFocus();
    } else if (p == tsDadosAdicionais) {
        dbmOBS->setFocus();
    } else if (p == tsConsumo) {
        dbgProdutos->setFocus();
    }
}
