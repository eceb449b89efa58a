/*
 * Filters customer referrals by period, referring customer and kind of publicity, then shows the
 * result as a bar chart, a totals table and a print preview. The referrer is held as an id in
 * m_indicou, 0 for none, while edtIndicou only displays the name. Entering that field opens a
 * search panel inside the same window, and choosing or cancelling there updates the id and the
 * name together. No report data is read until Imprimir runs.
 */
#include "registers/clientes/formCliForRelIndicacao.h"

#include "framework/dmSYS.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/GraficoBarras.h"
#include "platform/report/Saida.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "registers/clientes/RelacaoIndicacao.h"
#include "registers/pessoal/JanelaRelatorio.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

TformCliForRelIndicacao::TformCliForRelIndicacao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formCliForRelIndicacao"));
    setWindowTitle(QStringLiteral("Relação de Indicação"));
    auto* l = new QVBoxLayout(this);
    auto* filtro = new QGroupBox(QStringLiteral(" Filtro "), this);
    auto* f = new QFormLayout(filtro);
    // Both ends of the period start at the server's date, so the default is a single day that does
    // not depend on the workstation's clock.
    const QDate hoje = DataServidor();
    edtDataInicial = Nomeado(new QDateEdit(hoje, filtro), "edtDataInicial");
    edtDataFinal = Nomeado(new QDateEdit(hoje, filtro), "edtDataFinal");
    auto* periodo = new QHBoxLayout;
    for (QDateEdit* d : {edtDataInicial, edtDataFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        periodo->addWidget(d);
        if (d == edtDataInicial) periodo->addWidget(new QLabel(QStringLiteral("à"), filtro));
    }
    f->addRow(QStringLiteral("Dt.Inicial"), periodo);
    edtIndicou = Nomeado(new QLineEdit(filtro), "edtIndicou");
    // Typing here would leave the name at odds with m_indicou, so the text changes only through
    // the chooser.
    edtIndicou->setReadOnly(true);
    edtIndicou->installEventFilter(this);
    f->addRow(QStringLiteral("Cliente que indicou:"), edtIndicou);
    cbDivulgacao = JanelaRelatorio::ListaNomes(filtro, "cbDivulgacao", QStringLiteral("SELECT CODDIVULGACAO, NOME FROM GER_DIVULGACAO ORDER BY NOME"));
    f->addRow(QStringLiteral("Tipo de Divulgação"), cbDivulgacao);
    l->addWidget(filtro);

    // The referrer chooser, over the filters while open.
    gbClientes = Nomeado(new QGroupBox(QStringLiteral(" Clientes Indicação "), this), "gbClientes");
    auto* lc = new QVBoxLayout(gbClientes);
    lc->addWidget(new QLabel(QStringLiteral("Informe o nome do cliente"), gbClientes));
    edtNomeCliente = Nomeado(new QLineEdit(gbClientes), "edtNomeCliente");
    lc->addWidget(edtNomeCliente);
    grdClientes = Nomeado(new QTableWidget(0, 2, gbClientes), "grdClientes");
    grdClientes->setHorizontalHeaderLabels({QStringLiteral("Cód"), QStringLiteral("Cliente")});
    grdClientes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdClientes->horizontalHeader()->setStretchLastSection(true);
    lc->addWidget(grdClientes);
    auto* bc = new QHBoxLayout;
    // btnImprimir is assigned further down, which is fine because this runs on a click. Focus goes
    // there since edtIndicou would open the chooser again if it received the focus while the panel
    // is hidden.
    btnSelecionar = CriaBotao(gbClientes, "btnSelecionar", QStringLiteral("Selecionar"), [this] {
        selecionaCliente();
        btnImprimir->setFocus();
    });
    // Cancelling also drops a referrer chosen earlier, so the next report runs with m_indicou at
    // 0.
    btnCancelar = CriaBotao(gbClientes, "btnCancelar", QStringLiteral("Cancelar"), [this] {
        m_indicou = 0;
        edtIndicou->clear();
        gbClientes->hide();
    });
    bc->addStretch();
    bc->addWidget(btnSelecionar);
    bc->addWidget(btnCancelar);
    lc->addLayout(bc);
    l->addWidget(gbClientes);
    gbClientes->hide();
    // The query runs again at each change of the text, not on a search button.
    connect(edtNomeCliente, &QLineEdit::textChanged, this, [this] { buscaClientes(); });
    connect(grdClientes, &QTableWidget::cellDoubleClicked, this, [this] { selecionaCliente(); });

    auto* painel = new QLabel(QStringLiteral("Relatório de indicação de clientes"), this);
    painel->setAlignment(Qt::AlignCenter);
    QFont fonte = painel->font();
    fonte.setBold(true);
    painel->setFont(fonte);
    l->addWidget(painel);
    grafico = Nomeado(new Relatorio::GraficoBarras(this), "grafico");
    grafico->mascara = QStringLiteral("0");
    grafico->setMinimumHeight(160);
    grafico->define(QStringLiteral("Divulgação"), {});
    l->addWidget(grafico, 1);
    auto* totais = new QGroupBox(QStringLiteral(" Totais "), this);
    auto* lt = new QVBoxLayout(totais);
    grdTotais = Nomeado(new QTableWidget(0, 3, totais), "grdTotais");
    grdTotais->setHorizontalHeaderLabels({QStringLiteral("Divulgação"), QStringLiteral("Vl.Total"), QStringLiteral("Qtd.")});
    grdTotais->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTotais->horizontalHeader()->setStretchLastSection(true);
    lt->addWidget(grdTotais);
    l->addWidget(totais, 1);
    JanelaRelatorio::AdicionaImprimirFechar(this, l, [this] { Imprimir(); });
    // The helper above creates both buttons, so they are looked up by object name after it; a
    // changed name would leave a null pointer here.
    btnImprimir = findChild<QPushButton*>(QStringLiteral("btnImprimir"));
    btnFechar = findChild<QPushButton*>(QStringLiteral("btnFechar"));
    resize(560, 620);
}

