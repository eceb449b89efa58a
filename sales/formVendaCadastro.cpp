#include "sales/formVendaCadastro.h"
#include "sales/formVendaCaixasCadastro.h"
#include "sales/formVendaCustos.h"
#include "sales/formVendaServicos.h"
#include "sales/formVendaTransporte.h"

#include "finance/CadastrosFinanceiros.h"
#include "finance/formContaCadastro.h"
#include "fiscal/issuing/PendentesNFe.h"
#include "framework/AcessoBotoes.h"
#include "framework/Acesso.h"
#include "framework/Grade.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Editores.h"
#include "platform/data/ModeloGrade.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/ParcelasNotaVenda.h"
#include "sales/ComponentesVenda.h"
#include "sales/ListasContabeisVenda.h"
#include "sales/RegrasVenda.h"
#include "sales/VendaPerdida.h"
#include "sales/formVendaCabecalho.h"
#include "sales/formVendaDadosAdicionais.h"
#include "sales/formVendaEvento.h"
#include "sales/formVendaFaturamento.h"
#include "sales/formVendaImpressao.h"
#include "sales/formVendaItens.h"
#include "sales/formVendaPlaca.h"
#include "sales/formVendaEscolhePreco.h"
#include "sales/formVendaProdutos.h"
#include "sales/formVendaTotais.h"
#include "sales/formVendaVeiculo.h"
#include "stock/RotinasMercadoria.h"
#include "stock/formEstoqueMercadoria.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"

#include <QApplication>
#include <QRegularExpression>
#include <QComboBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

Campo& cab(const char* nome) { return dmENS->cdsMovimentoSaida->FieldByName(QLatin1String(nome)); }

} // namespace

OrdemItens OrdemItensNota(int codigoPreferido, int ordemPreferida, bool prefixoSufixo, bool consignada, bool pedeOrcto)
{
    OrdemItens o{QStringLiteral("ORDER BY CODIGO_PADRAO"), QStringLiteral("ORDER BY CODIGO_PADRAO2")};
    if (prefixoSufixo) o = {QStringLiteral("ORDER BY CP.CODIGO"), QStringLiteral("ORDER BY CODPADRAOPRINCIPAL")};
    if (codigoPreferido == 1) o = {QStringLiteral("ORDER BY CODIGOMERCADORIA"), QStringLiteral("ORDER BY CODIGOMERCADORIA2")};
    switch (ordemPreferida) {
    case 1: o.linhas = QStringLiteral("ORDER BY CODIGOMERCADORIA"); break;
    case 2: o.linhas = prefixoSufixo ? QStringLiteral("ORDER BY CP.CODIGO") : QStringLiteral("ORDER BY CODIGO_PADRAO"); break;
    case 3: o.linhas = QStringLiteral("ORDER BY MERCADORIA"); break;   // the unregistered goods' own description for "A"/"V"
    case 4: o.linhas = QStringLiteral("ORDER BY ID_ITENSMOVIMENTO"); break;
    default: break;
    }
    if (consignada) o = {QStringLiteral("ORDER BY MERCADORIA"), QStringLiteral("ORDER BY MERCADORIA2")};
    if (pedeOrcto) o.agrupado = QStringLiteral("ORDER BY GRUPO,MERCADORIA2");
    return o;
}


TformVendaCadastro::TformVendaCadastro(QWidget* owner, ModoNota modo) : TformPadraoCad(owner), m_nota(modo)
{
    setObjectName(QStringLiteral("formVendaCadastro"));
    const QString titulo = PegaParametro(QStringLiteral("VE_TITULO_VENDA")).Texto().trimmed();
    setWindowTitle(titulo.isEmpty() ? QStringLiteral("Pré-Venda") : titulo);
    m_notaUnica = dmENS->dspMovimentoSaidaTag < 0;
    if (m_notaUnica) IdMovimentoInicial = -dmENS->dspMovimentoSaidaTag;
    dmENS->qryMovimentoSaidaTag = 99;

    // Rights items of the buttons (their hints).
    const bool orcamento = modo == ModoNota::Orcamento;
    btnNovo->setToolTip(orcamento ? QStringLiteral("Incluir Orçamento") : QStringLiteral("Incluir Cadastro"));
    btnAlterar->setToolTip(orcamento ? QStringLiteral("Alterar Orçamento") : QStringLiteral("Alterar Cadastro"));
    btnExcluir->setToolTip(orcamento ? QStringLiteral("Excluir Orçamento") : QStringLiteral("Excluir Cadastro"));

    // Kinds of the window's mode.
    m_tipos = new DataSet(dmSYS->SQLConn,
                          QStringLiteral("SELECT CODTIPONOTA, NOME, COALESCE(ATIVO, 'S') AS ATIVO FROM GER_TIPONOTA WHERE MODULO = 'V' AND ") +
                              (orcamento ? QStringLiteral("(BAIXASALDO = 'N' AND BAIXAGRADE = 'N' AND GERAPARCELA = 'N')")
                                         : QStringLiteral("(BAIXASALDO <> 'N' OR BAIXAGRADE <> 'N' OR GERAPARCELA <> 'N')")) +
                              QStringLiteral(" ORDER BY NOME"),
                          this);
    m_tipos->Open();
    m_condicoes = new DataSet(dmSYS->SQLConn,
                              QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA, COALESCE(ATIVO, 'S') AS ATIVO, "
                                             "COALESCE(TIPO, 'A') AS TIPO FROM GER_CONDICAOPAGAMENTO ORDER BY NOME"),
                              this);
    m_condicoes->Open();
    m_formas = new DataSet(dmSYS->SQLConn,
                           QStringLiteral("SELECT CODFORMAPAGAMENTO, NOME, CODESPECIE, ATIVO FROM GER_FORMAPAGAMENTO ORDER BY NOME"), this);
    m_formas->Open();
    m_usuarios = new DataSet(dmSYS->SQLConn,
                             QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO, DTDEMISSAO FROM USR_FUNCIONARIO WHERE USUARIO = 'S' ORDER BY APELIDO"), this);
    m_usuarios->Open();
    // A vehicle workshop may keep the vehicle's brand in the receptionist's place.
    if (PegaParametro(QStringLiteral("UT_MARCA_VEIC_VENDA")).Ligado()) {
        m_marcas = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODMARCA, NOME FROM VCL_MARCA ORDER BY NOME"), this);
        m_marcas->Open();
    }
    m_taxas = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODTAXA, NOME FROM EST_TAXA ORDER BY NOME"), this);
    m_taxas->Open();
    m_bairros = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODBAIRRO, NOME FROM CLF_BAIRRO ORDER BY NOME"), this);
    m_cidades = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODCIDADE, NOME, SIGLAESTADO FROM CLF_CIDADE ORDER BY NOME"), this);
    m_bairros->Open();
    m_cidades->Open();
    faturamento = new FaturamentoJanelaVenda(*this, m_condicoes);
    caixasCadastro = new CaixasCadastroNota(*this, m_bairros, m_cidades);

    auto* raiz = qobject_cast<QVBoxLayout*>(pnlDados->layout());
    pnCabecalho = new TpnCabecalhoNota(pnlDados, modo, {m_tipos, m_condicoes, m_formas, m_usuarios, m_marcas, m_taxas, m_bairros, m_cidades});
    raiz->addWidget(pnCabecalho);
    pcServico = new TpcServicoNota(pnlDados, this, m_cidades);
    raiz->addWidget(pcServico);
    m_buscaPlaca = new BuscaPlacaNota(this);
    montaItens(raiz);
    montaTotais(raiz);
    montaComandos();
    conectaSinais();
    registraCaixasCodigo();
    montaPaginas();
    montaPaginasItens();
    impressao = new ImpressaoJanelaVenda(*this);
    m_caixasEvento = new CaixasEventoNota(this);
    // The instalments' page has its own hint line, under its notebook.
    lblHintParcelas = new QLabel(tsDadosAdicionais);
    lblHintParcelas->setObjectName(QStringLiteral("lblHintParcelas"));
    if (auto* l = qobject_cast<QBoxLayout*>(tsDadosAdicionais->layout())) l->addWidget(lblHintParcelas);
    for (QPushButton* b : {gbParcelas->sbGridAlteraParc, gbParcelas->sbGridCC}) {
        b->installEventFilter(this);
        m_linhaDica.insert(b, lblHintParcelas);
    }
    connect(pageControl1, &QTabWidget::currentChanged, this, [this](int pagina) { ExecutaAcao([this, pagina] { pageControl1Change(pagina); }); });
    if (ganchosVenda().paginaMedicao) ganchosVenda().paginaMedicao(tsMedicao);
    if (ganchosVenda().paginaCheckList) ganchosVenda().paginaCheckList(tsCheckList);
    m_montada = true;
    aplicaParametros();
    // A list box asks for the room of a few characters (its layout widens it), not of its longest
    // item: a long city, account or kind name would widen the window past the screen.
    for (QComboBox* cb : findChildren<QComboBox*>()) {
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cb->setMinimumContentsLength(8);
        QEvent estilo(QEvent::StyleChange);   // drops the size it measured by its items
        QCoreApplication::sendEvent(cb, &estilo);
    }
    // Sizes measured before (hidden pages keep them) are measured again.
    for (QWidget* w : findChildren<QWidget*>()) w->updateGeometry();
    for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
    AtualizaBotoesNota();
}

