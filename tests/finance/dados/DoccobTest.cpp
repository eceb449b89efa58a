/*
 * Checks the transport collection file from its text records up to the window that produces it.
 * Fixed sample data goes through LinhasDoccob, which turns it into fixed-width lines, and
 * GravaDoccob, which writes those lines into a folder. The last test reaches the same output
 * through the account history window, with instalments in the database and FonteFreteDoccob
 * supplying the bill of lading for each freight code. That source is shared state outside the
 * window, so it is defined before the button is clicked and cleared afterwards.
 */
#include "finance/Doccob.h"
#include "finance/ContaNova.h"
#include "finance/formContaParcialHistorico.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "platform/report/SaidaGravada.h"
#include "tests/support/Tela.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Amounts are written with a decimal point and no thousands separator: R("1234.56") is the value
// the grid shows as 1.234,56.
Currency R(const char* t) { return Currency::deTextoOuZero(QString::fromLatin1(t)); }

// Each call builds a fresh value, so a test can switch an option on its own copy. The CNPJ carries
// punctuation while the 351 and 353 records expect bare digits, 11222333000181, so the stripping
// is exercised too.
EmissorDoccob emissor()
{
    EmissorDoccob e;
    e.remetente = QStringLiteral("TRANSPORTES RAPIDO");
    e.destinatario = QStringLiteral("INDUSTRIA MODELO");
    e.razaoSocial = QStringLiteral("TRANSPORTES RAPIDO LTDA");
    e.filial = QStringLiteral("MATRIZ");
    e.serieCte = QStringLiteral("1");
    e.nomeBanco = QStringLiteral("BANCO DO BRASIL");
    e.agencia = QStringLiteral("1234");
    e.digitoAgencia = QStringLiteral("5");
    e.contaCorrente = QStringLiteral("98765");
    e.digitoConta = QStringLiteral("X");
    e.cnpj = QStringLiteral("11.222.333/0001-81");
    return e;
}

// Two bills of lading, the first with two invoices, the second with one.
QList<Conhecimento> conhecimentos()
{
    Conhecimento a;
    a.codFrete = 10;
    a.ctrc = QStringLiteral("4521");
    a.data = QDate(2026, 3, 2);
    a.valorTotal = R("1234.56");
    a.valePedagio = R("10.00");
    a.descarga = R("5.44");
    a.valorIcms = R("148.15");
    a.cpfCnpjRemetente = QStringLiteral("44555666000177");
    a.cpfCnpjDestinatario = QStringLiteral("77888999000155");
    // The first number has a prefix and leading zeros: the 354 record keeps its digits in eight
    // places, 00001234, while the printed list shows it whole as NF-001234.
    a.notas = {{QStringLiteral("1"), QStringLiteral("NF-001234"), QDate(2026, 3, 1), 12.5, R("25000.00")},
               {QStringLiteral("1"), QStringLiteral("1235"), QDate(2026, 3, 1), 1000.25, R("300.10")}};
    // The copy carries over date, toll, unloading and both CPF/CNPJ numbers, so changing those in
    // the first bill also changes this one.
    Conhecimento b = a;
    b.codFrete = 11;
    b.ctrc = QStringLiteral("4522");
    b.valorTotal = R("500.00");
    b.valorIcms = R("60.00");
    b.notas = {{QStringLiteral("2"), QStringLiteral("88"), QDate(2026, 3, 3), 3, R("99.99")}};
    return {a, b};
}

// The total must stay the sum of the two bills, 1234.56 + 500.00 = 1734.56, because the 352 and
// 355 records are checked against it in cents.
CobrancaDoccob cobranca()
{
    return {QStringLiteral("AC0000000007"), QDate(2026, 3, 5), QDate(2026, 4, 4), R("1734.56")};
}

// A fixed moment keeps the headers predictable: 6 March 2026 at 14:35 gives 060326, 1435 and the
// identifier COB060314350.
const QDateTime Momento(QDate(2026, 3, 6), QTime(14, 35, 12));

