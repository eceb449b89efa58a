/*
 * Builds the report definition of a promissory note as one detail band, with its box, texts and
 * lines placed in millimetres. The expressions are lambdas kept in the definition; they read a
 * note's fields from the context they are given, after this function has returned. `grande`
 * selects the height and font sizes, and the positions below the body text are worked out from
 * these.
 */
#include "framework/Promissoria.h"

#include "platform/report/Formato.h"

using namespace Relatorio;

namespace Promissoria {
namespace {

// A blank field prints as the given underscores, leaving a space to write in.
QString ou(const QString& texto, const QString& branco)
{
    return texto.trimmed().isEmpty() ? branco : texto.trimmed();
}

QString campo(const Contexto& c, const char* nome)
{
    return Formato::texto(c.valor(QString::fromLatin1(nome))).trimmed();
}

} // namespace

Definicao definicao(std::shared_ptr<const FonteDados> notas, bool grande)
{
    Definicao d;
    d.titulo = QStringLiteral("Nota Promissória");
    d.dados = std::move(notas);
    const double largura = 190;
    // Two notes of 138 mm or three of 92 mm both take 276 mm.
    const double altura = grande ? 138 : 92;   // two or three notes on the 277 mm of an A4 page
    const double corpo = grande ? 11 : 9;
    // A point is 0.3528 mm, so 9 pt text gives lines of about 4.6 mm and 11 pt text about 5.6 mm.
    const double linha = corpo * 0.3528 * 1.45;   // mm per line of the body text
    Banda& b = d.detalhe;
    b.altura = altura;
    b.caixa({0, 2, largura, altura - 6}, 0.4);
    b.texto({4, 5, 100, 8}, QStringLiteral("NOTA PROMISSÓRIA")).negrito().tamanho(grande ? 16 : 13);
    b.expressao({104, 5, 82, 7}, [](const Contexto& c) { return QStringLiteral("Nº ") + ou(campo(c, "NUMERO"), QStringLiteral("________")); })
        .negrito().alinha(Alinhamento::Direita).tamanho(grande ? 12 : 10);
    b.expressao({4, 15, 90, 6}, [](const Contexto& c) {
        return QStringLiteral("Vencimento: ") + ou(campo(c, "VENCIMENTO1"), QStringLiteral("____/____/______"));
    }).tamanho(corpo);
    b.expressao({104, 15, 82, 6}, [](const Contexto& c) {
        return QStringLiteral("Valor: R$ ") + Formato::valor(c.valor(QStringLiteral("VALOR")), QStringLiteral("#,##0.00"));
    }).negrito().alinha(Alinhamento::Direita).tamanho(corpo);
    const double yTexto = 24;
    const double alturaTexto = linha * (grande ? 6 : 5);
    b.expressao({4, yTexto, largura - 8, alturaTexto}, [](const Contexto& c) {
        return QStringLiteral("Ao(s) %1 pagarei(emos) por esta única via de NOTA PROMISSÓRIA a %2, CNPJ %3, ou à sua "
                              "ordem, a quantia de %4, em moeda corrente deste país.")
            .arg(ou(campo(c, "VENCIMENTO2"), QStringLiteral("______________________________")), campo(c, "EMPRESA"),
                 campo(c, "CGC"), ou(campo(c, "VALOR1"), QStringLiteral("______________________________")));
    }).quebra().tamanho(corpo);
    // Small layout: 24 + five lines (23.0) + 1 puts the first row at about 48 mm.
    double y = yTexto + alturaTexto + 1;
    const struct { const char* rotulo; const char* nome; } linhas[] = {
        {"Pagável em: ", "LOCALPAGAMENTO"}, {"Emitente: ", "EMITENTE"}, {"CPF/CNPJ: ", "CPFCGCCLI"}, {"Endereço: ", "ENDERECOCLI"},
    };
    for (const auto& l : linhas) {
        // The lambda runs after `linhas` is gone, so it captures a copy of the label and the
        // pointer to the field name, a string literal that lives as long as the program.
        const QString rotulo = QString::fromUtf8(l.rotulo);
        const char* nome = l.nome;
        b.expressao({4, y, largura - 8, linha * (QByteArray(nome) == "ENDERECOCLI" ? 2 : 1)},
                    [rotulo, nome](const Contexto& c) { return rotulo + campo(c, nome); })
            .quebra().tamanho(corpo - 1);
        // The step must match the height given above, two lines for the address. In the small
        // layout the rows end near 73 mm, 6 mm above the signature line at 79, so there is little
        // room for more.
        y += linha * (QByteArray(nome) == "ENDERECOCLI" ? 2 : 1) + 0.5;
    }
    const double yAssinatura = altura - 6 - (grande ? 14 : 11);
    b.expressao({4, yAssinatura + 4, 80, 6}, [](const Contexto& c) {
        return QStringLiteral("Emissão: ") + ou(campo(c, "DTEMISSAO"), QStringLiteral("____/____/____"));
    }).tamanho(corpo - 1);
    b.linha({100, yAssinatura + 4}, {largura - 6, yAssinatura + 4}, 0.3);
    b.texto({100, yAssinatura + 5, largura - 106, 5}, QStringLiteral("Assinatura do emitente"))
        .alinha(Alinhamento::Centro).tamanho(corpo - 2);
    return d;
}

} // namespace Promissoria
