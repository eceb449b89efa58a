#include "platform/ui/Componentes.h"
#include "framework/ExecutaSql.h"
#include "platform/core/Texto.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/IndiceNomesCliFor.h"
#include "registers/clientes/formCliForBusca.h"
#include "registers/clientes/formCliforSeleciona.h"
#include "framework/LeituraEmPartes.h"
#include "platform/data/DataSet.h"
#include "tests/registers/AmbienteClientes.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// Names found by a search, in list order.
QStringList busca(OpcoesBuscaCliFor o)
{
    DataSet ds(dmSYS->SQLConn, QString());
    ds.setConsulta(BuscaCliFor::MontaSQL(o));
    ds.Open();
    QStringList nomes;
    for (ds.First(); !ds.Eof(); ds.Next()) nomes << ds.FieldByName(QStringLiteral("NOME")).AsString();
    return nomes;
}

OpcoesBuscaCliFor opcoes(const QString& tipo, const QString& campo, const QString& modo, const QString& texto)
{
    OpcoesBuscaCliFor o;
    o.tipo = tipo;
    o.campo = campo;
    o.modo = modo;
    o.texto = texto;
    o.ultimoId = std::numeric_limits<int>::max();   // no "last created" row unless a case asks for it
    return o;
}

struct Cadastros {
    AmbienteClientes a;
    int maria, ambos, inativo;
    Cadastros()
    {
        a.criaCliFor(QStringLiteral("JOAO D'AVILA"));
        a.criaCliFor(QStringLiteral("100% ALGODAO"));
        a.criaCliFor(QStringLiteral("A_B COMERCIO"));
        a.criaCliFor(QStringLiteral("AXB COMERCIO"));
        maria = a.criaCliFor(QStringLiteral("MARIA SILVA"));
        a.criaCliFor(QStringLiteral("SILVA MARIA"));
        a.criaCliFor(QStringLiteral("FORNECEDOR SILVA"), QStringLiteral("F"));
        ambos = a.criaCliFor(QStringLiteral("AMBOS SILVA"), QStringLiteral("A"));
        inativo = a.criaCliFor(QStringLiteral("INATIVO SILVA"));
        const int cat = a.criaCategoria(QStringLiteral("INATIVOS"));
        executaSql(a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = ? WHERE ID_CLIFOR = ?"), {cat, inativo});
        categoriaInativa = cat;
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, NUMERO, PRINCIPAL) VALUES (1, ?, 1, '11110000', 'S')"), {maria});
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, NUMERO, PRINCIPAL) VALUES (2, ?, 3, '22223333', 'N')"), {maria});
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, PRINCIPAL) "
                                          "VALUES (1, ?, 'RUA DOS GIRASSOIS', 5, 1, 1)"), {ambos});
    }
    int categoriaInativa = 0;
};

// Another workstation renames a customer in a transaction it leaves open (the caller commits it):
// a change whose number is drawn now and written down later.
void renomeiaSemConfirmar(QSqlDatabase& estacao, int id, const QString& nome)
{
    ASSERT_TRUE(estacao.transaction());
    QSqlQuery q(estacao);
    ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE CLF_CLIFOR SET NOME = ? WHERE ID_CLIFOR = ?")));
    q.addBindValue(nome);
    q.addBindValue(id);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

} // namespace

