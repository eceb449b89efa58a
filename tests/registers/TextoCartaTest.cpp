// Letter and contract texts: the customer's data merged into a model, the lines made ready for the
// page, and the letter window as the contract, collection and receipt callers use it.
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/TextoCarta.h"
#include "registers/clientes/formCliforTextoCarta.h"
#include "registers/clientes/formVendaContrato.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/Tela.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Cliente {
    int id;
};

// A natural person with CPF, RG, a main address and a mobile phone.
int clienteCompleto(AmbienteClientes& a)
{
    // The person row already exists when this returns, which is why the RG below is set with an
    // UPDATE; without that row the statement would change nothing and the document text would lack
    // its RG.
    const int id = a.criaCliFor(QStringLiteral("JOÃO DA SILVA"), QStringLiteral("C"), QStringLiteral("52998224725"));
    executaSql(a.db(), QStringLiteral("UPDATE CLF_PESSOAFISICA SET RG = 'MG-12.345' WHERE ID_CLIFOR = ?"), {id});
    // The city is found by its public IBGE code, so the test does not depend on the key the city
    // table happens to give Belo Horizonte.
    const int bh = valorSql(a.db(), QStringLiteral("SELECT CODCIDADE FROM CLF_CIDADE WHERE CODIGO_IBGE = '3106200'")).toInt();
    // The neighbourhood gets a fixed key because the address row below points at it by number.
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (900, 'SAVASSI')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, COMPLEMENTO, "
                                      "CODBAIRRO, CODCIDADE, CEP, PRINCIPAL) VALUES (900, ?, 'RUA PERNAMBUCO', 1000, 'SALA 2', 900, ?, "
                                      "'30130151', 1)"),
               {id, bh});
    // The main phone is marked with 'S', while the main address above is marked with 1: the two
    // tables use different flags for the same idea. The area code stays in its own column, and the
    // merged phone comes out without it.
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) "
                                      "VALUES (900, ?, 1, '31', '987654321', 'S')"),
               {id});
    return id;
}

// Stores one model under a code chosen by the test, so the same number can be handed to the print
// call. The text goes in as given, tags and line breaks included.
int criaCarta(AmbienteClientes& a, int cod, const QString& nome, const QString& cartaCob, const QString& texto)
{
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CARTA (CODCARTA, NOME, CARTACOB, TEXTO) VALUES (?, ?, ?, ?)"),
               {cod, nome, cartaCob, texto});
    return cod;
}

// Keeps just the Courier New texts, in the order they lie on the page, so a caller can index
// printed lines by position. Text in another font and items of other kinds are left out and do not
// shift the count.
QStringList linhasDaPagina(const Relatorio::Pagina& p)
{
    QStringList l;
    for (const Relatorio::ItemPagina& i : p.itens)
        if (i.tipo == Relatorio::ItemPagina::Tipo::Texto && i.fonte.familia == QLatin1String("Courier New")) l << i.texto;
    return l;
}

} // namespace

