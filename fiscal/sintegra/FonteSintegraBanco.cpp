/*
 * Reads from the database everything the SINTEGRA file is built from, and stores the run's outcome
 * back. One source object serves one run: the writer walks the notes of a record through a
 * callback, and from inside it asks for the CFOP groups and items of the note in hand. Those item
 * rows come from a second query that moves forward in step with the walk, so groups and items must
 * be requested during the walk, in its order. The product list, its positions, the NCM codes and
 * the CFOP texts are read at first use and kept in the object, so a new period needs a new object.
 * Storing the outcome runs apart, in its own transaction.
 */
#include "fiscal/sintegra/FonteSintegraBanco.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Currency.h"

#include "platform/data/Transacao.h"

#include <QSqlError>
#include <QVariant>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

using namespace Sintegra;

namespace {

// NULL becomes zero here, so a caller that must tell "no value" from zero tests isNull first, as
// linhasDa does for the item's rate.
Currency dinheiro(const QVariant& v)
{
    if (v.isNull()) return Currency();
    // Rows read through leituraLonga can bring numbers as doubles, converted directly; a value of
    // another type goes through its text.
    return v.typeId() == QMetaType::Double ? Currency::deDouble(v.toDouble()) : Currency::deTextoOuZero(v.toString());
}

// A read of many rows: numbers come as binary values instead of text (the file's amounts have at
// most four decimals, well inside a double's precision), which halves the cost of a big month.
QSqlQuery leituraLonga(const QString& sql, const QVariantList& valores)
{
    return ExecutaSql(dmSYS->SQLConn, sql, valores, QSql::LowPrecisionDouble);
}
QString texto(const QVariant& v) { return v.toString().trimmed(); }
// Reads a parameter that holds a record's id. Empty or non-numeric text gives 0, which cfopDaChave
// takes as "no CFOP"; " 512 " gives 512.
int64_t chave(const QString& parametro) { return PegaParametro(parametro).Texto().trimmed().toLongLong(); }

// The notes of a record and period (joined to the movement M), closed or not (the caller adds the rest of the condition).
// The groups and items of a walk are read with the same condition, so their rows belong to
// exactly the notes walked.
const char* const NotasDoPeriodo =
    "JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
    "JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
    "JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
    "%1"
    "WHERE T.SINTEGRA = 'S' AND M.NUMERO NOT IN ('PENDENTE', 'EXCLUIDO') AND MO.REGISTROSINTEGRA = ? "
    "AND M.DTENTRADA BETWEEN ? AND ? AND M.TIPO IN ('1', '2') AND (M.STATUS IS NULL OR M.STATUS <> 'E') ";

// The notes of a walk: closed (cancelled and denied ones too: the file informs them by their
// situation); in the file's order.
const char* const NotasDoPercurso = "AND M.DTFECHAMENTO IS NOT NULL ";
// The note query and the item query must sort by exactly this list, because CursorDoPercurso
// matches them row by row. The id settles ties. Suppose notes 7 and 9 share date and number and
// the item query returned 9 first: asking for 7 would meet a row of a note not yet walked, stop
// there, and yield no items.
const char* const OrdemDoPercurso = "M.DTEMISSAO, M.NUMERO, M.ID_MOVIMENTO";

// The note row: movement, fiscal note, model, CFOP and participant.
QString selecaoNota()
{
    // leNota and avisos read these columns by position, so a column added anywhere but at the end
    // shifts their indexes. The participant joins are outer ones, which keeps a note whose
    // participant, address or CFOP is absent. The subquery picks a single address, the main one
    // first and then the lowest code, so several addresses do not multiply the note. The text ends
    // inside the WHERE clause: callers append further "AND" conditions and the ORDER BY.
    return QStringLiteral(
               "SELECT M.ID_MOVIMENTO, M.NUMERO, NF.SERIE, M.DTEMISSAO, M.DTENTRADA, M.VALORNOTA, M.VALORMERCADORIAS, "
               "M.VALORDESCONTO, M.VALORACRESCIMO, NF.VALOROUTRASDESP, NF.VALORIPI, NF.VALORICM, NF.VALORSEGURO, NF.VALORFRETE, "
               "NF.VALORST, NF.VALORSTFORANOTA, NF.BASECALCST, NF.BASECALCICM, NF.BASECALCULOISS, NF.CODTIPOFRETE, "
               "NF.STATUS_NFE_NFCE, MO.IDENTIFICADOR, CF.CFOP, NF.CODCFOP, C.NOME, C.PESSOA, J.CNPJ, F.CPF, J.INSCESTADUAL, "
               "E.SIGLAESTADO, J.INSCMUNICIPAL, J.RAMOATIVIDADE, M.CODTIPONOTA, NF.CHAVE, NF.ALIQUOTAISS, NF.COD_ERRO_NFE "
               "FROM ENS_MOVIMENTO M ")
        + QString::fromLatin1(NotasDoPeriodo)
              .arg(QStringLiteral("LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = NF.CODCFOP "
                                  "LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
                                  "LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = M.ID_CLIFOR "
                                  "LEFT JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = M.ID_CLIFOR "
                                  "LEFT JOIN CLF_CLIFORENDERECO EN ON EN.CODCLIFORENDERECO = (SELECT FIRST 1 X.CODCLIFORENDERECO "
                                  "FROM CLF_CLIFORENDERECO X WHERE X.ID_CLIFOR = M.ID_CLIFOR "
                                  "ORDER BY X.PRINCIPAL DESC NULLS LAST, X.CODCLIFORENDERECO) "
                                  "LEFT JOIN CLF_CIDADE E ON E.CODCIDADE = EN.CODCIDADE "));
}

// Builds a note from the current row of a selecaoNota query. The two kind codes are compared as
// text, and an empty one matches no note, so an unset parameter does not turn notes without a kind
// into cancelled or denied ones.
Nota leNota(const QSqlQuery& q, const QString& canceladas, const QString& denegadas)
{
    Nota n;
    n.idMovimento = q.value(0).toLongLong();
    n.numero = texto(q.value(1));
    n.serie = q.value(2).toString();
    n.emissao = q.value(3).toDate();
    n.entrada = q.value(4).toDate();
    n.valorNota = dinheiro(q.value(5));
    n.valorMercadorias = dinheiro(q.value(6));
    n.valorDesconto = dinheiro(q.value(7));
    n.valorDespesas = dinheiro(q.value(8));
    n.valorOutrasDesp = dinheiro(q.value(9));
    n.valorIpi = dinheiro(q.value(10));
    n.valorIcm = dinheiro(q.value(11));
    n.valorSeguro = dinheiro(q.value(12));
    n.valorFrete = dinheiro(q.value(13));
    n.valorSt = dinheiro(q.value(14));
    n.valorStForaNota = dinheiro(q.value(15));
    n.baseSt = dinheiro(q.value(16));
    n.baseIcm = dinheiro(q.value(17));
    n.baseIss = dinheiro(q.value(18));
    n.codTipoFrete = q.value(19).isNull() ? QString() : q.value(19).toString();
    n.statusNfe = texto(q.value(20));
    n.modelo = texto(q.value(21));
    n.cfop = texto(q.value(22));
    n.codCfop = q.value(23).toLongLong();
    n.razao = texto(q.value(24));
    const QString cnpj = texto(q.value(26)), cpf = texto(q.value(27));
    // A CNPJ makes the participant a legal person even when the register says otherwise: PESSOA
    // "F" with a CNPJ gives "J" and the CNPJ. PESSOA "J" without a CNPJ stays "J" with an empty
    // document, and the CPF is not used in its place. The state registration is filled for legal
    // persons only.
    const bool juridica = texto(q.value(25)) == QLatin1String("J") || !cnpj.isEmpty();
    n.pessoa = juridica ? QStringLiteral("J") : QStringLiteral("F");
    n.cnpjCpf = juridica ? cnpj : cpf;
    if (juridica) n.inscricao = q.value(28).isNull() ? QString() : q.value(28).toString().trimmed();
    n.estadoEndereco = texto(q.value(29));
    // The address state is kept on its own because the next step may replace estado: a line of
    // business starting with "sp" under the "*UF*" mark gives "SP" here, while estadoEndereco
    // keeps the state of the address.
    n.estado = n.estadoEndereco;
    // A participant registered with "*UF*" in the municipal registration has its state in the
    // line of business (a company of another state with an address here).
    if (texto(q.value(30)).contains(QLatin1String("*UF*"))) n.estado = texto(q.value(31)).left(2).toUpper();
    // Cancelled: the cancelled-note kind or the NF-e's cancellation. Denied: the denied-note kind,
    // or an NF-e not authorised whose last answer was a denial of use.
    const QString tipo = q.value(32).toString();
    n.cancelada = (!canceladas.isEmpty() && tipo == canceladas) || n.statusNfe == QLatin1String("C");
    static const QList<int> denegacoes{205, 301, 302, 303};
    // Cancellation wins, so a note is not both. The answer code counts only while the note is not
    // authorised: status "N" with 302 is denied, while status "A" with a 302 left on record is
    // not. A NULL code reads as 0, which is not in the list.
    n.denegada = !n.cancelada
        && ((!denegadas.isEmpty() && tipo == denegadas)
            || (n.statusNfe != QLatin1String("A") && denegacoes.contains(q.value(35).toInt())));
    n.aliquotaIss = dinheiro(q.value(34));
    return n;
}

} // namespace

