#include "stock/relatorios/SugestaoCompra.h"

#include "framework/ExecutaSql.h"
#include "framework/LeituraEmPartes.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/ConexaoPropria.h"
#include "platform/data/CursorFirebird.h"
#include "platform/data/DataSet.h"
#include "platform/data/DecimalEscalado.h"
#include "platform/data/Transacao.h"
#include "stock/RotinasEstoque.h"
#include "stock/relatorios/RelatoriosEstoque.h"

#include <QHash>
#include <QLocale>
#include <QMultiHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>
#include <stdexcept>
#include <vector>

namespace SugestaoCompra {

using RelatoriosEstoque::Posicional;
using RelatoriosEstoque::SqlPosicional;

namespace {

struct DefCampo {
    const char* nome;
    TipoCampo tipo;
    int tamanho;
    const char* rotulo;   // "" = the field's name
    int largura;
    const char* mascara;
};

// The result fields in the order of the export: the 14 of the text report, then the rest.
const DefCampo campos[] = {
    {"CODIGO", TipoCampo::Inteiro, 0, "COD.", 6, "000000"},
    {"CODIGO2", TipoCampo::Texto, 30, "", 20, ""},
    {"DESCRICAO", TipoCampo::Texto, 50, "", 20, ""},
    {"PRECOVENDA", TipoCampo::Decimal, 0, "PR.VENDA", 8, "#,##0.00 "},
    {"FABRICANTE", TipoCampo::Texto, 50, "", 14, ""},
    {"PRECOCUSTO", TipoCampo::Decimal, 0, "PR.CUSTO", 8, "#,##0.00 "},
    {"SALDOGRADE", TipoCampo::Decimal, 0, "EST.ATUAL", 9, "#,##0.00"},
    {"ESTOQUEMIN", TipoCampo::Decimal, 0, "EST.MIN", 7, "###0.00 "},
    {"ESTOQUEMAX", TipoCampo::Decimal, 0, "EST.MAX", 7, "###0.00 "},
    {"ENTRADA", TipoCampo::Decimal, 0, "", 8, "###0.00 "},
    {"SALDOCONSIGNADO", TipoCampo::Decimal, 0, "CONSIG.", 9, "###0.00 "},
    {"MOVIMENTO", TipoCampo::Decimal, 0, "QT.SAIDA", 9, "#,##0.00"},
    {"SUGESTAO", TipoCampo::Decimal, 0, "", 8, "#,##0"},
    {"TOTALSUG", TipoCampo::Decimal, 0, "TOTAL SUG", 9, "#,##0.00 "},
    {"FORNECEDOR", TipoCampo::Texto, 100, "", 0, ""},
    {"GRUPO", TipoCampo::Texto, 50, "", 0, ""},
    {"CODIGO_PADRAO", TipoCampo::Texto, 30, "REFERENCIA", 0, ""},
    {"LOCALIZACAO", TipoCampo::Texto, 50, "", 0, ""},
    {"SUBGRUPO", TipoCampo::Texto, 50, "", 0, ""},
    {"SALDO", TipoCampo::Decimal, 0, "", 0, ""},
    {"UNIDADE", TipoCampo::Texto, 20, "", 0, ""},
    {"TIPO_CODIGO", TipoCampo::Inteiro, 0, "", 0, ""},
    {"CODGRADE", TipoCampo::Inteiro, 0, "", 0, ""},
    {"GRADE", TipoCampo::Texto, 10, "", 0, ""},
    {"SALDOVENDA", TipoCampo::Decimal, 0, "", 0, ""},
    {"SALDOCUSTO", TipoCampo::Decimal, 0, "", 0, ""},
    {"SALDOGVENDA", TipoCampo::Decimal, 0, "", 0, ""},
    {"SALDOGCUSTO", TipoCampo::Decimal, 0, "", 0, ""},
    {"REFERENCIA", TipoCampo::Texto, 30, "", 0, ""},
    {"PREFIXO", TipoCampo::Texto, 10, "", 0, ""},
    {"SUFIXO", TipoCampo::Texto, 10, "", 0, ""},
    {"APLICACAO", TipoCampo::Texto, 200, "", 0, ""},
};

// "Quantidade Vendida" sorts by the quantity that left, the largest first: the statement gives the
// products by code inside their groups and the program orders them once the quantities are known.
QString colunaOrdem(Ordem o, bool grupoSequencia)
{
    return o == Ordem::QuantidadeVendida ? QStringLiteral("CODIGO") : RelatoriosEstoque::ColunaOrdemProduto(int(o), grupoSequencia);
}

// The period in the pieces it is read from: the months from `primeiroMes` to `ultimoMes` from the
// month sums the database keeps (none when `primeiroMes` is null), and runs of days from the lines,
// added (sinal 1) or taken away (-1). A month the period covers only in part is read either as its
// days inside the period or as its sum less its days outside, whichever has fewer days up to
// `hoje` (lines are seldom dated ahead).
struct Dias {
    QDate de, ate;
    int sinal;
};
struct Partes {
    QDate primeiroMes, ultimoMes;
    std::vector<Dias> dias;
};
Partes partesDoPeriodo(const QDate& inicio, const QDate& fim, const QDate& hoje)
{
    Partes p;
    const auto custo = [&](const QDate& de, const QDate& ate) { return std::max<qint64>(0, de.daysTo(std::min(ate, hoje)) + 1); };
    for (QDate mes(inicio.year(), inicio.month(), 1); inicio <= fim && mes <= fim; mes = mes.addMonths(1)) {
        const QDate fimMes = mes.addMonths(1).addDays(-1);
        const QDate de = std::max(mes, inicio), ate = std::min(fimMes, fim);
        if ((de > mes || ate < fimMes) && custo(de, ate) <= custo(mes, de.addDays(-1)) + custo(ate.addDays(1), fimMes)) {
            p.dias.push_back({de, ate, 1});
            continue;
        }
        if (p.primeiroMes.isNull()) p.primeiroMes = mes;
        p.ultimoMes = mes;
        if (de > mes) p.dias.push_back({mes, de.addDays(-1), -1});
        if (ate < fimMes) p.dias.push_back({ate.addDays(1), fimMes, -1});
    }
    return p;
}

// What left (sold less returned) and what came in by purchase in the period, per product (NULL:
// no such line).
struct QuantidadesSugestao {
    QVariant saida, entrada;
};
using Quantidades = QHash<int, QuantidadesSugestao>;

// The statements of the period's pieces, each giving per row a product, its outflow lines' count
// and quantity and its purchase lines' count and quantity (a product may come in several rows).
struct Peca {
    QString sql;
    QVariantList valores;
    // The same rows of the products whose code lies between two more "?", read in ranges of codes
    // on several connections (empty: read whole).
    QString porFaixas = {};
};
std::vector<Peca> pecasDasQuantidades(const QDate& inicio, const QDate& fim)
{
    const Partes partes = partesDoPeriodo(inicio, fim, QDate::currentDate());
    std::vector<Peca> pecas;
    if (!partes.primeiroMes.isNull()) {
        // The months summed per product first, walking the table in its key's order (no sort of
        // millions of rows); what is left to sort is about a row per product and piece.
        const QString somas = QStringLiteral("SELECT ID_MERCADORIA, SUM(QTDSAIDA) AS QTDSAIDA, SUM(SAIDA) AS SAIDA, SUM(QTDENTRADA) AS "
                                             "QTDENTRADA, SUM(ENTRADA) AS ENTRADA FROM ENS_SAIDA_MES WHERE MES BETWEEN ? AND ?%1 GROUP BY ID_MERCADORIA");
        pecas.push_back({somas.arg(QString()), {partes.primeiroMes, partes.ultimoMes},
                         somas.arg(QStringLiteral(" AND ID_MERCADORIA BETWEEN CAST(? AS BIGINT) AND CAST(? AS BIGINT)"))});
        pecas.push_back({QStringLiteral("SELECT ID_MERCADORIA, QTDSAIDA, SAIDA, QTDENTRADA, ENTRADA FROM ENS_SAIDA_MES_MOV WHERE MES BETWEEN ? AND ?"),
                         {partes.primeiroMes, partes.ultimoMes}});
    }
    for (const Dias& d : partes.dias) {
        const QString s = d.sinal > 0 ? QString() : QStringLiteral("-");
        pecas.push_back({QStringLiteral("SELECT ID_MERCADORIA, %1QTDSAIDA, %1SAIDA, %1QTDENTRADA, %1ENTRADA FROM VW_ENS_SAIDA_MES_ITEM "
                                        "WHERE DTMOVIMENTO + 0 BETWEEN ? AND ?")
                             .arg(s),
                         {d.de, d.ate}});
    }
    return pecas;
}

// The quantities from the lines that count in the grade balances (see ENS_SAIDA_MES): the whole
// months from the sums kept per product and month (at most 12 rows a product for a year, instead of
// every line of it), the rest from the lines by their date, summed by the engine to the same
// decimals as the lines; NULL when no line counts. Read on `banco` in one statement (the pending
// changes of the month sums already folded).
Quantidades quantidadesDaSugestao(const QSqlDatabase& banco, const std::vector<Peca>& pecas)
{
    QStringList selects;
    QVariantList valores;
    for (const Peca& p : pecas) {
        selects << p.sql;
        valores << p.valores;
    }
    Quantidades r;
    if (selects.isEmpty()) return r;
    QSqlQuery q = ExecutaSql(banco,
                             QStringLiteral("SELECT ID_MERCADORIA, IIF(SUM(QTDSAIDA) > 0, SUM(SAIDA), NULL), IIF(SUM(QTDENTRADA) > 0, "
                                            "SUM(ENTRADA), NULL) FROM (") +
                                 selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") GROUP BY ID_MERCADORIA"),
                             valores);
    while (q.next()) r.insert(q.value(0).toInt(), {q.value(1), q.value(2)});
    return r;
}

// An exact decimal as Qt's driver gives it (its scaled integer times the power of ten, in the
// shortest text of that double): a row read through the cursor then makes the same values, and the
// same suggestion, as one the driver read.
QString comoDoDriver(const DecimalEscalado& d)
{
    return QString::number(double(d.valor) * std::pow(10.0, -d.casas), 'g', QLocale::FloatingPointShortest);
}

// The pieces' rows summed per product as they are read (one or several pieces, on one connection).
struct Somas {
    struct DoProduto {
        qint64 saidas = 0, entradas = 0;   // lines
        DecimalEscalado saida, entrada;
    };
    QHash<int, DoProduto> produtos;
    int casasSaida = 0, casasEntrada = 0;   // of the pieces' columns
    void soma(const Peca& peca, const QSqlDatabase& banco)
    {
        const bool porFaixas = !peca.porFaixas.isEmpty();
        std::unique_ptr<CursorFirebird> c = porFaixas ? CursorFirebird::abre(banco, peca.porFaixas, peca.valores + QVariantList{qint64(1), qint64(0)})
                                                      : CursorFirebird::abre(banco, peca.sql, peca.valores);
        if (!c) throw std::runtime_error("A sugestão de compra não pôde ler as quantidades do período.");
        casasSaida = std::max(casasSaida, c->descricao(2).casas);
        casasEntrada = std::max(casasEntrada, c->descricao(4).casas);
        if (porFaixas) {
            c->fecha();
            std::vector<Somas> partes(size_t(std::max(1, DataSet::leitoresAdiante())));
            const std::optional<bool> lido = LeituraEmPartes::le(
                banco, {peca.porFaixas, QStringLiteral("SELECT MIN(ID_MERCADORIA) FROM ENS_SAIDA_MES WHERE ID_MERCADORIA >= CAST(? AS BIGINT)"), peca.valores},
                int(partes.size()), nullptr,
                [&](int leitor, LeituraEmPartes::Linha& l) { partes[size_t(leitor)].linha([&](int i) { return l.valor(i); }); }, [](int) {});
            if (!lido) throw std::runtime_error("A sugestão de compra não pôde ler as quantidades do período.");
            for (Somas& parte : partes) junta(std::move(parte));
            return;
        }
        QVector<QVariant> v;
        while (c->proxima(v)) linha([&](int i) { return v[i]; });
    }
    // A row of a piece, its values by column.
    template <typename Valor> void linha(const Valor& valor)
    {
        const auto decimal = [](const QVariant& v) {
            if (v.metaType() == QMetaType::fromType<DecimalEscalado>()) return v.value<DecimalEscalado>();
            return DecimalEscalado{v.toLongLong(), 0};
        };
        DoProduto& p = produtos[valor(0).toInt()];
        p.saidas += valor(1).toLongLong();
        p.saida = p.saida.mais(decimal(valor(2)));
        p.entradas += valor(3).toLongLong();
        p.entrada = p.entrada.mais(decimal(valor(4)));
    }
    // As the pieces summed by the engine in one statement give them: a quantity only where lines of
    // its kind count, to the places of the pieces' column.
    Quantidades quantidades() const
    {
        Quantidades r;
        r.reserve(produtos.size());
        for (auto it = produtos.cbegin(); it != produtos.cend(); ++it) {
            const auto valor = [](qint64 linhas, const DecimalEscalado& soma, int casas) {
                return linhas > 0 ? QVariant(comoDoDriver(soma.mais(DecimalEscalado{0, casas}))) : QVariant();
            };
            r.insert(it.key(), {valor(it->saidas, it->saida, casasSaida), valor(it->entradas, it->entrada, casasEntrada)});
        }
        return r;
    }
    void junta(Somas&& o)
    {
        if (produtos.isEmpty()) produtos.swap(o.produtos);
        casasSaida = std::max(casasSaida, o.casasSaida);
        casasEntrada = std::max(casasEntrada, o.casasEntrada);
        for (auto it = o.produtos.cbegin(); it != o.produtos.cend(); ++it) {
            DoProduto& p = produtos[it.key()];
            p.saidas += it->saidas;
            p.saida = p.saida.mais(it->saida);
            p.entradas += it->entradas;
            p.entrada = p.entrada.mais(it->entrada);
        }
    }
};

double numero(const QVariant& v) { return v.isValid() && !v.isNull() ? ValorNumerico(v) : 0.0; }

// Rows held, each its values one after another, in blocks of rows that stay where they are (no
// copy of the rows already held as more come, nor room reserved for twice as many); a block's
// memory goes back as soon as each of its rows has been written or left out.
class Guardadas {
public:
    struct Bloco {
        std::unique_ptr<QVariant[]> valores;
        size_t linhas = 0, prontas = 0;
    };
    struct Linha {
        const QVariant* valores;
        Bloco* bloco;
    };
    explicit Guardadas(int colunas) : m_colunas(size_t(colunas)) {}
    QVariant* nova()
    {
        if (m_blocos.empty() || m_blocos.back()->linhas == PorBloco) {
            m_blocos.push_back(std::make_unique<Bloco>());
            m_blocos.back()->valores = std::make_unique<QVariant[]>(PorBloco * m_colunas);
        }
        Bloco& b = *m_blocos.back();
        return &b.valores[b.linhas++ * m_colunas];
    }
    template <typename F> void cada(F&& f) const
    {
        for (const std::unique_ptr<Bloco>& b : m_blocos)
            for (size_t i = 0; i < b->linhas; ++i) f(Linha{&b->valores[i * m_colunas], b.get()});
    }
    static void pronta(const Linha& l)
    {
        if (++l.bloco->prontas == l.bloco->linhas) l.bloco->valores.reset();
    }

private:
    static constexpr size_t PorBloco = 1024;
    size_t m_colunas;
    std::vector<std::unique_ptr<Bloco>> m_blocos;
};

} // namespace

