#pragma once
// The sellers' commission on the closed sale notes of a period (or on the instalments received, by
// setting), in the model the company chose once: cash or term rate of the settings (1), the
// seller's own rate (2), the products' rates (3). The manager's rate, when typed, replaces the
// rate of every row. Read only.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace ComissaoVenda {

// The settings the report reads once per run.
struct Parametros {
    int modelo = 0;                 // VE_COMISSAO_TIPO
    bool valoresRecebidos = false;  // VE_COMISSAO_RV 1 or 3: rows per paid instalment
    bool semAcrescimo = false;      // VE_COMISSAO_SEMACRES
    int planoAvista = 0;            // VE_PLANO_AVISTA
    bool cartaoAvista = false;      // VE_CARTAO_COMAVISTA
    double taxaAvista = 0, taxaAprazo = 0;   // VE_COMISSAO_AVISTA, VE_COMISSAO_APRAZO
    int formaCrediario = 0;         // VE_FORMA_CREDIARIO
    int formaDinheiro = 0;          // CO_FORMA_PG_DI
    int formaCartao = 0;            // CO_FORMA_PG_CD
    // The base discount of each payment form (per 30 days of term); when any is above 0 the base
    // of a note is rebuilt from its instalments.
    QHash<int, double> descontoForma;
    bool baseParcelas() const;

    static Parametros Le();
};

// One instalment of a note, as the base rebuild reads it.
struct Parcela {
    QDate emissao, vencimento, pagamento;
    int forma = 0;                  // the instalment's own payment form
    bool pagamentoParcial = false;  // TIPOPAGAMENTO "P": the amount paid counts, not the value
    Currency valor, valorPago;
};

// The commission base of a note from its instalments: each contributes its value less the base
// discount of its payment form for every 30 days between emission and due date (the card form's
// discount once), rounded to the cent, halves to the even cent. An unpaid instalment, and cash paid
// on another day than its emission, count as the hire-purchase form.
Currency BaseDasParcelas(const std::vector<Parcela>& parcelas, const Parametros& p);

enum class TipoData { Emissao, Fechamento };

struct Filtro {
    QDate inicio, fim;
    TipoData data = TipoData::Fechamento;
    int vendedor = -1;              // > 0: only this seller's notes
    double comissaoGerente = 0;     // > 0: the manager's rate replaces every row's
    std::optional<int> diasPagamento;   // only notes paid within this many days
};

struct Linha {
    int idMovimento = 0;
    QString numero, cliente, nomeFantasia, comprador, tipoNota, tipo, condicao, vendedor;
    QDate data, fechamento;
    Currency valorNota, base, desconto, acrescimo;
    std::optional<double> percentual;   // empty for a company without a commission model
    std::optional<Currency> comissao;
};

// The rows of the period ordered by seller (a note without one first) and date, read a packet at
// a time so the report can open on its first page before the last note is read: the keys of the
// period's notes are read and put in that order on construction, each packet's notes whole as
// they are asked for.
class Leitor {
public:
    Leitor(const Filtro& f, const Parametros& p);
    ~Leitor();
    Leitor(const Leitor&) = delete;
    Leitor& operator=(const Leitor&) = delete;
    bool vazio() const;   // the period has no rows at all
    // Appends the next packet's rows to `linhas`; false once no more rows follow.
    bool proximo(std::vector<Linha>& linhas);

private:
    struct Estado;
    std::unique_ptr<Estado> m;
    friend std::vector<Linha> Linhas(const Filtro& f, const Parametros& p);
};

// Every row at once, in the same order.
std::vector<Linha> Linhas(const Filtro& f, const Parametros& p);

struct Opcoes {
    bool novaPaginaPorVendedor = false;
    bool cabecalho = true;          // "Sair cabeçalho com o nome da empresa"
    bool logomarca = false;
};
QString Titulo(const Filtro& f);

// The layout the commission reports share: the columns, a group per seller (or employee) with the
// commission and base totals (and the sales when `vendas` names a column), the same at the end.
struct Coluna {
    const char* titulo;
    const char* campo;
    double x, largura;
    const char* mascara;
    bool direita;
};
struct Totais {
    QString grupo, comissao, base, vendas;
};
void Diagrama(Relatorio::Definicao& d, const std::vector<Coluna>& colunas, const Totais& t, bool novaPagina);

Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, const Parametros& p, const Opcoes& o);
// The same report reading its rows from `leitor` as the layout reaches them.
Relatorio::Definicao MontaRelatorio(std::shared_ptr<Leitor> leitor, const Filtro& f, const Parametros& p, const Opcoes& o);

// The rows in the column-choice export window: the 16 fields by their labels ("NOME" ...
// "VALOR COMISSAO").
void Exporta(QWidget* dono, const std::vector<Linha>& linhas);

} // namespace ComissaoVenda
