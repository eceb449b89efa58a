/*
 * Drives the instalment browser and the windows it opens as a user would, then checks grids,
 * messages and database rows for search, details, negotiation, deletion, change, history and
 * creation of accounts. Window scripts, answers and typed text are queued before the action that
 * needs them, because a modal window holds up the click that opened it until its own script closes
 * it. Contas supplies two customers and the server's date; Negociacao adds the registers, rates
 * and defaults that a renegotiation needs. Some tests also call functions such as RecusaExclusao,
 * ExcluiContas and GravaAlteracaoConta directly, to reach the refusals met when a row has changed
 * since it was read.
 */
#include "finance/ManutencaoContas.h"
#include "finance/formContaAltera.h"
#include "finance/formContaCadastro.h"
#include "framework/Sessao.h"
#include "registers/clientes/dmCLF.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "platform/report/SaidaGravada.h"
#include "tests/support/Tela.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPixmap>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// A customer's instalments and the browser opened from the main menu, as the user reaches it.
struct Contas {
    AmbienteFinanceiro a;
    // Customer keys, filled in by the constructor. cliente is the one whose receivables navegador
    // opens when it gets an empty item; outro owns the rows that show whether the browser really
    // moved to another customer.
    int cliente = 0, outro = 0;
    QDate hoje;
    Contas()
    {
        // Due and payment dates are offsets from the server's date, not the workstation's, so they
        // agree with SQL that works from CURRENT_DATE, as the notary test does.
        hoje = DataServidor();
        cliente = a.cliente(QStringLiteral("JOSE PEREIRA"));
        outro = a.cliente(QStringLiteral("MARIA SOUZA"));
    }
    // toInt() gives 0 for a value that is null or not a number, so outside a COUNT an expected 0
    // would not tell a missing row from a real zero.
    int n(const QString& sql, const QVariantList& v = {}) { return a.valor(sql, v).toInt(); }
    QString t(const QString& sql, const QVariantList& v = {}) { return a.texto(sql, v); }
    int conta(int cli, const QString& duplicata, const char* valor, const QDate& venc, const QDate& pag = QDate(), const QString& tipo = QStringLiteral("R"))
    {
        // A null pag leaves the instalment open and a date makes it settled. valor is in SQL
        // notation with a point, "150.00", whereas the windows show and take "150,00".
        const int id = a.conta(cli, tipo, QString::fromLatin1(valor), venc, pag);
        // The row arrives with a number of its own, its key followed by "-01" as the details test
        // expects, so a chosen DUPLICATA has to be written over it in a second step.
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = ? WHERE ID_CONTA = ?"), {duplicata, id});
        return id;
    }
    // The browser from "Contas" > "Receber" (or "Pagar"), driven by `passos`; the windows it
    // opens in turn by `depois`.
    void navegador(std::function<void(Tela&)> passos, QList<DialogosRoteiro::AcaoModal> depois = {}, const QString& item = QStringLiteral("Receber"))
    {
        // An empty item selects the route without the main menu. Tests pass QString() when they
        // want the grid filled from the start, with no customer to type first.
        if (item.isEmpty()) {
            // The customer register's "Contas" button: the customer's instalments at once.
            a.dialogos.naJanela(Tela::roteiro(std::move(passos)));
            // Windows take their scripts in the order queued, so the browser's goes in first and
            // depois must follow the sequence in which passos opens the others.
            for (auto& d : depois) a.dialogos.naJanela(d);
            // The call returns when the browser has closed. That is why scripts may capture the
            // test's locals by reference and why database checks can stand right after navegador.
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
    // The four rows make a wrong filter visible. Two share the prefix 000123 and the value 150.00,
    // one open and one settled; the third holds SQL wildcards and a quote; the fourth is a payable
    // that would turn up under both "000" and 150,00 if the kinds were mixed.
    const int a1 = c.conta(c.cliente, QStringLiteral("000123-01"), "150.00", c.hoje.addDays(5));
    c.conta(c.cliente, QStringLiteral("000123-02"), "150.00", c.hoje.addDays(35), c.hoje);
    const int b1 = c.conta(c.outro, QStringLiteral("50%_A'B-01"), "99.90", c.hoje.addDays(10));
    c.conta(c.outro, QStringLiteral("000777-01"), "150.00", c.hoje, QDate(), QStringLiteral("P"));
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = '0004567' WHERE ID_CONTA = ?"), {b1});

    c.navegador(
        [&](Tela& t) {
            EXPECT_TRUE(t.visivel("btnLocalizar"));
            EXPECT_TRUE(t.visivel("btnImagem"));
            // The click returns after the search window's script has run to its end, so the checks
            // below see the browser as the choice left it, on a customer that nobody typed.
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
            // Read as a LIKE wildcard, "_" would match the three receivables; taken literally it
            // is found in one.
            l.digita("eContenha", QStringLiteral("_"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.linhas("dbgContas"), 1);
            // By value: one bound only is refused; both give the range.
            l.escolhe("cbCampo", QStringLiteral("Valor"));
            // The grid still holds the single row of the "_" search. Had 100,00 alone been run as
            // a lower bound, the two rows of 150,00 would have replaced it, so a count of 1 shows
            // that no search took place.
            l.digita("eValor1", QStringLiteral("100,00"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.linhas("dbgContas"), 1) << "a search with one bound must not run";
            // Both ends belong to the range: the instalments of exactly 150,00 come back with
            // 150,00 as the upper bound, while 99,90 falls below the lower one.
            l.digita("eValor2", QStringLiteral("150,00"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.coluna("dbgContas", QStringLiteral("Valor")), (QStringList{QStringLiteral("150,00"), QStringLiteral("150,00")}));
            // "Valor Pago" with "Em Aberto" turns to "Baixados".
            l.clica("rbAberto");
            l.escolhe("cbCampo", QStringLiteral("Valor Pago"));
            // Choosing the field moves the radio button by itself; the test does not click it. The
            // settled 000123-02 is therefore what the search below must find.
            EXPECT_TRUE(l.widget<QRadioButton>("rbBaixados")->isChecked());
            l.digita("eValor1", QStringLiteral("1"));
            // The point is the thousands separator in the window's notation, so the range ends at
            // one thousand. Read as a decimal point it would run from 1 to 1.
            l.digita("eValor2", QStringLiteral("1.000"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.coluna("dbgContas", QStringLiteral("Nº Conta")), QStringList{QStringLiteral("000123-02")});
            // Our-number, chosen by a double click.
            l.clica("rbTodos");
            // The filter was widened first because MARIA SOUZA's instalment is open and the
            // previous step had left the window on "Baixados".
            l.escolhe("cbCampo", QStringLiteral("Nosso Número"));
            l.digita("eContenha", QStringLiteral("456"));
            l.clica("btnBuscar");
            EXPECT_EQ(l.coluna("dbgContas", QStringLiteral("Nome/Razão Social")), QStringList{QStringLiteral("MARIA SOUZA")});
            // 456 lies inside 0004567, which is how the row was found. The last argument is the
            // number of clicks, and the double click both chooses the row and closes the window.
            l.clicaCelula("dbgContas", 0, QStringLiteral("Nº Conta"), 2);
        })});
    // One warning comes from the empty text and one from the single bound. A third would mean that
    // a valid search had been refused.
    EXPECT_EQ(c.a.dialogos.textos(),
              (QStringList{QStringLiteral("Preencha os dados para busca corretamente!"), QStringLiteral("Preencha os dados para busca corretamente!")}));
    (void)a1;
}

// Leaves the search with Escape after it found nothing. The test creates no instalment, so "X" has
// nothing to match and the browser must still be empty afterwards.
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

// The number and our-number searches find what a plain "contains" finds, through the tails the
// instalment's trigger keeps as numbers are written, changed and removed.
TEST(LocalizarContas, TrechoDoNumeroAcompanhaAsAlteracoes)
{
    Contas c;
    // The rows cover what a fragment can meet: the same digits twice in one number, a settled
    // instalment, and a payable 000123-09 that would match "123" and "0123-0" if the kind were
    // ignored.
    c.conta(c.cliente, QStringLiteral("000123-01"), "10.00", c.hoje);
    c.conta(c.cliente, QStringLiteral("000123-02"), "10.00", c.hoje, c.hoje);
    c.conta(c.cliente, QStringLiteral("123123"), "10.00", c.hoje);
    const int mudada = c.conta(c.outro, QStringLiteral("000999-01"), "10.00", c.hoje);
    const int apagada = c.conta(c.outro, QStringLiteral("000124-01"), "10.00", c.hoje);
    const int nn = c.conta(c.outro, QStringLiteral("X1"), "10.00", c.hoje);
    c.conta(c.outro, QStringLiteral("000123-09"), "10.00", c.hoje, QDate(), QStringLiteral("P"));
    // The changes go in by plain SQL, without the program's saving code, so the search data must
    // follow the table itself. The our-number is written twice so that the fragments of 00098765
    // have to give way to those of 11198765.
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = '000555-01' WHERE ID_CONTA = ?"), {mudada});
    c.a.executa(QStringLiteral("DELETE FROM CNT_CONTA WHERE ID_CONTA = ?"), {apagada});
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = '00098765' WHERE ID_CONTA = ?"), {nn});
    c.a.executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = '11198765' WHERE ID_CONTA = ?"), {nn});

    // A case reads as field, text typed and numbers expected. The our-number cases also list
    // DUPLICATA, here X1, since that is what the loop collects. For example, "0098" sits in
    // 00098765 but not in 11198765, so it must find nothing.
    const struct {
        BuscaConta::Campo campo;
        const char* texto;
        QStringList achadas;
    } casos[] = {
        {BuscaConta::Numero, "123", {"000123-01", "000123-02", "123123"}},   // twice in "123123", listed once
        {BuscaConta::Numero, "0123-0", {"000123-01", "000123-02"}},
        {BuscaConta::Numero, "-01", {"000123-01", "000555-01"}},              // the removed one is gone
        {BuscaConta::Numero, "999", {}},                                      // the number before the change
        {BuscaConta::Numero, "555", {"000555-01"}},
        {BuscaConta::Numero, "12", {"000123-01", "000123-02", "123123"}},     // short texts read every instalment
        {BuscaConta::Numero, "000123-01-e-um-texto-mais-longo-que-o-campo", {}},
        {BuscaConta::NossoNumero, "987", {"X1"}},
        {BuscaConta::NossoNumero, "198", {"X1"}},
        {BuscaConta::NossoNumero, "0098", {}},                                // the our-number before the change
    };
    for (const auto& k : casos) {
        // A new BuscaConta per case keeps one case's filter out of the next. The other fields stay
        // at their defaults, which let settled rows through, as 000123-02 shows. Ordered lists are
        // compared, so the order of the results counts too.
        BuscaConta b;
        b.campo = k.campo;
        b.texto = QString::fromUtf8(k.texto);
        QStringList achadas;
        for (const ContaEncontrada& e : LocalizaContas(b)) achadas << e.duplicata;
        EXPECT_EQ(achadas, k.achadas) << k.texto;
    }
    // The table is read directly because a leftover fragment with no instalment behind it might
    // not show up in a search.
    EXPECT_EQ(c.n(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA_BUSCA WHERE ID_CONTA = ?"), {apagada}), 0);
}

// The row number in the legend is the state's number: row 28 must carry the picture of
// ImagemEstadoConta(28). The sampled descriptions therefore pin the order as well, and a state
// inserted in the middle would shift them.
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
                    // An ASSERT because the indexes below, up to 43, would run past the end of a
                    // shorter list. It returns from this lambda, not from the test.
                    ASSERT_EQ(textos.size(), 44);
                    EXPECT_EQ(textos[0], QStringLiteral("Conta em aberto no vencimento"));
                    EXPECT_EQ(textos[14], QStringLiteral("Duplicata"));
                    EXPECT_EQ(textos[28], QStringLiteral("Acordo"));
                    EXPECT_EQ(textos[41], QStringLiteral("Acordo quitado com cartão"));
                    EXPECT_EQ(textos[43], QStringLiteral("Prejuízo ou SPC"));
                    // The grid keeps the picture in column 0 under the decoration role. Pictures
                    // are compared as QImage because QPixmap has no equality operator.
                    auto* g = l.widget<QTableWidget>("dbgImagem");
                    // Each row draws the browser's own picture of its state.
                    EXPECT_EQ(g->item(28, 0)->data(Qt::DecorationRole).value<QPixmap>().toImage(), ImagemEstadoConta(28).toImage());
                    // Without this, a function that returned the same picture whatever the state
                    // would pass the comparison above.
                    EXPECT_NE(ImagemEstadoConta(1).toImage(), ImagemEstadoConta(4).toImage());
                    l.tecla(Qt::Key_Escape);
                })});
}

// A sale of three lines, one of them returned in full, behind an instalment.
TEST(DetalhesConta, ItensVendidosDaVendaSemOsDevolvidos)
{
    Contas c;
    // This key ties together the sale's header, its item lines, their descriptions and the
    // instalment made further down, which is how the details window gets from a row of the browser
    // to the goods.
    const int mov = c.a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    c.a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, DTEMISSAO, VALORNOTA, ID_CLIFOR) VALUES (?, '1', '4711', ?, 80, ?)"),
                {mov, c.hoje, c.cliente});
    int linha = 0;
    auto item = [&](const char* descricao, const char* qt, const char* preco) {
        ++linha;
        // Item keys are mov * 100 + linha: for movement 12 they are 1201, 1202 and so on. preco
        // goes into VALORTOTAL too, so the line totals expected in the window have to come from a
        // multiplication by the quantity.
        c.a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, TIPO, QUANTIDADE, VALORMERCADORIA, VALORTOTAL) "
                                   "VALUES (?, ?, 'A', ?, ?, ?)"),
                    {mov * 100 + linha, mov, QString::fromLatin1(qt), QString::fromLatin1(preco), QString::fromLatin1(preco)});
        c.a.executa(QStringLiteral("INSERT INTO ENS_MERCADORIAAVULSA (ID_MERCADORIAAVULSA, ID_ITENSMOVIMENTO, ID_MOVIMENTO, DESCRICAO) VALUES (?, ?, ?, ?)"),
                    {mov * 100 + linha, mov * 100 + linha, mov, QString::fromLatin1(descricao)});
    };
    // The returned notebook is a second line of -2 against 2; together they make 0 and the
    // description drops out, leaving two of four lines. The totals are 3 x 10.00 = 30,00 and 5 x
    // 2.00 = 10,00, listed by description and not in order of entry.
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
    // With the quantities at 0 the button answers with a message instead of a window, hence the
    // empty list of further scripts.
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

