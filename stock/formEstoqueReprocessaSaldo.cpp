/*
 * Two dialogs that start recalculating stock balances by themselves shortly after construction,
 * show the progress and then close. The first takes the item list picked by OrigemBaixa, shows it
 * in a grid and works product by product, or switches to the whole stock when the list is longer
 * than LimiteReprocessaPorItem; the second goes straight to the whole stock. The work runs on the
 * interface thread from a timer, so OrigemBaixa and ItensNotaFiscalAberta must be set before that
 * timer fires.
 */
#include "stock/formEstoqueReprocessaSaldo.h"

#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasEstoque.h"
#include "stock/dmENS.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shows a batch run's progress and keeps the window answering while it works.
std::function<bool(int, int)> mostraProgresso(QLabel* rotulo, QProgressBar* barra)
{
    // The label and bar are held as plain pointers, so both widgets must outlive the run that
    // calls this.
    return [rotulo, barra](int feitos, int total) {
        // A maximum of 0 would turn the bar into a busy indicator, so an empty run counts as 1.
        barra->setMaximum(std::max(total, 1));
        barra->setValue(feitos);
        rotulo->setText(QStringLiteral("Reprocessando saldos: %1 de %2 mercadorias").arg(feitos).arg(total));
        QApplication::processEvents();
        return true;
    };
}

} // namespace

TformEstoqueReprocessaSaldo::TformEstoqueReprocessaSaldo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueReprocessaSaldo"));
    setWindowTitle(QStringLiteral("Baixar Estoque"));
    resize(456, 274);
    dbgItens = new DBGrid(this);
    dbgItens->setObjectName(QStringLiteral("dbgItens"));
    lblProgresso = new QLabel(this);
    lblProgresso->setObjectName(QStringLiteral("lblProgresso"));
    pbProgresso = new QProgressBar(this);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(dbgItens, 1);
    l->addWidget(lblProgresso);
    l->addWidget(pbProgresso);
    Timer = new QTimer(this);
    // A repeating timer could fire again inside TimerTimer, which processes events between items,
    // and start a second pass over the same list.
    Timer->setSingleShot(true);
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    Timer->start();
}

void TformEstoqueReprocessaSaldo::TimerTimer()
{
    // Origins VR and F7 read the sale items; others ask the ItensNotaFiscalAberta callback. With
    // no callback set the pointer is null and the dialog just closes.
    DataSet* itens = (OrigemBaixa == QStringLiteral("VR") || OrigemBaixa == QStringLiteral("F7"))
                         ? dmENS->cdsItensVenda
                         : (ItensNotaFiscalAberta ? ItensNotaFiscalAberta() : nullptr);
    try {
        if (itens && itens->Active()) {
            struct Coluna {
                const char* campo;
                const char* titulo;
            };
            // The product name may come under either of two field names, hence the repeated title.
            // Names the dataset lacks are skipped below.
            static const Coluna colunas[] = {{"ID_MERCADORIA", "Código"}, {"MERCADORIA", "Produto"}, {"DESCRICAO", "Produto"},
                                             {"QUANTIDADE", "Qtidade"},   {"VALORMERCADORIA", "Valor"}, {"VALORTOTAL", "Total"}};
            // All fields are hidden first so that just the listed ones appear in the grid.
            for (int i = 0; i < itens->FieldCount(); ++i) itens->Fields(i).setVisible(false);
            for (const Coluna& c : colunas)
                if (Campo* f = itens->FindField(QLatin1String(c.campo))) {
                    f->setVisible(true);
                    f->setDisplayLabel(QString::fromUtf8(c.titulo));
                }
            dbgItens->setDataSet(itens);
            const int total = itens->RecordCount();
            // The limit itself still goes item by item; one more item moves to the full run, which
            // is not restricted to the products in this list.
            if (total <= LimiteReprocessaPorItem) {
                pbProgresso->setMaximum(std::max(total, 1));
                itens->First();
                // Record numbers start at 1, so the counter serves as position, label text and bar
                // value alike.
                for (int i = 1; i <= total; ++i) {
                    itens->setRecNo(i);
                    lblProgresso->setText(QStringLiteral("Item %1 de %2").arg(i).arg(total));
                    pbProgresso->setValue(i);
                    QApplication::processEvents();
                    // The balance and the grade balances by the rule of the business (with or without grades).
                    const int id = int(itens->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
                    // Rows without a positive product id are passed over but still advance the
                    // progress.
                    if (id > 0) ReprocessaSaldoMercadoria(id);
                }
            } else {
                ReprocessaTodoEstoque(mostraProgresso(lblProgresso, pbProgresso));
            }
        }
    } catch (const std::exception& e) {
        // The try surrounds the whole loop, so an error on item 3 of 10 leaves items 4 to 10
        // unprocessed.
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
    }
    // Reached with no open list, after a full run and after a shown error alike, so the dialog
    // result is Accepted in each case.
    accept();
}

TformEstoqueReprocessaTudo::TformEstoqueReprocessaTudo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueReprocessaTudo"));
    setWindowTitle(QStringLiteral("Reprocessar Saldos"));
    resize(456, 100);
    lblProgresso = new QLabel(QStringLiteral("Aguarde..."), this);
    lblProgresso->setObjectName(QStringLiteral("lblProgresso"));
    pbProgresso = new QProgressBar(this);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblProgresso);
    l->addWidget(pbProgresso);
    // The delay lets the window appear before the long run begins. Passing this as context drops
    // the call if the dialog is destroyed first.
    QTimer::singleShot(100, this, [this] { Executa(); });
}

// Runs once from the constructor's timer and closes the dialog whether the run ends normally or
// with an error shown.
void TformEstoqueReprocessaTudo::Executa()
{
    try {
        ReprocessaTodoEstoque(mostraProgresso(lblProgresso, pbProgresso));
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
    }
    accept();
}
