// The time clock's rules on the database: four punches a day at the server's time cut to minutes,
// the fifth refused, the control code, the clock password; and the fingerprint reader stand-in.
#include "framework/Usuarios.h"
#include "platform/devices/LeitorBiometrico.h"
#include "registers/pessoal/Ponto.h"
#include "tests/pessoal/AmbientePessoal.h"

#include <gtest/gtest.h>

using namespace Ponto;

// Runs RegistraPonto and ConfereSenhaPonto against a database that the first three tests each
// build through their own AmbientePessoal, then a simulated fingerprint reader that needs no
// database. Punches are checked through the returned Registro and through what can be read back
// from storage. Steps inside a test build on each other: the fifth punch is refused only because
// the loop before it has filled the day.
TEST(Ponto, QuatroPorDiaCortadosNoMinutoEOQuintoRecusado)
{
    AmbientePessoal a;
    const int id = a.criaFuncionario(QStringLiteral("ANA"));
    const QDate dia(2024, 3, 5);
    const QList<QTime> momentos = {QTime(8, 3, 47), QTime(12, 0, 5), QTime(13, 1, 0), QTime(18, 2, 59)};
    for (int i = 0; i < momentos.size(); ++i) {
        const Registro r = RegistraPonto(id, false, QDateTime(dia, momentos[i]));
        EXPECT_EQ(r.slot, i + 1);
        EXPECT_EQ(r.hora.second(), 0);
    }
    // Seconds are dropped, not rounded: 18:02:59 comes back as 18:02, where rounding would give
    // 18:03.
    EXPECT_EQ(PontosDoDia(id, dia), (QList<QTime>{QTime(8, 3), QTime(12, 0), QTime(13, 1), QTime(18, 2)}));
    try {
        RegistraPonto(id, false, QDateTime(dia, QTime(18, 30)));
        // Without this line a fifth punch that was accepted would pass unnoticed, since no
        // exception means the catch never runs.
        FAIL() << "quinto ponto aceito";
    } catch (const RecusaPonto& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Todos os horários de hoje já foram registrados!"));
    }
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM USR_PONTO WHERE ID_FUNCIONARIO = ?"), {id}), 4);
    // The same minute again is the punch already made, not a new one.
    const Registro repetido = RegistraPonto(id, false, QDateTime(dia, QTime(8, 3, 10)));
    // The day is already full here, so recognising a repeat has to win over the limit of four:
    // 08:03:10 cuts to 08:03, finds slot 1 and is returned instead of refused.
    EXPECT_TRUE(repetido.jaExistia);
    EXPECT_EQ(repetido.slot, 1);
    // The next day starts again from the first entry.
    EXPECT_EQ(RegistraPonto(id, false, QDateTime(dia.addDays(1), QTime(8, 0))).slot, 1);
}

TEST(Ponto, HoraDoServidorECodigoDeControle)
{
    AmbientePessoal a;
    const int id = a.criaFuncionario(QStringLiteral("ANA"));
    const Registro r = RegistraPonto(id, true);
    EXPECT_EQ(r.data, DataServidor());
    EXPECT_EQ(r.hora.second(), 0);
    const QString codigo = valorSql(a.db(), QStringLiteral("SELECT REGISTRO FROM USR_PONTO WHERE ID_FUNCIONARIO = ?"), {id}).toString().trimmed();
    EXPECT_EQ(codigo.size(), 15);
    // Recomputing the code from the id and the returned day and cut time must give the stored
    // text, so it may depend on nothing that changes between calls.
    EXPECT_EQ(codigo, CodigoControle(id, r.data, r.hora));
    const int outro = a.criaFuncionario(QStringLiteral("BRUNO"));
    RegistraPonto(outro, false);
    EXPECT_TRUE(valorSql(a.db(), QStringLiteral("SELECT REGISTRO FROM USR_PONTO WHERE ID_FUNCIONARIO = ?"), {outro}).isNull());
}

TEST(Ponto, SenhaDoPonto)
{
    AmbientePessoal a;
    a.amb.criaPerfil(1, QStringLiteral("GERAL"));
    const int id = a.amb.criaUsuario(QStringLiteral("ana"), QStringLiteral("Segredo12"), 1);
    const int semSenha = a.criaFuncionario(QStringLiteral("BRUNO"));
    // An empty answer means the password was accepted; the spaces around the typed text do not
    // count.
    EXPECT_EQ(ConfereSenhaPonto(id, QStringLiteral(" Segredo12 ")), QString());
    EXPECT_EQ(ConfereSenhaPonto(id, QStringLiteral("errada")), QStringLiteral("Senha Inválida!"));
    EXPECT_EQ(ConfereSenhaPonto(id, QStringLiteral("  ")), QStringLiteral("Senha Inválida!"));
    // A staff member created without a password gets the wrong-password answer, while an unknown
    // id has a message of its own.
    EXPECT_EQ(ConfereSenhaPonto(semSenha, QStringLiteral("x")), QStringLiteral("Senha Inválida!"));
    EXPECT_EQ(ConfereSenhaPonto(999, QStringLiteral("x")), QStringLiteral("Código não cadastrado!"));
}

TEST(LeitorBiometrico, CadastroEIdentificacaoPeloSimulado)
{
    LeitorBiometricoSimulado l;
    l.desconecta(true);
    EXPECT_NE(l.abre(), 0);
    l.desconecta(false);
    ASSERT_EQ(l.abre(), 0);
    l.colocaDedo(QStringLiteral("indicador-ana"));
    const auto ana = l.cadastra(7);
    ASSERT_EQ(ana.erro, 0);
    EXPECT_EQ(ana.modelo, LeitorBiometricoSimulado::modeloDoDedo(QStringLiteral("indicador-ana")));
    EXPECT_EQ(l.adicionaModelo(ana.modelo, 7), 0);
    EXPECT_EQ(l.adicionaModelo(QString(), 8), 0);   // not enrolled: never matches
    // The answer is the id given to adicionaModelo; 0 means nobody matched, so 0 cannot serve as a
    // staff id.
    EXPECT_EQ(l.identifica(l.captura().modelo), 7);
    l.colocaDedo(QStringLiteral("polegar-desconhecido"));
    EXPECT_EQ(l.identifica(l.captura().modelo), 0);
    l.colocaDedo(QString());
    EXPECT_NE(l.captura().erro, 0);
    // Enrolling again replaces the old template.
    l.colocaDedo(QStringLiteral("medio-ana"));
    l.adicionaModelo(l.cadastra(7).modelo, 7);
    l.colocaDedo(QStringLiteral("indicador-ana"));
    EXPECT_EQ(l.identifica(l.captura().modelo), 0);
}
