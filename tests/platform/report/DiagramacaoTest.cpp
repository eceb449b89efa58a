#include "platform/report/Diagramacao.h"
#include "platform/report/Exportacao.h"
#include "platform/report/FontePacotes.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/SaidaGravada.h"
#include "platform/report/Formato.h"
#include "platform/report/Pintura.h"
#include "platform/report/RelatorioTexto.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPrinter>
#include <QStandardItemModel>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Relatorio;

namespace {

// 120 rows in three groups of 40; VALOR of row n (from 1) is n, so every total is known.
std::shared_ptr<TabelaMemoria> cento_e_vinte()
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{"GRUPO", "DESCRICAO", "VALOR"});
    for (int n = 1; n <= 120; ++n)
        t->acrescenta({QString(QChar('A' + (n - 1) / 40)), QStringLiteral("Item %1").arg(n), double(n)});
    return t;
}

// A4 portrait, margins 10 mm, page footer 10 mm: bands end at 277 mm. Page header 15 + column
// header 5 on every page, title 10 on the first: rows start at 40 mm on page 1, at 30 after.
Definicao tresGrupos()
{
    Definicao d;
    d.titulo = QStringLiteral("Vendas por grupo");
    d.autor = QStringLiteral("Balcora Teste");
    d.palavrasChave = QStringLiteral("vendas; grupos");
    d.emissao = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    d.dados = cento_e_vinte();
    d.cabecalhoPagina.altura = 15;
    d.cabecalhoPagina.sistema({0, 0, 120, 6}, QStringLiteral("{titulo}")).negrito().tamanho(12);
    d.cabecalhoPagina.sistema({120, 0, 70, 6}, QStringLiteral("Emissão: {data}")).alinha(Alinhamento::Direita);
    d.cabecalhoPagina.linha({0, 14}, {190, 14});
    d.bandaTitulo.altura = 10;
    d.bandaTitulo.texto({0, 0, 190, 8}, QStringLiteral("Relatório de teste")).alinha(Alinhamento::Centro);
    d.cabecalhoColunas.altura = 5;
    d.cabecalhoColunas.texto({0, 0, 100, 5}, QStringLiteral("Descrição"));
    d.cabecalhoColunas.texto({150, 0, 40, 5}, QStringLiteral("Valor")).alinha(Alinhamento::Direita);
    Grupo g;
    g.campoQuebra = QStringLiteral("GRUPO");
    g.cabecalho.altura = 8;
    g.cabecalho.expressao({0, 1, 100, 6}, [](const Contexto& c) { return QStringLiteral("Grupo: ") + c.valor(QStringLiteral("GRUPO")).toString(); });
    g.rodape.altura = 7;
    g.rodape.expressao({0, 1, 100, 5}, [](const Contexto& c) { return QStringLiteral("Total do grupo ") + c.valor(QStringLiteral("GRUPO")).toString(); });
    g.rodape.soma({150, 1, 40, 5}, QStringLiteral("VALOR"), Escopo::Grupo, QStringLiteral("#,##0.00")).alinha(Alinhamento::Direita);
    d.grupos.push_back(g);
    d.detalhe.altura = 5;
    d.detalhe.campo({0, 0, 100, 5}, QStringLiteral("DESCRICAO"));
    d.detalhe.campo({150, 0, 40, 5}, QStringLiteral("VALOR"), QStringLiteral("#,##0.00")).alinha(Alinhamento::Direita);
    d.resumo.altura = 10;
    d.resumo.texto({0, 2, 100, 5}, QStringLiteral("Total geral"));
    d.resumo.soma({150, 2, 40, 5}, QStringLiteral("VALOR"), Escopo::Relatorio, QStringLiteral("#,##0.00")).alinha(Alinhamento::Direita);
    d.resumo.contagem({100, 2, 40, 5}, Escopo::Relatorio);
    d.rodapePagina.altura = 10;
    d.rodapePagina.soma({0, 2, 60, 5}, QStringLiteral("VALOR"), Escopo::Pagina, QStringLiteral("#,##0.00"));
    d.rodapePagina.sistema({150, 2, 40, 5}, QStringLiteral("Página {pagina}/{paginas}")).alinha(Alinhamento::Direita);
    return d;
}

