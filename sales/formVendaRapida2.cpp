/*
 * Runs a counter sale in one dialog. Each accepted code becomes a one-unit line in m_itens, and
 * totaliza() prices the whole list again after a change of line, condition or form, leaving the
 * totals in m_bruto and m_liquido. Both SolicitarDesbloqueio() and Vender() pass through
 * confereComum() first. They are tied by m_idLiberacao: above zero the sale depends on that stored
 * request, at zero Vender() checks the credit itself when the form calls for it. A timer keeps
 * lblStatus in step with the request, and LimparTela() brings everything back to the starting
 * state after a stored sale.
 */
#include "sales/formVendaRapida2.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/MenuPrincipal.h"
#include "framework/ServicosCliFor.h"
#include "framework/formPrincipal.h"
#include "framework/geFuncoes.h"
#include "platform/core/Espera.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/BuscaCliFor.h"
#include "sales/LiberacaoCrediario.h"
#include "sales/formVendaCondicao.h"
#include "sales/reports/AnaliticoVendas.h"
#include "stock/dmEST.h"
#include "sales/formVendaPreCadastro.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The query must select an integer code first and the name second. The blank first row carries
// code 0, so currentData().toInt() gives 0 while nothing is chosen, which is how confereComum()
// notices a missing seller.
void preenche(QComboBox* cb, const QString& sql)
{
    cb->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) cb->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
}

QString texto(Currency v) { return v.formatado(2, true); }

} // namespace

