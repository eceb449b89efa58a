#pragma once
// The prints of a service order: its vehicle check-in sheet, filled from the order and its check
// list or blank, and the costs of its trips (km driven × the vehicle's cost per km) and of its
// crew's hours.

#include <QMap>
#include <QString>
#include <QStringList>

namespace ImpressosOrdem {

// "Reserva", "1/4", "1/2", "3/4", "Cheio"; empty for any other code.
QString NivelCombustivel(const QString& codigo);
// The customer's comment in pieces of 100 characters, five at most (the rest is not printed).
QStringList PartesComentario(const QString& texto);
// The vehicle's visual condition: characters 1-85 and, when longer, 86-180.
QStringList PartesObservacao(const QString& texto);

struct FolhaCheckList {
    QString numero, cliente, veiculo, placa, dataEntrada, horario, telefone, cor, km, combustivelChegada, combustivelSaida;
    QMap<QString, bool> itens;   // by caption: "Extintor", "Triângulo" ... marked when present
    QStringList comentario, observacao;
};
// The sheet of the order; `comDados` false empties the order's and the customer's fields.
FolhaCheckList CheckList(int idMovimento, bool comDados);
void ImprimeCheckList(const FolhaCheckList& f);
void ImprimeCustoKm(int idMovimento);
void ImprimeCustoHomemHora(int idMovimento);

} // namespace ImpressosOrdem
