// Several workstations selling and invoicing on the Firebird server at once, each a process of its
// own (this program run again as a child): invoicing notes that share kit components, two
// workstations invoicing the same note, lines typed of the same products with sale without stock
// refused, quick sales seen by another workstation and numbered at once by several.
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "platform/ui/DialogosRoteiro.h"
#include "sales/AprovacaoOrcamento.h"
#include "sales/EncerramentoServico.h"
#include "sales/Faturamento.h"
#include "sales/NotaVenda.h"
#include "sales/Requisicao.h"
#include "sales/VendaRapida.h"
#include "sales/formVendaCadastro.h"
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/dmGER.h"
#include "registers/clientes/dmCLF.h"
#include "tests/support/Tela.h"
#include "stock/RotinasEstoque.h"
#include "tests/sales/AmbienteVenda.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

#include <optional>

namespace {

// A workstation: this program again, running the child test `filho` on the parent's database.
QProcess* estacao(const BancoTeste& banco, const QString& filho, const QStringList& argumentos)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), banco.local().texto());
    env.insert(QStringLiteral("BALCORA_FILHO_ARGUMENTOS"), argumentos.join(QLatin1Char(',')));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=VendaConcorrenteFilho.") + filho});
    return p;
}

// What a workstation printed ("OK …" / "ERRO …" lines), once it ended.
QStringList saida(QProcess* p)
{
    if (p->state() != QProcess::NotRunning) {
        EXPECT_TRUE(p->waitForFinished(300000));
    }
    const QString err = QString::fromUtf8(p->readAllStandardError());
    EXPECT_EQ(p->exitCode(), 0) << err.toStdString();
    QStringList linhas;
    for (const QString& l : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("OK")) || l.startsWith(QLatin1String("ERRO")) || l.startsWith(QLatin1String("RECUSA")))
            linhas << l.trimmed();
    delete p;
    return linhas;
}

// Waits until the workstation prints `marca` on a line of its own.
void esperaMarca(QProcess* p, const QByteArray& marca)
{
    QByteArray lido;
    QElapsedTimer relogio;
    relogio.start();
    while (!lido.contains(marca) && relogio.elapsed() < 60000) {
        p->waitForReadyRead(200);
        lido += p->readAllStandardOutput();
    }
    ASSERT_TRUE(lido.contains(marca)) << lido.toStdString();
}

// The child's side: a connection to the parent's database as a workstation.
struct Estacao {
    TdmSYS sys;
    QStringList argumentos = qEnvironmentVariable("BALCORA_FILHO_ARGUMENTOS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    Estacao()
    {
        CredenciaisBanco c;
        c.senha = BancoTeste::senhaServidor();
        sys.Conecta(LocalBanco::interpreta(qEnvironmentVariable("BALCORA_FILHO_BANCO")), c);
    }
    int inteiro(int i) const { return argumentos.value(i).toInt(); }
};

bool filho() { return !qEnvironmentVariable("BALCORA_FILHO_BANCO").isEmpty(); }

void imprime(const QString& linha)
{
    std::printf("%s\n", linha.toUtf8().constData());
    std::fflush(stdout);
}

// Invoices the notes given, each as "Faturar" writes it once its questions are answered: the note
// held, a pause while the seller fills the instalment window, the closing stamps, the kit movement.
void fatura(const QList<int>& notas)
{
    for (int id : notas) {
        try {
            Transacao t(dmSYS->SQLConn);
            if (!ReservaNotaAberta(id)) {
                imprime(QStringLiteral("RECUSA %1 Nota já encerrada!").arg(id));
                continue;
            }
            QThread::msleep(150);
            FechaNota(id, QDate::currentDate(), 0, false);
            GeraEntradaKit(id);
            t.commit();
            imprime(QStringLiteral("OK %1").arg(id));
        } catch (const std::exception& e) {
            imprime(QStringLiteral("ERRO %1 %2").arg(id).arg(QString::fromUtf8(e.what()).simplified()));
        }
    }
}

} // namespace

TEST(VendaConcorrenteFilho, Fatura)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    QList<int> notas;
    for (const QString& a : e.argumentos) notas << a.toInt();
    fatura(notas);
}

