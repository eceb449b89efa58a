// The requisitions list over a seeded month: one line per requisition, day and note (quantities
// summed, returns negative), items only of products with a standard code, the sale/return view,
// the period's printout (the view applied per item) and one requisition on the requisition
// printer, from the menu.
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "sales/reports/ListaRequisicoes.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace ListaRequisicoes;

// All requisitions hang on one closed note; the requisition number, day and signed quantity sit on
// the item rows. That lets a few rows cover a requisition over two days, one that sums to 0, a
// pure return and one outside the period.
struct RequisicoesMes : ::testing::Test {
    MesVendas m;
    // Both are filled by SetUp before the helpers run: produto() needs the code type and item()
    // needs the note.
    int tipoPadrao = 0, nota = 0;

    // A null codigo creates the product without a row in the code table, which is how the case of
    // a missing standard code is made.
    int produto(const char* nome, const char* codigo)
    {
        const int id = m.mercadoria(QString::fromLatin1(nome), 10);
        if (codigo)
            m.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                                     "VALUES (?, ?, ?, ?)"),
                      {m.sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), id, tipoPadrao, QString::fromLatin1(codigo)});
        return id;
    }
    // The sign of qt makes the row a sale or a return, and the total follows it: -2 gives -25.00.
    // The day goes into both the movement and the entry date.
    void item(int requisicao, int produto, double qt, int dia)
    {
        m.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                                 "DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO, VALORMERCADORIA, VALORTOTAL, CODREQUISICAO, ID_VENDEDOR) "
                                 "VALUES (?, ?, ?, ?, 'M', ?, ?, '10:00:00', 12.5, ?, ?, ?)"),
                  {m.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), nota, produto, QString::number(qt, 'f', 2), m.dia(dia),
                   m.dia(dia), QString::number(qt * 12.5, 'f', 2), requisicao, m.ana});
    }
    void SetUp() override
    {
        tipoPadrao = m.sys.NovoCodigo(QStringLiteral("CODTIPOCODIGOMERCADORIA"));
        m.executa(QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME, OBRIGATORIO, REPETECODIGO, "
                                 "REPETECONTEUDO) VALUES (?, 'PADRAO', 'N', 'N', 'N')"),
                  {tipoPadrao});
        // The parameter names the code type just created as the standard one. Codes added by
        // produto() have this type and so count as standard codes.
        m.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(tipoPadrao));
        nota = m.notaFechada({m.ana, m.avista, 100, 0, 0, 0, {}, m.dia(2)});
        // A fixed number replaces the generated one, so the expected lines can spell it out.
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000077' WHERE ID_MOVIMENTO = ?"), {nota});
        const int filtro = produto("FILTRO", "F-10"), vela = produto("VELA", "V-20"), semCodigo = produto("ARRUELA", nullptr);
        item(1, filtro, 2, 3);
        // This row has no standard code but still counts in the requisition's sum, 2 + 1 = 3,
        // although the item list leaves it out.
        item(1, semCodigo, 1, 3);
        item(1, vela, 4, 4);           // the same requisition on another day
        item(2, filtro, 2, 5);
        item(2, vela, -2, 5);          // sold and returned: sums to 0
        item(3, vela, -1, 6);          // a return
        item(4, vela, 1, 31);           // 31/03, after the printed period below
    }
    // Shows the day of the entry date alone, which is enough because the seeded rows share one
    // month.
    static QStringList linhas(const std::vector<Requisicao>& rs)
    {
        QStringList l;
        for (const auto& r : rs)
            l << QStringLiteral("%1 %2 %3 %4 %5").arg(r.codigo).arg(r.lancamento.day()).arg(r.numero, r.apelido).arg(r.quantidade);
        return l;
    }
};

TEST_F(RequisicoesMes, LinhasItensEOrdem)
{
    // Requisition 1 gives two lines, 3 on day 3 and 4 on day 4; requisition 2 stays in the list
    // with 2 - 2 = 0. Requisition 4 is dated the 31st and falls after the end date.
    EXPECT_EQ(linhas(Requisicoes(m.dia(1), m.dia(30))),
              (QStringList{"1 3 000077 ANA 3", "1 4 000077 ANA 4", "2 5 000077 ANA 0", "3 6 000077 ANA -1"}));
    // Ordering by quantity is ascending, so the return with -1 comes first.
    EXPECT_EQ(linhas(Requisicoes(m.dia(1), m.dia(30), Ordem::Quantidade)).first(), QStringLiteral("3 6 000077 ANA -1"));
    QStringList itens;
    // Items are asked for by requisition number alone, so those of both days come back together.
    for (const Item& i : Itens(1)) itens << QStringLiteral("%1 %2 %3").arg(i.codigoPadrao, i.mercadoria).arg(i.quantidade);
    EXPECT_EQ(itens, (QStringList{"F-10 FILTRO 2", "V-20 VELA 4"}));   // the product without a standard code left out
}

