// The invoice listings: the text models' lines, page frame and totals against the layout, and the
// window as the menu opens it.
#include "fiscal/listagens/RelatorioNotas.h"
#include "framework/formRelVideo.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"
#include "tests/fiscal/listagens/AmbienteListagens.h"
#include "tests/support/Tela.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace RelatorioNotas;

namespace {

// A month of closed exit notes: a company with a long name and a note of over a million, a natural
// person without closing date; `extras` more notes of 10,00 to fill pages.
struct Mes {
    AmbienteListagens a;
    int venda = 0, empresa = 0, pessoa = 0;
    QDate dia{2026, 3, 5};
    Filtro filtro;

    explicit Mes(int extras = 0)
    {
        venda = a.tipoNota(QStringLiteral("VENDA"));
        a.parametro(QStringLiteral("ES_NOTA_EMPRESTIMO"), QStringLiteral("999"));
        empresa = a.cliente(QStringLiteral("DISTRIBUIDORA DE TINTAS E VERNIZES TRIANGULO"), QStringLiteral("J"),
                            QStringLiteral("12345678000195"), QStringLiteral("UBERLANDIA"), QStringLiteral("MG"));
        pessoa = a.cliente(QStringLiteral("MARIA DA SILVA"), QStringLiteral("F"), QStringLiteral("52998224725"), QStringLiteral("ARAGUARI"),
                           QStringLiteral("MG"));
        const int grande = a.nota(QStringLiteral("1"), venda, QStringLiteral("101"), dia, empresa, 0, 1234567.89);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = 1234567.89, DTFECHAMENTO = ? WHERE ID_MOVIMENTO = ?"), {dia, grande});
        a.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET VALORICM = 222222.22, BASECALCICM = 1234567.89 WHERE ID_MOVIMENTO = ?"), {grande});
        a.nota(QStringLiteral("1"), venda, QStringLiteral("102"), dia.addDays(1), pessoa, 0, 50);
        for (int i = 0; i < extras; ++i) a.nota(QStringLiteral("1"), venda, QString::number(200 + i), dia.addDays(2), pessoa, 0, 10);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = DTEMISSAO WHERE NUMERO <> '102'"));
        filtro.inicio = QDate(2026, 3, 1);
        filtro.fim = QDate(2026, 3, 31);
        filtro.porEmissao = true;
        filtro.situacao = 2;
        filtro.classificacao = 2;
    }
    QStringList escreve(Modelo m, Saida s = Saida::Video, QByteArray* bytes = nullptr)
    {
        DocumentoTexto doc(s == Saida::Matricial ? QStringLiteral("LPT1") : QStringLiteral("C:\\REL.TXT"));
        const QStringList l = Escreve(m, s, filtro, {QStringLiteral("LOJA TESTE"), QDate(2026, 4, 1), QString(), false}, Notas(filtro), doc);
        if (bytes) *bytes = doc.bytes();
        return l;
    }
};

} // namespace

// "Completo": four lines and a rule per note, names cut at 30, amounts of a million or more written
// whole, the CNPJ and CPF lines, eight blanks for a note without closing date, the totals.
TEST(RelatorioNotas, CompletoLinhasDaNotaETotais)
{
    Mes m;
    const QStringList l = m.escreve(Modelo::Completo);
    ASSERT_GE(l.size(), 15);
    EXPECT_EQ(l.mid(0, 5), (QStringList{QStringLiteral("LOJA TESTE"), QStringLiteral("RELATORIO DAS NOTAS FISCAIS DE SAIDA"), QStringLiteral(" "),
                                        QStringLiteral("01/03/2026 a 31/03/2026"), QString(132, QLatin1Char('-'))}));
    EXPECT_EQ(l[5], QStringLiteral("Emissao: 05/03/26  Num.: ") + QStringLiteral("101 1").leftJustified(30) + QStringLiteral("  Vlr.Nota: 1.234.567,89") +
                        QStringLiteral("  Frete.:      0,00  IPI:      0,00  Serv..:      0,00"));
    EXPECT_TRUE(l[6].startsWith(QStringLiteral("Dt.Mov.: 05/03/26  Nome: DISTRIBUIDORA DE TINTAS E VERN  Vlr.Prod: 1.234.567,89")));
    EXPECT_TRUE(l[7].startsWith(QStringLiteral("Fecham.: 05/03/26  Prz.: ")));
    EXPECT_TRUE(l[7].contains(QStringLiteral("  B.Icms..: 1.234.567,89  Icms..: 222.222,22")));   // widened, not cut
    EXPECT_EQ(l[8], QString(17, QLatin1Char(' ')) + QStringLiteral("  CNPJ: ") + QStringLiteral("12.345.678/0001-95").leftJustified(30) +
                        QStringLiteral("  IE: ") + QStringLiteral("0623079040081").leftJustified(17) + QStringLiteral("  CFOP..: "));
    EXPECT_EQ(l[9], QString(132, QLatin1Char('.')));
    EXPECT_TRUE(l[12].startsWith(QStringLiteral("Fecham.:           Prz.: ")));
    EXPECT_TRUE(l[13].contains(QStringLiteral("  CPF.: 529.982.247-25")));
    EXPECT_EQ(l.value(15), QStringLiteral("Total Notas....:1.234.617,89  Total Produtos:1.234.567,89  Total Base ST:       0,00  Total ST:       0,00"));
}

