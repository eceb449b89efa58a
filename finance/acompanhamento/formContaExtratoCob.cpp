/*
 * Runs the window where a lot of collection statements is filled, tuned and printed. carrega reads
 * the lot into the upper grid by customer, and carregaContas follows with the accounts of the
 * current row in the lower one. m_clientes and m_contas keep the ids in the same order as the
 * rows, and clienteAtual and contasAtuais answer from them. The buttons hand those ids to
 * ExtratoCobranca, which works on the lot, and after a change carrega runs again so that grids and
 * id lists stay in step. Long jobs report through progresso while they run.
 */
#include "finance/acompanhamento/formContaExtratoCob.h"

#include "finance/acompanhamento/ComponentesCobranca.h"
#include "finance/acompanhamento/ExtratoCobranca.h"
#include "finance/acompanhamento/formContaCartaCob.h"
#include "finance/formContaCadastro.h"
#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/formPrincipal.h"
#include "framework/formRelVideo.h"
#include "platform/core/Formatacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/clientes/dmCLF.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

// Makes the widgets first, then the layouts and the connections, and loads the lot last, because
// carrega writes to both grids and needs them to exist. The widgets have the dialog or one of its
// panels as parent, so Qt's parent ownership deletes them with the window.
TformContaExtratoCob::TformContaExtratoCob(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formContaExtratoCob"));
    setWindowTitle(QStringLiteral("Lote de Emissão de Extrato de Cobrança"));
    edDe = ComponentesCobranca::CampoData(this, "edDe");
    edAte = ComponentesCobranca::CampoData(this, "edAte");
    btnFiltrar = ComponentesCobranca::Botao(this, "btnFiltrar", QStringLiteral("..."), QStringLiteral("Incluir no lote as contas do período"));
    edCliente = Nomeado(new QLineEdit(this), "edCliente");
    m_cliente = std::make_unique<ComponentesCobranca::CampoCliente>(edCliente);
    btnAdicionar = ComponentesCobranca::Botao(this, "btnAdicionar", QStringLiteral("&Adicionar"));
    auto* topo = new QHBoxLayout;
    auto* rotDe = new QLabel(QStringLiteral("Dt.Vencimento:"), this);
    rotDe->setBuddy(edDe);
    topo->addWidget(rotDe);
    topo->addWidget(edDe);
    topo->addWidget(new QLabel(QStringLiteral("à"), this));
    topo->addWidget(edAte);
    topo->addWidget(btnFiltrar);
    auto* rotCli = new QLabel(QStringLiteral("Cliente:"), this);
    rotCli->setBuddy(edCliente);
    topo->addSpacing(20);
    topo->addWidget(rotCli);
    topo->addWidget(edCliente, 1);
    topo->addWidget(btnAdicionar);

    // The column order is shared with two other places: the list of texts in carrega, where index
    // 2 is the balance aligned to the right, and btnSPCClick, which reads column 9. Inserting a
    // column before either one means changing these places together.
    dbgLote = ComponentesCobranca::Grade(this, "dbgLote",
                           {QStringLiteral("Cód."), QStringLiteral("Nome do Cliente"), QStringLiteral("Saldo Devedor"), QStringLiteral("Classificação"),
                            QStringLiteral("Últ.Pagto"), QStringLiteral("Dt.Ign.Cob."), QStringLiteral("Imp?"), QStringLiteral("Impressão"),
                            QStringLiteral("Dt.Juros"), QStringLiteral("SPC")});
    dbgLote->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // These nine columns must stay in the order of the texts built in carregaContas, where indexes
    // 3 and 5 are the two amounts aligned to the right.
    dbgContas = ComponentesCobranca::Grade(this, "dbgContas",
                             {QStringLiteral("Conta"), QStringLiteral("Doc.Original"), QStringLiteral("Vencimento"), QStringLiteral("Valor"),
                              QStringLiteral("Pagamento"), QStringLiteral("Valor Pago"), QStringLiteral("Comprador"), QStringLiteral("Tipo de Documento"),
                              QStringLiteral("Local Cobrança")});
    // Stays hidden until a job needs it. The filter, the addition of one customer and the printing
    // clear it, show it while they run and hide it at the end.
    memProgresso = Nomeado(new QPlainTextEdit(this), "memProgresso");
    memProgresso->setReadOnly(true);
    memProgresso->setMaximumHeight(90);
    memProgresso->hide();

    btnAtualizar = ComponentesCobranca::Botao(this, "btnAtualizar", QStringLiteral("Atuali&zar"), QStringLiteral("Atualizar lote eliminando contas já quitadas"));
    btnExcluir = ComponentesCobranca::Botao(this, "btnExcluir", QStringLiteral("E&xcluir"), QStringLiteral("Excluir cliente do lote"));
    btnEsvaziar = ComponentesCobranca::Botao(this, "btnEsvaziar", QStringLiteral("&Esvaziar"), QStringLiteral("Esvaziar o lote de emissão de extrato"));
    btnStatus = ComponentesCobranca::Botao(this, "btnStatus", QStringLiteral("Stat&us"), QStringLiteral("Mudar Status da impressão"));
    btnIgnorar = ComponentesCobranca::Botao(this, "btnIgnorar", QStringLiteral("&Ignorar"), QStringLiteral("Alterar Mensagem da Cobrança e dt.ignorar cobrança"));
    btnMensagem = ComponentesCobranca::Botao(this, "btnMensagem", QStringLiteral("Mensagem"), QStringLiteral("Alterar Mensagem da Cobrança"));
    btnClassificacao = ComponentesCobranca::Botao(this, "btnClassificacao", QStringLiteral("&Classificação"), QStringLiteral("Alterar a classificação no cad.cliente"));
    btnDtJuros = ComponentesCobranca::Botao(this, "btnDtJuros", QStringLiteral("&Dt.Juros"), QStringLiteral("Altera data de cálculo de juros"));
    btnContas = ComponentesCobranca::Botao(this, "btnContas", QStringLiteral("C&ontas"), QStringLiteral("Acessar Conta corrente do cliente"));
    btnCliente = ComponentesCobranca::Botao(this, "btnCliente", QStringLiteral("Cliente"), QStringLiteral("Visualizar Dados do Cliente"));
    btnCarta = ComponentesCobranca::Botao(this, "btnCarta", QStringLiteral("Carta"), QStringLiteral("Imprimir Carta de Cobrança"));
    btnHistorico = ComponentesCobranca::Botao(this, "btnHistorico", QStringLiteral("Histórico"), QStringLiteral("Últimas Cartas"));
    btnSPC = ComponentesCobranca::Botao(this, "btnSPC", QStringLiteral("SPC"));
    btnImprimir = ComponentesCobranca::Botao(this, "btnImprimir", QStringLiteral("Im&primir"), QStringLiteral("Imprimir Extrato"));
    btnFechar = ComponentesCobranca::Botao(this, "btnFechar", QStringLiteral("&Fechar"));

    // The small panels.
    pnMensagem = Nomeado(new QWidget(this), "pnMensagem");
    edMensagem = Nomeado(new QLineEdit(pnMensagem), "edMensagem");
    edMensagem->setMaxLength(100);
    edIgnorar = ComponentesCobranca::CampoData(pnMensagem, "edIgnorar");
    auto* limpaIgnorar = ComponentesCobranca::Botao(pnMensagem, "btnLimpaIgnorar", QStringLiteral("X"), QStringLiteral("Limpar a data"));
    btnOKMensagem = ComponentesCobranca::Botao(pnMensagem, "btnOKMensagem", QStringLiteral("OK"));
    btnCancelaMensagem = ComponentesCobranca::Botao(pnMensagem, "btnCancelaMensagem", QStringLiteral("Cancela"));
    auto* lm = new QGridLayout(pnMensagem);
    lm->addWidget(new QLabel(QStringLiteral("Mensagem da Cobrança:"), pnMensagem), 0, 0);
    lm->addWidget(edMensagem, 0, 1, 1, 3);
    lm->addWidget(new QLabel(QStringLiteral("Ignorar cobrança até a data:"), pnMensagem), 1, 0);
    lm->addWidget(edIgnorar, 1, 1);
    lm->addWidget(limpaIgnorar, 1, 2);
    lm->addWidget(btnOKMensagem, 2, 2);
    lm->addWidget(btnCancelaMensagem, 2, 3);
    pnClassificacao = Nomeado(new QWidget(this), "pnClassificacao");
    cbClassificacao = Nomeado(new QComboBox(pnClassificacao), "cbClassificacao");
    auto* cadClass = ComponentesCobranca::Botao(pnClassificacao, "btnCadClassificacao", QStringLiteral("..."), QStringLiteral("Cadastro de Categorias"));
    btnOKClassificacao = ComponentesCobranca::Botao(pnClassificacao, "btnOKClassificacao", QStringLiteral("OK"));
    btnCancelaClassificacao = ComponentesCobranca::Botao(pnClassificacao, "btnCancelaClassificacao", QStringLiteral("Cancela"));
    auto* lc = new QHBoxLayout(pnClassificacao);
    lc->addWidget(new QLabel(QStringLiteral("Classificação:"), pnClassificacao));
    lc->addWidget(cbClassificacao, 1);
    for (QPushButton* b : {cadClass, btnOKClassificacao, btnCancelaClassificacao}) lc->addWidget(b);
    pnJuros = Nomeado(new QWidget(this), "pnJuros");
    edJuros = ComponentesCobranca::CampoData(pnJuros, "edJuros");
    auto* limpaJuros = ComponentesCobranca::Botao(pnJuros, "btnLimpaJuros", QStringLiteral("X"), QStringLiteral("Limpar a data"));
    btnOKJuros = ComponentesCobranca::Botao(pnJuros, "btnOKJuros", QStringLiteral("OK"));
    btnCancelaJuros = ComponentesCobranca::Botao(pnJuros, "btnCancelaJuros", QStringLiteral("Cancela"));
    auto* lj = new QHBoxLayout(pnJuros);
    lj->addWidget(new QLabel(QStringLiteral("Calcular juros até dia:"), pnJuros));
    // The list type is spelled out because edJuros is a QLineEdit and the others are QPushButton,
    // and a braced list of mixed pointer types gives the range loop no common type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{edJuros, limpaJuros, btnOKJuros, btnCancelaJuros}) lj->addWidget(w);
    lj->addStretch();
    // The three panels share the space between the grids and start hidden; from here on their
    // visibility is changed through mostraPainel, which shows at most one.
    for (QWidget* p : {pnMensagem, pnClassificacao, pnJuros}) p->hide();

    auto* b1 = new QHBoxLayout;
    for (QPushButton* b : {btnAtualizar, btnExcluir, btnEsvaziar, btnStatus, btnIgnorar, btnMensagem, btnClassificacao, btnDtJuros}) b1->addWidget(b);
    auto* b2 = new QHBoxLayout;
    for (QPushButton* b : {btnContas, btnCliente, btnCarta, btnHistorico, btnSPC, btnImprimir, btnFechar}) b2->addWidget(b);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(dbgLote, 3);
    l->addWidget(pnMensagem);
    l->addWidget(pnClassificacao);
    l->addWidget(pnJuros);
    l->addWidget(memProgresso);
    l->addWidget(dbgContas, 2);
    l->addLayout(b1);
    l->addLayout(b2);
    resize(1100, 640);

    // The starting period is wide enough to let the filter or the addition of a customer run
    // without typing dates. With 01/01/1900 to 01/01/2050 an account due on 15/03/2020 falls
    // inside it.
    edDe->setText(QStringLiteral("01/01/1900"));
    edAte->setText(QStringLiteral("01/01/2050"));

    connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFiltrarClick(); }); });
    connect(edCliente, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { m_cliente->acha(); }); });
    connect(btnAdicionar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The search is run again here and its result decides whether to go on, so id is read
            // only after acha has succeeded for the text now in the field.
            if (!m_cliente->acha()) return;
            const int id = m_cliente->id();
            memProgresso->clear();
            memProgresso->show();
            // The same Preenche serves the period filter, which passes 0 where this call passes
            // the customer's id. The callback writes each progress line to the memo while the fill
            // is still running.
            const int n = ExtratoCobranca::Preenche(ComponentesCobranca::DataDoCampo(edDe), ComponentesCobranca::DataDoCampo(edAte), id, [this](const QString& s) { progresso(s); });
            memProgresso->hide();
            // A count of zero means nothing was found to include, so the grid is not read again
            // and the current row stays where it was.
            if (n == 0) {
                Dialogos::MostraAviso(QStringLiteral("Contas não encontradas para este cliente!"));
                return;
            }
            Dialogos::MostraAviso(QStringLiteral("Cliente incluído com sucesso!"), QStringLiteral("Informação"));
            // Loading with the id puts the grid on the customer just added, wherever the lot's
            // order places him.
            carrega(id);
        });
    });
    // Moving to another row refreshes the lower grid and m_contas with it, and this keeps
    // contasAtuais matched to clienteAtual. carrega blocks this signal and makes the call itself.
    connect(dbgLote, &QTableWidget::currentCellChanged, this, [this] { carregaContas(); });
    connect(btnAtualizar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (!Dialogos::Confirma(QStringLiteral("A atualização elimina do lote as contas já quitadas! \nConfirma atualização?"))) return;
            ExtratoCobranca::RemovePagas();
            // The customer may have left the lot if his accounts were paid off; carrega then finds
            // no row for the id and settles on the first one.
            carrega(clienteAtual());
        });
    });
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The test for a current customer comes first, so with an empty lot the question is
            // not even asked.
            if (clienteAtual() <= 0 || !Dialogos::Confirma(QStringLiteral("Eliminar este cliente do lote de Extrato de Cobrança?"))) return;
            // Removal is by account, not by customer: the ids of the accounts listed in the lower
            // grid are passed, whichever of them is selected there.
            ExtratoCobranca::RemoveContas(contasAtuais());
            carrega();
        });
    });
    connect(btnEsvaziar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (!Dialogos::Confirma(QStringLiteral("Esvaziar lote de cobrança?"))) return;
            ExtratoCobranca::Esvazia();
            carrega();
        });
    });
    connect(btnStatus, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = clienteAtual();
            // The print mark is switched for the listed accounts of the customer together, and the
            // reload on the same id shows the new mark without losing the place.
            ExtratoCobranca::AlternaImpressao(contasAtuais());
            carrega(id);
        });
    });
    // One action serves both btnIgnorar and btnMensagem, since the message and the ignore date are
    // edited in the same panel and saved by the same OK.
    auto abreMensagem = [this] {
        ExecutaAcao([this] {
            const int id = clienteAtual();
            if (id <= 0) return;
            // The message and the date live in two tables. The LEFT JOIN keeps the row when the
            // customer has no record in CLF_CLIENTE, so the message still appears and the date
            // comes as null.
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CF.LEMBRETE, CL.DTIGNORACOB FROM CLF_CLIFOR CF LEFT JOIN CLF_CLIENTE CL "
                                                        "ON CL.ID_CLIFOR = CF.ID_CLIFOR WHERE CF.ID_CLIFOR = ?"),
                                         {id});
            const bool achou = q.next();
            edMensagem->setText(achou ? q.value(0).toString().trimmed() : QString());
            // A null date is turned into an empty field here instead of being passed through the
            // date formatting.
            edIgnorar->setText(achou && !q.value(1).isNull() ? ComponentesCobranca::TextoData(q.value(1).toDate()) : QString());
            mostraPainel(pnMensagem);
            edMensagem->setFocus();
        });
    };
    connect(btnIgnorar, &QPushButton::clicked, this, abreMensagem);
    connect(btnMensagem, &QPushButton::clicked, this, abreMensagem);
    connect(limpaIgnorar, &QPushButton::clicked, edIgnorar, &QLineEdit::clear);
    connect(btnOKMensagem, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = clienteAtual();
            // Message and date are written together, so OK also stores the one the user did not
            // touch, as it was loaded when the panel opened. The text is trimmed and put in
            // capitals first.
            ExtratoCobranca::GravaMensagem(id, edMensagem->text().trimmed().toUpper(), ComponentesCobranca::DataDoCampo(edIgnorar));
            mostraPainel(nullptr);
            carrega(id);
            // The field that had the focus has just been hidden with its panel, so the focus goes
            // back to the grid and the arrow keys work on the customers again.
            dbgLote->setFocus();
        });
    });
    connect(btnCancelaMensagem, &QPushButton::clicked, this, [this] { mostraPainel(nullptr); });
    connect(btnClassificacao, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = clienteAtual();
            if (id <= 0) return;
            // The list is rebuilt each time the panel opens. A category created through the "..."
            // button therefore shows up the next time btnClassificacao is pressed, not in the list
            // already open.
            cbClassificacao->clear();
            // The blank entry carries code 0 and must stay at index 0, because the selection below
            // falls back to that index.
            cbClassificacao->addItem(QString(), 0);
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCLASSIFICACAOCF, NOME FROM CLF_CLASSIFICACAO ORDER BY NOME"));
            while (q.next()) cbClassificacao->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
            QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT CODCLASSIFICACAOCF FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
            // findData returns -1 for a code that is not in the list, and qMax turns it into 0,
            // the blank entry. A customer with code 7 when the table has only 3 and 5 gives
            // qMax(0, -1) = 0; a null code reads as 0 and finds the blank entry directly.
            cbClassificacao->setCurrentIndex(qMax(0, cbClassificacao->findData(c.next() ? c.value(0).toInt() : 0)));
            mostraPainel(pnClassificacao);
            cbClassificacao->setFocus();
        });
    });
    connect(cadClass, &QPushButton::clicked, this, [] { ExecutaAcao([] { CadastrosAuxiliares::Abre(QStringLiteral("ClassificacaoCFClick")); }); });
    connect(btnOKClassificacao, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = clienteAtual();
            ExtratoCobranca::GravaClassificacao(id, cbClassificacao->currentData().toInt());
            mostraPainel(nullptr);
            carrega(id);
        });
    });
    connect(btnCancelaClassificacao, &QPushButton::clicked, this, [this] { mostraPainel(nullptr); });
    connect(btnDtJuros, &QPushButton::clicked, this, [this] {
        const int r = dbgContas->currentRow();
        if (clienteAtual() <= 0) return;
        QDate d;
        // The date offered is that of the account selected in the lower grid. The row is checked
        // against m_contas before it is used as an index, and with no row selected d stays a null
        // date.
        for (const ExtratoCobranca::ContaLote& c : ExtratoCobranca::ContasDoCliente(clienteAtual()))
            if (r >= 0 && r < m_contas.size() && c.idConta == m_contas[r]) d = c.dataJuros;
        edJuros->setText(ComponentesCobranca::TextoData(d));
        mostraPainel(pnJuros);
        edJuros->setFocus();
    });
    connect(limpaJuros, &QPushButton::clicked, edJuros, &QLineEdit::clear);
    connect(btnOKJuros, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = clienteAtual();
            // The date goes to the customer's listed accounts together, even though the value
            // first shown came from a single one of them.
            ExtratoCobranca::DefineDataJuros(contasAtuais(), ComponentesCobranca::DataDoCampo(edJuros));
            mostraPainel(nullptr);
            carrega(id);
        });
    });
    connect(btnCancelaJuros, &QPushButton::clicked, this, [this] { mostraPainel(nullptr); });
    connect(btnContas, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (clienteAtual() > 0) TformContaCadastro::AbreContas(this, QStringLiteral("R"), QStringLiteral("BCLF"), clienteAtual());
        });
    });
    connect(btnCliente, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (clienteAtual() > 0) ServicosCliFor::Mostra(this, clienteAtual(), QStringLiteral("C"));
        });
    });
    connect(btnCarta, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (clienteAtual() <= 0) return;
            const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Tipo:"), QStringLiteral("Cobrança"), QStringLiteral("Acordo"),
                                             QStringLiteral("*"));
            if (r != 1 && r != 2) return;
            TformContaCartaCob f(this, clienteAtual());
            Dialogos::Modal(f);
        });
    });
    connect(btnHistorico, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (clienteAtual() <= 0) return;
            TformContaHistCob f(this, clienteAtual());
            Dialogos::Modal(f);
        });
    });
    connect(btnSPC, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSPCClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    // reject ends in done, so this button closes through the same path as Esc and the window's
    // close box, and the closing step in done runs for them too.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);

    // The blocked signals inside carrega make no difference here, because it fills the lower grid
    // by itself. The window thus opens on the first customer with his accounts already listed.
    carrega();
    if (PegaParametroOuVazio(QStringLiteral("CO_BEMATECH_TERMICA")).Ligado()) ExecutaAcao([] { ExtratoCobranca::AtivaImpressoraMonitor(); });
}