namespace {

// --- negotiation, deletion and undoing ------------------------------------------------------------

// What a renegotiation needs: a condition of two instalments at 30 and 60 days, a document type,
// a bank, the charges' rates and two plans of accounts.
struct Negociacao : Contas {
    // These keys serve both the inserts and the expected results. The cost centre and the plans
    // have different numbers, so a swapped pair would show in a split such as "21 32".
    int condicao = 5, tipoDoc = 3, banco = 7, centro = 21, planoA = 31, planoB = 32;
    Negociacao()
    {
        a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (?, 'BANCO DO BRASIL', '001')"), {banco});
        a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (?, 'DUPLICATA')"), {tipoDoc});
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA) VALUES (?, '2X', 2, 0)"), {condicao});
        // k = 0 sets instalment 1 to 30 days and k = 1 sets instalment 2 to 60. This is an UPDATE,
        // so the rows must already exist once the condition is inserted with PARCELAS = 2;
        // otherwise it would change nothing.
        for (int k = 0; k < 2; ++k)
            a.executa(QStringLiteral("UPDATE GER_PARCELAS SET INTERVALO = ? WHERE CODCONDICAOPAGAMENTO = ? AND CODPARCELAS = ?"), {(k + 1) * 30, condicao, k + 1});
        a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (?, 'LOJA')"), {centro});
        for (auto [cod, nome] : {std::pair{planoA, "VENDAS"}, std::pair{planoB, "SERVICOS"}})
            a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (?, ?, 'R', 'A')"), {cod, QString::fromUtf8(nome)});
        // Percentages in comma notation: interest of 0,033 per day late and a fine of 2 charged
        // once. Ten days late, 100.00 owes 0.33 and 2.00, making 102.33. With CO_CARENCIA at 0 the
        // ten days count in full.
        a.parametro(QStringLiteral("CO_TAXA_JUROS"), QStringLiteral("0,033"));
        a.parametro(QStringLiteral("CO_TAXA_MULTA"), QStringLiteral("2"));
        a.parametro(QStringLiteral("CO_CARENCIA"), QStringLiteral("0"));
        a.parametro(QStringLiteral("CO_TX_ANTECIPACAO"), QStringLiteral("0"));
        a.parametro(QStringLiteral("CO_CC_PARAO"), QString::number(centro));
        a.executa(QStringLiteral("INSERT INTO CNT_MOEDA (CODMOEDA, NOME, SIMBOLO) VALUES (1, 'REAL', 'R$')"));
        a.executa(QStringLiteral("INSERT INTO CNT_CLASSIFICACAO (CODCLASSIFICACAO, NOME) VALUES (1, 'NORMAL')"));
        a.parametro(QStringLiteral("CO_MOEDA_PADRAO"), QStringLiteral("1"));
        a.parametro(QStringLiteral("CO_CLASSIF_PADRAO"), QStringLiteral("1"));
    }
    int contaComRateio(const char* valor, int dias, int plano)
    {
        const int id = a.conta(cliente, QStringLiteral("R"), QString::fromLatin1(valor), hoje.addDays(dias));
        // VALOR is copied from the instalment just inserted, so the single line of 100 % equals it
        // from the start. A negative dias puts the due date in the past.
        a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) "
                                 "SELECT ID_CONTA, ?, ?, 100, VALOR FROM CNT_CONTA WHERE ID_CONTA = ?"),
                  {centro, plano, id});
        return id;
    }
    // The creation window of a negotiation: its value, then the data a user gives it.
    std::function<int(QDialog&)> criacao(const QString& titulo, const QString& valor)
    {
        // With this local copy, [=] stores the date itself in the closure. Using the member
        // directly would make the closure hold the this pointer instead.
        const QDate hoje = this->hoje;
        // The closure runs when the window opens, after criacao has returned. The value is checked
        // before anything is typed, because the window must arrive with the negotiated total
        // filled in. The date is typed as eight digits without separators.
        return Tela::roteiro([=](Tela& t) {
            EXPECT_EQ(t.janela()->windowTitle(), titulo);
            EXPECT_EQ(t.texto("edtValor"), valor);
            t.digita("edtEmissao", hoje.toString(QStringLiteral("ddMMyyyy")));
            t.escolhe("cbTipoDocumento", QStringLiteral("DUPLICATA"));
            t.escolhe("cbLocalCobranca", QStringLiteral("BANCO DO BRASIL"));
            t.escolhe("cbCondicao", QStringLiteral("2X"));
            t.clica("btnOK");
        });
    }
    static void menuNegociar(Tela& t, const char* acao)
    {
        // The menu is hidden before the action fires, since an open popup would hold mouse and
        // keyboard while the action brings up a modal window. The action belongs to the menu and
        // outlives hide(). A failed ASSERT returns from this helper, and the calling script goes
        // on.
        t.clica("btnNegociar");
        auto* menu = t.janela()->findChild<QMenu*>(QStringLiteral("pmNegociar"));
        ASSERT_TRUE(menu && menu->isVisible());
        QAction* a = menu->findChild<QAction*>(QString::fromLatin1(acao));
        menu->hide();
        ASSERT_TRUE(a);
        a->trigger();
    }
};

