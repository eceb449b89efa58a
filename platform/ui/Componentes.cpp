#include "platform/ui/Componentes.h"

#include "platform/core/Abort.h"
#include "platform/data/Editores.h"
#include "platform/data/ErroDados.h"
#include "platform/ui/Dialogos.h"

#include <QVariant>
#include <QWidget>

namespace {

// A bad value confirmed by leaving a data-aware editor is shown in the error box.
const bool g_avisoEditores = [] {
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
