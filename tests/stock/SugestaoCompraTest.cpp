// The purchase suggestion: the projection of the average outflow less the stock, the minimum-stock
// kind, and the window opened from the stock-reports menu reading the sales of a period.
#include "framework/formRelVideo.h"
#include "framework/formgeExportarExcel.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "stock/RotinasEstoque.h"
#include "stock/relatorios/SugestaoCompra.h"
#include "tests/stock/AmbienteMovimento.h"
#include "tests/support/Tela.h"

#include "framework/LeituraEmPartes.h"
#include "platform/data/DataSet.h"
#include "platform/data/Transacao.h"
#include "platform/windows/Caminhos.h"

#include <QDateEdit>
#include <QFile>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace SugestaoCompra;

TEST(SugestaoCompra, ProjecaoDaMediaMenosOEstoque)
{
    struct Caso {
        const char* nome;
        Tipo tipo;
        int dias, meses;
        double movimento, minimo, saldo, esperado;
    };
    const Caso casos[] = {
        {"45 em 30 dias por 2 meses, 20 em estoque", Tipo::MediaVendas, 30, 2, 45, 0, 20, 70},
        {"7 em 30 dias por 1 mês", Tipo::MediaVendas, 30, 1, 7, 0, 0, 7},
        {"fração sobe para a unidade seguinte", Tipo::MediaVendas, 30, 1, 12.01, 0, 0, 13},
        {"arredondada a 12,00 antes", Tipo::MediaVendas, 30, 1, 12.004, 0, 0, 12},
        {"estoque acima da necessidade", Tipo::MediaVendas, 30, 1, 7, 0, 50, 0},
        {"mesma data: nada", Tipo::MediaVendas, 0, 3, 45, 10, 2, 0},
        {"data final antes da inicial", Tipo::MediaVendas, -5, 3, 45, 10, 2, 0},
        {"mínimo sem saída, menos o saldo positivo", Tipo::EstoqueMinimo, 30, 1, 0, 10, 4, 6},
        {"mínimo sem saída, saldo negativo não soma", Tipo::EstoqueMinimo, 30, 1, 0, 10, -3, 10},
        {"mínimo com saída: a projeção, o mínimo não conta", Tipo::EstoqueMinimo, 30, 1, 15, 40, 5, 10},
        {"mínimo com datas iguais", Tipo::EstoqueMinimo, 0, 1, 15, 10, 4, 6},
    };
    for (const Caso& c : casos) {
        Filtro f;
        f.inicio = QDate(2026, 3, 1);
        f.fim = f.inicio.addDays(c.dias);
        f.meses = c.meses;
        f.tipo = c.tipo;
        EXPECT_DOUBLE_EQ(Calcula(f, c.movimento, c.minimo, c.saldo), c.esperado) << c.nome;
    }
}

