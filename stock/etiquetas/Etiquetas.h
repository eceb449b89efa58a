#pragma once
// Price and barcode labels of goods. The batch (EST_ETIQUETAMERCADORIA) is one table shared by
// every workstation: the label window, the product register, incoming notes and the stock count
// add to it; printing turns it into print rows (one per label, prices per payment condition) that
// a sheet design, a dot-matrix layout or a label-printer layout writes; the labels printed are then
// taken off the batch.
//
// The rules here never open a dialog: questions are asked by the window before it calls them, and
// a refusal is thrown as RecusaEtiqueta with the message to show.

#include "platform/core/Currency.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace Etiquetas {

class RecusaEtiqueta : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit RecusaEtiqueta(const QString& m) : std::runtime_error(m.toStdString()) {}
};

// --- the batch ----------------------------------------------------------------------------------

struct ItemLote {
    int id = 0;
    int grade = 1;
    int quantidade = 0;
    QString descricao;
    QString nomeGrade;
    QString referencia1;    // "00012", or "00012-003" with grades
    QString referencia2;    // reference with the grade name
    QString fabricante;     // the product's standard code
};

// Adds `quantidade` labels of the product and grade (grade 1 when none): one row per pair, the
// quantity added to what another workstation may be adding at the same moment. A quantity of 0
// creates the row with 0 (an existing row is left as it is).
void Adiciona(int idMercadoria, int grade, int quantidade);
// The batch in its order (product, grade), with the references as the grid shows them.
std::vector<ItemLote> LeLote();
void Exclui(int idMercadoria, int grade);
void Esvazia();

// Labels printed of one batch row.
struct Impressas {
    int id = 0;
    int grade = 1;
    int quantidade = 0;
};
// Takes the printed labels off the batch in one transaction: each row loses what was printed of
// it (never more than it holds, so labels added meanwhile stay) and goes when none is left.
void Elimina(const std::vector<Impressas>& impressas);

// Goods of an invoice put into (sinal +1) or taken out of (sinal -1) the batch, in one transaction:
// the whole part of each quantity. With grades a row is the pair (product, grade); without them a
// product has one row whatever its grade, and a new one gets grade 1. A row that ends at 0 or less
// goes; taking out never creates a row.
struct ItemNota {
    int id = 0;
    int grade = 1;
    double quantidade = 0;
};
void LancaNota(const std::vector<ItemNota>& itens, int sinal, bool porGrade);

// --- settings of a print run ----------------------------------------------------------------------

struct Configuracao {
    QString porta;                  // EM_PORTA_ETIQMERC; empty = sheets
    int termica = 0;                // EM_IMP_TERMICA
    int matricial = 0;              // EM_MOD_MATRIC_ETIQ
    int tamanho = 0;                // EM_TAMANHO_ETIQMERC
    int linhas = 0;                 // EM_LINHAS_ETIQMERC
    int colunasFolha = 0;           // EM_COLUNAS_ETIQMERC
    int colunasPorta = 0;           // EM_COLUNA_ETIQMERC
    int barra = 0;                  // EM_BARRA_ETIQMERC (item of the symbology list, from 1)
    int espaco = 0;                 // EM_ESPACO_ETIQMERC
    bool removerBarra = false;
    double margemEsquerda = 0, margemDireita = 0, margemSuperior = 0, margemInferior = 0;
    int condicao1 = 0, condicao2 = 0;
    QString descPreco1, descPreco2;
    int valorEtiqueta = 0;          // 2 = instalment value
    bool promocional = false;
    int tipoPrecoPromocional = 0;
    Currency minimoPrazo;
    bool codificaCusto = false;
    QString chaveCusto;
    bool codFabricante = false;
    int tipoCod38x20 = 0;
    int codigoRef2 = 0;
    int tipoCodOriginal = 0;
    bool trabalhaGrade = false;
    QString mascaraGrade;
    bool gradeAlfa = false;
    QString mascaraCodigo;
    int tipoPadrao = 0;             // ES_COD_PADRAO
    QString dimensao, espacoTermica; // EM_DIMENSAO_TERM, EM_ESPACO_TERM (as stored)
    int esquerda = 0, topo = 0;     // EM_ESQUERDA_TERM, EM_TOPO_TERM
    int temperaturaArgox = 0;
    QString condicaoTerm, especieTerm, descricaoTerm;
    bool perguntar = false;
    int precoDesc = 0;
    QString linha1;
    int codBarra1 = 0;
    int codigoPreferido = 0;
    QString alturaBixolon;
    QString nomeEmpresa;
    bool consignada = false;        // the line of activity holds "CONSIGNADA"
    bool rastroSql = false;         // the main window's SQL trace is shown: raw jobs go to C:\REL.TXT

    // Every key above in one read (the window adds the company name and the trace flag).
    static Configuracao le();
    bool folha() const { return porta.trimmed().isEmpty(); }
};

// --- print rows -----------------------------------------------------------------------------------

struct LinhaEtiqueta {
    bool branca = true;             // a position left unprinted (no description)
    int id = 0;
    int grade = 1;
    QString referencia1, referencia2, descricao, preco1, preco2, custo, fabricante, aplicacao, co1, co2, local,
        nomeGrade;
    Currency pv1, pv2, pv1Total, pv2Total, precoVenda, precoCusto;
    int quantidade = 0;
    QString barra;                  // the product's code of type 1
    QString codigoRef2;             // the product's code of type EM_CODIGO_REF2
    QStringList codigosPorTipo[9];  // codes of types 1..8 (index = type), for the layouts that read them
    Currency primeiroPreco;         // the price whose price type comes first by name
    QString dataRemarcacao;         // DTREMARCACAOCUSTO as "dd/mm/yyyy"
};

// The print rows for the batch: `brancas` blank positions first, then one row per label (one per
// batch row for the layouts that print the quantity themselves), prices per payment condition.
std::vector<LinhaEtiqueta> MontaLinhas(const Configuracao& c, const std::vector<ItemLote>& lote, int brancas);
// Blank positions before the first label for the start line and column chosen.
int PosicoesEmBranco(const Configuracao& c, int linha, int coluna);
// What each print row takes off the batch when the printed labels are eliminated.
std::vector<Impressas> ImpressasDe(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas);

// --- helpers shared by the layouts ----------------------------------------------------------------

// The cost as a letter code: "#0.00" with each digit d replaced by the d-th letter of the key
// ("0" by the 10th) and the decimal separator by ".".
QString CodificaCusto(Currency valor, const QString& chave);
// Splits a description (without accents) into two lines at the last blank within `largura` + 1
// characters; the first keeps its blank.
struct Descricao {
    QString primeira, segunda;
};
Descricao DivideDescricao(const QString& texto, int largura);
// Description in upper case without accents, broken at the last blank within the first
// `largura` + 1 characters; the second line is the next `largura` characters.
Descricao QuebraDescricao(const QString& texto, int largura);
// "#0.00" in the Brazilian convention.
QString Fmt(Currency v);
// The grade code: the reference without the separator of the grade mask, keeping the three
// characters after it.
QString CodigoGrade(const QString& referencia2, const QString& mascaraGrade);
// A valid EAN-13 or EAN-8 (all digits, check digit right).
bool Ean13Valido(const QString& codigo);
bool Ean8Valido(const QString& codigo);

} // namespace Etiquetas