// "Completo/ìtens": after each note a blank line, the item header and a rule, then one line per
// item (product id, description, NCM, quantity, price, quantity × price, IPI, CFOP, rate, CST,
// PIS, COFINS at their columns), a dotted rule and a blank line; the item quantities in the totals.
TEST(RelatorioNotas, CompletoItensLinhaDoItem)
{
    Mes m;
    const int nota = m.a.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_MOVIMENTO WHERE NUMERO = '102'")).toInt();
    const int produto = m.a.mercadoria(QStringLiteral("TINTA ACRILICA FOSCA BRANCO NEVE 18 LITROS"), 12.5);
    m.a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, VALORMERCADORIA, "
                               "VALORTOTAL, VALORIPI, CODCST, TIPO) VALUES (9001, ?, ?, 2, 12.5, 25, 1.5, '060', 'M')"),
                {nota, produto});
    const QStringList l = m.escreve(Modelo::CompletoItens);
    const int cabecalho = int(l.lastIndexOf(QStringLiteral("Codigo Referencia     Descricao                               NCM       Qte     Preco   Pr.Total    "
                                                       "Vlr.IPI  CFOP  Aliq. CST. PIS/CONFIS")));
    ASSERT_GT(cabecalho, 0);
    EXPECT_EQ(l.value(cabecalho - 1), QStringLiteral(" "));
    EXPECT_EQ(l.value(cabecalho + 1), QString(132, QLatin1Char('-')));
    const QString item = l.value(cabecalho + 2);
    EXPECT_TRUE(item.startsWith(QString::number(produto).rightJustified(5, QLatin1Char('0')))) << item.toStdString();
    EXPECT_EQ(item.mid(20), QStringLiteral("  ") + QStringLiteral("TINTA ACRILICA FOSCA BRANCO NEVE 18 L") + QLatin1Char(' ') + QString(8, QLatin1Char(' ')) +
                                QStringLiteral("     2,00") + QStringLiteral("     12,50") + QStringLiteral("      25,00") + QStringLiteral("       1,50") +
                                QStringLiteral("  ") + QString(4, QLatin1Char(' ')) + QStringLiteral("  ") + QString(4, QLatin1Char(' ')) +
                                QStringLiteral("  060") + QStringLiteral("  0 ") + QStringLiteral("  0 "))   // no CFOP nor rate; PIS and COFINS 0
        << item.toStdString();
    EXPECT_EQ(l.value(cabecalho + 3), QString(132, QLatin1Char('.')));
    EXPECT_TRUE(l.last().endsWith(QStringLiteral("Qt.Itens: 2,00"))) << l.last().toStdString();
}

// Pages of 64 lines (88 on the page printer): the footer closes each full page with its number,
// followed by two blank lines except on the page printer; the first page's length command and the
// condensed mode reach only the printer port.
TEST(RelatorioNotas, QuebraDePaginaERodape)
{
    Mes m(30);
    m.filtro.ordem = 2;
    const QStringList l = m.escreve(Modelo::Resumido);
    // Header of 8 counted lines, two per note: the first page holds 27 notes (8 + 54 = 62 > 60).
    const int rodape = int(l.indexOf(QStringLiteral("Pagina: 1  ") + QString(50, QLatin1Char(' ')) + QStringLiteral("Emissao: 01/04/2026")));
    ASSERT_GT(rodape, 0);
    EXPECT_EQ(l.mid(rodape - 2, 2), (QStringList{QStringLiteral(" "), QStringLiteral(" ")}));   // filled to the page length
    EXPECT_EQ(l.mid(rodape + 1, 3), (QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("LOJA TESTE")}));
    EXPECT_EQ(l.count(QStringLiteral("LOJA TESTE")), 2);
    EXPECT_EQ(l.last(), QStringLiteral("Total das Notas: 1.234.917,89"));   // the last page has no footer
    EXPECT_EQ(l.filter(QStringLiteral("Pagina: ")).size(), 1);

    const QStringList jato = m.escreve(Modelo::Resumido, Saida::JatoTinta);
    EXPECT_TRUE(jato.filter(QStringLiteral("Pagina: ")).isEmpty());   // 32 notes fit in 88 lines

    QByteArray bytes;
    m.escreve(Modelo::Resumido, Saida::Matricial, &bytes);
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1b" "C" "\x42" "LOJA TESTE\r\n\x0f", 16)));
    EXPECT_TRUE(bytes.contains(QByteArray("\x12Pagina: 1  ")));
    QByteArray video;
    m.escreve(Modelo::Resumido, Saida::Video, &video);
    EXPECT_FALSE(video.contains('\x1b'));
}

