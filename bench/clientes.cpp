// The customer search and the register's record load with 200,000 customers on the embedded
// engine. Prints its figures.
//   bench_clientes [customers]
#include "framework/dmSYS.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/dmCLF.h"
#include "tests/support/BancoTeste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Customers with a person row, a main address and a phone, generated inside the database.
void preenche(QSqlDatabase& db, int total)
{
    executaSql(db, QStringLiteral("INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (1, 'CENTRO')"));
    const QString bloco = QStringLiteral(
        "EXECUTE BLOCK (INICIO INTEGER = ?, FIM INTEGER = ?) AS\n"
        "DECLARE I INTEGER;\n"
        "DECLARE NOME VARCHAR(50);\n"
        "BEGIN\n"
        "  I = INICIO;\n"
        "  WHILE (I <= FIM) DO BEGIN\n"
        "    NOME = DECODE(MOD(I, 7), 0, 'MARIA', 1, 'JOSE', 2, 'ANA', 3, 'JOAO', 4, 'FRANCISCO', 5, 'ANTONIA', 'PAULO') || ' ' ||\n"
        "           DECODE(MOD(I / 7, 9), 0, 'SILVA', 1, 'SANTOS', 2, 'OLIVEIRA', 3, 'SOUZA', 4, 'RODRIGUES', 5, 'FERREIRA',\n"
        "                  6, 'ALVES', 7, 'PEREIRA', 'LIMA') || ' ' || I;\n"
        "    INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, DTCADASTRO) VALUES (:I, :I, 'C', 'F', :NOME, CURRENT_DATE);\n"
        "    INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (:I, LPAD(:I, 11, '0'));\n"
        "    INSERT INTO CLF_CLIENTE (ID_CLIFOR, LIMITECREDITO, EMITIRCARTACOB) VALUES (:I, 500, 1);\n"
        "    INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODBAIRRO, CODCIDADE, PRINCIPAL)\n"
        "      VALUES (:I, :I, 'RUA ' || MOD(:I, 500), MOD(:I, 900), 1, MOD(:I, 5000) + 1, 1);\n"
        "    INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) VALUES (:I, :I, 1, '65', 900000000 + :I, 'S');\n"
        "    I = I + 1;\n"
        "  END\n"
        "END");
    for (int inicio = 1; inicio <= total; inicio += 20000) executaSql(db, bloco, {inicio, std::min(total, inicio + 19999)});
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The list as the search window opens it (no cap): its first packet, then every row.
void mede(const char* nome, const OpcoesBuscaCliFor& o)
{
    std::vector<double> tempos;
    int linhas = 0, pagina = 0;
    double todas = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        DataSet ds(dmSYS->SQLConn, QString());
        ds.setConsulta(BuscaCliFor::MontaSQL(o));
        ds.Open();
        tempos.push_back(t.nsecsElapsed() / 1e6);
        pagina = ds.linhasLidas();
        linhas = ds.RecordCount();
        todas = std::max(todas, t.nsecsElapsed() / 1e6);
    }
    std::printf("busca %-28s primeira página (%d linhas): mediana %.1f ms, pior %.1f ms (meta ≤ 100 ms); todas as %d linhas: %.0f ms\n",
                nome, pagina, mediana(tempos), *std::max_element(tempos.begin(), tempos.end()), linhas, todas);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 200000;
    BancoTeste banco;
    TdmSYS sys;
    sys.UsaConexao(banco.db());
    QElapsedTimer t;
    t.start();
    preenche(banco.db(), total);
    std::printf("%d clientes gerados em %.1f s\n", total, t.elapsed() / 1000.0);
    executaSql(banco.db(), QStringLiteral("SET STATISTICS INDEX IX_CLF_CLIFOR_NOME"));
    TdmCLF clf;

    OpcoesBuscaCliFor o;
    o.tipo = QStringLiteral("C");
    o.campo = QStringLiteral("Nome");
    o.ultimoId = total;
    o.modo = QStringLiteral("COMECE COM");
    o.texto = QStringLiteral("MARIA");
    mede("COMECE COM 'MARIA'", o);
    o.texto = QStringLiteral("PAULO LIMA 19");
    mede("COMECE COM 'PAULO LIMA 19'", o);
    o.modo = QStringLiteral("CONTENHA");
    o.texto = QStringLiteral("SOUZA");
    mede("CONTENHA 'SOUZA'", o);
    o.texto = QStringLiteral("OLIVEIRA 1999");
    mede("CONTENHA 'OLIVEIRA 1999'", o);
    o.modo = QStringLiteral("TODOS OS TERMOS");
    o.texto = QStringLiteral("ANA LIMA");
    mede("TODOS OS TERMOS 'ANA LIMA'", o);
    o.texto = QString();
    mede("lista inteira (ordem de nome)", o);

    std::vector<double> tempos;
    for (int i = 0; i < 50; ++i) {
        const int id = 1 + (i * 3989) % total;
        QElapsedTimer a;
        a.start();
        clf.AbreCliFor(id);
        tempos.push_back(a.nsecsElapsed() / 1e6);
    }
    std::printf("abrir um cliente no cadastro (registro e todas as listas): mediana %.1f ms, pior %.1f ms\n", mediana(tempos),
                *std::max_element(tempos.begin(), tempos.end()));
    return 0;
}
