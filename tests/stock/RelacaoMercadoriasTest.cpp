// The product list report: the statement each choice builds (run on the real engine), and the nine
// models from the menu: page previews, the text report models and the comma-separated copy.
#include "framework/FonteDataSet.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Exportacao.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"
#include "stock/RotinasEstoque.h"
#include "stock/relatorios/RelacaoMercadorias.h"
#include "stock/relatorios/formEstoqueRelatorio.h"
#include "tests/stock/AmbienteMovimento.h"
#include "tests/support/Tela.h"

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace RelacaoMercadorias;

namespace {

struct AmbienteRelacao : AmbienteMovimento {
    AmbienteRelacao()
    {
        parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM"));
        for (int t : {1, 2, 7}) executa(QStringLiteral("INSERT INTO EST_LOCALIZACAO (CODLOCALIZACAO, NOME) VALUES (?, ?)"), {t, QStringLiteral("TIPO %1").arg(t)});
        prego = produto(QStringLiteral("PREGO"), 1, 0.5, 10, 5, {{1, "A1"}, {2, "P3"}});
        cola = produto(QStringLiteral("COLA"), 8, 4, -2, 5, {{1, "B2"}});
        lixa = produto(QStringLiteral("LIXA"), 2, 1, 0, 0, {});
        executa(QStringLiteral("UPDATE EST_MERCADORIA SET ATIVO = 0 WHERE ID_MERCADORIA = ?"), {lixa});
        ReprocessaSaldoMercadoria(0);
    }
    int un = grade(QStringLiteral("UN"));
    int compra = tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    int prego = 0, cola = 0, lixa = 0;

    int produto(const QString& nome, double venda, double custo, double saldo, double minimo, const QList<std::pair<int, const char*>>& locais)
    {
        const int id = mercadoria(nome, venda, custo);
        executa(QStringLiteral("UPDATE EST_MERCADORIA SET ESTOQUEMIM = ? WHERE ID_MERCADORIA = ?"), {minimo, id});
        linhaGrade(id, un);
        if (saldo != 0) item(movimento(QStringLiteral("2"), compra), id, saldo, un);
        for (const auto& [tipo, valor] : locais)
            executa(QStringLiteral("INSERT INTO EST_MERC_LOCALIZACAO (CODMERCLOCALIZACAO, ID_MERCADORIA, CODLOCALIZACAO, VALOR) VALUES (?, ?, ?, ?)"),
                    {sys.NovoCodigo(QStringLiteral("CODMERCLOCALIZACAO")), id, tipo, QLatin1String(valor)});
        return id;
    }
    QStringList lista(const Filtro& f)
    {
        auto ds = Abre(f);
        QStringList nomes;
        for (ds->First(); !ds->Eof(); ds->Next()) nomes << ds->FieldByName(QStringLiteral("DESCRICAO")).AsString();
        return nomes;
    }
};

} // namespace

TEST(RelacaoMercadorias, FiltrosOrdensELocalizacoes)
{
    AmbienteRelacao amb;
    struct Caso {
        const char* nome;
        std::function<void(Filtro&)> ajusta;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"padrão: ativas de estoque positivo", [](Filtro&) {}, {"PREGO"}},
        {"todas as ativas, por descrição", [](Filtro& f) { f.estoque = Estoque::Todas; }, {"COLA", "PREGO"}},
        {"ativas e inativas", [](Filtro& f) { f.estoque = Estoque::Todas; f.status = 2; }, {"COLA", "LIXA", "PREGO"}},
        {"abaixo do mínimo", [](Filtro& f) { f.estoque = Estoque::MenorQueMinimo; }, {"COLA"}},
        {"consignação ignora o filtro de estoque", [](Filtro& f) { f.modelo = Consignacao; }, {"COLA", "PREGO"}},
        {"markup aplica o filtro de estoque", [](Filtro& f) { f.modelo = ComMarkup; f.ordem = Ordem::Markup; f.agrupaGrupo = f.agrupaSubgrupo = false; },
         {"PREGO"}},
        {"diferença de saldo: só quem difere", [](Filtro& f) { f.modelo = DiferencaSaldo; }, {}},
        {"mesmo tipo: OU", [](Filtro& f) { f.estoque = Estoque::Todas; f.localizacoes = {{'a', 1, "A1"}, {'a', 1, "B2"}}; }, {"COLA", "PREGO"}},
        {"tipos diferentes: E", [](Filtro& f) { f.estoque = Estoque::Todas; f.localizacoes = {{'b', 1, "A"}, {'c', 2, "3"}}; }, {"PREGO"}},
        {"tipo acima de 6 fica de fora", [](Filtro& f) { f.estoque = Estoque::Todas; f.localizacoes = {{'a', 7, "X"}}; }, {"COLA", "PREGO"}},
        {"com apóstrofo é só texto", [](Filtro& f) { f.estoque = Estoque::Todas; f.localizacoes = {{'a', 1, "D'A"}}; f.grupo = "D'ÁGUA"; }, {}},
        {"sem localização", [](Filtro& f) { f.estoque = Estoque::Todas; f.status = 2; f.presencaLocalizacao = 2; }, {"LIXA"}},
        {"com localização", [](Filtro& f) { f.estoque = Estoque::Todas; f.status = 2; f.presencaLocalizacao = 1; }, {"COLA", "PREGO"}},
    };
    for (const Caso& c : casos) {
        Filtro f;
        c.ajusta(f);
        EXPECT_EQ(amb.lista(f), c.esperado) << c.nome;
    }
    Filtro f;
    f.ordem = Ordem::Codigo;
    EXPECT_TRUE(MontaConsulta(f, {1}, true).sql.contains(QStringLiteral(" ORDER BY GRUPO,SUBGRUPO,CODIGO_PADRAO) MER LEFT JOIN")));
    EXPECT_EQ(MontaConsulta(f, {1}, true).tituloOrdem, QStringLiteral("Ordem de Código"));
    f.ordem = Ordem::Markup;
    f.agrupaGrupo = f.agrupaSubgrupo = false;
    EXPECT_TRUE(MontaConsulta(f, {1}, false).sql.contains(QStringLiteral(" ORDER BY MARKUP_REAL) MER LEFT JOIN")));

    auto ds = Abre([] { Filtro g; g.modelo = Consignacao; return g; }());
    EXPECT_EQ(ds->FieldCount(), 50);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CODIGO2")).AsString(), QStringLiteral("00002-000"));   // COLA, with grades on
    EXPECT_EQ(ds->FieldByName(QStringLiteral("LINHA")).AsString(), QStringLiteral("_________"));
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("PV")).AsFloat(), 0);   // a negative balance adds nothing
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("SALDOTOTAL")).AsFloat(), -2);
}

