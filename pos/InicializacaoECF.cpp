/*
 * Starts the point-of-sale program and decides, step by step, whether it may go on. The parameters
 * read from cvc.ini choose between the database named there and the framework's common connection.
 * executa then needs the open connection for the schema check, the data module and the login, and
 * the logged-in user for the sale screen. A step that fails or is cancelled ends the run with an
 * exit code: 1 when the program could not be made ready, 0 when it was simply closed.
 */
#include "pos/InicializacaoECF.h"

#include "framework/EncerramentoPorSinal.h"
#include "framework/Inicializacao.h"
#include "framework/Janelas.h"
#include "framework/LocalizacaoBanco.h"
#include "framework/Usuarios.h"
#include "framework/dmSYS.h"
#include "framework/formusLogin.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/ui/Dialogos.h"
#include "platform/ui/TelaCheia.h"
#include "platform/windows/Caminhos.h"
#include "pos/GanchosECF.h"
#include "pos/dmECF2.h"
#include "pos/formLogin.h"
#include "pos/formPrincipal.h"
#include "stock/IndiceDescricoesMercadoria.h"

#include <QApplication>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QSettings>

namespace Ecf {

namespace {

// A file that cannot be opened reads as an empty text, so a missing cvc.ini counts as naming no
// database and a missing ECF.ini as naming no printer.
QString leArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// A database password left in cvc.ini goes to the workstation's private settings (unless one is
// already there) and out of the file.
void retiraSenhaDoCvc(const QString& arquivo, const ParametrosCvc& p)
{
    if (p.senha.isEmpty()) return;
    QSettings s(ArquivoSenhasBanco(), QSettings::IniFormat);
    // The password is stored before the file is rewritten: if the storing throws, the line is
    // still in cvc.ini and the password is not lost.
    if (s.value(QStringLiteral("Banco/SenhaPadrao")).toString().isEmpty()) DefineSenhaBanco(OpcaoSenha::Padrao, p.senha);
    QStringList linhas;
    // Splitting and joining on the line feed alone keeps the carriage returns of the other lines.
    // The key is trimmed and compared without case, so " PASSWORD = x" is dropped too.
    for (const QString& linha : leArquivo(arquivo).split(QLatin1Char('\n'))) {
        const QString chave = linha.section(QLatin1Char('='), 0, 0).trimmed();
        if (chave.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0) continue;
        linhas << linha;
    }
    ArquivoAtomico novo(arquivo);
    novo.escreve(linhas.join(QLatin1Char('\n')).toUtf8());
    novo.confirma();
}

} // namespace

ParametrosCvc LeCvc(const QString& texto)
{
    ParametrosCvc p;
    for (QString linha : texto.split(QLatin1Char('\n'))) {
        linha = linha.trimmed();
        const int igual = linha.indexOf(QLatin1Char('='));
        // Skips lines without an equals sign (-1) and lines with nothing before it (0). Only the
        // first sign separates, so "Database=srv:/a=b" gives "srv:/a=b"; of a repeated key the
        // last line wins.
        if (igual <= 0) continue;
        const QString chave = linha.left(igual).trimmed().toLower();
        const QString valor = linha.mid(igual + 1).trimmed();
        if (chave == QLatin1String("database"))
            p.database = valor;
        else if (chave == QLatin1String("user_name"))
            p.usuario = valor;
        else if (chave == QLatin1String("password"))
            p.senha = valor;
    }
    return p;
}

QString ArquivoCvc() { return Caminhos::pastaPrograma() + QStringLiteral("/cvc.ini"); }

bool ConectaECF(TdmSYS& sys, QString* erro)
{
    const QString arquivo = ArquivoCvc();
    const ParametrosCvc cvc = LeCvc(leArquivo(arquivo));
    if (cvc.database.isEmpty()) return Inicializacao::ConectaBancoDeDados(sys, erro);
    try {
        // Comes before the credentials are asked for, as the password just moved is filed under
        // the same OpcaoSenha::Padrao used below.
        retiraSenhaDoCvc(arquivo, cvc);
        const LocalBanco local = LocalBanco::interpreta(cvc.database);
        CredenciaisBanco c = CredenciaisPara(local, OpcaoSenha::Padrao);
        // The user name of the file replaces the default one only for a database on a server; for
        // the embedded engine it is ignored.
        if (!cvc.usuario.isEmpty() && !local.embarcado()) c.usuario = cvc.usuario;
        sys.Conecta(local, c);
        return true;
    } catch (const std::exception& e) {
        if (erro) *erro = QString::fromUtf8(e.what());
        return false;
    }
}

QString NomeImpressoraFiscal()
{
    QString secao, valor;
    for (const QString& bruta : leArquivo(Caminhos::pastaPrograma() + QStringLiteral("/ECF.ini")).split(QLatin1Char('\n'))) {
        const QString linha = bruta.trimmed();
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            secao = linha.mid(1, linha.size() - 2).trimmed();
        } else if (secao.compare(QLatin1String("ECF"), Qt::CaseInsensitive) == 0 &&
                   linha.section(QLatin1Char('='), 0, 0).trimmed().compare(QLatin1String("IMPRESSORA"), Qt::CaseInsensitive) == 0) {
            // Counts only inside the [ECF] section, and a later IMPRESSORA line replaces an
            // earlier one. The comparison below is textual: "1" gives EPSON, while "01" gives no
            // name.
            valor = linha.section(QLatin1Char('='), 1).trimmed();
        }
    }
    if (valor == QLatin1String("0")) return QStringLiteral("BEMATECH");
    if (valor == QLatin1String("1")) return QStringLiteral("EPSON");
    return QString();
}

