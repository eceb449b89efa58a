// The goods lines of the sale note window as the seller meets them: the pages that hold lines
// (goods, consumption material of a service order), the requester of a service order's line, the
// switch to unregistered goods, and how the grid lays out and orders the lines.
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "sales/formVendaCadastro.h"
#include "tests/sales/CenarioJanelaVenda.h"

#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

struct ItensVenda : CenarioJanelaVenda {};

TEST_F(ItensVenda, OrdemDeServicoSolicitanteEMaterialDeConsumo)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (7, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("7"));
    a.parametro(QStringLiteral("VE_EXIBIR_CONSUMO"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_ACEITAR_MERC_SC"), QStringLiteral("SIM"));
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    const int mecanico = a.criaUsuario(QStringLiteral("MECANICO"), QStringLiteral("mec-1"), 1);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Before the kind makes it a service note, the parts and consumption pages are not offered.
        auto* paginas = t.widget<QTabWidget>(QStringLiteral("pageControl1"));
        const auto oferecida = [&](const char* pagina) { return paginas->isTabVisible(paginas->indexOf(t.widget(QLatin1String(pagina)))); };
        EXPECT_FALSE(oferecida("tsServicos"));
        EXPECT_FALSE(oferecida("tsConsumo"));
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("ORDEM DE SERVIÇO"));
        t.tecla(Qt::Key_Return);
        EXPECT_TRUE(oferecida("tsConsumo"));

        // A goods line of a service order needs its requester.
        t.clica(QStringLiteral("sbGridInsereProd"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("dblSolicitante")));
        t.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbeQtdeProduto"), QStringLiteral("2"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dblSolicitante"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(),
                  QStringLiteral("Dados incompletos!!!\rProduto, Valor, Solicitante, Quantidade são obrigatórios!"));
        // F10: the users' register as a picker.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& u) {
            const int linha = u.coluna(QStringLiteral("grdUsuarios"), QStringLiteral("Usuário")).indexOf(QStringLiteral("MECANICO"));
            ASSERT_GE(linha, 0);
            u.clicaCelula(QStringLiteral("grdUsuarios"), linha, QStringLiteral("Usuário"), 2);
        }));
        t.foca(QStringLiteral("dblSolicitante"));
        t.tecla(Qt::Key_F10);
        EXPECT_EQ(t.texto(QStringLiteral("dblSolicitante")), QStringLiteral("MECANICO"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Solicitante")), QStringList{QStringLiteral("MECANICO")});

        // Neither description nor code: entering the quantity turns the line into unregistered
        // goods, and an empty unregistered description turns it back.
        EXPECT_EQ(t.focado(), QStringLiteral("edtCodigo"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        Tela::processa();
        EXPECT_TRUE(t.visivel(QStringLiteral("pnAvulsa")));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeMercAvulsa"));
        t.foca(QStringLiteral("dbeQtdeProduto"));
        Tela::processa();
        EXPECT_FALSE(t.visivel(QStringLiteral("pnAvulsa")));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeProduto3"));
        t.tecla(Qt::Key_Escape);

        // Consumption material: its own lines, priced at cost, no requester asked, its own total.
        // The service pages put the cursor on their lines (the kind box stays on the main page).
        t.abreAba(QStringLiteral("3 - Peças e Serviços"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbgProdutos"));
        t.abreAba(QStringLiteral("4 - Material de Consumo"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbgProdutos"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 0);
        EXPECT_EQ(t.texto(QStringLiteral("Total Mat.Consumo:")), QStringLiteral("0,00"));
        t.clica(QStringLiteral("sbGridInsereProd"));
        t.digita(QStringLiteral("edtCodigo"), QString::number(caderno));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbePrecoProduto")), QStringLiteral("10,00"));
        t.abreAba(QStringLiteral("1- Principal"));   // the page of an open line stays
        EXPECT_EQ(t.widget<QTabWidget>(QStringLiteral("pageControl1"))->currentWidget()->objectName(), QStringLiteral("tsConsumo"));
        t.foca(QStringLiteral("dbeQtdeProduto"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")), QStringList{QStringLiteral("CADERNO UNIVERSITARIO")});
        EXPECT_EQ(t.texto(QStringLiteral("Total Mat.Consumo:")), QStringLiteral("10,00"));
        t.abreAba(QStringLiteral("1- Principal"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")), QStringList{QStringLiteral("CANETA AZUL")});
        EXPECT_EQ(t.texto(QStringLiteral("Total Peças:")), QStringLiteral("5,00"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(TIPO || ID_MERCADORIA || ':' || COALESCE(ID_SOLICITANTE, 0) || '=' || VALORTOTAL, ' ') FROM "
                                     "(SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"), {id}),
              QStringLiteral("M%1:%2=5.00 S%3:0=10.00").arg(caneta).arg(mecanico).arg(caderno));
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT VALORCONSUMO FROM ENS_ORDEMSERVICO WHERE ID_MOVIMENTO = ?"), {id}).toDouble(), 10.0);
}

TEST(OrdemItensNota, RegrasDeUmaParaAOutra)
{
    const struct {
        int codigo, ordem;
        bool prefixo, consignada, orcto;
        const char* linhas;
        const char* agrupado;
    } casos[] = {
        {0, 0, false, false, false, "ORDER BY CODIGO_PADRAO", "ORDER BY CODIGO_PADRAO2"},
        {0, 0, true, false, false, "ORDER BY CP.CODIGO", "ORDER BY CODPADRAOPRINCIPAL"},
        {1, 0, true, false, false, "ORDER BY CODIGOMERCADORIA", "ORDER BY CODIGOMERCADORIA2"},
        {3, 2, true, false, false, "ORDER BY CP.CODIGO", "ORDER BY CODPADRAOPRINCIPAL"},
        {1, 2, false, false, false, "ORDER BY CODIGO_PADRAO", "ORDER BY CODIGOMERCADORIA2"},
        {0, 3, false, false, false, "ORDER BY MERCADORIA", "ORDER BY CODIGO_PADRAO2"},
        {0, 4, false, false, false, "ORDER BY ID_ITENSMOVIMENTO", "ORDER BY CODIGO_PADRAO2"},
        {0, 9, false, false, false, "ORDER BY CODIGO_PADRAO", "ORDER BY CODIGO_PADRAO2"},
        {1, 4, false, true, false, "ORDER BY MERCADORIA", "ORDER BY MERCADORIA2"},
        {1, 4, false, true, true, "ORDER BY MERCADORIA", "ORDER BY GRUPO,MERCADORIA2"},
    };
    for (const auto& c : casos) {
        const OrdemItens o = OrdemItensNota(c.codigo, c.ordem, c.prefixo, c.consignada, c.orcto);
        EXPECT_EQ(o.linhas, QLatin1String(c.linhas)) << c.codigo << " " << c.ordem;
        EXPECT_EQ(o.agrupado, QLatin1String(c.agrupado)) << c.codigo << " " << c.ordem;
    }
}

// The window orders its lines as the parameters say (by description here, the unregistered goods'
// own among them) and shows a service note the pages the business uses.
TEST_F(ItensVenda, OrdemDasLinhasEPaginasPelosParametros)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (7, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("7"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {venda});
    a.parametro(QStringLiteral("VE_ORDEM_PREFERIDA"), QStringLiteral("3"));
    a.parametro(QStringLiteral("VE_EXIBIR_MEDICAO"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_EXIBIR_CONSUMO"), QStringLiteral("SIM"));
    const int id = a.nota(venda, cli, 0);
    a.item(id, caneta, 1, 2.5);
    a.item(id, caderno, 1, 20);
    const int avulsa = a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
    a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, VALORMERCADORIA, VALORTOTAL) "
                             "VALUES (?, ?, 1, 'A', 5, 5)"), {avulsa, id});
    a.executa(QStringLiteral("INSERT INTO ENS_MERCADORIAAVULSA (ID_MERCADORIAAVULSA, ID_ITENSMOVIMENTO, ID_MOVIMENTO, DESCRICAO) "
                             "VALUES (?, ?, ?, 'BORRACHA')"),
              {avulsa, avulsa, id});
    const auto abas = [](Tela& t) {
        QStringList v;
        auto* p = t.widget<QTabWidget>(QStringLiteral("pageControl1"));
        for (int i = 0; i < p->count(); ++i)
            if (p->isTabVisible(i)) v << p->widget(i)->objectName();
        return v;
    };
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")),
                  (QStringList{QStringLiteral("BORRACHA"), QStringLiteral("CADERNO UNIVERSITARIO"), QStringLiteral("CANETA AZUL")}));
        EXPECT_EQ(abas(t), (QStringList{QStringLiteral("tsPrincipal"), QStringLiteral("tsDadosAdicionais"), QStringLiteral("tsServicos"),
                                        QStringLiteral("tsConsumo"), QStringLiteral("tsMedicao"), QStringLiteral("tsCustos")}));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    // Quotes never show consumption or measurements; the check list takes the costs' place.
    a.parametro(QStringLiteral("VE_CKLIST_OS"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {a.tipoNota(QStringLiteral("ORÇAMENTO"), true)});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.tecla(Qt::Key_Return);   // the only quote kind, taken on entering its box, lays the window out on leaving it
        EXPECT_EQ(abas(t), (QStringList{QStringLiteral("tsPrincipal"), QStringLiteral("tsDadosAdicionais"), QStringLiteral("tsServicos"),
                                        QStringLiteral("tsCheckList")}));
        t.clica(QStringLiteral("Cancelar"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    {
        TformVendaCadastro janela(nullptr, ModoNota::Orcamento);
        Dialogos::Modal(janela);
    }
}

// Lines typed one after the other take their place in the list's order (by standard code here: none
// first, ties in the order typed), as the note read anew shows them; a discount given between two
// lines reaches the lines already in the list.
TEST_F(ItensVenda, LinhasDigitadasNaOrdemDaListaComoAoReabrir)
{
    a.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(a.tipoCodigoBarras));
    const int c300 = a.mercadoria(QStringLiteral("C300"), 1, 0, QStringLiteral("300"));
    const int c100 = a.mercadoria(QStringLiteral("C100"), 1, 0, QStringLiteral("100"));
    const int c20 = a.mercadoria(QStringLiteral("C20"), 1, 0, QStringLiteral("20"));
    const int c1000 = a.mercadoria(QStringLiteral("C1000"), 1, 0, QStringLiteral("1000"));
    a.parametro(QStringLiteral("VE_INIBE_MSG_EST_NEG"), QStringLiteral("SIM"));
    const QString descricao = QStringLiteral("Descrição");
    QStringList lista;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_I);
        const struct {
            int produto;
            QStringList antes;
        } passos[] = {
            {c300, {QStringLiteral("C300")}},
            {c100, {QStringLiteral("C100"), QStringLiteral("C300")}},
            {caneta, {QStringLiteral("CANETA AZUL"), QStringLiteral("C100"), QStringLiteral("C300")}},
            {c20, {QStringLiteral("CANETA AZUL"), QStringLiteral("C100"), QStringLiteral("C20"), QStringLiteral("C300")}},
            {c100, {QStringLiteral("CANETA AZUL"), QStringLiteral("C100"), QStringLiteral("C100"), QStringLiteral("C20"), QStringLiteral("C300")}},
            {c1000, {QStringLiteral("CANETA AZUL"), QStringLiteral("C100"), QStringLiteral("C100"), QStringLiteral("C1000"),
                     QStringLiteral("C20"), QStringLiteral("C300")}},
        };
        for (const auto& p : passos) {
            linha(t, QString::number(p.produto), QString(), QStringLiteral("1"));
            EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), descricao), p.antes) << p.produto;
        }
        t.tecla(Qt::Key_Escape);
        t.digita(QStringLiteral("dbeDescPerc"), QStringLiteral("10"));
        t.tecla(Qt::Key_Tab);
        t.clica(QStringLiteral("sbGridInsereProd"));
        linha(t, QString::number(caderno), QString(), QStringLiteral("1"));
        lista = t.coluna(QStringLiteral("dbgProdutos"), descricao);
        EXPECT_EQ(lista.size(), 7);
        EXPECT_EQ(lista.value(1), QStringLiteral("CADERNO UNIVERSITARIO"));
        // Every line shows the note's discount in its net price, the ones typed before it too.
        DataSet& itens = *dmENS->cdsItensVenda;
        for (int l = 0; l < itens.linhasLidas(); ++l)
            EXPECT_DOUBLE_EQ(itens.valorNaLinha(l, itens.FieldByName(QStringLiteral("DESCONTOPERCENTUAL")).Index()).toDouble(), 10.0);
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    const int id = a.ultimaNota();
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), descricao), lista);
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
}

// The line grid's columns follow the business: grades, goods sold by measure, requisitions (never
// on quotes) and a consignment business; the code is shown with the code mask.
TEST_F(ItensVenda, ColunasDaGradeDeLinhasPelosParametros)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (8, 'CONSIGNADA')"));
    const int grade = a.sys.NovoCodigo(QStringLiteral("CODGRADE"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (?, 'AZUL', 'S')"), {grade});
    const int orcamento = a.tipoNota(QStringLiteral("ORÇAMENTO"), true);
    int notas[2] = {a.nota(venda, cli, 0), a.nota(orcamento, cli, 0)};
    for (int id : notas) {
        a.item(id, caneta, 2, 2.5);
        a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET CODGRADE = ?, ID_REQUISITANTE = ?, CODREQUISICAO = 41, LARGURA = 1.5, "
                                 "COMPRIMENTO = 2, QT_PECAS = 3 WHERE ID_MOVIMENTO = ?"),
                  {grade, a.usuario, id});
    }
    const QString base = QStringLiteral("Código|Descrição|Qtde|Pr.Unitário|Total");
    const struct {
        const char* grade;
        const char* requisicao;
        const char* medidas;
        const char* ramo;
        const char* mascara;
        bool orcamento;
        QString titulos;
        const char* codigo;   // the code column of the line
    } casos[] = {
        {"NAO", "NAO", "N", "0", "", false, base + QStringLiteral("|Vendedor"), ""},
        {"SIM", "NAO", "N", "0", "99999", false, QStringLiteral("Código|Descrição|Grade|Qtde|Pr.Unitário|Total|Vendedor"), "00000"},
        {"NAO", "SIM", "N", "0", "", false, base + QStringLiteral("|Vendedor|Requisitante|Requisição|Dt.Lançamento"), ""},
        {"NAO", "SIM", "N", "0", "", true, base + QStringLiteral("|Vendedor"), ""},
        {"NAO", "SIM", "N", "8", "", false, base + QStringLiteral("|Conferente|Requisição|Dt.Lançamento"), ""},
        {"SIM", "SIM", "S", "0", "", false, QStringLiteral("Descrição|Grade|Qtde|Pr.Unitário|Total|Largura|Comprimento|Qt.Peças"), nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulos.toStdString());
        a.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QLatin1String(c.grade));
        a.parametro(QStringLiteral("GE_TRABALHA_REQ"), QLatin1String(c.requisicao));
        a.parametro(QStringLiteral("VE_LARGURA_COMPRIMEN"), QLatin1String(c.medidas));
        a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QLatin1String(c.ramo));
        a.parametro(QStringLiteral("GE_MASCARA_CODIGO"), QLatin1String(c.mascara));
        const bool grades = qstrcmp(c.grade, "SIM") == 0;
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            EXPECT_EQ(t.titulos(QStringLiteral("dbgProdutos")).join(QLatin1Char('|')), c.titulos);
            if (c.codigo) {
                const QString esperado = *c.codigo ? QStringLiteral("%1").arg(caneta, 5, 10, QLatin1Char('0')) : QString::number(caneta);
                EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Código")), esperado);
            }
            auto* g = t.widget<DBGrid>(QStringLiteral("dbgProdutos"));
            if (grades) {
                EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Grade")), QStringLiteral("AZUL"));
                EXPECT_EQ(g->columnWidth(int(g->modelo()->colunas().indexOf(QStringLiteral("GRADE")))), 78);
            }
            // The grade box of the entry panel goes with the grades; without it the description is wider.
            EXPECT_EQ(t.widget(QStringLiteral("dblGrade"))->isHidden(), !grades);
            if (!grades) {
                EXPECT_EQ(t.widget(QStringLiteral("dbeProduto3"))->width(), 312);
            }
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr, c.orcamento ? ModoNota::Orcamento : ModoNota::Venda);
        janela.IdMovimentoInicial = notas[c.orcamento ? 1 : 0];
        Dialogos::Modal(janela);
    }
}

