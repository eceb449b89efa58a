/*
 * Runs a window that searches service requests, lists them, shows the selected one's details and
 * opens, configures or prints from there. Pesquisa turns the filter widgets into a Busca, stores
 * the result in m_linhas and has mostraLista draw it. Table row i always stands for
 * m_linhas.at(i), so whatever replaces m_linhas must redraw the table at once. m_busca remembers
 * the last search, so reordering or returning from the record window repeats it without reading
 * filters edited since.
 */
#include "verticals/support/formSoftwareSolicitacao.h"

#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/support/JanelasSuporte.h"
#include "framework/MenuPrincipal.h"
#include "verticals/support/RelatorioRat.h"
#include "verticals/support/formSoftwareSolCad.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Solicitacoes;

namespace {

// An invalid date becomes empty text, so a request without, say, a conclusion date shows a blank
// cell.
QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto, pai), nome);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would then
    // click one of them. Enter in eTexto has to start the search instead.
    b->setAutoDefault(false);
    return b;
}

QPlainTextEdit* memo(QWidget* pai, const char* nome)
{
    auto* m = Nomeado(new QPlainTextEdit(pai), nome);
    m->setReadOnly(true);
    m->setMaximumHeight(80);
    return m;
}


} // namespace

// Widgets are built first and the first search runs at the end, because Pesquisa reads nearly all
// the filters and fills both the table and the detail fields. `agendamento` is only stored here;
// that first search consumes it.
TformSoftwareSolicitacao::TformSoftwareSolicitacao(QWidget* owner, int agendamento) : QDialog(owner), m_agendamento(agendamento)
{
    setObjectName(QStringLiteral("formSoftwareSolicitacao"));
    setWindowTitle(QStringLiteral("Solicitações"));
    resize(1024, 640);
    auto* v = new QVBoxLayout(this);

    auto* filtros = new QGridLayout;
    auto* estados = new QHBoxLayout;
    rbPendente = Nomeado(new QRadioButton(QStringLiteral("&Pendente"), this), "rbPendente");
    rbConcluida = Nomeado(new QRadioButton(QStringLiteral("&Concluída"), this), "rbConcluida");
    rbInstalada = Nomeado(new QRadioButton(QStringLiteral("&Instalada"), this), "rbInstalada");
    rbRejeitada = Nomeado(new QRadioButton(QStringLiteral("&Rejeitada"), this), "rbRejeitada");
    rbPendente->setChecked(true);
    auto* grupo = new QButtonGroup(this);
    for (QRadioButton* r : {rbPendente, rbConcluida, rbInstalada, rbRejeitada}) {
        grupo->addButton(r);
        estados->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { Pesquisa(); });
    }
    filtros->addLayout(estados, 0, 0, 1, 4);
    cbTecnico = Nomeado(new QComboBox(this), "cbTecnico");
    // The blank entry carries 0, which Pesquisa passes on as the technician when none is chosen.
    // It must stay at index 0: the filter reset and the Delete key both select it by that index.
    cbTecnico->addItem(QString(), 0);
    // Employees with a dismissal date are left out of the choice.
    QSqlQuery t = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, NOME FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL ORDER BY NOME"));
    while (t.next()) cbTecnico->addItem(t.value(1).toString().trimmed(), t.value(0).toInt());
    // activated fires only on a choice by the user, so the index set by Cancela Filtro does not
    // start a search of its own and the list is read once there.
    connect(cbTecnico, &QComboBox::activated, this, [this] { Pesquisa(); });
    cbTecnico->installEventFilter(this);
    cbCampo = Nomeado(new QComboBox(this), "cbCampo");
    // The positions matter, not the texts: Pesquisa casts the index to Campo, so this order must
    // follow that enum. Index 2 is the starting field and index 6, the RAT number, has its own
    // handling below.
    cbCampo->addItems({QStringLiteral("ANOTADO POR"), QStringLiteral("CONCLUSÃO"), QStringLiteral("NOME FANTASIA"), QStringLiteral("RAZÃO SOCIAL/NOME"),
                       QStringLiteral("SOLICITANTE"), QStringLiteral("SOLICITAÇÃO"), QStringLiteral("NÚMERO DO RAT")});
    cbCampo->setCurrentIndex(2);
    cbCriterio = Nomeado(new QComboBox(this), "cbCriterio");
    // Cast by position to Criterio, like the fields above; index 2, "IGUAL A", is the one forced
    // for a search by RAT number.
    cbCriterio->addItems({QStringLiteral("COMECE COM"), QStringLiteral("CONTENHA"), QStringLiteral("IGUAL A"), QStringLiteral("QUALQUER TERMO"),
                          QStringLiteral("TODOS OS TERMOS")});
    eTexto = Nomeado(new QLineEdit(this), "eTexto");
    eTexto->setProperty("enterProprio", true);
    eNaoFiltrar = Nomeado(new QLineEdit(this), "eNaoFiltrar");
    // textEdited is not emitted by setText, so rewriting the text inside the handler does not call
    // it again.
    for (QLineEdit* e : {eTexto, eNaoFiltrar})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& s) {
            // setText moves the cursor to the end, so its place is kept. Typing x between A and B
            // gives "AxB" with the cursor at 2; setText would leave it at 3, and typing on would
            // land after the B.
            const int p = e->cursorPosition();
            e->setText(s.toUpper());
            e->setCursorPosition(p);
        });
    connect(eTexto, &QLineEdit::returnPressed, this, [this] { Pesquisa(); });
    cbData = Nomeado(new QComboBox(this), "cbData");
    // Cast by position to Periodo in Pesquisa; the blank entry is index 0 and is the one selected
    // when the window opens.
    cbData->addItems({QString(), QStringLiteral("Solicitação"), QStringLiteral("Conclusão"), QStringLiteral("Previsão"), QStringLiteral("Instalação"),
                      QStringLiteral("Lançamento")});
    const QDate hoje = DataServidor();
    dtInicial = Nomeado(new QDateEdit(hoje, this), "dtInicial");
    dtFinal = Nomeado(new QDateEdit(hoje, this), "dtFinal");
    for (QDateEdit* d : {dtInicial, dtFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    btnPesquisar = botao(this, "btnPesquisar", QStringLiteral("Pesquisar"));
    btnCancelaFiltro = botao(this, "btnCancelaFiltro", QStringLiteral("Cancela Filtro"));
    int col = 0;
    // Puts a label and its field side by side and moves on two columns: in row 1 Técnico takes
    // columns 0 and 1, Descrição 2 and 3, Critério 4 and 5. `col` is captured by reference and
    // must be set back to 0 before each new row. Row 3 holds two pairs, which leaves columns 4 and
    // 5 for the buttons.
    auto rotulado = [&](const QString& rotulo, QWidget* w, int linha) {
        auto* l = new QLabel(rotulo, this);
        l->setBuddy(w);
        filtros->addWidget(l, linha, col);
        filtros->addWidget(w, linha, col + 1);
        col += 2;
    };
    rotulado(QStringLiteral("Técnico"), cbTecnico, 1);
    rotulado(QStringLiteral("Descrição "), cbCampo, 1);
    rotulado(QStringLiteral("Critério "), cbCriterio, 1);
    col = 0;
    rotulado(QStringLiteral("Pesquisa"), eTexto, 2);
    rotulado(QStringLiteral("Não Filtrar"), eNaoFiltrar, 2);
    rotulado(QStringLiteral("Data:"), cbData, 2);
    col = 0;
    rotulado(QStringLiteral("Período:"), dtInicial, 3);
    rotulado(QStringLiteral("a"), dtFinal, 3);
    filtros->addWidget(btnPesquisar, 3, 4);
    filtros->addWidget(btnCancelaFiltro, 3, 5);
    v->addLayout(filtros);

    // The column order is shared with two other places: the texts built in mostraLista, and the
    // order of the search, which receives the clicked column's index.
    dbgSolicitacao = Nomeado(new QTableWidget(0, 11, this), "dbgSolicitacao");
    dbgSolicitacao->setHorizontalHeaderLabels({QStringLiteral("Nº Sol."), QStringLiteral("Cliente"), QStringLiteral("Nome Fantasia Cliente"),
                                              QStringLiteral("Solicitação"), QStringLiteral("Dt.Previsão"), QStringLiteral("Conclusão"),
                                              QStringLiteral("Solicitante"), QStringLiteral("Anotado Por"), QStringLiteral("Técnico"),
                                              QStringLiteral("Dt.Lançto"), QStringLiteral("Nº RAT")});
    dbgSolicitacao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgSolicitacao->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgSolicitacao->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgSolicitacao->verticalHeader()->hide();
    // Columns as wide as their titles and texts.
    dbgSolicitacao->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    v->addWidget(dbgSolicitacao, 1);
    // The row is -1 when the table loses its current cell, for instance when it is emptied;
    // mostraLinha then blanks the details.
    connect(dbgSolicitacao, &QTableWidget::currentCellChanged, this, [this](int linha) { mostraLinha(linha); });
    connect(dbgSolicitacao, &QTableWidget::cellDoubleClicked, this, [this](int linha) {
        abreRegistro(linha >= 0 && linha < m_linhas.size() ? m_linhas.at(linha).id : 0);
    });
    // A title clicked orders the list by its column.
    dbgSolicitacao->horizontalHeader()->setSectionsClickable(true);
    // The search does the ordering and the header arrow is only display. Letting the widget sort
    // its own rows would break the match between table rows and m_linhas, and a double click would
    // open another request.
    connect(dbgSolicitacao->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        m_busca.ordem = coluna;
        dbgSolicitacao->horizontalHeader()->setSortIndicatorShown(true);
        dbgSolicitacao->horizontalHeader()->setSortIndicator(coluna, Qt::AscendingOrder);
        // If the search throws, the assignment is not reached and m_linhas keeps the rows it had.
        ExecutaPassoSuporte([&] { m_linhas = Solicitacoes::Pesquisa(m_busca); });
        mostraLista(0);
    });

    auto* detalhe = new QGridLayout;
    mmSolicitacao = memo(this, "mmSolicitacao");
    mmConclusao = memo(this, "mmConclusao");
    detalhe->addWidget(new QLabel(QStringLiteral("Detalhamento da Solicitação"), this), 0, 0);
    detalhe->addWidget(new QLabel(QStringLiteral("Informações da Conclusão"), this), 0, 1);
    detalhe->addWidget(mmSolicitacao, 1, 0);
    detalhe->addWidget(mmConclusao, 1, 1);
    auto* execucao = new QHBoxLayout;
    eExecutou = Nomeado(new QLineEdit(this), "eExecutou");
    eData = Nomeado(new QLineEdit(this), "eData");
    eHora = Nomeado(new QLineEdit(this), "eHora");
    eAtendimento = Nomeado(new QLineEdit(this), "eAtendimento");
    for (auto [rotulo, e] : {std::pair{"Executou", eExecutou}, std::pair{"Data", eData}, std::pair{"Hora", eHora},
                             std::pair{"Atendimento", eAtendimento}}) {
        e->setReadOnly(true);
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setBuddy(e);
        execucao->addWidget(l);
        execucao->addWidget(e);
    }
    detalhe->addLayout(execucao, 2, 0, 1, 2);
    v->addLayout(detalhe);

    // The preventive text is edited in a panel inside this window, hidden until Configurar is
    // clicked. Cancelling just hides it, without saving.
    pnlPreventiva = Nomeado(new QWidget(this), "pnlPreventiva");
    auto* pv = new QVBoxLayout(pnlPreventiva);
    pv->addWidget(new QLabel(QStringLiteral("Configurar Preventiva"), pnlPreventiva));
    mmPreventiva = Nomeado(new QPlainTextEdit(pnlPreventiva), "mmPreventiva");
    pv->addWidget(mmPreventiva);
    auto* pb = new QHBoxLayout;
    btnConfirmaPreventiva = botao(pnlPreventiva, "btnConfirmaPreventiva", QStringLiteral("Confirma"));
    btnCancelaPreventiva = botao(pnlPreventiva, "btnCancelaPreventiva", QStringLiteral("Cancela"));
    pb->addStretch();
    pb->addWidget(btnConfirmaPreventiva);
    pb->addWidget(btnCancelaPreventiva);
    pv->addLayout(pb);
    pnlPreventiva->hide();
    v->addWidget(pnlPreventiva);

    auto* barra = new QHBoxLayout;
    btnNovo = botao(this, "btnNovo", QStringLiteral("&Novo"));
    btnAlterar = botao(this, "btnAlterar", QStringLiteral("&Alterar"));
    btnImprimir = botao(this, "btnImprimir", QStringLiteral("Im&primir"));
    btnConfigurar = botao(this, "btnConfigurar", QStringLiteral("&Configurar"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("&Fechar"));
    barra->addWidget(btnNovo);
    barra->addWidget(btnAlterar);
    barra->addWidget(btnImprimir);
    barra->addWidget(btnConfigurar);
    barra->addStretch();
    barra->addWidget(btnFechar);
    v->addLayout(barra);
    auto* status = new QLabel(QStringLiteral("Duplo clique para selecionar"), this);
    v->addWidget(status);

    connect(btnPesquisar, &QPushButton::clicked, this, [this] { Pesquisa(); });
    // Searching by RAT number hides the state buttons and sets the criterion to "IGUAL A". The
    // hidden buttons keep their choice, and Pesquisa still sends it. currentIndexChanged also
    // fires when code sets the index, so Cancela Filtro brings the buttons back by returning to
    // index 2.
    connect(cbCampo, &QComboBox::currentIndexChanged, this, [this](int i) {
        const bool rat = i == 6;
        for (QRadioButton* r : {rbPendente, rbConcluida, rbInstalada, rbRejeitada}) r->setVisible(!rat);
        if (rat) cbCriterio->setCurrentIndex(2);
    });
    connect(btnCancelaFiltro, &QPushButton::clicked, this, [this] {
        cbCampo->setCurrentIndex(2);
        cbData->setCurrentIndex(1);
        cbTecnico->setCurrentIndex(0);
        eTexto->clear();
        Pesquisa();
    });
    connect(btnNovo, &QPushButton::clicked, this, [this] { abreRegistro(0); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        const int linha = dbgSolicitacao->currentRow();
        // With no row selected the id is 0, which opens the record window on a new request.
        abreRegistro(linha >= 0 && linha < m_linhas.size() ? m_linhas.at(linha).id : 0);
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaPassoSuporte([this] { imprime(); }); });
    connect(btnConfigurar, &QPushButton::clicked, this, [this] {
        ExecutaPassoSuporte([this] {
            // Read again at each opening, so text typed and then cancelled does not reappear.
            mmPreventiva->setPlainText(TextoPreventiva());
            pnlPreventiva->show();
            mmPreventiva->setFocus();
        });
    });
    connect(btnConfirmaPreventiva, &QPushButton::clicked, this, [this] {
        // The panel closes only when the step reports success; otherwise it stays open with the
        // typed text.
        if (ExecutaPassoSuporte([this] { GravaTextoPreventiva(mmPreventiva->toPlainText()); })) pnlPreventiva->hide();
    });
    connect(btnCancelaPreventiva, &QPushButton::clicked, pnlPreventiva, &QWidget::hide);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    EnterComoTab(this);
    Pesquisa();
    // Has to follow Pesquisa, which leaves the focus on the table.
    eTexto->setFocus();
}

void TformSoftwareSolicitacao::Pesquisa()
{
    Busca b;
    b.agendamento = m_agendamento;
    // The entry given at opening applies to one search only. From the second call on, this is 0
    // and the filters are sent without it.
    m_agendamento = 0;
    // Pending is the fallback when none of the other three is checked.
    b.estado = rbConcluida->isChecked() ? QStringLiteral("C")
               : rbInstalada->isChecked() ? QStringLiteral("I")
               : rbRejeitada->isChecked() ? QStringLiteral("R")
                                          : QStringLiteral("P");
    b.tecnico = cbTecnico->currentData().toInt();
    b.campo = Campo(cbCampo->currentIndex());
    b.criterio = Criterio(cbCriterio->currentIndex());
    b.texto = eTexto->text();
    b.exclusao = eNaoFiltrar->text();
    b.periodo = Periodo(cbData->currentIndex());
    b.de = dtInicial->date();
    b.ate = dtFinal->date();
    // The chosen column is not a filter widget, so it is carried over from the previous search;
    // otherwise each new search would lose the order.
    b.ordem = m_busca.ordem;
    // The namespace must be written out, since the member function of the same name hides the one
    // that searches.
    ExecutaPassoSuporte([&] { m_linhas = Solicitacoes::Pesquisa(b); });
    // Kept to show the list again: the agenda's entry stays, the menu's empty first list does not.
    m_busca = b;
    // Opened with 57, m_busca keeps 57 and a title click reorders that entry's requests. Opened
    // with -1, it keeps 0, so the title click searches by the filters.
    m_busca.agendamento = std::max(0, b.agendamento);
    mostraLista(0);
}

// Redraws the table from m_linhas and selects the request `idAtual`. With 0, or an id that is no
// longer in the list, the first row is selected.
void TformSoftwareSolicitacao::mostraLista(int idAtual)
{
    dbgSolicitacao->setRowCount(int(m_linhas.size()));
    int atual = 0;
    for (int i = 0; i < m_linhas.size(); ++i) {
        const Linha& l = m_linhas.at(i);
        if (l.id == idAtual) atual = i;
        const QStringList textos = {QString::number(l.id), l.nomeCliente, l.nomeFantasia, textoData(l.dtSolicitacao), textoData(l.dtPrevisao),
                                    textoData(l.dtConclusao), l.solicitante, l.funcionario, l.tecnico, textoData(l.dtLancamento),
                                    l.idAgendamento > 0 ? QString::number(l.idAgendamento) : QString()};
        // The table owns its items and deletes the one it replaces, so redrawing over old rows
        // leaks nothing.
        for (int k = 0; k < textos.size(); ++k) dbgSolicitacao->setItem(i, k, new QTableWidgetItem(textos[k]));
    }
    if (!m_linhas.isEmpty()) dbgSolicitacao->selectRow(atual);
    // Called directly because selecting the row that is already current emits no change signal,
    // though its request may now be another. An empty list passes -1 to clear the details.
    mostraLinha(m_linhas.isEmpty() ? -1 : atual);
    dbgSolicitacao->setFocus();
}

// Opens the record window and waits for it, then reloads the list; an `id` of 0 or less means a
// new request.
void TformSoftwareSolicitacao::abreRegistro(int id)
{
    TformSoftwareSolCad registro(this, id);
    Dialogos::Modal(registro);
    // Asked after the window closes, because the user may have moved on to another request there,
    // or created one.
    const int ultimo = registro.IdAtual();
    // A new request searches again (as the list stands); a changed one is read again where it is.
    if (id <= 0) {
        // This already redraws at the first row; the call at the end then moves the selection to
        // the request shown last.
        Pesquisa();
    } else {
        ExecutaPassoSuporte([&] { m_linhas = Solicitacoes::Pesquisa(m_busca); });
    }
    mostraLista(ultimo);
}

bool TformSoftwareSolicitacao::eventFilter(QObject* alvo, QEvent* e)
{
    // Delete or Backspace in the technician box clears it.
    if (alvo == cbTecnico && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace) {
            cbTecnico->setCurrentIndex(0);
            // The key is consumed here, so the combo box does not handle it as well.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void TformSoftwareSolicitacao::mostraLinha(int linha)
{
    // A row outside the list gives a default Linha, so the same lines that show a request also
    // blank the fields.
    const Linha l = linha >= 0 && linha < m_linhas.size() ? m_linhas.at(linha) : Linha();
    mmSolicitacao->setPlainText(l.obs);
    mmConclusao->setPlainText(l.obsConclusao);
    eExecutou->setText(l.executou);
    eData->setText(textoData(l.dtStatus));
    eHora->setText(l.hrStatus.isValid() ? l.hrStatus.toString(QStringLiteral("HH:mm")) : QString());
    eAtendimento->setText(l.atendimento);
}

// Runs inside ExecutaPassoSuporte, which receives the refusal thrown below. The answers are
// compared as button positions counted from 1, so reordering the buttons of a question changes
// what is printed.
void TformSoftwareSolicitacao::imprime()
{
    if (m_linhas.isEmpty()) return;
    const int tipo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de impressão:"), QStringLiteral("Imp.Matricial"),
                                        QStringLiteral("Matricial/Vídeo"), QStringLiteral("J.Tinta/Laser"));
    if (tipo != 3) return;   // the dot-matrix service report has no layout
    const int modelo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Imprimir:"), QStringLiteral("RAT/Programação"),
                                          QStringLiteral("RAT/Detalhamento"), QStringLiteral("RAT/Preventiva"), QStringLiteral("Relatório"));
    if (modelo == 4) {
        const int relatorio = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Relatório:"), QStringLiteral("Atendimento"),
                                                 QStringLiteral("Solicitações"));
        // The first report is started through its menu action; the second prints the rows now in
        // m_linhas, in their current order.
        if (relatorio == 1) MenuPrincipal::Executa(QStringLiteral("RelacaodeAtendimentos1Click"));
        else if (relatorio == 2) Relatorio::Saida::previa(Relatorio::diagrama(DefinicaoRelacao(m_linhas)), QStringLiteral("Solicitações"));
        return;
    }
    // An answer outside the three RAT models ends the printing without a message.
    if (modelo < 1 || modelo > 3) return;
    const RelatorioRat::Modelo m = modelo == 1 ? RelatorioRat::Modelo::Programacao
                                   : modelo == 3 ? RelatorioRat::Modelo::Preventiva
                                                 : RelatorioRat::Modelo::Detalhamento;
    // Without a current row this is -1, raised to 0 for the first request. That row exists because
    // an empty list returned at the top.
    const int linha = qMax(dbgSolicitacao->currentRow(), 0);
    const Linha& atual = m_linhas.at(linha);
    // The RAT is loaded by the agenda entry's id, so a request without one has nothing to load.
    if (atual.idAgendamento <= 0) throw Recusa(QStringLiteral("A solicitação ainda não foi agendada: não há RAT para imprimir."));
    RelatorioRat::Dados d = RelatorioRat::Carrega(atual.idAgendamento, DataServidor(), HoraServidor());
    // The body lists the requests shown, in list order.
    d.pedidos.clear();
    // The selected row decides which RAT is loaded, but not the body: with the third of five
    // requests selected, the RAT comes from the third and the body gets all five.
    for (const Linha& l : m_linhas) d.pedidos << RelatorioRat::Pedido{l.obs, l.solicitante, l.obsConclusao};
    // Only a notice: the preview opens either way. A body that exactly fills the capacity gives no
    // notice.
    if (RelatorioRat::LinhasCorpo(d.pedidos, d.preventiva, m).size() > RelatorioRat::Capacidade(m))
        Dialogos::Mensagem(QStringLiteral("Impressão deverá ser feita em folha inteira!"));
    Relatorio::Saida::previa(Relatorio::diagrama(RelatorioRat::Definicao(d, m)), QStringLiteral("RAT"));
}
