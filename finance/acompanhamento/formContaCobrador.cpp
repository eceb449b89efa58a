/*
 * Keeps the notes handed to a collector: a list window, a window for one record, and a printed
 * report with a filter. The list holds the rows it last read in m_linhas, and grid row i is always
 * m_linhas[i], so an action turns the current row into an id, calls ControleCobrador and then
 * reloads. The record window works on its own copy of the record and writes it back through
 * ControleCobrador::Salva. A record of Tipo::Conta is tied to a registered account found by number
 * or by browsing, while one of Tipo::Avulsa has its data typed by hand. The report window prints a
 * filtered list and may then mark those same rows as printed.
 */
#include "finance/acompanhamento/formContaCobrador.h"

#include "finance/acompanhamento/ComponentesCobranca.h"

#include "finance/dmCNT.h"
#include "finance/formContaCadastro.h"
#include "framework/MenuPrincipal.h"
#include "framework/ModeloRelatorio.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using ControleCobrador::Tipo;

namespace {

// An invalid date becomes an empty string, so a missing delivery date shows as a blank cell. The
// two-digit year is for grids and the report; the masked edits ask for dd/MM/yyyy, because their
// mask has four year digits.
QString dmaCobrador(const QDate& d, const char* formato = "dd/MM/yy") { return d.isValid() ? d.toString(QString::fromLatin1(formato)) : QString(); }

} // namespace

// --- report --------------------------------------------------------------------------------------

Relatorio::Documento RelatorioCobrador(const QList<ControleCobrador::Linha>& linhas)
{
    using namespace Relatorio;
    // These names tie the data to the columns declared further down, and acrescenta fills them by
    // position. A new column has to be added in all three places, in the same order here and in
    // the row.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("CLIFOR"), QStringLiteral("DUPLICATA"), QStringLiteral("VALOR2"),
                                                             QStringLiteral("DTVENCIMENTO"), QStringLiteral("DTENTREGA"), QStringLiteral("SITUACAO")});
    Currency soma;
    for (const ControleCobrador::Linha& l : linhas) {
        // The total is summed from the numeric value; the row itself carries only formatted text,
        // which could not be added up again.
        soma += l.valor;
        dados->acrescenta({l.cliente, l.duplicata, FormataFloat(QStringLiteral("#,##0.00"), l.valor), dmaCobrador(l.vencimento), dmaCobrador(l.entrega),
                           l.situacao});
    }
    Papel carta;
    carta.tamanho = QPageSize::Letter;
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relatório do Cobrador"), false, carta);
    const double w = ModeloRelatorio::Largura(d);
    d.dados = dados;
    const auto dir = Alinhamento::Direita;
    // The six widths add up to 188 (78 + 28 + 22 + 20 + 20 + 20), so widening one column means
    // taking the space from another if the table is to keep its width.
    ModeloRelatorio::Colunas(d, {{"CLIFOR", "Nome do Cliente", 78}, {"DUPLICATA", "Nº Documento", 28}, {"VALOR2", "Valor", 22, "", dir},
                                 {"DTVENCIMENTO", "Vencimento", 20}, {"DTENTREGA", "Dt.Entrega", 20}, {"SITUACAO", "Situação", 20}});
    d.resumo.altura = 8;
    d.resumo.texto({0, 2, 40, 5}, QStringLiteral("Qte: ") + QString::number(linhas.size())).negrito().tamanho(8);
    // The box starts 100 before the right edge and is 100 wide, so the right-aligned total ends
    // exactly at w whatever the paper.
    d.resumo.texto({w - 100, 2, 100, 5}, QStringLiteral("Total Notas: ") + FormataFloat(QStringLiteral("#,##0.00"), soma)).negrito().tamanho(8).alinha(dir);
    return diagrama(d);
}

// --- list ----------------------------------------------------------------------------------------