// Holds a note as "Faturar" does, then after a while closes it (argument 1 = 1) or gives up.
TEST(VendaConcorrenteFilho, SeguraNota)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    const int id = e.inteiro(0);
    Transacao t(dmSYS->SQLConn);
    ASSERT_TRUE(ReservaNotaAberta(id));
    imprime(QStringLiteral("SEGURA"));
    QThread::msleep(1500);
    if (e.inteiro(1) == 1) {
        FechaNota(id, QDate::currentDate(), 0, false);
        t.commit();
    }
    imprime(QStringLiteral("OK %1").arg(id));
}

// Types `argumento 2` lines of one unit of product `argumento 1` on note `argumento 0`, as the
// signed-in seller of profile 1 (argument 3).
TEST(VendaConcorrenteFilho, VendeLinhas)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    DialogosRoteiro dialogos;
    TdmEST est;
    TdmENS ens;
    TdmVND vnd;
    sessao().IdUsuario = e.inteiro(3);
    sessao().CodPerfil = 1;
    NotaVenda n(ModoNota::Venda);
    n.funcionarioAuditoria = e.inteiro(3);
    n.Carrega(e.inteiro(0));
    n.cabecalho().Edit();
    for (int i = 0; i < e.inteiro(2); ++i) {
        NotaVenda::Linha l;
        l.idMercadoria = e.inteiro(1);
        l.quantidade = 1;
        l.valor = 2;
        try {
            const NotaVenda::Recusa r = n.GravaItem(l);
            imprime(r == NotaVenda::Recusa::Nenhuma ? QStringLiteral("OK") : QStringLiteral("RECUSA %1").arg(int(r)));
        } catch (const std::exception& x) {
            imprime(QStringLiteral("ERRO ") + QString::fromUtf8(x.what()).simplified());
        }
    }
}

// The lines of a requisition on note `argumento 0` by employee `argumento 1`: product
// `argumento 2`, product `argumento 3` and kit `argumento 4` (grouped), each stored as it is saved;
// then the workstation waits to be ended.
TEST(VendaConcorrenteFilho, DigitaRequisicao)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    DialogosRoteiro dialogos;
    TdmEST est;
    TdmENS ens;
    ContextoRequisicao c;
    c.idMovimento = e.inteiro(0);
    c.idRequisitante = e.inteiro(1);
    c.idVendedor = e.inteiro(1);
    EstadoRequisicao estado;
    PerguntasRequisicao p;
    p.kitAgrupado = [] { return true; };
    for (int i : {2, 3, 4}) {
        LinhaRequisicao l;
        l.idMercadoria = e.inteiro(i);
        l.quantidade = 1;
        l.valor = i == 4 ? Currency(80) : Currency(10);
        imprime(SalvaLinhaRequisicao(c, estado, l, p).gravada ? QStringLiteral("OK") : QStringLiteral("RECUSA"));
    }
    imprime(QStringLiteral("DIGITADO"));
    QThread::sleep(120);
}

// A requisition of `argumento 3` units of product `argumento 2` on note `argumento 0` by employee
// `argumento 1` (operation `argumento 4`: 1 inclusion, 2 return), confirmed when the clock reaches
// `argumento 5` (ms since the epoch), so that the workstations confirm at once.
TEST(VendaConcorrenteFilho, ConfirmaRequisicao)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    DialogosRoteiro dialogos;
    TdmEST est;
    TdmENS ens;
    ContextoRequisicao c;
    c.idMovimento = e.inteiro(0);
    c.idRequisitante = e.inteiro(1);
    c.idVendedor = e.inteiro(1);
    c.operacao = static_cast<OperacaoRequisicao>(e.inteiro(4));
    EstadoRequisicao estado;
    LinhaRequisicao l;
    l.idMercadoria = e.inteiro(2);
    l.quantidade = e.inteiro(3);
    l.valor = Currency(10);
    if (!SalvaLinhaRequisicao(c, estado, l, {}).gravada) {
        imprime(QStringLiteral("RECUSA linha"));
        return;
    }
    const qint64 espera = e.argumentos.value(5).toLongLong() - QDateTime::currentMSecsSinceEpoch();
    if (espera > 0) QThread::msleep(static_cast<unsigned long>(espera));
    try {
        const ResultadoRequisicao r = ConfirmaRequisicao(c, estado);
        imprime(r.numero > 0 ? QStringLiteral("OK %1").arg(r.numero) : QStringLiteral("RECUSA ") + r.recusa.mensagem.simplified());
    } catch (const std::exception& x) {
        imprime(QStringLiteral("ERRO ") + QString::fromUtf8(x.what()).simplified());
    }
}

