#pragma once
// A transport vehicle of an owner (TRA_VEICULO): a tractor or a trailer by its category, the
// trailer a tractor pulls, its plate and documents; read and written whole.

#include "verticals/freight/ConsultaFrete.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Frete {

struct VeiculoTransporte {
    int codVeiculo = 0;   // 0 until first written
    int idProprietario = 0;
    int codCategoria = 0, codModelo = 0, codCor = 0, codCidade = 0, codVinculado = 0;
    QString placa;        // without the hyphen
    int anoModelo = 0, anoFabricacao = 0;
    QString chassi, renavam;
    QDate dtAdesao, dtSaida;
    int rntrc = 0;
};

// Reads a vehicle; throws RecusaFrete("Veículo não encontrado!") when there is none.
VeiculoTransporte LeVeiculo(int codVeiculo);
// Whether a vehicle of that category is a trailer (TR_CARRETA), which pulls no other.
bool Carreta(int codCategoria);
// Writes the vehicle (a new one draws its code and belongs to its owner); a trailer keeps no
// linked trailer. Returns the code.
int GravaVeiculo(VeiculoTransporte v);

// The owner's other trailers, the candidates for the trailer a vehicle pulls ("PLACA (CATEGORIA)").
QList<ItemLista> CarretasDoProprietario(int idProprietario, int exceto);
// The vehicle categories, colours, models ("MODELO - MARCA") and cities ("NOME - UF") to choose from.
QList<ItemLista> CategoriasVeiculo();
QList<ItemLista> CoresVeiculo();
QList<ItemLista> ModelosVeiculo();
QList<ItemLista> CidadesVeiculo();
// The brand of a model and the state of a city, shown beside them.
QString MarcaDoModelo(int codModelo);
QString EstadoDaCidade(int codCidade);

} // namespace Frete
