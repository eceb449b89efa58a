/*
 * Shows the movements of one account over a period and runs the operations on them: typing,
 * deleting, changing status, grouping cheques and cards, transferring, printing and searching.
 * Abre checks the employee and opens the window; the first show runs prepara, which loads the
 * accounts and calls filtra. filtra starts one query and leLinhas moves its rows into the model in
 * pages, keeping m_ids, m_transferidoDe and m_valores aligned with the grid by row number. An
 * operation checks the button's right and its rule, then acts at once or opens a panel whose
 * confirm method does the work. Most of them end in filtra, which reads the book again.
 */
#include "finance/formCaixaMovimento.h"

#include "finance/ImpressaoCaixa.h"
#include "finance/dmCXA.h"
#include "finance/formCaixaCheque.h"
#include "finance/formCaixaDescontoDup.h"
#include "finance/formCaixaLancamento.h"
#include "finance/formCaixaLocalizar.h"
#include "finance/formCaixaSaldo.h"
#include "finance/formChequeVinculado.h"
#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/Suporte.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/formCalculadora.h"
#include "framework/formPrincipal.h"
#include "platform/report/Saida.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The grid's columns: view column, title, width (0 = stretch to content).
struct Coluna {
    // Goes into the SELECT as it stands, so it must be a column of the source that
    // MontaFiltroLivro gives.
    const char* campo;
    // Kept as UTF-8 bytes, hence the fromUtf8 in headerData; the accents would be garbled by a
    // Latin-1 reading.
    const char* titulo;
    int largura;
};
// The order here is also the order of the SELECT and of the cells in the model. A column put in
// the middle moves the constants below and the two dates that the model expects at 0 and 1.
const Coluna Colunas[] = {
    {"DTMOVIMENTO", "Movto", 80},        {"DTCOMPENSACAO2", "Vencto", 80},   {"NUMDOCUMENTO", "Nº Conta", 120},
    {"FORMAPAGTO", "Forma Pagto", 110},  {"FLUXOCAIXA", "Fluxo Caixa", 100}, {"HISTORICO", "Descrição do Lançamento", 260},
    {"VALOR", "Valor", 90},              {"STATUS", "Status", 130},         {"ID_CAIXAMOVIMENTO", "ID", 50},
    {"NOMECLIFOR", "Razão Social/Nome", 180}, {"NOSSONUMERO", "Controle", 90}, {"CONFERIDO", "Conf.", 40},
    {"OBSCHEQUE", "Informações Complementares", 160}, {"OBSTRANSF", "Detalhes da Transferência", 160},
    {"USUARIO_BAIXA", "Baixado por", 100},
};
// Zero-based places in Colunas: VALOR is the seventh entry, so ColValor is 6. They must be changed
// along with the table.
constexpr int ColValor = 6, ColStatus = 7, ColFluxo = 4, ColId = 8, ColCliFor = 9;
// Rows of the book read before it is shown, and then per turn of the event loop.
constexpr int PrimeiraPaginaLivro = 200, PacoteLivro = 1000;

QString dinheiro(Currency v) { return QStringLiteral("R$ ") + v.arredondado(2).formatado(2); }

void mostra(const RecusaCaixa& r) { Dialogos::MostraAviso(r.mensagem()); }

QDateEdit* campoData(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QDateEdit(dono), nome);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}

QComboBox* lista(QWidget* dono, const char* nome)
{
    auto* c = Nomeado(new QComboBox(dono), nome);
    c->setMinimumWidth(200);
    return c;
}

// A date after the workstation's clock is refused by the book's panels.
bool dataFutura(const QDate& d)
{
    // Today passes. True tells the caller to stop, the warning having been shown already.
    if (d <= QDate::currentDate()) return false;
    Dialogos::MostraAviso(QStringLiteral("Data informada não pode ser maior que data atual!"));
    return true;
}

} // namespace

// The book's rows as read (the grid's columns, then TIPO, ORIGEM, CXORIGEMDESTINO, LETRASTATUS and
// CODCAIXA), each cell formatted only when it is drawn: a month of ten thousand movements shows at
// once, however long the list.
class TformCaixaMovimento::Modelo final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The fields after the visible ones. With 15 columns they lie at 15 (TIPO), 16 (ORIGEM), 17
    // (CXORIGEMDESTINO), 18 (LETRASTATUS) and 19 (CODCAIXA), in the order filtra appends them to
    // the SELECT.
    static constexpr int Extras = 5;
    // Replaces the whole content. A model reset also drops the view's selection and current row,
    // so filtra sets the cursor again afterwards.
    void troca(QList<QVariantList> linhas)
    {
        beginResetModel();
        m_linhas = std::move(linhas);
        endResetModel();
    }
    // Adds rows at the end and leaves the rows already shown, their selection and the cursor where
    // they are, which is what lets the reading go on while the user works.
    void acrescenta(QList<QVariantList> linhas)
    {
        // An empty list comes when the last page ended exactly at the end of the query; without
        // this return the insertion would announce a last row before its first.
        if (linhas.isEmpty()) return;
        // Both ends are inclusive: with 200 rows held and 1000 arriving, the new ones are 200 to
        // 1199. The call must come before m_linhas changes.
        beginInsertRows({}, int(m_linhas.size()), int(m_linhas.size() + linhas.size() - 1));
        m_linhas += std::move(linhas);
        endInsertRows();
    }
    // A valid parent means a cell, and cells have no children in a flat table.
    int rowCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : int(m_linhas.size()); }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : int(std::size(Colunas)); }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < int(std::size(Colunas))) return QString::fromUtf8(Colunas[secao].titulo);
        return QAbstractTableModel::headerData(secao, o, papel);
    }
    QVariant data(const QModelIndex& i, int papel) const override
    {
        if (!i.isValid() || i.row() >= m_linhas.size()) return {};
        const QVariantList& l = m_linhas[i.row()];
        const int c = i.column();
        switch (papel) {
        case Qt::DisplayRole: {
            const QVariant& v = l[c];
            if (c == 0 || c == 1) return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            if (c == ColValor) return Currency::deTextoOuZero(v.toString()).formatado(2, false);
            // Padded with zeros to at least four digits: 57 shows as 0057, while 12345 stays
            // whole.
            if (c == ColId) return QStringLiteral("%1").arg(v.toInt(), 4, 10, QLatin1Char('0'));
            return v.toString().trimmed();
        }
        case Qt::ForegroundRole:
            // Tested before the direction, so a status beginning with "E" is grey for entries and
            // exits alike.
            if (l[ColStatus].toString().trimmed().startsWith(QLatin1Char('E'))) return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
            // columnCount() is the index of the first field after the visible ones, TIPO.
            return l[columnCount()].toString().trimmed() != QLatin1String("ENTRADA") ? QColor(Qt::red) : QColor(Qt::black);
        case Qt::TextAlignmentRole:
            if (c == ColValor || c == ColId) return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
        }
    }
    // ORIGEM, CXORIGEMDESTINO and NOMECLIFOR of a row, for the footer.
    QStringList rodape(int r) const
    {
        // Row -1, when the grid has no cursor, gives an empty list; atualizaSelecao reads it with
        // value(), which then yields blank texts.
        if (r < 0 || r >= m_linhas.size()) return {};
        const QVariantList& l = m_linhas[r];
        return {l[columnCount() + 1].toString().trimmed(), l[columnCount() + 2].toString().trimmed(), l[ColCliFor].toString().trimmed()};
    }

private:
    QList<QVariantList> m_linhas;
};