// Quick sales of one line each of product `argumento 1` by employee `argumento 0`, `argumento 2` of
// them; after the first line a pause of `argumento 3` ms before its closing (paid now in cash).
TEST(VendaConcorrenteFilho, VendeRapido)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    DialogosRoteiro dialogos;
    TdmEST est;
    TdmENS ens;
    sessao().IdUsuario = e.inteiro(0);
    sessao().CodPerfil = 1;
    for (int n = 0; n < e.inteiro(2); ++n) {
        try {
            VendaRapida v(ModoVendaRapida::Venda, e.inteiro(0));
            VendaRapida::Linha l;
            l.produto = CarregaProduto(e.inteiro(1), v.codCondicao, 0, QDate::currentDate(), false);
            l.preco = l.produto.preco;
            if (v.LancaItem(l, PerguntasVenda()).recusada()) {
                imprime(QStringLiteral("RECUSA linha"));
                continue;
            }
            if (n == 0) {
                imprime(QStringLiteral("LINHA"));
                QThread::msleep(static_cast<unsigned long>(e.inteiro(3)));
            }
            VendaRapida::Fechamento f;
            f.numero = VendaRapida::NovoNumero();
            f.valorNota = v.ValorMercadorias();
            f.codEspecie = 1;
            f.data = QDate::currentDate();
            imprime(QStringLiteral("OK %1 %2").arg(v.idMovimento()).arg(v.FechaVenda(f)));
        } catch (const std::exception& x) {
            imprime(QStringLiteral("ERRO ") + QString::fromUtf8(x.what()).simplified());
        }
    }
}

struct VendaConcorrente : ::testing::Test {
    AmbienteVenda a{BancoTeste::Modo::Servidor};
    int venda = a.tipoNota(QStringLiteral("VENDA"));
    int cli = a.cliente(QStringLiteral("MARIA DA SILVA"));

    int nota(const QList<std::pair<int, double>>& linhas)
    {
        const int id = a.nota(venda, cli, 10);
        for (const auto& [produto, quantidade] : linhas) a.item(id, produto, quantidade, 1);
        return id;
    }
};

// Four workstations invoice their own notes, whose kits share components, while each seller takes
// a moment in the instalment window: every note is invoiced, and every balance is the sum of its
// lines.
TEST_F(VendaConcorrente, FaturarComKitsEmQuatroEstacoes)
{
    a.parametro(QStringLiteral("VE_CLASSIF_PLACA"), QStringLiteral("1"));
    const int caneta = a.mercadoria(QStringLiteral("CANETA"), 2, 1000);
    const int caderno = a.mercadoria(QStringLiteral("CADERNO"), 10, 1000);
    QList<int> kits;
    for (int k = 0; k < 4; ++k) {
        kits << a.mercadoria(QStringLiteral("KIT %1").arg(k), 20, 100);
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) "
                                 "VALUES (?, ?, ?, 2)"),
                  {2 * k + 1, kits.last(), caneta});
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) "
                                 "VALUES (?, ?, ?, 1)"),
                  {2 * k + 2, kits.last(), caderno});
    }
    constexpr int Estacoes = 4, NotasPorEstacao = 6;
    QList<QStringList> notas(Estacoes);
    for (int e = 0; e < Estacoes; ++e)
        for (int n = 0; n < NotasPorEstacao; ++n)
            notas[e] << QString::number(nota({{kits[(e + n) % Estacoes], 1}, {caneta, 1}}));

    QList<QProcess*> estacoes;
    for (int e = 0; e < Estacoes; ++e) estacoes << estacao(a.banco, QStringLiteral("Fatura"), notas[e]);
    QStringList erros;
    int faturadas = 0;
    for (QProcess* p : estacoes)
        for (const QString& l : saida(p)) {
            if (l.startsWith(QLatin1String("OK "))) ++faturadas;
            else erros << l;
        }
    EXPECT_EQ(faturadas, Estacoes * NotasPorEstacao) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE CODTIPONOTA = ? AND DTFECHAMENTO IS NULL"), {venda}).toInt(), 0);

    // The balances stored are those a full re-computation gives.
    QList<double> guardados;
    for (int p : QList<int>{caneta, caderno} + kits) guardados << a.saldo(p);
    ReprocessaSaldoMercadoria(0);
    QList<double> refeitos;
    for (int p : QList<int>{caneta, caderno} + kits) refeitos << a.saldo(p);
    EXPECT_EQ(guardados, refeitos);
}

