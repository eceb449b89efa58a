// The freight windows as the user meets them: from the main menu to the consultation, a new freight
// typed in the freight window and saved with its taxes, closed into accounts through the instalment
// window and re-opened.
#include "finance/LoteBoleta.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "tests/frete/Transportadora.h"
#include "tests/support/Tela.h"
#include "verticals/freight/ConsultaFrete.h"
#include "verticals/freight/dmTRA.h"

#include <QApplication>
#include <QDialog>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

const QString Senha = QStringLiteral("fre-1");

struct Janelas {
    Transportadora t;
    TdmTRA tra;
    int funcionario = 0;
    Janelas()
    {
        t.a.criaPerfil(1, QStringLiteral("FRETE"));
        funcionario = t.a.criaUsuario(QStringLiteral("FRETE"), Senha, 1);
        sessao().IdUsuario = funcionario;
        sessao().CodPerfil = 1;
        // Closing and re-opening ask for the password of who does it.
        for (const char* item : {"Encerrar", "Ativar"})
            t.a.defineDireito(1, QStringLiteral("formTraFrete"), QStringLiteral("BOTAO"), QString::fromLatin1(item), 2);
        t.a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (5, 'CONTRATADO')"));
        t.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = 5 WHERE ID_CLIFOR = ?"), {t.dono});
        t.a.parametro(QStringLiteral("TR_CAT_CONTRATADO1"), QStringLiteral("5"));
        t.a.executa(QStringLiteral("INSERT INTO TRA_CATEGORIA (CODCATVEICULO, NOME) VALUES (1, 'CAVALO')"));
        t.a.executa(QStringLiteral("UPDATE TRA_VEICULO SET CODCATVEICULO = 1 WHERE CODVEICULO = ?"), {t.cavalo});
        t.a.parametro(QStringLiteral("TR_CAVALINHO"), QStringLiteral("1"));
    }
};

} // namespace

