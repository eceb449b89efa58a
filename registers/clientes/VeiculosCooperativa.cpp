/*
 * Runs the vehicle part of a cooperative member's register: it builds the buttons, the tabs of
 * bound editors and the lists that hang on a vehicle, and moves a vehicle between viewing and
 * editing. Inclui and Altera raise m_editando; Salva and Cancela lower it, and estadoMudou tells
 * the outside of each change. Atualiza turns that flag and the member's own edit state into what
 * is visible and enabled. The vehicle rows live in the shared dmCLF->cdsCopVeiculo and are written
 * through m_gravaCliente, while abreListasVeiculo keeps the accessory, extra and picture lists on
 * the vehicle chosen there.
 */
#include "registers/clientes/VeiculosCooperativa.h"

#include "framework/GravacaoDados.h"
#include "framework/Parametros.h"
#include "framework/Registros.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/ListaCadastro.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliforDocumentos.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The field belongs to whatever row cdsCopVeiculo stands on at the moment, so the dataset must be
// on the right vehicle before it is read or set.
Campo& campoVeiculoCop(const char* nome) { return dmCLF->cdsCopVeiculo->FieldByName(QLatin1String(nome)); }

// The vehicle's editors of one page, named after their fields ("dbePLACACop").
struct EditorVeiculoCop {
    const char* rotulo;
    const char* campo;
};

} // namespace

