// The Sintegra file checked field by field at the positions of the Convênio ICMS 57/95 manual
// (the positions below are the manual's, written here apart from the writer's tables).
#include "fiscal/files/sintegra/GeradorSintegra.h"
#include "fiscal/files/sintegra/LeiautesSintegra.h"

#include "tests/support/ImprimeQString.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace Sintegra;

namespace {

// Takes well-formed literals with a decimal point, such as "315.00": the result of deTexto is
// dereferenced at once, so the text must be one it can read.
Currency R(const char* texto) { return *Currency::deTexto(QString::fromLatin1(texto)); }

// Rows given by the test; every list empty unless a test fills it.
struct FonteMemoria : Fonte {
    // Stays default-constructed unless the test sets it. Tests that read records 10, 11, 60M, 88
    // or 90 fill it with emitentePadrao().
    Emitente dadosEmitente;
    // One list per record number that notas() is asked for. The same Nota type serves all three,
    // so a test chooses the record by the list it fills.
    std::vector<Nota> notas50, notas61, notas70;
    // Keyed by Nota::idMovimento, as is itensPorNota. A test's key must match the id it gave the
    // note, or the generator sees a note without groups or items.
    std::map<int64_t, std::vector<GrupoCfop>> gruposPorNota;
    std::map<int64_t, std::vector<ItemNota>> itensPorNota;
    std::vector<Reducao> reds;
    std::vector<TotalAliquota> aliquotas;
    std::vector<ProdutoCupomDia> cupons60D;
    std::vector<ItemCupom> cupons60I;
    std::vector<ProdutoNFCe> nfce;
    std::vector<DocumentoFrete> fretes;
    std::vector<Produto> estoque, movidos;
    // Keyed by the chave passed to cfopDaChave(). The tests here leave it empty, so that lookup
    // gives them an empty string.
    std::map<int64_t, QString> cfops;

    Emitente emitente() override { return dadosEmitente; }
    void notas(int registro, const std::function<void(const Nota&)>& cada) override
    {
        // Any number other than 50 and 61 falls through to notas70. Notes are handed over in list
        // order, rejected or cancelled ones included, so leaving them out is the generator's work.
        for (const Nota& n : registro == 50 ? notas50 : registro == 61 ? notas61 : notas70) cada(n);
    }
    // The second argument is ignored: the groups are those the test stored for the note.
    // operator[] gives an empty list for an unknown id, and leaves an empty entry behind in the
    // map.
    std::vector<GrupoCfop> grupos(const Nota& n, int64_t) override { return gruposPorNota[n.idMovimento]; }
    std::vector<ItemNota> itens(const Nota& n) override { return itensPorNota[n.idMovimento]; }
    std::vector<Reducao> reducoes() override { return reds; }
    std::vector<TotalAliquota> totaisAliquota(const QDate& d) override
    {
        std::vector<TotalAliquota> r;
        // Filters by day alone. Rows of different printers on the same day come back together,
        // with the serial still in each row.
        for (const auto& a : aliquotas) if (a.data == d) r.push_back(a);
        return r;
    }
    std::vector<ProdutoCupomDia> produtosCupomDia(const QDate& d) override
    {
        std::vector<ProdutoCupomDia> r;
        for (const auto& a : cupons60D) if (a.data == d) r.push_back(a);
        return r;
    }
    std::vector<ItemCupom> itensCupom(const QDate& d) override
    {
        std::vector<ItemCupom> r;
        for (const auto& a : cupons60I) if (a.data == d) r.push_back(a);
        return r;
    }
    std::vector<ProdutoNFCe> produtosNFCe() override { return nfce; }
    std::vector<DocumentoFrete> documentosFrete() override { return fretes; }
    std::vector<Produto> inventario() override { return estoque; }
    std::vector<Produto> produtosMovidos() override { return movidos; }
    // Product 7 is the one with an NCM. The inventory test looks for this code in record 75, and
    // other products show the path without one.
    QString ncm(int64_t id) override { return id == 7 ? QStringLiteral("84713012") : QString(); }
    // count() comes first so that a missing key gives an empty string without adding an entry to
    // the map.
    QString cfopDaChave(int64_t chave) override { return cfops.count(chave) ? cfops[chave] : QString(); }
};

Emitente emitentePadrao()
{
    Emitente e;
    e.cnpj = QStringLiteral("11222333000181");
    // The punctuation makes records 10 and 90 prove the clean-up: eighteen characters here,
    // thirteen digits and one blank in the file.
    e.inscricao = QStringLiteral("062.307.904/0081");   // typed with its punctuation
    e.razao = QStringLiteral("Loja Exemplo Ltda");
    e.cidade = QStringLiteral("Uberlândia");
    e.estado = QStringLiteral("MG");
    e.fax = QStringLiteral("3432100000");
    e.endereco = QStringLiteral("Rua das Flores");
    e.numero = 120;
    e.complemento = QStringLiteral("Sala 2");
    e.bairro = QStringLiteral("Centro");
    e.cep = QStringLiteral("38400000");
    e.responsavel = QStringLiteral("Maria Souza");
    e.telefone = QStringLiteral("3432101010");
    // The printer's model and order number are the emitter's data, not the reduction's. The coupon
    // test finds them in columns 35-36 and 32-34 of record 60M.
    e.modeloEcf = QStringLiteral("2D");
    e.ordemEcf = QStringLiteral("001");
    return e;
}

Parametros parametrosMarco2024()
{
    Parametros p;
    p.dataInicial = QDate(2024, 3, 1);
    p.dataFinal = QDate(2024, 3, 31);
    // This field, and not Emitente::estado, decides on the "no movement" records 88. It is also
    // the home state Classifica() compares a note's state with.
    p.ufEmpresa = QStringLiteral("MG");
    return p;
}

// An output note of a registered company in another state, CFOP 6102.
Nota notaSaida(int64_t id, const char* numero, Currency total)
{
    Nota n;
    n.idMovimento = id;
    n.numero = QString::fromLatin1(numero);
    n.serie = QStringLiteral("1");
    n.emissao = n.entrada = QDate(2024, 3, 5);
    // Goods and note total start equal, as on a note without expenses. A test that adds freight or
    // ST and needs the true goods value must set valorMercadorias again afterwards.
    n.valorNota = n.valorMercadorias = total;
    n.modelo = QStringLiteral("55");
    n.cfop = QStringLiteral("6102");
    // A key of its own, not the CFOP's digits: the classification test changes it to 64, equal to
    // Parametros::cfopStFora, to make the note one of tax substitution.
    n.codCfop = 61;
    n.razao = QStringLiteral("Cliente SP");
    n.pessoa = QStringLiteral("J");
    n.cnpjCpf = QStringLiteral("45997418000153");
    // Given with dots so that records 50 and 54 have to reduce it to digits: "110042490114" and
    // two blanks in fourteen columns.
    n.inscricao = QStringLiteral("110.042.490.114");
    n.estado = n.estadoEndereco = QStringLiteral("SP");
    return n;
}

GrupoCfop grupo(const char* cfop, Currency aliquota, Currency mercadorias, Currency total, Currency base, Currency icms)
{
    GrupoCfop g;
    g.cfop = QString::fromLatin1(cfop);
    // Here the code is the CFOP read as a number, 6102 for "6102", unlike the separate key that
    // notaSaida() sets.
    g.codCfop = g.cfop.toLongLong();
    g.aliquota = aliquota;
    // In the two-CFOP test this is the goods value of the whole note, 300.00 in both groups, while
    // valorTotal is the group's own part, 200.00 and 100.00.
    g.valorMercadorias = mercadorias;
    g.valorTotal = total;
    g.baseIcms = base;
    g.valorIcms = icms;
    return g;
}

// What one run produced, in three views: the generator's own result, the raw bytes for code page
// checks, and the lines without their CR LF for column checks.
struct Arquivo {
    Resultado resultado;
    QByteArray bytes;
    QStringList linhas;
    // Matches the start of the line, so a prefix may be a record type or a longer subtype: "60"
    // would take every 60x line, "60M" just the reductions. "61" also brings the 61R lines. File
    // order is kept.
    QStringList doTipo(const QString& prefixo) const
    {
        QStringList r;
        for (const QString& l : linhas) if (l.startsWith(prefixo)) r << l;
        return r;
    }
};

// Runs the generator, reads the file back from disk and checks what holds for any file: it opens,
// ends in CR LF and has lines of 126 characters. An ErroSintegra passes through to the caller, so
// the test of a refused value calls Gera() directly.
Arquivo gera(FonteMemoria& f, const Parametros& p, const QString& pasta)
{
    Arquivo a;
    a.resultado = Gera(f, p, pasta);
    QFile arq(a.resultado.arquivo);
    // EXPECT and not ASSERT: the fatal macros of GoogleTest need a function returning void, and
    // this one returns the Arquivo.
    EXPECT_TRUE(arq.open(QIODevice::ReadOnly));
    a.bytes = arq.readAll();
    // Latin-1 maps each byte to one character, so the length check below counts bytes. Read as
    // UTF-8, an accented letter in the Windows code page would not decode properly and the columns
    // could shift.
    const QString texto = QString::fromLatin1(a.bytes);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\n")));
    // The text ends in CR LF, so the split leaves an empty last piece. Skipping it keeps the size
    // of linhas equal to the number of records, which the tests of record 90 compare with.
    a.linhas = texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& l : a.linhas) EXPECT_EQ(l.size(), 126) << l.toStdString();
    return a;
}

