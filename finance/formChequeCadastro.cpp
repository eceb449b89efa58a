/*
 * Lists cheques to pay or to receive, shows the current one in a panel, and lets its data,
 * settlement and clearing be changed. A filter goes through abre, which fills the grid and m_ids
 * in the same order; carregaCheque then reads the current record into m_cheque and mostraCheque
 * copies it to the panel. Changes from the panel or the date boxes go into m_cheque, and salvar
 * writes them. estado and caixa decide what is enabled meanwhile. SetTipoCheque has to come before
 * the first show, since the queries, the report action and the client or supplier lookup depend on
 * m_tipo.
 */
#include "finance/formChequeCadastro.h"

#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString FormatoData = QStringLiteral("dd/MM/yyyy");

// An invalid date becomes empty text, so a date that is not set shows as blank.
QString textoData(const QDate& d) { return d.isValid() ? d.toString(FormatoData) : QString(); }
// Half-typed or impossible text, such as the 31st of February, gives an invalid QDate and no
// error; confirmaPeriodo tests for that.
QDate lerData(const QString& t) { return QDate::fromString(t.trimmed(), FormatoData); }

QLineEdit* campoData(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    // The mask keeps its slashes in the text: an empty field reads back as // and not as an empty
    // string, which confirmaPeriodo allows for.
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    return e;
}

// The cheque report of the kind, when installed in the main menu.
QString acaoRelatorio(const QString& tipo)
{
    return tipo == QLatin1String("P") ? QStringLiteral("actRelChequePagarExecute") : QStringLiteral("actRelChequeReceberExecute");
}

bool relatorioInstalado(const QString& tipo)
{
    // Looks for the report's action name among the registered menu entries; showEvent hides
    // Imprimir when none matches, as the button would have no entry to run.
    for (const EntradaMenu& e : MenuPrincipal::Entradas())
        if (e.nome == acaoRelatorio(tipo)) return true;
    return false;
}

} // namespace