TEST(BuscaCliFor, ModosDeBuscaETextoLiteral)
{
    Cadastros c;
    const QString C = QStringLiteral("C");
    struct Caso {
        QString campo, modo, texto;
        QStringList esperado;
    };
    const QList<Caso> casos = {
        {"Nome", "COMECE COM", "MARIA", {"MARIA SILVA"}},
        {"Nome", "CONTENHA", "SILVA", {"AMBOS SILVA", "INATIVO SILVA", "MARIA SILVA", "SILVA MARIA"}},
        {"Nome", "IGUAL", "MARIA SILVA", {"MARIA SILVA"}},
        {"Nome", "QUALQUER TERMO", "JOAO MARIA", {"JOAO D'AVILA", "MARIA SILVA", "SILVA MARIA"}},
        {"Nome", "TODOS OS TERMOS", "SILVA MARIA", {"MARIA SILVA", "SILVA MARIA"}},
        {"Nome", "QUALQUER TERMO", "ALGODAO", {"100% ALGODAO"}},
        // A text is found inside one name, never across two neighbours ("MARIA SILVA", "SILVA MARIA").
        {"Nome", "CONTENHA", "VASIL", {}},
        {"Nome", "TODOS OS TERMOS", "JOAO SILVA", {}},
        // Quotes and wildcards are plain characters.
        {"Nome", "CONTENHA", "D'AVILA", {"JOAO D'AVILA"}},
        {"Nome", "COMECE COM", "JOAO D'", {"JOAO D'AVILA"}},
        {"Nome", "CONTENHA", "%", {"100% ALGODAO"}},
        {"Nome", "CONTENHA", "A_B", {"A_B COMERCIO"}},
        {"Nome", "IGUAL", "' OR '1'='1", {}},
        // A code compares as a number; text in it finds nothing.
        {"Cód.", "IGUAL", QString::number(c.maria), {"MARIA SILVA"}},
        {"Cód.", "IGUAL", "abc", {}},
        // Every phone of the record is searched, not only the main one.
        {"Fone", "COMECE COM", "2222", {"MARIA SILVA"}},
        {"Rua", "CONTENHA", "GIRASSOIS", {"AMBOS SILVA"}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE((k.campo + QLatin1Char('/') + k.modo + QLatin1Char('/') + k.texto).toStdString());
        EXPECT_EQ(busca(opcoes(C, k.campo, k.modo, k.texto)), k.esperado);
    }
}

// The names kept in memory follow the register after each change: a renamed record moves to its
// new place, a new one appears in order, one marked deleted or removed leaves the list.
TEST(BuscaCliFor, NomesAlteradosDepoisDaPrimeiraBusca)
{
    Cadastros c;
    const auto contenha = [](const char* texto) { return busca(opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QStringLiteral("CONTENHA"), QLatin1String(texto))); };
    ASSERT_EQ(contenha("SILVA"), (QStringList{"AMBOS SILVA", "INATIVO SILVA", "MARIA SILVA", "SILVA MARIA"}));
    executaSql(c.a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'MARIA SOUZA' WHERE ID_CLIFOR = ?"), {c.maria});
    const int beto = c.a.criaCliFor(QStringLiteral("BETO SILVA"));
    executaSql(c.a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET STATUS = 'E' WHERE NOME = 'SILVA MARIA'"));
    EXPECT_EQ(contenha("SILVA"), (QStringList{"AMBOS SILVA", "BETO SILVA", "INATIVO SILVA"}));
    EXPECT_EQ(contenha("SOUZA"), QStringList{"MARIA SOUZA"});
    executaSql(c.a.db(), QStringLiteral("DELETE FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {beto});
    executaSql(c.a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET STATUS = NULL WHERE NOME = 'SILVA MARIA'"));
    EXPECT_EQ(contenha("SILVA"), (QStringList{"AMBOS SILVA", "INATIVO SILVA", "SILVA MARIA"}));
    // Changed twice since the last search: once, as it is now.
    executaSql(c.a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'MARIA SOUZA SILVA' WHERE ID_CLIFOR = ?"), {c.maria});
    executaSql(c.a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'MARIA SOUZA LIMA' WHERE ID_CLIFOR = ?"), {c.maria});
    EXPECT_EQ(contenha("SOUZA"), QStringList{"MARIA SOUZA LIMA"});
    EXPECT_EQ(contenha("SILVA"), (QStringList{"AMBOS SILVA", "INATIVO SILVA", "SILVA MARIA"}));
    EXPECT_TRUE(IndiceNomesCliFor::instancia().Carregado());
}

// The statements the window prepares as it opens are the ones its first searches run: searching
// then prepares none of its own.
TEST(BuscaCliFor, PrimeirasBuscasJaPreparadas)
{
    Cadastros c;
    const auto preparadas = [&] {
        QSqlQuery q(c.a.db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT MON$SQL_TEXT FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                          "AND MON$SQL_TEXT CONTAINING 'VW_CADCLIFOR'")));
        QStringList textos;
        while (q.next()) textos << q.value(0).toString();
        textos.sort();
        return textos;
    };
    const QStringList antes = preparadas();
    OpcoesBuscaCliFor o = opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QStringLiteral("COMECE COM"), QString());
    o.categoriaInativa = c.categoriaInativa;
    BuscaCliFor::PreparaBuscas(o);
    const QStringList prontas = preparadas();
    EXPECT_EQ(prontas.size(), antes.size() + 2);
    for (const char* modo : {"COMECE COM", "CONTENHA", "QUALQUER TERMO", "TODOS OS TERMOS"}) {
        SCOPED_TRACE(modo);
        o.modo = QLatin1String(modo);
        o.texto = QStringLiteral("MARIA SILVA");
        DataSet ds(dmSYS->SQLConn, QString());
        ds.setPacketRecords(BuscaCliFor::LinhasPorPacote);
        ds.setConsulta(BuscaCliFor::MontaSQL(o));
        ds.Open();
        EXPECT_FALSE(ds.IsEmpty());
        ds.Close();
        EXPECT_EQ(preparadas(), prontas);
    }
}

// The names read in the background (begun when the window opens) find the same records in the same
// order as the names read by the search itself: case and accents ignored, kinds, the inactive
// category, deleted records.
TEST(BuscaCliFor, IndiceLidoAoFundoAchaOMesmo)
{
    Cadastros c;
    for (const char* nome : {"JOSÉ DA CONCEIÇÃO", "José Conceição Filho", "JOSE CONCEICAO NETO", "ÁLVARO MÜLLER", "alvaro muller junior",
                             "CONCEIÇÃO EXCLUÍDA"})
        c.a.criaCliFor(QString::fromUtf8(nome));
    c.a.criaCliFor(QStringLiteral("JOSÉ CLIENTE E FORNECEDOR"), QStringLiteral("A"));
    executaSql(c.a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET STATUS = 'E' WHERE NOME = ?"), {QString::fromUtf8("CONCEIÇÃO EXCLUÍDA")});
    struct Caso {
        const char *tipo, *modo, *texto;
        bool inativos;
    };
    const Caso casos[] = {
        {"C", "CONTENHA", "conceicao", false},   {"C", "CONTENHA", "CONCEIÇÃO", false},    {"A", "CONTENHA", "JOSÉ", false},
        {"F", "CONTENHA", "jose", false},        {"C", "CONTENHA", "muller", false},       {"C", "TODOS OS TERMOS", "JOSE FILHO", false},
        {"C", "QUALQUER TERMO", "MÜLLER SOUZA", false}, {"C", "QUALQUER TERMO", "ALGODAO JOSE", false}, {"C", "CONTENHA", "SILVA", true},
        {"C", "TODOS OS TERMOS", "MARIA", true}, {"C", "CONTENHA", "NINGUEM", false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.tipo) + '/' + k.modo + '/' + k.texto);
        auto o = opcoes(QLatin1String(k.tipo), QStringLiteral("Nome"), QLatin1String(k.modo), QString::fromUtf8(k.texto));
        if (k.inativos) o.categoriaInativa = c.categoriaInativa;
        IndiceNomesCliFor& indice = IndiceNomesCliFor::instancia();
        indice.Invalida();
        const QStringList lido = busca(o);
        indice.Invalida();
        indice.Prepara();
        EXPECT_FALSE(indice.Carregado());
        const QStringList aoFundo = busca(o);
        EXPECT_TRUE(indice.Carregado());
        EXPECT_EQ(aoFundo, lido);
        if (QLatin1String(k.texto) != QLatin1String("NINGUEM")) {
            EXPECT_FALSE(lido.isEmpty());
        }
    }
}

// The names read whole in parts (ranges of a few keys on three readers, each range packed in one
// piece) give exactly what one statement fetched row by row gives: the same file, byte for byte,
// and the same records found, whatever the names (empty, holding the packing's marks and digits,
// multi-byte, the longest), the kinds, categories (none among them) and keys at the integer's ends;
// records without a name or deleted are left out both ways.
TEST(BuscaCliFor, NomesLidosEmBlocoComoUmAUm)
{
    Cadastros c;
    const QString arquivo = IndiceNomesCliFor::Arquivo();
    IndiceNomesCliFor& indice = IndiceNomesCliFor::instancia();
    const struct {
        int id;
        const char *tipo, *nome;
        bool categoria, excluido;
    } estranhos[] = {
        {std::numeric_limits<int>::min(), "C", "", false, false},   {-7, "F", "12:3;4 SILVA", true, false},
        {1000007, "A", "ÁÇÑ€𝐀 ação; 3:x", false, false},                   {1000009, "C", "SILVA  ", true, false},
        {1000011, "C", ";", false, false},                                 {1000012, "C", nullptr, false, false},
        {1000013, "C", "SILVA EXCLUÍDO", false, true},                    {std::numeric_limits<int>::max(), "A", "0:", true, false},
    };
    for (const auto& e : estranhos)
        executaSql(c.a.db(), QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, CODCATEGORIA, STATUS) "
                                            "VALUES (?, 0, ?, 'F', ?, ?, ?)"),
                   {e.id, QLatin1String(e.tipo), e.nome ? QVariant(QString::fromUtf8(e.nome)) : QVariant(QMetaType(QMetaType::QString)),
                    e.categoria ? QVariant(c.categoriaInativa) : QVariant(QMetaType(QMetaType::Int)),
                    e.excluido ? QVariant(QStringLiteral("E")) : QVariant(QMetaType(QMetaType::QString))});
    executaSql(c.a.db(), QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1000100, 0, 'C', 'F', ?)"),
               {QString::fromUtf8("𝐀").repeated(50)});
    const auto le = [&](bool emBloco, int leitores, qint64 largura) {
        DataSet::defineLeitoresAdiante(leitores);
        LeituraEmPartes::defineLargura(largura);
        LeituraEmPartes::defineEmBloco(emBloco);
        indice.Invalida();
        QFile::remove(arquivo);
        QList<QList<int>> achados;
        for (const char* tipo : {"C", "F"})
            for (const bool inativos : {false, true})
                achados << indice.Procura({QStringLiteral("SILVA"), QStringLiteral("3:X"), QString::fromUtf8("𝐀𝐀")}, false,
                                          QLatin1String(tipo), c.categoriaInativa, inativos, 0);
        indice.EsperaCarga();
        DataSet::defineLeitoresAdiante(0);
        LeituraEmPartes::defineLargura(LeituraEmPartes::LarguraPadrao);
        LeituraEmPartes::defineEmBloco(true);
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return std::pair{achados, f.readAll()};
    };
    const auto umAUm = le(false, 1, LeituraEmPartes::LarguraPadrao);
    // Customers and both, not of the inactive category: three of the common ones, the multi-byte and the longest.
    EXPECT_EQ(umAUm.first[0].size(), 5);
    EXPECT_EQ(le(true, 3, 5), umAUm);
}

// A whole read in the background hands the index to the search first and writes its file after:
// once the work in the background is over, the file is there and the next start takes it.
TEST(BuscaCliFor, IndiceLidoAoFundoDeixaOArquivo)
{
    Cadastros c;
    IndiceNomesCliFor& indice = IndiceNomesCliFor::instancia();
    const OpcoesBuscaCliFor o = opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QStringLiteral("CONTENHA"), QStringLiteral("silva"));
    const QString arquivo = IndiceNomesCliFor::Arquivo();
    indice.Invalida();
    QFile::remove(arquivo);
    indice.Prepara();
    const QStringList lido = busca(o);
    EXPECT_FALSE(indice.DoArquivo());
    indice.Invalida();   // waits for the work in the background, the file included
    ASSERT_TRUE(QFile::exists(arquivo));
    indice.Prepara();
    EXPECT_EQ(busca(o), lido);
    EXPECT_TRUE(indice.DoArquivo());
}