TformContaCobradorLista::TformContaCobradorLista(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formCadGridCobrador"));
    setWindowTitle(QStringLiteral("Controle do Cobrador"));
    // The column order is the order of the text list built in carrega, which also relies on the
    // value being column 4; the customer name in column 1 takes the spare width.
    dbgCadastro = ComponentesCobranca::Grade(this, "dbgCadastro",
                                {QStringLiteral("TIPO"), QStringLiteral("Nome do Cliente"), QStringLiteral("DUPLICATA"), QStringLiteral("Vencto"),
                                 QStringLiteral("VALOR"), QStringLiteral("Situação"), QStringLiteral("Entrega"), QStringLiteral("Impresso?")});
    dbgCadastro->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    btnNovo = ComponentesCobranca::Botao(this, "btnNovo", QStringLiteral("&Novo"));
    btnAlterar = ComponentesCobranca::Botao(this, "btnAlterar", QStringLiteral("&Alterar"));
    btnExcluir = ComponentesCobranca::Botao(this, "btnExcluir", QStringLiteral("&Excluir"));
    btnImprimir = ComponentesCobranca::Botao(this, "btnImprimir", QStringLiteral("Im&primir"));
    btnStatus = ComponentesCobranca::Botao(this, "btnStatus", QStringLiteral("Stat&us"), QStringLiteral("Mudar Status do Lançamento"));
    btnFechar = ComponentesCobranca::Botao(this, "btnFechar", QStringLiteral("&Fechar"));
    auto* lb = new QHBoxLayout;
    for (QPushButton* b : {btnNovo, btnAlterar, btnExcluir, btnImprimir, btnStatus, btnFechar}) lb->addWidget(b);
    auto* l = new QVBoxLayout(this);
    l->addWidget(dbgCadastro, 1);
    l->addLayout(lb);
    resize(1000, 480);

    connect(btnNovo, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            Tipo tipo = Tipo::Conta;
            // With the parameter off there is no question and the new record is tied to an
            // account. With it on, answer 1 keeps that type, answer 2 makes it Avulsa, and any
            // other answer gives up without opening the record.
            if (PegaParametroOuVazio(QStringLiteral("CO_ACEITA_COBAVULSA")).Ligado()) {
                const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Lançamento:"),
                                                 QStringLiteral("Conta Cadastrada"), QStringLiteral("Conta Avulsa"), QStringLiteral("*"));
                if (r != 1 && r != 2) return;
                tipo = r == 2 ? Tipo::Avulsa : Tipo::Conta;
            }
            AbreControleCobrador(0, tipo);
        });
    });
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int r = dbgCadastro->currentRow();
            if (r < 0 || r >= m_linhas.size()) return;
            // The type is not asked when changing a record but derived from its account id:
            // idConta 57 opens it as Conta, idConta 0 as Avulsa.
            AbreControleCobrador(m_linhas[r].id, m_linhas[r].idConta > 0 ? Tipo::Conta : Tipo::Avulsa);
        });
    });
    // Going through the button's click gives the double click the same row check as the button.
    connect(dbgCadastro, &QTableWidget::cellDoubleClicked, btnAlterar, &QPushButton::click);
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The minus sign asks for deletion. The test for a positive id matters because atual()
            // gives 0 with no row selected, and minus zero is still 0, which would open a new
            // record instead.
            if (atual() > 0) AbreControleCobrador(-atual(), Tipo::Conta);
        });
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            AbreFormModal<TformContaCobradorRelatorio>(this);
            // The report window may have marked rows as printed, so the list is read again,
            // passing the id to keep the same note selected.
            carrega(atual());
        });
    });
    connect(btnStatus, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = atual();
            if (id <= 0) return;
            ControleCobrador::ProximaSituacao(id);
            // Passing the id back keeps the row selected, so repeated clicks go on acting on the
            // same note even if its position in the list changes.
            carrega(id);
        });
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    carrega();
}

// Gives the id of the selected row, or 0 when there is none. It depends on the grid and m_linhas
// having the same order, which carrega sets up by filling both together.
int TformContaCobradorLista::atual() const
{
    const int r = dbgCadastro->currentRow();
    return r >= 0 && r < m_linhas.size() ? m_linhas[r].id : 0;
}