// The list sums a product's grade balances and gathers its locations itself: each stock filter
// keeps the products whose balance the view's own column selects, with that balance (two grades
// summed; a product without grade rows has none and counts as zero stock) and the view's locations.
TEST(RelacaoMercadorias, SaldoDasGradesSomadoPorMercadoria)
{
    AmbienteRelacao amb;
    const int outra = amb.grade(QStringLiteral("P"));
    const int camisa = amb.mercadoria(QStringLiteral("CAMISA"), 30, 12);
    amb.linhaGrade(camisa, amb.un);
    amb.linhaGrade(camisa, outra);
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIAGRADE SET SALDO = ? WHERE ID_MERCADORIA = ? AND CODGRADE = ?"), {5, camisa, amb.un});
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIAGRADE SET SALDO = ? WHERE ID_MERCADORIA = ? AND CODGRADE = ?"), {-2, camisa, outra});
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET ESTOQUEMAX = 2, ESTOQUEMIM = 4 WHERE ID_MERCADORIA = ?"), {camisa});
    amb.mercadoria(QStringLiteral("AVULSO"), 3, 1);
    const auto linhas = [](DataSet& ds) {
        QStringList r;
        for (ds.First(); !ds.Eof(); ds.Next())
            r << ds.FieldByName(QStringLiteral("DESCRICAO")).AsString() + QLatin1Char(' ') + ds.FieldByName(QStringLiteral("SALDOGRADE")).AsString() +
                     QLatin1Char(' ') + ds.FieldByName(QStringLiteral("PV")).AsString() + QLatin1Char(' ') +
                     ds.FieldByName(QStringLiteral("DIFSALDO")).AsString() + QLatin1Char(' ') + ds.FieldByName(QStringLiteral("QTELOC")).AsString() +
                     QLatin1Char(' ') + ds.FieldByName(QStringLiteral("LOCALIZACAO1")).AsString() + QLatin1Char(' ') +
                     ds.FieldByName(QStringLiteral("LOCALIZACAO2")).AsString();
        return r;
    };
    const std::pair<Estoque, const char*> casos[] = {
        {Estoque::Positivo, "SALDOGRADE > 0"}, {Estoque::Negativo, "SALDOGRADE < 0"},
        {Estoque::Zerado, "(SALDOGRADE = 0 OR SALDOGRADE IS NULL)"}, {Estoque::MenorQueMinimo, "SALDOGRADE < ESTOQUEMIN"},
        {Estoque::MaiorQueMaximo, "SALDOGRADE > ESTOQUEMAX"}, {Estoque::Todas, "1 = 1"}};
    for (const auto& [estoque, condicao] : casos) {
        Filtro f;
        f.estoque = estoque;
        f.status = 2;
        f.agrupaGrupo = f.agrupaSubgrupo = false;
        auto obtido = Abre(f);
        DataSet esperado(amb.banco.db(), QStringLiteral("SELECT DESCRICAO, SALDOGRADE, CASE WHEN SALDOGRADE > 0 THEN SALDOGRADE * PRECOVENDA "
                                                        "ELSE 0 END AS PV, SALDO - SALDOGRADE AS DIFSALDO, (SELECT COUNT(*) FROM EST_MERC_LOCALIZACAO L "
                                                        "WHERE L.ID_MERCADORIA = CODIGO) AS QTELOC, LOCALIZACAO1, LOCALIZACAO2 FROM VW_MERCADORIA_CODIGO_PADRAO3 "
                                                        "WHERE %1 ORDER BY DESCRICAO").arg(QLatin1String(condicao)));
        esperado.Open();
        EXPECT_EQ(linhas(*obtido), linhas(esperado)) << condicao;
    }
    Filtro f;
    f.estoque = Estoque::Todas;
    f.agrupaGrupo = f.agrupaSubgrupo = false;
    EXPECT_EQ(linhas(*Abre(f)), (QStringList{"AVULSO  0,0000  0  ", "CAMISA 3,00 90,0000 -3,00 0  ", "COLA -2,00 0,0000 0,00 1 B2 ", "PREGO 10,00 10,0000 0,00 2 A1 P3"}));
    f.modelo = DiferencaSaldo;
    EXPECT_EQ(linhas(*Abre(f)), QStringList{"CAMISA 3,00 90,0000 -3,00 0  "});
}

// The list orders and filters by the view's columns, carrying through its sort only those it
// reads: for each order (by columns the list does not read too, as the grade balance), with and
// without the group heading, the same products in the view's order with the view's values.
TEST(RelacaoMercadorias, CadaOrdemComAsColunasDaVisao)
{
    AmbienteRelacao amb;
    const int tipo = amb.tipoCodigo(QStringLiteral("REFERÊNCIA"));
    amb.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(tipo));
    amb.executa(QStringLiteral("INSERT INTO EST_FABRICANTE (CODFABRICANTE, NOME) VALUES (908, 'GERDAU')"));
    const int grupos[] = {amb.grupo(QStringLiteral("FERRAGENS")), amb.grupo(QStringLiteral("ADESIVOS"))};
    const QList<int> produtos = {amb.prego, amb.cola, amb.lixa};
    for (int i = 0; i < produtos.size(); ++i) {
        amb.codigo(produtos[i], tipo, QStringLiteral("R%1").arg(9 - i), i ? QStringLiteral("PX") : QString());
        amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET ATIVO = 1, CODGRUPO = ?, CODFABRICANTE = ?, LOCALIZACAO = ?, APLICACAO = ?, "
                                   "PESO = ?, PRECOCUSTO = 2, PRECOVENDA = ? WHERE ID_MERCADORIA = ?"),
                    {grupos[i % 2], i == 1 ? QVariant(908) : QVariant(QMetaType(QMetaType::Int)), QStringLiteral("P%1").arg(3 - i),
                     QStringLiteral("USO %1").arg(i), 0.5 * i, 3 + (i * 2) % 3, produtos[i]});
    }
    const QString colunas = QStringLiteral("CODIGO, DESCRICAO, CODIGO_PADRAO, PREFIXO, GRUPO, FABRICANTE, LOCALIZACAO, APLICACAO, SALDOGRADE, "
                                           "PRECOVENDA, PRECOCUSTO, MARKUP_REAL, PESO");
    const auto linhas = [&](DataSet& ds) {
        QStringList r;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList v;
            for (const QString& c : colunas.split(QStringLiteral(", "))) v << ds.FieldByName(c).AsString();
            r << v.join(QLatin1Char('|'));
        }
        return r;
    };
    for (int ordem = 0; ordem <= int(Ordem::Markup); ++ordem)
        for (bool agrupa : {false, true}) {
            Filtro f;
            f.estoque = Estoque::Todas;
            f.ordem = Ordem(ordem);
            f.agrupaGrupo = agrupa;
            f.agrupaSubgrupo = false;
            const QString sql = MontaConsulta(f, {}, false).sql;
            const QString porOrdem = sql.mid(sql.indexOf(QStringLiteral(" ORDER BY ")));
            DataSet esperado(amb.banco.db(), QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM VW_MERCADORIA_CODIGO_PADRAO3") +
                                                 porOrdem.left(porOrdem.indexOf(QLatin1Char(')'))));
            esperado.Open();
            const QStringList obtidas = linhas(*Abre(f));
            EXPECT_EQ(obtidas.size(), 3);
            EXPECT_EQ(obtidas, linhas(esperado)) << porOrdem.left(porOrdem.indexOf(QLatin1Char(')'))).toStdString();
        }
}

