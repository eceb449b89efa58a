// The front-end exchange installed when the program starts: where the registers, the stock
// adjustment and the invoice hand a customer or a product to the outside front ends, and the
// exchange and Z-reduction windows in the main menu.
#include "fiscal/frente/ExportacaoFrente.h"
#include "fiscal/frente/formEstoqueECF.h"
#include "fiscal/frente/formEstoqueReducao.h"
#include "fiscal/frente/formEstoqueReprocessaECF.h"
#include "framework/Parametros.h"
#include "framework/geFuncoes.h"

#include <QTimer>
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/formCliForCad.h"
#include "stock/RotinasEstoque.h"
#include "stock/formEstoqueMercadoria.h"

namespace {

const bool instalados = [] {
    TformCliForCad::ExportaFrenteLoja = ExportacaoFrente::ExportaClienteFrente;
    TformEstoqueMercadoria::ExportaFrenteLoja = ExportacaoFrente::ExportaProdutoFrente;
    AtualizaMercadoriaFrenteLoja = ExportacaoFrente::AtualizaMercadoriaAposAcerto;
    AtualizaMercadoriaNotaFrenteLoja = ExportacaoFrente::AtualizaMercadoriaAposNota;
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Comunicação ECF")},
                             QStringLiteral("Módulo ECF"), QStringLiteral("Comunicação ECF"),
                             [] { AbreFormModal<TformEstoqueECF>(formPrincipal); }, {}, {}, QStringLiteral("ComunicaoECF1")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Redução &Z")},
                             QStringLiteral("Módulo ECF"), QStringLiteral("Redução Z"),
                             [] { AbreFormModal<TformEstoqueReducao>(formPrincipal); }, {}, {}, QStringLiteral("ReducaoZ1")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Reprocessamento ECF")}, QStringLiteral("Estoque"),
                             QStringLiteral("Reprocessamento ECF"), [] { AbreFormModal<TformEstoqueReprocessaECF>(formPrincipal); }, {},
                             {}, QStringLiteral("ReprocessamentoECF1")});
    // The capture timer: on the computer named by EC_TERMINAL_CF_AUTO, a pass every 6 seconds,
    // the timer stopped while the pass runs.
    TformPrincipal::RegistraAcaoInicial([](TformPrincipal& principal) {
        const QString terminal = PegaParametro(QStringLiteral("EC_TERMINAL_CF_AUTO")).Texto().trimmed();
        if (terminal.isEmpty() || !NomeComputador().toUpper().contains(terminal.toUpper())) return;
        auto* timer = new QTimer(&principal);
        timer->setObjectName(QStringLiteral("TimerCFauto"));
        timer->setInterval(6000);
        QObject::connect(timer, &QTimer::timeout, &principal, [timer, &principal] {
            timer->stop();
            PassadaDeCaptura(&principal);
            timer->start();
        });
        timer->start();
    });
    return true;
}();

} // namespace