// The order matters at the end: LimparTela() writes to the widgets and looks up the starting
// condition in dblcbPlano, so it can run only after both lists are filled.
TformVendaRapida2::TformVendaRapida2(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaRapida2"));
    setWindowTitle(QStringLiteral("Venda Rápida"));
    resize(980, 600);
    auto* layout = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // A pair takes two grid columns, the label in the given one and the field in the next:
    // "Condição" at column 2 puts its combo in column 3.
    const auto rotulo = [&](const char* t, QWidget* w, int linha, int coluna) {
        auto* l = new QLabel(QString::fromUtf8(t), this);
        l->setBuddy(w);
        g->addWidget(l, linha, coluna);
        g->addWidget(w, linha, coluna + 1);
    };
    edtCodigo = Nomeado(new QLineEdit(this), "edtCodigo");
    edtCodigo->setMaxLength(22);
    rotulo("Código", edtCodigo, 0, 0);
    eCli = Nomeado(new QLineEdit(this), "eCli");
    rotulo("Cliente", eCli, 1, 0);
    sbLimpa = Nomeado(new QPushButton(QStringLiteral("X"), this), "sbLimpa");
    sbLimpa->setToolTip(QStringLiteral("Limpa o cliente atual"));
    // An auto-default button takes Enter as a click while it has the focus. Here Enter belongs to
    // keyPressEvent(), which moves on to the next field.
    sbLimpa->setAutoDefault(false);
    g->addWidget(sbLimpa, 1, 2);
    lblCliente = Nomeado(new QLabel(this), "lblCliente");
    g->addWidget(lblCliente, 1, 3, 1, 3);
    dblVen = Nomeado(new QComboBox(this), "dblVen");
    rotulo("Vendedor", dblVen, 2, 0);
    dblcbPlano = Nomeado(new QComboBox(this), "dblcbPlano");
    rotulo("Condição", dblcbPlano, 2, 2);
    cbForma = Nomeado(new QComboBox(this), "cbForma");
    // The order is part of the logic: especie() translates the row index, Parcelamento() selects
    // by index and LimparTela() preselects row 3, "Crediário".
    cbForma->addItems({QStringLiteral("Dinheiro"), QStringLiteral("Cheque"), QStringLiteral("Cartão"), QStringLiteral("Crediário")});
    rotulo("Forma", cbForma, 2, 4);
    eComprador = Nomeado(new QLineEdit(this), "eComprador");
    eComprador->setMaxLength(30);
    rotulo("Comprador", eComprador, 3, 0);
    eObs = Nomeado(new QLineEdit(this), "eObs");
    eObs->setMaxLength(50);
    rotulo("Obs", eObs, 3, 2);
    layout->addLayout(g);

    // The seven headings must stay in the order in which totaliza() builds its cells.
    dbgProdutos = Nomeado(new QTableWidget(0, 7, this), "dbgProdutos");
    dbgProdutos->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Grade"), QStringLiteral("Produto"), QStringLiteral("Qte"),
                                            QStringLiteral("Valor"), QStringLiteral("Total"), QStringLiteral("Vl.Líquido")});
    dbgProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgProdutos->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // With this policy Qt builds the right-click menu from the table's own actions, so adding the
    // action is enough.
    dbgProdutos->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* excluir = new QAction(QStringLiteral("&Excluir ítem selecionado"), dbgProdutos);
    dbgProdutos->addAction(excluir);
    connect(excluir, &QAction::triggered, this, [this] {
        const int l = dbgProdutos->currentRow();
        // Row and list index are the same, because totaliza() writes the rows straight from
        // m_itens. With no row selected currentRow() is -1 and nothing is removed.
        if (l < 0 || l >= m_itens.size()) return;
        m_itens.removeAt(l);
        totaliza();
    });
    layout->addWidget(dbgProdutos, 1);

    auto* totais = new QHBoxLayout;
    eBruto = Nomeado(new QLineEdit(this), "eBruto");
    eDesconto = Nomeado(new QLineEdit(this), "eDesconto");
    ePercentual = Nomeado(new QLineEdit(this), "ePercentual");
    eLiquido = Nomeado(new QLineEdit(this), "eLiquido");
    lblDesconto = Nomeado(new QLabel(QStringLiteral("Desconto"), this), "lblDesconto");
    // Read-only because totaliza() computes all four. lblDesconto is a member, unlike the other
    // three captions, since its text changes with the sign of the difference.
    for (auto [t, e] : {std::pair<QWidget*, QLineEdit*>{new QLabel(QStringLiteral("Bruto"), this), eBruto}, {lblDesconto, eDesconto},
                        {new QLabel(QStringLiteral("%"), this), ePercentual}, {new QLabel(QStringLiteral("Líquido"), this), eLiquido}}) {
        e->setReadOnly(true);
        totais->addWidget(t);
        totais->addWidget(e);
    }
    layout->addLayout(totais);
    auto* botoes = new QHBoxLayout;
    lblStatus = Nomeado(new QLabel(this), "lblStatus");
    botoes->addWidget(lblStatus, 1);
    btnVender = Nomeado(new QPushButton(QStringLiteral("&Vender"), this), "btnVender");
    btnSolicitar = Nomeado(new QPushButton(QStringLiteral("&Solicitar Desbloqueio"), this), "btnSolicitar");
    btnLimpar = Nomeado(new QPushButton(QStringLiteral("&Limpar Tela"), this), "btnLimpar");
    for (QPushButton* b : {btnVender, btnSolicitar, btnLimpar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);

    preenche(dblVen, QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL ORDER BY APELIDO"));
    // The NULL test is needed: in SQL, NULL <> 'P' is not true, so conditions without a type would
    // drop out of the list.
    preenche(dblcbPlano, QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO WHERE ATIVO = 'S' AND "
                                        "(TIPO IS NULL OR TIPO <> 'P') ORDER BY NOME"));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(Espera::intervalo(5000));
    connect(Timer, &QTimer::timeout, this, &TformVendaRapida2::ConfereSituacao);

    edtCodigo->installEventFilter(this);
    eCli->installEventFilter(this);
    // editingFinished comes on Enter as well as on leaving the field, so both handlers must bear
    // being called with nothing new: AdicionaItem() returns on an empty box, EscolheCliente() on
    // unchanged text.
    connect(edtCodigo, &QLineEdit::editingFinished, this, &TformVendaRapida2::AdicionaItem);
    connect(eCli, &QLineEdit::editingFinished, this, &TformVendaRapida2::EscolheCliente);
    connect(sbLimpa, &QPushButton::clicked, this, [this] {
        eCli->clear();
        eCli->setFocus();
    });
    // activated is sent for the user's choice only, not for setCurrentIndex(). Code that changes
    // these combos must therefore call confereForma() or totaliza() itself, as Parcelamento() and
    // LimparTela() do.
    connect(dblcbPlano, &QComboBox::activated, this, [this] { confereForma(); });
    connect(cbForma, &QComboBox::activated, this, [this] { confereForma(); });
    connect(btnVender, &QPushButton::clicked, this, &TformVendaRapida2::Vender);
    connect(btnSolicitar, &QPushButton::clicked, this, &TformVendaRapida2::SolicitarDesbloqueio);
    connect(btnLimpar, &QPushButton::clicked, this, &TformVendaRapida2::LimparTela);

    LimparTela();
    Timer->start();
}