// The index kept in a file between runs of the program never changes what a search finds. A file
// up to date, or behind changes that another workstation made since, is taken with those changes;
// one cut short, damaged, of another database, or whose database no longer holds the changes it
// ends with (the log emptied, the names' version gone back) or has too many changes since is left
// aside, and the index is read whole.
TEST(BuscaCliFor, IndiceGuardadoNuncaMudaOQueSeAcha)
{
    BancoTeste outro(BancoTeste::Modo::Embarcado, QStringLiteral("outro-banco"));   // outlives the test's own database
    Cadastros c;
    IndiceNomesCliFor& indice = IndiceNomesCliFor::instancia();
    const QString arquivo = IndiceNomesCliFor::Arquivo();
    std::vector<OpcoesBuscaCliFor> buscas = {
        opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QStringLiteral("CONTENHA"), QStringLiteral("SILVA")),
        opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QStringLiteral("CONTENHA"), QStringLiteral("souza")),
        opcoes(QStringLiteral("F"), QStringLiteral("Nome"), QStringLiteral("QUALQUER TERMO"), QStringLiteral("SILVA ALGODAO")),
        opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QStringLiteral("TODOS OS TERMOS"), QStringLiteral("MARIA SILVA")),
    };
    buscas.push_back(buscas[0]);
    buscas.back().categoriaInativa = c.categoriaInativa;
    const auto achados = [&] {
        QList<QStringList> r;
        for (const OpcoesBuscaCliFor& o : buscas) r << busca(o);
        return r;
    };
    const auto leArquivo = [](const QString& nome = IndiceNomesCliFor::Arquivo()) {
        QFile f(nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto gravaArquivo = [&](const QByteArray& dados) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dados);
    };

    // The file another database of the same layout leaves.
    QByteArray deOutroBanco;
    {
        executaSql(outro.db(), QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'C', 'F', 'ESTRANHO SILVA')"));
        dmSYS->UsaConexao(outro.db());
        indice.Invalida();
        EXPECT_EQ(busca(buscas[0]), QStringList{"ESTRANHO SILVA"});
        deOutroBanco = leArquivo();
        dmSYS->UsaConexao(c.a.db());
        indice.Invalida();
    }
    ASSERT_FALSE(deOutroBanco.isEmpty());

    QSqlDatabase outra = c.a.amb.banco.abreOutraConexao(QStringLiteral("outra-estacao"));
    const struct {
        const char* nome;
        std::function<void()> muda;
        bool doArquivo;
    } casos[] = {
        {"nada mudou", [] {}, true},
        {"mudado por outra estação",
         [&] {
             executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'MARIA SOUZA' WHERE ID_CLIFOR = ?"), {c.maria});
             executaSql(outra, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (900, 900, 'C', 'F', 'NOVO SILVA')"));
             executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET STATUS = 'E' WHERE NOME = 'SILVA MARIA'"));
             executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET TIPO = 'C' WHERE ID_CLIFOR = ?"), {c.ambos});
             executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = NULL WHERE ID_CLIFOR = ?"), {c.inativo});
             executaSql(outra, QStringLiteral("DELETE FROM CLF_CLIFOR WHERE NOME = 'A_B COMERCIO'"));
         },
         true},
        {"posição no log alterada no arquivo",
         [&] {
             const auto numero = [&](const QString& sql, const QVariantList& valores = {}) {
                 QSqlQuery q = ExecutaSql(outra, sql, valores);
                 return q.next() ? q.value(0).toLongLong() : -1;
             };
             // The position ends the file: the last change taken, then how many were taken.
             const qint64 ultima = numero(QStringLiteral("SELECT MAX(VERSAO) FROM CLF_NOMES_ALTERADOS"));
             const qint64 tomadas = numero(QStringLiteral("SELECT COUNT(*) FROM CLF_NOMES_ALTERADOS WHERE VERSAO > ?"), {ultima - 1000});
             ASSERT_GT(tomadas, 0);
             executaSql(outra, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (901, 901, 'C', 'F', 'POSICAO SILVA')"));
             const qint64 nova = numero(QStringLiteral("SELECT MAX(VERSAO) FROM CLF_NOMES_ALTERADOS"));
             QByteArray d = leArquivo();
             QByteArray posicao(12, '\0');
             qToBigEndian<qint64>(ultima, posicao.data());
             qToBigEndian<quint32>(quint32(tomadas), posicao.data() + 8);
             const qsizetype onde = d.lastIndexOf(posicao);
             ASSERT_GE(onde, 0);
             // The first change taken becomes the new one: read from this position, the new
             // customer would be passed over.
             qToBigEndian<qint64>(nova, d.data() + onde + 12);
             gravaArquivo(d);
         },
         false},
        {"cortado no fim", [&] { gravaArquivo(leArquivo().chopped(1)); }, false},
        {"cortado ao meio", [&] { gravaArquivo(leArquivo().left(leArquivo().size() / 2)); }, false},
        {"vazio", [&] { gravaArquivo(QByteArray()); }, false},
        {"um nome trocado no arquivo",
         [&] {
             QByteArray d = leArquivo();
             const QString nome = QStringLiteral("SILVA");
             const qsizetype onde = d.indexOf(QByteArray(reinterpret_cast<const char*>(nome.utf16()), nome.size() * 2));
             ASSERT_GE(onde, 0);
             d[onde] = 'X';
             gravaArquivo(d);
         },
         false},
        {"de outro banco", [&] { gravaArquivo(deOutroBanco); }, false},
        {"gravado por um programa anterior (outra forma do arquivo)",
         [&] {
             const std::optional<CopiaLocal::Copia> atual = CopiaLocal::Le(arquivo);
             ASSERT_TRUE(atual);
             QByteArray carimbo = atual->carimbo();
             ASSERT_TRUE(carimbo.contains("|2|"));
             carimbo.replace("|2|", "|1|");
             CopiaLocal::Grava(arquivo, carimbo, atual->conteudo().toByteArray());
         },
         false},
        {"mudanças apagadas do banco",
         [&] {
             executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'SILVA APAGADO' WHERE NOME = 'MARIA SOUZA'"));
             executaSql(outra, QStringLiteral("DELETE FROM CLF_NOMES_ALTERADOS"));
         },
         false},
        {"muitas mudanças desde",
         [&] {
             executaSql(outra, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1000; BEGIN WHILE (I < 6100) DO BEGIN "
                                              "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'LOTE ' || :I); "
                                              "I = I + 1; END END"));
         },
         false},
        {"versão dos nomes voltou (o banco posto de volta de uma cópia mais antiga)",
         [&] {
             executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'SOUZA DE VOLTA' WHERE NOME = 'SILVA APAGADO'"));
             executaSql(outra, QStringLiteral("DELETE FROM CLF_NOMES_ALTERADOS WHERE VERSAO = (SELECT MAX(VERSAO) FROM CLF_NOMES_ALTERADOS)"));
             executaSql(outra, QStringLiteral("ALTER SEQUENCE SEQ_CLF_NOMES RESTART WITH 1"));
         },
         false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);

        // The index read whole and kept in its file, as the program leaves it.
        indice.Invalida();
        QFile::remove(arquivo);
        busca(buscas[0]);
        ASSERT_TRUE(QFile::exists(arquivo));
        caso.muda();
        indice.Invalida();
        indice.Prepara();   // as the window opens
        const QList<QStringList> comArquivo = achados();
        EXPECT_EQ(indice.DoArquivo(), caso.doArquivo);
        indice.Invalida();
        QFile::remove(arquivo);
        EXPECT_EQ(comArquivo, achados());
        EXPECT_FALSE(indice.DoArquivo());
    }
}