// --- building the window ------------------------------------------------------------------------

// Goods lines: the list, its commands and the entry panel of a line.
void TformVendaCadastro::montaItens(QVBoxLayout* raiz)
{
    gbItens = new TgbItensNota(pnlDados, this);
    for (QPushButton* b : {gbItens->sbGridInsereProd, gbItens->sbGridAlteraProd, gbItens->sbGridExcluiProd}) {
        b->installEventFilter(this);
        m_linhaDica.insert(b, gbItens->lblHintProdutos);
    }
    pnLinha = new TpnProdutos(gbItens, this, m_usuarios);
    gbItens->layout()->addWidget(pnLinha);
    raiz->addWidget(gbItens, 1);
}

void TformVendaCadastro::montaTotais(QVBoxLayout* raiz)
{
    pnTotais = new TpnTotaisNota(pnlDados);
    raiz->addWidget(pnTotais);
    gbParcelas = new TgbParcelasNota(pnlDados, [this] { faturamento->abreParcelas(); });
    raiz->addWidget(gbParcelas);
}

void TformVendaCadastro::montaComandos()
{
    const bool orcamento = m_nota.modo() == ModoNota::Orcamento;
    // The note's commands: invoicing, re-opening, discount and instalments.
    // A deleted note shows who deleted it, in "Novo"'s place.
    btnAuditoria = BotaoNota(pnlBotoes, "btnAuditoria", QStringLiteral("Au&ditoria do Cancelamento"));
    if (auto* bl = qobject_cast<QBoxLayout*>(pnlBotoes->layout())) bl->insertWidget(bl->indexOf(btnNovo) + 1, btnAuditoria);
    btnAuditoria->setVisible(false);

    pnFaturamento = new QWidget(this);
    pnFaturamento->setObjectName(QStringLiteral("pnFaturamento"));
    auto* fl = new QHBoxLayout(pnFaturamento);
    fl->setContentsMargins(0, 0, 0, 0);
    btnFaturar = BotaoNota(pnFaturamento, "btnFaturar", orcamento ? QStringLiteral("Aprova&r") : QStringLiteral("Fa&turar"),
                           orcamento ? QStringLiteral("Aprovar Orçamento") : QStringLiteral("Faturar Nota"));
    btnAtivar = BotaoNota(pnFaturamento, "btnAtivar", QStringLiteral("Ati&var"), QStringLiteral("Ativar Nota"));
    // Alt+V is the lost-sale list's key on this window: "Ativar" is clicked, never reached by a key
    // (re-opening a closed note removes its instalments).
    btnAtivar->setShortcut(QKeySequence());
    btnDesconto = BotaoNota(pnFaturamento, "btnDesconto", QStringLiteral("&Desconto"), QStringLiteral("Efetuar Desconto na Nota"));
    // A quote's instalments and completion are not rights of their own.
    sbParcelas = BotaoNota(pnFaturamento, "sbParcelas", QStringLiteral("Parce&las"), orcamento ? QString() : QStringLiteral("Visualizar Parcelas da Nota"));
    btnImprimir = BotaoNota(pnFaturamento, "btnImprimir", QStringLiteral("Im&primir"),
                            orcamento ? QStringLiteral("Imprimir Orçamento") : QStringLiteral("Imprimir Nota"));
    m_parametrosBotoes.recepcionista = PegaParametro(QStringLiteral("VE_RECEPCIONISTA")).Ligado();
    m_parametrosBotoes.encerraNota = PegaParametro(QStringLiteral("VE_BOTAO_ENCERRAR")).Ligado();
    m_parametrosBotoes.ativaEmitidaHoje = PegaParametro(QStringLiteral("VE_ATIVAR_NO_DIA")).Ligado();
    m_parametrosBotoes.ativaFechadaHoje = PegaParametro(QStringLiteral("VE_ATIVA_FECH_DIA")).Ligado();
    btnEncerrar = BotaoNota(pnFaturamento, "btnEncerrar", QStringLiteral("&Encerrar"),
                            orcamento                                                   ? QString()
                            : m_parametrosBotoes.encerraNota                            ? QStringLiteral("Encerrar Nota")
                                                                                        : QStringLiteral("Encerrar Serviço"));
    if (orcamento) btnAtivar->setToolTip(QStringLiteral("Ativar Orçamento"));
    // Requisitions: on sale notes where goods leave by requisition; on quotes only where they are
    // consignments or asked per note (elsewhere a quote's requisitions are no right of their own).
    {
        const bool requisicoes = PegaParametro(QStringLiteral("GE_TRABALHA_REQ")).Ligado();
        const bool consignada = RamoConsignado();
        const bool pedeOrcto = PegaParametro(QStringLiteral("VE_PEDE_ORCTO")).Ligado();
        btnRequisicao = BotaoNota(pnFaturamento, "btnRequisicao", QStringLiteral("&Requisição"),
                                  !orcamento || consignada || pedeOrcto ? QStringLiteral("Requisitar Peças") : QString());
        btnRequisicao->setVisible(!m_notaUnica && requisicoes && (!orcamento || consignada || pedeOrcto));
        fl->addWidget(btnRequisicao);
    }
    // Where taking parts in and giving them back are rights of their own (VE_SEP_DEV_INC), they are
    // the rights of the requisition instead of its button: "Inc.Peças" and "Dev.Peças" carry them
    // (never shown; the requisition asks them per operation).
    const bool separaDevolucao = PegaParametro(QStringLiteral("VE_SEP_DEV_INC")).Ligado();
    btnIncPecas = BotaoNota(pnFaturamento, "btnIncPecas", QStringLiteral("Inc.Peças"), QStringLiteral("Inclusão de peças na requisição"));
    btnDevPecas = BotaoNota(pnFaturamento, "btnDevPecas", QStringLiteral("Dev.Peças"), QStringLiteral("Devolução de peças na requisição"));
    btnIncPecas->setVisible(false);
    btnDevPecas->setVisible(false);
    // "Encerrar" stands in "Faturar"'s place while the service is not completed; "Desconto" and
    // "Parcelas" share one place.
    for (QPushButton* b : {btnEncerrar, btnFaturar, btnAtivar, btnImprimir, btnDesconto, sbParcelas}) fl->addWidget(b);
    MarcaBotoesDeDireito({btnNovo, btnAlterar, btnExcluir, btnEncerrar, btnFaturar, btnAtivar, btnImprimir, btnDesconto, sbParcelas, btnRequisicao});
    if (separaDevolucao) {
        SetTag(btnRequisicao, 0);
        MarcaBotoesDeDireito({btnIncPecas, btnDevPecas});
    }
    fl->addStretch();
    qobject_cast<QVBoxLayout*>(layout())->insertWidget(m_notaUnica ? 0 : 1, pnFaturamento);
    pnlBotoes->setVisible(!m_notaUnica);
    // Opened for inspection from the audit release list: no invoicing.
    btnFaturar->setVisible(!ganchosVenda().faturamentoOculto);
    // One note for inspection: no printing, no completion.
    btnImprimir->setVisible(!m_notaUnica);
    btnEncerrar->setVisible(false);
    // Where discounts are given through "Desconto" only: the button in the instalments' place, the
    // discount boxes read-only, and who authorised the discount shown.
    const bool exibeDesconto = PegaParametro(QStringLiteral("VE_EXIBIR_DESCONTO")).Ligado();
    btnDesconto->setVisible(exibeDesconto);
    sbParcelas->setVisible(!exibeDesconto);
    dblResponsavelDesconto = new DBLookupComboBox(pnFaturamento);
    dblResponsavelDesconto->setObjectName(QStringLiteral("dblResponsavelDesconto"));
    dblResponsavelDesconto->setLista(m_usuarios, QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("APELIDO"));
    dblResponsavelDesconto->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("ID_USRCONFERIU"));
    dblResponsavelDesconto->setEnabled(false);
    dblResponsavelDesconto->setMinimumWidth(130);
    SetTag(dblResponsavelDesconto, -1);
    lblResponsavelDesconto = new QLabel(QStringLiteral("Responsável Desconto:"), pnFaturamento);
    lblResponsavelDesconto->setObjectName(QStringLiteral("lblResponsavelDesconto"));
    lblResponsavelDesconto->setBuddy(dblResponsavelDesconto);
    fl->addWidget(lblResponsavelDesconto);
    fl->addWidget(dblResponsavelDesconto);
    lblResponsavelDesconto->setVisible(exibeDesconto);
    dblResponsavelDesconto->setVisible(exibeDesconto);
    if (exibeDesconto) {
        for (QLineEdit* e : {pnTotais->dbeDescPerc, pnTotais->dbeDesconto}) {
            e->setReadOnly(true);
            SetTag(e, -1);
        }
    }
    // The rights the signed-in profile has blocked on this window's buttons, read once.
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT OPCAO FROM USR_ACESSO WHERE CODPERFIL = ? AND FORMULARIO = ? AND "
                                                    "ANCESTRAL = 'BOTAO' AND STATUS = 1"),
                                     {sessao().CodPerfil, FormularioVenda});
        while (q.next()) m_botoesBloqueados.insert(q.value(0).toString().trimmed());
    }
}