QString executa(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        ADD_FAILURE() << programa.toStdString() << " falhou: " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(Diagramacao, TresGruposQuebramPaginasComTotaisCertos)
{
    const Documento doc = diagrama(tresGrupos());
    ASSERT_EQ(doc.quantidade(), 3);

    // rows per page follow from the heights: 40 A + 2 B, then 38 B + 8 C, then 32 C
    const int esperadas[3][2] = {{1, 42}, {43, 88}, {89, 120}};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const Pagina& pg = doc[p];
        EXPECT_EQ(pg.numero, p + 1);
        EXPECT_EQ(pg.total, 3);
        int soma = 0;
        for (int n = esperadas[p][0]; n <= esperadas[p][1]; ++n) {
            EXPECT_EQ(pg.acha(QStringLiteral("Item %1").arg(n)).size(), 1u) << n;
            soma += n;
        }
        EXPECT_EQ(pg.contendo(QStringLiteral("Item ")).size(), size_t(esperadas[p][1] - esperadas[p][0] + 1));
        // page total and "n/m" at the foot of the page
        const auto total = pg.acha(Formato::numero(double(soma), QStringLiteral("#,##0.00")));
        ASSERT_FALSE(total.empty());
        EXPECT_DOUBLE_EQ(total.back()->area.top(), 277 + 2);
        const auto numero = pg.acha(QStringLiteral("Página %1/3").arg(p + 1));
        ASSERT_EQ(numero.size(), 1u);
        EXPECT_DOUBLE_EQ(numero[0]->area.top(), 279);
        EXPECT_EQ(pg.acha(QStringLiteral("Vendas por grupo")).size(), 1u);
        EXPECT_EQ(pg.acha(QStringLiteral("Emissão: 14/12/2026")).size(), 1u);
        EXPECT_EQ(pg.acha(QStringLiteral("Descrição")).size(), 1u);
        // nothing but the page footer below the printable area
        for (const ItemPagina& i : pg.itens) {
            if (i.area.top() < 277) {
                EXPECT_LE(i.area.bottom(), 277 + 1e-6) << i.texto.toStdString();
            }
        }
    }
    EXPECT_EQ(doc[0].acha(QStringLiteral("Relatório de teste")).size(), 1u);
    EXPECT_TRUE(doc[1].acha(QStringLiteral("Relatório de teste")).empty());

    // first row under the title on page 1, under the column header on the next pages
    EXPECT_DOUBLE_EQ(doc[0].acha(QStringLiteral("Grupo: A"))[0]->area.top(), 40 + 1);
    EXPECT_DOUBLE_EQ(doc[0].acha(QStringLiteral("Item 1"))[0]->area.top(), 48);
    EXPECT_DOUBLE_EQ(doc[1].acha(QStringLiteral("Item 43"))[0]->area.top(), 30);

    // group footers after their last row, with the group's own total
    const struct { int pagina; const char* rotulo; const char* total; } grupos[] = {
        {0, "Total do grupo A", "820,00"}, {1, "Total do grupo B", "2.420,00"}, {2, "Total do grupo C", "4.020,00"}};
    for (const auto& g : grupos) {
        const Pagina& pg = doc[g.pagina];
        const auto rotulo = pg.acha(QString::fromUtf8(g.rotulo));
        ASSERT_EQ(rotulo.size(), 1u) << g.rotulo;
        const auto valor = pg.acha(QString::fromUtf8(g.total));
        ASSERT_EQ(valor.size(), 1u) << g.total;
        EXPECT_DOUBLE_EQ(valor[0]->area.top(), rotulo[0]->area.top());
    }
    EXPECT_LT(doc[0].acha(QStringLiteral("Item 40"))[0]->area.top(), doc[0].acha(QStringLiteral("Total do grupo A"))[0]->area.top());
    EXPECT_LT(doc[0].acha(QStringLiteral("Total do grupo A"))[0]->area.top(), doc[0].acha(QStringLiteral("Grupo: B"))[0]->area.top());

    // summary once, on the last page, under the last group footer
    const auto geral = doc[2].acha(QStringLiteral("7.260,00"));
    ASSERT_EQ(geral.size(), 1u);
    EXPECT_DOUBLE_EQ(geral[0]->area.top(), 197 + 2);
    EXPECT_EQ(doc[2].acha(QStringLiteral("120")).size(), 1u);
    EXPECT_TRUE(doc[0].acha(QStringLiteral("Total geral")).empty());
}

