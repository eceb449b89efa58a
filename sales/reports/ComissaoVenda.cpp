#include "sales/reports/ComissaoVenda.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "platform/report/FonteDados.h"
#include "platform/report/FontePacotes.h"
#include "sales/reports/RelatorioVenda.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace ComissaoVenda {

namespace {

// The notes are read and worked in packets: each packet's notes, goods lines and instalments are
// read by one statement each, prepared once with a fixed number of places (those a short packet
// leaves over bound to NULL, which matches no note). Small packets: the engine checks every row
// it joins against the whole list.
constexpr int Pacote = 20;

QSqlQuery prepara(const QString& sql)
{
    QStringList lugares;
    for (int i = 0; i < Pacote; ++i) lugares << QStringLiteral("?");
    QSqlQuery q(dmSYS->SQLConn);
    q.setForwardOnly(true);
    if (!q.prepare(sql.arg(lugares.join(QLatin1Char(','))))) throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

void executa(QSqlQuery& q, const std::vector<int>& ids)
{
    for (int i = 0; i < Pacote; ++i)
        q.bindValue(i, i < int(ids.size()) ? QVariant(ids[size_t(i)]) : QVariant(QMetaType(QMetaType::Int)));
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

// Commission of the products' rates: the rate of each product (its own, else the seller's) on the
// value of its lines, spread over the note value in proportion to the lines' total. Gives the sum
// of the commissioned lines' values as the base the manager's rate applies to.
struct PorProduto {
    MoedaExata comissao;   // before spreading, not rounded
    Currency total;        // all the lines
    Currency base;         // the commissioned lines
};

// Per note of the packet, given each note's seller rate; a note without goods lines is left out.
QHash<int, PorProduto> porProduto(QSqlQuery& q, const std::vector<int>& ids, const QHash<int, double>& taxasVendedor)
{
    executa(q, ids);
    QHash<int, PorProduto> notas;
    while (q.next()) {
        const int id = q.value(0).toInt();
        PorProduto& r = notas[id];
        const double propria = q.value(1).toDouble();
        const double taxa = propria > 0 ? propria : std::max(taxasVendedor.value(id), 0.0);
        const Currency valor = MoedaDe(q.value(2));
        r.total += valor;
        if (taxa > 0 && !valor.isZero()) {
            r.comissao += MoedaExata(valor).vezes(taxa).fracao(1, 100);
            r.base += valor;
        }
    }
    return notas;
}

// Per note of the packet, in the order they were entered (put in order here, so the statement
// needs no sort of its own).
QHash<int, std::vector<Parcela>> parcelas(QSqlQuery& q, const std::vector<int>& ids)
{
    executa(q, ids);
    QHash<int, std::vector<std::pair<int, Parcela>>> lidas;
    while (q.next()) {
        Parcela p;
        p.emissao = q.value(2).toDate();
        p.vencimento = q.value(3).toDate();
        p.pagamento = q.value(4).toDate();
        p.forma = q.value(5).toInt();
        p.pagamentoParcial = q.value(6).toString().trimmed() == QLatin1String("P");
        p.valor = MoedaDe(q.value(7));
        p.valorPago = MoedaDe(q.value(8));
        lidas[q.value(0).toInt()].emplace_back(q.value(1).toInt(), p);
    }
    QHash<int, std::vector<Parcela>> notas;
    for (auto it = lidas.begin(); it != lidas.end(); ++it) {
        std::sort(it->begin(), it->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Parcela>& r = notas[it.key()];
        for (const auto& [conta, p] : *it) r.push_back(p);
    }
    return notas;
}

// A row per paid instalment of the notes of `notas` (a view with the movement's columns and STATUS):
// the note's columns with the payment date in DTEMISSAO, the amount paid in VALORNOTA and the days
// from the note's issue to that payment in DIAS_PAGAMENTO, deleted notes and instalments left out;
// `colunas` adds more of the note's. The engine starts from the notes (a period's, by their date),
// or from the instalments when `porParcela` (a packet's, by their keys): joined the other way round
// it would walk every note to find them.
QString parcelasPagas(const QString& notas, const QString& colunas, bool porParcela)
{
    return QStringLiteral("(SELECT N.ID_MOVIMENTO, N.TIPO, N.TIPO_O, N.VENDA, N.VALORMERCADORIAS, N.DTFECHAMENTO, N.ID_VENDEDOR, "
                          "C.DTPAGAMENTO AS DTEMISSAO, COALESCE(C.VALORPAGO, C.VALOR) AS VALORNOTA, C.ID_CONTA, "
                          "C.DTPAGAMENTO - N.DTEMISSAO AS DIAS_PAGAMENTO%1 FROM %2 WHERE C.DTPAGAMENTO IS NOT NULL "
                          "AND (C.STATUS IS NULL OR C.STATUS <> 'E') AND %3(N.STATUS IS NULL OR N.STATUS <> 'E')) NT ")
        .arg(colunas,
             porParcela ? QStringLiteral("CNT_CONTA C LEFT JOIN %1 N ON N.ID_MOVIMENTO = C.ID_MOVIMENTO").arg(notas)
                        : QStringLiteral("%1 N JOIN CNT_CONTA C ON C.ID_MOVIMENTO = N.ID_MOVIMENTO").arg(notas),
             porParcela ? QStringLiteral("N.ID_MOVIMENTO IS NOT NULL AND ") : QString());
}

// A note's row as read, kept until its packet's goods lines and instalments are in.
struct Nota {
    Linha linha;
    int condicao = 0;
    Currency mercadorias;
    int especie = 0;
    bool temTaxaVendedor = false;
    double taxaVendedor = 0;
    Currency servico;
    Currency totalNota;
};

} // namespace

bool Parametros::baseParcelas() const
{
    for (double d : descontoForma)
        if (d > 0) return true;
    return false;
}

Parametros Parametros::Le()
{
    const ParametrosLidos l({QStringLiteral("VE_COMISSAO_TIPO"), QStringLiteral("VE_COMISSAO_RV"), QStringLiteral("VE_COMISSAO_SEMACRES"),
                             QStringLiteral("VE_PLANO_AVISTA"), QStringLiteral("VE_CARTAO_COMAVISTA"), QStringLiteral("VE_COMISSAO_AVISTA"),
                             QStringLiteral("VE_COMISSAO_APRAZO"), QStringLiteral("VE_FORMA_CREDIARIO"), QStringLiteral("CO_FORMA_PG_DI"),
                             QStringLiteral("CO_FORMA_PG_CD")});
    Parametros p;
    p.modelo = l.Inteiro(QStringLiteral("VE_COMISSAO_TIPO"));
    const int rv = l.Inteiro(QStringLiteral("VE_COMISSAO_RV"));
    p.valoresRecebidos = rv == 1 || rv == 3;
    p.semAcrescimo = l[QStringLiteral("VE_COMISSAO_SEMACRES")].Ligado();
    p.planoAvista = l.Inteiro(QStringLiteral("VE_PLANO_AVISTA"));
    p.cartaoAvista = l[QStringLiteral("VE_CARTAO_COMAVISTA")].Ligado();
    p.taxaAvista = l[QStringLiteral("VE_COMISSAO_AVISTA")].Numero();
    p.taxaAprazo = l[QStringLiteral("VE_COMISSAO_APRAZO")].Numero();
    p.formaCrediario = l.Inteiro(QStringLiteral("VE_FORMA_CREDIARIO"));
    p.formaDinheiro = l.Inteiro(QStringLiteral("CO_FORMA_PG_DI"));
    p.formaCartao = l.Inteiro(QStringLiteral("CO_FORMA_PG_CD"));
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODFORMAPAGAMENTO, DESCONTOBASECOMISSAO FROM GER_FORMAPAGAMENTO ORDER BY NOME"));
    while (q.next()) p.descontoForma.insert(q.value(0).toInt(), q.value(1).toDouble());
    return p;
}

Currency BaseDasParcelas(const std::vector<Parcela>& parcelas, const Parametros& p)
{
    Currency base;
    for (const Parcela& c : parcelas) {
        int forma = c.forma;
        if (!c.pagamento.isValid() || (p.formaDinheiro != 0 && c.forma == p.formaDinheiro && c.pagamento != c.emissao))
            forma = p.formaCrediario;
        const Currency valor = c.pagamentoParcial ? c.valorPago : c.valor;
        // The form's discount (a percentage) for each 30 days of term, the months not rounded; the
        // card form's once.
        const MoedaExata desconto = MoedaExata(valor).vezes(p.descontoForma.value(forma)).fracao(1, 100);
        const bool cartao = p.formaCartao != 0 && c.forma == p.formaCartao;
        base += (MoedaExata(valor) - (cartao ? desconto : desconto.fracao(c.emissao.daysTo(c.vencimento), 30))).arredonda(2, Desempate::Par);
    }
    return base;
}

struct Leitor::Estado {
    // A row's place in the report: the seller's nickname (its place in the engine's order of every
    // employee's nickname), the date, then the note and, on received values, the paid instalment.
    struct Chave {
        int vendedor = 0;
        qint64 dia = 0;
        int movimento = 0;
        int conta = 0;
        auto operator<=>(const Chave&) const = default;
    };
    Estado(const Filtro& filtro, const Parametros& parametros);
    Filtro f;
    Parametros p;
    bool baseParcelas = false;
    QHash<int, QString> condicoes;
    QHash<int, int> lugares;              // the sellers' nicknames in the engine's order
    QHash<int, double> taxasVendedores;   // sellers without a goods rate left out
    std::vector<Chave> chaves;            // in report order
    size_t lidas = 0;
    QSqlQuery qNotas, qProdutos, qParcelas;

    Chave chave(const QVariant& vendedor, const QVariant& data, int movimento, int conta) const;
    void filtra(ConsultaSql& c) const;
    QString notas(bool porParcela) const;
    Nota nota(const QSqlQuery& q) const;
    void leChaves();
    std::vector<Linha> le();
    std::vector<Linha> todas();
    void calcula(std::vector<Nota>& pacote, const std::vector<int>& ids, std::vector<Linha>& linhas);
};

Leitor::Estado::Estado(const Filtro& filtro, const Parametros& parametros) : f(filtro), p(parametros), baseParcelas(parametros.baseParcelas())
{
    // The few payment conditions and sellers are read once, not joined to every note; a note
    // without a seller, or whose seller has no nickname, comes first.
    QSqlQuery qCondicoes = dmSYS->Executa(QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO"));
    while (qCondicoes.next()) condicoes.insert(qCondicoes.value(0).toInt(), qCondicoes.value(1).toString().trimmed());
    lugares = LugaresDosNomes(dmSYS->SQLConn, QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO ORDER BY APELIDO"));
    QSqlQuery qVendedores =
        dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, COMISSAOPECA FROM USR_FUNCIONARIO WHERE COMISSAOPECA IS NOT NULL"));
    while (qVendedores.next()) taxasVendedores.insert(qVendedores.value(0).toInt(), qVendedores.value(1).toDouble());
    qProdutos = prepara(QStringLiteral(
        "SELECT I.ID_MOVIMENTO, P.COMISSAO, SUM(I.VALORTOTAL) FROM ENS_ITENSMOVIMENTO I "
        "LEFT JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
        "WHERE I.ID_MOVIMENTO IN (%1) AND I.TIPO IN ('M', 'A') GROUP BY I.ID_MOVIMENTO, I.ID_MERCADORIA, P.COMISSAO"));
    qParcelas = prepara(QStringLiteral(
        "SELECT ID_MOVIMENTO, ID_CONTA, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, CODFORMAPAGAMENTO, TIPOPAGAMENTO, VALOR, VALORPAGO "
        "FROM CNT_CONTA WHERE ID_MOVIMENTO IN (%1) AND (STATUS IS NULL OR STATUS <> 'E')"));
}

Leitor::Estado::Chave Leitor::Estado::chave(const QVariant& vendedor, const QVariant& data, int movimento, int conta) const
{
    return {vendedor.isNull() ? 0 : lugares.value(vendedor.toInt()), data.toDate().toJulianDay(), movimento, p.valoresRecebidos ? conta : 0};
}

// The notes of the period whole, as the report lists them (the statement's conditions follow); on
// received values a row per paid instalment, the instalments looked up first when `porParcela`.
QString Leitor::Estado::notas(bool porParcela) const
{
    return QStringLiteral(
               "SELECT NT.ID_MOVIMENTO, NT.TIPO, NT.CODCONDICAOPAGAMENTO, NT.NOME, NT.NOMEFANTASIA, NT.TIPONOTA, NT.NUMERO, "
               "NT.DTEMISSAO, NT.VALORMERCADORIAS, NT.DTFECHAMENTO, NT.VALORNOTA, NT.VENDEDOR, MOV.COMPRADOR, MOV.VALORDESCONTO, "
               "MOV.VALORACRESCIMO, MOV.CODESPECIE, MOV.ID_USRVENDEDOR, OS.VALORSERVICO, MOV.VALORNOTA AS TOTALNOTA, NT.%2, NT.ID_VENDEDOR "
               "FROM %1 LEFT JOIN ENS_MOVIMENTO MOV ON MOV.ID_MOVIMENTO = NT.ID_MOVIMENTO "
               "LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = NT.ID_MOVIMENTO ")
        .arg(p.valoresRecebidos ? parcelasPagas(QStringLiteral("VW_NOTAFISCAL_BASE"),
                                                QStringLiteral(", N.CODCONDICAOPAGAMENTO, N.NOME, N.NOMEFANTASIA, N.TIPONOTA, "
                                                               "N.NUMERO, N.VENDEDOR"),
                                                porParcela)
                                : QStringLiteral("VW_NOTAFISCAL_VENDAS NT"),
             p.valoresRecebidos ? QStringLiteral("ID_CONTA") : QStringLiteral("ID_MOVIMENTO"));
}

Nota Leitor::Estado::nota(const QSqlQuery& q) const
{
    Nota n;
    Linha& l = n.linha;
    l.idMovimento = q.value(0).toInt();
    l.tipo = q.value(1).toString().trimmed();
    n.condicao = q.value(2).toInt();
    l.cliente = q.value(3).toString().trimmed();
    l.nomeFantasia = q.value(4).toString().trimmed();
    l.tipoNota = q.value(5).toString().trimmed();
    l.numero = q.value(6).toString().trimmed();
    l.data = q.value(7).toDate();
    n.mercadorias = MoedaDe(q.value(8));
    l.fechamento = q.value(9).toDate();
    l.valorNota = MoedaDe(q.value(10));
    l.vendedor = q.value(11).toString().trimmed();
    l.comprador = q.value(12).toString().trimmed();
    l.desconto = MoedaDe(q.value(13));
    l.acrescimo = MoedaDe(q.value(14));
    n.especie = q.value(15).toInt();
    if (!q.value(2).isNull()) l.condicao = condicoes.value(n.condicao);
    const QVariant vendedor = q.value(16);
    n.temTaxaVendedor = !vendedor.isNull() && taxasVendedores.contains(vendedor.toInt());
    n.taxaVendedor = n.temTaxaVendedor ? taxasVendedores.value(vendedor.toInt()) : 0;
    n.servico = MoedaDe(q.value(17));
    n.totalNota = MoedaDe(q.value(18));
    return n;
}

// The period's conditions, on the columns every note view shares (alias NT).
void Leitor::Estado::filtra(ConsultaSql& c) const
{
    if (f.diasPagamento) {
        if (p.valoresRecebidos)
            c.onde(QStringLiteral("NT.DIAS_PAGAMENTO <= :DIAS"), {{QStringLiteral("DIAS"), *f.diasPagamento}});
        else
            // Paid within the days: no instalment left unpaid and the last paid no later (a note
            // without instalments was paid at the counter).
            c.onde(QStringLiteral("NOT EXISTS (SELECT 1 FROM CNT_CONTA CP WHERE CP.ID_MOVIMENTO = NT.ID_MOVIMENTO "
                                  "AND (CP.STATUS IS NULL OR CP.STATUS <> 'E') AND CP.DTPAGAMENTO IS NULL) AND "
                                  "COALESCE((SELECT MAX(CP.DTPAGAMENTO) FROM CNT_CONTA CP WHERE CP.ID_MOVIMENTO = NT.ID_MOVIMENTO "
                                  "AND (CP.STATUS IS NULL OR CP.STATUS <> 'E')) - NT.DTEMISSAO, 0) <= :DIAS"),
                   {{QStringLiteral("DIAS"), *f.diasPagamento}});
    }
    // The notes of the seller nicknamed "SEM MOVIMENTO" whatever their family.
    const QString semMovimento = QStringLiteral("EXISTS (SELECT 1 FROM USR_FUNCIONARIO SM WHERE SM.ID_FUNCIONARIO = NT.ID_VENDEDOR "
                                                "AND SM.APELIDO = 'SEM MOVIMENTO')");
    c.onde(p.valoresRecebidos ? QStringLiteral("NT.TIPO = 'ORCAMENTO' OR ") + semMovimento
                              : QStringLiteral("(NT.TIPO = 'ORCAMENTO' AND NT.TIPO_O <> 'S') OR ") + semMovimento);
    c.onde(QStringLiteral("NT.VENDA IS NULL OR NT.VENDA = 'V' OR NT.VENDA = 'S'"));
    RelatorioVenda::CondicaoPeriodo(c, f.data == TipoData::Emissao ? QStringLiteral("NT.DTEMISSAO") : QStringLiteral("NT.DTFECHAMENTO"),
                                    f.inicio, f.fim);
    if (f.vendedor > 0) c.onde(QStringLiteral("NT.ID_VENDEDOR = :VENDEDOR"), {{QStringLiteral("VENDEDOR"), f.vendedor}});
}

void Leitor::Estado::leChaves()
{
    // Only the keys of the period's notes are read here (the engine would sort every column of the
    // month's notes, names included, through temporary files), from the movement and its note kind
    // alone: the customer, the service order and the seller that the note views join to every
    // note are read for a packet's notes only. On received values, one key per paid instalment.
    ConsultaSql c(p.valoresRecebidos ? QStringLiteral("SELECT NT.ID_MOVIMENTO, NT.ID_VENDEDOR, NT.DTEMISSAO, NT.ID_CONTA FROM ") +
                                           parcelasPagas(QStringLiteral("VW_MOVIMENTO_NOTA"), QString(), false) +
                                           QStringLiteral("WHERE NOT NT.DTFECHAMENTO IS NULL AND NT.VALORNOTA <> 0 AND NT.VALORMERCADORIAS > 0")
                                     : QStringLiteral("SELECT NT.ID_MOVIMENTO, NT.ID_VENDEDOR, NT.DTEMISSAO, 0 FROM VW_MOVIMENTO_NOTA NT "
                                                      "WHERE NOT NT.DTFECHAMENTO IS NULL AND NT.VALORNOTA <> 0 AND NT.VALORMERCADORIAS > 0 "
                                                      "AND (NT.STATUS IS NULL OR NT.STATUS <> 'E')"));
    filtra(c);
    for (QSqlQuery q = RelatorioVenda::Abre(c); q.next();) chaves.push_back(chave(q.value(1), q.value(2), q.value(0).toInt(), q.value(3).toInt()));
    std::sort(chaves.begin(), chaves.end());
}

void Leitor::Estado::calcula(std::vector<Nota>& pacote, const std::vector<int>& ids, std::vector<Linha>& linhas)
{
    QHash<int, double> taxasVendedor;
    if (p.modelo == 3)
        for (const Nota& n : pacote) taxasVendedor.insert(n.linha.idMovimento, n.taxaVendedor);
    const QHash<int, PorProduto> produtos = p.modelo == 3 ? porProduto(qProdutos, ids, taxasVendedor) : QHash<int, PorProduto>();
    const QHash<int, std::vector<Parcela>> contas = baseParcelas ? parcelas(qParcelas, ids) : QHash<int, std::vector<Parcela>>();
    for (Nota& n : pacote) {
        Linha& l = n.linha;
        Currency base = l.valorNota;
        if (p.semAcrescimo) base -= l.acrescimo;
        if (baseParcelas) base = BaseDasParcelas(contas.value(l.idMovimento), p);
        // Of a note with services only the goods earn commission here.
        if (n.servico > Currency()) base = Proporcional(base, n.mercadorias - l.desconto, n.totalNota, 4, Desempate::Par);
        l.base = base;

        switch (p.modelo) {
        case 1: {
            const bool avista = (p.planoAvista != 0 && n.condicao == p.planoAvista) || (p.cartaoAvista && n.especie == 3);
            const double taxa = avista ? p.taxaAvista : p.taxaAprazo;
            l.percentual = taxa;
            l.comissao = Multiplica(base, taxa / 100, 4, Desempate::Par);
            break;
        }
        case 2:
            l.percentual = n.taxaVendedor;
            l.comissao = n.temTaxaVendedor ? Multiplica(l.valorNota, n.taxaVendedor / 100, 4, Desempate::Par) : Currency();
            break;
        case 3: {
            const PorProduto r = produtos.value(l.idMovimento);
            l.percentual = 0;
            l.comissao = Currency();
            base = r.base;
            // Without the surcharge the products' commission is spread over the note value less
            // it (a rate of 0 cannot carry it over, as the other models do).
            const Currency sobre = p.semAcrescimo ? l.valorNota - l.acrescimo : l.valorNota;
            if (!r.comissao.isZero()) l.comissao = r.comissao.proporcao(sobre, r.total).arredonda(2, Desempate::Par);
            break;
        }
        default:
            break;
        }
        if (f.comissaoGerente > 0) {
            l.comissao = Multiplica(base, f.comissaoGerente / 100, 4, Desempate::Par);
            l.percentual = f.comissaoGerente;
        }
        if (p.semAcrescimo && l.percentual && (p.modelo != 3 || f.comissaoGerente > 0))
            l.comissao = Multiplica(l.base, *l.percentual / 100, 2, Desempate::Par);
        linhas.push_back(std::move(l));
    }
}

std::vector<Linha> Leitor::Estado::le()
{
    // The packet's notes (on received values, its paid instalments) whole, put back in the keys'
    // order; a note gone since its key was read is left out.
    const size_t fim = std::min(chaves.size(), lidas + Pacote);
    std::vector<int> porChave;
    QHash<int, int> lugar;
    for (size_t i = lidas; i < fim; ++i) {
        const int chave = p.valoresRecebidos ? chaves[i].conta : chaves[i].movimento;
        lugar.insert(chave, int(porChave.size()));
        porChave.push_back(chave);
    }
    lidas = fim;
    executa(qNotas, porChave);
    std::vector<std::optional<Nota>> lidasDoPacote(porChave.size());
    while (qNotas.next()) {
        const auto it = lugar.constFind(qNotas.value(19).toInt());
        if (it != lugar.cend() && !lidasDoPacote[size_t(*it)]) lidasDoPacote[size_t(*it)] = nota(qNotas);
    }
    std::vector<Nota> pacote;
    std::vector<int> ids;
    for (std::optional<Nota>& n : lidasDoPacote)
        if (n) {
            ids.push_back(n->linha.idMovimento);
            pacote.push_back(std::move(*n));
        }
    std::vector<Linha> linhas;
    calcula(pacote, ids, linhas);
    return linhas;
}

// Every note at once: read whole by one statement and put in order here (the keys alone and a
// statement per packet would cost twice as much).
std::vector<Linha> Leitor::Estado::todas()
{
    ConsultaSql c(notas(false) + QStringLiteral("WHERE NOT NT.DTFECHAMENTO IS NULL AND NT.VALORNOTA <> 0 AND NT.VALORMERCADORIAS > 0"));
    filtra(c);
    std::vector<std::pair<Chave, Nota>> lidasTodas;
    for (QSqlQuery q = RelatorioVenda::Abre(c); q.next();)
        lidasTodas.emplace_back(chave(q.value(20), q.value(7), q.value(0).toInt(), q.value(19).toInt()), nota(q));
    std::sort(lidasTodas.begin(), lidasTodas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Linha> linhas;
    std::vector<Nota> pacote;
    std::vector<int> ids;
    for (auto& [chave, n] : lidasTodas) {
        ids.push_back(n.linha.idMovimento);
        pacote.push_back(std::move(n));
        if (int(pacote.size()) == Pacote || &n == &lidasTodas.back().second) {
            calcula(pacote, ids, linhas);
            pacote.clear();
            ids.clear();
        }
    }
    return linhas;
}

Leitor::Leitor(const Filtro& f, const Parametros& p) : m(std::make_unique<Estado>(f, p))
{
    m->leChaves();
    m->qNotas = prepara(m->notas(true) + QStringLiteral("WHERE NT.%1 IN (%2)")
                                         .arg(p.valoresRecebidos ? QStringLiteral("ID_CONTA") : QStringLiteral("ID_MOVIMENTO"),
                                              QStringLiteral("%1")));
}

Leitor::~Leitor() = default;

bool Leitor::vazio() const { return m->chaves.empty(); }

bool Leitor::proximo(std::vector<Linha>& linhas)
{
    if (m->lidas < m->chaves.size()) {
        std::vector<Linha> pacote = m->le();
        std::move(pacote.begin(), pacote.end(), std::back_inserter(linhas));
    }
    return m->lidas < m->chaves.size();
}

std::vector<Linha> Linhas(const Filtro& f, const Parametros& p)
{
    return Leitor::Estado(f, p).todas();
}

QString Titulo(const Filtro& f)
{
    return (f.comissaoGerente > 0 ? QStringLiteral("Relatório da Comissão (GERENTE) - ") : QStringLiteral("Relatório da Comissão - ")) +
           RelatorioVenda::TextoPeriodo(f.inicio, f.fim);
}

void Diagrama(Relatorio::Definicao& d, const std::vector<Coluna>& colunas, const Totais& t, bool novaPagina)
{
    using namespace Relatorio;
    const QString dinheiro = QStringLiteral("#,##0.00");
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 4.5;
    for (const Coluna& c : colunas) {
        const Alinhamento a = c.direita ? Alinhamento::Direita : Alinhamento::Esquerda;
        d.cabecalhoColunas.texto({c.x, 0, c.largura, 5}, QString::fromUtf8(c.titulo)).negrito().tamanho(8).alinha(a);
        d.detalhe.campo({c.x, 0, c.largura, 4.5}, QLatin1String(c.campo), QLatin1String(c.mascara)).tamanho(7).alinha(a);
    }
    d.cabecalhoColunas.linha({0, 5.5}, {190, 5.5});
    Grupo g;
    g.campoQuebra = t.grupo;
    g.novaPagina = novaPagina;
    g.cabecalho.altura = 6;
    g.cabecalho.campo({0, 0.5, 120, 5}, t.grupo).negrito().tamanho(9);
    g.rodape.altura = 7;
    g.rodape.linha({0, 0.5}, {190, 0.5});
    g.rodape.texto({0, 1, 28, 5}, QStringLiteral("Valor Comissão:")).negrito().tamanho(8);
    g.rodape.soma({28, 1, 25, 5}, t.comissao, Escopo::Grupo, dinheiro).tamanho(8).alinha(Alinhamento::Direita);
    if (!t.vendas.isEmpty()) {
        g.rodape.texto({60, 1, 30, 5}, QStringLiteral("Total das Vendas:")).negrito().tamanho(8);
        g.rodape.soma({90, 1, 25, 5}, t.vendas, Escopo::Grupo, dinheiro).tamanho(8).alinha(Alinhamento::Direita);
    }
    g.rodape.texto({125, 1, 30, 5}, QStringLiteral("Total B.Cálculo:")).negrito().tamanho(8);
    g.rodape.soma({155, 1, 35, 5}, t.base, Escopo::Grupo, dinheiro).tamanho(8).alinha(Alinhamento::Direita);
    d.grupos.push_back(g);
    d.resumo.altura = 8;
    d.resumo.linha({0, 1}, {190, 1});
    d.resumo.texto({0, 2, 28, 5}, QStringLiteral("Total Comissão:")).negrito().tamanho(8);
    d.resumo.soma({28, 2, 25, 5}, t.comissao, Escopo::Relatorio, dinheiro).negrito().tamanho(8).alinha(Alinhamento::Direita);
    if (!t.vendas.isEmpty()) {
        d.resumo.texto({56, 2, 38, 5}, QStringLiteral("Total Geral das Vendas:")).negrito().tamanho(8);
        d.resumo.soma({94, 2, 25, 5}, t.vendas, Escopo::Relatorio, dinheiro).negrito().tamanho(8).alinha(Alinhamento::Direita);
    }
    d.resumo.texto({125, 2, 30, 5}, QStringLiteral("Total B.Cálculo:")).negrito().tamanho(8);
    d.resumo.soma({155, 2, 35, 5}, t.base, Escopo::Relatorio, dinheiro).negrito().tamanho(8).alinha(Alinhamento::Direita);
}

namespace {

const QStringList& camposRelatorio()
{
    static const QStringList campos{QStringLiteral("VENDEDOR"), QStringLiteral("DTEMISSAO"), QStringLiteral("NUMERO"), QStringLiteral("NOME"),
                                    QStringLiteral("PCOMISSAO"), QStringLiteral("CUSTO"), QStringLiteral("TIPONOTA"), QStringLiteral("CONDPAGTO"),
                                    QStringLiteral("VCOMISSAO"), QStringLiteral("VALORNOTA"), QStringLiteral("VNOTA")};
    return campos;
}

QVariantList valoresRelatorio(const Linha& l)
{
    return {l.vendedor, l.data, l.numero, l.cliente, l.percentual ? QVariant(*l.percentual) : QVariant(), QVariant::fromValue(l.base),
            l.tipoNota, l.condicao, l.comissao ? QVariant::fromValue(*l.comissao) : QVariant(), QVariant::fromValue(l.valorNota),
            QVariant::fromValue(l.valorNota)};
}

Relatorio::Definicao relatorio(std::shared_ptr<Relatorio::FonteDados> dados, const Filtro& f, const Parametros& p, const Opcoes& o)
{
    using namespace Relatorio;
    Definicao d = RelatorioVenda::NovoRelatorio(Titulo(f), o.logomarca);
    d.dados = std::move(dados);
    if (!o.cabecalho) {
        d.cabecalhoPagina = Banda();
        d.rodapePagina = Banda();
    }
    std::vector<Coluna> colunas = {
        {p.valoresRecebidos ? "Dt.Pag." : "Data", "DTEMISSAO", 0, 15, "dd/mm/yy", false},
        {"Número", "NUMERO", 15, 14, "", false},
        {"Cliente", "NOME", 29, 44, "", false},
        {"Comis.", "PCOMISSAO", 73, 13, "#0.00%", true},
        {p.valoresRecebidos ? "Vlr.Pago" : "Base cálc.", "CUSTO", 86, 20, "#,##0.00", true},
        {"Tipo", "TIPONOTA", 108, 22, "", false},
        {"Cond.Pagto", "CONDPAGTO", 130, 22, "", false},
        {"Vlr.Comissão", "VCOMISSAO", 152, 20, "#,##0.00", true},
        {"Valor", "VALORNOTA", 172, 18, "#,##0.00", true},
    };
    if (p.modelo == 3) colunas.erase(colunas.begin() + 3);   // no single rate per note
    Diagrama(d, colunas, {QStringLiteral("VENDEDOR"), QStringLiteral("VCOMISSAO"), QStringLiteral("CUSTO"), QStringLiteral("VNOTA")},
             o.novaPaginaPorVendedor);
    return d;
}

} // namespace

Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, const Parametros& p, const Opcoes& o)
{
    auto dados = std::make_shared<Relatorio::TabelaMemoria>(camposRelatorio());
    for (const Linha& l : linhas) dados->acrescenta(valoresRelatorio(l));
    return relatorio(dados, f, p, o);
}

Relatorio::Definicao MontaRelatorio(std::shared_ptr<Leitor> leitor, const Filtro& f, const Parametros& p, const Opcoes& o)
{
    auto dados = std::make_shared<Relatorio::FontePacotes>(camposRelatorio(), [leitor](Relatorio::TabelaMemoria& t) {
        std::vector<Linha> linhas;
        const bool mais = leitor->proximo(linhas);
        for (const Linha& l : linhas) t.acrescenta(valoresRelatorio(l));
        return mais;
    });
    return relatorio(dados, f, p, o);
}

void Exporta(QWidget* dono, const std::vector<Linha>& linhas)
{
    const int texto = int(TipoCampo::Texto), data = int(TipoCampo::Data), moeda = int(TipoCampo::Moeda);
    static const std::vector<RelatorioVenda::CampoExportacao> campos = {
        {"NOME", "NOME", texto}, {"NOMEFANTASIA", "NOME FANTASIA", texto}, {"COMPRADOR", "COMPRADOR", texto},
        {"TIPONOTA", "TIPO NOTA", texto}, {"TIPO", "TIPO", texto}, {"CONDPAGTO", "COND.PAGTO", texto}, {"NUMERO", "NUMERO", texto},
        {"DTEMISSAO", "DT.EMISSAO", data}, {"DTFECHAMENTO", "DT.FECHAMENTO", data}, {"VALORNOTA", "VALOR NOTA", moeda},
        {"CUSTO", "BASE CALCULO", moeda}, {"VALORDESCONTO", "VALOR DESCONTO", moeda}, {"VALORACRESCIMO", "VALOR ACRESCIMO", moeda},
        {"VENDEDOR", "VENDEDOR", texto}, {"PCOMISSAO", "PERC.COMIS.", int(TipoCampo::Decimal)}, {"VCOMISSAO", "VALOR COMISSAO", moeda}};
    std::vector<QVariantList> linhasExportadas;
    for (const Linha& l : linhas)
        linhasExportadas.push_back({l.cliente, l.nomeFantasia, l.comprador, l.tipoNota, l.tipo, l.condicao, l.numero, l.data,
                                    l.fechamento, QVariant::fromValue(l.valorNota), QVariant::fromValue(l.base),
                                    QVariant::fromValue(l.desconto), QVariant::fromValue(l.acrescimo), l.vendedor,
                                    l.percentual ? QVariant(*l.percentual) : QVariant(),
                                    l.comissao ? QVariant::fromValue(*l.comissao) : QVariant()});
    // The customer's trade name shows the progress.
    RelatorioVenda::Exporta(dono, campos, linhasExportadas, 15, 1);
}

} // namespace ComissaoVenda
