/*
 * Reads and checks title data for the remittance writers and refuses bad input by throwing
 * ErroLeiaute. The number and payer checks throw it with the bare message; work run inside
 * comTitulo has it caught and thrown again with the title's document and account in front. The
 * walk by code returns indexes into the caller's span, not copies of the titles.
 */
#include "finance/cobranca/Comum.h"

namespace Cobranca::Comum {

int64_t inteiroDe(const QString& texto, const QString& descricao)
{
    bool ok = false;
    const int64_t n = texto.trimmed().toLongLong(&ok);
    // Empty text, letters and a number too big for 64 bits leave ok false; a negative number is
    // refused as well.
    if (!ok || n < 0)
        throw ErroLeiaute(QStringLiteral("%1 \"%2\" não é um número inteiro.").arg(descricao, texto).toStdString());
    return n;
}

void comTitulo(const TituloLote& t, const std::function<void()>& escreve)
{
    try {
        escreve();
    } catch (const ErroLeiaute& e) {
        throw ErroLeiaute(QStringLiteral("Título %1 (conta %2): %3")
                              .arg(t.duplicata).arg(t.idConta).arg(QString::fromUtf8(e.what())).toStdString());
    }
}

std::vector<size_t> percursoPorCodigo(std::span<const TituloLote> titulos, int64_t inicial, int64_t final,
                                      const TiposNaoEnviados& naoEnviados)
{
    size_t i = 0;
    if (inicial > 0) {
        while (i < titulos.size() && titulos[i].codigo != inicial) ++i;
        if (i == titulos.size()) throw ErroLeiaute("Código inicial não encontrado!");
    }
    std::vector<size_t> escolhidos;
    for (; i < titulos.size(); ++i) {
        // Ends the walk instead of passing the row over, so rows must come in ascending code: 5,
        // 9, 7 with a final of 7 gives the first alone.
        if (final > 0 && titulos[i].codigo > final) break;
        if (!naoEnviados.pula(titulos[i])) escolhidos.push_back(i);
    }
    return escolhidos;
}

QString ruaComNumero(const EnderecoSacado& e)
{
    return e.endereco + QLatin1Char(' ') + (e.numeroRua ? QString::number(*e.numeroRua) : QString()) + QLatin1Char(' ')
           + e.complemento;
}

void verificaSacado(const TituloLote& t)
{
    QString faltas;
    if (t.endereco.cep.left(8).trimmed().size() < 8) faltas += QStringLiteral("Cep Inválido!\n");
    if (t.cgcCpf.trimmed().isEmpty()) faltas += QStringLiteral("CGC ou CPF Inválido!\n");
    if (t.endereco.cidade.trimmed().isEmpty()) faltas += QStringLiteral("Cidade Inválida!\n");
    // With no street, number or complement the text is still two blanks, hence the trim before the
    // test.
    if (ruaComNumero(t.endereco).trimmed().isEmpty()) faltas += QStringLiteral("Endereço Inválido!\n");
    if (!faltas.isEmpty())
        throw ErroLeiaute(QStringLiteral("Cliente abaixo com dados incompletos!\n\nNome: %1\n\n%2").arg(t.nome, faltas).toStdString());
}

int64_t valorNossoNumero(const QString& armazenado, int64_t contador)
{
    if (armazenado.trimmed().isEmpty()) return contador;
    if (armazenado.startsWith(QLatin1String("14")))
        return inteiroDe(armazenado.mid(2, 18).trimmed(), QStringLiteral("Nosso número"));
    return inteiroDe(armazenado, QStringLiteral("Nosso número"));
}

} // namespace Cobranca::Comum
