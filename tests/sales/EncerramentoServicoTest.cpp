// "Encerrar" of a service order and the measurements of its lines.
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/ui/DialogosRoteiro.h"
#include "sales/AgendamentoServico.h"
#include "sales/EncerramentoServico.h"
#include "registers/clientes/dmCLF.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

struct EncerramentoServico : ::testing::Test {
    AmbienteVenda a;
    int tipoOs = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    int tipoSemParcela = a.tipoNota(QStringLiteral("OS MEDIDA"));
    int cli = a.cliente(QStringLiteral("OFICINA CLIENTE"));
    int mecanico = a.criaUsuario(QStringLiteral("MECANICO"), QStringLiteral("mec-1"), 1);
    QDate hoje{2026, 12, 15};

    void SetUp() override
    {
        a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA IN (?, ?)"), {tipoOs, tipoSemParcela});
        a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET GERAPARCELA = 'N' WHERE CODTIPONOTA = ?"), {tipoSemParcela});
        a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
        a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
    }
    // A service order with one service line of `valor` (its service-order value).
    int ordem(int tipo, double valor, int& linha)
    {
        const int id = a.nota(tipo, cli, valor);
        a.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO) VALUES (?, ?)"), {id, valor});
        linha = a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS"));
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, TIPO, VALOR, QUANTIDADE, CADASTRADO) "
                                 "VALUES (?, ?, 'I', ?, 2, 'S')"),
                  {linha, id, valor / 2});
        return id;
    }
    RecusaVenda mede(int id, int linha, const QString& valor, int& idMedicao)
    {
        Medicao m{idMedicao, id, linha, hoje, Currency::deTextoOuZero(valor), QStringLiteral("parcial")};
        const RecusaVenda r = GravaMedicao(m);
        idMedicao = m.idMedicao;
        return r;
    }
};

} // namespace

// Measurements against the line's balance (100,00 = 2 × 50,00): a change counts its old value;
// a billed one cannot change or go; the note's measured total and balance follow.
TEST_F(EncerramentoServico, MedicoesNuncaPassamOSaldoDaLinha)
{
    int linha = 0;
    const int id = ordem(tipoOs, 100, linha);
    int m1 = 0, m2 = 0, m3 = 0;
    EXPECT_TRUE(mede(id, linha, QStringLiteral("30"), m1).mensagem.isEmpty());
    EXPECT_TRUE(mede(id, linha, QStringLiteral("40"), m2).mensagem.isEmpty());
    EXPECT_EQ(SaldoMedicaoLinha(linha), Currency(30));
    // 40,00 → 70,00 takes the 30,00 left; 71,00 does not.
    const RecusaVenda alem = mede(id, linha, QStringLiteral("71"), m2);
    EXPECT_EQ(alem.mensagem, QStringLiteral("Valor lançado ultrapassou o saldo da medição!\r\rSaldo:30,00"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALOR || '' FROM ENS_MOVIMENTO_MEDICAO WHERE ID_MEDICAO = ?"), {m2}), QStringLiteral("40.00"));
    EXPECT_TRUE(mede(id, linha, QStringLiteral("70"), m2).mensagem.isEmpty());
    EXPECT_EQ(mede(id, linha, QStringLiteral("0,01"), m3).mensagem, QStringLiteral("Valor lançado ultrapassou o saldo da medição!\r\rSaldo:0,00"));
    EXPECT_EQ(m3, 0);
    const TotaisMedicao t = TotaisMedicaoNota(id);
    EXPECT_EQ(t.total, Currency(100));
    EXPECT_EQ(t.saldo, Currency());
    // Billed: neither changed nor deleted.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO_MEDICAO SET ID_MOVIMENTONF = ? WHERE ID_MEDICAO = ?"), {id, m1});
    EXPECT_EQ(mede(id, linha, QStringLiteral("10"), m1).mensagem, QStringLiteral("Medição já faturada!"));
    EXPECT_EQ(ExcluiMedicao(m1).mensagem, QStringLiteral("Medição já faturada!"));
    EXPECT_TRUE(ExcluiMedicao(m2).mensagem.isEmpty());
    EXPECT_EQ(SaldoMedicaoLinha(linha), Currency(70));
    int nova = 0;
    EXPECT_EQ(mede(id, 0, QStringLiteral("10"), nova).mensagem, QStringLiteral("Dados incompletos!!!\rServiço, Data e Valor são obrigatórios!"));
}

// "Encerrar": pending measurements refuse it; a service note gets the end of its work on the
// service order, another note on itself; closing twice is refused.
TEST_F(EncerramentoServico, EncerrarPorTipoDeNotaEMedicoesPendentes)
{
    a.parametro(QStringLiteral("VE_EXIBIR_MEDICAO"), QStringLiteral("SIM"));
    int linha = 0;
    const int os = ordem(tipoOs, 100, linha);
    int m = 0;
    ASSERT_TRUE(mede(os, linha, QStringLiteral("60"), m).mensagem.isEmpty());
    ResultadoEncerramento r = GravaEncerramento({os, mecanico, hoje});
    EXPECT_FALSE(r.encerrado);
    EXPECT_EQ(r.recusa.mensagem, QStringLiteral("Há medições pendentes!"));
    EXPECT_EQ(PendenciaMedicao(os).mensagem, QStringLiteral("Há medições pendentes!"));
    ASSERT_TRUE(mede(os, linha, QStringLiteral("40"), m = 0).mensagem.isEmpty());
    r = GravaEncerramento({os, mecanico, hoje});
    ASSERT_TRUE(r.encerrado) << r.recusa.mensagem.toStdString();
    EXPECT_FALSE(r.enviadaFaturamento);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT DATATERMINO || '|' || ID_USRTERMINO || '|' || IIF(HORATERMINO IS NULL, '-', 'h') "
                                     "FROM ENS_ORDEMSERVICO WHERE ID_MOVIMENTO = ?"),
                      {os}),
              QStringLiteral("2026-12-15|%1|h").arg(mecanico));
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {os}).isNull());
    EXPECT_EQ(GravaEncerramento({os, mecanico, hoje}).recusa.mensagem, QStringLiteral("Serviço já encerrado!"));

    // Another note (a sale kind in a shop that is no workshop).
    a.parametro(QStringLiteral("VE_EXIBIR_MEDICAO"), QStringLiteral("NÃO"));
    const int venda = a.nota(a.tipoNota(QStringLiteral("VENDA")), cli, 10);
    ASSERT_TRUE(GravaEncerramento({venda, mecanico, hoje}).encerrado);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT DT_ENCERRAMENTO || '|' || ID_ENCERROU FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}),
              QStringLiteral("2026-12-15|%1").arg(mecanico));
}

