/*
 * Checks the goods of a note by counting them against its lines. carrega fills m_lista for the
 * note and the chosen date; codes, descriptions and Enter on a row change that list in memory, and
 * mostra redraws the table from it. A product chosen by description travels in m_produtoDescricao
 * to localiza, which counts typed codes too. confirma hands the list to GravaConferencia with the
 * employee. ConfereNota is the entry point, hooked in by a static initialiser, and decides whether
 * the window opens at all.
 */
#include "sales/formVendaConferencia.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"
#include "sales/GanchosVenda.h"
#include "sales/Requisicao.h"
#include "sales/formVendaRequisitar.h"
#include "stock/RotinasBalanco.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Brazilian format whatever the system locale: 1234.5 becomes "1.234,50".
QString numero(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }

// The hook is set during static initialisation, so the sale side can call ConfereNota through
// GanchosVenda without including this window.
const bool ligado = [] {
    DefineConferenciaNota(ConfereNota);
    return true;
}();

} // namespace

TformVendaConferencia::TformVendaConferencia(QWidget* owner, int idMovimento, int idFuncionario, const QString& apelido)
    : QDialog(owner), m_idMovimento(idMovimento), m_idFuncionario(idFuncionario)
{
    setObjectName(QStringLiteral("formVendaConferencia"));
    setWindowTitle(QStringLiteral("Conferência - Funcionário: ") + apelido);
    resize(798, 480);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* lData = new QLabel(QStringLiteral("Dt.Compra"), this);
    // Starts at the server's date, so a wrong clock on the workstation does not change which lines
    // are loaded.
    dtCompra = new QDateEdit(DataServidor(), this);
    dtCompra->setObjectName(QStringLiteral("dtCompra"));
    dtCompra->setCalendarPopup(true);
    dtCompra->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lData->setBuddy(dtCompra);
    btnFiltrar = new QPushButton(QStringLiteral("&Filtrar"), this);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    lCodigo = new QLabel(QStringLiteral("Código"), this);
    lCodigo->setObjectName(QStringLiteral("lCodigo"));
    edtCodigo = new QLineEdit(this);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setMaxLength(22);
    lCodigo->setBuddy(edtCodigo);
    lProduto = new QLabel(QStringLiteral("Descrição"), this);
    dblkcbProduto = new QComboBox(this);
    dblkcbProduto->setObjectName(QStringLiteral("dblkcbProduto"));
    dblkcbProduto->setEditable(true);
    // Typed text must not become an item of the list, since it would carry no product id.
    dblkcbProduto->setInsertPolicy(QComboBox::NoInsert);
    dblkcbProduto->setMinimumWidth(280);
    lProduto->setBuddy(dblkcbProduto);
    btnLocalizar = new QPushButton(QStringLiteral("&Localizar"), this);
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    for (QWidget* w : std::initializer_list<QWidget*>{lData, dtCompra, btnFiltrar, lCodigo, edtCodigo, lProduto, dblkcbProduto, btnLocalizar})
        topo->addWidget(w);
    topo->addStretch();
    raiz->addLayout(topo);
    dbgProdutos = new QTableWidget(0, 9, this);
    dbgProdutos->setObjectName(QStringLiteral("dbgProdutos"));
    dbgProdutos->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Grade"), QStringLiteral("Cód. Produto"), QStringLiteral("Produto"),
                                            QStringLiteral("Qte"), QStringLiteral("Qt.Conf."), QStringLiteral("Difer."), QStringLiteral("Valor"),
                                            QStringLiteral("Total")});
    dbgProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgProdutos->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dbgProdutos->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    dbgProdutos->installEventFilter(this);
    raiz->addWidget(dbgProdutos, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Atalhos: ENTER para marcar como conferido   -   ESC para Finalizar"), this));
    rodape->addStretch();
    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    rodape->addWidget(btnConfirmar);
    raiz->addLayout(rodape);
    // Enter serves for counting here, so no button may take it as the dialog's default.
    for (QPushButton* b : {btnFiltrar, btnLocalizar, btnConfirmar}) b->setAutoDefault(false);
    connect(btnFiltrar, &QPushButton::clicked, this, &TformVendaConferencia::carrega);
    connect(btnLocalizar, &QPushButton::clicked, this, &TformVendaConferencia::localiza);
    connect(edtCodigo, &QLineEdit::returnPressed, this, &TformVendaConferencia::localiza);
    connect(btnConfirmar, &QPushButton::clicked, this, &TformVendaConferencia::confirma);
    connect(dblkcbProduto->lineEdit(), &QLineEdit::returnPressed, this, &TformVendaConferencia::buscaDescricao);
    // Qt emits activated only for a choice made by the user, so filling the list by code does not
    // count a unit.
    connect(dblkcbProduto, &QComboBox::activated, this, [this](int i) {
        m_produtoDescricao = dblkcbProduto->itemData(i).toInt();
        localiza();
    });
    edtCodigo->installEventFilter(this);
    dblkcbProduto->lineEdit()->installEventFilter(this);
    // Codes of product and grade name: no description to choose from.
    m_gradeAlfa = PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado();
    lProduto->setVisible(!m_gradeAlfa);
    dblkcbProduto->setVisible(!m_gradeAlfa);
    // Comes after the widgets are built, because carrega reads dtCompra and mostra writes to
    // dbgProdutos.
    carrega();
    edtCodigo->setFocus();
}

