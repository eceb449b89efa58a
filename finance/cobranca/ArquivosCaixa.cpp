/*
 * Builds in memory the payer and title files for Caixa, as fixed-position text or as one XML
 * document. The position tables say where each named field goes; the generator fills a record by
 * those names, upper-cases the finished line and appends it to a LinhasArquivo. One list of
 * indexes drives the payer pass and then the title pass, so both text files follow the same order;
 * the XML form has the title pass alone. The our-number counter runs through the title pass and
 * comes back in the Remessa with the numbers given out, for the caller to store. An exception in
 * either pass leaves no result at all.
 */
#include "finance/cobranca/ArquivosCaixa.h"

#include "finance/cobranca/CalculoBoleto.h"
#include "finance/cobranca/Comum.h"

namespace Cobranca {

namespace {

using F = Formato;

// Payer record of layout 1. Positions are 1-based and inclusive and run without a gap from 1 to
// 253. The names are the keys of the Registro calls below, so a field renamed here must be renamed
// there too.
const Leiaute& sacado1()
{
    static const Leiaute l("Caixa sacados leiaute 1", {
        {"codigo", 1, 6, F::N},
        {"brancos1", 7, 15, F::Fixo},
        {"nome", 16, 55, F::A},
        {"nomeSacado", 56, 95, F::A},
        {"brancos2", 96, 105, F::Fixo},
        {"pessoa", 106, 106, F::A},
        {"cgcCpf", 107, 126, F::A},
        {"rua", 127, 166, F::A},
        {"bairro", 167, 181, F::A},
        {"cidade", 182, 196, F::A},
        {"uf", 197, 198, F::Bruto},
        {"cep", 199, 206, F::A0},
        {"telefone", 207, 226, F::A},
        {"zeros", 227, 253, F::Zeros},
    });
    return l;
}

// Payer record of the other layouts, 295 positions. It has the same data field names as sacado1(),
// so one chain of calls fills either table; places and widths differ, as with cgcCpf, 15 positions
// here and 20 there.
const Leiaute& sacado023()
{
    static const Leiaute l("Caixa sacados leiautes 0, 2 e 3", {
        {"brancos1", 1, 7, F::Fixo},
        {"codigo", 8, 13, F::N},
        {"brancos2", 14, 22, F::Fixo},
        {"brancos3", 23, 37, F::Fixo},
        {"pessoa", 38, 38, F::A},
        {"cgcCpf", 39, 53, F::A},
        {"nome", 54, 93, F::A},
        {"nomeSacado", 94, 133, F::A},
        {"rua", 134, 173, F::A},
        {"bairro", 174, 188, F::A},
        {"cidade", 189, 203, F::A},
        {"uf", 204, 205, F::Bruto},
        {"cep", 206, 213, F::A0},
        {"telefone", 214, 233, F::A},
        {"brancos4", 234, 278, F::Fixo},
        {"zeros", 279, 295, F::Zeros},
    });
    return l;
}

// Title record of layout 1, 369 positions before the tail that the generator appends. It is the
// only title table here with a separate field for the our-number's check digit.
const Leiaute& titulo1()
{
    static const Leiaute l("Caixa títulos leiaute 1", {
        {"codigo", 1, 6, F::N},
        {"brancos1", 7, 15, F::Fixo},
        {"duplicata", 16, 30, F::A},
        {"nossoNumero", 31, 40, F::N},
        {"digNossoNumero", 41, 41, F::A},
        {"constante", 42, 51, F::Fixo, "0014N02000"},
        {"protesto", 52, 53, F::N},
        {"um", 54, 54, F::Fixo, "1"},
        {"vencimento", 55, 62, F::DDMMAAAA},
        {"emissao", 63, 70, F::DDMMAAAA},
        {"moeda", 71, 72, F::Fixo, "09"},
        {"valor", 73, 87, F::V},
        {"juros", 88, 102, F::V},
        {"vencimento2", 103, 110, F::DDMMAAAA},
        {"zeros1", 111, 125, F::Zeros},
        {"zeros2", 126, 140, F::Zeros},
        {"vencimento3", 141, 148, F::DDMMAAAA},
        {"multa", 149, 163, F::V},
        {"formulario", 164, 164, F::A},
        {"constante2", 165, 168, F::Fixo, "S000"},
        {"brancos2", 169, 188, F::Fixo},
        {"branco3", 189, 189, F::Fixo},
        {"brancos4", 190, 209, F::Fixo},
        {"instrucao1", 210, 249, F::A},
        {"instrucao2", 250, 289, F::A},
        {"instrucao3", 290, 329, F::A},
        {"instrucao4", 330, 369, F::A},
    });
    return l;
}

// Tail joined to a titulo1() record for the booklet form. Its positions count from the start of
// the tail, so instrucao1 lands at 370 to 409 of the finished line.
const Leiaute& titulo1Carne()
{
    static const Leiaute l("Caixa títulos leiaute 1, carnê", {
        {"instrucao1", 1, 40, F::A},
        {"instrucao2", 41, 80, F::A},
    });
    return l;
}

// Title record of layout 2, 458 positions. It has no our-number field, which is why the generator
// does not record a number for this layout. The duplicata field has 10 positions, against 15 in
// the other title tables.
const Leiaute& titulo2()
{
    static const Leiaute l("Caixa títulos leiaute 2", {
        {"duplicata", 1, 10, F::A},
        {"brancos1", 11, 15, F::Fixo},
        {"codigo", 16, 21, F::N},
        {"brancos2", 22, 30, F::Fixo},
        {"vencimento", 31, 38, F::DDMMAAAA},
        {"emissao", 39, 46, F::DDMMAAAA},
        {"constante", 47, 48, F::Fixo, "02"},
        {"aceite", 49, 49, F::Fixo, "N"},
        {"emissao2", 50, 57, F::DDMMAAAA},
        {"zeros1", 58, 75, F::Zeros},
        {"valor", 76, 90, F::V},
        {"zeros2", 91, 105, F::Zeros},
        {"vencimento2", 106, 113, F::DDMMAAAA},
        {"multa", 114, 128, F::V},
        {"vencimento3", 129, 136, F::DDMMAAAA},
        {"juros", 137, 151, F::V},
        {"zeros3", 152, 166, F::Zeros},
        {"constante2", 167, 168, F::Fixo, "90"},
        {"instrucao1", 169, 208, F::A},
        {"instrucao2", 209, 248, F::A},
        {"instrucao3", 249, 288, F::A},
        {"instrucao4", 289, 328, F::A},
        {"brancos3", 329, 408, F::Fixo},
        {"brancos4", 409, 438, F::Fixo},
        {"pessoa", 439, 439, F::A},
        {"brancos5", 440, 453, F::Fixo},
        {"formulario", 454, 454, F::A},
        {"zeros4", 455, 457, F::Zeros},
        {"fim", 458, 458, F::Fixo, "N"},
    });
    return l;
}

// Title record of layouts 0 and 3, 507 positions. It contains the data fields of titulo2() under
// the same names, plus those the generator fills only when the layout is not 2.
const Leiaute& titulo03()
{
    static const Leiaute l("Caixa títulos leiautes 0 e 3", {
        {"duplicata", 1, 15, F::A},
        {"codigo", 16, 21, F::N},
        {"brancos1", 22, 30, F::Fixo},
        {"vencimento", 31, 38, F::DDMMAAAA},
        {"emissao", 39, 46, F::DDMMAAAA},
        {"constante", 47, 48, F::Fixo, "02"},
        {"aceite", 49, 49, F::Fixo, "N"},
        {"emissao2", 50, 57, F::DDMMAAAA},
        {"quemImprime", 58, 58, F::A},
        {"nossoNumero", 59, 73, F::N},
        {"zeros1", 74, 75, F::Zeros},
        {"valor", 76, 90, F::V},
        {"carteira", 91, 92, F::Bruto},
        {"zeros2", 93, 106, F::Zeros},
        {"vencimento2", 107, 114, F::DDMMAAAA},
        {"zeros3", 115, 128, F::Zeros},
        {"vencimento3", 129, 136, F::DDMMAAAA},
        {"zeros4", 137, 150, F::Zeros},
        {"vencimento4", 151, 158, F::DDMMAAAA},
        {"multa", 159, 173, F::V},
        {"vencimento5", 174, 181, F::DDMMAAAA},
        {"juros", 182, 196, F::V},
        {"zeros5", 197, 211, F::Zeros},
        {"naoReceber", 212, 213, F::N},
        {"instrucao1", 214, 253, F::A},
        {"instrucao2", 254, 293, F::A},
        {"instrucao3", 294, 333, F::A},
        {"instrucao4", 334, 373, F::A},
        {"brancos2", 374, 453, F::Fixo},
        {"brancos3", 454, 483, F::Fixo},
        {"pessoa", 484, 484, F::A},
        {"brancos4", 485, 498, F::Fixo},
        {"formulario", 499, 499, F::A},
        {"zeros6", 500, 502, F::Zeros},
        {"impressao", 503, 503, F::A},
        {"zeros7", 504, 507, F::Zeros},
    });
    return l;
}

// Each 9 in the mask takes the next character of `digitos`; other mask characters are copied. The
// result is as long as the mask: missing digits become spaces and surplus ones are dropped. With
// 999.999.999-99, "12345678901" gives "123.456.789-01".
QString mascara(const QString& digitos, const QString& mascara)
{
    QString r;
    qsizetype i = 0;
    for (QChar m : mascara) {
        if (m == QLatin1Char('9')) r += i < digitos.size() ? digitos[i++] : QLatin1Char(' ');
        else r += m;
    }
    return r;
}

// Only the text is escaped, so that a name with an ampersand or an angle bracket cannot break the
// document. `nome` goes in as it is and must already be a valid element name.
QString elemento(const char* nome, const QString& texto)
{
    const QString n = QString::fromLatin1(nome);
    return QLatin1Char('<') + n + QLatin1Char('>') + SemControles(texto).toHtmlEscaped() + QLatin1String("</") + n
           + QLatin1Char('>');
}

// Figures of one title, worked out once before the format is chosen, so that the layouts share the
// same calculation. The interest and the fine are in centavos.
struct Calculo {
    int64_t juros = 0, multa = 0, nossoNumero = 0;
};

} // namespace

Remessa GeraArquivosCaixa(const ParametrosArquivosCaixa& p, std::span<const TituloLote> titulos)
{
    // Checked before anything else because the choices below have no error branch: a layout that
    // is neither 1 nor 2 falls through to the tables of 0 and 3. The check also applies to the XML
    // form.
    if (p.layout < 0 || p.layout > 3) throw ErroLeiaute("Layout da Caixa E.Federal inválido!");
    const bool xml = p.formulario == FormularioCaixa::Xml;
    const bool carne = p.formulario == FormularioCaixa::Carne;
    // Holds indexes into `titulos`, not copies, and is used by both passes. The span must stay
    // valid and unchanged until the function returns.
    const std::vector<size_t> percurso = Comum::percursoPorCodigo(titulos, p.codigoInicial, p.codigoFinal, p.naoEnviados);

    Remessa r;
    if (!xml) {
        LinhasArquivo sacados;
        for (size_t i : percurso) {
            const TituloLote& t = titulos[i];
            // The payer pass finishes before the first title is numbered, so a payer refused here
            // ends the run with no our-number given out.
            Comum::verificaSacado(t);
            const EnderecoSacado& e = t.endereco;
            Comum::comTitulo(t, [&] {
                Registro reg(p.layout == 1 ? sacado1() : sacado023());
                // The trade name falls back to the name when it is empty. A cep made only of
                // spaces becomes an empty text in layout 1 and keeps its spaces in the others.
                reg.numero("codigo", t.codigo)
                    .texto("nome", t.nome)
                    .texto("nomeSacado", t.nomeFantasia.isEmpty() ? t.nome : t.nomeFantasia)
                    .texto("pessoa", t.pessoa.left(1))
                    .texto("cgcCpf", t.cgcCpf)
                    .texto("rua", Comum::ruaComNumero(e))
                    .texto("bairro", e.bairro)
                    .texto("cidade", e.cidade)
                    .texto("uf", e.estado)
                    .texto("cep", p.layout == 1 ? e.cep.left(8).trimmed() : e.cep.left(8))
                    .texto("telefone", e.telefone);
                // Converted after the fields are in place, so the conversion must give one
                // character for each one it takes; otherwise the later positions of the line would
                // shift.
                sacados.adiciona(MaiusculasSemAcento(reg.linha()));
            });
        }
        r.arquivos.push_back({QStringLiteral("sacados.txt"), sacados.bytes()});
    }

    LinhasArquivo arq;
    if (xml) {
        // The declared encoding holds because LinhasArquivo writes printable ASCII, which is also
        // valid UTF-8.
        arq.adiciona(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
        arq.adiciona(QStringLiteral("<boletos>"));
    }
    // The next free our-number. The lambda below captures it by reference, so a number used by one
    // title is already passed over when the next title is handled.
    int64_t contador = p.nossoNum;
    for (size_t i : percurso) {
        const TituloLote& t = titulos[i];
        const EnderecoSacado& e = t.endereco;
        Comum::comTitulo(t, [&] {
            Calculo c;
            c.juros = p.juros.centavosDe(t.valor);
            // The interest rate comes from the parameters and is the same for the whole run, while
            // the fine rate belongs to the title and counts only when positive.
            c.multa = t.taxaMulta.positiva() ? t.taxaMulta.centavosDe(t.valor) : 0;
            // When the bank prints the slips the number is 0. Otherwise the title's own number is
            // used or, if it has none, the counter.
            c.nossoNumero = p.caixaImprime ? 0 : Comum::valorNossoNumero(t.nossoNumero, contador);
            // For the number 0 the weighted sum is 0 and the digit comes out as "0", so slips
            // printed by the bank need no special case here.
            const QString dv = CalculoBoleto::DigitoNossoNumeroUnicred(c.nossoNumero);
            if (xml) {
                arq.adiciona(QStringLiteral("<boleto>"));
                arq.adiciona(QStringLiteral("<cliente>"));
                arq.adiciona(elemento("nome", MaiusculasSemAcento(t.nome)));
                arq.adiciona(elemento("email", MaiusculasSemAcento(e.email)));
                // A person type starting with F gets the 11-digit mask; anything else, an empty
                // type included, gets the 14-digit one.
                arq.adiciona(elemento("cpf", mascara(SoNumeros(t.cgcCpf), t.pessoa.startsWith(QLatin1Char('F'))
                                                                              ? QStringLiteral("999.999.999-99")
                                                                              : QStringLiteral("99.999.999/9999-99"))));
                arq.adiciona(QStringLiteral("</cliente>"));
                // Joined from whole centavos, with a comma and no thousands separator: 123456
                // gives "1234,56" and 5 gives "0,05".
                arq.adiciona(elemento("valor", QString::number(centavosPar(t.valor) / 100) + QLatin1Char(',')
                                                   + QString::number(centavosPar(t.valor) % 100).rightJustified(2, QLatin1Char('0'))));
                // Ten digits and the check digit in one text: 123 gives "0000000123" plus "6". The
                // padding does not cut, so a number above ten digits makes the text longer.
                arq.adiciona(elemento("nosso_numero", QString::number(c.nossoNumero).rightJustified(10, QLatin1Char('0')) + dv));
                arq.adiciona(elemento("numero_documento", t.duplicata));
                arq.adiciona(elemento("data_documento", t.dtEmissao.toString(QStringLiteral("dd/MM/yyyy"))));
                // Repeats the issue date, since this function receives no processing date.
                arq.adiciona(elemento("data_processamento", t.dtEmissao.toString(QStringLiteral("dd/MM/yyyy"))));
                arq.adiciona(elemento("data_vencimento", t.dtVencimento.toString(QStringLiteral("dd/MM/yyyy"))));
                arq.adiciona(elemento("sacado", MaiusculasSemAcento(t.nome)));
                arq.adiciona(elemento("endereco1", MaiusculasSemAcento(Comum::ruaComNumero(e) + QLatin1Char(' ') + e.bairro)));
                arq.adiciona(elemento("endereco2", MaiusculasSemAcento(e.cidade + QStringLiteral(", ") + e.estado + QStringLiteral(" - CEP: ")
                                                               + e.cep.left(8))));
                for (int k = 1; k <= 3; ++k) arq.adiciona(QStringLiteral("<demonstrativo%1></demonstrativo%1>").arg(k));
                for (int k = 0; k < 4; ++k)
                    arq.adiciona(elemento(QStringLiteral("instrucoes%1").arg(k + 1).toLatin1().constData(), MaiusculasSemAcento(t.instrucao[size_t(k)])));
                arq.adiciona(QStringLiteral("</boleto>"));
            } else if (p.layout == 1) {
                Registro reg(titulo1());
                reg.numero("codigo", t.codigo)
                    .texto("duplicata", t.duplicata)
                    .numero("nossoNumero", c.nossoNumero)
                    .texto("digNossoNumero", dv)
                    .numero("protesto", p.protesto)
                    .data("vencimento", t.dtVencimento)
                    .data("emissao", t.dtEmissao)
                    .valor("valor", t.valor)
                    .centavos("juros", c.juros)
                    .data("vencimento2", t.dtVencimento)
                    .data("vencimento3", t.dtVencimento)
                    .centavos("multa", c.multa)
                    .texto("formulario", carne ? QStringLiteral("2") : QStringLiteral("1"))
                    .texto("instrucao1", t.instrucao[0])
                    .texto("instrucao2", t.instrucao[1])
                    .texto("instrucao3", t.instrucao[2])
                    .texto("instrucao4", t.instrucao[3]);
                // The tail depends on the form: 80 positions with the first two instructions again
                // for the booklet, or 81 blanks. Added to the 369 of the record, the line has 449
                // or 450 characters.
                const QString cauda = carne ? Registro(titulo1Carne()).texto("instrucao1", t.instrucao[0]).texto("instrucao2", t.instrucao[1]).linha()
                                            : QString(81, QLatin1Char(' '));
                arq.adiciona(MaiusculasSemAcento(reg.linha() + cauda));
            } else {
                // This chain may use only names present in both tables; a field that exists in
                // just one of them belongs in the block for its layout. The form is coded C or U
                // here, and 2 or 1 in layout 1.
                Registro reg(p.layout == 2 ? titulo2() : titulo03());
                reg.texto("duplicata", t.duplicata)
                    .numero("codigo", t.codigo)
                    .data("vencimento", t.dtVencimento)
                    .data("emissao", t.dtEmissao)
                    .data("emissao2", t.dtEmissao)
                    .valor("valor", t.valor)
                    .data("vencimento2", t.dtVencimento)
                    .data("vencimento3", t.dtVencimento)
                    .centavos("multa", c.multa)
                    .centavos("juros", c.juros)
                    .texto("instrucao1", t.instrucao[0])
                    .texto("instrucao2", t.instrucao[1])
                    .texto("instrucao3", t.instrucao[2])
                    .texto("instrucao4", t.instrucao[3])
                    .texto("pessoa", t.pessoa.left(1))
                    .texto("formulario", carne ? QStringLiteral("C") : QStringLiteral("U"));
                // These names exist only in titulo03(). Two of them, quemImprime and impressao,
                // come from the same flag and must agree: "1" with "S", or "0" with "N".
                if (p.layout != 2) {
                    reg.texto("quemImprime", p.caixaImprime ? QStringLiteral("1") : QStringLiteral("0"))
                        .numero("nossoNumero", c.nossoNumero)
                        .texto("carteira", p.carteira)
                        .data("vencimento4", t.dtVencimento)
                        .data("vencimento5", t.dtVencimento)
                        .numero("naoReceber", p.naoReceber)
                        .texto("impressao", p.caixaImprime ? QStringLiteral("S") : QStringLiteral("N"));
                }
                arq.adiciona(MaiusculasSemAcento(reg.linha()));
            }
            // Only a number taken from the counter is reported and moves it on; one the title
            // already had does neither. Starting at 500 with three titles, the second already
            // numbered, the others get 500 and 501 and the counter ends at 502.
            if (!p.caixaImprime && p.layout != 2 && t.nossoNumero.trimmed().isEmpty()) {
                r.nossosNumeros.push_back({t.idConta, QString::number(c.nossoNumero).rightJustified(10, QLatin1Char('0'))});
                contador = c.nossoNumero + 1;
            }
        });
        ++r.titulos;
        r.total += t.valor;
    }
    if (xml) {
        arq.adiciona(QStringLiteral("</boletos>"));
        r.arquivos.push_back({QStringLiteral("titulos.xml"), arq.bytes()});
    } else {
        r.arquivos.push_back({QStringLiteral("titulos.txt"), arq.bytes()});
    }
    // Counts lines. In the text layouts that equals the number of titles; in XML each title takes
    // 23 lines and the document 3 more, so two titles give 49.
    r.registros = arq.quantidade();
    // Set even when no number was given out, in which case it equals the starting value, so the
    // caller can store it without a test.
    r.proximoNossoNumero = contador;
    return r;
}

} // namespace Cobranca
