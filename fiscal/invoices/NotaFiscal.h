#pragma once
// The invoice being written on the invoice window, over the datasets of its direction in dmENS:
// outgoing notes to a customer ("C": cdsMovimentoSaida and its nested rows) and incoming notes
// from a supplier ("F": cdsMovimentoEntrada and its nested rows). New (with its number), change,
// save with the conference total, cancel (the drawn number given back), delete (audited), the
// goods rows with their fiscal defaults and checks, the service rows with the ISS sum, the header
// sums and the cost and price update of an incoming note. The window drives it and shows what it
// refuses; every refusal leaves what was typed in place.

#include "fiscal/invoices/RegrasNotaFiscal.h"
#include "stock/AreaTransferenciaMercadorias.h"

#include <QDate>
#include <optional>
#include <QHash>
#include <QString>
#include <QStringList>
#include "platform/core/Currency.h"

#include <functional>

class DataSet;

// The rights of the invoice window's buttons (form "formNotaFiscalCadastro", group "BOTAO", the hint).
inline const QString FormularioNotaFiscal = QStringLiteral("formNotaFiscalCadastro");

class NotaFiscal {
public:
    // "C" outgoing note to a customer, "F" incoming note from a supplier.
    explicit NotaFiscal(const QString& tipoCliFor = QStringLiteral("C"));

    const QString& tipoCliFor() const { return m_tipo; }
    bool entrada() const { return m_tipo == QStringLiteral("F"); }
    // A loan note (the data group reads "Dados do empréstimo").
    bool emprestimo = false;
    // The server date read once when the window opened: every date the note writes.
    QDate dataJanela;
    // The employee who started the note or its change (0 for the support user): stamped on the price snapshot.
    int funcionarioItens = 0;

    DataSet& mov() const;
    DataSet& nota() const;        // ENS_NOTAFISCAL, nested
    DataSet& itens() const;       // ENS_ITENSMOVIMENTO, nested
    DataSet& grade() const;       // ENS_MOVIMENTOGRADE, nested
    DataSet& transporte() const;  // ENS_NOTASAIDA, nested
    DataSet* servicos() const;    // ENS_SERVICOSOS, nested (outgoing notes only)

    int idMovimento() const;
    bool temNota() const;         // a note is shown (or being created)
    bool editando() const;
    bool nova() const { return m_nova; }
    bool fechada() const;
    int numeroSorteado() const { return m_numeroSorteado; }

    // Loads a note (0 or less leaves the datasets empty).
    void Carrega(int idMovimento);
    // New note with its defaults and, for outgoing notes, its number. False when the kind-of-note
    // question was closed without an answer (the inserted rows stay until Cancel).
    bool Novo();
    // Refuses a closed note (message) and returns false.
    bool Alterar();
    // The save steps: dates, CFOP, totals (the conference-total question), item dates, empty
    // values as 0, the relief of outgoing notes, one apply. False with the note still in edit.
    enum class RecusaSalvar { Nenhuma, Datas, Cfop, Total, Banco };
    RecusaSalvar Salvar();
    // After the user confirmed: the changes dropped and a drawn number the shown note does not
    // carry given back (only while nobody drew a later one).
    void Cancelar();
    // "Excluir" after the rights check: an authorised NF-e refused, a paid instalment refused (the
    // user may ask to see the instalments), confirmation, links released, STATUS "E" audited, the
    // number given back, balances brought up to date.
    enum class Exclusao { Feita, Recusada, VerParcelas };
    Exclusao Excluir();
    // The numbers of the service orders the note bills (ENS_NOTAFISCAL_OS), in their order.
    QStringList OrdensServico() const;