// Positions 1-based and inclusive, as the manual gives them.
QString campo(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

} // namespace

// Adds up the layout tables themselves, so a wrong width shows under the layout's name even for a
// record that no other test writes.
TEST(SintegraLeiautes, TodosComCentoEVinteSeisPosicoes)
{
    for (const Leiaute* l : TodosOsLeiautes()) EXPECT_EQ(l->largura(), 126) << l->nome();
}

TEST(SintegraTextos, RotinasDoArquivo)
{
    // The name holds month and two-digit year and drops the day, so two runs for the same month
    // and folder aim at the same file. The error test relies on this.
    EXPECT_EQ(NomeArquivo(QDate(2024, 3, 15)), QStringLiteral("MOV03-24.TXT"));
    // Too long a number loses digits on the left: seven digits in six places drop the "1". This
    // keeps the column width whatever the number.
    EXPECT_EQ(PreencheZerosNumero(QStringLiteral("1234567"), 6), QStringLiteral("234567"));
    // Blanks around the number are dropped before the zeros are added; otherwise they would take
    // up places in the column.
    EXPECT_EQ(PreencheZerosNumero(QStringLiteral(" 42 "), 6), QStringLiteral("000042"));
    // The word for an exempt company survives in capitals although it has no digits, while a
    // punctuated number is reduced to its digits. An empty registration stays empty here; "ISENTO"
    // is not put in by this function.
    EXPECT_EQ(SoNumerosIE(QStringLiteral("Isento")), QStringLiteral("ISENTO"));
    EXPECT_EQ(SoNumerosIE(QStringLiteral("062.307.904/0081")), QStringLiteral("0623079040081"));
    EXPECT_EQ(SoNumerosIE(QString()), QString());
}

TEST(SintegraCabecalho, Registros10e11NasPosicoesDoManual)
{
    QTemporaryDir dir;
    FonteMemoria f;
    f.dadosEmitente = emitentePadrao();
    Parametros p = parametrosMarco2024();
    p.dataInicial = QDate(2024, 3, 10);   // a part of the month still declares the whole month
    p.dataFinal = QDate(2024, 3, 20);
    const Arquivo a = gera(f, p, dir.path());
    // Fatal, because the next line indexes the first two lines; a shorter list would break the run
    // instead of failing the test.
    ASSERT_GE(a.linhas.size(), 2);
    const QString r10 = a.linhas[0], r11 = a.linhas[1];
    EXPECT_EQ(campo(r10, 1, 2), QStringLiteral("10"));
    EXPECT_EQ(campo(r10, 3, 16), QStringLiteral("11222333000181"));
    EXPECT_EQ(campo(r10, 17, 30), QStringLiteral("0623079040081 "));
    EXPECT_EQ(campo(r10, 31, 65).trimmed(), QStringLiteral("Loja Exemplo Ltda"));
    EXPECT_EQ(campo(r10, 66, 95).trimmed(), QStringLiteral("Uberlândia"));
    EXPECT_EQ(campo(r10, 96, 97), QStringLiteral("MG"));
    EXPECT_EQ(campo(r10, 98, 107), QStringLiteral("3432100000"));
    // The parameters run from the 10th to the 20th, yet the header gives the first and the last
    // day of March.
    EXPECT_EQ(campo(r10, 108, 115), QStringLiteral("20240301"));
    EXPECT_EQ(campo(r10, 116, 123), QStringLiteral("20240331"));
    EXPECT_EQ(campo(r10, 124, 126), QStringLiteral("331"));
    EXPECT_EQ(campo(r11, 1, 2), QStringLiteral("11"));
    EXPECT_EQ(campo(r11, 3, 36).trimmed(), QStringLiteral("Rua das Flores"));
    EXPECT_EQ(campo(r11, 37, 41), QStringLiteral("00120"));
    EXPECT_EQ(campo(r11, 42, 63).trimmed(), QStringLiteral("Sala 2"));
    EXPECT_EQ(campo(r11, 64, 78).trimmed(), QStringLiteral("Centro"));
    EXPECT_EQ(campo(r11, 79, 86), QStringLiteral("38400000"));
    EXPECT_EQ(campo(r11, 87, 114).trimmed(), QStringLiteral("Maria Souza"));
    // The telephone column has twelve places and the number ten digits, so two zeros go in front.
    // The fax in record 10 has exactly ten places.
    EXPECT_EQ(campo(r11, 115, 126), QStringLiteral("003432101010"));
    // Record 90 repeats the emitter's registration in the same columns as record 10, cleaned up in
    // the same way.
    EXPECT_EQ(campo(a.doTipo(QStringLiteral("90")).value(0), 17, 30), QStringLiteral("0623079040081 "));
    // Stored text goes out in the Windows code page: "â" is the single byte 0xE2.
    EXPECT_TRUE(a.bytes.contains("Uberl\xE2ndia"));
}