// A file crafted with two texts joined (the mark between them replaced, the file summed anew) is
// refused wherever that mark lies among the pieces the file's bytes are checked in (16 KB each):
// the last character of one piece, the first of the next.
TEST(BuscaCliFor, IndiceGuardadoComTextosJuntosRecusado)
{
    Cadastros c;
    IndiceNomesCliFor& indice = IndiceNomesCliFor::instancia();
    const QString arquivo = IndiceNomesCliFor::Arquivo();
    executaSql(c.a.db(), QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1000; BEGIN WHILE (I < 4000) DO BEGIN "
                                        "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'LOTE ' || :I); "
                                        "I = I + 1; END END"));
    const OpcoesBuscaCliFor lote = opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QStringLiteral("CONTENHA"), QStringLiteral("LOTE"));
    constexpr qsizetype Pedaco = 16 * 1024, BytesPorRegistro = 10;   // a customer's id, kind and category
    // The file read whole and written, and the places (bytes) of its texts' closing marks.
    QByteArray carimbo, conteudo;
    std::vector<qsizetype> marcas;
    const auto escreve = [&] {
        indice.Invalida();
        QFile::remove(arquivo);
        busca(lote);
        const std::optional<CopiaLocal::Copia> copia = CopiaLocal::Le(arquivo);
        ASSERT_TRUE(copia);
        carimbo = copia->carimbo();
        conteudo = copia->conteudo().toByteArray();
        qint64 numeros[3];   // version, records, characters
        std::memcpy(numeros, conteudo.constData(), sizeof numeros);
        const qsizetype texto = qsizetype(sizeof numeros) + qsizetype(numeros[1]) * BytesPorRegistro;
        marcas.clear();
        for (qsizetype p = texto; p < texto + 2 * qsizetype(numeros[2]); p += 2)
            if (conteudo[p] == '\xFF' && conteudo[p + 1] == '\xFF') marcas.push_back(p);
    };
    const auto doArquivo = [&](const QByteArray& bytes) {
        CopiaLocal::Grava(arquivo, carimbo, bytes);
        indice.Invalida();
        indice.Prepara();
        const QStringList achados = busca(lote);
        EXPECT_EQ(achados.size(), 3000);
        return indice.DoArquivo();
    };

    escreve();
    ASSERT_TRUE(doArquivo(conteudo));   // summed anew untouched: taken
    // A piece's end among the texts, and a mark a few characters before it; a name sorted before
    // that mark moves it by its record and by as many characters as it takes (its own mark
    // included).
    const qsizetype fim = (marcas.front() / Pedaco + 1) * Pedaco;
    const qsizetype antes = *std::prev(std::lower_bound(marcas.begin(), marcas.end(), fim - 14));
    for (const qsizetype alvo : {fim - 2, fim}) {
        SCOPED_TRACE(alvo == fim ? "primeiro caractere de um pedaço" : "último caractere de um pedaço");
        const qsizetype letras = (alvo - antes - BytesPorRegistro) / 2 - 1;
        ASSERT_GE(letras, 1);
        executaSql(c.a.db(), QStringLiteral("DELETE FROM CLF_CLIFOR WHERE ID_CLIFOR = 5000"));
        executaSql(c.a.db(), QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (5000, 5000, 'C', 'F', ?)"),
                   {QString(letras, QLatin1Char('A'))});
        escreve();
        ASSERT_TRUE(std::binary_search(marcas.begin(), marcas.end(), alvo));
        QByteArray juntos = conteudo;
        juntos[alvo] = 'X';
        juntos[alvo + 1] = '\0';
        EXPECT_FALSE(doArquivo(juntos));
    }
}

