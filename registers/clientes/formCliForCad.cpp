/*
 * Edits one customer or supplier in a tabbed dialog whose fields are bound to the shared datasets
 * of dmCLF, so unsaved changes live there and not in the window. The constructor builds the pages;
 * the first FormShow then removes the tabs that do not apply, lists in m_verticais the companion
 * datasets to read, and either loads a record or starts a new one. The caller sets the kind, the
 * person type and the id before showing it. m_editando says whether the record is open for change
 * and m_navegacao which dataset the navigation buttons walk; atualizaTela derives the buttons and
 * pages from them. Saving confirms typed values, runs the checks, then writes the record and its
 * companions in one ApplyUpdates.
 */
#include "registers/clientes/formCliForCad.h"

#include "framework/AcessoBotoes.h"
#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/Sessao.h"
#include "framework/TrataErro.h"
#include "framework/Registros.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/Grade.h"
#include "framework/geFuncoes.h"
#include "platform/core/Abort.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/data/Editores.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/AlunoCliFor.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/ContratosCliFor.h"
#include "registers/clientes/AnimaisCooperativa.h"
#include "registers/clientes/VeiculosCooperativa.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/assistencia/dmASS.h"
#include "registers/clientes/InfoOpcionaisCliFor.h"
#include "registers/clientes/ListaCadastro.h"
#include "registers/clientes/TurmasCliFor.h"
#include "registers/clientes/RegrasCliFor.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliforDeclaracao.h"
#include "registers/clientes/formCliforDocumentos.h"
#include "registers/clientes/formVendaContrato.h"
#include "registers/clientes/formcliforFichaCadastro.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/enderecos/formCliForCadEndereco.h"
#include "registers/veiculos/formAnimaisCad.h"
#include "registers/veiculos/formVeiculoCad.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QGroupBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Serves both as the window's object name and as the form key passed to TemAcesso and
// TeclaPerfilBotoes, so changing it also changes which access entries and key profile are looked
// up.
const QString kForm = QStringLiteral("formCliForCad");

// Holder of the accounts action. Being a function-local static it is built on first use, so
// DefineAcaoContas can be called from start-up code whatever the initialisation order. It stays
// empty until an action is set.
std::function<void(int, const QString&)>& acaoContas()
{
    static std::function<void(int, const QString&)> a;
    return a;
}

QPushButton* botao(QWidget* pai, const QString& texto, QLayout* layout)
{
    auto* b = new QPushButton(texto, pai);
    layout->addWidget(b);
    return b;
}

// Creates an editor bound to a dataset field and adds it as a labelled row of the form. The
// returned pointer is what callers keep when they later need focus, pending state or row
// visibility.
DBEdit* campo(QWidget* pai, QFormLayout* form, const QString& rotulo, DataSet* ds, const QString& nome)
{
    auto* e = new DBEdit(pai);
    e->setCampo(ds, nome);
    form->addRow(rotulo, e);
    return e;
}

// Substring test that ignores case but not accents, which is why callers list both spellings: an
// activity "COMÉRCIO DE RAÇÃO" matches "RAÇÃO" and not "RACAO". The words are read as UTF-8 so
// that the accented ones compare correctly.
bool ramoContem(const QString& ramo, std::initializer_list<const char*> palavras)
{
    for (const char* p : palavras)
        if (ramo.contains(QString::fromUtf8(p), Qt::CaseInsensitive)) return true;
    return false;
}

QString texto(DataSet* ds, const char* campo) { return ds->FieldByName(QLatin1String(campo)).AsString(); }

} // namespace

// Replaces whatever action was set before. Passing an empty function brings back the
// ServicosCliFor::Contas route of AbreContas and stops verificaCategoriaInativa from opening the
// accounts.
void TformCliForCad::DefineAcaoContas(std::function<void(int, const QString&)> acao) { acaoContas() = std::move(acao); }

// Uses the installed action when there is one, otherwise the service with no owner window. In that
// second case the kind is translated: "F" becomes "P" and everything else becomes "R".
void TformCliForCad::AbreContas(int id, const QString& tipo)
{
    if (acaoContas())
        acaoContas()(id, tipo);
    else
        ServicosCliFor::Contas(nullptr, tipo == QLatin1String("F") ? QStringLiteral("P") : QStringLiteral("R"), QStringLiteral("CLF"), id);
}

TformCliForCad::TformCliForCad(QWidget* parent) : TformPadraoCad(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    // Read before montaTela, because montaGeral already decides on the dairy field from it. The
    // upper case matters: most tests on m_ramo are case-sensitive contains calls with capital
    // literals.
    m_ramo = PegaRamoAtividade().toUpper();
    montaTela();
}

// The edit lives in dmCLF, which outlives this window. Without the discard, a window destroyed in
// the middle of an edit would leave half-typed rows pending for the next one that opens the same
// datasets.
TformCliForCad::~TformCliForCad()
{
    if (dmCLF && dmCLF->cdsCliFor->Active() && (dmCLF->cdsCliFor->emEdicao() || dmCLF->cdsCliFor->ChangeCount() > 0))
        dmCLF->DescartaRegistro();
}

// Anything other than "F" counts as customer, so m_tipoCliFor holds just "C" or "F". The combined
// kind "A" exists in the record's TIPO field and in cbTipo, not here.
void TformCliForCad::SetTipoCliFor(const QString& tipo) { m_tipoCliFor = tipo == QLatin1String("F") ? tipo : QStringLiteral("C"); }
// Person type given to a new record. Anything other than "J" falls back to "F"; a loaded record
// shows its own PESSOA instead.
void TformCliForCad::SetTipoPessoa(const QString& pessoa) { m_tipoPessoa = pessoa == QLatin1String("J") ? pessoa : QStringLiteral("F"); }
// 0 asks for a new record. A positive id is a fallback, since carregaRegistro prefers the current
// row of the search list. A negative id is an exact request: -42 loads record 42 whatever row the
// list stands on.
void TformCliForCad::SetIdCliFor(int id) { m_idCliFor = id; }

// --- layout ---------------------------------------------------------------------------------------