TEST(SintegraNotas, DoisCfopsRepartemDespesasESubstituicao)
{
    QTemporaryDir dir;
    FonteMemoria f;
    f.dadosEmitente = emitentePadrao();
    Nota n = notaSaida(1, "1234567", R("315.00"));
    // Overrides the 315.00 set by notaSaida(): goods 300.00 + freight 10.00 + ST 5.00 make the
    // note's 315.00. The freight is shared over the goods, so the goods value must stand alone.
    n.valorMercadorias = R("300.00");
    n.valorFrete = R("10.00");
    n.valorSt = R("5.00");
    f.notas50 = {n};
    // The two group totals, 200.00 and 100.00, add up to the goods value. The shares are therefore
    // 2/3 and 1/3, and the freight of 10.00 splits into 6.67 and 3.33 without a cent left over.
    f.gruposPorNota[1] = {grupo("6102", R("12"), R("300.00"), R("200.00"), R("200.00"), R("24.00")),
                          grupo("6405", R("0"), R("300.00"), R("100.00"), R("0"), R("0"))};
    const Arquivo a = gera(f, parametrosMarco2024(), dir.path());
    const QStringList r50 = a.doTipo(QStringLiteral("50"));
    // One line per group of the note, in the order of the groups. It must be fatal as both lines
    // are indexed next.
    ASSERT_EQ(r50.size(), 2);
    const QString l1 = r50[0], l2 = r50[1];
    EXPECT_EQ(campo(l1, 3, 16), QStringLiteral("45997418000153"));
    EXPECT_EQ(campo(l1, 17, 30), QStringLiteral("110042490114  "));
    EXPECT_EQ(campo(l1, 31, 38), QStringLiteral("20240305"));
    EXPECT_EQ(campo(l1, 39, 40), QStringLiteral("SP"));
    EXPECT_EQ(campo(l1, 41, 42), QStringLiteral("55"));
    EXPECT_EQ(campo(l1, 43, 45), QStringLiteral("001"));
    EXPECT_EQ(campo(l1, 46, 51), QStringLiteral("234567"));   // a 7-digit number keeps its last six
    EXPECT_EQ(campo(l1, 52, 55), QStringLiteral("6102"));
    EXPECT_EQ(campo(l1, 56, 56), QStringLiteral("P"));
    // 200,00 + 10,00 × 200/300 = 206,67; the ST goes only to the group of CFOP x405.
    EXPECT_EQ(campo(l1, 57, 69), QStringLiteral("0000000020667"));
    EXPECT_EQ(campo(l1, 70, 82), QStringLiteral("0000000020000"));
    EXPECT_EQ(campo(l1, 83, 95), QStringLiteral("0000000002400"));
    EXPECT_EQ(campo(l1, 96, 108), QStringLiteral("0000000000000"));
    // What the total holds beyond base and exempt value: 206.67 - 200.00 - 0 = 6.67, the group's
    // share of the freight.
    EXPECT_EQ(campo(l1, 109, 121), QStringLiteral("0000000000667"));
    EXPECT_EQ(campo(l1, 122, 125), QStringLiteral("1200"));
    EXPECT_EQ(campo(l1, 126, 126), QStringLiteral("N"));
    EXPECT_EQ(campo(l2, 52, 55), QStringLiteral("6405"));
    // With the first line this gives 206.67 + 108.33 = 315.00, so the lines of a note add back to
    // its total.
    EXPECT_EQ(campo(l2, 57, 69), QStringLiteral("0000000010833"));   // 100 + 3,33 + 5,00
    EXPECT_EQ(campo(l2, 122, 125), QStringLiteral("0000"));
    EXPECT_EQ(a.resultado.notasGravadas, std::set<int64_t>{1});
    // The note counts once here though it filled two lines.
    EXPECT_EQ(a.resultado.totalNFe, R("315.00"));
}

// A cancelled own NF-e is informed as "S", a denied one as "2", both without values, ST or
// items; a cancelled note of another issuer is not informed.
TEST(SintegraNotas, CanceladaEDenegadaSoComSuaSituacao)
{
    // One row per state of a note. The first digit of the CFOP tells whose note it is: 6 is an
    // output of the company, 2 an entry from another issuer.
    struct Caso {
        const char* nome;
        bool cancelada, denegada;
        const char* cfop;
        const char* situacao;   // nullptr: no line
    };
    // The normal note runs through the same data as the others, so the missing values and lines of
    // a cancelled note come from its state and not from a thin example.
    for (const Caso& c : {Caso{"normal", false, false, "6102", "N"}, Caso{"cancelada", true, false, "6102", "S"},
                          Caso{"denegada", false, true, "6102", "2"}, Caso{"cancelada de terceiro", true, false, "2102", nullptr}}) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        FonteMemoria f;
        Nota n = notaSaida(1, "302", R("118.00"));
        n.cfop = QString::fromLatin1(c.cfop);
        n.cancelada = c.cancelada;
        n.denegada = c.denegada;
        // ST values, a group and an item are present in every case. Without them the absence of
        // records 53 and 54 on a cancelled or denied note would prove nothing.
        n.valorSt = R("18.00");
        n.baseSt = R("100.00");
        n.st = true;
        f.notas50 = {n};
        f.gruposPorNota[1] = {grupo(c.cfop, R("12"), R("100.00"), R("100.00"), R("100.00"), R("12.00"))};
        ItemNota it;
        it.idMercadoria = 5;
        it.quantidade = R("1");
        it.valorTotal = it.baseIcms = R("100.00");
        it.cfop = n.cfop;
        f.itensPorNota[1] = {it};
        const Arquivo a = gera(f, parametrosMarco2024(), dir.path());
        const QStringList r50 = a.doTipo(QStringLiteral("50"));
        if (!c.situacao) {
            EXPECT_TRUE(r50.isEmpty());
            // Nothing is left to check in the fields once the note of another issuer has given no
            // record 50.
            continue;
        }
        ASSERT_EQ(r50.size(), 1);
        // Number and CFOP are adjacent, so one check covers both. They stay filled on a cancelled
        // or denied note, which loses just its values and rate.
        EXPECT_EQ(campo(r50[0], 46, 55), QStringLiteral("000302") + QString::fromLatin1(c.cfop));
        EXPECT_EQ(campo(r50[0], 126, 126), QString::fromLatin1(c.situacao));
        const bool normal = !c.cancelada && !c.denegada;
        // 100.00 of the group plus 18.00 of ST. No group has CFOP 6405 here, and the single 6102
        // group of the note marked st takes the ST.
        EXPECT_EQ(campo(r50[0], 57, 69), normal ? QStringLiteral("0000000011800") : QString(13, QLatin1Char('0')));
        // Five columns read at once: base 100.00, ICMS 12.00, exempt 0, other 18.00 (the ST,
        // 118.00 - 100.00) and rate 12.00. They are 13 + 13 + 13 + 13 + 4 = 56 places, the number
        // of zeros expected otherwise.
        EXPECT_EQ(campo(r50[0], 70, 125), normal ? QStringLiteral("00000000100000000000001200000000000000000000000018001200")
                                                  : QString(56, QLatin1Char('0')));
        EXPECT_EQ(a.doTipo(QStringLiteral("53")).size(), normal ? 1 : 0);
        EXPECT_EQ(a.doTipo(QStringLiteral("54")).size(), normal ? 1 : 0);
        // A cancelled or denied note has its line in the file but adds nothing to the total.
        EXPECT_EQ(a.resultado.totalNFe, normal ? R("118.00") : Currency());
    }
}

TEST(SintegraNotas, SerieDEFreteFicamForaDe50a54ComAviso)
{
    QTemporaryDir dir;
    FonteMemoria f;
    Nota d = notaSaida(1, "5", R("50.00"));
    // The letter at the start of the series is what keeps this note out; its CFOP, state and value
    // are those of an ordinary output.
    d.serie = QStringLiteral("D1");
    Nota frete = notaSaida(2, "6", R("80.00"));
    frete.cfop = QStringLiteral("2353");
    // The flag is set by hand, as Classifica() would set it for CFOP 2353. The freight note drops
    // out of records 50 to 54 without a warning, hence the single warning expected below.
    frete.frete = true;
    f.notas50 = {d, frete};
    const Arquivo a = gera(f, parametrosMarco2024(), dir.path());
    EXPECT_TRUE(a.doTipo(QStringLiteral("50")).isEmpty());
    EXPECT_TRUE(a.doTipo(QStringLiteral("53")).isEmpty());
    EXPECT_TRUE(a.doTipo(QStringLiteral("54")).isEmpty());
    // The series-D note is named among the warnings (the freight acquisition goes to record 70).
    ASSERT_EQ(a.resultado.avisos.size(), 1);
    // The match stops before the end of the text, so the wording that follows may change without
    // breaking the test.
    EXPECT_TRUE(a.resultado.avisos[0].startsWith(QStringLiteral("NF. 5 de série \"D1\" fora do arquivo")));
}

