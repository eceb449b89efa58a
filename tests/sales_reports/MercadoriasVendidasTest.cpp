// Goods and services that went out in a month: the stock check (hour window, returns apart or
// netted), sales at cost (a zero-price sale), open/closed notes, items without movement (an entry
// counts as movement), the loose goods by supplier and the executed services per order; the
// windows from their menus through the generic printout. The analytic report of the same month:
// a returned line by seller, and per customer with a note's sale and return cancelling out.
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/report/Exportacao.h"
#include "platform/report/Formato.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/dmCLF.h"
#include "sales/reports/AnaliticoVendas.h"
#include "sales/reports/MercadoriasVendidas.h"
#include "stock/RotinasEstoque.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <QDialog>
#include <QTime>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

using namespace MercadoriasVendidas;

// The printed columns of a list as the printout formats them, one text per row joined by "|".
QStringList impressoDe(DataSet& ds)
{
    // The columns and their masks come from the same function the print window offers, so the
    // tests compare what would be printed and not raw field values.
    const std::vector<ColunaImpressao> colunas = TformgeImpressao::colunasDe(ds);
    QStringList linhas;
    // Walks the dataset from the first row and leaves its cursor at the end; a caller reading it
    // afterwards has to call First again.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList l;
        for (const ColunaImpressao& c : colunas) {
            const QVariant v = ds.FieldByName(c.campo).Value();
            // A number or date mask sends the value through Formato::valor; anything else is
            // printed as plain text. An empty value therefore shows as nothing between two bars.
            l << (Formato::ehMascaraNumero(c.mascara) || Formato::ehMascaraData(c.mascara) ? Formato::valor(v, c.mascara) : Formato::texto(v));
        }
        linhas << l.join(QLatin1Char('|'));
    }
    return linhas;
}

// Seeds entries, sales, a return and an open note for four products, with days and hours chosen so
// that each filter cuts between them. The tests read the lists directly through impressoDe, or
// catch the print window and read its dataset the same way. PREGO carries most of the sums; the
// others stand for single exceptions.
struct MesMercadorias : ::testing::Test {
    MesVendas m;
    int ferragem = 0, escritorio = 0, prego = 0, cola = 0, lixa = 0, tinta = 0, compra = 0;

    // A movement of a family on a day (closed that day unless `aberta`).
    int movimento(const QString& tipo, const QDate& dia, bool aberta = false)
    {
        // Type 2 is used for entries and gets the purchase kind; the others get the sales kind.
        // The note is created first and then given its type and dates.
        const int id = m.nota(tipo == QLatin1String("2") ? compra : m.venda, m.cliente_, 0);
        // An open note needs a null closing date. The null carries the date type, so the parameter
        // is still bound as a date.
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = ?, DTEMISSAO = ?, DTFECHAMENTO = ? WHERE ID_MOVIMENTO = ?"),
                  {tipo, dia, aberta ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(dia), id});
        return id;
    }
    void linha(int mov, int produto, double qt, double preco, double custo, const QDate& dia, const QTime& hora)
    {
        m.item(mov, produto, qt, preco);
        // The cost, day and hour are written to the lines matching note and product. Adding the
        // same product twice to one note through this helper would overwrite the first line's
        // values with the second's.
        m.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = ?, DTLANCAMENTO = ?, HRLANCAMENTO = ? "
                                 "WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                  {QString::number(custo, 'f', 2), dia, hora, mov, produto});
    }

    void SetUp() override
    {
        ferragem = m.grupo(QStringLiteral("FERRAGEM"));
        escritorio = m.grupo(QStringLiteral("ESCRITORIO"));
        prego = m.produto(QStringLiteral("PREGO"), ferragem);
        cola = m.produto(QStringLiteral("COLA"), escritorio);
        lixa = m.produto(QStringLiteral("LIXA"), ferragem);
        tinta = m.produto(QStringLiteral("TINTA"), ferragem);
        compra = m.tipoNota(QStringLiteral("COMPRA"));
        // LIXA enters in February and is never touched in March, which makes it the one product in
        // stock without movement.
        linha(movimento(QStringLiteral("2"), QDate(2026, 2, 10)), lixa, 7, 5, 5, QDate(2026, 2, 10), QTime(8, 0));
        const int entrada = movimento(QStringLiteral("2"), m.dia(1));
        linha(entrada, prego, 50, 1, 1, m.dia(1), QTime(7, 0));
        linha(entrada, cola, 20, 4, 4, m.dia(1), QTime(7, 0));
        // TINTA has an entry in March and no sale. It shows that an entry alone counts as
        // movement, and its hour of 14:00 keeps it out of the morning window.
        linha(movimento(QStringLiteral("2"), m.dia(2)), tinta, 5, 5, 5, m.dia(2), QTime(14, 0));
        linha(movimento(QStringLiteral("3"), m.dia(3)), prego, 10, 2, 1, m.dia(3), QTime(9, 0));
        const int tarde = movimento(QStringLiteral("3"), m.dia(4));
        linha(tarde, prego, 5, 2, 1, m.dia(4), QTime(15, 0));
        linha(tarde, cola, 3, 0, 4, m.dia(4), QTime(11, 0));   // given away: sold at zero price
        // A return is a sales line with a negative quantity. March leaves PREGO with 10 + 5 − 2 +
        // 1 = 14 out, and so 50 − 14 = 36 in stock.
        linha(movimento(QStringLiteral("3"), m.dia(5)), prego, -2, 2, 1, m.dia(5), QTime(10, 0));   // returned
        linha(movimento(QStringLiteral("3"), m.dia(6), true), prego, 1, 2, 1, m.dia(6), QTime(12, 0));   // open note
        // Has to come after the last line: the balances are rebuilt from the movements written
        // above, and the tests expect 36, 17 and 5 as current stock.
        ReprocessaSaldoMercadoria(0);
    }
    // A filter over the whole of March for the given list; the tests change the rest of its fields
    // themselves.
    Filtro mes(Tipo tipo) const
    {
        Filtro f;
        f.inicio = m.dia(1);
        f.fim = m.dia(31);
        f.tipo = tipo;
        return f;
    }
};