// "Resumido/CFOP": the CFOP summary after the totals counts a note numbered "PENDENTE" that the
// list leaves out; with every note at zero there are no totals but the summary stays.
TEST(RelatorioNotas, ResumoCFOPContaPendentes)
{
    Mes m;
    m.a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '5102', 'VENDA')"));
    m.a.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CODCFOP = 1"));
    const int pendente = m.a.nota(QStringLiteral("1"), m.venda, QStringLiteral("PENDENTE"), m.dia, m.pessoa, 0, 100);
    m.a.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CODCFOP = 1 WHERE ID_MOVIMENTO = ?"), {pendente});
    QStringList l = m.escreve(Modelo::ResumidoCFOP);
    EXPECT_TRUE(l.filter(QStringLiteral("PENDENTE")).isEmpty());
    EXPECT_EQ(l.filter(QStringLiteral("Total das Notas: ")).value(0),
              QStringLiteral("Total das Notas: 1.234.617,89          Total das Mercadorias: 1.234.567,89          Total ICMS: 222.222,22"));
    EXPECT_EQ(l.value(l.size() - 2), QStringLiteral("5102  ") + QStringLiteral("VENDA").leftJustified(50) + QStringLiteral(" 1.234.717,89"));

    m.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = 0"));
    l = m.escreve(Modelo::ResumidoCFOP);
    EXPECT_TRUE(l.filter(QStringLiteral("Total das Notas")).isEmpty());
    EXPECT_EQ(l.value(l.size() - 2), QStringLiteral("5102  ") + QStringLiteral("VENDA").leftJustified(50) + QStringLiteral("        0,00"));
}

// The classification reads the note kinds' stock flags: "Contábil" is a kind that moves stock or the
// kind of EC_NOTA_FORA_ESTAB; "Não Contábil" a kind that does not, other than that one (with "Sair NF
// tipo 1" also a kind that moves stock and grades); "Todas" every kind. Kind of person and order
// by number apply with it.
TEST(RelatorioNotas, ClassificacaoPessoaEOrdem)
{
    Mes m;   // notes 101 (company) and 102 (person) of a kind moving stock and grades
    m.a.executa(QStringLiteral("DELETE FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO IN (SELECT ID_MOVIMENTO FROM ENS_MOVIMENTO WHERE NUMERO = '102')"));
    m.a.executa(QStringLiteral("DELETE FROM ENS_MOVIMENTO WHERE NUMERO = '102'"));
    const int soSaldo = m.a.tipoNota(QStringLiteral("SO SALDO"));
    m.a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET BAIXAGRADE = 'N' WHERE CODTIPONOTA = ?"), {soSaldo});
    const int remessa = m.a.tipoNota(QStringLiteral("REMESSA"), QStringLiteral("N"));
    const int fora = m.a.tipoNota(QStringLiteral("FORA DO ESTAB"), QStringLiteral("N"));
    m.a.parametro(QStringLiteral("EC_NOTA_FORA_ESTAB"), QString::number(fora));
    m.a.nota(QStringLiteral("1"), soSaldo, QStringLiteral("105"), m.dia, m.pessoa, 0, 10);
    m.a.nota(QStringLiteral("1"), remessa, QStringLiteral("104"), m.dia, m.empresa, 0, 10);
    m.a.nota(QStringLiteral("1"), fora, QStringLiteral("103"), m.dia, m.pessoa, 0, 10);
    m.filtro.ordem = 2;
    const struct {
        int classificacao;
        bool tipo1;
        int pessoa;
        QStringList numeros;
    } casos[] = {
        {0, false, 2, {"101", "103", "105"}},
        {1, false, 2, {"104"}},
        {1, true, 2, {"101", "104"}},
        {2, false, 2, {"101", "103", "104", "105"}},
        {2, false, 0, {"103", "105"}},
        {2, false, 1, {"101", "104"}},
    };
    for (const auto& c : casos) {
        m.filtro.classificacao = c.classificacao;
        m.filtro.naoContabilTipo1 = c.tipo1;
        m.filtro.pessoa = c.pessoa;
        QStringList numeros;
        for (const Nota& n : Notas(m.filtro)) numeros << n.numero;
        EXPECT_EQ(numeros, c.numeros) << c.classificacao << " " << c.tipo1 << " " << c.pessoa;
    }
}

