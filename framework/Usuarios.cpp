#include "framework/Usuarios.h"

#include "framework/Senha.h"
#include "framework/Sessao.h"
#include "framework/TentativasAcesso.h"
#include "framework/dmSYS.h"
#include "platform/data/Conflito.h"
#include "platform/data/FimTransacao.h"

#include <QSqlQuery>
#include <stdexcept>
#include <utility>

namespace {

// The database's salt for identification keys, created by the first workstation that needs it.
QByteArray salIdentificacao()
{
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SAL_IDENTIFICACAO FROM USR_SEGURANCA WHERE ID = 1"));
        if (q.next()) return QByteArray::fromBase64(q.value(0).toString().toLatin1());
        const QByteArray sal = NovoSal(32);
        try {
            dmSYS->Executa(QStringLiteral("INSERT INTO USR_SEGURANCA (ID, SAL_IDENTIFICACAO) VALUES (1, ?)"),
                           {QString::fromLatin1(sal.toBase64())});
        } catch (const std::exception&) {
            // another workstation created it first: read theirs
        }
    }
    throw std::runtime_error("Não foi possível ler o sal de identificação de senhas.");
}

// Rewrites a stored password in today's form after a successful check (a hash of fewer iterations,
// a user without an identification key). The first prompts after an upgrade do it on several
// workstations for the same user at once: one rewrite is as good as another, so a conflict leaves
// the other's; inside a transaction it is done once that commits, never holding the user's row.
void atualizaSenhaGuardada(int id, const QString& senha)
{
    FimTransacao::aoTerminar(dmSYS->SQLConn, dmSYS, [id, senha](bool confirmada) {
        if (!confirmada) return;
        try {
            GravaSenhaUsuario(id, senha);
        } catch (const std::runtime_error& e) {
            if (!ConflitoDeGravacao(e)) throw;
        }
    });
}

} // namespace

void GravaSenhaUsuario(int id, const QString& senha)
{
    dmSYS->Executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET SENHA = ?, SENHA_IDENTIFICACAO = ? WHERE ID_FUNCIONARIO = ?"),
                   {CodificaSenha(senha), ChaveIdentificacaoSenha(senha, salIdentificacao()), id});
}

std::optional<UsuarioAutenticado> AutenticaUsuario(const QString& apelido, const QString& senha)
{
    if (TentativasAcesso::EsperaRestante(apelido) > 0) return std::nullopt;
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT F.ID_FUNCIONARIO, F.APELIDO, F.NOME, F.CODPERFIL, P.NOME, F.SENHA, F.SENHA_IDENTIFICACAO "
                       "FROM USR_FUNCIONARIO F LEFT JOIN USR_PERFIL P ON P.CODPERFIL = F.CODPERFIL "
                       "WHERE UPPER(F.APELIDO) = ? AND F.USUARIO = 'S' AND F.DTDEMISSAO IS NULL"),
        {apelido.trimmed().toUpper()});
    if (!q.next() || !ConfereSenha(senha, q.value(5).toString())) {
        TentativasAcesso::RegistraFalha(apelido);
        return std::nullopt;
    }
    const UsuarioAutenticado u{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                               q.value(4).toString()};
    const bool atualizar = SenhaDesatualizada(q.value(5).toString()) || q.value(6).isNull();
    q = QSqlQuery();
    TentativasAcesso::Limpa(apelido);
    if (atualizar) atualizaSenhaGuardada(u.id, senha);
    return u;
}

QString LoginSomenteSenha() { return QStringLiteral("*SENHA*"); }

int IdentificaUsuarioPorSenha(const QString& senha)
{
    if (senha.isEmpty() || TentativasAcesso::EsperaRestante(LoginSomenteSenha()) > 0) return 0;
    const QString filtro = QStringLiteral(" AND DTDEMISSAO IS NULL AND USUARIO = 'S' AND SENHA IS NOT NULL");
    // The key is the password derived at the full work factor: a match is the proof, and the
    // stored hash is not derived a second time (that doubled the wait of every password box).
    const QString chave = ChaveIdentificacaoSenha(senha, salIdentificacao());
    const auto porChave = [&] {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_FUNCIONARIO FROM USR_FUNCIONARIO WHERE SENHA_IDENTIFICACAO = ?") + filtro,
                                     {chave});
        return q.next() ? q.value(0).toInt() : 0;
    };
    int achado = porChave();
    bool atualizar = false;
    if (!achado) {
        // passwords stored before identification keys existed: tested one by one, then given their key
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, SENHA FROM USR_FUNCIONARIO WHERE SENHA_IDENTIFICACAO IS NULL") + filtro);
        while (!achado && q.next())
            if (ConfereSenha(senha, q.value(1).toString())) achado = q.value(0).toInt();
        atualizar = achado != 0;
        // Given its key by another workstation between the two reads: found by it now.
        if (!achado) achado = porChave();
    }
    if (!achado) {
        TentativasAcesso::RegistraFalha(LoginSomenteSenha());
        return 0;
    }
    TentativasAcesso::Limpa(LoginSomenteSenha());
    if (atualizar) atualizaSenhaGuardada(achado, senha);
    return achado;
}

void IniciaSessao(const UsuarioAutenticado& u)
{
    Sessao& s = sessao();
    s.IdUsuario = u.id;
    s.ApelidoUsuario = u.apelido;
    s.NomeUsuario = u.nome;
    s.CodPerfil = u.perfil;
    s.PerfilUsuario = u.nomePerfil;
}