// The two note-kind codes are read once and kept as trimmed text, the form leNota compares; the
// product queries convert the cancelled one to a number when they bind it.
FonteSintegraBanco::FonteSintegraBanco(const Parametros& parametros, const OpcoesInventario& inventario)
    : m_p(parametros), m_inv(inventario), m_canceladas(PegaParametro(QStringLiteral("ES_NF_CANCELADA")).Texto().trimmed()),
      m_denegadas(PegaParametroOuVazio(QStringLiteral("ES_DENEGADA_NFE")).Texto().trimmed())
{
}

FonteSintegraBanco::~FonteSintegraBanco() = default;

Parametros FonteSintegraBanco::ParametrosDaEmpresa()
{
    // Only the company's settings are filled here. The period's dates, which nearly every query of
    // this class binds from m_p, are left for the caller to set.
    Parametros p;
    // The company's state: the state of the default city, "MG" when there is none.
    QSqlQuery uf = dmSYS->Executa(QStringLiteral("SELECT SIGLAESTADO FROM CLF_CIDADE WHERE CODCIDADE = ?"),
                                  {PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro(0)});
    p.ufEmpresa = uf.next() && !texto(uf.value(0)).isEmpty() ? texto(uf.value(0)) : QStringLiteral("MG");
    p.impostoEmOutras = PegaParametro(QStringLiteral("EC_IMPOSTO_EM_OUTRAS")).Ligado();
    p.freteLocalIsento = PegaParametro(QStringLiteral("EC_FRETE_LOCAL_ISEN")).Ligado();
    // A comma in the list is taken as more than one printer: "1" gives false, "1,2" gives true.
    p.variasImpressoras = PegaParametro(QStringLiteral("EC_RELACAO_ECF")).Texto().contains(QLatin1Char(','));
    p.servicoDentro = chave(QStringLiteral("ES_SERVICO_DENTRO"));
    p.servicoFora = chave(QStringLiteral("ES_SERVICO_FORA"));
    p.entradaServicoDentro = chave(QStringLiteral("ES_ENTCFOP_SER_DEN"));
    p.entradaServicoFora = chave(QStringLiteral("ES_ENTCFOP_SER_FORA"));
    p.cfopStDentro = chave(QStringLiteral("ES_CFOP_ST_DENTRO"));
    p.cfopStFora = chave(QStringLiteral("ES_CFOP_ST_FORA"));
    return p;
}

