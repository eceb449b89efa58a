#pragma once
// Dividing a claim or reserve-fund instalment among the cooperative's participating vehicles in
// proportion to their quotas: which vehicles take part (the three selection rules), the value per
// quota under the configured rounding mode, each member's share, and the recording of the
// instalment with its member and vehicle shares in one transaction.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <stdexcept>

namespace Cooperativa {

// A refusal of the cooperative's rules, with the message for the user; nothing was written.
class RecusaCooperativa : public std::runtime_error {
public:
    explicit RecusaCooperativa(const QString& m) : std::runtime_error(m.toStdString()) {}
};

// How the value per quota is brought to its decimals (CP_COTA_ARREDONDA): 1 to the nearest (ties
// to even), 2 upwards, 3 downwards, 4 towards zero; any other value rounds to the nearest.
enum class Arredondamento { Proximo = 1, Acima = 2, Abaixo = 3, ParaZero = 4 };
Arredondamento ArredondamentoDoParametro(int valor);

// The value of one quota, exact at its decimals (up to 8).
struct ValorCota {
    int64_t escalado = 0;   // value × 10^casas
    int casas = 2;
    double valor() const;
    QString textoSql() const;   // "33.3333"
    QString formatado() const;  // "33,3333"
};

// instalment / quotas at `casas` decimals in the given mode. Throws RecusaCooperativa when there
// are no quotas to divide by.
ValorCota CalculaValorCota(Currency parcela, Currency cotas, int casas, Arredondamento modo);
// quotas × value per quota at 2 decimals, ties to even.
Currency ParteDasCotas(Currency cotas, const ValorCota& v);
// x × y / divisor at 2 decimals, ties to even (the cooperative's R(x, 2)); 0 for a divisor of 0.
Currency ProdutoPar(Currency x, Currency y, Currency divisor = Currency(1));

// Which vehicles take part (VW_VEICULO, "ATIVO" only):
//  0 those active on the occurrence date (no exit before or on it), adhering within the window
//    and not after the occurrence;
//  1 those without exit today, adhering within the window and not after the occurrence;
//  2 those without exit today, whatever their dates.
struct Selecao {
    int regra = 0;
    QDate ocorrencia;
    QDate adesaoInicio, adesaoFim;
};
// The WHERE clause of the rule (values bound, in the order given).
struct Condicao {
    QString where;
    QVariantList valores;
};
Condicao CondicaoSelecao(const Selecao& s);

// One vehicle as the rules read it (VW_VEICULO), for computations over many selections at once.
struct VeiculoRateio {
    int codVeiculo = 0, idCliFor = 0;
    QString placa;
    QDate adesao, saida;
    bool ativo = false;     // SITUACAO "ATIVO"
    Currency cotas;
};
QList<VeiculoRateio> VeiculosRateio();
// The rule of CondicaoSelecao applied to one vehicle read today.
bool Participa(const VeiculoRateio& v, const Selecao& s);

struct Totais {
    int veiculos = 0;
    Currency cotas;
};
Totais TotaisSelecao(const Selecao& s);

struct Membro {
    int idCliFor = 0;
    QString nome;
    int codigo = 0;        // CODCF
    int veiculos = 0;
    Currency cotas;
    Currency parte;        // the member's share
};

// The apportionment as it would be recorded: the value per quota (CP_CASADEC_COTA,
// CP_COTA_ARREDONDA) and each member's share, by name. The shares are not forced to add up to
// the instalment: what rounding leaves stays unallocated.
struct Calculo {
    Totais totais;
    ValorCota valorCota;
    QList<Membro> membros;
    Currency somaPartes;
};
Calculo CalculaRateio(const Selecao& s, Currency parcela);

// A COUNT(*) as the database holds it committed right now, outside the caller's transaction
// snapshot (a run that waited for another workstation's lock sees what that one committed).
int ContagemAtual(const QString& sql, const QVariantList& valores);

// The earliest and latest adhesion of all vehicles (the default adhesion window).
struct JanelaAdesao {
    QDate inicio, fim;
};
JanelaAdesao JanelaAdesaoVeiculos();

// "Dados Atuais": vehicles and quotas without exit today and the members owning them.
struct DadosAtuais {
    int membros = 0, veiculos = 0;
    Currency cotas;
};
DadosAtuais DadosAtuaisCooperativa();

// Claims ("S") and reserve-fund amounts ("R") are numbered apart, each from its own counter.
QString ContadorNumero(const QString& tipo);
// The number the next new claim of the kind will get (not drawn).
int ProximoNumero(const QString& tipo);

// One instalment to record. Modes 1 (claim) and 2 (reserve fund) insert a row: a first
// instalment (numero 0) draws the claim's number, a later one carries it. Mode 3 apportions an
// existing claim row registered without apportionment.
struct Lancamento {
    int modo = 1;
    int idSinistro = 0;       // mode 3
    int numero = 0;
    int parcela = 1;
    int idCliFor = 0;         // the member who caused it (0: none)
    int codVeiculo = 0;
    int codTipoRateio = 0;
    QDate ocorrencia, vencimento;
    Currency valorTotal, valorParcela;
    QString motivo, local, bo, terceiro, placaTerceiro;
    Selecao selecao;
};
struct Gravado {
    int idSinistro = 0;
    int numero = 0;
    Calculo calculo;
};
extern const QString MsgValoresInvalidos;   // "Valores do Sinistro e Parcela inválidos!"
extern const QString MsgSemCotas;
// Records the instalment, one COP_SINISTRO_CLIENTE row per member and one COP_SINISTRO_VEICULO row
// per participating vehicle (quotas, adhesion, exit and value as they are today), all in one
// transaction: any failure leaves nothing. Refused (RecusaCooperativa) with invalid values, no
// quotas, an instalment of the claim already recorded, or (mode 3) a row no longer waiting.
Gravado GravaRateio(const Lancamento& l);

// The quota check: each member's quotas in the apportionment against the quotas of his vehicles
// without exit today (matched by code and exact name); a member only on one side has only that
// side. `diferenca` is set only where the two differ.
struct LinhaChecagem {
    int codigo = 0;
    QString nome;
    bool temCota1 = false, temCota2 = false, temDiferenca = false;
    Currency cota1, cota2, diferenca;
};
QList<LinhaChecagem> ChecaCotas(const Selecao& s);

} // namespace Cooperativa
