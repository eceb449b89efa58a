#include "platform/core/TextosIndexados.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

std::vector<qsizetype> procura(const TextosIndexados& t, const QStringList& termos, bool todos, qsizetype limite = 0,
                               std::function<bool(qsizetype)> aceita = [](qsizetype) { return true; })
{
    return t.Procura(termos, todos, aceita, limite);
}

} // namespace

// The edges of the one-pass search: the first and last texts, an empty text, an empty term, terms
// met only across two neighbours, the limit and the caller's own filter.
TEST(TextosIndexados, AchaSoDentroDeCadaTextoEmOrdem)
{
    TextosIndexados vazio;
    EXPECT_TRUE(procura(vazio, {QStringLiteral("A")}, true).empty());
    EXPECT_TRUE(procura(vazio, {QString()}, true).empty());

    TextosIndexados t;
    for (const char* s : {"ANA SILVA", "", "SILVA ANA", "JOAO", "MARIA SILVA"}) t.acrescenta(QString::fromLatin1(s));
    ASSERT_EQ(t.quantidade(), 5);
    EXPECT_EQ(t.texto(2), QStringLiteral("SILVA ANA"));
    EXPECT_TRUE(t.texto(1).isEmpty());

    using V = std::vector<qsizetype>;
    EXPECT_EQ(procura(t, {QStringLiteral("ANA")}, true), (V{0, 2}));
    EXPECT_EQ(procura(t, {QStringLiteral("SILVA")}, true), (V{0, 2, 4}));          // the last text too
    EXPECT_EQ(procura(t, {QStringLiteral("VASIL")}, true), V{});                    // never across neighbours
    EXPECT_EQ(procura(t, {QStringLiteral("ANAJ")}, true), V{});
    EXPECT_EQ(procura(t, {QStringLiteral("SILVA"), QStringLiteral("MARIA")}, true), V{4});
    EXPECT_EQ(procura(t, {QStringLiteral("JOAO"), QStringLiteral("MARIA")}, false), (V{3, 4}));
    EXPECT_EQ(procura(t, {QStringLiteral("JOAO"), QStringLiteral("MARIA")}, true), V{});
    EXPECT_EQ(procura(t, {QString()}, true), (V{0, 1, 2, 3, 4}));                   // an empty term is in every text
    EXPECT_EQ(procura(t, {}, true), (V{0, 1, 2, 3, 4}));
    EXPECT_EQ(procura(t, {}, false), V{});
    EXPECT_EQ(procura(t, {QStringLiteral("SILVA")}, true, 2), (V{0, 2}));
    EXPECT_EQ(procura(t, {QStringLiteral("SILVA"), QStringLiteral("JOAO")}, false, 2), (V{0, 2}));
    EXPECT_EQ(procura(t, {QStringLiteral("SILVA")}, true, 0, [](qsizetype i) { return i != 2; }), (V{0, 4}));
}

// Starts as `inicios` lays them out (4 bytes each), one byte into a buffer of their own, as a file
// mapped into memory may hold them: not on a multiple of 4.
std::shared_ptr<const QByteArray> desalinhados(const std::vector<quint32>& inicios)
{
    auto bytes = std::make_shared<QByteArray>(1, 'x');
    bytes->append(reinterpret_cast<const char*>(inicios.data()), qsizetype(inicios.size()) * 4);
    return bytes;
}

std::vector<quint32> comoVetor(QByteArrayView inicios)
{
    std::vector<quint32> v(size_t(inicios.size() / 4));
    if (!v.empty()) std::memcpy(v.data(), inicios.data(), size_t(inicios.size()));
    return v;
}