// The page models read the list without the columns they do not print (supplier, typed locations,
// their count and, without the group sequence, the reference): each prints what it prints from
// the whole list, whatever the second column and the group sequence.
TEST(RelacaoMercadorias, ModelosDePaginaLeemSoOQueImprimem)
{
    AmbienteRelacao amb;
    const int tipo = amb.tipoCodigo(QStringLiteral("REFERÊNCIA"));
    amb.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(tipo));
    amb.parametro(QStringLiteral("ES_REF_PADRAO"), QString::number(tipo));
    amb.executa(QStringLiteral("INSERT INTO EST_FABRICANTE (CODFABRICANTE, NOME) VALUES (908, 'GERDAU')"));
    amb.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, DTCADASTRO) VALUES (909, 909, 'F', 'J', 'ACO LTDA', CURRENT_DATE)"));
    amb.codigo(amb.prego, tipo, QStringLiteral("PR-10"));
    amb.codigo(amb.cola, tipo, QStringLiteral("CL-20"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODFABRICANTE = 908, ID_CLIFOR = 909, LOCALIZACAO = 'PRAT 1', ESTOQUEMAX = 3, "
                               "DTREMARCACAOVENDA = CURRENT_DATE, DTREMARCACAOCUSTO = CURRENT_DATE"));
    const QRegularExpression hora(QStringLiteral("Impresso em: [^,]*"));
    const auto pagina = [&](const Filtro& f, Colunas colunas) {
        auto ds = Abre(f, colunas);
        Relatorio::Definicao d = TformEstoqueRelatorio::Layout(f, QStringLiteral("Ordem de Descrição"), false);
        d.dados = std::make_shared<FonteDataSet>(*ds);
        return QString::fromLatin1(Relatorio::textoCsv(Relatorio::diagrama(d))).replace(hora, QString());
    };
    for (bool grupoSequencia : {false, true}) {
        amb.parametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ"), grupoSequencia ? QStringLiteral("SIM") : QStringLiteral("NAO"));
        for (int modelo : {Completo, Simples, BalancoComEstoque, Reajuste, DiferencaSaldo, ComMarkup})
            for (int segunda = 0; segunda <= 2; ++segunda) {
                Filtro f;
                f.modelo = modelo;
                f.segundaColuna = segunda;
                f.estoque = modelo == Completo ? Estoque::MaiorQueMaximo : Estoque::Todas;
                f.inicio = f.fim = QDate::currentDate();
                const QString completa = pagina(f, Colunas::Todas);
                EXPECT_EQ(pagina(f, Colunas::Impressas), completa) << modelo << ' ' << segunda << ' ' << grupoSequencia;
                EXPECT_TRUE(modelo == DiferencaSaldo || modelo == Completo || completa.contains(QStringLiteral("COLA")))
                    << completa.toStdString();
            }
    }
    // The columns left out are there, with the same name, type and size, and empty: the supplier
    // always, the others where the list is read a pair of group and subgroup at a time (the
    // standard code is printed with the group sequence only). The reference's sub-select, read
    // with every column (and with the group sequence), does not change the types: the code is an
    // integer in every list.
    amb.parametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ"), QStringLiteral("NAO"));
    for (const bool porPares : {true, false}) {
        Filtro f;
        f.estoque = Estoque::Todas;
        f.agrupaSubgrupo = porPares;
        f.status = 2;
        for (const bool grupoSequencia : {false, true}) {
            std::vector<std::unique_ptr<DataSet>> inteiras;
            for (const Colunas colunas : {Colunas::Impressas, Colunas::Todas}) {
                const Consulta c = MontaConsulta(f, {1, 2, 7}, grupoSequencia, colunas);
                inteiras.push_back(std::make_unique<DataSet>(amb.banco.db(), c.sql));
                for (auto it = c.valores.cbegin(); it != c.valores.cend(); ++it) inteiras.back()->setParametro(it.key(), it.value());
                inteiras.back()->Open();
                EXPECT_EQ(inteiras.back()->FieldByName(QStringLiteral("CODIGO")).DataType(), TipoCampo::Inteiro);
            }
            ASSERT_EQ(inteiras[0]->FieldCount(), inteiras[1]->FieldCount());
            for (int i = 0; i < inteiras[0]->FieldCount(); ++i) {
                const Campo &a = inteiras[0]->Fields(i), &b = inteiras[1]->Fields(i);
                EXPECT_EQ(a.FieldName(), b.FieldName());
                EXPECT_TRUE(a.DataType() == b.DataType() && a.Size() == b.Size() && a.Scale() == b.Scale())
                    << a.FieldName().toStdString() << ' ' << grupoSequencia;
            }
        }
        auto impressas = Abre(f, Colunas::Impressas);
        auto todas = Abre(f);
        ASSERT_EQ(impressas->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("COLA"));
        ASSERT_EQ(todas->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("COLA"));
        for (const char* c : {"FORNECEDOR", "FABRICANTE", "CODIGO_PADRAO", "TIPO_CODIGO", "SALDOVENDA", "SALDOCUSTO"}) {
            EXPECT_EQ(impressas->FieldByName(QLatin1String(c)).IsNull(), porPares || qstrcmp(c, "FORNECEDOR") == 0) << c;
            EXPECT_FALSE(todas->FieldByName(QLatin1String(c)).IsNull()) << c;
        }
    }
}

