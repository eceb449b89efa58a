// The service commission report over a seeded month: services, parts and both, orders only or with
// sale notes, the employee and payment-condition filters, the manager's share, the order's own
// service value when its lines paid nothing; and the windows from their three menus (the goods
// notes' "Comissão" by default, the listing without commission).
#include "platform/report/Diagramacao.h"
#include "platform/report/Exportacao.h"
#include "platform/report/SaidaGravada.h"
#include "sales/reports/ComissaoServicos.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

using FiltroComissaoOS = ComissaoServicos::Filtro;
using ModeloComissaoOS = ComissaoServicos::Modelo;

struct ComissaoOSMes : ::testing::Test {
    MesVendas m;
    int os = 0, os1 = 0, os2 = 0, os3 = 0, nota = 0, carlos = 0;

    void servico(int idMovimento, int funcionario, double valor)
    {
        m.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, ID_FUNCIONARIO, TIPO, VALOR, QUANTIDADE) "
                                 "VALUES (?, ?, ?, 'I', ?, 1)"),
                  {m.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS")), idMovimento, funcionario, valor});
    }
    void SetUp() override
    {
        os = m.tipoNota(QStringLiteral("ORDEM DE SERVICO"));
        m.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
        carlos = m.funcionario(QStringLiteral("CARLOS"), 0);
        m.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET COMISSAOSERVICO = 10 WHERE ID_FUNCIONARIO = ?"), {carlos});
        m.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET COMISSAOSERVICO = 5 WHERE ID_FUNCIONARIO = ?"), {m.ana});
        const int filtro = m.produto(QStringLiteral("FILTRO"), m.grupo(QStringLiteral("PECAS")));
        // Order 1 (Ana, cash, day 10): parts 100.00 (Ana 2.5 %), services 200.00 by Carlos (10 %).
        os1 = m.notaFechada({m.ana, m.avista, 100, 0, 0, 200, {}, m.dia(10), os});
        m.itemCusto(os1, filtro, 4, 25, 15);
        servico(os1, carlos, 200);
        // Order 2 (Bruno, term, day 12): services 80.00 by Carlos.
        os2 = m.notaFechada({m.bruno, m.aprazo, 0, 0, 0, 80, {}, m.dia(12), os});
        servico(os2, carlos, 80);
        // Order 3 (Ana, cash, day 13): parts 40.00 and services 60.00 without service lines.
        os3 = m.notaFechada({m.ana, m.avista, 40, 0, 0, 60, {}, m.dia(13), os});
        m.itemCusto(os3, filtro, 1, 40, 15);
        // A sale note (Ana, cash, day 11): parts 50.00.
        nota = m.notaFechada({m.ana, m.avista, 50, 0, 0, 0, {}, m.dia(11)});
        m.itemCusto(nota, filtro, 2, 25, 15);
    }
    FiltroComissaoOS marco(ModeloComissaoOS modelo) const
    {
        FiltroComissaoOS f;
        f.inicio = m.dia(1);
        f.fim = m.dia(31);
        f.modelo = modelo;
        return f;
    }
    static QStringList linhas(const ComissaoServicos::Resultado& r)
    {
        QStringList t;
        for (const auto& l : r.linhas)
            t << QStringLiteral("%1 %2 p%3/%4 s%5/%6 t%7")
                     .arg(l.funcionario.left(5), l.numero.isEmpty() ? QString::number(l.idMovimento) : l.numero, l.liquidoMerc.formatado(),
                          l.comissaoMerc2.formatado(), l.liquidoServ2.formatado(), l.comissaoServ2.formatado(), l.totalComissao2.formatado());
        return t;
    }
    QString n(int id) { return m.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = %1").arg(id)); }
};

