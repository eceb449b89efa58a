/*
 * Produces the two fixed-width files sent to a shipper, conemb.txt with the freights of a batch
 * and ocoren.txt with delivery occurrences. The settings come from LeEmissorEmbarcador and the
 * rows from EntradasConemb or OcorrenciasPendentes; GeraConemb and GeraOcoren then turn them into
 * lines through LinhasConemb and LinhasOcoren. All lines are validated and built before anything
 * is changed. Only then does grava stamp the rows and write the file inside one transaction. One
 * moment, taken once per file, supplies both the header and the stamp, which is how a past batch
 * can be found again.
 */
#include "verticals/freight/ArquivosEmbarcador.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"
#include "platform/core/RegistroFixo.h"
#include "platform/data/Transacao.h"

#include <QDir>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace Frete {

namespace {

using Fixo::Formato;

// The three opening records both files share: interchange (000), document (320/340) and carrier
// (321/341), each as wide as its file's records.
Fixo::Leiaute registro000(std::string_view nome, int largura)
{
    // Columns are counted from 1 and both ends are included, so each field starts one after the
    // previous one ends. The filler stretches the record to the file's width: columns 96 to 680 in
    // one file, 96 to 120 in the other.
    return Fixo::Leiaute(nome, {{"registro", 1, 3, Formato::Fixo, "000"},
                                {"remetente", 4, 38, Formato::A},
                                {"destinatario", 39, 73, Formato::A},
                                {"data", 74, 79, Formato::DDMMAA},
                                {"hora", 80, 83, Formato::A},
                                {"intercambio", 84, 95, Formato::A},
                                {"filler", 96, largura, Formato::Fixo}});
}
// The document id has 14 columns, two more than the interchange field of the 000 record.
Fixo::Leiaute registroDocumento(std::string_view nome, std::string_view codigo, int largura)
{
    return Fixo::Leiaute(nome, {{"registro", 1, 3, Formato::Fixo, codigo}, {"documento", 4, 17, Formato::A}, {"filler", 18, largura, Formato::Fixo}});
}
// The CNPJ column is exactly 14 wide, so it takes the digits without punctuation.
Fixo::Leiaute registroTransportadora(std::string_view nome, std::string_view codigo, int largura)
{
    return Fixo::Leiaute(nome, {{"registro", 1, 3, Formato::Fixo, codigo},
                                {"cnpj", 4, 17, Formato::A},
                                {"razao", 18, 57, Formato::A},
                                {"filler", 58, largura, Formato::Fixo}});
}
// Like the other layout functions below, this builds its table on the first call and returns the
// same object afterwards, so the reference stays valid for the whole run.
const Fixo::Leiaute& c000()
{
    static const Fixo::Leiaute l = registro000("CONEMB 000", 680);
    return l;
}
const Fixo::Leiaute& c320()
{
    static const Fixo::Leiaute l = registroDocumento("CONEMB 320", "320", 680);
    return l;
}
const Fixo::Leiaute& c321()
{
    static const Fixo::Leiaute l = registroTransportadora("CONEMB 321", "321", 680);
    return l;
}
const Fixo::Leiaute& c322()
{
    // Two widths here are tied to LinhasConemb. The weight has seven digits, two of them decimals,
    // which sets its upper limit. The invoices field, 233 to 672, is 440 columns: 40 invoices of
    // 11 characters each. Changing either range means changing the code that fills it.
    static const Fixo::Leiaute l("CONEMB 322", {{"registro", 1, 3, Formato::Fixo, "322"},
                                                {"filial", 4, 13, Formato::A},
                                                {"serie", 14, 18, Formato::A},
                                                {"numero", 19, 30, Formato::N},
                                                {"emissao", 31, 38, Formato::DDMMAAAA},
                                                {"condicaoFrete", 39, 39, Formato::A},
                                                {"peso", 40, 46, Formato::N},
                                                {"valorFrete", 47, 61, Formato::V},
                                                {"baseIcms", 62, 76, Formato::V},
                                                {"aliquotaIcms", 77, 80, Formato::V},
                                                {"valorIcms", 81, 95, Formato::V},
                                                {"fretePeso", 96, 110, Formato::V},
                                                {"freteValor", 111, 125, Formato::V},
                                                {"zeros", 126, 200, Formato::Zeros},
                                                {"indicador", 201, 201, Formato::A},
                                                {"brancos", 202, 204, Formato::Fixo},
                                                {"emissor", 205, 218, Formato::A},
                                                {"remetente", 219, 232, Formato::A},
                                                {"notas", 233, 672, Formato::A},
                                                {"acao", 673, 673, Formato::A},
                                                {"tipo", 674, 674, Formato::A},
                                                {"branco", 675, 675, Formato::Fixo},
                                                {"cfop", 676, 680, Formato::A}});
    return l;
}
const Fixo::Leiaute& c323()
{
    // Closing record of the file. Four digits for the quantity limit a file to 9999 freights.
    static const Fixo::Leiaute l("CONEMB 323", {{"registro", 1, 3, Formato::Fixo, "323"},
                                                {"quantidade", 4, 7, Formato::N},
                                                {"total", 8, 22, Formato::V},
                                                {"filler", 23, 680, Formato::Fixo}});
    return l;
}
const Fixo::Leiaute& o000()
{
    static const Fixo::Leiaute l = registro000("OCOREN 000", 120);
    return l;
}
const Fixo::Leiaute& o340()
{
    static const Fixo::Leiaute l = registroDocumento("OCOREN 340", "340", 120);
    return l;
}
const Fixo::Leiaute& o341()
{
    static const Fixo::Leiaute l = registroTransportadora("OCOREN 341", "341", 120);
    return l;
}
const Fixo::Leiaute& o342()
{
    // The invoice series has 3 columns here but 5 for the CT-e series in record 322. The free text
    // has 70 columns, 45 to 114.
    static const Fixo::Leiaute l("OCOREN 342", {{"registro", 1, 3, Formato::Fixo, "342"},
                                                {"cnpj", 4, 17, Formato::A},
                                                {"serie", 18, 20, Formato::A},
                                                {"numero", 21, 28, Formato::N},
                                                {"ocorrencia", 29, 30, Formato::N},
                                                {"data", 31, 38, Formato::DDMMAAAA},
                                                {"hora", 39, 42, Formato::A},
                                                {"obs", 43, 44, Formato::A},
                                                {"texto", 45, 114, Formato::A},
                                                {"filler", 115, 120, Formato::Fixo}});
    return l;
}

// The CT-e type letter by its position in the type list.
QString letraTipo(const QString& posicao)
{
    // Position "0" gives N and "3" gives C. Empty, non-numeric and out-of-range positions all fall
    // back to N, so the column is never blank.
    static const QString letras = QStringLiteral("NRDCETWYZ");
    bool ok = false;
    const int k = posicao.trimmed().toInt(&ok);
    return QString(ok && k >= 0 && k < letras.size() ? letras[k] : QLatin1Char('N'));
}

// Takes the complete message, so each caller can name the row at fault.
void exige(bool condicao, const QString& mensagem)
{
    if (!condicao) throw RecusaArquivo(mensagem);
}

// Checks the settings both files depend on, before any row is looked at. The company name, branch,
// series and interchange prefix aren't required here.
void cabecalho(const EmissorEmbarcador& e)
{
    exige(!e.pasta.trimmed().isEmpty(), QStringLiteral("Informe a pasta dos arquivos do embarcador (LO_PASTA) nas configurações."));
    exige(!e.remetente.trimmed().isEmpty(), QStringLiteral("Informe a identificação do remetente (LO_CP_REMETENTE) nas configurações."));
    exige(!e.destinatario.trimmed().isEmpty(),
          QStringLiteral("Informe a identificação do destinatário (LO_CP_DESTINATARIO) nas configurações."));
    exige(!SoNumeros(e.cnpj).isEmpty(), QStringLiteral("O CNPJ da empresa não está informado na configuração fiscal."));
}

// The three opening records of a file, in its layouts.
QStringList abertura(const EmissorEmbarcador& e, const QDateTime& momento, const QString& id, const Fixo::Leiaute& l000,
                     const Fixo::Leiaute& documento, const Fixo::Leiaute& transportadora)
{
    QStringList l;
    // The interchange field holds 12 characters, so a longer id is cut: the 14-character
    // "OCO24031530001" goes out as "OCO240315300" here and in full in the document record.
    l << Fixo::Registro(l000)
             .texto("remetente", e.remetente)
             .texto("destinatario", e.destinatario)
             .data("data", momento.date())
             .texto("hora", momento.time().toString(QStringLiteral("HHmm")))
             .texto("intercambio", id.left(12))
             .linha();
    l << Fixo::Registro(documento).texto("documento", id).linha();
    l << Fixo::Registro(transportadora).texto("cnpj", SoNumeros(e.cnpj)).texto("razao", e.razaoSocial).linha();
    return l;
}

// Runs the builder and turns a layout error into RecusaArquivo, so a value too wide for its column
// reaches the caller as the same kind of refusal as a missing one. Other exceptions pass through
// unchanged.
template <class F>
QStringList monta(F&& f)
{
    try {
        return f();
    } catch (const Fixo::ErroLeiaute& erro) {
        throw RecusaArquivo(QStringLiteral("Valor que não cabe no arquivo: ") + QString::fromUtf8(erro.what()));
    }
}

} // namespace

