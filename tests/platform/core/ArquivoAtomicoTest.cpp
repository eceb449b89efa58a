// The atomic file writer on full and read-only disks, with killed writers and sets of files.
#include "platform/core/ArquivoAtomico.h"
#include "platform/report/Exportacao.h"
#include "tests/support/DiscoPequeno.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes real files through ArquivoAtomico, makes a later write fail or stop, then looks at both
// the target's content and the folder's listing. The helpers hold the shared steps: the normal
// order of construct, escreve and confirma, the text of a failure, and reading back with a marker
// when the file cannot be opened. The rule behind the tests is that a target holds its old content
// or the whole new one, never a mixture. The simulated full disk is a static setting, so it
// outlives the test that sets it unless it is switched off.
QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// If escreve or confirma throws, the writer is destroyed before the caller sees the exception, so
// the folder then shows exactly what a failed write leaves behind.
void grava(const QString& caminho, const QByteArray& conteudo)
{
    ArquivoAtomico a(caminho);
    a.escreve(conteudo);
    a.confirma();
}

// A write that succeeds returns "(gravou)", so a test expecting a failure finds no match and
// prints that word.
std::string mensagemAoGravar(const QString& caminho, const QByteArray& conteudo)
{
    try {
        grava(caminho, conteudo);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(gravou)";
}

// Switches the simulation off in its destructor, so it also happens when a failed ASSERT leaves
// the test early; -1 means no limit.
struct SemSimulacao {
    ~SemSimulacao() { ArquivoAtomico::SimulaDiscoCheioApos(-1); }
};

} // namespace

TEST(ArquivoAtomico, DiscoCheioDizOMotivoEGuardaOArquivoAnterior)
{
    DiscoPequeno disco(256);
    SemSimulacao limpa;
    QTemporaryDir reserva;
    // Where no small disk can be mounted, the writer is told the disk fills up after 256 KB.
    if (!disco.disponivel()) ArquivoAtomico::SimulaDiscoCheioApos(256 * 1024);
    const QString alvo = disco.disponivel() ? disco.caminho(QStringLiteral("remessa.txt")) : reserva.filePath(QStringLiteral("remessa.txt"));
    grava(alvo, "arquivo do mês passado");

    // At 1 MB the content is four times the 256 KB available, so the write runs out of room on the
    // mounted disk and in the simulation alike.
    const std::string msg = mensagemAoGravar(alvo, QByteArray(1024 * 1024, 'x'));
    EXPECT_NE(msg.find("Disco cheio"), std::string::npos) << msg;
    EXPECT_NE(msg.find("remessa.txt"), std::string::npos) << msg;
    EXPECT_EQ(le(alvo), QByteArray("arquivo do mês passado"));
    if (disco.disponivel()) {
        // The target being the only entry shows that the temporary of the failed write is gone.
        EXPECT_EQ(disco.arquivos(), QStringList{QStringLiteral("remessa.txt")});
    }
}

TEST(ArquivoAtomico, DiscoSomenteLeituraDizOMotivo)
{
    DiscoPequeno disco(64);
    if (!disco.disponivel()) GTEST_SKIP() << "montar um disco de teste exige root";
    const QString alvo = disco.caminho(QStringLiteral("sped.txt"));
    // The earlier content has to be written before the disk is turned read-only.
    grava(alvo, "anterior");
    ASSERT_TRUE(disco.somenteLeitura());
    const std::string msg = mensagemAoGravar(alvo, "novo");
    EXPECT_NE(msg.find("somente para leitura"), std::string::npos) << msg;
    EXPECT_EQ(le(alvo), QByteArray("anterior"));
}