void TformVendaCadastro::conectaSinais()
{
    for (QRadioButton* rb : {pnCabecalho->rbCliSim, pnCabecalho->rbCliNao}) {
        connect(rb, &QRadioButton::clicked, this, [this, rb] {
            ExecutaAcao([this, rb] {
                if (editando()) {
                    cab("CLIENTECADASTRADO").SetValue(rb == pnCabecalho->rbCliSim ? QStringLiteral("S") : QStringLiteral("N"));
                    m_nota.acertaCompanheiras();
                }
                MostraCliente();
                AtualizaBotoesNota();
                if (editando()) (rb == pnCabecalho->rbCliSim ? static_cast<QWidget*>(pnCabecalho->edtCliente) : pnCabecalho->camposAvulso.first())->setFocus();
            });
        });
    }
    connect(btnAuditoria, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAuditoriaClick(); }); });
    connect(pnCabecalho->dblCidade, &QComboBox::currentIndexChanged, this, [this] { mostraUF(); });
    connect(btnFaturar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { faturamento->fatura(); }); });
    connect(btnAtivar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { faturamento->ativa(); }); });
    connect(btnDesconto, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { faturamento->desconto(); }); });
    connect(sbParcelas, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { faturamento->parcelas(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { impressao->imprime(); }); });
    connect(btnRequisicao, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnRequisicaoClick(); }); });
    connect(btnEncerrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnEncerrarClick(); }); });
    connect(pnCabecalho->sbRecep, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbUsuarioClick(pnCabecalho->dblRecep); }); });
    connect(pnCabecalho->sbVendedor, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbUsuarioClick(pnCabecalho->dblVendedor); }); });
    connect(pnCabecalho->sbPlano, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { faturamento->cadastroCondicoes(); }); });
    connect(pnCabecalho->sbLancto, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbLanctoClick(); }); });
    // A number typed over another live sale note's is refused on leaving the box (VE_TESTA_NUMERO).
    connect(pnCabecalho->dbeNumero, &QLineEdit::editingFinished, this, [this] {
        ExecutaAcao([this] {
            if (!editando() || !pnCabecalho->dbeNumero->isModified()) return;
            pnCabecalho->dbeNumero->setModified(false);
            pnCabecalho->dbeNumero->ligacao()->confirma();
            if (m_nota.TestaNumero()) return;
            MostraRecusa(m_nota.recusa());
            pnCabecalho->dbeNumero->setFocus();
        });
    });
    connect(pnCabecalho->sbClifor, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbCliforClick(); }); });
    connect(pnCabecalho->sbRua, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbRuaClick(); }); });
    connect(pnCabecalho->sbBairro, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            caixasCadastro->cadastro(pnCabecalho->dblBairro, QStringLiteral("actCadBairroExecute"), dmENS->cdsClienteAvulso, QStringLiteral("CODBAIRRO"), m_bairros);
        });
    });
    connect(pnCabecalho->sbCidade, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            caixasCadastro->cadastro(pnCabecalho->dblCidade, QStringLiteral("actCadCidadeExecute"), dmENS->cdsClienteAvulso, QStringLiteral("CODCIDADE"), m_cidades);
        });
    });
    for (QWidget* w : std::initializer_list<QWidget*>{pnCabecalho->edtCliente, pnCabecalho->dblcbTipoLan, pnCabecalho->dblcbPlano, pnTotais->dbeDescPerc, pnTotais->dbeDesconto, pnTotais->dbeAcrescimo, gbItens->dbgProdutos,
                                                      pnCabecalho->dblRecep, pnCabecalho->dblVendedor, pnCabecalho->dblBairro, pnCabecalho->dblCidade, pnCabecalho->dbeRuaA, pnCabecalho->dblPreco, pnCabecalho->dbeComprador})
        w->installEventFilter(this);
}