// Each item with its own discount (not proportional to its value): the 54 lines carry them and
// the group's total (net of them, plus the freight and ST) never falls below its base.
TEST(SintegraItens, DescontoDeCadaItemDespesasESubstituicao)
{
    QTemporaryDir dir;
    FonteMemoria f;
    // Record 50 does not repeat this value. It is built from the group: 276.00 + 12.50 + 9.00 =
    // 297.50, as checked further down.
    Nota n = notaSaida(1, "77", R("290.00"));
    n.modelo.clear();                       // no model on record: items "01", expense lines blank
    n.valorMercadorias = R("300.00");
    n.valorDesconto = R("24.00");
    n.valorFrete = R("12.50");
    n.valorSt = R("9.00");
    n.baseSt = R("60.00");
    n.st = true;
    f.notas50 = {n};
    f.gruposPorNota[1] = {grupo("6102", R("12"), R("0"), R("276.00"), R("276.00"), R("33.12"))};
    // They add up to the note's 24.00 but differ per item. A share by value would give each item
    // 8.00, so a proportional split would fail the checks of columns 75-98.
    const char* const descontos[] = {"0", "20.00", "4.00"};
    for (int i = 1; i <= 3; ++i) {
        ItemNota it;
        it.idMercadoria = 40 + i;
        it.aliquota = R("12");
        it.quantidade = R("1.2345");
        it.valorTotal = R("100.00");
        it.desconto = R(descontos[i - 1]);
        // The bases become 100.00, 80.00 and 96.00, together 276.00, the base of the group. Three
        // ST bases of 20.00 likewise make the note's 60.00.
        it.baseIcms = it.valorTotal - it.desconto;
        it.baseSt = R("20.00");
        it.codCst = QStringLiteral("0");
        it.cfop = QStringLiteral("6102");
        f.itensPorNota[1].push_back(it);
    }
    const Arquivo a = gera(f, parametrosMarco2024(), dir.path());
    const QStringList r54 = a.doTipo(QStringLiteral("54"));
    // Three items and one more line for the freight. Fatal, since index 3 is read below.
    ASSERT_EQ(r54.size(), 4);
    const QString l = r54[0];
    EXPECT_EQ(campo(l, 3, 16), QStringLiteral("45997418000153"));
    EXPECT_EQ(campo(l, 17, 18), QStringLiteral("01"));
    EXPECT_EQ(campo(l, 19, 21), QStringLiteral("001"));
    EXPECT_EQ(campo(l, 22, 27), QStringLiteral("000077"));
    EXPECT_EQ(campo(l, 28, 31), QStringLiteral("6102"));
    // A one-digit code is filled with zeros to the three places of the column.
    EXPECT_EQ(campo(l, 32, 34), QStringLiteral("000"));
    EXPECT_EQ(campo(l, 35, 37), QStringLiteral("001"));
    EXPECT_EQ(campo(l, 38, 51), QStringLiteral("000041        "));
    EXPECT_EQ(campo(l, 52, 62), QStringLiteral("00000001234"));   // 1,2345 to three decimals, ties to even
    EXPECT_EQ(campo(l, 63, 74), QStringLiteral("000000010000"));
    EXPECT_EQ(campo(l, 75, 86), QStringLiteral("000000000000"));
    EXPECT_EQ(campo(l, 87, 98), QStringLiteral("000000010000"));
    EXPECT_EQ(campo(l, 99, 110), QStringLiteral("000000002000"));
    EXPECT_EQ(campo(l, 111, 122), QStringLiteral("000000000000"));
    EXPECT_EQ(campo(l, 123, 126), QStringLiteral("1200"));
    // Discount and base side by side: 20.00 in twelve places, then 100.00 - 20.00 = 80.00 in
    // twelve. The product value column keeps the gross 100.00.
    EXPECT_EQ(campo(r54[1], 75, 98), QStringLiteral("000000002000000000008000"));
    EXPECT_EQ(campo(r54[2], 35, 37), QStringLiteral("003"));
    EXPECT_EQ(campo(r54[2], 75, 98), QStringLiteral("000000000400000000009600"));
    // Record 50: 276,00 + freight 12,50 + ST 9,00, its base 276,00, the rest in "outras".
    const QString r50 = a.doTipo(QStringLiteral("50")).value(0);
    // Value and base together, thirteen places each: 297.50 and 276.00.
    EXPECT_EQ(campo(r50, 57, 82), QStringLiteral("00000000297500000000027600"));
    // Exempt value zero, then 297.50 - 276.00 = 21.50, which is the freight and the ST.
    EXPECT_EQ(campo(r50, 96, 121), QStringLiteral("00000000000000000000002150"));
    const QString despesa = r54[3];
    EXPECT_EQ(campo(despesa, 17, 18), QStringLiteral("  "));
    EXPECT_EQ(campo(despesa, 32, 34), QStringLiteral("   "));
    // The freight line does not continue the items' numbering, which would give 004. Its number,
    // the blank product code and the zero quantity and value set it apart from an item.
    EXPECT_EQ(campo(despesa, 35, 37), QStringLiteral("991"));
    EXPECT_EQ(campo(despesa, 38, 51), QString(14, QLatin1Char(' ')));
    EXPECT_EQ(campo(despesa, 52, 74), QString(23, QLatin1Char('0')));
    // The freight amount goes where an item line carries its discount; the product value column
    // stays zero.
    EXPECT_EQ(campo(despesa, 75, 86), QStringLiteral("000000001250"));
    EXPECT_EQ(campo(despesa, 123, 126), QStringLiteral("1200"));
    // Record 53 of the same note.
    const QString r53 = a.doTipo(QStringLiteral("53")).value(0);
    // ST base and ST value come from the note, 60.00 and 9.00.
    EXPECT_EQ(campo(r53, 57, 69), QStringLiteral("0000000006000"));
    EXPECT_EQ(campo(r53, 70, 82), QStringLiteral("0000000000900"));
    EXPECT_EQ(campo(r53, 96, 97), QStringLiteral("N1"));
    EXPECT_EQ(campo(r53, 98, 126), QString(29, QLatin1Char(' ')));
}

