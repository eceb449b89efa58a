// Half-cent discounts on the sale note: the amount of a percentage goes to the even cent, in the
// note window's discount boxes, in its total, in the "Desconto na Nota" dialog and on the stored
// note. Money held as binary doubles sent about a third of these ties the wrong way.
#include "sales/formVendaCadastro.h"
#include "sales/formVendaDesconto.h"
#include "tests/sales/CenarioJanelaVenda.h"

#include <gtest/gtest.h>

#include <span>

namespace {

// Goods, percentage, discount and total as the window shows them.
struct Empate {
    const char* preco;
    const char* percentual;
    const char* desconto;
    const char* total;
};
const Empate empates[] = {
    {"20,30", "5", "1,02", "19,28"},    // 1,015
    {"20,50", "5", "1,02", "19,48"},    // 1,025
    {"10,90", "5", "0,54", "10,36"},    // 0,545
    {"24,50", "5", "1,22", "23,28"},    // 1,225
    {"12,35", "10", "1,24", "11,11"},   // 1,235
    {"0,30", "5", "0,02", "0,28"},      // 0,015
    {"20,29", "5", "1,01", "19,28"},    // 1,0145: no tie, rounded down
};

struct ArredondamentoVenda : CenarioJanelaVenda {};

// The window, its boxes and the stored note, for the first four ties (each a note of its own).
TEST_F(ArredondamentoVenda, PercentualNaNotaDaODescontoEOTotalNoCentavoPar)
{
    a.parametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("20"));
    for (const Empate& e : std::span(empates).first(4)) {
        SCOPED_TRACE(std::string(e.preco) + " x " + e.percentual + " %");
        const int produto = a.mercadoria(QStringLiteral("ITEM ") + QLatin1String(e.preco), Currency::deTexto(QLatin1String(e.preco))->toDouble(), 10);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
            t.tecla(Qt::Key_Return);
            t.clica(QStringLiteral("sbGridInsereProd"));
            linha(t, QString::number(produto), {}, QStringLiteral("1"));
            t.tecla(Qt::Key_Escape);
            EXPECT_EQ(t.texto(QStringLiteral("dbeTotalMercadorias")), QLatin1String(e.preco));
            t.digita(QStringLiteral("Desconto (%):"), QLatin1String(e.percentual));
            t.tecla(Qt::Key_Return);
            EXPECT_EQ(t.texto(QStringLiteral("Valor do Desconto:")), QLatin1String(e.desconto));
            t.tecla(Qt::Key_Return);
            EXPECT_EQ(t.texto(QStringLiteral("Valor do Desconto:")), QLatin1String(e.desconto));
            EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QLatin1String(e.total));
            t.digita(QStringLiteral("edtCliente"), QString::number(cli));
            t.tecla(Qt::Key_Return);
            t.tecla(Qt::Key_S, Qt::AltModifier);
            EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
            t.tecla(Qt::Key_Escape);
        }));
        {
            TformVendaCadastro janela(nullptr);
            Dialogos::Modal(janela);
        }
        EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
        // Stored as shown: the total is goods less the discount, to the cent.
        const QString desconto = QString::fromLatin1(e.desconto).replace(QLatin1Char(','), QLatin1Char('.'));
        const QString total = QString::fromLatin1(e.total).replace(QLatin1Char(','), QLatin1Char('.'));
        EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORDESCONTO || '|' || VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {a.ultimaNota()}),
                  desconto + QLatin1Char('|') + total);
    }
}

TEST_F(ArredondamentoVenda, DialogoDeDescontoDaOValorNoCentavoPar)
{
    for (const Empate& e : empates) {
        SCOPED_TRACE(std::string(e.preco) + " x " + e.percentual + " %");
        OpcoesVenda opcoes;
        opcoes.valorPecas = *Currency::deTexto(QLatin1String(e.preco));
        TformVendaDesconto dialogo(nullptr, opcoes);
        dialogo.show();
        Tela d(&dialogo);
        d.digita(QStringLiteral("DBEdit2"), QLatin1String(e.percentual));
        d.tecla(Qt::Key_Return);
        EXPECT_EQ(d.texto(QStringLiteral("dbeValor")), QLatin1String(e.desconto));
        d.clica(QStringLiteral("btnConfirmaData"));
        EXPECT_TRUE(dialogo.Confirmado);
        EXPECT_EQ(opcoes.descontoValor, *Currency::deTexto(QLatin1String(e.desconto)));
    }
}

} // namespace