// The panel must come with a QVBoxLayout already set, since the cast result is used without a
// test, and dmCLF->cdsCopVeiculo must already exist for the editors to bind to.
VeiculosCooperativa::VeiculosCooperativa(QWidget* painel, DBGrid* grade, std::function<bool()> gravaCliente, std::function<QDate()> hoje)
    : QObject(painel), m_painel(painel), m_grade(grade), m_gravaCliente(std::move(gravaCliente)), m_hoje(std::move(hoje))
{
    DataSet* v = dmCLF->cdsCopVeiculo;
    auto* l = qobject_cast<QVBoxLayout*>(painel->layout());
    auto* botoes = new QHBoxLayout;
    // Each entry holds the address of a button member, so the loop fills the members themselves
    // through *botao.
    for (auto [botao, nome, dica] : {std::tuple{&btnIncluiVeiculoCop, "btnIncluiVeiculoCop", "Inserir um Veículo"},
                                     std::tuple{&btnAlteraVeiculoCop, "btnAlteraVeiculoCop", "Alterar um Veículo"},
                                     std::tuple{&btnExcluiVeiculoCop, "btnExcluiVeiculoCop", "Excluir um Veículo"},
                                     std::tuple{&btnSalvaVeiculoCop, "btnSalvaVeiculoCop", "Salva as alterações do Veículo"},
                                     std::tuple{&btnCancelaVeiculoCop, "btnCancelaVeiculoCop", "Cancela as alterações do Veículo"},
                                     std::tuple{&btnImagensVeiculoCop, "btnImagensVeiculoCop", "Imagens do Veículo"},
                                     std::tuple{&btnTaxasVeiculoCop, "btnTaxasVeiculoCop", "Gerar parcelas de taxas"}}) {
        // The caption comes from the hint: three beginnings have a fixed one ("Gerar parcelas de
        // taxas" gives "Taxas"), the rest use their first word, so "Inserir um Veículo" gives
        // "Inserir". Rewording a hint can therefore change a caption.
        const QString d = QString::fromUtf8(dica);
        *botao = new QPushButton(d.startsWith(QLatin1String("Salva")) ? QStringLiteral("Salvar")
                                 : d.startsWith(QLatin1String("Cancela")) ? QStringLiteral("Cancelar")
                                 : d.startsWith(QLatin1String("Gerar"))   ? QStringLiteral("Taxas")
                                                                          : d.section(QLatin1Char(' '), 0, 0),
                                 painel);
        (*botao)->setObjectName(QLatin1String(nome));
        (*botao)->setAutoDefault(false);
        (*botao)->setFocusPolicy(Qt::NoFocus);
        SetHint(*botao, d);
        botoes->addWidget(*botao);
    }
    botoes->addStretch();
    // Position 1 puts the buttons right below the first item the panel's layout already holds.
    l->insertLayout(1, botoes);

    // The vehicle's data: "Principal" and "Adicional".
    pnlDadosVeiculo = new QTabWidget(painel);
    pnlDadosVeiculo->setObjectName(QStringLiteral("pnlDadosVeiculo"));
    auto* abas = static_cast<QTabWidget*>(pnlDadosVeiculo);
    // Two columns, so that the register fits the screen: the first `naEsquerda` editors on the left,
    // the rest on the right, which the page's other fields follow.
    auto pagina = [&](const QString& titulo, int naEsquerda, std::initializer_list<EditorVeiculoCop> editores) {
        auto* p = new QWidget(abas);
        auto* colunas = new QHBoxLayout(p);
        auto* esquerda = new QFormLayout;
        auto* direita = new QFormLayout;
        colunas->addLayout(esquerda);
        colunas->addLayout(direita);
        int i = 0;
        for (const EditorVeiculoCop& e : editores) {
            auto* d = new DBEdit(p);
            // The name is built from the field, so PLACA gives "dbePLACACop". The searches by name
            // further down depend on this pattern, and a renamed field or suffix would make them
            // return null.
            d->setObjectName(QStringLiteral("dbe") + QLatin1String(e.campo) + QStringLiteral("Cop"));
            d->setCampo(v, QLatin1String(e.campo));
            (i++ < naEsquerda ? esquerda : direita)->addRow(QString::fromUtf8(e.rotulo), d);
        }
        abas->addTab(p, titulo);
        // The right column goes back to the caller, which adds the lookups, check boxes and memo
        // below the editors.
        return direita;
    };
    // With 10 on the left, "Placa:" to "Valor Adesão:" fill the first column and the other four
    // open the second. An editor inserted among the first ten pushes the tenth to the right unless
    // the number is raised too.
    QFormLayout* principal = pagina(QStringLiteral("Principal"), 10, {{"Placa:", "PLACA"},
                                                                       {"Dt.Adesão:", "DTADESAO"},
                                                                       {"Dt.Saída:", "DTSAIDA"},
                                                                       {"Ano/Modelo:", "ANO"},
                                                                       {"Chassi:", "CHASSIS"},
                                                                       {"Renavam:", "RENAVAM"},
                                                                       {"Eixos:", "EIXOS"},
                                                                       {"Valor (Tabela FIPE):", "VALOR"},
                                                                       {"Cód.Tabela FIPE:", "CODTABELAFIPE"},
                                                                       {"Valor Adesão:", "VALORADESAO"},
                                                                       {"Tx.Análise Cadastro:", "TXANALISECADASTRO"},
                                                                       {"Qt.Mensalidade:", "QTEMENSALIDADE"},
                                                                       {"Tipo Agregado:", "TIPOAGREGADO"},
                                                                       {"Valor Agregado:", "VALORAGREGADO"}});
    // Adds a lookup box that stores `chave` of the chosen row in the vehicle's `campo` and shows
    // NOME, so each query has to return a column of that name. The box's list is still closed here
    // and is opened once the panel is shown.
    auto escolhe = [&](QFormLayout* f, const QString& rotulo, const char* campo, const QString& sql, const QString& chave) {
        auto* c = new DBLookupComboBox(f->parentWidget());
        c->setObjectName(QStringLiteral("dbl") + QLatin1String(campo) + QStringLiteral("Cop"));
        c->setCampo(v, QLatin1String(campo));
        c->setLista(lista(sql), chave, QStringLiteral("NOME"));
        f->addRow(rotulo, c);
    };
    escolhe(principal, QStringLiteral("Modelo:"), "CODMODELO", QStringLiteral("SELECT CODMODELO, NOME FROM VCL_MODELO ORDER BY NOME"),
            QStringLiteral("CODMODELO"));
    escolhe(principal, QStringLiteral("Cor:"), "CODCOR", QStringLiteral("SELECT CODCOR, NOME FROM VCL_COR ORDER BY NOME"), QStringLiteral("CODCOR"));
    escolhe(principal, QStringLiteral("Combustível:"), "CODCOMBUSTIVEL", QStringLiteral("SELECT CODCOMBUSTIVEL, NOME FROM VCL_COMBUSTIVEL ORDER BY NOME"),
            QStringLiteral("CODCOMBUSTIVEL"));
    escolhe(principal, QStringLiteral("Categoria:"), "CODCATVEICULO", QStringLiteral("SELECT CODCATVEICULO, NOME FROM COP_CATEGORIA ORDER BY NOME"),
            QStringLiteral("CODCATVEICULO"));
    // Here the two names differ: CODVENDEDOR receives an ID_FUNCIONARIO. ORDER BY 2 sorts by the
    // name shown, which is the APELIDO when there is one and NOME otherwise.
    escolhe(principal, QStringLiteral("Responsável:"), "CODVENDEDOR",
            QStringLiteral("SELECT ID_FUNCIONARIO, COALESCE(APELIDO, NOME) AS NOME FROM USR_FUNCIONARIO ORDER BY 2"), QStringLiteral("ID_FUNCIONARIO"));
    QFormLayout* adicional = pagina(QStringLiteral("Adicional"), 5, {{"DUT em nome de:", "DUT"},
                                                                      {"CPF/CNPJ:", "CNPJ_CPF"},
                                                                      {"RG:", "RG"},
                                                                      {"Condutor 1:", "CONDUTOR1"},
                                                                      {"CPF 1:", "CPF1"},
                                                                      {"Condutor 2:", "CONDUTOR2"},
                                                                      {"CPF 2:", "CPF2"},
                                                                      {"Banco Financ.:", "BANCOFIN"},
                                                                      {"Complemento:", "COMPLEMENTO"}});
    // The fields hold the letters "S" and "N", the same ones Inclui writes as starting values.
    for (auto [texto, nome] : {std::pair{"Importado", "IMPORTADO"}, {"Financiado", "FINANCIADO"}, {"Boleta Agrupada", "BOLETA_AGRUPADA"}}) {
        auto* c = new DBCheckBox(QString::fromUtf8(texto), adicional->parentWidget());
        c->setObjectName(QStringLiteral("chk") + QLatin1String(nome) + QStringLiteral("Cop"));
        c->ValueChecked = QStringLiteral("S");
        c->ValueUnchecked = QStringLiteral("N");
        c->setCampo(v, QLatin1String(nome));
        c->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        adicional->addRow(c);
    }
    auto* obs = new DBMemo(adicional->parentWidget());
    obs->setObjectName(QStringLiteral("dbmOBSCop"));
    obs->setCampo(v, QStringLiteral("OBS"));
    adicional->addRow(QStringLiteral("Obs.:"), obs);

    // The chosen vehicle's equipment/accessories and extras, each list beside its type register.
    auto* pagAcessorios = new QWidget(abas);
    auto* la = new QHBoxLayout(pagAcessorios);
    // Builds one box: the type register, the vehicle's rows, their grid and the buttons. `tabela`
    // is the table of types and `nomeLista` the table of the vehicle's rows; `chave` is the key of
    // the first and a column of both. The last four arguments are references to members, which are
    // filled here.
    auto listaTipo = [&](const QString& titulo, const QString& tabela, const QString& chave, const QString& nomeLista, const QString& substantivo,
                         const QString& sufixo, const QString& dicaTipos, const QString& legendaTipos, DataSet*& ds, DBGrid*& grade,
                         ListaCadastro*& lst, QPushButton*& cadTipos) {
        auto* caixa = new QGroupBox(titulo, pagAcessorios);
        auto* lv = new QVBoxLayout(caixa);
        DataSet* tipos = NovoRegistro(this, QStringLiteral("cdsTipo") + sufixo, QStringLiteral("SELECT * FROM %1 ORDER BY NOME").arg(tabela), tabela, chave);
        // In m_listas the type register is opened before the vehicle's rows, whose TIPO column
        // takes its names from it.
        m_listas << tipos;
        ds = listaDoVeiculo(nomeLista, chave);
        // TIPO is not a column of the table: it looks up the row's `chave` in the type register
        // and shows the NOME found there.
        Campo& nomeTipo = ds->adicionaLookup(QStringLiteral("TIPO"), TipoCampo::Texto, tipos, chave, QStringLiteral("NOME"), chave);
        // Takes what follows the last slash: "Equipamento/Acessório" gives "Acessório", and
        // "Opcional", having no slash, stays whole.
        nomeTipo.setDisplayLabel(titulo.section(QLatin1Char('/'), -1));   // (the box names the list in full)
        grade = new DBGrid(caixa);
        grade->setObjectName(QStringLiteral("dbg") + sufixo);
        grade->setDataSet(ds);
        grade->modelo()->defineColunas({QStringLiteral("TIPO"), QStringLiteral("VALOR")});
        lv->addWidget(grade);
        auto* b = new QHBoxLayout;
        QPushButton* botoes[3];
        const char* prefixos[] = {"btnInclui", "btnAltera", "btnExclui"};
        for (int i = 0; i < 3; ++i) {
            // The letters I, A and E stand in the same order as the prefixes above and as the
            // three buttons handed to ListaCadastro below; the three orders must change together.
            botoes[i] = new QPushButton(QString(QLatin1Char("IAE"[i])), caixa);
            botoes[i]->setObjectName(QLatin1String(prefixos[i]) + sufixo);
            botoes[i]->setAutoDefault(false);
            b->addWidget(botoes[i]);
        }
        cadTipos = new QPushButton(QStringLiteral("Tipos"), caixa);
        cadTipos->setObjectName(QStringLiteral("btnCadTipo") + sufixo);
        cadTipos->setAutoDefault(false);
        cadTipos->setFocusPolicy(Qt::NoFocus);
        SetHint(cadTipos, dicaTipos);
        b->addStretch();
        b->addWidget(cadTipos);
        lv->addLayout(b);
        lst = new ListaCadastro(grade, ds, substantivo, botoes[0], botoes[1], botoes[2]);
        lst->escolhe = true;
        la->addWidget(caixa);
        connect(cadTipos, &QPushButton::clicked, this, [this, tipos, legendaTipos] {
            ExecutaAcao([this, tipos, legendaTipos] {
                AbreCadGrid(legendaTipos, tipos);
                if (tipos->Active()) tipos->Refresh();
                // veiculoSalvo gives 0 or a vehicle's code, so -1 counts as a change and
                // abreListasVeiculo reads the lists again even for the same vehicle. Without it
                // the rows would not be read again after the types were edited.
                m_veiculoListas = -1;
                abreListasVeiculo();
            });
        });
    };
    listaTipo(QStringLiteral("Equipamento/Acessório"), QStringLiteral("COP_ACESSORIO"), QStringLiteral("CODACESSORIO"),
              QStringLiteral("COP_VEICULO_ACESSORIO"), QStringLiteral("um Equipamento/Acessório!"), QStringLiteral("AcessorioCop"),
              QStringLiteral("Cad.Tipo Equipamentos/Acessórios"), QStringLiteral("Tipo de Acessórios de Veículos"), cdsAcessorioCop, dbgAcessorioCop, lstAcessorioCop,
              btnCadTipoAcessorio);
    listaTipo(QStringLiteral("Opcional"), QStringLiteral("COP_ADICIONAL"), QStringLiteral("CODADICIONAL"), QStringLiteral("COP_VALOR_ADICIONAL"),
              QStringLiteral("um Opcional!"), QStringLiteral("AdicionalCop"), QStringLiteral("Cad.Tipo Opcionais"),
              QStringLiteral("Tipo de Adicional na Mensalidade"),
              cdsAdicionalCop, dbgAdicionalCop, lstAdicionalCop, btnCadTipoAdicional);
    abas->addTab(pagAcessorios, QStringLiteral("Acessórios/Opcionais"));
    cdsFotoVeiculo = NovoDataSet(this, QStringLiteral("SELECT * FROM COP_VEICULO_FOTO WHERE CODVEICULO = :COD ORDER BY IMAGEM"));
    cdsFotoVeiculo->setTabelaAtualizacao(QStringLiteral("COP_VEICULO_FOTO"));
    // A picture is identified by vehicle and IMAGEM together, so both are needed to find its row
    // when it is updated or deleted.
    cdsFotoVeiculo->setCamposChave({QStringLiteral("CODVEICULO"), QStringLiteral("IMAGEM")});
    ConfiguraGravacao(*cdsFotoVeiculo);
    // The new row takes the code the query was opened with, so it belongs to the vehicle whose
    // pictures are listed.
    cdsFotoVeiculo->BeforePost = [](DataSet& ds) { ds.FieldByName(QStringLiteral("CODVEICULO")).SetValue(ds.parametro(QStringLiteral("COD"))); };

    l->addWidget(pnlDadosVeiculo);
    dbePlacaCop = painel->findChild<DBEdit*>(QStringLiteral("dbePLACACop"));
    dbeDtAdesaoCop = painel->findChild<DBEdit*>(QStringLiteral("dbeDTADESAOCop"));
    dbeDtSaidaCop = painel->findChild<DBEdit*>(QStringLiteral("dbeDTSAIDACop"));
    dbePlacaCop->setMaxLength(8);
    // eventFilter casts its target to DBEdit without a test, so only editors of that class may be
    // given this filter.
    for (DBEdit* e : {dbePlacaCop, dbeDtAdesaoCop, dbeDtSaidaCop}) e->installEventFilter(this);

    connect(btnIncluiVeiculoCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Inclui(); }); });
    connect(btnAlteraVeiculoCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Altera(); }); });
    connect(btnExcluiVeiculoCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Exclui(); }); });
    connect(btnSalvaVeiculoCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Salva(); }); });
    connect(btnCancelaVeiculoCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Cancela(); }); });
    connect(btnImagensVeiculoCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Imagens(); }); });
    connect(btnTaxasVeiculoCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Taxas(); }); });
    // Moving to another vehicle and reloading the dataset can both change the current one.
    // Repeated signals cost little, because abreListasVeiculo returns when the vehicle is the
    // same.
    for (auto sinal : {&DataSet::rolou, &DataSet::recarregado})
        connect(v, sinal, this, [this] { abreListasVeiculo(); });
}

