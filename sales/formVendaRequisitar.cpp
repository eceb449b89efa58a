#include "sales/formVendaRequisitar.h"
#include "sales/reports/ListaRequisicoes.h"

#include "finance/dmCNT.h"
#include "framework/AcessoBotoes.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/formgeUsuarioEscolhe.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Dialogos.h"
#include "sales/CreditoVenda.h"
#include "sales/GanchosVenda.h"
#include "sales/PecasRequisitadas.h"
#include "sales/RecusaVenda.h"
#include "sales/RegrasVenda.h"
#include "sales/VendaPerdida.h"
#include "sales/formVendaAdicional.h"
#include "sales/formVendaDesconto.h"
#include "sales/formVendaEscolhePreco.h"
#include "sales/formVendaMercSeleciona.h"
#include "sales/formVendaMercadoria.h"
#include "sales/formVendaReqPendente.h"
#include "registers/clientes/BuscaCliFor.h"
#include "stock/RotinasBalanco.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmEST.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The list's rows: a kit in green, a kit's component in the colour 5963822 (blue 91, red 46), the
// selected cell white on the highlight.
class CoresDaRequisicao : public QStyledItemDelegate {
public:
    CoresDaRequisicao(DataSet* lista, QObject* pai) : QStyledItemDelegate(pai), m_lista(lista) {}

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, i);
        opcao->palette.setColor(QPalette::HighlightedText, Qt::white);
        const Campo* kit = m_lista->FindField(QStringLiteral("KIT"));
        const Campo* idKit = m_lista->FindField(QStringLiteral("ID_KIT"));
        if (!kit || !idKit || i.row() >= m_lista->linhasExibidas()) return;
        if (m_lista->valorExibido(i.row(), kit->Index()).toString().trimmed() == QLatin1String("S"))
            opcao->palette.setColor(QPalette::Text, QColor(0, 128, 0));
        else if (m_lista->valorExibido(i.row(), idKit->Index()).toInt() > 0)
            opcao->palette.setColor(QPalette::Text, QColor(46, 0, 91));
    }

private:
    DataSet* m_lista;
};

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica = QString())
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    if (!dica.isEmpty()) b->setToolTip(dica);
    return b;
}

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto = QString())
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    return l;
}

QLineEdit* maiusculas(QLineEdit* e, const char* nome)
{
    e->setObjectName(QLatin1String(nome));
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t == t.toUpper()) return;
        const int cursor = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(cursor);
    });
    return e;
}

QString nomeCliFor(int id)
{
    if (id <= 0) return QString();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

QString numeroExibido(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', v == std::floor(v) ? 0 : 2); }

// A quantity put into a field to be typed over: no thousands separator, which would read back as
// decimals.
QString numeroDigitavel(double v)
{
    QLocale br(QLocale::Portuguese, QLocale::Brazil);
    br.setNumberOptions(QLocale::OmitGroupSeparator);
    return br.toString(v, 'f', v == std::floor(v) ? 0 : 2);
}

} // namespace

TformVendaRequisitar::TformVendaRequisitar(QWidget* owner, const ContextoRequisicao& contexto, const QString& vendedor)
    : QDialog(owner), m_contexto(contexto),
      m_rapida(PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado() && contexto.operacao != OperacaoRequisicao::DevolucaoTudo)
{
    setObjectName(QStringLiteral("formVendaRequisitar"));
    const bool devolucao = contexto.devolucao();
    setWindowTitle((devolucao ? QStringLiteral("Devolução de Mercadorias") : QStringLiteral("Requisição de Mercadorias")) +
                   QStringLiteral(" - Vendedor: ") + vendedor);
    resize(798, 540);
    montaPerguntas();

    auto* raiz = new QVBoxLayout(this);
    auto* cab = new QHBoxLayout;
    lblCliente = rotulo(this, "lblCliente");
    lblLimite = rotulo(this, "lblLimite");
    cab->addWidget(lblCliente, 1);
    cab->addWidget(lblLimite);
    raiz->addLayout(cab);

    montaLinha(raiz);
    montaUltimaVenda(raiz);
    montaLista(raiz);
    montaRodape(raiz);
    conectaSinais();
    editando(false);
}

// The questions the requisition's rules ask through the window.
void TformVendaRequisitar::montaPerguntas()
{
    m_perguntas.venda = PerguntasDaJanela(this);
    m_perguntas.kitAgrupado = [] {
        return Dialogos::Confirma(QStringLiteral("Gravar Kit de forma Agrupada (kit + ítens do Kit)?\r\rRespondendo \"Não\" irá somente os ítens do Kit."));
    };
    m_perguntas.dadosAdicionais = [this](LinhaRequisicao& l) {
        DadosVeiculoItem d{l.placa, l.renavam, l.codCidade, QString()};
        TformVendaAdicional janela(this, d, l.id);
        if (Dialogos::Modal(janela) != QDialog::Accepted) return;
        l.placa = janela.dados().placa;
        l.renavam = janela.dados().renavam;
        l.codCidade = janela.dados().codCidade;
    };
    m_perguntas.jaComprado = [](int idCliFor, int idMercadoria, const QString& mercadoria) {
        DataSet compras(dmSYS->SQLConn, SqlComprasAnteriores);
        compras.setParametro(QStringLiteral("IDC"), idCliFor);
        compras.setParametro(QStringLiteral("IDM"), idMercadoria);
        AbreCadGrid(QStringLiteral("Ítem já lançado: ") + mercadoria, &compras);
        return Dialogos::Confirma(QStringLiteral("Incluir mercadoria mesmo assim?"));
    };
    m_perguntas.maximoConsignacao = [](double excesso) {
        return Dialogos::Confirma(QStringLiteral("Quantidade acima da máxima consignação: ") + numeroExibido(excesso) +
                                  QStringLiteral("\r\rLançar o excesso como venda garantida?"));
    };
}

// The line being typed: the product, its quantity and price, the boxes that open under them.
void TformVendaRequisitar::montaLinha(QVBoxLayout* raiz)
{
    pnLinha = new QWidget(this);
    pnLinha->setObjectName(QStringLiteral("pnLinha"));
    auto* fl = new QHBoxLayout(pnLinha);
    fl->setContentsMargins(0, 0, 0, 0);
    auto* entrada = new QVBoxLayout;
    lblRequisitado = rotulo(pnLinha, "lblRequisitado");
    lblRequisitado->setStyleSheet(QStringLiteral("color: blue"));
    lblRequisitado->hide();
    entrada->addWidget(lblRequisitado);
    QLabel* lblDescricao = montaProduto(entrada);
    QHBoxLayout* campos = montaCampos(entrada);
    montaMedidas(entrada);
    montaAvulsa(entrada);
    fl->addLayout(entrada, 1);
    btnSalvarProd = botao(pnLinha, "btnSalvarProd", QStringLiteral("&Gravar"), QStringLiteral("Salvar a inclusão ou alteração"));
    btnCancelarProd = botao(pnLinha, "btnCancelarProd", QStringLiteral("Ca&ncelar"), QStringLiteral("Cancelar a inclusão ou alteração"));
    fl->addWidget(btnSalvarProd, 0, Qt::AlignBottom);
    fl->addWidget(btnCancelarProd, 0, Qt::AlignBottom);
    // Unregistered goods only when the business takes them, and only in an inclusion.
    sbSemCadastro->setEnabled(PegaParametro(QStringLiteral("VE_ACEITAR_MERC_SC")).Ligado() && m_contexto.operacao == OperacaoRequisicao::Inclusao);
    // Fast scanning: only the code, each code read is one unit stored at once.
    if (m_rapida) {
        edtCodigo->setMaximumWidth(150);
        for (QWidget* w : std::initializer_list<QWidget*>{sbSemCadastro, dbeProduto, lblDescricao, btnSalvarProd, btnCancelarProd}) w->hide();
        for (int i = 0; i < campos->count(); ++i)
            if (QWidget* w = campos->itemAt(i)->widget()) w->hide();
    }
    raiz->addWidget(pnLinha);
}

// The product: registered (code, description) or unregistered (description, cost). Gives the
// description's label, which fast scanning hides.
QLabel* TformVendaRequisitar::montaProduto(QVBoxLayout* entrada)
{
    nbProduto = new QStackedWidget(pnLinha);
    nbProduto->setObjectName(QStringLiteral("nbProduto"));
    auto* cadastrada = new QWidget(nbProduto);
    auto* lc = new QGridLayout(cadastrada);
    lc->setContentsMargins(0, 0, 0, 0);
    lblCodigo = rotulo(cadastrada, "lblCodigo", QStringLiteral("Código"));
    edtCodigo = maiusculas(new QLineEdit(cadastrada), "edtCodigo");
    edtCodigo->installEventFilter(this);
    lblCodigo->setBuddy(edtCodigo);
    sbBuscarProdutos = botao(cadastrada, "sbBuscarProdutos", QStringLiteral("..."), QStringLiteral("Cadastro de Mercadorias"));
    sbBuscarProdutos->setFixedWidth(26);
    sbSemCadastro = botao(cadastrada, "sbSemCadastro", QStringLiteral("S/C"), QStringLiteral("Mercadoria sem cadastro"));
    dbeProduto = maiusculas(new QLineEdit(cadastrada), "dbeProduto");
    dbeProduto->installEventFilter(this);
    auto* lblDescricao = rotulo(cadastrada, "lblDescricao", QStringLiteral("Descrição do Produto"));
    lblDescricao->setBuddy(dbeProduto);
    dblGrade = new QComboBox(cadastrada);
    dblGrade->setObjectName(QStringLiteral("dblGrade"));
    dblGrade->installEventFilter(this);
    auto* lblGrade = rotulo(cadastrada, "lblGrade", QStringLiteral("Grade"));
    lblGrade->setBuddy(dblGrade);
    auto* botoesProduto = new QHBoxLayout;
    botoesProduto->setSpacing(2);
    botoesProduto->addWidget(sbBuscarProdutos);
    botoesProduto->addWidget(sbSemCadastro);
    lc->addWidget(lblCodigo, 0, 0);
    lc->addWidget(lblDescricao, 0, 2);
    lc->addWidget(lblGrade, 0, 3);
    lc->addWidget(edtCodigo, 1, 0);
    lc->addLayout(botoesProduto, 1, 1);
    lc->addWidget(dbeProduto, 1, 2);
    lc->addWidget(dblGrade, 1, 3);
    lc->setColumnStretch(2, 1);
    // With grades the description gives way to the grade box.
    m_grades = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado() && !m_rapida;
    lblGrade->setVisible(m_grades);
    dblGrade->setVisible(m_grades);
    if (m_grades) {
        dbeProduto->setFixedWidth(195);
        lc->setColumnStretch(2, 0);
        lc->setColumnStretch(4, 1);   // the room left goes after the grade box, not to the code
    }
    auto* avulsa = new QWidget(nbProduto);
    auto* la = new QGridLayout(avulsa);
    la->setContentsMargins(0, 0, 0, 0);
    dbeProdutoAvulso = maiusculas(new QLineEdit(avulsa), "dbeProdutoAvulso");
    dbeProdutoAvulso->setMaxLength(50);
    dbeCustoProd = new QLineEdit(avulsa);
    dbeCustoProd->setObjectName(QStringLiteral("dbeCustoProd"));
    auto* lblAvulsa = rotulo(avulsa, "lblAvulsa", QStringLiteral("Descrição do Produto (Avulso)"));
    lblAvulsa->setBuddy(dbeProdutoAvulso);
    auto* lblCusto = rotulo(avulsa, "lblCusto", QStringLiteral("Preço Custo"));
    lblCusto->setBuddy(dbeCustoProd);
    sbComCadastro = botao(avulsa, "sbComCadastro", QStringLiteral("C/C"), QStringLiteral("Mercadoria sem cadastro"));
    la->addWidget(lblAvulsa, 0, 1);
    la->addWidget(lblCusto, 0, 2);
    la->addWidget(sbComCadastro, 1, 0);
    la->addWidget(dbeProdutoAvulso, 1, 1);
    la->addWidget(dbeCustoProd, 1, 2);
    la->setColumnStretch(1, 1);
    nbProduto->addWidget(cadastrada);
    nbProduto->addWidget(avulsa);
    nbProduto->setFixedHeight(cadastrada->sizeHint().height());
    entrada->addWidget(nbProduto);
    return lblDescricao;
}

// Quantity, price and, on a service note, the requester; gives their row, which fast scanning hides.
QHBoxLayout* TformVendaRequisitar::montaCampos(QVBoxLayout* entrada)
{
    auto* campos = new QHBoxLayout;
    edtQuantidade = new QLineEdit(pnLinha);
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    edtPreco = new QLineEdit(pnLinha);
    edtPreco->setObjectName(QStringLiteral("edtPreco"));
    // Service notes: each line names the staff member who asked for it.
    dblSolicitante = new QComboBox(pnLinha);
    dblSolicitante->setObjectName(QStringLiteral("dblSolicitante"));
    dblSolicitante->installEventFilter(this);
    const bool servico = m_contexto.notaServico;
    for (auto [texto, campo] : {std::pair{servico ? "Qte" : "Quantidade", static_cast<QWidget*>(edtQuantidade)},
                                std::pair{servico ? "Pr.Unitário" : "Preço Unitário", static_cast<QWidget*>(edtPreco)},
                                std::pair{"Solicitante", static_cast<QWidget*>(dblSolicitante)}}) {
        auto* l = new QLabel(QString::fromUtf8(texto), pnLinha);
        l->setBuddy(campo);
        campos->addWidget(l);
        campos->addWidget(campo);
        l->setVisible(servico || campo != dblSolicitante);
        campo->setVisible(servico || campo != dblSolicitante);
    }
    if (servico) {
        dblSolicitante->addItem(QString(), 0);
        QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL AND "
                                                    "APELIDO IS NOT NULL ORDER BY APELIDO"));
        while (f.next()) dblSolicitante->addItem(f.value(1).toString().trimmed(), f.value(0).toInt());
    }
    campos->addStretch();
    entrada->addLayout(campos);
    return campos;
}