TEST(SintegraCupons, ReducoesTotaisProdutosEItens)
{
    QTemporaryDir dir;
    FonteMemoria f;
    f.dadosEmitente = emitentePadrao();
    const QDate d1(2024, 3, 4), d2(2024, 3, 5), d3(2024, 3, 6);
    // Builds a day's closing of one printer. The counters and totals are the same for every day;
    // date, reduction number and serial are what the checks depend on.
    const auto reducao = [](QDate d, int64_t crz, const char* serie) {
        Reducao z;
        z.data = d;
        z.numeroReducao = crz;
        z.cupomInicial = 100;
        z.cupomFinal = 180;
        z.contadorReinicio = 2;
        z.vendaBruta = R("1500.00");
        z.grandeTotal = R("98765.43");
        z.serieEcf = QString::fromLatin1(serie);
        return z;
    };
    // The reduction numbers 10, 11 and 14 leave a gap, and the test wants one warning for each
    // number missing. The gap is found even though the serial changes between 11 and 14.
    f.reds = {reducao(d1, 10, "BE091010100011200001"), reducao(d2, 11, "BE091010100011200001"), reducao(d3, 14, "X")};
    f.aliquotas = {{d1, QStringLiteral("BE091010100011200001"), QStringLiteral("1800"), R("20.00")}};
    ProdutoCupomDia p60;
    p60.data = d1;
    p60.idMercadoria = 7;
    p60.codSintegra = QStringLiteral("1800");
    p60.aliquota = R("18");
    p60.quantidade = R("2");
    p60.valorTotal = R("20.00");
    f.cupons60D = {p60};
    // The same product row with another date, because the list holds copies. The printer of that
    // day decides whether the row is written.
    p60.data = d3;
    f.cupons60D.push_back(p60);   // the printer of the 6th has a one-character serial: no 60D/60I
    const auto item = [&](const char* coo) {
        ItemCupom it;
        it.numero = QString::fromLatin1(coo);
        it.data = d1;
        it.idMercadoria = 7;
        it.codSintegra = QStringLiteral("1800");
        it.aliquota = R("18");
        it.quantidade = R("2");
        it.valorUnitario = R("10.00");
        it.valorTotal = R("20.00");
        return it;
    };
    // Two items under one coupon number and a third under the next, to see the item number count
    // up and start again.
    f.cupons60I = {item("000123"), item("000123"), item("000124")};
    const Arquivo a = gera(f, parametrosMarco2024(), dir.path());
    EXPECT_EQ(a.resultado.avisos, (QStringList{QStringLiteral("REDUÇÃO NUM. 12 NÃO ENCONTRADA."),
                                               QStringLiteral("REDUÇÃO NUM. 13 NÃO ENCONTRADA.")}));
    const QStringList m = a.doTipo(QStringLiteral("60M"));
    // All three reductions are informed, the one-character serial included; that serial holds back
    // the product and item lines, not the 60M.
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(campo(m[0], 4, 11), QStringLiteral("20240304"));
    EXPECT_EQ(campo(m[0], 12, 31), QStringLiteral("BE091010100011200001"));
    EXPECT_EQ(campo(m[0], 32, 34), QStringLiteral("001"));
    EXPECT_EQ(campo(m[0], 35, 36), QStringLiteral("2D"));
    EXPECT_EQ(campo(m[0], 37, 42), QStringLiteral("000100"));
    EXPECT_EQ(campo(m[0], 43, 48), QStringLiteral("000180"));
    EXPECT_EQ(campo(m[0], 49, 54), QStringLiteral("000010"));
    EXPECT_EQ(campo(m[0], 55, 57), QStringLiteral("002"));
    // Sixteen places in cents: 1500.00 becomes 150000 with zeros in front.
    EXPECT_EQ(campo(m[0], 58, 73), QStringLiteral("0000000000150000"));
    EXPECT_EQ(campo(m[0], 74, 89), QStringLiteral("0000000009876543"));
    const QString a60 = a.doTipo(QStringLiteral("60A")).value(0);
    EXPECT_EQ(campo(a60, 32, 35), QStringLiteral("1800"));
    EXPECT_EQ(campo(a60, 36, 47), QStringLiteral("000000002000"));
    const QStringList d = a.doTipo(QStringLiteral("60D"));
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(campo(d[0], 32, 45), QStringLiteral("000007        "));
    // The digits 2000 are a quantity of 2 with three decimals here, and 20.00 with two decimals in
    // the next column. Swapping the two scales would change one of them.
    EXPECT_EQ(campo(d[0], 46, 58), QStringLiteral("0000000002000"));
    EXPECT_EQ(campo(d[0], 59, 74), QStringLiteral("0000000000002000"));
    EXPECT_EQ(campo(d[0], 75, 90), QStringLiteral("0000000000002000"));
    EXPECT_EQ(campo(d[0], 91, 94), QStringLiteral("1800"));
    // The tax is computed, as the row gives none: 20.00 × 18% = 3.60.
    EXPECT_EQ(campo(d[0], 95, 107), QStringLiteral("0000000000360"));
    const QStringList i = a.doTipo(QStringLiteral("60I"));
    ASSERT_EQ(i.size(), 3);
    EXPECT_EQ(campo(i[0], 32, 33), QStringLiteral("2D"));
    EXPECT_EQ(campo(i[0], 34, 39), QStringLiteral("000123"));
    EXPECT_EQ(campo(i[0], 40, 42), QStringLiteral("001"));
    EXPECT_EQ(campo(i[1], 40, 42), QStringLiteral("002"));
    EXPECT_EQ(campo(i[2], 40, 42), QStringLiteral("001"));   // a new coupon restarts the items
    EXPECT_EQ(campo(i[0], 57, 69), QStringLiteral("0000000002000"));
    // The unit price has three decimals, so 10.00 is written as 10000, while the values of the
    // coupon totals have two.
    EXPECT_EQ(campo(i[0], 70, 82), QStringLiteral("0000000010000"));
    EXPECT_EQ(campo(i[0], 83, 94), QStringLiteral("000000002000"));
    EXPECT_EQ(campo(i[0], 95, 98), QStringLiteral("1800"));
    EXPECT_EQ(campo(i[0], 99, 110), QStringLiteral("000000000360"));
}