TformVendaCadastro::~TformVendaCadastro()
{
    if (dmENS) {
        gbItens->restauraListas();
        dmENS->qryMovimentoSaidaTag = 0;
        if (dmENS->cdsMovimentoSaida->emEdicao()) dmENS->cdsMovimentoSaida->Cancel();
        dmENS->AbreMovimentoSaidaPorId(-1);
    }
}

void TformVendaCadastro::AbreItensNota() { gbItens->abre(); }

void TformVendaCadastro::AcrescentaItemNota(int idItem) { gbItens->acrescenta(idItem); }

bool TformVendaCadastro::VisualizaParaFaturamento() { return faturamento->visualizaParaFaturamento(); }

bool TformVendaCadastro::linhaAberta() const { return pnLinha->aberta(); }

bool TformVendaCadastro::editando() const { return dmENS->cdsMovimentoSaida->Active() && dmENS->cdsMovimentoSaida->emEdicao(); }

void TformVendaCadastro::showEvent(QShowEvent* e)
{
    TformPadraoCad::showEvent(e);
    AtualizaBotoesNota();
    if (!m_iniciada) {
        m_iniciada = true;
        // Its size, within the screen it opens on, once the buttons of the note's state are shown.
        layout()->activate();
        const QRect area = screen()->availableGeometry();
        const QSize moldura = frameGeometry().size() - size();
        resize(std::min(798, area.width() - moldura.width()), std::min(660, area.height() - moldura.height()));
        // The main window's indicator of fiscal documents waiting to be sent.
        AtualizaPainelPendentes();
        // The start runs on the first tick, once the window is on screen.
        QTimer::singleShot(0, this, [this] { ExecutaAcao([this] { inicia(); }); });
    }
}

void TformVendaCadastro::inicia()
{
    if (IdMovimentoInicial != 0) CarregaNota(IdMovimentoInicial);
    else if (!m_notaUnica) btnNovoClick();
}

void TformVendaCadastro::CarregaNota(int id)
{
    {
        // The note and its companion lists read in one transaction: one view of the note, and not
        // a transaction of their own for each of them.
        Transacao leitura(dmSYS->SQLConn);
        m_nota.Carrega(id);
        AbreItensNota();
        gbParcelas->Abre(m_nota.idMovimento());
        leitura.commit();
    }
    MostraCabecalho();
    mostraNumerosVinculados();
    aplicaDicasDoTipo();
    AtualizaBotoesNota();
    ConfiguraTelaNota();
    emit notaMostrada(m_nota.idMovimento());
}

// The linked numbers. A sale note lists the quotes copied into it; a quote, and a sale note where
// quotes are asked per note (VE_PEDE_ORCTO), shows the note it names, when it names one (the note
// the quote became, the quote the note executes); with VE_PEDE_ORCTO that number is the options'
// quote number.
void TformVendaCadastro::mostraNumerosVinculados()
{
    const int id = m_nota.idMovimento();
    const bool pedeOrcto = PegaParametro(QStringLiteral("VE_PEDE_ORCTO")).Ligado();
    QString texto;
    if (id > 0) {
        const int aprovacao = int(cab("ID_MOVIMENTOAPROVACAO").AsInteger());
        if ((m_nota.modo() == ModoNota::Orcamento || pedeOrcto) && aprovacao > 0) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {aprovacao});
            if (q.next()) texto = q.value(0).toString().trimmed();
        } else {
            QStringList numeros;
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTOAPROVACAO = ? ORDER BY ID_MOVIMENTO"),
                                         {id});
            while (q.next()) numeros << q.value(0).toString().trimmed();
            texto = numeros.join(QStringLiteral(", "));
        }
    }
    pnCabecalho->eNumOrcamento->setText(texto);
    pnCabecalho->eNumOrcamento->setCursorPosition(0);
    Opcoes.numOrc = pedeOrcto ? texto : QString();
}

// With VE_BLOQUEIA_TIPONOTA the rights of a sale note's buttons are set per kind of note: each
// hint carries the kind's code.
void TformVendaCadastro::aplicaDicasDoTipo()
{
    if (m_nota.modo() == ModoNota::Orcamento || !PegaParametro(QStringLiteral("VE_BLOQUEIA_TIPONOTA")).Ligado()) return;
    const QString codigo = QStringLiteral(" (") + QString::number(cab("CODTIPONOTA").AsInteger()) + QLatin1Char(')');
    const struct {
        QPushButton* botao;
        const char* dica;
    } botoes[] = {{btnAlterar, "Alterar Cadastro"}, {btnExcluir, "Excluir Cadastro"}, {btnNovo, "Incluir Cadastro"},
                  {btnFaturar, "Faturar Nota"},     {btnEncerrar, "Encerrar Serviço"}, {btnAtivar, "Ativar Nota"},
                  {btnImprimir, "Imprimir Nota"},   {btnDesconto, "Efetuar Desconto na Nota"}, {btnRequisicao, "Requisitar Peças"},
                  {sbParcelas, "Visualizar Parcelas da Nota"}};
    for (const auto& b : botoes) b.botao->setToolTip(QString::fromUtf8(b.dica) + codigo);
}

// The pages after the additional data: parts and services, consumption material, measurements,
// costs and the vehicle check list (the measurement and check-list pages are filled by their areas).
void TformVendaCadastro::montaPaginasItens()
{
    tsPrincipal = pageControl1->findChild<QWidget*>(QStringLiteral("tsPrincipal"));
    tsDadosAdicionais = pageControl1->findChild<QWidget*>(QStringLiteral("tsDadosAdicionais"));
    auto pagina = [this](const char* nome, const QString& titulo) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(nome));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(4, 4, 4, 4);
        pageControl1->addTab(w, titulo);
        return w;
    };
    tsServicos = pagina("tsServicos", QStringLiteral("&3 - Peças e Serviços"));
    tsConsumo = pagina("tsConsumo", QStringLiteral("&4 - Material de Consumo"));
    tsMedicao = pagina("tsMedicao", QStringLiteral("&5 - Medição"));
    tsCustos = pagina("tsCustos", QStringLiteral("&6 - Custos"));
    tsCheckList = pagina("tsCheckList", QStringLiteral("&7 - Check-List"));
    tsServicos->layout()->addWidget(new TpnServicos(tsServicos, this));
    tsCustos->layout()->addWidget(new TpnCustosTransporte(tsCustos, this));
}

void TformVendaCadastro::posicionaItens()
{
    QWidget* p = pageControl1->currentWidget();
    if (p == tsPrincipal || p == tsServicos || p == tsConsumo) {
        if (gbItens->parentWidget() != p) qobject_cast<QVBoxLayout*>(p->layout())->addWidget(gbItens, 1);
        gbItens->setVisible(true);
    }
    const QString aba = p == tsConsumo ? QStringLiteral("S") : QStringLiteral("M");
    if (aba != TipoItemPagina) {
        TipoItemPagina = aba;
        gbItens->filtraPagina(TipoItemPagina == QStringLiteral("S"));
        AtualizaBotoesNota();
    }
    gbItens->aplicaColunas();
    mostraTotais();
}

