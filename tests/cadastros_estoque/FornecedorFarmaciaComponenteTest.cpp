// The product register through its widgets: the supplier typed by name (found by the customer
// register's look-up), the pharmacy data of a pharmacy, and a component found by its description.
#include "registers/clientes/dmCLF.h"
#include "stock/formEstoqueMercadoria.h"
#include "tests/stock/AmbienteEstoque.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Editores.h"
#include "tests/support/Tela.h"

#include <QGroupBox>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// The stock environment is the base, so it is built before clf and destroyed after it.
struct Ambiente : AmbienteEstoque {
    TdmCLF clf;
    // Inserts a company (PESSOA 'J') whose new id also serves as CODCF. The TIPO decides its role:
    // 'F' makes a supplier, 'C' a customer.
    int cliFor(const QString& nome, const QString& tipo)
    {
        const int id = sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
        executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, DTCADASTRO) "
                               "VALUES (?, ?, ?, 'J', ?, CURRENT_DATE)"),
                {id, id, tipo, nome});
        return id;
    }
    // Returns the QVariant itself, because toInt() would turn a NULL supplier into 0 and hide the
    // difference.
    QVariant fornecedorDe(int idMercadoria)
    {
        return valor(QStringLiteral("SELECT ID_CLIFOR FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria});
    }
};

} // namespace

TEST(CadastroMercadoriaFornecedor, NomeDigitadoAchaFornecedorRecusaDesconhecidoELimpa)
{
    Ambiente amb;
    // Both names begin with DIST, so a look-up that ignored TIPO would have two candidates for
    // "dist".
    amb.cliFor(QStringLiteral("DISTRITO COMERCIO"), QStringLiteral("C"));   // a customer: not a supplier
    const int sol = amb.cliFor(QStringLiteral("DISTRIBUIDORA SOL"), QStringLiteral("F"));
    const int id = amb.mercadoria(QStringLiteral("PARAFUSO 6MM"), 1, 0.5);

    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = id;
    janela.show();
    Tela cad(&janela);
    EXPECT_EQ(cad.texto(QStringLiteral("edtFornecedor")), QString());
    cad.clica(QStringLiteral("btnAlterar"));
    // The prefix is typed in lower case on purpose: the look-up runs when Tab leaves the field,
    // ignores case, and puts the full stored name in place of what was typed.
    cad.digita(QStringLiteral("edtFornecedor"), QStringLiteral("dist"));
    cad.tecla(Qt::Key_Tab);
    EXPECT_EQ(cad.texto(QStringLiteral("edtFornecedor")), QStringLiteral("DISTRIBUIDORA SOL"));
    cad.clica(QStringLiteral("btnSalvar"));
    // Reads the table, since the text in the widget alone would not prove that the supplier's id
    // was saved.
    EXPECT_EQ(amb.fornecedorDe(id).toInt(), sol);

    // Shown again with the product; an unknown name is refused and the supplier kept.
    janela.MostraMercadoria(id);
    EXPECT_EQ(cad.texto(QStringLiteral("edtFornecedor")), QStringLiteral("DISTRIBUIDORA SOL"));
    cad.clica(QStringLiteral("btnAlterar"));
    cad.digita(QStringLiteral("edtFornecedor"), QStringLiteral("NINGUEM"));
    cad.tecla(Qt::Key_Tab);
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Fornecedor não encontrado!"));
    // The refusal also keeps the focus in the name, so Tab does not carry the user past an
    // unresolved supplier.
    EXPECT_EQ(janela.focusWidget(), cad.widget(QStringLiteral("edtFornecedor")));
    // Cancelling must drop the typed NINGUEM and bring back the name of the saved supplier.
    cad.clica(QStringLiteral("btnCancelar"));
    EXPECT_EQ(cad.texto(QStringLiteral("edtFornecedor")), QStringLiteral("DISTRIBUIDORA SOL"));

    // An emptied name leaves the product without supplier.
    cad.clica(QStringLiteral("btnAlterar"));
    cad.digita(QStringLiteral("edtFornecedor"), QString());
    cad.tecla(Qt::Key_Backspace);
    EXPECT_EQ(cad.texto(QStringLiteral("edtFornecedor")), QString());
    cad.tecla(Qt::Key_Tab);
    cad.clica(QStringLiteral("btnSalvar"));
    // An empty name has to reach the column as NULL, not as id 0.
    EXPECT_TRUE(amb.fornecedorDe(id).isNull());
    janela.close();
}

