/*
 * Edits a customer's vehicle in the shared dataset dmCLF->cdsBuscaVeiculo, with two small helpers
 * producing the bound text fields and lookups. The constructor locates the vehicle or starts a new
 * one through novoVeiculo(), which the save step calls again when several vehicles are entered in
 * a row. Cancelling and the destructor both drop a row that has not been posted. dmCLF and dmVCL
 * must exist beforehand.
 */
#include "registers/veiculos/formVeiculoCad.h"

#include "framework/Parametros.h"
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

// m_idCliFor keeps the customer's code beyond the constructor, since each further vehicle needs
// it.
TformVeiculoCad::TformVeiculoCad(QWidget* parent, int idCliFor, int idVeiculo) : QDialog(parent), m_idCliFor(idCliFor)
{
    setObjectName(QStringLiteral("formVeiculoCad"));
    setWindowTitle(QStringLiteral("Cadastro de Veículos"));
    DataSet* ds = dmCLF->cdsBuscaVeiculo;
    // Makes have no field in this form; they are opened, ahead of the models, because the model
    // dataset looks up its make there. Cities come from the customer module, not from dmVCL.
    for (DataSet* l : {dmVCL->cdsMarca, dmVCL->cdsModelo, dmVCL->cdsCombustivel, dmVCL->cdsCor, dmVCL->cdsMotor,
                       dmVCL->cdsCategoriaVCL, dmCLF->cdsCidade})
        if (!l->Active()) l->Open();
    auto* layout = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral(" Dados do Veículo "), this);
    auto* f = new QFormLayout(grupo);
    auto edit = [&](const QString& rotulo, const char* c) {
        auto* e = new DBEdit(grupo);
        // The object name is the prefix plus the column, so PLACA gives "dbePLACA"; the lookups do
        // the same with "dbl".
        e->setObjectName(QStringLiteral("dbe") + QLatin1String(c));
        e->setCampo(ds, QLatin1String(c));
        f->addRow(rotulo, e);
        return e;
    };
    // Each lookup has its register beside it (and F10 in it): a row chosen there fills the vehicle.
    auto lookup = [&](const QString& rotulo, const char* c, DataSet* lista, const char* chave, const char* acao) {
        auto* l = new DBLookupComboBox(grupo);
        l->setObjectName(QStringLiteral("dbl") + QLatin1String(c));
        l->setCampo(ds, QLatin1String(c));
        l->setLista(lista, QLatin1String(chave), QStringLiteral("NOME"));
        QPushButton* b = nullptr;
        f->addRow(rotulo, CadastrosAuxiliares::ComBotao(l, b, rotulo));
        // The click comes long after this helper has returned, so the names are turned into
        // strings that the handler keeps by value.
        const QString a = QLatin1String(acao), campo = QLatin1String(c), k = QLatin1String(chave);
        connect(b, &QPushButton::clicked, this, [a, campo, k] {
            ExecutaAcao([&] { CadastrosAuxiliares::Escolhe(a, *dmCLF->cdsBuscaVeiculo, campo, k); });
        });
        return l;
    };
    dbePlaca = edit(QStringLiteral("Placa"), "PLACA");
    dblModelo = lookup(QStringLiteral("Modelo"), "CODMODELO", dmVCL->cdsModelo, "CODMODELO", "ModelodeVeculo2Click");
    dblCombustivel = lookup(QStringLiteral("Combustível"), "CODCOMBUSTIVEL", dmVCL->cdsCombustivel, "CODCOMBUSTIVEL", "ipodeCombustvel1Click");
    dblCor = lookup(QStringLiteral("Cor"), "CODCOR", dmVCL->cdsCor, "CODCOR", "Cor3Click");
    dblMotor = lookup(QStringLiteral("Motor"), "CODMOTOR", dmVCL->cdsMotor, "CODMOTOR", "actCadMotorExecute");
    dbeAno = edit(QStringLiteral("Ano Fab."), "ANO");
    dbeAnoModelo = edit(QStringLiteral("Ano Mod."), "ANOMODELO");
    dbeMediaKm = edit(QStringLiteral("Média KM Mês"), "MEDIAKMMES");
    dbeKmAtual = edit(QStringLiteral("KM Atual"), "KMATUAL");
    dbeChassi = edit(QStringLiteral("Nº Chassi"), "CHASSI");
    dbeRenavam = edit(QStringLiteral("Nº Renavam"), "RENAVAM");
    dblCidade = lookup(QStringLiteral("Cidade"), "CODCIDADE", dmCLF->cdsCidade, "CODCIDADE", "actCadCidadeExecute");
    dblCategoria = lookup(QStringLiteral("Categoria"), "CODCATEGORIAVCL", dmVCL->cdsCategoriaVCL, "CODCATEGORIAVCL", "actCadCategoriaVclExecute");
    dbeFinanciado = edit(QStringLiteral("Vlr.Financiamento (se houver)"), "VALORFINANCIADO");
    chkAtivo = new DBCheckBox(QStringLiteral("Veículo Ativo"), grupo);
    // These texts have to match what novoVeiculo() writes to STATUS: its 1 shows as ticked, and 0
    // as unticked.
    chkAtivo->ValueChecked = QStringLiteral("1");
    chkAtivo->ValueUnchecked = QStringLiteral("0");
    chkAtivo->setCampo(ds, QStringLiteral("STATUS"));
    f->addRow(QString(), chkAtivo);
    layout->addWidget(grupo);
    const BotoesGravacao botoes = AdicionaSalvarCancelar(
        this, layout, [this] { btnSalvarClick(); }, [this] { btnCancelarClick(); });
    btnSalvar = botoes.salvar;
    btnCancelar = botoes.cancelar;

    // A code of 0, or one that Locate does not find, leads to a new vehicle.
    if (idVeiculo > 0 && ds->Locate(QStringLiteral("ID_VEICULO"), idVeiculo)) ds->Edit();
    else novoVeiculo();
    dbePlaca->setFocus();
}

