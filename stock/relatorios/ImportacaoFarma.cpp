#include "stock/relatorios/ImportacaoFarma.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"
#include "stock/relatorios/LeitorDBF.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <optional>
#include <stdexcept>

namespace ImportacaoFarma {

namespace {

QString tipoPreco(const QString& controle)
{
    if (controle == QLatin1String("M")) return QStringLiteral("M");
    if (controle == QLatin1String("X")) return QStringLiteral("N");
    if (controle == QLatin1String("L")) return QStringLiteral("L");
    if (controle == QLatin1String("O")) return QStringLiteral("C");
    return QString();
}

// The database's text for a refused record, without the place in the new product's statement that
// the engine adds to it: the user reads what each of the product's rows written apart gave.
QString semLugarNoBloco(QString texto)
{
    static const QRegularExpression lugar(QStringLiteral("(\\n| - )At block line: \\d+, col: \\d+"));
    return texto.remove(lugar);
}

QVariant textoOuNulo(const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); }

const QString SqlBuscaFabricante = QStringLiteral("SELECT FIRST 1 CODFABRICANTE FROM EST_FABRICANTE WHERE UPPER(TRIM(NOME)) = UPPER(?) "
                                                  "ORDER BY CODFABRICANTE");
const QString SqlInsereFabricante = QStringLiteral("INSERT INTO EST_FABRICANTE (CODFABRICANTE, NOME) VALUES (?, ?)");

int pegaFabricante(const QString& limpo, ComandoPreparado& busca, ComandoPreparado& insere)
{
    QSqlQuery& q = busca.executa({limpo});
    if (q.next()) {
        const int codigo = q.value(0).toInt();
        q.finish();
        return codigo;
    }
    const int codigo = dmSYS->NovoCodigo(QStringLiteral("CODFABRICANTE"));
    insere.executa({codigo, limpo.left(50)});
    return codigo;
}

} // namespace

int PegaFabricante(const QString& nome)
{
    const QString limpo = nome.trimmed();
    if (limpo.isEmpty()) return 0;
    ComandoPreparado busca(dmSYS->SQLConn, SqlBuscaFabricante);
    ComandoPreparado insere(dmSYS->SQLConn, SqlInsereFabricante);
    return pegaFabricante(limpo, busca, insere);
}

