// The cooperative's entries of the main menu: its lookup registers and the apportionment of claims
// and reserve-fund amounts.

#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/formCadGrid.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/dmCOP.h"
#include "verticals/cooperative/formCopConSinistro.h"
#include "verticals/cooperative/formCopForaRateio.h"
#include "verticals/cooperative/formCopGerParcela.h"
#include "verticals/cooperative/formCopGerarTaxas.h"
#include "verticals/cooperative/formCopRateio.h"
#include "verticals/cooperative/formCopRateioPendente.h"
#include "verticals/cooperative/formCopRelSinistro.h"
#include "verticals/cooperative/formCopImpDocto.h"
#include "verticals/cooperative/formCopRelatorios.h"
#include "registers/clientes/VeiculosCooperativa.h"
#include "registers/clientes/formCliForCad.h"
#include "verticals/cooperative/formCopPlacaRepetida.h"

namespace {

// Handed over as a function, not as a result, because the entries are registered while static
// objects are being initialised; the line of business is read when the menu asks. The search
// ignores case and position, so "Cooperativa de Transportes" passes as well.
bool cooperativa() { return PegaRamoAtividade().toUpper().contains(QLatin1String("COOPERATIVA")); }

// Shows a lookup register in the grid window and leaves the data set as it was found: opened here,
// closed here; already open, left open for whoever opened it.
void abreRegistro(const QString& legenda, DataSet* ds)
{
    // Noted before Open, since afterwards the two cases could no longer be told apart.
    const bool fechado = !ds->Active();
    if (fechado) ds->Open();
    dmCOP->RotulaColunas(ds);
    AbreCadGrid(legenda, ds);
    // A data set still being edited stays open too, so closing the window does not close it in the
    // middle of an edit.
    if (fechado && ds->Active() && !ds->emEdicao()) ds->Close();
}

// The lambda runs once, during static initialisation, and the constant exists only to trigger it.
// No other code names it, so the object file must be linked in directly: taken from a static
// library, it could be dropped by the linker and the entries would be missing.
const bool menus = [] {
    const QString coop = QStringLiteral("Cooperativa");
    // The handler captures nothing and reads formPrincipal only when it runs, so the entry can be
    // registered before the main window exists. The 1 opens the window for claims; the same class
    // opened with 2 serves the reserve fund.
    MenuPrincipal::Registra({{coop, QStringLiteral("Sinistro"), QStringLiteral("Rateio")}, QStringLiteral("Sinistro"), QStringLiteral("Rateio"),
                             [] { AbreFormModal<TformCopRateio>(formPrincipal, 1); }, cooperativa, {}, QStringLiteral("actCopRateioSinistroExecute")});
    MenuPrincipal::Registra({{coop, QStringLiteral("Fundo de Reserva"), QStringLiteral("Rateio")}, QStringLiteral("Fundo de Reserva"),
                             QStringLiteral("Rateio"), [] { AbreFormModal<TformCopRateio>(formPrincipal, 2); }, cooperativa, {},
                             QStringLiteral("actCopRateioFundoExecute")});
    // As with the apportionment, one window class serves both registers: 1 for claims here, 2 for
    // the reserve fund below.
    MenuPrincipal::Registra({{coop, QStringLiteral("Sinistro"), QStringLiteral("Cadastro")}, QStringLiteral("Sinistro"), QStringLiteral("Cadastro"),
                             [] { AbreFormModal<TformCopConSinistro>(formPrincipal, 1); }, cooperativa, {}, QStringLiteral("actCopConSinistroExecute")});
    MenuPrincipal::Registra({{coop, QStringLiteral("Fundo de Reserva"), QStringLiteral("Cadastro")}, QStringLiteral("Fundo de Reserva"),
                             QStringLiteral("Cadastro"), [] { AbreFormModal<TformCopConSinistro>(formPrincipal, 2); }, cooperativa, {},
                             QStringLiteral("actCopConFundoExecute")});
    MenuPrincipal::Registra({{coop, QStringLiteral("Sinistro"), QStringLiteral("Rateios Pendentes")}, QStringLiteral("Sinistro"),
                             QStringLiteral("Rateios Pendentes"), [] { AbreFormModal<TformCopRateioPendente>(formPrincipal); }, cooperativa, {},
                             QStringLiteral("actCopRateioPendenteExecute")});
    // The ampersand in the path is Qt's mnemonic marker; the plain text after the path goes
    // without it.
    MenuPrincipal::Registra({{QStringLiteral("&Relatórios"), QStringLiteral("Relação dos Sinistros")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Relação dos Sinistros"), [] { AbreFormModal<TformCopRelSinistro>(formPrincipal); }, cooperativa, {},
                             QStringLiteral("RelaodosSinistros1Click")});
    // The customer register's print buttons of a cooperative (the member's, the vehicle's): the member's documents.
    TformCliForCad::DocumentosCooperativa = [](QWidget* pai, int idCliFor, int codVeiculo, const QString& tipo) {
        // The window is a local object, so it is destroyed when the handler returns and each call
        // starts with a new one.
        TformCopImpDocto janela(pai, idCliFor, codVeiculo, tipo);
        Dialogos::Modal(janela);
    };
    // The vehicles tab's fees: one receivable of the member's registration, adhesion and analysis fees.
    VeiculosCooperativa::GeraTaxas = [](QWidget* pai, int idCliFor) {
        TformCopGerarTaxas janela(pai, idCliFor);
        Dialogos::Modal(janela);
    };
    // Leaving a vehicle's plate in the register: the other active vehicles with that plate.
    VeiculosCooperativa::TestaPlaca = [](QWidget* pai, const QString& placa, int codVeiculo) {
        const QList<Cooperativa::PlacaRepetida> repetidas = Cooperativa::PlacasRepetidas(placa, codVeiculo);
        // Without a repeated plate the hook stays silent, so leaving the field costs the user
        // nothing.
        if (repetidas.isEmpty()) return;
        Dialogos::MostraAviso(QStringLiteral("Placa já Cadastrada!"));
        // The hook returns nothing to the register: it warns and lists the vehicles, but cannot
        // refuse the plate.
        TformCopPlacaRepetida janela(pai, repetidas);
        Dialogos::Modal(janela);
    };
    // abre is a std::function because every row's lambda has a type of its own.
    struct RelatorioCoop {
        const char* item;
        const char* acao;
        std::function<void()> abre;
    };
    for (const RelatorioCoop& r : {RelatorioCoop{"Relação de Clientes", "RelaodeClientes1Click",
                                                 [] { AbreFormModal<TformCopRelAssociado>(formPrincipal); }},
                                   RelatorioCoop{"Relação de Adesões", "RelaodeAdeses1Click", [] { AbreFormModal<TformCopRelAdesao>(formPrincipal); }},
                                   RelatorioCoop{"Extrato para Clientes", "ExtratoparaClientes1Click",
                                                 [] { AbreFormModal<TformCopExtrato>(formPrincipal); }},
                                   RelatorioCoop{"Demonstração de Resultado", "DemonstraodeResultado1Click",
                                                 [] { AbreFormModal<TformCopRelResultado>(formPrincipal); }},
                                   RelatorioCoop{"Relação da Comissão", "RelaodaComisso1Click",
                                                 [] { AbreFormModal<TformCopRelComissao>(formPrincipal); }},
                                   RelatorioCoop{"Relação de Valores Adicionais", "RelaodeValoresAdicionais1Click",
                                                 [] { AbreFormModal<TformCopRelAdicional>(formPrincipal); }}}) {
        // The captions hold accented letters and must be read as UTF-8; the action names are plain
        // ASCII, for which Latin-1 is enough.
        const QString item = QString::fromUtf8(r.item);
        MenuPrincipal::Registra({{QStringLiteral("&Relatórios"), item}, QStringLiteral("Relatórios"), item, r.abre, cooperativa, {},
                                 QString::fromLatin1(r.acao)});
    }
    // Its right (group CP_DESC_SIN) is checked by the window's entry, which needs the employee.
    MenuPrincipal::Registra({{coop, QStringLiteral("Veículos Fora do Rateio")}, QString(), QStringLiteral("Veículos Fora do Rateio"),
                             [] { TformCopForaRateio::AbrePeloMenu(formPrincipal); }, cooperativa, {}, QStringLiteral("actCopForaRateioExecute")});
    MenuPrincipal::Registra({{coop, QStringLiteral("Gerar Mensalidade")}, QStringLiteral("Cooperativa"), QStringLiteral("Gerar Mensalidade"),
                             [] { AbreFormModal<TformCopGerParcela>(formPrincipal); }, cooperativa, {}, QStringLiteral("actCopGerParcelaExecute")});
    // lista is a pointer to a member of TdmCOP, not a data set, so the table can be built before
    // dmCOP has been created.
    struct Registro {
        const char* item;
        const char* legenda;
        const char* acao;
        DataSet* TdmCOP::*lista;
    };
    for (const Registro& r : {Registro{"Grupo de Veículo", "Cadastro de Grupo de Veículos", "actCopGrupoVeiculoExecute", &TdmCOP::cdsGrupo},
                              Registro{"Tipo de Acessório", "Tipo de Acessórios de Veículos", "actCopAcessorioExecute", &TdmCOP::cdsAcessorio},
                              Registro{"Categoria de Veículo", "Cadastro de Categoria de Veículos", "actCopCategoriaExecute", &TdmCOP::cdsCategoria},
                              Registro{"Tipo de Adicional", "Tipo de Adicional na Mensalidade", "actCopAdicionalExecute", &TdmCOP::cdsAdicional},
                              Registro{"Tipo de Outros Rateios", "Tipo de Outros Rateios", "actCopTipoRateioExecute", &TdmCOP::cdsTipoRateio}}) {
        const QString item = QString::fromUtf8(r.item);
        const QString legenda = QString::fromUtf8(r.legenda);
        // Copied out of the row because the handler outlives the loop: r refers to a temporary of
        // the braced list, which is gone when the loop ends. legenda is captured by value for the
        // same reason.
        auto lista = r.lista;
        // dmCOP->*lista is resolved on each call, when the data module has to exist.
        MenuPrincipal::Registra({{coop, QStringLiteral("Cadastros da Cooperativa"), item}, QStringLiteral("Cadastro"), item,
                                 [legenda, lista] { abreRegistro(legenda, dmCOP->*lista); }, cooperativa, {}, QString::fromLatin1(r.acao)});
    }
    // The value carries no meaning; it only gives the constant something to hold.
    return true;
}();

} // namespace
