/*
 * Prices a gross value under the payment conditions and lets the user pick one together with a
 * payment form. The constructor fills the table once, asking ValorCondicaoEspecie for each amount,
 * and m_codigos keeps the condition codes in row order. Enter and double click both lead to
 * escolhe, which stores the two results and accepts the dialog. In consultation mode the same
 * table is shown but escolhe returns at once; the product search's price view uses it that way.
 */
#include "sales/formVendaCondicao.h"

#include "framework/ServicosVenda.h"
#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/ui/Dialogos.h"
#include "sales/RegrasVenda.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

// COALESCE takes the species' rate, then the condition's, then 0, so a species row with a null
// rate also falls back. The rate is a percentage: 200.00 at 5 gives 200.00 x 1.05 = 210.00. An
// unknown condition leaves the value unchanged. The species comes first in the arguments because
// its placeholder comes first in the SQL.
Currency ValorCondicaoEspecie(int codCondicao, int codEspecie, Currency valor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COALESCE((SELECT F.TAXA FROM GER_CONDICAOPAGAMENTO_FORMA F WHERE "
                                                "F.CODCONDICAOPAGAMENTO = C.CODCONDICAOPAGAMENTO AND F.CODESPECIE = ?), C.TAXA, 0) "
                                                "FROM GER_CONDICAOPAGAMENTO C WHERE C.CODCONDICAOPAGAMENTO = ?"),
                                 {codEspecie, codCondicao});
    const double taxa = q.next() ? q.value(0).toDouble() : 0;
    return MoedaVezes(valor, 1 + taxa / 100);
}

TformVendaCondicao::TformVendaCondicao(QWidget* owner, Currency valorBruto, bool somenteConsulta) : QDialog(owner), m_consulta(somenteConsulta)
{
    setObjectName(QStringLiteral("formVendaCondicao"));
    setWindowTitle(QStringLiteral("Condição de Pagamento"));
    resize(760, 360);
    auto* raiz = new QVBoxLayout(this);
    lValor = new QLabel(QStringLiteral("Valor Bruto: ") + FormataFloat(QStringLiteral("R$ #0.00"), valorBruto), this);
    lValor->setObjectName(QStringLiteral("lValor"));
    raiz->addWidget(lValor);
    dbgCondicao = new QTableWidget(this);
    dbgCondicao->setObjectName(QStringLiteral("dbgCondicao"));
    dbgCondicao->setColumnCount(8);
    dbgCondicao->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Dinheiro"), QStringLiteral("Cheque"), QString(),
                                            QStringLiteral("Cartão"), QString(), QStringLiteral("Crediário"), QString()});
    dbgCondicao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgCondicao->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgCondicao->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgCondicao->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    raiz->addWidget(dbgCondicao, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setAutoDefault(false);
    b->addWidget(btnFechar);
    raiz->addLayout(b);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgCondicao, &QTableWidget::cellDoubleClicked, this, [this] { escolhe(); });
    dbgCondicao->installEventFilter(this);

    // The null tests are needed because in SQL a comparison with NULL is never true, and such
    // conditions would drop out of the list.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME, PARCELAS FROM GER_CONDICAOPAGAMENTO WHERE "
                                                "(ATIVO = 'S' OR ATIVO IS NULL) AND (TIPO IS NULL OR TIPO <> 'C') ORDER BY NOME"));
    while (q.next()) {
        const int cod = q.value(0).toInt();
        // A null or zero count becomes one instalment, which also keeps the division below from
        // dividing by zero.
        const int parcelas = std::max(1, q.value(2).toInt());
        const int r = dbgCondicao->rowCount();
        dbgCondicao->insertRow(r);
        // Row and list index must stay equal, as escolhe finds the code by row; sorting the table
        // would break that.
        m_codigos << cod;
        auto celula = [&](int c, const QString& t) {
            auto* it = new QTableWidgetItem(t);
            if (c > 0) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgCondicao->setItem(r, c, it);
        };
        celula(0, q.value(1).toString().trimmed());
        celula(1, FormataFloat(QStringLiteral("#,##0.00"), ValorCondicaoEspecie(cod, 1, valorBruto)));
        int coluna = 2;
        // Cheque, card and store credit fill two columns apiece, 2 to 7: first the instalments,
        // then the total. A total of 210.00 in 3 instalments shows 3x of 70.00, then 210.00.
        for (int especie : {2, 3, 6}) {
            const Currency total = ValorCondicaoEspecie(cod, especie, valorBruto);
            celula(coluna++, QString::number(parcelas) + QStringLiteral("x") + FormataFloat(QStringLiteral("#,##0.00"), total / parcelas));
            celula(coluna++, FormataFloat(QStringLiteral("#,##0.00"), total));
        }
    }
    // Each column as wide as what it shows (the condition's name above all).
    dbgCondicao->resizeColumnsToContents();
    // Makes the first row current, so Enter works at once; escolhe reads currentRow().
    if (dbgCondicao->rowCount() > 0) dbgCondicao->selectRow(0);
    dbgCondicao->setFocus();
}

void TformVendaCondicao::escolhe()
{
    if (m_consulta) return;
    const int r = dbgCondicao->currentRow();
    if (r < 0 || r >= m_codigos.size()) return;
    // Answers 1 to 4 become forms 0 to 3, and another answer leaves the table open. Forms are not
    // species codes: store credit is form 3 here but species 6 in the rates, where 3 means card.
    const int b = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe a forma de pagamento:"), QStringLiteral("Dinheiro"),
                                     QStringLiteral("Cheque"), QStringLiteral("Cartão*Crediário"));
    if (b < 1 || b > 4) return;
    // Both results are set before accept(), so they are ready when the modal call returns;
    // otherwise they stay -1.
    FormaEscolhida = b - 1;
    CondicaoEscolhida = m_codigos[r];
    accept();
}

bool TformVendaCondicao::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == dbgCondicao && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            escolhe();
            // The key is consumed even in consultation mode, so neither the table nor the dialog
            // acts on it.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

namespace {

// The product search's F4: the sale price under every condition, for looking only.
const bool registrado = [] {
    ServicosVenda::RegistraPrecoCondicoes([](QWidget* dono, Currency preco) {
        TformVendaCondicao janela(dono, preco, true);
        Dialogos::Modal(janela);
    });
    return true;
}();

} // namespace