// The rows of cento_e_vinte() read in packets of `tamanho`; `pacotes` counts the reader's calls.
std::shared_ptr<FontePacotes> emPacotes(int tamanho, int& pacotes, int falhaNoPacote = 0)
{
    auto origem = cento_e_vinte();
    return std::make_shared<FontePacotes>(origem->campos(), [origem, tamanho, &pacotes, falhaNoPacote](TabelaMemoria& t) {
        if (++pacotes == falhaNoPacote) throw std::runtime_error("Falha de leitura");
        for (int i = 0; i < tamanho && t.linhas() < origem->linhas(); ++i) {
            const int n = t.linhas();
            t.acrescenta({origem->valor(n, "GRUPO"), origem->valor(n, "DESCRICAO"), origem->valor(n, "VALOR")});
        }
        return t.linhas() < origem->linhas();
    });
}

void mesmoDocumento(const Documento& obtido, const Documento& esperado)
{
    ASSERT_EQ(obtido.quantidade(), esperado.quantidade());
    EXPECT_EQ(obtido.titulo, esperado.titulo);
    for (int p = 0; p < esperado.quantidade(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(obtido[p].numero, esperado[p].numero);
        EXPECT_EQ(obtido[p].total, esperado[p].total);
        EXPECT_EQ(obtido[p].relatorio, esperado[p].relatorio);
        EXPECT_EQ(obtido[p].textos(), esperado[p].textos());
    }
}

// Laid out a row at a time from a source read in packets, page one is ready after the packets
// that reach page two's first row, shows "..." for the page count, and the finished job is the
// very document of the whole layout, page numbers of each report included.
TEST(Diagramacao, ProgressivaComPacotesAprontaAPrimeiraPaginaAntes)
{
    int pacotes = 0;
    Definicao d = tresGrupos();
    auto fonte = emPacotes(10, pacotes);
    d.dados = fonte;
    Definicao segundo;
    segundo.titulo = QStringLiteral("Resumo");
    segundo.rodapePagina.altura = 10;
    segundo.rodapePagina.sistema({0, 0, 60, 5}, QStringLiteral("Folha {pagina} de {paginas}"));
    segundo.resumo.altura = 10;
    segundo.resumo.texto({0, 0, 20, 5}, QStringLiteral("Fim"));

    DiagramacaoProgressiva dg(std::vector<Definicao>{d, segundo});
    std::vector<int> progresso;
    dg.aoAprontarPaginas = [&progresso](int n) { progresso.push_back(n); };
    EXPECT_EQ(dg.paginasProntas(), 0);
    dg.preparaAte(1);
    // page one holds rows 1 to 42; row 43 opened page two, out of the fifth packet
    EXPECT_EQ(dg.paginasProntas(), 1);
    EXPECT_EQ(fonte->linhas(), 50);
    EXPECT_FALSE(fonte->completa());
    EXPECT_FALSE(dg.terminada());
    EXPECT_EQ(dg.documento()[0].total, 0);
    const Documento parcial = dg.parcial();
    ASSERT_EQ(parcial.quantidade(), 1);
    EXPECT_EQ(parcial[0].acha(QStringLiteral("Página 1/...")).size(), 1u);
    EXPECT_EQ(parcial[0].acha(QStringLiteral("Item 42")).size(), 1u);

    const Documento& doc = dg.termina();
    EXPECT_TRUE(dg.terminada());
    EXPECT_EQ(progresso, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(pacotes, 12);   // the twelfth packet says no more rows follow
    mesmoDocumento(doc, diagrama(std::vector<Definicao>{tresGrupos(), segundo}));
    EXPECT_EQ(doc[3].acha(QStringLiteral("Folha 1 de 1")).size(), 1u);
    EXPECT_EQ(dg.parcial().quantidade(), 4);
    EXPECT_FALSE(dg.avanca());

    // through the output, in tests: what the window would open on, then the whole document
    SaidaGravada saida;
    PreviaGravada previa;
    pacotes = 0;
    int lidasNaAbertura = 0;
    previa.aoAbrir = [&](const DiagramacaoProgressiva&) { lidasNaAbertura = pacotes * 10; };
    Definicao denovo = tresGrupos();
    denovo.dados = emPacotes(10, pacotes);
    Saida::previa(std::move(denovo), QStringLiteral("Vendas"));
    EXPECT_EQ(previa.paginasNaAbertura, std::vector<int>{1});
    EXPECT_EQ(lidasNaAbertura, 50);
    ASSERT_EQ(saida.previas.size(), 1u);
    mesmoDocumento(saida.previas[0], diagrama(tresGrupos()));
    EXPECT_EQ(saida.legendas[0], QStringLiteral("Vendas"));
}

// Pages handed over as they are done are dropped from the layout, which holds no more than the
// page being filled and the one just closed; handed over in turn they are the whole job's pages. A
// page waiting for its report's page count is held, with those after it, until that report ends.
// Pages given back once handed over lend their room and texts to the next ones, which hold only
// their own items and texts.
TEST(Diagramacao, ProgressivaEntregaAsPaginasProntasEAsDescarta)
{
    for (const bool devolve : {false, true}) {
        SCOPED_TRACE(devolve ? "devolvidas" : "guardadas");
        int pacotes = 0;
        Definicao semTotal = tresGrupos();
        semTotal.rodapePagina.elementos.back().texto = QStringLiteral("Página {pagina}");
        const Definicao semTotalInteiro = semTotal;
        semTotal.dados = emPacotes(10, pacotes);
        Definicao resumo;
        resumo.rodapePagina.altura = 10;
        resumo.rodapePagina.sistema({0, 0, 60, 5}, QStringLiteral("Folha {pagina}"));
        resumo.resumo.altura = 10;
        resumo.resumo.texto({0, 0, 20, 5}, QStringLiteral("Fim"));
        const Documento esperado = diagrama(std::vector<Definicao>{semTotalInteiro, tresGrupos(), resumo});
        ASSERT_EQ(esperado.quantidade(), 7);

        DiagramacaoProgressiva dg(std::vector<Definicao>{semTotal, tresGrupos(), resumo});
        std::vector<Pagina> entregues;
        size_t retidasSemTotal = 0;
        const auto retira = [&] {
            std::vector<Pagina> prontas = dg.retiraProntas();
            for (const Pagina& p : prontas) {
                entregues.push_back(p);
                // texts of their own: those of a page given back are then its alone, and the
                // numbers of the next pages are written in them
                for (ItemPagina& i : entregues.back().itens) i.texto.detach();
            }
            if (devolve) dg.devolve(std::move(prontas));
        };
        while (dg.avanca()) {
            if (!dg.documento().paginas.empty() && dg.documento().paginas.back().relatorio == 0)
                retidasSemTotal = std::max(retidasSemTotal, dg.documento().paginas.size());
            retira();
        }
        retira();
        EXPECT_LE(retidasSemTotal, 2u);
        EXPECT_EQ(dg.paginasProntas(), 7);
        EXPECT_TRUE(dg.documento().paginas.empty());
        ASSERT_EQ(entregues.size(), 7u);
        for (int p = 0; p < 7; ++p) {
            SCOPED_TRACE(p + 1);
            EXPECT_EQ(entregues[size_t(p)].numero, esperado[p].numero);
            EXPECT_EQ(entregues[size_t(p)].relatorio, esperado[p].relatorio);
            EXPECT_EQ(entregues[size_t(p)].textos(), esperado[p].textos());
            // the counted report's pages came with their count: held until it was known
            if (esperado[p].relatorio > 0) {
                EXPECT_EQ(entregues[size_t(p)].total, esperado[p].total);
            }
        }
    EXPECT_EQ(entregues[4].acha(QStringLiteral("Página 2/3")).size(), 1u);
    }
}

// Groups keyed by a text written in the same room row after row (texts of several lengths) break
// where a group keyed by the same value breaks, an inner level with its outer one: the same pages.
TEST(Diagramacao, ChaveDeTextoQuebraComoAChaveDeValor)
{
    const auto dezena = [](const Contexto& c) { return c.valor(QStringLiteral("DESCRICAO")).toString().chopped(1); };
    const auto comDezenas = [&](bool porTexto) {
        Definicao d = tresGrupos();
        Grupo g;
        g.cabecalho.altura = 5;
        g.cabecalho.expressao({0, 0, 100, 5}, [dezena](const Contexto& c) { return QStringLiteral("Dezena ") + dezena(c); });
        g.rodape.altura = 5;
        g.rodape.soma({150, 0, 40, 5}, QStringLiteral("VALOR"), Escopo::Grupo, QStringLiteral("#,##0.00"), 1);
        if (porTexto) {
            d.grupos.front().campoQuebra.clear();
            d.grupos.front().chaveTexto = [](const Contexto& c, QString& chave) {
                chave.truncate(0);
                chave.append(c.valor(QStringLiteral("GRUPO")).toString());
            };
            g.chaveTexto = [dezena](const Contexto& c, QString& chave) {
                chave.truncate(0);
                chave.append(dezena(c));
            };
        } else {
            g.chave = [dezena](const Contexto& c) { return QVariant(dezena(c)); };
        }
        d.grupos.push_back(g);
        return diagrama(d);
    };
    const Documento esperado = comDezenas(false), obtido = comDezenas(true);
    mesmoDocumento(obtido, esperado);
    int dezenas = 0;
    for (const Pagina& p : obtido.paginas) dezenas += int(p.contendo(QStringLiteral("Dezena ")).size());
    EXPECT_EQ(dezenas, 15);   // five in each group: its rows of one digit or of a tens' first, second ...
}

// The comma-separated copy written as the report is laid out is the copy of the whole layout; a
// reading error leaves the file that was there.
TEST(Diagramacao, CopiaCsvEscritaAoDiagramar)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("copia.csv"));
    int pacotes = 0;
    Definicao d = tresGrupos();
    d.dados = emPacotes(10, pacotes);
    exportaCsv(d, arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray escrito = f.readAll();
    f.close();
    EXPECT_EQ(escrito, textoCsv(diagrama(tresGrupos())));
    EXPECT_TRUE(escrito.contains("gina 3/3"));

    pacotes = 0;
    d.dados = emPacotes(10, pacotes, 8);
    EXPECT_THROW(exportaCsv(d, arquivo), std::runtime_error);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), escrito);
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("copia.csv")});
}