// Builds the widgets and connections without reading the accounts or the book. IdFuncionario and
// Inativos are filled in by Abre after construction, so the loading waits for the first show.
TformCaixaMovimento::TformCaixaMovimento(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCaixaMovimento"));
    setWindowTitle(QStringLiteral("Movimento do Caixa"));
    resize(1240, 640);
    auto* raiz = new QVBoxLayout(this);

    // Tool bar.
    auto* barra = new QHBoxLayout;
    btnNovo = CriaBotao(this, "btnNovo", QStringLiteral("&Novo"), [this] { novo(); });
    btnAlterar = CriaBotao(this, "btnAlterar", QStringLiteral("&Alterar"), [this] { altera(); });
    btnExcluir = CriaBotao(this, "btnExcluir", QStringLiteral("&Excluir"), [this] { exclui(); });
    // Has no action here because status needs the place on the screen where the menu opens; the
    // click is connected at the end of the constructor.
    btnStatus = CriaBotao(this, "btnStatus", QStringLiteral("Stat&us"));
    btnHistorico = CriaBotao(this, "btnHistorico", QStringLiteral("Histórico"), [this] { historico(); });
    btnDepositar = CriaBotao(this, "btnDepositar", QStringLiteral("&Depositar"), [this] { deposita(); });
    btnDescontar = CriaBotao(this, "btnDescontar", QStringLiteral("Desc&ontar"), [this] { descontaCheques(); });
    btnPagar = CriaBotao(this, "btnPagar", QStringLiteral("&Pagar"), [this] { paga(); });
    btnTransferir = CriaBotao(this, "btnTransferir", QStringLiteral("Trans&ferir"), [this] { transfere(); });
    btnSaldo = CriaBotao(this, "btnSaldo", QStringLiteral("&Saldo"), [this] { saldo(); });
    btnCheque = CriaBotao(this, "btnCheque", QStringLiteral("C&heque"), [this] { cheque(); });
    btnCCusto = CriaBotao(this, "btnCCusto", QStringLiteral("C. C&usto"), [this] { rateio(); });
    btnAgrupar = CriaBotao(this, "btnAgrupar", QStringLiteral("A&grupar"), [this] { agrupa(); });
    btnLocalizar = CriaBotao(this, "btnLocalizar", QStringLiteral("Localizar"), [this] { localiza(); });
    btnAtualizar = CriaBotao(this, "btnAtualizar", QStringLiteral("Atuali&zar"), [this] {
        // Passing the current movement's id brings the cursor back to it after the new reading.
        if (direito(btnAtualizar)) filtra(linhaAtual().id);
    });
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); });
    // The maker's page of SQL commands, for the profile GE_SQL_PERFIL names.
    btnSQL = CriaBotao(this, "btnSQL", QStringLiteral("SQL"), [] { AbrePaginaSuporte(1); });
    btnSQL->setToolTip(QStringLiteral("Comandos SQL"));
    // Stays hidden until prepara asks MostraBotaoSql.
    btnSQL->hide();
    // The tip is more than a help text: direito passes it to TemAcesso to identify the button, so
    // rewording one changes the right that is looked up. The order matters too, because the loop
    // below deals the buttons out to the two rows by it.
    const std::pair<QPushButton*, const char*> dicas[] = {
        {btnNovo, "Incluir novo lançamento"},     {btnAlterar, "Modificar lançamento"}, {btnExcluir, "Apagar lançamento"},
        {btnStatus, "Mudar Status do Lançamento"}, {btnHistorico, "Visualizar vínculos do lançamento"},
        {btnDepositar, "Efetuar depósitos de Cheques"}, {btnDescontar, "Descontar Cheques"},
        {btnPagar, "Efetuar Pagamentos com Cheques de Terceiros"}, {btnSaldo, "Visualizar Saldos da Conta\\Caixa"},
        {btnAtualizar, "Atualizar Dados do Filtro"}, {btnCheque, "Visualizar Dados do Cheque"},
        {btnCCusto, "Vincular um lançamento ao Plano de Contas"}, {btnAgrupar, "Agrupar Crédito de Cobrança Bancária"},
        {btnLocalizar, "Localizar lançamentos do Caixa"}, {btnTransferir, "Efetuar transferências de Cheques"},
    };
    // Two rows, so the window fits a 1366-pixel screen: the first ends with SQL and Fechar (the
    // print button is put before them), the second takes the rest.
    auto* barra2 = new QHBoxLayout;
    int n = 0;
    // The first eight, btnNovo to btnPagar, go to the upper row and the other seven to the lower
    // one.
    for (const auto& [b, dica] : dicas) {
        b->setToolTip(QString::fromUtf8(dica));
        MarcaBotoesDeDireito({b});
        (n++ < 8 ? barra : barra2)->addWidget(b);
    }
    barra->addStretch();
    barra->addWidget(btnSQL);
    barra->addWidget(btnFechar);
    barra2->addStretch();
    raiz->addLayout(barra);
    raiz->addLayout(barra2);

    // Search bar.
    // The search bar (disabled while a panel is open): account and dates, then the boxes.
    pnBusca = Nomeado(new QWidget(this), "pnBusca");
    auto* linhasBusca = new QVBoxLayout(pnBusca);
    linhasBusca->setContentsMargins(0, 0, 0, 0);
    auto* busca = new QHBoxLayout;
    auto* caixas = new QHBoxLayout;
    linhasBusca->addLayout(busca);
    linhasBusca->addLayout(caixas);
    dblkcbCaixa = lista(pnBusca, "dblkcbCaixa");
    auto* lCaixa = new QLabel(QStringLiteral("Conta/Caixa:"), pnBusca);
    lCaixa->setBuddy(dblkcbCaixa);
    lTipoData = Nomeado(new QLabel(QStringLiteral("Dt.Movto"), pnBusca), "lTipoData");
    eDtIni = campoData(pnBusca, "eDtIni");
    eDtFim = campoData(pnBusca, "eDtFim");
    busca->addWidget(lCaixa);
    busca->addWidget(dblkcbCaixa);
    busca->addWidget(lTipoData);
    busca->addWidget(eDtIni);
    busca->addWidget(new QLabel(QStringLiteral("a"), pnBusca));
    busca->addWidget(eDtFim);
    m_marcas.cria(pnBusca, caixas, QStringLiteral("Não Comp."));
    // These are second names for the boxes m_marcas has just made, not new widgets;
    // m_marcas.aplica reads the very same ones.
    chkEntrada = m_marcas.entrada;
    chkSaida = m_marcas.saida;
    chkCompensado = m_marcas.compensado;
    chkNaoCompensado = m_marcas.naoCompensado;
    chkEstorno = m_marcas.estorno;
    chkTransferido = m_marcas.transferido;
    chkPendente = m_marcas.pendente;
    chkRejeitado = m_marcas.rejeitado;
    caixas->addStretch();
    // At least one direction stays on.
    connect(chkEntrada, &QCheckBox::toggled, this, [this](bool on) {
        // Switching off the last direction switches the other one on. That sends toggled(true) to
        // the other handler, which acts on false alone, so the two do not call each other in a
        // loop.
        if (!on && !chkSaida->isChecked()) chkSaida->setChecked(true);
    });
    connect(chkSaida, &QCheckBox::toggled, this, [this](bool on) {
        if (!on && !chkEntrada->isChecked()) chkEntrada->setChecked(true);
    });
    btnFiltrar = CriaBotao(pnBusca, "btnFiltrar", QStringLiteral("Filtrar"), [this] { filtra(); });
    busca->addWidget(btnFiltrar);
    busca->addStretch();
    raiz->addWidget(pnBusca);
    // activated is sent for a choice made by the user, not for setCurrentIndex. localiza can
    // therefore move the list to another account without setting off a reading here.
    connect(dblkcbCaixa, &QComboBox::activated, this, [this] { ExecutaAcao([this] { escolheConta(), filtra(); }); });

    // Panels (over the grid while open).
    auto painel = [this](const char* nome, const QString& titulo) {
        // A direct child of the window and hidden from the start; abrePainel and fechaPaineis show
        // and hide it.
        auto* p = Nomeado(new QGroupBox(titulo, this), nome);
        p->setMaximumWidth(720);
        p->hide();
        return p;
    };
    auto rodape = [this](QGroupBox* p, QGridLayout* g, int linha, std::function<void()> confirma) {
        auto* b = new QHBoxLayout;
        b->addStretch();
        // "btnConfirmarDeposito" ... after the panel's name.
        const QByteArray sufixo = p->objectName().mid(2).toLatin1();
        // The joined name is a temporary that lives until the end of this statement, which covers
        // the call that receives its pointer.
        b->addWidget(CriaBotao(p, ("btnConfirmar" + sufixo).constData(), QStringLiteral("&Confirmar"), std::move(confirma)));
        b->addWidget(CriaBotao(p, ("btnCancelar" + sufixo).constData(), QStringLiteral("&Cancelar"), [this] { fechaPaineis(); }));
        g->addLayout(b, linha, 0, 1, 2);
    };
    auto linhaPainel = [](QGridLayout* g, int linha, const QString& rotulo, QWidget* w) {
        // The label takes the field's parent, so the field has to be created with the panel as its
        // parent before it comes here.
        auto* l = new QLabel(rotulo, w->parentWidget());
        l->setBuddy(w);
        g->addWidget(l, linha, 0);
        g->addWidget(w, linha, 1);
    };
    {
        pnCompensacao = painel("pnCompensacao", QStringLiteral("Compensação"));
        auto* g = new QGridLayout(pnCompensacao);
        eDtCompensacao = campoData(pnCompensacao, "eDtCompensacao");
        eHistoricoCompensacao = Nomeado(new QLineEdit(pnCompensacao), "eHistoricoCompensacao");
        eHistoricoCompensacao->setMaxLength(50);
        linhaPainel(g, 0, QStringLiteral("Dt.Compensação:"), eDtCompensacao);
        linhaPainel(g, 1, QStringLiteral("Histórico:"), eHistoricoCompensacao);
        rodape(pnCompensacao, g, 2, [this] { confirmaCompensacao(); });
        raiz->addWidget(pnCompensacao);
    }
    {
        pnDeposito = painel("pnDeposito", QStringLiteral("Depósito de Cheques"));
        auto* g = new QGridLayout(pnDeposito);
        eDtDeposito = campoData(pnDeposito, "eDtDeposito");
        cbCaixaDeposito = lista(pnDeposito, "cbCaixaDeposito");
        chkSeparar = Nomeado(new QCheckBox(pnDeposito), "chkSeparar");
        linhaPainel(g, 0, QStringLiteral("Informe a Data do Depósito:"), eDtDeposito);
        linhaPainel(g, 1, QStringLiteral("Depósito na Conta/Caixa:"), cbCaixaDeposito);
        g->addWidget(chkSeparar, 2, 1);
        rodape(pnDeposito, g, 3, [this] { confirmaDeposito(); });
        raiz->addWidget(pnDeposito);
    }
    {
        pnTransferencia = painel("pnTransferencia", QStringLiteral("Transferir Lançamentos para o Caixa Destino"));
        auto* g = new QGridLayout(pnTransferencia);
        eDtTransferencia = campoData(pnTransferencia, "eDtTransferencia");
        cbCaixaDestino = lista(pnTransferencia, "cbCaixaDestino");
        linhaPainel(g, 0, QStringLiteral("Data da Transferência:"), eDtTransferencia);
        linhaPainel(g, 1, QStringLiteral("Caixa Destino:"), cbCaixaDestino);
        rodape(pnTransferencia, g, 2, [this] { confirmaTransferencia(); });
        raiz->addWidget(pnTransferencia);
    }
    {
        pnDesconto = painel("pnDesconto", QStringLiteral("Desconto de Cheques"));
        auto* g = new QGridLayout(pnDesconto);
        eDtDesconto = campoData(pnDesconto, "eDtDesconto");
        cbCaixaDesconto = lista(pnDesconto, "cbCaixaDesconto");
        eJurosDesconto = Nomeado(new QLineEdit(pnDesconto), "eJurosDesconto");   // percent a month
        eJurosDesconto->setMaxLength(6);
        linhaPainel(g, 0, QStringLiteral("Dt.Desconto"), eDtDesconto);
        linhaPainel(g, 1, QStringLiteral("Tx.Juros Mês"), eJurosDesconto);
        linhaPainel(g, 2, QStringLiteral("Desconto na Conta/Caixa"), cbCaixaDesconto);
        g->addWidget(new QLabel(QStringLiteral("O lançamento do desconto leva o valor integral dos cheques. \"Simular\" imprime os juros\n"
                                               "pela tabela do banco da Conta/Caixa escolhida, ou pela taxa informada sem Conta/Caixa."),
                                pnDesconto),
                     3, 0, 1, 2);
        // Written out instead of using rodape, as this panel has a third button and its confirm
        // button reads "Descontar".
        auto* b = new QHBoxLayout;
        b->addStretch();
        b->addWidget(CriaBotao(pnDesconto, "btnSimularDesconto", QStringLiteral("&Simular"), [this] { simulaDesconto(); }));
        b->addWidget(CriaBotao(pnDesconto, "btnConfirmarDesconto", QStringLiteral("&Descontar"), [this] { confirmaDesconto(); }));
        b->addWidget(CriaBotao(pnDesconto, "btnCancelarDesconto", QStringLiteral("&Cancelar"), [this] { fechaPaineis(); }));
        g->addLayout(b, 4, 0, 1, 2);
        raiz->addWidget(pnDesconto);
    }
    {
        pnPagamento = painel("pnPagamento", QStringLiteral("Pagamento com Cheques de Terceiros"));
        auto* g = new QGridLayout(pnPagamento);
        eDtPagamento = campoData(pnPagamento, "eDtPagamento");
        cbCaixaPagamento = lista(pnPagamento, "cbCaixaPagamento");
        eDescricaoPagamento = Nomeado(new QLineEdit(pnPagamento), "eDescricaoPagamento");
        eDescricaoPagamento->setMaxLength(50);
        cbMotivo = lista(pnPagamento, "cbMotivo");
        // confirmaPagamento takes index 0 as a payment and the other entry as a withdrawal or
        // exchange, so the order must stay.
        cbMotivo->addItems({QStringLiteral("Pagamento"), QStringLiteral("Saque/Troca")});
        cbPlanoConta = lista(pnPagamento, "cbPlanoConta");
        cbCentroCusto = lista(pnPagamento, "cbCentroCusto");
        linhaPainel(g, 0, QStringLiteral("Informe Data de Pagamento ou Data da Saída:"), eDtPagamento);
        linhaPainel(g, 1, QStringLiteral("Conta/Caixa:"), cbCaixaPagamento);
        linhaPainel(g, 2, QStringLiteral("Descrição do Pagamento ou Saída do(s) Cheque(s):"), eDescricaoPagamento);
        linhaPainel(g, 3, QStringLiteral("Motivo da Saída do Cheque"), cbMotivo);
        linhaPainel(g, 4, QStringLiteral("Plano de Contas"), cbPlanoConta);
        g->addWidget(CriaBotao(pnPagamento, "btnTodasContas", QStringLiteral("Visualizar todas as Contas"), [this] { todasContas(); }), 4, 2);
        linhaPainel(g, 5, QStringLiteral("Centro de Custo"), cbCentroCusto);
        rodape(pnPagamento, g, 6, [this] { confirmaPagamento(); });
        raiz->addWidget(pnPagamento);
    }

    // The grid.
    dbgMovimento = Nomeado(new QTableView(this), "dbgMovimento");
    // The window owns the model as its parent, and m_modelo is kept to reach troca, acrescenta and
    // rodape.
    m_modelo = new Modelo(this);
    dbgMovimento->setModel(m_modelo);
    for (int i = 0; i < int(std::size(Colunas)); ++i) dbgMovimento->setColumnWidth(i, Colunas[i].largura);
    dbgMovimento->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgMovimento->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each click adds or removes a row without touching the others. The cursor can thus stand on a
    // row that is not selected, a case linhaAtual deals with.
    dbgMovimento->setSelectionMode(QAbstractItemView::MultiSelection);
    dbgMovimento->verticalHeader()->hide();
    dbgMovimento->verticalHeader()->setDefaultSectionSize(20);
    dbgMovimento->setStyleSheet(QStringLiteral("QTableView::item:selected { background: teal; color: white; }"));
    raiz->addWidget(dbgMovimento, 1);
    // Must come after setModel: the view makes a new selection model for each model it is given,
    // and a connection to the former one would go silent.
    connect(dbgMovimento->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { atualizaSelecao(); });
    dbgMovimento->installEventFilter(this);
    connect(dbgMovimento, &QTableView::doubleClicked, this, [this] { ExecutaAcao([this] { altera(); }); });

    // Footer.
    auto* pe = new QGridLayout;
    lCliFor = Nomeado(new QLabel(this), "lCliFor");
    lRotuloOrigemDestino = Nomeado(new QLabel(QStringLiteral("Conta/Caixa Destino"), this), "lRotuloOrigemDestino");
    lCaixaOrigemDestino = Nomeado(new QLabel(this), "lCaixaOrigemDestino");
    lSaldoAnterior = Nomeado(new QLabel(this), "lSaldoAnterior");
    lSaldoAtual = Nomeado(new QLabel(this), "lSaldoAtual");
    eTotalSelecionado = Nomeado(new QLineEdit(this), "eTotalSelecionado");
    eQtdeSelecionado = Nomeado(new QLineEdit(this), "eQtdeSelecionado");
    eTotalSelecionado->setReadOnly(true);
    eQtdeSelecionado->setReadOnly(true);
    eTotalSelecionado->setMaximumWidth(150);
    eQtdeSelecionado->setMaximumWidth(60);
    pe->addWidget(lCliFor, 0, 0);
    pe->addWidget(lRotuloOrigemDestino, 0, 1);
    pe->addWidget(lCaixaOrigemDestino, 0, 2);
    pe->addWidget(lSaldoAnterior, 0, 3);
    pe->addWidget(lSaldoAtual, 0, 4);
    auto* lSel = new QLabel(QStringLiteral("Valores Selecionados"), this);
    lSel->setBuddy(eTotalSelecionado);
    pe->addWidget(lSel, 0, 5);
    pe->addWidget(eTotalSelecionado, 0, 6);
    auto* lQtde = new QLabel(QStringLiteral("Nº Lanç"), this);
    lQtde->setBuddy(eQtdeSelecionado);
    pe->addWidget(lQtde, 0, 7);
    pe->addWidget(eQtdeSelecionado, 0, 8);
    pe->setColumnStretch(4, 1);
    raiz->addLayout(pe);

    criaImpressao(raiz);

    // status ticks these actions by position: 0 Compensado, 1 Não Compensado, 2 Pendente. Keep the
    // order, or change the indices there.
    pmStatus = new QMenu(this);
    pmStatus->setObjectName(QStringLiteral("pmStatus"));
    pmStatus->addAction(QStringLiteral("&Compensado"), this, [this] { ExecutaAcao([this] { compensa(); }); });
    // The letter is the new status handed to descompensa: "N" for not cleared here, "P" for
    // pending in the next entry.
    pmStatus->addAction(QStringLiteral("&Não Compensado"), this, [this] { ExecutaAcao([this] { descompensa(QStringLiteral("N")); }); });
    pmStatus->addAction(QStringLiteral("&Pendente"), this, [this] { ExecutaAcao([this] { descompensa(QStringLiteral("P")); }); });
    // The menu opens at the button's lower left corner, turned into screen coordinates.
    connect(btnStatus, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { status(btnStatus->mapToGlobal(QPoint(0, btnStatus->height()))); }); });
}