// A second workstation invoicing a note another one holds (its seller in the instalment window)
// waits for it, then is told the note is closed; when the first one gives up, it takes the note.
TEST_F(VendaConcorrente, FaturarANotaQueOutraEstacaoSegura)
{
    for (const bool outraFecha : {true, false}) {
        SCOPED_TRACE(outraFecha ? "a outra fatura" : "a outra desiste");
        const int id = nota({});
        QProcess* outra = estacao(a.banco, QStringLiteral("SeguraNota"), {QString::number(id), outraFecha ? QStringLiteral("1") : QStringLiteral("0")});
        esperaMarca(outra, "SEGURA");
        QElapsedTimer espera;
        espera.start();
        std::optional<Transacao> t(std::in_place, dmSYS->SQLConn);
        if (outraFecha) {
            EXPECT_THROW(ReservaNotaAberta(id), NotaAlteradaEmOutraEstacao);
            t.reset();
            EXPECT_TRUE(NotaEncerrada(id));
        } else {
            EXPECT_TRUE(ReservaNotaAberta(id));
            t->commit();
        }
        EXPECT_GT(espera.elapsed(), 800);
        EXPECT_EQ(saida(outra), QStringList{QStringLiteral("OK %1").arg(id)});
    }
}

// With "sale without stock" refused, four workstations type lines of the last ten units of a
// product at once: ten are sold, the others refused, and the balance never goes below zero.
TEST_F(VendaConcorrente, VendaSemEstoqueRecusadaNuncaVendeAlemDoSaldo)
{
    const int produto = a.mercadoria(QStringLiteral("CADERNO"), 2, 10);
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), DireitoVendaSemEstoque, 1);
    constexpr int Estacoes = 4, Linhas = 5;
    QList<QProcess*> estacoes;
    for (int e = 0; e < Estacoes; ++e)
        estacoes << estacao(a.banco, QStringLiteral("VendeLinhas"),
                            {QString::number(nota({})), QString::number(produto), QString::number(Linhas), QString::number(a.usuario)});
    int vendidas = 0, recusadas = 0;
    QStringList erros;
    for (QProcess* p : estacoes)
        for (const QString& l : saida(p)) {
            if (l == QLatin1String("OK")) ++vendidas;
            else if (l.startsWith(QLatin1String("RECUSA"))) ++recusadas;
            else erros << l;
        }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(vendidas, 10);
    EXPECT_EQ(recusadas, Estacoes * Linhas - 10);
    ReprocessaSaldoMercadoria(produto);
    EXPECT_DOUBLE_EQ(a.saldo(produto), 0);
}

