/*
 * Lets the user change the due date and value of an invoice's instalments in a grid over a dataset
 * owned by dmCNT. The window lends that shared dataset a BeforePost rule and a Tag while it is
 * open, and the destructor takes them back. The grid normally selects whole rows; btnAlterarClick
 * switches it to cell editing, and the navigation keys caught by eventFilter post the edit and
 * switch it back through selecaoDeLinha, which also refreshes the total.
 */
#include "fiscal/invoices/formNotaFiscalAlteraParcelas.h"

#include "finance/ContaNova.h"
#include "finance/dmCNT.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TformNotaFiscalAlteraParcelas::TformNotaFiscalAlteraParcelas(QWidget* owner, int idMovimento, double totalNota)
    : QDialog(owner), m_totalNota(totalNota)
{
    setObjectName(QStringLiteral("formNotaFiscalAlteraParcelas"));
    setWindowTitle(QStringLiteral("Parcelas da Nota"));
    QList<int> ids;
    // The null test is needed because in SQL a null STATUS compared with <> 'E' is not true, so
    // those instalments would be left out.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND (STATUS IS NULL OR STATUS <> 'E') "
                                                "ORDER BY ID_CONTA"),
                                 {idMovimento});
    while (q.next()) ids << q.value(0).toInt();
    AbreParcelasRevisao(ids);
    sessao().ValorTotalNota = totalNota;
    DataSet& ds = parcelas();
    const std::pair<const char*, const char*> colunas[] = {{"DUPLICATA", "Documento"},     {"DTEMISSAO", "Emissão"}, {"DTVENCIMENTO", "Vencimento"},
                                                          {"VALOR", "Valor"},             {"DTPAGAMENTO", "Dt.Pagto"}, {"VALORPAGO", "Valor Pago"}};
    QStringList campos;
    for (const auto& [c, t] : colunas) {
        ds.FieldByName(QLatin1String(c)).setDisplayLabel(QString::fromUtf8(t));
        campos << QLatin1String(c);
    }
    for (const char* c : {"VALOR", "VALORPAGO"}) ds.FieldByName(QLatin1String(c)).setDisplayFormat(QStringLiteral("#,##0.00"));
    // Leaves DTVENCIMENTO and VALOR as the only shown columns the user can edit.
    for (const char* c : {"DUPLICATA", "DTEMISSAO", "DTPAGAMENTO", "VALORPAGO"}) ds.FieldByName(QLatin1String(c)).setReadOnly(true);
    // The document cannot be emptied and no due date comes before the emission.
    ds.BeforePost = [this](DataSet& d) {
        Campo& doc = d.FieldByName(QStringLiteral("DUPLICATA"));
        if (doc.AsString().trimmed().isEmpty()) doc.SetValue(doc.OldValue());
        Campo& venc = d.FieldByName(QStringLiteral("DTVENCIMENTO"));
        const QDate emissao = d.FieldByName(QStringLiteral("DTEMISSAO")).AsDate();
        // A bad due date is put back without a message and the rest of the post goes on. With
        // emission on 10/05, a due date of 09/05 reverts to the old one, while 10/05 itself is
        // accepted. Without a valid emission date only an empty due date is reverted.
        if (venc.IsNull() || (emissao.isValid() && venc.AsDate() < emissao)) venc.SetValue(venc.OldValue());
    };

    auto* raiz = new QVBoxLayout(this);
    dbgParcelas = Nomeado(new DBGrid(this), "dbgParcelas");
    dbgParcelas->setDataSet(&ds);
    dbgParcelas->modelo()->defineColunas(campos);
    dbgParcelas->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgParcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgParcelas->installEventFilter(this);
    raiz->addWidget(dbgParcelas, 1);
    auto* rodape = new QHBoxLayout;
    lblTotal = Nomeado(new QLabel(this), "lblTotal");
    lblTotalNF = Nomeado(new QLabel(this), "lblTotalNF");
    btnAlterar = Nomeado(new QPushButton(QStringLiteral("&Alterar"), this), "btnAlterar");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // In a QDialog push buttons are auto-default, so Enter could press one of them while the user
    // is working in the grid.
    for (QPushButton* b : {btnAlterar, btnFechar}) b->setAutoDefault(false);
    rodape->addWidget(lblTotal);
    rodape->addWidget(lblTotalNF);
    rodape->addStretch();
    rodape->addWidget(btnAlterar);
    rodape->addWidget(btnFechar);
    raiz->addLayout(rodape);
    connect(btnAlterar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAlterarClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    // The instalment rule watches the value column only.
    connect(dbgParcelas->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& atual) {
        parcelas().Tag = dbgParcelas->campoDaColuna(atual.column()) == QStringLiteral("VALOR") ? TdmCNT::TagRegraParcelas : 0;
    });
    lblTotalNF->setText(QStringLiteral("Total NF: R$ ") + FormataFloat(QStringLiteral("#,##0.00"), totalNota));
    AtualizaTotal();
    resize(640, 320);
}

