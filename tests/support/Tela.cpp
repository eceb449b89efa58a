/*
 * Drives a window from a test as a user would, with key and mouse events, and reads back what it
 * shows. An action looks its widget up by name or caption, checks that it can be used where that
 * matters, makes the window active, sends the events and then runs the event loop, so its effects
 * are in place when the call returns. Grid methods share one lookup that loads the rows first and
 * find columns by their title. A lookup that fails marks the test as failed and throws, which ends
 * the remaining steps.
 */
#include "tests/support/Tela.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Records the failure before throwing, so the test fails even if code in between catches the
// exception. Being noreturn, it can end a function that must return a value.
[[noreturn]] void falha(const QString& texto)
{
    ADD_FAILURE() << texto.toStdString();
    throw std::logic_error(texto.toStdString());
}

QString semE(QString s)
{
    return s.remove(QLatin1Char('&'));
}

// Keyboard focus works only in the active window. The window system may not grant activation, so
// after one round of events Qt is told directly which window is active.
void ativa(QWidget* janela)
{
    QWidget* topo = janela->window();
    if (!topo->isVisible()) topo->show();
    if (QApplication::activeWindow() == topo) return;
    topo->activateWindow();
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() != topo) QApplication::setActiveWindow(topo);
}

// Types one character as the keyboard does (QTest's own typing only knows ASCII keys).
void digitaCaractere(QWidget* w, QChar c)
{
    if (c.unicode() < 0x80) {
        QTest::keyClick(w, char(c.toLatin1()));
        return;
    }
    // Qt's key codes for Latin-1 letters are their uppercase code points: "ç" (U+00E7) is sent as
    // key U+00C7. The text argument still carries the character itself, so its case is kept.
    const Qt::Key k = c.isLetter() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, w, k, QString(c), Qt::NoModifier);
}

// Where a click lands on the widget. A check box or radio button takes clicks only on its box and
// caption, as its style lays them out, and a layout may stretch the widget far past them, so its
// centre can miss; any other widget takes the click at its centre.
QPoint pontoDoClique(QWidget* w)
{
    const bool caixa = qobject_cast<QCheckBox*>(w) != nullptr;
    if (!caixa && !qobject_cast<QRadioButton*>(w)) return w->rect().center();
    auto* b = static_cast<QAbstractButton*>(w);
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    opt.state |= b->isChecked() ? QStyle::State_On : QStyle::State_Off;
    const QRect area = b->style()->subElementRect(caixa ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect, &opt, b);
    return area.intersected(b->rect()).center();
}

} // namespace

Tela::Tela(QWidget* janela) : m_janela(janela)
{
    ativa(m_janela);
}

// Tries the window's own object name, then its descendants' names, then the caption of a visible
// button without its "&", and last a label's caption, which gives the label's buddy. An object
// name therefore wins over an equal caption, and it also finds hidden widgets.
QWidget* Tela::widget(const QString& nome) const
{
    if (m_janela->objectName() == nome) return m_janela;
    const QList<QWidget*> filhos = m_janela->findChildren<QWidget*>();
    for (QWidget* w : filhos)
        if (w->objectName() == nome) return w;
    for (QWidget* w : filhos) {
        auto* b = qobject_cast<QAbstractButton*>(w);
        if (b && semE(b->text()) == nome && b->isVisible()) return b;
    }
    // An editor by the caption of its label ("Nome:" found as "Nome"), a visible one first (a
    // hidden panel may carry the same caption).
    for (const bool soVisiveis : {true, false})
        for (QWidget* w : filhos) {
            auto* l = qobject_cast<QLabel*>(w);
            if (!l || !l->buddy() || (soVisiveis && !l->buddy()->isVisible())) continue;
            QString rotulo = semE(l->text()).trimmed();
            if (rotulo.endsWith(QLatin1Char(':'))) rotulo.chop(1);
            if (rotulo == nome || semE(l->text()).trimmed() == nome) return l->buddy();
        }
    QStringList nomes;
    for (QWidget* w : filhos)
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) nomes << w->objectName();
    falha(QStringLiteral("A janela %1 não tem o componente \"%2\" (nomes: %3)")
              .arg(m_janela->objectName(), nome, nomes.join(QLatin1String(", "))));
}