TEST(ArquivoAtomico, TemporarioDeGravacaoInterrompidaSaiNaProximaEOsDeOutrosFicam)
{
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("SPED.txt"));
    // A writer killed half-way leaves its temporary file behind.
    const pid_t filho = ::fork();
    // The child must end in _exit: returning would run the writer's destructor and carry on with
    // the test in a second process.
    if (filho == 0) {
        ArquivoAtomico a(alvo);
        a.escreve("meio arquivo");
        ::_exit(0);   // no destructor: as if killed
    }
    // Waiting for the child guarantees that its temporary exists before the folder is listed.
    int status = 0;
    ::waitpid(filho, &status, 0);
    // Temporaries carry the target's name between a leading dot and ".tmp"; the dot hides them, so
    // the listings must ask for hidden files.
    const QStringList filtro{QStringLiteral(".SPED.txt.*.tmp")};
    EXPECT_EQ(QDir(pasta.path()).entryList(filtro, QDir::Files | QDir::Hidden).size(), 1);
    // The next writer of the same target removes it; its own temporary (a running writer) stays.
    ArquivoAtomico vivo(alvo);
    vivo.abre();
    EXPECT_EQ(QDir(pasta.path()).entryList(filtro, QDir::Files | QDir::Hidden), QStringList{QFileInfo(vivo.temporario()).fileName()});

    // Here a second writer completes the same target while vivo is still open. Its clean-up must
    // tell a dead writer's temporary from a running one's, even inside the same process.
    grava(alvo, "completo");
    EXPECT_EQ(le(alvo), QByteArray("completo"));
    const QStringList depois = QDir(pasta.path()).entryList(filtro, QDir::Files | QDir::Hidden);
    EXPECT_EQ(depois, QStringList{QFileInfo(vivo.temporario()).fileName()});
}

