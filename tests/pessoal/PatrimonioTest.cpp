// Fixed assets as the user meets them: a kind with its items saved or cancelled together, an
// item's exit and return found by its description, code or serial, and the two reports.
#include "framework/dmGER.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/patrimonio/Patrimonio.h"
#include "registers/patrimonio/dmPAT.h"
#include "registers/pessoal/dmUSR.h"
#include "tests/pessoal/AmbientePessoal.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

// Provides the one group, INFORMATICA at 20 % a year, that items and reports need. It is inserted
// before any test body runs because each kind refers to group 7.
struct Ativos : AmbienteJanelas {
    int grupo = 0;
    Ativos()
    {
        grupo = 7;
        executaSql(a.db(), QStringLiteral("INSERT INTO PAT_GRUPOBENS (CODGRUPOPATRIMONIO, NOME, DEPRECIACAO, TEMPO) VALUES (7, 'INFORMATICA', 20, 5)"));
    }
    // A kind with one item straight into the tables; returns the item's id.
    int item(const QString& nome, const QString& serie, const QString& codigo, const QDate& aquisicao, int valor)
    {
        // Kind and item are numbered separately, and the item carries the kind's id as its link.
        const int bem = a.amb.sys.NovoCodigo(QStringLiteral("ID_BEM"));
        executaSql(a.db(), QStringLiteral("INSERT INTO PAT_PATRIMONIO (ID_BEM, CODGRUPOPATRIMONIO, NOME) VALUES (?, 7, ?)"), {bem, nome});
        const int id = a.amb.sys.NovoCodigo(QStringLiteral("ID_ITEMPATRIMONIO"));
        executaSql(a.db(), QStringLiteral("INSERT INTO PAT_ITENSPATRIMONIO (ID_ITEMPATRIMONIO, ID_BEM, NUMSERIE, CODIGOINTERNO, VALOR, DTAQUISICAO) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                   {id, bem, serie, codigo, valor, aquisicao});
        // The item's id, not the kind's, since movements are recorded against items.
        return id;
    }
};

} // namespace

TEST(Patrimonio, BemComItensGravadosOuCanceladosJuntos)
{
    Ativos t;
    // Only registers the script for the item window. The window opens with the click on
    // btnInserirItem, so each call has to come just before that click.
    auto cadastraItem = [&](const QString& serie) {
        t.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& item) {
            // A new item starts with today's date by the server's clock, not the workstation's. It
            // is left untouched, and the view is later searched by it.
            EXPECT_EQ(item.texto(QStringLiteral("dbeAquisicao")), DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
            item.digita(QStringLiteral("dbeNumSerie"), serie);
            item.tecla(Qt::Key_Return);
            item.digita(QStringLiteral("dbeValor"), QStringLiteral("3500,00"));
            item.tecla(Qt::Key_Return);
            item.clica(QStringLiteral("btnSalvar"));
        }));
    };
    t.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
        cad.clica(QStringLiteral("btnNovo"));
        cad.escolhe(QStringLiteral("dblGrupo"), QStringLiteral("INFORMATICA"));
        cad.digita(QStringLiteral("dbeDescricao"), QStringLiteral("notebook"));
        cad.tecla(Qt::Key_Return);
        cadastraItem(QStringLiteral("sn-1"));
        cad.clica(QStringLiteral("btnInserirItem"));
        // The series typed in lower case shows in upper case.
        EXPECT_EQ(cad.coluna(QStringLiteral("dbgItens"), QStringLiteral("Nº Série")), QStringList{QStringLiteral("SN-1")});
        // Cancelling the kind drops its items too.
        cad.clica(QStringLiteral("btnCancelar"));
        EXPECT_EQ(t.a.conta(QStringLiteral("SELECT COUNT(*) FROM PAT_ITENSPATRIMONIO")), 0);

        cad.clica(QStringLiteral("btnNovo"));
        cad.escolhe(QStringLiteral("dblGrupo"), QStringLiteral("INFORMATICA"));
        cad.digita(QStringLiteral("dbeDescricao"), QStringLiteral("NOTEBOOK"));
        cad.tecla(Qt::Key_Return);
        cadastraItem(QStringLiteral("SN-2"));
        cad.clica(QStringLiteral("btnInserirItem"));
        EXPECT_EQ(t.a.conta(QStringLiteral("SELECT COUNT(*) FROM PAT_ITENSPATRIMONIO")), 0);   // not before the kind is saved
        cad.clica(QStringLiteral("btnSalvar"));
        cad.clica(QStringLiteral("btnFechar"));
    }));
    t.principal.menu({QStringLiteral("Patrimônio"), QStringLiteral("Ítens do Patrimônio")});
    // Exactly one: the cancelled kind had the same name once in upper case and would be counted
    // here had it been kept.
    EXPECT_EQ(t.a.conta(QStringLiteral("SELECT COUNT(*) FROM PAT_PATRIMONIO WHERE NOME = 'NOTEBOOK'")), 1);
    // The view joins item, kind and group, so this one row also proves that the links between them
    // were saved.
    EXPECT_EQ(t.a.conta(QStringLiteral("SELECT COUNT(*) FROM VW_PATRIMONIO WHERE NUMSERIE = 'SN-2' AND VALOR = 3500 AND DTAQUISICAO = CURRENT_DATE "
                                       "AND GRUPO = 'INFORMATICA'")),
              1);
    EXPECT_EQ(t.a.amb.dialogos.respostasPendentes(), 0);
}