EmissorEmbarcador LeEmissorEmbarcador()
{
    // A name used below must also be in this list, as the values are taken from this one object.
    const ParametrosLidos p({QStringLiteral("LO_PASTA"), QStringLiteral("LO_CP_REMETENTE"), QStringLiteral("LO_CP_DESTINATARIO"),
                             QStringLiteral("LO_INTERCAMBIO"), QStringLiteral("LO_RAZAOSOCIAL"), QStringLiteral("LO_FILIAL_EMISSORA"),
                             QStringLiteral("LO_SERIE_CTE"), QStringLiteral("TR_PED_DESC_CTE")});
    EmissorEmbarcador e;
    e.pasta = p[QStringLiteral("LO_PASTA")].Texto().trimmed();
    e.remetente = p[QStringLiteral("LO_CP_REMETENTE")].Texto().trimmed();
    e.destinatario = p[QStringLiteral("LO_CP_DESTINATARIO")].Texto().trimmed();
    e.intercambio = p[QStringLiteral("LO_INTERCAMBIO")].Texto().trimmed();
    e.razaoSocial = p[QStringLiteral("LO_RAZAOSOCIAL")].Texto().trimmed();
    e.filial = p[QStringLiteral("LO_FILIAL_EMISSORA")].Texto().trimmed();
    e.serieCte = p[QStringLiteral("LO_SERIE_CTE")].Texto().trimmed();
    e.pedagioEDescarga = p[QStringLiteral("TR_PED_DESC_CTE")].Ligado();
    // Without a configuration row the CNPJ stays empty, and cabecalho refuses to build either
    // file.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CNPJ FROM ECF_CONFIGURACAO"));
    if (q.next()) e.cnpj = q.value(0).toString().trimmed();
    return e;
}

