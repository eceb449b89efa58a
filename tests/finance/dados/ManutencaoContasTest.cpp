#include "finance/ManutencaoContas.h"
#include "finance/formContaCadastro.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QPixmap>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// A customer's instalments and the browser opened from the main menu, as the user reaches it.
struct Contas {
    AmbienteFinanceiro a;
    int cliente = 0, outro = 0;
    QDate hoje;
    Contas()
    {
        hoje = DataServidor();
        cliente = a.cliente(QStringLiteral("JOSE PEREIRA"));
        outro = a.cliente(QStringLiteral("MARIA SOUZA"));
    }
    int n(const QString& sql, const QVariantList& v = {}) { return a.valor(sql, v).toInt(); }
    QString t(const QString& sql, const QVariantList& v = {}) { return a.texto(sql, v); }
    int conta(int cli, const QString& duplicata, const char* valor, const QDate& venc, const QDate& pag = QDate(), const QString& tipo = QStringLiteral("R"))
    {
        const int id = a.conta(cli, tipo, QString::fromLatin1(valor), venc, pag);
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = ? WHERE ID_CONTA = ?"), {duplicata, id});
        return id;
    }
    // The browser from "Contas" > "Receber" (or "Pagar"), driven by `passos`; the windows it
    // opens in turn by `depois`.
    void navegador(std::function<void(Tela&)> passos, QList<DialogosRoteiro::AcaoModal> depois = {}, const QString& item = QStringLiteral("Receber"))
    {
        if (item.isEmpty()) {
            // The customer register's "Contas" button: the customer's instalments at once.
            a.dialogos.naJanela(Tela::roteiro(std::move(passos)));
            for (auto& d : depois) a.dialogos.naJanela(d);
            TformContaCadastro::AbreContas(nullptr, QStringLiteral("R"), QStringLiteral("CLF"), cliente);
            return;
        }
        PrincipalTeste p(a);
        a.dialogos.naJanela(Tela::roteiro(std::move(passos)));
        for (auto& d : depois) a.dialogos.naJanela(d);
        p.menu({QStringLiteral("Contas"), item});
    }
};

// --- search, details and legend ------------------------------------------------------------------

