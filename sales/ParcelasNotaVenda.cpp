/*
 * Lists a note's instalments in a read-only grid and runs the commands beside it. Abre sets the
 * note, reads its rows and ends in Habilita, which derives the state of the buttons from the note,
 * the permission last given and the rows. Both remember what they were given, so they may be
 * called in either order. The lot commands read the list again afterwards, and the clicks run
 * through ExecutaAcao.
 */
#include "sales/ParcelasNotaVenda.h"

#include "finance/LoteBoleta.h"
#include "finance/formLoteBoleta.h"
#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* botao(QWidget* dono, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    // A click leaves the focus where it was, for instance on the grid's selected row.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setToolTip(dica);
    return b;
}

} // namespace

TgbParcelasNota::TgbParcelasNota(QWidget* owner, std::function<void()> alteraParcelas) : QGroupBox(QStringLiteral(" Parcelas"), owner)
{
    setObjectName(QStringLiteral("gbParcelas"));
    // The test for a null STATUS is needed because in SQL a null compared with 'E' is not true,
    // and the row would drop out. The left join keeps instalments without a bank, and ID_CONTA
    // settles the order of equal due dates.
    cdsContas = new DataSet(dmSYS->SQLConn,
                            QStringLiteral("SELECT C.ID_CONTA, C.DUPLICATA, C.DTVENCIMENTO, C.VALOR, C.DTPAGAMENTO, C.VALORPAGO, B.NOME AS BANCO "
                                           "FROM CNT_CONTA C LEFT JOIN CLF_BANCO B ON B.CODBANCO = C.CODBANCO "
                                           "WHERE C.ID_MOVIMENTO = :ID AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                           "ORDER BY C.DTVENCIMENTO, C.ID_CONTA"),
                            this);
    cdsContas->setObjectName(QStringLiteral("cdsContas"));
    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(4, 2, 4, 4);
    dbgContas = new DBGrid(this);
    dbgContas->setObjectName(QStringLiteral("dbgContas"));
    dbgContas->setDataSet(cdsContas);
    dbgContas->modelo()->setSomenteLeitura(true);
    dbgContas->setMinimumHeight(96);
    dbgContas->setMaximumHeight(120);
    raiz->addWidget(dbgContas, 1);
    auto* botoes = new QVBoxLayout;
    sbGridAlteraParc =
        botao(this, "sbGridAlteraParc", QStringLiteral("Alterar"), QStringLiteral("Alterar, Incluir ou Excluir Parcelas desta Nota"));
    sbGridLote = botao(this, "sbGridLote", QStringLiteral("Enviar p/ Lote"), QStringLiteral("Enviar para Lote Boleta"));
    sbGridVerLote = botao(this, "sbGridVerLote", QStringLiteral("Ver Lote"), QStringLiteral("Visualizar Lote Emissão Boleta"));
    sbGridCC = botao(this, "sbGridCC", QStringLiteral("Centro de Custo"), QStringLiteral("Visualisar Centro de Custo"));
    for (QPushButton* b : {sbGridAlteraParc, sbGridLote, sbGridVerLote, sbGridCC}) botoes->addWidget(b);
    botoes->addStretch();
    raiz->addLayout(botoes);

    // The callback is moved into the connection, so the parameter must not be used after this.
    connect(sbGridAlteraParc, &QPushButton::clicked, this, [a = std::move(alteraParcelas)] { ExecutaAcao(a); });
    connect(sbGridLote, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridLoteClick(); }); });
    connect(sbGridVerLote, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridVerLoteClick(); }); });
    connect(sbGridCC, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridCCClick(); }); });
    // Nothing can be clicked until the window calls Habilita(true).
    Habilita(false);
}

void TgbParcelasNota::Abre(int idMovimento)
{
    // Zero and negative ids both become 0, the mark for "no note" that the other methods test.
    m_idMovimento = idMovimento > 0 ? idMovimento : 0;
    // Closed first so that the query runs again with the new id.
    cdsContas->Close();
    // Without a note the query still runs, with an id that finds no rows, and the grid keeps its
    // columns.
    cdsContas->setParametro(QStringLiteral("ID"), m_idMovimento > 0 ? m_idMovimento : -1);
    cdsContas->Open();
    const struct {
        const char* campo;
        const char* titulo;
    } colunas[] = {{"DUPLICATA", "Duplicata"}, {"DTVENCIMENTO", "Vencimento"}, {"VALOR", "Valor"},
                   {"DTPAGAMENTO", "Pagamento"}, {"VALORPAGO", "Valor Pago"},   {"BANCO", "Banco"}};
    QStringList campos;
    for (const auto& c : colunas) {
        cdsContas->FieldByName(QLatin1String(c.campo)).setDisplayLabel(QString::fromUtf8(c.titulo));
        campos << QLatin1String(c.campo);
    }
    for (const char* c : {"VALOR", "VALORPAGO"}) cdsContas->FieldByName(QLatin1String(c)).setDisplayFormat(QStringLiteral("#,##0.00"));
    // ID_CONTA is not among these columns, but it stays in the data set for sbGridCCClick to read.
    dbgContas->modelo()->defineColunas(campos);
    // The rows have just changed, and the cost-centre button depends on them.
    Habilita(m_liberado);
}

void TgbParcelasNota::Habilita(bool liberado)
{
    m_liberado = liberado;
    // With permission but no note, the grid and "Ver Lote" are enabled while the other three
    // buttons stay off.
    const bool nota = liberado && m_idMovimento > 0;
    dbgContas->setEnabled(liberado);
    sbGridAlteraParc->setEnabled(nota);
    sbGridLote->setEnabled(nota);
    sbGridVerLote->setEnabled(liberado);
    sbGridCC->setEnabled(nota && cdsContas->Active() && !cdsContas->IsEmpty());
}

void TgbParcelasNota::sbGridLoteClick()
{
    if (m_idMovimento <= 0) return;
    LoteBoleta::EnviaNotaAoLote(m_idMovimento);
    // Read again so the grid shows the receivables as the sending left them.
    Abre(m_idMovimento);
}

void TgbParcelasNota::sbGridVerLoteClick()
{
    VisualizaLoteBoleta(window());
    // The lot can be looked at without a note, and then there is no list to refresh.
    if (m_idMovimento > 0) Abre(m_idMovimento);
}

void TgbParcelasNota::sbGridCCClick()
{
    // Repeats the button's condition because the method is public and can be called without the
    // button. The account used is that of the grid's current row.
    if (!cdsContas->Active() || cdsContas->IsEmpty()) return;
    CentroCustoDaConta(int(cdsContas->FieldByName(QStringLiteral("ID_CONTA")).AsInteger()));
}
