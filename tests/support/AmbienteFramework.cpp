#include "tests/support/AmbienteFramework.h"

#include "framework/Senha.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Registro.h"

#include <QFile>

AmbienteFramework::AmbienteFramework(BancoTeste::Modo modo) : banco(modo)
{
    Caminhos::definePastaPrograma(pastaPrograma.path());
    Caminhos::defineRaizDados(pastaPrograma.path() + QStringLiteral("/raiz"));
    Registro::defineArquivo(pastaPrograma.path() + QStringLiteral("/registro.ini"));
    sys.UsaConexao(banco.db());
    sessao() = Sessao();
}

AmbienteFramework::~AmbienteFramework()
{
    Caminhos::definePastaPrograma(QString());
    Caminhos::defineRaizDados(QString());
    Registro::defineArquivo(QString());
    sessao() = Sessao();
}

QString AmbienteFramework::lePasta(const QString& relativo) const
{
    QFile f(pastaPrograma.path() + QLatin1Char('/') + relativo);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

void AmbienteFramework::criaPerfil(int perfil, const QString& nome, double descontoMaximo)
{
    executaSql(banco.db(), QStringLiteral("INSERT INTO USR_PERFIL (CODPERFIL, NOME, DESCONTOMAXIMO) VALUES (?, ?, ?)"),
               {perfil, nome, descontoMaximo});
}

int AmbienteFramework::criaUsuario(const QString& apelido, const QString& senha, int perfil, bool ativo)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_FUNCIONARIO"));
    executaSql(banco.db(),
               QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO, SENHA, CODPERFIL, USUARIO, "
                              "DTDEMISSAO) VALUES (?, ?, ?, ?, ?, 'S', ?)"),
               {id, apelido, apelido, senha.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(CodificaSenha(senha)),
                perfil, ativo ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(QDate(2020, 1, 1))});
    return id;
}

void AmbienteFramework::defineDireito(int perfil, const QString& formulario, const QString& grupo, const QString& item,
                                      int status)
{
    executaSql(banco.db(),
               QStringLiteral("INSERT INTO USR_ACESSO (ID_ACESSO, CODPERFIL, FORMULARIO, ANCESTRAL, OPCAO, STATUS) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {sys.NovoCodigo(QStringLiteral("ID_ACESSO")), perfil, formulario, grupo, item, status});
}
