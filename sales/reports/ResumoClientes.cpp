#include "sales/reports/ResumoClientes.h"

#include "framework/Parametros.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

#include <algorithm>
#include <map>

namespace ResumoClientes {

int Meses(const QDate& inicio, const QDate& fim)
{
    int k = 1;
    while (inicio.addMonths(k) <= fim) ++k;
    return k;
}

QString Recusa(const Filtro& f)
{
    if (!f.inicio.isValid() || !f.fim.isValid()) return QStringLiteral("Período inicial e final\n é obrigatório!");
    const int m = Meses(f.inicio, f.fim);
    if (f.modelo == Modelo::SeisMeses && m > 6) return QStringLiteral("Período maior que 6 meses incompatível com o modelo!");
    if (f.modelo == Modelo::DozeMeses && m > 12) return QStringLiteral("Período maior que 12 meses incompatível com o modelo!");
    return {};
}

namespace {

// The sale notes closed in the period that the filters keep; `colunas` and `grupo` complete it.
ConsultaSql Consulta(const Filtro& f, const QString& colunas, const QString& grupo)
{
    const QString valor = f.bruto ? QStringLiteral("NT.VALORMERCADORIAS") : QStringLiteral("NT.VALORNOTA");
    ConsultaSql c(QStringLiteral("SELECT %1 FROM VW_NOTAFISCAL_VENDAS NT WHERE NT.TIPO = 'ORCAMENTO' AND NT.TIPO_O = 'N' "
                                 "AND (NT.VENDA IS NULL OR NT.VENDA = 'V' OR NT.VENDA = 'S') GROUP BY %2 "
                                 "HAVING SUM(CAST(%3 AS NUMERIC(18,2))) > 0")
                      .arg(colunas, grupo, valor));
    if (f.tipoNota == TipoNota::OrdemServico) c.onde(QStringLiteral("NT.TIPOPS = 'S'"));
    else if (f.tipoNota == TipoNota::VendaPecas) c.onde(QStringLiteral("NT.TIPOPS = 'P'"));
    if (f.somenteCadastrados) c.onde(QStringLiteral("NOT NT.ID_CLIFOR IS NULL"));
    const QVariantMap cidade{{QStringLiteral("CIDADE"), PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro()}};
    if (f.cidade == Cidade::Dentro) c.onde(QStringLiteral("NT.CODCIDADE IS NULL OR NT.CODCIDADE = :CIDADE"), cidade);
    else if (f.cidade == Cidade::Fora) c.onde(QStringLiteral("NOT NT.CODCIDADE IS NULL AND NT.CODCIDADE <> :CIDADE"), cidade);
    RelatorioVenda::CondicaoPeriodo(c, QStringLiteral("NT.DTFECHAMENTO"), f.inicio, f.fim);
    return c;
}

} // namespace

Resultado Calcula(const Filtro& f)
{
    const QString valor = f.bruto ? QStringLiteral("NT.VALORMERCADORIAS") : QStringLiteral("NT.VALORNOTA");
    const QString soma = QStringLiteral("SUM(CAST(%1 AS NUMERIC(18,2)))").arg(valor);
    Resultado r;
    if (f.modelo == Modelo::Total) {
        QSqlQuery q = RelatorioVenda::Abre(Consulta(
            f, QStringLiteral("NT.NOME, %1, SUM(CAST(COALESCE(NT.VALORMERCADORIAS, 0) - COALESCE(NT.VALORDESCONTO, 0) AS NUMERIC(18,2))), "
                              "SUM(CAST(COALESCE(NT.VALORSERVICO, 0) + COALESCE(NT.VALOREXTERNO, 0) AS NUMERIC(18,2)))")
                   .arg(soma),
            QStringLiteral("NT.NOME")));
        while (q.next()) {
            Cliente c;
            c.nome = q.value(0).toString().trimmed();
            c.valor = c.total = MoedaDe(q.value(1));
            c.pecas = MoedaDe(q.value(2));
            c.servico = MoedaDe(q.value(3));
            r.clientes.push_back(c);
        }
    } else {
        const int meses = Meses(f.inicio, f.fim);
        for (int i = 0; i < meses; ++i) r.rotulosMeses << f.inicio.addMonths(i).toString(QStringLiteral("MM/yyyy"));
        QSqlQuery q = RelatorioVenda::Abre(Consulta(
            f, QStringLiteral("NT.NOME, EXTRACT(YEAR FROM NT.DTFECHAMENTO), EXTRACT(MONTH FROM NT.DTFECHAMENTO), %1").arg(soma),
            QStringLiteral("NT.NOME, EXTRACT(YEAR FROM NT.DTFECHAMENTO), EXTRACT(MONTH FROM NT.DTFECHAMENTO)")));
        std::map<QString, size_t> porNome;
        while (q.next()) {
            const QString nome = q.value(0).toString().trimmed();
            auto [it, novo] = porNome.try_emplace(nome, r.clientes.size());
            if (novo) {
                Cliente c;
                c.nome = nome;
                c.meses.assign(size_t(meses), Currency());
                r.clientes.push_back(c);
            }
            Cliente& c = r.clientes[it->second];
            const QString mes = QStringLiteral("%1/%2").arg(q.value(2).toInt(), 2, 10, QLatin1Char('0')).arg(q.value(1).toInt());
            const qsizetype i = r.rotulosMeses.indexOf(mes);
            if (i < 0) continue;
            c.meses[size_t(i)] += MoedaDe(q.value(3));
            c.total += MoedaDe(q.value(3));
        }
        for (Cliente& c : r.clientes)
            if (c.total > Currency()) c.media = Proporcional(c.total, Currency(1), Currency(meses), 2, Desempate::Par);
    }
    std::stable_sort(r.clientes.begin(), r.clientes.end(), [&](const Cliente& a, const Cliente& b) {
        if (f.ordem == Ordem::Nome || a.total == b.total) return a.nome < b.nome;
        return f.ordem == Ordem::MaiorCompra ? a.total > b.total : a.total < b.total;
    });
    return r;
}

QString Titulo(const Filtro& f)
{
    QString t = QStringLiteral("VENDAS POR CLIENTE - de ") + RelatorioVenda::TextoPeriodo(f.inicio, f.fim);
    if (f.primeiros > 0) t += QStringLiteral(" (OS %1 PRIMEIROS)").arg(f.primeiros);
    return t;
}

std::unique_ptr<DataSet> Lista(const Resultado& r, const Filtro& f, bool servicos)
{
    const QString dinheiro = QStringLiteral("#,##0.00");
    std::vector<RelatorioVenda::ColunaLista> colunas;
    if (f.modelo == Modelo::Total) {
        colunas = {{QStringLiteral("ITEM"), TipoCampo::Inteiro, QStringLiteral("Ordem"), 5, QStringLiteral("00000"), false},
                   {QStringLiteral("NOME"), TipoCampo::Texto, QStringLiteral("Cliente"), 50, {}, false},
                   {QStringLiteral("VALOR"), TipoCampo::Moeda, QStringLiteral("Valor Compra"), 14, dinheiro, true}};
        if (servicos) {
            colunas.push_back({QStringLiteral("PECAS"), TipoCampo::Moeda, QStringLiteral("Valor Pecas"), 14, dinheiro, true});
            colunas.push_back({QStringLiteral("SERVICO"), TipoCampo::Moeda, QStringLiteral("Valor Servico"), 14, dinheiro, true});
        }
    } else {
        colunas.push_back({QStringLiteral("NOME"), TipoCampo::Texto, QStringLiteral("NOME"), r.rotulosMeses.size() == 6 ? 40 : 50, {}, false});
        for (int i = 0; i < r.rotulosMeses.size(); ++i)
            colunas.push_back({QStringLiteral("MES%1").arg(i + 1, 2, 10, QLatin1Char('0')), TipoCampo::Moeda, r.rotulosMeses[i], 10,
                               QStringLiteral("#0.00"), true});
        colunas.push_back({QStringLiteral("TOTAL"), TipoCampo::Moeda, QStringLiteral("TOTAL"), 11, QStringLiteral("#0.00"), true});
        colunas.push_back({QStringLiteral("MEDIA"), TipoCampo::Moeda, QStringLiteral("MEDIA"), 10, QStringLiteral("#0.00"), false});
    }
    return RelatorioVenda::ListaImpressao(colunas, [&](DataSet& ds) {
        int item = 0;
        for (const Cliente& c : r.clientes) {
            ds.Append();
            ds.FieldByName(QStringLiteral("NOME")).SetAsString(c.nome);
            if (f.modelo == Modelo::Total) {
                ds.FieldByName(QStringLiteral("ITEM")).SetAsInteger(++item);
                ds.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(c.valor);
                if (servicos) {
                    ds.FieldByName(QStringLiteral("PECAS")).SetAsCurrency(c.pecas);
                    ds.FieldByName(QStringLiteral("SERVICO")).SetAsCurrency(c.servico);
                }
            } else {
                for (size_t i = 0; i < c.meses.size(); ++i)
                    if (!c.meses[i].isZero())
                        ds.FieldByName(QStringLiteral("MES%1").arg(int(i) + 1, 2, 10, QLatin1Char('0'))).SetAsCurrency(c.meses[i]);
                ds.FieldByName(QStringLiteral("TOTAL")).SetAsCurrency(c.total);
                if (c.total > Currency()) ds.FieldByName(QStringLiteral("MEDIA")).SetAsCurrency(c.media);
            }
            ds.Post();
        }
    });
}

} // namespace ResumoClientes
