#pragma once
// The record helpers of the register windows.

#include "platform/data/DataSet.h"

class QWidget;

void IncluiRegistro(DataSet& ds);
// Puts a non-empty dataset into edit and focuses `campo` (when given).
void AlteraRegistro(DataSet& ds, QWidget* campo = nullptr);
// Posts when editing or inserting and stays on the same record number.
void GravaRegistro(DataSet& ds);
void CancelaRegistro(DataSet& ds);
// Asks "Confirma exclusão do registro?" and on yes deletes the current record, staying on the same
// row number or on the last one; returns whether it deleted.
bool ExcluiRegistro(DataSet& ds);
// Asks "Deseja salvar as alterações?": yes posts, no cancels.
void ConfirmaGravacao(DataSet& ds);
void PrimeiroRegistro(DataSet& ds);
void RegistroAnterior(DataSet& ds);
void ProximoRegistro(DataSet& ds);
void UltimoRegistro(DataSet& ds);

class DBComboBox;
class QWidget;
// The buttons of a simple register window follow its dataset: browsing enables Novo, the list
// and, with rows, Alterar and Excluir; editing enables Salvar, Cancelar and the data panel.
void AjustaBotoesRegistro(const DataSet& ds, QWidget* novo, QWidget* alterar, QWidget* excluir, QWidget* salvar, QWidget* cancelar,
                          QWidget* dados, QWidget* lista);
// A fixed list filled from a statement of two columns (stored value, shown text), with an empty
// first item.
void EncheListaSql(DBComboBox* lista, const QString& sql);
// The state (UF) of a city of CLF_CIDADE; empty for none.
QString EstadoDaCidade(const QVariant& codCidade);
