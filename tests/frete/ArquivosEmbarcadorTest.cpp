// The shipper's CT-e batch file (680-character records) and occurrence file (120-character
// records), field by field at their positions, written from the database with CR LF.
#include "tests/frete/Transportadora.h"
#include "verticals/freight/ArquivosEmbarcador.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Frete;

namespace {

// The folder has a default because LinhasConemb refuses an empty one, even in tests that write no
// file. The CNPJ keeps its punctuation here and is expected as 14 bare digits.
EmissorEmbarcador emissor(const QString& pasta = QStringLiteral("/tmp"))
{
    EmissorEmbarcador e;
    e.pasta = pasta;
    e.remetente = QStringLiteral("TRANSPORTES RAPIDO");
    e.destinatario = QStringLiteral("PLOVEX");
    e.intercambio = QStringLiteral("CON");
    e.razaoSocial = QStringLiteral("TRANSPORTES RAPIDO LTDA");
    e.filial = QStringLiteral("MATRIZ");
    e.serieCte = QStringLiteral("1");
    e.cnpj = QStringLiteral("11.222.333/0001-81");
    return e;
}

// One complete entry that the tests copy and spoil one value at a time. Toll and unloading are
// filled in but stay out of the amounts until the issuer's pedagioEDescarga is set.
EntradaConemb entrada()
{
    EntradaConemb x;
    x.codLote = 1;
    x.status = QStringLiteral("I");
    x.ctrc = 4521;
    x.data = QDate(2026, 3, 2);
    x.pagamento = QStringLiteral("1");
    x.peso = 12500.5;
    x.valorTotal = Currency::deTextoOuZero(QStringLiteral("1234.56"));
    x.pedagio = Currency(10);
    x.descarga = Currency(5);
    x.baseIcms = Currency::deTextoOuZero(QStringLiteral("1234.56"));
    x.aliquotaIcms = Currency(12);
    x.valorIcms = Currency::deTextoOuZero(QStringLiteral("148.15"));
    x.cpfCnpjRemetente = QStringLiteral("44555666000177");
    // Series and number pairs. A number is reduced to its digits and padded to eight, "NF-001234"
    // to 00001234, and the series is padded with blanks to three.
    x.notas = {{QStringLiteral("1"), QStringLiteral("NF-001234")}, {QStringLiteral("10"), QStringLiteral("88")}};
    x.tipoCte = QStringLiteral("3");
    x.cfop = QStringLiteral("5353");
    return x;
}

// A fixed moment lets the headers be compared literally: 060326 for the date, 1435 for the time.
const QDateTime Momento(QDate(2026, 3, 6), QTime(14, 35, 12));

// Takes positions as a layout counts them, from 1 and with both ends included: 4 to 38 is mid(3,
// 35).
QString campo(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

} // namespace

TEST(ArquivosEmbarcador, ConhecimentosNasPosicoes)
{
    const QStringList l = LinhasConemb(emissor(), {entrada()}, Momento);
    // An assertion that stops the test, because the cases below index up to l[4].
    ASSERT_EQ(l.size(), 5);
    for (const QString& linha : l) EXPECT_EQ(linha.size(), 680);
    struct Caso {
        int linha, de, ate;
        QString esperado;
    };
    const QList<Caso> casos = {
        {0, 1, 3, "000"}, {0, 4, 38, QStringLiteral("TRANSPORTES RAPIDO").leftJustified(35)}, {0, 39, 73, QStringLiteral("PLOVEX").leftJustified(35)},
        {0, 74, 79, "060326"}, {0, 80, 83, "1435"}, {0, 84, 95, "CON0603001  "}, {0, 96, 680, QString(585, ' ')},
        {1, 1, 3, "320"}, {1, 4, 17, "CON0603001    "}, {2, 1, 3, "321"}, {2, 4, 17, "11222333000181"},
        {2, 18, 57, QStringLiteral("TRANSPORTES RAPIDO LTDA").leftJustified(40)},
        {3, 1, 3, "322"}, {3, 4, 13, "MATRIZ    "}, {3, 14, 18, "1    "}, {3, 19, 30, "000000004521"}, {3, 31, 38, "02032026"},
        {3, 39, 39, "F"}, {3, 40, 46, "1250050"}, {3, 47, 61, "000000000123456"}, {3, 62, 76, "000000000123456"}, {3, 77, 80, "1200"},
        {3, 81, 95, "000000000014815"},
        {3, 96, 110, "000000000000010"},   // 1234.56 / 12500.5 kg = 0.0988 → 10 cents
        {3, 111, 125, "000000000123456"}, {3, 126, 200, QString(75, '0')}, {3, 201, 201, "2"}, {3, 202, 204, "   "},
        {3, 205, 218, "11222333000181"}, {3, 219, 232, "44555666000177"},
        {3, 233, 672, QStringLiteral("1  00001234" "10 00000088").leftJustified(440)}, {3, 673, 673, "I"}, {3, 674, 674, "C"},
        {3, 675, 675, " "}, {3, 676, 680, "5353 "},
        {4, 1, 3, "323"}, {4, 4, 7, "0001"}, {4, 8, 22, "000000000123456"}, {4, 23, 680, QString(658, ' ')}};
    for (const Caso& c : casos) EXPECT_EQ(campo(l[c.linha], c.de, c.ate), c.esperado) << c.linha << ":" << c.de;
}

TEST(ArquivosEmbarcador, PesoPedagioEDescargaENotas)
{
    EntradaConemb semPeso = entrada();
    semPeso.peso = 0;
    EntradaConemb pesado = entrada();
    // In hundredths this is 10000000, eight digits for a seven-digit field. It is written as
    // weight 1, the same as a missing weight, and the freight by weight is then divided by 1.
    pesado.peso = 100000;
    pesado.notas.clear();
    // One note more than the 40 slots hold; the 41st is left out and the record keeps its length.
    for (int k = 1; k <= 41; ++k) pesado.notas << std::pair{QStringLiteral("1"), QString::number(k)};
    EmissorEmbarcador e = emissor();
    e.pedagioEDescarga = true;
    const QStringList l = LinhasConemb(e, {semPeso, pesado}, Momento);
    // The two entries' records follow the three opening lines, which moves the closing record to
    // index 5.
    for (int k : {3, 4}) {
        EXPECT_EQ(campo(l[k], 40, 46), "0000100");                     // weight 1
        EXPECT_EQ(campo(l[k], 96, 110), "000000000123456");            // freight by weight = the freight
        EXPECT_EQ(campo(l[k], 47, 61), "000000000124956");             // with toll and unloading
        EXPECT_EQ(campo(l[k], 111, 125), "000000000123456");           // the freight alone
    }
    EXPECT_EQ(campo(l[4], 233, 672), [] {
        QString s;
        for (int k = 1; k <= 40; ++k) s += QStringLiteral("1  ") + QString::number(k).rightJustified(8, '0');
        return s;
    }());
    // The closing record counts 0002 entries and adds up the totals with toll and unloading: 2 ×
    // 1249.56 = 2499.12.
    EXPECT_EQ(campo(l[5], 4, 22), "0002000000000249912");
}

TEST(ArquivosEmbarcador, LoteVazioEOcorrencias)
{
    const QStringList vazio = LinhasConemb(emissor(), {}, Momento);
    // The three opening records and the closing one, with zero count and total: an empty batch is
    // not refused.
    EXPECT_EQ(vazio.size(), 4);
    EXPECT_EQ(campo(vazio[3], 1, 22), "3230000000000000000000");

    Ocorrencia o;
    o.codigo = 1;
    o.codTipo = 1;
    // Zero is a code of its own, written 00; the copy below with no value gives two blanks.
    o.codObs = 0;
    o.numeroNf = 1234;
    o.serieNf = QStringLiteral("1");
    o.data = QDate(2026, 3, 5);
    o.hora = QTime(9, 7);
    // Fixed positions need no separator, so the pipe stays here, unlike in the CT-e text file; the
    // line break still becomes a space.
    o.observacao = QStringLiteral("ENTREGUE|NO\nPRAZO");
    Ocorrencia semObs = o;
    semObs.codObs.reset();
    const QStringList l = LinhasOcoren(emissor(), {o, semObs}, Momento);
    // Three opening records and one for each occurrence, with no closing record.
    ASSERT_EQ(l.size(), 5);
    for (const QString& linha : l) EXPECT_EQ(linha.size(), 120);
    // The identification starts with OCO although the issuer's intercambio is CON, followed by day
    // and month, hour and minute, and a final 0. The next record ends it with 001 instead.
    EXPECT_EQ(campo(l[0], 84, 95), "OCO060314350");
    EXPECT_EQ(campo(l[0], 96, 120), QString(25, ' '));
    EXPECT_EQ(campo(l[1], 4, 17), "OCO06031435001");
    EXPECT_EQ(campo(l[2], 4, 57), QStringLiteral("11222333000181") + QStringLiteral("TRANSPORTES RAPIDO LTDA").leftJustified(40));
    // The literals are split by field: record and CNPJ, series, note number, occurrence code,
    // date, time and observation code.
    EXPECT_EQ(campo(l[3], 1, 44), "34211222333000181" "1  " "00001234" "01" "05032026" "0907" "00");
    EXPECT_EQ(campo(l[4], 43, 44), "  ");
    EXPECT_EQ(campo(l[3], 45, 114), QStringLiteral("ENTREGUE|NO PRAZO").leftJustified(70));
    EXPECT_EQ(campo(l[3], 115, 120), "      ");
}

TEST(ArquivosEmbarcador, ValoresObrigatoriosAntesDeGravar)
{
    EmissorEmbarcador e = emissor();
    e.pasta.clear();
    // The folder is checked even when there are no entries.
    EXPECT_THROW(LinhasConemb(e, {}, Momento), RecusaArquivo);
    EntradaConemb x = entrada();
    x.ctrc = 0;
    EXPECT_THROW(LinhasConemb(emissor(), {x}, Momento), RecusaArquivo);
    // Rebuilt before each case, so that a refusal can come from one wrong value alone.
    x = entrada();
    // Added after two good notes; having no digits, it refuses the whole batch, and the message
    // names both the note and the CT-e.
    x.notas << std::pair{QStringLiteral("1"), QStringLiteral("S/N")};
    try {
        LinhasConemb(emissor(), {x}, Momento);
        FAIL();
    } catch (const RecusaArquivo& r) {
        EXPECT_EQ(r.mensagem(), QStringLiteral("A nota fiscal \"S/N\" do CT-e 4521 não tem número."));
    }
    x = entrada();
    // That is 16 digits of cents for a 15-position field. An amount that does not fit is refused,
    // whereas a weight that does not fit is replaced by 1.
    x.valorTotal = Currency::deCentavos(1000000000000000LL);   // more than 13 whole digits
    EXPECT_THROW(LinhasConemb(emissor(), {x}, Momento), RecusaArquivo);
}

// From the database: the pending entries are written with CR LF and stamped; a file that cannot
// be written stamps nothing.
TEST(ArquivosEmbarcador, ArquivoDoBancoCarimbaAsEntradas)
{
    Transportadora t;
    // These three statements turn the sender from a person into a company, so that the entry read
    // back must carry the CNPJ stored here.
    t.a.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (?, '44555666000177')"), {t.remetente});
    t.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET PESSOA = 'J' WHERE ID_CLIFOR = ?"), {t.remetente});
    t.a.executa(QStringLiteral("DELETE FROM CLF_PESSOAFISICA WHERE ID_CLIFOR = ?"), {t.remetente});
    Frete::Frete f = t.frete(QDate(2026, 3, 2), "1234.56");
    f.ctrc = 4521;
    f.cte.insert(QStringLiteral("PESOTOTAL"), 12500.5);
    f.cte.insert(QStringLiteral("PAGAMENTO"), QStringLiteral("1"));
    NotaFrete n;
    n.serie = QStringLiteral("1");
    n.numero = QStringLiteral("1234");
    f.notas << n;
    // The saved freight is taken back because the batch rows below need its codFrete.
    f = GravaFrete(f);
    t.a.executa(QStringLiteral("INSERT INTO TRA_LOTE_CTE (COD_LOTE_CTE, CODFRETE, STATUS, STATUSENVIO) VALUES (1, ?, 'I', 'P')"), {f.codFrete});
    // Same freight, but with STATUSENVIO 'E': EntradasConemb must leave this row out, hence the
    // single entry expected.
    t.a.executa(QStringLiteral("INSERT INTO TRA_LOTE_CTE (COD_LOTE_CTE, CODFRETE, STATUS, STATUSENVIO) VALUES (2, ?, 'I', 'E')"), {f.codFrete});
    const QList<EntradaConemb> entradas = EntradasConemb();
    ASSERT_EQ(entradas.size(), 1);
    EXPECT_EQ(entradas[0].cpfCnpjRemetente, QStringLiteral("44555666000177"));

    // A folder that cannot exist (under a file): nothing is stamped.
    QTemporaryDir pasta;
    QFile arquivoComum(QDir(pasta.path()).filePath(QStringLiteral("comum")));
    ASSERT_TRUE(arquivoComum.open(QIODevice::WriteOnly));
    arquivoComum.close();
    // The same entries are used again below, so a failed attempt does not spoil them for the next.
    EXPECT_THROW(GeraConemb(emissor(arquivoComum.fileName()), entradas), std::exception);
    EXPECT_EQ(t.texto(QStringLiteral("SELECT COUNT(*) FROM TRA_LOTE_CTE WHERE DATA IS NOT NULL")), QStringLiteral("0"));

    const QString arquivo = GeraConemb(emissor(pasta.path()), entradas);
    EXPECT_EQ(arquivo, QDir(pasta.path()).filePath(QStringLiteral("conemb.txt")));
    QFile a(arquivo);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    // Five records of 680 characters plus CR LF, 682 bytes each.
    EXPECT_EQ(bytes.size(), 5 * 682);
    EXPECT_EQ(bytes.count("\r\n"), 5);
    // Skips three records, then 232 bytes, to reach position 233 of the entry's record, its first
    // note slot.
    EXPECT_EQ(bytes.mid(682 * 3 + 232, 11), "1  00001234");
    EXPECT_EQ(t.texto(QStringLiteral("SELECT COUNT(*) FROM TRA_LOTE_CTE WHERE DATA IS NOT NULL AND HORA IS NOT NULL")), QStringLiteral("1"));
    // Writing the file stamps date and time but leaves STATUSENVIO as it was.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT STATUSENVIO FROM TRA_LOTE_CTE WHERE COD_LOTE_CTE = 1")), QStringLiteral("P"));
    // The exact listing also shows that neither attempt left another file behind. The outer
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), (QStringList{QStringLiteral("comum"), QStringLiteral("conemb.txt")}));
}