TEST(ArquivoAtomico, ConjuntoNuncaFicaPelaMetade)
{
    QTemporaryDir pasta;
    const QString titulos = pasta.filePath(QStringLiteral("TITULOS.REM"));
    const QString sacados = pasta.filePath(QStringLiteral("SACADOS.REM"));
    grava(titulos, "titulos antigos");
    // The second file cannot take its place (a folder stands there): the first is taken back.
    ASSERT_TRUE(QDir().mkpath(sacados));
    ArquivoAtomico a(titulos), b(sacados);
    a.escreve("titulos novos");
    b.escreve("sacados novos");
    EXPECT_THROW(ArquivoAtomico::ConfirmaConjunto({&a, &b}), std::runtime_error);
    EXPECT_EQ(le(titulos), QByteArray("titulos antigos"));
    // Listing files only leaves out the folder standing at SACADOS.REM, so this shows that neither
    // temporaries nor a saved copy of the old file remain.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("TITULOS.REM")});

    ASSERT_TRUE(QDir().rmdir(sacados));
    // The set is tried again with new writers, since a and b belong to the attempt that failed.
    ArquivoAtomico c(titulos), d(sacados);
    c.escreve("titulos novos");
    d.escreve("sacados novos");
    ArquivoAtomico::ConfirmaConjunto({&c, &d});
    EXPECT_EQ(le(titulos), QByteArray("titulos novos"));
    EXPECT_EQ(le(sacados), QByteArray("sacados novos"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ArquivoAtomico, SegredoNasceSoDoDonoEPrimeiroCriadorVence)
{
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("chave"));
    // With no umask the mode seen is the one the writer asked for; a strict mask could turn a
    // wider mode into 0600 and hide the mistake.
    const mode_t antes = ::umask(0);
    ArquivoAtomico a(alvo, ArquivoAtomico::Permissao::SoDono);
    a.abre();
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(a.temporario()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);   // already while being written
    a.escreve("primeira");
    EXPECT_TRUE(a.confirmaSemSubstituir());
    ::umask(antes);
    ASSERT_EQ(::stat(QFile::encodeName(alvo).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ArquivoAtomico b(alvo, ArquivoAtomico::Permissao::SoDono);
    b.escreve("segunda");
    // Losing to an existing target is reported by false, not by an exception, and the first
    // content stays.
    EXPECT_FALSE(b.confirmaSemSubstituir());
    EXPECT_EQ(le(alvo), QByteArray("primeira"));
    // One file in the folder means the loser's temporary is already gone, although b is still in
    // scope.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(ArquivoAtomico, PlanilhaEmDiscoCheioGuardaAAnteriorENaoDeixaTemporario)
{
    DiscoPequeno disco(96);
    if (!disco.disponivel()) GTEST_SKIP() << "montar um disco de teste exige root";
    const QString alvo = disco.caminho(QStringLiteral("vendas.xlsx"));
    Relatorio::exportaXlsx(alvo, {QStringLiteral("A")}, {{QVariant(1)}}, QStringLiteral("Plan"));
    const QByteArray anterior = le(alvo);
    std::vector<QVariantList> linhas;
    // An xlsx file is compressed, so the 40000 texts are all different; repeated ones could shrink
    // enough to fit in 96 KB. The largest product, 39999 × 7919 = 316752081, still fits an int.
    for (int i = 0; i < 40000; ++i) linhas.push_back({QVariant(QStringLiteral("linha %1 com algum texto único %2").arg(i).arg(i * 7919))});
    try {
        Relatorio::exportaXlsx(alvo, {QStringLiteral("A")}, linhas, QStringLiteral("Plan"));
        // ADD_FAILURE lets the test go on, so the checks on the old file and the leftovers still
        // run.
        ADD_FAILURE() << "a planilha não cabe no disco e foi gravada";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("vendas.xlsx"), std::string::npos) << e.what();
    }
    EXPECT_EQ(le(alvo), anterior);
    EXPECT_EQ(disco.arquivos(), QStringList{QStringLiteral("vendas.xlsx")});
}

TEST(ArquivoAtomico, ArquivoSubstituidoGuardaAsPermissoes)
{
    // A target the user made read-only is replaced with the new content and stays read-only.
    QTemporaryDir dir;
    const QString destino = dir.filePath(QStringLiteral("SpedFiscal.txt"));
    {
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo\r\n");
    }
    // An ordinary user could not open this file for writing, so the new content has to arrive by
    // replacing the file, and the mode must be carried over to the replacement.
    ASSERT_EQ(::chmod(QFile::encodeName(destino).constData(), 0444), 0);
    ArquivoAtomico a(destino);
    a.escreve("novo\r\n");
    a.confirma();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(destino).constData(), &st), 0);
    // The wider mask also covers the set-id and sticky bits, which must not appear.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("novo\r\n"));
}

// A copy kept only for reference skips the sync but is still never seen half-written: a write
// that fails keeps the previous file and leaves no temporary; one that succeeds replaces it whole.
TEST(ArquivoAtomico, CopiaSemSincronizarNuncaFicaPelaMetade)
{
    SemSimulacao limpa;
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("envio-soap.xml"));
    auto copia = [&](const QByteArray& conteudo) {
        ArquivoAtomico a(alvo, ArquivoAtomico::Permissao::Normal, ArquivoAtomico::Sincronia::SoInteiro);
        a.escreve(conteudo);
        a.confirma();
    };
    // The counter is static and earlier tests may have raised it, so only the difference from this
    // value counts.
    const qint64 sincronizados = ArquivoAtomico::ArquivosSincronizados();
    copia("primeira troca");
    EXPECT_EQ(le(alvo), QByteArray("primeira troca"));

    ArquivoAtomico::SimulaDiscoCheioApos(1024);
    EXPECT_THROW(copia(QByteArray(70000, 'x')), std::runtime_error);
    // Switched off by hand because the next copy must succeed; limpa covers only the end of the
    // test.
    ArquivoAtomico::SimulaDiscoCheioApos(-1);
    EXPECT_EQ(le(alvo), QByteArray("primeira troca"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("envio-soap.xml")});

    copia("segunda troca");
    EXPECT_EQ(le(alvo), QByteArray("segunda troca"));
    // Three copies, one of them failed, have not moved the counter; the single grava below adds
    // exactly one.
    EXPECT_EQ(ArquivoAtomico::ArquivosSincronizados(), sincronizados);
    grava(alvo, "documento");   // the default still syncs
    EXPECT_EQ(ArquivoAtomico::ArquivosSincronizados(), sincronizados + 1);
}