// Workstation A opens "Faturar" on a note and its seller leaves the instalment window open;
// workstation B saves lines of the same customer's other note, of the same products, without
// waiting for A; then A finishes, and both are stored.
TEST_F(VendaConcorrente, FaturarComAJanelaDeParcelasAbertaNaoPrendeOutraEstacao)
{
    TdmCLF clf;
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;
    const int caneta = a.mercadoria(QStringLiteral("CANETA"), 2.5, 100);
    a.criaPerfil(2, QStringLiteral("GERENCIA"), 20);
    const int gerente = a.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("ger-9"), 2);
    const int caixa = a.sys.NovoCodigo(QStringLiteral("CODCAIXA"));
    a.executa(QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME, CODTIPOCAIXA) VALUES (?, 'CAIXA LOJA', 1)"), {caixa});
    a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, ?)"), {caixa, gerente});
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (7, 'BANCO DO BRASIL', '001')"));
    a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (13, 'CREDIÁRIO', 6)"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA, TAXA) VALUES (5, '2X', 2, 0, 0)"));
    for (int k = 0; k < 2; ++k)
        a.executa(QStringLiteral("UPDATE GER_PARCELAS SET INTERVALO = ? WHERE CODCONDICAOPAGAMENTO = 5 AND CODPARCELAS = ?"), {(k + 1) * 30, k + 1});
    a.parametro(QStringLiteral("VE_LOCAL_PADRAO"), QStringLiteral("7"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Faturar Nota"), 2);
    const int notaA = a.nota(venda, cli, 25);
    a.item(notaA, caneta, 10, 2.5);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 5, CODFORMAPAGAMENTO = 13 WHERE ID_MOVIMENTO = ?"), {notaA});
    const int notaB = nota({});

    qint64 esperaB = -1;
    a.dialogos.digita(QStringLiteral("ger-9"));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Confirma faturamento da Nota?"
    dmENS->dspMovimentoSaidaTag = -notaA;
    {
        TformVendaCadastro janela(nullptr);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.clica("btnFaturar");
            t.tecla(Qt::Key_Escape);
        }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
            // The seller is still in the instalment window: B saves its lines meanwhile.
            QElapsedTimer relogio;
            relogio.start();
            QProcess* b = estacao(a.banco, QStringLiteral("VendeLinhas"),
                                  {QString::number(notaB), QString::number(caneta), QStringLiteral("2"), QString::number(a.usuario)});
            if (!b->waitForFinished(30000)) {
                b->kill();
                b->waitForFinished();
            } else {
                esperaB = relogio.elapsed();
            }
            EXPECT_EQ(saida(b), (QStringList{QStringLiteral("OK"), QStringLiteral("OK")}));
            EXPECT_EQ(f.texto("cbCondicaoNV"), QStringLiteral("2X"));   // the note's
            f.escolhe("cbFormaRestante", QStringLiteral("CREDIÁRIO"));
            f.escolhe("cbCaixaRestante", QStringLiteral("CAIXA LOJA"));
            f.clica("btnOKnv");
        }));
        a.dialogos.naJanela([](QDialog& revisao) {
            revisao.accept();
            return int(QDialog::Accepted);
        });
        Dialogos::Modal(janela);
    }
    dmENS->dspMovimentoSaidaTag = 0;
    EXPECT_GE(esperaB, 0) << "a estação B esperou pela A";
    RecordProperty("esperaB_ms", int(esperaB));
    EXPECT_FALSE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {notaA}).isNull())
        << a.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ?"), {notaA}).toInt(), 2);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {notaB}).toInt(), 2);
}

// Approves quote `argumento 0` into a new note of kind `argumento 1`, as "Confirma" of the approval
// box writes it.
TEST(VendaConcorrenteFilho, AprovaOrcamento)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    TdmEST est;
    TdmENS ens;
    PedidoAprovacao p;
    p.idOrcamento = e.inteiro(0);
    p.codTipoNota = e.inteiro(1);
    p.data = QDate::currentDate();
    imprime(QStringLiteral("PRONTO"));
    try {
        const ResultadoAprovacao r = GravaAprovacaoOrcamento(p);
        imprime(r.aprovado ? QStringLiteral("OK %1").arg(r.idDestino) : QStringLiteral("RECUSA ") + r.recusa.mensagem);
    } catch (const std::exception& x) {
        imprime(QStringLiteral("ERRO ") + QString::fromUtf8(x.what()).simplified());
    }
}