// The rows of a vehicle's list are written as each is posted, under the vehicle chosen when the
// list was read.
DataSet* VeiculosCooperativa::listaDoVeiculo(const QString& tabela, const QString& chave)
{
    // For the accessories this becomes SELECT * FROM COP_VEICULO_ACESSORIO WHERE CODVEICULO = :COD
    // ORDER BY CODACESSORIO. Table and key are pasted in as text, so they must be fixed names from
    // the code; only the vehicle is a parameter.
    DataSet* ds = NovoDataSet(this, QStringLiteral("SELECT * FROM %1 WHERE CODVEICULO = :COD ORDER BY %2").arg(tabela, chave));
    ds->setTabelaAtualizacao(tabela);
    // The type alone would not do as a key, since many vehicles can have the same accessory.
    ds->setCamposChave({QStringLiteral("CODVEICULO"), chave});
    ds->adicionaCampo(QStringLiteral("CODVEICULO"), TipoCampo::Inteiro).setVisible(false);
    Campo& tipo = ds->adicionaCampo(chave, TipoCampo::Inteiro);
    tipo.setVisible(false);
    // The type is half of the row's key, so a row cannot go without it.
    tipo.setRequired(true);
    tipo.setDisplayLabel(QStringLiteral("Tipo"));
    ds->adicionaCampo(QStringLiteral("VALOR"), TipoCampo::Moeda).setDisplayLabel(QStringLiteral("Valor"));
    ConfiguraGravacao(*ds);
    ds->BeforePost = [](DataSet& d) { d.FieldByName(QStringLiteral("CODVEICULO")).SetValue(d.parametro(QStringLiteral("COD"))); };
    return ds;
}