// Pricing, the form check, the request and the stored sale all use this translated code, never the
// bare row index.
int TformVendaRapida2::especie() const { return FormaBalcao::DoIndice(cbForma->currentIndex()); }

bool TformVendaRapida2::clienteAVista() const
{
    // The test above zero keeps a parameter of 0 from matching m_categoria 0, the state with no
    // customer chosen.
    const int avista = PegaParametro(QStringLiteral("VE_CAT_AVISTA")).Inteiro();
    return avista > 0 && m_categoria == avista;
}

void TformVendaRapida2::AdicionaItem()
{
    const QString codigo = edtCodigo->text().trimmed();
    if (codigo.isEmpty()) return;
    const ProdutoBalcao p = ProdutoDoCodigoBalcao(codigo);
    // Emptied before the result is looked at, so a refused code does not stay in the box and a
    // further editingFinished finds nothing to add.
    edtCodigo->clear();
    edtCodigo->setFocus();
    if (!p.recusa.isEmpty()) {
        Dialogos::Mensagem(p.recusa);
        return;
    }
    // The net value starts empty and is filled by the totaliza() call that follows.
    m_itens << Item{p, {}};
    totaliza();
}

// Works with the difference between gross and net, then turns its sign for display. A price of
// 100.00 with a net of 90.00 gives diferenca 10.00, desconto -10.00, net 90.00 and 10%. A net of
// 105.00 gives diferenca -5.00 and desconto 5.00, which is positive, so the caption changes to
// "Acréscimo".
void TformVendaRapida2::totaliza()
{
    const int condicao = dblcbPlano->currentData().toInt();
    Currency total, diferenca;
    // Sizing to the list drops the rows of removed items. The remaining cells are replaced one by
    // one, and setItem() deletes the cell it replaces.
    dbgProdutos->setRowCount(int(m_itens.size()));
    for (int i = 0; i < m_itens.size(); ++i) {
        Item& it = m_itens[i];
        // The net depends on condition and form as well as on the product, so every line is
        // computed again each time. It is kept as returned; rounding is applied to the cell and to
        // the finished sum.
        it.liquido = ValorLiquidoBalcao(it.produto.preco, it.produto.codOutlet, condicao, especie());
        total += it.produto.preco;
        diferenca += it.produto.preco - it.liquido;
        const QStringList celulas{QStringLiteral("%1").arg(it.produto.idMercadoria, 6, 10, QLatin1Char('0')), it.produto.grade, it.produto.descricao,
                                  QStringLiteral("1"), texto(it.produto.preco), texto(it.produto.preco), texto(it.liquido.arredondado(2))};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* cel = new QTableWidgetItem(celulas[c]);
            // Lines whose product has an outlet code are shown in red.
            cel->setForeground(it.produto.codOutlet > 0 ? Qt::red : Qt::black);
            dbgProdutos->setItem(i, c, cel);
        }
    }
    m_bruto = total.arredondado(2);
    const Currency desconto = -diferenca;
    m_liquido = (total + desconto).arredondado(2);
    eBruto->setText(texto(total.arredondado(2)));
    eDesconto->setText(texto(desconto.arredondado(2)));
    // An empty list has a total of zero, so this test also prevents a division by zero.
    ePercentual->setText(diferenca.isZero() || total.isZero() ? QStringLiteral("0,00%")
                                                                : QStringLiteral("%1%").arg((diferenca * Currency(100) / total).formatado(2, false)));
    eLiquido->setText(texto(m_liquido));
    lblDesconto->setText(desconto > Currency() ? QStringLiteral("Acréscimo") : QStringLiteral("Desconto"));
}

// Totals again whether or not the form is accepted, because the net follows both combos and must
// match what they show.
bool TformVendaRapida2::confereForma()
{
    m_formaInvalida = !FormaValidaNaCondicao(dblcbPlano->currentData().toInt(), especie());
    if (m_formaInvalida) Dialogos::MostraErro(QStringLiteral("Forma de Pagamento inválida para este plano!"));
    totaliza();
    return !m_formaInvalida;
}

