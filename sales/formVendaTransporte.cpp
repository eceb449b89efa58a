/*
 * Lays out the two grids, the totals and the print buttons, then refills them for whichever note
 * the window announces. Each grid reads its own dataset, and mostraNota reopens both with the
 * note's id before it sets the columns, asks for the totals and decides whether printing is
 * possible. The id is kept in m_idMovimento, which the print buttons read when clicked, so they
 * print the note last loaded. Printing itself goes through a hook in ganchosVenda().
 */
#include "sales/formVendaTransporte.h"

#include "framework/Grade.h"
#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/ComponentesVenda.h"
#include "sales/GanchosVenda.h"
#include "sales/TransporteNota.h"
#include "sales/formVendaCadastro.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A grid of one of the page's lists, read only, sorted by a click on a column title.
DBGrid* gradeTransporte(QWidget* dono, const char* nome, DataSet* ds)
{
    auto* g = Nomeado(new DBGrid(dono), nome);
    g->setDataSet(ds);
    g->modelo()->setSomenteLeitura(true);
    // A click is ignored when the column has no field or the dataset is closed, since there is
    // nothing to sort by. The grid is the connection's context, so the handler goes away with it.
    QObject::connect(g, &DBGrid::tituloClicado, g, [g, ds](int coluna) {
        const QString campo = g->campoDaColuna(coluna);
        if (campo.isEmpty() || !ds->Active()) return;
        ds->ordena({campo});
        DestacaColunaOrdem(g, campo);
    });
    return g;
}

} // namespace

TpnCustosTransporte::TpnCustosTransporte(QWidget* pagina, TformVendaCadastro* janela) : QWidget(pagina), m_janela(janela)
{
    setObjectName(QStringLiteral("pnCustosTransporte"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    // Created before the grids, which take them as their source, and owned by this widget.
    m_viagens = new DataSet(dmSYS->SQLConn, SqlViagensNota, this);
    m_equipe = new DataSet(dmSYS->SQLConn, SqlEquipeNota, this);
    auto* gv = new QGroupBox(QStringLiteral(" Custo Km Rodado "), this);
    auto* lv = new QVBoxLayout(gv);
    dsGridCustos = gradeTransporte(gv, "dsGridCustos", m_viagens);
    lv->addWidget(dsGridCustos);
    raiz->addWidget(gv, 1);
    auto* ge = new QGroupBox(QStringLiteral(" Custo Homem Hora "), this);
    auto* le = new QVBoxLayout(ge);
    DBGrid2 = gradeTransporte(ge, "DBGrid2", m_equipe);
    le->addWidget(DBGrid2);
    raiz->addWidget(ge, 1);

    auto* totais = new QGridLayout;
    int i = 0;
    // Each entry carries the address of a label member, so the loop both creates the label and
    // assigns the member. The later setText calls depend on every one of the eight having an entry
    // here.
    for (auto [rotulo, caixa, nome] : {std::tuple{"Tt.Km:", &lblTtKm, "lblTtKm"}, {"Tt.Custo Km:", &lblTtCustoKm, "lblTtCustoKm"},
                                       {"Tt.Hr:", &lblTtHr, "lblTtHr"}, {"Tt.Custo Hr:", &lblTtCustoHr, "lblTtCustoHr"},
                                       {"Tt.Almoço:", &lblTtAlmoco, "lblTtAlmoco"}, {"Tt.Jantar:", &lblTtJantar, "lblTtJantar"},
                                       {"Tt.Hosp:", &lblTtHosp, "lblTtHosp"}, {"Tt.Geral:", &lblTtGeral, "lblTtGeral"}}) {
        // Two rows of four: the trips' and man-hours' figures, then meals, lodging and the whole.
        *caixa = Nomeado(new QLabel(this), nome);
        auto* r = new QLabel(QString::fromUtf8(rotulo), this);
        r->setBuddy(*caixa);
        // Each figure takes two grid columns, caption then value: "Tt.Jantar:" has i = 5, so it
        // goes to row 1, columns 2 and 3.
        totais->addWidget(r, i / 4, 2 * (i % 4));
        totais->addWidget(*caixa, i / 4, 2 * (i % 4) + 1);
        ++i;
    }
    // The pairs fill columns 0 to 7; the empty column 8 takes the spare width and keeps them
    // together on the left.
    totais->setColumnStretch(8, 1);
    raiz->addLayout(totais);
    auto* botoes = new QHBoxLayout;
    btnImprimirControlFrota = BotaoVenda(this, "btnImprimirControlFrota", QStringLiteral("Impressão  Custo Km / Custo H.H"));
    btnImprimiCustoHomemHora = BotaoVenda(this, "btnImprimiCustoHomemHora", QStringLiteral("Imprimir custo H/H"));
    botoes->addWidget(btnImprimirControlFrota);
    botoes->addWidget(btnImprimiCustoHomemHora);
    botoes->addStretch();
    raiz->addLayout(botoes);
    // The id is read at the click, not when connecting, so the print follows later changes of
    // note. The hook is called without a test here because mostraNota disables the button while no
    // hook is set.
    connect(btnImprimirControlFrota, &QPushButton::clicked, this,
            [this] { ExecutaAcao([this] { ganchosVenda().impressaoCustos(m_idMovimento); }); });
    connect(btnImprimiCustoHomemHora, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimiCustoHomemHoraClick(); }); });
    connect(m_janela, &TformVendaCadastro::notaMostrada, this, [this](int id) { mostraNota(id); });
    // The window may already hold a note whose signal went out before this page was connected, so
    // the first load is done by hand.
    mostraNota(m_janela->nota().idMovimento());
}