TEST(CadastroMercadoriaFarmacia, DadosDaFarmaciaNoLugarDosPrecosGravadosComANovaMercadoria)
{
    Ambiente amb;
    // The parameter holds only the code 9, and the name FARMACIA is in the row it points to. Both
    // are written before the window is built.
    amb.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (9, 'FARMACIA')"));
    amb.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));

    TformEstoqueMercadoria janela;
    janela.show();   // no product: a new one at once
    Tela cad(&janela);
    // Qt reports a widget on a hidden tab page as not visible, so this page must be the current
    // one. On another page the check that dbgPreco is hidden would pass for any kind of business.
    janela.pgcPaginas->setCurrentIndex(1);
    EXPECT_FALSE(janela.dbgPreco->isVisible());
    EXPECT_TRUE(cad.visivel(QStringLiteral("gbFarmacia")));
    janela.pgcPaginas->setCurrentIndex(0);
    // The manufacturer combo answers to the pharmacy's label. The cast gives both sides the same
    // pointer type for the comparison.
    EXPECT_EQ(cad.widget(QStringLiteral("Laboratório ou Fabricante")), static_cast<QWidget*>(janela.dblFabricante));
    // The new product has its id before it is saved, so it is taken here to find the pharmacy row
    // afterwards.
    const int id = int(dmEST->cdsMercadoria->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
    cad.digita(QStringLiteral("Descrição"), QStringLiteral("DIPIRONA 500MG"));
    janela.pgcPaginas->setCurrentIndex(1);
    cad.escolhe(QStringLiteral("dbcGenerico"), QStringLiteral("Sim"));
    cad.escolhe(QStringLiteral("dbcTipoPreco"), QStringLiteral("Liberado"));
    cad.escolhe(QStringLiteral("dbcTipoLista"), QStringLiteral("Negativa"));
    cad.digita(QStringLiteral("dbePrincipio"), QStringLiteral("DIPIRONA SODICA"));
    cad.tecla(Qt::Key_Tab);
    cad.clica(QStringLiteral("btnSalvar"));
    // A refused save would leave the dataset in edit mode, and the dialog texts collected so far
    // then show why.
    EXPECT_FALSE(dmEST->cdsMercadoria->emEdicao()) << amb.dialogos.textos().join(QLatin1Char('|')).toStdString();
    // The four columns joined: Sim is stored as S, Liberado as L and Negativa as a hyphen,
    // followed by the typed substance. In SQL, joining a NULL gives NULL, so one column left
    // unsaved fails the whole comparison.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT GENERICO || TIPOPRECO || TIPOLISTA || PRINCIPIO FROM EST_MERCADORIA_FARMA "
                                       "WHERE ID_MERCADORIA = ?"),
                        {id})
                  .toString(),
              QStringLiteral("SL-DIPIRONA SODICA"));
    janela.close();
}