double Calcula(const Filtro& f, double movimento, double estoqueMinimo, double saldoGrade)
{
    const qint64 dias = f.inicio.daysTo(f.fim);
    double sugestao = 0;
    if (dias > 0) sugestao = ArredondaDecimal(movimento / double(dias) * (f.meses * 30), 2, Desempate::Par);
    const double inteiro = std::trunc(sugestao);
    if (sugestao - inteiro > 0) sugestao = inteiro + 1;
    if (f.tipo == Tipo::EstoqueMinimo && sugestao == 0) sugestao = estoqueMinimo;
    if (saldoGrade > 0 && sugestao > 0) sugestao -= saldoGrade;
    if (sugestao < 0) sugestao = 0;
    return sugestao;
}

namespace {

// The statement of the rows in its pieces: its columns, the products it reads and their order.
struct Pecas {
    QString colunas, referencia, origem, ordem;
    QVariantMap valores;
};
Pecas pecas(const Filtro& f, bool grupoSequencia)
{
    Pecas p;
    p.colunas = QStringLiteral(
        "MER.CODIGO, MER.CODIGO_PADRAO, MER.TIPO_CODIGO, MER.DESCRICAO, MER.FORNECEDOR, MER.FABRICANTE, MER.GRUPO, "
        "MER.SUBGRUPO, MER.LOCALIZACAO, MER.PREFIXO, MER.SUFIXO, MER.SALDO, MER.SALDOGRADE, MER.PRECOVENDA, MER.PRECOCUSTO, "
        "MER.UNIDADE, MER.ESTOQUEMIN, MER.ESTOQUEMAX, MER.APLICACAO, 0 AS CODGRADE, 'UN' AS GRADE, ");
    p.referencia = QStringLiteral("(SELECT MIN(CM.CODIGO) FROM EST_CODIGOMERCADORIA CM WHERE CM.ID_MERCADORIA = MER.CODIGO "
                                  "AND CM.CODTIPOCODIGOMERCADORIA = :TIPOREF) AS REFERENCIA ");
    p.origem = QStringLiteral("FROM VW_MERCADORIA_CODIGO_PADRAO3 MER WHERE CODIGO >0 ");
    p.valores = {{QStringLiteral("TIPOREF"), PegaParametro(QStringLiteral("ES_REF_PADRAO")).Inteiro(0)}};
    if (f.tipo == Tipo::EstoqueMinimo) p.origem += QStringLiteral("AND MER.SALDOGRADE < MER.ESTOQUEMIN ");
    auto filtro = [&](const QString& coluna, const QString& valor) {
        if (valor.isEmpty()) return;
        p.origem += QStringLiteral(" AND ") + coluna + QStringLiteral(" = :") + coluna;
        p.valores.insert(coluna, valor);
    };
    filtro(QStringLiteral("GRUPO"), f.grupo);
    filtro(QStringLiteral("SUBGRUPO"), f.subgrupo);
    filtro(QStringLiteral("FABRICANTE"), f.fabricante);
    filtro(QStringLiteral("FORNECEDOR"), f.fornecedor);
    QStringList chaves;
    if (f.agrupaGrupo) chaves << QStringLiteral("GRUPO");
    if (f.agrupaSubgrupo) chaves << QStringLiteral("SUBGRUPO");
    chaves << colunaOrdem(f.ordem, grupoSequencia).split(QLatin1Char(','));
    // Ties in the code, then in the standard code (a product with several of them has a row for
    // each): the same order however the rows are read.
    for (const QString& desempate : {QStringLiteral("CODIGO"), QStringLiteral("CODIGO_PADRAO")})
        if (!chaves.contains(desempate)) chaves << desempate;
    p.ordem = QStringLiteral(" ORDER BY ") + chaves.join(QLatin1Char(','));
    return p;
}

// The rows of `sql` with the stock at the sale and cost prices after their columns: the grade
// balance, a look-up of the product's grades, is summed once a row rather than once each time it is
// named.
QString comSaldosAPreco(const QString& sql)
{
    return QStringLiteral(
               "SELECT T.*, CASE WHEN T.SALDO > 0 AND T.PRECOVENDA > 0 THEN T.SALDO * T.PRECOVENDA ELSE 0 END AS SALDOVENDA, "
               "CASE WHEN T.SALDO > 0 AND T.PRECOCUSTO > 0 THEN T.SALDO * T.PRECOCUSTO ELSE 0 END AS SALDOCUSTO, "
               "CASE WHEN T.SALDOGRADE > 0 AND T.PRECOVENDA > 0 THEN T.SALDOGRADE * T.PRECOVENDA ELSE 0 END AS SALDOGVENDA, "
               "CASE WHEN T.SALDOGRADE > 0 AND T.PRECOCUSTO > 0 THEN T.SALDOGRADE * T.PRECOCUSTO ELSE 0 END AS SALDOGCUSTO FROM (") +
           sql + QStringLiteral(") T");
}

Consulta consulta(const Pecas& p)
{
    return {comSaldosAPreco(QStringLiteral("SELECT ") + p.colunas + p.referencia + p.origem) + p.ordem, p.valores};
}

} // namespace