TformCaixaMovimento::~TformCaixaMovimento() = default;

bool TformCaixaMovimento::eventFilter(QObject* alvo, QEvent* e)
{
    // "*" on the grid marks the movement as checked.
    if (alvo == dbgMovimento && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->text() == QLatin1String("*")) {
        ExecutaAcao([this] { confere(); });
        // Taken here, so the table does not also treat the character as the start of a search by
        // typing.
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

// Loads the data once, at the first show. The flag is set before prepara runs, so a failure there
// is not repeated each time the window is shown.
void TformCaixaMovimento::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_preparada) return;
    m_preparada = true;
    ExecutaAcao([this] { prepara(); });
}

// The profile's key combination is tried first, then the calculator on F9, then Enter; what is
// left goes to the dialog, Esc among them.
void TformCaixaMovimento::keyPressEvent(QKeyEvent* e)
{
    if (TeclaPerfilBotoes(*e, QStringLiteral("formCaixaMovimento"), this)) return;
    if (e->key() == Qt::Key_F9) {
        AbreFormModal<TformCalculadora>(this);
        return;
    }
    // Enter moves to the next field. Left to QDialog, it would press the default button instead.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Fills the window for the first time. The accounts must be there before escolheConta, and the
// date kind that it sets must be there before filtra. The rights are applied after the reading,
// once the window is complete.
void TformCaixaMovimento::prepara()
{
    const QDate hoje = DataServidor();
    eDtIni->setDate(hoje);
    eDtFim->setDate(hoje);
    carregaContas();
    // The column is hidden but still read, so the indices of the columns after it do not move.
    dbgMovimento->setColumnHidden(ColFluxo, !PegaParametroOuVazio(QStringLiteral("CX_CAIXA_COM_FC")).Ligado());
    const bool saldos = PegaParametroOuVazio(QStringLiteral("CX_SALDO_ANT")).Ligado();
    lSaldoAnterior->setVisible(saldos);
    lSaldoAtual->setVisible(saldos);
    // The box shows the configured limit. The parameter may be written with a comma, which is
    // turned into a point before the conversion: "300,50" is read as 300.50.
    chkSeparar->setText(QStringLiteral("Separar cheques inferiores à R$ ")
                        + Currency::deTextoOuZero(PegaParametroOuVazio(QStringLiteral("CX_CHEQUE_INFERIOR")).Texto().trimmed().replace(
                                                      QLatin1Char(','), QLatin1Char('.')))
                              .formatado(2, false));
    escolheConta();
    filtra();
    AplicaAcessoBotoes(QStringLiteral("formCaixaMovimento"), this);
    DesabilitaBotoesBloqueados(this);
    btnSQL->setVisible(MostraBotaoSql());
}

// Reads the accounts released to this employee, active or inactive according to Inativos. m_contas
// and the list on screen are filled in the same loop, because contaAtual goes from one to the
// other by position.
void TformCaixaMovimento::carregaContas()
{
    m_contas.clear();
    dblkcbCaixa->clear();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DISTINCT CODCAIXA, NOME, CODTIPOCAIXA, DATAPADRAO, DIASANTERIOR, DIASPOSTERIOR "
                                                "FROM VW_CONTACAIXA WHERE ATIVO = ? AND ID_FUNCIONARIO = ? AND ACESSOMOVCAIXA = 'S' ORDER BY NOME"),
                                 {Inativos ? QStringLiteral("N") : QStringLiteral("S"), IdFuncionario});
    while (q.next()) {
        Conta c;
        c.codigo = q.value(0).toInt();
        c.nome = q.value(1).toString().trimmed();
        c.tipo = q.value(2).toInt();
        c.dataPadrao = q.value(3).toString().trimmed();
        // An account with no limit of days gets 999, the same figure exclui uses when no account
        // is chosen.
        c.diasAnterior = q.value(4).isNull() ? 999 : q.value(4).toInt();
        c.diasPosterior = q.value(5).isNull() ? 999 : q.value(5).toInt();
        m_contas << c;
        dblkcbCaixa->addItem(c.nome, c.codigo);
    }
    // These three offer the employee's own accounts, out of the list just read.
    for (QComboBox* cb : {cbCaixaDeposito, cbCaixaPagamento, cbCaixaDesconto}) preencheContas(cb);
    // A cheque or card may go to any active account, released to this employee or not.
    cbCaixaDestino->clear();
    // The blank first entry carries code 0, which confirmaTransferencia refuses as a destination
    // not given.
    cbCaixaDestino->addItem(QString(), 0);
    QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT CODCAIXA, NOME FROM CXA_CAIXA WHERE ATIVO = 'S' ORDER BY NOME"));
    while (d.next()) cbCaixaDestino->addItem(d.value(1).toString().trimmed(), d.value(0).toInt());
}

