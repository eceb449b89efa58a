// Upgrading a database from the program: backup first, the backup put back when a step fails, and
// the start-up window that offers, delegates or refuses the upgrade.
#include "db/ConstrutorBanco.h"
#include "framework/AtualizacaoBanco.h"
#include "framework/Inicializacao.h"
#include "framework/formAtualizacaoBanco.h"
#include "framework/formPrincipal.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using AtualizacaoEsquema::Situacao;

namespace {

// A database of the older schema, with rows, and the system module on it. Its header has no page
// cache, as the databases built before the builder wrote one.
struct BancoAnterior {
    QTemporaryDir pasta;
    LocalBanco local;
    TdmSYS sys;
    BancoAnterior()
    {
        local.caminho = pasta.path() + QStringLiteral("/dados/BALCORA.FDB");
        QDir().mkpath(pasta.path() + QStringLiteral("/dados"));
        EsquemaTeste::copiaBancoAnterior(local.caminho);
        ConstrutorBanco::escreveCacheDePaginas(local, {}, 0);
        sys.Conecta(local, {});
        EsquemaTeste::preencheTodasAsTabelas(sys.SQLConn);
    }
    ~BancoAnterior()
    {
        sys.SQLConn.close();
        sys.SQLConn = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("balcora"));
    }
    QString pastaBackup() const { return pasta.path() + QStringLiteral("/backup"); }
};

} // namespace

// A step that fails half-way (after the new products' tables were made): the backup taken first
// is put back, so the database is exactly as before, at its old version; the message names the
// object and its file.
TEST(AtualizacaoBancoLenta, FalhaNoMeioRepoeOBancoAnterior)
{
    BancoAnterior b;
    const QMap<QString, QStringList> colunas = EsquemaTeste::colunasDasTabelas(b.sys.SQLConn);
    const QMap<QString, QStringList> linhas = EsquemaTeste::linhas(b.sys.SQLConn, colunas);
    const QStringList metadados = EsquemaTeste::metadados(b.sys.SQLConn);

    AtualizacaoEsquema::Scripts scripts = ConstrutorBanco::scripts();
    scripts.append({QStringLiteral("045_FALHA.sql"), QStringLiteral("CREATE VIEW VW_FALHA (X) AS SELECT X FROM TABELA_QUE_NAO_EXISTE;")});
    std::sort(scripts.begin(), scripts.end());
    ASSERT_NE(scripts.last().first, QStringLiteral("045_FALHA.sql"));   // later scripts still follow the failing one
    try {
        AtualizacaoBanco::Atualiza(b.sys, b.pastaBackup(), scripts);
        FAIL() << "devia falhar";
    } catch (const std::runtime_error& e) {
        const QString texto = QString::fromUtf8(e.what());
        EXPECT_TRUE(texto.startsWith(QStringLiteral("Não foi possível criar a visão VW_FALHA (arquivo 045_FALHA.sql):"))) << e.what();
        EXPECT_TRUE(texto.contains(QStringLiteral("TABELA_QUE_NAO_EXISTE"))) << e.what();
        EXPECT_TRUE(texto.endsWith(QStringLiteral("O banco de dados foi mantido como estava, na versão 0."))) << e.what();
    }
    ASSERT_TRUE(b.sys.SQLConn.isOpen());
    EXPECT_EQ(EsquemaTeste::metadados(b.sys.SQLConn), metadados)
        << EsquemaTeste::diferencas(metadados, EsquemaTeste::metadados(b.sys.SQLConn)).toStdString();
    EXPECT_EQ(EsquemaTeste::linhas(b.sys.SQLConn, colunas), linhas);
    EXPECT_EQ(AtualizacaoEsquema::versaoDoBanco(b.sys.SQLConn).numero, 0);
    EXPECT_EQ(QDir(b.pastaBackup()).entryList({QStringLiteral("*.bkp")}).size(), 1);
    EXPECT_EQ(ConstrutorBanco::cacheDePaginas(b.local, {}), 0);

    // Mended scripts then upgrade the same database, its page cache last.
    const AtualizacaoBanco::Resultado r = AtualizacaoBanco::Atualiza(b.sys, b.pastaBackup());
    EXPECT_TRUE(r.passos.contains(QStringLiteral("Criada a tabela EST_MERCADORIA")));
    EXPECT_EQ(r.passos.last(),
              QStringLiteral("Cache de páginas do banco de dados definido em %1 páginas.").arg(ConstrutorBanco::PaginasEmCache));
    EXPECT_EQ(AtualizacaoBanco::Compara(b.sys).situacao, Situacao::Atual);
    // The engine takes the header as the database is next opened; nothing more to write then.
    b.sys.SQLConn.close();
    EXPECT_EQ(ConstrutorBanco::cacheDePaginas(b.local, {}), ConstrutorBanco::PaginasEmCache);
    b.sys.Conecta(b.local, {});
    EXPECT_EQ(AtualizacaoBanco::DefineCacheDePaginas(b.sys), QString());
}

