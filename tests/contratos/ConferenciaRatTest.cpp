// "Conferência RAT" as its menu item opens it: a concluded entry is checked and unchecked by a
// double click, and notifications against its technician start with their kind (the report's
// number after it, none for "Outros").
#include "framework/dmSYS.h"
#include "tests/contratos/Contratos.h"
#include "tests/support/Tela.h"
#include "verticals/support/Agenda.h"

#include <gtest/gtest.h>

TEST(ConferenciaRat, ConfereDesconfereENotificaOTecnico)
{
    Contratos c;
    c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (501, 'ANA LIMA', 'ANA')"));
    // The server's date, because the search below is run without typing a period, and the entry
    // has to fall within what the window looks for by itself.
    const QDate hoje = DataServidor();
    const int e = Agenda::GravaExtra({.tipo = Agenda::Extra::Demonstrar, .idTecnico = 501, .data = hoje, .texto = QStringLiteral("LOJA A")}, hoje,
                                     QTime(8, 0));
    // The window lists concluded entries, so the demonstration is attended first.
    Agenda::Atende(e, QStringLiteral("V"), hoje, QTime(10, 0), QString());

    PrincipalTeste principal(c.a);
    auto& d = c.a.dialogos;
    QStringList conferidos;
    // Handed over before the menu opens the window. What the script collects is compared after it
    // has closed.
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.clica(QStringLiteral("btnPesquisar"));
        ASSERT_EQ(j.coluna(QStringLiteral("dbgConferencia"), QStringLiteral("DETALHE")), QStringList{QStringLiteral("Demonstração: LOJA A")});
        // The first double click checks the entry (C) and the second unchecks it (N).
        for (int i = 0; i < 2; ++i) {
            j.clicaCelula(QStringLiteral("dbgConferencia"), 0, QStringLiteral("DETALHE"), 2);
            conferidos << j.celula(QStringLiteral("dbgConferencia"), 0, QStringLiteral("CONF"));
        }
        // Kind 1 is written with the report's number and kind 4 without. The answer and the script
        // are both queued before the button that asks for them.
        for (const int tipo : {1, 4}) {
            d.escolhe(tipo);
            d.naJanela(Tela::roteiro([&](Tela& p) {
                EXPECT_EQ(p.texto(QStringLiteral("cbTecnico")), QStringLiteral("ANA"));
                p.digita(QStringLiteral("edtDetalhamento"), QStringLiteral("FALTOU ASSINATURA"), false);
                p.clica(QStringLiteral("btnConfirma"));
            }));
            j.clica(QStringLiteral("btnNotificacao"));
        }
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Software"), QStringLiteral("Conferência RAT")});
    // An answer left over would mean that a question never appeared.
    EXPECT_EQ(d.respostasPendentes(), 0);
    EXPECT_EQ(conferidos, (QStringList{QStringLiteral("C"), QStringLiteral("N")}));
    // The inner query sorts by id, so LIST joins the notifications in the order they were made,
    // and it leaves out the demonstration, which has no NOTIFICACAO. With e = 12 the first would
    // start "* S/RAT: 000012-".
    EXPECT_EQ(c.texto(QStringLiteral("SELECT LIST(DETALHAMENTO || '|' || NOTIFICACAO || '|' || ID_TECNICO || '|' || STATUS, ';') FROM "
                                     "(SELECT * FROM SFT_AGENDA WHERE NOTIFICACAO IS NOT NULL ORDER BY ID_AGENDAMENTO)")),
              QStringLiteral("* S/RAT: %1-FALTOU ASSINATURA|N|501|P;* FALTOU ASSINATURA|N|501|P").arg(e, 6, 10, QLatin1Char('0')));
}
