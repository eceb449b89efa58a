/*
 * Lists freights matching a status, a search text and a period, and opens one of them, or a new
 * one, in the freight window. The radio buttons, the filter button, Enter in the search field and
 * the first showing of the window all lead to Filtra, which turns the controls into a FiltroBusca,
 * keeps the result in m_linhas and redraws the grid. Grid row i shows m_linhas[i], so the current
 * row is enough to find a freight's code. After the freight window closes, the search runs again
 * and the selection is restored by code.
 */
#include "verticals/freight/formTraFreteConsulta.h"

#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/freight/CampoData.h"
#include "verticals/freight/formTraFrete.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Frete;

namespace {

// Auto-default is switched off because a QDialog would otherwise let Enter press one of its
// buttons; here Enter in the search field must only run the filter.
QPushButton* botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto, pai), nome);
    b->setAutoDefault(false);
    return b;
}

// An invalid date becomes an empty cell, as for a freight with no closing date.
QString dataTexto(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

} // namespace

TformTraFreteConsulta::TformTraFreteConsulta(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formTraFreteConsulta"));
    setWindowTitle(QStringLiteral("Lançamento de Frete"));
    auto* v = new QVBoxLayout(this);

    auto* situacao = new QHBoxLayout;
    rbAtivo = Nomeado(new QRadioButton(QStringLiteral("&Ativo"), this), "rbAtivo");
    rbEncerrado = Nomeado(new QRadioButton(QStringLiteral("&Encerrado"), this), "rbEncerrado");
    rbCancelado = Nomeado(new QRadioButton(QStringLiteral("&Cancelado"), this), "rbCancelado");
    rbTodos = Nomeado(new QRadioButton(QStringLiteral("&Todos"), this), "rbTodos");
    // Checked before the toggled signals are connected further down, so building the window runs
    // no search.
    rbAtivo->setChecked(true);
    for (QRadioButton* r : {rbAtivo, rbEncerrado, rbCancelado, rbTodos}) situacao->addWidget(r);
    situacao->addStretch();
    v->addLayout(situacao);

    auto* busca = new QHBoxLayout;
    cbCampo = Nomeado(new QComboBox(this), "cbCampo");
    // Filtra casts the index of this list, and of the criteria list below, straight to CampoBusca
    // and CriterioBusca, so the items must stay in the order of those enums.
    cbCampo->addItems({QStringLiteral("NOME/RAZÃO"), QStringLiteral("NUMERO"), QStringLiteral("MOTORISTA"), QStringLiteral("VEÍCULO"),
                       QStringLiteral("CARRETA")});
    cbCriterio = Nomeado(new QComboBox(this), "cbCriterio");
    cbCriterio->addItems({QStringLiteral("COMECE COM"), QStringLiteral("CONTENHA"), QStringLiteral("IGUAL A"), QStringLiteral("QUALQUER TERMO"),
                          QStringLiteral("TODOS OS TERMOS")});
    cbCriterio->setCurrentIndex(1);
    edtBusca = Nomeado(new QLineEdit(this), "edtBusca");
    // textEdited fires for typing but not for setText, so the handler doesn't call itself. setText
    // moves the cursor to the end, hence the saved position, which lets the user type in the
    // middle of the text.
    connect(edtBusca, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int p = edtBusca->cursorPosition();
        edtBusca->setText(t.toUpper());
        edtBusca->setCursorPosition(p);
    });
    dtInicial = NovoCampoData(this, "dtInicial");
    dtFinal = NovoCampoData(this, "dtFinal");
    sbFiltra = botao(this, "sbFiltra", QStringLiteral("Filtrar"));
    btnCancelaFiltro = botao(this, "btnCancelaFiltro", QStringLiteral("Cancela Filtro"));
    busca->addWidget(cbCampo);
    busca->addWidget(cbCriterio);
    busca->addWidget(edtBusca, 1);
    busca->addWidget(new QLabel(QStringLiteral("Período:"), this));
    busca->addWidget(dtInicial);
    busca->addWidget(dtFinal);
    busca->addWidget(sbFiltra);
    busca->addWidget(btnCancelaFiltro);
    v->addLayout(busca);

    dbgFrete = Nomeado(new QTableWidget(0, 11, this), "dbgFrete");
    dbgFrete->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("CTRC"), QStringLiteral("Data"), QStringLiteral("Proprietário"),
                                         QStringLiteral("Motorista"), QStringLiteral("Veículo"), QStringLiteral("Carreta"),
                                         QStringLiteral("Valor Frete"), QStringLiteral("Dt.Fech."), QStringLiteral("Fechado por"),
                                         QStringLiteral("ID")});
    dbgFrete->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgFrete->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgFrete->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgFrete->verticalHeader()->hide();
    dbgFrete->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    v->addWidget(dbgFrete, 1);

    auto* botoes = new QHBoxLayout;
    btnNovo = botao(this, "btnNovo", QStringLiteral("&Novo"));
    btnVisualizar = botao(this, "btnVisualizar", QStringLiteral("&Visualizar"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("&Fechar"));
    botoes->addWidget(btnNovo);
    botoes->addWidget(btnVisualizar);
    botoes->addStretch();
    botoes->addWidget(new QLabel(QStringLiteral("Duplo clique para selecionar"), this));
    botoes->addWidget(btnFechar);
    v->addLayout(botoes);
    resize(1000, 560);

    auto filtra = [this] { ExecutaAcao([this] { Filtra(); }); };
    for (QRadioButton* r : {rbAtivo, rbEncerrado, rbCancelado, rbTodos})
        connect(r, &QRadioButton::toggled, this, [r, filtra](bool ligado) {
            // A change of status toggles two buttons, the one going off and the one going on;
            // reacting only to the latter runs one search instead of two.
            if (ligado) filtra();
        });
    connect(sbFiltra, &QPushButton::clicked, this, filtra);
    connect(edtBusca, &QLineEdit::returnPressed, this, filtra);
    connect(btnCancelaFiltro, &QPushButton::clicked, this, [this, filtra] {
        // Only the text is dropped; status, field, criterion and period still apply to the new
        // search.
        edtBusca->clear();
        filtra();
    });
    connect(btnNovo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { abreFrete(true); }); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { abreFrete(false); }); });
    connect(dbgFrete, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!m_linhas.isEmpty()) ExecutaAcao([this] { abreFrete(false); });
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TformTraFreteConsulta::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog can be shown more than once; the default period, for example 08/03 to 15/03 when
    // the server's date is 15/03, is set only the first time, so later showings keep the user's
    // dates.
    if (m_mostrada) return;
    m_mostrada = true;
    const QDate hoje = DataServidor();
    MostraData(dtInicial, hoje.addDays(-7));
    MostraData(dtFinal, hoje);
    edtBusca->clear();
    ExecutaAcao([this] { Filtra(); });
}

