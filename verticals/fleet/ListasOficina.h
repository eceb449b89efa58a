#pragma once
// The choices of the workshop windows: the fleet's vehicles by model, the open service orders by
// number, the staff not dismissed by name. Each list starts with a blank item (data 0).

class QComboBox;

namespace ListasOficina {
void Veiculos(QComboBox* c);
void OrdensAbertas(QComboBox* c);
void Funcionarios(QComboBox* c);
} // namespace ListasOficina