// Puts a blank entry with code 0 before the accounts, so a panel that resets the list to index 0
// opens with no account chosen and currentData gives 0.
void TformCaixaMovimento::preencheContas(QComboBox* cb) const
{
    cb->clear();
    cb->addItem(QString(), 0);
    for (const Conta& c : m_contas) cb->addItem(c.nome, c.codigo);
}

// Gives a default Conta when the list is empty or has no choice; callers recognise that by a
// codigo of 0. The list must not be sorted or added to apart from m_contas.
TformCaixaMovimento::Conta TformCaixaMovimento::contaAtual() const
{
    const int i = dblkcbCaixa->currentIndex();
    return i >= 0 && i < m_contas.size() ? m_contas[i] : Conta();
}

// Sets the date kind to the account's default and reads nothing itself; filtra has to follow for
// the grid to change.
void TformCaixaMovimento::escolheConta()
{
    const Conta c = contaAtual();
    lTipoData->setText(c.dataPadrao == QLatin1String("V") ? QStringLiteral("Dt.Vencto") : QStringLiteral("Dt.Movto"));
}

// Reads the book again with the account, dates and boxes on screen, and leaves the cursor on the
// movement manter. With 0, or when that movement is not in the result, the cursor goes to the
// first row. The selection is always cleared, so callers that need it must take it before.
void TformCaixaMovimento::filtra(int manter)
{
    const Conta c = contaAtual();
    FiltroLivro f;
    f.codCaixa = c.codigo;
    f.inicio = eDtIni->date();
    f.fim = eDtFim->date();
    // The label is where the date kind is kept: escolheConta and localiza write it and this line
    // reads it. Changing its text in one place alone would silently switch the filter to the
    // movement date.
    f.porVencimento = lTipoData->text() == QLatin1String("Dt.Vencto");
    m_marcas.aplica(f);
    const ComandoLivro cmd = MontaFiltroLivro(f);
    QStringList campos;
    for (const Coluna& k : Colunas) campos << QString::fromLatin1(k.campo);
    // The order is relied on by position: the model's colour and footer use the first three, and
    // leLinhas uses LETRASTATUS and CODCAIXA.
    campos << QStringLiteral("TIPO") << QStringLiteral("ORIGEM") << QStringLiteral("CXORIGEMDESTINO") << QStringLiteral("LETRASTATUS")
           << QStringLiteral("CODCAIXA");
    const QString sql = QStringLiteral("SELECT ") + campos.join(QStringLiteral(", ")) + cmd.de() + QLatin1Char(' ') + OrdemLivro(f.porVencimento);
    // The query stays open in m_leitura after this method ends, and later turns of the event loop
    // fetch the rest from it. Assigning it drops a reading still under way.
    m_leitura = std::make_unique<QSqlQuery>(dmSYS->Executa(sql, cmd.valores));
    // The three lists are indexed by grid row and must be emptied together with the model; a
    // leftover entry would tie the rows to the wrong movements.
    m_ids.clear();
    m_transferidoDe.clear();
    m_valores.clear();
    {
        // Silent while the content is exchanged; atualizaSelecao is called once at the end, with
        // rows and cursor in place.
        const QSignalBlocker bloqueio(dbgMovimento->selectionModel());
        m_modelo->troca({});
    }
    // The first page (and the row to return to, wherever it lies) now; the rest afterwards.
    const int leitura = ++m_leituraAtual;
    // A zero timer lets the window draw and take input before the next page. The number goes along
    // so that a page asked for by an earlier filtering can be told from the present one.
    if (leLinhas(PrimeiraPaginaLivro, manter)) QTimer::singleShot(0, this, [this, leitura] { continuaLeitura(leitura); });
    // -1 when there is no row to return to; the maximum with 0 below makes that the first row.
    const int volta = manter ? int(m_ids.indexOf(manter)) : -1;
    if (volta >= 0 || !m_ids.isEmpty())
        dbgMovimento->selectionModel()->setCurrentIndex(m_modelo->index(std::max(volta, 0), 0), QItemSelectionModel::NoUpdate);
    // The cursor was moved with NoUpdate, which selects nothing, so after this the footer starts
    // with an empty total.
    dbgMovimento->clearSelection();
    atualizaSelecao();
    // A label also counts as not visible while its window is hidden, so the parameter is asked
    // before the balances are skipped.
    if (lSaldoAnterior->isVisible() || PegaParametroOuVazio(QStringLiteral("CX_SALDO_ANT")).Ligado()) {
        const SaldosPeriodo saldos = SaldosDoPeriodo(c.codigo, f.inicio, f.fim, f.porVencimento);
        lSaldoAnterior->setText(QStringLiteral("Saldo Anterior: ") + saldos.anterior.formatado(2));
        lSaldoAtual->setText(QStringLiteral("Saldo Atual: ") + saldos.atual.formatado(2));
    }
    // Leaves the command readable in the main window's memo, when there is one.
    if (formPrincipal && formPrincipal->memo1) formPrincipal->memo1->setPlainText(SqlLegivel(sql, cmd.valores));
    GuardaComandoSql(QStringLiteral("CXA"), QStringLiteral("Filtro Caixa"), sql);
}

// Moves rows from the open query to the model until quantas have been read and the movement ate
// has turned up. With pages of 200 and that movement at row 750, it reads 751 rows at once; if the
// movement is not in the result, it reads to the end. True means the query may still hold rows.
bool TformCaixaMovimento::leLinhas(int quantas, int ate)
{
    if (!m_leitura) return false;
    const int n = int(std::size(Colunas));
    QList<QVariantList> linhas;
    // With nothing to look for, or with the movement already loaded, the count alone ends the
    // loop.
    bool achou = ate <= 0 || m_ids.contains(ate);
    bool mais = true;
    while (int(linhas.size()) < quantas || !achou) {
        if (!m_leitura->next()) {
            mais = false;
            break;
        }
        QVariantList l;
        l.reserve(n + Modelo::Extras);
        for (int i = 0; i < n + Modelo::Extras; ++i) l << m_leitura->value(i);
        // One entry goes into each of the three lists for every row taken, which keeps them level
        // with the model.
        m_ids << l[ColId].toInt();
        achou = achou || m_ids.last() == ate;
        // Field n + 3 is LETRASTATUS and n + 4 is CODCAIXA. For a row with the letter "F" the
        // account is kept, for others 0; linhaAtual passes it on to LeLinhaLivro and
        // linhasSelecionadas uses it to list those rows apart.
        m_transferidoDe << (l[n + 3].toString().trimmed() == QLatin1String("F") ? l[n + 4].toInt() : 0);
        // Kept as Currency so that the total of the selection needs neither the database nor the
        // formatted text.
        m_valores << Currency::deTextoOuZero(l[ColValor].toString());
        linhas << std::move(l);
    }
    {
        const QSignalBlocker bloqueio(dbgMovimento->selectionModel());
        m_modelo->acrescenta(std::move(linhas));
    }
    // Closes the query once it is used up; the null pointer is also what tells continuaLeitura
    // that nothing is left.
    if (!mais) m_leitura.reset();
    return mais;
}

