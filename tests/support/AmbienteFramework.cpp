/*
 * Sets up what a framework test runs on: paths and registry file point into a temporary folder,
 * the system module uses a fresh test database, and the session starts blank. Profiles, employees
 * and rights are plain rows inserted through that database, and PrincipalTeste then opens the main
 * window over them and drives its menus and keys. Paths, registry and session are shared by the
 * whole process and are reset by the destructor, so two environments must not overlap.
 */
#include "tests/support/AmbienteFramework.h"

#include "framework/Senha.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Registro.h"

#include "framework/formPrincipal.h"
#include "tests/support/Tela.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

AmbienteFramework::AmbienteFramework(BancoTeste::Modo modo, BancoTeste::Dados dados) : banco(modo, QStringLiteral("teste"), dados)
{
    // These run after the members are built, in declaration order, so the database is open and the
    // temporary folder exists by now.
    Caminhos::definePastaPrograma(pastaPrograma.path());
    Caminhos::defineRaizDados(pastaPrograma.path() + QStringLiteral("/raiz"));
    Registro::defineArquivo(pastaPrograma.path() + QStringLiteral("/registro.ini"));
    sys.UsaConexao(banco.db());
    sessao() = Sessao();
}

AmbienteFramework::~AmbienteFramework()
{
    // The members die after this body, the folder among them, so the process-wide paths are
    // cleared while it still exists.
    Caminhos::definePastaPrograma(QString());
    Caminhos::defineRaizDados(QString());
    Registro::defineArquivo(QString());
    sessao() = Sessao();
}

QString AmbienteFramework::lePasta(const QString& relativo) const
{
    QFile f(pastaPrograma.path() + QLatin1Char('/') + relativo);
    // A file that cannot be opened reads like an empty one.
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
    // An empty password is stored as NULL, not as the encoding of an empty text. An inactive
    // employee is one with a dismissal date; an active one has NULL there.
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
    // Inserts a new row on each call; it does not change a status set earlier.
    executaSql(banco.db(),
               QStringLiteral("INSERT INTO USR_ACESSO (ID_ACESSO, CODPERFIL, FORMULARIO, ANCESTRAL, OPCAO, STATUS) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {sys.NovoCodigo(QStringLiteral("ID_ACESSO")), perfil, formulario, grupo, item, status});
}

PrincipalTeste::PrincipalTeste(AmbienteFramework& amb)
{
    QDir().mkpath(amb.pastaPrograma.path() + QStringLiteral("/img"));
    const QString fundo = amb.pastaPrograma.path() + QStringLiteral("/img/fundo.bmp");
    if (!QFile::exists(fundo)) {
        QImage imagem(8, 8, QImage::Format_RGB32);
        imagem.fill(Qt::darkBlue);
        imagem.save(fundo);
    }
    RegistraMenusDoFramework();   // as the start-up does before the main window
    m_janela = std::make_unique<TformPrincipal>();
    m_janela->show();
    // Stopped before events are processed, so that a timeout cannot run the start-up work.
    m_janela->timerPrincipal->stop();
    m_janela->activateWindow();
    QCoreApplication::processEvents();
    // Activation is a request the platform may not honour, so Qt is told directly; keyboard
    // shortcuts depend on the active window.
    if (QApplication::activeWindow() != m_janela.get()) QApplication::setActiveWindow(m_janela.get());
}

PrincipalTeste::~PrincipalTeste() = default;

namespace {
QAction* acaoDoMenu(const QList<QAction*>& raiz, const QStringList& caminho)
{
    QList<QAction*> acoes = raiz;
    for (int i = 0; i < caminho.size(); ++i) {
        // A submenu and an item may share a caption ("Resumo"): a step before the last looks for the
        // submenu, the last step for the item first.
        const bool ultimo = i == caminho.size() - 1;
        QAction* achada = nullptr;
        for (QAction* a : acoes)
            if (QString(a->text()).remove(QLatin1Char('&')) == QString(caminho[i]).remove(QLatin1Char('&')) &&
                (!achada || (ultimo ? !a->menu() : a->menu() != nullptr)))
                achada = a;
        // A caption match of the wrong kind is kept only while no better one turns up; among
        // several of the right kind the last wins.
        if (!achada) return nullptr;
        if (i == caminho.size() - 1) return achada;
        if (!achada->menu()) return nullptr;
        acoes = achada->menu()->actions();
    }
    // Reached only with an empty path.
    return nullptr;
}
} // namespace

bool PrincipalTeste::temMenu(const QStringList& caminho) const
{
    return acaoDoMenu(m_janela->menuBar()->actions(), caminho) != nullptr;
}

void PrincipalTeste::menu(const QStringList& caminho)
{
    QAction* a = acaoDoMenu(m_janela->menuBar()->actions(), caminho);
    if (!a) {
        ADD_FAILURE() << "O menu não tem " << caminho.join(QLatin1String(" > ")).toStdString();
        return;
    }
    // Slots connected directly run inside this call, so the answers for a modal window must be
    // scripted beforehand.
    a->trigger();
    Tela::processa();
}

void PrincipalTeste::tecla(int tecla, Qt::KeyboardModifiers mod)
{
    // A window opened earlier may have taken the activation.
    if (QApplication::activeWindow() != m_janela.get()) QApplication::setActiveWindow(m_janela.get());
    QTest::keyClick(m_janela.get(), Qt::Key(tecla), mod);
    Tela::processa();
}