// A change written down late (its workstation's transaction drew its number before the file was
// written, and committed after it and after other changes) is taken by the next start from the
// file, though nothing changed after it (the names' version is still the file's), and so is one
// drawn after the file: the file's changes are passed over, these two are not.
TEST(BuscaCliFor, IndiceGuardadoTomaMudancaGravadaTarde)
{
    Cadastros c;
    IndiceNomesCliFor& indice = IndiceNomesCliFor::instancia();
    const QString arquivo = IndiceNomesCliFor::Arquivo();
    const OpcoesBuscaCliFor o = opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QStringLiteral("CONTENHA"), QStringLiteral("SOUZA"));
    QSqlDatabase lenta = c.a.amb.banco.abreOutraConexao(QStringLiteral("estacao-lenta"));
    QSqlDatabase outra = c.a.amb.banco.abreOutraConexao(QStringLiteral("outra-estacao"));
    for (const bool depois : {false, true}) {
        SCOPED_TRACE(depois ? "e outra mudança depois" : "nada mudou depois");
        executaSql(c.a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET NOME = REPLACE(NOME, 'SOUZA', 'SILVA')"));
        ASSERT_NO_FATAL_FAILURE(renomeiaSemConfirmar(lenta, c.maria, QStringLiteral("MARIA SOUZA")));
        executaSql(outra, QStringLiteral("EXECUTE BLOCK (I INTEGER = ?) AS DECLARE N INTEGER = 0; BEGIN WHILE (N < 20) DO BEGIN "
                                         "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I + :N, :I + :N, 'C', 'F', 'LOTE'); "
                                         "N = N + 1; END END"),
                   {depois ? 2000 : 1000});
        executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'AMBOS SOUZA' WHERE ID_CLIFOR = ?"), {c.ambos});
        indice.Invalida();
        QFile::remove(arquivo);
        EXPECT_EQ(busca(o), QStringList{"AMBOS SOUZA"});
        ASSERT_TRUE(QFile::exists(arquivo));
        ASSERT_TRUE(lenta.commit());
        if (depois) executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'INATIVO SOUZA' WHERE ID_CLIFOR = ?"), {c.inativo});

        indice.Invalida();
        indice.Prepara();   // as the window opens
        const QStringList comArquivo = busca(o);
        EXPECT_TRUE(indice.DoArquivo());
        EXPECT_EQ(comArquivo, depois ? (QStringList{"AMBOS SOUZA", "INATIVO SOUZA", "MARIA SOUZA"}) : (QStringList{"AMBOS SOUZA", "MARIA SOUZA"}));
        indice.Invalida();
        QFile::remove(arquivo);
        EXPECT_EQ(busca(o), comArquivo);
    }
}

