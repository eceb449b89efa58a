#pragma once
// The product data module: the product with everything nested under it (codes, prices,
// quotations, grade rows, locations, pharmacy data, components, procedures), the registers a
// product points to, and the look-ups the other areas read.
//
// The product nest (cdsMercadoria and its details) is written by one ApplyUpdates of
// cdsMercadoria, done by the register. The registers apply after each post and delete; a change
// the database refuses is reported and stays pending until it is saved again or cancelled.

#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"

#include <QObject>
#include <QStringList>

class TdmEST : public QObject {
    Q_OBJECT
public:
    explicit TdmEST(QObject* parent = nullptr);
    ~TdmEST() override;

    // --- the product nest ------------------------------------------------------------------
    DataSet* cdsMercadoria;          // EST_MERCADORIA; its WHERE line is set by the caller
    DataSet* cdsCodigo;              // EST_CODIGOMERCADORIA
    DataSet* cdsPreco;               // EST_PRECOMERCADORIA
    DataSet* cdsCotacao;             // EST_COTACAO
    DataSet* cdsMercadoriaGrade;     // EST_MERCADORIAGRADE
    DataSet* cdsMercLocalizacao;     // EST_MERC_LOCALIZACAO
    DataSet* cdsMercadoriaFarma;     // EST_MERCADORIA_FARMA
    DataSet* cdsMercComponente;      // EST_MERCADORIA_COMPONENTE with the component's prices
    DataSet* cdsMercProcedimento;    // EST_MERCADORIA_PROCEDIMENTO with the procedure's name

    // The product query as numbered lines; line 8 is the WHERE line callers set.
    static constexpr int LinhaWhere = 8;
    // Reopens cdsMercadoria with a fixed WHERE line (empty = no condition) and its values.
    void AbreMercadoria(const QString& linhaWhere, const QVariantMap& valores = {});
    // Reopens cdsMercadoria on one product ("WHERE ID_MERCADORIA = :ID").
    void AbreMercadoriaPorId(int id);
    const QString& LinhaWhereMercadoria() const { return m_linhaWhere; }

    // --- registers (a post or delete is applied at once) -----------------------------------
    DataSet *cdsGrupo, *cdsSubGrupo, *cdsUnidade, *cdsLocalizacao, *cdsTpCodigo, *cdsFabricante, *cdsTpPreco,
        *cdsGrade, *cdsLocalCotacao, *cdsAliquota, *cdsTamanho, *cdsCor, *cdsTipoGrade, *cdsClassificacao,
        *cdsClas1, *cdsClas2, *cdsTaxa, *cdsMarkup, *cdsOutlet, *cdsTipoProc, *cdsMercComp,
        *cdsEST_MERCADORIA_FOTOS;
    // The fiscal codes of operations (CFOP), keyed by the counter "CODCFOP".
    DataSet* cdsCFOP;
    // Registers without a key rule (the key is typed or set by the caller).
    DataSet *cdsCST, *cdsPIS, *cdsCofins, *cdsIPI, *cdsSimples, *cdsOutletEsp, *cdsEtiqueta, *cdsMercProc;

    // --- look-ups --------------------------------------------------------------------------
    DataSet* cdsBuscaMerc;       // the product search list over VW_MERCADORIA_CODIGO_PADRAO
    DataSet* cdsCodigoPadrao;    // active products by standard code (AchaMercadoria's list)
    DataSet* cdsMerGrade;        // a product's grade rows with names, active grades only (:ID)
    DataSet* cdsLocMerc;         // a product's location names and values (:ID)
    DataSet* cdsCondicaoPagamento;   // every payment condition by NOME (names of the price rows)
    DataSet* cdsSelMerc2;        // one product as an item needs it (:ID; -1 empties it)
    // A product range chosen in the search for a report: ID_, CP_ (standard code) and DESC_
    // INICIAL/FINAL. The report sets TagFaixa to 97 (first product) or 98 (last) before the search.
    DataSet* cdsMerc;
    int TagFaixa = 0;
    // 99 while the purchase suggestion prints only its rows with SUGESTAO above 0: the text report
    // and the spreadsheet export then leave the others out.
    int dspBuscaMercTag = 0;

