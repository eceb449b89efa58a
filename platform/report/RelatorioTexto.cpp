#include "platform/report/RelatorioTexto.h"

#include <cmath>

namespace Relatorio {
namespace {
constexpr double kAvancoFixo = 0.602;
constexpr double kMmPorPonto = 25.4 / 72;
} // namespace

Definicao definicaoTexto(const QStringList& linhas, const FormatoTexto& formato, const QString& titulo)
{
    Definicao d;
    d.titulo = titulo;
    d.papel = formato.papel;
    auto tabela = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("LINHA"), QStringLiteral("SALTO")});
    for (const QString& l : linhas) {
        const int ff = int(l.indexOf(QChar(12)));
        if (ff < 0) {
            tabela->acrescenta({l, false});
            continue;
        }
        QString antes = l.left(ff), depois = l.mid(ff + 1);
        if (!antes.isEmpty()) tabela->acrescenta({antes, false});
        tabela->acrescenta({depois, true});
    }
    d.dados = tabela;
    const double largura = d.papel.tamanhoMm().width() - d.papel.margemEsquerda - d.papel.margemDireita;
    d.detalhe.altura = formato.alturaLinha;
    Elemento& e = d.detalhe.campo({0, 0, largura, formato.alturaLinha}, QStringLiteral("LINHA"));
    e.fonte = formato.fonte;
    if (formato.reduzParaCaber) {
        qsizetype maior = 0;
        for (const QString& l : linhas) maior = qMax(maior, l.size());
        // fixed-pitch faces advance about 0.6 em per character
        const double cabe = largura / (qMax<qsizetype>(maior, 1) * kAvancoFixo * kMmPorPonto);
        if (cabe < e.fonte.pontos) e.fonte.pontos = std::floor(cabe * 10) / 10;
    }
    // a form feed starts the next line on a new page
    d.detalhe.novaPaginaSe = [](const Contexto& c) { return c.valor(QStringLiteral("SALTO")).toBool(); };
    return d;
}

} // namespace Relatorio