// Gives the current vehicle's code, or 0 when there is none that the database already knows:
// closed or empty dataset, a row still being inserted, a null code, or a row posted locally but
// not yet written. Callers take 0 as "nothing can hang on this vehicle yet".
int VeiculosCooperativa::veiculoSalvo() const
{
    const DataSet* v = dmCLF->cdsCopVeiculo;
    if (!v->Active() || v->IsEmpty() || v->State() == DataSet::Estado::Insercao) return 0;
    const Campo& c = v->FieldByName(QStringLiteral("CODVEICULO"));
    return c.IsNull() || v->UpdateStatus() == DataSet::StatusAtualizacao::Inserido ? 0 : int(c.AsInteger());
}

void VeiculosCooperativa::abreListasVeiculo()
{
    // Asks whether the panel itself is hidden, whatever the state of the window around it.
    // Returning before m_veiculoListas is touched leaves the reading to be done by the first call
    // after the panel is shown.
    if (!m_painel->isVisibleTo(m_painel->parentWidget())) return;
    const int veiculo = veiculoSalvo();
    // Atualiza and the dataset's signals call this often; the lists are read again only when the
    // vehicle differs from the one they were read for.
    if (veiculo == m_veiculoListas) return;
    m_veiculoListas = veiculo;
    for (DataSet* l : std::as_const(m_listas))   // the types' names first
        if (!l->Active()) l->Open();
    for (DataSet* ds : {cdsAcessorioCop, cdsAdicionalCop, cdsFotoVeiculo}) {
        // The parameter counts only when the query is opened, hence the close first. For 0 the
        // query runs as well, which takes the previous vehicle's rows off the screen.
        if (ds->Active()) ds->Close();
        ds->setParametro(QStringLiteral("COD"), veiculo);
        ds->Open();
    }
}