void TformVendaRapida2::EscolheCliente()
{
    const QString t = eCli->text().trimmed();
    // Leaving the box without editing it ends here, so the customer is not searched again and an
    // existing request is kept.
    if (t == m_textoEntrada || t.isEmpty()) return;
    m_textoEntrada = t;
    m_idLiberacao = 0;   // a new customer starts without a request
    const int id = AchaCliFor(t, QStringLiteral("C"));
    if (id <= 0) {
        m_textoEntrada = QStringLiteral("#");
        // Queued through the event loop so that the focus comes back after the focus change that
        // triggered this call has finished; set directly, it could be undone by that change.
        QTimer::singleShot(0, eCli, qOverload<>(&QWidget::setFocus));
    } else {
        m_idCliFor = id;
        mostraCliente();
    }
    if (m_idCliFor > 0) {
        bool inativo = false;
        // Called for its messages and for filling m_analise; the answer does not stop the choice
        // of customer.
        credito(true, inativo);
    }
}

// Loads the name and the category that clienteAVista() compares. m_textoEntrada is set to the name
// just written, so leaving the box afterwards does not count as a new entry.
void TformVendaRapida2::mostraCliente()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, CODCATEGORIA FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {m_idCliFor});
    if (q.next()) {
        eCli->setText(q.value(0).toString().trimmed());
        m_textoEntrada = eCli->text();
        m_categoria = q.value(1).toInt();
    }
    lblCliente->setText(eCli->text());
}

// Judges the customer against the current m_liquido, so the totals must be up to date. The whole
// analysis stays in m_analise, from which SolicitarDesbloqueio() copies reason and figures. The
// message for an inactive customer appears regardless of comAviso, which silences only the
// warning.
bool TformVendaRapida2::credito(bool comAviso, bool& inativo)
{
    m_analise = AvaliaCreditoBalcao(FigurasCreditoCliente::DoCliente(m_idCliFor), RegrasCreditoBalcao::DosParametros(), m_liquido);
    inativo = m_analise.clienteInativo;
    if (inativo) {
        Dialogos::MostraErro(MensagemClienteInativo);
        return false;
    }
    if (comAviso && !m_analise.aviso.isEmpty()) Dialogos::MostraAviso(m_analise.aviso);
    return m_analise.podeUsarCredito;
}

// Returns the note type, with 0 meaning that nothing was chosen; both callers then stop.
int TformVendaRapida2::perguntaTipoNota()
{
    const QString venda = PegaParametro(QStringLiteral("VE_TITULO_VENDA")).Texto().trimmed();
    if (clienteAVista()) {
        const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Lançamento:"), venda,
                                         QStringLiteral("Troca/Devolução"), QStringLiteral("Cartão presente"));
        // This question lacks "Condicional", which is the second choice in the other one, so the
        // later answers move up by one: the second button, "Troca/Devolução", answers 2 and
        // becomes type 3.
        return r == 1 ? 1 : r == 2 ? 3 : r == 3 ? 4 : 0;
    }
    return Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Lançamento:"), venda,
                              QStringLiteral("Condicional"), QStringLiteral("Troca/Devolução*Cartão presente"));
}

// The checks the request and the sale share; false with the message shown.
bool TformVendaRapida2::confereComum(bool& focoForma)
{
    focoForma = false;
    // Also catches an empty list, whose total is zero.
    if (m_liquido.isZero()) {
        Dialogos::MostraErro(QStringLiteral("Nota não possui valor!"));
        edtCodigo->setFocus();
        return false;
    }
    if (m_idCliFor <= 0) {
        Dialogos::Mensagem(QStringLiteral("Escolha o cliente!"));
        eCli->setFocus();
        return false;
    }
    if (dblVen->currentData().toInt() <= 0) {
        Dialogos::Mensagem(QStringLiteral("Escolha o Vendedor!"));
        dblVen->setFocus();
        return false;
    }
    if (!confereForma()) {
        focoForma = true;
        cbForma->setFocus();
        return false;
    }
    // Customers of the cash category may not use a credit form, even one that the condition
    // accepts.
    if (clienteAVista() && FormaBalcao::DeCredito(especie())) {
        Dialogos::Mensagem(QStringLiteral("Forma inválida! Forma de Pagamento para este cliente\rapenas \"Dinheiro e Cartão\"!"));
        cbForma->setFocus();
        return false;
    }
    return true;
}

