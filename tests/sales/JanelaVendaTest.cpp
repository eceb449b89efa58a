// The sale note window as the seller meets it: opened from the main menu (F7) on a new note,
// typed through its boxes and keys, refused lines keeping what was typed, saved, deleted, and
// the quote and single-note modes.
#include "framework/Sessao.h"
#include "framework/dmGER.h"
#include "framework/formusCadPerfil.h"
#include "framework/formPrincipal.h"
#include "registers/assistencia/dmASS.h"
#include "platform/windows/Caminhos.h"
#include "sales/CreditoVenda.h"
#include "sales/RecusaVenda.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaImagem.h"
#include "sales/formVendaEscolhePreco.h"
#include "sales/VendaPerdida.h"
#include "sales/formVendaEscolheVeiculo.h"
#include "platform/data/Editores.h"
#include "stock/formEstoqueMercadoria.h"
#include "tests/sales/CenarioJanelaVenda.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct JanelaVenda : CenarioJanelaVenda {};

TEST_F(JanelaVenda, NotaComLinhasLimiteEstoqueDescontoESalvar)
{
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Incluir Cadastro"), 2);   // asks who
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"), 1);
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Venda de Mercadoria sem Estoque"), 1);
    a.nota(venda, cli, 100);   // another open note of the customer
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("vend-1"));
    NovaNotaPelaLista(a.dialogos);   // F7 opens the sale list first
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Opened on id 0: a new note, the kind box first.
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Fechar")));
        // The kind picked from its list with the keys: Enter in the list picks it and leaves the
        // cursor in the box; the next Enter goes on to the customer.
        t.tecla(Qt::Key_Down, Qt::AltModifier);
        Tela::processa();
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Tela::processa();
        EXPECT_EQ(t.texto(QStringLiteral("dblcbTipoLan")), QStringLiteral("VENDA"));
        EXPECT_EQ(t.focado(), QStringLiteral("dblcbTipoLan"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("edtCliente"));
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("lblNomeCliente")), QStringLiteral("JOÃO DA SILVA"));

        // Two lines: by code and by the beginning of the description.
        t.tecla(Qt::Key_I);
        EXPECT_TRUE(t.visivel(QStringLiteral("pnProdutos")));
        t.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QStringLiteral("CANETA AZUL"));
        EXPECT_EQ(t.texto(QStringLiteral("dbePrecoProduto")), QStringLiteral("2,50"));
        t.digita(QStringLiteral("dbeQtdeProduto"), QStringLiteral("4"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        EXPECT_TRUE(t.visivel(QStringLiteral("pnProdutos")));   // the next line starts at once
        linha(t, {}, QStringLiteral("CADER"), QStringLiteral("2"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")),
                  (QStringList{QStringLiteral("CANETA AZUL"), QStringLiteral("CADERNO UNIVERSITARIO")}));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("50,00"));

        // 30 pens would take the customer past the limit: 200 − (100 other note + 50 + 75).
        linha(t, QString::number(caneta), {}, QStringLiteral("30"));
        const QString limite = a.dialogos.textos().at(a.dialogos.textos().size() - 2);
        EXPECT_TRUE(limite.startsWith(QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!\r")));
        EXPECT_TRUE(limite.contains(QStringLiteral("(+)Valor do Limite: 200,00\r\r(-)Outras Notas Ativas: 100,00\r"
                                                   "(-)Valor desta Nota: 125,00\r\r(=)Valor Acima do Limite: 25,00")));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Este perfil não tem permissão para liberar compras\r"
                                                             "acima do limite de crédito!"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeQtdeProduto")), QStringLiteral("30"));   // nothing typed lost
        EXPECT_EQ(t.focado(), QStringLiteral("dbePrecoProduto"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);

        // Two more notebooks: only one is left in stock.
        t.digita(QStringLiteral("edtCodigo"), QString::number(caderno));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbeQtdeProduto"), QStringLiteral("2"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Este perfil não tem permissão para lançar mercadorias cujo\r"
                                                                "estoque ficará negativo!")));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeQtdeProduto"));
        t.tecla(Qt::Key_Escape);
        EXPECT_FALSE(t.visivel(QStringLiteral("pnProdutos")));

        // 10 % off, kept when a line is added.
        t.digita(QStringLiteral("dbeDescPerc"), QStringLiteral("10"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("5,00"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeDesconto"));   // confirmed in the value box
        t.tecla(Qt::Key_Return);
        t.clica(QStringLiteral("sbGridInsereProd"));
        linha(t, QString::number(caneta), {}, QStringLiteral("2"));
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalMercadorias")), QStringLiteral("55,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDescPerc")), QStringLiteral("10,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("5,50"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("49,50"));

        // Saved from the surcharge box, which closes with the save.
        t.foca(QStringLiteral("dbeAcrescimo"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Alterar")));
        EXPECT_TRUE(t.janela()->windowTitle().endsWith(QStringLiteral("JOÃO DA SILVA")));
        EXPECT_EQ(t.focado(), QStringLiteral("dbgProdutos"));   // not the read-only total
        // Alt+A from the lines is "Alterar", not the lines' own "A".
        t.tecla(Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnProdutos")));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F7);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TIPO || '|' || CODTIPONOTA || '|' || ID_CLIFOR || '|' || VALORMERCADORIAS || '|' || "
                                     "VALORDESCONTO || '|' || VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("3|%1|%2|55.00|5.50|49.50").arg(venda).arg(cli));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_MERCADORIA || 'x' || CAST(QUANTIDADE AS INTEGER) || '=' || VALORTOTAL, ' ') "
                                     "FROM (SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"), {id}),
              QStringLiteral("%1x4=10.00 %2x2=40.00 %1x2=5.00").arg(caneta).arg(caderno));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ALTERACAO || '|' || CODUSUARIO FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'MOV' "
                                     "AND CODTABELA = ?"), {id}),
              QStringLiteral("INCLUSÃO|%1").arg(a.usuario));
    EXPECT_DOUBLE_EQ(a.saldo(caderno), 1.0);
}

// A description that begins several products: the list shows what tells them apart (code,
// description whole, unit, stock, price), not every column of the product, and Enter takes the
// row the cursor is on.
TEST_F(JanelaVenda, DescricaoDeVariasMercadoriasEscolhidaNaLista)
{
    a.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(a.tipoCodigoBarras));
    const int vermelha = a.mercadoria(QStringLiteral("CANETA ESFEROGRAFICA VERMELHA PONTA FINA"), 3, 50, QStringLiteral("7891234567895"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        // The line's boxes fit the width the window already has: it does not grow off the screen.
        const int largura = t.janela()->minimumSizeHint().width();
        t.clica(QStringLiteral("sbGridInsereProd"));
        EXPECT_LE(t.janela()->minimumSizeHint().width(), largura);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& u) {
            EXPECT_EQ(u.titulos(QStringLiteral("dbgMercadorias")),
                      (QStringList{QStringLiteral("CODIGO"), QStringLiteral("Código Padrão"), QStringLiteral("DESCRICAO"),
                                   QStringLiteral("Und"), QStringLiteral("SALDO"), QStringLiteral("Sld.Grade"), QStringLiteral("PRECOF6"),
                                   QStringLiteral("Fabricante"), QStringLiteral("Localização")}));
            const QStringList descricoes = u.coluna(QStringLiteral("dbgMercadorias"), QStringLiteral("DESCRICAO"));
            const int linha = int(descricoes.indexOf(QStringLiteral("CANETA ESFEROGRAFICA VERMELHA PONTA FINA")));
            ASSERT_GE(linha, 0);
            EXPECT_EQ(descricoes.size(), 2);
            // The description is seen whole, inside the list.
            auto* grade = u.widget<QTableView>(QStringLiteral("dbgMercadorias"));
            const int coluna = int(u.titulos(QStringLiteral("dbgMercadorias")).indexOf(QStringLiteral("DESCRICAO")));
            EXPECT_GE(grade->columnWidth(coluna), grade->fontMetrics().horizontalAdvance(descricoes.at(linha)));
            EXPECT_LE(grade->columnViewportPosition(coluna) + grade->columnWidth(coluna), grade->viewport()->width());
            const int colunaBarras = int(u.titulos(QStringLiteral("dbgMercadorias")).indexOf(QStringLiteral("Código Padrão")));
            EXPECT_EQ(u.celula(QStringLiteral("dbgMercadorias"), linha, QStringLiteral("Código Padrão")), QStringLiteral("7891234567895"));
            EXPECT_GE(grade->columnWidth(colunaBarras), grade->fontMetrics().horizontalAdvance(QStringLiteral("7891234567895")) + 8);   // with the cell's margins
            u.clicaCelula(QStringLiteral("dbgMercadorias"), linha, QStringLiteral("DESCRICAO"));
            u.tecla(Qt::Key_Return);
        }));
        t.digita(QStringLiteral("dbeProduto3"), QStringLiteral("CANETA"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QStringLiteral("CANETA ESFEROGRAFICA VERMELHA PONTA FINA"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QString::number(vermelha));
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_C, Qt::AltModifier);
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    TformVendaCadastro janela(nullptr);
    Dialogos::Modal(janela);
    EXPECT_EQ(a.dialogos.janelas().count(QStringLiteral("formEstoqueCodigoSemelhante")), 1);
}

// A customer typed by a name that begins several: the picker shows the names whole, and the one
// chosen comes back to the note.
TEST_F(JanelaVenda, ClientePeloNomeEscolhidoEntreVarios)
{
    const int maria = a.cliente(QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA"), 500);
    const int mariana = a.cliente(QStringLiteral("MARIANA COSTA LIMA DE ALBUQUERQUE"), 500);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& u) {
            const QStringList nomes = u.coluna(QStringLiteral("dbgPadrao"), QStringLiteral("NOME"));
            EXPECT_EQ(nomes.size(), 2);
            auto* grade = u.widget<QTableView>(QStringLiteral("dbgPadrao"));
            const int coluna = int(u.titulos(QStringLiteral("dbgPadrao")).indexOf(QStringLiteral("NOME")));
            for (const QString& nome : nomes) EXPECT_GE(grade->columnWidth(coluna), grade->fontMetrics().horizontalAdvance(nome));
            const int linha = int(nomes.indexOf(QStringLiteral("MARIANA COSTA LIMA DE ALBUQUERQUE")));
            ASSERT_GE(linha, 0);
            u.clicaCelula(QStringLiteral("dbgPadrao"), linha, QStringLiteral("NOME"));
            u.tecla(Qt::Key_Return);
        }));
        t.digita(QStringLiteral("edtCliente"), QStringLiteral("MARIA"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("lblNomeCliente")), QStringLiteral("MARIANA COSTA LIMA DE ALBUQUERQUE"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCliente")), QString::number(mariana));
        t.tecla(Qt::Key_C, Qt::AltModifier);
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    TformVendaCadastro janela(nullptr);
    Dialogos::Modal(janela);
    EXPECT_EQ(a.dialogos.janelas().count(QStringLiteral("formCliforSeleciona")), 1);
    Q_UNUSED(maria);
}

// A customer with pictures (VE_IMG_CLIENTE): the customer check of the note (run when the note is
// invoiced) opens "Imagens do Cliente" with the stored photo and the first picture file; the
// navigator moves through the files, and a file that is missing leaves the last picture on show.
TEST_F(JanelaVenda, ImagensDoClienteNaVerificacaoDoCliente)
{
    a.parametro(QStringLiteral("VE_IMG_CLIENTE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("CL_PASTA_IMAGEM"), QStringLiteral("C:\\IMAGENS"));
    QImage ponto(8, 8, QImage::Format_RGB32);
    ponto.fill(Qt::blue);
    QDir().mkpath(Caminhos::mapeia(QStringLiteral("C:\\IMAGENS")));
    ASSERT_TRUE(ponto.save(Caminhos::mapeia(QStringLiteral("C:\\IMAGENS\\rg-frente.png"))));
    QByteArray foto;
    QBuffer b(&foto);
    b.open(QIODevice::WriteOnly);
    ponto.save(&b, "PNG");
    const int outro = a.cliente(QStringLiteral("SEM IMAGENS"), 200);
    EXPECT_FALSE(MostraImagensCliente(cli));   // no photo, no file yet
    a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET FOTO = ? WHERE ID_CLIFOR = ?"), {foto, cli});
    for (const char* nome : {"rg-frente.png", "rg-verso.png"})
        a.executa(QStringLiteral("INSERT INTO CLF_CLIFORIMAGEM (ID_CLIFOR, IMAGEM) VALUES (?, ?)"), {cli, QLatin1String(nome)});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& i) {
        EXPECT_EQ(i.janela()->windowTitle(), QStringLiteral("Imagens do Cliente"));
        EXPECT_EQ(i.texto(QStringLiteral("lArquivo")), QStringLiteral("rg-frente.png"));
        auto* arquivo = i.widget<QLabel>(QStringLiteral("imgArquivo"));
        EXPECT_FALSE(arquivo->pixmap().isNull());
        EXPECT_FALSE(i.widget<QLabel>(QStringLiteral("imgFoto"))->pixmap().isNull());
        EXPECT_FALSE(i.habilitado(QStringLiteral("btnAnterior")));
        const qint64 antes = arquivo->pixmap().cacheKey();
        i.clica(QStringLiteral("btnProximo"));
        EXPECT_EQ(i.texto(QStringLiteral("lArquivo")), QStringLiteral("rg-verso.png"));
        EXPECT_EQ(arquivo->pixmap().cacheKey(), antes);   // no such file: the picture stays
        EXPECT_FALSE(i.habilitado(QStringLiteral("btnUltimo")));
        i.tecla(Qt::Key_Escape);
    }));
    EstadoCredito credito;
    EXPECT_TRUE(VerificaCreditoCliente(QStringLiteral("A"), cli, 0, 0, credito, PerguntasDaJanela(nullptr)));
    EXPECT_EQ(a.dialogos.janelas(), QStringList{QStringLiteral("formVendaImagem")});
    EstadoCredito semImagens;
    EXPECT_TRUE(VerificaCreditoCliente(QStringLiteral("A"), outro, 0, 0, semImagens, PerguntasDaJanela(nullptr)));
    EXPECT_EQ(a.dialogos.janelas().size(), 1);
}

