// A paid instalment holds a movement: the same refusal for deleting a sale note or an invoice and,
// worded for changing too, for re-opening a closed note.
#include "sales/NotaVenda.h"
#include "stock/dmENS.h"
#include "tests/sales/AmbienteVenda.h"

#include <gtest/gtest.h>

namespace {

const QString Exclusao = QStringLiteral(
    "Existe parcela quitada nesta nota!!!\r\rO valor da quitação está vinculado ao caixa, por isso a exclusão\rnão será possível.\r\r"
    "Para excluí-la é necessário desfazer a baixa da Parcela\rno Cadastro de Contas.\r\rDeseja acessar o Cadastro de Contas para "
    "Cancelar a Baixa?");
const QString Reabertura = QStringLiteral(
    "Existe parcela quitada nesta nota!!!\r\rO valor da quitação está vinculado ao caixa, por isso a exclusão\rnão será possível.\r\r"
    "Para modificá-la ou excluí-la é necessário desfazer a baixa da Parcela\rno Cadastro de Contas.\r\rDeseja acessar o Cadastro de "
    "Contas para Cancelar a Baixa?");

TEST(ParcelaQuitada, RecusaExcluirOuReabrirSoComParcelaPagaNaoExcluida)
{
    AmbienteVenda a;
    const int venda = a.tipoNota(QStringLiteral("VENDA"));
    const int cli = a.cliente(QStringLiteral("MARIA"), 0);
    const int id = a.nota(venda, cli, 30);

    a.conta(cli, id, 10);
    EXPECT_EQ(TdmENS::RecusaParcelaQuitada(id, false), QString());   // open instalments do not hold it

    const int paga = a.conta(cli, id, 20, QDate::currentDate());
    EXPECT_EQ(TdmENS::RecusaParcelaQuitada(id, false), Exclusao);
    EXPECT_EQ(TdmENS::RecusaParcelaQuitada(id, true), Reabertura);
    EXPECT_EQ(TdmENS::RecusaParcelaQuitada(id + 1000, false), QString());   // another movement's instalments do not count

    // The note shows that refusal and stays, whatever the answer.
    NotaVenda n(ModoNota::Venda);
    n.Carrega(id);
    a.dialogos.responde(Dialogos::Resposta::Sim);
    EXPECT_FALSE(n.Excluir());
    EXPECT_EQ(a.dialogos.textos().last(), Exclusao);
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());

    // A paid instalment that was deleted no longer holds it.
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ?"), {paga});
    EXPECT_EQ(TdmENS::RecusaParcelaQuitada(id, true), QString());
}

} // namespace