// A month longer than a packet of notes: the preview opens on what the first packet wrote, and the
// rest is read and written while it shows, ending exactly as the whole list written at once. On
// the page printer the page preview opens on page one; the rest follows.
TEST(RelatorioNotas, JanelaAbreNaPrimeiraPaginaELeORestante)
{
    Mes m(450);
    m.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = DTEMISSAO"));
    PrincipalTeste principal(m.a.amb);
    PreviaGravada previa;
    SaidaGravada saida;
    QStringList naAbertura, video;
    bool continuada = false;
    m.a.amb.dialogos.escolhe(2).escolhe(3);   // "Vídeo", then "J.Tinta/Laser"
    m.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2026, 3, 1));
        t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate(QDate(2026, 3, 31));
        t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Todas"));
        t.clica(QStringLiteral("rbMod2"));
        m.a.amb.dialogos.naJanela([&](QDialog& d) {
            auto* v = dynamic_cast<TformRelVideo*>(&d);
            if (!v) return int(QDialog::Rejected);
            naAbertura = v->Linhas;
            continuada = bool(v->Continuacao);
            v->LeRestante();
            video = v->Linhas;
            return int(QDialog::Accepted);
        });
        t.clica(QStringLiteral("btnImpMatricial"));
        m.a.amb.dialogos.naJanela([&](QDialog&) {
            // the page preview opens once the window is up
            for (int i = 0; i < 20 && previa.paginasNaAbertura.empty(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            return int(QDialog::Accepted);
        });
        t.clica(QStringLiteral("btnImpMatricial"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Relação das Notas de Saída")});

    EXPECT_TRUE(continuada);
    EXPECT_LT(naAbertura.size(), video.size());
    EXPECT_FALSE(naAbertura.contains(QStringLiteral("Total das Notas: 1.239.117,89")));
    EXPECT_EQ(video.mid(0, naAbertura.size()), naAbertura);
    m.filtro.situacao = 1;
    m.filtro.classificacao = 2;
    m.filtro.porEmissao = false;
    const QStringList inteiro = [&] {
        DocumentoTexto doc(QStringLiteral("C:\\REL.TXT"));
        return Escreve(Modelo::Resumido, Saida::Video, m.filtro, {video.value(0), QDate::currentDate(), QString(), false}, Notas(m.filtro), doc);
    }();
    EXPECT_EQ(video.size(), inteiro.size());
    EXPECT_EQ(video.filter(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d  "))).size(), 452);   // each note once
    EXPECT_EQ(video.last(), QStringLiteral("Total das Notas: 1.239.117,89"));
    EXPECT_EQ(video.filter(QStringLiteral("Pagina: ")).size(), inteiro.filter(QStringLiteral("Pagina: ")).size());

    ASSERT_EQ(previa.paginasNaAbertura.size(), 1u);
    EXPECT_EQ(previa.paginasNaAbertura[0], 1);
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_GT(saida.previas[0].quantidade(), 1);
    EXPECT_TRUE(saida.previas[0][saida.previas[0].quantidade() - 1].textos().contains(QStringLiteral("Total das Notas: 1.239.117,89")));
}

// From the menu: the exit window prints "Resumido/Serviço" to the screen preview; an empty period
// says so and prints nothing.
TEST(RelatorioNotas, JanelaDeSaidaImprimeNoVideo)
{
    Mes m;
    PrincipalTeste principal(m.a.amb);
    QStringList linhas;
    m.a.amb.dialogos.escolhe(2);   // "Vídeo"
    m.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_TRUE(t.visivel(QStringLiteral("rbNota2")));   // coupons only for exits
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2026, 3, 1));
        t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate(QDate(2026, 3, 31));
        t.escolhe(QStringLiteral("cbSit"), QStringLiteral("Todas"));
        t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Todas"));
        t.clica(QStringLiteral("rbMod4"));
        m.a.amb.dialogos.naJanela([&](QDialog& d) {
            auto* video = dynamic_cast<TformRelVideo*>(&d);
            EXPECT_NE(video, nullptr);
            if (video) {
                EXPECT_EQ(video->Modo, QStringLiteral("V"));
                linhas = video->Linhas;
            }
            return int(QDialog::Accepted);
        });
        t.clica(QStringLiteral("btnImpMatricial"));
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2025, 1, 1));
        t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate(QDate(2025, 1, 31));
        t.clica(QStringLiteral("btnImpMatricial"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Relação das Notas de Saída")});
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.value(4), QString(121, QLatin1Char('-')));
    EXPECT_EQ(linhas.last(), QStringLiteral("Total das Notas: 1.234.617,89    Total Serviços: 0,00    Total Produtos: 1.234.567,89"));
    EXPECT_EQ(m.a.amb.dialogos.textos().last(), QStringLiteral("Não há dados para as opções!"));
}

// "Resumido" from the window prints each note's line quantities summed (the other models leave
// the lines unread), and a walk-in customer's note under the name typed on the sale.
TEST(RelatorioNotas, JanelaResumidoSomaAsQuantidadesDasLinhas)
{
    Mes m;
    const int avulsa = m.a.nota(QStringLiteral("1"), m.venda, QStringLiteral("103"), m.dia, 0, 0, 20);
    m.a.executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME) VALUES (?, 'JOAO BALCAO')"), {avulsa});
    const int nota = m.a.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_MOVIMENTO WHERE NUMERO = '102'")).toInt();
    const int produto = m.a.mercadoria(QStringLiteral("TINTA"), 10);
    for (int quantidade : {2, 3})
        m.a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, VALORMERCADORIA, "
                                   "VALORTOTAL, TIPO) VALUES (?, ?, ?, ?, 10, 10, 'M')"),
                    {m.a.amb.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), nota, produto, quantidade});
    PrincipalTeste principal(m.a.amb);
    QStringList linhas;
    m.a.amb.dialogos.escolhe(2);   // "Vídeo"
    m.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2026, 3, 1));
        t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate(QDate(2026, 3, 31));
        t.escolhe(QStringLiteral("cbSit"), QStringLiteral("Todas"));
        t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Todas"));
        t.clica(QStringLiteral("rbMod2"));
        m.a.amb.dialogos.naJanela([&](QDialog& d) {
            if (auto* video = dynamic_cast<TformRelVideo*>(&d)) linhas = video->Linhas;
            return int(QDialog::Accepted);
        });
        t.clica(QStringLiteral("btnImpMatricial"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Relação das Notas de Saída")});
    const QStringList nota102 = linhas.filter(QStringLiteral("102 1"));
    ASSERT_EQ(nota102.size(), 1);
    EXPECT_TRUE(nota102[0].endsWith(QStringLiteral("       5,00       50,00"))) << nota102[0].toStdString();
    const QStringList nota103 = linhas.filter(QStringLiteral("103 1"));
    ASSERT_EQ(nota103.size(), 1);
    EXPECT_TRUE(nota103[0].contains(QStringLiteral("103 1          JOAO BALCAO"))) << nota103[0].toStdString();
}

// "Completo" from the window reads what only the detailed models print (the company's CNPJ and state
// registration); "Resumido" leaves those tables unread and prints the same notes.
TEST(RelatorioNotas, JanelaCompletoLeOsDocumentosEResumidoNao)
{
    Mes m;
    PrincipalTeste principal(m.a.amb);
    QStringList completo, resumido;
    m.a.amb.dialogos.escolhe(2).escolhe(2);   // "Vídeo", twice
    m.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2026, 3, 1));
        t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate(QDate(2026, 3, 31));
        t.escolhe(QStringLiteral("cbSit"), QStringLiteral("Todas"));
        t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Todas"));
        for (QStringList* linhas : {&completo, &resumido}) {
            if (linhas == &resumido) t.clica(QStringLiteral("rbMod2"));
            m.a.amb.dialogos.naJanela([linhas](QDialog& d) {
                if (auto* video = dynamic_cast<TformRelVideo*>(&d)) *linhas = video->Linhas;
                return int(QDialog::Accepted);
            });
            t.clica(QStringLiteral("btnImpMatricial"));
        }
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Relação das Notas de Saída")});
    EXPECT_EQ(completo.filter(QStringLiteral("CNPJ: 12.345.678/0001-95")).size(), 1) << completo.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(completo.filter(QStringLiteral("IE: 0623079040081")).size(), 1);
    EXPECT_EQ(resumido.filter(QStringLiteral("DISTRIBUIDORA DE TINTAS")).size(), 1);
    EXPECT_EQ(resumido.last(), QStringLiteral("Total das Notas: 1.234.617,89"));
}

