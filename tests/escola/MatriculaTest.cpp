// Enrolment with the year's tuition, class change and alphabetical renumbering, on the real engine.
#include "tests/escola/EscolaTeste.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/school/Matricula.h"

#include <gtest/gtest.h>

using namespace Matricula;

namespace {

// Amounts are written as text with a decimal point, such as "233.34", so no floating-point value
// enters the expected figures.
Currency brl(const char* t) { return Currency::deTextoOuZero(QString::fromLatin1(t)); }

// The pointer to member picks which part of the instalment is read (curso, material or taxa), so
// one helper serves all three. The result has a decimal comma and no thousands separator:
// "1200,00".
QStringList partes(const QList<Mensalidade>& l, Currency Mensalidade::*parte)
{
    QStringList r;
    for (const Mensalidade& m : l) r << (m.*parte).formatado(2, false);
    return r;
}

// Gives day and month without the year, so 5 January 2026 and 5 January 2027 look the same in the
// lists below.
QStringList vencimentos(const QList<Mensalidade>& l)
{
    QStringList r;
    for (const Mensalidade& m : l) r << m.vencimento.toString(QStringLiteral("dd/MM"));
    return r;
}

} // namespace

TEST(Mensalidades, CursoExatoComOuSemMatricula)
{
    // Net value, enrolment fee and number of instalments, with the course part expected in each
    // instalment.
    struct Caso {
        const char* liquido;
        const char* matricula;
        int parcelas;
        QStringList esperado;
    };
    QStringList dez09, dez105;
    for (int i = 0; i < 10; ++i) {
        dez09 << QStringLiteral("109,09");
        dez105 << QStringLiteral("105,00");
    }
    // The last instalment takes the cents lost in rounding: 1200 / 11 is 109,09, ten of them make
    // 1090,90, and 109,10 is left. With a fee of 150, the fee is the first instalment and the
    // other ten share 1200 - 150 = 1050, or 105,00 each.
    const QList<Caso> casos{
        {"1200", "0", 11, dez09 + QStringList{QStringLiteral("109,10")}},
        {"1200", "150", 11, QStringList{QStringLiteral("150,00")} + dez105},
        // One instalment with an enrolment fee: the whole net value, not the fee alone.
        {"1200", "150", 1, {QStringLiteral("1200,00")}},
        {"100", "0", 3, {QStringLiteral("33,33"), QStringLiteral("33,33"), QStringLiteral("33,34")}},
    };
    for (const Caso& c : casos) {
        Plano p;
        p.liquido = brl(c.liquido);
        p.matricula = brl(c.matricula);
        p.parcelas = c.parcelas;
        p.primeiroVencimento = QDate(2026, 1, 10);
        EXPECT_EQ(partes(Mensalidades(p), &Mensalidade::curso), c.esperado) << c.liquido << " " << c.matricula << " " << c.parcelas;
    }
}

TEST(Mensalidades, VencimentosMaterialTaxaEHistorico)
{
    Plano p;
    // 1100 in 11 instalments is exactly 100 a month, so any odd cents in this test come from the
    // fee.
    p.liquido = brl("1100");
    p.parcelas = 11;
    p.material = brl("300");
    // The first material instalment is given as 100, which leaves 200 for the other two.
    p.primeiroMaterial = brl("100");
    p.parcelasMaterial = 3;
    p.mesMaterial = 3;
    p.taxa = brl("100");
    p.parcelasTaxa = 3;
    p.mesTaxa = 1;
    // Starts on day 31 so that February, with 28 days in 2025, cuts the date short.
    p.primeiroVencimento = QDate(2025, 1, 31);
    const QList<Mensalidade> l = Mensalidades(p);
    ASSERT_EQ(l.size(), 11);
    // Day 31 in a short month: the day lost stays lost.
    EXPECT_EQ(vencimentos(l).mid(0, 4), (QStringList{"31/01", "28/02", "28/03", "28/04"}));
    // Material from March: the first instalment as typed, the rest split; the fee's last takes the remainder.
    EXPECT_EQ(partes(l, &Mensalidade::material).mid(0, 6), (QStringList{"0,00", "0,00", "100,00", "100,00", "100,00", "0,00"}));
    // 100 / 3 is 33,33; the third instalment is 33,34 so that the sum stays 100.
    EXPECT_EQ(partes(l, &Mensalidade::taxa).mid(0, 4), (QStringList{"33,33", "33,33", "33,34", "0,00"}));
    // The text names just the parts charged that month: January has no material, so MD is left
    // out.
    EXPECT_EQ(l[0].historico, QStringLiteral("MENS:100,00 TX:33,33"));
    EXPECT_EQ(l[2].historico, QStringLiteral("MENS:100,00 MD:100,00 TX:33,34"));
    // 100 + 100 + 33.34: the instalment's value is the sum of its three parts.
    EXPECT_EQ(l[2].valor(), brl("233.34"));
}

