#pragma once
// Collection statements: the statement lot (CNT_EXTRATOCOB, one row per receivable put in it),
// its upkeep (each operation one transaction), the amounts due with interest and fine, and the
// statement itself as 40-column text for a printer port and as a print command for the receipt
// printer of the command monitor.

#include "finance/BaixaContas.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ExtratoCobranca {

using Progresso = std::function<void(const QString& linha)>;

// --- the lot ---------------------------------------------------------------------------------

// One row of the lot list: a customer and one combination of the statement columns of its
// accounts.
struct LinhaLote {
    int codCF = 0;
    int idCliFor = 0;
    QString nome;
    Currency saldoDevedor;
    QString classificacao;
    QDate ultimoPagamento;
    QDate ignorarCobranca;       // the customer's current date
    QString imprimir;
    QDate impressao;
    QDate dataJuros;
    bool spc = false;            // an open credit-bureau inclusion
};
QList<LinhaLote> Lote();

// One account of a customer in the lot.
struct ContaLote {
    int idConta = 0;
    QString duplicata, docOriginal, comprador, tipoDocumento, localCobranca, tipo;
    QDate vencimento, pagamento, dataJuros;
    Currency valor, valorPago, totalLiquido;
    int idContaParcial = 0;
    int codTipoDocumento = 0;
    QString imprimir;
};
// The customer's accounts in the lot, by due date.
QList<ContaLote> ContasDoCliente(int idCliFor);

// Unpaid receivables due in the range (both days included) enter the lot, those already in it
// excepted, each with IMPRIMIR "S", the customer's last payment and its ignore-collection date.
// Customers whose ignore date is today or later are left out unless `idCliFor` names one
// customer ("Adicionar"). One transaction; returns how many accounts entered.
int Preenche(const QDate& de, const QDate& ate, int idCliFor = 0, const Progresso& progresso = {});
// Empties the lot (one transaction).
void Esvazia(const Progresso& progresso = {});
// Removes the paid accounts; returns how many left.
int RemovePagas();
// Removes these accounts from the lot.
void RemoveContas(const QList<int>& idsConta);
// "S" becomes "N" and anything else "S", per account.
void AlternaImpressao(const QList<int>& idsConta);
// The interest date of these accounts: a day before the server date is stored empty.
void DefineDataJuros(const QList<int>& idsConta, const QDate& data);
// The customer's collection message and ignore-collection date.
void GravaMensagem(int idCliFor, const QString& lembrete, const QDate& ignorarAte);
// The customer's classification (0: none).
void GravaClassificacao(int idCliFor, int codClassificacao);

// Credit-bureau inclusion by the statement window: refused with "Cliente já está no SPC!" when
// the customer has an open inclusion, and with "Senha inválida!" without a real employee.
void IncluiSPC(int idCliFor, int idFuncionario);

// --- amounts ---------------------------------------------------------------------------------

struct Devido {
    Currency aPagar;
    int atraso = 0;              // days late as printed (0: the column stays blank)
};
// The interest date of an account: its own when later than `hoje`, else `inicio`.
QDate DataJuros(const QDate& dataJurosConta, const QDate& hoje, const QDate& inicio);
// The amount due of an account on the interest date, with the rates of `t` (t.data unused).
Devido CalculaDevido(const ContaLote& c, const QDate& dataJuros, const TaxasEncargo& t, int tipoNotaCredito);

// --- the statement ---------------------------------------------------------------------------

struct Telefone {
    QString ddd, numero, nome;
    bool principal = false;
};
struct Empresa {
    QString nome, endereco, cidade, telefone;
};
struct Extrato {
    Empresa empresa;
    QDate inicio;                // the day the program started
    QDate hoje;                  // server date
    QTime hora;                  // server time
    int codCF = 0;
    QString nome, endereco, numero, complemento, bairro, cidade, uf, localTrabalho, lembrete;
    QList<Telefone> telefones;
    QDate registroSPC;           // open credit-bureau inclusion (invalid: none)
    QList<ContaLote> contas;
    TaxasEncargo taxas;
    int tipoNotaCredito = 0;     // VE_NOTACREDITO
    bool recibo = false;         // "Recibo" format
};
// Reads a customer's statement as of today (rates, address, phones, message, accounts).
Extrato Carrega(int idCliFor, const QString& nome, bool recibo);
// The 40-column text lines (control bytes included as characters 27, 15 ...).
QStringList LinhasTexto(const Extrato& e);
// The monitor's print command: customer texts go in without double quotes, tag brackets or
// control characters, so that no value can end the command or add tags.
QString ComandoMonitor(const Extrato& e);

// --- printing --------------------------------------------------------------------------------

enum class Selecao { Atual, Marcados, Todos };
enum class Saida { Impressora, Video };
struct Impressao {
    Selecao selecao = Selecao::Todos;
    int idCliForAtual = 0;       // Selecao::Atual
    bool recibo = true;
    Saida saida = Saida::Impressora;
    int vias = 2;
};
// Prints the statements. Text goes to VE_PORTA_CUPOM (or C:\REL.TXT on screen or with the
// monitor's receipt printer); with CO_BEMATECH_TERMICA each statement's command is handed to the
// command monitor (one command a copy, waited for) and its accounts marked printed only after
// the monitor took it. On the printer the accounts of each statement get IMPRIMIR "N" and the
// print date. Returns the customers printed. Throws std::runtime_error on a port or monitor
// failure: the statements handed over before stay marked, the others not.
int Imprime(const Impressao& p, const Progresso& progresso = {});

// "ESCPOS.Ativar()" into ENTATIVAR.txt of the monitor folder (nothing waits for it).
void AtivaImpressoraMonitor();

} // namespace ExtratoCobranca