// Products sold by measure: the quantity from the width and the length.
void TformVendaRequisitar::montaMedidas(QVBoxLayout* entrada)
{
    gbMedidas = new QGroupBox(QStringLiteral(" Informe a Largura X Altura "), pnLinha);
    gbMedidas->setObjectName(QStringLiteral("gbMedidas"));
    auto* lm = new QHBoxLayout(gbMedidas);
    edtLargura = new QLineEdit(gbMedidas);
    edtLargura->setObjectName(QStringLiteral("edtLargura"));
    edtComprimento = new QLineEdit(gbMedidas);
    edtComprimento->setObjectName(QStringLiteral("edtComprimento"));
    for (auto [texto, campo] : {std::pair{"Largura", edtLargura}, std::pair{"Comprimento", edtComprimento}}) {
        auto* l = new QLabel(QString::fromUtf8(texto), gbMedidas);
        l->setBuddy(campo);
        lm->addWidget(l);
        lm->addWidget(campo);
    }
    btnGravaMedidas = botao(gbMedidas, "btnGravaMedidas", QStringLiteral("OK"));
    btnCancelaMedidas = botao(gbMedidas, "btnCancelaMedidas", QStringLiteral("Cancelar"));
    lm->addWidget(btnGravaMedidas);
    lm->addWidget(btnCancelaMedidas);
    gbMedidas->hide();
    entrada->addWidget(gbMedidas);
}

// The supplier and invoice of an unregistered product.
void TformVendaRequisitar::montaAvulsa(QVBoxLayout* entrada)
{
    gbAvulsa = new QGroupBox(QStringLiteral("Peça Avulsa"), pnLinha);
    gbAvulsa->setObjectName(QStringLiteral("gbAvulsa"));
    auto* lav = new QHBoxLayout(gbAvulsa);
    eCli = maiusculas(new QLineEdit(gbAvulsa), "eCli");
    eCli->setToolTip(QStringLiteral("Cadastro de Cliente"));
    dbeNota = maiusculas(new QLineEdit(gbAvulsa), "dbeNota");
    dbeNota->setMaxLength(10);
    sbClifor = botao(gbAvulsa, "sbClifor", QStringLiteral("..."), QStringLiteral("Cadastro de Cliente"));
    sbClifor->setFixedWidth(26);
    for (auto [texto, campo] : {std::pair{"Fornecedor", eCli}, std::pair{"Nota", dbeNota}}) {
        auto* l = new QLabel(QString::fromUtf8(texto), gbAvulsa);
        l->setBuddy(campo);
        lav->addWidget(l);
        lav->addWidget(campo, campo == eCli ? 1 : 0);
        if (campo == eCli) lav->addWidget(sbClifor);
    }
    gbAvulsa->hide();
    entrada->addWidget(gbAvulsa);
}

// The customer's last purchase of the product typed (returns on a return note of a consignment business).
void TformVendaRequisitar::montaUltimaVenda(QVBoxLayout* raiz)
{
    pnUltimaVenda = new QWidget(this);
    pnUltimaVenda->setObjectName(QStringLiteral("pnUltimaVenda"));
    auto* lu = new QHBoxLayout(pnUltimaVenda);
    lu->setContentsMargins(0, 0, 0, 0);
    lblUltimaVenda = rotulo(pnUltimaVenda, "lblUltimaVenda");
    lblQtdeUltimaVenda = rotulo(pnUltimaVenda, "lblQtdeUltimaVenda");
    lblDias = rotulo(pnUltimaVenda, "lblDias");
    lblSituacao = rotulo(pnUltimaVenda, "lblSituacao");
    lblSituacao->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lblProdutoUltimaVenda = rotulo(pnUltimaVenda, "lblProdutoUltimaVenda");
    for (auto [texto, valor] : {std::pair{"Última Venda:", lblUltimaVenda}, std::pair{"Quantidade:", lblQtdeUltimaVenda}, std::pair{"Nº Dias:", lblDias},
                                std::pair{"Situação", lblSituacao}, std::pair{"Produto", lblProdutoUltimaVenda}}) {
        lu->addWidget(new QLabel(QString::fromUtf8(texto), pnUltimaVenda));
        lu->addWidget(valor, valor == lblProdutoUltimaVenda ? 1 : 0);
    }
    pnUltimaVenda->hide();
    raiz->addWidget(pnUltimaVenda);
}

