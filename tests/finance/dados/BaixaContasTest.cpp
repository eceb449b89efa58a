#include "finance/BaixaContas.h"
#include "finance/CadastrosFinanceiros.h"
#include "finance/formCaixaCheque.h"
#include "platform/data/Transacao.h"
#include "finance/formContaCadastro.h"
#include "finance/formContaConfiguraBoleta.h"
#include "finance/formContaQuitar.h"
#include "framework/formgeImpressao.h"
#include "framework/formusCadPerfil.h"
#include "platform/devices/Portas.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/formCliForCad.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

Currency R(const char* t) { return Currency::deTextoOuZero(QString::fromLatin1(t)); }

// --- charges and shares (no window) --------------------------------------------------------------

TEST(EncargosConta, MultaJurosEDescontoAntecipado)
{
    TaxasEncargo t;
    t.juros = 0.033;
    t.multa = 2;
    t.carencia = 5;
    t.data = QDate(2026, 3, 20);
    const QDate venc(2026, 3, 10);
    EXPECT_EQ(CalculaEncargo(QStringLiteral("JUROS"), R("1000"), venc, t), R("3.30"));
    EXPECT_EQ(CalculaEncargo(QStringLiteral("MULTA"), R("1000"), venc, t), R("20.00"));
    LinhaConta l;
    l.valor = R("1000");
    l.dtVencimento = venc;
    EXPECT_EQ(ValorAtrasoConta(l, t, 0), R("1023.30"));
    EXPECT_EQ(DiasAtrasoConta(l, t), 10);
    // Within the grace days: no charges, still overdue in the totals.
    t.carencia = 10;
    EXPECT_EQ(ValorAtrasoConta(l, t, 0), R("1000"));
    TotaisContas s = SomaContas({&l}, t, 0);
    EXPECT_EQ(s.vencido, R("1000"));
    EXPECT_EQ(s.vencidoComEncargos(), R("1000"));
    // Due on the calculation day: overdue, no charge, no discount.
    l.dtVencimento = t.data;
    t.antecipacao = 0.1;
    s = SomaContas({&l}, t, 0);
    EXPECT_EQ(s.vencido, R("1000"));
    EXPECT_EQ(s.encargos(), Currency());
    // Thirty days early at 0.1 % a day: 3,00 off.
    l.valor = R("100");
    l.dtVencimento = t.data.addDays(30);
    EXPECT_EQ(CalculaEncargo(QStringLiteral("DESCONTO"), l.valor, l.dtVencimento, t), R("-3.00"));
    EXPECT_EQ(ValorAtrasoConta(l, t, 0), R("97.00"));
    s = SomaContas({&l}, t, 0);
    EXPECT_EQ(s.abertoComEncargos(), R("97.00"));
    EXPECT_EQ(CalculaEncargo(QStringLiteral("OUTRO"), l.valor, l.dtVencimento, t), Currency());
    // An open credit note lowers the open total.
    LinhaConta nota;
    nota.valor = R("30");
    nota.codTipoDocumento = 9;
    nota.dtVencimento = t.data.addDays(1);
    s = SomaContas({&l, &nota}, t, 9);
    EXPECT_EQ(s.aberto, R("70"));
}

TEST(EncargosConta, EstadosDasContas)
{
    const QDate hoje(2026, 3, 20);
    struct Caso {
        const char* categoria;
        bool aberta, vencida, cheque, parcial, cartao;
        int esperado;
    } casos[] = {
        {"C", true, false, false, false, false, 0}, {"C", false, false, false, false, false, 1}, {"C", true, true, false, false, false, 4},
        {"C", true, true, true, true, false, 10},  {"C", false, false, false, true, true, 12},  {"D", false, false, false, false, false, 15},
        {"D", true, true, true, false, false, 19}, {"A", true, false, false, true, false, 35},  {"A", false, false, false, false, true, 41},
    };
    for (const Caso& c : casos) {
        LinhaConta l;
        l.categoria = QString::fromLatin1(c.categoria);
        l.aberta = c.aberta;
        l.dtVencimento = c.vencida ? hoje.addDays(-1) : hoje;
        l.idCheque = c.cheque ? 5 : 0;
        l.tipoPagamento = c.parcial ? QStringLiteral("P") : QStringLiteral("T");
        l.codEspecie = c.cartao ? 3 : 1;
        EXPECT_EQ(ImagemConta(l, hoje, 9, 7), c.esperado) << c.categoria << c.esperado;
    }
    LinhaConta l;
    l.codTipoDocumento = 9;
    EXPECT_EQ(ImagemConta(l, hoje, 9, 7), 42);
    EXPECT_EQ(LegendaImagemConta(42), QStringLiteral("Nota de crédito"));
    l.codTipoDocumento = 0;
    l.spc = true;
    EXPECT_EQ(ImagemConta(l, hoje, 9, 7), 43);
    EXPECT_EQ(LegendaImagemConta(43), QStringLiteral("Prejuízo ou SPC"));
}

TEST(RateioQuitacao, ParcialEProporcional)
{
    QList<ContaAQuitar> tres;
    for (int i = 1; i <= 3; ++i) tres.append({i, R("100"), {}, {}, {}, R("100")});
    RegistroQuitacao r;
    r.valor = r.totalLiquido = R("300");
    r.tipoPagamento = QStringLiteral("P");
    struct Caso {
        const char* pago;
        QString tipo;
        QStringList pagos, faltas, tipos;
        QList<bool> pulados;
    } casos[] = {
        {"150", QStringLiteral("P"), {"100.00", "50.00", "0.00"}, {"0.00", "50.00", "0.00"}, {"T", "P", ""}, {false, false, true}},
        // The money ends on the second: the third stays open and untouched (no settlement of 0,00).
        {"200", QStringLiteral("P"), {"100.00", "100.00", "0.00"}, {"0.00", "0.00", "100.00"}, {"T", "T", "P"}, {false, false, true}},
        {"200", QStringLiteral("T"), {"66.67", "66.67", "66.66"}, {"33.33", "33.33", "33.34"}, {"T", "T", "T"}, {false, false, false}},
    };
    for (const Caso& c : casos) {
        r.valorPago = R(c.pago);
        r.tipoPagamento = c.tipo;
        const QList<ParteQuitacao> p = RateiaQuitacao(tres, r);
        ASSERT_EQ(p.size(), 3);
        Currency soma;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p[i].pular, c.pulados[i]) << c.pago << c.tipo.toStdString() << i;
            if (p[i].pular) continue;
            EXPECT_EQ(p[i].pago.paraTextoSql(2), c.pagos[i]) << c.pago << c.tipo.toStdString() << i;
            EXPECT_EQ(p[i].falta.paraTextoSql(2), c.faltas[i]) << c.pago << c.tipo.toStdString() << i;
            EXPECT_EQ(p[i].tipoPagamento, c.tipos[i]) << c.pago << c.tipo.toStdString() << i;
            soma += p[i].pago;
        }
        EXPECT_EQ(soma, R(c.pago));
    }
}

// --- the browser and the settlement window -------------------------------------------------------