// Where stock is kept by grade, the line's grade is chosen in the grade box (the product's only
// grade is taken at once); a line without one is refused and keeps what was typed.
TEST_F(ItensVenda, GradeDaLinhaPelaCaixaDeGrade)
{
    a.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_INIBE_MSG_EST_NEG"), QStringLiteral("SIM"));
    const int camiseta = a.mercadoria(QStringLiteral("CAMISETA"), 30);
    const int bone = a.mercadoria(QStringLiteral("BONE"), 15);
    int p = 0, m = 0, u = 0;
    for (auto [codigo, nome] : {std::pair{&p, "P"}, {&m, "M"}, {&u, "U"}}) {
        *codigo = a.sys.NovoCodigo(QStringLiteral("CODGRADE"));
        a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (?, ?, 'S')"), {*codigo, QLatin1String(nome)});
    }
    const int inativa = a.sys.NovoCodigo(QStringLiteral("CODGRADE"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (?, 'GG', 'N')"), {inativa});
    for (auto [produto, g] : {std::pair{camiseta, p}, {camiseta, m}, {camiseta, inativa}, {bone, u}})
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, 10)"), {produto, g});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_I);
        t.digita(QStringLiteral("edtCodigo"), QString::number(camiseta));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dblGrade"));
        EXPECT_EQ(t.itens(QStringLiteral("dblGrade")), (QStringList{QString(), QStringLiteral("M"), QStringLiteral("P")}));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeQtdeProduto"));
        t.digita(QStringLiteral("dbeQtdeProduto"), QStringLiteral("2"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Dados incompletos!!!\rProduto, Valor, Quantidade são obrigatórios!"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QStringLiteral("CAMISETA"));
        t.escolhe(QStringLiteral("dblGrade"), QStringLiteral("M"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeQtdeProduto")), QStringLiteral("2"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        // The next line: a product of one grade goes straight to the quantity with its grade.
        t.digita(QStringLiteral("edtCodigo"), QString::number(bone));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeQtdeProduto"));
        EXPECT_EQ(t.texto(QStringLiteral("dblGrade")), QStringLiteral("U"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Grade")), (QStringList{QStringLiteral("M"), QStringLiteral("U")}));
        // Changing a line shows its grade.
        t.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Grade"));
        t.clica(QStringLiteral("sbGridAlteraProd"));
        EXPECT_EQ(t.texto(QStringLiteral("dblGrade")), QStringLiteral("M"));
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_MERCADORIA || '/' || CODGRADE || '=' || QUANTIDADE, ' ') FROM "
                                     "(SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"), {id}),
              QStringLiteral("%1/%2=2.00000 %3/%4=1.00000").arg(camiseta).arg(m).arg(bone).arg(u));
}

// Prices by table: a new note takes the default table, its lines the table's rate, and another
// table chosen re-prices them; without tables the box is not shown and the condition takes its room.
TEST_F(ItensVenda, TabelaDePrecoDaNota)
{
    a.executa(QStringLiteral("INSERT INTO EST_TAXA (CODTAXA, NOME, TAXA) VALUES (1, 'BALCAO', 10)"));
    a.executa(QStringLiteral("INSERT INTO EST_TAXA (CODTAXA, NOME, TAXA) VALUES (2, 'ATACADO', -20)"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, TAXA, ATIVO) VALUES (5, '3X', 3, 5, 'S')"));
    a.parametro(QStringLiteral("VE_TAXA_AVULSA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_TAXA_PADRAO"), QStringLiteral("1"));
    a.parametro(QStringLiteral("VE_PLANO_NV"), QStringLiteral("5"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("dblPreco")), QStringLiteral("BALCAO"));
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_I);
        t.digita(QStringLiteral("edtCodigo"), QString::number(caderno));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbePrecoProduto")), QStringLiteral("22,00"));   // the table's 10 %, not the condition's 5 %
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Escape);
        // Another table: the lines follow it as the box is left.
        t.escolhe(QStringLiteral("dblPreco"), QStringLiteral("ATACADO"));
        t.foca(QStringLiteral("dbeDescPerc"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Pr.Unitário")), QStringList{QStringLiteral("16,00")});
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("16,00"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    const int id = a.ultimaNota();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODTAXA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 2);
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toDouble(), 16.0);

    a.parametro(QStringLiteral("VE_TAXA_AVULSA"), QStringLiteral("NAO"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_TRUE(t.widget(QStringLiteral("dblPreco"))->isHidden());
        EXPECT_GE(t.widget(QStringLiteral("dblcbPlano"))->width(), 219);
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = id;
    Dialogos::Modal(janela);
}

// Goods sold by measure: the first key typed in the quantity opens the measure box, whose "Salvar"
// makes the quantity pieces × width × length. A line without a requester starts on one piece; a
// service order's line (with its requester) starts on the width, and no piece count is one piece.
TEST_F(ItensVenda, QuantidadePelaCaixaDeLarguraEComprimento)
{
    a.parametro(QStringLiteral("VE_LARGURA_COMPRIMEN"), QStringLiteral("S"));
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (7, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("7"));
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    const struct {
        const char* tipo;
        const char* foco;        // where the box opens
        const char* pecas;       // the piece count it shows
        QStringList digitado;    // typed from there, Enter after each
        const char* quantidade;
        const char* gravado;     // LARGURA/COMPRIMENTO/QT_PECAS=QUANTIDADE of the line
    } casos[] = {
        {"VENDA", "dbEditQT_PECAS", "1", {QStringLiteral("2"), QStringLiteral("1,25"), QStringLiteral("3,1")}, "7,75",
         "1.25000/3.10000/2.00000=7.75000"},
        {"ORDEM DE SERVIÇO", "dbeditLargura", "", {QStringLiteral("2"), QStringLiteral("3")}, "6,00", "2.00000/3.00000/-=6.00000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.escolhe(QStringLiteral("dblcbTipoLan"), QString::fromUtf8(c.tipo));
            t.tecla(Qt::Key_Return);
            t.digita(QStringLiteral("edtCliente"), QString::number(cli));
            t.tecla(Qt::Key_Return);
            t.tecla(Qt::Key_I);
            t.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
            t.tecla(Qt::Key_Return);
            EXPECT_FALSE(t.visivel(QStringLiteral("groupLarguraComprimento")));
            t.tecla(Qt::Key_5);
            EXPECT_TRUE(t.visivel(QStringLiteral("groupLarguraComprimento")));
            EXPECT_EQ(t.focado(), QLatin1String(c.foco));
            EXPECT_EQ(t.texto(QStringLiteral("Qt.Peças")), QLatin1String(c.pecas));
            EXPECT_EQ(t.texto(QStringLiteral("dbeQtdeProduto")), QStringLiteral("1"));
            // Esc is the box's "Cancelar": back in the quantity, which stays.
            t.tecla(Qt::Key_Escape);
            EXPECT_FALSE(t.visivel(QStringLiteral("groupLarguraComprimento")));
            EXPECT_EQ(t.focado(), QStringLiteral("dbeQtdeProduto"));
            EXPECT_TRUE(t.visivel(QStringLiteral("pnProdutos")));
            // Enter is a key too; a measure that is not a number is refused where it was typed.
            t.tecla(Qt::Key_Return);
            t.digita(QStringLiteral("Largura"), QStringLiteral("1x"));
            t.clica(QStringLiteral("BitBtn8"));
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Valor inválido!"));
            EXPECT_EQ(t.focado(), QStringLiteral("dbeditLargura"));
            t.foca(QLatin1String(c.foco));
            for (const QString& v : c.digitado) {
                t.digita(t.focado(), v);
                t.tecla(Qt::Key_Return);
            }
            EXPECT_FALSE(t.visivel(QStringLiteral("groupLarguraComprimento")));
            EXPECT_EQ(t.texto(QStringLiteral("dbeQtdeProduto")), QLatin1String(c.quantidade));
            EXPECT_EQ(t.focado(), QStringLiteral("dbePrecoProduto"));
            t.tecla(Qt::Key_Return);
            if (t.focado() == QStringLiteral("dblSolicitante")) {
                t.escolhe(QStringLiteral("dblSolicitante"), QStringLiteral("VENDEDOR"));
                t.tecla(Qt::Key_Return);
            }
            t.tecla(Qt::Key_Escape);
            EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Qtde")), QStringList{QLatin1String(c.quantidade)});
            // Changing the line: the box shows its measures, its piece count kept.
            t.clica(QStringLiteral("sbGridAlteraProd"));
            t.foca(QStringLiteral("dbeQtdeProduto"));
            t.tecla(Qt::Key_1);
            EXPECT_EQ(t.texto(QStringLiteral("Comprimento")), c.digitado.last());
            EXPECT_EQ(t.texto(QStringLiteral("Qt.Peças")), *c.pecas ? c.digitado.first() : QString());
            t.tecla(Qt::Key_Escape);
            t.tecla(Qt::Key_Escape);
            t.tecla(Qt::Key_S, Qt::AltModifier);
            t.tecla(Qt::Key_Escape);
        }));
        {
            TformVendaCadastro janela(nullptr);
            Dialogos::Modal(janela);
        }
        const int id = a.ultimaNota();
        EXPECT_EQ(a.texto(QStringLiteral("SELECT LARGURA || '/' || COMPRIMENTO || '/' || COALESCE(QT_PECAS, '-') || '=' || QUANTIDADE "
                                         "FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
                  QLatin1String(c.gravado));
    }
}

// The code of a line opened for change follows the preferred code: the system code under its mask
// (also when none is preferred), with the grade after it in the grade code mode, or the standard code.
TEST_F(ItensVenda, CodigoDaLinhaPeloCodigoPreferido)
{
    a.parametro(QStringLiteral("GE_MASCARA_CODIGO"), QStringLiteral("99999"));
    a.parametro(QStringLiteral("GE_MASCARA_GRADE"), QStringLiteral("99999-999;0;_"));
    a.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(a.tipoCodigoBarras));
    const int camiseta = a.mercadoria(QStringLiteral("CAMISETA"), 30, 0, QStringLiteral("7890001"));
    const int m = a.sys.NovoCodigo(QStringLiteral("CODGRADE"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (?, 'M', 'S')"), {m});
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, 10)"), {camiseta, m});
    a.parametro(QStringLiteral("VE_INIBE_MSG_EST_NEG"), QStringLiteral("SIM"));
    const int id = a.nota(venda, cli, 0);
    a.item(id, camiseta, 1, 30);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET CODGRADE = ? WHERE ID_MOVIMENTO = ?"), {m, id});
    const QString produto = QStringLiteral("%1").arg(camiseta, 5, 10, QLatin1Char('0'));
    const struct {
        const char* preferido;
        QString codigo;
    } casos[] = {
        {"1", produto},
        {"3", produto + QStringLiteral("-%1").arg(m, 3, 10, QLatin1Char('0'))},
        {"2", QStringLiteral("7890001")},
        {"", produto},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.preferido);
        a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QLatin1String(c.preferido));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.clica(QStringLiteral("Alterar"));
            t.clica(QStringLiteral("sbGridAlteraProd"));
            EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), c.codigo);
            // Left as shown, the code is not looked up again: the line keeps its product and grade.
            t.foca(QStringLiteral("dbeQtdeProduto"));
            t.digita(QStringLiteral("dbeQtdeProduto"), QStringLiteral("2"));
            t.tecla(Qt::Key_Return);
            t.tecla(Qt::Key_Return);
            EXPECT_TRUE(a.dialogos.textos().isEmpty()) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
            t.tecla(Qt::Key_S, Qt::AltModifier);
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
        EXPECT_EQ(a.texto(QStringLiteral("SELECT ID_MERCADORIA || '/' || CODGRADE || '=' || QUANTIDADE FROM ENS_ITENSMOVIMENTO "
                                         "WHERE ID_MOVIMENTO = ?"), {id}),
                  QStringLiteral("%1/%2=2.00000").arg(camiseta).arg(m));
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = NULL WHERE ID_MOVIMENTO = ?"), {id});
    }
}

// The grade code mode: "*" switches the box between the system code (with the grade mask) and the
// alternative code; the grade is read from the code (the only grade of a product; none in a code of
// the product alone; a grade the product lacks is refused), and a grade picked in the box is
// written into the code.
TEST_F(ItensVenda, CodigoComGradeEAlternativo)
{
    a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("3"));
    a.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("GE_MASCARA_CODIGO"), QStringLiteral("99999"));
    a.parametro(QStringLiteral("GE_MASCARA_GRADE"), QStringLiteral("99999-999;0;_"));
    a.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(a.tipoCodigoBarras));
    a.parametro(QStringLiteral("VE_INIBE_MSG_EST_NEG"), QStringLiteral("SIM"));
    const int camiseta = a.mercadoria(QStringLiteral("CAMISETA"), 30, 0, QStringLiteral("7890001"));
    const int bone = a.mercadoria(QStringLiteral("BONE"), 15);
    int p = 0, m = 0, u = 0;
    for (auto [codigo, nome] : {std::pair{&p, "P"}, {&m, "M"}, {&u, "U"}}) {
        *codigo = a.sys.NovoCodigo(QStringLiteral("CODGRADE"));
        a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (?, ?, 'S')"), {*codigo, QLatin1String(nome)});
    }
    for (auto [produto, g] : {std::pair{camiseta, p}, {camiseta, m}, {bone, u}})
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, 10)"), {produto, g});
    const auto codigo = [](int produto, int grade = 0) {
        return QStringLiteral("%1").arg(produto, 5, 10, QLatin1Char('0')) +
               (grade > 0 ? QStringLiteral("%1").arg(grade, 3, 10, QLatin1Char('0')) : QString());
    };
    const auto mostrado = [](const QString& c) { return c.left(5) + QLatin1Char('-') + c.mid(5).leftJustified(3, QLatin1Char('_')); };
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_I);
        EXPECT_EQ(t.texto(QStringLiteral("lblCodigo")), QStringLiteral("Código:"));
        // The alternative code: the standard code, no grade read from it.
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("*"));
        EXPECT_EQ(t.texto(QStringLiteral("lblCodigo")), QStringLiteral("Cód.Alternativo:"));
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("7890001"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QStringLiteral("7890001"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QStringLiteral("CAMISETA"));
        EXPECT_EQ(t.focado(), QStringLiteral("dblGrade"));
        t.tecla(Qt::Key_Escape);
        // The next line begins on the system code: product and grade in one code.
        t.tecla(Qt::Key_I);
        EXPECT_EQ(t.texto(QStringLiteral("lblCodigo")), QStringLiteral("Código:"));
        t.digita(QStringLiteral("edtCodigo"), codigo(camiseta, m));
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), mostrado(codigo(camiseta, m)));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeQtdeProduto"));
        EXPECT_EQ(t.texto(QStringLiteral("dblGrade")), QStringLiteral("M"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        // A product of one grade: its code alone takes that grade.
        t.digita(QStringLiteral("edtCodigo"), codigo(bone));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dblGrade")), QStringLiteral("U"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        // A grade the product does not have.
        t.digita(QStringLiteral("edtCodigo"), codigo(camiseta, u));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Grade não encontrada para esta mercadoria!"));
        EXPECT_EQ(t.focado(), QStringLiteral("edtCodigo"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QStringLiteral("CAMISETA"));
        EXPECT_EQ(t.texto(QStringLiteral("dblGrade")), QString());
        t.tecla(Qt::Key_Return);   // still refused
        EXPECT_EQ(t.focado(), QStringLiteral("edtCodigo"));
        // The product's code alone leaves the grade to the box, whose choice goes into the code.
        t.digita(QStringLiteral("edtCodigo"), codigo(camiseta));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dblGrade"));
        t.escolhe(QStringLiteral("dblGrade"), QStringLiteral("P"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), mostrado(codigo(camiseta, p)));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_MERCADORIA || '/' || CODGRADE, ' ') FROM "
                                     "(SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"), {id}),
              QStringLiteral("%1/%2 %3/%4 %1/%5").arg(camiseta).arg(m).arg(bone).arg(u).arg(p));
}

