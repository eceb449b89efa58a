/*
 * Keeps the invoices of one claim: a list window with their total, and an editor window for a
 * single invoice that can also open the entry of its payable. The list reloads from the database
 * after each edit or deletion and keeps the invoice ids beside the grid, row by row. The editor
 * works on m_id, which is 0 for a new invoice and takes the stored id on saving. Once an
 * instalment of the invoice is paid, its supplier and value are locked.
 */
#include "verticals/cooperative/formCopNotaSinistro.h"

#include "finance/formContaInclui.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/ListasCooperativa.h"
#include "verticals/cooperative/Rateio.h"
#include "verticals/cooperative/Sinistros.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Cooperativa;

namespace {

// Creates a named button and adds it to the layout at once, so the order of the calls is the order
// on screen. Auto-default is off to keep Enter in a field from pressing it.
QPushButton* botao(QWidget* pai, QHBoxLayout* l, const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto, pai), nome);
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

} // namespace

TformCopNotasSinistro::TformCopNotasSinistro(QWidget* owner, int numSinistro) : QDialog(owner), m_numero(numSinistro)
{
    setObjectName(QStringLiteral("formCopNotasSinistro"));
    setWindowTitle(QStringLiteral("Cadastro de Notas Fiscais"));
    auto* v = new QVBoxLayout(this);
    grdNotas = NovaGrade(this, "grdNotas", {QStringLiteral("Nº NF"), QStringLiteral("Série"), QStringLiteral("Fornecedor"), QStringLiteral("Data"),
                                        QStringLiteral("Valor")});
    // The actions work on currentRow(), so at most one row may be selected for the highlight and
    // the target to agree.
    grdNotas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdNotas->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    v->addWidget(grdNotas, 1);
    lblTotal = Nomeado(new QLabel(this), "lblTotal");
    v->addWidget(lblTotal);
    auto* b = new QHBoxLayout;
    btnNovo = botao(this, b, "btnNovo", QStringLiteral("&Incluir"));
    btnAlterar = botao(this, b, "btnAlterar", QStringLiteral("&Alterar"));
    btnExcluir = botao(this, b, "btnExcluir", QStringLiteral("&Excluir"));
    b->addStretch();
    btnFechar = botao(this, b, "btnFechar", QStringLiteral("&Fechar"));
    v->addLayout(b);
    connect(btnNovo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { edita(0); }); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int l = grdNotas->currentRow();
            // currentRow() is -1 when the grid is empty, and the test keeps that from indexing
            // m_ids.
            if (l >= 0 && l < m_ids.size()) edita(m_ids[l]);
        });
    });
    // Goes through the button's click, so a double click and btnAlterar share the same check and
    // the same ExecutaAcao.
    connect(grdNotas, &QTableWidget::cellDoubleClicked, btnAlterar, &QPushButton::click);
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int l = grdNotas->currentRow();
            // The row is tested first, so the question is not asked when there is nothing to
            // delete.
            if (l < 0 || l >= m_ids.size() || !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
            dmSYS->Executa(QStringLiteral("DELETE FROM COP_SINISTRO_NF WHERE ID_SINISTRO_NF = ?"), {m_ids[l]});
            Atualiza();
        });
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 400);
    ExecutaAcao([this] { Atualiza(); });
}

// Reloads the list and the total, then selects the invoice with the given id. With ids 11, 15, 18
// and posicionaEm 15, alvo becomes 1; an id that is not in the list leaves it at 0, the first row.
void TformCopNotasSinistro::Atualiza(int posicionaEm)
{
    // The id breaks ties, so invoices of the same date keep their order from one reload to the
    // next.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_SINISTRO_NF, NUMNF, SERIE, CLIFOR, DATA, VALOR FROM VW_SINISTRO_NF WHERE NUMSINISTRO = ? "
                                                "ORDER BY DATA, ID_SINISTRO_NF"),
                                 {m_numero});
    grdNotas->setRowCount(0);
    // Grid and ids are emptied and filled together: m_ids[l] must be the invoice shown in row l,
    // or changing and deleting would hit another one. Sorting the grid by itself would break this.
    m_ids.clear();
    Currency total;
    int l = 0, alvo = 0;
    while (q.next()) {
        grdNotas->insertRow(l);
        const Currency valor = Currency::deTextoOuZero(q.value(5).toString());
        // Adds the same value that is shown in the row, so the total agrees with the column.
        total += valor;
        const QStringList c = {q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                               q.value(4).toDate().toString(QStringLiteral("dd/MM/yyyy")), valor.formatado(2, true)};
        for (int k = 0; k < c.size(); ++k) grdNotas->setItem(l, k, new QTableWidgetItem(c[k]));
        if (q.value(0).toInt() == posicionaEm) alvo = l;
        m_ids << q.value(0).toInt();
        ++l;
    }
    if (l > 0) grdNotas->selectRow(alvo);
    lblTotal->setText(QStringLiteral("Total: ") + total.formatado(2, true));
}