void VeiculosCooperativa::Imagens()
{
    const int veiculo = veiculoSalvo();
    if (m_editando || veiculo == 0) return;
    // Makes sure cdsFotoVeiculo stands on this vehicle before the window receives it.
    abreListasVeiculo();
    TformCliforDocumentos janela(m_painel->window(), PegaParametro(QStringLiteral("CP_PASTA_IMAGEM")).Texto().trimmed(), cdsFotoVeiculo, veiculo,
                                 QStringLiteral("veiculo"));
    Dialogos::Modal(janela);
}

// The fees are asked for the member and not for the chosen vehicle, so what counts is a member
// already stored; no vehicle is looked at.
void VeiculosCooperativa::Taxas()
{
    const Campo& id = dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR"));
    if (m_editando || !GeraTaxas || id.IsNull() || dmCLF->cdsCliFor->State() == DataSet::Estado::Insercao) return;
    GeraTaxas(m_painel->window(), int(id.AsInteger()));
}

// The lookup lists are read when the cooperative's panel is first shown (the register serves every
// line of activity).
DataSet* VeiculosCooperativa::lista(const QString& sql)
{
    auto* ds = new DataSet(dmSYS->SQLConn, sql, this);
    m_listas << ds;
    return ds;
}

// Sets every button, editor and grid from two states. With the member in edit and a stored vehicle
// chosen, Inserir, Alterar and Excluir work and the editors are locked; once the vehicle itself is
// in edit, only Salvar and Cancelar remain of the buttons on top, the editors open and the grid
// locks. It has to run after each change of either state.
void VeiculosCooperativa::Atualiza(bool editandoCliente)
{
    if (m_painel->isVisibleTo(m_painel->parentWidget()))
        for (DataSet* l : std::as_const(m_listas))
            if (!l->Active()) l->Open();
    const DataSet* v = dmCLF->cdsCopVeiculo;
    const bool temVeiculo = v->Active() && !v->IsEmpty();
    for (QPushButton* b : {btnIncluiVeiculoCop, btnAlteraVeiculoCop, btnExcluiVeiculoCop}) b->setVisible(!m_editando);
    for (QPushButton* b : {btnSalvaVeiculoCop, btnCancelaVeiculoCop}) b->setVisible(m_editando);
    // The vehicles are changed while the member is (their buttons follow the register's Salvar).
    btnIncluiVeiculoCop->setEnabled(editandoCliente);
    // Changing and deleting need a vehicle to act on, while inserting works on an empty list.
    btnAlteraVeiculoCop->setEnabled(editandoCliente && temVeiculo);
    btnExcluiVeiculoCop->setEnabled(editandoCliente && temVeiculo);
    abreListasVeiculo();
    // Pictures, fees, accessories and extras belong to a stored vehicle and member; the lists
    // change while the member does.
    const bool salvo = !m_editando && veiculoSalvo() > 0;
    for (QPushButton* b : {btnImagensVeiculoCop, btnTaxasVeiculoCop}) b->setVisible(!m_editando);
    // Pictures need a stored vehicle, whereas the fees button below needs only a stored member and
    // may be enabled with no vehicle in the list.
    btnImagensVeiculoCop->setEnabled(salvo);
    btnTaxasVeiculoCop->setEnabled(!m_editando && bool(GeraTaxas) && dmCLF->cdsCliFor->Active() && !dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).IsNull() &&
                                   dmCLF->cdsCliFor->State() != DataSet::Estado::Insercao);
    for (ListaCadastro* lst : {lstAcessorioCop, lstAdicionalCop})
        for (QPushButton* b : {lst->btnInclui, lst->btnAltera, lst->btnExclui}) b->setEnabled(editandoCliente && salvo);
    for (QPushButton* b : {btnCadTipoAcessorio, btnCadTipoAdicional}) b->setEnabled(editandoCliente && !m_editando);
    // The tabs stay enabled so that each page can be read outside an edit. Only widgets bound to a
    // field are locked one by one; those without a binding are passed over.
    pnlDadosVeiculo->setEnabled(true);
    for (QWidget* w : pnlDadosVeiculo->findChildren<QWidget*>())
        if (LigacaoCampo* c = LigacaoCampo::de(w)) c->editor()->setEnabled(m_editando);
    // Choosing another row during an edit would move the dataset away from the vehicle being
    // typed.
    m_grade->setEnabled(!m_editando);
}

