/*
 * Gives register windows one set of rules for moving through, editing, posting and deleting the
 * rows of a DataSet. The dataset's edit state steers them: saving and cancelling do nothing
 * outside an edit, and AjustaBotoesRegistro turns the same state into enabled widgets, so it must
 * be called again after each change of state. The last two functions query the database through
 * dmSYS instead.
 */
#include "framework/Registros.h"

#include "framework/dmSYS.h"
#include "platform/data/Editores.h"

#include "platform/ui/Dialogos.h"

#include <QSqlQuery>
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
    // State and row number are read first, because Post ends the edit and may move the current
    // row.
    const bool inserindo = ds.State() == DataSet::Estado::Insercao;
    const int registro = ds.RecNo();
    ds.Post();
    // Only an edited row is returned to, by number and not by key; after an insert the position is
    // left as Post set it.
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
    // Deleting row 5 of 5 leaves 4, so min(5, 4) selects the new last row; deleting row 2 selects
    // the row that followed it.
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

void AjustaBotoesRegistro(const DataSet& ds, QWidget* novo, QWidget* alterar, QWidget* excluir, QWidget* salvar, QWidget* cancelar,
                          QWidget* dados, QWidget* lista)
{
    const bool editando = ds.emEdicao();
    const bool temLinhas = ds.Active() && !ds.IsEmpty();
    novo->setEnabled(!editando);
    alterar->setEnabled(!editando && temLinhas);
    excluir->setEnabled(!editando && temLinhas);
    salvar->setEnabled(editando);
    cancelar->setEnabled(editando);
    dados->setEnabled(editando);
    // Locked while editing, so the user cannot pick another row with changes pending.
    lista->setEnabled(!editando);
}

void EncheListaSql(DBComboBox* lista, const QString& sql)
{
    // Both lists start with an empty entry and grow together, so each shown name keeps the index
    // of its key.
    QStringList nomes{QString()}, chaves{QString()};
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) {
        chaves << q.value(0).toString();
        nomes << q.value(1).toString();
    }
    lista->setItens(nomes, chaves);
}

QString EstadoDaCidade(const QVariant& codCidade)
{
    if (!codCidade.isValid() || codCidade.isNull()) return QString();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SIGLAESTADO FROM CLF_CIDADE WHERE CODCIDADE = ?"), {codCidade});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}