namespace {

// The keys of the code rows written, drawn from their counter a block at a time: drawing one costs
// a call of the counter's procedure, which cost more than the rows written with it. A key never
// shows; the keys left in the last block stay unused, as those of a refused record do.
class ChavesCodigo {
public:
    int proxima()
    {
        if (m_proxima > m_ultima) {
            m_proxima = dmSYS->NovosCodigos(QStringLiteral("CODMERCADORIA"), PorBloco);
            m_ultima = m_proxima + PorBloco - 1;
        }
        return m_proxima++;
    }

private:
    static constexpr int PorBloco = 1000;
    int m_proxima = 1;
    int m_ultima = 0;
};

// The statements of the import, prepared once per packet of records (preparing one costs more
// than running it), the manufacturers already met in this run by the name as the file gives it,
// and the keys of the code rows.
struct Comandos {
    Comandos(QHash<QString, int>& fabricantesVistos, ChavesCodigo& chavesCodigo) : fabricantes(fabricantesVistos), chaves(chavesCodigo) {}
    ComandoPreparado buscaFabricante{dmSYS->SQLConn, SqlBuscaFabricante};
    ComandoPreparado insereFabricante{dmSYS->SQLConn, SqlInsereFabricante};
    // A new product is one statement: its row, its grade row, its codes and its pharmacy row. The
    // database undoes a refused statement alone, so the record needs no savepoint of its own.
    // Each value comes in the type of the column it goes to, converted as a plain insert would.
    ComandoPreparado insereMercadoria{
        dmSYS->SQLConn,
        QStringLiteral("EXECUTE BLOCK (ID TYPE OF COLUMN EST_MERCADORIA.ID_MERCADORIA = ?, "
                       "DESCRICAO TYPE OF COLUMN EST_MERCADORIA.DESCRICAO = ?, VENDA TYPE OF COLUMN EST_MERCADORIA.PRECOVENDA = ?, "
                       "CUSTO TYPE OF COLUMN EST_MERCADORIA.PRECOCUSTO = ?, INVENTARIO TYPE OF COLUMN EST_MERCADORIA.PRECOINVENTARIO = ?, "
                       "VIGENCIA TYPE OF COLUMN EST_MERCADORIA.DTREMARCACAOVENDA = ?, "
                       "FABRICANTE TYPE OF COLUMN EST_MERCADORIA.CODFABRICANTE = ?, "
                       "CHAVEBARRAS TYPE OF COLUMN EST_CODIGOMERCADORIA.CODMERCADORIA = ?, "
                       "BARRAS TYPE OF COLUMN EST_CODIGOMERCADORIA.CODIGO = ?, TAMANHOBARRAS TYPE OF COLUMN EST_CODIGOMERCADORIA.TAMANHO = ?, "
                       "CHAVETABELA TYPE OF COLUMN EST_CODIGOMERCADORIA.CODMERCADORIA = ?, "
                       "TABELA TYPE OF COLUMN EST_CODIGOMERCADORIA.CODIGO = ?, TAMANHOTABELA TYPE OF COLUMN EST_CODIGOMERCADORIA.TAMANHO = ?, "
                       "GENERICO TYPE OF COLUMN EST_MERCADORIA_FARMA.GENERICO = ?, "
                       "APRESENTACAO TYPE OF COLUMN EST_MERCADORIA_FARMA.APRESENTACAO = ?, "
                       "PRINCIPIO TYPE OF COLUMN EST_MERCADORIA_FARMA.PRINCIPIO = ?, "
                       "TIPOLISTA TYPE OF COLUMN EST_MERCADORIA_FARMA.TIPOLISTA = ?, "
                       "TIPOPRECO TYPE OF COLUMN EST_MERCADORIA_FARMA.TIPOPRECO = ?) AS BEGIN "
                       "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, REL_INV, PRECOCUSTO, PRECOMEDIO, "
                       "PRECOCOMPRA, PRECOINVENTARIO, DTREMARCACAOVENDA, CODALIQUOTA, CODCST, CODGRUPO, CODFABRICANTE, "
                       "CODUNIDADE, DTCADASTRO, DT_INC_ALT, HR_INC_ALT) VALUES (:ID, :DESCRICAO, :VENDA, 1, :CUSTO, :CUSTO, :CUSTO, "
                       ":INVENTARIO, :VIGENCIA, 1, '000', 1, :FABRICANTE, 1, CURRENT_DATE, CURRENT_DATE, CURRENT_TIME); "
                       "INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (:ID, 1, 0); "
                       "IF (BARRAS IS NOT NULL) THEN INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, "
                       "CODTIPOCODIGOMERCADORIA, CODIGO, TAMANHO) VALUES (:CHAVEBARRAS, :ID, 1, :BARRAS, :TAMANHOBARRAS); "
                       "IF (TABELA IS NOT NULL) THEN INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, "
                       "CODTIPOCODIGOMERCADORIA, CODIGO, TAMANHO) VALUES (:CHAVETABELA, :ID, 2, :TABELA, :TAMANHOTABELA); "
                       "INSERT INTO EST_MERCADORIA_FARMA (ID_MERCADORIA, GENERICO, APRESENTACAO, PRINCIPIO, TIPOLISTA, TIPOPRECO) "
                       "VALUES (:ID, :GENERICO, :APRESENTACAO, :PRINCIPIO, :TIPOLISTA, :TIPOPRECO); END")};
    ComandoPreparado alteraMercadoria{
        dmSYS->SQLConn,
        QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = ?, PRECOVENDA = ?, REL_INV = 1, PRECOCUSTO = ?, PRECOMEDIO = ?, "
                       "PRECOCOMPRA = ?, PRECOINVENTARIO = ?, DTREMARCACAOVENDA = COALESCE(?, DTREMARCACAOVENDA), "
                       "CODALIQUOTA = 1, CODCST = '000', CODGRUPO = 1, CODFABRICANTE = COALESCE(?, CODFABRICANTE), "
                       "CODUNIDADE = 1, DT_INC_ALT = CURRENT_DATE, HR_INC_ALT = CURRENT_TIME WHERE ID_MERCADORIA = ?")};
    QHash<QString, int>& fabricantes;
    ChavesCodigo& chaves;

