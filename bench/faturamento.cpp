// "Faturar" on a 100-line sale note with twelve instalments, on the embedded engine, through the
// note window as the seller presses it (the password, the confirmation and the instalment form
// answered by script): the checks, the totals, the twelve instalments with their split, the closing
// stamps, the invoice-issue queue and the kit entry movement in one transaction, and the balances
// of the note's goods. Prints the median and the worst of ten notes (goal 500 ms), the processor
// time of the median note (what the machine's other load does not inflate) and, apart, what the
// password box alone costs (the password is derived at the full work factor of stored passwords).
//   bench_faturamento
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/Sessao.h"
#include "framework/Usuarios.h"
#include "framework/dmGER.h"
#include "registers/clientes/dmCLF.h"
#include "sales/formVendaCadastro.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <vector>

// Bills ten fresh notes through the real sale window and times only the press of btnFaturar. The
// set-up creates the seller, the right to bill, the goods, the customer, the cash register and a
// twelve-instalment condition. Each round then inserts a note, queues the scripted answers, opens
// the window modally and reads three clocks around the click. The answers must be queued before
// the window opens, since the call blocks until it closes. A note that does not end with twelve
// instalments and a closing date stops the run with 1, so a refused billing never enters the
// medians.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is built, so this has to come first; no
    // display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    amb.criaPerfil(1, QStringLiteral("VENDAS"));
    const int usuario = amb.criaUsuario(QStringLiteral("VENDEDOR"), QStringLiteral("v-1"), 1);
    // The session is filled by hand instead of by a login. Its profile must be the one that
    // receives the button right below.
    sessao().IdUsuario = usuario;
    sessao().CodPerfil = 1;
    amb.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Faturar Nota"), 2);
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                                  "VALUES (1, 'VENDA', 'S', 'S', 'S', 'V', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'UNICA')"));
    // Only the first pair names its type; the compiler deduces the list's element type from it.
    for (auto [chave, valor] : {std::pair{"GE_GRADE_UNICA", "1"}, {"VE_LOCAL_PADRAO", "7"}, {"VE_CLASSIF_PLACA", "1"},
                                {"VE_FATURAR_FECHA", "SIM"}})
        amb.sys.MudaValorParametro(QLatin1String(chave), QLatin1String(valor));
    // Products 1 to 100 go on the notes and 101 to 110 are the kit components. With one unit per
    // line, ten notes sell 10 of each product against a balance of 1,000.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, SALDO, ATIVO) "
                                  "VALUES (:I, 'PRODUTO ' || :I, 10, 5, 1000, 1); I = I + 1; END END"));
    // Ten of the products are kits of two others.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 10) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) "
                                  "VALUES (:I, :I, 100 + :I, 2); I = I + 1; END END"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'C', 'F', 'CLIENTE')"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, LIMITECREDITO) VALUES (1, 0)"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (7, 'BANCO', '001')"));
    executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME, CODTIPOCAIXA) VALUES (1, 'CAIXA', 1)"));
    executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (1, ?)"), {usuario});
    executaSql(db, QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (91, 'CREDIARIO', 6)"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA) VALUES (91, '12X', 12, 0)"));
    // This only updates, so it relies on the database already holding the instalment rows of
    // condition 91. Number 1 gets 30 days and number 12 gets 360.
    executaSql(db, QStringLiteral("UPDATE GER_PARCELAS SET INTERVALO = CODPARCELAS * 30 WHERE CODCONDICAOPAGAMENTO = 91"));

    TdmEST est;
    TdmENS ens;
    TdmVND vnd;
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;
    TdmCLF clf;
    // Processor time of the whole process, all threads together, in milliseconds: 2 s and
    // 500,000,000 ns give 2,500.
    auto cpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    };
    // Time this thread has waited in the run queue for a processor (Linux), in ms.
    auto espera = [] {
        // Both values are in nanoseconds, and the first is read only to reach the second. Where
        // the file does not exist the wait stays 0, and the figure without waiting equals the wall
        // time.
        std::ifstream f("/proc/thread-self/schedstat");
        double naCpu = 0, naFila = 0;
        f >> naCpu >> naFila;
        return naFila / 1e6;
    };
    // Sorts its own copy, so the caller's order is kept. With an even count it takes the upper
    // middle value: of ten times, the sixth smallest. The list must not be empty.
    auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> senha;
    for (int n = 0; n < 3; ++n) {
        QElapsedTimer r;
        r.start();
        // Also proves that the password finds the seller, which the scripted notes depend on.
        if (IdentificaUsuarioPorSenha(QStringLiteral("v-1")) != usuario) return 1;
        senha.push_back(r.nsecsElapsed() / 1e6);
    }
    std::vector<double> tempos, processador, semFila;
    for (int n = 0; n < 10; ++n) {
        const int id = amb.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        executaSql(db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, "
                                      "CODCONDICAOPAGAMENTO, CODFORMAPAGAMENTO, VALORMERCADORIAS, VALORNOTA) "
                                      "VALUES (?, '3', 1, 1, ?, CURRENT_DATE, 91, 91, 1000, 1000)"),
                   {id, QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0'))});
        // Item keys are the note number times 1,000 plus the line, so note 7 gets 7001 to 7100 and
        // notes cannot collide. A hundred lines of 10 add up to the 1,000 in the note's header.
        executaSql(db, QStringLiteral("EXECUTE BLOCK (M INTEGER = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100) DO BEGIN "
                                      "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                                      "DTMOVIMENTO, VALORMERCADORIA, VALORTOTAL) VALUES (:M * 1000 + :I, :M, :I, 1, 'M', CURRENT_DATE, 10, 10); "
                                      "I = I + 1; END END"),
                   {id});
        amb.dialogos.digita(QStringLiteral("v-1"));
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        double ms = 0, msCpu = 0, msFila = 0;
        // The forms that billing opens run inside this click, so their scripted answers are part
        // of the time, while building and closing the sale window is not.
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            QElapsedTimer r;
            // The processor and queue clocks are read before the timer starts, and again only
            // after ms is taken, so reading them does not lengthen the wall time.
            const double c0 = cpu(), f0 = espera();
            r.start();
            t.clica(QStringLiteral("btnFaturar"));
            ms = r.nsecsElapsed() / 1e6;
            msCpu = cpu() - c0;
            msFila = espera() - f0;
        }));
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
            f.escolhe(QStringLiteral("cbFormaRestante"), QStringLiteral("CREDIARIO"));
            f.clica(QStringLiteral("btnOKnv"));
        }));
        amb.dialogos.naJanela([](QDialog& revisao) {
            revisao.accept();
            return int(QDialog::Accepted);
        });
        amb.dialogos.escolhe(1);
        // The window's constructor gets no note, so the note is handed over in this tag as a
        // negative number. It is set before the window is built and cleared after it is destroyed.
        dmENS->dspMovimentoSaidaTag = -id;
        {
            TformVendaCadastro janela(nullptr);
            Dialogos::Modal(janela);
        }
        dmENS->dspMovimentoSaidaTag = 0;
        // The check runs outside the clock, on what was really stored.
        const int parcelas = valorSql(db, QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ?"), {id}).toInt();
        if (parcelas != 12 || valorSql(db, QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull()) {
            std::printf("nota %d não faturada (%d parcelas): %s\n", id, parcelas, qPrintable(amb.dialogos.textos().join(QStringLiteral(" / "))));
            return 1;
        }
        tempos.push_back(ms);
        processador.push_back(msCpu);
        // A note of 420 ms that waited 60 ms for a processor counts as 360 ms here.
        semFila.push_back(ms - msFila);
    }
    // Each median is taken on its own list, so the processor figure may come from another note
    // than the wall time.
    std::printf("faturar nota de 100 linhas em 12 parcelas (checagens, totais, parcelas com rateio, carimbos, fila, kit, saldos): "
                "mediana %.1f ms, pior %.1f ms, processador (mediana) %.1f ms, sem a espera por processador (mediana) %.1f ms "
                "(meta 500 ms); só a senha pedida: mediana %.1f ms\n",
                mediana(tempos), *std::max_element(tempos.begin(), tempos.end()), mediana(processador), mediana(semFila),
                mediana(senha));
    return 0;
}
