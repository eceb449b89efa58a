// Dairy closing, process agenda and fleet on the embedded engine. Prints the time to close a month
// of 500 suppliers (15,500 deliveries) and end it into one payable each (goal 5 s), to read the
// closing's supplier rows the collection report prints (goal 1 s for the first page), to build the
// five-day grids of 20 agendas (goal 100 ms) and to open the list of a year of trips of 200 vehicles on its first page (goal 1 s).
//   bench_oficina
#include "tests/support/AmbienteFramework.h"
#include "verticals/agenda/AgendaProcessos.h"
#include "verticals/dairy/Laticinio.h"
#include "verticals/fleet/Frota.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    for (const auto& [k, v] : {std::pair{"LT_PLANOCONTA", "1"}, {"CO_CC_PARAO", "1"}, {"LT_BANCO", "0"}})
        amb.sys.MudaValorParametro(QString::fromLatin1(k), QString::fromLatin1(v));

    QElapsedTimer carga;
    carga.start();
    // 500 suppliers delivering every day of January; 20 agendas with 20,000 appointments; 200
    // vehicles with 250 trips each over a year on 10 service orders.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D INTEGER; BEGIN WHILE (I <= 500) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'F', 'F', 'PRODUTOR ' || :I); "
                                  "INSERT INTO CLF_LATICINIO (ID_CLIFOR, MATRICULA, PRECOLEITE) VALUES (:I, :I, 2.10); D = 0; "
                                  "WHILE (D < 31) DO BEGIN INSERT INTO LAT_FORNECIMENTO (ID_LANCAMENTO, ID_CLIFOR, DTLANCAMENTO, QUANTIDADE, TIPO) "
                                  "VALUES (:I * 100 + :D, :I, DATEADD(:D DAY TO DATE '2025-01-01'), 100 + MOD(:I * :D, 90) + 0.5, '1'); D = D + 1; END "
                                  "I = I + 1; END END"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN "
                                  "INSERT INTO PRO_AGENDA (CODAGENDA, NOME, SEMANAINI, SEMANAFIM, SABADOINI, SABADOFIM, INTERVALO) "
                                  "VALUES (:I, 'PROFISSIONAL ' || :I, '08:00', '18:00', '08:00', '12:00', '00:30'); I = I + 1; END "
                                  "I = 1; WHILE (I <= 20000) DO BEGIN INSERT INTO PRO_AGENDAMENTO (ID_AGENDAMENTO, CODAGENDA, DATA, HORA, DETALHAMENTO, STATUS) "
                                  "VALUES (:I, MOD(:I, 20) + 1, DATEADD((:I / 20) / 20 DAY TO DATE '2025-05-15'), "
                                  "DATEADD(30 * MOD(:I / 20, 20) MINUTE TO TIME '08:00'), 'COMPROMISSO ' || :I, 'A'); I = I + 1; END END"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (9999, 9999, 'C', 'F', 'CLIENTE'); "
                                  "WHILE (I <= 10) DO BEGIN INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, ID_CLIFOR, TIPO, NUMERO, CODTIPONOTA) "
                                  "VALUES (:I, 9999, '1', :I, 14); I = I + 1; END "
                                  "INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME) VALUES (1, 'MOTORISTA'); I = 1; "
                                  "WHILE (I <= 200) DO BEGIN INSERT INTO GUI_VEICULOSSERVICO (CODVEICULOPRESTACAOSERVICO, PLACA, MARCA, MODELO, "
                                  "CUSTO_KM_RODADO, SITUACAO) VALUES (:I, 'PLACA' || :I, 'MARCA', 'MODELO ' || :I, 1.5, 'O'); I = I + 1; END "
                                  "I = 1; WHILE (I <= 50000) DO BEGIN INSERT INTO ENS_MOVIMENTO_TRANSPORTE (ID_MOVIMENTO_TRANSPORTE, ID_MOVIMENTO, "
                                  "DATA_TRANSPORTE, KM_INICIAL, KM_FINAL, TOTAL_KM_RODADO, CODVEICULOPRESTACAOSERVICO, CODMOTORISTA) VALUES (:I, "
                                  "MOD(:I, 10) + 1, DATEADD(MOD(:I, 365) DAY TO DATE '2025-01-01'), 1000, 1100, 100, MOD(:I, 200) + 1, 1); "
                                  "I = I + 1; END END"));
    std::printf("carga: %.1f s\n", carga.elapsed() / 1000.0);

    QElapsedTimer f;
    f.start();
    const int id = Laticinio::NovoFechamento(QDate(2025, 1, 1), QDate(2025, 1, 31), 0);
    const double fechar = f.elapsed() / 1000.0;
    f.restart();
    const int contas = Laticinio::Encerra(id, QDate(2025, 2, 1), QDate(2025, 2, 10));
    const double encerrar = f.elapsed() / 1000.0;
    std::printf("fechamento de 500 fornecedores (15.500 coletas): %.2f s; encerramento em %d contas: %.2f s; total %.2f s (meta 5 s)\n", fechar,
                contas, encerrar, fechar + encerrar);
    f.restart();
    const QList<Laticinio::LinhaDetalhe> det = Laticinio::Detalhe(id);
    std::printf("relatório da coleta: %lld linhas lidas em %.0f ms (meta 1 s até a primeira página)\n", qlonglong(det.size()), f.nsecsElapsed() / 1e6);

    f.restart();
    int linhasGrade = 0;
    for (int a = 1; a <= 20; ++a) linhasGrade += int(AgendaProcessos::MontaGrade(*AgendaProcessos::AgendaPorCodigo(a), QDate(2025, 6, 2)).linhas.size());
    std::printf("grades de 5 dias de 20 profissionais (%d linhas): %.0f ms (meta 100 ms)\n", linhasGrade, f.nsecsElapsed() / 1e6);

    // The trips window opens on its first packet with the total of the whole year.
    f.restart();
    const Frota::FiltroTransporte ano{{}, {}, QDate(2025, 1, 1), QDate(2025, 12, 31)};
    const QList<Frota::Transporte> primeiras = Frota::Transportes(ano, 0, 300);
    const int km = Frota::TotalKm(ano);
    std::printf("viagens de 200 veículos em um ano: primeira página de %lld linhas e total de %d km em %.0f ms (meta 1 s)\n",
                qlonglong(primeiras.size()), km, f.nsecsElapsed() / 1e6);
    f.restart();
    const QList<Frota::Transporte> viagens = Frota::Transportes(ano);
    std::printf("  (o ano inteiro, para a impressão: %lld linhas em %.0f ms)\n", qlonglong(viagens.size()), f.nsecsElapsed() / 1e6);
    return 0;
}
