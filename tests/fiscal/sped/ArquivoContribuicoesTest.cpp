// Whole EFD-Contribuições files of a small company: structure, block chain by period and condition,
// golden files.
#include "EmpresaPequena.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Sped;
using namespace Sped::EPC;

namespace {

struct Resultado {
    QStringList linhas;
    QStringList erros;
    QByteArray bytes;
};

Resultado gera(QDate ini, QDate fim, const QString& codVer, bool comBlocoI, bool com0145,
               const std::function<void(TFisSPEDPisCofins&)>& ajuste = {})
{
    QTemporaryDir dir;
    Resultado r;
    TFisSPEDPisCofins sped;
    sped.SetOnError([&](const QString& m) { r.erros << m; });
    sped.SetArquivo(dir.filePath(QStringLiteral("PisCofins.txt")));
    sped.SetDT_INI(ini);
    sped.SetDT_FIN(fim);
    sped.IniciaGeracao();
    if (ajuste) ajuste(sped);
    EmpresaPequena::preencheContribuicoes(sped, codVer, comBlocoI, com0145);
    sped.GeraArquivoTXT();
    r.linhas = EmpresaPequena::lerLinhas(dir.filePath(QStringLiteral("PisCofins.txt")));
    QFile f(dir.filePath(QStringLiteral("PisCofins.txt")));
    if (f.open(QIODevice::ReadOnly)) r.bytes = f.readAll();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("PisCofins.txt")});
    return r;
}

QString ordemDosBlocos(const QStringList& linhas)
{
    QString ordem;
    for (const QString& l : linhas)
        if (ordem.isEmpty() || ordem.back() != l.at(1)) ordem += l.at(1);
    return ordem;
}

QStringList linhasDo(const QStringList& linhas, const QString& reg)
{
    QStringList r;
    for (const QString& l : linhas)
        if (l.startsWith(u'|' + reg + u'|')) r << l;
    return r;
}

} // namespace

TEST(SpedContribuicoesArquivo, ArquivosCompletosPorPeriodoECondicao)
{
    struct Caso { const char* golden; QDate ini, fim; const char* versao; bool blocoI; bool r0145; const char* blocos; } casos[] = {
        {"efd_contribuicoes_2019_03_v006.txt", {2019, 3, 1}, {2019, 3, 31}, "006", false, true, "0ACDFMP19"},
        {"efd_contribuicoes_2014_04_v003_bloco_i.txt", {2014, 4, 1}, {2014, 4, 30}, "003", true, false, "0ACDFIM19"},
        {"efd_contribuicoes_2013_06_v002.txt", {2013, 6, 1}, {2013, 6, 30}, "002", true, true, "0ACDFMP19"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.golden);
        const Resultado r = gera(c.ini, c.fim, QString::fromLatin1(c.versao), c.blocoI, c.r0145);
        EXPECT_EQ(EmpresaPequena::confereEstrutura(r.linhas), QString());
        EXPECT_EQ(ordemDosBlocos(r.linhas), QString::fromLatin1(c.blocos));
        EXPECT_EQ(r.erros, QStringList());
        const QString caminho = QStringLiteral(BALCORA_FONTES "/tests/fiscal/sped/golden/") + QLatin1String(c.golden);
        if (qEnvironmentVariableIsSet("SPED_ATUALIZA_GOLDEN")) {
            QFile g(caminho);
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write(r.bytes);
        }
        QFile g(caminho);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << qPrintable(caminho);
        EXPECT_EQ(g.readAll(), r.bytes);
    }
}