void TformTraFreteConsulta::Filtra()
{
    FiltroBusca f;
    // With rbAtivo checked no branch applies, and the situacao that FiltroBusca starts with is
    // kept.
    if (rbEncerrado->isChecked()) f.situacao = SituacaoBusca::Encerrado;
    else if (rbCancelado->isChecked()) f.situacao = SituacaoBusca::Cancelado;
    else if (rbTodos->isChecked()) f.situacao = SituacaoBusca::Todos;
    f.campo = CampoBusca(cbCampo->currentIndex());
    f.criterio = CriterioBusca(cbCriterio->currentIndex());
    f.texto = edtBusca->text();
    f.inicio = LeData(dtInicial);
    f.fim = LeData(dtFinal);
    // The period can be edited for every status except Ativo; the dates go into the filter either
    // way.
    const bool periodo = f.situacao != SituacaoBusca::Ativo;
    dtInicial->setEnabled(periodo);
    dtFinal->setEnabled(periodo);
    m_linhas = BuscaFretes(f);
    dbgFrete->setRowCount(int(m_linhas.size()));
    for (int i = 0; i < m_linhas.size(); ++i) {
        const LinhaBusca& l = m_linhas[i];
        // Numbers are padded to six digits, so 42 shows as 000042, while longer ones are not cut.
        // A CTRC of zero or less leaves its cell blank.
        const QStringList celulas = {QString::number(l.numero).rightJustified(6, QLatin1Char('0')),
                                     l.ctrc > 0 ? QString::number(l.ctrc).rightJustified(6, QLatin1Char('0')) : QString(),
                                     dataTexto(l.data), l.proprietario, l.motorista, l.placa1, l.placa2, l.valorTotal.formatado(), dataTexto(l.dtFechamento),
                                     l.fechadoPor, QString::number(l.codFrete)};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* item = new QTableWidgetItem(celulas[c]);
            if (c == 7) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // searches don't leak cells.
            dbgFrete->setItem(i, c, item);
        }
    }
    if (!m_linhas.isEmpty()) dbgFrete->setCurrentCell(0, 0);
    btnVisualizar->setEnabled(!m_linhas.isEmpty());
}

QList<int> TformTraFreteConsulta::Codigos() const
{
    QList<int> r;
    for (const LinhaBusca& l : m_linhas) r << l.codFrete;
    return r;
}

void TformTraFreteConsulta::abreFrete(bool novo)
{
    const int linha = dbgFrete->currentRow();
    // Opening an existing freight needs a valid row, since it indexes m_linhas below; a new one
    // works even with an empty grid, where currentRow is -1.
    if (!novo && (linha < 0 || linha >= m_linhas.size())) return;
    TformTraFrete janela(this, Codigos(), novo ? 0 : m_linhas[linha].codFrete);
    Dialogos::Modal(janela);
    // The search rebuilds m_linhas, so the old row number may now belong to another freight; the
    // code the window ended on, possibly changed by its navigation buttons, is used instead.
    Filtra();
    selecionaFrete(janela.CodFreteFinal());
}

void TformTraFreteConsulta::selecionaFrete(int codFrete)
{
    // If the code is not in the new result, for instance because the freight no longer fits the
    // filter, the first row selected by Filtra stays current.
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].codFrete == codFrete) dbgFrete->setCurrentCell(i, 0);
}
