#pragma once
// The dairy's milk collection and its period closings: the suppliers' daily deliveries
// (LAT_FORNECIMENTO), the closing of a period (optionally of one route, a customer category) into
// one row per supplier with its litres and price, the adjustments of a supplier's row, the ending
// that creates one payable per supplier, and the supplier's receipt and statement as 80-column
// text. Every write is one transaction; a period that overlaps another closing of the same
// suppliers is refused, so no delivery is paid twice.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace Laticinio {

// A refusal with the message the user reads.
class Recusa : public std::runtime_error {
public:
    explicit Recusa(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// The kind of collection every delivery and closing of this system carries.
inline const QString TipoColeta = QStringLiteral("1");

// ---- Collection ------------------------------------------------------------------------------

struct Fornecedor {
    int idCliFor = 0;
    int matricula = 0;
    QString nome;
};
// The suppliers offered: not deleted, of type "F" or "A", with a supplier number above 0, by name.
QList<Fornecedor> Fornecedores();
// The offered supplier with this number; nullopt when none.
std::optional<Fornecedor> FornecedorPorMatricula(int matricula);

struct Entrega {
    int idLancamento = 0;
    int idCliFor = 0;
    int matricula = 0;
    QString nome;
    Currency quantidade;
};
// The deliveries of one day, by supplier number.
QList<Entrega> EntregasDoDia(const QDate& dia);
// Writes a delivery: `idLancamento` 0 appends one ("Fornecedor já lançado!!!" when the supplier
// already delivered that day), above 0 changes that row. Returns the row's key.
int GravaEntrega(int idLancamento, int idCliFor, const QDate& dia, Currency quantidade);
void ExcluiEntrega(int idLancamento);

// ---- Production and milk types --------------------------------------------------------------

struct Producao {
    int id = 0, idMercadoria = 0;
    QDate data;
    Currency litros, quantidade, peso;
    QString mercadoria;
};
// Every production entry, the latest first.
QList<Producao> Producoes();
// The product is required. Returns the key.
int GravaProducao(const Producao& p);
void ExcluiProducao(int id);
// "RELATORIO DA PRODUCAO" and the range ("DD/MM/YYYY A DD/MM/YYYY").
QString TituloProducao(const QDate& de, const QDate& ate);

struct TipoLeite {
    int codigo = 0;
    QString nome;
};
QList<TipoLeite> TiposLeite();   // by name
int GravaTipoLeite(const TipoLeite& t);
// Refused while a supplier has the type.
void ExcluiTipoLeite(int codigo);

// ---- Closings --------------------------------------------------------------------------------

struct Fechamento {
    int id = 0;
    QDate inicial, final;
    int codCategoria = 0;
    QString rota;          // the category's name, empty for every supplier
    QString status;        // empty pending, "F" ended
    Currency litros, valor;
    bool encerrado() const { return status == QLatin1String("F"); }
    QString situacao() const { return encerrado() ? QStringLiteral("ENCERRADO") : QStringLiteral("PENDENTE"); }
};
// The closings not deleted, the latest period first, with their litres and gross value.
QList<Fechamento> Fechamentos();
std::optional<Fechamento> FechamentoPorId(int id);

// Closes the period: the closing row and one row per supplier that delivered in it (litres summed,
// the supplier's price per litre), in one transaction. Refuses a final date before the initial
// one and a period overlapping a closing not deleted of the same suppliers (the same route, or
// either of them without a route). Returns the new closing's key.
int NovoFechamento(const QDate& inicial, const QDate& final, int codCategoria);
// Marks a pending closing deleted and records the deletion with the acting user; an ended one
// is refused ("Fechamento já encerrado!").
void ExcluiFechamento(int id, int usuario);

struct LinhaDetalhe {
    int idFechamento = 0, idCliFor = 0, matricula = 0, idConta = 0;
    QString nome, tipoLeite, numeroCheque, duplicata, formaPagamento, tipoPagamento;
    Currency litros, precoUnitario, subtotal, desconto, frete, total;
    QDate vencimentoCheque, pagamento;
};
// A closing's supplier rows, by supplier name.
QList<LinhaDetalhe> Detalhe(int idFechamento);

struct Ajuste {
    Currency precoUnitario, desconto, frete;
    QString numeroCheque;
    QDate vencimentoCheque;
    QString tipoPagamento;   // "C" cheque, "D" cash, "N" do not settle, empty
};
// Changes a supplier's row (allowed after the ending too; the payables then stay as they are).
void AjustaFornecedor(int idFechamento, int idCliFor, const Ajuste& a);

// The litres the supplier delivered each day of the closing's period (empty for a day without).
struct Dia {
    QDate data;
    std::optional<Currency> litros;
};
QList<Dia> LitrosPorDia(const Fechamento& f, int idCliFor);

// The document of a supplier's payable: supplier number "00000", "-", the period's first month "MMyy".
QString DocumentoPagar(int matricula, const QDate& inicial);
// Ends a pending closing: one payable per supplier row with its cost split, the payable's key on
// the row, the closing ended; all in one transaction. Refuses an ended closing ("Fechamento já
// encerrado!"). Returns the number of payables created.
int Encerra(int idFechamento, const QDate& emissao, const QDate& vencimento);

// ---- Receipts and statements (80 columns) ----------------------------------------------------

struct Empresa {
    QString nome, endereco, telefone, cidade;
};
// The receipts of the rows, two to a 66-line page (for the page printer three lines lower).
QStringList Recibos(const Fechamento& f, const QList<LinhaDetalhe>& linhas, const Empresa& empresa, const QDate& hoje, bool jatoTinta);
// A supplier's statement with its days of the period.
QStringList Extrato(const Fechamento& f, const LinhaDetalhe& l, const QList<Dia>& dias, const QString& empresa, bool jatoTinta);

// The collection report's title of a closing.
QString TituloColeta(const Fechamento& f);

} // namespace Laticinio