    // The party of the note.
    struct Parte {
        int id = 0;
        QString nome, pessoa, uf, creditoIcms;
        int codCategoria = 0;
        double aliqInterna = 0, aliqExterna = 0;
        bool stCompleto = false;
    };
    const Parte& parte() const { return m_parte; }
    void CarregaParte();
    // The company's state: that of the default city CF_CIDADE_PADRAO, "MG" when it has none.
    static QString UfCasa();
    bool dentroEstado() const;
    // CFOP range of the party (header and goods lookups).
    NotaFiscalRegras::FaixaCfop FaixaCFOP() const;
    // An empty header CFOP preset from ES_CFOP_ENT_DENTRO, ES_CFOP_ENT_FORA, ES_CFOP_SAI_DENTRO or ES_CFOP_SAI_FORA.
    void PresetCFOP();
    QString CfopTexto(int codCfop) const;
    QString CfopNota() const;

    // Totals.
    double somaimpostos();                               // the conference total
    NotaFiscalRegras::SomaLinhas TotalizaItens();        // the header from the goods rows, then somaimpostos
    NotaFiscalRegras::SomaLinhas SomaICMSItens() const;  // the two ICMS sums only
    double conferencia() const { return m_conferencia; }
    // "Qt.total: 12,00   VB: 345,67"
    QString MostraValorBruto() const;

    // A goods row as the editor holds it (the row itself is the current row of itens(), in insert or edit).
    struct EditorItem {
        QString codigo;            // the editor's code box
        QString cfopTexto;         // what the row's CFOP lookup shows
        QString cstTexto;          // what the row's CST lookup shows
        double quantidadeAnterior = 0;
        QString ncm, cest;
        std::optional<double> markup;
    };
    enum class RecusaItem { Nenhuma, Cfop, Classificacao, Estoque, Localizacao, Incompleto };
    // Checks and stores the current goods row (Algorithm of the row editor): the header is stored
    // with it, the price snapshot written, the header sums recomputed. Shows its refusal.
    RecusaItem GravaItem(const EditorItem& e);
    void ExcluiItem(int idItem);
    // The CFOP/ICMS box of the partial change: the current goods row (in edit) posted, the note's
    // sums recomputed and the note stored at once, then put back in edit. False when refused.
    bool GravaCfopIcmsItem();
    // Defaults of a row: product chosen (outgoing: price, IPI, cost, aliquot); CFOP and aliquot
    // (entering the quantity); CST (entering the CST box); CFOP and aliquot from a chosen CST;
    // ICMS base; IPI; ST.
    void ProdutoEscolhido(int idMercadoria, bool produtoMudou);
    void DefaultsCfopAliquota(int& stPadrao);
    void DefaultCST();
    void CfopAliquotaDoCst(const QString& cstAoEntrar);
    void BaseIcms();
    void IpiDoPercentual();
    void PercentualDoIpi();
    void CalculaBaseSt();
    void CalculaValorSt();
    double aliquotaDe(int codAliquota) const;
    // The freight goods row ("Informar Dados Frete"): one row of product EM_MERC_PADRAO_FRETE
    // appended to the saved note. Shows its refusal (no value, no base, no CFOP) and returns false.
    bool GravaFrete(const QString& cst, int codAliquota, int codCfop, Currency base, Currency valor);

    // Services (outgoing notes): the current row of servicos() stored, and the ISS sum.
    bool GravaServico();
    void SomaISS();

