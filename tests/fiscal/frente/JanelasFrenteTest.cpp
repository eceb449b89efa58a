// The exchange and Z-reduction windows as the user meets them: opened from the main menu, driven
// through their widgets on the real database.
#include "framework/formPrincipal.h"
#include "platform/core/Codificacao.h"
#include "tests/fiscal/frente/AmbienteFrente.h"
#include "platform/devices/Portas.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QFile>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

const QStringList kComunicacao{QStringLiteral("Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Comunicação ECF")};
const QStringList kReducao{QStringLiteral("Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Redução Z")};

// Sets the value on the QDateEdit itself instead of typing it, so the result does not depend on
// the display format or on which section of the date has the cursor.
void defineData(Tela& t, const QString& nome, const QDate& d) { t.widget<QDateEdit>(nome)->setDate(d); }

} // namespace

// Products exported to the Chart file from the menu, then a day of coupons imported.
TEST(JanelasFrente, ComunicacaoExportaProdutosEImportaCupons)
{
    AmbienteFrente a;
    const QString exporta = a.pasta(QStringLiteral("exporta"));
    const QString troca = a.pasta(QStringLiteral("troca"));
    a.parametro(QStringLiteral("EC_PROG_ECF"), QStringLiteral("1"));
    a.parametro(QStringLiteral("EC_PASTA_EXPORTA_CF"), exporta);
    a.parametro(QStringLiteral("EC_PASTA_IMPORTA_CF"), troca);
    // The same 01 is the extension of the files that grava writes below; the two have to change
    // together.
    a.parametro(QStringLiteral("EC_RELACAO_ECF"), QStringLiteral("01"));
    a.parametro(QStringLiteral("EC_CODIGO_PREFERIDO"), QStringLiteral("1"));
    a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (5, 'CUPOM FISCAL', 'S', 'S', 'N')"));
    a.parametro(QStringLiteral("EC_TIPONT_IMPORTA_CF"), QStringLiteral("5"));
    // The id is kept because the item line must carry it and the last check reads this product's
    // balance. ARRUELA is never sold here; it makes the second line of the export.
    const int parafuso = a.mercadoria(QStringLiteral("PARAFUSO"), 0.5, 10);
    a.mercadoria(QStringLiteral("ARRUELA"), 0.1, 3);
    const QDate dia(2026, 3, 10);
    // Writes a one-line exchange file such as VD100326.01. The 100326 is 10/03/26 written out by
    // hand, so it must follow dia if that changes. The single-byte encoding keeps one byte per
    // column, which a fixed-width line needs.
    auto grava = [&](const QString& tipo, const QString& linha) {
        QFile f(QDir(troca).filePath(tipo + QStringLiteral("100326.01")));
        // Inside a lambda a failed ASSERT leaves only the lambda: the test would go on without
        // this file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Codificacao::paraWindows1252(linha) + "\r\n");
    };
    // A blank line of full width, filled by position. Each replace puts in as many characters as
    // it takes out, otherwise every later column would shift.
    QString vd(63, QLatin1Char(' '));
    // Eight digits of coupon number, 00000055, then the date as 10032026. The coupon comes back
    // below as 000055 in meNota and as CF000055 in the database.
    vd.replace(0, 16, QStringLiteral("0000005510032026"));
    vd.replace(22, 36, QStringLiteral("000000") + QStringLiteral("0000000000") + QStringLiteral("0000000000") + QStringLiteral("0000000150"));
    vd[62] = QLatin1Char('1');
    grava(QStringLiteral("VD"), vd);
    QString it(391, QLatin1Char(' '));
    // Here the coupon number is padded with blanks, not zeros as in the VD line; both have to be
    // read as 55 for the item to land on its coupon.
    it.replace(0, 8, QStringLiteral("      55"));
    // The id's length is not fixed, so exactly that many blanks are replaced and the line stays
    // 391 characters long.
    it.replace(11, QString::number(parafuso).size(), QString::number(parafuso));
    // Quantity with three implied decimals: 0000003000 is read as 3, the value the item query and
    // the stock balance expect at the end.
    it.replace(34, 10, QStringLiteral("0000003000"));
    it.replace(80, 16, QStringLiteral("0000000000000500"));
    it[390] = QLatin1Char('1');
    grava(QStringLiteral("IT"), it);

    PrincipalTeste principal(a.amb);
    // Without the walk-in customer the coupon import refuses before asking anything.
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnCupons"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbImportacao")));
        // value(0) gives an empty text when no message was shown, so a missing refusal fails the
        // comparison instead of reading outside the list.
        EXPECT_EQ(a.amb.dialogos.textos().value(0), QStringLiteral("Configure o cliente à vista!"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu(kComunicacao);

    // Set between the two openings of the window: the first script needs it absent, the second
    // needs it present to get past the refusal.
    a.parametro(QStringLiteral("VE_CLIENTE_AVULSO"), QString::number(a.cli.criaCliFor(QStringLiteral("CONSUMIDOR"))));
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_FALSE(t.visivel(QStringLiteral("btnServicos")));
        t.clica(QStringLiteral("btnProdutos"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbProdutos")));
        EXPECT_EQ(t.texto(QStringLiteral("dtpCadastro")), QStringLiteral("01/01/1900"));
        t.clica(QStringLiteral("btnConfirmaProdutos"));
        EXPECT_EQ(t.texto(QStringLiteral("pnRod")), QStringLiteral("Produtos exportados com sucesso!"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnProdutos")));
        // One line for each product seeded above, with the registration date left at its default.
        EXPECT_EQ(AmbienteFrente::linhas(QDir(exporta).filePath(QStringLiteral("scaprod.txt"))).size(), 2);
        // The statement that read the products, in the main window's SQL panel.
        EXPECT_TRUE(principal.janela().memo1->toPlainText().contains(QStringLiteral("FROM EST_MERCADORIA M"))) << principal.janela().memo1->toPlainText().toStdString();

        t.clica(QStringLiteral("btnCupons"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbImportacao")));
        // The folder was configured without a closing separator; the window shows it with one
        // added.
        EXPECT_TRUE(t.texto(QStringLiteral("edtPasta")).endsWith(QLatin1Char('\\')));
        defineData(t, QStringLiteral("dtpDatai"), dia);
        defineData(t, QStringLiteral("dtpDataf"), dia);
        t.clica(QStringLiteral("btnConfirmaImportacao"));
        EXPECT_EQ(t.texto(QStringLiteral("pnRod")), QStringLiteral("Processamento concluído! Verifique se houve erros nas mensagens de retorno!"));
        EXPECT_TRUE(t.texto(QStringLiteral("meNota")).startsWith(QStringLiteral("000055    -1 - ID: ")));
        EXPECT_TRUE(t.texto(QStringLiteral("meObs")).contains(QStringLiteral("OK......: CF000055    10/03/2026")));
        EXPECT_EQ(t.texto(QStringLiteral("dtpDatai")), QStringLiteral("11/03/2026"));   // the day after the last one read

        // The reductions of a period without files: each day reported, nothing imported.
        t.clica(QStringLiteral("btnReducao"));
        // The start date has to be set again, because the coupon import moved it on to 11/03/2026.
        defineData(t, QStringLiteral("dtpDatai"), dia);
        defineData(t, QStringLiteral("dtpDataf"), dia.addDays(1));
        t.clica(QStringLiteral("btnConfirmaImportacao"));
        EXPECT_EQ(t.texto(QStringLiteral("pnRod")), QStringLiteral("Nenhuma Redução foi importada!"));
        // This is the second day of the period, so finding it proves that the missing file of the
        // 10th did not stop the run.
        EXPECT_TRUE(t.texto(QStringLiteral("meErro")).contains(QStringLiteral("*** Redução do dia 11/03/26 (Quarta-feira) não encontrada.")));
        // The messages printed on the dot-matrix printer's port.
        const QString porta = a.pasta(QStringLiteral("porta")) + QStringLiteral("/lpt1.prn");
        // Sends what is printed on LPT1 to a file the test can read; it must be in place before
        // the print button is clicked.
        Portas::defineDestino(QStringLiteral("LPT1"), porta);
        a.amb.dialogos.responde(Dialogos::Resposta::Sim);   // "Imprimir Erros Detectados?"
        t.clica(QStringLiteral("btnImprimir"));
        const QStringList impresso = AmbienteFrente::linhas(porta);
        // Guards the indexed reads below, which would go outside the list if little or nothing was
        // printed.
        ASSERT_GE(impresso.size(), 4);
        // The heading is printed without accents and takes its period from the two dates in the
        // window, while the messages under it keep their accents.
        EXPECT_EQ(impresso[0], QStringLiteral("ERROS DA COMUNICACAO ECF DE 10/03/2026 A 11/03/2026"));
        EXPECT_EQ(impresso[1], QString(80, QLatin1Char('-')));
        EXPECT_TRUE(impresso.join(QLatin1Char('\n')).contains(QStringLiteral("não encontrada."))) << impresso.join(QLatin1Char('|')).toStdString();
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu(kComunicacao);
    // The join proves that the item hangs on coupon 55's own movement, and the quantity that 3000
    // was scaled down to 3.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                                     "WHERE M.NUMERO = 'CF000055-1' AND I.QUANTIDADE = 3")).toInt(),
              1);
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {parafuso}).toDouble(), -3.0);   // re-computed from the movements
}

// The Z reductions register: closed until filtered, a reduction typed in, a detail written at once,
// the reduction deleted with its details.
TEST(JanelasFrente, ReducaoZDigitadaComDetalheGravadoNaHora)
{
    AmbienteFrente a;
    const int ecf = a.impressora(QStringLiteral("CAIXA 1"), QStringLiteral("C1"), QString());
    // The serial number is given here so that choosing the printer in the window has something to
    // show in lblSerie.
    a.executa(QStringLiteral("UPDATE ECF_IMPRESSORA SET NUMERO_SERIE_ECF = 'BE0909' WHERE CODECF = ?"), {ecf});
    PrincipalTeste principal(a.amb);
    // Queued before the window opens because the question comes up in the middle of the script. An
    // earlier yes/no question would use up this answer.
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);   // the deletion
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnNovo"));
        EXPECT_EQ(a.amb.dialogos.textos().value(0), QStringLiteral("Tabela Fechada. Filtre o período desejado!"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnReducao")));

        // The period must contain 15/03/2026, the date typed below, for the new reduction to
        // appear in the filtered list.
        defineData(t, QStringLiteral("dtpDatai"), QDate(2026, 3, 1));
        defineData(t, QStringLiteral("dtpDataf"), QDate(2026, 3, 31));
        t.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(t.titulos(QStringLiteral("dbgReducao")),
                  (QStringList{"Nº Redução", "Data", "Grande Total", "Cupom Inicial", "Cupom Final", "Venda Líquida", "Venda Bruta",
                               "Contador Reinício"}));
        t.clica(QStringLiteral("btnNovo"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnReducao")));
        t.digita(QStringLiteral("dbeNUM_REDUCAOZ"), QStringLiteral("77"));
        t.digita(QStringLiteral("dbeDATA"), QStringLiteral("15/03/2026"));
        t.digita(QStringLiteral("dbeGRANDETOTAL"), QStringLiteral("1500,25"));
        t.digita(QStringLiteral("dbeCUPOM_INICIAL"), QStringLiteral("10"));
        t.digita(QStringLiteral("dbeCUPOM_FINAL"), QStringLiteral("20"));
        t.escolhe(QStringLiteral("dblEcf"), QStringLiteral("CAIXA 1"));
        // Nobody types the serial: it follows from the printer chosen by name.
        EXPECT_EQ(t.texto(QStringLiteral("lblSerie")), QStringLiteral("BE0909"));
        t.clica(QStringLiteral("btnConfirmar"));
        // The panel closing is the sign that the record was accepted; if it stays open, the
        // messages shown are printed with the failure.
        EXPECT_FALSE(t.visivel(QStringLiteral("pnReducao"))) << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(t.linhas(QStringLiteral("dbgReducao")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgReducao"), 0, QStringLiteral("Grande Total")), QStringLiteral("1500,25"));

        // A detail typed in the grid is in the database at once.
        t.clica(QStringLiteral("btnInsereDetalhe"));
        t.digitaNaCelula(QStringLiteral("dbgDetalhe"), QStringLiteral("Detalhamento"), QStringLiteral("Descontos"));
        t.tecla(Qt::Key_Return);
        t.digitaNaCelula(QStringLiteral("dbgDetalhe"), QStringLiteral("Valor"), QStringLiteral("12,50"));
        t.tecla(Qt::Key_Return);
        // Read while the window is still open and with no confirm button clicked. The description
        // Descontos must have become code 3 and the typed 12,50 the number 12.50; joining them
        // checks both in one comparison.
        EXPECT_EQ(a.valor(QStringLiteral("SELECT CODTIPOREDUCAO || '=' || CAST(VALORVENDA AS NUMERIC(15,2)) FROM ECF_REDUCAODETALHE")).toString(),
                  QStringLiteral("3=12.50"))
            << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();

        t.clica(QStringLiteral("btnExcluir"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgReducao")), 0);
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu(kReducao);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ECF_REDUCAO")).toInt(), 0);
    // A detail left behind would no longer show in the window, so the table itself is counted.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ECF_REDUCAODETALHE")).toInt(), 0);
    // Proves that the queued answer was spent on the deletion, and that the question named the
    // date of the reduction typed above.
    EXPECT_TRUE(a.amb.dialogos.textos().contains(QStringLiteral("Deseja excluir a Redução da Data 15/03/2026?")))
        << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
}
