// How the note window arranges itself for the note on screen: the service order's vehicle page on
// the main page, the page changes and the boxes left out of the required-field check.
#include "sales/formVendaCadastro.h"
#include "sales/formVendaCabecalho.h"
#include "sales/formVendaDadosAdicionais.h"
#include "sales/ParcelasNotaVenda.h"
#include "sales/formVendaProdutos.h"
#include "sales/formVendaTotais.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "sales/RegrasVenda.h"
#include "stock/dmENS.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Pages of the service notebook.
constexpr int PaginaVeiculo = 0;
constexpr int PaginaEquipamento = 1;
constexpr int PaginaMedicao = 2;

// A list of keys and names read once for a page's list boxes.
DataSet* lista(QObject* dono, const QString& sql)
{
    auto* ds = new DataSet(dmSYS->SQLConn, sql, dono);
    ds->Open();
    return ds;
}

// A page of the service notebook: a titled box whose boxes, bound to the columns of one dataset,
// stand in a grid of label and box pairs. Every box placed joins the page's fields (edited only
// while the note is, left out of the required-field check while the page is not shown); the list
// boxes report their keys to the window (F10 presses their register button, Delete clears them).
class PaginaServico {
public:
    PaginaServico(QStackedWidget* caderno, const char* nome, const QString& titulo, DataSet* ds, QList<QWidget*>& campos,
                  QObject* teclas)
        : m_pagina(new QGroupBox(titulo, caderno)), m_grade(new QGridLayout(m_pagina)), m_ds(ds), m_campos(campos), m_teclas(teclas)
    {
        m_pagina->setObjectName(QLatin1String(nome));
        m_grade->setContentsMargins(4, 2, 4, 2);
        m_grade->setVerticalSpacing(2);
    }
    QGroupBox* pagina() const { return m_pagina; }
    QGridLayout* grade() const { return m_grade; }

    // A list box of the keys `chave` showing `exibe`, bound to `coluna` (the key's own name when none).
    DBLookupComboBox* consulta(const char* nome, DataSet* itens, const char* chave, const char* exibe, int largura,
                               const char* coluna = nullptr)
    {
        auto* c = new DBLookupComboBox(m_pagina);
        c->setObjectName(QLatin1String(nome));
        c->setLista(itens, QLatin1String(chave), QLatin1String(exibe));
        c->setCampo(m_ds, QLatin1String(coluna ? coluna : chave));
        c->installEventFilter(m_teclas);
        c->setMinimumWidth(largura);
        return c;
    }
    DBEdit* texto(const char* nome, const char* coluna, int largura = 0, int maximo = 0)
    {
        auto* e = new DBEdit(m_pagina);
        e->setObjectName(QLatin1String(nome));
        e->setCampo(m_ds, QLatin1String(coluna));
        if (largura > 0) e->setFixedWidth(largura);
        if (maximo > 0) e->setMaxLength(maximo);
        return e;
    }
    DBMemo* memo(const char* nome, const char* coluna, int altura)
    {
        auto* m = new DBMemo(m_pagina);
        m->setObjectName(QLatin1String(nome));
        m->setCampo(m_ds, QLatin1String(coluna));
        m->setTabChangesFocus(true);
        m->setFixedHeight(altura);
        m->ligacao()->AutoEdit = false;   // typed into only while the note is in edit
        return m;
    }
    // The "..." button of a box's register.
    QPushButton* botao(const char* nome, const QString& dica)
    {
        auto* b = new QPushButton(QStringLiteral("..."), m_pagina);
        b->setObjectName(QLatin1String(nome));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setFixedWidth(26);
        b->setToolTip(dica);
        return b;
    }
    // The label and its box at a row and column of the grid (the box over `colunas` columns), with
    // the register button beside the box when it has one.
    void poe(const QString& rotulo, QWidget* caixa, int linha, int coluna, QPushButton* cadastro = nullptr, int colunas = 1)
    {
        auto* l = new QLabel(rotulo, m_pagina);
        l->setBuddy(caixa);
        m_grade->addWidget(l, linha, coluna);
        if (cadastro) {
            auto* h = new QHBoxLayout;
            h->setSpacing(2);
            h->addWidget(caixa, 1);
            h->addWidget(cadastro);
            m_grade->addLayout(h, linha, coluna + 1, 1, colunas);
        } else {
            m_grade->addWidget(caixa, linha, coluna + 1, 1, colunas);
        }
        m_campos << caixa;
    }

private:
    QGroupBox* m_pagina;
    QGridLayout* m_grade;
    DataSet* m_ds;
    QList<QWidget*>& m_campos;
    QObject* m_teclas;
};

