// The request list's search, on the real engine: by state, by words of the description, with an
// exclusion, by RAT number (every state), and the list opened empty from the menu.
#include "tests/contratos/Contratos.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/support/Solicitacoes.h"

#include <gtest/gtest.h>

using namespace Solicitacoes;

// Seven requests are saved through Grava, then a table of searches runs through Pesquisa and the
// returned ids are compared, order included. The requests differ only in text, state and
// appointment number, so each case isolates one filter. The preventive text is checked last,
// because its final check relies on the five pending requests already stored.
TEST(PesquisaSolicitacoes, EstadoTermosExclusaoENumeroDoRat)
{
    Contratos c;
    const int cliente = c.cliente(QStringLiteral("LOJA A"));
    c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (501, 'ANA LIMA', 'ANA')"));
    // Saves one request and returns its id as text, ready to be used in the expected lists.
    auto pedido = [&](const QString& obs, const QString& situacao, int agendamento) {
        Solicitacao s = Nova(QStringLiteral("S"), QDate(2026, 3, 2), QTime(8, 0));
        s.idCliFor = cliente;
        s.idFuncionario = 501;
        s.solicitante = QStringLiteral("MARIA");
        s.obs = obs;
        s.situacao = situacao;
        s.idAgendamento = agendamento;
        return QString::number(Grava(s));
    };
    // This request, the rejected one and the excluded one share number 12 in three different
    // states, which is what the RAT search needs to show that it ignores the state.
    const QString rede = pedido(QStringLiteral("REDE CAIU NO CAIXA"), QStringLiteral("P"), 12);
    const QString impressora = pedido(QStringLiteral("IMPRESSORA SEM PAPEL"), QStringLiteral("P"), 0);
    const QString ambos = pedido(QStringLiteral("REDE E IMPRESSORA"), QStringLiteral("P"), 0);
    const QString teste = pedido(QStringLiteral("TESTE DE REDE"), QStringLiteral("P"), 0);
    const QString rejeitada = pedido(QStringLiteral("REDE LENTA"), QStringLiteral("R"), 12);
    const QString excluida = pedido(QStringLiteral("REDE OUTRA"), QStringLiteral("E"), 12);
    // The apostrophe shows that typed text reaches the query without ending an SQL string early.
    const QString quote = pedido(QStringLiteral("D'AGUA NO TECLADO"), QStringLiteral("P"), 0);

    // Keeps the order of the search result, so the cases also fix the order of the rows.
    auto ids = [](const QList<Linha>& l) {
        QStringList r;
        for (const Linha& x : l) r << QString::number(x.id);
        return r;
    };
    struct Caso {
        Busca b;
        QStringList esperado;
    };
    const Solicitacoes::Campo obs = Solicitacoes::Campo::Solicitacao;
    // A default search returns the five pending requests, leaving out R and E. Any-term accepts
    // either word, all-terms needs both, and the exclusion drops TESTE DE REDE from the matches
    // for REDE. RAT number 12 returns its three requests whatever their state; a text that is no
    // number, such as abc, leaves only the state filter, here R. Every request is dated 2 March,
    // so a period of 3 March alone finds none.
    for (const Caso& k : {Caso{Busca{.agendamento = -1}, {}},
                          Caso{Busca{}, {rede, impressora, ambos, teste, quote}},
                          Caso{Busca{.campo = obs, .criterio = Criterio::QualquerTermo, .texto = QStringLiteral("REDE IMPRESSORA")},
                               {rede, impressora, ambos, teste}},
                          Caso{Busca{.campo = obs, .criterio = Criterio::TodosOsTermos, .texto = QStringLiteral("REDE IMPRESSORA")}, {ambos}},
                          Caso{Busca{.campo = obs, .criterio = Criterio::Contenha, .texto = QStringLiteral("REDE"),
                                     .exclusao = QStringLiteral("TESTE")},
                               {rede, ambos}},
                          Caso{Busca{.campo = obs, .criterio = Criterio::ComeceCom, .texto = QStringLiteral("D'AGUA")}, {quote}},
                          Caso{Busca{.campo = Solicitacoes::Campo::NumeroRat, .criterio = Criterio::IgualA, .texto = QStringLiteral("12")},
                               {rede, rejeitada, excluida}},
                          Caso{Busca{.estado = QStringLiteral("R"), .campo = Solicitacoes::Campo::NumeroRat, .texto = QStringLiteral("abc")}, {rejeitada}},
                          Caso{Busca{.periodo = Periodo::Solicitacao, .de = QDate(2026, 3, 3), .ate = QDate(2026, 3, 3)}, {}}})
        EXPECT_EQ(ids(Pesquisa(k.b)), k.esperado) << k.b.texto.toStdString();

    EXPECT_EQ(TextoPreventiva(), QString());
    GravaTextoPreventiva(QStringLiteral("Limpar os coolers"));
    // The second save replaces the first text instead of adding to it, and the line break inside
    // it must survive.
    GravaTextoPreventiva(QStringLiteral("Limpar os coolers\r\nConferir o backup"));
    EXPECT_EQ(TextoPreventiva(), QStringLiteral("Limpar os coolers\r\nConferir o backup"));
    // The count is the same as before the text was saved, so storing it added no request to the
    // list.
    EXPECT_EQ(ids(Pesquisa(Busca{})).size(), 5);   // row 0 is never listed
}
