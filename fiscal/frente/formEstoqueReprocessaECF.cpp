/*
 * Captures front-end coupons with a progress panel and reprocesses the cancellations of a period.
 * The window's button runs a capture pass, has CapturaFrente mark the cancellations between the
 * two dates, and runs a second pass to pick up what was marked. The pass is a free function, so it
 * can also be run without this window.
 */
#include "fiscal/frente/formEstoqueReprocessaECF.h"

#include "fiscal/frente/CapturaFrente.h"
#include "fiscal/frente/ImportacaoFrente.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasMercadoria.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The panel lives on the stack and is shown without exec(), so the pass runs in this call and the
// panel disappears on return.
void PassadaDeCaptura(QWidget* pai)
{
    QDialog painel(pai);
    painel.setObjectName(QStringLiteral("formVendaCapturaCFAuto"));
    painel.setWindowTitle(QStringLiteral("Captura Cupom Fiscal"));
    auto* rotulo = new QLabel(QStringLiteral("Capturando Cupom Fiscal..."), &painel);
    rotulo->setObjectName(QStringLiteral("pnCaptura"));
    rotulo->setMinimumWidth(360);
    rotulo->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(&painel))->addWidget(rotulo);
    painel.show();
    // Lets the panel paint before the long work starts. User input is held back, so no click can
    // start another action in the middle of a pass.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        CapturaFrente::Passada([rotulo](const QString& l) {
            rotulo->setText(l);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const ImportacaoFrente::Recusa& r) {
        // A refusal carries its own text for the user and is shown as it is; other errors go
        // through the database translation.
        Dialogos::MostraErro(r.mensagem());
    } catch (const std::exception& e) {
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
    }
    // Reached after a failed pass too, since both handlers fall through to it.
    AtualizaBuscaMercadoria();
}

TformEstoqueReprocessaECF::TformEstoqueReprocessaECF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueReprocessaECF"));
    setWindowTitle(QStringLiteral("Reprocessamento ECF"));
    auto* grupo = new QGroupBox(QStringLiteral("Verificar Notas Canceladas"), this);
    dtpDatai = new QDateEdit(DataServidor(), grupo);
    dtpDatai->setObjectName(QStringLiteral("dtpDatai"));
    dtpDataf = new QDateEdit(DataServidor(), grupo);
    dtpDataf->setObjectName(QStringLiteral("dtpDataf"));
    for (QDateEdit* d : {dtpDatai, dtpDataf}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    btnVerificar = new QPushButton(QStringLiteral("Verificar"), grupo);
    btnVerificar->setObjectName(QStringLiteral("btnVerificar"));
    btnVerificar->setAutoDefault(false);
    auto* l = new QHBoxLayout(grupo);
    l->addWidget(new QLabel(QStringLiteral("Data Inicial"), grupo));
    l->addWidget(dtpDatai);
    l->addWidget(new QLabel(QStringLiteral("Data Final"), grupo));
    l->addWidget(dtpDataf);
    l->addWidget(btnVerificar);
    (new QVBoxLayout(this))->addWidget(grupo);
    connect(btnVerificar, &QPushButton::clicked, this, &TformEstoqueReprocessaECF::btnVerificarClick);
}

// An error in the first pass is shown there and does not stop the marking. An error in the
// marking, or a count of zero, returns with the window open so that another period can be tried;
// otherwise the second pass runs and the window closes.
void TformEstoqueReprocessaECF::btnVerificarClick()
{
    PassadaDeCaptura(this);
    int marcados = 0;
    try {
        marcados = CapturaFrente::PreparaCancelamentos(dtpDatai->date(), dtpDataf->date());
    } catch (const std::exception& e) {
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
        return;
    }
    if (marcados <= 0) {
        Dialogos::Mensagem(QStringLiteral("Nenhum cancelamento encontrado no período!"));
        return;
    }
    Dialogos::Mensagem(QString::number(marcados) + QStringLiteral(" nota(s) preparada(s) para reprocessamento!"));
    PassadaDeCaptura(this);
    accept();
}