// The pages' scroll area: the box with the cursor is kept in view, when the cursor moves and when
// the pages grow (a panel opening with the cursor in it), once their boxes have taken their places.
class RolagemPaginas : public QScrollArea {
public:
    explicit RolagemPaginas(QWidget* dono) : QScrollArea(dono)
    {
        setObjectName(QStringLiteral("sbPaginas"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);   // a click beside a box leaves the cursor where it is
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
            if (agora && widget() && widget()->isAncestorOf(agora)) QTimer::singleShot(0, this, [this] { mostraFoco(); });
        });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const bool r = QScrollArea::eventFilter(o, e);
        if (o == widget() && e->type() == QEvent::Resize) QTimer::singleShot(0, this, [this] { mostraFoco(); });
        return r;
    }

private:
    void mostraFoco()
    {
        QWidget* foco = window()->focusWidget();
        // With room around it for the boxes of its row and panel.
        if (foco && widget() && widget()->isAncestorOf(foco)) ensureWidgetVisible(foco, 0, 100);
    }
};

} // namespace

// The pages: the main page takes what the window shows above its totals (and the instalments, which
// the additional data show), the additional data come second; the pages scroll.
void TformVendaCadastro::montaPaginas()
{
    auto* raiz = qobject_cast<QVBoxLayout*>(pnlDados->layout());
    pageControl1 = new QTabWidget(pnlDados);
    pageControl1->setObjectName(QStringLiteral("pageControl1"));
    // The first page takes what the window shows above its totals.
    auto* principal = new QWidget(pageControl1);
    principal->setObjectName(QStringLiteral("tsPrincipal"));
    auto* pl = new QVBoxLayout(principal);
    pl->setContentsMargins(4, 4, 4, 4);
    QWidget* totais = pnlDados->findChild<QWidget*>(QStringLiteral("pnTotais"), Qt::FindDirectChildrenOnly);
    raiz->removeWidget(gbParcelas);
    for (int i = 0; i < raiz->count();) {
        QWidget* w = raiz->itemAt(i)->widget();
        if (!w || w == totais) {
            ++i;
            continue;
        }
        const int estica = raiz->stretch(i);
        raiz->takeAt(i);
        w->setParent(principal);
        pl->addWidget(w, estica);
    }
    pageControl1->addTab(principal, QStringLiteral("&1- Principal"));

    pnDadosAdicionais = new TpnDadosAdicionaisNota(pageControl1, this, gbParcelas, m_bairros, m_cidades);
    pageControl1->addTab(pnDadosAdicionais, QStringLiteral("&2 - Dados Adicionais"));
    // On a screen too short for a page (a service order with its vehicle, the goods-line panel and
    // the measure box), the pages scroll instead of the window growing past the screen; the box
    // the cursor goes to is brought into view.
    auto* rolagem = new RolagemPaginas(pnlDados);
    rolagem->setWidget(pageControl1);
    raiz->insertWidget(0, rolagem, 1);
}