// A start far enough behind its file (over a thousand changes) takes the file with the changes and
// writes it anew once the index is handed over; the next start takes the new file, with what
// changed after it and a change written down late (drawn among the changes the new file holds,
// committed after it was written).
TEST(BuscaCliFor, IndiceGuardadoRegravadoDepoisDeMuitasMudancas)
{
    Cadastros c;
    IndiceNomesCliFor& indice = IndiceNomesCliFor::instancia();
    const QString arquivo = IndiceNomesCliFor::Arquivo();
    const OpcoesBuscaCliFor o = opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QStringLiteral("CONTENHA"), QStringLiteral("SOUZA"));
    QSqlDatabase lenta = c.a.amb.banco.abreOutraConexao(QStringLiteral("estacao-lenta"));
    QSqlDatabase outra = c.a.amb.banco.abreOutraConexao(QStringLiteral("outra-estacao"));
    const auto lote = [&](int de, int ate) {
        executaSql(outra, QStringLiteral("EXECUTE BLOCK (DE INTEGER = ?, ATE INTEGER = ?) AS BEGIN WHILE (DE < ATE) DO BEGIN "
                                         "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:DE, :DE, 'C', 'F', "
                                         "IIF(MOD(:DE, 100) = 0, 'LOTE SOUZA ' || :DE, 'LOTE')); DE = DE + 1; END END"),
                   {de, ate});
    };
    const auto leArquivo = [&] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    indice.Invalida();
    QFile::remove(arquivo);
    const QStringList antes = busca(o);
    const QByteArray antigo = leArquivo();
    ASSERT_FALSE(antigo.isEmpty());

    lote(1000, 1600);
    ASSERT_NO_FATAL_FAILURE(renomeiaSemConfirmar(lenta, c.maria, QStringLiteral("MARIA SOUZA")));
    lote(1600, 2100);
    indice.Invalida();
    indice.Prepara();   // as the window opens
    const QStringList atrasado = busca(o);
    EXPECT_TRUE(indice.DoArquivo());
    EXPECT_EQ(atrasado.size(), antes.size() + 11);   // LOTE SOUZA 1000, 1100, ... 2000
    EXPECT_FALSE(atrasado.contains(QStringLiteral("MARIA SOUZA")));
    indice.Invalida();   // waits for the file, written after the search
    const QByteArray novo = leArquivo();
    EXPECT_TRUE(novo != antigo);

    ASSERT_TRUE(lenta.commit());
    executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'AMBOS SOUZA' WHERE ID_CLIFOR = ?"), {c.ambos});
    indice.Prepara();
    const QStringList comArquivo = busca(o);
    EXPECT_TRUE(indice.DoArquivo());
    EXPECT_TRUE(comArquivo.contains(QStringLiteral("MARIA SOUZA")));
    EXPECT_TRUE(comArquivo.contains(QStringLiteral("AMBOS SOUZA")));
    EXPECT_TRUE(leArquivo() == novo);   // a few changes behind: taken, not written anew
    indice.Invalida();
    QFile::remove(arquivo);
    EXPECT_EQ(busca(o), comArquivo);
}

// The same between searches, with the index held: a rename whose transaction drew its number
// before a search looked and committed after it, with nothing changed since (the names' version is
// what that search saw), is found by the next search under its new name, and not under the old.
// Its number is the last one drawn, or one below a change that search took.
TEST(BuscaCliFor, IndiceEmUsoTomaMudancaGravadaTarde)
{
    Cadastros c;
    IndiceNomesCliFor& indice = IndiceNomesCliFor::instancia();
    const auto buscaNome = [](const QString& termo) {
        return busca(opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QStringLiteral("CONTENHA"), termo));
    };
    QSqlDatabase lenta = c.a.amb.banco.abreOutraConexao(QStringLiteral("estacao-lenta"));
    QSqlDatabase outra = c.a.amb.banco.abreOutraConexao(QStringLiteral("outra-estacao"));
    indice.Invalida();
    EXPECT_EQ(buscaNome(QStringLiteral("MARIA")), (QStringList{"MARIA SILVA", "SILVA MARIA"}));
    ASSERT_TRUE(indice.Carregado());
    struct Caso {
        const char* nome;
        QString antigo, novo;
        bool outraDepois;   // another workstation's change, drawn after the rename, taken by the search
    };
    const Caso casos[] = {
        {"o último número tirado", QStringLiteral("SILVA"), QStringLiteral("SOUZA"), false},
        {"abaixo de uma mudança que a busca tomou", QStringLiteral("SOUZA"), QStringLiteral("COSTA"), true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString nome = QStringLiteral("MARIA ") + caso.novo;
        ASSERT_NO_FATAL_FAILURE(renomeiaSemConfirmar(lenta, c.maria, nome));
        if (caso.outraDepois) executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'AMBOS LIMA' WHERE ID_CLIFOR = ?"), {c.ambos});
        EXPECT_EQ(buscaNome(caso.novo), QStringList());   // the index looks while the rename is open
        ASSERT_TRUE(lenta.commit());
        EXPECT_EQ(buscaNome(caso.novo), QStringList{nome});
        EXPECT_FALSE(buscaNome(caso.antigo).contains(nome));
        EXPECT_TRUE(indice.Carregado());
    }
}

TEST(BuscaCliFor, TiposCategoriaInativaEUltimoCadastrado)
{
    Cadastros c;
    const QString nome = QStringLiteral("Nome"), contenha = QStringLiteral("CONTENHA"), silva = QStringLiteral("SILVA");
    EXPECT_EQ(busca(opcoes(QStringLiteral("F"), nome, contenha, silva)), (QStringList{"AMBOS SILVA", "FORNECEDOR SILVA"}));
    EXPECT_EQ(busca(opcoes(QStringLiteral("A"), nome, contenha, silva)), (QStringList{"AMBOS SILVA"}));

    auto o = opcoes(QStringLiteral("C"), nome, contenha, silva);
    o.categoriaInativa = c.categoriaInativa;
    EXPECT_EQ(busca(o), (QStringList{"AMBOS SILVA", "MARIA SILVA", "SILVA MARIA"}));
    o.somenteDesativados = true;
    EXPECT_EQ(busca(o), (QStringList{"INATIVO SILVA"}));

    // With the empty-list option only the record created last is listed, whatever else is asked.
    auto vazia = opcoes(QStringLiteral("C"), nome, contenha, QString());
    vazia.listaVazia = true;
    vazia.ultimoId = dmSYS->PegaCodigo(QStringLiteral("ID_CLIFOR")) - 1;
    EXPECT_EQ(busca(vazia), (QStringList{"INATIVO SILVA"}));
    // A plate search lists its owners only.
    auto placa = opcoes(QStringLiteral("C"), nome, contenha, QString());
    placa.idsPlaca = {c.maria};
    EXPECT_EQ(busca(placa), (QStringList{"MARIA SILVA"}));
}

