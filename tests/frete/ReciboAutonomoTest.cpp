// The carriers' payment receipts: per owner and copy, earnings and deductions from the freights of
// the period, and the net amount in words on the printout opened from the menu.
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/SaidaGravada.h"
#include "tests/frete/Transportadora.h"
#include "tests/support/Tela.h"
#include "verticals/freight/ReciboAutonomo.h"
#include "verticals/freight/dmTRA.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Frete;

namespace {

// The common data of the tests below: two owners with one closed freight each in March 2026, JOSE
// with 1000.00 on the 10th and ANTONIO with 50.00 on the 12th. Expected totals further down are
// worked from these two, so a change here moves several of them.
struct Periodo {
    Transportadora t;
    int outro = 0;
    Periodo()
    {
        // UPDATE OR INSERT because the company's row 1 may already be there. The city is checked
        // later as the place in the receipt's date line.
        t.a.executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO, ENDERECO, CIDADE, CNPJ) "
                                   "VALUES (1, 'TRANSPORTES RAPIDO LTDA', 'RUA DAS FLORES', 'CURITIBA', '11222333000181')"));
        // Stored as bare digits; the first test expects the receipt to add the dots and the dash.
        t.a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET CPF = '52998224725', RG = '1234567' WHERE ID_CLIFOR = ?"), {t.dono});
        outro = t.a.cliente(QStringLiteral("ANTONIO FRETEIRO"), QStringLiteral("F"));
        Frete::Frete a = GravaFrete(t.frete(QDate(2026, 3, 10), "1000.00"));   // INSS 22, SEST 5
        Frete::Frete b = t.frete(QDate(2026, 3, 12), "50.00");
        b.codProprietario = outro;
        // The fixture's truck belongs to the first owner, so this freight goes without a vehicle.
        b.codVeiculo1 = 0;
        // The saved copy replaces b because its codFrete is what the UPDATE below needs to find
        // the tax row.
        b = GravaFrete(b);
        // The second owner's deductions exceed the freight.
        t.a.executa(QStringLiteral("UPDATE TRA_FRETE_IMPOSTO SET VALOR = 80 WHERE CODFRETE = ? AND CODIMPOSTO = 1"), {b.codFrete});
        // No WHERE: every freight saved so far is closed, so this has to come after both saves.
        t.a.executa(QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'F'"));
    }
};

} // namespace

TEST(ReciboAutonomo, ProprietariosEViasComValorPorExtenso)
{
    Periodo r;
    FiltroRecibo f;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    f.vias = 2;
    const QList<Recibo> l = Recibos(f);
    // ASSERT and not EXPECT, since the fixed positions 0 and 2 are read below. Two owners with two
    // copies each give 4.
    ASSERT_EQ(l.size(), 4);
    QStringList ordem;
    for (const Recibo& x : l) ordem << x.nome + QLatin1Char('/') + QString::number(x.via);
    // Owners come by name, and the copies of one owner stay together in the order of their number.
    EXPECT_EQ(ordem, (QStringList{"ANTONIO FRETEIRO/1", "ANTONIO FRETEIRO/2", "JOSE CAMINHONEIRO/1", "JOSE CAMINHONEIRO/2"}));
    const Recibo& jose = l[2];
    EXPECT_EQ(jose.proventos(), Currency(1000));
    // Both taxes are taken on 20 % of 1000.00, which is 200.00: INSS 11 % gives 22.00 and SEST 2.5
    // % gives 5.00. The IRRF base is at most 100.00 and stays in the bracket of rate 0.
    EXPECT_EQ(jose.descontos(), Currency(27));
    EXPECT_EQ(jose.tituloDocumento, QStringLiteral("CPF:"));
    EXPECT_EQ(jose.documento, QStringLiteral("529.982.247-25"));
    EXPECT_EQ(jose.tituloRegistro, QStringLiteral("RG:"));
    const EmpresaRecibo e = LeEmpresaRecibo();
    // 1000.00 less 27.00 is 973.00, written both in figures and in words.
    EXPECT_TRUE(TextoRecibo(e, jose.saldo()).contains(QStringLiteral("R$ 973,00 (novecentos e setenta e três reais)")))
        << TextoRecibo(e, jose.saldo()).toStdString();
    // Deductions above the earnings: totals, but no receipt sentence.
    EXPECT_LT(l[0].saldo(), Currency());
    // ANTONIO earned 50.00 and his INSS alone was raised to 80.00, so the balance is -30.00 or
    // lower and the text comes back empty.
    EXPECT_TRUE(TextoRecibo(e, l[0].saldo()).isEmpty());
    // One freight by its number; active freights only.
    f.numeroFrete = Frete::CarregaFrete(r.t.texto(QStringLiteral("SELECT MIN(CODFRETE) FROM TRA_FRETE")).toInt()).numero;
    // One freight has one owner, so only his two copies remain of the four receipts.
    EXPECT_EQ(Recibos(f).size(), 2);
    f.numeroFrete = 0;
    // The fixture closed both freights to 'F', so the state 'A' matches none of them.
    f.situacao = QStringLiteral("A");
    EXPECT_TRUE(Recibos(f).isEmpty());
}

