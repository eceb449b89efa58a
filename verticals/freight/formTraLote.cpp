/*
 * Runs two dialogs that keep entries waiting to be sent to a shipper and have them written to
 * files. Each dialog loads its rows into m_linhas and draws them in the same order, so the grid's
 * current row is the index of the record a button acts on. Adding, deleting, generating and
 * finishing go through passo, which turns refusals into messages, and then run Atualiza again to
 * keep list and grid in step. New entries are typed in a panel that stays hidden until needed,
 * with the grid disabled while it is open.
 */
#include "verticals/freight/formTraLote.h"

#include "framework/TrataErro.h"
#include "framework/formParametrosConfig.h"
#include "platform/core/Abort.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/freight/CampoData.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Frete;

namespace {

// A push button inside a QDialog is auto-default, so Enter typed in a field could press it.
// Switching that off leaves the key to EnterComoTab.
QPushButton* botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto, pai), nome);
    b->setAutoDefault(false);
    return b;
}

// The titles fix the number of columns, so a row written by linha must bring its texts in the same
// number and order. One whole row is selected at a time, which lets callers take currentRow() as
// the chosen record.
QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* g = Nomeado(new QTableWidget(0, int(titulos.size()), pai), nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The row must exist already, so callers run setRowCount first. The table owns the items and
// deletes the one it replaces, so a refill needs no clearing.
void linha(QTableWidget* g, int l, const QStringList& textos)
{
    for (int c = 0; c < textos.size(); ++c) g->setItem(l, c, new QTableWidgetItem(textos[c]));
}

QString dataTexto(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString hora(const QTime& h) { return h.isValid() ? h.toString(QStringLiteral("HH:mm")) : QString(); }

// The window's row of buttons, "&Fechar" apart on the right.
void barra(QVBoxLayout* v, std::initializer_list<QPushButton*> botoes, QPushButton* fechar)
{
    auto* b = new QHBoxLayout;
    for (QPushButton* x : botoes) b->addWidget(x);
    b->addStretch();
    b->addWidget(fechar);
    v->addLayout(b);
}

// A refusal of the files' rules is shown as it stands; a database refusal through the translator.
void passo(const std::function<void()>& f)
{
    // What follows a failing call inside f is skipped. Callers therefore put the closing of a
    // panel and the refresh after the write: on a refusal the panel stays open with what was
    // typed.
    ExecutaAcao([&f] {
        try {
            f();
        } catch (const RecusaArquivo& r) {
            Dialogos::MostraAviso(r.mensagem());
            Abort();
        } catch (const std::runtime_error& e) {
            TrataErroGravacao(QString::fromUtf8(e.what()));
        }
    });
}

// The batch's end: "E" sent, "X" dropped, "" abandoned.
QString situacaoFinal()
{
    if (!Dialogos::Confirma(QStringLiteral("Deseja finalizar o lote de envio?"))) return QString();
    // The answer counts the buttons from 1, so "Excluir s/enviar" gives "X". Any answer other than
    // 1 or 2 becomes the empty text, which callers must test before they touch the entries.
    switch (Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("O lote será esvaziado com um Status:"),
                               QStringLiteral("Enviado c/sucesso"), QStringLiteral("Excluir s/enviar"), QStringLiteral("Abandonar"))) {
    case 1: return QStringLiteral("E");
    case 2: return QStringLiteral("X");
    default: return QString();
    }
}

void configura(QWidget* pai)
{
    TformParametrosConfig janela(pai);
    janela.DefineSetor(QStringLiteral("LO"));
    janela.setWindowTitle(QStringLiteral("Configurações"));
    Dialogos::Modal(janela);
}

// Writes a shipper file after the question, and says where.
void gera(const std::function<QString(const EmissorEmbarcador&)>& escreve)
{
    // The shipper settings are read before the question, so a failure there comes up before the
    // user is asked anything. Answering no is a normal return, after which the caller still
    // refreshes its list.
    const EmissorEmbarcador e = LeEmissorEmbarcador();
    if (!Dialogos::Confirma(QStringLiteral("Gerar Lote de Envio?"))) return;
    escreve(e);
    Dialogos::Mensagem(QStringLiteral("Arquivos gerado com Sucesso!\n\nCaminho: ") + e.pasta);
}

} // namespace