// Rereads the list and rebuilds the grid, then selects the row whose id is idAtual. If that id is
// no longer there, the first row is selected; with an empty list nothing is. For ids 12, 15 and
// 20, idAtual 15 selects row 1, and an id of 99 selects row 0.
void TformContaCobradorLista::carrega(int idAtual)
{
    m_linhas = ControleCobrador::Lista();
    dbgCadastro->setRowCount(int(m_linhas.size()));
    int linha = m_linhas.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_linhas.size(); ++i) {
        const ControleCobrador::Linha& c = m_linhas[i];
        const QStringList t{c.tipo, c.cliente, c.duplicata, dmaCobrador(c.vencimento), FormataFloat(QStringLiteral("#,##0.00"), c.valor), c.situacao,
                            dmaCobrador(c.entrega), c.imprimiu};
        for (int k = 0; k < t.size(); ++k) {
            auto* item = new QTableWidgetItem(t[k]);
            if (k == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces, so reloading
            // needs no cleanup.
            dbgCadastro->setItem(i, k, item);
        }
        if (c.id == idAtual) linha = i;
    }
    if (linha >= 0) dbgCadastro->setCurrentCell(linha, 1);
}

// The sign of n picks the operation: negative deletes record -n after confirmation, zero opens a
// new record, positive opens that record for change. For example, -15 deletes record 15. The type
// has no effect on a deletion.
void TformContaCobradorLista::AbreControleCobrador(int n, Tipo tipo)
{
    if (n < 0) {
        if (Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) ControleCobrador::Exclui(-n);
        carrega();
        return;
    }
    const ControleCobrador::Registro r = n > 0 ? ControleCobrador::Carrega(n) : ControleCobrador::Novo();
    TformContaCobrador f(this, r, tipo);
    Dialogos::Modal(f);
    // The id is read from the window's own record after it closes. If a new record has an id by
    // then, its row is selected; otherwise n is 0 and the selection falls on the first row.
    carrega(f.registro.id > 0 ? f.registro.id : n);
}

// --- record --------------------------------------------------------------------------------------