    // Whether fabricante(nome) runs no statement.
    bool fabricanteConhecido(const QString& nome) const
    {
        const QString limpo = nome.trimmed();
        return limpo.isEmpty() || fabricantes.contains(limpo);
    }

    int fabricante(const QString& nome)
    {
        const QString limpo = nome.trimmed();
        if (limpo.isEmpty()) return 0;
        const auto achado = fabricantes.constFind(limpo);
        if (achado != fabricantes.cend()) return achado.value();
        const int codigo = pegaFabricante(limpo, buscaFabricante, insereFabricante);
        fabricantes.insert(limpo, codigo);
        return codigo;
    }

    // A code row's key, its code and its length; nulls for an empty code, which has no row.
    void codigo(const QString& codigo, QVariantList& valores)
    {
        if (codigo.isEmpty()) {
            valores << QVariant(QMetaType(QMetaType::Int)) << QVariant(QMetaType(QMetaType::QString)) << QVariant(QMetaType(QMetaType::Int));
            return;
        }
        valores << chaves.proxima() << codigo << int(codigo.size());
    }
};

// The products of the table's codes (code type 2), the lowest for a code several carry, read at
// once: a look-up per record cost as much as writing the record. The keys are the codes as the
// database compares them, blanks at the end aside.
QHash<QString, int> produtosDosCodigos()
{
    QHash<QString, int> produtos;
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn, QStringLiteral("SELECT CODIGO, ID_MERCADORIA FROM EST_CODIGOMERCADORIA "
                                                            "WHERE CODTIPOCODIGOMERCADORIA = 2"));
    while (q.next()) {
        QString codigo = q.value(0).toString();
        while (codigo.endsWith(QLatin1Char(' '))) codigo.chop(1);
        const int id = q.value(1).toInt();
        int& menor = produtos[codigo];
        if (menor == 0 || id < menor) menor = id;
    }
    return produtos;
}

// Writes the current record: changes product `id`, or, with 0, creates the product `chaveNova`.
void importaRegistro(const LeitorDBF& tabela, Comandos& sql, int id, int chaveNova, Resultado& r,
                     const std::function<void(const QString&)>& log)
{
    const QString abc = tabela.texto(QStringLiteral("MED_ABC")).trimmed();
    const QString descricao = tabela.texto(QStringLiteral("MED_DES")).trimmed();
    const QString apresentacao = tabela.texto(QStringLiteral("MED_APR")).trimmed();
    const bool novo = id == 0;
    log((novo ? QStringLiteral("Inserindo: ") : QStringLiteral("Editando.: ")) + abc + QStringLiteral(" - ") + descricao);
    // The sale price is money; the cost columns keep 8 decimals and take the table's value as it is.
    const QString venda = MoedaDe(tabela.valor(QStringLiteral("MED_PCO1"))).paraTextoSql();
    const double custo = tabela.valor(QStringLiteral("MED_PLA1")).toDouble();
    const QVariant vigencia = tabela.valor(QStringLiteral("MED_DTVIG"));
    const int fabricante = sql.fabricante(tabela.texto(QStringLiteral("LAB_NOM")));
    const QString nomeCompleto = (descricao + QLatin1Char(' ') + apresentacao.toUpper()).left(50);
    const QVariant dataVigencia = vigencia.isValid() ? vigencia : QVariant(QMetaType(QMetaType::QDate));
    const QVariant codFabricante = fabricante > 0 ? QVariant(fabricante) : QVariant(QMetaType(QMetaType::Int));
    if (!novo) {
        sql.alteraMercadoria.executa({nomeCompleto, venda, custo, custo, custo, custo, dataVigencia, codFabricante, id});
        ++r.alteradas;
        return;
    }
    QVariantList valores{chaveNova, nomeCompleto, venda, custo, custo, dataVigencia, codFabricante};
    sql.codigo(tabela.texto(QStringLiteral("MED_BARRA")).trimmed(), valores);
    sql.codigo(abc, valores);
    valores << (tabela.texto(QStringLiteral("MED_GENE")).trimmed() == QLatin1String("GEN") ? QStringLiteral("S") : QStringLiteral("N"))
            << textoOuNulo(apresentacao.left(60)) << textoOuNulo(tabela.texto(QStringLiteral("MED_PRINCI")).trimmed().left(60))
            << textoOuNulo(tabela.texto(QStringLiteral("MED_NEGPOS")).trimmed().left(1))
            << textoOuNulo(tipoPreco(tabela.texto(QStringLiteral("MED_CTR")).trimmed()));
    sql.insereMercadoria.executa(valores);
    ++r.incluidas;
}

