// Support desk and contract billing on the embedded engine. Prints the time to refresh every
// column of the technicians' agenda (seven technicians, the unassigned entries and the call logger)
// over 100,000 agenda entries (goal 50 ms), to generate the month's instalments of 3,000 software
// contracts (goal 15 s) and to bill one month of 1,000 technical-assistance principals (goal 10 s).
//   bench_contratos
#include "tests/support/AmbienteFramework.h"
#include "verticals/assistance/FaturamentoAssistencia.h"
#include "verticals/support/Agenda.h"
#include "verticals/support/ContratosSoftware.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

// Fills one database with customers, contracts, staff and agenda entries, then takes three
// measurements on it in turn. The agenda is read repeatedly, and its median and worst times are
// shown; each billing runs once, since it generates instalments for a fixed month. The rows and
// parameters must all be in place before the first measurement. The exit code is 0 whatever the
// times are, so missed goals show only in the output.
int main(int argc, char** argv)
{
    // Has to come before the QApplication constructor, which loads the platform plugin; no display
    // is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    // A reference obtained from amb, so amb must stay alive for as long as db is used.
    QSqlDatabase& db = amb.banco.db();

    // Covers the whole seeding, down to the agenda entries, and is kept apart from the measured
    // times.
    QElapsedTimer carga;
    carga.start();
    // The keys chosen here come back below: category 5 and bank 104 in the customers and
    // contracts, service 1 in the contract type.
    executaSql(db, QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (5, 'CONTRATO')"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (104, 'CAIXA', '104')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (1, 'SUPORTE')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (1, 'CONTRATOS', 'R', 'A')"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, ALIQUOTAISS, CODCENTROCUSTO, CODPLANOCONTA) VALUES (1, 'MANUTENCAO', 5, 1, 1)"));
    executaSql(db, QStringLiteral("INSERT INTO SFT_TIPOCONTRATO (CODTIPOCONTRATO, NOME, CODENSSERVICO, CODCENTROCUSTO, CODPLANOCONTA) "
                                  "VALUES (1, 'MANUTENCAO', 1, 1, 1)"));
    // The first element names std::pair so that the compiler can deduce the type of the list; bare
    // braces alone would not give one. The values repeat what was inserted above, such as 5 for
    // the category and 104 for the bank, so the two places have to change together.
    for (const auto& [k, v] : {std::pair{"SF_CATEGORIA", "5"}, {"SF_BANCO_CEF", "104"}, {"SF_ISS", "5"}, {"AS_SERVICO", "1"}})
        amb.sys.MudaValorParametro(QString::fromLatin1(k), QString::fromLatin1(v));
    // 3,000 software customers with one contract each, 1,000 assistance principals, 20 staff.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 4000) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, CODCATEGORIA) VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || :I, 5); "
                                  "IF (I <= 3000) THEN INSERT INTO SFT_CLIFORCONTRATO (CODCONTRATO, ID_CLIFOR, CODSOFTWARE, CODTIPOCONTRATO, VALOR, DTINI, "
                                  "DTFIM, DIAVENCIMENTO, CODBANCO, AGRUPAR, ATIVO) VALUES (:I, :I, 1, 1, 100, '2024-01-01', '2030-12-31', 10, 104, 1, 1); "
                                  "ELSE INSERT INTO ASS_CLIFORCONTRATO (CODCONTRATO, ID_CLIFOR, VALOR, DTINICIO, DTFINAL, DIAVENCIMENTO, CODBANCO, "
                                  "CODTIPODOCUMENTO, TIPOVENCIMENTO, AGRUPAR, ATIVO) VALUES (:I, :I, 150, '2024-01-01', '2030-12-31', 10, 104, 1, 1, 1, 1); "
                                  "I = I + 1; END "
                                  "I = 1; WHILE (I <= 20) DO BEGIN INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (:I, 'TEC ' || :I, 'T' || :I); "
                                  "I = I + 1; END END"));
    // The assistance contracts inserted above already carry CODTIPODOCUMENTO 1, which is the key
    // of this row.
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (1, 'BOLETO')"));
    // 100,000 agenda entries over four years: most attended, 2 % pending, spread over 20 staff and
    // the call logger, each with its request.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE T INTEGER; BEGIN WHILE (I <= 100000) DO BEGIN "
                                  "T = MOD(I, 21); "
                                  "INSERT INTO SFT_AGENDA (ID_AGENDAMENTO, ID_TECNICO, DATA, HORA, STATUS, DTSTATUS, STATUSATENDIMENTO) VALUES "
                                  "(:I, NULLIF(:T, 0), DATEADD(-MOD(:I, 1460) DAY TO CURRENT_DATE), '09:00', "
                                  "IIF(MOD(:I, 50) = 0, 'P', 'A'), IIF(MOD(:I, 50) = 0, NULL, DATEADD(-MOD(:I, 1460) DAY TO CURRENT_DATE)), 'V'); "
                                  "INSERT INTO SFT_SOLICITACAO (ID_SOLICITACAO, ID_CLIFOR, ID_FUNCIONARIO, ID_TECNICO, DTSOLICITACAO, DTPREVISAO, OBS, "
                                  "SITUACAO, TIPO, ID_AGENDAMENTO) VALUES (:I, MOD(:I, 3000) + 1, 1, NULLIF(:T, 0), CURRENT_DATE, CURRENT_DATE, "
                                  "'PEDIDO', 'I', 'S', :I); "
                                  "I = I + 1; END END"));
    // In the agenda just loaded, T runs from 0 to 20 and NULLIF turns 0 into null, which leaves
    // 4,761 entries without a technician. Technicians 1 to 7 have 4,762 entries each, 95 or 96 of
    // them pending, because one entry in 50 is pending.
    std::printf("carga: %.1f s\n", carga.elapsed() / 1000.0);

    // The agenda's refresh: the unassigned list, seven technicians and the call logger.
    std::vector<double> tempos;
    // Fifteen passes, an odd number, so that the sorted times have a true middle one.
    for (int vez = 0; vez < 15; ++vez) {
        QElapsedTimer t;
        t.start();
        // Nine lists make up one refresh: the unassigned one, the call logger's and seven
        // technicians'. Adding up their sizes gives the row count shown once as a check on the
        // load.
        size_t linhas = Agenda::Lista(0, {}).size() + Agenda::ListaRemora().size();
        for (int tec = 1; tec <= 7; ++tec) linhas += Agenda::Lista(tec, {}).size();
        // Taken before the printf below, so printing stays out of the measured time.
        tempos.push_back(t.nsecsElapsed() / 1e6);
        if (vez == 0) std::printf("agenda: %zu linhas por atualização\n", linhas);
    }
    // The median and the worst are read by position, so the sort must come first: with 15 times
    // they are elements 7 and 14.
    std::sort(tempos.begin(), tempos.end());
    std::printf("atualização da agenda (100.000 agendamentos): mediana %.1f ms, pior %.1f ms (meta 50 ms)\n", tempos[tempos.size() / 2],
                tempos.back());

    QElapsedTimer g;
    g.start();
    // ListaContratos is an argument of the call, so reading the contracts counts in the time. May
    // 2026 lies within the contracts' dates, 2024-01-01 to 2030-12-31; a month outside them would
    // not measure the same work.
    const ContratosSoftware::Resultado r = ContratosSoftware::GeraParcelas(QDate(2026, 5, 1), ContratosSoftware::ListaContratos());
    std::printf("parcelas de contrato: %d geradas em %.1f s (meta 15 s)\n", r.geradas, g.elapsed() / 1000.0);

    // A timer of its own keeps the software contracts out of this figure. The two billings do not
    // share customers: 1 to 3000 have software contracts, 3001 to 4000 assistance ones.
    QElapsedTimer f;
    f.start();
    const FaturamentoAssistencia::Resultado a = FaturamentoAssistencia::Fatura(QDate(2026, 5, 1), QDate(2026, 5, 1));
    std::printf("faturamento de assistência: %d parcelas em %.1f s (meta 10 s)\n", a.geradas, f.elapsed() / 1000.0);
    return 0;
}
