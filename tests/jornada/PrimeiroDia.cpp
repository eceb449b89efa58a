#include "tests/jornada/PrimeiroDia.h"

#include "framework/Inicializacao.h"
#include "framework/formusLogin.h"
#include "platform/core/Espera.h"
#include "platform/windows/Caminhos.h"
#include "tests/fiscal/monitor/DocumentoTeste.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

// The shop's database on the Firebird server, as the main program and the counter share it.
PrimeiroDia::PrimeiroDia() : AmbienteFramework(BancoTeste::Modo::Servidor, BancoTeste::Dados::DiaUm)
{
    // The workstation's database user and password (its private settings file).
    {
        QSettings senhas(pastaPrograma.path() + QStringLiteral("/senhas-banco.ini"), QSettings::IniFormat);
        senhas.setValue(QStringLiteral("Banco/Usuario"), QStringLiteral("SYSDBA"));
        senhas.setValue(QStringLiteral("Banco/SenhaPadrao"), BancoTeste::senhaServidor());
    }
    qputenv("BALCORA_SENHAS_BANCO", (pastaPrograma.path() + QStringLiteral("/senhas-banco.ini")).toUtf8());
    // The command monitor installed beside the program, set up for the shop's certificate and
    // the tax authority's (here: the local stand-in's) homologation service.
    Caminhos::defineRaizDados(raiz.filePath(QStringLiteral("dados")));
    QDir().mkpath(Caminhos::mapeia(QStringLiteral("C:\\MonitorFiscalNF\\Logs")));
    ConfiguraMotorTeste(Caminhos::mapeia(QStringLiteral("C:\\MonitorFiscalNF\\")), servico, raiz.path());
    monitor = std::make_unique<monitor::MonitorFiscal>();
    // The waits for the monitor's answers pass at once (the answers are there when asked for).
    Espera::modoInstantaneo(true);
    QDir().mkpath(pastaPrograma.path() + QStringLiteral("/img"));
    QImage fundo(8, 8, QImage::Format_RGB32);
    fundo.fill(Qt::darkCyan);
    fundo.save(pastaPrograma.path() + QStringLiteral("/img/fundo.bmp"));
    QDir().mkpath(pastaPrograma.path() + QStringLiteral("/temp"));
    QFile local(pastaPrograma.path() + QStringLiteral("/temp/CVBanco.dll"));
    local.open(QIODevice::WriteOnly);
    local.write(banco.local().texto().toUtf8() + "\r\n");
}

PrimeiroDia::~PrimeiroDia()
{
    Espera::modoInstantaneo(false);
    qunsetenv("BALCORA_SENHAS_BANCO");
}

std::unique_ptr<TformPrincipal> PrimeiroDia::inicia()
{
    dialogos.naJanela([](QDialog& janela) {
        auto& p = dynamic_cast<TformusPrimeiroAcesso&>(janela);
        p.edtUsuario->setText(QStringLiteral("dono"));
        p.edtNome->setText(QStringLiteral("Dono da Loja"));
        p.edtSenha->setText(kSenha);
        p.edtConfirma->setText(kSenha);
        p.btnGravar->click();
        return p.result();
    });
    dialogos.naJanela([](QDialog& janela) {
        auto& login = dynamic_cast<TformusLogin&>(janela);
        login.edtUsuario->setText(QStringLiteral("DONO"));
        login.edtSenha->setText(kSenha);
        login.btnEntrar->click();
        return login.result();
    });
    static TdmSYS* sysInicio = nullptr;
    delete sysInicio;
    sysInicio = new TdmSYS;
    return Inicializacao::Inicia(*qApp, *sysInicio);
}

void PrimeiroDia::senhaDoDono()
{
    dialogos.naJanela(Tela::roteiro([](Tela& senha) {
        senha.digita(QStringLiteral("edtSenha"), kSenha);
        senha.clica(QStringLiteral("btnOK"));
    }));
}

// Each key's value typed in its row of a parameters window (the general one or a bank's settings
// list), then saved.
void preencheParametros(PrimeiroDia& a, Tela& t, const QList<std::pair<QString, QString>>& valores)
{
    for (const auto& [chave, valor] : valores) {
        const int linha = int(t.coluna(QStringLiteral("grdParametros"), QStringLiteral("Parâmetro")).indexOf(chave));
        ASSERT_GE(linha, 0) << chave.toStdString();
        t.clicaCelula(QStringLiteral("grdParametros"), linha, QStringLiteral("Valor"));
        t.digitaNaCelula(QStringLiteral("grdParametros"), QStringLiteral("Valor"), valor);
        t.tecla(Qt::Key_Return);
    }
    t.clica(QStringLiteral("Gravar"));
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Parâmetros gravados com sucesso!"));
    a.mostra({QStringLiteral("Parâmetros gravados com sucesso!")});
}

void parametros(PrimeiroDia& a, PrincipalTeste& p, const QList<std::pair<QString, QString>>& valores)
{
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        preencheParametros(a, t, valores);
        t.tecla(Qt::Key_Escape);
    }));
    p.menu({QStringLiteral("Configurações"), QStringLiteral("Parâmetros")});
}
