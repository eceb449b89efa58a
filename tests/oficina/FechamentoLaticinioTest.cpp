// The dairy's deliveries and period closings on the real engine: litres and prices per supplier,
// routes, overlapping periods, the ending into payables and the supplier's statement.
#include "tests/oficina/Laticinios.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/dairy/Laticinio.h"

#include <gtest/gtest.h>

using namespace Laticinio;

namespace {

// Runs a call and turns its outcome into text: the refusal's message, or "(aceito)" when nothing
// was thrown. A rule that stops refusing therefore fails as a readable string mismatch. An
// exception that is not a Recusa passes through and fails the test by itself.
QString recusa(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Recusa& r) {
        return r.mensagem();
    }
    return QStringLiteral("(aceito)");
}

const QDate Jan1(2025, 1, 1), Jan31(2025, 1, 31);

} // namespace

TEST(Laticinio, ColetaUmaEntregaPorFornecedorEDia)
{
    Laticinios l;
    const int joao = l.fornecedor(QStringLiteral("JOAO DA SILVA"), 42, "2.10");
    // Matrícula 0 stands for a supplier without one; the loop below expects such a supplier to be
    // missing from Fornecedores().
    const int semMatricula = l.fornecedor(QStringLiteral("SEM MATRICULA"), 0, "2.00");
    // ASSERT rather than EXPECT, because the next line dereferences the result and must not run on
    // an empty one.
    ASSERT_TRUE(FornecedorPorMatricula(42));
    EXPECT_EQ(FornecedorPorMatricula(42)->idCliFor, joao);
    EXPECT_FALSE(FornecedorPorMatricula(77));   // "Fornecedor não encontrado!!!"
    for (const Fornecedor& f : Fornecedores()) EXPECT_NE(f.idCliFor, semMatricula);

    // Id 0 asks for a new row and the returned id identifies it; passing that id back, as two
    // lines below, rewrites the same row.
    const int id = GravaEntrega(0, joao, Jan1, Currency::deCentavos(10050));
    // The duplicate test is by supplier and day. It has to leave out the row being saved, or the
    // change from 100.50 to 120 on the next line would be refused as well.
    EXPECT_EQ(recusa([&] { GravaEntrega(0, joao, Jan1, Currency(80)); }), QStringLiteral("Fornecedor já lançado!!!"));
    EXPECT_EQ(GravaEntrega(id, joao, Jan1, Currency(120)), id);   // changing the day's row is allowed
    // A second day for the same supplier: accepted, and absent from the list for Jan1, which must
    // still hold one row.
    GravaEntrega(0, joao, Jan1.addDays(1), Currency(90));
    const QList<Entrega> dia = EntregasDoDia(Jan1);
    ASSERT_EQ(dia.size(), 1);
    // 120 is the changed quantity, so neither the first 100.50 nor the refused 80 survived.
    EXPECT_EQ(dia[0].quantidade, Currency(120));
    EXPECT_EQ(dia[0].matricula, 42);
    ExcluiEntrega(id);
    EXPECT_TRUE(EntregasDoDia(Jan1).isEmpty());
}

