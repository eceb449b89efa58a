#pragma once
// The slip lot (CNT_LOTEBOLETA) and what bank collection does with it on the database: the eight
// banks of the lot and their parameter sectors, the counters kept as parameters (drawn under a
// row lock, so two workstations never spend the same number), the upkeep of the lot (status,
// renumbering, emptying, one transaction each), the lot's titles for the remittance writers, the
// remittances written from the database, the return file read and matched into the work table,
// its settlement, and the monthly fees.

#include "finance/cobranca/ArquivoRemessa.h"
#include "finance/cobranca/Retorno.h"
#include "finance/cobranca/TituloLote.h"
#include "platform/core/Currency.h"

#include <QIODevice>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QPair>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace LoteBoleta {

// The banks of the lot, in the order of the window's bank list.
enum Banco { CEF = 0, Brasil = 1, Bradesco = 2, Itau = 3, Unibanco = 4, Santander = 5, Unicred = 6, Sicoob = 7 };
constexpr int QtdBancos = 8;

// "CE", "BB", "BD", "IT", "UN", "ST", "UC", "SI" (empty outside 0..7).
QString Prefixo(int banco);
// The bank's code in CLF_BANCO: the value of its sector's _BANCO parameter (0 when not set).
int CodigoBanco(int banco);
// The first of the eight banks whose _BANCO parameter holds the code, in list order; -1 none.
int BancoDoCodigo(int codBanco);
// The slip settings chooser numbers its banks 1 Caixa, 2 Brasil, 3 Bradesco ... 8 Sicoob/Outros:
// the list position plus one.
inline int BancoDoNumeroEscolhido(int numero) { return numero >= 1 && numero <= QtdBancos ? numero - 1 : -1; }

// Instruction page of a bank: four 40-character lines, one 60-character line, one 40-character line.
enum class PaginaInstrucao { Padrao, Instrucao60, Instrucao40 };
// `painelEntrada`: the entry panel (Brasil and Itaú use the 40-character line there); the
// read-only display under the list shows the four lines for every bank but Bradesco.
PaginaInstrucao PaginaDoBanco(int banco, bool painelEntrada);
// How many of the four instruction lines the bank prints (the rest are cleared on saving).
int LinhasImpressas(int banco);

// Slip statuses: code, popup-menu entry, filter entry, window caption. The first filter entry,
// "Todas as boletas", has no code.
struct StatusLote {
    QString codigo, menu, filtro, legenda;
};
const QList<StatusLote>& Status();

// --- counters --------------------------------------------------------------------------------
// Reads a counter parameter inside the caller's transaction and keeps its row locked until that
// transaction ends: a second workstation drawing the same counter waits, then sees the number
// the first one stored. A missing or empty counter reads as `padrao`. Throws
// std::runtime_error when the stored text is not a whole number.
int64_t TravaContador(const QString& chave, int64_t padrao = 0);
// Stores the counter's next value (in the caller's transaction).
void GravaContador(const QString& chave, int64_t valor);
// Runs `trabalho` in a transaction of its own, again (up to five times) when a workstation
// changed the same counters meanwhile.
void ComContadores(const std::function<void()>& trabalho);

// --- upkeep ----------------------------------------------------------------------------------
// Sets the status on the lot rows of these instalments, in one transaction.
void AlteraStatusLote(const QList<int>& idsConta, const QString& status);
// Gives the instalments the document numbers inicial, inicial + 1 ... written with six digits,
// in the order given, in one transaction.
void RenumeraDuplicatas(const QList<int>& idsConta, int inicial);
// Removes the lot rows of these instalments (never the instalments), in one transaction.
void EsvaziaLote(const QList<int>& idsConta);

// One row of the lot as the entry panel saves it: the instalment gets the bank's code and the
// document type CO_TIPODOC_BOL1, the instruction lines the bank does not print are cleared, and
// the lot row is inserted (novo) or changed, all in one transaction. An instalment already in
// the lot is refused on insert with "Conta já se encontra no lote!".
struct LinhaLote {
    int idConta = 0;
    int banco = -1;
    std::array<QString, 4> instrucao;
    QString instrucao60;
    int tipoBoleta = 0;            // 0: left empty
    std::optional<QString> status; // set only when given
    bool novo = true;
};
void SalvaLinhaLote(const LinhaLote& l);