// With measurements in use a kind without instalments is closed as a note and its net goods go to
// billing as one goods measurement; net goods 0 make none.
TEST_F(EncerramentoServico, NotaSemParcelasFechaEEnviaAsMercadoriasParaFaturamento)
{
    a.parametro(QStringLiteral("VE_EXIBIR_MEDICAO"), QStringLiteral("SIM"));
    for (const auto& [mercadorias, desconto, medidas] : {std::tuple{50.0, 5.0, 1}, std::tuple{0.0, 0.0, 0}}) {
        int linha = 0;
        const int id = ordem(tipoSemParcela, 80, linha);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = ?, VALORDESCONTO = ? WHERE ID_MOVIMENTO = ?"),
                  {mercadorias, desconto, id});
        int m = 0;
        ASSERT_TRUE(mede(id, linha, QStringLiteral("80"), m).mensagem.isEmpty());
        const ResultadoEncerramento r = GravaEncerramento({id, mecanico, hoje});
        ASSERT_TRUE(r.encerrado);
        EXPECT_EQ(r.enviadaFaturamento, medidas == 1);
        EXPECT_EQ(a.texto(QStringLiteral("SELECT DTFECHAMENTO || '|' || ID_USRFECHOU FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
                  QStringLiteral("2026-12-15|%1").arg(mecanico));
        EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_MEDICAO WHERE ID_MOVIMENTO = ? AND TIPO = 'P'"), {id}).toInt(), medidas);
        if (medidas) {
            EXPECT_EQ(a.texto(QStringLiteral("SELECT VALOR || '|' || ID_SERVICOSOS FROM ENS_MOVIMENTO_MEDICAO WHERE ID_MOVIMENTO = ? AND TIPO = 'P'"), {id}),
                      QStringLiteral("45.00|0"));
        }
    }
}

// The right "Encerrar Serviço": not set to ask for a password, it says so and nothing closes;
// with the password, the employee who typed it closes.
TEST_F(EncerramentoServico, DireitoComSenhaIdentificaQuemEncerra)
{
    EXPECT_EQ(FuncionarioDoEncerramento(PerguntasDaJanela()), 0);
    EXPECT_TRUE(a.dialogos.textos().last().startsWith(
        QStringLiteral("O botão \"Encerrar Serviço\" tem que estar configurado\rpara \"Pedir Senha\", para que seja registrado o funcionário que\r"
                       "está efetuando o encerramento!")));
    a.defineDireito(1, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Encerrar Serviço"), 2);
    a.dialogos.digita(QStringLiteral("mec-1"));
    EXPECT_EQ(FuncionarioDoEncerramento(PerguntasDaJanela()), mecanico);
    a.dialogos.digita(std::nullopt);
    EXPECT_EQ(FuncionarioDoEncerramento(PerguntasDaJanela()), 0);
}

// "Grava em todos": one service invoice on every service line of the note.
TEST_F(EncerramentoServico, NotaFiscalDeServicoEmTodasAsLinhas)
{
    int linha = 0;
    const int id = ordem(tipoOs, 100, linha);
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, TIPO, VALOR, QUANTIDADE) VALUES (?, ?, 'I', 5, 1)"),
              {a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS")), id});
    GravaNotaFiscalServico(id, linha, {123, hoje, QStringLiteral("só esta")});
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ? AND NUMERONF = 123"), {id}).toInt(), 1);
    GravaNotaFiscalServico(id, 0, {456, hoje, QStringLiteral("todas")});
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(DISTINCT NUMERONF || '|' || DTEMISSAONF || '|' || OBSERVACAONF) FROM ENS_SERVICOSOS "
                                     "WHERE ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("456|2026-12-15|todas"));
}

// The service order as the menu opens it: a service line typed on "3 - Peças e Serviços" (its price
// from the register, the note's total following), a measurement on "5 - Medição" (proposed as the
// line's balance), "Encerrar" refused while services are still to measure, then closed by the
// employee whose password the right asks.
TEST_F(EncerramentoServico, OrdemPelaJanelaComServicoMedicaoEEncerrar)
{
    a.parametro(QStringLiteral("VE_EXIBIR_MEDICAO"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR, CODCENTROCUSTO, CODPLANOCONTA, EXECUTAR_AGENDAMENTO, "
                             "QT_MESES_AGENDAMENTO, QT_KM_AGENDAMENTO) VALUES (1, 'TROCA DE OLEO', 80, 1, 1, 'S', 6, 10000)"));
    a.parametro(QStringLiteral("VE_AGENDA_SERVICO"), QStringLiteral("SIM"));
    a.defineDireito(1, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Encerrar Serviço"), 2);
    TdmCLF clf;
    PrincipalTeste principal(a);
    NovaNotaPelaLista(a.dialogos);   // F7 opens the sale list first
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("ORDEM DE SERVIÇO"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        ASSERT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        // Services are typed on the stored note being changed.
        t.abreAba(QStringLiteral("3 - Peças e Serviços"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("sbGridInsereServ")));
        t.clica(QStringLiteral("Alterar"));
        t.abreAba(QStringLiteral("3 - Peças e Serviços"));
        t.clica(QStringLiteral("sbGridInsereServ"));
        ASSERT_TRUE(t.visivel(QStringLiteral("pnServico")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));   // not while a service is half typed
        t.escolhe(QStringLiteral("dblkcbServico"), QStringLiteral("TROCA DE OLEO"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValorServico")), QStringLiteral("80,00"));
        t.digita(QStringLiteral("dbeQteServico"), QStringLiteral("2"));
        t.clica(QStringLiteral("btnSalvarServ"));   // no performer
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Dados incompletos!!!\rServiço, Funcionário, Valor, Qte são obrigatórios!"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnServico")));
        t.escolhe(QStringLiteral("dblMecanico"), QStringLiteral("MECANICO"));
        // The service asks for its next one: 6 months or 10.000 km, at 2.500 km a month in 4 months.
        a.dialogos.responde(Dialogos::Resposta::Sim);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& ag) {
            EXPECT_EQ(ag.texto(QStringLiteral("dbeditDATA_AGENDAMENTO")), DataServidor().addMonths(6).toString(QStringLiteral("dd/MM/yyyy")));
            ag.digita(QStringLiteral("editMediaKmRodadoMes"), QStringLiteral("2500"));
            ag.tecla(Qt::Key_Return);
            EXPECT_EQ(ag.texto(QStringLiteral("dbeditDATA_AGENDAMENTO")), DataServidor().addMonths(4).toString(QStringLiteral("dd/MM/yyyy")));
            ag.clica(QStringLiteral("btnSalvarAgendamentoServico"));
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Informe um telefone com DDD"));
            ag.digita(QStringLiteral("editCelularClienteAgendamento"), QStringLiteral("34999887766"));
            ag.clica(QStringLiteral("btnSalvarAgendamentoServico"));
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Agendamento salvo com sucesso"));
            return 0;
        }));
        t.clica(QStringLiteral("btnSalvarServ"));
        EXPECT_EQ(a.texto(QStringLiteral("SELECT CODENSSERVICO || '|' || CELULAR_CLIENTE || '|' || DATA_AGENDAMENTO || '|' || STATUS || '|' || ZAP "
                                         "FROM ENS_SERVICO_AGENDADO")),
                  QStringLiteral("1|34999887766|%1|A|S").arg(DataServidor().addMonths(4).toString(Qt::ISODate)));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnServico")));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgServicos")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgServicos"), 0, QStringLiteral("Vlr.Total")), QStringLiteral("160,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("160,00"));
        // A measurement of 100,00 of the 160,00.
        t.abreAba(QStringLiteral("5 - Medição"));
        t.clica(QStringLiteral("sbGridInsereMed"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));   // not while a measurement is half typed
        t.foca(QStringLiteral("DBEdit6"));
        EXPECT_EQ(t.texto(QStringLiteral("DBEdit6")), QStringLiteral("160,00"));
        t.digita(QStringLiteral("DBEdit6"), QStringLiteral("170"));
        t.clica(QStringLiteral("btnSalvaMed"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Valor lançado ultrapassou o saldo da medição!\r\rSaldo:160,00"));
        t.digita(QStringLiteral("DBEdit6"), QStringLiteral("100"));
        t.clica(QStringLiteral("btnSalvaMed"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgMedicao"), QStringLiteral("Valor")), QStringList{QStringLiteral("100,00")});
        EXPECT_EQ(t.texto(QStringLiteral("lSaldoMedicao")), QStringLiteral("Saldo a Medir: 60,00"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        ASSERT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        ASSERT_TRUE(t.visivel(QStringLiteral("btnEncerrar")));
        t.clica(QStringLiteral("btnEncerrar"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Há medições pendentes!"));
        // The rest measured: closed by the employee of the password.
        t.clica(QStringLiteral("Alterar"));
        t.abreAba(QStringLiteral("5 - Medição"));
        t.clica(QStringLiteral("sbGridInsereMed"));
        t.foca(QStringLiteral("DBEdit6"));
        EXPECT_EQ(t.texto(QStringLiteral("DBEdit6")), QStringLiteral("60,00"));
        t.clica(QStringLiteral("btnSalvaMed"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        a.dialogos.digita(QStringLiteral("mec-1"));
        t.clica(QStringLiteral("btnEncerrar"));
        EXPECT_FALSE(t.visivel(QStringLiteral("btnEncerrar")));
        EXPECT_TRUE(t.visivel(QStringLiteral("btnFaturar")));
        // "Exibir Custos": the costs of the order's service.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& custos) {
            custos.abreAba(QStringLiteral("Serviço"));
            EXPECT_EQ(custos.coluna(QStringLiteral("dbgServ"), QStringLiteral("Vlr.Total")), QStringList{QStringLiteral("160,00")});
            custos.clica(QStringLiteral("btnFechar"));
            return 0;
        }));
        t.clica(QStringLiteral("sbPrecoCusto"));
        EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F7);
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT OS.ID_USRTERMINO || '|' || OS.VALORSERVICO || '|' || M.VALORNOTA FROM ENS_ORDEMSERVICO OS "
                                     "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = OS.ID_MOVIMENTO WHERE OS.ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("%1|160.00|160.00").arg(mecanico));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_MEDICAO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 2);
}

// The next service's date: the kilometres' whole months when they come first, else the months;
// no average leaves the months (no division by zero).
TEST(AgendamentoServico, DataDoProximoServico)
{
    const QDate hoje(2026, 1, 31);
    EXPECT_EQ(DataProximoServico(hoje, 6, 10000, 2500), QDate(2026, 5, 31));
    EXPECT_EQ(DataProximoServico(hoje, 6, 10000, 3000), QDate(2026, 4, 30));   // 3,33 months → 3
    EXPECT_EQ(DataProximoServico(hoje, 6, 10000, 1000), QDate(2026, 7, 31));   // 10 months: the 6 come first
    EXPECT_EQ(DataProximoServico(hoje, 6, 10000, 0), QDate(2026, 7, 31));
    EXPECT_EQ(DataProximoServico(hoje, 6, 0, 2500), QDate(2026, 7, 31));
}