QWidget* TformVendaCadastro::montaServico()
{
    pcServico = new QStackedWidget(pnlDados);
    pcServico->setObjectName(QStringLiteral("pcServico"));

    // The walk-in vehicle of a workshop's order.
    PaginaServico p(pcServico, "tsVeiculo", QStringLiteral(" Veículo "), dmENS->cdsVeiculoAvulso, m_camposVeiculo, this);
    // The model, and its brand shown beside it (both boxes hold the model).
    dblVeiculo = p.consulta("dblVeiculo", lista(this, QStringLiteral("SELECT CODMODELO, NOME FROM VCL_MODELO ORDER BY NOME")),
                            "CODMODELO", "NOME", 90);
    dblMarca = p.consulta("dblMarca",
                          lista(this, QStringLiteral("SELECT MO.CODMODELO, COALESCE(MA.NOME, '') AS MARCA FROM VCL_MODELO MO "
                                                     "LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA ORDER BY 2, MO.NOME")),
                          "CODMODELO", "MARCA", 90);
    dblCor = p.consulta("dblCor", lista(this, QStringLiteral("SELECT CODCOR, NOME FROM VCL_COR ORDER BY NOME")), "CODCOR", "NOME", 90);
    dblMotor = p.consulta("dblMotor", lista(this, QStringLiteral("SELECT CODMOTOR, NOME FROM VCL_MOTOR ORDER BY NOME")), "CODMOTOR",
                          "NOME", 90);
    dblFuncionamento = p.consulta("dblFuncionamento",
                                  lista(this, QStringLiteral("SELECT CODCARBURACAO, NOME FROM VCL_CARBURACAO ORDER BY NOME")),
                                  "CODCARBURACAO", "NOME", 90);
    dblCombustivel = p.consulta("dblCombustivel",
                                lista(this, QStringLiteral("SELECT CODCOMBUSTIVEL, NOME FROM VCL_COMBUSTIVEL ORDER BY NOME")),
                                "CODCOMBUSTIVEL", "NOME", 90);
    dblCidPlaca = p.consulta("dblCidPlaca", m_cidades, "CODCIDADE", "NOME", 90);
    sbCidadeVeiculo = p.botao("sbCidadeVeiculo", QStringLiteral("Cadastro de Cidade"));
    p.poe(QStringLiteral("Placa:"), p.texto("dbePlaca", "PLACA", 90), 0, 0);
    p.poe(QStringLiteral("Cidade:"), dblCidPlaca, 0, 2, sbCidadeVeiculo);
    p.poe(QStringLiteral("Km Atual:"), p.texto("dbeKm", "KMATUAL", 80), 0, 4);
    p.poe(QStringLiteral("Modelo:"), dblVeiculo, 1, 0);
    p.poe(QStringLiteral("Marca:"), dblMarca, 1, 2);
    p.poe(QStringLiteral("Ano:"), p.texto("dbeAno", "ANO", 60), 1, 4);
    p.poe(QStringLiteral("Ano Mod.:"), p.texto("dbeAnoModelo", "ANOMODELO", 60), 1, 6);
    p.poe(QStringLiteral("Cor:"), dblCor, 2, 0);
    p.poe(QStringLiteral("Motor:"), dblMotor, 2, 2);
    p.poe(QStringLiteral("Funcionamento:"), dblFuncionamento, 2, 4);
    p.poe(QStringLiteral("Combustível:"), dblCombustivel, 2, 6);
    p.poe(QStringLiteral("Chassi:"), p.texto("dbeChassi", "CHASSI"), 3, 0);
    p.poe(QStringLiteral("Renavam:"), p.texto("dbeRenavam", "RENAVAM"), 3, 2);
    p.poe(QStringLiteral("Box:"), p.texto("dbeBox", "BOX", 60), 3, 4);
    p.poe(QStringLiteral("Compressão:"), p.texto("dbeCompressao", "COMPRESSAO"), 3, 6);
    p.poe(QStringLiteral("Motorista:"), p.texto("dbeMotorista", "MOTORISTA"), 0, 6);
    pcServico->insertWidget(PaginaVeiculo, p.pagina());
    montaEquipamento();
    pcServico->setVisible(false);
    connect(sbCidadeVeiculo, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            cadastroDaCaixa(dblCidPlaca, QStringLiteral("actCadCidadeExecute"), dmENS->cdsVeiculoAvulso, QStringLiteral("CODCIDADE"),
                            m_cidades);
        });
    });

    montaBuscaPlaca();
    return pcServico;
}