namespace {

struct AmbienteSugestao : AmbienteMovimento {
    AmbienteSugestao() { parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM")); }
    int venda = tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    int compra = tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    int un = grade(QStringLiteral("UN"));

    // A line of a movement of that family dated `dia`.
    void linha(const QString& familia, int tipo, int idMercadoria, double quantidade, const QDate& dia)
    {
        const int item = AmbienteMovimento::item(movimento(familia, tipo), idMercadoria, quantidade, un);
        executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = ? WHERE ID_ITENSMOVIMENTO = ?"), {dia, item});
    }
    int produto(const QString& descricao, double custo, double minimo, int grupo)
    {
        const int id = mercadoria(descricao, custo * 2, custo, grupo);
        executa(QStringLiteral("UPDATE EST_MERCADORIA SET ESTOQUEMIM = ? WHERE ID_MERCADORIA = ?"), {minimo, id});
        linhaGrade(id, un);
        return id;
    }
};

} // namespace

TEST(SugestaoCompra, JanelaDoMenuLeAsSaidasDoPeriodo)
{
    AmbienteSugestao amb;
    const int ferragens = amb.grupo(QStringLiteral("FERRAGENS"));
    const int tintas = amb.grupo(QStringLiteral("TINTAS"));
    const int prego = amb.produto(QStringLiteral("PREGO"), 0.5, 0, ferragens);
    const int martelo = amb.produto(QStringLiteral("MARTELO"), 20, 0, ferragens);
    const int tinta = amb.produto(QStringLiteral("TINTA D'AGUA"), 30, 5, tintas);
    const QDate marco(2026, 3, 1);
    // PREGO: 160 bought, 45 sold in March (one return of 5 among them), 100 sold after it.
    amb.linha(QStringLiteral("2"), amb.compra, prego, 160, marco);
    amb.linha(QStringLiteral("3"), amb.venda, prego, 30, marco.addDays(3));
    amb.linha(QStringLiteral("3"), amb.venda, prego, 20, marco.addDays(10));
    amb.linha(QStringLiteral("3"), amb.venda, prego, -5, marco.addDays(12));
    amb.linha(QStringLiteral("3"), amb.venda, prego, 100, marco.addDays(40));
    // MARTELO: 7 sold, 50 in stock; TINTA: nothing sold, below its minimum.
    amb.linha(QStringLiteral("2"), amb.compra, martelo, 57, marco);
    amb.linha(QStringLiteral("3"), amb.venda, martelo, 7, marco.addDays(5));
    amb.linha(QStringLiteral("2"), amb.compra, tinta, 2, marco);
    ReprocessaSaldoMercadoria(0);

    PrincipalTeste principal(amb);
    QStringList exportadas;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.widget<QDateEdit>(QStringLiteral("edtDtInicial"))->setDate(marco);
        t.widget<QDateEdit>(QStringLiteral("edtDtFinal"))->setDate(QDate(2026, 3, 31));
        t.digita(QStringLiteral("speMeses"), QStringLiteral("2"));
        t.escolhe(QStringLiteral("cbOrdem"), QStringLiteral("Descrição"));
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& exportacao) {
            exportacao.clica(QStringLiteral("Exportar"));
            exportacao.clica(QStringLiteral("Fechar"));
        }));
        t.clica(QStringLiteral("btnExcel"));
        QFile arquivo(Caminhos::mapeia(QStringLiteral("C:\\EXCEL.TXT")));
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        exportadas = QString::fromLatin1(arquivo.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Only products with outflow, by group then description; the names are what was read.
        EXPECT_EQ(t.itens(QStringLiteral("lbProcessamento")), (QStringList{"MARTELO", "PREGO"}));

        // The minimum-stock kind, every product: only TINTA is below its minimum.
        t.marca(QStringLiteral("chbMovimento"), false);
        t.marca(QStringLiteral("rbMinimo"), true);
        amb.dialogos.naJanela([](QDialog& janela) {
            auto& f = dynamic_cast<TformgeImpressao&>(janela);
            f.rbVideo->setChecked(true);
            f.btnImprimirClick();
            return 1;
        });
        QStringList relatorio;
        amb.dialogos.naJanela([&](QDialog&) {
            relatorio = TformRelVideo::lerArquivoRelatorio();
            return 1;
        });
        t.clica(QStringLiteral("btnImprimir"));
        const QString texto = relatorio.join(QLatin1Char('\n'));
        EXPECT_TRUE(texto.contains(QStringLiteral("SUGESTAO DE COMPRA - BASEADO NAS SAIDAS ENTRE: 01/03/2026 a 31/03/2026 (SUGESTAO PARA 2")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("TINTA D'AGUA"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("PREGO")));
        EXPECT_EQ(t.itens(QStringLiteral("lbProcessamento")), QStringList{QStringLiteral("TINTA D'AGUA")});
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Sugestão de Compra")});
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);

    // The export: the labels, then PREGO (45/30 × 60 = 90, less its 15: 75, at 0,50 = 37,50);
    // MARTELO (7/30 × 60 = 14, less 50 in stock: 0) is left out by "Somente sugestão > 0".
    ASSERT_EQ(exportadas.size(), 2) << exportadas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(exportadas.value(0).startsWith(QStringLiteral("COD.;CODIGO2;DESCRICAO;PR.VENDA;FABRICANTE;PR.CUSTO;EST.ATUAL;")))
        << exportadas.join(QLatin1Char('|')).toStdString();
    const QStringList prego2 = exportadas[1].split(QLatin1Char(';'));
    EXPECT_EQ(prego2[2], QStringLiteral("PREGO"));
    EXPECT_EQ(prego2[6], QStringLiteral("15,00"));     // EST.ATUAL
    EXPECT_EQ(prego2[11], QStringLiteral("45,00"));    // QT.SAIDA
    EXPECT_EQ(prego2[12], QStringLiteral("75"));       // SUGESTAO
    EXPECT_EQ(prego2[13], QStringLiteral("37,50"));    // TOTAL SUG
}

