#pragma once
// The printouts of the cash and bank book: the cash report of an account for a period (by
// movement date with entries and exits, or by due date with a running balance), as a page report
// or as text for the receipt printer; the receipt of a transfer between accounts and the
// employee's advance receipt.

#include "finance/LivroCaixa.h"
#include "platform/report/Definicao.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QSqlQuery;

namespace RelatorioLivroCaixa {

// "1º Campo" / "2º Campo" of the print panel.
extern const QStringList CamposOrdem;   // "Dt.Movto", "Dt.Vencto", "Entrada/Saida", "Forma Pagamento", "Nº Documento", "Status", "Valor", "Histórico"

// What the cashier counted (the totaliser), nine amounts.
struct Contados {
    Currency dinheiro, chequeVista, chequePre, chDevolvido, cartao, troco, boleto, vale, dolar;
    Currency total() const { return dinheiro + chequeVista + chequePre + chDevolvido + cartao + troco + boleto + vale + dolar; }
};

struct Opcoes {
    FiltroLivro filtro;            // the book's filter (account, states, directions)
    QString nomeCaixa;
    QDate inicio, fim;             // the report's period
    QString campo1 = QStringLiteral("Dt.Movto"), campo2 = QStringLiteral("Histórico");
    bool assinatura = false;       // "Sair Linha para Assinatura"
    bool totalizador = false;      // "Exibir Totalizador"
    Contados contados;
};

struct Linha {
    QDate dtMovimento, dtCompensacao2;
    QString numDocumento, historico, nomeCliFor, formaPagto, obsTransf, obsCheque, letraStatus, contas;
    Currency entrada, saida, valor;
    Currency saldo;                // the running balance (due-date mode)
};

struct Dados {
    bool porVencimento = false;
    QString legenda;               // "Relatório do Caixa: … - Período: … à …"
    QList<Linha> linhas;
    Currency saldoAnterior, saldoAtual, entradas, saidas;
    QStringList detalhe;           // balance per payment form up to the end
    QStringList resumo;            // the second summary text (totaliser, transfers, signatures)
    QStringList transferenciasBobina;
};

// The order of the report query for the two fields.
QString Ordem(const QString& campo1, const QString& campo2);

// The report read a packet of rows at a time, in the report's order: the balances and the summary
// texts as it is built (summing statements, no row read), then the rows as they are asked for,
// each with the running balance carried from the row before; the entries and exits are summed as
// the rows come, so they are whole once the last row is read.
class Leitura {
public:
    explicit Leitura(const Opcoes& o);
    ~Leitura();
    Leitura(const Leitura&) = delete;
    Leitura& operator=(const Leitura&) = delete;
    // Appends up to `quantas` rows to dados().linhas (the caller may take them away between
    // calls). False once no row is left.
    bool leMais(int quantas);
    Dados& dados() { return m_dados; }

private:
    Dados m_dados;
    std::unique_ptr<QSqlQuery> m_consulta;
    Currency m_corrente;
};

// Reads the movements and works out the balances and the summary texts.
Dados Prepara(const Opcoes& o);

struct Empresa {
    QString nome, endereco, cidade, fone, rodape;
};
// The text for the receipt printer (39 columns normal, 58 condensed).
QStringList Bobina(const Dados& r, const Empresa& e);
// The page report ("Relatório de Caixa", A4 portrait): its definition (the preview lays it out
// from the first page on) and the whole document. Given the options, the definition reads its rows
// in packets as the layout reaches them (the preview opens before the period is read whole).
::Relatorio::Definicao DefinicaoPagina(const Dados& r, const Empresa& e, const QDateTime& impresso);
::Relatorio::Definicao DefinicaoPagina(const Opcoes& o, const Empresa& e, const QDateTime& impresso);
::Relatorio::Documento Pagina(const Dados& r, const Empresa& e, const QDateTime& impresso);

// The point-of-sale account report: the book's movements of the period and the day's settlements
// and credit sales of the signed-in employee, grouped by kind and species, with the balances.
struct LinhaPDV {
    QString documento, historico, tipo, especie;
    QChar ordem;
    Currency valor;
};
struct DadosPDV {
    QString legenda;               // "Relatório Caixa - <account> - <start> a <end>"
    QList<LinhaPDV> linhas;        // by order, kind and species
    Currency saldoAnterior, entrada, saida, saldo;
};
DadosPDV PreparaPDV(const Opcoes& o, int idFuncionario);
::Relatorio::Documento PaginaPDV(const DadosPDV& d, const Empresa& e);

// The transfer receipt of an exit by transfer: eight lines, each cut to `largura`.
QStringList LinhasComprovante(const LinhaLivro& l, const QString& historico, int largura);
// The two copies side by side (46 columns each), 17 lines, for the text preview.
QStringList ComprovanteDuasVias(const LinhaLivro& l, const QString& historico, const QDateTime& emitido);
// The employee's advance receipt.
QStringList ReciboAdiantamento(const QString& empresa, const QString& funcionario, const QDate& data, Currency valor);

} // namespace RelatorioLivroCaixa
