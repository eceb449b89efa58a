/*
 * Shows the start-up window and lets other code move it on through AtualizaSplash without holding
 * a pointer to it. The constructor records the window in g_splash and the destructor clears it, so
 * calls made outside its life do nothing.
 */
#include "framework/formSplash.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
TformSplash* g_splash = nullptr;
}

TformSplash::TformSplash(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("formSplash"));
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Balcora"), this);
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() * 3);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);
    lblMensagem = new QLabel(this);
    lblMensagem->setAlignment(Qt::AlignCenter);
    pbProgresso = new QProgressBar(this);
    pbProgresso->setRange(0, 40);
    pbProgresso->setTextVisible(false);
    layout->addWidget(titulo);
    layout->addWidget(lblMensagem);
    layout->addWidget(pbProgresso);
    resize(420, 180);
    g_splash = this;
}

TformSplash::~TformSplash()
{
    // A splash built later may have taken the pointer, and then keeps it.
    if (g_splash == this) g_splash = nullptr;
}

void AtualizaSplash(const QString& texto)
{
    if (!g_splash) return;
    g_splash->lblMensagem->setText(texto);
    // At 40 the gauge stays put; later calls change just the text.
    g_splash->pbProgresso->setValue(std::min(g_splash->pbProgresso->value() + 1, g_splash->pbProgresso->maximum()));
    QApplication::processEvents();
}