// Defined here and not in the header because m_cliente is a unique_ptr to a class the header only
// declares, and deleting it needs the complete type.
TformContaExtratoCob::~TformContaExtratoCob() = default;

// The event loop is run by hand because the job holds the main thread and the new line would not
// be painted until it ended. User input is left out of that run, so a click or key cannot start a
// second action in the middle of the job; Qt keeps it for later.
void TformContaExtratoCob::progresso(const QString& linha)
{
    memProgresso->appendPlainText(linha);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Shows the given panel and hides the others. With nullptr no pointer matches, so the three are
// hidden, which is how OK and Cancela close them.
void TformContaExtratoCob::mostraPainel(QWidget* painel)
{
    for (QWidget* p : {pnMensagem, pnClassificacao, pnJuros}) p->setVisible(p == painel);
}

// Gives the id of the customer on the current row, or 0 when there is none, and callers test for
// that 0. The row is used as an index into m_clientes, so the grid must keep the order in which
// carrega filled it.
int TformContaExtratoCob::clienteAtual() const
{
    const int r = dbgLote->currentRow();
    return r >= 0 && r < m_clientes.size() ? m_clientes[r] : 0;
}

// Returns the accounts of the current customer as a whole, not the selected one. The list is a
// copy, so a later reload does not change what a caller holds.
QList<int> TformContaExtratoCob::contasAtuais() const { return m_contas; }

// Rebuilds the upper grid and m_clientes from the lot, picks the row to stand on and then fills
// the lower grid. A negative id, the default, means staying on the present customer; an id from
// zero up asks for that one.
void TformContaExtratoCob::carrega(int idCliFor)
{
    // Must come before m_clientes is cleared, because clienteAtual looks the present row up in
    // that list.
    const int manter = idCliFor >= 0 ? idCliFor : clienteAtual();
    const QList<ExtratoCobranca::LinhaLote> lote = ExtratoCobranca::Lote();
    m_clientes.clear();
    // While the rows are being replaced the current cell can change with m_clientes only partly
    // filled. Blocking the grid's signals prevents carregaContas from running against that
    // half-built state, at the price of the explicit call at the end.
    QSignalBlocker bloqueio(dbgLote);
    dbgLote->setRowCount(int(lote.size()));
    // The first row is the fallback when the wanted customer is not in the lot, and -1 marks an
    // empty lot, where no cell is made current.
    int linha = lote.isEmpty() ? -1 : 0;
    for (int i = 0; i < lote.size(); ++i) {
        const ExtratoCobranca::LinhaLote& c = lote[i];
        m_clientes << c.idCliFor;
        const QStringList t{QString::number(c.codCF), c.nome, FormataFloat(QStringLiteral("#,##0.00"), c.saldoDevedor), c.classificacao,
                            ComponentesCobranca::TextoData(c.ultimoPagamento), ComponentesCobranca::TextoData(c.ignorarCobranca), c.imprimir, ComponentesCobranca::TextoData(c.impressao), ComponentesCobranca::TextoData(c.dataJuros),
                            c.spc ? QStringLiteral("SPC") : QString()};
        for (int k = 0; k < t.size(); ++k) {
            auto* item = new QTableWidgetItem(t[k]);
            if (k == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgLote->setItem(i, k, item);
        }
        // In a lot with customers 12, 40 and 55 and 40 wanted, row 0 does not match, row 1 sets
        // linha to 1, and row 2 is no longer considered because linha is above 0.
        if (c.idCliFor == manter && linha <= 0) linha = i;
    }
    if (linha >= 0) dbgLote->setCurrentCell(linha, 1);
    carregaContas();
}

// Fills the lower grid and m_contas for the current customer. With none selected the query is
// skipped and an empty list clears both, so no account of an earlier customer remains for the
// actions to use.
void TformContaExtratoCob::carregaContas()
{
    const QList<ExtratoCobranca::ContaLote> contas = clienteAtual() > 0 ? ExtratoCobranca::ContasDoCliente(clienteAtual()) : QList<ExtratoCobranca::ContaLote>{};
    m_contas.clear();
    dbgContas->setRowCount(int(contas.size()));
    for (int i = 0; i < contas.size(); ++i) {
        const ExtratoCobranca::ContaLote& c = contas[i];
        m_contas << c.idConta;
        // The paid amount is written only when there is a payment date, so an open account shows a
        // blank cell and not a zero that reads like a payment.
        const QStringList t{c.duplicata, c.docOriginal, ComponentesCobranca::TextoData(c.vencimento), FormataFloat(QStringLiteral("#,##0.00"), c.valor), ComponentesCobranca::TextoData(c.pagamento),
                            c.pagamento.isValid() ? FormataFloat(QStringLiteral("#,##0.00"), c.valorPago) : QString(), c.comprador, c.tipoDocumento,
                            c.localCobranca};
        for (int k = 0; k < t.size(); ++k) {
            auto* item = new QTableWidgetItem(t[k]);
            if (k == 3 || k == 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgContas->setItem(i, k, item);
        }
    }
}

// Fills the lot with the accounts due in the period, after offering to empty what is already
// there. Refusing the offer does not cancel the filter: the fill then runs over the existing lot.
void TformContaExtratoCob::btnFiltrarClick()
{
    const QDate de = ComponentesCobranca::DataDoCampo(edDe), ate = ComponentesCobranca::DataDoCampo(edAte);
    // Checked before the memo is shown or the lot is touched, so a missing date leaves the window
    // as it was. The exception goes up to ExecutaAcao, through which the button calls this method.
    if (!de.isValid() || !ate.isValid()) throw std::runtime_error("Informe as datas de vencimento!");
    memProgresso->clear();
    memProgresso->show();
    // The question depends on the customers loaded in the grid, so with an empty grid the fill
    // starts at once.
    if (!m_clientes.isEmpty()
        && Dialogos::Confirma(ComponentesCobranca::PerguntaEsvaziarLote()))
        ExtratoCobranca::Esvazia([this](const QString& s) { progresso(s); });
    ExtratoCobranca::Preenche(de, ate, 0, [this](const QString& s) { progresso(s); });
    memProgresso->hide();
    carrega();
}

// Collects the choices one question at a time, prints, and reads the lot again. Nothing is printed
// before the last answer, so leaving the destination or the number of copies unanswered stops it
// with no effect.
void TformContaExtratoCob::btnImprimirClick()
{
    const int quem = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Impressão de extrato:"), QStringLiteral("Cliente Selecionado"),
                                        QStringLiteral("Marcados"), QStringLiteral("Todos"));
    if (quem < 1 || quem > 3) return;
    const int formato = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("*2*Formato do Extrato:"), QStringLiteral("Somente Extrato"),
                                           QStringLiteral("Recibo"), QStringLiteral("*"));
    const int saida = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Emissão do Extrato:"), QStringLiteral("Impressora"),
                                         QStringLiteral("Vídeo"), QStringLiteral("*"));
    if (saida != 1 && saida != 2) return;
    const int vias = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("*2*Nº vias:"), QStringLiteral("1 via"), QStringLiteral("2 vias"),
                                        QStringLiteral("*"));
    if (vias != 1 && vias != 2) return;
    ExtratoCobranca::Impressao p;
    p.selecao = quem == 1 ? ExtratoCobranca::Selecao::Atual : quem == 2 ? ExtratoCobranca::Selecao::Marcados : ExtratoCobranca::Selecao::Todos;
    // Filled in for the three kinds of selection, though it is the first, the selected customer,
    // that is about this id.
    p.idCliForAtual = clienteAtual();
    p.recibo = formato == 2;
    p.saida = saida == 1 ? ExtratoCobranca::Saida::Impressora : ExtratoCobranca::Saida::Video;
    p.vias = vias;
    const int lembrado = clienteAtual();
    memProgresso->clear();
    memProgresso->show();
    try {
        ExtratoCobranca::Imprime(p, [this](const QString& s) { progresso(s); });
    } catch (...) {
        // A failure may come after part of the job is done, so the memo is hidden and the lot read
        // again before the exception goes on to ExecutaAcao. Without this the progress memo would
        // stay open and the grid could show old print marks.
        memProgresso->hide();
        carrega(lembrado);
        throw;
    }
    memProgresso->hide();
    carrega(lembrado);
    // With the screen as destination, the printing is followed by the report viewer, opened after
    // the reload so that the grid behind it is already current.
    if (p.saida == ExtratoCobranca::Saida::Video) {
        TformRelVideo v(this);
        v.Modo = QStringLiteral("V");
        Dialogos::Modal(v);
    }
}

