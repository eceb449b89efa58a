// A report laid out from a dataset read in packets: the first page is ready after a few packets,
// and the finished document is the one laid out from the dataset read whole, also when the
// dataset's filter leaves whole packets out.
#include "framework/FonteDataSet.h"
#include "platform/data/CursorFirebird.h"
#include "platform/data/DataSet.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/DiagramacaoProgressiva.h"
#include "platform/report/Exportacao.h"
#include "tests/support/BancoTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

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

// The groups 1 to `n`.
void insereGrupos(QSqlDatabase& db, int n = 400)
{
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (:I, 'GRUPO ' || :I); I = I + 1; END END")
                       .arg(n));
}
// The groups 1 to `n` read in parts of their codes (one of them empty), each part by a statement
// of the same text.
void lePorPartes(DataSet& ds, const QString& colunas, int n = 400)
{
    const QString sql = QStringLiteral("SELECT %1 FROM EST_GRUPO WHERE CODGRUPO BETWEEN :DE AND :ATE ORDER BY CODGRUPO").arg(colunas);
    std::vector<DataSet::Parte> partes;
    for (const auto& [de, ate] : {std::pair{1, 100}, {n + 1, n + 100}, {101, 250}, {251, n}})
        partes.push_back({sql, {{QStringLiteral("DE"), de}, {QStringLiteral("ATE"), ate}}});
    ds.setPartes(std::move(partes));
}

// The comma-separated copy `dg` writes, as its file holds it.
QByteArray copiaEscrita(DiagramacaoProgressiva& dg)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lista.csv"));
    exportaCsv(dg, arquivo);
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(arquivo não escrito)");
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
    insereGrupos(banco.db());
    const QString colunas = QStringLiteral("CODGRUPO, NOME, CAST(CODGRUPO / 7 AS INTEGER) AS SETE");
    const QString sql = QStringLiteral("SELECT %1 FROM EST_GRUPO ORDER BY CODGRUPO").arg(colunas);
    const std::thread::id daLista = std::this_thread::get_id();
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
    int foraDaLista = 0;   // calculated fields made in another thread than the list's
    const auto abre = [&](DataSet& ds, bool filtra, bool partes = false) {
        ds.setPacketRecords(20);
        ds.adicionaCalculado(QStringLiteral("DOBRO"), TipoCampo::Inteiro);
        ds.OnCalcFields = [&](DataSet& d) {
            foraDaLista += std::this_thread::get_id() != daLista;
            const qint64 codigo = d.FieldByName(QStringLiteral("CODGRUPO")).AsInteger();
            // some of them asked of the database on the list's connection, while its rows are read ahead
            const QVariant dobro = codigo % 10 == 0 ? valorSql(banco.db(), QStringLiteral("SELECT 2 * CODGRUPO FROM EST_GRUPO WHERE CODGRUPO = ?"), {codigo})
                                                    : QVariant(2 * codigo);
            d.FieldByName(QStringLiteral("DOBRO")).SetAsInteger(dobro.toLongLong());
        };
        if (filtra) filtraGrupos31a250(ds);
        if (partes) lePorPartes(ds, colunas);
        ds.Open();
    };
    const struct {
        bool filtra;
        int paginasAntes;   // laid out for a preview before the file is written
        bool partes;        // read by one statement per range of codes
    } casos[] = {{false, 0, false}, {false, 1, false}, {false, 3, false}, {true, 0, false}, {true, 1, false},
                 {false, 0, true},  {false, 1, true},  {false, 3, true},  {true, 1, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "filtra " << c.filtra << ", páginas antes " << c.paginasAntes << ", partes " << c.partes);
        DataSet inteiro(banco.db(), sql);
        abre(inteiro, c.filtra);
        Definicao d = definicao();
        d.emissao = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
        d.dados = std::make_shared<FonteDataSet>(inteiro);
        const QByteArray esperado = textoCsv(diagrama(d));

        DataSet lido(banco.db(), sql);
        abre(lido, c.filtra, c.partes);
        Definicao p = definicao();
        p.emissao = d.emissao;
        p.dados = FonteDataSet::emPacotes(lido);
        DiagramacaoProgressiva dg(std::move(p));
        if (c.paginasAntes > 0) dg.preparaAte(c.paginasAntes);
        const int lidasAntes = lido.linhasLidas();
        EXPECT_EQ(copiaEscrita(dg), esperado);
        EXPECT_FALSE(lido.temMaisLinhas());
        EXPECT_EQ(lido.linhasLidas(), c.filtra ? 180 : lidasAntes);
        EXPECT_LT(lidasAntes, 400);
        EXPECT_EQ(CursorFirebird::abertos(), 0);
    }
    EXPECT_EQ(foraDaLista, 0);
}

