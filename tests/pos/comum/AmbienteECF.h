#pragma once
// A test database as a counter terminal meets it: the point-of-sale data module, the parameters of
// a sale (walk-in customer, default plan, CFOP, rate and CST defaults), a city, customers with
// addresses, rates, the NFC-e note kind, an operator, and helpers for products and the main
// program's sale notes.

#include "pos/dmECF2.h"
#include "tests/support/AmbienteFramework.h"

#include <memory>

namespace Ecf {
class TformPrincipal;
}

struct AmbienteECF : AmbienteFramework {
    explicit AmbienteECF(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado);
    ~AmbienteECF();

    std::unique_ptr<Ecf::TdmECF2> ecf;
    int operador = 0;       // CAIXA, password "Caixa-2024"
    int vendedor = 0;       // VENDEDOR of the main program's notes
    int avulso = 0;         // CONSUMIDOR FINAL, the walk-in customer
    int plano = 1;          // "A VISTA"
    int cidade = 0;         // Florianópolis
    int tipoVenda = 0;      // the main program's sale kind
    int tipoCodigoBarras = 0;
    int tipoNcm = 0;
    int aliquota17 = 1, aliquotaIsenta = 2;
    // CFOP codes of the parameters: VE_CFOP_NFCE, ES_CFOP_PADRAO_060, ES_CFOP_PADRAO_000.
    int cfopNfce = 11, cfop060 = 12, cfop000 = 13;

    QSqlDatabase& db() { return banco.db(); }
    void parametro(const QString& chave, const QString& valor) { sys.MudaValorParametro(chave, valor); }
    QVariant valor(const QString& sql, const QVariantList& valores = {}) { return valorSql(db(), sql, valores); }
    QString texto(const QString& sql, const QVariantList& valores = {}) { return valor(sql, valores).toString().trimmed(); }
    void executa(const QString& sql, const QVariantList& valores = {}) { executaSql(db(), sql, valores); }

    // A customer with an address in the test city (or none).
    int cliente(const QString& nome, bool comEndereco = true);
    // An active product with price, CST, rate code (0 = none), a stock balance and a barcode.
    int mercadoria(const QString& descricao, double preco, const QString& cst = QString(), int aliquota = 1,
                   double saldo = 0, const QString& codigoBarras = QString(), bool ativo = true);
    double saldo(int idMercadoria);
    // A sale note of the main program (TIPO "3") of the seller, with its lines (product, quantity, unit price).
    struct Linha {
        int idMercadoria;
        double quantidade;
        double preco;
    };
    int preVenda(int idCliFor, const QList<Linha>& linhas, double desconto = 0);

    // The sale screen of the operator, shown (its defaults run).
    std::unique_ptr<Ecf::TformPrincipal> abreTela();
};