// A reader's error reaches the caller of the step that read; an empty first packet is read past.
TEST(Diagramacao, ProgressivaLevaAoChamadorOErroDaLeitura)
{
    int pacotes = 0;
    Definicao d = tresGrupos();
    d.dados = emPacotes(10, pacotes, 3);
    DiagramacaoProgressiva dg(d);
    EXPECT_THROW(dg.preparaAte(1), std::runtime_error);
    EXPECT_EQ(pacotes, 3);

    int chamadas = 0;
    auto vazia = std::make_shared<FontePacotes>(QStringList{"DESCRICAO"}, [&chamadas](TabelaMemoria& t) {
        if (++chamadas == 2) t.acrescenta({QStringLiteral("Único")});
        return chamadas < 3;
    });
    EXPECT_TRUE(vazia->leMais());
    EXPECT_EQ(vazia->linhas(), 1);
    EXPECT_FALSE(vazia->leMais());
    EXPECT_FALSE(vazia->leMais());
    EXPECT_EQ(chamadas, 3);
}

TEST(Diagramacao, PdfAbreComTextosEMetadados)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("grupos.pdf"));
    gravaPdf(diagrama(tresGrupos()), arquivo);
    const QString texto = executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    for (const char* t : {"Vendas por grupo", "Relatório de teste", "Grupo: A", "Item 120", "Total do grupo C",
                          "4.020,00", "Total geral", "7.260,00", "Página 1/3", "Página 3/3"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    const QString info = executa(QStringLiteral("pdfinfo"), {arquivo});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           3"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           Vendas por grupo"))) << info.toStdString();
    const QString meta = executa(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), arquivo});
    EXPECT_TRUE(meta.contains(QStringLiteral("Balcora Teste")));
    EXPECT_TRUE(meta.contains(QStringLiteral("vendas; grupos")));
}