// The lot rows of every bank due between the dates: the split values per plan of account, by name.
QList<QPair<QString, Currency>> ResumoPlanoConta(const QDate& de, const QDate& ate);

// The lot list's statement: the lot view with the payer's main address and the school data,
// under `condicao` (bound values only) and `ordem` (column names of the list).
QString SqlListaLote(const QString& condicao, const QString& ordem);

// The fine rate of a customer for a bank's slip, per cent: the parameter prefix + "_MULTA"; for
// a technical-assistance business the highest fine of the customer's active contracts when above 0.
Cobranca::Taxa PegaMultaBoleto(int idCliFor, const QString& prefixo);

// Puts the unpaid instalments not yet in the lot into the lot of the bank chosen by its chooser
// number (1 to 8): each gets that bank's code and the document type CO_TIPODOC_BOL1, and a lot row
// with INSTRUCAO2..4 from CO_INSTRUCAO2..4, all in one transaction. Returns how many entered.
int IncluiContasNoLote(const QList<int>& idsConta, int numeroBanco);
// The framework service: asks for the bank in the slip settings chooser (choose mode), puts the
// instalments in and tells the user the outcome. Nothing happens when no bank is chosen.
void IncluiContasLoteBoleta(const QList<int>& idsConta);
// The accounts browser's "Lote &Boleta": each instalment, in the order given, that is unpaid and
// not yet in the lot enters it; with a bank code above 0 the instalment takes that bank and the
// document type CO_TIPODOC_BOL1. The lot row carries BD_MENSAGEM60 for bank code 3; otherwise
// `status` (when given) and the instructions CO_INSTRUCAO1..3 for bank code 4, CO_INSTRUCAO2..4
// for any other. One transaction; returns how many entered.
int IncluiSelecionadasNoLote(const QList<int>& idsConta, int codBanco, const QString& status);
// The bank code of the chooser's number (1 to 8), 0 for none.
int CodigoBancoDoNumeroEscolhido(int numero);
extern const QString MsgContasInclusas;
extern const QString MsgContasNaoInclusas;

// A sale note's open instalments not yet in the lot into it: `escolha` 1 CEF, 2 Brasil,
// 3 Bradesco. With the bank's code set, each gets that code and CO_TIPODOC_BOL1 and is counted;
// its lot row gets BD_MENSAGEM60 as INSTRUCAO60 (Bradesco) or an empty INSTRUCAO1 and
// CO_INSTRUCAO2..4. One transaction; returns how many were counted.
int EnviaParcelasNotaAoLote(int idMovimento, int escolha);
// Asks the bank ("CEF", "Brasil", "Bradesco"), sends and tells the outcome.
void EnviaNotaAoLote(int idMovimento);
extern const QString MsgNotaNaoInclusa;

// --- the lot's titles ------------------------------------------------------------------------
struct CondicaoLote {
    int codBanco = 0;
    // Automatic-debit lot: TIPOBOLETA = tipo; otherwise (tipo > 0) TIPOBOLETA empty or = tipo.
    int tipo = 0;
    bool debitoAutomatico = false;
    bool semNossoNumero = false;   // only rows whose instalment has no our-number yet
    int ordem = 0;                 // 0: CODIGO, DTVENCIMENTO; 1: NOME, DTVENCIMENTO
};
// The lot rows of the condition with their payers' main addresses, in the lot's order.
std::vector<Cobranca::TituloLote> LeTitulos(const CondicaoLote& c);