// Takes the customer to the credit bureau: one already marked there is only shown in the list, and
// for another the user chooses between automatic inclusion and the list itself.
void TformContaExtratoCob::btnSPCClick()
{
    const int id = clienteAtual();
    if (id <= 0) return;
    const int linha = dbgLote->currentRow();
    // Both ways into the list pass through this check of the right, and the list's data set
    // belongs to dmCLF, so nothing opens while that module does not exist.
    auto abreLista = [this] {
        if (dmCLF && TemAcesso(this, QStringLiteral("formPrincipal"), QStringLiteral("Cobrança"), QStringLiteral("SPC")))
            AbreCadGrid(QStringLiteral("SPC"), dmCLF->cdsBuscaSPC);
    };
    // The state is read from the text carrega put in column 9, not from the database, so it is as
    // recent as the last reload. The item is tested first because a cell may have none.
    if (dbgLote->item(linha, 9) && dbgLote->item(linha, 9)->text() == QLatin1String("SPC")) {
        Dialogos::MostraAviso(QStringLiteral("Cliente já está no SPC!"));
        abreLista();
        return;
    }
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("SPC:"), QStringLiteral("Incluir Automático"),
                                     QStringLiteral("Acesso à tela SPC"), QStringLiteral("*"));
    if (r == 1) {
        // The inclusion needs the credit-bureau right as well as a valid password.
        if (!TemAcesso(this, QStringLiteral("formPrincipal"), QStringLiteral("Cobrança"), QStringLiteral("SPC"))) return;
        ExtratoCobranca::IncluiSPC(id, PedeSenha());
    } else if (r == 2) {
        abreLista();
    }
    // Reached after an inclusion and also after the list, where the user may have changed the
    // customer's situation, so the SPC column is read again.
    carrega(id);
}