TformChequeCadastro::TformChequeCadastro(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formChequeCadastro"));
    resize(980, 640);
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    btnAlterar = CriaBotao(this, "btnAlterar", QStringLiteral("&Alterar"), [this] { alterar(); });
    btnSalvar = CriaBotao(this, "btnSalvar", QStringLiteral("&Salvar"), [this] { salvar(); });
    btnCancelar = CriaBotao(this, "btnCancelar", QStringLiteral("&Cancelar"), [this] { cancelar(); });
    btnImprimir = CriaBotao(this, "btnImprimir", QStringLiteral("&Imprimir"), [this] { MenuPrincipal::Executa(acaoRelatorio(m_tipo)); });
    btnBaixar = CriaBotao(this, "btnBaixar", QStringLiteral("&Baixar"), [this] { baixar(); });
    btnCompensar = CriaBotao(this, "btnCompensar", QStringLiteral("Com&pensar"), [this] { compensar(); });
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); });
    for (QPushButton* b : {btnAlterar, btnSalvar, btnCancelar, btnImprimir, btnBaixar, btnCompensar, btnFechar}) barra->addWidget(b);
    barra->addStretch();
    raiz->addLayout(barra);

    auto* busca = new QHBoxLayout;
    auto* gSit = Nomeado(new QGroupBox(QStringLiteral("Filtrar por Situação"), this), "rgSituacao");
    auto* ls = new QHBoxLayout(gSit);
    auto* grupo = new QButtonGroup(this);
    // The position in this list becomes the button's id and reaches FiltroSituacaoCheques as the
    // situation, so the order has to follow the numbering that function expects.
    const char* nomes[] = {"Em Aberto", "Compensado", "Baixados", "Devolvidos", "Todos"};
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(nomes[i]), gSit);
        r->setObjectName(QStringLiteral("rbSituacao%1").arg(i));
        grupo->addButton(r, i);
        ls->addWidget(r);
        rgSituacao << r;
    }
    // Matches the open cheques that showEvent lists first. Checking a button in code does not emit
    // idClicked, so the period box stays closed.
    rgSituacao[0]->setChecked(true);
    // idClicked also comes when the checked button is clicked again, so the same situation can be
    // filtered with another period.
    connect(grupo, &QButtonGroup::idClicked, this, [this](int i) { situacao(i); });
    busca->addWidget(gSit);
    auto* gLoc = new QGroupBox(QStringLiteral("Localizar"), this);
    auto* ll = new QHBoxLayout(gLoc);
    cbCampo = Nomeado(new QComboBox(gLoc), "cbCampo");
    for (const auto& [titulo, coluna] : CamposBuscaCheque()) cbCampo->addItem(titulo, coluna);
    cbCriterio = Nomeado(new QComboBox(gLoc), "cbCriterio");
    cbCriterio->addItems(CriteriosBuscaCheque());
    eDescricao = Nomeado(new QLineEdit(gLoc), "eDescricao");
    eDescricao->setMinimumWidth(160);   // the typed text stays readable beside the situations
    // textEdited comes from the user's editing and not from setText, so the handler does not call
    // itself.
    connect(eDescricao, &QLineEdit::textEdited, eDescricao, [this](const QString& t) {
        if (t != t.toUpper()) eDescricao->setText(t.toUpper());
    });
    btnFiltrarDados = CriaBotao(gLoc, "btnFiltrarDados", QStringLiteral("Filtrar dados"), [this] { filtraTexto(); });
    ll->addWidget(cbCampo);
    auto* lCrit = new QLabel(QStringLiteral("Critério"), gLoc);
    lCrit->setBuddy(cbCriterio);
    ll->addWidget(lCrit);
    ll->addWidget(cbCriterio);
    auto* lDesc = new QLabel(QStringLiteral("Descrição"), gLoc);
    lDesc->setBuddy(eDescricao);
    ll->addWidget(lDesc);
    ll->addWidget(eDescricao, 1);
    ll->addWidget(btnFiltrarDados);
    busca->addWidget(gLoc, 1);
    raiz->addLayout(busca);

    // The boxes built with this start hidden; caixa shows them when a period or a date has to be
    // asked for.
    auto caixaData = [this](const char* nome, const QString& titulo) {
        auto* b = Nomeado(new QGroupBox(titulo, this), nome);
        b->hide();
        return b;
    };
    pnPeriodo = caixaData("pnPeriodo", QStringLiteral(" Período de Emissão "));
    {
        auto* f = new QHBoxLayout(pnPeriodo);
        eDtInicial = campoData(pnPeriodo, "eDtInicial");
        eDtFinal = campoData(pnPeriodo, "eDtFinal");
        f->addWidget(new QLabel(QStringLiteral("Dt.Inicial"), pnPeriodo));
        f->addWidget(eDtInicial);
        f->addWidget(new QLabel(QStringLiteral("Dt.Final"), pnPeriodo));
        f->addWidget(eDtFinal);
        f->addWidget(CriaBotao(pnPeriodo, "btnOKPeriodo", QStringLiteral("OK"), [this] { confirmaPeriodo(); }));
        f->addWidget(CriaBotao(pnPeriodo, "btnCancelarPeriodo", QStringLiteral("Cancelar"), [this] { caixa(pnPeriodo, false); }));
    }
    pnBaixar = caixaData("pnBaixar", QStringLiteral(" Baixar Cheque "));
    {
        auto* f = new QHBoxLayout(pnBaixar);
        eDtBaixaBox = campoData(pnBaixar, "eDtBaixaBox");
        eHistoricoBox = Nomeado(new QLineEdit(pnBaixar), "eHistoricoBox");
        eHistoricoBox->setMaxLength(50);
        f->addWidget(new QLabel(QStringLiteral("Dt.Baixa"), pnBaixar));
        f->addWidget(eDtBaixaBox);
        f->addWidget(new QLabel(QStringLiteral("Histórico da Baixa"), pnBaixar));
        f->addWidget(eHistoricoBox, 1);
        f->addWidget(CriaBotao(pnBaixar, "btnOKBaixa", QStringLiteral("OK"), [this] {
            // The date and history go straight into m_cheque. Outside editing, salvar writes
            // m_cheque as it stands and does not read the panel.
            m_cheque.baixa = lerData(eDtBaixaBox->text());
            m_cheque.historico = eHistoricoBox->text().trimmed().toUpper();
            caixa(pnBaixar, false);
            salvar();
        }));
        f->addWidget(CriaBotao(pnBaixar, "btnCancelarBaixa", QStringLiteral("Cancelar"), [this] {
            caixa(pnBaixar, false);
            // Reads the cheque again, which also ends an edit in progress.
            cancelar();
        }));
    }
    pnCompensar = caixaData("pnCompensar", QStringLiteral(" Compensar Cheque "));
    {
        auto* f = new QHBoxLayout(pnCompensar);
        eDtCompensacaoBox = campoData(pnCompensar, "eDtCompensacaoBox");
        f->addWidget(new QLabel(QStringLiteral("Dt.Compensação"), pnCompensar));
        f->addWidget(eDtCompensacaoBox);
        f->addStretch();
        f->addWidget(CriaBotao(pnCompensar, "btnOKCompensacao", QStringLiteral("OK"), [this] {
            m_cheque.compensado = lerData(eDtCompensacaoBox->text());
            caixa(pnCompensar, false);
            salvar();
        }));
        f->addWidget(CriaBotao(pnCompensar, "btnCancelarCompensacao", QStringLiteral("Cancelar"), [this] {
            caixa(pnCompensar, false);
            cancelar();
        }));
    }
    for (QGroupBox* b : {pnPeriodo, pnBaixar, pnCompensar}) raiz->addWidget(b);

    dbgCheque = Nomeado(new QTableWidget(0, 10, this), "dbgCheque");
    dbgCheque->setHorizontalHeaderLabels({QStringLiteral("Bco"), QStringLiteral("Nome"), QStringLiteral("Agência"), QStringLiteral("Número"),
                                          QStringLiteral("Emitente"), QStringLiteral("Valor"), QStringLiteral("Emissão"), QStringLiteral("Venc."),
                                          QStringLiteral("Situação"), QStringLiteral("ID Chq")});
    const int larguras[] = {30, 165, 55, 62, 165, 80, 80, 80, 80, 80};
    for (int i = 0; i < 10; ++i) dbgCheque->setColumnWidth(i, larguras[i]);
    dbgCheque->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgCheque->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgCheque->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgCheque->verticalHeader()->hide();
    // Each change of the current cell reads the cheque from the database; abre blocks this signal
    // while it refills the grid.
    connect(dbgCheque, &QTableWidget::currentCellChanged, this, [this] { ExecutaAcao([this] { carregaCheque(); }); });
    raiz->addWidget(dbgCheque, 1);

    pnDados = Nomeado(new QWidget(this), "pnDados");
    auto* g = new QGridLayout(pnDados);
    cbBanco = Nomeado(new QComboBox(pnDados), "cbBanco");
    // Puts a label in column c and its field in c + 1, so the calls step c by two: 0, 2, 4. The
    // fields made read-only are ones that salvar does not read back.
    auto linha = [&](const char* nome, const QString& rotulo, int r, int c, bool leitura = false) {
        auto* e = Nomeado(new QLineEdit(pnDados), nome);
        e->setReadOnly(leitura);
        auto* l = new QLabel(rotulo, pnDados);
        l->setBuddy(e);
        g->addWidget(l, r, c);
        g->addWidget(e, r, c + 1);
        return e;
    };
    auto* lBanco = new QLabel(QStringLiteral("Nº Banco"), pnDados);
    lBanco->setBuddy(cbBanco);
    g->addWidget(lBanco, 0, 0);
    g->addWidget(cbBanco, 0, 1);
    eAgencia = linha("eAgencia", QStringLiteral("Agência"), 0, 2);
    eNumero = linha("eNumero", QStringLiteral("Nº Cheque"), 0, 4);
    eNumero->setInputMask(QStringLiteral("999999;_"));
    eCliFor = linha("eCliFor", QStringLiteral("Cliente/Fornecedor"), 1, 0);
    eEmissao = linha("eEmissao", QStringLiteral("Emissão"), 1, 2, true);
    eVencimento = linha("eVencimento", QStringLiteral("Vencto"), 1, 4);
    eVencimento->setInputMask(QStringLiteral("99/99/9999;_"));
    eEmitente = linha("eEmitente", QStringLiteral("Emitente"), 2, 0);
    eObservacao = linha("eObservacao", QStringLiteral("Observações"), 2, 2);
    eValor = linha("eValor", QStringLiteral("Valor"), 2, 4, true);
    eDtBaixa = linha("eDtBaixa", QStringLiteral("Dt.Baixa"), 3, 0, true);
    eCompensado = linha("eCompensado", QStringLiteral("Compensado"), 3, 2, true);
    eHistorico = linha("eHistorico", QStringLiteral("Histórico da Baixa"), 3, 4);
    chkDevolvido = Nomeado(new QCheckBox(QStringLiteral("Ch.Devolvido"), pnDados), "chkDevolvido");
    chkDevolvido->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    g->addWidget(chkDevolvido, 4, 1);
    eQtde = linha("eQtde", QStringLiteral("Qte Ch."), 4, 2, true);
    eTotal = linha("eTotal", QStringLiteral("Total"), 4, 4, true);
    for (QLineEdit* e : {eEmitente, eObservacao, eHistorico, eAgencia})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) e->setText(t.toUpper());
        });
    connect(eCliFor, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { confereCliFor(); }); });
    raiz->addWidget(pnDados);
    // Has to come after the widgets are built, since estado touches the buttons, the grid and the
    // panel.
    estado(false);
}