// Looks only at descendants' object names, not at captions, and answers false where widget() would
// throw.
bool Tela::existe(const QString& nome) const
{
    for (QWidget* w : m_janela->findChildren<QWidget*>())
        if (w->objectName() == nome) return true;
    return false;
}

void Tela::foca(const QString& nome)
{
    QWidget* w = widget(nome);
    if (!w->isVisible() || !w->isEnabled()) falha(QStringLiteral("\"%1\" não está visível e habilitado para receber o foco").arg(nome));
    ativa(m_janela);
    // With the mouse reason a line edit keeps its cursor and selection; focus by Tab would select
    // its whole text.
    w->setFocus(Qt::MouseFocusReason);
    processa();
}

// With limpa the old content is selected, so the first character typed replaces it; an empty text
// types nothing and leaves the content selected. Without it a line edit gets the text at its end,
// and other editors get it where their cursor stands.
void Tela::digita(const QString& nome, const QString& texto, bool limpa)
{
    foca(nome);
    QWidget* w = widget(nome);
    QWidget* alvo = w->focusProxy() ? w->focusProxy() : w;
    if (limpa) {
        if (auto* e = qobject_cast<QLineEdit*>(alvo)) e->selectAll();
        else if (auto* c = qobject_cast<QComboBox*>(alvo); c && c->lineEdit()) c->lineEdit()->selectAll();
        else if (auto* s = qobject_cast<QAbstractSpinBox*>(alvo)) s->selectAll();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(alvo)) p->selectAll();
        else if (auto* t = qobject_cast<QTextEdit*>(alvo)) t->selectAll();
    } else if (auto* e = qobject_cast<QLineEdit*>(alvo)) {
        e->end(false);
    }
    for (QChar c : texto) digitaCaractere(alvo, c);
    processa();
}

void Tela::tecla(int tecla, Qt::KeyboardModifiers mod)
{
    ativa(m_janela);
    QWidget* alvo = QApplication::focusWidget();
    // With no focus in this window, the key goes to the window itself, so keys such as Esc still
    // reach a dialog.
    if (!alvo || alvo->window() != m_janela->window()) alvo = m_janela;
    QTest::keyClick(alvo, Qt::Key(tecla), mod);
    processa();
}

void Tela::clica(const QString& nome)
{
    QWidget* w = widget(nome);
    if (!w->isVisible()) falha(QStringLiteral("\"%1\" não está visível").arg(nome));
    if (!w->isEnabled()) falha(QStringLiteral("\"%1\" está desabilitado").arg(nome));
    ativa(m_janela);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, pontoDoClique(w));
    processa();
}

void Tela::clicaDireito(const QString& nome)
{
    QWidget* w = widget(nome);
    if (!w->isVisible()) falha(QStringLiteral("\"%1\" não está visível").arg(nome));
    ativa(m_janela);
    const QPoint p = w->rect().center();
    // The event is sent directly to the widget, with no mouse press, and sendEvent returns only
    // when its handler has finished.
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &e);
    processa();
}

// Searches the visible tab bars and clicks the first visible tab whose title matches once "&" and
// outer spaces are removed. The titles passed on the way are kept for the failure message.
void Tela::abreAba(const QString& titulo)
{
    auto limpo = [](QString t) { return t.remove(QLatin1Char('&')).trimmed(); };
    QStringList vistas;
    for (QTabBar* barra : m_janela->findChildren<QTabBar*>()) {
        if (!barra->isVisible()) continue;
        for (int i = 0; i < barra->count(); ++i) {
            if (!barra->isTabVisible(i)) continue;
            vistas << limpo(barra->tabText(i));
            if (vistas.last() != limpo(titulo)) continue;
            ativa(m_janela);
            QTest::mouseClick(barra, Qt::LeftButton, Qt::NoModifier, barra->tabRect(i).center());
            processa();
            return;
        }
    }
    falha(QStringLiteral("nenhuma aba visível \"%1\" (abas: %2)").arg(titulo, vistas.join(QLatin1String(", "))));
}