TEST(Laticinio, FechamentoPorFornecedorERotaSemPeriodoRepetido)
{
    Laticinios l;
    const int joao = l.fornecedor(QStringLiteral("JOAO DA SILVA"), 42, "2.10");
    const int maria = l.fornecedor(QStringLiteral("MARIA SOUZA"), 7, "2.30", Laticinios::RotaSul);
    const int parado = l.fornecedor(QStringLiteral("SEM ENTREGA"), 8, "2.00");
    l.entrega(joao, Jan1, "100.00");
    l.entrega(joao, Jan1.addDays(1), "150.50");
    l.entrega(joao, Jan1.addDays(2), "120.00");
    l.entrega(joao, Jan31.addDays(1), "999.00");   // February: outside the period
    l.entrega(maria, Jan1, "50.00");

    // Only the northern route: Maria is left out, and a supplier without deliveries gets no row.
    const int norte = NovoFechamento(Jan1, Jan31, Laticinios::RotaNorte);
    QList<LinhaDetalhe> d = Detalhe(norte);
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].idCliFor, joao);
    // 100.00 + 150.50 + 120.00 = 370.50 litres; with the 999.00 of 1 February the sum would be
    // 1369.50. At 2.10 a litre the subtotal is 778.05.
    EXPECT_EQ(d[0].litros, Currency::deCentavos(37050));
    EXPECT_EQ(d[0].precoUnitario, Currency::deCentavos(210));
    EXPECT_EQ(d[0].subtotal, Currency::deCentavos(77805));
    const Fechamento f = *FechamentoPorId(norte);
    // The closing's own totals must agree with the sum of its detail rows, here a single one.
    EXPECT_EQ(f.litros, Currency::deCentavos(37050));
    EXPECT_EQ(f.valor, Currency::deCentavos(77805));
    EXPECT_EQ(f.situacao(), QStringLiteral("PENDENTE"));
    EXPECT_EQ(f.rota, QStringLiteral("ROTA NORTE"));
    EXPECT_EQ(TituloColeta(f), QStringLiteral("RELATORIO DA COLETA DE LEITE - 01/01/2025 a 31/01/2025  Rota: ROTA NORTE"));
    Q_UNUSED(parado);

    // A period touching the closed one, of the same route or of every route, is refused; the
    // other route and the next period are not.
    const QString coincide = QStringLiteral("O período coincide com o fechamento de 01/01/2025 a 31/01/2025: as coletas desses dias já foram fechadas.");
    // Both ends of a period are inclusive: 31 January to 14 February shares just one day with the
    // closed period and is still refused.
    EXPECT_EQ(recusa([&] { NovoFechamento(Jan31, Jan31.addDays(14), Laticinios::RotaNorte); }), coincide);
    // Route 0 means every route, so it collides with a closing made for the northern route alone;
    // the shared day is now 1 January.
    EXPECT_EQ(recusa([&] { NovoFechamento(QDate(2024, 12, 15), Jan1, 0); }), coincide);
    // Both dates also lie inside the closed period, yet the answer is about their order, so the
    // date order is checked before the overlap.
    EXPECT_EQ(recusa([&] { NovoFechamento(Jan31, Jan1, 0); }), QStringLiteral("A data final não pode ser anterior à data inicial."));
    const int sul = NovoFechamento(Jan1, Jan31, Laticinios::RotaSul);
    ASSERT_EQ(Detalhe(sul).size(), 1);
    EXPECT_EQ(Detalhe(sul)[0].idCliFor, maria);
    // Two closings, north and south: the three refused attempts left no row behind.
    EXPECT_EQ(l.numero(QStringLiteral("SELECT COUNT(*) FROM LAT_FECHAMENTO")), 2);

    // A deleted closing frees its period (its rows stay); an ended one cannot be deleted.
    ExcluiFechamento(sul, 0);
    // Deletion is logical. The detail row remains, the audit table gains one record under 'PRO'
    // with the closing's id, and Fechamentos() stops listing it. Code that queries the detail
    // table directly must allow for rows of deleted closings.
    EXPECT_EQ(l.numero(QStringLiteral("SELECT COUNT(*) FROM LAT_FECHAMENTODETALHE WHERE ID_FECHAMENTO = ?"), {sul}), 1);
    EXPECT_EQ(l.numero(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'PRO' AND CODTABELA = ?"), {sul}), 1);
    EXPECT_EQ(Fechamentos().size(), 1);
    // 10 to 20 January lies wholly inside the deleted southern closing, so this is accepted only
    // if deleted closings are ignored by the overlap check.
    EXPECT_GT(NovoFechamento(QDate(2025, 1, 10), QDate(2025, 1, 20), Laticinios::RotaSul), 0);
    Encerra(norte, Jan31, Jan31.addDays(10));
    EXPECT_EQ(recusa([&] { ExcluiFechamento(norte, 0); }), QStringLiteral("Fechamento já encerrado!"));
}

TEST(Laticinio, EncerramentoUmaContaPorFornecedorIgualAoExtrato)
{
    Laticinios l;
    const int joao = l.fornecedor(QStringLiteral("JOAO DA SILVA"), 42, "2.10");
    const int maria = l.fornecedor(QStringLiteral("MARIA SOUZA"), 7, "2.30");
    l.entrega(joao, Jan1, "100.00");
    l.entrega(joao, Jan1.addDays(1), "150.50");
    l.entrega(joao, Jan1.addDays(2), "120.00");
    l.entrega(maria, Jan1.addDays(30), "40.00");
    const int id = NovoFechamento(Jan1, Jan31, 0);
    // The two amounts after the price are the discount (5.00) and the freight (10.00), as the
    // statement further down prints them. Both are subtracted: 778.05 - 5.00 - 10.00 = 763.05. The
    // code "C" reads back as CHEQUE.
    AjustaFornecedor(id, joao, Ajuste{Currency::deCentavos(210), Currency(5), Currency(10), QStringLiteral("123456"), QDate(2025, 2, 15),
                                       QStringLiteral("C")});

    // Returns the number of payables written, one per supplier in the closing. The first date
    // becomes their issue date and the second their due date; the adjustment's own date, 15
    // February, does not replace the due date.
    EXPECT_EQ(Encerra(id, QDate(2025, 2, 1), QDate(2025, 2, 10)), 2);
    EXPECT_EQ(FechamentoPorId(id)->situacao(), QStringLiteral("ENCERRADO"));
    EXPECT_EQ(recusa([&] { Encerra(id, QDate(2025, 2, 1), QDate(2025, 2, 10)); }), QStringLiteral("Fechamento já encerrado!"));
    EXPECT_EQ(l.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), 2);   // the second ending wrote nothing

    const QList<LinhaDetalhe> d = Detalhe(id);
    ASSERT_EQ(d.size(), 2);
    const LinhaDetalhe& j = d[0];
    EXPECT_EQ(j.nome, QStringLiteral("JOAO DA SILVA"));
    EXPECT_EQ(j.total, Currency::deCentavos(76305));
    // The matrícula padded to five digits, then month and year of the period: 42 and January 2025
    // give 00042-0125. The issue date is in February, so it is not the source of the 0125.
    EXPECT_EQ(j.duplicata, QStringLiteral("00042-0125"));
    EXPECT_EQ(j.formaPagamento, QStringLiteral("CHEQUE"));
    // Reads the payable through the id kept in the detail row and joins it to its cost split, all
    // as one string so that a single comparison covers every column. PC1 is TIPO, CATEGORIA and
    // ABERTA run together; the split puts 100% of the amount on one cost centre and account.
    EXPECT_EQ(l.texto(QStringLiteral("SELECT C.ID_CLIFOR || '|' || C.VALOR || '|' || C.DOCORIGINAL || '|' || C.TIPO || C.CATEGORIA || C.ABERTA || '|' || "
                                     "C.DTEMISSAO || '|' || C.DTVENCIMENTO || '|' || C.CODBANCO || '|' || C.CODMOEDA || '|' || C.CODTIPODOCUMENTO || '|' || "
                                     "P.CODCENTROCUSTO || '|' || P.CODPLANOCONTA || '|' || P.VALOR || '|' || P.PERCENTUAL "
                                     "FROM CNT_CONTA C JOIN CNT_CONTAPCCC P ON P.ID_CONTA = C.ID_CONTA WHERE C.ID_CONTA = ?"),
                      {j.idConta}),
              QStringLiteral("%1|763.05|00042-0125|PC1|2025-02-01|2025-02-10|%2|%3|%4|%5|%6|763.05|100.0000")
                  .arg(joao)
                  .arg(Laticinios::Banco)
                  .arg(Laticinios::Moeda)
                  .arg(Laticinios::Documento)
                  .arg(Laticinios::Centro)
                  .arg(Laticinios::Plano));
    // 40.00 litres delivered on the last day of the period, at 2.30, with no adjustment: 92.00.
    EXPECT_EQ(d[1].total, Currency(92));
    EXPECT_EQ(d[1].duplicata, QStringLiteral("00007-0125"));

    // The statement of the 31 days, as the supplier receives it: 8 rows, the total in the fourth
    // cell of the last one, and the same total as the payable.
    const QStringList extrato = Extrato(*FechamentoPorId(id), j, LitrosPorDia(*FechamentoPorId(id), joao), QStringLiteral("LATICINIO BOA VISTA"), false);
    const QString tracos(80, QLatin1Char('-'));
    // The days run down the columns, eight to a column, so a row holds days n, n+8, n+16 and n+24.
    // Days without a delivery keep their date and leave the litres blank. The route is blank
    // because the closing was made for every route. Spacing is part of the expected text,
    // including the blank lines between rows and the five at the end.
    const QStringList esperado{
        QStringLiteral("                              LATICINIO BOA VISTA"),
        QStringLiteral("                        Periodo: 01/01/2025 a 31/01/2025"),
        QString(),
        QStringLiteral("Fornecedor: JOAO DA SILVA"),
        QStringLiteral("Rota......:                                               Matricula.: 42"),
        QStringLiteral("Qte.Litros:     370,50                                    P.Unitario:       2,10"),
        QStringLiteral("Desc.Frete:      10,00                                    Subtotal..:     778,05"),
        QStringLiteral("Descontos.:       5,00                                    Total.....:     763,05"),
        QString(),
        tracos,
        QStringLiteral("Data       Litros    Data       Litros    Data       Litros    Data       Litros"),
        tracos,
        QStringLiteral("01/01/25   100,00    09/01/25             17/01/25             25/01/25"),
        QString(),
        QStringLiteral("02/01/25   150,50    10/01/25             18/01/25             26/01/25"),
        QString(),
        QStringLiteral("03/01/25   120,00    11/01/25             19/01/25             27/01/25"),
        QString(),
        QStringLiteral("04/01/25             12/01/25             20/01/25             28/01/25"),
        QString(),
        QStringLiteral("05/01/25             13/01/25             21/01/25             29/01/25"),
        QString(),
        QStringLiteral("06/01/25             14/01/25             22/01/25             30/01/25"),
        QString(),
        QStringLiteral("07/01/25             15/01/25             23/01/25             31/01/25"),
        QString(),
        QStringLiteral("08/01/25             16/01/25             24/01/25             Total..:   370,50"),
        tracos,
        QString(), QString(), QString(), QString(), QString()};
    EXPECT_EQ(extrato, esperado) << extrato.join(QLatin1Char('\n')).toStdString();
    // No line may exceed 80 characters, the width of the dashed rule.
    for (const QString& s : extrato) EXPECT_LE(s.size(), 80);
}