// One line per day and rate from the items of the day's authorised NFC-e (the exempt product in
// its own column at rate zero); the same items per product in 61R, which adds up to record 61.
TEST(SintegraNFCe, UmaLinhaPorDiaEAliquotaSoComAutorizadas)
{
    QTemporaryDir dir;
    FonteMemoria f;
    // Builds the note's total, its groups and its items from one list, so records 61 and 61R start
    // from figures that agree. It also stores groups and items in f under the note's id, so that
    // id must be unique.
    const auto nfce = [&](int64_t id, const char* numero, const char* status, std::vector<ItemNota> itens) {
        Nota n;
        n.idMovimento = id;
        n.numero = QString::fromLatin1(numero);
        n.emissao = n.entrada = QDate(2024, 3, 8);
        n.statusNfe = QString::fromLatin1(status);
        std::map<std::pair<int64_t, int64_t>, GrupoCfop> grupos;
        for (const ItemNota& it : itens) {
            n.valorNota += it.valorTotal - it.desconto;
            // The rate and whether the base is zero form the key: a taxed and an exempt item fall
            // into separate groups even on one note, as in note 125.
            GrupoCfop& g = grupos[{it.aliquota.raw(), it.baseIcms.isZero()}];
            g.cfop = QStringLiteral("5102");
            g.aliquota = it.aliquota;
            g.valorTotal += it.valorTotal - it.desconto;
            g.baseIcms += it.baseIcms;
            // On a base of 20.00 at 18 this adds 20.00 × 18 / 100 = 3.60.
            g.valorIcms += it.baseIcms * it.aliquota / Currency(100);
            if (it.baseIcms.isZero()) g.valorIsento += it.valorTotal - it.desconto;
        }
        for (auto& [chave, g] : grupos) f.gruposPorNota[id].push_back(g);
        f.itensPorNota[id] = itens;
        return n;
    };
    const auto item = [](int64_t produto, const char* qtd, const char* valor, const char* desconto, bool isento) {
        ItemNota it;
        it.idMercadoria = produto;
        it.quantidade = R(qtd);
        it.valorTotal = R(valor);
        it.desconto = R(desconto);
        // An exempt item is given as rate zero and base zero; the zero base is what the lambda
        // above reads as exempt.
        it.aliquota = isento ? Currency() : R("18");
        it.baseIcms = isento ? Currency() : it.valorTotal - it.desconto;
        return it;
    };
    // Keeps the status "A" of an authorised note, so it is the cancelled flag alone that must keep
    // its 50.00 out.
    Nota cancelada = nfce(4, "126", "A", {item(9, "5", "50.00", "0", false)});
    cancelada.cancelada = true;
    // Two notes count: 120 with 10.00, and 125 with 20.00 taxed and 10.00 exempt. Note 121 has
    // another status and 126 is cancelled; their values of 99.00 and 50.00 would stand out if they
    // slipped in.
    f.notas61 = {nfce(1, "120", "A", {item(9, "1", "10.00", "0", false)}), nfce(2, "121", "N", {item(9, "9", "99.00", "0", false)}),
                 nfce(3, "125", "A", {item(9, "2", "21.00", "1.00", false), item(8, "1", "10.00", "0", true)}), cancelada};
    ProdutoNFCe cafe;
    cafe.idMercadoria = 9;
    cafe.descricao = QStringLiteral("CAFE");
    cafe.aliquota = R("18");
    cafe.unidade = QStringLiteral("UN");
    ProdutoNFCe leite = cafe;
    leite.idMercadoria = 8;
    leite.descricao = QStringLiteral("LEITE");
    leite.aliquota = Currency();
    f.nfce = {cafe, leite};
    const Arquivo a = gera(f, parametrosMarco2024(), dir.path());
    const QStringList r61 = a.doTipo(QStringLiteral("61"));
    // The prefix "61" covers two daily lines and two 61R lines.
    ASSERT_EQ(r61.size(), 4);
    // The line of rate zero comes before the one of 18%, so the exempt sale is first.
    const QString isento = r61[0], tributado = r61[1];
    EXPECT_EQ(campo(tributado, 3, 30), QString(28, QLatin1Char(' ')));
    EXPECT_EQ(campo(tributado, 31, 38), QStringLiteral("20240308"));
    EXPECT_EQ(campo(tributado, 39, 40), QStringLiteral("65"));
    EXPECT_EQ(campo(tributado, 41, 45), QStringLiteral("001  "));
    // First and last authorised number of the day. The cancelled 126 does not stretch the range,
    // and 121 is inside it without adding value.
    EXPECT_EQ(campo(tributado, 46, 57), QStringLiteral("000120000125"));
    // 10.00 from note 120 and 21.00 - 1.00 from note 125 make 30.00. The tax further on is 1.80 +
    // 3.60 = 5.40.
    EXPECT_EQ(campo(tributado, 58, 70), QStringLiteral("0000000003000"));
    EXPECT_EQ(campo(tributado, 71, 83), QStringLiteral("0000000003000"));
    EXPECT_EQ(campo(tributado, 84, 95), QStringLiteral("000000000540"));
    EXPECT_EQ(campo(tributado, 96, 121), QString(26, QLatin1Char('0')));
    EXPECT_EQ(campo(tributado, 122, 126), QStringLiteral("1800 "));
    // The range is the day's, not that of the rate: note 120 has no exempt item, yet the exempt
    // line begins with it.
    EXPECT_EQ(campo(isento, 46, 57), QStringLiteral("000120000125"));
    // Value 10.00, then base and ICMS at zero: 13 + 13 + 12 places. The 10.00 appears again as
    // exempt value from column 96.
    EXPECT_EQ(campo(isento, 58, 95), QStringLiteral("00000000010000000000000000000000000000"));
    EXPECT_EQ(campo(isento, 96, 126), QStringLiteral("000000000100000000000000000000 "));
    // 61R: the coffee (three units, 30,00 net of its discount, taxed) and the exempt milk.
    const QString rCafe = r61[2], rLeite = r61[3];
    EXPECT_EQ(campo(rCafe, 1, 9), QStringLiteral("61R032024"));
    EXPECT_EQ(campo(rCafe, 10, 23), QStringLiteral("000009        "));
    // Three units with three decimals: 1 from note 120 and 2 from note 125. The nine and five
    // units of the notes left out are missing.
    EXPECT_EQ(campo(rCafe, 24, 36), QStringLiteral("0000000003000"));
    // Value and base of 30.00, sixteen places each, then the rate of 18.00 in four. For the milk
    // below, the value is 10.00 with base and rate zero.
    EXPECT_EQ(campo(rCafe, 37, 72), QStringLiteral("000000000000300000000000000030001800"));
    EXPECT_EQ(campo(rCafe, 73, 126), QString(54, QLatin1Char(' ')));
    EXPECT_EQ(campo(rLeite, 10, 23), QStringLiteral("000008        "));
    EXPECT_EQ(campo(rLeite, 37, 72), QStringLiteral("000000000000100000000000000000000000"));
    // Counts the notes read, with the cancelled one and the one not authorised. The total on the
    // next line takes the authorised notes alone: 10.00 + 30.00.
    EXPECT_EQ(a.resultado.quantidadeNFCe, 4);
    EXPECT_EQ(a.resultado.totalNFCe, R("40.00"));
    // Each NFC-e product appears once in record 75, with its rate.
    const QStringList r75 = a.doTipo(QStringLiteral("75"));
    // The items also name products 8 and 9, but each product gives one line, in the order of the
    // source's list.
    ASSERT_EQ(r75.size(), 2);
    EXPECT_EQ(campo(r75[0], 3, 10), QStringLiteral("20240301"));
    EXPECT_EQ(campo(r75[0], 11, 18), QStringLiteral("20240331"));
    EXPECT_EQ(campo(r75[0], 19, 32), QStringLiteral("000009        "));
    EXPECT_EQ(campo(r75[0], 41, 93).trimmed(), QStringLiteral("CAFE"));
    EXPECT_EQ(campo(r75[0], 94, 99), QStringLiteral("UN    "));
    EXPECT_EQ(campo(r75[0], 100, 108), QStringLiteral("000001800"));
    EXPECT_EQ(campo(r75[0], 109, 126), QString(18, QLatin1Char('0')));
}