void TformCliForCad::montaTela()
{
    // The lookup lists are opened before the editors that show them are created. One that is
    // already open is left as it is, with its current rows.
    for (DataSet* l : {dmCLF->cdsCategoria, dmCLF->cdsBanco, dmCLF->cdsTpTelefone, dmCLF->cdsBairro, dmCLF->cdsCidade,
                       dmCLF->cdsTipoEndereco})
        if (!l->Active()) l->Open();
    // The dmCNF and dmASS modules may be null; their lists are opened only when the module exists,
    // so the window can be built without them.
    if (dmCNF)
        for (DataSet* l : {dmCNF->cdsCartao, dmCNF->cdsParentesco})
            if (!l->Active()) l->Open();
    if (dmASS && !dmASS->cdsEquipamento->Active()) dmASS->cdsEquipamento->Open();
    pgcCadastro = new QTabWidget(pnlDados);
    pnlDados->layout()->addWidget(pgcCadastro);
    tsGeral = montaGeral();
    tsAdicional = montaAdicional();
    pgcCadastro->addTab(tsGeral, QStringLiteral(" Dados &Gerais "));
    pgcCadastro->addTab(tsAdicional, QStringLiteral(" Dados A&dicionais "));
    // The page receives a function and not a copy of the flag, because m_editando changes many
    // times after construction.
    aluno = new AlunoCliFor(this, [this] { return m_editando; });
    pgcCadastro->addTab(aluno->tsAluno, QStringLiteral(" Dados do A&luno "));

    auto rodapeLista = [](QWidget* aba, QVBoxLayout* l, QList<QPushButton*>& botoes, const QStringList& nomes) {
        auto* b = new QHBoxLayout;
        for (const QString& n : nomes) {
            auto* p = new QPushButton(n.left(1), aba);
            p->setObjectName(n);
            b->addWidget(p);
            botoes << p;
        }
        b->addStretch();
        l->addLayout(b);
    };
    tsVeiculos = new QWidget(this);
    {
        auto* l = new QVBoxLayout(tsVeiculos);
        dbgVeiculo = new DBGrid(tsVeiculos);
        dbgVeiculo->setObjectName(QStringLiteral("dbgVeiculo"));
        l->addWidget(dbgVeiculo);
        QList<QPushButton*> b;
        // The buttons come back in the order of the names, and the indexes b[0], b[1] and b[2]
        // below depend on it.
        rodapeLista(tsVeiculos, l, b, {QStringLiteral("btnIncluiVeiculo"), QStringLiteral("btnAlteraVeiculo"), QStringLiteral("btnExcluiVeiculo")});
        btnIncluiVeiculo = b[0];
        btnAlteraVeiculo = b[1];
        btnExcluiVeiculo = b[2];
        lstVeiculo = new ListaCadastro(dbgVeiculo, dmCLF->cdsBuscaVeiculo, QStringLiteral("um Veículo!"), btnIncluiVeiculo, btnAlteraVeiculo,
                                       btnExcluiVeiculo);
        dbgVeiculo->modelo()->defineColunas({QStringLiteral("PLACA"), QStringLiteral("ANO"), QStringLiteral("STATUS2")});
        // Vehicles are edited in their own window: these callbacks lead to abreJanelaVertical, and
        // the deletion shows a warning before it goes on.
        lstVeiculo->aoIncluir = [this] { btnIncluiVeiculoClick(); };
        lstVeiculo->aoAlterar = [this] { dbgVeiculoDblClick(); };
        lstVeiculo->aoExcluir = [this] { btnExcluiVeiculoClick(); };
        lstVeiculo->duploCliqueAltera = true;

        // Transport: the owner's trucks and trailers, each edited in the freight module's window.
        pnlVeiculoTransporte = new QWidget(tsVeiculos);
        pnlVeiculoTransporte->setObjectName(QStringLiteral("pnlVeiculoTransporte"));
        auto* lt = new QVBoxLayout(pnlVeiculoTransporte);
        lt->setContentsMargins(0, 0, 0, 0);
        // The trailer is another row of the same table, reached by the self join VV. The joins are
        // LEFT so that a vehicle without trailer, model, colour or city is still listed. Outside
        // the inner select PLACA and CATEGORIA are plain output names; inside it PLACA exists in
        // both V and VV. abreVeiculosTransporte supplies :ID before each opening.
        cdsVeiculoTransporte =
            new DataSet(dmSYS->SQLConn,
                        QStringLiteral("SELECT * FROM (SELECT V.CODVEICULO, C.NOME AS CATEGORIA, V.PLACA, V.DTADESAO, V.DTSAIDA, VV.PLACA AS CARRETA, "
                                       "MA.NOME AS MARCA, MO.NOME AS MODELO, CO.NOME AS COR, V.ANOMODELO, V.ANOFABRICACAO, V.CHASSI, "
                                       "V.RENAVAM, V.RNTRC, CI.NOME AS CIDADE, CI.SIGLAESTADO FROM TRA_VEICULO V "
                                       "LEFT JOIN TRA_CATEGORIA C ON C.CODCATVEICULO = V.CODCATVEICULO "
                                       "LEFT JOIN TRA_VEICULO VV ON VV.CODVEICULO = V.CODVEICULO_VINCULADO "
                                       "LEFT JOIN VCL_MODELO MO ON MO.CODMODELO = V.CODMODELO LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA "
                                       "LEFT JOIN VCL_COR CO ON CO.CODCOR = V.CODCOR "
                                       "LEFT JOIN CLF_CIDADE CI ON CI.CODCIDADE = V.CODCIDADE_EMPLACAMENTO "
                                       "WHERE V.ID_CLIFOR = :ID) ORDER BY PLACA, CATEGORIA"),
                        this);
        cdsVeiculoTransporte->adicionaCampo(QStringLiteral("CODVEICULO"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Código"));
        // The first entry spells out std::pair and fixes the element type of the list; the bare
        // braces after it are converted to the same type. The titles are UTF-8 because of the
        // accents, the field names plain Latin-1.
        for (const auto& [campo, titulo] : {std::pair{"CATEGORIA", "Categoria"}, {"PLACA", "Placa"}, {"CARRETA", "Carreta"}, {"MARCA", "Marca"},
                                            {"MODELO", "Modelo"}, {"COR", "Cor"}, {"CHASSI", "Chassi"}, {"RENAVAM", "Renavam"},
                                            {"CIDADE", "Cidade"}, {"SIGLAESTADO", "UF"}})
            cdsVeiculoTransporte->adicionaCampo(QLatin1String(campo), TipoCampo::Texto).setDisplayLabel(QString::fromUtf8(titulo));
        for (const auto& [campo, titulo] : {std::pair{"ANOMODELO", "Ano Mod."}, {"ANOFABRICACAO", "Ano Fab."}, {"RNTRC", "CRNTRC"}})
            cdsVeiculoTransporte->adicionaCampo(QLatin1String(campo), TipoCampo::Inteiro).setDisplayLabel(QString::fromUtf8(titulo));
        cdsVeiculoTransporte->adicionaCampo(QStringLiteral("DTADESAO"), TipoCampo::Data).setDisplayLabel(QStringLiteral("Adesão"));
        cdsVeiculoTransporte->adicionaCampo(QStringLiteral("DTSAIDA"), TipoCampo::Data).setDisplayLabel(QStringLiteral("Saída"));
        dbgVeiculoTransporte = new DBGrid(pnlVeiculoTransporte);
        dbgVeiculoTransporte->setObjectName(QStringLiteral("dbgVeiculoTransporte"));
        dbgVeiculoTransporte->setDataSet(cdsVeiculoTransporte);
        dbgVeiculoTransporte->setEditTriggers(QAbstractItemView::NoEditTriggers);
        dbgVeiculoTransporte->modelo()->defineColunas({QStringLiteral("CATEGORIA"), QStringLiteral("PLACA"), QStringLiteral("DTADESAO"),
                                                       QStringLiteral("DTSAIDA"), QStringLiteral("CARRETA"), QStringLiteral("MARCA"),
                                                       QStringLiteral("MODELO"), QStringLiteral("COR"), QStringLiteral("ANOMODELO"),
                                                       QStringLiteral("ANOFABRICACAO"), QStringLiteral("CHASSI")});
        // A click on a column title sorts the list by it.
        connect(dbgVeiculoTransporte, &DBGrid::tituloClicado, this, [this](int coluna) {
            // The names repeat the defineColunas list above in the same order, as the click
            // delivers a column number. A column added or moved there has to be added or moved
            // here too.
            ExecutaAcao([this, coluna] {
                OrdenaGrid(dbgVeiculoTransporte, coluna, *cdsVeiculoTransporte,
                           {QStringLiteral("CATEGORIA"), QStringLiteral("PLACA"), QStringLiteral("DTADESAO"), QStringLiteral("DTSAIDA"),
                            QStringLiteral("CARRETA"), QStringLiteral("MARCA"), QStringLiteral("MODELO"), QStringLiteral("COR"),
                            QStringLiteral("ANOMODELO"), QStringLiteral("ANOFABRICACAO"), QStringLiteral("CHASSI")});
            });
        });
        lt->addWidget(dbgVeiculoTransporte);
        auto* bt = new QHBoxLayout;
        // Each tuple carries the address of a member pointer, so the loop itself fills the three
        // button members. The caption is the first word of the hint: "Inserir um Veículo" gives a
        // button labelled "Inserir".
        for (auto [botao, nome, dica] : {std::tuple{&btnIncluiVeiculoTransporte, "btnIncluiVeiculoTransporte", "Inserir um Veículo"},
                                         std::tuple{&btnAlteraVeiculoTransporte, "btnAlteraVeiculoTransporte", "Alterar um Veículo"},
                                         std::tuple{&btnExcluiVeiculoTransporte, "btnExcluiVeiculoTransporte", "Excluir um Veículo"}}) {
            *botao = new QPushButton(QString::fromUtf8(dica).section(QLatin1Char(' '), 0, 0), pnlVeiculoTransporte);
            (*botao)->setObjectName(QLatin1String(nome));
            (*botao)->setAutoDefault(false);
            SetHint(*botao, QString::fromUtf8(dica));
            bt->addWidget(*botao);
        }
        bt->addStretch();
        lt->addLayout(bt);
        l->addWidget(pnlVeiculoTransporte);
        // Starts hidden like the cooperative's panels; removeAbasInexistentes decides which of
        // them are shown once the activity and the parameters have been read.
        pnlVeiculoTransporte->hide();

        pnlVeiculoCooperativa = new QWidget(tsVeiculos);
        pnlVeiculoCooperativa->setObjectName(QStringLiteral("pnlVeiculoCooperativa"));
        auto* lc = new QVBoxLayout(pnlVeiculoCooperativa);
        lc->setContentsMargins(0, 0, 0, 0);
        dbgVeiculoCooperativa = new DBGrid(pnlVeiculoCooperativa);
        dbgVeiculoCooperativa->setObjectName(QStringLiteral("dbgVeiculoCooperativa"));
        dbgVeiculoCooperativa->setDataSet(dmCLF->cdsCopVeiculo);
        dbgVeiculoCooperativa->setEditTriggers(QAbstractItemView::NoEditTriggers);
        dbgVeiculoCooperativa->modelo()->defineColunas({QStringLiteral("PLACA"), QStringLiteral("ANO"), QStringLiteral("DTADESAO"),
                                                        QStringLiteral("DTSAIDA"), QStringLiteral("VALOR"), QStringLiteral("VALORAGREGADO"),
                                                        QStringLiteral("COTAS"), QStringLiteral("VALORFIXO")});
        lc->addWidget(dbgVeiculoCooperativa);
        btnImprimeVeiculoCooperativa = new QPushButton(QStringLiteral("Imprimir"), pnlVeiculoCooperativa);
        btnImprimeVeiculoCooperativa->setObjectName(QStringLiteral("btnImprimeVeiculoCooperativa"));
        // Inside a QDialog a push button becomes auto-default, and Enter pressed elsewhere could
        // trigger it. Turning that off keeps Enter for the grids and editors.
        btnImprimeVeiculoCooperativa->setAutoDefault(false);
        SetHint(btnImprimeVeiculoCooperativa, QStringLiteral("Imprimir"));
        auto* bc = new QHBoxLayout;
        bc->addWidget(btnImprimeVeiculoCooperativa);
        bc->addStretch();
        // The totals sit beside the vehicles here, but removeAbasInexistentes moves this same
        // panel to the animals page for a cooperative of animals. The label members therefore stay
        // valid in both places.
        pnlTotaisContrato = new QWidget(pnlVeiculoCooperativa);
        pnlTotaisContrato->setObjectName(QStringLiteral("pnlTotaisContrato"));
        pnlTotaisContrato->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        auto* lTotais = new QHBoxLayout(pnlTotaisContrato);
        lTotais->setContentsMargins(0, 0, 0, 0);
        // As with the buttons above, the last element is the address of a label member, filled
        // inside the loop. mostraTotaisContrato writes the values later.
        for (auto [rotulo, nome, valor] : {std::tuple{"Mensalidade:", "lblMensalidadeContrato", &lblMensalidadeContrato},
                                           std::tuple{"Vl.Total:", "lblTotalContrato", &lblTotalContrato},
                                           std::tuple{"Valor Fixo:", "lblValorFixoContrato", &lblValorFixoContrato}}) {
            lTotais->addWidget(new QLabel(QString::fromUtf8(rotulo), pnlTotaisContrato));
            *valor = new QLabel(pnlTotaisContrato);
            (*valor)->setObjectName(QLatin1String(nome));
            (*valor)->setMinimumWidth(80);
            (*valor)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            (*valor)->setFrameShape(QFrame::StyledPanel);
            lTotais->addWidget(*valor);
        }
        bc->addWidget(pnlTotaisContrato);
        lc->addLayout(bc);
        l->addWidget(pnlVeiculoCooperativa);
        pnlVeiculoCooperativa->hide();
        // The first callback saves the whole record and reports through ExecutaAcao's result
        // whether that went through. The second reads m_hoje when it is called, since the date is
        // not fetched until FormShow, after this object has been created.
        veiculosCop = new VeiculosCooperativa(
            pnlVeiculoCooperativa, dbgVeiculoCooperativa, [this] { return ExecutaAcao([this] { gravaComContrato(); }); }, [this] { return m_hoje; });
        connect(veiculosCop, &VeiculosCooperativa::estadoMudou, this, [this] { atualizaTela(); });
        // The contract totals are computed again after the vehicle has been written, so the labels
        // follow the stored rows.
        connect(veiculosCop, &VeiculosCooperativa::gravou, this, [this] { ExecutaAcao([this] { mostraTotaisContrato(); }); });
        // The certificate of the vehicle chosen (none while one is being edited).
        connect(btnImprimeVeiculoCooperativa, &QPushButton::clicked, this, [this] {
            ExecutaAcao([this] {
                DataSet* v = dmCLF->cdsCopVeiculo;
                // DocumentosCooperativa is a hook that may be unset, in which case the click does
                // nothing. The same holds with no vehicle in the list or with one being edited.
                if (!DocumentosCooperativa || !v->Active() || v->IsEmpty() || v->emEdicao()) return;
                DocumentosCooperativa(this, int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()),
                                      int(v->FieldByName(QStringLiteral("CODVEICULO")).AsInteger()), QStringLiteral("Certificado"));
            });
        });
        connect(btnIncluiVeiculoTransporte, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnIncluiVeiculoTransporteClick(); }); });
        connect(btnAlteraVeiculoTransporte, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAlteraVeiculoTransporteClick(); }); });
        connect(dbgVeiculoTransporte, &QAbstractItemView::doubleClicked, this,
                [this] { ExecutaAcao([this] { btnAlteraVeiculoTransporteClick(); }); });
        connect(btnExcluiVeiculoTransporte, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExcluiVeiculoTransporteClick(); }); });
    }
    tsAnimais = new QWidget(this);
    {
        auto* l = new QVBoxLayout(tsAnimais);
        dbgAnimal = new DBGrid(tsAnimais);
        dbgAnimal->setObjectName(QStringLiteral("dbgAnimal"));
        l->addWidget(dbgAnimal);
        QList<QPushButton*> b;
        rodapeLista(tsAnimais, l, b,
                    {QStringLiteral("btnIncluiAnimal"), QStringLiteral("btnAlteraAnimal"), QStringLiteral("btnExcluiAnimal"), QStringLiteral("btnVacina")});
        btnIncluiAnimal = b[0];
        btnAlteraAnimal = b[1];
        btnExcluiAnimal = b[2];
        btnVacina = b[3];
        btnVacina->setText(QStringLiteral("Vacinas"));
        btnVacina->setFocusPolicy(Qt::NoFocus);
        lstAnimal = new ListaCadastro(dbgAnimal, dmCLF->cdsAnimal, QStringLiteral("um Animal!"), btnIncluiAnimal, btnAlteraAnimal,
                                      btnExcluiAnimal);
        dbgAnimal->modelo()->defineColunas({QStringLiteral("NOME"), QStringLiteral("DTNASCIMENTO")});
        lstAnimal->aoIncluir = [this] { btnIncluiAnimalClick(); };
        lstAnimal->aoAlterar = [this] { dbgAnimalDblClick(); };
        lstAnimal->aoExcluir = [this] { btnExcluiAnimalClick(); };
        lstAnimal->duploCliqueAltera = true;
        connect(btnVacina, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnVacinaClick(); }); });
        pnlAnimalCooperativa = new QWidget(tsAnimais);
        pnlAnimalCooperativa->setObjectName(QStringLiteral("pnlAnimalCooperativa"));
        l->addWidget(pnlAnimalCooperativa);
        pnlAnimalCooperativa->hide();
        // Takes the same save and date callbacks as the cooperative's vehicles, plus one that
        // gives the key of the member on screen.
        animaisCop = new AnimaisCooperativa(
            pnlAnimalCooperativa, [this] { return ExecutaAcao([this] { gravaComContrato(); }); }, [this] { return m_hoje; },
            [] {
                const DataSet* c = dmCLF->cdsCliFor;
                // 0 stands for "no stored member": no open record, an empty one, or one still in
                // insert state.
                return c->Active() && !c->IsEmpty() && c->State() != DataSet::Estado::Insercao ? int(c->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()) : 0;
            });
        connect(animaisCop, &AnimaisCooperativa::estadoMudou, this, [this] { atualizaTela(); });
        connect(animaisCop, &AnimaisCooperativa::gravou, this, [this] { ExecutaAcao([this] { mostraTotaisContrato(); }); });
    }
    tsReceita = montaReceita();
    // Following the dataset's own state signal keeps the prescription buttons right even when the
    // row is posted or cancelled from somewhere other than these buttons.
    connect(dmCLF->cdsReceita, &DataSet::estadoMudou, this, [this] { atualizaReceita(); });
    // montaCartoes has to run before montaDependentes, which copies the F10 setup of lstBanco
    // created here.
    tsCartoes = montaCartoes();
    tsDependentes = montaDependentes();
    tsEquipamentos = montaEquipamentos();
    tsObservacao = new QWidget(this);
    {
        auto* l = new QVBoxLayout(tsObservacao);
        // Purchases of the customer, newest first, with the higher ID_MOVIMENTO first on the same
        // date. STATUS IS NULL is tested apart because in SQL a null compared with 'E' is not
        // true, and those rows would drop out. The inner join on GER_TIPONOTA leaves out movements
        // without a matching note type, while condition, payment kind and seller may be missing.
        cdsUltimaCompra = new DataSet(dmSYS->SQLConn,
                                      QStringLiteral("SELECT M.DTEMISSAO, M.ID_MOVIMENTO, M.VALORNOTA, C.NOME AS CONDICAO, E.NOME AS ESPECIE, "
                                                     "COALESCE(F.APELIDO, F.NOME) AS VENDEDOR FROM ENS_MOVIMENTO M "
                                                     "JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
                                                     "LEFT JOIN GER_CONDICAOPAGAMENTO C ON C.CODCONDICAOPAGAMENTO = M.CODCONDICAOPAGAMENTO "
                                                     "LEFT JOIN GER_ESPECIE E ON E.CODESPECIE = M.CODESPECIE "
                                                     "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = M.ID_USRVENDEDOR "
                                                     "WHERE M.ID_CLIFOR = :ID AND M.TIPO = '3' AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
                                                     "AND T.BAIXAGRADE = 'S' ORDER BY M.DTEMISSAO DESC, M.ID_MOVIMENTO DESC"),
                                      this);
        cdsUltimaCompra->adicionaCampo(QStringLiteral("DTEMISSAO"), TipoCampo::Data).setDisplayLabel(QStringLiteral("Data"));
        Campo& nota = cdsUltimaCompra->adicionaCampo(QStringLiteral("ID_MOVIMENTO"), TipoCampo::Inteiro);
        nota.setDisplayLabel(QStringLiteral("Nota"));
        nota.setDisplayFormat(QStringLiteral("000000"));
        cdsUltimaCompra->adicionaCampo(QStringLiteral("VALORNOTA"), TipoCampo::Moeda).setDisplayLabel(QStringLiteral("Valor"));
        cdsUltimaCompra->adicionaCampo(QStringLiteral("CONDICAO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Condição"));
        cdsUltimaCompra->adicionaCampo(QStringLiteral("ESPECIE"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Espécie"));
        cdsUltimaCompra->adicionaCampo(QStringLiteral("VENDEDOR"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Vendedor"));
        dbgUltimaCompra = new DBGrid(tsObservacao);
        dbgUltimaCompra->setObjectName(QStringLiteral("dbgUltimaCompra"));
        dbgUltimaCompra->setDataSet(cdsUltimaCompra);
        dbgUltimaCompra->setEditTriggers(QAbstractItemView::NoEditTriggers);
        l->addWidget(new QLabel(QStringLiteral("Últimas compras:"), tsObservacao));
        l->addWidget(dbgUltimaCompra);
    }
    pgcCadastro->addTab(tsCartoes, QStringLiteral(" Cartões/Cheques "));
    pgcCadastro->addTab(tsDependentes, QStringLiteral(" Dependentes "));
    pgcCadastro->addTab(tsVeiculos, QStringLiteral(" &Veículos "));
    pgcCadastro->addTab(tsAnimais, QStringLiteral(" A&nimais "));
    pgcCadastro->addTab(tsEquipamentos, QStringLiteral(" E&quipamentos"));
    pgcCadastro->addTab(tsReceita, QStringLiteral("Receita"));
    pgcCadastro->addTab(tsObservacao, QStringLiteral("Observação/Última Compra"));
    contratos = new ContratosCliFor(this, [this] { return ExecutaAcao([this] { gravaComContrato(); }); });
    pgcCadastro->addTab(contratos->tsContratos, QStringLiteral(" Con&tratos "));
    pgcCadastro->addTab(contratos->tsProposta, QStringLiteral("&Proposta/Contrato"));
    connect(contratos, &ContratosCliFor::estadoMudou, this, [this] { atualizaTela(); });
    // Unlike the other save callbacks this one answers true at once when the record is not in
    // edit. gravaComContrato would abort there, because btnSalvarClick refuses to run outside an
    // edit, and a class could not be handled while browsing.
    turmas = new TurmasCliFor(this, [this] {
        if (!dmCLF->cdsCliFor->emEdicao()) return true;
        return ExecutaAcao([this] { gravaComContrato(); });
    });
    pgcCadastro->addTab(turmas->tsTurma, QStringLiteral("Turma"));

    btnContas = new QPushButton(QStringLiteral("Con&tas"), pnlBotoes);
    btnContas->setObjectName(QStringLiteral("btnContas"));
    btnContas->setFocusPolicy(Qt::NoFocus);
    static_cast<QBoxLayout*>(pnlBotoes->layout())->insertWidget(5, btnContas);
    btnImprimir = new QPushButton(QStringLiteral("Im&primir"), pnlBotoes);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnDocumento = new QPushButton(QStringLiteral("&Documento"), pnlBotoes);
    btnDocumento->setObjectName(QStringLiteral("btnDocumento"));
    SetHint(btnImprimir, QStringLiteral("Imprimir Ficha Cadastral"));
    SetHint(btnDocumento, QStringLiteral("Documentos"));
    // Both go in at index 6, so btnDocumento, inserted second, ends up to the left of btnImprimir.
    // Taking no focus, a click on them leaves the focus in the current editor or grid.
    for (QPushButton* b : {btnImprimir, btnDocumento}) {
        b->setFocusPolicy(Qt::NoFocus);
        static_cast<QBoxLayout*>(pnlBotoes->layout())->insertWidget(6, b);
    }
    for (QPushButton* b : {btnNovo, btnAlterar, btnExcluir, btnContas}) SetTag(b, 1);
    connect(btnContas, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnContasClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnDocumento, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnDocumentoClick(); }); });
    // The navigation buttons move through the search list (or the record itself), not the record's dataset.
    for (QPushButton* b : {btnPrimeiro, btnAnterior, btnProximo, btnUltimo}) disconnect(b, &QPushButton::clicked, nullptr, nullptr);
    // These connections must come after the disconnect above, which drops everything attached to
    // the clicked signal of the four buttons and would remove them as well.
    connect(btnPrimeiro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnPrimeiroClick(); }); });
    connect(btnAnterior, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAnteriorClick(); }); });
    connect(btnProximo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnProximoClick(); }); });
    connect(btnUltimo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnUltimoClick(); }); });
    resize(900, 540);
}

