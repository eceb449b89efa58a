/*
 * Shows the items of one stock movement while the stock update for it runs, then closes by itself.
 * The constructor only builds the window and starts a timer; the work is done in TimerTimer, so it
 * needs a running event loop. The grid borrows dmECF2->cdsItensNF, which the destructor detaches
 * and closes.
 */
#include "pos/formEstoqueReprocessaSaldo.h"

#include "framework/Parametros.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "pos/VendaECF.h"
#include "pos/dmECF2.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace Ecf {

TformEstoqueReprocessaSaldo::TformEstoqueReprocessaSaldo(int idMovimento, QWidget* parent)
    : QDialog(parent), m_idMovimento(idMovimento)
{
    setObjectName(QStringLiteral("formEstoqueReprocessaSaldoECF"));
    setWindowTitle(QStringLiteral("Baixar Estoque"));
    resize(520, 300);
    auto* l = new QVBoxLayout(this);
    dbgProdutos = new DBGrid(this);
    dbgProdutos->setObjectName(QStringLiteral("dbgProdutos"));
    dbgProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblProgresso = new QLabel(QStringLiteral("Atualizando o estoque dos produtos vendidos..."), this);
    lblProgresso->setObjectName(QStringLiteral("lblProgresso"));
    l->addWidget(dbgProdutos, 1);
    l->addWidget(lblProgresso);
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    // The short delay lets the window appear before the work occupies the interface thread.
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    Timer->start();
}

TformEstoqueReprocessaSaldo::~TformEstoqueReprocessaSaldo()
{
    dbgProdutos->setDataSet(nullptr);
    if (dmECF2) dmECF2->cdsItensNF->Close();
}

void TformEstoqueReprocessaSaldo::TimerTimer()
{
    if (m_feito) return;
    // Set before the work starts, because processEvents below can deliver further events; a second
    // entry would call AtualizaEstoqueVenda again for the same movement.
    m_feito = true;
    Timer->stop();
    ExecutaAcao([this] {
        int tipoNcm = 0;
        // An invalid NCM parameter leaves the type at 0 and does not stop the stock update.
        try {
            tipoNcm = PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Inteiro(0);
        } catch (const std::invalid_argument&) {
        }
        dmECF2->AbreItensNF(m_idMovimento, tipoNcm);
        DataSet* itens = dmECF2->cdsItensNF;
        for (const auto& [campo, titulo] : {std::pair{"ID_MERCADORIA", "Código"}, std::pair{"NOMEMERCADORIA", "Produto"},
                                            std::pair{"QUANTIDADE", "Qtd."}, std::pair{"VALORTOTAL", "Vl.Total"}})
            if (Campo* f = itens->FindField(QLatin1String(campo))) f->setDisplayLabel(QString::fromUtf8(titulo));
        dbgProdutos->setDataSet(itens);
        dbgProdutos->modelo()->defineColunas(
            {QStringLiteral("ID_MERCADORIA"), QStringLiteral("NOMEMERCADORIA"), QStringLiteral("QUANTIDADE"), QStringLiteral("VALORTOTAL")});
        // Lets the grid paint the items before the update, which runs in this same thread.
        QApplication::processEvents();
        AtualizaEstoqueVenda(m_idMovimento);
    });
    // A refused procedure was shown; the window closes all the same (no endless retries).
    accept();
}

} // namespace Ecf
