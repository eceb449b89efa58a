/*
 * Runs the dialog in which trips made with the fleet's vehicles are entered, corrected, deleted,
 * listed and printed. m_id tells a new trip (0) from one being edited, and salva() hands the panel
 * to GravaTransporte, which can refuse it with a Recusa. atualiza() freezes the current choices in
 * m_filtro and starts the list over, then carregaPacote() adds rows a packet at a time as the user
 * scrolls. m_filtro, m_carregadas and m_todas belong together and are reset together, since the
 * offset makes sense only for the filter it was counted with.
 */
#include "verticals/fleet/formControleTransportes.h"

#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/fleet/ComponentesFrota.h"
#include "verticals/fleet/Frota.h"
#include "verticals/fleet/ListasOficina.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Frota;
using namespace ComponentesFrota;

TformControleTransportes::TformControleTransportes(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formControleTransportes"));
    setWindowTitle(QStringLiteral("Controle Transportes"));
    auto* v = new QVBoxLayout(this);
    auto* painel = new QGroupBox(QStringLiteral("Controle de Transportes"), this);
    auto* f = new QFormLayout(painel);
    cbVeiculo = Nomeado(new QComboBox(painel), "cbVeiculo");
    dtData = Data(painel, "dtData");
    edtKmInicial = Numero(painel, "edtKmInicial");
    edtHrInicial = Hora(painel, "edtHrInicial");
    edtKmFinal = Numero(painel, "edtKmFinal");
    edtHrFinal = Hora(painel, "edtHrFinal");
    edtKmRodado = Nomeado(new QLineEdit(painel), "edtKmRodado");
    // The user cannot type here or reach the field by keyboard: kmFinalDeixado() and carrega()
    // fill it, and salva() reads the total from it.
    edtKmRodado->setReadOnly(true);
    edtKmRodado->setFocusPolicy(Qt::NoFocus);
    cbOS = Nomeado(new QComboBox(painel), "cbOS");
    cbMotorista = Nomeado(new QComboBox(painel), "cbMotorista");
    f->addRow(QStringLiteral("Veículo"), cbVeiculo);
    f->addRow(QStringLiteral("Data"), dtData);
    f->addRow(QStringLiteral("Km.Inicial"), edtKmInicial);
    f->addRow(QStringLiteral("Hr.Inicial"), edtHrInicial);
    f->addRow(QStringLiteral("Km.Final"), edtKmFinal);
    f->addRow(QStringLiteral("Hr.Final"), edtHrFinal);
    f->addRow(QStringLiteral("Km.Rodado"), edtKmRodado);
    f->addRow(QStringLiteral("OS"), cbOS);
    f->addRow(QStringLiteral("Motorista"), cbMotorista);
    auto* b = new QHBoxLayout;
    btnSalvar = Botao(painel, "btnSalvar", QStringLiteral("&Salvar"));
    btnCancelar = Botao(painel, "btnCancelar", QStringLiteral("&Cancelar"));
    btnImprimir = Botao(painel, "btnImprimir", QStringLiteral("Imprimir"));
    b->addStretch();
    for (QPushButton* x : {btnSalvar, btnCancelar, btnImprimir}) b->addWidget(x);
    f->addRow(b);
    v->addWidget(painel);
    auto* filtro = new QGroupBox(QStringLiteral("Data Filtro"), this);
    auto* hf = new QHBoxLayout(filtro);
    dtFiltroInicial = Data(filtro, "dtFiltroInicial");
    dtFiltroFinal = Data(filtro, "dtFiltroFinal");
    btnFiltrar = Botao(filtro, "btnFiltrar", QStringLiteral("Filtrar"));
    hf->addWidget(new QLabel(QStringLiteral("Dt.Inicial:"), filtro));
    hf->addWidget(dtFiltroInicial);
    hf->addWidget(new QLabel(QStringLiteral("Dt.Final:"), filtro));
    hf->addWidget(dtFiltroFinal);
    hf->addWidget(btnFiltrar);
    hf->addStretch();
    v->addWidget(filtro);
    dbgTransportes = Grade(this, "dbgTransportes",
                           {QStringLiteral("Veículo"), QStringLiteral("Data"), QStringLiteral("Km.Início"), QStringLiteral("Hr.Início"), QStringLiteral("Km.Final"),
                            QStringLiteral("Hr.Final"), QStringLiteral("Km.Total"), QStringLiteral("OS"), QStringLiteral("Motorista")});
    dbgTransportes->setSortingEnabled(true);
    v->addWidget(dbgTransportes, 1);
    auto* t = new QHBoxLayout;
    edtTotalKm = Nomeado(new QLineEdit(this), "edtTotalKm");
    edtTotalKm->setReadOnly(true);
    auto* lt = new QLabel(QStringLiteral("Total KM Rodado"), this);
    lt->setBuddy(edtTotalKm);
    t->addStretch();
    t->addWidget(lt);
    t->addWidget(edtTotalKm);
    v->addLayout(t);

    // The combo boxes are refilled first, so that vehicles, orders and employees added meanwhile
    // can be chosen for the new trip.
    Acao(dbgTransportes, "acNovo", QStringLiteral("Novo lançamento"), [this] {
        listas();
        novo(true);
        atualiza(false);
    });
    Acao(dbgTransportes, "acAlterar", QStringLiteral("Alterar"), [this] { carrega(ChaveAtual(dbgTransportes)); });
    Acao(dbgTransportes, "acDeletar", QStringLiteral("Deletar"), [this] {
        const int id = ChaveAtual(dbgTransportes);
        if (id <= 0 || !Dialogos::Confirma(QStringLiteral("Deseja excluir o dado selecionado?"))) return;
        ExcluiTransporte(id);
        atualiza(false);
        Dialogos::Mensagem(QStringLiteral("Registro deletado com sucesso."));
    });
    connect(dbgTransportes, &QTableWidget::cellDoubleClicked, this, [this] {
        ExecutaAcao([this] {
            // While a trip is being edited the double click does nothing. In insertion mode
            // carrega() would overwrite the typed values, so the user is asked first.
            if (m_id > 0) return;
            if (!Dialogos::Confirma(QStringLiteral("Estamos em modo de inserção de dados, deseja abandonar os dados inseridos e editar os dados selecionados?")))
                return;
            carrega(ChaveAtual(dbgTransportes));
        });
    });
    // editingFinished comes with Enter or when the field loses the focus, not at each key, so a
    // half-typed odometer reading is not judged.
    connect(edtKmFinal, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { kmFinalDeixado(); }); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salva(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { novo(false); });
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { atualiza(true); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { imprime(); }); });
    // Reaching the end of the bar fetches the next packet. The added rows lengthen the range, so
    // the end can be reached again until m_todas is set.
    connect(dbgTransportes->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == dbgTransportes->verticalScrollBar()->maximum()) ExecutaAcao([this] { carregaPacote(); });
    });
    cbVeiculo->installEventFilter(this);
    cbMotorista->installEventFilter(this);
    EnterComoTab(this);
    resize(900, 640);
    ExecutaAcao([this] {
        // The filter starts on the current month.
        const QDate hoje = DataServidor();
        // On 17 May, for example, the period runs from 1 May to 17 May.
        dtFiltroInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
        dtFiltroFinal->setDate(hoje);
        listas();
        novo(true);
        atualiza(true);
    });
}