TEST(Mensalidades, PartesQueComecamTardeSaoCobradasInteirasENadaDeValorZero)
{
    // Material in 6 instalments from October with a course of 3 months from January: the material
    // goes on into the next year; the months between get no receivable of value zero.
    Plano p;
    // Three course instalments from January and six of material from October do not overlap, so
    // nine rows are expected.
    p.liquido = brl("300");
    p.parcelas = 3;
    p.material = brl("600");
    p.parcelasMaterial = 6;
    p.mesMaterial = 10;
    p.primeiroVencimento = QDate(2026, 1, 5);
    const QList<Mensalidade> l = Mensalidades(p);
    // Nothing falls between March and October, and the last three dates belong to 2027.
    EXPECT_EQ(vencimentos(l), (QStringList{"05/01", "05/02", "05/03", "05/10", "05/11", "05/12", "05/01", "05/02", "05/03"}));
    Currency material;
    for (const Mensalidade& m : l) {
        EXPECT_GT(m.valor(), Currency());
        material += m.material;
    }
    // Had the plan ended with the course or with the year, part of the 600 would be missing here.
    EXPECT_EQ(material, brl("600"));
}

TEST(Matricula, ValidacoesNaOrdemDaJanela)
{
    EscolaTeste e;
    struct Caso {
        // Spoils one thing in a valid request, so the refusal can have just one cause.
        std::function<void(Pedido&)> muda;
        const char* mensagem;
        const char* campo;
    };
    // Builds a request that passes every check, with a new pupil on each call, so that the cases
    // do not affect one another.
    auto base = [&] {
        Pedido p;
        p.idCliFor = e.a.cliente(QStringLiteral("ALUNO"));
        p.codTurma = e.turma;
        p.plano.liquido = brl("1200");
        p.plano.parcelas = 11;
        p.plano.material = brl("300");
        p.plano.parcelasMaterial = 3;
        p.plano.mesMaterial = 2;
        p.plano.primeiroVencimento = QDate(2026, 2, 10);
        return p;
    };
    // Each case gives the message and the name of the field the refusal points to. A plan with
    // material but no material instalments is refused with the same message and field as one with
    // no course instalments. The last case asks for a fee of 1500 on a net value of 1200.
    const QList<Caso> casos{
        {[](Pedido& p) { p.codTurma = 0; }, "Escolha a turma!", "turma"},
        {[](Pedido& p) { p.plano.parcelas = 0; }, "Escolha o nº de parcelas!", "parcelas"},
        {[](Pedido& p) { p.plano.parcelasMaterial = 0; }, "Escolha o nº de parcelas!", "parcelas"},
        {[](Pedido& p) { p.plano.primeiroVencimento = QDate(); }, "Escolha a data do primeiro vencimento!", "vencimento"},
        {[](Pedido& p) { p.plano.mesMaterial = 0; }, "Escolha o mês da primeira parcela!", "mesMaterial"},
        {[](Pedido& p) { p.plano.matricula = brl("1500"); }, "A matrícula não pode ser maior que o valor líquido do curso!", "parcelas"},
    };
    for (const Caso& c : casos) {
        Pedido p = base();
        c.muda(p);
        try {
            Grava(p);
            // Reached when Grava accepts the request, which is a failure for these cases.
            ADD_FAILURE() << c.mensagem;
        } catch (const Escola::Recusa& r) {
            EXPECT_EQ(r.mensagem(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(r.campo(), QString::fromLatin1(c.campo));
        }
    }
    // The refusals come before any write: after all the cases both tables are still empty.
    EXPECT_EQ(e.numero(QStringLiteral("SELECT COUNT(*) FROM ESC_CLIFORTURMA")), 0);
    EXPECT_EQ(e.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), 0);
    // Without instalments the plan is not checked: the enrolment alone is written.
    Pedido p = base();
    p.plano.parcelas = 0;
    // The same zero instalments that were refused above are accepted with this flag.
    p.semParcelas = true;
    const Gravada g = Grava(p);
    EXPECT_TRUE(g.contas.isEmpty());
    EXPECT_EQ(e.numero(QStringLiteral("SELECT COUNT(*) FROM ESC_CLIFORTURMA WHERE ID_MOVIMENTOESCOLA = ?"), {g.idMovimentoEscola}), 1);
    EXPECT_EQ(e.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), 0);
}

