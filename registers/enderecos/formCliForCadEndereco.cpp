/*
 * Edits one address inside dmCLF->cdsEndCliFor, which the caller must have open on the right
 * customer. The constructor puts the record in edit or append, and the bound editors write
 * straight into it. The buttons beside the fields fill it from other registers: the street list
 * answers through the Tag of cdsEndereco, the small lookups through CadastrosAuxiliares. Saving
 * posts the record; every other way out cancels it. The data set itself stays open for the caller.
 */
#include "registers/enderecos/formCliForCadEndereco.h"

#include "framework/Parametros.h"
#include "platform/data/Editores.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/clientes/dmCLF.h"
#include "registers/enderecos/formLogradouro.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TformCliForCadEndereco::TformCliForCadEndereco(QWidget* parent, int codigo, int codTipo, bool principal,
                                               const QString& legenda)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formCliForCadEndereco"));
    setWindowTitle(legenda.isEmpty() ? QStringLiteral("Cadastro de Endereços") : legenda);
    for (DataSet* l : {dmCLF->cdsTipoEndereco, dmCLF->cdsCidade, dmCLF->cdsBairro, dmCLF->cdsEstado})
    {
        // Read again: a district or city renamed meanwhile shows its new name.
        l->Close();
        l->Open();
    }
    DataSet* ds = dmCLF->cdsEndCliFor;

    auto* layout = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    auto* linhaRua = new QHBoxLayout;
    dbeLogradouro = new DBEdit(this);
    dbeLogradouro->setCampo(ds, QStringLiteral("LOGRADOURO"));
    dbeLogradouro->setObjectName(QStringLiteral("dbeLogradouro"));
    btnRua = new QPushButton(QStringLiteral("..."), this);
    btnRua->setObjectName(QStringLiteral("btnRua"));
    linhaRua->addWidget(dbeLogradouro, 1);
    linhaRua->addWidget(btnRua);
    f->addRow(QStringLiteral("Nome da Rua"), linhaRua);
    dbeNumero = new DBEdit(this);
    dbeNumero->setCampo(ds, QStringLiteral("NUMERO"));
    f->addRow(QStringLiteral("Número"), dbeNumero);
    dbeComplemento = new DBEdit(this);
    dbeComplemento->setCampo(ds, QStringLiteral("COMPLEMENTO"));
    f->addRow(QStringLiteral("Complemento"), dbeComplemento);
    dblTipo = new DBLookupComboBox(this);
    dblTipo->setCampo(ds, QStringLiteral("CODTIPO"));
    dblTipo->setObjectName(QStringLiteral("dblTipo"));
    dblTipo->setLista(dmCLF->cdsTipoEndereco, QStringLiteral("CODTIPOENDERECO"), QStringLiteral("NOME"));
    // ComBotao also delivers the button that goes beside the combo, so btnTipo, btnBairro and
    // btnCidade exist only after these rows are built. That is why their signals are connected
    // further down.
    f->addRow(QStringLiteral("Tipo"), CadastrosAuxiliares::ComBotao(dblTipo, btnTipo, QStringLiteral("Cadastro de Tipos de Logradouro")));
    dbeCEP = new DBEdit(this);
    dbeCEP->setCampo(ds, QStringLiteral("CEP"));
    f->addRow(QStringLiteral("CEP"), dbeCEP);
    dblBairro = new DBLookupComboBox(this);
    dblBairro->setCampo(ds, QStringLiteral("CODBAIRRO"));
    dblBairro->setLista(dmCLF->cdsBairro, QStringLiteral("CODBAIRRO"), QStringLiteral("NOME"));
    dblBairro->setObjectName(QStringLiteral("dblBairro"));
    f->addRow(QStringLiteral("Bairro"), CadastrosAuxiliares::ComBotao(dblBairro, btnBairro, QStringLiteral("Cadastro de Bairros")));
    dblCidade = new DBLookupComboBox(this);
    dblCidade->setCampo(ds, QStringLiteral("CODCIDADE"));
    dblCidade->setLista(dmCLF->cdsCidade, QStringLiteral("CODCIDADE"), QStringLiteral("NOMEUF"));
    dblCidade->setObjectName(QStringLiteral("dblCidade"));
    f->addRow(QStringLiteral("Cidade"), CadastrosAuxiliares::ComBotao(dblCidade, btnCidade, QStringLiteral("Cadastro de Cidades")));
    connect(btnTipo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnTipoClick(); }); });
    connect(btnBairro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnBairroClick(); }); });
    connect(btnCidade, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCidadeClick(); }); });
    layout->addLayout(f);
    const BotoesGravacao botoes = AdicionaSalvarCancelar(
        this, layout, [this] { btnSalvarClick(); }, [this] { btnCancelarClick(); });
    btnSalvar = botoes.salvar;
    btnCancelar = botoes.cancelar;
    connect(btnRua, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnRuaClick(); }); });

    // When the code is zero or not among the loaded addresses, a new one is appended instead.
    if (codigo > 0 && ds->Locate(QStringLiteral("CODCLIFORENDERECO"), codigo)) {
        ds->Edit();
    } else {
        ds->Append();
        // The default city applies to new addresses alone; zero or no configured value leaves the
        // city blank.
        const int padrao = PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro(0);
        if (padrao > 0) ds->FieldByName(QStringLiteral("CODCIDADE")).SetAsInteger(padrao);
    }
    // These two fields are set after Edit or Append, since the record must be in edit to take
    // values. A type of 0 keeps the one already there, while the principal flag is overwritten
    // even on an existing address.
    if (codTipo > 0) ds->FieldByName(QStringLiteral("CODTIPO")).SetAsInteger(codTipo);
    ds->FieldByName(QStringLiteral("PRINCIPAL")).SetAsInteger(principal ? 1 : 0);
    dbeLogradouro->setFocus();
}