void Tela::escolhe(const QString& nome, const QString& item)
{
    auto* c = widget<QComboBox>(nome);
    if (!c) falha(QStringLiteral("\"%1\" não é uma caixa de escolha").arg(nome));
    const int i = c->findText(item);
    if (i < 0) falha(QStringLiteral("\"%1\" não tem o item \"%2\" (itens: %3)").arg(nome, item, itens(nome).join(QLatin1String(", "))));
    foca(nome);
    c->setCurrentIndex(i);
    // setCurrentIndex does not emit the signals that report a user's choice, so they are emitted
    // here. They go out even when the item was already the current one, as when a user picks it
    // again.
    emit c->activated(i);
    emit c->textActivated(c->itemText(i));
    processa();
}

// The click must change the box: a window that refuses and clears it again is driven with clica.
void Tela::marca(const QString& nome, bool marcado)
{
    auto* c = widget<QAbstractButton>(nome);
    if (!c || !c->isCheckable()) falha(QStringLiteral("\"%1\" não é uma caixa de marcar").arg(nome));
    if (c->isChecked() == marcado) return;
    // The click may close the window and processa() may delete it, so the box is checked
    // afterwards only if it still exists.
    QPointer<QAbstractButton> caixa(c);
    clica(nome);
    if (caixa && caixa->isChecked() != marcado)
        falha(QStringLiteral("\"%1\" continuou %2 depois do clique").arg(nome, marcado ? QStringLiteral("desmarcada") : QStringLiteral("marcada")));
}

QString Tela::texto(const QString& nome) const
{
    QWidget* w = widget(nome);
    // displayText gives what is on screen, so a password field answers with its mask characters.
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->displayText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return semE(b->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
    falha(QStringLiteral("\"%1\" (%2) não mostra texto").arg(nome, QString::fromLatin1(w->metaObject()->className())));
}

QStringList Tela::itens(const QString& nome) const
{
    QWidget* w = widget(nome);
    QStringList l;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
        for (int i = 0; i < v->model()->rowCount(); ++i) l << v->model()->index(i, 0).data().toString();
    } else {
        falha(QStringLiteral("\"%1\" não é uma lista").arg(nome));
    }
    return l;
}

bool Tela::habilitado(const QString& nome) const
{
    return widget(nome)->isEnabled();
}

bool Tela::visivel(const QString& nome) const
{
    return widget(nome)->isVisible();
}

QString Tela::focado() const
{
    QWidget* f = QApplication::focusWidget();
    if (!f || f->window() != m_janela->window()) return QString();
    // An editor inside a composite widget (a combo's line edit) answers for its owner.
    while (f->objectName().isEmpty() && f->parentWidget() && f->parentWidget() != m_janela) f = f->parentWidget();
    return f->objectName();
}

// A lazy model hands out its rows in batches. Fetching until none are left makes row counts and
// row numbers cover the whole result, and not just the part loaded for display.
QAbstractItemView* Tela::grade(const QString& nome) const
{
    auto* g = widget<QAbstractItemView>(nome);
    if (!g) falha(QStringLiteral("\"%1\" não é uma grade").arg(nome));
    while (g->model()->canFetchMore(QModelIndex())) g->model()->fetchMore(QModelIndex());
    return g;
}

QStringList Tela::titulos(const QString& nome) const
{
    QAbstractItemView* g = grade(nome);
    QStringList l;
    auto* t = qobject_cast<QTableView*>(g);
    QHeaderView* cab = t ? t->horizontalHeader() : nullptr;
    for (int v = 0; v < g->model()->columnCount(); ++v) {
        // Titles come in the order seen on screen: if the third of columns A, B, C was dragged to
        // the front, the result is C, A, B. Views other than tables use the model's order.
        const int c = cab ? cab->logicalIndex(v) : v;
        if (cab && (cab->isSectionHidden(c) || cab->sectionSize(c) == 0)) continue;
        l << g->model()->headerData(c, Qt::Horizontal).toString();
    }
    return l;
}

