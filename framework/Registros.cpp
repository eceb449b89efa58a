#include "framework/Registros.h"

#include "platform/ui/Dialogos.h"

#include <QWidget>

void IncluiRegistro(DataSet& ds) { ds.Append(); }

void AlteraRegistro(DataSet& ds, QWidget* campo)
{
    if (ds.IsEmpty()) return;
    ds.Edit();
    if (campo) campo->setFocus();
}

void GravaRegistro(DataSet& ds)
{
    if (!ds.emEdicao()) return;
    const bool inserindo = ds.State() == DataSet::Estado::Insercao;
    const int registro = ds.RecNo();
    ds.Post();
    if (!inserindo && registro > 0 && registro <= ds.RecordCount() && ds.RecNo() != registro) ds.setRecNo(registro);
}

void CancelaRegistro(DataSet& ds)
{
    if (ds.emEdicao()) ds.Cancel();
}

bool ExcluiRegistro(DataSet& ds)
{
    if (!ds.Active() || ds.IsEmpty()) return false;
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return false;
    const int registro = ds.RecNo();
    ds.Delete();
    if (!ds.IsEmpty()) ds.setRecNo(std::min(registro, ds.RecordCount()));
    return true;
}

void ConfirmaGravacao(DataSet& ds)
{
    if (!ds.emEdicao()) return;
    if (Dialogos::Confirma(QStringLiteral("Deseja salvar as alterações?"))) ds.Post();
    else ds.Cancel();
}

void PrimeiroRegistro(DataSet& ds) { ds.First(); }
void RegistroAnterior(DataSet& ds) { ds.Prior(); }
void ProximoRegistro(DataSet& ds) { ds.Next(); }
void UltimoRegistro(DataSet& ds) { ds.Last(); }
