// The technicians' agenda and the requests behind it, on the real engine: the lists of the
// columns and their filter, attending an entry (its requests concluded and installed), cancelling,
// the handling mark, the overdue entries at a given server moment, extra entries, and a request
// saved without technician waiting in the call-logger column.
#include "tests/contratos/Contratos.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/support/Agenda.h"
#include "verticals/support/Solicitacoes.h"

#include <gtest/gtest.h>

namespace {

// A database with one customer and two technicians under fixed ids. Tests pass Mesa::Ana or
// Mesa::Beto wherever an employee is needed, and compare results with the same constants.
struct Mesa {
    Contratos c;
    int cliente = 0;
    static constexpr int Ana = 501, Beto = 502;
    Mesa()
    {
        cliente = c.cliente(QStringLiteral("LOJA A"));
        c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (?, 'ANA LIMA', 'ANA')"), {Ana});
        c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (?, 'BETO SILVA', 'BETO')"), {Beto});
    }
    // Writes the row straight into the table, without the checks of Agenda, so a test can start
    // from any status. A technician of 0, an invalid date and an empty detail become NULL.
    // DTSTATUS stays NULL for a pending entry and takes the entry's own date for the others.
    int entrada(int tecnico, const QDate& data, const QTime& hora, const QString& status = QStringLiteral("P"), const QString& detalhe = {})
    {
        const int id = c.a.sys.NovoCodigo(QStringLiteral("ID_AGENDAMENTO"));
        c.a.executa(QStringLiteral("INSERT INTO SFT_AGENDA (ID_AGENDAMENTO, ID_TECNICO, DATA, HORA, STATUS, DETALHAMENTO, DTSTATUS) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {id, tecnico > 0 ? QVariant(tecnico) : QVariant(QMetaType(QMetaType::Int)),
                     data.isValid() ? QVariant(data) : QVariant(QMetaType(QMetaType::QDate)), hora, status,
                     detalhe.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(detalhe),
                     status == QLatin1String("P") ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(data)});
        return id;
    }
    // A request of the customer, taken by Ana and assigned to Beto, tied to an existing entry.
    // Returns the id that Grava gives.
    int pedido(int agendamento, const QString& tipo)
    {
        Solicitacoes::Solicitacao s = Solicitacoes::Nova(tipo, QDate(2026, 3, 2), QTime(9, 0));
        s.idCliFor = cliente;
        s.idFuncionario = Ana;
        s.idTecnico = Beto;
        s.idAgendamento = agendamento;
        s.solicitante = QStringLiteral("MARIA");
        s.obs = QStringLiteral("Impressora fiscal não imprime");
        return Solicitacoes::Grava(s);
    }
    // Keeps the order of the list, so a comparison checks the sorting as well as the content.
    QStringList ids(const QList<Agenda::Entrada>& l)
    {
        QStringList r;
        for (const auto& e : l) r << QString::number(e.idAgendamento);
        return r;
    }
};

} // namespace

TEST(Agenda, ColunasDoTecnicoComFiltroEPeriodo)
{
    Mesa m;
    // Created before the 8:00 entry, so the expected order (cedo, then hoje) can only come from
    // the hour and not from the ids.
    const int hoje = m.entrada(Mesa::Beto, QDate(2026, 3, 2), QTime(9, 0));
    const int cedo = m.entrada(Mesa::Beto, QDate(2026, 3, 2), QTime(8, 0));
    const int semData = m.entrada(Mesa::Beto, QDate(), QTime());
    const int atendida = m.entrada(Mesa::Beto, QDate(2026, 3, 1), QTime(10, 0), QStringLiteral("A"));
    // Status X, a private entry: it appears below only when the filter has supervisor set.
    const int particular = m.entrada(Mesa::Beto, QDate(2026, 3, 2), QTime(12, 0), QStringLiteral("X"));
    // Technician 0 is stored as NULL, which makes this an entry of nobody.
    const int livre = m.entrada(0, QDate(2026, 3, 2), QTime(7, 0));
    // The request gives the entry its customer, which Le reads back at the end. Its id is not
    // needed.
    const int outro = m.pedido(hoje, QStringLiteral("S"));
    (void)outro;

    using F = Agenda::Filtro;
    // One filter and the ids it must give, in order.
    struct Caso {
        F filtro;
        QStringList esperado;
    };
    const QString s = QString::number(semData), c = QString::number(cedo), h = QString::number(hoje), a = QString::number(atendida),
                  p = QString::number(particular);
    // Without options only the dated pending entries appear, 8:00 before 9:00. The supervisor's
    // list adds the private one at 12:00. Status A gives nothing alone and the attended entry once
    // the period is 1 March, while a period starting on 3 March is past every entry.
    for (const Caso& k : {Caso{F{}, {c, h}},
                          Caso{F{.semData = true}, {s, c, h}},   // entries without date come first
                          Caso{F{.supervisor = true}, {c, h, p}},
                          Caso{F{.status = QStringLiteral("A")}, {}},   // attended only for a period
                          Caso{F{.status = QStringLiteral("A"), .inicio = QDate(2026, 3, 1), .fim = QDate(2026, 3, 1)}, {a}},
                          Caso{F{.inicio = QDate(2026, 3, 3)}, {}}})
        EXPECT_EQ(m.ids(Agenda::Lista(Mesa::Beto, k.filtro)), k.esperado) << k.filtro.status.toStdString() << k.filtro.semData;
    // Asking for technician 0 means entries without technician, the same single entry that the
    // call-logger list gives.
    EXPECT_EQ(m.ids(Agenda::Lista(0, F{})), QStringList{QString::number(livre)});
    EXPECT_EQ(m.ids(Agenda::ListaRemora()), QStringList{QString::number(livre)});
    // The view names the request's customer and the technician.
    const Agenda::Entrada e = Agenda::Le(hoje);
    EXPECT_EQ(e.clifor, QStringLiteral("LOJA A"));
    // The technician is shown by APELIDO (BETO), not by the full NOME (BETO SILVA).
    EXPECT_EQ(e.tecnico, QStringLiteral("BETO"));
    EXPECT_EQ(e.dtReferencia, QDate(2026, 3, 2));
}