// Puts the grid's name before each title, as in "grid: title", the form TitulosCrus takes apart.
// Columns come in model order, and hidden grids are included.
QStringList Tela::titulosDasGrades() const
{
    QStringList l;
    for (QTableView* g : m_janela->findChildren<QTableView*>()) {
        if (!g->model()) continue;
        QHeaderView* cab = g->horizontalHeader();
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (cab->isSectionHidden(c) || cab->sectionSize(c) == 0) continue;
            l << g->objectName() + QStringLiteral(": ") + g->model()->headerData(c, Qt::Horizontal).toString();
        }
    }
    return l;
}

// Returns the model's column number, not the position on screen, so hidden and moved columns are
// found too. The first equal title wins.
int Tela::colunaDoTitulo(QAbstractItemView* g, const QString& titulo) const
{
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->model()->headerData(c, Qt::Horizontal).toString() == titulo) return c;
    QStringList l;
    for (int c = 0; c < g->model()->columnCount(); ++c) l << g->model()->headerData(c, Qt::Horizontal).toString();
    falha(QStringLiteral("A grade %1 não tem a coluna \"%2\" (colunas: %3)").arg(g->objectName(), titulo, l.join(QLatin1String(", "))));
}

int Tela::linhas(const QString& nome) const
{
    return grade(nome)->model()->rowCount();
}

QString Tela::celula(const QString& nome, int linha, const QString& titulo) const
{
    QAbstractItemView* g = grade(nome);
    const QModelIndex i = g->model()->index(linha, colunaDoTitulo(g, titulo));
    if (!i.isValid()) falha(QStringLiteral("A grade %1 não tem a linha %2").arg(nome).arg(linha));
    const QVariant valor = i.data(Qt::DisplayRole);
    // The delegate may format the value, for example by locale, so its text is what the user reads
    // in the cell.
    if (auto* d = qobject_cast<QStyledItemDelegate*>(g->itemDelegateForIndex(i))) return d->displayText(valor, g->locale());
    return valor.toString();
}

// An empty grid gives an empty list without looking the title up.
QStringList Tela::coluna(const QString& nome, const QString& titulo) const
{
    QStringList l;
    const int n = linhas(nome);
    for (int i = 0; i < n; ++i) l << celula(nome, i, titulo);
    return l;
}

// Gives -1 when the grid has no current cell.
int Tela::linhaAtual(const QString& nome) const
{
    return grade(nome)->currentIndex().row();
}

void Tela::clicaCelula(const QString& nome, int linha, const QString& titulo, int cliques)
{
    QAbstractItemView* g = grade(nome);
    const QModelIndex i = g->model()->index(linha, colunaDoTitulo(g, titulo));
    if (!i.isValid()) falha(QStringLiteral("A grade %1 não tem a linha %2").arg(nome).arg(linha));
    ativa(m_janela);
    // A cell outside the visible area has no point to click, so it is scrolled into view before
    // its rectangle is read. Mouse events go to the viewport, where item views receive them.
    g->scrollTo(i);
    const QPoint ponto = g->visualRect(i).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, ponto);
    if (cliques > 1) QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, ponto);
    processa();
}

