/*
 * Formats customers, products and services for the Chart and Digisat front ends and delivers them
 * as text files or as writes to Chart's own database. The register exports walk whole tables: for
 * Chart they fill one fixed-width file, for Digisat they write a small file per record with one
 * field per line. The pushes send a single customer or product, choosing the route from
 * EC_PROG_ECF, ES_CONEXAO_FISCAL and the switches that turn updates on. Both paths share the
 * layout functions, so a change of layout reaches the full export and the single push alike. Chart
 * database writes need ConectaChart to succeed first, and file failures surface as exceptions that
 * carry the file name.
 */
#include "fiscal/frente/ExportacaoFrente.h"

#include "fiscal/ecf/dmECF.h"
#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace LayoutFrente;

namespace ExportacaoFrente {

namespace {

// A column missing from the map and a column holding NULL both give an empty string, so the
// layouts can pad or write it without testing.
QString campo(const QVariantMap& l, const char* c)
{
    const QVariant v = l.value(QLatin1String(c));
    return v.isNull() ? QString() : v.toString();
}

// Anything other than J, an empty PESSOA included, is handled as a person, which decides whether
// the document goes to the CNPJ or the CPF field.
bool empresa(const QVariantMap& c) { return campo(c, "PESSOA").trimmed() == QLatin1String("J"); }

// The two separating blanks stay even when the number or the complement is empty, so the result
// can end in blanks.
QString endereco(const QVariantMap& c)
{
    return campo(c, "ENDERECO") + QLatin1Char(' ') + campo(c, "NUMERORUA") + QLatin1Char(' ') + campo(c, "COMPLEMENTO");
}

QString pasta(const QString& windows) { return Caminhos::mapeia(windows.trimmed()); }
QString arquivoEm(const QString& pastaWindows, const QString& nome) { return QDir(pasta(pastaWindows)).filePath(nome); }

// Rounds instead of truncating because a price is rarely exact in binary: 0.29 * 100 gives
// 28.999999999999996, which must become 29 and not 28.
qint64 centavos(double valor) { return qRound64(valor * 100.0); }

[[noreturn]] void falhaArquivo(const QString& nome, const QString& erro)
{
    throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(nome), erro).toStdString());
}

// A line is written field by field into one buffer (a register export writes 200,000 of them).
// Appends `valor` cut or blank-padded to `largura` characters, as Texto does.
void poeTexto(QString& l, QStringView valor, int largura)
{
    // With a width of 5, "ABCDEFG" becomes "ABCDE" and "AB" becomes "AB" plus three blanks. The
    // line grows by exactly `largura` characters either way, which keeps the fields after it at
    // their positions.
    const qsizetype n = std::min<qsizetype>(valor.size(), largura);
    l.append(valor.first(n));
    l.resize(l.size() + largura - n, QLatin1Char(' '));
}
void poeRepetido(QString& l, int n, char c) { l.resize(l.size() + n, QLatin1Char(c)); }

// Positions 1 to 311 of a Chart register line (products and services share them).
QString inicioChart(const QString& codigo, const QString& descricao, const QString& unidade, qint64 precoCentavos,
                    const QString& aliquota, const QString& tipo, const QString& pesavel, const QString& referencia,
                    const QString& marca, const QString& quantidade)
{
    QString l;
    // Room for a whole product line, so the appends do not reallocate: 311 characters from here,
    // 109 up to the classification code, ten for that code and 519 of fixed tail.
    l.reserve(949);
    poeTexto(l, codigo, 13);
    poeTexto(l, descricao, 40);
    poeTexto(l, unidade, 2);
    // The price is kept as text because it is written twice, here with two implied decimals and
    // further on with three.
    const QString preco = Numero(precoCentavos, 10);
    l += preco;
    poeTexto(l, aliquota, 4);
    l += QLatin1Char('0');
    poeTexto(l, tipo, 1);
    poeTexto(l, pesavel, 1);
    poeRepetido(l, 4, ' ');
    l += QLatin1Char('0');
    poeRepetido(l, 13, ' ');
    poeTexto(l, referencia, 20);
    poeRepetido(l, 40, ' ');
    poeTexto(l, marca, 1);
    l += QStringView(preco).mid(1);   // three implied decimals
    // This zero is the third decimal of the nine digits before it. A price of 12.50 is 1250 cents,
    // "0000001250" in the first price field; here it becomes "000001250" plus "0", read as 12.500.
    // The second field therefore drops the first of the ten digits and holds prices up to
    // 9,999,999.99.
    l += QLatin1Char('0');
    // Services pass an empty string, which leaves these 16 positions blank.
    poeTexto(l, quantidade, 16);
    poeRepetido(l, 80, ' ');
    l += QLatin1String("01");
    poeRepetido(l, 14, ' ');
    l += QLatin1Char('N');
    poeRepetido(l, 36, ' ');
    l += QLatin1Char('N');
    return l;
}

struct Impressora {
    int codigo = 0;
    QString nome, identificacao, recepcao;
};

// Queries the table on every call, so loops that need the list repeatedly keep it in a variable. A
// NULL reception path arrives as an empty string, which the callers test for.
QList<Impressora> impressorasAtivas()
{
    QList<Impressora> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODECF, NOME, IDENTIFICACAO, CAMINHO_EXPORTACAO FROM ECF_IMPRESSORA "
                                                "WHERE ATIVO = 'S' ORDER BY CODECF"));
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed()});
    return r;
}

// A blank path is refused before it is mapped, so a printer without a reception folder is skipped
// and no other directory is taken for its own.
bool pastaExiste(const QString& windows) { return !windows.trimmed().isEmpty() && QFileInfo(pasta(windows)).isDir(); }

