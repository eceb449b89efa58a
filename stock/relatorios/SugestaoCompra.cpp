#include "stock/relatorios/SugestaoCompra.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "stock/RotinasEstoque.h"
#include "stock/relatorios/RelatoriosEstoque.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <vector>

namespace SugestaoCompra {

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

// What left (sold less returned) and what came in by purchase in the period, per product, from the
// lines that count in the grade balances: one pass over the period's lines (a sub-select per
// product read every product's lines through its index, 200,000 times). The lines are read in
// their table's order and matched to their movements in memory (the keys written "+ 0" so that no
// index is taken for the match): walked in product order through an index, each line cost a read
// of its own page and a look-up of its movement.
struct QuantidadesSugestao {
    QVariant saida, entrada;   // NULL: no such line
};
QHash<int, QuantidadesSugestao> quantidadesDaSugestao(const QDate& inicio, const QDate& fim)
{
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn, QStringLiteral(
        "SELECT I.ID_MERCADORIA, "
        "SUM(CASE WHEN M.TIPO IN ('1', '3', '5') THEN -I.QUANTIDADE * (CASE WHEN I.SINALSALDO <> 0 THEN I.SINALSALDO ELSE I.SINALGRADE END) END), "
        "SUM(CASE WHEN M.TIPO = '2' THEN I.QUANTIDADE * (CASE WHEN I.SINALSALDO <> 0 THEN I.SINALSALDO ELSE I.SINALGRADE END) END) "
        "FROM ENS_MOVIMENTO M JOIN ENS_ITENSMOVIMENTO I ON I.ID_MOVIMENTO + 0 = M.ID_MOVIMENTO + 0 "
        "WHERE I.SINALGRADE <> 0 AND M.TIPO IN ('1', '2', '3', '5') AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
        "AND I.DTMOVIMENTO BETWEEN ? AND ? GROUP BY I.ID_MERCADORIA"), {inicio, fim});
    QHash<int, QuantidadesSugestao> r;
    while (q.next()) r.insert(q.value(0).toInt(), {q.value(1), q.value(2)});
    return r;
}

double numero(const QVariant& v) { return v.isValid() && !v.isNull() ? ValorNumerico(v) : 0.0; }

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

Consulta MontaConsulta(const Filtro& f, bool grupoSequencia)
{
    Consulta c;
    c.sql = QStringLiteral(
        "SELECT MER.CODIGO, MER.CODIGO_PADRAO, MER.TIPO_CODIGO, MER.DESCRICAO, MER.FORNECEDOR, MER.FABRICANTE, MER.GRUPO, "
        "MER.SUBGRUPO, MER.LOCALIZACAO, MER.PREFIXO, MER.SUFIXO, MER.SALDO, MER.SALDOGRADE, MER.PRECOVENDA, MER.PRECOCUSTO, "
        "MER.UNIDADE, MER.ESTOQUEMIN, MER.ESTOQUEMAX, MER.APLICACAO, 0 AS CODGRADE, 'UN' AS GRADE, "
        "CASE WHEN MER.SALDO > 0 AND MER.PRECOVENDA > 0 THEN MER.SALDO * MER.PRECOVENDA ELSE 0 END AS SALDOVENDA, "
        "CASE WHEN MER.SALDO > 0 AND MER.PRECOCUSTO > 0 THEN MER.SALDO * MER.PRECOCUSTO ELSE 0 END AS SALDOCUSTO, "
        "CASE WHEN MER.SALDOGRADE > 0 AND MER.PRECOVENDA > 0 THEN MER.SALDOGRADE * MER.PRECOVENDA ELSE 0 END AS SALDOGVENDA, "
        "CASE WHEN MER.SALDOGRADE > 0 AND MER.PRECOCUSTO > 0 THEN MER.SALDOGRADE * MER.PRECOCUSTO ELSE 0 END AS SALDOGCUSTO, "
        "(SELECT MIN(CM.CODIGO) FROM EST_CODIGOMERCADORIA CM WHERE CM.ID_MERCADORIA = MER.CODIGO "
        "AND CM.CODTIPOCODIGOMERCADORIA = :TIPOREF) AS REFERENCIA "
        "FROM VW_MERCADORIA_CODIGO_PADRAO3 MER WHERE CODIGO >0 ");
    c.valores = {{QStringLiteral("TIPOREF"), PegaParametro(QStringLiteral("ES_REF_PADRAO")).Inteiro(0)}};
    if (f.tipo == Tipo::EstoqueMinimo) c.sql += QStringLiteral("AND MER.SALDOGRADE < MER.ESTOQUEMIN ");
    auto filtro = [&](const QString& coluna, const QString& valor) {
        if (valor.isEmpty()) return;
        c.sql += QStringLiteral(" AND ") + coluna + QStringLiteral(" = :") + coluna;
        c.valores.insert(coluna, valor);
    };
    filtro(QStringLiteral("GRUPO"), f.grupo);
    filtro(QStringLiteral("SUBGRUPO"), f.subgrupo);
    filtro(QStringLiteral("FABRICANTE"), f.fabricante);
    filtro(QStringLiteral("FORNECEDOR"), f.fornecedor);
    const QString coluna = colunaOrdem(f.ordem, grupoSequencia);
    if (f.agrupaGrupo && f.agrupaSubgrupo) c.sql += QStringLiteral(" ORDER BY GRUPO,SUBGRUPO,") + coluna;
    else if (f.agrupaGrupo) c.sql += QStringLiteral(" ORDER BY GRUPO,") + coluna;
    else if (f.agrupaSubgrupo) c.sql += QStringLiteral(" ORDER BY SUBGRUPO,") + coluna;
    else c.sql += QStringLiteral(" ORDER BY ") + coluna;
    return c;
}

