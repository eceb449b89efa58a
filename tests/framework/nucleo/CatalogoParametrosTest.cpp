#include "framework/CatalogoParametros.h"
#include "framework/Parametros.h"
#include "framework/formParametrosConfig.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/Tela.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// The two-letter sectors of parameter keys.
const QStringList Setores = {"GE", "VE", "ES", "CO", "CX", "EC", "UT", "CL", "CF", "FR", "CP", "CT", "EE", "EM", "EN",
                             "TR", "BD", "CE", "BB", "IT", "UN", "ST", "UC", "SI", "DP", "SF", "TL", "LO"};

QString leArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The names the schema defines (tables, columns, views…): a quoted text equal to one of them in the
// code is a column, not a parameter key. Texts between quotes and comments of the scripts are left
// out, so a key the scripts read ('ES_COD_PADRAO') still counts as a key.
QSet<QString> nomesDoEsquema()
{
    QSet<QString> nomes;
    static const QRegularExpression literal(QStringLiteral("'[^']*'|--[^\n]*"));
    static const QRegularExpression nome(QStringLiteral("\\b[A-Z][A-Z0-9_]+\\b"));
    QDirIterator it(QStringLiteral(BALCORA_FONTES "/db/sql"), {QStringLiteral("*.sql")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString texto = leArquivo(it.next()).replace(literal, QStringLiteral(" "));
        for (auto m = nome.globalMatch(texto); m.hasNext();) nomes << m.next().captured();
    }
    return nomes;
}

} // namespace

// Every key-shaped text of the programs' sources is a catalogued parameter (or a schema name or one
// of the layout field names below): a key typed wrong, or a new key left out of the catalogue, fails
// here rather than reading "off" in silence.
TEST(CatalogoParametros, TodaChaveLidaNoCodigoEstaNoCatalogo)
{
    // Field names of file layouts (SPED, NF-e) and calculated columns that look like keys.
    const QSet<QString> naoParametros = {"EX_IPI", "EX_TIPI", "GT_FIN", "CP_INICIAL", "CP_FINAL"};
    const QSet<QString> esquema = nomesDoEsquema();
    static const QRegularExpression chave(QStringLiteral("[\"']((?:%1)_[A-Z0-9_+\\-]+)[\"']").arg(Setores.join(QLatin1Char('|'))));
    QStringList faltam;
    int lidas = 0;
    for (const char* area : {"apps", "framework", "platform", "db", "registers", "stock", "purchasing", "sales", "pos", "fiscal", "finance"}) {
        QDirIterator it(QStringLiteral(BALCORA_FONTES "/") + QLatin1String(area), {"*.cpp", "*.h", "*.sql"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString arquivo = it.next();
            if (arquivo.contains(QLatin1String("/CatalogoParametros."))) continue;
            const QString texto = leArquivo(arquivo);
            for (auto m = chave.globalMatch(texto); m.hasNext();) {
                const QString k = m.next().captured(1);
                if (naoParametros.contains(k) || (esquema.contains(k) && !CatalogoParametros::Procura(k))) continue;
                ++lidas;
                if (!CatalogoParametros::Procura(k)) faltam << QDir(QStringLiteral(BALCORA_FONTES)).relativeFilePath(arquivo) + ": " + k;
            }
        }
    }
    EXPECT_GT(lidas, 300);
    EXPECT_TRUE(faltam.isEmpty()) << faltam.join(QLatin1Char('\n')).toStdString();
}

TEST(CatalogoParametros, CadaChaveUmaVezComDescricaoEGrupo)
{
    QSet<QString> vistas;
    QSet<int> codigos;
    for (const CatalogoParametros::Parametro& p : CatalogoParametros::Todos()) {
        const QString k = QString::fromUtf8(p.chave);
        EXPECT_FALSE(vistas.contains(k)) << k.toStdString();
        vistas << k;
        EXPECT_FALSE(QString::fromUtf8(p.descricao).trimmed().isEmpty()) << k.toStdString();
        EXPECT_LE(k.size(), 30) << k.toStdString();   // SYS_PARAMETRO.NOME
        EXPECT_NE(CatalogoParametros::Grupo(k), k.left(2)) << k.toStdString();
        if (p.codigo > 0) {
            EXPECT_FALSE(codigos.contains(p.codigo)) << k.toStdString();
            codigos << p.codigo;
        }
    }
    // The numbers messages cite.
    EXPECT_EQ(CatalogoParametros::Procura(" VE_CLIENTE_AVULSO ")->codigo, 109);
    EXPECT_EQ(CatalogoParametros::Procura("VE_PLANO_NV")->codigo, 251);
    EXPECT_EQ(CatalogoParametros::Procura("VE_INEXISTENTE"), nullptr);
}

// A new database: the window lists every parameter, stored or not, with its description, group and
// default; a value typed for a key not yet stored is written with the catalogue's description and
// number, and the bank's sector shows its own keys told apart by their descriptions.
TEST(JanelaParametros, ListaOCatalogoInteiroEGravaChaveNova)
{
    AmbienteFramework amb;
    TformParametrosConfig janela;
    Tela tela(&janela);
    const QStringList nomes = tela.coluna("grdParametros", "Parâmetro");
    EXPECT_GE(nomes.size(), int(CatalogoParametros::Todos().size()));
    for (const char* k : {"GE_TRABALHA_GRADE", "GE_SPED", "GE_NFC-E", "ES_CODIGO_NCM", "ES_COD_PADRAO", "VE_CODIGO_BARRA",
                          "VE_CFOP_NFCE", "ES_CODIGO_CEST", "BD_CXA_COBRANCA", "BD_HIS_COBRANCA"})
        EXPECT_TRUE(nomes.contains(QLatin1String(k))) << k;

    const int linha = int(nomes.indexOf("GE_TRABALHA_GRADE"));
    EXPECT_EQ(tela.celula("grdParametros", linha, "Grupo"), "Geral");
    EXPECT_EQ(tela.celula("grdParametros", linha, "Padrão"), "NÃO");
    EXPECT_FALSE(tela.celula("grdParametros", linha, "Descrição").isEmpty());
    EXPECT_EQ(tela.celula("grdParametros", linha, "Valor"), "");

    // Typed and saved: stored with the catalogue's description.
    janela.grdParametros->setCurrentCell(linha, TformParametrosConfig::ColValor);
    tela.digitaNaCelula("grdParametros", "Valor", "SIM");
    tela.tecla(Qt::Key_Return);
    tela.clica("Gravar");
    EXPECT_TRUE(amb.dialogos.textos().contains("Parâmetros gravados com sucesso!"));
    EXPECT_TRUE(PegaParametro("GE_TRABALHA_GRADE").Ligado());
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT DESCRICAO FROM SYS_PARAMETRO WHERE NOME = 'GE_TRABALHA_GRADE'").toString(),
              QString::fromUtf8(CatalogoParametros::Procura("GE_TRABALHA_GRADE")->descricao));

    // A key with a number of its own takes that number when stored.
    amb.sys.MudaValorParametro("VE_PLANO_AVISTA", "1");
    amb.sys.MudaValorParametro("VE_CLIENTE_CH_SC", "5");
    executaSql(amb.banco.db(), "DELETE FROM SYS_PARAMETRO WHERE NOME = 'VE_PLANO_NV'");
    amb.sys.MudaValorParametro("VE_PLANO_NV", "3");
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT CODPARAMETRO FROM SYS_PARAMETRO WHERE NOME = 'VE_PLANO_NV'").toInt(), 251);

    // The bank's settings: only its sector, each key with its description.
    janela.DefineSetor("BD");
    const QStringList bd = tela.coluna("grdParametros", "Parâmetro");
    EXPECT_TRUE(bd.contains("BD_EMPRESA") && bd.contains("BD_AGENCIA"));
    for (const QString& k : bd) EXPECT_TRUE(k.startsWith("BD_")) << k.toStdString();
    const QStringList descricoes = tela.coluna("grdParametros", "Descrição");
    EXPECT_EQ(QSet<QString>(descricoes.begin(), descricoes.end()).size(), descricoes.size());
}

