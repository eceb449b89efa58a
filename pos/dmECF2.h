#pragma once
// The point-of-sale program's data module: the lists its windows show (the free query of the
// login and the lookup, the sale's items, the sale's customer and payment plan, the sale header,
// the items of the fiscal document) on the program's one connection, the system module's.
// The statements that write a sale are the sale routines' (VendaECF.h).

#include "platform/data/DataSet.h"

#include <QObject>

namespace Ecf {

class TdmECF2 : public QObject {
    Q_OBJECT
public:
    explicit TdmECF2(QObject* parent = nullptr);
    ~TdmECF2() override;

    // Free query: the caller sets its statement (bound values only) before each use.
    DataSet* cdsConsultaPadrao = nullptr;
    // The sale's items: every line of the movement, with its product's description and rate.
    DataSet* cdsENS_ITENSMOVIMENTO = nullptr;
    // The sale's customer with address and city (no row for a customer without address).
    DataSet* cdsVW_CLIFOR = nullptr;
    // The payment plan (NOME is shown).
    DataSet* cdsGER_CONDICAOPAGAMENTO = nullptr;
    // The sale header (read by the payment closing).
    DataSet* cdsENS_MOVIMENTO = nullptr;
    // The emitter (ECF_CONFIGURACAO, its first row), reopened with each sale's defaults.
    DataSet* cdsECF_CONFIGURACAO = nullptr;
    // The items of the sale's fiscal document, one row per line in line order, with the codes
    // of the product (NCMMERCADORIA / CESTMERCADORIA: its code of the type :CODNCM / :CODCEST)
    // and of its group (NCMGRUPO, CESTGRUPO).
    DataSet* cdsItensNF = nullptr;

    void AbreItens(int idMovimento);
    // Adds a line just written to the open items (the others are not read again).
    void AcrescentaItem(int idItem);
    void AbreCliente(int idCliFor);
    void AbrePlano(int codCondicao);
    void AbreMovimento(int idMovimento);
    void AbreItensNF(int idMovimento, int codTipoNcm, int codTipoCest = 0);
    void AbreConfiguracao();
};

extern TdmECF2* dmECF2;

} // namespace Ecf
