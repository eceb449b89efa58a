#include "fiscal/listagens/TerminalConsulta.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Formatacao.h"
#include "platform/windows/Caminhos.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>


namespace TerminalConsulta {

namespace {

// The product's id through the code mask: a mask of zeros only (the usual one) pads the digits by
// hand, once per line of a file of every product; any other mask goes through the general picture.
QString idMascaradoTerminal(const QString& mascara, int id)
{
    if (id >= 0 && !mascara.isEmpty() && std::all_of(mascara.begin(), mascara.end(), [](QChar c) { return c == QLatin1Char('0'); }))
        return QString::number(id).rightJustified(mascara.size(), QLatin1Char('0'));
    return FormataFloat(mascara, Currency(id));
}

// A positive price with at most two decimals as "#0.00" writes it, by hand; any other through the
// general picture.
QString precoTerminal(Currency preco)
{
    if (preco.raw() > 0 && preco.raw() % (Currency::Escala / 100) == 0) {
        const int64_t centavos = preco.raw() / (Currency::Escala / 100);
        return QString::number(centavos / 100) + QLatin1Char(',') + QString::number(centavos % 100).rightJustified(2, QLatin1Char('0'));
    }
    return FormataFloat(QStringLiteral("#0.00"), preco);
}

} // namespace

QString CodigoDoProduto(const Identificacao& c, int id, const QString& codigoPadrao, const QString& codigoBarras)
{
    switch (c.preferido) {
    case 1:
        return idMascaradoTerminal(c.mascaraCodigo, id);
    case 2:
        // Group and sequence stored as "GGG.SSSS": the separator in fourth place is dropped.
        return c.grupoSequencia ? codigoPadrao.left(3) + codigoPadrao.mid(4, 4) : codigoPadrao;
    case 4:
        return codigoBarras.isEmpty() ? kCodigoInvalido : codigoBarras;
    default:
        return kCodigoInvalido;
    }
}

QString Linha(const QString& codigo, const QString& descricao, Currency precoVenda)
{
    if (!(precoVenda > Currency()) || descricao.isEmpty()) return {};
    return codigo + QLatin1Char('|') + descricao + QLatin1Char('|') + precoTerminal(precoVenda) + QLatin1Char('|');
}

int Exporta(const std::function<void(const QString&)>& registra)
{
    Identificacao c;
    QString caminho;
    int tipoBarras = 0;
    {
        ParametrosLidos p({QStringLiteral("TE_CAMINHO"), QStringLiteral("TE_CODIGO_PREFERIDO"), QStringLiteral("GE_MASCARA_CODIGO"),
                           QStringLiteral("GE_TRABALHA_GRUPOSEQ"), QStringLiteral("VE_CODIGO_BARRA")});
        caminho = p[QStringLiteral("TE_CAMINHO")].Texto().trimmed();
        c.preferido = p.Inteiro(QStringLiteral("TE_CODIGO_PREFERIDO"));
        c.mascaraCodigo = p[QStringLiteral("GE_MASCARA_CODIGO")].Texto().trimmed();
        c.grupoSequencia = p[QStringLiteral("GE_TRABALHA_GRUPOSEQ")].Ligado();
        tipoBarras = p.Inteiro(QStringLiteral("VE_CODIGO_BARRA"));
    }
    const QString pasta = Caminhos::mapeia(caminho);
    if (caminho.isEmpty() || !QFileInfo(pasta).isDir())
        throw Recusa(QStringLiteral("A pasta do terminal de consulta não existe: ") + caminho);

    // Every product not deleted with its standard code, read straight from the register (the
    // product search's view adds grade balances the file does not need); the barcode is the first
    // code of the barcode type of an active product. The standard code's type is read once (as a
    // sub-query of the join the engine read it again for every product).
    QSqlQuery tipoPadrao = dmSYS->Executa(QStringLiteral("SELECT CODTIPO FROM VW_EST_TIPO_CODIGO_PADRAO"));
    const QVariant codigoPadrao = tipoPadrao.next() ? tipoPadrao.value(0) : QVariant(QMetaType(QMetaType::Int));
    tipoPadrao = QSqlQuery();
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT M.ID_MERCADORIA, M.DESCRICAO, M.PRECOVENDA, CP.CODIGO, "
                       "CASE WHEN CAST(? AS INTEGER) = 4 AND (M.ATIVO IS NULL OR M.ATIVO = 1) THEN "
                       "(SELECT FIRST 1 CM.CODIGO FROM EST_CODIGOMERCADORIA CM WHERE CM.ID_MERCADORIA = M.ID_MERCADORIA "
                       "AND CM.CODTIPOCODIGOMERCADORIA = ? ORDER BY CM.CODMERCADORIA) END "
                       "FROM EST_MERCADORIA M LEFT JOIN EST_CODIGOMERCADORIA CP ON CP.ID_MERCADORIA = M.ID_MERCADORIA "
                       "AND CP.CODTIPOCODIGOMERCADORIA = ? "
                       "WHERE (M.STATUS <> 'E' OR M.STATUS IS NULL) ORDER BY M.DESCRICAO"),
        {c.preferido, tipoBarras, codigoPadrao});
    ArquivoAtomico arquivo(QDir(pasta).filePath(QStringLiteral("PRICETAB.TXT")));
    try {
        arquivo.abre();
    } catch (const std::exception& e) {
        throw Recusa(QStringLiteral("Não foi possível criar o arquivo PRICETAB.TXT: ") + QString::fromStdString(e.what()));
    }
    QByteArray bloco;
    int linhas = 0;
    while (q.next()) {
        const int id = q.value(0).toInt();
        const QString descricao = q.value(1).toString();
        if (registra) registra(idMascaradoTerminal(c.mascaraCodigo, id) + QLatin1Char(' ') + descricao);
        // Amounts as exact decimals: formatting a binary number costs a printf per line.
        const QString linha = Linha(CodigoDoProduto(c, id, q.value(3).toString(), q.value(4).toString()), descricao, MoedaDe(q.value(2)));
        if (linha.isEmpty()) continue;
        bloco += Codificacao::paraWindows1252(linha);
        bloco += "\r\n";
        ++linhas;
        if (bloco.size() > (1 << 16)) {
            arquivo.escreve(bloco);
            bloco.clear();
        }
    }
    try {
        arquivo.escreve(bloco);
        arquivo.confirma();
    } catch (const std::exception& e) {
        throw Recusa(QStringLiteral("Não foi possível gravar o arquivo PRICETAB.TXT: ") + QString::fromStdString(e.what()));
    }
    return linhas;
}

} // namespace TerminalConsulta
