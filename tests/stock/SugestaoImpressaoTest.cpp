// The purchase-suggestion mark of the product module reaches the generic text report: while it is
// 99 a "SUGESTAO DE COMPRA" report leaves out the products with nothing to buy.
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "tests/stock/AmbienteEstoque.h"

#include <QRadioButton>

#include <gtest/gtest.h>

// Prints the same two rows twice and changes nothing but the mark in between. The first pass shows
// that the zero row is normally printed, so its absence from the second can only come from the
// mark; CANETA AZUL, with 12 to buy, must survive it.
TEST(SugestaoDeCompra, MarcaDoModuloDeixaForaAsSugestoesZeradas)
{
    AmbienteEstoque amb;
    DataSet dados;
    dados.adicionaCampo(QStringLiteral("DESCRICAO"), TipoCampo::Texto, 20).Tag = 1;
    dados.adicionaCampo(QStringLiteral("SUGESTAO"), TipoCampo::Inteiro).Tag = 2;
    dados.Tag = 2;
    dados.CreateDataSet();
    for (const auto& [descricao, sugestao] : {std::pair{"CANETA AZUL", 12}, std::pair{"LAPIS PRETO", 0}}) {
        dados.Append();
        dados.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QLatin1String(descricao));
        dados.FieldByName(QStringLiteral("SUGESTAO")).SetAsInteger(sugestao);
        dados.Post();
    }
    auto imprime = [&] {
        QStringList linhas;
        // Both window handlers are registered before AbreImpressao, because that call opens the
        // windows they answer. The reference dynamic_cast throws std::bad_cast if the first window
        // is not the print dialog.
        amb.dialogos.naJanela([](QDialog& janela) {
            auto& f = dynamic_cast<TformgeImpressao&>(janela);
            f.rbVideo->setChecked(true);
            f.btnImprimirClick();
            return f.result();
        });
        amb.dialogos.naJanela([&](QDialog& janela) {
            // The report text is read while the second window is being answered, and reaches the
            // caller through the captured list.
            linhas = TformRelVideo::lerArquivoRelatorio();
            (void)janela;
            return 1;
        });
        AbreImpressao(QStringLiteral("SUGESTAO DE COMPRA - TESTE"), QString(), dados);
        return linhas.join(QLatin1Char('\n'));
    };
    const QString todas = imprime();
    EXPECT_TRUE(todas.contains(QStringLiteral("LAPIS PRETO"))) << todas.toStdString();
    amb.est->dspBuscaMercTag = 99;
    const QString soPositivas = imprime();
    EXPECT_TRUE(soPositivas.contains(QStringLiteral("CANETA AZUL"))) << soPositivas.toStdString();
    EXPECT_FALSE(soPositivas.contains(QStringLiteral("LAPIS PRETO")));
}