// The date is a parameter of the tag builder, so the expected day, month and year are fixed and do
// not follow the clock. One set of tags then serves all the cases, each merged as a one-line
// letter.
TEST(TextoCarta, MarcadoresDoClienteNaMescla)
{
    AmbienteClientes a;
    const int id = clienteCompleto(a);
    TextoCarta::Pedido recibo;
    recibo.tipo = QStringLiteral("R");
    recibo.referente = QStringLiteral("MENSALIDADE DE MARÇO");
    recibo.valor = Currency(1250);
    const TextoCarta::Marcadores m = TextoCarta::MarcadoresCliFor(id, recibo, QDate(2026, 3, 5));
    const struct {
        const char* linha;
        const char* esperado;
    } casos[] = {
        {"Eu, #NOMECLIFOR#, #DOCUMENTOS#.", "Eu, JOÃO DA SILVA, inscrito no CPF sob o nº 529.982.247-25 e RG nº MG-12.345."},
        {"#NOMECLIFOR#/#NOMECLIFOR#/#NOMECLIFOR#", "JOÃO DA SILVA/JOÃO DA SILVA/JOÃO DA SILVA"},
        {"#ENDERECO#", "RUA PERNAMBUCO 1000 SALA 2 - SAVASSI"},
        {"#CIDADE# #CEP#", "BELO HORIZONTE, MG 30130-151"},
        {"Fone #TELEFONE#", "Fone 98765-4321"},
        {"CPF #CNPJ#", "CPF 529.982.247-25"},
        {"#DATAEXTENSO#", "05 de Março de 2026"},
        {"Recebi #VALORRECIBO# ref. #RECIBOREFERENTE#",
         "Recebi R$ 1.250,00 (Um Mil e Duzentos e Cinquenta Reais) ref. MENSALIDADE DE MARÇO"},
        // Unknown tags stay as typed (the page turns their "#" into blanks); a lone "#" too.
        {"#NOMECLIFORR# nº #5 #", "#NOMECLIFORR# nº #5 #"},
    };
    // Reading the result with value(0) turns an empty result into an empty string, so a case that
    // yields no line fails its comparison instead of reading past the end. The typed line is added
    // to the failure message to tell which case broke.
    for (const auto& c : casos)
        EXPECT_EQ(TextoCarta::Mescla({QString::fromUtf8(c.linha)}, m).value(0), QString::fromUtf8(c.esperado)) << c.linha;

    TextoCarta::Pedido emBranco;
    emBranco.dataEmBranco = true;
    // The same date is passed again, but the blank-date option wins: the day, month and year
    // become rules to fill in by hand. The city still comes from the customer's address.
    const TextoCarta::Marcadores b = TextoCarta::MarcadoresCliFor(id, emBranco, QDate(2026, 3, 5));
    EXPECT_EQ(TextoCarta::Mescla({QStringLiteral("#CIDADE#, #DATAEXTENSO#")}, b).value(0),
              QStringLiteral("BELO HORIZONTE, MG, ___ de ____________ de _____"));
    // A receipt's tags belong to receipts.
    EXPECT_FALSE(b.contains(QStringLiteral("#VALORRECIBO#")));
}

