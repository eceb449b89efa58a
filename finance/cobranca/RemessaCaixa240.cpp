/*
 * Builds the Caixa CNAB 240 remittance in memory as one file with a single lot. The order is file
 * header, lot header, a segment P and a segment Q for each title sent, lot trailer and file
 * trailer. One counter numbers the segments, and both trailers derive their figures from it.
 * Titles without an our-number take one from a second counter during the same pass, and the
 * numbers given are returned with the next counter value, so the caller must store both for a
 * later file not to repeat them.
 */
#include "finance/cobranca/RemessaCaixa240.h"

#include "finance/cobranca/CalculoBoleto.h"
#include "finance/cobranca/Comum.h"

#include <QLocale>

#include <algorithm>

namespace Cobranca {

namespace {

using F = Formato;

// The control text joins three fields that segmento P lists separately: bank 104, lot 0000 and
// record type 0. Columns count from 1 with both ends included, and they join without gaps up to
// 240.
const Leiaute& headerArquivo()
{
    static const Leiaute l("Caixa 240 header de arquivo", {
        {"controle", 1, 8, F::Fixo, "10400000"},
        {"brancos1", 9, 17, F::Fixo},
        {"tipoInscricao", 18, 18, F::Fixo, "2"},
        {"cnpj", 19, 32, F::Z},
        {"zeros1", 33, 52, F::Zeros},
        {"agencia", 53, 57, F::N},
        {"digAgencia", 58, 58, F::A},
        {"beneficiario", 59, 64, F::Bruto},
        {"zeros2", 65, 71, F::Zeros},
        {"zero", 72, 72, F::Zeros},
        {"empresa", 73, 102, F::AM},
        {"banco", 103, 132, F::A},
        {"brancos2", 133, 142, F::Fixo},
        {"codigo", 143, 143, F::Fixo, "1"},
        {"data", 144, 151, F::DDMMAAAA},
        {"hora", 152, 157, F::HHMMSS},
        {"nsa", 158, 163, F::N},
        {"versao", 164, 166, F::Fixo, "050"},
        {"densidade", 167, 171, F::Zeros},
        {"brancos3", 172, 191, F::Fixo},
        {"situacao", 192, 211, F::A},
        {"brancos4", 212, 240, F::Fixo},
    });
    return l;
}

// The control text reads as bank 104, lot 0001, record type 1 and operation R. The lot is fixed at
// 0001 here, in both segments and in the lot trailer, so a second lot would need it changed in
// each of them. The cnpj has 15 positions here against 14 in the file header, which shifts the
// columns after it by one.
const Leiaute& headerLote()
{
    static const Leiaute l("Caixa 240 header de lote", {
        {"controle", 1, 9, F::Fixo, "10400011R"},
        {"servico", 10, 11, F::A},
        {"zeros1", 12, 13, F::Zeros},
        {"versao", 14, 16, F::Fixo, "030"},
        {"branco", 17, 17, F::Fixo},
        {"tipoInscricao", 18, 18, F::Fixo, "2"},
        {"cnpj", 19, 33, F::Z},
        {"beneficiario1", 34, 39, F::Bruto},
        {"zeros2", 40, 53, F::Zeros},
        {"agencia", 54, 58, F::N},
        {"digAgencia", 59, 59, F::A},
        {"beneficiario2", 60, 65, F::Bruto},
        {"zeros3", 66, 72, F::Zeros},
        {"zero", 73, 73, F::Zeros},
        {"empresa", 74, 103, F::AM},
        {"mensagem1", 104, 143, F::Fixo},
        {"mensagem2", 144, 183, F::Fixo},
        {"numRemessa", 184, 191, F::N},
        {"data", 192, 199, F::DDMMAAAA},
        {"zeros4", 200, 207, F::Zeros},
        {"brancos", 208, 240, F::Fixo},
    });
    return l;
}

// Modality and nossoNumero are side by side, 2 and 15 positions, and together form the 17-digit
// our-number. The sequencial has five digits, which is what limits the number of titles in a file.
const Leiaute& segmentoP()
{
    static const Leiaute l("Caixa 240 segmento P", {
        {"banco", 1, 3, F::Fixo, "104"},
        {"lote", 4, 7, F::Fixo, "0001"},
        {"registro", 8, 8, F::Fixo, "3"},
        {"sequencial", 9, 13, F::N},
        {"segmento", 14, 14, F::Fixo, "P"},
        {"branco1", 15, 15, F::Fixo},
        {"movimento", 16, 17, F::Fixo, "01"},
        {"agencia", 18, 22, F::N},
        {"digAgencia", 23, 23, F::A},
        {"beneficiario", 24, 29, F::Bruto},
        {"zeros1", 30, 37, F::Zeros},
        {"zeros2", 38, 40, F::Zeros},
        {"modalidade", 41, 42, F::N},
        {"nossoNumero", 43, 57, F::Z},
        {"carteira", 58, 58, F::Fixo, "1"},
        {"forma", 59, 59, F::Bruto},
        {"tipoDocumento", 60, 60, F::Fixo, "2"},
        {"emissao", 61, 61, F::N},
        {"postagem", 62, 62, F::Bruto},
        {"numeroDocumento", 63, 73, F::A},
        {"brancos2", 74, 77, F::Fixo},
        {"vencimento", 78, 85, F::DDMMAAAA},
        {"valor", 86, 100, F::V},
        {"agenciaCobradora", 101, 105, F::Zeros},
        {"digAgenciaCobradora", 106, 106, F::Zeros},
        {"especie", 107, 108, F::Bruto},
        {"aceite", 109, 109, F::Bruto},
        {"dataEmissao", 110, 117, F::DDMMAAAA},
        {"codigoJuros", 118, 118, F::A},
        {"dataJuros", 119, 126, F::Bruto},
        {"juros", 127, 141, F::V},
        {"codigoDesconto", 142, 142, F::Zeros},
        {"dataDesconto", 143, 150, F::Zeros},
        {"desconto", 151, 165, F::Zeros},
        {"iof", 166, 180, F::Zeros},
        {"abatimento", 181, 195, F::Zeros},
        {"usoEmpresa", 196, 220, F::A},
        {"codigoProtesto", 221, 221, F::A},
        {"diasProtesto", 222, 223, F::N},
        {"codigoBaixa", 224, 224, F::Bruto},
        {"diasBaixa", 225, 227, F::N},
        {"moeda", 228, 229, F::Fixo, "09"},
        {"zeros3", 230, 239, F::Zeros},
        {"branco3", 240, 240, F::Fixo},
    });
    return l;
}

// Carries the payer's data for the segment P just before it. It holds neither our-number nor
// document number, so only its place right after that segment links the two.
const Leiaute& segmentoQ()
{
    static const Leiaute l("Caixa 240 segmento Q", {
        {"banco", 1, 3, F::Fixo, "104"},
        {"lote", 4, 7, F::Fixo, "0001"},
        {"registro", 8, 8, F::Fixo, "3"},
        {"sequencial", 9, 13, F::N},
        {"segmento", 14, 14, F::Fixo, "Q"},
        {"branco1", 15, 15, F::Fixo},
        {"movimento", 16, 17, F::Fixo, "01"},
        {"tipoInscricao", 18, 18, F::A},
        {"inscricao", 19, 33, F::Z},
        {"nome", 34, 73, F::AM},
        {"endereco", 74, 113, F::AM},
        {"bairro", 114, 128, F::AM},
        {"cep", 129, 136, F::A},
        {"cidade", 137, 151, F::AM},
        {"uf", 152, 153, F::A},
        {"tipoSacador", 154, 154, F::Zeros},
        {"inscricaoSacador", 155, 169, F::Zeros},
        {"nomeSacador", 170, 209, F::Fixo},
        {"bancoCorrespondente", 210, 212, F::Fixo},
        {"nossoNumeroCorrespondente", 213, 232, F::Fixo},
        {"brancos", 233, 240, F::Fixo},
    });
    return l;
}

// The control text is bank 104, lot 0001 and record type 5.
const Leiaute& trailerLote()
{
    static const Leiaute l("Caixa 240 trailer de lote", {
        {"controle", 1, 8, F::Fixo, "10400015"},
        {"brancos1", 9, 17, F::Fixo},
        {"registros", 18, 23, F::N},
        {"titulos", 24, 29, F::N},
        {"total", 30, 46, F::V},
        {"zeros1", 47, 52, F::Zeros},
        {"zeros2", 53, 69, F::Zeros},
        {"zeros3", 70, 75, F::Zeros},
        {"zeros4", 76, 92, F::Zeros},
        {"brancos2", 93, 123, F::Fixo},
        {"brancos3", 124, 240, F::Fixo},
    });
    return l;
}

// The control text is bank 104, lot 9999 and record type 9. The lot count is fixed at 000001
// because GeraRemessaCaixa opens just one lot.
const Leiaute& trailerArquivo()
{
    static const Leiaute l("Caixa 240 trailer de arquivo", {
        {"controle", 1, 8, F::Fixo, "10499999"},
        {"brancos1", 9, 17, F::Fixo},
        {"lotes", 18, 23, F::Fixo, "000001"},
        {"registros", 24, 29, F::N},
        {"brancos2", 30, 35, F::Fixo},
        {"brancos3", 36, 240, F::Fixo},
    });
    return l;
}

} // namespace

// Checks the size of the batch and the agency before building any record. A failure later on
// leaves by exception, so no partial file and no list of assigned numbers is returned. With no
// title to send, the file still has its four header and trailer records.
Remessa GeraRemessaCaixa(const ParametrosCaixa240& p, std::span<const TituloLote> titulos, const QDate& dataServidor,
                         const QDateTime& agora)
{
    // The lot's records are numbered in five digits, two for each title: one file holds at most
    // 49.999 titles, said before anything is written.
    const auto enviados = std::count_if(titulos.begin(), titulos.end(), [&](const TituloLote& t) { return !p.naoEnviados.pula(t); });
    // The count uses the same filter as the loop below, so titles left out do not use up the
    // limit. With 49.999 titles the last segment Q is number 99998; one more title would end at
    // 100000, which needs a sixth digit.
    if (enviados > MaximoTitulosCaixa240)
        throw ErroLeiaute(QStringLiteral("A remessa da Caixa (CNAB 240) leva no máximo %1 títulos por arquivo e este lote tem %2: "
                                         "divida os títulos em mais de uma remessa.")
                              .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(MaximoTitulosCaixa240))
                              .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qlonglong(enviados)))
                              .toStdString());
    Remessa r;
    LinhasArquivo arq;
    // Each title takes two records of 240 positions, counted as 242 bytes each, hence 484. The
    // 1000 covers the four header and trailer records.
    arq.reserva(qsizetype(titulos.size()) * 484 + 1000);
    // Takes six characters starting at the sixth: "12345678901" gives "678901". A cedente of five
    // characters or fewer gives an empty text. The same value fills the beneficiary columns of
    // both headers and of segment P.
    const QString beneficiario = p.cedente.mid(5, 6);
    const QString empresa = p.razao;
    // The agency is a number of five digits: "1234" goes out as "01234".
    if (SoNumeros(p.agencia).isEmpty()) throw ErroLeiaute("A agência da Caixa (CE_AGENCIA) não está configurada.");
    const int64_t agencia = Comum::inteiroDe(SoNumeros(p.agencia), QStringLiteral("Agência"));
    const QString cnpj = SoNumeros(p.cnpj);
    // Date and time come from the single value agora, so the two headers cannot fall on different
    // days around midnight. Only tipoRemessa 2 marks the file as production; other values mark it
    // as a test.
    arq.adiciona(Registro(headerArquivo())
                     .texto("cnpj", cnpj)
                     .numero("agencia", agencia)
                     .texto("digAgencia", p.digAgencia)
                     .texto("beneficiario", beneficiario)
                     .texto("empresa", empresa)
                     .texto("banco", QStringLiteral("CAIXA ECONOMICA FEDERAL"))
                     .data("data", agora.date())
                     .hora("hora", agora.time())
                     .numero("nsa", p.numRemessa)
                     .texto("situacao", p.tipoRemessa == 2 ? QStringLiteral("REMESSA-PRODUCAO") : QStringLiteral("REMESSA-TESTE"))
                     .linha());
    arq.adiciona(Registro(headerLote())
                     .texto("servico", p.tipoServico)
                     .texto("cnpj", cnpj)
                     .texto("beneficiario1", beneficiario)
                     .numero("agencia", agencia)
                     .texto("digAgencia", p.digAgencia)
                     .texto("beneficiario2", beneficiario)
                     .texto("empresa", empresa)
                     .numero("numRemessa", p.numRemessa)
                     .data("data", agora.date())
                     .linha());
    // Counts segments, not titles, and starts at 0 because the two headers are not numbered in
    // this sequence.
    int seq = 0;
    // Works on a copy, since p is const; the advanced value goes back through proximoNossoNumero.
    int64_t contador = p.nossoNum;
    for (const TituloLote& t : titulos) {
        // Skipped titles take no our-number and no sequence number, and stay out of the count and
        // the total.
        if (p.naoEnviados.pula(t)) continue;
        Comum::comTitulo(t, [&] {
            // The title is numbered before its segment P is written, so the bank receives the
            // same our-number the account keeps.
            const bool novo = t.nossoNumero.trimmed().isEmpty();
            // A stored number is sent again as it is and leaves the counter alone. Starting from
            // 100 with three titles of which the second already has a number, the first gets 100,
            // the third gets 101, and 102 is returned as next.
            const QString nossoNumero = novo ? QString::number(contador) : t.nossoNumero;
            // The 17-digit our-number (two constants and the running number): 41-42 carry the
            // modality and 43-57 its running part, for a stored number and a new one alike.
            const QString nossoNumero17 = SoNumeros(nossoNumero).rightJustified(17, QLatin1Char('0'));
            // rightJustified pads but does not cut, so a longer number keeps its length and is
            // caught here. The test stands before the number is recorded, so a rejected title adds
            // nothing to nossosNumeros.
            if (nossoNumero17.size() > 17)
                throw ErroLeiaute(QStringLiteral("O nosso número %1 tem mais de 17 dígitos.").arg(nossoNumero).toStdString());
            // With counter 42 and modality 14, emissao 1 keeps "0000042" on the account while
            // segment P carries modality 11 and fifteen zeros. Other values of emissao keep
            // "14000000000000042", and segment P carries 14 followed by 000000000000042, so the
            // two agree digit for digit.
            if (novo) {
                // When the company prints, the account keeps the our-number the bank receives, so
                // that the bank's return finds it; when the bank prints, the counter's number.
                r.nossosNumeros.push_back({t.idConta, p.emissao == 1 ? nossoNumero.rightJustified(7, QLatin1Char('0'))
                                                                     : CalculoBoleto::StrZero(p.modalidade, 2) + nossoNumero17.mid(2)});
                ++contador;
            }
            // Held in whole centavos and tested once for each of the three interest fields, which
            // have to agree. Above zero they are code 1, the day after the due date and the
            // amount; at zero they are code 3, a date of zeros and no amount. A title due on 31
            // January gets interest from 0102 of that year, as addDays rolls over the month.
            const int64_t jurosDia = p.juros.centavosDe(t.valor);
            const EnderecoSacado& e = t.endereco;
            QString rua = e.endereco;
            if (e.numeroRua) rua += QLatin1Char(' ') + QString::number(*e.numeroRua);
            if (!e.complemento.isEmpty()) rua += QLatin1Char(' ') + e.complemento;
            // Segment P must be added before segment Q, as the increments of seq follow the order
            // of the lines. The first title gets 1 and 2, the second 3 and 4. Protest follows the
            // same pattern as interest: code 1 with the days when protesto is above zero,
            // otherwise code 3 with zero days.
            arq.adiciona(Registro(segmentoP())
                             .numero("sequencial", ++seq)
                             .numero("agencia", agencia)
                             .texto("digAgencia", p.digAgencia)
                             .texto("beneficiario", beneficiario)
                             .numero("modalidade", p.emissao == 1 ? 11 : p.modalidade)
                             .texto("nossoNumero", p.emissao == 1 ? QString(15, QLatin1Char('0')) : nossoNumero17.mid(2))
                             .texto("forma", p.forma)
                             .numero("emissao", p.emissao)
                             .texto("postagem", p.postagem)
                             .texto("numeroDocumento", t.duplicata)
                             .data("vencimento", t.dtVencimento)
                             .valor("valor", t.valor)
                             .texto("especie", p.especie)
                             .texto("aceite", p.aceite)
                             .data("dataEmissao", t.dtEmissao)
                             .texto("codigoJuros", jurosDia > 0 ? QStringLiteral("1") : QStringLiteral("3"))
                             .texto("dataJuros", jurosDia > 0 ? t.dtVencimento.addDays(1).toString(QStringLiteral("ddMMyyyy"))
                                                              : QStringLiteral("00000000"))
                             .centavos("juros", jurosDia > 0 ? jurosDia : 0)
                             .texto("usoEmpresa", t.duplicata)
                             .texto("codigoProtesto", p.protesto > 0 ? QStringLiteral("1") : QStringLiteral("3"))
                             .numero("diasProtesto", p.protesto > 0 ? p.protesto : 0)
                             .texto("codigoBaixa", p.codBaixa)
                             .numero("diasBaixa", p.diasBaixa)
                             .linha());
            // A pessoa that does not start with a capital F is sent as type 2, an empty one
            // included.
            arq.adiciona(Registro(segmentoQ())
                             .numero("sequencial", ++seq)
                             .texto("tipoInscricao", t.pessoa.startsWith(QLatin1Char('F')) ? QStringLiteral("1") : QStringLiteral("2"))
                             .texto("inscricao", t.cgcCpf.trimmed())
                             .texto("nome", t.nome)
                             .texto("endereco", rua)
                             .texto("bairro", t.bairro)
                             .texto("cep", t.cep)
                             .texto("cidade", t.cidade)
                             .texto("uf", t.estado)
                             .linha());
        });
        ++r.titulos;
        r.total += t.valor;
    }
    // The lot count adds the lot's own header and trailer to the segments, and half the segments
    // is the number of titles. Three titles give seq 6, so 8 records and 3 titles. A further
    // segment for a title would break this division, the reserved size and the limit on titles.
    arq.adiciona(Registro(trailerLote())
                     .numero("registros", seq + 2)
                     .numero("titulos", seq / 2)
                     .valor("total", r.total)
                     .linha());
    // Adds the four header and trailer records of file and lot: with seq 6 the file has 10
    // records, the same number of lines that arq holds.
    arq.adiciona(Registro(trailerArquivo()).numero("registros", seq + 4).linha());
    r.registros = arq.quantidade();
    r.proximoNossoNumero = contador;
    // The number used goes into the file header, the lot header and the file name, so it advances
    // once for each file, whatever the number of titles.
    r.proximaRemessa = p.numRemessa + 1;
    // The name joins E, the day of the month and the remittance number in five digits: number 12
    // on the 7th gives E0700012.REM. The day comes from the server's date, while the dates inside
    // the records come from agora.
    r.arquivos.push_back({QStringLiteral("E%1%2.REM")
                              .arg(dataServidor.toString(QStringLiteral("dd")))
                              .arg(CalculoBoleto::StrZero(p.numRemessa, 5)),
                          arq.bytes()});
    return r;
}

} // namespace Cobranca
