// The Sintegra file of the fixture month written by the Sintegra window, as the user runs it (period,
// inventory, "Confirmar"), checked at the manual's positions and against sums taken from the
// database with queries of this test, apart from the file's source: Σ 50 = the notes' totals,
// bases and taxes; Σ 54 = 50 per note; Σ 61 = the authorised NFC-e; Σ 61R = Σ 61; Σ 74 = the stock.
// Besides the fixture's documents the month has the note of non-proportional item discounts that
// used to stop the run, a second NFC-e with an exempt item and a cancelled NFC-e.

#include "fiscal/sintegra/formEstoqueSintegra.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "tests/fiscal/spedjanelas/MesFiscal.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>

namespace {

// Positions 1-based and inclusive, as the manual gives them.
QString campo(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }
qlonglong centavos(const QString& linha, int de, int ate) { return campo(linha, de, ate).toLongLong(); }
qlonglong centavos(const QVariant& v) { return qRound64(v.toDouble() * 100); }

// A closed note with items (product, quantity, unit price, discount, rate code, CST, base, tax);
// the note's totals from its items plus freight.
struct Item {
    int produto;
    double quantidade, unitario, desconto;
    int aliquota;
    const char* cst;
    double base, icms;
};
void nota(MesFiscal& amb, int id, int modelo, int cliFor, const char* numero, const char* dia, int cfop, double frete,
          const char* status, const QList<Item>& itens)
{
    double mercadorias = 0, desconto = 0, base = 0, icms = 0;
    for (const Item& it : itens) {
        mercadorias += it.quantidade * it.unitario;
        desconto += it.desconto;
        base += it.base;
        icms += it.icms;
    }
    amb.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, DTENTRADA, "
                               "DTFECHAMENTO, VALORMERCADORIAS, VALORDESCONTO, VALORNOTA) VALUES (?, '1', 3, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, QString::fromLatin1(numero), cliFor, QString::fromLatin1(dia), QString::fromLatin1(dia), QString::fromLatin1(dia),
                 mercadorias, desconto, mercadorias - desconto + frete});
    int n = 0;
    for (const Item& it : itens)
        amb.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODCFOP, CODALIQUOTA, "
                                   "CODCST, QUANTIDADE, VALORMERCADORIA, VALORTOTAL, DESCONTO, BASEICMS, VALORICMS, VALORIPI) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                    {id * 10 + ++n, id, it.produto, cfop, it.aliquota, QString::fromLatin1(it.cst), it.quantidade, it.unitario,
                     it.quantidade * it.unitario, it.desconto, it.base, it.icms});
    amb.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, CODMODELONF, SERIE, BASECALCICM, VALORICM, VALORFRETE, "
                               "VALORSEGURO, VALOROUTRASDESP, VALORIPI, VALORST, STATUS_NFE_NFCE) VALUES (?, ?, ?, '1', ?, ?, ?, 0, 0, 0, 0, ?)"),
                {id, cfop, modelo, base, icms, frete, QString::fromLatin1(status)});
}

// The notes of a Sintegra record and of the month, as the database holds them, with a condition.
QVariant somaDoMes(MesFiscal& amb, const QString& expressao, int registro, const QString& condicao)
{
    return amb.valor(QStringLiteral("SELECT SUM(%1) FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                    "JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
                                    "WHERE MO.REGISTROSINTEGRA = ? AND M.DTENTRADA BETWEEN '2021-03-01' AND '2021-03-31' AND %2")
                         .arg(expressao, condicao),
                     {registro});
}

} // namespace

