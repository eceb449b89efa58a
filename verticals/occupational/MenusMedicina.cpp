// The occupational-medicine entries of the main menu and the plan list of the customer register's
// contract page.

#include "framework/MenuPrincipal.h"
#include "framework/formCadGrid.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/ContratosCliFor.h"
#include "verticals/occupational/dmTRB.h"
#include "verticals/occupational/formMedTrabConversao.h"
#include "verticals/occupational/formMedTrabConversaoSOC.h"
#include "verticals/occupational/formMedTrabLoteEmissaoNF.h"
#include "verticals/occupational/formMedTrabRelatorios.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The plan grids offer no name search: the box and its caption are hidden.
void escondeLocalizar(TformCadGrid& janela)
{
    // Both the box and its caption are only hidden, so code that still reads edtLocalizar goes on
    // working. The caption is found by its exact text "Localizar:", which ties this loop to the
    // wording used in the window.
    janela.edtLocalizar->setVisible(false);
    for (QLabel* l : janela.findChildren<QLabel*>())
        if (l->text() == QLatin1String("Localizar:")) l->setVisible(false);
}

// Has to stay above menusMedicina: objects in one source file are initialised in the order they
// are written, and the registration below already reads this text while the program is loading.
const QString GrupoMedicina = QStringLiteral("Medicina do Trabalho");

// Shows a dataset in the register grid and leaves it as it was found: one that was already open
// stays open, one opened here is closed again afterwards.
void abreRegistroMedicina(const QString& legenda, DataSet* ds)
{
    // Must be read before AbrePlanos or Open runs, because afterwards nothing tells whether this
    // call opened the dataset or another user of it did.
    const bool fechado = !ds->Active();
    if (ds == dmTRB->cdsPlano) dmTRB->AbrePlanos();
    // The exams grid works together with the groups, so their dataset is opened along with it. It
    // is not covered by `fechado` and therefore stays open when the grid is done.
    if (ds == dmTRB->cdsGruExame && !dmTRB->cdsGrupo->Active()) dmTRB->cdsGrupo->Open();
    // AbrePlanos may already have opened the plans; the second test of Active() keeps them from
    // being opened twice.
    if (fechado && !ds->Active()) ds->Open();
    dmTRB->RotulaColunas();
    AbreCadGrid(legenda, ds);
    // A dataset still in edit or insert is left open even if it was opened here, since closing it
    // would take the unfinished record away.
    if (fechado && ds->Active() && !ds->emEdicao()) ds->Close();
}

// The commission rates of the plan the plan grid stands on.
void abreComissaoDoPlano(QWidget* dono)
{
    DataSet* planos = dmTRB->cdsPlano;
    // The rates are looked up by the CODPLANO of the current row, so there must be a row and it
    // must be saved: a plan still being typed in is turned away with the message below.
    if (!planos->Active() || planos->IsEmpty() || planos->emEdicao()) {
        Q_UNUSED(dono);
        Dialogos::MostraAviso(QStringLiteral("Grave o plano antes de informar a sua comissão."));
        return;
    }
    dmTRB->AbreComissaoDoPlano(int(planos->FieldByName(QStringLiteral("CODPLANO")).AsInteger()));
    AbreCadGrid(QStringLiteral("Controle da Comissão"), dmTRB->cdsPlanoCom);
}

