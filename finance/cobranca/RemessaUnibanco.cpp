/*
 * Builds the Unibanco 400-column file in memory and returns it with its totals, its record count
 * and the next free our-number. GeraRemessaUnibanco writes one header, then a pair of records for
 * each title it sends, then a trailer, filling each from a layout table by field name. The counter
 * seq runs across all of them, while contador moves only when a title arrives without an
 * our-number. Record order matters, since the numbers are taken at the moment each line is built.
 */
#include "finance/cobranca/RemessaUnibanco.h"

#include "finance/cobranca/CalculoBoleto.h"
#include "finance/cobranca/Comum.h"

namespace Cobranca {

namespace {

using F = Formato;

// The ranges are 1-based, inclusive and join up from 1 to 400; a changed width shifts the columns
// after it. GeraRemessaUnibanco addresses the open fields by these names, so table and calls must
// agree. The table is a local static, built on the first call and shared by reference afterwards.
const Leiaute& header()
{
    static const Leiaute l("Unibanco 400 header", {
        {"identificacao", 1, 19, F::Fixo, "01REMESSA01COBRANCA"},
        {"servico", 20, 21, F::Fixo, "02"},
        {"brancos1", 22, 26, F::Fixo},
        {"agencia", 27, 30, F::N},
        {"conta", 31, 36, F::N},
        {"digConta", 37, 37, F::Bruto},
        {"zeros1", 38, 46, F::Zeros},
        {"empresa", 47, 76, F::AM},
        {"banco", 77, 87, F::Fixo, "409UNIBANCO"},
        {"brancos2", 88, 94, F::Fixo},
        {"data", 95, 100, F::DDMMAA},
        {"densidade", 101, 105, F::Fixo, "01600"},
        {"unidade", 106, 108, F::Fixo, "BPI"},
        {"zeros2", 109, 394, F::Zeros},
        {"sequencial", 395, 400, F::Fixo, "000001"},
    });
    return l;
}

// The our-number takes ten columns and its check digit a column of its own at 73, so the digit is
// set separately and is not part of nossoNumero. The address is split as well: 30 columns for
// street and number, 10 for the complement.
const Leiaute& titulo()
{
    static const Leiaute l("Unibanco 400 título", {
        {"tipo", 1, 1, F::Fixo, "1"},
        {"tipoInscricao", 2, 3, F::Fixo, "02"},
        {"cnpj", 4, 17, F::Z},
        {"agencia", 18, 21, F::N},
        {"conta", 22, 27, F::N},
        {"digConta", 28, 28, F::A},
        {"um", 29, 29, F::Fixo, "1"},
        {"zeros1", 30, 37, F::Zeros},
        {"usoEmpresa", 38, 62, F::A},
        {"nossoNumero", 63, 72, F::N},
        {"digNossoNumero", 73, 73, F::A},
        {"brancos1", 74, 103, F::Fixo},
        {"brancos2", 104, 107, F::Fixo},
        {"carteira", 108, 108, F::A},
        {"ocorrencia", 109, 110, F::Fixo, "01"},
        {"numeroDocumento", 111, 120, F::A},
        {"vencimento", 121, 126, F::DDMMAA},
        {"valor", 127, 139, F::V},
        {"banco", 140, 142, F::Fixo, "409"},
        {"zero", 143, 143, F::Zeros},
        {"agenciaCobradora", 144, 147, F::Zeros},
        {"especie", 148, 149, F::N},
        {"aceite", 150, 150, F::Fixo, "N"},
        {"emissao", 151, 156, F::DDMMAA},
        {"instrucao1", 157, 158, F::Fixo, "01"},
        {"instrucao2", 159, 160, F::A},
        {"jurosDia", 161, 173, F::V},
        {"dataDesconto", 174, 179, F::Zeros},
        {"desconto", 180, 192, F::Zeros},
        {"iof", 193, 205, F::Zeros},
        {"abatimento", 206, 218, F::Zeros},
        {"tipoInscricaoSacado", 219, 220, F::A},
        {"inscricaoSacado", 221, 234, F::Z},
        {"nome", 235, 264, F::AM},
        {"brancos3", 265, 274, F::Fixo},
        {"logradouro", 275, 304, F::AM},
        {"complemento", 305, 314, F::AM},
        {"bairro", 315, 326, F::AM},
        {"cep", 327, 334, F::Z},
        {"cidade", 335, 349, F::AM},
        {"uf", 350, 351, F::A},
        {"brancos4", 352, 381, F::Fixo},
        {"zeros2", 382, 391, F::Zeros},
        {"diasProtesto", 392, 393, F::N},
        {"zero2", 394, 394, F::Zeros},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

// Holds the four instructions of one title in 80 columns each, 13 to 332. It has no our-number or
// document number field, so only its place straight after the title record ties it to that title.
const Leiaute& instrucoes()
{
    static const Leiaute l("Unibanco 400 instruções", {
        {"tipo", 1, 1, F::Fixo, "2"},
        {"agencia", 2, 5, F::N},
        {"conta", 6, 11, F::N},
        {"digConta", 12, 12, F::Bruto},
        {"instrucao1", 13, 92, F::AM},
        {"instrucao2", 93, 172, F::AM},
        {"instrucao3", 173, 252, F::AM},
        {"instrucao4", 253, 332, F::AM},
        {"brancos", 333, 393, F::Fixo},
        {"zero", 394, 394, F::Zeros},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

// Unlike the blank filler before them, columns 392 to 394 are zeros, which is why the filler stops
// at 391.
const Leiaute& trailer()
{
    static const Leiaute l("Unibanco 400 trailer", {
        {"tipo", 1, 1, F::Fixo, "9"},
        {"brancos", 2, 391, F::Fixo},
        {"zeros", 392, 394, F::Zeros},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

} // namespace

Remessa GeraRemessaUnibanco(const ParametrosUnibanco& p, std::span<const TituloLote> titulos, const QDate& hoje)
{
    Remessa r;
    LinhasArquivo arq;
    // Each title needs two records, hence 804: twice 400 columns plus two spare characters a
    // record. The extra 1000 has room for header and trailer. It only sizes the buffer and does
    // not limit the number of titles.
    arq.reserva(qsizetype(titulos.size()) * 804 + 1000);
    arq.adiciona(Registro(header())
                     .numero("agencia", p.agencia)
                     .numero("conta", p.cc)
                     .texto("digConta", p.digCc)
                     .texto("empresa", p.empresa)
                     .data("data", hoje)
                     .linha());
    // Number 1 belongs to the header, where it is fixed text; the first title record therefore
    // gets 2 and its instruction record 3.
    int seq = 1;
    int64_t contador = p.nossoNum;
    for (const TituloLote& t : titulos) {
        if (p.naoEnviados.pula(t)) continue;
        Comum::comTitulo(t, [&] {
            const bool temNumero = !t.nossoNumero.trimmed().isEmpty();
            // A title's own number wins, and one made only of blanks counts as missing. The
            // counter's value is taken without testing whether an account already holds it, so
            // p.nossoNum has to start a free range. Starting at 500, titles with blank, 77 and
            // blank get 500, 77 and 501, and 502 is returned as the next number.
            const int64_t nn = temNumero ? Comum::inteiroDe(t.nossoNumero, QStringLiteral("Nosso número")) : contador;
            const EnderecoSacado& e = t.endereco;
            const QString logradouro = e.endereco + QLatin1Char(' ') + (e.numeroRua ? QString::number(*e.numeroRua) : QString());
            // The check digit is worked out from nn for old and new numbers alike, so it always
            // matches the number written beside it. Only the first character of carteira fits its
            // single column. Protest days above zero select instruction 06, otherwise 00, while
            // the day count itself goes to diasProtesto.
            arq.adiciona(Registro(titulo())
                             .texto("cnpj", p.cgcCpf)
                             .numero("agencia", p.agencia)
                             .numero("conta", p.cc)
                             .texto("digConta", p.digCc)
                             .texto("usoEmpresa", t.duplicata)
                             .numero("nossoNumero", nn)
                             .texto("digNossoNumero", CalculoBoleto::DigitoNossoNumeroUnibanco(nn))
                             .texto("carteira", p.carteira.left(1))
                             .texto("numeroDocumento", t.duplicata)
                             .data("vencimento", t.dtVencimento)
                             .valor("valor", t.valor)
                             .numero("especie", p.especie)
                             .data("emissao", t.dtEmissao)
                             .texto("instrucao2", p.diasProtesto > 0 ? QStringLiteral("06") : QStringLiteral("00"))
                             .centavos("jurosDia", p.taxaJuros.centavosDe(t.valor))
                             .texto("tipoInscricaoSacado", t.pessoa.startsWith(QLatin1Char('F')) ? QStringLiteral("01") : QStringLiteral("02"))
                             .texto("inscricaoSacado", t.cgcCpf.trimmed())
                             .texto("nome", t.nome)
                             .texto("logradouro", logradouro)
                             .texto("complemento", e.complemento)
                             .texto("bairro", e.bairro)
                             .texto("cep", e.cep)
                             .texto("cidade", e.cidade)
                             .texto("uf", e.estado)
                             .numero("diasProtesto", p.diasProtesto)
                             .numero("sequencial", ++seq)
                             .linha());
            // Must stay directly after the title record and inside the same call: a record between
            // the two would break the pair, and ++seq here has to follow the one above.
            arq.adiciona(Registro(instrucoes())
                             .numero("agencia", p.agencia)
                             .numero("conta", p.cc)
                             .texto("digConta", p.digCc)
                             .texto("instrucao1", t.instrucao[0])
                             .texto("instrucao2", t.instrucao[1])
                             .texto("instrucao3", t.instrucao[2])
                             .texto("instrucao4", t.instrucao[3])
                             .numero("sequencial", ++seq)
                             .linha());
            // The number is reported in eight digits without its check digit, for example 500 as
            // 00000500. Doing this after both records means an exception in either one leaves
            // contador and nossosNumeros as they were.
            if (!temNumero) {
                r.nossosNumeros.push_back({t.idConta, CalculoBoleto::StrZero(nn, 8)});
                contador = nn + 1;
            }
        });
        // These totals change only once the comTitulo call has returned, so an exception leaving
        // it does not count the title.
        ++r.titulos;
        r.total += t.valor;
    }
    // With n titles sent the trailer gets number 2n + 2: three titles end at 8. A batch with no
    // title to send still yields a header and a trailer numbered 2.
    arq.adiciona(Registro(trailer()).numero("sequencial", ++seq).linha());
    r.registros = arq.quantidade();
    r.proximoNossoNumero = contador;
    r.arquivos.push_back({QStringLiteral("REMESSA.TXT"), arq.bytes()});
    return r;
}

} // namespace Cobranca