// Two workstations approve the same quote at once: the one that holds it copies it, the other waits
// for it and is told; one copy, the quote linked to it.
TEST_F(VendaConcorrente, OrcamentoAprovadoEmDuasEstacoesGeraUmaCopia)
{
    const int orcamento = a.tipoNota(QStringLiteral("ORCAMENTO"), true);
    const int q = a.nota(orcamento, cli, 0);
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, TIPO, VALOR, QUANTIDADE, CADASTRADO) "
                             "VALUES (?, ?, 'I', 80, 1, 'S')"),
              {a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS")), q});
    PedidoAprovacao p;
    p.idOrcamento = q;
    p.codTipoNota = venda;
    p.data = QDate::currentDate();
    Transacao t(dmSYS->SQLConn);
    const ResultadoAprovacao aqui = GravaAprovacaoOrcamento(p);
    ASSERT_TRUE(aqui.aprovado);
    QProcess* outra = estacao(a.banco, QStringLiteral("AprovaOrcamento"), {QString::number(q), QString::number(venda)});
    esperaMarca(outra, "PRONTO");
    QThread::msleep(800);   // the other one is waiting for the quote this one holds
    t.commit();
    const QStringList linhas = saida(outra);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas.first(), QStringLiteral("RECUSA Este orçamento já foi aprovado (ou encerrado) em outra estação!"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO <> ?"), {q}).toInt(), 1);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_MOVIMENTOAPROVACAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {q}).toInt(), aqui.idDestino);
}

// Measures `argumento 2` on service line `argumento 1` of note `argumento 0`.
TEST(VendaConcorrenteFilho, MedeServico)
{
    if (!filho()) GTEST_SKIP() << "só roda chamado pelos testes de várias estações";
    Estacao e;
    Medicao m{0, e.inteiro(0), e.inteiro(1), QDate::currentDate(), Currency::deTextoOuZero(e.argumentos.value(2)), QString()};
    imprime(QStringLiteral("PRONTO"));
    try {
        const RecusaVenda r = GravaMedicao(m);
        imprime(r.mensagem.isEmpty() ? QStringLiteral("OK %1").arg(m.idMedicao) : QStringLiteral("RECUSA ") + r.mensagem.simplified());
    } catch (const std::exception& x) {
        imprime(QStringLiteral("ERRO ") + QString::fromUtf8(x.what()).simplified());
    }
}

// Two measurements of the same service line (100,00) saved at once: the second waits for the first
// and is measured against what it left, never past the line's balance.
TEST_F(VendaConcorrente, MedicoesSimultaneasNaoPassamOSaldoDaLinha)
{
    const int id = a.nota(venda, cli, 100);
    const int linha = a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS"));
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, TIPO, VALOR, QUANTIDADE) VALUES (?, ?, 'I', 100, 1)"),
              {linha, id});
    Medicao m{0, id, linha, QDate::currentDate(), Currency(60), QString()};
    {
        Transacao t(dmSYS->SQLConn);
        ASSERT_TRUE(GravaMedicao(m).mensagem.isEmpty());
        QProcess* outra = estacao(a.banco, QStringLiteral("MedeServico"), {QString::number(id), QString::number(linha), QStringLiteral("50")});
        esperaMarca(outra, "PRONTO");
        QThread::msleep(800);   // the other one waits for the line this one holds
        t.commit();
        const QStringList linhas = saida(outra);
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_EQ(linhas.first(), QStringLiteral("RECUSA Valor lançado ultrapassou o saldo da medição! Saldo:40,00"));
    }
    // Two at once that fit together both pass.
    QProcess* p1 = estacao(a.banco, QStringLiteral("MedeServico"), {QString::number(id), QString::number(linha), QStringLiteral("25")});
    QProcess* p2 = estacao(a.banco, QStringLiteral("MedeServico"), {QString::number(id), QString::number(linha), QStringLiteral("25")});
    const QStringList r1 = saida(p1), r2 = saida(p2);
    const QStringList todas = r1 + r2;
    EXPECT_EQ(todas.filter(QStringLiteral("OK")).size() + todas.filter(QStringLiteral("RECUSA")).size(), 2) << todas.join(QLatin1Char('|')).toStdString();
    EXPECT_LE(a.valor(QStringLiteral("SELECT SUM(VALOR) FROM ENS_MOVIMENTO_MEDICAO WHERE ID_SERVICOSOS = ?"), {linha}).toDouble(), 100.0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT SUM(VALOR) FROM ENS_MOVIMENTO_MEDICAO WHERE ID_SERVICOSOS = ?"), {linha}).toDouble(), 85.0);
}

