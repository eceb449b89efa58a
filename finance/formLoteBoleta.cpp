/*
 * Gathers receivable instalments into a lot per bank and turns the lot into remittance files,
 * monitor commands or printed slips. The constructor builds and wires the widgets; the first
 * showEvent calls FormShow, which picks the dates, the bank and the opening list. reabreLista
 * builds the query from m_codBanco, m_tipo and m_ordem, and the output options carry the same
 * values to LoteBoleta. The rows live in a data set of dmCNT, so FormShow saves its state and done
 * restores it. Actions that change rows reload the list afterwards. A static initialiser registers
 * the menu entries.
 */
#include "finance/formLoteBoleta.h"

#include "finance/BoletoImpresso.h"
#include "finance/ImpressaoLote.h"
#include "finance/LoteBoleta.h"
#include "finance/MonitorBoleto.h"
#include "finance/dmCNT.h"
#include "finance/formContaCadastro.h"
#include "finance/formContaConfiguraBoleta.h"
#include "framework/Acesso.h"
#include "framework/Grade.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/formCalculadora.h"
#include "framework/formPrincipal.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"
#include "platform/report/Saida.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

// The kind of lot the next window opens with. VisualizaLoteBoleta and abreLote set it before the
// window exists, and the constructor copies it into m_tipo.
int TformLoteBoleta::TipoBoleta = 0;

// Holds the callbacks other packages can plug in. btnNumClick calls the "adicionar" one when it is
// set and shows a notice when it is empty.
TformLoteBoleta::Ganchos& TformLoteBoleta::ganchos()
{
    // Being local to the function, the object is built on first use, so a hook can be stored
    // during static initialisation in whatever order the object files are set up.
    static Ganchos g;
    return g;
}

namespace {

// Positions are the LoteBoleta bank indexes: grupoRadios uses the array index as button id, and
// that id goes straight to LoteBoleta::CodigoBanco. Reordering the names would attach a radio to
// another bank.
const char* const EntradasBanco[LoteBoleta::QtdBancos] = {"Caixa E.Federal          ", "Brasil", "Bradesco", "Itaú", "Unibanco", "Santander",
                                                          "Unicred", "Sicoob/Outros"};
// The same banks for the entry panel, in the same order, because bancoEntrada returns the array
// index as the bank.
const char* const EntradasBanco2[LoteBoleta::QtdBancos] = {"CEF", "Brasil", "Bradesco", "Itaú", "Unibanco", "Santander", "Unicred",
                                                           "Sicoob/outros"};
// btnGeraClick passes the chosen text whole as ocorrenciaBradesco, so the leading number is part
// of the data and not just a label. The first entry is the one btnGerarClick preselects.
const char* const Ocorrencias[] = {"01..Remessa", "02..Pedido de baixa", "04..Concessão de abatimento",
                                   "05..Cancelamento de abatimento concedido", "06..Alteração de vencimento",
                                   "07..Alteração do controle do participante", "08..Alteração de seu número", "09..Pedido de protesto",
                                   "18..Sustar protesto e baixar Título", "19..Sustar protesto e manter em carteira",
                                   "31..Alteração de outros dados", "35..Desagendamento do débito automático",
                                   "68..Acerto nos dados do rateio de Crédito", "69..Cancelamento do rateio de crédito."};

// Creates a button, names it and appends it to the layout; the caller connects it. Qt's parent
// ownership frees it together with dono.
QPushButton* botao(QWidget* dono, QLayout* l, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    // In a QDialog a push button is auto-default unless told otherwise and would become the
    // default as focus moves. Enter is handled in keyPressEvent instead, where it clicks the
    // focused button or goes to the next field.
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

// Makes a line edit that turns typing into capitals as it happens. textEdited fires for user edits
// and not for setText, so the correction below does not call itself again, and text loaded by the
// program keeps its case.
QLineEdit* maiusculas(QWidget* dono, const QString& nome, int largura)
{
    auto* e = new QLineEdit(dono);
    e->setObjectName(nome);
    e->setMaxLength(largura);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        // Text already in capitals is left alone, because setText clears the undo history and
        // moves the cursor to the end. When it does run, the saved position goes back: typing "b"
        // between "A" and "C" gives "ABC" with the cursor still after the "B".
        if (t != t.toUpper()) {
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        }
    });
    return e;
}

// Radio buttons named <prefixo><index>.
QGroupBox* grupoRadios(QWidget* dono, const QString& nome, const QString& prefixo, const QString& titulo, const char* const* itens, int n,
                       QButtonGroup*& grupo, bool horizontal)
{
    auto* g = new QGroupBox(titulo, dono);
    g->setObjectName(nome);
    // Both branches of the conditional need one common type, hence the cast of the first to
    // QBoxLayout.
    QBoxLayout* l = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(g)) : new QVBoxLayout(g);
    // The group is handed back through the reference parameter and belongs to the box, so the
    // caller keeps a pointer without having to delete it.
    grupo = new QButtonGroup(g);
    grupo->setExclusive(true);
    for (int i = 0; i < n; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(itens[i]).trimmed(), g);
        r->setObjectName(prefixo + QString::number(i));
        r->setText(QString::fromUtf8(itens[i]));
        // The id is the position in the list, which is what checkedId returns later; with nothing
        // checked it returns -1, and the callers treat that as "no bank chosen".
        grupo->addButton(r, i);
        l->addWidget(r);
    }
    return g;
}

// An exclusive group does not let its checked button be unchecked, so exclusivity is lifted while
// the buttons are cleared and then put back. Afterwards checkedId is -1.
void limpaGrupo(QButtonGroup* g)
{
    g->setExclusive(false);
    for (QAbstractButton* b : g->buttons()) b->setChecked(false);
    g->setExclusive(true);
}

// Checks button i, or clears the group when i is negative; an index without a button changes
// nothing. This does not emit idClicked, so the bank handlers do not run and the caller must
// update m_codBanco, the list and the pages itself.
void marcaGrupo(QButtonGroup* g, int i)
{
    if (i < 0) {
        limpaGrupo(g);
        return;
    }
    if (QAbstractButton* b = g->button(i)) b->setChecked(true);
}

// Selected rows white on the selection colour, credit notes (VE_NOTACREDITO) red, others black.
class PinturaLote : public QStyledItemDelegate {
public:
    // The grid is both parent and data source, so the delegate lives as long as the grid it
    // paints.
    PinturaLote(DBGrid* grid, int notaCredito) : QStyledItemDelegate(grid), m_grid(grid), m_notaCredito(notaCredito) {}

protected:
    // Sets the text colour of one cell from the document type of its row. It runs on painting, so
    // it reads the value by row number instead of moving the data set's current record.
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        // Selection wins over the document type: a selected credit note is white, not red, as the
        // function returns before the type is looked at.
        if (opcao->state & QStyle::State_Selected) {
            opcao->palette.setColor(QPalette::HighlightedText, Qt::white);
            return;
        }
        DataSet* ds = m_grid->dataSet();
        // Painting can be asked for while the list is closed or has fewer rows read than the index
        // points at; such cells keep the default colours.
        if (!ds || !ds->Active() || indice.row() >= ds->linhasLidas()) return;
        Campo* tipo = ds->FindField(QStringLiteral("CODTIPODOCUMENTO"));
        const QVariant v = tipo ? ds->valorNaLinha(indice.row(), tipo->Index()) : QVariant();
        // A parameter of 0, which is also the default when it is not set, switches the red off.
        // Without that test a row with type 0 would match it.
        const bool nota = m_notaCredito > 0 && !v.isNull() && v.toInt() == m_notaCredito;
        opcao->palette.setColor(QPalette::Text, nota ? QColor(Qt::red) : QColor(Qt::black));
    }

private:
    DBGrid* m_grid;
    int m_notaCredito;
};

// The columns the user may sort by clicking a title; OrdenaGrid receives this list together with
// the clicked column.
const QStringList ColunasOrdenaveis{QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("DUPLICATA"), QStringLiteral("DTVENCIMENTO"),
                                    QStringLiteral("VALOR"), QStringLiteral("NOSSONUMERO"), QStringLiteral("STATUS"), QStringLiteral("DOCUMENTO")};

} // namespace