// The window fits the screen whatever its parameters and business show: with the goods-line panel
// open, the measure box, the grade and price-table boxes, the walk-in customer and the service
// pages, the window stays within the screen and "Fechar" and the panel's boxes within the window.
TEST_F(JanelaVenda, JanelaCabeNaTelaComOPainelDaLinha)
{
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, const char*>> parametros;
        const char* ramo;   // the business's line of activity, none when empty
        bool servico;       // a service order, not a sale
    };
    // The parameters of a case stay on for the cases after it: the service pages are seen with
    // the measure, grade and price-table boxes too.
    const std::vector<Caso> casos{
        {"venda", {}, "", false},
        {"medidas, grade e tabela de preço",
         {{"VE_LARGURA_COMPRIMEN", "S"}, {"GE_TRABALHA_GRADE", "SIM"}, {"VE_TAXA_AVULSA", "SIM"}},
         "",
         false},
        {"oficina", {}, "OFICINA MECANICA", true},
        {"assistência técnica", {}, "ASSISTENCIA TECNICA", true},
    };
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    // A long name in a list: its box must not ask for the whole width.
    a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (990001, "
                             "'SAO JOSE DO VALE DO RIO PRETO DA SERRA', 'RJ')"));
    int ramo = 80;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (auto [chave, valor] : caso.parametros) a.parametro(QLatin1String(chave), QString::fromUtf8(valor));
        if (*caso.ramo) {
            a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (?, ?)"), {ramo, QString::fromUtf8(caso.ramo)});
            a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QString::number(ramo++));
        }
        PrincipalTeste principal(a);
        NovaNotaPelaLista(a.dialogos);   // F7 opens the sale list first
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            QWidget* janela = t.janela();
            const auto cabe = [&](const char* passo) {
                SCOPED_TRACE(passo);
                Tela::processa();
                const QRect tela = janela->screen()->availableGeometry();
                EXPECT_LE(janela->frameGeometry().width(), tela.width());
                EXPECT_LE(janela->frameGeometry().height(), tela.height());
                for (const char* nome : {"Fechar", "edtCodigo", "dblGrade", "dbeQtdeProduto", "dbePrecoProduto", "btnSalvarProd", "btnCancelarProd",
                                         "dbeTotalNota"}) {
                    QWidget* w = t.widget(QLatin1String(nome));
                    if (!w->isVisible()) continue;
                    // Within the window and not scrolled out of its view.
                    EXPECT_TRUE(janela->rect().contains(QRect(w->mapTo(janela, QPoint(0, 0)), w->size()))) << nome;
                    EXPECT_EQ(w->visibleRegion().boundingRect(), w->rect()) << nome;
                }
            };
            cabe("aberta");
            t.escolhe(QStringLiteral("dblcbTipoLan"), caso.servico ? QStringLiteral("ORDEM DE SERVIÇO") : QStringLiteral("VENDA"));
            t.tecla(Qt::Key_Return);
            t.clica(QStringLiteral("rbCliNao"));   // the walk-in customer's boxes
            t.clica(QStringLiteral("sbGridInsereProd"));
            EXPECT_TRUE(t.visivel(QStringLiteral("pnProdutos")));
            cabe("painel da linha");
            t.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
            t.tecla(Qt::Key_Return);
            EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QStringLiteral("CANETA AZUL"));
            t.tecla(Qt::Key_1);   // sold by measure: the measure box opens
            EXPECT_EQ(t.visivel(QStringLiteral("groupLarguraComprimento")), &caso != &casos.front());
            cabe("caixa de medidas");
            t.tecla(Qt::Key_Escape);
            t.tecla(Qt::Key_Escape);
            EXPECT_FALSE(t.visivel(QStringLiteral("pnProdutos")));
            a.dialogos.responde(Dialogos::Resposta::Sim);
            t.clica(QStringLiteral("Cancelar"));
        }));
        principal.tecla(Qt::Key_F7);
        EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    }
}