TEST(SugestaoCompra, FiltrosSaoValoresLigadosEAsOrdensAbrem)
{
    AmbienteSugestao amb;
    const int g = amb.grupo(QStringLiteral("D'ÁGUA"));
    const int id = amb.produto(QStringLiteral("BOIA"), 3, 0, g);
    amb.linha(QStringLiteral("3"), amb.venda, id, 4, QDate(2026, 3, 5));
    // Every order, with the sequence groups (their order columns the standard code and the reference) and without.
    for (const char* sequencia : {"NAO", "SIM"}) {
        amb.parametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ"), QLatin1String(sequencia));
        for (int ordem = 0; ordem <= int(Ordem::QuantidadeVendida); ++ordem) {
            Filtro f;
            f.inicio = QDate(2026, 3, 1);
            f.fim = QDate(2026, 3, 31);
            f.ordem = Ordem(ordem);
            f.grupo = QStringLiteral("D'ÁGUA");
            auto ds = Abre(f);
            EXPECT_EQ(ds->RecordCount(), 1) << "ordem " << ordem << ", sequência " << sequencia;
        }
    }
    amb.parametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ"), QStringLiteral("NAO"));
    // "Quantidade Vendida": the largest outflow first inside the group, whatever the codes' order.
    const int torneira = amb.produto(QStringLiteral("TORNEIRA"), 9, 0, g);
    amb.linha(QStringLiteral("3"), amb.venda, torneira, 7, QDate(2026, 3, 9));
    Filtro f;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    f.ordem = Ordem::QuantidadeVendida;
    auto ds = Abre(f);
    QStringList ordem;
    for (ds->First(); !ds->Eof(); ds->Next())
        ordem << ds->FieldByName(QStringLiteral("DESCRICAO")).AsString() + QLatin1Char('=') +
                     ds->FieldByName(QStringLiteral("MOVIMENTO")).AsString();
    EXPECT_EQ(ordem, (QStringList{QStringLiteral("TORNEIRA=7,00"), QStringLiteral("BOIA=4,00")}));
}

