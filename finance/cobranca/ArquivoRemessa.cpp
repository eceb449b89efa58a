/*
 * Turns typed rates into scaled integers, applies them to money in exact integer arithmetic, and
 * writes the files of a Remessa to a folder. The rate code and the file code share no state.
 * Rejected rate text throws ErroLeiaute; a bad folder or an unwanted overwrite throws
 * std::runtime_error.
 */
#include "finance/cobranca/ArquivoRemessa.h"

#include "finance/cobranca/RegistroFixo.h"
#include "finance/cobranca/TituloLote.h"
#include "platform/core/ArquivoAtomico.h"
#include "finance/cobranca/Cp1252.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <stdexcept>

namespace Cobranca {

Taxa Taxa::deTexto(const QString& texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? t : t.left(ponto);
    QString fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
    bool ok1 = true, ok2 = true;
    const int64_t i = inteira.isEmpty() ? 0 : inteira.toLongLong(&ok1);
    // Digits past the eighth are cut, not rounded. "2,5" gives i = 2 and f = 50000000.
    if (fracao.size() > 8) fracao.truncate(8);
    const int64_t f = fracao.isEmpty() ? 0 : fracao.leftJustified(8, QLatin1Char('0')).toLongLong(&ok2);
    if (t.isEmpty() || !ok1 || !ok2 || i < 0 || inteira.startsWith(QLatin1Char('+')) || fracao.startsWith(QLatin1Char('-')))
        throw ErroLeiaute(QStringLiteral("\"%1\" não é uma taxa válida.").arg(texto).toStdString());
    return deEscalado(i * Escala + f);
}

int64_t Taxa::centavosDe(Currency valor, int64_t divisor) const
{
    // valor.raw() has 4 places and the rate 8: the product has 12 places; cents need 2.
    const __int128 produto = __int128(valor.raw()) * m_v;
    // Dividing by this leaves cents: 100.00 at 2.5 with divisor 100 gives 250. The divisor must be
    // above zero.
    const __int128 escala = __int128(divisor) * 10000 * Escala / 100;
    __int128 q = produto / escala, r = produto % escala;
    // Makes the remainder positive, so the half-to-even rounding below suits both signs: -2.5
    // cents becomes -2.
    if (r < 0) { r += escala; --q; }
    if (2 * r > escala || (2 * r == escala && q % 2 != 0)) ++q;
    return int64_t(q);
}



void gravaArquivos(const Remessa& remessa, const QString& pasta, bool substitui)
{
    if (!QFileInfo(pasta).isDir())
        throw std::runtime_error(QStringLiteral("Caminho inválido!\n%1").arg(pasta).toStdString());
    std::vector<std::unique_ptr<ArquivoAtomico>> abertos;
    for (const ArquivoGerado& a : remessa.arquivos) {
        const QString caminho = QDir(pasta).filePath(a.nome);
        if (!substitui && QFileInfo::exists(caminho))
            throw std::runtime_error(QStringLiteral("Arquivo já existente: %1").arg(caminho).toStdString());
        abertos.push_back(std::make_unique<ArquivoAtomico>(caminho));
        abertos.back()->abre();
        abertos.back()->escreve(a.conteudo);
    }
    std::vector<ArquivoAtomico*> conjunto;
    for (auto& a : abertos) conjunto.push_back(a.get());
    // Confirmation waits until every file is written, so an earlier exception leaves none
    // confirmed.
    ArquivoAtomico::ConfirmaConjunto(conjunto);
}

} // namespace Cobranca