// A note discount beyond the limit waits in its box for a supervisor, and a refused save keeps
// everything typed: the header, the discount not confirmed, an open line.
TEST_F(JanelaVenda, DescontoPeloLimiteESalvarRecusadoGuardaODigitado)
{
    a.parametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("5"));
    a.parametro(QStringLiteral("VE_NV_CLIOBRIGATORIO"), QStringLiteral("SIM"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Dar desconto além do permitido"), 2);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.clica(QStringLiteral("sbGridInsereProd"));
        linha(t, QString::number(caneta), {}, QStringLiteral("8"));
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("20,00"));

        // 10 % gives 2,00 in the value box; its Enter asks a supervisor, who is not there.
        t.digita(QStringLiteral("dbeDescPerc"), QStringLiteral("10"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("2,00"));
        a.dialogos.digita(std::nullopt);
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeDesconto"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("2,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("20,00"));   // nothing taken off
        // Leaving the box for another one asks again.
        a.dialogos.digita(std::nullopt);
        t.foca(QStringLiteral("dbeAcrescimo"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeDesconto"));
        // The save refuses the discount not confirmed; the header stays as typed.
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Após alteração do \"Valor do Desconto\" é preciso dar Enter para confirmar!"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));
        EXPECT_EQ(t.texto(QStringLiteral("dblcbTipoLan")), QStringLiteral("VENDA"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("2,00"));
        // Neither a discount beyond the goods nor a negative surcharge passes.
        t.digita(QStringLiteral("dbeDesconto"), QStringLiteral("25"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("O desconto não pode ser maior que o valor das mercadorias!"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeDesconto"));
        // Within the limit it is taken at once, its percentage from the value.
        t.digita(QStringLiteral("dbeDesconto"), QStringLiteral("1"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeDescPerc")), QStringLiteral("5,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("19,00"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeAcrescimo"));
        t.digita(QStringLiteral("dbeAcrescimo"), QStringLiteral("-5"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Valor inválido!"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("19,00"));
        t.digita(QStringLiteral("dbeAcrescimo"), QStringLiteral("2"));   // not confirmed: the save takes it

        // No customer: refused, the cursor in the customer box, the rest kept.
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Cliente obrigatório!"));
        EXPECT_EQ(t.focado(), QStringLiteral("edtCliente"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("21,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dblcbTipoLan")), QStringLiteral("VENDA"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("1,00"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));
        // An open line: the save waits for it, what was typed stays.
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.clica(QStringLiteral("sbGridInsereProd"));
        t.digita(QStringLiteral("edtCodigo"), QString::number(caderno));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbeQtdeProduto"), QStringLiteral("2"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(t.visivel(QStringLiteral("pnProdutos")));
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QStringLiteral("CADERNO UNIVERSITARIO"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeQtdeProduto")), QStringLiteral("2"));
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ID_CLIFOR || '|' || VALORDESCONTO || '|' || DESCONTOPERCENTUAL || '|' || VALORNOTA "
                                     "FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("%1|1.00|5.000000|21.00").arg(cli));
}

// With a receptionist the note is opened by whoever types their password: no password, no note.
TEST_F(JanelaVenda, RecepcionistaAbreANotaPelaSenha)
{
    a.parametro(QStringLiteral("VE_RECEPCIONISTA"), QStringLiteral("SIM"));
    const int ana = a.criaUsuario(QStringLiteral("ANA"), QStringLiteral("ana-1"), 1);
    a.dialogos.digita(std::nullopt);   // the window opens on a new note: the password is cancelled
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("O botão NOVO tem que estar configurado\rpara \"Pedir Senha\", para "
                                                             "que seja registrado o funcionário que\restá efetuando a operação!\n\n"
                                                             "Para configurar: tecle Ctrl+P nesta janela e marque \"Pedir Senha\" no botão."));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        a.dialogos.digita(QStringLiteral("ana-1"));
        t.clica(QStringLiteral("Novo"));
        EXPECT_EQ(t.texto(QStringLiteral("dblRecep")), QStringLiteral("ANA"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("dblRecep")));
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.clica(QStringLiteral("sbGridInsereProd"));
        linha(t, QString::number(caneta), {}, QStringLiteral("2"));
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    const int id = a.ultimaNota();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_USRABRIU FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), ana);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ALTERACAO || '|' || CODUSUARIO FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'MOV' "
                                     "AND CODTABELA = ?"), {id}),
              QStringLiteral("INCLUSÃO|%1").arg(ana));
}

// Page 2 lists the instalments of the note on screen: none for a new note, the old note's again
// after cancelling it, and none once a change of value discarded them.
TEST_F(JanelaVenda, ParcelasDaPaginaDoisSeguemANota)
{
    const int id = a.nota(venda, cli, 40);
    a.item(id, caneta, 16, 2.5);
    a.conta(cli, id, 20);
    a.conta(cli, id, 20);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgContas")), 2);
        t.clica(QStringLiteral("Novo"));
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgContas")), 0);
        // "Não" to the cancel question keeps the new note as it is.
        a.dialogos.responde(Dialogos::Resposta::Nao);
        t.clica(QStringLiteral("Cancelar"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));
        EXPECT_EQ(t.texto(QStringLiteral("dblcbTipoLan")), QStringLiteral("VENDA"));
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("Cancelar"));
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgContas")), 2);
        t.clica(QStringLiteral("Alterar"));
        t.abreAba(QStringLiteral("1- Principal"));
        t.clica(QStringLiteral("sbGridInsereProd"));
        linha(t, QString::number(caneta), {}, QStringLiteral("2"));
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("O Valor Anterior da Nota foi modificado!\r")));
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgContas")), 0);
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// With requisitions, a sale note saved without goods offers the requisition window; with goods it
// does not ask.
TEST_F(JanelaVenda, NotaSalvaSemLinhasOfereceARequisicao)
{
    a.parametro(QStringLiteral("GE_TRABALHA_REQ"), QStringLiteral("SIM"));
    QList<int> requisitadas;
    const AcaoRequisicaoNota instalada = ganchosVenda().requisicao;
    DefineRequisicaoNota([&](int id, bool) { requisitadas << id; });
    a.dialogos.escolhe(1);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(a.dialogos.mensagens().last().texto, QStringLiteral("Requisitar mercadoria agora?"));
        EXPECT_EQ(a.dialogos.mensagens().last().legendas.mid(0, 2), (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    const int id = a.ultimaNota();
    EXPECT_EQ(requisitadas, QList<int>{id});
    // Goods lines come through requisitions; a note that has them is saved without the question.
    a.item(id, caneta, 1, 2.5);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("Alterar"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    DefineRequisicaoNota(instalada);
    EXPECT_EQ(requisitadas, QList<int>{id});
}

TEST_F(JanelaVenda, ExcluirCancelarEModos)
{
    const int origem = a.nota(venda, cli, 10, QStringLiteral("E"));
    const int id = a.nota(venda, cli, 40);
    a.item(id, caderno, 2, 20);
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTOAGRUPADO (ID_MOVIMENTO_ORIGEM, ID_MOVIMENTO_DESTINO) VALUES (?, ?)"), {origem, id});
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Excluir Cadastro"), 2);

    // "Excluir": origins confirmed, deletion confirmed; only the deletion audit's button is left.
    a.dialogos.digita(QStringLiteral("vend-1")).responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Sim);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.clica(QStringLiteral("Excluir"));
        EXPECT_FALSE(t.visivel(QStringLiteral("btnNovo")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnExcluir")));
        t.clica(QStringLiteral("btnAuditoria"));
        EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Data do Cancelamento: ")));
        EXPECT_TRUE(a.dialogos.textos().last().contains(QStringLiteral("\r\rTerminal do Cancelado: ")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("E"));
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {origem}).isNull());
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODUSUARIO FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'MOV' AND CODTABELA = ?"), {id}).toInt(),
              a.usuario);
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Nota Excluída com sucesso!")));

    // Quote mode: a new quote draws its number; cancelling with nothing saved gives it back and closes.
    a.parametro(QStringLiteral("VE_TITULO_ORCTO"), QStringLiteral("Pedido"));
    const int orcamento = a.tipoNota(QStringLiteral("ORÇAMENTO"), true);
    PrincipalTeste principal(a);
    const int proximo = a.sys.PegaCodigo(QStringLiteral("CODORCAMENTO"));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    int resultado = -1;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.itens(QStringLiteral("dblcbTipoLan")), QStringList{QStringLiteral("ORÇAMENTO")});   // quote kinds only
        t.tecla(Qt::Key_Return);   // the number is drawn on leaving the kind
        EXPECT_EQ(t.texto(QStringLiteral("dbeNumero")), QStringLiteral("%1").arg(proximo, 6, 10, QLatin1Char('0')));
        EXPECT_TRUE(t.janela()->windowTitle().startsWith(QStringLiteral("Pedido nº: ")));   // the business's name for quotes
        t.tecla(Qt::Key_Escape);   // refused while editing
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Registro está em modo de Ediçao!"));
        // Ctrl+S (leave the program) is refused the same way: the program, the window and the
        // edit all stay.
        const qsizetype mensagens = a.dialogos.textos().size();
        t.tecla(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(a.dialogos.textos().size(), mensagens + 1);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Registro está em modo de Ediçao!"));
        EXPECT_TRUE(principal.janela().isVisible());
        EXPECT_TRUE(t.janela()->isVisible());
        EXPECT_EQ(t.texto(QStringLiteral("dbeNumero")), QStringLiteral("%1").arg(proximo, 6, 10, QLatin1Char('0')));
        t.tecla(Qt::Key_C, Qt::AltModifier);
    }));
    {
        TformVendaCadastro janela(nullptr, ModoNota::Orcamento);
        resultado = Dialogos::Modal(janela);
    }
    EXPECT_EQ(resultado, int(QDialog::Rejected));
    EXPECT_EQ(a.sys.PegaCodigo(QStringLiteral("CODORCAMENTO")), proximo);
    Q_UNUSED(orcamento);

    // Single-note mode: no menu bar, "Faturar" in its place (disabled until invoicing is built).
    const int outra = a.nota(venda, cli, 5);
    a.ens->dspMovimentoSaidaTag = -outra;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlBotoes")));
        EXPECT_TRUE(t.visivel(QStringLiteral("btnFaturar")));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("5,00"));
        t.janela()->close();
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    a.ens->dspMovimentoSaidaTag = 0;
}

TEST_F(JanelaVenda, ClienteAvulsoEMercadoriaSemCadastro)
{
    a.parametro(QStringLiteral("VE_ACEITAR_MERC_SC"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_CC_MERC_AVULSA"), QStringLiteral("4"));
    a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (4, 'LOJA')"));
    a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, ATIVO) VALUES (5, 'FILIAL FECHADA', 'N')"));
    a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, PLANO, TIPO) VALUES (7, 'FRETES', '3.1.02', 'R')"));
    a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, PLANO, TIPO) VALUES (8, 'ALUGUEL', '4.1.01', 'D')"));
    a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, PLANO, TIPO, NIVEL) VALUES (9, 'RECEITAS', '3.1', 'R', 'S')"));
    a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (990001, 'CAMPINAS TESTE', 'SP')"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        // "Não": the walk-in boxes in place of the customer's code.
        t.clica(QStringLiteral("rbCliNao"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeNomeA"));
        EXPECT_FALSE(t.visivel(QStringLiteral("edtCliente")));
        // The whole window fits a 1366-pixel screen with the walk-in boxes (and every city in the list).
        EXPECT_LE(t.janela()->minimumSizeHint().width(), 1366 - 24);
        t.digita(QStringLiteral("dbeNomeA"), QStringLiteral("MARIA SOUZA"));
        t.digita(QStringLiteral("dbeTelefoneA"), QStringLiteral("1932221100"));
        t.escolhe(QStringLiteral("dblCidade"), QStringLiteral("CAMPINAS TESTE"));
        EXPECT_EQ(t.texto(QStringLiteral("lblUF")), QStringLiteral("SP"));

        // An unregistered line: description, cost price, cost centre (preset), account, quantity and price.
        t.clica(QStringLiteral("sbGridInsereProd"));
        t.clica(QStringLiteral("sbSemCadastro"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeMercAvulsa"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbProdComp")));
        EXPECT_EQ(t.texto(QStringLiteral("dblCC")), QStringLiteral("LOJA"));
        t.digita(QStringLiteral("dbeMercAvulsa"), QStringLiteral("FRETE"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeCustoProd"));
        t.digita(QStringLiteral("Preço Custo"), QStringLiteral("9,5"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dblCC"));
        t.tecla(Qt::Key_Return);
        // No account: refused, nothing typed lost.
        t.digita(QStringLiteral("dbeQtdeProduto"), QStringLiteral("1"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbePrecoProduto"), QStringLiteral("15"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Dados incompletos!!!\rProduto, Valor, Qte, C.Custo e Pl.Conta são obrigatórios!"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeMercAvulsa")), QStringLiteral("FRETE"));
        // Only active analytic cost centres and revenue accounts; "Visualizar todas as Contas"
        // lists every active analytic account by its place in the chart.
        EXPECT_EQ(t.itens(QStringLiteral("dblCC")), (QStringList{QString(), QStringLiteral("LOJA")}));
        EXPECT_EQ(t.itens(QStringLiteral("dblConta")), (QStringList{QString(), QStringLiteral("FRETES")}));
        t.clica(QStringLiteral("btnTudo"));
        EXPECT_EQ(t.itens(QStringLiteral("dblConta")), (QStringList{QString(), QStringLiteral("3.1.02"), QStringLiteral("4.1.01")}));
        t.escolhe(QStringLiteral("dblConta"), QStringLiteral("3.1.02"));
        t.foca(QStringLiteral("dbePrecoProduto"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")), QStringList{QStringLiteral("FRETE")});
        EXPECT_FALSE(t.visivel(QStringLiteral("pnAvulsa")));   // the next line starts on registered goods
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("15,00"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CLIENTECADASTRADO || '|' || COALESCE(ID_CLIFOR, 0) || '|' || VALORNOTA FROM ENS_MOVIMENTO "
                                     "WHERE ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("N|0|15.00"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT NOME || '|' || TELEFONE || '|' || CODCIDADE FROM ENS_CLIENTEAVULSO WHERE ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("MARIA SOUZA|1932221100|990001"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT I.TIPO || '|' || A.DESCRICAO || '|' || A.CODCENTROCUSTO || '|' || A.CODPLANOCONTA || '|' || "
                                     "CAST(I.VALORCUSTO AS NUMERIC(15,2)) "
                                     "FROM ENS_ITENSMOVIMENTO I JOIN ENS_MERCADORIAAVULSA A ON A.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
                                     "WHERE I.ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("A|FRETE|4|7|9.50"));
}

TEST_F(JanelaVenda, TipoDePrecoListaDePrecosEGrade)
{
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (90, 'A VISTA', 1)"));
    a.executa(QStringLiteral("INSERT INTO EST_TIPOPRECO (CODTIPOPRECO, NOME) VALUES (3, 'ATACADO')"));
    a.executa(QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) VALUES (?, 90, 3, 2.10)"),
              {caneta});
    a.parametro(QStringLiteral("ES_DES_PRC_PRINCIPAL"), QStringLiteral("VAREJO"));
    a.parametro(QStringLiteral("VE_PRECO_AVULSO"), QStringLiteral("SIM"));
    TipoPrecoEscolhido() = 0;
    // The first line asks the price type: cancelled, no line opens; then "ATACADO".
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.clica(QStringLiteral("sbGridInsereProd"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnProdutos")));
        t.clica(QStringLiteral("sbGridInsereProd"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnProdutos")));
        t.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
        t.tecla(Qt::Key_Return);
        Tela::processa();
        EXPECT_EQ(t.texto(QStringLiteral("dbePrecoProduto")), QStringLiteral("2,10"));
        t.tecla(Qt::Key_Escape);
        t.clica(QStringLiteral("Cancelar"));
    }));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.coluna(QStringLiteral("dbgTipoPreco"), QStringLiteral("Tipo de Preço")),
                  (QStringList{QStringLiteral("VAREJO"), QStringLiteral("ATACADO")}));
        t.clica(QStringLiteral("btnCancelar"));
    }));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clicaCelula(QStringLiteral("dbgTipoPreco"), 1, QStringLiteral("Tipo de Preço"));
        t.tecla(Qt::Key_Return);
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(TipoPrecoEscolhido(), 3);
    TipoPrecoEscolhido() = 0;

    // The grade chooser: "Confirma" without a grade is refused.
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (51, 'P', 'S')"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (52, 'G', 'N')"));
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE) VALUES (?, 51)"), {caderno});
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE) VALUES (?, 52)"), {caderno});
    int escolhida = -1;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        const QStringList grades = t.itens(QStringLiteral("dblGrade"));   // the product's active grades only
        EXPECT_TRUE(grades.contains(QStringLiteral("P")));
        EXPECT_FALSE(grades.contains(QStringLiteral("G")));
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Escolha a grade!"));
        t.escolhe(QStringLiteral("dblGrade"), QStringLiteral("P"));
        t.clica(QStringLiteral("btnConfirma"));
    }));
    {
        TformVendaGrade grade(nullptr, caderno, QString::number(caderno), QString());
        Dialogos::Modal(grade);
        escolhida = grade.GradeEscolhida;
    }
    EXPECT_EQ(escolhida, 51);
}

// Receptionist, seller and payment plan of the header: picked from their lists or from their
// registers (F10, or the button with the cursor in the box), cleared with Delete or Backspace.
TEST_F(JanelaVenda, RecepcionistaVendedorEPlanoComSeusCadastros)
{
    TdmGER ger;
    const int ana = a.criaUsuario(QStringLiteral("ANA"), QStringLiteral("ana-1"), 1);
    const int beto = a.criaUsuario(QStringLiteral("BETO"), QStringLiteral("beto-1"), 1);
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ATIVO, TIPO) VALUES (91, 'A VISTA', 1, 'S', 'V')"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ATIVO, TIPO) VALUES (92, 'CARTAO', 1, 'S', 'C')"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ATIVO, TIPO) VALUES (93, 'ANTIGA', 1, 'N', 'A')"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.escolhe(QStringLiteral("dblRecep"), QStringLiteral("ANA"));
        t.escolhe(QStringLiteral("dblVendedor"), QStringLiteral("ANA"));
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("A VISTA"));
        // Delete and Backspace clear the box's own value, and only that one.
        t.foca(QStringLiteral("dblRecep"));
        t.tecla(Qt::Key_Delete);
        EXPECT_EQ(t.texto(QStringLiteral("dblRecep")), QString());
        EXPECT_EQ(t.texto(QStringLiteral("dblVendedor")), QStringLiteral("ANA"));
        t.foca(QStringLiteral("dblcbPlano"));
        t.tecla(Qt::Key_Backspace);
        EXPECT_EQ(t.texto(QStringLiteral("dblcbPlano")), QString());

        // F10 in the seller's box: the users' register as a picker, a double click chooses.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& u) {
            const int linha = u.coluna(QStringLiteral("grdUsuarios"), QStringLiteral("Usuário")).indexOf(QStringLiteral("BETO"));
            ASSERT_GE(linha, 0);
            u.clicaCelula(QStringLiteral("grdUsuarios"), linha, QStringLiteral("Usuário"), 2);
        }));
        t.foca(QStringLiteral("dblVendedor"));
        t.tecla(Qt::Key_F10);
        EXPECT_EQ(t.texto(QStringLiteral("dblVendedor")), QStringLiteral("BETO"));
        // Closed without a choice: the value stays.
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.clica(QStringLiteral("sbVendedor"));
        EXPECT_EQ(t.texto(QStringLiteral("dblVendedor")), QStringLiteral("BETO"));

        // The plan's register; afterwards the list holds the active conditions that are not card ones.
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.clica(QStringLiteral("sbPlano"));
        EXPECT_EQ(t.itens(QStringLiteral("dblcbPlano")), QStringList{QStringLiteral("A VISTA")});
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("A VISTA"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("dblVendedor")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.janelas().mid(1), (QStringList{QStringLiteral("formusCadUsuario"), QStringLiteral("formusCadUsuario"),
                                                        QStringLiteral("formCadCondicaoPagamento")}));
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT COALESCE(ID_USRABRIU, 0) || '|' || ID_USRVENDEDOR || '|' || CODCONDICAOPAGAMENTO "
                                     "FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("0|%1|91").arg(beto));
    Q_UNUSED(ana);
}

