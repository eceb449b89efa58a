// The staff windows as the user meets them: opened from the main menu, driven through their
// widgets on the real database, with the simulated fingerprint reader standing in for the device.
#include "framework/dmGER.h"
#include "platform/devices/LeitorBiometrico.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/pessoal/FolhaPonto.h"
#include "registers/pessoal/Ponto.h"
#include "registers/pessoal/dmUSR.h"
#include "tests/pessoal/AmbientePessoal.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QSysInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Captions from the main menu downwards. They are matched as text, so a renamed menu entry must be
// changed here too.
const QStringList MenuFuncionario{QStringLiteral("Depto Pessoal"), QStringLiteral("Funcionário")};
const QStringList MenuPonto{QStringLiteral("Depto Pessoal"), QStringLiteral("Registro do Ponto")};
const QStringList MenuFolhaPonto{QStringLiteral("Depto Pessoal"), QStringLiteral("Relatório de Ponto")};

// The main window and database of the base plus a simulated reader, registered for every test
// here. Merely having the reader does not make this a biometric workstation: that takes the
// parameters set by terminalBiometrico, called before the window is opened.
struct Janelas : AmbienteJanelas {
    // Not owned: it is kept to drive the device from the tests and is valid only while the
    // registry holds the reader.
    LeitorBiometricoSimulado* leitor = nullptr;

    Janelas()
    {
        leitor = new LeitorBiometricoSimulado;
        // Ownership passes to the registry here, so the pointer must not be deleted by this
        // struct.
        LeitoresBiometricos::define(std::unique_ptr<LeitorBiometrico>(leitor));
    }
    // The registry is global; emptying it keeps this reader from being met by a later test.
    ~Janelas() { LeitoresBiometricos::define(nullptr); }
    // Marks this workstation as one with a fingerprint reader.
    void terminalBiometrico()
    {
        a.parametro(QStringLiteral("GE_BIOMETRIA"), QStringLiteral("SIM"));
        // The workstation is recognised by its host name in upper case, taken from the running
        // machine so that the test does not depend on where it runs.
        a.parametro(QStringLiteral("DP_TERM_BIOMETRIA"), QSysInfo::machineHostName().toUpper());
    }
    // All message texts so far, oldest first. Each call gives the state at that moment, so last()
    // is the newest message; value(0) is used where none may have come, as it then gives an empty
    // text.
    QStringList mensagens() const { return a.amb.dialogos.textos(); }
};

} // namespace