// The lines of the requisition and the commands and figures under them.
void TformVendaRequisitar::montaLista(QVBoxLayout* raiz)
{
    m_lista = new DataSet(dmSYS->SQLConn,
                          QStringLiteral("SELECT ID_ITENSMOVIMENTO, CODIGOMERCADORIA, CODMERGRADE, CODIGO_PADRAO, MERCADORIA, QUANTIDADE, "
                                         "VALORMERCADORIA, VALORTOTAL, QT_VENDIDA, PRAZO, SOLICITANTE, GRADE, PLACA, RENAVAM, CODCIDADE, "
                                         "DESCONTOMAX, PVORIGINAL, KIT, ID_KIT FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_MOVIMENTO = :ID AND "
                                         "ID_REQUISITANTE = :IDR ORDER BY ID_ITENSMOVIMENTO"),
                          this);
    dbgProdutos = new DBGrid(this);
    dbgProdutos->setObjectName(QStringLiteral("dbgProdutos"));
    dbgProdutos->setDataSet(m_lista);
    dbgProdutos->modelo()->setSomenteLeitura(true);
    dbgProdutos->setItemDelegate(new CoresDaRequisicao(m_lista, dbgProdutos));
    dbgProdutos->installEventFilter(this);
    raiz->addWidget(dbgProdutos, 1);

    auto* rodapeItens = new QHBoxLayout;
    sbInsere = botao(this, "sbInsere", QStringLiteral("Inserir"), QStringLiteral("Inserir um ítem de Produto - Atalho: \"I\""));
    sbAltera = botao(this, "sbAltera", QStringLiteral("Alterar"), QStringLiteral("Alterar um ítem de Produto - Atalho: \"A\""));
    sbExclui = botao(this, "sbExclui", QStringLiteral("Excluir"), QStringLiteral("Excluir um ítem de Produto - Atalho: \"E\""));
    sbInsereKit = botao(this, "sbInsereKit", QStringLiteral("Inserir no Kit"), QStringLiteral("Inserir um ítem à um Kit - Atalho: \"K\""));
    sbInsereKit->setVisible(PegaParametro(QStringLiteral("VE_KIT_INCLUI")).Ligado() && PegaParametro(QStringLiteral("ES_TRABALHA_KIT")).Ligado());
    for (QPushButton* b : {sbInsere, sbAltera, sbExclui, sbInsereKit}) rodapeItens->addWidget(b);
    lblQtItens = rotulo(this, "lblQtItens");
    lblTotalItens = rotulo(this, "lblTotalItens");
    lblVlrTotal = rotulo(this, "lblVlrTotal");
    lblVG = rotulo(this, "lblVG");
    rodapeItens->addStretch();
    for (QLabel* l : {lblQtItens, lblTotalItens, lblVlrTotal, lblVG}) rodapeItens->addWidget(l);
    raiz->addLayout(rodapeItens);
}

void TformVendaRequisitar::montaRodape(QVBoxLayout* raiz)
{
    const bool devolucao = m_contexto.devolucao();
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(rotulo(this, "lblLancamento", QStringLiteral("Lançamento:")));
    lblOperacao = rotulo(this, "lblOperacao", devolucao ? QStringLiteral("Devoluçao de Vendas") : QStringLiteral("Inclusão de Peças"));
    lblOperacao->setStyleSheet(devolucao ? QStringLiteral("color: red; font-weight: bold") : QStringLiteral("color: blue; font-weight: bold"));
    rodape->addWidget(lblOperacao);
    if (m_contexto.tipoItem == QLatin1String("S")) rodape->addWidget(rotulo(this, "lblConsumo", QStringLiteral("Tipo de ìtens: Material de Consumo")));
    rodape->addStretch();
    btnConfirmar = botao(this, "btnConfirmar", QStringLiteral("Con&firmar"));
    btnCancelar = botao(this, "btnCancelar", QStringLiteral("Abandonar"));
    rodape->addWidget(btnConfirmar);
    rodape->addWidget(btnCancelar);
    raiz->addLayout(rodape);
}

void TformVendaRequisitar::conectaSinais()
{
    connect(sbInsere, &QPushButton::clicked, this, &TformVendaRequisitar::novaLinha);
    connect(sbAltera, &QPushButton::clicked, this, &TformVendaRequisitar::alteraLinha);
    connect(sbExclui, &QPushButton::clicked, this, &TformVendaRequisitar::excluiLinha);
    connect(sbInsereKit, &QPushButton::clicked, this, &TformVendaRequisitar::novaLinhaDoKit);
    // Alt+V ("Venda Perdida", a menu item of no menu): the lost sales, to note one while the goods are typed.
    auto* vendaPerdida = new QAction(QStringLiteral("Venda Perdida"), this);
    vendaPerdida->setShortcut(QKeySequence(Qt::ALT | Qt::Key_V));
    vendaPerdida->setShortcutContext(Qt::WindowShortcut);
    addAction(vendaPerdida);
    connect(vendaPerdida, &QAction::triggered, this, [this] {
        AbreListaVendasPerdidas();
        activateWindow();
    });
    connect(btnSalvarProd, &QPushButton::clicked, this, &TformVendaRequisitar::salvaLinha);
    connect(btnCancelarProd, &QPushButton::clicked, this, &TformVendaRequisitar::cancelaLinha);
    connect(btnConfirmar, &QPushButton::clicked, this, &TformVendaRequisitar::confirma);
    connect(btnCancelar, &QPushButton::clicked, this, &TformVendaRequisitar::abandona);
    connect(edtCodigo, &QLineEdit::returnPressed, this, [this] { m_rapida ? leCodigoRapido() : codigoDigitado(); });
    connect(dbeProduto, &QLineEdit::returnPressed, this, &TformVendaRequisitar::descricaoDigitada);
    connect(edtQuantidade, &QLineEdit::returnPressed, this, &TformVendaRequisitar::vaiParaPreco);
    connect(sbSemCadastro, &QPushButton::clicked, this, [this] { semCadastro(true); });
    connect(sbBuscarProdutos, &QPushButton::clicked, this, [this] { buscaProduto(false); });
    connect(sbComCadastro, &QPushButton::clicked, this, [this] { semCadastro(false); });
    connect(dbeProdutoAvulso, &QLineEdit::returnPressed, dbeCustoProd, [this] { dbeCustoProd->setFocus(); });
    // Past the cost, the supplier and its invoice; past the invoice, the quantity.
    connect(dbeCustoProd, &QLineEdit::returnPressed, this, [this] {
        gbAvulsa->show();
        eCli->setFocus();
    });
    connect(eCli, &QLineEdit::returnPressed, this, &TformVendaRequisitar::fornecedorDigitado);
    connect(sbClifor, &QPushButton::clicked, this, [this] {
        const bool noFornecedor = eCli->hasFocus();
        const int id = ServicosCliFor::EscolheId(this, 2, QStringLiteral("Buscar Fornecedores"));
        activateWindow();
        if (id <= 0) return;
        m_linha.idCliForAvulsa = id;
        eCli->setText(nomeCliFor(id));
        if (noFornecedor) dbeNota->setFocus();
    });
    connect(dbeNota, &QLineEdit::returnPressed, this, [this] {
        gbAvulsa->hide();
        edtQuantidade->setFocus();
        edtQuantidade->selectAll();
    });
    connect(edtLargura, &QLineEdit::returnPressed, edtComprimento, [this] { edtComprimento->setFocus(); });
    connect(edtComprimento, &QLineEdit::returnPressed, this, &TformVendaRequisitar::gravaMedidas);
    connect(btnGravaMedidas, &QPushButton::clicked, this, &TformVendaRequisitar::gravaMedidas);
    connect(btnCancelaMedidas, &QPushButton::clicked, this, &TformVendaRequisitar::fechaMedidas);
    edtQuantidade->installEventFilter(this);
    connect(edtPreco, &QLineEdit::returnPressed, this, [this] {
        if (dblSolicitante->isVisible()) dblSolicitante->setFocus();
        else salvaLinha();
    });
}

void TformVendaRequisitar::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_aberta) return;
    m_aberta = true;
    abertura();
}