struct Caixa {
    AmbienteFinanceiro a;
    int cliente = 0, caixa = 0, operador = 0, dinheiro = 11, cheque = 12, notaCredito = 9;
    QDate hoje;
    Caixa()
    {
        hoje = DataServidor();
        cliente = a.cliente(QStringLiteral("JOSE PEREIRA"));
        caixa = a.caixa(QStringLiteral("CAIXA LOJA"));
        a.criaPerfil(1, QStringLiteral("CAIXA"));
        operador = a.criaUsuario(QStringLiteral("LUCIA"), QStringLiteral("4321"), 1);
        sessao().CodPerfil = 1;
        sessao().IdUsuario = operador;
        for (const char* item : {"Quitar contas selecionadas", "Desquitar contas selecionadas"})
            a.defineDireito(1, QStringLiteral("formContaCadastro"), QStringLiteral("BOTAO"), QString::fromUtf8(item), 2);
        a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, ?)"), {caixa, operador});
        a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (?, 'DINHEIRO', 1)"), {dinheiro});
        a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (?, 'CHEQUE', 2)"), {cheque});
        a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (?, 'NOTA DE CREDITO')"), {notaCredito});
        a.parametro(QStringLiteral("VE_NOTACREDITO"), QString::number(notaCredito));
        a.parametro(QStringLiteral("CO_TAXA_JUROS"), QStringLiteral("0,033"));
        a.parametro(QStringLiteral("CO_TAXA_MULTA"), QStringLiteral("2"));
        a.parametro(QStringLiteral("CO_CARENCIA"), QStringLiteral("5"));
        a.parametro(QStringLiteral("CO_TX_ANTECIPACAO"), QStringLiteral("0"));
        a.parametro(QStringLiteral("CO_VER_CONTA_PARCIAL"), QStringLiteral("SIM"));
    }
    int n(const QString& sql, const QVariantList& v = {}) { return a.valor(sql, v).toInt(); }
    QString t(const QString& sql, const QVariantList& v = {}) { return a.texto(sql, v); }
    // Opens the browser on the customer ("CLF", as the register's button does) and runs `passos`.
    // Windows the browser opens in turn come in `depois`.
    void navegador(std::function<void(Tela&)> passos, QList<DialogosRoteiro::AcaoModal> depois = {}, const QString& tipo = QStringLiteral("R"),
                   int idCliFor = 0)
    {
        a.dialogos.naJanela(Tela::roteiro(std::move(passos)));
        for (auto& d : depois) a.dialogos.naJanela(d);
        TformContaCadastro::AbreContas(nullptr, tipo, QStringLiteral("CLF"), idCliFor > 0 ? idCliFor : cliente);
    }
    // The settlement window: cash account, form and the amount paid, then "&Quitar".
    static std::function<int(QDialog&)> quitacao(const QString& forma, const QString& pago, std::function<void(Tela&)> antes = {})
    {
        return Tela::roteiro([=](Tela& q) {
            if (antes) antes(q);
            q.escolhe("cbCaixa", QStringLiteral("CAIXA LOJA"));
            q.escolhe("cbForma", forma);
            q.digita("dbeValorPago", pago);
            q.tecla(Qt::Key_Tab);
            q.clica("btnOK");
        });
    }
};