// Reads one package and books the next turn. A book of 2350 rows with no row to return to comes as
// 200, 1000, 1000 and 150, and the window answers in between.
void TformCaixaMovimento::continuaLeitura(int leitura)
{
    // A new filtering in the meantime started a reading of its own.
    if (!m_leitura || leitura != m_leituraAtual) return;
    if (leLinhas(PacoteLivro)) QTimer::singleShot(0, this, [this, leitura] { continuaLeitura(leitura); });
}

// Renews the footer: total and count of the selected rows, then the details of the row under the
// cursor, which need not be one of them. It runs on each change of selection and at the end of
// filtra.
void TformCaixaMovimento::atualizaSelecao()
{
    Currency total;
    const QList<int> sel = Selecionados();
    // The id is turned back into its row to find the value; an id not in the list would add a
    // default Currency.
    for (int id : sel) total += m_valores.value(m_ids.indexOf(id));
    // With nothing selected the fields are blank rather than showing a zero.
    eTotalSelecionado->setText(sel.isEmpty() ? QString() : dinheiro(total));
    eQtdeSelecionado->setText(sel.isEmpty() ? QString() : QString::number(sel.size()));
    const QStringList extra = m_modelo->rodape(dbgMovimento->currentIndex().row());
    // ORIGEM "N" means the other account is where the money came from; any other value, or no row,
    // gives the destination label.
    lRotuloOrigemDestino->setText(extra.value(0) == QLatin1String("N") ? QStringLiteral("Conta/Caixa de Origem") : QStringLiteral("Conta/Caixa Destino"));
    lCaixaOrigemDestino->setText(extra.value(1));
    lCliFor->setText(extra.value(2));
}

// The ids come in ascending order, not in the order of the screen or of the clicks.
QList<int> TformCaixaMovimento::Selecionados() const
{
    QList<int> r;
    for (const QModelIndex& i : dbgMovimento->selectionModel()->selectedRows()) r << m_ids.value(i.row());
    std::sort(r.begin(), r.end());
    return r;
}

int TformCaixaMovimento::selecionados() const { return int(Selecionados().size()); }

// Gives the movement that the single-row operations act on, read through LeLinhaLivro by its id.
// An empty grid gives a LinhaLivro with id 0, which callers have to check for.
LinhaLivro TformCaixaMovimento::linhaAtual() const
{
    // The row under the cursor; with rows selected and the cursor elsewhere, the first selected.
    const QList<int> sel = Selecionados();
    // Without a cursor this is -1, and the condition below then falls back to the selection, if
    // there is one.
    int r = dbgMovimento->currentIndex().row();
    if (!sel.isEmpty() && !dbgMovimento->selectionModel()->isRowSelected(r, QModelIndex()))
        r = dbgMovimento->selectionModel()->selectedRows().first().row();
    const int id = r >= 0 ? m_ids.value(r) : 0;
    return id ? LeLinhaLivro(id, m_transferidoDe.value(r)) : LinhaLivro();
}

// Passes the ids in two lists: all the selected ones, and among them those with an account in
// m_transferidoDe, which LeLinhasLivro gets apart.
QList<LinhaLivro> TformCaixaMovimento::linhasSelecionadas() const
{
    QList<int> ids, transferidos;
    for (const QModelIndex& i : dbgMovimento->selectionModel()->selectedRows()) {
        ids << m_ids.value(i.row());
        if (m_transferidoDe.value(i.row())) transferidos << ids.last();
    }
    return LeLinhasLivro(ids, transferidos, contaAtual().codigo);
}

// The button's tip names the right, so the tip must be set before the first check; the constructor
// does it.
bool TformCaixaMovimento::direito(QPushButton* b) const
{
    return TemAcesso(b, QStringLiteral("formCaixaMovimento"), QStringLiteral("BOTAO"), b->toolTip().trimmed());
}

// Asks the rule by name for the current movement and the number of selected rows. An empty answer
// allows the operation; any other text is shown and stops it. Without a current movement the rule
// receives a null pointer rather than an empty row.
bool TformCaixaMovimento::valida(const QString& regra)
{
    const LinhaLivro l = linhaAtual();
    const QString r = ValidaOperacao(regra, l.id ? &l : nullptr, selecionados());
    if (r.isEmpty()) return true;
    Dialogos::MostraAviso(r);
    return false;
}

// Shows one panel at a time and locks the rest of the window. The grid is locked so that the
// cursor and the selection found at confirmation are those checked when the panel opened.
void TformCaixaMovimento::abrePainel(QGroupBox* p)
{
    fechaPaineis();
    dbgMovimento->setEnabled(false);
    // Direct children only: the panel's own Confirmar and Cancelar are children of the panel and
    // stay enabled.
    for (QPushButton* b : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) b->setEnabled(false);
    pnBusca->setEnabled(false);
    p->show();
    p->setFocus();
}

// Serves Cancelar, the end of an operation and the start of abrePainel, where it hides a panel
// left open.
void TformCaixaMovimento::fechaPaineis()
{
    for (QGroupBox* p : {pnCompensacao, pnDeposito, pnPagamento, pnDesconto, pnTransferencia, pnImprimir, pnTotalizador}) p->hide();
    dbgMovimento->setEnabled(true);
    pnBusca->setEnabled(true);
    for (QPushButton* b : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) b->setEnabled(true);
    // Has to come after the loop, which has just enabled the tool bar buttons regardless of the
    // employee's rights.
    DesabilitaBotoesBloqueados(this);
}

// --- operations --------------------------------------------------------------------------------

void TformCaixaMovimento::novo()
{
    if (!direito(btnNovo)) return;
    const Conta c = contaAtual();
    if (!c.codigo) {
        Dialogos::MostraAviso(QStringLiteral("Para incluir lançamentos é necessário selecionar uma Conta/Caixa!"));
        return;
    }
    // The cursor goes to the movement just typed; if the window was closed without writing one,
    // the id is 0 and the first row is taken.
    filtra(abreLancamento(0, c.codigo, c.nome));
}

// Opens the typing window for a new movement (id 0) or an existing one. Code and name come from
// the caller, since altera passes those of the movement, while the account type and the limits of
// days come from the account chosen in the search bar.
int TformCaixaMovimento::abreLancamento(int id, int codCaixa, const QString& nome)
{
    const Conta c = contaAtual();
    TformCaixaLancamento janela(this);
    janela.IdMovimento = id;
    janela.CodCaixa = codCaixa;
    janela.NomeCaixa = nome;
    janela.TipoCaixa = c.tipo;
    janela.DiasAnterior = c.diasAnterior;
    janela.DiasPosterior = c.diasPosterior;
    janela.IdFuncionario = IdFuncionario;
    Dialogos::Modal(janela);
    return id ? id : janela.Gravado.id;
}

// Opens the discount of duplicatas, for work when edicao is true and for viewing the batch from
// the history otherwise, then reads the book again.
void TformCaixaMovimento::abreDescontoDup(const LinhaLivro& l, bool edicao)
{
    TformCaixaDescontoDup janela(this);
    janela.EdicaoLote = edicao;
    janela.IdFuncionario = IdFuncionario;
    // The row fills the window only if it is such a batch and, for editing, still alive. In other
    // cases the fields are left unset, even if the cursor stands on an ordinary movement.
    if (l.id && l.operacao == OperacaoCaixa::Agrupamento8 && (!edicao || !l.morto())) {
        janela.IdMovimento = l.id;
        janela.CodCaixa = l.codCaixa;
        janela.DataLote = l.dtMovimento;
    }
    Dialogos::Modal(janela);
    filtra(l.id);
}

// True means the movement has links to a settlement and the user has been told; altera and exclui
// then stop.
bool TformCaixaMovimento::deQuitacao(const LinhaLivro& l)
{
    if (ContaVinculos(l) == 0) return false;
    Dialogos::MostraAviso(QStringLiteral("Este Lançamento é proveniente de uma Quitação!\n\nPara mais detalhes use o botão \"Histórico\"."));
    return true;
}

void TformCaixaMovimento::altera()
{
    if (!direito(btnAlterar)) return;
    const LinhaLivro l = linhaAtual();
    // Tested before the rest, because a discount of duplicatas has its own window and does not
    // depend on an account being chosen.
    if (!l.morto() && EhDescontoDuplicatas(l)) {
        abreDescontoDup(l, true);
        return;
    }
    const Conta c = contaAtual();
    if (!c.codigo) {
        Dialogos::MostraAviso(QStringLiteral("Para alterar lançamentos é necessário selecionar uma Conta/Caixa!"));
        return;
    }
    if (!valida(QStringLiteral("ALTERAR"))) return;
    // The movement's present date must lie within the account's limits of days back and ahead; the
    // text returned is the reason for a refusal.
    const QString data = ValidaDataConta(l.dtMovimento, c.diasAnterior, c.diasPosterior);
    if (!data.isEmpty()) {
        Dialogos::MostraAviso(data);
        return;
    }
    if (deQuitacao(l)) return;
    filtra(abreLancamento(l.id, l.codCaixa, l.nomeCaixa));
}