void TformVendaRequisitar::abertura()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.NOME FROM ENS_MOVIMENTO M LEFT JOIN CLF_CLIFOR C "
                                                "ON C.ID_CLIFOR = M.ID_CLIFOR WHERE M.ID_MOVIMENTO = ?"),
                                 {m_contexto.idMovimento});
    lblCliente->setText(QStringLiteral("Cliente: ") + (q.next() ? q.value(0).toString().trimmed() : QString()));
    q.finish();
    QSqlQuery tipo = dmSYS->Executa(QStringLiteral("SELECT CODTIPONOTA, ID_CLIFOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {m_contexto.idMovimento});
    if (tipo.next()) {
        m_codTipoNota = tipo.value(0).toInt();
        m_idCliFor = tipo.value(1).toInt();
    }
    pnUltimaVenda->setVisible(!m_rapida && m_contexto.devolucao() && RamoConsignado() && NotaDeDevolucao(m_codTipoNota));
    // Lines left by a program that stopped.
    const RecuperacaoRequisicao r = RecuperacaoDaRequisicao(m_contexto);
    if (!r.aviso.isEmpty()) Dialogos::Pergunta(QStringLiteral("Confirmação!"), r.aviso, QStringLiteral("OK"));
    if (!r.semRecuperacao.isEmpty()) Dialogos::Pergunta(QStringLiteral("Confirmação!"), r.semRecuperacao, QStringLiteral("OK"));
    if (m_contexto.operacao == OperacaoRequisicao::DevolucaoTudo) {
        DevolveTudo(m_contexto);
        atualiza();
        btnConfirmar->setFocus();
    } else {
        atualiza();
        novaLinha();
    }
}

void TformVendaRequisitar::atualiza(int posicionaEm)
{
    m_lista->Close();
    m_lista->setParametro(QStringLiteral("ID"), m_contexto.idMovimento);
    m_lista->setParametro(QStringLiteral("IDR"), std::max(m_contexto.idRequisitante, 0));
    m_lista->Open();
    const struct {
        const char* campo;
        const char* titulo;
        const char* formato;
    } colunas[] = {{"CODIGOMERCADORIA", "Código", ""},        {"CODMERGRADE", "Código", ""},          {"CODIGO_PADRAO", "Cód. Produto", ""},
                   {"MERCADORIA", "Produto", ""},            {"QUANTIDADE", "Qte", "#,##0.##"},      {"VALORMERCADORIA", "Valor", "#,##0.00"},
                   {"VALORTOTAL", "Total", "#,##0.00"},      {"QT_VENDIDA", "Qte Vendida", "#,##0.##"}, {"PRAZO", "Últ.Lançamento", ""},
                   {"SOLICITANTE", "Solicitante", ""},      {"GRADE", "Grade", ""},                 {"PLACA", "Placa", ""},
                   {"RENAVAM", "Renavam", ""},              {"CODCIDADE", "Cidade", ""},            {"DESCONTOMAX", "DESCONTOMAX", "#,##0.00"},
                   {"PVORIGINAL", "PVORIGINAL", "#,##0.00"}};
    // With grades the first column is the product and grade code, and the grade is shown in place of the requester.
    // A consignment business shows the sold quantity, or on its returns the last launch of each product.
    const bool consignada = RamoConsignado();
    const bool ultimoLancamento = consignada && MostraUltimoLancamento(m_contexto, m_codTipoNota);
    const bool grades = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    QStringList campos;
    for (const auto& c : colunas) {
        const QLatin1String campo(c.campo);
        if (campo == QLatin1String(grades ? "CODIGOMERCADORIA" : "CODMERGRADE")) continue;
        if (!grades && campo == QLatin1String("GRADE")) continue;
        if ((!m_contexto.notaServico || consignada || grades) && campo == QLatin1String("SOLICITANTE")) continue;
        if (campo == QLatin1String("QT_VENDIDA") && (!consignada || ultimoLancamento)) continue;
        if (campo == QLatin1String("PRAZO") && !ultimoLancamento) continue;
        Campo& f = m_lista->FieldByName(QLatin1String(c.campo));
        f.setDisplayLabel(QString::fromUtf8(c.titulo));
        if (*c.formato) f.setDisplayFormat(QLatin1String(c.formato));
        campos << QLatin1String(c.campo);
    }
    dbgProdutos->modelo()->defineColunas(campos);
    dbgProdutos->defineLargura(QStringLiteral("MERCADORIA"), 300);
    if (posicionaEm > 0) m_lista->Locate(QStringLiteral("ID_ITENSMOVIMENTO"), posicionaEm);
    const TotaisRequisicao t = TotaisDaRequisicao(m_contexto);
    lblQtItens->setText(QString::number(t.linhas));
    lblTotalItens->setText(QStringLiteral("Total de Ítens: ") + numeroExibido(t.quantidade));
    lblVlrTotal->setText(QStringLiteral("Vlr.Total: R$ ") + t.valor.formatado(2));
    const Currency vg = RamoConsignado() ? TotalVendidoConsignacao(m_contexto.idMovimento) : Currency();
    lblVG->setText(vg > Currency() ? QStringLiteral("VG: ") + vg.formatado(2) : QString());
}

void TformVendaRequisitar::editando(bool sim)
{
    m_editando = sim;
    pnLinha->setVisible(sim || m_rapida);
    for (QWidget* w : std::initializer_list<QWidget*>{btnConfirmar, btnCancelar, sbInsere, sbAltera, sbExclui, sbInsereKit, dbgProdutos})
        w->setEnabled(!sim);
    if (!sim) {
        const bool tem = m_lista->Active() && !m_lista->IsEmpty();
        sbAltera->setEnabled(tem);
        sbExclui->setEnabled(tem);
    }
}

void TformVendaRequisitar::novaLinha()
{
    if (m_rapida) {
        edtCodigo->setFocus();
        return;
    }
    if (m_editando || m_fechando) return;
    m_linha = LinhaRequisicao();
    m_linha.idKit = m_contexto.idKit;
    if (m_kitDaLinha > 0) {
        m_linha.kit = QStringLiteral("I");
        m_linha.idKit = m_kitDaLinha;
    }
    for (QLineEdit* e : {edtCodigo, dbeProduto, dbeProdutoAvulso, dbeCustoProd, edtQuantidade, edtPreco, eCli, dbeNota}) e->clear();
    edtPreco->setReadOnly(false);
    gbMedidas->hide();
    gbAvulsa->hide();
    dblGrade->clear();
    m_codigoInicio.clear();
    m_descricaoEntrada.clear();
    m_produtoEntrada = 0;
    m_precoEscolhidoPara = 0;
    m_quantidadeEntrada = false;
    lblRequisitado->clear();
    lblRequisitado->hide();
    ultimaVenda(0);
    // Parts asked for the note that no line serves yet: the one this line serves is picked first.
    if (m_contexto.operacao == OperacaoRequisicao::Inclusao && PecasSemAssociacao(m_contexto.idMovimento) > 0) {
        TformVendaReqPendente pendentes(this, m_contexto.idMovimento, TformVendaReqPendente::Modo::Associar);
        Dialogos::Modal(pendentes);
        if (pendentes.codItemReq() > 0) {
            m_linha.codItemReq = pendentes.codItemReq();
            edtQuantidade->setText(QString::number(pendentes.quantidade()));
            lblRequisitado->setText(QStringLiteral("Requisitado: ") + pendentes.descricao());
            lblRequisitado->show();
        }
    }
    if (edtQuantidade->text().isEmpty()) edtQuantidade->setText(QStringLiteral("1"));
    dblSolicitante->setCurrentIndex(std::max(0, dblSolicitante->findData(m_kitDaLinha > 0 && m_solicitanteDoKit > 0 ? m_solicitanteDoKit
                                                                                                                   : m_ultimoSolicitante)));
    alternaCodigo(PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Igual(5));
    nbProduto->setCurrentIndex(0);
    editando(true);
    focaProduto();
}

void TformVendaRequisitar::novaLinhaDoKit()
{
    if (m_editando || m_rapida || !m_lista->Active() || m_lista->IsEmpty() ||
        m_lista->FieldByName(QStringLiteral("KIT")).AsString().trimmed() != QLatin1String("S")) {
        if (!m_editando) Dialogos::MostraAviso(QStringLiteral("Selecione primeiramente o Kit!"));
        return;
    }
    m_kitDaLinha = int(m_lista->FieldByName(QStringLiteral("CODIGOMERCADORIA")).AsInteger());
    const int id = int(m_lista->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
    m_solicitanteDoKit = 0;
    for (const LinhaRequisicao& l : LinhasRequisicao(m_contexto))
        if (l.id == id) m_solicitanteDoKit = l.idSolicitante;
    novaLinha();
}

void TformVendaRequisitar::focaProduto()
{
    if (PegaParametro(QStringLiteral("ES_FOCO_PREFERIDO")).Texto().trimmed().toUpper().startsWith(QLatin1Char('D')))
        dbeProduto->setFocus();
    else
        edtCodigo->setFocus();
}

void TformVendaRequisitar::alternaCodigo(bool alternativo)
{
    m_alternativo = alternativo;
    lblCodigo->setText(alternativo ? QStringLiteral("Cód.Alternativo") : QStringLiteral("Código"));
}

void TformVendaRequisitar::alteraLinha()
{
    if (m_rapida || m_editando || !m_lista->Active() || m_lista->IsEmpty()) return;
    const int id = m_lista->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger();
    for (const LinhaRequisicao& l : LinhasRequisicao(m_contexto)) {
        if (l.id != id) continue;
        if (l.kit == QLatin1String("I") && !PegaParametro(QStringLiteral("VE_KIT_ALTERA")).Ligado()) {
            Dialogos::MostraAviso(QStringLiteral("Alteração não permitida!"));
            return;
        }
        m_linha = l;
        alternaCodigo(PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Igual(5));
        edtCodigo->setText(l.avulsa ? QString() : codigoExibido(l.idMercadoria));
        m_codigoInicio = edtCodigo->text();
        dbeProduto->setText(l.avulsa ? QString() : l.mercadoria);
        m_descricaoEntrada = dbeProduto->text();
        m_produtoEntrada = l.idMercadoria;
        dbeProdutoAvulso->setText(l.avulsa ? l.mercadoria : QString());
        dbeCustoProd->setText(l.avulsa ? l.custo.formatado(2, false) : QString());
        dbeNota->setText(l.notaAvulsa);
        eCli->setText(nomeCliFor(l.idCliForAvulsa));
        edtQuantidade->setText(numeroDigitavel(l.quantidade));
        edtPreco->setText(l.valor.formatado(2, false));
        dblSolicitante->setCurrentIndex(std::max(0, dblSolicitante->findData(l.idSolicitante)));
        if (!l.avulsa) {
            buscaGrade(QString());
            dblGrade->setCurrentIndex(std::max(0, dblGrade->findData(l.codGrade)));
        }
        nbProduto->setCurrentIndex(l.avulsa ? 1 : 0);
        editando(true);
        edtQuantidade->setFocus();
        return;
    }
}

void TformVendaRequisitar::excluiLinha()
{
    if (m_editando || !m_lista->Active() || m_lista->IsEmpty()) return;
    if (m_lista->FieldByName(QStringLiteral("KIT")).AsString().trimmed() == QLatin1String("I") &&
        !PegaParametro(QStringLiteral("VE_KIT_EXCLUI")).Ligado()) {
        Dialogos::MostraAviso(QStringLiteral("Exclusão não permitida!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    ExcluiLinhaRequisicao(m_contexto, m_lista->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
    atualiza();
    editando(false);
}

QString TformVendaRequisitar::codigoExibido(int idMercadoria) const
{
    if (PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Igual(1)) {
        const int digitos = int(PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().size());
        return QString::number(idMercadoria).rightJustified(digitos, QLatin1Char('0'));
    }
    const QString padrao = dmEST->CodigoDoTipo(idMercadoria, PegaParametro(QStringLiteral("ES_COD_PADRAO")).Inteiro()).trimmed();
    return padrao.isEmpty() ? QString::number(idMercadoria) : padrao;
}

void TformVendaRequisitar::codigoDigitado()
{
    QString codigo = edtCodigo->text().trimmed().toUpper();
    if (codigo.isEmpty()) {
        dbeProduto->setFocus();
        return;
    }
    // "3*1234": three of the product 1234.
    if (const int asterisco = int(codigo.indexOf(QLatin1Char('*'))); asterisco >= 0) {
        double quantidade = 0;
        if (LeNumeroDigitado(codigo.left(asterisco), quantidade) && quantidade > 0) edtQuantidade->setText(numeroDigitavel(quantidade));
        codigo = codigo.mid(asterisco + 1, 20).trimmed();
        edtCodigo->setText(codigo);
        if (codigo.isEmpty()) return;
    }
    // The code the line change began with names the line's product already.
    if (codigo == m_codigoInicio && m_linha.idMercadoria > 0) {
        focaQuantidade();
        return;
    }
    CodigoResolvidoBalanco achado;
    try {
        achado = ResolveCodigoBalanco(codigo, m_alternativo);
    } catch (const RecusaBalanco& e) {
        Dialogos::MostraAviso(e.texto());
        edtCodigo->setFocus();
        edtCodigo->selectAll();
        return;
    }
    if (achado.idMercadoria <= 0) {   // the choice among similar codes cancelled
        edtCodigo->setFocus();
        return;
    }
    if (!achado.codigoPadrao.isEmpty()) edtCodigo->setText(achado.codigoPadrao);
    preencheMercadoria(achado.idMercadoria, false);
    if (!buscaGrade(m_alternativo ? QString() : codigo)) return;
    if (m_grades && UsaCodigoGrade() && dblGrade->currentData().toInt() <= 0) {
        dblGrade->setFocus();
        return;
    }
    focaQuantidade();
}

void TformVendaRequisitar::descricaoDigitada()
{
    const QString descricao = dbeProduto->text().trimmed().toUpper();
    if (!descricao.isEmpty() && descricao != m_descricaoEntrada) {
        // VE_BUSCA_MERC_VR: "*" the description as typed, any other text put before it.
        const QString prefixo = PegaParametro(QStringLiteral("VE_BUSCA_MERC_VR")).Texto().trimmed().toUpper();
        const int achou = AchaMercadoria((prefixo == QLatin1String("*") ? QString() : prefixo) + descricao, QStringLiteral("DV"));
        if (achou == 0) {
            if (prefixo != QLatin1String("*")) Dialogos::MostraAviso(QStringLiteral("Mercadoria não encontrada!"));
            edtCodigo->setFocus();
            return;
        }
        if (achou < 0) {   // the choice cancelled
            dbeProduto->clear();
            edtCodigo->clear();
            dbeProduto->setFocus();
            return;
        }
        preencheMercadoria(dmEST->cdsCodigoPadrao->Tag, true);
        if (!buscaGrade(QString())) return;
    } else if (m_linha.idMercadoria <= 0) {
        edtCodigo->setFocus();
        return;
    }
    focaQuantidade();
}

void TformVendaRequisitar::buscaProduto(bool daDescricao)
{
    if (!m_editando && !m_rapida) return;
    if (!m_rapida && !daDescricao) dbeProduto->setFocus();
    const int id = BuscaMercadoria(this);
    activateWindow();
    if (id <= 0) {
        if (daDescricao) edtCodigo->setFocus();
        return;
    }
    if (m_rapida) {
        // Fast scanning: the product's six digits, the grade to be read after them.
        edtCodigo->setText(QString::number(id).rightJustified(6, QLatin1Char('0')));
        edtCodigo->setFocus();
        edtCodigo->end(false);
        return;
    }
    preencheMercadoria(id, true);
    if (!buscaGrade(QString())) return;
    // From the description the line goes on as if the code had been typed.
    if (daDescricao) focaQuantidade();
    else dbeProduto->setFocus();
}

void TformVendaRequisitar::preencheMercadoria(int idMercadoria, bool comCodigo)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO, PRECOVENDA, PRECOCUSTO, PRECOMEDIO, DESCONTO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                                 {idMercadoria});
    if (!q.next()) return;
    m_linha.idMercadoria = idMercadoria;
    m_linha.avulsa = false;
    m_linha.codigoPadrao.clear();
    m_linha.mercadoria = q.value(0).toString().trimmed();
    m_linha.descontoMax = MoedaDe(q.value(4));
    dbeProduto->setText(m_linha.mercadoria);
    m_descricaoEntrada = m_linha.mercadoria;
    if (comCodigo) edtCodigo->setText(codigoExibido(idMercadoria));
    ultimaVenda(idMercadoria);
    // The price is computed again only for another product.
    if (idMercadoria == m_produtoEntrada) return;
    m_produtoEntrada = idMercadoria;
    const PrecoLinhaRequisicao preco = PrecoDaRequisicao(m_contexto, idMercadoria);
    m_linha.pvOriginal = preco.referencia;
    m_linha.precoBruto = MoedaDe(q.value(1));
    const Currency medio = MoedaDe(q.value(3));
    m_linha.custo = PegaParametro(QStringLiteral("VE_TIPOPRECO_LUCRO")).Inteiro() == 2 && medio > Currency() ? medio : MoedaDe(q.value(2));
    edtPreco->setText(preco.preco.formatado(2, false));
    // The product's price on the note is kept for every later line.
    edtPreco->setReadOnly(preco.travado);
}

bool TformVendaRequisitar::buscaGrade(const QString& codigo)
{
    if (!m_grades) return true;
    const int idMercadoria = m_linha.idMercadoria;
    dblGrade->clear();
    dblGrade->addItem(QString(), 0);
    QSqlQuery g = PegaParametro(QStringLiteral("VE_QUALQUER_GRADE")).Ligado()
                      ? dmSYS->Executa(QStringLiteral("SELECT CODGRADE, NOME FROM EST_GRADE ORDER BY NOME"))
                      : dmSYS->Executa(QStringLiteral("SELECT MG.CODGRADE, G.NOME FROM EST_MERCADORIAGRADE MG JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE "
                                                      "WHERE MG.ID_MERCADORIA = ? AND (G.ATIVO = 'S' OR G.ATIVO IS NULL) ORDER BY G.NOME"),
                                       {idMercadoria});
    while (g.next()) dblGrade->addItem(g.value(1).toString().trimmed(), g.value(0).toInt());
    int achada = -1;
    const QString mascara = PegaParametro(QStringLiteral("GE_MASCARA_GRADE")).Texto();
    if (UsaCodigoGradeAlfa()) {
        // The grade's name after the product's six digits.
        if (codigo.size() >= 7) achada = dblGrade->findText(codigo.mid(6, 10).trimmed());
    } else if (UsaCodigoGrade() && !codigo.isEmpty()) {
        QString grade = QString(codigo).remove(QLatin1Char('-')).mid(5, 3);
        if (mascara.contains(QStringLiteral("-###"))) {
            // Three characters of the grade's name.
            QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT CODGRADE FROM EST_GRADE WHERE NOME = ?"), {grade.trimmed()});
            if (!n.next()) {
                Dialogos::MostraAviso(QStringLiteral("Grade inválida!"));
                edtCodigo->setFocus();
                return false;
            }
            grade = QString::number(n.value(0).toInt()).rightJustified(3, QLatin1Char('0'));
        }
        bool numero = false;
        const int codGrade = grade.toInt(&numero);
        if ((codigo.trimmed().size() == 8 || mascara.contains(QStringLiteral("-###"))) && !PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado() &&
            numero && codGrade >= 1)
            achada = dblGrade->findData(codGrade);
    }
    // A product of one grade takes it.
    if (achada < 0 && dblGrade->count() == 2) achada = 1;
    dblGrade->setCurrentIndex(std::max(achada, 0));
    if (achada > 0 && UsaCodigoGrade() && !mascara.contains(QStringLiteral("-###"))) edtCodigo->setText(codigoComGrade());
    return true;
}

QString TformVendaRequisitar::codigoComGrade() const
{
    const int codGrade = dblGrade->currentData().toInt();
    if (m_linha.idMercadoria <= 0 || codGrade <= 0) return QString();
    if (UsaCodigoGradeAlfa()) return QString::number(m_linha.idMercadoria).rightJustified(6, QLatin1Char('0')) + dblGrade->currentText();
    const int digitos = std::max(int(PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().size()), 5);
    return QString::number(m_linha.idMercadoria).rightJustified(digitos, QLatin1Char('0')) + QString::number(codGrade).rightJustified(3, QLatin1Char('0'));
}

void TformVendaRequisitar::ultimaVenda(int idMercadoria)
{
    const PainelUltimaVenda p = idMercadoria > 0 && m_idCliFor > 0 ? PainelDaUltimaVenda(m_idCliFor, idMercadoria) : PainelUltimaVenda{};
    lblUltimaVenda->setText(p.data);
    lblQtdeUltimaVenda->setText(p.quantidade);
    lblDias->setText(p.dias);
    lblSituacao->setText(p.situacao);
    lblProdutoUltimaVenda->setText(idMercadoria > 0 ? m_linha.mercadoria : QString());
}

void TformVendaRequisitar::focaQuantidade()
{
    // A part the approved quote does not hold is asked for (VE_CHECA_OS_ORC).
    if (m_linha.idMercadoria > 0 && m_contexto.tipoItem != QLatin1String("S") && m_contexto.operacao == OperacaoRequisicao::Inclusao &&
        PegaParametro(QStringLiteral("VE_CHECA_OS_ORC")).Ligado() && ForaDoOrcamentoAprovado(m_contexto.idMovimento, m_linha.idMercadoria) &&
        !Dialogos::Confirma(QStringLiteral("Mercadoria não lançada no orçamento. Prosseguir?"))) {
        cancelaLinha();
        novaLinha();
        return;
    }
    // The product's prices by type offered once for each product typed (VE_ESCOLHE_PRECO).
    if (m_linha.idMercadoria > 0 && m_precoEscolhidoPara != m_linha.idMercadoria && PegaParametro(QStringLiteral("VE_ESCOLHE_PRECO")).Ligado()) {
        m_precoEscolhidoPara = m_linha.idMercadoria;
        TformVendaEscolhePreco escolha(this, m_linha.idMercadoria);
        if (Dialogos::Modal(escolha) == QDialog::Accepted) edtPreco->setText(escolha.PrecoEscolhido.formatado(2, false));
        activateWindow();
    }
    // VE_REQ_AUTO_QTE: the quantity is passed over the first time.
    if (!m_quantidadeEntrada && PegaParametro(QStringLiteral("VE_REQ_AUTO_QTE")).Ligado()) {
        m_quantidadeEntrada = true;
        vaiParaPreco();
        return;
    }
    m_quantidadeEntrada = true;
    edtQuantidade->setFocus();
    edtQuantidade->selectAll();
}

void TformVendaRequisitar::vaiParaPreco()
{
    edtPreco->setFocus();
    edtPreco->selectAll();
    // VE_REQ_AUTO_PRC: a line that has its price goes on by itself (to the requester, or saved).
    Currency preco;
    if (!PegaParametro(QStringLiteral("VE_REQ_AUTO_PRC")).Ligado() || !LeValorDigitado(edtPreco->text(), preco) || preco <= Currency()) return;
    if (dblSolicitante->isVisible()) dblSolicitante->setFocus();
    else salvaLinha();
}

void TformVendaRequisitar::semCadastro(bool avulsa)
{
    if (!m_editando || (avulsa && !sbSemCadastro->isEnabled())) return;
    m_linha.avulsa = avulsa;
    m_linha.idMercadoria = 0;
    m_produtoEntrada = 0;
    m_linha.codigoPadrao = avulsa ? QStringLiteral("SEM CADASTRO") : QString();
    nbProduto->setCurrentIndex(avulsa ? 1 : 0);
    edtPreco->setReadOnly(false);
    if (avulsa) {
        dbeProdutoAvulso->setFocus();
    } else {
        gbAvulsa->hide();
        focaProduto();
    }
}

void TformVendaRequisitar::fornecedorDigitado()
{
    const QString nome = eCli->text().trimmed();
    m_linha.idCliForAvulsa = -1;
    if (!nome.isEmpty()) {
        const int id = AchaCliFor(nome, QStringLiteral("F"));
        if (id <= 0) {
            eCli->setFocus();
            return;
        }
        m_linha.idCliForAvulsa = id;
        eCli->setText(nomeCliFor(id));
    }
    dbeNota->setFocus();
}

void TformVendaRequisitar::gravaMedidas()
{
    double largura = 0, comprimento = 0;
    if (!LeNumeroDigitado(edtLargura->text(), largura) || !LeNumeroDigitado(edtComprimento->text(), comprimento)) {
        Dialogos::MostraAviso(QStringLiteral("Valor inválido!"));
        edtLargura->setFocus();
        return;
    }
    m_linha.largura = largura;
    m_linha.comprimento = comprimento;
    edtQuantidade->setText(numeroDigitavel(ArredondaDecimal(largura * comprimento, 2, Desempate::Par)));
    gbMedidas->hide();
    edtPreco->setFocus();
    edtPreco->selectAll();
}

void TformVendaRequisitar::fechaMedidas()
{
    gbMedidas->hide();
    edtQuantidade->setFocus();
}

void TformVendaRequisitar::leCodigoRapido()
{
    if (edtCodigo->text().trimmed().isEmpty()) return;
    const auto volta = [this] {
        edtCodigo->clear();
        edtCodigo->setFocus();
    };
    const LeituraRapida l = LeCodigoRapido(m_contexto, edtCodigo->text());
    if (!l.lida()) {
        Dialogos::MostraErro(l.mensagem);
        volta();
        return;
    }
    int origem = 0;
    Currency precoOrigem, brutoOrigem;
    if (m_contexto.devolucao()) {
        const double saldo = SaldoParaLeitura(m_contexto, l.idMercadoria, l.codGrade);
        if (!NotaDeDevolucao(m_codTipoNota)) {
            if (saldo < 1) {
                Dialogos::MostraAviso(QStringLiteral("Não há Saldo desta Mercadoria para Devolução ou \rela não foi lançada!\r\r"
                                                     "Saldo Máximo para devolução: ") +
                                      QString::number(std::max(saldo, 0.0), 'f', 0));
                edtCodigo->setFocus();
                edtCodigo->selectAll();
                return;
            }
        } else if (saldo < 1 && MercadoriaDePresente(l.idMercadoria)) {
            // Gift goods: the gift note of the coupon typed.
            TformVendaCupomDesconto cupom(this, l.idMercadoria, UnidadesNaLista(m_contexto, l.idMercadoria));
            Dialogos::Modal(cupom);
            origem = cupom.idMovimento();
            if (origem <= 0) {
                volta();
                return;
            }
        } else if (saldo < 1) {
            // Goods the note does not hold: the sale they came from.
            TformVendaMercadoria vendas(this, l.idMercadoria);
            Dialogos::Modal(vendas);
            if (vendas.idMovimento() > 0) {
                origem = vendas.idMovimento();
                brutoOrigem = vendas.precoBruto();
                precoOrigem = PrecoLeituraRapida(m_contexto, l.idMercadoria, l.codGrade, brutoOrigem);
            } else if (Dialogos::Confirma(QStringLiteral("Movimento de origem não localizado! Prosseguir?"))) {
                origem = -1;
            } else {
                volta();
                return;
            }
        }
    }
    const LinhaRequisicao linha = GravaUnidadeLida(m_contexto, l, origem, precoOrigem, brutoOrigem);
    atualiza(linha.id);
    editando(false);
    volta();
}

void TformVendaRequisitar::salvaLinha()
{
    if (!m_editando) return;
    if (!m_linha.avulsa && m_linha.idMercadoria <= 0) {
        if (!edtCodigo->text().trimmed().isEmpty()) codigoDigitado();
        else if (!dbeProduto->text().trimmed().isEmpty()) descricaoDigitada();
        if (m_linha.idMercadoria <= 0) return;
    }
    double quantidade = 0;
    Currency preco, custo;
    if (!LeNumeroDigitado(edtQuantidade->text(), quantidade) || !LeValorDigitado(edtPreco->text(), preco) ||
        (m_linha.avulsa && !LeValorDigitado(dbeCustoProd->text().trimmed().isEmpty() ? QStringLiteral("0") : dbeCustoProd->text(), custo))) {
        Dialogos::MostraAviso(QStringLiteral("Valor inválido!"));
        edtQuantidade->setFocus();
        return;
    }
    LinhaRequisicao l = m_linha;
    l.quantidade = quantidade;
    l.valor = preco;
    if (m_grades && !l.avulsa) {
        l.codGrade = dblGrade->currentData().toInt();
        l.grade = l.codGrade > 0 ? dblGrade->currentText() : QString();
        l.codMerGrade = codigoComGrade();
    }
    if (m_contexto.notaServico) {
        l.idSolicitante = dblSolicitante->currentData().toInt();
        l.solicitante = l.idSolicitante > 0 ? dblSolicitante->currentText() : QString();
    }
    if (l.avulsa) {
        l.mercadoria = dbeProdutoAvulso->text().trimmed().toUpper();
        l.custo = custo;
        l.notaAvulsa = dbeNota->text().trimmed();
        if (l.mercadoria.isEmpty()) {
            dbeProdutoAvulso->setFocus();
            return;
        }
    }
    if (quantidade == 0) {
        edtQuantidade->setFocus();
        return;
    }
    const ResultadoLinhaRequisicao r = SalvaLinhaRequisicao(m_contexto, m_estado, l, m_perguntas);
    if (!r.gravada) {
        // Refused: the line stays being typed, to correct (with the price the discount check left).
        edtPreco->setText(l.valor.formatado(2, false));
        MostraRecusa(r);
        edtQuantidade->setFocus();
        return;
    }
    if (l.idSolicitante > 0) m_ultimoSolicitante = l.idSolicitante;
    m_kitDaLinha = 0;
    editando(false);
    atualiza(l.id);
    editando(false);
    novaLinha();
}

void TformVendaRequisitar::cancelaLinha()
{
    if (!m_editando) return;
    m_kitDaLinha = 0;
    gbMedidas->hide();
    gbAvulsa->hide();
    editando(false);
    dbgProdutos->setFocus();
}

int TformVendaRequisitar::perguntaSaida()
{
    if (TotaisDaRequisicao(m_contexto).linhas == 0) return 2;
    return Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Confirma ítens lançados nesta requisição?"),
                              QStringLiteral("Confirmar"), QStringLiteral("Sair sem gravar"), QStringLiteral("Continuar lançando"));
}

void TformVendaRequisitar::confirma()
{
    if (m_editando || TotaisDaRequisicao(m_contexto).linhas == 0) return;
    const ResultadoRequisicao r = ConfirmaRequisicao(m_contexto, m_estado);
    if (r.numero <= 0) {
        if (!r.recusa.mensagem.isEmpty()) MostraRecusa(r.recusa);
        Dialogos::MostraAviso(QStringLiteral("Houve erro durante o processamento!\r\rTente confirmar os dados novamente!"));
        atualiza();
        editando(false);
        return;
    }
    m_requisicao = r.numero;
    m_fechando = true;
    // Parts still pending on the note: offered for conclusion.
    if (!PecasPendentes(m_contexto.idMovimento).isEmpty()) {
        TformVendaReqPendente pendentes(this, m_contexto.idMovimento, TformVendaReqPendente::Modo::Concluir);
        Dialogos::Modal(pendentes);
    }
    accept();
}

void TformVendaRequisitar::saiSemGravar()
{
    m_fechando = true;
    if (AbandonaRequisicao(m_contexto))
        Dialogos::MostraAviso(QStringLiteral("As associações das requisições PENDENTES, se houver, serão automaticamente desfeitas!"));
    QDialog::reject();
}

void TformVendaRequisitar::abandona()
{
    if (m_editando) return;
    if (TotaisDaRequisicao(m_contexto).linhas > 0 && !Dialogos::Confirma(QStringLiteral("Abandonar requisição sem gravar os ítens?"))) return;
    saiSemGravar();
}

void TformVendaRequisitar::keyPressEvent(QKeyEvent* e)
{

    if (e->key() == Qt::Key_Escape) {
        if (m_editando && !m_rapida) {
            cancelaLinha();
            return;
        }
        switch (perguntaSaida()) {
        case 1: confirma(); break;
        case 2: saiSemGravar(); break;
        default: novaLinha(); break;
        }
        return;
    }
    QDialog::keyPressEvent(e);
}

void TformVendaRequisitar::reject()
{
    // Esc reaches keyPressEvent; the window's close box comes here through closeEvent.
    if (m_fechando) QDialog::reject();
}

void TformVendaRequisitar::closeEvent(QCloseEvent* e)
{
    if (m_fechando) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    if (m_editando) editando(false);
    switch (perguntaSaida()) {
    case 1: confirma(); break;
    case 2: saiSemGravar(); break;
    default: novaLinha(); break;
    }
}

// "*" (with VE_PEDE_ORCTO): the goods of the note's approved quote; a requisition confirmed there
// closes this window.
bool TformVendaRequisitar::mercadoriasDoOrcamento()
{
    if (m_fechando || m_contexto.operacao != OperacaoRequisicao::Inclusao || !PegaParametro(QStringLiteral("VE_PEDE_ORCTO")).Ligado()) return false;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MOVIMENTOAPROVACAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {m_contexto.idMovimento});
    const int orcamento = q.next() ? q.value(0).toInt() : 0;
    if (orcamento <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Esta nota não foi gerada de um orçamento aprovado!"));
        return true;
    }
    if (m_editando) editando(false);
    TformVendaMercSeleciona janela(this, m_contexto, m_estado, orcamento);
    Dialogos::Modal(janela);
    if (janela.requisicao() > 0) {
        m_requisicao = janela.requisicao();
        m_fechando = true;
        accept();
        return true;
    }
    atualiza();
    novaLinha();
    return true;
}

bool TformVendaRequisitar::eventFilter(QObject* o, QEvent* e)
{
    if ((o == dbgProdutos || o == edtCodigo) && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->text() == QLatin1String("*") &&
        mercadoriasDoOrcamento())
        return true;
    if (e->type() == QEvent::KeyPress && ((o == edtCodigo && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_F6 ||
                                                               static_cast<QKeyEvent*>(e)->key() == Qt::Key_F10)) ||
                                          (o == dbeProduto && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F10))) {
        buscaProduto(o == dbeProduto);
        return true;
    }
    if (o == edtCodigo && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space && !m_rapida &&
        PegaParametro(QStringLiteral("VE_BUSCA_MERC_VR")).Texto().trimmed() != QLatin1String("*")) {
        // Space switches the kind of code where there are two to read.
        const int preferido = PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Inteiro(0);
        if (preferido == 4 || preferido >= 6 || UsaCodigoGrade()) alternaCodigo(!m_alternativo);
        return true;
    }
    // Products sold by measure: a key typed in the quantity asks for the width and the length.
    if (o == edtQuantidade && e->type() == QEvent::KeyPress && !gbMedidas->isVisible() &&
        PegaParametro(QStringLiteral("VE_LARGURA_COMPRIMEN")).Texto().trimmed().toUpper() == QLatin1String("S")) {
        const QString texto = static_cast<QKeyEvent*>(e)->text();
        if (!texto.isEmpty() && texto.at(0).isPrint()) {
            edtLargura->clear();
            edtComprimento->clear();
            gbMedidas->show();
            edtLargura->setFocus();
            return true;
        }
    }
    if (o == dblGrade && e->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return || static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter)) {
        if (UsaCodigoGrade() && dblGrade->currentData().toInt() > 0) edtCodigo->setText(codigoComGrade());
        focaQuantidade();
        return true;
    }
    if (o == dblSolicitante && e->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return || static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter)) {
        salvaLinha();
        return true;
    }
    if (o == dbgProdutos && e->type() == QEvent::KeyPress && !m_editando) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_I: novaLinha(); return true;
        case Qt::Key_A: alteraLinha(); return true;
        case Qt::Key_E: excluiLinha(); return true;
        default: break;
        }
    }
    return QDialog::eventFilter(o, e);
}

