/*
 * Runs the dialog that works out one member's share of a given set of claims, and lays out the
 * printout of that result. A result comes either from Simula or from a stored simulation through
 * CarregaSimulacao, and in both cases passes through mostra, which keeps it in m_resultado and
 * redraws the grid and the total. Printing and saving read that kept copy and calculate nothing
 * again. Choosing another member replaces the copy with an empty one, so a new filter or lookup
 * has to come before printing or saving.
 */
#include "verticals/cooperative/formCopSimulaRateio.h"

#include "finance/formContaInclui.h"
#include "framework/ModeloRelatorio.h"
#include "framework/dmSYS.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/ListasCooperativa.h"
#include "verticals/cooperative/Rateio.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Cooperativa;

// Copies the claim ids into m_ids, where they stay unchanged for the life of the dialog; each
// filter run uses the same set. Widgets come first, then the connections, then the data.
TformCopSimulaRateio::TformCopSimulaRateio(QWidget* owner, const QList<int>& idsSinistro) : QDialog(owner), m_ids(idsSinistro)
{
    setObjectName(QStringLiteral("formCopSimulaRateio"));
    setWindowTitle(QStringLiteral("Simulação do Rateio Pendente"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QHBoxLayout;
    cbCliente = Nomeado(new QComboBox(this), "cbCliente");
    edtPlaca = Nomeado(new QLineEdit(this), "edtPlaca");
    edtPlaca->setMaxLength(8);
    dtSimulacao = Nomeado(new QDateEdit(this), "dtSimulacao");
    dtSimulacao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtSimulacao->setCalendarPopup(true);
    f->addWidget(new QLabel(QStringLiteral("Cliente"), this));
    f->addWidget(cbCliente, 2);
    f->addWidget(new QLabel(QStringLiteral("Placa"), this));
    f->addWidget(edtPlaca);
    f->addWidget(new QLabel(QStringLiteral("Dt.Saída"), this));
    f->addWidget(dtSimulacao);
    v->addLayout(f);
    // The eleven columns here follow the same order as the text list built in mostra; a column
    // added or moved in one must be changed in the other.
    grdResultado = Nomeado(new QTableWidget(0, 11, this), "grdResultado");
    grdResultado->setHorizontalHeaderLabels({QStringLiteral("Placa"), QStringLiteral("Cliente que gerou a Ocorrência"), QStringLiteral("Nº Doc."),
                                             QStringLiteral("Data"), QStringLiteral("Valor"), QStringLiteral("Parc."), QStringLiteral("Cotas"),
                                             QStringLiteral("Nº Veíc."), QStringLiteral("Vlr.Cota"), QStringLiteral("Vlr.Total"), QStringLiteral("Nº Ocor.")});
    grdResultado->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResultado->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    v->addWidget(grdResultado, 1);
    lblTotal = Nomeado(new QLabel(QStringLiteral("Total Geral:"), this), "lblTotal");
    v->addWidget(lblTotal, 0, Qt::AlignRight);
    gbSimulacoes = Nomeado(new QGroupBox(QStringLiteral("Simulações"), this), "gbSimulacoes");
    auto* gs = new QVBoxLayout(gbSimulacoes);
    grdSimulacoes = Nomeado(new QTableWidget(0, 2, gbSimulacoes), "grdSimulacoes");
    grdSimulacoes->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Valor Simulado")});
    grdSimulacoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSimulacoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    gs->addWidget(grdSimulacoes);
    auto* bs = new QHBoxLayout;
    btnVisualizar = Nomeado(new QPushButton(QStringLiteral("&Visualisar"), gbSimulacoes), "btnVisualizar");
    btnFechaSimulacoes = Nomeado(new QPushButton(QStringLiteral("&Fechar"), gbSimulacoes), "btnFechaSimulacoes");
    bs->addStretch();
    bs->addWidget(btnVisualizar);
    bs->addWidget(btnFechaSimulacoes);
    gs->addLayout(bs);
    // The panel of saved simulations stays out of sight until btnLocalizarClick has found at least
    // one record.
    gbSimulacoes->hide();
    v->addWidget(gbSimulacoes);
    auto* b = new QHBoxLayout;
    btnFiltrar = Nomeado(new QPushButton(QStringLiteral("&Filtrar"), this), "btnFiltrar");
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnGravar = Nomeado(new QPushButton(QStringLiteral("&Gravar"), this), "btnGravar");
    btnLocalizar = Nomeado(new QPushButton(QStringLiteral("&Localizar"), this), "btnLocalizar");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    b->addStretch();
    for (QPushButton* p : {btnFiltrar, btnImprimir, btnGravar, btnLocalizar, btnFechar}) b->addWidget(p);
    v->addLayout(b);
    // Buttons inside a QDialog are auto-default in Qt, so Enter in a field would click one of
    // them. The search runs after the last button is created and also reaches the two inside
    // gbSimulacoes.
    for (QPushButton* p : findChildren<QPushButton*>()) p->setAutoDefault(false);
    EnterComoTab(this);
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFiltrarClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnGravarClick(); }); });
    connect(btnLocalizar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnLocalizarClick(); }); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnVisualizarClick(); }); });
    // A double click presses the button instead of calling the handler, so it takes the same route
    // through ExecutaAcao.
    connect(grdSimulacoes, &QTableWidget::cellDoubleClicked, btnVisualizar, &QPushButton::click);
    connect(btnFechaSimulacoes, &QPushButton::clicked, gbSimulacoes, &QWidget::hide);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // The textEdited signal comes from typing and not from setText, so writing the upper-case text
    // back does not call this handler again.
    connect(edtPlaca, &QLineEdit::textEdited, edtPlaca, [this](const QString& t) { edtPlaca->setText(t.toUpper()); });
    // Without this, the rows of the previous member would stay in m_resultado and btnGravarClick
    // would store them under the newly chosen one.
    connect(cbCliente, &QComboBox::currentIndexChanged, this, [this] { mostra(Simulacao{}); });
    resize(798, 540);
    // Runs last because filling the combo can raise currentIndexChanged, which calls mostra and so
    // needs grdResultado and lblTotal to exist.
    ExecutaAcao([this] {
        dtSimulacao->setDate(DataServidor());
        PreencheAssociados(cbCliente, -1);
    });
}