int progEcf() { return PegaParametro(QStringLiteral("EC_PROG_ECF")).Inteiro(); }

// Whether the register export of the front end `prog` writes the products' tax codes (only the
// Digisat files carry them).
bool comTributos(int prog) { return prog == 2; }

// Copies `origem` over `destino` through a temporary file beside it.
void copiaSubstituindo(const QString& origem, const QString& destino)
{
    const QString temporario = destino + QStringLiteral(".tmp");
    // QFile::copy refuses to overwrite, so a temporary left by an interrupted run would block each
    // later copy to this destination.
    QFile::remove(temporario);
    if (!QFile::copy(origem, temporario)) falhaArquivo(destino, QStringLiteral("cópia recusada"));
    // QFile::rename does not replace an existing file either, hence the removal first. A terminal
    // polling the folder may find the file absent for a moment, but not half written.
    QFile::remove(destino);
    if (!QFile::rename(temporario, destino)) {
        QFile::remove(temporario);
        falhaArquivo(destino, QStringLiteral("cópia recusada"));
    }
}

} // namespace

// --- layouts ---------------------------------------------------------------------------------

QString LinhaClienteChart(const QVariantMap& c, bool cidadeComUf)
{
    const bool j = empresa(c);
    const QString cpfcnpj = campo(c, "CPFCNPJ");
    QString cidade = campo(c, "CIDADE");
    // "CAMPINAS" with state SP becomes "CAMPINAS-SP". The field is cut at 25 characters, so a name
    // longer than 22 loses part of the suffix; the state still goes out in its own field.
    if (cidadeComUf) cidade += QLatin1Char('-') + campo(c, "ESTADO");
    // The line has 457 positions. CNPJ and CPF have separate fields of 14 and 11, and the one that
    // does not apply is left blank so that the following positions hold.
    return Numero(c.value(QStringLiteral("ID_CLIFOR")).toLongLong(), 6) + Texto(campo(c, "PESSOA"), 1) + Texto(campo(c, "NOME"), 50) +
           QLatin1Char('A') + Texto(j ? cpfcnpj : QString(), 14) + Texto(j ? QString() : cpfcnpj, 11) + Texto(campo(c, "RG"), 15) +
           Brancos(38) + Texto(endereco(c), 40) + Texto(campo(c, "BAIRRO"), 20) + Texto(cidade, 25) + Texto(campo(c, "ESTADO"), 2) +
           Texto(campo(c, "CEP"), 10) + Texto(campo(c, "TELEFONE"), 18) + Brancos(10) + QStringLiteral("N0") + Brancos(193) +
           QLatin1Char('0');
}

QStringList ArquivoClienteDigisat(const QVariantMap& c)
{
    const bool j = empresa(c);
    const QString nulo = QStringLiteral("NULL");
    const QString cpfcnpj = campo(c, "CPFCNPJ");
    // A field is known by its place among these 20 lines, so a value that does not apply is
    // written as the word NULL and its line is not dropped. An applicable but empty value gives an
    // empty line.
    return {Numero(c.value(QStringLiteral("ID_CLIFOR")).toLongLong(), 6),
            Texto(campo(c, "NOME"), 50),
            j ? cpfcnpj : nulo,
            j ? nulo : cpfcnpj,
            j ? campo(c, "INSCESTADUAL") : nulo,
            j ? nulo : campo(c, "RG"),
            campo(c, "ESTADO"),
            campo(c, "TELEFONE"),
            campo(c, "PESSOA"),
            QStringLiteral("C"),
            QStringLiteral("10000,00"),
            nulo,
            QStringLiteral("0"),
            nulo,
            nulo,
            QStringLiteral("1"),
            endereco(c),
            campo(c, "BAIRRO"),
            campo(c, "CEP"),
            campo(c, "CIDADE")};
}

QString LinhaProdutoChart(const ProdutoFrente& p)
{
    // After the classification code every product line carries the same fields.
    static const QString final = [] {
        // Built once, on the first product, and reused: the tail is 519 characters that depend on
        // nothing in the product. The pairs are lengths and fill characters in file order, so
        // changing one length shifts everything after it.
        QString f;
        const std::pair<int, char> trechos[] = {{250, ' '}, {1, '0'}, {2, 'N'}, {18, '0'}, {5, ' '}, {1, 'S'}, {1, ' '}, {28, '0'},
                                                {18, ' '}, {20, '0'}, {3, ' '}, {32, '0'}, {16, ' '}, {16, '0'}, {15, ' '}, {1, 'N'},
                                                {32, '0'}, {4, ' '}, {32, '0'}, {14, ' '}, {1, 'S'}, {2, ' '}, {6, '0'}, {1, 'N'}};
        for (const auto& [n, c] : trechos) poeRepetido(f, n, c);
        return f;
    }();
    const qint64 saldo = centavos(p.saldo);
    // Twelve places with two implied decimals, then four zeros to fill the 16-character field: a
    // balance of 3.5 is 350, "000000000350", and leaves as "0000000003500000".
    QString quantidade = Numero(saldo, 12);   // a minus sign takes the first place
    poeRepetido(quantidade, 4, '0');
    QString l = inicioChart(p.codigo, p.descricao, p.unidade, centavos(p.preco), p.aliquota, p.tipoTributo, p.pesavel, p.referencia,
                            QStringLiteral("P"), quantidade);
    l += QLatin1String("AS");
    // The tax type and the rate already stand in the first 311 positions; both places take them
    // from the same product, so they must change together.
    poeTexto(l, p.tipoTributo, 1);
    poeTexto(l, p.aliquota, 4);
    poeRepetido(l, 9, '0');
    l += QLatin1Char('N');
    poeRepetido(l, 92, '0');
    l += FormataNCM(p.ncm);
    l += final;
    return l;
}