    // Closing ("Encerrar Nota", after its rights check): the question, the placeholder number, a
    // note already closed, a note without value and, with ES_VERIFICAR_NOTA_FI, a total that is
    // not the conference total are refused with their message; then the closing date (the window
    // date) and the closing employee are stored. False when the note stays open.
    bool Encerra(int funcionario, const std::function<bool()>& direito);
    // The two halves of Encerra: the checks and questions, asked before anything is written, and
    // the closing stamp (false when the database refused it).
    bool PodeEncerrar(const std::function<bool()>& direito);
    bool GravaEncerramento(int funcionario);
    // The note's goods in the label batch (EST_ETIQUETAMERCADORIA): `sinal` +1 adds the whole part
    // of each goods row's quantity (of each of its grade rows with GE_TRABALHA_GRADE), -1 takes it
    // out again; a batch row that falls to 0 or less is deleted, and taking out never creates one.
    void LoteEtiquetas(int sinal) const;
    // --- capture of sale documents (sale notes, orders, quotes, service orders) ---
    struct DocumentoCaptura {
        int id = 0;
        QString numero, nome;
        QDate data;   // closing date, or issue date while open
        double valor = 0;
        bool fechado = false;
    };
    // The sale document of that number (`tipoO` "N" orders and sale notes, "S" quotes, empty any).
    static std::optional<DocumentoCaptura> BuscaDocumentoCaptura(const QString& numero, const QString& tipoO);
    // The number of another invoice (not deleted) the document was captured into; empty when none.
    QString FaturadaEm(int idDocumento) const;
    // The selection line: number (10), name (`larguraNome`), date, value "#0.00" (12).
    static QString LinhaCaptura(const DocumentoCaptura& d, int larguraNome);
    // The selection as its two lists: the lines and, at the same positions, the documents' keys.
    static std::pair<QString, QString> TextosSelecao(const QList<DocumentoCaptura>& selecao, int larguraNome);
    // Where the document of that number stands in the selection (blanks ignored); -1 when absent.
    static int PosicaoNaSelecao(const QList<DocumentoCaptura>& selecao, const QString& numero);
    // The goods of the documents summed per product written as goods rows of this outgoing note
    // (prices, CST or CSOSN, CFOP and substitution tax by the regime), the registered services
    // copied, the documents linked and their discounts summed; the caller stores the note.
    // `refaturar`: documents the user agreed to invoice again.
    // `comServicos` false: the services go to a separate note (CapturaServicos).
    void CapturaMercadorias(const QList<int>& documentos, const QList<int>& refaturar, bool comServicos = true);
    // The registered services of the documents copied as service rows of this outgoing note (the
    // rate rounded to a whole number, ES_ISS_PADRAO below 1) and the ISS summed. `separada`: this
    // is the separate services note, which is also linked to the documents.
    void CapturaServicos(const QList<int>& documentos, bool separada);
    // The note linked to the documents it invoices (ENS_NOTAFISCAL_OS), each once.
    void LigaDocumentos(const QList<int>& documentos);
    // Documents captured into this change: checked again, under a lock, when the note is stored
    // (another workstation may have invoiced them meanwhile), except those in `refaturar`.
    void RegistraCaptura(const QList<int>& documentos, const QList<int>& refaturar);
    // The complement of a goods row's description (outgoing notes, at most one per row; empty
    // when none), and its writing: with the note when it is being changed, at once otherwise.
    QString Complemento(int idItem) const;
    void GravaComplemento(int idItem, const QString& texto);
    // The discount of one goods row: a percentage of its quantity times its unit value, in cents.
    static double DescontoDoPercentual(double quantidade, double valorUnitario, double percentual);
    // The discount (and gross price) written into the row; the totals follow when it changed.
    // False when the row is not found.
    bool GravaDescontoItem(int idItem, double desconto, double precoBruto);
    // A product's sale price (and its markup when above 0) changed from the goods list.
    static void RemarcaPreco(int idMercadoria, double precoVenda, double markup);
    // --- goods clipboard between notes ---
    // The note whose goods rows were copied last (kept while the program runs; 0 none).
    static int& MovimentoCopiado();
    // Rows of the copied note (0 when none or it has none).
    static int ItensCopiados();
    // The copied note's goods rows appended to this note (fiscal values, discounts and simulated
    // prices as they are; this note's issue date and CFOP); the caller stores the note.
    void ColaItens();
    // A goods row whose quantity is above its product's stock (less the grade stock with
    // ES_BASE_SLD_GRADE); incoming notes never are short.
    bool TemItemSemSaldo() const;
    // The note's kind moves grade stock (BAIXAGRADE "S").
    bool baixaGrade() const { return tipoMovimentaSaldo("BAIXAGRADE"); }
    // The goods of the main window's clipboard written as rows of this incoming note being edited
    // (quantity and unit value as they are, the note's entry date and CFOP, aliquot key 2 and the
    // CST 060 of goods already taxed, its CSOSN under the Simples Nacional); the header sums
    // follow and the note's total becomes its goods total. The caller stores the note and then
    // empties the clipboard. Returns the rows written.
    int CapturaAreaTransferencia(const QList<AreaTransferenciaMercadorias::Linha>& linhas);
    // The used-goods conversion of a stored outgoing note whose goods are short of stock (as
    // TemItemSemSaldo): each short row's product is replaced by its used counterpart (the
    // standard code followed by "U"; created from the sold product when missing, in the used-goods
    // group, at 60 % of its sale price and 50 % of its cost), the sold product kept as the row's
    // original. One transaction; then the clipboard holds the used goods (quantity and half the
    // unit value) for the incoming note that brings them into stock. Returns a refusal (a
    // setting missing, a product without standard code) with nothing written, or empty.
    QString ConverteUsadas();
    // With EC_ATUALIZA_CHART, every product of the note goes to the outside front ends.
    void AtualizaSaldoECF() const;
    // "Cancelar NF" on an open note: a note of any other kind becomes a cancelled fiscal note
    // (ES_NF_CANCELADA), a cancelled one gets back the kind it had (3 when that is not known).
    // The questions give the new kind (0: nothing to do); GravaTipoNF stores it.
    int PerguntaCancelamentoNF() const;
    bool GravaTipoNF(int novo);
    // The two halves of Ativa: the refusals and the question, then the writing (`custoDesligado`
    // tells that the cost update of an old incoming note was switched off: AvisaCustoDesligado).
    bool PodeAtivar(bool* abrirContas);
    bool GravaAtivacao(int funcionario, bool* custoDesligado);
    void AvisaCustoDesligado() const;
    // The partial change: a few fields of a note, closed or not, changed without re-opening it.
    bool parcial = false;
    int tipoAntesParcial = 0;
    // The last Save discarded the note's instalments (its total or payment condition changed).
    bool parcelasDescartadas = false;
    // Re-opening ("Ativar", after its rights check and the Sintegra guard): a paid instalment
    // refuses (true from `abrirContas` when the user wants the accounts register), the question,
    // the audit entry, the closing date cleared and, for an incoming note older than
    // ES_DIAS_CALC_CUSTO days whose costs were to be updated, the cost update switched off for
    // good. False when the note stays closed.
    bool Ativa(int funcionario, bool* abrirContas = nullptr);
    // The Sintegra guard of closed-note changes: a note already in a Sintegra file (with
    // EC_GRAVA_DTSINTEGRA) is changed only when the user confirms and has the right `direito`.
    bool VerificaSintegra(const std::function<bool()>& direito) const;
    // The note's instalments (not deleted), in order of due date.
    struct Parcela {
        int idConta = 0;
        double valor = 0;
    };
    QList<Parcela> Parcelas() const;
    // Every instalment of the note deleted through the deletion audit.
    void ExcluiParcelas();
    // The instalments brought to the note's total (each by the same factor, the last one takes
    // what rounding leaves). False when they already matched.
    bool AjustaValorParcelas();
    // The audit entry of a closing or re-opening with grades ("NOTA FISCAL ENCERRADA Nº:" ...).
    void AuditaEncerramento(const QString& acao, int funcionario) const;

    // The cost and price update of an incoming note (closing, or the simulation of the goods grid).
    // `progresso` receives one line per goods row.
    void AtualizaCustosMercadorias(bool simulacao, const std::function<void(const QString&)>& progresso = {});

private:
    bool DescartaParcelas() const;
    void precoSnapshot(int idMercadoria, double valor, double quantidade);
    void gravaCabecalho();
    bool tipoMovimentaSaldo(const char* coluna) const;

    QString m_tipo;
    bool m_nova = false;
    int m_numeroSorteado = 0;
    QString m_contador = QStringLiteral("CODNOTAFISCAL");
    double m_conferencia = 0;
    std::optional<double> m_totalLembrado;
    // Documents captured in this change, checked again when the note is stored (another
    // workstation may have captured them meanwhile), and those the user agreed to invoice again.
    QList<int> m_capturados, m_refaturar;
    int m_condicaoLembrada = 0;
    Parte m_parte;
    mutable QHash<int, double> m_aliquotas;
};