TEST(Diagramacao, RelatoriosEncadeadosReiniciamANumeracao)
{
    Definicao segundo;
    segundo.titulo = QStringLiteral("Resumo");
    segundo.papel = Papel::a4Paisagem();
    segundo.rodapePagina.altura = 10;
    segundo.rodapePagina.sistema({0, 0, 60, 5}, QStringLiteral("Folha {pagina} de {paginas}"));
    segundo.resumo.altura = 10;
    segundo.resumo.contagem({0, 0, 20, 5}, Escopo::Relatorio);

    const Documento job = diagrama(std::vector<Definicao>{tresGrupos(), segundo});
    ASSERT_EQ(job.quantidade(), 4);
    EXPECT_EQ(job.titulo, QStringLiteral("Vendas por grupo"));
    EXPECT_EQ(job[2].acha(QStringLiteral("Página 3/3")).size(), 1u);
    EXPECT_EQ(job[3].relatorio, 1);
    EXPECT_EQ(job[3].numero, 1);
    EXPECT_EQ(job[3].total, 1);
    EXPECT_EQ(job[3].acha(QStringLiteral("Folha 1 de 1")).size(), 1u);
    EXPECT_EQ(job[3].tamanho.toSize(), QSize(297, 210));
    // a report with no rows still prints its summary, counting nothing
    EXPECT_EQ(job[3].acha(QStringLiteral("0")).size(), 1u);
}