// The kind box: only active kinds while choosing (older ones show again afterwards), the only
// active kind of the mode taken at once, and the consignment kind's checks: refused for a
// cash-only customer (the previous kind back, the cursor stays), else the consignment plan.
TEST_F(JanelaVenda, TipoDeLancamentoAtivosEConsignacao)
{
    const int antiga = a.tipoNota(QStringLiteral("ANTIGA"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET ATIVO = 'N' WHERE CODTIPONOTA = ?"), {antiga});
    const int consig = a.tipoNota(QStringLiteral("CONSIGNACAO"));
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (77, 'LOJA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("77"));
    a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(consig));
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (5, 'SO A VISTA')"));
    a.parametro(QStringLiteral("VE_CAT_AVISTA"), QStringLiteral("5"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (94, 'CONSIGNADO 45', 1)"));
    a.parametro(QStringLiteral("VE_PLANO_CONSIG"), QStringLiteral("94"));
    const int avista = a.cliente(QStringLiteral("PAGA NA HORA"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = 5 WHERE ID_CLIFOR = ?"), {avista});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.itens(QStringLiteral("dblcbTipoLan")), (QStringList{QStringLiteral("CONSIGNACAO"), QStringLiteral("VENDA")}));
        // The focus dropped for a moment with no box taking it (a window manager does so when a
        // box's list first opens) is not leaving the box; going on to another box without a kind is.
        const auto mensagens = a.dialogos.textos().size();
        EXPECT_EQ(t.focado(), QStringLiteral("dblcbTipoLan"));
        QApplication::focusWidget()->clearFocus();
        EXPECT_EQ(a.dialogos.textos().size(), mensagens);
        t.foca(QStringLiteral("dblcbTipoLan"));
        t.foca(QStringLiteral("edtCliente"));
        ASSERT_EQ(a.dialogos.textos().size(), mensagens + 1);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Escolha o Tipo de Lançamento!"));
        EXPECT_EQ(t.focado(), QStringLiteral("dblcbTipoLan"));
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("edtCliente"));
        EXPECT_TRUE(t.itens(QStringLiteral("dblcbTipoLan")).contains(QStringLiteral("ANTIGA")));
        t.digita(QStringLiteral("edtCliente"), QString::number(avista));
        t.tecla(Qt::Key_Return);

        t.foca(QStringLiteral("dblcbTipoLan"));
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("CONSIGNACAO"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Cliente imcompatível com este tipo de nota \"consignada\"!"));
        EXPECT_EQ(t.texto(QStringLiteral("dblcbTipoLan")), QStringLiteral("VENDA"));
        EXPECT_EQ(t.focado(), QStringLiteral("dblcbTipoLan"));
        EXPECT_EQ(t.texto(QStringLiteral("dblcbPlano")), QString());

        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.foca(QStringLiteral("dblcbTipoLan"));
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("CONSIGNACAO"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("edtCliente"));
        EXPECT_EQ(t.texto(QStringLiteral("dblcbPlano")), QStringLiteral("CONSIGNADO 45"));
        t.clica(QStringLiteral("Cancelar"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);

    // Quotes: the only active quote kind is taken when the new quote starts, and the quote
    // number drawn on leaving the box.
    a.tipoNota(QStringLiteral("ORÇAMENTO"), true);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("dblcbTipoLan")), QStringLiteral("ORÇAMENTO"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeNumero")), QString());
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeNumero")).size(), 6);
        t.clica(QStringLiteral("Cancelar"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    {
        TformVendaCadastro janela(nullptr, ModoNota::Orcamento);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// A workshop's service order: the vehicle page on the main page (its boxes required only there),
// the plate search panel on leaving the kind "ORDEM DE SERVIÇO", the page kept while a line is open.
TEST_F(JanelaVenda, OrdemDeServicoComVeiculoEBuscaPorPlaca)
{
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
    a.parametro(QStringLiteral("VE_OS_PLACA"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO VCL_COR (CODCOR, NOME) VALUES (3, 'PRATA')"));
    a.executa(QStringLiteral("INSERT INTO VCL_MARCA (CODMARCA, NOME) VALUES (4, 'FIAT')"));
    a.executa(QStringLiteral("INSERT INTO VCL_MODELO (CODMODELO, CODMARCA, NOME) VALUES (5, 4, 'UNO')"));
    // The user made the plate and the walk-in name required on this window.
    a.executa(QStringLiteral("INSERT INTO SYS_CAMPOREQUERIDO (FORMULARIO, CAMPO) VALUES ('formVendaCadastro', 'dbePlaca')"));
    a.executa(QStringLiteral("INSERT INTO SYS_CAMPOREQUERIDO (FORMULARIO, CAMPO) VALUES ('formVendaCadastro', 'dbeNomeA')"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // A sale note: no vehicle, and neither box is asked for.
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        EXPECT_FALSE(t.visivel(QStringLiteral("pcServico")));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlBuscaClientePlaca")));
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));

        // The service order: the plate panel (Esc hides it) and the vehicle page.
        t.clica(QStringLiteral("Alterar"));
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("ORDEM DE SERVIÇO"));
        t.tecla(Qt::Key_Return);
        EXPECT_TRUE(t.visivel(QStringLiteral("pnlBuscaClientePlaca")));
        EXPECT_EQ(t.focado(), QStringLiteral("editPlacaBusca"));
        t.tecla(Qt::Key_Escape);
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlBuscaClientePlaca")));
        EXPECT_TRUE(t.visivel(QStringLiteral("dbePlaca")));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Existe 1 campo necessário vazio!")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));
        t.digita(QStringLiteral("dbePlaca"), QStringLiteral("ABC1D23"));
        t.escolhe(QStringLiteral("dblVeiculo"), QStringLiteral("UNO"));
        EXPECT_EQ(t.texto(QStringLiteral("dblMarca")), QStringLiteral("FIAT"));
        t.escolhe(QStringLiteral("dblCor"), QStringLiteral("PRATA"));
        t.foca(QStringLiteral("dblCor"));
        t.tecla(Qt::Key_Delete);
        EXPECT_EQ(t.texto(QStringLiteral("dblCor")), QString());
        t.escolhe(QStringLiteral("dblCor"), QStringLiteral("PRATA"));

        // While a line is open the page cannot change; otherwise the main page puts the cursor on the kind.
        t.clica(QStringLiteral("sbGridInsereProd"));
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        EXPECT_EQ(t.widget<QTabWidget>(QStringLiteral("pageControl1"))->currentIndex(), 0);
        t.tecla(Qt::Key_Escape);
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        t.abreAba(QStringLiteral("1- Principal"));
        EXPECT_EQ(t.focado(), QStringLiteral("dblcbTipoLan"));
        // Saved from page 2, the note is shown on its main page.
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        EXPECT_EQ(t.widget<QTabWidget>(QStringLiteral("pageControl1"))->currentIndex(), 0);
        // Cancelling a change hides the plate panel it opened.
        t.clica(QStringLiteral("Alterar"));
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("ORDEM DE SERVIÇO"));
        t.tecla(Qt::Key_Return);
        EXPECT_TRUE(t.visivel(QStringLiteral("pnlBuscaClientePlaca")));
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("Cancelar"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlBuscaClientePlaca")));
        EXPECT_EQ(t.texto(QStringLiteral("dblcbTipoLan")), QStringLiteral("ORDEM DE SERVIÇO"));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT M.CODTIPONOTA || '|' || V.PLACA || '|' || V.CODMODELO || '|' || V.CODCOR FROM ENS_MOVIMENTO M "
                                     "JOIN ENS_VEICULOAVULSO V ON V.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("%1|ABC1D23|5|3").arg(os));
}

// "Veículos": the customer's active vehicles; the cursor starts on "Cancelar", which leaves the
// list past its end (no choice); "Confirmar" leaves the chosen vehicle current.
TEST_F(JanelaVenda, EscolhaDoVeiculoDoCliente)
{
    a.executa(QStringLiteral("INSERT INTO VCL_MARCA (CODMARCA, NOME) VALUES (4, 'FIAT')"));
    a.executa(QStringLiteral("INSERT INTO VCL_MODELO (CODMODELO, CODMARCA, NOME) VALUES (5, 4, 'UNO')"));
    a.executa(QStringLiteral("INSERT INTO VCL_CLIFORVEICULO (ID_VEICULO, ID_CLIFOR, PLACA, CODMODELO, ANO) VALUES (1, ?, 'BBB2222', 5, 2010)"), {cli});
    a.executa(QStringLiteral("INSERT INTO VCL_CLIFORVEICULO (ID_VEICULO, ID_CLIFOR, PLACA, CODMODELO, ANO) VALUES (2, ?, 'AAA1111', 5, 2015)"), {cli});
    a.executa(QStringLiteral("INSERT INTO VCL_CLIFORVEICULO (ID_VEICULO, ID_CLIFOR, PLACA, STATUS) VALUES (3, ?, 'CCC3333', 0)"), {cli});
    DataSet veiculos(a.sys.SQLConn, QStringLiteral("SELECT * FROM VW_CLIFORVEICULO WHERE ID_CLIFOR = :ID AND STATUS = 'ATIVO' ORDER BY PLACA"));
    veiculos.setParametro(QStringLiteral("ID"), cli);
    veiculos.Open();
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.focado(), QStringLiteral("btnCancelar"));
        EXPECT_EQ(t.titulos(QStringLiteral("dbgVeiculos")).mid(0, 5),
                  (QStringList{QStringLiteral("Placa"), QStringLiteral("Modelo"), QStringLiteral("Marca"), QStringLiteral("Cor"),
                               QStringLiteral("Ano Fab.")}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgVeiculos"), QStringLiteral("Placa")),
                  (QStringList{QStringLiteral("AAA1111"), QStringLiteral("BBB2222")}));
        t.clicaCelula(QStringLiteral("dbgVeiculos"), 1, QStringLiteral("Placa"));
        t.clica(QStringLiteral("btnConfirmar"));
    }));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) { t.clica(QStringLiteral("btnCancelar")); }));
    {
        TformVendaEscolheVeiculo escolha(nullptr, &veiculos);
        EXPECT_EQ(Dialogos::Modal(escolha), int(QDialog::Accepted));
        EXPECT_EQ(veiculos.FieldByName(QStringLiteral("PLACA")).AsString(), QStringLiteral("BBB2222"));
    }
    {
        TformVendaEscolheVeiculo escolha(nullptr, &veiculos);
        EXPECT_EQ(Dialogos::Modal(escolha), int(QDialog::Rejected));
        EXPECT_TRUE(veiculos.Eof());
    }
}

// F10 in the customer box: the customer search picks the note's customer.
TEST_F(JanelaVenda, ClientePelaBuscaDeClientes)
{
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
            EXPECT_EQ(busca.janela()->windowTitle(), QStringLiteral("Buscar Clientes"));
            busca.foca(QStringLiteral("eTexto"));
            busca.tecla(Qt::Key_Return);   // nothing typed: every customer
            busca.tecla(Qt::Key_Return);   // and again: the row on the cursor is chosen
        }));
        t.foca(QStringLiteral("edtCliente"));
        t.tecla(Qt::Key_F10);
        Tela::processa();
        EXPECT_EQ(t.texto(QStringLiteral("lblNomeCliente")), QStringLiteral("JOÃO DA SILVA"));
        t.clica(QStringLiteral("Cancelar"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.janelas(), (QStringList{QStringLiteral("formVendaCadastro"), QStringLiteral("formCliForBusca")}));
}

// A technical assistance business: the kind picked from the note kinds' register (a quote kind is
// not taken on a sale note); a goods kind offers neither the service pages nor the equipment,
// and its lines are the note's; the service order shows its equipment, typed and picked from the
// equipment registers, stored with the note, and a later change of it audited.
TEST_F(JanelaVenda, OrdemDeServicoComEquipamentoEPaginasPeloTipo)
{
    TdmASS ass;
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    a.tipoNota(QStringLiteral("ORÇAMENTO"), true);
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (79, 'ASSISTENCIA TECNICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("79"));
    a.executa(QStringLiteral("INSERT INTO ASS_EQUIPAMENTO (CODEQUIPAMENTO, NOME) VALUES (1, 'IMPRESSORA')"));
    a.executa(QStringLiteral("INSERT INTO ASS_EQUIPAMENTO (CODEQUIPAMENTO, NOME) VALUES (2, 'NOTEBOOK')"));
    a.executa(QStringLiteral("INSERT INTO ASS_MODELO (CODMODELO, NOME) VALUES (7, 'HP 1020')"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Alterar Cadastro"), 2);
    const auto escolheNoCadastro = [&](const QString& titulo, const QString& nome) {
        a.dialogos.naJanela(Tela::roteiro([=](Tela& g) {
            const int linha = g.coluna(QStringLiteral("dbgCadastro"), titulo).indexOf(nome);
            ASSERT_GE(linha, 0) << nome.toStdString();
            g.clicaCelula(QStringLiteral("dbgCadastro"), linha, titulo, 2);
        }));
    };
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        auto* paginas = t.widget<QTabWidget>(QStringLiteral("pageControl1"));
        const auto oferecida = [&](const char* pagina) { return paginas->isTabVisible(paginas->indexOf(t.widget(QLatin1String(pagina)))); };
        EXPECT_EQ(t.focado(), QStringLiteral("dblcbTipoLan"));
        escolheNoCadastro(QStringLiteral("Nome"), QStringLiteral("ORÇAMENTO"));
        t.tecla(Qt::Key_F10);
        EXPECT_EQ(t.texto(QStringLiteral("dblcbTipoLan")), QString());
        escolheNoCadastro(QStringLiteral("Nome"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_F10);
        EXPECT_EQ(t.texto(QStringLiteral("dblcbTipoLan")), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        EXPECT_FALSE(oferecida("tsServicos"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pcServico")));
        EXPECT_EQ(t.widget<QGroupBox>(QStringLiteral("gbItens"))->title(), QStringLiteral(" Ítens da Nota"));

        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("ORDEM DE SERVIÇO"));
        t.tecla(Qt::Key_Return);
        EXPECT_TRUE(oferecida("tsServicos"));
        EXPECT_TRUE(t.visivel(QStringLiteral("dblEquip")));
        EXPECT_EQ(t.widget(QStringLiteral("sbConferencia"))->toolTip(), QStringLiteral("Visualisar Resumo Mat.Consumo"));
        EXPECT_FALSE(t.visivel(QStringLiteral("dbePlaca")));
        t.escolhe(QStringLiteral("dblEquip"), QStringLiteral("NOTEBOOK"));
        t.foca(QStringLiteral("dblEquip"));
        t.tecla(Qt::Key_Delete);
        EXPECT_EQ(t.texto(QStringLiteral("dblEquip")), QString());
        escolheNoCadastro(QStringLiteral("Nome"), QStringLiteral("IMPRESSORA"));
        t.tecla(Qt::Key_F10);
        EXPECT_EQ(t.texto(QStringLiteral("dblEquip")), QStringLiteral("IMPRESSORA"));
        escolheNoCadastro(QStringLiteral("Nome"), QStringLiteral("HP 1020"));
        t.foca(QStringLiteral("dblModeloEquip"));
        t.clica(QStringLiteral("sbModeloEquipamento"));
        EXPECT_EQ(t.texto(QStringLiteral("dblModeloEquip")), QStringLiteral("HP 1020"));
        t.digita(QStringLiteral("dbeNumeroSerie"), QStringLiteral("SN-123"));
        t.digita(QStringLiteral("dbmDefeitoReclamado"), QStringLiteral("NAO LIGA"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("dblEquip")));
        EXPECT_EQ(t.texto(QStringLiteral("dblEquip")), QStringLiteral("IMPRESSORA"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeNumero")), QStringLiteral("000001"));   // a new note without lines is numbered too

        a.dialogos.digita(QStringLiteral("vend-1"));   // "Alterar" asks who changes the note
        t.clica(QStringLiteral("Alterar"));
        t.digita(QStringLiteral("dbeNumeroSerie"), QStringLiteral("SN-999"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.dialogos.janelas().mid(1, 2), (QStringList{QStringLiteral("formCadGrid"), QStringLiteral("formCadGrid")}));
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT M.CODTIPONOTA || '|' || TRIM(M.NUMERO) || '|' || E.CODEQUIPAMENTO || '|' || E.CODMODELO || '|' || E.NUMEROSERIE || '|' || "
                                     "E.DEFEITORECLAMADO FROM ENS_MOVIMENTO M JOIN ENS_ORCAMENTOEQUIPAMENTO E ON E.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                     "WHERE M.ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("%1|000001|1|7|SN-999|NAO LIGA").arg(os));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'MOV' AND CODTABELA = ? "
                                     "AND ALTERACAO CONTAINING 'SN-123 para SN-999'"), {id}).toInt(),
              1);
}

// A consignment business: the note shows its balance date (its own while open, the closing day
// once closed) and its settlement date (45 days after the issue, or the last instalment's due
// date); "Conferência" hands the note to the check-out installed by its area.
TEST_F(JanelaVenda, ConsignacaoDatasEConferencia)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (80, 'VENDA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("80"));
    const int id = a.nota(venda, cli, 50);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = '2026-03-02', DTBALANCO = '2026-03-20' WHERE ID_MOVIMENTO = ?"), {id});
    int conferida = 0;
    DefineConferenciaNota([&](int nota) { conferida = nota; });
    const auto abre = [&](const QString& balanco, const QString& acerto) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            EXPECT_EQ(t.texto(QStringLiteral("Dt.Balanço:")), balanco);
            EXPECT_EQ(t.texto(QStringLiteral("Dt.Acerto:")), acerto);
            EXPECT_EQ(t.widget(QStringLiteral("sbConferencia"))->toolTip(), QStringLiteral("Conferência"));
            t.clica(QStringLiteral("sbConferencia"));
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    };
    abre(QStringLiteral("20/03/2026"), QStringLiteral("16/04/2026"));
    EXPECT_EQ(conferida, id);
    a.conta(cli, id, 50);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = '2026-03-25' WHERE ID_MOVIMENTO = ?"), {id});
    abre(QStringLiteral("25/03/2026"), QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
    DefineConferenciaNota({});
}

// The remarks on "2 - Dados Adicionais": the page entered while editing puts the cursor in the
// internal remarks; with VE_OBS_RESP_MAIUSC what is typed there is upper case, accents too, Enter
// breaks the line and Tab goes on to the printed remarks; both are saved with the note (the text
// still in the box with Alt+S included), read-only outside the edit, shown again on reopening;
// "Alterar" with the page shown goes back to them.
TEST_F(JanelaVenda, ObservacoesNaSegundaPagina)
{
    a.parametro(QStringLiteral("VE_OBS_RESP_MAIUSC"), QStringLiteral("SIM"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbmOBS"));
        t.digita(QStringLiteral("dbmOBS"), QStringLiteral("entregar às 14h"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbmOBS"), QStringLiteral("portão açaí"), false);
        EXPECT_EQ(t.texto(QStringLiteral("dbmOBS")), QStringLiteral("ENTREGAR ÀS 14H\nPORTÃO AÇAÍ"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.focado(), QStringLiteral("dbmTR"));
        t.digita(QStringLiteral("dbmTR"), QStringLiteral("garantia de 90 dias"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));   // the save showed the main page
        t.digita(QStringLiteral("dbmTR"), QStringLiteral("x"));   // not in edit: nothing taken
        EXPECT_EQ(t.texto(QStringLiteral("dbmTR")), QStringLiteral("GARANTIA DE 90 DIAS"));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    const int id = a.ultimaNota();
    const auto guardado = [&] {
        return a.valor(QStringLiteral("SELECT OBSERVACAO || '|' || TERMORESPONSA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id})
            .toString();
    };
    EXPECT_EQ(guardado(), QStringLiteral("ENTREGAR ÀS 14H\nPORTÃO AÇAÍ|GARANTIA DE 90 DIAS"));

    // Without the parameter the text stays as typed.
    a.parametro(QStringLiteral("VE_OBS_RESP_MAIUSC"), QStringLiteral("NÃO"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        EXPECT_EQ(t.texto(QStringLiteral("dbmTR")), QStringLiteral("GARANTIA DE 90 DIAS"));
        t.clica(QStringLiteral("Alterar"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbmOBS"));
        t.digita(QStringLiteral("dbmOBS"), QStringLiteral("Cliente retira"));
        t.clica(QStringLiteral("Salvar"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        EXPECT_EQ(t.widget<QTabWidget>(QStringLiteral("pageControl1"))->currentIndex(), 0);
        EXPECT_EQ(t.focado(), QStringLiteral("dbgProdutos"));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(guardado(), QStringLiteral("Cliente retira|GARANTIA DE 90 DIAS"));
}

// A quote's printed remarks start as the three quote messages (trimmed, joined by a blank, an
// empty one leaving its blank), on a new quote and on "Alterar" of a quote without them; a text
// the user typed is kept.
TEST_F(JanelaVenda, TermoDoOrcamentoPelasMensagens)
{
    const int orcamento = a.tipoNota(QStringLiteral("ORÇAMENTO"), true);
    a.parametro(QStringLiteral("VE_MSG_ORC1"), QStringLiteral(" Validade: 10 dias "));
    a.parametro(QStringLiteral("VE_MSG_ORC2"), QString());
    a.parametro(QStringLiteral("VE_MSG_ORC3"), QStringLiteral("Preços sujeitos a alteração"));
    const QString mensagens = QStringLiteral("Validade: 10 dias  Preços sujeitos a alteração");
    const int semTermo = a.nota(orcamento, cli, 0);
    const int digitado = a.nota(orcamento, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TERMORESPONSA = 'Entrega em 5 dias' WHERE ID_MOVIMENTO = ?"), {digitado});
    const auto altera = [&](int id, const QString& visto) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.clica(QStringLiteral("Alterar"));
            EXPECT_EQ(t.texto(QStringLiteral("dbmTR")), visto);
            t.clica(QStringLiteral("Salvar"));
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr, ModoNota::Orcamento);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
        return a.texto(QStringLiteral("SELECT TERMORESPONSA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id});
    };
    EXPECT_EQ(altera(semTermo, mensagens), mensagens);
    EXPECT_EQ(altera(digitado, QStringLiteral("Entrega em 5 dias")), QStringLiteral("Entrega em 5 dias"));

    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("dbmTR")), mensagens);
        t.tecla(Qt::Key_C, Qt::AltModifier);
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    {
        TformVendaCadastro janela(nullptr, ModoNota::Orcamento);
        Dialogos::Modal(janela);
    }
}

// "2 - Dados Adicionais" shows the closing of a closed note (date, time, nickname of who closed
// it) and nothing for an open one; in a consignment business an open note shows its balance
// observation with the balance date instead, a closed one its closing.
TEST_F(JanelaVenda, FechamentoNaSegundaPagina)
{
    const int caixa = a.criaUsuario(QStringLiteral("MARIA CX"), QStringLiteral("cx-1"), 1);
    const int fechada = a.nota(venda, cli, 50);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = '2026-03-25', HORA_FECHOU = '14:35:10', ID_USRFECHOU = ?, "
                             "DTBALANCO = '2026-03-20' WHERE ID_MOVIMENTO = ?"),
              {caixa, fechada});
    const int aberta = a.nota(venda, cli, 30);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTBALANCO = '2026-04-10' WHERE ID_MOVIMENTO = ?"), {aberta});
    struct Visto {
        QString rotulo, data, hora, quem, balanco;
    };
    const auto ve = [&](int id, ModoNota modo = ModoNota::Venda) {
        Visto v;
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.abreAba(QStringLiteral("2 - Dados Adicionais"));
            v.rotulo = t.texto(QStringLiteral("lblFechamento"));
            if (t.visivel(QStringLiteral("dbeDtFecha"))) {
                v.data = t.texto(v.rotulo);  // the date box, by its label
                v.hora = t.texto(QStringLiteral("dbeHoraFecha"));
                v.quem = t.texto(QStringLiteral("dblResp"));
            }
            if (t.visivel(QStringLiteral("lblObsBalanco"))) v.balanco = t.texto(QStringLiteral("Obs Balanço:"));
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr, modo);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
        return v;
    };
    const auto confere = [](const Visto& v, const Visto& esperado, const char* caso) {
        EXPECT_EQ(v.rotulo, esperado.rotulo) << caso;
        EXPECT_EQ(v.data, esperado.data) << caso;
        EXPECT_EQ(v.hora, esperado.hora) << caso;
        EXPECT_EQ(v.quem, esperado.quem) << caso;
        EXPECT_EQ(v.balanco, esperado.balanco) << caso;
    };
    confere(ve(fechada), {QStringLiteral("Fechamento:"), QStringLiteral("25/03/2026"), QStringLiteral("14:35"), QStringLiteral("MARIA CX"), {}},
            "fechada");
    confere(ve(aberta), {QStringLiteral("Fechamento:"), {}, {}, {}, {}}, "aberta");
    // A quote's closing is its approval.
    const int tipoOrcamento = a.tipoNota(QStringLiteral("ORÇAMENTO"), true);
    const int aprovado = a.nota(tipoOrcamento, cli, 20);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = '2026-03-26', HORA_FECHOU = '09:05:00', ID_USRFECHOU = ? "
                             "WHERE ID_MOVIMENTO = ?"),
              {caixa, aprovado});
    confere(ve(aprovado, ModoNota::Orcamento),
            {QStringLiteral("Aprovado:"), QStringLiteral("26/03/2026"), QStringLiteral("09:05"), QStringLiteral("MARIA CX"), {}}, "orçamento");

    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (80, 'VENDA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("80"));
    confere(ve(fechada), {QStringLiteral("Fechamento:"), QStringLiteral("25/03/2026"), QStringLiteral("14:35"), QStringLiteral("MARIA CX"), {}},
            "consignada fechada");
    confere(ve(aberta), {QStringLiteral("Obs Balanço:"), {}, {}, {}, QStringLiteral(" (10/04/2026)")}, "consignada aberta");
}


// The note's commands by its state, the business's parameters and the profile's rights: "Encerrar"
// stands in "Faturar"'s place until the service order (or, with VE_BOTAO_ENCERRAR, the note) is
// completed; a blocked right disables its button, per kind of note with VE_BLOQUEIA_TIPONOTA; a
// note closed or issued today may be re-opened without the right.
TEST_F(JanelaVenda, BotoesPeloEstadoParametrosEDireitos)
{
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
    int encerrada = 0;
    int requisitada = 0;
    const AcaoRequisicaoNota requisicaoInstalada = ganchosVenda().requisicao;
    const AcaoNotaVenda encerramentoInstalado = ganchosVenda().encerramento;
    DefineRequisicaoNota([&](int id, bool) { requisitada = id; });
    DefineEncerramentoNota([&](int id) {
        encerrada = id;
        a.executa(QStringLiteral("UPDATE ENS_ORDEMSERVICO SET DATATERMINO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {id});
    });
    const QString ontem = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    const QString venda1 = QStringLiteral("Faturar Nota (%1)").arg(venda);
    const struct Caso {
        const char* caso;
        QStringList parametros;   // "KEY=VALUE"
        bool servico;
        QString ajuste;           // run on the note (":id")
        QStringList bloqueados;   // the profile's blocked rights
        const char* esperado;     // Encerrar, Faturar, Imprimir, Ativar: - hidden, 0 disabled, 1 enabled
    } casos[] = {
        {"service order not completed", {QStringLiteral("GE_RAMOATIVIDADE=78")}, true, {}, {}, "E1 F- I1 A0 R-"},
        {"service order completed", {QStringLiteral("GE_RAMOATIVIDADE=78")}, true,
         QStringLiteral("UPDATE ENS_ORDEMSERVICO SET DATATERMINO = CURRENT_DATE WHERE ID_MOVIMENTO = :id"), {}, "E- F1 I1 A0 R-"},
        {"note to be completed", {QStringLiteral("VE_BOTAO_ENCERRAR=SIM")}, false, {}, {}, "E1 F- I1 A0 R-"},
        {"note completed", {QStringLiteral("VE_BOTAO_ENCERRAR=SIM")}, false,
         QStringLiteral("UPDATE ENS_MOVIMENTO SET DT_ENCERRAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = :id"), {}, "E- F1 I1 A0 R-"},
        {"rights blocked", {}, false, {}, {QStringLiteral("Faturar Nota"), QStringLiteral("Imprimir Nota")}, "E- F0 I0 A0 R-"},
        {"rights per kind", {QStringLiteral("VE_BLOQUEIA_TIPONOTA=SIM")}, false, {}, {venda1, QStringLiteral("Imprimir Nota")}, "E- F0 I1 A0 R-"},
        {"closed, no right to re-open", {}, false, QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = :id"),
         {QStringLiteral("Ativar Nota")}, "E- F0 I1 A0 R-"},
        {"issued today, re-opened on the day", {QStringLiteral("VE_ATIVAR_NO_DIA=SIM")}, false,
         QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = :id"), {QStringLiteral("Ativar Nota")},
         "E- F0 I1 A1 R-"},
        {"issued yesterday", {QStringLiteral("VE_ATIVAR_NO_DIA=SIM")}, false,
         QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE, DTEMISSAO = '%1' WHERE ID_MOVIMENTO = :id").arg(ontem),
         {QStringLiteral("Ativar Nota")}, "E- F0 I1 A0 R-"},
        {"closed today", {QStringLiteral("VE_ATIVA_FECH_DIA=SIM")}, false,
         QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = '%1', DTEMISSAO = '%2' WHERE ID_MOVIMENTO = :id").arg(hoje, ontem),
         {QStringLiteral("Ativar Nota")}, "E- F0 I1 A1 R-"},
        {"requisitions", {QStringLiteral("GE_TRABALHA_REQ=SIM")}, false, {}, {}, "E- F1 I1 A0 R1"},
        {"requisition right blocked", {QStringLiteral("GE_TRABALHA_REQ=SIM")}, false, {}, {QStringLiteral("Requisitar Peças")}, "E- F1 I1 A0 R0"},
        {"requisitions outside the rights", {QStringLiteral("GE_TRABALHA_REQ=SIM"), QStringLiteral("VE_SEP_DEV_INC=SIM")}, false, {},
         {QStringLiteral("Requisitar Peças")}, "E- F1 I1 A0 R1"},
    };
    const QStringList usados{QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("VE_BOTAO_ENCERRAR"), QStringLiteral("VE_BLOQUEIA_TIPONOTA"),
                             QStringLiteral("VE_ATIVAR_NO_DIA"), QStringLiteral("VE_ATIVA_FECH_DIA"), QStringLiteral("GE_TRABALHA_REQ"),
                             QStringLiteral("VE_SEP_DEV_INC")};
    const auto estado = [](Tela& t) {
        QStringList r;
        for (auto [letra, nome] : {std::pair{'E', "btnEncerrar"}, {'F', "btnFaturar"}, {'I', "btnImprimir"}, {'A', "btnAtivar"}, {'R', "btnRequisicao"}}) {
            const QString n = QLatin1String(nome);
            r << QString(QLatin1Char(letra)) + (!t.visivel(n) ? QStringLiteral("-") : t.habilitado(n) ? QStringLiteral("1") : QStringLiteral("0"));
        }
        return r.join(QLatin1Char(' '));
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const QString& p : usados) a.parametro(p, QString());
        for (const QString& p : c.parametros) a.parametro(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1));
        a.executa(QStringLiteral("DELETE FROM USR_ACESSO WHERE FORMULARIO = 'formVendaCadastro'"));
        for (const QString& d : c.bloqueados) a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), d, 1);
        const int id = a.nota(c.servico ? os : venda, cli, 10);
        if (c.servico) a.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO) VALUES (?)"), {id});
        if (!c.ajuste.isEmpty()) a.executa(QString(c.ajuste).replace(QStringLiteral(":id"), QString::number(id)));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            EXPECT_EQ(estado(t), QLatin1String(c.esperado));
            if (QLatin1String(c.caso) == QLatin1String("note to be completed")) {
                EXPECT_EQ(t.widget(QStringLiteral("btnEncerrar"))->toolTip(), QStringLiteral("Encerrar Nota"));
            }
            if (QLatin1String(c.caso) == QLatin1String("requisitions")) {
                t.clica(QStringLiteral("btnRequisicao"));
                EXPECT_EQ(requisitada, id);
            }
            if (QLatin1String(c.caso) == QLatin1String("rights per kind")) {
                EXPECT_EQ(t.widget(QStringLiteral("btnFaturar"))->toolTip(), venda1);
            }
            if (QLatin1String(c.caso) == QLatin1String("service order not completed")) {
                // Completed through the service-order area: "Faturar" comes back in its place.
                t.clica(QStringLiteral("btnEncerrar"));
                EXPECT_EQ(encerrada, id);
                EXPECT_EQ(estado(t), QStringLiteral("E- F1 I1 A0 R-"));
            }
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
    // Until the completion is installed, notes to be completed are invoiced as they are.
    DefineEncerramentoNota({});
    for (const QString& p : usados) a.parametro(p, QString());
    a.parametro(QStringLiteral("VE_BOTAO_ENCERRAR"), QStringLiteral("SIM"));
    const int semEncerramento = a.nota(venda, cli, 10);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(estado(t), QStringLiteral("E- F1 I1 A0 R-"));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = semEncerramento;
        Dialogos::Modal(janela);
    }
    DefineEncerramentoNota(encerramentoInstalado);
    DefineRequisicaoNota(requisicaoInstalada);
}

// "Imprimir": the note is stored with its totals first, then printed by the sale print form in the
// window's mode, with the offer to invoice it (VE_IMPRIME_FATURA); a quote asks its validity first
// (10 days when it has none); a consignment note asks what to print and prints its settlement.
TEST_F(JanelaVenda, ImprimirNotaOrcamentoEConsignacao)
{
    QList<QPair<int, int>> impressas;
    DefineImpressaoNota([&](int id, ModoNota modo) { impressas << qMakePair(id, int(modo)); });
    a.parametro(QStringLiteral("VE_IMPRIME_FATURA"), QStringLiteral("SIM"));
    const auto abre = [&](int id, ModoNota modo, std::function<void(Tela&)> passos) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            passos(t);
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr, modo);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    };
    const int id = a.nota(venda, cli, 0);   // its value not brought up to date with its lines
    a.item(id, caderno, 2, 20);
    a.dialogos.responde(Dialogos::Resposta::Nao);
    abre(id, ModoNota::Venda, [&](Tela& t) {
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Deseja Faturar nota agora?"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("40,00"));
    });
    EXPECT_EQ(impressas, (QList<QPair<int, int>>{{id, 1}}));
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toDouble(), 40.0);

    // A quote: its validity in a box over the window, which waits meanwhile; Esc prints nothing.
    a.parametro(QStringLiteral("VE_IMPRIME_FATURA"), QString());
    const int orcamento = a.nota(a.tipoNota(QStringLiteral("ORÇAMENTO"), true), cli, 0);
    a.item(orcamento, caneta, 4, 2.5);
    abre(orcamento, ModoNota::Orcamento, [&](Tela& t) {
        EXPECT_EQ(t.widget(QStringLiteral("btnImprimir"))->toolTip(), QStringLiteral("Imprimir Orçamento"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbVal")));
        EXPECT_EQ(t.focado(), QStringLiteral("speVal"));
        EXPECT_EQ(t.texto(QStringLiteral("speVal")), QStringLiteral("10"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnImprimir")));
        t.tecla(Qt::Key_Escape);
        EXPECT_FALSE(t.visivel(QStringLiteral("gbVal")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnImprimir")));
        t.clica(QStringLiteral("btnImprimir"));
        t.digita(QStringLiteral("speVal"), QStringLiteral("15"));
        t.tecla(Qt::Key_Return);
        EXPECT_FALSE(t.visivel(QStringLiteral("gbVal")));
    });
    EXPECT_EQ(impressas.size(), 2);
    EXPECT_EQ(impressas.last(), qMakePair(orcamento, 2));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALIDADEPROPOSTA || '|' || CAST(VALORNOTA AS NUMERIC(15,2)) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {orcamento}),
              QStringLiteral("15|10.00"));

    // A consignment note: cancel prints nothing; "Não" asks the start date (today proposed);
    // closed, "Não" leaves out the goods wholly returned.
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (80, 'VENDA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("80"));
    a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(venda));
    a.parametro(QStringLiteral("VE_MSG_AGRUPAR_FUN"), QStringLiteral("SIM"));
    QList<ImpressaoConsignacao> acertos;
    DefineAcertoConsignacao([&](const ImpressaoConsignacao& i) { acertos << i; });
    const int consignada = a.nota(venda, cli, 30);
    a.dialogos.responde(Dialogos::Resposta::Nao).responde(Dialogos::Resposta::Cancelar);
    a.dialogos.responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Nao);
    abre(consignada, ModoNota::Venda, [&](Tela& t) {
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Imprimir todas as Mercadorias?"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbData")));
        EXPECT_EQ(t.texto(QStringLiteral("dtImpressao")), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        t.digita(QStringLiteral("dtImpressao"), QStringLiteral("01032026"));
        t.tecla(Qt::Key_Return);
        EXPECT_FALSE(t.visivel(QStringLiteral("gbData")));
    });
    EXPECT_EQ(impressas.size(), 2);   // not the sale print
    ASSERT_EQ(acertos.size(), 1);
    EXPECT_EQ(acertos[0].idMovimento, consignada);
    EXPECT_TRUE(acertos[0].todas);
    EXPECT_TRUE(acertos[0].agrupaFuncionario);
    EXPECT_EQ(acertos[0].inicio, QDate(2026, 3, 1));
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {consignada});
    a.dialogos.responde(Dialogos::Resposta::Nao).responde(Dialogos::Resposta::Nao);
    abre(consignada, ModoNota::Venda, [&](Tela& t) {
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Imprimir Mercadorias totalmente devolvidas?"));
    });
    ASSERT_EQ(acertos.size(), 2);
    EXPECT_FALSE(acertos[1].todas);
    EXPECT_FALSE(acertos[1].agrupaFuncionario);
    EXPECT_EQ(acertos[1].inicio, QDate(1980, 1, 1));
    // The one company that prints the consigned-sale report instead; the print-date box is
    // cancelled by Esc without closing the window.
    a.executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO) VALUES (1, 'A. CASTRELO SEMI JOIAS - EIRELI ME') "
                             "MATCHING (ID_CONFIGURACAO)"));
    QList<ImpressaoConsignacao> relatorios;
    DefineRelatorioVendaConsignada([&](const ImpressaoConsignacao& i) { relatorios << i; });
    a.dialogos.responde(Dialogos::Resposta::Nao).responde(Dialogos::Resposta::Sim);
    abre(consignada, ModoNota::Venda, [&](Tela& t) { t.clica(QStringLiteral("btnImprimir")); });
    ASSERT_EQ(relatorios.size(), 1);
    EXPECT_TRUE(relatorios[0].todas);
    EXPECT_EQ(acertos.size(), 2);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = NULL WHERE ID_MOVIMENTO = ?"), {consignada});
    a.dialogos.responde(Dialogos::Resposta::Nao).responde(Dialogos::Resposta::Nao);
    abre(consignada, ModoNota::Venda, [&](Tela& t) {
        t.clica(QStringLiteral("btnImprimir"));
        t.foca(QStringLiteral("pageControl1"));
        t.tecla(Qt::Key_Escape);
        EXPECT_FALSE(t.visivel(QStringLiteral("gbData")));
        EXPECT_TRUE(t.janela()->isVisible());
    });
    EXPECT_EQ(relatorios.size() + acertos.size(), 3u);
    DefineRelatorioVendaConsignada({});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    DefineAcertoConsignacao({});
    DefineImpressaoNota({});
}

// The linked numbers (the quotes a note was copied from; the note a quote became), the seller's
// title of the one company that calls them "Atendente", and the hint of the goods buttons.
TEST_F(JanelaVenda, NumerosVinculadosAtendenteEDicaDosBotoes)
{
    a.executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO) VALUES (1, 'A. CASTRELO SEMI JOIAS - EIRELI ME') "
                             "MATCHING (ID_CONFIGURACAO)"));
    const int tipoOrcamento = a.tipoNota(QStringLiteral("ORÇAMENTO"), true);
    const int id = a.nota(venda, cli, 10);
    const int o1 = a.nota(tipoOrcamento, cli, 4), o2 = a.nota(tipoOrcamento, cli, 6);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTOAPROVACAO = ? WHERE ID_MOVIMENTO IN (?, ?)"), {id, o1, o2});
    const auto abre = [&](int nota, ModoNota modo, std::function<void(Tela&)> passos) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            passos(t);
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr, modo);
        janela.IdMovimentoInicial = nota;
        Dialogos::Modal(janela);
    };
    abre(id, ModoNota::Venda, [&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("Orçamento(s) de Origem:")), QStringLiteral("%1, %2").arg(o1).arg(o2));
        EXPECT_EQ(t.texto(QStringLiteral("lblVendedor")), QStringLiteral("Atendente:"));
        QWidget* inclui = t.widget(QStringLiteral("sbGridInsereProd"));
        QTest::mouseMove(inclui);
        Tela::processa();
        EXPECT_EQ(t.texto(QStringLiteral("lblHintProdutos")), QStringLiteral("Incluir Mercadoria"));
        QTest::mouseMove(t.widget(QStringLiteral("dbgProdutos")));
        Tela::processa();
        EXPECT_EQ(t.texto(QStringLiteral("lblHintProdutos")), QString());
        // The instalments have theirs on the second page.
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        t.abreAba(QStringLiteral("Parcelas"));
        QTest::mouseMove(t.widget(QStringLiteral("sbGridCC")));
        Tela::processa();
        EXPECT_EQ(t.texto(QStringLiteral("lblHintParcelas")), QStringLiteral("Visualisar Centro de Custo"));
    });
    // A quote shows the note it became.
    abre(o1, ModoNota::Orcamento, [&](Tela& t) { EXPECT_EQ(t.texto(QStringLiteral("Nota Gerada:")), QString::number(id)); });
    // Where quotes are asked per note, a note shows the quote it executes.
    a.parametro(QStringLiteral("VE_PEDE_ORCTO"), QStringLiteral("SIM"));
    const int executa = a.nota(venda, cli, 4);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTOAPROVACAO = ? WHERE ID_MOVIMENTO = ?"), {o1, executa});
    abre(executa, ModoNota::Venda, [&](Tela& t) { EXPECT_EQ(t.texto(QStringLiteral("Orçamento(s) de Origem:")), QString::number(o1)); });
    a.executa(QStringLiteral("UPDATE ECF_CONFIGURACAO SET RAZAO = 'A. CASTRELO SEMI JOIAS' WHERE ID_CONFIGURACAO = 1"));
    abre(executa, ModoNota::Venda, [&](Tela& t) { EXPECT_EQ(t.texto(QStringLiteral("lblVendedor")), QStringLiteral("Vendedor:")); });
}

} // namespace