// The shippers' transport-EDI collection layout (DOCCOB 3.0A): every record 170 characters, each
// field at its published position.
TEST(Doccob, RegistrosNasPosicoesDoLeiautePublicado)
{
    const QStringList l = LinhasDoccob(emissor(), cobranca(), conhecimentos(), Momento);
    QStringList tipos;
    for (const QString& linha : l) {
        EXPECT_EQ(linha.size(), 170) << linha.toStdString();
        tipos << linha.left(3);
    }
    // Each 353 is followed at once by its own 354 records, two for the first bill and one for the
    // second. The indexes in the table below depend on this order: 4 and 7 are bills, 5, 6 and 8
    // invoices, 9 the total.
    EXPECT_EQ(tipos, (QStringList{"000", "350", "351", "352", "353", "354", "354", "353", "354", "355"}));
    // The columns de and ate are 1-based and inclusive, while linha is a 0-based index into the
    // generated lines.
    struct Campo {
        int linha, de, ate;
        QString esperado;
    };
    const QString brancos75(75, QLatin1Char(' '));
    // Amounts are filled with zeros on the left and have no decimal point; text is filled with
    // blanks on the right. The tax field of the 352 record sums both bills: 148.15 + 60.00 =
    // 208.15, written as 000000000020815. Weights have two implied decimals as well, so 1000.25
    // becomes 0100025.
    const Campo campos[] = {
        // 000: interchange header
        {0, 4, 38, QStringLiteral("TRANSPORTES RAPIDO").leftJustified(35)},
        {0, 39, 73, QStringLiteral("INDUSTRIA MODELO").leftJustified(35)},
        {0, 74, 79, QStringLiteral("060326")},
        {0, 80, 83, QStringLiteral("1435")},
        {0, 84, 95, QStringLiteral("COB060314350")},
        {0, 96, 170, brancos75},
        // 350: document header
        {1, 4, 17, QStringLiteral("COB06031435001")},
        {1, 18, 170, QString(153, QLatin1Char(' '))},
        // 351: carrier
        {2, 4, 17, QStringLiteral("11222333000181")},
        {2, 18, 57, QStringLiteral("TRANSPORTES RAPIDO LTDA").leftJustified(40)},
        // 352: collection document
        {3, 4, 13, QStringLiteral("MATRIZ    ")},
        {3, 14, 14, QStringLiteral("0")},
        {3, 15, 17, QStringLiteral("   ")},
        {3, 18, 27, QStringLiteral("AC00000000")},
        {3, 28, 35, QStringLiteral("05032026")},
        {3, 36, 43, QStringLiteral("04042026")},
        {3, 44, 58, QStringLiteral("000000000173456")},
        {3, 59, 61, QStringLiteral("BCO")},
        {3, 62, 76, QStringLiteral("000000000020815")},
        {3, 77, 91, QStringLiteral("000000000000000")},
        {3, 92, 99, QStringLiteral("04042026")},
        {3, 100, 114, QStringLiteral("000000000000000")},
        {3, 115, 149, QStringLiteral("BANCO DO BRASIL").leftJustified(35)},
        {3, 150, 153, QStringLiteral("1234")},
        {3, 154, 154, QStringLiteral("5")},
        {3, 155, 164, QStringLiteral("98765     ")},
        {3, 165, 166, QStringLiteral("X ")},
        {3, 167, 167, QStringLiteral("I")},
        {3, 168, 170, QStringLiteral("   ")},
        // 353: bill of lading
        {4, 4, 13, QStringLiteral("MATRIZ    ")},
        {4, 14, 18, QStringLiteral("1    ")},
        {4, 19, 30, QStringLiteral("000000004521")},
        {4, 31, 45, QStringLiteral("000000000123456")},   // 1.234,56 in cents
        {4, 46, 53, QStringLiteral("02032026")},
        {4, 54, 67, QStringLiteral("44555666000177")},
        {4, 68, 81, QStringLiteral("77888999000155")},
        {4, 82, 95, QStringLiteral("11222333000181")},
        {4, 96, 170, brancos75},
        // 354: invoice
        {5, 4, 6, QStringLiteral("1  ")},
        {5, 7, 14, QStringLiteral("00001234")},
        {5, 15, 22, QStringLiteral("01032026")},
        {5, 23, 29, QStringLiteral("0001250")},   // 12,5 kg
        {5, 30, 44, QStringLiteral("000000002500000")},
        {5, 45, 58, QStringLiteral("44555666000177")},
        {5, 59, 170, QString(112, QLatin1Char(' '))},
        {6, 23, 29, QStringLiteral("0100025")},
        {8, 7, 14, QStringLiteral("00000088")},
        // 355: total
        {9, 4, 7, QStringLiteral("0001")},
        {9, 8, 22, QStringLiteral("000000000173456")},
        {9, 23, 170, QString(148, QLatin1Char(' '))},
    };
    for (const Campo& c : campos) {
        SCOPED_TRACE(QStringLiteral("registro %1, %2-%3").arg(tipos.value(c.linha)).arg(c.de).arg(c.ate).toStdString());
        // Turns the inclusive 1-based range into offset and length: columns 31-45 become mid(30,
        // 15).
        EXPECT_EQ(l[c.linha].mid(c.de - 1, c.ate - c.de + 1), c.esperado);
    }
    // With toll and unloading in the freight value (TR_PED_DESC_CTE).
    EmissorDoccob e = emissor();
    // The first bill then shows 1234.56 + 10.00 + 5.44 = 1250.00, or 125000 cents, instead of the
    // freight value alone.
    e.pedagioEDescarga = true;
    EXPECT_EQ(LinhasDoccob(e, cobranca(), conhecimentos(), Momento)[4].mid(30, 15), QStringLiteral("000000000125000"));
}

