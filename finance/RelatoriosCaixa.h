#pragma once
// The money reports written as plain text by their windows: the day's financial movement (what
// came in by kind, what went out, the balances of the cash and bank accounts, the payments) and
// the receipts summary (cash, compensated cards and cheques). Figures are read from the database
// with every value bound; the lines are laid out here, 80 columns, with the rules of character 175
// of the printers' code page.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace RelatoriosCaixa {

// Where a text report goes: 1 the dot-matrix printer, 2 the screen, 3 the page printer; 0 when
// the question was closed.
int EscolheSaida();
// Writes the lines: "LPT1" for 1, else the report file, then shown in the preview ("V" / "I80").
// A port or file that cannot be written is told in Portuguese; false then.
bool Imprime(QWidget* dono, int saida, const QStringList& linhas);
// Writes the lines to the report file (replaced whole) and shows them in the preview's mode.
bool MostraArquivo(QWidget* dono, const QStringList& linhas, const QString& modo);
// The same for a report written while its preview shows (`leitor` appends the next lines and says
// whether more follow; `largura` is its widest line): the preview opens on the first page, and the
// report file is written whole once the last line is in.
void MostraArquivoEmPacotes(QWidget* dono, std::function<bool(QStringList&)> leitor, int largura, const QString& modo);

// --- daily financial movement ---------------------------------------------------------------------

struct SaldoConta {
    QString tipo, nome;
    int codCaixa = 0;
    Currency saldo;
};
struct Pagamento {
    int codCaixa = 0;
    QString especie, historico, nomeCliFor;
    Currency valor;
};
struct MovimentoFinanceiro {
    Currency vendasVista, recebimentos, cheques, cartoes, outros, saidas;
    QList<SaldoConta> disponivel, naoDisponivel;
    QList<Pagamento> pagamentos;
    Currency totalEntradas() const { return vendasVista + recebimentos + cheques + cartoes + outros; }
};
// The figures of the period; `passo` is told each step ("Totalizando Venda à vista..." …).
MovimentoFinanceiro LeMovimentoFinanceiro(const QDate& inicio, const QDate& fim, bool comPagamentos,
                                          const std::function<void(const QString&)>& passo = {});
// The report's lines: one page unless the payments need more (`linhasPagina` 64 on the printer,
// 70 in the file); `rodapeExtra` adds the footer's two blank lines (printer and screen).
QStringList LinhasMovimentoFinanceiro(const MovimentoFinanceiro& m, const QString& empresa, const QDate& inicio, const QDate& fim,
                                      const QDate& emissao, bool comPagamentos, int linhasPagina, bool rodapeExtra);

// --- receipts summary ----------------------------------------------------------------------------

struct ResumoRecebimento {
    Currency dinheiro, cartoes, cheques;
    Currency total() const { return dinheiro + cartoes + cheques; }
};
ResumoRecebimento LeResumoRecebimento(const QDate& inicio, const QDate& fim, const std::function<void(const QString&)>& passo = {});
QStringList LinhasResumoRecebimento(const ResumoRecebimento& r, const QString& empresa, const QDate& inicio, const QDate& fim);

} // namespace RelatoriosCaixa

namespace RelatoriosCaixa {

// --- cash flow by account ------------------------------------------------------------------------

struct OpcoesFluxo {
    QDate inicio, fim;
    bool sintetico = false;
    int codCaixa = 0;              // one account; 0 every active account
    QList<int> tipos;              // account types ticked (1 to 8)
    bool apenasCompensado = true;
    bool umPorFolha = false;       // each account on a page of its own, as a salary receipt
    bool saldoAnterior = true;
    QString empresa;               // the page heading
    QString cidade;                // the place of the salary receipt's date line
    QDate emissao;
};
// The report written a packet of lines at a time, so its preview can open on the first page while
// the rest is read: `proximas` appends the next lines (about `quantas`: an account's movements are
// read that many at a time) and returns false once the report is whole. `passo` is told each
// account as it is reached.
class FluxoCaixa {
public:
    explicit FluxoCaixa(const OpcoesFluxo& o, std::function<void(const QString&)> passo = {});
    ~FluxoCaixa();
    FluxoCaixa(const FluxoCaixa&) = delete;
    FluxoCaixa& operator=(const FluxoCaixa&) = delete;
    bool proximas(QStringList& linhas, int quantas = 200);
    static constexpr int Largura = 131;   // the widest line written

private:
    struct Estado;
    std::unique_ptr<Estado> m;
};
// The whole report's lines (pages of 87 lines with their footers); `passo` is told each account.
QStringList LinhasFluxoCaixa(const OpcoesFluxo& o, const std::function<void(const QString&)>& passo = {});

} // namespace RelatoriosCaixa