// --- the note's side ------------------------------------------------------------------------------

// The right of a requisition asked with a password: the employee who typed it, or 0 (refused,
// cancelled, or the right not set to ask for a password: its message shown).
int FuncionarioDoDireitoVenda(const QString& direito, const QString& assunto)
{
    const PerguntasVenda p = PerguntasDaJanela();
    sessao().TagFuncionario = 0;
    if (!p.temDireito(direito)) return 0;
    const int quem = sessao().TagFuncionario;
    sessao().TagFuncionario = 0;
    if (quem == UsuarioMestre) {
        Dialogos::Mensagem(assunto + QStringLiteral(" tem que estar configurado\rpara \"Pedir Senha\", para que seja registrado o funcionário que\r"
                                                    "está efetuando a operação!") +
                           ComoConfigurarPedirSenha());
        return 0;
    }
    return quem;
}

namespace {

const bool ligado = [] {
    DefineRequisicaoNota([](int idMovimento, bool consumo) { RequisitaNota(idMovimento, 0, consumo); });
    DefinePrecoUnitarioLinha(AlteraPrecoLinha);
    return true;
}();

} // namespace

void RequisitaNota(int idMovimento, int idKit, bool consumo)
{
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT M.CODCONDICAOPAGAMENTO, M.CODTIPONOTA, T.BAIXASALDO, T.BAIXAGRADE, T.GERAPARCELA, "
                                                "(SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MOVIMENTO = M.ID_MOVIMENTO), M.ID_CLIFOR, "
                                                "M.DTEMISSAO, M.BALANCO, M.DTBALANCO, M.DTFECHAMENTO "
                                                "FROM ENS_MOVIMENTO M LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (!n.next()) return;
    if (n.value(0).toInt() < 1) {
        Dialogos::Mensagem(QStringLiteral("Nota sem Plano de Pagamento!"));
        return;
    }
    const int tipo = n.value(1).toInt();
    const bool orcamento = n.value(2).toString().trimmed() == QLatin1String("N") && n.value(3).toString().trimmed() == QLatin1String("N") &&
                           n.value(4).toString().trimmed() == QLatin1String("N");
    const int cliente = n.value(6).toInt();
    const QDate emissao = n.value(7).toDate();
    // The consignment's balance is overdue once its date has passed (or the note says so).
    const bool balancoVencido = n.value(8).toString().trimmed().toUpper().startsWith(QStringLiteral("VENCIDO")) ||
                                (n.value(10).isNull() && !n.value(9).isNull() && n.value(9).toDate() < DataServidor());
    const bool consignada = RamoConsignado();
    // A seller chosen for every requisition.
    int vendedor = 0;
    QString apelido;
    if (PegaParametro(QStringLiteral("VE_REQ_VENDEDOR")).Ligado()) {
        TformgeUsuarioEscolhe escolha(QApplication::activeWindow());
        Dialogos::Modal(escolha);
        vendedor = escolha.IdEscolhido;
        if (vendedor <= 0) {
            Dialogos::Mensagem(QStringLiteral("Vendedor Obrigatório!"));
            return;
        }
        QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {vendedor});
        apelido = v.next() ? v.value(0).toString().trimmed() : QString();
    }
    if (consumo) Dialogos::Mensagem(QStringLiteral("Esta requisição será de Material de Consumo!"));
    int operacao = 1;
    if (!orcamento && PegaParametro(QStringLiteral("VE_CLASSIF_PLACA")).Inteiro() <= 0 && (n.value(5).toInt() > 0 || NotaDeDevolucao(tipo))) {
        const QStringList botoes = consignada ? QStringList{QStringLiteral("&Incluir"), QStringLiteral("&Devolver"),
                                                            PegaParametro(QStringLiteral("VE_TRAB_DESISTENCIA")).Ligado() ? QStringLiteral("De&sistência")
                                                                                                                            : QStringLiteral("*")}
                                              : QStringList{QStringLiteral("&Requisitar"), QStringLiteral("&Devolver"), QStringLiteral("Devolver &Tudo")};
        operacao = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Lançamento:"), botoes[0], botoes[1], botoes[2]);
        if (operacao <= 0) return;
    }
    int funcionario = 0;
    if (PegaParametro(QStringLiteral("VE_SEP_DEV_INC")).Ligado()) {
        sessao().TagFuncionario = 0;
        const QString direito = operacao == 1 ? QStringLiteral("Inclusão de peças na requisição") : QStringLiteral("Devolução de peças na requisição");
        if (!PerguntasDaJanela().temDireito(direito)) return;
        funcionario = sessao().TagFuncionario;
        sessao().TagFuncionario = 0;
        if (funcionario == UsuarioMestre) {
            Dialogos::Mensagem(QStringLiteral("Inclusao ou devolução de mercadorias tem que estar configurado\rpara \"Pedir Senha\", para que seja "
                                              "registrado o funcionário que\restá efetuando a operação!") +
                               ComoConfigurarPedirSenha());
            return;
        }
        if (funcionario <= 0) return;
    }
    if (consignada && operacao == 3) operacao = 4;
    if (!PegaParametro(QStringLiteral("VE_SEP_DEV_INC")).Ligado()) {
        const bool devolver = PegaParametro(QStringLiteral("VE_DIFREQ_INC_DEV")).Ligado() && operacao > 1;
        funcionario = devolver ? FuncionarioDoDireitoVenda(QStringLiteral("Devolver ítens requisição"), QStringLiteral("A opção \"Devolver ítens requisição\""))
                               : FuncionarioDoDireitoVenda(QStringLiteral("Requisitar Peças"), QStringLiteral("O botão \"Requisição\""));
        if (funcionario <= 0) return;
    }
    // A consignment's inclusion: the customer, the overdue accounts, the overdue balance.
    if (consignada && operacao == 1) {
        EstadoCredito credito;
        if (!VerificaCreditoCliente(QStringLiteral("A"), cliente, idMovimento, n.value(0).toInt(), credito, PerguntasDaJanela())) return;
        if (!balancoVencido) {
            if (emissao != DataServidor() && cliente > 0) {
                if (const int atraso = PegaMaiorAtraso(cliente); atraso > 0) {
                    Dialogos::Mensagem(QStringLiteral("Cliente em Atraso!!!  Maior Atraso: ") + QString::number(atraso) + QStringLiteral(" dia(s)"));
                    if (!PerguntasDaJanela().temDireito(QStringLiteral("Liberar Venda ou Devolução Bloqueada"))) return;
                }
            }
        } else {
            Dialogos::Mensagem(QStringLiteral("Balanço vencido!"));
            const int liberou = FuncionarioDoDireitoVenda(QStringLiteral("Liberar Venda ou Devolução Bloqueada"),
                                                          QStringLiteral("O botão \"Liberar Venda ou Devolução Bloqueada\""));
            if (liberou <= 0) return;
            dmSYS->GravaOcorrencia(liberou, idMovimento, QStringLiteral("LIBEROU REQUISIÇÃO COM BALANÇO VENCIDO"), QStringLiteral("MOV"),
                                   QStringLiteral("L"));
            Dialogos::Mensagem(QStringLiteral("A requisição de mercadorias foi liberada!"));
        }
    }
    // The price type the lines are sold by.
    int tipoPreco = 0;
    if (PegaParametro(QStringLiteral("VE_PRECO_AVULSO")).Ligado()) {
        TipoPrecoEscolhido() = 0;
        TformVendaEscolheTpPreco escolha(QApplication::activeWindow());
        Dialogos::Modal(escolha);
        tipoPreco = TipoPrecoEscolhido();
        if (tipoPreco == 0) return;
    }
    ContextoRequisicao c;
    c.idMovimento = idMovimento;
    c.operacao = static_cast<OperacaoRequisicao>(operacao);
    c.idVendedor = vendedor > 0 ? vendedor : funcionario;
    c.idRequisitante = funcionario;
    c.idAuditoria = funcionario;
    c.idKit = idKit;
    c.tipoItem = consumo ? QStringLiteral("S") : QStringLiteral("M");
    c.tipoPreco = tipoPreco;
    c.notaServico = NotaPrestacaoServico(tipo);
    QSqlQuery e = dmSYS->Executa(QStringLiteral("SELECT E.AGRUPAMENTO FROM ENS_MOVIMENTO M JOIN GER_ESPECIE E ON E.CODESPECIE = M.CODESPECIE "
                                                "WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    const QString agrupamento = e.next() ? e.value(0).toString().trimmed().toUpper() : QString();
    c.testaCredito = !orcamento && ((agrupamento != QStringLiteral("CARTÃO") && agrupamento != QStringLiteral("DINHEIRO")) ||
                                    (consignada && tipo == PegaParametro(QStringLiteral("VE_NOTA_CONSIGNADA")).Inteiro()));
    if (apelido.isEmpty()) {
        QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {funcionario});
        apelido = v.next() ? v.value(0).toString().trimmed() : QString();
    }
    TformVendaRequisitar janela(QApplication::activeWindow(), c, apelido);
    Dialogos::Modal(janela);
    // The requisition confirmed goes to the requisition printer: 2 asks first, 3 prints at once.
    if (const int impressao = PegaParametro(QStringLiteral("VE_TIPO_IMP_REQ")).Inteiro(0); janela.requisicao() > 0 && (impressao == 2 || impressao == 3))
        ListaRequisicoes::ImprimeRequisicao(janela.requisicao(), impressao == 2, PerguntasDaJanela());
    if (idKit > 0 && janela.requisicao() > 0) AtualizaValorKit(idMovimento, idKit);
}