// Handles an earlier request first, since only one is followed at a time. Then it repeats the
// checks of a sale, requires a reason for the block and stores the request with the figures it was
// judged on.
void TformVendaRapida2::SolicitarDesbloqueio()
{
    if (m_idLiberacao > 0) {
        ConfereSituacao();
        const std::optional<Liberacao> l = LeLiberacao(m_idLiberacao);
        // A request that cannot be read gives a null character, which matches none of the letters
        // below, so a new request may be made.
        const QChar s = l ? l->situacao : QChar();
        if (s == QLatin1Char('P') || s == QLatin1Char('A')) {
            Dialogos::Mensagem(QStringLiteral("Solicitação já efetuada!"));
            return;
        }
        if (s == QLatin1Char('L')) {
            Dialogos::Mensagem(QStringLiteral("Solicitação já foi liberada!"));
            return;
        }
        if (s == QLatin1Char('B') && !Dialogos::Confirma(QStringLiteral("Venda Bloqueada!\r\rSolicitar novamente o desbloqueio?"))) return;
        m_idLiberacao = 0;
    }
    bool focoForma = false;
    if (!confereComum(focoForma)) return;
    bool inativo = false;
    // Only the analysis matters here: an empty motivo means there is nothing to release. The
    // warning is left out because the seller is already asking for a release.
    credito(false, inativo);
    if (inativo) return;
    if (m_analise.motivo.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Cliente não está bloqueado!"));
        btnVender->setFocus();
        return;
    }
    // A cash customer's request is stored as type 1 without asking. Vender() later takes the type
    // from the request, so the question is not repeated at the sale.
    const int tipo = clienteAVista() ? 1 : perguntaTipoNota();
    if (tipo == 0) return;
    SolicitacaoLiberacao s;
    s.idCliFor = m_idCliFor;
    s.idVendedor = dblVen->currentData().toInt();
    s.valor = m_liquido;
    s.motivo = m_analise.motivo;
    s.terminal = NomeComputador();
    s.condicao = dblcbPlano->currentData().toInt();
    s.especie = especie();
    s.tipoNota = tipo;
    s.limite = m_analise.limite;
    s.valorAberto = m_analise.valorAberto;
    s.valorAtraso = m_analise.valorAtraso;
    s.valorAtivo = m_analise.valorAtivo;
    s.diasAtraso = m_analise.diasAtraso;
    s.diasInativo = m_analise.diasInativo;
    // This id is how the timer and Vender() find the request again. AvaliaLiberacao() later sets
    // the stored record against the net value and form of that moment.
    m_idLiberacao = GravaSolicitacaoLiberacao(s);
    Dialogos::Mensagem(QStringLiteral("Solicitação efetuada!"));
    lblStatus->setText(QStringLiteral("PENDENTE"));
}

void TformVendaRapida2::ConfereSituacao()
{
    // Cleared first, so the label stays blank when there is no request or it cannot be read.
    lblStatus->clear();
    if (m_idLiberacao <= 0) return;
    if (const std::optional<Liberacao> l = LeLiberacao(m_idLiberacao)) lblStatus->setText(TextoSituacaoLiberacao(*l));
}