// Builds the whole window once, with the entry panel and the extra boxes hidden. The list is not
// opened here: FormShow does that at the first show, once m_tipo is known and the widgets exist.
TformLoteBoleta::TformLoteBoleta(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formLoteBoleta"));
    setWindowTitle(QStringLiteral("Lote Emissão Boleta"));
    // A copy is kept because TipoBoleta is static: setting it later for another window must not
    // change the kind of this one.
    m_tipo = TipoBoleta;
    auto* raiz = new QVBoxLayout(this);

    pnlBotoes = new QWidget(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    // Two rows of buttons, so the window keeps its width.
    auto* linhasBotoes = new QVBoxLayout(pnlBotoes);
    linhasBotoes->setContentsMargins(0, 0, 0, 0);
    auto* lb = new QHBoxLayout;
    auto* lb2 = new QHBoxLayout;
    linhasBotoes->addLayout(lb);
    linhasBotoes->addLayout(lb2);
    btnNovo = botao(pnlBotoes, lb, "btnNovo", QStringLiteral("&Novo"));
    btnAlterar = botao(pnlBotoes, lb, "btnAlterar", QStringLiteral("&Alterar"));
    btnExcluir = botao(pnlBotoes, lb, "btnExcluir", QStringLiteral("&Excluir"));
    btnGerar = botao(pnlBotoes, lb, "btnGerar", QStringLiteral("&Gerar"));
    btnEsvaziar = botao(pnlBotoes, lb, "btnEsvaziar", QStringLiteral("Es&vaziar"));
    btnImprimir = botao(pnlBotoes, lb, "btnImprimir", QStringLiteral("Im&primir"));
    btnBoleta = botao(pnlBotoes, lb, "btnBoleta", QStringLiteral("&Boleta"));
    btnConfig = botao(pnlBotoes, lb, "btnConfig", QStringLiteral("Confi&gurar"));
    btnResumo = botao(pnlBotoes, lb2, "btnResumo", QStringLiteral("&Resumo"));
    btnNum = botao(pnlBotoes, lb2, "btnNum", QStringLiteral("Alt.Nº"));
    btnCC = botao(pnlBotoes, lb2, "btnCC", QStringLiteral("C&ontas"));
    btnCli = botao(pnlBotoes, lb2, "btnCli", QStringLiteral("Cadastro"));
    btnXML = botao(pnlBotoes, lb2, "btnXML", QStringLiteral("&XML"));
    btnEmailMonitor = botao(pnlBotoes, lb2, "btnEmailMonitor", QStringLiteral("Email Boleto Monitor"));
    btnFechar = botao(pnlBotoes, lb2, "btnFechar", QStringLiteral("&Fechar"));
    raiz->addWidget(pnlBotoes);

    pnlPrincipal = new QWidget(this);
    pnlPrincipal->setObjectName(QStringLiteral("pnlPrincipal"));
    auto* lp = new QVBoxLayout(pnlPrincipal);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* topo = new QHBoxLayout;
    // Two bank groups are created and one of them is shown. This one has the full list; rgBanco3
    // replaces it for automatic debit and has ids 0 and 1 of its own, which banco() translates.
    rgBanco = grupoRadios(pnlPrincipal, QStringLiteral("rgBanco"), QStringLiteral("rbBanco"), QStringLiteral("Banco"), EntradasBanco, LoteBoleta::QtdBancos, grupoBanco, true);
    const char* const cefBrasil[] = {"CEF", "Brasil"};
    rgBanco3 = grupoRadios(pnlPrincipal, QStringLiteral("rgBanco3"), QStringLiteral("rbDebito"), QStringLiteral("Banco"), cefBrasil, 2, grupoBanco3, true);
    rgBanco3->hide();
    topo->addWidget(rgBanco, 1);
    topo->addWidget(rgBanco3);
    lp->addLayout(topo);
    auto* filtros = new QHBoxLayout;
    lblStatus = new QLabel(QStringLiteral("Status"), pnlPrincipal);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    cbFiltro = new QComboBox(pnlPrincipal);
    cbFiltro->setObjectName(QStringLiteral("cbFiltro"));
    // The item data is the status code and the position equals the position in
    // LoteBoleta::Status(). cbFiltroClick relies on the second, looking up the window title by the
    // combo index.
    for (const LoteBoleta::StatusLote& s : LoteBoleta::Status()) cbFiltro->addItem(s.filtro, s.codigo);
    dtInicial = new QDateEdit(pnlPrincipal);
    dtInicial->setObjectName(QStringLiteral("dtInicial"));
    dtInicial->setCalendarPopup(true);
    dtFinal = new QDateEdit(pnlPrincipal);
    dtFinal->setObjectName(QStringLiteral("dtFinal"));
    dtFinal->setCalendarPopup(true);
    filtros->addWidget(lblStatus);
    filtros->addWidget(cbFiltro);
    filtros->addWidget(new QLabel(QStringLiteral("Vencimento de"), pnlPrincipal));
    filtros->addWidget(dtInicial);
    filtros->addWidget(new QLabel(QStringLiteral("até"), pnlPrincipal));
    filtros->addWidget(dtFinal);
    filtros->addStretch(1);
    lp->addLayout(filtros);

    dbgBusca = new DBGrid(pnlPrincipal);
    dbgBusca->setObjectName(QStringLiteral("dbgBusca"));
    dbgBusca->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgBusca->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgBusca->setContextMenuPolicy(Qt::CustomContextMenu);
    dbgBusca->setDataSet(lista());
    dbgBusca->modelo()->defineColunas({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("DUPLICATA"), QStringLiteral("DTVENCIMENTO"),
                                       QStringLiteral("VALOR"), QStringLiteral("NOSSONUMERO"), QStringLiteral("STATUS"), QStringLiteral("DOCUMENTO")});
    // The customer's name is what the user reads the list by: its column takes the room the
    // short code does not need.
    dbgBusca->defineLargura(QStringLiteral("CODIGO"), 60);
    dbgBusca->defineLargura(QStringLiteral("NOME"), 250);
    // The list keeps a few rows in sight when a box opens under it.
    dbgBusca->setMinimumHeight(dbgBusca->horizontalHeader()->sizeHint().height() + 5 * dbgBusca->verticalHeader()->defaultSectionSize());
    // The credit note type is read once, when the window is built; a changed parameter shows in
    // the next window opened.
    dbgBusca->setItemDelegate(new PinturaLote(dbgBusca, PegaParametro(QStringLiteral("VE_NOTACREDITO")).Inteiro(0)));
    dbgBusca->installEventFilter(this);
    lp->addWidget(dbgBusca, 1);
    auto* rodape = new QHBoxLayout;
    lblNumContas = new QLabel(QStringLiteral("Nº de Contas: 0"), pnlPrincipal);
    lblNumContas->setObjectName(QStringLiteral("lblNumContas"));
    lblTotalSelecionado = new QLabel(QStringLiteral("Total Selecionado: R$ 0,00"), pnlPrincipal);
    lblTotalSelecionado->setObjectName(QStringLiteral("lblTotalSelecionado"));
    rodape->addWidget(lblNumContas);
    rodape->addStretch(1);
    rodape->addWidget(lblTotalSelecionado);
    lp->addLayout(rodape);
    auto* baixo = new QHBoxLayout;
    pcInstrucoes = new QStackedWidget(pnlPrincipal);
    pcInstrucoes->setObjectName(QStringLiteral("pcInstrucoes"));
    // The order of these labels fixes the page numbers: 0 for the four standard lines, 1 for the
    // 60 character instruction, 2 for the 40 character one. mostraPaginas and AbreEnderecoBoleta
    // address them by number.
    for (const char* nome : {"lblInstrucoesPadrao", "lblInstrucao60", "lblInstrucao40"}) {
        auto* l = new QLabel(pcInstrucoes);
        l->setObjectName(QLatin1String(nome));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        pcInstrucoes->addWidget(l);
    }
    auto* gbDados = new QGroupBox(QStringLiteral("Dados Adicionais"), pnlPrincipal);
    auto* ld = new QVBoxLayout(gbDados);
    lblDadosAdicionais = new QLabel(gbDados);
    lblDadosAdicionais->setObjectName(QStringLiteral("lblDadosAdicionais"));
    lblDadosAdicionais->setWordWrap(true);
    ld->addWidget(lblDadosAdicionais);
    // The customer's five lines (the street one may wrap) and the four instructions stay whole
    // when a box opens under the list.
    const int seisLinhas = 6 * fontMetrics().lineSpacing() + 4;
    pcInstrucoes->setMinimumHeight(seisLinhas);
    lblDadosAdicionais->setMinimumHeight(seisLinhas);
    auto* gbIns = new QGroupBox(QStringLiteral("Instruções"), pnlPrincipal);
    (new QVBoxLayout(gbIns))->addWidget(pcInstrucoes);
    baixo->addWidget(gbIns, 1);
    baixo->addWidget(gbDados, 1);
    lp->addLayout(baixo);
    raiz->addWidget(pnlPrincipal, 1);

    // Entry panel.
    pnlEntrada = new QGroupBox(QStringLiteral("Lançamento"), this);
    pnlEntrada->setObjectName(QStringLiteral("pnlEntrada"));
    auto* le = new QVBoxLayout(pnlEntrada);
    auto* fe = new QFormLayout;
    eCli = new QLineEdit(pnlEntrada);
    eCli->setObjectName(QStringLiteral("eCli"));
    eCli->installEventFilter(this);
    fe->addRow(QStringLiteral("Cliente:"), eCli);
    cbConta = new QComboBox(pnlEntrada);
    cbConta->setObjectName(QStringLiteral("cbConta"));
    fe->addRow(QStringLiteral("Conta:"), cbConta);
    lblDadosConta = new QLabel(pnlEntrada);
    lblDadosConta->setObjectName(QStringLiteral("lblDadosConta"));
    fe->addRow(QString(), lblDadosConta);
    le->addLayout(fe);
    rgBanco2 = grupoRadios(pnlEntrada, QStringLiteral("rgBanco2"), QStringLiteral("rbEntrada"), QStringLiteral("Banco"), EntradasBanco2, LoteBoleta::QtdBancos, grupoBanco2, true);
    le->addWidget(rgBanco2);
    // Pages are again 0 standard, 1 of 60 and 2 of 40 characters, in the order they are added
    // below. btnAlterarClick and btnSalvarClick test currentIndex against these numbers.
    pcEntrada = new QStackedWidget(pnlEntrada);
    pcEntrada->setObjectName(QStringLiteral("pcEntrada"));
    auto* pgPadrao = new QWidget(pcEntrada);
    pgPadrao->setObjectName(QStringLiteral("Default"));
    auto* fp = new QFormLayout(pgPadrao);
    for (int i = 0; i < 4; ++i) {
        // Field n of the array holds INSTRUCAO(n+1) and accepts 40 characters, the same width as
        // the single field of the third page, which is stored in INSTRUCAO1.
        eInstrucao[size_t(i)] = maiusculas(pgPadrao, QStringLiteral("eInstrucao%1").arg(i + 1), 40);
        fp->addRow(QStringLiteral("Instrução %1:").arg(i + 1), eInstrucao[size_t(i)]);
    }
    auto* pg60 = new QWidget(pcEntrada);
    pg60->setObjectName(QStringLiteral("instrucao60"));
    eInstrucao60 = maiusculas(pg60, QStringLiteral("eInstrucao60"), 60);
    (new QFormLayout(pg60))->addRow(QStringLiteral("Instrução: 60 caracteres"), eInstrucao60);
    auto* pg40 = new QWidget(pcEntrada);
    pg40->setObjectName(QStringLiteral("instrucao40"));
    eInstrucao40 = maiusculas(pg40, QStringLiteral("eInstrucao40"), 40);
    (new QFormLayout(pg40))->addRow(QStringLiteral("Instrução: 40 caracteres"), eInstrucao40);
    pcEntrada->addWidget(pgPadrao);
    pcEntrada->addWidget(pg60);
    pcEntrada->addWidget(pg40);
    le->addWidget(pcEntrada);
    auto* lbe = new QHBoxLayout;
    lbe->addStretch(1);
    btnSalvar = botao(pnlEntrada, lbe, "btnSalvar", QStringLiteral("&Salvar"));
    btnCancelar = botao(pnlEntrada, lbe, "btnCancelar", QStringLiteral("&Cancelar"));
    le->addLayout(lbe);
    pnlEntrada->hide();
    raiz->addWidget(pnlEntrada);

    // Boxes shown over the list.
    gbNum = new QGroupBox(QStringLiteral("Mudar número Duplicata"), this);
    gbNum->setObjectName(QStringLiteral("gbNum"));
    auto* ln = new QHBoxLayout(gbNum);
    ln->addWidget(new QLabel(QStringLiteral("Número Inicial:"), gbNum));
    eNumInicial = new QLineEdit(QStringLiteral("1"), gbNum);
    eNumInicial->setObjectName(QStringLiteral("eNumInicial"));
    ln->addWidget(eNumInicial);
    BitBtn1 = botao(gbNum, ln, "BitBtn1", QStringLiteral("Salvar"));
    BitBtn2 = botao(gbNum, ln, "BitBtn2", QStringLiteral("Cancelar"));
    gbNum->hide();
    raiz->addWidget(gbNum);

    gbResumo = new QGroupBox(QStringLiteral("Resumo por plano de conta"), this);
    gbResumo->setObjectName(QStringLiteral("gbResumo"));
    auto* lr = new QVBoxLayout(gbResumo);
    dbgResumo = new QTableWidget(0, 2, gbResumo);
    dbgResumo->setObjectName(QStringLiteral("dbgResumo"));
    dbgResumo->setHorizontalHeaderLabels({QStringLiteral("Plano de Conta"), QStringLiteral("Valor")});
    dbgResumo->horizontalHeader()->setStretchLastSection(true);
    dbgResumo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lr->addWidget(dbgResumo);
    auto* lrb = new QHBoxLayout;
    lrb->addStretch(1);
    QPushButton* btnFechaResumo = botao(gbResumo, lrb, "btnFechaResumo", QStringLiteral("&Fechar"));
    lr->addLayout(lrb);
    gbResumo->hide();
    raiz->addWidget(gbResumo);

    gbBradesco = new QGroupBox(QStringLiteral("Boleta do Bradesco"), this);
    gbBradesco->setObjectName(QStringLiteral("gbBradesco"));
    auto* lbr = new QFormLayout(gbBradesco);
    cbOcorrencia = new QComboBox(gbBradesco);
    cbOcorrencia->setObjectName(QStringLiteral("cbOcorrencia"));
    for (const char* o : Ocorrencias) cbOcorrencia->addItem(QString::fromUtf8(o));
    lbr->addRow(QStringLiteral("Tipo de Ocorrência"), cbOcorrencia);
    eSequencia = new QLineEdit(gbBradesco);
    eSequencia->setObjectName(QStringLiteral("eSequencia"));
    // Limits the length only; that the characters are digits is checked in btnGeraClick, where an
    // empty field is also accepted.
    eSequencia->setMaxLength(2);
    eSequencia->setInputMask(QString());
    lbr->addRow(QStringLiteral("Sequência do Arquivo (2 digitos):"), eSequencia);
    auto* nota = new QLabel(QStringLiteral("Somente mude a sequência se já estiver enviado remessa hoje. O sistema do Bradesco não aceitará duas "
                                           "ou mais remessas com a mesma data e mesma seqüência."),
                            gbBradesco);
    nota->setWordWrap(true);
    lbr->addRow(nota);
    auto* emissao = new QHBoxLayout;
    rbEmissaoBradesco = new QRadioButton(QStringLiteral("Emissão Bradesco"), gbBradesco);
    rbEmissaoBradesco->setObjectName(QStringLiteral("rbEmissaoBradesco"));
    rbEmissaoCliente = new QRadioButton(QStringLiteral("Emissão Cliente"), gbBradesco);
    rbEmissaoCliente->setObjectName(QStringLiteral("rbEmissaoCliente"));
    emissao->addWidget(rbEmissaoBradesco);
    emissao->addWidget(rbEmissaoCliente);
    lbr->addRow(emissao);
    auto* lbb = new QHBoxLayout;
    QPushButton* btnGera = botao(gbBradesco, lbb, "btnGera", QStringLiteral("&Gerar"));
    QPushButton* btnAbandona = botao(gbBradesco, lbb, "btnAbandona", QStringLiteral("&Abandonar"));
    lbr->addRow(lbb);
    gbBradesco->hide();
    raiz->addWidget(gbBradesco);

    gbCEF = new QGroupBox(QStringLiteral("Gerar Boleta"), this);
    gbCEF->setObjectName(QStringLiteral("gbCEF"));
    auto* lc = new QHBoxLayout(gbCEF);
    lc->addWidget(new QLabel(QStringLiteral("Código Inicial"), gbCEF));
    // These two codes are also read while the box is hidden, by ArquivosCaixa when it starts from
    // btnXML and by the Santander branch of btnGerarClick. An empty field converts to 0.
    eCodInicial = new QLineEdit(gbCEF);
    eCodInicial->setObjectName(QStringLiteral("eCodInicial"));
    lc->addWidget(eCodInicial);
    lc->addWidget(new QLabel(QStringLiteral("Código Final"), gbCEF));
    eCodFinal = new QLineEdit(gbCEF);
    eCodFinal->setObjectName(QStringLiteral("eCodFinal"));
    lc->addWidget(eCodFinal);
    QPushButton* btnConfOrc = botao(gbCEF, lc, "btnConfOrc", QStringLiteral("Confirma"));
    QPushButton* btnCanOrc = botao(gbCEF, lc, "btnCanOrc", QStringLiteral("Cancela"));
    gbCEF->hide();
    raiz->addWidget(gbCEF);

    gbBoleta = new QGroupBox(QStringLiteral("Imprimir Boleta"), this);
    gbBoleta->setObjectName(QStringLiteral("gbBoleta"));
    auto* lbo = new QHBoxLayout(gbBoleta);
    lbo->addWidget(new QLabel(QStringLiteral("Boleta Banco:"), gbBoleta));
    cbBancoBoleta = new QComboBox(gbBoleta);
    cbBancoBoleta->setObjectName(QStringLiteral("cbBancoBoleta"));
    // ImpressaoLote::FormularioDoBanco receives the selected text itself, so changing the wording
    // here can change which form is found.
    cbBancoBoleta->addItems({QStringLiteral("001 - Banco do Brasil"), QStringLiteral("104 - Caixa Econômica"), QStringLiteral("341 - Itaú"),
                             QStringLiteral("399 - HSBC")});
    lbo->addWidget(cbBancoBoleta, 1);
    QPushButton* btnImpBol = botao(gbBoleta, lbo, "btnImpBol", QStringLiteral("Im&primir"));
    QPushButton* btnCanImpBol = botao(gbBoleta, lbo, "btnCanImpBol", QStringLiteral("&Cancelar"));
    gbBoleta->hide();
    raiz->addWidget(gbBoleta);

    pmStatus = new QMenu(this);
    pmStatus->setObjectName(QStringLiteral("pmStatus"));
    for (const LoteBoleta::StatusLote& s : LoteBoleta::Status()) {
        // The entry without a code stands for "no status restriction" in the filter, so it is not
        // something a title can be set to and gets no menu action.
        if (s.codigo.isEmpty()) continue;
        const QString codigo = s.codigo;
        pmStatus->addAction(s.menu, this, [this, codigo] { AlteraStatusLote(codigo); });
    }
    pmStatus->addSeparator();
    pmStatus->addAction(QStringLiteral("Atualizar"), this, [this] { Atualizar(); });

    // Wraps a handler so that it runs through ExecutaAcao. The function is captured by value
    // because the wrapper is called long after this constructor has returned.
    auto protegido = [](std::function<void()> f) { return [f] { ExecutaAcao(f); }; };
    connect(btnNovo, &QPushButton::clicked, this, protegido([this] { btnNovoClick(); }));
    connect(btnAlterar, &QPushButton::clicked, this, protegido([this] { btnAlterarClick(); }));
    connect(btnExcluir, &QPushButton::clicked, this, protegido([this] { btnExcluirClick(); }));
    connect(btnGerar, &QPushButton::clicked, this, protegido([this] { btnGerarClick(); }));
    connect(btnEsvaziar, &QPushButton::clicked, this, protegido([this] { btnEsvaziarClick(); }));
    connect(btnConfig, &QPushButton::clicked, this, protegido([this] { btnConfigClick(); }));
    connect(btnResumo, &QPushButton::clicked, this, protegido([this] { btnResumoClick(); }));
    connect(btnNum, &QPushButton::clicked, this, protegido([this] { btnNumClick(); }));
    // Closing ends in done, which gives the shared data set back as it was found.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSalvar, &QPushButton::clicked, this, protegido([this] { btnSalvarClick(); }));
    connect(btnCancelar, &QPushButton::clicked, this, protegido([this] { btnCancelarClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, protegido([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, gbNum, &QWidget::hide);
    connect(btnFechaResumo, &QPushButton::clicked, gbResumo, &QWidget::hide);
    connect(btnGera, &QPushButton::clicked, this, protegido([this] { btnGeraClick(); }));
    connect(btnAbandona, &QPushButton::clicked, gbBradesco, &QWidget::hide);
    connect(btnConfOrc, &QPushButton::clicked, this, protegido([this] { btnConfOrcClick(); }));
    connect(btnCanOrc, &QPushButton::clicked, gbCEF, &QWidget::hide);
    // idClicked comes from the user's click and not from setChecked, so marcaGrupo can show a bank
    // without reloading the list each time.
    connect(grupoBanco, &QButtonGroup::idClicked, this, protegido([this] { rgBancoClick(); }));
    connect(grupoBanco2, &QButtonGroup::idClicked, this, protegido([this] { mostraPaginas(); }));
    connect(grupoBanco3, &QButtonGroup::idClicked, this, protegido([this] { rgBanco3Click(); }));
    // activated is emitted for the user's choice alone. The setCurrentIndex(0) in FormShow
    // therefore does not count as choosing a filter, and m_filtroStatus stays as it was.
    connect(cbFiltro, &QComboBox::activated, this, protegido([this] { cbFiltroClick(); }));
    // Unlike activated, this signal also fires when the program changes the index. carregaContas
    // blocks it while filling the combo and refreshes the label once at the end.
    connect(cbConta, &QComboBox::currentIndexChanged, this, [this] { mostraContaEscolhida(); });
    // The position arrives in the grid's viewport coordinates and the menu needs screen ones,
    // hence the mapping.
    connect(dbgBusca, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { pmStatus->popup(dbgBusca->viewport()->mapToGlobal(p)); });
    connect(dbgBusca, &QAbstractItemView::doubleClicked, this, protegido([this] { btnAlterarClick(); }));
    connect(dbgBusca, &DBGrid::tituloClicado, this, [this](int coluna) {
        DataSet* ds = lista();
        if (OrdenaGrid(dbgBusca, coluna, *ds, ColunasOrdenaveis)) mostraSelecao();
    });
    // The connection is to the selection model the grid has at this moment. Giving the view
    // another model creates another selection model, which would need this connection again.
    connect(dbgBusca->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        mostraSelecao();
        AbreEnderecoBoleta();
    });
    connect(btnImprimir, &QPushButton::clicked, this, protegido([this] { btnImprimirClick(); }));
    connect(btnBoleta, &QPushButton::clicked, this, protegido([this] { btnBoletaClick(); }));
    connect(btnImpBol, &QPushButton::clicked, this, protegido([this] { btnImpBolClick(); }));
    connect(btnCanImpBol, &QPushButton::clicked, this, [this] { fechaCaixaBoleta(); });
    connect(btnXML, &QPushButton::clicked, this, protegido([this] { ArquivosCaixa(); }));
    // Sends the titles to the e-mail monitor with the same type "E" that comandosMonitor uses for
    // its e-mail command. An empty list is reported by throwing, which leaves the handler through
    // the protegido wrapper.
    connect(btnEmailMonitor, &QPushButton::clicked, this, protegido([this] {
                reordenaPorNome();
                if (lista()->IsEmpty()) throw std::runtime_error("Não há dados!");
                MonitorBoleto::ExecutaTitulos(LoteBoleta::LeTitulos(condicao()), QStringLiteral("E"));
                Atualizar();
                Dialogos::Mensagem(QStringLiteral("Boletos enviado com sucesso"));
            }));
    connect(btnCC, &QPushButton::clicked, this, protegido([this] {
                DataSet* ds = lista();
                if (ds->IsEmpty()) return;
                // The receivables window on the row's customer.
                TformContaCadastro::AbreContas(this, QStringLiteral("R"), QString(), ds->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
            }));
    connect(btnCli, &QPushButton::clicked, this, protegido([this] {
                DataSet* ds = lista();
                if (ds->IsEmpty()) return;
                const int id = ds->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger();
                // A row without a customer id has no registration to open.
                if (id <= 0) return;
                ServicosCliFor::Mostra(this, id, QStringLiteral("C"));
                // The customer's name and address are shown with the list, so it is read again
                // after the registration window, which may have changed them.
                Atualizar();
            }));
    resize(798, 540);
}

TformLoteBoleta::~TformLoteBoleta() = default;

// The data set belongs to the dmCNT module and not to this window. Its SQL, filter and position
// are changed freely while the window is open, on condition that FormShow saved them and done
// restores them.
DataSet* TformLoteBoleta::lista() const { return dmCNT->cdsBuscaLoteBoleta2; }

// Gives the bank the list is on as a LoteBoleta index, or -1 when none is checked. For automatic
// debit, radio 0 becomes CEF and radio 1 Brasil; in the full group the id already is the index.
int TformLoteBoleta::banco() const
{
    if (debitoAutomatico()) {
        const int b = grupoBanco3->checkedId();
        return b == 0 ? LoteBoleta::CEF : b == 1 ? LoteBoleta::Brasil : -1;
    }
    return grupoBanco->checkedId();
}

// The bank chosen for the row being entered. It may differ from banco(), and btnSalvarClick then
// switches the list to it.
int TformLoteBoleta::bancoEntrada() const { return grupoBanco2->checkedId(); }

// Runs FormShow at the first show and not at later ones, such as after the window was hidden.
void TformLoteBoleta::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_mostrado) return;
    // Set before the call, so neither an exception in FormShow nor a show event arriving during it
    // starts the loading a second time.
    m_mostrado = true;
    try {
        FormShow();
    } catch (const std::exception& ex) {
        Dialogos::MostraErro(QString::fromUtf8(ex.what()));
    }
}

// Prepares the window on its first show. The order matters: save the data set, adapt to the branch
// of activity and kind, find the bank from the lot, and then load the list for that bank.
void TformLoteBoleta::FormShow()
{
    // Taken before the SQL or the filter is touched; done hands exactly this state back.
    m_listaAntes = lista()->guarda();
    const QDate hoje = DataServidor();
    // The due date range starts as the whole current month by the server's date: on 10 February
    // 2024 it is 01/02 to 29/02, as daysInMonth accounts for leap years.
    dtInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    dtFinal->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    const QString ramo = PegaRamoAtividade().toUpper();
    const bool software = ramo.contains(QLatin1String("SOFTWARE"));
    // The status filter is shown to software houses. Where it is hidden, reabreLista does not
    // apply it either.
    lblStatus->setVisible(software);
    cbFiltro->setVisible(software);
    cbFiltro->setCurrentIndex(0);
    if (debitoAutomatico()) {
        rgBanco->hide();
        rgBanco3->show();
        // These outputs are not offered for automatic debit, where btnGerar and the list editing
        // stay available.
        for (QPushButton* b : {btnImprimir, btnResumo, btnNum, btnBoleta}) b->setEnabled(false);
        setWindowTitle(QStringLiteral("Lote de débito automático"));
    }
    resize(798, 540);

    // The bank of the lot's first row.
    DataSet* ds = lista();
    ds->Close();
    // A first opening without a bank condition, just to see which bank the lot begins with;
    // reabreLista then opens it again for that bank.
    ds->setSQL(LoteBoleta::SqlListaLote(QString(), QString()));
    ds->Open();
    // An empty lot leaves the bank code at 0.
    m_codBanco = ds->IsEmpty() ? 0 : ds->FieldByName(QStringLiteral("CODBANCO")).AsInteger();
    m_tipoDocumento = ds->IsEmpty() ? 0 : ds->FieldByName(QStringLiteral("CODTIPODOCUMENTO")).AsInteger();
    const int b = LoteBoleta::BancoDoCodigo(m_codBanco);
    marcaGrupo(grupoBanco, b);
    // The debit group has its own numbering, so the bank index is translated: CEF to 0, Brasil to
    // 1, another bank to none checked. This is the reverse of what banco() does.
    marcaGrupo(grupoBanco3, b == LoteBoleta::CEF ? 0 : b == LoteBoleta::Brasil ? 1 : -1);
    // A Sicoob lot opens sorted by name, the order that comandosMonitor also asks for before its
    // commands.
    m_ordem = b == LoteBoleta::Sicoob ? 1 : 0;
    // For automatic debit the code is derived again from the radio just marked, so that the query
    // follows the bank shown and not the first row, which may belong to a bank this group does not
    // have.
    if (debitoAutomatico()) m_codBanco = LoteBoleta::CodigoBanco(banco());
    reabreLista();
    if (!ds->IsEmpty()) AbreEnderecoBoleta();

    if (ramo.contains(QLatin1String("COOPERATIVA"))) {
        // The caption is more than text: btnNumClick compares it with "Alt.Nº" to decide what the
        // button does. The caption stays "Alt.Nº", meaning renumbering, for a branch with
        // "MEDICINA DO TRABALHO" that is not a cooperative.
        btnNum->setText(QStringLiteral("Adicionar"));
        btnNum->setToolTip(QStringLiteral("Adicionar Sinistros/F.Reserva/Outros Rateios"));
    } else if (!ramo.contains(QLatin1String("MEDICINA DO TRABALHO"))) {
        btnNum->setText(QStringLiteral("Adicionar"));
        btnNum->setToolTip(QStringLiteral("Adicionar outros valores"));
    }
    // The XML files are a Caixa option, so the button needs both the parameter and CEF as the
    // current bank. rgBancoClick repeats the test when the bank changes.
    btnXML->setVisible(PegaParametro(QStringLiteral("GE_BOLETA_XML")).Ligado() && banco() == LoteBoleta::CEF);
    mostraPaginas();
}

// Reloads the list for the current bank, kind and order, then applies the status filter and
// refreshes the totals. Other methods set m_codBanco, m_ordem or m_filtroStatus and call this; it
// does not restore the current row, which Atualizar does.
void TformLoteBoleta::reabreLista()
{
    DataSet* ds = lista();
    QString condicao = QStringLiteral("L.CODBANCO = :BANCO");
    // Rows without a kind count as ordinary slips: in SQL a comparison with NULL is not true, so
    // they need the explicit test. The automatic debit list takes rows of exactly its own kind.
    if (debitoAutomatico())
        condicao += QStringLiteral(" AND L.TIPOBOLETA = :TIPO");
    else
        condicao += QStringLiteral(" AND (L.TIPOBOLETA IS NULL OR L.TIPOBOLETA = :TIPO)");
    ds->Close();
    ds->setSQL(LoteBoleta::SqlListaLote(condicao, m_ordem == 1 ? QStringLiteral("L.NOME, L.DTVENCIMENTO") : QString()));
    ds->setParametro(QStringLiteral("BANCO"), m_codBanco);
    ds->setParametro(QStringLiteral("TIPO"), m_tipo);
    // One more than the bank index, so 0 stands for no bank. It is set before Open, so whatever
    // reads it while rows are loading finds the current bank.
    dmCNT->BancoLoteBoleta = banco() + 1;   // 5 = Unibanco (street length)
    ds->Open();
    // Brings in all rows at once, because contasListadas, contasSelecionadas and the painting go
    // by linhasLidas. With a partial read, emptying or renumbering would stop at the last row
    // fetched.
    ds->FetchAll();
    // The status filter (shown to software houses): once an entry is chosen, its status between
    // the two due dates ("Todas as boletas": the dates alone).
    if (m_filtroStatus && cbFiltro->isVisibleTo(this)) {
        const QString codigo = cbFiltro->currentData().toString();
        const QDate de = dtInicial->date(), ate = dtFinal->date();
        // The code and dates are captured by value because the filter keeps running after this
        // method returns. Both limits are inclusive: with 01/02 and 29/02, a title due on 29/02
        // stays. New dates count from the next reload.
        ds->OnFilterRecord = [codigo, de, ate](DataSet& d) {
            const QDate v = d.FieldByName(QStringLiteral("DTVENCIMENTO")).AsDate();
            return (codigo.isEmpty() || d.FieldByName(QStringLiteral("STATUS")).AsString().trimmed() == codigo) && v >= de && v <= ate;
        };
        ds->setFiltered(true);
    } else {
        ds->setFiltered(false);
    }
    // Reloading may change the selected rows, so the count and total are worked out again.
    mostraSelecao();
}

// Chooses the instruction pages for two banks at once: the list's bank for the display and the
// entry panel's bank for the fields. It has to be called after marcaGrupo, which does not trigger
// it.
void TformLoteBoleta::mostraPaginas()
{
    const int lb = debitoAutomatico() ? banco() : grupoBanco->checkedId();
    const LoteBoleta::PaginaInstrucao pl = LoteBoleta::PaginaDoBanco(lb, false);
    // The display needs two of its three pages, since a 40 character instruction is stored as
    // INSTRUCAO1 and so appears as the first line of the standard page.
    pcInstrucoes->setCurrentIndex(pl == LoteBoleta::PaginaInstrucao::Instrucao60 ? 1 : 0);
    const LoteBoleta::PaginaInstrucao pe = LoteBoleta::PaginaDoBanco(bancoEntrada(), true);
    pcEntrada->setCurrentIndex(pe == LoteBoleta::PaginaInstrucao::Padrao ? 0 : pe == LoteBoleta::PaginaInstrucao::Instrucao60 ? 1 : 2);
    dmCNT->BancoLoteBoleta = lb + 1;
}

// Moves the list to the bank just clicked. The code must be set before the reload, as reabreLista
// filters by m_codBanco and not by the radio.
void TformLoteBoleta::rgBancoClick()
{
    m_codBanco = LoteBoleta::CodigoBanco(grupoBanco->checkedId());
    reabreLista();
    mostraPaginas();
    btnXML->setVisible(PegaParametro(QStringLiteral("GE_BOLETA_XML")).Ligado() && banco() == LoteBoleta::CEF);
}

void TformLoteBoleta::rgBanco3Click()
{
    // Goes through banco() because ids 0 and 1 of this group are not bank indexes.
    m_codBanco = LoteBoleta::CodigoBanco(banco());
    reabreLista();
    mostraPaginas();
}

void TformLoteBoleta::cbFiltroClick()
{
    const int i = cbFiltro->currentIndex();
    if (i < 0) return;
    // From here on the filter applies for the life of the window, since nothing switches it off
    // again. Until the first choice the list ignores the combo, although it already shows its
    // first entry.
    m_filtroStatus = true;
    reabreLista();
    setWindowTitle(LoteBoleta::Status().value(i).legenda);
    resumo();
}

// The account ids in the order of the list, which emptying, renumbering and printing work on. Rows
// are read by number rather than by stepping through the data set; a closed list gives an empty
// result.
QList<int> TformLoteBoleta::contasListadas() const
{
    QList<int> r;
    DataSet* ds = lista();
    if (!ds->Active()) return r;
    const int c = ds->FieldByName(QStringLiteral("ID_CONTA")).Index();
    for (int i = 0; i < ds->linhasLidas(); ++i) r << ds->valorNaLinha(i, c).toInt();
    return r;
}

// The account ids of the marked rows, from top to bottom.
QList<int> TformLoteBoleta::contasSelecionadas() const
{
    QList<int> r;
    DataSet* ds = lista();
    if (!ds->Active()) return r;
    QList<int> linhas;
    for (const QModelIndex& i : dbgBusca->selectionModel()->selectedRows()) linhas << i.row();
    // Qt does not promise selectedRows in screen order: marking row 5 and then row 2 may deliver
    // them that way. Sorting makes the result follow the list.
    std::sort(linhas.begin(), linhas.end());
    const int c = ds->FieldByName(QStringLiteral("ID_CONTA")).Index();
    for (int l : linhas)
        if (l < ds->linhasLidas()) r << ds->valorNaLinha(l, c).toInt();
    return r;
}

// Adds up the marked rows for the footer. Both labels speak of the selection and not of the whole
// list: two marked rows of 100,00 and 50,50 show 2 accounts and R$ 150,50.
void TformLoteBoleta::mostraSelecao()
{
    DataSet* ds = lista();
    Currency total;
    int n = 0;
    if (ds->Active()) {
        const int c = ds->FieldByName(QStringLiteral("VALOR")).Index();
        for (const QModelIndex& i : dbgBusca->selectionModel()->selectedRows()) {
            // The selection may still name rows that the reloaded data set no longer has; they are
            // left out of the count as well as of the sum.
            if (i.row() >= ds->linhasLidas()) continue;
            const QVariant v = ds->valorNaLinha(i.row(), c);
            // The value may arrive as a Currency or in another type. The first is taken as it is,
            // the others are converted through their text.
            total += v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::deTextoOuZero(v.toString());
            ++n;
        }
    }
    lblNumContas->setText(QStringLiteral("Nº de Contas: %1").arg(n));
    lblTotalSelecionado->setText(QStringLiteral("Total Selecionado: R$ ") + total.formatado(2, true));
}

// Shows the address and instructions of the current record, which need not be among the selected
// rows. With a closed or empty list the panels are cleared, so they do not keep the data of a row
// that is gone.
void TformLoteBoleta::AbreEnderecoBoleta()
{
    DataSet* ds = lista();
    if (!ds->Active() || ds->IsEmpty()) {
        lblDadosAdicionais->clear();
        for (int i = 0; i < pcInstrucoes->count(); ++i) static_cast<QLabel*>(pcInstrucoes->widget(i))->clear();
        return;
    }
    auto t = [ds](const char* c) { return ds->FieldByName(QLatin1String(c)).AsString().trimmed(); };
    // The first arg call fills %1 to %9 in one pass; the second fills the two markers left, %10
    // with the postcode and %11 with the restriction.
    lblDadosAdicionais->setText(QStringLiteral("IE/RG: %1   CPF/CNPJ: %2\nE-mail: %3\n%4 %5 %6 - %7\n%8 - %9   CEP: %10\n%11")
                                    .arg(t("IE_RG"), t("CGC_CPF"), t("EMAIL"), t("ENDERECO"), t("NUMERORUA"), t("COMPLEMENTO"), t("BAIRRO"),
                                         t("CIDADE"), t("ESTADO"))
                                    .arg(t("CEP"), t("RESTRICAO")));
    // The casts rely on each page of pcInstrucoes being a QLabel, as the constructor makes them.
    static_cast<QLabel*>(pcInstrucoes->widget(0))
        ->setText(QStringList{t("INSTRUCAO1"), t("INSTRUCAO2"), t("INSTRUCAO3"), t("INSTRUCAO4")}.join(QLatin1Char('\n')));
    static_cast<QLabel*>(pcInstrucoes->widget(1))->setText(t("INSTRUCAO60"));
    static_cast<QLabel*>(pcInstrucoes->widget(2))->setText(t("INSTRUCAO1"));
}

// Reloads the list and returns to the same row number, not to the same title. After row 3 of 5 is
// removed, the cursor stands on the former row 4; after row 5 is removed, 5 exceeds the 4 rows
// left and the position is what the reload gave.
void TformLoteBoleta::Atualizar()
{
    DataSet* ds = lista();
    const int linha = ds->Active() ? ds->RecNo() : 0;
    reabreLista();
    if (linha > 0 && linha <= ds->linhasLidas()) ds->setRecNo(linha);
    AbreEnderecoBoleta();
}

// --- entry panel ---------------------------------------------------------------------------------

void TformLoteBoleta::modoEntrada(bool entrando)
{
    // The entry panel takes the list's place, so that the window stays within the screen.
    pnlBotoes->setEnabled(!entrando);
    // The list is disabled as well as hidden, while the buttons are only disabled and stay in
    // sight.
    pnlPrincipal->setEnabled(!entrando);
    pnlPrincipal->setVisible(!entrando);
    pnlEntrada->setVisible(entrando);
}

// Opens the entry panel empty for a new row. Clearing m_textoCliente and m_idCliFor matters
// because eCliExit compares with them: left over, they would make the same customer typed again
// look unchanged, and the accounts would not be loaded.
void TformLoteBoleta::btnNovoClick()
{
    m_alterando = false;
    m_idContaEditada = 0;
    m_idCliFor = 0;
    m_textoCliente.clear();
    eCli->clear();
    cbConta->clear();
    for (QLineEdit* e : eInstrucao) e->clear();
    eInstrucao60->clear();
    eInstrucao40->clear();
    // Automatic debit starts with the instructions from the parameters CO_INSTRUCAO1 to
    // CO_INSTRUCAO4, cut to the 40 characters of the fields.
    if (debitoAutomatico())
        for (int i = 0; i < 4; ++i) eInstrucao[size_t(i)]->setText(PegaParametro(QStringLiteral("CO_INSTRUCAO%1").arg(i + 1)).Texto().left(40));
    marcaGrupo(grupoBanco2, banco());
    modoEntrada(true);
    // Needed after marcaGrupo, which does not emit the click signal that normally switches the
    // page.
    mostraPaginas();
    eCli->setFocus();
}

// Looks up the customer when the field loses focus and loads the open accounts. Text equal to the
// last one handled is skipped, so tabbing through the field neither searches again nor resets the
// chosen account.
void TformLoteBoleta::eCliExit()
{
    const QString texto = eCli->text().trimmed();
    if (texto == m_textoCliente) return;
    // Recorded before the search: should the field lose focus again while a message or search
    // window is open, the test above ends that second call.
    m_textoCliente = texto;
    if (texto.isEmpty()) {
        m_idCliFor = 0;
        cbConta->clear();
        return;
    }
    const int id = ServicosCliFor::Acha(texto, QStringLiteral("C"));
    if (id <= 0) {
        // Zero means nothing was found and gets the message; a negative result is treated alike
        // but without it.
        if (id == 0) Dialogos::MostraAviso(QStringLiteral("Cliente não encontrado!"));
        // A marker that differs from what was typed. After "SILVA" fails, leaving the field with
        // "SILVA" still in it searches again instead of being skipped as unchanged.
        m_textoCliente = QStringLiteral("#");
        m_idCliFor = 0;
        cbConta->clear();
        eCli->setFocus();
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    if (q.next()) {
        eCli->setText(q.value(0).toString().trimmed());
        // The field now holds the registered name, so that becomes the remembered text. Otherwise
        // the next focus change would see a difference and repeat the search.
        m_textoCliente = eCli->text().trimmed();
    }
    carregaContas(id);
}

// Fills the combo with the customer's unpaid receivables by due date and selects idConta if it is
// among them. The account id is the item data, and a longer description goes into the tooltip
// role, from which mostraContaEscolhida takes its text.
void TformLoteBoleta::carregaContas(int idCliFor, int idConta)
{
    m_idCliFor = idCliFor;
    // Keeps currentIndexChanged quiet while items come and go; the label is refreshed by the
    // direct call at the end.
    QSignalBlocker b(cbConta);
    cbConta->clear();
    // STATUS <> 'E' is not true for a NULL status, so accounts without one are admitted by their
    // own test. A payment date of any kind keeps an account out.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA, DUPLICATA, DTVENCIMENTO, VALOR, DTEMISSAO FROM CNT_CONTA "
                                                "WHERE ID_CLIFOR = ? AND TIPO = 'R' AND DTPAGAMENTO IS NULL "
                                                "AND (STATUS IS NULL OR STATUS <> 'E') ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 {idCliFor});
    // The blank first item carries id 0, so a new entry starts with no account, and btnSalvarClick
    // refuses to save until one is chosen.
    cbConta->addItem(QString(), 0);
    while (q.next()) {
        const QString t = QStringLiteral("%1   %2   %3")
                              .arg(q.value(1).toString().trimmed(), q.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                   Currency::deTextoOuZero(q.value(3).toString()).formatado(2, true));
        cbConta->addItem(t, q.value(0).toInt());
        cbConta->setItemData(cbConta->count() - 1,
                             QStringLiteral("Vencimento: %1   Valor: %2   Emissão: %3")
                                 .arg(q.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                      Currency::deTextoOuZero(q.value(3).toString()).formatado(2, true),
                                      q.value(4).toDate().toString(QStringLiteral("dd/MM/yyyy"))),
                             Qt::ToolTipRole);
    }
    if (idConta > 0) {
        const int i = cbConta->findData(idConta);
        if (i >= 0) cbConta->setCurrentIndex(i);
    }
    mostraContaEscolhida();
}

// The blank item has no tooltip text, so choosing it empties the label.
void TformLoteBoleta::mostraContaEscolhida() { lblDadosConta->setText(cbConta->currentData(Qt::ToolTipRole).toString()); }

// Opens the entry panel on the current row, from the button or a double click. It does nothing
// when there is no row.
void TformLoteBoleta::btnAlterarClick()
{
    DataSet* ds = lista();
    if (!ds->Active() || ds->IsEmpty()) return;
    m_alterando = true;
    m_idContaEditada = ds->FieldByName(QStringLiteral("ID_CONTA")).AsInteger();
    eCli->setText(ds->FieldByName(QStringLiteral("NOME")).AsString().trimmed());
    // Remembering the loaded name keeps eCliExit from searching for it when the user merely passes
    // through the field.
    m_textoCliente = eCli->text().trimmed();
    carregaContas(ds->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger(), m_idContaEditada);
    // The account may have been paid or had its status changed since it joined the lot, in which
    // case the query for open accounts does not return it. It is added by hand, or else its
    // instructions could not be saved.
    if (cbConta->findData(m_idContaEditada) < 0) {
        cbConta->addItem(ds->FieldByName(QStringLiteral("DUPLICATA")).AsString().trimmed(), m_idContaEditada);
        cbConta->setCurrentIndex(cbConta->count() - 1);
    }
    for (int i = 0; i < 4; ++i) eInstrucao[size_t(i)]->setText(ds->FieldByName(QStringLiteral("INSTRUCAO%1").arg(i + 1)).AsString().trimmed());
    eInstrucao60->setText(ds->FieldByName(QStringLiteral("INSTRUCAO60")).AsString().trimmed());
    // The 40 character page shares the storage of the first standard instruction, so both fields
    // start with the same text.
    eInstrucao40->setText(eInstrucao[0]->text());
    marcaGrupo(grupoBanco2, banco());
    modoEntrada(true);
    // Settles the visible page first, because the focus then goes to the first field of that page.
    mostraPaginas();
    (pcEntrada->currentIndex() == 0 ? eInstrucao[0] : pcEntrada->currentIndex() == 1 ? eInstrucao60 : eInstrucao40)->setFocus();
}

// Leaves the entry without writing anything, also when Escape calls it. The fields may keep their
// contents, since btnNovoClick and btnAlterarClick fill them afresh.
void TformLoteBoleta::btnCancelarClick()
{
    modoEntrada(false);
    dbgBusca->setFocus();
}

// Validates the entry, writes the row and shows it in the list, changing the list's bank if
// necessary. The checks come before the first write, so a refused entry leaves the lot unchanged
// and the panel open.
void TformLoteBoleta::btnSalvarClick()
{
    // The blank item gives 0, and so does an empty combo, whose invalid data converts to 0.
    const int idConta = cbConta->currentData().toInt();
    if (idConta <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha o número da Conta, após escolher o Cliente!"));
        return;
    }
    const int b = bancoEntrada();
    if (b < 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha o banco!"));
        return;
    }
    LoteBoleta::LinhaLote l;
    l.idConta = m_alterando ? m_idContaEditada : idConta;
    // Example: row of account 10 changed to account 12. Account 10 leaves the lot, idConta becomes
    // 12, and with m_alterando cleared the row is saved as new, under this window's kind.
    if (m_alterando && idConta != m_idContaEditada) {
        // Another instalment chosen for the row: the row moves to it.
        LoteBoleta::EsvaziaLote({m_idContaEditada});
        l.idConta = idConta;
        m_alterando = false;
    }
    l.banco = b;
    l.novo = !m_alterando;
    // Just new rows carry the window's kind; a changed row passes 0.
    l.tipoBoleta = m_alterando ? 0 : m_tipo;
    for (int i = 0; i < 4; ++i) l.instrucao[size_t(i)] = eInstrucao[size_t(i)]->text();
    // On the 40 character page the visible field replaces instruction 1; the hidden standard field
    // could still hold older text.
    if (pcEntrada->currentIndex() == 2) l.instrucao[0] = eInstrucao40->text();
    l.instrucao60 = eInstrucao60->text();
    if (cbFiltro->isVisible() && b == LoteBoleta::Sicoob) {
        const QString c = cbFiltro->currentData().toString();
        if (cbFiltro->currentIndex() == 0)
            l.status = QStringLiteral("I");
        else if (c != QLatin1String("R"))
            l.status = c;
    }
    LoteBoleta::SalvaLinhaLote(l);
    // The list must be back before reabreLista, which applies the status filter only while the
    // combo counts as visible in the window.
    modoEntrada(false);
    // The list shows one bank: that of the row just saved, so that the user sees it.
    if (!debitoAutomatico() && m_codBanco != LoteBoleta::CodigoBanco(b)) {
        // Marking the radio does not run rgBancoClick, so the bank code and the pages are brought
        // into line by hand.
        marcaGrupo(grupoBanco, b);
        m_codBanco = LoteBoleta::CodigoBanco(b);
        mostraPaginas();
    }
    reabreLista();
    // Looks for the account by id, as its row number depends on the order and on the other rows.
    lista()->Locate(QStringLiteral("ID_CONTA"), l.idConta);
    AbreEnderecoBoleta();
}

// Takes the current row out of the lot, after a question. It uses the same call as emptying, with
// a single id, so it is the lot entry and not the account that goes.
void TformLoteBoleta::btnExcluirClick()
{
    DataSet* ds = lista();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir o Lançamento?"))) return;
    LoteBoleta::EsvaziaLote({int(ds->FieldByName(QStringLiteral("ID_CONTA")).AsInteger())});
    Atualizar();
}

void TformLoteBoleta::btnEsvaziarClick()
{
    if (!Dialogos::Confirma(QStringLiteral("Esta opção não exclui as contas abaixo do Cadastro de Contas,\rapenas esvazia o lote de emissão de "
                                           "boleta.\r\rDeve ser usado após a geração do lote de Cobrança.\r\rDeseja esvaziar o lote de boleta?")))
        return;
    // Works on the ids listed at this moment, so lots of other banks and rows of the other kind
    // are not passed on.
    LoteBoleta::EsvaziaLote(contasListadas());
    Atualizar();
}

// Gives the marked rows a new status from the context menu. With nothing marked it ends without a
// message; the list is reloaded because the new status may take rows out of the filter.
void TformLoteBoleta::AlteraStatusLote(const QString& status)
{
    const QList<int> ids = contasSelecionadas();
    if (ids.isEmpty()) return;
    LoteBoleta::AlteraStatusLote(ids, status);
    Atualizar();
    Dialogos::Mensagem(QStringLiteral("Procedimento realizado"));
}

// Does one of two things according to the button's caption, which FormShow sets from the branch of
// activity: "Alt.Nº" opens the renumbering box, another caption calls the plugged-in hook.
void TformLoteBoleta::btnNumClick()
{
    if (btnNum->text() != QStringLiteral("Alt.Nº")) {
        if (ganchos().adicionar)
            ganchos().adicionar(*this);
        else
            Dialogos::MostraAviso(QStringLiteral("Adição de valores não disponível nesta instalação."));
        return;
    }
    eNumInicial->setText(QStringLiteral("1"));
    gbNum->show();
    eNumInicial->setFocus();
    eNumInicial->selectAll();
}

// Renumbers the duplicates of the whole list, not of the selection. Text that is not a number, and
// negative numbers, are refused and the box stays open; 0 is accepted.
void TformLoteBoleta::BitBtn1Click()
{
    bool ok = false;
    const int inicial = eNumInicial->text().trimmed().toInt(&ok);
    if (!ok || inicial < 0) {
        Dialogos::MostraAviso(QStringLiteral("Número Inicial inválido!"));
        eNumInicial->setFocus();
        return;
    }
    // The ids go in list order, so the sorting in use when the box is confirmed is the order in
    // which they are handed over.
    LoteBoleta::RenumeraDuplicatas(contasListadas(), inicial);
    gbNum->hide();
    Atualizar();
}

void TformLoteBoleta::btnConfigClick() { AbreFormModal<TformContaConfiguraBoleta>(this); }

// Fills the summary table with one line per account plan for the two dates in the window. Neither
// the bank nor the status enters the call.
void TformLoteBoleta::resumo()
{
    const auto linhas = LoteBoleta::ResumoPlanoConta(dtInicial->date(), dtFinal->date());
    dbgResumo->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        // The table takes ownership of each item and deletes the one it replaces, so refilling
        // does not leak.
        dbgResumo->setItem(i, 0, new QTableWidgetItem(linhas[i].first));
        auto* v = new QTableWidgetItem(linhas[i].second.formatado(2, true));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dbgResumo->setItem(i, 1, v);
    }
}

void TformLoteBoleta::btnResumoClick()
{
    gbResumo->show();
    dbgResumo->setFocus();
}

// --- remittance ----------------------------------------------------------------------------------

void TformLoteBoleta::btnGerarClick()
{
    const int b = banco();
    // Tested first, because Sicoob has its own list of commands and skips the general confirmation
    // below.
    if (b == LoteBoleta::Sicoob) {
        comandosMonitor();
        return;
    }
    if (debitoAutomatico()) {
        if (!Dialogos::Confirma(QStringLiteral("Gerar Lote débito automático?"))) return;
        if (b != LoteBoleta::Brasil) return;
        LoteBoleta::OpcoesRemessa o;
        o.banco = b;
        o.debitoAutomatico = true;
        // The values are positional: bank code, kind, automatic debit flag, a further flag left
        // false here, and order. condicao() builds the same structure in the same sequence.
        o.condicao = {m_codBanco, m_tipo, true, false, m_ordem};
        const LoteBoleta::ResultadoRemessa r = LoteBoleta::GeraRemessa(o);
        Dialogos::Mensagem(QStringLiteral("Arquivo gerado: %1").arg(r.arquivos.join(QStringLiteral(", "))));
        return;
    }
    if (b < 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha o banco!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Gerar Lote de Boleta?"))) return;
    if (b == LoteBoleta::CEF) {
        gbCEF->show();
        eCodInicial->setFocus();
        return;
    }
    if (b == LoteBoleta::Bradesco) {
        // The occurrence returns to its first entry each time the box opens, so a cancellation
        // sent earlier is not repeated by accident. The sequence field keeps its last text.
        cbOcorrencia->setCurrentIndex(0);
        (PegaParametro(QStringLiteral("BD_EMITE")).Igual(1) ? rbEmissaoBradesco : rbEmissaoCliente)->setChecked(true);
        gbBradesco->show();
        cbOcorrencia->setFocus();
        return;
    }
    LoteBoleta::OpcoesRemessa o;
    o.banco = b;
    o.condicao = {m_codBanco, m_tipo, false, false, m_ordem};
    if (b == LoteBoleta::Santander) {
        // Santander has no range box of its own: the values last entered in the Caixa box.
        o.codigoInicial = eCodInicial->text().trimmed().toLongLong();
        o.codigoFinal = eCodFinal->text().trimmed().toLongLong();
    }
    const LoteBoleta::ResultadoRemessa r = LoteBoleta::GeraRemessa(o);
    Atualizar();
    // After Atualizar, which puts the cursor back on the old row number and would undo the move.
    if (b == LoteBoleta::Santander) vaiParaCodigo(o.codigoFinal);
    mensagemArquivos(r, b == LoteBoleta::Santander ? QStringLiteral("Sacados.txt e Titulos.txt") : QString());
}

void TformLoteBoleta::mensagemArquivos(const LoteBoleta::ResultadoRemessa& r, const QString& nomes)
{
    QStringList arquivos;
    for (const QString& a : r.arquivos) arquivos << QFileInfo(a).fileName();
    const QString pasta = r.arquivos.isEmpty() ? QString() : QFileInfo(r.arquivos.first()).absolutePath();
    Dialogos::Mensagem(QStringLiteral("Arquivos \"%1\" gerados com Sucesso!\r\rCaminho: %2")
                           .arg(nomes.isEmpty() ? arquivos.join(QStringLiteral(" e ")) : nomes, pasta));
}

// Moves to the row with this customer code; 0, which an empty range field gives, leaves the cursor
// where it is.
void TformLoteBoleta::vaiParaCodigo(int64_t codigo)
{
    // int64_t is long on some platforms, a type QVariant has no exact constructor for; the
    // conversion to qlonglong removes the ambiguity.
    if (codigo > 0) lista()->Locate(QStringLiteral("CODIGO"), QVariant(qlonglong(codigo)));
}

// Writes the Bradesco remittance from the box. The box is hidden only after the sequence has
// passed the check, so a wrong one can be corrected in place.
void TformLoteBoleta::btnGeraClick()
{
    const QString seq = eSequencia->text().trimmed();
    // Nothing, one digit or two digits pass: "", "3" and "03" are accepted, "A1" is not. The
    // expression is static so that it is compiled once.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{0,2}$"));
    if (!digitos.match(seq).hasMatch()) {
        Dialogos::MostraAviso(QStringLiteral("A sequência do arquivo deve ter até 2 dígitos."));
        eSequencia->setFocus();
        return;
    }
    gbBradesco->hide();
    LoteBoleta::OpcoesRemessa o;
    o.banco = LoteBoleta::Bradesco;
    o.condicao = {m_codBanco, m_tipo, false, false, m_ordem};
    o.ocorrenciaBradesco = cbOcorrencia->currentText();
    o.sequenciaBradesco = seq;
    o.emissaoBradesco = rbEmissaoBradesco->isChecked();
    const LoteBoleta::ResultadoRemessa r = LoteBoleta::GeraRemessa(o);
    Atualizar();
    Dialogos::Mensagem(QStringLiteral("Arquivo gerado: %1\rTítulos: %2   Total: R$ %3")
                           .arg(r.arquivos.join(QStringLiteral(", ")))
                           .arg(r.titulos)
                           .arg(r.total.formatado(2, true)));
}

// The CE_SIGCB parameter decides the route after the Caixa box: off goes to ArquivosCaixa, which
// asks for the form, and on writes the remittance directly.
void TformLoteBoleta::btnConfOrcClick()
{
    gbCEF->hide();
    if (!PegaParametro(QStringLiteral("CE_SIGCB")).Ligado()) {
        ArquivosCaixa();
        return;
    }
    LoteBoleta::OpcoesRemessa o;
    o.banco = LoteBoleta::CEF;
    o.condicao = {m_codBanco, m_tipo, false, false, m_ordem};
    const LoteBoleta::ResultadoRemessa r = LoteBoleta::GeraRemessa(o);
    Atualizar();
    Dialogos::Mensagem(QStringLiteral("Arquivo gerado: %1\rTítulos: %2   Total: R$ %3")
                           .arg(r.arquivos.join(QStringLiteral(", ")))
                           .arg(r.titulos)
                           .arg(r.total.formatado(2, true)));
}

// Writes the Caixa title files, coming from btnXML or from the range box. Both questions are asked
// before anything is generated, so cancelling either one leaves no files behind.
void TformLoteBoleta::ArquivosCaixa()
{
    LoteBoleta::OpcoesRemessa o;
    o.banco = LoteBoleta::CEF;
    o.condicao = {m_codBanco, m_tipo, false, false, m_ordem};
    if (PegaParametro(QStringLiteral("CE_PEDIRFORMA")).Ligado()) {
        const int quem = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Título emitido por:"), QStringLiteral("Cedente"),
                                            QStringLiteral("Caixa"));
        // Answers count from 1 in the order of the buttons and 0 means cancelled. Here 1 is the
        // assignor and 2 is Caixa, which sets caixaImprime.
        if (quem == 0) return;
        o.caixaImprime = quem == 2;
    }
    const bool xml = PegaParametro(QStringLiteral("GE_BOLETA_XML")).Ligado();
    // With both parameters on, the form is XML and there is nothing to ask. Otherwise the answer
    // is the form number itself: 1 full page, 2 booklet, and 3 XML, which is offered when
    // GE_BOLETA_XML is on.
    if (xml && PegaParametro(QStringLiteral("CE_SIGCB")).Ligado()) {
        o.formularioCaixa = 3;
    } else {
        o.formularioCaixa = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Formulário:"),
                                               QStringLiteral("Folha Inteira"), QStringLiteral("Carnê"), xml ? QStringLiteral("XML") : QString());
        if (o.formularioCaixa == 0) return;
    }
    o.codigoInicial = eCodInicial->text().trimmed().toLongLong();
    o.codigoFinal = eCodFinal->text().trimmed().toLongLong();
    const LoteBoleta::ResultadoRemessa r = LoteBoleta::GeraRemessa(o);
    Atualizar();
    vaiParaCodigo(o.codigoFinal);
    mensagemArquivos(r, o.formularioCaixa == 3 ? QStringLiteral("Titulos.xml") : QStringLiteral("Sacados.txt e Titulos.txt"));
}

// --- monitor and prints ---------------------------------------------------------------------------

LoteBoleta::CondicaoLote TformLoteBoleta::condicao() const { return {m_codBanco, m_tipo, debitoAutomatico(), false, m_ordem}; }

// Sorts the list by name and goes to its first row. m_ordem stays at 1, so later reloads and the
// remittances built from it follow the name order too.
void TformLoteBoleta::reordenaPorNome()
{
    m_ordem = 1;
    reabreLista();
    if (!lista()->IsEmpty()) lista()->First();
}

// The titles as listed (bank, kind and status filter), in list order.
std::vector<Cobranca::TituloLote> TformLoteBoleta::titulosListados() const
{
    const QList<int> ids = contasListadas();
    // Maps each account to its row number, serving both as the membership test and as the sort
    // key. Example: with 7, 3, 9 listed and titles 3, 7, 8 read, 8 is dropped and the result is 7,
    // 3.
    QHash<int, int> pos;
    for (int i = 0; i < ids.size(); ++i) pos.insert(ids[i], i);
    std::vector<Cobranca::TituloLote> r;
    // LeTitulos knows the bank and kind but not the status and date filter, which exists only on
    // the list; the membership test brings that in. The titles are moved, as the vector being
    // walked is a temporary.
    for (Cobranca::TituloLote& t : LoteBoleta::LeTitulos(condicao()))
        if (pos.contains(int(t.idConta))) r.push_back(std::move(t));
    std::stable_sort(r.begin(), r.end(), [&](const auto& a, const auto& b) { return pos.value(int(a.idConta)) < pos.value(int(b.idConta)); });
    return r;
}

// Offers the Sicoob commands: 1 prints, e-mails or lists the titles, 2 writes the remittance, 3
// opens the configuration. The wording of command 1 depends on the status filter.
void TformLoteBoleta::comandosMonitor()
{
    reordenaPorNome();
    if (lista()->IsEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Não há dados!"));
        return;
    }
    // The combo counts once the user has chosen an entry, in step with reabreLista.
    const QString filtro = m_filtroStatus ? cbFiltro->currentData().toString() : QString();
    // Pads the number to six digits for the button: 42 reads "Remessa 000042", and without the
    // parameter it is "Remessa 000001".
    const QString remessa = QStringLiteral("Remessa ") + QString::number(PegaParametro(QStringLiteral("SI_NUMREMESSA")).Inteiro(1)).rightJustified(6, QLatin1Char('0'));
    // Status F and A ask no question, so for them the previous answer stands. The other filters
    // overwrite r just below.
    int r = m_ultimoComando;
    if (filtro == QLatin1String("E"))
        r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Comando:"), QStringLiteral("Enviar Email"), remessa,
                               QStringLiteral("Mudar Nº Remessa"));
    else if (filtro == QLatin1String("R"))
        r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Comando:"), QStringLiteral("Lista FIS"), remessa,
                               QStringLiteral("Mudar Nº Remessa"));
    else if (filtro != QLatin1String("F") && filtro != QLatin1String("A"))
        r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Comando:"), QStringLiteral("Imprimir"), remessa,
                               QStringLiteral("Mudar Nº Remessa"));
    m_ultimoComando = r;
    if (r == 1 && filtro == QLatin1String("F")) {
        Dialogos::Mensagem(QStringLiteral("Boletas com Status = \"Email Finalizado\""));
        return;
    }
    if (r == 1) {
        // The command type follows the filter: "E" for e-mail, none for R, and "I" for the rest.
        // titulosListados is used so that the filter also limits what is sent.
        const QString tipo = filtro == QLatin1String("E") ? QStringLiteral("E") : filtro == QLatin1String("R") ? QString() : QStringLiteral("I");
        MonitorBoleto::ExecutaTitulos(titulosListados(), tipo);
        Atualizar();
        Dialogos::Mensagem(QStringLiteral("Arquivos \"ENT.TXT\" gerados com Sucesso!\r\rCaminho: ") + PegaParametro(QStringLiteral("SI_CAMINHOTXT")).Texto());
    } else if (r == 2) {
        const bool numeroNoComando = PegaParametro(QStringLiteral("GE_NOMESINTEGRA")).Ligado() ||
                                     (TformgeImpressao::NomeEmpresa && TformgeImpressao::NomeEmpresa().toUpper().contains(QLatin1String("KANTORO")));
        const QString caminho = MonitorBoleto::ExecutaRemessa(numeroNoComando);
        Dialogos::Mensagem(QStringLiteral("Remessa Gerada com sucesso!\r\rCaminho: ") + caminho);
    } else if (r == 3) {
        btnConfigClick();
    }
}