void TformVendaConferencia::carrega()
{
    // The list is replaced as a whole: counts made in the old one and not yet confirmed are not
    // carried over by this method.
    m_lista = CarregaConferencia(m_idMovimento, dtCompra->date());
    mostra();
}

void TformVendaConferencia::mostra()
{
    // The current row is remembered so that a redraw after a count does not move the user. Table
    // rows and m_lista share their index, which the Enter handling relies on.
    const int atual = dbgProdutos->currentRow();
    dbgProdutos->setRowCount(m_lista.size());
    for (int i = 0; i < m_lista.size(); ++i) {
        const LinhaConferencia& l = m_lista[i];
        // A product 42 shows as 000042. A count of zero and the difference of a complete line stay
        // blank, so the red column shows only what is still open. The total uses the note's
        // quantity, not the counted one.
        const QStringList textos{QString::number(l.idMercadoria).rightJustified(6, QLatin1Char('0')),
                                 l.grade,
                                 l.codigoPadrao,
                                 l.mercadoria,
                                 numero(l.quantidade),
                                 l.conferida != 0 ? numero(l.conferida) : QString(),
                                 l.completa() ? QString() : numero(l.diferenca()),
                                 l.valor.formatado(2),
                                 (l.valor * l.quantidade).formatado(2)};
        for (int c = 0; c < textos.size(); ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            if (c == 6) item->setForeground(Qt::red);
            if (c >= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgProdutos->setItem(i, c, item);
        }
    }
    if (atual >= 0 && atual < m_lista.size()) dbgProdutos->setCurrentCell(atual, 0);
}

// One unit counted: of the product chosen by its description, else of the code typed.
void TformVendaConferencia::localiza()
{
    const QString codigo = edtCodigo->text().trimmed();
    CodigoConferencia lido;
    try {
        // A chosen product wins over a typed code and brings no grade. With neither, the method
        // leaves without touching the fields. The label's text doubles as the switch for
        // alternative codes, so it must match the text set in eventFilter.
        if (m_produtoDescricao > 0) lido.idMercadoria = m_produtoDescricao;
        else if (codigo.isEmpty()) return;
        else if (m_gradeAlfa) lido = LeCodigoGradeAlfa(codigo);
        else lido = LeCodigoConferencia(codigo, lCodigo->text() == QStringLiteral("Cód.Alternativo"));
    } catch (const RecusaBalanco& r) {
        // Cleared before the message, because the dialog takes the focus away: in grade mode the
        // FocusOut handling would otherwise count the same refused code again.
        edtCodigo->clear();
        limpaProduto();
        Dialogos::Mensagem(r.texto());
        edtCodigo->setFocus();
        return;
    }
    // `lido` already holds the result, so the fields can be emptied here, again ahead of a
    // possible message. Without limpaProduto the next typed code would count the former product.
    edtCodigo->clear();
    limpaProduto();
    if (lido.idMercadoria > 0) {
        // A negative row means the product and grade are not on this note. Otherwise the redraw
        // comes first and the counted row is then made current.
        const int linha = ContaUnidadeConferencia(m_lista, lido.idMercadoria, lido.codGrade);
        if (linha < 0) {
            Dialogos::Mensagem(QStringLiteral("Mercadoria não localizada!"));
        } else {
            mostra();
            dbgProdutos->setCurrentCell(linha, 0);
        }
    }
    edtCodigo->setFocus();
}

// Enter in the description: the products whose description begins with the text (30 at most);
// one alone is counted at once, several are offered in the list.
void TformVendaConferencia::buscaDescricao()
{
    const QString texto = dblkcbProduto->currentText().trimmed();
    // Text equal to an item already listed is taken as the choice, with no new query. The id test
    // skips entries without a product.
    if (const int i = dblkcbProduto->findText(texto); i >= 0 && dblkcbProduto->itemData(i).toInt() > 0) {
        m_produtoDescricao = dblkcbProduto->itemData(i).toInt();
        localiza();
        return;
    }
    // An empty prefix would match every description and list the first 30 products.
    if (texto.isEmpty()) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 30 ID_MERCADORIA, DESCRICAO FROM EST_MERCADORIA WHERE DESCRICAO STARTING WITH ? "
                                                "AND (STATUS IS NULL OR STATUS <> 'E') ORDER BY DESCRICAO"),
                                 {texto});
    // Clearing and refilling an editable combo changes its current item and text. Signals are held
    // back meanwhile, and setEditText puts the typed text back.
    dblkcbProduto->blockSignals(true);
    dblkcbProduto->clear();
    while (q.next()) dblkcbProduto->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    dblkcbProduto->setEditText(texto);
    dblkcbProduto->blockSignals(false);
    if (dblkcbProduto->count() == 1) {
        // The id has to be stored before localiza, which takes the product from this field and
        // resets it.
        m_produtoDescricao = dblkcbProduto->itemData(0).toInt();
        localiza();
    } else if (dblkcbProduto->count() > 1) {
        dblkcbProduto->showPopup();
    } else {
        Dialogos::Mensagem(QStringLiteral("Mercadoria não localizada!"));
    }
}

