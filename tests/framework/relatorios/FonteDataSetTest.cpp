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

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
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
using Trechos = std::vector<std::pair<int, int>>;

// The groups read in parts, one per range of codes, each part by a statement of the same text.
void lePorTrechos(DataSet& ds, const QString& colunas, const Trechos& trechos)
{
    const QString sql = QStringLiteral("SELECT %1 FROM EST_GRUPO WHERE CODGRUPO BETWEEN :DE AND :ATE ORDER BY CODGRUPO").arg(colunas);
    std::vector<DataSet::Parte> partes;
    for (const auto& [de, ate] : trechos) partes.push_back({sql, {{QStringLiteral("DE"), de}, {QStringLiteral("ATE"), ate}}});
    ds.setPartes(std::move(partes));
}

// The groups 1 to `n` read in parts of their codes (one of them empty).
void lePorPartes(DataSet& ds, const QString& colunas, int n = 400)
{
    lePorTrechos(ds, colunas, {{1, 100}, {n + 1, n + 100}, {101, 250}, {251, n}});
}

// The groups 1 to `n` in parts of `tamanho` codes.
Trechos trechosDe(int n, int tamanho)
{
    Trechos t;
    for (int de = 1; de <= n; de += tamanho) t.push_back({de, std::min(n, de + tamanho - 1)});
    return t;
}

// While it lives, later parts of a list read ahead are read by `n` readers at the same time, the
// extra ones opening their connections at once.
struct Leitores {
    explicit Leitores(int n) { DataSet::defineLeitoresAdiante(n, 0); }
    ~Leitores() { DataSet::defineLeitoresAdiante(0); }
};

