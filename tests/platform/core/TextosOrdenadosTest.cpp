#include "platform/core/TextosOrdenados.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>

namespace textos_ordenados_teste {

struct Registro {
    int id;
    int grupo;
};

using Indice = TextosOrdenados<Registro>;

// What a search must answer, worked out from the records as they are: every text that matches,
// in text then key order.
std::vector<int> esperado(const std::map<int, std::pair<QString, int>>& registros, const QStringList& termos, bool todos, int grupo,
                          qsizetype limite)
{
    std::vector<std::pair<QString, int>> ordem;
    for (const auto& [id, r] : registros) {
        if (grupo >= 0 && r.second != grupo) continue;
        bool casa = todos;
        for (const QString& t : termos) casa = todos ? casa && r.first.contains(t) : casa || r.first.contains(t);
        if (casa) ordem.emplace_back(r.first, id);
    }
    std::sort(ordem.begin(), ordem.end());
    std::vector<int> ids;
    for (const auto& o : ordem)
        if (limite <= 0 || qsizetype(ids.size()) < limite) ids.push_back(o.second);
    return ids;
}

std::vector<int> achados(const Indice& i, const QStringList& termos, bool todos, int grupo, qsizetype limite)
{
    std::vector<int> ids;
    for (const Registro& r : i.Procura(termos, todos, [grupo](const Registro& r) { return grupo < 0 || r.grupo == grupo; }, limite))
        ids.push_back(r.id);
    return ids;
}

QString textoAleatorio(std::mt19937& g)
{
    static const char* const palavras[] = {"ANA", "SILVA", "JOAO", "SOUZA", "MARIA", "LIMA", "PAULO", "ALVES"};
    std::uniform_int_distribution<int> p(0, 7), n(0, 99);
    return QString::fromLatin1(palavras[p(g)]) + QLatin1Char(' ') + QString::fromLatin1(palavras[p(g)]) + QLatin1Char(' ') +
           QString::number(n(g));
}

// The index laid out as `i` is, read where another holds it, as a file mapped into memory: its
// records, texts and starts in one block of bytes only the copy keeps (the starts off their
// 4-byte places).
Indice emprestado(const Indice& i)
{
    auto bytes = std::make_shared<QByteArray>();
    for (const Registro& r : i.registros()) bytes->append(reinterpret_cast<const char*>(&r), sizeof r);
    const qsizetype texto = bytes->size();
    bytes->append(reinterpret_cast<const char*>(i.textos().conteudo().utf16()), i.textos().caracteres() * 2);
    bytes->append('x');
    const qsizetype inicios = bytes->size();
    bytes->append(i.textos().inicios());
    const QByteArray& b = *bytes;
    TextosIndexados t;
    EXPECT_TRUE(t.defineConteudo(QStringView(reinterpret_cast<const char16_t*>(b.constData() + texto), i.textos().caracteres()),
                                 QByteArrayView(b).sliced(inicios), bytes));
    const auto le = [](const char* p, size_t k, size_t) {
        Registro r;
        std::memcpy(&r, p + k * sizeof r, sizeof r);
        return r;
    };
    Indice copia;
    copia.recomeca({b.constData(), qsizetype(i.registros().size()), le, bytes}, std::move(t));
    return copia;
}

} // namespace textos_ordenados_teste

