#include "finance/CadastroCheques.h"
#include "finance/LivroCaixa.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

// Two workstations on the same cash book: the other one runs its statements in its own
// transaction and holds it open for a moment; ours meets its locks, waits, and is refused with
// nothing half done.

namespace {

struct Livro : AmbienteFinanceiro {
    int a = 0, b = 0, cli = 0;
    QDate hoje;
    Livro() : AmbienteFinanceiro(BancoTeste::Modo::Servidor)
    {
        hoje = DataServidor();
        cli = cliente(QStringLiteral("ANA"));
        a = caixa(QStringLiteral("CAIXA A"));
        b = caixa(QStringLiteral("BANCO B"), 2);
        parametro(QStringLiteral("CX_FORMA_CHEQUE"), QStringLiteral("2"));
    }
    int chequeRecebido(const QString& valorTexto)
    {
        const int ch = cheque(cli, QStringLiteral("000001"), valorTexto);
        const int id = sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
        executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CHEQUE, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, "
                               "STATUS, VALOR, TIPOOPERACAO) VALUES (?, ?, ?, 2, ?, 'E', 'N', ?, 0)"),
                {id, a, ch, hoje, valorTexto});
        return id;
    }
    QString status(int id) { return texto(QStringLiteral("SELECT STATUS FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id}); }
    Agrupamento deposito()
    {
        Agrupamento d;
        d.regra = QStringLiteral("DEPOSITO");
        d.codCaixa = b;
        d.data = hoje;
        return d;
    }
};

// The other workstation: runs `comandos` in one transaction and commits them 800 ms later.
class OutraEstacao {
public:
    OutraEstacao(BancoTeste& banco, QList<std::pair<QString, QVariantList>> comandos)
    {
        m_thread = QThread::create([this, &banco, comandos] {
            {
                QSqlDatabase db = banco.abreOutraConexao(QStringLiteral("outra_estacao"));
                db.transaction();
                for (const auto& [sql, valores] : comandos) {
                    QSqlQuery q(db);
                    q.prepare(sql);
                    for (const QVariant& v : valores) q.addBindValue(v);
                    q.exec();
                }
                m_pronta = true;
                QThread::msleep(800);
                db.commit();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("outra_estacao"));
        });
        m_thread->start();
        while (!m_pronta) QThread::msleep(10);
    }
    ~OutraEstacao()
    {
        m_thread->wait();
        delete m_thread;
    }

private:
    QThread* m_thread = nullptr;
    std::atomic<bool> m_pronta{false};
};

QString recusa(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RecusaCaixa& r) {
        return r.mensagem();
    }
    return QString();
}

} // namespace

TEST(LivroCaixaConcorrente, AceiteContraExclusaoDaTransferencia)
{
    Livro l;
    l.parametro(QStringLiteral("CX_PENDENTE"), QStringLiteral("SIM"));
    LancamentoManual t;
    t.tipo = TipoLancamento::Transferencia;
    t.historico = t.documento = QStringLiteral("T");
    t.data = l.hoje;
    t.valor = Currency(40);
    t.codFormaPagamento = 1;
    t.codCaixa = t.codCaixaLivro = l.a;
    t.codCaixaDestino = l.b;

    // B accepts while A deletes: the deletion is told and nothing of it stays.
    const LancamentoGravado g = GravaLancamento(t);
    {
        OutraEstacao outra(l.banco, {{QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'C' WHERE ID_CAIXAMOVIMENTO = ? AND STATUS = 'P'"),
                                      {g.parceiro}}});
        EXPECT_FALSE(recusa([&] { ExcluiLancamento(g.id, 0); }).isEmpty());
    }
    EXPECT_EQ(l.status(g.id) + l.status(g.parceiro), QStringLiteral("CC"));

    // A deletes while B accepts: the acceptance is told.
    const LancamentoGravado h = GravaLancamento(t);
    {
        OutraEstacao outra(l.banco, {{QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'X' WHERE ID_CAIXAMOVIMENTO IN (?, ?)"),
                                      {h.id, h.parceiro}}});
        EXPECT_FALSE(recusa([&] { AceitaLancamentos({h.parceiro}); }).isEmpty());
    }
    EXPECT_EQ(l.status(h.id) + l.status(h.parceiro), QStringLiteral("XX"));
}