// A refusal of the database in the middle of the rows read ahead (a row whose column divides by
// zero) stops the file with the refusal the list read whole gives, whether the row is in the one
// statement or in a later part; nothing is written and the reading's transaction is ended.
TEST(FonteDataSet, EscritaDiretoNoArquivoParaNaRecusaDoBanco)
{
    BancoTeste banco;
    insereGrupos(banco.db());
    const QString colunas = QStringLiteral("CODGRUPO, NOME, 1 / (CODGRUPO - 300) AS INVERSO");
    const QString sql = QStringLiteral("SELECT %1 FROM EST_GRUPO ORDER BY CODGRUPO").arg(colunas);
    QString recusa;
    try {
        DataSet inteiro(banco.db(), sql);
        inteiro.setPacketRecords(0);
        inteiro.Open();
    } catch (const ErroBanco& e) {
        recusa = e.mensagem();
    }
    ASSERT_FALSE(recusa.isEmpty());
    for (const bool partes : {false, true}) {
        SCOPED_TRACE(partes);
        DataSet lido(banco.db(), sql);
        lido.setPacketRecords(20);
        if (partes) lePorPartes(lido, colunas);
        lido.Open();
        Definicao p = lista();
        p.dados = FonteDataSet::emPacotes(lido);
        DiagramacaoProgressiva dg(std::move(p));
        dg.preparaAte(1);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("lista.csv"));
        try {
            exportaCsv(dg, arquivo);
            ADD_FAILURE() << "escreveu o arquivo";
        } catch (const ErroBanco& e) {
            EXPECT_EQ(e.mensagem(), recusa);
        }
        EXPECT_FALSE(QFile::exists(arquivo));
        EXPECT_FALSE(lido.temMaisLinhas());
        EXPECT_EQ(CursorFirebird::abertos(), 0);
    }
}

// A list closed, read anew or let go while its rows are being read ahead for a file: the reading
// stops there and its transaction ends; read anew, the list writes the whole file again.
TEST(FonteDataSet, ListaFechadaNoMeioDaEscritaParaDeLerAdiante)
{
    BancoTeste banco;
    const int grupos = 3000;   // far more than is read ahead at a time
    insereGrupos(banco.db(), grupos);
    const QString sql = QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY CODGRUPO");
    const auto abre = [&](DataSet& ds, bool partes) {
        ds.setPacketRecords(20);
        if (partes) lePorPartes(ds, QStringLiteral("CODGRUPO, NOME"), grupos);
        ds.Open();
    };
    enum class Fim { Fecha, Reabre, Destroi };
    for (const bool partes : {false, true}) {
        for (const Fim fim : {Fim::Fecha, Fim::Reabre, Fim::Destroi}) {
            SCOPED_TRACE(testing::Message() << "partes " << partes << ", fim " << int(fim));
            auto lido = std::make_unique<DataSet>(banco.db(), sql);
            abre(*lido, partes);
            {
                Definicao p = lista();
                p.dados = FonteDataSet::emPacotes(*lido);
                DiagramacaoProgressiva dg(std::move(p));
                dg.leituraAdiante();
                for (int i = 0; i < 100; ++i) ASSERT_TRUE(dg.avanca());   // past the rows read at opening
                ASSERT_TRUE(lido->temMaisLinhas());
            }
            if (fim == Fim::Fecha) lido->Close();
            else if (fim == Fim::Reabre) lido->Refresh();
            else lido.reset();
            EXPECT_EQ(CursorFirebird::abertos(), fim == Fim::Reabre ? 1 : 0);
            if (!lido) continue;
            if (!lido->Active()) lido->Open();
            DataSet inteiro(banco.db(), sql);
            abre(inteiro, partes);
            Definicao d = lista();
            d.dados = std::make_shared<FonteDataSet>(inteiro);
            const QByteArray esperado = textoCsv(diagrama(d));
            Definicao p = lista();
            p.dados = FonteDataSet::emPacotes(*lido);
            DiagramacaoProgressiva dg(std::move(p));
            EXPECT_EQ(copiaEscrita(dg), esperado);
            EXPECT_EQ(CursorFirebird::abertos(), 0);
        }
    }
}

// A source keeps where the columns it was asked for are; the dataset opened again with its
// columns in another order, or with fewer, is read by the places they have then.
TEST(FonteDataSet, ColunasPorNomeDepoisDeAbertoDeNovoComOutrasColunas)
{
    BancoTeste banco;
    executaSql(banco.db(), QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (7, 'FERRAGENS')"));
    DataSet ds(banco.db(), QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO"));
    ds.Open();
    const FonteDataSet fonte(ds);
    const auto le = [&] {
        QStringList r;
        for (const char* nome : {"CODGRUPO", "NOME", "nome", "CODGRUPO", "NAO_HA"}) r << fonte.valor(0, QString::fromLatin1(nome)).toString();
        return r;
    };
    const QStringList esperado{"7", "FERRAGENS", "FERRAGENS", "7", ""};
    EXPECT_EQ(le(), esperado);
    ds.Close();
    ds.setSQL(QStringLiteral("SELECT NOME, CODGRUPO FROM EST_GRUPO"));
    ds.Open();
    EXPECT_EQ(le(), esperado);
    ds.Close();
    ds.setSQL(QStringLiteral("SELECT NOME FROM EST_GRUPO"));
    ds.Open();
    EXPECT_FALSE(fonte.valor(0, QStringLiteral("CODGRUPO")).isValid());
    EXPECT_EQ(fonte.valor(0, QStringLiteral("NOME")).toString(), QStringLiteral("FERRAGENS"));
}
