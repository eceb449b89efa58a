/*
 * Builds the Unicred 400-column file in memory and converts between the stored form of an
 * our-number and its parts. GeraRemessaUnicred writes a header, a title and a message record for
 * every title in the span, and a trailer, with one sequence number running through them. A stored
 * our-number joins prefix, sequential number and check digit; LeNossoNumeroUnicred takes it apart
 * and NossoNumeroUnicredArmazenado puts it together, so the two must agree on the widths 8, 9 and
 * 1. The file itself carries just the sequential number and the digit.
 */
#include "finance/cobranca/RemessaUnicred.h"

#include "finance/cobranca/CalculoBoleto.h"
#include "finance/cobranca/Comum.h"

namespace Cobranca {

namespace {

using F = Formato;

// Fields cover 1 to 400 without gaps, both ends included, and the padded fixed texts match their
// widths, so their trailing spaces count. GeraRemessaUnicred fills the remaining fields by these
// names, which must stay the same on both sides.
const Leiaute& header()
{
    static const Leiaute l("Unicred 400 header", {
        {"identificacao", 1, 26, F::Fixo, "01REMESSA01COBRANCA       "},
        {"beneficiario", 27, 46, F::A},
        {"nome", 47, 76, F::AM},
        {"banco", 77, 79, F::Fixo, "136"},
        {"nomeBanco", 80, 94, F::Fixo, "UNICRED        "},
        {"data", 95, 100, F::DDMMAA},
        {"brancos1", 101, 107, F::Fixo},
        {"zeros", 108, 110, F::Zeros},
        {"sequenciaArquivo", 111, 117, F::N},
        {"brancos2", 118, 394, F::Fixo},
        {"sequencial", 395, 400, F::Fixo, "000001"},
    });
    return l;
}

// The our-number sits far down the record, at 193 to 202 with its digit at 203. Columns 63 to 92,
// after the company's own field, hold only the bank code, zeros and blanks.
const Leiaute& titulo()
{
    static const Leiaute l("Unicred 400 título", {
        {"tipo", 1, 1, F::Fixo, "1"},
        {"agencia", 2, 7, F::N},
        {"conta", 8, 20, F::N},
        {"zero", 21, 21, F::Zeros},
        {"carteira", 22, 24, F::Fixo, "021"},
        {"zeros1", 25, 37, F::Zeros},
        {"usoEmpresa", 38, 62, F::A},
        {"banco", 63, 65, F::Fixo, "136"},
        {"zeros2", 66, 67, F::Zeros},
        {"brancos1", 68, 92, F::Fixo},
        {"filler", 93, 93, F::Zeros},
        {"codigoMulta", 94, 94, F::Fixo, "2"},
        {"multa", 95, 104, F::V},
        {"tipoValorMora", 105, 105, F::Fixo, "3"},
        {"filler2", 106, 106, F::Zeros},
        {"brancos2", 107, 108, F::Fixo},
        {"ocorrencia", 109, 110, F::Fixo, "01"},
        {"numeroDocumento", 111, 120, F::A},
        {"vencimento", 121, 126, F::DDMMAA},
        {"valor", 127, 139, F::V},
        {"zeros3", 140, 149, F::Zeros},
        {"zero4", 150, 150, F::Zeros},
        {"dataEmissao", 151, 156, F::DDMMAA},
        {"zeros5", 157, 160, F::Zeros},
        {"jurosDia", 161, 173, F::V},
        {"zeros6", 174, 179, F::Zeros},
        {"zeros7", 180, 192, F::Zeros},
        {"nossoNumero", 193, 202, F::N},
        {"digNossoNumero", 203, 203, F::A},
        {"zeros8", 204, 205, F::Zeros},
        {"zeros9", 206, 218, F::Zeros},
        {"tipoInscricaoSacado", 219, 220, F::A},
        {"inscricaoSacado", 221, 234, F::N},
        {"nome", 235, 274, F::AM},
        {"endereco", 275, 314, F::AM},
        {"bairro", 315, 326, F::AM},
        {"cep", 327, 334, F::A},
        {"cidade", 335, 354, F::AM},
        {"uf", 355, 356, F::A},
        {"brancos3", 357, 394, F::Fixo},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

const Leiaute& mensagem()
{
    static const Leiaute l("Unicred 400 mensagem", {
        {"tipo", 1, 6, F::Fixo, "7   00"},
        {"mensagem1", 7, 86, F::A},
        {"brancos1", 87, 134, F::Fixo},
        {"linha2", 135, 136, F::Fixo, "00"},
        {"mensagem2", 137, 216, F::A},
        {"brancos2", 217, 264, F::Fixo},
        {"linha3", 265, 266, F::Fixo, "00"},
        {"mensagem3", 267, 346, F::A},
        {"brancos3", 347, 394, F::Fixo},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

const Leiaute& trailer()
{
    static const Leiaute l("Unicred 400 trailer", {
        {"tipo", 1, 1, F::Fixo, "9"},
        {"brancos", 2, 394, F::Fixo},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

// Gives exactly eight characters: a longer prefix loses its tail, a shorter one gets zeros in
// front, so 12 becomes 00000012 and an empty prefix eight zeros. The fixed width is what lets the
// stored number be cut apart by position.
QString prefixo8(const QString& p)
{
    return p.left(8).rightJustified(8, QLatin1Char('0'));
}

} // namespace

// The parts are padded before joining and only the zeros at the very front are dropped. Prefix 12
// and sequential 345 give 00000012, 000000345 and the digit, stored as 12000000345 plus the digit.
QString NossoNumeroUnicredArmazenado(const QString& prefixo, int64_t sequencial)
{
    return RetiraZerosEsquerda(prefixo8(prefixo) + CalculoBoleto::StrZero(sequencial, 9)
                               + CalculoBoleto::DigitoNossoNumeroUnicred(sequencial));
}

// Reverses the storing step: padding back to 18 characters restores the lost zeros, so the prefix
// is again the first eight and the sequential number the next nine. The example above yields
// 00000012 and 345. The last character, the check digit, is not returned, as it can be computed
// again from the sequential number.
NossoNumeroUnicred LeNossoNumeroUnicred(const QString& armazenado)
{
    const QString t = armazenado.trimmed().rightJustified(18, QLatin1Char('0'));
    return {t.left(8), Comum::inteiroDe(t.mid(8, 9), QStringLiteral("Nosso número"))};
}

Remessa GeraRemessaUnicred(const ParametrosUnicred& p, std::span<const TituloLote> titulos, const QDate& hoje)
{
    Remessa r;
    LinhasArquivo arq;
    arq.reserva(qsizetype(titulos.size()) * 804 + 1000);
    // The file sequence is cut to its first seven characters before conversion, to suit the seven
    // columns of its field: 12345678 would be sent as 1234567.
    arq.adiciona(Registro(header())
                     .texto("beneficiario", p.codBeneficiario)
                     .texto("nome", p.nome)
                     .data("data", hoje)
                     .numero("sequenciaArquivo", Comum::inteiroDe(p.sequenciaArquivo.left(7), QStringLiteral("UC_SEQUENCIA_ARQUIVO")))
                     .linha());
    int seq = 1;
    int64_t contador = p.nossoNum;
    for (const TituloLote& t : titulos) {
        Comum::comTitulo(t, [&] {
            const bool temNumero = !t.nossoNumero.trimmed().isEmpty();
            // Both branches give an eight-character prefix, but only a new number uses the
            // configured one; an existing number keeps the prefix it was stored with. New numbers
            // come from contador without a test for use elsewhere, so p.nossoNum must begin a free
            // range.
            const NossoNumeroUnicred nn = temNumero ? LeNossoNumeroUnicred(t.nossoNumero) : NossoNumeroUnicred{prefixo8(p.prefixo), contador};
            // The account id goes into the company's own field, while the duplicata serves as
            // document number. The fine is worked out on a value of 1 and not on the title, so it
            // is the same in each title record; the daily interest does depend on the title's
            // value.
            arq.adiciona(Registro(titulo())
                             .numero("agencia", p.agencia)
                             .numero("conta", p.conta)
                             .texto("usoEmpresa", QString::number(t.idConta))
                             .centavos("multa", p.multa.centavosDe(Currency(1), 1))
                             .texto("numeroDocumento", t.duplicata)
                             .data("vencimento", t.dtVencimento)
                             .valor("valor", t.valor)
                             .data("dataEmissao", hoje)
                             .centavos("jurosDia", p.taxaJuros.centavosDe(t.valor, 1))
                             .numero("nossoNumero", nn.sequencial)
                             .texto("digNossoNumero", CalculoBoleto::DigitoNossoNumeroUnicred(nn.sequencial))
                             .texto("tipoInscricaoSacado", t.pessoa.startsWith(QLatin1Char('F')) ? QStringLiteral("01") : QStringLiteral("02"))
                             .numero("inscricaoSacado", Comum::inteiroDe(t.cgcCpf, QStringLiteral("CPF/CNPJ")))
                             .texto("nome", t.nome)
                             .texto("endereco", t.endereco.endereco)
                             .texto("bairro", t.endereco.bairro)
                             .texto("cep", t.endereco.cep)
                             .texto("cidade", t.endereco.cidade)
                             .texto("uf", t.endereco.estado)
                             .numero("sequencial", ++seq)
                             .linha());
            // Belongs to the title record just written and has no field naming it, so nothing may
            // be added between the two.
            arq.adiciona(Registro(mensagem())
                             .texto("mensagem1", t.instrucao[0])
                             .texto("mensagem2", t.instrucao[1])
                             .texto("mensagem3", t.instrucao[2])
                             .numero("sequencial", ++seq)
                             .linha());
            // Reports the full stored form, prefix and digit included, which LeNossoNumeroUnicred
            // can read back later. It comes after both records, so an exception while building
            // them uses up no number.
            if (!temNumero) {
                r.nossosNumeros.push_back({t.idConta, NossoNumeroUnicredArmazenado(nn.prefixo, nn.sequencial)});
                contador = nn.sequencial + 1;
            }
        });
        ++r.titulos;
        r.total += t.valor;
    }
    // Two records a title plus header and trailer: four titles make the trailer number 10.
    arq.adiciona(Registro(trailer()).numero("sequencial", ++seq).linha());
    r.registros = arq.quantidade();
    // When no title needed a number this is still p.nossoNum; otherwise it is one above the last
    // number handed out.
    r.proximoNossoNumero = contador;
    r.arquivos.push_back({QStringLiteral("UNICRED.TXT"), arq.bytes()});
    return r;
}

} // namespace Cobranca