// The goods total, or on the consumption page the service order's consumption total in its place.
void TformVendaCadastro::mostraTotais()
{
    DataSet* os = dmENS->cdsOrdemServico;
    const bool temOs = os->Active() && (!os->IsEmpty() || os->emEdicao());
    pnTotais->mostraConsumo(TipoItemPagina == QStringLiteral("S"), temOs ? os->FieldByName(QStringLiteral("VALORCONSUMO")).AsCurrency() : Currency());
}

void TformVendaCadastro::MostraCabecalho()
{
    DataSet* c = dmENS->cdsMovimentoSaida;
    const bool tem = c->Active() && (!c->IsEmpty() || c->emEdicao());
    TotaisNotaVenda t;
    if (tem) {
        t.mercadorias = cab("VALORMERCADORIAS").AsCurrency();
        t.percentual = cab("DESCONTOPERCENTUAL").AsFloat();
        t.desconto = cab("VALORDESCONTO").AsCurrency();
        t.acrescimo = cab("VALORACRESCIMO").AsCurrency();
        t.nota = cab("VALORNOTA").AsCurrency();
    }
    pnTotais->mostra(t);
    m_descontoDerivado = false;
    const bool avulso = tem && cab("CLIENTECADASTRADO").AsString().trimmed() == QStringLiteral("N");
    pnCabecalho->rbCliSim->setChecked(!avulso);
    pnCabecalho->rbCliNao->setChecked(avulso);
    MostraCliente();
    mostraTotais();
    atualizaCaption();
    pnDadosAdicionais->mostra();
    if (pnCabecalho->pnConsignacao->isVisibleTo(this)) {
        const DatasConsignacao datas = DatasDaConsignacao(m_nota.idMovimento());
        pnCabecalho->eDtBalanco->setText(datas.balanco.toString(QStringLiteral("dd/MM/yyyy")));
        pnCabecalho->eDtAcerto->setText(datas.acerto.toString(QStringLiteral("dd/MM/yyyy")));
    }
}

void TformVendaCadastro::atualizaCaption()
{
    DataSet* c = dmENS->cdsMovimentoSaida;
    const bool tem = c->Active() && (!c->IsEmpty() || c->emEdicao());
    const QString numero = tem ? cab("NUMERO").AsString().trimmed() : QString();
    // Quotes go by the business's own name for them (VE_TITULO_ORCTO), "Orçamento" when it has none.
    QString titulo = QStringLiteral("Nota nº: ");
    if (m_nota.modo() == ModoNota::Orcamento) {
        const QString nome = PegaParametro(QStringLiteral("VE_TITULO_ORCTO")).Texto().trimmed();
        titulo = (nome.isEmpty() ? QStringLiteral("Orçamento") : nome) + QStringLiteral(" nº: ");
    }
    QString t = titulo + numero;
    if (tem && !m_nota.nova() && !pnCabecalho->lblNomeCliente->text().isEmpty()) t += QStringLiteral("  - ") + pnCabecalho->lblNomeCliente->text();
    setWindowTitle(t);
}

bool TformVendaCadastro::liberadoNoPerfil(QPushButton* b) const
{
    const QString dica = b->toolTip().trimmed();
    return Tag(b) != 1 || dica.isEmpty() || !m_botoesBloqueados.contains(dica);
}

bool TformVendaCadastro::direitoBotao(QPushButton* b)
{
    const bool ok = TemAcesso(b, FormularioVenda, QStringLiteral("BOTAO"), b->toolTip());
    m_nota.funcionarioAuditoria = sessao().TagFuncionario;
    return ok;
}

void TformVendaCadastro::AtualizaBotoesNota()
{
    DataSet* c = dmENS->cdsMovimentoSaida;
    const bool ed = editando();
    const bool excluida = m_nota.excluida();
    const bool aberta = m_nota.aberta() && !m_nota.nova();
    btnNovo->setEnabled(!ed && !excluida && m_nota.modo() != ModoNota::Cupom);
    btnNovo->setVisible(!excluida);
    btnAlterar->setEnabled(!ed && aberta);
    btnAlterar->setVisible(!excluida);
    btnSalvar->setEnabled(ed && !excluida && !linhaAberta());
    btnSalvar->setVisible(!excluida);
    btnCancelar->setEnabled(ed && !excluida && !linhaAberta());
    btnExcluir->setEnabled(!ed && aberta);
    btnFechar->setEnabled(!btnSalvar->isEnabled() && !linhaAberta());
    for (QPushButton* b : {btnPrimeiro, btnAnterior, btnProximo, btnUltimo}) b->setEnabled(false);
    gbItens->atualizaBotoes(ed && !excluida && !linhaAberta(), linhaAberta(), excluida);
    for (QWidget* w : std::initializer_list<QWidget*>{pnCabecalho->dblcbTipoLan, pnCabecalho->dbrCliCad, pnTotais->dbeDescPerc, pnTotais->dbeDesconto, pnTotais->dbeAcrescimo, pnCabecalho->dblcbPlano,
                                                      pnCabecalho->dbFormaPagamento, pnCabecalho->dblRecep, pnCabecalho->dblVendedor, pnCabecalho->dblPreco})
        w->setEnabled(ed && !linhaAberta());
    // The buyer of a stored note shown (not being changed) has a box of its own.
    pnCabecalho->SpeedButton11->setEnabled(!ed && !linhaAberta() && !excluida && m_nota.idMovimento() > 0);
    // The receptionist is the employee identified at "Novo" when the parameter asks for it.
    if (m_marcas == nullptr && m_parametrosBotoes.recepcionista) pnCabecalho->dblRecep->setEnabled(false);
    pnCabecalho->edtCliente->setEnabled(ed && !linhaAberta() && pnCabecalho->rbCliSim->isChecked());
    pnCabecalho->dbeComprador->setEnabled(ed && !linhaAberta());
    for (QWidget* w : pnCabecalho->camposAvulso) w->setEnabled(ed && !linhaAberta());
    pcServico->habilita(ed && !linhaAberta());
    // A deleted note: who deleted it, in "Novo"'s place.
    btnAuditoria->setVisible(excluida);
    btnAuditoria->setEnabled(excluida && pnlBotoes->isEnabled());
    const bool orcamento = m_nota.modo() == ModoNota::Orcamento;
    const bool alterar = btnAlterar->isEnabled();
    // Completion: a service note until its service order is completed, any sale note with
    // VE_BOTAO_ENCERRAR until it is; meanwhile "Encerrar" stands in "Faturar"'s place. Until the
    // completion is installed the notes are invoiced as they are (else none could be).
    bool comEncerramento = false;
    bool encerrada = false;
    if (m_nota.modoVenda() && !m_notaUnica && ganchosVenda().encerramento && c->Active() && (!c->IsEmpty() || ed)) {
        if (m_nota.prestacaoServico()) {
            DataSet* os = dmENS->cdsOrdemServico;
            comEncerramento = true;
            encerrada = os->Active() && (!os->IsEmpty() || os->emEdicao()) && !os->FieldByName(QStringLiteral("DATATERMINO")).IsNull();
        } else if (m_parametrosBotoes.encerraNota) {
            comEncerramento = true;
            encerrada = !cab("DT_ENCERRAMENTO").IsNull();
        }
    }
    const bool emFaturamento = !comEncerramento || encerrada;
    btnEncerrar->setVisible(comEncerramento && !encerrada);
    btnEncerrar->setEnabled(comEncerramento && !encerrada && alterar);
    btnFaturar->setVisible(!ganchosVenda().faturamentoOculto && (emFaturamento || m_notaUnica));
    btnFaturar->setEnabled(emFaturamento && !ed && !linhaAberta() && m_nota.aberta() && !m_nota.nova() &&
                           (!orcamento || static_cast<bool>(ganchosVenda().aprovacaoOrcamento)));
    const bool fechada = !excluida && m_nota.idMovimento() > 0 && !m_nota.aberta();
    btnAtivar->setEnabled(btnNovo->isEnabled() && fechada);
    btnImprimir->setEnabled(alterar || btnAtivar->isEnabled());
    btnRequisicao->setEnabled(alterar && static_cast<bool>(ganchosVenda().requisicao));
    btnDesconto->setEnabled(alterar);
    sbParcelas->setEnabled(!ed && !linhaAberta() && m_nota.idMovimento() > 0 && !excluida);
    pnDadosAdicionais->habilita(ed && !linhaAberta());
    // A quote's instalments stay out of reach unless it is a service note.
    gbParcelas->Habilita(!ed && !linhaAberta() && !excluida && (!orcamento || m_nota.prestacaoServico()));
    // Profile rights that block a button (per kind of note where the hints carry it).
    for (QPushButton* b : {btnNovo, btnAlterar, btnExcluir, btnEncerrar, btnRequisicao, btnFaturar, btnImprimir, btnAtivar, sbParcelas, btnDesconto})
        if (b->isEnabled() && !liberadoNoPerfil(b)) b->setEnabled(false);
    // A note closed (or issued) today may be re-opened without the right.
    if (fechada && !ed && !linhaAberta()) {
        const QDate hoje = m_nota.DataSessao.isValid() ? m_nota.DataSessao : DataServidor();
        if ((m_parametrosBotoes.ativaEmitidaHoje && cab("DTEMISSAO").AsDate() == hoje) ||
            (m_parametrosBotoes.ativaFechadaHoje && cab("DTFECHAMENTO").AsDate() == hoje))
            btnAtivar->setEnabled(m_nota.modo() != ModoNota::Cupom);
    }
    // A credit released for cash only keeps the note's payment condition.
    DataSet* lib = dmENS->cdsMovimentoLib;
    if (ed && lib->Active() && !lib->IsEmpty()) {
        const QString tipo = lib->FieldByName(QStringLiteral("TIPOLIBERADO")).AsString().trimmed();
        if (tipo == QStringLiteral("1") || tipo == QStringLiteral("2")) pnCabecalho->dblcbPlano->setEnabled(false);
    }
    ColoreCampos(this, btnCancelar->isEnabled() ? CorEdicao : CorNavegacao);
}