void AlteraPrecoLinha(int idMovimento, int idItem)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.VALORMERCADORIA, COALESCE(E.DESCRICAO, A.DESCRICAO) FROM ENS_ITENSMOVIMENTO I "
                                                "LEFT JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = I.ID_MERCADORIA "
                                                "LEFT JOIN ENS_MERCADORIAAVULSA A ON A.ID_MOVIMENTO = I.ID_MOVIMENTO AND A.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
                                                "WHERE I.ID_ITENSMOVIMENTO = ?"),
                                 {idItem});
    if (!q.next()) return;
    QDialog caixa(QApplication::activeWindow());
    caixa.setObjectName(QStringLiteral("gbNovoPreco"));
    caixa.setWindowTitle(q.value(1).toString().trimmed());
    auto* raiz = new QVBoxLayout(&caixa);
    auto* campos = new QFormLayout;
    auto* preco = new QLineEdit(MoedaDe(q.value(0)).formatado(2, false), &caixa);
    preco->setObjectName(QStringLiteral("dbeNovoPreco"));
    campos->addRow(QStringLiteral("Preço Unitário"), preco);
    raiz->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    QPushButton* confirmar = botao(&caixa, "btnConfirmaNovoPreco", QStringLiteral("Confirmar"));
    QPushButton* cancelar = botao(&caixa, "btnCancelaNovoPreco", QStringLiteral("Cancelar"));
    botoes->addStretch();
    botoes->addWidget(confirmar);
    botoes->addWidget(cancelar);
    raiz->addLayout(botoes);
    QObject::connect(cancelar, &QPushButton::clicked, &caixa, &QDialog::reject);
    const auto confirma = [&] {
        Currency novo;
        if (!LeValorDigitado(preco->text(), novo) || novo < Currency()) {
            Dialogos::MostraAviso(QStringLiteral("Valor inválido!"));
            preco->setFocus();
            return;
        }
        const ResultadoNovoPreco r = GravaNovoPrecoLinha(idMovimento, idItem, novo, PerguntasDaJanela(&caixa));
        if (!r.gravado) {
            MostraRecusa(r.recusa);
            if (r.minimo > Currency()) preco->setText(r.minimo.formatado(2, false));
            preco->setFocus();
            return;
        }
        caixa.accept();
    };
    QObject::connect(confirmar, &QPushButton::clicked, &caixa, confirma);
    QObject::connect(preco, &QLineEdit::returnPressed, &caixa, confirma);
    preco->selectAll();
    preco->setFocus();
    Dialogos::Modal(caixa);
}