TEST_F(RequisicoesMes, JanelaVisaoImpressaoDoPeriodoEDaRequisicao)
{
    // The directory is deleted when this object goes out of scope, so it has to live until the
    // file has been read at the end.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("REQ.TXT"));
    // The requisition printer's port is a path, so pointing it at a file lets the test read what
    // was printed.
    m.parametro(QStringLiteral("VE_PORTA_REQ"), arquivo);
    QStringList impresso;
    QString titulo;
    // Stands in for the user at the period's print window: it copies the title and rows out while
    // the window's data set is alive, then rejects the dialog.
    auto captura = [&](QDialog& d) {
        auto* janela = dynamic_cast<TformgeImpressao*>(&d);
        EXPECT_NE(janela, nullptr);
        // A plain return, because an ASSERT returns no value and cannot be used in a lambda that
        // returns int.
        if (!janela) return 0;
        titulo = janela->Titulo;
        EXPECT_EQ(janela->CampoQuebra, QStringLiteral("NUMERO"));
        QStringList cab;
        for (const ColunaImpressao& c : TformgeImpressao::colunasDe(*janela->Dados)) cab << c.rotulo;
        EXPECT_EQ(cab, (QStringList{"Num.Req", "Num.OS", "Codigo", "Referencia", "Mercadoria", "Qtidade", "Preco", "Localizacao"}));
        DataSet& ds = *janela->Dados;
        for (ds.First(); !ds.Eof(); ds.Next())
            impresso << ds.FieldByName(QStringLiteral("CODREQUISICAO")).AsString() + QLatin1Char(' ') +
                            ds.FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString() + QLatin1Char(' ') +
                            ds.FieldByName(QStringLiteral("QUANTIDADE")).AsString();
        // The cast makes both returns an int; with two different types the lambda's return type
        // could not be deduced.
        return int(QDialog::Rejected);
    };
    PrincipalTeste principal(m);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("30032026"));
        t.clica(QStringLiteral("btnFiltro"));
        // Four lines for three requisitions, since requisition 1 has one for each of its two days.
        EXPECT_EQ(t.linhas(QStringLiteral("grdRequisicoes")), 4);
        EXPECT_EQ(t.coluna(QStringLiteral("grdItens"), QStringLiteral("Mercadoria")), (QStringList{"FILTRO", "VELA"}));
        t.escolhe(QStringLiteral("cbVisualisar"), QStringLiteral("Vendas"));
        // The grid's view works on the summed line: 3 and 4 are sales, while requisition 2 with 0
        // and requisition 3 with -1 drop out.
        EXPECT_EQ(t.coluna(QStringLiteral("grdRequisicoes"), QStringLiteral("Requisição")), (QStringList{"000001", "000001"}));
        t.escolhe(QStringLiteral("cbVisualisar"), QStringLiteral("Devoluções"));
        // Requisition 2 is missing here too: a sum of 0 is neither a sale nor a return.
        EXPECT_EQ(t.coluna(QStringLiteral("grdRequisicoes"), QStringLiteral("Requisição")), QStringList{"000003"});
        EXPECT_EQ(t.coluna(QStringLiteral("grdItens"), QStringLiteral("Referência")), QStringList{"V-20"});
        // "Vendas" in the printout keeps each sold item, also of requisition 2 that sums to 0.
        t.escolhe(QStringLiteral("cbVisualisar"), QStringLiteral("Vendas"));
        // No to the question leads to the period's printout. The reply and the handler for its
        // window are queued before the click, because the click does not return until that window
        // is closed.
        m.dialogos.responde(Dialogos::Resposta::Nao);
        m.dialogos.naJanela(captura);
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(titulo, QStringLiteral("RELACAO DAS REQUISICOES - SOMENTE VENDAS: 01/03/2026 a 30/03/2026"));
        // Each item is judged by its own sign: requisition 2 keeps its F-10 with 2 and loses the
        // V-20 with -2. The product without a standard code is missing here as well.
        EXPECT_EQ(impresso, (QStringList{"1 F-10 2,00", "1 V-20 4,00", "2 F-10 2,00"}));
        // The selected requisition on the requisition printer.
        m.dialogos.responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Sim);
        // The same button now gets two replies. The first, Yes instead of No, turns from the
        // period to the selected requisition, which is 000001 in the current view.
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    // The whole script runs inside this call, so the locals it captures by reference are still
    // alive, and the file is complete when it returns.
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Requisições")});
    QFile f(arquivo);
    // Opened without text mode, so the carriage returns checked below reach the test unchanged on
    // each platform.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texto.startsWith(QStringLiteral("REQUISICAO: 000001\r\n"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("FILTRO"))) << texto.toStdString();
}

} // namespace
