// The dairy's windows as the "Laticínio" menu opens them: the day's collection typed by supplier
// number, the period closed, its detail adjusted and ended into payables.
#include "tests/oficina/Laticinios.h"
#include "tests/support/Tela.h"
#include "verticals/dairy/Laticinio.h"

#include <QDateEdit>
#include <gtest/gtest.h>

// Enters a day's collection the way a typist does: number, Return, quantity, save. The script runs
// when the menu call opens the window, and the last query checks the table itself, so a refused
// entry that had still been stored would show.
TEST(JanelasLaticinio, ColetaPelaMatriculaUmaVezPorDia)
{
    Laticinios l;
    l.fornecedor(QStringLiteral("JOAO DA SILVA"), 42, "2.10");
    l.fornecedor(QStringLiteral("MARIA SOUZA"), 7, "2.30");
    PrincipalTeste principal(l.a);
    auto& d = l.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.widget<QDateEdit>(QStringLiteral("dtDia"))->setDate(QDate(2025, 1, 2));
        // No supplier has this number. Return is what triggers the search, so the message comes
        // before any quantity is typed.
        j.digita(QStringLiteral("eMatricula"), QStringLiteral("77"));
        j.tecla(Qt::Key_Return);
        EXPECT_EQ(d.textos().last(), QStringLiteral("Fornecedor não encontrado!!!"));
        j.digita(QStringLiteral("eMatricula"), QStringLiteral("42"));
        j.tecla(Qt::Key_Return);
        EXPECT_EQ(j.texto(QStringLiteral("cbFornecedor")), QStringLiteral("JOAO DA SILVA"));
        j.digita(QStringLiteral("eQtde"), QStringLiteral("150,50"));
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgColeta"), QStringLiteral("Fornecedor")), QStringList{QStringLiteral("JOAO DA SILVA")});
        EXPECT_EQ(j.coluna(QStringLiteral("dbgColeta"), QStringLiteral("Quantidade")), QStringList{QStringLiteral("150,50")});
        // After a save the focus returns to the supplier number, so that the next supplier can be
        // typed without the mouse.
        EXPECT_EQ(j.focado(), QStringLiteral("eMatricula"));
        // The same supplier again on that day: refused, nothing stored.
        j.digita(QStringLiteral("eMatricula"), QStringLiteral("42"));
        j.tecla(Qt::Key_Return);
        j.digita(QStringLiteral("eQtde"), QStringLiteral("10"));
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Fornecedor já lançado!!!"));
        // Changing the row is allowed.
        j.clica(QStringLiteral("btnLimpar"));
        // The double click loads the stored row into the fields. Saving then updates that row, so
        // the rule of one entry per supplier and day does not refuse it.
        j.clicaCelula(QStringLiteral("dbgColeta"), 0, QStringLiteral("Fornecedor"), 2);
        EXPECT_EQ(j.texto(QStringLiteral("eQtde")), QStringLiteral("150,50"));
        j.digita(QStringLiteral("eQtde"), QStringLiteral("160"));
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgColeta"), QStringLiteral("Quantidade")), QStringList{QStringLiteral("160,00")});
        j.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Laticínio"), QStringLiteral("Coleta de Leite")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    // A single value proves both points: the refused 10 was not stored, and the change replaced
    // 150.50 instead of adding a row.
    EXPECT_EQ(l.texto(QStringLiteral("SELECT LIST(QUANTIDADE) FROM LAT_FORNECIMENTO")), QStringLiteral("160.00"));
}