// VE_REQ_AUTO_PRC: a product that has its price keeps it (the price box is read-only); one without
// a price is priced by hand.
TEST_F(JanelaVenda, PrecoDaMercadoriaComPrecoNaoSeDigita)
{
    a.parametro(QStringLiteral("VE_REQ_AUTO_PRC"), QStringLiteral("SIM"));
    const int brinde = a.mercadoria(QStringLiteral("BRINDE"), 0, 10);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.clica(QStringLiteral("sbGridInsereProd"));
        t.digita(QStringLiteral("edtCodigo"), QString::number(caneta));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbeQtdeProduto"), QStringLiteral("2"));
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.focado(), QStringLiteral("dbePrecoProduto"));
        EXPECT_TRUE(t.widget<QLineEdit>(QStringLiteral("dbePrecoProduto"))->isReadOnly());
        t.tecla(Qt::Key_Return);
        ASSERT_TRUE(t.visivel(QStringLiteral("pnProdutos")));   // the next line starts at once
        t.digita(QStringLiteral("edtCodigo"), QString::number(brinde));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbeQtdeProduto"), QStringLiteral("1"));
        t.tecla(Qt::Key_Return);
        EXPECT_FALSE(t.widget<QLineEdit>(QStringLiteral("dbePrecoProduto"))->isReadOnly());
        t.digita(QStringLiteral("dbePrecoProduto"), QStringLiteral("3,75"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Escape);   // the line begun after it
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    const QString preco = QStringLiteral("SELECT CAST(VALORMERCADORIA * 100 AS INTEGER) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?");
    EXPECT_EQ(a.valor(preco, {a.ultimaNota(), caneta}).toInt(), 250);
    EXPECT_EQ(a.valor(preco, {a.ultimaNota(), brinde}).toInt(), 375);
}