// Builds the whole freight file in memory: three opening records, one 322 per entry in the order
// given, and the 323 totals. It neither reads nor changes the database.
QStringList LinhasConemb(const EmissorEmbarcador& e, const QList<EntradaConemb>& entradas, const QDateTime& momento)
{
    cabecalho(e);
    // Every entry is checked before the first record is built. An entry whose freight no longer
    // exists has CT-e number 0 from its empty join, so it is refused here by its batch code.
    for (const EntradaConemb& x : entradas) {
        exige(x.ctrc > 0, QStringLiteral("O frete da entrada %1 do lote não tem número de CT-e.").arg(x.codLote));
        exige(x.data.isValid(), QStringLiteral("O CT-e %1 não tem data.").arg(x.ctrc));
        // A number such as "S/N" has no digits and would otherwise end up as eight zeros in the
        // notes field.
        for (const auto& [serie, numero] : x.notas)
            exige(!SoNumeros(numero).isEmpty(), QStringLiteral("A nota fiscal \"%1\" do CT-e %2 não tem número.").arg(numero).arg(x.ctrc));
    }
    return monta([&] {
        const QString cnpj = SoNumeros(e.cnpj);
        // The prefix is followed by seven characters, so on 24 March "ABC" gives "ABC2403001". A
        // prefix of up to 5 characters fits the 12-column interchange field, and one of up to 7
        // fits the 14-column document field.
        const QString id = e.intercambio + momento.date().toString(QStringLiteral("ddMM")) + QStringLiteral("001");
        QStringList l = abertura(e, momento, id, c000(), c320(), c321());
        Currency total;
        for (const EntradaConemb& x : entradas) {
            // The amount with toll and unloading goes to the record and to the running total
            // alike, so the 323 total equals the sum of the valorFrete columns. The freteValor
            // column keeps the plain freight value.
            const Currency v = e.pedagioEDescarga ? x.valorTotal + x.pedagio + x.descarga : x.valorTotal;
            total += v;
            // A weight above 99999 or none is written as 1.
            double w = x.peso > 99999 ? 0 : x.peso;
            // Zero can't be kept, because the weight is also the divisor of fretePeso below. The
            // upper limit comes from the column: 99999 x 100 is 9999900, the last whole weight to
            // fit seven digits.
            if (w == 0) w = 1;
            QString notas;
            // Each invoice takes exactly 11 characters, since the field has no separators: series
            // "1" and number "12345" become "1  00012345". Longer numbers keep their last eight
            // digits, and invoices after the fortieth are left out.
            for (int k = 0; k < x.notas.size() && k < 40; ++k)
                notas += x.notas[k].first.left(3).leftJustified(3, QLatin1Char(' ')) +
                         SoNumeros(x.notas[k].second).right(8).rightJustified(8, QLatin1Char('0'));
            // The weight is sent as an integer with two implied decimals, so 1234.5 becomes
            // 123450; llround absorbs the binary error that truncation would expose. fretePeso is
            // the value per unit of weight: 1000 over 2500 gives 0.40. Payment "1" gives condition
            // F and others C, while the indicator is 1 only for payment "5".
            l << Fixo::Registro(c322())
                     .texto("filial", e.filial)
                     .texto("serie", e.serieCte)
                     .numero("numero", x.ctrc)
                     .data("emissao", x.data)
                     .texto("condicaoFrete", x.pagamento.trimmed() == QLatin1String("1") ? QStringLiteral("F") : QStringLiteral("C"))
                     .numero("peso", std::llround(w * 100))
                     .valor("valorFrete", v)
                     .valor("baseIcms", x.baseIcms)
                     .valor("aliquotaIcms", x.aliquotaIcms)
                     .valor("valorIcms", x.valorIcms)
                     .valor("fretePeso", Currency::deDouble(x.valorTotal.toDouble() / w))
                     .valor("freteValor", x.valorTotal)
                     .texto("indicador", x.pagamento.trimmed() == QLatin1String("5") ? QStringLiteral("1") : QStringLiteral("2"))
                     .texto("emissor", cnpj)
                     .texto("remetente", x.cpfCnpjRemetente)
                     .texto("notas", notas)
                     .texto("acao", x.status)
                     .texto("tipo", letraTipo(x.tipoCte))
                     .texto("cfop", x.cfop)
                     .linha();
        }
        // Written even for an empty list, with zero entries and a zero total.
        l << Fixo::Registro(c323()).numero("quantidade", entradas.size()).valor("total", total).linha();
        return l;
    });
}

