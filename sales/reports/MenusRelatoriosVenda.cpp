// The sales reports' entries of the main menu ("Pré-Venda" > "Relatórios") and the sale note's
// consignment report.

#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/formPrincipal.h"
#include "platform/report/Saida.h"
#include "platform/ui/Dialogos.h"
#include "sales/GanchosVenda.h"
#include "sales/reports/ConsignacaoVenda.h"
#include "sales/reports/formVendaRelAnalitico.h"
#include "sales/reports/formVendaRelComissao.h"
#include "sales/reports/formVendaRelCondicional.h"
#include "sales/reports/formVendaRelCurvaABC.h"
#include "sales/reports/formVendaRelLucro.h"
#include "sales/reports/formVendaRelMapa.h"
#include "sales/reports/formVendaRelMercadorias.h"
#include "sales/reports/formVendaRelOS.h"
#include "sales/reports/formVendaRelOSLucro.h"
#include "sales/reports/formVendaRelOsComissao.h"
#include "sales/reports/formVendaRelResumo.h"
#include "sales/reports/formVendaRelClienteResumo.h"
#include "sales/reports/formVendaRequisicao.h"
#include "sales/reports/formVendaResumo.h"
#include "sales/reports/formVendasMarca.h"

namespace {

// The lambda runs while the program's static objects are being initialised, before main, and the
// constant exists to make that happen. Only registration may take place here: the forms are
// created inside the inner lambdas, on a click, when formPrincipal is read. Whatever Registra
// stores into must already be usable at that early stage. If this code is linked from a static
// library and nothing refers to it, a linker may leave it out, and the entries with it.
const bool registrado = [] {
    // These texts are steps of the menu path and are shared so that the entries name the same
    // parents. The ampersand marks the shortcut letter and is part of the text.
    const QString preVenda = QStringLiteral("Pré-&Venda"), relatorios = QStringLiteral("&Relatórios");
    const QString servicos = QStringLiteral("Serviços");
    // The commission parameters send "Comissão" to the goods-notes mode of the service commission
    // report unless the commission is on received values or VE_COMISSAO_NM is 1.
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Comissão")}, QStringLiteral("Relatórios"), QStringLiteral("Comissão"),
                             [] {
                                 // Read on each click and not at registration, so a changed
                                 // parameter counts the next time the entry is chosen.
                                 const ParametrosLidos p({QStringLiteral("VE_COMISSAO_RV"), QStringLiteral("VE_COMISSAO_NM")});
                                 const int rv = p.Inteiro(QStringLiteral("VE_COMISSAO_RV"));
                                 // With VE_COMISSAO_RV at 1 or 3 the first form opens whatever the
                                 // other parameter holds. With 0 there, VE_COMISSAO_NM decides: 1
                                 // opens the first form, 0 the goods-notes mode of the second.
                                 if (rv == 1 || rv == 3 || p.Inteiro(QStringLiteral("VE_COMISSAO_NM")) == 1)
                                     AbreFormModal<TformVendaRelComissao>(formPrincipal);
                                 else
                                     AbreFormModal<TformVendaRelOsComissao>(formPrincipal, ComissaoServicos::Modo::NotasVenda);
                             },
                             {}, {}, QStringLiteral("Comissao1Click")});
    // The two texts after the path name the access right and are separate from the menu caption,
    // so rewording a caption need not touch the right. The last text is the entry's action name,
    // different for each entry registered here.
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("&Mapa")}, QStringLiteral("Relatórios"), QStringLiteral("Mapa de Vendas"),
                             [] { AbreFormModal<TformVendaRelMapa>(formPrincipal, false); }, {}, {}, QStringLiteral("Mapa1Click")});
    // The same form as the entry above; the flag set to true turns it to cancelled notes. It has a
    // right of its own, so access to one does not imply the other.
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Canceladas")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Vendas Canceladas"), [] { AbreFormModal<TformVendaRelMapa>(formPrincipal, true); }, {}, {},
                             QStringLiteral("Canceladas1Click")});
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Consignadas")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Vendas Consignadas"), [] { AbreFormModal<TformVendaRelCondicional>(formPrincipal); }, {}, {},
                             QStringLiteral("Consignadas1Click")});
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Demonstrativo")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Demonstrativo de Lucro"), [] { AbreFormModal<TformVendaRelLucro>(formPrincipal); }, {}, {},
                             QStringLiteral("Demonstrativo1Click")});
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Curva ABC")}, QStringLiteral("Relatórios"), QStringLiteral("Curva ABC"),
                             [] { AbreFormModal<TformVendaRelCurvaABC>(formPrincipal); }, {}, {}, QStringLiteral("CurvaABC1Click")});
    // One row of the table below: caption, the grouping handed to the form, and action name. The
    // pointers refer to string literals, which live as long as the program.
    struct Resumo {
        const char* item;
        ResumoVendas::Membro membro;
        const char* acao;
    };
    for (const Resumo& r : {Resumo{"Por Grupo/Subgrupo", ResumoVendas::Membro::Grupo, "PorGrupoSubgrupo1Click"},
                            Resumo{"Por Vendedor", ResumoVendas::Membro::Vendedor, "PorVendedor1Click"},
                            Resumo{"Por Condição de Pagamento", ResumoVendas::Membro::Condicao, "PorCondicaoPagamento1Click"},
                            Resumo{"Diárias", ResumoVendas::Membro::Diario, "Diarias1Click"},
                            Resumo{"Por Tipo de Produto", ResumoVendas::Membro::TipoProduto, "PorTipoProduto1Click"},
                            Resumo{"Por Espécie", ResumoVendas::Membro::Especie, "PorEspecie1Click"}}) {
        // The captions hold accented letters and are decoded as UTF-8; the action names are plain
        // ASCII, so Latin-1 is enough for them.
        const QString item = QString::fromUtf8(r.item);
        // Copied out so that the lambda holds its own value. The table is a temporary that ends
        // with the loop, and a reference to `r` would be left hanging by the time of the click.
        const ResumoVendas::Membro membro = r.membro;
        // The caption serves as the name of the right too, so changing one of these texts also
        // changes the right that is looked up.
        MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("&Resumo"), item}, QStringLiteral("Resumo das Vendas"), item,
                                 [membro] { AbreFormModal<TformVendaRelResumo>(formPrincipal, membro); }, {}, {},
                                 QString::fromLatin1(r.acao)});
    }
    // This caption has no ampersand, which keeps its path different from the "&Resumo" submenu
    // filled by the loop above.
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Resumo")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Resumo Compra/Venda"), [] { AbreFormModal<TformVendaResumo>(formPrincipal); }, {}, {},
                             QStringLiteral("ResumoCompraVenda1Click")});
    // The parent text must match the one in the "&Detalhado" entry further down, letter for
    // letter, for both to share a submenu.
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Pré-Vendas por Cliente"), QStringLiteral("&Resumido")},
                             QStringLiteral("Vendas por Cliente"), QStringLiteral("Resumido"),
                             [] { AbreFormModal<TformVendaRelClienteResumo>(formPrincipal); }, {}, {}, QStringLiteral("Resumido1Click")});
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("&Resumo das Mercadorias")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Resumo das Mercadorias"), [] { AbreFormModal<TformVendaRelMercadorias>(formPrincipal); }, {}, {},
                             QStringLiteral("ResumodasMercadorias1Click")});
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Mercadorias Avulsas")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Mercadorias Avulsas"), [] { AbreFormModal<TformVendaRelMercAvulsa>(formPrincipal); }, {}, {},
                             QStringLiteral("MercadoriasAvulsas1Click")});
    // The caption and the right differ here: the menu says "Relação", the right "Resumo".
    MenuPrincipal::Registra({{preVenda, relatorios, servicos, QStringLiteral("Relação dos Serviços Executados")},
                             QStringLiteral("Relatórios"), QStringLiteral("Resumo dos Serviços Executados"),
                             [] { AbreFormModal<TformVendaRelServExecutado>(formPrincipal); }, {}, {},
                             QStringLiteral("RelacaoServicosExecutados1Click")});
    // One entry per arrangement, all opening the same form. The value is captured by copy, as the
    // loop variable is gone when the entry is clicked.
    for (AnaliticoVendas::Arranjo a : {AnaliticoVendas::Arranjo::Vendedor, AnaliticoVendas::Arranjo::Cliente, AnaliticoVendas::Arranjo::Data,
                                       AnaliticoVendas::Arranjo::ClienteAgrupado}) {
        // Called during static initialisation, so NomeArranjo must not depend on static objects of
        // another source file that may not be built yet. Its result is both the caption and the
        // name of the right.
        const QString item = AnaliticoVendas::NomeArranjo(a);
        // The action name carries the enumerator's number: value 2 gives
        // "RelatorioAnalitico2Click". Reordering the enumerators would therefore rename the
        // actions.
        MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Relatório analítico"), item}, QStringLiteral("Relatório analítico de Vendas"),
                                 item, [a] { AbreFormModal<TformVendaRelAnalitico>(formPrincipal, a); }, {}, {},
                                 QStringLiteral("RelatorioAnalitico%1Click").arg(int(a))});
    }
    // Sits in the services submenu, but its right belongs to the "Relatórios" group, unlike the
    // service entries that follow.
    MenuPrincipal::Registra({{preVenda, relatorios, servicos, QStringLiteral("Relação da Tabela dos Serviços")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Relação da Tabela dos Serviços"), [] { AbreFormModal<TformVendaRelServicos>(formPrincipal); }, {},
                             {}, QStringLiteral("RelacaoTabelaServicos1Click")});
    // Shares its caption with the sales commission entry; the "Serviços" group keeps the two
    // rights apart. The form is the one that entry may open too, here in the services mode.
    MenuPrincipal::Registra({{preVenda, relatorios, servicos, QStringLiteral("Comissão")}, servicos, QStringLiteral("Comissão"),
                             [] { AbreFormModal<TformVendaRelOsComissao>(formPrincipal, ComissaoServicos::Modo::Servicos); }, {}, {},
                             QStringLiteral("ComissaoServicos1Click")});
    MenuPrincipal::Registra({{preVenda, relatorios, servicos, QStringLiteral("Ordem de Serviço por Vendedor")}, servicos,
                             QStringLiteral("Ordem de Serviço por Vendedor"),
                             [] { AbreFormModal<TformVendaRelOsComissao>(formPrincipal, ComissaoServicos::Modo::Listagem); }, {}, {},
                             QStringLiteral("OrdemServicoPorVendedor1Click")});
    // The right has the same name as that of the sales profit report but lies in the "Serviços"
    // group, and the form is a different one.
    MenuPrincipal::Registra({{preVenda, relatorios, servicos, QStringLiteral("Demonstrativo de Lucro")}, servicos,
                             QStringLiteral("Demonstrativo de Lucro"), [] { AbreFormModal<TformVendaRelOSLucro>(formPrincipal); }, {}, {},
                             QStringLiteral("DemonstrativoLucroServicos1Click")});
    // The flag separates this use of the form from the "Relatório analítico II" entry below, which
    // passes true.
    MenuPrincipal::Registra({{preVenda, relatorios, servicos, QStringLiteral("Ordem de Serviço")}, servicos, QStringLiteral("Ordem de Serviço"),
                             [] { AbreFormModal<TformVendaRelOS>(formPrincipal, false); }, {}, {}, QStringLiteral("OrdemServico1Click")});
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Relatório analítico II")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Relatório analítico de Vendas II"), [] { AbreFormModal<TformVendaRelOS>(formPrincipal, true); }, {},
                             {}, QStringLiteral("RelatorioAnaliticoII1Click")});
    // The text argument selects what the customer form works on: "OS" here, "NV" for the detailed
    // sales entry below.
    MenuPrincipal::Registra({{preVenda, relatorios, servicos, QStringLiteral("Ordem de Serviço por Cliente")}, servicos,
                             QStringLiteral("Ordem de Serviço por Cliente"),
                             [] { AbreFormModal<TformVendaRelCliente>(formPrincipal, QStringLiteral("OS")); }, {}, {},
                             QStringLiteral("OrdemServicoPorCliente1Click")});
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Pré-Vendas por Cliente"), QStringLiteral("&Detalhado")},
                             QStringLiteral("Vendas por Cliente"), QStringLiteral("Detalhado"),
                             [] { AbreFormModal<TformVendaRelCliente>(formPrincipal, QStringLiteral("NV")); }, {}, {},
                             QStringLiteral("Detalhado1Click")});
    // The path leaves out the reports submenu, so the entry sits directly under "Pré-Venda".
    MenuPrincipal::Registra({{preVenda, QStringLiteral("Re&quisições")}, QStringLiteral("Vendas"), QStringLiteral("Requisições"),
                             [] { AbreFormModal<TformVendaRequisicao>(formPrincipal); }, {}, {}, QStringLiteral("Requisicoes1Click")});
    // Opened without a rights check: it only reads the sales totals.
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Marca Veículo")}, {}, {},
                             [] { AbreFormModal<TformVendasMarca>(formPrincipal); }, {}, {}, QStringLiteral("MarcaVeiculo1Click")});
    // The sale note's consignment print for the firm that has its own goods-out report.
    DefineRelatorioVendaConsignada([](const ImpressaoConsignacao& i) {
        // Runs when a consignment print is asked for, not at registration. Of the request only the
        // movement id is used; the document is built from it and shown as a preview.
        Relatorio::Saida::previa(ConsignacaoVenda::DocumentoMercadoriasFora(i.idMovimento), QStringLiteral("Venda Consignada"));
    });
    return true;
}();

} // namespace