// Builds the controls, wires the buttons and loads the list last, when the grid that Atualiza
// fills exists. The widgets have a Qt parent, which deletes them, so there is no destructor work
// to keep in step.
TformTraLoteCTE::TformTraLoteCTE(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formTraLoteCTE"));
    setWindowTitle(QStringLiteral("Lote de Conhecimentos"));
    auto* v = new QVBoxLayout(this);
    btnNovo = botao(this, "btnNovo", QStringLiteral("&Novo"));
    btnExcluir = botao(this, "btnExcluir", QStringLiteral("&Excluir"));
    btnGerar = botao(this, "btnGerar", QStringLiteral("&Gerar"));
    btnConfigurar = botao(this, "btnConfigurar", QStringLiteral("Confi&gurar"));
    btnFinalizar = botao(this, "btnFinalizar", QStringLiteral("&Finalizar"));
    btnLotesEnviados = botao(this, "btnLotesEnviados", QStringLiteral("&Lotes Enviados"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("&Fechar"));
    barra(v, {btnNovo, btnExcluir, btnGerar, btnConfigurar, btnFinalizar, btnLotesEnviados}, btnFechar);

    pnlEntrada = Nomeado(new QWidget(this), "pnlEntrada");
    auto* pe = new QHBoxLayout(pnlEntrada);
    edtNumeroCTE = Nomeado(new QLineEdit(pnlEntrada), "edtNumeroCTE");
    cbTipo = Nomeado(new QComboBox(pnlEntrada), "cbTipo");
    // The chosen text itself is passed to IncluiEntradaLote, so rewording an item changes the data
    // handed on and not just the label.
    cbTipo->addItems({QStringLiteral("Incluir"), QStringLiteral("Excluir"), QStringLiteral("Complementar")});
    btnSalvarEntrada = botao(pnlEntrada, "btnSalvarEntrada", QStringLiteral("&Salvar"));
    btnCancelarEntrada = botao(pnlEntrada, "btnCancelarEntrada", QStringLiteral("&Cancelar"));
    pe->addWidget(new QLabel(QStringLiteral("Número CTE"), pnlEntrada));
    pe->addWidget(edtNumeroCTE);
    pe->addWidget(new QLabel(QStringLiteral("Tipo"), pnlEntrada));
    pe->addWidget(cbTipo);
    pe->addWidget(btnSalvarEntrada);
    pe->addWidget(btnCancelarEntrada);
    pe->addStretch();
    v->addWidget(pnlEntrada);
    pnlEntrada->hide();

    dbgLote = grade(this, "dbgLote",
                    {QStringLiteral("ID Frete"), QStringLiteral("CTE"), QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Valor"),
                     QStringLiteral("Proprietário"), QStringLiteral("Motorista"), QStringLiteral("Placa 1"), QStringLiteral("Placa 2"),
                     QStringLiteral("Status"), QStringLiteral("Dt.Geração"), QStringLiteral("Hr.Geração")});
    v->addWidget(dbgLote, 1);

    gbLotes = Nomeado(new QGroupBox(QStringLiteral("Lotes Enviados"), this), "gbLotes");
    auto* gl = new QVBoxLayout(gbLotes);
    dbgLotes = grade(gbLotes, "dbgLotes", {QStringLiteral("Data Arquivo"), QStringLiteral("Hora"), QStringLiteral("Status")});
    btnSelecionar = botao(gbLotes, "btnSelecionar", QStringLiteral("Selecionar"));
    btnFecharLotes = botao(gbLotes, "btnFecharLotes", QStringLiteral("&Fechar"));
    auto* bl = new QHBoxLayout;
    bl->addWidget(btnSelecionar);
    bl->addWidget(btnFecharLotes);
    bl->addStretch();
    gl->addWidget(dbgLotes);
    gl->addLayout(bl);
    v->addWidget(gbLotes);
    gbLotes->hide();
    resize(1000, 520);
    EnterComoTab(this);

    connect(btnNovo, &QPushButton::clicked, this, [this] {
        edtNumeroCTE->clear();
        cbTipo->setCurrentIndex(0);
        mostraEntrada(true);
        edtNumeroCTE->setFocus();
    });
    connect(btnCancelarEntrada, &QPushButton::clicked, this, [this] { mostraEntrada(false); });
    connect(btnSalvarEntrada, &QPushButton::clicked, this, [this] {
        passo([this] {
            // The number is resolved to a freight before anything is included.
            // mostraEntrada(false) empties this field, so it can only come after the text has been
            // read.
            const int frete = FreteDoCte(edtNumeroCTE->text());
            IncluiEntradaLote(frete, cbTipo->currentText());
            mostraEntrada(false);
            Atualiza();
        });
        // A panel still visible means the step stopped before closing it, so the number is kept
        // and gets the focus for correction.
        if (pnlEntrada->isVisible()) edtNumeroCTE->setFocus();
    });
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        const int l = dbgLote->currentRow();
        // currentRow() is -1 when no row is selected, and an empty list leaves no valid index at
        // all.
        if (l < 0 || l >= m_linhas.size()) return;
        if (!Dialogos::Confirma(QStringLiteral("Deseja excluir o CTE selecionado do lote de envio?"))) return;
        passo([this, l] {
            // The entry is removed by its own batch code, not by the freight code shown in the
            // first column.
            ExcluiEntradaLote(m_linhas[l].codLote);
            Atualiza();
        });
    });
    connect(btnGerar, &QPushButton::clicked, this, [this] {
        passo([this] {
            // The entries are picked by the same date and time that Atualiza passes to ListaLote.
            // After "Selecionar" the file is therefore generated from the earlier batch on screen.
            gera([this](const EmissorEmbarcador& e) { return GeraConemb(e, EntradasConemb(m_dataArquivo, m_horaArquivo)); });
            Atualiza();
        });
    });
    connect(btnConfigurar, &QPushButton::clicked, this, [this] { configura(this); });
    connect(btnFinalizar, &QPushButton::clicked, this, [this] {
        passo([this] {
            const QString s = situacaoFinal();
            if (s.isEmpty()) return;
            // The codes come from the whole loaded list and not from the selected row, so the
            // chosen status goes to each entry shown.
            QList<int> cods;
            for (const LinhaLote& l : m_linhas) cods << l.codLote;
            FinalizaLote(cods, s);
            Atualiza();
        });
    });
    connect(btnLotesEnviados, &QPushButton::clicked, this, [this] {
        passo([this] {
            // The list is kept in a member because "Selecionar" needs the full date and time of
            // the chosen file, not the text of its cells.
            m_enviados = LotesEnviados();
            dbgLotes->setRowCount(int(m_enviados.size()));
            // The time is shown with seconds here, unlike in the main grid, because it helps tell
            // files apart: 14:05:10 and 14:05:40 would otherwise read alike.
            for (int i = 0; i < m_enviados.size(); ++i)
                linha(dbgLotes, i, {dataTexto(m_enviados[i].data), m_enviados[i].hora.toString(QStringLiteral("HH:mm:ss")), m_enviados[i].status});
            if (!m_enviados.isEmpty()) dbgLotes->setCurrentCell(0, 0);
            gbLotes->show();
        });
    });
    connect(btnSelecionar, &QPushButton::clicked, this, [this] {
        const int l = dbgLotes->currentRow();
        if (l < 0 || l >= m_enviados.size()) return;
        // Until the window closes the list shows that earlier file's entries, whatever their state.
        m_dataArquivo = m_enviados[l].data;
        m_horaArquivo = m_enviados[l].hora;
        passo([this] { Atualiza(); });
        gbLotes->hide();
    });
    connect(btnFecharLotes, &QPushButton::clicked, gbLotes, &QWidget::hide);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    passo([this] { Atualiza(); });
}

