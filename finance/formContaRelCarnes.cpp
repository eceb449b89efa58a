/*
 * Keeps a lot of receivable accounts in CNT_LOTECARNE and prints their slips as plain text through
 * DocumentoTexto. The grid mirrors m_linhas row by row: carrega() rereads the lot after a change
 * and atual() maps the selected row back to an account id. Adding takes two stages:
 * escolheDigitada() or the search dialog puts an id in m_escolhida, then btnAdicionarClick()
 * inserts it and limpa() resets the choice. Printing walks m_linhas, closes the document, and then
 * switches the printed accounts to "N" in one transaction.
 */
#include "finance/formContaRelCarnes.h"

#include "finance/dmCNT.h"
#include "finance/formContaCadastro.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/data/Transacao.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

namespace LoteCarne {

// The inner join leaves out lot rows without an account; the left join keeps an account without a
// customer, which then has an empty name and code 0.
QList<Conta> Le()
{
    // The NULL test is needed because NULL <> 'E' is not true in SQL and would drop accounts
    // without a status. ID_CONTA as second key gives accounts due on the same day a fixed order in
    // the grid and on paper.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_CONTA, C.ID_CLIFOR, F.CODCF, F.NOME, C.DUPLICATA, C.DTVENCIMENTO, C.DTEMISSAO, "
                                                "C.VALOR, L.EMITIR FROM CNT_LOTECARNE L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA "
                                                "LEFT JOIN CLF_CLIFOR F ON F.ID_CLIFOR = C.ID_CLIFOR "
                                                "WHERE C.STATUS IS NULL OR C.STATUS <> 'E' ORDER BY C.DTVENCIMENTO, C.ID_CONTA"));
    QList<Conta> r;
    // Values go by position into Conta, whose order differs from the SELECT: EMITIR is column 8
    // but comes before the two dates, columns 5 and 6. A change in either order must be matched
    // here.
    while (q.next())
        r << Conta{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString().trimmed(), q.value(4).toString().trimmed(),
                   q.value(8).toString().trimmed(), q.value(5).toDate(), q.value(6).toDate(), MoedaDe(q.value(7))};
    return r;
}

// The fixed part is 13 lines and the blank ones at top and bottom add up to 5, which gives the 18
// of the form. This holds for topo from 0 to 5; a larger value makes the slip longer and shifts
// the slips after it on the continuous paper.
QStringList Slip(const Conta& c, int topo, const QString& empresa, const QString& endereco)
{
    // SI turns condensed print on and DC2 turns it off. Both stand in the same line, so the text
    // after a name is back at normal width.
    const QString si(QChar(15)), dc2(QChar(18));
    const auto b = [](int n) { return QString(n, QLatin1Char(' ')); };
    const QString id = PreencheZerosEsquerda(QString::number(c.idCliFor), 5);
    const QString valor = FormataFloat(QStringLiteral("#,##0.00"), c.valor);
    // A longer text is cut to its first n characters and a shorter one is filled on the left, so
    // the columns after it keep their place: eight characters get two spaces in a ten-wide column.
    const auto alinha = [](const QString& v, int n) { return v.size() > n ? v.left(n) : PreencheEspacosEsquerda(v, n); };
    QStringList l;
    for (int i = 0; i < topo; ++i) l << b(1);
    l << b(2) + id + b(9) + id + b(12) + si + c.nome + dc2;
    l << b(1) << b(1);
    // With a five-digit id the date starts after 15 + 1 + 15 + 2 + 5 + 7 + 16 = 61 characters.
    // Changing one width moves everything to its right off the pre-printed boxes.
    l << PreencheEspacosDireita(c.duplicata, 15) + b(1) + PreencheEspacosDireita(c.duplicata, 15) + b(2) + id + b(7) +
             PreencheEspacosDireita(c.duplicata, 16) + c.vencimento.toString(QStringLiteral("dd/MM/yy"));
    l << b(1) << b(1);
    l << b(1) + alinha(valor, 10) + b(5) + alinha(valor, 10) + b(4) + alinha(valor, 14);
    for (int i = 0; i < 4; ++i) l << b(1);
    l << b(35) + si + empresa + dc2;
    l << b(35) + si + endereco + dc2;
    // Makes up for the top lines not used: topo 2 gives two blank lines above and three here.
    for (int i = topo; i < 5; ++i) l << b(1);
    return l;
}

} // namespace LoteCarne

