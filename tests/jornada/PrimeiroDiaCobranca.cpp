// The day's slips: the bank and its settings, the sale's instalments in the slip lot, the slips
// printed, the remittance written, the bank's return read and settled.
#include "platform/report/Pintura.h"
#include "platform/report/SaidaGravada.h"
#include "tests/finance/cobranca/RetornosManuais.h"
#include "tests/jornada/PrimeiroDia.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Tela.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// FEBRABAN's check digit of a digitable line's field: modulo 10, weights 2 and 1 from the right.
int modulo10(const QString& campo)
{
    int soma = 0, peso = 2;
    for (int i = int(campo.size()) - 1; i >= 0; --i, peso = 3 - peso) {
        const int p = campo[i].digitValue() * peso;
        soma += p / 10 + p % 10;
    }
    return (10 - soma % 10) % 10;
}

// The digitable line as the bank's standard builds it: three fields with their own check digit,
// the general check digit, then the due-date factor and the value in cents.
void confereLinhaDigitavel(const QString& linha, const QDate& vencimento, const QString& centavos)
{
    QString d = linha;
    d.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    ASSERT_EQ(d.size(), 47) << linha.toStdString();
    EXPECT_EQ(d.left(4), QStringLiteral("2379"));
    for (const auto& [de, n] : {std::pair{0, 9}, {10, 10}, {21, 10}})
        EXPECT_EQ(d[de + n].digitValue(), modulo10(d.mid(de, n))) << linha.toStdString();
    // The factor counts days from 07/10/1997, restarting at 1000 after 9999 (22/02/2025).
    const qint64 dias = QDate(1997, 10, 7).daysTo(vencimento);
    EXPECT_EQ(d.mid(33, 4).toInt(), dias > 9999 ? dias - 9000 : dias) << linha.toStdString();
    EXPECT_EQ(d.mid(37, 10), centavos.rightJustified(10, QLatin1Char('0')));
}

QList<QByteArray> linhas(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> l = f.readAll().split('\n');
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    for (QByteArray& x : l)
        if (x.endsWith('\r')) x.chop(1);
    return l;
}

} // namespace