TEST(Agenda, AtenderConcluiEInstalaAsSolicitacoes)
{
    Mesa m;
    // One visit carries two requests of different types, so a single call to Atende has to deal
    // with both.
    const int visita = m.entrada(Mesa::Beto, QDate(2026, 3, 2), QTime(9, 0), QStringLiteral("P"));
    const int suporte = m.pedido(visita, QStringLiteral("S"));
    const int desenvolvimento = m.pedido(visita, QStringLiteral("D"));
    // Sets the handling mark first, so that attending can be seen to remove it.
    m.c.a.executa(QStringLiteral("UPDATE SFT_AGENDA SET SITUACAO = 'x' WHERE ID_AGENDAMENTO = ?"), {visita});
    EXPECT_EQ(Agenda::FormaProposta(Agenda::Le(visita)), QStringLiteral("V"));

    Agenda::Atende(visita, QStringLiteral("V"), QDate(2026, 3, 3), QTime(14, 30), QStringLiteral("teste"));
    // AV is status A followed by the attendance form V, then the date given to Atende, not the
    // planned 2 March. COALESCE turns the cleared mark into a hyphen, because a NULL would make
    // the whole joined text NULL.
    EXPECT_EQ(m.c.texto(QStringLiteral("SELECT STATUS || STATUSATENDIMENTO || '|' || DTSTATUS || '|' || COALESCE(SITUACAO, '-') "
                                       "FROM SFT_AGENDA WHERE ID_AGENDAMENTO = ?"),
                        {visita}),
              QStringLiteral("AV|2026-03-03|-"));
    const Solicitacoes::Solicitacao s = Solicitacoes::Le(suporte);
    // Attending takes the request straight to installed: conclusion and installation get the same
    // day, and the hour is the one passed in.
    EXPECT_EQ(s.situacao, QStringLiteral("I"));
    EXPECT_EQ(s.obsConclusao, QStringLiteral("teste"));
    EXPECT_EQ(s.dtConclusao, QDate(2026, 3, 3));
    EXPECT_EQ(s.dtInstalacao, QDate(2026, 3, 3));
    EXPECT_EQ(s.hrInstalacao, QTime(14, 30));
    // For type D the text is written twice, as the conclusion and again as an installation note
    // after two carriage returns. The type S request above holds it once.
    EXPECT_EQ(Solicitacoes::Le(desenvolvimento).obsConclusao, QStringLiteral("teste\r\rObs.Instalação: teste"));
}