// Runs the writer over a source created for this call, with the reads between the opening of one
// transaction and its commit. An exception from the writer leaves before the commit is reached.
Resultado FonteSintegraBanco::Gera(const Parametros& parametros, const OpcoesInventario& inventario, const QString& pasta,
                                   const std::function<void(const QString&)>& log)
{
    Transacao leitura(dmSYS->SQLConn);
    Resultado r;
    {
        // The inner block destroys the source, and with it a walk query it may still hold, before
        // the transaction is committed.
        FonteSintegraBanco fonte(parametros, inventario);
        r = Sintegra::Gera(fonte, parametros, pasta, log);
    }
    leitura.commit();
    return r;
}

// Stores the outcome of a run in one transaction, so the date marks and the service rows are
// committed together. Only an official run marks its notes with today's date; the service rows are
// written either way.
void FonteSintegraBanco::GravaResultado(const Resultado& r, bool oficial)
{
    Transacao t(dmSYS->SQLConn);
    if (oficial) {
        QSqlQuery marca(dmSYS->SQLConn);
        // Prepared once and executed again for each note, with only the id rebound.
        marca.prepare(QStringLiteral("UPDATE ENS_NOTAFISCAL SET DTSINTEGRA = CURRENT_DATE WHERE ID_MOVIMENTO = ?"));
        for (int64_t id : r.notasGravadas) {
            marca.bindValue(0, qlonglong(id));
            // QSqlQuery reports a failure through its return value. Raising it here keeps the
            // method from going on to commit a partly marked set of notes.
            if (!marca.exec()) throw std::runtime_error(marca.lastError().text().toStdString());
        }
    }
    // MATCHING on the movement's id makes a repeated run overwrite the row of the earlier one
    // instead of adding a second.
    for (const auto& [id, servico] : r.servicos)
        dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO GER_TESTE (ID_MOVIMENTO, NUMERO, VALOR2) VALUES (?, ?, ?) MATCHING (ID_MOVIMENTO)"),
                       {qlonglong(id), servico.first, servico.second.paraTextoSql(2)});
    t.commit();
}

Emitente FonteSintegraBanco::emitente()
{
    Emitente e;
    QSqlQuery q = dmSYS->Executa(QStringLiteral(
        "SELECT CNPJ, INSCRICAO, RAZAO, CIDADE, ESTADO, FAX, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CEP, RESPONSAVEL, "
        "TELEFONE, MODELO_ECF, ORDEM_ECF FROM ECF_CONFIGURACAO"));
    // Only the first row is used. With an empty table the caller gets an Emitente as constructed,
    // not an error.
    if (!q.next()) return e;
    e.cnpj = texto(q.value(0));
    e.inscricao = q.value(1).toString();
    e.razao = q.value(2).toString();
    e.cidade = q.value(3).toString();
    e.estado = texto(q.value(4));
    e.fax = texto(q.value(5));
    e.endereco = q.value(6).toString();
    e.numero = q.value(7).toLongLong();
    e.complemento = q.value(8).toString();
    e.bairro = q.value(9).toString();
    e.cep = texto(q.value(10));
    e.responsavel = q.value(11).toString();
    e.telefone = texto(q.value(12));
    e.modeloEcf = q.value(13).toString();
    e.ordemEcf = q.value(14).toString();
    return e;
}

// The order must follow the placeholders in NotasDoPeriodo: the record, then the first and last
// day, both included. The note query and the item query bind the same three values.
QVariantList FonteSintegraBanco::valoresPercurso(int registro) const { return {registro, m_p.dataInicial, m_p.dataFinal}; }

// Walks the notes of one record and hands each, already classified, to the callback. The walk's
// state lives in members, so a second walk started from inside the callback would discard the
// first one's item cursor and its set of walked notes.
void FonteSintegraBanco::notas(int registro, const std::function<void(const Nota&)>& cada)
{
    // linhasDa needs the record later to build the item query with the same condition as this
    // walk. The cursor, kept rows and walked ids are cleared first, in case an earlier walk ended
    // by an exception before its own clean-up.
    m_registro = registro;
    m_linhas.reset();
    m_linhasDaNota = {};
    m_percorridas.clear();
    QSqlQuery q = leituraLonga(selecaoNota() + QLatin1String(NotasDoPercurso) + QStringLiteral("ORDER BY ")
                                   + QLatin1String(OrdemDoPercurso),
                               valoresPercurso(registro));
    while (q.next()) {
        Nota n = leNota(q, m_canceladas, m_denegadas);
        Classifica(n, m_p);
        // Each note is entered whether or not the callback asks for its items. This lets the
        // cursor recognise the unread rows of an earlier note and pass over them when a later one
        // is requested.
        m_percorridas.insert(n.idMovimento);
        cada(n);
    }
    // The cursor is finished with the walk. Dropping the kept rows matters too: otherwise the same
    // note met again in another walk would be answered from the old rows.
    m_linhas.reset();
    m_linhasDaNota = {};
    m_percorridas.clear();
}

// A query over the rows of every note of the walk, in the walk's order, the note's id in the
// first column: the rows of one note are taken when the walk reaches it. The rows of notes the
// writer passed over are skipped; rows of a note not reached yet wait for it.
class FonteSintegraBanco::CursorDoPercurso {
public:
    // The cursor stands on an unread row from the start; m_temLinha says whether that row exists,
    // so an empty result makes linhasDe return at once.
    CursorDoPercurso(const QString& sql, const QVariantList& valores) : m_q(leituraLonga(sql, valores))
    {
        m_temLinha = m_q.next();
    }
    // Hands over the rows of one note and stops on the first row of a note not yet walked. With
    // notes 10, 11, 12 and item rows 10, 10, 12: if 10 was not asked for, a request for 11 skips
    // both its rows, stops at 12 and yields nothing; the request for 12 then finds its row
    // waiting. Rows are consumed once, so asking for the same note again yields nothing.
    template <typename F>
    void linhasDe(int64_t id, const std::unordered_set<int64_t>& percorridas, F&& cada)
    {
        while (m_temLinha) {
            const int64_t atual = m_q.value(0).toLongLong();
            if (atual == id) {
                cada(m_q);
            } else if (!percorridas.count(atual)) {
                return;
            }
            m_temLinha = m_q.next();
        }
    }

private:
    QSqlQuery m_q;
    bool m_temLinha = false;
};