// Asks for the report and prints it. The third text holds two choices divided by "*", so the
// answers run to 4: protocol, slip list, labels and slips.
void TformLoteBoleta::btnImprimirClick()
{
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Tipo de Relatório:"), QStringLiteral("Protocolo"),
                                     QStringLiteral("Rel.Boletas"), QStringLiteral("Etiquetas*Boleta"));
    if (r == 1) {
        const int ordem = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de ordem:"), QStringLiteral("Nome/Razão"),
                                             QStringLiteral("Nome Fantasia"), QStringLiteral("Código"));
        if (ordem == 0) return;
        const int destino = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de impressão:"),
                                               QStringLiteral("Imp.Matricial"), QStringLiteral("Vídeo"), QStringLiteral("J.Tinta/Laser"));
        if (destino == 0) return;
        std::vector<Cobranca::TituloLote> t = titulosListados();
        // Ties are broken by the next field of the tuple, so one customer's titles come by due
        // date. In the trade name order the registered name stands in between, keeping customers
        // with the same trade name apart.
        std::stable_sort(t.begin(), t.end(), [ordem](const auto& a, const auto& b) {
            if (ordem == 1) return std::tie(a.nome, a.dtVencimento) < std::tie(b.nome, b.dtVencimento);
            if (ordem == 2) return std::tie(a.nomeFantasia, a.nome, a.dtVencimento) < std::tie(b.nomeFantasia, b.nome, b.dtVencimento);
            return std::tie(a.codigo, a.dtVencimento) < std::tie(b.codigo, b.dtVencimento);
        });
        const QStringList linhas = ImpressaoLote::ProtocoloTexto(t, destino == 1 ? 62 : 88, false, ImpressaoLote::SegundoEndereco);
        QByteArray bytes;
        // The printer and the text file receive Windows-1252 bytes with CR LF line ends, not
        // Unicode text.
        for (const QString& l : linhas) bytes += Codificacao::paraWindows1252(l) + "\r\n";
        // Choice 1 sends the lines straight to the printer port and ends. The other two write them
        // to the text file and open the viewer, whose mode tells video from printer output.
        if (destino == 1) {
            Portas::envia(QStringLiteral("LPT1"), bytes);
            return;
        }
        Portas::envia(QStringLiteral("C:\\REL.TXT"), bytes);
        TformRelVideo v(this);
        v.Modo = destino == 2 ? QStringLiteral("V") : QStringLiteral("I80");
        v.Linhas = linhas;
        Dialogos::Modal(v);
    } else if (r == 2) {
        Relatorio::Saida::previa(ImpressaoLote::RelacaoBoletas(titulosListados(), dtInicial->date(), dtFinal->date()), QStringLiteral("Relatório das Boletas"));
    } else if (r == 3) {
        // Labels cover the lots of all banks that have a code, not just the bank on screen, and
        // come by name within each bank.
        std::vector<Cobranca::TituloLote> todos;
        for (int b = 0; b < LoteBoleta::QtdBancos; ++b) {
            const int cod = LoteBoleta::CodigoBanco(b);
            if (cod <= 0) continue;
            bool repetido = false;
            // Compares the code with those of the banks before it. If two indexes shared one code,
            // the same rows would be read twice and each label printed double.
            for (int k = 0; k < b; ++k) repetido = repetido || LoteBoleta::CodigoBanco(k) == cod;
            if (repetido) continue;
            for (Cobranca::TituloLote& t : LoteBoleta::LeTitulos({cod, 0, false, false, 1})) todos.push_back(std::move(t));
        }
        Relatorio::Saida::previa(ImpressaoLote::Etiquetas(todos), QStringLiteral("Etiquetas"));
    } else if (r == 4) {
        const int b = banco();
        if (b != LoteBoleta::Bradesco && b != LoteBoleta::CEF) return;
        const Relatorio::Documento d = BoletoImpresso::Boletos(b, contasListadas());
        // The document was built from the ids listed before; the list is then refreshed so that it
        // is current behind the preview.
        Atualizar();
        Relatorio::Saida::previa(d, QStringLiteral("Boletas"));
    }
}