TEST_F(MesMercadorias, ConferenciaComHorarioEDevolucoes)
{
    Filtro f = mes(Tipo::Conferencia);
    // COD.|REFERENCIA|DESCRICAO|LOCALIZACAO|ENTRADA|SAIDA|EST.ATUAL, groups ESCRITORIO then FERRAGEM.
    const QString p = QString::number(prego).rightJustified(6, QLatin1Char('0')), c = QString::number(cola).rightJustified(6, QLatin1Char('0')),
                  t = QString::number(tinta).rightJustified(6, QLatin1Char('0'));
    // LIXA is missing because nothing happened to it in March. The 14,00 of PREGO already has the
    // return deducted and includes the open note.
    EXPECT_EQ(impressoDe(*Lista(f)), (QStringList{c + "||COLA||20,00|3,00|17,00", p + "||PREGO||50,00|14,00|36,00",
                                                  t + "||TINTA||5,00|0,00|5,00"}));
    m.parametro(QStringLiteral("VE_SEP_SAI_DEV"), QStringLiteral("SIM"));
    // Returns get a column of their own: 10 + 5 + 1 = 16 out and −2 back. The current stock is the
    // same either way.
    EXPECT_EQ(impressoDe(*Lista(f)).value(1), p + "||PREGO||50,00|16,00|-2,00|36,00");
    // Mornings only: the 7 o'clock entry, the afternoon sale and the noon open note stay out.
    f.horaInicio = QTime(8, 0);
    f.horaFim = QTime(11, 59);
    // The hours narrow the entries, sales and returns but not the current stock, which stays at 17
    // and 36. TINTA loses its row altogether, as its one movement was in the afternoon.
    EXPECT_EQ(impressoDe(*Lista(f)), (QStringList{c + "||COLA||0,00|3,00|0,00|17,00", p + "||PREGO||0,00|10,00|-2,00|36,00"}));
    m.parametro(QStringLiteral("VE_SEP_SAI_DEV"), QStringLiteral("NÃO"));
    // Netted again within the same hours: 10 − 2 = 8.
    EXPECT_EQ(impressoDe(*Lista(f)).value(1), p + "||PREGO||0,00|8,00|36,00");
    EXPECT_EQ(Titulo(f), QStringLiteral("MOVIMENTO DAS MERCADORIAS - Vendas: Todas - Dt.LANCAMENTO: 01/03/2026 a 31/03/2026"));
    EXPECT_EQ(CampoQuebra(f), QStringLiteral("GRUPO"));
}