// --- buttons -------------------------------------------------------------------------------------

void TformVendaCadastro::btnNovoClick()
{
    if (m_notaUnica || linhaAberta()) return;
    // With a receptionist, whoever opens a note says who they are by their password alone; the
    // note keeps them as the one who opened it.
    const bool recepcionista = m_parametrosBotoes.recepcionista;
    int funcionario = 0;
    if (recepcionista) {
        funcionario = PedeSenha();
        if (funcionario <= 0 || funcionario == UsuarioMestre) {
            Dialogos::Mensagem(QStringLiteral("O botão NOVO tem que estar configurado\rpara \"Pedir Senha\", para que seja registrado "
                                              "o funcionário que\restá efetuando a operação!") + ComoConfigurarPedirSenha());
            AtualizaBotoesNota();
            return;
        }
    } else if (!direitoBotao(btnNovo)) {
        return;
    }
    resetaMemoriaTeclas();
    LimpaAvisosCredito();
    m_nota.Novo();
    emit edicaoIniciada();
    if (recepcionista) {
        m_nota.funcionarioAuditoria = funcionario;
        cab("ID_USRABRIU").SetValue(funcionario);
    }
    AbreItensNota();
    gbParcelas->Abre(0);
    MostraCabecalho();
    AtualizaBotoesNota();
    pageControl1->setCurrentWidget(tsPrincipal);
    ConfiguraTelaNota();
    emit notaMostrada(0);
    pnCabecalho->dblcbTipoLan->setFocus();
    tipoEntrou();
}

// The customer checks of the last note are not carried to the next one.
void TformVendaCadastro::LimpaAvisosCredito()
{
    Credito = EstadoCredito{};
    Credito.idLiberouLimite = 0;
}

void TformVendaCadastro::btnAlterarClick()
{
    if (m_notaUnica || linhaAberta()) return;
    if (!direitoBotao(btnAlterar)) return;
    resetaMemoriaTeclas();
    if (!m_nota.Alterar()) return MostraRecusa(m_nota.recusa());
    emit edicaoIniciada();
    LimpaAvisosCredito();
    MostraCabecalho();
    AtualizaBotoesNota();
    // On the additional data the cursor goes to the internal remarks, elsewhere to the kind.
    if (pageControl1->currentWidget() == tsDadosAdicionais) {
        pnDadosAdicionais->dbmOBS->setFocus();
        return;
    }
    pnCabecalho->dblcbTipoLan->setFocus();
    tipoEntrou();
}

void TformVendaCadastro::btnSalvarClick()
{
    if (m_notaUnica || linhaAberta() || !editando()) return;
    if (pnTotais->dbeDesconto->isModified() || m_descontoDerivado) {
        Dialogos::MostraAviso(QStringLiteral("Após alteração do \"Valor do Desconto\" é preciso dar Enter para confirmar!"));
        pnTotais->dbeDesconto->setFocus();
        return;
    }
    if (pnTotais->dbeDescPerc->isModified()) {
        Dialogos::MostraAviso(QStringLiteral("Após alteração de \"Percentual do Desconto\" é preciso dar Enter para confirmar!"));
        pnTotais->dbeDescPerc->setFocus();
        return;
    }
    if (m_tipoAnterior >= 0 && !tipoSaiu()) return;
    // Typed and not yet confirmed: the save confirms it, as leaving the box would.
    if (pnTotais->dbeAcrescimo->isModified()) acrescimoSaiu();
    if (pnCabecalho->edtCliente->isModified()) clienteDigitado();
    TformPadraoCad::btnSalvarClick();   // the base checks (typed field not confirmed, required fields)
    // The note is stored from its main page.
    if (!m_nota.FaltaCliente() && pageControl1->currentWidget() != tsPrincipal) {
        {
            const QSignalBlocker bloqueio(pageControl1);
            pageControl1->setCurrentWidget(tsPrincipal);
        }
        ConfiguraTelaNota();
    }
    if (!m_nota.Salvar()) {
        MostraRecusa(m_nota.recusa());
        if (m_nota.FaltaCliente()) (pnCabecalho->rbCliNao->isChecked() ? static_cast<QWidget*>(pnCabecalho->rbCliSim) : pnCabecalho->edtCliente)->setFocus();
        AtualizaBotoesNota();
        return;
    }
    LimpaAvisosCredito();
    AbreItensNota();
    // Instalments that no longer matched the note were discarded by the save.
    gbParcelas->Abre(m_nota.idMovimento());
    MostraCabecalho();
    AtualizaBotoesNota();
    // The boxes the cursor was in are closed now: it goes on to the note's goods, not to the
    // next box that takes it (the read-only total).
    FocaPaginaAtiva();
    // Saving may go straight on to invoicing a sale note with value.
    if (PegaParametro(QStringLiteral("VE_SALVA_FATURA")).Ligado() && m_nota.modoVenda() && cab("VALORNOTA").AsCurrency() > Currency() &&
        btnFaturar->isEnabled())
        faturamento->fatura();
    // A sale note saved with no goods yet: its goods may come by requisition ("Requisição").
    const int id = m_nota.idMovimento();
    if (btnRequisicao->isVisible() && btnRequisicao->isEnabled() && id > 0 && m_nota.modoVenda() &&
        PegaParametro(QStringLiteral("GE_TRABALHA_REQ")).Ligado() &&
        !dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).next() &&
        Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Requisitar mercadoria agora?"), QStringLiteral("Sim"),
                           QStringLiteral("Não")) == 1)
        btnRequisicao->click();
}