TEST(JanelasPessoal, CadastroDeFuncionarioNovoBuscaExclusaoEHorario)
{
    Janelas j;
    j.a.criaFuncionario(QStringLiteral("MARIA DA SILVA"));
    j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_FALSE(t.visivel(QStringLiteral("btnBiometria")));   // no reader on this workstation
        t.clica(QStringLiteral("btnNovo"));
        t.digita(QStringLiteral("dbeNome"), QStringLiteral("ANA PAULA"));
        t.tecla(Qt::Key_Return);
        // The check digits for nine ones are 11, so a number ending in 12 fails. The test comes
        // when the field is left, hence the Tab.
        t.digita(QStringLiteral("dbeCPF"), QStringLiteral("11111111112"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(j.mensagens().value(0), QStringLiteral("CPF Inválido!"));
        t.abreAba(QStringLiteral("Dados Funcionais"));
        t.digita(QStringLiteral("dbeSalario"), QStringLiteral("2200,00"));
        t.tecla(Qt::Key_Return);
        t.clica(QStringLiteral("btnSalvar"));
        // The new-record button being enabled again shows that the save went through; if not, the
        // messages shown so far are printed with the failure.
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnNovo"))) << j.mensagens().join(QLatin1Char('\n')).toStdString();
        // USUARIO is never typed, so its S is what the window gives a new record.
        EXPECT_EQ(j.a.conta(QStringLiteral("SELECT COUNT(*) FROM USR_FUNCIONARIO WHERE NOME = 'ANA PAULA' AND USUARIO = 'S' AND SALARIO = 2200")), 1);

        // Search by code refuses what is not a number; by name ignores the letter case.
        t.clica(QStringLiteral("rbCodigo"));
        t.digita(QStringLiteral("edtLocalizar"), QStringLiteral("12a"));
        // The expected text is the message with its placeholder 1 replaced by what was typed.
        EXPECT_EQ(j.mensagens().last(), QStringLiteral("\"1\" não é um número inteiro válido!").replace(QStringLiteral("1"), QStringLiteral("12a")));
        // The refused text is also wiped from the search box.
        EXPECT_EQ(t.texto(QStringLiteral("edtLocalizar")), QString());
        t.clica(QStringLiteral("rbNome"));
        // Typing alone moves to the first name that begins with the text; no Enter is needed.
        t.digita(QStringLiteral("edtLocalizar"), QStringLiteral("mar"));
        t.abreAba(QStringLiteral("Dados Pessoais"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeNome")), QStringLiteral("MARIA DA SILVA"));

        t.clica(QStringLiteral("btnExcluir"));
        // The refusal leaves MARIA as the current record, and the working hours below are hers.
        EXPECT_EQ(j.mensagens().last(), QStringLiteral("Exclusão não autorizada!"));

        // Working hours: the Saturday shift cleared, the weekday hours typed.
        j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& h) {
            EXPECT_EQ(h.texto(QStringLiteral("edtEntrada1")), QStringLiteral("08:00"));
            h.digita(QStringLiteral("edtEntrada1"), QStringLiteral("0730"));
            h.digita(QStringLiteral("edtEntradaSabado"), QStringLiteral("0800"));
            // Esc empties the time being typed and does not close the window, which is why the
            // save button can still be clicked. The Saturday entry must then reach the database as
            // NULL, not as 00:00.
            h.tecla(Qt::Key_Escape);
            h.clica(QStringLiteral("btnSalvar"));
        }));
        t.clica(QStringLiteral("btnHorario"));
        t.tecla(Qt::Key_Escape);
    }));
    j.principal.menu(MenuFuncionario);
    // Windows are logged in the order in which they open.
    EXPECT_EQ(j.a.amb.dialogos.janelas(), (QStringList{QStringLiteral("FormCadFuncionario"), QStringLiteral("formCadHorario")}));
    EXPECT_EQ(valorSql(j.a.db(), QStringLiteral("SELECT HRENTRADA1 FROM USR_FUNCIONARIO WHERE NOME = 'MARIA DA SILVA'")).toTime(), QTime(7, 30));
    EXPECT_TRUE(valorSql(j.a.db(), QStringLiteral("SELECT HRENTRADAS FROM USR_FUNCIONARIO WHERE NOME = 'MARIA DA SILVA'")).isNull());
}