QWidget* TformCliForCad::montaGeral()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    auto* topo = new QFormLayout;
    // Left empty on purpose: its first item depends on the kind of register, which the caller sets
    // after construction. FormShow fills it.
    cbTipo = new QComboBox(w);
    cbPessoa = new QComboBox(w);
    // The order is a code used throughout the class: index 0 is "F" and index 1 is "J". The same
    // number selects the page of nbPessoa, the page of the phone stack and the value written by
    // gravaRegistro, so items and pages must keep this order.
    cbPessoa->addItems({QStringLiteral("Física"), QStringLiteral("Jurídica")});
    topo->addRow(QStringLiteral("Tipo:"), cbTipo);
    topo->addRow(QStringLiteral("Pessoa:"), cbPessoa);
    dbeCodigo = campo(w, topo, QStringLiteral("Código:"), dmCLF->cdsCliFor, QStringLiteral("CODCF"));
    // The code is not typed: gravaRegistro draws it on the first save of a record that has none.
    dbeCodigo->setReadOnly(true);
    dblCategoria = new DBLookupComboBox(w);
    dblCategoria->setCampo(dmCLF->cdsCliFor, QStringLiteral("CODCATEGORIA"));
    dblCategoria->setLista(dmCLF->cdsCategoria, QStringLiteral("CODCATEGORIA"), QStringLiteral("NOME"));
    topo->addRow(QStringLiteral("Categoria:"), dblCategoria);
    dbeNome = campo(w, topo, QStringLiteral("Nome:"), dmCLF->cdsCliFor, QStringLiteral("NOME"));
    dbeNome->setObjectName(QStringLiteral("dbeNome"));
    SetTag(dbeNome, 99);   // a record without a name is refused by the save's required-field check
    l->addLayout(topo);

    nbPessoa = new QStackedWidget(w);
    auto* pf = new QWidget(nbPessoa);
    auto* fpf = new QFormLayout(pf);
    dbeApelido = campo(pf, fpf, QStringLiteral("Apelido:"), dmCLF->cdsPF, QStringLiteral("APELIDO"));
    dbeCPF = campo(pf, fpf, QStringLiteral("CPF:"), dmCLF->cdsPF, QStringLiteral("CPF"));
    dbeCPF->setObjectName(QStringLiteral("dbeCPF"));
    dbeRG = campo(pf, fpf, QStringLiteral("RG:"), dmCLF->cdsPF, QStringLiteral("RG"));
    dbeDtNascimento = campo(pf, fpf, QStringLiteral("Dt.Nascimento:"), dmCLF->cdsPF, QStringLiteral("DTNASCIMENTO"));
    auto* sexo = new DBComboBox(pf);
    // Two parallel lists, what is shown and what is stored: "FEMININO" writes F and "MASCULINO"
    // writes M.
    sexo->setItens({QStringLiteral("FEMININO"), QStringLiteral("MASCULINO")}, {QStringLiteral("F"), QStringLiteral("M")});
    sexo->setCampo(dmCLF->cdsPF, QStringLiteral("SEXO"));
    fpf->addRow(QStringLiteral("Sexo:"), sexo);
    // In a school the parents are typed on the pupil's page.
    m_paisGeral = {campo(pf, fpf, QStringLiteral("Pai:"), dmCLF->cdsPF, QStringLiteral("PAI")),
                   campo(pf, fpf, QStringLiteral("Mãe:"), dmCLF->cdsPF, QStringLiteral("MAE"))};
    campo(pf, fpf, QStringLiteral("Renda:"), dmCLF->cdsPF, QStringLiteral("RENDA"));
    // A dairy's milk supplier: the rural producer registration, kept in the dairy row too.
    if (m_ramo.contains(QLatin1String("LATICIN"))) {
        DBEdit* insc = campo(pf, fpf, QStringLiteral("Insc.Prod.Rural:"), dmCLF->cdsPF, QStringLiteral("INSCPRODRURAL"));
        insc->setObjectName(QStringLiteral("dbeInscProdRural"));
    }
    auto* pj = new QWidget(nbPessoa);
    auto* fpj = new QFormLayout(pj);
    dbeNomeFantasia = campo(pj, fpj, QStringLiteral("Nome Fantasia:"), dmCLF->cdsPJ, QStringLiteral("NOMEFANTASIA"));
    dbeCNPJ = campo(pj, fpj, QStringLiteral("CNPJ:"), dmCLF->cdsPJ, QStringLiteral("CNPJ"));
    dbeCNPJ->setObjectName(QStringLiteral("dbeCNPJ"));
    dbeInscEstadual = campo(pj, fpj, QStringLiteral("Insc.Estadual:"), dmCLF->cdsPJ, QStringLiteral("INSCESTADUAL"));
    campo(pj, fpj, QStringLiteral("Insc.Municipal:"), dmCLF->cdsPJ, QStringLiteral("INSCMUNICIPAL"));
    campo(pj, fpj, QStringLiteral("Ramo de Atividade:"), dmCLF->cdsPJ, QStringLiteral("RAMOATIVIDADE"));
    campo(pj, fpj, QStringLiteral("Sócio Gerente:"), dmCLF->cdsPJ, QStringLiteral("SOCIOGERENTE"));
    nbPessoa->addWidget(pf);
    nbPessoa->addWidget(pj);
    l->addWidget(nbPessoa);

    auto* listas = new QHBoxLayout;
    auto* colFone = new QVBoxLayout;
    // Kept in a local variable only. atualizaTela finds it again as the parent widget of
    // dbgTelefoneCli, so the grid has to remain a direct page of this stack.
    auto* pilhaFone = new QStackedWidget(w);
    dbgTelefoneCli = new DBGrid(pilhaFone);
    dbgTelefoneCli->setDataSet(dmCLF->cdsTelefoneCli);
    dbgTelefoneJur = new DBGrid(pilhaFone);
    dbgTelefoneJur->setDataSet(dmCLF->cdsTelefoneJur);
    dbgTelefoneCli->setObjectName(QStringLiteral("dbgTelefoneCli"));
    dbgTelefoneJur->setObjectName(QStringLiteral("dbgTelefoneJur"));
    const QStringList colunasFone = {QStringLiteral("FONEPRINCIPAL"), QStringLiteral("TIPOTELEFONE"), QStringLiteral("DDD"),
                                     QStringLiteral("NUMERO"), QStringLiteral("RAMAL")};
    dbgTelefoneCli->modelo()->defineColunas(colunasFone);
    dbgTelefoneJur->modelo()->defineColunas(colunasFone + QStringList{QStringLiteral("EMAIL")});
    pilhaFone->addWidget(dbgTelefoneCli);
    pilhaFone->addWidget(dbgTelefoneJur);
    // currentIndexChanged fires for changes made by code as well as by the user, unlike activated,
    // which is connected further down. atualizaTela blocks these signals and sets both stacks by
    // hand.
    connect(cbPessoa, &QComboBox::currentIndexChanged, pilhaFone, &QStackedWidget::setCurrentIndex);
    connect(cbPessoa, &QComboBox::currentIndexChanged, nbPessoa, &QStackedWidget::setCurrentIndex);
    // Connected after addItems, which has already moved the index to 0. The slot uses the
    // dependants' stack and the tab widget, and montaDependentes creates that stack later; an
    // earlier connection would call it on widgets that do not exist yet.
    connect(cbPessoa, &QComboBox::currentIndexChanged, this, [this] { mostraDependentesOuSocios(); });
    colFone->addWidget(pilhaFone);
    auto* bf = new QHBoxLayout;
    btnIncluiTelefone = botao(w, QStringLiteral("I"), bf);
    btnAlteraTelefone = botao(w, QStringLiteral("A"), bf);
    btnExcluiTelefone = botao(w, QStringLiteral("E"), bf);
    btnFonePrincipal = botao(w, QStringLiteral("P"), bf);
    bf->addStretch();
    btnIncluiTelefone->setObjectName(QStringLiteral("btnIncluiTelefone"));
    btnAlteraTelefone->setObjectName(QStringLiteral("btnAlteraTelefone"));
    btnExcluiTelefone->setObjectName(QStringLiteral("btnExcluiTelefone"));
    btnFonePrincipal->setObjectName(QStringLiteral("btnFonePrincipal"));
    // The button must not take the focus: btnFonePrincipalClick acts only while the phone grid has
    // it, and a click that stole it would make the command do nothing.
    btnFonePrincipal->setFocusPolicy(Qt::NoFocus);
    SetHint(btnFonePrincipal, QStringLiteral("Marcar o Telefone Selecionado como Principal"));
    // One set of buttons for the phone list of the page shown (natural person or company).
    lstTelefoneCli = new ListaCadastro(dbgTelefoneCli, dmCLF->cdsTelefoneCli, QStringLiteral("um Telefeone!"), nullptr, nullptr, nullptr);
    lstTelefoneJur = new ListaCadastro(dbgTelefoneJur, dmCLF->cdsTelefoneJur, QStringLiteral("um Telefeone!"), nullptr, nullptr, nullptr);
    lstTelefoneJur->semAcento = {QStringLiteral("EMAIL")};
    for (ListaCadastro* l : {lstTelefoneCli, lstTelefoneJur}) {
        l->btnInclui = btnIncluiTelefone;
        l->btnAltera = btnAlteraTelefone;
        l->btnExclui = btnExcluiTelefone;
        l->duploCliqueAltera = true;
        // Enter in the phone list ends this page: FimTelefones offers to save and moves on to the
        // additional data.
        l->aoEnter = [this] { FimTelefones(); };
    }
    const struct {
        QPushButton* b;
        const char* hint;
    } fones[] = {{btnIncluiTelefone, "Inserir um Telefone! - Atalho: \"I\""},
                 {btnAlteraTelefone, "Alterar um Telefone! - Atalho: \"A\""},
                 {btnExcluiTelefone, "Excluir um Telefone! - Atalho: \"E\""}};
    for (const auto& f : fones) {
        f.b->setFocusPolicy(Qt::NoFocus);
        SetHint(f.b, QString::fromUtf8(f.hint));
    }
    colFone->addLayout(bf);
    auto* colEnd = new QVBoxLayout;
    dbgEndereco = new DBGrid(w);
    dbgEndereco->setObjectName(QStringLiteral("dbgEndereco"));
    dbgEndereco->setDataSet(dmCLF->cdsEndCliFor);
    dbgEndereco->modelo()->defineColunas({QStringLiteral("ENDPRINCIPAL"), QStringLiteral("TIPOENDERECO"), QStringLiteral("ENDCOMPLETO2"),
                                          QStringLiteral("CIDADE"), QStringLiteral("SIGLAESTADO"), QStringLiteral("CEP")});
    colEnd->addWidget(dbgEndereco);
    auto* be = new QHBoxLayout;
    btnIncluiEndereco = botao(w, QStringLiteral("I"), be);
    btnAlteraEndereco = botao(w, QStringLiteral("A"), be);
    btnExcluiEndereco = botao(w, QStringLiteral("E"), be);
    be->addStretch();
    btnIncluiEndereco->setObjectName(QStringLiteral("btnIncluiEndereco"));
    btnAlteraEndereco->setObjectName(QStringLiteral("btnAlteraEndereco"));
    btnExcluiEndereco->setObjectName(QStringLiteral("btnExcluiEndereco"));
    colEnd->addLayout(be);
    lstEndereco = new ListaCadastro(dbgEndereco, dmCLF->cdsEndCliFor, QStringLiteral("um Endereço!"), btnIncluiEndereco,
                                    btnAlteraEndereco, btnExcluiEndereco);
    lstEndereco->aoIncluir = [this] { btnIncluiEnderecoClick(); };
    lstEndereco->aoAlterar = [this] { btnAlteraEnderecoClick(); };
    // With "SC" these two letters are refused as shortcut keys in the address grid.
    lstEndereco->teclasRecusadas = QStringLiteral("SC");
    // Enter leads from the addresses to the phone list on screen, whose own Enter then leaves the
    // page.
    lstEndereco->aoEnter = [this] { fonesAtual()->grade()->setFocus(); };
    listas->addLayout(colFone);
    listas->addLayout(colEnd);
    l->addLayout(listas);

    // activated fires only on a choice made by the user. This matters because cbPessoaChange moves
    // phone rows from one dataset to the other, which must not happen when atualizaTela merely
    // shows another record.
    connect(cbPessoa, &QComboBox::activated, this, [this] { ExecutaAcao([this] { cbPessoaChange(); }); });
    connect(cbTipo, &QComboBox::activated, this, [this] { ExecutaAcao([this] { cbTipoChange(); }); });
    // editingFinished comes when the editor loses the focus or on Enter. When the check returns
    // false the focus is put back, so the user stays in the field until the number is corrected or
    // accepted.
    connect(dbeCPF, &QLineEdit::editingFinished, this, [this] {
        ExecutaAcao([this] { if (!dbeCPFExit()) dbeCPF->setFocus(); });
    });
    connect(dbeCNPJ, &QLineEdit::editingFinished, this, [this] {
        ExecutaAcao([this] { if (!dbeCNPJExit()) dbeCNPJ->setFocus(); });
    });
    connect(dbeNome, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { dbeNomeExit(); }); });
    // The answer is not used here: choosing the inactive category with open accounts just warns.
    // btnSalvarClick repeats the check and stops the save on false.
    connect(dblCategoria, &QComboBox::activated, this, [this] { ExecutaAcao([this] { dblCategoriaExit(); }); });
    connect(btnIncluiTelefone, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnIncluiTelefoneClick(); }); });
    // Goes straight to the list in use, so the same button changes a personal or a company phone
    // according to cbPessoa.
    connect(btnAlteraTelefone, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { fonesAtual()->Altera(); }); });
    connect(btnExcluiTelefone, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExcluiTelefoneClick(); }); });
    connect(btnFonePrincipal, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFonePrincipalClick(); }); });
    return w;
}

QWidget* TformCliForCad::montaAdicional()
{
    auto* w = new QWidget(this);
    auto* f = new QFormLayout(w);
    dbeSite = campo(w, f, QStringLiteral("Site:"), dmCLF->cdsCliFor, QStringLiteral("SITE"));
    dbeEmail = campo(w, f, QStringLiteral("E-mail:"), dmCLF->cdsCliFor, QStringLiteral("EMAIL"));
    dbeLimite = campo(w, f, QStringLiteral("Limite de Crédito:"), dmCLF->cdsCliente, QStringLiteral("LIMITECREDITO"));
    DBEdit* dtLimite = campo(w, f, QStringLiteral("Dt.Limite:"), dmCLF->cdsCliente, QStringLiteral("DTLIMITECREDITO"));
    DBEdit* fechamento = campo(w, f, QStringLiteral("Fechamento:"), dmCLF->cdsCliente, QStringLiteral("DIAFECHA"));
    dbeDiaVencimento = campo(w, f, QStringLiteral("Vencto:"), dmCLF->cdsCliente, QStringLiteral("DIAVENCIMENTO"));
    dblBanco = new DBLookupComboBox(w);
    dblBanco->setCampo(dmCLF->cdsCliente, QStringLiteral("CODBANCO"));
    dblBanco->setLista(dmCLF->cdsBanco, QStringLiteral("CODBANCO"), QStringLiteral("NOME"));
    f->addRow(QStringLiteral("Local de Cobrança:"), dblBanco);
    // The customer's credit terms; a school keeps the pupil's page instead.
    m_termosCliente = {dbeLimite, dtLimite, fechamento, dbeDiaVencimento, dblBanco};
    // The figures row is built for every activity and hidden later as a whole when the activity is
    // not consigned sales. atualizaTela also leaves it out when it enables and disables the page's
    // widgets.
    gbConsignacao = new QWidget(w);
    {
        auto* l = new QHBoxLayout(gbConsignacao);
        l->setContentsMargins(0, 0, 0, 0);
        // Adds a caption and an empty value label and returns the latter. The object names are set
        // so that the labels can be found from outside the class.
        auto figura = [&](const char* nome, const QString& rotulo) {
            auto* valor = new QLabel(gbConsignacao);
            valor->setObjectName(QLatin1String(nome));
            valor->setMinimumWidth(80);
            l->addWidget(new QLabel(rotulo, gbConsignacao));
            l->addWidget(valor);
            return valor;
        };
        lblSomaConsig = figura("lblSomaConsig", QStringLiteral("Últimas 4:"));
        lblMediaConsig = figura("lblMediaConsig", QStringLiteral("Média:"));
        lblLimiteConsig = figura("lblLimiteConsig", QStringLiteral("Limite sugerido:"));
        l->addStretch();
    }
    f->addRow(QStringLiteral("Consignações:"), gbConsignacao);
    campo(w, f, QStringLiteral("Lembrete:"), dmCLF->cdsCliFor, QStringLiteral("LEMBRETE"));
    campo(w, f, QStringLiteral("Comissão:"), dmCLF->cdsCliFor, QStringLiteral("COMISSAO"));
    auto* credito = new DBCheckBox(QStringLiteral("Gera crédito de ICMS"), w);
    credito->setCampo(dmCLF->cdsCliFor, QStringLiteral("CREDITO_ICMS"));
    f->addRow(QString(), credito);
    dbmObservacao = new DBMemo(w);
    dbmObservacao->setCampo(dmCLF->cdsCliFor, QStringLiteral("OBSERVACAO"));
    f->addRow(QStringLiteral("Observação:"), dbmObservacao);
    auto* refs = new QWidget(w);
    {
        auto* l = new QVBoxLayout(refs);
        l->setContentsMargins(0, 0, 0, 0);
        dbgReferencia = new DBGrid(refs);
        dbgReferencia->setObjectName(QStringLiteral("dbgReferencia"));
        dbgReferencia->setDataSet(dmCLF->cdsRefCliFor);
        dbgReferencia->modelo()->defineColunas({QStringLiteral("TIPOREFERENCIA"), QStringLiteral("NOME"), QStringLiteral("DDD"),
                                                QStringLiteral("TELEFONE"), QStringLiteral("DETALHAMENTO")});
        l->addWidget(dbgReferencia);
        lstReferencia = listaComBotoes(refs, l, dbgReferencia, dmCLF->cdsRefCliFor, QStringLiteral("uma Referência!"), QStringLiteral("Referencia"));
    }
    f->addRow(QStringLiteral("Referências:"), refs);
    return w;
}

// A list's grid with its three buttons (named btnInclui<nome>, btnAltera<nome>, btnExclui<nome>).
ListaCadastro* TformCliForCad::listaComBotoes(QWidget* pai, QVBoxLayout* layout, DBGrid* grade, DataSet* ds, const QString& substantivo,
                                              const QString& nome)
{
    auto* b = new QHBoxLayout;
    QPushButton* botoes[3];
    const char* prefixos[] = {"btnInclui", "btnAltera", "btnExclui"};
    for (int i = 0; i < 3; ++i) {
        // The characters of "IAE" and the entries of prefixos run in step, and the list's
        // constructor takes the buttons in that same order: insert, change, delete. With nome
        // "Cartao" the second pass gives a button "A" named btnAlteraCartao.
        botoes[i] = new QPushButton(QString(QLatin1Char("IAE"[i])), pai);
        botoes[i]->setObjectName(QLatin1String(prefixos[i]) + nome);
        b->addWidget(botoes[i]);
    }
    auto* rodape = new QLabel(pai);
    rodape->setObjectName(QStringLiteral("lblRodape") + nome);
    b->addWidget(rodape, 1);
    layout->addLayout(b);
    return new ListaCadastro(grade, ds, substantivo, botoes[0], botoes[1], botoes[2], rodape);
}

QWidget* TformCliForCad::montaCartoes()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->addWidget(new QLabel(QStringLiteral("Cartões:"), w));
    dbgCartao = new DBGrid(w);
    dbgCartao->setObjectName(QStringLiteral("dbgCartao"));
    dbgCartao->setDataSet(dmCLF->cdsCliForCartao);
    dbgCartao->modelo()->defineColunas({QStringLiteral("CARTAO")});
    l->addWidget(dbgCartao);
    lstCartao = listaComBotoes(w, l, dbgCartao, dmCLF->cdsCliForCartao, QStringLiteral("um Cartão!"), QStringLiteral("Cartao"));
    lstCartao->escolhe = true;
    lstCartao->registrosF10 = {{QStringLiteral("CARTAO"), QStringLiteral("actCadCartaoExecute"), QStringLiteral("CODCARTAO"),
                                QStringLiteral("CODCARTAO")}};
    l->addWidget(new QLabel(QStringLiteral("Bancos:"), w));
    dbgBanco = new DBGrid(w);
    dbgBanco->setObjectName(QStringLiteral("dbgBanco"));
    // The same bank rows are also shown in the transport grid built by montaDependentes. Both
    // grids look at one dataset, so an edit in either changes the other.
    dbgBanco->setDataSet(dmCLF->cdsCheque);
    dbgBanco->modelo()->defineColunas({QStringLiteral("BANCO"), QStringLiteral("AGENCIA"), QStringLiteral("CONTACORRENTE"), QStringLiteral("TITULAR")});
    l->addWidget(dbgBanco);
    lstBanco = listaComBotoes(w, l, dbgBanco, dmCLF->cdsCheque, QStringLiteral("um Banco!"), QStringLiteral("Banco"));
    lstBanco->escolhe = true;
    lstBanco->registrosF10 = {{QStringLiteral("BANCO"), QStringLiteral("actCadBancoExecute"), QStringLiteral("CODBANCO"), QStringLiteral("CODBANCO")}};
    info = new InfoOpcionaisCliFor(w);
    l->addWidget(info->gbInfo);
    // While an optional information is being typed atualizaTela keeps Save disabled, so it has to
    // run whenever that panel changes state.
    connect(info, &InfoOpcionaisCliFor::estadoMudou, this, [this] { atualizaTela(); });
    return w;
}