Consulta MontaConsulta(const Filtro& f, bool grupoSequencia) { return consulta(pecas(f, grupoSequencia)); }

std::unique_ptr<DataSet> Abre(const Filtro& f)
{
    const ParametrosLidos p({QStringLiteral("GE_TRABALHA_GRUPOSEQ"), QStringLiteral("ES_CONSIG_SUGESTAO"),
                             QStringLiteral("ES_PREFIXO_SUFIXO")});
    const bool consignado = p[QStringLiteral("ES_CONSIG_SUGESTAO")].Ligado();
    const bool prefixoSufixo = p[QStringLiteral("ES_PREFIXO_SUFIXO")].Ligado();
    const Pecas pc = pecas(f, p[QStringLiteral("GE_TRABALHA_GRUPOSEQ")].Ligado());

    auto ds = std::make_unique<DataSet>();
    for (const DefCampo& d : campos) {
        Campo& campo = ds->adicionaCampo(QLatin1String(d.nome), d.tipo, d.tamanho);
        if (*d.rotulo) campo.setDisplayLabel(QString::fromUtf8(d.rotulo));
        if (d.largura > 0) campo.setDisplayWidth(d.largura);
        if (*d.mascara) {
            campo.setOrigin(QString::fromUtf8(d.mascara));
            if (d.tipo != TipoCampo::Inteiro) campo.setDisplayFormat(QString::fromUtf8(d.mascara).trimmed());
        }
    }
    ds->CreateDataSet();

    // The product rows are read in ranges of their codes on several connections at the same time
    // (their order read apart, as codes alone), while each piece of the period's quantities is
    // summed on connections of its own; all of it on the program's connection, in one statement
    // for the quantities and one for the rows, when it is inside a transaction (what it changed
    // there is seen only on it) or is not read through the client library's own cursor. A
    // connection that does not open leaves its statement to the program's one.
    ConsolidaSaidasDoMes();
    const Consulta c = consulta(pc);
    const SqlPosicional todos = Posicional(c.sql, c.valores);
    const SqlPosicional entre = Posicional(comSaldosAPreco(QStringLiteral("SELECT ") + pc.colunas + pc.referencia + pc.origem +
                                                           QStringLiteral(" AND MER.CODIGO BETWEEN CAST(? AS BIGINT) AND CAST(? AS BIGINT)")),
                                           pc.valores);
    // The rows' columns, described by running it over no code.
    const std::unique_ptr<CursorFirebird> descrito =
        Transacao::ativa(dmSYS->SQLConn) ? nullptr : CursorFirebird::abre(dmSYS->SQLConn, entre.sql, entre.valores + QVariantList{qint64(1), qint64(0)});
    const bool aoLado = descrito != nullptr;
    const auto emOutraConexao = [&](const QString& nome, auto le) {
        using Resultado = decltype(le(dmSYS->SQLConn));
        return std::async(std::launch::async, [conexao = ConexaoPropria::Parametros::de(dmSYS->SQLConn), nome, le]() -> std::optional<Resultado> {
            ConexaoPropria propria(conexao, nome);
            if (!propria.aberta()) return std::nullopt;
            return le(propria.db());
        });
    };
    const std::vector<Peca> pecasDoPeriodo = pecasDasQuantidades(f.inicio, f.fim);
    const auto somaPeca = [](const Peca& peca) {
        return [peca](const QSqlDatabase& banco) {
            Somas s;
            s.soma(peca, banco);
            return s;
        };
    };
    // The products' codes in the statement's order, with the standard code that tells apart the
    // rows of a product with several of them.
    const auto leOrdem = [ordem = Posicional(QStringLiteral("SELECT MER.CODIGO, MER.CODIGO_PADRAO") +
                                                 (pc.ordem.contains(QLatin1String("REFERENCIA")) ? QStringLiteral(", ") + pc.referencia
                                                                                                  : QStringLiteral(" ")) +
                                                 pc.origem + pc.ordem,
                                             pc.valores)](const QSqlDatabase& banco) {
        std::vector<std::pair<qint64, QVariant>> codigos;
        QSqlQuery q = ExecutaSql(banco, ordem.sql, ordem.valores);
        while (q.next()) codigos.emplace_back(q.value(0).toLongLong(), q.value(1));
        return codigos;
    };
    std::vector<std::future<std::optional<Somas>>> somasAParte;
    std::future<std::optional<std::vector<std::pair<qint64, QVariant>>>> ordemAParte;
    if (aoLado) {
        for (const Peca& peca : pecasDoPeriodo) somasAParte.push_back(emOutraConexao(QStringLiteral("sugestao-de-compra"), somaPeca(peca)));
        ordemAParte = emOutraConexao(QStringLiteral("sugestao-de-compra-ordem"), leOrdem);
    }
    Quantidades quantidades;
    const auto conhecidas = [&] {
        if (!aoLado) {
            quantidades = quantidadesDaSugestao(dmSYS->SQLConn, pecasDoPeriodo);
            return;
        }
        Somas total;
        for (size_t i = 0; i < pecasDoPeriodo.size(); ++i) {
            std::optional<Somas> somas = somasAParte[i].get();
            total.junta(somas ? std::move(*somas) : somaPeca(pecasDoPeriodo[i])(dmSYS->SQLConn));
        }
        quantidades = total.quantidades();
    };
    if (!aoLado) conhecidas();

    // The statement's columns by name: a row's values are given by position, its quantities after
    // them; the positions and the dataset's fields are looked up once, not per row and column.
    std::optional<QSqlQuery> q;
    QSqlRecord registro;
    if (aoLado) {
        registro = descrito->registro();
        descrito->fecha();
    } else {
        q = ExecutaSql(dmSYS->SQLConn, todos.sql, todos.valores);
        registro = q->record();
    }
    const int colunas = registro.count();
    const int posMovimento = colunas, posEntrada = colunas + 1;
    const auto posicao = [&](const QString& nome) {
        if (nome == QLatin1String("MOVIMENTO")) return posMovimento;
        if (nome == QLatin1String("ENTRADA")) return posEntrada;
        for (int i = colunas - 1; i >= 0; --i)
            if (registro.fieldName(i).toUpper() == nome) return i;
        return -1;   // no such value: the field is given an empty one
    };
    const QSet<QString> calculados{QStringLiteral("CODIGO2"), QStringLiteral("SALDOCONSIGNADO"), QStringLiteral("SUGESTAO"),
                                   QStringLiteral("TOTALSUG")};
    struct Copia {
        Campo* campo;
        int origem;
    };
    std::vector<Copia> copias;
    for (const DefCampo& d : campos) {
        const QString nome = QLatin1String(d.nome);
        if (!calculados.contains(nome)) copias.push_back({&ds->FieldByName(nome), posicao(nome)});
    }
    const int pCodigo = posicao(QStringLiteral("CODIGO")), pGrupo = posicao(QStringLiteral("GRUPO")),
              pSubgrupo = posicao(QStringLiteral("SUBGRUPO")), pEstoqueMin = posicao(QStringLiteral("ESTOQUEMIN")),
              pSaldoGrade = posicao(QStringLiteral("SALDOGRADE")), pCusto = posicao(QStringLiteral("PRECOCUSTO")),
              pPadrao = posicao(QStringLiteral("CODIGO_PADRAO")), pPrefixo = posicao(QStringLiteral("PREFIXO")),
              pSufixo = posicao(QStringLiteral("SUFIXO"));
    Campo& cSugestao = ds->FieldByName(QStringLiteral("SUGESTAO"));
    Campo& cConsignado = ds->FieldByName(QStringLiteral("SALDOCONSIGNADO"));
    Campo& cTotal = ds->FieldByName(QStringLiteral("TOTALSUG"));
    Campo& cCodigo2 = ds->FieldByName(QStringLiteral("CODIGO2"));
    // One product's row of the dataset, its statement's values given by position.
    // The values the suggestion is computed from are taken as read: the fields keep decimals to
    // their places. A row held keeps them after its values.
    const int crus[] = {pEstoqueMin, pSaldoGrade, pCusto};
    const int largura = colunas + int(std::size(crus));
    const auto grava = [&](const auto& valor, const auto& cru) {
        const QuantidadesSugestao qp = quantidades.value(valor(pCodigo).toInt());
        const double movimento = numero(qp.saida);
        const auto deLinha = [&](int p) { return p == posMovimento ? qp.saida : p == posEntrada ? qp.entrada : p >= 0 ? valor(p) : QVariant(); };
        ds->Append();
        for (const Copia& c : copias) c.campo->SetValue(deLinha(c.origem));
        const double sugestao = Calcula(f, movimento, numero(cru(0)), numero(cru(1)));
        cSugestao.SetAsFloat(sugestao);
        if (consignado) cConsignado.SetAsFloat(PegaSaldoConsignado(valor(pCodigo).toInt()));
        cTotal.SetAsFloat(sugestao * numero(cru(2)));
        const QString padrao = valor(pPadrao).toString();
        cCodigo2.SetValue(prefixoSufixo ? valor(pPrefixo).toString() + QLatin1Char(' ') + padrao + QLatin1Char(' ') + valor(pSufixo).toString()
                                        : padrao);
        ds->Post();
    };
    // "Somente com movimento" leaves out a product with no outflow.
    const auto deixaDeFora = [&](const QVariant& codigo) { return f.somenteComMovimento && !(numero(quantidades.value(codigo.toInt()).saida) > 0); };

    // Rows held, every row's values one after another: those read in ranges, and in "Quantidade
    // Vendida", which orders the rows by their quantities, all of them. Their values are those of
    // the dataset's fields already where read in ranges (made in the threads that read them).
    const bool porQuantidade = f.ordem == Ordem::QuantidadeVendida;
    std::vector<Guardadas> guardadas;
    for (int i = aoLado ? std::max(1, DataSet::leitoresAdiante()) : 1; i > 0; --i) guardadas.emplace_back(largura);
    std::vector<Guardadas::Linha> emOrdem;   // the rows held, in the statement's order
    if (aoLado) {
        std::vector<const Campo*> conversao(size_t(colunas), nullptr);
        for (const Copia& c : copias)
            if (c.origem >= 0 && c.origem < colunas) conversao[size_t(c.origem)] = c.campo;
        const std::optional<bool> lido = LeituraEmPartes::le(
            dmSYS->SQLConn, {entre.sql, QStringLiteral("SELECT MIN(ID_MERCADORIA) FROM EST_MERCADORIA WHERE ID_MERCADORIA >= CAST(? AS BIGINT)"), entre.valores},
            int(guardadas.size()), nullptr,
            [&](int leitor, LeituraEmPartes::Linha& linha) {
                QVariant* v = guardadas[size_t(leitor)].nova();
                for (int i = 0; i < colunas; ++i) {
                    QVariant lido = linha.valor(i);
                    if (lido.metaType() == QMetaType::fromType<DecimalEscalado>()) lido = comoDoDriver(lido.value<DecimalEscalado>());
                    const Campo* campo = conversao[size_t(i)];
                    v[i] = campo ? campo->converte(lido) : lido;
                    for (size_t k = 0; k < std::size(crus); ++k)
                        if (crus[k] == i) v[colunas + int(k)] = lido;
                }
            },
            [](int) {});
        if (!lido) throw std::runtime_error("A sugestão de compra não pôde ler as mercadorias.");
        std::optional<std::vector<std::pair<qint64, QVariant>>> ordem = ordemAParte.get();
        if (!ordem) ordem = leOrdem(dmSYS->SQLConn);
        // Each row where the codes' order puts it; a product's rows told apart by the standard
        // code. A row read but not in the order, or the other way round (changed between the two
        // readings), is left out.
        QMultiHash<qint64, Guardadas::Linha> porCodigo;
        porCodigo.reserve(qsizetype(ordem->size()));
        for (const Guardadas& g : guardadas) g.cada([&](const Guardadas::Linha& l) { porCodigo.insert(l.valores[pCodigo].toLongLong(), l); });
        emOrdem.reserve(ordem->size());
        for (const auto& [codigo, padrao] : *ordem) {
            for (auto it = porCodigo.find(codigo); it != porCodigo.end() && it.key() == codigo; ++it) {
                const QVariant& seu = it->valores[pPadrao];
                if (seu.isNull() == padrao.isNull() && seu.toString() == padrao.toString()) {
                    emOrdem.push_back(*it);
                    porCodigo.erase(it);
                    break;
                }
            }
        }
        conhecidas();
    } else {
        while (q->next()) {
            if (!porQuantidade) {
                if (!deixaDeFora(q->value(pCodigo))) grava([&](int p) { return q->value(p); }, [&](int k) { return q->value(crus[k]); });
                continue;
            }
            QVariant* v = guardadas.front().nova();
            for (int i = 0; i < colunas; ++i) v[i] = q->value(i);
            for (size_t k = 0; k < std::size(crus); ++k) v[colunas + int(k)] = v[crus[k]];
        }
        guardadas.front().cada([&](const Guardadas::Linha& l) { emOrdem.push_back(l); });
    }
    if (!porQuantidade) {
        for (const Guardadas::Linha& l : emOrdem) {
            const QVariant* linha = l.valores;
            if (!deixaDeFora(linha[pCodigo])) grava([linha](int p) { return linha[p]; }, [&](int k) { return linha[colunas + k]; });
            Guardadas::pronta(l);
        }
    } else {
        struct Mantida {
            Guardadas::Linha linha;
            int trecho;   // products of one group break, in the statement's order
            double movimento;
            bool semMovimento;
        };
        std::vector<Mantida> mantidas;
        QString chaveAnterior;
        int trecho = 0;
        for (size_t i = 0; i < emOrdem.size(); ++i) {
            const QVariant* linha = emOrdem[i].valores;
            const QString chave = (f.agrupaGrupo ? linha[pGrupo].toString() : QString()) + QChar(0) +
                                  (f.agrupaSubgrupo ? linha[pSubgrupo].toString() : QString());
            if (i > 0 && chave != chaveAnterior) ++trecho;
            chaveAnterior = chave;
            if (deixaDeFora(linha[pCodigo])) {
                Guardadas::pronta(emOrdem[i]);
                continue;
            }
            const QVariant saida = quantidades.value(linha[pCodigo].toInt()).saida;
            mantidas.push_back({emOrdem[i], trecho, numero(saida), !saida.isValid() || saida.isNull()});
        }
        // Largest quantity first inside each group; products without any outflow line last.
        std::stable_sort(mantidas.begin(), mantidas.end(), [](const Mantida& a, const Mantida& b) {
            if (a.trecho != b.trecho) return a.trecho < b.trecho;
            if (a.semMovimento != b.semMovimento) return b.semMovimento;
            return a.movimento > b.movimento;
        });
        for (const Mantida& m : mantidas) {
            const QVariant* linha = m.linha.valores;
            grava([linha](int p) { return linha[p]; }, [&](int k) { return linha[colunas + k]; });
            Guardadas::pronta(m.linha);
        }
    }
    // Read-only: the text report sums it into the subtotals and the total.
    ds->FieldByName(QStringLiteral("TOTALSUG")).setReadOnly(true);
    ds->First();
    return ds;
}