TEST(JanelaContaCadastro, ListaEstadosETotaisDoCliente)
{
    Caixa c;
    const int aberta = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("50.00"), c.hoje.addDays(10));
    const int vencida = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("1000.00"), c.hoje.addDays(-10));
    const int paga = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("80.00"), c.hoje.addDays(-40), c.hoje.addDays(-38));
    const int nota = c.a.conta(c.cliente, QStringLiteral("P"), QStringLiteral("30.00"), c.hoje.addDays(5));
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODTIPODOCUMENTO = ? WHERE ID_CONTA = ?"), {c.notaCredito, nota});
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET TOTALLIQUIDO = 80 WHERE ID_CONTA = ?"), {paga});
    c.a.conta(c.a.cliente(QStringLiteral("OUTRO")), QStringLiteral("R"), QStringLiteral("9.00"), c.hoje);
    (void)aberta;
    (void)vencida;

    c.navegador([&](Tela& t) {
        EXPECT_EQ(t.texto("eCli"), QStringLiteral("JOSE PEREIRA"));
        // Open instalments (the credit note among receivables), by due date.
        EXPECT_EQ(t.coluna("dbgConta", QStringLiteral("Valor")),
                  (QStringList{QStringLiteral("1.000,00"), QStringLiteral("30,00"), QStringLiteral("50,00")}));
        EXPECT_EQ(t.coluna("dbgConta", QStringLiteral("Dias Atraso")), (QStringList{QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0")}));
        EXPECT_EQ(t.texto("eTotal"), QStringLiteral("3"));
        EXPECT_EQ(t.texto("eAberta"), QStringLiteral("R$ 1.020,00"));
        EXPECT_EQ(t.texto("eVencida"), QStringLiteral("R$ 1.000,00"));
        EXPECT_EQ(t.texto("eVencidaJuros"), QStringLiteral("R$ 1.023,30"));
        EXPECT_EQ(t.texto("lAberta"), QStringLiteral("Total em Aberto"));
        // Settled ones with what they were paid.
        t.clica("rbBaixados");
        EXPECT_EQ(t.coluna("dbgConta", QStringLiteral("Valor Pago")), QStringList{QStringLiteral("80,00")});
        EXPECT_EQ(t.texto("ePago"), QStringLiteral("R$ 80,00"));
        t.clica("rbTodos");
        EXPECT_EQ(t.linhas("dbgConta"), 4);
        // Selecting two rows speaks of the selection.
        t.clica("rbAberto");
        t.tecla(Qt::Key_T, Qt::ControlModifier);
        EXPECT_EQ(t.texto("lAberta"), QStringLiteral("Total Selecionado"));
        EXPECT_EQ(t.texto("eTotal"), QStringLiteral("3"));
        // A credit note with other instalments cannot be settled together.
        t.clica("btnQuitar");
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_TRUE(c.a.dialogos.textos().contains(QStringLiteral("Existe(m) nota(s) de crédito(s) na Seleção!\n\nBaixe-a(s) separadamente.")))
        << c.a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(c.n(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO")), 0);
}

TEST(JanelaContaCadastro, FiltrarSemClienteNemDatasAvisa)
{
    Caixa c;
    c.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.linhas("dbgConta"), 0);
        t.clica("btnFiltrar");
        t.tecla(Qt::Key_Escape);
    }));
    TformContaCadastro::AbreContas(nullptr, QStringLiteral("P"), QString());
    EXPECT_EQ(c.a.dialogos.textos(), QStringList{QStringLiteral("Informe algum Fornecedor ou datas para efetivar a busca!")});
}

// Three instalments of 100,00 settled partially with 150,00: the first in full, the second in
// part with its remainder, the third untouched; then the last partial is undone.
// Ctrl+P sets the rights of the browser's buttons: the profile window lists them, "Quitar" and
// "Desfazer Baixa" among them, for a user who may set profiles; the master user refused "Quitar"
// is told how to set it.
TEST(JanelaContaCadastro, CtrlPConfiguraOsBotoesEARecusaDizComo)
{
    Caixa c;
    QStringList itens;
    c.navegador(
        [&](Tela& t) {
            t.tecla(Qt::Key_P, Qt::ControlModifier);
            t.tecla(Qt::Key_Escape);
        },
        {[&](QDialog& j) {
            auto* perfil = qobject_cast<TformusCadPerfil*>(&j);
            if (!perfil) {
                ADD_FAILURE() << "abriu " << j.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            perfil->SelecionaPerfil(1);
            for (int r = 0; r < perfil->grdDireitos->rowCount(); ++r) itens << perfil->grdDireitos->item(r, TformusCadPerfil::ColItem)->text();
            return int(QDialog::Rejected);
        }});
    for (const char* item : {"Quitar contas selecionadas", "Desquitar contas selecionadas", "Permitir Desconto na Baixa"})
        EXPECT_TRUE(itens.contains(QString::fromUtf8(item))) << item << " em " << itens.join(", ").toStdString();

    // The master user (no password asked) is refused with the way to set the button.
    c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("100.00"), c.hoje);
    sessao().CodPerfil = 2;
    c.navegador([&](Tela& t) {
        t.tecla(Qt::Key_T, Qt::ControlModifier);
        t.clica("btnQuitar");
        t.tecla(Qt::Key_Escape);
    });
    ASSERT_FALSE(c.a.dialogos.textos().isEmpty());
    EXPECT_TRUE(c.a.dialogos.textos().last().endsWith(QStringLiteral("Ctrl+P nesta janela e marque \"Pedir Senha\" no botão.")))
        << c.a.dialogos.textos().last().toStdString();
}

TEST(JanelaContaCadastro, QuitacaoParcialEDesfazer)
{
    Caixa c;
    QList<int> ids;
    for (int i = 0; i < 3; ++i) ids << c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("100.00"), c.hoje.addDays(i));
    c.a.dialogos.digita(QStringLiteral("4321"));            // the operator's password for "&Quitar"
    c.a.dialogos.responde(Dialogos::Resposta::Sim);         // "Quitação parcial?"
    c.navegador(
        [&](Tela& t) {
            t.tecla(Qt::Key_T, Qt::ControlModifier);
            t.clica("btnQuitar");
            EXPECT_EQ(t.linhas("dbgConta"), 2);             // the remainder and the untouched third
            t.tecla(Qt::Key_Escape);
        },
        {Caixa::quitacao(QStringLiteral("DINHEIRO"), QStringLiteral("150,00"), [](Tela& q) {
            EXPECT_EQ(q.texto("dbeValor"), QStringLiteral("300,00"));
            EXPECT_EQ(q.texto("dbeLiquido"), QStringLiteral("300,00"));
            EXPECT_EQ(q.texto("dbeValorPago"), QStringLiteral("300,00"));
            EXPECT_FALSE(q.habilitado("btnChTer"));
        })});
    EXPECT_EQ(c.t(QStringLiteral("SELECT TIPOPAGAMENTO || ' ' || VALORPAGO || ' ' || DESCONTO FROM CNT_CONTA WHERE ID_CONTA = ?"), {ids[0]}),
              QStringLiteral("T 100.00 0.00"));
    EXPECT_EQ(c.t(QStringLiteral("SELECT TIPOPAGAMENTO || ' ' || VALORPAGO || ' ' || DESCONTO FROM CNT_CONTA WHERE ID_CONTA = ?"), {ids[1]}),
              QStringLiteral("P 50.00 50.00"));
    EXPECT_EQ(c.n(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {ids[2]}), 1);
    EXPECT_EQ(c.t(QStringLiteral("SELECT VALOR || ' ' || ABERTA || ' ' || ID_CONTAORIGINAL FROM CNT_CONTA WHERE ID_CONTAPARCIAL = ?"), {ids[1]}),
              QStringLiteral("50.00 1 %1").arg(ids[1]));
    EXPECT_EQ(c.t(QStringLiteral("SELECT LIST(VALOR || ' ' || TIPO || ' ' || STATUS || ' ' || ID_USUARIO, '|') FROM "
                                 "(SELECT VALOR, TIPO, STATUS, ID_USUARIO FROM CXA_CAIXAMOVIMENTO ORDER BY ID_CONTA)")),
              QStringLiteral("100.00 E C %1|50.00 E C %1").arg(c.operador));

    // Undo the partial one: its remainder is deleted, its movement reversed, the undo audited.
    c.a.dialogos.digita(QStringLiteral("4321"));
    c.a.dialogos.responde(Dialogos::Resposta::Sim);         // "Confirma o cancelamento ..."
    c.navegador([&](Tela& t) {
        t.clica("rbTodos");
        const QStringList ids2 = t.coluna("dbgConta", QStringLiteral("ID Conta"));
        t.clicaCelula("dbgConta", int(ids2.indexOf(QString::number(ids[1]))), QStringLiteral("Duplicata"));
        t.clica("btnDesfazer");
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(c.n(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {ids[1]}), 1);
    EXPECT_EQ(c.t(QStringLiteral("SELECT STATUS FROM CNT_CONTA WHERE ID_CONTAPARCIAL = ?"), {ids[1]}), QStringLiteral("E"));
    EXPECT_EQ(c.n(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE ID_CONTA = ? AND STATUS = 'T'"), {ids[1]}), 1);
    EXPECT_EQ(c.n(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE ID_CONTA = ? AND STATUS = 'E'"), {ids[1]}), 1);
    EXPECT_TRUE(c.t(QStringLiteral("SELECT ALTERACAO FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'CNT' AND CODTABELA = ?"), {ids[1]})
                    .startsWith(QStringLiteral("CONTA DESQUITADA:JOSE PEREIRA VALOR:100,00 Pelo usuário:%1 LUCIA").arg(c.operador)));
    EXPECT_EQ(c.n(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {ids[0]}), 0);
}

// Undoing the first part of a chain whose last part is settled is refused.
TEST(JanelaContaCadastro, DesfazerParteDoMeioDaCadeiaRecusado)
{
    Caixa c;
    const int primeira = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("100.00"), c.hoje);
    PagamentoQuitacao pg;
    pg.codCaixa = c.caixa;
    pg.codFormaPagamento = c.dinheiro;
    pg.dtPagamento = c.hoje;
    QuitaConta({primeira, {}, {}, R("60"), R("100"), R("40"), {}, QStringLiteral("P"), false}, pg);
    const int resto = c.n(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTA WHERE ID_CONTAPARCIAL = ?"), {primeira});
    QuitaConta({resto, {}, {}, {}, R("60"), R("60"), {}, QStringLiteral("T"), false}, pg);
    EXPECT_TRUE(DesfazBaixas({primeira}, 0, c.operador).isEmpty());
    EXPECT_EQ(c.a.dialogos.textos(),
              QStringList{QStringLiteral("Não é possível cancelar a quitação desta conta, pois não é a ultima conta parcial quitada.")});
    EXPECT_EQ(DesfazBaixas({resto}, 0, c.operador), QList<int>{resto});
    EXPECT_EQ(c.n(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {primeira}), 0);
    // Settling an instalment already settled is refused, with nothing written.
    EXPECT_THROW(QuitaConta({primeira, {}, {}, {}, R("100"), R("100"), {}, QStringLiteral("T"), false}, pg), ContaJaQuitada);
}

// An instalment paid a day late without interest settings: the page receipt printed after the
// settlement, and again from "Baixados", shows its value with charges (the net total paid, here the
// face value) under "Vlr.c/Juros", and one day late.
TEST(JanelaContaCadastro, ReciboEmPaginaDaContaPagaComAtraso)
{
    Caixa c;
    c.a.parametro(QStringLiteral("CO_TAXA_JUROS"), QStringLiteral("0"));
    c.a.parametro(QStringLiteral("CO_TAXA_MULTA"), QStringLiteral("0"));
    c.a.parametro(QStringLiteral("CO_CARENCIA"), QStringLiteral("0"));
    c.a.parametro(QStringLiteral("CO_RECIBO"), QStringLiteral("1"));
    c.a.parametro(QStringLiteral("CO_IMPRESSAO_RECIBO"), QStringLiteral("2"));
    c.a.parametro(QStringLiteral("CO_MOD_RECIBO_JT"), QStringLiteral("1"));
    c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("100.00"), c.hoje.addDays(-1));
    SaidaGravada saida;
    c.a.dialogos.digita(QStringLiteral("4321"));
    c.a.dialogos.responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Sim);   // "Emitir Recibo agora?", twice
    c.navegador(
        [&](Tela& t) {
            t.tecla(Qt::Key_T, Qt::ControlModifier);
            t.clica("btnQuitar");
            t.clica("rbBaixados");
            t.tecla(Qt::Key_T, Qt::ControlModifier);
            t.clica("btnRecibo");
            t.tecla(Qt::Key_Escape);
        },
        {Caixa::quitacao(QStringLiteral("DINHEIRO"), QStringLiteral("100,00"))});
    ASSERT_EQ(saida.previas.size(), 2u) << c.a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(c.t(QStringLiteral("SELECT TOTALLIQUIDO || ' ' || VALORPAGO FROM CNT_CONTA")), QStringLiteral("100.00 100.00"));
    for (const Relatorio::Documento& d : saida.previas) {
        // The cells under each column title, by the title's left edge.
        auto coluna = [&](const char* titulo) {
            QStringList r;
            const auto t = d[0].acha(QString::fromUtf8(titulo));
            if (t.empty()) return r;
            for (const Relatorio::ItemPagina& i : d[0].itens)
                if (i.tipo == Relatorio::ItemPagina::Tipo::Texto && qAbs(i.area.left() - t.front()->area.left()) < 0.01 && i.area.top() > t.front()->area.top())
                    r << i.texto;
            return r;
        };
        EXPECT_EQ(coluna("Vlr.c/Juros"), QStringList{QStringLiteral("100,00")});
        EXPECT_EQ(coluna("Dias Atraso"), QStringList{QStringLiteral("1")});
        EXPECT_EQ(coluna("Vlr.Pago"), QStringList{QStringLiteral("100,00")});
    }
}

TEST(JanelaContaCadastro, QuitacaoProporcionalComDesconto)
{
    Caixa c;
    c.a.parametro(QStringLiteral("CO_VER_CONTA_PARCIAL"), QStringLiteral("NÃO"));
    QList<int> ids;
    for (int i = 0; i < 3; ++i) ids << c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("100.00"), c.hoje.addDays(i + 1));
    c.a.dialogos.digita(QStringLiteral("4321"));
    c.navegador(
        [&](Tela& t) {
            t.tecla(Qt::Key_T, Qt::ControlModifier);
            t.clica("btnQuitar");
            t.tecla(Qt::Key_Escape);
        },
        {Caixa::quitacao(QStringLiteral("DINHEIRO"), QStringLiteral("200,00"))});
    EXPECT_EQ(c.t(QStringLiteral("SELECT LIST(VALORPAGO || '/' || DESCONTO || '/' || TIPOPAGAMENTO, ' ') FROM "
                                 "(SELECT VALORPAGO, DESCONTO, TIPOPAGAMENTO FROM CNT_CONTA ORDER BY ID_CONTA)")),
              QStringLiteral("66.67/33.33/T 66.67/33.33/T 66.66/33.34/T"));
    EXPECT_EQ(c.t(QStringLiteral("SELECT SUM(VALOR) || ' ' || COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE TIPO = 'E'")), QStringLiteral("200.00 3"));
}

// The cheque window as the cashier fills it for a received cheque, then "&Confirmar".
std::function<int(QDialog&)> chequeRecebido(const QString& numero, const QString& valor, std::function<void(Tela&)> depois = {})
{
    return Tela::roteiro([=](Tela& ch) {
        ch.escolhe("dblkcbBanco", QStringLiteral("001"));
        ch.digita("dbeAgencia", QStringLiteral("0123-4"));
        ch.digita("dbeNumero", numero);
        ch.digita("dbeValor", valor);
        ch.tecla(Qt::Key_Tab);
        ch.clica("btnConfirmar");
        if (depois) depois(ch);
    });
}

// Picks the rows of the held-cheque list whose value is among `valores`, then "&Confirmar".
void escolheCheques(Tela& t, const QStringList& valores)
{
    const QStringList lista = t.coluna("dbgCheques", QStringLiteral("Valor"));
    for (const QString& v : valores) t.clicaCelula("dbgCheques", int(lista.indexOf(v)), QStringLiteral("Valor"));
    t.clica("btnConfirmar");
}

struct CaixaComCheques : Caixa {
    int banco = 1;
    CaixaComCheques() { a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (1, 'BANCO DO BRASIL', '001')")); }
    // A customer's cheque lying in the cash account: its entry with the given status.
    int guardado(const char* numero, const char* valor, const char* status)
    {
        const int ch = a.cheque(cliente, QString::fromLatin1(numero), QString::fromLatin1(valor));
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_CAIXAMOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CHEQUE, CODFORMAPAGAMENTO, TIPO, STATUS, VALOR, "
                                 "DTMOVIMENTO) VALUES (?, ?, ?, ?, 'E', ?, ?, CURRENT_DATE)"),
                  {id, caixa, ch, cheque, QString::fromLatin1(status), QString::fromLatin1(valor)});
        return id;
    }
};

// A received cheque worth more than the settlement: the change in money, or partly or wholly in
// held cheques (customers' cheques still in the account, pending ones offered too, compensated ones
// not); held cheques worth more than the change are refused.
TEST(JanelaContaCadastro, QuitacaoComChequeETroco)
{
    struct Caso {
        Dialogos::Resposta dinheiro;   // "O valor do TROCO é somente "DINHEIRO"?"
        QStringList escolhidos;
        QString observacao;
    } casos[] = {
        {Dialogos::Resposta::Sim, {}, QStringLiteral("TROCO DE R$ 30,00 EM DINHEIRO")},
        {Dialogos::Resposta::Nao, {QStringLiteral("20,00")}, QStringLiteral("TROCO CH.TERCEIROS:20,00 - DINHEIRO:10,00")},
        {Dialogos::Resposta::Nao, {QStringLiteral("30,00")}, QStringLiteral("TROCO DE R$ 30,00 EM CH.TERCEIROS")},
    };
    for (const Caso& k : casos) {
        CaixaComCheques c;
        const int conta = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("70.00"), c.hoje);
        const QList<int> guardados = {c.guardado("000901", "20.00", "N"), c.guardado("000902", "30.00", "P"),
                                      c.guardado("000903", "35.00", "N"), c.guardado("000904", "15.00", "C")};
        c.a.dialogos.digita(QStringLiteral("4321"));
        c.a.dialogos.responde(k.dinheiro);
        QList<DialogosRoteiro::AcaoModal> janelas = {Caixa::quitacao(QStringLiteral("CHEQUE"), QStringLiteral("70,00")),
                                                     chequeRecebido(QStringLiteral("000777"), QStringLiteral("100,00"))};
        if (k.dinheiro == Dialogos::Resposta::Nao)
            janelas << Tela::roteiro([&](Tela& tr) {
                // Asked before the settlement's transaction: nothing is held while the user chooses.
                EXPECT_FALSE(Transacao::ativa(dmSYS->SQLConn));
                EXPECT_EQ(tr.coluna("dbgCheques", QStringLiteral("Valor")),
                          (QStringList{QStringLiteral("20,00"), QStringLiteral("30,00"), QStringLiteral("35,00")}));
                EXPECT_EQ(tr.texto("eValorTroco"), QStringLiteral("R$ 30,00"));
                escolheCheques(tr, k.escolhidos);
            });
        c.navegador(
            [&](Tela& t) {
                t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
                t.clica("btnQuitar");
                t.tecla(Qt::Key_Escape);
            },
            janelas);
        const int cheque = c.n(QStringLiteral("SELECT ID_CHEQUE FROM CNT_CONTACHEQUE WHERE ID_CONTA = ?"), {conta});
        ASSERT_GT(cheque, 0) << k.observacao.toStdString();
        EXPECT_EQ(c.t(QStringLiteral("SELECT TIPO || ' ' || NUMERO || ' ' || VALOR || ' ' || EMITENTE || ' ' || OBSERVACAO FROM CNT_CHEQUE "
                                     "WHERE ID_CHEQUE = ?"),
                      {cheque}),
                  QStringLiteral("R 000777 100.00 JOSE PEREIRA ") + k.observacao);
        EXPECT_EQ(c.n(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta}), 0);
        // The cheque's entry with its change, and the change paid out (held cheques handed over are
        // compensated into the account and leave with it).
        const int entrada = c.n(QStringLiteral("SELECT ID_CAIXAMOVIMENTO FROM CXA_CAIXAMOVIMENTO WHERE ID_CHEQUE = ?"), {cheque});
        EXPECT_EQ(c.t(QStringLiteral("SELECT LIST(TIPO || ' ' || VALOR || ' ' || COALESCE(VALORTROCO, 0) || ' ' || STATUS || ' ' || HISTORICO, '|') "
                                     "FROM (SELECT * FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ? OR ID_MOVIMENTOORIGEMDESTINO = ? "
                                     "ORDER BY ID_CAIXAMOVIMENTO)"),
                      {entrada, entrada}),
                  QStringLiteral("E 100.00 30.00 N RECEBIMENTO DE CHEQUE COM TROCO|S 30.00 0.00 C PAGAMENTO TROCO/CH: 000777"));
        EXPECT_EQ(c.t(QStringLiteral("SELECT LIST(M.VALOR || ' ' || M.STATUS || ' ' || CH.HISTORICO, '|') FROM CXA_CAIXACHEQUETROCO T "
                                     "JOIN CXA_CAIXAMOVIMENTO M ON M.ID_CAIXAMOVIMENTO = T.ID_CAIXAMOVIMENTO "
                                     "JOIN CNT_CHEQUE CH ON CH.ID_CHEQUE = M.ID_CHEQUE WHERE T.ID_BAIXA = ?"),
                      {entrada}),
                  k.escolhidos.isEmpty() ? QString()
                                         : QString(k.escolhidos.first()).replace(QLatin1Char(','), QLatin1Char('.'))
                                               + QStringLiteral(" C CH/TROCO DO CH:000777 - JOSE PEREIRA"));
        EXPECT_EQ(c.t(QStringLiteral("SELECT LIST(STATUS, '') FROM (SELECT STATUS FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO IN (?, ?, ?, ?) "
                                     "ORDER BY ID_CAIXAMOVIMENTO)"),
                      {guardados[0], guardados[1], guardados[2], guardados[3]}),
                  k.escolhidos.isEmpty()                              ? QStringLiteral("NPNC")
                  : k.escolhidos.first() == QStringLiteral("20,00") ? QStringLiteral("CPNC")
                                                                      : QStringLiteral("NCNC"));
        if (k.escolhidos.isEmpty()) continue;
        // What the movement handed over, as the cash book's history shows it.
        TformCaixaChequeTroco consulta;
        consulta.ConsultaTroco = true;
        consulta.IdBaixa = entrada;
        consulta.ValorTroco = R("30");
        c.a.dialogos.naJanela(Tela::roteiro([&](Tela& tr) {
            EXPECT_FALSE(tr.visivel("btnConfirmar"));
            EXPECT_EQ(tr.coluna("dbgCheques", QStringLiteral("Nº Cheque")),
                      QStringList{k.escolhidos.first() == QStringLiteral("20,00") ? QStringLiteral("000901") : QStringLiteral("000902")});
            EXPECT_EQ(tr.texto("lTotal"), QStringLiteral("Total Cheques"));
            EXPECT_EQ(tr.texto("eTotal"), QStringLiteral("R$ ") + k.escolhidos.first());
            tr.clica("btnFechar");
        }));
        Dialogos::Modal(consulta);
    }
}

// The cheque window refuses incomplete data and a cheque below the amount; held cheques worth more
// than the change are refused; leaving the cheque window without storing settles nothing.
TEST(JanelaContaCadastro, ChequeIncompletoMenorOuCanceladoNaoQuita)
{
    CaixaComCheques c;
    const int conta = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("70.00"), c.hoje);
    c.guardado("000901", "35.00", "N");
    c.a.dialogos.digita(QStringLiteral("4321"));
    c.a.dialogos.responde(Dialogos::Resposta::Nao);
    c.navegador(
        [&](Tela& t) {
            t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
            t.clica("btnQuitar");
            t.tecla(Qt::Key_Escape);
        },
        {Tela::roteiro([](Tela& q) {
             q.escolhe("cbCaixa", QStringLiteral("CAIXA LOJA"));
             q.escolhe("cbForma", QStringLiteral("CHEQUE"));
             q.clica("btnOK");
             // Cancelled in the cheque window: the settlement stays open with nothing written.
             EXPECT_TRUE(q.janela()->isVisible());
             q.clica("BtnCancelar");
         }),
         Tela::roteiro([](Tela& ch) {
             EXPECT_EQ(ch.texto("eNome"), QStringLiteral("JOSE PEREIRA"));
             EXPECT_EQ(ch.texto("dbeValor"), QStringLiteral("70,00"));
             EXPECT_EQ(ch.texto("dbeEmitente"), QStringLiteral("JOSE PEREIRA"));
             ch.clica("btnConfirmar");   // no bank, agency nor number
             ch.escolhe("dblkcbBanco", QStringLiteral("001"));
             ch.digita("dbeAgencia", QStringLiteral("0123"));
             ch.digita("dbeNumero", QStringLiteral("000555"));
             ch.digita("dbeValor", QStringLiteral("60,00"));
             ch.clica("btnConfirmar");
             EXPECT_EQ(ch.focado(), QStringLiteral("dbeValor"));
             ch.digita("dbeValor", QStringLiteral("100,00"));
             ch.clica("btnConfirmar");   // not only money: held cheques over the change, then "&Fechar"
             EXPECT_EQ(ch.janela()->focusWidget()->objectName(), QStringLiteral("dbeValor"));
             ch.clica("btnCancelar");
         }),
         Tela::roteiro([](Tela& tr) {
             escolheCheques(tr, {QStringLiteral("35,00")});
             EXPECT_EQ(tr.texto("eTrocoDinheiro"), QStringLiteral("R$ -5,00"));
             tr.clica("btnFechar");
         })});
    EXPECT_EQ(c.a.dialogos.textos().mid(1, 3),
              (QStringList{QStringLiteral("Alguns campos deste formulário são obrigatórios:\nBanco, Agência, Num.Cheque, Valor, Datas, Nome do Cliente!"),
                           QStringLiteral("Valor do Cheque não pode ser menor que o valor da baixa!"),
                           QStringLiteral("Valor do Cheque é maior que o valor da Quitação!\n\nValor Pago:70,00\nValor Cheque:100,00\n\nValor Troco:30,00\n\n"
                                          "O valor do TROCO é somente \"DINHEIRO\"?")}));
    EXPECT_TRUE(c.a.dialogos.textos().contains(QStringLiteral("Valor Selecionado ultrapassou o valor do troco!")));
    EXPECT_EQ(c.n(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta}), 1);
    EXPECT_EQ(c.n(QStringLiteral("SELECT COUNT(*) FROM CNT_CHEQUE WHERE NUMERO = '000555'")), 0);
    EXPECT_EQ(c.n(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE TIPO = 'S' OR STATUS = 'C'")), 0);
}

// A supplier paid with held customer cheques: only a pick that equals the amount is taken; the
// cheques' entries are compensated and linked.
TEST(JanelaContaCadastro, PagamentoComChequesDeTerceiros)
{
    CaixaComCheques c;
    const int fornecedor = c.a.cliente(QStringLiteral("ATACADO SUL"), QStringLiteral("F"));
    const int conta = c.a.conta(fornecedor, QStringLiteral("P"), QStringLiteral("50.00"), c.hoje);
    const int vinte = c.guardado("000123", "20.00", "N");
    c.guardado("000124", "29.99", "N");
    const int trinta = c.guardado("000125", "30.00", "N");
    const int chequeVinte = c.n(QStringLiteral("SELECT ID_CHEQUE FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {vinte});
    c.a.dialogos.digita(QStringLiteral("4321"));
    c.navegador(
        [&](Tela& t) {
            t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
            t.clica("btnQuitar");
            t.tecla(Qt::Key_Escape);
        },
        {Tela::roteiro([](Tela& q) {
            q.escolhe("cbCaixa", QStringLiteral("CAIXA LOJA"));
            q.escolhe("cbForma", QStringLiteral("CHEQUE"));
            q.clica("btnChTer");
        }),
         Tela::roteiro([](Tela& tr) {
        EXPECT_EQ(tr.janela()->windowTitle(), QStringLiteral("Pagamento com Cheque de Terceiros"));
        EXPECT_EQ(tr.texto("lValorTroco"), QStringLiteral("Valor Quitação"));
        escolheCheques(tr, {QStringLiteral("20,00"), QStringLiteral("29,99")});
        EXPECT_EQ(tr.texto("eTrocoDinheiro"), QStringLiteral("R$ 0,01"));
        tr.clicaCelula("dbgCheques", 1, QStringLiteral("Valor"));   // 29,99 off
        escolheCheques(tr, {QStringLiteral("30,00")});
    })},
        QStringLiteral("P"), fornecedor);
    EXPECT_TRUE(c.a.dialogos.textos().contains(QStringLiteral("Valor da Quitação tem que ser igual ao valor dos cheques selecionados!\n\n"
                                                              "Se necessário, volte à tela anterior e mude o valor da quitação!")));
    EXPECT_EQ(c.n(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta}), 0);
    EXPECT_EQ(c.t(QStringLiteral("SELECT LIST(STATUS, '') FROM (SELECT STATUS FROM CXA_CAIXAMOVIMENTO WHERE TIPO = 'E' ORDER BY ID_CAIXAMOVIMENTO)")),
              QStringLiteral("CNC"));
    EXPECT_EQ(c.t(QStringLiteral("SELECT HISTORICO FROM CNT_CHEQUE WHERE ID_CHEQUE = ?"), {chequeVinte}), QStringLiteral("PG.CH.TERCEIROS A ATACADO SUL"));
    EXPECT_EQ(c.t(QStringLiteral("SELECT LIST(T.ID_CAIXAMOVIMENTO || ' ' || M.TIPO || ' ' || M.VALOR || ' ' || M.STATUS || ' ' || M.HISTORICO, '|') "
                                 "FROM CXA_CAIXACHEQUETROCO T JOIN CXA_CAIXAMOVIMENTO M ON T.ID_BAIXA = M.ID_CAIXAMOVIMENTO")),
              QString::number(vinte) + QStringLiteral(" S 50.00 C PG.CH.TERCEIROS A ATACADO SUL|") + QString::number(trinta)
                  + QStringLiteral(" S 50.00 C PG.CH.TERCEIROS A ATACADO SUL"));
}

// A payable paid with our own cheque: the cheque comes filled from the account's bank data and
// leaves by an exit; an account without them is refused before anything is written.
TEST(JanelaContaCadastro, PagamentoComChequeProprio)
{
    CaixaComCheques c;
    const int fornecedor = c.a.cliente(QStringLiteral("ATACADO SUL"), QStringLiteral("F"));
    const int titular = c.a.cliente(QStringLiteral("LOJA DO JOSE LTDA"), QStringLiteral("F"));
    const int conta = c.a.conta(fornecedor, QStringLiteral("P"), QStringLiteral("50.00"), c.hoje);
    const auto paga = [&](QList<DialogosRoteiro::AcaoModal> cheque) {
        c.a.dialogos.digita(QStringLiteral("4321"));
        c.navegador(
            [&](Tela& t) {
                t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
                t.clica("btnQuitar");
                t.tecla(Qt::Key_Escape);
            },
            QList<DialogosRoteiro::AcaoModal>{Caixa::quitacao(QStringLiteral("CHEQUE"), QStringLiteral("50,00"))} + cheque, QStringLiteral("P"),
            fornecedor);
    };
    paga({});
    EXPECT_TRUE(c.a.dialogos.textos().last().startsWith(QStringLiteral("A Conta/Caixa escolhida, não tem as informações necessárias")));
    EXPECT_EQ(c.n(QStringLiteral("SELECT COUNT(*) FROM CNT_CHEQUE")), 0);

    c.a.executa(QStringLiteral("UPDATE CXA_CAIXA SET CODBANCO = 1, AGENCIA = '3344', ID_CLIFOR = ? WHERE CODCAIXA = ?"), {titular, c.caixa});
    paga({Tela::roteiro([](Tela& ch) {
        EXPECT_EQ(ch.focado(), QStringLiteral("dbeVencimento"));
        EXPECT_EQ(ch.texto("dblkcbBanco"), QStringLiteral("001"));
        EXPECT_EQ(ch.texto("dbeAgencia"), QStringLiteral("3344"));
        EXPECT_EQ(ch.texto("eNome"), QStringLiteral("LOJA DO JOSE LTDA"));
        EXPECT_EQ(ch.texto("dbeHistorico"), QStringLiteral("PAGAMENTO COM CHEQUE"));
        EXPECT_TRUE(ch.widget<QLineEdit>("eNome")->isReadOnly());
        ch.digita("dbeNumero", QStringLiteral("004711"));
        ch.clica("btnConfirmar");
    })});
    const int cheque = c.n(QStringLiteral("SELECT ID_CHEQUE FROM CNT_CONTACHEQUE WHERE ID_CONTA = ?"), {conta});
    EXPECT_EQ(c.t(QStringLiteral("SELECT TIPO || ' ' || NUMERO || ' ' || VALOR || ' ' || EMITENTE || ' ' || (DTBAIXA - CURRENT_DATE) FROM CNT_CHEQUE "
                                 "WHERE ID_CHEQUE = ?"),
                  {cheque}),
              QStringLiteral("P 004711 50.00 LOJA DO JOSE LTDA 0"));
    EXPECT_EQ(c.t(QStringLiteral("SELECT TIPO || ' ' || VALOR || ' ' || STATUS || ' ' || HISTORICO FROM CXA_CAIXAMOVIMENTO WHERE ID_CHEQUE = ?"), {cheque}),
              QStringLiteral("S 50.00 N PAGAMENTO COM CHEQUE"));
    EXPECT_EQ(c.n(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta}), 0);
}

// The list's right-button menu filters by verification on the kinds CO_CONFERENTE keeps it for
// (receivables 2 or 3, payables 1 or 3); agreements and duplicates pass every filter.
TEST(JanelaContaCadastro, FiltroDeConferencia)
{
    Caixa c;
    const int conferida = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("10.00"), c.hoje.addDays(1));
    c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("20.00"), c.hoje.addDays(2));
    const int acordo = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("30.00"), c.hoje.addDays(3));
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_CONFERENTE = ? WHERE ID_CONTA = ?"), {c.operador, conferida});
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CATEGORIA = 'A' WHERE ID_CONTA = ?"), {acordo});
    // Right button on the list; then the item, when the menu opened.
    const auto menu = [](Tela& t, const char* item) {
        QWidget* vp = t.widget<QTableView>("dbgConta")->viewport();
        QContextMenuEvent e(QContextMenuEvent::Mouse, vp->rect().center(), vp->mapToGlobal(vp->rect().center()));
        QApplication::sendEvent(vp, &e);
        auto* m = t.widget<QMenu>("pmConferencia");
        if (!m->isVisible()) return false;
        auto* a = m->findChild<QAction*>(QString::fromLatin1(item));
        QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
        Tela::processa();
        return true;
    };
    c.a.parametro(QStringLiteral("CO_CONFERENTE"), QStringLiteral("1"));
    c.navegador([&](Tela& t) {
        EXPECT_FALSE(menu(t, "SomenteConferidas"));
        t.tecla(Qt::Key_Escape);
    });
    c.a.parametro(QStringLiteral("CO_CONFERENTE"), QStringLiteral("3"));
    c.navegador([&](Tela& t) {
        const struct {
            const char* item;
            QStringList valores;
            QString status;
        } casos[] = {
            {"SomenteConferidas", {QStringLiteral("10,00"), QStringLiteral("30,00")}, QStringLiteral("Status: Somente Conferidas")},
            {"NaoConferidas", {QStringLiteral("20,00"), QStringLiteral("30,00")}, QStringLiteral("Status: Não Conferidas")},
            {"AcordoDuplicatas", {QStringLiteral("30,00")}, QStringLiteral("Status: Acordo/Duplicatas")},
            {"Todas", {QStringLiteral("10,00"), QStringLiteral("20,00"), QStringLiteral("30,00")}, QString()},
        };
        for (const auto& k : casos) {
            ASSERT_TRUE(menu(t, k.item)) << k.item;
            EXPECT_EQ(t.coluna("dbgConta", QStringLiteral("Valor")), k.valores) << k.item;
            EXPECT_EQ(t.texto("lStatus"), k.status) << k.item;
            EXPECT_TRUE(t.widget<QMenu>("pmConferencia")->findChild<QAction*>(QString::fromLatin1(k.item))->isChecked());
        }
        t.tecla(Qt::Key_Escape);
    });
}