// The one place that changes m_resultado, so the kept result, the grid and the total cannot drift
// apart. An empty Simulacao clears the rows and redraws the total from its own total field.
void TformCopSimulaRateio::mostra(const Simulacao& s)
{
    m_resultado = s;
    grdResultado->setRowCount(int(s.linhas.size()));
    for (int i = 0; i < s.linhas.size(); ++i) {
        const LinhaSimulacao& l = s.linhas[i];
        // Numbers are padded but not cut: document 42 becomes "000042" and instalment 3 becomes
        // "03". The share value is a double, so it is formatted with a point and then changed:
        // 12.5 gives "12.50" and then "12,50". A third party's name, when present, follows the
        // member's after a dash.
        const QStringList c = {l.placa, l.terceiro.isEmpty() ? l.nome : l.nome + QStringLiteral(" - ") + l.terceiro,
                               QString::number(l.numero).rightJustified(6, QLatin1Char('0')), l.data.toString(QStringLiteral("dd/MM/yy")),
                               l.valor.formatado(2, true), QString::number(l.parcela).rightJustified(2, QLatin1Char('0')), l.cotas.formatado(2, false),
                               QString::number(l.veiculos), QString::number(l.valorCota, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')),
                               l.valorTotal.formatado(2, true), l.bo};
        for (int k = 0; k < c.size(); ++k) {
            auto* item = new QTableWidgetItem(c[k]);
            // Columns 4 to 9, from "Valor" to "Vlr.Total", hold amounts and counts and are
            // right-aligned; "Nº Ocor." in column 10 stays left-aligned like the text columns.
            if (k >= 4 && k <= 9) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdResultado->setItem(i, k, item);
        }
    }
    grdResultado->resizeColumnsToContents();
    // The total comes with the simulation and is not added up from the rows shown.
    lblTotal->setText(QStringLiteral("Total Geral: R$ ") + s.total.formatado(2, true));
}

void TformCopSimulaRateio::btnFiltrarClick()
{
    // With nothing selected, currentData is an invalid QVariant and toInt gives 0, so the test
    // below also covers an empty combo.
    const int membro = cbCliente->currentData().toInt();
    if (membro <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Selecione o Cliente!"));
        return;
    }
    // Clears the old result before the question and the calculation, so a refusal leaves an empty
    // grid and not the figures of an earlier filter.
    mostra(Simulacao{});
    const bool porPlaca = Dialogos::Confirma(QStringLiteral("Separar por placa?"));
    try {
        // The plate goes in as it stands in the field, even when blank; an answer of no to the
        // question does not stop the calculation.
        mostra(Simula(m_ids, membro, porPlaca, edtPlaca->text()));
    } catch (const RecusaCooperativa& e) {
        // Only a RecusaCooperativa is handled here; any other exception leaves the method and
        // reaches the ExecutaAcao call in the constructor.
        Dialogos::MostraAviso(QString::fromStdString(e.what()));
    }
}

void TformCopSimulaRateio::btnImprimirClick()
{
    if (m_resultado.linhas.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Não há dados para a impressão!"));
        return;
    }
    // Prints the kept result under the member's name as the combo shows it, so changes to the
    // plate or date since the last filter do not alter the report.
    Relatorio::Saida::previa(ImpressaoSimulacao(m_resultado, cbCliente->currentText()), windowTitle());
}

// Stores the kept result first and then offers two independent extras. Answering no to either
// leaves the stored simulation in place.
void TformCopSimulaRateio::btnGravarClick()
{
    const int membro = cbCliente->currentData().toInt();
    if (membro <= 0 || m_resultado.linhas.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Não há dados para gravação!"));
        return;
    }
    // The returned id links what follows: it becomes both the document number and the origin of
    // the account.
    const int id = GravaSimulacao(membro, dtSimulacao->date(), m_resultado);
    Dialogos::Mensagem(QStringLiteral("Gravado com sucesso!"));
    if (Dialogos::Confirma(QStringLiteral("Gravar automaticamente a \"DATA DE SAÍDA\" neste cliente?"))) GravaSaidaAssociado(membro);
    if (Dialogos::Confirma(QStringLiteral("Gerar uma conta desta simulação de rateio?"))) {
        // The account form lives on the stack, so it is destroyed at the end of this block, before
        // its parent dialog. Its fields must be filled before Modal opens it.
        TformContaInclui conta(this);
        conta.SetTipoConta(QStringLiteral("R"));
        conta.SetCategoria(QStringLiteral("C"));
        conta.IdCliFor = membro;
        conta.DataEmissao = DataServidor();
        conta.ValorNota = m_resultado.total.arredondado(2);
        // Simulation 57 gives the document "000057".
        conta.Documento = QString::number(id).rightJustified(6, QLatin1Char('0'));
        conta.Origem = OrigemSimulacao(id);
        Dialogos::Modal(conta);
    }
}

void TformCopSimulaRateio::btnLocalizarClick()
{
    const int membro = cbCliente->currentData().toInt();
    if (membro <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha o cliente!"));
        return;
    }
    // Clears the result before the search, so the main grid is empty while a saved simulation is
    // being chosen, and also when none is found.
    mostra(Simulacao{});
    m_gravadas = SimulacoesDoAssociado(membro);
    if (m_gravadas.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Não houve simulação gravada para este cliente!"));
        return;
    }
    grdSimulacoes->setRowCount(int(m_gravadas.size()));
    // Row i of the grid stands for m_gravadas[i]; btnVisualizarClick relies on this match, so
    // turning on sorting in the grid would open the wrong simulation.
    for (int i = 0; i < m_gravadas.size(); ++i) {
        grdSimulacoes->setItem(i, 0, new QTableWidgetItem(m_gravadas[i].data.toString(QStringLiteral("dd/MM/yyyy"))));
        grdSimulacoes->setItem(i, 1, new QTableWidgetItem(m_gravadas[i].valor.formatado(2, true)));
    }
    // Selecting the first row also makes it the current one, so the view button works without a
    // click in the grid.
    grdSimulacoes->selectRow(0);
    gbSimulacoes->show();
}

void TformCopSimulaRateio::btnVisualizarClick()
{
    const int l = grdSimulacoes->currentRow();
    // currentRow is -1 when no cell is current; the upper bound keeps the index inside the list.
    if (l < 0 || l >= m_gravadas.size()) return;
    gbSimulacoes->hide();
    // The loaded simulation becomes the kept result, so it can be printed or saved like a fresh
    // one.
    mostra(CarregaSimulacao(m_gravadas[l].idSimula));
}

namespace Cooperativa {

// Copies the rows as formatted text into a memory table, describes the bands and columns over it,
// and returns the laid-out document. It depends on its two arguments and not on the dialog.
Relatorio::Documento ImpressaoSimulacao(const Simulacao& s, const QString& associado)
{
    using namespace Relatorio;
    // The first row decides the layout for the whole report, so a simulation must not mix rows
    // with and without a vehicle code. An empty simulation gets the layout without plates.
    const bool porPlaca = !s.linhas.isEmpty() && s.linhas.first().codVeiculo > 0;
    // The columns and the plate group below refer to these names, and each appended row must give
    // its twelve values in this order.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("PLACA"), QStringLiteral("NOME"), QStringLiteral("NUMSINISTRO"),
                                                             QStringLiteral("DATA"), QStringLiteral("VALOR"), QStringLiteral("NUMPARCELA"),
                                                             QStringLiteral("COTAS"), QStringLiteral("NUMVEICULOS"), QStringLiteral("VALORCOTA"),
                                                             QStringLiteral("VALORTOTAL"), QStringLiteral("BO"), QStringLiteral("TOTALPLACA")});
    // The group footer prints a field, so the plate's total is worked out beforehand and repeated
    // on each of its rows. Two rows of 10,00 and 5,50 for one plate both carry "R$ 15,50". The
    // hash is keyed by plate, so rows need not be adjacent to be added together.
    QHash<QString, Currency> porPlacaTotal;
    for (const LinhaSimulacao& l : s.linhas) porPlacaTotal[l.placa] += l.valorTotal;
    for (const LinhaSimulacao& l : s.linhas)
        dados->acrescenta({l.placa, l.terceiro.isEmpty() ? l.nome : l.nome + QStringLiteral(" - ") + l.terceiro,
                           QString::number(l.numero).rightJustified(6, QLatin1Char('0')), l.data.toString(QStringLiteral("dd/MM/yy")),
                           l.valor.formatado(2, true), QString::number(l.parcela).rightJustified(2, QLatin1Char('0')), l.cotas.formatado(2, false),
                           QString::number(l.veiculos), QString::number(l.valorCota, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')),
                           l.valorTotal.formatado(2, true), l.bo, QStringLiteral("R$ ") + porPlacaTotal.value(l.placa).formatado(2, false)});
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Rateios Pendentes"), true);
    const double w = ModeloRelatorio::Largura(d);
    d.dados = dados;
    d.bandaTitulo.altura = 7;
    d.bandaTitulo.texto({0, 0, w, 6}, associado).negrito().tamanho(10);
    const auto dir = Alinhamento::Direita;
    std::vector<ModeloRelatorio::Coluna> colunas = {{"NOME", "Cliente que gerou a Ocorrência", 58}, {"NUMSINISTRO", "Nº Doc.", 14},
                                                   {"DATA", "Data", 14},          {"VALOR", "Valor", 20, "", dir},
                                                   {"NUMPARCELA", "Parc.", 9, "", dir}, {"COTAS", "Cotas", 12, "", dir}};
    // The vehicle count is left out when the report is split by plate. The column widths add up to
    // 190 with it and to 178 without it.
    if (!porPlaca) colunas.push_back({"NUMVEICULOS", "Nº Veíc.", 12, "", dir});
    colunas.push_back({"VALORCOTA", "Vlr.Cota", 16, "", dir});
    colunas.push_back({"VALORTOTAL", "Vlr.Total", 20, "", dir});
    colunas.push_back({"BO", "Nº Ocor.", 15});
    ModeloRelatorio::Colunas(d, colunas);
    if (porPlaca) {
        Grupo g;
        // Plate name above the rows and plate total below them; both bands read fields of the
        // memory table, so PLACA and TOTALPLACA must stay in its column list.
        g.campoQuebra = QStringLiteral("PLACA");
        g.cabecalho.altura = 6;
        g.cabecalho.texto({0, 0, 20, 5}, QStringLiteral("Veículo:")).negrito().tamanho(8);
        g.cabecalho.campo({20, 0, 40, 5}, QStringLiteral("PLACA")).negrito().tamanho(8);
        g.rodape.altura = 6;
        g.rodape.texto({100, 0, 40, 5}, QStringLiteral("Valor Placa")).tamanho(8);
        g.rodape.campo({140, 0, 30, 5}, QStringLiteral("TOTALPLACA")).tamanho(8).alinha(dir);
        d.grupos.push_back(g);
    }
    d.resumo.altura = 8;
    d.resumo.texto({100, 2, 40, 5}, QStringLiteral("Valor Total:")).negrito().tamanho(9);
    // Uses the same total as the label on screen, written as fixed text because it belongs to no
    // single row.
    d.resumo.texto({140, 2, 40, 5}, QStringLiteral("R$ ") + s.total.formatado(2, false)).negrito().tamanho(9).alinha(dir);
    return diagrama(d);
}

} // namespace Cooperativa