TEST(CadastroMercadoriaComponente, DescricaoAchaComponenteSoMateriaPrimaNoFabricado)
{
    Ambiente amb;
    // The three parameters are set before the window is built. ES_SO_MATPRIMA is the one that
    // narrows the component look-up checked below.
    amb.parametro(QStringLiteral("ES_EXIBIR_COMP"), QStringLiteral("SIM"));
    amb.parametro(QStringLiteral("ES_FABRICACAO"), QStringLiteral("2"));
    amb.parametro(QStringLiteral("ES_SO_MATPRIMA"), QStringLiteral("SIM"));
    amb.est->cdsClassificacao->Open();   // seeds the product types
    // MATCHING on the code updates type 4 if the seeding made it and inserts it otherwise.
    amb.executa(QStringLiteral("UPDATE OR INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, COMPONENTE) "
                               "VALUES (4, 'MATERIA PRIMA', 'N') MATCHING (CODCLASSIFICACAOMER)"));
    // A plain UPDATE, which would change no row if the types had not been seeded first. The bread
    // gets type 2 below, so it is a product that takes components.
    amb.executa(QStringLiteral("UPDATE EST_CLASSIFICACAO SET COMPONENTE = 'S' WHERE CODCLASSIFICACAOMER = 2"));
    const int farinha = amb.mercadoria(QStringLiteral("FARINHA DE TRIGO"), 5, 3);
    // FAROFA also begins with FAR but gets type 1, so only the raw-material rule can keep it out
    // of the results.
    const int farofa = amb.mercadoria(QStringLiteral("FAROFA PRONTA"), 7, 4);
    const int pao = amb.mercadoria(QStringLiteral("PAO CASEIRO"), 10, 0);
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 4 WHERE ID_MERCADORIA = ?"), {farinha});
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 1 WHERE ID_MERCADORIA = ?"), {farofa});
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 2, UNIDADEFABRICACAO = 1 WHERE ID_MERCADORIA = ?"), {pao});

    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = pao;
    janela.show();
    Tela cad(&janela);
    cad.clica(QStringLiteral("btnAlterar"));
    janela.pgcPaginas->setCurrentIndex(3);
    cad.clica(QStringLiteral("btnIncluiComponente"));
    // Only raw materials: "FARO" finds nothing, "FAR" finds the flour alone.
    cad.digita(QStringLiteral("edtDescricaoComponente"), QStringLiteral("faro"));
    cad.tecla(Qt::Key_Tab);
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Mercadoria não encontrada!"));
    // A failed look-up must leave the code empty, so that no component is chosen by accident.
    EXPECT_EQ(cad.texto(QStringLiteral("edtCodigoComponente")), QString());
    cad.digita(QStringLiteral("edtDescricaoComponente"), QStringLiteral("far"));
    cad.tecla(Qt::Key_Tab);
    // The code is shown with at least five digits, zero-filled: id 12 would read 00012.
    EXPECT_EQ(cad.texto(QStringLiteral("edtCodigoComponente")), QStringLiteral("%1").arg(farinha, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(cad.texto(QStringLiteral("edtDescricaoComponente")), QStringLiteral("FARINHA DE TRIGO"));
    cad.digita(QStringLiteral("edtQuantidadeComponente"), QStringLiteral("2"));
    cad.clica(QStringLiteral("btnSalvaComponente"));
    // LIST joins every component of the bread as id:quantity, so a second row would add a comma
    // and fail. The cast drops the decimals, so a quantity of 2.000 reads as 2.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(ID_COMPONENTE || ':' || CAST(QUANTIDADE AS INTEGER)) FROM EST_MERCADORIA_COMPONENTE "
                                       "WHERE ID_MERCADORIA = ?"),
                        {pao})
                  .toString(),
              QStringLiteral("%1:2").arg(farinha));
    janela.close();
}

TEST(CadastroMercadoriaFornecedor, BotaoAoLadoEscolheNaBuscaDeClientes)
{
    Ambiente amb;
    const int sol = amb.cliFor(QStringLiteral("DISTRIBUIDORA SOL"), QStringLiteral("F"));
    const int id = amb.mercadoria(QStringLiteral("PARAFUSO 8MM"), 1, 0.5);

    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = id;
    janela.show();
    Tela cad(&janela);
    // The button beside the name, then F10 in the name: each opens the search for a pick.
    for (bool pelaTecla : {false, true}) {
        // Names the pass in a failure message, since both run the same checks.
        SCOPED_TRACE(pelaTecla ? "F10" : "botão");
        cad.clica(QStringLiteral("btnAlterar"));
        // The script is handed over before the click or F10 that opens the search. It drives that
        // window, and the name it picks is checked straight after.
        amb.dialogos.naJanela(Tela::roteiro([](Tela& busca) {
            EXPECT_EQ(busca.janela()->windowTitle(), QStringLiteral("Buscar Clientes"));
            busca.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("Nome"));
            busca.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("COMECE COM"));
            busca.digita(QStringLiteral("eTexto"), QStringLiteral("DISTRIB"));
            busca.tecla(Qt::Key_Return);   // searches
            busca.tecla(Qt::Key_Return);   // nothing typed: picks the row
        }));
        if (pelaTecla) {
            cad.foca(QStringLiteral("edtFornecedor"));
            cad.tecla(Qt::Key_F10);
        } else {
            cad.clica(QStringLiteral("sbCadFornecedor"));
        }
        EXPECT_EQ(cad.texto(QStringLiteral("edtFornecedor")), QStringLiteral("DISTRIBUIDORA SOL"));
        cad.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(amb.fornecedorDe(id).toInt(), sol);
        // Clears the supplier in the table and reloads the product, so the F10 pass starts from an
        // empty name and cannot succeed on what the button pass left.
        amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET ID_CLIFOR = NULL WHERE ID_MERCADORIA = ?"), {id});
        janela.MostraMercadoria(id);
        EXPECT_EQ(cad.texto(QStringLiteral("edtFornecedor")), QString());
    }
    janela.close();
}
