// A report laid out from a dataset read in packets: the first page is ready after a few packets,
// and the finished document is the one laid out from the dataset read whole, also when the
// dataset's filter leaves whole packets out.
#include "framework/FonteDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/DiagramacaoProgressiva.h"
#include "platform/report/Exportacao.h"
#include "tests/support/BancoTeste.h"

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

} // namespace

TEST(FonteDataSet, EmPacotesAprontaAPrimeiraPaginaEDaOMesmoDocumento)
{
    BancoTeste banco;
    executaSql(banco.db(), QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 400) DO BEGIN "
                                          "INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (:I, 'GRUPO ' || :I); I = I + 1; END END"));
    const QString sql = QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY CODGRUPO");
    for (const bool filtra : {false, true}) {
        SCOPED_TRACE(filtra);
        // filtered: the rows 31 to 250 are left out, whole packets of 20 among them
        const auto abre = [&](DataSet& ds) {
            ds.setPacketRecords(20);
            if (filtra) {
                ds.OnFilterRecord = [](DataSet& d) {
                    const qint64 c = d.FieldByName(QStringLiteral("CODGRUPO")).AsInteger();
                    return c <= 30 || c > 250;
                };
                ds.setFiltered(true);
            }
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
