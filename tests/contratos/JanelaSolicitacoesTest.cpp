// The request list as its menu item opens it: empty at first, the pending requests on the next
// search, a search by RAT number, and the service report of the current row's entry previewed.
#include "platform/report/SaidaGravada.h"
#include "tests/contratos/Contratos.h"
#include "tests/support/Tela.h"
#include "verticals/support/Agenda.h"
#include "verticals/support/Solicitacoes.h"

#include <gtest/gtest.h>

TEST(JanelaSolicitacoes, ListaPesquisaEImprimeORat)
{
    Contratos c;
    const int cliente = c.cliente(QStringLiteral("LOJA A"));
    c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (501, 'BETO SILVA', 'BETO')"));
    const int entrada = Agenda::GravaExtra({.tipo = Agenda::Extra::Demonstrar, .idTecnico = 501, .data = QDate(2026, 3, 2)}, QDate(2026, 3, 2),
                                           QTime(8, 0));
    for (const char* obs : {"Impressora fiscal sem papel", "Backup não roda desde ontem"}) {
        Solicitacoes::Solicitacao s = Solicitacoes::Nova(QStringLiteral("S"), QDate(2026, 3, 2), QTime(8, 0));
        s.idCliFor = cliente;
        s.idFuncionario = 501;
        s.idTecnico = 501;
        s.idAgendamento = entrada;
        s.solicitante = QStringLiteral("MARIA");
        s.obs = QString::fromUtf8(obs);
        Solicitacoes::Grava(s);
    }
    SaidaGravada saida;
    PrincipalTeste principal(c.a);
    auto& d = c.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.linhas(QStringLiteral("dbgSolicitacao")), 0);
        j.clica(QStringLiteral("btnPesquisar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgSolicitacao"), QStringLiteral("Cliente")),
                  (QStringList{QStringLiteral("LOJA A"), QStringLiteral("LOJA A")}));
        EXPECT_EQ(j.texto(QStringLiteral("mmSolicitacao")), QStringLiteral("Impressora fiscal sem papel"));
        j.escolhe(QStringLiteral("cbCampo"), QStringLiteral("NÚMERO DO RAT"));
        EXPECT_FALSE(j.visivel(QStringLiteral("rbPendente")));
        j.digita(QStringLiteral("eTexto"), QString::number(entrada));
        j.tecla(Qt::Key_Return);
        EXPECT_EQ(j.linhas(QStringLiteral("dbgSolicitacao")), 2);
        d.escolhe(3).escolhe(2);
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Software"), QStringLiteral("Solicitações")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(saida.previas[0].paginas.size(), 1u);
}