// Builds the occurrence file the same way, but with no totals record at the end.
QStringList LinhasOcoren(const EmissorEmbarcador& e, const QList<Ocorrencia>& ocorrencias, const QDateTime& momento)
{
    cabecalho(e);
    // Null columns were read as 0, so testing for a positive number catches both missing and zero
    // values.
    for (const Ocorrencia& o : ocorrencias) {
        exige(o.numeroNf > 0, QStringLiteral("A ocorrência %1 não tem o número da nota fiscal.").arg(o.codigo));
        exige(o.codTipo > 0, QStringLiteral("A ocorrência %1 não tem o tipo de ocorrência.").arg(o.codigo));
        exige(o.data.isValid(), QStringLiteral("A ocorrência %1 não tem data.").arg(o.codigo));
    }
    return monta([&] {
        const QString cnpj = SoNumeros(e.cnpj);
        // Three letters, day and month, hour and minute, and "001" make 14 characters, which
        // exactly fill the document field.
        const QString id = QStringLiteral("OCO") + momento.date().toString(QStringLiteral("ddMM")) +
                           momento.time().toString(QStringLiteral("HHmm")) + QStringLiteral("001");
        QStringList l = abertura(e, momento, id, o000(), o340(), o341());
        // An unknown time or observation code is left blank, not zero, which would read as
        // midnight or as code 00. A code of 3 is written "03". Control characters are taken out of
        // the free text, as a line break in it would split the record.
        for (const Ocorrencia& o : ocorrencias)
            l << Fixo::Registro(o342())
                     .texto("cnpj", cnpj)
                     .texto("serie", o.serieNf)
                     .numero("numero", o.numeroNf)
                     .numero("ocorrencia", o.codTipo)
                     .data("data", o.data)
                     .texto("hora", o.hora.isValid() ? o.hora.toString(QStringLiteral("HHmm")) : QString())
                     .texto("obs", o.codObs ? QString::number(*o.codObs).rightJustified(2, QLatin1Char('0')) : QString())
                     .texto("texto", Fixo::SemControles(o.observacao))
                     .linha();
        return l;
    });
}

