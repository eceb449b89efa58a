#pragma once
// The sale note being written on the note window, over dmENS->cdsMovimentoSaida and its lines:
// new note, change, goods lines (price, stock and credit checks), totals and discount, save
// with its audit, deletion and the cancel of header changes. The window drives it: a refused step
// returns false (or its Recusa) and leaves its message in recusa() for the window to show, with
// what was typed still in place; the questions a step needs are asked through `perguntas`.

#include "platform/core/Currency.h"
#include "sales/RecusaVenda.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class DataSet;

// What the note window's mode is: sale notes, quotes or fiscal coupons.
enum class ModoNota { Venda = 1, Orcamento = 2, Cupom = 5 };

// The rights of the note window's buttons (form "formVendaCadastro", group "BOTAO", the hint).
inline const QString FormularioVenda = QStringLiteral("formVendaCadastro");

class NotaVenda {
public:
    explicit NotaVenda(ModoNota modo = ModoNota::Venda, PerguntasVenda perguntas = PerguntasDaJanela());

    ModoNota modo() const { return m_modo; }
    bool modoVenda() const { return m_modo == ModoNota::Venda; }
    DataSet& cabecalho() const;
    DataSet& itens() const;
    // The service order of a service note (its status and services' totals).
    DataSet& ordemServico() const;
    int idMovimento() const;
    // The note on screen is not empty, not closed and not deleted.
    bool aberta() const;
    bool excluida() const;
    bool nova() const { return m_nova; }
    // A service note: a line of activity that renders services and the note's kind a service kind
    // (TIPOPS "S"); false while no note is loaded.
    bool prestacaoServico() const;

    // How the steps ask the user; the refusal of the last step refused.
    PerguntasVenda perguntas;
    const RecusaVenda& recusa() const { return m_recusa; }

    // The employee who acted (rights check), recorded by the audit.
    int funcionarioAuditoria = 0;
    int IdVendedorPadrao = 0;
    QString MotivoBloqueio;

    // Loads a note (its id), or leaves the dataset empty for 0.
    void Carrega(int idMovimento);
    // Starts a new note in the header dataset with its defaults.
    void Novo();
    // Opens the note for change; refuses a closed note and returns false.
    bool Alterar();

    // The kind chosen (leaving the kind box): "Escolha o Tipo de Lançamento!" without one; draws
    // the note's number (quotes, or sale notes with VE_NUM_NOTA 2) when it has none; other sale
    // notes without a number draw theirs when saved.
    // For a consignment kind (consignment business) the note takes the consignment plan
    // (VE_PLANO_CONSIG) while in edit.
    bool DefineTipoNota(int codTipoNota);
    // Checks run on leaving the kind box with `codTipoNota` chosen, `anterior` the kind held when
    // the box was entered (0 none). Consignment business: leaving the consignment kind (with the
    // extra discount VE_DESC_ADIC) zeroes the extra discount, and the note discount too when the
    // kind changed to one without automatic discount; the consignment kind is refused for a
    // customer of the cash-only category VE_CAT_AVISTA (message, the previous kind put back).
    // No kind: "Escolha o Tipo de Lançamento!". False when refused.
    bool VerificaTipoNota(int codTipoNota, int anterior);
    // With VE_TESTA_NUMERO: the number the note holds belongs to another sale note that is not
    // deleted: "Número "<n>" repetido!" (information) and the number is emptied (a note saved without
    // one draws its own). False when refused.
    bool TestaNumero();

