/*
 * Writes a Bradesco collection remittance of 400-position records: a header, then for each title
 * sent a title record and, if messages are on, a message record, and a trailer.
 * GeraRemessaBradesco gives our-numbers to the whole batch first, because the records and check
 * digits are made from them, and then walks the titles with one sequence counter shared by the
 * records. Registro fills layouts that are built once and addressed by field name. Nothing is
 * stored here: the numbers given, the next counter and the next remittance number go back in the
 * Remessa.
 */
#include "finance/cobranca/RemessaBradesco.h"

#include "finance/cobranca/CalculoBoleto.h"
#include "finance/cobranca/Comum.h"

namespace Cobranca {

namespace {

using F = Formato;

// Fields are given by first and last position, both included, and cover 1 to 400 without a gap, so
// changing one width means moving the fields after it. The sequence is fixed at 000001, which is
// why the title records start at 2.
const Leiaute& header()
{
    static const Leiaute l("Bradesco 400 header", {
        {"identificacao", 1, 19, F::Fixo, "01REMESSA01COBRANCA"},
        {"brancos1", 20, 26, F::Fixo},
        {"convenio", 27, 46, F::Z},
        {"empresa", 47, 76, F::AM},
        {"banco", 77, 79, F::Fixo, "237"},
        {"nomeBanco", 80, 87, F::Fixo, "BRADESCO"},
        {"brancos2", 88, 94, F::Fixo},
        {"data", 95, 100, F::DDMMAA},
        {"brancos3", 101, 108, F::Fixo},
        {"sistema", 109, 110, F::Fixo, "MX"},
        {"numRemessa", 111, 117, F::N},
        {"brancos4", 118, 394, F::Fixo},
        {"sequencial", 395, 400, F::Fixo, "000001"},
    });
    return l;
}

// Fields with a constant or zeros here are not set by the writer. dataDesconto takes a ready text
// and not a date, so that "000000" can stand for no discount.
const Leiaute& titulo()
{
    static const Leiaute l("Bradesco 400 título", {
        {"tipo", 1, 1, F::Fixo, "1"},
        {"agenciaDebito", 2, 6, F::Zeros},
        {"digAgenciaDebito", 7, 7, F::Zeros},
        {"razaoDebito", 8, 12, F::Zeros},
        {"contaDebito", 13, 19, F::Zeros},
        {"digContaDebito", 20, 20, F::Zeros},
        {"zero", 21, 21, F::Zeros},
        {"carteira", 22, 24, F::N},
        {"agencia", 25, 29, F::A},
        {"conta", 30, 36, F::A},
        {"digConta", 37, 37, F::A},
        {"controleParticipante", 38, 62, F::A},
        {"bancoDebito", 63, 65, F::Zeros},
        {"campoMulta", 66, 66, F::A},
        {"percMulta", 67, 70, F::N},
        {"nossoNumero", 71, 81, F::N},
        {"digNossoNumero", 82, 82, F::A},
        {"bonificacaoDia", 83, 92, F::V},
        {"emissao", 93, 93, F::A},
        {"debitoAutomatico", 94, 94, F::Fixo, "N"},
        {"operacaoBanco", 95, 104, F::Fixo},
        {"rateio", 105, 105, F::Fixo},
        {"avisoDebito", 106, 106, F::Fixo, "2"},
        {"brancos1", 107, 108, F::Fixo},
        {"ocorrencia", 109, 110, F::A},
        {"numeroDocumento", 111, 120, F::A},
        {"vencimento", 121, 126, F::DDMMAA},
        {"valor", 127, 139, F::V},
        {"bancoCobrador", 140, 142, F::Zeros},
        {"agenciaDepositaria", 143, 147, F::Zeros},
        {"especie", 148, 149, F::Fixo, "01"},
        {"aceite", 150, 150, F::Fixo, "N"},
        {"emissaoTitulo", 151, 156, F::DDMMAA},
        {"instrucao1", 157, 158, F::A},
        {"instrucao2", 159, 160, F::N},
        {"jurosDia", 161, 173, F::V},
        {"dataDesconto", 174, 179, F::Bruto},
        {"valorDesconto", 180, 192, F::V},
        {"valorIof", 193, 205, F::Zeros},
        {"abatimento", 206, 218, F::Zeros},
        {"inscricaoSacado", 219, 234, F::A0},
        {"nome", 235, 274, F::AM},
        {"endereco", 275, 314, F::AM},
        {"mensagem1", 315, 326, F::Fixo},
        {"cep", 327, 334, F::A0},
        {"mensagem2", 335, 394, F::A},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

// Four messages of 80 characters, then the wallet, account and our-number of the title record just
// before it, which tie the two records together.
const Leiaute& mensagem()
{
    static const Leiaute l("Bradesco 400 mensagem", {
        {"tipo", 1, 1, F::Fixo, "2"},
        {"mensagem1", 2, 81, F::AM},
        {"mensagem2", 82, 161, F::AM},
        {"mensagem3", 162, 241, F::AM},
        {"mensagem4", 242, 321, F::AM},
        {"data1", 322, 327, F::Zeros},
        {"desconto1", 328, 340, F::Zeros},
        {"data2", 341, 346, F::Zeros},
        {"desconto2", 347, 359, F::Zeros},
        {"brancos", 360, 366, F::Fixo},
        {"carteira", 367, 369, F::N},
        {"agencia", 370, 374, F::A},
        {"conta", 375, 381, F::A},
        {"digConta", 382, 382, F::A},
        {"nossoNumero", 383, 393, F::N},
        {"digNossoNumero", 394, 394, F::A},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

const Leiaute& trailer()
{
    static const Leiaute l("Bradesco 400 trailer", {
        {"tipo", 1, 1, F::Fixo, "9"},
        {"brancos", 2, 394, F::Fixo},
        {"sequencial", 395, 400, F::N},
    });
    return l;
}

// Empty parts bring no blank of their own, unlike Comum::ruaComNumero, which keeps both blanks.
QString enderecoCompleto(const EnderecoSacado& e)
{
    QString s;
    s.reserve(e.endereco.size() + e.complemento.size() + e.bairro.size() + 16);
    s += e.endereco;
    if (e.numeroRua) s += QLatin1Char(' ') + QString::number(*e.numeroRua);
    if (!e.complemento.isEmpty()) s += QLatin1Char(' ') + e.complemento;
    if (!e.bairro.isEmpty()) s += QLatin1Char(' ') + e.bairro;
    return s;
}

// Type and document fill the 16 positions of inscricaoSacado: 01, three zeros and an 11-digit CPF,
// or 02 and a 14-digit CNPJ. For type F, cpfResp is used before the payer's own document when it
// is filled. Any other type gives an empty text.
QString inscricao(const TituloLote& t)
{
    // The digits only: the register may hold the document with its punctuation.
    if (t.pessoa.startsWith(QLatin1Char('F'))) return QStringLiteral("01000") + SoNumeros(t.cpfResp.isEmpty() ? t.cgcCpf : t.cpfResp);
    if (t.pessoa.startsWith(QLatin1Char('J'))) return QStringLiteral("02") + SoNumeros(t.cgcCpf);
    return {};
}

} // namespace

// Day and month 0503 with sequence 7 give CB05037.REM, so two files of one day need different
// sequences to have different names. An empty sequence is accepted.
QString NomeArquivoBradesco(const QDate& hoje, const QString& sequencia)
{
    if (sequencia.size() > 2 || SoNumeros(sequencia) != sequencia)
        throw ErroLeiaute(QStringLiteral("A sequência do arquivo deve ter até 2 dígitos.").toStdString());
    return QStringLiteral("CB") + hoje.toString(QStringLiteral("ddMM")) + sequencia + QStringLiteral(".REM");
}

// Returns one number for each title, at the title's own index, and lists in atribuidos just those
// newly given. A number already stored is kept and does not move the counter: starting at 41 with
// three titles, the second already numbered, 41 and 42 are given and contador ends at 43.
std::vector<QString> AtribuiNossoNumeroBradesco(std::span<const TituloLote> titulos, int64_t& contador,
                                                std::vector<NossoNumeroAtribuido>& atribuidos)
{
    std::vector<QString> nossos(titulos.size());
    for (size_t i = 0; i < titulos.size(); ++i) {
        const TituloLote& t = titulos[i];
        if (!t.nossoNumero.trimmed().isEmpty()) {
            nossos[i] = t.nossoNumero;
            continue;
        }
        // StrZero keeps the last 11 digits, so without this test 100000000000 would silently
        // become eleven zeros.
        if (contador > 99999999999LL)
            throw ErroLeiaute(QStringLiteral("O nosso número %1 passa de 11 dígitos.").arg(contador).toStdString());
        nossos[i] = CalculoBoleto::StrZero(contador, 11);
        atribuidos.push_back({t.idConta, nossos[i]});
        ++contador;
    }
    return nossos;
}

Remessa GeraRemessaBradesco(const ParametrosBradesco& p, std::span<const TituloLote> lote, const OpcoesBradesco& o)
{
    Remessa r;
    const std::span<const TituloLote> titulos = lote;
    int64_t contador = p.nossoNum;
    const std::vector<QString> nossosNumeros = AtribuiNossoNumeroBradesco(titulos, contador, r.nossosNumeros);
    r.proximoNossoNumero = contador;

    LinhasArquivo arq;
    // Room for one record a title (402) or two (804), with 1000 more for header and trailer.
    arq.reserva(qsizetype(titulos.size()) * (p.mensagemAdic ? 804 : 402) + 1000);
    const QString ocorrencia = o.ocorrencia.isEmpty() ? QStringLiteral("01") : o.ocorrencia.left(2);

    arq.adiciona(Registro(header())
                     .texto("convenio", p.convenio)
                     .texto("empresa", p.empresa)
                     .data("data", o.hoje)
                     .numero("numRemessa", p.numRemessa)
                     .linha());
    // The header has used 1. Two titles with messages take 2 to 5 and the trailer 6.
    int seq = 1;
    for (size_t i = 0; i < titulos.size(); ++i) {
        const TituloLote& t = titulos[i];
        // Passed over before anything is written, so sequence, count and total take no notice of
        // the title, though it may have been given an our-number above.
        if (p.naoEnviados.pula(t)) continue;
        // An ErroLeiaute from either record comes out with the title named and ends the whole
        // generation; no partial file is returned.
        Comum::comTitulo(t, [&] {
            const int64_t nn = Comum::inteiroDe(nossosNumeros[i], QStringLiteral("Nosso número"));
            const QString dv = CalculoBoleto::DigitoNossoNumeroBradesco(p.carteira, nn);
            QDate fimDesconto;
            int64_t desconto = 0;
            // Two exclusive rules. Outside school mode the discount is taken from the title's
            // value and ends descAteNDias before the due date: due on the 20th with 5 days gives
            // the 15th. In school mode it runs to the due date, is not given to titles marked "S",
            // and type 1 does not depend on the title's value. With neither rule the date stays
            // invalid and is written as zeros.
            if (!p.escola && p.percDesconto.positiva()) {
                fimDesconto = t.dtVencimento.addDays(-p.descAteNDias);
                desconto = p.percDesconto.centavosDe(t.valor);
            } else if (p.escola && t.temDesconto != QLatin1String("S") && p.eeDesconto.positiva()) {
                fimDesconto = t.dtVencimento;
                if (p.eeTipoDesc == 1) desconto = p.eeDesconto.centavosDe(Currency(1), 1);
                else if (p.eeTipoDesc == 2) desconto = p.eeDesconto.centavosDe(t.valor);
            }
            Registro reg(titulo());
            reg.numero("carteira", p.carteira)
                .texto("agencia", p.agencia)
                .texto("conta", p.cc)
                .texto("digConta", p.digCc.left(1))
                .texto("controleParticipante", t.duplicata)
                .texto("campoMulta", p.multa.positiva() ? QStringLiteral("2") : QStringLiteral("0"))
                .numero("percMulta", p.multa.positiva() ? p.multa.centavosDe(Currency(1), 1) : 0)
                .numero("nossoNumero", nn)
                .texto("digNossoNumero", dv)
                .centavos("bonificacaoDia", p.antecipacao.positiva() ? p.antecipacao.centavosDe(t.valor) : 0)
                .texto("emissao", o.emissaoBanco ? QStringLiteral("1") : QStringLiteral("2"))
                .texto("ocorrencia", ocorrencia)
                .texto("numeroDocumento", t.duplicata)
                .data("vencimento", t.dtVencimento)
                .valor("valor", t.valor)
                .data("emissaoTitulo", t.dtEmissao)
                .texto("instrucao1", p.instrucao01.left(2))
                .numero("instrucao2", p.diasProtesto)
                .centavos("jurosDia", p.juros.centavosDe(t.valor))
                .texto("dataDesconto", fimDesconto.isValid() ? fimDesconto.toString(QStringLiteral("ddMMyy")) : QStringLiteral("000000"))
                .centavos("valorDesconto", desconto)
                .texto("inscricaoSacado", inscricao(t))
                .texto("nome", t.nome)
                .texto("endereco", enderecoCompleto(t.endereco))
                .texto("cep", t.endereco.cep.trimmed())
                .texto("mensagem2", t.instrucao60)
                .numero("sequencial", ++seq);
            arq.adiciona(reg.linha());
            // Repeats the nn and dv of the title record and takes the next sequence number, so it
            // must follow that record at once.
            if (p.mensagemAdic) {
                arq.adiciona(Registro(mensagem())
                                 .texto("mensagem1", t.instrucao[0])
                                 .texto("mensagem2", t.instrucao[1])
                                 .texto("mensagem3", t.instrucao[2])
                                 .texto("mensagem4", t.instrucao[3])
                                 .numero("carteira", p.carteira)
                                 .texto("agencia", p.agencia)
                                 .texto("conta", p.cc)
                                 .texto("digConta", p.digCc.left(1))
                                 .numero("nossoNumero", nn)
                                 .texto("digNossoNumero", dv)
                                 .numero("sequencial", ++seq)
                                 .linha());
            }
        });
        ++r.titulos;
        r.total += t.valor;
    }
    // Written even when no title was sent, then with sequence 2.
    arq.adiciona(Registro(trailer()).numero("sequencial", ++seq).linha());
    r.registros = arq.quantidade();
    r.proximaRemessa = p.numRemessa + 1;
    r.arquivos.push_back({NomeArquivoBradesco(o.hoje, o.sequencia), arq.bytes()});
    return r;
}

} // namespace Cobranca