// --- remittances -----------------------------------------------------------------------------
struct OpcoesRemessa {
    int banco = Bradesco;
    CondicaoLote condicao;
    QString pasta;                   // where the files go (the bank's folder parameter when empty)
    QString ocorrenciaBradesco;      // "01..Remessa" ...
    QString sequenciaBradesco;       // up to two digits
    bool emissaoBradesco = false;
    bool debitoAutomatico = false;   // Brasil: the automatic-debit file instead of the remittance
    QDateTime agora;                 // the workstation's clock (now when invalid)
    // Caixa: 0 writes the CNAB 240 remittance; 1 "Folha Inteira", 2 "Carnê" or 3 XML write the
    // payer and title files instead ("sacados.txt"/"titulos.txt", or "titulos.xml").
    int formularioCaixa = 0;
    bool caixaImprime = false;       // "Título emitido por:" answered "Caixa" (no our-numbers given)
    // Customer-code range of the Caixa and Santander payer and title files (0: no limit).
    int64_t codigoInicial = 0, codigoFinal = 0;
};
struct ResultadoRemessa {
    QStringList arquivos;            // full paths written
    int titulos = 0;
    Currency total;
};
// Reads the lot's titles and the bank's parameters, writes the remittance with the bank's writer,
// stores the our-numbers it gave and advances the counters in one transaction, and only then puts
// the files in place. Any error (a value that does not fit, a folder that cannot be written, the
// database) leaves no file and changes nothing. Throws std::runtime_error with the message.
ResultadoRemessa GeraRemessa(const OpcoesRemessa& o);
// The folder parameter of each bank's files.
QString PastaRemessa(int banco);

// --- returns ---------------------------------------------------------------------------------
// Reads a return file, finds each title's instalment and writes the file's titles into the work
// table (CNT_RETORNO_COBRANCA) as a reading of their own, in one transaction: the reading
// `anterior` of the same window (0: none) goes, and so do readings left from days before; other
// workstations' readings stay. Returns the new reading's key and how many titles. The file is
// read line by line from the device.
struct LeituraRetorno {
    int leitura = 0;
    int titulos = 0;
};
LeituraRetorno ImportaRetorno(Cobranca::LeiauteRetorno leiaute, QIODevice& arquivo, int anterior = 0);
LeituraRetorno ImportaRetorno(Cobranca::LeiauteRetorno leiaute, const QByteArray& conteudo, int anterior = 0);
// Removes a reading from the work table (the window that made it is closing).
void DescartaLeituraRetorno(int leitura);

extern const QString ResBaixado;              // "Baixado"
extern const QString ResBaixadoMenor;         // "Baixado (vlr à menor)"
extern const QString ResPagoMenor;            // "Vlr.Pago à menor"
extern const QString ResBaixadoAnteriormente; // "Baixado Anteriormente"
extern const QString MsgConfigureCobranca;

struct ResultadoTratamento {
    int baixados = 0;
    int recusados = 0;                // rows the database refused (left open, result text given)
};
// "Tratar": settles every matched and paid row of the work table (ids in the grid's order) and
// posts its cash entry, each row in a transaction of its own; an instalment already paid is
// marked "Baixado Anteriormente" and nothing is posted. Throws std::runtime_error with
// MsgConfigureCobranca when the bank's collection cash account or history is missing.
ResultadoTratamento TrataRetorno(Cobranca::LeiauteRetorno leiaute, const QList<int>& idsRetorno);
// The parameter prefix of a return layout ("CX", "BD", "UN", "IT", "BB", "ST", "UC", "SI").
QString PrefixoRetorno(Cobranca::LeiauteRetorno leiaute);

// --- monthly fees ----------------------------------------------------------------------------
struct Mensalidade {
    int idCliFor = 0;
    int codigo = 0;
    int codBanco = 0;
    int diaVencimento = 0;
    Currency valor;
};
// The customers with a fee above 0 and a due day, by name (one customer when idCliFor > 0).
QList<Mensalidade> ListaMensalidades(int idCliFor = 0);
struct OpcoesMensalidade {
    QString mesAno;          // "mm/yy"
    QString instrucao1, instrucao2;
    QDate hoje;              // the workstation's date (DTEMISSAO)
};
// The due date and history of a fee (CT_VENC_BOLETA, CT_HIST_BOLETA).
QDate VencimentoMensalidade(int dia, const QString& mesAno, int ctVencBoleta);
QString HistoricoMensalidade(const QDate& vencimento, const QString& mesAno, int ctVencBoleta, int ctHistBoleta);
// One receivable, its split and (banks other than 1) its lot row per customer, all in one
// transaction. A month already generated for a customer (same document number) is refused with
// the customers named. Returns how many instalments were generated.
int GeraMensalidades(const QList<Mensalidade>& lista, const OpcoesMensalidade& o);

} // namespace LoteBoleta
