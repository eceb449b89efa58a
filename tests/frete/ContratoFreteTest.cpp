// The freight contract: its value block with the fee shown or hidden, the invoices in two columns
// with the cheques, the advance and balance receipts, and the print from the freight window's
// "Im&primir" (contract or the owner's payment receipt).
#include "framework/Sessao.h"
#include "platform/report/SaidaGravada.h"
#include "tests/frete/Transportadora.h"
#include "tests/support/Tela.h"
#include "verticals/freight/ContratoFrete.h"
#include "verticals/freight/dmTRA.h"

#include <gtest/gtest.h>

using namespace Frete;

namespace {

// Freight 1.000,00 with toll 100,00, fee 50,00 (a tax kind "TX ADM"), INSS 22,00, a zero IRRF
// and 2 % insurance of 20,00; 300,00 paid in advance. Balance 1.100 − 72 − 20 = 1.008,00.
Contrato contratoDeExemplo()
{
    Contrato c;
    Frete::Frete& f = c.frete;
    f.numero = 12;
    f.valorTotal = Currency(1000);
    f.valePedagio = Currency(100);
    f.valorTaxa = Currency(50);
    f.percSeguro = Currency(2);
    f.valorSeguro = Currency(20);
    f.impostos << ImpostoFrete{1, QStringLiteral("INSS"), {}, {}, Currency(22), 0} << ImpostoFrete{2, QStringLiteral("IRRF"), {}, {}, Currency(), 0}
               << ImpostoFrete{5, QStringLiteral("TX ADM"), {}, {}, Currency(50), 0};
    c.adiantamentos = Currency(300);
    return c;
}

QList<NotaFrete> notas(int n)
{
    QList<NotaFrete> l;
    for (int i = 1; i <= n; ++i) {
        NotaFrete x;
        x.numero = QString::number(1000 + i);
        x.data = QDate(2026, 3, 2);
        x.valor = Currency::deTextoOuZero(QStringLiteral("1234.50"));
        l << x;
    }
    return l;
}

QString tudo(const Relatorio::Documento& d)
{
    QStringList t;
    for (const auto& p : d.paginas) t << p.textos();
    return t.join(QLatin1Char('\n'));
}

} // namespace

TEST(ContratoFrete, BlocoDeValoresComTaxaMostradaOuOculta)
{
    Contrato c = contratoDeExemplo();
    EXPECT_EQ(BlocoValores(c), (QStringList{
                                   "(=) Valor do Frete.:    R$ 1.000,00",
                                   "(+) Vale Pedágio...:      R$ 100,00",
                                   "(-) Adiantamentos..:      R$ 300,00",
                                   "(-) Seguro 2,00%...:       R$ 20,00",
                                   "(-) INSS...........:       R$ 22,00",
                                   "(-) TX ADM.........:       R$ 50,00",
                                   "(=) Saldo Final....:      R$ 708,00",
                               }));
    // The fee hidden: the freight line net of the fee, no fee line, the same balance.
    c.mostraTaxa = false;
    const QStringList oculta = BlocoValores(c);
    EXPECT_EQ(oculta.first(), QStringLiteral("(=) Valor do Frete.:      R$ 950,00"));
    EXPECT_FALSE(oculta.join(QLatin1Char('|')).contains(QLatin1String("ADM")));
    EXPECT_EQ(oculta.last(), QStringLiteral("(=) Saldo Final....:      R$ 708,00"));
    // Nothing paid in advance: the advance line stays, at zero; the receipt has no text.
    c.adiantamentos = Currency();
    EXPECT_TRUE(BlocoValores(c).contains(QStringLiteral("(-) Adiantamentos..:        R$ 0,00")));
    EXPECT_TRUE(ReciboAdiantamento(c).isEmpty());
}