// PreparaLinhas works on merged lines. A leading marker or "%" decides how a line is treated, the
// width decides where it breaks, and the signature wording ends the justification for the lines
// after it unless the school flag is set.
TEST(TextoCarta, LinhasJustificadasComMarcacao)
{
    // At 75 characters with ten gaps between words, the line needs five more blanks to reach 80,
    // few enough to be spread over the gaps.
    const QString curta = QStringLiteral("Pelo presente instrumento particular as partes abaixo contratam o que segue");   // 75
    QList<TextoCarta::LinhaImpressa> l = TextoCarta::PreparaLinhas(
        {QStringLiteral("<N>") + curta, curta, QStringLiteral("%  COLUNA   LIVRE"), QStringLiteral("Dia #5# de pagamento de cada mês"),
         QStringLiteral("E por estarem de acordo com suas disposições firmam o presente"), QStringLiteral("Assinado   em   duas   vias")},
        80, false);
    ASSERT_EQ(l.size(), 6);
    // The marked line is justified 3 wider, so that without its marker it ends where its neighbour ends.
    EXPECT_EQ(l[0].fonte, QStringLiteral("<N>"));
    // With its marker the line has 78 characters. Justified to 83 and relieved of the three marker
    // characters, it has 80, and the same five blanks have gone in as in the unmarked line, so the
    // two texts are equal.
    EXPECT_EQ(l[0].texto.size(), 80);
    EXPECT_EQ(l[1].texto.size(), 80);
    EXPECT_EQ(l[0].texto, l[1].texto);
    // The leading "%" is dropped and the rest is left alone: two blanks at the start and three in
    // the middle survive, which keeps hand-aligned columns in place.
    EXPECT_EQ(l[2].texto, QStringLiteral("  COLUNA   LIVRE"));
    // Each "#" becomes one blank rather than vanishing, so "Dia #5# " gives two blanks before the
    // 5, the one typed and the one that replaces the sign.
    EXPECT_EQ(l[3].texto.left(7), QStringLiteral("Dia  5 "));
    EXPECT_FALSE(l[3].texto.contains(QLatin1Char('#')));
    EXPECT_EQ(l[5].texto, QStringLiteral("Assinado   em   duas   vias"));   // after the signature block: as written

    // A paragraph wider than the page is broken at blanks and each piece justified.
    const QString longo = QString(QStringLiteral("palavra ")).repeated(25).trimmed();
    l = TextoCarta::PreparaLinhas({longo}, 80, false);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].texto.size(), 80);
    // Collapsing the padding and joining the pieces must give back the paragraph, which proves
    // that no word was lost, repeated or cut in two.
    EXPECT_EQ(l[0].texto.simplified() + QLatin1Char(' ') + l[1].texto.simplified() + QLatin1Char(' ') + l[2].texto.simplified(), longo);

    // At a school the signature block does not stop the justification.
    l = TextoCarta::PreparaLinhas({QStringLiteral("suas disposições"), curta}, 80, true);
    EXPECT_EQ(l[1].texto.size(), 80);

    // Each kind's width, font and left edge.
    const struct {
        const char* tipo;
        bool escola;
        int largura;
        double fonte, esquerda;
    } formatos[] = {{"T", false, 109, 9, 26}, {"TG", false, 86, 11, 35}, {"TG", true, 95, 11, 35},
                    {"N", false, 80, 11, 41}, {"R", true, 80, 11, 41},   {"CARTACOB", false, 80, 11, 41}};
    for (const auto& f : formatos) {
        // The school flag changes the result for "TG", 86 characters without it and 95 with it,
        // while font size and left edge stay the same.
        const TextoCarta::Formato r = TextoCarta::FormatoDoTipo(QString::fromLatin1(f.tipo), f.escola);
        EXPECT_EQ(r.largura, f.largura) << f.tipo << f.escola;
        EXPECT_DOUBLE_EQ(r.fonte, f.fonte) << f.tipo;
        EXPECT_DOUBLE_EQ(r.esquerda, f.esquerda) << f.tipo;
        // The line height of "T", which has the smaller font, is not held to 18.
        if (QLatin1String(f.tipo) != QLatin1String("T")) {
            EXPECT_DOUBLE_EQ(r.alturaLinha, 18) << f.tipo;
        }
    }
}