void VeiculosCooperativa::Inclui()
{
    if (m_editando) return;
    DataSet* v = dmCLF->cdsCopVeiculo;
    // The starting values below go into the row this call opens, so it has to come first.
    v->Append();
    const QDate hoje = m_hoje();
    campoVeiculoCop("DTADESAO").SetValue(hoje);
    campoVeiculoCop("DTCADASTRO").SetValue(hoje);
    campoVeiculoCop("HRCADASTRO").SetValue(HoraServidor());
    campoVeiculoCop("QTEMENSALIDADE").SetAsInteger(1);
    campoVeiculoCop("IMPORTADO").SetValue(QStringLiteral("N"));
    campoVeiculoCop("FINANCIADO").SetValue(QStringLiteral("N"));
    campoVeiculoCop("BOLETA_AGRUPADA").SetValue(QStringLiteral("S"));
    // With no previous plate or date, a new vehicle given both counts as changed in both, and
    // Salva asks its question about replacement.
    m_placaAnterior.clear();
    m_adesaoAnterior = QDate();
    m_placaTestada.clear();
    m_editando = true;
    emit estadoMudou();
    // The focus comes after estadoMudou because Qt gives no focus to a disabled editor, and
    // Atualiza keeps the editors disabled while m_editando is false.
    dbePlacaCop->setFocus();
}