TformContaCobrador::TformContaCobrador(QWidget* parent, const ControleCobrador::Registro& r, Tipo tipo)
    : QDialog(parent), registro(r), m_tipo(tipo)
{
    setObjectName(QStringLiteral("formContaCobrador"));
    setWindowTitle(QStringLiteral("Controle do Cobrador"));
    // The type decides who fills the account data. For Avulsa the user types due date, value and
    // customer; for Conta these are read-only and filled by mostraConta, and the browse button is
    // shown. The account number stays editable in both, since for Conta it is the text searched
    // for.
    const bool avulsa = tipo == Tipo::Avulsa;
    auto* caixa = new QGroupBox(QStringLiteral("Dados da Conta"), this);
    edConta = Nomeado(new QLineEdit(caixa), "edConta");
    edVencimento = Nomeado(new QLineEdit(caixa), "edVencimento");
    edVencimento->setInputMask(QStringLiteral("99/99/9999;_"));
    edValor = Nomeado(new QLineEdit(caixa), "edValor");
    edCliente = Nomeado(new QLineEdit(caixa), "edCliente");
    btnBuscaConta = ComponentesCobranca::Botao(caixa, "btnBuscaConta", QStringLiteral("..."), QStringLiteral("Buscar conta"));
    for (QLineEdit* e : {edVencimento, edValor, edCliente}) e->setReadOnly(!avulsa);
    btnBuscaConta->setVisible(!avulsa);
    auto* lc = new QFormLayout(caixa);
    auto* linhaConta = new QHBoxLayout;
    linhaConta->addWidget(edConta, 1);
    linhaConta->addWidget(btnBuscaConta);
    lc->addRow(QStringLiteral("Conta"), linhaConta);
    lc->addRow(QStringLiteral("Dt.Vencto"), edVencimento);
    lc->addRow(QStringLiteral("Valor"), edValor);
    lc->addRow(QStringLiteral("Nome do Cliente"), edCliente);
    auto* situacao = new QGroupBox(QStringLiteral("Situação"), this);
    rbPendente = Nomeado(new QRadioButton(QStringLiteral("Pendente"), situacao), "rbPendente");
    rbDevolvido = Nomeado(new QRadioButton(QStringLiteral("Devolvido"), situacao), "rbDevolvido");
    rbRecebido = Nomeado(new QRadioButton(QStringLiteral("Recebido"), situacao), "rbRecebido");
    auto* ls = new QHBoxLayout(situacao);
    for (QRadioButton* b : {rbPendente, rbDevolvido, rbRecebido}) ls->addWidget(b);
    ls->addStretch();
    edEntrega = Nomeado(new QLineEdit(this), "edEntrega");
    edEntrega->setInputMask(QStringLiteral("99/99/9999;_"));
    auto* impresso = new QGroupBox(QStringLiteral("Foi Impresso?"), this);
    rbImpressoSim = Nomeado(new QRadioButton(QStringLiteral("Sim"), impresso), "rbImpressoSim");
    rbImpressoNao = Nomeado(new QRadioButton(QStringLiteral("Não"), impresso), "rbImpressoNao");
    auto* li = new QHBoxLayout(impresso);
    li->addWidget(rbImpressoSim);
    li->addWidget(rbImpressoNao);
    li->addStretch();
    pnContas = Nomeado(new QWidget(this), "pnContas");
    dbgContas = ComponentesCobranca::Grade(pnContas, "dbgContas", {QStringLiteral("Nome do Cliente"), QStringLiteral("Nº Documento"), QStringLiteral("Vencimento"),
                                                      QStringLiteral("Valor")});
    // The grid's keys must be seen before normal handling: an Escape left to the dialog would
    // close the whole window, not just the list of matches.
    dbgContas->installEventFilter(this);
    auto* lp = new QVBoxLayout(pnContas);
    lp->addWidget(dbgContas);
    lp->addWidget(new QLabel(QStringLiteral("Tecle ESC para fechar ou ENTER para selecionar"), pnContas));
    // The panel appears only when a search finds several accounts. Its visibility also serves as
    // state: buscaPeloNumero and keyPressEvent test it to know that a choice is pending.
    pnContas->hide();
    btnSalvar = ComponentesCobranca::Botao(this, "btnSalvar", QStringLiteral("&Salvar"));
    btnCancelar = ComponentesCobranca::Botao(this, "btnCancelar", QStringLiteral("&Cancelar"));
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    lb->addWidget(btnSalvar);
    lb->addWidget(btnCancelar);
    auto* fe = new QFormLayout;
    fe->addRow(QStringLiteral("Dt.Entrega"), edEntrega);
    auto* l = new QVBoxLayout(this);
    l->addWidget(pnContas);
    l->addWidget(caixa);
    l->addWidget(situacao);
    l->addLayout(fe);
    l->addWidget(impresso);
    l->addLayout(lb);
    resize(363, 313);

    (registro.situacao == QLatin1String("D") ? rbDevolvido : registro.situacao == QLatin1String("R") ? rbRecebido : rbPendente)->setChecked(true);
    (registro.imprimiu == QLatin1String("S") ? rbImpressoSim : rbImpressoNao)->setChecked(true);
    edEntrega->setText(dmaCobrador(registro.entrega, "dd/MM/yyyy"));
    if (avulsa) {
        edConta->setText(registro.duplicata);
        edCliente->setText(registro.nome);
        // A zero value is shown as an empty field, so a new record starts with nothing to erase.
        edValor->setText(registro.valor.isZero() ? QString() : FormataFloat(QStringLiteral("#0.00"), registro.valor));
        // A record not yet stored has no due date of its own, so the field starts with the date
        // from DataServidor().
        edVencimento->setText(dmaCobrador(registro.id > 0 ? registro.vencimento : DataServidor(), "dd/MM/yyyy"));
    }
    // textEdited is emitted for typing but not for setText, so putting the upper-case text back
    // does not call this handler again.
    connect(edConta, &QLineEdit::textEdited, edConta, [this](const QString& t) { edConta->setText(t.toUpper()); });
    connect(edCliente, &QLineEdit::textEdited, edCliente, [this](const QString& t) {
        if (m_tipo == Tipo::Avulsa) edCliente->setText(t.toUpper());
    });
    connect(btnBuscaConta, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (!dmCNT) return;
            // Tag is how the accounts window hands back the chosen id. It is cleared before the
            // window opens, so closing without a choice reads as 0, and cleared again afterwards
            // so that the id is not left behind for a later use.
            dmCNT->cdsBuscaCobrador->Tag = 0;
            TformContaCadastro::AbreContas(this, QStringLiteral("R"), QStringLiteral("COBRADOR"));
            const int id = dmCNT->cdsBuscaCobrador->Tag;
            dmCNT->cdsBuscaCobrador->Tag = 0;
            edConta->setFocus();
            if (id <= 0) return;
            mostraConta(ControleCobrador::Conta(id));
        });
    });
    // Entering the situation checks the typed number against the unpaid accounts.
    for (QRadioButton* b : {rbPendente, rbDevolvido, rbRecebido}) b->installEventFilter(this);
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    edConta->setFocus();
}