bool TformControleTransportes::eventFilter(QObject* alvo, QEvent* e)
{
    // Delete (and Backspace in the vehicle) clears the choice.
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // The casts hold because the filter is installed on cbVeiculo and cbMotorista only, so a
        // new widget must be a combo box too. Returning true consumes the key, so the combo box
        // does not handle it as well.
        if (k == Qt::Key_Delete || (alvo == cbVeiculo && k == Qt::Key_Backspace)) {
            static_cast<QComboBox*>(alvo)->setCurrentIndex(0);
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void TformControleTransportes::listas()
{
    // Refilling loses the choices, so the ids are read beforehand and chosen again at the end. On
    // the first call the boxes are still empty, and toInt() of the invalid data gives 0.
    const int veiculo = cbVeiculo->currentData().toInt(), os = cbOS->currentData().toInt(), motorista = cbMotorista->currentData().toInt();
    ListasOficina::Veiculos(cbVeiculo);
    ListasOficina::OrdensAbertas(cbOS);
    ListasOficina::Funcionarios(cbMotorista);
    Escolhe(cbVeiculo, veiculo);
    Escolhe(cbOS, os);
    Escolhe(cbMotorista, motorista);
}

// Vehicle and driver stay chosen in either case, while the order is cleared. With datas false the
// date stays too, so after saving or cancelling the next trip can be typed for the same day.
void TformControleTransportes::novo(bool datas)
{
    m_id = 0;
    for (QLineEdit* e : {edtKmInicial, edtHrInicial, edtKmFinal, edtHrFinal, edtKmRodado}) e->clear();
    Escolhe(cbOS, 0);
    if (datas) dtData->setDate(DataServidor());
    cbVeiculo->setFocus();
}

void TformControleTransportes::carrega(int id)
{
    const std::optional<Transporte> t = TransportePorId(id);
    if (!t) return;
    m_id = id;
    Escolhe(cbVeiculo, t->veiculo);
    dtData->setDate(t->data);
    // A reading that was not recorded shows as an empty field, which keeps it apart from a real 0.
    // The total is shown as stored, not worked out again.
    edtKmInicial->setText(t->kmInicial ? QString::number(*t->kmInicial) : QString());
    edtKmFinal->setText(t->kmFinal ? QString::number(*t->kmFinal) : QString());
    edtKmRodado->setText(t->totalKm ? QString::number(*t->totalKm) : QString());
    edtHrInicial->setText(TextoHora(t->horaInicial));
    edtHrFinal->setText(TextoHora(t->horaFinal));
    Escolhe(cbOS, t->idMovimento);
    Escolhe(cbMotorista, t->motorista);
}

// Starts the list over with the filter as it stands now. Later packets use this copy, so changing
// a combo box or a date between two scrolls does not mix two selections in one list.
void TformControleTransportes::atualiza(bool total)
{
    m_filtro = FiltroTransporte{};
    if (cbMotorista->currentIndex() > 0) m_filtro.motorista = cbMotorista->currentText();
    if (cbVeiculo->currentIndex() > 0) m_filtro.modelo = cbVeiculo->currentText();
    m_filtro.de = dtFiltroInicial->date();
    m_filtro.ate = dtFiltroFinal->date();
    m_carregadas = 0;
    m_todas = false;
    {
        // Emptying the table moves the scroll bar, and a value equal to the maximum would call
        // carregaPacote() in the middle of the reset and read the first packet early. The blocker
        // ends with this block, so scrolling works again before the first packet is loaded.
        const QSignalBlocker semPacote(dbgTransportes->verticalScrollBar());
        dbgTransportes->setRowCount(0);
    }
    carregaPacote();
    // The total is asked for the whole filter, not summed from the grid, which may hold only the
    // first packets.
    if (total) edtTotalKm->setText(QString::number(TotalKm(m_filtro)));
}

void TformControleTransportes::carregaPacote()
{
    constexpr int pacote = 300;
    if (m_todas) return;
    const QList<Transporte> lista = Transportes(m_filtro, m_carregadas, pacote);
    // A packet that is not full is the last one. With 650 trips the reads start at 0, 300 and 600,
    // and the third brings 50 and ends the list. With exactly 600 it takes a third, empty read to
    // find out.
    m_todas = lista.size() < pacote;
    // Rows are written by position, and active sorting could move them between two cells. When it
    // is switched on again the new packet is merged into the order of the rows already there.
    dbgTransportes->setSortingEnabled(false);
    const int base = dbgTransportes->rowCount();
    dbgTransportes->setRowCount(base + int(lista.size()));
    auto n = [](const std::optional<int>& x) { return x ? QString::number(*x) : QString(); };
    for (int i = 0; i < lista.size(); ++i) {
        const Transporte& t = lista[i];
        Linha(dbgTransportes, base + i,
              {t.modelo, t.data.toString(QStringLiteral("dd/MM/yyyy")), n(t.kmInicial), TextoHora(t.horaInicial), n(t.kmFinal), TextoHora(t.horaFinal),
               n(t.totalKm), t.numero, t.nomeMotorista},
              t.id, {2, 4, 6});
    }
    m_carregadas += int(lista.size());
    dbgTransportes->setSortingEnabled(true);
}

void TformControleTransportes::kmFinalDeixado()
{
    // Without a final reading there is nothing to work out and the old figure stays. An empty
    // initial reading counts as 0, so a final 1350 alone is passed on as 0 and 1350.
    const std::optional<int> ini = LeInteiro(edtKmInicial), fim = LeInteiro(edtKmFinal);
    if (!fim) return;
    try {
        if (const std::optional<int> km = KmRodado(ini.value_or(0), *fim)) edtKmRodado->setText(QString::number(*km));
    } catch (const Recusa& r) {
        Dialogos::Mensagem(r.mensagem());
        // Brings the user back to the refused reading with its text selected, so that typing
        // replaces it.
        edtKmFinal->setFocus();
        edtKmFinal->selectAll();
    }
}

void TformControleTransportes::salva()
{
    Transporte t;
    t.id = m_id;
    t.idMovimento = cbOS->currentData().toInt();
    t.motorista = cbMotorista->currentData().toInt();
    t.veiculo = cbVeiculo->currentData().toInt();
    t.data = dtData->date();
    // For an edited trip the date is left invalid only until the stored record has been read,
    // whose own lancamento is then kept.
    t.lancamento = m_id > 0 ? QDate() : DataServidor();
    if (m_id > 0)
        if (const std::optional<Transporte> antes = TransportePorId(m_id)) t.lancamento = antes->lancamento;
    t.kmInicial = LeInteiro(edtKmInicial);
    t.kmFinal = LeInteiro(edtKmFinal);
    t.totalKm = LeInteiro(edtKmRodado);
    t.horaInicial = LeHora(edtHrInicial);
    t.horaFinal = LeHora(edtHrFinal);
    try {
        GravaTransporte(t);
    } catch (const Recusa& r) {
        // The driver is recognised by the word "motorista" in the text of the refusal, so
        // rewording that message in the module that raises it changes where the focus goes. A
        // missing order comes first, and other refusals lead to the final reading.
        Dialogos::Mensagem(r.mensagem());
        (t.idMovimento <= 0 ? cbOS : r.mensagem().contains(QLatin1String("motorista")) ? cbMotorista : static_cast<QWidget*>(edtKmFinal))->setFocus();
        return;
    }
    novo(false);
    // A saved trip can change the kilometres of the period, so the total is asked for again along
    // with the rows.
    atualiza(true);
}

void TformControleTransportes::imprime()
{
    // Starts again from the first packet so that trips saved meanwhile are included.
    atualiza(false);
    while (!m_todas) carregaPacote();   // the print lists every trip of the filter
    QList<QStringList> linhas;
    for (int i = 0; i < dbgTransportes->rowCount(); ++i) {
        QStringList l;
        // Takes the cells as shown, so the print follows the sort order of the grid. The nine
        // indexes match the columns set up in the constructor and those declared for the print
        // below; a new grid column has to be added in the three places.
        for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8}) l << dbgTransportes->item(i, c)->text();
        linhas << l;
    }
    // The widths add up to 190, as in the man-hour print, so widening one column means narrowing
    // another to keep the sum.
    ImprimeLista(QStringLiteral("Controle Transporte"), QString(),
                 {{"Veiculo", 30}, {"Data", 20}, {"Km.Início", 17, true}, {"Hr.Início", 15}, {"Km.Final", 17, true}, {"Hr.Final", 15},
                  {"Km.Total", 16, true}, {"Número", 20}, {"Motorista", 40}},
                 linhas, {QStringLiteral("Total Km Rodado ") + edtTotalKm->text()});
}