// The texts taken back from their string and starts (a copy kept in a file), their own or read
// where another holds them, search as the texts laid out one by one; starts that do not go up
// through the string, each text closed where the next starts and the last at its end, are refused
// whole.
TEST(TextosIndexados, ConteudoTomadoDeVoltaSoQuandoInteiro)
{
    TextosIndexados t;
    for (const char* s : {"ANA SILVA", "", "SILVA ANA", "JOAO"}) t.acrescenta(QString::fromLatin1(s));
    TextosIndexados copia;
    ASSERT_TRUE(copia.defineConteudo(t.conteudo(), comoVetor(t.inicios())));
    ASSERT_EQ(copia.quantidade(), 4);
    EXPECT_EQ(copia.texto(2), QStringLiteral("SILVA ANA"));
    EXPECT_TRUE(copia.texto(1).isEmpty());
    EXPECT_EQ(procura(copia, {QStringLiteral("ANA")}, true), (std::vector<qsizetype>{0, 2}));
    EXPECT_TRUE(copia.defineConteudo(QString(), {}));
    EXPECT_EQ(copia.quantidade(), 0);

    const QString inteiro = t.conteudo();
    const std::vector<quint32> inicios = comoVetor(t.inicios());
    ASSERT_EQ(inicios, (std::vector<quint32>{0, 10, 11, 21}));
    const auto tamanho = quint32(inteiro.size());
    const struct {
        const char* caso;
        QString conteudo;
        std::vector<quint32> inicios;
    } errados[] = {
        {"o primeiro depois do começo", inteiro, {1, 10, 11, 21}},
        {"um no meio de um texto", inteiro, {0, 10, 12, 21}},
        {"dois no mesmo lugar", inteiro, {0, 10, 10, 21}},
        {"fora de ordem", inteiro, {0, 11, 10, 21}},
        {"um no fim", inteiro, {0, 10, 11, 21, tamanho}},
        {"além do fim", inteiro, {0, 10, 11, 21, tamanho + 5}},
        {"o último sem fecho", inteiro.chopped(1), inicios},
        {"algo depois do último", inteiro + QStringLiteral("X"), inicios},
        {"um texto sem conteúdo", QString(), {0}},
        {"conteúdo sem textos", QStringLiteral("ANA"), {}},
    };
    for (const auto& e : errados) {
        SCOPED_TRACE(e.caso);
        TextosIndexados r;
        r.acrescenta(QStringLiteral("ANTES"));
        EXPECT_FALSE(r.defineConteudo(e.conteudo, e.inicios));
        EXPECT_EQ(r.quantidade(), 0);
        EXPECT_TRUE(procura(r, {QStringLiteral("ANA")}, true).empty());
        // Read where they are: refused the same, and the holder let go.
        const auto dono = desalinhados(e.inicios);
        TextosIndexados emprestado;
        EXPECT_FALSE(emprestado.defineConteudo(e.conteudo, QByteArrayView(*dono).sliced(1), dono));
        EXPECT_EQ(emprestado.quantidade(), 0);
        EXPECT_EQ(dono.use_count(), 1);
    }
    {
        // Bytes that are not whole starts.
        const auto dono = desalinhados(inicios);
        TextosIndexados r;
        EXPECT_FALSE(r.defineConteudo(inteiro, QByteArrayView(*dono).sliced(1).chopped(1), dono));
    }

    // Texts of every length up to a few tens, taken back whole: their own, and their starts read
    // where another holds them (found by position as a search finds them).
    TextosIndexados longos;
    std::vector<QString> esperados;
    for (int n = 0; n < 40; ++n) {
        esperados.push_back(QString(n, QLatin1Char('A' + n % 26)));
        longos.acrescenta(esperados.back());
    }
    const auto inicioslongos = desalinhados(comoVetor(longos.inicios()));
    TextosIndexados proprios, dosBytes;
    ASSERT_TRUE(proprios.defineConteudo(longos.conteudo(), comoVetor(longos.inicios())));
    ASSERT_TRUE(dosBytes.defineConteudo(longos.conteudo(), QByteArrayView(*inicioslongos).sliced(1), inicioslongos));
    for (const TextosIndexados* devolvidos : {&proprios, &dosBytes}) {
        ASSERT_EQ(devolvidos->quantidade(), qsizetype(esperados.size()));
        for (size_t i = 0; i < esperados.size(); ++i) EXPECT_EQ(devolvidos->texto(qsizetype(i)), esperados[i]) << i;
        EXPECT_EQ(procura(*devolvidos, {QStringLiteral("AA"), QStringLiteral("BB"), QStringLiteral("CC"), QStringLiteral("DD")}, false),
                  (std::vector<qsizetype>{2, 3, 26, 27, 28, 29}));
    }

    // Read where another holds them (a file mapped into memory): the holder is kept while they are,
    // a text added copies them first, and one refused keeps nothing.
    auto dono = std::make_shared<const QString>(t.conteudo());
    const auto bytes = desalinhados(inicios);
    TextosIndexados emprestados;
    ASSERT_TRUE(emprestados.defineConteudo(QStringView(*dono), QByteArrayView(*bytes).sliced(1), dono));
    EXPECT_EQ(emprestados.texto(2), QStringLiteral("SILVA ANA"));
    EXPECT_EQ(procura(emprestados, {QStringLiteral("ANA")}, true), (std::vector<qsizetype>{0, 2}));
    EXPECT_EQ(dono.use_count(), 2);
    emprestados.acrescenta(QStringLiteral("ANA NOVA"));
    EXPECT_EQ(dono.use_count(), 1);
    EXPECT_EQ(procura(emprestados, {QStringLiteral("ANA")}, true), (std::vector<qsizetype>{0, 2, 4}));
    EXPECT_EQ(comoVetor(emprestados.inicios()), (std::vector<quint32>{0, 10, 11, 21, 26}));
    EXPECT_EQ(*dono, t.conteudo());
    const auto errado = desalinhados({0, 10, 12, 21});
    EXPECT_FALSE(emprestados.defineConteudo(QStringView(*dono), QByteArrayView(*errado).sliced(1), dono));
    EXPECT_EQ(dono.use_count(), 1);
    EXPECT_EQ(emprestados.quantidade(), 0);
}

