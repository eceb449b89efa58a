#pragma once
// A product as the outside point-of-sale front ends know it (parameter EC_PROG_ECF: 1 Chart,
// 2 Digisat): its front-end code, name, reference, unit, export price, tax codes, weighable flag
// and NCM, computed once by the same rules for the register export, the price files and the push
// on save. The settings and look-up tables are read once per run (ContextoProduto), so that a run
// over every product costs one statement.

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantMap>

struct ProdutoFrente {
    int id = 0;
    QString idMascarado;  // the id through GE_MASCARA_CODIGO
    QString codigo;       // 13 characters
    QString descricao;    // 40 characters
    QString referencia;   // 20 characters
    QString unidade;      // first two characters of the unit, "UN" when none
    double preco = 0;     // export price, two decimals
    QString aliquota;     // tax-rate code, 4 characters ("1800" when the product has none)
    QString tipoTributo;  // tax-type code, 1 character ("0" when none)
    double aliquotaIcms = 18;   // the product's rate as a number (18 when it has no rate row)
    QString pesavel;      // "S" or "N"
    QString ncm;          // as stored: the product's own, else its group's, else its subgroup's
    int idNcmProprio = 0; // ENS_NCM id of the product's own NCM code (0 when none)
    double saldo = 0;
    double custo = 0;
    QString cst;
    int codPis = 0, codCofins = 0;
    double basePis = 0, percPis = 0, basePisSt = 0, percPisSt = 0;
    double baseCofins = 0, percCofins = 0, baseCofinsSt = 0, percCofinsSt = 0;
    bool exportavel = false;   // has a description, is for resale ("V") and active
};

class QSqlQuery;

// The product columns the values are computed from, in the order the register export selects
// them (ExportacaoFrente::ConsultaProdutos), so that the export reads its rows by position. The
// tax columns from CodCst on are only in the Digisat files: the Chart export does not select them.
enum class ColunaProduto {
    Codigo, CodigoPadrao, Prefixo, Sufixo, Descricao, Classificacao, Ativo, Unidade, Saldo, PrecoVenda, PrecoCusto, PrecoMedio,
    PrecoInventario, CodAliquota, CodGrupo, CodSubgrupo, CodCst, CodPis, BasePis, PercPis, BasePisSt, PercPisSt, CodCofins,
    BaseCofins, PercCofins, BaseCofinsSt, PercCofinsSt
};
// The column's name in VW_MERCADORIA_CODIGO_PADRAO and in the export's statement.
QLatin1String NomeColunaProduto(ColunaProduto c);

class ContextoProduto {
public:
    // Reads the settings and the tables the values depend on. `codigoInvalido` is the code given
    // when the preferred code cannot be made (the register export writes "COD.INVALIDO ", the push
    // on save an empty code).
    explicit ContextoProduto(const QString& codigoInvalido = QStringLiteral("COD.INVALIDO "));

    // One row of VW_MERCADORIA_CODIGO_PADRAO.
    ProdutoFrente Calcula(const QVariantMap& linha) const;
    // The current row of a statement whose columns are those of ColunaProduto, in its order, but
    // with the unit's and the classification's codes (CODUNIDADE, CODCLASSIFICACAO) in the place of
    // the unit's name and the classification's kind: the context names them from its own tables.
    // Without `comTributos` the statement ends before CodCst and the tax values stay empty.
    ProdutoFrente Calcula(const QSqlQuery& linha, bool comTributos = true) const;
    // The product read afresh by its id (its codes loaded first); id 0 when it does not exist.
    ProdutoFrente Le(int idMercadoria);
    // Loads the per-product look-ups (barcode, own NCM, first price row) of one product, or of
    // every product with 0, before Calcula runs over a list.
    void CarregaCodigos(int idMercadoria);

    QString mascaraCodigo;   // GE_MASCARA_CODIGO
    bool soComSaldo = false; // EC_SO_COM_SALDO

private:
    template <typename Valor>
    ProdutoFrente calcula(const Valor& valor) const;

    QString m_codigoInvalido;
    int m_preferido = 0;
    bool m_grupoSeq = false, m_prefixoSufixo = false, m_refDescricao = false, m_pesavel = false;
    int m_basePreco = 1, m_tipoPreco = 1;
    double m_percPreco = 0;
    struct Aliquota {
        QString exportar1, exportar2;
        double aliquota = 0;
    };
    QHash<int, Aliquota> m_aliquotas;
    QHash<QString, QString> m_fracionado;   // unit name → FRACIONADO
    QHash<int, QVariant> m_nomeUnidade;     // CODUNIDADE → NOME
    QHash<int, QVariant> m_tipoClassificacao;   // CODCLASSIFICACAOMER → TIPO
    QHash<int, QString> m_barras, m_ncm;    // product → barcode / own NCM code
    QHash<int, QString> m_ncmGrupo, m_ncmSubgrupo;
    QHash<int, double> m_primeiroPreco;     // product → first EST_PRECOMERCADORIA price
    QHash<QString, int> m_idNcm;            // first 8 characters → ENS_NCM id
};

// Text helpers of the front ends' fixed layouts.
namespace LayoutFrente {
QString Texto(const QString& valor, int largura);   // padded with blanks or cut
QString Numero(qint64 valor, int largura);           // zero-filled on the left (a minus sign counts)
QString Brancos(int n);
QString Zeros(int n);
QString Decimal(double valor);                       // "#0.00" with a decimal comma
}
