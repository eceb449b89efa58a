/*
 * Decides whether a profile may use an item of a form, by the STATUS kept in USR_ACESSO, and asks
 * for an authorising password where that status calls for one. The rights checks read through
 * StatusAcesso; those that may prompt go on to autorizaPorSenha, which repeats prompt, wait and
 * identification until someone is identified or the prompt is cancelled. Besides its return value,
 * TemAcesso leaves the authoriser and the authorised discount in the session. PegaStatusAcesso
 * needs DefineFormularioAcesso called before it, while the other checks receive the form name.
 */
#include "framework/Acesso.h"

#include "framework/Senha.h"
#include "framework/Sessao.h"
#include "framework/TentativasAcesso.h"
#include "framework/Usuarios.h"
#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"

#include <QSqlQuery>

namespace {

QString g_formulario;
PromptSenha g_prompt;

std::optional<QString> pedeSenhaDigitada(const QString& titulo)
{
    if (g_prompt) return g_prompt(titulo);
    return Dialogos::InputBox(titulo, QStringLiteral("Senha:"), QString(), true);
}

// Gives 0 when the employee or the profile has no row, and also when DESCONTOMAXIMO is null.
double descontoMaximoDoPerfilDe(int idFuncionario)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT P.DESCONTOMAXIMO FROM USR_FUNCIONARIO F "
                                                "JOIN USR_PERFIL P ON P.CODPERFIL = F.CODPERFIL WHERE F.ID_FUNCIONARIO = ?"),
                                 {idFuncionario});
    return q.next() ? q.value(0).toDouble() : 0.0;
}

// False (after saying how long) while identification by password must wait after failures.
bool avisaEspera()
{
    const int segundos = TentativasAcesso::EsperaRestante(LoginSomenteSenha());
    if (segundos <= 0) return true;
    Dialogos::MostraAviso(TentativasAcesso::MensagemEspera(segundos));
    return false;
}

// Asks for an authorising password until an active user's password is typed, or the prompt is
// cancelled. Returns the authoriser's id, 0 when cancelled.
int autorizaPorSenha()
{
    for (;;) {
        std::optional<QString> senha = pedeSenhaDigitada(QStringLiteral("Senha de autorização"));
        if (!senha) return 0;
        // The wait is looked at after the prompt closes: a password typed during it is dropped
        // untested and the prompt opens again, so cancelling is the way out.
        if (!avisaEspera()) continue;
        const int id = IdentificaPorSenha(*senha);
        if (id == 0) {
            Dialogos::MostraAviso(QStringLiteral("Senha inválida!"));
            continue;
        }
        return id;
    }
}

} // namespace

void DefineFormularioAcesso(const QString& formulario) { g_formulario = formulario.trimmed().left(30); }

QString FormularioAcesso() { return g_formulario; }

void DefinePromptSenha(PromptSenha prompt) { g_prompt = std::move(prompt); }

int StatusAcesso(int perfil, const QString& formulario, const QString& grupo, const QString& item)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 STATUS FROM USR_ACESSO WHERE CODPERFIL = ? AND "
                                                "FORMULARIO = ? AND ANCESTRAL = ? AND OPCAO = ?"),
                                 {perfil, formulario.trimmed(), grupo.trimmed(), item.trimmed()});
    return q.next() ? q.value(0).toInt() : 0;
}

int PegaStatusAcesso(const QString& grupo, const QString& item)
{
    return StatusAcesso(sessao().CodPerfil, g_formulario, grupo, item);
}

bool TemAcesso(QObject*, const QString& formulario, const QString& grupo, const QString& item)
{
    Sessao& s = sessao();
    // Set before any return, so that the authoriser of an earlier check is not taken for this
    // one's.
    s.TagFuncionario = UsuarioMestre;
    if (item.trimmed().isEmpty()) return false;
    const int status = StatusAcesso(s.CodPerfil, formulario, grupo, item);
    if (status == 1) return false;
    if (status == 2 || status == 3) {
        s.TagFuncionario = 0;
        const int id = autorizaPorSenha();
        if (id == 0) return false;
        s.TagFuncionario = id;
        // The limit comes from the authoriser's profile, not the signed-in one: with a
        // DESCONTOMAXIMO of 15 there, the session holds 15.
        s.DescontoAutorizado = descontoMaximoDoPerfilDe(id);
        return true;
    }
    return true;
}

bool AcessoLiberado(QObject*, const QString& formulario, const QString& grupo, const QString& item)
{
    return StatusAcesso(sessao().CodPerfil, formulario, grupo, item) != 1;
}

int VerificaAcessoFuncionario(int perfil, const QString& formulario, const QString& grupo, const QString& item)
{
    // Unlike TemAcesso, this leaves the session as it was. Status 2 with the password of employee
    // 7 gives 7; status 0 gives the signed-in user, whatever `perfil` was passed.
    const int status = StatusAcesso(perfil, formulario, grupo, item);
    if (status == 1) return -1;
    if (status == 2 || status == 3) {
        const int id = autorizaPorSenha();
        return id == 0 ? -1 : id;
    }
    return sessao().IdUsuario;
}

int IdentificaPorSenha(const QString& senha) { return IdentificaUsuarioPorSenha(senha); }

bool UsuarioAdministrador(int idFuncionario)
{
    // Answered before the query, so the master user needs no row in USR_FUNCIONARIO.
    if (idFuncionario == UsuarioMestre) return true;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT 1 FROM USR_FUNCIONARIO F JOIN USR_PERFIL P ON P.CODPERFIL = F.CODPERFIL "
                                                "WHERE F.ID_FUNCIONARIO = ? AND UPPER(TRIM(P.NOME)) = 'ADMINISTRADOR'"),
                                 {idFuncionario});
    return q.next();
}

bool AutorizaAdministrador(const QString& acao)
{
    if (UsuarioAdministrador(sessao().IdUsuario)) return true;
    const int id = autorizaPorSenha();
    if (id == 0) return false;
    // A valid password of someone else ends the request with the notice; only unknown passwords
    // are asked again, inside autorizaPorSenha.
    if (UsuarioAdministrador(id)) return true;
    Dialogos::MostraAviso(QStringLiteral("Somente o administrador pode ") + acao + QLatin1Char('.'));
    return false;
}

int PedeSenha()
{
    std::optional<QString> senha = pedeSenhaDigitada(QStringLiteral("SOMENTE SENHA"));
    // One attempt only, with no loop. The cancel is tested first, so that cancelling does not
    // bring up the wait notice.
    if (!senha || !avisaEspera()) return 0;
    const int id = IdentificaPorSenha(*senha);
    // The master password counts as no match here, and TagFuncionario stays as it was.
    if (id == UsuarioMestre) return 0;
    if (id > 0) sessao().TagFuncionario = id;
    return id;
}