// The credit-bureau gate: a customer listed whose overdue receivables would stay open is told so;
// settling all of them asks to take the customer off the list and, declined, stops.
TEST(JanelaContaCadastro, PortaDoSPC)
{
    Caixa c;
    c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("40.00"), c.hoje.addDays(-20));
    c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("60.00"), c.hoje.addDays(-10));
    c.a.executa(QStringLiteral("INSERT INTO CLF_SPC (CODSPC, ID_CLIFOR, INCEXC) VALUES (1, ?, 'I')"), {c.cliente});
    c.a.dialogos.responde(Dialogos::Resposta::Nao);   // "Deseja retirá-lo agora?"
    c.navegador([&](Tela& t) {
        t.tecla(Qt::Key_T, Qt::ControlModifier);
        t.clica("btnQuitar");
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(c.a.dialogos.textos().first().left(26), QStringLiteral("Cliente no Cadastro do SPC"));
    EXPECT_EQ(c.n(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ABERTA = 0")), 0);
}

// Negotiated rates: 3 % a month is a daily rate of 0,1 %, the bar repeats what was typed, and the
// totals and the list's values with charges use them up to the chosen date.
TEST(JanelaContaCadastro, TaxasNegociadas)
{
    Caixa c;
    c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("1000.00"), c.hoje.addDays(-10));
    c.navegador([&](Tela& t) {
        EXPECT_EQ(t.texto("eAbertaJuros"), QStringLiteral("R$ 1.023,30"));
        t.clica("btnTaxas");
        EXPECT_EQ(t.texto("eTxJuros"), QStringLiteral("0,99"));
        t.digita("eTxJuros", QStringLiteral("3"));
        t.digita("eTxMulta", QStringLiteral("1"));
        t.clica("btnOKTaxa");
        EXPECT_FALSE(t.visivel("pnTaxaEdicao"));
        EXPECT_EQ(t.texto("pnTaxa"), QStringLiteral("Negociação: Juros ao mês: 3% - Multa: 1% - Calculado até a data: %1")
                                         .arg(c.hoje.toString(QStringLiteral("dd/MM/yyyy"))));
        EXPECT_EQ(t.texto("eAbertaJuros"), QStringLiteral("R$ 1.020,00"));   // 10 days × 0,1 % + 1 %
        // "Filtrar" ends the negotiation.
        t.clica("btnFiltrar");
        EXPECT_FALSE(t.visivel("pnTaxa"));
        EXPECT_EQ(t.texto("eAbertaJuros"), QStringLiteral("R$ 1.023,30"));
        t.tecla(Qt::Key_Escape);
    });
}

TEST(EncargosConta, TrocaTextoDoComandoDeBusca)
{
    AmbienteFinanceiro a;
    const QStringList antes = SqlBuscaContas();
    EXPECT_TRUE(antes.first().startsWith(QStringLiteral("SELECT ")));
    EXPECT_TRUE(antes.last().startsWith(QStringLiteral("WHERE (C.STATUS <> 'E' OR C.STATUS IS NULL)")));
    TrocaTextoSQLBuscaConta(QStringLiteral("CF.NOME AS CLIFOR"), QStringLiteral("CF.NOME AS CLIFOR, CF.CODCF"));
    EXPECT_TRUE(SqlBuscaContas().join(QLatin1Char(' ')).contains(QStringLiteral("CF.NOME AS CLIFOR, CF.CODCF")));
    FiltroContas f;
    f.ordem = 4;
    EXPECT_NO_THROW(dmSYS->Executa(MontaComandoContas(f, 0).sql, MontaComandoContas(f, 0).valores));
    TrocaTextoSQLBuscaConta(QStringLiteral("CF.NOME AS CLIFOR, CF.CODCF"), QStringLiteral("CF.NOME AS CLIFOR"));
    EXPECT_EQ(SqlBuscaContas(), antes);
}

// The customer register's "Contas" button lists that customer's receivables.
TEST(JanelaContaCadastro, BotaoContasDoCadastroDeClientes)
{
    Caixa c;
    c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("25.00"), c.hoje);
    c.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto("eCli"), QStringLiteral("JOSE PEREIRA"));
        EXPECT_EQ(t.coluna("dbgConta", QStringLiteral("Valor")), QStringList{QStringLiteral("25,00")});
        t.clica("btnFechar");
    }));
    TformCliForCad::AbreContas(c.cliente, QStringLiteral("C"));
    EXPECT_EQ(c.a.dialogos.janelas(), QStringList{QStringLiteral("formContaCadastro")});
}

} // namespace

