#pragma once
// The purchasing data module: one purchase order at a time with its items, loose-product
// descriptions and grade rows (ordered and received), the order list of the search window, the
// order's forecast payables and the carriers register that every fiscal document's transport
// group reads (cdsTransportadora, qLocTransp).
//
// An order is written by one apply of cdsPedido: the header and every nested row in one
// transaction. A nested row posted while the header is stored applies at once; rows posted while
// the header is being inserted or edited travel with the header's post. When the database refuses
// the order's apply, its pending changes are discarded (the stored order shows again) and the
// refusal is translated and shown. The carriers apply after every post and delete.

#include "platform/core/Currency.h"
#include "platform/data/DataSet.h"

#include <QObject>

class TdmENT : public QObject {
    Q_OBJECT
public:
    explicit TdmENT(QObject* parent = nullptr);
    ~TdmENT() override;

    // --- the order nest (one apply) -----------------------------------------------------------
    DataSet* cdsPedido;               // ENT_PEDIDO (:ID)
    DataSet* cdsItensPedido;          // ENT_ITENSPEDIDO of the order
    DataSet* cdsMercadoriaAvulsa;     // ENT_ITENSPEDIDOAVULSO of the order's items (by CODITENSPEDIDO)
    DataSet* cdsItensGrade;           // ENT_PEDIDOGRADE of the order, lookup GRADE
    DataSet* cdsItensGradeAtendida;   // ENT_PEDIDOGRADEATENDIDA of the order, lookups GRADEPEDIDA, GRADE
    DataSet* cdsPedido2;              // the same order with ABRIU and AUTORIZOU (nicknames), read only
    DataSet* cdsGrade;                // EST_GRADE, the lookups' list

    // Opens the order (and its nested rows) and its read-only twin.
    void AbrePedido(int codPedido);
    // The key drawn by the last new order's post (the windows find the order in the list by it).
    int NovoCodPedido = 0;
    // The item key new grade rows take when they are posted without one (the grade grids of one
    // item set it before opening).
    int CodItemGrade = 0;

    // --- lists and lookups ------------------------------------------------------------------
    DataSet* cdsItens;                // the item list of the windows (:ID)
    DataSet* qryItensGrade2;          // one row per item and ordered grade (:ID), read only
    DataSet* cdsBuscaPedido;          // VW_PEDIDOBUSCA, WHERE line set by the search window
    DataSet* cdsConta;                // the order's forecast payables (:DOC), deleted ones left out
    DataSet* cdsContaRC;              // a second copy
    DataSet* cdsTransportadora;       // ENT_TRANSPORTADORA by NOME
    DataSet* qLocTransp;              // one carrier (:ID) with CIDADE, BAIRRO and ESTADO, read only
    DataSet* cdsItensTemp;            // in-memory item-and-grade rows ("Temp.xml") of the order window

    void AbreItens(int codPedido);
    void AbreContas(int codPedido);
    // Reopens the order list with a filter built by the search window: fixed text with ":NAME"
    // markers and their values.
    void AbreBuscaPedido(const QString& filtro, const QVariantMap& valores = {});
    void AbreLocTransp(int codTransportadora);

    // "IDPE:" + the order key with six digits: the DOCORIGINAL of the order's forecast payables.
    static QString DocumentoPrevisao(int codPedido);

    // The order total rule: freight + Σ items (quantity × (price − unit discount) plus IPI, each
    // cast to cents by the database) + expenses − discount. An order without items sums to 0.
    static Currency SomaItens(int codPedido);
    static Currency TotalPedido(int codPedido, Currency frete, Currency despesa, Currency desconto);
    // Recomputes TOTAL of the order in cdsPedido (which must be in edit or insert).
    void RecalculaTotal();
};

extern TdmENT* dmENT;

// The status texts of an order (SITUACAO 0, 1, 2, 4).
QString TextoSituacaoPedido(int situacao);