TformVeiculoCad::~TformVeiculoCad()
{
    // Covers closing with Esc, which does not call btnCancelarClick, so that no half-filled row is
    // left in the shared dataset.
    if (dmCLF->cdsBuscaVeiculo->emEdicao()) dmCLF->cdsBuscaVeiculo->Cancel();
}

// Appends a row with its starting values: the customer, the default city and active status. It
// must be called with no unsaved row pending, as it is after a post.
void TformVeiculoCad::novoVeiculo()
{
    DataSet* ds = dmCLF->cdsBuscaVeiculo;
    ds->Append();
    ds->FieldByName(QStringLiteral("ID_CLIFOR")).SetAsInteger(m_idCliFor);
    const int cidade = PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro(0);
    // Without a positive default city the field stays empty instead of receiving 0 as a code.
    if (cidade > 0) ds->FieldByName(QStringLiteral("CODCIDADE")).SetAsInteger(cidade);
    ds->FieldByName(QStringLiteral("STATUS")).SetAsInteger(1);
    m_novo = true;
}

// Returns false only when the check fails. True does not mean that the dialog has closed, since it
// may have gone on to another vehicle.
bool TformVeiculoCad::btnSalvarClick()
{
    DataSet* ds = dmCLF->cdsBuscaVeiculo;
    // Comes before the checks because they read the dataset's fields, not the editors.
    ds->UpdateRecord();
    // Either gap is enough to refuse: a plate of blanks with a model chosen fails, and so does a
    // plate without a model.
    if (ds->FieldByName(QStringLiteral("PLACA")).AsString().trimmed().isEmpty() ||
        ds->FieldByName(QStringLiteral("CODMODELO")).IsNull()) {
        Dialogos::Mensagem(QStringLiteral("O nº da Placa e o Modelo é obrigatório!"));
        return false;
    }
    if (ds->emEdicao()) ds->Post();
    // Asked only for new vehicles. After a yes the form stays open on a fresh row and m_novo
    // remains true, so the question returns after each save until the answer is no.
    if (m_novo && Dialogos::Confirma(QStringLiteral("Incluir mais veículos?"))) {
        novoVeiculo();
        dbePlaca->setFocus();
        return true;
    }
    accept();
    return true;
}

void TformVeiculoCad::btnCancelarClick()
{
    // Drops only the row being entered. Vehicles posted earlier in the same session remain in the
    // dataset, although the dialog ends as rejected.
    if (dmCLF->cdsBuscaVeiculo->emEdicao()) dmCLF->cdsBuscaVeiculo->Cancel();
    reject();
}