// Follows one closing from creation to payables. The figures chain: 100.00 + 150.50 + 120.00 =
// 370.50 litres, at 2.10 a litre gives 778.05, and the adjustments made in the detail turn that
// into the amount of the single payable.
TEST(JanelasLaticinio, FechamentoDetalheEEncerramentoPeloMenu)
{
    Laticinios l;
    const int joao = l.fornecedor(QStringLiteral("JOAO DA SILVA"), 42, "2.10");
    l.entrega(joao, QDate(2025, 1, 1), "100.00");
    l.entrega(joao, QDate(2025, 1, 2), "150.50");
    l.entrega(joao, QDate(2025, 1, 3), "120.00");
    PrincipalTeste principal(l.a);
    auto& d = l.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_FALSE(j.visivel(QStringLiteral("gbFecharPeriodo")));
        j.clica(QStringLiteral("btnNovo"));
        j.widget<QDateEdit>(QStringLiteral("dtInicial"))->setDate(QDate(2025, 1, 1));
        j.widget<QDateEdit>(QStringLiteral("dtFinal"))->setDate(QDate(2025, 1, 31));
        // The route is left blank, so confirming asks whether to go on without that filter. The
        // answer has to be queued before the click.
        d.responde(Dialogos::Resposta::Sim);   // every route
        j.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Se deixar a categoria(rota) em branco todos serão filtrados!\n\nProsseguir sem filtrar por categoria(rota)?"));
        EXPECT_FALSE(j.visivel(QStringLiteral("gbFecharPeriodo")));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgFechamento"), QStringLiteral("Total Litros")), QStringList{QStringLiteral("370,50")});
        EXPECT_EQ(j.coluna(QStringLiteral("dbgFechamento"), QStringLiteral("Valor Total")), QStringList{QStringLiteral("778,05")});
        EXPECT_EQ(j.coluna(QStringLiteral("dbgFechamento"), QStringLiteral("Status")), QStringList{QStringLiteral("PENDENTE")});
        // The same period again is refused.
        j.clica(QStringLiteral("btnNovo"));
        // The question about routes comes again before the period is checked, so the second
        // attempt needs its own answer.
        d.responde(Dialogos::Resposta::Sim);
        j.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("O período coincide com o fechamento de 01/01/2025 a 31/01/2025: as coletas desses dias já foram fechadas."));
        // The refusal leaves the new entry open; it is abandoned here, and the one row left shows
        // that nothing was added.
        j.clica(QStringLiteral("btnCancela"));
        EXPECT_EQ(j.linhas(QStringLiteral("dbgFechamento")), 1);

        // Script of the detail window, queued here but run by the click on the detail button
        // below. It works on the closing that is current in the list.
        d.naJanela(Tela::roteiro([&](Tela& det) {
            EXPECT_EQ(det.coluna(QStringLiteral("dbgDetalhe"), QStringLiteral("Nome do Fornecedor")), QStringList{QStringLiteral("JOAO DA SILVA")});
            // The day grid has a row for each day of the period, with or without milk, so January
            // gives 31 and row 1 is the 2nd.
            EXPECT_EQ(det.linhas(QStringLiteral("dbgDias")), 31);
            EXPECT_EQ(det.celula(QStringLiteral("dbgDias"), 1, QStringLiteral("Litros")), QStringLiteral("150,50"));
            det.clica(QStringLiteral("btnAlterar"));
            det.digita(QStringLiteral("edtFrete"), QStringLiteral("10"));
            det.digita(QStringLiteral("edtDesconto"), QStringLiteral("5"));
            det.clica(QStringLiteral("btnConfirmaAlteracao"));
            // Freight and discount are both taken off: 778,05 - 10 - 5 = 763,05.
            EXPECT_EQ(det.celula(QStringLiteral("dbgDetalhe"), 0, QStringLiteral("Vl.Líquido")), QStringLiteral("763,05"));
            det.clica(QStringLiteral("btnEncerramento"));
            det.widget<QDateEdit>(QStringLiteral("dtVencto"))->setDate(QDate(2025, 2, 10));
            det.clica(QStringLiteral("btnConfirmaEncerramento"));
            EXPECT_EQ(d.textos().last(), QStringLiteral("Contas geradas com sucesso!"));
            // The account number is the supplier's number padded to five digits, then the month
            // and year of the closed period, 01 and 25, and not those of the February due date.
            EXPECT_EQ(det.celula(QStringLiteral("dbgDetalhe"), 0, QStringLiteral("Nº Conta")), QStringLiteral("00042-0125"));
            // Ending a second time is refused, so the payables cannot be generated twice.
            det.clica(QStringLiteral("btnEncerramento"));
            EXPECT_EQ(d.textos().last(), QStringLiteral("Fechamento já encerrado!"));
            det.clica(QStringLiteral("btnFechar"));
        }));
        j.clica(QStringLiteral("btnDetalhamento"));
        // The list behind is refreshed when the detail closes. An ended closing can no longer be
        // deleted either, and the refusal comes without a confirmation, hence no queued answer.
        EXPECT_EQ(j.coluna(QStringLiteral("dbgFechamento"), QStringLiteral("Status")), QStringList{QStringLiteral("ENCERRADO")});
        j.clica(QStringLiteral("btnExcluir"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Fechamento já encerrado!"));
        j.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Laticínio"), QStringLiteral("Fechamento")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    EXPECT_EQ(l.texto(QStringLiteral("SELECT LIST(VALOR) FROM CNT_CONTA")), QStringLiteral("763.05"));
}

// Links two parts of the program: the supplier last shown in the closing's detail is the one the
// cash book proposes to pay when a new entry is opened in the LAT cash account. The first window
// is opened and closed just to set that supplier.
TEST(JanelasLaticinio, LivroCaixaPagaOFornecedorDoDetalheNaContaLAT)
{
    Laticinios l;
    const int joao = l.fornecedor(QStringLiteral("JOAO DA SILVA"), 42, "2.10");
    // This name sorts before the other supplier's, so it takes row 0 of the detail. Choosing row 1
    // below then proves that the proposal follows the selection and not simply the first row.
    l.fornecedor(QStringLiteral("ANTONIO PRIMEIRO"), 5, "2.00");
    l.entrega(joao, QDate(2025, 1, 1), "100.00");
    const int fechamento = Laticinio::NovoFechamento(QDate(2025, 1, 1), QDate(2025, 1, 31), 0);
    // He delivered nothing in the period, so his detail row is written by hand. It is worth 10 x 2
    // = 20, far from the 210 expected later, so a mix-up of the suppliers would show.
    l.a.executa(QStringLiteral("INSERT INTO LAT_FECHAMENTODETALHE (ID_FECHAMENTO, ID_CLIFOR, TOTLITROS, PRUNIT, DESCONTO, FRETE) "
                               "SELECT ?, ID_CLIFOR, 10, 2, 0, 0 FROM CLF_LATICINIO WHERE MATRICULA = 5"),
                {fechamento});
    l.a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (7, 'DINHEIRO LEITE', 1)"));
    l.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (?, 'COMPRA DE LEITE', 'D', 'A')"),
                {Laticinios::Plano});
    // Points the dairy's payment form at the one just created. The cash entry is expected to come
    // up with it already chosen.
    l.a.parametro(QStringLiteral("LT_FORMAPGTO"), QStringLiteral("7"));
    const int lat = l.a.caixa(QStringLiteral("LAT"));
    l.a.criaPerfil(1, QStringLiteral("CAIXA"));
    const int lucia = l.a.criaUsuario(QStringLiteral("LUCIA"), QStringLiteral("4321"), 1);
    // The cash book is opened as a real user: the session holds the user and profile, the profile
    // is given the menu right, and the user is linked to the cash account.
    sessao().CodPerfil = 1;
    sessao().IdUsuario = lucia;
    l.a.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa"), 2);
    l.a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, ?)"), {lat, lucia});
    auto& d = l.a.dialogos;
    {
        // The detail shows João's row (the second by name) last.
        PrincipalTeste p(l.a);
        d.naJanela(Tela::roteiro([&](Tela& j) {
            d.naJanela(Tela::roteiro([&](Tela& det) {
                // The row left current when the detail closes is the one remembered. It outlives
                // both this window and the main window, which is destroyed at the end of the
                // block.
                det.clicaCelula(QStringLiteral("dbgDetalhe"), 1, QStringLiteral("Nome do Fornecedor"));
                det.clica(QStringLiteral("btnFechar"));
            }));
            j.clica(QStringLiteral("btnDetalhamento"));
            j.tecla(Qt::Key_Escape);
        }));
        p.menu({QStringLiteral("Laticínio"), QStringLiteral("Fechamento")});
    }
    PrincipalTeste p(l.a);
    // The password is asked for before the cash book opens, so it is queued ahead of the window's
    // script.
    d.digita(QStringLiteral("4321"));
    d.naJanela(Tela::roteiro([&](Tela& livro) {
        // The answer and the entry window's script are both set up before the new-entry click
        // below, which needs them while it is being handled.
        d.responde(Dialogos::Resposta::Nao);   // no sequential code
        d.naJanela(Tela::roteiro([&](Tela& lanc) {
            // The supplier's amount from the closing: 100 litres at 2,10.
            EXPECT_EQ(lanc.texto(QStringLiteral("eValor")), QStringLiteral("210,00"));
            EXPECT_EQ(lanc.texto(QStringLiteral("eHistorico")), QStringLiteral("PG.JOAO DA SILVA"));
            EXPECT_EQ(lanc.texto(QStringLiteral("cbTipo")), QStringLiteral("Saída"));
            EXPECT_EQ(lanc.texto(QStringLiteral("cbForma")), QStringLiteral("DINHEIRO LEITE"));
            EXPECT_EQ(lanc.texto(QStringLiteral("cbPlanoConta")), QStringLiteral("COMPRA DE LEITE"));
            // The proposed type and value are locked, so the payment cannot drift from the
            // closing's amount.
            EXPECT_FALSE(lanc.habilitado(QStringLiteral("cbTipo")));
            EXPECT_FALSE(lanc.habilitado(QStringLiteral("eValor")));
            // Leaving the entry unsaved asks for confirmation, so the answer is queued before
            // Escape.
            d.responde(Dialogos::Resposta::Sim);   // leave without saving
            lanc.tecla(Qt::Key_Escape);
        }));
        livro.clica(QStringLiteral("btnNovo"));
        livro.tecla(Qt::Key_Escape);
    }));
    p.menu({QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa")});
    // The session is global and would carry this user and profile into the tests that follow.
    sessao() = Sessao();
}

TEST(JanelasLaticinio, ProducaoETiposDeLeite)
{
    Laticinios l;
    l.a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO) VALUES (1, 'QUEIJO MINAS')"));
    PrincipalTeste principal(l.a);
    auto& d = l.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.clica(QStringLiteral("btnNovo"));
        // Saved with no product on purpose. The new entry stays open after the message, so the
        // fields below complete the same one.
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Informe o produto final."));
        j.escolhe(QStringLiteral("cbProduto"), QStringLiteral("QUEIJO MINAS"));
        j.widget<QDateEdit>(QStringLiteral("dtData"))->setDate(QDate(2025, 1, 10));
        j.digita(QStringLiteral("edtQuantidade"), QStringLiteral("40"));
        j.digita(QStringLiteral("edtPeso"), QStringLiteral("20,5"));
        j.digita(QStringLiteral("edtLitros"), QStringLiteral("400"));
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgProducao"), QStringLiteral("Produto Final")), QStringList{QStringLiteral("QUEIJO MINAS")});
        EXPECT_EQ(j.coluna(QStringLiteral("dbgProducao"), QStringLiteral("Peso Total")), QStringList{QStringLiteral("20,50")});
        // Confirms the deletion of the row just saved, which is still the current one.
        d.responde(Dialogos::Resposta::Sim);
        j.clica(QStringLiteral("btnExcluir"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Confirma exclusão do registro?"));
        EXPECT_EQ(j.linhas(QStringLiteral("dbgProducao")), 0);
        j.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Laticínio"), QStringLiteral("Produção")});
    EXPECT_EQ(Laticinio::TituloProducao(QDate(2025, 1, 1), QDate(2025, 1, 31)), QStringLiteral("RELATORIO DA PRODUCAO01/01/2025 A 31/01/2025"));

    // The type the suppliers use (RESFRIADO, of the fixture) cannot be deleted; a new one can.
    l.fornecedor(QStringLiteral("JOAO"), 42, "2.10");
    d.naJanela(Tela::roteiro([&](Tela& j) {
        // Typed in small letters and stored in capitals. The list is sorted by name, so the new
        // type goes above the fixture's, which moves to row 1.
        j.digita(QStringLiteral("edtNome"), QStringLiteral("pasteurizado"));
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgTipos"), QStringLiteral("Nome")), QStringList({"PASTEURIZADO", "RESFRIADO"}));
        j.clicaCelula(QStringLiteral("dbgTipos"), 1, QStringLiteral("Nome"));
        // The deletion is confirmed first and refused afterwards, because suppliers use the type;
        // the last message is therefore the refusal and not the question.
        d.responde(Dialogos::Resposta::Sim);
        j.clica(QStringLiteral("btnExcluir"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Há fornecedores com este tipo de leite: ele não pode ser excluído."));
        j.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Laticínio"), QStringLiteral("Tipo de Leite")});
    EXPECT_EQ(d.respostasPendentes(), 0);
}

// "Configurações" of the Laticínio menu: the dairy's parameters, and only those, to edit.
TEST(JanelasLaticinio, ConfiguracoesDoModulo)
{
    Laticinios l;
    PrincipalTeste principal(l.a);
    // Comparing the whole column, and not just looking for names in it, is what shows that no
    // parameter of another module is listed.
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& j) {
        EXPECT_EQ(j.janela()->windowTitle(), QStringLiteral("Configurações do módulo Laticínio"));
        EXPECT_EQ(j.coluna(QStringLiteral("grdParametros"), QStringLiteral("Parâmetro")),
                  (QStringList{QStringLiteral("LT_BANCO"), QStringLiteral("LT_FORMAPGTO"), QStringLiteral("LT_PLANOCONTA")}));
        j.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Laticínio"), QStringLiteral("Configurações")});
    EXPECT_EQ(l.a.dialogos.respostasPendentes(), 0);
}
