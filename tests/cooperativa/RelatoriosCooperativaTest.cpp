// The cooperative's reports: the sellers' commission on the monthly fees (only receivables with a
// fee, only vehicles with a seller, the seller filter, the empty period), the result statement of
// a member from the menu, the extras by name, the extract of a due date and the adhesions.
#include "framework/formgeExportarExcel.h"
#include "platform/report/DiagramacaoProgressiva.h"
#include "platform/report/FontePacotes.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/SaidaGravada.h"
#include "tests/cooperativa/Associacao.h"
#include "tests/support/Tela.h"
#include "verticals/cooperative/RelatoriosCooperativa.h"

#include <QHeaderView>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace Cooperativa;

namespace {

constexpr int PlanoMensalidade = 71, PlanoFixo = 72;

QString textoDe(const Relatorio::Documento& d)
{
    QStringList t;
    for (const auto& p : d.paginas) t << p.textos();
    return t.join(QLatin1Char('|'));
}

struct Relatorios : Associacao {
    int vendedor = 0, semTaxa = 0;
    Relatorios()
    {
        a.parametro(QStringLiteral("CP_PC_MENSALID"), QString::number(PlanoMensalidade));
        a.parametro(QStringLiteral("CP_PC_VALFIXO"), QString::number(PlanoFixo));
        a.executa(QStringLiteral("UPDATE COP_GRUPOVEICULO SET VALORMENSALIDADE = 100 WHERE CODGRUVEICULO = 1"));
        vendedor = 801;
        semTaxa = 802;
        a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO, COMISSAOSERVICO) VALUES (801, 'VERA VENDAS', 'VERA', 5)"));
        a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO, COMISSAOSERVICO) VALUES (802, 'ZECA', 'ZECA', 0)"));
        a.executa(QStringLiteral("UPDATE COP_VEICULO SET CODVENDEDOR = 801 WHERE CODVEICULO IN (?, ?)"), {a1, b1});
        a.executa(QStringLiteral("UPDATE COP_VEICULO SET CODVENDEDOR = 802 WHERE CODVEICULO = ?"), {c2});
    }
    // A receivable of the member paid on the day, with its monthly-fee split when given.
    int mensalidade(int membro, const QDate& dia, const char* fee)
    {
        const int id = a.conta(membro, QStringLiteral("R"), QStringLiteral("150.00"), dia, dia);
        if (fee)
            a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, 1, ?, 50, ?)"),
                      {id, PlanoMensalidade, QString::fromLatin1(fee)});
        return id;
    }
};

} // namespace