// Records changed in batches (renamed, moved to another group, removed, added, changed again)
// after the register was laid out: every search, with and without a limit and a filter, answers
// as if everything had been laid out again, also across the point where the changed records are
// folded into one list.
TEST(TextosOrdenados, AlteracoesAchadasComoSeLidoInteiro)
{
    using namespace textos_ordenados_teste;
    std::mt19937 g(20261216);
    std::map<int, std::pair<QString, int>> registros;
    std::vector<Indice::Entrada> inicio;
    for (int id = 1; id <= 3000; ++id) {
        registros[id] = {textoAleatorio(g), id % 3};
        inicio.push_back({Registro{id, id % 3}, registros[id].first});
    }
    Indice indice;
    indice.recomeca(inicio);
    // The same register taken back from where another holds it (a file) follows the same changes.
    Indice doArquivo = emprestado(indice);
    {
        // Laid out in one list of its own with nothing changed: the same records.
        Indice proprio = doArquivo;
        proprio.compacta();
        ASSERT_EQ(proprio.registros().size(), indice.registros().size());
        for (size_t i = 0; i < indice.registros().size(); ++i) ASSERT_EQ(proprio.registros()[i].id, indice.registros()[i].id);
    }
    const struct {
        QStringList termos;
        bool todos;
        int grupo;
        qsizetype limite;
    } buscas[] = {
        {{QStringLiteral("SOUZA")}, true, -1, 0},
        {{QStringLiteral("ANA"), QStringLiteral("LIMA")}, true, -1, 0},
        {{QStringLiteral("JOAO"), QStringLiteral("MARIA 1")}, false, 1, 0},
        {{QStringLiteral("SILVA")}, true, 2, 40},
        {{}, true, -1, 150},
        {{}, true, 0, 0},
    };
    auto confere = [&](int lote) {
        for (const auto& b : buscas)
            for (const Indice* i : {&indice, &doArquivo})
                ASSERT_EQ(achados(*i, b.termos, b.todos, b.grupo, b.limite), esperado(registros, b.termos, b.todos, b.grupo, b.limite))
                    << "lote " << lote << " termos " << b.termos.join(QLatin1Char('|')).toStdString() << " limite " << b.limite
                    << (i == &doArquivo ? " (do arquivo)" : "");
    };
    confere(0);
    int proximo = 3001;
    std::uniform_int_distribution<int> qual(1, 3600), acao(0, 9);
    for (int lote = 1; lote <= 60; ++lote) {
        // A batch: a few records a time, some of them the same record twice.
        QSet<qint64> alterados;
        for (int k = 0; k < 90; ++k) {
            const int a = acao(g);
            int id = a == 0 ? proximo++ : qual(g);
            if (a == 1) {
                registros.erase(id);
            } else if (a == 2 && registros.count(id)) {
                registros[id].second = (registros[id].second + 1) % 3;
            } else {
                registros[id] = {textoAleatorio(g), id % 3};
            }
            alterados.insert(id);
        }
        // As read through a log of changes: some records twice, and records not changed in this
        // batch among them.
        std::vector<Indice::Entrada> atuais;
        for (qint64 id : alterados)
            if (auto it = registros.find(int(id)); it != registros.end()) {
                atuais.push_back({Registro{it->first, it->second.second}, it->second.first});
                if (id % 3 == 0) atuais.push_back(atuais.back());
            }
        for (int k = 0; k < 5; ++k)
            if (auto it = registros.find(qual(g)); it != registros.end() && !alterados.contains(it->first))
                atuais.push_back({Registro{it->first, it->second.second}, it->second.first});
        doArquivo.aplica(alterados, atuais);
        indice.aplica(alterados, atuais);
        confere(lote);
    }
    // A text that sorts first among equal texts by key, changed into one laid out already.
    const auto primeiro = registros.begin();
    registros[primeiro->first + 100000] = primeiro->second;
    for (Indice* i : {&indice, &doArquivo})
        i->aplica({primeiro->first + 100000}, {{Registro{primeiro->first + 100000, primeiro->second.second}, primeiro->second.first}});
    confere(61);
    indice.limpa();
    EXPECT_TRUE(achados(indice, {}, true, -1, 0).empty());
}