QString LinhaServicoChart(const Servico& s, double issPadrao, bool precoUm)
{
    // Service 12 becomes "S00012". The letter keeps it apart from a product whose code is the same
    // number, and the same text fills the reference field.
    const QString codigo = QLatin1Char('S') + Numero(s.codigo, 5);
    // The price field has no use for a sign, so a negative value goes out as its absolute amount;
    // with `precoUm` the registered value is ignored and 1.00 is sent.
    const double preco = precoUm ? 1.0 : std::fabs(s.valor);
    // The rate takes four digits with two implied decimals: an ISS of 5 is 500 and goes out as
    // "0500".
    QString l = inicioChart(codigo, s.nome, QStringLiteral("UN"), centavos(preco), Numero(qRound64(issPadrao * 100.0), 4),
                            QStringLiteral("0"), QStringLiteral("N"), codigo, QStringLiteral("S"), QString());
    // The common part ends at 311, so 395 blanks bring the line to 706 and the S lands on position
    // 707, the same place where the product line has its S.
    return l + Brancos(706 - l.size()) + QLatin1Char('S');
}

QStringList ArquivoProdutoDigisat(const ProdutoFrente& p, const QString& mascaraCodigo, bool pesavelPadrao)
{
    const QString nulo = QStringLiteral("NULL");
    const auto valor = [](double v) { return FormataFloat(QStringLiteral("#,##0.00"), v); };
    QString situacao = p.cst;
    // Codes of one or two characters, an empty one included, count as normal taxation. A
    // three-character code that none of the tests names, such as 020, goes out as the code itself.
    if (p.cst.size() <= 2 || p.cst == QLatin1String("000")) situacao = QStringLiteral("Normal");
    else if (p.cst == QLatin1String("010") || p.cst == QLatin1String("060") || p.cst == QLatin1String("070"))
        situacao = QStringLiteral("Substituição Tributária");
    else if (p.cst == QLatin1String("041")) situacao = QStringLiteral("Não Incidência");
    else if (p.cst == QLatin1String("040")) situacao = QStringLiteral("Isenção");
    // The order of these 34 lines is the format: ArquivoServicoDigisat writes the same number in
    // the same order, so a line added or removed here has to be matched there.
    return {FormataFloat(mascaraCodigo, double(p.id)),
            p.codigo,
            pesavelPadrao ? QStringLiteral("PESO") : QStringLiteral("EAN13"),
            nulo,
            p.descricao,
            p.unidade,
            nulo,
            nulo,
            QStringLiteral("0"),
            nulo,
            nulo,
            nulo,
            Decimal(p.saldo),
            Decimal(p.custo),
            Decimal(p.preco),
            QStringLiteral("0"),
            nulo,
            situacao,
            p.aliquota,
            QStringLiteral("0"),
            Numero(p.codPis, 2),
            valor(p.basePis),
            valor(p.percPis),
            valor(p.basePisSt),
            valor(p.percPisSt),
            Numero(p.codCofins, 2),
            valor(p.baseCofins),
            valor(p.percCofins),
            valor(p.baseCofinsSt),
            valor(p.percCofinsSt),
            p.ncm,
            p.cst,
            QStringLiteral("0"),
            QString::number(p.idNcmProprio)};
}

QStringList ArquivoServicoDigisat(const Servico& s, double issPadrao, bool precoUm, const QString& mascaraCodigo)
{
    const QString nulo = QStringLiteral("NULL");
    const QString zero = QStringLiteral("0,00");
    const QString codigo = FormataFloat(mascaraCodigo, double(s.codigo));
    // A whole rate is written with two digits and no decimals, 5 as "05", while 2.5 keeps its
    // decimals. The tolerance absorbs the rounding noise of a double.
    const bool fracao = std::fabs(issPadrao - std::trunc(issPadrao)) > 1e-9;
    // The leading 9 and S set the service's two codes apart from the masked product code. A
    // service has no balance to read, so a fixed large quantity fills that field.
    return {QLatin1Char('9') + codigo, QLatin1Char('S') + codigo, QStringLiteral("EAN13"), nulo, s.nome, QStringLiteral("UN"), nulo, nulo,
            QStringLiteral("0"), nulo, nulo, nulo, QStringLiteral("999999,00"), zero, Decimal(precoUm ? 1.0 : std::fabs(s.valor)),
            QStringLiteral("0"), nulo, QStringLiteral("ISS"), fracao ? Decimal(issPadrao) : FormataFloat(QStringLiteral("00"), issPadrao),
            QStringLiteral("0"), QStringLiteral("01"), zero, zero, zero, zero, QStringLiteral("00"), zero, zero, zero, zero, nulo,
            QStringLiteral("000"), QStringLiteral("0"), QStringLiteral("0")};
}

void GravaArquivo(const QString& caminho, const QStringList& linhas)
{
    QByteArray bytes;
    for (const QString& l : linhas) bytes += Codificacao::paraWindows1252(l) + "\r\n";
    // QSaveFile writes beside the target and replaces it only in commit(), so a failed write
    // leaves the previous file as it was. Each line ends in CR LF, the last one too, and an empty
    // list gives an empty file.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) falhaArquivo(caminho, f.errorString());
}

// --- register export --------------------------------------------------------------------------

QString MensagemPastasDigisat()
{
    return QStringLiteral("Verifique no cad.impressoras do ECF se os caminhos do banco de dados\restão corretos ou se os terminais do ECF "
                          "estão ligados.");
}