TEST_F(ComissaoOSMes, ModelosFiltrosEGerencia)
{
    m.parametro(QStringLiteral("VE_COMISSAO_GER"), QStringLiteral("1,5"));
    struct Caso {
        const char* nome;
        FiltroComissaoOS f;
        QStringList esperadas;
    };
    FiltroComissaoOS pecasENotas = marco(ModeloComissaoOS::Pecas);
    pecasENotas.somenteOS = false;
    FiltroComissaoOS deCarlos = marco(ModeloComissaoOS::Servicos);
    deCarlos.funcionario = m.bruno;
    FiltroComissaoOS semAVista = marco(ModeloComissaoOS::Servicos);
    semAVista.condicoes = {m.avista};
    const std::vector<Caso> casos{
        {"serviços", marco(ModeloComissaoOS::Servicos),
         {QStringLiteral("CARLO %1 p0,00/0,00 s200,00/20,00 t20,00").arg(n(os1)), QStringLiteral("CARLO %1 p0,00/0,00 s80,00/8,00 t8,00").arg(n(os2))}},
        {"peças das ordens", marco(ModeloComissaoOS::Pecas),
         {QStringLiteral("ANA V %1 p100,00/2,50 s0,00/0,00 t2,50").arg(n(os1)), QStringLiteral("ANA V %1 p40,00/1,00 s0,00/0,00 t1,00").arg(n(os3))}},
        {"peças das ordens e notas", pecasENotas,
         {QStringLiteral("ANA V %1 p100,00/2,50 s0,00/0,00 t2,50").arg(n(os1)), QStringLiteral("ANA V %1 p50,00/1,25 s0,00/0,00 t1,25").arg(n(nota)),
          QStringLiteral("ANA V %1 p40,00/1,00 s0,00/0,00 t1,00").arg(n(os3))}},
        {"funcionário sem linhas", deCarlos, {}},
        {"sem a condição à vista", semAVista, {QStringLiteral("CARLO %1 p0,00/0,00 s80,00/8,00 t8,00").arg(n(os2))}},
    };
    for (const Caso& c : casos) EXPECT_EQ(linhas(ComissaoServicos::Calcula(c.f)), c.esperadas) << c.nome;
    // 1.5 % of the listed rows' net goods value (100 + 50 + 40).
    EXPECT_EQ(ComissaoServicos::Calcula(pecasENotas).comissaoGerente.formatado(), QStringLiteral("2,85"));

    // Both, with the order's own service value paying Ana's 5 % where her lines paid none.
    m.parametro(QStringLiteral("VE_COMISSAO_NM"), QStringLiteral("1"));
    m.parametro(QStringLiteral("VE_VEN_COMSERV"), QStringLiteral("SIM"));
    const QStringList ambos = linhas(ComissaoServicos::Calcula(marco(ModeloComissaoOS::Ambos)));
    EXPECT_TRUE(ambos.contains(QStringLiteral("ANA V %1 p40,00/1,00 s60,00/3,00 t4,00").arg(n(os3)))) << ambos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ambos.contains(QStringLiteral("CARLO %1 p0,00/0,00 s200,00/20,00 t20,00").arg(n(os1))));
    // With the cash-flow setting, an employee without rates earns nothing.
    m.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET COMISSAOSERVICO = 0, COMISSAOPECA = 0 WHERE ID_FUNCIONARIO = ?"), {carlos});
    m.executa(QStringLiteral("UPDATE ENS_SERVICOSOS SET TIPO = 'R' WHERE ID_MOVIMENTO = ?"), {os2});
    m.executa(QStringLiteral("INSERT INTO ENS_SERVICOCOMISSAO (CODSERVICOCOMISSAO, ID_SERVICOSOS, ID_FUNCIONARIO, COMISSAO, BASECALCULO) "
                             "SELECT 901, ID_SERVICOSOS, ?, 10, 80 FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ?"),
              {carlos, os2});
    // Carlos's own line of order 1 pays nothing now; his share of order 2 keeps its 10 %.
    EXPECT_EQ(linhas(ComissaoServicos::Calcula(marco(ModeloComissaoOS::Servicos))),
              (QStringList{QStringLiteral("CARLO %1 p0,00/0,00 s200,00/0,00 t0,00").arg(n(os1)),
                           QStringLiteral("CARLO %1 p0,00/0,00 s80,00/8,00 t8,00").arg(n(os2))}));
    m.parametro(QStringLiteral("CX_CAIXA_COM_FC"), QStringLiteral("SIM"));
    EXPECT_EQ(linhas(ComissaoServicos::Calcula(marco(ModeloComissaoOS::Servicos))),
              (QStringList{QStringLiteral("CARLO %1 p0,00/0,00 s200,00/0,00 t0,00").arg(n(os1)),
                           QStringLiteral("CARLO %1 p0,00/0,00 s80,00/0,00 t0,00").arg(n(os2))}));
}