// The reports' product view gives each product's names, standard code and kind as the product
// search's view does, and the kind filter follows the classification.
TEST(RelacaoMercadorias, NomesCodigoPadraoETipoComoNaBusca)
{
    AmbienteRelacao amb;
    const int tipo = amb.tipoCodigo(QStringLiteral("REFERÊNCIA"));
    amb.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(tipo));
    amb.codigo(amb.prego, tipo, QStringLiteral("PR-10"), QStringLiteral("A"), QStringLiteral("Z"));
    amb.codigo(amb.cola, amb.tipoCodigo(QStringLiteral("BARRAS")), QStringLiteral("7890001"));
    amb.executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (907, 'CX')"));
    amb.executa(QStringLiteral("INSERT INTO EST_FABRICANTE (CODFABRICANTE, NOME) VALUES (908, 'GERDAU')"));
    amb.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, DTCADASTRO) "
                               "VALUES (909, 909, 'F', 'J', 'ACO LTDA', CURRENT_DATE)"));
    amb.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, TIPO) VALUES (903, 'USO', 'C')"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = ?, CODSUBGRUPO = ?, CODUNIDADE = 907, CODFABRICANTE = 908, "
                               "ID_CLIFOR = 909 WHERE ID_MERCADORIA = ?"),
                {amb.grupo(QStringLiteral("FERRAGENS")), amb.subgrupo(QStringLiteral("PREGOS")), amb.prego});
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 903 WHERE ID_MERCADORIA = ?"), {amb.cola});

    const QString colunas = QStringLiteral("CODIGO || '|' || COALESCE(GRUPO, '-') || '|' || COALESCE(SUBGRUPO, '-') || '|' || "
                                           "COALESCE(UNIDADE, '-') || '|' || COALESCE(FABRICANTE, '-') || '|' || COALESCE(FORNECEDOR, '-') "
                                           "|| '|' || COALESCE(CODIGO_PADRAO, '-') || '|' || COALESCE(PREFIXO, '-') || '|' || "
                                           "COALESCE(SUFIXO, '-') || '|' || COALESCE(CLASSIFICACAO, '-') || '|' || SALDOGRADE");
    const auto linhas = [&](const QString& visao) {
        QSqlQuery q(amb.banco.db());
        q.exec(QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM ") + visao + QStringLiteral(" ORDER BY CODIGO"));
        QStringList r;
        while (q.next()) r << q.value(0).toString();
        return r;
    };
    const QStringList relatorio = linhas(QStringLiteral("VW_MERCADORIA_CODIGO_PADRAO3"));
    ASSERT_EQ(relatorio.size(), 3);
    EXPECT_EQ(relatorio, linhas(QStringLiteral("VW_MERCADORIA_CODIGO_PADRAO")));
    EXPECT_TRUE(relatorio[0].startsWith(QString::number(amb.prego) + QStringLiteral("|FERRAGENS|PREGOS|CX|GERDAU|ACO LTDA|PR-10|A|Z|-|")))
        << relatorio[0].toStdString();
    EXPECT_TRUE(relatorio[1].contains(QStringLiteral("|-|-|-|C|"))) << relatorio[1].toStdString();   // COLA: no code of the type

    Filtro f;
    f.estoque = Estoque::Todas;
    f.status = 2;
    EXPECT_EQ(amb.lista(f), QStringList({QStringLiteral("LIXA"), QStringLiteral("PREGO")}));   // for resale
    f.tipoProduto = 1;
    EXPECT_EQ(amb.lista(f), QStringList({QStringLiteral("COLA")}));
    // A standard type that is not a number: no product has a standard code, none is lost.
    amb.parametro(QStringLiteral("ES_COD_PADRAO"), QStringLiteral("X"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM VW_MERCADORIA_CODIGO_PADRAO3 WHERE CODIGO_PADRAO IS NULL")).toInt(), 3);
}

TEST(RelacaoMercadorias, OsNoveModelosDoMenu)
{
    AmbienteRelacao amb;
    SaidaGravada saida;
    PrincipalTeste principal(amb);
    QStringList janelas;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("cbEstoque"), QStringLiteral("Todas as Mercadorias"));
        for (int modelo = 0; modelo <= 8; ++modelo) {
            t.widget<QComboBox>(QStringLiteral("cbModelo"))->setCurrentIndex(modelo);
            if (modelo == Consignacao) t.escolhe(QStringLiteral("cbEstoque"), QStringLiteral("Todas as Mercadorias"));
            if (modelo == BalancoSemEstoque || modelo == Consignacao || modelo == SoConsignado)
                amb.dialogos.naJanela([&](QDialog& j) {
                    janelas << j.objectName();
                    return 0;
                });
            t.clica(QStringLiteral("BtnImprimir"));
        }
        t.clica(QStringLiteral("BtnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Relação das Mercadorias")});
    EXPECT_EQ(janelas, (QStringList{"formgeImpressao", "formgeImpressao", "formgeImpressao"}));
    ASSERT_EQ(saida.previas.size(), 6u);   // models 0, 1, 2, 4, 7 and 8
    const QString completo = QString::fromLatin1(Relatorio::textoCsv(saida.previas[0]));
    EXPECT_TRUE(completo.contains(QStringLiteral("Relatório das Mercadorias - Ordem de Descrição"))) << completo.toStdString();
    EXPECT_TRUE(completo.contains(QStringLiteral("Pr.Custo,Tot.Custo"))) << completo.toStdString();
    // Only the positive balance counts in the totals (COLA's -2 adds nothing).
    EXPECT_TRUE(completo.contains(QStringLiteral("QT.ESTOQUE:,\"10,00\",ESTOQUE GERAL P.VENDA:,\"10,00\",TOTAL ESTOQUE P.CUSTO:,\"5,00\"")))
        << completo.toStdString();
    const QString balanco = QString::fromLatin1(Relatorio::textoCsv(saida.previas[2]));
    EXPECT_TRUE(balanco.contains(QStringLiteral("Localização")) && balanco.contains(QStringLiteral("_________"))) << balanco.toStdString();
    EXPECT_FALSE(balanco.contains(QStringLiteral("Pr.Venda")));
    QFile copia(Caminhos::mapeia(QStringLiteral("C:\\RelMercadorias.xls")));
    EXPECT_TRUE(copia.exists());
}

// The comma-separated copy holds the report as it was previewed, and the "Excel" run, which lays it
// out only for the copy (a page at a time), writes the same copy.
TEST(RelacaoMercadorias, CopiaSeparadaPorVirgulasIgualAoRelatorio)
{
    AmbienteRelacao amb;
    for (int i = 0; i < 120; ++i) amb.produto(QStringLiteral("ITEM, %1").arg(i), 1 + i, 0.5 + i, i % 5 - 1, 0, {});
    ReprocessaSaldoMercadoria(0);
    SaidaGravada saida;
    PrincipalTeste principal(amb);
    const QString caminho = Caminhos::mapeia(QStringLiteral("C:\\RelMercadorias.xls"));
    const auto copia = [&] {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray daPrevia, doExcel;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("cbEstoque"), QStringLiteral("Todas as Mercadorias"));
        t.clica(QStringLiteral("BtnImprimir"));
        daPrevia = copia();
        QFile::remove(caminho);
        amb.dialogos.naJanela([](QDialog&) { return 0; });   // the column choice of the spreadsheet export
        t.clica(QStringLiteral("btnExcel"));
        doExcel = copia();
        t.clica(QStringLiteral("BtnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Relação das Mercadorias")});
    ASSERT_EQ(saida.previas.size(), 1u);
    ASSERT_GT(saida.previas[0].quantidade(), 2);
    EXPECT_EQ(daPrevia, Relatorio::textoCsv(saida.previas[0]));
    // the printing time is the only difference the two runs may show
    const QRegularExpression hora(QStringLiteral("Impresso em: [^,]*"));
    EXPECT_EQ(QString::fromLatin1(doExcel).replace(hora, QString()), QString::fromLatin1(daPrevia).replace(hora, QString()));
}