// A database the builder makes names the walk-in customer and the cash plan the point of sale asks
// for, by the numbers its messages cite, and the code types a barcode is read by.
TEST(JanelaParametros, BancoNovoJaNomeiaClienteAvulsoPlanoECodigos)
{
    AmbienteFramework amb(BancoTeste::Modo::Embarcado, BancoTeste::Dados::DiaUm);
    TformParametrosConfig janela;
    Tela tela(&janela);
    const QStringList nomes = tela.coluna("grdParametros", "Parâmetro");
    struct Caso { const char* chave; const char* codigo; const char* valor; };
    for (const Caso& c : {Caso{"VE_CLIENTE_AVULSO", "109", "1"}, Caso{"VE_PLANO_NV", "251", "1"}, Caso{"VE_CODIGO_BARRA", "", "2"},
                          Caso{"ES_COD_PADRAO", "", "1"}, Caso{"VE_CFOP_NFCE", "", "5102"}}) {
        const int linha = int(nomes.indexOf(QLatin1String(c.chave)));
        ASSERT_GE(linha, 0) << c.chave;
        if (*c.codigo) {
            EXPECT_EQ(tela.celula("grdParametros", linha, "Código"), QLatin1String(c.codigo)) << c.chave;
        }
        EXPECT_EQ(tela.celula("grdParametros", linha, "Valor"), QLatin1String(c.valor)) << c.chave;
    }
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = 1").toString(), "A VISTA");
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT NOME FROM GER_CONDICAOPAGAMENTO WHERE CODCONDICAOPAGAMENTO = 1").toString(), "A VISTA");
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT NOME FROM EST_TIPOCODIGOMERCADORIA WHERE CODTIPOCODIGOMERCADORIA = 2").toString(),
              "CODIGO DE BARRAS");
    // The counters go on after the rows.
    EXPECT_EQ(amb.sys.NovoCodigo("ID_CLIFOR"), 2);
    EXPECT_EQ(amb.sys.NovoCodigo("CODUNIDADE"), 17);
    EXPECT_EQ(amb.sys.NovoCodigo("CODCFOP"), 6950);
}