// Up to ten invoices in the first column; the eleventh opens the second, and the cheques move into
// the value block; with fewer invoices the cheques fill the second column under three blank lines.
TEST(ContratoFrete, NotasEmDuasColunasEOsCheques)
{
    struct Caso {
        int notas;
        QString cheques;
        int linhasPrimeira;
        QString segunda;
        bool chequesNoBloco;
    };
    const QString titulo = QStringLiteral("Nota       Data          Valor");
    const QString onze = titulo + QStringLiteral("\n1011       02/03/26   1.234,50");
    for (const Caso& k : {Caso{11, QStringLiteral("CHQ:000123 CHQ:000124"), 11, onze, true},
                          Caso{2, QStringLiteral("CHQ:000123"), 3, QStringLiteral("\n\n\nCHQ:000123"), false}, Caso{2, QString(), 3, QString(), false},
                          Caso{0, QString(), 1, QString(), false}}) {
        Contrato c = contratoDeExemplo();
        c.frete.notas = notas(k.notas);
        c.cheques = k.cheques;
        const ColunasNotas n = NotasDoContrato(c);
        const QStringList primeira = n.primeira.split(QLatin1Char('\n'));
        EXPECT_EQ(primeira.size(), k.linhasPrimeira) << k.notas;
        EXPECT_EQ(primeira.first(), titulo);
        EXPECT_EQ(n.segunda, k.segunda) << k.notas;
        EXPECT_EQ(BlocoValores(c).contains(QStringLiteral("    ") + k.cheques), k.chequesNoBloco) << k.notas;
    }
}

TEST(ContratoFrete, RecibosComValorPorExtensoJustificados)
{
    const Contrato c = contratoDeExemplo();
    const QStringList adiantamento = ReciboAdiantamento(c);
    const QString texto = adiantamento.join(QLatin1Char(' ')).simplified();
    EXPECT_EQ(texto, QStringLiteral("Recebi da empresa o valor líquido de R$ 300,00 (trezentos reais), como adiantamento pela prestação de "
                                    "serviço referente ao CRPT número 000012."));
    ASSERT_EQ(adiantamento.size(), 2);
    EXPECT_EQ(adiantamento.first().size(), 103);   // every line but the last fills the width
    const QString saldo = ReciboSaldo(c).join(QLatin1Char(' ')).simplified();
    EXPECT_TRUE(saldo.startsWith(QStringLiteral("Recebi da empresa o valor líquido de R$ 708,00 (setecentos e oito reais) pela prestação")))
        << saldo.toStdString();
    EXPECT_TRUE(saldo.endsWith(QStringLiteral("CRPT número 000012 dando ao mesmo plena e total quitação.")));
}