void TformCopNotasSinistro::edita(int idNota)
{
    TformCopSinistroNF janela(this, idNota, m_numero);
    Dialogos::Modal(janela);
    // Runs whether the editor was saved or cancelled, since it can store the invoice, stay open on
    // a warning and then be cancelled. The id is asked of the window because a new invoice went in
    // with 0 and got its id there.
    Atualiza(janela.idNota());
}

TformCopSinistroNF::TformCopSinistroNF(QWidget* owner, int idNota, int numSinistro) : QDialog(owner), m_id(idNota), m_numero(numSinistro)
{
    setObjectName(QStringLiteral("formCopSinistroNF"));
    setWindowTitle(QStringLiteral("Cadastro de Notas Fiscais"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbFornecedor = Nomeado(new QComboBox(this), "cbFornecedor");
    dtData = Nomeado(new QDateEdit(this), "dtData");
    dtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtData->setCalendarPopup(true);
    edtNumero = Nomeado(new QLineEdit(this), "edtNumero");
    edtNumero->setMaxLength(10);
    edtSerie = Nomeado(new QLineEdit(this), "edtSerie");
    edtSerie->setMaxLength(3);
    edtValor = Nomeado(new QLineEdit(this), "edtValor");
    edtObservacao = Nomeado(new QPlainTextEdit(this), "edtObservacao");
    edtObservacao->setMaximumHeight(60);
    f->addRow(QStringLiteral("Fornecedor"), cbFornecedor);
    f->addRow(QStringLiteral("Data"), dtData);
    f->addRow(QStringLiteral("Número NF"), edtNumero);
    f->addRow(QStringLiteral("Série"), edtSerie);
    f->addRow(QStringLiteral("Valor"), edtValor);
    f->addRow(QStringLiteral("Observação"), edtObservacao);
    v->addLayout(f);
    grdContas = NovaGrade(this, "grdContas", {QStringLiteral("Nº Conta"), QStringLiteral("Duplicata"), QStringLiteral("Vencimento"),
                                          QStringLiteral("Valor"), QStringLiteral("Pagamento")});
    v->addWidget(grdContas, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnSalvar = botao(this, b, "btnSalvar", QStringLiteral("&Salvar"));
    btnCancelar = botao(this, b, "btnCancelar", QStringLiteral("&Cancelar"));
    v->addLayout(b);
    EnterComoTab(this);
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 460);
    ExecutaAcao([this] {
        // The blank entry stands at index 0 with code 0, which is what btnSalvarClick later
        // recognises as no supplier chosen.
        cbFornecedor->addItem(QString(), 0);
        // The NULL test is needed: in SQL a NULL compared with <> 'E' is not true, so suppliers
        // without a status would drop out of the list.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, NOME FROM CLF_CLIFOR WHERE TIPO IN ('F', 'A') AND (STATUS IS NULL OR STATUS <> 'E') "
                                                    "ORDER BY NOME"));
        while (q.next()) cbFornecedor->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        const NotaSinistro n = m_id > 0 ? LeNotaSinistro(m_id) : NotaSinistro{};
        cbFornecedor->setCurrentIndex(std::max(0, cbFornecedor->findData(n.idFornecedor)));
        // An invoice without a valid date, such as a new one, starts with the server's date.
        dtData->setDate(n.data.isValid() ? n.data : DataServidor());
        edtNumero->setText(n.numero);
        edtSerie->setText(n.serie);
        edtValor->setText(n.valor.formatado(2, true));
        edtObservacao->setPlainText(n.observacao);
        mostraContas();
    });
}