void TformVendaCadastro::btnCancelarClick()
{
    m_buscaPlaca->esconde();
    if (m_notaUnica || linhaAberta()) return;
    m_tipoAnterior = -1;
    m_tipos->setFiltered(false);
    if (editando()) {
        if (!Dialogos::Confirma(QStringLiteral("Esta opção \"não cancela\" as inclusões/alterações nos ítens da Nota!\r\r"
                                               "Tem certeza que deseja abandonar as Modificações\rfeitas no restante da Nota?"))) {
            MostraCabecalho();
            AtualizaBotoesNota();
            return;
        }
        const bool novaSemLinhas = m_nota.nova() && m_nota.idMovimento() <= 0;
        m_nota.CancelaCabecalho();
        if (novaSemLinhas && IdMovimentoInicial == 0) {
            // A brand-new note and no note to go back to: the window closes.
            AtualizaBotoesNota();
            QDialog::reject();
            return;
        }
        if (novaSemLinhas) m_nota.Carrega(IdMovimentoInicial);
    }
    AbreItensNota();
    gbParcelas->Abre(m_nota.idMovimento());
    MostraCabecalho();
    AtualizaBotoesNota();
    ConfiguraTelaNota();
}

void TformVendaCadastro::btnExcluirClick()
{
    if (m_notaUnica || linhaAberta() || editando()) return;
    if (!direitoBotao(btnExcluir)) return;
    if (!m_nota.Excluir()) return MostraRecusa(m_nota.recusa());
    AbreItensNota();
    MostraCabecalho();
    AtualizaBotoesNota();
}

void TformVendaCadastro::reject()
{
    if (linhaAberta()) {
        pnLinha->fecha();
        return;
    }
    // A box over the window is cancelled first; the window does not close under it.
    if (impressao->cancelaCaixa()) return;
    if (editando()) {
        Dialogos::Mensagem(QStringLiteral("Registro está em modo de Ediçao!"));
        return;
    }
    QDialog::reject();
}

// --- goods lines ---------------------------------------------------------------------------------

// "Requisição": the note's requisitions, in the requisitions area (which checks its own rights);
// the note is read again afterwards.
void TformVendaCadastro::btnRequisicaoClick()
{
    const bool consumo = pageControl1->currentWidget() == tsConsumo;
    executaNaNota([consumo](int id) {
        if (ganchosVenda().requisicao) ganchosVenda().requisicao(id, consumo);
    });
}

// "Encerrar": the completion, done by the service-order area.
void TformVendaCadastro::btnEncerrarClick() { executaNaNota(ganchosVenda().encerramento); }

void TformVendaCadastro::EscreveNaNota(const std::function<void()>& escreve)
{
    const int id = m_nota.idMovimento();
    if (id <= 0 || m_nota.nova()) return;
    const bool ed = editando();
    if (ed) m_nota.RecalculaTotais();
    const auto retoma = [this, id, ed] {
        CarregaNota(id);
        if (ed && m_nota.Alterar()) AtualizaBotoesNota();
    };
    try {
        escreve();
    } catch (...) {
        retoma();
        throw;
    }
    retoma();
}

void TformVendaCadastro::executaNaNota(const AcaoNotaVenda& acao)
{
    if (!pnlBotoes->isEnabled() || !pnFaturamento->isEnabled() || linhaAberta() || editando()) return;
    const int id = m_nota.idMovimento();
    if (id <= 0 || !acao) return;
    acao(id);
    CarregaNota(id);
}

void TformVendaCadastro::btnAuditoriaClick()
{
    if (!pnlBotoes->isEnabled()) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 A.DTEXCLUSAO, A.HORAEXCLUSAO, F.NOME, A.TERMINAL FROM SYS_AUDITORIAEXCLUSAO A "
                                                "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = A.CODUSUARIO "
                                                "WHERE A.SIGLATABELA = 'MOV' AND A.CODTABELA = ? ORDER BY A.CODEXCLUSAO DESC"),
                                 {m_nota.idMovimento()});
    QString data, hora, nome, terminal;
    if (q.next()) {
        data = q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        hora = q.value(1).toTime().toString(QStringLiteral("hh:mm"));
        nome = q.value(2).toString().trimmed();
        terminal = q.value(3).toString().trimmed();
    }
    Dialogos::Mensagem(QStringLiteral("Data do Cancelamento: ") + data + QStringLiteral("\r\rHora do Cancelamento: ") + hora +
                       QStringLiteral("\r\rCancelado por: ") + nome + QStringLiteral("\r\rTerminal do Cancelado: ") + terminal +
                       QStringLiteral("\r\r\rOBSERVAÇÃO: Para gravar o usuário do cancelamento\r"
                                      "configure o botão \"Excluir\" para \"Pedir Senha\"."));
}

// Leaving the price table: the lines take the new table's prices when it changed from another.
void TformVendaCadastro::precoSaiu()
{
    const int anterior = m_taxaAnterior;
    m_taxaAnterior = -1;
    if (!editando() || anterior <= 0) return;
    if (int(cab("CODTAXA").AsInteger()) == anterior || dmENS->cdsItensVenda->IsEmpty()) return;
    faturamento->atualizaPrecosCondicao();
}

// What the parameters change in the window when it opens.
void TformVendaCadastro::aplicaParametros()
{
    // Without the note discount's percentage only its value is typed.
    pnTotais->aplicaParametros(PegaParametro(QStringLiteral("VE_INIBIR_DESCGERAL")).Ligado(),
                               PegaParametro(QStringLiteral("VE_BLOQUEAR_DESCONTO")).Ligado());
    // Numbers drawn per kind: the number box only shows it.
    if (PegaParametro(QStringLiteral("VE_NUM_NOTA")).Igual(2)) {
        QFont f = pnCabecalho->dbeNumero->font();
        f.setBold(true);
        pnCabecalho->dbeNumero->setFont(f);
        QPalette p = pnCabecalho->dbeNumero->palette();
        p.setColor(QPalette::Text, Qt::gray);
        pnCabecalho->dbeNumero->setPalette(p);
        pnCabecalho->dbeNumero->setEnabled(false);
    }
    gbItens->aplicaParametros();
    // Pages by the business: consumption material and measurements (never for quotes), the costs
    // of a service order's trips and crew, and the vehicle check list in their place.
    const bool orcamento = m_nota.modo() == ModoNota::Orcamento;
    const bool medicao = PegaParametro(QStringLiteral("VE_EXIBIR_MEDICAO")).Ligado();
    const bool checkList = PegaParametro(QStringLiteral("VE_CKLIST_OS")).Ligado();
    m_abasDoNegocio = {{tsServicos, true},
                       {tsConsumo, PegaParametro(QStringLiteral("VE_EXIBIR_CONSUMO")).Ligado() && !orcamento},
                       {tsMedicao, medicao && !orcamento},
                       {tsCustos, medicao && !checkList},
                       {tsCheckList, checkList}};
    mostraAbasServico(m_nota.prestacaoServico());
}