// From the freight window: without legs the contract is refused; with them the contract of the
// stored freight (advance paid by cheque, clauses of the settings, the notes asked for); "RPA"
// opens the receipt window on this freight.
TEST(ContratoFrete, ImpressoPeloBotaoDaJanelaDeFrete)
{
    Transportadora t;
    TdmTRA tra;
    t.a.criaPerfil(1, QStringLiteral("FRETE"));
    sessao().IdUsuario = t.a.criaUsuario(QStringLiteral("FRETE"), QStringLiteral("fre-1"), 1);
    sessao().CodPerfil = 1;
    t.a.executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO, ENDERECO, CIDADE, TELEFONE, CNPJ) "
                               "VALUES (1, 'TRANSPORTES RAPIDO LTDA', 'RUA DAS FLORES', 'CURITIBA', '3333-4444', '11222333000181')"));
    t.a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET CPF = '52998224725' WHERE ID_CLIFOR = ?"), {t.dono});
    t.a.executa(QStringLiteral("INSERT INTO TRA_CONFIGURACAO (ID_CONFIGURACAO, OBS_CONTRATO) VALUES (1, 'O CONTRATADO RESPONDE PELA CARGA.')"));
    t.a.parametro(QStringLiteral("TR_EMAIL"), QStringLiteral("frete@rapido.com.br"));
    t.a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (5, 'CONTRATADO')"));
    t.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = 5 WHERE ID_CLIFOR = ?"), {t.dono});
    t.a.parametro(QStringLiteral("TR_CAT_CONTRATADO1"), QStringLiteral("5"));
    Frete::Frete semTrecho = t.frete(QDate(2026, 3, 9), "500.00");
    const int vazio = GravaFrete(semTrecho).codFrete;
    Frete::Frete f = t.frete(QDate(2026, 3, 10), "1000.00");
    f.observacao = QStringLiteral("CARGA FRAGIL");
    f.trechos << Trecho{0, Currency(1000), 0, 0, QStringLiteral("PORTO DE PARANAGUA"), QStringLiteral("MARINGA")};
    f.notas = notas(2);
    f = GravaFrete(f);
    // 300,00 paid in advance by cheque 000777 on one of the owner's payables.
    const int conta = t.a.conta(t.dono, QStringLiteral("P"), QStringLiteral("300.00"), QDate(2026, 3, 10), QDate(2026, 3, 10));
    t.a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_LIVRE = ?, TIPOPAGAMENTO = 'P', VALORPAGO = 300 WHERE ID_CONTA = ?"),
                {QString::number(f.codFrete), conta});
    t.a.executa(QStringLiteral("INSERT INTO CNT_CHEQUE (ID_CHEQUE, NUMERO) VALUES (1, '000777')"));
    t.a.executa(QStringLiteral("INSERT INTO CNT_CONTACHEQUE (ID_CONTA, ID_CHEQUE) VALUES (?, 1)"), {conta});

    SaidaGravada saida;
    PrincipalTeste principal(t.a);
    auto& d = t.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& c) {
        d.naJanela(Tela::roteiro([&](Tela& j) {
            // The first freight of the list has no leg.
            ASSERT_EQ(j.texto(QStringLiteral("edtNumero")).toInt(), CarregaFrete(vazio).numero);
            d.escolhe(1);
            j.clica(QStringLiteral("btnImprimir"));
            EXPECT_EQ(d.textos().last(), QStringLiteral("Origem/Destino são obrigatórios para impressão."));
            EXPECT_EQ(d.mensagens()[d.mensagens().size() - 2].legendas.mid(0, 3),
                      (QStringList{QStringLiteral("Contrato"), QStringLiteral("RPA"), QString()}));
            j.clica(QStringLiteral("btnProximo"));
            // Contract with the freight's notes and without the fee.
            d.escolhe(1).responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Nao);
            j.clica(QStringLiteral("btnImprimir"));
            // The receipt window, on this freight.
            d.escolhe(2).naJanela(Tela::roteiro([&](Tela& r) {
                EXPECT_EQ(r.texto(QStringLiteral("dtInicial")), QStringLiteral("10/03/2026"));
                EXPECT_EQ(r.texto(QStringLiteral("dtFinal")), QStringLiteral("10/03/2026"));
                EXPECT_EQ(r.texto(QStringLiteral("edtNumeroFrete")).toInt(), f.numero);
                EXPECT_EQ(r.texto(QStringLiteral("cbCliente")), QStringLiteral("JOSE CAMINHONEIRO"));
                EXPECT_EQ(r.texto(QStringLiteral("cbSituacao")), QStringLiteral("Ativa"));
                EXPECT_EQ(r.texto(QStringLiteral("cbPessoa")), QStringLiteral("Todos"));
                r.clica(QStringLiteral("btnFechar"));
            }));
            j.clica(QStringLiteral("btnImprimir"));
            j.clica(QStringLiteral("btnFechar"));
        }));
        c.clica(QStringLiteral("btnVisualizar"));
        c.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Lançamento de Frete")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString contrato = tudo(saida.previas[0]);
    for (const QString& esperado :
         {QStringLiteral("Contrato de Frete - Nº %1").arg(f.numero, 6, 10, QLatin1Char('0')),
          // The company has no street number: none printed.
          QStringLiteral("RUA DAS FLORES - CURITIBA  -  Fone: 3333-4444 - email: frete@rapido.com.br"), QStringLiteral("JOSE CAMINHONEIRO"),
          QStringLiteral("529.982.247-25"), QStringLiteral("ABC1234"), QStringLiteral("Nº NF:"), QStringLiteral("PORTO DE PARANAGUA"),
          QStringLiteral("MARINGA"), QStringLiteral("(-) Adiantamentos..:      R$ 300,00"), QStringLiteral("1002       02/03/26   1.234,50"),
          QStringLiteral("\n\n\nCHQ:000777"), QStringLiteral("CARGA FRAGIL\n\nO CONTRATADO RESPONDE PELA CARGA."),
          QStringLiteral("Recibo de Adiantamento"), QStringLiteral("(trezentos reais)"), QStringLiteral("Recibo de Saldo de Frete"),
          QStringLiteral("CURITIBA, ___/___/___"), QStringLiteral("MOTORISTA")})
        EXPECT_TRUE(contrato.contains(esperado)) << esperado.toStdString() << "\n" << contrato.toStdString();
    // The tractor has no years registered: its year box stays empty.
    EXPECT_FALSE(contrato.contains(QStringLiteral("\n0/0\n"))) << contrato.toStdString();
    // INSS 22 and SEST 5 withheld: balance 1.000 − 27 − 300 advanced.
    EXPECT_TRUE(contrato.contains(QStringLiteral("(=) Saldo Final....:      R$ 673,00"))) << contrato.toStdString();
}