TformChequeCadastro::~TformChequeCadastro() = default;

void TformChequeCadastro::SetTipoCheque(const QString& tipo)
{
    m_tipo = tipo;
    setWindowTitle(tipo == QLatin1String("P") ? QStringLiteral("Cadastro de Cheques a Pagar") : QStringLiteral("Cadastro de Cheques a Receber"));
}

void TformChequeCadastro::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_preparada) return;
    // Set before the work starts, so a later show neither fills cbBanco twice nor replaces the
    // current list.
    m_preparada = true;
    ExecutaAcao([this] {
        // Blank entry with code 0 at index 0: mostraCheque falls back to it when the cheque's bank
        // is not in the combo.
        cbBanco->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODBANCO, NUMERO FROM CLF_BANCO ORDER BY NUMERO"));
        while (q.next()) cbBanco->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        ParametrosLidos p({QStringLiteral("CO_CH_CAMPO_BUSCA"), QStringLiteral("CO_CH_CRITERIO_BUSCA")});
        // The preferred field and criterion are parameters holding display text. A text missing
        // from the combo gives -1, which max turns into the first entry.
        cbCampo->setCurrentIndex(std::max(0, cbCampo->findText(p[QStringLiteral("CO_CH_CAMPO_BUSCA")].Texto().trimmed())));
        cbCriterio->setCurrentIndex(std::max(0, cbCriterio->findText(p[QStringLiteral("CO_CH_CRITERIO_BUSCA")].Texto().trimmed())));
        btnImprimir->setVisible(relatorioInstalado(m_tipo));
        abre(FiltroSituacaoCheques(m_tipo, SituacaoCheque::EmAberto, QDate(), QDate()));
    });
}

