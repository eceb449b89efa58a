/*
 * Runs a modal search for instalments and returns the one the user double-clicks. busca turns the
 * form into a BuscaConta, has RecusaBusca vet it, keeps the answer of LocalizaContas in m_contas
 * and fills the grid from it. Grid items carry their index in m_contas, so escolhe finds the
 * record whatever row it is shown on. escolhe copies the ids into the public fields, which
 * Localiza reads once the modal loop has ended. The end of the file plugs this search and two
 * other windows into GanchosContas at program start.
 */
#include "finance/formContaLocalizar.h"

#include "finance/GradeOrdenavel.h"
#include "finance/formContaCadastro.h"
#include "finance/formContaDetalhes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// An invalid date gives empty text, which is how an unpaid instalment gets a blank payment cell.
QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Amounts are typed the Brazilian way: dots are dropped as thousands separators and the comma
// becomes the decimal point, so "1.234,56" is parsed as "1234.56".
Currency leValor(const QLineEdit* e)
{
    QString t = e->text().trimmed();
    t.remove(QLatin1Char('.'));
    return Currency::deTextoOuZero(t.replace(QLatin1Char(','), QLatin1Char('.')));
}

} // namespace

TformContaLocalizar::TformContaLocalizar(QWidget* owner, const QString& tipo) : QDialog(owner), m_tipo(tipo)
{
    setObjectName(QStringLiteral("formContaLocalizar"));
    setWindowTitle(QStringLiteral("Localizar Contas"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* campos = new QFormLayout;
    cbCampo = new QComboBox(this);
    cbCampo->setObjectName(QStringLiteral("cbCampo"));
    // The order must match BuscaConta::Campo, because busca casts the combo index straight to that
    // enum.
    cbCampo->addItems({QStringLiteral("Número da Conta"), QStringLiteral("Nosso Número"), QStringLiteral("Valor"), QStringLiteral("Valor Pago")});
    campos->addRow(QStringLiteral("Localizar"), cbCampo);
    eContenha = new QLineEdit(this);
    eContenha->setObjectName(QStringLiteral("eContenha"));
    campos->addRow(QStringLiteral("Contenha"), eContenha);
    eValor1 = new QLineEdit(this);
    eValor1->setObjectName(QStringLiteral("eValor1"));
    campos->addRow(QStringLiteral("Valor Inicial"), eValor1);
    eValor2 = new QLineEdit(this);
    eValor2->setObjectName(QStringLiteral("eValor2"));
    campos->addRow(QStringLiteral("Valor Final"), eValor2);
    topo->addLayout(campos, 1);
    rgSituacao = new QGroupBox(QStringLiteral(" Situação "), this);
    rgSituacao->setObjectName(QStringLiteral("rgSituacao"));
    auto* ls = new QVBoxLayout(rgSituacao);
    // The position is the situation code that busca sends: 0 open, 1 settled, 2 all. escolheCampo
    // relies on the same positions.
    const char* nomes[] = {"rbAberto", "rbBaixados", "rbTodos"};
    const QString legendas[] = {QStringLiteral("Em Aberto"), QStringLiteral("Baixados"), QStringLiteral("Todos")};
    for (int i = 0; i < 3; ++i) {
        rbSituacao[i] = new QRadioButton(legendas[i], rgSituacao);
        rbSituacao[i]->setObjectName(QString::fromLatin1(nomes[i]));
        ls->addWidget(rbSituacao[i]);
    }
    rbSituacao[2]->setChecked(true);
    topo->addWidget(rgSituacao);
    btnBuscar = new QPushButton(QStringLiteral("&Buscar"), this);
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    // Keeps QDialog from making this the default button, which Enter in another widget would
    // click.
    btnBuscar->setAutoDefault(false);
    topo->addWidget(btnBuscar, 0, Qt::AlignBottom);
    raiz->addLayout(topo);
    dbgContas = new QTableWidget(this);
    dbgContas->setObjectName(QStringLiteral("dbgContas"));
    // busca fills the cells by position, so a change in these columns needs the same change there.
    PreparaGradeOrdenavel(dbgContas, {QStringLiteral("Nº Conta"), QStringLiteral("Nome/Razão Social"), QStringLiteral("Dt.Vencto"),
                                      QStringLiteral("Valor"), QStringLiteral("Dt.Pagto"), QStringLiteral("Valor Pago"),
                                      QStringLiteral("Nosso Número")});
    dbgContas->setColumnWidth(1, 260);
    dbgContas->installEventFilter(this);
    raiz->addWidget(dbgContas, 1);

    // activated fires on a choice by the user, even of the item already selected, and not when
    // code changes the index.
    connect(cbCampo, qOverload<int>(&QComboBox::activated), this, [this] { escolheCampo(); });
    connect(btnBuscar, &QPushButton::clicked, this, [this] { busca(); });
    connect(dbgContas, &QTableWidget::cellDoubleClicked, this, [this] { escolhe(); });
    eContenha->installEventFilter(this);
    resize(760, 420);
}

void TformContaLocalizar::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    eContenha->clear();
    eContenha->setFocus();
}

// Clears the criteria of the previous field, since busca sends text and both values whichever
// field is chosen.
void TformContaLocalizar::escolheCampo()
{
    eValor1->clear();
    eValor2->clear();
    eContenha->clear();
    const int campo = cbCampo->currentIndex();
    // An open instalment has no payment to match, so a search by paid value moves the filter from
    // open to settled; "all" is left as it is.
    if (campo == BuscaConta::ValorPago && rbSituacao[0]->isChecked()) rbSituacao[1]->setChecked(true);
    (campo >= BuscaConta::Valor ? eValor1 : eContenha)->setFocus();
}

void TformContaLocalizar::busca()
{
    BuscaConta b;
    b.campo = BuscaConta::Campo(cbCampo->currentIndex());
    b.texto = eContenha->text();
    b.inicial = leValor(eValor1);
    b.final_ = leValor(eValor2);
    b.tipo = m_tipo;
    b.situacao = rbSituacao[0]->isChecked() ? 0 : rbSituacao[1]->isChecked() ? 1 : 2;
    // A non-empty text is the reason for refusal. Returning here leaves the previous result and
    // its grid untouched.
    const QString recusa = RecusaBusca(b);
    if (!recusa.isEmpty()) {
        Dialogos::MostraAviso(recusa);
        cbCampo->setFocus();
        return;
    }
    m_contas = LocalizaContas(b);
    // Going through zero rows deletes the old items, whose stored indexes belonged to the previous
    // result.
    dbgContas->setRowCount(0);
    dbgContas->setRowCount(int(m_contas.size()));
    for (int r = 0; r < m_contas.size(); ++r) {
        const ContaEncontrada& c = m_contas[r];
        const bool paga = c.dtPagamento.isValid();
        // Each pair is the text shown and the raw value behind it. Formatted text orders badly:
        // "1.000,00" comes before "9,00" as text, while 1000 and 9 compare correctly.
        const QVariant celulas[][2] = {{c.duplicata, c.duplicata},
                                       {c.cliFor, c.cliFor},
                                       {textoData(c.dtVencimento), c.dtVencimento},
                                       {c.valor.formatado(2, true), c.valor.toDouble()},
                                       {textoData(c.dtPagamento), c.dtPagamento},
                                       {paga ? c.valorPago.formatado(2, true) : QString(), c.valorPago.toDouble()},
                                       {c.nossoNumero, c.nossoNumero}};
        for (int k = 0; k < 7; ++k) {
            auto* item = new ItemOrdenavel(celulas[k][0].toString(), celulas[k][1]);
            // Ties the cell to its record in m_contas, because the row number stops matching once
            // the grid is reordered.
            item->setData(Qt::UserRole, r);
            if (k == 3 || k == 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgContas->setItem(r, k, item);
        }
    }
    if (!m_contas.isEmpty()) dbgContas->setCurrentCell(0, 0);
}

// Ends the dialog with the current row as the choice. With no result or no current row it does
// nothing and the window stays open.
void TformContaLocalizar::escolhe()
{
    const int linha = dbgContas->currentRow();
    if (m_contas.isEmpty() || linha < 0 || !dbgContas->item(linha, 0)) return;
    const ContaEncontrada& c = m_contas[dbgContas->item(linha, 0)->data(Qt::UserRole).toInt()];
    IdConta = c.idConta;
    IdCliFor = c.idCliFor;
    // Settled is 2 in the browser's numbering, unlike the 1 used by the search filter.
    Situacao = c.dtPagamento.isValid() ? 2 : 0;
    accept();
}

// Enter walks to the next field as Tab does, except on the search button, where QDialog handles
// it.
void TformContaLocalizar::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() != btnBuscar) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Enter in the text field jumps over the values and situation straight to the search button;
// returning true keeps keyPressEvent from moving the focus again. Delete is swallowed before the
// grid sees it.
bool TformContaLocalizar::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == eContenha && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            btnBuscar->setFocus();
            return true;
        }
    }
    if (alvo == dbgContas && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) return true;
    return QDialog::eventFilter(alvo, e);
}

int TformContaLocalizar::Localiza(QWidget* dono, const QString& tipo, int* situacao)
{
    TformContaLocalizar f(dono, tipo);
    Dialogos::Modal(f);
    // Without a choice the id stays 0 and the situation is reported as -1, so it can't be mistaken
    // for 0, open.
    if (situacao) *situacao = f.IdConta > 0 ? f.Situacao : -1;
    return f.IdConta;
}

namespace {

// The accounts browser's search, details and legend buttons open these windows.
const bool ganchos = [] {
    // Runs during static initialisation. The current set is read, changed in three places and
    // stored again, so hooks registered by other units are kept.
    GanchosContas::Ganchos g = GanchosContas::Atuais();
    g.localizar = [](QWidget* dono, const QString& tipo, int* situacao) { return TformContaLocalizar::Localiza(dono, tipo, situacao); };
    g.detalhesMovimento = [](QWidget* dono, int idMovimento, const LinhaConta& conta) { TformContaDetalhes::Mostra(dono, idMovimento, conta); };
    g.legenda = [](QWidget* dono) {
        TformContaImagem f(dono);
        Dialogos::Modal(f);
    };
    GanchosContas::Define(std::move(g));
    return true;
}();

} // namespace