TEST(JanelaFrete, NovoFreteSalvoEncerradoEReabertoPeloMenu)
{
    Janelas j;
    PrincipalTeste principal(j.t.a);
    j.t.a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
        EXPECT_EQ(c.linhas(QStringLiteral("dbgFrete")), 0);
        EXPECT_FALSE(c.habilitado(QStringLiteral("btnVisualizar")));
        EXPECT_FALSE(c.habilitado(QStringLiteral("dtInicial")));   // the period is for the other states
        j.t.a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
            EXPECT_EQ(f.texto(QStringLiteral("lblStatus")), QStringLiteral("Ativo"));
            f.digita(QStringLiteral("edtData"), QStringLiteral("16032026"));
            EXPECT_EQ(f.texto(QStringLiteral("edtData")), QStringLiteral("16/03/2026"));
            f.escolhe(QStringLiteral("cbProprietario"), QStringLiteral("JOSE CAMINHONEIRO"));
            EXPECT_EQ(f.itens(QStringLiteral("cbCavalo")), (QStringList{QString(), QStringLiteral("ABC1234 (CAVALO)")}));
            f.escolhe(QStringLiteral("cbCavalo"), QStringLiteral("ABC1234 (CAVALO)"));
            f.escolhe(QStringLiteral("cbRemetente"), QStringLiteral("INDUSTRIA MODELO"));
            f.escolhe(QStringLiteral("cbDestinatario"), QStringLiteral("COMERCIO DESTINO"));
            f.digita(QStringLiteral("edtNumeroNF"), QStringLiteral("123"));
            f.digita(QStringLiteral("edtValorTotal"), QStringLiteral("1.000,00"));
            f.digita(QStringLiteral("edtPedagio"), QStringLiteral("100"));
            f.digita(QStringLiteral("edtDescarga"), QStringLiteral("50"));
            f.digita(QStringLiteral("edtValorSeguro"), QStringLiteral("10"));
            f.abreAba(QStringLiteral("Origem/Destino e Notas"));
            f.clica(QStringLiteral("btnInsereTrecho"));
            f.digitaNaCelula(QStringLiteral("dbgTrechos"), QStringLiteral("Origem"), QStringLiteral("SAO PAULO"));
            f.tecla(Qt::Key_Tab);
            f.digitaNaCelula(QStringLiteral("dbgTrechos"), QStringLiteral("Destino"), QStringLiteral("CURITIBA"));
            f.tecla(Qt::Key_Tab);
            EXPECT_EQ(f.coluna(QStringLiteral("dbgTrechos"), QStringLiteral("Valor")), QStringList{QStringLiteral("1.000,00")});
            f.clica(QStringLiteral("btnSalvar"));
            EXPECT_EQ(f.texto(QStringLiteral("edtNumero")).size(), 6);
            f.abreAba(QStringLiteral("Impostos"));
            EXPECT_EQ(f.coluna(QStringLiteral("dbgImpostos"), QStringLiteral("Imposto")),
                      (QStringList{QStringLiteral("INSS"), QStringLiteral("IRRF"), QStringLiteral("SEST")}));
            EXPECT_EQ(f.coluna(QStringLiteral("dbgImpostos"), QStringLiteral("Valor")),
                      (QStringList{QStringLiteral("22,00"), QStringLiteral("0,00"), QStringLiteral("5,00")}));
            EXPECT_EQ(f.texto(QStringLiteral("lblDescontos")), QStringLiteral("27,00"));
            EXPECT_EQ(f.texto(QStringLiteral("lblSaldo")), QStringLiteral("1.113,00"));

            // Closing: the password of who closes, the question, the instalment window in freight
            // mode and its review.
            j.t.a.dialogos.digita(Senha).responde(Dialogos::Resposta::Sim);
            j.t.a.dialogos.naJanela(Tela::roteiro([](Tela&) { Tela::processa(); }));
            j.t.a.dialogos.naJanela(Tela::roteiro([](Tela& r) { r.clica(QStringLiteral("btnFechar")); }));
            f.clica(QStringLiteral("btnEncerrar"));
            EXPECT_EQ(f.texto(QStringLiteral("lblStatus")), QStringLiteral("Encerrado"));
            // The closed freight's instalments: the owner's payables with their split and the lot,
            // the shipper's receivable of freight, toll and unloading.
            f.abreAba(QStringLiteral("Parcelas"));
            EXPECT_EQ(f.linhas(QStringLiteral("dbgPagar")), 2);   // the condition's two instalments
            EXPECT_EQ(f.coluna(QStringLiteral("dbgReceber"), QStringLiteral("Valor")), QStringList{QStringLiteral("1.150,00")});
            QString janelaAberta;
            auto anota = [&janelaAberta](QDialog& d) {
                janelaAberta = d.windowTitle();
                return 0;
            };
            j.t.a.dialogos.naJanela(anota);
            f.clica(QStringLiteral("btnCentroCusto"));
            EXPECT_EQ(janelaAberta, QStringLiteral("Centro de Custo por Conta"));
            j.t.a.dialogos.naJanela(anota);
            f.clica(QStringLiteral("btnVerLote"));
            EXPECT_TRUE(janelaAberta.contains(QStringLiteral("Boleta"))) << janelaAberta.toStdString();
            // The payables into the slip lot, of the bank chosen.
            j.t.a.parametro(QStringLiteral("BB_BANCO"), QStringLiteral("7"));
            j.t.a.dialogos.naJanela(Tela::roteiro([](Tela& b) { b.clica(QStringLiteral("Brasil")); }));
            f.clica(QStringLiteral("btnEnviaLote"));
            EXPECT_EQ(j.t.a.dialogos.textos().last(), LoteBoleta::MsgContasInclusas);
            EXPECT_EQ(j.t.texto(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA "
                                               "WHERE C.TIPO = 'P' AND C.CODBANCO = 7")),
                      QStringLiteral("2"));
            EXPECT_FALSE(f.habilitado(QStringLiteral("btnAlterar")));
            EXPECT_TRUE(f.habilitado(QStringLiteral("btnAtivar")));

            // Re-opening: the question, then the password.
            j.t.a.dialogos.responde(Dialogos::Resposta::Sim).digita(Senha);
            f.clica(QStringLiteral("btnAtivar"));
            EXPECT_EQ(f.texto(QStringLiteral("lblStatus")), QStringLiteral("Ativo"));
            // Its payables were deleted with the re-opening.
            f.clica(QStringLiteral("btnParcelas"));
            EXPECT_EQ(j.t.a.dialogos.textos().last(), QStringLiteral("Nota não possui parcelas vinculadas!"));
            f.clica(QStringLiteral("btnFechar"));
        }));
        c.clica(QStringLiteral("btnNovo"));
        EXPECT_EQ(c.coluna(QStringLiteral("dbgFrete"), QStringLiteral("Proprietário")), QStringList{QStringLiteral("JOSE CAMINHONEIRO")});
        c.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Lançamento de Frete")});
    EXPECT_EQ(j.t.a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(j.t.texto(QStringLiteral("SELECT STATUS || '|' || ID_FUNC_FECHAMENTO FROM TRA_FRETE")),
              QStringLiteral("A|%1").arg(j.funcionario));
    EXPECT_EQ(j.t.texto(QStringLiteral("SELECT LIST(DISTINCT TRIM(STATUS)) || '|' || COUNT(*) FROM CNT_CONTA")), QStringLiteral("E|3"));
    // The leg's typed names are cities of the register (the CT-e takes their IBGE codes).
    EXPECT_EQ(j.t.texto(QStringLiteral("SELECT C1.CODIGO_IBGE || '>' || C2.CODIGO_IBGE FROM TRA_FRETE_DETALHE D "
                                       "JOIN CLF_CIDADE C1 ON C1.CODCIDADE = D.CODCIDADEORIGEM JOIN CLF_CIDADE C2 ON C2.CODCIDADE = D.CODCIDADEDESTINO")),
              QStringLiteral("3550308>4106902"));
}