// Enter moves to the next widget. Left to QDialog, it could press a default button, and a key
// meant to confirm a field would start an action.
void TformChequeCadastro::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Runs a query and replaces the list, the totals and the panel. Columns are read by position, so a
// ConsultaCheques passed here must put the id in 0, the value in 9, the issue and due dates in 10
// and 11 and the situation in 17.
void TformChequeCadastro::abre(const ConsultaCheques& c)
{
    // Held until the function ends: otherwise emptying the table and setting the current cell
    // could call carregaCheque while m_ids and the rows do not yet match.
    const QSignalBlocker b(dbgCheque);
    dbgCheque->setRowCount(0);
    m_ids.clear();
    Currency total;
    QSqlQuery q = dmSYS->Executa(c.sql, c.valores);
    q.setForwardOnly(true);
    // The rows are collected first because the table needs its row count before setItem has a
    // place to put a cell.
    QList<QStringList> linhas;
    while (q.next()) {
        const Currency v = Currency::deTextoOuZero(q.value(9).toString());
        total += v;
        // Appended together with its row, so m_ids[r] is the cheque in grid row r. carregaCheque
        // and salvar depend on that match, and sorting the grid alone would break it.
        m_ids << q.value(0).toInt();
        linhas << QStringList{q.value(2).toString().trimmed(), q.value(4).toString().trimmed(), q.value(5).toString().trimmed(),
                              q.value(7).toString().trimmed(), q.value(8).toString().trimmed(), v.formatado(2),
                              textoData(q.value(10).toDate()), textoData(q.value(11).toDate()), q.value(17).toString().trimmed(),
                              QString::number(q.value(0).toInt())};
    }
    dbgCheque->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r)
        for (int i = 0; i < 10; ++i) {
            auto* it = new QTableWidgetItem(linhas[r][i]);
            if (i == 5 || i == 9) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgCheque->setItem(r, i, it);
        }
    eQtde->setText(QString::number(m_ids.size()));
    eTotal->setText(total.formatado(2));
    if (!m_ids.isEmpty()) dbgCheque->setCurrentCell(0, 0);
    // Called directly because the grid's signal is blocked. With an empty list it also replaces
    // the cheque shown before.
    carregaCheque();
}

