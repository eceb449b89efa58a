// Key counters from several connections to the local server, and parameter reads on the
// embedded engine. Prints its figures.
//   bench_nucleo            (needs the Firebird server on 127.0.0.1; see scripts/start-firebird.sh)
#include "framework/Parametros.h"
#include "framework/Usuarios.h"
#include "framework/dmSYS.h"
#include "tests/support/BancoTeste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// Measures three things: how fast several connections draw keys from one server counter and
// whether any key repeats, how long a parameter read takes, and how long it takes to find a user
// by password alone. The key test gives each thread its own connection and merges the keys under a
// mutex at the end. The other two work on a fresh embedded database each and are skipped when a
// connection count is given on the command line.
void chaves(const BancoTeste& banco, int Conexoes)
{
    constexpr int PorConexao = 3000;
    std::vector<int> todas;
    std::mutex trava;
    QElapsedTimer t;
    t.start();
    std::vector<QThread*> threads;
    for (int i = 0; i < Conexoes; ++i) {
        // i is captured by value because the loop changes it; the rest goes by reference, which
        // holds because this function waits for every thread before returning.
        threads.push_back(QThread::create([&, i] {
            std::vector<int> minhas;
            {
                TdmSYS sys;
                // Opened inside the thread, as Qt allows a connection to be used only by the
                // thread that created it.
                sys.UsaConexao(abreConexao(QStringLiteral("bench%1").arg(i), banco.local(), banco.credenciais()));
                for (int k = 0; k < PorConexao; ++k) minhas.push_back(sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO")));
                sys.SQLConn.close();
            }
            // Must follow the inner scope: sys has to be gone before its connection is removed by
            // name.
            QSqlDatabase::removeDatabase(QStringLiteral("bench%1").arg(i));
            std::lock_guard g(trava);
            todas.insert(todas.end(), minhas.begin(), minhas.end());
        }));
        threads.back()->start();
    }
    for (QThread* th : threads) { th->wait(); delete th; }
    const double s = t.elapsed() / 1000.0;
    // adjacent_find compares neighbours only, so equal keys must first be brought together.
    std::sort(todas.begin(), todas.end());
    const bool semDuplicidade = std::adjacent_find(todas.begin(), todas.end()) == todas.end();
    std::printf("NovoCodigo: %d conexões ao servidor, %zu chaves em %.2f s = %.0f chaves/s; duplicidades: %s\n",
                Conexoes, todas.size(), s, todas.size() / s, semDuplicidade ? "nenhuma" : "SIM");
}

void parametros()
{
    BancoTeste banco;
    TdmSYS sys;
    sys.UsaConexao(banco.db());
    sys.MudaValorParametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("10"));
    std::vector<double> tempos;
    for (int i = 0; i < 5000; ++i) {
        QElapsedTimer t;
        t.start();
        // volatile keeps the compiler from dropping the unused result.
        volatile bool ligado = PegaParametro(QStringLiteral("VE_DESC_MAX_MERC")).Ligado();
        (void)ligado;
        tempos.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(tempos.begin(), tempos.end());
    // With 5,000 samples these are the sorted positions 2500 and 4750.
    std::printf("PegaParametro (embarcado): mediana %.3f ms, p95 %.3f ms\n", tempos[tempos.size() / 2],
                tempos[tempos.size() * 95 / 100]);
}

// Identification by password alone (authorising prompts) among 50 active users.
void identificacaoPorSenha()
{
    BancoTeste banco;
    TdmSYS sys;
    sys.UsaConexao(banco.db());
    sys.Executa(QStringLiteral("INSERT INTO USR_PERFIL (CODPERFIL, NOME) VALUES (1, 'CAIXA')"));
    constexpr int Usuarios = 50;
    for (int i = 1; i <= Usuarios; ++i)
        GravaUsuario(0, QStringLiteral("USUARIO%1").arg(i), QStringLiteral("Usuário %1").arg(i), 1, QStringLiteral("senha-%1").arg(i), true);
    // One password belongs to the last user created, the other to nobody.
    for (const QString& senha : {QStringLiteral("senha-%1").arg(Usuarios), QStringLiteral("nenhuma")}) {
        QElapsedTimer t;
        t.start();
        const int id = IdentificaUsuarioPorSenha(senha);
        std::printf("Identificação por senha entre %d usuários ativos (%s): %lld ms\n", Usuarios,
                    id ? "achado" : "não achado", static_cast<long long>(t.elapsed()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc <= 1) {
        parametros();
        identificacaoPorSenha();
    }
    BancoTeste servidor(BancoTeste::Modo::Servidor);
    chaves(servidor, argc > 1 ? std::atoi(argv[1]) : 4);
    return 0;
}