TEST(Patrimonio, SaidaERetornoDoItem)
{
    Ativos t;
    // Only this id is kept, for the final query; the other two items exist for the search by
    // description.
    const int note = t.item(QStringLiteral("NOTEBOOK"), QStringLiteral("SN-1"), QStringLiteral("INF-01"), QDate(2023, 1, 10), 3000);
    t.item(QStringLiteral("IMPRESSORA"), QStringLiteral("SN-2"), QStringLiteral("INF-02"), QDate(2023, 1, 10), 900);
    t.item(QStringLiteral("IMPRESSORA FISCAL"), QStringLiteral("SN-3"), QStringLiteral("INF-03"), QDate(2023, 1, 10), 900);
    t.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& mov) {
        EXPECT_FALSE(mov.habilitado(QStringLiteral("btnInserir")));   // no item chosen yet
        mov.escolhe(QStringLiteral("cbCampo"), QStringLiteral("Nº Série"));
        // The percent sign is searched for as a plain character. Were it taken as an SQL wildcard,
        // it would match all three items.
        mov.digita(QStringLiteral("edtBusca"), QStringLiteral("%"));
        mov.tecla(Qt::Key_Return);
        EXPECT_EQ(t.a.amb.dialogos.textos().value(0), QStringLiteral("Ítem não encontrado!"));
        // Lower case still finds SN-1, and a single match is loaded at once without the picker.
        mov.digita(QStringLiteral("edtBusca"), QStringLiteral("sn-1"));
        mov.tecla(Qt::Key_Return);
        EXPECT_EQ(mov.texto(QStringLiteral("edtNome")), QStringLiteral("NOTEBOOK"));
        mov.clica(QStringLiteral("btnInserir"));
        mov.digita(QStringLiteral("dbeMotivo"), QStringLiteral("conserto"));
        mov.tecla(Qt::Key_Return);
        mov.digita(QStringLiteral("dbeResponsavel"), QStringLiteral("tecnico"));
        mov.tecla(Qt::Key_Return);
        mov.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(mov.linhas(QStringLiteral("dbgMovimento")), 1);
        // The return: the exit's row edited with the return date.
        mov.clica(QStringLiteral("btnEditar"));
        // Eight digits fill the date field as 20/03/2024.
        mov.digita(QStringLiteral("dbeRetorno"), QStringLiteral("20032024"));
        mov.tecla(Qt::Key_Return);
        // The return completes the exit's row and adds none, so the date is read from row 0.
        mov.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(mov.celula(QStringLiteral("dbgMovimento"), 0, QStringLiteral("Dt.Retorno")), QStringLiteral("20/03/2024"));
        // Two items begin with the text: the picker chooses.
        t.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& p) {
            EXPECT_EQ(p.linhas(QStringLiteral("dbgItens")), 2);
            // Row 1 is the second match, chosen on purpose so that simply taking the first one
            // would fail below.
            p.clicaCelula(QStringLiteral("dbgItens"), 1, QStringLiteral("Descrição do Bem"));
            p.clica(QStringLiteral("btnConfirmar"));
        }));
        mov.escolhe(QStringLiteral("cbCampo"), QStringLiteral("Descrição do Bem"));
        mov.digita(QStringLiteral("edtBusca"), QStringLiteral("impressora"));
        mov.tecla(Qt::Key_Return);
        EXPECT_EQ(mov.texto(QStringLiteral("edtNome")), QStringLiteral("IMPRESSORA FISCAL"));
        // The list follows the chosen item: this one has no movements, while the notebook has one.
        EXPECT_EQ(mov.linhas(QStringLiteral("dbgMovimento")), 0);
        mov.tecla(Qt::Key_Escape);
    }));
    t.principal.menu({QStringLiteral("Patrimônio"), QStringLiteral("Movimentação")});
    EXPECT_EQ(t.a.conta(QStringLiteral("SELECT COUNT(*) FROM PAT_ITENSMOVIMENTO WHERE ID_ITEMPATRIMONIO = ? AND MOTIVO = 'CONSERTO' "
                                       "AND DTRETORNO = '2024-03-20'"),
                        {note}),
              1);
    // The first flag asks for items still out and the second for those returned. The notebook is
    // back, so the first query is empty.
    EXPECT_EQ(Patrimonio::LinhasMovimento({true, false, {}, {}, 1})->linhas(), 0);   // nothing pending
    // The return on 20 March falls within the period given.
    EXPECT_EQ(Patrimonio::LinhasMovimento({false, true, QDate(2024, 3, 1), QDate(2024, 3, 31), 1})->linhas(), 1);
}