// Panel and grid exclude each other: while an entry is being typed the grid is disabled, so the
// current row can't be changed by a click.
void TformTraLoteCTE::mostraEntrada(bool sim)
{
    pnlEntrada->setVisible(sim);
    dbgLote->setEnabled(!sim);
    if (!sim) edtNumeroCTE->clear();
}

// Row i of the grid must stay entry i of m_linhas, since the buttons index the list by the current
// row. Both are therefore replaced together, and an empty list leaves a grid with no rows.
void TformTraLoteCTE::Atualiza()
{
    m_linhas = ListaLote(m_dataArquivo, m_horaArquivo);
    dbgLote->setRowCount(int(m_linhas.size()));
    for (int i = 0; i < m_linhas.size(); ++i) {
        const LinhaLote& l = m_linhas[i];
        // A CTE number of zero is shown as a blank cell, while the freight number is padded to six
        // digits: 42 reads 000042.
        linha(dbgLote, i,
              {QString::number(l.codFrete), l.ctrc > 0 ? QString::number(l.ctrc) : QString(), QString::number(l.numero).rightJustified(6, QLatin1Char('0')),
               dataTexto(l.data), l.valorTotal.formatado(), l.proprietario, l.motorista, l.placa1, l.placa2, l.status, dataTexto(l.dtGeracao),
               hora(l.hrGeracao)});
    }
    // Each load selects the first row again, so a selection further down is not kept across a
    // refresh.
    if (!m_linhas.isEmpty()) dbgLote->setCurrentCell(0, 0);
}