// Every column of a row, the period's purchases and the code with its prefix and suffix included,
// lands in its own field of the suggestion (the values are taken by position).
TEST(SugestaoCompra, CadaColunaNoSeuCampo)
{
    AmbienteSugestao amb;
    amb.parametro(QStringLiteral("ES_PREFIXO_SUFIXO"), QStringLiteral("SIM"));
    amb.parametro(QStringLiteral("ES_REF_PADRAO"), QStringLiteral("1"));
    amb.parametro(QStringLiteral("ES_COD_PADRAO"), QStringLiteral("1"));
    amb.executa(QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (1, 'REF')"));
    const int g = amb.grupo(QStringLiteral("HIDRAULICA"));
    const int id = amb.produto(QStringLiteral("REGISTRO 3/4"), 12.5, 4, g);
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET ESTOQUEMAX = 40, APLICACAO = 'AGUA FRIA' WHERE ID_MERCADORIA = ?"), {id});
    amb.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO, PREFIXO, "
                               "SUFIXO) VALUES (900, ?, 1, 'R34', 'PX', 'SF')"),
                {id});
    amb.linha(QStringLiteral("2"), amb.compra, id, 9, QDate(2026, 3, 2));
    amb.linha(QStringLiteral("3"), amb.venda, id, 6, QDate(2026, 3, 20));
    ReprocessaSaldoMercadoria(0);
    Filtro f;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    f.meses = 3;
    auto ds = Abre(f);
    ASSERT_EQ(ds->RecordCount(), 1);
    QStringList campos;
    for (int i = 0; i < ds->FieldCount(); ++i) campos << ds->Fields(i).FieldName() + QLatin1Char('=') + ds->Fields(i).AsString();
    // Sold 6 in 30 days: 18 for three months, less the 3 in stock.
    EXPECT_EQ(campos.join(QLatin1Char('|')),
              QStringLiteral("CODIGO=1|CODIGO2=PX R34 SF|DESCRICAO=REGISTRO 3/4|PRECOVENDA=25,00|FABRICANTE=|PRECOCUSTO=12,50|"
                             "SALDOGRADE=3,00|ESTOQUEMIN=4,00|ESTOQUEMAX=40,00|ENTRADA=9,00|SALDOCONSIGNADO=|MOVIMENTO=6,00|"
                             "SUGESTAO=15,00|TOTALSUG=187,50|FORNECEDOR=|GRUPO=HIDRAULICA|CODIGO_PADRAO=R34|LOCALIZACAO=|SUBGRUPO=|"
                             "SALDO=3,00|UNIDADE=|TIPO_CODIGO=1|CODGRADE=0|GRADE=UN      |SALDOVENDA=75,00|SALDOCUSTO=37,50|"
                             "SALDOGVENDA=75,00|SALDOGCUSTO=37,50|REFERENCIA=R34|PREFIXO=PX|SUFIXO=SF|APLICACAO=AGUA FRIA"));
}