TEST(SintegraFretes, ConhecimentoEAsNotasQueTransporta)
{
    QTemporaryDir dir;
    FonteMemoria f;
    DocumentoFrete c;
    c.numero = 321;
    c.data = QDate(2024, 3, 12);
    c.valorTotal = R("250.00");
    c.cfop = QStringLiteral("6352");
    c.baseIcms = R("250.00");
    c.valorIcms = R("30.00");
    c.tomador = QStringLiteral("1");          // the recipient pays
    c.ufDestinatario = QStringLiteral("SP");
    c.ieDestinatario = QStringLiteral("110042490114");
    NotaTransportada t;
    // Letters and the thousands point must go: record 71 expects "004567", the digits filled to
    // six places.
    t.numeroNf = QStringLiteral("NF 4.567");
    t.data = QDate(2024, 3, 11);
    t.valor = R("1000.00");
    // A 44-digit key holds model and series in digits 21 to 25, here 55 and 001. No other field of
    // the carried note gives them, and record 71 expects "55001".
    t.chaveNfe = QStringLiteral("31240311222333000181550010000045671000045670");
    t.cnpjRemetente = QStringLiteral("11222333000181");
    t.ieRemetente = QStringLiteral("0623079040081");
    t.ufRemetente = QStringLiteral("MG");
    t.cnpjDestinatario = QStringLiteral("45997418000153");
    t.ufDestinatario = QStringLiteral("SP");
    c.notas = {t};
    f.fretes = {c};
    const Arquivo a = gera(f, parametrosMarco2024(), dir.path());
    const QString r70 = a.doTipo(QStringLiteral("70")).value(0);
    // The document itself sets no CNPJ for the recipient; the number expected is the one on the
    // carried note.
    EXPECT_EQ(campo(r70, 3, 16), QStringLiteral("45997418000153"));
    // The document's ieDestinatario is not what goes out here. The carried note states no
    // registration for the recipient, and the column reads "ISENTO".
    EXPECT_EQ(campo(r70, 17, 30), QStringLiteral("ISENTO        "));
    EXPECT_EQ(campo(r70, 31, 38), QStringLiteral("20240312"));
    EXPECT_EQ(campo(r70, 39, 40), QStringLiteral("SP"));
    EXPECT_EQ(campo(r70, 41, 45), QStringLiteral("57100"));
    EXPECT_EQ(campo(r70, 46, 51), QStringLiteral("000321"));
    EXPECT_EQ(campo(r70, 52, 55), QStringLiteral("6352"));
    EXPECT_EQ(campo(r70, 56, 68), QStringLiteral("0000000025000"));
    // The value column before has thirteen places, base and ICMS fourteen. The same 250.00
    // therefore has one zero more here.
    EXPECT_EQ(campo(r70, 69, 82), QStringLiteral("00000000025000"));
    EXPECT_EQ(campo(r70, 83, 96), QStringLiteral("00000000003000"));
    EXPECT_EQ(campo(r70, 125, 126), QStringLiteral("1N"));
    const QString r71 = a.doTipo(QStringLiteral("71")).value(0);
    EXPECT_EQ(campo(r71, 3, 16), QStringLiteral("45997418000153"));
    EXPECT_EQ(campo(r71, 17, 30), QStringLiteral("ISENTO        "));
    EXPECT_EQ(campo(r71, 39, 40), QStringLiteral("SP"));
    EXPECT_EQ(campo(r71, 41, 45), QStringLiteral("57100"));
    EXPECT_EQ(campo(r71, 46, 51), QStringLiteral("000321"));
    // From this column on the line describes the carried note: its sender, date, model, series,
    // number and value. The columns before repeat the freight document.
    EXPECT_EQ(campo(r71, 52, 53), QStringLiteral("MG"));
    EXPECT_EQ(campo(r71, 54, 67), QStringLiteral("11222333000181"));
    EXPECT_EQ(campo(r71, 68, 81), QStringLiteral("0623079040081 "));
    EXPECT_EQ(campo(r71, 82, 89), QStringLiteral("20240311"));
    EXPECT_EQ(campo(r71, 90, 94), QStringLiteral("55001"));
    EXPECT_EQ(campo(r71, 95, 100), QStringLiteral("004567"));
    EXPECT_EQ(campo(r71, 101, 114), QStringLiteral("00000000100000"));
}

TEST(SintegraInventario, DataDoInventarioEProdutosSemRepetir)
{
    struct Caso { QDate inicio; const char* data; };
    // The stock date is the last 31 December not after the end of the period: a file for February
    // 2024 goes back to 2023, and one for December 2023 takes its own last day.
    for (const Caso& caso : {Caso{QDate(2024, 2, 1), "20231231"}, Caso{QDate(2023, 12, 1), "20231231"}}) {
        QTemporaryDir dir;
        FonteMemoria f;
        Produto p;
        p.idMercadoria = 7;
        p.descricao = QStringLiteral("NOTEBOOK");
        p.aliquota = R("18");
        p.unidade = QStringLiteral("UN");
        p.saldo = R("3");
        p.precoInventario = R("1999.99");
        Produto semSaldo = p;
        semSaldo.idMercadoria = 8;
        // A product without balance must leave no record 74. It is in the stock list alone, so it
        // must also be missing from record 75.
        semSaldo.saldo = Currency();
        f.estoque = {p, semSaldo};
        f.movidos = {p};
        ProdutoNFCe vendido;
        vendido.idMercadoria = 7;
        vendido.descricao = p.descricao;
        f.nfce = {vendido};
        Parametros par = parametrosMarco2024();
        par.dataInicial = caso.inicio;
        // The last day of the month that starts at inicio, leap years included: 1 February 2024
        // becomes 1 March, less one day 29 February.
        par.dataFinal = caso.inicio.addMonths(1).addDays(-1);
        par.inventario = true;
        const Arquivo a = gera(f, par, dir.path());
        const QStringList r74 = a.doTipo(QStringLiteral("74"));
        ASSERT_EQ(r74.size(), 1);
        EXPECT_EQ(campo(r74[0], 3, 10), QString::fromLatin1(caso.data));
        EXPECT_EQ(campo(r74[0], 11, 24), QStringLiteral("000007        "));
        EXPECT_EQ(campo(r74[0], 25, 37), QStringLiteral("0000000003000"));
        // 3 × 1999.99 = 5999.97 with two decimals, while the quantity before it has three.
        EXPECT_EQ(campo(r74[0], 38, 50), QStringLiteral("0000000599997"));
        EXPECT_EQ(campo(r74[0], 51, 65), QStringLiteral("100000000000000"));
        EXPECT_EQ(a.resultado.totalInventario, R("5999.97"));
        const QStringList r75 = a.doTipo(QStringLiteral("75"));
        ASSERT_EQ(r75.size(), 1);   // sold through NFC-e and held in stock: one line
        // The NCM comes from FonteMemoria::ncm(), which knows product 7.
        EXPECT_EQ(campo(r75[0], 33, 40), QStringLiteral("84713012"));
    }
}

TEST(SintegraTotais, SemMovimentoEmMinasERegistros90)
{
    QTemporaryDir dir;
    FonteMemoria f;
    f.dadosEmitente = emitentePadrao();
    const Arquivo a = gera(f, parametrosMarco2024(), dir.path());
    const QStringList r88 = a.doTipo(QStringLiteral("88"));
    // One line for no outputs and one for no entries, in that order. The notes decide: an output
    // note removes the first, as in the test of ten types.
    ASSERT_EQ(r88.size(), 2);
    EXPECT_EQ(campo(r88[0], 1, 5), QStringLiteral("88SMS"));
    EXPECT_EQ(campo(r88[0], 6, 19), QStringLiteral("11222333000181"));
    EXPECT_EQ(campo(r88[0], 20, 53).trimmed(), QStringLiteral("SEM MOVIMENTO DE SAIDAS"));
    EXPECT_EQ(campo(r88[1], 1, 5), QStringLiteral("88SME"));
    const QStringList r90 = a.doTipo(QStringLiteral("90"));
    ASSERT_EQ(r90.size(), 2);
    // A pair is the two-digit type and an eight-digit count. The first pair is 88, so records 10
    // and 11 have no pair of their own and are counted in the general total 99.
    EXPECT_EQ(campo(r90[0], 31, 40), QStringLiteral("8800000002"));
    EXPECT_EQ(campo(r90[1], 31, 40), QStringLiteral("9900000006"));   // 10, 11, two 88, two 90
    // The last column tells how many record 90 lines there are. That number and the total 99
    // include the lines of record 90 themselves, so both must be known before the first is
    // written.
    EXPECT_EQ(campo(r90[1], 126, 126), QStringLiteral("2"));
    EXPECT_EQ(a.linhas.size(), 6);

    QTemporaryDir outro;
    Parametros sp = parametrosMarco2024();
    sp.ufEmpresa = QStringLiteral("SP");
    // The emitter is still in MG; changing the parameter alone removes the records 88.
    EXPECT_TRUE(gera(f, sp, outro.path()).doTipo(QStringLiteral("88")).isEmpty());
}

