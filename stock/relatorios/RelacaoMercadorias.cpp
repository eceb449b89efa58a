#include "stock/relatorios/RelacaoMercadorias.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/DataSet.h"
#include "stock/RegrasPreco.h"
#include "stock/RotinasEstoque.h"
#include "stock/relatorios/RelatoriosEstoque.h"

#include <QSqlQuery>

#include <charconv>
#include <map>
#include <optional>

namespace RelacaoMercadorias {

namespace {

QString colunaOrdem(Ordem o, bool grupoSequencia)
{
    return o == Ordem::Markup ? QStringLiteral("MARKUP_REAL") : RelatoriosEstoque::ColunaOrdemProduto(int(o), grupoSequencia);
}

QString tituloOrdem(Ordem o)
{
    switch (o) {
    case Ordem::Codigo: return QStringLiteral("Ordem de Código");
    case Ordem::Descricao: return QStringLiteral("Ordem de Descrição");
    case Ordem::Referencia: return QStringLiteral("Ordem de Referência");
    case Ordem::Saldo: return QStringLiteral("Ordem de Saldo de Estoque");
    case Ordem::LocalizacaoDescricao:
    case Ordem::LocalizacaoCodigo: return QStringLiteral("Ordem de Localização");
    case Ordem::Markup: return QStringLiteral("Ordem de Markup");
    }
    return QString();
}

// The list's statements, a pair of group and subgroup names each, in the engine's order of the
// names (a product whose group or subgroup has no name or no register comes under none, first).
// The products of a pair of codes walk the index of group, subgroup and description, so the
// engine sorts none of them; the codes of names repeated in the registers are read together,
// in description order. Where the codes of a pair carry the same names, the names are the part's
// values rather than two look-ups in the registers per product.
std::vector<DataSet::Parte> partesPorGrupo(const Consulta& c)
{
    const auto nomes = [](const QString& sql) {
        QHash<int, QVariant> n;
        QSqlQuery q = ExecutaSql(dmSYS->SQLConn, sql);
        while (q.next()) n.insert(q.value(0).toInt(), q.value(1));
        return n;
    };
    const QHash<int, QVariant> nomesGrupo = nomes(QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO"));
    const QHash<int, QVariant> nomesSubgrupo = nomes(QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO"));
    // A product's name as the product view gives it: none for no code or a code not registered.
    const auto nome = [](const QHash<int, QVariant>& n, const QVariant& codigo) {
        return codigo.isNull() ? QVariant() : n.value(codigo.toInt());
    };
    // The name of every code of the part, the same text (or none) for each; else the view's look-up.
    const auto nomeDaParte = [&](const QHash<int, QVariant>& n, const std::vector<std::pair<QVariant, QVariant>>& codigos, bool grupo,
                                 std::optional<QVariant>& valor) {
        const auto deCada = [&](const std::pair<QVariant, QVariant>& p) { return nome(n, grupo ? p.first : p.second); };
        const QVariant primeiro = deCada(codigos.front());
        for (const auto& p : codigos) {
            const QVariant v = deCada(p);
            if (v.isNull() != primeiro.isNull() || v.toString() != primeiro.toString()) return;
        }
        valor = primeiro;
    };
    const QHash<int, int> grupos = LugaresDosNomes(dmSYS->SQLConn, QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"));
    const QHash<int, int> subgrupos =
        LugaresDosNomes(dmSYS->SQLConn, QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO ORDER BY NOME"));
    std::map<std::pair<int, int>, std::vector<std::pair<QVariant, QVariant>>> pares;
    for (auto& [grupo, subgrupo] : ParesGrupoSubgrupo()) {
        const std::pair<int, int> lugar{grupo.isNull() ? 0 : grupos.value(grupo.toInt()), subgrupo.isNull() ? 0 : subgrupos.value(subgrupo.toInt())};
        pares[lugar].emplace_back(std::move(grupo), std::move(subgrupo));
    }
    const auto par = [](const QString& sufixo) {
        return QStringLiteral("MER.CODGRUPO IS NOT DISTINCT FROM :GRUPO%1 AND MER.CODSUBGRUPO IS NOT DISTINCT FROM :SUBGRUPO%1").arg(sufixo);
    };
    const QString umPar = c.antesDaParte + QStringLiteral(" AND ") + par(QStringLiteral("_PARTE")) +
                          QStringLiteral(" ORDER BY MER.CODGRUPO, MER.CODSUBGRUPO, MER.DESCRICAO, MER.CODIGO") + c.depoisDaParte;
    std::vector<DataSet::Parte> partes;
    for (const auto& [lugar, codigos] : pares) {
        DataSet::Parte p;
        QStringList condicoes;
        for (size_t i = 0; i < codigos.size(); ++i) {
            const QString sufixo = codigos.size() == 1 ? QStringLiteral("_PARTE") : QStringLiteral("_PARTE%1").arg(i);
            condicoes << QLatin1Char('(') + par(sufixo) + QLatin1Char(')');
            p.valores.insert(QStringLiteral("GRUPO") + sufixo, codigos[i].first);
            p.valores.insert(QStringLiteral("SUBGRUPO") + sufixo, codigos[i].second);
        }
        p.sql = codigos.size() == 1 ? umPar
                                    : c.antesDaParte + QStringLiteral(" AND (") + condicoes.join(QStringLiteral(" OR ")) +
                                          QStringLiteral(") ORDER BY DESCRICAO, CODIGO") + c.depoisDaParte;
        for (const bool grupo : {true, false}) {
            const QString marca = grupo ? QStringLiteral("%NOMEGRUPO%") : QStringLiteral("%NOMESUBGRUPO%");
            const QString coluna = grupo ? QStringLiteral("GRUPO") : QStringLiteral("SUBGRUPO");
            std::optional<QVariant> valor;
            nomeDaParte(grupo ? nomesGrupo : nomesSubgrupo, codigos, grupo, valor);
            if (valor) {
                const QString parametro = QStringLiteral("NOME") + coluna + QStringLiteral("_PARTE");
                p.sql.replace(marca, QStringLiteral("CAST(:") + parametro + QStringLiteral(" AS TYPE OF COLUMN VW_MERCADORIA_CODIGO_PADRAO3.") +
                                         coluna + QLatin1Char(')'));
                p.valores.insert(parametro, *valor);
            } else {
                p.sql.replace(marca, QStringLiteral("MER.") + coluna);
            }
        }
        partes.push_back(std::move(p));
    }
    return partes;
}

} // namespace

std::vector<std::pair<QVariant, QVariant>> ParesGrupoSubgrupo()
{
    // Each look-up asks the index for the first product past the pair found last: a later
    // subgroup of the same group, else a later group. The codes are whole numbers, so "past X"
    // is "from X + 1" (a bound the index starts at, where "greater than X" would walk every
    // product of X), and past none (null, first in the index) is from the least integer.
    static const QString sql = QStringLiteral(
        "EXECUTE BLOCK RETURNS (CODGRUPO INTEGER, CODSUBGRUPO INTEGER) AS DECLARE ACHOU SMALLINT = 0; BEGIN "
        "FOR SELECT FIRST 1 M.CODGRUPO, M.CODSUBGRUPO FROM EST_MERCADORIA M ORDER BY M.CODGRUPO, M.CODSUBGRUPO "
        "INTO :CODGRUPO, :CODSUBGRUPO DO ACHOU = 1; "
        "WHILE (ACHOU = 1) DO BEGIN "
        "SUSPEND; "
        "ACHOU = 0; "
        "FOR SELECT FIRST 1 M.CODSUBGRUPO FROM EST_MERCADORIA M WHERE M.CODGRUPO IS NOT DISTINCT FROM :CODGRUPO "
        "AND M.CODSUBGRUPO >= COALESCE(:CODSUBGRUPO + 1, -2147483648) ORDER BY M.CODGRUPO, M.CODSUBGRUPO "
        "INTO :CODSUBGRUPO DO ACHOU = 1; "
        "IF (ACHOU = 0) THEN "
        "FOR SELECT FIRST 1 M.CODGRUPO, M.CODSUBGRUPO FROM EST_MERCADORIA M WHERE M.CODGRUPO >= COALESCE(:CODGRUPO + 1, -2147483648) "
        "ORDER BY M.CODGRUPO, M.CODSUBGRUPO INTO :CODGRUPO, :CODSUBGRUPO DO ACHOU = 1; "
        "END END");
    std::vector<std::pair<QVariant, QVariant>> pares;
    PercorreSql(dmSYS->SQLConn, sql, {}, [&](const QVector<QVariant>& linha) {
        pares.emplace_back(linha[0], linha[1]);
        return true;
    });
    return pares;
}

Consulta MontaConsulta(const Filtro& f, const QList<int>& tiposLocalizacao, bool grupoSequencia, Colunas colunas)
{
    const ParametrosLidos p({QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("ES_PREFIXO_SUFIXO"), QStringLiteral("ES_REF_PADRAO")});
    Consulta c;
    const QString padrao2 = f.segundaColuna == 1   ? QStringLiteral("MER.FABRICANTE")
                            : f.segundaColuna == 2 ? CodigoComZerosSql(QStringLiteral("MER.CODIGO"), 5)
                                                   : QStringLiteral("MER.CODIGO_PADRAO");
    // The codes padded with zeros are the list's (see ColunasDaLeitura); joined to a prefix and a
    // suffix, the database's.
    QString codigo2 = QStringLiteral("NULL");
    c.codigo2 = !p[QStringLiteral("GE_TRABALHA_GRADE")].Ligado() ? Consulta::Codigo2::Codigo
                : f.porGrade                                    ? Consulta::Codigo2::CodigoEGrade
                                                                : Consulta::Codigo2::CodigoSemGrade;
    if (p[QStringLiteral("ES_PREFIXO_SUFIXO")].Ligado()) {
        codigo2 = QStringLiteral("TRIM(COALESCE(MER.PREFIXO, '') || COALESCE(") + padrao2 + QStringLiteral(", '') || COALESCE(MER.SUFIXO, ''))");
        c.codigo2 = Consulta::Codigo2::DoBanco;
    }
    c.padrao2PeloCodigo = f.segundaColuna == 2;
    c.sql = QStringLiteral(
                "SELECT MER.CODIGO, %CODIGO_PADRAO%, CAST(") + (c.padrao2PeloCodigo ? QStringLiteral("NULL") : padrao2) +
            QStringLiteral(" AS VARCHAR(50)) AS CODIGO_PADRAO2, CAST(") + codigo2 +
            QStringLiteral(
                " AS VARCHAR(35)) AS CODIGO2, MER.DESCRICAO, %FORNECEDOR%, MER.GRUPO, %FABRICANTE%, MER.SUBGRUPO, %UNIDADE%, "
                "MER.ESTOQUEMIN, MER.ESTOQUEMAX, MER.SALDO, %SG% AS SALDOGRADE, MER.PRECOVENDA, MER.PRECOCUSTO, "
                "CAST(NULL AS NUMERIC(18, 4)) AS SALDOGVENDA, CAST(NULL AS NUMERIC(18, 10)) AS SALDOGCUSTO, "
                "%GRADE% AS GRADE, "
                "CAST(NULL AS NUMERIC(18, 4)) AS SALDOVENDA, CAST(NULL AS NUMERIC(18, 10)) AS SALDOCUSTO, "
                "CAST(NULL AS NUMERIC(18, 2)) AS SUGESTAO, "
                "%REFERENCIA% AS REFERENCIA, MER.LOCALIZACAO, "
                "CAST(NULL AS NUMERIC(18, 2)) AS SUGESTAO2, "
                "%QTELOC% AS QTELOC, "
                "CAST('_________' AS VARCHAR(10)) AS LINHA, "
                "CAST(NULL AS NUMERIC(18, 4)) AS PV, CAST(NULL AS NUMERIC(18, 10)) AS PC, "
                "CAST(NULL AS NUMERIC(18, 2)) AS SALDO2, %CODGRADE% AS CODGRADE, %TIPO_CODIGO%, "
                "%LOCALIZACOES%, "
                "MER.DTREMARCACAOVENDA, MER.DTREMARCACAOCUSTO, %SUFIXO%, %PREFIXO%, CAST(NULL AS NUMERIC(18, 2)) AS DIFSALDO, "
                "MER.APLICACAO, MER.MARKUP_REAL, %PESO% %DE% WHERE %POSITIVO%");
    // Split by grade the grade view gives the rows, its reference is the code of type 2.
    c.sql.replace(QStringLiteral("%GRADE%"), f.porGrade ? QStringLiteral("CAST(MER.GRADE AS VARCHAR(10))") : QStringLiteral("CAST('UN' AS VARCHAR(10))"));
    c.sql.replace(QStringLiteral("%CODGRADE%"), f.porGrade ? QStringLiteral("MER.CODGRADE") : QStringLiteral("0"));
    // The product view's grade balance, locations and location count are sub-selects that the
    // engine evaluates again wherever the statement names them. Listing products, they are chosen
    // and ordered in a derived table, so the sort before the first page carries no sums: after it
    // each product's grades are summed by a sub-select of its own (the statement names the sum
    // once: the values made of it are the list's, see ColunasDaLeitura; a grouped join costs more
    // a row) and its locations in a grouped join (the left join walks the ordered products in
    // turn). Split by grade they are the grade view's plain columns.
    const bool juncoes = !f.porGrade;
    // Grouped by group and subgroup in description order the list is read a pair of names at a
    // time (see Abre); products of the same description come in code order.
    const bool porGrupos = juncoes && f.agrupaGrupo && f.agrupaSubgrupo && f.ordem == Ordem::Descricao;
    // Read a pair at a time, the positive codes are not looked up in the key's index (a bitmap of
    // every product for each pair).
    c.sql.replace(QStringLiteral("%POSITIVO%"), porGrupos ? QStringLiteral("CODIGO + 0 > 0") : QStringLiteral("CODIGO >0"));
    const bool impressas = juncoes && colunas == Colunas::Impressas;
    const QString referencia = QStringLiteral("(SELECT MAX(CM.CODIGO) FROM EST_CODIGOMERCADORIA CM WHERE CM.ID_MERCADORIA = MER.CODIGO "
                                              "AND CM.CODTIPOCODIGOMERCADORIA = :TIPOREF)");
    QStringList localizacoes;
    for (int i = 1; i <= 6; ++i)
        localizacoes << (impressas  ? QStringLiteral("CAST(NULL AS VARCHAR(10)) AS LOCALIZACAO%1")
                         : juncoes ? QStringLiteral("LC.L%1 AS LOCALIZACAO%1")
                                   : QStringLiteral("MER.LOCALIZACAO%1"))
                            .arg(i);
    c.sql.replace(QStringLiteral("%SG%"), juncoes ? QStringLiteral("(SELECT SUM(MG.SALDO) FROM EST_MERCADORIAGRADE MG WHERE MG.ID_MERCADORIA = MER.CODIGO)")
                                              : QStringLiteral("MER.SALDOGRADE"));
    c.sql.replace(QStringLiteral("%QTELOC%"), impressas ? QStringLiteral("CAST(0 AS BIGINT)")
                                              : juncoes ? QStringLiteral("COALESCE(LC.QTELOC, 0)")
                                                        : QStringLiteral("(SELECT COUNT(*) FROM EST_MERC_LOCALIZACAO L WHERE L.ID_MERCADORIA = MER.CODIGO)"));
    c.sql.replace(QStringLiteral("%FORNECEDOR%"), impressas ? QStringLiteral("CAST(NULL AS VARCHAR(50)) AS FORNECEDOR") : QStringLiteral("MER.FORNECEDOR"));
    // Nor do the page models, their totals, group breaks or calculated fields read the stock's
    // values, the manufacturer's name, the code's type, prefix and suffix, the weight or (without
    // the group sequence) the standard code: read a pair of group and subgroup at a time, with the
    // printed columns they are nulls of their type. (In one sorted statement they stay: the
    // engine's order of products that sort alike follows what its sort carries.)
    const bool soImpressas = impressas && porGrupos;
    c.valoresDoEstoque = !soImpressas;
    for (const char* const nome : {"CODIGO_PADRAO", "FABRICANTE", "TIPO_CODIGO", "SUFIXO", "PREFIXO", "PESO"}) {
        const QString coluna = QLatin1String(nome);
        const bool lida = !soImpressas || (grupoSequencia && coluna == QLatin1String("CODIGO_PADRAO"));
        c.sql.replace(QLatin1Char('%') + coluna + QLatin1Char('%'),
                      lida ? QStringLiteral("MER.") + coluna
                           : QStringLiteral("CAST(NULL AS TYPE OF COLUMN VW_MERCADORIA_CODIGO_PADRAO3.%1) AS %1").arg(coluna));
    }
    c.sql.replace(QStringLiteral("%LOCALIZACOES%"), localizacoes.join(QStringLiteral(", ")));
    // The unit's name is the list's (from the unit register, read once), the statement gives its
    // code in the name's column: the product view would look it up for every product.
    c.unidadePeloCodigo = juncoes;
    c.sql.replace(QStringLiteral("%UNIDADE%"), juncoes ? QStringLiteral("CAST(MER.CODUNIDADE AS TYPE OF COLUMN VW_MERCADORIA_CODIGO_PADRAO3.UNIDADE) AS UNIDADE")
                                                      : QStringLiteral("MER.UNIDADE"));
    c.sql.replace(QStringLiteral("%REFERENCIA%"), juncoes ? QStringLiteral("MER.REFERENCIA") : referencia);
    // The derived table carries through the sort only the product's columns the list reads: the
    // view's grade balance, locations and markup band stay unevaluated unless a filter or the order
    // names them.
    c.sql.replace(QStringLiteral("%DE%"), juncoes ? QStringLiteral("FROM (SELECT MER.CODIGO, MER.CODIGO_PADRAO, MER.TIPO_CODIGO, MER.PREFIXO, "
                                                                   "MER.SUFIXO, MER.DESCRICAO, MER.FABRICANTE, %NOMEGRUPO% AS GRUPO, "
                                                                   "%NOMESUBGRUPO% AS SUBGRUPO, MER.LOCALIZACAO, MER.DTREMARCACAOVENDA, MER.DTREMARCACAOCUSTO, "
                                                                   "MER.APLICACAO, MER.SALDO, MER.PRECOVENDA, MER.PRECOCUSTO, MER.CODUNIDADE, "
                                                                   "MER.ESTOQUEMIN, MER.ESTOQUEMAX, MER.PESO, MER.MARKUP_REAL, ") +
                                                        (impressas ? QString() : QStringLiteral("MER.FORNECEDOR, ")) +
                                                        (impressas && !grupoSequencia ? QStringLiteral("CAST(NULL AS VARCHAR(30))") : referencia) +
                                                        QStringLiteral(" AS REFERENCIA FROM VW_MERCADORIA_CODIGO_PADRAO3 MER")
                                                  : QStringLiteral("FROM VW_MERCADORIA_GRADE MER"));
    if (c.sql.contains(QStringLiteral(":TIPOREF"))) c.valores.insert(QStringLiteral("TIPOREF"), f.porGrade ? 2 : p[QStringLiteral("ES_REF_PADRAO")].Inteiro(0));
    if (f.porGrade && f.cor > 0) {
        c.sql += QStringLiteral(" AND MER.CODCOR = :CODCOR");
        c.valores.insert(QStringLiteral("CODCOR"), f.cor);
    }
    if (f.porGrade && f.tamanho > 0) {
        c.sql += QStringLiteral(" AND MER.CODTAMANHO = :CODTAMANHO");
        c.valores.insert(QStringLiteral("CODTAMANHO"), f.tamanho);
    }
    auto igual = [&](const QString& coluna, const QVariant& valor) {
        c.sql += QStringLiteral(" AND ") + coluna + QStringLiteral(" = :") + coluna;
        c.valores.insert(coluna, valor);
    };
    if (f.status == 0) c.sql += QStringLiteral(" AND (ATIVO IS NULL OR ATIVO = 1) ");
    else if (f.status == 1) c.sql += QStringLiteral(" AND (ATIVO = 0) ");
    if (f.tipoProduto == 0) c.sql += QStringLiteral(" AND (CLASSIFICACAO IS NULL OR CLASSIFICACAO = 'V') ");
    else if (f.tipoProduto == 1) c.sql += QStringLiteral(" AND (NOT CLASSIFICACAO IS NULL AND CLASSIFICACAO <> 'V') ");
    if (!f.grupo.isEmpty()) igual(QStringLiteral("GRUPO"), f.grupo);
    if (!f.subgrupo.isEmpty()) igual(QStringLiteral("SUBGRUPO"), f.subgrupo);
    if (!f.fabricante.isEmpty()) igual(QStringLiteral("FABRICANTE"), f.fabricante);
    if (!f.fornecedor.isEmpty()) igual(QStringLiteral("FORNECEDOR"), f.fornecedor);
    if (f.modelo <= Reajuste || f.modelo == ComMarkup) {
        const char* const estoque[] = {" AND SALDOGRADE > 0", " AND SALDOGRADE < 0", " AND ((SALDOGRADE = 0) OR (SALDOGRADE IS NULL))",
                                       " AND SALDOGRADE < ESTOQUEMIN", " AND SALDOGRADE > ESTOQUEMAX", ""};
        c.sql += QLatin1String(estoque[int(f.estoque)]);
    }
    if (f.classificacao1 > 0) igual(QStringLiteral("CODCLASSIFICACAO1"), f.classificacao1);
    if (f.classificacao2 > 0) igual(QStringLiteral("CODCLASSIFICACAO2"), f.classificacao2);

    // Locations: the entries of one type joined by OR, the types joined by AND. With one type
    // registered the free-text location is compared; with several, that type's column (types 1
    // to 6 have one; entries of a higher type cannot be compared and are left out).
    QStringList grupos;
    int n = 0;
    for (int tipo : tiposLocalizacao) {
        QStringList condicoes;
        for (const Localizacao& l : f.localizacoes) {
            if (l.tipo != tipo) continue;
            QString coluna = QStringLiteral("LOCALIZACAO");
            if (tiposLocalizacao.size() > 1) {
                if (tipo < 1 || tipo > 6) continue;
                coluna += QString::number(tipo);
            }
            const QString nome = QStringLiteral("LOC%1").arg(++n);
            const QString valor = l.valor.left(30);
            if (l.busca == 'b') {
                condicoes << QStringLiteral(" (%1 STARTING WITH :%2) ").arg(coluna, nome);
                c.valores.insert(nome, valor);
            } else if (l.busca == 'c') {
                condicoes << QStringLiteral(" (%1 CONTAINING :%2) ").arg(coluna, nome);
                c.valores.insert(nome, valor);
            } else {
                condicoes << QStringLiteral(" (%1 = :%2) ").arg(coluna, nome);
                c.valores.insert(nome, valor);
            }
        }
        if (!condicoes.isEmpty()) grupos << QStringLiteral(" (") + condicoes.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
    }
    if (!grupos.isEmpty()) c.sql += QStringLiteral(" AND ") + grupos.join(QStringLiteral(" AND "));
    if (f.presencaLocalizacao == 1)
        c.sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM EST_MERC_LOCALIZACAO L WHERE L.ID_MERCADORIA = MER.CODIGO)");
    else if (f.presencaLocalizacao == 2)
        c.sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM EST_MERC_LOCALIZACAO L WHERE L.ID_MERCADORIA = MER.CODIGO)");
    if (f.modelo == Reajuste) {
        c.sql += f.precoCusto ? QStringLiteral(" AND DTREMARCACAOCUSTO BETWEEN :DTI AND :DTF")
                              : QStringLiteral(" AND DTREMARCACAOVENDA BETWEEN :DTI AND :DTF");
        c.valores.insert(QStringLiteral("DTI"), f.inicio);
        c.valores.insert(QStringLiteral("DTF"), f.fim);
    }
    if (f.modelo == DiferencaSaldo) c.sql += QStringLiteral(" AND MER.SALDO <> MER.SALDOGRADE ");
    // The grades of one product follow each other in grade order.
    const QString ordem = colunaOrdem(f.ordem, grupoSequencia) + (f.porGrade ? QStringLiteral(",CODGRADE") : QString());
    QString ordenacao;
    if (porGrupos) ordenacao = QStringLiteral(" ORDER BY GRUPO,SUBGRUPO,DESCRICAO,CODIGO");
    else if (f.agrupaGrupo && f.agrupaSubgrupo) ordenacao = QStringLiteral(" ORDER BY GRUPO,SUBGRUPO,") + ordem;
    else if (f.agrupaGrupo) ordenacao = QStringLiteral(" ORDER BY GRUPO,") + ordem;
    else if (f.agrupaSubgrupo) ordenacao = QStringLiteral(" ORDER BY SUBGRUPO,") + ordem;
    else ordenacao = QStringLiteral(" ORDER BY ") + ordem;
    QString depois;
    if (juncoes) {
        QStringList porTipo;
        for (int i = 1; i <= 6; ++i) porTipo << QStringLiteral("MAX(CASE WHEN L.CODLOCALIZACAO = %1 THEN L.VALOR END) AS L%1").arg(i);
        depois = QStringLiteral(") MER");
        if (!impressas)
            depois += QStringLiteral(" LEFT JOIN (SELECT L.ID_MERCADORIA, COUNT(*) AS QTELOC, ") + porTipo.join(QStringLiteral(", ")) +
                      QStringLiteral(" FROM EST_MERC_LOCALIZACAO L GROUP BY L.ID_MERCADORIA) LC ON LC.ID_MERCADORIA = MER.CODIGO");
    }
    c.porGrupos = porGrupos;
    if (porGrupos) {
        c.antesDaParte = c.sql;
        c.depoisDaParte = depois;
    }
    c.sql.replace(QStringLiteral("%NOMEGRUPO%"), QStringLiteral("MER.GRUPO"));
    c.sql.replace(QStringLiteral("%NOMESUBGRUPO%"), QStringLiteral("MER.SUBGRUPO"));
    c.sql += ordenacao + depois;
    c.tituloOrdem = tituloOrdem(f.ordem);
    return c;
}

QString CodigoComZerosSql(const QString& expressao, int digitos)
{
    return QStringLiteral("IIF(%1 < 0, '-' || LPAD(-(%1), MAXVALUE(%2, CHAR_LENGTH(-(%1))), '0'), LPAD(%1, MAXVALUE(%2, CHAR_LENGTH(%1)), '0'))")
        .arg(expressao)
        .arg(digitos);
}

void AcrescentaCodigoComZeros(QString& t, qint64 codigo, int digitos)
{
    char texto[24];
    const char* fim = std::to_chars(texto, texto + sizeof texto, codigo).ptr;
    const char* inicio = texto;
    if (codigo < 0) {
        t += QLatin1Char('-');
        ++inicio;
    }
    for (qsizetype i = fim - inicio; i < digitos; ++i) t += QLatin1Char('0');
    t += QLatin1String(inicio, fim - inicio);
}

namespace {

// What the list makes from each row where the row is read, not the database (whose statement
// gives each as a null of its type), beyond the unit's name: see ColunasDaLeitura.
struct Derivacao {
    bool valoresDoEstoque = true;
    std::optional<QHash<qint64, QVariant>> unidades;
    Consulta::Codigo2 codigo2 = Consulta::Codigo2::DoBanco;
    bool padrao2PeloCodigo = false;
};

// The list's values made from each row where the row is read, not by the database (whose
// statement gives each as a null of its type): the grade balance times the sale and cost prices
// where both are positive (SALDOGVENDA, SALDOGCUSTO) or where the balance is (PV, PC), the balance
// where positive (SALDO2), the minimum less the balance (SUGESTAO), the maximum less the balance
// where it is past the maximum (SUGESTAO2), the stock balance less the grade's (DIFSALDO) and,
// with `valoresDoEstoque`, the stock balance times the prices where both are positive
// (SALDOVENDA, SALDOCUSTO); zero otherwise. Exact as the database's: a product carries the places
// of both, none where an operand is none, and a row refused where a value would not fit in the
// database's integer. With `unidades` (names by code; none for a name not given), the unit's
// column comes with the code and leaves with its name (none for no code or a code not registered).
// CODIGO2 and CODIGO_PADRAO2 are made of the product's code (and grade) as CodigoComZerosSql
// would, where `codigo2` and `padrao2PeloCodigo` say so (Consulta).
DataSet::ColunasDerivadas ColunasDaLeitura(Derivacao dv)
{
    using Valor = DataSet::ValorLido;
    DataSet::ColunasDerivadas d;
    d.entradas = QStringList{QStringLiteral("SALDOGRADE"), QStringLiteral("PRECOVENDA"), QStringLiteral("PRECOCUSTO"), QStringLiteral("ESTOQUEMIN"),
                             QStringLiteral("ESTOQUEMAX"), QStringLiteral("SALDO")};
    d.saidas = QStringList{QStringLiteral("SALDOGVENDA"), QStringLiteral("SALDOGCUSTO"), QStringLiteral("SUGESTAO"), QStringLiteral("SUGESTAO2"),
                           QStringLiteral("PV"), QStringLiteral("PC"), QStringLiteral("SALDO2"), QStringLiteral("DIFSALDO")};
    if (dv.valoresDoEstoque) d.saidas << QStringLiteral("SALDOVENDA") << QStringLiteral("SALDOCUSTO");
    // Where each further column comes in and goes out (-1: not made).
    const auto entrada = [&](const QString& nome) {
        const qsizetype i = d.entradas.indexOf(nome);
        if (i >= 0) return int(i);
        d.entradas << nome;
        return int(d.entradas.size() - 1);
    };
    const auto saida = [&](const QString& nome) {
        d.saidas << nome;
        return int(d.saidas.size() - 1);
    };
    const bool codigo2 = dv.codigo2 != Consulta::Codigo2::DoBanco;
    const int eUnidade = dv.unidades ? entrada(QStringLiteral("UNIDADE")) : -1, sUnidade = dv.unidades ? saida(QStringLiteral("UNIDADE")) : -1;
    const int eCodigo = codigo2 || dv.padrao2PeloCodigo ? entrada(QStringLiteral("CODIGO")) : -1;
    const int eGrade = dv.codigo2 == Consulta::Codigo2::CodigoEGrade ? entrada(QStringLiteral("CODGRADE")) : -1;
    const int sCodigo2 = codigo2 ? saida(QStringLiteral("CODIGO2")) : -1;
    const int sPadrao2 = dv.padrao2PeloCodigo ? saida(QStringLiteral("CODIGO_PADRAO2")) : -1;
    d.calcula = [dv = std::move(dv), eUnidade, sUnidade, eCodigo, eGrade, sCodigo2, sPadrao2](const Valor* e, Valor* s) {
        const auto numero = [](const DecimalEscalado& n) { return Valor{Valor::Forma::Numero, n, {}}; };
        const auto nulo = [](const Valor& v) { return v.forma != Valor::Forma::Numero; };
        const auto positivo = [&](const Valor& v) { return !nulo(v) && v.numero.valor > 0; };
        const auto texto = [](QString t) { return Valor{Valor::Forma::Texto, {}, std::move(t)}; };
        const Valor &grade = e[0], &venda = e[1], &custo = e[2], &minimo = e[3], &maximo = e[4], &saldo = e[5];
        // A zero at the places of each product: a balance's two and a price's two (sale) or eight (cost).
        const DecimalEscalado zeroVenda{0, 4}, zeroCusto{0, 10};
        // CASE WHEN a > 0 AND b > 0 THEN a * b ELSE 0 END
        const auto produtoDosPositivos = [&](const Valor& a, const Valor& b, const DecimalEscalado& zero) {
            return numero(positivo(a) && positivo(b) ? a.numero.vezes(b.numero) : zero);
        };
        // CASE WHEN a > 0 THEN a * b ELSE 0 END: none where b is none
        const auto produtoSePositivo = [&](const Valor& a, const Valor& b, const DecimalEscalado& zero) {
            return !positivo(a) ? numero(zero) : nulo(b) ? Valor{} : numero(a.numero.vezes(b.numero));
        };
        const auto diferenca = [&](const Valor& a, const Valor& b) { return nulo(a) || nulo(b) ? Valor{} : numero(a.numero.menos(b.numero)); };
        const bool passaDoMaximo = !nulo(grade) && !nulo(maximo) && grade.numero.compara(maximo.numero) > 0;
        s[0] = produtoDosPositivos(grade, venda, zeroVenda);          // SALDOGVENDA
        s[1] = produtoDosPositivos(grade, custo, zeroCusto);          // SALDOGCUSTO
        s[2] = diferenca(minimo, grade);                              // SUGESTAO
        s[3] = passaDoMaximo ? diferenca(maximo, grade) : Valor{};    // SUGESTAO2
        s[4] = produtoSePositivo(grade, venda, zeroVenda);            // PV
        s[5] = produtoSePositivo(grade, custo, zeroCusto);            // PC
        s[6] = positivo(grade) ? grade : numero({0, 2});              // SALDO2
        s[7] = diferenca(saldo, grade);                               // DIFSALDO
        if (dv.valoresDoEstoque) {
            s[8] = produtoDosPositivos(saldo, venda, zeroVenda);      // SALDOVENDA
            s[9] = produtoDosPositivos(saldo, custo, zeroCusto);      // SALDOCUSTO
        }
        if (sUnidade >= 0) {
            bool ok = false;
            const qint64 codigo = e[eUnidade].forma == Valor::Forma::Texto ? e[eUnidade].texto.toLongLong(&ok) : 0;
            const QVariant nome = ok ? dv.unidades->value(codigo) : QVariant();
            s[sUnidade] = nome.isNull() ? Valor{} : texto(nome.toString());   // UNIDADE
        }
        if (sCodigo2 >= 0 || sPadrao2 >= 0) {
            // room for the code, a hyphen and the grade's code
            QString codigo;
            if (!nulo(e[eCodigo])) {
                codigo.reserve(9);
                AcrescentaCodigoComZeros(codigo, e[eCodigo].numero.valor, 5);
            }
            if (sPadrao2 >= 0) s[sPadrao2] = codigo.isNull() ? Valor{} : texto(codigo);   // CODIGO_PADRAO2
            if (sCodigo2 >= 0) {                                                          // CODIGO2
                if (codigo.isNull() || (eGrade >= 0 && nulo(e[eGrade]))) {
                    s[sCodigo2] = Valor{};
                } else {
                    if (dv.codigo2 == Consulta::Codigo2::CodigoSemGrade) {
                        codigo += QLatin1String("-000");
                    } else if (dv.codigo2 == Consulta::Codigo2::CodigoEGrade) {
                        codigo += QLatin1Char('-');
                        AcrescentaCodigoComZeros(codigo, e[eGrade].numero.valor, 3);
                    }
                    s[sCodigo2] = texto(std::move(codigo));
                }
            }
        }
    };
    return d;
}

} // namespace

std::unique_ptr<DataSet> Abre(const Filtro& f, Colunas colunas)
{
    QList<int> tipos;
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn, QStringLiteral("SELECT CODLOCALIZACAO FROM EST_LOCALIZACAO ORDER BY CODLOCALIZACAO"));
    while (q.next()) tipos << q.value(0).toInt();
    const Consulta c = MontaConsulta(f, tipos, PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado(), colunas);
    auto ds = std::make_unique<DataSet>(dmSYS->SQLConn, c.sql);
    for (auto it = c.valores.cbegin(); it != c.valores.cend(); ++it) ds->setParametro(it.key(), it.value());
    if (c.porGrupos) ds->setPartes(partesPorGrupo(c));
    Derivacao dv;
    dv.valoresDoEstoque = c.valoresDoEstoque;
    dv.codigo2 = c.codigo2;
    dv.padrao2PeloCodigo = c.padrao2PeloCodigo;
    if (c.unidadePeloCodigo) {
        dv.unidades.emplace();
        QSqlQuery u = ExecutaSql(dmSYS->SQLConn, QStringLiteral("SELECT CODUNIDADE, NOME FROM EST_UNIDADE"));
        while (u.next()) dv.unidades->insert(u.value(0).toLongLong(), u.value(1));
    }
    ds->setColunasDerivadas(ColunasDaLeitura(std::move(dv)));
    ds->setPacketRecords(20);
    const int modelo = f.modelo;
    if (modelo >= Consignacao && modelo <= ComMarkup) {
        for (const char* campo : {"SALDOCONSIGNADO", "SALDOTOTAL", "PVTOTAL", "PCTOTAL"})
            ds->adicionaCalculado(QLatin1String(campo), TipoCampo::Decimal);
        // One call of the consignment procedure per row shown or printed.
        ds->OnCalcFields = [modelo](DataSet& d) {
            const double consignado = PegaSaldoConsignado(int(d.FieldByName(QStringLiteral("CODIGO")).AsInteger()));
            const double total = modelo == SoConsignado ? consignado : d.FieldByName(QStringLiteral("SALDOGRADE")).AsFloat() + consignado;
            d.FieldByName(QStringLiteral("SALDOCONSIGNADO")).SetAsFloat(consignado);
            d.FieldByName(QStringLiteral("SALDOTOTAL")).SetAsFloat(total);
            d.FieldByName(QStringLiteral("PVTOTAL")).SetAsCurrency(ValorDoSaldo(d.FieldByName(QStringLiteral("PRECOVENDA")).AsCurrency(), total));
            d.FieldByName(QStringLiteral("PCTOTAL")).SetAsCurrency(ValorDoSaldo(MoedaExataDe(d.FieldByName(QStringLiteral("PRECOCUSTO")).Value()), total));
        };
    }
    ds->Open();
    const char* const legendas[][2] = {
        {"CODIGO", "Codigo"},          {"CODIGO_PADRAO", "Referência"}, {"CODIGO_PADRAO2", "Referência"}, {"CODIGO2", "Refer.Prefixo/Sufixo"},
        {"DESCRICAO", "Descricao"},    {"FORNECEDOR", "Fornecedor"},    {"GRUPO", "Grupo"},               {"FABRICANTE", "Fabricante"},
        {"SUBGRUPO", "Subgrupo"},      {"UNIDADE", "Unidade"},          {"ESTOQUEMIN", "Est.Mínimo"},     {"ESTOQUEMAX", "Est.Máximo"},
        {"SALDO", "Saldo"},            {"SALDOGRADE", "Sld.Grade"},     {"PRECOVENDA", "Pr.Venda"},       {"PRECOCUSTO", "Pr.Custo"},
        {"SALDOGVENDA", "Total Venda"}, {"SALDOGCUSTO", "Total Custo"}, {"LINHA", "BALANCO"}};
    for (const auto& l : legendas) ds->FieldByName(QLatin1String(l[0])).setDisplayLabel(QString::fromUtf8(l[1]));
    if (Campo* c2 = ds->FindField(QStringLiteral("SALDOCONSIGNADO"))) {
        c2->setDisplayLabel(QStringLiteral("Sld.Consig"));
        ds->FieldByName(QStringLiteral("SALDOTOTAL")).setDisplayLabel(QStringLiteral("Sld.Total"));
        ds->FieldByName(QStringLiteral("PVTOTAL")).setDisplayLabel(QStringLiteral("PV Total"));
        ds->FieldByName(QStringLiteral("PCTOTAL")).setDisplayLabel(QStringLiteral("PC Total"));
    }
    for (const char* c2 : {"ESTOQUEMIN", "ESTOQUEMAX", "SALDO", "SALDOGRADE", "SUGESTAO"})
        ds->FieldByName(QLatin1String(c2)).setDisplayFormat(QStringLiteral("#0.00"));
    for (const char* c2 : {"PRECOVENDA", "SALDOGVENDA", "SALDOGCUSTO", "SALDOVENDA", "SALDOCUSTO"})
        ds->FieldByName(QLatin1String(c2)).setDisplayFormat(QStringLiteral("#,##0.00"));
    ds->FieldByName(QStringLiteral("PRECOCUSTO"))
        .setDisplayFormat(QStringLiteral("#,##0.") + QString(PegaParametro(QStringLiteral("GE_CASAS_PC")).Inteiro(2), QLatin1Char('0')));
    return ds;
}

} // namespace RelacaoMercadorias
