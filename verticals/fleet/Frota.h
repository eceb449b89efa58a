#pragma once
// The workshop's own fleet and the service orders' field work: the vehicles with their cost per
// kilometre and their fill-ups and maintenance jobs (GUI_VEICULOSSERVICO,
// GUI_LANCAMENTOABASTECIMENTO, FRT_VEICULOMANUTENCAO), the trips of a service order
// (ENS_MOVIMENTO_TRANSPORTE) and the hours each employee worked on one (ENS_TRANSPORTE_EQUIPE),
// with the totals and the costs the service order prints. Deleted rows stay, marked "E".

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>
#include <stdexcept>

namespace Frota {

class Recusa : public std::runtime_error {
public:
    explicit Recusa(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// ---- Vehicles, fill-ups and maintenance --------------------------------------------------------

struct Veiculo {
    int codigo = 0;
    QString placa, marca, modelo;
    Currency custoKm;
};
QList<Veiculo> Veiculos();        // in the fleet (SITUACAO "O")
QList<Veiculo> TodosVeiculos();   // every vehicle, deleted ones too, by model (the trips' choice)
// Saves the vehicle in the fleet; plate, make and model are required. Returns its key.
int GravaVeiculo(const Veiculo& v);
void ExcluiVeiculo(int codigo);

struct Abastecimento {
    int codigo = 0, veiculo = 0;
    QDate data;
    QString fornecedor;
    std::optional<int> km;
    Currency litros, valor;
    QString documento;
};
QList<Abastecimento> Abastecimentos(int veiculo);
// Date, supplier, odometer, litres and value are required. Returns the key.
int GravaAbastecimento(const Abastecimento& a);
void ExcluiAbastecimento(int codigo);

struct Manutencao {
    int codigo = 0, veiculo = 0;
    QDate data;
    QString responsavel;   // supplier or workshop
    std::optional<int> km;
    Currency valor;
    QString notaFiscal;
};
QList<Manutencao> Manutencoes(int veiculo);
// Date, supplier and value are required. Returns the key.
int GravaManutencao(const Manutencao& m);
void ExcluiManutencao(int codigo);

template <class T>
Currency Total(const QList<T>& linhas)
{
    Currency t;
    for (const T& l : linhas) t += l.valor;
    return t;
}

// ---- Trips of the service orders ---------------------------------------------------------------

// The kilometres driven when the odometer readings allow it: refused when the final reading is
// below the initial one, nothing when the initial one is below 1.
std::optional<int> KmRodado(int kmInicial, int kmFinal);

struct Transporte {
    int id = 0, idMovimento = 0, veiculo = 0, motorista = 0;
    QDate lancamento, data;
    std::optional<int> kmInicial, kmFinal, totalKm;
    QTime horaInicial, horaFinal;
    // as listed
    QString numero, cliente, modelo, nomeMotorista;
    Currency custo;   // the order's prints: km driven × the vehicle's cost per km
    bool temCusto = false;
};
std::optional<Transporte> TransportePorId(int id);
// The service order and the driver are required. Returns the key.
int GravaTransporte(const Transporte& t);
void ExcluiTransporte(int id);

struct FiltroTransporte {
    QString motorista, modelo;   // prefixes; empty for any (a trip without driver or vehicle is listed only then)
    QDate de, ate;
};
// The active trips of the filter, the latest first: all of them, or a packet of `quantos` rows
// from row `primeiro` (0-based) for a list read as it is scrolled.
QList<Transporte> Transportes(const FiltroTransporte& f, int primeiro = 0, int quantos = 0);
// The kilometres driven of all the filter's trips.
int TotalKm(const FiltroTransporte& f);
// The trips of one service order with their cost, the latest day first.
QList<Transporte> TransportesDaOrdem(int idMovimento);
int TotalKm(const QList<Transporte>& linhas);

// ---- Man-hours -------------------------------------------------------------------------------

struct Horas {
    QTime total;          // worked time as hours:minutes
    double decimal = 0;   // the same in decimal hours
};
// First period plus the second one when both its times are given (an empty time counts as 0).
Horas CalculaHoras(const QTime& inicial1, const QTime& final1, const QTime& inicial2, const QTime& final2);

struct HomemHora {
    int id = 0, funcionario = 0, idMovimento = 0;
    QDate lancamento, data;
    QTime inicial1, final1, inicial2, final2;
    bool almoco = false, janta = false, hospedagem = false;
    Currency valorAlmoco, valorJanta, valorHospedagem;
    // as listed
    QTime total;
    double decimal = 0;
    QString numero, cliente, nomeFuncionario;
    Currency custoHora;   // the employee's hourly cost
};
std::optional<HomemHora> HomemHoraPorId(int id);
// The employee and the service order are required; the worked time is computed here. Returns the key.
int GravaHomemHora(const HomemHora& h);
void ExcluiHomemHora(int id);
// The active rows of the range, of one employee (exact name) or of all (empty name), by day.
QList<HomemHora> HomensHora(const QString& funcionario, const QDate& de, const QDate& ate);
// The rows of one service order, with the hourly cost of each employee.
QList<HomemHora> HomensHoraDaOrdem(int idMovimento);

// The maker's support repairs of the stored worked time, over every row (deleted ones too).
struct TotalGravado {
    int id = 0;
    QTime total;
    double decimal = 0;
};
QList<TotalGravado> TotaisGravados();
// Rows without a second period's end: the total becomes the first period (a row whose end is before
// its start is left as it is). One transaction; returns the rows changed.
int CorrigeCamposVazios();
// Every row: the decimal hours from its stored total. One transaction; returns the rows changed.
int CorrigeTotalHoras();

struct TotaisHomemHora {
    double horas = 0;
    Currency custo, almoco, janta, hospedagem, geral;
};
TotaisHomemHora Totaliza(const QList<HomemHora>& linhas);

// "#0.00" with the decimal comma.
QString Valor2(Currency v);
QString Horas2(double horas);

} // namespace Frota
