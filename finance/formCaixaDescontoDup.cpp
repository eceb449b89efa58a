/*
 * Builds a discount batch one instalment at a time and shows an existing one. A typed number goes
 * to procura, which keeps the instalment it finds in m_achada; adiciona passes that on to
 * AdicionaDuplicataDesconto, and the id it returns becomes IdMovimento, the batch that later calls
 * work on. After an addition or a removal carregaLote reads the batch again, filling the grid and
 * m_linhas side by side. Closing runs through done, which confirms the batch first. The opener
 * sets the public fields before the first show, since showEvent reads them once.
 */
#include "finance/formCaixaDescontoDup.h"

#include "framework/dmSYS.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

// Builds the widgets without touching the database: the opener fills CodCaixa, IdMovimento and the
// rest after construction, so the reading waits for showEvent.
TformCaixaDescontoDup::TformCaixaDescontoDup(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCaixaDescontoDup"));
    setWindowTitle(QStringLiteral("Desconto de Duplicatas"));
    resize(820, 500);
    auto* raiz = new QVBoxLayout(this);
    pnEntrada = Nomeado(new QWidget(this), "pnEntrada");
    auto* f = new QFormLayout(pnEntrada);
    eDtDesconto = Nomeado(new QDateEdit(pnEntrada), "eDtDesconto");
    eDtDesconto->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cbCaixa = Nomeado(new QComboBox(pnEntrada), "cbCaixa");
    eDuplicata = Nomeado(new QLineEdit(pnEntrada), "eDuplicata");
    // The three result fields are filled by procura and take no focus, so Tab goes from the number
    // straight on to the buttons.
    auto leitura = [this](const char* nome) {
        auto* e = Nomeado(new QLineEdit(pnEntrada), nome);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    eVencimento = leitura("eVencimento");
    eValor = leitura("eValor");
    eCliente = leitura("eCliente");
    f->addRow(QStringLiteral("Dt.Desconto"), eDtDesconto);
    f->addRow(QStringLiteral("Conta/Caixa"), cbCaixa);
    f->addRow(QStringLiteral("Nº Conta"), eDuplicata);
    f->addRow(QStringLiteral("Dt.Vencto"), eVencimento);
    f->addRow(QStringLiteral("Valor"), eValor);
    f->addRow(QStringLiteral("Nome do Cliente"), eCliente);
    auto* be = new QHBoxLayout;
    btnAdicionar = CriaBotao(pnEntrada, "btnAdicionar", QStringLiteral("&Adicionar"), [this] { adiciona(); });
    btnCancela = CriaBotao(pnEntrada, "btnCancela", QStringLiteral("Cancela"), [this] { limpa(); });
    be->addWidget(btnAdicionar);
    be->addWidget(btnCancela);
    be->addStretch();
    f->addRow(be);
    raiz->addWidget(pnEntrada);
    // editingFinished comes on Enter and again when the field loses focus, so procura must bear
    // being called twice for the same text.
    connect(eDuplicata, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { procura(); }); });

    // The eight columns follow the order of the text list built in carregaLote; a column added or
    // moved here must be changed there too.
    dbgLote = Nomeado(new QTableWidget(0, 8, this), "dbgLote");
    dbgLote->setHorizontalHeaderLabels({QStringLiteral("Doc.Origem"), QStringLiteral("Nº Conta"), QStringLiteral("Cliente"), QStringLiteral("Dt.Vencto"),
                                        QStringLiteral("Dt.Pagto"), QStringLiteral("Valor"), QStringLiteral("Valor Pago"), QStringLiteral("Local Cobrança")});
    dbgLote->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgLote->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgLote->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgLote->verticalHeader()->hide();
    dbgLote->setColumnWidth(2, 200);
    raiz->addWidget(dbgLote, 1);

    auto* b = new QHBoxLayout;
    btnExcluir = CriaBotao(this, "btnExcluir", QStringLiteral("&Excluir"), [this] { exclui(); });
    // confirma runs here and once more in done, which accept() leads to; m_confirmado makes the
    // second call return at once, so the batch is confirmed a single time.
    btnConfirmar = CriaBotao(this, "btnConfirmar", QStringLiteral("&Confirmar Desconto"), [this] {
        if (confirma()) accept();
    });
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); });
    b->addWidget(btnExcluir);
    b->addStretch();
    b->addWidget(btnConfirmar);
    b->addWidget(btnFechar);
    raiz->addLayout(b);
}

TformCaixaDescontoDup::~TformCaixaDescontoDup() = default;

void TformCaixaDescontoDup::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window hidden and shown again gets another show event; without this guard the accounts
    // would be added to cbCaixa twice.
    if (m_preparada) return;
    m_preparada = true;
    ExecutaAcao([this] {
        // The blank first item carries code 0 and stands for no account; it is also where the
        // search below falls back to.
        cbCaixa->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCAIXA, NOME FROM CXA_CAIXA WHERE ATIVO = 'S' ORDER BY NOME"));
        while (q.next()) cbCaixa->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        eDtDesconto->setDate(DataServidor());
        if (CodCaixa > 0) {
            // findData gives -1 for an account that is not in the list, for instance an inactive
            // one; max turns that into index 0, the blank item.
            cbCaixa->setCurrentIndex(std::max(0, cbCaixa->findData(CodCaixa)));
            if (DataLote.isValid()) eDtDesconto->setDate(DataLote);
        }
        pnEntrada->setVisible(EdicaoLote);
        btnExcluir->setVisible(EdicaoLote);
        btnConfirmar->setVisible(EdicaoLote);
        carregaLote();
        if (EdicaoLote) eDuplicata->setFocus();
    });
}