// Split by grade: one line per product and grade with that grade's balance and name under "Grade",
// the code carrying the grade; a colour narrows the lines to its grades. The markup model lists
// products, not grades, so the box is disabled there.
TEST(RelacaoMercadorias, SeparadaPorGradeComCorETamanho)
{
    AmbienteRelacao amb;
    auto cadastro = [&](const QString& tabela, const QString& chave, const QString& nome) {
        const int id = int(amb.valor(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(chave, tabela)).toInt());
        amb.executa(QStringLiteral("INSERT INTO %1 (%2, NOME) VALUES (?, ?)").arg(tabela, chave), {id, nome});
        return id;
    };
    const int azul = cadastro(QStringLiteral("EST_COR"), QStringLiteral("CODCOR"), QStringLiteral("AZUL"));
    const int verde = cadastro(QStringLiteral("EST_COR"), QStringLiteral("CODCOR"), QStringLiteral("VERDE"));
    const int p = cadastro(QStringLiteral("EST_TAMANHO"), QStringLiteral("CODTAMANHO"), QStringLiteral("P"));
    const int g = cadastro(QStringLiteral("EST_TAMANHO"), QStringLiteral("CODTAMANHO"), QStringLiteral("G"));
    auto gradeDe = [&](const QString& nome, int cor, int tamanho) {
        const int id = amb.grade(nome);
        amb.executa(QStringLiteral("UPDATE EST_GRADE SET CODCOR = ?, CODTAMANHO = ? WHERE CODGRADE = ?"), {cor, tamanho, id});
        return id;
    };
    const int azulP = gradeDe(QStringLiteral("AZ-P"), azul, p);
    const int verdeG = gradeDe(QStringLiteral("VD-G"), verde, g);
    const int camisa = amb.mercadoria(QStringLiteral("CAMISA"), 30, 12);
    amb.linhaGrade(camisa, azulP);
    amb.linhaGrade(camisa, verdeG);
    const int entrada = amb.movimento(QStringLiteral("2"), amb.compra);
    amb.item(entrada, camisa, 3, azulP);
    amb.item(entrada, camisa, 4, verdeG);
    ReprocessaSaldoMercadoria(0);

    Filtro f;
    f.porGrade = true;
    f.agrupaGrupo = f.agrupaSubgrupo = false;
    auto ds = Abre(f);
    // typed from the grade view, not from the reference's sub-select before the FROM
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CODIGO")).DataType(), TipoCampo::Inteiro);
    QStringList linhas;
    for (ds->First(); !ds->Eof(); ds->Next())
        linhas << ds->FieldByName(QStringLiteral("CODIGO2")).AsString() + QLatin1Char(' ') + ds->FieldByName(QStringLiteral("GRADE")).AsString() +
                      QLatin1Char(' ') + QString::number(ds->FieldByName(QStringLiteral("SALDOGRADE")).AsFloat()) + QLatin1Char(' ') +
                      QString::number(ds->FieldByName(QStringLiteral("SALDOGVENDA")).AsFloat());
    const QString cod = QString::number(camisa).rightJustified(5, QLatin1Char('0'));
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("%1-%2 AZ-P 3 90").arg(cod).arg(azulP, 3, 10, QLatin1Char('0')),
                                   QStringLiteral("%1-%2 VD-G 4 120").arg(cod).arg(verdeG, 3, 10, QLatin1Char('0')),
                                   QStringLiteral("%1-%2 UN 10 10").arg(QString::number(amb.prego).rightJustified(5, QLatin1Char('0')))
                                       .arg(amb.un, 3, 10, QLatin1Char('0'))}));
    f.tamanho = g;
    EXPECT_EQ(Abre(f)->RecordCount(), 1);

    SaidaGravada saida;
    PrincipalTeste principal(amb);
    bool habilitadaNoMarkup = true;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_TRUE(t.habilitado(QStringLiteral("chbGrade")));
        t.marca(QStringLiteral("chbGrade"), true);
        t.escolhe(QStringLiteral("dblCor"), QStringLiteral("AZUL"));
        t.clica(QStringLiteral("BtnImprimir"));
        t.foca(QStringLiteral("cbModelo"));
        t.escolhe(QStringLiteral("cbModelo"), QStringLiteral("Relatório com Markup"));
        t.foca(QStringLiteral("cbOrdem"));
        habilitadaNoMarkup = t.habilitado(QStringLiteral("chbGrade"));
        t.clica(QStringLiteral("BtnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Relação das Mercadorias")});
    EXPECT_FALSE(habilitadaNoMarkup);
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString texto = QString::fromLatin1(Relatorio::textoCsv(saida.previas[0]));
    EXPECT_TRUE(texto.contains(QStringLiteral("Grade,Estoque"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CAMISA,AZ-P,\"3,00\""))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("VD-G")) || texto.contains(QStringLiteral("PREGO"))) << texto.toStdString();
}