// Records written between two commits. Each record has a savepoint of its own: a refused one is
// undone alone and the records before it are committed.
constexpr int RegistrosPorGravacao = 500;

} // namespace

Resultado Importa(const QString& pasta, int limite, const std::function<void(const QString&)>& log)
{
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("tabela.dbf"));
    if (!QFileInfo::exists(arquivo))
        throw std::runtime_error((QStringLiteral("Arquivo não encontrado!\n\n") + pasta + QStringLiteral("\\tabela.dbf")).toStdString());
    LeitorDBF tabela(arquivo);
    QHash<QString, int> fabricantes;
    QHash<QString, int> produtos = produtosDosCodigos();
    ChavesCodigo chaves;
    Resultado r;
    int feitos = 0;
    for (bool fim = false; !fim;) {
        Transacao t(dmSYS->SQLConn);
        Comandos sql(fabricantes, chaves);
        // The packet's records are first matched to their products by their codes, so that the
        // keys of the new products are drawn at once, as many as are needed (drawing a key costs a
        // call of the counter's procedure). A code met again in the packet changes the product its
        // first record creates.
        struct Destino {
            int existente = 0;   // the product found by the code
            int novo = 0;        // else the order (from 1) of its key among the packet's new ones
            bool cria = false;   // the record that creates it
        };
        const int inicio = tabela.posicao();
        std::vector<Destino> destinos;
        QHash<QString, int> novosDoPacote;
        int novos = 0;
        while (int(destinos.size()) < RegistrosPorGravacao) {
            if ((limite > 0 && feitos + int(destinos.size()) >= limite) || !tabela.proximo()) {
                fim = true;
                break;
            }
            const QString abc = tabela.texto(QStringLiteral("MED_ABC")).trimmed();
            Destino d;
            d.existente = abc.isEmpty() ? 0 : produtos.value(abc);
            if (d.existente == 0) {
                d.novo = abc.isEmpty() ? 0 : novosDoPacote.value(abc);
                if (d.novo == 0) {
                    d.novo = ++novos;
                    d.cria = true;
                    if (!abc.isEmpty()) novosDoPacote.insert(abc, d.novo);
                }
            }
            destinos.push_back(d);
        }
        const int primeiraChave = novos > 0 ? dmSYS->NovosCodigos(QStringLiteral("ID_MERCADORIA"), novos) : 0;
        tabela.volta(inicio);
        for (const Destino& d : destinos) {
            tabela.proximo();
            const int id = d.existente > 0 ? d.existente : primeiraChave + d.novo - 1;
            // A record whose manufacturer was already met is one statement (a change, or a new
            // product with its rows), which the database undoes alone when it refuses it; a
            // manufacturer met first is written before it.
            std::optional<PontoSalvamento> ponto;
            if (!sql.fabricanteConhecido(tabela.texto(QStringLiteral("LAB_NOM")))) ponto.emplace(dmSYS->SQLConn);
            try {
                importaRegistro(tabela, sql, d.cria ? 0 : id, d.cria ? id : 0, r, log);
                if (ponto) ponto->mantem();
            } catch (const std::exception& e) {
                if (ponto) ponto->desfaz();
                t.commit();
                throw std::runtime_error((QStringLiteral("O registro ") + tabela.texto(QStringLiteral("MED_ABC")).trimmed() +
                                          QStringLiteral(" - ") + tabela.texto(QStringLiteral("MED_DES")).trimmed() +
                                          QStringLiteral(" não foi importado:\n") + semLugarNoBloco(QString::fromUtf8(e.what())))
                                             .toStdString());
            }
            ++feitos;
        }
        t.commit();
        for (auto it = novosDoPacote.cbegin(); it != novosDoPacote.cend(); ++it) produtos.insert(it.key(), primeiraChave + it.value() - 1);
    }
    return r;
}

} // namespace ImportacaoFarma
