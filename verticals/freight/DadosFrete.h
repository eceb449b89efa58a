#pragma once
// A freight as the freight entry keeps it (TRA_FRETE with its legs, carried invoices, tax rows and
// CT-e row), read and written whole; the tax rows rebuilt on every save from the tax kinds, the
// bracket table and the owner's month-to-date sums.

#include "platform/core/Currency.h"
#include "verticals/freight/ImpostosFrete.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariantHash>

#include <optional>
#include <stdexcept>

namespace Frete {

// A refusal of the freight's own rules: the message is shown as it stands.
class RecusaFrete : public std::runtime_error {
public:
    explicit RecusaFrete(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    QString mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// An origin/destination leg.
struct Trecho {
    int codigo = 0;
    Currency valor;
    int cidadeOrigem = 0, cidadeDestino = 0;
    QString obsOrigem, obsDestino;
};

// An invoice the freight carries.
struct NotaFrete {
    int codigo = 0;
    QString numero, serie;
    QDate data;
    Currency valor, valorProduto, baseIcms, valorIcms, baseSt, valorSt;
    double peso = 0;
    int cfop = 0;
    QString detalhamento;   // the recipient
    QString chaveNfe;
};

// A written tax row.
struct ImpostoFrete {
    int codImposto = 0;
    QString nome;
    Currency base, aliquota;
    std::optional<Currency> valor;
    int codPlanoConta = 0;
};

struct Frete {
    int codFrete = 0;          // 0 until first written
    int numero = 0;
    int codProprietario = 0, codMotorista = 0, codVeiculo1 = 0, codVeiculo2 = 0;
    QDate data;
    Currency valorTotal, valePedagio, descarga, valorTaxa, valorSeguro, percSeguro;
    std::optional<double> taxa;   // TXADM
    bool temTaxa = true, temIss = true;
    QString status = QStringLiteral("A");
    int ctrc = 0, numeroNf = 0, numDt = 0;
    QDate dtEntrega;
    QTime hrEntrega;
    QString observacao, senha;
    int idFuncFechamento = 0;
    QDate dtFechamento, dtLancamento;
    QList<Trecho> trechos;
    QList<NotaFrete> notas;
    QList<ImpostoFrete> impostos;   // as last written (read only)
    // The CT-e row by column name (empty: none).
    QVariantHash cte;
};

// The tax values withheld, and what is left to pay the owner: toll + freight + unloading − taxes
// − insurance.
Currency Descontos(const Frete& f);
Currency Saldo(const Frete& f);

// Reads a freight; throws RecusaFrete("Frete não encontrado!") when there is none.
Frete CarregaFrete(int codFrete);

// The tax settings, kinds and brackets as stored.
ConfiguracaoImpostos LeConfiguracaoImpostos();
QList<TipoImposto> LeTiposImposto();
QList<FaixaImposto> LeFaixasImposto();

// The owner's earlier freights of the month of `data` up to it, with the same tractor and a lower
// key than `codFrete`.
Acumulados LeAcumulados(int codProprietario, int codVeiculo1, const QDate& data, int codFrete);

// Writes the freight with its legs, invoices and CT-e row and rebuilds its tax rows, all in one
// transaction that holds the owner while the month's sums are read (a second workstation saving
// a freight of the same owner waits and is taxed on sums that include this one). A new freight
// draws its key and number. Only an active freight is written. Returns the freight as written.
Frete GravaFrete(const Frete& f);

// The columns of TRA_FRETE_CTE besides the key.
const QStringList& ColunasCte();

} // namespace Frete