// A click on a title of the line grid orders the lines by that column, and a line added afterwards
// takes its place in that order.
TEST_F(JanelaVenda, LinhasNaOrdemDoTituloClicado)
{
    const int abaco = a.mercadoria(QStringLiteral("ABACO ESCOLAR"), 8, 10);
    const auto clicaTitulo = [](Tela& t, const QString& titulo) {
        auto* h = t.widget<QTableView>(QStringLiteral("dbgProdutos"))->horizontalHeader();
        const int coluna = t.titulos(QStringLiteral("dbgProdutos")).indexOf(titulo);
        ASSERT_GE(coluna, 0);
        int logica = -1;
        for (int i = 0, vistas = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(h->logicalIndex(i))) continue;
            if (vistas++ == coluna) logica = h->logicalIndex(i);
        }
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(logica) + 5, h->height() / 2));
        Tela::processa();
    };
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_I);
        linha(t, QString::number(caneta), {}, QStringLiteral("1"));
        linha(t, QString::number(caderno), {}, QStringLiteral("1"));
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")),
                  (QStringList{QStringLiteral("CANETA AZUL"), QStringLiteral("CADERNO UNIVERSITARIO")}));
        clicaTitulo(t, QStringLiteral("Descrição"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")),
                  (QStringList{QStringLiteral("CADERNO UNIVERSITARIO"), QStringLiteral("CANETA AZUL")}));
        t.tecla(Qt::Key_I);
        linha(t, QString::number(abaco), {}, QStringLiteral("1"));
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")),
                  (QStringList{QStringLiteral("ABACO ESCOLAR"), QStringLiteral("CADERNO UNIVERSITARIO"), QStringLiteral("CANETA AZUL")}));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    Dialogos::Modal(janela);
}