// Drops whatever m_cheque held, unsaved changes included, and leaves editing mode. With no current
// row, as in an empty list, currentRow is -1 and a default DadosCheque takes its place. estado
// comes last because it looks at the id just loaded.
void TformChequeCadastro::carregaCheque()
{
    const int r = dbgCheque->currentRow();
    m_cheque = r >= 0 && r < m_ids.size() ? LeCheque(m_ids[r]) : DadosCheque();
    mostraCheque();
    estado(false);
}

void TformChequeCadastro::mostraCheque()
{
    const DadosCheque& c = m_cheque;
    cbBanco->setCurrentIndex(std::max(0, cbBanco->findData(c.codBanco)));
    eAgencia->setText(c.agencia);
    eNumero->setText(c.numero);
    eCliFor->setText(c.nomeCliFor);
    eEmissao->setText(textoData(c.emissao));
    eVencimento->setText(textoData(c.vencimento));
    eEmitente->setText(c.emitente);
    eObservacao->setText(c.observacao);
    // Without a cheque the field stays blank; a formatted zero would look like a real amount.
    eValor->setText(c.id ? c.valor.formatado(2) : QString());
    eDtBaixa->setText(textoData(c.baixa));
    eCompensado->setText(textoData(c.compensado));
    eHistorico->setText(c.historico);
    chkDevolvido->setChecked(c.devolvido);
}

// Reads m_cheque.id, so m_cheque has to be loaded before the call; with id 0 Alterar stays off.
// While editing, the grid is locked, because moving to another row would reload m_cheque and lose
// the typed data.
void TformChequeCadastro::estado(bool editando)
{
    m_editando = editando;
    btnAlterar->setEnabled(!editando && m_cheque.id);
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    dbgCheque->setEnabled(!editando);
    btnFiltrarDados->setEnabled(!editando);
    pnDados->setEnabled(editando);
}

// Opens or closes one of the date boxes. While it is open, the seven buttons of the top bar, the
// grid and the panel are disabled; closing it gives them back according to m_editando.
void TformChequeCadastro::caixa(QGroupBox* b, bool aberta)
{
    b->setVisible(aberta);
    for (QPushButton* p : {btnAlterar, btnSalvar, btnCancelar, btnImprimir, btnBaixar, btnCompensar, btnFechar}) p->setEnabled(!aberta);
    dbgCheque->setEnabled(!aberta && !m_editando);
    pnDados->setEnabled(!aberta && m_editando);
    // The loop above has just enabled all seven buttons; estado puts Alterar, Salvar and Cancelar
    // back to what the mode allows.
    if (!aberta) estado(m_editando);
}

// Choosing a situation queries nothing yet. Its number waits in m_situacaoPendente until
// confirmaPeriodo has a period to go with it.
void TformChequeCadastro::situacao(int i)
{
    m_situacaoPendente = i;
    eDtInicial->clear();
    eDtFinal->clear();
    caixa(pnPeriodo, true);
    eDtInicial->setFocus();
}

