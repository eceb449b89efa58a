#include "stock/FuncionarioDoMenu.h"

#include "framework/Sessao.h"
#include "platform/ui/Dialogos.h"

int FuncionarioDoMenu(const QString& aviso)
{
    const int tag = sessao().TagFuncionario;
    if (tag == UsuarioMestre) {
        Dialogos::Mensagem(aviso);
        return 0;
    }
    return tag > 0 ? tag : 0;
}
