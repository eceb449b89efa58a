#include "finance/RelatorioContas.h"

#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>

#include <algorithm>

namespace RelatorioContas {

namespace {

QString coluna(TipoData t, bool prefixo)
{
    static const char* const nomes[] = {"DTVENCIMENTO", "DTEMISSAO", "DTPAGAMENTO", "DTCOMPENSADO_CONTA"};
    return (prefixo ? QStringLiteral("V.") : QString()) + QLatin1String(nomes[int(t)]);
}

// A period on a date column: no start is no lower bound; no end selects nothing.
void periodo(Comando& c, TipoData t, const QDate& inicio, const QDate& fim, bool prefixo)
{
    const QString campo = coluna(t, prefixo);
    if (!fim.isValid()) {
        c.sql += QStringLiteral(" AND (1 = 0)");
    } else if (!inicio.isValid()) {
        c.sql += QStringLiteral(" AND (%1 <= ?)").arg(campo);
        c.valores << fim;
    } else {
        c.sql += QStringLiteral(" AND (%1 BETWEEN ? AND ?)").arg(campo);
        c.valores << inicio << fim;
    }
}

void situacao(Comando& c, Situacao s, const QString& prefixo)
{
    if (s == Situacao::Aberto) c.sql += QStringLiteral(" AND (%1DTPAGAMENTO IS NULL)").arg(prefixo);
    else if (s == Situacao::Baixadas) c.sql += QStringLiteral(" AND (%1DTPAGAMENTO IS NOT NULL)").arg(prefixo);
}

void cidades(Comando& c, const Filtro& f, const QString& prefixo)
{
    if (f.codCidade > 0) {
        c.sql += QStringLiteral(" AND (%1CODCIDADE = ?)").arg(prefixo);
        c.valores << f.codCidade;
    }
    if (!f.cidadesRota.isEmpty()) {
        QStringList marcas;
        for (int cidade : f.cidadesRota) {
            marcas << QStringLiteral("?");
            c.valores << cidade;
        }
        c.sql += QStringLiteral(" AND (%1CODCIDADE IN (%2))").arg(prefixo, marcas.join(QLatin1Char(',')));
    }
}

void classificacaoCobranca(Comando& c, const Filtro& f, const QString& prefixo)
{
    if (f.codClassificacaoCobranca <= 0) return;
    c.sql += QStringLiteral(" AND (%1CODCLASSIFICACAO %2 ?)").arg(prefixo, f.sairClassificacaoCobranca ? QStringLiteral("=") : QStringLiteral("<>"));
    c.valores << f.codClassificacaoCobranca;
}

Currency parte(Currency valor, Currency percentual) { return (valor * percentual) / 100; }

QString texto(const QVariant& v) { return v.toString().trimmed(); }

} // namespace

QString TextoOrdem(Ordem o)
{
    static const char* const textos[] = {"Ordem: Nome", "Ordem: Dt.Vencimento", "Ordem: Dt.Emissão", "Ordem: Dt.Pagamento",
                                         "Ordem: Numero da Conta", "Ordem: Numero de Valor", "Ordem: Numero de Valor Pago", "Ordem: Cidade"};
    return QString::fromUtf8(textos[int(o)]);
}

Comando MontaComando(const Filtro& f, int codNotaCredito)
{
    const bool centro = f.codCentroCusto > 0;
    Comando c;
    c.sql = QStringLiteral(
                "SELECT V.ID_CONTA, V.ID_CLIFOR, V.CLIFOR, V.DDD, V.NUMEROFONE, CF.LEMBRETE, CID.NOME AS CIDADE, V.DOCORIGINAL, "
                "V.DUPLICATA, V.DTEMISSAO, V.DTVENCIMENTO, V.DTPAGAMENTO, V.DTLANCAMENTO, V.VALOR, V.JUROS, V.MULTA, V.DESCONTO, "
                "V.TOTALLIQUIDO, V.VALORPAGO, V.LOCALCOBRANCA, V.FORMAPAGAMENTO, V.CONDICAOPAGAMENTO, V.TIPODOCUMENTO, "
                "V.CODTIPODOCUMENTO, V.HISTORICO, V.ID_FUNC_BAIXA, FB.APELIDO, V.CAIXA, V.TIPOPAGAMENTO, V.TIPO, V.NOSSONUMERO, "
                "V.REFERENCIA, V.TIPOCONTABIL, V.CATEGORIA, V.ID_CHEQUE, MV.VALORMERCADORIAS, MV.VALORDESCONTO, "
                "MC.VALORACESSORIO, MC.DESCONTOACESSORIO, %1 AS PERCENTUAL "
                "FROM VW_CONTAS V "
                "LEFT JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = V.ID_CLIFOR "
                "LEFT JOIN CLF_CIDADE CID ON CID.CODCIDADE = V.CODCIDADE "
                "LEFT JOIN ENS_MOVIMENTO MV ON MV.ID_MOVIMENTO = V.ID_MOVIMENTO "
                "LEFT JOIN ENS_MOVIMENTO_CONSIGNACAO MC ON MC.ID_MOVIMENTO = V.ID_MOVIMENTO "
                "LEFT JOIN USR_FUNCIONARIO FB ON FB.ID_FUNCIONARIO = V.ID_FUNC_BAIXA ")
                .arg(centro ? QStringLiteral("P.PERCENTUAL") : QStringLiteral("100.00"));
    // An instalment split over several centres is listed once per split row of the chosen centre.
    if (centro) c.sql += QStringLiteral("JOIN CNT_CONTAPCCC P ON P.ID_CONTA = V.ID_CONTA ");
    c.sql += QStringLiteral("WHERE (V.TIPO = ?)");
    c.valores << f.tipo;
    if (f.auditoria())
        c.sql += QStringLiteral(" AND (V.TIPOPAGAMENTO = 'T') AND (V.VALORPAGO > 0) AND (V.VALOR > 0)"
                                " AND ((V.VALOR - V.VALORPAGO) > 1) AND (V.VALORPAGO < V.VALOR)");
    classificacaoCobranca(c, f, QStringLiteral("V."));
    if (f.tipoContabil == 0) c.sql += QStringLiteral(" AND (V.TIPOCONTABIL = 1)");
    else if (f.tipoContabil == 1) c.sql += QStringLiteral(" AND (V.TIPOCONTABIL = 0)");
    const auto igual = [&c](const char* campo, int valor) {
        if (valor <= 0) return;
        c.sql += QStringLiteral(" AND (%1 = ?)").arg(QLatin1String(campo));
        c.valores << valor;
    };
    igual("V.CODTIPODOCUMENTO", f.codTipoDocumento);
    igual("V.CODCLASSIFICACAO", f.codClassificacao);
    igual("V.CODCLASSIFICACAOCF", f.codClassificacaoCliFor);
    if (!f.notaCredito && codNotaCredito > 0) {
        c.sql += QStringLiteral(" AND (V.CODTIPODOCUMENTO IS NULL OR V.CODTIPODOCUMENTO <> ?)");
        c.valores << codNotaCredito;
    }
    cidades(c, f, QStringLiteral("V."));
    situacao(c, f.situacao, QStringLiteral("V."));
    periodo(c, f.tipoData, f.inicio, f.fim, true);
    if (f.tipoData2) periodo(c, *f.tipoData2, f.inicio2, f.fim2, true);
    igual("V.ID_CLIFOR", f.idCliFor);
    igual("V.CODBANCO", f.codBanco);
    igual("P.CODCENTROCUSTO", f.codCentroCusto);
    // The chosen staff: whoever opened the sale, its seller or whoever settled, any of them.
    QStringList pessoal;
    const auto pessoa = [&](const char* campo, int valor) {
        if (valor <= 0) return;
        pessoal << QStringLiteral("%1 = ?").arg(QLatin1String(campo));
        c.valores << valor;
    };
    pessoa("MV.ID_USRABRIU", f.usuario);
    pessoa("MV.ID_USRVENDEDOR", f.vendedor);
    pessoa("V.ID_FUNC_BAIXA", f.baixou);
    if (!pessoal.isEmpty()) c.sql += QStringLiteral(" AND (%1)").arg(pessoal.join(QStringLiteral(" OR ")));
    switch (f.especie) {
    case 0: c.sql += QStringLiteral(" AND (V.CODESPECIE = 1)"); break;
    case 1: c.sql += QStringLiteral(" AND (V.CODESPECIE = 3 OR V.CODESPECIE = 4)"); break;
    case 2: c.sql += QStringLiteral(" AND (V.CODESPECIE = 2)"); break;
    default: break;
    }
    if (f.tipoVenda == 0) c.sql += QStringLiteral(" AND (V.DTEMISSAO = V.DTVENCIMENTO)");
    else if (f.tipoVenda == 1) c.sql += QStringLiteral(" AND (V.DTEMISSAO <> V.DTVENCIMENTO)");
    static const char* const ordens[] = {"V.CLIFOR", "V.DTVENCIMENTO, V.CLIFOR", "V.DTEMISSAO", "V.DTPAGAMENTO", "V.DUPLICATA",
                                         "V.VALOR", "V.VALORPAGO", "CID.NOME, V.CLIFOR"};
    // The key last, so rows of equal order come in the same order every time.
    c.sql += QStringLiteral(" ORDER BY %1, V.ID_CONTA").arg(QLatin1String(ordens[int(f.ordem)]));
    return c;
}

Comando MontaComandoResumo(const Filtro& f)
{
    Comando c;
    c.sql = QStringLiteral("SELECT V.CLIFOR, V.NUMEROFONE, V.DDD, V.VALOR, V.TOTALLIQUIDO, V.DTVENCIMENTO, V.DTPAGAMENTO, V.CODTIPODOCUMENTO "
                           "FROM VW_CONTAS V WHERE (V.TIPO = 'R')");
    classificacaoCobranca(c, f, QStringLiteral("V."));
    cidades(c, f, QStringLiteral("V."));
    situacao(c, f.situacao, QStringLiteral("V."));
    periodo(c, f.tipoData, f.inicio, f.fim, true);
    if (f.tipoData2) periodo(c, *f.tipoData2, f.inicio2, f.fim2, true);
    if (f.codBanco > 0) {
        c.sql += QStringLiteral(" AND (V.CODBANCO = ?)");
        c.valores << f.codBanco;
    }
    return c;
}

QString Cabecalho(const Filtro& f, const QString& vendedor, const QString& centroCusto)
{
    const auto data = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    QString t = QStringLiteral("Rel.das Contas - ") + TextoOrdem(f.ordem);
    if (f.inicio.isValid()) t += QStringLiteral(" - Período: ") + data(f.inicio) + QStringLiteral(" à ") + data(f.fim);
    else t += QStringLiteral(" - Vencidas até ") + data(f.fim);
    if (f.vendedor > 0) t += QStringLiteral(" - Vend: ") + vendedor;
    if (f.codCentroCusto > 0) t += QStringLiteral(" - CC: ") + centroCusto;
    return t;
}

void Calcula(Linha& l, const Opcoes& o)
{
    // The days and the value with charges are the accounts browser's, one rule for both.
    LinhaConta c;
    c.dtVencimento = l.dtVencimento;
    c.dtPagamento = l.dtPagamento;
    c.valor = l.valor;
    c.totalLiquido = l.totalLiquido;
    c.codTipoDocumento = l.codTipoDocumento;
    l.diasAtraso = DiasAtrasoConta(c, o.taxas);
    l.valorAtraso = ValorAtrasoConta(c, o.taxas, o.codNotaCredito);

    l.formaPagamento2 = l.formaPagamento == QLatin1String("DINHEIRO") && l.dtVencimento > l.dtEmissao ? QStringLiteral("CREDIARIO/BOLETA")
                                                                                                          : l.formaPagamento;
    l.valor2 = l.paga() ? std::nullopt : std::optional<Currency>(parte(l.valor, l.percentual));
    l.valorPago2 = parte(o.sairJuros ? l.valorAtraso : l.valorPago, l.percentual);
    const bool descontada = o.codDescontoDuplicata > 0 && l.codTipoDocumento == o.codDescontoDuplicata;
    l.descontada = descontada ? parte(l.valor, l.percentual) : Currency();
    l.valorAcumulado = descontada ? std::nullopt : std::optional<Currency>(parte(o.sairJuros ? l.valorAtraso : l.valor, l.percentual));
    l.valorAcessorio2.reset();
    if (o.consignada && l.tipo == QLatin1String("R")) {
        const Currency a = l.valorAcessorio - l.descontoAcessorio;
        const Currency m = l.valorMercadorias - l.valorDesconto;
        if (a > Currency() && m > Currency() && l.valorPago > Currency()) l.valorAcessorio2 = (l.valorPago * a) / m;
    }
}

struct Leitura::Cursor {
    QSqlQuery q;
};

Leitura::Leitura(const Comando& c, const Opcoes& o) : m_cursor(new Cursor{dmSYS->Executa(c.sql, c.valores)}), m_opcoes(o) {}

Leitura::~Leitura() = default;

bool Leitura::proxima(Linha& l)
{
    QSqlQuery& q = m_cursor->q;
    if (!q.next()) return false;
    l = Linha();
    l.idConta = q.value(0).toInt();
    l.idCliFor = q.value(1).toInt();
    l.cliFor = texto(q.value(2));
    l.ddd = texto(q.value(3));
    l.numeroFone = texto(q.value(4));
    l.lembrete = texto(q.value(5));
    l.cidade = texto(q.value(6));
    l.docOriginal = texto(q.value(7));
    l.duplicata = texto(q.value(8));
    l.dtEmissao = q.value(9).toDate();
    l.dtVencimento = q.value(10).toDate();
    l.dtPagamento = q.value(11).toDate();
    l.dtLancamento = q.value(12).toDate();
    l.valor = MoedaDe(q.value(13));
    l.juros = MoedaDe(q.value(14));
    l.multa = MoedaDe(q.value(15));
    l.desconto = MoedaDe(q.value(16));
    l.totalLiquido = MoedaDe(q.value(17));
    l.valorPago = MoedaDe(q.value(18));
    l.localCobranca = texto(q.value(19));
    l.formaPagamento = texto(q.value(20));
    l.condicaoPagamento = texto(q.value(21));
    l.tipoDocumento = texto(q.value(22));
    l.codTipoDocumento = q.value(23).toInt();
    l.historico = texto(q.value(24));
    l.idFuncBaixa = q.value(25).toInt();
    l.funcBaixa = texto(q.value(26));
    l.caixa = texto(q.value(27));
    l.tipoPagamento = texto(q.value(28));
    l.tipo = texto(q.value(29));
    l.nossoNumero = texto(q.value(30));
    l.referencia = q.value(31).toInt();
    l.tipoContabil = q.value(32).toInt();
    l.categoria = texto(q.value(33));
    l.idCheque = q.value(34).toInt();
    l.valorMercadorias = MoedaDe(q.value(35));
    l.valorDesconto = MoedaDe(q.value(36));
    l.valorAcessorio = MoedaDe(q.value(37));
    l.descontoAcessorio = MoedaDe(q.value(38));
    l.percentual = MoedaDe(q.value(39));
    Calcula(l, m_opcoes);
    return true;
}

QList<Linha> Carrega(const Comando& c, const Opcoes& o)
{
    Leitura leitura(c, o);
    QList<Linha> r;
    Linha l;
    while (leitura.proxima(l)) r << l;
    return r;
}

Totais Soma(const QList<const Linha*>& linhas, bool comJuros, bool acessorio)
{
    Totais t;
    Currency valor2;
    for (const Linha* l : linhas) {
        valor2 += l->valor2.value_or(Currency());
        t.aberto += acessorio ? l->valorAcessorio2.value_or(Currency()) : l->valor2.value_or(Currency());
        t.baixado += l->valorPago2;
        t.descontadas += l->descontada;
    }
    t.total = valor2 + t.baixado;
    t.semDescontadas = (comJuros ? t.baixado : t.total) - t.descontadas;
    return t;
}

QStringList TotaisPorLocal(const QList<Linha>& linhas, bool porForma)
{
    QStringList nomes;
    QHash<QString, Currency> somas;
    Currency s;
    for (const Linha& l : linhas) {
        const QString nome = porForma ? l.formaPagamento2 : l.localCobranca;
        if (!somas.contains(nome)) nomes << nome;
        somas[nome] += l.valor;
        s += l.valor;
    }
    QStringList r;
    for (const QString& nome : nomes) {
        const Currency v = somas.value(nome);
        const QString perc = s == Currency() ? QString() : FormataFloat(QStringLiteral("##0.00%"), v.toDouble() / s.toDouble() * 100);
        r << FormataRotulo(nome, 30) + PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#,###,##0.00"), v), 15)
                 + PreencheEspacosEsquerda(perc, 8);
    }
    return r;
}

QList<LinhaAuditoria> Auditoria(const QList<Linha>& linhas, double desconto)
{
    QList<LinhaAuditoria> r;
    const Currency limite = Currency::deDouble(desconto);
    for (const Linha& l : linhas) {
        if (!l.paga() || l.valor <= Currency()) continue;
        const Currency falta = l.valor - l.valorPago;
        // shortfall / value > limit / 100, compared without dividing.
        if (falta * Currency(100) <= l.valor * limite) continue;
        LinhaAuditoria a;
        a.cliente = l.cliFor;
        a.conta = l.duplicata;
        a.caixa = QStringLiteral(" %1 %2").arg(l.idFuncBaixa).arg(l.funcBaixa);
        a.vencimento = l.dtVencimento;
        a.pagamento = l.dtPagamento;
        a.valor = l.valor;
        a.valorPago = l.valorPago;
        a.desconto = falta;
        a.percentual = ((falta * Currency(100)) / l.valor).arredondado(2);
        r << a;
    }
    return r;
}

QStringList Bobina(const QList<Linha>& linhas, bool baixadas, bool agrupado, const Empresa& e)
{
    const QString dc2(QChar(18)), si(QChar(15)), escSi = QString(QChar(27)) + QChar(15), escDc2 = QString(QChar(27)) + QChar(18);
    const QString traco(58, QLatin1Char('-'));
    QStringList r;
    r << dc2 + CentralizaTexto(e.nome, 39);
    r << si + CentralizaTexto(e.endereco, 58) + dc2;
    r << CentralizaTexto(e.cidade, 39);
    r << CentralizaTexto(QStringLiteral("Fone: ") + e.telefone, 39);
    r << escSi + traco;
    r << (baixadas ? QStringLiteral("Cliente                          Pagto    Valor   Vl.Pago ")
                   : QStringLiteral("Cliente                          Vencto   Debito  Atualiz."));
    r << traco;
    const auto valor = [](Currency v) { return PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#0.00"), v), 8); };
    Currency total1, total2;
    for (int i = 0; i < linhas.size();) {
        const Linha& primeira = linhas[i];
        Currency v1, v2;
        int j = i;
        do {
            const Linha& l = linhas[j];
            v1 += l.valor;
            v2 += l.paga() ? l.valorPago : l.valorAtraso;
            ++j;
        } while (agrupado && j < linhas.size() && linhas[j].idCliFor == primeira.idCliFor);
        const QDate data = baixadas ? primeira.dtPagamento : primeira.dtVencimento;
        r << PreencheEspacosDireita(primeira.cliFor, 31).left(31) + QLatin1Char(' ') + data.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ')
                 + valor(v1) + QLatin1Char(' ') + valor(v2);
        total1 += v1;
        total2 += v2;
        i = j;
    }
    r << traco + escDc2;
    const auto soma = [](Currency v) { return FormataFloat(QStringLiteral("#,##0.00"), v); };
    r << (baixadas ? QStringLiteral("Total pago: ") + soma(total2)
                   : QStringLiteral("Tot.Aberto: ") + soma(total1) + QStringLiteral(" - Tot.c/Juros: ") + soma(total2));
    return r;
}

QList<LinhaResumo> ResumoCobranca(const Comando& c, const TaxasEncargo& taxas, int codNotaCredito)
{
    TaxasEncargo fixas = taxas;
    fixas.juros = 0.1;
    fixas.multa = 2;
    fixas.antecipacao = 0;
    QMap<QString, int> indice;   // name, phone and area code, in name order
    QList<LinhaResumo> r;
    QSqlQuery q = dmSYS->Executa(c.sql, c.valores);
    while (q.next()) {
        LinhaConta l;
        l.valor = MoedaDe(q.value(3));
        l.totalLiquido = MoedaDe(q.value(4));
        l.dtVencimento = q.value(5).toDate();
        l.dtPagamento = q.value(6).toDate();
        l.codTipoDocumento = q.value(7).toInt();
        const QString nome = texto(q.value(0)), fone = texto(q.value(1)), ddd = texto(q.value(2));
        const QString chave = nome + QChar(1) + fone + QChar(1) + ddd;
        auto it = indice.find(chave);
        if (it == indice.end()) {
            it = indice.insert(chave, int(r.size()));
            LinhaResumo novo;
            novo.cliFor = nome;
            novo.numeroFone = fone;
            novo.ddd = ddd;
            novo.maiorAtraso = std::numeric_limits<int>::min();
            r << novo;
        }
        LinhaResumo& s = r[*it];
        s.valor += l.valor;
        s.valorAtraso += ValorAtrasoConta(l, fixas, codNotaCredito);
        const int d = l.dtVencimento.isValid() ? int(l.dtVencimento.daysTo(taxas.data)) : 0;
        // The largest delay; not yet due counts as 0 when no early discount is configured.
        s.maiorAtraso = std::max(s.maiorAtraso, d > 0 || (d < 0 && taxas.antecipacao > 0) ? d : 0);
    }
    QList<LinhaResumo> ordenado;
    for (int i : std::as_const(indice)) ordenado << r[i];
    return ordenado;
}

Agrupamento AgrupamentoDe(const Filtro& f, int agruparPor)
{
    if (f.ordem == Ordem::Nome || f.idCliFor > 0) return Agrupamento::Cliente;
    if (f.ordem == Ordem::Cidade) return Agrupamento::Cidade;
    if (f.ordem == Ordem::Vencimento && agruparPor == 0) return Agrupamento::Dia;
    if (f.ordem == Ordem::Vencimento && agruparPor == 1) return Agrupamento::Mes;
    return Agrupamento::Nenhum;
}

} // namespace RelatorioContas