QString Titulo(const Filtro& f)
{
    return QStringLiteral("BASEADO NAS SAIDAS ENTRE: ") + f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
           f.fim.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" (SUGESTAO PARA ") + QString::number(f.meses) +
           QStringLiteral(" MES(ES))");
}

QString CampoQuebra(const Filtro& f)
{
    if (f.agrupaGrupo && f.agrupaSubgrupo) return QStringLiteral("GRUPO");
    if (f.agrupaGrupo) return QStringLiteral("grupo");
    if (f.agrupaSubgrupo) return QStringLiteral("SUBGRUPO");
    return QString();
}

void DefineColunas(DataSet& ds, const Filtro& f, bool sairFabricante)
{
    for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).Tag = 0;
    const bool entradaConsignado = f.tipo == Tipo::MediaVendas && PegaParametro(QStringLiteral("ES_CONSIG_SUGESTAO")).Ligado();
    const QStringList colunas{QStringLiteral("CODIGO"), QStringLiteral("CODIGO2"), QStringLiteral("DESCRICAO"),
                              sairFabricante ? QStringLiteral("FABRICANTE") : QStringLiteral("PRECOVENDA"),
                              QStringLiteral("PRECOCUSTO"), QStringLiteral("SALDOGRADE"),
                              entradaConsignado ? QStringLiteral("ENTRADA") : QStringLiteral("ESTOQUEMIN"),
                              entradaConsignado ? QStringLiteral("SALDOCONSIGNADO") : QStringLiteral("ESTOQUEMAX"),
                              QStringLiteral("MOVIMENTO"), QStringLiteral("SUGESTAO"), QStringLiteral("TOTALSUG")};
    for (int i = 0; i < colunas.size(); ++i) ds.FieldByName(colunas[i]).Tag = i + 1;
    ds.Tag = int(colunas.size());
}

} // namespace SugestaoCompra
