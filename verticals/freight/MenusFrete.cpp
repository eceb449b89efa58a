// The freight area's entries of the main menu and the logical deletion of a freight.

#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/formCliForCad.h"
#include "verticals/freight/dmTRA.h"
#include "verticals/freight/RelatorioFrete.h"
#include "verticals/freight/formTraCadVeiculo.h"
#include "verticals/freight/formTraConfiguracao.h"
#include "verticals/freight/formTraFreteConsulta.h"
#include "verticals/freight/formTraLote.h"
#include "verticals/freight/formTraRPA.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Shows a register in the grid window and leaves the dataset as it was found: one that was already
// open stays open for whoever else is using it.
void abreRegistro(const QString& legenda, DataSet* ds)
{
    // Noted before opening, since afterwards there is no way to tell who opened the dataset.
    const bool fechado = !ds->Active();
    if (fechado) ds->Open();
    // The labels are set once the dataset is open and before the grid window is shown.
    dmTRA->RotulaColunas(ds);
    AbreCadGrid(legenda, ds);
    // A dataset still being edited is left open, so the pending edit is not closed away.
    if (fechado && ds->Active() && !ds->emEdicao()) ds->Close();
}

// The initializer runs once during static initialization, before the main window is there. That is
// why the actions read formPrincipal and dmTRA inside their lambdas, when the item is chosen, and
// not while registering.
const bool menus = [] {
    MenuPrincipal::Registra({{QStringLiteral("Cooperativa"), QStringLiteral("Lançamento de Frete")}, QStringLiteral("Cooperativa"),
                             QStringLiteral("Lançamento de Frete"), [] { AbreFormModal<TformTraFreteConsulta>(formPrincipal); }, {}, {},
                             QStringLiteral("LanamentodeFrete1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Cooperativa"), QStringLiteral("Lote de Envio")}, QStringLiteral("Cooperativa"),
                             QStringLiteral("Lote de Envio"), [] { AbreFormModal<TformTraLoteCTE>(formPrincipal); }, {}, {},
                             QStringLiteral("Lotedeenvio1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Cooperativa"), QStringLiteral("Lote de Ocorrências")}, QStringLiteral("Cooperativa"),
                             QStringLiteral("Lote de Ocorrências"), [] { AbreFormModal<TformTraLoteOcorrencia>(formPrincipal); }, {}, {},
                             QStringLiteral("LotedeOcorrncias1Click")});
    MenuPrincipal::Registra({{QStringLiteral("&Relatórios"), QStringLiteral("RPA")}, QStringLiteral("Relatórios"), QStringLiteral("RPA"),
                             [] { AbreFormModal<TFormTraRPA>(formPrincipal); }, {}, {}, QStringLiteral("RPA1Click")});
    MenuPrincipal::Registra({{QStringLiteral("&Configurações"), QStringLiteral("Observação do Contrato")}, QStringLiteral("Configurações"),
                             QStringLiteral("Observação do Contrato"), [] { AbreFormModal<TformTraConfiguracao>(formPrincipal); }, {}, {},
                             QStringLiteral("ObservaodoContrato1Click")});
    MenuPrincipal::Registra({{QStringLiteral("&Relatórios"), QStringLiteral("Relação de Fretes")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Relação de Fretes"), [] { AbreFormModal<TformTraRelatorio>(formPrincipal); }, {}, {},
                             QStringLiteral("RelaodeFretes1Click")});
    // The dataset is named by a pointer to member, which can be written down without a TdmTRA
    // object; it is joined to dmTRA at the click.
    struct Registro {
        const char* item;
        const char* acao;
        DataSet* TdmTRA::*lista;
    };
    // One row per register: adding one takes the label, the action name and the dataset member, as
    // the loop builds the rest.
    for (const Registro& r : {Registro{"Categoria de Veículo", "Categoria4Click", &TdmTRA::cdsCategoria},
                              Registro{"Categoria de Ocorrência", "CategoriadeOcorrncia1Click", &TdmTRA::cdsCatOco},
                              Registro{"Tabela de Imposto", "abeladeImpostos1Click", &TdmTRA::cdsTabImp},
                              Registro{"Tipo de Imposto", "ipodeImposto1Click", &TdmTRA::cdsTipoImp}}) {
        // The label holds accented letters, so it is read as UTF-8; the action names are plain
        // ASCII.
        const QString item = QString::fromUtf8(r.item);
        // Copied so that the lambda can hold it by value: `r` refers to a temporary list that is
        // gone once the loop ends, long before the click.
        auto lista = r.lista;
        MenuPrincipal::Registra({{QStringLiteral("Cooperativa"), QStringLiteral("Cadastros do Frete"), item}, QStringLiteral("Cadastro"), item,
                                 [item, lista] { abreRegistro(item, dmTRA->*lista); }, {}, {}, QString::fromLatin1(r.acao)});
    }
    // The customer register's transport vehicles are edited in the freight's vehicle window.
    TformCliForCad::CadastroVeiculoTransporte = [](QWidget* pai, int idProprietario, int codVeiculo) {
        // The window lives on the stack for the length of the modal call, and its result must be
        // read before it goes out of scope. The caller learns only whether Gravado() came out
        // above zero.
        TformTraCadVeiculo janela(pai, idProprietario, codVeiculo);
        Dialogos::Modal(janela);
        return janela.Gravado() > 0;
    };
    // A deleted freight is marked "E" and can be brought back.
    TdmSYS::RegistraExclusaoLogica(
        QStringLiteral("FRE"),
        [](QSqlDatabase& db, int chave) {
            // The update runs on the connection handed in, not on dmSYS, so it belongs to whatever
            // transaction the caller has open there.
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'E' WHERE CODFRETE = ?"));
            q.addBindValue(chave);
            // exec reports failure by returning false; without the throw the caller would take the
            // deletion as done.
            if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        },
        [](QSqlDatabase& db, int chave) {
            QSqlQuery q(db);
            // The test on 'E' keeps a restore from touching a freight that is not deleted: one in
            // state 'F' would otherwise be turned into 'A'.
            q.prepare(QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'A' WHERE CODFRETE = ? AND STATUS = 'E'"));
            q.addBindValue(chave);
            if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        });
    return true;
}();

} // namespace
