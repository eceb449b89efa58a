/*
 * Builds the text of a DOCCOB freight-billing file as fixed 170-column records and writes it to
 * disk. The layout functions each describe one record type; LinhasDoccob fills them from the
 * issuer, the charge, its freight documents and their notes, and returns the lines in file order.
 * GravaDoccob then encodes those lines and saves them, so a caller runs the two in that order.
 * Separately, FonteFreteDoccob holds one program-wide Fonte that Define replaces and Atual reads.
 */
#include "finance/Doccob.h"

#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"
#include "platform/core/RegistroFixo.h"

#include <QDir>

#include <cmath>

namespace FonteFreteDoccob {
namespace {
// The single Fonte lives in a function-local static, so it is built at the first use and does not
// depend on the initialisation order of other source files. Until Define runs, it is a
// default-constructed Fonte.
Fonte& fonte()
{
    static Fonte f;
    return f;
}
} // namespace
void Define(Fonte f) { fonte() = std::move(f); }
// Returns a reference to the shared object, not a copy: a later Define also changes what a caller
// sees through a reference it kept.
const Fonte& Atual() { return fonte(); }
} // namespace FonteFreteDoccob

namespace {

using Fixo::Formato;

// Column ranges are 1-based and include both ends, so 4 to 38 is 35 characters. In each layout
// here the ranges follow one another without a gap up to column 170; widening a field means moving
// all that come after it. The field names are the keys LinhasDoccob uses to fill the record, so
// both must change together.
const Fixo::Leiaute& r000()
{
    static const Fixo::Leiaute l("DOCCOB 000", {{"registro", 1, 3, Formato::Fixo, "000"},
                                                {"remetente", 4, 38, Formato::A},
                                                {"destinatario", 39, 73, Formato::A},
                                                {"data", 74, 79, Formato::DDMMAA},
                                                {"hora", 80, 83, Formato::A},
                                                {"intercambio", 84, 95, Formato::A},
                                                {"filler", 96, 170, Formato::Fixo}});
    return l;
}
const Fixo::Leiaute& r350()
{
    static const Fixo::Leiaute l("DOCCOB 350", {{"registro", 1, 3, Formato::Fixo, "350"},
                                                {"documento", 4, 17, Formato::A},
                                                {"filler", 18, 170, Formato::Fixo}});
    return l;
}
const Fixo::Leiaute& r351()
{
    static const Fixo::Leiaute l("DOCCOB 351", {{"registro", 1, 3, Formato::Fixo, "351"},
                                                {"cnpj", 4, 17, Formato::Z},
                                                {"razao", 18, 57, Formato::A},
                                                {"filler", 58, 170, Formato::Fixo}});
    return l;
}
// The charge itself. LinhasDoccob supplies no value for tipoDocumento, serie, tipoCobranca,
// jurosDia, desconto or acao: those come from the layout alone.
const Fixo::Leiaute& r352()
{
    static const Fixo::Leiaute l("DOCCOB 352", {{"registro", 1, 3, Formato::Fixo, "352"},
                                                {"filial", 4, 13, Formato::A},
                                                {"tipoDocumento", 14, 14, Formato::Fixo, "0"},
                                                {"serie", 15, 17, Formato::Fixo},
                                                {"numero", 18, 27, Formato::A},
                                                {"emissao", 28, 35, Formato::DDMMAAAA},
                                                {"vencimento", 36, 43, Formato::DDMMAAAA},
                                                {"valor", 44, 58, Formato::V},
                                                {"tipoCobranca", 59, 61, Formato::Fixo, "BCO"},
                                                {"icms", 62, 76, Formato::V},
                                                {"jurosDia", 77, 91, Formato::Zeros},
                                                {"limiteDesconto", 92, 99, Formato::DDMMAAAA},
                                                {"desconto", 100, 114, Formato::Zeros},
                                                {"banco", 115, 149, Formato::A},
                                                {"agencia", 150, 153, Formato::A},
                                                {"digitoAgencia", 154, 154, Formato::A},
                                                {"conta", 155, 164, Formato::A},
                                                {"digitoConta", 165, 166, Formato::A},
                                                {"acao", 167, 167, Formato::Fixo, "I"},
                                                {"filler", 168, 170, Formato::Fixo}});
    return l;
}
const Fixo::Leiaute& r353()
{
    static const Fixo::Leiaute l("DOCCOB 353", {{"registro", 1, 3, Formato::Fixo, "353"},
                                                {"filial", 4, 13, Formato::A},
                                                {"serie", 14, 18, Formato::A},
                                                {"numero", 19, 30, Formato::Z},
                                                {"valorFrete", 31, 45, Formato::V},
                                                {"emissao", 46, 53, Formato::DDMMAAAA},
                                                {"remetente", 54, 67, Formato::A},
                                                {"destinatario", 68, 81, Formato::A},
                                                {"emissor", 82, 95, Formato::Z},
                                                {"filler", 96, 170, Formato::Fixo}});
    return l;
}
// One note carried under a freight document. It has no field for that document's number, so only
// its position after a 353 record ties it to its freight.
const Fixo::Leiaute& r354()
{
    static const Fixo::Leiaute l("DOCCOB 354", {{"registro", 1, 3, Formato::Fixo, "354"},
                                                {"serie", 4, 6, Formato::A},
                                                {"numero", 7, 14, Formato::N},
                                                {"emissao", 15, 22, Formato::DDMMAAAA},
                                                {"peso", 23, 29, Formato::N},
                                                {"valor", 30, 44, Formato::V},
                                                {"emissor", 45, 58, Formato::A},
                                                {"filler", 59, 170, Formato::Fixo}});
    return l;
}
const Fixo::Leiaute& r355()
{
    static const Fixo::Leiaute l("DOCCOB 355", {{"registro", 1, 3, Formato::Fixo, "355"},
                                                {"quantidade", 4, 7, Formato::Fixo, "0001"},
                                                {"valor", 8, 22, Formato::V},
                                                {"filler", 23, 170, Formato::Fixo}});
    return l;
}

} // namespace

