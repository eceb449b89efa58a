// The quick sale's entry in the main menu ("Vendas" > "Orçamento Rápido"), and the quick sale
// opened at start for a profile that only sells (VE_SO_VENDA).
#include "sales/formVendaRapida.h"
#include "sales/formVendaRapida2.h"

#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QSqlQuery>

namespace {

bool perfilSoVenda()
{
    const int perfil = PegaParametro(QStringLiteral("VE_SO_VENDA")).Inteiro();
    return perfil > 0 && sessao().CodPerfil == perfil;
}

void abreOrcamentoRapido()
{
    // Stores that sell by product id and grade name use the counter sale with the credit desk.
    if (PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado()) {
        AbreFormModal<TformVendaRapida2>(formPrincipal);
        return;
    }
    sessao().TagFuncionario = 0;
    if (!TemAcesso(nullptr, QStringLiteral("formPrincipal"), QStringLiteral("Cadastros"), QStringLiteral("Orçamento Rápido"))) return;
    const int operador = sessao().TagFuncionario;
    if (operador == 0) return;
    if (operador == UsuarioMestre) {
        Dialogos::Mensagem(QStringLiteral("Esta opção tem que estar configurada\rpara \"Pedir Senha\", para que seja registrado o "
                                          "funcionário que\restá efetuando a operação!") +
                           ComoConfigurarMenuPedirSenha());
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM VW_CONTACAIXA WHERE ID_FUNCIONARIO = ?"), {operador});
    if (!q.next() || q.value(0).toInt() == 0) {
        Dialogos::Mensagem(QStringLiteral("Não há nenhuma Conta/Caixa liberada para esta Senha de Usuário!"));
        return;
    }
    const int modo = PerguntaModoVendaRapida();
    if (modo == 0) return;
    QSqlQuery a = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {operador});
    TformVendaRapida janela(formPrincipal);
    janela.SemNovaVenda = 0;
    janela.ModoInicial = modo;
    janela.IdOperador = operador;
    janela.TituloBase = QStringLiteral("Func: ") + (a.next() ? a.value(0).toString().trimmed() : QString());
    Dialogos::Modal(janela);
    // A profile that only sells ends the program with the quick sale.
    if (perfilSoVenda() && formPrincipal) formPrincipal->close();
}

const bool registrado = [] {
    TformPrincipal::RegistraAcaoInicial([](TformPrincipal&) {
        if (perfilSoVenda()) ExecutaAcao(abreOrcamentoRapido);
    });
    MenuPrincipal::Registra({{QStringLiteral("&Vendas"), QStringLiteral("&Orçamento Rápido")}, QString(), QString(), abreOrcamentoRapido,
                             {}, {}, QStringLiteral("OrcamentoRapidoClick")});
    return true;
}();

} // namespace