// Works on the current row, or on row 0 when there is none, and replaces the cell's content. No
// Enter or Tab is sent afterwards, so a caller that needs the edit confirmed by a key must send
// it.
void Tela::digitaNaCelula(const QString& nome, const QString& titulo, const QString& texto)
{
    QAbstractItemView* g = grade(nome);
    const int linha = g->currentIndex().isValid() ? g->currentIndex().row() : 0;
    const QModelIndex i = g->model()->index(linha, colunaDoTitulo(g, titulo));
    if (!i.isValid()) falha(QStringLiteral("A grade %1 não tem linha atual").arg(nome));
    ativa(m_janela);
    // A list cell opened by the window itself (a "pick" insert) shows its list: closing it leaves
    // the cell open.
    if (QWidget* lista = QApplication::activePopupWidget()) {
        lista->close();
        processa();
    }
    QWidget* foco = QApplication::focusWidget();
    // An editor already open on this very cell is reused; any other state moves to the cell and
    // opens it with F2.
    const bool aberto = foco && g->viewport()->isAncestorOf(foco) && g->currentIndex() == i;
    if (!aberto) {
        g->setFocus(Qt::MouseFocusReason);
        g->setCurrentIndex(i);
        QTest::keyClick(g, Qt::Key_F2);
        processa();
    }
    // A list cell may open with its list shown: the list is closed, the cell stays open.
    if (QWidget* lista = QApplication::activePopupWidget()) {
        lista->close();
        processa();
    }
    QWidget* editor = QApplication::focusWidget();
    if (!editor || editor == g || !g->viewport()->isAncestorOf(editor))
        falha(QStringLiteral("A célula \"%1\" da grade %2 não abriu para edição").arg(titulo, nome));
    if (auto* c = qobject_cast<QComboBox*>(editor); c && !c->isEditable()) {
        const int k = c->findText(texto);
        if (k < 0) {
            QStringList l;
            for (int j = 0; j < c->count(); ++j) l << c->itemText(j);
            falha(QStringLiteral("A lista da célula \"%1\" não tem \"%2\" (itens: %3)").arg(titulo, texto, l.join(QLatin1String(", "))));
        }
        c->setCurrentIndex(k);
        emit c->activated(k);
    } else {
        if (auto* e = qobject_cast<QLineEdit*>(editor)) e->selectAll();
        for (QChar c : texto) digitaCaractere(editor, c);
    }
    processa();
}

void Tela::processa()
{
    QCoreApplication::processEvents();
    // processEvents alone may leave deleteLater objects alive, so their deletion is forced here.
    // The second round handles the events those deletions cause.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Wraps the steps in a function that shows the given dialog, runs them on it and returns its
// result code. Steps that neither accept nor reject a new dialog leave that code at 0, the same as
// Rejected.
std::function<int(QDialog&)> Tela::roteiro(std::function<void(Tela&)> passos)
{
    return [passos = std::move(passos)](QDialog& janela) {
        Tela t(&janela);
        passos(t);
        return janela.result();
    };
}

QStringList TitulosCrus(const QStringList& titulos, const QStringList& colunasDoBanco, const QStringList& permitidos)
{
    QStringList crus;
    for (const QString& t : titulos) {
        const QString titulo = t.section(QStringLiteral(": "), -1);   // "grid: title" or the title
        // Only an exact match with a database column counts: with column DESCRICAO, "itens:
        // DESCRICAO" is returned whole, prefix included, while "Descrição" passes.
        if (colunasDoBanco.contains(titulo) && !permitidos.contains(titulo) && !SiglasPermitidas().contains(titulo)) crus << t;
    }
    return crus;
}

// Abbreviations that are accepted as titles even when a database column has the same name. The
// list is built on the first call and shared afterwards.
const QStringList& SiglasPermitidas()
{
    static const QStringList s = {QStringLiteral("DDD"), QStringLiteral("CEP"), QStringLiteral("UF"), QStringLiteral("CST"),
                                  QStringLiteral("IPI"), QStringLiteral("NCM"), QStringLiteral("CFOP"), QStringLiteral("CEST"),
                                  QStringLiteral("GTIN"), QStringLiteral("EAN"), QStringLiteral("ICMS"), QStringLiteral("PIS"),
                                  QStringLiteral("COFINS"), QStringLiteral("CNPJ"), QStringLiteral("CPF"), QStringLiteral("RG")};
    return s;
}