void ExportaClientes(const Progresso& progresso)
{
    // The settings are read once for the whole run.
    const ParametrosDaOperacao parametrosDaPassada;
    ParametrosDaOperacao::leTodos();
    // The comparison also drops customers whose TIPO is NULL, since NULL <> 'F' is not true in
    // SQL.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT * FROM VW_CLIFORENDERECO WHERE TIPO <> 'F' ORDER BY ID_CLIFOR"));
    const auto rotulo = [](const QVariantMap& c) { return Numero(c.value(QStringLiteral("ID_CLIFOR")).toLongLong(), 6) + QLatin1Char(' ') + campo(c, "NOME"); };
    // Only 1 takes this branch; any other front end falls through to the per-terminal files.
    // ExportaProdutos tests the other way round: only 2 is Digisat there and the rest get the
    // Chart file.
    if (progEcf() == 1) {
        const bool comUf = PegaParametro(QStringLiteral("EC_CID_UF_CHART")).Ligado();
        const QString nome = arquivoEm(PegaParametro(QStringLiteral("EC_PASTA_EXPORTA_CF")).Texto(), QStringLiteral("scaclie.txt"));
        QSaveFile f(nome);
        if (!f.open(QIODevice::WriteOnly)) falhaArquivo(nome, f.errorString());
        while (q.next()) {
            const QVariantMap c = LinhaComoMapa(q);
            progresso(rotulo(c));
            const QByteArray b = Codificacao::paraWindows1252(LinhaClienteChart(c, comUf)) + "\r\n";
            if (f.write(b) != b.size()) falhaArquivo(nome, f.errorString());
        }
        // scaclie.txt is replaced only here, so an error in the middle of the customers leaves the
        // file of the last complete export in place.
        if (!f.commit()) falhaArquivo(nome, f.errorString());
        return;
    }
    const QList<Impressora> impressoras = impressorasAtivas();
    // Checked before the first file is written: a folder that is set but not reachable stops the
    // whole export, while a printer with no folder set is just passed over.
    for (const Impressora& i : impressoras)
        if (!i.recepcao.isEmpty() && !pastaExiste(i.recepcao)) throw std::runtime_error(MensagemPastasDigisat().toStdString());
    while (q.next()) {
        const QVariantMap c = LinhaComoMapa(q);
        const QStringList linhas = ArquivoClienteDigisat(c);
        const QString nome = QLatin1Char('C') + Numero(c.value(QStringLiteral("ID_CLIFOR")).toLongLong(), 5) + QStringLiteral(".txt");
        // The folder is tested again for each customer, so a terminal that goes away during the
        // run is skipped from then on. Progress is reported once per file written, not once per
        // customer.
        for (const Impressora& i : impressoras)
            if (pastaExiste(i.recepcao)) {
                GravaArquivo(arquivoEm(i.recepcao, nome), linhas);
                progresso(rotulo(c));
            }
    }
}

ConsultaProdutosFrente ConsultaProdutos(const QDate& desde)
{
    // The product search's rows (products not deleted, with their standard code), with only the
    // columns the front end takes, read from the tables: the search's view also looks up eight
    // names and the balance by grade for every product, which the file does not use. The unit and
    // the classification come as their codes, named by the product context (no join per row).
    QSqlQuery tipo = dmSYS->Executa(QStringLiteral("SELECT CODTIPO FROM VW_EST_TIPO_CODIGO_PADRAO"));
    ConsultaProdutosFrente c;
    // Without a standard code type a NULL integer is bound. The LEFT JOIN then matches no code,
    // and the products still come back with an empty standard code.
    c.valores = {tipo.next() ? tipo.value(0) : QVariant(QMetaType::fromType<int>())};
    // The tax columns go only to the Digisat files: a Chart export leaves them out of its rows
    // (and of the sort that orders them).
    c.sql = QStringLiteral("SELECT M.ID_MERCADORIA AS CODIGO, CP.CODIGO AS CODIGO_PADRAO, CP.PREFIXO, CP.SUFIXO, M.DESCRICAO, "
                           "M.CODCLASSIFICACAO AS CLASSIFICACAO, M.ATIVO, M.CODUNIDADE AS UNIDADE, M.SALDO, M.PRECOVENDA, M.PRECOCUSTO, M.PRECOMEDIO, "
                           "M.PRECOINVENTARIO, M.CODALIQUOTA, M.CODGRUPO, M.CODSUBGRUPO");
    // The tax columns come after the others because rows are read by position through
    // ColunaProduto: added at the end, they leave the earlier positions the same for both front
    // ends.
    if (comTributos(progEcf()))
        c.sql += QStringLiteral(", M.CODCST, M.CODPIS, M.BASEPIS, M.PERCPIS, M.BASEPIS_ST, M.PERCPIS_ST, M.CODCOFINS, M.BASECOFINS, "
                                "M.PERCCOFINS, M.BASECOFINS_ST, M.PERCCOFINS_ST");
    c.sql += QStringLiteral(" FROM EST_MERCADORIA M "
                            "LEFT JOIN EST_CODIGOMERCADORIA CP ON CP.ID_MERCADORIA = M.ID_MERCADORIA AND CP.CODTIPOCODIGOMERCADORIA = ? "
                            "WHERE (M.STATUS <> 'E' OR M.STATUS IS NULL)");
    // 1 January 1900 means no date limit. With any other date, products whose DT_INC_ALT is NULL
    // drop out of the result.
    if (desde != QDate(1900, 1, 1)) {
        c.sql += QStringLiteral(" AND M.DT_INC_ALT >= ?");
        c.valores << desde;
    }
    c.sql += QStringLiteral(" ORDER BY M.DESCRICAO");
    // As the SQL panel shows it: the values in place of their markers.
    c.legivel = c.sql;
    // Each turn replaces the first marker still left, so the values must be in the order of their
    // markers. With code type 3 and 5 March 2024 the text reads "= 3" in the join and ">=
    // '03/05/24'" in the filter. The query that runs is `sql` with bound values, not this text.
    for (const QVariant& v : c.valores) {
        const QString literal = v.isNull() ? QStringLiteral("NULL")
                                : v.metaType().id() == QMetaType::QDate ? QLatin1Char('\'') + v.toDate().toString(QStringLiteral("MM/dd/yy")) + QLatin1Char('\'')
                                                                         : v.toString();
        c.legivel.replace(c.legivel.indexOf(QLatin1Char('?')), 1, literal);
    }
    return c;
}