TEST(Doccob, ArquivoInteiroOuNenhum)
{
    QTemporaryDir dir;
    const QStringList l = LinhasDoccob(emissor(), cobranca(), conhecimentos(), Momento);
    // The caller gives only the folder; the file name is chosen inside GravaDoccob, which returns
    // the full path.
    const QString caminho = GravaDoccob(dir.path(), l);
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Ten records of 170 single-byte characters plus CR LF make 1720 bytes. The ending and the
    // count together show that the last record is terminated too.
    EXPECT_EQ(bytes.size(), 10 * 172);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 10);
    // A folder that cannot hold the file: refused, nothing left behind.
    QFile bloqueio(dir.filePath(QStringLiteral("naopasta")));
    // A plain file takes the name of the parent folder, so nothing can be created beneath it.
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    EXPECT_THROW(GravaDoccob(dir.filePath(QStringLiteral("naopasta/sub")), l), std::runtime_error);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("naopasta/sub/doccob.txt"))));
}

// The grouping window of a carrier writes the file from the grouping instalment and the bills of
// lading its instalments name; one without its bill of lading writes no file.
TEST(Doccob, GeradoPeloAgrupamentoDaTransportadora)
{
    AmbienteFinanceiro a;
    QTemporaryDir dir;
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (5, 'TRANSPORTE DE CARGAS')"));
    // The parameter points at the row inserted above, which makes this installation a carrier.
    // LO_PASTA is the folder where the file is looked for later.
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("5"));
    a.parametro(QStringLiteral("LO_PASTA"), dir.path());
    a.parametro(QStringLiteral("LO_FILIAL_EMISSORA"), QStringLiteral("MATRIZ"));
    // One instalment in the payment condition, so GravaContaNova has to return exactly one id.
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA) VALUES (5, '1X', 1, 0)"));
    const int cli = a.cliente(QStringLiteral("INDUSTRIA MODELO"));
    QList<int> fretes;
    for (int codFrete : {10, 11}) {
        const int id = a.conta(cli, QStringLiteral("R"), codFrete == 10 ? QStringLiteral("1234.56") : QStringLiteral("500.00"), QDate(2026, 3, 20));
        // ID_LIVRE holds the freight code as text and links an instalment to its bill of lading,
        // here 10 and 11.
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_LIVRE = ? WHERE ID_CONTA = ?"), {QString::number(codFrete), id});
        fretes << id;
    }
    ContaNova c;
    c.categoria = QStringLiteral("D");
    c.documento = QStringLiteral("000007");
    c.emissao = QDate(2026, 3, 5);
    c.valor = R("1734.56");
    c.codCliFor = cli;
    c.codCondicao = 5;
    // Ties the two freight instalments to the new one, whose value is their sum. The window lists
    // them in dbgAcordo.
    c.contasRenegociadas = fretes;
    const QList<int> ids = GravaContaNova(c);
    ASSERT_EQ(ids.size(), 1);
    TformContaParcialHistorico::Abertura ab;
    ab.conta.idConta = ids.first();
    ab.conta.duplicata = QStringLiteral("000007-01");
    ab.conta.cliFor = QStringLiteral("INDUSTRIA MODELO");
    ab.conta.dtEmissao = QDate(2026, 3, 5);
    ab.conta.dtVencimento = QDate(2026, 4, 4);
    ab.conta.valor = R("1734.56");
    // Read back from the database because GravaContaNova returns only instalment ids.
    ab.idAcordoDuplicata = a.valor(QStringLiteral("SELECT ID_ACORDODUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {ids.first()}).toInt();
    ab.titulo = QStringLiteral("Contas a Receber - Contas Vinculadas à Duplicata");
    const QString arquivo = dir.filePath(QStringLiteral("doccob.txt"));

    // No freight register installed (or a freight missing): nothing written.
    FonteFreteDoccob::Define({});
    {
        TformContaParcialHistorico f(nullptr, ab);
        f.show();
        Tela t(&f);
        ASSERT_TRUE(t.visivel("btnGerarArquivo"));
        EXPECT_FALSE(t.visivel("btnCCusto"));
        // Replies are queued before the click that asks for them. The first click is declined; the
        // second is confirmed and stops at the first instalment without a bill of lading.
        a.dialogos.responde(Dialogos::Resposta::Nao);
        t.clica("btnGerarArquivo");
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica("btnGerarArquivo");
    }
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("A conta %1-01 não tem conhecimento de frete vinculado!\n\nO arquivo não foi gerado.").arg(fretes[0]));

    // The transport area's register (a stand-in here) gives both bills of lading.
    const QList<Conhecimento> ks = conhecimentos();
    // The lambda owns its copy of the list, so it stays valid while the source is defined. An
    // unknown code gives an empty optional.
    FonteFreteDoccob::Define([ks](int codFrete) -> std::optional<Conhecimento> {
        for (const Conhecimento& k : ks)
            if (k.codFrete == codFrete) return k;
        return std::nullopt;
    });
    {
        TformContaParcialHistorico f(nullptr, ab);
        f.show();
        Tela t(&f);
        EXPECT_EQ(t.coluna("dbgAcordo", QStringLiteral("Valor")), (QStringList{QStringLiteral("1.234,56"), QStringLiteral("500,00")}));
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica("btnGerarArquivo");
        // The recorder has to exist before the print button is clicked, so that the preview lands
        // in it.
        SaidaGravada saida;
        t.clica("btnImprimirConhecimentos");
        ASSERT_EQ(saida.previas.size(), 1u);
        const QStringList textos = saida.previas[0][0].textos();
        // The forecast date is that of the freight instalments, 20/03/2026, not the grouping's due
        // date of 04/04/2026. Invoices of one bill are joined by a slash.
        for (const char* esperado : {"CONHECIMENTOS", "INDUSTRIA MODELO", "PREVISÃO DE PAGAMENTO: 20/03/2026", "Total à Receber: 1.734,56", "NF-001234/1235", "88", "Recebi", "Data"})
            EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado << " em " << textos.join("|").toStdString();
    }
    FonteFreteDoccob::Define({});
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Arquivos gerado com Sucesso!\n\nCaminho: ") + dir.path());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    // Ten terminated lines split at the line feed leave an empty eleventh piece. Offsets are
    // 0-based here, so mid(17, 10) is columns 18-27, where the nine characters of 000007-01 are
    // followed by one blank.
    ASSERT_EQ(linhas.size(), 11);
    EXPECT_EQ(linhas[3].mid(17, 10), QByteArray("000007-01 "));
    EXPECT_EQ(linhas[3].mid(43, 15), QByteArray("000000000173456"));
    EXPECT_EQ(linhas[9].left(3), QByteArray("355"));
}

} // namespace
