#include "stock/relatorios/SugestaoCompra.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/ConexaoPropria.h"
#include "platform/data/DataSet.h"
#include "platform/data/Transacao.h"
#include "stock/RotinasEstoque.h"
#include "stock/relatorios/RelatoriosEstoque.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <optional>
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

// What left (sold less returned) and what came in by purchase in the period, per product, from the
// lines that count in the grade balances (see ENS_SAIDA_MES): the whole months from the sums kept
// per product and month (at most 12 rows a product for a year, instead of every line of it), the
// rest from the lines by their date. The quantities are summed by the engine, to the same
// decimals as the lines; NULL when no line counts. Read on `banco` (the pending changes of the
// month sums already folded).
struct QuantidadesSugestao {
    QVariant saida, entrada;   // NULL: no such line
};
using Quantidades = QHash<int, QuantidadesSugestao>;
Quantidades quantidadesDaSugestao(const QSqlDatabase& banco, const QDate& inicio, const QDate& fim)
{
    const Partes partes = partesDoPeriodo(inicio, fim, QDate::currentDate());
    QStringList selects;
    QVariantList valores;
    if (!partes.primeiroMes.isNull()) {
        // The months summed per product first, walking the table in its key's order (no sort of
        // millions of rows); what is left to sort is about a row per product and piece.
        selects << QStringLiteral("SELECT ID_MERCADORIA, SUM(QTDSAIDA) AS QTDSAIDA, SUM(SAIDA) AS SAIDA, SUM(QTDENTRADA) AS QTDENTRADA, "
                                  "SUM(ENTRADA) AS ENTRADA FROM ENS_SAIDA_MES WHERE MES BETWEEN ? AND ? GROUP BY ID_MERCADORIA")
                << QStringLiteral("SELECT ID_MERCADORIA, QTDSAIDA, SAIDA, QTDENTRADA, ENTRADA FROM ENS_SAIDA_MES_MOV WHERE MES BETWEEN ? AND ?");
        valores << partes.primeiroMes << partes.ultimoMes << partes.primeiroMes << partes.ultimoMes;
    }
    for (const Dias& d : partes.dias) {
        const QString s = d.sinal > 0 ? QString() : QStringLiteral("-");
        selects << QStringLiteral("SELECT ID_MERCADORIA, %1QTDSAIDA, %1SAIDA, %1QTDENTRADA, %1ENTRADA FROM VW_ENS_SAIDA_MES_ITEM "
                                  "WHERE DTMOVIMENTO + 0 BETWEEN ? AND ?")
                       .arg(s);
        valores << d.de << d.ate;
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

    // The period's quantities are summed by the engine while the products are read, on a connection
    // of their own; on the program's connection before the products when it is inside a
    // transaction (what it changed there is seen only on it) or the other one does not open.
    ConsolidaSaidasDoMes();
    std::optional<Quantidades> quantidades;
    std::future<std::optional<Quantidades>> aParte;
    const auto leAqui = [&] { quantidades = quantidadesDaSugestao(dmSYS->SQLConn, f.inicio, f.fim); };
    if (Transacao::ativa(dmSYS->SQLConn)) {
        leAqui();
    } else {
        aParte = std::async(std::launch::async, [conexao = ConexaoPropria::Parametros::de(dmSYS->SQLConn), inicio = f.inicio,
                                                 fim = f.fim]() -> std::optional<Quantidades> {
            ConexaoPropria propria(conexao, QStringLiteral("sugestao-de-compra"));
            if (!propria.aberta()) return std::nullopt;
            return quantidadesDaSugestao(propria.db(), inicio, fim);
        });
    }
    // Whether the quantities are known; `espera`: until they are.
    const auto conhecidas = [&](bool espera) {
        if (quantidades) return true;
        if (!espera && aParte.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        quantidades = aParte.get();
        if (!quantidades) leAqui();
        return true;
    };
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn, sql, valores);
    // A row's values are the statement's by position and the period's two quantities after them;
    // the positions and the dataset's fields are looked up once, not per row and column.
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
    // One product's row of the dataset, its values given by position.
    const auto grava = [&](const auto& valor, double movimento) {
        ds->Append();
        for (const Copia& c : copias) c.campo->SetValue(valor(c.origem));
        const double sugestao = Calcula(f, movimento, numero(valor(pEstoqueMin)), numero(valor(pSaldoGrade)));
        cSugestao.SetAsFloat(sugestao);
        if (consignado) cConsignado.SetAsFloat(PegaSaldoConsignado(valor(pCodigo).toInt()));
        cTotal.SetAsFloat(sugestao * numero(valor(pCusto)));
        const QString padrao = valor(pPadrao).toString();
        cCodigo2.SetValue(prefixoSufixo ? valor(pPrefixo).toString() + QLatin1Char(' ') + padrao + QLatin1Char(' ') + valor(pSufixo).toString()
                                        : padrao);
        ds->Post();
    };
    // Rows read before the quantities are known wait for them, every row's values one after another
    // in a single block; so do all of them in "Quantidade Vendida", which orders the rows by those
    // quantities. In the other orders, once the quantities are known, each row goes straight into
    // the dataset.
    const bool porQuantidade = f.ordem == Ordem::QuantidadeVendida;
    std::vector<QVariant> valoresLidos;
    struct LinhaLida {
        size_t inicio;   // of its values in valoresLidos
        int trecho;      // products of one group break, in the statement's order
        double movimento = 0;
        bool semMovimento = false;
    };
    std::vector<LinhaLida> lidas;
    // "Somente com movimento" leaves out a product with no outflow.
    const auto deixaDeFora = [&](double movimento) { return f.somenteComMovimento && !(movimento > 0); };
    // A row kept: its quantities put with its values; false when "somente com movimento" leaves it out.
    const auto completa = [&](LinhaLida& linha) {
        const QuantidadesSugestao qp = quantidades->value(valoresLidos[linha.inicio + size_t(pCodigo)].toInt());
        valoresLidos[linha.inicio + size_t(posMovimento)] = qp.saida;
        valoresLidos[linha.inicio + size_t(posEntrada)] = qp.entrada;
        linha.movimento = numero(qp.saida);
        linha.semMovimento = !qp.saida.isValid() || qp.saida.isNull();
        return !deixaDeFora(linha.movimento);
    };
    const auto gravaLida = [&](const LinhaLida& linha) {
        grava([&](int p) { return p >= 0 ? valoresLidos[linha.inicio + size_t(p)] : QVariant(); }, linha.movimento);
    };
    const auto gravaGuardadas = [&] {
        for (LinhaLida& linha : lidas)
            if (completa(linha)) gravaLida(linha);
        lidas.clear();
        valoresLidos.clear();
    };
    QString chaveAnterior;
    int trecho = 0;
    while (q.next()) {
        if (!porQuantidade && conhecidas(false)) {
            if (!lidas.empty()) gravaGuardadas();
            const QuantidadesSugestao qp = quantidades->value(q.value(pCodigo).toInt());
            const double movimento = numero(qp.saida);
            if (deixaDeFora(movimento)) continue;
            grava([&](int p) { return p == posMovimento ? qp.saida : p == posEntrada ? qp.entrada : p >= 0 ? q.value(p) : QVariant(); },
                  movimento);
            continue;
        }
        if (porQuantidade) {
            const QString chave = (f.agrupaGrupo ? q.value(pGrupo).toString() : QString()) + QChar(0) +
                                  (f.agrupaSubgrupo ? q.value(pSubgrupo).toString() : QString());
            if (!lidas.empty() && chave != chaveAnterior) ++trecho;
            chaveAnterior = chave;
        }
        lidas.push_back({valoresLidos.size(), trecho});
        for (int i = 0; i < colunas; ++i) valoresLidos.push_back(q.value(i));
        valoresLidos.resize(valoresLidos.size() + 2);   // the quantities
    }
    conhecidas(true);
    if (!porQuantidade) {
        gravaGuardadas();
    } else {
        std::vector<LinhaLida> mantidas;
        for (LinhaLida& linha : lidas)
            if (completa(linha)) mantidas.push_back(linha);
        // Largest quantity first inside each group; products without any outflow line last.
        std::stable_sort(mantidas.begin(), mantidas.end(), [](const LinhaLida& a, const LinhaLida& b) {
            if (a.trecho != b.trecho) return a.trecho < b.trecho;
            if (a.semMovimento != b.semMovimento) return b.semMovimento;
            return a.movimento > b.movimento;
        });
        for (const LinhaLida& linha : mantidas) gravaLida(linha);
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
