#pragma once
// The movement data module: the movement (ENS_MOVIMENTO) with its lines and companion rows, the
// invoice-side header, the stock-adjustment lines, the note lists, the stock card and the
// one-shot queries the shared routines read.
//
// A note is written by one apply of cdsMovimentoSaida: the header and every nested row in one
// transaction. A line posted while its header is already stored applies at once; lines posted
// while the header is being inserted or edited travel with the header's post. A change the
// database refuses is reported and stays pending (only the header's cancel discards it).
//
// Balances are never written here: after a note is stored, the products it touched are brought up
// to date by ReprocessaMercadorias (the balance procedures, each in a short read-committed
// transaction of its own, after the note's transaction has ended).

#include "platform/data/DataSet.h"

#include <QObject>
#include <QSet>
#include <QStringList>

class TdmENS : public QObject {
    Q_OBJECT
public:
    explicit TdmENS(QObject* parent = nullptr);
    ~TdmENS() override;

    // --- the note (header and nested rows, one apply) -------------------------------------
    DataSet* cdsMovimentoSaida;         // ENS_MOVIMENTO; line 8 of its statement is the WHERE line
    DataSet* cdsItensMovimentoSaida;    // ENS_ITENSMOVIMENTO
    DataSet* cdsMercadoriaAvulsa;       // ENS_MERCADORIAAVULSA of the note (each row names its line)
    DataSet* cdsServicoMovimento;       // ENS_SERVICOSOS
    DataSet* cdsServicoAvulso;          // ENS_SERVICOAVULSO of the note (each row names its service line)
    DataSet* cdsMovimentoGradeSaida;    // ENS_MOVIMENTOGRADE
    DataSet* cdsOrdemServico;           // ENS_ORDEMSERVICO
    DataSet* cdsClienteAvulso;          // ENS_CLIENTEAVULSO
    DataSet* cdsVeiculoAvulso;          // ENS_VEICULOAVULSO
    DataSet* cdsOrcamentoEquipamento;   // ENS_ORCAMENTOEQUIPAMENTO
    DataSet* cdsEnderecoEntrega;        // ENS_ENDERECOENTREGA
    DataSet* cdsMovimentoEvento;        // ENS_MOVIMENTO_EVENTO
    DataSet* cdsConsignacao;            // ENS_MOVIMENTO_CONSIGNACAO
    DataSet* cdsMedicao;                // ENS_MOVIMENTO_MEDICAO
    DataSet* cdsSerComissao;            // ENS_SERVICOCOMISSAO
    DataSet* cdsMovimentoLib;           // ENS_MOVIMENTOLIBERACAO
    DataSet* cdsNotaSaida;              // ENS_NOTASAIDA
    DataSet* cdsNotaFiscalSaida;        // ENS_NOTAFISCAL
    DataSet* cdsNotaFiscal_OS;          // ENS_NOTAFISCAL_OS
    DataSet* cdsCupomFiscal;            // ENS_MOVIMENTO_CUPOMFISCAL
    DataSet* cdsContaSaida;             // the note's receivables (VW_CONTAS), read only

    // The movement query as numbered lines; line 8 is the WHERE line callers set.
    static constexpr int LinhaWhere = 8;
    // Reopens cdsMovimentoSaida with a WHERE line (fixed text with ":NAME" markers) and its values.
    void AbreMovimentoSaida(const QString& linhaWhere, const QVariantMap& valores = {});
    void AbreMovimentoSaidaPorId(int id);
    const QString& LinhaWhereMovimentoSaida() const { return m_linhaWhere; }
    // The open-window mark of the header: 99 a sale window holds it, 98 the invoice window, 0 none.
    int qryMovimentoSaidaTag = 0;
    // The movement id the history hands to the note window (minus the id; -999999 after it closed).
    int dspMovimentoSaidaTag = 0;
    // Hand-over markers of the invoice window: the note's direction for the transport window and
    // the printed forms (qryImpMerc: 1 outgoing, 2 incoming) and for the issuing form (qryFone: 0
    // outgoing, 1 incoming).
    int qryImpMercTag = 0;
    int qryFoneTag = 0;
    // The line id a new grade row takes (set by the caller before inserting grade rows).
    int qryMovimentoGradeSaidaTag = 0;
    // The grades a note's grade rows are typed with (lookup "GRADE" of both grade datasets):
    // every grade, or those of one grade type.
    DataSet* cdsGradeNota;
    void ListaGradesNota(int codTipoGrade);

    // A second, independent header (copies and conversions).
    DataSet* cdsMovimentoSaida2;
    void AbreMovimentoSaida2(const QString& linhaWhere, const QVariantMap& valores = {});

