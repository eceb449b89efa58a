/*
 * Edits one animal directly in the shared dataset dmCLF->cdsAnimal, to which the editors are
 * bound. The constructor builds the fields and then puts the dataset into edit or insert state;
 * saving checks the name and posts, while cancelling drops the pending row. The destructor covers
 * the remaining ways of closing. Both dmCLF and dmRAC must exist before the dialog is created.
 */
#include "registers/veiculos/formAnimaisCad.h"

#include "platform/data/Editores.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/clientes/dmCLF.h"
#include "registers/veiculos/dmVCL.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

TformAnimaisCad::TformAnimaisCad(QWidget* parent, int idCliFor, int idAnimal) : QDialog(parent)
{
    setObjectName(QStringLiteral("formAnimaisCad"));
    setWindowTitle(QStringLiteral("Cadastro de Animais"));
    DataSet* ds = dmCLF->cdsAnimal;
    // Species has no field here but is opened because the breed dataset looks up its species in
    // it. Lists already open are left as they are.
    for (DataSet* l : {dmRAC->cdsEspecie, dmRAC->cdsRaca, dmRAC->cdsPelagem})
        if (!l->Active()) l->Open();
    auto* layout = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral(" Dados do Animal "), this);
    auto* f = new QFormLayout(grupo);
    dblRaca = new DBLookupComboBox(grupo);
    dblRaca->setCampo(ds, QStringLiteral("CODRACA"));
    dblRaca->setLista(dmRAC->cdsRaca, QStringLiteral("CODRACA"), QStringLiteral("NOME"));
    QPushButton* btnRaca = nullptr;
    f->addRow(QStringLiteral("Raça"), CadastrosAuxiliares::ComBotao(dblRaca, btnRaca, QStringLiteral("Raça")));
    // The handler captures nothing and reaches the dataset through dmCLF, so the breed chosen in
    // the register goes into the row being edited at that moment.
    connect(btnRaca, &QPushButton::clicked, this, [] {
        ExecutaAcao([] { CadastrosAuxiliares::Escolhe(QStringLiteral("actCadRacaExecute"), *dmCLF->cdsAnimal, QStringLiteral("CODRACA"),
                                                      QStringLiteral("CODRACA")); });
    });
    dblPelagem = new DBLookupComboBox(grupo);
    dblPelagem->setCampo(ds, QStringLiteral("CODPELAGEM"));
    dblPelagem->setLista(dmRAC->cdsPelagem, QStringLiteral("CODPELAGEM"), QStringLiteral("NOME"));
    QPushButton* btnPelagem = nullptr;
    f->addRow(QStringLiteral("Pelagem"), CadastrosAuxiliares::ComBotao(dblPelagem, btnPelagem, QStringLiteral("Pelagem")));
    connect(btnPelagem, &QPushButton::clicked, this, [] {
        ExecutaAcao([] { CadastrosAuxiliares::Escolhe(QStringLiteral("actCadPelagemExecute"), *dmCLF->cdsAnimal,
                                                      QStringLiteral("CODPELAGEM"), QStringLiteral("CODPELAGEM")); });
    });
    auto edit = [&](const QString& rotulo, const char* c) {
        auto* e = new DBEdit(grupo);
        e->setCampo(ds, QLatin1String(c));
        f->addRow(rotulo, e);
        return e;
    };
    dbeNome = edit(QStringLiteral("Nome"), "NOME");
    dbeDtNascimento = edit(QStringLiteral("Dt.Nascimento"), "DTNASCIMENTO");
    dbeDtProxTosa = edit(QStringLiteral("Dt.Prox.Tosa"), "DTPROXTOSA");
    dbeDtProxBanho = edit(QStringLiteral("Dt.Prox.Banho"), "DTPROXBANHO");
    layout->addWidget(grupo);
    const BotoesGravacao botoes = AdicionaSalvarCancelar(
        this, layout, [this] { btnSalvarClick(); }, [this] { btnCancelarClick(); });
    btnSalvar = botoes.salvar;
    btnCancelar = botoes.cancelar;

    // An animal that is not found is treated like a new one: with idAnimal 0, or with a code
    // missing from the dataset, a row is appended and tied to the customer.
    if (idAnimal > 0 && ds->Locate(QStringLiteral("ID_ANIMAL"), idAnimal)) {
        ds->Edit();
    } else {
        ds->Append();
        ds->FieldByName(QStringLiteral("ID_CLIFOR")).SetAsInteger(idCliFor);
        m_novo = true;
    }
    dbeNome->setFocus();
}

TformAnimaisCad::~TformAnimaisCad()
{
    // Esc closes the dialog without passing through btnCancelarClick; without this the shared
    // dataset would stay in edit state. After a successful save there is normally nothing left to
    // cancel.
    if (dmCLF->cdsAnimal->emEdicao()) dmCLF->cdsAnimal->Cancel();
}

bool TformAnimaisCad::btnSalvarClick()
{
    DataSet* ds = dmCLF->cdsAnimal;
    // Must come before the check, which reads the dataset's field and not the text in the editor.
    ds->UpdateRecord();
    // A name made only of spaces counts as empty. The dialog then stays open with the row still
    // being edited.
    if (ds->FieldByName(QStringLiteral("NOME")).AsString().trimmed().isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Nome do Animal é obrigatório!"));
        dbeNome->setFocus();
        return false;
    }
    ds->Post();
    // Only a new animal sets the Tag; saving an existing one leaves its value untouched.
    if (m_novo) ds->Tag = 99;
    accept();
    return true;
}

void TformAnimaisCad::btnCancelarClick()
{
    // The row is cancelled before the dialog closes, so the caller finds the dataset out of edit
    // state.
    if (dmCLF->cdsAnimal->emEdicao()) dmCLF->cdsAnimal->Cancel();
    reject();
}