// What the code box lets through: a system code of five digits at most ("CODIGO DO SISTEMA", a
// selection is typed over), upper case otherwise.
TEST_F(ItensVenda, TeclasDaCaixaDeCodigo)
{
    const struct {
        const char* preferido;
        const char* digitado;
        const char* mostrado;
    } casos[] = {
        {"CODIGO DO SISTEMA", "12a3.4567", "12345"},
        {"2", "abc-12", "ABC-12"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.preferido);
        a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QLatin1String(c.preferido));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
            t.tecla(Qt::Key_Return);
            t.digita(QStringLiteral("edtCliente"), QString::number(cli));
            t.tecla(Qt::Key_Return);
            t.tecla(Qt::Key_I);
            t.digita(QStringLiteral("edtCodigo"), QLatin1String(c.digitado));
            EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QLatin1String(c.mostrado));
            t.digita(QStringLiteral("edtCodigo"), QStringLiteral("9"));
            EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QStringLiteral("9"));
            t.tecla(Qt::Key_Escape);
            t.clica(QStringLiteral("Cancelar"));
        }));
        a.dialogos.responde(Dialogos::Resposta::Sim);
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
}

// In a consignment business goods lines go only on the day they were entered, with the release
// right; an earlier one is a return. A double click on the grid opens a line for change.
TEST_F(ItensVenda, ExclusaoDeLinhaNaConsignacao)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (8, 'VENDA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("8"));
    const int id = a.nota(venda, cli, 0);
    a.item(id, caneta, 1, 2.5);
    a.item(id, caderno, 1, 20);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DTLANCAMENTO = CASE WHEN ID_MERCADORIA = ? THEN CURRENT_DATE - 1 "
                             "ELSE CURRENT_DATE END WHERE ID_MOVIMENTO = ?"),
              {caneta, id});
    const struct {
        const char* descricao;
        int direito;              // STATUS of "Liberar compras acima do Limite" (1 blocked)
        const char* mensagem;
        bool excluida;
    } casos[] = {
        {"CANETA AZUL", 0, "Esta mercadoria não foi lançada hoje!\r\rFaça a devolução!", false},
        {"CADERNO UNIVERSITARIO", 1, nullptr, false},
        {"CADERNO UNIVERSITARIO", 0, nullptr, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        a.executa(QStringLiteral("DELETE FROM USR_ACESSO WHERE OPCAO = 'Liberar compras acima do Limite'"));
        a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"), c.direito);
        const qsizetype vistas = a.dialogos.textos().size();
        if (c.excluida) a.dialogos.responde(Dialogos::Resposta::Sim);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.clica(QStringLiteral("Alterar"));
            const int linha = t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")).indexOf(QString::fromUtf8(c.descricao));
            t.clicaCelula(QStringLiteral("dbgProdutos"), linha, QStringLiteral("Descrição"), 2);
            EXPECT_TRUE(t.visivel(QStringLiteral("pnProdutos")));
            EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QString::fromUtf8(c.descricao));
            t.tecla(Qt::Key_Escape);
            t.tecla(Qt::Key_E);
            if (c.mensagem) {
                EXPECT_EQ(a.dialogos.textos().mid(vistas), QStringList{QString::fromUtf8(c.mensagem)});
            }
            EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")).contains(QString::fromUtf8(c.descricao)),
                      !c.excluida);
            t.clica(QStringLiteral("Salvar"));
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 1);
}