// A register read in parts, each put in order apart and the parts merged, is laid out exactly as
// read in one piece and sorted whole: the same records, texts and starts (the bytes its file is
// written from), ties between equal texts in different parts by key. Parts of every shape: one,
// records dealt out among several, contiguous ranges, some empty or of one record.
TEST(TextosOrdenados, PartesJuntadasComoLidoInteiro)
{
    using namespace textos_ordenados_teste;
    std::mt19937 g(20261218);
    std::vector<Indice::Entrada> todos;
    for (int id = 1; id <= 2000; ++id) todos.push_back({Registro{id, id % 3}, textoAleatorio(g)});   // many equal texts
    todos.push_back({Registro{5000, 0}, QString()});
    todos.push_back({Registro{5001, 0}, QStringLiteral("AVILA")});
    todos.push_back({Registro{4999, 0}, QStringLiteral("AVILA")});
    // Many equal texts, long ones alike up to their last characters, texts that begin others
    // (a character 0 among them).
    for (int k = 0; k < 40; ++k) {
        todos.push_back({Registro{6100 - k * 7, 1}, QStringLiteral("CABO")});
        todos.push_back({Registro{7000 + k, 2}, QStringLiteral("CABO AZUL GRANDE 1234567890 ") + QChar(u'A' + k % 3)});
    }
    for (const QString& t : {QStringLiteral("CAB"), QStringLiteral("CABO "), QString(QStringLiteral("CABO")) + QChar(0), QString(QChar(0xFFFE))})
        todos.push_back({Registro{int(8000 + todos.size()), 0}, t});
    Indice inteiro;
    inteiro.recomeca(todos);
    inteiro.compacta();
    const struct {
        const char* nome;
        int partes;
        std::function<int(size_t)> parte;   // of the record at each place read
    } casos[] = {
        {"uma parte", 1, [](size_t) { return 0; }},
        {"distribuídos entre quatro", 4, [](size_t i) { return int(i % 4); }},
        {"faixas seguidas", 3, [&](size_t i) { return int(i * 3 / todos.size()); }},
        {"vazias e de um só", 4, [&](size_t i) { return i == 7 ? 1 : i == todos.size() - 1 ? 3 : 2; }},
        {"nenhum registro", 2, nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::vector<Indice::Lote> lotes(static_cast<size_t>(caso.partes));
        if (caso.parte)
            for (size_t i = 0; i < todos.size(); ++i) lotes[size_t(caso.parte(i))].acrescenta(todos[i].registro, todos[i].texto);
        for (Indice::Lote& l : lotes) l.ordena();
        Indice juntado;
        juntado.recomeca(std::move(lotes));
        Indice esperado;
        if (caso.parte) esperado = inteiro;
        std::vector<int> ids, idsEsperados;
        for (const Registro& r : juntado.registros()) ids.push_back(r.id);
        for (const Registro& r : esperado.registros()) idsEsperados.push_back(r.id);
        EXPECT_EQ(ids, idsEsperados);
        EXPECT_EQ(juntado.textos().conteudo(), esperado.textos().conteudo());
        EXPECT_EQ(juntado.textos().inicios().toByteArray(), esperado.textos().inicios().toByteArray());
        EXPECT_EQ(achados(juntado, {QStringLiteral("ANA")}, true, 1, 0), achados(esperado, {QStringLiteral("ANA")}, true, 1, 0));
    }
}

// A search taken a few records at a time gives, in whatever packets it is asked for, exactly what
// the whole search gave when it began, in every mode; the index taking changes between two packets
// (records renamed into and out of the part not yet given, removed, added, everything laid out
// again in one list, the index emptied) does not move it, also when what it began with was read
// where another holds it (a file mapped into memory) and the index lets that go.
TEST(TextosOrdenados, BuscaEmPacotesNaoMudaComOIndice)
{
    using namespace textos_ordenados_teste;
    std::mt19937 g(20261217);
    std::map<int, std::pair<QString, int>> registros;
    std::vector<Indice::Entrada> inicio;
    for (int id = 1; id <= 2500; ++id) {
        registros[id] = {textoAleatorio(g), id % 3};
        inicio.push_back({Registro{id, id % 3}, registros[id].first});
    }
    const struct {
        const char* modo;
        QStringList termos;
        bool todos;
        int grupo;
    } buscas[] = {
        {"contenha", {QStringLiteral("SOUZA")}, true, -1},
        {"todos os termos", {QStringLiteral("ANA"), QStringLiteral("LIMA")}, true, -1},
        {"qualquer termo", {QStringLiteral("JOAO"), QStringLiteral("MARIA 1"), QStringLiteral("ALVES")}, false, -1},
        {"qualquer termo, um grupo", {QStringLiteral("SILVA"), QStringLiteral("PAULO")}, false, 2},
        {"sem termos", {}, true, 1},
        {"nada achado", {QStringLiteral("XYZ")}, true, -1},
    };
    std::uniform_int_distribution<int> qual(1, 2500);
    for (const auto& b : buscas) {
        for (const qsizetype pacote : {qsizetype(1), qsizetype(7), qsizetype(50), qsizetype(1000)})
        for (const bool doArquivo : {false, true}) {
            SCOPED_TRACE(std::string(b.modo) + ", pacotes de " + std::to_string(pacote) + (doArquivo ? ", do arquivo" : ""));
            std::map<int, std::pair<QString, int>> atuais = registros;
            Indice indice;
            indice.recomeca(inicio);
            if (doArquivo) indice = emprestado(indice);
            // Some changes already held apart from the laid-out list when the search begins.
            indice.aplica({7, 8}, {{Registro{7, 1}, QStringLiteral("ANA LIMA SOUZA 0")}});
            atuais[7] = {QStringLiteral("ANA LIMA SOUZA 0"), 1};
            atuais.erase(8);
            const std::vector<int> esperados = esperado(atuais, b.termos, b.todos, b.grupo, 0);
            Indice::Achados achados =
                indice.Busca(b.termos, b.todos, [grupo = b.grupo](const Registro& r) { return grupo < 0 || r.grupo == grupo; });
            std::vector<int> lidos;
            for (int k = 0;; ++k) {
                const std::vector<Registro> proximos = achados.proximos(pacote);
                for (const Registro& r : proximos) lidos.push_back(r.id);
                if (qsizetype(proximos.size()) < pacote) break;
                // Between two packets the index changes: a batch of records renamed (to texts every
                // search finds, first or last in order), removed and added; then everything laid out
                // again; then emptied.
                if (k % 3 == 0) {
                    QSet<qint64> alterados;
                    std::vector<Indice::Entrada> novos;
                    for (int j = 0; j < 40; ++j) {
                        const int id = qual(g);
                        alterados.insert(id);
                        if (j % 4 == 0) continue;   // removed
                        const QString texto = (j % 2 ? QStringLiteral("A ") : QStringLiteral("ZZ ")) +
                                              QStringLiteral("ANA LIMA SOUZA JOAO SILVA PAULO ALVES MARIA 1");
                        novos.push_back({Registro{id, 2}, texto});
                    }
                    alterados.insert(5000 + k);
                    novos.push_back({Registro{5000 + k, 2}, QStringLiteral("ANA LIMA SOUZA JOAO SILVA PAULO ALVES MARIA 1")});
                    indice.aplica(alterados, novos);
                } else if (k % 3 == 1) {
                    indice.compacta();
                } else if (k > 30) {
                    indice.limpa();
                }
            }
            EXPECT_EQ(lidos, esperados);
            EXPECT_TRUE(achados.proximos(pacote).empty());
        }
    }
}