// The lists beside the register's lookups: the small button and F10 open their registers (the
// cost centres showing every centre while the lookup keeps offering the active ones), the
// companions' grids show their captions, the front-end numbers take digits only, F9 opens the
// calculator over the working hours.
TEST(JanelasPessoal, CadastroDeFuncionarioListasCompanheirosENumerosEcf)
{
    Janelas j;
    const int id = j.a.criaFuncionario(QStringLiteral("MARIA DA SILVA"));
    j.a.criaCentroCusto(QStringLiteral("LOJA"));
    const int inativo = j.a.criaCentroCusto(QStringLiteral("FILIAL FECHADA"));
    // Deactivated straight in the table, so that the lookup and the register can be told apart:
    // the first must hide it and the second must list it.
    executaSql(j.a.db(), QStringLiteral("UPDATE GER_CENTROCUSTO SET ATIVO = 'N' WHERE CODCENTROCUSTO = ?"), {inativo});
    QStringList legendas;
    // Filled inside the scripts and checked after the menu call, once the windows have closed.
    int linhasCentros = 0;
    j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnAlterar"));
        // One script serves one window, so the next F10 needs a script of its own. This one meets
        // the register of cities.
        j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& g) {
            legendas << g.janela()->windowTitle();
            g.tecla(Qt::Key_Escape);
        }));
        // F10 acts on the focused lookup, so the focus decides which register opens.
        t.foca(QStringLiteral("dblNatural"));
        t.tecla(Qt::Key_F10);
        t.abreAba(QStringLiteral("Dados Funcionais"));
        j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& g) {
            legendas << g.janela()->windowTitle();
            linhasCentros = g.linhas(QStringLiteral("dbgCadastro"));
            g.tecla(Qt::Key_Escape);
        }));
        t.foca(QStringLiteral("dblSetor"));
        // From dblSetor it is the register of cost centres that opens, as the caption collected in
        // the script shows.
        t.tecla(Qt::Key_F10);
        // The filter must come out empty: the inactive branch is not offered.
        EXPECT_EQ(t.itens(QStringLiteral("dblCentroCusto")).filter(QStringLiteral("FILIAL")), QStringList());
        t.digita(QStringLiteral("dbeOperadorECF"), QStringLiteral("12a3"));
        // The letter is dropped and the digits around it stay, so 12a3 becomes 123.
        EXPECT_EQ(t.texto(QStringLiteral("dbeOperadorECF")), QStringLiteral("123"));
        t.clica(QStringLiteral("btnSalvar"));

        j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& g) {
            EXPECT_EQ(g.titulos(QStringLiteral("dbgCadastro")), (QStringList{QStringLiteral("Nome do Dependente"), QStringLiteral("Sexo"),
                                                         QStringLiteral("Dt.Nascimento"), QStringLiteral("Parentesco")}));
            g.tecla(Qt::Key_Escape);
        }));
        t.clica(QStringLiteral("btnDependentes"));
        j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& h) {
            // The calculator opens on top of the hours window, so its script is registered from
            // inside that window's script, before F9.
            j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& c) { c.tecla(Qt::Key_Escape); }));
            h.tecla(Qt::Key_F9);
            // Leaves the working hours as they were.
            h.clica(QStringLiteral("btnCancelar"));
        }));
        t.clica(QStringLiteral("btnHorario"));
        t.tecla(Qt::Key_Escape);
    }));
    j.principal.menu(MenuFuncionario);
    EXPECT_EQ(legendas, (QStringList{QStringLiteral("Cadastro de Cidades"), QStringLiteral("Centro de Custos")}));
    // LOJA and FILIAL FECHADA.
    EXPECT_EQ(linhasCentros, 2);   // the closed branch too
    EXPECT_TRUE(j.a.amb.dialogos.janelas().contains(QStringLiteral("formCalculadora")));
    EXPECT_EQ(valorSql(j.a.db(), QStringLiteral("SELECT OPERADOR_ECF FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {id}).toString(),
              QStringLiteral("123"));
}

TEST(JanelasPessoal, CadastroDaDigitalNoLeitor)
{
    Janelas j;
    // Has to come before the menu call: the window looks for the reader as it opens and puts the
    // version in its caption.
    j.terminalBiometrico();
    const int id = j.a.criaFuncionario(QStringLiteral("ANA"));
    j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_TRUE(t.janela()->windowTitle().endsWith(QStringLiteral(" - BSP Version : v1.0")));
        // Simulates a sensor that cannot be opened. The window has to survive the failure, since
        // the same button is used again once the reader is back.
        j.leitor->desconecta(true);
        t.clica(QStringLiteral("Biometria"));
        EXPECT_EQ(j.mensagens().last(), QStringLiteral("Falha ao abrir o sensor biométrico !"));
        j.leitor->desconecta(false);
        // The finger is placed before the click, because the reading takes what is on the sensor
        // at that moment.
        j.leitor->colocaDedo(QStringLiteral("indicador-ana"));
        t.clica(QStringLiteral("Biometria"));
        EXPECT_EQ(j.mensagens().last(), QStringLiteral("Leitura biométrica gravada com sucesso!"));
        t.tecla(Qt::Key_Escape);
    }));
    j.principal.menu(MenuFuncionario);
    // The same finger name gives the same template, so the stored text can be compared with a
    // freshly made one.
    EXPECT_EQ(valorSql(j.a.db(), QStringLiteral("SELECT BIOMETRIA FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {id}).toString(),
              LeitorBiometricoSimulado::modeloDoDedo(QStringLiteral("indicador-ana")));
}

TEST(JanelasPessoal, PontoPorCodigoESenha)
{
    Janelas j;
    // The profile comes first, as the user is created with its number, 1.
    j.a.amb.criaPerfil(1, QStringLiteral("GERAL"));
    // The user's id is also the code typed in the punch window.
    const int id = j.a.amb.criaUsuario(QStringLiteral("ana"), QStringLiteral("Segredo12"), 1);
    j.a.parametro(QStringLiteral("DP_PEDE_SENHA"), QStringLiteral("SIM"));
    j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("edtCodigo"), QString::number(id));
        // The name appears as the code is typed, before Enter.
        EXPECT_EQ(t.texto(QStringLiteral("edtNome")), QStringLiteral("ana"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtSenha"), QStringLiteral("errada"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(j.mensagens().last(), QStringLiteral("Senha Inválida!"));
        // A wrong password must leave nothing to confirm; the window stays open for another try.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnConfirma")));
        t.digita(QStringLiteral("edtSenha"), QStringLiteral("Segredo12"));
        t.tecla(Qt::Key_Return);
        // A failed assertion leaves only this script, not the test, and so skips the click below.
        ASSERT_TRUE(t.habilitado(QStringLiteral("btnConfirma")));
        EXPECT_FALSE(t.texto(QStringLiteral("edtEntrada1")).isEmpty());   // the first slot shows the time to record
        t.clica(QStringLiteral("btnConfirma"));
    }));
    j.principal.menu(MenuPonto);
    EXPECT_EQ(j.mensagens().last(), QStringLiteral("Operação executada com sucesso!"));
    // The day is asked from the server, the date under which the window records its punches.
    EXPECT_EQ(Ponto::PontosDoDia(id, DataServidor()).size(), 1);

    // Without the password: the code and Enter record the punch; the fifth of a day is refused.
    j.a.parametro(QStringLiteral("DP_PEDE_SENHA"), QStringLiteral("NÃO"));
    // With the punch already recorded these make four, the limit of a day.
    for (const char* h : {"00:01", "00:02", "00:03"}) j.a.ponto(id, DataServidor(), QLatin1String(h));
    j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("edtCodigo"), QString::number(id));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Escape);
    }));
    j.principal.menu(MenuPonto);
    EXPECT_EQ(j.mensagens().last(), QStringLiteral("Todos os horários de hoje já foram registrados!"));
    // Still four: the refused punch leaves no row.
    EXPECT_EQ(Ponto::PontosDoDia(id, DataServidor()).size(), 4);
}

