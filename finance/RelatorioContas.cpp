#include "finance/RelatorioContas.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>

#include <deque>
#include <vector>

#include <algorithm>

namespace RelatorioContas {

namespace {

QString coluna(TipoData t, const QString& prefixo)
{
    static const char* const nomes[] = {"DTVENCIMENTO", "DTEMISSAO", "DTPAGAMENTO", "DTCOMPENSADO_CONTA"};
    return prefixo + QLatin1String(nomes[int(t)]);
}

// A period on a date column: no start is no lower bound; no end selects nothing.
void periodo(Comando& c, TipoData t, const QDate& inicio, const QDate& fim, const QString& prefixo)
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

// The city chosen and the cities of the chosen route, on the column (or expression) given.
void cidades(Comando& c, const Filtro& f, const QString& coluna)
{
    if (f.codCidade > 0) {
        c.sql += QStringLiteral(" AND (%1 = ?)").arg(coluna);
        c.valores << f.codCidade;
    }
    if (!f.cidadesRota.isEmpty()) {
        QStringList marcas;
        for (int cidade : f.cidadesRota) {
            marcas << QStringLiteral("?");
            c.valores << cidade;
        }
        c.sql += QStringLiteral(" AND (%1 IN (%2))").arg(coluna, marcas.join(QLatin1Char(',')));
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

// The city of a customer: the one of its main address (else of its first one).
const QString kCidade = QStringLiteral("(SELECT FIRST 1 E.CODCIDADE FROM CLF_CLIFORENDERECO E WHERE E.ID_CLIFOR = C.ID_CLIFOR "
                                       "ORDER BY E.PRINCIPAL DESC NULLS LAST, E.CODCLIFORENDERECO)");

Comando MontaComando(const Filtro& f, int codNotaCredito)
{
    const bool centro = f.codCentroCusto > 0;
    const bool porCidade = f.ordem == Ordem::Cidade;
    // The names of the registers an instalment points at, and its customer's name, phone and
    // city, are read once per code by the reading (Leitura), not once per instalment; the
    // statement joins only what its filters and order need.
    Comando c;
    c.sql = QStringLiteral(
                "SELECT C.ID_CONTA, C.ID_CLIFOR, C.DOCORIGINAL, C.DUPLICATA, C.DTEMISSAO, C.DTVENCIMENTO, C.DTPAGAMENTO, "
                "C.DTLANCAMENTO, C.VALOR, C.JUROS, C.MULTA, C.DESCONTO, C.TOTALLIQUIDO, C.VALORPAGO, C.CODBANCO, "
                "C.CODFORMAPAGAMENTO, C.CODCONDICAOPAGAMENTO, C.CODTIPODOCUMENTO, C.HISTORICO, C.ID_FUNC_BAIXA, C.CODCAIXA, "
                "C.TIPOPAGAMENTO, C.TIPO, C.NOSSONUMERO, C.REFERENCIA, C.TIPOCONTABIL, C.CATEGORIA, "
                "(SELECT MIN(CC.ID_CHEQUE) FROM CNT_CONTACHEQUE CC WHERE CC.ID_CONTA = C.ID_CONTA), "
                "MV.VALORMERCADORIAS, MV.VALORDESCONTO, MC.VALORACESSORIO, MC.DESCONTOACESSORIO, %1 AS PERCENTUAL "
                "FROM CNT_CONTA C "
                "LEFT JOIN ENS_MOVIMENTO MV ON MV.ID_MOVIMENTO = C.ID_MOVIMENTO "
                "LEFT JOIN ENS_MOVIMENTO_CONSIGNACAO MC ON MC.ID_MOVIMENTO = C.ID_MOVIMENTO ")
                .arg(centro ? QStringLiteral("P.PERCENTUAL") : QStringLiteral("100.00"));
    if (f.codClassificacaoCliFor > 0 || f.ordem == Ordem::Nome || porCidade)
        c.sql += QStringLiteral("LEFT JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR ");
    if (f.especie >= 0 && f.especie <= 2) c.sql += QStringLiteral("LEFT JOIN GER_FORMAPAGAMENTO FP ON FP.CODFORMAPAGAMENTO = C.CODFORMAPAGAMENTO ");
    if (porCidade) c.sql += QStringLiteral("LEFT JOIN CLF_CIDADE CID ON CID.CODCIDADE = %1 ").arg(kCidade);
    // An instalment split over several centres is listed once per split row of the chosen centre.
    if (centro) c.sql += QStringLiteral("JOIN CNT_CONTAPCCC P ON P.ID_CONTA = C.ID_CONTA ");
    // Neither a deleted instalment nor one of a deleted sale.
    c.sql += QStringLiteral("WHERE (C.STATUS IS NULL OR C.STATUS <> 'E') AND (MV.STATUS IS NULL OR MV.STATUS <> 'E') AND (C.TIPO = ?)");
    c.valores << f.tipo;
    if (f.auditoria())
        c.sql += QStringLiteral(" AND (C.TIPOPAGAMENTO = 'T') AND (C.VALORPAGO > 0) AND (C.VALOR > 0)"
                                " AND ((C.VALOR - C.VALORPAGO) > 1) AND (C.VALORPAGO < C.VALOR)");
    classificacaoCobranca(c, f, QStringLiteral("C."));
    if (f.tipoContabil == 0) c.sql += QStringLiteral(" AND (C.TIPOCONTABIL = 1)");
    else if (f.tipoContabil == 1) c.sql += QStringLiteral(" AND (C.TIPOCONTABIL = 0)");
    const auto igual = [&c](const QString& campo, int valor) {
        if (valor <= 0) return;
        c.sql += QStringLiteral(" AND (%1 = ?)").arg(campo);
        c.valores << valor;
    };
    igual(QStringLiteral("C.CODTIPODOCUMENTO"), f.codTipoDocumento);
    igual(QStringLiteral("C.CODCLASSIFICACAO"), f.codClassificacao);
    igual(QStringLiteral("CF.CODCLASSIFICACAOCF"), f.codClassificacaoCliFor);
    if (!f.notaCredito && codNotaCredito > 0) {
        c.sql += QStringLiteral(" AND (C.CODTIPODOCUMENTO IS NULL OR C.CODTIPODOCUMENTO <> ?)");
        c.valores << codNotaCredito;
    }
    cidades(c, f, kCidade);
    situacao(c, f.situacao, QStringLiteral("C."));
    periodo(c, f.tipoData, f.inicio, f.fim, QStringLiteral("C."));
    if (f.tipoData2) periodo(c, *f.tipoData2, f.inicio2, f.fim2, QStringLiteral("C."));
    igual(QStringLiteral("C.ID_CLIFOR"), f.idCliFor);
    igual(QStringLiteral("C.CODBANCO"), f.codBanco);
    igual(QStringLiteral("P.CODCENTROCUSTO"), f.codCentroCusto);
    // The chosen staff: whoever opened the sale, its seller or whoever settled, any of them.
    QStringList pessoal;
    const auto pessoa = [&](const char* campo, int valor) {
        if (valor <= 0) return;
        pessoal << QStringLiteral("%1 = ?").arg(QLatin1String(campo));
        c.valores << valor;
    };
    pessoa("MV.ID_USRABRIU", f.usuario);
    pessoa("MV.ID_USRVENDEDOR", f.vendedor);
    pessoa("C.ID_FUNC_BAIXA", f.baixou);
    if (!pessoal.isEmpty()) c.sql += QStringLiteral(" AND (%1)").arg(pessoal.join(QStringLiteral(" OR ")));
    switch (f.especie) {
    case 0: c.sql += QStringLiteral(" AND (FP.CODESPECIE = 1)"); break;
    case 1: c.sql += QStringLiteral(" AND (FP.CODESPECIE = 3 OR FP.CODESPECIE = 4)"); break;
    case 2: c.sql += QStringLiteral(" AND (FP.CODESPECIE = 2)"); break;
    default: break;
    }
    if (f.tipoVenda == 0) c.sql += QStringLiteral(" AND (C.DTEMISSAO = C.DTVENCIMENTO)");
    else if (f.tipoVenda == 1) c.sql += QStringLiteral(" AND (C.DTEMISSAO <> C.DTVENCIMENTO)");
    // By due date, customer name and instalment: the reading orders each day's rows.
    if (f.ordem == Ordem::Vencimento) {
        c.sql += QStringLiteral(" ORDER BY C.DTVENCIMENTO");
        c.nomesNoDia = true;
        return c;
    }
    static const char* const ordens[] = {"CF.NOME", nullptr, "C.DTEMISSAO", "C.DTPAGAMENTO", "C.DUPLICATA",
                                         "C.VALOR", "C.VALORPAGO", "CID.NOME, CF.NOME"};
    // The key last, so rows of equal order come in the same order every time.
    c.sql += QStringLiteral(" ORDER BY %1, C.ID_CONTA").arg(QLatin1String(ordens[int(f.ordem)]));
    return c;
}

Comando MontaComandoResumo(const Filtro& f)
{
    Comando c;
    c.sql = QStringLiteral("SELECT V.CLIFOR, V.NUMEROFONE, V.DDD, V.VALOR, V.TOTALLIQUIDO, V.DTVENCIMENTO, V.DTPAGAMENTO, V.CODTIPODOCUMENTO "
                           "FROM VW_CONTAS V WHERE (V.TIPO = 'R')");
    classificacaoCobranca(c, f, QStringLiteral("V."));
    cidades(c, f, QStringLiteral("V.CODCIDADE"));
    situacao(c, f.situacao, QStringLiteral("V."));
    periodo(c, f.tipoData, f.inicio, f.fim, QStringLiteral("V."));
    if (f.tipoData2) periodo(c, *f.tipoData2, f.inicio2, f.fim2, QStringLiteral("V."));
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

namespace {

// The name of each code of one register, read once per code.
class Nomes {
public:
    explicit Nomes(const char* sql) : m_sql(QLatin1String(sql)) {}
    QString operator()(const QVariant& codigo)
    {
        if (codigo.isNull()) return QString();
        const int c = codigo.toInt();
        auto it = m_nomes.constFind(c);
        if (it != m_nomes.constEnd()) return *it;
        if (!m_comando) m_comando = std::make_unique<ComandoPreparado>(dmSYS->SQLConn, m_sql);
        QSqlQuery& q = m_comando->executa({c});
        const QString nome = q.next() ? texto(q.value(0)) : QString();
        q.finish();
        m_nomes.insert(c, nome);
        return nome;
    }

private:
    QString m_sql;
    std::unique_ptr<ComandoPreparado> m_comando;
    QHash<int, QString> m_nomes;
};

struct Cliente {
    QString nome, lembrete, ddd, numeroFone, cidade;
};

// The customers' name, reminder, main phone and city, read for a packet of customers at a time
// and kept while the reading lasts.
class Clientes {
public:
    // Reads the customers of `ids` not read yet.
    void le(const QList<int>& ids)
    {
        QList<int> faltam;
        QSet<int> pedidos;
        for (int id : ids)
            if (!m_clientes.contains(id) && !pedidos.contains(id)) {
                pedidos.insert(id);
                faltam << id;
            }
        if (faltam.isEmpty()) return;
        if (m_clientes.size() + faltam.size() > kGuardados) m_clientes.clear();
        if (!m_comando) {
            QStringList marcas;
            for (int i = 0; i < kPorComando; ++i) marcas << QStringLiteral("?");
            m_comando = std::make_unique<ComandoPreparado>(
                dmSYS->SQLConn,
                QStringLiteral("SELECT CF.ID_CLIFOR, CF.NOME, CF.LEMBRETE, "
                               "(SELECT FIRST 1 T.DDD FROM VW_TELEFONE T WHERE T.ID_CLIFOR = CF.ID_CLIFOR "
                               "ORDER BY T.PRINCIPAL DESC NULLS LAST, T.CODTELEFONE), "
                               "(SELECT FIRST 1 T.NUMERO FROM VW_TELEFONE T WHERE T.ID_CLIFOR = CF.ID_CLIFOR "
                               "ORDER BY T.PRINCIPAL DESC NULLS LAST, T.CODTELEFONE), "
                               "(SELECT CID.NOME FROM CLF_CIDADE CID WHERE CID.CODCIDADE = (SELECT FIRST 1 E.CODCIDADE "
                               "FROM CLF_CLIFORENDERECO E WHERE E.ID_CLIFOR = CF.ID_CLIFOR "
                               "ORDER BY E.PRINCIPAL DESC NULLS LAST, E.CODCLIFORENDERECO)) "
                               "FROM CLF_CLIFOR CF WHERE CF.ID_CLIFOR IN (%1)")
                    .arg(marcas.join(QLatin1Char(','))));
        }
        for (qsizetype i = 0; i < faltam.size(); i += kPorComando) {
            QVariantList valores;
            // A short last group repeats its first customer.
            for (qsizetype j = i; j < i + kPorComando; ++j) valores << faltam[j < faltam.size() ? j : i];
            QSqlQuery& q = m_comando->executa(valores);
            while (q.next())
                m_clientes.insert(q.value(0).toInt(), Cliente{texto(q.value(1)), texto(q.value(2)), texto(q.value(3)),
                                                              texto(q.value(4)), texto(q.value(5))});
            q.finish();
            // One that no longer exists is not asked for again.
            for (qsizetype j = i; j < i + kPorComando && j < faltam.size(); ++j)
                if (!m_clientes.contains(faltam[j])) m_clientes.insert(faltam[j], Cliente{});
        }
    }
    const Cliente& operator[](int id) const
    {
        static const Cliente nenhum;
        auto it = m_clientes.constFind(id);
        return it == m_clientes.constEnd() ? nenhum : *it;
    }

private:
    static constexpr int kPorComando = 50;
    static constexpr qsizetype kGuardados = 50000;
    std::unique_ptr<ComandoPreparado> m_comando;
    QHash<int, Cliente> m_clientes;
};

// The customers' places in name order as the engine sorts the names (its collation's whole key:
// accents and case break what the letters tie), read on first use. Only the same text (trailing
// spaces aside) shares a place; no name (or no customer) comes first.
class OrdemNomes {
public:
    int operator[](int id)
    {
        if (!m_lida) {
            m_lida = true;
            // The key after the name keeps the engine from walking the name's index, whose order
            // ties accents and case.
            m_lugares = LugaresDosNomes(dmSYS->SQLConn, QStringLiteral("SELECT ID_CLIFOR, NOME FROM CLF_CLIFOR ORDER BY NOME, ID_CLIFOR"));
        }
        return m_lugares.value(id, 0);
    }

private:
    bool m_lida = false;
    QHash<int, int> m_lugares;
};

} // namespace

struct Leitura::Cursor {
    Cursor(QSqlQuery consulta, bool nomesNoDia) : q(std::move(consulta)), nomesNoDia(nomesNoDia) {}
    QSqlQuery q;
    const bool nomesNoDia;
    std::deque<Linha> pacote;   // read ahead, their customers read in one go
    std::optional<Linha> seguinte;   // the first row of the day after the packet's last
    Nomes bancos{"SELECT NOME FROM CLF_BANCO WHERE CODBANCO = ?"};
    Nomes formas{"SELECT NOME FROM GER_FORMAPAGAMENTO WHERE CODFORMAPAGAMENTO = ?"};
    Nomes condicoes{"SELECT NOME FROM GER_CONDICAOPAGAMENTO WHERE CODCONDICAOPAGAMENTO = ?"};
    Nomes documentos{"SELECT NOME FROM GER_TIPODOCUMENTO WHERE CODTIPODOCUMENTO = ?"};
    Nomes caixas{"SELECT NOME FROM CXA_CAIXA WHERE CODCAIXA = ?"};
    Nomes funcionarios{"SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"};
    Clientes clientes;
    OrdemNomes ordemNomes;

    bool leLinha(Linha& l);
    void ordenaDias();
    void lePacote(const Opcoes& o);
};

bool Leitura::Cursor::leLinha(Linha& l)
{
    if (seguinte) {
        l = std::move(*seguinte);
        seguinte.reset();
        return true;
    }
    if (!q.next()) return false;
    l.idConta = q.value(0).toInt();
    l.idCliFor = q.value(1).toInt();
    l.docOriginal = texto(q.value(2));
    l.duplicata = texto(q.value(3));
    l.dtEmissao = q.value(4).toDate();
    l.dtVencimento = q.value(5).toDate();
    l.dtPagamento = q.value(6).toDate();
    l.dtLancamento = q.value(7).toDate();
    l.valor = MoedaDe(q.value(8));
    l.juros = MoedaDe(q.value(9));
    l.multa = MoedaDe(q.value(10));
    l.desconto = MoedaDe(q.value(11));
    l.totalLiquido = MoedaDe(q.value(12));
    l.valorPago = MoedaDe(q.value(13));
    l.localCobranca = bancos(q.value(14));
    l.formaPagamento = formas(q.value(15));
    l.condicaoPagamento = condicoes(q.value(16));
    l.codTipoDocumento = q.value(17).toInt();
    l.tipoDocumento = documentos(q.value(17));
    l.historico = texto(q.value(18));
    l.idFuncBaixa = q.value(19).toInt();
    l.funcBaixa = funcionarios(q.value(19));
    l.caixa = caixas(q.value(20));
    l.tipoPagamento = texto(q.value(21));
    l.tipo = texto(q.value(22));
    l.nossoNumero = texto(q.value(23));
    l.referencia = q.value(24).toInt();
    l.tipoContabil = q.value(25).toInt();
    l.categoria = texto(q.value(26));
    l.idCheque = q.value(27).toInt();
    l.valorMercadorias = MoedaDe(q.value(28));
    l.valorDesconto = MoedaDe(q.value(29));
    l.valorAcessorio = MoedaDe(q.value(30));
    l.descontoAcessorio = MoedaDe(q.value(31));
    l.percentual = MoedaDe(q.value(32));
    return true;
}

// Each day's rows of the packet (whole days) in customer-name order, then by instalment.
void Leitura::Cursor::ordenaDias()
{
    struct Chave {
        int nome, conta;
        Linha* linha;
        bool operator<(const Chave& o) const { return nome != o.nome ? nome < o.nome : conta < o.conta; }
    };
    std::vector<Chave> chaves;
    chaves.reserve(pacote.size());
    // The customers' places are read only when a day has more than one customer.
    bool variosClientes = false;
    for (Linha& l : pacote) {
        if (!chaves.empty()) {
            const Linha& anterior = *chaves.back().linha;
            variosClientes = variosClientes || (anterior.dtVencimento == l.dtVencimento && anterior.idCliFor != l.idCliFor);
        }
        chaves.push_back({0, l.idConta, &l});
    }
    if (variosClientes)
        for (Chave& c : chaves) c.nome = ordemNomes[c.linha->idCliFor];
    for (auto dia = chaves.begin(); dia != chaves.end();) {
        const QDate data = dia->linha->dtVencimento;
        const auto fim = std::find_if(dia, chaves.end(), [&](const Chave& c) { return c.linha->dtVencimento != data; });
        std::sort(dia, fim);
        dia = fim;
    }
    std::deque<Linha> ordenado;
    for (const Chave& c : chaves) ordenado.push_back(std::move(*c.linha));
    pacote = std::move(ordenado);
}

void Leitura::Cursor::lePacote(const Opcoes& o)
{
    constexpr int kLinhas = 500;
    const auto leNoPacote = [this] {
        if (leLinha(pacote.emplace_back())) return true;
        pacote.pop_back();
        return false;
    };
    while (int(pacote.size()) < kLinhas && leNoPacote()) {}
    if (nomesNoDia && !pacote.empty()) {
        // The packet ends with a whole day: the first row of the next is kept for the next packet.
        const QDate dia = pacote.back().dtVencimento;
        while (leNoPacote())
            if (pacote.back().dtVencimento != dia) {
                seguinte = std::move(pacote.back());
                pacote.pop_back();
                break;
            }
        ordenaDias();
    }
    QList<int> ids;
    for (const Linha& l : pacote)
        if (l.idCliFor > 0) ids << l.idCliFor;
    clientes.le(ids);
    for (Linha& l : pacote) {
        const Cliente& c = clientes[l.idCliFor];
        l.cliFor = c.nome;
        l.lembrete = c.lembrete;
        l.ddd = c.ddd;
        l.numeroFone = c.numeroFone;
        l.cidade = c.cidade;
        Calcula(l, o);
    }
}

Leitura::Leitura(const Comando& c, const Opcoes& o)
    : m_cursor(std::make_unique<Cursor>(dmSYS->Executa(c.sql, c.valores), c.nomesNoDia)), m_opcoes(o)
{
}

Leitura::~Leitura() = default;

bool Leitura::proxima(Linha& l)
{
    if (m_cursor->pacote.empty()) m_cursor->lePacote(m_opcoes);
    if (m_cursor->pacote.empty()) return false;
    l = std::move(m_cursor->pacote.front());
    m_cursor->pacote.pop_front();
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
