#pragma once
// The fiscal-printer data module: the emitter's fiscal configuration (ECF_CONFIGURACAO, the
// company that issues every fiscal document), the fiscal printers and front-end terminals, the
// terminal table, the Z reductions with their detail by totaliser and the totaliser kinds; the
// one-shot look-ups the point of sale and the issuing share; and the two connections to the
// databases of the outside point-of-sale front ends (Chart and Digisat, parameter EC_PROG_ECF
// 1 and 2), opened on demand by their users, never at start-up.
//
// Registers apply each post and delete at once; a refused change is cancelled and the translated
// message shown. A new printer, reduction or totaliser kind draws its key from the counter named
// after its key column.

#include "platform/data/DataSet.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class TdmECF : public QObject {
    Q_OBJECT
public:
    explicit TdmECF(QObject* parent = nullptr);
    ~TdmECF() override;

    // --- the system's own database ---------------------------------------------------------
    DataSet* cdsConfig;       // ECF_CONFIGURACAO: one row, the emitter
    DataSet* cdsImp;          // ECF_IMPRESSORA
    DataSet* cdsTerminal;     // ECF_TERMINAL
    DataSet* cdsReducao;      // ECF_REDUCAO, with the derived column ECF (the printer's NOME)
    DataSet* cdsRedDetalhe;   // ECF_REDUCAODETALHE of the current reduction (TIPOREDUCAO derived)
    DataSet* cdsTipoRed;      // ECF_TIPOREDUCAO
    DataSet* cdsBuscaMerc;    // VW_MERCADORIA_CODIGO_PADRAO of one product (:ID), 20 rows a packet
    DataSet* cdsMovimento;    // ENS_MOVIMENTO by its document number (:NUM)

    // Who applies the reduction details: 999, each detail post or delete is written at once
    // through the reduction; 0, nothing is written until the reduction itself is posted.
    int TagDetalheReducao() const { return cdsRedDetalhe->Tag; }

    // One-shot look-ups.
    QString qryBarra(int idMercadoria) const;          // the product's barcode (code type VE_CODIGO_BARRA)
    bool qPesavel(int idMercadoria) const;             // its unit is fractional ("S")
    QVariantMap qryAchaClifor(int idCliFor) const;     // VW_CLIFORENDERECO of a customer; empty when none
    QVariantMap qNCMDig(const QString& numero) const;  // ENS_NCM of a code; empty when none

    // --- the outside front ends --------------------------------------------------------------
    // The connections log in as the front end's administrator; its password is a protected
    // setting (SenhaFrenteCaixa). The caller sets the database (path or host:path) while the
    // connection is closed.
    QSqlDatabase SQLChart() const;
    QSqlDatabase sqlDigisat() const;
    void ConectaChart(const QString& banco);
    void ConectaDigisat(const QString& banco);
    void Desconecta();
    // Protected storage of the front ends' administrator password (encrypted in the settings).
    static void DefineSenhaFrenteCaixa(const QString& senha);

    // Chart datasets (their statements and declared columns; open after ConectaChart).
    DataSet* cdsNota;      // VENDAPDV not yet transferred; applied without an error limit
    DataSet* qItens;       // ITEMVPDV of a sale (:ID, :ECF)
    DataSet* cdsRed;       // REDUZPDV not yet transferred
    DataSet* cdsEstoque;   // MATERPDV of a product (:COD)
    DataSet* cdsMov;       // MVCAIPDV of a sale (:VD) not yet transferred
    DataSet* qryCxa;       // MVCAIPDV of a sale (:ID, :ECF)
    DataSet* cdsParc;      // LACAIPDV of a sale (:VD, :IMP) not yet transferred
    DataSet* cdsCanc;      // VDACAPDV not yet transferred
    DataSet* cdsCliente;   // CLIENPDV (:COD)
    DataSet* cdsCid;       // CIDADES
    DataSet* qryMaxCid;    // MAX(CICODIGO) AS CODIGO
    DataSet* cdsUsu;       // FUNCIONA
    DataSet* qNota2;       // VENDAPDV WHERE VDCODIGO > 18000
    // Digisat datasets (open after ConectaDigisat).
    DataSet* cdsNotaDig;       // VENDAS_ECF not transferred (or "I") and not cancelled
    DataSet* cdsCanDig;        // cancelled VENDAS_ECF not transferred
    DataSet* qItensDig;        // ITEVENDAS_ECF (:ID, :ECF)
    DataSet* cdsEstoqueDig;    // ESTOQUE (:ID)
    DataSet* cdsRedDig;        // FRENTE_MAPA_000<n> not transferred (see AbreMapaDigisat)
    DataSet* cdsR03;           // FRENTE_FISCO_R03 (:CRZ)
    DataSet* qFrenteR07;       // FRENTE_FISCO_R07 (:DT, :COO)
    // The daily map of the terminal whose identification is `identificacao` ("C1" → 0001).
    void AbreMapaDigisat(const QString& identificacao);

    // Writes a product's balance and price into the Chart database (SP_GRAVA_SALDO).
    void GravaSaldoChart(const QString& codigo, double preco, double quantidade);
    // Changes a product in the Chart database (SP_ALTERA_MERCADORIA).
    void AlteraMercadoriaChart(const QString& codigo, const QString& descricao, const QString& unidade,
                               const QString& pesavel, const QString& codTrib, const QString& referencia, double preco,
                               double aliqIcms);

private:
    DataSet* registro(const QString& nome, const QString& sql, const QString& tabela, const QStringList& chaves,
                      const QString& contador = QString());
    DataSet* externo(const QString& conexao, const QString& nome, const QString& sql, const QString& colunas);
    void conecta(const QString& conexao, const QString& banco);
};

extern TdmECF* dmECF;

// The emitter row (ECF_CONFIGURACAO) read afresh: column → value; empty when it is missing.
QVariantMap ConfiguracaoEmitente();

// The fiscal printer of a serial number: EC_ECF_PADRAO when above zero, else the CODECF of the
// ECF_IMPRESSORA row with that serial, inserted first ("ECF " + the printer number) when missing.
int PegaCodigoECF(const QString& serie, const QString& numeroImpressora);

// The ENS_NCM id of an NCM code (its first 8 characters) as text, "0" when none.
QString PegaIdNCM(const QString& ncm);
