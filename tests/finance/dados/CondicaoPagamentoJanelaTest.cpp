/*
 * Drives three register windows of the finance module, mostly the payment-condition one, through
 * typed keys and clicks, and checks both what their grids show and what the tables hold
 * afterwards. Each test prepares its rows, queues a script with naJanela and only then calls
 * principal.menu, because the script runs against the window that this call opens. The scripts end
 * by closing the window with Escape, so the checks after the menu call read the stored result. Two
 * tests also look at datasets other windows share, since a register changes their filter while it
 * is open.
 */
#include "finance/CadastrosFinanceiros.h"
#include "finance/formCadCondicaoPagamento.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QStringList MenuCondicoes{QStringLiteral("Contas"), QStringLiteral("Cadastros"), QStringLiteral("Condições de Pagamento")};

// Gives the instalment grid as one "number:days" text per row, so a whole schedule can be compared
// at once: three rows of 30 days read 1:30, 2:60, 3:90.
QStringList linhasParcelas(Tela& t)
{
    QStringList l;
    const QStringList numeros = t.coluna(QStringLiteral("dbgCC"), QStringLiteral("Número da Parcela"));
    const QStringList dias = t.coluna(QStringLiteral("dbgCC"), QStringLiteral("Intervalo em Dias"));
    // value(i) gives an empty text past the end, so a missing interval shows as "3:" in the failed
    // comparison instead of reading outside the list.
    for (int i = 0; i < numeros.size(); ++i) l << numeros[i] + QLatin1Char(':') + dias.value(i);
    return l;
}

// Expects the window to be inserting or altering already and leaves the saving to the caller. The
// refusal test relies on this: it calls again after a refused save without pressing "Novo" a
// second time.
void digitaCondicao(Tela& t, const QString& nome, const QString& parcelas, const QString& intervalo)
{
    // Each field is left with Tab, so whatever the window does on leaving a field has happened
    // before the next one is typed.
    t.digita(QStringLiteral("dbeNome"), nome);
    t.tecla(Qt::Key_Tab);
    t.digita(QStringLiteral("dbeParcelas"), parcelas);
    t.tecla(Qt::Key_Tab);
    t.digita(QStringLiteral("dbeIntervalo"), intervalo);
    t.tecla(Qt::Key_Tab);
}

} // namespace

// A 3×30 condition typed and stored: the rows follow the interval; ticking the down payment
// rebuilds them from 0; changing only the name keeps them, a hand-edited interval included.
TEST(JanelaCondicaoPagamento, TresVezesTrintaComESemEntrada)
{
    AmbienteFinanceiro a;
    PrincipalTeste principal(a);
    QString entradaDepois;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.titulos(QStringLiteral("dbgCondicao")),
                  (QStringList{QStringLiteral("Código"), QStringLiteral("Condição de Pagamento"), QStringLiteral("Ativo?")}));
        t.clica(QStringLiteral("Novo"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("gbParcelas")));   // not while a new one is typed
        digitaCondicao(t, QStringLiteral("3x30 dias"), QStringLiteral("3"), QStringLiteral("30"));
        // Typed as "3x30 dias": the field turns it into capitals, and the grid and the table hold
        // it in that form.
        EXPECT_EQ(t.texto(QStringLiteral("dbeNome")), QStringLiteral("3X30 DIAS"));
        t.clica(QStringLiteral("Salvar"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgCondicao"), QStringLiteral("Condição de Pagamento")), QStringList{QStringLiteral("3X30 DIAS")});
        // Without a down payment row k falls due at k × 30 days.
        EXPECT_EQ(linhasParcelas(t), (QStringList{QStringLiteral("1:30"), QStringLiteral("2:60"), QStringLiteral("3:90")}));
        EXPECT_FALSE(t.widget<QCheckBox>(QStringLiteral("chkEntrada"))->isChecked());

        t.clica(QStringLiteral("Alterar"));
        t.marca(QStringLiteral("chkEntrada"), true);
        t.clica(QStringLiteral("Salvar"));
        // With the down payment row k falls due at (k - 1) × 30 days: still three rows, each 30
        // days earlier than before.
        EXPECT_EQ(linhasParcelas(t), (QStringList{QStringLiteral("1:0"), QStringLiteral("2:30"), QStringLiteral("3:60")}));

        // A hand-edited interval stays when only the name changes.
        t.clica(QStringLiteral("Alterar"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("gbParcelas")));
        // Rows count from 0, so this is the third instalment, the one at 60 days.
        t.clicaCelula(QStringLiteral("dbgCC"), 2, QStringLiteral("Intervalo em Dias"), 2);
        // The keys go to whichever widget has the focus, so the click on the cell has to come
        // first.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("75"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(linhasParcelas(t).last(), QStringLiteral("3:75"));
        t.digita(QStringLiteral("dbeNome"), QStringLiteral("ENTRADA + 2"));
        t.tecla(Qt::Key_Tab);
        t.clica(QStringLiteral("Salvar"));
        EXPECT_EQ(linhasParcelas(t), (QStringList{QStringLiteral("1:0"), QStringLiteral("2:30"), QStringLiteral("3:75")}));
        t.tecla(Qt::Key_Escape);
    }));
    principal.menu(MenuCondicoes);
    // The script sets neither TIPO nor ATIVO, so A and S are what a new condition gets by itself.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT NOME || '|' || ENTRADA || '|' || TIPO || '|' || ATIVO FROM GER_CONDICAOPAGAMENTO")),
              QStringLiteral("ENTRADA + 2|1|A|S"));
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// Both refusals must leave the window in its typing state with nothing stored, because the third
// attempt continues in the same unsaved record.
TEST(JanelaCondicaoPagamento, RecusasEEntradaPeloIntervaloZero)
{
    AmbienteFinanceiro a;
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("Novo"));
        digitaCondicao(t, QStringLiteral("NADA"), QStringLiteral("0"), QStringLiteral("30"));
        t.clica(QStringLiteral("Salvar"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Digite o nº de parcelas!"));
        // The refusal also puts the focus back on the field at fault.
        EXPECT_EQ(t.focado(), QStringLiteral("dbeParcelas"));
        digitaCondicao(t, QStringLiteral("NADA"), QStringLiteral("2"), QStringLiteral("-1"));
        t.clica(QStringLiteral("Salvar"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Intervalo não pode ser negativo!"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));   // still being typed
        EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM GER_CONDICAOPAGAMENTO")).toInt(), 0);

        // Two instalments due at once: stored with the down-payment mark though it was not ticked.
        digitaCondicao(t, QStringLiteral("A VISTA EM DUAS"), QStringLiteral("2"), QStringLiteral("0"));
        t.clica(QStringLiteral("Salvar"));
        // With an interval of 0 both instalments fall due on day 0, so the first one is a down
        // payment in effect.
        EXPECT_TRUE(t.widget<QCheckBox>(QStringLiteral("chkEntrada"))->isChecked());
        t.tecla(Qt::Key_Escape);
    }));
    principal.menu(MenuCondicoes);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ENTRADA FROM GER_CONDICAOPAGAMENTO")), QStringLiteral("1"));
}