// The outflow and purchases the database keeps per product and month follow the lines through
// every change that moves a line in or out of them, or from one month, product or kind to another:
// after each step they equal the lines summed anew.
TEST(SugestaoCompra, SaidasDoMesAcompanhamAsLinhas)
{
    AmbienteSugestao amb;
    const int g = amb.grupo(QStringLiteral("FERRAGENS"));
    const int prego = amb.produto(QStringLiteral("PREGO"), 0.5, 0, g);
    const int martelo = amb.produto(QStringLiteral("MARTELO"), 20, 0, g);
    const int semGrade = amb.tipoNota(QStringLiteral("ORCAMENTO"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"));
    const QDate marco(2026, 3, 10);
    const int venda = amb.movimento(QStringLiteral("3"), amb.venda);
    const int compra = amb.movimento(QStringLiteral("2"), amb.compra);
    const int cupom = amb.movimento(QStringLiteral("5"), amb.venda);
    const int acerto = amb.movimento(QStringLiteral("4"), amb.venda);
    const auto linha = [&](int movimento, int produto, double quantidade, const QDate& dia) {
        const int item = amb.item(movimento, produto, quantidade, amb.un);
        amb.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = ? WHERE ID_ITENSMOVIMENTO = ?"), {dia, item});
        return item;
    };
    const int vendida = linha(venda, prego, 30, marco);
    const int devolvida = linha(venda, prego, -5, marco.addDays(2));
    const int comprada = linha(compra, prego, 100, marco);
    linha(cupom, martelo, 2, marco.addDays(25));
    linha(acerto, martelo, 4, marco);
    const int fechada = amb.movimento(QStringLiteral("3"), amb.venda);   // closed below: it deletes its lines itself
    linha(fechada, martelo, 3, marco);
    ASSERT_EQ(amb.saidasDoMesDivergentes(), QString());
    ASSERT_DOUBLE_EQ(amb.valor(QStringLiteral("SELECT SUM(SAIDA) FROM ENS_SAIDA_MES_MOV WHERE ID_MERCADORIA = ?"), {prego}).toDouble(), 25.0);

    const std::pair<const char*, QVariantList> passos[] = {
        {"UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = 12 WHERE ID_ITENSMOVIMENTO = ?", {vendida}},
        {"UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = '2026-04-01' WHERE ID_ITENSMOVIMENTO = ?", {vendida}},   // another month
        {"UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = NULL WHERE ID_ITENSMOVIMENTO = ?", {devolvida}},
        {"UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = '2026-02-28' WHERE ID_ITENSMOVIMENTO = ?", {devolvida}},
        {"UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = NULL WHERE ID_ITENSMOVIMENTO = ?", {comprada}},
        {"UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = 40.12345 WHERE ID_ITENSMOVIMENTO = ?", {comprada}},
        {"UPDATE ENS_ITENSMOVIMENTO SET ID_MERCADORIA = ? WHERE ID_ITENSMOVIMENTO = ?", {martelo, vendida}},
        {"UPDATE ENS_ITENSMOVIMENTO SET ID_MOVIMENTO = ? WHERE ID_ITENSMOVIMENTO = ?", {compra, devolvida}},   // moved to a purchase
        {"EXECUTE PROCEDURE ENS_CONSOLIDA_SAIDA_MES", {}},
        {"UPDATE ENS_MOVIMENTO SET TIPO = '1' WHERE ID_MOVIMENTO = ?", {venda}},   // same sign, still an outflow
        {"UPDATE ENS_MOVIMENTO SET TIPO = '2' WHERE ID_MOVIMENTO = ?", {venda}},   // a sale turned into a purchase
        {"UPDATE ENS_MOVIMENTO SET TIPO = '4' WHERE ID_MOVIMENTO = ?", {compra}},  // counted in neither
        {"UPDATE ENS_MOVIMENTO SET TIPO = '3' WHERE ID_MOVIMENTO = ?", {acerto}},
        {"UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?", {cupom}},
        {"UPDATE ENS_MOVIMENTO SET STATUS = NULL WHERE ID_MOVIMENTO = ?", {cupom}},
        {"UPDATE ENS_MOVIMENTO SET CODTIPONOTA = ? WHERE ID_MOVIMENTO = ?", {semGrade, acerto}},
        {"UPDATE GER_TIPONOTA SET BAIXAGRADE = 'N' WHERE CODTIPONOTA = ?", {amb.venda}},
        {"UPDATE GER_TIPONOTA SET BAIXAGRADE = 'S' WHERE CODTIPONOTA = ?", {amb.venda}},
        {"DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?", {comprada}},
        {"DELETE FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?", {cupom}},   // its lines go with it
        {"DELETE FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?", {venda}},
        {"UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = '2026-03-10' WHERE ID_MOVIMENTO = ?", {fechada}},
        {"DELETE FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?", {fechada}},
        {"EXECUTE PROCEDURE ENS_CONSOLIDA_SAIDA_MES", {}},
    };
    for (const auto& [sql, valores] : passos) {
        amb.executa(QString::fromUtf8(sql), valores);
        EXPECT_EQ(amb.saidasDoMesDivergentes(), QString()) << sql;
    }
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SAIDA_MES_MOV")).toInt(), 0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SAIDA_MES")).toInt(), 0);   // every counted line is gone
}

