/*
 * Opens the lookup registers of the finance area in one generic grid, driven by a table that ties
 * a main-window action to its menu caption, right, window title and dataset. Each register is put
 * into the main menu while the program starts, and the menu entry finds its table row again by the
 * action name. The same rows serve the pickers, which share the dataset's Tag with the grid: 99
 * goes in, 100 comes back when a row was chosen, and 0 is put back at the end. AbreGrade is the
 * common path, handling the filter, the opening and closing of the dataset and the column titles.
 */
#include "finance/CadastrosFinanceiros.h"

#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "finance/formCadCondicaoPagamento.h"
#include "framework/Acesso.h"
#include "framework/Busca.h"
#include "framework/MenuPrincipal.h"
#include "framework/dmGER.h"
#include "framework/formCadGrid.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"

#include <QHash>

#include <functional>
#include <tuple>
#include <vector>

namespace CadastrosFinanceiros {

namespace {

// One row of the register table. The dataset is given as a function because the table is built
// during program start; the data module pointers are read when a register is really opened.
struct Cadastro {
    const char* acao;
    const char* item;      // rights item and menu caption
    const char* legenda;   // the register window's caption
    std::function<DataSet*()> lista;
    const char* grupo = "Contas";   // rights group; "Caixa" entries live in the Caixa menu
};

// A static inside the function is built on first use, so the menu registration below can rely on
// it during start-up. It stays unchanged afterwards, which keeps the pointers given by procura
// valid.
const QList<Cadastro>& cadastros()
{
    static const QList<Cadastro> c = {
        {"actCadFormaPagamentoExecute", "&Forma de Pagamento", "Forma de Pagamento", [] { return dmGER->cdsFormaPagamento; }},
        {"actCadEspecieExecute", "Espécie de Pagamento", "Espécie de Pagamento", [] { return dmGER->cdsEspecie; }},
        {"actCadPlanoContasExecute", "&Plano de Contas", "Plano de Contas", [] { return dmGER->cdsPlanoConta; }},
        {"actCadCentroCustoExecute", "Centro de Custos", "Centro de Custos", [] { return dmGER->cdsCentroCusto; }},
        {"actCadTpDocumentoExecute", "Tipo de Documento", "Tipo de Documento", [] { return dmGER->cdsTpDocumento; }},
        {"actCadMoedasExecute", "Moedas", "Cadastro de Moedas", [] { return dmCNT->cdsMoeda; }},
        {"actCadLocalCobrancaExecute", "Local de Cobrança", "Local de Cobrança", [] { return dmCNT->cdsLocal; }},
        {"actCadClassificacaoContaExecute", "Classificação", "Classificação de Documentos", [] { return dmCNT->cdsClassif; }},
        {"FluxodeCaixa1Click", "Classificação Fluxo Caixa", "Classificação Fluxo Caixa", [] { return dmCNT->cdsFluxoCaixa; }},
        {"actCadGrupoDREExecute", "Grupos do DRE", "Grupos do DRE", [] { return dmGER->cdsGrupoDRE; }},
        {"actCadFeriadoExecute", "Feriados", "Cadastro de Feriados", [] { return dmGER->cdsFeriado; }},
        {"actCadCaixaExecute", "Conta\\Caixa", "Cadastro de Conta\\Caixa", [] { return dmCXA->cdsBuscaCaixa; }, "Caixa"},
    };
    return c;
}

// The action name must match exactly, capitals included; nullptr stands for an unknown action.
const Cadastro* procura(const QString& acao)
{
    for (const Cadastro& c : cadastros())
        if (acao == QLatin1String(c.acao)) return &c;
    return nullptr;
}

// Removes the menu's shortcut mark, so that "&Plano de Contas" is looked up among the rights as
// "Plano de Contas".
QString semE(const char* t) { return QString::fromUtf8(t).remove(QLatin1Char('&')); }

// The right is identified by the main form, the group and the caption without its mark, so
// changing a caption in the table also changes the right it asks for.
bool direito(const Cadastro& c)
{
    return TemAcesso(nullptr, QStringLiteral("formPrincipal"), QString::fromUtf8(c.grupo), semE(c.item));
}

using Rotulos = std::vector<std::tuple<const char*, const char*, bool>>;

// Titles of the registers' columns, by dataset.
const QHash<QString, Rotulos>& rotulos()
{
    // The key is the dataset's object name. Each entry holds the column, its title and whether the
    // field's Tag is set to 1 by RotulaColunas.
    static const QHash<QString, Rotulos> r = {
        {QStringLiteral("cdsFormaPagamento"),
         {{"NOME", "Forma de Pagamento", false}, {"CODESPECIE", "Espécie", true}, {"CLIENTEAVULSO", "Cliente Avulso?", true},
          {"ATIVO", "Ativo?", true}, {"DESCONTOBASECOMISSAO", "Desc. Base Comissão", false}}},
        {QStringLiteral("cdsEspecie"), {{"CODESPECIE", "Código", true}, {"NOME", "Espécie", false}, {"AGRUPAMENTO", "Agrupamento", false}}},
        {QStringLiteral("cdsPlanoConta"),
         {{"CODPC", "Código", false}, {"NOME", "Plano de Contas", false}, {"PLANO", "Plano", false}, {"TIPO", "Tipo (R/D)", true},
          {"NIVEL", "Nível (S/A)", true}, {"CLASSIFICACAO", "Classificação (F/V/G)", true}, {"COD_DRE", "Grupo DRE", true},
          {"ATIVO", "Ativo?", true}}},
        {QStringLiteral("cdsCentroCusto"),
         {{"CODCC", "Código", false}, {"NOME", "Centro de Custo", false}, {"NIVEL", "Nível (S/A)", true}, {"ATIVO", "Ativo?", true}}},
        {QStringLiteral("cdsTpDocumento"), {{"NOME", "Tipo de Documento", false}}},
        {QStringLiteral("cdsMoeda"), {{"NOME", "Moeda", false}, {"SIMBOLO", "Símbolo", true}}},
        {QStringLiteral("cdsLocal"), {{"NOME", "Local de Cobrança", false}}},
        {QStringLiteral("cdsClassif"), {{"NOME", "Classificação", false}}},
        {QStringLiteral("cdsFluxoCaixa"), {{"NOME", "Classificação Fluxo Caixa", false}}},
        {QStringLiteral("cdsGrupoDRE"),
         {{"IDENTIFICADOR", "Identificador", true}, {"NOME", "Nome", false}, {"TIPO", "Tipo G/F", true},
          {"FORMULA", "Fórmula (Identificador)", false}}},
        {QStringLiteral("cdsFeriado"), {{"FERIADO", "Dia/Mês (ddmm)", true}, {"NOME", "Feriado", false}}},
        {QStringLiteral("cdsCondForma"), {{"ESPECIE", "Espécie", false}, {"TAXA", "Taxa", true}}},
        {QStringLiteral("cdsBuscaCaixa"),
         {{"CODCAIXA", "Código", true}, {"NOME", "Conta/Caixa", false}, {"TIPOCAIXA", "Tipo", false}, {"TIPODATA", "Dt.Padrão", false}, {"DIASANTERIOR", "DIAS ANT.", false},
          {"DIASPOSTERIOR", "DIAS POST.", false}, {"MOVIMENTOFINANCEIRO", "Mov.Fin.?", false}, {"ATIVO", "ATIVO?", false},
          {"AGENCIA", "Agência", false}, {"CONTACORRENTE", "C.Corrente", false}, {"NOMEBANCO", "NOME BANCO", false},
          {"NUMEROBANCO", "Nº Bco", false}, {"NOMECLIFOR", "Vinculado ao Cliente/Fornecedor", false}}},
    };
    return r;
}

// Opens a register in the grid with its titles (set on the open dataset, which the grid then
// keeps open); closes it again when it was closed.
} // namespace

// Sets titles on the fields of the dataset. A dataset without an entry is left as it is, because
// the lookup then gives an empty list.
void RotulaColunas(DataSet* ds)
{
    for (const auto& [campo, rotulo, mostra] : rotulos().value(ds->objectName())) {
        Campo* c = ds->FindField(QLatin1String(campo));
        // A column that the dataset does not have is passed over, so the table may name more
        // columns than a query returns.
        if (!c) continue;
        c->setDisplayLabel(QString::fromUtf8(rotulo));
        // The mark is set but not removed here: a false entry leaves the Tag the field already
        // had.
        if (mostra) c->Tag = 1;
    }
}

// Runs the grid on a dataset and leaves its filter and its open or closed state as they were
// found, except when an edit is still pending.
int AbreGrade(const QString& legenda, DataSet* ds, bool todos)
{
    // The register shows every row (inactive payment forms too); the other windows' filter is
    // put back afterwards.
    const bool filtrado = ds->Filtered();
    if (todos && filtrado) ds->setFiltered(false);
    // The destructor puts the filter back on every way out, an exception from the grid included.
    // It acts only if this call switched the filter off.
    struct Refiltra {
        DataSet* ds;
        bool filtrado;
        ~Refiltra()
        {
            if (filtrado) ds->setFiltered(true);
        }
    } refiltra{ds, todos && filtrado};
    // Remembered before opening, so that a dataset some other window already had open is not
    // closed at the end.
    const bool fechado = !ds->Active();
    if (fechado) ds->Open();
    RotulaColunas(ds);
    const int r = AbreCadGrid(legenda, ds);
    // A dataset with an edit in progress stays open, since closing it would take the pending row
    // away.
    if (fechado && ds->Active() && !ds->emEdicao()) ds->Close();
    return r;
}

namespace {

// Initialising this constant registers the menu entries before main runs; its value carries no
// information.
const bool menus = [] {
    // The payment conditions have a window of their own instead of the grid, so they are
    // registered apart from the table.
    MenuPrincipal::Registra({{QStringLiteral("&Contas"), QStringLiteral("Cadastros"), QStringLiteral("Condições de Pagamento")},
                             QStringLiteral("Contas"), QStringLiteral("Condição de Pagamento"),
                             [] { AbreFormModal<TformCadCondicaoPagamento>(formPrincipal); }, {}, {},
                             QStringLiteral("actCadCondicaoPagamentoExecute")});
    for (const Cadastro& c : cadastros()) {
        const QString acao = QLatin1String(c.acao);
        // Entries of the Caixa group sit directly in that menu; the others go one level deeper,
        // under Contas and Cadastros.
        const bool caixa = QLatin1String(c.grupo) == QLatin1String("Caixa");
        const QStringList caminho = caixa ? QStringList{QStringLiteral("&Caixa"), QString::fromUtf8(c.item)}
                                          : QStringList{QStringLiteral("&Contas"), QStringLiteral("Cadastros"), QString::fromUtf8(c.item)};
        MenuPrincipal::Registra({caminho, QString::fromUtf8(c.grupo), semE(c.item),
                                 [acao] {
                                     // The menu shows all rows, inactive ones too, through the
                                     // last argument.
                                     const Cadastro* k = procura(acao);
                                     if (k) AbreGrade(QString::fromUtf8(k->legenda), k->lista(), true);
                                 },
                                 {}, {}, acao});
    }
    return true;
}();

} // namespace

// Opens a register for maintenance with the filter lifted; nothing is opened when the action is
// unknown or the right is refused.
bool Abre(const QString& acao)
{
    (void)menus;
    const Cadastro* c = procura(acao);
    if (!c || !direito(*c)) return false;
    AbreGrade(QString::fromUtf8(c->legenda), c->lista(), true);
    return true;
}

// Runs a register as a picker and copies the chosen key to the target. The filter stays on here,
// so rows it hides are not offered.
bool Escolhe(const QString& acao, DataSet& alvo, const QString& campo, const QString& chave)
{
    const Cadastro* c = procura(acao);
    if (!c || !direito(*c)) return false;
    DataSet* ds = c->lista();
    // Opened before AbreGrade, which then finds it open and does not close it; the chosen row must
    // still be current when it is read below.
    if (!ds->Active()) ds->Open();
    // Tells the grid that it is used as a picker; a Tag of 100 on return means that a row was
    // chosen.
    ds->Tag = 99;
    AbreGrade(QString::fromUtf8(c->legenda), ds);
    const bool escolheu = ds->Tag == 100;
    if (escolheu && !ds->IsEmpty()) RetornaBusca(alvo, campo, *ds, chave);
    // Reset after the choice has been read, so that the next normal opening is not taken for a
    // picker.
    ds->Tag = 0;
    return escolheu;
}

// Works like Escolhe but returns the key as a number instead of writing it to a dataset, so 0
// covers a refused right, an unknown action and no choice.
int EscolheCodigo(const QString& acao, const QString& chave)
{
    const Cadastro* c = procura(acao);
    if (!c || !direito(*c)) return 0;
    DataSet* ds = c->lista();
    if (!ds->Active()) ds->Open();
    ds->Tag = 99;
    AbreGrade(QString::fromUtf8(c->legenda), ds);
    const int codigo = ds->Tag == 100 && !ds->IsEmpty() ? ds->FieldByName(chave).AsInteger() : 0;
    ds->Tag = 0;
    return codigo;
}

void AbreCondicaoPagamento()
{
    // This window is outside the register table, so its right is asked for by name; a refusal
    // simply opens nothing.
    if (!TemAcesso(nullptr, QStringLiteral("formPrincipal"), QStringLiteral("Contas"), QStringLiteral("Condição de Pagamento"))) return;
    AbreFormModal<TformCadCondicaoPagamento>(formPrincipal);
}

} // namespace CadastrosFinanceiros