TEST(SintegraTotais, DezTiposCabemEmRegistros90DeUmDigito)
{
    QTemporaryDir dir;
    FonteMemoria f;
    f.dadosEmitente = emitentePadrao();
    Nota n = notaSaida(1, "10", R("100.00"));
    // The ST fields bring record 53, the group record 50 and the item record 54, so this one note
    // supplies three of the ten types.
    n.st = true;
    n.baseSt = R("10.00");
    n.valorSt = R("1.00");
    n.valorFrete = R("1.00");
    f.notas50 = {n};
    f.gruposPorNota[1] = {grupo("6102", R("18"), R("100.00"), R("100.00"), R("100.00"), R("18.00"))};
    // Product 7 is also in the stock and moved lists below; it must still give a single record 75,
    // which the first total line counts.
    ItemNota it;
    it.idMercadoria = 7;
    it.quantidade = R("1");
    it.valorTotal = R("100.00");
    it.cfop = QStringLiteral("6102");
    f.itensPorNota[1] = {it};
    Reducao z;
    z.data = QDate(2024, 3, 2);
    z.serieEcf = QStringLiteral("SERIE1");
    f.reds = {z};
    Nota nfce;
    nfce.numero = QStringLiteral("1");
    nfce.emissao = nfce.entrada = QDate(2024, 3, 2);
    nfce.statusNfe = QStringLiteral("A");
    nfce.valorNota = R("5.00");
    f.notas61 = {nfce};
    Nota cte = notaSaida(2, "11", R("30.00"));
    cte.modelo = QStringLiteral("57");
    f.notas70 = {cte};
    DocumentoFrete c;
    c.numero = 1;
    c.data = QDate(2024, 3, 3);
    NotaTransportada t;
    t.numeroNf = QStringLiteral("9");
    t.data = c.data;
    c.notas = {t};
    f.fretes = {c};
    // The stock item gives record 74 and needs par.inventario. With 60 from the reduction, 61 from
    // the NFC-e, 70 and 71 from the freight, and 75 from the product, nine types are reached
    // before 88.
    Produto p;
    p.idMercadoria = 7;
    p.saldo = R("1");
    p.precoInventario = R("1");
    f.estoque = {p};
    f.movidos = {p};
    Parametros par = parametrosMarco2024();
    par.inventario = true;
    // Make the company look like it had no entries, so that record 88 is the tenth type.
    const Arquivo a = gera(f, par, dir.path());
    const QStringList r90 = a.doTipo(QStringLiteral("90"));
    // Ten types and the general total are eleven pairs: two lines, nine pairs on the first.
    ASSERT_EQ(r90.size(), 2);
    EXPECT_EQ(campo(r90[0], 31, 40), QStringLiteral("5000000001"));
    // Nine pairs of ten places from column 31 end at 120, so the ninth starts at 111.
    EXPECT_EQ(campo(r90[0], 111, 120), QStringLiteral("7500000001"));
    EXPECT_EQ(campo(r90[0], 126, 126), QStringLiteral("2"));
    // The output note removes the line for no outputs, and the line for no entries remains, hence
    // a count of one.
    EXPECT_EQ(campo(r90[1], 31, 40), QStringLiteral("8800000001"));
    // Compared with the lines actually read back, so the total cannot drift from the file when a
    // record is added to this example.
    EXPECT_EQ(campo(r90[1], 41, 50), QStringLiteral("99") + QString::number(a.linhas.size()).rightJustified(8, QLatin1Char('0')));
    EXPECT_EQ(campo(r90[1], 51, 125), QString(75, QLatin1Char(' ')));
    EXPECT_EQ(campo(r90[1], 126, 126), QStringLiteral("2"));
}

TEST(SintegraErros, ValorNegativoRecusadoSemTocarNoArquivoAnterior)
{
    QTemporaryDir dir;
    const QString anterior = dir.filePath(QStringLiteral("MOV03-24.TXT"));
    {
        // The inner block closes the file before the generator runs, so the text is on disk and no
        // open handle stands in its way.
        QFile arq(anterior);
        ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
        arq.write("arquivo anterior\r\n");
    }
    FonteMemoria f;
    Nota n = notaSaida(1, "55", R("100.00"));
    f.notas50 = {n};
    // A base of 150.00 over a total of 100.00 leaves 100.00 - 150.00 = -50.00 for the "other"
    // column, which has no place for a sign. The message shows it in cents as -5000.
    f.gruposPorNota[1] = {grupo("6102", R("18"), R("100.00"), R("100.00"), R("150.00"), R("27.00"))};
    try {
        Gera(f, parametrosMarco2024(), dir.path());
        // Reached when no exception came. FAIL ends the test there, so the checks of the old file
        // do not run.
        FAIL() << "um valor negativo foi aceito";
    } catch (const ErroSintegra& e) {
        const QString msg = QString::fromStdString(e.what());
        // The start must name record and note so the user can find the entry, and the end must say
        // that nothing was written. The text between is left free except for the value.
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Registro 50 da nota 55: "))) << e.what();
        EXPECT_TRUE(msg.contains(QStringLiteral("-5000"))) << e.what();
        EXPECT_TRUE(msg.endsWith(QStringLiteral("Nenhum arquivo foi gravado."))) << e.what();
    }
    QFile arq(anterior);
    ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
    EXPECT_EQ(arq.readAll(), QByteArray("arquivo anterior\r\n"));
    // One file in the folder means that the failed run left no partial or temporary file beside
    // the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(SintegraClassificacao, RejeicaoFreteESubstituicao)
{
    Parametros p = parametrosMarco2024();
    // Equals the codCfop that the substitution cases set. The other cases keep 61 from notaSaida()
    // and so are not taken as substitution.
    p.cfopStFora = 64;
    struct Caso {
        const char* nome;
        // Changes one sound note in the point under test, so the expected flags can be traced to
        // that change.
        std::function<void(Nota&)> muda;
        bool rejeitar, frete, st;
    };
    // The state is compared with MG: CFOP 5 fits a local note and 6 one from another state, and
    // the wrong digit rejects. A zero value rejects unless the note is cancelled, "0" counts as no
    // CPF or CNPJ, and substitution needs the matching code together with ST value and base.
    const Caso casos[] = {
        {"nota correta", [](Nota&) {}, false, false, false},
        {"sem CFOP", [](Nota& n) { n.cfop.clear(); }, true, false, false},
        {"sem estado", [](Nota& n) { n.estado.clear(); }, true, false, false},
        {"valor zero", [](Nota& n) { n.valorNota = Currency(); }, true, false, false},
        {"valor zero cancelada", [](Nota& n) { n.valorNota = Currency(); n.cancelada = true; }, false, false, false},
        {"empresa sem inscrição", [](Nota& n) { n.inscricao.reset(); }, true, false, false},
        {"empresa com inscrição curta", [](Nota& n) { n.inscricao = QStringLiteral("12"); }, true, false, false},
        {"sem CPF nem CNPJ", [](Nota& n) { n.cnpjCpf = QStringLiteral("0"); }, true, false, false},
        {"local com CFOP 6", [](Nota& n) { n.estadoEndereco = n.estado = QStringLiteral("MG"); }, true, false, false},
        {"local com CFOP 5", [](Nota& n) { n.estadoEndereco = n.estado = QStringLiteral("MG"); n.cfop = QStringLiteral("5102"); }, false, false, false},
        {"outro estado com CFOP 5", [](Nota& n) { n.cfop = QStringLiteral("5102"); }, true, false, false},
        {"aquisição de frete", [](Nota& n) { n.cfop = QStringLiteral("2353"); }, false, true, false},
        {"substituição", [](Nota& n) { n.codCfop = 64; n.valorSt = R("3.00"); n.baseSt = R("20.00"); }, false, false, true},
        {"substituição sem base", [](Nota& n) { n.codCfop = 64; n.valorSt = R("3.00"); }, false, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh note per case, since both the change and Classifica() write into it.
        Nota n = notaSaida(1, "1", R("10.00"));
        c.muda(n);
        Classifica(n, p);
        EXPECT_EQ(n.rejeitar, c.rejeitar);
        EXPECT_EQ(n.frete, c.frete);
        EXPECT_EQ(n.st, c.st);
    }
}