QWidget* TformCliForCad::montaDependentes()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    // Dependants; in transport a company keeps its partners in their place, beside the bank accounts.
    gbDependente = new QGroupBox(QStringLiteral("Dependentes"), w);
    gbDependente->setObjectName(QStringLiteral("gbDependente"));
    auto* ld = new QVBoxLayout(gbDependente);
    // Page 0 holds the dependants and page 1 the partners. mostraDependentesOuSocios selects them
    // by number, so the pages must be added in this order.
    pilhaDependente = new QStackedWidget(gbDependente);
    ld->addWidget(pilhaDependente);
    l->addWidget(gbDependente, 1);
    auto* pd = new QWidget(pilhaDependente);
    auto* lpd = new QVBoxLayout(pd);
    lpd->setContentsMargins(0, 0, 0, 0);
    dbgDependente = new DBGrid(pd);
    dbgDependente->setObjectName(QStringLiteral("dbgDependente"));
    dbgDependente->setDataSet(dmCLF->cdsDependente);
    dbgDependente->modelo()->defineColunas({QStringLiteral("NOME"), QStringLiteral("PARENTESCO"), QStringLiteral("SEXO"),
                                            QStringLiteral("DTNASCIMENTO"), QStringLiteral("MANEQUIM"), QStringLiteral("SAPATO"),
                                            QStringLiteral("AUTORIZADO"), QStringLiteral("CPF"), QStringLiteral("TELEFONE"),
                                            QStringLiteral("COMPLEMENTO")});
    lpd->addWidget(dbgDependente);
    lstDependente = listaComBotoes(pd, lpd, dbgDependente, dmCLF->cdsDependente, QStringLiteral("um Dependente!"), QStringLiteral("Dependente"));
    lstDependente->incluiNoLugar = true;
    lstDependente->duploCliqueAltera = true;
    lstDependente->registrosF10 = {{QStringLiteral("PARENTESCO"), QStringLiteral("actCadParentescoExecute"), QStringLiteral("CODPARENTESCO"),
                                    QStringLiteral("CODPARENTESCO")}};
    // The column number tells dbgDependenteCellClick whether the click fell on the authorisation
    // column. The index is copied into the inner lambda.
    connect(dbgDependente, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { ExecutaAcao([this, i] { dbgDependenteCellClick(i.column()); }); });
    pilhaDependente->addWidget(pd);
    auto* ps = new QWidget(pilhaDependente);
    auto* lps = new QVBoxLayout(ps);
    lps->setContentsMargins(0, 0, 0, 0);
    dbgSocio = new DBGrid(ps);
    dbgSocio->setObjectName(QStringLiteral("dbgSocio"));
    dbgSocio->setDataSet(dmCLF->cdsCliforSocio);
    dbgSocio->modelo()->defineColunas({QStringLiteral("NOME"), QStringLiteral("CPF"), QStringLiteral("RG"), QStringLiteral("PARTICIPACAO")});
    lps->addWidget(dbgSocio);
    lstSocio = listaComBotoes(ps, lps, dbgSocio, dmCLF->cdsCliforSocio, QStringLiteral("um Sócio!"), QStringLiteral("Socio"));
    pilhaDependente->addWidget(ps);

    // Transport: the kinship register beside the group, the bank accounts below it.
    btnParentesco = new QPushButton(QStringLiteral("Cad.Parentesco"), w);
    btnParentesco->setObjectName(QStringLiteral("btnParentesco"));
    btnParentesco->setFocusPolicy(Qt::NoFocus);
    SetHint(btnParentesco, QStringLiteral("Cadastro de Grau de Parentesco"));
    // The kinship list is read again after the register has been opened, so that an entry added
    // there can be chosen in the grid. Without dmCNF there is no list to refresh.
    connect(btnParentesco, &QPushButton::clicked, this, [] {
        ExecutaAcao([] {
            CadastrosAuxiliares::Abre(QStringLiteral("actCadParentescoExecute"));
            if (dmCNF) dmCNF->cdsParentesco->Refresh();
        });
    });
    l->addWidget(btnParentesco, 0, Qt::AlignLeft);
    gbBancoTransporte = new QGroupBox(QStringLiteral("Bancos"), w);
    gbBancoTransporte->setObjectName(QStringLiteral("gbBancoTransporte"));
    auto* lb = new QVBoxLayout(gbBancoTransporte);
    dbgBancoTransporte = new DBGrid(gbBancoTransporte);
    dbgBancoTransporte->setObjectName(QStringLiteral("dbgBancoTransporte"));
    dbgBancoTransporte->setDataSet(dmCLF->cdsCheque);
    dbgBancoTransporte->modelo()->defineColunas({QStringLiteral("BANCO"), QStringLiteral("AGENCIA"), QStringLiteral("CONTACORRENTE")});
    lb->addWidget(dbgBancoTransporte);
    lstBancoTransporte = listaComBotoes(gbBancoTransporte, lb, dbgBancoTransporte, dmCLF->cdsCheque, QStringLiteral("um Banco!"),
                                        QStringLiteral("BancoTransporte"));
    lstBancoTransporte->escolhe = true;
    // Shares the F10 setup of the other bank list, which must already exist: montaTela calls
    // montaCartoes first.
    lstBancoTransporte->registrosF10 = lstBanco->registrosF10;
    l->addWidget(gbBancoTransporte, 1);
    return w;
}

// Transport: a company's partners take the dependants' place, and the page is named after what
// it shows.
void TformCliForCad::mostraDependentesOuSocios()
{
    // Runs from the signal of cbPessoa when the user changes the person, and from atualizaTela,
    // where that signal is blocked. It may be called repeatedly, so it only sets states and adds
    // nothing.
    const bool transporte = m_ramo.contains(QLatin1String("TRANSPORTE"));
    const bool socios = transporte && cbPessoa->currentIndex() == 1;
    pilhaDependente->setCurrentIndex(socios ? 1 : 0);
    gbDependente->setTitle(socios ? QStringLiteral("Sócios") : QStringLiteral("Dependentes"));
    btnParentesco->setVisible(transporte);
    gbBancoTransporte->setVisible(transporte);
    // The page's caption: the shop's own (CL_DESC_DEP), or the transport's and the pharmacy's. A
    // pharmacy keeps its covenant members here: no sizes, the kinship read as kinship or post.
    const bool farmacia = ramoContem(m_ramo, {"FARMACIA", "FARMÁCIA"});
    const QString proprio = PegaParametro(QStringLiteral("CL_DESC_DEP")).Texto().trimmed();
    QString titulo = proprio.isEmpty() ? QStringLiteral(" Dependentes ") : proprio;
    // Order of precedence for the caption: the transport names win, then the pharmacy's, then the
    // shop's own text and last the default. A carrier with its own text in the parameter still
    // sees "Dependentes/Bancos" or "Sócios/Bancos".
    if (transporte) titulo = socios ? QStringLiteral("Sócios/Bancos") : QStringLiteral("Dependentes/Bancos");
    else if (farmacia) titulo = QStringLiteral("Conveniados/Dependentes");
    // The page may have been taken out by removeAbasInexistentes; indexOf is then -1 and there is
    // no tab to rename.
    if (const int i = pgcCadastro->indexOf(tsDependentes); i >= 0) pgcCadastro->setTabText(i, titulo);
    // The label is set on the field definition and on the live field, as either may be missing at
    // this moment.
    for (Campo* parentesco : {dmCLF->cdsDependente->FindDefinicao(QStringLiteral("PARENTESCO")),
                              dmCLF->cdsDependente->FindField(QStringLiteral("PARENTESCO"))})
        if (parentesco) parentesco->setDisplayLabel(farmacia ? QStringLiteral("Parentesco/Cargo") : QStringLiteral("Parentesco"));
    // Redefining the columns rebuilds the grid, so it is done only when the pharmacy state differs
    // from the last one applied.
    if (farmacia != m_dependentesFarmacia) {
        m_dependentesFarmacia = farmacia;
        QStringList colunas = {QStringLiteral("NOME"), QStringLiteral("PARENTESCO"), QStringLiteral("SEXO"), QStringLiteral("DTNASCIMENTO"),
                               QStringLiteral("MANEQUIM"), QStringLiteral("SAPATO"), QStringLiteral("AUTORIZADO"), QStringLiteral("CPF"),
                               QStringLiteral("TELEFONE"), QStringLiteral("COMPLEMENTO")};
        // A pharmacy loses MANEQUIM and SAPATO, so eight of the ten columns remain. The full list
        // above repeats the one in montaDependentes, and the two should be changed together.
        if (farmacia) colunas.removeIf([](const QString& c) { return c == QLatin1String("MANEQUIM") || c == QLatin1String("SAPATO"); });
        dbgDependente->modelo()->defineColunas(colunas);
    }
}

// The equipment the customer keeps (technical assistance): type, quantity and details.
QWidget* TformCliForCad::montaEquipamentos()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    dbgEquipamento = new DBGrid(w);
    dbgEquipamento->setObjectName(QStringLiteral("dbgEquipamento"));
    dbgEquipamento->setDataSet(dmCLF->cdsCliEquipamento);
    dbgEquipamento->modelo()->defineColunas({QStringLiteral("EQUIPAMENTO"), QStringLiteral("QUANTIDADE"), QStringLiteral("DETALHES")});
    l->addWidget(dbgEquipamento);
    lstEquipamento = listaComBotoes(w, l, dbgEquipamento, dmCLF->cdsCliEquipamento, QStringLiteral("um Equipamento!"),
                                    QStringLiteral("Equipamento"));
    lstEquipamento->escolhe = true;
    lstEquipamento->registrosF10 = {{QStringLiteral("EQUIPAMENTO"), QStringLiteral("Equipamentos1Click"), QStringLiteral("CODEQUIPAMENTO"),
                                     QStringLiteral("CODEQUIPAMENTO")}};
    return w;
}

// "Autoriza?": a click flips whether the dependant may buy on the customer's account.
void TformCliForCad::dbgDependenteCellClick(int coluna)
{
    DataSet* d = dmCLF->cdsDependente;
    // Works while the record is being edited and on the authorisation column alone; a click on
    // another column or on an empty list is ignored.
    if (!m_editando || dbgDependente->campoDaColuna(coluna) != QLatin1String("AUTORIZADO") || !d->Active() || d->IsEmpty()) return;
    if (!d->emEdicao()) d->Edit();
    Campo& a = d->FieldByName(QStringLiteral("AUTORIZADO"));
    // "S" becomes "N" and anything else, an empty value included, becomes "S". The row is left in
    // edit here; gravaRegistro posts it with the other companions at the latest.
    a.SetValue(a.AsString() == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S"));
    // The current cell moves one column to the left in the same row, which column 0 could not do.
    if (coluna > 0) dbgDependente->setCurrentIndex(dbgDependente->model()->index(dbgDependente->currentIndex().row(), coluna - 1));
}

QWidget* TformCliForCad::montaReceita()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    dbgReceita = new DBGrid(w);
    dbgReceita->setObjectName(QStringLiteral("dbgReceita"));
    dbgReceita->setDataSet(dmCLF->cdsReceita);
    dbgReceita->modelo()->defineColunas({QStringLiteral("NUMRECEITA"), QStringLiteral("DTRECEITA"), QStringLiteral("DTVENCIMENTO"),
                                         QStringLiteral("MEDICO"), QStringLiteral("LENTE")});
    // The grid only selects a prescription. Its fields are typed in pnlReceita below, which is
    // bound to the same dataset.
    dbgReceita->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgReceita->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->addWidget(dbgReceita, 1);
    pnlReceita = new QWidget(w);
    pnlReceita->setObjectName(QStringLiteral("pnlReceita"));
    auto* g = new QGridLayout(pnlReceita);
    DataSet* r = dmCLF->cdsReceita;
    // Places a label in the given cell and the editor in the next column, where it may span
    // several. For MEDICO, at column 4 with width 3, the label takes column 4 and the editor
    // columns 5 to 7. The object name is "dbe" plus the field name.
    auto edita = [&](const char* campo, const QString& rotulo, int linha, int coluna, int largura = 1) {
        auto* e = new DBEdit(pnlReceita);
        e->setObjectName(QStringLiteral("dbe") + QLatin1String(campo));
        e->setCampo(r, QLatin1String(campo));
        auto* rot = new QLabel(rotulo, pnlReceita);
        rot->setBuddy(e);
        g->addWidget(rot, linha, coluna);
        g->addWidget(e, linha, coluna + 1, 1, largura);
        return e;
    };
    dbeNumReceita = edita("NUMRECEITA", QStringLiteral("Nº Receita:"), 0, 0);
    edita("DTRECEITA", QStringLiteral("Dt.Receita:"), 0, 2);
    edita("DTVENCIMENTO", QStringLiteral("Dt.Vencimento:"), 0, 4);
    edita("DTPREVISAOENTREGA", QStringLiteral("Previsão Entrega:"), 1, 0);
    edita("DTENTREGA", QStringLiteral("Dt.Entrega:"), 1, 2);
    edita("MEDICO", QStringLiteral("Médico:"), 1, 4, 3);
    edita("LENTE", QStringLiteral("Lente:"), 2, 0, 3);
    edita("VALORLENTE", QStringLiteral("Valor Lente:"), 2, 4);
    edita("ARMACAO", QStringLiteral("Armação:"), 3, 0, 3);
    edita("VALORARMACAO", QStringLiteral("Valor Armação:"), 3, 4);
    edita("OBSERVACAO", QStringLiteral("Observação:"), 4, 0, 7);
    // The seller of the prescription (the prescriptions report filters by it); every staff
    // member, so that one dismissed since still shows on his prescriptions.
    auto* vendedores = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT ID_FUNCIONARIO, COALESCE(APELIDO, NOME) AS NOME FROM USR_FUNCIONARIO ORDER BY 2"), w);
    // Opened once when the window is built and owned by the page, so the seller list is the one of
    // that moment.
    vendedores->Open();
    auto* vendedor = new DBLookupComboBox(pnlReceita);
    vendedor->setObjectName(QStringLiteral("dblVendedorReceita"));
    vendedor->setCampo(r, QStringLiteral("ID_FUNCIONARIO"));
    vendedor->setLista(vendedores, QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("NOME"));
    g->addWidget(new QLabel(QStringLiteral("Vendedor:"), pnlReceita), 0, 6);
    g->addWidget(vendedor, 0, 7);
    // Both eyes, far and near: degrees, axis, pupillary distance, height, vision (far) and addition (near).
    const char* colunas[] = {"GE", "GC", "EIXO", "DNP", "ALTURA", "VISAO", "ADICAO"};
    // Runs in step with colunas above: the titles fill grid columns 1 to 7 of row 5, leaving
    // column 0 to the names of the eyes.
    const char* titulos[] = {"G.E", "G.C", "Eixo", "DNP", "Altura", "% Visão", "Adição"};
    for (int c = 0; c < 7; ++c) g->addWidget(new QLabel(QString::fromUtf8(titulos[c]), pnlReceita), 5, c + 1);
    // The loops fill rows 6 to 9 in this order: right eye far, right eye near, left eye far, left
    // eye near.
    int linha = 6;
    for (const char* olho : {"OD", "OE"})
        for (const char* distancia : {"LONGE", "PERTO"}) {
            g->addWidget(new QLabel((QLatin1String(olho) == QLatin1String("OD") ? QStringLiteral("Olho D. ") : QStringLiteral("Olho E. ")) +
                                        (QLatin1String(distancia) == QLatin1String("LONGE") ? QStringLiteral("Longe") : QStringLiteral("Perto")),
                                    pnlReceita),
                         linha, 0);
            for (int c = 0; c < 7; ++c) {
                // Column 5, vision, has a field for far only and column 6, addition, for near
                // only. Each row thus gets six editors, 24 in all, and the skipped cells stay
                // blank so that the columns keep their alignment.
                const bool existe = !((c == 5 && QLatin1String(distancia) == QLatin1String("PERTO")) ||
                                      (c == 6 && QLatin1String(distancia) == QLatin1String("LONGE")));
                if (!existe) continue;
                auto* e = new DBEdit(pnlReceita);
                // The field name is assembled from eye, column and distance: OD, EIXO and LONGE
                // give OD_EIXO_LONGE, with the editor named dbeOD_EIXO_LONGE. These names must
                // match the fields of cdsReceita.
                const QString campo = QStringLiteral("%1_%2_%3").arg(QLatin1String(olho), QLatin1String(colunas[c]), QLatin1String(distancia));
                e->setObjectName(QStringLiteral("dbe") + campo);
                e->setCampo(r, campo);
                g->addWidget(e, linha, c + 1);
            }
            ++linha;
        }
    l->addWidget(pnlReceita);
    auto* b = new QHBoxLayout;
    auto botaoReceita = [&](const char* nome, const QString& texto, const QString& dica) {
        auto* p = new QPushButton(texto, w);
        p->setObjectName(QLatin1String(nome));
        SetHint(p, dica);
        b->addWidget(p);
        return p;
    };
    btnIncluiReceita = botaoReceita("btnIncluiReceita", QStringLiteral("I"), QStringLiteral("Inserir uma Receita"));
    btnAlteraReceita = botaoReceita("btnAlteraReceita", QStringLiteral("A"), QStringLiteral("Alterar uma Receita"));
    btnExcluiReceita = botaoReceita("btnExcluiReceita", QStringLiteral("E"), QStringLiteral("Excluir uma Receita"));
    btnSalvaReceita = botaoReceita("btnSalvaReceita", QStringLiteral("Salvar"), QStringLiteral("Salvar a Receita"));
    btnCancelaReceita = botaoReceita("btnCancelaReceita", QStringLiteral("Cancelar"), QStringLiteral("Cancelar a Receita"));
    b->addStretch();
    l->addLayout(b);
    connect(btnIncluiReceita, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnIncluiReceitaClick(); }); });
    connect(btnAlteraReceita, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAlteraReceitaClick(); }); });
    connect(btnExcluiReceita, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExcluiReceitaClick(); }); });
    connect(btnSalvaReceita, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvaReceitaClick(); }); });
    connect(btnCancelaReceita, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCancelaReceitaClick(); }); });
    return w;
}