std::unique_ptr<DataSet> Abre(const Filtro& f)
{
    const ParametrosLidos p({QStringLiteral("GE_TRABALHA_GRUPOSEQ"), QStringLiteral("ES_CONSIG_SUGESTAO"),
                             QStringLiteral("ES_PREFIXO_SUFIXO")});
    const bool consignado = p[QStringLiteral("ES_CONSIG_SUGESTAO")].Ligado();
    const bool prefixoSufixo = p[QStringLiteral("ES_PREFIXO_SUFIXO")].Ligado();
    const Consulta c = MontaConsulta(f, p[QStringLiteral("GE_TRABALHA_GRUPOSEQ")].Ligado());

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

    // The statement's named values, in the order their markers appear.
    QVariantList valores;
    QString sql = c.sql;
    static const QRegularExpression marcador(QStringLiteral(":([A-Z0-9_]+)"));
    auto it = marcador.globalMatch(c.sql);
    while (it.hasNext()) valores << c.valores.value(it.next().captured(1));
    sql.replace(marcador, QStringLiteral("?"));

    const QHash<int, QuantidadesSugestao> quantidades = quantidadesDaSugestao(f.inicio, f.fim);
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn, sql, valores);
    // Each row keeps the statement's values by position and the period's two quantities after
    // them; the positions and the dataset's fields are looked up once, not per row and column.
    const QSqlRecord registro = q.record();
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
    struct LinhaLida {
        std::vector<QVariant> valores;
        double movimento = 0;
        bool semMovimento = true;
        int trecho = 0;   // products of one group break, in the statement's order
        QVariant valor(int p) const { return p >= 0 ? valores[size_t(p)] : QVariant(); }
    };
    std::vector<LinhaLida> lidas;
    QString chaveAnterior;
    int trecho = 0;
    while (q.next()) {
        LinhaLida l;
        l.valores.reserve(size_t(colunas) + 2);
        for (int i = 0; i < colunas; ++i) l.valores.push_back(q.value(i));
        const QuantidadesSugestao qp = quantidades.value(l.valor(pCodigo).toInt());
        l.valores.push_back(qp.saida);
        l.valores.push_back(qp.entrada);
        l.movimento = numero(qp.saida);
        l.semMovimento = !qp.saida.isValid() || qp.saida.isNull();
        if (f.somenteComMovimento && !(l.movimento > 0)) continue;
        const QString chave = (f.agrupaGrupo ? l.valor(pGrupo).toString() : QString()) + QChar(0) +
                              (f.agrupaSubgrupo ? l.valor(pSubgrupo).toString() : QString());
        if (!lidas.empty() && chave != chaveAnterior) ++trecho;
        chaveAnterior = chave;
        l.trecho = trecho;
        lidas.push_back(std::move(l));
    }
    if (f.ordem == Ordem::QuantidadeVendida)
        // Largest quantity first inside each group; products without any outflow line last.
        std::stable_sort(lidas.begin(), lidas.end(), [](const LinhaLida& a, const LinhaLida& b) {
            if (a.trecho != b.trecho) return a.trecho < b.trecho;
            if (a.semMovimento != b.semMovimento) return b.semMovimento;
            return a.movimento > b.movimento;
        });
    for (const LinhaLida& linha : lidas) {
        ds->Append();
        for (const Copia& c : copias) c.campo->SetValue(linha.valor(c.origem));
        const double sugestao = Calcula(f, linha.movimento, numero(linha.valor(pEstoqueMin)), numero(linha.valor(pSaldoGrade)));
        cSugestao.SetAsFloat(sugestao);
        const int id = linha.valor(pCodigo).toInt();
        if (consignado) cConsignado.SetAsFloat(PegaSaldoConsignado(id));
        cTotal.SetAsFloat(sugestao * numero(linha.valor(pCusto)));
        const QString padrao = linha.valor(pPadrao).toString();
        cCodigo2.SetValue(prefixoSufixo ? linha.valor(pPrefixo).toString() + QLatin1Char(' ') + padrao + QLatin1Char(' ') +
                                              linha.valor(pSufixo).toString()
                                        : padrao);
        ds->Post();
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