TEST_F(MesMercadorias, VendasPorCMVESemMovimento)
{
    Filtro f = mes(Tipo::VendasCMV);
    f.vendas = Vendas::Encerradas;
    // With both groupings off the rows follow the description across groups, so COLA precedes
    // PREGO.
    f.agrupaGrupo = f.agrupaSubgrupo = false;
    f.ordem = Ordem::Descricao;
    // QT.VENDA|PR.MEDIO|TOT.VENDA|TOT.CUSTO|TOT.LUCRO|PERC. after code, reference and description.
    const QString p = QString::number(prego).rightJustified(6, QLatin1Char('0')), c = QString::number(cola).rightJustified(6, QLatin1Char('0'));
    // PREGO sells 10 + 5 − 2 = 13, the open note left out; 26.00 less 13.00 of cost is 50 % of the
    // sale. COLA was given away, so its cost of 3 × 4.00 becomes a loss, and the average price and
    // the percentage stay empty.
    EXPECT_EQ(impressoDe(*Lista(f)), (QStringList{c + "||COLA|3,00||0,00|12,00|-12,00|", p + "||PREGO|13,00|2,00|26,00|13,00|13,00|50,00%"}));
    f.vendas = Vendas::Ativas;
    // Ativas takes the opposite side: just the single nail on the open note.
    EXPECT_EQ(impressoDe(*Lista(f)), (QStringList{p + "||PREGO|1,00|2,00|2,00|1,00|1,00|50,00%"}));
    f.grupo = escritorio;
    // The filter still asks for open notes, and no product of this group is on one.
    EXPECT_TRUE(impressoDe(*Lista(f)).isEmpty());

    // In stock and nothing in March: LIXA (its entry was in February); TINTA's entry counts.
    Filtro s = mes(Tipo::SemMovimento);
    // Seven pieces at a price of 10.00 and a cost of 5.00 give 70.00 and 35.00.
    EXPECT_EQ(impressoDe(*Lista(s)), (QStringList{QString::number(lixa).rightJustified(6, QLatin1Char('0')) + "||LIXA|7,00|10,00|70,00|5,00|35,00"}));
    s.inicio = QDate(2026, 2, 1);
    s.fim = QDate(2026, 2, 28);
    EXPECT_EQ(impressoDe(*Lista(s)).size(), 3);   // February: PREGO, COLA and TINTA did not move
}