// The window on an older embedded database: says so, upgrades on the button with a backup, lists
// the steps and lets the program go on.
TEST(AtualizacaoBancoLenta, JanelaAtualizaBancoEmbarcado)
{
    BancoAnterior b;
    const AtualizacaoBanco::Comparacao c = AtualizacaoBanco::Compara(b.sys);
    ASSERT_EQ(c.situacao, Situacao::Anterior);
    TformAtualizacaoBanco janela(b.sys, c, b.local, b.pastaBackup());
    janela.show();
    Tela tela(&janela);
    EXPECT_TRUE(tela.texto(QStringLiteral("lblMensagem"))
                    .startsWith(QStringLiteral("O banco de dados %1 está numa versão anterior ao controle de versões; este programa usa a versão %2.")
                                    .arg(b.local.caminho)
                                    .arg(c.programa.numero)))
        << tela.texto(QStringLiteral("lblMensagem")).toStdString();
    EXPECT_TRUE(tela.texto(QStringLiteral("lblMensagem")).contains(b.pastaBackup()));
    EXPECT_FALSE(tela.visivel(QStringLiteral("edtComando")));
    EXPECT_EQ(tela.focado(), QStringLiteral("btnAtualizar"));

    tela.clica(QStringLiteral("btnAtualizar"));
    EXPECT_TRUE(tela.texto(QStringLiteral("lblMensagem")).startsWith(QStringLiteral("Banco de dados atualizado para a versão %1.").arg(c.programa.numero)))
        << tela.texto(QStringLiteral("lblMensagem")).toStdString();
    EXPECT_TRUE(tela.texto(QStringLiteral("memPassos")).contains(QStringLiteral("Criada a tabela EST_MERCADORIA")));
    EXPECT_FALSE(tela.visivel(QStringLiteral("btnAtualizar")));
    EXPECT_EQ(tela.texto(QStringLiteral("btnFechar")), QStringLiteral("Continuar"));
    EXPECT_EQ(QDir(b.pastaBackup()).entryList({QStringLiteral("*.bkp")}).size(), 1);
    EXPECT_EQ(AtualizacaoBanco::Compara(b.sys).situacao, Situacao::Atual);
    tela.tecla(Qt::Key_Return);
    EXPECT_EQ(janela.result(), QDialog::Accepted);
}

