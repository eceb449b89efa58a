// The main window's entries of the fiscal listings, the municipal files, the price-check terminal
// export and the data copies.
#include "fiscal/listagens/formEstoqueExportacao.h"
#include "fiscal/listagens/formEstoqueLayoutPrefeitura.h"
#include "fiscal/listagens/formEstoqueLeituraNFSe.h"
#include "fiscal/listagens/formEstoqueLivroServico.h"
#include "fiscal/listagens/formEstoqueRelNotas.h"
#include "fiscal/listagens/formEstoqueTerminal.h"
#include "fiscal/listagens/formEstoqueTransferencia.h"
#include "fiscal/listagens/formResumoCFOP.h"
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"

namespace {

// These texts must stay above `registrado`: objects of one source file are initialised in the
// order they are defined, and its initialiser already uses them.
const QString kEstoque = QStringLiteral("&Estoque");
const QString kNotas = QStringLiteral("&Notas Fiscais");

// The flag exists for its initialiser, which enters the menu items while the program's static
// objects are being set up. No form may be created at that moment, so each entry hands over a
// lambda, and formPrincipal is read only when that lambda is called.
const bool registrado = [] {
    // The first list is the path from the top menu down to the item, and an & marks the shortcut
    // letter of a menu. The last text names the action and differs for each entry, even where two
    // entries open the same form.
    MenuPrincipal::Registra({{kEstoque, QStringLiteral("Terminal de Consulta")}, QStringLiteral("Estoque"),
                             QStringLiteral("Terminal de Consulta"), [] { AbreFormModal<TformEstoqueTerminal>(formPrincipal); }, {}, {},
                             QStringLiteral("actTerminalConsulta")});
    MenuPrincipal::Registra({{kEstoque, kNotas, QStringLiteral("Arquivo Prefeitura")}, QStringLiteral("Notas Fiscais"),
                             QStringLiteral("Arquivo Prefeitura"), [] { AbreFormModal<TformEstoqueLayoutPrefeitura>(formPrincipal); }, {}, {},
                             QStringLiteral("actArquivoPrefeitura")});
    MenuPrincipal::Registra({{kEstoque, kNotas, QStringLiteral("Capturar número NF Serviço")}, QStringLiteral("Notas Fiscais"),
                             QStringLiteral("Capturar número NF Serviço"), [] { AbreFormModal<TformEstoqueLeituraNFSe>(formPrincipal); }, {},
                             {}, QStringLiteral("actLeituraNFSe")});
    // The book from the invoices and from the occupational-medicine menu.
    MenuPrincipal::Registra({{kEstoque, kNotas, QStringLiteral("Livro de Entrada de Serviços")}, QStringLiteral("Notas Fiscais"),
                             QStringLiteral("Livro de Entrada de Serviços"), [] { AbreFormModal<TformEstoqueLivroServico>(formPrincipal); }, {},
                             {}, QStringLiteral("actLivroServico")});
    // Opens the same form as the entry above but from another menu, hence the separate action name
    // ending in MT.
    MenuPrincipal::Registra({{QStringLiteral("Medicina do Trabalho"), QStringLiteral("Relatórios"), QStringLiteral("Livro de Entrada de Serviços")},
                             QStringLiteral("Relatórios"), QStringLiteral("Livro de Entrada de Serviços"),
                             [] { AbreFormModal<TformEstoqueLivroServico>(formPrincipal); }, {}, {}, QStringLiteral("actLivroServicoMT")});
    MenuPrincipal::Registra({{kEstoque, QStringLiteral("Exportação para Programa Fiscal")}, QStringLiteral("Estoque"),
                             QStringLiteral("Exportação para Programa Fiscal"), [] { AbreFormModal<TformEstoqueExportacao>(formPrincipal); }, {},
                             {}, QStringLiteral("actExportacaoFiscal")});
    MenuPrincipal::Registra({{kEstoque, QStringLiteral("Exportação e Importação")}, QStringLiteral("Estoque"),
                             QStringLiteral("Exportação e Importação"), [] { AbreFormModal<TformEstoqueTransferencia>(formPrincipal); }, {}, {},
                             QStringLiteral("actTransferencia")});
    MenuPrincipal::Registra({{QStringLiteral("&Relatórios"), QStringLiteral("Resumo CFOP")}, QStringLiteral("Relatórios"), QStringLiteral("Resumo CFOP"),
                             [] { AbreFormModal<TformResumoCFOP>(formPrincipal); }, {}, {}, QStringLiteral("actResumoCFOP")});
    MenuPrincipal::Registra({{QStringLiteral("&Relatórios"), QStringLiteral("Resumo por Cliente")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Resumo por cliente"), [] { AbreFormModal<TformEstoqueRelCliente>(formPrincipal); }, {}, {},
                             QStringLiteral("actResumoCliente")});
    // One form serves both listings, and the letter passed to it tells entry notes (E) from exit
    // notes (S).
    for (const QChar tipo : {QLatin1Char('E'), QLatin1Char('S')}) {
        const QString item = tipo == QLatin1Char('E') ? QStringLiteral("Relação das Notas de Entrada") : QStringLiteral("Relação das Notas de Saída");
        // The letter is captured by value because the lambda is called long after the loop
        // variable is gone.
        MenuPrincipal::Registra({{kEstoque, kNotas, item}, QStringLiteral("Notas Fiscais"), item,
                                 [tipo] { AbreFormModal<TformEstoqueRelNotas>(formPrincipal, tipo); }, {}, {},
                                 tipo == QLatin1Char('E') ? QStringLiteral("actRelNotasEntrada") : QStringLiteral("actRelNotasSaida")});
    }
    // The value itself carries no meaning; the lambda needs a result only so that it can
    // initialise a constant.
    return true;
}();

} // namespace
