#include "finance/RotinasCaixa.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <gtest/gtest.h>

// The cash module's key rules and the movement selection every cash writer starts from.
TEST(DadosCaixa, ChavesAcessoDoFuncionarioESelecaoDeMovimentos)
{
    AmbienteFinanceiro a;
    // A new account: its key from the counter and the register's defaults.
    DataSet* conta = a.cxa->cdsCaixa2;
    conta->setParametro(QStringLiteral("ID"), -1);
    conta->Open();
    const int proxima = a.sys.PegaCodigo(QStringLiteral("CODCAIXA"));
    conta->Append();
    conta->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("BANCO DO BRASIL"));
    conta->Post();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODCAIXA || CODTIPOCAIXA || DATAPADRAO || ATIVO || MOVIMENTOFINANCEIRO FROM CXA_CAIXA")),
              QString::number(proxima) + QStringLiteral("1MSS"));

    // Employee access: the account being edited and "S" when left empty.
    a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME) VALUES (7, 'ANA')"));
    DataSet* acesso = a.cxa->cdsCaixaFunc;
    acesso->setParametro(QStringLiteral("CODCAIXA"), proxima);
    acesso->Open();
    acesso->Append();
    acesso->FieldByName(QStringLiteral("ID_FUNCIONARIO")).SetValue(7);
    acesso->Post();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODCAIXA || ACESSOMOVCAIXA FROM CXA_CAIXA_FUNC WHERE ID_FUNCIONARIO = 7")),
              QString::number(proxima) + QStringLiteral("S"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT FUNC_LIBERADO || ACESSOMOVCAIXA FROM VW_CONTACAIXA WHERE CODCAIXA = ?"), {proxima}),
              QStringLiteral("7S"));

    // Discount rates take the bank the table is kept for.
    a.cxa->BancoJuros = 3;
    a.cxa->cdsJuros->Open();
    a.cxa->cdsJuros->Append();
    a.cxa->cdsJuros->FieldByName(QStringLiteral("DIASINICIAL")).SetValue(1);
    a.cxa->cdsJuros->Post();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODBANCO FROM CXA_JUROSDESCONTO")), QStringLiteral("3"));

    // A movement written through the dataset gets its key and the time in whole minutes; an edit
    // keeps both.
    AbreMovimentoCaixa(0, QStringLiteral("WHERE ID_CAIXAMOVIMENTO <=0"));
    DataSet* mov = a.cxa->cdsCaixaMovimento;
    EXPECT_TRUE(mov->IsEmpty());
    mov->Append();
    mov->FieldByName(QStringLiteral("CODCAIXA")).SetValue(proxima);
    mov->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("E"));
    mov->FieldByName(QStringLiteral("STATUS")).SetValue(QStringLiteral("C"));
    mov->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(Currency(10));
    mov->Post();
    const int id = int(mov->FieldByName(QStringLiteral("ID_CAIXAMOVIMENTO")).AsInteger());
    EXPECT_GT(id, 0);
    const QString hora = a.texto(QStringLiteral("SELECT HRMOVIMENTO FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id});
    EXPECT_EQ(a.valor(QStringLiteral("SELECT EXTRACT(SECOND FROM HRMOVIMENTO) FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id})
                  .toDouble(),
              0.0);

    AbreMovimentoCaixa(id, QStringLiteral("WHERE ID_CAIXAMOVIMENTO = :ID"));
    ASSERT_EQ(mov->RecordCount(), 1);
    mov->Edit();
    mov->FieldByName(QStringLiteral("HISTORICO")).SetValue(QStringLiteral("AJUSTE"));
    mov->Post();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT HRMOVIMENTO FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id}), hora);
    EXPECT_EQ(a.cxa->cdsCaixaMovimento->SQL().split(QLatin1Char('\n')).value(TdmCXA::LinhaFiltro),
              QStringLiteral("WHERE ID_CAIXAMOVIMENTO = :ID"));

    EXPECT_TRUE(EspecieACompensar(3));
    EXPECT_TRUE(EspecieACompensar(4));
    EXPECT_FALSE(EspecieACompensar(1));
    EXPECT_FALSE(EspecieACompensar(0));
}
