/*
 * Edits one street in the shared data set dmCLF->cdsEnderecoCad. The constructor refreshes the
 * lookup lists, opens the record by its key and puts it in edit or append before the user sees it.
 * Saving checks the required fields and posts; cancelling, or destroying the window in any other
 * way, drops the pending change and closes the data set. Since the data set is shared, just one
 * such window can work at a time.
 */
#include "registers/enderecos/formCadLogradouro.h"

#include "platform/core/Abort.h"
#include "platform/data/Editores.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/dmCLF.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TFormCadLogradouro::TFormCadLogradouro(QWidget* parent, int codigo, int codCidade) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormCadLogradouro"));
    setWindowTitle(QStringLiteral("Dados do Endereço"));
    DataSet* ds = dmCLF->cdsEnderecoCad;
    for (DataSet* l : {dmCLF->cdsTpEndereco, dmCLF->cdsBairro, dmCLF->cdsCidade})
    {
        // Read again: a district or city renamed meanwhile shows its new name.
        l->Close();
        l->Open();
    }
    // The key parameter takes effect when the query is opened, so the data set is closed first and
    // opened again with the new code.
    ds->Close();
    ds->setParametro(QStringLiteral("CODENDERECO"), codigo);
    ds->Open();

    auto* layout = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dbeCodigo = new DBEdit(this);
    dbeCodigo->setCampo(ds, QStringLiteral("CODENDERECO"));
    dbeCodigo->setReadOnly(true);
    dblTipo = new DBLookupComboBox(this);
    dblTipo->setCampo(ds, QStringLiteral("CODTIPO"));
    dblTipo->setLista(dmCLF->cdsTpEndereco, QStringLiteral("CODTIPOENDERECO"), QStringLiteral("NOME"));
    dbeLogradouro = new DBEdit(this);
    dbeLogradouro->setCampo(ds, QStringLiteral("LOGRADOURO"));
    dbeCEP = new DBEdit(this);
    dbeCEP->setCampo(ds, QStringLiteral("CEP"));
    dblBairro = new DBLookupComboBox(this);
    dblBairro->setCampo(ds, QStringLiteral("CODBAIRRO"));
    dblBairro->setLista(dmCLF->cdsBairro, QStringLiteral("CODBAIRRO"), QStringLiteral("NOME"));
    dblBairro->setObjectName(QStringLiteral("dblBairro"));
    dblCidade = new DBLookupComboBox(this);
    dblCidade->setCampo(ds, QStringLiteral("CODCIDADE"));
    dblCidade->setLista(dmCLF->cdsCidade, QStringLiteral("CODCIDADE"), QStringLiteral("NOMEUF"));
    dblCidade->setObjectName(QStringLiteral("dblCidade"));
    edtEstado = new QLineEdit(this);
    edtEstado->setReadOnly(true);
    f->addRow(QStringLiteral("Código:"), dbeCodigo);
    f->addRow(QStringLiteral("Tipo:"), dblTipo);
    f->addRow(QStringLiteral("Nome da Rua:"), dbeLogradouro);
    f->addRow(QStringLiteral("CEP:"), dbeCEP);
    f->addRow(QStringLiteral("Bairro:"), dblBairro);
    f->addRow(QStringLiteral("Cidade:"), dblCidade);
    f->addRow(QStringLiteral("Estado"), edtEstado);
    layout->addLayout(f);
    const BotoesGravacao botoes = AdicionaSalvarCancelar(
        this, layout, [this] { btnSalvarClick(); }, [this] { btnCancelarClick(); });
    btnSalvar = botoes.salvar;
    btnCancelar = botoes.cancelar;

    // A positive code whose record is no longer found also falls into the append branch, so the
    // window then enters a new street.
    if (codigo > 0 && !ds->IsEmpty()) {
        ds->Edit();
    } else {
        ds->Append();
        // The suggested city is written only to a new record; an existing street keeps its own.
        if (codCidade > 0) ds->FieldByName(QStringLiteral("CODCIDADE")).SetAsInteger(codCidade);
        dblTipo->setFocus();
    }
    // The state is not bound to the street record. It comes from the row of the city list that has
    // the street's city code.
    edtEstado->setText(dmCLF->cdsCidade->Lookup(QStringLiteral("CODCIDADE"), ds->FieldByName(QStringLiteral("CODCIDADE")).Value(),
                                                QStringLiteral("SIGLAESTADO")).toString());
}

TFormCadLogradouro::~TFormCadLogradouro()
{
    DataSet* ds = dmCLF->cdsEnderecoCad;
    // After a successful save the record is no longer in edit and nothing is cancelled. This
    // covers a window closed without either button, which would otherwise leave the shared data
    // set in edit.
    if (ds->emEdicao()) ds->Cancel();
    ds->Close();
}

bool TFormCadLogradouro::btnSalvarClick()
{
    DataSet* ds = dmCLF->cdsEnderecoCad;
    // Brings the text still held by the editors into the record, so that the tests below see what
    // is on screen.
    ds->UpdateRecord();
    // A lookup key counts as chosen only when it is above zero.
    auto positivo = [ds](const char* c) { return ds->FieldByName(QLatin1String(c)).AsInteger() > 0; };
    // Text made only of spaces counts as missing.
    auto preenchido = [ds](const char* c) { return !ds->FieldByName(QLatin1String(c)).AsString().trimmed().isEmpty(); };
    if (!positivo("CODTIPO") || !positivo("CODBAIRRO") || !positivo("CODCIDADE") || !preenchido("LOGRADOURO") ||
        !preenchido("CEP")) {
        Dialogos::MostraAviso(QStringLiteral("Todos os campos desta janela são obrigatórios!"));
        dblTipo->setFocus();
        return false;
    }
    // The window is accepted only after the post, so the caller reloads its list with the change
    // already written.
    ds->Post();   // applied at once; a refusal is shown and the street stays in edit
    accept();
    return true;
}

void TFormCadLogradouro::btnCancelarClick()
{
    // The record leaves edit before the dialog closes; the destructor then only has to close the
    // data set.
    if (dmCLF->cdsEnderecoCad->emEdicao()) dmCLF->cdsEnderecoCad->Cancel();
    reject();
}