bool TformCliForRelIndicacao::eventFilter(QObject* alvo, QEvent* e)
{
    // A click on the unfocused field brings FocusIn and then the button press. The first opens the
    // panel and the visibility test skips the second, which would otherwise clear the search
    // again. The press is still needed for a click when the field already has the focus.
    if (alvo == edtIndicou && (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress) && !gbClientes->isVisible()) {
        gbClientes->show();
        edtNomeCliente->clear();
        // Clearing a box that is already empty emits no textChanged, so the list is filled
        // explicitly, as on the first opening.
        buscaClientes();
        edtNomeCliente->setFocus();
    }
    return QDialog::eventFilter(alvo, e);
}

// Rebuilds the list from at most 300 names in alphabetical order; a customer beyond that limit
// appears only after more of the name is typed.
void TformCliForRelIndicacao::buscaClientes()
{
    // The typed text is a value matched anywhere in the name.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 300 ID_CLIFOR, NOME FROM CLF_CLIFOR WHERE POSITION(? IN NOME) > 0 ORDER BY NOME"),
                                 {edtNomeCliente->text().trimmed()});
    grdClientes->setRowCount(0);
    while (q.next()) {
        const int r = grdClientes->rowCount();
        grdClientes->insertRow(r);
        grdClientes->setItem(r, 0, new QTableWidgetItem(q.value(0).toString()));
        grdClientes->setItem(r, 1, new QTableWidgetItem(q.value(1).toString().trimmed()));
    }
    // The first match becomes current, so Selecionar works without a click on the grid. With no
    // match there is no current row and selecionaCliente does nothing.
    if (grdClientes->rowCount() > 0) grdClientes->setCurrentCell(0, 1);
}

void TformCliForRelIndicacao::selecionaCliente()
{
    const int r = grdClientes->currentRow();
    // Without a current row the panel stays open and the earlier referrer is kept.
    if (r < 0) return;
    // The id is read back from the text of the first column, so that column must go on holding the
    // plain ID_CLIFOR.
    m_indicou = grdClientes->item(r, 0)->text().toInt();
    edtIndicou->setText(grdClientes->item(r, 1)->text());
    gbClientes->hide();
}

void TformCliForRelIndicacao::Imprimir()
{
    RelacaoIndicacao::Filtro f;
    f.inicio = edtDataInicial->date();
    f.fim = edtDataFinal->date();
    f.indicou = m_indicou;
    // With no current item the data is invalid and converts to 0.
    f.divulgacao = cbDivulgacao->currentData().toInt();
    // Chart, table and preview all come from this one load, so their figures agree.
    const RelacaoIndicacao::Dados d = RelacaoIndicacao::Carrega(f);
    std::vector<Relatorio::GraficoBarras::Barra> barras;
    // Emptied first, so a second print replaces the totals and row i of the data lands on row i of
    // the grid.
    grdTotais->setRowCount(0);
    for (int i = 0; i < d.totais->linhas(); ++i) {
        const QString nome = d.totais->valor(i, QStringLiteral("NOME")).toString();
        const int qtd = d.totais->valor(i, QStringLiteral("COUNT")).toInt();
        // The bar's height is the count, not the money: a row with COUNT 3 and TOTAL 150 draws a
        // bar of 3, and the 150 appears only in the table, with two decimals.
        barras.push_back({nome, double(qtd)});
        grdTotais->insertRow(i);
        grdTotais->setItem(i, 0, new QTableWidgetItem(nome));
        grdTotais->setItem(i, 1, new QTableWidgetItem(d.totais->valor(i, QStringLiteral("TOTAL")).value<Currency>().formatado(2)));
        grdTotais->setItem(i, 2, new QTableWidgetItem(QString::number(qtd)));
    }
    grafico->define(QStringLiteral("Divulgação"), barras);
    // The picture for the paper has its own fixed size, whatever the window's size. Without totals
    // a null image is passed on instead of an empty chart.
    const QImage imagem = barras.empty() ? QImage() : grafico->imagem(QSize(760, 240));
    Relatorio::Saida::previa(Relatorio::diagrama(RelacaoIndicacao::Definicao(d, f, imagem)), QStringLiteral("Relatório de indicação de clientes"));
}