TEST(Matricula, GravaContasRateioELoteNumaTransacao)
{
    EscolaTeste e;
    const int aluno = e.a.cliente(QStringLiteral("ANA ALUNA"));
    Pedido p;
    p.idCliFor = aluno;
    p.codTurma = e.turma;
    p.dtMatricula = QDate(2026, 1, 20);
    // A bank rather than the portfolio, so that rows for the slip lot are written too.
    p.codBanco = EscolaTeste::Banco;
    // The plan gives 150 in January and ten instalments of 105. The fee of 100 adds 50 in February
    // and 50 in March.
    p.plano.liquido = brl("1200");
    p.plano.matricula = brl("150");
    p.plano.parcelas = 11;
    p.plano.taxa = brl("100");
    p.plano.parcelasTaxa = 2;
    p.plano.mesTaxa = 2;
    p.plano.primeiroVencimento = QDate(2026, 1, 31);
    const Gravada g = Grava(p);
    ASSERT_EQ(g.contas.size(), 11);
    // The document number is the enrolment's key padded to six digits: key 12 gives "000012", and
    // its second instalment "000012-02".
    const QString doc = QStringLiteral("%1").arg(g.idMovimentoEscola, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(e.texto(QStringLiteral("SELECT CODTURMA || '|' || ID_CLIFOR || '|' || DTMATRICULA FROM ESC_CLIFORTURMA WHERE ID_MOVIMENTOESCOLA = ?"),
                      {g.idMovimentoEscola}),
              QStringLiteral("%1|%2|2026-01-20").arg(e.turma).arg(aluno));
    // 1200 for the course, with the enrolment fee inside it, plus 100 of fee.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT CAST(SUM(VALOR) AS VARCHAR(20)) FROM CNT_CONTA WHERE ID_MOVIMENTOESCOLA = ?"), {g.idMovimentoEscola}),
              QStringLiteral("1300.00"));
    // February: course and fee, due on the month's last day; the bank's slip-lot row with the text.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT VALOR || '|' || DUPLICATA || '|' || DOCORIGINAL || '|' || DTVENCIMENTO || '|' || HISTORICO || '|' || "
                                     "TIPO || CATEGORIA || ABERTA || '|' || CODBANCO || '|' || CODTIPODOCUMENTO FROM CNT_CONTA WHERE ID_CONTA = ?"),
                      {g.contas[1]}),
              QStringLiteral("155.00|%1-02|%1|2026-02-28|MENS:105,00 TX:50,00|RC1|%2|%3").arg(doc).arg(EscolaTeste::Banco).arg(EscolaTeste::TipoDocumento));
    EXPECT_EQ(e.texto(QStringLiteral("SELECT INSTRUCAO60 || '|' || INSTRUCAO1 || '|' || CHAR_LENGTH(INSTRUCAO2) FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"),
                      {g.contas[1]}),
              QStringLiteral("VALOR REFERENTE MENS:105,00 TX:50,00|VALOR REFERENTE MENS:105,00 TX:50,00|40"));
    // An instalment with the course alone gets a plain text instead of the list of parts.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT INSTRUCAO60 FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {g.contas[0]}),
              QStringLiteral("VALOR REFERENTE MENSALIDADE"));
    // The receivable is split by plan of accounts under one cost centre: 105 / 155 = 67.7419% for
    // the course (41) and 50 / 155 = 32.2581% for the fee (42), which add up to 100. The inner
    // ORDER BY fixes the order in which LIST joins them.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT LIST(CODPLANOCONTA || ':' || VALOR || ':' || PERCENTUAL, ' ') FROM "
                                     "(SELECT * FROM CNT_CONTAPCCC WHERE ID_CONTA = ? AND CODCENTROCUSTO = ? ORDER BY CODPLANOCONTA)"),
                      {g.contas[1], EscolaTeste::Centro}),
              QStringLiteral("41:105.00:67.7419 42:50.00:32.2581"));

    // The portfolio: document type 1 and nothing for the slip lot.
    p.codBanco = EscolaTeste::Carteira;
    // The same request saved again with another bank makes a second enrolment, which the next
    // queries pick out by its key.
    const Gravada c = Grava(p);
    EXPECT_EQ(e.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTOESCOLA = ? AND CODTIPODOCUMENTO = 1"), {c.idMovimentoEscola}), 11);
    EXPECT_EQ(e.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA WHERE C.ID_MOVIMENTOESCOLA = ?"),
                       {c.idMovimentoEscola}),
              0);

    // A row refused midway takes the enrolment and every receivable before it away with it.
    e.a.executa(QStringLiteral("ALTER TABLE CNT_LOTEBOLETA ADD CONSTRAINT CK_TESTE_LOTE CHECK (INSTRUCAO60 NOT LIKE '%TX:%')"));
    // Back to the bank, because the portfolio writes no slip-lot row and would not meet the
    // constraint.
    p.codBanco = EscolaTeste::Banco;
    // Counted beforehand, since the two earlier saves have left rows behind.
    const int matriculas = e.numero(QStringLiteral("SELECT COUNT(*) FROM ESC_CLIFORTURMA"));
    const int contas = e.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA"));
    EXPECT_ANY_THROW(Grava(p));
    EXPECT_EQ(e.numero(QStringLiteral("SELECT COUNT(*) FROM ESC_CLIFORTURMA")), matriculas);
    EXPECT_EQ(e.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), contas);
}

