/*
 * Builds the Itaú 400-column file in memory from a batch of titles and returns it with its totals.
 * Four layout tables give the columns of each record kind; GeraRemessaItau fills a Registro by
 * field name from one of them and appends the finished line to arq. Two counters run through the
 * work: seq numbers the records and contador hands out our-numbers. Both depend on call order, so
 * header, titles, optional message and trailer must be added in that sequence. Numbers given to
 * titles that had none come back in nossosNumeros, tied to the account by idConta.
 */
#include "finance/cobranca/RemessaItau.h"

#include "finance/cobranca/CalculoBoleto.h"
#include "finance/cobranca/Comum.h"

namespace Cobranca {

namespace {

using F = Formato;

// Columns are 1-based and inclusive, and the fields run on without gaps up to 400, so widening one
// means moving its neighbours. The names are the keys GeraRemessaItau passes to Registro; a rename
// has to be made in both places. Fixed texts fill their range exactly: the bank text has 18
// characters for columns 77 to 94.
const Leiaute& header()
{
    static const Leiaute l("Itaú 400 header", {
        {"identificacao", 1, 19, F::Fixo, "01REMESSA01COBRANCA"},
        {"brancos1", 20, 26, F::Fixo},
        {"agencia", 27, 30, F::N},
        {"zeros", 31, 32, F::Zeros},
        {"conta", 33, 37, F::N},
        {"digConta", 38, 38, F::Bruto},
        {"brancos2", 39, 46, F::Fixo},
        {"empresa", 47, 76, F::AM},
        {"banco", 77, 94, F::Fixo, "341BANCO ITAU SA  "},
        {"data", 95, 100, F::DDMMAA},
        {"brancos3", 101, 394, F::Fixo},
        {"sequencial", 395, 400, F::Fixo, "000001"},
    });
    return l;
}

// Fields with a fixed text, blanks or zeros are settled here and left alone by GeraRemessaItau;
// the others it sets for each title, so a new variable field also needs a call there.
const Leiaute& titulo()
{
    static const Leiaute l("Itaú 400 título", {
        {"tipo", 1, 1, F::Fixo, "1"},
        {"tipoInscricao", 2, 3, F::Fixo, "02"},
        {"cnpj", 4, 17, F::Z},
        {"agencia", 18, 21, F::N},
        {"zeros1", 22, 23, F::Zeros},
        {"conta", 24, 28, F::N},
        {"digConta", 29, 29, F::A},
        {"brancos1", 30, 33, F::Fixo},
        {"instrucaoAlegacao", 34, 37, F::Zeros},
        {"usoEmpresa", 38, 62, F::A},
        {"nossoNumero", 63, 70, F::N},
        {"quantidadeMoeda", 71, 83, F::Zeros},
        {"carteira", 84, 86, F::N},
        {"usoBanco", 87, 107, F::Fixo},
        {"codCarteira", 108, 108, F::Bruto},
        {"ocorrencia", 109, 110, F::Fixo, "01"},
        {"numeroDocumento", 111, 120, F::A},
        {"vencimento", 121, 126, F::DDMMAA},
        {"valor", 127, 139, F::V},
        {"banco", 140, 142, F::Fixo, "341"},
        {"agenciaCobradora", 143, 147, F::Zeros},
        {"especie", 148, 149, F::N},
        {"aceite", 150, 150, F::Fixo, "N"},
        {"emissao", 151, 156, F::DDMMAA},
        {"instrucao1", 157, 158, F::A},
        {"instrucao2", 159, 160, F::A},
        {"jurosDia", 161, 173, F::V},
        {"dataDesconto", 174, 179, F::Zeros},
        {"desconto", 180, 192, F::Zeros},
        {"iof", 193, 205, F::Zeros},
        {"abatimento", 206, 218, F::Zeros},
        {"tipoInscricaoSacado", 219, 220, F::A},
        {"inscricaoSacado", 221, 234, F::Z},
        {"nome", 235, 264, F::AM},
        {"brancos2", 265, 274, F::Fixo},
        {"logradouro", 275, 314, F::AM},
        {"bairro", 315, 326, F::AM},
        {"cep", 327, 334, F::Z},
        {"cidade", 335, 349, F::AM},
        {"uf", 350, 351, F::A},
        {"mensagem", 352, 381, F::AM},          // the payer/guarantor field carries the message
        {"brancos3", 382, 385, F::Fixo},
        {"dataMora", 386, 391, F::Zeros},       // interest from the due date
        {"diasProtesto", 392, 393, F::N},
        {"branco", 394, 394, F::Fixo},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

// One record holds three text lines, each behind its own two-digit line number. The first two have
// 128 columns and the third 127, because column 394 is a zero field.
const Leiaute& mensagem()
{
    static const Leiaute l("Itaú 400 mensagem", {
        {"tipo", 1, 4, F::Fixo, "7K2K"},
        {"linha1", 5, 6, F::Fixo, "01"},
        {"mensagem1", 7, 134, F::AM},
        {"linha2", 135, 136, F::Fixo, "02"},
        {"mensagem2", 137, 264, F::AM},
        {"linha3", 265, 266, F::Fixo, "03"},
        {"mensagem3", 267, 393, F::AM},
        {"zero", 394, 394, F::Zeros},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

const Leiaute& trailer()
{
    static const Leiaute l("Itaú 400 trailer", {
        {"tipo", 1, 1, F::Fixo, "9"},
        {"brancos", 2, 394, F::Fixo},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

} // namespace

Remessa GeraRemessaItau(const ParametrosItau& p, std::span<const TituloLote> titulos, const QDate& hoje,
                        const std::function<bool(const QString&)>& nossoNumeroEmUso)
{
    Remessa r;
    LinhasArquivo arq;
    arq.reserva(qsizetype(titulos.size()) * 402 + 1000);
    arq.adiciona(Registro(header())
                     .numero("agencia", p.agencia)
                     .numero("conta", p.cc)
                     .texto("digConta", p.digCc)
                     .texto("empresa", p.empresa)
                     .data("data", hoje)
                     .linha());
    // The header already carries 000001 as fixed text, so counting starts at 1 and the
    // pre-increment gives the first title record 2.
    int seq = 1;
    int64_t contador = p.nossoNum;
    for (const TituloLote& t : titulos) {
        // A title left out here uses up no record number and no our-number, and stays out of the
        // count and the total.
        if (p.naoEnviados.pula(t)) continue;
        Comum::comTitulo(t, [&] {
            const bool temNumero = !t.nossoNumero.trimmed().isEmpty();
            int64_t nn = 0;
            // An existing our-number is reused and leaves contador alone. Otherwise contador moves
            // past numbers already in use, tested in their 8-digit form; an empty callback means
            // no test at all. With contador at 100 and 100 and 101 taken, the title gets 102 and
            // the next search starts at 103.
            if (temNumero) {
                nn = Comum::inteiroDe(t.nossoNumero, QStringLiteral("Nosso número"));
            } else {
                while (nossoNumeroEmUso && nossoNumeroEmUso(CalculoBoleto::StrZero(contador, 8))) ++contador;
                nn = contador;
            }
            const EnderecoSacado& e = t.endereco;
            // Street, number and complement share one 40-column field in this layout. Without a
            // house number both separators remain, leaving two spaces before the complement.
            const QString logradouro = e.endereco + QLatin1Char(' ') + (e.numeroRua ? QString::number(*e.numeroRua) : QString())
                                       + QLatin1Char(' ') + e.complemento;
            // Protest days above zero give instruction 09, otherwise 10. The mensagem40 flag
            // drives both instruction 94 and the message text, so the two have to change together.
            // A payer whose pessoa starts with a capital F gets type 01; anything else, an empty
            // value included, gets 02.
            arq.adiciona(Registro(titulo())
                             .texto("cnpj", p.cgcCpf)
                             .numero("agencia", p.agencia)
                             .numero("conta", p.cc)
                             .texto("digConta", p.digCc)
                             .texto("usoEmpresa", t.duplicata)
                             .numero("nossoNumero", nn)
                             .numero("carteira", p.carteira)
                             .texto("codCarteira", p.codCarteira)
                             .texto("numeroDocumento", t.duplicata)
                             .data("vencimento", t.dtVencimento)
                             .valor("valor", t.valor)
                             .numero("especie", p.especie)
                             .data("emissao", t.dtEmissao)
                             .texto("instrucao1", p.diasProtesto > 0 ? QStringLiteral("09") : QStringLiteral("10"))
                             .texto("instrucao2", p.mensagem40 ? QStringLiteral("94") : QStringLiteral("00"))
                             .centavos("jurosDia", p.taxaJuros.centavosDe(t.valor))
                             .texto("tipoInscricaoSacado", t.pessoa.startsWith(QLatin1Char('F')) ? QStringLiteral("01") : QStringLiteral("02"))
                             .texto("inscricaoSacado", t.cgcCpf.trimmed())
                             .texto("nome", t.nome)
                             .texto("logradouro", logradouro)
                             .texto("bairro", e.bairro)
                             .texto("cep", e.cep)
                             .texto("cidade", e.cidade)
                             .texto("uf", e.estado)
                             .texto("mensagem", p.mensagem40 ? t.instrucao[0] : QString())
                             .numero("diasProtesto", p.diasProtesto)
                             .numero("sequencial", ++seq)
                             .linha());
            // Runs after the record is added, so an exception while building it neither reports
            // the number nor advances contador. The step to nn + 1 keeps the next title in this
            // batch from getting the same number, whatever the callback answers.
            if (!temNumero) {
                r.nossosNumeros.push_back({t.idConta, CalculoBoleto::StrZero(nn, 8)});
                contador = nn + 1;
            }
        });
        ++r.titulos;
        r.total += t.valor;
    }
    // The empty test must come before back(), which is undefined on an empty span. This record
    // follows the whole batch, not each title, and squeezes four instructions into three fields by
    // joining the last two with a space.
    if (p.mensagemAdic && !titulos.empty()) {
        const TituloLote& ultimo = titulos.back();
        arq.adiciona(Registro(mensagem())
                         .texto("mensagem1", ultimo.instrucao[0])
                         .texto("mensagem2", ultimo.instrucao[1])
                         .texto("mensagem3", ultimo.instrucao[2] + QLatin1Char(' ') + ultimo.instrucao[3])
                         .numero("sequencial", ++seq)
                         .linha());
    }
    // The trailer's number equals the count of records: three sent titles give 5, or 6 with the
    // message record.
    arq.adiciona(Registro(trailer()).numero("sequencial", ++seq).linha());
    r.registros = arq.quantidade();
    r.proximoNossoNumero = contador;
    r.arquivos.push_back({QStringLiteral("REMESSA.TXT"), arq.bytes()});
    return r;
}

} // namespace Cobranca
