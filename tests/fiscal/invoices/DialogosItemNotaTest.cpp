// The two dialogs that complete a saved goods line for the NF-e: the ICMS relief (the reason kept
// as its code) and the import data, opened by what the line's CST and CFOP call for; closing
// without saving changes nothing; a write the database refuses is told and nothing is lost.
#include "fiscal/invoices/DialogosItemNota.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

// Runs the two completion dialogs against a real database row, with scripts standing in for the
// user. Each test starts from a fixture holding a note with one goods line, whose id is kept in
// item. The scripts are queued first, in the order the windows will open, and CompletaItemNota
// then runs them as its dialogs appear. Results are judged from the stored row, which linha()
// flattens into one string, and from the windows and messages that the dialogs helper recorded.
struct DialogosItem : ::testing::Test {
    AmbienteVenda a;
    int item = 0;
    DialogosItem()
    {
        const int nota = a.nota(a.tipoNota(QStringLiteral("NF")), 0, 10);
        a.item(nota, a.mercadoria(QStringLiteral("PECA IMPORTADA"), 10), 1, 10);
        // Takes the highest id as that of the line just inserted, so nothing else may insert lines
        // in between.
        item = a.valor(QStringLiteral("SELECT MAX(ID_ITENSMOVIMENTO) FROM ENS_ITENSMOVIMENTO")).toInt();
    }
    QString linha()
    {
        // COALESCE is needed on each column because concatenating a NULL makes the whole string
        // NULL, which would hide the other values.
        return a.texto(QStringLiteral("SELECT COALESCE(VALORICMS_DESONERADO, 0) || '|' || COALESCE(MOTIVO_DESONERACAO_ICMS, 0) || '|' || "
                                      "COALESCE(NDI, '') || '|' || COALESCE(DDI, '') || '|' || COALESCE(UFDESEMB, '') || '|' || "
                                      "COALESCE(VAFRMM, 0) FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"),
                       {item});
    }
};

TEST_F(DialogosItem, CstFinal40ECfopDeImportacaoAbremOsDoisDialogos)
{
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Regime Tributacao Produto"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeVALORICMS_DESONERADO"));
        t.digita(QStringLiteral("dbeVALORICMS_DESONERADO"), QStringLiteral("12,34"));
        t.escolhe(QStringLiteral("dbcMotivo"), QStringLiteral("7 - SUFRAMA"));
        t.clica(QStringLiteral("Confirmar"));
    }));
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Dados de Importação do Produto"));
        t.digita(QStringLiteral("Nº DI"), QStringLiteral("2612345678"));
        t.digita(QStringLiteral("Data DI"), QStringLiteral("10/12/2026"));
        t.digita(QStringLiteral("UF"), QStringLiteral("SP"));
        t.digita(QStringLiteral("Valor AFRMM"), QStringLiteral("45,60"));
        t.clica(QStringLiteral("Salvar"));
    }));
    CompletaItemNota(nullptr, item, QStringLiteral("040"), QStringLiteral("3102"));
    EXPECT_EQ(a.dialogos.janelas(), (QStringList{QStringLiteral("formRegimeTributacaoProduto"), QStringLiteral("formDadoExportacaoProduto")}));
    // The screen formats are converted on the way: "12,34" is stored as 12.34, "7 - SUFRAMA" as 7,
    // and the day-first 10/12/2026 as 2026-12-10.
    EXPECT_EQ(linha(), QStringLiteral("12.34|7|2612345678|2026-12-10|SP|45.60"));
    // A line that calls for neither opens nothing.
    CompletaItemNota(nullptr, item, QStringLiteral("000"), QStringLiteral("5102"));
    // The list of windows accumulates over the test, so a size still at 2 means this call added
    // none.
    EXPECT_EQ(a.dialogos.janelas().size(), 2);
}

TEST_F(DialogosItem, FecharSemGravarNaoMudaERecusaEAvisada)
{
    const QString antes = linha();
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.digita(QStringLiteral("dbeVALORICMS_DESONERADO"), QStringLiteral("99"));
        t.clica(QStringLiteral("Cancelar"));
    }));
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.digita(QStringLiteral("Nº DI"), QStringLiteral("111"));
        t.tecla(Qt::Key_Escape);
    }));
    // CST 140 differs from 040 only in the origin digit; the final 40 is what calls for the relief
    // dialog.
    CompletaItemNota(nullptr, item, QStringLiteral("140"), QStringLiteral("3102"));
    EXPECT_EQ(linha(), antes);

    // The blocking trigger is created only after the cancelled run; earlier, it would also stop a
    // mistaken save and the unchanged row would prove nothing.
    a.executa(QStringLiteral("CREATE EXCEPTION E_ITEM_TESTE 'Item bloqueado pelo teste'"));
    a.executa(QStringLiteral("CREATE TRIGGER T_ITEM_TESTE FOR ENS_ITENSMOVIMENTO BEFORE UPDATE AS BEGIN EXCEPTION E_ITEM_TESTE; END"));
    bool aberta = false;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dbeVALORICMS_DESONERADO"), QStringLiteral("5"));
        t.clica(QStringLiteral("Confirmar"));
        // Visibility is read between the refused save and Cancelar, the only moment that shows the
        // refusal left the dialog open.
        aberta = t.janela()->isVisible();
        EXPECT_EQ(t.texto(QStringLiteral("dbeVALORICMS_DESONERADO")), QStringLiteral("5,00"));
        t.clica(QStringLiteral("Cancelar"));
    }));
    // CFOP 5102 is not an import, so one script is enough here.
    CompletaItemNota(nullptr, item, QStringLiteral("040"), QStringLiteral("5102"));
    EXPECT_TRUE(aberta);
    EXPECT_FALSE(a.dialogos.mensagens().isEmpty());
    EXPECT_EQ(linha(), antes);
}

} // namespace
