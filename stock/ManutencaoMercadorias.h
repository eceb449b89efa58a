#pragma once
// Bulk maintenance of products, with no window: moving every movement line and kit composition of
// a product registered twice to the product that stays, deactivating products without balance and
// without movement in a period, and writing the products' cost into the sale lines that lack it.
// Each is one transaction; the windows ask their questions and the password before calling.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace ManutencaoMercadorias {

class Recusa : public std::runtime_error {
public:
    explicit Recusa(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), texto(mensagem) {}
    QString texto;
};

struct Mercadoria {
    int id = 0;
    QString codigoPadrao, descricao;
};

// Moves the lines (ENS_ITENSMOVIMENTO) and the kit compositions where it is the kit
// (EST_MERCADORIA_COMPONENTE) of `origem` to `destino`, audited ("MER", the source's id) for the
// employee who gave the password, then brings both balances up to date. Refuses an empty or equal
// pair. Returns the lines and compositions moved.
struct ResultadoTransferencia {
    int itens = 0, composicoes = 0;
};
ResultadoTransferencia TransfereLancamentos(const Mercadoria& origem, const Mercadoria& destino, int funcionario);

// Products that may be deactivated: active, no balance (product and grades), registered or last
// changed on or before `limiteCadastro`, and without movement from `inicio` to `fim` (sale and
// entry lines of note kinds that move grades), by description.
QList<Mercadoria> CandidatosDesativacao(const QDate& inicio, const QDate& fim, const QDate& limiteCadastro);
// "000123  <standard code padded to 20> <description padded to 50>"
QString LinhaDesativacao(const Mercadoria& m);
// Deactivates them (ATIVO 0, date, employee) with the audit "DESATIVAÇÃO AUTOMÁTICA"; the ones that
// no longer qualify are left alone. Returns how many were deactivated.
int Desativa(const QList<Mercadoria>& produtos, const QDate& inicio, const QDate& fim, const QDate& limiteCadastro,
             int funcionario);

// Sale lines whose cost is brought to the product's current cost: `aposReajuste` the lines launched
// on or after the product's last cost change whose cost differs or is empty; otherwise every line
// with no cost. Only products with a cost above 0, lines of note kinds that move grades. Returns the
// descriptions of the lines updated, in order.
QStringList AtualizaCustoVendas(bool aposReajuste);

} // namespace ManutencaoMercadorias