void TformCaixaDescontoDup::carregaLote()
{
    // Grid and m_linhas are emptied together because exclui uses the grid's row number as the
    // index into m_linhas.
    dbgLote->setRowCount(0);
    m_linhas.clear();
    if (IdMovimento <= 0) return;
    // The LEFT JOIN keeps a batch row whose instalment the view does not return: its cells stay
    // blank, but it can still be selected and removed.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT D.CODDUPDESC, C.DOCORIGINAL, C.DUPLICATA, C.CLIFOR, C.DTVENCIMENTO, C.DTPAGAMENTO, C.VALOR, "
                                                "C.VALORPAGO, C.LOCALCOBRANCA FROM CXA_CAIXADUPDESC D LEFT JOIN VW_CONTAS C ON C.ID_CONTA = D.ID_CONTA "
                                                "WHERE D.ID_CAIXAMOVIMENTO = ? AND D.STATUS = 'A' ORDER BY D.CODDUPDESC"),
                                 {IdMovimento});
    auto data = [](const QVariant& v) { return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy")); };
    // A null amount stays blank instead of showing as zero, so an instalment without a paid value
    // differs from one paid with 0,00.
    auto valor = [](const QVariant& v) { return v.isNull() ? QString() : Currency::deTextoOuZero(v.toString()).formatado(2); };
    while (q.next()) {
        const int r = dbgLote->rowCount();
        dbgLote->insertRow(r);
        const QStringList t{q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed(), data(q.value(4)),
                            data(q.value(5)), valor(q.value(6)), valor(q.value(7)), q.value(8).toString().trimmed()};
        for (int c = 0; c < t.size(); ++c) dbgLote->setItem(r, c, new QTableWidgetItem(t[c]));
        m_linhas << q.value(0).toInt();
    }
}

void TformCaixaDescontoDup::procura()
{
    // The second test skips the search when the number is the one already found, as when adiciona
    // calls this right after the field lost focus.
    if (eDuplicata->text().trimmed().isEmpty() || eDuplicata->text().trimmed() == m_achada.duplicata) return;
    const DuplicataDesconto d = ProcuraDuplicataDesconto(eDuplicata->text());
    if (!d.idConta) {
        Dialogos::Mensagem(QStringLiteral("Documento não encontrado!"));
        eDuplicata->setFocus();
        return;
    }
    m_achada = d;
    eVencimento->setText(d.vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    eValor->setText(d.valor.formatado(2));
    eCliente->setText(d.cliente);
    btnAdicionar->setFocus();
}

// m_achada must be reset along with the fields: if it kept the old number, typing that number
// again would match the guard in procura and the fields would stay blank.
void TformCaixaDescontoDup::limpa()
{
    m_achada = DuplicataDesconto();
    for (QLineEdit* e : {eDuplicata, eVencimento, eValor, eCliente}) e->clear();
    eDuplicata->setFocus();
}

void TformCaixaDescontoDup::adiciona()
{
    // Covers a number still being typed when the button is triggered, before editingFinished has
    // fired.
    procura();
    if (eDuplicata->text().trimmed().isEmpty() || !m_achada.idConta) {
        Dialogos::MostraAviso(QStringLiteral("Escolha a conta!"));
        return;
    }
    try {
        // The first addition goes in with IdMovimento 0 and brings back the new batch's id. A
        // refusal throws before the assignment, so IdMovimento keeps its value and the typed
        // fields stay for correction.
        IdMovimento = AdicionaDuplicataDesconto(IdMovimento, m_achada.idConta, cbCaixa->currentData().toInt(), eDtDesconto->date(), IdFuncionario);
    } catch (const RecusaCaixa& r) {
        Dialogos::MostraAviso(r.mensagem());
        return;
    }
    carregaLote();
    limpa();
}

void TformCaixaDescontoDup::exclui()
{
    const int r = dbgLote->currentRow();
    // currentRow is -1 while no row is selected, as in an empty batch.
    if (r < 0 || r >= m_linhas.size()) return;
    if (!Dialogos::Confirma(QStringLiteral("Excluir conta selecionada do lote de desconto de duplicatas?"))) return;
    RemoveDuplicataDesconto(m_linhas[r], IdFuncionario);
    carregaLote();
}

bool TformCaixaDescontoDup::confirma()
{
    // With nothing to confirm the answer is still true, so that the window can close: already
    // confirmed, shown only, or no instalment added yet.
    if (m_confirmado || !EdicaoLote || IdMovimento <= 0) return true;
    try {
        // The last argument tells whether the opener named the bank account, not whether one is
        // chosen in cbCaixa.
        ConfirmaDescontoDuplicatas(IdMovimento, cbCaixa->currentData().toInt(), eDtDesconto->date(), CodCaixa > 0);
    } catch (const RecusaCaixa& r) {
        Dialogos::MostraAviso(r.mensagem());
        return false;
    }
    m_confirmado = true;
    return true;
}

// QDialog's accept() and reject() both end here, so the buttons, Escape and the window's own close
// button pass the same gate, with the result code handed on unchanged.
void TformCaixaDescontoDup::done(int r)
{
    // Closing in edit mode confirms the batch; a refusal keeps the window open.
    bool ok = true;
    ExecutaAcao([&] { ok = confirma(); });
    if (ok) QDialog::done(r);
}