    // --- the invoice-side header ------------------------------------------------------------
    DataSet* cdsMovimentoEntrada;
    DataSet* cdsItensMovimentoEntrada;
    DataSet* cdsNotaFiscalEntrada;
    DataSet* cdsMovimentoGradeEntrada;
    DataSet* cdsNotaEntrada;            // ENS_NOTASAIDA (the transport row) of the incoming note
    DataSet* cdsContaEntrada;           // the invoice's payables (VW_CONTAS), read only
    void AbreMovimentoEntrada(const QString& linhaWhere, const QVariantMap& valores = {});

    // --- stock-adjustment lines (applied with their own apply) ------------------------------
    DataSet* cdsAcertoTarpel;   // ENS_ITENSMOVIMENTO of one movement (:ID)

    // --- the invoice emission batch ----------------------------------------------------------
    DataSet* cdsLoteNota;       // ENS_LOTENOTA of one note (each post and delete applied at once)
    void AbreLoteNota(int idMovimento);

    // --- lists -------------------------------------------------------------------------------
    DataSet* cdsBuscaNotaSaida;    // VW_NOTAFISCAL, WHERE set by the callers (empty at first)
    DataSet* cdsBuscaNotaEntrada;
    DataSet* cdsItensVenda;        // a note's lines with product, grade and price columns (:ID)
    DataSet* cdsItensAgrupado;     // a note's lines grouped per product and grade (:ID)
    DataSet* cdsCardex;            // the stock card of a product (:ID), twin of the history window's list
    DataSet* cdsCardexGrade;       // the same by grade
    DataSet* cdsEndClifor;         // one customer's address, credit and cheque data (:ID)
    DataSet* cdsLib;               // ENS_LIBERACAO by ID_LIBERACAO
    DataSet* cdsFat;               // ENS_FATURAMENTO

    // --- one-shot queries --------------------------------------------------------------------
    // Sums over the note's lines outside kits, each line's quantity × price rounded to cents
    // (ties to the even cent) first: goods ("M", "A"), consumption ("S", "V"), unregistered goods
    // ("A"), the item discount below the original price; the weight (kg, each line to 4 places).
    struct SomaItens {
        Currency totalProduto, totalConsumo, totalAvulsa, totalDescontoItem;
        double totalPeso = 0;
    };
    SomaItens qrySomaItens(int idMovimento) const;
    double qryQte(int idMovimento) const;
    bool qTemMovAcerto(int idMovimento) const;
    // What refuses deleting a movement (a sale note, an invoice) or re-opening it (`reabertura`)
    // while one of its instalments is paid and not deleted: the settlement is tied to the cash and
    // must be undone in the accounts register first. Empty when none is paid; otherwise the
    // yes/no question to put (yes: the user wants the accounts register).
    static QString RecusaParcelaQuitada(int idMovimento, bool reabertura);
    // Σ VALORNOTA of the customer's open sale notes other than one movement.
    Currency qryValorAtivo(int idCliFor, int outroMovimento) const;

    // Brings the balances of these products up to date (per product, or the whole stock when
    // there are more than 500), after the note's transaction has ended.
    void ReprocessaMercadorias(const QList<int>& produtos) const;

private:
    DataSet* cria(const QString& sql, const QString& tabela = QString(), const QStringList& chaves = {});
    DataSet* detalhe(DataSet* mestre, const QString& sql, const QString& tabela, const QStringList& chaves);
    void criaDetalhesSaida();
    QString m_linhaWhere;
};

extern TdmENS* dmENS;

// The note kinds of the sale side (GER_TIPONOTA) and the access rows of the note window.
class TdmVND : public QObject {
    Q_OBJECT
public:
    explicit TdmVND(QObject* parent = nullptr);
    ~TdmVND() override;
    DataSet* cdsTipoNotaVenda;    // every kind, filtered "MODULO = 'V'"
    DataSet* cdsTipoNotaVenda2;   // active sale kinds (the quote approval's list)
    DataSet* cdsTeste;            // the kinds register
    DataSet* cdsPerfil;           // USR_ACESSO of formVendaCadastro
};

extern TdmVND* dmVND;

// A new kind gets its key, MODULO (the given letter) and TIPOPS "P" unless "S"; every post turns
// BAIXASALDO, BAIXAGRADE and GERAPARCELA into "S" unless "S" or "N".
void NormalizaTipoNota(DataSet& ds, const QString& modulo);

// A kind whose BAIXASALDO, BAIXAGRADE and GERAPARCELA are all "N" is a quote kind.
bool TipoNotaOrcamento(const QString& baixaSaldo, const QString& baixaGrade, const QString& geraParcela);