    // A goods line as typed on the entry panel.
    struct Linha {
        int idItem = 0;              // 0 for a new line
        int idMercadoria = 0;
        int codGrade = 0;
        double quantidade = 1;
        Currency valor;              // unit price
        int idVendedor = 0;
        int idSolicitante = 0;
        bool exigeSolicitante = false;   // the requester box is in use (service notes)
        bool consumo = false;            // a consumption-material line (TIPO "S", or "V" unregistered)
        // Unregistered goods: no product; description, cost centre and account on the line's own row.
        bool avulsa = false;
        QString descricaoAvulsa;
        int codCentroCusto = 0;
        int codPlanoConta = 0;
        std::optional<Currency> custoAvulsa;   // its cost price as typed (none when not given)
        // Goods sold by measure (VE_LARGURA_COMPRIMEN): width, length and piece count, written as
        // they stand (null when not given).
        QVariant largura, comprimento, qtPecas;
        // The line's figures when its change began (0 for a new line).
        int idMercadoriaAnterior = 0;
        double quantidadeAnterior = 0;
        Currency valorItemAnterior;
    };
    enum class Recusa { Nenhuma, Valor, Limite, Estoque, Incompleta };
    // Checks and writes a goods line; the header is stored with it and its totals follow.
    // Returns its refusal (the line is not written; the message in recusa()).
    Recusa GravaItem(Linha linha);
    // The key of the line the last GravaItem wrote.
    int itemGravado() const { return m_itemGravado; }
    // The unit price of a product on this note: its cost price for a cost-price kind or a
    // consumption line, else its sale price for the note's payment condition.
    Currency PrecoMercadoria(int idMercadoria, bool consumo = false) const;
    // The session's date (the server's when the note was opened): the date of new notes and lines.
    QDate DataSessao;
    // Brings the header's totals in line with the lines and stores it.
    void RecalculaTotais() { atualizaTotais(); }
    // Deletes a line (after the window's confirmation) and brings the totals up to date.
    void ExcluiItem(int idItem);

    // The discount boxes: leaving the percentage gives the value (in cents, ties to the even cent);
    // leaving the value gives the percentage (4 decimals).
    void DescontoPercentualDigitado(double percentual);
    void DescontoValorDigitado(Currency valor);
    Currency mercAvulsa() const { return m_mercAvulsa; }

    // "Salvar": checks (customer required), totals, instalments that no longer match the note
    // deleted, header stored, audit. False with the note still in edit when refused.
    bool Salvar();
    // A sale note that needs a registered customer (VE_NV_CLIOBRIGATORIO, or VE_OS_CLIOBRIGATORIO
    // for a service note) and has none.
    bool FaltaCliente() const;
    // "Excluir" after the rights check: paid instalment refused, grouped origins confirmed,
    // confirmation; STATUS "E" with its audit, origins active again, balances re-computed.
    bool Excluir();
    // "Cancelar" after the user confirmed: the header's changes dropped and a drawn number
    // that the note does not keep given back.
    void CancelaCabecalho();

    // The companion rows the note needs now: the walk-in customer's while the customer is a
    // walk-in one, the service order's only for a service note.
    void acertaCompanheiras();

    // The note's number as an integer (characters 3 to 8 of an "NV" number).
    static int NumeroInteiro(const QString& numero);

private:
    struct TipoNota {
        int codigo = -1;
        bool orcamento = false;    // moves no stock and makes no instalments
        bool precoCusto = false;   // priced at cost
        bool servico = false;      // TIPOPS "S"
    };
    // The flags of the note's kind, read once per kind.
    const TipoNota& tipoNota() const;
    void escreveItem(const Linha& l);
    void guardaCabecalho();
    void vinculaVeiculo();
    void recarregaAposFalha();
    void retrato();
    void gravaAuditoria();
    void atualizaTotais();
    bool ehOrcamentoTipo() const;
    void excluiParcelasSeMudou();
    // Draws the note's number when it has none: quotes from CODORCAMENTO, the separate kind
    // (VE_TIPOLAN_NUMDIF) "NV" + CODNOTASEPARADA, other notes CODNOTAVENDA; six digits.
    void numera(int codTipoNota);

    bool recusada(const QString& mensagem, bool aviso = true);
    ModoNota m_modo;
    RecusaVenda m_recusa;
    mutable TipoNota m_tipo;
    bool m_nova = false;
    Currency m_mercAvulsa;
    Currency m_valorNotaAnterior;
    int m_condicaoAnterior = 0;
    int m_idCliForParcelas = 0;
    QString m_clienteCadastradoAnterior;
    int m_numeroSorteado = 0;
    int m_itemGravado = 0;
    QString m_contadorNumero;
    QVariantMap m_retrato;    // the header when the change began (empty for a new note)
    // A service note's service order, walk-in vehicle and equipment when the change began.
    QList<QPair<DataSet*, QVariantMap>> m_retratosServico;
    bool m_retratoInclusao = false;
};

// The seller of one line of a note, written at once (the window asks the right "Alterar vendedor no
// ítem" first).
void AlteraVendedorItem(int idItem, int idVendedor);
// The grade of one line of a note, written at once with its product's balances (the window asks the
// right "Alterar grade do ítem" first).
void AlteraGradeItem(int idItem, int codGrade);