// Grouped by group and subgroup in description order the list is read a pair of names at a time,
// and lists what the whole list's statement lists, in its order: the names as the engine sorts
// them (not their codes' order), a name repeated under several codes (also with a trailing blank)
// read as one, no group, a group without a name and a code without a register together first,
// descriptions differing only in accents and case as the engine orders them, the same description
// in code order; with filters too.
TEST(RelacaoMercadorias, AgrupadaPorGrupoESubgrupoNaOrdemDoBanco)
{
    AmbienteRelacao amb;
    amb.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (777, NULL)"));
    const int grupos[] = {amb.grupo(QStringLiteral("FERRAGENS")), amb.grupo(QStringLiteral("ADESIVOS")), amb.grupo(QStringLiteral("ferragens")),
                          amb.grupo(QStringLiteral("FERRAGENS ")), amb.grupo(QStringLiteral("ÁGUA")), 0, 999, 777};
    const int subgrupos[] = {amb.subgrupo(QStringLiteral("PARAFUSOS")), amb.subgrupo(QStringLiteral("COLAS")), amb.subgrupo(QStringLiteral("PARAFUSOS ")),
                             amb.subgrupo(QStringLiteral("Ácido")), 0, 888};
    // Every group with every subgroup; the same descriptions under each group (twice under each).
    const char* const nomes[] = {"JOAO", "joão", "JOÃO", "Álcool", "ALCOOL", "arruela", "ARRUELA", "JOAO"};
    for (int i = 0; i < 8 * 48; ++i) {
        const int bloco = i / 8;
        const int id = amb.mercadoria(QStringLiteral("%1 %2").arg(QString::fromUtf8(nomes[i % 8])).arg(bloco / 8), 1 + i % 7, 1, grupos[bloco % 8],
                                      subgrupos[bloco / 8]);
        amb.linhaGrade(id, amb.un);
        amb.executa(QStringLiteral("UPDATE EST_MERCADORIAGRADE SET SALDO = ? WHERE ID_MERCADORIA = ?"), {i % 5 - 2, id});
    }
    const auto linhas = [](DataSet& ds) {
        QStringList r;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList v;
            for (const char* c : {"CODIGO", "DESCRICAO", "GRUPO", "SUBGRUPO", "SALDOGRADE", "PRECOVENDA"})
                v << ds.FieldByName(QLatin1String(c)).AsString();
            r << v.join(QLatin1Char('|'));
        }
        return r;
    };
    const std::function<void(Filtro&)> filtros[] = {
        [](Filtro&) {}, [](Filtro& f) { f.estoque = Estoque::Positivo; }, [](Filtro& f) { f.grupo = QStringLiteral("FERRAGENS"); }};
    for (const auto& ajusta : filtros)
        for (const Colunas colunas : {Colunas::Todas, Colunas::Impressas}) {
            Filtro f;
            f.estoque = Estoque::Todas;
            f.status = 2;
            ajusta(f);
            const Consulta c = MontaConsulta(f, {}, false, colunas);
            ASSERT_TRUE(c.porGrupos);
            DataSet inteira(amb.banco.db(), c.sql);
            for (auto it = c.valores.cbegin(); it != c.valores.cend(); ++it) inteira.setParametro(it.key(), it.value());
            inteira.Open();
            const QStringList esperadas = linhas(inteira);
            EXPECT_GT(esperadas.size(), 50);
            EXPECT_EQ(linhas(*Abre(f, colunas)), esperadas);
        }
}

// The pairs of group and subgroup codes found by skipping through the index are the ones SELECT
// DISTINCT reads from every product, in its order: products without group, without subgroup or
// without both, the extreme codes (the look-ups start from a code plus one, or from the least
// code past none), a deleted product still in the index, and 1,200 pairs.
TEST(RelacaoMercadorias, ParesDeGrupoESubgrupoComoODistinct)
{
    AmbienteEstoque amb;
    using Codigo = std::optional<int>;
    const Codigo nenhum, menor = std::numeric_limits<int>::min(), maior = std::numeric_limits<int>::max();
    std::vector<std::pair<Codigo, Codigo>> muitos;
    for (int g = 0; g < 40; ++g)
        for (int s = 0; s < 30; ++s) muitos.push_back({g == 0 ? nenhum : Codigo(g * 3), s == 0 ? nenhum : Codigo(s * 7 - 100)});
    const std::vector<std::pair<Codigo, Codigo>> casos[] = {
        {},
        {{nenhum, nenhum}},
        {{5, 7}, {nenhum, 5}, {5, nenhum}, {nenhum, nenhum}, {5, 5}, {5, 7}, {7, nenhum}, {nenhum, 5}, {5, nenhum}},
        {{menor, maior}, {maior, maior}, {menor, menor}, {maior, nenhum}, {-1, 0}, {0, -1}, {menor, nenhum}, {nenhum, maior}, {nenhum, menor}},
        {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 1}},
        muitos,
    };
    const auto texto = [](const QVariant& a, const QVariant& b) {
        return (a.isNull() ? QStringLiteral("-") : a.toString()) + QLatin1Char('|') + (b.isNull() ? QStringLiteral("-") : b.toString());
    };
    int id = 0;
    for (const auto& produtos : casos) {
        amb.executa(QStringLiteral("DELETE FROM EST_MERCADORIA"));
        const auto insere = [&](const Codigo& g, const Codigo& s) {
            const auto valor = [](const Codigo& c) { return c ? QVariant(*c) : QVariant(QMetaType(QMetaType::Int)); };
            amb.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODGRUPO, CODSUBGRUPO) VALUES (?, 'P', ?, ?)"),
                        {++id, valor(g), valor(s)});
        };
        for (const auto& [g, s] : produtos) insere(g, s);
        // a deleted product's entry is still in the index: it must not give a pair
        insere(999, 999);
        amb.executa(QStringLiteral("DELETE FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id});
        QStringList esperados, achados;
        QSqlQuery q(amb.banco.db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT DISTINCT CODGRUPO, CODSUBGRUPO FROM EST_MERCADORIA")));
        while (q.next()) esperados << texto(q.value(0), q.value(1));
        for (const auto& [g, s] : ParesGrupoSubgrupo()) achados << texto(g, s);
        EXPECT_EQ(achados, esperados) << produtos.size() << " produtos";
    }
}

// The list's runs of groups: the names grouped by, joined by "|" (a name that is not there, or a
// level not grouped by, as empty), each row's written where the row before's was.
TEST(RelacaoMercadorias, ChaveDosGruposPelosNomesDeGrupoESubgrupo)
{
    AmbienteRelacao amb;
    auto linhas = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("GRUPO"), QStringLiteral("SUBGRUPO")});
    struct Caso {
        QVariant grupo, subgrupo;
        const char* porAmbos;
        const char* soPorGrupo;
        const char* soPorSubgrupo;
    };
    const Caso casos[] = {
        {QStringLiteral("FERRAGENS"), QStringLiteral("PARAFUSOS"), "FERRAGENS|PARAFUSOS", "FERRAGENS|", "|PARAFUSOS"},
        {QVariant(), QStringLiteral("COLAS"), "|COLAS", "|", "|COLAS"},
        {QStringLiteral("ÁGUA"), QVariant(), "ÁGUA|", "ÁGUA|", "|"},
        {QStringLiteral("A|B"), QStringLiteral("C"), "A|B|C", "A|B|", "|C"},
    };
    for (const Caso& c : casos) linhas->acrescenta({c.grupo, c.subgrupo});
    for (const auto& [grupo, subgrupo] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, true}}) {
        Filtro f;
        f.agrupaGrupo = grupo;
        f.agrupaSubgrupo = subgrupo;
        const Relatorio::Definicao d = TformEstoqueRelatorio::Layout(f, QStringLiteral("Ordem de Descrição"), false);
        ASSERT_EQ(d.grupos.size(), 1u);
        ASSERT_TRUE(d.grupos.front().chaveTexto);
        QString chave(40, QLatin1Char('x'));   // room for any of them
        for (int i = 0; i < linhas->linhas(); ++i) {
            Relatorio::Contexto c;
            c.fonte = linhas.get();
            c.linha = i;
            d.grupos.front().chaveTexto(c, chave);
            const Caso& caso = casos[i];
            EXPECT_EQ(chave, QString::fromUtf8(grupo && subgrupo ? caso.porAmbos : grupo ? caso.soPorGrupo : caso.soPorSubgrupo)) << grupo << subgrupo << i;
        }
    }
}