TEST(Diagramacao, QuebrasForcadasEBobina)
{
    Definicao d = tresGrupos();
    d.grupos[0].novaPagina = true;
    const Documento porGrupo = diagrama(d);
    // each group on its own page; B (40 rows) still fits one page after the header
    ASSERT_EQ(porGrupo.quantidade(), 3);
    EXPECT_EQ(porGrupo[1].acha(QStringLiteral("Grupo: B")).size(), 1u);
    EXPECT_EQ(porGrupo[2].acha(QStringLiteral("Grupo: C")).size(), 1u);
    EXPECT_EQ(porGrupo[1].acha(QStringLiteral("2.420,00")).size(), 2u);   // group and page total

    Definicao recibo;
    recibo.papel = Papel::bobina(80);
    recibo.dados = cento_e_vinte();
    recibo.detalhe.altura = 4;
    recibo.detalhe.campo({0, 0, 60, 4}, QStringLiteral("DESCRICAO"));
    recibo.resumo.altura = 6;
    recibo.resumo.soma({0, 0, 60, 5}, QStringLiteral("VALOR"), Escopo::Relatorio, QStringLiteral("#,##0.00"));
    const Documento rolo = diagrama(recibo);
    ASSERT_EQ(rolo.quantidade(), 1);
    EXPECT_DOUBLE_EQ(rolo[0].tamanho.width(), 80);
    EXPECT_DOUBLE_EQ(rolo[0].tamanho.height(), 2 + 120 * 4 + 6 + 2);
    EXPECT_EQ(rolo[0].acha(QStringLiteral("7.260,00")).size(), 1u);
}

TEST(Diagramacao, CabecalhoDoGrupoRepetidoNasPaginasQueEleContinua)
{
    Definicao d = tresGrupos();
    d.grupos[0].repeteCabecalho = true;
    const Documento doc = diagrama(d);
    // B begins at the foot of page 1 and goes on over page 2; C goes on over page 3
    ASSERT_EQ(doc.quantidade(), 3);
    EXPECT_EQ(doc[0].acha(QStringLiteral("Grupo: B")).size(), 1u);
    EXPECT_EQ(doc[1].acha(QStringLiteral("Grupo: B")).size(), 1u);
    EXPECT_EQ(doc[2].acha(QStringLiteral("Grupo: C")).size(), 1u);
    const auto cabecalho = doc[1].acha(QStringLiteral("Grupo: B"));
    const auto primeira = doc[1].contendo(QStringLiteral("Item "));
    ASSERT_FALSE(primeira.empty());
    EXPECT_LT(cabecalho[0]->area.top(), primeira[0]->area.top());

    // a run that starts its own page prints its header once there
    d.grupos[0].novaPagina = true;
    const Documento porGrupo = diagrama(d);
    ASSERT_EQ(porGrupo.quantidade(), 3);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(porGrupo[p].contendo(QStringLiteral("Grupo: ")).size(), 1u) << p;
}

TEST(Diagramacao, BandaMaiorQueAPaginaNaoTravaODiagrama)
{
    EXPECT_TRUE(cabe(30, 5, 277, false));
    EXPECT_TRUE(cabe(272, 5, 277, false));
    EXPECT_FALSE(cabe(272.5, 5, 277, false));
    EXPECT_TRUE(cabe(30, 400, 277, true));

    Definicao d;
    d.dados = cento_e_vinte();
    d.detalhe.altura = 400;
    d.detalhe.campo({0, 0, 50, 5}, QStringLiteral("DESCRICAO"));
    EXPECT_EQ(diagrama(d).quantidade(), 120);
}

} // namespace