// The common end of the three ways to pick an account: browsing, a single match, or a choice in
// the list. Only idConta goes into the record; the other values are just displayed, since
// btnSalvarClick does not read them back for Tipo::Conta.
void TformContaCobrador::mostraConta(const ControleCobrador::ContaEncontrada& c)
{
    registro.idConta = c.idConta;
    edConta->setText(c.duplicata);
    edCliente->setText(c.cliente);
    edValor->setText(FormataFloat(QStringLiteral("#0.00"), c.valor));
    edVencimento->setText(dmaCobrador(c.vencimento, "dd/MM/yyyy"));
}

// Looks up the typed number and acts on how many accounts match. None gives a notice and returns
// to the number field, one is taken at once, and two or more are listed in the panel, where
// eventFilter handles the choice. Row i of that list is m_encontradas[i].
void TformContaCobrador::buscaPeloNumero()
{
    // An Avulsa record has no account to look for. With the panel open, a second search would
    // replace m_encontradas while the user is still choosing from it.
    if (m_tipo != Tipo::Conta || pnContas->isVisible()) return;
    m_encontradas = ControleCobrador::BuscaContas(edConta->text());
    if (m_encontradas.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Documento não encontrado!"), QStringLiteral("Informação"));
        edConta->setFocus();
        return;
    }
    if (m_encontradas.size() == 1) {
        mostraConta(m_encontradas.first());
        return;
    }
    dbgContas->setRowCount(int(m_encontradas.size()));
    for (int i = 0; i < m_encontradas.size(); ++i) {
        const auto& c = m_encontradas[i];
        const QStringList t{c.cliente, c.duplicata, dmaCobrador(c.vencimento, "dd/MM/yyyy"), FormataFloat(QStringLiteral("#,##0.00"), c.valor)};
        for (int k = 0; k < t.size(); ++k) dbgContas->setItem(i, k, new QTableWidgetItem(t[k]));
    }
    // Selecting the first row lets Enter take it straight away, without moving through the list
    // first.
    dbgContas->setCurrentCell(0, 0);
    pnContas->show();
    resize(638, height());
    dbgContas->setFocus();
}

// Serves two kinds of watched object: the list of matches, where Enter takes a row and Escape
// gives up, and the situation buttons, where gaining focus starts the search. Returning true
// swallows the key, so it does not reach the dialog as well.
bool TformContaCobrador::eventFilter(QObject* o, QEvent* e)
{
    if (o == dbgContas && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            const int r = dbgContas->currentRow();
            if (r >= 0 && r < m_encontradas.size()) mostraConta(m_encontradas[r]);
            pnContas->hide();
            resize(383, height());
            // Focus goes past the situation buttons to the delivery date; landing on one of them
            // would run the search by number again and could reopen the list just closed.
            edEntrega->setFocus();
            return true;
        }
        if (k == Qt::Key_Escape) {
            pnContas->hide();
            resize(362, height());
            edConta->setFocus();
            return true;
        }
    }
    // Focus that comes back because a popup closed does not count as entering the situation. The
    // event still goes on to the base class, so the button receives its focus normally after the
    // search.
    if (e->type() == QEvent::FocusIn && qobject_cast<QRadioButton*>(o) && m_tipo == Tipo::Conta
        && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
        ExecutaAcao([this] { buscaPeloNumero(); });
    return QDialog::eventFilter(o, e);
}