// The goods notes' commission of the month: only closed sale notes of the period (not the next
// month's, a deleted one, an open one or a quote), the walk-in customer's name and plate, and the
// note-kind and customer-classification filters.
TEST_F(ComissaoOSMes, NotasDeVendaSoDoPeriodo)
{
    const int filtro = m.produto(QStringLiteral("VELA"), m.grupo(QStringLiteral("MOTOR")));
    const auto comLinha = [&](int id) {
        m.itemCusto(id, filtro, 1, 30, 10);
        return id;
    };
    comLinha(m.notaFechada({m.ana, m.avista, 30, 0, 0, 0, {}, QDate(2026, 4, 1)}));
    const int apagada = comLinha(m.notaFechada({m.ana, m.avista, 30, 0, 0, 0, {}, m.dia(15)}));
    m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?"), {apagada});
    comLinha(m.notaFechada({m.ana, m.avista, 30, 0, 0, 0, m.dia(15), {}}));
    // A quote is left out by its kind (neither stock, grade nor instalments), whatever its sale flag.
    m.executa(QStringLiteral("UPDATE GER_TIPONOTA SET VENDA = NULL WHERE CODTIPONOTA = ?"), {m.orcamento});
    comLinha(m.notaFechada({m.ana, m.avista, 30, 0, 0, 0, {}, m.dia(15), m.orcamento}));
    const int avulsa = comLinha(m.notaFechada({m.ana, m.avista, 30, 0, 0, 0, {}, m.dia(20)}));
    m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_CLIFOR = NULL WHERE ID_MOVIMENTO = ?"), {avulsa});
    m.executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME) VALUES (?, 'JOAO D''AVILA')"), {avulsa});
    m.executa(QStringLiteral("INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, PLACA) VALUES (?, 'ABC1234')"), {avulsa});
    m.executa(QStringLiteral("INSERT INTO CLF_CLASSIFICACAO (CODCLASSIFICACAOCF, NOME) VALUES (7, 'ATACADO')"));
    m.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCLASSIFICACAOCF = 7 WHERE ID_CLIFOR = ?"), {m.cliente_});

    FiltroComissaoOS f = marco(ModeloComissaoOS::Pecas);
    f.modo = ComissaoServicos::Modo::NotasVenda;
    const auto doMes = ComissaoServicos::Calcula(f);
    ASSERT_EQ(linhas(doMes), (QStringList{QStringLiteral("ANA V %1 p50,00/1,25 s0,00/0,00 t1,25").arg(n(nota)),
                                           QStringLiteral("ANA V %1 p30,00/0,75 s0,00/0,00 t0,75").arg(n(avulsa))}));
    EXPECT_EQ(doMes.linhas[1].cliente, QStringLiteral("JOAO D'AVILA"));
    EXPECT_EQ(doMes.linhas[1].placa, QStringLiteral("ABC1234"));
    EXPECT_EQ(doMes.linhas[0].cliente, m.texto(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = %1").arg(m.cliente_)));

    struct Caso {
        const char* nome;
        int tipoNota, classificacao;
        bool sairApenas;
        QList<int> esperadas;
    };
    const std::vector<Caso> casos{{"do tipo venda", m.venda, 0, true, {nota, avulsa}},
                                  {"do tipo ordem de serviço", os, 0, true, {}},
                                  {"só a classificação", 0, 7, true, {nota}},
                                  {"sem a classificação", 0, 7, false, {avulsa}}};
    for (const Caso& c : casos) {
        FiltroComissaoOS g = f;
        g.tipoNota = c.tipoNota;
        g.classificacao = c.classificacao;
        g.sairApenasClassificacao = c.sairApenas;
        QList<int> ids;
        for (const auto& l : ComissaoServicos::Calcula(g).linhas) ids << l.idMovimento;
        EXPECT_EQ(ids, c.esperadas) << c.nome;
    }
}

// The goods notes' commission is read in two packets (the employees up to the first seller of a
// note of the period, then the others) and lists the rows in the order of the employees' names all
// the same: one who only sold lines of another's note and sorts before every note seller comes
// first, one after them in place; the manager's share in the summary is the whole report's.
TEST_F(ComissaoOSMes, NotasDeVendaEmPacotesNaOrdemDosFuncionarios)
{
    const int aarao = m.funcionario(QStringLiteral("AARAO"), 4);
    const int zeca = m.funcionario(QStringLiteral("ZECA"), 3);
    m.funcionario(QStringLiteral("ABEL"), 1);   // sold nothing
    const int motor = m.grupo(QStringLiteral("MOTOR"));
    const int vela = m.produto(QStringLiteral("VELA"), motor), pneu = m.produto(QStringLiteral("PNEU"), motor);
    const int doBruno = m.notaFechada({m.bruno, m.avista, 100, 0, 0, 0, {}, m.dia(5)});
    m.itemCusto(doBruno, vela, 1, 40, 10);
    m.itemCusto(doBruno, pneu, 1, 60, 10);
    for (const auto& [vendedor, produto] : {std::pair{aarao, vela}, std::pair{zeca, pneu}})
        m.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_VENDEDOR = ? WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                  {vendedor, doBruno, produto});
    m.parametro(QStringLiteral("VE_COMISSAO_GER"), QStringLiteral("10"));

    FiltroComissaoOS f = marco(ModeloComissaoOS::Pecas);
    f.modo = ComissaoServicos::Modo::NotasVenda;
    const auto todas = ComissaoServicos::Calcula(f);
    EXPECT_EQ(linhas(todas), (QStringList{QStringLiteral("AARAO %1 p40,00/1,60 s0,00/0,00 t1,60").arg(n(doBruno)),
                                          QStringLiteral("ANA V %1 p50,00/1,25 s0,00/0,00 t1,25").arg(n(nota)),
                                          QStringLiteral("ZECA  %1 p60,00/1,80 s0,00/0,00 t1,80").arg(n(doBruno))}));
    EXPECT_EQ(todas.comissaoGerente.formatado(), QStringLiteral("15,00"));

    // As the window lays it out, reading the packets as the pages need them.
    const QString emPacotes = QString::fromLatin1(Relatorio::textoCsv(Relatorio::diagrama(
        ComissaoServicos::MontaRelatorio(std::make_shared<ComissaoServicos::Leitor>(f), f, ComissaoServicos::Opcoes{}))));
    const qsizetype a = emPacotes.indexOf(QStringLiteral("AARAO VENDEDORA")), b = emPacotes.indexOf(QStringLiteral("ANA VENDEDORA")),
                    z = emPacotes.indexOf(QStringLiteral("ZECA VENDEDORA"));
    EXPECT_TRUE(a >= 0 && a < b && b < z) << emPacotes.toStdString();
    EXPECT_TRUE(emPacotes.contains(QStringLiteral("Comissão Gerência:,\"15,00\""))) << emPacotes.toStdString();

    // With nothing in the period there is nothing to read.
    f.inicio = f.fim = QDate(2025, 1, 1);
    EXPECT_TRUE(ComissaoServicos::Leitor(f).vazio());
}