namespace {

// Buttons in a QDialog are auto-default, so Enter in the account field would press one of them
// besides looking the account up; that is switched off here.
QPushButton* botao(QWidget* dono, const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto, dono), nome);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TformContaRelCarnes::TformContaRelCarnes(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formContaRelCarnes"));
    setWindowTitle(QStringLiteral("Emissão de Carnês"));
    auto* caixa = new QWidget(this);
    editConta = Nomeado(new QLineEdit(caixa), "editConta");
    auto* rotulo = new QLabel(QStringLiteral("Conta"), caixa);
    rotulo->setBuddy(editConta);
    btnBusca = botao(caixa, "btnBusca", QStringLiteral("..."));
    btnBusca->setToolTip(QStringLiteral("Localizar conta"));
    btnAdicionar = botao(caixa, "btnAdicionar", QStringLiteral("&Adicionar"));
    btnLimpa = botao(caixa, "btnLimpa", QStringLiteral("X"));
    btnLimpa->setToolTip(QStringLiteral("Cancela"));
    lblVencto = Nomeado(new QLabel(caixa), "lblVencto");
    lblValor = Nomeado(new QLabel(caixa), "lblValor");
    lblNome = Nomeado(new QLabel(caixa), "lblNome");
    auto* lc = new QGridLayout(caixa);
    lc->addWidget(new QLabel(QStringLiteral("Incluir Conta:"), caixa), 0, 0, 1, 6);
    lc->addWidget(rotulo, 1, 0);
    lc->addWidget(editConta, 1, 1);
    lc->addWidget(btnBusca, 1, 2);
    lc->addWidget(btnAdicionar, 1, 3);
    lc->addWidget(btnLimpa, 1, 4);
    lc->addWidget(new QLabel(QStringLiteral("Dt.Vencto"), caixa), 2, 0);
    lc->addWidget(lblVencto, 2, 1);
    lc->addWidget(new QLabel(QStringLiteral("Valor"), caixa), 2, 2);
    lc->addWidget(lblValor, 2, 3);
    lc->addWidget(new QLabel(QStringLiteral("Nome do Cliente"), caixa), 3, 0);
    lc->addWidget(lblNome, 3, 1, 1, 4);

    dbgLote = Nomeado(new QTableWidget(0, 8, this), "dbgLote");
    dbgLote->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Duplicata"), QStringLiteral("Vencimento"),
                                        QStringLiteral("Emissão"), QStringLiteral("Valor"), QStringLiteral("Emitir?"), QStringLiteral("Conta")});
    // The account id is in the grid but hidden; the code takes ids from m_linhas by row number, so
    // the grid must keep the order of m_linhas and must not be sorted on its own.
    dbgLote->setColumnHidden(7, true);
    dbgLote->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgLote->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgLote->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgLote->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    dbgLote->verticalHeader()->hide();

    btnImprimir = botao(this, "btnImprimir", QStringLiteral("&Imprimir"));
    btnEsvaziar = botao(this, "btnEsvaziar", QStringLiteral("Es&vaziar Lote"));
    btnExcluir = botao(this, "btnExcluir", QStringLiteral("E&xcluir do Lote"));
    btnStatus = botao(this, "btnStatus", QStringLiteral("&Status"));
    btnStatusGeral = botao(this, "btnStatusGeral", QStringLiteral("Status &Geral"));
    lblProgresso = Nomeado(new QLabel(this), "lblProgresso");
    auto* lb = new QHBoxLayout;
    for (QPushButton* b : {btnImprimir, btnEsvaziar, btnExcluir, btnStatus, btnStatusGeral}) lb->addWidget(b);
    lb->addWidget(lblProgresso, 1);
    auto* l = new QVBoxLayout(this);
    l->addWidget(caixa);
    l->addWidget(dbgLote, 1);
    l->addLayout(lb);
    resize(760, 480);

    // Enter emits returnPressed and editingFinished. After a successful search the second call
    // finds m_escolhida set and returns without another query.
    connect(editConta, &QLineEdit::returnPressed, this, [this] { ExecutaAcao([this] { if (escolheDigitada()) btnAdicionar->setFocus(); }); });
    connect(editConta, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { escolheDigitada(); }); });
    connect(btnBusca, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The search form hands its result back in this Tag. It is cleared first so that an id
            // left from an earlier search is not taken as the new choice.
            dmCNT->cdsBuscaCobrador->Tag = 0;
            TformContaCadastro::AbreContas(this, QStringLiteral("R"), QStringLiteral("COBRADOR"));
            const int id = dmCNT->cdsBuscaCobrador->Tag;
            if (id <= 0) return;
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DUPLICATA FROM VW_CONTAS WHERE ID_CONTA = ?"), {id});
            if (!q.next()) return;
            editConta->setText(q.value(0).toString().trimmed());
            // The id is set directly, so btnAdicionarClick() does not search by the number again
            // and perhaps find another account with the same DUPLICATA.
            m_escolhida = id;
            btnAdicionarClick();
        });
    });
    connect(btnAdicionar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAdicionarClick(); }); });
    connect(btnLimpa, &QPushButton::clicked, this, [this] { limpa(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        // Not clicked again while a lot is being written.
        btnImprimir->setEnabled(false);
        ExecutaAcao([this] { btnImprimirClick(); });
        btnImprimir->setEnabled(true);
    });
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // An empty lot is tested first, so no question is asked when there is nothing to
            // delete.
            if (m_linhas.isEmpty() || !Dialogos::Confirma(QStringLiteral("Excluir conta selecionada do lote de emissão de carnês?"))) return;
            dmSYS->Executa(QStringLiteral("DELETE FROM CNT_LOTECARNE WHERE ID_CONTA = ?"), {atual()});
            carrega();
        });
    });
    connect(btnEsvaziar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (m_linhas.isEmpty() || !Dialogos::Confirma(QStringLiteral("Tem certeza que deseja esvaziar o lote de emissão de carnês?"))) return;
            {
                // One transaction, so a failure halfway leaves the lot as it was. It deletes the
                // accounts in m_linhas; rows that Le() leaves out, or that were added elsewhere
                // since the last load, stay.
                Transacao t(dmSYS->SQLConn);
                for (const LoteCarne::Conta& c : m_linhas) dmSYS->Executa(QStringLiteral("DELETE FROM CNT_LOTECARNE WHERE ID_CONTA = ?"), {c.idConta});
                t.commit();
            }
            carrega();
        });
    });
    connect(btnStatus, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (m_linhas.isEmpty()) return;
            const int id = atual();
            // The switch works on the stored value and not on the one in the grid, which may be
            // older. NULL or a value other than 'S' becomes 'S'.
            dmSYS->Executa(QStringLiteral("UPDATE CNT_LOTECARNE SET EMITIR = CASE WHEN EMITIR = 'S' THEN 'N' ELSE 'S' END WHERE ID_CONTA = ?"), {id});
            carrega(id);
        });
    });
    connect(btnStatusGeral, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (m_linhas.isEmpty()) return;
            const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Mudar o status de todas contas para:"),
                                             QStringLiteral("Não Emitir"), QStringLiteral("Emitir"), QStringLiteral("Cancelar"));
            // The answers count from 1 in the order of the buttons: 1 is "Não Emitir", 2 is
            // "Emitir". Cancelling gives something else and leaves the lot alone.
            if (r != 1 && r != 2) return;
            {
                Transacao t(dmSYS->SQLConn);
                for (const LoteCarne::Conta& c : m_linhas)
                    dmSYS->Executa(QStringLiteral("UPDATE CNT_LOTECARNE SET EMITIR = ? WHERE ID_CONTA = ?"),
                                   {r == 1 ? QStringLiteral("N") : QStringLiteral("S"), c.idConta});
                t.commit();
            }
            // atual() is evaluated before carrega() replaces m_linhas, so it still names the row
            // the user had selected.
            carrega(atual());
        });
    });
    limpa();
    carrega();
}