TEST(LivroCaixaConcorrente, MesmosChequesEmDoisDepositos)
{
    Livro l;
    const int c1 = l.chequeRecebido(QStringLiteral("100.00"));
    const int c2 = l.chequeRecebido(QStringLiteral("50.00"));
    const int grupoDaOutra = l.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
    {
        OutraEstacao outra(l.banco, {{QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, DTMOVIMENTO, TIPO, STATUS, VALOR, "
                                                     "TIPOOPERACAO) VALUES (?, ?, CURRENT_DATE, 'E', 'N', 150, 4)"),
                                      {grupoDaOutra, l.b}},
                                     {QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET ID_DEPOSITO = ? WHERE ID_CAIXAMOVIMENTO IN (?, ?) "
                                                     "AND ID_DEPOSITO IS NULL"),
                                      {grupoDaOutra, c1, c2}}});
        EXPECT_FALSE(recusa([&] { GeraAgrupamento(l.deposito(), {c1, c2}); }).isEmpty());
    }
    // Each cheque lies in the other's group only, and ours left no group row behind.
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE ID_DEPOSITO = ?"), {grupoDaOutra}).toInt(), 2);
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE TIPOOPERACAO = 4")).toInt(), 1);
}

TEST(LivroCaixaConcorrente, CompensacaoContraDesagrupamento)
{
    Livro l;
    const int c1 = l.chequeRecebido(QStringLiteral("100.00"));
    const int c2 = l.chequeRecebido(QStringLiteral("200.00"));
    const int grupo = GeraAgrupamento(l.deposito(), {c1, c2}).grupos.value(0);
    ASSERT_GT(grupo, 0);
    {
        // The other deletes the deposit, releasing its cheques.
        OutraEstacao outra(l.banco, {{QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'X' WHERE ID_CAIXAMOVIMENTO = ? AND STATUS = 'N'"),
                                      {grupo}},
                                     {QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET ID_DEPOSITO = NULL, STATUS = 'N' WHERE ID_DEPOSITO = ?"),
                                      {grupo}}});
        EXPECT_FALSE(recusa([&] { CompensaDeposito(grupo, {c2}, l.hoje); }).isEmpty());
    }
    // No cheque ended compensated outside a group, and no compensated group was left.
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE STATUS = 'C'")).toInt(), 0);
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE ID_DEPOSITO IS NOT NULL")).toInt(), 0);
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CHEQUE WHERE DTCOMPENSADO IS NOT NULL")).toInt(), 0);
}

// Two workstations posting to one cash account never wait on each other for its balances, and a
// fold of the balances while the other's posting is still open keeps it for later.
TEST(LivroCaixaConcorrente, LancamentosNaMesmaContaNaoEsperamPeloSaldo)
{
    Livro l;
    l.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, VALOR) "
                             "VALUES (?, ?, 1, CURRENT_DATE, 'E', 'C', 10)"),
              {l.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO")), l.a});
    ConsolidaSaldosCaixa(0);
    const int daOutra = l.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
    {
        OutraEstacao outra(l.banco, {{QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, "
                                                     "TIPO, STATUS, VALOR) VALUES (?, ?, 1, CURRENT_DATE, 'E', 'C', 100)"),
                                      {daOutra, l.a}}});
        LancamentoManual e;
        e.tipo = TipoLancamento::Entrada;
        e.historico = e.documento = QStringLiteral("E");
        e.data = l.hoje;
        e.valor = Currency(1);
        e.codFormaPagamento = 1;
        e.codCaixa = e.codCaixaLivro = l.a;
        e.semPlano = true;
        GravaLancamento(e);
        ConsolidaSaldosCaixa(0);
        // Ours was written and folded while the other's posting was still open.
        EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {daOutra}).toInt(), 0);
        EXPECT_EQ(SaldoAte(l.a, l.hoje, false), Currency(11));
    }
    EXPECT_EQ(SaldoAte(l.a, l.hoje, false), Currency(111));
    ConsolidaSaldosCaixa(0);
    EXPECT_EQ(SaldoAte(l.a, l.hoje, false), Currency(111));
    EXPECT_EQ(l.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_SALDODIA_MOV")).toInt(), 0);
}

