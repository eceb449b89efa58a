#pragma once
// The physical stock count ("Balanço"): the lines typed page by page into EST_BALANCO, the
// adjustment that turns the open count into lines of the adjustment movements, the products left
// out of the count, and the balances saved before a data purge and posted back after it.
// Nothing here opens a window: a refusal is thrown as RecusaBalanco with the user's message.

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

class RecusaBalanco : public std::runtime_error {
public:
    explicit RecusaBalanco(const QString& m) : std::runtime_error(m.toStdString()) {}
    QString texto() const { return QString::fromUtf8(what()); }
};

// A line belongs to the open count while its date is this one.
inline const QDate DataBalancoAberto{1999, 1, 1};
// The page of the lines added for products with balance that nobody counted.
constexpr int PaginaNaoLancadas = 9999;

// How the count is kept (parameters ES_TIPOBALANCO, ES_QTE_BALANCO ... read once per window).
struct ConfiguracaoBalanco {
    int tipoBalanco = 1;        // 1 by counter and page, 2 count and check
    int qteBalanco = 0;         // 1, 2, 3 or any other value (see LancaBalanco)
    bool qteAutomatica = false; // ES_BAL_QTE_AUT
    bool balConferente = false; // ES_BAL_CONFERENTE
    bool saldoFiscal = false;   // count type 1, balance type "Saldo": the count goes into NOVOSALDOC
    bool grades = false;        // GE_TRABALHA_GRADE
    static ConfiguracaoBalanco LeParametros();
    // The count column and the extra condition of a page's lines (count type 1 only).
    QString colunaContagem() const;
    QString sufixo() const;
};

// The page may be typed by `digitador`: refuses a page another typist holds ("Usuário X já está
// com esta página.") or one adjusted in the last three days ("Página Finalizada.").
void ConfirmaPaginaBalanco(int pagina, int digitador, int contador, const ConfiguracaoBalanco& c);

struct LancamentoBalanco {
    int pagina = 0;
    int digitador = 0;
    int contador = 0;     // the counter chosen (count type 1)
    int conferente = 0;   // check mode: the checker; 0 entry mode
    int idMercadoria = 0;
    int codGrade = 0;     // 0: the product counted without grade (grade 1)
    double quantidade = 0;
};
// Stores one typed quantity by the rules of ES_QTE_BALANCO (entry mode) or as a check count
// (check mode), in one short transaction that first takes the page: a page another typist wrote
// in meanwhile is refused. Returns the line's key.
int LancaBalanco(const LancamentoBalanco& l, const ConfiguracaoBalanco& c);

// Removes the check of a line (a line only the checker wrote goes); false when it is gone.
bool LimpaConferenciaBalanco(int idBalanco);

// The adjustment of the open count (scope 1) or of one page's lines.
struct PedidoAcertoBalanco {
    int escopo = 2;          // ES_TIPO_ACERTOBAL
    bool reprocManual = false;
    int pagina = 0;
    int contador = 0;        // count type 1: the page's counter
};
struct ResultadoAcertoBalanco {
    int linhas = 0;          // count lines stamped
    int itens = 0;           // adjustment lines written
};
// Posts the counted lines: count type 1, the difference balance − count; count type 2 the count
// of the day (several pages of a product on one day add up). Each line is stamped with the
// adjustment date and the quantity posted, in the same transaction as its movement line, and the
// balances are re-computed afterwards (`progresso` gets each step's text; it may throw to cancel,
// which leaves everything as it was).
ResultadoAcertoBalanco AcertaBalanco(const PedidoAcertoBalanco& p, const ConfiguracaoBalanco& c,
                                     const std::function<void(const QString&)>& progresso = {});

// Products with balance that have no line at all in EST_BALANCO: id, standard code, description,
// grade balance.
struct MercadoriaNaoLancada {
    int id = 0;
    QString codigoPadrao, descricao;
    double saldo = 0;
};
QList<MercadoriaNaoLancada> MercadoriasNaoLancadas();
// Adds them to the open count on page 9999 with count 0, in one transaction.
int ZeraMercadoriasNaoLancadas(int digitador, int codGrade, const ConfiguracaoBalanco& c);

// Puts the counted lines of the batch (product, grade, count) into the label batch, emptied first.
struct LinhaEtiquetaBalanco {
    int idMercadoria = 0;
    int codGrade = 1;
    double quantidade = 0;
};
void EnviaBalancoParaEtiquetas(const QList<LinhaEtiquetaBalanco>& linhas);

// --- balances saved before a data purge ---------------------------------------------------------

// Saves every product's balance (product balance in NOVOSALDOC, grade-summed in NOVOSALDOF) as
// the one saved set, replacing every earlier EST_BALANCO row, in one transaction. `progresso`
// gets "id - description" per product. Returns the number of products saved.
int GravaSaldosNoBalanco(int usuario, const std::function<void(const QString&)>& progresso = {});
// True when a saved set exists (the purge steps that delete data need it).
bool SaldosGravadosNoBalanco();
// Posts the saved set back, once per kind: `grade` the grade-summed balance on movement 9999999,
// else the product balance on 9999998; each product gets the line that brings its balance (as its
// lines stand now) to the saved one. Returns the lines written; RecusaBalanco when there is no
// saved set or this kind was restored already.
int RestauraSaldosBalanco(bool grade, const std::function<void(const QString&)>& progresso = {});

// The product of a code typed or scanned in the count (VE_CODIGO_PREFERIDO: 4 and 7 barcodes of
// the type VE_CODIGO_BARRA, 1, 3, 5 and 6 the system code, 2 the standard code, chosen among
// several with the list of similar codes). `alternativo`: the code label reads "Cód.Alternativo"
// (the standard code; with barcodes preferred, the system code). 0 when a choice among several
// was cancelled; RecusaBalanco with the message when the code is not valid or not found.
struct CodigoResolvidoBalanco {
    int idMercadoria = 0;
    QString codigoPadrao;   // the standard code of the product chosen among several
};
CodigoResolvidoBalanco ResolveCodigoBalanco(const QString& codigo, bool alternativo = false);

// A code of the product id (six digits) followed by the grade name (VE_GRADE_ALFA): the active
// product that has a grade of that name. RecusaBalanco "Código Inválido!" when the first six
// characters are not a number, "Código não encontrado!" when there is no such product and grade.
struct ProdutoGradeBalanco {
    int idMercadoria = 0;
    int codGrade = 0;
};
ProdutoGradeBalanco ResolveCodigoGradeAlfa(const QString& codigo);

// The active product found by the start of its description: 0 when none.
int PrimeiraMercadoriaPorDescricao(const QString& texto);