TEST(Patrimonio, RelacaoComDepreciacao)
{
    Ativos t;
    // 20 % a year on 3000: 50,00 a month; bought 10/01/2023, on 10/03/2024 it has taken 14 steps.
    t.item(QStringLiteral("NOTEBOOK"), QStringLiteral("SN-1"), QStringLiteral("INF-01"), QDate(2023, 1, 10), 3000);
    // The reference date is passed in, so the result does not change with the day the test runs.
    const auto linhas = Patrimonio::LinhasRelatorio({}, QDate(2024, 3, 10));
    ASSERT_EQ(linhas->linhas(), 1);
    // 14 steps of 50,00 take 700 from 3000 and leave 2300.
    EXPECT_EQ(linhas->valor(0, QStringLiteral("VALORCONTABIL")).toString(), QStringLiteral("2300.00"));
    // Compared as money and not as raw text, so the number of decimals returned does not matter.
    EXPECT_EQ(Currency::deTextoOuZero(linhas->valor(0, QStringLiteral("DEPRECIACAO_MES")).toString()).formatado(), QStringLiteral("50,00"));
    // The first value false asks for the items written off instead of those in use.
    EXPECT_EQ(Patrimonio::LinhasRelatorio({false, 0, 0, 0}, QDate(2024, 3, 10))->linhas(), 0);   // nothing written off

    // Must be in place before the window prints, as it collects the preview read below.
    SaidaGravada saida;
    t.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
        r.clica(QStringLiteral("btnImprimir"));
        r.clica(QStringLiteral("btnFechar"));
    }));
    t.principal.menu({QStringLiteral("Relatórios"), QStringLiteral("Patrimônio"), QStringLiteral("Relação do Patrimônio")});
    // Asserted because the next line takes the first page of the first preview.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList pagina = saida.previas[0][0].textos();
    EXPECT_TRUE(pagina.contains(QStringLiteral("Relação do Patrimônio")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Dep.Mês")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("NOTEBOOK")));
}