// Lists notes for a warning, using the note query without the "closed" condition of the walk: each
// case states its own. ComChaveNaoAutorizadas therefore covers open notes as well as those of
// EncerradasNaoAutorizadas. A NULL status matches neither "N" nor "P" and stays out of both.
std::vector<FonteSintegraBanco::LinhaAviso> FonteSintegraBanco::avisos(Aviso tipo, int registro)
{
    QString condicao;
    switch (tipo) {
    case Aviso::Ativas: condicao = QStringLiteral("AND M.DTFECHAMENTO IS NULL"); break;
    case Aviso::EncerradasNaoAutorizadas:
        condicao = QStringLiteral("AND M.DTFECHAMENTO IS NOT NULL AND NF.STATUS_NFE_NFCE IN ('N', 'P') AND NF.CHAVE IS NOT NULL");
        break;
    case Aviso::ComChaveNaoAutorizadas: condicao = QStringLiteral("AND NF.STATUS_NFE_NFCE IN ('N', 'P') AND NF.CHAVE IS NOT NULL"); break;
    case Aviso::SemChave: condicao = QStringLiteral("AND M.DTFECHAMENTO IS NOT NULL AND NF.CHAVE IS NULL"); break;
    }
    std::vector<LinhaAviso> r;
    // The pushed values are number, participant's name, CFOP and key, taken from their positions
    // in selecaoNota.
    QSqlQuery q = dmSYS->Executa(selecaoNota() + condicao + QStringLiteral(" ORDER BY M.DTEMISSAO, M.NUMERO"),
                                 {registro, m_p.dataInicial, m_p.dataFinal});
    while (q.next()) r.push_back({texto(q.value(1)), texto(q.value(24)), texto(q.value(22)), texto(q.value(33))});
    return r;
}

// The item rows of the note being walked, read once for its CFOP groups and its items. The rows
// of the whole walk come from one query in the walk's order (sorting every item of the month by
// its product's description in the database costs more than the rest of the file).
const std::vector<FonteSintegraBanco::LinhaItem>& FonteSintegraBanco::linhasDa(const Nota& nota)
{
    // grupos and itens both ask for the same note, but the cursor gives its rows only once, so the
    // second request is answered from here. The returned reference holds until another note is
    // requested or the walk ends.
    if (m_linhasDaNota.first == nota.idMovimento) return m_linhasDaNota.second;
    // The query is opened at the first request, so a walk whose callback wants no items does not
    // run it. It repeats the walk's condition, values and order, on which the cursor's matching
    // rests. The item's own CST is preferred, and the product's is used when it is NULL.
    if (!m_linhas) {
        m_linhas = std::make_unique<CursorDoPercurso>(
            QStringLiteral("SELECT M.ID_MOVIMENTO, I.ID_MERCADORIA, I.CODCFOP, CF.CFOP, A.ALIQUOTA, A.CODSINTEGRA, I.QUANTIDADE, "
                           "I.VALORTOTAL, I.VALORIPI, I.BASEICMS, I.VALORICMS, COALESCE(I.CODCST, P.CODCST), "
                           "M.VALORDESCONTO, I.DESCONTO "
                           "FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO ")
                + QString::fromLatin1(NotasDoPeriodo)
                      .arg(QStringLiteral("LEFT JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
                                          "LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = I.CODALIQUOTA "
                                          "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = I.CODCFOP "))
                + QLatin1String(NotasDoPercurso) + QStringLiteral("ORDER BY ") + QLatin1String(OrdemDoPercurso),
            valoresPercurso(m_registro));
    }
    // The id is stored before reading, so a note without items is remembered as an empty list.
    m_linhasDaNota = {nota.idMovimento, {}};
    m_linhas->linhasDe(nota.idMovimento, m_percorridas, [&](const QSqlQuery& q) {
        LinhaItem l;
        l.idMercadoria = q.value(1).toLongLong();
        l.codCfop = q.value(2).toLongLong();
        // A missing CFOP or rate stays distinct from an empty text or a zero rate. In grupos an
        // item with no rate and one with rate 0 form two groups.
        l.cfop = q.value(3).isNull() ? std::nullopt : std::optional<QString>(texto(q.value(3)));
        l.aliquota = q.value(4).isNull() ? std::nullopt : std::optional<Currency>(dinheiro(q.value(4)));
        l.codSintegra = texto(q.value(5));
        l.quantidade = dinheiro(q.value(6));
        l.valorTotal = dinheiro(q.value(7));
        l.valorIpi = dinheiro(q.value(8));
        l.baseIcms = dinheiro(q.value(9));
        l.valorIcms = dinheiro(q.value(10));
        l.codCst = texto(q.value(11));
        l.descontoNota = dinheiro(q.value(12));
        l.desconto = dinheiro(q.value(13));
        // Depends on the two codes filled above, so it has to come after them.
        l.isento = ItemIsento(l.codCst, l.codSintegra);
        m_linhasDaNota.second.push_back(std::move(l));
    });
    // Needs all the rows of the note, both to see whether one carries its own discount and to
    // weigh the shares.
    reparteDescontoDaNota(m_linhasDaNota.second);
    return m_linhasDaNota.second;
}

