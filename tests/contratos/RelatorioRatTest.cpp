// The service report (RAT): its body lines and the room they take, and the page itself, whose
// Interleaved 2 of 5 bar code is read back from the rendered PDF.
#include "platform/report/Diagramacao.h"
#include "platform/report/Pintura.h"
#include "tests/contratos/Contratos.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/support/Agenda.h"
#include "verticals/support/RelatorioRat.h"
#include "verticals/support/Solicitacoes.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace RelatorioRat;

// Two models are compared on the same requests: the preventive one appends the activity text, the
// detailing one leaves it out. The last checks fix how many body lines fit before the layout has
// to shift.
TEST(RelatorioRat, LinhasDoCorpoECapacidade)
{
    const QList<Pedido> pedidos = {{QStringLiteral("Impressora não imprime"), QStringLiteral("MARIA"),
                                    QStringLiteral("Obs.Conclusão:\r\nTrocado o cabo")},
                                   {QStringLiteral("Backup diário"), QStringLiteral("JOSE"), QString()}};
    // The heading "Obs.Conclusão:" and its line break are dropped and the rest becomes the
    // instruction line; a request with an empty conclusion gets no such line. A blank line closes
    // each request, while the blank line inside the activity text disappears.
    EXPECT_EQ(LinhasCorpo(pedidos, QStringLiteral("Limpar\r\n\r\nVerificar backup"), Modelo::Preventiva),
              (QStringList{QStringLiteral("- Impressora não imprime (MARIA)"), QStringLiteral("  Instrução...: Trocado o cabo"), QString(),
                           QStringLiteral("- Backup diário (JOSE)"), QString(), QStringLiteral("Limpar"), QStringLiteral("Verificar backup")}));
    // Five lines are 2 for the first request, 1 for the second and a blank after each; "Limpar" is
    // not among them.
    EXPECT_EQ(LinhasCorpo(pedidos, QStringLiteral("Limpar"), Modelo::Detalhamento).size(), 5);
    // A long description wraps; its second line is indented.
    const QStringList longo = LinhasCorpo({{QString(120, QLatin1Char('a')), QStringLiteral("X"), QString()}}, {}, Modelo::Detalhamento);
    // Two wrapped lines plus the closing blank. The assertion also protects the index used next.
    ASSERT_EQ(longo.size(), 3);
    EXPECT_TRUE(longo[1].startsWith(QStringLiteral("  a")));
    // In the detailing model 17 lines still fit and the 18th forces a shift; the scheduling model
    // takes 21 without one.
    EXPECT_EQ(Deslocamento(17, Modelo::Detalhamento), 0);
    EXPECT_GT(Deslocamento(18, Modelo::Detalhamento), 0);
    EXPECT_EQ(Deslocamento(21, Modelo::Programacao), 0);
}

TEST(RelatorioRat, CodigoDeBarrasDoNumeroSeLeNaPagina)
{
    Contratos c;
    const int cliente = c.cliente(QStringLiteral("LOJA A"));
    c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (501, 'BETO SILVA', 'BETO')"));
    const int entrada = Agenda::GravaExtra({.tipo = Agenda::Extra::Demonstrar, .idTecnico = 501, .data = QDate(2026, 3, 2)}, QDate(2026, 3, 2),
                                           QTime(8, 0));
    Solicitacoes::Solicitacao s = Solicitacoes::Nova(QStringLiteral("S"), QDate(2026, 3, 2), QTime(8, 0));
    s.idCliFor = cliente;
    s.idFuncionario = 501;
    // This link is what makes the request appear in the report loaded by the agenda entry's
    // number.
    s.idAgendamento = entrada;
    s.solicitante = QStringLiteral("MARIA");
    s.obs = QStringLiteral("Impressora fiscal não imprime o cupom");
    Solicitacoes::Grava(s);

    const Dados d = Carrega(entrada, QDate(2026, 3, 2), QTime(8, 30));
    EXPECT_EQ(d.cliente, QStringLiteral("LOJA A"));
    EXPECT_EQ(d.contrato, QStringLiteral("NAO POSSUI CONTRATO ATIVO"));
    // The report shows the APELIDO column, not NOME.
    EXPECT_EQ(d.tecnico, QStringLiteral("BETO"));
    ASSERT_EQ(d.pedidos.size(), 1);

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("rat.pdf"));
    Relatorio::gravaPdf(Relatorio::diagrama(Definicao(d, Modelo::Detalhamento)), pdf);
    QProcess p;
    // The page number is appended to the prefix "p", hence the "p*.png" filter below, which
    // "rat.pdf" does not match. If the tool cannot start, the wait returns false and the test
    // stops there.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, pasta.filePath(QStringLiteral("p"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList imagens = QDir(pasta.path()).entryList({QStringLiteral("p*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(imagens.size(), 1);
    QProcess z;
    z.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("-Si25.enable"), pasta.filePath(imagens[0])});
    ASSERT_TRUE(z.waitForFinished(60000));
    // The symbology codes digits in pairs, so the number is padded to an even width of six: entry
    // 12 would read as 000012.
    EXPECT_EQ(QString::fromUtf8(z.readAllStandardOutput()).trimmed(),
              QStringLiteral("I2/5:") + QString::number(entrada).rightJustified(6, QLatin1Char('0')));
}