QWidget* TformVendaCadastro::rotuloDe(QWidget* editor) const
{
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == editor) return l;
    return nullptr;
}

// Keys: Enter walks the boxes (and saves the line from its last box), Esc cancels the line, F10
// in the code box runs the product search, I/A/E on the grid press its buttons.
bool TformVendaCadastro::eventFilter(QObject* alvo, QEvent* e)
{
    if (!m_montada) return TformPadraoCad::eventFilter(alvo, e);
    // Keys typed in an open list (a box's drop-down) are the list's: Enter there picks the item
    // and leaves the cursor in the box, it does not also move on to the next box.
    if (e->type() == QEvent::KeyPress && alvo->isWidgetType() && static_cast<QWidget*>(alvo)->window()->windowType() == Qt::Popup)
        return QDialog::eventFilter(alvo, e);
    if (e->type() == QEvent::KeyPress && TeclaPerfilBotoes(*static_cast<QKeyEvent*>(e), FormularioVenda, this)) return true;
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4 &&
        static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier && PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado()) {
        ExecutaAcao([this] { faturamento->escolheCondicaoF4(); });
        return true;
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_V &&
        static_cast<QKeyEvent*>(e)->modifiers() == Qt::AltModifier) {
        ExecutaAcao([] { AbreListaVendasPerdidas(); });
        return true;
    }
    if (m_buscaPlaca->filtra(alvo, e)) return true;
    // The seller and receptionist lists offer, while being chosen, only employees not dismissed.
    if ((alvo == pnCabecalho->dblVendedor || (alvo == pnCabecalho->dblRecep && !m_marcas)) && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        m_usuarios->setFilter(QStringLiteral("DTDEMISSAO IS NULL"));
        m_usuarios->setFiltered(e->type() == QEvent::FocusIn);
    }
    if (pnDadosAdicionais->filtra(alvo, e)) return true;
    if (alvo == gbItens->dbgAgrupado && e->type() == QEvent::KeyPress && gbItens->tecla(alvo, static_cast<QKeyEvent*>(e))) return true;
    // The hint of a grid button under the mouse, in its page's hint line.
    if (QLabel* dica = m_linhaDica.value(alvo)) {
        if (e->type() == QEvent::Enter) dica->setText(static_cast<QWidget*>(alvo)->toolTip());
        else if (e->type() == QEvent::Leave) dica->clear();
        return TformPadraoCad::eventFilter(alvo, e);
    }
    // The boxes over the window: Enter confirms, Esc cancels.
    if (impressao->caixaDeImpressao(alvo) && e->type() == QEvent::KeyPress)
        return impressao->tecla(alvo, e) || TformPadraoCad::eventFilter(alvo, e);
    if (pnLinha->filtra(alvo, e)) return true;
    if (e->type() == QEvent::FocusIn && alvo == pnCabecalho->dblcbTipoLan) ExecutaAcao([this] { tipoEntrou(); });
    if (e->type() == QEvent::FocusIn && (alvo == pnTotais->dbeDescPerc || alvo == pnTotais->dbeDesconto) &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason)
        descontoEntrou(static_cast<QLineEdit*>(alvo));
    if (e->type() == QEvent::FocusIn && alvo == pnCabecalho->dblPreco && editando() && m_taxaAnterior < 0)
        m_taxaAnterior = int(cab("CODTAXA").AsInteger());
    if (e->type() == QEvent::FocusIn && alvo == pnCabecalho->dblcbPlano && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason)
        ExecutaAcao([this] { faturamento->planoEntrou(); });
    // Leaving a box runs its exit only when the focus went on to another box of this window: not
    // when a list, a message box or the window manager only took it for a while (a box's first
    // list under a window manager also drops the focus for a moment, with no reason given).
    const auto razao = e->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(e)->reason() : Qt::OtherFocusReason;
    const QWidget* novoFoco = QApplication::focusWidget();
    if (e->type() == QEvent::FocusOut && razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason && novoFoco &&
        novoFoco != alvo && novoFoco->window() == window()) {
        if (alvo == pnCabecalho->edtCliente) ExecutaAcao([this] { clienteDigitado(); });
        else if (alvo == pnTotais->dbeDescPerc) ExecutaAcao([this] { descontoPercentualSaiu(); });
        else if (alvo == pnTotais->dbeDesconto) ExecutaAcao([this] { descontoValorSaiu(); });
        else if (alvo == pnTotais->dbeAcrescimo) ExecutaAcao([this] { acrescimoSaiu(); });
        else if (alvo == pnCabecalho->dblcbTipoLan) ExecutaAcao([this] { tipoSaiu(); });
        else if (alvo == pnCabecalho->dblcbPlano) ExecutaAcao([this] { faturamento->planoSaiu(); });
        else if (alvo == pnCabecalho->dblPreco) ExecutaAcao([this] { precoSaiu(); });
        else if (alvo == pnDadosAdicionais->dblDivulgacao) ExecutaAcao([this] { pnDadosAdicionais->divulgacaoSaiu(); });
        else if (alvo == pnCabecalho->dbeComprador) ExecutaAcao([this] { m_caixasEvento->mostraEvento(); });
    }
    if (e->type() != QEvent::KeyPress) return TformPadraoCad::eventFilter(alvo, e);
    if (teclaDaJanela(alvo, static_cast<QKeyEvent*>(e))) return true;
    return TformPadraoCad::eventFilter(alvo, e);
}

// A key of the window's boxes and lists: true when it was theirs.
bool TformVendaCadastro::teclaDaJanela(QObject* alvo, QKeyEvent* k)
{
    if (caixasCadastro->tecla(alvo, k)) return true;
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (alvo == gbItens->dbgProdutos) return gbItens->tecla(alvo, k);
    if (enter && (alvo == pnCabecalho->edtCliente || alvo == pnTotais->dbeDescPerc || alvo == pnTotais->dbeDesconto || alvo == pnTotais->dbeAcrescimo || alvo == pnCabecalho->dblcbTipoLan)) {
        ExecutaAcao([this, alvo] {
            if (alvo == pnCabecalho->edtCliente) {
                clienteDigitado();
                gbItens->dbgProdutos->setFocus();
            } else if (alvo == pnCabecalho->dblcbTipoLan) {
                // Leaving the box runs its checks.
                if (pnCabecalho->edtCliente->isEnabled()) pnCabecalho->edtCliente->setFocus();
                else if (tipoSaiu()) focusNextChild();
            } else if (alvo == pnTotais->dbeDescPerc) {
                descontoPercentualSaiu();
                pnTotais->dbeDesconto->setFocus();
            } else if (alvo == pnTotais->dbeDesconto) {
                descontoValorSaiu();
                pnTotais->dbeAcrescimo->setFocus();
            } else {
                acrescimoSaiu();
                gbItens->dbgProdutos->setFocus();
            }
        });
        return true;
    }
    return false;
}