// The mask's slashes are removed before the test for blanks, because an untouched field reads as
// //. One date filled and the other blank counts as neither empty nor valid, so it is refused.
void TformChequeCadastro::confirmaPeriodo()
{
    // Both dates or neither: an empty period lists every issue date.
    const bool vazio = eDtInicial->text().remove(QLatin1Char('/')).trimmed().isEmpty() && eDtFinal->text().remove(QLatin1Char('/')).trimmed().isEmpty();
    const QDate ini = lerData(eDtInicial->text());
    const QDate fim = lerData(eDtFinal->text());
    if (!vazio && (!ini.isValid() || !fim.isValid())) {
        Dialogos::MostraAviso(QStringLiteral("Informe as datas corretamente para realizar o filtro!"));
        // The box stays open here, so the dates can be corrected and confirmed again.
        return;
    }
    caixa(pnPeriodo, false);
    abre(FiltroSituacaoCheques(m_tipo, m_situacaoPendente, ini, fim));
}

void TformChequeCadastro::filtraTexto()
{
    // A search without text is refused before anything is queried, and the current list stays as
    // it is.
    if (cbCampo->currentIndex() < 0 || eDescricao->text().trimmed().isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("É necessário informar a opções de busca!"));
        return;
    }
    abre(FiltroTextoCheques(m_tipo, cbCampo->currentText(), cbCriterio->currentText(), eDescricao->text()));
    // The search ignores the situation.
    for (QRadioButton* r : rgSituacao) r->setAutoExclusive(false), r->setChecked(false), r->setAutoExclusive(true);
}

void TformChequeCadastro::alterar()
{
    if (!m_cheque.id) return;
    Dialogos::Mensagem(QStringLiteral("Este cheque está vinculado à um lançamento no caixa\nou à uma baixa de Contas!\n\nNem todos os dados poderão ser "
                                      "alterados!"));
    estado(true);
    // The name as loaded, for confereCliFor to compare with: leaving the field untouched then
    // starts no search.
    m_textoCliFor = eCliFor->text();
    cbBanco->setFocus();
}

void TformChequeCadastro::confereCliFor()
{
    if (!m_editando || eCliFor->text() == m_textoCliFor) return;
    // A cheque to pay is looked up with kind F and one to receive with kind C.
    const int id = ServicosCliFor::Acha(eCliFor->text().trimmed(), m_tipo == QLatin1String("P") ? QStringLiteral("F") : QStringLiteral("C"));
    if (id <= 0) {
        // A marker in place of the old name, so that typing the old name back is looked up again
        // and not passed over as unchanged. m_cheque.idCliFor keeps its earlier value.
        m_textoCliFor = QStringLiteral("#");
        eCliFor->setFocus();
        return;
    }
    // salvar does not copy the text of eCliFor, so a newly chosen client or supplier reaches
    // GravaCheque through this id.
    m_cheque.idCliFor = id;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    eCliFor->setText(q.next() ? q.value(0).toString().trimmed() : QString());
    // The name found becomes the new reference, so leaving the field once more does not repeat the
    // search.
    m_textoCliFor = eCliFor->text();
}