TEST(BuscaCliFor, JanelaEmModoDeEscolhaDevolveOId)
{
    Cadastros c;
    DataSet alvo;
    alvo.adicionaCampo(QStringLiteral("ID_CLIFOR"), TipoCampo::Inteiro);
    alvo.CreateDataSet();
    alvo.Append();

    c.a.parametro(QStringLiteral("CL_BUSCA_CLIENTE"), QStringLiteral("5"));
    dmCLF->cdsBuscaCliFor->Tag = 99;
    TformCliForBusca janela;
    janela.PreparaBusca(QString(), 1);
    janela.setWindowTitle(QStringLiteral("Buscar Clientes"));
    janela.show();
    EXPECT_EQ(janela.TipoRegistro(), QStringLiteral("C"));
    EXPECT_TRUE(janela.sbConcluido->isEnabled());
    // The field list in its sorted order; the field first chosen is item CL_BUSCA_CLIENTE + 3.
    EXPECT_EQ(janela.cbCamposBusca->itemText(3), QStringLiteral("CPF/CNPJ"));
    EXPECT_EQ(janela.cbCamposBusca->currentText(), QStringLiteral("Nome"));
    janela.cbOpcoesBusca->setCurrentText(QStringLiteral("COMECE COM"));
    janela.eTexto->setText(QStringLiteral("MARIA"));
    janela.eTextoEnter();   // text typed: searches
    // Only what was found: the record created last joins only a list without typed text.
    ASSERT_EQ(dmCLF->cdsBuscaCliFor->RecordCount(), 1);
    EXPECT_EQ(dmCLF->cdsBuscaCliFor->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("MARIA SILVA"));
    // The columns at their widths: the name is read whole, not cut at a default width.
    QList<int> larguras;
    for (int i = 0; i < janela.dbgPadrao->model()->columnCount(); ++i) larguras << janela.dbgPadrao->columnWidth(i);
    EXPECT_EQ(larguras, (QList<int>{40, 285, 180, 95, 60, 40}));
    EXPECT_TRUE(janela.eTexto->text().isEmpty());
    dmCLF->cdsBuscaCliFor->Locate(QStringLiteral("ID_CLIFOR"), c.maria);
    janela.eTextoEnter();   // empty text in pick mode: picks
    EXPECT_EQ(dmCLF->cdsBuscaCliFor->Tag, 100);
    EXPECT_FALSE(janela.isVisible());

    RetornaBusca(alvo, QStringLiteral("ID_CLIFOR"), *dmCLF->cdsBuscaCliFor, QStringLiteral("ID_CLIFOR"));
    EXPECT_EQ(alvo.FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger(), c.maria);
    EXPECT_EQ(dmCLF->cdsBuscaCliFor->Tag, 0);
}

TEST(BuscaCliFor, AchaCliForUmNenhumOuVarios)
{
    Cadastros c;
    EXPECT_EQ(AchaCliFor(QStringLiteral("MARIA"), QStringLiteral("C")), c.maria);
    EXPECT_EQ(AchaCliFor(QStringLiteral("NINGUEM"), QStringLiteral("F")), 0);
    EXPECT_EQ(c.a.amb.dialogos.textos().last(), QStringLiteral("Fornecedor não encontrado!"));
    // Several: the picker chooses, a cancelled picker gives -1.
    c.a.amb.dialogos.naJanela([](QDialog& j) {
        dmCLF->cdsAchaClifor->Last();
        static_cast<TformCliforSeleciona&>(j).btnConfirmarClick();
        return 1;
    });
    const int escolhido = AchaCliFor(QStringLiteral("A"), QStringLiteral("C"));
    EXPECT_EQ(escolhido, dmCLF->cdsAchaClifor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    EXPECT_GT(escolhido, 0);
    c.a.amb.dialogos.naJanela([](QDialog&) { return 0; });
    EXPECT_EQ(AchaCliFor(QStringLiteral("A"), QStringLiteral("C")), -1);
    // The same name elsewhere is shown for information only.
    c.a.amb.dialogos.naJanela([](QDialog& j) {
        EXPECT_EQ(j.windowTitle(), QStringLiteral("Cadastro já existentes com este nome"));
        return 0;
    });
    EXPECT_TRUE(MostraCliForMesmoNome(QStringLiteral("MARIA SILVA"), 0));
    EXPECT_FALSE(MostraCliForMesmoNome(QStringLiteral("MARIA SILVA"), c.maria));
}

TEST(BuscaCliFor, PlacaOuModeloTrazemOsDonos)
{
    Cadastros c;
    executaSql(c.a.db(), QStringLiteral("INSERT INTO VCL_MARCA VALUES (1, 'FIAT')"));
    executaSql(c.a.db(), QStringLiteral("INSERT INTO VCL_MODELO VALUES (1, 1, 'PALIO')"));
    executaSql(c.a.db(), QStringLiteral("INSERT INTO VCL_CLIFORVEICULO (ID_VEICULO, ID_CLIFOR, PLACA, CODMODELO) VALUES (1, ?, 'XYZ9A88', 1)"),
               {c.maria});
    TformCliForBusca janela;
    janela.PreparaBusca(QString(), 1);
    janela.setWindowTitle(QStringLiteral("Buscar Clientes"));
    janela.show();
    auto nomes = [] {
        QStringList l;
        DataSet* ds = dmCLF->cdsBuscaCliFor;
        for (ds->First(); !ds->Eof(); ds->Next()) l << ds->FieldByName(QStringLiteral("NOME")).AsString();
        return l;
    };
    janela.ProcuraPlaca(QStringLiteral("9A8"), QString());
    EXPECT_EQ(nomes(), (QStringList{"MARIA SILVA"}));   // the owner only
    janela.ProcuraPlaca(QString(), QStringLiteral("GOL"));
    EXPECT_EQ(c.a.amb.dialogos.textos().last(), QStringLiteral("Placa não encontrada!"));
    EXPECT_EQ(nomes(), (QStringList{"MARIA SILVA"}));   // unchanged
    janela.btnBuscaClick();   // a plain search drops the plate filter
    EXPECT_GT(nomes().size(), 2);
}

// No page cap: a search lists every match, read in packets as the list is scrolled, whether the
// database or the names kept in memory find them.
TEST(BuscaCliFor, ListaTodosOsResultadosEmPacotes)
{
    AmbienteClientes a;
    executaSql(a.db(), QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 700) DO BEGIN "
        "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, DTCADASTRO) "
        "VALUES (1000 + :I, 1000 + :I, 'C', 'F', 'CLIENTE ' || LPAD(MOD(:I * 37, 701), 3, '0') || ' SOUZA', CURRENT_DATE); "
        "INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (1000 + :I, LPAD(:I, 11, '0')); "
        "INSERT INTO CLF_CLIENTE (ID_CLIFOR, LIMITECREDITO) VALUES (1000 + :I, 0); "
        "I = I + 1; END END"));
    for (const char* modo : {"COMECE COM", "CONTENHA", "TODOS OS TERMOS"}) {
        SCOPED_TRACE(modo);
        const OpcoesBuscaCliFor o = opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QString::fromUtf8(modo),
                                           QString::fromUtf8(modo) == QLatin1String("COMECE COM") ? QStringLiteral("cliente")
                                                                                               : QStringLiteral("souza"));
        DataSet ds(dmSYS->SQLConn, QString());
        ds.setConsulta(BuscaCliFor::MontaSQL(o));
        ds.Open();
        EXPECT_EQ(ds.linhasLidas(), DataSet::LinhasPorPacote);
        DataSet& lista = *dmCLF->cdsBuscaCliFor;   // the search window's list: a screen and more first
        lista.setConsulta(BuscaCliFor::MontaSQL(o));
        lista.Open();
        EXPECT_EQ(lista.linhasLidas(), BuscaCliFor::LinhasPorPacote);
        EXPECT_EQ(lista.RecordCount(), 700);
        lista.Close();
        const QStringList nomes = busca(o);
        ASSERT_EQ(nomes.size(), 700);
        QStringList ordenados = nomes;
        ordenados.sort();
        EXPECT_EQ(nomes, ordenados);
    }
}

