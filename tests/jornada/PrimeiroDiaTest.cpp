// A new shop's first day as one journey through the main program's windows, from the database the
// builder makes to the month's files; the parts of the day are in PrimeiroDia<Parte>.cpp.
#include "tests/jornada/PrimeiroDia.h"

#include "tests/support/ImprimeQString.h"

#include <QMenu>

#include <gtest/gtest.h>

TEST(PrimeiroDia, DoBancoNovoAVendaFaturadaSoPelasJanelas)
{
    PrimeiroDia a;
    std::unique_ptr<TformPrincipal> inicio = a.inicia();
    ASSERT_TRUE(inicio) << a.dialogosAte().toStdString();
    // No menu lists two entries under one title (an entry beside a submenu of its name included).
    for (const QMenu* m : inicio->findChildren<QMenu*>()) {
        QStringList titulos;
        for (const QAction* ac : m->actions())
            if (!ac->isSeparator()) titulos << ac->text().remove(QLatin1Char('&'));
        titulos.sort();
        EXPECT_EQ(titulos.removeDuplicates(), 0) << m->title().toStdString() << ": " << titulos.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(a.dialogos.janelas(), (QStringList{QStringLiteral("formusPrimeiroAcesso"), QStringLiteral("formusLogin")}));
    inicio.reset();
    PrincipalTeste p(a);

    dadosDoEmitente(a, p);
    EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formEstoqueSintegra")) << a.dialogosAte().toStdString();
    mercadoria(a, p);
    cliente(a, p);
    // The counter reads barcodes: the barcode is the products' standard code, typed in the sale;
    // the shop, under the Simples Nacional, issues NFC-e with CSOSN 102 for goods that name none;
    // what is paid at the counter in cash is settled when the sale is invoiced, and the down
    // payment is agreed then; the sale note shows its payment form.
    parametros(a, p, {{QStringLiteral("ES_COD_PADRAO"), QStringLiteral("2")}, {QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("2")},
                      {QStringLiteral("GE_NFC-E"), QStringLiteral("SIM")}, {QStringLiteral("ES_NFE_CRT"), QStringLiteral("1")},
                      {QStringLiteral("VE_CST_NFCE"), QStringLiteral("102")}, {QStringLiteral("CO_QUITAR_AVISTA"), QStringLiteral("SIM")},
                      {QStringLiteral("VE_ACESSA_COND_FECH"), QStringLiteral("SIM")}, {QStringLiteral("VE_FORMA_NV"), QStringLiteral("SIM")}});
    formasECondicao(a, p);
    caixaDoDono(a, p);
    notaDeVenda(a, p);
    cobranca(a, p);
    quitacaoNoCaixa(a, p);
    compra(a, p);
    nfceSemServico(a, p);
    caixaNoServidor(a);
    arquivosDoMes(a, p);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // Every message the day showed: none of them a refusal of what was typed right.
    EXPECT_EQ(a.dialogos.textos(), a.mensagens);
}