// A period is read from the kept month sums and the lines of the days outside its whole months
// (added, or taken from their month's sum): for periods that start and end anywhere in a month,
// across a year, within one month or backwards, each product's outflow and purchases are those
// of the lines of the period summed anew, empty where no line counts.
TEST(SugestaoCompra, PeriodoLidoDasSomasDoMesIgualAsLinhas)
{
    AmbienteSugestao amb;
    const int g = amb.grupo(QStringLiteral("FERRAGENS"));
    const int prego = amb.produto(QStringLiteral("PREGO"), 0.5, 0, g);
    const int martelo = amb.produto(QStringLiteral("MARTELO"), 20, 0, g);
    const int serrote = amb.produto(QStringLiteral("SERROTE"), 15, 0, g);
    // Every few days from December to April, a sale of each product, a return now and then and a
    // purchase of PREGO; SERROTE's sale of the 14th of February is returned the same day.
    for (QDate d(2025, 12, 1); d <= QDate(2026, 4, 30); d = d.addDays(3)) {
        amb.linha(QStringLiteral("3"), amb.venda, prego, 1 + d.day() % 4, d);
        amb.linha(QStringLiteral("5"), amb.venda, martelo, 0.25 * (d.day() % 3), d);
        if (d.day() % 5 == 0) amb.linha(QStringLiteral("3"), amb.venda, prego, -1, d);
        if (d.day() % 7 == 0) amb.linha(QStringLiteral("2"), amb.compra, prego, 10 + d.day(), d);
    }
    amb.linha(QStringLiteral("3"), amb.venda, serrote, 2, QDate(2026, 2, 14));
    amb.linha(QStringLiteral("3"), amb.venda, serrote, -2, QDate(2026, 2, 14));
    ASSERT_EQ(amb.saidasDoMesDivergentes(), QString());

    const auto dasLinhas = [&](const QDate& de, const QDate& ate, int produto) {
        const QString sinal = QStringLiteral("(CASE WHEN I.SINALSALDO <> 0 THEN I.SINALSALDO ELSE I.SINALGRADE END)");
        QSqlQuery q(amb.banco.db());
        q.prepare(QStringLiteral("SELECT SUM(CASE WHEN M.TIPO IN ('1', '3', '5') THEN -I.QUANTIDADE * %1 END), "
                                 "SUM(CASE WHEN M.TIPO = '2' THEN I.QUANTIDADE * %1 END) "
                                 "FROM ENS_MOVIMENTO M JOIN ENS_ITENSMOVIMENTO I ON I.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                 "WHERE I.SINALGRADE <> 0 AND M.TIPO IN ('1', '2', '3', '5') AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
                                 "AND I.DTMOVIMENTO BETWEEN ? AND ? AND I.ID_MERCADORIA = ?")
                      .arg(sinal));
        q.addBindValue(de);
        q.addBindValue(ate);
        q.addBindValue(produto);
        q.exec();
        q.next();
        const auto texto = [](const QVariant& v) { return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 5); };
        return texto(q.value(0)) + QLatin1Char('/') + texto(q.value(1));
    };
    const std::pair<QDate, QDate> periodos[] = {
        {QDate(2026, 1, 1), QDate(2026, 3, 31)},     // whole months
        {QDate(2026, 1, 15), QDate(2026, 3, 10)},    // days of the first and last months read
        {QDate(2026, 1, 2), QDate(2026, 3, 30)},     // their sums less a day at each end
        {QDate(2025, 12, 20), QDate(2026, 1, 5)},    // across the year, no whole month
        {QDate(2026, 2, 5), QDate(2026, 2, 20)},     // within a month
        {QDate(2026, 2, 2), QDate(2026, 2, 27)},     // within a month, its sum less both ends
        {QDate(2026, 2, 14), QDate(2026, 2, 14)},    // one day
        {QDate(2025, 11, 1), QDate(2026, 6, 30)},    // past the lines on both sides
        {QDate(2026, 3, 31), QDate(2026, 1, 1)},     // backwards: nothing
    };
    for (const auto& [de, ate] : periodos) {
        Filtro f;
        f.inicio = de;
        f.fim = ate;
        f.somenteComMovimento = false;
        auto ds = Abre(f);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const auto texto = [&](const char* campo) {
                const Campo& c = ds->FieldByName(QLatin1String(campo));
                return c.IsNull() ? QStringLiteral("-") : QString::number(c.AsFloat(), 'f', 5);
            };
            const int produto = ds->FieldByName(QStringLiteral("CODIGO")).AsInteger();
            EXPECT_EQ(texto("MOVIMENTO") + QLatin1Char('/') + texto("ENTRADA"), dasLinhas(de, ate, produto))
                << de.toString(Qt::ISODate).toStdString() << " a " << ate.toString(Qt::ISODate).toStdString() << ", "
                << ds->FieldByName(QStringLiteral("DESCRICAO")).AsString().toStdString();
        }
    }
}