// Fills the grid with the invoice's payables and sets the lock. An unsaved invoice has no id to
// search by, so it shows an empty grid and stays editable.
void TformCopSinistroNF::mostraContas()
{
    const QList<PagavelNota> contas = m_id > 0 ? PagaveisDaNota(m_id) : QList<PagavelNota>{};
    grdContas->setRowCount(int(contas.size()));
    bool paga = false;
    for (int i = 0; i < contas.size(); ++i) {
        const PagavelNota& p = contas[i];
        // One payment date is enough: of three instalments with only the second paid, the whole
        // invoice counts as paid. An unpaid one has an invalid date, which toString turns into an
        // empty cell.
        paga = paga || p.pagamento.isValid();
        const QStringList c = {QString::number(p.idConta), p.duplicata, p.vencimento.toString(QStringLiteral("dd/MM/yyyy")), p.valor.formatado(2, true),
                               p.pagamento.toString(QStringLiteral("dd/MM/yyyy"))};
        for (int k = 0; k < c.size(); ++k) grdContas->setItem(i, k, new QTableWidgetItem(c[k]));
    }
    // With an instalment paid, supplier and value stay as they are.
    cbFornecedor->setEnabled(!paga);
    // Both fields are set from the flag at each call, so they open again if no paid instalment is
    // found after a save.
    edtValor->setReadOnly(paga);
}

// Saves the invoice and then, if it has no payables, offers to create one. The order matters: the
// payable needs the id that saving gives.
void TformCopSinistroNF::btnSalvarClick()
{
    NotaSinistro n;
    n.id = m_id;
    n.numSinistro = m_numero;
    n.idFornecedor = cbFornecedor->currentData().toInt();
    n.data = dtData->date();
    n.numero = edtNumero->text();
    n.serie = edtSerie->text();
    n.observacao = edtObservacao->toPlainText();
    n.valor = Currency::deTextoOuZero(edtValor->text());
    bool excluidos = false;
    try {
        // Keeping the new id makes a second save change the same invoice: a new one goes in with
        // 0, gets for example 57, and if a warning below leaves the window open, the next click
        // sends 57. When saving is refused by an exception, m_id keeps its old value.
        m_id = GravaNotaSinistro(n, &excluidos);
    } catch (const RecusaCooperativa& e) {
        Dialogos::MostraAviso(QString::fromStdString(e.what()));
        return;
    }
    if (excluidos) Dialogos::MostraAviso(MsgParcelasNovamente);
    // Saving may have removed payables, so the grid and the lock are refreshed before going on.
    mostraContas();
    // The payables are looked up first, so the question appears only for an invoice that has none.
    // Answering no goes straight to accept().
    if (PagaveisDaNota(m_id).isEmpty() && Dialogos::Confirma(QStringLiteral("Gerar Parcela?"))) {
        // These two checks concern the payable only: the invoice is already stored by now.
        // Returning without accept() lets the user correct the field and save again.
        if (n.valor.isZero()) {
            Dialogos::MostraAviso(QStringLiteral("Valor zerado!"));
            edtValor->setFocus();
            return;
        }
        if (n.idFornecedor <= 0) {
            Dialogos::MostraAviso(QStringLiteral("Selecione o fornecedor!"));
            cbFornecedor->setFocus();
            return;
        }
        TformContaInclui conta(this);
        conta.SetTipoConta(QStringLiteral("P"));
        conta.SetCategoria(QStringLiteral("C"));
        conta.IdCliFor = n.idFornecedor;
        conta.DataEmissao = n.data;
        conta.ValorNota = n.valor;
        conta.Documento = n.numero.toUpper();
        // Uses m_id and not n.id, which still holds 0 for an invoice that was new when the click
        // began.
        conta.Origem = OrigemNotaSinistro(m_id);
        Dialogos::Modal(conta);
    }
    // The window closes whatever the outcome of the payable's window, as the invoice itself has
    // been saved.
    accept();
}
