/*
 * Turns the session's employee tag into a result callers can test: positive for an employee,
 * otherwise 0.
 */
#include "stock/FuncionarioDoMenu.h"

#include "framework/AcessoBotoes.h"
#include "framework/Sessao.h"
#include "platform/ui/Dialogos.h"

int FuncionarioDoMenu(const QString& aviso)
{
    const int tag = sessao().TagFuncionario;
    if (tag == UsuarioMestre) {
        Dialogos::Mensagem(aviso + ComoConfigurarMenuPedirSenha());
        return 0;
    }
    return tag > 0 ? tag : 0;
}