// Each item keeps its own discount. Only a note whose items carry none has its discount spread
// over them by value, in the order the file writes them (the last takes the rounding).
void FonteSintegraBanco::reparteDescontoDaNota(std::vector<LinhaItem>& linhas)
{
    if (linhas.empty()) return;
    // A single item with a nonzero discount is enough to leave every line as it was read.
    for (const LinhaItem& l : linhas)
        if (!l.desconto.isZero()) return;
    // The note's discount is repeated on every row by the join, so the first row's copy is the
    // whole amount, not a share. Zero or less leaves nothing to spread.
    const Currency desconto = linhas.front().descontoNota;
    if (desconto <= Currency()) return;
    // Positions are sorted instead of the rows, which stay in cursor order while the shares are
    // worked out in file order.
    std::vector<size_t> ordem(linhas.size());
    for (size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
    // A product outside the list gets -1 and so comes before position 0, the same rule itens sorts
    // by. The two must agree, or the rounding would not fall on the last item written.
    const auto lugar = [this](int64_t id) {
        const auto p = posicaoProdutos().find(id);
        return p == posicaoProdutos().end() ? -1 : p->second;
    };
    // Stable, so several lines of the same product keep the order in which they were read.
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) {
        return std::make_pair(lugar(linhas[a].idMercadoria), linhas[a].idMercadoria)
            < std::make_pair(lugar(linhas[b].idMercadoria), linhas[b].idMercadoria);
    });
    // Weights follow the sorted order, and the last loop maps the shares back. With line values
    // 30, 50, 20 and ordem {2, 0, 1}, the weights are 20, 30, 50 and partes[0] goes to linhas[2].
    std::vector<Currency> pesos;
    for (size_t i : ordem) pesos.push_back(linhas[i].valorTotal);
    const std::vector<Currency> partes = Reparte(desconto, pesos);
    for (size_t k = 0; k < ordem.size(); ++k) linhas[ordem[k]].desconto = partes[k];
}

std::vector<GrupoCfop> FonteSintegraBanco::grupos(const Nota& nota, int64_t chaveServico)
{
    // The items summed by CFOP and rate (by CFOP alone when the taxes go to "other values"), in
    // the order of the CFOP text and the rate, an unknown one first.
    using Chave = std::tuple<std::optional<QString>, std::optional<Currency>, int64_t>;
    // The map sorts by its key, which produces the promised order, since an empty optional
    // compares lower than one with a value. The CFOP's id closes the key, so two ids sharing one
    // text remain separate groups.
    std::map<Chave, GrupoCfop> somas;
    for (const LinhaItem& l : linhasDa(nota)) {
        // With impostoEmOutras the rate is dropped from the key: items of one CFOP at 18 and 12
        // fall into a single group whose rate is zero.
        const std::optional<Currency> aliquota = m_p.impostoEmOutras ? std::nullopt : l.aliquota;
        GrupoCfop& g = somas[Chave{l.cfop, aliquota, l.codCfop}];
        g.codCfop = l.codCfop;
        g.cfop = l.cfop.value_or(QString());
        g.aliquota = aliquota.value_or(Currency());
        // Totals are net of the discount: a line of 100.00 with 10.00 off adds 90.00 to
        // valorTotal, and to valorIsento as well when exempt. IPI, ICMS base and ICMS value are
        // summed as stored.
        const Currency liquido = l.valorTotal - l.desconto;
        g.valorTotal += liquido;
        g.valorIpi += l.valorIpi;
        g.baseIcms += l.baseIcms;
        g.valorIcms += l.valorIcms;
        if (l.isento) g.valorIsento += liquido;
    }
    std::vector<GrupoCfop> r;
    for (auto& [chave, g] : somas) r.push_back(g);
    // The service row is added after the sorted groups, wherever its CFOP would sort, and only
    // when the note has an ISS base. It keeps the note's ISS rate even with impostoEmOutras, and
    // its CFOP text is empty when chaveServico is 0.
    if (nota.baseIss > Currency()) {
        // The service row: the note's own ISS base and ICMS values.
        GrupoCfop g;
        g.codCfop = chaveServico;
        g.cfop = cfopDaChave(chaveServico);
        g.aliquota = nota.aliquotaIss;
        g.valorMercadorias = g.valorTotal = nota.baseIss;
        g.baseIcms = nota.baseIcm;
        g.valorIcms = nota.valorIcm;
        r.push_back(g);
    }
    return r;
}

std::vector<ItemNota> FonteSintegraBanco::itens(const Nota& nota)
{
    std::vector<ItemNota> r;
    // A note with a value of zero or less gives no items; grupos has no such test and still sums
    // its lines.
    if (nota.valorNota <= Currency()) return r;
    for (const LinhaItem& l : linhasDa(nota)) {
        ItemNota it;
        it.idMercadoria = l.idMercadoria;
        it.codSintegra = l.codSintegra;
        it.aliquota = l.aliquota.value_or(Currency());
        it.quantidade = l.quantidade;
        // The gross value, with the discount handed over beside it; grupos gives the net value
        // instead. A consumer must not subtract the discount from a group a second time.
        it.valorTotal = l.valorTotal;
        it.valorIpi = l.valorIpi;
        it.desconto = l.desconto;
        // A negative base is handed over as zero.
        it.baseIcms = l.baseIcms > Currency() ? l.baseIcms : Currency();
        // The substitution base is the whole gross value of a line with code "FF" and zero for the
        // others.
        it.baseSt = l.codSintegra == QLatin1String("FF") ? l.valorTotal : Currency();
        it.codCst = l.codCst;
        it.cfop = l.cfop.value_or(QString());
        r.push_back(it);
    }
    // By description (by the products' place in the period's product list, the database's own
    // order; a product not in the list first), then product; a line repeated with every value
    // the same is written once.
    const auto chave = [this](const ItemNota& it) {
        // The key contains each field filled above, because it decides both the order and what
        // counts as a repeated line. A field added to the item but not to the key would make lines
        // differing only there collapse into one.
        const auto p = posicaoProdutos().find(it.idMercadoria);
        return std::make_tuple(p == posicaoProdutos().end() ? -1 : p->second, it.idMercadoria, it.codSintegra, it.aliquota.raw(),
                               it.quantidade.raw(), it.valorTotal.raw(), it.valorIpi.raw(), it.desconto.raw(), it.baseIcms.raw(), it.baseSt.raw(),
                               it.codCst, it.cfop);
    };
    std::sort(r.begin(), r.end(), [&](const ItemNota& a, const ItemNota& b) { return chave(a) < chave(b); });
    // unique removes only neighbouring equals, so it relies on the sort just done with the same
    // key.
    r.erase(std::unique(r.begin(), r.end(), [&](const ItemNota& a, const ItemNota& b) { return chave(a) == chave(b); }), r.end());
    return r;
}

