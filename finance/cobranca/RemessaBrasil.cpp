/*
 * Builds two Banco do Brasil files in memory from a batch of titles: a 400-position remittance and
 * a 150-position automatic-debit file. The layout functions hold tables of named columns; a
 * Registro fills a table by name and its line goes to LinhasArquivo in output order. Both
 * generators write a header, then one record for each title that the naoEnviados filter lets
 * through, then a trailer whose figures come from that loop. The result is a Remessa carrying file
 * name, bytes, counts and total; storing it is left to the caller.
 */
#include "finance/cobranca/RemessaBrasil.h"

#include "finance/cobranca/Comum.h"

#include <algorithm>

namespace Cobranca {

namespace {

using F = Formato;

// Columns count from 1 and both ends are included, so agencia at 27 to 30 has four positions, and
// the entries join without gaps up to 400. The sequencial is fixed at 000001 because this record
// opens the file; GeraRemessaBrasil starts its own counter at 1 to agree with it.
const Leiaute& header()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls reuse the same table. The other layout functions work the same way.
    static const Leiaute l("Brasil 400 header", {
        {"identificacao", 1, 19, F::Fixo, "01REMESSA01COBRANCA"},
        {"brancos1", 20, 26, F::Fixo},
        {"agencia", 27, 30, F::N},
        {"digAgencia", 31, 31, F::Bruto},
        {"conta", 32, 39, F::N},
        {"digConta", 40, 40, F::Bruto},
        {"zeros", 41, 46, F::Zeros},
        {"empresa", 47, 76, F::AM},
        {"banco", 77, 94, F::Fixo, "001BANCODOBRASIL  "},
        {"data", 95, 100, F::DDMMAA},
        {"sequencialRemessa", 101, 107, F::N},
        {"brancos2", 108, 129, F::Fixo},
        {"convenio", 130, 136, F::N},
        {"brancos3", 137, 394, F::Fixo},
        {"sequencial", 395, 400, F::Fixo, "000001"},
    });
    return l;
}

// The names are the keys used by the Registro chain in GeraRemessaBrasil, so a rename has to be
// made on both sides. Moving one boundary means moving its neighbour too: valor ends at 139 and
// banco starts at 140. The company's tipoInscricao is fixed at 02, the code a payer gets when not
// marked as F.
const Leiaute& titulo()
{
    static const Leiaute l("Brasil 400 título", {
        {"tipo", 1, 1, F::Fixo, "7"},
        {"tipoInscricao", 2, 3, F::Fixo, "02"},
        {"cnpj", 4, 17, F::Z},
        {"agencia", 18, 21, F::N},
        {"digAgencia", 22, 22, F::A},
        {"conta", 23, 30, F::N},
        {"digConta", 31, 31, F::A},
        {"convenio", 32, 38, F::N},
        {"controleParticipante", 39, 63, F::A},
        {"nossoNumero", 64, 80, F::N},
        {"numeroPrestacao", 81, 82, F::Fixo, "00"},
        {"grupoValor", 83, 84, F::Fixo, "00"},
        {"brancos1", 85, 87, F::Fixo},
        {"mensagemSacador", 88, 88, F::Fixo},
        {"prefixo", 89, 91, F::A},
        {"variacao", 92, 94, F::N},
        {"contaCaucao", 95, 95, F::Zeros},
        {"bordero", 96, 101, F::Zeros},
        {"tipoCobranca", 102, 106, F::A},
        {"carteira", 107, 108, F::N},
        {"comando", 109, 110, F::Fixo, "01"},
        {"numeroDocumento", 111, 120, F::A},
        {"vencimento", 121, 126, F::DDMMAA},
        {"valor", 127, 139, F::V},
        {"banco", 140, 142, F::Fixo, "001"},
        {"agenciaCobradora", 143, 146, F::Zeros},
        {"digAgenciaCobradora", 147, 147, F::Zeros},
        {"especie", 148, 149, F::N},
        {"aceite", 150, 150, F::Fixo, "N"},
        {"emissao", 151, 156, F::DDMMAA},
        {"instrucao1", 157, 158, F::A},
        {"instrucao2", 159, 160, F::Fixo, "00"},
        {"jurosDia", 161, 173, F::V},
        {"dataDesconto", 174, 179, F::Zeros},
        {"desconto", 180, 192, F::Zeros},
        {"iof", 193, 205, F::Zeros},
        {"abatimento", 206, 218, F::Zeros},
        {"tipoInscricaoSacado", 219, 220, F::A},
        {"inscricaoSacado", 221, 234, F::Z},
        {"nome", 235, 271, F::AM},
        {"brancos2", 272, 274, F::Fixo},
        {"endereco", 275, 314, F::AM},
        {"bairro", 315, 326, F::AM},
        {"cep", 327, 334, F::Z},
        {"cidade", 335, 349, F::AM},
        {"uf", 350, 351, F::A},
        {"observacao", 352, 391, F::AM},
        {"diasProtesto", 392, 393, F::N},
        {"branco", 394, 394, F::Fixo},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

const Leiaute& trailer()
{
    static const Leiaute l("Brasil 400 trailer", {
        {"tipo", 1, 1, F::Fixo, "9"},
        {"brancos", 2, 394, F::Fixo},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

const Leiaute& debitoA()
{
    static const Leiaute l("Débito automático A", {
        {"codigo", 1, 1, F::Fixo, "A"},
        {"remessa", 2, 2, F::Fixo, "1"},
        {"convenio", 3, 22, F::A},
        {"empresa", 23, 42, F::AM},
        {"banco", 43, 65, F::Fixo, "001BANCO DO BRASIL     "},
        {"data", 66, 73, F::AAAAMMDD},
        {"nsa", 74, 79, F::Zeros},
        {"versao", 80, 81, F::Fixo, "04"},
        {"servico", 82, 98, F::Fixo, "DEBITO AUTOMATICO"},
        {"brancos", 99, 150, F::Fixo},
    });
    return l;
}

const Leiaute& debitoE()
{
    static const Leiaute l("Débito automático E", {
        {"codigo", 1, 1, F::Fixo, "E"},
        {"identificacaoCliente", 2, 26, F::AM},
        {"agencia", 27, 30, F::A},
        {"identificacaoBanco", 31, 44, F::A},
        {"vencimento", 45, 52, F::AAAAMMDD},
        {"valor", 53, 67, F::V},
        {"moeda", 68, 69, F::Fixo, "03"},
        {"usoEmpresa", 70, 118, F::Fixo},
        {"usoEmpresa2", 119, 128, F::Fixo},
        {"tipoIdentificacao", 129, 129, F::Fixo, "X"},
        {"reservado", 130, 149, F::Fixo},
        {"movimento", 150, 150, F::Fixo, "0"},
    });
    return l;
}

// The total takes 17 positions where valor in record E takes 15, so the sum can be two digits
// longer than a single amount.
const Leiaute& debitoZ()
{
    static const Leiaute l("Débito automático Z", {
        {"codigo", 1, 1, F::Fixo, "Z"},
        {"registros", 2, 7, F::N},
        {"total", 8, 24, F::V},
        {"brancos", 25, 150, F::Fixo},
    });
    return l;
}

// Each result is exactly three characters, trailing blank included, to fill prefixo at 89 to 91. A
// carteira not named here gets "AI ".
QString prefixoCarteira(int64_t carteira)
{
    if (carteira == 31 || carteira == 51) return QStringLiteral("SD ");
    if (carteira == 12) return QStringLiteral("AIU");
    return QStringLiteral("AI ");
}

} // namespace

// Needs no prior numbering: a title without an our-number is sent with zeros. An empty or fully
// filtered batch still gives a file of two records, header and trailer, with the trailer numbered
// 2.
Remessa GeraRemessaBrasil(const ParametrosBrasil& p, std::span<const TituloLote> titulos, const QDate& hoje)
{
    Remessa r;
    LinhasArquivo arq;
    // Counts 402 bytes a title, two more than the 400 positions, and 1000 for header and trailer.
    // Skipped titles are counted as well, so the estimate errs on the large side.
    arq.reserva(qsizetype(titulos.size()) * 402 + 1000);
    arq.adiciona(Registro(header())
                     .numero("agencia", p.agencia)
                     .texto("digAgencia", p.digAgencia)
                     .numero("conta", p.cc)
                     .texto("digConta", p.digCc)
                     .texto("empresa", p.empresa)
                     .data("data", hoje)
                     .numero("sequencialRemessa", std::max<int64_t>(p.numRemessa, 1))
                     .numero("convenio", p.convenio)
                     .linha());
    // The header has already used number 1. With three titles sent, they get 2, 3 and 4 and the
    // trailer gets 5.
    int seq = 1;
    for (const TituloLote& t : titulos) {
        // The test comes before the counter, the count and the total are touched, so a skipped
        // title leaves no gap in the numbering and no amount in the sum.
        if (p.naoEnviados.pula(t)) continue;
        Comum::comTitulo(t, [&] {
            const EnderecoSacado& e = t.endereco;
            QString endereco = e.endereco;
            // The test asks whether a number is present, not whether it is above zero. "Rua A"
            // with number 12 and complement "ap 3" becomes "Rua A 12 ap 3", which has 40 positions
            // to fit in.
            if (e.numeroRua) endereco += QLatin1Char(' ') + QString::number(*e.numeroRua);
            if (!e.complemento.trimmed().isEmpty()) endereco += QLatin1Char(' ') + e.complemento.trimmed();
            // The account's our-number; zeros when it has none, and the bank numbers the title.
            const QString nossoNumero = SoNumeros(t.nossoNumero);
            // The duplicata goes out twice, in 25 positions at 39 and in 10 at 111, so the second
            // is the tighter limit. Protest takes two fields that must agree: instrucao1 is 06
            // only when diasProtesto is above zero, and the days follow at 392. The daily interest
            // is already in centavos, hence centavos() and not valor(). A pessoa that does not
            // start with a capital F, an empty one included, is sent as 02.
            arq.adiciona(Registro(titulo())
                             .texto("cnpj", p.cgcCpf)
                             .numero("agencia", p.agencia)
                             .texto("digAgencia", p.digAgencia)
                             .numero("conta", p.cc)
                             .texto("digConta", p.digCc)
                             .numero("convenio", p.convenio)
                             .texto("controleParticipante", t.duplicata)
                             .numero("nossoNumero", nossoNumero.isEmpty() ? 0 : Comum::inteiroDe(nossoNumero, QStringLiteral("Nosso número")))
                             .texto("prefixo", prefixoCarteira(p.carteira))
                             .numero("variacao", p.variaCarteira)
                             .texto("tipoCobranca", p.tipoCobranca)
                             .numero("carteira", p.carteira)
                             .texto("numeroDocumento", t.duplicata)
                             .data("vencimento", t.dtVencimento)
                             .valor("valor", t.valor)
                             .numero("especie", p.especie)
                             .data("emissao", t.dtEmissao)
                             .texto("instrucao1", p.diasProtesto > 0 ? QStringLiteral("06") : QStringLiteral("00"))
                             .centavos("jurosDia", p.taxaJuros.centavosDe(t.valor))
                             .texto("tipoInscricaoSacado", t.pessoa.startsWith(QLatin1Char('F')) ? QStringLiteral("01") : QStringLiteral("02"))
                             .texto("inscricaoSacado", t.cgcCpf.trimmed())
                             .texto("nome", t.nome)
                             .texto("endereco", endereco)
                             .texto("bairro", e.bairro)
                             .texto("cep", e.cep)
                             .texto("cidade", e.cidade)
                             .texto("uf", e.estado)
                             .texto("observacao", t.instrucao[0])
                             .numero("diasProtesto", p.diasProtesto)
                             .numero("sequencial", ++seq)
                             .linha());
        });
        ++r.titulos;
        r.total += t.valor;
    }
    arq.adiciona(Registro(trailer()).numero("sequencial", ++seq).linha());
    r.registros = arq.quantidade();
    // Applies the same minimum of 1 as the header, so the next number follows the one written: a
    // stored 0 goes out as 1 and returns 2.
    r.proximaRemessa = std::max<int64_t>(p.numRemessa, 1) + 1;
    r.arquivos.push_back({QStringLiteral("CBR641.TXT"), arq.bytes()});
    return r;
}

// Leaves proximaRemessa and proximoNossoNumero unset, as this file takes no number from either
// sequence: nsa is a zeros field and record E carries no our-number from the title. The caller
// should not store them after this call.
Remessa GeraDebitoAutomaticoBrasil(const ParametrosBrasil& p, std::span<const TituloLote> titulos, const QDate& hoje)
{
    Remessa r;
    LinhasArquivo arq;
    arq.reserva(qsizetype(titulos.size()) * 152 + 500);
    arq.adiciona(Registro(debitoA()).texto("convenio", p.debConvenio).texto("empresa", p.debEmpresa).data("data", hoje).linha());
    for (const TituloLote& t : titulos) {
        if (p.naoEnviados.pula(t)) continue;
        Comum::comTitulo(t, [&] {
            // The payer's name for the debit is used when there is one, otherwise the title's own
            // name.
            arq.adiciona(Registro(debitoE())
                             .texto("identificacaoCliente", t.debNomeCliente.isEmpty() ? t.nome : t.debNomeCliente)
                             .texto("agencia", t.debAgencia)
                             .texto("identificacaoBanco", t.debIdentificacao)
                             .data("vencimento", t.dtVencimento)
                             .valor("valor", t.valor)
                             .linha());
        });
        ++r.titulos;
        // Sums the same t.valor that record E carries, over the same titles, so the trailer's
        // total matches the records above it.
        r.total += t.valor;
    }
    arq.adiciona(Registro(debitoZ()).numero("registros", 1 + r.titulos).valor("total", r.total).linha());
    r.registros = arq.quantidade();
    r.arquivos.push_back({QStringLiteral("DEBITO.TXT"), arq.bytes()});
    return r;
}

} // namespace Cobranca