// A fee of 100,00 at 5 % gives 5,00; a vehicle without a seller gets a row the report leaves out;
// a receivable without a fee split gives none; with a seller chosen only his vehicles count.
TEST(RelatoriosCooperativa, ComissaoDosVendedoresSobreAsMensalidades)
{
    Relatorios r;
    const QDate dia(2026, 3, 10);
    r.mensalidade(r.ana, dia, "100.00");
    r.mensalidade(r.bruno, dia, "200.00");
    r.mensalidade(r.carla, dia, nullptr);   // no monthly fee in it
    FiltroComissao f;
    f.de = f.ate = dia;
    QStringList log;
    MontaComissao(f, [&log](const QString& l) { log << l; });
    EXPECT_EQ(log.first(), QStringLiteral("Verificando contas..."));
    EXPECT_TRUE(log.contains(QStringLiteral("CARLA ASSOCIADA")));
    // ANA's A1, BRUNO's B1 and B2 (no seller): CARLA's receivable has no fee.
    EXPECT_EQ(r.texto(QStringLiteral("SELECT COUNT(*) || '/' || COUNT(ID_FUNCIONARIO) FROM COP_COMISSAO")), QStringLiteral("3/2"));
    QList<LinhaComissao> l = LinhasComissao();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].proprietario, QStringLiteral("ANA ASSOCIADA"));
    EXPECT_EQ(l[0].placa, QStringLiteral("AAA1111"));
    EXPECT_EQ(l[0].mensalidade, Currency(100));
    EXPECT_EQ(l[0].comissao, Currency(5));
    EXPECT_EQ(l[1].placa, QStringLiteral("BBB1111"));
    const QString rel = textoDe(RelatorioComissao(l, f));
    EXPECT_TRUE(rel.contains(QStringLiteral("801 - VERA VENDAS"))) << rel.toStdString();
    EXPECT_TRUE(rel.contains(QStringLiteral("Total Geral:|200,00|10,00"))) << rel.toStdString();

    // Only the chosen seller's vehicles are recorded.
    f.vendedor = r.vendedor;
    MontaComissao(f);
    EXPECT_EQ(r.texto(QStringLiteral("SELECT COUNT(*) || '/' || COUNT(ID_FUNCIONARIO) FROM COP_COMISSAO")), QStringLiteral("2/2"));
    // A seller without a rate earns nothing.
    r.a.executa(QStringLiteral("UPDATE COP_VEICULO SET CODVENDEDOR = ? WHERE CODVEICULO = ?"), {r.semTaxa, r.b1});
    MontaComissao(f);
    f.vendedor = 0;
    MontaComissao(f);
    l = LinhasComissao();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[1].funcionario, QStringLiteral("ZECA"));
    EXPECT_EQ(l[1].comissao, Currency());
    // A period without receivables: the rows are gone and the report says so.
    f.de = f.ate = QDate(2026, 4, 1);
    try {
        MontaComissao(f);
        ADD_FAILURE() << "sem contas no período";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Dados não encontrados para as opções!");
    }
    EXPECT_EQ(r.texto(QStringLiteral("SELECT COUNT(*) FROM COP_COMISSAO")), QStringLiteral("0"));
}

// From the menu: without a member nothing prints; with ANA, her receivable of the period as revenue
// and the claim she caused as expense, against each other.
TEST(RelatoriosCooperativa, ResultadoDoClientePeloMenu)
{
    Relatorios r;
    r.mensalidade(r.ana, QDate(2026, 3, 10), "100.00");
    r.a.conta(r.ana, QStringLiteral("R"), QStringLiteral("80.00"), QDate(2026, 5, 10));   // outside the period
    r.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO (ID_SINISTRO, ID_CLIFOR, NUMSINISTRO, NUMPARCELA, TIPO, DTVENCIMENTO, VALORTOTAL, "
                               "VALORPARCELA, SITUACAO) VALUES (1, ?, 12, 1, 'S', '2026-03-20', 600, 300, 'F')"),
                {r.ana});
    r.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO (ID_SINISTRO, ID_CLIFOR, NUMSINISTRO, NUMPARCELA, TIPO, DTVENCIMENTO, VALORTOTAL, "
                               "VALORPARCELA, SITUACAO) VALUES (2, ?, 13, 1, 'S', '2026-03-20', 999, 999, 'F')"),
                {r.bruno});
    SaidaGravada saida;
    PrincipalTeste principal(r.a);
    r.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
        j.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(r.a.dialogos.textos().last(), QStringLiteral("Escolha o Cliente!"));
        j.escolhe(QStringLiteral("cbCliente"), QStringLiteral("ANA ASSOCIADA"));
        j.widget(QStringLiteral("dtInicial"))->setProperty("date", QDate(2026, 3, 1));
        j.widget(QStringLiteral("dtFinal"))->setProperty("date", QDate(2026, 3, 31));
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Relatórios"), QStringLiteral("Demonstração de Resultado")});
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString t = textoDe(saida.previas[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("Demonstrativo de Resultado - ANA ASSOCIADA (01/03/2026 a 31/03/2026)"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("RECEITA"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL:|150,00|150,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("DESPESA|")));
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL:|-300,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("RESULTADO:|-150,00"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("999,00")));
}