// Gives each product its place in the list of produtosMovidos, built once. The callers' lambdas
// call it twice, for find and for end, which works because both calls return the same map. Only
// the relative order of the places matters.
const std::unordered_map<int64_t, int>& FonteSintegraBanco::posicaoProdutos()
{
    if (!m_posicao) {
        m_posicao.emplace();
        int i = 0;
        for (const Produto& p : produtosMovidos()) m_posicao->try_emplace(p.idMercadoria, i++);
    }
    return *m_posicao;
}

// Reads the printers' reductions of the period by date and number. The inner join leaves out a
// reduction whose printer has no record.
std::vector<Reducao> FonteSintegraBanco::reducoes()
{
    std::vector<Reducao> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral(
        "SELECT R.DATA, R.GRANDETOTAL, R.CUPOM_INICIAL, R.CUPOM_FINAL, R.VENDA_LIQUIDA, R.VENDA_BRUTA, R.NUM_REDUCAOZ, "
        "R.CONTADOR_REINICIO, P.NUMERO_SERIE_ECF, P.NOME FROM ECF_REDUCAO R JOIN ECF_IMPRESSORA P ON P.CODECF = R.CODECF "
        "WHERE R.DATA BETWEEN ? AND ? ORDER BY R.DATA, R.NUM_REDUCAOZ"),
        {m_p.dataInicial, m_p.dataFinal});
    while (q.next()) {
        Reducao z;
        z.data = q.value(0).toDate();
        z.grandeTotal = dinheiro(q.value(1));
        z.cupomInicial = q.value(2).toLongLong();
        z.cupomFinal = q.value(3).toLongLong();
        z.vendaLiquida = dinheiro(q.value(4));
        z.vendaBruta = dinheiro(q.value(5));
        z.numeroReducao = q.value(6).toLongLong();
        z.contadorReinicio = q.value(7).toLongLong();
        z.serieEcf = q.value(8).toString().trimmed();
        z.ordemEcf = q.value(9).toString();
        r.push_back(z);
    }
    return r;
}

// Sums one day's details by printer and code. Kinds with a blank code and details of zero or less
// are dropped before the sum: 100.00, 50.00 and -20.00 under one code give 150.00.
std::vector<TotalAliquota> FonteSintegraBanco::totaisAliquota(const QDate& dia)
{
    std::vector<TotalAliquota> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral(
        "SELECT R.DATA, P.NUMERO_SERIE_ECF, T.SINTEGRA, SUM(D.VALORVENDA) FROM ECF_REDUCAODETALHE D "
        "JOIN ECF_REDUCAO R ON R.CODREDUCAO = D.CODREDUCAO JOIN ECF_IMPRESSORA P ON P.CODECF = R.CODECF "
        "JOIN ECF_TIPOREDUCAO T ON T.CODTIPOREDUCAO = D.CODTIPOREDUCAO "
        "WHERE R.DATA = ? AND TRIM(COALESCE(T.SINTEGRA, '')) <> '' AND D.VALORVENDA > 0 GROUP BY 1, 2, 3 ORDER BY 2, 3"),
        {dia});
    while (q.next()) r.push_back({q.value(0).toDate(), q.value(1).toString().trimmed(), q.value(2).toString(), dinheiro(q.value(3))});
    return r;
}

namespace {
// The coupon items of one day (movements of kind 5 not deleted), with their printer.
const char* const ItensCupomDia =
    "FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
    "JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = I.CODALIQUOTA "
    "LEFT JOIN ENS_MOVIMENTO_CUPOMFISCAL CP ON CP.ID_MOVIMENTO = M.ID_MOVIMENTO "
    "LEFT JOIN ECF_IMPRESSORA E ON E.CODECF = CP.CODECF "
    "WHERE M.TIPO = '5' AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND M.DTENTRADA = ? ";
} // namespace

// Sums a day's coupon items by product, rate, fiscal code and printer, so a product sold on two
// printers gives two entries. A coupon with no printer on record is kept, with an empty serial
// number.
std::vector<ProdutoCupomDia> FonteSintegraBanco::produtosCupomDia(const QDate& dia)
{
    std::vector<ProdutoCupomDia> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.DTENTRADA, I.ID_MERCADORIA, P.DESCRICAO, A.CODIMPFISCAL, A.ALIQUOTA, "
                                                "E.NUMERO_SERIE_ECF, SUM(I.QUANTIDADE), SUM(I.VALORTOTAL) ")
                                     + QLatin1String(ItensCupomDia) + QStringLiteral("GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 3"),
                                 {dia});
    while (q.next()) {
        ProdutoCupomDia p;
        p.data = q.value(0).toDate();
        p.idMercadoria = q.value(1).toLongLong();
        p.descricao = texto(q.value(2));
        // For coupons this field is filled from CODIMPFISCAL, whereas note items and produtosNFCe
        // take it from CODSINTEGRA.
        p.codSintegra = texto(q.value(3));
        p.aliquota = dinheiro(q.value(4));
        p.serieEcf = q.value(5).toString().trimmed();
        p.quantidade = dinheiro(q.value(6));
        p.valorTotal = dinheiro(q.value(7));
        r.push_back(p);
    }
    return r;
}

