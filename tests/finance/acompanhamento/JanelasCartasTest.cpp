// The collection-letter windows as the user meets them: the letter and the letter history opened
// from the accounts browser's buttons (the program's own hooks, no stand-in), and the letters lot
// from the main menu, rebuilt, printed on the matrix port and recorded in the history on closing.

#include "finance/acompanhamento/CartasCobranca.h"
#include "finance/formContaCadastro.h"
#include "framework/formPrincipal.h"
#include "platform/core/Codificacao.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct JanelasCartas {
    AmbienteFinanceiro a;
    TdmCNF cnf;
    TdmCLF clf;
    QTemporaryDir raiz;
    QDate hoje = DataServidor();
    int ana = 0;
    JanelasCartas()
    {
        Caminhos::defineRaizDados(raiz.path());
        ana = a.cliente(QStringLiteral("ANA"));
        a.executa(QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR) VALUES (?)"), {ana});
        a.conta(ana, QStringLiteral("R"), QStringLiteral("80.00"), hoje.addDays(-20));
        a.executa(QStringLiteral("INSERT INTO CLF_CARTA (CODCARTA, NOME, CARTACOB, DIAS, TEXTO) VALUES (1, 'PRIMEIRO AVISO', 'S', 10, ?)"),
                  {QStringLiteral("Prezado #NOMECLIFOR#, regularize:\n#CONTAS_SEM_JUROS#")});
        a.executa(QStringLiteral("INSERT INTO CLF_CARTA (CODCARTA, NOME, CARTACOB, DIAS, TEXTO) VALUES (2, 'RECIBO', 'R', 0, 'x')"));
    }
    ~JanelasCartas() { Caminhos::defineRaizDados(QString()); }
    int historico() { return a.valor(QStringLiteral("SELECT COUNT(*) FROM CLF_CLIFORCARTA WHERE ID_CLIFOR = ?"), {ana}).toInt(); }
};

// The collection letter window shows itself and closes once its print ran.
int cartaImpressa(QDialog& j)
{
    QTest::qWait(200);
    return j.isVisible() ? -1 : j.result();
}

} // namespace

// "Carta de Cobrança" from the accounts browser: only collection models offered, no model chosen
// refused, the letter merged with the overdue accounts and printed, and recorded once in the
// history, which "Últimas Cartas" then lists.
TEST(JanelasCartas, CartaEHistoricoPeloNavegadorDeContas)
{
    JanelasCartas j;
    SaidaGravada saida;
    j.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnCartaCobranca"));
        EXPECT_EQ(j.historico(), 1);
        t.clica(QStringLiteral("btnUltimasCartas"));
    }));
    j.a.dialogos.escolhe(1);   // "Cobrança"
    j.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Carta de Cobrança"));
        EXPECT_EQ(t.itens(QStringLiteral("cbModelo")), (QStringList{QString(), QStringLiteral("PRIMEIRO AVISO")}));
        t.clica(QStringLiteral("btnImprimir"));
        t.escolhe(QStringLiteral("cbModelo"), QStringLiteral("PRIMEIRO AVISO"));
        t.clica(QStringLiteral("btnImprimir"));
    }));
    j.a.dialogos.naJanela(cartaImpressa);
    j.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Histórico de Cartas"));
        EXPECT_EQ(t.texto(QStringLiteral("lblNome")), QStringLiteral("ANA"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgHistorico"), QStringLiteral("Modelo da Carta")), QStringList{QStringLiteral("PRIMEIRO AVISO")});
        EXPECT_EQ(t.itens(QStringLiteral("cbModelo")).size(), 3);   // every model
        t.clica(QStringLiteral("btnFechar"));
    }));
    TformContaCadastro::AbreContas(nullptr, QStringLiteral("R"), QStringLiteral("CLF"), j.ana);
    EXPECT_TRUE(j.a.dialogos.textos().contains(QStringLiteral("Escolha o Modelo!")));
    ASSERT_EQ(saida.previas.size(), 1u);
    QStringList impresso;
    for (const auto& pagina : saida.previas[0].paginas)
        for (const QString& l : pagina.textos()) impresso << l.simplified();
    EXPECT_TRUE(impresso.contains(QStringLiteral("Prezado ANA, regularize:"))) << impresso.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(impresso.join(QLatin1Char('|')).contains(QStringLiteral("Dias Atraso")));
    EXPECT_EQ(j.historico(), 1);
    EXPECT_EQ(j.a.dialogos.respostasPendentes(), 0);
}

// The letters lot from the main menu: rebuilt (the 20-day customer gets the 10-day letter),
// printed for all on the matrix port, and recorded in the history when the window closes.
TEST(JanelasCartas, LoteDoMenuImpressoEDocumentado)
{
    JanelasCartas j;
    j.a.parametro(QStringLiteral("CO_PORTA_CARTACOB"), QStringLiteral("C:\\CARTAS.TXT"));
    j.a.parametro(QStringLiteral("CO_CAB_CARTA1"), QStringLiteral("LOJA MODELO"));
    j.a.criaPerfil(1, QStringLiteral("ADM"));
    sessao().IdUsuario = j.a.criaUsuario(QStringLiteral("adm"), QString(), 1);
    sessao().CodPerfil = 1;
    PrincipalTeste p(j.a);
    j.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Lote de Emissão de Carta de Cobrança"));
        t.clica(QStringLiteral("btnAtualizar"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Nome do Cliente")), QStringList{QStringLiteral("ANA")});
        EXPECT_EQ(t.celula(QStringLiteral("dbgLote"), 0, QStringLiteral("Modelo da Carta")), QStringLiteral("PRIMEIRO AVISO"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgLote"), 0, QStringLiteral("Maior Atraso")), QStringLiteral("20"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgLote"), 0, QStringLiteral("Impresso em")), j.hoje.toString(QStringLiteral("dd/MM/yyyy")));
        t.clica(QStringLiteral("btnFechar"));
    }));
    j.a.dialogos.responde(Dialogos::Resposta::Sim);   // rebuild the lot
    j.a.dialogos.escolhe(2).escolhe(1);                // all, matrix
    j.a.dialogos.responde(Dialogos::Resposta::Sim);   // record in the history
    p.menu({QStringLiteral("Cobrança"), QStringLiteral("Cartas de Cobrança")});
    QFile f(Caminhos::mapeia(QStringLiteral("C:\\CARTAS.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = Codificacao::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(linhas.value(0).trimmed(), QStringLiteral("LOJA MODELO"));
    EXPECT_EQ(linhas.value(3), QStringLiteral("        Prezado ANA, regularize:"));
    EXPECT_EQ(j.historico(), 1);
    EXPECT_TRUE(CartasCobranca::Lote().isEmpty());
}