// The balances' values the list makes from each row (sale and cost values, suggestions, the
// difference) and the unit's name are what the database's expressions and view give, to the last place and nulls included,
// whatever the way the list is read (whole, forward on one and on three readers), the columns
// asked for, one statement or a pair of group and subgroup at a time, or split by grade; a value
// the database's integer cannot hold refuses the list as the database refuses it.
TEST(RelacaoMercadorias, ValoresFeitosNaLeituraComoOsDoBanco)
{
    AmbienteRelacao amb;
    const int gradesDoCaso[] = {amb.un, amb.grade(QStringLiteral("P"))};
    const int grupos[] = {amb.grupo(QStringLiteral("FERRAGENS")), amb.grupo(QStringLiteral("ADESIVOS"))};
    // Units: a name with a trailing blank, none, and a code not registered.
    amb.executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (91, 'CX ')"));
    amb.executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (92, NULL)"));
    // Grade balances (none: no grade row), sale and cost prices, minimum, maximum, stock balance, unit.
    struct Caso {
        const char* grades[2];
        const char *venda, *custo, *minimo, *maximo, *saldo;
        int unidade;
    };
    const Caso casos[] = {
        {{nullptr, nullptr}, "10.00", "5.5", "3", nullptr, "2", 91},
        {{"0", nullptr}, "0", "0", "0", "0", "0", 92},
        {{"-2.50", nullptr}, "10.10", "3.12345678", "1", "0", "-1", 93},
        {{"4.25", "1.30"}, nullptr, nullptr, nullptr, "2", nullptr, 0},
        {{"7", nullptr}, "-3", "0.01000001", "10", "7", "7.01", 91},
        // the grade balance times the cost one short of the end of the database's integer
        // (the view's markup divides the sale price by the cost at ten places: kept within its integer too)
        {{"6000.00", "4000.00"}, "0.50", "92233.72036854", "-1", "9999.99", "10000.00", 0},
    };
    const auto texto = [](const char* t) { return t ? QVariant(QString::fromLatin1(t)) : QVariant(QMetaType::fromType<QString>()); };
    int grande = 0;
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const Caso& c = casos[i];
        const int id = amb.mercadoria(QStringLiteral("CASO %1").arg(i), 1, 1, grupos[i % 2]);
        for (int g = 0; g < 2; ++g)
            if (c.grades[g]) {
                amb.linhaGrade(id, gradesDoCaso[g]);
                amb.executa(QStringLiteral("UPDATE EST_MERCADORIAGRADE SET SALDO = ? WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                            {texto(c.grades[g]), id, gradesDoCaso[g]});
            }
        amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET PRECOVENDA = ?, PRECOCUSTO = ?, ESTOQUEMIM = ?, ESTOQUEMAX = ?, SALDO = ?, "
                                   "CODUNIDADE = ? WHERE ID_MERCADORIA = ?"),
                    {texto(c.venda), texto(c.custo), texto(c.minimo), texto(c.maximo), texto(c.saldo),
                     c.unidade ? QVariant(c.unidade) : QVariant(QMetaType::fromType<int>()), id});
        grande = id;
    }
    // Codes of six and seven digits (whole, not cut to five), one under a grade of four (not cut to three).
    amb.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (1234, 'GG', 'S')"));
    for (const int codigo : {123456, 1234567}) {
        amb.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODGRUPO, ATIVO) VALUES (?, ?, ?, 1)"),
                    {codigo, QStringLiteral("CODIGO %1").arg(codigo), grupos[1]});
        amb.linhaGrade(codigo, codigo == 123456 ? 1234 : amb.un, 1);
    }
    const QStringList colunas = {QStringLiteral("SALDOGRADE"), QStringLiteral("CODIGO2"), QStringLiteral("CODIGO_PADRAO2"), QStringLiteral("SALDOGVENDA"), QStringLiteral("SALDOGCUSTO"), QStringLiteral("SUGESTAO"), QStringLiteral("SUGESTAO2"),
                                 QStringLiteral("PV"), QStringLiteral("PC"), QStringLiteral("SALDO2"), QStringLiteral("DIFSALDO"),
                                 QStringLiteral("SALDOVENDA"), QStringLiteral("SALDOCUSTO"), QStringLiteral("UNIDADE")};
    // The expressions as the database computed them, over a product's balance summed from its
    // grades or (split by grade) each grade's own.
    const auto doBanco = [&](bool porGrade) {
        const QString sg = porGrade ? QStringLiteral("MER.SALDOGRADE") : QStringLiteral("SG.SOMA");
        QString sql = QStringLiteral(
            "SELECT MER.CODIGO, %1 AS CODGRADE, MER.UNIDADE, %SG% AS SALDOGRADE, CAST(%3 || %2 AS VARCHAR(35)) AS CODIGO2, "
            "CAST(%3 AS VARCHAR(50)) AS CODIGO_PADRAO2, "
            "CASE WHEN %SG% > 0 AND MER.PRECOVENDA > 0 THEN %SG% * MER.PRECOVENDA ELSE 0 END AS SALDOGVENDA, "
            "CASE WHEN %SG% > 0 AND MER.PRECOCUSTO > 0 THEN %SG% * MER.PRECOCUSTO ELSE 0 END AS SALDOGCUSTO, "
            "MER.ESTOQUEMIN - %SG% AS SUGESTAO, CASE WHEN %SG% > MER.ESTOQUEMAX THEN MER.ESTOQUEMAX - %SG% END AS SUGESTAO2, "
            "CASE WHEN %SG% > 0 THEN %SG% * MER.PRECOVENDA ELSE 0 END AS PV, CASE WHEN %SG% > 0 THEN %SG% * MER.PRECOCUSTO ELSE 0 END AS PC, "
            "CASE WHEN %SG% > 0 THEN %SG% ELSE 0 END AS SALDO2, MER.SALDO - %SG% AS DIFSALDO, "
            "CASE WHEN MER.SALDO > 0 AND MER.PRECOVENDA > 0 THEN MER.SALDO * MER.PRECOVENDA ELSE 0 END AS SALDOVENDA, "
            "CASE WHEN MER.SALDO > 0 AND MER.PRECOCUSTO > 0 THEN MER.SALDO * MER.PRECOCUSTO ELSE 0 END AS SALDOCUSTO ")
                          .arg(porGrade ? QStringLiteral("MER.CODGRADE") : QStringLiteral("0"),
                               porGrade ? QStringLiteral("'-' || ") + CodigoComZerosSql(QStringLiteral("MER.CODGRADE"), 3) : QStringLiteral("'-000'"),
                               CodigoComZerosSql(QStringLiteral("MER.CODIGO"), 5));
        sql += porGrade ? QStringLiteral("FROM VW_MERCADORIA_GRADE MER")
                        : QStringLiteral("FROM VW_MERCADORIA_CODIGO_PADRAO3 MER LEFT JOIN (SELECT MG.ID_MERCADORIA, SUM(MG.SALDO) AS SOMA "
                                         "FROM EST_MERCADORIAGRADE MG GROUP BY MG.ID_MERCADORIA) SG ON SG.ID_MERCADORIA = MER.CODIGO");
        return std::make_unique<DataSet>(amb.banco.db(), sql.replace(QStringLiteral("%SG%"), sg));
    };
    // Each row's values by product (and grade), with their types; the stock balance's values only
    // where they are read.
    const auto descreve = [](const QVariant& v) {
        if (!v.isValid()) return QStringLiteral("nulo");
        if (v.typeId() == qMetaTypeId<Currency>()) return QStringLiteral("Currency ") + QString::number(v.value<Currency>().raw());
        if (v.typeId() == QMetaType::QString) return QStringLiteral("QString '") + v.toString() + QLatin1Char('\'');
        return QString::fromLatin1(v.typeName()) + QLatin1Char(' ') + QString::number(v.toDouble(), 'g', 17);
    };
    using Linhas = std::map<QString, QString>;
    const auto guarda = [&](Linhas& r, DataSet& ds, const QVector<QVariant>* v, bool doEstoque) {
        const auto valor = [&](const QString& c) { return v ? (*v)[ds.FieldByName(c).Index()] : ds.FieldByName(c).Value(); };
        QStringList x;
        for (const QString& c : colunas)
            if (doEstoque || (c != QStringLiteral("SALDOVENDA") && c != QStringLiteral("SALDOCUSTO"))) x << c + QLatin1Char('=') + descreve(valor(c));
        r[valor(QStringLiteral("CODIGO")).toString() + QLatin1Char('/') + valor(QStringLiteral("CODGRADE")).toString()] = x.join(QLatin1Char(' '));
    };
    const auto esperadas = [&](bool porGrade, bool doEstoque) {
        auto ds = doBanco(porGrade);
        ds->Open();
        Linhas r;
        for (ds->First(); !ds->Eof(); ds->Next()) guarda(r, *ds, nullptr, doEstoque);
        return r;
    };
    const auto lidas = [&](const Filtro& f, Colunas c, bool doEstoque, int leitores) {
        auto ds = Abre(f, c);
        Linhas r;
        if (leitores == 0) {
            for (ds->First(); !ds->Eof(); ds->Next()) guarda(r, *ds, nullptr, doEstoque);
            return r;
        }
        DataSet::defineLeitoresAdiante(leitores, 0);
        ds->Close();
        ds->setPacketRecords(1);
        ds->Open();
        guarda(r, *ds, nullptr, doEstoque);
        QVector<QVariant> v;
        while (ds->leAdiante(v)) guarda(r, *ds, &v, doEstoque);
        DataSet::defineLeitoresAdiante(0);
        return r;
    };
    for (const bool porGrade : {false, true})
        for (const bool porPares : {true, false})
            for (const Colunas c : {Colunas::Todas, Colunas::Impressas}) {
                if (porGrade && !porPares) continue;
                Filtro f;
                f.estoque = Estoque::Todas;
                f.status = 2;
                f.porGrade = porGrade;
                f.agrupaSubgrupo = porPares;
                f.segundaColuna = 2;
                const bool doEstoque = c == Colunas::Todas || !porPares || porGrade;
                const Linhas banco = esperadas(porGrade, doEstoque);
                ASSERT_EQ(banco.size(), porGrade ? 12u : 11u);
                const QString seis = banco.at(porGrade ? QStringLiteral("123456/1234") : QStringLiteral("123456/0"));
                EXPECT_TRUE(seis.contains(porGrade ? QStringLiteral("CODIGO2=QString '123456-1234'") : QStringLiteral("CODIGO2=QString '123456-000'")) &&
                            seis.contains(QStringLiteral("CODIGO_PADRAO2=QString '123456'")))
                    << seis.toStdString();
                for (const int leitores : {0, 1, 3})
                    EXPECT_EQ(lidas(f, c, doEstoque, leitores), banco) << porGrade << porPares << int(c) << ' ' << leitores;
            }
    // The columns keep the types of the database's expressions (the unit's, of the view's column:
    // the list of printed columns takes its types from the view, as the statement above does).
    {
        auto banco = doBanco(false);
        banco->Open();
        Filtro f;
        f.estoque = Estoque::Todas;
        f.segundaColuna = 2;
        auto lista = Abre(f, Colunas::Impressas);
        for (const QString& c : colunas) {
            const Campo &a = banco->FieldByName(c), &b = lista->FieldByName(c);
            EXPECT_TRUE(a.DataType() == b.DataType() && a.Size() == b.Size() && a.Scale() == b.Scale()) << c.toStdString();
        }
    }
    // Not working with grades, the code is the product's alone.
    amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("NAO"));
    {
        std::map<qint64, QString> banco, lidos;
        DataSet b(amb.banco.db(), QStringLiteral("SELECT ID_MERCADORIA, CAST(%1 AS VARCHAR(35)) FROM EST_MERCADORIA")
                                      .arg(CodigoComZerosSql(QStringLiteral("ID_MERCADORIA"), 5)));
        b.Open();
        for (b.First(); !b.Eof(); b.Next()) banco[b.Fields(0).AsInteger()] = b.Fields(1).AsString();
        Filtro f;
        f.estoque = Estoque::Todas;
        f.status = 2;
        auto lista = Abre(f);
        for (lista->First(); !lista->Eof(); lista->Next())
            lidos[lista->FieldByName(QStringLiteral("CODIGO")).AsInteger()] = lista->FieldByName(QStringLiteral("CODIGO2")).AsString();
        EXPECT_EQ(lidos, banco);
        EXPECT_EQ(lidos[1234567], QStringLiteral("1234567"));
    }
    amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM"));
    // A cent more on a grade and the cost value no longer fits: refused, as by the database.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIAGRADE SET SALDO = 6000.01 WHERE ID_MERCADORIA = ? AND CODGRADE = ?"), {grande, amb.un});
    QString recusa;
    try {
        auto banco = doBanco(false);
        banco->setPacketRecords(0);
        banco->Open();
    } catch (const ErroBanco& e) {
        recusa = e.mensagem();
    }
    ASSERT_TRUE(recusa.contains(QStringLiteral("Integer overflow"))) << recusa.toStdString();
    for (const int leitores : {0, 3}) {
        Filtro f;
        f.estoque = Estoque::Todas;
        f.status = 2;
        try {
            lidas(f, Colunas::Todas, true, leitores);
            ADD_FAILURE() << "lida com " << leitores << " leitores";
        } catch (const ErroBanco& e) {
            EXPECT_EQ(e.mensagem(), recusa);
        }
        DataSet::defineLeitoresAdiante(0);
    }
}