// The list filters, the "*" key and the filter the other windows find again after closing.
TEST(JanelaCondicaoPagamento, FiltrosAtivacaoEFiltroDevolvido)
{
    AmbienteFinanceiro a;
    PrincipalTeste principal(a);
    const char* condicoes[][3] = {{"1", "VENDA", "V"}, {"2", "COMPRA", "C"}, {"3", "AMBOS", "A"}, {"4", "COMPRA INATIVA", "C"}};
    // Only code 4 is inactive. Of the four, the default filter keeps VENDA and AMBOS: COMPRA is
    // active but purchase-only.
    for (const auto& c : condicoes)
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO, TIPO, ATIVO) "
                                 "VALUES (?, ?, 1, 30, ?, ?)"),
                  {QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QString::fromLatin1(c[2]),
                   QString::fromLatin1(c[0]) == QLatin1String("4") ? QStringLiteral("N") : QStringLiteral("S")});
    DataSet* lista = a.ger->cdsCondicaoPagamento;
    // Opened before the window, so the dataset already carries the default filter that the
    // register must put back.
    lista->Open();
    ASSERT_EQ(lista->RecordCount(), 2);   // the sale windows' filter: active, not purchase-only
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        const QString grade = QStringLiteral("dbgCondicao");
        const QString nome = QStringLiteral("Condição de Pagamento");
        // The register replaces the default filter: active conditions of every type, in name
        // order, so COMPRA appears as well.
        EXPECT_EQ(t.coluna(grade, nome), (QStringList{QStringLiteral("AMBOS"), QStringLiteral("COMPRA"), QStringLiteral("VENDA")}));
        t.clica(QStringLiteral("rbVerTodos"));
        t.clica(QStringLiteral("rbFiltrarCompra"));
        // The purchase filter takes types C and A. VENDA drops out, and the inactive condition
        // shows because all states were asked for first.
        EXPECT_EQ(t.coluna(grade, nome),
                  (QStringList{QStringLiteral("AMBOS"), QStringLiteral("COMPRA"), QStringLiteral("COMPRA INATIVA")}));
        t.clica(QStringLiteral("rbVerAtivo"));
        t.clica(QStringLiteral("rbFiltrarTodos"));
        // With active conditions of all types listed again, row 1 is COMPRA, between AMBOS and
        // VENDA.
        t.clicaCelula(grade, 1, nome);
        t.tecla(Qt::Key_Asterisk);
        // The key made COMPRA inactive, and the grid, still limited to active ones, lost the row
        // at once.
        EXPECT_EQ(t.coluna(grade, nome), (QStringList{QStringLiteral("AMBOS"), QStringLiteral("VENDA")}));
        t.tecla(Qt::Key_Escape);
    }));
    principal.menu(MenuCondicoes);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ATIVO FROM GER_CONDICAOPAGAMENTO WHERE NOME = 'COMPRA'")), QStringLiteral("N"));
    EXPECT_EQ(lista->Filter(), TdmGER::FiltroCondicaoPadrao());
    EXPECT_TRUE(lista->Filtered());
    lista->Open();
    // Still VENDA and AMBOS: COMPRA, now inactive, was outside this filter before too.
    EXPECT_EQ(lista->RecordCount(), 2);
}