// The lambda is called on the spot, so all hooks and menu entries are registered while the program
// loads, before any window exists. The actions read dmTRB and formPrincipal only when they run;
// nothing here may use either pointer directly. The bool exists just to give the call something to
// initialise.
const bool menusMedicina = [] {
    ContratosCliFor::ListaPlanos = [] {
        // The contract page may ask for the list before the data module is created and then gets a
        // null pointer. The cast is needed because both returns of the lambda must have the same
        // type.
        if (!dmTRB) return static_cast<DataSet*>(nullptr);
        dmTRB->AbrePlanos();
        return dmTRB->cdsPlano;
    };
    // The adjustment is registered under the dataset's name, so it applies to the window that
    // shows cdsPlano and leaves the grids of other datasets alone.
    TformCadGrid::registraAjuste(QStringLiteral("cdsPlano"), [](TformCadGrid& janela, DataSet&) {
        escondeLocalizar(janela);
        auto* b = new QPushButton(QStringLiteral("Comissão"), janela.pnlExtra);
        b->setObjectName(QStringLiteral("btnComissao"));
        b->setToolTip(QStringLiteral("Comissão"));
        janela.pnlExtra->layout()->addWidget(b);
        static_cast<QHBoxLayout*>(janela.pnlExtra->layout())->addStretch();
        // The window is also the context object of the connection: Qt drops the connection when
        // the window is destroyed, so the captured reference is not used after that.
        QObject::connect(b, &QPushButton::clicked, &janela, [&janela] { ExecutaAcao([&janela] { abreComissaoDoPlano(&janela); }); });
    });
    // The rates grid shows three columns per role under the role's caption.
    TformCadGrid::registraAjuste(QStringLiteral("cdsPlanoCom"), [](TformCadGrid& janela, DataSet&) {
        escondeLocalizar(janela);
        for (const char* papel : {"Comissão do Vendedor", "Comissão do Supervisor", "Comissão do Técnico"}) {
            auto* l = new QLabel(QString::fromUtf8(papel), janela.pnlExtra);
            l->setAlignment(Qt::AlignCenter);
            l->setFrameShape(QFrame::StyledPanel);
            // The same stretch of 1 for each label shares the panel's width equally, which is what
            // keeps a caption above its own three columns.
            static_cast<QHBoxLayout*>(janela.pnlExtra->layout())->addWidget(l, 1);
        }
    });

    // The braces give the path in the menu, the two texts after it the right the entry is checked
    // against. They often look alike but are independent: the SOC entry below has its own path and
    // borrows the right of another entry.
    MenuPrincipal::Registra({{GrupoMedicina, QStringLiteral("Tipo de Plano")}, GrupoMedicina, QStringLiteral("Tipo de Plano"),
                             [] { abreRegistroMedicina(QStringLiteral("Cadastro de Tipo de Planos"), dmTRB->cdsPlano); }, {}, {},
                             QStringLiteral("TipodePlano1Click")});
    MenuPrincipal::Registra({{GrupoMedicina, QStringLiteral("Grupo de Exames")}, GrupoMedicina, QStringLiteral("Grupo de Exames"),
                             [] { abreRegistroMedicina(QStringLiteral("Cadastro de Grupos"), dmTRB->cdsGrupo); }, {}, {},
                             QStringLiteral("GrupodeExames1Click")});
    MenuPrincipal::Registra({{GrupoMedicina, QStringLiteral("Exames/Grupos")}, GrupoMedicina, QStringLiteral("Exames/Grupos"),
                             [] {
                                 // The order matters: ColheExames runs first, then a dataset that
                                 // is already open is refreshed so that it shows the table's
                                 // present rows. A closed one needs no refresh, as
                                 // abreRegistroMedicina opens it anew.
                                 TdmTRB::ColheExames();
                                 if (dmTRB->cdsGruExame->Active()) dmTRB->cdsGruExame->Refresh();
                                 abreRegistroMedicina(QStringLiteral("Exames/Grupos"), dmTRB->cdsGruExame);
                             },
                             {}, {}, QStringLiteral("ExamesGrupos1Click")});
    MenuPrincipal::Registra({{GrupoMedicina, QStringLiteral("Conversão do Faturamento")}, GrupoMedicina, QStringLiteral("Conversão do Faturamento"),
                             [] { AbreFormModal<TformMedTrabConversao>(formPrincipal); }, {}, {}, QStringLiteral("ConversaodoFaturamento1Click")});
    // The export of the outside system is checked against the same right as the billing files.
    MenuPrincipal::Registra({{GrupoMedicina, QStringLiteral("Conversão do Faturamento SOC")}, GrupoMedicina, QStringLiteral("Conversão do Faturamento"),
                             [] { AbreFormModal<TformMedTrabConversaoSOC>(formPrincipal); }, {}, {}, QStringLiteral("ConversaodoFaturamentoSOC1Click")});
    MenuPrincipal::Registra({{GrupoMedicina, QStringLiteral("Notas Fiscais de Saída"), QStringLiteral("Lote de Emissão")},
                             QStringLiteral("Notas Fiscais de Saída"), QStringLiteral("Lote de Emissão"),
                             [] { AbreFormModal<TformMedTrabLoteEmissaoNF>(formPrincipal); }, {}, {}, QStringLiteral("LotedeEmissaoMT1Click")});
    MenuPrincipal::Registra({{GrupoMedicina, QStringLiteral("Relatórios"), QStringLiteral("Comissão")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Comissão"), [] { AbreFormModal<TformMedTrabRelComissao>(formPrincipal); }, {}, {},
                             QStringLiteral("ComissaoMT1Click")});
    MenuPrincipal::Registra({{GrupoMedicina, QStringLiteral("Relatórios"), QStringLiteral("Relação de Exames")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Relação de Exames"), [] { AbreFormModal<TformMedTrabRelExames>(formPrincipal); }, {}, {},
                             QStringLiteral("RelacaodeExamesMT1Click")});
    MenuPrincipal::Registra({{GrupoMedicina, QStringLiteral("Relatórios"), QStringLiteral("Contratos")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Contratos"), [] { AbreFormModal<TformMedTrabRelContratos>(formPrincipal); }, {}, {},
                             QStringLiteral("ContratosMT1Click")});
    MenuPrincipal::Registra({{GrupoMedicina, QStringLiteral("Relatórios"), QStringLiteral("Relação com emails")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Relação com emails"), [] { AbreFormModal<TformMedTrabRelEmail>(formPrincipal); }, {}, {},
                             QStringLiteral("RelacaocomemailsMT1Click")});
    MenuPrincipal::Registra({{GrupoMedicina, QStringLiteral("Relatórios"), QStringLiteral("Protocolo de Entrega")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Protocolo de Entrega"), [] { AbreFormModal<TformMedTrabProtocolo>(formPrincipal); }, {}, {},
                             QStringLiteral("ProtocolodeEntregaMT1Click")});
    // Opens the same form as the entry before it, but from another menu, with a right and an
    // action name of its own, so the two can be granted separately.
    MenuPrincipal::Registra({{QStringLiteral("&Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Assistência Técnica"),
                              QStringLiteral("Protocolo de Entrega")},
                             QStringLiteral("Assistência Técnica"), QStringLiteral("Protocolo de Entrega"),
                             [] { AbreFormModal<TformMedTrabProtocolo>(formPrincipal); }, {}, {}, QStringLiteral("ProtocolodeEntregaAss1Click")});
    return true;
}();

} // namespace