// A search on the owner's name by two words: any of them or both.
TEST(JanelaFrete, ConsultaPorTermos)
{
    Janelas j;
    Frete::GravaFrete(j.t.frete(QDate(2026, 3, 2), "100.00"));
    j.t.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'MARIA SILVA' WHERE ID_CLIFOR = ?"), {j.t.destinatario});
    Frete::Frete outro = j.t.frete(QDate(2026, 3, 3), "200.00");
    outro.codProprietario = j.t.destinatario;
    Frete::GravaFrete(outro);
    using namespace Frete;
    FiltroBusca f;
    f.texto = QStringLiteral("jose silva");
    f.criterio = CriterioBusca::QualquerTermo;
    EXPECT_EQ(BuscaFretes(f).size(), 2);
    f.criterio = CriterioBusca::TodosOsTermos;
    EXPECT_EQ(BuscaFretes(f).size(), 0);
    f.texto = QStringLiteral("O'BRIEN%");   // a quote is a character to look for, not SQL
    f.criterio = CriterioBusca::Contenha;
    EXPECT_EQ(BuscaFretes(f).size(), 0);
    f.texto.clear();
    f.situacao = SituacaoBusca::Todos;
    f.inicio = QDate(2026, 3, 3);
    f.fim = QDate(2026, 3, 31);
    EXPECT_EQ(BuscaFretes(f).size(), 1);
}

// The legs and invoices grids by the keyboard, from the menu: I inserts a row, letters typed are
// upper-cased, Enter walks to the next column (in a cell and out of one), A opens the current
// cell, Delete does nothing and E deletes the row after asking; "Alterar NF" clicked while the
// grid has no focus does nothing.
TEST(JanelaFrete, GradesDeTrechosENotasPeloTeclado)
{
    Janelas j;
    PrincipalTeste principal(j.t.a);
    j.t.a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
        j.t.a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
            f.abreAba(QStringLiteral("Origem/Destino e Notas"));
            auto* notas = f.widget<QTableWidget>(QStringLiteral("dbgNotas"));
            f.foca(QStringLiteral("dbgNotas"));
            f.tecla(Qt::Key_I);
            ASSERT_EQ(f.linhas(QStringLiteral("dbgNotas")), 1);
            f.digitaNaCelula(QStringLiteral("dbgNotas"), QStringLiteral("Nº NF"), QStringLiteral("ué"));
            f.tecla(Qt::Key_Return);
            EXPECT_EQ(f.celula(QStringLiteral("dbgNotas"), 0, QStringLiteral("Nº NF")), QStringLiteral("UÉ"));
            EXPECT_EQ(notas->currentColumn(), 2);   // the series column is hidden without CT-e
            EXPECT_NE(QApplication::focusWidget(), notas);   // the next cell open for typing
            f.tecla(Qt::Key_Return);
            EXPECT_EQ(notas->currentColumn(), 3);
            f.tecla(Qt::Key_Escape);
            EXPECT_EQ(f.focado(), QStringLiteral("dbgNotas"));
            f.tecla(Qt::Key_A);
            EXPECT_NE(QApplication::focusWidget(), notas);   // the cell's editor
            f.digitaNaCelula(QStringLiteral("dbgNotas"), QStringLiteral("Valor"), QStringLiteral("15,00"));
            f.tecla(Qt::Key_Return);
            EXPECT_EQ(f.celula(QStringLiteral("dbgNotas"), 0, QStringLiteral("Valor")), QStringLiteral("15,00"));
            EXPECT_EQ(notas->currentColumn(), 6);   // weight and NF-e key hidden too
            // Enter on the last column ends the row's editing.
            f.tecla(Qt::Key_Return);
            EXPECT_EQ(notas->currentColumn(), 6);
            EXPECT_EQ(f.focado(), QStringLiteral("dbgNotas"));
            f.tecla(Qt::Key_Delete);
            EXPECT_EQ(f.linhas(QStringLiteral("dbgNotas")), 1);
            f.foca(QStringLiteral("dbgTrechos"));
            f.clica(QStringLiteral("btnAlteraNF"));
            EXPECT_EQ(f.focado(), QStringLiteral("dbgTrechos"));
            f.foca(QStringLiteral("dbgNotas"));
            j.t.a.dialogos.responde(Dialogos::Resposta::Sim);
            f.tecla(Qt::Key_E);
            EXPECT_EQ(f.linhas(QStringLiteral("dbgNotas")), 0);
            // The legs grid has the same keys.
            f.foca(QStringLiteral("dbgTrechos"));
            f.tecla(Qt::Key_I);
            EXPECT_EQ(f.linhas(QStringLiteral("dbgTrechos")), 1);
            j.t.a.dialogos.responde(Dialogos::Resposta::Nao);
            f.clica(QStringLiteral("btnExcluiTrecho"));
            EXPECT_EQ(f.linhas(QStringLiteral("dbgTrechos")), 1);
            f.clica(QStringLiteral("btnCancelar"));
            f.clica(QStringLiteral("btnFechar"));
        }));
        c.clica(QStringLiteral("btnNovo"));
        c.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Lançamento de Frete")});
    EXPECT_EQ(j.t.a.dialogos.respostasPendentes(), 0);
}