// On a server the window only tells who upgrades and how; a newer database is refused. Neither
// offers the upgrade, and leaving ends the program.
TEST(AtualizacaoBanco, JanelaNoServidorENoBancoMaisNovo)
{
    AmbienteFramework amb;
    const AtualizacaoEsquema::Versao programa = AtualizacaoEsquema::versaoDoPrograma();
    struct Caso {
        const char* local;
        AtualizacaoEsquema::Versao banco;
        Situacao situacao;
        const char* mensagem;
        bool comando;
    };
    const Caso casos[] = {
        {"servidor:/dados/BALCORA.FDB", {programa.numero - 1, QStringLiteral("x")}, Situacao::Anterior,
         "só o administrador pode atualizá-lo", true},
        {"/dados/BALCORA.FDB", {programa.numero + 1, QStringLiteral("y")}, Situacao::Posterior, "mais nova que a deste programa", false},
        {"servidor/3051:C:\\CV\\BALCORA.FDB", {programa.numero + 1, QStringLiteral("y")}, Situacao::Posterior,
         "mais nova que a deste programa", false},
    };
    for (const Caso& caso : casos) {
        const LocalBanco local = LocalBanco::interpreta(QString::fromUtf8(caso.local));
        TformAtualizacaoBanco janela(amb.sys, {caso.situacao, caso.banco, programa}, local, amb.pastaPrograma.path());
        janela.show();
        Tela tela(&janela);
        EXPECT_TRUE(tela.texto(QStringLiteral("lblMensagem")).contains(QString::fromUtf8(caso.mensagem)))
            << caso.local << ": " << tela.texto(QStringLiteral("lblMensagem")).toStdString();
        EXPECT_FALSE(tela.visivel(QStringLiteral("btnAtualizar"))) << caso.local;
        EXPECT_EQ(tela.visivel(QStringLiteral("edtComando")), caso.comando) << caso.local;
        if (caso.comando) {
            EXPECT_EQ(tela.texto(QStringLiteral("edtComando")), QStringLiteral("balcora-banco --atualiza ") + QString::fromUtf8(caso.local));
        }
        tela.clica(QStringLiteral("btnFechar"));
        EXPECT_EQ(janela.result(), QDialog::Rejected) << caso.local;
    }
}

// At start-up an older embedded database gets the window before anything reads it: upgraded, the
// program goes on (here to the first administrator of the old database); a newer one ends the
// program before the sign-in.
TEST(AtualizacaoBancoLenta, InicioOfereceAtualizacaoOuRecusaBancoMaisNovo)
{
    AmbienteFramework amb;
    QTemporaryDir pasta;
    const QString arquivo = pasta.path() + QStringLiteral("/BALCORA.FDB");
    EsquemaTeste::copiaBancoAnterior(arquivo);
    QDir().mkpath(amb.pastaPrograma.path() + QStringLiteral("/temp"));
    auto apontaPara = [&](const QString& caminho) {
        QFile local(amb.pastaPrograma.path() + QStringLiteral("/temp/CVBanco.dll"));
        ASSERT_TRUE(local.open(QIODevice::WriteOnly | QIODevice::Truncate));
        local.write(caminho.toUtf8() + "\r\n");
    };
    apontaPara(arquivo);
    amb.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.clica(QStringLiteral("btnAtualizar"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    amb.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
    {
        TdmSYS sys;
        EXPECT_FALSE(Inicializacao::Inicia(*qApp, sys));
        EXPECT_EQ(amb.dialogos.janelas(), (QStringList{QStringLiteral("formAtualizacaoBanco"), QStringLiteral("formusPrimeiroAcesso")}));
        EXPECT_EQ(AtualizacaoBanco::Compara(sys).situacao, Situacao::Atual);
    }

    // A database a newer program upgraded.
    executaSql(amb.banco.db(), QStringLiteral("INSERT INTO SYS_VERSAO (ID_VERSAO, VERSAO, ASSINATURA, DT_HR, ORIGEM) "
                                              "VALUES (99, ?, 'futura', CURRENT_TIMESTAMP, 'ATUALIZACAO')"),
               {AtualizacaoEsquema::versaoDoPrograma().numero + 1});
    apontaPara(amb.banco.local().caminho);
    QString mensagem;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        mensagem = t.texto(QStringLiteral("lblMensagem"));
        t.tecla(Qt::Key_Escape);
    }));
    TdmSYS sys;
    EXPECT_FALSE(Inicializacao::Inicia(*qApp, sys));
    EXPECT_TRUE(mensagem.contains(QStringLiteral("mais nova que a deste programa"))) << mensagem.toStdString();
    EXPECT_EQ(amb.dialogos.janelas().size(), 3);
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);
}