// A vehicle sold (a product of the plate classification) gets its additional data asked on the line
// just saved; other goods do not.
TEST_F(ItensVenda, DadosAdicionaisDaLinhaDeVeiculo)
{
    a.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO1 (CODCLASSIFICACAO1, NOME) VALUES (5, 'VEICULOS')"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO1 = 5 WHERE ID_MERCADORIA = ?"), {caderno});
    a.parametro(QStringLiteral("VE_CLASSIF_PLACA"), QStringLiteral("5"));
    QList<std::pair<int, int>> abertas;
    const AcaoLinhaVenda adicionaisInstalados = ganchosVenda().dadosAdicionaisLinha;
    DefineDadosAdicionaisLinha([&](int idMovimento, int idItem) { abertas.append({idMovimento, idItem}); });
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_I);
        linha(t, QString::number(caneta), QString(), QStringLiteral("1"));
        EXPECT_TRUE(abertas.isEmpty());
        linha(t, QString::number(caderno), QString(), QStringLiteral("1"));
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    DefineDadosAdicionaisLinha(adicionaisInstalados);
    const int id = a.ultimaNota();
    const int item = a.valor(QStringLiteral("SELECT ID_ITENSMOVIMENTO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                             {id, caderno})
                         .toInt();
    EXPECT_EQ(abertas, (QList<std::pair<int, int>>{{id, item}}));
}

// Where goods leave by requisition the entry panel does not open: a new line is refused pointing to
// "Requisição", and changing one offers its vehicle data (lines with a plate) and its unit price.
TEST_F(ItensVenda, LinhasPorRequisicao)
{
    a.parametro(QStringLiteral("GE_TRABALHA_REQ"), QStringLiteral("SIM"));
    const int id = a.nota(venda, cli, 0);
    a.item(id, caneta, 1, 2.5);
    a.item(id, caderno, 1, 20);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET PLACA = 'ABC1D23' WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"), {id, caderno});
    QStringList abertas;
    const AcaoLinhaVenda adicionaisInstalados = ganchosVenda().dadosAdicionaisLinha;
    DefineDadosAdicionaisLinha([&](int, int item) { abertas << QStringLiteral("placa %1").arg(item); });
    const AcaoLinhaVenda precoInstalado = ganchosVenda().precoUnitarioLinha;
    DefinePrecoUnitarioLinha([&](int, int item) { abertas << QStringLiteral("preço %1").arg(item); });
    const auto item = [&](int produto) {
        return a.valor(QStringLiteral("SELECT ID_ITENSMOVIMENTO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                       {id, produto})
            .toInt();
    };
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("Alterar"));
        t.clica(QStringLiteral("sbGridInsereProd"));
        EXPECT_EQ(a.dialogos.textos(), QStringList{QStringLiteral("Para incluir mercadoria escolha a opção \"Requisição\"!")});
        EXPECT_FALSE(t.visivel(QStringLiteral("pnProdutos")));
        for (const QString& descricao : {QStringLiteral("CANETA AZUL"), QStringLiteral("CADERNO UNIVERSITARIO")}) {
            t.clicaCelula(QStringLiteral("dbgProdutos"), t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")).indexOf(descricao),
                          QStringLiteral("Descrição"));
            t.clica(QStringLiteral("sbGridAlteraProd"));
            EXPECT_FALSE(t.visivel(QStringLiteral("pnProdutos")));
        }
        t.clica(QStringLiteral("Salvar"));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    DefineDadosAdicionaisLinha(adicionaisInstalados);
    DefinePrecoUnitarioLinha(precoInstalado);
    EXPECT_EQ(abertas, (QStringList{QStringLiteral("preço %1").arg(item(caneta)), QStringLiteral("placa %1").arg(item(caderno)),
                                    QStringLiteral("preço %1").arg(item(caderno))}));
}

// Leaving the code for the description looks the code up; leaving the description looks it up and
// prices the line; while the line is open the cursor does not leave its panel.
TEST_F(ItensVenda, SaidaDasCaixasDoProduto)
{
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_I);
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("99999"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(a.dialogos.textos(), QStringList{QStringLiteral("Código não encontrado!")});
        EXPECT_EQ(t.focado(), QStringLiteral("edtCodigo"));
        t.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeProduto3"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QStringLiteral("CANETA AZUL"));
        t.digita(QStringLiteral("dbeProduto3"), QStringLiteral("CADERNO"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeQtdeProduto"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QStringLiteral("CADERNO UNIVERSITARIO"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QString::number(caderno));
        EXPECT_EQ(t.texto(QStringLiteral("dbePrecoProduto")), QStringLiteral("20,00"));
        t.foca(QStringLiteral("dbgProdutos"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeProduto3"));
        t.foca(QStringLiteral("dbePrecoProduto"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Pr.Unitário")), QStringList{QStringLiteral("20,00")});
        // Enter from the lines goes on to the note's discount.
        t.foca(QStringLiteral("dbgProdutos"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeDescPerc"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    Dialogos::Modal(janela);
    EXPECT_EQ(a.dialogos.textos().size(), 1) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
}

// The seller of the goods lines: the note's own; where it must be asked (VE_PEDIR_VENDEDOR) and the
// note has none, it is picked once per note before the first line, and no line opens without it.
TEST_F(ItensVenda, VendedorDasLinhas)
{
    a.parametro(QStringLiteral("VE_PEDIR_VENDEDOR"), QStringLiteral("SIM"));
    const int beto = a.criaUsuario(QStringLiteral("BETO"), QStringLiteral("beto-1"), 1);
    const auto novaNota = [&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
    };
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        novaNota(t);
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.clica(QStringLiteral("sbGridInsereProd"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnProdutos")));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& u) {
            EXPECT_EQ(u.janela()->windowTitle(), QStringLiteral("Vendedor"));
            u.clica(QStringLiteral("Confirmar"));
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Usuário não selecionado!"));
            const int linha = u.coluna(QStringLiteral("grdVendedores"), QStringLiteral("Apelido")).indexOf(QStringLiteral("BETO"));
            ASSERT_GE(linha, 0);
            u.clicaCelula(QStringLiteral("grdVendedores"), linha, QStringLiteral("Nome"), 2);
        }));
        t.clica(QStringLiteral("sbGridInsereProd"));
        linha(t, QString::number(caneta), QString(), QStringLiteral("1"));
        linha(t, QString::number(caderno), QString(), QStringLiteral("1"));   // no second question
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        // A note with its seller: no question, the lines are the note seller's.
        t.clica(QStringLiteral("Novo"));
        novaNota(t);
        t.escolhe(QStringLiteral("dblVendedor"), QStringLiteral("VENDEDOR"));
        t.clica(QStringLiteral("sbGridInsereProd"));
        linha(t, QString::number(caneta), QString(), QStringLiteral("1"));
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_VENDEDOR, ' ') FROM (SELECT ID_VENDEDOR FROM ENS_ITENSMOVIMENTO "
                                     "WHERE ID_MOVIMENTO < 9999998 AND TIPO = 'M' ORDER BY ID_ITENSMOVIMENTO)")),
              QStringLiteral("%1 %1 %2").arg(beto).arg(a.usuario));
}

// A line that carries its list price (brought from elsewhere) is held to the product's discount
// limit when its price is changed here: within it the price stays; beyond it the user keeps the
// minimum or the list price, and closing the question leaves the line open at the list price.
TEST_F(ItensVenda, DescontoDeLinhaComPrecoDeLista)
{
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCONTO = 10 WHERE ID_MERCADORIA = ?"), {caneta});
    const int id = a.nota(venda, cli, 0);
    a.item(id, caneta, 1, 2.5);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET PVORIGINAL = 2.5 WHERE ID_MOVIMENTO = ?"), {id});
    const struct {
        const char* digitado;
        int escolha;              // the question's button (-1: no question)
        const char* precoFinal;   // shown in the grid ("" = the line stays open)
    } casos[] = {
        {"2,40", -1, "2,40"},
        {"2", 2, "2,25"},
        {"2", 3, "2,50"},
        {"2", 0, ""},
    };
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("Alterar"));
        for (const auto& c : casos) {
            SCOPED_TRACE(c.digitado);
            if (c.escolha >= 0) a.dialogos.escolhe(c.escolha);
            t.clica(QStringLiteral("sbGridAlteraProd"));
            t.digita(QStringLiteral("dbePrecoProduto"), QLatin1String(c.digitado));
            t.tecla(Qt::Key_Return);
            if (*c.precoFinal) {
                EXPECT_FALSE(t.visivel(QStringLiteral("pnProdutos")));
                EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Pr.Unitário")), QStringList{QLatin1String(c.precoFinal)});
            } else {
                EXPECT_TRUE(t.visivel(QStringLiteral("pnProdutos")));
                EXPECT_EQ(t.focado(), QStringLiteral("dbePrecoProduto"));
                EXPECT_EQ(t.texto(QStringLiteral("dbePrecoProduto")), QStringLiteral("2,50"));
                t.tecla(Qt::Key_Escape);
            }
        }
        t.clica(QStringLiteral("Salvar"));
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = id;
    Dialogos::Modal(janela);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT VALORMERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toDouble(), 2.5);
}

} // namespace