// A new shop reaches its cash accounts from the Caixa menu: the builder's "CAIXA" is listed, and a
// bank account typed there is what the instalment window then offers.
TEST(CadastroContaCaixa, BancoNovoTemCaixaEIncluiConta)
{
    AmbienteFinanceiro a(BancoTeste::Modo::Embarcado, BancoTeste::Dados::DiaUm);
    a.dialogos.naJanela(Tela::roteiro([&a](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Cadastro de Conta\\Caixa"));
        EXPECT_EQ(t.coluna("dbgCadastro", "Conta/Caixa"), QStringList{QStringLiteral("CAIXA")});
        // "Incluir" opens the account's own window.
        a.dialogos.naJanela(Tela::roteiro([](Tela& conta) {
            EXPECT_EQ(conta.texto("cbTipo"), QStringLiteral("CAIXA"));
            EXPECT_EQ(conta.texto("eAtivo"), QStringLiteral("S"));
            conta.digita("eNome", QStringLiteral("banco do brasil"));
            conta.clica("Salvar");
        }));
        t.clica("btnIncluir");
        EXPECT_EQ(t.coluna("dbgCadastro", "Conta/Caixa"), (QStringList{QStringLiteral("BANCO DO BRASIL"), QStringLiteral("CAIXA")}));
        t.tecla(Qt::Key_Escape);
    }));
    EXPECT_TRUE(CadastrosFinanceiros::Abre(QStringLiteral("actCadCaixaExecute")));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ATIVO || CODTIPOCAIXA || MOVIMENTOFINANCEIRO FROM CXA_CAIXA WHERE NOME = 'BANCO DO BRASIL'")),
              QStringLiteral("S1S"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODCAIXA FROM CXA_CAIXA WHERE NOME = 'BANCO DO BRASIL'")).toInt(), 2);
}

// "Lote &Boleta": the chooser in its choose mode names the bank; the selected open instalments not
// yet in the lot enter it with that bank's code and instructions, then the lot window opens.
TEST(JanelaContaCadastro, LoteBoletaEscolheOBancoEIncluiAsSelecionadas)
{
    Caixa c;
    c.a.parametro(QStringLiteral("IT_BANCO"), QStringLiteral("4"));
    c.a.parametro(QStringLiteral("CO_TIPODOC_BOL1"), QStringLiteral("7"));
    c.a.parametro(QStringLiteral("CO_INSTRUCAO1"), QStringLiteral("PROTESTAR EM 5 DIAS"));
    c.a.parametro(QStringLiteral("CO_INSTRUCAO2"), QStringLiteral("MULTA DE 2%"));
    const int a1 = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("50.00"), c.hoje.addDays(10));
    const int a2 = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("60.00"), c.hoje.addDays(40));
    const int noLote = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("70.00"), c.hoje.addDays(70));
    c.a.executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1) VALUES (?, 'JA ESTAVA')"), {noLote});
    QStringList janelas;
    c.a.dialogos.responde(Dialogos::Resposta::Sim);
    c.navegador(
        [&](Tela& t) {
            t.tecla(Qt::Key_T, Qt::ControlModifier);
            t.clica("btnLoteBoleta");
        },
        {Tela::roteiro([&](Tela& escolha) {
             janelas << escolha.janela()->objectName();
             escolha.clica(QStringLiteral("Itaú"));
         }),
         [&](QDialog& lote) {
             janelas << lote.objectName();
             return 0;
         }});
    EXPECT_EQ(janelas, (QStringList{QStringLiteral("formContaConfiguraBoleta"), QStringLiteral("formLoteBoleta")}));
    EXPECT_EQ(c.a.dialogos.textos().last(), QStringLiteral("Contas inclusas no lote de emissão de boletas!"));
    EXPECT_EQ(TformContaConfiguraBoleta::MarcaBanco, 0);
    EXPECT_EQ(c.t(QStringLiteral("SELECT LIST(C.ID_CONTA || ':' || C.CODBANCO || ':' || C.CODTIPODOCUMENTO || ':' || L.INSTRUCAO1 || '/' || "
                                 "L.INSTRUCAO2, ' ') FROM CNT_LOTEBOLETA L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA WHERE L.ID_CONTA IN (?, ?)"),
                  {a1, a2}),
              QStringLiteral("%1:4:7:PROTESTAR EM 5 DIAS/MULTA DE 2% %2:4:7:PROTESTAR EM 5 DIAS/MULTA DE 2%").arg(a1).arg(a2));
    EXPECT_EQ(c.n(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {noLote}), 1);
}

