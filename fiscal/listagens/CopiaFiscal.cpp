#include "fiscal/listagens/CopiaFiscal.h"

#include "db/Conexao.h"
#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/data/Transacao.h"

#include <QHash>
#include <QSet>
#include <QVector>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <memory>

namespace {

const QString kConexao = QStringLiteral("CVBANCOF");

} // namespace

TdmFIS::TdmFIS() = default;

TdmFIS::~TdmFIS() { Desconecta(); }

bool TdmFIS::Conectado() const { return QSqlDatabase::contains(kConexao) && QSqlDatabase::database(kConexao, false).isOpen(); }

QSqlDatabase TdmFIS::SQLConn() const { return QSqlDatabase::database(kConexao, false); }

void TdmFIS::Conecta()
{
    if (Conectado()) return;
    Desconecta();
    const QString banco = PegaParametro(QStringLiteral("EC_PASTA_EXPORTA_PF")).Texto().trimmed();
    if (banco.isEmpty()) throw std::runtime_error("O banco de dados da cópia fiscal não foi configurado.");
    // The main connection's own account: the copy keeps no password of its own.
    const CredenciaisBanco credenciais{dmSYS->SQLConn.userName(), dmSYS->SQLConn.password()};
    abreConexao(kConexao, LocalBanco::interpreta(banco), credenciais);
    EsqueceColunasDasConsultas();
}