void cobranca(PrimeiroDia& a, PrincipalTeste& p)
{
    // The bank in the bank register; its code is what the slip settings name it by.
    QString codBanco;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnIncluir"));
        // The new row opens on the name: the code comes from the counter when saved.
        auto* grade = t.widget<QTableView>(QStringLiteral("dbgCadastro"));
        EXPECT_EQ(grade->model()->headerData(grade->currentIndex().column(), Qt::Horizontal).toString(), QStringLiteral("Nome"));
        t.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("Nome"), QStringLiteral("BRADESCO"));
        t.tecla(Qt::Key_Tab);
        t.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("Número"), QStringLiteral("237"));
        t.clica(QStringLiteral("btnGravar"));
        const int linha = int(t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Nome")).indexOf(QStringLiteral("BRADESCO")));
        ASSERT_GE(linha, 0) << a.dialogosAte().toStdString();
        codBanco = t.celula(QStringLiteral("dbgCadastro"), linha, QStringLiteral("Código"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgCadastro"), linha, QStringLiteral("Número")), QStringLiteral("237"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    p.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Cadastro de Bancos")});
    ASSERT_FALSE(codBanco.isEmpty());

    // The collections are received into the builder's cash account, named by its code.
    QString codCaixa;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        const int linha = int(t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Conta/Caixa")).indexOf(QStringLiteral("CAIXA")));
        ASSERT_GE(linha, 0);
        codCaixa = t.celula(QStringLiteral("dbgCadastro"), linha, QStringLiteral("Código"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    p.menu({QStringLiteral("Caixa"), QStringLiteral("Conta\\Caixa")});
    ASSERT_FALSE(codCaixa.isEmpty());

    // Bradesco's settings, from the slip lot's "Configurar": the agreement, the account, the
    // counters, and where its returns are received.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& lote) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& bancos) {
            a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
                preencheParametros(a, t,
                                   {{QStringLiteral("BD_BANCO"), codBanco}, {QStringLiteral("BD_AGENCIA"), QStringLiteral("01234")},
                                    {QStringLiteral("BD_DIGAGENCIA"), QStringLiteral("5")}, {QStringLiteral("BD_CC"), QStringLiteral("0012345")},
                                    {QStringLiteral("BD_DIGCC"), QStringLiteral("6")}, {QStringLiteral("BD_CARTEIRA"), QStringLiteral("09")},
                                    {QStringLiteral("BD_CONVENIO"), QStringLiteral("4455667")},
                                    {QStringLiteral("BD_EMPRESA"), QStringLiteral("MERCADINHO BOA VISTA LTDA")},
                                    {QStringLiteral("BD_NOSSONUM"), QStringLiteral("1")}, {QStringLiteral("BD_NUMREMESSA"), QStringLiteral("1")},
                                    {QStringLiteral("BD_CXA_COBRANCA"), codCaixa},
                                    {QStringLiteral("BD_HIS_COBRANCA"), QStringLiteral("RECEBIMENTO BOLETO")}});
                t.tecla(Qt::Key_Escape);
            }));
            bancos.clica(QStringLiteral("Bradesco"));
            bancos.tecla(Qt::Key_Escape);
        }));
        lote.clica(QStringLiteral("btnConfig"));
        lote.clica(QStringLiteral("btnFechar"));
    }));
    p.menu({QStringLiteral("Cobrança"), QStringLiteral("Lote de Emissão Boleta")});

    // The sale's open instalments into Bradesco's lot from the receivables ("Lote Boleta"); the
    // lot opens with them: their slips printed, then the remittance written.
    SaidaGravada saida;
    QString mensagemRemessa;
    QDate venc1;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& contas) {
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Incluir contas selecionadas no lote ...?"
        a.dialogos.naJanela(Tela::roteiro([&](Tela& bancos) { bancos.clica(QStringLiteral("Bradesco")); }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& lote) {
            EXPECT_EQ(lote.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Valor")), (QStringList{QStringLiteral("40,00"), QStringLiteral("40,00")}))
                << a.dialogosAte().toStdString();
            a.dialogos.escolhe(4);   // "Boleta"
            lote.clica(QStringLiteral("btnImprimir"));
            a.dialogos.responde(Dialogos::Resposta::Sim);   // "Gerar Lote de Boleta?"
            lote.clica(QStringLiteral("btnGerar"));
            EXPECT_TRUE(lote.visivel(QStringLiteral("gbBradesco")));
            lote.digita(QStringLiteral("eSequencia"), QStringLiteral("01"));
            lote.clica(QStringLiteral("btnGera"));
            mensagemRemessa = a.dialogos.textos().last();
            lote.clica(QStringLiteral("btnFechar"));
        }));
        // The customer by code: the sale's open instalments (the down payment was settled at the
        // counter), the two of the store credit.
        contas.digita(QStringLiteral("eCli"), QStringLiteral("2"));
        contas.tecla(Qt::Key_Tab);
        EXPECT_EQ(contas.coluna(QStringLiteral("dbgConta"), QStringLiteral("Valor")), (QStringList{QStringLiteral("40,00"), QStringLiteral("40,00")}))
            << a.dialogosAte().toStdString();
        venc1 = QDate::fromString(contas.celula(QStringLiteral("dbgConta"), 0, QStringLiteral("Dt.Venc.")), QStringLiteral("dd/MM/yyyy"));
        EXPECT_TRUE(venc1.isValid()) << contas.celula(QStringLiteral("dbgConta"), 0, QStringLiteral("Dt.Venc.")).toStdString();
        contas.clicaCelula(QStringLiteral("dbgConta"), 0, QStringLiteral("Valor"));
        contas.tecla(Qt::Key_Down, Qt::ShiftModifier);
        contas.clica(QStringLiteral("btnLoteBoleta"));
        contas.tecla(Qt::Key_Escape);
    }));
    p.menu({QStringLiteral("Contas"), QStringLiteral("Receber")});
    a.mostra({QStringLiteral("Incluir contas selecionadas no lote de emissão de boleta?"),
              QStringLiteral("Contas inclusas no lote de emissão de boletas!"), QStringLiteral("Tipo de Relatório:"),
              QStringLiteral("Gerar Lote de Boleta?"), mensagemRemessa});

    // Two slips, one page each, with the payer's CPF and a digitable line the bank reads; written
    // as the PDF the shop sends to its customer.
    ASSERT_EQ(saida.previas.size(), 1u) << a.dialogosAte().toStdString();
    const Relatorio::Documento& boletos = saida.previas[0];
    ASSERT_EQ(boletos.paginas.size(), 2u);
    for (const Relatorio::Pagina& pg : boletos.paginas) {
        EXPECT_FALSE(pg.contendo(QStringLiteral("CPF: 529.982.247-25")).empty()) << pg.textos().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(pg.contendo(QStringLiteral("MERCADINHO BOA VISTA LTDA")).empty());
    }
    QString linhaDigitavel;
    for (const QString& texto : boletos.paginas[0].textos())
        if (texto.startsWith(QStringLiteral("2379")) && texto.size() == 54) linhaDigitavel = texto;
    confereLinhaDigitavel(linhaDigitavel, venc1, QStringLiteral("4000"));
    const QString pdf = a.raiz.filePath(QStringLiteral("boletos.pdf"));
    Relatorio::gravaPdf(boletos, pdf, 150);
    QFile arquivoPdf(pdf);
    ASSERT_TRUE(arquivoPdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arquivoPdf.read(5) == "%PDF-");

    // The remittance, read at the positions of Bradesco's CNAB 400 layout.
    const QRegularExpression nome(QStringLiteral("Arquivo gerado: (.+)\\rTítulos: 2   Total: R\\$ 80,00"));
    const QRegularExpressionMatch m = nome.match(mensagemRemessa);
    ASSERT_TRUE(m.hasMatch()) << mensagemRemessa.toStdString();
    const QList<QByteArray> rem = linhas(m.captured(1));
    ASSERT_EQ(rem.size(), 4) << m.captured(1).toStdString();
    for (const QByteArray& r : rem) EXPECT_EQ(r.size(), 400);
    EXPECT_EQ(rem[0].mid(0, 19), "01REMESSA01COBRANCA");
    EXPECT_EQ(rem[0].mid(76, 11), "237BRADESCO");
    EXPECT_EQ(rem[0].mid(94, 6), QDate::currentDate().toString(QStringLiteral("ddMMyy")).toLatin1());
    QList<QByteArray> nossosNumeros;
    for (int i = 1; i <= 2; ++i) {
        const QByteArray& d = rem[i];
        EXPECT_EQ(d.mid(0, 1), "1");
        EXPECT_EQ(d.mid(20, 17), "00090123400123456") << d.toStdString();   // wallet, agency, account and its digit
        EXPECT_EQ(d.mid(108, 2), "01");                                     // entry of the title
        EXPECT_EQ(d.mid(126, 13), "0000000004000");
        EXPECT_EQ(d.mid(218, 16), "0100052998224725");                       // CPF, 14 digits
        EXPECT_EQ(d.mid(234, 13), "JOAO DA SILVA");
        EXPECT_EQ(d.mid(394, 6), QByteArray::number(i + 1).rightJustified(6, '0'));
        nossosNumeros << d.mid(70, 12);
    }
    EXPECT_EQ(rem[1].mid(120, 6), venc1.toString(QStringLiteral("ddMMyy")).toLatin1());
    EXPECT_EQ(rem[3].mid(0, 1), "9");
    EXPECT_EQ(rem[3].mid(394, 6), "000004");

    // The bank's return for the first slip, paid today, as Bradesco writes it; read, then settled.
    using namespace RetornosManuais;
    const QByteArray hoje = QDate::currentDate().toString(QStringLiteral("ddMMyy")).toLatin1();
    Linha detalhe = detalheBradesco(nossosNumeros[0], 2, 4000, 0);
    detalhe.poe(111, hoje).poe(296, hoje).poe(147, venc1.toString(QStringLiteral("ddMMyy")).toLatin1()).valor(153, 165, 4000);
    const QString retorno = a.raiz.filePath(QStringLiteral("CB%1.RET").arg(QString::fromLatin1(hoje)));
    {
        QFile f(retorno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junta({header400("237", "BRADESCO").poe(95, hoje).b, detalhe.b, trailer400(3).b}));
    }
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("cbBanco"), QStringLiteral("Bradesco"));
        t.digita(QStringLiteral("eArquivo"), retorno);
        t.clica(QStringLiteral("btnLer"));
        EXPECT_EQ(t.coluna(QStringLiteral("DBGrid1"), QStringLiteral("Nome do Cliente")), QStringList{QStringLiteral("João da Silva")})
            << a.dialogosAte().toStdString();
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Baixar as contas pagas deste retorno?"
        t.clica(QStringLiteral("btnTratar"));
        EXPECT_EQ(t.coluna(QStringLiteral("DBGrid1"), QStringLiteral("Retorno após tratamento")), QStringList{QStringLiteral("Baixado")})
            << a.dialogosAte().toStdString();
        t.clica(QStringLiteral("btnFechar"));
    }));
    p.menu({QStringLiteral("Cobrança"), QStringLiteral("Retorno de Cobrança")});
    a.mostra({QStringLiteral("1 título(s) lido(s)."), QStringLiteral("Baixar as contas pagas deste retorno?")});

    // The receivable paid on the day of the return into the collections account; the other open.
    EXPECT_EQ(valorSql(a.banco.db(), QStringLiteral("SELECT LIST(X, ' ') FROM (SELECT ABERTA || ':' || COALESCE(VALORPAGO, 0) || ':' || "
                                                     "TRIM(IIF(DTPAGAMENTO = CURRENT_DATE, 'hoje', '-')) || ':' || COALESCE(CODCAIXA, 0) AS X "
                                                     "FROM CNT_CONTA WHERE NOSSONUMERO IS NOT NULL ORDER BY DTVENCIMENTO, ID_CONTA)"))
                  .toString(),
              QStringLiteral("0:40.00:hoje:%1 1:0.00:-:0").arg(codCaixa));
}