// Reads the batch to send. A valid date selects the entries already stamped with that date and
// time, to rebuild an earlier file; an invalid one selects the pending entries.
QList<EntradaConemb> EntradasConemb(const QDate& dataArquivo, const QTime& horaArquivo)
{
    const bool anterior = dataArquivo.isValid();
    // The same filter goes into both queries below, so TRA_LOTE_CTE must keep the alias L in each.
    const QString filtro = anterior ? QStringLiteral("WHERE L.DATA = ? AND L.HORA = ?") : QStringLiteral("WHERE L.STATUSENVIO = 'P'");
    // The values follow the order of the placeholders, date then time, and the list is empty when
    // the filter has none.
    const QVariantList valores = anterior ? QVariantList{dataArquivo, horaArquivo} : QVariantList{};
    // The invoices of every freight of the batch, read at once.
    QHash<int, QList<std::pair<QString, QString>>> notas;
    // The order by CODFRETENF fixes the sequence of invoices within a freight, and so which forty
    // are written when there are more.
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT N.CODFRETE, N.SERIE, N.NUMERONF FROM TRA_FRETE_NF N WHERE N.CODFRETE IN "
                                                "(SELECT L.CODFRETE FROM TRA_LOTE_CTE L %1) ORDER BY N.CODFRETE, N.CODFRETENF")
                                     .arg(filtro),
                                 valores);
    while (n.next()) notas[n.value(0).toInt()] << std::pair{n.value(1).toString().trimmed(), n.value(2).toString().trimmed()};
    // The left joins keep a batch entry even if its freight or CT-e row is missing, so it is
    // refused later with a message and doesn't silently drop out of the file. The values are read
    // by position below, so a new column belongs at the end of the list.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT L.COD_LOTE_CTE, L.STATUS, F.CODFRETE, F.CTRC, F.DATA, FC.PAGAMENTO, FC.PESOTOTAL, F.VALORTOTAL, F.VALEPEDAGIO, "
                       "F.DESCARGA, FC.BASECALCICMS, FC.ALIQUOTAICMS, FC.VALORICMS, R.CPFCNPJ, FC.TIPOCTE, CF.CFOP "
                       "FROM TRA_LOTE_CTE L LEFT JOIN TRA_FRETE F ON F.CODFRETE = L.CODFRETE "
                       "LEFT JOIN TRA_FRETE_CTE FC ON FC.CODFRETE = L.CODFRETE LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = FC.CODCFOP "
                       "LEFT JOIN VW_CLIFOR R ON R.ID_CLIFOR = FC.CODREMETENTE %1 ORDER BY F.NUMERO, F.DATA, L.COD_LOTE_CTE")
            .arg(filtro),
        valores);
    // A missing amount counts as zero; the others are converted through text.
    auto moeda = [](const QVariant& v) { return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString()); };
    QList<EntradaConemb> r;
    while (q.next()) {
        EntradaConemb x;
        x.codLote = q.value(0).toInt();
        x.status = q.value(1).toString().trimmed();
        // Null when the freight is missing, which becomes 0 and then finds no invoices.
        const int codFrete = q.value(2).toInt();
        x.ctrc = q.value(3).toInt();
        x.data = q.value(4).toDate();
        x.pagamento = q.value(5).toString().trimmed();
        x.peso = q.value(6).toDouble();
        x.valorTotal = moeda(q.value(7));
        x.pedagio = moeda(q.value(8));
        x.descarga = moeda(q.value(9));
        x.baseIcms = moeda(q.value(10));
        x.aliquotaIcms = moeda(q.value(11));
        x.valorIcms = moeda(q.value(12));
        x.cpfCnpjRemetente = q.value(13).toString().trimmed();
        x.tipoCte = q.value(14).toString().trimmed();
        x.cfop = q.value(15).toString().trimmed();
        // value() returns an empty list for a freight without invoices and adds nothing to the
        // hash.
        x.notas = notas.value(codFrete);
        r << x;
    }
    return r;
}