// The prescription buttons follow the prescription list: in browse insert, change and delete;
// while one is edited only save and cancel, its fields open and the window's own buttons off.
void TformCliForCad::atualizaReceita()
{
    DataSet* r = dmCLF->cdsReceita;
    // A closed dataset counts as not being edited, which is the case when the activity has no
    // prescriptions and the list was not loaded.
    const bool editando = r->Active() && r->emEdicao();
    for (QPushButton* b : {btnIncluiReceita, btnAlteraReceita, btnExcluiReceita}) b->setVisible(!editando);
    for (QPushButton* b : {btnSalvaReceita, btnCancelaReceita}) b->setVisible(editando);
    pnlReceita->setEnabled(editando);
    dbgReceita->setEnabled(!editando && m_editando);
    // Outside an edit atualizaTela has already switched both buttons off, and this must not switch
    // them on. Within one, they return as soon as the prescription is saved or cancelled.
    if (m_editando) {
        btnSalvar->setEnabled(!editando);
        btnCancelar->setEnabled(!editando);
    }
}

void TformCliForCad::btnIncluiReceitaClick()
{
    DataSet* r = dmCLF->cdsReceita;
    // A prescription belongs to the record's pending changes, so it can only be added while the
    // record itself is being edited, and one at a time.
    if (!m_editando || r->emEdicao()) return;
    r->Append();
    r->FieldByName(QStringLiteral("DTRECEITA")).SetAsDate(m_hoje);
    // Needed before the focus is set: the panel is disabled while browsing, and a disabled widget
    // cannot take the focus.
    atualizaReceita();
    dbeNumReceita->setFocus();
}

void TformCliForCad::btnAlteraReceitaClick()
{
    DataSet* r = dmCLF->cdsReceita;
    // Besides the rules of the insertion there must be a row to change.
    if (!m_editando || r->emEdicao() || r->IsEmpty()) return;
    r->Edit();
    atualizaReceita();
    dbeNumReceita->setFocus();
}

void TformCliForCad::btnExcluiReceitaClick()
{
    DataSet* r = dmCLF->cdsReceita;
    if (!m_editando || r->emEdicao() || r->IsEmpty()) return;
    ExcluiRegistro(*r);
    atualizaReceita();
}

void TformCliForCad::btnSalvaReceitaClick()
{
    DataSet* r = dmCLF->cdsReceita;
    // A value typed but not yet confirmed is still in the editor and not in the dataset. It is
    // pushed over first, otherwise Post would keep the row without it.
    for (DBEdit* e : pnlReceita->findChildren<DBEdit*>())
        if (e->ligacao()->pendente()) e->ligacao()->confirma();
    // Posts to the dataset only. The row reaches the database with the rest of the record in
    // gravaRegistro, and cancelling the record drops it.
    if (r->emEdicao()) r->Post();
    atualizaReceita();
}

void TformCliForCad::btnCancelaReceitaClick()
{
    DataSet* r = dmCLF->cdsReceita;
    if (r->emEdicao()) r->Cancel();
    atualizaReceita();
}

// The vertical tabs that do not exist for this register and line of activity are removed.
void TformCliForCad::removeAbasInexistentes()
{
    const bool telaRamo = PegaParametro(QStringLiteral("CL_TELARAMOATV")).Ligado();
    // The customer pages depend on the window's Tag being 1, while captions and saving use
    // m_tipoCliFor. Whoever opens the window has to set both consistently.
    const bool cliente = Tag(this) == 1;
    // removeTab does not delete the page: the widgets and members stay valid, just hidden. The
    // test on the index allows a page to be removed twice, and later code asks whether a page
    // exists by checking indexOf for -1.
    auto remove = [this](QWidget* aba) {
        const int i = pgcCadastro->indexOf(aba);
        if (i >= 0) pgcCadastro->removeTab(i);
        aba->hide();
    };
    if (!cliente || !(telaRamo && ramoContem(m_ramo, {"AUTOMOTIVA", "TRANSPORTE", "COOPERATIVA"}))) remove(tsVeiculos);
    // A carrier's vehicles tab lists its trucks and trailers (the workshop's list only beside an
    // automotive activity).
    const bool transporte = cliente && m_ramo.contains(QLatin1String("TRANSPORTE"));
    pnlVeiculoTransporte->setVisible(transporte);
    // Transport wins when the activity names both, so at most one of the two special panels is
    // visible.
    const bool cooperativa = cliente && !transporte && m_ramo.contains(QLatin1String("COOPERATIVA"));
    pnlVeiculoCooperativa->setVisible(cooperativa);
    // The workshop's own list is hidden for a plain carrier or cooperative. With "TRANSPORTE"
    // alone just the carrier's panel shows; with "TRANSPORTE AUTOMOTIVA" both appear.
    const bool oficina = !(transporte || cooperativa) || m_ramo.contains(QLatin1String("AUTOMOTIVA"));
    for (QWidget* w : std::initializer_list<QWidget*>{dbgVeiculo, btnIncluiVeiculo, btnAlteraVeiculo, btnExcluiVeiculo}) w->setVisible(oficina);
    // Two independent reasons keep the animals page: a feed shop with the activity screens turned
    // on, or CP_TIPO equal to "A", which does not need that parameter.
    if (!cliente || !((telaRamo && ramoContem(m_ramo, {"RACAO", "RAÇÃO"})) ||
                      PegaParametro(QStringLiteral("CP_TIPO")).Igual(QStringLiteral("A"))))
        remove(tsAnimais);
    // A cooperative of animals keeps the member's animals in its own list.
    m_animaisCooperativa = cliente && telaRamo && cooperativa && PegaParametro(QStringLiteral("CP_TIPO")).Igual(QStringLiteral("A")) &&
                           pgcCadastro->indexOf(tsAnimais) >= 0;
    pnlAnimalCooperativa->setVisible(m_animaisCooperativa);
    // A cooperative of animals keeps no vehicles: its members' rows in the cooperative are their
    // animals, and the vehicles tab is not shown.
    if (m_animaisCooperativa) {
        remove(tsVeiculos);
        // Inserting the panel in another layout moves it there from the vehicles page, which has
        // just been removed. The labels it contains move with it, so mostraTotaisContrato needs no
        // special case.
        static_cast<QVBoxLayout*>(pnlAnimalCooperativa->layout())->insertWidget(2, pnlTotaisContrato, 0, Qt::AlignLeft);
    }
    // Says whether the totals are on a visible page; mostraTotaisContrato returns at once when it
    // is false and saves the calculation.
    m_totaisContrato = m_animaisCooperativa || (cooperativa && pgcCadastro->indexOf(tsVeiculos) >= 0);
    for (QWidget* w : std::initializer_list<QWidget*>{dbgAnimal, btnIncluiAnimal, btnAlteraAnimal, btnExcluiAnimal, btnVacina})
        w->setVisible(!m_animaisCooperativa);
    if (!cliente || !ramoContem(m_ramo, {"ÓTICA", "OTICA"})) remove(tsReceita);
    if (!cliente || !PegaParametro(QStringLiteral("CL_TELAOUTROSDADOS")).Ligado()) remove(tsCartoes);
    if (!cliente || !ramoContem(m_ramo, {"CONFECCAO", "CONFECÇÃO", "TRANSPORTE", "FARMACIA", "FARMÁCIA"})) remove(tsDependentes);
    if (!cliente || !telaRamo || !m_ramo.contains(QLatin1String("ASSISTENCIA TECNICA"))) remove(tsEquipamentos);
    if (!cliente) remove(tsObservacao);
    // Called before the questions below, whose answers decide whether the contract pages remain.
    contratos->MostraPaginas(m_ramo, cliente, telaRamo);
    if (!contratos->TemSoftware() && !contratos->TemAssistencia()) remove(contratos->tsContratos);
    if (!contratos->TemMedicina()) remove(contratos->tsProposta);
    if (!cliente || !m_ramo.contains(QLatin1String("ESCOLA"))) remove(turmas->tsTurma);
    const bool escola = cliente && m_ramo.contains(QLatin1String("ESCOLA"));
    // The pupil's lists are opened only for a school, so other activities do not read them.
    if (escola) aluno->AbreListas();
    else remove(aluno->tsAluno);
    // The stored widgets serve as handles: the form layout finds the row by its field and hides
    // the label with it.
    for (QWidget* t : m_termosCliente) static_cast<QFormLayout*>(tsAdicional->layout())->setRowVisible(t, !escola);
    if (auto* fpf = qobject_cast<QFormLayout*>(m_paisGeral.first()->parentWidget()->layout()))
        for (QWidget* p : m_paisGeral) fpf->setRowVisible(p, !escola);
    static_cast<QFormLayout*>(tsAdicional->layout())->setRowVisible(gbConsignacao, cliente && m_ramo.contains(QLatin1String("CONSIGNADA")));

    // The vertical lists read with each record: those of the tabs shown and of the save rules.
    m_verticais.clear();
    // The vehicles are also read without their tab when the automatic limit is on, because
    // CalculaLimiteAutomatico computes it from them at each save.
    if (pgcCadastro->indexOf(tsVeiculos) >= 0 || PegaParametro(QStringLiteral("CL_ATUALIZAR_LIMITE")).Ligado())
        m_verticais << dmCLF->cdsBuscaVeiculo;
    // A cooperative of animals is left out, as AnimaisCooperativa opens its own list by member.
    if (pgcCadastro->indexOf(tsAnimais) >= 0 && !m_animaisCooperativa) m_verticais << dmCLF->cdsAnimal << dmCLF->cdsAnimalVacina;
    if (pgcCadastro->indexOf(tsReceita) >= 0) m_verticais << dmCLF->cdsReceita;
    if (m_ramo.contains(QLatin1String("LATICIN"))) m_verticais << dmCLF->cdsLaticinio;
    // The lists below belong to customer pages; a supplier keeps at most those gathered so far.
    if (!cliente) return;
    if (PegaParametro(QStringLiteral("CL_TELAOUTROSDADOS")).Ligado()) {
        // The titles are read again: their register may have changed since.
        if (dmCLF->cdsTitInfo->Active()) dmCLF->cdsTitInfo->Close();
        dmCLF->cdsTitInfo->Open();
        m_verticais << dmCLF->cdsCliForCartao << dmCLF->cdsBuscaInfo;
    }
    // The conditions are independent, so an activity text that names several of them loads the
    // lists of each.
    if (ramoContem(m_ramo, {"CONFECCAO", "CONFECÇÃO", "TRANSPORTE", "FARMACIA", "FARMÁCIA"}))
        m_verticais << dmCLF->cdsCliForConfeccao << dmCLF->cdsDependente;
    if (m_ramo.contains(QLatin1String("TRANSPORTE"))) m_verticais << dmCLF->cdsTraClifor;
    if (m_ramo.contains(QLatin1String("COOPERATIVA"))) m_verticais << dmCLF->cdsCopVeiculo;
    if (m_ramo.contains(QLatin1String("SOFTWARE"))) m_verticais << dmCLF->cdsCliForSoftware << dmCLF->cdsCliForContrato;
    if (m_ramo.contains(QLatin1String("ASSISTENCIA TECNICA"))) m_verticais << dmCLF->cdsCliEquipamento << dmCLF->cdsContratoAss;
    if (m_ramo.contains(QLatin1String("MEDICINA DO TRABALHO"))) m_verticais << dmCLF->cdsContratoTrb;
    if (m_ramo.contains(QLatin1String("ESCOLA"))) m_verticais << dmCLF->cdsEscola;
}

// --- showing and loading ----------------------------------------------------------------------

void TformCliForCad::showEvent(QShowEvent* e)
{
    TformPadraoCad::showEvent(e);   // runs FormShow
    atualizaTela();                 // the base knows no dataset: the buttons follow the record here
}