// Writes the sale only after the common checks and then one of two routes: the credit check for
// credit forms, or the verdict on the request being followed. When the sale is refused the items
// stay on screen.
void TformVendaRapida2::Vender()
{
    const QString cliente = eCli->text().trimmed().toUpper();
    // Customers whose name begins with "CARTAO", with or without the tilde and in any letter case,
    // cannot be sold to on store credit.
    if ((cliente.startsWith(QStringLiteral("CARTAO")) || cliente.startsWith(QStringLiteral("CARTÃO"))) && especie() == FormaBalcao::Crediario) {
        Dialogos::Mensagem(QStringLiteral("Forma Pagto imcompatível com cliente CARTÃO!"));
        eCli->clear();
        eCli->setFocus();
        return;
    }
    btnVender->setEnabled(false);
    // The destructor enables the button again on every return path. Until then a second click
    // cannot start the same sale while a question is open.
    struct Reabilita {
        QPushButton* b;
        ~Reabilita() { b->setEnabled(true); }
    } reabilita{btnVender};
    bool focoForma = false;
    if (!confereComum(focoForma)) return;
    int tipo = 0;
    if (m_idLiberacao <= 0) {
        bool inativo = false;
        if (FormaBalcao::DeCredito(especie()) && !credito(true, inativo)) return;
    } else {
        const std::optional<Liberacao> l = LeLiberacao(m_idLiberacao);
        if (!l) return;
        const ParecerLiberacao p = AvaliaLiberacao(*l, m_liquido, especie());
        switch (p.tipo) {
        case ParecerLiberacao::Aguarda: Dialogos::Mensagem(p.mensagem); return;
        case ParecerLiberacao::NovaSolicitacao:
        case ParecerLiberacao::FormaNaoAutorizada:
            if (Dialogos::Confirma(p.mensagem)) {
                // Must be zeroed before the call, otherwise SolicitarDesbloqueio() would examine
                // the old request instead of starting a new one.
                m_idLiberacao = 0;
                SolicitarDesbloqueio();
            } else if (p.tipo == ParecerLiberacao::FormaNaoAutorizada) {
                cbForma->setFocus();
            }
            return;
        case ParecerLiberacao::Vende: break;
        }
        tipo = l->tipoNota;
    }
    // Still 0 when no request is followed or the request carries no type; only then is the seller
    // asked.
    if (tipo <= 0) tipo = perguntaTipoNota();
    if (tipo == 0) return;
    VendaBalcao v;
    v.idCliFor = m_idCliFor;
    v.idVendedor = dblVen->currentData().toInt();
    v.condicao = dblcbPlano->currentData().toInt();
    v.especie = especie();
    v.tipoNota = tipo;
    v.comprador = eComprador->text();
    v.observacao = eObs->text();
    v.idLiberacao = m_idLiberacao;
    // Each line carries both the list price and the net from the last totaliza(), so what is
    // stored agrees with the screen.
    for (const Item& it : m_itens) v.itens << ItemBalcao{it.produto.idMercadoria, it.produto.codGrade, it.produto.preco, it.liquido, it.produto.custo};
    int nota = 0;
    const RecusaVenda r = GravaVendaBalcao(v, nota);
    if (!r.mensagem.isEmpty()) {
        Dialogos::MostraAviso(r.mensagem);
        // After a refusal the request is no longer followed, so the next attempt starts from the
        // credit check or a new request.
        m_idLiberacao = 0;
        return;
    }
    LimparTela();
}

void TformVendaRapida2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_mostrada) return;
    m_mostrada = true;
    // Deferred to the event loop so that a possible error message opens after the window has been
    // shown. m_mostrada keeps a later show from repeating it.
    QTimer::singleShot(0, this, [this] { confereForma(); });
}

void TformVendaRapida2::LimparTela()
{
    btnVender->setEnabled(true);
    lblStatus->clear();
    m_idLiberacao = 0;
    // A parameter code missing from the list makes findData() return -1, which becomes row 0, the
    // blank one.
    dblcbPlano->setCurrentIndex(qMax(0, dblcbPlano->findData(PegaParametro(QStringLiteral("VE_PLANO_NV")).Inteiro())));
    dblVen->setCurrentIndex(0);
    for (QLineEdit* e : {eComprador, eObs, edtCodigo, eCli}) e->clear();
    m_idCliFor = 0;
    m_categoria = 0;
    m_textoEntrada.clear();
    lblCliente->clear();
    cbForma->setCurrentIndex(3);
    m_itens.clear();
    // Tests the form without confereForma(), whose error message would otherwise open while the
    // constructor is still running and after each sale.
    m_formaInvalida = !FormaValidaNaCondicao(dblcbPlano->currentData().toInt(), especie());
    totaliza();
    edtCodigo->setFocus();
}

bool TformVendaRapida2::eventFilter(QObject* alvo, QEvent* e)
{
    // Remembers the text on entry, the value against which EscolheCliente() decides whether
    // anything was changed.
    if (alvo == eCli && e->type() == QEvent::FocusIn) m_textoEntrada = eCli->text().trimmed();
    return QDialog::eventFilter(alvo, e);
}

