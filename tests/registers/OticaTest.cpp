#include "registers/otica/formOticaRelReceita.h"
#include "tests/registers/AmbienteClientes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(Otica, PeriodoEMedicoNaListaDeReceitas)
{
    AmbienteClientes a;
    const int id = a.criaCliFor(QStringLiteral("CLIENTE DA OTICA"));
    auto receita = [&](int cod, const QDate& d, const QString& medico) {
        executaSql(a.db(), QStringLiteral("INSERT INTO OTC_RECEITA (CODRECEITA, ID_CLIFOR, DTRECEITA, DTVENCIMENTO, MEDICO) VALUES (?, ?, ?, ?, ?)"),
                   {cod, id, d, d.addYears(1), medico});
    };
    receita(1, QDate(2025, 2, 1), QStringLiteral("DR. CARLOS SOUZA"));
    receita(2, QDate(2025, 2, 28), QStringLiteral("CARLOS O'NEIL"));
    receita(3, QDate(2025, 3, 1), QStringLiteral("CARLOS LIMA"));
    TformOticaRelReceita janela;
    janela.edtDataInicial->setDate(QDate(2025, 2, 1));
    janela.edtDataFinal->setDate(QDate(2025, 2, 28));
    EXPECT_EQ(janela.Titulo(), QStringLiteral("RELACAO DE RECEITAS - Data da Receita: 02/01/2025 A 02/28/2025"));

    auto medicos = [&](int modo, const QString& texto) {
        janela.cbModoMedico->setCurrentIndex(modo);
        janela.edtMedico->setText(texto);
        DataSet ds(dmSYS->SQLConn, QString());
        ds.setConsulta(janela.MontaConsulta());
        ds.Open();
        QStringList l;
        for (ds.First(); !ds.Eof(); ds.Next()) l << ds.FieldByName(QStringLiteral("MEDICO")).AsString();
        return l;
    };
    EXPECT_EQ(medicos(0, QString()), (QStringList{"DR. CARLOS SOUZA", "CARLOS O'NEIL"}));   // both ends of the period
    EXPECT_EQ(medicos(0, QStringLiteral("CARLOS")), (QStringList{"DR. CARLOS SOUZA", "CARLOS O'NEIL"}));
    EXPECT_EQ(medicos(2, QStringLiteral("CARLOS")), (QStringList{"CARLOS O'NEIL"}));
    EXPECT_EQ(medicos(1, QStringLiteral("CARLOS O'NEIL")), (QStringList{"CARLOS O'NEIL"}));
    // By due date the same period finds nothing.
    janela.cbFiltrarPor->setCurrentIndex(1);
    EXPECT_TRUE(medicos(0, QString()).isEmpty());
}
