/*
 * Keeps small values on widgets, runs user actions behind one exception barrier and makes Enter
 * move the focus. Failed actions and bad values in data-aware editors both end in
 * Dialogos::MostraErro, so a scripted provider sees them too.
 */
#include "platform/ui/Componentes.h"

#include "platform/core/Abort.h"
#include "platform/data/Editores.h"
#include "platform/data/ErroDados.h"
#include "platform/ui/Dialogos.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

namespace {

// A bad value confirmed by leaving a data-aware editor is shown in the error box.
const bool g_avisoEditores = [] {
    // Runs during static initialisation, so no window has to register the handler.
    LigacaoCampo::defineAvisoErro([](const QString& m) { Dialogos::MostraErro(m); });
    return true;
}();

} // namespace

int Tag(const QObject* componente) { return componente ? componente->property("Tag").toInt() : 0; }

void SetTag(QObject* componente, int tag)
{
    if (componente) componente->setProperty("Tag", tag);
}

QString Hint(const QWidget* componente) { return componente ? componente->toolTip() : QString(); }

void SetHint(QWidget* componente, const QString& hint)
{
    if (componente) componente->setToolTip(hint);
}

// The order of the catch clauses matters: PromptInesperado derives from std::logic_error and would
// end in the error box if std::exception came first. An empty `acao` throws
// std::bad_function_call, which is shown like other errors.
bool ExecutaAcao(const std::function<void()>& acao)
{
    (void)g_avisoEditores;
    try {
        acao();
        return true;
    } catch (const EAbort&) {
    } catch (const ErroDados& e) {
        Dialogos::MostraErro(e.mensagem());
    } catch (const Dialogos::PromptInesperado&) {
        throw;   // a scripted test met an unexpected prompt: let the test see it
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
    }
    return false;
}

namespace {
// Its parent is the window passed to EnterComoTab, and eventFilter relies on that. Returning true
// consumes the key; false lets the widget handle it.
class FiltroEnter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || k->modifiers() != Qt::NoModifier) return false;
        auto* w = qobject_cast<QWidget*>(alvo);
        // Buttons are pressed by Enter, plain text editors break the line with it and item views
        // have their own use for it.
        if (!w || w->property("enterProprio").toBool() || qobject_cast<QAbstractButton*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w)) return false;
        auto* janela = qobject_cast<QWidget*>(parent());
        if (!janela || w->window() != janela) return false;
        // The next control Tab would reach; editors confirm what was typed when they lose the focus.
        for (QWidget* p = w->nextInFocusChain(); p && p != w; p = p->nextInFocusChain())
            if ((p->focusPolicy() & Qt::TabFocus) && p->isVisibleTo(janela) && p->isEnabled() && p->window() == janela) {
                // The Tab reason makes a line edit select its text, as a real Tab does.
                p->setFocus(Qt::TabFocusReason);
                return true;
            }
        // The focus chain is circular, so the search ends back at `w`. Enter is consumed even when
        // no other control qualifies.
        return true;
    }
};
} // namespace

void EnterComoTab(QWidget* janela)
{
    for (auto* b : janela->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* filtro = new FiltroEnter(janela);
    // Covers only the widgets that exist now, so call this after the window is built.
    for (auto* w : janela->findChildren<QWidget*>()) w->installEventFilter(filtro);
}