// Handles the window's shortcuts when the focused widget has not used the key itself. F5 with no
// customer selected falls through to QDialog like an ordinary key.
void TformContaExtratoCob::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5 && clienteAtual() > 0) {
        ExecutaAcao([this] { ServicosCliFor::Mostra(this, clienteAtual(), QStringLiteral("C")); });
        return;
    }
    if (e->key() == Qt::Key_F10) {
        // The report preview (the statements last printed to the screen).
        ExecutaAcao([this] {
            TformRelVideo video(this);
            video.Modo = QStringLiteral("V");
            Dialogos::Modal(video);
        });
        return;
    }
    if (e->key() == Qt::Key_F9) {
        ExecutaAcao([] { MenuPrincipal::Executa(QStringLiteral("Calculadora1")); });
        return;
    }
    // Enter moves to the next field. Passing it on would let QDialog press its default button,
    // which could start an action while the user is only filling in dates.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// QDialog brings its ways of closing here, so the letters step is placed in this method and not in
// btnFechar. It runs before the base call, while the window is still open.
void TformContaExtratoCob::done(int r)
{
    ExecutaAcao([] { DocumentaCartasAoFechar(); });
    QDialog::done(r);
}

namespace {

// The initializer runs while the program starts, and its purpose is the registration, not the
// value. formPrincipal is read when the menu item is chosen, so it need not exist yet at this
// point.
const bool menuExtrato = [] {
    MenuPrincipal::Registra({{QStringLiteral("Cobrança"), QStringLiteral("Extrato de Cobrança")}, QStringLiteral("Cobrança"),
                             QStringLiteral("Extrato de Cobrança"), [] { AbreFormModal<TformContaExtratoCob>(formPrincipal); }, {}, {},
                             QStringLiteral("actExtratoCobExecute")});
    return true;
}();

} // namespace