TEST_F(MesMercadorias, MaisVendidosEHorarioPelaJanela)
{
    // With this parameter on, the stock check asks about the hours before it prints.
    m.parametro(QStringLiteral("VE_HORA_REL_CONF"), QStringLiteral("SIM"));
    QStringList impresso;
    QString titulo, quebra;
    int limite = -1;
    // Stands in for the user at the print window: it copies title, group field, limit and rows
    // while the window exists, then rejects it so that nothing is printed. The copies are
    // overwritten at each use, so they must be checked before the next one.
    auto captura = [&](QDialog& d) {
        auto* janela = dynamic_cast<TformgeImpressao*>(&d);
        // EXPECT with a separate return, because ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_NE(janela, nullptr);
        if (!janela) return 0;
        titulo = janela->Titulo;
        quebra = janela->CampoQuebra;
        limite = janela->Limite;
        impresso = impressoDe(*janela->Dados);
        return int(QDialog::Rejected);
    };
    PrincipalTeste principal(m);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Ítens mais Vendidos"));
        // The best-seller list dictates its own order and grouping, so these controls are locked
        // and the order shows the quantity sold.
        EXPECT_FALSE(t.habilitado(QStringLiteral("cbOrdem")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("chbGrupo")));
        EXPECT_EQ(t.texto(QStringLiteral("cbOrdem")), QStringLiteral("Quantidade Vendida"));
        t.digita(QStringLiteral("edPrimeiros"), QStringLiteral("1"));
        // The handler has to be in place before the click, because the print window opens during
        // the click itself.
        m.dialogos.naJanela(captura);
        t.clica(QStringLiteral("btnImprimir"));
        // The 1 typed in the window arrives as the print window's limit and also in the title.
        EXPECT_EQ(limite, 1);
        EXPECT_TRUE(quebra.isEmpty());
        EXPECT_EQ(titulo, QStringLiteral("MOVIMENTO DAS VENDAS DE MERCADORIAS - Vendas: Todas - Dt.LANCAMENTO: 01/03/2026 a 31/03/2026 "
                                         "(OS 1 ITENS MAIS VENDIDOS)"));
        // 14,00 includes the open note, since the window is set to all sales. value() gives an
        // empty text when the row is missing, so a failure is reported instead of a crash.
        EXPECT_TRUE(impresso.value(0).contains(QStringLiteral("|PREGO|14,00|"))) << impresso.join(QLatin1Char('\n')).toStdString();

        // The stock check asks for the hours; the group prints with them.
        t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Conferência Estoque"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("cbOrdem")));
        t.marca(QStringLiteral("chbGrupo"), true);
        t.marca(QStringLiteral("chbSubgrupo"), true);
        // Yes to the hours question makes the first click show the hour panel instead of printing.
        // The print comes from the second button, which is why the capture is registered only
        // after the hours are set.
        m.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(m.dialogos.textos().contains(QStringLiteral("Separar por horário?")));
        ASSERT_TRUE(t.visivel(QStringLiteral("gbHorario")));
        t.widget<QTimeEdit>(QStringLiteral("edHoraInicio"))->setTime(QTime(8, 0));
        t.widget<QTimeEdit>(QStringLiteral("edHoraFim"))->setTime(QTime(11, 59));
        m.dialogos.naJanela(captura);
        t.clica(QStringLiteral("btnImprimirHorario"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbHorario")));
        // Group and subgroup are both ticked; the break is on the group.
        EXPECT_EQ(quebra, QStringLiteral("GRUPO"));
        // The window must give the same row as the direct list: 10 − 2 = 8 for the morning, with
        // the returns netted.
        EXPECT_TRUE(impresso.value(1).endsWith(QStringLiteral("|PREGO||0,00|8,00|36,00"))) << impresso.join(QLatin1Char('\n')).toStdString();
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Resumo das Mercadorias")});
}

TEST_F(MesMercadorias, AvulsasEServicosExecutadosPelasJanelas)
{
    // Two loose goods from two suppliers on one sale; one supplier's name has an apostrophe.
    const int d1 = m.cliente(QStringLiteral("D'OURO DISTRIBUIDORA")), d2 = m.cliente(QStringLiteral("ZETA"));
    // The helper creates customers; type F turns both into suppliers.
    m.executa(QStringLiteral("UPDATE CLF_CLIFOR SET TIPO = 'F' WHERE ID_CLIFOR IN (?, ?)"), {d1, d2});
    const int venda = movimento(QStringLiteral("3"), m.dia(8));
    m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000123' WHERE ID_MOVIMENTO = ?"), {venda});
    int n = 0;
    // Both goods hang on one sale, so filtering by supplier has to separate lines of the same note
    // and not whole notes.
    for (const auto& [fornecedor, descricao] : {std::pair{d1, "CORRENTE"}, std::pair{d2, "CADEADO"}}) {
        const int item = m.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
        // The line is dated day 9 while its sale is of day 8, which shows that the list goes by
        // the date type chosen in the window.
        m.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, VALORMERCADORIA, "
                                 "VALORCUSTO, DTLANCAMENTO) VALUES (?, ?, 2, 'A', 15, 9, ?)"),
                  {item, venda, m.dia(9)});
        // The values in the braces are evaluated from left to right, so ++n has already run when
        // the note number is built: CORRENTE gets NF1 and CADEADO NF2.
        m.executa(QStringLiteral("INSERT INTO ENS_MERCADORIAAVULSA (ID_MERCADORIAAVULSA, ID_ITENSMOVIMENTO, ID_MOVIMENTO, DESCRICAO, NOTA, "
                                 "ID_CLIFOR) VALUES (?, ?, ?, ?, ?, ?)"),
                  {++n, item, venda, QLatin1String(descricao), QStringLiteral("NF%1").arg(n), fornecedor});
    }
    // Services: one oil change on two service orders, a loose wash on the first.
    m.executa(QStringLiteral("INSERT INTO ENS_SERVICO_GRUPO (CODGRUPOSERVICO, NOME) VALUES (1, 'MECANICA')"));
    m.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, CODGRUPOSERVICO) VALUES (7, 'TROCA DE OLEO', 1)"));
    const int os1 = movimento(QStringLiteral("3"), m.dia(10)), os2 = movimento(QStringLiteral("3"), m.dia(11));
    m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = CASE WHEN ID_MOVIMENTO = ? THEN 'OS1' ELSE 'OS2' END WHERE ID_MOVIMENTO IN (?, ?)"),
              {os1, os1, os2});
    // Code 0 means a loose service: the code is stored as null and the service is marked as not
    // registered. A loose service also needs its name in a table of its own, as done below for id
    // 3.
    auto servico = [&](int id, int os, int codigo, double qt, double valor, int funcionario) {
        m.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, CADASTRADO, QUANTIDADE, VALOR, "
                                 "ID_FUNCIONARIO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {id, os, codigo ? QVariant(codigo) : QVariant(QMetaType(QMetaType::Int)), codigo ? "S" : "N", qt, valor, funcionario});
    };
    servico(1, os1, 7, 1, 30, m.ana);
    servico(2, os2, 7, 2, 30, m.bruno);
    servico(3, os1, 0, 1, 15, m.ana);
    m.executa(QStringLiteral("INSERT INTO ENS_SERVICOAVULSO (ID_SERVICOSOS, ID_MOVIMENTO, NOME) VALUES (3, ?, 'LAVAGEM')"), {os1});

    FiltroServicos s;
    s.inicio = m.dia(1);
    s.fim = m.dia(31);
    // Without the group break the loose wash (no group, code 0) comes first by code.
    s.agrupaGrupo = false;
    // The oil changes of both orders are added up: 1 + 2 = 3 at 30.00 make 90.00.
    EXPECT_EQ(impressoDe(*ListaServicos(s)), (QStringList{"000000|LAVAGEM|1,00|15,00|15,00", "000007|TROCA DE OLEO|3,00|30,00|90,00"}));
    s.funcionario = m.bruno;
    EXPECT_EQ(impressoDe(*ListaServicos(s)), (QStringList{"000007|TROCA DE OLEO|2,00|30,00|60,00"}));
    // −1 lifts the employee filter again, so that the group is the only restriction left to test.
    s.funcionario = -1;
    s.grupo = 1;
    EXPECT_EQ(impressoDe(*ListaServicos(s)).size(), 1);   // loose services carry no group

    QStringList avulsas, servicos;
    QString tituloAvulsas;
    TdmCLF clf;   // the supplier search, as the program creates it at start
    PrincipalTeste principal(m);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        t.escolhe(QStringLiteral("cbData"), QStringLiteral("Lançamento"));
        // Part of the name is enough; leaving the field completes it. The apostrophe must survive
        // both this search and the query behind the list.
        t.digita(QStringLiteral("eFornecedor"), QStringLiteral("D'OU"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.texto(QStringLiteral("eFornecedor")), QStringLiteral("D'OURO DISTRIBUIDORA"));
        m.dialogos.naJanela([&](QDialog& d) {
            auto* janela = dynamic_cast<TformgeImpressao*>(&d);
            // If another kind of window opened, the texts would stay empty and the comparisons
            // after the menu call would fail.
            if (janela) {
                tituloAvulsas = janela->Titulo;
                avulsas = impressoDe(*janela->Dados);
            }
            return int(QDialog::Rejected);
        });
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Mercadorias Avulsas")});
    EXPECT_EQ(tituloAvulsas, QStringLiteral("RELACAO DE MERCADORIAS AVULSAS - 01/03/2026 a 31/03/2026"));
    // CADEADO is absent because it belongs to the other supplier. The date is the line's own, and
    // 000123 is the number of the sale.
    EXPECT_EQ(avulsas, (QStringList{"09/03/2026|CORRENTE|NF1|D'OURO DISTRIBUIDORA|000123|9,00|2,00|15,00"}));

    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        // With the order number shown, the services are no longer added up across orders.
        t.marca(QStringLiteral("chbNumeroOS"), true);
        m.dialogos.naJanela([&](QDialog& d) {
            if (auto* janela = dynamic_cast<TformgeImpressao*>(&d)) {
                EXPECT_EQ(janela->CampoQuebra, QStringLiteral("grupo"));
                servicos = impressoDe(*janela->Dados);
            }
            return int(QDialog::Rejected);
        });
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Serviços"),
                    QStringLiteral("Relação dos Serviços Executados")});
    // By group (the loose wash, without one, first), each oil change with its order's number.
    EXPECT_EQ(servicos, (QStringList{"OS1|LAVAGEM|1,00|15,00|15,00", "OS1|TROCA DE OLEO|1,00|30,00|30,00", "OS2|TROCA DE OLEO|2,00|30,00|60,00"}));
}