// A contained search's list read a packet at a time as it is scrolled is the whole match list, in
// the names' order, in every mode; the names changed by another workstation and taken by the index
// between two packets (renamed into the part not yet read, marked deleted, added) do not move it,
// while a new search finds them.
TEST(BuscaCliFor, ListaEmPacotesNaoMudaComOIndice)
{
    AmbienteClientes a;
    executaSql(a.db(), QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 700) DO BEGIN "
        "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, DTCADASTRO) "
        "VALUES (1000 + :I, 1000 + :I, IIF(MOD(:I, 9) = 0, 'F', 'C'), 'F', "
        "'Cliente ' || LPAD(MOD(:I * 37, 101), 3, '0') || ' ' || DECODE(MOD(:I, 5), 0, 'SOUZA', 1, 'Sílva', 2, 'LIMA', 3, 'SOUZA LIMA', 'ANA'), "
        "CURRENT_DATE); "
        "INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (1000 + :I, LPAD(:I, 11, '0')); "
        "INSERT INTO CLF_CLIENTE (ID_CLIFOR, LIMITECREDITO) VALUES (1000 + :I, 0); "
        "I = I + 1; END END"));
    // The matches worked out from the register as it is: customers and both, not deleted, in the
    // order of names compared in capitals without accents, ties by id.
    const auto esperados = [&](const QStringList& termos, bool todos) {
        QSqlQuery q(a.db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT ID_CLIFOR, NOME FROM CLF_CLIFOR WHERE TIPO IN ('A', 'C') AND NOME IS NOT NULL "
                                          "AND (STATUS IS NULL OR STATUS <> 'E')")));
        std::vector<std::pair<QString, qint64>> achados;
        while (q.next()) {
            const QString nome = ChaveBusca(q.value(1).toString());
            bool casa = todos;
            for (const QString& t : termos) casa = todos ? casa && nome.contains(t) : casa || nome.contains(t);
            if (casa) achados.emplace_back(nome, q.value(0).toLongLong());
        }
        std::sort(achados.begin(), achados.end());
        QList<qint64> ids;
        for (const auto& [nome, id] : achados) ids << id;
        return ids;
    };
    const auto ids = [](DataSet& ds) {
        QList<qint64> r;
        for (ds.First(); !ds.Eof(); ds.Next()) r << ds.FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger();
        return r;
    };
    QSqlDatabase outra = a.amb.banco.abreOutraConexao(QStringLiteral("outra-estacao"));
    const struct {
        const char* modo;
        const char* texto;
        QStringList termos;
        bool todos;
    } casos[] = {
        {"CONTENHA", "souza", {QStringLiteral("SOUZA")}, true},
        {"TODOS OS TERMOS", "lima souza", {QStringLiteral("LIMA"), QStringLiteral("SOUZA")}, true},
        {"QUALQUER TERMO", "silva ana", {QStringLiteral("SILVA"), QStringLiteral("ANA")}, false},
    };
    int serie = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        const OpcoesBuscaCliFor o = opcoes(QStringLiteral("C"), QStringLiteral("Nome"), QString::fromUtf8(c.modo), QString::fromUtf8(c.texto));
        const QList<qint64> antes = esperados(c.termos, c.todos);
        ASSERT_GT(antes.size(), 2 * BuscaCliFor::LinhasPorPacote);
        DataSet& lista = *dmCLF->cdsBuscaCliFor;   // the search window's list: a screen and more at a time
        lista.setPacketRecords(BuscaCliFor::LinhasPorPacote);
        lista.setConsulta(BuscaCliFor::MontaSQL(o));
        lista.Open();
        ASSERT_EQ(lista.linhasLidas(), BuscaCliFor::LinhasPorPacote);
        // Another workstation renames the last match to come first, marks the one before it
        // deleted, and adds one that matches; a search meanwhile brings the index up to date.
        ++serie;
        executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'AAA ' || NOME WHERE ID_CLIFOR = ?"), {antes.last()});
        executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET STATUS = 'E' WHERE ID_CLIFOR = ?"), {antes[antes.size() - 2]});
        executaSql(outra, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, DTCADASTRO) "
                                         "VALUES (?, ?, 'C', 'F', 'ZZ SOUZA LIMA SILVA ANA', CURRENT_DATE)"), {5000 + serie, 5000 + serie});
        DataSet nova(dmSYS->SQLConn, QString());
        nova.setConsulta(BuscaCliFor::MontaSQL(o));
        nova.Open();
        EXPECT_EQ(ids(nova), esperados(c.termos, c.todos));
        EXPECT_NE(ids(nova), antes);
        // The list opened before goes on as it began.
        EXPECT_EQ(ids(lista), antes);
        lista.Close();
    }
}