// The way the contract callers print: one typed call, the user adjusts the merged text, presses
// Imprimir; the model in the database stays as it was.
TEST(TextoCarta, ContratoMescladoAjustadoEImpresso)
{
    AmbienteClientes a;
    SaidaGravada saida;
    const int id = clienteCompleto(a);
    // The first line carries a bold marker and both lines carry tags, so one model shows that the
    // marker survives the merge, is removed on paper and leaves its effect on the font.
    const QString modelo = QStringLiteral("<N>CONTRATO DE #NOMECLIFOR#\n#NOMECLIFOR#, #DOCUMENTOS#, contrata.");
    criaCarta(a, 1, QStringLiteral("CONTRATO FOTO"), QStringLiteral("N"), modelo);
    a.amb.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("CONTRATO FOTO"));
        // In this mode the window shows merged text for one customer, so the button that edits the
        // stored model is disabled and the text box itself takes the adjustments.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnAlterar")));
        EXPECT_FALSE(t.visivel(QStringLiteral("btnOpcoes")));
        EXPECT_EQ(t.texto(QStringLiteral("lblStatus")), QStringLiteral("O texto será justificado no ato da impressão."));
        EXPECT_TRUE(t.texto(QStringLiteral("memTexto")).startsWith(QStringLiteral("<N>CONTRATO DE JOÃO DA SILVA\n")));
        auto* memo = t.widget<QPlainTextEdit>(QStringLiteral("memTexto"));
        // The cursor goes to the end first, so the typed words follow the last sentence instead of
        // landing in front of the bold marker.
        memo->moveCursor(QTextCursor::End);
        t.foca(QStringLiteral("memTexto"));
        QTest::keyClicks(memo, QStringLiteral(" Fim."));
        t.clica(QStringLiteral("btnImprimir"));
        // Waiting with qWait keeps the event loop running, which the delayed closing needs; a
        // plain sleep would leave the window open.
        QTest::qWait(150);   // the window closes itself after the preview
        EXPECT_FALSE(t.janela()->isVisible());
    }));
    TextoCarta::Pedido contrato;
    contrato.tipo = QStringLiteral("TG");
    ImprimeCartaCliFor(nullptr, 1, id, contrato);
    // The count is asserted, not just expected, because the next line indexes the first page of
    // the first preview.
    ASSERT_EQ(saida.previas.size(), 1u);
    const Relatorio::Pagina& p = saida.previas[0][0];
    EXPECT_DOUBLE_EQ(p.tamanho.width(), 240);
    EXPECT_DOUBLE_EQ(p.tamanho.height(), 297);
    const QStringList linhas = linhasDaPagina(p);
    // The paragraph has 83 characters up to "contrata." and would have 88 with " Fim.", over the
    // 86 allowed, so the typed word falls to a third line.
    ASSERT_EQ(linhas.size(), 3) << linhas.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("CONTRATO DE JOÃO DA SILVA"));
    // A contract line is 86 wide: the paragraph broke where it would pass (a line ending a sentence keeps its spacing).
    EXPECT_LE(linhas[1].size(), 86);
    EXPECT_EQ(linhas[1].simplified(), QStringLiteral("JOÃO DA SILVA, inscrito no CPF sob o nº 529.982.247-25 e RG nº MG-12.345, contrata."));
    EXPECT_EQ(linhas[2], QStringLiteral("Fim."));
    const auto titulo = p.acha(QStringLiteral("CONTRATO DE JOÃO DA SILVA"));
    ASSERT_EQ(titulo.size(), 1u);
    EXPECT_TRUE(titulo[0]->fonte.negrito);
    // The stored text must still hold its tags, not the customer's name or the typed ending.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT TEXTO FROM CLF_CARTA WHERE CODCARTA = 1")).toString(), modelo);
}

// Collection letters print as the window opens; a receipt is half an A4 sheet long.
TEST(TextoCarta, CobrancaImprimeAoAbrirEReciboMeiaFolha)
{
    AmbienteClientes a;
    SaidaGravada saida;
    const int id = clienteCompleto(a);
    criaCarta(a, 2, QStringLiteral("COBRANCA 30 DIAS"), QStringLiteral("*"), QStringLiteral("Prezado #NOMECLIFOR#, regularize."));
    criaCarta(a, 3, QStringLiteral("RECIBO"), QStringLiteral("R"), QStringLiteral("Recebemos #VALORRECIBO#"));
    // No button is clicked here: the handler just gives the event loop time, then passes on the
    // result of a window that has closed by itself. One that is still open yields -1.
    a.amb.dialogos.naJanela([](QDialog& j) {
        QTest::qWait(200);
        return j.isVisible() ? -1 : j.result();
    });
    TextoCarta::Pedido cobranca;
    cobranca.tipo = QStringLiteral("CARTACOB");
    ImprimeCartaCliFor(nullptr, 2, id, cobranca);
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(linhasDaPagina(saida.previas[0][0]).value(0).simplified(), QStringLiteral("Prezado JOÃO DA SILVA, regularize."));

    // A receipt waits for the print button, so unlike the collection letter it needs a script that
    // clicks. It is registered anew for this second window.
    a.amb.dialogos.naJanela(Tela::roteiro([](Tela& t) { t.clica(QStringLiteral("btnImprimir")); }));
    TextoCarta::Pedido recibo;
    recibo.tipo = QStringLiteral("R");
    recibo.valor = Currency(10);
    ImprimeCartaCliFor(nullptr, 3, id, recibo);
    ASSERT_EQ(saida.previas.size(), 2u);
    // The height is half of 297, and it follows from the kind of the order, since nothing else in
    // the call sets a paper size.
    EXPECT_DOUBLE_EQ(saida.previas[1][0].tamanho.height(), 148.5);
    EXPECT_TRUE(linhasDaPagina(saida.previas[1][0]).value(0).startsWith(QStringLiteral("Recebemos R$ 10,00 (Dez Reais)")));

    // A model that does not exist is refused with a message.
    ImprimeCartaCliFor(nullptr, 99, id, recibo);
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Modelo de carta não encontrado!"));
}