// Each extra under its name, the category's under its fixed name; zero extras and vehicles gone
// are left out; one name chosen lists only its rows.
TEST(RelatoriosCooperativa, ValoresAdicionaisPorNome)
{
    Relatorios r;
    ASSERT_EQ(r.texto(QStringLiteral("SELECT COUNT(*) FROM GER_ESPECIE WHERE CODESPECIE = 1")), QStringLiteral("1"));
    r.a.executa(QStringLiteral("INSERT INTO COP_ADICIONAL (CODADICIONAL, NOME) VALUES (1, 'RASTREADOR')"));
    r.a.executa(QStringLiteral("INSERT INTO COP_CATEGORIA (CODCATVEICULO, NOME, ADD_MENSALIDADE) VALUES (1, 'MOTO', 15)"));
    for (auto [v, valor] : {std::pair{r.a1, "30"}, {r.b1, "0"}, {r.c1, "40"}})
        r.a.executa(QStringLiteral("INSERT INTO COP_VALOR_ADICIONAL (CODVEICULO, CODADICIONAL, VALOR) VALUES (?, 1, ?)"), {v, QString::fromLatin1(valor)});
    r.a.executa(QStringLiteral("UPDATE COP_VEICULO SET CODCATVEICULO = 1 WHERE CODVEICULO = ?"), {r.b2});
    EXPECT_EQ(NomesAdicionais(), (QStringList{QStringLiteral("RASTREADOR"), QStringLiteral("VALOR ADICIONAL POR CATEGORIA")}));
    const QString todos = textoDe(RelatorioAdicionais(QString()));
    EXPECT_TRUE(todos.contains(QStringLiteral("AAA1111"))) << todos.toStdString();
    EXPECT_TRUE(todos.contains(QStringLiteral("BBB2222")));
    EXPECT_FALSE(todos.contains(QStringLiteral("BBB1111")));   // zero
    EXPECT_FALSE(todos.contains(QStringLiteral("CCC1111")));   // gone
    EXPECT_TRUE(todos.contains(QStringLiteral("Valor Total:|45,00"))) << todos.toStdString();
    const QString categoria = textoDe(RelatorioAdicionais(QStringLiteral("VALOR ADICIONAL POR CATEGORIA")));
    EXPECT_TRUE(categoria.contains(QStringLiteral("BBB2222")));
    EXPECT_FALSE(categoria.contains(QStringLiteral("AAA1111")));
}