// Gives 0 when no row is selected or the lot is empty; carrega(0) then falls back to the first
// row.
int TformContaRelCarnes::atual() const
{
    const int r = dbgLote->currentRow();
    return r >= 0 && r < m_linhas.size() ? m_linhas[r].idConta : 0;
}

// Refills the grid from the database and selects idAtual again, or the first row when that account
// is no longer in the lot.
void TformContaRelCarnes::carrega(int idAtual)
{
    m_linhas = LoteCarne::Le();
    // The row count comes first because setItem() needs an existing row. The table owns its items
    // and deletes the old one when a cell is set again.
    dbgLote->setRowCount(int(m_linhas.size()));
    int linhaAtual = m_linhas.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_linhas.size(); ++i) {
        const LoteCarne::Conta& c = m_linhas[i];
        const QStringList t{QString::number(c.codigo), c.nome, c.duplicata, c.vencimento.toString(QStringLiteral("dd/MM/yyyy")),
                            c.emissao.toString(QStringLiteral("dd/MM/yyyy")), FormataFloat(QStringLiteral("#,##0.00"), c.valor), c.emitir,
                            QString::number(c.idConta)};
        for (int k = 0; k < t.size(); ++k) dbgLote->setItem(i, k, new QTableWidgetItem(t[k]));
        if (c.idConta == idAtual) linhaAtual = i;
    }
    if (linhaAtual >= 0) dbgLote->setCurrentCell(linhaAtual, 0);
}