// The same rows as produtosCupomDia, taken one by one instead of summed; the item's id keeps the
// lines of a coupon in a fixed order.
std::vector<ItemCupom> FonteSintegraBanco::itensCupom(const QDate& dia)
{
    std::vector<ItemCupom> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO, M.DTENTRADA, I.ID_MERCADORIA, P.DESCRICAO, A.CODIMPFISCAL, "
                                                "A.ALIQUOTA, E.NUMERO_SERIE_ECF, I.QUANTIDADE, I.VALORMERCADORIA, I.VALORTOTAL ")
                                     + QLatin1String(ItensCupomDia) + QStringLiteral("ORDER BY M.NUMERO, I.ID_ITENSMOVIMENTO"),
                                 {dia});
    while (q.next()) {
        ItemCupom it;
        it.numero = texto(q.value(0));
        it.data = q.value(1).toDate();
        it.idMercadoria = q.value(2).toLongLong();
        it.descricao = texto(q.value(3));
        it.codSintegra = texto(q.value(4));
        it.aliquota = dinheiro(q.value(5));
        it.serieEcf = q.value(6).toString().trimmed();
        it.quantidade = dinheiro(q.value(7));
        it.valorUnitario = dinheiro(q.value(8));
        it.valorTotal = dinheiro(q.value(9));
        r.push_back(it);
    }
    return r;
}

std::vector<ProdutoNFCe> FonteSintegraBanco::produtosNFCe()
{
    std::vector<ProdutoNFCe> r;
    // Code, rate and unit come from the product's register, not from the item sold, so DISTINCT
    // does not repeat a product whose items had different rates. With no cancelled kind set, NULL
    // is bound and IS DISTINCT FROM lets every note with a kind through; a plain "<>" against NULL
    // would reject them all.
    QSqlQuery q = dmSYS->Executa(QStringLiteral(
        "SELECT DISTINCT I.ID_MERCADORIA, P.DESCRICAO, A.CODSINTEGRA, A.ALIQUOTA, U.NOME "
        "FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
        "JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
        "JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
        "LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = P.CODALIQUOTA LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = P.CODUNIDADE "
        "WHERE MO.REGISTROSINTEGRA = 61 AND T.SINTEGRA = 'S' AND M.DTFECHAMENTO IS NOT NULL AND NF.STATUS_NFE_NFCE = 'A' "
        "AND M.CODTIPONOTA IS DISTINCT FROM ? AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND M.DTENTRADA BETWEEN ? AND ? "
        "ORDER BY 2, 1"),
        {m_canceladas.isEmpty() ? QVariant() : QVariant(m_canceladas.toLongLong()), m_p.dataInicial, m_p.dataFinal});
    while (q.next()) {
        ProdutoNFCe p;
        p.idMercadoria = q.value(0).toLongLong();
        p.descricao = texto(q.value(1));
        p.codSintegra = texto(q.value(2));
        p.aliquota = dinheiro(q.value(3));
        p.unidade = texto(q.value(4));
        r.push_back(p);
    }
    return r;
}

// The company's own freight documents: the freights of the period with CT-e data and a CFOP, with
// the invoices each carried.
std::vector<DocumentoFrete> FonteSintegraBanco::documentosFrete()
{
    std::vector<DocumentoFrete> r;
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT F.CODFRETE, F.NUMERO, F.DATA, F.VALORTOTAL, CF.CFOP, C.BASECALCICMS, C.ALIQUOTAICMS, C.VALORICMS, "
                       "C.TOMADORSERVICO, D.ESTADO, D.INSCESTADUAL "
                       "FROM TRA_FRETE_CTE C JOIN TRA_FRETE F ON F.CODFRETE = C.CODFRETE "
                       "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = C.CODCFOP "
                       "LEFT JOIN VW_CLIFORENDERECO D ON D.ID_CLIFOR = C.CODDESTINATARIO "
                       "WHERE F.DATA >= ? AND F.DATA <= ? AND C.CODCFOP IS NOT NULL AND F.STATUS <> 'E' ORDER BY F.DATA, F.NUMERO"),
        {m_p.dataInicial, m_p.dataFinal});
    while (q.next()) {
        DocumentoFrete d;
        const int codFrete = q.value(0).toInt();
        d.numero = q.value(1).toLongLong();
        d.data = q.value(2).toDate();
        d.valorTotal = dinheiro(q.value(3));
        d.cfop = texto(q.value(4));
        d.baseIcms = dinheiro(q.value(5));
        d.aliquotaIcms = dinheiro(q.value(6));
        d.valorIcms = dinheiro(q.value(7));
        d.tomador = texto(q.value(8));
        d.ufDestinatario = texto(q.value(9));
        d.ieDestinatario = texto(q.value(10));
        // A second query for each freight brings its invoices. Sender and recipient belong to the
        // freight's CT-e, so they repeat on every invoice. A freight without invoices is still
        // returned, with an empty list.
        QSqlQuery n = dmSYS->Executa(
            QStringLiteral("SELECT N.NUMERONF, N.DATA, N.VALOR, N.NFE, R.CPFCNPJ, R.INSCESTADUAL, R.ESTADO, D.CPFCNPJ, D.INSCESTADUAL, D.ESTADO "
                           "FROM TRA_FRETE_NF N JOIN TRA_FRETE_CTE C ON C.CODFRETE = N.CODFRETE "
                           "LEFT JOIN VW_CLIFORENDERECO R ON R.ID_CLIFOR = C.CODREMETENTE "
                           "LEFT JOIN VW_CLIFORENDERECO D ON D.ID_CLIFOR = C.CODDESTINATARIO "
                           "WHERE N.CODFRETE = ? ORDER BY N.CODFRETENF"),
            {codFrete});
        while (n.next()) {
            NotaTransportada t;
            t.numeroNf = texto(n.value(0));
            t.data = n.value(1).toDate();
            t.valor = dinheiro(n.value(2));
            t.chaveNfe = texto(n.value(3));
            t.cnpjRemetente = texto(n.value(4));
            t.ieRemetente = texto(n.value(5));
            t.ufRemetente = texto(n.value(6));
            t.cnpjDestinatario = texto(n.value(7));
            t.ieDestinatario = texto(n.value(8));
            t.ufDestinatario = texto(n.value(9));
            d.notas.push_back(t);
        }
        r.push_back(d);
    }
    return r;
}