// The equipment of a technical assistance order: its type and model (each with its register), the
// model's complement, the serial number, the defect the customer reported, the one found and the
// details.
void TformVendaCadastro::montaEquipamento()
{
    PaginaServico p(pcServico, "tsEquipamento", QStringLiteral(" Equipamento "), dmENS->cdsOrcamentoEquipamento, m_camposEquipamento,
                    this);
    m_equipamentos = lista(this, QStringLiteral("SELECT CODEQUIPAMENTO, NOME FROM ASS_EQUIPAMENTO ORDER BY NOME"));
    m_modelosEquipamento = lista(this, QStringLiteral("SELECT CODMODELO, NOME FROM ASS_MODELO ORDER BY NOME"));
    dblEquip = p.consulta("dblEquip", m_equipamentos, "CODEQUIPAMENTO", "NOME", 160);
    sbEquipamento = p.botao("sbEquipamento", QStringLiteral("Tipos de Equipamentos"));
    dblModeloEquip = p.consulta("dblModeloEquip", m_modelosEquipamento, "CODMODELO", "NOME", 160);
    sbModeloEquipamento = p.botao("sbModeloEquipamento", QStringLiteral("Modelos de Equipamentos"));
    p.poe(QStringLiteral("Equipamento:"), dblEquip, 0, 0, sbEquipamento);
    p.poe(QStringLiteral("Modelo:"), dblModeloEquip, 0, 2, sbModeloEquipamento);
    p.poe(QStringLiteral("Complemento:"), p.texto("dbeComplementoModelo", "COMPLEMENTOMODELO", 0, 50), 1, 0);
    p.poe(QStringLiteral("Nº Série:"), p.texto("dbeNumeroSerie", "NUMEROSERIE", 0, 20), 1, 2);
    p.poe(QStringLiteral("Defeito Reclamado:"), p.memo("dbmDefeitoReclamado", "DEFEITORECLAMADO", 44), 2, 0);
    p.poe(QStringLiteral("Defeito Constatado:"), p.memo("dbmDefeitoConstatado", "DEFEITOCONSTATADO", 44), 2, 2);
    p.poe(QStringLiteral("Detalhes:"), p.memo("dbmDetalhes", "DETALHES", 44), 3, 0, nullptr, 3);
    p.grade()->setColumnStretch(1, 1);
    p.grade()->setColumnStretch(3, 1);
    pcServico->insertWidget(PaginaEquipamento, p.pagina());
    for (auto [botao, acao, itens, coluna] :
         {std::tuple{sbEquipamento, "Equipamentos1Click", m_equipamentos, "CODEQUIPAMENTO"},
          std::tuple{sbModeloEquipamento, "ModelodeEquipamentos1Click", m_modelosEquipamento, "CODMODELO"}}) {
        QWidget* caixa = botao == sbEquipamento ? static_cast<QWidget*>(dblEquip) : dblModeloEquip;
        connect(botao, &QPushButton::clicked, this, [this, caixa, acao = QLatin1String(acao), itens, coluna = QLatin1String(coluna)] {
            ExecutaAcao([&] { cadastroDaCaixa(caixa, acao, dmENS->cdsOrcamentoEquipamento, coluna, itens); });
        });
    }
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
    pnDadosAdicionais->mostraFechamento();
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
    const bool avulso = pnCabecalho->pcCliente->currentIndex() == 1;
    for (QWidget* w : pnCabecalho->camposAvulso) marca(w, !avulso);
    marca(pnCabecalho->dbeComprador, avulso);
    for (QWidget* w : {pnTotais->dbeDescPerc, pnTotais->dbeDesconto, pnTotais->dbeAcrescimo}) marca(w, servico);
}

// Changing the page: while a goods line is open its page stays; otherwise the layout follows and,
// while the note is in edit, the cursor goes to the page's first box.
void TformVendaCadastro::pageControl1Change(int pagina)
{
    if (m_mudandoPagina) return;
    if (linhaAberta() && pagina != pnLinha->paginaDaLinha()) {
        const QSignalBlocker bloqueio(pageControl1);
        pageControl1->setCurrentIndex(pnLinha->paginaDaLinha());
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
// internal remarks on the additional data, the goods on the parts and consumption pages (the kind
// box stays on the main page).
void TformVendaCadastro::FocaPaginaAtiva()
{
    QWidget* p = pageControl1->currentWidget();
    if (p == tsPrincipal) {
        if (pnCabecalho->dblcbTipoLan->isEnabled()) pnCabecalho->dblcbTipoLan->setFocus();
        else dbgProdutos->setFocus();
    } else if (p == tsDadosAdicionais) {
        pnDadosAdicionais->dbmOBS->setFocus();
    } else if (p == tsServicos || p == tsConsumo) {
        dbgProdutos->setFocus();
    }
}