    // What the product search hands back and what the register tells it (kept for every window).
    QString CodigoPadraoEscolhido;   // standard code of the product chosen last
    bool MercadoriaIncluida = false; // the register added a product since the search was shown

    // The search's base statement (the design text of the search query).
    static QString SQLBuscaMercadoria();

    // Sale price raised by the default surcharge (VE_TAXA_AVULSA), read by the search list.
    double TaxaPadrao = 0;

    // Sum of the component costs and sale prices (each times its quantity) of a kit. The cost
    // keeps its stored decimals (a double); the sale total is money kept exact (prices of 2
    // decimals times quantities of 5), to be rounded once by whoever uses it.
    struct TotaisComposicao {
        double custo = 0;
        MoedaExata venda;
    };
    TotaisComposicao qryCusto(int idMercadoria) const;

    // Code of a product of a given code type ("" when none): qryBarra, qryPadrao, qryNCM, qryRef.
    QString CodigoDoTipo(int idMercadoria, int tipoCodigo) const;
    // The active, not deleted product whose barcode (code type VE_CODIGO_BARRA) is `codigo`; 0 when none.
    int qryBarra(const QString& codigo) const;
    // The active, not deleted product with `codigo` as a code of type `tipo` (the lowest when
    // several have it); 0 when none. Read once per scanned item, its statement kept prepared
    // (TdmSYS::ConsultaUnica).
    static int MercadoriaPorCodigoDoTipo(int tipo, const QString& codigo);
    // The active product (whatever its status) with `codigo` as a code of any type, the lowest when
    // several have it; 0 when none. Its statement kept prepared as well.
    static int MercadoriaAtivaPorQualquerCodigo(const QString& codigo);
    // The type numbers the parameters name (0 when not set).
    static int TipoParametro(const QString& chave);

    // How the label batch writes its references (parameters read when the batch is opened).
    struct ConfiguracaoEtiqueta {
        bool trabalhaGrade = false;   // GE_TRABALHA_GRADE
        bool gradeAlfa = false;       // VE_GRADE_ALFA
        QString mascaraGrade;         // GE_MASCARA_GRADE
        int tipoPadrao = 0;           // ES_COD_PADRAO
        static ConfiguracaoEtiqueta le();
        bool operator==(const ConfiguracaoEtiqueta&) const = default;
    };

    // Set to -1 by VerificaSaldoGrade when it refused an exit.
    int qrySaldoGradeTag = 0;

    // Runs a balance procedure for a product (0 = every product).
    // Static: they need only the connection (the point-of-sale program has no product module).
    static void procReprocessaSaldo(int id);
    static void procReprocessaGrade(int id);
    static void procReprocessaGradeUnica(int id);
    // Every product's balance and single grade row in one pass (businesses without grades).
    static void procReprocessaTudoGradeUnica();

private:
    DataSet* cria(const QString& sql, const QString& tabela = QString(), const QStringList& chaves = {});
    DataSet* registro(const QString& sql, const QString& tabela, const QString& chave, const QString& contador);
    DataSet* detalhe(const QString& sql, const QString& tabela, const QStringList& chaves);
    void verificaCodigo(DataSet& ds);
    void semeiaClassificacoes();
    QString m_linhaWhere;
    ConfiguracaoEtiqueta m_etiqueta;
    int m_tipoReferencia = 0;
    bool m_semeando = false;
};

extern TdmEST* dmEST;

// REFERENCIA1 and REFERENCIA2 of a label-batch row: the product id with five digits, with the grade
// (number, name) by the grade mask when the business works with grades.
QStringList ReferenciasEtiqueta(const TdmEST::ConfiguracaoEtiqueta& c, int id, int grade, const QString& nomeGrade);

// How a product is deleted: STATUS "E" and the exclusion audit row ("MER"), never the row itself.
// Refused while a movement item refers to it.
bool MercadoriaTemMovimento(int idMercadoria);