// Users' attachments to the database of `db` now (`db`'s included).
int anexos(QSqlDatabase& db)
{
    return valorSql(db, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0")).toInt();
}

// Waits up to ten seconds for `feito`.
bool aguarda(const std::function<bool()>& feito)
{
    QElapsedTimer t;
    t.start();
    while (!feito()) {
        if (t.elapsed() > 10000) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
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

// A list closed, read anew or let go while its rows are being read ahead for a file, also with
// its later parts being read on other connections at the same time: the reading stops there, its
// transactions end and those connections are closed; read anew, the list writes the whole file
// again.
TEST(FonteDataSet, ListaFechadaNoMeioDaEscritaParaDeLerAdiante)
{
    BancoTeste banco;
    const int grupos = 3000;   // far more than is read ahead at a time
    insereGrupos(banco.db(), grupos);
    const int antes = anexos(banco.db());
    const QString sql = QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY CODGRUPO");
    enum class Partes { Nenhuma, Quatro, Trinta };
    const auto abre = [&](DataSet& ds, Partes partes) {
        ds.setPacketRecords(20);
        if (partes == Partes::Quatro) lePorPartes(ds, QStringLiteral("CODGRUPO, NOME"), grupos);
        else if (partes == Partes::Trinta) lePorTrechos(ds, QStringLiteral("CODGRUPO, NOME"), trechosDe(grupos, 100));
        ds.Open();
    };
    const struct {
        Partes partes;
        int leitores;
    } casos[] = {{Partes::Nenhuma, 1}, {Partes::Quatro, 1}, {Partes::Trinta, 3}};
    enum class Fim { Fecha, Reabre, Destroi };
    for (const auto& c : casos) {
        for (const Fim fim : {Fim::Fecha, Fim::Reabre, Fim::Destroi}) {
            SCOPED_TRACE(testing::Message() << "partes " << int(c.partes) << ", leitores " << c.leitores << ", fim " << int(fim));
            const Leitores leitores(c.leitores);
            auto lido = std::make_unique<DataSet>(banco.db(), sql);
            abre(*lido, c.partes);
            {
                Definicao p = lista();
                p.dados = FonteDataSet::emPacotes(*lido);
                DiagramacaoProgressiva dg(std::move(p));
                dg.leituraAdiante();
                for (int i = 0; i < 100; ++i) ASSERT_TRUE(dg.avanca());   // past the rows read at opening
                ASSERT_TRUE(lido->temMaisLinhas());
                // parts are left beyond those read ahead: every extra reader opens its connection
                EXPECT_TRUE(aguarda([&] { return anexos(banco.db()) == antes + c.leitores - 1; }));
            }
            if (fim == Fim::Fecha) lido->Close();
            else if (fim == Fim::Reabre) lido->Refresh();
            else lido.reset();
            EXPECT_EQ(CursorFirebird::abertos(), fim == Fim::Reabre ? 1 : 0);
            EXPECT_EQ(DataSet::conexoesDeLeitura(), 0);
            EXPECT_EQ(anexos(banco.db()), antes);
            if (!lido) continue;
            if (!lido->Active()) lido->Open();
            DataSet inteiro(banco.db(), sql);
            abre(inteiro, c.partes);
            Definicao d = lista();
            d.dados = std::make_shared<FonteDataSet>(inteiro);
            const QByteArray esperado = textoCsv(diagrama(d));
            Definicao p = lista();
            p.dados = FonteDataSet::emPacotes(*lido);
            DiagramacaoProgressiva dg(std::move(p));
            EXPECT_EQ(copiaEscrita(dg), esperado);
            EXPECT_EQ(CursorFirebird::abertos(), 0);
            EXPECT_EQ(anexos(banco.db()), antes);
        }
    }
}

// Later parts read at the same time, on connections of their own, give the file the parts read
// one after the other give: one statement, one part, and many parts of very different sizes (some
// empty, out of the codes' order). Every extra connection is closed at the end.
TEST(FonteDataSet, PartesLidasAoMesmoTempoDaoACopiaDeUmaAposOutra)
{
    BancoTeste banco;
    const int grupos = 3000;
    insereGrupos(banco.db(), grupos);
    const int antes = anexos(banco.db());
    const QString colunas = QStringLiteral("CODGRUPO, NOME");
    const QString sql = QStringLiteral("SELECT %1 FROM EST_GRUPO ORDER BY CODGRUPO").arg(colunas);
    const struct {
        const char* nome;
        Trechos trechos;
        int extras;   // connections opened by 3 readers
    } casos[] = {
        {"um comando", {}, 0},
        {"uma parte", {{1, grupos}}, 0},
        {"muitas partes", {{2001, 2400}, {1, 1}, {5001, 5100}, {2, 1500}, {2401, 2402}, {1501, 1600}, {6000, 6001}, {1601, 2000}, {2403, grupos}}, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        int extras = 0;               // connections the readers are to open
        bool aguardaLeitores = false;
        int ligadas = -1;             // extra connections open when the rows began to be read ahead
        const auto abre = [&](DataSet& ds) {
            ds.setPacketRecords(20);
            if (!c.trechos.empty()) lePorTrechos(ds, colunas, c.trechos);
            ds.adicionaCalculado(QStringLiteral("NADA"), TipoCampo::Inteiro);
            ds.OnCalcFields = [&](DataSet&) {
                if (!std::exchange(aguardaLeitores, false)) return;
                aguarda([&] { return DataSet::conexoesDeLeitura() >= extras; });
                ligadas = DataSet::conexoesDeLeitura();
            };
            ds.Open();
        };
        DataSet inteiro(banco.db(), sql);
        abre(inteiro);
        Definicao d = lista();
        d.dados = std::make_shared<FonteDataSet>(inteiro);
        const QByteArray esperado = textoCsv(diagrama(d));
        for (const int n : {1, 3}) {
            SCOPED_TRACE(n);
            const Leitores leitores(n);
            DataSet lido(banco.db(), sql);
            abre(lido);
            Definicao p = lista();
            p.dados = FonteDataSet::emPacotes(lido);
            DiagramacaoProgressiva dg(std::move(p));
            dg.preparaAte(1);
            extras = n == 1 ? 0 : c.extras;
            aguardaLeitores = true;
            EXPECT_EQ(copiaEscrita(dg), esperado);
            EXPECT_EQ(ligadas, extras);
            EXPECT_FALSE(lido.temMaisLinhas());
            EXPECT_EQ(CursorFirebird::abertos(), 0);
            EXPECT_EQ(DataSet::conexoesDeLeitura(), 0);
            EXPECT_EQ(anexos(banco.db()), antes);
        }
    }
}

// A refusal of the database in a part read at the same time as others comes after every row of
// the parts before it, as the refusal the list read whole gives; nothing is left open.
TEST(FonteDataSet, RecusaNumaParteLidaAoMesmoTempoVemDepoisDasLinhasAntes)
{
    BancoTeste banco;
    insereGrupos(banco.db());
    const int antes = anexos(banco.db());
    const QString colunas = QStringLiteral("CODGRUPO, NOME, 1 / (CODGRUPO - 300) AS INVERSO");
    QString recusa;
    try {
        DataSet inteiro(banco.db(), QStringLiteral("SELECT %1 FROM EST_GRUPO ORDER BY CODGRUPO").arg(colunas));
        inteiro.setPacketRecords(0);
        inteiro.Open();
    } catch (const ErroBanco& e) {
        recusa = e.mensagem();
    }
    ASSERT_FALSE(recusa.isEmpty());
    const struct {
        const char* nome;
        Trechos trechos;
        int linhasAntes;
    } casos[] = {{"no meio", trechosDe(400, 20), 299}, {"na última", {{301, 400}, {1, 299}, {300, 300}}, 399}};
    for (const auto& c : casos) {
        for (const int n : {1, 3}) {
            SCOPED_TRACE(testing::Message() << c.nome << ", leitores " << n);
            const Leitores leitores(n);
            DataSet lido(banco.db(), QStringLiteral("SELECT %1 FROM EST_GRUPO ORDER BY CODGRUPO").arg(colunas));
            lido.setPacketRecords(20);
            lePorTrechos(lido, colunas, c.trechos);
            lido.Open();
            int linhas = lido.linhasLidas();
            qint64 ultimo = 0;
            QVector<QVariant> v;
            try {
                while (lido.leAdiante(v)) {
                    ++linhas;
                    ultimo = v[0].toLongLong();
                }
                ADD_FAILURE() << "leu até o fim";
            } catch (const ErroBanco& e) {
                EXPECT_EQ(e.mensagem(), recusa);
            }
            EXPECT_EQ(linhas, c.linhasAntes);
            EXPECT_EQ(ultimo, 299);
            EXPECT_FALSE(lido.temMaisLinhas());
            EXPECT_EQ(CursorFirebird::abertos(), 0);
            EXPECT_EQ(DataSet::conexoesDeLeitura(), 0);
            EXPECT_EQ(anexos(banco.db()), antes);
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

// A value read in place is the value read by copy: in the rows the dataset holds, in the rows read
// ahead past them (each packet keeping the last row of the one before), a null, an unknown column,
// a row not read.
TEST(FonteDataSet, ValorNoLugarIgualAoValorCopiado)
{
    BancoTeste banco;
    insereGrupos(banco.db(), 150);
    DataSet ds(banco.db(), QStringLiteral("SELECT CODGRUPO, NOME, CAST(NULL AS VARCHAR(5)) AS NADA FROM EST_GRUPO ORDER BY CODGRUPO"));
    ds.setPacketRecords(20);
    ds.Open();
    const auto fonte = FonteDataSet::emPacotes(ds);
    const auto confere = [&](int linha) {
        SCOPED_TRACE(linha);
        for (const char* nome : {"CODGRUPO", "nome", "NADA", "NAO_HA"}) {
            QVariant copia;
            const QVariant& v = fonte->valorEm(linha, QString::fromLatin1(nome), copia);
            const QVariant esperado = fonte->valor(linha, QString::fromLatin1(nome));
            EXPECT_EQ(v.metaType(), esperado.metaType()) << nome;
            EXPECT_EQ(v, esperado) << nome;
        }
        QVariant copia;
        EXPECT_EQ(fonte->valorEm(linha, QStringLiteral("CODGRUPO"), copia).toInt(), linha < 150 ? linha + 1 : 0);
    };
    const int guardadas = fonte->linhas();
    for (int l = 0; l < guardadas; ++l) confere(l);
    fonte->leituraAdiante();
    int vistas = guardadas;
    while (fonte->leMais()) {
        // the packet before's last row, and the new ones
        for (int l = vistas - 1; l < fonte->linhas(); ++l) confere(l);
        vistas = fonte->linhas();
    }
    EXPECT_EQ(vistas, 150);
    confere(150);
}