void TformCaixaMovimento::exclui()
{
    if (!direito(btnExcluir)) return;
    const LinhaLivro l = linhaAtual();
    // A discount of duplicatas is confirmed and deleted on this branch, apart from the
    // ALTERAR-style checks below; the book is read again whatever the answer.
    if (!l.morto() && EhDescontoDuplicatas(l)) {
        if (Dialogos::Confirma(QStringLiteral("Excluir Desconto de duplicatas?"))) ExcluiLancamento(l.id, IdFuncionario);
        filtra(l.id);
        return;
    }
    if (!valida(QStringLiteral("EXCLUIR")) || deQuitacao(l)) return;
    const Conta c = contaAtual();
    // Without a chosen account there are no limits to take, so 999 days are allowed on each side.
    const QString data = ValidaDataConta(l.dtMovimento, c.codigo ? c.diasAnterior : 999, c.codigo ? c.diasPosterior : 999);
    if (!data.isEmpty()) {
        Dialogos::MostraAviso(data);
        return;
    }
    // Decides only the wording of the question. Operations 7 and 8 speak of cards, and 4, 5 and 6
    // speak of cheques when the movement is one; the deletion below is the same call for all.
    const bool cheque = l.especie == QLatin1String("CHEQUE");
    QString pergunta = QStringLiteral("Deseja excluir o Lançamento?");
    if (l.operacao == 7 || l.operacao == 8)
        pergunta = QStringLiteral("Deseja excluir este Agrupamento?\n\nOs cartões vinculados a ele retornarão\nautomaticamente!\n\n"
                                  "Para ver os cartões vinculados clique no botão \"histórico\".");
    else if ((l.operacao == 4 || l.operacao == 5 || l.operacao == 6) && cheque)
        pergunta = QStringLiteral("Deseja excluir este Agrupamento?\n\nOs cheques vinculados a ele retornarão\nautomaticamente!\n\n"
                                  "Para ver os cheques vinculados clique no botão \"histórico\".");
    if (!Dialogos::Confirma(pergunta)) return;
    try {
        ExcluiLancamento(l.id, IdFuncionario);
    } catch (const RecusaCaixa& r) {
        mostra(r);
    }
    filtra(l.id);
}

void TformCaixaMovimento::status(const QPoint& onde)
{
    if (!direito(btnStatus) || !valida(QStringLiteral("STATUS"))) return;
    const QList<LinhaLivro> sel = linhasSelecionadas();
    // The selected rows are checked as a set, because the new status will be applied to them
    // together.
    const QString igual = ValidaSelecao(QStringLiteral("TODOS"), sel);
    if (!igual.isEmpty()) {
        Dialogos::MostraAviso(igual);
        return;
    }
    const LinhaLivro l = linhaAtual();
    // A pending movement can be accepted here and nothing else, so the menu does not open for it.
    // The acceptance covers all the selected rows, not just the current one.
    if (l.status == QLatin1String("PENDENTE")) {
        if (Dialogos::Confirma(QStringLiteral("Aceitar o Lançamento?"))) {
            try {
                AceitaLancamentos(Selecionados());
            } catch (const RecusaCaixa& r) {
                mostra(r);
            }
            filtra(l.id);
        } else {
            Dialogos::Mensagem(QStringLiteral("Há duas formas de rejeitar definitivamente o lançamento:\n\n1) Através da opção \"Excluir\"\n\n"
                                              "2) Transferindo-o de volta para o caixa de origem, caso o lançamento\n   estiver vinculado à uma baixa"));
        }
        return;
    }
    if (l.codFormaPagamento == 1) {
        Dialogos::MostraAviso(QStringLiteral("Operação não válida para \"DINHEIRO\"!"));
        return;
    }
    const QList<QAction*> acoes = pmStatus->actions();
    // Made checkable so that the present status shows a tick; the three lines below set every tick
    // again, as the menu is reused.
    for (QAction* a : acoes) a->setCheckable(true);
    acoes[0]->setChecked(l.status == QLatin1String("COMPENSADO"));
    acoes[1]->setChecked(l.status == QLatin1String("NAO COMPENSADO"));
    acoes[2]->setChecked(l.status == QLatin1String("PENDENTE"));
    // popup returns at once. The chosen action runs later through its own ExecutaAcao and takes
    // the current row and the selection again.
    pmStatus->popup(onde);
}

void TformCaixaMovimento::compensa()
{
    const LinhaLivro l = linhaAtual();
    if (l.status == QLatin1String("COMPENSADO")) {
        Dialogos::MostraAviso(QStringLiteral("Lançamento já compensado!"));
        return;
    }
    // Set afresh at each opening and kept until confirmaCompensacao reads it; a value left from an
    // earlier group would otherwise widen the next clearing.
    m_modoGrupo = false;
    if (l.operacao == 4 || l.operacao == 5 || l.operacao == 6) {
        if (!Dialogos::Confirma(QStringLiteral("Deseja Compensar todos os cheques envolvidos neste Lançamento?"))) return;
        m_modoGrupo = true;
    }
    eHistoricoCompensacao->clear();
    // In an account of type 2, a bank, no history is asked. The disabled field is also the sign by
    // which confirmaCompensacao skips the demand for a text.
    eHistoricoCompensacao->setEnabled(contaAtual().tipo != 2);
    eDtCompensacao->setDate(DataServidor());
    abrePainel(pnCompensacao);
}

void TformCaixaMovimento::confirmaCompensacao()
{
    const QDate d = eDtCompensacao->date();
    if (dataFutura(d)) return;
    if (eHistoricoCompensacao->isEnabled() && eHistoricoCompensacao->text().trimmed().isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Informe o histórico da Baixa do Cheque!"));
        eHistoricoCompensacao->setFocus();
        return;
    }
    const LinhaLivro l = linhaAtual();
    const QString historico = eHistoricoCompensacao->isEnabled() ? eHistoricoCompensacao->text().trimmed().toUpper() : QString();
    try {
        // A group goes by its own id alone and the flag asks for the cheques within it; otherwise
        // the ids of all the selected rows are sent.
        CompensaLancamentos(m_modoGrupo ? QList<int>{l.id} : Selecionados(), d, historico, m_modoGrupo, contaAtual().tipo == 2);
    } catch (const RecusaCaixa& r) {
        mostra(r);
    }
    // Closes after a refusal as well, unlike the panels for deposit, discount, payment and
    // transfer.
    fechaPaineis();
    filtra(l.id);
}

// Takes the movements back to "N" or "P". The group question belongs to "N"; with "P" the selected
// rows go one by one, even when the current one is a group.
void TformCaixaMovimento::descompensa(const QString& letra)
{
    const LinhaLivro l = linhaAtual();
    if (letra == QLatin1String("N") && l.status == QLatin1String("NAO COMPENSADO")) {
        Dialogos::MostraAviso(QStringLiteral("Este lançamento já tem o Status \"Não compensado\"!"));
        return;
    }
    bool grupo = false;
    if (letra == QLatin1String("N") && (l.operacao == 4 || l.operacao == 5 || l.operacao == 6)) {
        if (!Dialogos::Confirma(QStringLiteral("Deseja \"Descompensar\" todos os cheques envolvidos neste Lançamento?"))) return;
        grupo = true;
    }
    try {
        // As in the clearing, a group is sent by the id of the current movement and the rest by
        // the selection.
        MudaStatusLancamentos(grupo ? QList<int>{l.id} : Selecionados(), letra, grupo, contaAtual().tipo == 2);
    } catch (const RecusaCaixa& r) {
        mostra(r);
    }
    filtra(l.id);
}

namespace {

bool caixaAcessorio(int codCaixa)
{
    const int acessorio = PegaParametroInteiro(QStringLiteral("CX_ACESSORIO"));
    // A parameter of zero or less means that no such account is configured, and nothing is barred.
    // True tells the caller to stop, after the warning.
    if (acessorio <= 0 || acessorio != codCaixa) return false;
    Dialogos::MostraAviso(QStringLiteral("Função inválida para o caixa Acessório"));
    return true;
}

} // namespace

void TformCaixaMovimento::deposita()
{
    // The checks run from left to right and stop at the first refusal, so the user gets one
    // message at most.
    if (caixaAcessorio(contaAtual().codigo) || !direito(btnDepositar) || !valida(QStringLiteral("DEPOSITO"))) return;
    const QString s = ValidaSelecao(QStringLiteral("CHEQUE"), linhasSelecionadas());
    if (!s.isEmpty()) {
        Dialogos::MostraAviso(s);
        return;
    }
    cbCaixaDeposito->setCurrentIndex(0);
    chkSeparar->setChecked(false);
    // The workstation's date, the same clock by which dataFutura judges the field at confirmation.
    eDtDeposito->setDate(QDate::currentDate());
    abrePainel(pnDeposito);
}

// Gathers the panel into an Agrupamento with the rule "DEPOSITO" and sends it with the selected
// rows. After a refusal the panel stays open with what was typed, so the user can correct it and
// confirm again.
void TformCaixaMovimento::confirmaDeposito()
{
    if (dataFutura(eDtDeposito->date())) return;
    Agrupamento a;
    a.regra = QStringLiteral("DEPOSITO");
    a.codCaixa = cbCaixaDeposito->currentData().toInt();
    a.data = eDtDeposito->date();
    a.separar = chkSeparar->isChecked();
    a.idFuncionario = IdFuncionario;
    try {
        GeraAgrupamento(a, Selecionados());
    } catch (const RecusaCaixa& r) {
        mostra(r);
        return;
    }
    fechaPaineis();
    filtra();
}