// Shows the box for preprinted forms and blocks the rest of the window, so the list cannot change
// meanwhile. fechaCaixaBoleta must be called to release it.
void TformLoteBoleta::btnBoletaClick()
{
    pnlBotoes->setEnabled(false);
    pnlPrincipal->setEnabled(false);
    gbBoleta->show();
    cbBancoBoleta->setFocus();
}

void TformLoteBoleta::fechaCaixaBoleta()
{
    gbBoleta->hide();
    pnlBotoes->setEnabled(true);
    pnlPrincipal->setEnabled(true);
}

// Prints on preprinted forms, for the current row or for the whole list, directly to the printer
// port.
void TformLoteBoleta::btnImpBolClick()
{
    const ImpressaoLote::FormularioPreImpresso f = ImpressaoLote::FormularioDoBanco(cbBancoBoleta->currentText());
    // Closes the box before the first possible return, so that a refusal or an unavailable form
    // does not leave the window disabled.
    fechaCaixaBoleta();
    if (f == ImpressaoLote::FormularioPreImpresso::Nenhum) {
        Dialogos::MostraAviso(QStringLiteral("Não desenvolvida!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Imprimir Boleta(s) agora?"), QStringLiteral("Confirmação"))) return;
    DataSet* ds = lista();
    if (ds->IsEmpty()) return;
    const QString pergunta = QStringLiteral("Somente a Conta Selecionada?\r\rNome: ") + ds->FieldByName(QStringLiteral("NOME")).AsString() +
                             QStringLiteral("\rVencto: ") + ds->FieldByName(QStringLiteral("DTVENCIMENTO")).AsDate().toString(QStringLiteral("dd/MM/yy")) +
                             QStringLiteral("\rValor: ") +
                             Currency::deTextoOuZero(ds->FieldByName(QStringLiteral("VALOR")).AsString()).arredondado(2).formatado(2, false);
    const bool somenteAtual = Dialogos::Confirma(pergunta, QStringLiteral("Confirmação"));
    std::vector<Cobranca::TituloLote> titulos = titulosListados();
    // Answering no keeps the full list. Answering yes removes every title but that of the current
    // row, and the print routine is told which case it is by !somenteAtual.
    if (somenteAtual) {
        const int64_t id = ds->FieldByName(QStringLiteral("ID_CONTA")).AsInteger();
        std::erase_if(titulos, [id](const Cobranca::TituloLote& t) { return t.idConta != id; });
    }
    const QStringList linhas = ImpressaoLote::BoletaPreImpressa(f, titulos, !somenteAtual, DataServidor(),
                                                                Currency::deTextoOuZero(PegaParametro(QStringLiteral("CO_TAXA_JUROS")).Texto()));
    // ESC 0 sets the ESC/P line spacing to 1/8 inch. The literal is split because a hex escape
    // takes in all hex digits that follow: joined, the "0" would become part of the character
    // code.
    QByteArray bytes = QByteArray("\x1b" "0\r\n");
    for (const QString& l : linhas) bytes += Codificacao::paraWindows1252(l) + "\r\n";
    // ESC 2 returns the printer to 1/6 inch spacing; without it the next job would come out with
    // the narrow lines.
    bytes += QByteArray("\x1b" "2\r\n");
    Portas::envia(QStringLiteral("LPT1"), bytes);
}

