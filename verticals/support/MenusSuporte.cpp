// The software-house support entries of the main menu.

#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/RelacaoCliFor.h"
#include "verticals/support/dmSFT.h"
#include "verticals/support/formSoftwareAgenda.h"
#include "verticals/support/formSoftwareConfRat.h"
#include "verticals/support/formSoftwareRelAtendimento.h"
#include "verticals/support/formSoftwareRelatorio.h"
#include "verticals/support/formGeraContratos.h"
#include "verticals/support/formSoftwareSolicitacao.h"

namespace {

// Shows a register in the grid and leaves the dataset as it was found: one that was closed is
// opened here and closed afterwards, one already open stays open for its other users.
void abreRegistro(const QString& legenda, DataSet* ds)
{
    const bool fechado = !ds->Active();
    if (fechado) ds->Open();
    dmSFT->RotulaColunas(ds);
    AbreCadGrid(legenda, ds);
    // Active is tested again because the state can change while the grid is shown. A dataset still
    // in edit is left open, so a pending record is not dropped by the close.
    if (fechado && ds->Active() && !ds->emEdicao()) ds->Close();
}

// The initializer of this constant does the registration while the program's static objects are
// set up, normally before main. The forms and data modules may not exist yet at that point, so the
// entries only store lambdas, and formPrincipal and dmSFT are read when an item is chosen. Keep it
// that way when adding an entry: touching either of them directly in this body would use a pointer
// that may not be set.
const bool menus = [] {
    MenuPrincipal::Registra({{QStringLiteral("Software"), QStringLiteral("&Gerar Contratos")}, QStringLiteral("Software"),
                             QStringLiteral("Gerar Contratos"), [] { AbreFormModal<TformContaGeraParcela>(formPrincipal); }, {}, {},
                             QStringLiteral("GerarContratos1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Software"), QStringLiteral("Agenda Técnica")}, QStringLiteral("Software"),
                             QStringLiteral("Agenda Técnica"), [] { AbreFormModal<TformSoftwareAgenda>(formPrincipal); }, {}, {},
                             QStringLiteral("AgendaTecnica1Click")});
    // A software house is told of the overdue agenda entries when the agenda is next opened.
    TformPrincipal::RegistraAcaoInicial([](TformPrincipal&) {
        // Upper-casing first makes the test ignore case: a business line of "Software House"
        // passes, while a blank one or "Comércio" ends the action here.
        if (!PegaRamoAtividade().toUpper().contains(QLatin1String("SOFTWARE"))) return;
        // The overdue check compares against the server's moment, not the workstation's clock.
        ExecutaAcao([] { MarcadorVencidos::Verifica(MomentoServidor()); });
    });
    MenuPrincipal::Registra({{QStringLiteral("Software"), QStringLiteral("Relação de Atendimentos")}, QStringLiteral("Software"),
                             QStringLiteral("Relação de Atendimentos"), [] { AbreFormModal<TformSoftwareRelAtendimento>(formPrincipal); }, {},
                             {}, QStringLiteral("RelacaodeAtendimentos1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Software"), QStringLiteral("Relação Contratos")}, QStringLiteral("Software"),
                             QStringLiteral("Relação Contratos"), [] { AbreFormModal<TformSoftwareRelatorio>(formPrincipal); }, {}, {},
                             QStringLiteral("RelacaoContratos1Click")});
    // The customer list's model "Relação Cliente/Contrato" is this list (its right is checked there).
    RelacaoCliFor::DefineRelacaoContratos([] { AbreFormModal<TformSoftwareRelatorio>(formPrincipal); });
    // The conference writes the agenda: checked against the rights like the other items.
    MenuPrincipal::Registra({{QStringLiteral("Software"), QStringLiteral("Conferência RAT")}, QStringLiteral("Software"),
                             QStringLiteral("Conferência RAT"), [] { AbreFormModal<TformSoftwareConfRat>(formPrincipal); }, {}, {},
                             QStringLiteral("ConferenciaRAT1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Software"), QStringLiteral("Solicitações")}, QStringLiteral("Software"),
                             QStringLiteral("Solicitações"), [] { AbreFormModal<TformSoftwareSolicitacao>(formPrincipal, -1); }, {}, {},
                             QStringLiteral("Solicitacoes1Click")});
    // The registers of the support desk. The technicians' nicknames are staff data: their item is
    // checked against the rights like the others.
    struct Registro {
        // The item and the title contain accented letters and are decoded as UTF-8 below; the
        // action name is plain ASCII, so Latin-1 is enough for it.
        const char* item;
        const char* legenda;
        const char* acao;
        // A pointer to member names which dataset of TdmSFT to use without needing the object, so
        // the table can be built before dmSFT exists. It is combined with dmSFT only on the click.
        DataSet* TdmSFT::*lista;
    };
    // Each row becomes one entry. The row "Técnico", for example, gives the item Software >
    // Técnico, which opens cdsTecnico under the title "Cadastro de Técnicos" with the action name
    // "Tecnico1Click".
    for (const Registro& r : {Registro{"Aplicativos", "Cadastro de Softwares", "Aplicativos1Click", &TdmSFT::cdsSoftware},
                              Registro{"Técnico", "Cadastro de Técnicos", "Tecnico1Click", &TdmSFT::cdsTecnico},
                              Registro{"Tipo de Contrato", "Cadastro de Tipos de Contrato", "TipodeContrato1Click", &TdmSFT::cdsTpContrato},
                              Registro{"Índices de Reajuste", "Cadastro de Índices de Reajuste", "IndicesdeReajuste1Click",
                                       &TdmSFT::cdsIndice}}) {
        const QString item = QString::fromUtf8(r.item), legenda = QString::fromUtf8(r.legenda);
        // Copied out of the row because `r` refers to a temporary list that is gone after the
        // loop, while the lambda lives as long as the menu entry.
        auto lista = r.lista;
        MenuPrincipal::Registra({{QStringLiteral("Software"), item}, QStringLiteral("Software"), item,
                                 [legenda, lista] { abreRegistro(legenda, dmSFT->*lista); }, {}, {}, QString::fromLatin1(r.acao)});
    }
    return true;
}();

} // namespace