// An open edit is posted first, while the Tag and BeforePost are still in force. BeforePost then
// has to be cleared because its lambda captures this window and the dataset outlives it. dmCNT is
// tested since parcelas() dereferences it.
TformNotaFiscalAlteraParcelas::~TformNotaFiscalAlteraParcelas()
{
    if (dmCNT) {
        DataSet& ds = parcelas();
        if (ds.emEdicao()) ds.Post();
        ds.Tag = 0;
        ds.BeforePost = nullptr;
    }
}

DataSet& TformNotaFiscalAlteraParcelas::parcelas() const { return *dmCNT->cdsAlterarParcelasConta; }

// Adds up the rows by index, without moving the cursor, so it does not disturb the selected row.
// Summing in Currency avoids the rounding drift of doubles; values that do not convert to it go
// through double. Only the rows read so far count.
void TformNotaFiscalAlteraParcelas::AtualizaTotal()
{
    DataSet& ds = parcelas();
    Currency soma;
    for (int l = 0; l < ds.linhasLidas(); ++l) {
        const QVariant v = ds.valorNaLinha(l, ds.FieldByName(QStringLiteral("VALOR")).Index());
        soma += v.canConvert<Currency>() ? v.value<Currency>() : Currency::deDouble(v.toDouble());
    }
    lblTotal->setText(QStringLiteral("Total: R$ ") + FormataFloat(QStringLiteral("#,##0.00"), soma));
}

// Opens cell editing at the due date of the current row. An instalment with a payment date is
// refused, and an empty list does nothing.
void TformNotaFiscalAlteraParcelas::btnAlterarClick()
{
    DataSet& ds = parcelas();
    if (ds.IsEmpty()) return;
    if (!ds.FieldByName(QStringLiteral("DTPAGAMENTO")).IsNull()) {
        Dialogos::Mensagem(QStringLiteral("Parcela já quitada!"));
        return;
    }
    dbgParcelas->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgParcelas->setEditTriggers(QAbstractItemView::AllEditTriggers);
    dbgParcelas->setFocus();
    dbgParcelas->editaColuna(QStringLiteral("DTVENCIMENTO"));
}

void TformNotaFiscalAlteraParcelas::selecaoDeLinha()
{
    DataSet& ds = parcelas();
    // The open cell editor has to hand its text to the record first; otherwise emEdicao could miss
    // the change and Post would go without it. The total comes last so that it counts the posted
    // value.
    dbgParcelas->confirmaEdicao();
    if (ds.emEdicao()) ds.Post();
    dbgParcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgParcelas->setSelectionBehavior(QAbstractItemView::SelectRows);
    AtualizaTotal();
}

// Returning true keeps a key from both grid and dialog. Escape therefore ends the edit and keeps
// it, where QDialog would close the window. The arrow, page, Home and End keys go on to the grid
// after the row is posted, so the move starts from a finished record.
bool TformNotaFiscalAlteraParcelas::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == dbgParcelas && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        switch (k->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Delete:
            return true;
        case Qt::Key_A:
            ExecutaAcao([this] { btnAlterarClick(); });
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Escape:
            ExecutaAcao([this] { selecaoDeLinha(); });
            if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return true;
            // Down on the last row never appends one.
            if (k->key() == Qt::Key_Down && parcelas().RecNo() >= parcelas().linhasLidas()) return true;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(alvo, e);
}