TEST(JanelasPessoal, PontoPelaDigital)
{
    Janelas j;
    j.terminalBiometrico();
    j.a.parametro(QStringLiteral("DP_PEDE_SENHA"), QStringLiteral("NÃO"));
    const int id = j.a.criaFuncionario(QStringLiteral("BRUNO"));
    // The template goes straight into the table, so the test does not depend on the enrolment
    // window.
    executaSql(j.a.db(), QStringLiteral("UPDATE USR_FUNCIONARIO SET BIOMETRIA = ? WHERE ID_FUNCIONARIO = ?"),
               {LeitorBiometricoSimulado::modeloDoDedo(QStringLiteral("polegar-bruno")), id});
    // The window starts reading on its own, so the finger must be there before it opens.
    j.leitor->colocaDedo(QStringLiteral("polegar-bruno"));
    j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The reading starts by itself a moment after the window opens; the punch needs no password.
        QTest::qWait(300);
        EXPECT_EQ(j.mensagens().value(0), QStringLiteral("Operação executada com sucesso!"));
        t.tecla(Qt::Key_Escape);
    }));
    j.principal.menu(MenuPonto);
    EXPECT_EQ(Ponto::PontosDoDia(id, DataServidor()).size(), 1);
    // An unknown finger is not taken for anybody.
    j.leitor->colocaDedo(QStringLiteral("estranho"));
    j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        QTest::qWait(300);
        // The first window's success message is still in the list, so the newest one is checked.
        EXPECT_EQ(j.mensagens().last(), QStringLiteral("Leitura não confere!!!"));
        t.tecla(Qt::Key_Escape);
    }));
    j.principal.menu(MenuPonto);
    EXPECT_EQ(Ponto::PontosDoDia(id, DataServidor()).size(), 1);
}

TEST(JanelasPessoal, SomenteBiometriaRecusaTerminalSemLeitor)
{
    Janelas j;
    // Biometrics are on and required, but this machine is not named as a terminal. That gap is the
    // case under test, so terminalBiometrico is not called.
    j.a.parametro(QStringLiteral("GE_BIOMETRIA"), QStringLiteral("SIM"));
    j.a.parametro(QStringLiteral("DP_SO_BIOMETRIA"), QStringLiteral("SIM"));
    j.principal.menu(MenuPonto);
    // The whole list is compared, so this must be the one and only message, and no window may open
    // behind it.
    EXPECT_EQ(j.mensagens(), QStringList{QStringLiteral("Este terminal não está configurado para leitura biométrica!")});
    EXPECT_TRUE(j.a.amb.dialogos.janelas().isEmpty());
}