void TformCaixaMovimento::descontaCheques()
{
    if (caixaAcessorio(contaAtual().codigo) || !direito(btnDescontar)) return;
    const LinhaLivro l = linhaAtual();
    // 2 stands for duplicatas, 1 for cheques. The question is skipped when the only selected row
    // is a living batch of operation Agrupamento8, which can only mean that batch.
    int escolha = 2;
    if (!(l.id && l.operacao == OperacaoCaixa::Agrupamento8 && !l.morto() && selecionados() == 1))
        escolha = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Desconto:"), QStringLiteral("CHEQUES"),
                                     QStringLiteral("DUPLICATAS"), QStringLiteral("*"));
    // The answer 0 leaves the book as it is.
    if (escolha == 0) return;
    if (escolha == 2) {
        // Without the document type the discount window is not opened at all.
        if (PegaParametroInteiro(QStringLiteral("CO_DOC_DESC_DUP")) <= 0) {
            Dialogos::MostraErro(QStringLiteral("Configure o parâmetro 804 em Contas, Configurações:\n\"Tipo de Documento para Desconto de Duplicatas\""));
            return;
        }
        abreDescontoDup(l, true);
        return;
    }
    if (!valida(QStringLiteral("DESCONTO"))) return;
    const QString s = ValidaSelecao(QStringLiteral("CHEQUE"), linhasSelecionadas());
    if (!s.isEmpty()) {
        Dialogos::MostraAviso(s);
        return;
    }
    cbCaixaDesconto->setCurrentIndex(0);
    eDtDesconto->setDate(DataServidor());
    eJurosDesconto->setText(QStringLiteral("0,00"));
    abrePainel(pnDesconto);
}

// The interest typed in the panel is not part of what is sent: the movement takes the full value
// of the cheques, and the rate serves the simulation.
void TformCaixaMovimento::confirmaDesconto()
{
    Agrupamento a;
    a.regra = QStringLiteral("DESCONTOCHQ");
    a.codCaixa = cbCaixaDesconto->currentData().toInt();
    a.data = eDtDesconto->date();
    a.idFuncionario = IdFuncionario;
    try {
        GeraAgrupamento(a, Selecionados());
    } catch (const RecusaCaixa& r) {
        mostra(r);
        return;
    }
    fechaPaineis();
    filtra();
}

// Prints a preview for the selected cheques and leaves the panel open, so the discount can still
// be confirmed or tried with other terms.
void TformCaixaMovimento::simulaDesconto()
{
    const QDate data = eDtDesconto->date();
    const int conta = cbCaixaDesconto->currentData().toInt();
    const QList<ChequeDescontoSimulado> cheques =
        SimulaDesconto(Selecionados(), data, conta, Currency::deTextoOuZero(eJurosDesconto->text().trimmed()));
    // The date is printed in any case, the account's name only when one is chosen.
    const QString legenda = QStringLiteral("Dt.Desconto: ") + data.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" - ")
                            + (conta > 0 ? cbCaixaDesconto->currentText() : QString());
    Relatorio::Saida::previa(ImpressaoCaixa::DescontoCheques(cheques, legenda), QStringLiteral("Desconto de Cheques"));
}

void TformCaixaMovimento::paga()
{
    if (caixaAcessorio(contaAtual().codigo) || !direito(btnPagar) || !valida(QStringLiteral("PAGAR"))) return;
    const QString s = ValidaSelecao(QStringLiteral("CHEQUE"), linhasSelecionadas());
    if (!s.isEmpty()) {
        Dialogos::MostraAviso(s);
        return;
    }
    // Analytic expense accounts and analytic cost centres; the cost centre proposes the default.
    cbPlanoConta->clear();
    // The lists are filled again at each opening, which takes back the wider plan list that
    // todasContas may have left.
    cbPlanoConta->addItem(QString(), 0);
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA WHERE NIVEL = 'A' AND TIPO = 'D' AND "
                                                "COALESCE(ATIVO, 'S') = 'S' ORDER BY NOME"));
    while (p.next()) cbPlanoConta->addItem(p.value(1).toString().trimmed(), p.value(0).toInt());
    cbCentroCusto->clear();
    cbCentroCusto->addItem(QString(), 0);
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO WHERE NIVEL = 'A' AND COALESCE(ATIVO, 'S') = 'S' "
                                                "ORDER BY NOME"));
    while (c.next()) cbCentroCusto->addItem(c.value(1).toString().trimmed(), c.value(0).toInt());
    // findData gives -1 when the configured cost centre is not among those listed; the maximum
    // turns that into the blank entry.
    cbCentroCusto->setCurrentIndex(std::max(0, cbCentroCusto->findData(PegaParametroInteiro(QStringLiteral("CO_CC_PARAO")))));
    cbCaixaPagamento->setCurrentIndex(0);
    eDescricaoPagamento->clear();
    cbMotivo->setCurrentIndex(0);
    eDtPagamento->setDate(DataServidor());
    abrePainel(pnPagamento);
}

void TformCaixaMovimento::todasContas()
{
    // Every active account of the plan, by its plan code.
    const int atual = cbPlanoConta->currentData().toInt();
    // Emptying the list loses the choice, which is why its code was taken first and is looked up
    // again at the end.
    cbPlanoConta->clear();
    cbPlanoConta->addItem(QString(), 0);
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT CODPLANOCONTA, PLANO, NOME FROM GER_PLANOCONTA WHERE COALESCE(ATIVO, 'S') = 'S' "
                                                "ORDER BY PLANO, NOME"));
    while (p.next()) {
        const QString plano = p.value(1).toString().trimmed();
        // Entries show the plan code, or the name for an account without one; the value behind
        // them is the account's code in both cases.
        cbPlanoConta->addItem(plano.isEmpty() ? p.value(2).toString().trimmed() : plano, p.value(0).toInt());
    }
    cbPlanoConta->setCurrentIndex(std::max(0, cbPlanoConta->findData(atual)));
}

void TformCaixaMovimento::confirmaPagamento()
{
    if (dataFutura(eDtPagamento->date())) return;
    Agrupamento a;
    a.regra = QStringLiteral("PAGAR");
    a.codCaixa = cbCaixaPagamento->currentData().toInt();
    a.data = eDtPagamento->date();
    a.descricao = eDescricaoPagamento->text().trimmed();
    // Index 0 is "Pagamento"; "Saque/Troca" gives false.
    a.pagamento = cbMotivo->currentIndex() == 0;
    a.codPlanoConta = cbPlanoConta->currentData().toInt();
    a.codCentroCusto = cbCentroCusto->currentData().toInt();
    a.idFuncionario = IdFuncionario;
    try {
        GeraAgrupamento(a, Selecionados());
    } catch (const RecusaCaixa& r) {
        // Besides the message, the cursor goes to where the correction is likely: the account list
        // if none was chosen, otherwise the description. The panel stays open.
        mostra(r);
        (a.codCaixa > 0 ? static_cast<QWidget*>(eDescricaoPagamento) : cbCaixaPagamento)->setFocus();
        return;
    }
    fechaPaineis();
    filtra();
}

void TformCaixaMovimento::transfere()
{
    if (caixaAcessorio(contaAtual().codigo) || !direito(btnTransferir)) return;
    const int tipo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Transferência:"), QStringLiteral("Cheque"),
                                        QStringLiteral("Cartão"), QStringLiteral("*"));
    if (tipo == 0) return;
    // The kind just answered must match the selected rows: 1 asks for cheques, the other answer
    // for cards.
    const QString s = ValidaSelecao(tipo == 1 ? QStringLiteral("CHEQUE") : QStringLiteral("CARTAO"), linhasSelecionadas());
    if (!s.isEmpty()) {
        Dialogos::MostraAviso(s);
        return;
    }
    if (!valida(QStringLiteral("TRANSFERIR"))) return;
    cbCaixaDestino->setCurrentIndex(0);
    eDtTransferencia->setDate(DataServidor());
    abrePainel(pnTransferencia);
}

void TformCaixaMovimento::confirmaTransferencia()
{
    if (dataFutura(eDtTransferencia->date())) return;
    const int destino = cbCaixaDestino->currentData().toInt();
    QString recusa;
    // The blank entry has code 0. The second test keeps a movement from being sent to the account
    // it is already in.
    if (destino <= 0) recusa = QStringLiteral("Informe o Caixa Destino!");
    else if (destino == linhaAtual().codCaixa) recusa = QStringLiteral("Caixa Destino é o mesmo da Origem!");
    if (!recusa.isEmpty()) {
        Dialogos::MostraAviso(recusa);
        cbCaixaDestino->setFocus();
        return;
    }
    try {
        TransfereLancamentos(Selecionados(), contaAtual().codigo, destino, eDtTransferencia->date());
    } catch (const RecusaCaixa& r) {
        mostra(r);
        // The panel stays open after a refusal, so another destination or date can be tried on the
        // same selection.
        return;
    }
    fechaPaineis();
    filtra();
}

// Opens what is linked to the current movement, in one of three windows: the batch of duplicatas,
// the cheques or cards of a group, or the instalments it settled.
void TformCaixaMovimento::historico()
{
    if (!direito(btnHistorico) || !valida(QStringLiteral("HISTORICO"))) return;
    const LinhaLivro l = linhaAtual();
    if (EhDescontoDuplicatas(l)) {
        abreDescontoDup(l, false);
        return;
    }
    // Operations 7 and 8 are groups as they stand; 4, 5 and 6 count as one only when the movement
    // is a cheque. This is the same division exclui makes for its question.
    const bool grupo = l.operacao == 7 || l.operacao == 8
                       || ((l.operacao == 4 || l.operacao == 5 || l.operacao == 6) && l.especie == QLatin1String("CHEQUE"));
    if (!grupo) {
        // The instalments the movement settled.
        if (ContaVinculos(l) > 0) {
            TformCaixaHistorico janela(this);
            janela.Linha = l;
            Dialogos::Modal(janela);
        }
        // A movement with no links opens nothing.
        return;
    }
    TformChequeVinculado janela(this);
    janela.IdGrupo = l.id;
    Dialogos::Modal(janela);
    // The book is read again only if the window changed something, which saves the reading and
    // keeps the selection.
    if (janela.Alterou) filtra(l.id);
}