void ExportaProdutos(const QDate& desde, const Progresso& progresso)
{
    // The settings are read once for the whole run.
    const ParametrosDaOperacao parametrosDaPassada;
    ParametrosDaOperacao::leTodos();
    ContextoProduto ctx;
    ctx.CarregaCodigos(0);
    const int prog = progEcf();
    const bool digisat = prog == 2;
    const bool tributos = comTributos(prog);
    const bool pesavelPadrao = PegaParametro(QStringLiteral("EC_PESAVEL")).Ligado();
    const ConsultaProdutosFrente consulta = ConsultaProdutos(desde);
    // LowPrecisionDouble makes the driver hand numeric columns over as doubles, sparing a
    // conversion from text for each number in a large register.
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn, consulta.sql, consulta.valores, QSql::LowPrecisionDouble);
    // Reads the description from the query's current row, so it has to be called before the next
    // q.next(); after it the code and the name would belong to different products.
    const auto rotulo = [&q](const ProdutoFrente& p) {
        const QVariant descricao = q.value(int(ColunaProduto::Descricao));
        return p.idMascarado + QLatin1Char(' ') + (descricao.isNull() ? QString() : descricao.toString());
    };
    // With `soComSaldo` on, zero and negative balances stay out along with products that are not
    // exportable.
    const auto vai = [&ctx](const ProdutoFrente& p) { return p.exportavel && (!ctx.soComSaldo || p.saldo > 0); };

    if (digisat) {
        // The reachable folders are settled once, before the products. One lost later makes
        // GravaArquivo throw and ends the export, unlike the customer export, which tests again as
        // it goes.
        QList<Impressora> destinos;
        for (const Impressora& i : impressorasAtivas())
            if (pastaExiste(i.recepcao)) destinos << i;
        while (q.next()) {
            const ProdutoFrente p = ctx.Calcula(q, tributos);
            if (!vai(p)) continue;
            const QStringList linhas = ArquivoProdutoDigisat(p, ctx.mascaraCodigo, pesavelPadrao);
            const QString nome = QLatin1Char('E') + Numero(p.id, 8) + QStringLiteral(".txt");
            for (const Impressora& i : destinos) {
                GravaArquivo(arquivoEm(i.recepcao, nome), linhas);
                progresso(rotulo(p));
            }
        }
        return;
    }

    const QString nome = arquivoEm(PegaParametro(QStringLiteral("EC_PASTA_EXPORTA_CF")).Texto(), QStringLiteral("scaprod.txt"));
    QSaveFile f(nome);
    if (!f.open(QIODevice::WriteOnly)) falhaArquivo(nome, f.errorString());
    // The lines are gathered in a block of text that goes to the file in one conversion and one
    // write; the block keeps its room from one round to the next.
    QString bloco;
    // Counted in characters, 524,288 of them. The flush comes after a line is appended, so the
    // extra 1024 reserved give room for the line that crosses the limit: 951 characters with its
    // CR LF.
    constexpr qsizetype Bloco = 1 << 19;
    bloco.reserve(Bloco + 1024);
    const auto descarrega = [&] {
        const QByteArray bytes = Codificacao::paraWindows1252(bloco);
        if (f.write(bytes) != bytes.size()) falhaArquivo(nome, f.errorString());
        // truncate(0) empties the text but keeps its memory, where clear() would free it and make
        // the next block grow again.
        bloco.truncate(0);
    };
    const auto escreve = [&](const QString& linha) {
        bloco += linha;
        bloco += QLatin1String("\r\n");
        if (bloco.size() > Bloco) descarrega();
    };
    while (q.next()) {
        const ProdutoFrente p = ctx.Calcula(q, tributos);
        // Reported before the filter, so the display also moves over products that are not
        // written; the Digisat branch reports only those it writes.
        progresso(rotulo(p));
        if (vai(p)) escreve(LinhaProdutoChart(p));
    }
    // Services follow the products in the same scaprod.txt. The Digisat branch has returned by
    // now, and its services are exported by ExportaServicosDigisat.
    if (PegaParametro(QStringLiteral("EC_SERVICO_ECF")).Ligado()) {
        const double iss = PegaParametro(QStringLiteral("ES_ISS_PADRAO")).Numero();
        const bool precoUm = PegaParametro(QStringLiteral("EC_PV_SERVICO_1")).Ligado();
        QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT CODENSSERVICO, NOME, VALOR FROM ENS_SERVICO ORDER BY NOME"));
        while (s.next()) {
            const Servico sv{s.value(0).toInt(), s.value(1).toString(), s.value(2).toDouble()};
            if (sv.nome.trimmed().isEmpty()) continue;
            progresso(QString::number(sv.codigo) + QLatin1Char(' ') + sv.nome);
            escreve(LinhaServicoChart(sv, iss, precoUm));
        }
    }
    // Writes what is left below the block size. It must come before commit(), or the last lines
    // would be missing from the file.
    descarrega();
    if (!f.commit()) falhaArquivo(nome, f.errorString());
}