// Tells whether an account is chosen, looking up the typed number if needed. A choice already made
// is returned without a query and lasts until limpa() clears it.
bool TformContaRelCarnes::escolheDigitada()
{
    const QString texto = editConta->text().trimmed();
    if (m_escolhida > 0 || texto.isEmpty()) return m_escolhida > 0;
    // Several receivable accounts may share a DUPLICATA; the one with the lowest id is taken.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_CONTA, DTVENCIMENTO, VALOR, CLIFOR FROM VW_CONTAS WHERE DUPLICATA = ? AND TIPO = 'R' "
                                                "ORDER BY ID_CONTA"),
                                 {texto});
    if (!q.next()) {
        Dialogos::MostraAviso(QStringLiteral("Conta não encontrada!"));
        editConta->setFocus();
        return false;
    }
    m_escolhida = q.value(0).toInt();
    lblVencto->setText(q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")));
    lblValor->setText(FormataFloat(QStringLiteral("#,##0.00"), MoedaDe(q.value(2))));
    lblNome->setText(q.value(3).toString().trimmed());
    return true;
}

// Clearing the edit by code does not emit editingFinished, so no search starts from here.
void TformContaRelCarnes::limpa()
{
    editConta->clear();
    editConta->setFocus();
    for (QLabel* l : {lblVencto, lblValor, lblNome}) l->clear();
    m_escolhida = 0;
}

void TformContaRelCarnes::btnAdicionarClick()
{
    // The second test covers a field emptied after an account was chosen, where escolheDigitada()
    // still answers true.
    if (!escolheDigitada() || editConta->text().trimmed().isEmpty()) return;
    // Asking first turns a second insert of the same account into a warning.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT 1 FROM CNT_LOTECARNE WHERE ID_CONTA = ?"), {m_escolhida});
    if (q.next()) {
        Dialogos::MostraAviso(QStringLiteral("Conta já lançada!"));
    } else {
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTECARNE (ID_CONTA, EMITIR) VALUES (?, 'S')"), {m_escolhida});
        carrega(m_escolhida);
    }
    limpa();
}

// Answer 1 prints the selected account and 2 the whole lot; in both cases an account must be on
// "S" to be printed.
void TformContaRelCarnes::btnImprimirClick()
{
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Imprimir carnê:"), QStringLiteral("Selecionado"),
                                     QStringLiteral("Todos"), QStringLiteral("Não Emitir"));
    if (r != 1 && r != 2) return;
    QString porta = PegaParametro(QStringLiteral("CO_PORTA_CARNE")).Texto().trimmed();
    if (porta.isEmpty()) porta = QStringLiteral("LPT1");
    const int topo = PegaParametro(QStringLiteral("CO_TOPO_CARNE")).Inteiro();
    // These hooks may be unset; the company lines then hold spaces and the two control characters,
    // and the line count stays the same.
    const QString empresa = TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString();
    const QString endereco = TformgeImpressao::EnderecoEmpresa ? TformgeImpressao::EnderecoEmpresa() : QString();
    QList<int> impressas;
    DocumentoTexto doc(porta);
    const int corrente = atual();
    int total = 0;
    // Counts by the same rule as the loop below, so the last slip reaches total and updates the
    // label: 600 slips show progress at 250, 500 and 600.
    for (const LoteCarne::Conta& c : m_linhas) total += c.emitir == QLatin1String("S") && (r != 1 || c.idConta == corrente);
    for (const LoteCarne::Conta& c : m_linhas) {
        if (r == 1 && c.idConta != corrente) continue;
        // A selected account on "N" is skipped too; it has to be switched back with btnStatus
        // first.
        if (c.emitir != QLatin1String("S")) continue;
        for (const QString& l : LoteCarne::Slip(c, topo, empresa, endereco)) doc.linha(l);
        impressas << c.idConta;
        // A large lot shows how far it got and keeps the window painted.
        if (impressas.size() % 250 == 0 || impressas.size() == total) {
            lblProgresso->setText(QStringLiteral("Carnê %1 de %2").arg(impressas.size()).arg(total));
            // User input is held back, so no click can reload m_linhas while the loop is walking
            // it.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    // The slips go to the printer as one job; only then are they marked printed, all together.
    doc.fecha();
    {
        Transacao t(dmSYS->SQLConn);
        for (const int id : impressas) dmSYS->Executa(QStringLiteral("UPDATE CNT_LOTECARNE SET EMITIR = 'N' WHERE ID_CONTA = ?"), {id});
        t.commit();
    }
    carrega(corrente);
}

namespace {

// Runs during static initialisation, before main(). formPrincipal is read inside the function,
// when the user picks the item, and not here.
const bool menu = [] {
    MenuPrincipal::Registra({{QStringLiteral("Cobrança"), QStringLiteral("Emissão de Carnês")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Emissão de Carnês"), [] { AbreFormModal<TformContaRelCarnes>(formPrincipal); }, {}, {},
                             QStringLiteral("actEmissaoCarnesExecute")});
    return true;
}();

} // namespace