TformCliForCadEndereco::~TformCliForCadEndereco()
{
    // Runs for a window closed without a button too. Once saved, m_gravou keeps the destructor
    // away from the data set, even if it has since gone back into edit.
    if (!m_gravou && dmCLF->cdsEndCliFor->emEdicao()) dmCLF->cdsEndCliFor->Cancel();
}

void TformCliForCadEndereco::btnRuaClick()
{
    DataSet* ruas = dmCLF->cdsEndereco;
    DataSet* ds = dmCLF->cdsEndCliFor;
    // The Tag carries the request and the answer. 99 asks the list to act as a picker; it comes
    // back as 100 for a chosen street, as -100 when only the city was settled, and still 99 when
    // the list was just closed, in which case the address is left alone.
    ruas->Tag = 99;
    {
        // The inner block destroys the list before its answer is read. Its rows remain readable
        // because the list's destructor closes only the lookup tables it opened itself, and
        // cdsEndereco is not one of them.
        TFormLogradouro lista(this);
        Dialogos::Modal(lista);
    }
    if (ruas->Tag == 100) {
        // The type goes in front of the street name: "RUA" and "DAS FLORES" give "RUA DAS FLORES".
        // The outer trim removes the leading space when the type is blank, and the result is cut
        // at 50 characters.
        ds->FieldByName(QStringLiteral("LOGRADOURO"))
            .SetValue((ruas->FieldByName(QStringLiteral("TIPO")).AsString().trimmed() + QLatin1Char(' ') +
                       ruas->FieldByName(QStringLiteral("LOGRADOURO")).AsString().trimmed())
                          .trimmed()
                          .left(50));
        // These columns have the same name in both data sets, so one name serves for reading and
        // writing.
        for (const char* c : {"CODCIDADE", "CODBAIRRO", "CEP"})
            ds->FieldByName(QLatin1String(c)).SetValue(ruas->FieldByName(QLatin1String(c)).Value());
        // The list cannot supply the house number, so typing continues there.
        dbeNumero->setFocus();
    } else if (ruas->Tag == -100) {
        // The list leaves the city cursor on the city chosen there. The cursor survives because
        // this window opened cdsCidade beforehand, so the list does not close it on leaving.
        DataSet* cid = dmCLF->cdsCidade;
        ds->FieldByName(QStringLiteral("CODCIDADE")).SetValue(cid->FieldByName(QStringLiteral("CODCIDADE")).Value());
        const QString cep = cid->FieldByName(QStringLiteral("CEP")).AsString().trimmed();
        // A city without a CEP of its own leaves the one already in the address untouched.
        if (!cep.isEmpty()) ds->FieldByName(QStringLiteral("CEP")).SetValue(cep);
    }
}

void TformCliForCadEndereco::btnTipoClick()
{
    // The key has a different name on each side: CODTIPO in the address, CODTIPOENDERECO in the
    // register.
    CadastrosAuxiliares::Escolhe(QStringLiteral("actCadTipoEnderecoExecute"), *dmCLF->cdsEndCliFor, QStringLiteral("CODTIPO"),
                                 QStringLiteral("CODTIPOENDERECO"));
}

void TformCliForCadEndereco::btnBairroClick()
{
    CadastrosAuxiliares::Escolhe(QStringLiteral("actCadBairroExecute"), *dmCLF->cdsEndCliFor, QStringLiteral("CODBAIRRO"),
                                 QStringLiteral("CODBAIRRO"));
}

void TformCliForCadEndereco::btnCidadeClick()
{
    CadastrosAuxiliares::Escolhe(QStringLiteral("actCadCidadeExecute"), *dmCLF->cdsEndCliFor, QStringLiteral("CODCIDADE"),
                                 QStringLiteral("CODCIDADE"));
}

void TformCliForCadEndereco::btnSalvarClick()
{
    DataSet* ds = dmCLF->cdsEndCliFor;
    // With nothing in edit there is nothing to post, and the window still closes as saved.
    if (ds->emEdicao()) ds->Post();
    // Set after the post, so if Post is left by an exception the destructor still cancels the
    // record.
    m_gravou = true;
    accept();
}

void TformCliForCadEndereco::btnCancelarClick()
{
    // Undoes the edit or the appended row before closing, so the caller finds its data set back in
    // browse.
    if (dmCLF->cdsEndCliFor->emEdicao()) dmCLF->cdsEndCliFor->Cancel();
    reject();
}
