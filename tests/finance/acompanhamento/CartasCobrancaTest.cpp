// Collection letters on the real engine: the escalation of the models over rebuilds of the lot
// with the history the printed letters leave, the page layout of the matrix and page-printer
// letters, and the overdue accounts the letter merge lists.

#include "finance/acompanhamento/CartasCobranca.h"
#include "framework/Parametros.h"
#include "framework/geFuncoes.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <gtest/gtest.h>

using namespace CartasCobranca;

namespace {

struct Cartas {
    AmbienteFinanceiro a;
    QDate hoje = DataServidor();
    void modelo(int cod, int dias, const QString& texto = QStringLiteral("Prezado #NOMECLIFOR#,"))
    {
        a.executa(QStringLiteral("INSERT INTO CLF_CARTA (CODCARTA, NOME, CARTACOB, DIAS, TEXTO) VALUES (?, ?, 'S', ?, ?)"),
                  {cod, QStringLiteral("AVISO %1 DIAS").arg(dias), dias, texto});
    }
    QString modeloNoLote(int cli) { return a.texto(QStringLiteral("SELECT CODCARTA FROM CNT_LOTECOBRANCA WHERE ID_CLIFOR = ?"), {cli}); }
    int historico(int cli) { return a.valor(QStringLiteral("SELECT COUNT(*) FROM CLF_CLIFORCARTA WHERE ID_CLIFOR = ?"), {cli}).toInt(); }
    // A printed lot: every row issued today, then recorded in the history.
    void imprimeEDocumenta()
    {
        const Impressao i = MontaLote(0, Destino::Matricial);
        MarcaEmitidas(i.clientes);
        DocumentaCartasLote();
    }
};

} // namespace

// Models of 10, 30 and 60 days and a customer 45 days late: the 10-day letter, then (once it is in
// the history) the 30-day one, then none (60 needs 60 days). A customer under the minimum value,
// one whose letters are switched off and one with nothing overdue get no row; a second letter of
// the same model the same day adds no history row.
TEST(CartasCobrancaLote, EscalonamentoPeloHistorico)
{
    Cartas c;
    c.modelo(1, 10);
    c.modelo(2, 30);
    c.modelo(3, 60);
    c.a.executa(QStringLiteral("INSERT INTO CLF_CARTA (CODCARTA, NOME, CARTACOB, DIAS) VALUES (4, 'RECIBO', 'R', 5)"));
    c.a.parametro(QStringLiteral("CO_CARTA_VLR_MIN"), QStringLiteral("50"));
    const int ana = c.a.cliente(QStringLiteral("ANA"));
    const int bia = c.a.cliente(QStringLiteral("BIA"));
    const int caio = c.a.cliente(QStringLiteral("CAIO"));
    const int davi = c.a.cliente(QStringLiteral("DAVI"));
    c.a.conta(ana, QStringLiteral("R"), QStringLiteral("80.00"), c.hoje.addDays(-45));
    c.a.conta(ana, QStringLiteral("R"), QStringLiteral("20.00"), c.hoje.addDays(-5));
    c.a.conta(bia, QStringLiteral("R"), QStringLiteral("49.99"), c.hoje.addDays(-45));
    c.a.conta(caio, QStringLiteral("R"), QStringLiteral("500.00"), c.hoje.addDays(-45));
    c.a.executa(QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, EMITIRCARTACOB) VALUES (?, 0)"), {caio});
    c.a.conta(davi, QStringLiteral("R"), QStringLiteral("500.00"), c.hoje.addDays(3));

    EXPECT_EQ(Reconstroi(), 1);
    const QList<LinhaLote> lote = Lote();
    ASSERT_EQ(lote.size(), 1);
    EXPECT_EQ(lote[0].cliente, QStringLiteral("ANA"));
    EXPECT_EQ(lote[0].saldoDevedor, Currency(100));
    EXPECT_EQ(lote[0].maiorAtraso, 45);
    EXPECT_EQ(lote[0].modelo, QStringLiteral("AVISO 10 DIAS"));

    // Printed on the screen only: no issue date, nothing to record.
    MontaLote(0, Destino::Video);
    EXPECT_FALSE(TemImpressas());
    EXPECT_EQ(DocumentaCartasLote(), 0);

    c.imprimeEDocumenta();
    EXPECT_TRUE(Lote().isEmpty());
    EXPECT_EQ(c.historico(ana), 1);
    EXPECT_EQ(Reconstroi(), 1);
    EXPECT_EQ(c.modeloNoLote(ana), QStringLiteral("2"));
    c.imprimeEDocumenta();
    EXPECT_EQ(Reconstroi(), 0);
    EXPECT_EQ(c.historico(ana), 2);

    // The same model again the same day: one history row.
    RegistraHistorico(ana, 2, c.hoje);
    EXPECT_EQ(c.historico(ana), 2);

    // A debt paid and a new one overdue starts the escalation again.
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = CURRENT_DATE WHERE ID_CLIFOR = ?"), {ana});
    c.a.conta(ana, QStringLiteral("R"), QStringLiteral("90.00"), c.hoje.addDays(-12));
    c.a.executa(QStringLiteral("UPDATE CLF_CLIFORCARTA SET DTEMISSAO = DTEMISSAO - 30 WHERE ID_CLIFOR = ?"), {ana});
    EXPECT_EQ(Reconstroi(), 1);
    EXPECT_EQ(c.modeloNoLote(ana), QStringLiteral("1"));

    // The lot's hand commands: next model in the list (after the last, the first), print mark,
    // adding a customer once.
    ProximoModelo(ana);
    EXPECT_EQ(c.modeloNoLote(ana), QStringLiteral("2"));
    ProximoModelo(ana);
    ProximoModelo(ana);
    EXPECT_EQ(c.modeloNoLote(ana), QStringLiteral("1"));
    AlternaImpressao(ana);
    EXPECT_EQ(Lote().value(0).imprimir, QStringLiteral("N"));
    EXPECT_TRUE(Adiciona(bia, QStringLiteral("BIA")));
    EXPECT_FALSE(Adiciona(bia, QStringLiteral("BIA")));
    EXPECT_EQ(c.modeloNoLote(bia), QStringLiteral("1"));
    EXPECT_EQ(c.a.texto(QStringLiteral("SELECT SALDODEVEDOR || '/' || MAIORATRASO FROM CNT_LOTECOBRANCA WHERE ID_CLIFOR = ?"), {bia}),
              QStringLiteral("49.99/45"));
}