void ExportaServicosDigisat(const Progresso& progresso)
{
    if (!PegaParametro(QStringLiteral("EC_SERVICO_ECF")).Ligado()) return;
    const double iss = PegaParametro(QStringLiteral("ES_ISS_PADRAO")).Numero();
    const bool precoUm = PegaParametro(QStringLiteral("EC_PV_SERVICO_1")).Ligado();
    const QString mascara = PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed();
    const QString destino = PegaParametro(QStringLiteral("EC_PASTA_EXPORTA_CF")).Texto();
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT CODENSSERVICO, NOME, VALOR FROM ENS_SERVICO ORDER BY NOME"));
    while (s.next()) {
        const Servico sv{s.value(0).toInt(), s.value(1).isNull() ? QString() : s.value(1).toString(), s.value(2).toDouble()};
        progresso(QString::number(sv.codigo) + QLatin1Char(' ') + sv.nome);
        if (sv.nome.trimmed().isEmpty()) continue;
        // These go to the shared export folder and not to the terminals' reception folders.
        // Service 12 is written to e00900012.txt.
        GravaArquivo(arquivoEm(destino, QStringLiteral("e009") + Numero(sv.codigo, 5) + QStringLiteral(".txt")),
                     ArquivoServicoDigisat(sv, iss, precoUm, mascara));
    }
}

// --- pushes -----------------------------------------------------------------------------------

QString MensagemConexaoChart() { return QStringLiteral("Erro de conexão com o Banco de Dados do Chart!\rConfira o parâmetro 551."); }

bool ConectaChart()
{
    if (!dmECF) return false;
    // An open connection is reused, so a series of pushes connects once.
    if (dmECF->SQLChart().isValid() && dmECF->SQLChart().isOpen()) return true;
    try {
        dmECF->ConectaChart(PegaParametro(QStringLiteral("EC_LOCAL_BCO_CHART")).Texto().trimmed());
        if (dmECF->SQLChart().isOpen()) return true;
    } catch (const std::exception&) {
    }
    // Reached both when the connection throws and when it returns without being open, so the user
    // sees one message for either case. Callers only have to give up on false.
    Dialogos::MostraErro(MensagemConexaoChart());
    return false;
}

namespace {

void clienteChart(const QVariantMap& c)
{
    if (!ConectaChart()) return;
    const QSqlDatabase db = dmECF->SQLChart();
    Transacao t(db);
    const QString cidade = campo(c, "CIDADE");
    // The name is cut to 80 here exactly as in the insert below. Searching with the full name
    // would miss a longer city already stored and add it again at each push.
    QSqlQuery cid = ExecutaSql(db, QStringLiteral("SELECT CICODIGO FROM CIDADES WHERE NOME = ?"), {cidade.left(80)});
    int codCidade = 0;
    if (cid.next()) {
        codCidade = cid.value(0).toInt();
    } else {
        QSqlQuery m = ExecutaSql(db, QStringLiteral("SELECT MAX(CICODIGO) AS \"CODIGO\" FROM CIDADES"));
        // MAX over an empty table returns one row holding NULL, which reads as 0, so the first
        // city gets code 1. City and customer share the transaction, so a failure at the customer
        // does not commit the new city.
        codCidade = (m.next() ? m.value(0).toInt() : 0) + 1;
        ExecutaSql(db, QStringLiteral("INSERT INTO CIDADES (CICODIGO, NOME, UF) VALUES (?, ?, ?)"),
                   {codCidade, cidade.left(80), campo(c, "ESTADO").left(2)});
    }
    const bool j = empresa(c);
    const QVariant nulo;
    const QString doc = campo(c, "CPFCNPJ");
    // Columns this export does not write (TIPO, EMAIL, IDENTIDA) keep what the row has; values are cut
    // to the front end's column widths.
    QString sql = QStringLiteral("UPDATE OR INSERT INTO CLIENPDV (CLCODIGO, NOME, FANTASIA, SITUACAO, DESFOLHA, LIMITECRE, CLCODPAI, "
                                 "CICODIGO, ENDERECO, BAIRRO, CEP, UF, TELEFONE, DATANASC, SEXO, INSCRICA, ");
    // Only the column of the customer's own document is named, so the other one keeps what the row
    // has. The last marker takes the document, cut to 14 characters for a company or 11 for a
    // person.
    sql += j ? QStringLiteral("CGC") : QStringLiteral("CPF");
    sql += QStringLiteral(") VALUES (?, ?, ?, 'A', 'N', 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) MATCHING (CLCODIGO)");
    ExecutaSql(db, sql,
               {c.value(QStringLiteral("ID_CLIFOR")), campo(c, "NOME").left(50), campo(c, "NOMEFANTASIA").left(30), codCidade,
                endereco(c).left(80), campo(c, "BAIRRO").left(80), campo(c, "CEP").left(10), campo(c, "ESTADO").left(2),
                campo(c, "TELEFONE").left(18), c.value(QStringLiteral("DTNASCIMENTO")), campo(c, "SEXO").left(1),
                (j ? campo(c, "INSCESTADUAL") : campo(c, "RG")).left(15), doc.left(j ? 14 : 11)});
    t.commit();
}

void clienteDigisat(const QVariantMap& c)
{
    const QString exporta = PegaParametro(QStringLiteral("EC_PASTA_EXPORTA_CF")).Texto();
    const QStringList linhas = ArquivoClienteDigisat(c);
    const QString id = Numero(c.value(QStringLiteral("ID_CLIFOR")).toLongLong(), 5);
    QStringList falhas;
    for (const Impressora& i : impressorasAtivas()) {
        if (i.identificacao.isEmpty()) continue;
        // A terminal that cannot be reached does not keep the others from getting the customer.
        try {
            // The file is written first in the export folder with the terminal's identification as
            // extension, for instance c00123.C1, and reaches the terminal as c00123.txt. The local
            // copy is removed only after the copy succeeds, so a failed delivery leaves it there.
            const QString local = arquivoEm(exporta, QLatin1Char('c') + id + QLatin1Char('.') + i.identificacao);
            GravaArquivo(local, linhas);
            copiaSubstituindo(local, arquivoEm(i.recepcao, QLatin1Char('c') + id + QStringLiteral(".txt")));
            QFile::remove(local);
        } catch (const std::exception& e) {
            falhas << QString::fromStdString(e.what());
        }
    }
    if (!falhas.isEmpty())
        Dialogos::MostraErro(QStringLiteral("O cliente não foi enviado a todos os terminais do ECF:\r") + falhas.join(QLatin1Char('\r')));
}

bool ligado(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Ligado(); }

// The Digisat update files of one product, one per active terminal with an identification.
void arquivoAtualizacao(const ProdutoFrente& p, const ContextoProduto& ctx)
{
    const QStringList linhas = ArquivoProdutoDigisat(p, ctx.mascaraCodigo, ligado("EC_PESAVEL"));
    const QString destino = PegaParametro(QStringLiteral("EC_PASTA_EXPORTA_CF")).Texto();
    // The files stay in the export folder, told apart by extension: product 123 for terminal C1 is
    // e00000123.C1. Nothing is copied to the reception folders here, unlike the customer push.
    for (const Impressora& i : impressorasAtivas())
        if (!i.identificacao.isEmpty())
            GravaArquivo(arquivoEm(destino, QLatin1Char('e') + Numero(p.id, 8) + QLatin1Char('.') + i.identificacao), linhas);
}

} // namespace

