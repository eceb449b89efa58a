// A report laid out from a dataset read in packets: the first page is ready after a few packets,
// and the finished document is the one laid out from the dataset read whole, also when the
// dataset's filter leaves whole packets out.
#include "framework/FonteDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/DiagramacaoProgressiva.h"
#include "platform/report/Exportacao.h"
#include "tests/support/BancoTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Relatorio;

namespace {

Definicao lista()
{
    Definicao d;
    d.titulo = QStringLiteral("Grupos");
    d.detalhe.altura = 5;
    d.detalhe.campo({0, 0, 20, 5}, QStringLiteral("CODGRUPO"));
    d.detalhe.campo({20, 0, 60, 5}, QStringLiteral("NOME"));
    d.resumo.altura = 5;
    d.resumo.contagem({0, 0, 20, 5}, Escopo::Relatorio);
    return d;
}

// Leaves the groups 31 to 250 out: whole packets of 20 among them.
void filtraGrupos31a250(DataSet& ds)
{
    ds.OnFilterRecord = [](DataSet& d) {
        const qint64 c = d.FieldByName(QStringLiteral("CODGRUPO")).AsInteger();
        return c <= 30 || c > 250;
    };
    ds.setFiltered(true);
}

} // namespace

TEST(FonteDataSet, EmPacotesAprontaAPrimeiraPaginaEDaOMesmoDocumento)
{
    BancoTeste banco;
    executaSql(banco.db(), QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 400) DO BEGIN "
                                          "INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (:I, 'GRUPO ' || :I); I = I + 1; END END"));
    const QString sql = QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY CODGRUPO");
    for (const bool filtra : {false, true}) {
        SCOPED_TRACE(filtra);
        const auto abre = [&](DataSet& ds) {
            ds.setPacketRecords(20);
            if (filtra) filtraGrupos31a250(ds);
            ds.Open();
        };
        DataSet inteiro(banco.db(), sql);
        abre(inteiro);
        Definicao d = lista();
        d.dados = std::make_shared<FonteDataSet>(inteiro);
        const Documento esperado = diagrama(d);

        DataSet emPacotes(banco.db(), sql);
        abre(emPacotes);
        Definicao p = lista();
        p.dados = FonteDataSet::emPacotes(emPacotes);
        DiagramacaoProgressiva dg(p);
        dg.preparaAte(1);
        EXPECT_EQ(dg.paginasProntas(), 1);
        EXPECT_TRUE(emPacotes.temMaisLinhas());
        EXPECT_LT(emPacotes.linhasLidas(), filtra ? 180 : 400);
        const Documento& doc = dg.termina();
        EXPECT_FALSE(emPacotes.temMaisLinhas());
        EXPECT_EQ(emPacotes.linhasLidas(), filtra ? 180 : 400);
        EXPECT_EQ(textoCsv(doc), textoCsv(esperado));
        EXPECT_GT(esperado.quantidade(), 1);
    }
}

// Written straight to a file after none or some of its pages were laid out for a preview, a list
// read in packets gives the file of the list read whole: groups closed across the packets read
// ahead, a calculated field, the totals. Rows read ahead are not kept in the dataset; a filtered
// dataset keeps reading (and keeping) its packets, the filter deciding which rows are laid out.
TEST(FonteDataSet, EscritaDiretoNoArquivoLeAdianteSemGuardarAsLinhas)
{
    BancoTeste banco;
    executaSql(banco.db(), QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 400) DO BEGIN "
                                          "INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (:I, 'GRUPO ' || :I); I = I + 1; END END"));
    const QString sql = QStringLiteral("SELECT CODGRUPO, NOME, CAST(CODGRUPO / 7 AS INTEGER) AS SETE FROM EST_GRUPO ORDER BY CODGRUPO");
    const auto definicao = [] {
        Definicao d = lista();
        d.detalhe.campo({80, 0, 20, 5}, QStringLiteral("DOBRO"));
        Grupo g;
        g.campoQuebra = QStringLiteral("SETE");
        g.cabecalho.altura = 5;
        g.cabecalho.campo({0, 0, 20, 5}, QStringLiteral("SETE"));
        g.rodape.altura = 5;
        g.rodape.campo({0, 0, 20, 5}, QStringLiteral("NOME"));   // the group's last row
        g.rodape.soma({20, 0, 30, 5}, QStringLiteral("DOBRO"), Escopo::Grupo);
        d.grupos.push_back(std::move(g));
        d.resumo.soma({20, 0, 30, 5}, QStringLiteral("CODGRUPO"), Escopo::Relatorio);
        return d;
    };
    const auto abre = [&](DataSet& ds, bool filtra) {
        ds.setPacketRecords(20);
        ds.adicionaCalculado(QStringLiteral("DOBRO"), TipoCampo::Inteiro);
        ds.OnCalcFields = [](DataSet& d) { d.FieldByName(QStringLiteral("DOBRO")).SetAsInteger(2 * d.FieldByName(QStringLiteral("CODGRUPO")).AsInteger()); };
        if (filtra) filtraGrupos31a250(ds);
        ds.Open();
    };
    const struct {
        bool filtra;
        int paginasAntes;   // laid out for a preview before the file is written
    } casos[] = {{false, 0}, {false, 1}, {false, 3}, {true, 0}, {true, 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "filtra " << c.filtra << ", páginas antes " << c.paginasAntes);
        DataSet inteiro(banco.db(), sql);
        abre(inteiro, c.filtra);
        Definicao d = definicao();
        d.emissao = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
        d.dados = std::make_shared<FonteDataSet>(inteiro);
        const QByteArray esperado = textoCsv(diagrama(d));

        DataSet lido(banco.db(), sql);
        abre(lido, c.filtra);
        Definicao p = definicao();
        p.emissao = d.emissao;
        p.dados = FonteDataSet::emPacotes(lido);
        DiagramacaoProgressiva dg(std::move(p));
        if (c.paginasAntes > 0) dg.preparaAte(c.paginasAntes);
        const int lidasAntes = lido.linhasLidas();
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("lista.csv"));
        exportaCsv(dg, arquivo);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), esperado);
        EXPECT_FALSE(lido.temMaisLinhas());
        EXPECT_EQ(lido.linhasLidas(), c.filtra ? 180 : lidasAntes);
        EXPECT_LT(lidasAntes, 400);
    }
}
