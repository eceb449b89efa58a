/*
 * Drives the cash account list through its real window and then checks the result in the database.
 * Window scripts and dialog answers are registered before the action that opens the window or asks
 * the question, so the outer script runs only when Abre is called near the end. Inside it, the
 * script for the new account's window is set just before Incluir is clicked. The final queries run
 * once the list has closed.
 */
#include "finance/CadastrosFinanceiros.h"
#include "framework/ServicosCliFor.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

// "Caixa > Conta\Caixa": the account list, its account window, employees, rates and deletion.
TEST(CadastroContaCaixa, JanelaDaContaFuncionariosJurosEExclusao)
{
    AmbienteFinanceiro a;
    const int cli = a.cliente(QStringLiteral("TITULAR S.A."));
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (7, 'BANCO SETE', '707')"));
    const int velho = a.caixa(QStringLiteral("VELHO"));
    // Marked inactive so that the list's opening view must leave it out: LOJA appears alone there,
    // and VELHO alone under "Inativo".
    a.executa(QStringLiteral("UPDATE CXA_CAIXA SET ATIVO = 'N' WHERE CODCAIXA = ?"), {velho});
    const int loja = a.caixa(QStringLiteral("LOJA"));
    a.criaPerfil(1, QStringLiteral("CAIXA"));
    const int func = a.criaUsuario(QStringLiteral("LUCIA"), QString(), 1);
    a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, ?)"), {loja, func});
    // Stands in for the customer search: a name starting with TIT gives the holder's key, anything
    // else gives 0. The registration is static and would outlive this test, hence the empty one
    // after the window closes.
    ServicosCliFor::Registra({[cli](const QString& nome, const QString&) { return nome.startsWith(QStringLiteral("TIT")) ? cli : 0; }, {}, {}, {}});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.coluna("dbgCadastro", "Conta/Caixa"), QStringList{QStringLiteral("LOJA")});
        t.escolhe("cbFiltrar", QStringLiteral("Inativo"));
        EXPECT_EQ(t.coluna("dbgCadastro", "Conta/Caixa"), QStringList{QStringLiteral("VELHO")});
        t.escolhe("cbFiltrar", QStringLiteral("Ativo"));

        // Tx.Juros of an account without bank is refused.
        t.clica("btnJuros");
        // A new bank account: by due date, a bank and its holder found by name.
        a.dialogos.naJanela(Tela::roteiro([](Tela& c) {
            c.digita("eNome", QStringLiteral("banco sete"));
            c.escolhe("cbTipo", QStringLiteral("BANCO"));
            c.escolhe("cbDataPadrao", QStringLiteral("Dt.Vencto"));
            c.escolhe("cbBanco", QStringLiteral("BANCO SETE"));
            c.digita("eCliFor", QStringLiteral("TIT"));
            // Leaving the field is what runs the name search, turning TIT into the full name.
            c.tecla(Qt::Key_Tab);
            EXPECT_EQ(c.texto("eCliFor"), QStringLiteral("TITULAR S.A."));
            c.clica("Salvar");
        }));
        t.clica("btnIncluir");
        EXPECT_EQ(t.coluna("dbgCadastro", "Conta/Caixa"), (QStringList{QStringLiteral("BANCO SETE"), QStringLiteral("LOJA")}));
        EXPECT_EQ(t.celula("dbgCadastro", 0, "Dt.Padrão"), QStringLiteral("Dt.Vencto"));

        // Deleting LOJA takes its employee access with it.
        t.clicaCelula("dbgCadastro", 1, "Conta/Caixa");
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica("btnExcluir");
        EXPECT_EQ(t.coluna("dbgCadastro", "Conta/Caixa"), QStringList{QStringLiteral("BANCO SETE")});
        t.tecla(Qt::Key_Escape);
    }));
    EXPECT_TRUE(CadastrosFinanceiros::Abre(QStringLiteral("actCadCaixaExecute")));
    ServicosCliFor::Registra({});
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Este caixa não esta vinculado com um banco, verifique o cadastro do caixa o campo banco!")));
    // One string checks five columns: type 2 for BANCO, V for Dt.Vencto, bank 7, then S and S,
    // which the script never entered.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODTIPOCAIXA || DATAPADRAO || CODBANCO || ATIVO || MOVIMENTOFINANCEIRO FROM CXA_CAIXA WHERE ID_CLIFOR = ?"),
                      {cli}),
              QStringLiteral("2V7SS"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXA_FUNC")).toInt(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXA WHERE CODCAIXA = ?"), {loja}).toInt(), 0);
}
