// The main window's entries of the customer and supplier register.
#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliForBusca.h"
#include "registers/clientes/formCliForRelIndicacao.h"
#include "registers/clientes/formCliforRelatorio.h"
#include "registers/confeccao/formCliforRelManequim.h"
#include "registers/enderecos/formLogradouro.h"
#include "registers/otica/formOticaRelReceita.h"

namespace {

// Opens the same search as the ordinary menu entries; only the tag set around the call tells the
// two apart. `tipo` is 1 for customers and 2 for suppliers, as in the entries below.
void consultaDesativados(int tipo, const QString& legenda)
{
    dmCLF->dsClifor.Tag = 99;
    AbreBuscaCliFor(formPrincipal, tipo, legenda);
    // dsClifor is shared with the ordinary searches, so the tag goes back to 0 once the search
    // returns; otherwise the next F5 or F8 search would still run with 99.
    dmCLF->dsClifor.Tag = 0;
}

// The initializer does the work: it runs while the program's static objects are set up, before any
// window exists. So the entries may only store functions here; formPrincipal and dmCLF are read
// inside the handlers, when the user clicks. The constant itself just gives the call a place to
// happen.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Clientes"), QStringLiteral("&Cadastro")}, QStringLiteral("Clientes"),
                             QStringLiteral("Cadastro"),
                             [] {
                                 // The last customer remembered by earlier searches is cleared
                                 // first, so a search from the menu or F5 starts without one. The
                                 // supplier entry does not touch this state.
                                 estadoCliFor().UltimoCliente = 0;
                                 AbreBuscaCliFor(formPrincipal, 1, QStringLiteral("Buscar Clientes"));
                             },
                             {}, QKeySequence(Qt::Key_F5), QStringLiteral("actCadClienteExecute")});
    // The first list is the menu path; the two texts after it are the group and item for the
    // rights. They often look alike, but an & belongs only in the path.
    MenuPrincipal::Registra({{QStringLiteral("&Fornecedores"), QStringLiteral("&Cadastro")}, QStringLiteral("Fornecedores"),
                             QStringLiteral("Cadastro"), [] { AbreBuscaCliFor(formPrincipal, 2, QStringLiteral("Buscar Fornecedores")); },
                             {}, QKeySequence(Qt::Key_F8), QStringLiteral("actCadFornecedorExecute")});
    MenuPrincipal::Registra({{QStringLiteral("&Clientes"), QStringLiteral("Clientes Desativados"), QStringLiteral("Consultar")},
                             QStringLiteral("Clientes Desativados"), QStringLiteral("Consultar"),
                             [] { consultaDesativados(1, QStringLiteral("Buscar Clientes")); }, {}, {},
                             QStringLiteral("Consultar1Click")});
    // Here the path and the rights part ways: the entry stands directly under suppliers and asks
    // for the item "Consultar" in the group "Fornecedores", while the customer entry above uses
    // "Clientes Desativados" as its group.
    MenuPrincipal::Registra({{QStringLiteral("&Fornecedores"), QStringLiteral("Fornecedores Desativados")},
                             QStringLiteral("Fornecedores"), QStringLiteral("Consultar"),
                             [] { consultaDesativados(2, QStringLiteral("Buscar Fornecedores")); }, {}, {},
                             QStringLiteral("FornecedoresDesativados1Click")});
    // Registered on its own because it opens a full form, not the generic grid, yet it lands in
    // the same Logradouro submenu as the city and district registers.
    MenuPrincipal::Registra({{QStringLiteral("&Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Logradouro"),
                              QStringLiteral("Endereços")},
                             QStringLiteral("Logradouro"), QStringLiteral("Endereços"),
                             [] { AbreFormModal<TFormLogradouro>(formPrincipal); }, {}, {}, QStringLiteral("actCadLogradouro")});
    // The extra function ties this entry to the line of business: it holds when the text contains
    // "ÓTICA" in any letter case. "Ótica Central" matches, while "Otica" without the accent does
    // not. It is evaluated when called, not at registration, when the parameters could not yet be
    // read.
    MenuPrincipal::Registra({{QStringLiteral("&Relatórios"), QStringLiteral("Relação das Receitas")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Relação das Receitas"), [] { AbreFormModal<TformOticaRelReceita>(formPrincipal); },
                             [] { return PegaRamoAtividade().toUpper().contains(QStringLiteral("ÓTICA")); }, {},
                             QStringLiteral("RelacaodasReceitas1Click")});
    MenuPrincipal::Registra({{QStringLiteral("&Clientes"), QStringLiteral("Relação por Manequim")}, QStringLiteral("Clientes"),
                             QStringLiteral("Relação por Manequim"), [] { AbreFormModal<TformCliforRelManequim>(formPrincipal); }, {}, {},
                             QStringLiteral("RelacaoporManequim1Click")});
    // Customers and suppliers share one report form; the number passed, 1 here and 2 below, is the
    // same type code the searches use.
    MenuPrincipal::Registra({{QStringLiteral("&Clientes"), QStringLiteral("Relatórios")}, QStringLiteral("Clientes"),
                             QStringLiteral("Relatórios"), [] { AbreFormModal<TformCliforRelatorio>(formPrincipal, 1); }, {}, {},
                             QStringLiteral("actRelClientesExecute")});
    MenuPrincipal::Registra({{QStringLiteral("&Fornecedores"), QStringLiteral("Relatórios")}, QStringLiteral("Fornecedores"),
                             QStringLiteral("Relatórios"), [] { AbreFormModal<TformCliforRelatorio>(formPrincipal, 2); }, {}, {},
                             QStringLiteral("actRelFornecedoresExecute")});
    // Checked against the rights like the other customer reports.
    MenuPrincipal::Registra({{QStringLiteral("&Clientes"), QStringLiteral("&Indicação")}, QStringLiteral("Clientes"),
                             QStringLiteral("Indicação"), [] { AbreFormModal<TformCliForRelIndicacao>(formPrincipal); }, {}, {},
                             QStringLiteral("Indicao1Click")});
    // Adds the lookup registers after the entries above. This works during static initialization
    // because their table is built on first use.
    CadastrosAuxiliares::RegistraMenus();
    return true;
}();

} // namespace