// The receipts' lines are summed from the freights' daily sums, which the freights' and taxes'
// triggers keep; the receipt view (freights and taxes with the owner's name) must give the same
// lines for every filter: sums over several freights, a freight saved twice, moved out of the
// period, given to another owner or deleted, a tax of value 0 left out, freights outside the
// period or in another state left out, the net freight with the administration fee's kinds left
// out when TR_BC is 2.
TEST(ReciboAutonomo, MesmasLinhasQueAVisaoDoRecibo)
{
    Periodo r;
    Frete::Frete c = GravaFrete(r.t.frete(QDate(2026, 3, 20), "300.00"));
    // The fee of 30 makes the net of this freight 270.00 while its total stays 300.00, which is
    // what tells the two value columns apart at the end of the test.
    r.t.a.executa(QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'F', VALORTXADM = 30 WHERE CODFRETE = ?"), {c.codFrete});
    // The tax row stays, with value 0: it still counts as one row in the daily sums compared
    // below, but adds nothing to the owner's INSS.
    r.t.a.executa(QStringLiteral("UPDATE TRA_FRETE_IMPOSTO SET VALOR = 0 WHERE CODFRETE = ? AND CODIMPOSTO = 1"), {c.codFrete});
    Frete::Frete fora = GravaFrete(r.t.frete(QDate(2026, 4, 2), "700.00"));
    // Closed like the others, so that only its date in April keeps it out of the lines.
    r.t.a.executa(QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'F' WHERE CODFRETE = ?"), {fora.codFrete});
    GravaFrete(r.t.frete(QDate(2026, 3, 15), "900.00"));   // still active
    // Saved twice (its taxes rebuilt), moved to another month, given to another owner, deleted.
    Frete::Frete duas = GravaFrete(r.t.frete(QDate(2026, 3, 22), "450.00"));
    duas.valorTotal = Currency(460);
    // The second save is of the same codFrete, so the sums of 450.00 must give way to those of
    // 460.00 and not be added to them.
    GravaFrete(duas);
    Frete::Frete movido = GravaFrete(r.t.frete(QDate(2026, 3, 25), "610.00"));
    // A direct UPDATE, so only the triggers can carry the freight and its taxes from one day's
    // sums to the other's.
    r.t.a.executa(QStringLiteral("UPDATE TRA_FRETE SET DATA = '2026-04-03' WHERE CODFRETE = ?"), {movido.codFrete});
    Frete::Frete trocado = GravaFrete(r.t.frete(QDate(2026, 3, 26), "820.00"));
    // Owner and state change in one statement: the sums must leave JOSE's active freights and
    // enter ANTONIO's closed ones.
    r.t.a.executa(QStringLiteral("UPDATE TRA_FRETE SET CODPROPRIETARIO = ?, STATUS = 'F' WHERE CODFRETE = ?"), {r.outro, trocado.codFrete});
    Frete::Frete excluido = GravaFrete(r.t.frete(QDate(2026, 3, 27), "530.00"));
    r.t.a.executa(QStringLiteral("DELETE FROM TRA_FRETE WHERE CODFRETE = ?"), {excluido.codFrete});
    // The sums by owner, day and state are those of the tables, before and after they are folded.
    const QString somas = QStringLiteral(
        "SELECT LIST(L, ' ') FROM (SELECT CODPROPRIETARIO || '/' || DATA || '/' || STATUS || '/' || CODIGO || '=' || SUM(VALORTOTAL) || '|' || "
        "SUM(VALORLIQUIDO) AS L FROM (%1) GROUP BY CODPROPRIETARIO, DATA, STATUS, CODIGO HAVING SUM(QTD) <> 0 ORDER BY 1)");
    // The expected sums, worked directly from the tables. Code 0 is the freight itself and the
    // other codes are its taxes; the net column takes the administration fee off the freight only,
    // and a tax has the same value in both columns. Freights in state 'E' count on neither side.
    const QString tabelas = somas.arg(QStringLiteral(
        "SELECT F.CODPROPRIETARIO, F.DATA, F.STATUS, 0 AS CODIGO, 1 AS QTD, COALESCE(F.VALORTOTAL, 0) AS VALORTOTAL, "
        "COALESCE(F.VALORTOTAL, 0) - COALESCE(F.VALORTXADM, 0) AS VALORLIQUIDO FROM TRA_FRETE F WHERE F.STATUS <> 'E' "
        "UNION ALL SELECT F.CODPROPRIETARIO, F.DATA, F.STATUS, I.CODIMPOSTO, 1, I.VALOR, I.VALOR FROM TRA_FRETE_IMPOSTO I "
        "JOIN TRA_FRETE F ON F.CODFRETE = I.CODFRETE WHERE F.STATUS <> 'E'"));
    // The folded sums and the movements not yet folded, added together by the outer query. UNION
    // ALL is needed because two equal movements must both count. An entry and its reversal cancel
    // to a QTD of 0, and HAVING drops the group.
    const QString diarias = somas.arg(QStringLiteral("SELECT * FROM TRA_RPA_DIA UNION ALL SELECT * FROM TRA_RPA_DIA_MOV"));
    // Makes sure that movements are pending, otherwise the first comparison would not cover the
    // state before folding.
    EXPECT_GT(r.t.texto(QStringLiteral("SELECT COUNT(*) FROM TRA_RPA_DIA_MOV")).toInt(), 0);
    EXPECT_EQ(r.t.texto(diarias), r.t.texto(tabelas));
    // Folding must empty the movements table and leave the totals as they were, hence the same
    // comparison again after it.
    r.t.a.executa(QStringLiteral("EXECUTE PROCEDURE TRA_CONSOLIDA_RPA"));
    EXPECT_EQ(r.t.texto(QStringLiteral("SELECT COUNT(*) FROM TRA_RPA_DIA_MOV")).toInt(), 0);
    EXPECT_EQ(r.t.texto(diarias), r.t.texto(tabelas));
    // The expected receipt lines, read from the view. With liquido the net column is taken and the
    // lines of the code taxa are skipped; otherwise taxa plays no part.
    auto daVisao = [&r](const FiltroRecibo& f, bool liquido, int taxa) {
        QString sql = QStringLiteral("SELECT ID_CLIFOR, CODIGO, DESCRICAO, SUM(VALORTOTAL), SUM(VALORLIQUIDO) FROM VW_TRA_RPA "
                                     "WHERE DATA >= ? AND DATA <= ? AND STATUS = ?");
        // The values follow the order of the question marks, so the optional PESSOA is appended
        // together with its condition.
        QVariantList v{f.inicio, f.fim, f.situacao};
        if (!f.pessoa.isEmpty()) {
            sql += QStringLiteral(" AND PESSOA = ?");
            v << f.pessoa;
        }
        // The order must be that of the receipts, because the lists are compared position by
        // position. ID_CLIFOR keeps owners of equal name apart, and HAVING drops the lines that
        // sum to 0.
        QSqlQuery q = dmSYS->Executa(sql + QStringLiteral(" GROUP BY ID_CLIFOR, NOME, CODIGO, DESCRICAO HAVING SUM(VALORTOTAL) > 0 "
                                                          "ORDER BY NOME, ID_CLIFOR, CODIGO"),
                                     v);
        QStringList l;
        while (q.next()) {
            const int codigo = q.value(1).toInt();
            if (liquido && codigo == taxa) continue;
            l << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toInt()).arg(codigo).arg(q.value(2).toString().trimmed(),
                                                                                        MoedaDe(q.value(liquido ? 4 : 3)).formatado());
        }
        return l;
    };
    // The same text built from the receipts: code 0 is the freight and shows its earning, other
    // codes show their deduction. The lines are listed per receipt, so a filter with two copies
    // would give each line twice and no longer match the view.
    auto doRecibo = [](const FiltroRecibo& f) {
        QStringList l;
        for (const Recibo& x : Recibos(f))
            for (const LinhaRecibo& y : x.linhas)
                l << QStringLiteral("%1 %2 %3 %4").arg(x.idProprietario).arg(y.codigo).arg(y.descricao, (y.codigo ? y.desconto : y.provento).formatado());
        return l;
    };
    FiltroRecibo f;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    // The empty text sets no condition on the kind of person. Both owners were registered as 'F'.
    for (const char* pessoa : {"", "F", "J"}) {
        f.pessoa = QString::fromLatin1(pessoa);
        EXPECT_EQ(doRecibo(f), daVisao(f, false, 0)) << pessoa;
    }
    f.pessoa.clear();
    // JOSE's active freights in March are those of 900.00 and 460.00; the one of 610.00 was moved
    // to April.
    f.situacao = QStringLiteral("A");
    EXPECT_EQ(doRecibo(f), daVisao(f, false, 0));
    f.situacao = QStringLiteral("F");
    r.t.a.parametro(QStringLiteral("TR_BC"), QStringLiteral("2"));
    // Names tax code 2 as a kind of administration fee; the same 2 is passed to daVisao below as
    // the code to skip.
    r.t.a.parametro(QStringLiteral("TR_TXADM1"), QStringLiteral("2"));
    const QStringList liquido = doRecibo(f);
    EXPECT_EQ(liquido, daVisao(f, true, 2));
    // 1000.00 plus 300.00 less the fee of 30.00 gives 1270.00. The 820.00 now belongs to ANTONIO,
    // the 700.00 is in April and the remaining ones are not closed.
    EXPECT_TRUE(liquido.contains(QStringLiteral("%1 0 FRETE 1.270,00").arg(r.t.dono))) << liquido.join(QLatin1Char('|')).toStdString();
}

// The printout reads the owners as it lays them out: page one (two receipts) is ready once the third
// owner's receipt opened page two, before the fourth owner is read; the finished printout holds
// every owner.
TEST(ReciboAutonomo, PrimeiraPaginaAntesDeLerOsDemaisProprietarios)
{
    Periodo r;
    for (const char* nome : {"MARIA DO FRETE", "ZECA DA CARRETA"}) {
        Frete::Frete x = r.t.frete(QDate(2026, 3, 14), "400.00");
        // The names sort after ANTONIO and JOSE, which makes these the third and fourth owners in
        // the printout.
        x.codProprietario = r.t.a.cliente(QString::fromUtf8(nome), QStringLiteral("F"));
        x.codVeiculo1 = 0;
        GravaFrete(x);
    }
    // Closes the two new freights as well; the fixture closed only its own.
    r.t.a.executa(QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'F'"));
    FiltroRecibo f;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    f.dataRecibo = QDate(2026, 4, 5);
    Relatorio::Definicao d = DefinicaoRecibos(f, LeEmpresaRecibo());
    // Keeps a share of the data source before the definition is moved into the layout, so the test
    // can watch how far it has been read.
    const std::shared_ptr<const Relatorio::FonteDados> fonte = d.dados;
    Relatorio::DiagramacaoProgressiva dg(std::move(d));
    // The owners read so far, in reading order. The source has a row per receipt line, so a name
    // repeats and is reduced to one.
    auto lidos = [&fonte] {
        QStringList nomes;
        for (int i = 0; i < fonte->linhas(); ++i) nomes << fonte->valor(i, QStringLiteral("NOME")).toString();
        nomes.removeDuplicates();
        return nomes;
    };
    // Asks for page one only. The layout knows that the page is complete when JOSE's receipt is
    // followed by MARIA's, which no longer fits; that is why three owners are read and not two.
    dg.preparaAte(1);
    EXPECT_EQ(dg.paginasProntas(), 1);
    EXPECT_EQ(lidos(), (QStringList{"ANTONIO FRETEIRO - via 1", "JOSE CAMINHONEIRO - via 1", "MARIA DO FRETE - via 1"}));
    const Relatorio::Documento& doc = dg.termina();
    // Four owners at two receipts a page make two pages. ASSERT guards the access to doc[1].
    ASSERT_EQ(doc.quantidade(), 2);
    EXPECT_EQ(doc[1].acha(QStringLiteral("ZECA DA CARRETA - via 1")).size(), 1u);
    EXPECT_EQ(lidos().size(), 4);
}

TEST(ReciboAutonomo, ImpressoPeloMenu)
{
    Periodo r;
    TdmTRA tra;
    SaidaGravada saida;
    PreviaGravada previa;
    PrincipalTeste principal(r.t.a);
    // The script is handed over before the menu is called, because it runs while the window opened
    // by the menu is up. The checks after the menu call see what it left behind.
    r.t.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
        // a month without freights opens no preview
        j.digita(QStringLiteral("dtInicial"), QStringLiteral("01022026"));
        j.digita(QStringLiteral("dtFinal"), QStringLiteral("28022026"));
        j.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(r.t.a.dialogos.textos().contains(QStringLiteral("Nenhum frete do período para os filtros escolhidos.")));
        EXPECT_TRUE(saida.previas.empty());
        j.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        j.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        j.digita(QStringLiteral("dtRecibo"), QStringLiteral("05042026"));
        // Only digits were typed; the field adds the slashes.
        EXPECT_EQ(j.texto(QStringLiteral("dtInicial")), QStringLiteral("01/03/2026"));
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Relatórios"), QStringLiteral("RPA")});
    // Only the second click on print produced a preview; the empty month gave a message instead.
    ASSERT_EQ(saida.previas.size(), 1u);
    // The preview opened with one page ready.
    EXPECT_EQ(previa.paginasNaAbertura, std::vector<int>{1});
    QStringList textos;
    for (const auto& p : saida.previas[0].paginas) textos << p.textos();
    const QString tudo = textos.join(QLatin1Char('\n'));
    // One heading per owner. ANTONIO's receipt is printed too, although his negative balance
    // leaves it without the sentence in words.
    EXPECT_EQ(tudo.count(QStringLiteral("RECIBO DE PAGAMENTO DE AUTÔNOMOS")), 2);
    EXPECT_TRUE(tudo.contains(QStringLiteral("novecentos e setenta e três reais"))) << tudo.toStdString();
    // The city comes from the company's row and the date from dtRecibo, not from the day of
    // printing.
    EXPECT_TRUE(tudo.contains(QStringLiteral("CURITIBA, 05 DE ABRIL DE 2026"))) << tudo.toStdString();
    EXPECT_TRUE(tudo.contains(QStringLiteral("PROPRIETÁRIO")));
}

// The list of the period's closed freights and their payment control, from the menu.
TEST(RelatorioFrete, RelacaoDeFretesPeloMenu)
{
    Periodo r;
    TdmTRA tra;
    SaidaGravada saida;
    PrincipalTeste principal(r.t.a);
    r.t.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
        j.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        j.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        j.clica(QStringLiteral("btnImprimir"));
        j.escolhe(QStringLiteral("cbModelo"), QStringLiteral("Controle de Pagamentos"));
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Relatórios"), QStringLiteral("Relação de Fretes")});
    // One preview for each click on print: index 0 is the model the window opens with, index 1 the
    // payment control chosen afterwards.
    ASSERT_EQ(saida.previas.size(), 2u);
    const QStringList controle = saida.previas[1].paginas[0].textos();
    EXPECT_TRUE(controle.contains(QStringLiteral("CONTROLE DE PAGAMENTO DE FRETE - 01/03/2026 a 31/03/2026")));
    EXPECT_TRUE(controle.contains(QStringLiteral("SE/ST")) && controle.contains(QStringLiteral("DIF.")));
    EXPECT_TRUE(controle.contains(QStringLiteral("ANTONIO FRETEIRO"))) << controle.join(QLatin1Char('|')).toStdString();
    const QStringList textos = saida.previas[0].paginas[0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("RELATORIO DE FRETES - 01/03/2026 a 31/03/2026")));
    EXPECT_TRUE(textos.contains(QStringLiteral("JOSE CAMINHONEIRO")));
    EXPECT_TRUE(textos.contains(QStringLiteral("ANTONIO FRETEIRO")));
    // The sum of the fixture's two freights, 1000.00 and 50.00, before deductions.
    EXPECT_TRUE(textos.contains(QStringLiteral("Total: 1.050,00"))) << textos.join(QLatin1Char('|')).toStdString();
}