// The period's quantities are summed on a connection of their own while the products are read in
// ranges of their codes on several connections, their order read apart: every row, value and order
// is that of the reading on the program's connection alone (inside a transaction, where the lines
// it changed and did not commit count). A product with two standard codes gives a row for each,
// apart in the order of those codes; two products of the same description are a tie.
TEST(SugestaoCompra, QuantidadesLidasAoLadoIguaisAsDeUmaConexao)
{
    AmbienteSugestao amb;
    amb.parametro(QStringLiteral("ES_COD_PADRAO"), QStringLiteral("1"));
    amb.executa(QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (1, 'REF')"));
    const int ferragens = amb.grupo(QStringLiteral("FERRAGENS"));
    const int tintas = amb.grupo(QStringLiteral("TINTAS"));
    const int parafuso = amb.produto(QStringLiteral("PARAFUSO SEM VENDA"), 1, 3, ferragens);
    const int inicio = amb.produto(QStringLiteral("BROCA SO NO INICIO"), 8, 0, ferragens);
    const int devolvido = amb.produto(QStringLiteral("ALICATE DEVOLVIDO"), 15, 50, ferragens);
    const int prego = amb.produto(QStringLiteral("PREGO"), 0.5, 0, ferragens);
    const int tinta = amb.produto(QStringLiteral("TINTA"), 30, 0, tintas);
    const int outroPrego = amb.produto(QStringLiteral("PREGO"), 0.70005, 0, ferragens);   // a cost of five places
    amb.codigo(parafuso, 1, QStringLiteral("A1"));
    amb.codigo(prego, 1, QStringLiteral("M5"));
    amb.codigo(parafuso, 1, QStringLiteral("Z9"));
    amb.linha(QStringLiteral("3"), amb.venda, outroPrego, 2, QDate(2026, 3, 4));
    // Only bought (no outflow: none, not zero); sold and all of it returned (an outflow of zero).
    const int lixa = amb.produto(QStringLiteral("LIXA SO COMPRADA"), 2, 0, ferragens);
    amb.linha(QStringLiteral("2"), amb.compra, lixa, 10.5, QDate(2026, 3, 6));
    const int escova = amb.produto(QStringLiteral("ESCOVA DEVOLVIDA"), 4, 0, ferragens);
    amb.linha(QStringLiteral("3"), amb.venda, escova, 3.125, QDate(2026, 1, 22));
    amb.linha(QStringLiteral("3"), amb.venda, escova, -3.125, QDate(2026, 2, 10));
    // Period: 20/01 to 31/03, January read from its lines, February and March from the month sums.
    amb.linha(QStringLiteral("3"), amb.venda, inicio, 4, QDate(2026, 1, 25));
    amb.linha(QStringLiteral("3"), amb.venda, inicio, 9, QDate(2026, 1, 10));   // before the period
    amb.linha(QStringLiteral("2"), amb.compra, devolvido, 20, QDate(2026, 1, 21));
    amb.linha(QStringLiteral("3"), amb.venda, devolvido, 6, QDate(2026, 2, 3));
    amb.linha(QStringLiteral("3"), amb.venda, devolvido, -2, QDate(2026, 3, 9));
    amb.linha(QStringLiteral("5"), amb.venda, prego, 30, QDate(2026, 2, 14));
    amb.linha(QStringLiteral("3"), amb.venda, prego, 12, QDate(2026, 3, 30));
    amb.linha(QStringLiteral("3"), amb.venda, tinta, 5, QDate(2026, 3, 2));
    ReprocessaSaldoMercadoria(0);

    const auto linhas = [](const Filtro& f) {
        auto ds = Abre(f);
        QStringList r;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList campos;
            for (int i = 0; i < ds->FieldCount(); ++i)
                campos << ds->Fields(i).FieldName() + QLatin1Char('=') + (ds->Fields(i).IsNull() ? QStringLiteral("null") : ds->Fields(i).Value().toString());
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    };
    std::vector<Filtro> filtros;
    for (const Ordem ordem : {Ordem::Descricao, Ordem::Referencia, Ordem::QuantidadeVendida})
        for (const Tipo tipo : {Tipo::MediaVendas, Tipo::EstoqueMinimo})
            for (const bool comMovimento : {true, false})
                for (const char* grupo : {"", "FERRAGENS"}) {
                    Filtro f;
                    f.inicio = QDate(2026, 1, 20);
                    f.fim = QDate(2026, 3, 31);
                    f.ordem = ordem;
                    f.tipo = tipo;
                    f.somenteComMovimento = comMovimento;
                    f.grupo = QLatin1String(grupo);
                    filtros.push_back(f);
                }
    // Ranges of two codes, three readers.
    LeituraEmPartes::defineLargura(2);
    DataSet::defineLeitoresAdiante(3, 0);
    std::vector<QStringList> aoLado;
    for (const Filtro& f : filtros) aoLado.push_back(linhas(f));
    LeituraEmPartes::defineLargura(LeituraEmPartes::LarguraPadrao);
    DataSet::defineLeitoresAdiante(0);

    // What left: PREGO 42, TINTA 5, BROCA 4 (its sale of the 10th is outside), ALICATE 4 (6 sold, 2
    // returned; 20 bought), the ties in the codes' order.
    Filtro f = filtros.front();
    f.ordem = Ordem::QuantidadeVendida;
    f.agrupaGrupo = f.agrupaSubgrupo = false;
    QStringList saidas;
    auto ds = Abre(f);
    for (ds->First(); !ds->Eof(); ds->Next())
        saidas << ds->FieldByName(QStringLiteral("DESCRICAO")).AsString() + QLatin1Char('=') + ds->FieldByName(QStringLiteral("MOVIMENTO")).AsString() +
                      QLatin1Char('/') + ds->FieldByName(QStringLiteral("ENTRADA")).AsString();
    EXPECT_EQ(saidas, (QStringList{"PREGO=42,00/", "TINTA=5,00/", "BROCA SO NO INICIO=4,00/", "ALICATE DEVOLVIDO=4,00/20,00", "PREGO=2,00/"}));
    // The reference order with every product: the one of two codes at each of its places.
    f = filtros[8];
    ASSERT_EQ(f.ordem, Ordem::Referencia);
    f.somenteComMovimento = false;
    QStringList referencias;
    ds = Abre(f);
    for (ds->First(); !ds->Eof(); ds->Next())
        if (!ds->FieldByName(QStringLiteral("CODIGO_PADRAO")).IsNull())
            referencias << ds->FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString() + QLatin1Char('=') + ds->FieldByName(QStringLiteral("DESCRICAO")).AsString();
    EXPECT_EQ(referencias, (QStringList{"A1=PARAFUSO SEM VENDA", "M5=PREGO", "Z9=PARAFUSO SEM VENDA"}));

    Transacao t(dmSYS->SQLConn);
    for (size_t i = 0; i < filtros.size(); ++i) {
        const Filtro& g = filtros[i];
        EXPECT_EQ(linhas(g), aoLado[i]) << "ordem " << int(g.ordem) << ", tipo " << int(g.tipo) << ", com movimento " << g.somenteComMovimento
                                        << ", grupo " << g.grupo.toStdString();
    }
    // A sale not committed yet counts in the transaction that wrote it.
    amb.linha(QStringLiteral("3"), amb.venda, tinta, 1, QDate(2026, 3, 3));
    ds = Abre(f);
    ASSERT_TRUE(ds->Locate(QStringLiteral("DESCRICAO"), QStringLiteral("TINTA")));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("MOVIMENTO")).AsString(), QStringLiteral("6,00"));
}