int executa(QApplication& app)
{
    app.setApplicationName(QStringLiteral("ECF"));
    EncerramentoPorSinal::instala();
    auto* sys = new TdmSYS(&app);
    QString erro;
    if (!ConectaECF(*sys, &erro)) {
        Dialogos::MostraErro(QStringLiteral("Não foi possível conectar ao banco de dados.\n"
                                            "Informe o banco em cvc.ini, ao lado do programa (Database=servidor:caminho), "
                                            "ou no arquivo de localização do Balcora.\n\n") +
                                 erro,
                             QStringLiteral("Banco de dados"));
        return 1;
    }
    if (!Inicializacao::ConfereVersaoDoBanco(*sys)) return 1;
    InstalaJanelas();
    new TdmECF2(&app);
    if (NenhumUsuarioCadastrado()) {
        TformusPrimeiroAcesso primeiro;
        // A stop requested by signal closes this window as well, and is a normal end (0); leaving
        // it without registering the first user is not (1).
        if (Dialogos::Modal(primeiro) != QDialog::Accepted) return EncerramentoPorSinal::pedido() ? 0 : 1;
    }
    TformLogin login;
    if (Dialogos::Modal(login) != QDialog::Accepted || !login.Usuario()) return 0;
    // Must precede the sale screen: while these hooks are unset, "F10 - ADM" and "Verificar WS"
    // are disabled and no service check is made when the screen is shown.
    InstalaNFCe();
    TformPrincipal tela;
    tela.DefineOperador(login.Usuario()->id, login.Usuario()->apelido);
    tela.lblNomeECF->setText(NomeImpressoraFiscal());
    // The product look-up by description searches the descriptions kept in memory: their read
    // begins once the sale screen is up, so that the first look-up finds them ready or nearly.
    QTimer::singleShot(0, &tela, [] { IndiceDescricoesMercadoria::instancia().Prepara(); });
    MostraMaximizada(tela);
    // A stop may be requested while the screen is being shown; the modal loop is then not entered.
    if (!EncerramentoPorSinal::pedido()) tela.exec();
    return 0;
}

} // namespace Ecf
