/*
 * Builds in memory the payer and title files for Santander. A first pass checks the payers and
 * writes their records; a second one numbers the titles that need it and writes theirs, over the
 * same list of indexes, so the lines of the two files correspond one to one. Each title record
 * repeats the payer's data, and ends with a part joined by hand after the fixed positions. The
 * advanced counter and the numbers given out return in the Remessa; an exception on the way
 * returns nothing.
 */
#include "finance/cobranca/ArquivosSantander.h"

#include "finance/cobranca/CalculoBoleto.h"
#include "finance/cobranca/Comum.h"

namespace Cobranca {

namespace {

using F = Formato;

// The eight payer fields have the same names, order and widths as the block at 2529 to 2687 of
// titulo(). Change both together to keep the payer's data equal in the two files.
const Leiaute& sacado()
{
    static const Leiaute l("Santander sacados", {
        {"cgcCpf", 1, 14, F::A},
        {"codigo", 15, 39, F::A},
        {"nome", 40, 79, F::A},
        {"rua", 80, 119, F::A},
        {"bairro", 120, 134, F::A},
        {"cidade", 135, 149, F::A},
        {"uf", 150, 151, F::Bruto},
        {"cep", 152, 159, F::A0},
        {"brancos", 160, 161, F::Fixo},
    });
    return l;
}

// The record up to position 2687; the wallet (as stored) and the day after the due date follow.
const Leiaute& titulo()
{
    // Positions are 1-based, inclusive and without gaps. The fields with a fixed text or zeros are
    // filled by the layout itself, so the generator sets only the remaining names.
    static const Leiaute l("Santander títulos", {
        {"tipo", 1, 4, F::Fixo, "0002"},
        {"duplicata", 5, 20, F::A},
        {"nossoNumero", 21, 32, F::N},
        {"digNossoNumero", 33, 33, F::A},
        {"processamento", 34, 43, F::DD_MM_AAAA},
        {"vencimento", 44, 53, F::DD_MM_AAAA},
        {"valor", 54, 66, F::V},
        {"zeros1", 67, 70, F::Zeros},
        {"dataDesconto", 71, 80, F::Fixo, "00/00/0000"},
        {"zeros2", 81, 93, F::Zeros},
        {"zeros3", 94, 96, F::Zeros},
        {"tipoJuros", 97, 97, F::Bruto},
        {"juros", 98, 101, F::N},
        {"constante", 102, 105, F::Fixo, "0002"},
        {"zeros4", 106, 109, F::Zeros},
        {"zeros5", 110, 112, F::Zeros},
        {"protesta", 113, 113, F::A},
        {"diasProtesto", 114, 117, F::N},
        {"zeros6", 118, 130, F::Zeros},
        {"tipoMulta", 131, 131, F::Fixo, "2"},
        {"dataMulta", 132, 141, F::DD_MM_AAAA},
        {"multa", 142, 154, F::A},
        {"instrucao1", 155, 194, F::A},
        {"instrucao2", 195, 234, F::A},
        {"instrucao3", 235, 274, F::A},
        {"brancos1", 275, 2474, F::Fixo},
        {"brancos2", 2475, 2514, F::Fixo},
        {"zeros7", 2515, 2528, F::Zeros},
        {"cgcCpf", 2529, 2542, F::A},
        {"codigo", 2543, 2567, F::A},
        {"nome", 2568, 2607, F::A},
        {"rua", 2608, 2647, F::A},
        {"bairro", 2648, 2662, F::A},
        {"cidade", 2663, 2677, F::A},
        {"uf", 2678, 2679, F::Bruto},
        {"cep", 2680, 2687, F::A0},
    });
    return l;
}

} // namespace

// The processing date comes in as a parameter and no clock is read, so the same input gives the
// same bytes.
Remessa GeraArquivosSantander(const ParametrosSantander& p, std::span<const TituloLote> titulos, const QDate& dataServidor)
{
    const std::vector<size_t> percurso = Comum::percursoPorCodigo(titulos, p.codigoInicial, p.codigoFinal, p.naoEnviados);
    Remessa r;
    LinhasArquivo sacados;
    for (size_t i : percurso) {
        const TituloLote& t = titulos[i];
        Comum::verificaSacado(t);
        Comum::comTitulo(t, [&] {
            sacados.adiciona(MaiusculasSemAcento(Registro(sacado())
                                             .texto("cgcCpf", t.cgcCpf)
                                             .texto("codigo", CalculoBoleto::StrZero(t.codigo, 6))
                                             .texto("nome", t.nome)
                                             .texto("rua", Comum::ruaComNumero(t.endereco))
                                             .texto("bairro", t.endereco.bairro)
                                             .texto("cidade", t.endereco.cidade)
                                             .texto("uf", t.endereco.estado)
                                             .texto("cep", t.endereco.cep.left(8))
                                             .linha()));
        });
    }
    r.arquivos.push_back({QStringLiteral("sacados.txt"), sacados.bytes()});

    LinhasArquivo arq;
    // Room for the 2687 fixed positions, the 10 of the date, the CR LF and 21 for the wallet. It
    // only saves reallocations: a longer wallet still fits, because the buffer grows.
    arq.reserva(qsizetype(percurso.size()) * 2720);
    int64_t contador = p.nossoNum;
    for (size_t i : percurso) {
        const TituloLote& t = titulos[i];
        Comum::comTitulo(t, [&] {
            const int64_t nn = Comum::valorNossoNumero(t.nossoNumero, contador);
            // A fine of 2 per cent gives 200, padded to "000000000200" and written below as
            // "0000000002,00", which fills the 13 positions of the field exactly.
            const int64_t multa = t.taxaMulta.centavosDe(Currency(1), 1);   // the rate times 100
            const QString multa12 = QString::number(multa).rightJustified(12, QLatin1Char('0'));
            // The padding does not cut, so a longer text means the rate is too big. Without this
            // test, left(10) and right(2) would silently drop the digits between them.
            if (multa12.size() > 12) throw ErroLeiaute("Taxa de multa acima do limite do arquivo.");
            // The interest is also the rate times 100, so 2.5 per cent is passed as 250. The
            // protest flag and the days come from the same parameter. The wallet and the day after
            // the due date follow position 2687 with no fixed width: a longer wallet pushes the
            // date to the right. The day is added on the calendar, so 31/12/2024 gives 01/01/2025.
            const QString linha = Registro(titulo())
                                      .texto("duplicata", t.duplicata)
                                      .numero("nossoNumero", nn)
                                      .texto("digNossoNumero", CalculoBoleto::DigitoNossoNumeroSantander(nn))
                                      .data("processamento", dataServidor)
                                      .data("vencimento", t.dtVencimento)
                                      .valor("valor", t.valor)
                                      .texto("tipoJuros", p.tipoJuros)
                                      .numero("juros", p.juros.centavosDe(Currency(1), 1))
                                      .texto("protesta", p.protesto > 0 ? QStringLiteral("1") : QStringLiteral("0"))
                                      .numero("diasProtesto", p.protesto)
                                      .data("dataMulta", t.dtVencimento)
                                      .texto("multa", multa12.left(10) + QLatin1Char(',') + multa12.right(2))
                                      .texto("instrucao1", t.instrucao[0])
                                      .texto("instrucao2", t.instrucao[1])
                                      .texto("instrucao3", t.instrucao[2])
                                      .texto("cgcCpf", t.cgcCpf)
                                      .texto("codigo", CalculoBoleto::StrZero(t.codigo, 6))
                                      .texto("nome", t.nome)
                                      .texto("rua", Comum::ruaComNumero(t.endereco))
                                      .texto("bairro", t.endereco.bairro)
                                      .texto("cidade", t.endereco.cidade)
                                      .texto("uf", t.endereco.estado)
                                      .texto("cep", t.endereco.cep.left(8))
                                      .linha()
                                  + SemControles(p.carteira) + t.dtVencimento.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
            arq.adiciona(MaiusculasSemAcento(linha));
            // Only titles with a blank number are reported and advance the counter. The text to
            // store has ten digits, although the field in the file has twelve positions.
            if (t.nossoNumero.trimmed().isEmpty()) {
                r.nossosNumeros.push_back({t.idConta, QString::number(nn).rightJustified(10, QLatin1Char('0'))});
                contador = nn + 1;
            }
        });
        ++r.titulos;
        r.total += t.valor;
    }
    r.arquivos.push_back({QStringLiteral("titulos.txt"), arq.bytes()});
    // One line is written per title, so this equals `titulos`; the lines of the payer file are not
    // counted.
    r.registros = arq.quantidade();
    // With no number given out this is the starting value, so it can be stored in either case.
    r.proximoNossoNumero = contador;
    return r;
}

} // namespace Cobranca