bool NenhumUsuarioCadastrado()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM USR_FUNCIONARIO WHERE USUARIO = 'S'"));
    return !q.next();
}

QString ValidaSenhaNova(const QString& senha)
{
    if (senha.trimmed().isEmpty()) return QStringLiteral("Informe a senha do usuário!");
    return QString();
}

int GravaUsuario(int id, const QString& apelido, const QString& nome, int perfil, const QString& senha, bool ativo)
{
    const QString login = apelido.trimmed().toUpper();
    if (login.isEmpty()) throw std::runtime_error("Informe o usuário (apelido de acesso)!");
    if (login.size() > 20) throw std::runtime_error("O usuário deve ter no máximo 20 caracteres!");
    if (nome.trimmed().isEmpty()) throw std::runtime_error("Informe o nome do usuário!");
    if (id == 0 && senha.isEmpty()) throw std::runtime_error("Informe a senha do usuário!");
    if (!senha.isEmpty()) {
        const QString problema = ValidaSenhaNova(senha);
        if (!problema.isEmpty()) throw std::runtime_error(problema.toStdString());
    }
    QSqlQuery dup = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO FROM USR_FUNCIONARIO WHERE UPPER(APELIDO) = ? "
                                                  "AND ID_FUNCIONARIO <> ?"),
                                   {login, id});
    if (dup.next()) throw std::runtime_error("Já existe um usuário com este nome de acesso!");
    const QVariant demissao = ativo ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(DataServidor());
    if (id == 0) {
        id = dmSYS->NovoCodigo(QStringLiteral("ID_FUNCIONARIO"));
        dmSYS->Executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO, CODPERFIL, USUARIO, "
                                      "DTADMISSAO, DTDEMISSAO) VALUES (?, ?, ?, ?, 'S', CURRENT_DATE, ?)"),
                       {id, nome.trimmed(), login, perfil, demissao});
        GravaSenhaUsuario(id, senha);
    } else {
        dmSYS->Executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET NOME = ?, APELIDO = ?, CODPERFIL = ?, USUARIO = 'S', "
                                      "DTDEMISSAO = ? WHERE ID_FUNCIONARIO = ?"),
                       {nome.trimmed(), login, perfil, demissao, id});
        if (!senha.isEmpty()) GravaSenhaUsuario(id, senha);
    }
    return id;
}

namespace {

// Buttons of the windows whose operation is stamped with the employee who authorised it, and the
// cash book's menu, whose accounts are those of the employee who typed the password.
struct ItemComSenha {
    const char* formulario;
    const char* ancestral;
    const char* item;
};
const ItemComSenha ItensComSenha[] = {
    {"formVendaCadastro", "BOTAO", "Faturar Nota"},
    {"formVendaCadastro", "BOTAO", "Efetuar Desconto na Nota"},
    {"formContaCadastro", "BOTAO", "Quitar contas selecionadas"},
    {"formContaCadastro", "BOTAO", "Desquitar contas selecionadas"},
    {"formEstoqueMercadoria", "BOTAO", "Acerto de Estoque"},
    {"formEstoqueBusca", "BOTAO", "Acerto de Estoque"},
    {"formPrincipal", "Caixa", "Movimento de Caixa"},
};

} // namespace

int CriaPrimeiroAdministrador(const QString& apelido, const QString& nome, const QString& senha)
{
    if (!NenhumUsuarioCadastrado()) throw std::runtime_error("O administrador já foi cadastrado.");
    QSqlDatabase& db = dmSYS->SQLConn;
    if (!db.transaction()) throw std::runtime_error("Não foi possível iniciar a gravação.");
    try {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPERFIL FROM USR_PERFIL WHERE UPPER(NOME) = 'ADMINISTRADOR'"));
        int perfil = 0;
        if (q.next()) {
            perfil = q.value(0).toInt();
        } else {
            perfil = dmSYS->NovoCodigo(QStringLiteral("CODPERFIL"));
            dmSYS->Executa(
                QStringLiteral("INSERT INTO USR_PERFIL (CODPERFIL, NOME, DESCONTOMAXIMO) VALUES (?, 'ADMINISTRADOR', 100)"), {perfil});
            // The items that need to know who is working refuse to run without a password: they
            // start set to "Pedir Senha" (status 2), so the administrator works with them from
            // the first day.
            for (const ItemComSenha& i : ItensComSenha)
                dmSYS->Executa(QStringLiteral("INSERT INTO USR_ACESSO (ID_ACESSO, CODPERFIL, FORMULARIO, ANCESTRAL, OPCAO, STATUS) "
                                              "VALUES (?, ?, ?, ?, ?, 2)"),
                               {dmSYS->NovoCodigo(QStringLiteral("ID_ACESSO")), perfil, QLatin1String(i.formulario), QLatin1String(i.ancestral),
                                QString::fromUtf8(i.item)});
        }
        q = QSqlQuery();
        const int id = GravaUsuario(0, apelido, nome.trimmed().isEmpty() ? apelido : nome, perfil, senha, true);
        if (!db.commit()) throw std::runtime_error("Não foi possível gravar o administrador.");
        return id;
    } catch (...) {
        db.rollback();
        throw;
    }
}