void TformVendaRapida2::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts as Tab, except in the table, where it does nothing. Returning here keeps it
        // from QDialog, which would press a default button.
        if (focusWidget() != dbgProdutos) focusNextChild();
        return;
    case Qt::Key_F7: {
        TformVendaPreCadastro pre(this);
        Dialogos::Modal(pre);
        if (pre.IdCliFor > 0) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {pre.IdCliFor});
            if (q.next()) {
                eCli->setText(q.value(0).toString().trimmed());
                // The new customer's name goes in as if typed, so the search, the dropping of an
                // old request and the credit check are the same as for a manual entry.
                EscolheCliente();
            }
        }
        return;
    }
    case Qt::Key_F3: ExecutaAcao([] { MenuPrincipal::Executa(QStringLiteral("actRegistroPontoExecute")); }); return;
    case Qt::Key_F4: ExecutaAcao([this] { Parcelamento(); }); return;
    case Qt::Key_F5: ExecutaAcao([this] { BuscaCliente(); }); return;
    case Qt::Key_F6: ExecutaAcao([this] { CadastroMercadoria(); }); return;
    case Qt::Key_F8: reject(); return;
    case Qt::Key_F9: ExecutaAcao([] { MenuPrincipal::Executa(QStringLiteral("Calculadora1")); }); return;
    case Qt::Key_F12: ExecutaAcao([this] { Relatorio(); }); return;
    default: QDialog::keyPressEvent(e);
    }
}

void TformVendaRapida2::Parcelamento()
{
    TformVendaCondicao escolha(this, m_bruto);
    Dialogos::Modal(escolha);
    // The form comes back as a row index and is checked against the combo's range, while the
    // condition is a code that has to be looked up.
    if (escolha.FormaEscolhida >= 0 && escolha.FormaEscolhida < cbForma->count()) cbForma->setCurrentIndex(escolha.FormaEscolhida);
    if (escolha.CondicaoEscolhida > 0) {
        const int i = dblcbPlano->findData(escolha.CondicaoEscolhida);
        if (i >= 0) dblcbPlano->setCurrentIndex(i);
    }
    confereForma();
}

void TformVendaRapida2::BuscaCliente()
{
    // The id comes straight from the search window, so no text look-up is needed; mostraCliente()
    // then puts the name in the box.
    const int id = ServicosCliFor::EscolheId(this, 1, QStringLiteral("Buscar Clientes"));
    if (id > 0) {
        m_idCliFor = id;
        m_idLiberacao = 0;   // a new customer starts without a request
    }
    mostraCliente();
}

void TformVendaRapida2::CadastroMercadoria()
{
    // Tag carries the chosen product's id back from the register. It is zeroed before, so that an
    // old value is not taken for a choice, and again after reading.
    dmEST->cdsMercadoria->Tag = 0;
    MenuPrincipal::Executa(QStringLiteral("actCadMercadoria"));
    const int id = dmEST->cdsMercadoria->Tag;
    dmEST->cdsMercadoria->Tag = 0;
    if (id <= 0) return;
    // The product's six digits: the seller types its grade after them.
    edtCodigo->setText(QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')));
    edtCodigo->setFocus();
    // Puts the cursor behind the digits without selecting them; typing over a selection would
    // replace the code.
    edtCodigo->end(false);
}

void TformVendaRapida2::Relatorio()
{
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Relatório:"), QStringLiteral("Resumo"),
                                     QStringLiteral("Detalhado"), QStringLiteral("*"));
    // The second answer builds the action's name from the number of the arrangement by seller.
    if (r == 1) MenuPrincipal::Executa(QStringLiteral("PorVendedor1Click"));
    else if (r == 2) MenuPrincipal::Executa(QStringLiteral("RelatorioAnalitico%1Click").arg(int(AnaliticoVendas::Arranjo::Vendedor)));
}

// QDialog sends Escape and the window's close button here too, so they ask the same question as
// F8. The poll stops only after a yes; otherwise the window goes on as before.
void TformVendaRapida2::reject()
{
    if (!Dialogos::Confirma(QStringLiteral("Sair desta tela?"))) return;
    Timer->stop();
    QDialog::reject();
}