// Runs for any id, also one that is zero or negative: the queries are still opened and the totals
// still asked for, but the print buttons end up disabled.
void TpnCustosTransporte::mostraNota(int idMovimento)
{
    m_idMovimento = idMovimento;
    for (DataSet* ds : {m_viagens, m_equipe}) {
        // The parameter is changed between Close and Open so that the query runs again for the new
        // note; without reopening, the grids would keep the previous note's rows.
        ds->Close();
        ds->setParametro(QStringLiteral("ID"), idMovimento);
        ds->Open();
    }
    // The first text of each entry is the dataset's field, the second its title, and the third,
    // where given, the number format.
    DefineColunasGrade(dsGridCustos, m_viagens,
                       {{"DATA_TRANSPORTE", "Data"}, {"PLACA", "Placa"}, {"MODELO", "Veículo"}, {"MOTORISTA", "Motorista"},
                        {"KM_INICIAL", "Km Inicial"}, {"KM_FINAL", "Km Final"}, {"TOTAL_KM_RODADO", "Km Rodado"},
                        {"HORA_INICIAL", "Hora Inicial"}, {"HORA_FINAL", "Hora Final"}, {"LOCAL_ABASTECIMENTO", "Local Abastecimento"},
                        {"QUANTIDADE_LITROS", "Litros", "#,##0.00"}, {"VALOR_TOTAL", "Vl.Abastecimento", "#,##0.00"},
                        {"EQUIPE", "Equipe"}, {"CUSTOKMRODADO", "Custo Km", "#,##0.00"}});
    DefineColunasGrade(DBGrid2, m_equipe,
                       {{"DATA", "Data"}, {"FUNCIONARIO", "Funcionário"}, {"HR_INICIAL1", "Entrada"}, {"HR_FINAL1", "Saída"},
                        {"HR_INICIAL2", "Entrada 2"}, {"HR_FINAL2", "Saída 2"}, {"TOTAL_HORAS_TRABALHADAS", "Horas"},
                        {"CUSTOHOMEMHORA", "Custo H/H", "#,##0.00"}, {"ALMOCO", "Almoço"}, {"VALOR_ALMOCO", "Vl.Almoço", "#,##0.00"},
                        {"JANTA", "Jantar"}, {"VALOR_JANTA", "Vl.Jantar", "#,##0.00"}, {"HOSPEDAGEM", "Hospedagem"},
                        {"VALOR_HOSPEDAGEM", "Vl.Hospedagem", "#,##0.00"}});
    // The totals are asked for by note id rather than summed from the grids' rows, so sorting a
    // grid has no bearing on them.
    const TotaisTransporte t = TotaisTransporteNota(idMovimento);
    // No thousands separator here, unlike the grids: 1234.5 reads 1234.50 in a total and is
    // grouped in a column.
    const auto valor = [](Currency c) { return FormataFloat(QStringLiteral("#0.00"), c); };
    lblTtKm->setText(QString::number(t.km));
    lblTtCustoKm->setText(valor(t.custoKm));
    lblTtHr->setText(MinutosParaHora(t.minutos));
    lblTtCustoHr->setText(valor(t.custoHora));
    lblTtAlmoco->setText(valor(t.almoco));
    lblTtJantar->setText(valor(t.janta));
    lblTtHosp->setText(valor(t.hospedagem));
    lblTtGeral->setText(valor(t.geral()));
    // The prints belong to the fleet and man-hour area.
    const bool impressao = static_cast<bool>(ganchosVenda().impressaoCustos) && idMovimento > 0;
    btnImprimirControlFrota->setEnabled(impressao);
    btnImprimiCustoHomemHora->setEnabled(impressao);
}

// Checks the crew's rows first, because this print is about man-hours: a note with trips but no
// crew days gets the message and the hook is not called. The other print button makes no such
// check.
void TpnCustosTransporte::btnImprimiCustoHomemHoraClick()
{
    if (!m_equipe->Active() || m_equipe->IsEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Sem dados para impressão"));
        return;
    }
    ganchosVenda().impressaoCustos(m_idMovimento);
}