// VE_TESTA_NUMERO: a number typed over another live sale note's is refused and emptied on leaving
// the box, and again on saving; a deleted note's number may be used.
TEST_F(JanelaVenda, NumeroRepetidoRecusadoNaCaixaENoSalvar)
{
    a.parametro(QStringLiteral("VE_TESTA_NUMERO"), QStringLiteral("SIM"));
    const int viva = a.nota(venda, cli, 10);
    const int excluida = a.nota(venda, cli, 10, QStringLiteral("E"));
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000777' WHERE ID_MOVIMENTO = ?"), {viva});
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000888' WHERE ID_MOVIMENTO = ?"), {excluida});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbeNumero"), QStringLiteral("000777"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Número \"000777\" repetido!"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeNumero")), QString());
        EXPECT_EQ(t.focado(), QStringLiteral("dbeNumero"));
        // Typed again and saved without leaving the box: the save refuses it the same way.
        t.digita(QStringLiteral("dbeNumero"), QStringLiteral("000777"));
        const qsizetype antes = a.dialogos.textos().size();
        t.tecla(Qt::Key_S, Qt::AltModifier);
        ASSERT_GT(a.dialogos.textos().size(), antes);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Número \"000777\" repetido!"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeNumero")), QString());
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));   // still in edit
        // A deleted note's number is free.
        t.digita(QStringLiteral("dbeNumero"), QStringLiteral("000888"));
        t.tecla(Qt::Key_Tab);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {a.ultimaNota()}), QStringLiteral("000888"));
}

// Alt+V opens the lost-sale list (its buttons the lost-sale window); on a closed note it does not
// re-open the note, whose "Ativar" is clicked.
TEST_F(JanelaVenda, AltVAbreAsVendasPerdidasSemAtivarANota)
{
    VendaPerdida perdida = NovaVendaPerdida(caderno, 2);
    ASSERT_TRUE(GravaVendaPerdida(perdida).mensagem.isEmpty());
    const int fechada = a.nota(venda, cli, 10);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {fechada});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        ASSERT_TRUE(t.habilitado(QStringLiteral("btnAtivar")));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& lista) {
            EXPECT_EQ(lista.janela()->windowTitle(), QStringLiteral("Venda Perdida"));
            EXPECT_EQ(lista.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Mercadoria")), QStringList{QStringLiteral("CADERNO UNIVERSITARIO")});
            // "Incluir" opens the lost-sale window; what is saved there is listed on return.
            a.dialogos.naJanela(Tela::roteiro([&](Tela& janela) {
                janela.marca(QStringLiteral("chkSemCadastro"), true);
                janela.digita(QStringLiteral("dbeProduto"), QStringLiteral("bicicleta aro 29"));
                janela.clica(QStringLiteral("btnSalvar"));
            }));
            lista.clica(QStringLiteral("btnIncluir"));
            EXPECT_EQ(lista.linhas(QStringLiteral("dbgCadastro")), 2);
            lista.clica(QStringLiteral("btnFechar"));
        }));
        t.tecla(Qt::Key_V, Qt::AltModifier);
        Tela::processa();
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = fechada;
        Dialogos::Modal(janela);
    }
    EXPECT_FALSE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {fechada}).isNull());
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_VENDAPERDIDA")).toInt(), 2);
}

// The seller list offers, while being chosen, only employees not dismissed; the note of a dismissed
// seller still shows him.
TEST_F(JanelaVenda, VendedorEscolhidoSoEntreOsNaoDemitidos)
{
    const int zeca = a.criaUsuario(QStringLiteral("ZECA"), QString(), 1);
    a.criaUsuario(QStringLiteral("BETO"), QString(), 1);
    a.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET DTDEMISSAO = '2020-01-31' WHERE ID_FUNCIONARIO = ?"), {zeca});
    const int nota = a.nota(venda, cli, 10);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_USRVENDEDOR = ? WHERE ID_MOVIMENTO = ?"), {zeca, nota});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("dblVendedor")), QStringLiteral("ZECA"));
        t.clica(QStringLiteral("Alterar"));
        t.foca(QStringLiteral("dblVendedor"));
        EXPECT_FALSE(t.itens(QStringLiteral("dblVendedor")).contains(QStringLiteral("ZECA")));
        t.escolhe(QStringLiteral("dblVendedor"), QStringLiteral("BETO"));
        t.foca(QStringLiteral("dblcbTipoLan"));
        EXPECT_TRUE(t.itens(QStringLiteral("dblVendedor")).contains(QStringLiteral("ZECA")));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = nota;
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.texto(QStringLiteral("SELECT F.APELIDO FROM ENS_MOVIMENTO M JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = M.ID_USRVENDEDOR "
                                     "WHERE M.ID_MOVIMENTO = ?"), {nota}),
              QStringLiteral("BETO"));
}

// "Visualisar Cadastro da Mercadoria": the product of the line on the cursor in its register.
TEST_F(JanelaVenda, CadastroDaMercadoriaDaLinha)
{
    const int nota = a.nota(venda, cli, 22.5);
    a.item(nota, caneta, 1, 2.5);
    a.item(nota, caderno, 1, 20);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        const int linha = t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")).indexOf(QStringLiteral("CADERNO UNIVERSITARIO"));
        ASSERT_GE(linha, 0);
        t.clicaCelula(QStringLiteral("dbgProdutos"), linha, QStringLiteral("Descrição"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& cadastro) {
            auto* registro = qobject_cast<TformEstoqueMercadoria*>(cadastro.janela());
            ASSERT_NE(registro, nullptr);
            EXPECT_EQ(registro->dbeDescricao->text(), QStringLiteral("CADERNO UNIVERSITARIO"));
            cadastro.tecla(Qt::Key_Escape);
        }));
        t.clica(QStringLiteral("spCadMerc"));
        EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = nota;
    Dialogos::Modal(janela);
}