// The program's receipt after a settlement: the settled instalments, the partial one with what it
// left open, on the matrix printer.
TEST(JanelaContaCadastro, ReciboDepoisDaQuitacao)
{
    Caixa c;
    QTemporaryDir pasta;
    Portas::defineDestino(QStringLiteral("LPT1"), pasta.filePath(QStringLiteral("lpt1.prn")));
    TformgeImpressao::NomeEmpresa = [] { return QStringLiteral("LOJA MODELO LTDA"); };
    c.a.parametro(QStringLiteral("CO_RECIBO"), QStringLiteral("1"));
    c.a.parametro(QStringLiteral("CO_IMPRESSAO_RECIBO"), QStringLiteral("1"));
    ASSERT_TRUE(GanchosContas::Atuais().recibo);
    QList<int> ids;
    for (int i = 0; i < 2; ++i) ids << c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("100.00"), c.hoje.addDays(i + 1));
    c.a.dialogos.digita(QStringLiteral("4321"));
    c.a.dialogos.responde(Dialogos::Resposta::Sim);   // "Quitação parcial?"
    c.a.dialogos.responde(Dialogos::Resposta::Sim);   // "Emitir Recibo agora?"
    c.navegador(
        [&](Tela& t) {
            t.tecla(Qt::Key_T, Qt::ControlModifier);
            t.clica("btnQuitar");
            t.tecla(Qt::Key_Escape);
        },
        {Caixa::quitacao(QStringLiteral("DINHEIRO"), QStringLiteral("150,00"))});
    TformgeImpressao::NomeEmpresa = nullptr;
    Portas::defineDestino(QStringLiteral("LPT1"), QString());
    QFile f(pasta.filePath(QStringLiteral("lpt1.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.a.dialogos.textos().join(u'|').toStdString();
    const QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(l[3], QStringLiteral("Declaramos haver recebido de JOSE PEREIRA as contas abaixo referidas:"));
    const QString hoje = c.hoje.toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(l[7].endsWith(QStringLiteral("100,00             %1  TOTAL").arg(hoje))) << l[7].toStdString();
    EXPECT_TRUE(l[8].endsWith(QStringLiteral("50,00      50,00  %1  PARCIAL").arg(hoje))) << l[8].toStdString();
    EXPECT_EQ(l[10], QStringLiteral("TOTAL PAGO: 150,00"));
    EXPECT_EQ(l.size(), 34);   // 33 lines, each ending in CR LF
}