TEST(JanelaSintegra, MesDoBancoComTotaisQueConferem)
{
    MesFiscal amb;
    for (auto [modelo, registro] : {std::pair{"55", 50}, std::pair{"01", 50}, std::pair{"06", 50}, std::pair{"65", 61}, std::pair{"57", 70}})
        amb.executa(QStringLiteral("UPDATE ENS_MODELONF SET REGISTROSINTEGRA = ? WHERE IDENTIFICADOR = ?"), {registro, QString::fromLatin1(modelo)});
    // The NF-e and NFC-e of the fixture authorised; the energy bill with the base of its tax.
    amb.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET STATUS_NFE_NFCE = 'A' WHERE ID_MOVIMENTO IN (1001, 1002, 1003)"));
    amb.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET BASECALCICM = 150 WHERE ID_MOVIMENTO = 1007"));
    // The note: the discount all on the 12 % item (its base 20,00), none on the 18 % one,
    // none on the exempt one (CST 040), freight 15,00.
    nota(amb, 3001, 1, amb.cliente, "000302", "2021-03-14", 2, 15, "A",
         {{101, 5, 20, 0, 1, "000", 100, 18}, {102, 16, 5, 60, 2, "000", 20, 2.40}, {103, 5, 4, 0, 3, "040", 0, 0}});
    // The NFC-e of the day: one with a discount and an exempt item, one cancelled.
    nota(amb, 3002, 2, amb.consumidor, "000124", "2021-03-08", 1, 0, "A",
         {{104, 1, 30, 2, 1, "000", 28, 5.04}, {103, 2, 4, 0, 3, "040", 0, 0}});
    nota(amb, 3003, 2, amb.consumidor, "000125", "2021-03-08", 1, 0, "C", {{101, 1, 13.5, 0, 1, "000", 13.5, 2.43}});
    // The stock: a purchase received in December.
    amb.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, DTENTRADA, "
                               "DTFECHAMENTO) VALUES (4001, '2', 1, '990', ?, '2020-12-20', '2020-12-20', '2020-12-20')"),
                {amb.fornecedor});
    for (auto [id, produto, qtd] : {std::tuple{40011, 103, 50}, std::tuple{40012, 104, 12}})
        amb.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, VALORMERCADORIA, "
                                   "VALORTOTAL, DTMOVIMENTO) VALUES (?, 4001, ?, ?, 1, ?, '2020-12-20')"),
                    {id, produto, qtd, qtd});

    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2021, 3, 1));
        t.foca(QStringLiteral("dtpDataf"));
        t.marca(QStringLiteral("chbInv"), true);
        t.widget<QDateEdit>(QStringLiteral("dtInventario"))->setDate(QDate(2021, 3, 31));
        t.clica(QStringLiteral("btnConfirmar"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbMer")));
        t.escolhe(QStringLiteral("cbPreco"), t.itens(QStringLiteral("cbPreco")).value(2));   // cost price
        t.clica(QStringLiteral("BitBtn1"));
        const QString arquivo = QDir::toNativeSeparators(Caminhos::mapeia(QStringLiteral("C:\\SINTEGRA\\MOV03-21.TXT")));
        EXPECT_EQ(t.texto(QStringLiteral("pnRod")), QStringLiteral("Arquivo gerado com sucesso! Gravado em: ") + arquivo)
            << amb.dialogos.textos().join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(t.texto(QStringLiteral("meErro")).contains(QStringLiteral("NF. 000050 de série \"D\" fora do arquivo")));
        t.clica(QStringLiteral("btnCancelar"));
    }));
    TformEstoqueSintegra janela;
    Dialogos::Modal(janela);

    QFile f(Caminhos::mapeia(QStringLiteral("C:\\SINTEGRA\\MOV03-21.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QStringList linhas = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    std::map<QString, QStringList> porTipo;
    for (const QString& l : linhas) {
        ASSERT_EQ(l.size(), 126) << l.toStdString();
        porTipo[l.left(l.startsWith(QLatin1String("6")) ? 3 : 2)] << l;
    }
    // Every kind of record of the month, the company's registration in digits.
    for (const char* tipo : {"10", "11", "50", "54", "60M", "60A", "60D", "60I", "61 ", "61R", "70", "74", "75", "90"})
        EXPECT_FALSE(porTipo[QString::fromLatin1(tipo)].isEmpty()) << tipo;
    EXPECT_EQ(campo(porTipo["10"].value(0), 17, 30), QStringLiteral("0623079040081 "));
    EXPECT_EQ(campo(porTipo["90"].value(0), 17, 30), QStringLiteral("0623079040081 "));

    // Record 50 against the database: the normal notes' totals, bases and taxes, the exempt items.
    const QString normais = QStringLiteral("M.CODTIPONOTA NOT IN (8, 9) AND NF.SERIE NOT STARTING WITH 'D'");
    qlonglong total = 0, base = 0, icms = 0, isenta = 0;
    std::map<QString, qlonglong> total50, base50;
    QStringList situacoes;
    for (const QString& l : porTipo["50"]) {
        EXPECT_GE(centavos(l, 109, 121), 0) << l.toStdString();
        EXPECT_EQ(centavos(l, 57, 69), centavos(l, 70, 82) + centavos(l, 96, 108) + centavos(l, 109, 121)) << l.toStdString();
        if (campo(l, 126, 126) != QLatin1String("N")) {
            situacoes << campo(l, 46, 51) + campo(l, 126, 126);
            EXPECT_EQ(campo(l, 57, 125), QString(69, QLatin1Char('0'))) << l.toStdString();
            continue;
        }
        total += centavos(l, 57, 69);
        base += centavos(l, 70, 82);
        icms += centavos(l, 83, 95);
        isenta += centavos(l, 96, 108);
        total50[campo(l, 46, 51)] += centavos(l, 57, 69);
        base50[campo(l, 46, 51)] += centavos(l, 70, 82);
    }
    EXPECT_EQ(situacoes, (QStringList{QStringLiteral("000102S"), QStringLiteral("0001032")}));
    EXPECT_EQ(total, centavos(somaDoMes(amb, QStringLiteral("M.VALORNOTA"), 50, normais)));
    EXPECT_EQ(base, centavos(somaDoMes(amb, QStringLiteral("NF.BASECALCICM"), 50, normais)));
    EXPECT_EQ(icms, centavos(somaDoMes(amb, QStringLiteral("NF.VALORICM"), 50, normais)));
    EXPECT_EQ(isenta, centavos(amb.valor(QStringLiteral("SELECT SUM(VALORTOTAL - DESCONTO) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = 3001 "
                                                       "AND CODCST = '040'"))));
    // The note by group: exempt 20,00, 12 % and 18 %, the freight spread by their net values.
    // Fields 11 to 17: total, base, tax, exempt, other, rate, situation.
    const auto valores = [](std::initializer_list<qlonglong> v, const char* aliquota) {
        QString r;
        for (qlonglong c : v) r += QString::number(c).rightJustified(13, QLatin1Char('0'));
        return r + QString::fromLatin1(aliquota) + QLatin1Char('N');
    };
    QStringList r302;
    for (const QString& l : porTipo["50"])
        if (campo(l, 46, 51) == QLatin1String("000302")) r302 << campo(l, 57, 126);
    EXPECT_EQ(r302, (QStringList{valores({2214, 0, 0, 2000, 214}, "0000"), valores({2214, 2000, 240, 0, 214}, "1200"),
                                 valores({11072, 10000, 1800, 0, 1072}, "1800")}));

    // Record 54 against record 50, note by note: items net of their discounts plus IPI, and the
    // expense lines; the bases; the discounts are the items' own.
    std::map<QString, qlonglong> total54, base54, desconto54;
    for (const QString& l : porTipo["54"]) {
        const QString numero = campo(l, 22, 27);
        const bool despesa = campo(l, 35, 35) == QLatin1String("9");
        if (despesa) total54[numero] += centavos(l, 75, 86);
        else {
            total54[numero] += centavos(l, 63, 74) - centavos(l, 75, 86) + centavos(l, 111, 122);
            desconto54[numero] += centavos(l, 75, 86);
        }
        base54[numero] += centavos(l, 87, 98);
        EXPECT_LE(centavos(l, 87, 98), centavos(l, 63, 74) - (despesa ? 0 : centavos(l, 75, 86))) << l.toStdString();
    }
    EXPECT_EQ(desconto54.size(), 3u);   // 000101, 005501, 000302: nothing of the cancelled, denied or item-less
    for (const auto& [numero, soma] : total54) {
        EXPECT_EQ(soma, total50[numero]) << numero.toStdString();
        EXPECT_EQ(base54[numero], base50[numero]) << numero.toStdString();
    }
    EXPECT_EQ(desconto54[QStringLiteral("000302")], 6000);

    // Record 61 against the authorised NFC-e, 61R against 61.
    const QString autorizadas = QStringLiteral("NF.STATUS_NFE_NFCE = 'A' AND M.CODTIPONOTA <> 9");
    qlonglong total61 = 0, base61 = 0, isenta61 = 0, total61R = 0, base61R = 0;
    for (const QString& l : porTipo["61 "]) {
        total61 += centavos(l, 58, 70);
        base61 += centavos(l, 71, 83);
        isenta61 += centavos(l, 96, 108);
        EXPECT_EQ(centavos(l, 58, 70), centavos(l, 71, 83) + centavos(l, 96, 108) + centavos(l, 109, 121)) << l.toStdString();
        EXPECT_EQ(campo(l, 46, 57), QStringLiteral("000123000124"));
    }
    for (const QString& l : porTipo["61R"]) {
        total61R += centavos(l, 37, 52);
        base61R += centavos(l, 53, 68);
        if (centavos(l, 53, 68) == 0) {
            EXPECT_EQ(campo(l, 69, 72), QStringLiteral("0000")) << l.toStdString();
        }
    }
    EXPECT_EQ(porTipo["61 "].size(), 2);   // the exempt column at rate 0, the 18 % line
    EXPECT_EQ(total61, centavos(somaDoMes(amb, QStringLiteral("M.VALORNOTA"), 61, autorizadas)));
    EXPECT_EQ(base61, centavos(somaDoMes(amb, QStringLiteral("NF.BASECALCICM"), 61, autorizadas)));
    EXPECT_EQ(isenta61, 800);
    EXPECT_EQ(total61R, total61);
    EXPECT_EQ(base61R, base61);

    // Record 70: the CT-e of series 1 (series "1", no subseries).
    ASSERT_EQ(porTipo["70"].size(), 1);
    EXPECT_EQ(campo(porTipo["70"][0], 41, 51), QStringLiteral("571  004321"));
    EXPECT_EQ(campo(porTipo["70"][0], 56, 68), QStringLiteral("0000000009000"));

    // Record 74 against the stock at the cost price.
    qlonglong total74 = 0;
    for (const QString& l : porTipo["74"]) total74 += centavos(l, 38, 50);
    EXPECT_EQ(total74, centavos(amb.valor(QStringLiteral("SELECT SUM(I.QUANTIDADE * I.SINALSALDO * P.PRECOCUSTO) FROM ENS_ITENSMOVIMENTO I "
                                                        "JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
                                                        "WHERE I.SINALSALDO <> 0 AND P.REL_INV = 1"))));

    // Record 90: the lines of each kind and of the file.
    std::map<QString, int> contados;
    for (const QString& l : linhas) ++contados[l.left(2)];
    int pares = 0;
    for (const QString& l : porTipo["90"])
        for (int k = 0; k < 9; ++k) {
            const QString tipo = campo(l, 31 + 10 * k, 32 + 10 * k);
            if (tipo.trimmed().isEmpty()) continue;
            ++pares;
            EXPECT_EQ(campo(l, 33 + 10 * k, 40 + 10 * k).toInt(), tipo == QLatin1String("99") ? linhas.size() : contados[tipo]) << tipo.toStdString();
        }
    EXPECT_EQ(pares, int(contados.size()) - 3 + 1);   // every kind but 10, 11 and 90 itself, then 99
}