std::vector<Produto> FonteSintegraBanco::inventario()
{
    static const char* const precos[] = {"PRECOINVENTARIO", "PRECOMEDIO", "PRECOCUSTO", "PRECOCOMPRA", "PRECOVENDA"};
    // Keeps the index inside the array: -1 becomes 0 and 9 becomes 4. The column name has to be
    // written into the SQL text because a name cannot be a bound value, and it comes only from
    // this fixed list.
    const int preco = std::clamp(m_inv.preco, 0, 4);
    // Each option narrows the list only at 0 or 1; another value adds no condition. A product with
    // no active flag counts as active, and one with no classification goes with "V".
    QString filtro;
    if (m_inv.ativos == 0) filtro += QStringLiteral(" AND (V.ATIVO IS NULL OR V.ATIVO = 1)");
    if (m_inv.ativos == 1) filtro += QStringLiteral(" AND (V.ATIVO = 0)");
    if (m_inv.tipo == 0) filtro += QStringLiteral(" AND (V.CLASSIFICACAO IS NULL OR V.CLASSIFICACAO = 'V')");
    if (m_inv.tipo == 1) filtro += QStringLiteral(" AND (V.CLASSIFICACAO IS NOT NULL AND V.CLASSIFICACAO <> 'V')");
    std::vector<Produto> r;
    // The balance is the sum of the product's movements up to the inventory date, or the period's
    // last day when that date is not valid. Undated movements count too. A product without
    // movements has a NULL sum and comes out with balance zero.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT V.CODIGO, V.DESCRICAO, V.ALIQUOTA, V.UNIDADE, "
                       "(SELECT SUM(MM.QUANTIDADE) FROM VW_MERCADORIA_MOVIMENTO MM WHERE MM.ID_MERCADORIA = V.CODIGO "
                       "AND (MM.DTMOVIMENTO IS NULL OR MM.DTMOVIMENTO <= ?)), V.%1 "
                       "FROM VW_MERCADORIA_CODIGO_PADRAO V WHERE V.CODIGO > 0 AND V.INVENTARIO = 1%2 ORDER BY V.DESCRICAO")
            .arg(QLatin1String(precos[preco]), filtro),
        {m_inv.data.isValid() ? m_inv.data : m_p.dataFinal});
    while (q.next()) {
        Produto p;
        p.idMercadoria = q.value(0).toLongLong();
        p.descricao = texto(q.value(1));
        p.aliquota = dinheiro(q.value(2));
        p.unidade = texto(q.value(3));
        p.saldo = dinheiro(q.value(4));
        p.precoInventario = dinheiro(q.value(5));
        r.push_back(p);
    }
    return r;
}

std::vector<Produto> FonteSintegraBanco::produtosMovidos()
{
    // Read once and then returned as a copy, so a caller may change its list without touching the
    // one kept here.
    if (m_movidos) return *m_movidos;
    std::vector<Produto>& r = m_movidos.emplace();
    // The cancelled kind is accepted whatever the movement's type. With none set, NULL is bound
    // and could match only a movement without a kind, which the join to GER_TIPONOTA already
    // excludes. The database's sort by description is what posicaoProdutos turns into numbers.
    QSqlQuery q = dmSYS->Executa(QStringLiteral(
        "SELECT DISTINCT P.ID_MERCADORIA, P.DESCRICAO, A.ALIQUOTA, U.NOME FROM ENS_ITENSMOVIMENTO I "
        "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
        "JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = P.CODALIQUOTA "
        "LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = P.CODUNIDADE "
        "WHERE (M.TIPO IN ('1', '2', '5') OR M.CODTIPONOTA IS NOT DISTINCT FROM ?) AND T.SINTEGRA = 'S' "
        "AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND M.DTENTRADA BETWEEN ? AND ? ORDER BY 2, 1"),
        {m_canceladas.isEmpty() ? QVariant() : QVariant(m_canceladas.toLongLong()), m_p.dataInicial, m_p.dataFinal});
    while (q.next()) {
        Produto p;
        p.idMercadoria = q.value(0).toLongLong();
        p.descricao = texto(q.value(1));
        p.aliquota = dinheiro(q.value(2));
        p.unidade = texto(q.value(3));
        r.push_back(p);
    }
    return r;
}

QString FonteSintegraBanco::ncm(int64_t idMercadoria)
{
    // A flag is used rather than testing for an empty map, because an empty result is valid: with
    // no code type set, or no codes found, the query is not tried again for each product.
    if (!m_ncmLido) {
        // Every product's NCM code read once: the file asks for it product by product.
        m_ncmLido = true;
        const QString tipo = PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Texto().trimmed();
        if (!tipo.isEmpty()) {
            // try_emplace keeps the first code met, so with several codes of this type for a
            // product the sort makes the one with the lowest CODMERCADORIA win.
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA, CODIGO FROM EST_CODIGOMERCADORIA "
                                                        "WHERE CODTIPOCODIGOMERCADORIA = ? ORDER BY CODMERCADORIA"),
                                         {tipo.toLongLong()});
            while (q.next()) m_ncm.try_emplace(q.value(0).toLongLong(), texto(q.value(1)));
        }
    }
    const auto i = m_ncm.find(idMercadoria);
    return i == m_ncm.end() ? QString() : i->second;
}

// Returns the CFOP text of an id, asking the database once for each id.
QString FonteSintegraBanco::cfopDaChave(int64_t c)
{
    if (c == 0) return QString();
    const auto i = m_cfops.find(c);
    if (i != m_cfops.end()) return i->second;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CFOP FROM ENS_CFOP WHERE CODCFOP = ?"), {qlonglong(c)});
    // An id with no record is remembered as an empty text too, so it is not looked up again.
    return m_cfops[c] = q.next() ? texto(q.value(0)) : QString();
}