TEST_F(MesMercadorias, AnaliticoPorVendedorEPorClienteAgrupado)
{
    // Ana sold on the 3rd and took two back on the 5th; Bruno sold on the 4th (the zero-price glue
    // is no sale); on the 7th three nails were sold and returned on one note.
    m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_USRVENDEDOR = CASE WHEN DTEMISSAO = ? THEN ? ELSE ? END WHERE TIPO = '3'"),
              {m.dia(4), m.bruno, m.ana});
    const int desfeita = movimento(QStringLiteral("3"), m.dia(7));
    // Both lines go straight through m.item, as the product appears twice on the same note. They
    // cancel out to 0 pieces and 0.00.
    m.item(desfeita, prego, 3, 2);
    m.item(desfeita, prego, -3, 2);

    AnaliticoVendas::Filtro f;
    f.inicio = m.dia(1);
    f.fim = m.dia(31);
    f.arranjo = AnaliticoVendas::Arranjo::ClienteAgrupado;
    QStringList agrupado;
    for (const AnaliticoVendas::Linha& l : AnaliticoVendas::Linhas(f))
        agrupado << l.cliente + QLatin1Char(' ') + l.fechamento.toString(QStringLiteral("dd")) + QLatin1Char(' ') +
                        l.quantidade.formatado() + QLatin1Char(' ') + l.total.formatado();
    // Three notes remain. Day 7 nets to zero and disappears, the open note of day 6 has no closing
    // date, and the glue at zero price is missing from day 4.
    EXPECT_EQ(agrupado, (QStringList{"JOANA D'ARC 03 10,00 20,00", "JOANA D'ARC 04 5,00 10,00", "JOANA D'ARC 05 -2,00 -4,00"}));
    // Leaving a group out keeps the products that have none.
    m.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = NULL WHERE ID_MERCADORIA = ?"), {prego});
    f.grupoFora = escritorio;
    EXPECT_EQ(AnaliticoVendas::Linhas(f).size(), 3u);
    // Returns the filter to its value for no excluded group.
    f.grupoFora = -1;

    SaidaGravada saida;
    PrincipalTeste principal(m);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Opened by seller, the window offers the seller list and hides the customer field.
        EXPECT_TRUE(t.visivel(QStringLiteral("dblVendedor")));
        EXPECT_FALSE(t.visivel(QStringLiteral("eCliente")));
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        t.clica(QStringLiteral("btnImprimir"));
        t.escolhe(QStringLiteral("dblVendedor"), QStringLiteral("BRUNO VENDEDORA"));
        // Bruno's one sale was on day 4, so a period from day 5 on has nothing for him. This print
        // yields the message and no second preview.
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("05032026"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(m.dialogos.textos().contains(QStringLiteral("Não existem dados para as opções!")));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Relatório analítico"), QStringLiteral("Por Vendedor")});
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString texto = QString::fromLatin1(Relatorio::textoCsv(saida.previas[0]));
    // 20.00 + 10.00 − 4.00 = 26.00; the undone sale of day 7 adds nothing. Amounts stand in quotes
    // because their decimal comma would otherwise split the CSV cell.
    for (const char* esperado : {"Relatório Analítico de Vendas", "Vendas - 01/03/2026 à 31/03/2026", "ANA", "BRUNO", "DEVOLUCAO", "\"-2,00\"",
                                 "Total Geral das Vendas:,\"26,00\""})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // A line given away at zero price is left out of the analytic report, although the list of
    // sales at cost shows it as a loss.
    EXPECT_FALSE(texto.contains(QStringLiteral("COLA"))) << texto.toStdString();
}

} // namespace