void ExportaClienteFrente(int idCliFor)
{
    const int prog = progEcf();
    // Any front end other than the two known ones, or the switch being off, makes the call do
    // nothing and show nothing, so callers can invoke it after any customer change.
    if ((prog != 1 && prog != 2) || !ligado("EC_ATUALIZA_CHART")) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT * FROM VW_CLIFORENDERECO C WHERE ID_CLIFOR = ?"), {idCliFor});
    if (!q.next()) return;
    const QVariantMap c = LinhaComoMapa(q);
    if (prog == 1) clienteChart(c);
    else clienteDigisat(c);
}

void ExportaProdutoFrente(int idMercadoria)
{
    const int prog = progEcf();
    if (prog == 2) {
        ExportaMercadoriaPDV(idMercadoria);
        return;
    }
    if (prog != 1) return;
    // With Chart, 1 delivers through the price file alone, and 2 writes to Chart's database and
    // then the price file as well; other values send nothing.
    const int conexao = PegaParametro(QStringLiteral("ES_CONEXAO_FISCAL")).Inteiro();
    if (conexao == 1) {
        GravaPrecoPDV(idMercadoria);
        return;
    }
    if (conexao != 2 || !ligado("EC_ATUALIZA_CHART")) return;

    ContextoProduto ctx{QString()};
    const ProdutoFrente p = ctx.Le(idMercadoria);
    if (p.id == 0 || !p.exportavel) return;
    if (!ConectaChart()) return;
    const QSqlDatabase db = dmECF->SQLChart();
    {
        Transacao t(db);
        bool existe = ExecutaSql(db, QStringLiteral("SELECT 1 FROM MATERPDV WHERE MFCODIGO = ?"), {p.codigo}).next();
        // In delete mode the row is removed and `existe` cleared, so the INSERT below creates it
        // anew; both statements commit together. It also means the procedure branch is not reached
        // when both settings are on.
        if (existe && ligado("EC_USA_DELETA_CHART")) {
            ExecutaSql(db, QStringLiteral("DELETE FROM MATERPDV WHERE MFCODIGO = ?"), {p.codigo});
            existe = false;
        }
        if (existe && ligado("EC_USA_PROCED_CHART")) {
            // Nothing has been written in this branch, so the transaction is ended before the
            // procedure is called, and the change it makes is not part of it.
            t.commit();
            dmECF->AlteraMercadoriaChart(p.codigo, p.descricao, p.unidade, p.pesavel, p.tipoTributo, p.referencia, p.preco, p.aliquotaIcms);
        } else {
            // One list serves both statements, so their ten markers must keep the same order. The
            // product code is last because it is the WHERE value of the UPDATE and the tenth
            // column of the INSERT. The balance is rounded to two decimals, 2.346 to 2.35.
            const QVariantList v{p.descricao, p.unidade, p.preco, p.tipoTributo, p.aliquotaIcms, p.referencia, p.pesavel,
                                 std::round(p.saldo * 100.0) / 100.0, FormataNCM(p.ncm), p.codigo};
            if (existe)
                ExecutaSql(db, QStringLiteral("UPDATE MATERPDV SET NOME = ?, UNCODIGO = ?, PRECOVEN = ?, CODTRIB = ?, ALIQICMS = ?, "
                                              "REFERENCI = ?, PESAVEL = ?, QTDESTOQ = ?, LIBVENDA = 'S', CODORIGE = '0', ALIQIPI = 0, "
                                              "TIPOTRIBU = 'P', AGCODIGO = '01', PEDECOMPL = 'N', COMPOSTO = 'N', CONFEREN = 'N', "
                                              "MAXDESCON = 0, SITUACAO = 'A', CLASFISC = ? WHERE MFCODIGO = ?"),
                           v);
            else
                ExecutaSql(db, QStringLiteral("INSERT INTO MATERPDV (NOME, UNCODIGO, PRECOVEN, CODTRIB, ALIQICMS, REFERENCI, PESAVEL, "
                                              "QTDESTOQ, CLASFISC, MFCODIGO, LIBVENDA, CODORIGE, ALIQIPI, TIPOTRIBU, AGCODIGO, PEDECOMPL, "
                                              "COMPOSTO, CONFEREN, MAXDESCON, SITUACAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', '0', 0, "
                                              "'P', '01', 'N', 'N', 'N', 0, 'A')"),
                           v);
            t.commit();
        }
    }
    // Comes after the database write, so an exception there leaves the price file untouched. It
    // has its own switch, EC_ATUSALDO_ECF, and may write nothing.
    GravaPrecoPDV(idMercadoria);
}