TEST_F(ComissaoOSMes, JanelasDosTresMenus)
{
    SaidaGravada saida;
    PrincipalTeste principal(m);
    const auto roda = [&](const QStringList& menu, const QString& legenda, std::function<void(Tela&)> extra) {
        m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            EXPECT_EQ(t.janela()->windowTitle(), legenda);
            t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
            t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
            extra(t);
            t.clica(QStringLiteral("btnImprimir"));
            t.clica(QStringLiteral("btnFechar"));
        }));
        principal.menu(menu);
        return QString::fromLatin1(Relatorio::textoCsv(saida.previas.back()));
    };
    const QString servicos = roda({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Serviços"), QStringLiteral("Comissão")},
                                  QStringLiteral("Relatório de Comissão de Serviços"), [](Tela& t) {
                                      t.escolhe(QStringLiteral("cbModelo"), QStringLiteral("Serviços e Peças"));
                                  });
    for (const char* e : {"Com.Serv.", "Tot.Comissão", "CARLOS VENDEDORA", "Qte OS GERAL:,4", "\"20,00\""})
        EXPECT_TRUE(servicos.contains(QString::fromUtf8(e))) << e << "\n" << servicos.toStdString();
    const QString listagem = roda({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Serviços"),
                                   QStringLiteral("Ordem de Serviço por Vendedor")},
                                  QStringLiteral("Ordem de Serviço por vendedor"), [](Tela& t) {
                                      EXPECT_TRUE(t.existe(QStringLiteral("cbSobrePecas")));
                                  });
    EXPECT_FALSE(listagem.contains(QStringLiteral("Comissão"))) << listagem.toStdString();
    EXPECT_TRUE(listagem.contains(QStringLiteral("CARLOS VENDEDORA")));
    // Without VE_COMISSAO_NM 1 the sales "Comissão" opens the goods-notes mode.
    const QString notas = roda({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Comissão")},
                               QStringLiteral("Relatório de Comissão"), [](Tela& t) { EXPECT_FALSE(t.visivel(QStringLiteral("cbModelo"))); });
    for (const char* e : {"Nº Nota", "Vlr.Peças", "ANA VENDEDORA", "\"1,25\""})
        EXPECT_TRUE(notas.contains(QString::fromUtf8(e))) << e << "\n" << notas.toStdString();
}

} // namespace