void VeiculosCooperativa::Altera()
{
    DataSet* v = dmCLF->cdsCopVeiculo;
    if (m_editando || !v->Active() || v->IsEmpty()) return;
    // The values from before the edit are kept for Salva, which compares them with the new ones.
    m_placaAnterior = campoVeiculoCop("PLACA").AsString().trimmed();
    m_adesaoAnterior = campoVeiculoCop("DTADESAO").Value().toDate();
    // Counts the present plate as already reported, so leaving the editor without changing it does
    // not run TestaPlaca.
    m_placaTestada = m_placaAnterior;
    v->Edit();
    m_editando = true;
    emit estadoMudou();
    dbePlacaCop->setFocus();
}

// Adhesion not after today; exit (when given) neither after today nor before the adhesion.
bool VeiculosCooperativa::datasValidas()
{
    // If today is 10 June, an adhesion on the 10th passes and one on the 11th is refused; with
    // that adhesion, an exit on the 10th passes and one on the 9th is refused. An empty date
    // passes. The first refusal puts the focus on its editor and ends the check.
    const QDate hoje = m_hoje();
    const QDate adesao = campoVeiculoCop("DTADESAO").Value().toDate();
    if (adesao.isValid() && adesao > hoje) {
        Dialogos::Mensagem(QStringLiteral("Data de Adesão inválida!"));
        dbeDtAdesaoCop->setFocus();
        return false;
    }
    const QDate saida = campoVeiculoCop("DTSAIDA").Value().toDate();
    if (saida.isValid() && (saida > hoje || (adesao.isValid() && saida < adesao))) {
        Dialogos::Mensagem(QStringLiteral("Data de Saída inválida!"));
        dbeDtSaidaCop->setFocus();
        return false;
    }
    return true;
}

void VeiculosCooperativa::Salva()
{
    if (!m_editando) return;
    DataSet* v = dmCLF->cdsCopVeiculo;
    // The Salvar button takes no focus, so the editor being typed in has not been left and its
    // text may not have reached the field. It is confirmed here, before the dates are checked and
    // the row posted.
    for (DBEdit* e : pnlDadosVeiculo->findChildren<DBEdit*>())
        if (e->ligacao() && e->ligacao()->pendente()) e->ligacao()->confirma();
    if (!datasValidas()) return;
    // The plate is kept as its letters and digits, upper case ("ABC-1234" is ABC1234).
    campoVeiculoCop("PLACA").SetValue(campoVeiculoCop("PLACA").AsString().trimmed().toUpper().remove(QLatin1Char('-')));
    // The question comes only when plate and adhesion date both changed. Correcting just the
    // plate, or just the date, leaves SUBSTITUIDO as it was.
    if (campoVeiculoCop("PLACA").AsString().trimmed() != m_placaAnterior && campoVeiculoCop("DTADESAO").Value().toDate() != m_adesaoAnterior)
        campoVeiculoCop("SUBSTITUIDO")
            .SetValue(Dialogos::Confirma(QStringLiteral("Considerar que o veículo foi substituído por outro?")) ? QStringLiteral("S") : QStringLiteral("N"));
    v->Post();
    // Kept before the save, so that the vehicle can be found again by its code if the dataset no
    // longer stands on it.
    const QVariant codigo = campoVeiculoCop("CODVEICULO").Value();
    // Lowered before the save runs and raised again below if it fails, so that Salvar and Cancelar
    // return with the vehicle.
    m_editando = false;
    if (!m_gravaCliente()) {
        // Not written: the vehicle stays on screen to be corrected or cancelled.
        if (v->Locate(QStringLiteral("CODVEICULO"), codigo)) v->Edit();
        m_editando = true;
        emit estadoMudou();
        return;
    }
    // Back to the saved vehicle before the signals go out, so that whoever handles them finds it
    // current. gravou follows only a save that succeeded.
    v->Locate(QStringLiteral("CODVEICULO"), codigo);
    emit estadoMudou();
    emit gravou();
}