// Follows the pattern of the batch dialog, but can change existing rows too. m_editando therefore
// has to remember, from the opening of the panel until the save, which occurrence is being edited.
TformTraLoteOcorrencia::TformTraLoteOcorrencia(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formTraLoteOcorrencia"));
    setWindowTitle(QStringLiteral("Lote de Ocorrências"));
    auto* v = new QVBoxLayout(this);
    btnNovo = botao(this, "btnNovo", QStringLiteral("&Novo"));
    btnExcluir = botao(this, "btnExcluir", QStringLiteral("&Excluir"));
    btnGerar = botao(this, "btnGerar", QStringLiteral("&Gerar"));
    btnConfigurar = botao(this, "btnConfigurar", QStringLiteral("Confi&gurar"));
    btnFinalizar = botao(this, "btnFinalizar", QStringLiteral("&Finalizar"));
    btnAlterar = botao(this, "btnAlterar", QStringLiteral("Alterar"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("&Fechar"));
    barra(v, {btnNovo, btnExcluir, btnGerar, btnConfigurar, btnFinalizar, btnAlterar}, btnFechar);

    pnlOcorrencia = Nomeado(new QWidget(this), "pnlOcorrencia");
    auto* po = new QHBoxLayout(pnlOcorrencia);
    edtNumeroNF = Nomeado(new QLineEdit(pnlOcorrencia), "edtNumeroNF");
    edtSerieNF = Nomeado(new QLineEdit(pnlOcorrencia), "edtSerieNF");
    edtSerieNF->setMaxLength(3);
    edtData = NovoCampoData(pnlOcorrencia, "edtData");
    edtHora = Nomeado(new QTimeEdit(pnlOcorrencia), "edtHora");
    edtHora->setDisplayFormat(QStringLiteral("HH:mm"));
    cbOcorrencia = Nomeado(new QComboBox(pnlOcorrencia), "cbOcorrencia");
    edtDetalhamento = Nomeado(new QLineEdit(pnlOcorrencia), "edtDetalhamento");
    edtDetalhamento->setMaxLength(70);
    cbObsEntrada = Nomeado(new QComboBox(pnlOcorrencia), "cbObsEntrada");
    // The position in this list is the code itself: blank is 0 and the texts are 1 to 3. Loading
    // and saving both count on it, so an item can't be moved or inserted without changing the
    // stored meaning.
    cbObsEntrada->addItems({QString(), TextoObsEntrada(1), TextoObsEntrada(2), TextoObsEntrada(3)});
    btnSalvarOcorrencia = botao(pnlOcorrencia, "btnSalvarOcorrencia", QStringLiteral("&Salvar"));
    btnCancelarOcorrencia = botao(pnlOcorrencia, "btnCancelarOcorrencia", QStringLiteral("&Cancelar"));
    for (auto [rotulo, w] : {std::pair<const char*, QWidget*>{"Número NF", edtNumeroNF}, {"Série NF", edtSerieNF}, {"Dt.Ocor.", edtData},
                             {"Hr.Ocor.", edtHora}, {"Ocorrência", cbOcorrencia}, {"Detalhamento", edtDetalhamento},
                             {"Código Obs.Entrada", cbObsEntrada}}) {
        po->addWidget(new QLabel(QString::fromUtf8(rotulo), pnlOcorrencia));
        po->addWidget(w);
    }
    po->addWidget(btnSalvarOcorrencia);
    po->addWidget(btnCancelarOcorrencia);
    v->addWidget(pnlOcorrencia);
    pnlOcorrencia->hide();

    dbgOcorrencia = grade(this, "dbgOcorrencia",
                          {QStringLiteral("ID"), QStringLiteral("Nº NF"), QStringLiteral("Série NF"), QStringLiteral("Dt.Ocor."),
                           QStringLiteral("Hr.Ocor."), QStringLiteral("Ocorrência"), QStringLiteral("CO"), QStringLiteral("Detalhamento"),
                           QStringLiteral("Obs.Entrada"), QStringLiteral("Dt.Arquivo"), QStringLiteral("Hr.Arquivo"), QStringLiteral("Status")});
    v->addWidget(dbgOcorrencia, 1);
    resize(1100, 520);
    EnterComoTab(this);

    connect(btnNovo, &QPushButton::clicked, this, [this] {
        Ocorrencia o;
        o.data = QDate::currentDate();
        edita(o);
    });
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        const int l = dbgOcorrencia->currentRow();
        if (l >= 0 && l < m_linhas.size()) edita(m_linhas[l].o);
    });
    connect(btnCancelarOcorrencia, &QPushButton::clicked, this, [this] {
        // Cancelling undoes what edita set up: the mark, the visible panel and the disabled grid.
        // Nothing was written, so the list is not read again.
        m_editando = -1;
        pnlOcorrencia->hide();
        dbgOcorrencia->setEnabled(true);
    });
    connect(btnSalvarOcorrencia, &QPushButton::clicked, this, [this] {
        passo([this] {
            Ocorrencia o;
            // Both -1 and 0 go out as code 0, a new record. A positive code is passed on so that
            // the edited occurrence keeps its identity.
            o.codigo = m_editando > 0 ? m_editando : 0;
            // Blank or non-numeric text gives 0 here, and that value goes on to GravaOcorrencia
            // without a check in this window.
            o.numeroNf = edtNumeroNF->text().trimmed().toInt();
            o.serieNf = edtSerieNF->text().trimmed();
            o.data = LeData(edtData);
            o.hora = edtHora->time();
            o.codTipo = cbOcorrencia->currentData().toInt();
            o.observacao = edtDetalhamento->text();
            o.codObs = cbObsEntrada->currentIndex();
            GravaOcorrencia(o);
            // Reached only when the write did not throw. After a refusal the mark, the panel and
            // the typed values stay as they are for another try.
            m_editando = -1;
            pnlOcorrencia->hide();
            dbgOcorrencia->setEnabled(true);
            Atualiza();
        });
    });
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        const int l = dbgOcorrencia->currentRow();
        if (l < 0 || l >= m_linhas.size()) return;
        if (!Dialogos::Confirma(QStringLiteral("Deseja excluir a ocorrência selecionada do lote de envio?"))) return;
        passo([this, l] {
            ExcluiOcorrencia(m_linhas[l].o.codigo);
            Atualiza();
        });
    });
    connect(btnGerar, &QPushButton::clicked, this, [this] {
        passo([this] {
            // The entries are read afresh by OcorrenciasPendentes() and not taken from the rows in
            // the grid.
            gera([](const EmissorEmbarcador& e) { return GeraOcoren(e, OcorrenciasPendentes()); });
            Atualiza();
        });
    });
    connect(btnConfigurar, &QPushButton::clicked, this, [this] { configura(this); });
    connect(btnFinalizar, &QPushButton::clicked, this, [this] {
        passo([this] {
            const QString s = situacaoFinal();
            if (s.isEmpty()) return;
            QList<int> cods;
            for (const LinhaOcorrencia& l : m_linhas) cods << l.o.codigo;
            FinalizaOcorrencias(cods, s);
            Atualiza();
        });
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    passo([this] {
        // The blank item with code 0 must come first, because edita falls back to index 0. The
        // types are loaded before the rows, so each record opened later can look up its type.
        cbOcorrencia->addItem(QString(), 0);
        for (const TipoOcorrencia& t : TiposOcorrencia()) cbOcorrencia->addItem(t.nome, t.codigo);
        Atualiza();
    });
}

// Sets each field of the panel, for a new record as for an existing one, so that nothing is left
// over from the edit before.
void TformTraLoteOcorrencia::edita(const Ocorrencia& o)
{
    m_editando = o.codigo;
    edtNumeroNF->setText(o.numeroNf > 0 ? QString::number(o.numeroNf) : QString());
    edtSerieNF->setText(o.serieNf);
    MostraData(edtData, o.data);
    // QTimeEdit ignores an invalid time and would keep the hour of the record edited before, so
    // 00:00 is set instead.
    edtHora->setTime(o.hora.isValid() ? o.hora : QTime(0, 0));
    // findData gives -1 for a type that is not in the list, and the blank item is then shown.
    const int k = cbOcorrencia->findData(o.codTipo);
    cbOcorrencia->setCurrentIndex(k >= 0 ? k : 0);
    edtDetalhamento->setText(o.observacao);
    // No code, or one outside 0 to 3, shows as blank. The range test keeps the index within the
    // four items.
    cbObsEntrada->setCurrentIndex(o.codObs && *o.codObs >= 0 && *o.codObs <= 3 ? *o.codObs : 0);
    pnlOcorrencia->show();
    dbgOcorrencia->setEnabled(false);
    edtNumeroNF->setFocus();
}

void TformTraLoteOcorrencia::Atualiza()
{
    m_linhas = ListaOcorrencias();
    dbgOcorrencia->setRowCount(int(m_linhas.size()));
    for (int i = 0; i < m_linhas.size(); ++i) {
        const LinhaOcorrencia& l = m_linhas[i];
        // The type appears twice, by name and by code padded to two digits, so 4 reads 04. A
        // missing observation code is looked up as 0.
        linha(dbgOcorrencia, i,
              {QString::number(l.o.codigo), QString::number(l.o.numeroNf), l.o.serieNf, dataTexto(l.o.data), hora(l.o.hora), l.tipoNome,
               QString::number(l.o.codTipo).rightJustified(2, QLatin1Char('0')), l.o.observacao, TextoObsEntrada(l.o.codObs.value_or(0)),
               dataTexto(l.dtArquivo), hora(l.hrArquivo), l.status});
    }
    if (!m_linhas.isEmpty()) dbgOcorrencia->setCurrentCell(0, 0);
}