// The captions are compared as a whole list, so a further visible column, such as a key, would
// fail the test.
TEST(CadastrosFinanceiros, RegistroNaGradeComTitulosEChave)
{
    AmbienteFinanceiro a;
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.titulos(QStringLiteral("dbgCadastro")), (QStringList{QStringLiteral("Dia/Mês (ddmm)"), QStringLiteral("Feriado")}));
        // The test inserts no holiday; this row comes with the test database.
        EXPECT_EQ(t.celula(QStringLiteral("dbgCadastro"), 0, QStringLiteral("Feriado")), QStringLiteral("CONFRATERNIZAÇÃO UNIVERSAL"));
        t.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Contas"), QStringLiteral("Cadastros"), QStringLiteral("Feriados")});
    EXPECT_EQ(a.dialogos.janelas().size(), 1);
}

// The payment-form register shows the inactive forms too; the sale windows' filter comes back.
TEST(CadastrosFinanceiros, FormasInativasNoCadastroEFiltroDevolvido)
{
    AmbienteFinanceiro a;
    PrincipalTeste principal(a);
    a.executa(QStringLiteral("UPDATE GER_FORMAPAGAMENTO SET ATIVO = 'N' WHERE CODFORMAPAGAMENTO = 4"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Forma de Pagamento")),
                  (QStringList{QStringLiteral("CARTÃO CRÉDITO"), QStringLiteral("CARTÃO DÉBITO"), QStringLiteral("CHEQUE"),
                               QStringLiteral("DINHEIRO")}));
        EXPECT_EQ(t.celula(QStringLiteral("dbgCadastro"), 0, QStringLiteral("Ativo?")), QStringLiteral("N"));
        t.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Contas"), QStringLiteral("Cadastros"), QStringLiteral("Forma de Pagamento")});
    DataSet* formas = a.ger->cdsFormaPagamento;
    EXPECT_TRUE(formas->Filtered());
    // Reopening under the restored filter leaves three of the four forms, without the one made
    // inactive above.
    formas->Open();
    EXPECT_EQ(formas->RecordCount(), 3);
}

// The conditions are inserted without instalment rows, yet the window shows them, and the deletion
// at the end has to take them away too.
TEST(JanelaCondicaoPagamento, NavegacaoEExclusaoComSuasParcelas)
{
    AmbienteFinanceiro a;
    PrincipalTeste principal(a);
    for (int i = 1; i <= 2; ++i)
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO) VALUES (?, ?, 2, 15)"),
                  {i, QStringLiteral("COND %1").arg(i)});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The window opens on the first of two records, so only the forward buttons make sense.
        EXPECT_FALSE(t.habilitado(QStringLiteral("Primeiro")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Anterior")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Próximo")));
        t.clica(QStringLiteral("Último"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Próximo")));
        EXPECT_EQ(t.texto(QStringLiteral("dbeNome")), QStringLiteral("COND 2"));
        EXPECT_EQ(linhasParcelas(t), (QStringList{QStringLiteral("1:15"), QStringLiteral("2:30")}));
        // The answer must be queued before the click, because the question comes up during it.
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("Excluir"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Confirma exclusão do registro?"));
        // After the deletion the remaining record is the current one, and the next steps alter it.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgCondicao"), QStringLiteral("Condição de Pagamento")), QStringList{QStringLiteral("COND 1")});
        // Cancel leaves a change unstored.
        t.clica(QStringLiteral("Alterar"));
        t.digita(QStringLiteral("dbeNome"), QStringLiteral("OUTRO NOME"));
        t.tecla(Qt::Key_Tab);
        t.clica(QStringLiteral("Cancelar"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeNome")), QStringLiteral("COND 1"));
        t.tecla(Qt::Key_Escape);
    }));
    principal.menu(MenuCondicoes);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(NOME) FROM GER_CONDICAOPAGAMENTO")), QStringLiteral("COND 1"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM GER_PARCELAS WHERE CODCONDICAOPAGAMENTO = 2")).toInt(), 0);
}