// Expects a charge with its freight documents already loaded. The order is 000, 350, 351, 352,
// then each 353 followed by its own 354 records, and 355 last. With no freight documents the 353
// and 354 records are simply absent.
QStringList LinhasDoccob(const EmissorDoccob& e, const CobrancaDoccob& c, const QList<Conhecimento>& conhecimentos, const QDateTime& momento)
{
    // Fourteen characters: on 5 March at 14:07 it is COB05031407001. Seconds take no part, so two
    // files built within the same minute carry the same identifier.
    const QString intercambio = QStringLiteral("COB") + momento.date().toString(QStringLiteral("ddMM")) + momento.time().toString(QStringLiteral("HHmm"))
                                + QStringLiteral("001");
    const QString cnpj = SoNumeros(e.cnpj);
    QStringList l;
    // The header's intercambio field has 12 columns, so the example above is cut to COB050314070;
    // record 350 has 14 and takes it whole.
    l << Fixo::Registro(r000())
             .texto("remetente", e.remetente)
             .texto("destinatario", e.destinatario)
             .data("data", momento.date())
             .texto("hora", momento.time().toString(QStringLiteral("HHmm")))
             .texto("intercambio", intercambio.left(12))
             .linha();
    l << Fixo::Registro(r350()).texto("documento", intercambio).linha();
    l << Fixo::Registro(r351()).texto("cnpj", cnpj).texto("razao", e.razaoSocial).linha();
    // Record 352 comes before the freight documents but carries their total ICMS, so the sum needs
    // its own pass first.
    Currency icms;
    for (const Conhecimento& k : conhecimentos) icms += k.valorIcms;
    l << Fixo::Registro(r352())
             .texto("filial", e.filial)
             .texto("numero", c.duplicata)
             .data("emissao", c.emissao)
             .data("vencimento", c.vencimento)
             .valor("valor", c.valor)
             .valor("icms", icms)
             .data("limiteDesconto", c.vencimento)
             .texto("banco", e.nomeBanco)
             .texto("agencia", e.agencia)
             .texto("digitoAgencia", e.digitoAgencia)
             .texto("conta", e.contaCorrente)
             .texto("digitoConta", e.digitoConta)
             .linha();
    for (const Conhecimento& k : conhecimentos) {
        // Toll and unloading are added only when the issuer is set to include them. This affects
        // the 353 amount alone: the 352 and 355 amounts come from the charge and are not
        // recomputed from these values.
        const Currency frete = e.pedagioEDescarga ? k.valorTotal + k.valePedagio + k.descarga : k.valorTotal;
        l << Fixo::Registro(r353())
                 .texto("filial", e.filial)
                 .texto("serie", e.serieCte)
                 .texto("numero", k.ctrc.trimmed())
                 .valor("valorFrete", frete)
                 .data("emissao", k.data)
                 .texto("remetente", k.cpfCnpjRemetente)
                 .texto("destinatario", k.cpfCnpjDestinatario)
                 .texto("emissor", cnpj)
                 .linha();
        // The weight goes out as a whole number of hundredths: 12.5 becomes 1250. Rounding matters
        // because a product such as 0.29 * 100 falls just below 29 in binary and truncation would
        // give 28. A note number without digits becomes 0.
        for (const NotaConhecimento& n : k.notas)
            l << Fixo::Registro(r354())
                     .texto("serie", n.serie)
                     .numero("numero", SoNumeros(n.numero).toLongLong())
                     .data("emissao", n.data)
                     .numero("peso", std::llround(n.peso * 100))
                     .valor("valor", n.valorProduto)
                     .texto("emissor", k.cpfCnpjRemetente)
                     .linha();
    }
    // The total repeats the charge's value, and the layout's fixed quantity 0001 matches the
    // single 352 record written above.
    l << Fixo::Registro(r355()).valor("valor", c.valor).linha();
    return l;
}

// The file name is fixed, so every call for the same folder targets the same path. The path is
// returned only after confirma has returned.
QString GravaDoccob(const QString& pasta, const QStringList& linhas)
{
    const QString destino = QDir(pasta).filePath(QStringLiteral("doccob.txt"));
    QByteArray bytes;
    // Windows-1252 uses one byte per character, which keeps accented text from shifting the
    // columns as UTF-8 would. Every line, the last included, ends in CR LF. The whole content is
    // ready before the file is opened.
    for (const QString& linha : linhas) bytes += Codificacao::paraWindows1252(linha) + "\r\n";
    ArquivoAtomico a(destino);
    a.abre();
    a.escreve(bytes);
    a.confirma();
    return destino;
}