TEST(JanelasPessoal, FolhaDePontoDoMes)
{
    Janelas j;
    const int id = j.a.criaFuncionario(QStringLiteral("CARLA"));
    const QDate terca(2024, 3, 5);
    // 4 hours in the morning and 5:30 in the afternoon: 9:30 in all, half an hour over the
    // schedule.
    for (const char* h : {"08:00", "12:00", "13:00", "18:30"}) j.a.ponto(id, terca, QLatin1String(h));
    SaidaGravada saida;
    j.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblFuncionario"), QStringLiteral("CARLA"));
        // Month and two-digit year, March 2024; the field adds the slash.
        t.digita(QStringLiteral("edtPeriodo"), QStringLiteral("0324"));
        t.clica(QStringLiteral("btnFiltro"));
        // One row for each day of the month, so the row number is the day minus 1 throughout this
        // test.
        ASSERT_EQ(t.linhas(QStringLiteral("grdPonto")), 31);
        EXPECT_EQ(t.celula(QStringLiteral("grdPonto"), 4, QStringLiteral("Dia")), QStringLiteral("05   Ter"));
        EXPECT_EQ(t.celula(QStringLiteral("grdPonto"), 4, QStringLiteral("Total")), QStringLiteral("09:30:00"));
        EXPECT_EQ(t.celula(QStringLiteral("grdPonto"), 4, QStringLiteral("H.Extra")), QStringLiteral("00:30:00"));
        EXPECT_EQ(t.texto(QStringLiteral("edtExtras")), QStringLiteral("00:30:00"));

        // An occurrence needs its type; a day off on the 6th.
        t.clica(QStringLiteral("btnOcorrencias"));
        // Confirmed before a type is chosen, to provoke the refusal; the panel stays open for the
        // valid entry that follows.
        t.clica(QStringLiteral("btnOcoConfirma"));
        EXPECT_EQ(j.mensagens().last(), QStringLiteral("Escolha o Tipo!"));
        t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Folga"));
        t.escolhe(QStringLiteral("cbTurno"), QStringLiteral("Ambos"));
        // The date is set on the widget itself instead of being typed. First and last day are the
        // same, for a single day off.
        qobject_cast<QDateEdit*>(t.widget(QStringLiteral("edtOcoInicial")))->setDate(QDate(2024, 3, 6));
        qobject_cast<QDateEdit*>(t.widget(QStringLiteral("edtOcoFinal")))->setDate(QDate(2024, 3, 6));
        t.clica(QStringLiteral("btnOcoConfirma"));
        EXPECT_EQ(t.celula(QStringLiteral("grdPonto"), 5, QStringLiteral("Ocorrência")), QStringLiteral("FOLGA 1T - FOLGA 2T"));
        // Both shifts off give the full 4 + 5 hours.
        EXPECT_EQ(t.celula(QStringLiteral("grdPonto"), 5, QStringLiteral("Folgas")), QStringLiteral("09:00:00"));

        // A punch typed at midnight on the 7th is kept.
        t.clicaCelula(QStringLiteral("grdPonto"), 6, QStringLiteral("Dia"), 2);
        t.digita(QStringLiteral("edtEdEntrada1"), QStringLiteral("0000"));
        t.digita(QStringLiteral("edtEdSaida1"), QStringLiteral("0400"));
        // Esc clears the time being typed, and only that.
        t.digita(QStringLiteral("edtEdEntrada2"), QStringLiteral("0500"));
        t.tecla(Qt::Key_Escape);
        // Checked because Esc also closes this window when no time is being typed, as at the end
        // of the script.
        ASSERT_TRUE(t.janela()->isVisible());
        t.clica(QStringLiteral("btnEdConfirma"));
        // Midnight is a real time here, while the cleared slot below stays empty.
        EXPECT_EQ(t.celula(QStringLiteral("grdPonto"), 6, QStringLiteral("1ª Ent")), QStringLiteral("00:00:00"));
        EXPECT_EQ(t.celula(QStringLiteral("grdPonto"), 6, QStringLiteral("2ª Ent")), QString());

        // Carrying the balance stores it under the month.
        t.clica(QStringLiteral("rbTransportaSim"));
        // The query returns the balance itself, not a count. It is compared with the month
        // calculated again from the database, which includes the day off and the punches entered
        // above.
        EXPECT_EQ(j.a.conta(QStringLiteral("SELECT SALDO FROM USR_PONTO_SALDO WHERE ID_FUNCIONARIO = ? AND MES_ANO = '03/24'"), {id}),
                  FolhaPonto::CarregaMes(id, 2024, 3).saldo);
        // Queued before the print button is clicked, ready for the question that printing brings
        // up.
        j.a.amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnImprimir"));
        t.tecla(Qt::Key_Escape);
    }));
    j.principal.menu(MenuFolhaPonto);
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0][0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Relatório de Ponto")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Funcionário: CARLA")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Assinatura do Empregado")));
    // Shows that the queued Yes was really used, so the question did appear.
    EXPECT_EQ(j.a.amb.dialogos.respostasPendentes(), 0);
}