// Terms of every length, from one character to longer than a whole block of characters compared at
// once, met at every place of texts short and long (across the blocks' edges, at a text's first and
// last character): found exactly where the texts hold them.
TEST(TextosIndexados, AchaComoTextoATexto)
{
    std::mt19937 g(20261217);
    std::uniform_int_distribution<int> letra(0, 2), tamanho(0, 60);
    auto aleatorio = [&](int n) {
        QString t;
        for (int i = 0; i < n; ++i) t += QLatin1Char("AB "[letra(g)]);
        return t;
    };
    std::vector<QString> textos;
    TextosIndexados t;
    for (int i = 0; i < 400; ++i) {
        textos.push_back(aleatorio(tamanho(g)));
        t.acrescenta(textos.back());
    }
    std::uniform_int_distribution<size_t> qual(0, textos.size() - 1);
    for (int k = 0; k < 300; ++k) {
        // Mostly a piece of a text, so that long terms are met too.
        const QString& de = textos[qual(g)];
        const qsizetype m = 1 + k % 24;
        const QString termo = k % 4 != 0 && de.size() >= m ? de.mid(std::uniform_int_distribution<qsizetype>(0, de.size() - m)(g), m) : aleatorio(int(m));
        const QStringList termos{termo, aleatorio(1 + (k / 3) % 5)};
        for (bool todos : {true, false}) {
            std::vector<qsizetype> esperado;
            for (qsizetype i = 0; i < qsizetype(textos.size()); ++i) {
                const bool a = textos[size_t(i)].contains(termos[0]), b = textos[size_t(i)].contains(termos[1]);
                if (todos ? a && b : a || b) esperado.push_back(i);
            }
            ASSERT_EQ(procura(t, termos, todos), esperado) << termos.join(QLatin1Char('|')).toStdString() << (todos ? " todos" : " qualquer");
            ASSERT_EQ(procura(t, {termos[0]}, true), procura(t, {termos[0]}, false));
        }
    }
}