void VeiculosCooperativa::Cancela()
{
    // Drops what was typed; for a vehicle just inserted the new row goes too. Nothing is written,
    // so gravou is not sent.
    dmCLF->cdsCopVeiculo->Cancel();
    m_editando = false;
    emit estadoMudou();
}

// The vehicle's accessories and extras go with it (the database deletes them with the vehicle).
void VeiculosCooperativa::Exclui()
{
    DataSet* v = dmCLF->cdsCopVeiculo;
    if (m_editando || !v->Active() || v->IsEmpty()) return;
    // When ExcluiRegistro answers false, nothing is saved or signalled.
    if (!ExcluiRegistro(*v)) return;
    m_gravaCliente();
    emit estadoMudou();
    emit gravou();
}

// Only reports: it returns true in each case, so a plate, unlike a refused date, does not hold the
// focus.
bool VeiculosCooperativa::PlacaExit()
{
    const QString placa = campoVeiculoCop("PLACA").AsString().trimmed();
    // reported once for each plate typed
    if (placa == m_placaTestada) return true;
    // Noted before TestaPlaca is called, so that leaving the editor again with the same plate does
    // not repeat the report.
    m_placaTestada = placa;
    if (TestaPlaca && !placa.isEmpty())
        TestaPlaca(dbePlacaCop->window(), placa, int(campoVeiculoCop("CODVEICULO").AsInteger()));
    return true;
}

// The adhesion rule of datasValidas for this field alone. It does not move the focus itself; the
// false result makes eventFilter do it.
bool VeiculosCooperativa::DtAdesaoExit()
{
    const QDate adesao = campoVeiculoCop("DTADESAO").Value().toDate();
    if (!adesao.isValid() || adesao <= m_hoje()) return true;
    Dialogos::Mensagem(QStringLiteral("Data de Adesão inválida!"));
    return false;
}

bool VeiculosCooperativa::DtSaidaExit()
{
    const QDate saida = campoVeiculoCop("DTSAIDA").Value().toDate();
    const QDate adesao = campoVeiculoCop("DTADESAO").Value().toDate();
    // Accepts what datasValidas accepts: no exit date, or one up to today that is not before a
    // valid adhesion. The two conditions are written in opposite senses and must be changed
    // together.
    if (!saida.isValid() || (saida <= m_hoje() && !(adesao.isValid() && saida < adesao))) return true;
    Dialogos::Mensagem(QStringLiteral("Data de Saída inválida!"));
    return false;
}

// Leaving the plate or a date while a vehicle is edited runs its check; a refused date keeps the
// focus.
bool VeiculosCooperativa::eventFilter(QObject* alvo, QEvent* e)
{
    // (not when another window or a menu only took the focus for a while)
    const auto motivo = e->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(e)->reason() : Qt::OtherFocusReason;
    // Outside an edit the editors hold stored values, so leaving them checks nothing.
    if (e->type() == QEvent::FocusOut && m_editando && motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
        auto* editor = static_cast<DBEdit*>(alvo);
        ExecutaAcao([this, editor] {
            // The filter sees the event before the editor does, so the typed text may still be
            // waiting. The checks read the field and would otherwise judge the old value.
            if (editor->ligacao() && editor->ligacao()->pendente()) editor->ligacao()->confirma();
            bool ok = true;
            if (editor == dbePlacaCop) ok = PlacaExit();
            else if (editor == dbeDtAdesaoCop) ok = DtAdesaoExit();
            else if (editor == dbeDtSaidaCop) ok = DtSaidaExit();
            // The focus is still on its way to another widget here, so it is brought back from the
            // event loop once that move has ended. With the editor as context, the call is dropped
            // if the editor is destroyed first.
            if (!ok) QTimer::singleShot(0, editor, [editor] { editor->setFocus(); });
        });
    }
    // The event is passed on and not consumed, so the editor still does its own work on losing the
    // focus.
    return QObject::eventFilter(alvo, e);
}