// The delivery address on "2 - Dados Adicionais": typed and chosen, F10 takes a district from its
// register, Delete clears the stored vehicle (not only the text shown); written with the note.
TEST_F(JanelaVenda, EnderecoDeEntregaComSeusCadastros)
{
    a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (990002, 'SUMARE TESTE', 'SP')"));
    a.executa(QStringLiteral("INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (990003, 'JARDIM ENTREGA')"));
    a.executa(QStringLiteral("INSERT INTO GER_VEICULO (CODVEICULO, NOME, PLACA) VALUES (4, 'KOMBI', 'ABC1234')"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        t.abreAba(QStringLiteral("Endereço de Entrega"));
        t.digita(QStringLiteral("dbeRuaE"), QStringLiteral("RUA DAS FLORES"));
        t.digita(QStringLiteral("dbeNumeroE"), QStringLiteral("12"));
        t.escolhe(QStringLiteral("dblCidadeE"), QStringLiteral("SUMARE TESTE"));
        t.escolhe(QStringLiteral("dblVeiculoE"), QStringLiteral("KOMBI"));
        t.foca(QStringLiteral("dblVeiculoE"));
        t.tecla(Qt::Key_Delete);
        EXPECT_TRUE(dmENS->cdsEnderecoEntrega->FieldByName(QStringLiteral("CODVEICULO")).IsNull());
        a.dialogos.naJanela(Tela::roteiro([&](Tela& bairros) {
            const int linha = bairros.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Nome")).indexOf(QStringLiteral("JARDIM ENTREGA"));
            ASSERT_GE(linha, 0);
            bairros.clicaCelula(QStringLiteral("dbgCadastro"), linha, QStringLiteral("Nome"), 2);
        }));
        t.foca(QStringLiteral("dblBairroE"));
        t.tecla(Qt::Key_F10);
        EXPECT_EQ(t.texto(QStringLiteral("dblBairroE")), QStringLiteral("JARDIM ENTREGA"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LOGRADOURO || '|' || NUMERO || '|' || CODCIDADE || '|' || CODBAIRRO || '|' || COALESCE(CODVEICULO, 0) "
                                     "FROM ENS_ENDERECOENTREGA WHERE ID_MOVIMENTO = ?"),
                      {a.ultimaNota()}),
              QStringLiteral("RUA DAS FLORES|12|990002|990003|0"));
}

// What the business's parameters show of a service order: the delivery address (VE_EXIBIR_ENTREGA),
// the payment form (chosen on the note while the condition is kept at closing, else only with
// VE_FORMA_NV and not on a sale asked for its quotes), services without register
// (VE_ACEITAR_SERV_SC); and the credit release on the second page: the note's release row, or with
// VE_GRADE_ALFA the counter's store-credit release of the note.
TEST_F(JanelaVenda, ParametrosDaJanelaEALiberacaoMostrada)
{
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
    const int id = a.nota(os, cli, 10);
    a.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO) VALUES (?)"), {id});
    const int gerente = a.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("g-1"), 1);
    const int caixa = a.criaUsuario(QStringLiteral("CAIXA"), QStringLiteral("c-1"), 1);
    a.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET NOME = APELIDO WHERE ID_FUNCIONARIO IN (?, ?)"), {gerente, caixa});
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTOLIBERACAO (ID_MOVIMENTO, CODLIBEROU, VALORLIBERADO, TIPOLIBERADO, MOTIVOBLOQUEIO) "
                             "VALUES (?, ?, 100, '3', 'LIMITE')"),
              {id, gerente});
    a.executa(QStringLiteral("INSERT INTO ENS_LIBERACAO (ID_LIBERACAO, ID_CLIFOR, ID_MOVIMENTO, ID_FUNCIONARIO, VALORLIBERADO, MOTIVOBLOQUEIO, "
                             "SITUACAO) VALUES (1, ?, ?, ?, 180, 'PRIMEIRA', 'L')"),
              {cli, id, gerente});
    a.executa(QStringLiteral("INSERT INTO ENS_LIBERACAO (ID_LIBERACAO, ID_CLIFOR, ID_MOVIMENTO, ID_FUNCIONARIO, VALORLIBERADO, MOTIVOBLOQUEIO, "
                             "SITUACAO) VALUES (2, ?, ?, ?, 250, 'ATRASO', 'L')"),
              {cli, id, caixa});
    const struct Caso {
        const char* caso;
        QStringList parametros;   // "KEY=VALUE"
        bool entrega, forma, servicoSemCadastro;
        const char* liberacao;    // status|value|who|reason
    } casos[] = {
        {"as installed", {}, true, true, false, "Dinheiro, Cartão ou Cheque Pré-datado|100,00|GERENTE|LIMITE"},
        {"no delivery, services without register",
         {QStringLiteral("VE_EXIBIR_ENTREGA=NÃO"), QStringLiteral("VE_ACEITAR_SERV_SC=SIM")}, false, true, true,
         "Dinheiro, Cartão ou Cheque Pré-datado|100,00|GERENTE|LIMITE"},
        {"condition free at closing", {QStringLiteral("VE_ACESSA_COND_FECH=SIM")}, true, false, false,
         "Dinheiro, Cartão ou Cheque Pré-datado|100,00|GERENTE|LIMITE"},
        {"payment form on the note", {QStringLiteral("VE_ACESSA_COND_FECH=SIM"), QStringLiteral("VE_FORMA_NV=SIM")}, true, true, false,
         "Dinheiro, Cartão ou Cheque Pré-datado|100,00|GERENTE|LIMITE"},
        {"sale asked for its quotes",
         {QStringLiteral("VE_ACESSA_COND_FECH=SIM"), QStringLiteral("VE_FORMA_NV=SIM"), QStringLiteral("VE_PEDE_ORCTO=SIM")}, true, false, false,
         "Dinheiro, Cartão ou Cheque Pré-datado|100,00|GERENTE|LIMITE"},
        {"grade by name: the counter's release", {QStringLiteral("VE_GRADE_ALFA=SIM")}, true, true, false, "|250,00|CAIXA|ATRASO"},
    };
    const QStringList usados{QStringLiteral("VE_EXIBIR_ENTREGA"), QStringLiteral("VE_ACEITAR_SERV_SC"), QStringLiteral("VE_ACESSA_COND_FECH"),
                             QStringLiteral("VE_FORMA_NV"),       QStringLiteral("VE_PEDE_ORCTO"),      QStringLiteral("VE_GRADE_ALFA")};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // The first case reads the values the program works with while nothing is stored.
        if (&c != casos)
            for (const QString& p : usados) a.parametro(p, p == QStringLiteral("VE_EXIBIR_ENTREGA") ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
        for (const QString& p : c.parametros) a.parametro(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.abreAba(QStringLiteral("2 - Dados Adicionais"));
            auto* abas = t.widget<QTabBar>(QStringLiteral("tsParcOrcto"));
            QStringList titulos;
            for (int i = 0; i < abas->count(); ++i) titulos << abas->tabText(i);
            EXPECT_EQ(titulos.contains(QStringLiteral("Endereço de Entrega")), c.entrega) << titulos.join(QLatin1Char(',')).toStdString();
            const QStringList liberacao{t.texto(QStringLiteral("eTipoLiberado")), t.texto(QStringLiteral("eValorLiberado")),
                                        t.texto(QStringLiteral("eLiberou")), t.texto(QStringLiteral("eMotivoBloqueio"))};
            EXPECT_EQ(liberacao.join(QLatin1Char('|')), QString::fromUtf8(c.liberacao));
            t.abreAba(QStringLiteral("1- Principal"));
            EXPECT_EQ(t.visivel(QStringLiteral("dbFormaPagamento")), c.forma);
            t.abreAba(QStringLiteral("3 - Peças e Serviços"));
            EXPECT_EQ(t.habilitado(QStringLiteral("sbServicoNC")), c.servicoSemCadastro);
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
    }
}

// Without the discount's percentage only its value is typed, under "Total do desconto", and the
// total follows it; with the discount blocked neither box shows.
TEST_F(JanelaVenda, DescontoSoPeloValorOuBloqueadoPelosParametros)
{
    a.parametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("20"));
    a.parametro(QStringLiteral("VE_INIBIR_DESCGERAL"), QStringLiteral("SIM"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.clica(QStringLiteral("sbGridInsereProd"));
        linha(t, QString::number(caderno), {}, QStringLiteral("1"));
        t.tecla(Qt::Key_Escape);
        EXPECT_FALSE(t.visivel(QStringLiteral("dbeDescPerc")));
        t.digita(QStringLiteral("Total do desconto"), QStringLiteral("2"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("2,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("18,00"));
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    }));
    {
        TformVendaCadastro janela(nullptr);
        Dialogos::Modal(janela);
    }
    const int id = a.ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORDESCONTO || '|' || VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("2.00|18.00"));
    a.parametro(QStringLiteral("VE_BLOQUEAR_DESCONTO"), QStringLiteral("SIM"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_FALSE(t.visivel(QStringLiteral("dbeDescPerc")));
        EXPECT_FALSE(t.visivel(QStringLiteral("dbeDesconto")));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("18,00"));
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    janela.IdMovimentoInicial = id;
    Dialogos::Modal(janela);
}

// How a consignment's goods went, on its second page: what left (the lines taken out), what was
// guaranteed sold of them, what stayed after the returns of the first week (a return on the
// seventh day after the issue no longer counts), and the note's shares of them; a note without
// goods shows no share.
TEST_F(JanelaVenda, ConsignacaoComoAsMercadoriasSairam)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (80, 'VENDA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("80"));
    const int id = a.nota(venda, cli, 120);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = '2026-03-02', VALORDESCONTO = 10, VALORMERCADORIAS = 130 "
                             "WHERE ID_MOVIMENTO = ?"),
              {id});
    const auto linha = [&](int produto, double quantidade, double preco, double vendida, const char* lancamento) {
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, VALORMERCADORIA, "
                                 "VALORTOTAL, QT_VENDIDA, TIPO, DTLANCAMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, 'M', ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), id, produto, QString::number(quantidade, 'f', 5),
                   QString::number(preco, 'f', 5), QString::number(quantidade * preco, 'f', 2), QString::number(vendida, 'f', 5),
                   QString::fromLatin1(lancamento)});
    };
    linha(caneta, 10, 2.5, 4, "2026-03-02");     // out 25,00, sold 10,00
    linha(caderno, 5, 20, 1, "2026-03-02");      // out 100,00, sold 20,00
    linha(caderno, -2, 20, 0, "2026-03-08");     // back within the week: 40,00
    linha(caneta, -1, 2.5, 0, "2026-03-09");     // back on the seventh day: not counted
    const int vazia = a.nota(venda, cli, 0);
    const auto figuras = [&](int nota) {
        QString r;
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.abreAba(QStringLiteral("2 - Dados Adicionais"));
            QStringList f;
            for (const char* c : {"eValorSaida", "eVendaGarantida", "eValorMedio", "ePercentual", "ePercentual2"}) f << t.texto(QLatin1String(c));
            r = f.join(QLatin1Char('|'));
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = nota;
        Dialogos::Modal(janela);
        return r;
    };
    // Kept 125,00 − 40,00 = 85,00; (120,00 + 10,00) / 85,00 = 152,94 %; 130,00 / 125,00 = 104 %.
    EXPECT_EQ(figuras(id), QStringLiteral("125,00|30,00|85,00|152,94%|104,00%"));
    EXPECT_EQ(figuras(vazia), QStringLiteral("0,00|0,00|0,00||"));
}

// Ctrl+P lists the window's rights: where taking parts in and giving them back are rights of their
// own (VE_SEP_DEV_INC) they stand in the list instead of the requisition button's.
TEST_F(JanelaVenda, DireitosDaRequisicaoPeloParametro)
{
    a.parametro(QStringLiteral("GE_TRABALHA_REQ"), QStringLiteral("SIM"));
    const int id = a.nota(venda, cli, 10);
    for (const bool separa : {false, true}) {
        SCOPED_TRACE(separa ? "separated" : "one right");
        a.parametro(QStringLiteral("VE_SEP_DEV_INC"), separa ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
        QStringList itens;
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            a.dialogos.naJanela([&](QDialog& j) {
                auto* perfil = qobject_cast<TformusCadPerfil*>(&j);
                if (perfil) perfil->SelecionaPerfil(1);
                if (perfil)
                    for (int r = 0; r < perfil->grdDireitos->rowCount(); ++r)
                        itens << perfil->grdDireitos->item(r, TformusCadPerfil::ColItem)->text();
                return int(QDialog::Rejected);
            });
            t.tecla(Qt::Key_P, Qt::ControlModifier);
            EXPECT_FALSE(t.visivel(QStringLiteral("btnIncPecas")));
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = id;
        Dialogos::Modal(janela);
        EXPECT_TRUE(itens.contains(QStringLiteral("Faturar Nota"))) << itens.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(itens.contains(QStringLiteral("Requisitar Peças")), !separa);
        EXPECT_EQ(itens.contains(QStringLiteral("Inclusão de peças na requisição")), separa);
        EXPECT_EQ(itens.contains(QStringLiteral("Devolução de peças na requisição")), separa);
    }
}