// Writes m_cheque and refreshes its grid row. It is reached from Salvar, with the panel open for
// editing, and from baixar, compensar and their boxes, which change m_cheque directly.
void TformChequeCadastro::salvar()
{
    if (!m_cheque.id) return;
    // Outside editing the panel is not read, so a date just set in m_cheque is saved with the rest
    // of the record as it was loaded.
    if (m_editando) {
        m_cheque.codBanco = cbBanco->currentData().toInt();
        m_cheque.agencia = eAgencia->text().trimmed();
        m_cheque.numero = eNumero->text().trimmed();
        m_cheque.vencimento = lerData(eVencimento->text());
        m_cheque.emitente = eEmitente->text().trimmed();
        m_cheque.observacao = eObservacao->text().trimmed();
        m_cheque.historico = eHistorico->text().trimmed();
        m_cheque.devolvido = chkDevolvido->isChecked();
    }
    GravaCheque(m_cheque);
    const int id = m_cheque.id;
    const int r = m_ids.indexOf(id);
    // The list and its totals again, on the same cheque.
    estado(false);
    // The row is updated in place and the filter is not run again, so a cheque whose situation has
    // changed stays in view: one just cleared remains in the Em Aberto list until the next filter.
    // Value and issue date cannot be edited here, so their columns, the count and the total need
    // no update.
    if (r >= 0) {
        const DadosCheque c = LeCheque(id);
        dbgCheque->item(r, 0)->setText(cbBanco->currentText());
        dbgCheque->item(r, 2)->setText(c.agencia);
        dbgCheque->item(r, 3)->setText(c.numero);
        dbgCheque->item(r, 4)->setText(c.emitente);
        dbgCheque->item(r, 7)->setText(textoData(c.vencimento));
        // Situation and name come from the view, read after GravaCheque so that a new settlement
        // or clearing shows at once.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SITUACAO, NOME FROM VW_CHEQUES WHERE ID_CHEQUE = ?"), {id});
        if (q.next()) {
            dbgCheque->item(r, 8)->setText(q.value(0).toString().trimmed());
            dbgCheque->item(r, 1)->setText(q.value(1).toString().trimmed());
        }
    }
    // Reads the record back, so m_cheque and the panel hold what was stored and the form is out of
    // editing mode.
    carregaCheque();
}

// Nothing is undone field by field: reading the record again replaces both m_cheque and the panel.
void TformChequeCadastro::cancelar()
{
    carregaCheque();
}

// Works as a switch on the settlement date. Without one, the box opens with the server's date
// suggested and its OK button does the saving; with one, the user is asked whether to take the
// settlement back.
void TformChequeCadastro::baixar()
{
    if (!m_cheque.id) return;
    if (!m_cheque.baixa.isValid()) {
        eDtBaixaBox->setText(textoData(DataServidor()));
        eHistoricoBox->setText(m_cheque.historico);
        caixa(pnBaixar, true);
        eDtBaixaBox->setFocus();
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Nº Cheque: ") + m_cheque.numero + QStringLiteral("\n\nJá foi dado baixa neste cheque. Deseja cancelar baixa?")))
        return;
    // A default QDate is invalid, which is how baixar recognises a cheque that is not settled.
    m_cheque.baixa = QDate();
    m_cheque.historico.clear();
    salvar();
}

// The same switch for clearing. It changes compensado alone, so a cheque can be cleared or not
// whatever its settlement date.
void TformChequeCadastro::compensar()
{
    if (!m_cheque.id) return;
    if (!m_cheque.compensado.isValid()) {
        eDtCompensacaoBox->setText(textoData(DataServidor()));
        caixa(pnCompensar, true);
        eDtCompensacaoBox->setFocus();
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Nº Cheque: ") + m_cheque.numero
                            + QStringLiteral("\n\nEste cheque já foi compesando. Deseja cancelar compensação?")))
        return;
    m_cheque.compensado = QDate();
    salvar();
}

namespace {

// Runs while static objects are set up and registers one menu entry for each kind, R and P, with
// its own action name.
const bool menus = [] {
    for (const QString& tipo : {QStringLiteral("R"), QStringLiteral("P")}) {
        const QString item = tipo == QLatin1String("R") ? QStringLiteral("Receber") : QStringLiteral("Pagar");
        MenuPrincipal::Registra({{QStringLiteral("&Contas"), QStringLiteral("Cadastros"), QStringLiteral("Cheques"), item}, QStringLiteral("Cheques"), item,
                                 [tipo] {
                                     // Built anew at each opening, so a window serves one kind and
                                     // m_tipo is set before showEvent needs it. The lambda holds
                                     // its own copy of tipo, because the loop variable is gone by
                                     // the time the menu is used.
                                     TformChequeCadastro janela(formPrincipal);
                                     janela.SetTipoCheque(tipo);
                                     Dialogos::Modal(janela);
                                 },
                                 {}, {}, tipo == QLatin1String("R") ? QStringLiteral("actCadChequeReceberExecute") : QStringLiteral("actCadChequePagarExecute")});
    }
    return true;
}();

} // namespace
