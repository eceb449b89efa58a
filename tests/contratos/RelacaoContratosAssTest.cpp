// "Relação de Contratos" of the technical-assistance contracts as its menu item opens it: the
// situation boxes choose normal, irregular or none, and the period option leaves out the customers
// with accounts due in it.
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "tests/contratos/Contratos.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

using A = Contratos::Assistencia;

// Three customers cover the cases: complete, complete with an account due in March, and irregular.
// One visit to the window prints four times with different boxes, and each print form's dataset is
// captured instead of being shown. Window handlers are queued before the action that opens the
// window, so the main script comes before the menu call and imprime before each print click.
TEST(RelacaoContratosAss, SituacaoEClientesSemContasNoPeriodo)
{
    Contratos c;
    const int normal = c.cliente(QStringLiteral("CONDOMINIO SOL"));
    c.assistencia(normal, A{.valor = "100.00"});
    const int comConta = c.cliente(QStringLiteral("EDIFICIO LUA"));
    c.assistencia(comConta, A{.valor = "80.00"});
    c.a.conta(comConta, QStringLiteral("R"), QStringLiteral("80.00"), QDate(2025, 3, 10));
    const int irregular = c.cliente(QStringLiteral("CASA SEM VALOR"));
    // No value is what makes this contract irregular.
    c.assistencia(irregular, A{.valor = nullptr});

    PrincipalTeste principal(c.a);
    auto& d = c.a.dialogos;
    // What the generic print received, in order.
    QList<QStringList> impressos;
    QStringList titulos;
    auto imprime = [&] {
        d.naJanela([&](QDialog& j) {
            // The cast is unchecked, so the next window to open has to be the print form.
            auto& p = static_cast<TformgeImpressao&>(j);
            QStringList nomes;
            for (p.Dados->First(); !p.Dados->Eof(); p.Dados->Next()) nomes << p.Dados->FieldByName(QStringLiteral("NOME_PRINCIPAL")).AsString().trimmed();
            impressos << nomes;
            titulos << p.Titulo;
            return 0;
        });
    };
    d.naJanela(Tela::roteiro([&](Tela& j) {
        imprime();
        j.clica(QStringLiteral("btnImprimir"));
        j.marca(QStringLiteral("chkIrregular"), false);
        imprime();
        j.clica(QStringLiteral("btnImprimir"));
        j.marca(QStringLiteral("chkNormal"), false);
        imprime();
        j.clica(QStringLiteral("btnImprimir"));
        // The irregular box stays unticked from here on, so the last print starts from the two
        // normal customers.
        j.marca(QStringLiteral("chkNormal"), true);
        j.marca(QStringLiteral("chkSemContas"), true);
        j.digita(QStringLiteral("edtDtInicial"), QStringLiteral("01/03/2025"));
        j.digita(QStringLiteral("edtDtFinal"), QStringLiteral("31/03/2025"));
        imprime();
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Assistência Técnica"), QStringLiteral("Relatório de Contratos")});
    // Nothing left in the queue means every expected window did open, the four prints included.
    EXPECT_EQ(d.respostasPendentes(), 0);
    ASSERT_EQ(impressos.size(), 4);
    EXPECT_EQ(impressos[0], (QStringList{"CASA SEM VALOR", "CONDOMINIO SOL", "EDIFICIO LUA"}));
    EXPECT_EQ(impressos[1], (QStringList{"CONDOMINIO SOL", "EDIFICIO LUA"}));
    // With both boxes off the print still opens, with no rows, rather than falling back to every
    // customer.
    EXPECT_EQ(impressos[2], QStringList{});
    // EDIFICIO LUA leaves because its account is due on 10/03, inside the period; CASA SEM VALOR
    // is absent because of its box.
    EXPECT_EQ(impressos[3], QStringList{"CONDOMINIO SOL"});
    EXPECT_EQ(titulos[3], QStringLiteral("RELACAO DE CONTRATOS QUE NAO POSSUEM CONTAS NO PERÍODO: 01/03/25 A 31/03/25"));
}