TEST(Laticinio, ReciboDoisPorPaginaComValorPorExtenso)
{
    Laticinios l;
    const int joao = l.fornecedor(QStringLiteral("JOAO DA SILVA"), 42, "2.10");
    const int maria = l.fornecedor(QStringLiteral("MARIA SOUZA"), 7, "2.00");
    l.entrega(joao, Jan1, "100.00");
    l.entrega(maria, Jan1, "50.00");
    // Both suppliers were created without naming a route and both enter this northern closing,
    // which gives the two receipts needed to fill a page.
    const int id = NovoFechamento(Jan1, Jan31, Laticinios::RotaNorte);
    const Empresa e{QStringLiteral("LATICINIO BOA VISTA"), QStringLiteral("RUA DAS VACAS, 10"), QStringLiteral("3333-4444"), QStringLiteral("CASTRO")};
    const QStringList r = Recibos(*FechamentoPorId(id), Detalhe(id), e, QDate(2025, 2, 5), false);
    ASSERT_EQ(r.size(), 66);   // two receipts fill one page
    EXPECT_EQ(r[1].trimmed(), QStringLiteral("RECIBO PROVENIENTE DE PAGAMENTO DE LEITE"));
    // The two-column lines are padded with spaces to 80 characters; trimming them would break the
    // comparison.
    EXPECT_EQ(r[7], QStringLiteral("Periodo...: 01/01/2025 a 31/01/2025     Rota......: ROTA NORTE                  "));
    EXPECT_EQ(r[9], QStringLiteral("Fornecedor: 42 JOAO DA SILVA"));
    EXPECT_EQ(r[15], QStringLiteral("Descontos.:       0,00                  Total.....:     210,00                  "));
    // The amount in words comes from the total: 100.00 litres at 2.10 make 210.00.
    EXPECT_EQ(r[18], QStringLiteral("Recebi de LATICINIO BOA VISTA a importancia de Duzentos e Dez Reais."));
    // City from the company data and date from the argument, so the result does not depend on the
    // day the test runs.
    EXPECT_EQ(r[22], QStringLiteral("CASTRO, 05 de Fevereiro de 2025"));
    EXPECT_EQ(r[32 + 9], QStringLiteral("Fornecedor: 7 MARIA SOUZA"));
    // With the last argument true the same two receipts come back with three more entries, 69
    // instead of 66.
    EXPECT_EQ(Recibos(*FechamentoPorId(id), Detalhe(id), e, QDate(2025, 2, 5), true).size(), 69);
}