TEST(Agenda, CancelarReabrirMarcarENotificacoes)
{
    Mesa m;
    const int id = m.entrada(Mesa::Ana, QDate(2026, 3, 2), QTime(9, 0));
    // An empty reason and a short one have different messages. "cliente fechou" has 14 characters,
    // one below the minimum, and the same text with a full stop is accepted further down.
    for (const auto& [motivo, msg] : {std::pair{"", "Informe uma justificativa"},
                                      std::pair{"cliente fechou", "Justificativa muito pequena, informe com mais detalhes, 15 caracteres"}}) {
        try {
            Agenda::Cancela(id, QString::fromUtf8(motivo), QDate(2026, 3, 2), QTime(10, 0));
            // Reached only if Cancela accepts the reason, which is the failure here.
            ADD_FAILURE() << motivo;
        } catch (const Agenda::Recusa& r) {
            EXPECT_EQ(r.mensagem(), QString::fromUtf8(msg));
        }
    }
    Agenda::Cancela(id, QStringLiteral("cliente fechou."), QDate(2026, 3, 2), QTime(10, 0));   // 15 characters
    EXPECT_EQ(Agenda::Le(id).status, QStringLiteral("C"));
    // Reopening returns the entry to pending and also erases the reason of the cancellation.
    Agenda::Reabre(id);
    EXPECT_EQ(Agenda::Le(id).status, QStringLiteral("P"));
    EXPECT_EQ(Agenda::Le(id).motivo, QString());
    // The same call sets the mark and takes it off again: x after the first, empty after the
    // second.
    Agenda::AlternaMarca(id);
    EXPECT_EQ(Agenda::Le(id).situacao, QStringLiteral("x"));
    Agenda::AlternaMarca(id);
    EXPECT_EQ(Agenda::Le(id).situacao, QString());

    // Kind 1 puts "* SEM RAT: " before the given text, and the new notification starts with N in
    // its own column.
    const int notificacao = Agenda::GravaExtra({.tipo = Agenda::Extra::Notificacao, .idTecnico = Mesa::Ana, .data = QDate(2026, 3, 2),
                                                .hora = QTime(8, 0), .texto = QStringLiteral("000012-"), .tipoNotificacao = 1},
                                               QDate(2026, 3, 2), QTime(8, 5));
    const Agenda::Entrada n = Agenda::Le(notificacao);
    EXPECT_EQ(n.detalhamento, QStringLiteral("* SEM RAT: 000012-"));
    EXPECT_EQ(n.notificacao, QStringLiteral("N"));
    // The same unread notification may be changed or not depending on the second argument alone.
    EXPECT_FALSE(Agenda::PodeAlterar(n, false));
    EXPECT_TRUE(Agenda::PodeAlterar(n, true));
    // Reading it with a justification moves the mark from N to J and closes the entry with status
    // A.
    Agenda::LeNotificacao(notificacao, QStringLiteral("Esqueceu o RAT"), true);
    EXPECT_EQ(Agenda::Le(notificacao).notificacao, QStringLiteral("J"));
    EXPECT_EQ(Agenda::Le(notificacao).status, QStringLiteral("A"));
    // Must be set before the entry is saved: GravaExtra takes idAnotado from this parameter, so it
    // is Beto although the entry belongs to Ana.
    m.c.a.parametro(QStringLiteral("SF_FUN_ANOTA"), QString::number(Mesa::Beto));
    const int ligar = Agenda::GravaExtra({.tipo = Agenda::Extra::Ligar, .idTecnico = Mesa::Ana, .data = QDate(2026, 3, 2), .hora = QTime(11, 0),
                                          .texto = QStringLiteral("LOJA A")},
                                         QDate(2026, 3, 2), QTime(8, 5));
    EXPECT_EQ(Agenda::Le(ligar).detalhamento, QStringLiteral("Ligar: LOJA A"));
    EXPECT_EQ(Agenda::Le(ligar).clifor, QStringLiteral("Ligar: LOJA A"));   // no customer: the text
    EXPECT_EQ(Agenda::Le(ligar).idAnotado, Mesa::Beto);
    // A call to make proposes form T, where the visit with requests in the earlier test proposed
    // V.
    EXPECT_EQ(Agenda::FormaProposta(Agenda::Le(ligar)), QStringLiteral("T"));
    // No hour is given, and the entry goes in with status X, the one that only a supervisor's
    // filter lists.
    const int particular = Agenda::GravaExtra({.tipo = Agenda::Extra::Particular, .idTecnico = Mesa::Ana, .data = QDate(2026, 3, 2),
                                               .texto = QStringLiteral("Dentista")},
                                              QDate(2026, 3, 2), QTime(8, 5));
    EXPECT_EQ(Agenda::Le(particular).status, QStringLiteral("X"));
}