// A received cheque's movement counts in the due-date balance on the cheque's due date. One
// workstation changes the due date while the other changes the cheque's movement, in either
// order: the one that comes second waits for the first and is refused (or, saving the cheque,
// runs again on what the first left), so the stored balances still sum what the movements sum.
TEST(LivroCaixaConcorrente, VencimentoDoChequeContraMudancaDoMovimento)
{
    Livro l;
    // Written one row a line, so that a difference reads plainly.
    auto saldosGuardados = [&] { return l.saldosGuardados().join(QLatin1Char('\n')).toStdString(); };
    auto saldosDosMovimentos = [&] { return l.saldosDosMovimentos().join(QLatin1Char('\n')).toStdString(); };
    QDate vencimentoPedido;
    auto novoVencimento = [&](int movimento, int dias) {
        DadosCheque c = LeCheque(l.valor(QStringLiteral("SELECT ID_CHEQUE FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {movimento}).toInt());
        c.vencimento = vencimentoPedido = l.hoje.addDays(dias);
        GravaCheque(c);
    };
    using Comandos = QList<std::pair<QString, QVariantList>>;
    struct Caso {
        const char* nome;
        std::function<Comandos(int movimento, int cheque)> daOutra;
        std::function<void(int movimento)> nossa;
        bool recusada;
    };
    const Caso casos[] = {
        {"a outra muda o vencimento, nós transferimos o movimento",
         [](int, int ch) { return Comandos{{QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = CURRENT_DATE + 15 WHERE ID_CHEQUE = ?"), {ch}}}; },
         [&](int m) { TransfereLancamentos({m}, l.a, l.b, l.hoje); }, true},
        {"a outra muda o valor do movimento, nós o vencimento",
         [](int m, int) { return Comandos{{QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET VALOR = 150 WHERE ID_CAIXAMOVIMENTO = ?"), {m}}}; },
         [&](int m) { novoVencimento(m, 20); }, false},
        {"a outra compensa o movimento, nós mudamos o vencimento",
         [](int m, int) {
             return Comandos{{QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'C', DTCOMPENSACAO = CURRENT_DATE + 3 WHERE ID_CAIXAMOVIMENTO = ?"), {m}}};
         },
         [&](int m) { novoVencimento(m, 30); }, false},
        {"a outra lança o cheque em outra conta, nós mudamos o vencimento",
         [&](int, int ch) {
             return Comandos{{QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CHEQUE, CODFORMAPAGAMENTO, DTMOVIMENTO, "
                                             "TIPO, STATUS, VALOR, TIPOOPERACAO) VALUES (?, ?, ?, 2, CURRENT_DATE, 'E', 'N', 100, 0)"),
                              {l.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO")), l.b, ch}}};
         },
         [&](int m) { novoVencimento(m, 40); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        vencimentoPedido = QDate();
        const int movimento = l.chequeRecebido(QStringLiteral("100.00"));
        const int cheque = l.valor(QStringLiteral("SELECT ID_CHEQUE FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {movimento}).toInt();
        QString recusaNossa;
        {
            OutraEstacao outra(l.banco, c.daOutra(movimento, cheque));
            recusaNossa = recusa([&] { c.nossa(movimento); });
        }
        EXPECT_EQ(recusaNossa.isEmpty(), !c.recusada) << recusaNossa.toStdString();
        EXPECT_EQ(saldosGuardados(), saldosDosMovimentos());
        if (vencimentoPedido.isValid()) {
            EXPECT_EQ(l.valor(QStringLiteral("SELECT DTVENCIMENTO FROM CNT_CHEQUE WHERE ID_CHEQUE = ?"), {cheque}).toDate(), vencimentoPedido);
        }
        // Asked again, ours goes through on the other's figures.
        if (c.recusada) {
            c.nossa(movimento);
            EXPECT_EQ(saldosGuardados(), saldosDosMovimentos());
        }
    }
}
