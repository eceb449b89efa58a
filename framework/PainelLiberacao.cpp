/*
 * Keeps a warning button on the main window in step with a check that other code installs.
 * Verifica and Abre return references to static function slots, which the installer fills by
 * assignment; the check must be there before Inicia, or no timer starts. Cria builds the hidden
 * button with the timer as its child, Inicia sets the interval and starts it, and each tick runs
 * confere. Inicia and Esconde find the button again by its object name.
 */
#include "framework/PainelLiberacao.h"

#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/formPrincipal.h"
#include "platform/core/Espera.h"
#include "platform/windows/Caminhos.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace PainelLiberacao {

std::function<bool()>& Verifica()
{
    static std::function<bool()> f;
    return f;
}

std::function<void()>& Abre()
{
    static std::function<void()> f;
    return f;
}

namespace {

QPushButton* painel(QWidget* janela) { return janela ? janela->findChild<QPushButton*>(QStringLiteral("pnLiberar")) : nullptr; }

// One check: the panel shown while a request waits, with the notice sound when it appears and then
// every VE_TEMPO_ANALISE checks while it stays.
void confere(QPushButton* p)
{
    if (!Verifica()) return;
    const bool pendente = Verifica()();
    const bool jaMostrado = p->isVisible();
    p->setVisible(pendente);
    // The count of silent checks lives in a property of the button; one not set yet reads as 0.
    int checagens = p->property("checagens").toInt();
    if (!pendente) {
        p->setProperty("checagens", 0);
        return;
    }
    // At least 1, so an empty or zero parameter means a sound on every check.
    const int cada = qMax(1, PegaParametro(QStringLiteral("VE_TEMPO_ANALISE")).Inteiro());
    // With a setting of 4, the checks after a sound count 1, 2 and 3 and return; the fourth falls
    // through, resets the count and sounds again.
    if (jaMostrado && ++checagens < cada) {
        p->setProperty("checagens", checagens);
        return;
    }
    p->setProperty("checagens", 0);
    const QString som = PegaParametro(QStringLiteral("VE_SOM_NOTIFICACAO")).Texto().trimmed();
    if (!som.isEmpty() && QFileInfo::exists(Caminhos::mapeia(som))) QApplication::beep();
}

} // namespace

QWidget* Cria(QWidget* janela)
{
    auto* p = new QPushButton(QStringLiteral("ANÁLISE PENDENTE"), janela);
    p->setObjectName(QStringLiteral("pnLiberar"));
    p->setAutoDefault(false);
    p->setStyleSheet(QStringLiteral("QPushButton { background: #c00000; color: white; font: bold 16pt; padding: 12px; }"));
    p->hide();
    QObject::connect(p, &QPushButton::clicked, p, [] {
        if (Abre()) Abre()();
    });
    auto* t = new QTimer(p);
    t->setObjectName(QStringLiteral("Timer1"));
    QObject::connect(t, &QTimer::timeout, p, [p] { confere(p); });
    return p;
}

void Inicia(QWidget* janela)
{
    QPushButton* p = painel(janela);
    if (!p || !Verifica()) return;
    auto* t = p->findChild<QTimer*>(QStringLiteral("Timer1"));
    const bool analista = PegaParametro(QStringLiteral("VE_PERFIL_LIB")).Igual(sessao().CodPerfil);
    const int minutos = PegaParametro(QStringLiteral("VE_TEMPO_LIB")).Inteiro();
    // For the analyst profile, 2 minutes become 120000 ms; zero or empty falls back to 15000.
    t->setInterval(Espera::intervalo(analista && minutos > 0 ? minutos * 60000 : 15000));
    t->start();
}

void Esconde()
{
    if (QPushButton* p = painel(formPrincipal)) p->hide();
}

} // namespace PainelLiberacao