void GravaPrecoPDV(int idMercadoria)
{
    // The only other condition is that the product exists: this route does not look at
    // `exportavel`, unlike the database and Digisat pushes.
    if (!ligado("EC_ATUSALDO_ECF")) return;
    ContextoProduto ctx;
    const ProdutoFrente p = ctx.Le(idMercadoria);
    if (p.id == 0) return;
    const QString registro = LinhaProdutoChart(p);
    struct Destino {
        QString pasta, extensao;
    };
    QList<Destino> destinos;
    const QString compartilhada = PegaParametro(QStringLiteral("EC_PASTA_EXPORTA_CF")).Texto();
    const QString extCompartilhada = PegaParametro(QStringLiteral("EC_EXTENSAO_PRECOATU")).Texto().trimmed();
    for (const Impressora& i : impressorasAtivas()) {
        // The digits of the printer's name form the extension: "ECF 02" gives C02, and the marker
        // sought in its folder is PRECO.C02. A printer without a reception folder uses the shared
        // folder and the configured extension.
        QString numero;
        for (QChar ch : i.nome)
            if (ch.isDigit()) numero += ch;
        if (i.recepcao.isEmpty()) destinos.append({compartilhada, extCompartilhada});
        else destinos.append({i.recepcao, QLatin1Char('C') + numero});
    }
    // With no active printer the record still goes to the shared folder.
    if (destinos.isEmpty()) destinos.append({compartilhada, extCompartilhada});
    for (const Destino& d : destinos) {
        const QString atu = arquivoEm(d.pasta, QStringLiteral("scaprod.atu"));
        const QString marca = arquivoEm(d.pasta, QStringLiteral("PRECO.") + d.extensao);
        QStringList linhas;
        // The marker decides between adding to scaprod.atu and starting it over: when present, the
        // lines already there are kept ahead of the new one; otherwise the file holds only this
        // product.
        const bool acrescenta = QFile::exists(marca);
        if (acrescenta) {
            QFile f(atu);
            // GravaArquivo puts CR LF back on each line, so the old ending is taken off first.
            // Only the CR is cut: trimming the line would also remove blanks that hold fixed
            // positions.
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray& l : f.readAll().split('\n'))
                    if (!l.trimmed().isEmpty()) linhas << Codificacao::deWindows1252(l.endsWith('\r') ? l.chopped(1) : l);
        }
        linhas << registro;
        GravaArquivo(atu, linhas);
        // Removed after the file is written, so if the write throws, the marker remains and the
        // next call adds again.
        if (acrescenta) QFile::remove(marca);
    }
}

void ExportaMercadoriaPDV(int idMercadoria)
{
    if (!ligado("EC_ATUALIZA_CHART")) return;
    ContextoProduto ctx;
    const ProdutoFrente p = ctx.Le(idMercadoria);
    if (p.id == 0 || !p.exportavel) return;
    arquivoAtualizacao(p, ctx);
}

void AtualizaMercadoriaPDV(int idMercadoria)
{
    // Two switches must be on for a file to appear: this one, and EC_ATUALIZA_CHART, which
    // ExportaMercadoriaPDV tests next.
    if (!ligado("EC_ATUSALDO_ECF")) return;
    ExportaMercadoriaPDV(idMercadoria);
}

void AtualizaProdutoChart(int idMercadoria)
{
    if (!ligado("EC_ATUSALDO_ECF")) return;
    ContextoProduto ctx{QString()};
    const ProdutoFrente p = ctx.Le(idMercadoria);
    if (p.id == 0 || !ConectaChart()) return;
    // Sends just the price and the balance under the product's code; the description, unit and tax
    // data in Chart's database are the business of ExportaProdutoFrente.
    dmECF->GravaSaldoChart(p.codigo, p.preco, p.saldo);
}

void AtualizaMercadoriaAposAcerto(int idMercadoria)
{
    if (!ligado("EC_ATUALIZA_CHART")) return;
    // Everything that is not Chart goes to the Digisat file route. For Chart, connection 1 uses
    // the price file and 2 the database, and other values do nothing.
    if (progEcf() != 1) {
        AtualizaMercadoriaPDV(idMercadoria);
        return;
    }
    const int conexao = PegaParametro(QStringLiteral("ES_CONEXAO_FISCAL")).Inteiro();
    if (conexao == 1) GravaPrecoPDV(idMercadoria);
    else if (conexao == 2) AtualizaProdutoChart(idMercadoria);
}

void AtualizaMercadoriaAposNota(int idMercadoria)
{
    if (progEcf() != 1) {
        AtualizaMercadoriaPDV(idMercadoria);
    } else {
        const int conexao = PegaParametro(QStringLiteral("ES_CONEXAO_FISCAL")).Inteiro();
        // After an invoice both connection types use the price file, where an adjustment with type
        // 2 goes to the database. EC_ATUALIZA_CHART is not consulted on this Chart path.
        if (conexao == 1 || conexao == 2) GravaPrecoPDV(idMercadoria);
    }
    // Runs whichever route was taken, even if the switches kept anything from being sent. Being
    // last, it is skipped when an export throws, and the product keeps its FLAGTRANS.
    dmSYS->Executa(QStringLiteral("UPDATE EST_MERCADORIA SET FLAGTRANS = NULL WHERE ID_MERCADORIA = ?"), {idMercadoria});
}

} // namespace ExportacaoFrente