TEST(Agenda, VencidosNoMomentoDoServidor)
{
    Mesa m;
    const int ontem = m.entrada(Mesa::Ana, QDate(2026, 3, 1), QTime(17, 0));
    const int antes = m.entrada(Mesa::Ana, QDate(2026, 3, 2), QTime(9, 59));
    m.entrada(Mesa::Ana, QDate(2026, 3, 2), QTime(10, 0));   // at the minute: not yet
    m.entrada(Mesa::Ana, QDate(2026, 3, 1), QTime(8, 0), QStringLiteral("A"));
    const int marcada = m.entrada(Mesa::Ana, QDate(2026, 2, 27), QTime(8, 0));
    Agenda::AlternaMarca(marcada);
    // At 10:00 on 2 March the entries of the day before and of 9:59 are overdue, earliest first.
    // The one at 10:00 is not yet late, the attended one is closed, and the marked one is left
    // out.
    EXPECT_EQ(m.ids(Agenda::Vencidos(QDate(2026, 3, 2), QTime(10, 0))), (QStringList{QString::number(ontem), QString::number(antes)}));
    // At this moment only the entry of 27 February lies in the past, so the empty list can come
    // from its mark alone.
    EXPECT_TRUE(Agenda::Vencidos(QDate(2026, 2, 28), QTime(0, 0)).isEmpty());   // the marked one is being handled
}

TEST(Solicitacoes, SemTecnicoVaiParaORemoraEChecagensDoSalvar)
{
    Mesa m;
    Solicitacoes::Solicitacao s = Solicitacoes::Nova(QStringLiteral("H"), QDate(2026, 3, 2), QTime(9, 0));
    s.idCliFor = m.cliente;
    s.idFuncionario = Mesa::Ana;
    // The three fields that Valida checks and the message expected when one of them is wrong.
    struct Caso {
        QString solicitante, obs, tipo;
        const char* msg;
    };
    // Each case breaks one rule and keeps the other fields valid. The second text has 14
    // characters and is refused. The third has 15 and gets as far as the message about the type,
    // which shows that 15 is enough.
    for (const Caso& k : {Caso{QString(), QStringLiteral("Impressora fiscal travada"), QStringLiteral("H"),
                               "Informe o solicitante, é um campo requerido para o lançamento"},
                          Caso{QStringLiteral("MARIA"), QStringLiteral("12345678901234"), QStringLiteral("H"), "Informe mais detalhes desta solicitação."},
                          Caso{QStringLiteral("MARIA"), QStringLiteral("123456789012345"), QString(), "Escolha o tipo de Solicitação!"}}) {
        s.solicitante = k.solicitante;
        s.obs = k.obs;
        s.tipo = k.tipo;
        try {
            Solicitacoes::Valida(s);
            ADD_FAILURE() << k.msg;
        } catch (const Solicitacoes::Recusa& r) {
            EXPECT_EQ(r.mensagem(), QString::fromUtf8(k.msg));
        }
    }
    // The loop left s with an empty type from its last case, so it is made valid again before
    // Valida, which must now return without throwing.
    s.tipo = QStringLiteral("H");
    s.obs = QStringLiteral("123456789012345");
    Solicitacoes::Valida(s);
    const int editada = Solicitacoes::Grava(s);

    // Saved again with the technician cleared: a new software-support request in the call logger.
    Solicitacoes::Solicitacao semTecnico = s;
    // A different text tells the new request from the edited one when both are read back.
    semTecnico.obs = QStringLiteral("Sistema lento ao fechar o caixa");
    const Solicitacoes::Solicitacao nova = Solicitacoes::RegistraNoRemora(semTecnico, QDate(2026, 3, 2), QTime(9, 15));
    EXPECT_NE(nova.id, editada);
    const Solicitacoes::Solicitacao lida = Solicitacoes::Le(nova.id);
    // The new request does not keep what it was given: type H becomes S, and the employee is 15
    // instead of Ana.
    EXPECT_EQ(lida.tipo, QStringLiteral("S"));
    EXPECT_EQ(lida.idFuncionario, 15);
    EXPECT_EQ(lida.idTecnico, 0);
    EXPECT_EQ(lida.obs, QStringLiteral("Sistema lento ao fechar o caixa"));
    const QList<Agenda::Entrada> remora = Agenda::ListaRemora();
    // Stops here if the list is empty, because remora[0] below would be out of range.
    ASSERT_EQ(remora.size(), 1);
    // The new request gets an entry of its own, and that entry is what the call-logger column
    // lists.
    EXPECT_EQ(remora[0].idAgendamento, lida.idAgendamento);
    EXPECT_EQ(remora[0].statusAtendimento, QStringLiteral("P"));
    EXPECT_EQ(remora[0].clifor, QStringLiteral("LOJA A"));
    EXPECT_EQ(Solicitacoes::Le(editada).obs, QStringLiteral("123456789012345"));   // unchanged
}