namespace {

TEST(Diagramacao, SubDetalheImagemECabecalhoDeGrupoComAPrimeiraLinha)
{
    // notes with their items under each one
    auto notas = std::make_shared<TabelaMemoria>(QStringList{"NUMERO"});
    for (int n = 1; n <= 3; ++n) notas->acrescenta({n});
    Definicao d;
    d.dados = notas;
    d.detalhe.altura = 6;
    d.detalhe.campo({0, 0, 40, 5}, QStringLiteral("NUMERO"), QStringLiteral("'Nota '000"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    d.detalhe.imagem({150, 0, 20, 20}, logo);
    SubDetalhe itens;
    itens.fonte = [](const Contexto& c) {
        auto t = std::make_shared<TabelaMemoria>(QStringList{"ITEM"});
        for (int i = 1; i <= c.valor(QStringLiteral("NUMERO")).toInt(); ++i) t->acrescenta({QStringLiteral("item %1.%2").arg(c.valor(QStringLiteral("NUMERO")).toInt()).arg(i)});
        return std::shared_ptr<const FonteDados>(t);
    };
    itens.cabecalho.altura = 4;
    itens.cabecalho.texto({5, 0, 40, 4}, QStringLiteral("Itens:"));
    itens.detalhe.altura = 4;
    itens.detalhe.campo({10, 0, 40, 4}, QStringLiteral("ITEM"));
    d.subDetalhes.push_back(itens);
    const Documento doc = diagrama(d);
    ASSERT_EQ(doc.quantidade(), 1);
    const QStringList esperado{QStringLiteral("Nota 001"), QStringLiteral("Itens:"), QStringLiteral("item 1.1"),
                               QStringLiteral("Nota 002"), QStringLiteral("Itens:"), QStringLiteral("item 2.1"), QStringLiteral("item 2.2"),
                               QStringLiteral("Nota 003"), QStringLiteral("Itens:"), QStringLiteral("item 3.1"), QStringLiteral("item 3.2"),
                               QStringLiteral("item 3.3")};
    EXPECT_EQ(doc[0].textos(), esperado);
    int imagens = 0;
    for (const ItemPagina& i : doc[0].itens) imagens += i.tipo == ItemPagina::Tipo::Imagem;
    EXPECT_EQ(imagens, 3);

    // the picture reaches the PDF
    QTemporaryDir pasta;
    gravaPdf(doc, pasta.filePath(QStringLiteral("notas.pdf")));
    const QString lista = executa(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pasta.filePath(QStringLiteral("notas.pdf"))});
    EXPECT_GE(lista.count(QStringLiteral("image")), 3) << lista.toStdString();

    // a group header that fits only without its first row moves to the next page with it
    Definicao g = tresGrupos();
    g.bandaTitulo.altura = 20;   // page 1: A's footer ends at 265; B's header (8) fits, not with a row (5)
    const Documento comGrupo = diagrama(g);
    const auto cabecalhoB = comGrupo[1].acha(QStringLiteral("Grupo: B"));
    ASSERT_EQ(cabecalhoB.size(), 1u);
    EXPECT_TRUE(comGrupo[0].acha(QStringLiteral("Grupo: B")).empty());
    EXPECT_DOUBLE_EQ(cabecalhoB[0]->area.top(), 30 + 1);
}

TEST(Pintura, FontesDaPlataformaTemSubstitutas)
{
    // the layouts were drawn with these faces: their metric-compatible substitutes keep the widths
    const QFont fixa = fonteQt({QStringLiteral("Courier New"), 10});
    EXPECT_TRUE(QFontInfo(fixa).fixedPitch()) << QFontInfo(fixa).family().toStdString();
    EXPECT_EQ(QFontInfo(fixa).family(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(QFontInfo(fonteQt({QStringLiteral("Times New Roman"), 10})).family(), QStringLiteral("Liberation Serif"));
    const QFont arial = fonteQt({QStringLiteral("Arial"), 12, true});
    EXPECT_EQ(QFontInfo(arial).family(), QStringLiteral("Liberation Sans"));
    EXPECT_FALSE(QFontInfo(arial).fixedPitch());
    EXPECT_TRUE(QFontInfo(arial).bold());
}

} // namespace

namespace {

TEST(Pintura, ImpressoraRecebeSoAsPaginasPedidas)
{
    QTemporaryDir pasta;
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pasta.filePath(QStringLiteral("paginas.pdf")));
    ASSERT_TRUE(imprime(diagrama(tresGrupos()), impressora, 2, 3));
    const QString info = executa(QStringLiteral("pdfinfo"), {impressora.outputFileName()});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           2"))) << info.toStdString();
    const QString texto = executa(QStringLiteral("pdftotext"), {impressora.outputFileName(), QStringLiteral("-")});
    EXPECT_FALSE(texto.contains(QStringLiteral("Página 1/3")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 2/3")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 3/3")));
}

} // namespace

namespace {

TEST(RelatorioTexto, LinhaMaiorQueAPaginaReduzAFonte)
{
    const FormatoTexto formato;   // A4 portrait, 10 pt: about 89 characters in 190 mm
    const QStringList curtas{QString(80, 'x')};
    EXPECT_DOUBLE_EQ(diagrama(definicaoTexto(curtas, formato))[0].itens[0].fonte.pontos, 10);
    const QStringList largas{QStringLiteral("curta"), QString(99, 'x')};
    const Documento doc = diagrama(definicaoTexto(largas, formato));
    const double pontos = doc[0].itens[0].fonte.pontos;
    EXPECT_LT(pontos, 10);
    EXPECT_LE(99 * 0.602 * pontos * 25.4 / 72, 190);
    EXPECT_DOUBLE_EQ(doc[0].itens[1].fonte.pontos, pontos);   // one size for the whole report
}

} // namespace

namespace {

TEST(Diagramacao, LinhasDeUmModeloDeItens)
{
    QStandardItemModel modelo(2, 2);
    modelo.setHorizontalHeaderLabels({QStringLiteral("NOME"), QStringLiteral("VALOR")});
    modelo.setData(modelo.index(0, 0), QStringLiteral("Ana"));
    modelo.setData(modelo.index(0, 1), 2.5);
    modelo.setData(modelo.index(1, 0), QStringLiteral("Bia"));
    modelo.setData(modelo.index(1, 1), 4);
    Definicao d;
    d.dados = std::make_shared<FonteModelo>(&modelo);
    d.detalhe.altura = 5;
    d.detalhe.campo({0, 0, 40, 5}, QStringLiteral("nome"));   // columns by name, any letter case
    d.detalhe.campo({50, 0, 40, 5}, QStringLiteral("VALOR"), QStringLiteral("#,##0.00"));
    d.detalhe.campo({90, 0, 40, 5}, QStringLiteral("NAO_EXISTE"));
    d.resumo.altura = 5;
    d.resumo.soma({50, 0, 40, 5}, QStringLiteral("VALOR"), Escopo::Relatorio, QStringLiteral("#,##0.00"));
    EXPECT_EQ(diagrama(d)[0].textos(), (QStringList{QStringLiteral("Ana"), QStringLiteral("2,50"), QString(),
                                                    QStringLiteral("Bia"), QStringLiteral("4,00"), QString(),
                                                    QStringLiteral("6,50")}));
}

} // namespace

namespace {

// Several summed columns, each with its own total in every scope, whatever the letter case the
// bands name them by; a column no band sums gives zero.
TEST(Diagramacao, SomasDeVariasColunasEmCadaEscopo)
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{"GRUPO", "QTD", "VALOR"});
    for (int n = 1; n <= 6; ++n) t->acrescenta({n <= 4 ? QStringLiteral("A") : QStringLiteral("B"), n, QVariant::fromValue(Currency::deCentavos(n * 150))});
    Definicao d;
    d.dados = t;
    Grupo g;
    g.campoQuebra = QStringLiteral("GRUPO");
    g.rodape.altura = 5;
    g.rodape.soma({0, 0, 40, 5}, QStringLiteral("valor"), Escopo::Grupo, QStringLiteral("#,##0.00"));
    g.rodape.soma({50, 0, 40, 5}, QStringLiteral("QTD"), Escopo::Grupo);
    d.grupos.push_back(g);
    d.detalhe.altura = 5;
    d.detalhe.campo({0, 0, 40, 5}, QStringLiteral("QTD"));
    d.resumo.altura = 5;
    d.resumo.soma({0, 0, 40, 5}, QStringLiteral("QTD"), Escopo::Relatorio);
    d.resumo.soma({50, 0, 40, 5}, QStringLiteral("VALOR"), Escopo::Relatorio, QStringLiteral("#,##0.00"));
    d.resumo.soma({100, 0, 40, 5}, QStringLiteral("VALOR"), Escopo::Grupo, QStringLiteral("#,##0.00"), 3);   // no such level
    d.rodapePagina.altura = 5;
    d.rodapePagina.soma({0, 0, 40, 5}, QStringLiteral("Valor"), Escopo::Pagina, QStringLiteral("#,##0.00"));
    d.rodapePagina.soma({50, 0, 40, 5}, QStringLiteral("QTD"), Escopo::Pagina);
    EXPECT_EQ(diagrama(d)[0].textos(), (QStringList{"1", "2", "3", "4", "15,00", "10", "5", "6", "16,50", "11", "21", "31,50", "0,00",
                                                    "31,50", "21"}));
}

} // namespace
