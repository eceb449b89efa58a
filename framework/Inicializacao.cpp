/*
 * Carries the program from process start to the event loop. executa calls Inicia, which goes
 * through connection, schema check, data modules and sign-in in that order; a step that fails or
 * is cancelled gives a null window and ends the run. One TdmSYS is created first and passed by
 * reference, so the schema check works on the connection opened in it.
 */
#include "framework/Inicializacao.h"

#include "platform/core/ArquivoAtomico.h"

#include "framework/EncerramentoPorSinal.h"
#include "framework/Janelas.h"
#include "framework/formAtualizacaoBanco.h"
#include "framework/formBackup.h"
#include "framework/LocalizacaoBanco.h"
#include "framework/ModulosDados.h"
#include "framework/Usuarios.h"
#include "framework/dmSYS.h"
#include "framework/formEscolheEmpresa.h"
#include "framework/formPrincipal.h"
#include "framework/formSplash.h"
#include "framework/formusLogin.h"
#include "platform/ui/Dialogos.h"
#include "platform/ui/TelaCheia.h"
#include "platform/windows/Caminhos.h"

#include <QApplication>
#include <QFile>
#include <QProcess>

namespace Inicializacao {

bool ConectaBancoDeDados(TdmSYS& sys, QString* erro)
{
    // Only a thrown error fills erro. With no location found, or the company choice cancelled, it
    // stays as the caller passed it, and Inicia then offers to type a location instead of showing
    // the in-use notice.
    try {
        std::optional<LocalizacaoBanco> local = LocalizacaoBanco::localiza();
        if (!local) return false;
        QString caminho = local->caminho;
        // With a single company the path from localiza stands; the question is asked only from two
        // up.
        if (local->empresas.size() > 1) {
            TformEscolheEmpresa escolha(local->empresas);
            if (Dialogos::Modal(escolha) != QDialog::Accepted || escolha.Escolhida() < 0) return false;
            caminho = local->empresas.at(escolha.Escolhida()).caminho;
        }
        const LocalBanco lb = LocalBanco::interpreta(caminho);
        sys.Conecta(lb, CredenciaisPara(lb, local->senha));
        return true;
    } catch (const std::exception& e) {
        if (erro) *erro = QString::fromUtf8(e.what());
        return false;
    }
}

bool BancoEmUsoPorOutraCopia(const QString& erro)
{
    // The embedded engine keeps the file for the one process that opened it.
    return erro.contains(QLatin1String("already opened with engine instance"), Qt::CaseInsensitive) ||
           erro.contains(QLatin1String("\"lock\" operation"), Qt::CaseInsensitive);
}

namespace {

// "O caminho do banco de dados não foi informado corretamente!": on yes, the user types the
// location, it is written to the location file and the program starts again.
void TrataBancoNaoEncontrado()
{
    if (!Dialogos::Confirma(MensagemCaminhoBanco(), QStringLiteral("Banco de dados"))) return;
    std::optional<QString> caminho = Dialogos::InputBox(QStringLiteral("Banco de dados"),
                                                        QStringLiteral("Caminho do banco de dados (arquivo ou servidor:arquivo):"));
    if (!caminho || caminho->trimmed().isEmpty()) return;
    try {
        ArquivoAtomico arquivo(Caminhos::mapeia(QStringLiteral("temp\\CVBanco.dll")));
        arquivo.escreve(caminho->trimmed().toUtf8() + "\r\n");
        arquivo.confirma();
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()), QStringLiteral("Banco de dados"));
        return;
    }
    // Reached only when the write above did not throw. arguments() begins with the program itself,
    // which startDetached supplies again, so mid(1) keeps it from arriving twice.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
}

} // namespace

bool ConfereVersaoDoBanco(TdmSYS& sys)
{
    AtualizacaoBanco::Comparacao c;
    try {
        // A comparison that throws counts as a refusal: the program does not go on with a schema
        // it could not compare.
        c = AtualizacaoBanco::Compara(sys);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return false;
    }
    if (c.situacao == AtualizacaoEsquema::Situacao::Atual) return true;
    TformAtualizacaoBanco janela(sys, c, LocalBanco::daConexao(sys.SQLConn), PastaBackup());
    return Dialogos::Modal(janela) == QDialog::Accepted;
}

std::unique_ptr<TformPrincipal> Inicia(QApplication& app, TdmSYS& sys)
{
    app.setApplicationName(QStringLiteral("Balcora"));
    app.setApplicationVersion(QStringLiteral(BALCORA_VERSAO));
    {
        // The splash lives in this block only, so it is destroyed before the sign-in windows open.
        TformSplash splash;
        splash.show();
        AtualizaSplash(QStringLiteral("Conectando ao banco de dados..."));
        QString erro;
        if (!ConectaBancoDeDados(sys, &erro)) {
            splash.close();
            // A database another copy holds is where it should be: the location is left alone.
            if (BancoEmUsoPorOutraCopia(erro)) Dialogos::MostraAviso(MensagemBancoEmUso(), QStringLiteral("Banco de dados"));
            else TrataBancoNaoEncontrado();
            return nullptr;
        }
        // Hidden while the schema check may open its own modal window, then shown again for the
        // loading of the modules.
        splash.hide();
        if (!ConfereVersaoDoBanco(sys)) return nullptr;
        splash.show();
        InstalaJanelas();
        ModulosDados::CriaTodos(&app, AtualizaSplash);
    }

    if (NenhumUsuarioCadastrado()) {
        TformusPrimeiroAcesso primeiro;
        if (Dialogos::Modal(primeiro) != QDialog::Accepted) return nullptr;
    }
    TformusLogin login;
    // An accepted window is not enough: without a user set, the start-up ends here too.
    if (Dialogos::Modal(login) != QDialog::Accepted || !login.Usuario()) return nullptr;

    RegistraMenusDoFramework();
    try {
        return std::make_unique<TformPrincipal>();
    } catch (const TformPrincipal::ErroImagens&) {
        Dialogos::MostraErro(QStringLiteral("Problemas com imagens!"));
        return nullptr;
    }
}

int executa(QApplication& app)
{
    EncerramentoPorSinal::instala();
    // Owned by the application object, so it is deleted with it. The window is held by a local
    // pointer and goes when this function returns, which keeps sys alive longer than the window.
    auto* sys = new TdmSYS(&app);
    std::unique_ptr<TformPrincipal> principal = Inicia(app, *sys);
    // Ending on a requested signal is a normal exit, code 0; any other start-up that gives no
    // window returns 1.
    if (!principal) return EncerramentoPorSinal::pedido() ? 0 : 1;
    // The main window takes the whole screen: at its own size the last menus hide behind "»".
    MostraMaximizada(*principal);
    // Asked again because a signal may have come after Inicia gave its window; the event loop is
    // then not entered.
    if (EncerramentoPorSinal::pedido()) return 0;
    return app.exec();
}

} // namespace Inicializacao
