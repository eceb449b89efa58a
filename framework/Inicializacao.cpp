#include "framework/Inicializacao.h"

#include "framework/LocalizacaoBanco.h"
#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"

#include <QApplication>

namespace Inicializacao {

bool ConectaBancoDeDados(TdmSYS& sys)
{
    try {
        std::optional<LocalizacaoBanco> local = LocalizacaoBanco::localiza();
        if (local) {
            LocalBanco lb = LocalBanco::interpreta(local->caminho);
            sys.Conecta(lb, CredenciaisPara(lb, local->senha));
            return true;
        }
    } catch (const std::exception&) {
    }
    Dialogos::MostraErro(MensagemCaminhoBanco());
    return false;
}

int executa(QApplication& app)
{
    app.setApplicationName(QStringLiteral("Balcora"));
    auto* sys = new TdmSYS(&app);
    if (!ConectaBancoDeDados(*sys)) return 1;
    return app.exec();
}

} // namespace Inicializacao
