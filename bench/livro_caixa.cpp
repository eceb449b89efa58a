// The cash book at volume on the embedded engine. Prints:
//  - the book of an account with 300,000 movements opened on a month of 10,000 rows with the
//    balance before the range (goal: 500 ms): the statement read whole with the balances, by
//    movement date and by due date, and the window itself filtered on that month to its first page
//    drawn;
//  - a transfer between two accounts, a deposit of 200 cheques and a discount batch of 200
//    duplicates saved (goal: 500 ms each);
//  - balances per account and payment form up to a date over 1,000,000 movements (goal: 2 s);
//  - the cheque register's search among 200,000 cheques by each of its five criteria, to the first
//    page of 100 rows (goal: 150 ms).
//   bench_livro_caixa
#include "bench/CargaCaixa.h"
#include "bench/EstatisticasIndices.h"
#include "finance/CadastroCheques.h"
#include "finance/LivroCaixa.h"
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "finance/formCaixaMovimento.h"
#include "framework/Sessao.h"
#include "framework/dmGER.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int MovimentosLivro = 300000;   // account 1, 10,000 a month over 30 months
constexpr int MovimentosOutros = 700000;  // accounts 3 to 12
constexpr int Cheques = 200000;
constexpr int ChequesDeposito = 200;

// Each figure with the machine's load of the last minute beside it.
void mostra(const char* oque, double ms, double meta)
{
    double carga = 0;
    getloadavg(&carga, 1);
    std::printf("%-62s %9.1f ms  (meta %.0f ms; carga %.1f)%s\n", oque, ms, meta, carga, ms > meta ? "  ACIMA DA META" : "");
    std::fflush(stdout);
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;
    const QDate hoje = QDate::currentDate();
    const QDate inicioMes(hoje.year(), hoje.month(), 1);
    const QDate inicio = inicioMes.addMonths(-29);
    const int diasLivro = int(inicio.daysTo(inicioMes.addMonths(1)));

    QElapsedTimer carga;
    carga.start();
    amb.sys.MudaValorParametro(QStringLiteral("CX_FORMA_CHEQUE"), QStringLiteral("2"));
    amb.sys.MudaValorParametro(QStringLiteral("VE_FORMA_DINHEIRO"), QStringLiteral("1"));
    amb.criaPerfil(1, QStringLiteral("CAIXA"));
    const int func = amb.criaUsuario(QStringLiteral("CAIXA"), QString(), 1);
    sessao().IdUsuario = func;
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'C', 'F', 'CLIENTE UM')"));
    executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME, CODTIPOCAIXA, ATIVO) VALUES (1, 'CAIXA', 1, 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME, CODTIPOCAIXA, ATIVO) VALUES (2, 'BANCO', 2, 'S')"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 3; BEGIN WHILE (I <= 12) DO BEGIN "
                                  "INSERT INTO CXA_CAIXA (CODCAIXA, NOME, CODTIPOCAIXA, ATIVO) VALUES (:I, 'CONTA ' || :I, 2, 'S'); "
                                  "I = I + 1; END END"));
    executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (1, ?)"), {func});
    executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (2, ?)"), {func});
    carregaCaixaSemGatilhos(db, [&] {
        // 200,000 received cheques; the last 200 of them entered in account 1 today.
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO CNT_CHEQUE (ID_CHEQUE, ID_CLIFOR, TIPO, NUMERO, EMITENTE, VALOR, DTEMISSAO, DTVENCIMENTO, AGENCIA) "
                                      "VALUES (:I, 1, 'R', LPAD(MOD(:I, 999999), 6, '0'), 'EMITENTE ' || MOD(:I, 5000) || ' SILVA', MOD(:I, 900) + 10.25, "
                                      "DATE '%2' - MOD(:I, 700), DATE '%2' + MOD(:I, 60), MOD(:I, 3000)); I = I + 1; END END")
                                      .arg(Cheques)
                                      .arg(hoje.toString(Qt::ISODate)));
        // The book: movements of every kind spread over 30 months; 1,000,000 in all.
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE C INTEGER; DECLARE D DATE; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "IF (I <= %2) THEN BEGIN C = 1; D = DATE '%3' + MOD(I * %4 / %2, %4); END "
                                      "ELSE BEGIN C = 3 + MOD(I, 10); D = DATE '%3' + MOD(I, %4); END "
                                      "INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, DTCOMPENSACAO, TIPO, STATUS, "
                                      "VALOR, HISTORICO, DOCUMENTO, TIPOOPERACAO) VALUES (:I, :C, MOD(:I, 4) + 1, :D, IIF(MOD(:I, 3) = 0, NULL, :D), "
                                      "IIF(MOD(:I, 2) = 0, 'E', 'S'), IIF(MOD(:I, 3) = 0, 'N', 'C'), MOD(:I, 500) + 0.37, "
                                      "'LANCAMENTO ' || :I, :I || '-CX', IIF(MOD(:I, 2) = 0, 0, 1)); "
                                      "I = I + 1; END END")
                                      .arg(MovimentosLivro + MovimentosOutros)
                                      .arg(MovimentosLivro)
                                      .arg(inicio.toString(Qt::ISODate))
                                      .arg(diasLivro));
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CHEQUE, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, "
                                      "VALOR, HISTORICO, TIPOOPERACAO) VALUES (%2 + :I, 1, %3 - :I + 1, 2, DATE '%4', 'E', 'N', 100 + :I, "
                                      "'RECEBIMENTO COM CHEQUE', 0); I = I + 1; END END")
                                      .arg(ChequesDeposito)
                                      .arg(MovimentosLivro + MovimentosOutros)
                                      .arg(Cheques)
                                      .arg(hoje.toString(Qt::ISODate)));
    });
    // The key counters go on after the loaded rows.
    for (const auto& [campo, tabela] : {std::pair{"ID_CAIXAMOVIMENTO", "CXA_CAIXAMOVIMENTO"}, std::pair{"ID_CHEQUE", "CNT_CHEQUE"}}) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT SEQUENCIA FROM SP_SEQUENCIA_CONTADOR('%1')").arg(QLatin1String(campo)));
        q.next();
        const QString seq = q.value(0).toString().trimmed();
        q.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(campo), QLatin1String(tabela)));
        q.next();
        executaSql(db, QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(seq).arg(q.value(0).toInt()));
    }
    RecalculaEstatisticas(db, {QStringLiteral("CXA_CAIXAMOVIMENTO"), QStringLiteral("CNT_CHEQUE"), QStringLiteral("CXA_SALDODIA"), QStringLiteral("CXA_SALDODIA_MOV"), QStringLiteral("CNT_CHEQUE_BUSCA")});
    std::printf("Carga: %d movimentos, %d cheques em %.1f s\n", MovimentosLivro + MovimentosOutros + ChequesDeposito, Cheques,
                double(carga.elapsed()) / 1000);

    // The book of account 1 on this month, as the window opens it: the list and the balances; by
    // movement date (a cash account's default) and by due date (a bank account's).
    for (const bool porVencimento : {false, true}) {
        for (int vez = 0; vez < 3; ++vez) {
            QElapsedTimer t;
            t.start();
            FiltroLivro f;
            f.codCaixa = 1;
            f.inicio = inicioMes;
            f.fim = inicioMes.addMonths(1).addDays(-1);
            f.porVencimento = porVencimento;
            const ComandoLivro cmd = MontaFiltroLivro(f);
            QSqlQuery q = amb.sys.Executa(QStringLiteral("SELECT DTMOVIMENTO, DTCOMPENSACAO2, NUMDOCUMENTO, FORMAPAGTO, FLUXOCAIXA, HISTORICO, VALOR, STATUS, "
                                                         "ID_CAIXAMOVIMENTO, NOMECLIFOR, NOSSONUMERO, CONFERIDO, OBSCHEQUE, OBSTRANSF, USUARIO_BAIXA, TIPO, "
                                                         "ORIGEM, CXORIGEMDESTINO, LETRASTATUS, CODCAIXA")
                                              + cmd.de() + QLatin1Char(' ') + OrdemLivro(porVencimento),
                                          cmd.valores);
            q.setForwardOnly(true);
            int linhas = 0;
            while (q.next()) ++linhas;
            const double lista = ms(t);
            const SaldosPeriodo saldos = SaldosDoPeriodo(1, f.inicio, f.fim, porVencimento);
            if (vez == 2) {
                std::printf("  livro%s: %d linhas no mês (lista %.1f ms), saldo anterior %s, atual %s\n", porVencimento ? " por vencimento" : "", linhas,
                            lista, qPrintable(saldos.anterior.formatado(2)), qPrintable(saldos.atual.formatado(2)));
                mostra(porVencimento ? "Livro aberto num mês por vencimento (lista e saldos)" : "Livro de 300.000 movimentos aberto num mês (lista e saldos)",
                       ms(t), 500);
            }
        }
    }

    // The same month in the book's window, as the cashier filters it: the rows read, the balances,
    // the grid's first page drawn; with the account shown by movement date, then by due date.
    amb.sys.MudaValorParametro(QStringLiteral("CX_SALDO_ANT"), QStringLiteral("SIM"));
    for (const char* dataPadrao : {"M", "V"}) {
        executaSql(db, QStringLiteral("UPDATE CXA_CAIXA SET DATAPADRAO = ? WHERE CODCAIXA = 1"), {QString::fromLatin1(dataPadrao)});
        TformCaixaMovimento janela;
        janela.IdFuncionario = func;
        janela.resize(1366, 700);
        janela.show();
        QApplication::processEvents();
        // Chosen as the cashier picks it: the account's own date comes with it.
        janela.dblkcbCaixa->setCurrentIndex(janela.dblkcbCaixa->findData(1));
        emit janela.dblkcbCaixa->activated(janela.dblkcbCaixa->currentIndex());
        janela.eDtIni->setDate(inicioMes);
        janela.eDtFim->setDate(inicioMes.addMonths(1).addDays(-1));
        std::vector<double> vezes;
        for (int vez = 0; vez < 5; ++vez) {
            QElapsedTimer t;
            t.start();
            janela.btnFiltrar->click();
            janela.dbgMovimento->viewport()->repaint();
            vezes.push_back(ms(t));
        }
        std::sort(vezes.begin(), vezes.end());
        const bool porVencimento = *dataPadrao == 'V';
        std::printf("  janela (%s): %d linhas na grade\n", qPrintable(janela.lTipoData->text()), janela.dbgMovimento->model()->rowCount());
        mostra(porVencimento ? "Livro na janela por vencimento: até a 1ª página (mediana de 5)" : "Livro na janela: mês filtrado até a 1ª página (mediana de 5)",
               vezes[2], 500);
        janela.hide();
    }
    executaSql(db, QStringLiteral("UPDATE CXA_CAIXA SET DATAPADRAO = 'M' WHERE CODCAIXA = 1"));

    // A transfer typed in account 1 to account 2.
    {
        LancamentoManual l;
        l.tipo = TipoLancamento::Transferencia;
        l.historico = QStringLiteral("SANGRIA");
        l.documento = QStringLiteral("BENCH-1");
        l.data = hoje;
        l.valor = Currency::deTextoOuZero(QStringLiteral("1250.40"));
        l.codFormaPagamento = 1;
        l.codCaixa = 1;
        l.codCaixaDestino = 2;
        l.codCaixaLivro = 1;
        l.nomeCaixaLivro = QStringLiteral("CAIXA");
        l.tipoCaixaLivro = 1;
        l.idFuncionario = func;
        QElapsedTimer t;
        t.start();
        const LancamentoGravado g = GravaLancamento(l);
        mostra("Transferência gravada (par de linhas)", ms(t), 500);
        if (g.parceiro <= 0) std::printf("  transferência sem contrapartida!\n");
    }

    // A deposit of 200 cheques into account 2.
    {
        QList<int> ids;
        for (int i = 1; i <= ChequesDeposito; ++i) ids << MovimentosLivro + MovimentosOutros + i;
        Agrupamento a;
        a.regra = QStringLiteral("DEPOSITO");
        a.codCaixa = 2;
        a.data = hoje;
        a.idFuncionario = func;
        QElapsedTimer t;
        t.start();
        const GruposGerados g = GeraAgrupamento(a, ids);
        mostra("Depósito de 200 cheques gravado", ms(t), 500);
        std::printf("  grupos: %lld\n", static_cast<long long>(g.grupos.size()));
    }

    // A discount batch of 200 duplicates at the bank (account 2): the duplicates added one by one
    // as the cashier types them, then the batch confirmed.
    {
        amb.sys.MudaValorParametro(QStringLiteral("CO_DOC_DESC_DUP"), QStringLiteral("5"));
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DOCORIGINAL, DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR, ABERTA, "
                                      "ID_CONTAORIGINAL) VALUES (:I, 1, 'R', :I, :I || '-01', DATE '%2' - 30, DATE '%2' + 30 + MOD(:I, 60), "
                                      "100 + MOD(:I, 37) + 0.45, 1, :I); I = I + 1; END END")
                                      .arg(ChequesDeposito)
                                      .arg(hoje.toString(Qt::ISODate)));
        QElapsedTimer t;
        t.start();
        int lote = 0;
        for (int i = 1; i <= ChequesDeposito; ++i) lote = AdicionaDuplicataDesconto(lote, i, 2, hoje, func);
        const double adicionadas = ms(t);
        t.restart();
        const Currency valor = ConfirmaDescontoDuplicatas(lote, 2, hoje, false);
        mostra("Lote de desconto de 200 duplicatas confirmado", ms(t), 500);
        std::printf("  lote de %s; as 200 duplicatas incluídas uma a uma em %.1f ms (%.2f ms cada)\n", qPrintable(valor.formatado(2)), adicionadas,
                    adicionadas / ChequesDeposito);
    }

    // Balances per account and payment form up to today over every movement.
    {
        QElapsedTimer t;
        t.start();
        const QList<SaldoForma> s = SaldosPorForma(hoje, 0);
        mostra("Saldos por conta e forma até hoje (1.000.000 movimentos)", ms(t), 2000);
        std::printf("  %lld linhas de saldo\n", static_cast<long long>(s.size()));
    }

    // The cheque register's search, each criterion, to the first page.
    const std::pair<const char*, const char*> buscas[] = {
        {"COMECE", "EMITENTE 12"}, {"CONTENHA", "4999 SIL"}, {"IGUAL", "EMITENTE 77 SILVA"},
        {"QUALQUER TERMO", "4321 4322"}, {"TODOS OS TERMOS", "EMITENTE 4321"},
    };
    for (const auto& [criterio, texto] : buscas) {
        double melhor = 1e9;
        int linhas = 0;
        for (int vez = 0; vez < 3; ++vez) {
            QElapsedTimer t;
            t.start();
            const ConsultaCheques c = FiltroTextoCheques(QStringLiteral("R"), QStringLiteral("EMITENTE"), QString::fromLatin1(criterio),
                                                          QString::fromLatin1(texto));
            QSqlQuery q = amb.sys.Executa(c.sql, c.valores);
            q.setForwardOnly(true);
            linhas = 0;
            while (linhas < 100 && q.next()) ++linhas;
            melhor = std::min(melhor, ms(t));
        }
        const QByteArray rotulo = QByteArray("Cheques: busca por emitente, ") + criterio + " (" + QByteArray::number(linhas) + " na 1ª página)";
        mostra(rotulo.constData(), melhor, 150);
    }
    return 0;
}