// Reads the occurrences still pending, in code order, which is also their order in the file.
QList<Ocorrencia> OcorrenciasPendentes()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODOCORRENCIA, CODTIPOOCORRENCIA, CODOBS, NUMERONF, SERIENF, DTOCORRENCIA, HROCORRENCIA, "
                                                "OBSERVACAO FROM TRA_OCORRENCIA WHERE STATUS = 'P' ORDER BY CODOCORRENCIA"));
    QList<Ocorrencia> r;
    while (q.next()) {
        Ocorrencia o;
        o.codigo = q.value(0).toInt();
        o.codTipo = q.value(1).toInt();
        // Left unset when null, so that LinhasOcoren can tell no code from code 0.
        if (!q.value(2).isNull()) o.codObs = q.value(2).toInt();
        o.numeroNf = q.value(3).toInt();
        o.serieNf = q.value(4).toString().trimmed();
        o.data = q.value(5).toDate();
        o.hora = q.value(6).toTime();
        o.observacao = q.value(7).toString();
        r << o;
    }
    return r;
}

namespace {

// Couples the file to the stamps. The updates run first, so a failing one throws before the file
// is opened; the commit comes last, so a failed write never reaches it and the stamps aren't
// committed.
QString grava(const EmissorEmbarcador& e, const QString& nome, const QStringList& linhas, const std::function<void()>& carimba)
{
    const QString destino = QDir(e.pasta).filePath(nome);
    QByteArray bytes;
    // Control characters are removed from the finished line as well, so the only line breaks are
    // the CR LF added here.
    for (const QString& linha : linhas) bytes += Codificacao::paraWindows1252(Fixo::SemControles(linha)) + "\r\n";
    // Opened before carimba is called, on the same connection its statement uses, so that the
    // updates belong to this transaction.
    Transacao t(dmSYS->SQLConn);
    carimba();
    ArquivoAtomico a(destino);
    a.abre();
    a.escreve(bytes);
    a.confirma();
    t.commit();
    return destino;
}

// Stamps the rows written with the file's date and time: one statement prepared once.
void carimba(const QString& sql, const QDateTime& momento, const QList<int>& chaves)
{
    QSqlQuery q(dmSYS->SQLConn);
    // Throwing here or in the loop leaves grava before its commit, so a batch is never stamped in
    // part.
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    for (int chave : chaves) {
        // The positions are fixed as date, time and key, so any statement passed in must have its
        // three placeholders in that order.
        q.bindValue(0, momento.date());
        q.bindValue(1, momento.time());
        q.bindValue(2, chave);
        if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    }
}

} // namespace

// Produces the freight file and returns its path. The lines are complete before grava starts, so a
// refused entry leaves both the rows and the folder untouched.
QString GeraConemb(const EmissorEmbarcador& e, const QList<EntradaConemb>& entradas)
{
    // Taken once: the header and every row of the batch carry the same moment, and EntradasConemb
    // needs that exact pair to find the batch again.
    const QDateTime momento = MomentoServidor();
    const QStringList linhas = LinhasConemb(e, entradas, momento);
    return grava(e, QStringLiteral("conemb.txt"), linhas, [&] {
        QList<int> chaves;
        // The key is the batch entry, not the freight, so other batch entries of the same freight
        // keep their own stamp.
        for (const EntradaConemb& x : entradas) chaves << x.codLote;
        carimba(QStringLiteral("UPDATE TRA_LOTE_CTE SET DATA = ?, HORA = ? WHERE COD_LOTE_CTE = ?"), momento, chaves);
    });
}

// Follows the same steps as GeraConemb for occurrences, stamping the file's moment in columns
// separate from the occurrence's own date and time.
QString GeraOcoren(const EmissorEmbarcador& e, const QList<Ocorrencia>& ocorrencias)
{
    const QDateTime momento = MomentoServidor();
    const QStringList linhas = LinhasOcoren(e, ocorrencias, momento);
    // The name has no date in it, so successive files for one folder go to the same path.
    return grava(e, QStringLiteral("ocoren.txt"), linhas, [&] {
        QList<int> chaves;
        for (const Ocorrencia& o : ocorrencias) chaves << o.codigo;
        carimba(QStringLiteral("UPDATE TRA_OCORRENCIA SET DTARQUIVO = ?, HRARQUIVO = ? WHERE CODOCORRENCIA = ?"), momento, chaves);
    });
}

} // namespace Frete