// Enter moves to the next field, where QDialog would press the default button and could save a
// half-filled record. While the list of matches is open, the key keeps its normal handling.
void TformContaCobrador::keyPressEvent(QKeyEvent* e)
{
    if (!pnContas->isVisible() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Copies the controls into the record and saves it. Situation, printed flag and delivery date are
// copied for both types; the account data only for Avulsa, because a Conta record already has its
// idConta from mostraConta.
void TformContaCobrador::btnSalvarClick()
{
    // Pendente is the fallback: with neither of the other two buttons checked the situation is
    // stored as P.
    registro.situacao = rbRecebido->isChecked() ? QStringLiteral("R") : rbDevolvido->isChecked() ? QStringLiteral("D") : QStringLiteral("P");
    registro.imprimiu = rbImpressoSim->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    // An untouched masked field reads as "//", which does not parse, so an empty delivery date
    // becomes an invalid QDate, the same form dmaCobrador shows as blank.
    registro.entrega = QDate::fromString(edEntrega->text(), QStringLiteral("dd/MM/yyyy"));
    if (m_tipo == Tipo::Avulsa) {
        registro.duplicata = edConta->text().trimmed();
        registro.nome = edCliente->text().trimmed();
        registro.valor = Currency::deTextoOuZero(edValor->text().trimmed());
        registro.vencimento = QDate::fromString(edVencimento->text(), QStringLiteral("dd/MM/yyyy"));
    }
    // A refusal arrives as a runtime_error whose text is shown to the user. The window then stays
    // open with everything typed still in place, and accept() is reached only when Salva returns
    // normally.
    try {
        ControleCobrador::Salva(registro, m_tipo);
    } catch (const std::runtime_error& e) {
        Dialogos::MostraAviso(QString::fromUtf8(e.what()));
        edConta->setFocus();
        return;
    }
    accept();
}

// --- report window ---------------------------------------------------------------------------------

TformContaCobradorRelatorio::TformContaCobradorRelatorio(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formContaCobradorRelatorio"));
    setWindowTitle(QStringLiteral("Relatório do Cobrador"));
    cbFiltro = Nomeado(new QComboBox(this), "cbFiltro");
    // The position of each entry is cast directly to ControleCobrador::Filtro when printing, so
    // the texts must stay in the order of that enumeration. Index 4, all the notes, is
    // preselected.
    cbFiltro->addItems({QStringLiteral("Novas notas incluídas"), QStringLiteral("Somente as Devolvidas"), QStringLiteral("Somente as Recebidas"),
                        QStringLiteral("Somente as Pendentes"), QStringLiteral("Todas as Notas")});
    cbFiltro->setCurrentIndex(4);
    btnImprimir = ComponentesCobranca::Botao(this, "btnImprimir", QStringLiteral("&Imprimir"));
    btnFechar = ComponentesCobranca::Botao(this, "btnFechar", QStringLiteral("&Fechar"));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Filtro"), cbFiltro);
    auto* lb = new QHBoxLayout;
    lb->addWidget(btnImprimir);
    lb->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addStretch();
    l->addLayout(lb);
    resize(242, 277);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

// Shows the report and then, for filters where PerguntaImpresso agrees, asks whether to count it
// as printed. Saying no leaves the window open and the notes unchanged, so another filter can be
// tried; saying yes marks them and closes it.
void TformContaCobradorRelatorio::btnImprimirClick()
{
    const auto filtro = static_cast<ControleCobrador::Filtro>(cbFiltro->currentIndex());
    const QList<ControleCobrador::Linha> linhas = ControleCobrador::Lista(filtro);
    Relatorio::Saida::previa(RelatorioCobrador(linhas), QStringLiteral("Relatório do Cobrador"));
    if (!ControleCobrador::PerguntaImpresso(filtro)) return;
    if (!Dialogos::Confirma(QStringLiteral("Considerar relatório como já impresso?\r\rObs: O status de \"impresso\" mudará para \"S\"."))) return;
    // The rows marked are the very list that was put in the report, not a fresh query, so a note
    // added in the meantime is not marked as printed without having been on paper.
    ControleCobrador::MarcaImpressos(linhas);
    accept();
}

namespace {

// The constant exists for its initializer, which adds the menu entry during static initialization.
// formPrincipal is read inside the inner lambda, when the user picks the entry, so the main window
// need not exist yet at registration.
const bool menuCobrador = [] {
    MenuPrincipal::Registra({{QStringLiteral("Cobrança"), QStringLiteral("Controle do &Cobrador")}, QStringLiteral("Cobrança"),
                             QStringLiteral("Controle do Cobrador"), [] { AbreFormModal<TformContaCobradorLista>(formPrincipal); }, {}, {},
                             QStringLiteral("actControleCobradorExecute")});
    return true;
}();

} // namespace