// Two overdue receivables renegotiated into an agreement with their fine and interest; the
// agreement undone from one of its instalments brings the two back as they were.
TEST(NegociacaoContas, AcordoComEncargosEDesfeitoRestauraAsOriginais)
{
    Negociacao n;
    // Ten days late at the fixture's rates, 100.00 owes 2.00 + 0.33 and 200.00 owes 4.00 + 0.66,
    // so the 300.00 becomes the 306,99 expected in the browser and in the creation window.
    const int v1 = n.contaComRateio("100.00", -10, n.planoA);
    const int v2 = n.contaComRateio("200.00", -10, n.planoB);
    // Both from one sale: the agreement carries that sale's movement.
    n.a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, NUMERO, TIPO, VALORNOTA, DTEMISSAO) VALUES (777, '000777', '1', 300, ?)"),
                {n.hoje.addDays(-40)});
    n.a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_MOVIMENTO = 777 WHERE ID_CONTA IN (?, ?)"), {v1, v2});
    n.a.dialogos.responde(Dialogos::Resposta::Sim);   // "Deseja obter o código sequencial?"
    n.navegador(
        [&](Tela& t) {
            // Ctrl+T takes both rows into the selection; clicking a single cell, as other tests
            // do, would negotiate one instalment.
            t.tecla(Qt::Key_T, Qt::ControlModifier);
            EXPECT_EQ(t.texto("eAbertaJuros"), QStringLiteral("R$ 306,99"));
            Negociacao::menuNegociar(t, "GerarAcordo");
            // The browser shows the customer's open instalments: the agreement's two.
            EXPECT_EQ(t.coluna("dbgConta", QStringLiteral("Valor")), (QStringList{QStringLiteral("153,50"), QStringLiteral("153,49")}));
            t.tecla(Qt::Key_Escape);
        },
        {n.criacao(QStringLiteral("Inclusão de Acordo à Receber"), QStringLiteral("306,99")), Tela::roteiro([](Tela& r) { r.clica("btnFechar"); })},
        QString());
    // LIST passes over nulls, so "EE" demands the status on both originals; one left untouched
    // would give "E". The messages shown are printed on failure because a refusal in a window
    // would explain it.
    EXPECT_EQ(n.t(QStringLiteral("SELECT LIST(STATUS, '') FROM CNT_CONTA WHERE ID_CONTA IN (?, ?)"), {v1, v2}), QStringLiteral("EE"))
        << n.a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    const int grupo = n.n(QStringLiteral("SELECT MAX(ID_ACORDODUPLICATA) FROM CNT_CONTASACORDODUPLICATA"));
    EXPECT_EQ(n.n(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTASACORDODUPLICATA WHERE ID_ACORDODUPLICATA = ? AND ID_CONTA IN (?, ?)"), {grupo, v1, v2}), 2);
    // 306.99 / 2 = 153.495 does not fit in cents. The first instalment takes 153.50 and the second
    // the remainder, 153.49, so together they make 306.99 again.
    EXPECT_EQ(n.t(QStringLiteral("SELECT LIST(CATEGORIA || ' ' || VALOR, '|') FROM (SELECT CATEGORIA, VALOR FROM CNT_CONTA "
                                 "WHERE ID_ACORDODUPLICATA = ? ORDER BY ID_CONTA)"),
                  {grupo}),
              QStringLiteral("A 153.50|A 153.49"));
    // COALESCE is needed because LIST would skip a null and hide an instalment that had lost its
    // movement.
    EXPECT_EQ(n.t(QStringLiteral("SELECT LIST(COALESCE(ID_MOVIMENTO, 0), '|') FROM CNT_CONTA WHERE ID_ACORDODUPLICATA = ?"), {grupo}),
              QStringLiteral("777|777"));
    // Their split follows the renegotiated ones' plans, each totalling its instalment.
    EXPECT_EQ(n.t(QStringLiteral("SELECT LIST(S, '|') FROM (SELECT C.ID_CONTA, SUM(P.VALOR) AS S FROM CNT_CONTA C JOIN CNT_CONTAPCCC P "
                                 "ON P.ID_CONTA = C.ID_CONTA WHERE C.ID_ACORDODUPLICATA = ? GROUP BY C.ID_CONTA ORDER BY C.ID_CONTA)"),
                  {grupo}),
              QStringLiteral("153.50|153.49"));

    // The linked accounts of the agreement in its history.
    n.navegador([&](Tela& t) {
        t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
        t.clica("btnHistorico");
        t.tecla(Qt::Key_Escape);
    },
                {Tela::roteiro([&](Tela& h) {
                    EXPECT_TRUE(h.janela()->windowTitle().endsWith(QStringLiteral(" - Contas Vinculadas ao Acordo")));
                    EXPECT_TRUE(h.visivel("dbgAcordo"));
                    EXPECT_FALSE(h.visivel("dbgHistorico"));
                    EXPECT_EQ(h.coluna("dbgAcordo", QStringLiteral("Nº")), (QStringList{QStringLiteral("01º"), QStringLiteral("02º")}));
                    EXPECT_EQ(h.coluna("dbgAcordo", QStringLiteral("Valor")), (QStringList{QStringLiteral("100,00"), QStringLiteral("200,00")}));
                    // The recorder has to exist before the click for the preview to land in it,
                    // and its size is asserted before it is indexed. The printed total is that of
                    // the linked originals, 100.00 + 200.00, without the charges that made the
                    // agreement 306,99.
                    SaidaGravada saida;
                    h.clica("btnImprimir");
                    ASSERT_EQ(saida.previas.size(), 1u);
                    const QStringList textos = saida.previas[0][0].textos();
                    EXPECT_TRUE(textos.contains(QStringLiteral("DETALHAMENTO:")) && textos.contains(QStringLiteral("JOSE PEREIRA"))) << textos.join("|").toStdString();
                    EXPECT_TRUE(textos.contains(QStringLiteral("Valor Total: R$ 300,00"))) << textos.join("|").toStdString();
                    EXPECT_TRUE(textos.contains(QStringLiteral("Dt.Lançamento")));
                    h.tecla(Qt::Key_Escape);
                })},
                QString());

    // Undone: a question about the group, then everything back in one go.
    n.a.dialogos.responde(Dialogos::Resposta::Sim);
    n.navegador([&](Tela& t) {
        // One instalment of the two is enough, because the group is undone and not the row. The
        // originals return at 100,00 and 200,00, so the charges go away with the agreement.
        t.clicaCelula("dbgConta", 1, QStringLiteral("Duplicata"));
        t.clica("btnExcluir");
        EXPECT_EQ(t.coluna("dbgConta", QStringLiteral("Valor")), (QStringList{QStringLiteral("100,00"), QStringLiteral("200,00")}));
        t.tecla(Qt::Key_Escape);
    },
                {}, QString());
    EXPECT_TRUE(n.a.dialogos.mensagens().last().texto.startsWith(QStringLiteral("Esta parcela faz parte de um acordo ou duplicata!")));
    // Undoing keeps the agreement's instalments as rows marked 'E' but removes the links outright.
    // An original counts as restored when its status is null again and ABERTA is 1.
    EXPECT_EQ(n.n(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_ACORDODUPLICATA = ? AND STATUS = 'E'"), {grupo}), 2);
    EXPECT_EQ(n.n(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTASACORDODUPLICATA")), 0);
    EXPECT_EQ(n.n(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CONTA IN (?, ?) AND STATUS IS NULL AND ABERTA = 1"), {v1, v2}), 2);
    // There is no filter on the instalment, so this counts the deletion audits of the whole test,
    // from the making of the agreement to its undoing.
    EXPECT_EQ(n.n(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'CNA'")), 4);
}

// A payable renegotiated passes its value without charges; a single instalment made a duplicate
// is only renumbered; the payables of other months are refused together when so set.
TEST(NegociacaoContas, DuplicataDeUmaParcelaEContasAPagarDoMesmoMes)
{
    Negociacao n;
    n.a.parametro(QStringLiteral("CO_COMPL_NUMDUP"), QStringLiteral("/B"));
    const int r = n.contaComRateio("500.00", -10, n.planoA);
    n.a.dialogos.responde(Dialogos::Resposta::Sim);   // only one instalment: renumber it?
    n.navegador([&](Tela& t) {
        t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
        Negociacao::menuNegociar(t, "GerarDuplicata");
        // Compared with the database instead of a fixed text, which shows that the grid was read
        // again after the renumbering.
        EXPECT_EQ(t.coluna("dbgConta", QStringLiteral("Duplicata")), QStringList{n.t(QStringLiteral("SELECT DUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {r})});
        t.tecla(Qt::Key_Escape);
    },
                {}, QString());
    EXPECT_TRUE(n.a.dialogos.mensagens().first().texto.startsWith(QStringLiteral("Apenas uma parcela foi selecionada!")));
    // The parameter's suffix ends up in both number fields, 000001/B. No group is created for one
    // instalment, so its key is null and shown as 0; without COALESCE the null would turn the
    // whole joined text into null.
    EXPECT_EQ(n.t(QStringLiteral("SELECT CATEGORIA || ' ' || DUPLICATA || ' ' || DOCORIGINAL || ' ' || COALESCE(ID_ACORDODUPLICATA, 0) FROM CNT_CONTA "
                                 "WHERE ID_CONTA = ?"),
                  {r}),
              QStringLiteral("D 000001/B 000001/B 0"));

    const int fornecedor = n.a.cliente(QStringLiteral("DISTRIBUIDORA"), QStringLiteral("F"));
    const int p1 = n.a.conta(fornecedor, QStringLiteral("P"), QStringLiteral("500.00"), n.hoje.addDays(-10));
    const int p2 = n.a.conta(fornecedor, QStringLiteral("P"), QStringLiteral("100.00"), n.hoje.addDays(-10));
    // Fixed issue dates in March and April keep the two payables in different months whatever day
    // the test runs.
    n.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTEMISSAO = ? WHERE ID_CONTA = ?"), {QDate(2026, 3, 5), p1});
    n.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTEMISSAO = ? WHERE ID_CONTA = ?"), {QDate(2026, 4, 5), p2});
    n.a.parametro(QStringLiteral("CO_NEG_PAG_NO_MES"), QStringLiteral("SIM"));
    // navegador's direct route opens the receivables of cliente, so a supplier's payables need
    // their own call with "P". The script must be queued before AbreContas.
    n.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.tecla(Qt::Key_T, Qt::ControlModifier);
        Negociacao::menuNegociar(t, "GerarAcordo");
        // The refusal leaves the browser open, so the same script goes on with one row selected. A
        // single payable has no second month to clash with, and the answer queued here goes to the
        // renumbering question.
        t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
        n.a.dialogos.responde(Dialogos::Resposta::Sim);
        Negociacao::menuNegociar(t, "GerarDuplicata");   // one payable: renumbered
        t.tecla(Qt::Key_Escape);
    }));
    TformContaCadastro::AbreContas(nullptr, QStringLiteral("P"), QStringLiteral("CLF"), fornecedor);
    EXPECT_TRUE(n.a.dialogos.textos().contains(QStringLiteral("As contas selecionadas possuem notas que não são do mesmo mês!")));
    EXPECT_EQ(n.n(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ? AND CATEGORIA = 'D'"), {fornecedor}), 1);
    // A payable's value goes without charges.
    n.a.dialogos.responde(Dialogos::Resposta::Sim);
    n.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
        // The value is read from the grid, as the test does not assume which payable comes first.
        // With charges, 100,00 ten days late would arrive as 102,33; for a payable the window must
        // show the listed value unchanged.
        const QString valor = t.celula("dbgConta", 0, QStringLiteral("Valor"));
        // Queued from inside the running script because the expected value is not known sooner.
        // Escape leaves the creation window without saving.
        n.a.dialogos.naJanela(Tela::roteiro([valor](Tela& c) {
            EXPECT_EQ(c.texto("edtValor"), valor);
            c.tecla(Qt::Key_Escape);
        }));
        Negociacao::menuNegociar(t, "GerarAcordo");
        t.tecla(Qt::Key_Escape);
    }));
    TformContaCadastro::AbreContas(nullptr, QStringLiteral("P"), QStringLiteral("CLF"), fornecedor);
}

// Deletion: refused for settled or partial instalments and for more than one of a group; an
// ordinary instalment is deleted with its audit; a second workstation's deletion finds it gone.
TEST(ExclusaoContas, RecusasEExclusaoComAuditoria)
{
    Negociacao n;
    const int aberta = n.a.conta(n.cliente, QStringLiteral("R"), QStringLiteral("80.00"), n.hoje.addDays(5));
    const int paga = n.a.conta(n.cliente, QStringLiteral("R"), QStringLiteral("80.00"), n.hoje.addDays(-5), n.hoje);
    const std::optional<LinhaConta> nada;
    // RecusaExclusao takes rows as the browser holds them, so they are filled in by hand with key,
    // open flag and payment date. An empty result means that the deletion may go ahead.
    LinhaConta lAberta, lPaga;
    lAberta.idConta = aberta;
    lPaga.idConta = paga;
    lPaga.aberta = false;
    lPaga.dtPagamento = n.hoje;
    EXPECT_EQ(RecusaExclusao({}), QStringLiteral("Não existe parcela selecionada!"));
    EXPECT_TRUE(RecusaExclusao({&lAberta, &lPaga}).startsWith(QStringLiteral("Existe parcela quitada ou conta proveniente de")));
    EXPECT_EQ(RecusaExclusao({&lAberta}), QString());

    n.a.dialogos.responde(Dialogos::Resposta::Sim);
    n.navegador([&](Tela& t) {
        t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
        t.clica("btnExcluir");
        // No row is left although the settled instalment belongs to the same customer: the browser
        // starts with the open ones.
        EXPECT_EQ(t.linhas("dbgConta"), 0);
        t.tecla(Qt::Key_Escape);
    },
                {}, QString());
    EXPECT_EQ(n.a.dialogos.mensagens().last().texto, QStringLiteral("Deseja excluir a(s) conta(s) selecionada(s)?"));
    // Deletion is a mark. The row stays in the table with STATUS 'E', and a later attempt on the
    // same key is recognised by finding it already deleted.
    EXPECT_EQ(n.t(QStringLiteral("SELECT STATUS FROM CNT_CONTA WHERE ID_CONTA = ?"), {aberta}), QStringLiteral("E"));
    EXPECT_EQ(n.n(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'CNA' AND CODTABELA = ?"), {aberta}), 1);
    // Deleted already (elsewhere): refused, nothing audited twice.
    EXPECT_THROW(ExcluiContas({aberta}, 0), ContaAlterada);
    EXPECT_EQ(n.n(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'CNA' AND CODTABELA = ?"), {aberta}), 1);

    // A group with a settled instalment cannot be undone; its list names it.
    const int v1 = n.contaComRateio("100.00", -10, n.planoA);
    // contasRenegociadas ties the new account to v1, and the condition "2X" turns it into two
    // instalments. The number of keys returned is asserted because novas[0] and novas[1] are used
    // below.
    ContaNova c;
    c.tipo = QStringLiteral("R");
    c.categoria = QStringLiteral("A");
    c.documento = QStringLiteral("AC0000000001");
    c.emissao = n.hoje;
    c.valor = Currency(100);
    c.codCliFor = n.cliente;
    c.codCondicao = n.condicao;
    c.contasRenegociadas = {v1};
    const QList<int> novas = GravaContaNova(c);
    ASSERT_EQ(novas.size(), 2);
    // Renegotiating the same instalment again (another workstation) is refused with nothing written.
    EXPECT_THROW(GravaContaNova(c), std::runtime_error);
    EXPECT_EQ(n.n(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE CATEGORIA = 'A'")), 2);
    // The settlement is written by plain SQL after the group was made. lGrupo carries just the key
    // of the other instalment, so the refusal has to find the settled sibling, its number and its
    // payment date in the database.
    n.a.executa(QStringLiteral("UPDATE CNT_CONTA SET ABERTA = 0, DTPAGAMENTO = ?, VALORPAGO = VALOR WHERE ID_CONTA = ?"), {QDate(2026, 5, 4), novas[0]});
    LinhaConta lGrupo;
    lGrupo.idConta = novas[1];
    EXPECT_EQ(RecusaExclusao({&lGrupo}), QStringLiteral("A(s) parcela(s) abaixo estão quitadas e fazem parte deste\nacordo/duplicata:\n\n"
                                                         "AC0000000001-01   Dt.Pagamento: 04/05/2026\n\nSó será permitido desfazer um "
                                                         "acordo/duplicata se todas\nas parcelas envolvidas estiverem \"Em Aberto\"."));
    // DesfazAcordo makes its own check and does not rely on RecusaExclusao having been asked
    // first. After the exception both sides are as before: v1 is still 'E' and the open instalment
    // still has no status.
    EXPECT_THROW(DesfazAcordo(n.n(QStringLiteral("SELECT ID_ACORDODUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {novas[1]}), 0), ContaAlterada);
    EXPECT_EQ(n.t(QStringLiteral("SELECT STATUS FROM CNT_CONTA WHERE ID_CONTA = ?"), {v1}), QStringLiteral("E"));
    EXPECT_EQ(n.t(QStringLiteral("SELECT COALESCE(STATUS, '-') FROM CNT_CONTA WHERE ID_CONTA = ?"), {novas[1]}), QStringLiteral("-"));
    // An ordinary instalment selected together with one from a group: the mixture itself is
    // refused, with a different text from the one about settled siblings.
    LinhaConta lOutra = lAberta;
    lOutra.idConta = n.a.conta(n.cliente, QStringLiteral("R"), QStringLiteral("10.00"), n.hoje);
    EXPECT_TRUE(RecusaExclusao({&lOutra, &lGrupo}).startsWith(QStringLiteral("Existe parcela proveniente de acordo ou duplicata na seleção!")));
    (void)nada;
}

// --- change of one instalment ---------------------------------------------------------------------

TEST(AlteracaoConta, RateioReajustadoAoCentavo)
{
    auto linha = [](int centro, int plano, double perc, const char* valor) {
        LinhaRateio l;
        l.codCentroCusto = centro;
        l.codPlanoConta = plano;
        l.percentual = perc;
        l.valor = Currency::deTextoOuZero(QString::fromLatin1(valor));
        return l;
    };
    // antes is the split to adjust, antigo and novo are the instalment's values before and after,
    // and exame is the code of a plan treated apart, with 0 for none.
    struct Caso {
        const char* nome;
        QList<LinhaRateio> antes;
        const char* antigo;
        const char* novo;
        int exame;
        QStringList esperado;   // "percentual valor" per row
    };
    // The last row closes the cents: 33.3333 % of 100.01 rounds to 33.34 twice, and 100.01 - 66.68
    // leaves 33.33. In the last case plan 99 keeps its 150.00 while the other row takes the
    // increase of 50.00, and the percentages follow: 150 / 350 = 42.8571 and 200 / 350 = 57.1429.
    const Caso casos[] = {
        {"60/40 sobre o valor novo", {linha(1, 10, 60, "60.00"), linha(2, 10, 40, "40.00")}, "100.00", "150.00", 0, {"60.0000 90.00", "40.0000 60.00"}},
        {"uma linha toma 100 %", {linha(1, 10, 70, "70.00")}, "100.00", "80.00", 0, {"100.0000 80.00"}},
        {"terços fecham no centavo", {linha(1, 10, 33.3333, "33.33"), linha(2, 10, 33.3333, "33.33"), linha(3, 10, 33.3334, "33.34")}, "100.00", "100.01", 0,
         {"33.3333 33.34", "33.3333 33.34", "33.3334 33.33"}},
        {"exame: a primeira outra linha absorve", {linha(1, 99, 50, "150.00"), linha(2, 10, 50, "150.00")}, "300.00", "350.00", 99,
         {"42.8571 150.00", "57.1429 200.00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // ReajustaRateio changes the list in place, so it works on a copy and the table of cases
        // stays constant.
        QList<LinhaRateio> r = c.antes;
        ReajustaRateio(r, Currency::deTextoOuZero(QString::fromLatin1(c.antigo)), Currency::deTextoOuZero(QString::fromLatin1(c.novo)), c.exame);
        QStringList obtido;
        Currency soma;
        for (const LinhaRateio& l : r) {
            obtido << QString::number(l.percentual, 'f', 4) + QStringLiteral(" ") + l.valor.paraTextoSql(2);
            soma += l.valor;
        }
        EXPECT_EQ(obtido, c.esperado);
        // Whatever the rounding does to single rows, the split must add up to the new value to the
        // cent.
        EXPECT_EQ(soma, Currency::deTextoOuZero(QString::fromLatin1(c.novo)));
    }
}

// An open instalment changed through the window: value, due date and history saved together with
// the audit and the split rescaled; a due date before the issue refused; a change made elsewhere
// meanwhile is not overwritten.
TEST(AlteracaoConta, ValorEVencimentoComAuditoriaERateio)
{
    Negociacao n;
    const int id = n.contaComRateio("100.00", 10, n.planoA);
    // The single line of 100 % is cut to 60 before a second one of 40 is added, so the split still
    // totals 100.00 when the window opens.
    n.a.executa(QStringLiteral("UPDATE CNT_CONTAPCCC SET PERCENTUAL = 60, VALOR = 60 WHERE ID_CONTA = ?"), {id});
    n.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, ?, ?, 40, 40)"),
                {id, n.centro, n.planoB});
    const QString emissao = n.hoje.addDays(-20).toString(QStringLiteral("dd/MM/yyyy"));
    n.navegador([&](Tela& t) {
        t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
        t.clica("btnAlterar");
        EXPECT_EQ(t.coluna("dbgConta", QStringLiteral("Valor")), QStringList{QStringLiteral("150,00")});
        t.tecla(Qt::Key_Escape);
    },
                {Tela::roteiro([&](Tela& f) {
                    EXPECT_EQ(f.janela()->windowTitle(), QStringLiteral("Alteração de Contas à Receber"));
                    EXPECT_EQ(f.texto("lValor"), QStringLiteral("Valor à Receber"));
                    EXPECT_FALSE(f.visivel("pnPagamento"));
                    EXPECT_FALSE(f.visivel("BitBtn1"));
                    EXPECT_EQ(f.texto("eCli"), QStringLiteral("JOSE PEREIRA"));
                    f.digita("dbeDtVencimento", QStringLiteral("01011990"));
                    f.clica("BtnOk");
                    // A refused "Ok" keeps the window open with the focus on the date, so the same
                    // script can correct it and go on.
                    EXPECT_EQ(f.focado(), QStringLiteral("dbeDtVencimento"));
                    f.digita("dbeDtVencimento", n.hoje.addDays(40).toString(QStringLiteral("ddMMyyyy")));
                    f.digita("dbeValor", QStringLiteral("150,00"));
                    f.digita("dbeHistorico", QStringLiteral("ajuste"));
                    EXPECT_EQ(f.texto("dbeHistorico"), QStringLiteral("AJUSTE"));
                    f.clica("BtnOk");
                })},
                QString());
    EXPECT_TRUE(n.a.dialogos.textos().contains(QStringLiteral("A data de vencimento não pode ser menor que a data de emissão do documento!")));
    EXPECT_EQ(n.t(QStringLiteral("SELECT VALOR || ' ' || HISTORICO FROM CNT_CONTA WHERE ID_CONTA = ?"), {id}), QStringLiteral("150.00 AJUSTE"));
    // 60 % of 150.00 is 90.00 and 40 % is 60.00. Ordering by plan fixes the sequence of the text,
    // planoA having the lower code.
    EXPECT_EQ(n.t(QStringLiteral("SELECT LIST(PERCENTUAL || ' ' || VALOR, '|') FROM (SELECT PERCENTUAL, VALOR FROM CNT_CONTAPCCC WHERE ID_CONTA = ? "
                                 "ORDER BY CODPLANOCONTA)"),
                  {id}),
              QStringLiteral("60.0000 90.00|40.0000 60.00"));
    const QString auditoria = n.t(QStringLiteral("SELECT ALTERACAO FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'CNA' AND CODTABELA = ?"), {id});
    EXPECT_TRUE(auditoria.contains(QStringLiteral("Valor à Receber: 100,00 para 150,00"))) << auditoria.toStdString();
    // The two spaces after the colon are the old history, which was empty. The new text is audited
    // in the capitals that the field gave it.
    EXPECT_TRUE(auditoria.contains(QStringLiteral("Histórico:  para AJUSTE"))) << auditoria.toStdString();
    EXPECT_TRUE(auditoria.contains(QStringLiteral("Dt.Vencimento: "))) << auditoria.toStdString();
    (void)emissao;

    // The window read the row; another workstation changes the value before "Ok": refused, kept.
    DadosConta antes = *LeConta(id);
    // antes stands for what a window has read. depois changes the history alone, yet the save must
    // be refused because VALOR has moved meanwhile: the check is not limited to the fields being
    // changed.
    DadosConta depois = antes;
    depois.historico = QStringLiteral("OUTRO");
    n.a.executa(QStringLiteral("UPDATE CNT_CONTA SET VALOR = 155 WHERE ID_CONTA = ?"), {id});
    EXPECT_THROW(GravaAlteracaoConta(antes, depois, 0), ContaAlterada);
    EXPECT_EQ(n.t(QStringLiteral("SELECT VALOR || ' ' || HISTORICO FROM CNT_CONTA WHERE ID_CONTA = ?"), {id}), QStringLiteral("155.00 AJUSTE"));
}

// Locks: a settled instalment shows its payment and with CO_ALT_MOV_VINC2 3 keeps value, counterpart
// and due date; one tied to a cheque is only shown; without the right nothing can be saved.
TEST(AlteracaoConta, TravasDaContaQuitadaDoChequeEDoDireito)
{
    Negociacao n;
    const int caixa = n.a.caixa(QStringLiteral("CAIXA LOJA"));
    const int paga = n.a.conta(n.cliente, QStringLiteral("R"), QStringLiteral("80.00"), n.hoje.addDays(-5), n.hoje);
    // The paid figures belong together: 80.00 plus the fine of 1.60 makes the 81.60 that the
    // payment panel must show as net value.
    n.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODCAIXA = ?, MULTA = 1.60, TOTALLIQUIDO = 81.60, VALORPAGO = 81.60 WHERE ID_CONTA = ?"), {caixa, paga});
    n.a.parametro(QStringLiteral("CO_ALT_MOV_VINC2"), QStringLiteral("3"));
    TformContaAltera::Abertura a;
    a.idConta = paga;
    {
        // The window is shown without a modal loop, so the test works on it directly and needs no
        // queued script. The block destroys it before the next one is created.
        TformContaAltera f(nullptr, a);
        f.show();
        Tela t(&f);
        EXPECT_TRUE(t.visivel("pnPagamento"));
        EXPECT_EQ(t.texto("dbeLiquido"), QStringLiteral("81,60"));
        EXPECT_EQ(t.texto("dbeCaixa"), QStringLiteral("CAIXA LOJA"));
        EXPECT_TRUE(f.dbeValor->isReadOnly());
        EXPECT_TRUE(f.eCli->isReadOnly());
        EXPECT_TRUE(f.dbeDtVencimento->isReadOnly());
        EXPECT_FALSE(t.habilitado("dbeDuplicata"));
    }
    // Open and tied to a cheque: the data are only shown.
    a.idConta = n.a.conta(n.cliente, QStringLiteral("R"), QStringLiteral("80.00"), n.hoje.addDays(5));
    // The cheque's key is handed over by the caller, and nothing is written to the instalment's
    // row, so the lock follows idCheque. Here "Ok" stays enabled, unlike the case without the
    // right further down.
    a.idCheque = 1;
    {
        TformContaAltera f(nullptr, a);
        f.show();
        EXPECT_FALSE(f.pnGeral->isEnabled());
        EXPECT_TRUE(f.BtnOk->isEnabled());
    }
    // Without the "Alterar conta" right: opened for viewing from the browser.
    n.a.criaPerfil(1, QStringLiteral("BALCAO"));
    // The session is shared state, so the profile must be set before the browser is opened. The
    // right is stored for that profile under the form's name and the caption of the button.
    sessao().CodPerfil = 1;
    n.a.defineDireito(1, QStringLiteral("formContaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Alterar conta"), 1);
    n.navegador([&](Tela& t) {
        t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
        // Enter on the row still opens the window without the right; what changes is that its
        // data, the notary button and "Ok" are disabled.
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Escape);
    },
                {Tela::roteiro([&](Tela& f) {
                    EXPECT_FALSE(f.habilitado("BtnOk"));
                    EXPECT_FALSE(f.habilitado("btnTC"));
                    EXPECT_FALSE(f.habilitado("pnGeral"));
                    f.clica("BtnCancelar");
                })},
                QString());
}

// A payable's net value is worked out again when it is saved, and audited.
TEST(AlteracaoConta, ValorLiquidoDaContaAPagar)
{
    Negociacao n;
    const int fornecedor = n.a.cliente(QStringLiteral("DISTRIBUIDORA"), QStringLiteral("F"));
    const int id = n.a.conta(fornecedor, QStringLiteral("P"), QStringLiteral("200.00"), n.hoje.addDays(5));
    // The stored total of 180 does not follow from the other fields: 200.00 + 4.00 + 1.50 - 0.50 =
    // 205.00. ValorLiquido must work from those fields and disregard the total already there.
    n.a.executa(QStringLiteral("UPDATE CNT_CONTA SET MULTA = 4, JUROS = 1.50, DESCONTO = 0.50, TOTALLIQUIDO = 180 WHERE ID_CONTA = ?"), {id});
    const DadosConta antes = *LeConta(id);
    DadosConta depois = antes;
    depois.totalLiquido = ValorLiquido(depois);
    EXPECT_EQ(depois.totalLiquido, Currency::deTextoOuZero(QStringLiteral("205.00")));
    GravaAlteracaoConta(antes, depois, 0);
    EXPECT_EQ(n.t(QStringLiteral("SELECT TOTALLIQUIDO || '' FROM CNT_CONTA WHERE ID_CONTA = ?"), {id}), QStringLiteral("205.00"));
    EXPECT_TRUE(n.t(QStringLiteral("SELECT ALTERACAO FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'CNA' AND CODTABELA = ?"), {id})
                    .contains(QStringLiteral("Valor Líquido: 180,00 para 205,00")));
}

// The checker's mark: shown for receivables with CO_CONFERENTE 2 or 3; only the checker removes it.
// The counterpart by its name typed (not found: the box keeps the focus) or by F10 through the
// customer search; F10 in a lookup picks from its register.
TEST(AlteracaoConta, ClientePeloNomeOuPelaBuscaEF10NasListas)
{
    Negociacao n;
    TdmCLF clf;   // the customer search, as the program has it
    const int id = n.contaComRateio("100.00", 10, n.planoA);
    n.a.executa(QStringLiteral("INSERT INTO CNT_MOEDA (CODMOEDA, NOME, SIMBOLO) VALUES (2, 'DOLAR', 'US$')"));
    // Starting from currency 1 means that the 2 found at the end comes from the choice made with
    // F10.
    n.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODMOEDA = 1 WHERE ID_CONTA = ?"), {id});
    n.navegador([&](Tela& t) {
        t.clicaCelula("dbgConta", 0, QStringLiteral("Duplicata"));
        t.clica("btnAlterar");
        t.tecla(Qt::Key_Escape);
    },
                {Tela::roteiro([&](Tela& f) {
                    EXPECT_EQ(f.texto("eCli"), QStringLiteral("JOSE PEREIRA"));
                    f.digita("eCli", QStringLiteral("NINGUEM COM ESTE NOME"));
                    // Leaving the box triggers the lookup by name. With no match the focus stays
                    // in eCli, which the F10 below relies on, since the key acts on the field that
                    // has the focus.
                    f.foca("dbeHistorico");
                    EXPECT_EQ(f.focado(), QStringLiteral("eCli"));
                    n.a.dialogos.naJanela(Tela::roteiro([](Tela& busca) {
                        EXPECT_EQ(busca.janela()->windowTitle(), QStringLiteral("Buscar Clientes"));
                        busca.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("Nome"));
                        busca.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("COMECE COM"));
                        busca.digita(QStringLiteral("eTexto"), QStringLiteral("MARIA"));
                        busca.tecla(Qt::Key_Return);   // searches
                        busca.tecla(Qt::Key_Return);   // nothing typed: picks the row
                    }));
                    f.tecla(Qt::Key_F10);
                    EXPECT_EQ(f.texto("eCli"), QStringLiteral("MARIA SOUZA"));
                    n.a.dialogos.naJanela(Tela::roteiro([](Tela& g) {
                        EXPECT_EQ(g.janela()->windowTitle(), QStringLiteral("Cadastro de Moedas"));
                        // The row is located by its name because its position depends on the
                        // register's order. The register lists the name, DOLAR, whereas the box in
                        // the window shows the symbol, US$.
                        g.clicaCelula("dbgCadastro", int(g.coluna("dbgCadastro", QStringLiteral("Moeda")).indexOf(QStringLiteral("DOLAR"))),
                                      QStringLiteral("Moeda"));
                        g.tecla(Qt::Key_Return);
                    }));
                    f.foca("dblkcbMoeda");
                    f.tecla(Qt::Key_F10);
                    EXPECT_EQ(f.texto("dblkcbMoeda"), QStringLiteral("US$"));
                    f.clica("BtnOk");
                })},
                QString());
    EXPECT_EQ(n.n(QStringLiteral("SELECT ID_CLIFOR FROM CNT_CONTA WHERE ID_CONTA = ?"), {id}), n.outro);
    EXPECT_EQ(n.n(QStringLiteral("SELECT CODMOEDA FROM CNT_CONTA WHERE ID_CONTA = ?"), {id}), 2);
}

// The password typed into the prompt decides who is acting, not the user of the session: ANA marks
// the instalment, BETO is refused, and ANA may clear the mark again.
TEST(AlteracaoConta, ConferenteSoODonoDesfaz)
{
    Negociacao n;
    n.a.criaPerfil(1, QStringLiteral("CONFERENCIA"));
    const int ana = n.a.criaUsuario(QStringLiteral("ANA"), QStringLiteral("1111"), 1);
    n.a.criaUsuario(QStringLiteral("BETO"), QStringLiteral("2222"), 1);
    n.a.parametro(QStringLiteral("CO_CONFERENTE"), QStringLiteral("2"));
    TformContaAltera::Abertura a;
    a.idConta = n.a.conta(n.cliente, QStringLiteral("R"), QStringLiteral("80.00"), n.hoje.addDays(5));
    TformContaAltera f(nullptr, a);
    f.show();
    Tela t(&f);
    ASSERT_TRUE(t.visivel("BitBtn1"));
    n.a.dialogos.digita(QStringLiteral("1111"));
    t.clica("BitBtn1");
    EXPECT_EQ(t.texto("dbeConferente"), QStringLiteral("ANA"));
    // The mark is in the database straight after the click, without "Ok" being pressed.
    EXPECT_EQ(n.n(QStringLiteral("SELECT ID_CONFERENTE FROM CNT_CONTA WHERE ID_CONTA = ?"), {a.idConta}), ana);
    n.a.dialogos.digita(QStringLiteral("2222"));
    t.clica("BitBtn1");
    EXPECT_EQ(n.a.dialogos.textos().last(), QStringLiteral("Conta já conferida. Somente o conferente pode desfazê-lo!"));
    n.a.dialogos.digita(QStringLiteral("1111"));
    // Two entries serve one click: the password queued above is asked for first, and the choice
    // comes up once the checker is recognised as the owner of the mark.
    n.a.dialogos.escolhe(1);   // "Limpar Conferente"
    t.clica("BitBtn1");
    EXPECT_EQ(t.texto("dbeConferente"), QString());
    EXPECT_EQ(n.n(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CONTA = ? AND ID_CONFERENTE IS NULL AND DTCONFERENCIA IS NULL"), {a.idConta}), 1);
    // Payables only with 1 or 3.
    TformContaAltera::Abertura p = a;
    // The row is the same receivable as before. With CO_CONFERENTE at 2 the button disappears
    // because of the kind given in Abertura, not because of the row.
    p.tipo = QStringLiteral("P");
    TformContaAltera g(nullptr, p);
    g.show();
    EXPECT_FALSE(g.BitBtn1->isVisible());
}

// Notary costs: refused without their parameters or amount; a new open instalment numbered with
// "-DC", due today, split once at 100 %.
TEST(AlteracaoConta, DespesasDeCartorio)
{
    Negociacao n;
    const int id = n.a.conta(n.cliente, QStringLiteral("R"), QStringLiteral("80.00"), n.hoje.addDays(5));
    n.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = '000123-01' WHERE ID_CONTA = ?"), {id});
    TformContaAltera::Abertura a;
    a.idConta = id;
    TformContaAltera f(nullptr, a);
    f.show();
    Tela t(&f);
    t.clica("btnTC");
    EXPECT_EQ(n.a.dialogos.textos().last(), QStringLiteral("Parâmetros Inválidos!\nVá em Contas, Configurações, Parâmetros: 389 à 391"));
    EXPECT_FALSE(t.visivel("pnTC"));
    // The window stays open while the parameters are written, and the next click accepts them, so
    // they are read at the click and not when the window is created.
    n.a.parametro(QStringLiteral("CO_DOC_CARTORIO"), QString::number(n.tipoDoc));
    n.a.parametro(QStringLiteral("CO_LOC_CARTORIO"), QString::number(n.banco));
    n.a.parametro(QStringLiteral("CO_PC_CARTORIO"), QString::number(n.planoB));
    n.a.parametro(QStringLiteral("CO_CC_DJM"), QString::number(n.centro));
    t.clica("btnTC");
    ASSERT_TRUE(t.visivel("pnTC"));
    t.clica("btnOKTC");
    EXPECT_EQ(n.a.dialogos.textos().last(), QStringLiteral("Informe o valor das despesas do cartório!"));
    t.digita("eValorTC", QStringLiteral("35,00"));
    t.clica("btnOKTC");
    EXPECT_FALSE(t.visivel("pnTC"));
    // Joining text with null gives null in SQL, so this comparison also proves that none of the
    // nine columns is null. The final 0 is the due date less today's, in days.
    EXPECT_EQ(n.t(QStringLiteral("SELECT DUPLICATA || '|' || DOCORIGINAL || '|' || VALOR || '|' || ABERTA || '|' || CATEGORIA || '|' || HISTORICO || '|' || "
                                 "CODBANCO || '|' || CODTIPODOCUMENTO || '|' || (DTVENCIMENTO - CURRENT_DATE) FROM CNT_CONTA WHERE DUPLICATA LIKE '%-DC'")),
              QStringLiteral("000123-01-DC|000123-01-DC|35.00|1|C|DESPESAS DE CARTÓRIO|%1|%2|0").arg(n.banco).arg(n.tipoDoc));
    EXPECT_EQ(n.t(QStringLiteral("SELECT LIST(P.CODCENTROCUSTO || ' ' || P.CODPLANOCONTA || ' ' || P.PERCENTUAL || ' ' || P.VALOR) FROM CNT_CONTAPCCC P "
                                 "JOIN CNT_CONTA C ON C.ID_CONTA = P.ID_CONTA WHERE C.DUPLICATA LIKE '%-DC'")),
              QStringLiteral("%1 %2 100.0000 35.00").arg(n.centro).arg(n.planoB));
    // A twelve-digit number gives up leading zeros to fit its 15 characters.
    EXPECT_EQ(DuplicataCartorio(QStringLiteral("000000000057-01")), QStringLiteral("000000057-01-DC"));
    // "-DC" would bring these 15 characters to 18, and there is no leading zero to drop, so the
    // answer is an empty text and not a cut number. The number above gives up three zeros and fits
    // exactly: 9 + 3 + 3 = 15.
    EXPECT_EQ(DuplicataCartorio(QStringLiteral("123456789012-01")), QString());
}

// The chain of a partial settlement in the history, in key order with what was paid.
TEST(HistoricoContas, CadeiaParcialENenhumVinculo)
{
    Negociacao n;
    const int caixa = n.a.caixa(QStringLiteral("CAIXA LOJA"));
    const int primeira = n.a.conta(n.cliente, QStringLiteral("R"), QStringLiteral("100.00"), n.hoje.addDays(-20));
    PagamentoQuitacao pg;
    pg.codCaixa = caixa;
    pg.codFormaPagamento = 1;
    pg.dtPagamento = n.hoje.addDays(-10);
    // Here 40 of 100 is paid and 60 remains. The remainder becomes a new instalment whose
    // ID_CONTAPARCIAL points back to the one it came from, and that is how segunda is found.
    // Paying 40 of the 60 leaves 20, so the chain is 100, 60, 20.
    QuitaConta({primeira, {}, {}, Currency(60), Currency(40), Currency(40), {}, QStringLiteral("P"), false}, pg);
    const int segunda = n.n(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTA WHERE ID_CONTAPARCIAL = ?"), {primeira});
    pg.dtPagamento = n.hoje;
    QuitaConta({segunda, {}, {}, Currency(20), Currency(40), Currency(40), {}, QStringLiteral("P"), false}, pg);
    const int outra = n.a.conta(n.cliente, QStringLiteral("R"), QStringLiteral("10.00"), n.hoje.addDays(30));
    n.navegador([&](Tela& t) {
        // segunda is settled, so the list has to be widened before it can be clicked. The keys are
        // read once, and their positions serve both clicks because the list is not filtered again
        // in between.
        t.clica("rbTodos");
        const QStringList ids = t.coluna("dbgConta", QStringLiteral("ID Conta"));
        t.clicaCelula("dbgConta", int(ids.indexOf(QString::number(segunda))), QStringLiteral("Duplicata"));
        t.clica("btnHistorico");
        t.clicaCelula("dbgConta", int(ids.indexOf(QString::number(outra))), QStringLiteral("Duplicata"));
        // outra has no chain, so this click ends in the message checked at the end and opens no
        // window. That is why one script is queued for two clicks.
        t.clica("btnHistorico");
        t.tecla(Qt::Key_Escape);
    },
                {Tela::roteiro([&](Tela& h) {
                    // The chain is opened from its middle link and is still listed from the first
                    // instalment on. The third is open, so its paid value, cash desk and payment
                    // date are blank.
                    EXPECT_TRUE(h.janela()->windowTitle().endsWith(QStringLiteral(" - Contas Parciais de: JOSE PEREIRA")));
                    EXPECT_EQ(h.coluna("dbgHistorico", QStringLiteral("Nº")), (QStringList{QStringLiteral("01º"), QStringLiteral("02º"), QStringLiteral("03º")}));
                    EXPECT_EQ(h.coluna("dbgHistorico", QStringLiteral("Valor")), (QStringList{QStringLiteral("100,00"), QStringLiteral("60,00"), QStringLiteral("20,00")}));
                    EXPECT_EQ(h.coluna("dbgHistorico", QStringLiteral("Pago")), (QStringList{QStringLiteral("40,00"), QStringLiteral("40,00"), QString()}));
                    EXPECT_EQ(h.coluna("dbgHistorico", QStringLiteral("Caixa")), (QStringList{QStringLiteral("CAIXA LOJA"), QStringLiteral("CAIXA LOJA"), QString()}));
                    EXPECT_EQ(h.celula("dbgHistorico", 2, QStringLiteral("Pagamento")), QString());
                    EXPECT_TRUE(h.visivel("btnCCusto"));
                    EXPECT_FALSE(h.visivel("btnGerarArquivo"));
                    h.tecla(Qt::Key_Escape);
                })},
                QString());
    EXPECT_EQ(n.a.dialogos.textos().last(), QStringLiteral("Esse registro não possui contas vinculadas!"));
}

} // namespace

namespace {

// "Novo": the creation window for the browser's customer and kind; the list then shows the new
// instalments open, by document, the first one current.
TEST(NovaConta, PeloNavegadorMostraAsParcelasCriadas)
{
    Negociacao n;
    n.a.dialogos.responde(Dialogos::Resposta::Sim);   // "Deseja obter o código sequencial?"
    n.navegador(
        [&](Tela& t) {
            EXPECT_EQ(t.linhas("dbgConta"), 0);
            t.clica("btnNovo");
            // 120,00 over the two instalments of "2X" gives 60,00 twice, with no odd cent to
            // place.
            EXPECT_EQ(t.coluna("dbgConta", QStringLiteral("Valor")), (QStringList{QStringLiteral("60,00"), QStringLiteral("60,00")}));
            EXPECT_EQ(t.linhaAtual("dbgConta"), 0);
            t.tecla(Qt::Key_Escape);
        },
        {Tela::roteiro([&](Tela& c) {
             EXPECT_EQ(c.janela()->windowTitle(), QStringLiteral("Inclusão de Conta à Receber"));
             c.escolhe("cbCliente", QStringLiteral("JOSE PEREIRA"));
             c.digita("edtEmissao", n.hoje.toString(QStringLiteral("ddMMyyyy")));
             c.digita("edtValor", QStringLiteral("120,00"));
             c.tecla(Qt::Key_Tab);
             c.escolhe("cbPlanoConta", QStringLiteral("VENDAS"));
             c.escolhe("cbTipoDocumento", QStringLiteral("DUPLICATA"));
             c.escolhe("cbLocalCobranca", QStringLiteral("BANCO DO BRASIL"));
             c.escolhe("cbCondicao", QStringLiteral("2X"));
             // Saving brings up a further window, which the next script closes. The browser's
             // script goes on after both are gone, so the list it checks already holds the new
             // instalments.
             c.clica("btnOK");
         }),
         Tela::roteiro([](Tela& r) { r.clica("btnFechar"); })},
        QString());
    // The rows are checked in the database as well as in the grid. Category C is what an account
    // entered directly gets, as opposed to the A and D that negotiation gives.
    EXPECT_EQ(n.n(QStringLiteral("SELECT COUNT(*) FROM VW_CONTAS WHERE ID_CLIFOR = ? AND CATEGORIA = 'C' AND ABERTA = 1"), {n.cliente}), 2)
        << n.a.dialogos.textos().join(QLatin1Char('|')).toStdString();
}

} // namespace