// The model's text edited from the letters register of the main menu.
TEST(TextoCarta, ModeloEditadoPeloCadastroDeCartas)
{
    AmbienteClientes a;
    criaCarta(a, 5, QStringLiteral("AVISO"), QStringLiteral("N"), QStringLiteral("Texto antigo"));
    PrincipalTeste principal(a.amb);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& cadastro) {
        a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            // Opened from the register, the window shows the raw model in a different box from the
            // merged letter, and printing is hidden because there is no customer to merge.
            EXPECT_EQ(t.texto(QStringLiteral("dbmTexto")), QStringLiteral("Texto antigo"));
            EXPECT_FALSE(t.visivel(QStringLiteral("btnImprimir")));
            EXPECT_FALSE(t.habilitado(QStringLiteral("btnSalvar")));
            t.clica(QStringLiteral("btnAlterar"));
            // While the text is being edited the window offers no way out but saving or
            // cancelling: the close button is disabled, and Escape, tried below, is refused with a
            // message.
            EXPECT_FALSE(t.habilitado(QStringLiteral("btnFechar")));
            t.digita(QStringLiteral("dbmTexto"), QStringLiteral("Texto novo de #NOMECLIFOR#"));
            t.tecla(Qt::Key_Escape);   // closing while the text is edited is refused
            EXPECT_TRUE(t.janela()->isVisible());
            EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Texto em Edição!"));
            t.clica(QStringLiteral("btnSalvar"));
            t.clica(QStringLiteral("btnFechar"));
        }));
        cadastro.clica(QStringLiteral("btnTexto"));
        cadastro.clica(QStringLiteral("Fechar"));
    }));
    principal.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Cadastro de Cartas")});
    // The tag is stored as typed. A merged name here would turn the model into one customer's
    // letter.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT TEXTO FROM CLF_CARTA WHERE CODCARTA = 5")).toString(),
              QStringLiteral("Texto novo de #NOMECLIFOR#"));
}

TEST(TextoCarta, ContratoPorModelo)
{
    AmbienteClientes a;
    SaidaGravada saida;
    const int id = clienteCompleto(a);
    criaCarta(a, 7, QStringLiteral("CONTRATO DE FOTOGRAFIA"), QStringLiteral("N"), QStringLiteral("Contratante: #NOMECLIFOR#"));
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The first click is made while the list is empty. It must end in a message and leave the
        // recorder without a preview, so that the single preview counted at the end belongs to the
        // second click.
        t.clica(QStringLiteral("btnImpContrato"));   // no model chosen
        EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Escolha o Modelo!"));
        EXPECT_TRUE(saida.previas.empty());
        t.escolhe(QStringLiteral("dblCarta"), QStringLiteral("CONTRATO DE FOTOGRAFIA"));
        // The letter window opens from inside the contract window, so its script is registered
        // just before the click that brings it up. Registered earlier, it would already be waiting
        // during the refused click.
        a.amb.dialogos.naJanela(Tela::roteiro([](Tela& carta) { carta.clica(QStringLiteral("btnImprimir")); }));
        t.clica(QStringLiteral("btnImpContrato"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    TformVendaContrato janela(nullptr, id);
    Dialogos::Modal(janela);
    ASSERT_EQ(saida.previas.size(), 1u);
    // The text is compared with its blanks collapsed, since the printed line may have been
    // stretched by the justification.
    EXPECT_EQ(linhasDaPagina(saida.previas[0][0]).value(0).simplified(), QStringLiteral("Contratante: JOÃO DA SILVA"));
}