// A member with two vehicles in one claim gets two lines under two plates; a reserve fund is
// "FUNDO RESERVA"; a receivable without shares is not listed.
TEST(RelatoriosCooperativa, ExtratoDaBoletaPorPlaca)
{
    Relatorios r;
    const QDate dia(2026, 3, 10);
    const int conta = r.a.conta(r.bruno, QStringLiteral("R"), QStringLiteral("250.00"), dia);
    r.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, 1, ?, 40, 100)"),
                {conta, PlanoMensalidade});
    r.a.conta(r.ana, QStringLiteral("R"), QStringLiteral("100.00"), dia);   // a fee alone
    auto sinistro = [&](int id, const char* tipo, int causador, const char* porCota) {
        r.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO (ID_SINISTRO, ID_CLIFOR, NUMSINISTRO, NUMPARCELA, TIPO, VALORPORCOTA, NUMERO_BO, "
                                   "SITUACAO) VALUES (?, ?, ?, 1, ?, ?, 'BO-%1', 'F')")
                        .arg(id),
                    {id, causador > 0 ? QVariant(causador) : QVariant(QMetaType(QMetaType::Int)), id, QString::fromLatin1(tipo),
                     QString::fromLatin1(porCota)});
        r.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO_CLIENTE (ID_SINISTRO, ID_CLIFOR, ID_CONTA, VALOR, COTAS) VALUES (?, ?, ?, 0, 2)"),
                    {id, r.bruno, conta});
        for (int v : {r.b1, r.b2})
            r.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO_VEICULO (ID_SINISTRO, ID_CLIFOR, CODVEICULO, COTAS) VALUES (?, ?, ?, 1)"),
                        {id, r.bruno, v});
    };
    sinistro(1, "S", r.carla, "33.335");
    sinistro(2, "R", 0, "10");
    const QString t = textoDe(ExtratoClientes(dia, 0, true));
    EXPECT_FALSE(t.contains(QStringLiteral("ANA ASSOCIADA"))) << t.toStdString();
    EXPECT_EQ(t.count(QStringLiteral("BRUNO ASSOCIADO")), 1);
    EXPECT_EQ(t.count(QStringLiteral("CARLA ASSOCIADA")), 2);   // the claim she caused, on each plate
    EXPECT_EQ(t.count(QStringLiteral("FUNDO RESERVA")), 2) << t.toStdString();
    // Per plate: 33,34 (1 quota × 33,335, to the cent) + 10,00.
    EXPECT_TRUE(t.contains(QStringLiteral("Placa:|BBB1111|43,34"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total do Cliente:|86,68"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("100,00")) && t.contains(QStringLiteral("250,00")));
}

// The period's adhesions, new ones and replacements apart, sorted by a clicked title and printed.
TEST(RelatoriosCooperativa, AdesoesDoPeriodoPeloMenu)
{
    Relatorios r;
    r.a.executa(QStringLiteral("UPDATE COP_VEICULO SET SUBSTITUIDO = 'S', VALORADESAO = 80 WHERE CODVEICULO = ?"), {r.b1});
    r.a.executa(QStringLiteral("UPDATE COP_VEICULO SET VALORADESAO = 50 WHERE CODVEICULO = ?"), {r.a1});
    SaidaGravada saida;
    PrincipalTeste principal(r.a);
    r.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
        j.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(r.a.dialogos.textos().last(), QStringLiteral("Não há dados selecionados!"));
        j.widget(QStringLiteral("dtInicial"))->setProperty("date", QDate(2020, 1, 1));
        j.widget(QStringLiteral("dtFinal"))->setProperty("date", QDate(2020, 12, 31));
        j.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgAdesao"), QStringLiteral("Placa")).mid(0, 2),
                  (QStringList{QStringLiteral("AAA1111"), QStringLiteral("BBB1111")}));
        EXPECT_EQ(j.linhas(QStringLiteral("dbgAdesao")), 4);   // B2 joined in 2021
        j.escolhe(QStringLiteral("cbFiltro"), QStringLiteral("Apenas novas adesões"));
        j.clica(QStringLiteral("btnFiltrar"));
        EXPECT_FALSE(j.coluna(QStringLiteral("dbgAdesao"), QStringLiteral("Placa")).contains(QStringLiteral("BBB1111")));
        j.escolhe(QStringLiteral("cbFiltro"), QStringLiteral("Apenas veículos substituídos"));
        j.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgAdesao"), QStringLiteral("Placa")), QStringList{QStringLiteral("BBB1111")});
        j.escolhe(QStringLiteral("cbFiltro"), QStringLiteral("Novas adesões + veículos substituídos"));
        // Sorted by the value, and kept by the next filter.
        emit j.widget<QTableWidget>(QStringLiteral("dbgAdesao"))->horizontalHeader()->sectionClicked(10);
        j.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgAdesao"), QStringLiteral("Vlr.Veículo")),
                  (QStringList{QStringLiteral("5.000,00"), QStringLiteral("7.000,00"), QStringLiteral("8.000,00"), QStringLiteral("30.000,00")}));
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Relatórios"), QStringLiteral("Relação de Adesões")});
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString t = textoDe(saida.previas[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("Relatório de Adesões - Período de 01/01/20 a 12/31/20 (Novas adesões + veículos substituídos)")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Vl.Total Veículos::|50.000,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Vl.Total Adesão:|130,00"))) << t.toStdString();
}

// Active members by adhesion date, inactive ones always by exit date; the heading names the filters
// used; with values, the fee is the percentage of the vehicle's value and the extras of the chosen
// type only.
TEST(RelatoriosCooperativa, AssociadosAtivosInativosEComValores)
{
    Relatorios r;
    r.a.executa(QStringLiteral("INSERT INTO COP_ADICIONAL (CODADICIONAL, NOME) VALUES (1, 'RASTREADOR')"));
    r.a.executa(QStringLiteral("INSERT INTO COP_ADICIONAL (CODADICIONAL, NOME) VALUES (2, 'VIDROS')"));
    r.a.executa(QStringLiteral("INSERT INTO COP_VALOR_ADICIONAL (CODVEICULO, CODADICIONAL, VALOR) VALUES (?, 1, 30)"), {r.a1});
    r.a.executa(QStringLiteral("INSERT INTO COP_VALOR_ADICIONAL (CODVEICULO, CODADICIONAL, VALOR) VALUES (?, 2, 10)"), {r.a1});
    FiltroAssociados f;
    f.de = QDate(2020, 1, 1);
    f.ate = QDate(2020, 12, 31);
    Associados a = LeAssociados(f);
    QStringList placas;
    for (const LinhaAssociado& l : a.linhas) placas << l.placa;
    EXPECT_EQ(placas, (QStringList{QStringLiteral("AAA1111"), QStringLiteral("BBB1111"), QStringLiteral("CCC2222")}));
    EXPECT_EQ(a.clientes, 3);
    EXPECT_EQ(a.titulo, QStringLiteral("Clientes Ativos - Dt.adesao entre 01/01/2020 e 31/12/2020"));
    EXPECT_TRUE(a.subtitulo.isEmpty());
    EXPECT_EQ(a.linhas[0].adicionais, Currency(40));   // every extra when no type is chosen
    QString t = textoDe(RelatorioAssociados(a, false));
    EXPECT_TRUE(t.contains(QStringLiteral("Vl.Total Veículos::|43.000,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Nº Clientes:|3")));

    // Inactive: the exit date, whatever the date kind says.
    f.inativos = true;
    f.de = QDate(2024, 1, 1);
    f.ate = QDate(2024, 12, 31);
    a = LeAssociados(f);
    ASSERT_EQ(a.linhas.size(), 1);
    EXPECT_EQ(a.linhas[0].placa, QStringLiteral("CCC1111"));
    EXPECT_EQ(a.titulo, QStringLiteral("Clientes Inativos - Dt.saida entre 01/01/2024 e 31/12/2024"));

    // With values: fee 1,5 % of the value, extras of type 1, the seller's filter in the heading.
    r.a.parametro(QStringLiteral("CP_PERC_MENSALIDADE"), QStringLiteral("1.5"));
    f = FiltroAssociados();
    f.de = QDate(2020, 1, 1);
    f.ate = QDate(2020, 12, 31);
    f.comValores = true;
    f.adicional = 1;
    f.vendedor = r.vendedor;
    f.apelidoVendedor = QStringLiteral("VERA");
    a = LeAssociados(f);
    ASSERT_EQ(a.linhas.size(), 2);
    EXPECT_EQ(a.subtitulo, QStringLiteral("Vendedor:VERA - "));
    EXPECT_EQ(a.linhas[0].mensalidade, Currency(75));
    EXPECT_EQ(a.linhas[0].adicionais, Currency(30));
    EXPECT_EQ(a.totalMensalidade, Currency(195));
    t = textoDe(RelatorioAssociados(a, true));
    EXPECT_TRUE(t.contains(QStringLiteral("Vlr.Mensalidade"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Valor Total:|195,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total Adicional:|30,00"))) << t.toStdString();
}

// The list read in packets opens on its first page having read only that page's packet, and
// once laid out it is the list read whole, to the foot's member count and totals.
TEST(RelatoriosCooperativa, AssociadosLidosEmPacotes)
{
    Relatorios r;
    r.a.parametro(QStringLiteral("CP_PERC_VALFIXO"), QStringLiteral("10"));
    r.a.executa(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1001; BEGIN WHILE (I <= 1450) DO BEGIN "
        "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'MEMBRO ' || :I); "
        "INSERT INTO CLF_CLIENTE (ID_CLIFOR, DIAVENCIMENTO, CODBANCO) VALUES (:I, '10', 7); "
        "INSERT INTO COP_VEICULO (CODVEICULO, ID_CLIFOR, PLACA, VALOR, VALORAGREGADO, DTADESAO, QTEMENSALIDADE) "
        "VALUES (:I, :I, 'M' || :I, 10000, 0, '2022-01-01', 1); I = I + 1; END END"));
    auto semHora = [](const Relatorio::Documento& d) {
        QStringList t;
        for (const auto& p : d.paginas)
            for (const QString& x : p.textos())
                if (!x.startsWith(QStringLiteral("Impresso em"))) t << x;
        return t.join(QLatin1Char('|'));
    };
    for (const bool comValores : {false, true}) {
        SCOPED_TRACE(comValores ? "com valores" : "sem valores");
        FiltroAssociados f;
        f.de = QDate(2019, 1, 1);
        f.ate = QDate(2030, 12, 31);
        f.comValores = comValores;
        Relatorio::Definicao d = DefinicaoAssociados(f);
        auto fonte = std::dynamic_pointer_cast<const Relatorio::FontePacotes>(d.dados);
        ASSERT_TRUE(fonte);
        Relatorio::DiagramacaoProgressiva dg(d);
        dg.preparaAte(1);
        EXPECT_LT(fonte->linhas(), 454);   // 4 vehicles of the fixture and 450 members' ones
        const QString t = semHora(dg.termina());
        EXPECT_EQ(fonte->linhas(), 454);
        EXPECT_EQ(t, semHora(RelatorioAssociados(LeAssociados(f), comValores)));
        EXPECT_TRUE(t.contains(QStringLiteral("Nº Clientes:|453"))) << t.right(400).toStdString();
        if (!comValores) {
            EXPECT_TRUE(t.contains(QStringLiteral("Vl.Total Veículos::|4.552.000,00"))) << t.right(400).toStdString();
            EXPECT_TRUE(t.contains(QStringLiteral("Valor Fixo:|455.200,00"))) << t.right(400).toStdString();
        }
    }
}

// From the menu: the extras box follows "Imprimir Relatório com Valores", the print previews the
// members from the first page, and "&Excel" offers the rows to the column-choice export.
TEST(RelatoriosCooperativa, AssociadosPeloMenu)
{
    Relatorios r;
    SaidaGravada saida;
    PreviaGravada previa;
    PrincipalTeste principal(r.a);
    int linhasExportadas = -1;
    r.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_FALSE(j.habilitado(QStringLiteral("cbAdicional")));
        j.marca(QStringLiteral("chkComValores"), true);
        EXPECT_TRUE(j.habilitado(QStringLiteral("cbAdicional")));
        j.widget(QStringLiteral("dtInicial"))->setProperty("date", QDate(2020, 1, 1));
        j.widget(QStringLiteral("dtFinal"))->setProperty("date", QDate(2020, 12, 31));
        j.clica(QStringLiteral("btnImprimir"));
        r.a.dialogos.naJanela([&](QDialog& e) {
            linhasExportadas = int(static_cast<TformgeExportarExcel&>(e).linhasExportacao().size());
            return 0;
        });
        j.clica(QStringLiteral("btnExcel"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Relatórios"), QStringLiteral("Relação de Clientes")});
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(previa.paginasNaAbertura, std::vector<int>{1});   // the preview opened on the first page
    EXPECT_TRUE(textoDe(saida.previas[0]).contains(QStringLiteral("Clientes Ativos - Dt.adesao entre 01/01/2020 e 31/12/2020")));
    EXPECT_EQ(linhasExportadas, 4);   // the titles and the three vehicles
}