void TformVendaConferencia::limpaProduto()
{
    // Id and list go together: an id left behind would take precedence over the next typed code.
    m_produtoDescricao = 0;
    dblkcbProduto->blockSignals(true);
    dblkcbProduto->clear();
    dblkcbProduto->blockSignals(false);
}

void TformVendaConferencia::confirma()
{
    // "Não" closes the window with nothing recorded, while "Cancelar" keeps it open with the
    // counts so far.
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Confirma Conferência?\r\rPara continuar a conferência escolha \"Cancelar\"."),
                                     QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Cancelar"));
    if (r == 2) {
        reject();
        return;
    }
    // Nothing listed: nothing to stamp, and the check-out goes on.
    if (r != 1 || m_lista.isEmpty()) return;
    // The result is kept before accept() ends the modal loop, so it is there once the window has
    // closed.
    m_conferidas = GravaConferencia(m_idMovimento, m_lista, m_idFuncionario);
    accept();
}

void TformVendaConferencia::keyPressEvent(QKeyEvent* e)
{
    // Escape asks for confirmation; QDialog's own handling would reject and drop the counts
    // without a question.
    if (e->key() == Qt::Key_Escape) {
        confirma();
        return;
    }
    // QLineEdit passes Enter on after emitting returnPressed, so the two input fields are
    // excepted: they have already acted on it and keep the focus.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !edtCodigo->hasFocus() && !dblkcbProduto->hasFocus()) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TformVendaConferencia::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtCodigo && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        const int preferido = PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Inteiro(0);
        // Space toggles the kind of code only for preference 4 or from 6 up; with 5, for example,
        // it stays an ordinary character. The parameter is read at each key, unlike m_gradeAlfa,
        // which is fixed when the window opens.
        if (tecla == Qt::Key_Space && !m_gradeAlfa && (preferido == 4 || preferido >= 6)) {
            lCodigo->setText(lCodigo->text() == QStringLiteral("Código") ? QStringLiteral("Cód.Alternativo") : QStringLiteral("Código"));
            return true;
        }
        // The description box is hidden in grade mode, and then F10 goes on to the default
        // handling.
        if (tecla == Qt::Key_F10 && dblkcbProduto->isVisible()) {
            dblkcbProduto->setFocus();
            return true;
        }
    }
    // A product and grade code is counted as soon as the code is left.
    if (o == edtCodigo && e->type() == QEvent::FocusOut && m_gradeAlfa && !edtCodigo->text().trimmed().isEmpty()) localiza();
    if (o == dblkcbProduto->lineEdit() && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if ((tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace) && m_produtoDescricao > 0) m_produtoDescricao = 0;
    }
    if (o == dbgProdutos && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        const int linha = dbgProdutos->currentRow();
        // The line is changed in place and redrawn. Consuming the key keeps keyPressEvent from
        // moving the focus, so the user can go on through the rows.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && linha >= 0 && linha < m_lista.size()) {
            AlternaLinhaConferencia(m_lista[linha]);
            mostra();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Opens the count for a note, unless the line of business is technical assistance or a mechanic's
// workshop, or no employee is given for the right. Upper-casing makes the match independent of
// case, and `contains` accepts longer names. Nothing is returned, so the caller does not learn
// here how the count ended.
void ConfereNota(int idMovimento)
{
    const QString ramo = PegaRamoAtividade().toUpper();
    if (ramo.contains(QStringLiteral("ASSISTENCIA TECNICA")) || ramo.contains(QStringLiteral("OFICINA MECANICA"))) return;
    const int funcionario = FuncionarioDoDireitoVenda(QStringLiteral("Conferência"), QStringLiteral("O botão \"Conferência\""));
    if (funcionario <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {funcionario});
    // An employee without a row gives an empty name in the title; the count still runs under the
    // id.
    TformVendaConferencia janela(QApplication::activeWindow(), idMovimento, funcionario, q.next() ? q.value(0).toString().trimmed() : QString());
    Dialogos::Modal(janela);
}