void quitacaoNoCaixa(PrimeiroDia& a, PrincipalTeste& p)
{
    // The customer's last instalment, paid in cash at the counter: "Quitar" with the owner's
    // password, into the owner's cash account.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& contas) {
        contas.digita(QStringLiteral("eCli"), QStringLiteral("2"));
        contas.tecla(Qt::Key_Tab);
        EXPECT_EQ(contas.coluna(QStringLiteral("dbgConta"), QStringLiteral("Valor")), QStringList{QStringLiteral("40,00")})
            << a.dialogosAte().toStdString();
        contas.clicaCelula(QStringLiteral("dbgConta"), 0, QStringLiteral("Valor"));
        a.senhaDoDono();
        a.dialogos.naJanela(Tela::roteiro([&](Tela& q) {
            EXPECT_EQ(q.texto(QStringLiteral("dbeValor")), QStringLiteral("40,00"));
            q.escolhe(QStringLiteral("cbCaixa"), QStringLiteral("CAIXA"));
            q.escolhe(QStringLiteral("cbForma"), QStringLiteral("DINHEIRO"));
            q.digita(QStringLiteral("dbeValorPago"), QStringLiteral("40,00"));
            q.tecla(Qt::Key_Tab);
            q.clica(QStringLiteral("btnOK"));
        }));
        contas.clica(QStringLiteral("btnQuitar"));
        EXPECT_EQ(contas.linhas(QStringLiteral("dbgConta")), 0) << a.dialogosAte().toStdString();
        contas.tecla(Qt::Key_Escape);
    }));
    p.menu({QStringLiteral("Contas"), QStringLiteral("Receber")});

    // The cash book of today, opened with the owner's password: the down payment taken when the
    // sale was invoiced, the slip the bank paid and the instalment just settled.
    a.senhaDoDono();
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblkcbCaixa"), QStringLiteral("CAIXA"));
        const QStringList valores = t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Valor"));
        const QStringList historicos = t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Descrição do Lançamento"));
        QStringList linhas;
        for (int i = 0; i < valores.size(); ++i) linhas << historicos.value(i).trimmed() + QStringLiteral(": ") + valores[i];
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("RECEBIMENTO (A VISTA): 19,50"), QStringLiteral("RECEBIMENTO BOLETO (DINHEIRO): 40,00"),
                                       QStringLiteral("RECEBIMENTO DE CONTA: 40,00")}))
            << a.dialogosAte().toStdString();
        t.tecla(Qt::Key_Escape);
    }));
    p.menu({QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa")});
}