void TformCaixaMovimento::saldo()
{
    if (!direito(btnSaldo)) return;
    TformCaixaSaldo janela(this);
    janela.CodCaixa = contaAtual().codigo;
    Dialogos::Modal(janela);
}

// Marks the current movement as checked, called by "*" on the grid. Without the right it returns
// silently, as there is no button to explain.
void TformCaixaMovimento::confere()
{
    // The mark is kept by those who may edit the profiles.
    if (StatusAcesso(sessao().CodPerfil, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil")) == 1) return;
    const LinhaLivro l = linhaAtual();
    if (!l.id) return;
    MarcaConferido(l.id);
    // The mark is a column of the grid, so the book is read again to show it, with the cursor kept
    // on the same movement.
    filtra(l.id);
}

void TformCaixaMovimento::cheque()
{
    if (!direito(btnCheque) || !valida(QStringLiteral("CHEQUE"))) return;
    const LinhaLivro l = linhaAtual();
    // The rule let the movement through but there is no cheque record to open.
    if (l.idCheque <= 0) return;
    if (l.tipoCheque == QLatin1String("T")) {
        Dialogos::Mensagem(QStringLiteral("Pagamento efetuado com \"Cheque de Terceiros\"!\n\nConsulte pelo botão \"Histórico\"!"));
        return;
    }
    TformCaixaCheque janela(this);
    janela.OrigemCheque = QStringLiteral("CAIXA");
    janela.IdCheque = l.idCheque;
    // The cheque can be viewed but not changed when the movement has links or is an entry.
    janela.SomenteLeitura = ContaVinculos(l) > 0 || l.operacao == OperacaoCaixa::Entrada;
    Dialogos::Modal(janela);
    filtra(l.id);
}

void TformCaixaMovimento::rateio()
{
    if (!direito(btnCCusto) || !valida(QStringLiteral("CCUSTO"))) return;
    const LinhaLivro l = linhaAtual();
    // The split is open to plain entries and exits, to batches of operation Agrupamento8, and to
    // payments with third-party cheques that have an idOrigemDestino. Others end here without a
    // message.
    const bool proprio = l.operacao == OperacaoCaixa::Entrada || l.operacao == OperacaoCaixa::Saida || l.operacao == OperacaoCaixa::Agrupamento8
                         || (l.operacao == OperacaoCaixa::PagamentoTerceiros && l.idOrigemDestino > 0);
    if (!proprio) return;
    DataSet* ds = dmCXA->cdsCaixaPCCC2;
    // Closed first, so that the Open below runs with the new ID and not with rows left from
    // another movement.
    ds->Close();
    ds->setParametro(QStringLiteral("ID"), l.id);
    // Holds the movement's id for as long as the grid is open and goes back to 0 when it closes.
    ds->Tag = l.id;
    // Both are opened ahead of the split itself and stay open while the grid is in use; they are
    // closed after it.
    dmCXA->cdsCentros->Open();
    dmCXA->cdsPlanos->Open();
    ds->Open();
    ds->FieldByName(QStringLiteral("PERCENTUAL")).setDisplayLabel(QStringLiteral("Percentual"));
    ds->FieldByName(QStringLiteral("VALOR")).setDisplayLabel(QStringLiteral("Valor"));
    AbreCadGrid(QStringLiteral("Centro de Custo por Conta"), ds);
    ds->Close();
    ds->Tag = 0;
    dmCXA->cdsCentros->Close();
    dmCXA->cdsPlanos->Close();
}

void TformCaixaMovimento::agrupa()
{
    const Conta c = contaAtual();
    if (caixaAcessorio(c.codigo) || !direito(btnAgrupar)) return;
    const int b = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Agrupar lançamentos:"), QStringLiteral("Cob.Bancária"),
                                     QStringLiteral("Cartão Crédito"), QStringLiteral("Cartão Débito"));
    if (b == 0) return;
    // 1 groups bank collection, 2 credit card and the remaining answer debit card; the rule's name
    // goes to the check and to the grouping alike.
    const QString regra = b == 1 ? QStringLiteral("AGRUPAR") : b == 2 ? QStringLiteral("AGRUPAR_CARTAO_CRD") : QStringLiteral("AGRUPAR_CARTAO_DEB");
    const QList<LinhaLivro> sel = linhasSelecionadas();
    const LinhaLivro l = linhaAtual();
    QString recusa;
    // The first reason found wins. ValidaAgrupamento comes last, so it is asked only with two or
    // more rows, in an account of type 2, and with a current movement that is not itself a group.
    if (sel.isEmpty()) recusa = QStringLiteral("Não há lançamento selecionado!");
    else if (c.tipo != 2) recusa = QStringLiteral("Esta funçao agrupa crédito de cobrança!\n\nÉ preciso que a Conta/Caixa seja um Banco!");
    else if (sel.size() == 1) recusa = QStringLiteral("Para agrupar é necessário selecionar mais de um lançamento!");
    else if (l.operacao == 7 || l.operacao == 8) recusa = QStringLiteral("Este lançamento já é um Agrupamento!");
    else recusa = ValidaAgrupamento(regra, sel);
    if (!recusa.isEmpty()) {
        Dialogos::MostraAviso(recusa);
        return;
    }
    Agrupamento a;
    a.regra = regra;
    a.codCaixa = c.codigo;
    // The group takes the date of the current movement, not today's.
    a.data = l.dtMovimento;
    a.idFuncionario = IdFuncionario;
    try {
        GeraAgrupamento(a, Selecionados());
    } catch (const RecusaCaixa& r) {
        mostra(r);
    }
    filtra();
}

void TformCaixaMovimento::localiza()
{
    if (!direito(btnLocalizar)) return;
    TformCaixaLocalizar janela(this);
    // The search covers every account in the book's list, not just the chosen one.
    for (const Conta& c : m_contas) janela.Contas << c.codigo;
    if (Dialogos::Modal(janela) != QDialog::Accepted || janela.IdEscolhido <= 0) return;
    // The book goes to the movement's account and date.
    dblkcbCaixa->setCurrentIndex(std::max(0, dblkcbCaixa->findData(janela.CaixaEscolhido)));
    // This writes the account's default date kind; the next line replaces it with the kind used in
    // the search. In the opposite order the date chosen could be looked for in the wrong column.
    escolheConta();
    lTipoData->setText(janela.TipoData == 1 ? QStringLiteral("Dt.Vencto") : QStringLiteral("Dt.Movto"));
    eDtIni->setDate(janela.DataEscolhida);
    eDtFim->setDate(janela.DataEscolhida);
    // The book's own boxes still apply. A movement found in a state that is unticked here, such as
    // "Estorno/Exclusão" at the start, is not listed, and the cursor goes to the first row.
    filtra(janela.IdEscolhido);
}

// --- from the main menu ------------------------------------------------------------------------

void TformCaixaMovimento::Abre(QWidget* dono, bool inativos)
{
    // The menu asked its password: the employee who typed it filters the accounts.
    const int funcionario = sessao().TagFuncionario;
    // Nobody identified by the password means there is no one to open the book for.
    if (funcionario == 0) return;
    // This user is not an employee with accounts released to them, so the message explains how to
    // make the menu ask for a password.
    if (funcionario == UsuarioMestre) {
        Dialogos::MostraAviso(QStringLiteral("O menu \"Movimento de Caixa\" tem que estar configurado\npara \"Pedir Senha\", para que as contas/caixas "
                                             "sejam filtradas\nde acordo com o funcionário!") +
                              ComoConfigurarMenuPedirSenha());
        return;
    }
    // The same conditions as in carregaContas, tested beforehand so that the window is not opened
    // on an empty list of accounts.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM VW_CONTACAIXA WHERE ATIVO = ? AND ID_FUNCIONARIO = ? AND ACESSOMOVCAIXA = 'S'"),
                                 {inativos ? QStringLiteral("N") : QStringLiteral("S"), funcionario});
    if (!q.next() || q.value(0).toInt() == 0) {
        Dialogos::MostraAviso(QStringLiteral("Não há nenhuma Conta/Caixa liberada para esta Senha de Usuário!"));
        return;
    }
    TformCaixaMovimento janela(dono);
    // Both must be set before Modal shows the window, since the first show already reads the
    // accounts with them.
    janela.IdFuncionario = funcionario;
    janela.Inativos = inativos;
    Dialogos::Modal(janela);
}

namespace {

// Runs while the program's static objects are being set up and enters the menu items before the
// main window needs them. The bool has no use of its own; it gives the initialiser something to
// fill.
const bool menus = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Caixa"), QStringLiteral("Movimento de Caixa")}, QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa"),
                             [] { ExecutaAcao([] { TformCaixaMovimento::Abre(formPrincipal, false); }); }, {}, {},
                             QStringLiteral("actMovimentoCaixaExecute")});
    MenuPrincipal::Registra({{QStringLiteral("&Caixa"), QStringLiteral("Movimento de Caixa (Inativos)")}, QStringLiteral("Caixa"),
                             QStringLiteral("Movimento de Caixa (Inativos)"),
                             [] { ExecutaAcao([] { TformCaixaMovimento::Abre(formPrincipal, true); }); }, {}, {},
                             QStringLiteral("actMovimentoCaixaInativoExecute")});
    MenuPrincipal::Registra({{QStringLiteral("&Caixa"), QStringLiteral("Saldo Caixa")}, QStringLiteral("Caixa"), QStringLiteral("Saldo Caixa"),
                             [] {
                                 // Opened from the menu there is no account to propose, so
                                 // CodCaixa keeps its default, unlike in saldo.
                                 TformCaixaSaldo janela(formPrincipal);
                                 Dialogos::Modal(janela);
                             },
                             {}, {}, QStringLiteral("actSaldoCaixaExecute")});
    return true;
}();

} // namespace