TEST(Matricula, AlteraTurmaERenumeraAlfabetica)
{
    EscolaTeste e;
    const int outra = e.novaTurma(QStringLiteral("5º ANO B"), QDate(2026, 2, 1));
    const int zeca = e.a.cliente(QStringLiteral("ZECA")), ana = e.a.cliente(QStringLiteral("ANA")), bia = e.a.cliente(QStringLiteral("BIA"));
    // The numbers follow neither the alphabet nor its reverse: ZECA 1, ANA 2, BIA 3.
    const int mz = e.matricula(zeca, e.turma, QDate(2026, 2, 1), 1);
    const int ma = e.matricula(ana, e.turma, QDate(2026, 2, 1), 2);
    const int mb = e.matricula(bia, e.turma, QDate(2026, 3, 1), 3, QDate(2026, 5, 2));
    // A mark on BIA's row that the renumbering is expected to clear.
    e.a.executa(QStringLiteral("UPDATE ESC_CLIFORTURMA SET IMPDATA = 'S' WHERE ID_MOVIMENTOESCOLA = ?"), {mb});
    // First by name but with status 'E', so it must keep number 4 and take no place in the new
    // sequence.
    const int excluida = e.matricula(e.a.cliente(QStringLiteral("AAA EXCLUIDA")), e.turma, QDate(2026, 2, 1), 4);
    e.a.executa(QStringLiteral("UPDATE ESC_CLIFORTURMA SET STATUS = 'E' WHERE ID_MOVIMENTOESCOLA = ?"), {excluida});

    RenumeraAlfabetica(e.turma);
    // Joins name, number and mark for each enrolment, in name order. The COALESCE calls matter: a
    // NULL in the concatenation would make the whole piece NULL, and LIST would drop that pupil.
    auto numeros = [&] {
        return e.texto(QStringLiteral("SELECT LIST(TRIM(N), ' ') FROM (SELECT C.NOME || '=' || COALESCE(T.NUMERO, '-') || COALESCE(T.IMPDATA, '') AS N "
                                      "FROM ESC_CLIFORTURMA T JOIN CLF_CLIFOR C ON C.ID_CLIFOR = T.ID_CLIFOR ORDER BY C.NOME)"));
    };
    // BIA is numbered although she has left, and the missing "S" after her number shows that
    // IMPDATA was cleared.
    EXPECT_EQ(numeros(), QStringLiteral("AAA EXCLUIDA=4 ANA=1 BIA=2 ZECA=3"));

    // Another class, a reason and a leaving date; no enrolment date keeps the stored one.
    AlteraTurma({mz, zeca, outra, QStringLiteral("MUDOU DE TURNO"), QDate(), QDate(2026, 6, 30)});
    // The enrolment date passed was invalid, so 1 February stays, while the class, the leaving
    // date and the reason are replaced.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT CODTURMA || '|' || DTMATRICULA || '|' || DTSAIDA || '|' || MOTIVOSAIDA FROM ESC_CLIFORTURMA "
                                     "WHERE ID_MOVIMENTOESCOLA = ?"),
                      {mz}),
              QStringLiteral("%1|2026-02-01|2026-06-30|MUDOU DE TURNO").arg(outra));
    // "Limpa Dt.Saída": the leaving date emptied.
    AlteraTurma({mb, bia, e.turma, QString(), QDate(2026, 3, 2), QDate()});
    // An invalid leaving date does the opposite of an invalid enrolment date: it empties the
    // column instead of keeping it.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT DTMATRICULA || '|' || COALESCE(DTSAIDA, '-') FROM ESC_CLIFORTURMA WHERE ID_MOVIMENTOESCOLA = ?"), {mb}),
              QStringLiteral("2026-03-02|-"));
    // The values are the enrolment, the pupil, the class, the reason, the enrolment date and the
    // leaving date; a class of 0 is refused.
    EXPECT_THROW(AlteraTurma({ma, ana, 0, {}, {}, {}}), Escola::Recusa);
}