void TdmFIS::Desconecta()
{
    if (!QSqlDatabase::contains(kConexao)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConexao, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(kConexao);
}

namespace CopiaFiscal {

const QString ColunaMomentoAlteracao = QStringLiteral("DTHR_ALTERACAO");

namespace {

// A table of the copy: the column that selects its rows (the walked key) and the columns that
// match a source row with its copy row.
struct Tabela {
    QString nome;
    QString chave;
    QString rotulo;            // the log's label column (registers)
    QStringList casamento;     // empty: the key
    QStringList colunasCasamento() const { return casamento.isEmpty() ? QStringList{chave} : casamento; }
};

// Columns that never leave the main database (logins' passwords) and columns the copy's own
// triggers compute from its rows (written there, never compared).
bool colunaExcluida(const QString& tabela, const QString& coluna)
{
    if (coluna.startsWith(QLatin1String("SENHA")) || coluna == ColunaMomentoAlteracao) return true;
    if (tabela == QLatin1String("ENS_ITENSMOVIMENTO")) return coluna == QLatin1String("SINALSALDO") || coluna == QLatin1String("SINALGRADE");
    if (tabela == QLatin1String("EST_CODIGOMERCADORIA")) return coluna == QLatin1String("TAMANHO");
    return false;
}

bool existeTabela(const QSqlDatabase& db, const QString& tabela)
{
    QSqlQuery q = ExecutaSql(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {tabela});
    return q.next() && q.value(0).toInt() > 0;
}

// The columns of a table that have a default value (their own or their domain's): a null of these
// is always written as such, since a column left out of an insert takes its default.
QSet<QString> colunasComPadrao(const QSqlDatabase& db, const QString& tabela)
{
    QSqlQuery q = ExecutaSql(db, QStringLiteral("SELECT TRIM(R.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
                                                "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = ? AND "
                                                "(R.RDB$DEFAULT_SOURCE IS NOT NULL OR F.RDB$DEFAULT_SOURCE IS NOT NULL)"),
                             {tabela});
    QSet<QString> colunas;
    while (q.next()) colunas.insert(q.value(0).toString());
    return colunas;
}

// Both sides are read with binary numbers (half the cost of decimal text for rows of many amounts;
// the schema's amounts have at most 15 significant digits, which a double carries exactly enough
// to compare and to write back at the column's scale).
constexpr QSql::NumericalPrecisionPolicy kPrecisao = QSql::LowPrecisionDouble;

bool iguais(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a == b || a.toString() == b.toString();
}

// Sets of columns written by inserts in one batch of a table, at most (each prepares its own
// statements, and preparing one costs some hundred rows' writes).
constexpr int kInsercoesPorLote = 24;

// New rows are written some at a time by one statement: at most this many, their values within
// the engine's message (64 kB, some room kept).
constexpr int kLinhasPorBloco = 32;
constexpr int kBytesPorBloco = 40000;

// The rows of a block for the columns `escritas` (flags over `posicoes`, the columns' places in
// the copy's record), from their declared sizes.
int linhasPorBloco(const QSqlRecord& destino, const QVector<int>& posicoes, const QByteArray& escritas)
{
    int bytes = 0;
    for (int k = 0; k < posicoes.size(); ++k)
        if (escritas[k] == '1') bytes += std::max(0, destino.field(posicoes[k]).length()) * 4 + 16;
    return std::clamp(kBytesPorBloco / std::max(bytes, 1), 1, kLinhasPorBloco);
}

// One row: a plain insert; more: a block of inserts whose parameters take the columns' own types.
QString textoInsercao(const QString& tabela, const QStringList& colunas, int linhas)
{
    const QString lista = QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunas.join(QStringLiteral(", ")) +
                          QStringLiteral(") VALUES (");
    if (linhas == 1) return lista + QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList parametros, insercoes;
    for (int l = 0; l < linhas; ++l) {
        QStringList valores;
        for (const QString& c : colunas) {
            const QString p = QStringLiteral("P%1").arg(parametros.size());
            parametros << p + QStringLiteral(" TYPE OF COLUMN ") + tabela + QLatin1Char('.') + c + QStringLiteral(" = ?");
            valores << QLatin1Char(':') + p;
        }
        insercoes << lista + valores.join(QStringLiteral(", ")) + QStringLiteral(");");
    }
    return QStringLiteral("EXECUTE BLOCK (") + parametros.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN ") +
           insercoes.join(QLatin1Char(' ')) + QStringLiteral(" END");
}

class Copiador {
public:
    Copiador(TdmFIS& fis, const std::function<void(const QString&)>& registra) : m_destino(fis.SQLConn()), m_registra(registra)
    {
        const ValorParametro so = PegaParametro(QStringLiteral("EC_SO_PRC_INVENTARIO"));
        m_soInventario = so.Ligado();
    }

    int gravadas = 0;

    void log(const QString& linha) const
    {
        if (m_registra) m_registra(linha);
    }

    bool disponivel(const Tabela& t)
    {
        auto it = m_existe.constFind(t.nome);
        if (it != m_existe.constEnd()) return *it;
        const bool sim = existeTabela(dmSYS->SQLConn, t.nome) && existeTabela(m_destino, t.nome);
        m_existe.insert(t.nome, sim);
        return sim;
    }

    // A register table copied whole (or its rows changed since the customers' mark), in one
    // transaction of the copy.
    void cadastro(const Tabela& t, const FiltroSql* filtro = nullptr)
    {
        if (!disponivel(t)) return;
        QSqlQuery origem(dmSYS->SQLConn);
        origem.setForwardOnly(true);
        origem.setNumericalPrecisionPolicy(kPrecisao);
        const QString sql = QStringLiteral("SELECT * FROM ") + t.nome + (filtro ? filtro->sql : QString()) +
                            QStringLiteral(" ORDER BY ") + t.chave;
        if (!origem.prepare(sql)) throw std::runtime_error(sql.toStdString());
        if (filtro)
            for (auto it = filtro->parametros.cbegin(); it != filtro->parametros.cend(); ++it) origem.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!origem.exec()) throw std::runtime_error(origem.lastError().text().toStdString());
        Transacao tr(m_destino);
        sincroniza(t, origem, QStringLiteral("SELECT * FROM ") + t.nome, {}, true);
        tr.commit();
    }

    // The rows of a batch of walked keys of a detail table, rows of keys not walked left alone:
    // read by key range when the keys are close together, else by the list of keys. One statement
    // a side for a whole batch, whatever the number of keys: preparing a statement costs more
    // than reading its rows.
    void detalhe(const Tabela& t, const QVariantList& chaves, bool porFaixa, const QSet<QString>& percorridas)
    {
        if (!disponivel(t) || chaves.isEmpty()) return;
        QString sql = QStringLiteral("SELECT * FROM ") + t.nome + QStringLiteral(" WHERE ") + t.chave;
        QVariantList valores;
        if (porFaixa) {
            sql += QStringLiteral(" BETWEEN ? AND ?");
            valores = {chaves.first(), chaves.last()};
        } else {
            QStringList marcas(chaves.size(), QStringLiteral("?"));
            sql += QStringLiteral(" IN (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
            valores = chaves;
        }
        QSqlQuery origem = ExecutaSql(dmSYS->SQLConn, sql, valores, kPrecisao);
        m_percorridas = &percorridas;
        sincroniza(t, origem, sql, valores, false);
        m_percorridas = nullptr;
    }

private:
    QSqlDatabase m_destino;
    std::function<void(const QString&)> m_registra;
    bool m_soInventario = false;
    const QSet<QString>* m_percorridas = nullptr;   // the walked keys of a detail batch
    QHash<QString, bool> m_existe;
    QHash<QString, QSet<QString>> m_comPadrao;   // per table of the copy

    // The key of a row: its matching columns' values.
    static QString chaveDe(const QVector<QVariant>& linha, const QVector<int>& posicoes)
    {
        QString k;
        for (int i : posicoes) k += linha[i].toString() + QChar(0x1f);
        return k;
    }

    static QVector<QVariant> leLinha(const QSqlQuery& q, int colunas)
    {
        QVector<QVariant> v(colunas);
        for (int i = 0; i < colunas; ++i) v[i] = q.value(i);
        return v;
    }

    void sincroniza(const Tabela& t, QSqlQuery& origem, const QString& sqlDestino, const QVariantList& valores, bool registraLinhas)
    {
        // The copy's rows by their match, read first.
        QHash<QString, QVector<QVariant>> copia;
        QHash<QString, int> posDestino;
        QSqlRecord registroDestino;
        {
            QSqlQuery d = ExecutaSql(m_destino, sqlDestino, valores, kPrecisao);
            const QSqlRecord r = d.record();
            registroDestino = r;
            for (int i = 0; i < r.count(); ++i) posDestino.insert(r.fieldName(i).toUpper(), i);
            QVector<int> casaDestino;
            for (const QString& c : t.colunasCasamento()) casaDestino << posDestino.value(c, -1);
            if (casaDestino.contains(-1)) return;
            while (d.next()) {
                QVector<QVariant> linha = leLinha(d, r.count());
                copia.insert(chaveDe(linha, casaDestino), std::move(linha));
            }
        }
        // The columns both sides have, as positions in each row.
        const QSqlRecord ro = origem.record();
        QStringList colunas;
        QVector<int> po, pd;
        for (int i = 0; i < ro.count(); ++i) {
            const QString c = ro.fieldName(i).toUpper();
            const auto it = posDestino.constFind(c);
            if (it == posDestino.constEnd() || colunaExcluida(t.nome, c)) continue;
            colunas << c;
            po << i;
            pd << *it;
        }
        const QStringList casamento = t.colunasCasamento();
        QVector<int> casaOrigem;
        for (const QString& c : casamento) casaOrigem << ro.indexOf(c);
        if (casaOrigem.contains(-1)) return;
        const int iChave = ro.indexOf(t.chave), iRotulo = t.rotulo.isEmpty() ? -1 : ro.indexOf(t.rotulo);
        QVector<int> inventario;   // PRECOCOMPRA, PRECOCUSTO, PRECOMEDIO take PRECOINVENTARIO
        int iInventario = -1;
        if (m_soInventario && t.nome == QLatin1String("EST_MERCADORIA")) {
            iInventario = ro.indexOf(QStringLiteral("PRECOINVENTARIO"));
            for (const char* c : {"PRECOCOMPRA", "PRECOCUSTO", "PRECOMEDIO"})
                if (ro.indexOf(QLatin1String(c)) >= 0) inventario << ro.indexOf(QLatin1String(c));
        }
        QStringList atribuicoes, condicoes;
        for (const QString& c : colunas) atribuicoes << c + QStringLiteral(" = ?");
        for (const QString& c : casamento) condicoes << c + QStringLiteral(" = ?");
        // A new row is inserted with its columns that hold a value (and those with a default):
        // most columns of a note line or a product are null, and each value bound costs more than
        // the row's write. One statement per set of columns met in the batch.
        auto padrao = m_comPadrao.find(t.nome);
        if (padrao == m_comPadrao.end()) padrao = m_comPadrao.insert(t.nome, colunasComPadrao(m_destino, t.nome));
        QVector<bool> sempre(colunas.size());
        for (int k = 0; k < colunas.size(); ++k) sempre[k] = padrao->contains(colunas[k]);
        QHash<QByteArray, QList<QVariantList>> insercoes;   // rows waiting, by the columns they write
        QHash<QPair<QByteArray, int>, std::shared_ptr<ComandoPreparado>> blocos;
        // Writes `linhas` rows of the set `escritas` waiting: many at a time in one statement
        // (each statement run through the driver costs as much as several rows' writes).
        const auto insere = [&](const QByteArray& escritas, qsizetype linhas) {
            QList<QVariantList>& espera = insercoes[escritas];
            std::shared_ptr<ComandoPreparado>& bloco = blocos[qMakePair(escritas, int(linhas))];
            if (!bloco) {
                QStringList nomes;
                for (int k = 0; k < colunas.size(); ++k)
                    if (escritas[k] == '1') nomes << colunas[k];
                bloco = std::make_shared<ComandoPreparado>(m_destino, textoInsercao(t.nome, nomes, int(linhas)));
            }
            QVariantList v;
            for (qsizetype i = 0; i < linhas; ++i) v += espera[i];
            bloco->executa(v);
            espera.erase(espera.begin(), espera.begin() + linhas);
            gravadas += int(linhas);
        };
        std::unique_ptr<ComandoPreparado> altera;
        while (origem.next()) {
            QVector<QVariant> linha = leLinha(origem, ro.count());
            if (m_percorridas && !m_percorridas->contains(linha[iChave].toString())) continue;
            if (registraLinhas)
                log(linha[iChave].toString() + QStringLiteral(" - ") + (iRotulo >= 0 ? linha[iRotulo].toString() : QString()));
            if (iInventario >= 0)
                for (int i : inventario) linha[i] = linha[iInventario];
            const auto it = copia.isEmpty() ? copia.constEnd() : copia.constFind(chaveDe(linha, casaOrigem));
            QVariantList v;
            v.reserve(colunas.size() + casamento.size());
            if (it == copia.constEnd()) {
                QByteArray escritas(colunas.size(), '0');
                for (int k = 0; k < po.size(); ++k)
                    if (sempre[k] || !linha[po[k]].isNull()) {
                        escritas[k] = '1';
                        v << linha[po[k]];
                    }
                if (!insercoes.contains(escritas) && insercoes.size() >= kInsercoesPorLote) {
                    // Sets of columns too varied to prepare statements for each: every column.
                    escritas.fill('1');
                    v.clear();
                    for (int i : po) v << linha[i];
                }
                QList<QVariantList>& espera = insercoes[escritas];
                espera.append(v);
                const int porBloco = linhasPorBloco(registroDestino, pd, escritas);
                if (espera.size() >= porBloco) insere(escritas, porBloco);
                continue;
            }
            for (int i : po) v << linha[i];
            bool diferente = false;
            for (int k = 0; k < po.size() && !diferente; ++k) diferente = !iguais(linha[po[k]], (*it)[pd[k]]);
            if (!diferente) continue;
            if (!altera)
                altera = std::make_unique<ComandoPreparado>(m_destino, QStringLiteral("UPDATE ") + t.nome + QStringLiteral(" SET ") +
                                                                          atribuicoes.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                                                                          condicoes.join(QStringLiteral(" AND ")));
            for (int i : casaOrigem) v << linha[i];
            altera->executa(v);
            ++gravadas;
        }
        for (auto it = insercoes.cbegin(); it != insercoes.cend(); ++it)
            if (!it.value().isEmpty()) insere(it.key(), it.value().size());
    }
};

struct DefinicaoParte {
    QList<Tabela> cadastros;
    QList<Tabela> detalhes;
    QString marca;
};

DefinicaoParte definicao(Parte p)
{
    auto cad = [&](const char* t, const char* chave, const QString& rotulo = QStringLiteral("NOME")) {
        return Tabela{QLatin1String(t), QLatin1String(chave), rotulo, {}};
    };
    auto det = [](const char* t, const char* chave, QStringList casamento = {}) { return Tabela{QLatin1String(t), QLatin1String(chave), {}, casamento}; };
    switch (p) {
    case Parte::Clientes:
        return {{cad("GER_CENTROCUSTO", "CODCENTROCUSTO"), cad("CLF_PROFISSAO", "CODPROFISSAO"), cad("CLF_TIPORESIDENCIA", "CODTIPORESIDENCIA"),
                 cad("CLF_TIPOENDERECO", "CODTIPOENDERECO"), cad("CLF_CLIFORTIPOENDERECO", "CODTIPOENDERECO"),
                 cad("CLF_TIPOTELEFONE", "CODTIPOTELEFONE"), cad("CLF_ESTADOCIVIL", "CODESTADOCIVIL"), cad("CLF_BANCO", "CODBANCO"),
                 cad("CLF_CATEGORIA", "CODCATEGORIA"), cad("CLF_CIDADE", "CODCIDADE"), cad("CLF_BAIRRO", "CODBAIRRO"),
                 cad("USR_PERFIL", "CODPERFIL"), cad("USR_SETOR", "CODSETOR"), cad("USR_FUNCIONARIO", "ID_FUNCIONARIO")},
                {det("CLF_CLIFOR", "ID_CLIFOR"), det("CLF_CLIENTE", "ID_CLIFOR"), det("CLF_PESSOAJURIDICA", "ID_CLIFOR"),
                 det("CLF_PESSOAFISICA", "ID_CLIFOR"), det("CLF_CLIFORENDERECO", "ID_CLIFOR", {QStringLiteral("CODCLIFORENDERECO")}),
                 det("CLF_REFERENCIA", "ID_CLIFOR", {QStringLiteral("CODREFERENCIA")}),
                 det("CLF_TELEFONE", "ID_CLIFOR", {QStringLiteral("CODTELEFONE")}),
                 det("CLF_TELEFONEJURIDICA", "ID_CLIFOR", {QStringLiteral("CODTELEFONEJURIDICA")})},
                QStringLiteral("UT_DT_TRANSF_CF")};
    case Parte::Produtos:
        return {{cad("GER_DRE", "COD_DRE"), cad("GER_PLANOCONTA", "CODPLANOCONTA"), cad("GER_CENTROCUSTO", "CODCENTROCUSTO"),
                 cad("EST_ALIQUOTA", "CODALIQUOTA"), cad("EST_CST", "CODCST", QStringLiteral("DESCRICAO")), cad("EST_COR", "CODCOR"),
                 cad("EST_GRUPO", "CODGRUPO"), cad("EST_SUBGRUPO", "CODSUBGRUPO"),
                 cad("EST_CLASSIFICACAO", "CODCLASSIFICACAOMER", QStringLiteral("DESCRICAO")), cad("EST_FABRICANTE", "CODFABRICANTE"),
                 cad("EST_TIPOCODIGOMERCADORIA", "CODTIPOCODIGOMERCADORIA"), cad("EST_TIPOGRADE", "CODTIPOGRADE"),
                 cad("EST_TIPOPRECO", "CODTIPOPRECO"), cad("EST_UNIDADE", "CODUNIDADE"), cad("EST_TAMANHO", "CODTAMANHO"),
                 cad("EST_GRADE", "CODGRADE"), cad("EST_LOCALIZACAO", "CODLOCALIZACAO"), cad("GER_CONDICAOPAGAMENTO", "CODCONDICAOPAGAMENTO")},
                {det("EST_MERCADORIA", "ID_MERCADORIA"), det("EST_MERC_LOCALIZACAO", "ID_MERCADORIA", {QStringLiteral("CODMERCLOCALIZACAO")}),
                 det("EST_CODIGOMERCADORIA", "ID_MERCADORIA", {QStringLiteral("CODMERCADORIA")}),
                 det("EST_PRECOMERCADORIA", "ID_MERCADORIA",
                     {QStringLiteral("CODCONDICAOPAGAMENTO"), QStringLiteral("ID_MERCADORIA"), QStringLiteral("CODTIPOPRECO")})},
                QStringLiteral("UT_DT_TRANSF_ES")};
    case Parte::Notas:
        return {{cad("ENS_TERCEIRO", "CODTERCEIRO"), cad("ENS_SERVICO_GRUPO", "CODGRUPOSERVICO"), cad("ENS_SERVICO", "CODENSSERVICO"),
                 cad("ENS_CFOP", "CODCFOP", QStringLiteral("NATUREZA")), cad("GER_TIPOFRETE", "CODTIPOFRETE"),
                 cad("ENT_TRANSPORTADORA", "CODTRANSPORTADORA"), cad("ECF_IMPRESSORA", "CODECF"), cad("ECF_TIPOREDUCAO", "CODTIPOREDUCAO"),
                 cad("ECF_REDUCAO", "CODREDUCAO", QStringLiteral("DATA")),
                 Tabela{QStringLiteral("ECF_REDUCAODETALHE"), QStringLiteral("CODREDUCAO"), QStringLiteral("VALORVENDA"),
                        {QStringLiteral("CODREDUCAO"), QStringLiteral("CODTIPOREDUCAO")}}},
                {det("ENS_MOVIMENTO", "ID_MOVIMENTO"), det("ENS_NOTAFISCAL", "ID_MOVIMENTO"), det("ENS_NOTASAIDA", "ID_MOVIMENTO"),
                 det("ENS_ITENSMOVIMENTO", "ID_MOVIMENTO", {QStringLiteral("ID_ITENSMOVIMENTO")}),
                 det("ENS_SERVICOSOS", "ID_MOVIMENTO", {QStringLiteral("ID_SERVICOSOS")})},
                QStringLiteral("UT_DT_TRANSF_NF")};
    }
    return {};
}

// Sets the copy's UT_REPROCESSAR to "SIM" (when the copy has the row), so that the program on the
// copy rebuilds its stock balances.
void marcaReprocessarFiscal(const QSqlDatabase& copia)
{
    ExecutaSql(copia, QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = 'SIM' WHERE NOME = 'UT_REPROCESSAR'"));
}

// How far before the products' mark their changes are taken again: a change whose transaction
// began before the last run read the products and was committed after it carries a moment below
// the mark. Rows taken again that equal the copy cause no write.
constexpr int kMargemProdutosSegundos = 10 * 60;

// The products walked: all of them on the first run (no mark), else those whose row, codes,
// prices or places changed since the mark (less the margin), chosen by the change moment's
// indexes of the tables the part copies.
QString produtosPercorridos(const DefinicaoParte& def, FiltroSql& filtro)
{
    const QString inventario = PegaParametro(QStringLiteral("EC_SOMERC_INVENTARIO")).Ligado() ? QStringLiteral(" AND M.REL_INV = 1") : QString();
    const QString fim = QStringLiteral(" WHERE M.ID_MERCADORIA >= 0") + inventario + QStringLiteral(" ORDER BY M.ID_MERCADORIA");
    // The mark read and checked as the other parts' marks are.
    const QVariantMap marca = MontaFiltroAlteracao(def.marca).parametros;
    if (marca.isEmpty()) return QStringLiteral("SELECT M.ID_MERCADORIA, M.DESCRICAO FROM EST_MERCADORIA M") + fim;
    const QDateTime desde = QDateTime(marca.value(QStringLiteral("DT_ALTERACAO")).toDate(), marca.value(QStringLiteral("HR_ALTERACAO"), QTime(0, 0)).toTime())
                                .addSecs(-kMargemProdutosSegundos);
    QStringList alterados;
    for (const Tabela& t : def.detalhes) {
        const QString nome = QStringLiteral("DESDE%1").arg(alterados.size());
        alterados << QStringLiteral("SELECT ID_MERCADORIA FROM ") + t.nome + QStringLiteral(" WHERE ") + ColunaMomentoAlteracao + QStringLiteral(" >= :") + nome;
        filtro.parametros.insert(nome, desde);
    }
    return QStringLiteral("SELECT M.ID_MERCADORIA, M.DESCRICAO FROM (") + alterados.join(QStringLiteral(" UNION ")) +
           QStringLiteral(") A JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = A.ID_MERCADORIA") + fim;
}

constexpr int kLote = 2000;
constexpr int kChavesPorLista = 500;   // keys in one statement's list (the engine takes up to 1,500)

} // namespace

Resultado Copia(TdmFIS& fis, Parte parte, const std::function<void(const QString&)>& registra)
{
    fis.Conecta();
    const DefinicaoParte def = definicao(parte);
    // The mark is the moment the part starts (to the minute): a row changed while it runs is
    // taken again by the next run instead of being passed over.
    const QDateTime inicio = MomentoServidor();
    Copiador c(fis, registra);
    const FiltroSql desdeClientes = MontaFiltroAlteracao(QStringLiteral("UT_DT_TRANSF_CF"));
    for (const Tabela& t : def.cadastros) {
        const bool filtrada = t.nome == QLatin1String("CLF_BAIRRO") || t.nome == QLatin1String("CLF_CIDADE");
        c.cadastro(t, filtrada ? &desdeClientes : nullptr);
    }

    QString sql;
    FiltroSql filtro;
    switch (parte) {
    case Parte::Clientes:
        filtro = desdeClientes;
        sql = QStringLiteral("SELECT ID_CLIFOR, NOME FROM CLF_CLIFOR") + filtro.sql + QStringLiteral(" ORDER BY ID_CLIFOR");
        break;
    case Parte::Produtos:
        sql = produtosPercorridos(def, filtro);
        break;
    case Parte::Notas:
        filtro = MontaFiltroAlteracao(QStringLiteral("UT_DT_TRANSF_NF"));
        // The notes of VW_NOTAFISCAL that move stock, read from its tables: the changed movements
        // chosen first (by their change date's index), then only their kind and name joined (the
        // view joins a dozen tables to every movement before any filter).
        sql = QStringLiteral("SELECT N.ID_MOVIMENTO, COALESCE(C.NOME, CA.NOME) FROM (SELECT ID_MOVIMENTO, CODTIPONOTA, ID_CLIFOR "
                             "FROM ENS_MOVIMENTO WHERE (STATUS IS NULL OR STATUS <> 'E')") +
              filtro.sql +
              QStringLiteral(") N JOIN GER_TIPONOTA T ON T.CODTIPONOTA = N.CODTIPONOTA LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = N.ID_CLIFOR "
                             "LEFT JOIN ENS_CLIENTEAVULSO CA ON CA.ID_MOVIMENTO = N.ID_MOVIMENTO WHERE T.BAIXASALDO = 'S' ORDER BY N.ID_MOVIMENTO");
        break;
    }
    // The walked keys are read first (a short read of the main database), then copied in batches,
    // each committed in the copy on its own.
    QVariantList chaves;
    {
        QSqlQuery q(dmSYS->SQLConn);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
        for (auto it = filtro.parametros.cbegin(); it != filtro.parametros.cend(); ++it) q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        while (q.next()) {
            chaves << q.value(0);
            c.log(q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString());
        }
    }
    // Batches of keys in walk (key) order, each committed in the copy on its own: a dense batch
    // is read by its key range, a sparse one (the changed notes of a month) by lists of keys.
    for (qsizetype i = 0; i < chaves.size(); i += kLote) {
        const QVariantList lote = chaves.mid(i, kLote);
        const bool porFaixa = lote.last().toLongLong() - lote.first().toLongLong() < 4LL * lote.size() + 16;
        QSet<QString> percorridas;
        for (const QVariant& k : lote) percorridas.insert(k.toString());
        Transacao tr(fis.SQLConn());
        for (const Tabela& t : def.detalhes) {
            if (porFaixa) c.detalhe(t, lote, true, percorridas);
            else
                for (qsizetype k = 0; k < lote.size(); k += kChavesPorLista) c.detalhe(t, lote.mid(k, kChavesPorLista), false, percorridas);
        }
        tr.commit();
    }

    Resultado r;
    r.percorridos = int(chaves.size());
    r.gravadas = c.gravadas;
    switch (parte) {
    case Parte::Clientes:
        r.texto = r.percorridos ? QStringLiteral("Clientes exportados com sucesso!") : QStringLiteral("Nenhum cliente/fornecedor foi exportado!");
        break;
    case Parte::Produtos:
        r.texto = r.percorridos ? QStringLiteral("Produtos exportados com sucesso!") : QStringLiteral("Nenhum produto foi exportado!");
        break;
    case Parte::Notas:
        r.texto = r.percorridos ? QStringLiteral("Notas exportadas com sucesso!") : QStringLiteral("Nenhuma nota foi exportada!");
        break;
    }
    if (parte != Parte::Clientes && r.percorridos > 0) marcaReprocessarFiscal(fis.SQLConn());
    dmSYS->MudaValorParametro(def.marca, inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    return r;
}

} // namespace CopiaFiscal
