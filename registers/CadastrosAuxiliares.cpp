/*
 * Keeps one table of small lookup registers and opens any of them by the name of its main-window
 * action. An entry holds functions rather than data sets, so the lists are fetched only when a
 * register is opened. Abre and Escolhe both find the entry, check the right, prepare the list and
 * show the grid; Escolhe also passes the chosen row back through the list's Tag. The menu entries
 * go through the same table, and Acrescenta lets other areas add to it.
 */
#include "registers/CadastrosAuxiliares.h"

#include "framework/Acesso.h"
#include "framework/Busca.h"
#include "framework/MenuPrincipal.h"
#include "framework/formCadGrid.h"
#include "framework/dmGER.h"
#include "registers/assistencia/dmASS.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "platform/ui/Componentes.h"
#include "registers/veiculos/dmVCL.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <functional>

namespace CadastrosAuxiliares {

namespace {

// A key other settings name the row by, drawn from its counter on saving: shown in the grid as
// "Código" and not typed there (the grid starts a new row on the name); only the save writes it.
void mostraCodigo(DataSet& ds, const char* campo)
{
    Campo& c = ds.FieldByName(QLatin1String(campo));
    c.setDisplayLabel(QStringLiteral("Código"));
    c.Tag = 1;
    // The read-only flag doubles as the mark that the hook below is in place. The list is prepared
    // on each opening, and without this test every opening would wrap BeforePost once more.
    if (c.ReadOnly()) return;   // prepared before
    const QString nome = QLatin1String(campo);
    // The earlier BeforePost is copied into the new one and still runs, with the key unlocked
    // around it so that it can write the code. Dropping `antes` would lose whatever the list did
    // before posting.
    ds.BeforePost = [antes = ds.BeforePost, nome](DataSet& d) {
        Campo& k = d.FieldByName(nome);
        k.setReadOnly(false);
        // The earlier hook may throw to stop the save. The key is locked again before the
        // exception goes on, or the user could type in it after the failed save.
        try {
            if (antes) antes(d);
        } catch (...) {
            k.setReadOnly(true);
            throw;
        }
        k.setReadOnly(true);
    };
    // Set after the hook is installed, so that a read-only key implies a hook able to unlock it.
    c.setReadOnly(true);
}

// A table local to the function is built on the first call, so it is ready even when menus are
// registered during static initialization, whatever the order of the source files. It is returned
// by reference because Acrescenta adds to it.
QList<Cadastro>& cadastros()
{
    const QString logr = QStringLiteral("Logradouro");
    const QString assistencia = QStringLiteral("Assistência Técnica");
    static QList<Cadastro> c = {
        // The city's code is what the settings name the company's city by (CF_CIDADE_PADRAO): shown.
        {"actCadCidadeExecute", "Logradouro", "Cidade", "Cadastro de Cidades", [] { return dmCLF->cdsCidade; }, {logr}, nullptr,
         [](DataSet& ds) {
             // Runs on the open list: FieldByName inside needs the fields to exist.
             mostraCodigo(ds, "CODCIDADE");
             for (const auto& [campo, titulo] : {std::pair{"SIGLAESTADO", "UF"}, {"CODIGO_IBGE", "Código IBGE"}, {"MUNICIPIO", "Município"},
                                                 {"NOME2", "Outro Nome"}, {"NOMEUF", "Cidade - UF"}})
                 if (Campo* c = ds.FindField(QLatin1String(campo))) c->setDisplayLabel(QString::fromUtf8(titulo));
         }},
        {"actCadBairroExecute", "Logradouro", "Bairro", "Cadastro de Bairros", [] { return dmCLF->cdsBairro; }, {logr}},
        {"actCadTpLogradouroExecute", "Logradouro", "Tipo de Logradouro", "Cadastro de Tipo de Logradouro",
         [] { return dmCLF->cdsTpEndereco; }, {logr}},
        {"actCadTipoEnderecoExecute", "Logradouro", "Tipo de Endereço", "Tipo de Endereço", [] { return dmCLF->cdsTipoEndereco; }, {logr}},
        {"actCadCategoriaExecute", "Fornecedor", "Categoria", "Categoria de Fornecedores", [] { return dmCLF->cdsCategoria; }, {}},
        {"actCadTpResidenciaExecute", "Cliente", "Tipo de Residência", "Cadastro de Tipo de Residência",
         [] { return dmCLF->cdsTpResidencia; }, {}},
        {"actCadProfissaoExecute", "Cliente", "Profissão", "Cadastro de Profissão", [] { return dmCLF->cdsProfissao; }, {}},
        {"actCadEstadoCivilExecute", "Cliente", "Estado Civil", "Cadastro de Estado Civil", [] { return dmCLF->cdsEstadoCivil; }, {}},
        {"actCadTpTelefoneExecute", "Cliente", "Tipo de Telefone", "Classificação de Tipos de Telefone",
         [] { return dmCLF->cdsTpTelefone; }, {}},
        {"actCadCartaoExecute", "Cliente", "Cartão de Crédito", "Cadastro de Cartões de Crédito", [] { return dmCNF->cdsCartao; },
         {}},
        {"actCadParentescoExecute", "Cliente", "Parentesco", "Cadastro de Grau de Parentesco",
         [] { return dmCNF->cdsParentesco; }, {}},
        {"actCadTipoFreteExecute", "Diversos", "Tipo de Frete", "Cadastro de Tipo de Frete", [] { return dmGER->cdsTipoFrete; }, {}},
        {"actCadDivulgacaoExecute", "Diversos", "Tipo de Divulgação", "Tipo de Divulgação", [] { return dmGER->cdsDivulgacao; }, {}},
        {"actCadVeiculoEntregaExecute", "Diversos", "Veículos de Entrega", "Veículos de Entrega", [] { return dmGER->cdsVeiculoEntrega; }, {}},
        {"actCadCartasExecute", "Cliente", "Cartas", "Cadastro de Cartas", [] { return dmCLF->cdsCarta; }, {}},
        {"actCadTitInfoOpcionaisExecute", "Cliente", "Informações Opcionais", "Títulos de Informações Opcionais",
         [] { return dmCLF->cdsTitInfo; }, {}},
        {"ClassificacaoCFClick", "Cliente", "Classificação", "Classificação de Clientes", [] { return dmCLF->cdsClas; }, {}},
        {"Nacionalidade1Click", "Cadastros", "Nacionalidade", "Nacionalidade", [] { return dmCLF->cdsNac; }, {}},
        // The bank's code is what the slip settings name the bank by (BD_BANCO ...): shown.
        {"actCadBancoExecute", "Cadastros", "Banco", "Cadastro de Bancos", [] { return dmCLF->cdsBanco; }, {}, nullptr,
         [](DataSet& ds) {
             mostraCodigo(ds, "CODBANCO");
             for (const auto& [campo, titulo] : {std::pair{"NUMERO", "Número"}, {"SIGLA", "Sigla"}})
                 ds.FieldByName(QLatin1String(campo)).setDisplayLabel(QString::fromUtf8(titulo));
         }},
        {"ipodeCombustvel1Click", "Cadastro", "Tipo de Combustível", "Tipo de Combustível", [] { return dmVCL->cdsCombustivel; },
         {QStringLiteral("Veículos")}},
        {"Cor3Click", "Cadastro", "Cor", "Cadastro de Cores de Veículos", [] { return dmVCL->cdsCor; }, {QStringLiteral("Veículos")}},
        {"ModelodeVeculo2Click", "Cadastro", "Modelo de Veículo", "Cadastro de Modelo", [] { return dmVCL->cdsModelo; },
         {QStringLiteral("Veículos")}},
        {"actCadMarcaExecute", "Cadastro", "Marca de Veículo", "Cadastro de Marcas", [] { return dmVCL->cdsMarca; },
         {QStringLiteral("Veículos")}},
        {"actCadMotorExecute", "Cadastro", "Motor", "Cadastro de Motores", [] { return dmVCL->cdsMotor; }, {QStringLiteral("Veículos")}},
        {"actCadCategoriaVclExecute", "Cadastro", "Categoria de Veículo", "Categoria de Veículos",
         [] { return dmVCL->cdsCategoriaVCL; }, {QStringLiteral("Veículos")}},
        {"actCadRacaExecute", "Cadastro", "Raça", "Cadastro de Raças", [] { return dmRAC->cdsRaca; }, {QStringLiteral("Animais")}},
        {"actCadPelagemExecute", "Cadastro", "Pelagem", "Cadastro de Pelagens", [] { return dmRAC->cdsPelagem; },
         {QStringLiteral("Animais")}},
        {"actCadEspecieExecute", "Cadastro", "Espécie", "Cadastro de Espécies", [] { return dmRAC->cdsEspecie; },
         {QStringLiteral("Animais")}},
        {"actVisoesSetoresExecute", "Cadastros", "Visões e Setores", "Cadastro de Visões e Setores",
         [] {
             // The views list is opened before the sectors list is handed over, so this entry's
             // function does more than return a pointer and is best called only when the register
             // is really wanted.
             if (!dmREL->cdsVisoes->Active()) dmREL->cdsVisoes->Open();
             return dmREL->cdsVwSetor;
         },
         {}},
        {"actCadVacinaExecute", "Cadastro", "Vacina", "Cadastro de Vacinas", [] { return dmRAC->cdsVacina; },
         {QStringLiteral("Animais")}},
        {"Equipamentos1Click", "Software", "Tipo de Equipamentos", "Tipos de Equipamentos", [] { return dmASS->cdsEquipamento; },
         {assistencia}, "Tipo de &Equipamentos"},
        {"ModelodeEquipamentos1Click", "Assistência Técnica", "Modelo de Equipamentos", "Modelos de Equipamentos",
         [] { return dmASS->cdsModelo; }, {assistencia}, "&Modelo de Equipamentos"},
        {"Classificacao11Click", "Assistência Técnica", "Classificaçao 1", "Classificação 1", [] { return dmASS->cdsClassificacao1; },
         {assistencia}, "Classificaçao 1"},
        {"Classificacao21Click", "Assistência Técnica", "Classificaçao 2", "Classificação 2", [] { return dmASS->cdsClassificacao2; },
         {assistencia}, "Classificaçao 2"},
    };
    return c;
}

// Compares the action name exactly, including case, and gives the first match or null. The pointer
// points into the list and may dangle once Acrescenta appends, so it is for immediate use and
// should not be stored.
const Cadastro* procura(const QString& acao)
{
    for (const Cadastro& c : cadastros())
        if (acao == QLatin1String(c.acao)) return &c;
    return nullptr;
}

// Rights hang on the main window's form name with the entry's group and item, not on the caption
// or the menu path. Changing either text in the table changes which right is asked for.
bool direito(const Cadastro& c)
{
    return TemAcesso(nullptr, QStringLiteral("formPrincipal"), QString::fromUtf8(c.grupo), QString::fromUtf8(c.item));
}

// The register's list, with what it shows prepared (labels, columns) when it has a preparation.
DataSet* listaPreparada(const Cadastro& c)
{
    DataSet* ds = c.lista();
    if (c.prepara) {
        // The preparation works on fields, so the list is opened for it; a list without a
        // preparation is returned as it is, perhaps still closed.
        if (!ds->Active()) ds->Open();
        c.prepara(*ds);
    }
    return ds;
}

// Builds the path from the fixed start, the entry's submenus and its text. "actCadCidadeExecute"
// gives &Arquivos > Diversos > Logradouro > Cadastro de Cidades; with `itemMenu` set,
// "Equipamentos1Click" ends in "Tipo de &Equipamentos" instead of its caption.
void registraMenu(const Cadastro& c)
{
    QStringList caminho{QStringLiteral("&Arquivos"), QStringLiteral("Diversos")};
    caminho += c.menu;
    caminho << QString::fromUtf8(c.itemMenu ? c.itemMenu : c.legenda);
    const QString acao = QString::fromUtf8(c.acao);
    MenuPrincipal::Registra({caminho, QString::fromUtf8(c.grupo), QString::fromUtf8(c.item),
                             [acao] {
                                 // The action name is captured by value and looked up at the
                                 // click. A captured pointer to the entry could be left dangling
                                 // when the list grows.
                                 const Cadastro* k = procura(acao);
                                 if (k) AbreCadGrid(QString::fromUtf8(k->legenda), listaPreparada(*k));
                             },
                             {}, {}, acao});
}

} // namespace

// True means the register was shown, not that anything was changed in it. Callers that hold their
// own copy of the list reload it afterwards.
bool Abre(const QString& acao)
{
    const Cadastro* c = procura(acao);
    if (!c || !direito(*c)) return false;
    DataSet* ds = listaPreparada(*c);
    // The categories list is shared, so it is narrowed with the "F" filter only for this window
    // and the filter is switched off afterwards. The other registers are shown unfiltered by this
    // function.
    const bool categoria = ds == dmCLF->cdsCategoria;
    if (categoria) {
        ds->setFilter(TdmCLF::FiltroCategorias(QStringLiteral("F")));
        ds->setFiltered(true);
    }
    AbreCadGrid(QString::fromUtf8(c->legenda), ds);
    if (categoria && ds->Active()) ds->setFiltered(false);
    return true;
}

bool Escolhe(const QString& acao, DataSet& alvo, const QString& campo, const QString& chave)
{
    const Cadastro* c = procura(acao);
    if (!c || !direito(*c)) return false;
    DataSet* ds = listaPreparada(*c);
    if (!ds->Active()) ds->Open();   // kept open: the caller's lookup shows it and the chosen row is read from it
    // The Tag is the channel to the grid window: 99 asks for a choice, and 100 found afterwards
    // means a row was chosen. It must be set before the window opens and read before it is put
    // back to 0.
    ds->Tag = 99;
    AbreCadGrid(QString::fromUtf8(c->legenda), ds);
    const bool escolheu = ds->Tag == 100;
    // The key is read from the list's current row, so an empty list has nothing to copy and `alvo`
    // is left alone. The result still tells that a choice was reported.
    if (escolheu && !ds->IsEmpty()) RetornaBusca(alvo, campo, *ds, chave);
    // The list is shared with Abre and the menu, which do not set the Tag themselves, so a value
    // left here would carry over into an ordinary opening.
    ds->Tag = 0;
    return escolheu;
}

// Wraps the lookup in a new widget and returns that wrapper, which is what the caller must put in
// its layout. The click is left to the caller, who gets the button through `botao`.
QWidget* ComBotao(QWidget* lookup, QPushButton*& botao, const QString& dica)
{
    // The wrapper takes the lookup's present parent, so this must come before the lookup is moved
    // into the wrapper below.
    auto* w = new QWidget(lookup->parentWidget());
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    lookup->setParent(w);
    l->addWidget(lookup, 1);
    botao = new QPushButton(QStringLiteral("..."), w);
    // Named after its list ("dblBairro" → "btnBairro").
    if (lookup->objectName().startsWith(QLatin1String("dbl"))) botao->setObjectName(QStringLiteral("btn") + lookup->objectName().mid(3));
    // Keeps the button out of the keyboard path between fields; it is reached with the mouse.
    botao->setFocusPolicy(Qt::NoFocus);
    SetHint(botao, dica);
    l->addWidget(botao);
    return w;
}

void RegistraMenus()
{
    for (const Cadastro& c : cadastros()) registraMenu(c);
}

// Adds the entry to the table first, because its menu handler finds it there by action name. From
// then on Abre and Escolhe know it too.
void Acrescenta(const Cadastro& c)
{
    cadastros().append(c);
    registraMenu(c);
}

} // namespace CadastrosAuxiliares
