// The main window's entries of products and stock.
#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/formCadGrid.h"
#include "framework/formPrincipal.h"
#include "stock/FuncionarioDoMenu.h"
#include "stock/CadastrosEstoque.h"
#include "stock/dmEST.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/formEstoqueBusca.h"
#include "stock/formEstoqueFabricante.h"
#include "stock/formEstoqueReajuste.h"
#include "framework/Sessao.h"
#include "stock/RotinasEstoque.h"
#include "stock/RotinasMercadoria.h"
#include "stock/formEstoqueAutoAcerto.h"
#include "stock/formEstoqueBalanco.h"
#include "stock/formEstoqueBalancoConsulta.h"
#include "stock/formEstoqueECFexclusao.h"
#include "stock/formEstoqueFabricar.h"
#include "stock/formEstoqueReprocessaSaldo.h"

#include <QTimer>

namespace {

// One simple registry window as data. The table below is read twice: registrados builds a menu
// entry from each row, and CadastrosEstoque::Abre checks the access and opens the grid from it. A
// further registry takes one more row, given its dataset in TdmEST.
struct Cadastro {
    // Ties the menu entry to its row: the entry's lambda keeps this text and Abre looks the row up
    // by it. If two rows had the same text, the first would open for both.
    const char* acao;
    const char* grupo;
    // With grupo, the name TemAcesso is asked about under formPrincipal. It is the menu caption
    // too, so rewording a caption here also changes the name the access is checked by.
    const char* item;
    const char* legenda;
    // A pointer to member, so the table can be written without a TdmEST object; the dataset is
    // reached through dmEST when the window is opened.
    DataSet* TdmEST::*lista;
};

// Made of constants alone, so it is already filled when registrados below loops over it. The row
// order is the order in which the entries are registered.
const Cadastro cadastros[] = {
    {"actCadGrupoExecute", "Diversos", "Grupos", "Cadastro de Grupos", &TdmEST::cdsGrupo},
    {"actCadSubGrupoExecute", "Diversos", "Subgrupos", "Cadastro de Sub Grupos", &TdmEST::cdsSubGrupo},
    {"actCadUnidadeExecute", "Diversos", "Unidade", "Cadastro de Unidade", &TdmEST::cdsUnidade},
    {"actCadCorExecute", "Diversos", "Cor", "Cadastro de Cores de Mercadorias", &TdmEST::cdsCor},
    {"actCadLocalizacaoExecute", "Diversos", "Tipo de Localização", "Tipo de Localização de Mercadorias", &TdmEST::cdsLocalizacao},
    {"actCadTpCodigoExecute", "Diversos", "Tipo de Código", "Cadastro de Tipo de Código de Mercadorias", &TdmEST::cdsTpCodigo},
    {"actCadTpPrecoExecute", "Diversos", "Tipo de Preço", "Cadastro de Tipo de Preço", &TdmEST::cdsTpPreco},
    {"actCadAliquotaExecute", "Impostos", "Alíquota", "Cadastro de Alíquota", &TdmEST::cdsAliquota},
    {"actCadCSTExecute", "Impostos", "CST", "Cadastro de CST", &TdmEST::cdsCST},
    {"actCadCodigoFiscal", "Impostos", "Códigos Fiscais", "Cadastro de Códigos Fiscais (CFOP)", &TdmEST::cdsCFOP},
};

// The product search is opened once at a time (F6 from any window).
void abreBuscaMercadoria()
{
    // Keeps its value between calls, because F6 can fire again while the search is open; that
    // second call returns at once and leaves the open window as it is.
    static bool aberta = false;
    if (aberta) return;
    aberta = true;
    try {
        AbreFormModal<TformEstoqueBusca>(formPrincipal);
    } catch (...) {
        // Without this, an exception from the window would leave the flag set and F6 would do
        // nothing until the program was restarted.
        aberta = false;
        throw;
    }
    aberta = false;
}

// The lambda runs while the program's globals are initialised, and the bool exists to make that
// happen. The windows and dmEST cannot be counted on at that moment, so the actions registered
// here read formPrincipal and dmEST when they run, not when they are registered.
const bool registrados = [] {
    // The main window checks now and then whether the day's stock re-computation is due, so a
    // program left open overnight rebuilds the balances of the new day too.
    TformPrincipal::RegistraAcaoInicial([](TformPrincipal& principal) {
        // The object name is the mark that the timer exists: if this action runs again for the
        // same window, it finds the timer and adds no second one. The name set below must stay
        // equal to this one.
        if (principal.findChild<QTimer*>(QStringLiteral("tmrReprocessaEstoque"))) return;
        auto* timer = new QTimer(&principal);
        timer->setObjectName(QStringLiteral("tmrReprocessaEstoque"));
        timer->setInterval(IntervaloReprocessamentoDiarioMs);
        // The main window is the timer's parent and the connection's context, so both end with it
        // and no tick reaches a window already destroyed.
        QObject::connect(timer, &QTimer::timeout, &principal, [] {
            // A tick without the data module does nothing; the timer keeps running and the next
            // tick tries again.
            if (!dmEST) return;
            // The open search is refreshed only when ReprocessamentoDiario returns true, so the
            // other ticks leave the list alone.
            ExecutaAcao([] {
                if (ReprocessamentoDiario()) AtualizaBuscaMercadoria();
            });
        });
        // The first check comes one interval after this start, not at once.
        timer->start();
    });
    // Registers the guarded function itself, so the menu and F6 share the same flag against a
    // second search window.
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Mercadorias")}, QStringLiteral("Cadastros"),
                             QStringLiteral("Mercadorias"), abreBuscaMercadoria, {}, QKeySequence(Qt::Key_F6),
                             QStringLiteral("actCadMercadoria")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Fabricante")}, QStringLiteral("Diversos"),
                             QStringLiteral("Fabricante"), [] { AbreFormModal<TformEstoqueFabricante>(formPrincipal); }, {}, {},
                             QStringLiteral("actCadFabricante")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Reajustar Preços")}, QStringLiteral("Gerenciar Preços"),
                             QStringLiteral("Reajustar Preços"), [] { AbreFormModal<TformEstoqueReajuste>(formPrincipal); }, {},
                             {}, QStringLiteral("actReajustarPrecos")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Ajustar Estoque")}, QStringLiteral("Gerenciar Saldos"),
                             QStringLiteral("Ajustar Estoque"),
                             [] {
                                 // The window opens only for an employee number above 0. Here the
                                 // number is just a condition; the window does not receive it,
                                 // unlike the balance count's further down.
                                 if (FuncionarioDoMenu(QStringLiteral("O menu \"Acerto Automático\" tem que estar configurado\r"
                                                                      "para \"Pedir Senha\", para que no acerto fique registrado\r"
                                                                      "o funcionário!")) > 0)
                                     AbreFormModal<TformEstoqueAutoAcerto>(formPrincipal);
                             },
                             {}, {}, QStringLiteral("AcertoAutomtico1")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Reprocessar Saldos")}, QStringLiteral("Gerenciar Saldos"),
                             QStringLiteral("Reprocessar Saldos"),
                             [] {
                                 AbreFormModal<TformEstoqueReprocessaTudo>(formPrincipal);
                                 // Runs after the window call returns, so a search list shows the
                                 // balances as the re-computation left them.
                                 AtualizaBuscaMercadoria();
                             },
                             {}, {}, QStringLiteral("ReprocessarMercadorias1")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Fabricação de Mercadorias")}, QStringLiteral("Cadastros"),
                             QStringLiteral("Fabricação de Mercadorias"),
                             [] { AbreFormModal<TformEstoqueFabricar>(formPrincipal, 2); }, {}, {},
                             QStringLiteral("FabricaodeMercadorias1")});
    // The count is typed under the name of whoever the menu's password identified.
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Balanço"), QStringLiteral("Lançar Balanço")},
                             QStringLiteral("Gerenciar Saldos"), QStringLiteral("Lançar Balanço"),
                             [] {
                                 // Kept in a variable because the window needs it: with 0 or less
                                 // nothing opens, and with 7, for example, TformEstoqueBalanco is
                                 // built with 7 as the employee.
                                 const int funcionario = FuncionarioDoMenu(QStringLiteral("O menu \"Lançar Balanço\" tem que estar configurado\r"
                                                                                          "para \"Pedir Senha\", para que fique registrado\r"
                                                                                          "o funcionário que digita o balanço!"));
                                 if (funcionario > 0) AbreFormModal<TformEstoqueBalanco>(formPrincipal, funcionario);
                             },
                             {}, {}, QStringLiteral("LancarBalanco1")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Balanço"), QStringLiteral("Consultar Balanços")},
                             QStringLiteral("Gerenciar Saldos"), QStringLiteral("Consultar Balanços"),
                             [] { AbreFormModal<TformEstoqueBalancoConsulta>(formPrincipal); }, {}, {},
                             QStringLiteral("ConsultarBalancos1")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Balanço"), QStringLiteral("Pegar saldo EST_BALANCO")},
                             QStringLiteral("Gerenciar Saldos"), QStringLiteral("Pegar saldo EST_BALANCO"),
                             [] {
                                 AbreFormModal<TformPegarSaldoEST_BALANCO>(formPrincipal);
                                 // Same refresh as after the full re-computation, for the balances
                                 // taken in this window.
                                 AtualizaBuscaMercadoria();
                             },
                             {}, {}, QStringLiteral("PegarsaldoEST_BALANCO1")});
    MenuPrincipal::Registra({{QStringLiteral("&Configurações"), QStringLiteral("Excluir lançamentos")}, QStringLiteral("Configurações"),
                             QStringLiteral("Excluir lançamentos"), [] { AbreFormModal<TformEstoqueECFexclusao>(formPrincipal); }, {},
                             {}, QStringLiteral("Excluirlancamentos1")});
    for (const Cadastro& c : cadastros) {
        // A copy the lambda below can capture by value, since it runs long after this loop has
        // ended. The row with "actCadCorExecute" gives Estoque, Cadastros, Cor, and choosing it
        // calls Abre("actCadCorExecute").
        const QString acao = QLatin1String(c.acao);
        // The two texts the other entries fill with a group and a caption stay empty here; Abre
        // makes the access check for these entries itself, from the row's grupo and item. The item
        // goes through fromUtf8 because captions such as "Alíquota" have accents.
        MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Cadastros"), QString::fromUtf8(c.item)}, QString(),
                                 QString(), [acao] { CadastrosEstoque::Abre(acao); }, {}, {}, acao});
    }
    return true;
}();

} // namespace

namespace CadastrosEstoque {

// Opens the registry whose row has this action name. Returns false for an unknown name, a missing
// data module or a refused access, without telling which; the menu entries ignore the result.
bool Abre(const QString& acao)
{
    for (const Cadastro& c : cadastros) {
        // The comparison is exact, case included: "actCadCodigoFiscal" has no "Execute" at its end
        // and must be asked for that way.
        if (acao != QLatin1String(c.acao)) continue;
        // dmEST is tested first, so the access is not asked about when there is nothing to open,
        // and the member access below has an object to work on.
        if (!dmEST || !TemAcesso(nullptr, QStringLiteral("formPrincipal"), QString::fromUtf8(c.grupo), QString::fromUtf8(c.item)))
            return false;
        AbreCadGrid(QString::fromUtf8(c.legenda), dmEST->*c.lista);
        return true;
    }
    return false;
}

} // namespace CadastrosEstoque
