// The hook installed in the program: a manual stock adjustment, opened as the product search's
// "Acerto de Estoque" button opens it, sends the product's update file to the Digisat terminals.
#include "fiscal/ecf/dmECF.h"
#include "stock/RotinasEstoque.h"
#include "stock/formEstoqueAcerto.h"
#include "tests/fiscal/frente/AmbienteFrente.h"
#include "tests/stock/AmbienteMovimento.h"
#include "tests/support/Tela.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AcertoFrente, AcertoDeEstoqueEnviaOProdutoAosTerminais)
{
    AmbienteMovimento amb;
    TdmECF ecf;
    QTemporaryDir pasta;
    amb.parametro(QStringLiteral("EC_PROG_ECF"), QStringLiteral("2"));
    amb.parametro(QStringLiteral("EC_ATUALIZA_CHART"), QStringLiteral("SIM"));
    amb.parametro(QStringLiteral("EC_ATUSALDO_ECF"), QStringLiteral("SIM"));
    // The update file lands in a temporary folder that is deleted with pasta at the end of the
    // test.
    amb.parametro(QStringLiteral("EC_PASTA_EXPORTA_CF"), pasta.path());
    amb.executa(QStringLiteral("INSERT INTO ECF_IMPRESSORA (CODECF, NOME, IDENTIFICACAO, ATIVO) VALUES (1, 'ECF 1', 'C1', 'S')"));
    amb.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, TIPO) VALUES (1, 'REVENDA', 'V')"));
    const int compra = amb.tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("E"));
    const int produto = amb.mercadoria(QStringLiteral("MARTELO"), 25);
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 1 WHERE ID_MERCADORIA = ?"), {produto});
    // An entry of 10 units gives the product a starting balance once the reprocessing below has
    // run, so the 7 typed later is a real change.
    amb.item(amb.movimento(QStringLiteral("2"), compra), produto, 10);
    ReprocessaSaldoMercadoria(produto);
    amb.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("g-123"), 1);
    amb.defineDireito(1, QStringLiteral("formEstoqueBusca"), QStringLiteral("BOTAO"), QStringLiteral("Acerto de Estoque"), 2);
    // The password of the user created above; like the window script, it is queued before the
    // adjustment opens.
    amb.dialogos.digita(QStringLiteral("g-123"));
    amb.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.clica(QStringLiteral("rbSaldo"));
        t.digita(QStringLiteral("edtNovoSaldo"), QStringLiteral("7"));
        t.clica(QStringLiteral("Salvar"));
    }));
    AbreAcertoEstoque(nullptr, produto, QStringLiteral("formEstoqueBusca"), 99);
    // The name is the letter e, the product code padded with zeros to eight digits, and the
    // printer's IDENTIFICACAO as extension: product 5 would give e00000005.C1.
    const QStringList linhas = AmbienteFrente::linhas(QDir(pasta.path()).filePath(QStringLiteral("e%1.C1").arg(produto, 8, 10, QLatin1Char('0'))));
    // Fatal, so that the indexes below stay in range; the dialog texts in the message help to tell
    // why a file came out wrong.
    ASSERT_EQ(linhas.size(), 34) << amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas[12], QStringLiteral("7,00"));   // the new balance
    // The sale price of 25 given to mercadoria, with a decimal comma. Indexes count from 0, so
    // this is the fifteenth line.
    EXPECT_EQ(linhas[14], QStringLiteral("25,00"));
}