// Three lines typed (one a kit, grouped at its price spread over its components) and the program
// killed: the next opening by the same employee is told so and finds the same rows, which confirm
// under one number and leave the working table empty.
TEST_F(VendaConcorrente, RequisicaoDigitadaSobreviveAoProgramaMorto)
{
    a.parametro(QStringLiteral("ES_TRABALHA_KIT"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, COMPONENTE) VALUES (9, 'KITS', 'S')"));
    const int filtro = a.mercadoria(QStringLiteral("FILTRO"), 10, 100);
    const int vela = a.mercadoria(QStringLiteral("VELA"), 10, 100);
    const int pa = a.mercadoria(QStringLiteral("PECA A"), 30, 100);
    const int pb = a.mercadoria(QStringLiteral("PECA B"), 70, 100);
    const int kit = a.mercadoria(QStringLiteral("KIT REVISAO"), 100, 0);
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 9, PRECOCUSTO = 0 WHERE ID_MERCADORIA = ?"), {kit});
    for (int comp : {pa, pb})
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) VALUES (?, ?, ?, 1)"),
                  {a.sys.NovoCodigo(QStringLiteral("CODCOMPONENTE")), kit, comp});
    const int almox = a.criaUsuario(QStringLiteral("ALMOX"), QStringLiteral("alm-1"), 1);
    const int id = nota({});
    QProcess* p = estacao(a.banco, QStringLiteral("DigitaRequisicao"),
                          {QString::number(id), QString::number(almox), QString::number(filtro), QString::number(vela), QString::number(kit)});
    ASSERT_TRUE(p->waitForStarted());
    esperaMarca(p, "DIGITADO");
    p->kill();
    p->waitForFinished();
    delete p;

    ContextoRequisicao c;
    c.idMovimento = id;
    c.idRequisitante = almox;
    c.idVendedor = almox;
    EXPECT_TRUE(RecuperacaoDaRequisicao(c).aviso.endsWith(QStringLiteral("requisitante(s):      ALMOX")));
    EXPECT_TRUE(RecuperacaoDaRequisicao(c).semRecuperacao.isEmpty());
    QStringList linhas;
    for (const LinhaRequisicao& l : LinhasRequisicao(c)) linhas << QStringLiteral("%1 %2").arg(l.mercadoria, l.total.formatado());
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("FILTRO 10,00"), QStringLiteral("VELA 10,00"), QStringLiteral("KIT REVISAO 80,00"),
                                   QStringLiteral("..........PECA A 24,00"), QStringLiteral("..........PECA B 56,00")}));
    const ResultadoRequisicao r = ConfirmaRequisicao(c, {});
    ASSERT_GT(r.numero, 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(DISTINCT CODREQUISICAO) || '/' || COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id})
                  .toString(),
              QStringLiteral("1/5"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 0);
    // The kit counts once in the note: its components are inside its price.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT VALORMERCADORIAS || '' FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toString(), QStringLiteral("100.00"));
}