// The matrix letter: the two headings, the letter indented and the page filled up (66 lines: a
// letter of 20 lines gets 43 blank lines, one of 63 a blank page of 66); the page-printer letter
// fills its page of 52. A "%" line of the model prints as written, the others are justified.
TEST(CartasCobrancaImpressao, PaginasDaCarta)
{
    QStringList vinte, sessentaETres;
    for (int i = 0; i < 20; ++i) vinte << QStringLiteral("linha");
    for (int i = 0; i < 63; ++i) sessentaETres << QStringLiteral("linha");
    const QStringList p = PaginaMatricial(vinte, QStringLiteral("CABEÇALHO"), QStringLiteral("LINHA 2"), 66);
    EXPECT_EQ(p.size(), 3 + 20 + 43);
    EXPECT_EQ(p[0], CentralizaTexto(QStringLiteral("CABEÇALHO"), 80));
    EXPECT_EQ(p[1], QString(QChar(15)) + CentralizaTexto(QStringLiteral("LINHA 2"), 132) + QChar(18));
    EXPECT_EQ(p[3], QStringLiteral("        linha"));
    EXPECT_EQ(PaginaMatricial(sessentaETres, {}, {}, 66).size(), 3 + 63 + 66);
    EXPECT_EQ(PaginaLaser(vinte).size(), 52);

    Cartas c;
    const int ana = c.a.cliente(QStringLiteral("ANA"));
    c.modelo(1, 10, QStringLiteral("Prezado #NOMECLIFOR#, consta em nosso sistema o débito abaixo discriminado#\n%  Linha   como   escrita"));
    const QStringList l = LinhasCarta(1, ana, 67);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].size(), 67) << l[0].toStdString();   // justified to the width
    // blanks doubled from the right end; "#" prints as a blank
    EXPECT_EQ(l[0], QStringLiteral("Prezado ANA, consta em nosso sistema o débito abaixo  discriminado "));
    EXPECT_EQ(l[1], QStringLiteral("  Linha   como   escrita"));
}

// "#CONTAS_COM_JUROS#": the overdue unpaid receivables with days late and the value with fine and
// interest; with an agreement value, the agreement's accounts without those columns.
TEST(CartasCobrancaImpressao, ListaDeContasDaCarta)
{
    Cartas c;
    c.a.parametro(QStringLiteral("CO_TAXA_JUROS"), QStringLiteral("0,1"));
    c.a.parametro(QStringLiteral("CO_TAXA_MULTA"), QStringLiteral("2"));
    const int ana = c.a.cliente(QStringLiteral("ANA"));
    const int d = c.a.conta(ana, QStringLiteral("R"), QStringLiteral("100.00"), c.hoje.addDays(-10));
    c.a.conta(ana, QStringLiteral("R"), QStringLiteral("70.00"), c.hoje.addDays(10));   // not due yet
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = 'NF123-1' WHERE ID_CONTA = ?"), {d});
    const QStringList l = ListaContas(ana, true, Currency()).split(QLatin1Char('\n'));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0], QStringLiteral("%Conta           Vencimento        Valor  Dias Atraso  Vlr c/Juros"));
    EXPECT_EQ(l[1], QStringLiteral("%NF123-1         ") + c.hoje.addDays(-10).toString(QStringLiteral("dd/MM/yyyy"))
                        + QStringLiteral("       100,00           10       103,00"));
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CATEGORIA = 'A' WHERE ID_CLIFOR = ?"), {ana});
    const QStringList acordo = ListaContas(ana, false, Currency(170)).split(QLatin1Char('\n'));
    EXPECT_EQ(acordo.size(), 3);
    EXPECT_EQ(acordo[0], QStringLiteral("%Conta           Vencimento        Valor"));
}
