// Customers by clothing size: the detailed list's filters and the summary, from the menu.
#include "framework/formPrincipal.h"
#include "registers/confeccao/formCliforRelManequim.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/Tela.h"

#include <QComboBox>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Runs the query and gives one "NOME/DEPENDENTE" text per row, in the query's own order. A
// customer's own row has nothing after the slash, which tells it from the rows of the dependants.
QStringList linhas(const ConsultaSql& c)
{
    DataSet ds(dmSYS->SQLConn, QString());
    ds.setConsulta(c);
    ds.Open();
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next())
        l << ds.FieldByName(QStringLiteral("NOME")).AsString() + QLatin1Char('/') + ds.FieldByName(QStringLiteral("DEPENDENTE")).AsString();
    return l;
}

} // namespace

TEST(RelManequim, FiltrosDoDetalhadoEResumoPeloMenu)
{
    AmbienteClientes a;
    const int ana = a.criaCliFor(QStringLiteral("ANA"));
    const int bia = a.criaCliFor(QStringLiteral("BIA"));
    // Has no row in CNF_CLIFORCONFECCAO, so this customer must stay out of the lists.
    a.criaCliFor(QStringLiteral("SEM TAMANHO"));
    executaSql(a.db(), QStringLiteral("INSERT INTO CNF_CLIFORCONFECCAO (ID_CLIFOR, MANEQUIM, MANEQUIM2, SAPATO) VALUES (?, 38, 'M', 36)"), {ana});
    executaSql(a.db(), QStringLiteral("INSERT INTO CNF_CLIFORCONFECCAO (ID_CLIFOR, MANEQUIM, MANEQUIM2, SAPATO) VALUES (?, 44, 'G', 39)"), {bia});
    executaSql(a.db(), QStringLiteral("INSERT INTO CNF_PARENTESCO (CODPARENTESCO, NOME) VALUES (1, 'FILHO')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO CNF_DEPENDENTE (CODDEPENDENTE, ID_CLIFOR, NOME, CODPARENTESCO, MANEQUIM, SAPATO) VALUES (1, ?, 'TIAGO', 1, 8, 28)"),
               {ana});
    TformCliforRelManequim j;
    // Nothing in the boxes lists the whole view: each customer with a size, then the dependants.
    EXPECT_EQ(linhas(j.MontaConsulta()), (QStringList{"ANA/", "ANA/TIAGO", "BIA/"}));
    // Zero or an empty text leaves a box out of the filter, so a range may be open at either end.
    // From 40 up only Bia's 44 fits; up to 40, Ana's 38 and Tiago's 8. Shoes from 30 to 38 keep
    // Ana's 36 and drop Tiago's 28 and Bia's 39.
    const struct {
        int t1, t2, s1, s2;
        const char* letra;
        QStringList esperado;
    } casos[] = {{40, 0, 0, 0, "", {"BIA/"}},
                 {0, 40, 0, 0, "", {"ANA/", "ANA/TIAGO"}},
                 {0, 0, 30, 38, "", {"ANA/"}},
                 {0, 0, 0, 0, "G", {"BIA/"}}};
    // The cases share one window, so each sets all five boxes; a box left out would keep the value
    // of the case before.
    for (const auto& c : casos) {
        j.edtTamanhoInicial->setValue(c.t1);
        j.edtTamanhoFinal->setValue(c.t2);
        j.edtSapatoInicial->setValue(c.s1);
        j.edtSapatoFinal->setValue(c.s2);
        j.cbTamanho2->setCurrentText(QLatin1String(c.letra));
        EXPECT_EQ(linhas(j.MontaConsulta()), c.esperado) << c.t1 << c.t2 << c.s1 << c.s2 << c.letra;
    }

    PrincipalTeste principal(a.amb);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("rbResumo"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("cbTamanho2")));
        // The script for the print window has to be queued before the click on Imprimir below,
        // which opens that window while this outer script is still running.
        a.amb.dialogos.naJanela(Tela::roteiro([](Tela& imp) {
            imp.clica(QStringLiteral("Fechar"));
        }));
        t.clica(QStringLiteral("Imprimir"));
        t.clica(QStringLiteral("Fechar"));
    }));
    principal.menu({QStringLiteral("Clientes"), QStringLiteral("Relação por Manequim")});
    // Index 1 is the second window opened, after the report's own. value() gives an empty text
    // when there was no second window, so the check fails without reading past the list.
    EXPECT_EQ(a.amb.dialogos.janelas().value(1), QStringLiteral("formgeImpressao"));
    // The sort uses TAMANHO as the view gives it, while T is trimmed for comparison. This matters
    // for the order: as trimmed text "38" would come before "8", but the rows below have 8 first.
    DataSet resumo(dmSYS->SQLConn, QStringLiteral("SELECT TIPO, TRIM(TAMANHO) AS T, QT_CLIENTE FROM VW_CLIFOR_MANEQUIM_RESUMO ORDER BY TIPO, TAMANHO"));
    resumo.Open();
    QStringList r;
    for (resumo.First(); !resumo.Eof(); resumo.Next())
        r << resumo.FieldByName(QStringLiteral("TIPO")).AsString().trimmed() + QLatin1Char(' ') + resumo.FieldByName(QStringLiteral("T")).AsString() +
                 QLatin1Char('=') + resumo.FieldByName(QStringLiteral("QT_CLIENTE")).AsString();
    // Tiago's sizes, 8 and 28, count as well, so QT_CLIENTE takes in the dependants. The letter
    // sizes come under a kind of their own, "MANEQUIM 2".
    EXPECT_EQ(r, (QStringList{"MANEQUIM 8=1", "MANEQUIM 38=1", "MANEQUIM 44=1", "MANEQUIM 2 G=1", "MANEQUIM 2 M=1", "SAPATO 28=1", "SAPATO 36=1",
                              "SAPATO 39=1"}));
}