// --- keys and closing ----------------------------------------------------------------------------

bool TformLoteBoleta::eventFilter(QObject* o, QEvent* e)
{
    // The customer lookup hangs on the field losing focus. Errors are shown here, since an
    // exception must not leave an event filter.
    if (o == eCli && e->type() == QEvent::FocusOut) {
        try {
            eCliExit();
        } catch (const std::exception& ex) {
            Dialogos::MostraErro(QString::fromUtf8(ex.what()));
        }
    }
    if (o == dbgBusca && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Swallows Delete so that the grid does not act on it; rows leave the lot through
        // btnExcluirClick, which asks first.
        if (k->key() == Qt::Key_Delete) return true;
    }
    // The cursor keys can move the current row without changing the selection, and then
    // selectionChanged does not refresh the address.
    if (o == dbgBusca && e->type() == QEvent::KeyRelease) AbreEnderecoBoleta();
    return QDialog::eventFilter(o, e);
}

// Makes Enter work through the form like Tab and click when a button has the focus. Keys not
// handled here go on to QDialog, where Escape closes the window.
void TformLoteBoleta::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
            return;
        }
        focusNextChild();
        return;
    }
    if (e->key() == Qt::Key_F9) {
        AbreFormModal<TformCalculadora>(this);
        return;
    }
    // During an entry Escape gives up the entry and keeps the window; without this test it would
    // close the whole dialog.
    if (e->key() == Qt::Key_Escape && pnlEntrada->isVisible()) {
        btnCancelarClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// QDialog passes through here on accept, reject and the title bar's close button, which makes it
// the place to give the shared data set back.
void TformLoteBoleta::done(int r)
{
    DataSet* ds = lista();
    // The filter and its handler go first, so the dates and status of this window do not hide rows
    // from the next user of the data set. The saved state is restored after closing.
    ds->setFiltered(false);
    ds->OnFilterRecord = nullptr;
    ds->Close();
    ds->restaura(m_listaAntes);
    QDialog::done(r);
}

// Entry point for other windows: opens the ordinary slip lot, kind 1, over the given owner or over
// the main window when there is none.
void VisualizaLoteBoleta(QWidget* owner)
{
    TformLoteBoleta::TipoBoleta = 1;
    AbreFormModal<TformLoteBoleta>(owner ? owner : formPrincipal);
}

// Shows how one account is shared among cost centres and plans, in the generic grid window. An id
// of zero or less is ignored.
void CentroCustoDaConta(int idConta)
{
    if (idConta <= 0) return;
    DataSet* ds = dmCNT->cdsAlteraPCCC;
    ds->Close();
    // The query reads its parameter when it opens, so the data set is closed, given the account
    // and opened again.
    ds->setParametro(QStringLiteral("ID"), idConta);
    ds->Open();
    // Each share shows its cost centre and plan, and every title reads whole.
    const std::pair<const char*, const char*> colunas[] = {{"CODCENTROCUSTO", "Centro de Custo"},
                                                           {"CODPLANOCONTA", "Plano de Conta"},
                                                           {"PERCENTUAL", "Percentual"},
                                                           {"JUROMULTADESCONTO", "Juros/Multa/Desc."},
                                                           {"VALOR", "Valor"}};
    for (const auto& [campo, titulo] : colunas) {
        Campo& c = ds->FieldByName(QLatin1String(campo));
        const QString t = QString::fromUtf8(titulo);
        c.setDisplayLabel(t);
        // Widens a column to twice its title plus one and never narrows it: "Valor" has 5 letters
        // and needs at least 11, while a field already 20 wide stays at 20.
        c.setDisplayWidth(std::max(c.DisplayWidth(), 2 * int(t.size()) + 1));
        c.Tag = 1;
    }
    AbreCadGrid(QStringLiteral("Centro de Custo por Conta"), ds);
    ds->Close();
}

// --- menu ----------------------------------------------------------------------------------------

namespace {

// Opens the window from a menu entry. A negative kind leaves TipoBoleta as it stands.
void abreLote(int tipo)
{
    if (tipo >= 0) TformLoteBoleta::TipoBoleta = tipo;
    AbreFormModal<TformLoteBoleta>(formPrincipal);
}

// The initialiser runs when the program starts and registers the entries as a side effect; the
// constant itself just gives the lambda something to initialise.
const bool menus = [] {
    struct E {
        const char* menu;
        const char* item;
        const char* grupo;
        const char* direito;
        int tipo;
        const char* acao;
    };
    // Both "Cobrança" entries use the same access right and differ in the kind, 1 for slips and 2
    // for automatic debit. The entries of the other menus pass -1.
    const E entradas[] = {
        {"Cobrança", "Lote de Emissão Boleta", "Cobrança", "Lote de Emissão Boleta", 1, "actLoteBoletaExecute"},
        {"Cobrança", "Lote Débito Automático", "Cobrança", "Lote de Emissão Boleta", 2, "actLoteDebitoAutomaticoExecute"},
        {"Cooperativa", "Lote de Emissão de Boleta", "Cooperativa", "Lote de Emissão de Boleta", -1, "actCopLoteBoletaExecute"},
        {"Assistência Técnica", "Lote de Emissão de Boleta", "Assistência Técnica", "Lote de Emissão de Boleta", -1, "actAssLoteBoletaExecute"},
        {"Escola", "Lote Emissão Boleta", "Escola", "Lote Emissão Boleta", -1, "actEscLoteBoletaExecute"},
        {"Contabilidade", "Lote Emissão Boleta", "Contabilidade", "Lote Emissão Boleta", -1, "actCtbLoteBoletaExecute"},
    };
    for (const E& e : entradas) {
        // Copied out of the array because the action runs long after this local table has gone.
        const int tipo = e.tipo;
        const QString menu = QString::fromUtf8(e.menu);
        std::function<bool()> visivel;
        if (menu != QStringLiteral("Cobrança")) {
            // Menu names with accents are compared through QStringLiteral; QLatin1String would
            // take each byte of a UTF-8 letter as a character of its own and never match.
            const QString palavra = menu == QLatin1String("Cooperativa")           ? QStringLiteral("COOPERATIVA")
                                    : menu == QStringLiteral("Assistência Técnica") ? QStringLiteral("ASSISTENCIA TECNICA")
                                    : menu == QLatin1String("Escola")              ? QStringLiteral("ESCOLA")
                                                                                   : QString();
            // The branch of activity is read when the menu asks, not now, during static
            // initialisation. "Cobrança" and "Contabilidade" get no test and leave visivel empty.
            if (!palavra.isEmpty()) visivel = [palavra] { return PegaRamoAtividade().toUpper().contains(palavra); };
        }
        MenuPrincipal::Registra({{menu, QString::fromUtf8(e.item)}, QString::fromUtf8(e.grupo), QString::fromUtf8(e.direito),
                                 [tipo] { abreLote(tipo); }, visivel, {}, QString::fromUtf8(e.acao)});
    }
    return true;
}();

} // namespace