// "Apenas Produtos": the items of the period's exit notes whose product has the PIS and COFINS codes
// and an NCM code; the report and both export files from the exit window.
TEST(RelatorioNotas, ApenasProdutosListaEExporta)
{
    Mes m;
    m.a.parametro(QStringLiteral("ES_CODIGO_NCM"), QStringLiteral("3"));
    const int tinta = m.a.mercadoria(QStringLiteral("TINTA ACRILICA; BRANCA"), 50);
    const int rolo = m.a.mercadoria(QStringLiteral("ROLO DE LA"), 12);
    const int pincel = m.a.mercadoria(QStringLiteral("PINCEL"), 5);   // no NCM code
    m.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODPIS = 4, CODCOFINS = 4"));
    m.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCOFINS = 1 WHERE ID_MERCADORIA = ?"), {rolo});
    for (int id : {tinta, rolo})
        m.a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) VALUES (?, ?, 3, ?)"),
                    {id + 100, id, QStringLiteral("3208%1").arg(id, 4, 10, QLatin1Char('0'))});
    const int nota = int(m.a.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_MOVIMENTO WHERE NUMERO = '102'")).toInt());
    const int excluida = m.a.nota(QStringLiteral("1"), m.venda, QStringLiteral("103"), m.dia, m.pessoa, 0, 50);
    m.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?"), {excluida});
    int item = 8000;
    for (auto [mov, merc] : {std::pair{nota, tinta}, std::pair{nota, rolo}, std::pair{nota, pincel}, std::pair{excluida, tinta}})
        m.a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, VALORMERCADORIA, "
                                   "VALORTOTAL, CODCST, TIPO) VALUES (?, ?, ?, 2, 25, 50, '000', 'M')"),
                    {++item, mov, merc});

    PrincipalTeste principal(m.a.amb);
    SaidaGravada saida;
    m.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_FALSE(t.habilitado(QStringLiteral("editCodPIS")));
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2026, 3, 1));
        t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate(QDate(2026, 3, 31));
        t.clica(QStringLiteral("rbMod6"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("editCodPIS")));
        t.digita(QStringLiteral("editCodCOFINS"), QStringLiteral("x"));   // digits only
        EXPECT_EQ(t.texto(QStringLiteral("editCodCOFINS")), QStringLiteral("4"));
        t.tecla(Qt::Key_Backspace);
        t.clica(QStringLiteral("btnImpMatricial"));
        t.digita(QStringLiteral("editCodCOFINS"), QStringLiteral("4"));
        m.a.amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnImpMatricial"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Relação das Notas de Saída")});
    EXPECT_TRUE(m.a.amb.dialogos.textos().contains(QStringLiteral("Informe os códigos de PIS e COFINS!")));
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList t = saida.previas[0][0].textos();
    for (const char* x : {"Relação de produtos", "Código", "Nº.NF/CF", "TINTA ACRILICA; BRANCA", "102", "Total:   R$50,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x << " | " << t.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("ROLO DE LA")));
    EXPECT_FALSE(t.contains(QStringLiteral("PINCEL")));
    const QStringList txt = AmbienteFrente::linhas(Caminhos::mapeia(QStringLiteral("C:\\cdsItensNF.TXT")));
    EXPECT_EQ(txt, (QStringList{QStringLiteral(";3208%1;TINTA ACRILICA; BRANCA;4;4;000;102;06/03/2026;").arg(tinta, 4, 10, QLatin1Char('0'))}));
    const QStringList xls = AmbienteFrente::linhas(Caminhos::mapeia(QStringLiteral("C:\\cdsItensNF.xls")));
    ASSERT_EQ(xls.size(), 2);
    EXPECT_EQ(xls[1], QStringLiteral(",3208%1,TINTA ACRILICA; BRANCA,4,4,102,06/03/2026,000,\"25,00\",\"2,00\",\"50,00\"").arg(tinta, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(m.a.amb.dialogos.textos().last(), QStringLiteral("Arquivo gerado no C:\\cdsItensNF.xls e C:\\cdsItensNF.TXT separado por ;"));
}