void TformCliForCad::FormShow()
{
    TformPadraoCad::FormShow();
    // FormShow runs on each show event, also when the window is hidden and shown again. Without
    // this guard the record would be reloaded or a second new one started.
    if (m_mostrada) return;
    m_mostrada = true;
    ExecutaAcao([this] {
        // Tells the search whether something was saved here. It starts false and is raised by
        // btnSalvarClick and btnExcluirClick.
        estadoCliFor().ClienteGravado = false;
        m_hoje = DataServidor();
        const bool cliente = m_tipoCliFor == QLatin1String("C");
        SetHint(btnNovo, cliente ? QStringLiteral("Incluir Cliente") : QStringLiteral("Incluir Fornecedor"));
        SetHint(btnAlterar, cliente ? QStringLiteral("Alterar Cliente") : QStringLiteral("Alterar Fornecedor"));
        SetHint(btnExcluir, cliente ? QStringLiteral("Excluir Cliente") : QStringLiteral("Excluir Fornecedor"));
        SetHint(btnContas, cliente ? QStringLiteral("Contas do Cliente") : QStringLiteral("Contas do Fornecedor"));
        cbTipo->clear();
        // Index 0 is the window's own kind and index 1 the combined one. The first letter of item
        // 0 is also the stored code, "C" from "Cliente" and "F" from "Fornecedor", so these texts
        // cannot be reworded freely.
        cbTipo->addItems({cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"), QStringLiteral("Cliente/Fornecedor")});
        // Must precede the loading below: it builds m_verticais, which AbreCliFor receives, and
        // decides which pages carregaRegistro fills.
        removeAbasInexistentes();
        // The filter is put on the shared category dataset, so that only categories of this kind
        // are offered here; done takes it off again.
        dmCLF->cdsCategoria->setFilter(TdmCLF::FiltroCategorias(cliente ? QStringLiteral("C") : QStringLiteral("F")));
        dmCLF->cdsCategoria->setFiltered(true);
        m_navegacao = 0;
        if (m_idCliFor != 0) {
            carregaRegistro();
            atualizaTela();
        } else {
            // The datasets are reopened with key -1 first. btnNovoClick opens them only when they
            // are closed, and they may still hold the record of an earlier window.
            dmCLF->AbreCliFor(-1, m_verticais);
            btnNovoClick();
        }
        pgcCadastro->setCurrentWidget(tsGeral);
    });
}

void TformCliForCad::carregaRegistro()
{
    // Three sources for the key, the later ones winning: m_idCliFor itself, then the current row
    // of the search list, then the record saved in this window. A negative m_idCliFor skips the
    // list: -42 gives 42.
    int id = m_idCliFor;
    if (m_idCliFor < 0) id = -m_idCliFor;
    else if (dmCLF->cdsBuscaCliFor->Active() && !dmCLF->cdsBuscaCliFor->IsEmpty() &&
             dmCLF->cdsBuscaCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger() > 0)
        id = int(dmCLF->cdsBuscaCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    // After a new record has been saved the search list may stand on another row, so the stored
    // key is the one that counts.
    if (m_navegacao == 2) id = m_idGravado;
    // Comes first because the contract totals further down read their key from the record opened
    // here.
    dmCLF->AbreCliFor(id, m_verticais);
    if (pgcCadastro->indexOf(turmas->tsTurma) >= 0) turmas->Abre(id);
    if (m_animaisCooperativa) animaisCop->Abre(id);
    mostraTotaisContrato();
    if (m_tipoCliFor == QLatin1String("C")) estadoCliFor().UltimoCliente = id;
    mostraCompras(id);
    abreVeiculosTransporte(id);
    // The protected vehicles' columns under their names.
    if (DataSet* v = dmCLF->cdsCopVeiculo; pnlVeiculoCooperativa->isVisibleTo(tsVeiculos) && v->Active())
        for (const auto& [campo, rotulo] : {std::pair{"PLACA", "Placa"}, {"ANO", "Ano/Modelo"}, {"DTADESAO", "Dt.Adesão"}, {"DTSAIDA", "Dt.Saída"},
                                            {"VALOR", "Valor"}, {"VALORAGREGADO", "Vlr.Agregado"}})
            if (Campo* c = v->FindField(QLatin1String(campo))) c->setDisplayLabel(QString::fromUtf8(rotulo));
}

void TformCliForCad::abreVeiculosTransporte(int idCliFor, int posiciona)
{
    // isVisibleTo asks whether the panel has been hidden explicitly within its page. It answers
    // true even while another tab is in front or the window is not yet on screen, where isVisible
    // would say false.
    if (!pnlVeiculoTransporte->isVisibleTo(tsVeiculos)) return;
    cdsVeiculoTransporte->Close();
    cdsVeiculoTransporte->setParametro(QStringLiteral("ID"), idCliFor);
    cdsVeiculoTransporte->Open();
    // Returns the cursor to the vehicle just edited, since reopening puts it on the first row.
    // Without a key the list stays at the top.
    if (posiciona > 0) cdsVeiculoTransporte->Locate(QStringLiteral("CODVEICULO"), posiciona);
}

// A vehicle belongs to an owner: a customer of one of the two contracted categories.
void TformCliForCad::btnIncluiVeiculoTransporteClick()
{
    const int categoria = int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("CODCATEGORIA")).AsInteger());
    // A record without a category is refused before the comparison with the two parameters.
    if (categoria <= 0 || !(PegaParametro(QStringLiteral("TR_CAT_CONTRATADO1")).Igual(categoria) ||
                            PegaParametro(QStringLiteral("TR_CAT_CONTRATADO2")).Igual(categoria))) {
        Dialogos::Mensagem(QStringLiteral("Categoria deste cliente não é de proprietário/contratado"));
        return;
    }
    const int id = int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    // The vehicle is written at once with its owner's key: the owner must be written first.
    if (!dmSYS->Executa(QStringLiteral("SELECT 1 FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id}).next()) {
        Dialogos::Mensagem(QStringLiteral("Grave o cadastro do cliente antes de incluir veículos!"));
        return;
    }
    // The hook may be unset, and then nothing opens. Key 0 asks for a new vehicle; the list is
    // read again only when the window answers true.
    if (CadastroVeiculoTransporte && CadastroVeiculoTransporte(this, id, 0)) abreVeiculosTransporte(id);
}

void TformCliForCad::btnAlteraVeiculoTransporteClick()
{
    DataSet* v = cdsVeiculoTransporte;
    if (!v->Active() || v->IsEmpty()) return;
    const int cod = int(v->FieldByName(QStringLiteral("CODVEICULO")).AsInteger());
    const int id = int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    // Same window as for a new vehicle, now with its key, which is also used to find the row again
    // after the reload.
    if (CadastroVeiculoTransporte && CadastroVeiculoTransporte(this, id, cod)) abreVeiculosTransporte(id, cod);
}

void TformCliForCad::btnExcluiVeiculoTransporteClick()
{
    DataSet* v = cdsVeiculoTransporte;
    if (!v->Active() || v->IsEmpty()) return;
    const int cod = int(v->FieldByName(QStringLiteral("CODVEICULO")).AsInteger());
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir o veículo?"))) return;
    // Vehicles that pulled it are left without a trailer.
    {
        // One transaction for both statements: the links pointing to the vehicle are cleared
        // before the row disappears, and the commit comes after both.
        Transacao t(dmSYS->SQLConn);
        dmSYS->Executa(QStringLiteral("UPDATE TRA_VEICULO SET CODVEICULO_VINCULADO = NULL WHERE CODVEICULO_VINCULADO = ?"), {cod});
        dmSYS->Executa(QStringLiteral("DELETE FROM TRA_VEICULO WHERE CODVEICULO = ?"), {cod});
        t.commit();
    }
    abreVeiculosTransporte(int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()));
}

void TformCliForCad::mostraCompras(int idCliFor)
{
    // Cleared before the early returns, so a record without consignment figures does not keep
    // those of the previous one.
    for (QLabel* l : {lblSomaConsig, lblMediaConsig, lblLimiteConsig}) l->clear();
    if (pgcCadastro->indexOf(tsObservacao) < 0) return;   // customers only
    // The parameter takes effect on reopening. A new record passes -1, which leaves the list
    // without purchases.
    cdsUltimaCompra->Close();
    cdsUltimaCompra->setParametro(QStringLiteral("ID"), idCliFor);
    cdsUltimaCompra->Open();
    if (!m_ramo.contains(QLatin1String("CONSIGNADA")) || idCliFor <= 0) return;
    const RegrasCliFor::FigurasConsignacao f = RegrasCliFor::UltimasConsignacoes(idCliFor);
    // The figures are shown as a set or not at all.
    if (!f.completas()) return;
    lblSomaConsig->setText(FormataFloat(QStringLiteral("#,##0.00"), f.soma));
    lblMediaConsig->setText(FormataFloat(QStringLiteral("#,##0.00"), f.media));
    lblLimiteConsig->setText(FormataFloat(QStringLiteral("#,##0.00"), f.limiteSugerido));
}

void TformCliForCad::mostraTotaisContrato()
{
    if (!m_totaisContrato) return;
    const DataSet* c = dmCLF->cdsCliFor;
    const bool gravado = c->Active() && !c->IsEmpty() && c->State() != DataSet::Estado::Insercao;
    // An open or inserted record without a stored row is asked for with key 0, so the totals never
    // belong to the previous record.
    const RegrasCliFor::TotaisContrato t = RegrasCliFor::TotaisDoContrato(gravado ? int(c->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()) : 0);
    lblMensalidadeContrato->setText(FormataFloat(QStringLiteral("#,##0.00"), t.mensalidade));
    lblTotalContrato->setText(FormataFloat(QStringLiteral("#,##0.00"), t.totalVeiculos));
    // valorFixo is optional: with no value the label is blank, which differs from a fixed value of
    // zero, shown as an amount.
    lblValorFixoContrato->setText(t.valorFixo ? FormataFloat(QStringLiteral("#,##0.00"), *t.valorFixo) : QString());
}

// Mode 0 browses the search list and mode 1 is a new record not yet saved. In mode 2, after that
// first save, the record's own dataset is walked, because the new record need not be in the list.
DataSet* TformCliForCad::navegacao() const { return m_navegacao == 2 ? dmCLF->cdsCliFor : dmCLF->cdsBuscaCliFor; }

void TformCliForCad::atualizaTela()
{
    DataSet* c = dmCLF->cdsCliFor;
    const bool temRegistro = c->Active() && !c->IsEmpty();
    // Starting point for the buttons that belong to browsing. btnAlterar is narrowed just below,
    // as it also needs a record.
    for (QPushButton* b : {btnNovo, btnAlterar, btnFechar, btnExcluir, btnContas, btnImprimir}) b->setEnabled(!m_editando);
    btnAlterar->setEnabled(!m_editando && temRegistro);
    btnSalvar->setEnabled(m_editando);
    btnCancelar->setEnabled(m_editando);
    DataSet* nav = navegacao();
    const bool navAtiva = nav->Active() && !nav->IsEmpty();
    // Record numbers start at 1, and 0 means there is nothing to walk. On row 5 of 5 First and
    // Prior are on and Next and Last off; with a single row all four are off.
    const int n = navAtiva ? nav->RecNo() : 0;
    btnPrimeiro->setEnabled(!m_editando && navAtiva && n > 1);
    btnAnterior->setEnabled(btnPrimeiro->isEnabled());
    btnProximo->setEnabled(!m_editando && navAtiva && n < nav->RecordCount());
    btnUltimo->setEnabled(btnProximo->isEnabled());
    // The direct children are disabled and not the pages. In Qt a child cannot be enabled inside a
    // disabled parent, and some panels below have to stay usable while browsing.
    for (QWidget* aba : {tsGeral, tsAdicional, aluno->tsAluno, tsVeiculos, tsAnimais, tsReceita, tsCartoes, tsDependentes, tsEquipamentos})
        for (QWidget* filho : aba->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (filho != gbConsignacao) filho->setEnabled(m_editando);   // the figures are read, never typed
    // A carrier's vehicles are kept at once, whether or not the customer is being edited.
    pnlVeiculoTransporte->setEnabled(true);
    // The cooperative's panels also stay enabled; their own objects, updated below, decide what is
    // allowed inside them.
    pnlVeiculoCooperativa->setEnabled(true);
    pnlAnimalCooperativa->setEnabled(true);
    // Must come before the checks below: during an edit it enables Save and Cancel again, and
    // those checks then turn them off where an inner edit is open.
    atualizaReceita();
    // An optional information being typed is saved or cancelled in its panel first.
    if (m_editando && info->Editando()) btnSalvar->setEnabled(false);
    contratos->Atualiza(m_editando);
    veiculosCop->Atualiza(m_editando);
    // No certificate can be asked for while a vehicle is being edited, matching the test in the
    // button's own handler.
    btnImprimeVeiculoCooperativa->setVisible(!veiculosCop->Editando());
    animaisCop->Atualiza(m_editando);
    if (contratos->EditandoContrato() || veiculosCop->Editando() || animaisCop->Editando()) {
        // The contract's, the vehicle's or the animal's own save or cancel comes first.
        for (QPushButton* b : {btnSalvar, btnCancelar}) b->setEnabled(false);
    }
    ColoreCampos(this, m_editando ? CorEdicao : CorNavegacao);
    // With no record the captions and boxes below have nothing to show and keep their last state.
    if (!temRegistro) return;
    setWindowTitle((m_tipoCliFor == QLatin1String("C") ? QStringLiteral("Cadastro de Cliente: ")
                                                       : QStringLiteral("Cadastro de Fornecedor: ")) +
                   texto(c, "NOME"));
    // From here on the id is that of the record shown and no longer negative. A negative one from
    // SetIdCliFor would otherwise beat the list's row on each later move, and the navigation would
    // keep loading the same record.
    m_idCliFor = c->State() == DataSet::Estado::Insercao ? 0 : int(c->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    // Setting the boxes from the record must not run the slots tied to their index. The page, the
    // phone list and the dependants are therefore set explicitly in the lines that follow.
    const QSignalBlocker b1(cbPessoa), b2(cbTipo);
    // Any PESSOA other than "F" is shown as a company.
    cbPessoa->setCurrentIndex(texto(c, "PESSOA") != QLatin1String("F") ? 1 : 0);
    nbPessoa->setCurrentIndex(cbPessoa->currentIndex());
    // The phone list of the kind of person shown (the box's signal is blocked here).
    if (auto* pilha = qobject_cast<QStackedWidget*>(dbgTelefoneCli->parentWidget())) pilha->setCurrentIndex(cbPessoa->currentIndex());
    mostraDependentesOuSocios();
    cbTipo->setCurrentIndex(texto(c, "TIPO") == QLatin1String("A") ? 1 : 0);
}

// --- buttons --------------------------------------------------------------------------------------

void TformCliForCad::btnNovoClick()
{
    // Abort leaves the whole action without a message of its own; the ExecutaAcao around each
    // click ends it there.
    if (!TemAcesso(btnNovo, kForm, QStringLiteral("BOTAO"), Hint(btnNovo))) Abort();
    resetaMemoriaTeclas();
    // Taken right after the access check and kept until the record is ready to receive it as its
    // staff member, further down.
    const int autorizou = sessao().TagFuncionario;
    DataSet* c = dmCLF->cdsCliFor;
    if (!c->Active()) dmCLF->AbreCliFor(-1, m_verticais);
    c->Append();
    c->FieldByName(QStringLiteral("TIPO")).SetValue(m_tipoCliFor);
    c->FieldByName(QStringLiteral("PESSOA")).SetValue(m_tipoPessoa);
    c->Post();   // draws ID_CLIFOR and DTCADASTRO
    // Post ended the edit, but it had to come first: the companion rows below hang from the key it
    // draws. The record is opened again because ID_FUNCIONARIO and the user's typing still have to
    // go into it.
    c->Edit();
    // Key -1 empties the purchases and the figures left from the record shown before.
    mostraCompras(-1);
    if (m_animaisCooperativa) animaisCop->Abre(-1);
    mostraTotaisContrato();
    if (m_ramo.contains(QLatin1String("LATICIN"))) garanteLinha(dmCLF->cdsLaticinio);
    // A new customer gets its credit terms row at once with starting values. For a supplier
    // gravaRegistro creates the row when saving.
    if (m_tipoCliFor == QLatin1String("C")) {
        DataSet* t = dmCLF->cdsCliente;
        t->Append();
        t->FieldByName(QStringLiteral("EMITIRCARTACOB")).SetAsInteger(1);
        t->FieldByName(QStringLiteral("TRABALHACHEQUE")).SetValue(QStringLiteral("0"));
        if (m_ramo.contains(QLatin1String("CONSIGNADA"))) t->FieldByName(QStringLiteral("TIPOLIMITE")).SetValue(QStringLiteral("A"));
        t->Post();
    }
    // Only the companion of the chosen person type is created; cbPessoaChange adds the other if
    // the type is changed.
    garanteLinha(m_tipoPessoa == QLatin1String("J") ? dmCLF->cdsPJ : dmCLF->cdsPF);
    if (contratos->TemMedicina()) garanteLinha(dmCLF->cdsContratoTrb);
    if (pgcCadastro->indexOf(aluno->tsAluno) >= 0) aluno->GaranteLinha();
    // Neither a value below 1 nor the master user is recorded. Number 7 would be written to
    // ID_FUNCIONARIO, while 0 leaves the field empty.
    m_funcionario = autorizou >= 1 && autorizou != UsuarioMestre ? autorizou : 0;
    if (m_funcionario > 0) c->FieldByName(QStringLiteral("ID_FUNCIONARIO")).SetAsInteger(m_funcionario);
    m_editando = true;
    // Mode 2 is kept when another new record follows one already saved. Cancelling this one then
    // goes back to the saved record through m_idGravado instead of closing the window.
    if (m_navegacao == 0) m_navegacao = 1;
    atualizaTela();
    pgcCadastro->setCurrentWidget(tsGeral);
}

void TformCliForCad::btnAlterarClick()
{
    if (!TemAcesso(btnAlterar, kForm, QStringLiteral("BOTAO"), Hint(btnAlterar))) Abort();
    resetaMemoriaTeclas();
    DataSet* c = dmCLF->cdsCliFor;
    if (c->IsEmpty()) Abort();
    c->Edit();
    // Older records may lack the companion row, and the editors of the page would have nothing to
    // write to.
    garanteLinha(texto(c, "PESSOA") == QLatin1String("J") ? dmCLF->cdsPJ : dmCLF->cdsPF);
    if (contratos->TemMedicina()) garanteLinha(dmCLF->cdsContratoTrb);
    if (pgcCadastro->indexOf(aluno->tsAluno) >= 0) aluno->GaranteLinha();
    // Set after the record and its companions are open, so an abort in the steps above leaves the
    // window browsing.
    m_editando = true;
    atualizaTela();
}

void TformCliForCad::gravaComContrato()
{
    btnSalvarClick();   // a check or the database refused: aborts with the record still in edit
    DataSet* c = dmCLF->cdsCliFor;
    // The save left the window browsing. The edit is resumed directly, without the access check
    // and key reset of btnAlterarClick, because for the user it is still the same edit.
    c->Edit();
    garanteLinha(texto(c, "PESSOA") == QLatin1String("J") ? dmCLF->cdsPJ : dmCLF->cdsPF);
    m_editando = true;
    atualizaTela();
}

void TformCliForCad::btnCancelarClick()
{
    resetaMemoriaTeclas();
    cancelaEdicao(true);
}

void TformCliForCad::cancelaEdicao(bool podeFechar)
{
    // Evaluated before the mode is reset below. verificaDocumento passes false because it loads
    // another record right afterwards and needs the window open.
    const bool eraNovo = m_navegacao == 1 && podeFechar;
    // The optional information's own edit is closed before the datasets under it are discarded.
    info->Cancela();
    dmCLF->DescartaRegistro();
    m_editando = false;
    if (m_navegacao == 1) m_navegacao = 0;
    // A record that was never saved is gone: without a list to browse the window closes.
    if (eraNovo && (!navegacao()->Active() || navegacao()->IsEmpty())) {
        // Leaves the shared datasets opened without the discarded record before the window closes.
        dmCLF->AbreCliFor(-1, m_verticais);
        done(QDialog::Rejected);
        return;
    }
    // Reads the record again from the database, which brings back the stored values in place of
    // those discarded.
    carregaRegistro();
    atualizaTela();
}

void TformCliForCad::btnSalvarClick()
{
    DataSet* c = dmCLF->cdsCliFor;
    // Reached also through callbacks and not just the button, so the state is checked here and not
    // left to the disabled button.
    if (!m_editando) Abort();
    TformPadraoCad::btnSalvarClick();   // a value typed and not confirmed, required fields
    // Covers the editors of all pages, nested panels included. It has to happen before the checks,
    // because they read the datasets and not the editors.
    for (DBEdit* e : findChildren<DBEdit*>())
        if (e->ligacao() && e->ligacao()->pendente()) e->ligacao()->confirma();
    // Each check tells the user what is wrong by itself, so the abort needs no further text and
    // leaves the record in edit.
    if (!verificaCategoriaInativa()) Abort();
    if (!validaDias()) Abort();
    estadoCliFor().ClienteGravado = true;
    if (m_tipoCliFor == QLatin1String("C") && !validaCliente()) Abort();
    gravaRegistro();   // a database refusal was shown and aborts; everything stays pending
    // Kept for mode 2, in which carregaRegistro loads this key.
    m_idGravado = int(c->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    m_editando = false;
    // The first save of a new record: from now on the buttons walk the record's own dataset. A
    // record opened from the list stays in mode 0.
    if (m_navegacao == 1) m_navegacao = 2;
    atualizaTela();
    // The export comes after the record has been written, so its failure is shown as a message and
    // does not undo or repeat the save. Suppliers are not exported.
    if (ExportaFrenteLoja && m_tipoCliFor == QLatin1String("C")) {
        try {
            ExportaFrenteLoja(m_idGravado);
        } catch (const std::exception& e) {
            Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
        }
    }
}

// The closing and due days of the terms are days of a month.
bool TformCliForCad::validaDias()
{
    DataSet* t = dmCLF->cdsCliente;
    if (!t->Active() || t->IsEmpty()) return true;
    // The third member is the editor that gets the focus. The closing day has none, so for it just
    // the page is brought to the front.
    const struct {
        const char* campo;
        const char* nome;
        DBEdit* editor;
    } dias[] = {{"DIAFECHA", "fechamento", nullptr}, {"DIAVENCIMENTO", "vencimento", dbeDiaVencimento}};
    for (const auto& d : dias) {
        const QString texto = t->FieldByName(QLatin1String(d.campo)).AsString().trimmed();
        // An empty day is allowed here; validaCliente requires the due day in the one case that
        // needs it.
        if (texto.isEmpty()) continue;
        bool ok = false;
        const int dia = texto.toInt(&ok);
        // ok rejects text that is not a whole number. "31" passes, while "0", "32" and "5a" bring
        // up the warning.
        if (ok && dia >= 1 && dia <= 31) continue;
        Dialogos::MostraAviso(QStringLiteral("Dia de %1 inválido: informe um dia de 1 a 31.").arg(QLatin1String(d.nome)));
        pgcCadastro->setCurrentWidget(tsAdicional);
        if (d.editor) d.editor->setFocus();
        return false;
    }
    return true;
}

// Step 4 of the save: what a customer must have.
bool TformCliForCad::validaCliente()
{
    DataSet* c = dmCLF->cdsCliFor;
    if (PegaParametro(QStringLiteral("CL_FONE_OBRIG")).Ligado()) {
        // The list that counts is that of the person type on screen, as in fonesAtual.
        DataSet* fones = cbPessoa->currentIndex() == 0 ? dmCLF->cdsTelefoneCli : dmCLF->cdsTelefoneJur;
        if (fones->IsEmpty()) {
            Dialogos::Mensagem(QStringLiteral("Telefone obrigatório!"));
            return false;
        }
    }
    if (PegaParametro(QStringLiteral("CL_END_OBRIG")).Ligado()) {
        DataSet* e = dmCLF->cdsEndCliFor;
        if (e->IsEmpty()) {
            Dialogos::Mensagem(QStringLiteral("Endereço obrigatório!"));
            return false;
        }
        // A sole address must be complete: street, number, city and district. With two or more,
        // just their presence is required.
        if (e->RecordCount() == 1) {
            e->First();
            if (texto(e, "LOGRADOURO").trimmed().isEmpty() || e->FieldByName(QStringLiteral("NUMERO")).IsNull() ||
                e->FieldByName(QStringLiteral("CODCIDADE")).AsInteger() <= 0 ||
                e->FieldByName(QStringLiteral("CODBAIRRO")).AsInteger() <= 0) {
                Dialogos::Mensagem(QStringLiteral("Rua/Número/Bairro e Cidade obrigatórios!"));
                return false;
            }
        }
    }
    // Runs before the check on the due day and bank because it may itself create the terms row
    // that the check reads.
    if (PegaParametro(QStringLiteral("CL_ATUALIZAR_LIMITE")).Ligado()) CalculaLimiteAutomatico();
    // A customer with vehicles in the cooperative needs a due day and a place of collection. A
    // closed list counts as no vehicles.
    const bool temVeiculoCooperativa =
        dmCLF->cdsCopVeiculo->Active() && !dmCLF->cdsCopVeiculo->IsEmpty();
    if (temVeiculoCooperativa) {
        DataSet* t = dmCLF->cdsCliente;
        if (t->IsEmpty() || texto(t, "DIAVENCIMENTO").trimmed().isEmpty() || t->FieldByName(QStringLiteral("CODBANCO")).IsNull()) {
            Dialogos::MostraErro(QStringLiteral("Na guia \"Dados Adicionais\", os campos \"vencto\" e \"Local de Cobrança\"\r"
                                                "são obrigatórios para clientes com veículos."));
            if (!c->emEdicao()) c->Edit();
            pgcCadastro->setCurrentWidget(tsAdicional);
            return false;
        }
    }
    return true;
}

// Step 5 of the save: the values filled in, the companion that no longer applies dropped, and the
// record written with all its companions in one apply.
void TformCliForCad::gravaRegistro()
{
    DataSet* c = dmCLF->cdsCliFor;
    // An earlier step may have posted the record, and the assignments below need it in edit.
    if (!c->emEdicao()) c->Edit();
    if (m_ramo.contains(QLatin1String("TRANSPORTE"))) {
        // A contracted owner is both customer and supplier. The box is set before TIPO is read
        // from it below; changing it by code does not fire activated, so cbTipoChange does not
        // run.
        const int cat = int(c->FieldByName(QStringLiteral("CODCATEGORIA")).AsInteger());
        if (cat > 0 && (PegaParametro(QStringLiteral("TR_CAT_CONTRATADO1")).Igual(cat) ||
                        PegaParametro(QStringLiteral("TR_CAT_CONTRATADO2")).Igual(cat)))
            cbTipo->setCurrentIndex(1);
    }
    const QString pessoa = cbPessoa->currentIndex() == 1 ? QStringLiteral("J") : QStringLiteral("F");
    c->FieldByName(QStringLiteral("PESSOA")).SetValue(pessoa);
    // Gives "A" for the combined kind, otherwise the first letter of the item text, "C" or "F".
    c->FieldByName(QStringLiteral("TIPO")).SetValue(cbTipo->currentIndex() == 1 ? QStringLiteral("A") : cbTipo->itemText(0).left(1));
    Campo& codcf = c->FieldByName(QStringLiteral("CODCF"));
    // Drawn at the save and only when the code is missing or 0, so cancelled records use up no
    // number and a saved record keeps its own.
    if (codcf.IsNull() || codcf.AsInteger() == 0)
        codcf.SetAsInteger(TdmCLF::NovoCodigoCliFor(m_tipoCliFor != QLatin1String("C") ? QStringLiteral("F") : QStringLiteral("C")));
    if (m_ramo.contains(QLatin1String("LATICIN")) && m_tipoCliFor == QLatin1String("F")) {
        DataSet* lat = dmCLF->cdsLaticinio;
        // A milk supplier without a registration number gets the record's own code, which is why
        // this comes after CODCF has been drawn.
        if (lat->IsEmpty() || lat->FieldByName(QStringLiteral("MATRICULA")).AsInteger() == 0) {
            garanteLinha(lat);
            if (!lat->emEdicao()) lat->Edit();
            lat->FieldByName(QStringLiteral("MATRICULA")).SetAsInteger(codcf.AsInteger());
            lat->Post();
        }
        const QString inscricao = dmCLF->cdsPF->Active() && !dmCLF->cdsPF->IsEmpty()
                                      ? dmCLF->cdsPF->FieldByName(QStringLiteral("INSCPRODRURAL")).AsString().trimmed()
                                      : QString();
        // Both sides are compared at 15 characters, the length that is stored. Comparing with the
        // full text would find a difference and rewrite the row on each save of a longer
        // registration.
        if (!inscricao.isEmpty() && lat->FieldByName(QStringLiteral("INSCPRODRURAL")).AsString().trimmed() != inscricao.left(15)) {
            garanteLinha(lat);
            if (!lat->emEdicao()) lat->Edit();
            lat->FieldByName(QStringLiteral("INSCPRODRURAL")).SetValue(inscricao.left(15));
            lat->Post();
        }
    }
    DataSet* termos = dmCLF->cdsCliente;
    // Makes sure a terms row exists with EMITIRCARTACOB filled, for suppliers too and for
    // customers whose row lacks the value.
    if (termos->IsEmpty() || termos->FieldByName(QStringLiteral("EMITIRCARTACOB")).IsNull()) {
        garanteLinha(termos);
        if (!termos->emEdicao()) termos->Edit();
        termos->FieldByName(QStringLiteral("EMITIRCARTACOB")).SetAsInteger(1);
        termos->Post();
    }
    DataSet* outra = pessoa == QLatin1String("J") ? dmCLF->cdsPF : dmCLF->cdsPJ;
    // A row still being inserted is cancelled first, then any stored ones are deleted, so that a
    // person keeps no company data and a company no personal data. Until this point the old
    // companion is kept, and switching the type back loses nothing.
    if (outra->State() == DataSet::Estado::Insercao) outra->Cancel();
    while (!outra->IsEmpty()) outra->Delete();
    // Open companions are posted before the main record, which comes last, so that the apply below
    // finds no row still in edit.
    for (DataSet* d : dmCLF->DataSetsRegistro())
        if (d != c && d->Active() && d->emEdicao()) d->Post();
    c->Post();
    c->ApplyUpdates(0);   // a refusal shows the translated message and stops here, all kept pending
    // Reached only when the apply succeeded, since a refusal leaves the method there. The search
    // list is then brought up to date with the saved record.
    dmSYS->NovoCodigo(QStringLiteral("ALTCLIFOR"));
    AtualizaBuscaCliFor(m_tipoCliFor);
    if (dmCLF->cdsBuscaCliFor->Active()) dmCLF->cdsBuscaCliFor->Refresh();
}

// Inserts the one row of a one-to-one companion when the record has none.
void TformCliForCad::garanteLinha(DataSet* ds)
{
    // May be called repeatedly: a row that exists or is being inserted is left alone, so there is
    // no second one. The new row is posted, and callers that go on to fill it must call Edit.
    if (!ds->Active()) ds->Open();
    if (!ds->IsEmpty() || ds->State() == DataSet::Estado::Insercao) return;
    ds->Append();
    ds->Post();
}

void TformCliForCad::btnExcluirClick()
{
    // The deletion works from the search list; without a row in it the button does nothing.
    if (!dmCLF->cdsBuscaCliFor->Active() || dmCLF->cdsBuscaCliFor->IsEmpty()) return;
    if (!TemAcesso(btnExcluir, kForm, QStringLiteral("BOTAO"), Hint(btnExcluir))) Abort();
    // The user number is read after the access check and passed on with the deletion.
    const int usuario = sessao().TagFuncionario;
    const int id = int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    // A record with movements cannot be deleted; this is decided before the user is asked to
    // confirm.
    if (RegrasCliFor::ContaMovimento(id) > 0) {
        Dialogos::Mensagem(QStringLiteral("Impossível! Cliente possui movimento!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir o cadastro?"))) return;
    dmSYS->ExcluirTupla(id, usuario, QStringLiteral("CFO"));
    dmCLF->cdsCliFor->Refresh();
    estadoCliFor().ClienteGravado = true;   // the search rebuilds its list without the record
    done(QDialog::Accepted);
}

void TformCliForCad::btnContasClick()
{
    if (!TemAcesso(btnContas, kForm, QStringLiteral("BOTAO"), Hint(btnContas))) return;
    const int id = int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    // The key is left in the dataset's Tag while the accounts are open and taken back to 0
    // afterwards.
    dmCLF->cdsCliFor->Tag = id;
    AbreContas(id, m_tipoCliFor);
    dmCLF->cdsCliFor->Tag = 0;
}

void TformCliForCad::btnImprimirClick()
{
    DataSet* c = dmCLF->cdsCliFor;
    if (!c->Active() || c->IsEmpty()) return;
    const int id = int(c->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    // The first activity that matches decides the print: photography, then cooperative, then
    // school, and the registration sheet for the rest. A cooperative without the document hook
    // falls through to the tests below.
    if (m_ramo.contains(QLatin1String("FOTOGRAFIA"))) {
        TformVendaContrato janela(this, id);
        Dialogos::Modal(janela);
        return;
    }
    if (m_ramo.contains(QLatin1String("COOPERATIVA")) && DocumentosCooperativa) {
        DataSet* v = dmCLF->cdsCopVeiculo;
        const bool comVeiculo = v->Active() && !v->IsEmpty();
        // 0 asks for the contract with no particular vehicle when the list is closed or empty.
        DocumentosCooperativa(this, id, comVeiculo ? int(v->FieldByName(QStringLiteral("CODVEICULO")).AsInteger()) : 0, QStringLiteral("Contrato"));
        return;
    }
    if (m_ramo.contains(QLatin1String("ESCOLA"))) {
        imprimeEscola(id);
        return;
    }
    TformcliforFichaCadastro janela(this, id);
    Dialogos::Modal(janela);
}

// The school's prints: the enrolment sheet, the declarations, or the contract of this year's or
// next year's class.
void TformCliForCad::imprimeEscola(int id)
{
    const int ano = DataServidor().year();
    // The answer is the position of the option: 1 sheet, 2 declaration, 3 this year's contract, 4
    // next year's. With 2030 as the server's year the last two read "Contrato/2030" and
    // "Contrato/2031". Zero or less means nothing was chosen.
    const int escolha = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Impressão:"),
                                           QStringLiteral("Ficha Matrícula"), QStringLiteral("Declaração"),
                                           QStringLiteral("Contrato/%1").arg(ano), QStringLiteral("Contrato/%1").arg(ano + 1));
    if (escolha <= 0) return;
    if (escolha <= 2) {
        TformCliforDeclaracao janela(this, id, escolha == 1 ? DeclaracaoEscolar::FichaMatricula : DeclaracaoEscolar::Matriculado);
        Dialogos::Modal(janela);
        return;
    }
    const int anoContrato = escolha == 3 ? ano : ano + 1;
    // A contract needs a class of the year asked for, so the window is not opened when none is
    // found.
    if (!turmas->PosicionaNoAno(id, anoContrato)) {
        Dialogos::MostraErro(QStringLiteral("Não há nenhuma turma cadastrada para o ano de %1!\n\nConfira na guia \"Turma\" as opções cadastradas.")
                                 .arg(anoContrato));
        return;
    }
    TformVendaContrato janela(this, id);
    janela.Preseleciona(PegaParametroInteiro(QStringLiteral("EE_DOC_PADRAO")));
    Dialogos::Modal(janela);
}

void TformCliForCad::btnDocumentoClick()
{
    if (!TemAcesso(btnDocumento, kForm, QStringLiteral("BOTAO"), Hint(btnDocumento))) return;
    DataSet* c = dmCLF->cdsCliFor;
    if (!c->Active() || c->IsEmpty()) return;
    // Read before the window opens and used after it closes, to decide who writes the pictures.
    const bool editando = c->emEdicao();
    TformCliforDocumentos janela(this, PegaParametro(QStringLiteral("CL_PASTA_IMAGEM")).Texto(), dmCLF->cdsImagem,
                                 int(c->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()), QStringLiteral("imagem"));
    Dialogos::Modal(janela);
    // Browsing, the pictures' rows are written at once; editing, with the record's save.
    if (!editando && c->ChangeCount() > 0) c->ApplyUpdates(0);
}

void TformCliForCad::moveNavegacao(const std::function<void(DataSet*)>& mover)
{
    if (m_editando) return;
    DataSet* nav = navegacao();
    if (!nav->Active() || nav->IsEmpty()) return;
    mover(nav);
    // In list modes the move changes the row of the search list, and the record must be loaded
    // from it. In mode 2 the move already took place in the record's own dataset.
    if (m_navegacao != 2) carregaRegistro();
    atualizaTela();
}

void TformCliForCad::btnPrimeiroClick() { moveNavegacao([](DataSet* d) { d->First(); }); }
void TformCliForCad::btnAnteriorClick() { moveNavegacao([](DataSet* d) { d->Prior(); }); }
void TformCliForCad::btnProximoClick() { moveNavegacao([](DataSet* d) { d->Next(); }); }
void TformCliForCad::btnUltimoClick() { moveNavegacao([](DataSet* d) { d->Last(); }); }

// --- fields ------------------------------------------------------------------------------------

void TformCliForCad::cbPessoaChange()
{
    if (!m_editando) return;
    const bool juridica = cbPessoa->currentIndex() == 1;
    DataSet* c = dmCLF->cdsCliFor;
    if (!c->emEdicao()) c->Edit();
    c->FieldByName(QStringLiteral("PESSOA")).SetValue(juridica ? QStringLiteral("J") : QStringLiteral("F"));
    // The phones of the two person types are in separate datasets, so they are carried over from
    // the old type to the new one.
    DataSet* de = juridica ? dmCLF->cdsTelefoneCli : dmCLF->cdsTelefoneJur;
    DataSet* para = juridica ? dmCLF->cdsTelefoneJur : dmCLF->cdsTelefoneCli;
    if (de->emEdicao()) de->Post();
    de->First();
    // Deleting the copied row brings up the next one, so the loop needs no Next and ends when the
    // source is empty.
    while (!de->IsEmpty()) {
        para->Append();
        // These four fields are carried over. The others, such as the main-phone mark, are not
        // copied and have to be set again.
        for (const char* f : {"CODTIPO", "DDD", "NUMERO", "RAMAL"})
            para->FieldByName(QLatin1String(f)).SetValue(de->FieldByName(QLatin1String(f)).Value());
        para->Post();
        de->Delete();
    }
    // The companion of the new type is created if missing. The old one stays until gravaRegistro,
    // so going back to it shows what had been typed.
    garanteLinha(juridica ? dmCLF->cdsPJ : dmCLF->cdsPF);
    nbPessoa->setCurrentIndex(juridica ? 1 : 0);
}

void TformCliForCad::cbTipoChange()
{
    if (!m_editando) return;
    DataSet* c = dmCLF->cdsCliFor;
    if (!c->emEdicao()) c->Edit();
    c->FieldByName(QStringLiteral("TIPO")).SetValue(cbTipo->currentIndex() == 1 ? QStringLiteral("A") : cbTipo->itemText(0).left(1));
}

bool TformCliForCad::dbeCPFExit() { return verificaDocumento(false); }
bool TformCliForCad::dbeCNPJExit() { return verificaDocumento(true); }

// The check of the CPF (natural person) or CNPJ (company) field when it is left.
bool TformCliForCad::verificaDocumento(bool cnpj)
{
    if (!m_editando) return true;
    DBEdit* edit = cnpj ? dbeCNPJ : dbeCPF;
    // The check reads the dataset, so the text still in the editor is confirmed first.
    if (edit->ligacao()->pendente()) edit->ligacao()->confirma();
    DataSet* ds = cnpj ? dmCLF->cdsPJ : dmCLF->cdsPF;
    // Reduced to digits, so that a number typed with dots and dashes is measured and compared in
    // the same form as one typed without.
    const QString digitos = SoNumeros(ds->FieldByName(cnpj ? QStringLiteral("CNPJ") : QStringLiteral("CPF")).AsString().trimmed());
    const QString nomeCampo = cnpj ? QStringLiteral("CNPJ") : QStringLiteral("CPF");
    // An empty number is accepted unless the parameter requires one, and skips the validity and
    // duplicate checks below.
    if (digitos.isEmpty()) {
        if (PegaParametro(QStringLiteral("CF_REQUER_CPFCNPJ")).Ligado()) {
            Dialogos::Mensagem(QStringLiteral("Campo requerido!"));
            return false;
        }
        return true;
    }
    bool manterFoco = false;
    // The length is tested before the check digits: 14 for a CNPJ and 11 for a CPF. An invalid
    // number holds the focus only when CF_VALIDA_CPFCNPJ is on; otherwise it passes without a
    // message.
    bool valido = cnpj ? (digitos.size() == 14 && ValidaCNPJ(digitos)) : (digitos.size() == 11 && ValidaCPF(digitos));
    if (!valido && PegaParametro(QStringLiteral("CF_VALIDA_CPFCNPJ")).Ligado()) manterFoco = true;
    const int idProprio = int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    // The record's own key goes along so that its own number is not taken for a duplicate.
    const int outro = RegrasCliFor::IdDocumentoDuplicado(idProprio, digitos, m_tipoCliFor);
    if (outro > 0) {
        if (PegaParametro(QStringLiteral("CL_BUSCA_CPFCNPJ_DUP")).Ligado()) {
            if (Dialogos::Confirma(nomeCampo + QStringLiteral(" já cadastrado! Deseja visualizar o cadastro?"))) {
                // The current edit is given up in favour of the existing record; false keeps the
                // window open even if the edit was of a new one.
                cancelaEdicao(false);
                if (!dmCLF->cdsBuscaCliFor->Active() || !dmCLF->cdsBuscaCliFor->Locate(QStringLiteral("ID_CLIFOR"), outro))
                    m_idCliFor = -outro;
                carregaRegistro();
                m_idCliFor = outro;
                atualizaTela();
                const ValorParametro inativo = PegaParametro(QStringLiteral("VE_CAT_INATIVO"));
                if (!inativo.Vazio() && inativo.Igual(int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("CODCATEGORIA")).AsInteger())))
                    Dialogos::Pergunta(QStringLiteral("Atenção!"), QStringLiteral("A categoria atual deste cliente está como INATIVO!!!"),
                                       QStringLiteral("ok"), QStringLiteral("*"), QStringLiteral("*"));
            }
        } else {
            Dialogos::Mensagem(nomeCampo + QStringLiteral(" já cadastrado!"));
        }
        // Decided apart from the message: with duplicates allowed the user is told but may go on.
        if (!PegaParametro(QStringLiteral("CF_DUPLICA_CPFCNPJ")).Ligado()) manterFoco = true;
    }
    return !manterFoco;
}

bool TformCliForCad::dblCategoriaExit() { return verificaCategoriaInativa(); }

bool TformCliForCad::verificaCategoriaInativa()
{
    // 0 or an empty parameter turns the check off. The cheap comparisons come first, so the
    // accounts are queried only for a record really placed in the inactive category.
    const int inativa = PegaParametro(QStringLiteral("CL_CATCLI_INATIVO")).Inteiro(0);
    if (inativa <= 0) return true;
    if (dmCLF->cdsCliFor->FieldByName(QStringLiteral("CODCATEGORIA")).AsInteger() != inativa) return true;
    const int id = int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    if (RegrasCliFor::ContasAbertas(id) == 0) return true;
    Dialogos::Mensagem(QStringLiteral("Confira as contas deste cliente antes de desativar o mesmo"));
    // Opens the accounts through the installed action alone; without one the user just gets the
    // message.
    if (acaoContas()) acaoContas()(id, m_tipoCliFor);
    return false;
}

void TformCliForCad::dbeNomeExit()
{
    if (!m_editando) return;
    if (dbeNome->ligacao()->pendente()) dbeNome->ligacao()->confirma();
    // Just informs: the result does not hold the focus or stop the save. The name is confirmed
    // first so that the text just typed is the one compared.
    MostraCliForMesmoNome(texto(dmCLF->cdsCliFor, "NOME"),
                          int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()));
}

// The choice follows the person box, so buttons, keys and focus reach the list visible on the
// page.
ListaCadastro* TformCliForCad::fonesAtual() const { return cbPessoa->currentIndex() == 1 ? lstTelefoneJur : lstTelefoneCli; }

void TformCliForCad::btnIncluiTelefoneClick() { fonesAtual()->Inclui(); }

void TformCliForCad::btnExcluiTelefoneClick() { fonesAtual()->Exclui(); }

void TformCliForCad::btnFonePrincipalClick()
{
    ListaCadastro* l = fonesAtual();
    DataSet* ds = l->dataSet();
    // The grid must have the focus, which shows that the selected row is the one the user means. A
    // row still in edit is not touched.
    if (!ds->Active() || ds->IsEmpty() || ds->emEdicao() || !l->grade()->hasFocus()) return;
    const int escolhido = ds->RecNo();
    // The mark is taken off the others before it is given to the chosen row, so one phone at most
    // is the main one. The scan moves the cursor, hence the row number kept in escolhido.
    for (int i = 1; i <= ds->RecordCount(); ++i) {
        ds->setRecNo(i);
        if (ds->FieldByName(QStringLiteral("PRINCIPAL")).AsString() != QLatin1String("S")) continue;
        ds->Edit();
        ds->FieldByName(QStringLiteral("PRINCIPAL")).SetValue(QStringLiteral("N"));
        ds->Post();
    }
    ds->setRecNo(escolhido);
    ds->Edit();
    ds->FieldByName(QStringLiteral("PRINCIPAL")).SetValue(QStringLiteral("S"));
    ds->Post();
    ds->setRecNo(escolhido);
}

void TformCliForCad::FimTelefones()
{
    if (!m_editando) return;
    if (Dialogos::Confirma(QStringLiteral("Por segurança, deseja salvar o cadastro antes de prosseguir\rpara a próxima tela?"))) {
        // If the save is refused the abort skips the lines below and the user stays on this page.
        // Otherwise the save ends the edit and btnAlterarClick opens it again on the next page.
        btnSalvarClick();
        pgcCadastro->setCurrentWidget(tsAdicional);
        btnAlterarClick();
        return;
    }
    pgcCadastro->setCurrentWidget(tsAdicional);
}

void TformCliForCad::btnIncluiEnderecoClick()
{
    // The kind a new address most likely has: the residence of a person who has none yet, else a
    // commercial address.
    DataSet* e = dmCLF->cdsEndCliFor;
    // Looks through the rows by index without moving the cursor, which the call below still needs
    // in place. An empty parameter matches nothing.
    auto temTipo = [e](const ValorParametro& tipo) {
        if (tipo.Vazio()) return false;
        for (int i = 0; i < e->RecordCount(); ++i)
            if (tipo.Igual(int(e->valorNaLinha(i, e->FieldByName(QStringLiteral("CODTIPO")).Index()).toInt()))) return true;
        return false;
    };
    const ValorParametro residencial = PegaParametro(QStringLiteral("CF_ENDRESIDENCIAL"));
    const ValorParametro comercial = PegaParametro(QStringLiteral("CF_ENDCOMERCIALFIS"));
    // A person without a residential address is offered that kind, and one who has it the
    // commercial kind. A company without a commercial address is offered that, and one that has it
    // gets 0, no suggestion.
    int tipo = 0;
    if (cbPessoa->currentIndex() == 0)
        tipo = !temTipo(residencial) ? residencial.Inteiro(0) : comercial.Inteiro(0);
    else if (!temTipo(comercial))
        tipo = comercial.Inteiro(0);
    // Key 0 asks for a new address. It is proposed as the main one when the list is empty or the
    // current row is the main one; the empty list is tested first, as it has no row to read.
    TformCliForCadEndereco janela(this, 0, tipo, e->IsEmpty() || e->FieldByName(QStringLiteral("PRINCIPAL")).AsInteger() == 1,
                                  QStringLiteral(" Cadastro de Endereços - ") + texto(dmCLF->cdsCliFor, "NOME"));
    Dialogos::Modal(janela);
}

void TformCliForCad::btnAlteraEnderecoClick()
{
    DataSet* e = dmCLF->cdsEndCliFor;
    if (e->IsEmpty()) return;
    TformCliForCadEndereco janela(this, int(e->FieldByName(QStringLiteral("CODCLIFORENDERECO")).AsInteger()),
                                  int(e->FieldByName(QStringLiteral("CODTIPO")).AsInteger()),
                                  e->FieldByName(QStringLiteral("PRINCIPAL")).AsInteger() == 1,
                                  QStringLiteral(" Cadastro de Endereços - ") + texto(dmCLF->cdsCliFor, "NOME"));
    Dialogos::Modal(janela);
}

void TformCliForCad::abreJanelaVertical(bool veiculo, bool novo)
{
    const QString legenda = (m_tipoCliFor == QLatin1String("C") ? QStringLiteral("Cadastro de Cliente: ")
                                                                : QStringLiteral("Cadastro de Fornecedor: ")) +
                            texto(dmCLF->cdsCliFor, "NOME");
    const int id = int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    if (veiculo) {
        DataSet* v = dmCLF->cdsBuscaVeiculo;
        // 0 opens the window for a new vehicle, which also happens when a change is asked for on
        // an empty list.
        TformVeiculoCad janela(this, id, novo || v->IsEmpty() ? 0 : int(v->FieldByName(QStringLiteral("ID_VEICULO")).AsInteger()));
        janela.setWindowTitle(legenda);
        Dialogos::Modal(janela);
    } else {
        DataSet* a = dmCLF->cdsAnimal;
        TformAnimaisCad janela(this, id, novo || a->IsEmpty() ? 0 : int(a->FieldByName(QStringLiteral("ID_ANIMAL")).AsInteger()));
        janela.setWindowTitle(legenda);
        Dialogos::Modal(janela);
        // Tag 99 on the dataset marks an animal just added. It is read and cleared at once, so the
        // question about vaccines is not asked again on the next opening.
        const bool animalNovo = dmCLF->cdsAnimal->Tag == 99;
        dmCLF->cdsAnimal->Tag = 0;
        if (animalNovo && Dialogos::Confirma(QStringLiteral("Incluir Vacinas para este Animal?"))) btnVacinaClick();
    }
}

void TformCliForCad::btnExcluiVeiculoClick()
{
    Dialogos::Mensagem(QStringLiteral("Se houver lançamento vinculado para este veículo a exclusão não\rserá permitida!\r\r"
                                      "Pode-se, neste caso, desativar o veículo através da opção \"Alterar\"!"));
    // The user is warned first that a vehicle with entries cannot be deleted and may be
    // deactivated instead.
    ExcluiRegistro(*dmCLF->cdsBuscaVeiculo);
}

// An animal goes with its vaccines.
void TformCliForCad::btnExcluiAnimalClick()
{
    DataSet* a = dmCLF->cdsAnimal;
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    DataSet* v = dmCLF->cdsAnimalVacina;
    // The loop below empties this dataset, so it has to be open and hold the rows of the current
    // animal alone. The vaccines go before the animal they belong to.
    if (!v->Active()) v->Open();
    while (!v->IsEmpty()) v->Delete();
    a->Delete();
}

void TformCliForCad::btnVacinaClick()
{
    DataSet* a = dmCLF->cdsAnimal;
    if (!m_editando || !a->Active() || a->IsEmpty()) return;
    // An animal still in edit is posted before its vaccines are opened over it.
    if (a->emEdicao()) a->Post();
    DataSet* v = dmCLF->cdsAnimalVacina;
    if (!v->Active()) v->Open();
    AbreCadGrid(QStringLiteral("Cadastro de Vacinas do Animal"), v);
}

void TformCliForCad::btnIncluiVeiculoClick() { abreJanelaVertical(true, true); }
// On an empty list a double click does nothing; abreJanelaVertical would take it as a request for
// a new vehicle.
void TformCliForCad::dbgVeiculoDblClick() { if (!dmCLF->cdsBuscaVeiculo->IsEmpty()) abreJanelaVertical(true, false); }
void TformCliForCad::btnIncluiAnimalClick() { abreJanelaVertical(false, true); }
void TformCliForCad::dbgAnimalDblClick() { if (!dmCLF->cdsAnimal->IsEmpty()) abreJanelaVertical(false, false); }

void TformCliForCad::CalculaLimiteAutomatico()
{
    const int id = int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    // The rent is a field of natural persons; with no such row it enters the calculation as zero.
    const Currency aluguel = dmCLF->cdsPF->IsEmpty() ? Currency() : dmCLF->cdsPF->FieldByName(QStringLiteral("VALORALUGUEL")).AsCurrency();
    // The record's own vehicles, including those not saved yet.
    QList<RegrasCliFor::VeiculoLimite> veiculos;
    DataSet* v = dmCLF->cdsBuscaVeiculo;
    // A vehicle still in edit is posted so that its values count, and because the loop below moves
    // the cursor.
    if (v->emEdicao()) v->Post();
    DataSet* categorias = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT * FROM VCL_CATEGORIA"), this);
    categorias->Open();
    for (int i = 0; i < v->RecordCount(); ++i) {
        // Record numbers start at 1 while the loop counts from 0.
        v->setRecNo(i + 1);
        // Vehicles with no status or status 1 count; those with another status are left out of the
        // limit.
        if (!v->FieldByName(QStringLiteral("STATUS")).IsNull() && v->FieldByName(QStringLiteral("STATUS")).AsInteger() != 1) continue;
        RegrasCliFor::VeiculoLimite l;
        l.ano = int(v->FieldByName(QStringLiteral("ANO")).AsInteger());
        l.financiado = v->FieldByName(QStringLiteral("VALORFINANCIADO")).AsCurrency();
        const QVariant cat = v->FieldByName(QStringLiteral("CODCATEGORIAVCL")).Value();
        // An empty category is not searched for. Without a match the turnover fields stay at their
        // initial values and categoriaEncontrada tells the rule so.
        l.categoriaEncontrada = !cat.isNull() && cat.isValid() && categorias->Locate(QStringLiteral("CODCATEGORIAVCL"), cat);
        if (l.categoriaEncontrada) {
            l.faturamento = categorias->FieldByName(QStringLiteral("VALORFATURAMENTO")).AsCurrency();
            l.faturamentoApos10 = categorias->FieldByName(QStringLiteral("VALORFATURAMENTOAPOS10")).AsCurrency();
        }
        veiculos << l;
    }
    // Although the window owns it, the dataset is deleted here, since otherwise each save would
    // leave one more behind until the window closes.
    delete categorias;
    Q_UNUSED(id);
    const Currency limite = RegrasCliFor::LimiteAutomatico(veiculos, RegrasCliFor::ParametrosLimite::Lidos(), aluguel,
                                                          DataServidor().year());
    // A result of zero or less leaves the limit already in the record unchanged, including one
    // typed by hand.
    if (limite <= Currency()) return;
    garanteLinha(dmCLF->cdsCliente);
    DataSet* t = dmCLF->cdsCliente;
    if (!t->emEdicao()) t->Edit();
    t->FieldByName(QStringLiteral("LIMITECREDITO")).SetAsCurrency(limite);
    t->Post();
}

// --- keys and closing ----------------------------------------------------------------------------

bool TformCliForCad::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // The button profile sees the key first; what it handles goes no further.
        if (TeclaPerfilBotoes(*static_cast<QKeyEvent*>(e), kForm, this)) return true;
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Escape && alvo == aluno->dbeCPFResp) {
            // Esc in the responsible person's CPF clears it instead of closing the register.
            ExecutaAcao([this] { aluno->LimpaCPFResponsavel(); });
            return true;
        }
        // These keys would open the customer search, from which this window was opened. They are
        // answered with a message and swallowed.
        if (k == Qt::Key_F5 || k == Qt::Key_F8) {
            Dialogos::Mensagem(QStringLiteral("A Consulta de Clientes ou Fornecedores já se encontra aberta\rna janela anterior!"));
            return true;
        }
    }
    return TformPadraoCad::eventFilter(alvo, e);
}

void TformCliForCad::reject()
{
    // Esc and other ways of rejecting the dialog arrive here. During an edit the window stays, so
    // pending changes are not lost without a decision.
    if (m_editando) {
        Dialogos::Mensagem(QStringLiteral("Registro está em modo de Edição!\r\rEscolha entre as opções \"Salvar ou Cancelar\"!"));
        return;
    }
    TformPadraoCad::reject();
}

void TformCliForCad::closeEvent(QCloseEvent* e)
{
    // QDialog's own closeEvent calls reject, so returning before it also keeps the message from
    // appearing twice.
    if (m_editando) {
        Dialogos::Mensagem(QStringLiteral("Registro está em modo de Edição!\r\rEscolha entre as opções \"Salvar ou Cancelar\"!"));
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TformCliForCad::done(int r)
{
    // Tag 99 on the search query tells that a new record was saved here.
    if (m_navegacao == 2) dmCLF->qryBuscaCliFor.Tag = 99;
    // The category dataset is shared, and the filter set by FormShow would otherwise go on hiding
    // categories in other windows.
    dmCLF->cdsCategoria->setFiltered(false);
    QDialog::done(r);
}