TEST(LocalizarContas, PorNumeroNossoNumeroEValorLevaONavegadorAConta)
{
    Contas c;
    const int a1 = c.conta(c.cliente, QStringLiteral("000123-01"), "150.00", c.hoje.addDays(5));
    c.conta(c.cliente, QStringLiteral("000123-02"), "150.00", c.hoje.addDays(35), c.hoje);
    const int b1 = c.conta(c.outro, QStringLiteral("50%_A'B-01"), "99.90", c.hoje.addDays(10));
    c.conta(c.outro, QStringLiteral("000777-01"), "150.00", c.hoje, QDate(), QStringLiteral("P"));
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = '0004567' WHERE ID_CONTA = ?"), {b1});

    c.navegador(
        [&](Tela& t) {
            EXPECT_TRUE(t.visivel("btnLocalizar"));
            EXPECT_TRUE(t.visivel("btnImagem"));
            t.clica("btnLocalizar");
            // The customer of the instalment found, with it selected.
            EXPECT_EQ(t.texto("eCli"), QStringLiteral("MARIA SOUZA"));
            EXPECT_EQ(t.coluna("dbgConta", QStringLiteral("Duplicata")), QStringList{QStringLiteral("50%_A'B-01")});
            t.tecla(Qt::Key_Escape);
        },
        {Tela::roteiro([&](Tela& l) {
            EXPECT_EQ(l.janela()->windowTitle(), QStringLiteral("Localizar Contas"));
            EXPECT_EQ(l.texto("cbCampo"), QStringLiteral("Número da Conta"));
            // Nothing typed: the warning, no search.
            l.clica("btnBuscar");
            EXPECT_EQ(l.linhas("dbgContas"), 0);
            // Numbers with "%", "_" and a quote are taken literally; receivables only.
            l.digita("eContenha", QStringLiteral("000"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.coluna("dbgContas", QStringLiteral("Nº Conta")), (QStringList{QStringLiteral("000123-01"), QStringLiteral("000123-02")}));
            l.digita("eContenha", QStringLiteral("%_A'"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.coluna("dbgContas", QStringLiteral("Nº Conta")), QStringList{QStringLiteral("50%_A'B-01")});
            l.digita("eContenha", QStringLiteral("_"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.linhas("dbgContas"), 1);
            // By value: one bound only is refused; both give the range.
            l.escolhe("cbCampo", QStringLiteral("Valor"));
            l.digita("eValor1", QStringLiteral("100,00"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.linhas("dbgContas"), 1) << "a search with one bound must not run";
            l.digita("eValor2", QStringLiteral("150,00"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.coluna("dbgContas", QStringLiteral("Valor")), (QStringList{QStringLiteral("150,00"), QStringLiteral("150,00")}));
            // "Valor Pago" with "Em Aberto" turns to "Baixados".
            l.clica("rbAberto");
            l.escolhe("cbCampo", QStringLiteral("Valor Pago"));
            EXPECT_TRUE(l.widget<QRadioButton>("rbBaixados")->isChecked());
            l.digita("eValor1", QStringLiteral("1"));
            l.digita("eValor2", QStringLiteral("1.000"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.coluna("dbgContas", QStringLiteral("Nº Conta")), QStringList{QStringLiteral("000123-02")});
            // Our-number, chosen by a double click.
            l.clica("rbTodos");
            l.escolhe("cbCampo", QStringLiteral("Nosso Número"));
            l.digita("eContenha", QStringLiteral("456"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.coluna("dbgContas", QStringLiteral("Nome/Razão Social")), QStringList{QStringLiteral("MARIA SOUZA")});
            l.clicaCelula("dbgContas", 0, QStringLiteral("Nº Conta"), 2);
        })});
    EXPECT_EQ(c.a.dialogos.textos(),
              (QStringList{QStringLiteral("Preencha os dados para busca corretamente!"), QStringLiteral("Preencha os dados para busca corretamente!")}));
    (void)a1;
}

TEST(LocalizarContas, DuploCliqueEmListaVaziaNaoEscolhe)
{
    Contas c;
    c.navegador([&](Tela& t) {
        t.clica("btnLocalizar");
        EXPECT_EQ(t.linhas("dbgConta"), 0);
        t.tecla(Qt::Key_Escape);
    },
                {Tela::roteiro([&](Tela& l) {
                    l.digita("eContenha", QStringLiteral("X"));
                    l.clica("btnBuscar");
                    EXPECT_EQ(l.linhas("dbgContas"), 0);
                    l.tecla(Qt::Key_Escape);
                })});
}

TEST(LegendaContas, QuarentaEQuatroEstadosComSuasImagens)
{
    Contas c;
    c.navegador([&](Tela& t) {
        t.clica("btnImagem");
        t.tecla(Qt::Key_Escape);
    },
                {Tela::roteiro([&](Tela& l) {
                    EXPECT_EQ(l.titulos("dbgImagem"), (QStringList{QStringLiteral("Imagem"), QStringLiteral("Descrição da Imagem")}));
                    const QStringList textos = l.coluna("dbgImagem", QStringLiteral("Descrição da Imagem"));
                    ASSERT_EQ(textos.size(), 44);
                    EXPECT_EQ(textos[0], QStringLiteral("Conta em aberto no vencimento"));
                    EXPECT_EQ(textos[14], QStringLiteral("Duplicata"));
                    EXPECT_EQ(textos[28], QStringLiteral("Acordo"));
                    EXPECT_EQ(textos[41], QStringLiteral("Acordo quitado com cartão"));
                    EXPECT_EQ(textos[43], QStringLiteral("Prejuízo ou SPC"));
                    auto* g = l.widget<QTableWidget>("dbgImagem");
                    // Each row draws the browser's own picture of its state.
                    EXPECT_EQ(g->item(28, 0)->data(Qt::DecorationRole).value<QPixmap>().toImage(), ImagemEstadoConta(28).toImage());
                    EXPECT_NE(ImagemEstadoConta(1).toImage(), ImagemEstadoConta(4).toImage());
                    l.tecla(Qt::Key_Escape);
                })});
}

// A sale of three lines, one of them returned in full, behind an instalment.
TEST(DetalhesConta, ItensVendidosDaVendaSemOsDevolvidos)
{
    Contas c;
    const int mov = c.a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    c.a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, DTEMISSAO, VALORNOTA, ID_CLIFOR) VALUES (?, '1', '4711', ?, 80, ?)"),
                {mov, c.hoje, c.cliente});
    int linha = 0;
    auto item = [&](const char* descricao, const char* qt, const char* preco) {
        ++linha;
        c.a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, TIPO, QUANTIDADE, VALORMERCADORIA, VALORTOTAL) "
                                   "VALUES (?, ?, 'A', ?, ?, ?)"),
                    {mov * 100 + linha, mov, QString::fromLatin1(qt), QString::fromLatin1(preco), QString::fromLatin1(preco)});
        c.a.executa(QStringLiteral("INSERT INTO ENS_MERCADORIAAVULSA (ID_MERCADORIAAVULSA, ID_ITENSMOVIMENTO, ID_MOVIMENTO, DESCRICAO) VALUES (?, ?, ?, ?)"),
                    {mov * 100 + linha, mov * 100 + linha, mov, QString::fromLatin1(descricao)});
    };
    item("CANETA AZUL", "3", "10.00");
    item("CADERNO", "2", "25.00");
    item("CADERNO", "-2", "25.00");
    item("BORRACHA", "5", "2.00");
    const int id = c.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("80.00"), c.hoje.addDays(30), QDate(), mov);

    EXPECT_EQ(ItensVendidos(mov).size(), 2);
    c.navegador([&](Tela& t) {
        t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
        t.clica("btnDetalhes");
        t.tecla(Qt::Key_Escape);
    },
                {Tela::roteiro([&](Tela& d) {
                    EXPECT_EQ(d.janela()->windowTitle(), QStringLiteral("Detalhamento da Compra"));
                    EXPECT_EQ(d.texto("lNumero"), QStringLiteral("4711"));
                    EXPECT_EQ(d.texto("lDocto"), QString::number(id) + QStringLiteral("-01"));
                    EXPECT_EQ(d.texto("lValorParcela"), QStringLiteral("80,00"));
                    EXPECT_EQ(d.texto("lValorNota"), QStringLiteral("80,00"));
                    EXPECT_EQ(d.coluna("dbgItens", QStringLiteral("Descrição")), (QStringList{QStringLiteral("BORRACHA"), QStringLiteral("CANETA AZUL")}));
                    EXPECT_EQ(d.coluna("dbgItens", QStringLiteral("Pr.Total")), (QStringList{QStringLiteral("10,00"), QStringLiteral("30,00")}));
                    d.tecla(Qt::Key_Escape);
                })},
                QString());

    // Everything returned: the message, no window.
    c.a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = 0 WHERE ID_MOVIMENTO = ?"), {mov});
    c.navegador([&](Tela& t) {
        t.digita("eCli", QStringLiteral("JOSE PEREIRA"));
        t.tecla(Qt::Key_Tab);
        t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
        t.clica("btnDetalhes");
        t.tecla(Qt::Key_Escape);
    },
                {}, QString());
    EXPECT_EQ(c.a.dialogos.textos().last(), QStringLiteral("Ítens do Movimento não encontrados!"));
}

} // namespace