// Two workstations on one note: their inclusions never share a number, and two returns of 3
// confirmed at once on a note holding 5 take back 3 only once.
TEST_F(VendaConcorrente, RequisicoesDeDuasEstacoesNaMesmaNota)
{
    const int filtro = a.mercadoria(QStringLiteral("FILTRO"), 10, 100);
    const int id = nota({});
    const int joao = a.criaUsuario(QStringLiteral("JOAO"), QStringLiteral("j-1"), 1);
    const int maria = a.criaUsuario(QStringLiteral("MARIA"), QStringLiteral("m-1"), 1);
    auto duas = [&](int operacao, int quantidade) {
        const QString quando = QString::number(QDateTime::currentMSecsSinceEpoch() + 4000);
        QList<QProcess*> ps;
        for (int quem : {joao, maria})
            ps << estacao(a.banco, QStringLiteral("ConfirmaRequisicao"),
                          {QString::number(id), QString::number(quem), QString::number(filtro), QString::number(quantidade),
                           QString::number(operacao), quando});
        QStringList r;
        for (QProcess* p : ps) r << saida(p);
        r.sort();
        return r;
    };
    const QStringList inclusoes = duas(1, 5);
    ASSERT_EQ(inclusoes.size(), 2);
    EXPECT_TRUE(inclusoes[0].startsWith(QStringLiteral("OK ")) && inclusoes[1].startsWith(QStringLiteral("OK "))) << inclusoes.join(QLatin1Char('|')).toStdString();
    EXPECT_NE(inclusoes[0], inclusoes[1]);
    // 10 on the note now: take 3 back to leave 5... then two returns of 3 at once.
    ContextoRequisicao c;
    c.idMovimento = id;
    c.operacao = OperacaoRequisicao::Devolucao;
    LinhaRequisicao l;
    l.idMercadoria = filtro;
    l.quantidade = 5;
    l.valor = Currency(10);
    EstadoRequisicao e;
    ASSERT_TRUE(SalvaLinhaRequisicao(c, e, l, {}).gravada);
    ASSERT_GT(ConfirmaRequisicao(c, e).numero, 0);
    const QStringList devolucoes = duas(2, 3);
    ASSERT_EQ(devolucoes.size(), 2);
    EXPECT_TRUE(devolucoes[0].startsWith(QStringLiteral("OK "))) << devolucoes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(devolucoes[1].startsWith(QStringLiteral("RECUSA Não há Saldo"))) << devolucoes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT SUM(QUANTIDADE) || '' FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toString(), QStringLiteral("2.00000"));
}

// A quick sale's line is in the database once confirmed: another workstation sees the open movement
// with its line and total before the closing. Three workstations closing quick sales at once give
// every sale a number of its own, stored with it.
TEST_F(VendaConcorrente, VendaRapidaVistaPorOutraEstacaoENumerosUnicos)
{
    a.parametro(QStringLiteral("VE_TIPONOTA_RAPIDA"), QString::number(venda));
    a.parametro(QStringLiteral("VE_INIBE_MSG_EST_NEG"), QStringLiteral("SIM"));
    const int caneta = a.mercadoria(QStringLiteral("CANETA"), 2.5, 1000);
    const QString operador = QString::number(a.usuario), produto = QString::number(caneta);
    QProcess* primeira = estacao(a.banco, QStringLiteral("VendeRapido"), {operador, produto, QStringLiteral("1"), QStringLiteral("3000")});
    esperaMarca(primeira, "LINHA");
    const int aberta = a.valor(QStringLiteral("SELECT MAX(ID_MOVIMENTO) FROM ENS_MOVIMENTO WHERE TIPO = '3'")).toInt();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT (SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MOVIMENTO = M.ID_MOVIMENTO) || '|' || "
                                     "M.VALORNOTA || '|' || COALESCE(M.NUMERO, '-') FROM ENS_MOVIMENTO M WHERE M.ID_MOVIMENTO = ?"),
                      {aberta}),
              QStringLiteral("1|2.50|-"));
    QStringList fechadas = saida(primeira);

    constexpr int Estacoes = 3, Vendas = 5;
    QList<QProcess*> estacoes;
    for (int i = 0; i < Estacoes; ++i)
        estacoes << estacao(a.banco, QStringLiteral("VendeRapido"), {operador, produto, QString::number(Vendas), QStringLiteral("0")});
    for (QProcess* p : estacoes) fechadas += saida(p);
    ASSERT_EQ(fechadas.size(), 1 + Estacoes * Vendas) << fechadas.join(QLatin1Char('\n')).toStdString();
    QSet<QString> numeros;
    for (const QString& l : fechadas) {
        const QStringList partes = l.split(QLatin1Char(' '));
        ASSERT_EQ(partes.value(0), QStringLiteral("OK")) << l.toStdString();
        numeros << partes.value(2);
        EXPECT_EQ(a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {partes.value(1).toInt()}), partes.value(2));
    }
    EXPECT_EQ(numeros.size(), 1 + Estacoes * Vendas);
    EXPECT_EQ(a.saldo(caneta), 1000 - 1 - Estacoes * Vendas);
}
