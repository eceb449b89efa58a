/*
 * Builds and runs the contract pages of the customer window: installed software with its contract,
 * technical-assistance contracts, the occupational-medicine proposal, and the small panel that
 * prints a contract. The editors are bound to datasets of dmCLF, so the actions mostly move those
 * datasets in and out of edit mode. Two flags, m_editandoSoftware and m_editandoAss, say which
 * contract is being edited; an action changes its flag and emits estadoMudou, and Atualiza turns
 * the flags into enabled and visible controls. A software contract is posted to its datasets only,
 * while saving an assistance contract also calls the window's own save. The proposal has no flag
 * and follows the customer's edit mode.
 */
#include "registers/clientes/ContratosCliFor.h"

#include "framework/Parametros.h"
#include "framework/Registros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/ListaCadastro.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliforTextoCarta.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

Campo& campo(DataSet* ds, const char* nome) { return ds->FieldByName(QLatin1String(nome)); }

// Adds a button to the layout under the object name given; the hint is set only when there is one.
QPushButton* botao(QWidget* pai, QLayout* l, const char* nome, const QString& texto, const QString& dica = {})
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    // A click does not take the focus from the editor being typed in. That editor therefore does
    // not get to confirm its text by itself, and the save functions call confirmaDigitado first.
    b->setFocusPolicy(Qt::NoFocus);
    if (!dica.isEmpty()) SetHint(b, dica);
    l->addWidget(b);
    return b;
}

// Makes an editor bound to a field and names it "dbe" plus the field, as in "dbeVALOR".
// nomeiaPagina recognises editors by this prefix, and by "dbl", "dbc" and "chk" in the functions
// below.
DBEdit* edita(QWidget* pai, QFormLayout* f, const QString& rotulo, DataSet* ds, const char* nome)
{
    auto* e = new DBEdit(pai);
    e->setObjectName(QStringLiteral("dbe") + QLatin1String(nome));
    e->setCampo(ds, QLatin1String(nome));
    f->addRow(rotulo, e);
    return e;
}

// The field keeps the value of the column `chave` while the box shows `texto`. The list may be
// null, as for plans when nothing supplies them, and the box is then bound without choices.
DBLookupComboBox* escolha(QWidget* pai, QFormLayout* f, const QString& rotulo, DataSet* ds, const char* nome, DataSet* lista,
                          const QString& chave, const QString& texto = QStringLiteral("NOME"))
{
    auto* c = new DBLookupComboBox(pai);
    c->setObjectName(QStringLiteral("dbl") + QLatin1String(nome));
    c->setCampo(ds, QLatin1String(nome));
    if (lista) c->setLista(lista, chave, texto);
    f->addRow(rotulo, c);
    return c;
}

DBCheckBox* marca(QWidget* pai, QFormLayout* f, const QString& texto, DataSet* ds, const char* nome, const QString& sim = QStringLiteral("1"),
                  const QString& nao = QStringLiteral("0"))
{
    auto* c = new DBCheckBox(texto, pai);
    c->setObjectName(QStringLiteral("chk") + QLatin1String(nome));
    // The two stored values are set before the field is linked, so the box can already tell
    // checked from unchecked when it first shows the field.
    c->ValueChecked = sim;
    c->ValueUnchecked = nao;
    c->setCampo(ds, QLatin1String(nome));
    c->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);   // a click beside the text is no click on the box
    f->addRow(c);
    return c;
}

// The two lists are paired by position: the item shown at index 0 stores the value at index 0.
// They must keep the same length and order.
DBComboBox* opcoes(QWidget* pai, QFormLayout* f, const QString& rotulo, DataSet* ds, const char* nome, const QStringList& itens,
                   const QStringList& valores)
{
    auto* c = new DBComboBox(pai);
    c->setObjectName(QStringLiteral("dbc") + QLatin1String(nome));
    c->setItens(itens, valores);
    c->setCampo(ds, QLatin1String(nome));
    f->addRow(rotulo, c);
    return c;
}

// The editors of a page are named after their field and the page ("dbeVALORAss"): several pages
// edit fields of the same name.
void nomeiaPagina(QWidget* pagina, const QString& sufixo)
{
    // Walks through the children at every depth, so it must run after the page's last editor is
    // made. A second call would add the suffix again.
    for (QWidget* c : pagina->findChildren<QWidget*>()) {
        const QString n = c->objectName();
        for (const char* p : {"dbe", "dbl", "dbc", "chk"})
            if (n.startsWith(QLatin1String(p))) c->setObjectName(n + sufixo);
    }
}

// A value typed and not yet confirmed by leaving its editor counts for the save.
void confirmaDigitado(QWidget* pagina)
{
    // Needed before a Post started by a button, since the buttons take no focus and the last
    // editor may still hold text that its field has not received.
    for (DBEdit* e : pagina->findChildren<DBEdit*>())
        if (e->ligacao() && e->ligacao()->pendente()) e->ligacao()->confirma();
}

} // namespace

// The lists are loaded first because the page builders hand them to their combo boxes.
// gravaCliente saves the whole customer and returns false when it was not written;
// SalvaContratoAss depends on that answer.
ContratosCliFor::ContratosCliFor(QWidget* janela, std::function<bool()> gravaCliente)
    : QObject(janela), m_janela(janela), m_gravaCliente(std::move(gravaCliente))
{
    m_tipoContrato = lista(QStringLiteral("SELECT CODTIPOCONTRATO, NOME FROM SFT_TIPOCONTRATO ORDER BY NOME"));
    m_indice = lista(QStringLiteral("SELECT CODINDICE, NOME FROM SFT_INDICE ORDER BY NOME"));
    // Only staff without a dismissal date are offered. ORDER BY 2 sorts by the name shown, which
    // is the nickname when there is one.
    m_funcionario = lista(QStringLiteral("SELECT ID_FUNCIONARIO, COALESCE(APELIDO, NOME) AS NOME FROM USR_FUNCIONARIO "
                                         "WHERE DTDEMISSAO IS NULL ORDER BY 2"));
    m_classificacao1 = lista(QStringLiteral("SELECT CODCLASSIFICACAO1, NOME FROM ASS_CLASSIFICACAO1 ORDER BY NOME"));
    m_classificacao2 = lista(QStringLiteral("SELECT CODCLASSIFICACAO2, NOME FROM ASS_CLASSIFICACAO2 ORDER BY NOME"));
    m_tipoDocumento = lista(QStringLiteral("SELECT CODTIPODOCUMENTO, NOME FROM GER_TIPODOCUMENTO ORDER BY NOME"));
    // This list belongs to the data module and may already be open for another window, so it is
    // opened only when closed.
    if (!dmCLF->cdsBanco->Active()) dmCLF->cdsBanco->Open();

    tsContratos = new QWidget(janela);
    tsContratos->setObjectName(QStringLiteral("tsContratos"));
    // Both pages may be shown at once: they scroll together.
    auto* rolagem = new QScrollArea(tsContratos);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* paginas = new QWidget(rolagem);
    auto* l = new QVBoxLayout(paginas);
    pnlSoftware = montaSoftware(paginas);
    pnlAssistencia = montaAssistencia(paginas);
    l->addWidget(pnlSoftware);
    l->addWidget(pnlAssistencia);
    rolagem->setWidget(paginas);
    auto* lt = new QVBoxLayout(tsContratos);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(rolagem);
    // The proposal page is built apart from the scrolled pages and is not added to a layout here.
    // The print panel likewise has no layout: it floats over the window, and MostraImpressao
    // places it.
    tsProposta = montaProposta();
    pnlImprimeContrato = montaImpressao(janela);
    // Focus changes are watched for the whole application, because the focus may go from a page to
    // any widget of the window. With this object as the context, Qt drops the connection when it
    // is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) { focoMudou(antes, agora); });
    // Both signals are needed: one for a move to another software, the other for rows read again,
    // as when the customer changes. The assistance contracts below follow the same pattern.
    connect(dmCLF->cdsCliForSoftware, &DataSet::rolou, this, [this] { filtraContratos(); });
    connect(dmCLF->cdsCliForSoftware, &DataSet::recarregado, this, [this] { filtraContratos(); });
    connect(dmCLF->cdsContratoAss, &DataSet::rolou, this, [this] { mostraClienteBoleta(); });
    connect(dmCLF->cdsContratoAss, &DataSet::recarregado, this, [this] { mostraClienteBoleta(); });
}

// The filter sits on a dataset of the data module, which outlives this object; left on, it would
// hide contracts from the next user. The data module may be gone already when the program closes.
ContratosCliFor::~ContratosCliFor()
{
    if (dmCLF) dmCLF->cdsCliForContrato->setFiltered(false);
}

// Opens a small list for the combo boxes. The list is read once, and it is deleted together with
// this object, its parent.
DataSet* ContratosCliFor::lista(const QString& sql)
{
    auto* ds = new DataSet(dmSYS->SQLConn, sql, this);
    ds->Open();
    return ds;
}

// --- layout ---------------------------------------------------------------------------------------

QWidget* ContratosCliFor::montaSoftware(QWidget* pai)
{
    auto* p = new QGroupBox(QStringLiteral("Softwares e Contratos"), pai);
    p->setMinimumHeight(520);
    p->setObjectName(QStringLiteral("pnlSoftware"));
    auto* h = new QHBoxLayout(p);
    auto* esq = new QVBoxLayout;
    dbgSoftware = new DBGrid(p);
    dbgSoftware->setObjectName(QStringLiteral("dbgSoftware"));
    dbgSoftware->setDataSet(dmCLF->cdsCliForSoftware);
    dbgSoftware->modelo()->defineColunas({QStringLiteral("SOFTWARE"), QStringLiteral("VERSAO"), QStringLiteral("DTINSTALACAO"),
                                          QStringLiteral("LICENCAS"), QStringLiteral("ATIVO")});
    esq->addWidget(dbgSoftware);
    auto* bl = new QHBoxLayout;
    btnIncluiSoftware = botao(p, bl, "btnIncluiSoftware", QStringLiteral("I"));
    btnAlteraSoftware = botao(p, bl, "btnAlteraSoftware", QStringLiteral("A"));
    btnExcluiSoftware = botao(p, bl, "btnExcluiSoftware", QStringLiteral("E"));
    bl->addStretch();
    btnSalvaContrato = botao(p, bl, "btnSalvaContrato", QStringLiteral("&Salvar"));
    btnCancelaContrato = botao(p, bl, "btnCancelaContrato", QStringLiteral("&Cancelar"));
    btnContrato = botao(p, bl, "btnContrato", QStringLiteral("Con&trato"), QStringLiteral("Imprimir Contrato"));
    esq->addLayout(bl);
    // The three buttons go to lstSoftware instead of being connected here. Including and altering
    // are redirected to IncluiSoftware and AlteraSoftware, because the software row and its
    // contract row must enter edit mode together.
    lstSoftware = new ListaCadastro(dbgSoftware, dmCLF->cdsCliForSoftware, QStringLiteral("um Contrato!"), btnIncluiSoftware,
                                    btnAlteraSoftware, btnExcluiSoftware);
    SetHint(btnIncluiSoftware, QStringLiteral("Inserir um Software"));
    SetHint(btnAlteraSoftware, QStringLiteral("Alterar um Software"));
    SetHint(btnExcluiSoftware, QStringLiteral("Excluir um Software"));
    lstSoftware->escolhe = true;
    lstSoftware->aoIncluir = [this] { IncluiSoftware(); };
    lstSoftware->aoAlterar = [this] { AlteraSoftware(); };
    lstSoftware->registrosF10 = {{QStringLiteral("SOFTWARE"), QStringLiteral("Aplicativos1Click"), QStringLiteral("CODSOFTWARE"),
                                  QStringLiteral("CODSOFTWARE")}};
    h->addLayout(esq, 3);

    // From here on the editors write to the contract row, not to the software row shown in the
    // grid. filtraContratos keeps the two in step.
    DataSet* c = dmCLF->cdsCliForContrato;
    gbContrato = new QWidget(p);
    gbContrato->setObjectName(QStringLiteral("gbContrato"));
    auto* f = new QFormLayout(gbContrato);
    escolha(gbContrato, f, QStringLiteral("Tipo Contrato:"), c, "CODTIPOCONTRATO", m_tipoContrato, QStringLiteral("CODTIPOCONTRATO"));
    escolha(gbContrato, f, QStringLiteral("Técnico:"), c, "CODTECNICO", m_funcionario, QStringLiteral("ID_FUNCIONARIO"));
    escolha(gbContrato, f, QStringLiteral("Índice:"), c, "CODINDICE", m_indice, QStringLiteral("CODINDICE"));
    escolha(gbContrato, f, QStringLiteral("Local de Cobrança:"), c, "CODBANCO", dmCLF->cdsBanco, QStringLiteral("CODBANCO"));
    edita(gbContrato, f, QStringLiteral("Início:"), c, "DTINI");
    edita(gbContrato, f, QStringLiteral("Fim:"), c, "DTFIM");
    edita(gbContrato, f, QStringLiteral("Valor:"), c, "VALOR");
    edita(gbContrato, f, QStringLiteral("Custo:"), c, "CUSTO");
    edita(gbContrato, f, QStringLiteral("Versão:"), c, "VERSAO");
    edita(gbContrato, f, QStringLiteral("Reajuste:"), c, "DTREAJUSTE");
    edita(gbContrato, f, QStringLiteral("Dia Vencto:"), c, "DIAVENCIMENTO");
    edita(gbContrato, f, QStringLiteral("1ª Parcela:"), c, "PRIMEIRAPARCELA");
    marca(gbContrato, f, QStringLiteral("Contrato Assinado?"), c, "CONTRATOASS");
    marca(gbContrato, f, QStringLiteral("Agrupar Boleta?"), c, "AGRUPAR");
    marca(gbContrato, f, QStringLiteral("Contrato Ativo?"), c, "ATIVO");
    marca(gbContrato, f, QStringLiteral("Lote Boleta?"), c, "LOTEBOLETA");
    // Kept in a member because SiglaExit reads the typed text straight from the editor.
    dbeSigla = edita(gbContrato, f, QStringLiteral("Sigla:"), c, "SIGLA");
    edita(gbContrato, f, QStringLiteral("Complemento:"), c, "COMPLEMENTO");
    h->addWidget(gbContrato, 2);
    gbObservacao = new QGroupBox(QStringLiteral("Observação"), p);
    gbObservacao->setObjectName(QStringLiteral("gbObservacao"));
    auto* lo = new QVBoxLayout(gbObservacao);
    auto* obs = new DBMemo(gbObservacao);
    obs->setObjectName(QStringLiteral("dbmObservacaoContrato"));
    obs->setCampo(c, QStringLiteral("OBSERVACAO"));
    lo->addWidget(obs);
    h->addWidget(gbObservacao, 1);

    connect(btnSalvaContrato, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { SalvaContrato(); }); });
    connect(btnCancelaContrato, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { CancelaContrato(); }); });
    connect(btnContrato, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { MostraImpressao(false); }); });
    connect(dbeSigla, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { SiglaExit(); }); });
    return p;
}

QWidget* ContratosCliFor::montaAssistencia(QWidget* pai)
{
    auto* p = new QGroupBox(QStringLiteral("Contratos de Assistência Técnica"), pai);
    p->setObjectName(QStringLiteral("pnlAssistencia"));
    auto* h = new QHBoxLayout(p);
    auto* esq = new QVBoxLayout;
    DataSet* c = dmCLF->cdsContratoAss;
    dbgContratoAss = new DBGrid(p);
    dbgContratoAss->setObjectName(QStringLiteral("dbgContratoAss"));
    dbgContratoAss->setDataSet(c);
    dbgContratoAss->modelo()->defineColunas({QStringLiteral("NUMEROCONTRATO"), QStringLiteral("CLASSIFICACAO1"), QStringLiteral("VALOR")});
    // The grid only selects a contract. Values change through the panel beside it, which is
    // enabled while a contract is being edited.
    dbgContratoAss->setEditTriggers(QAbstractItemView::NoEditTriggers);
    esq->addWidget(dbgContratoAss);
    auto* bl = new QHBoxLayout;
    btnIncluiContratoAss = botao(p, bl, "btnIncluiContratoAss", QStringLiteral("I"), QStringLiteral("Inserir um Contrato"));
    btnAlteraContratoAss = botao(p, bl, "btnAlteraContratoAss", QStringLiteral("A"), QStringLiteral("Alterar um Contrato"));
    btnExcluiContratoAss = botao(p, bl, "btnExcluiContratoAss", QStringLiteral("E"), QStringLiteral("Excluir um Contrato"));
    btnSalvaContratoAss = botao(p, bl, "btnSalvaContratoAss", QStringLiteral("S"), QStringLiteral("Salva as alterações do Contrato"));
    btnCancelaContratoAss = botao(p, bl, "btnCancelaContratoAss", QStringLiteral("C"), QStringLiteral("Cancela as alterações do Contrato"));
    bl->addStretch();
    esq->addLayout(bl);
    h->addLayout(esq, 1);

    gbContratoAss = new QWidget(p);
    gbContratoAss->setObjectName(QStringLiteral("gbContratoAss"));
    auto* f = new QFormLayout;
    // The label comes from a parameter, with a default when that is blank: an empty AS_CLASSIF1
    // gives "Classificação 1:".
    auto titulo = [](const char* chave, const QString& padrao) {
        const QString t = PegaParametro(QLatin1String(chave)).Texto().trimmed();
        return (t.isEmpty() ? padrao : t) + QLatin1Char(':');
    };
    // Kept in a member because it receives the focus when a contract starts being edited.
    dblClassificacao1 = escolha(gbContratoAss, f, titulo("AS_CLASSIF1", QStringLiteral("Classificação 1")), c, "CODCLASSIFICACAO1",
                                m_classificacao1, QStringLiteral("CODCLASSIFICACAO1"));
    escolha(gbContratoAss, f, titulo("AS_CLASSIF2", QStringLiteral("Classificação 2")), c, "CODCLASSIFICACAO2", m_classificacao2,
            QStringLiteral("CODCLASSIFICACAO2"));
    edita(gbContratoAss, f, QStringLiteral("Nº Contrato:"), c, "NUMEROCONTRATO");
    escolha(gbContratoAss, f, QStringLiteral("Vendedor:"), c, "ID_VENDEDOR", m_funcionario, QStringLiteral("ID_FUNCIONARIO"));
    escolha(gbContratoAss, f, QStringLiteral("Índice:"), c, "CODINDICE", m_indice, QStringLiteral("CODINDICE"));
    escolha(gbContratoAss, f, QStringLiteral("Local de Cobrança:"), c, "CODBANCO", dmCLF->cdsBanco, QStringLiteral("CODBANCO"));
    escolha(gbContratoAss, f, QStringLiteral("Tipo Documento:"), c, "CODTIPODOCUMENTO", m_tipoDocumento, QStringLiteral("CODTIPODOCUMENTO"));
    // A plain edit, not bound to a field: the contract stores an id while the user sees and types
    // a name. mostraClienteBoleta fills it from the id and ClienteBoletaExit turns the name back
    // into an id, so code that changes the row must refresh it.
    edtClienteBoleta = new QLineEdit(gbContratoAss);
    edtClienteBoleta->setObjectName(QStringLiteral("edtClienteBoleta"));
    f->addRow(QStringLiteral("Cliente Boleta:"), edtClienteBoleta);
    for (const auto& [rotulo, nome] : {std::pair{"Início:", "DTINICIO"}, std::pair{"Final:", "DTFINAL"}, std::pair{"Reajuste:", "DTREAJUSTE"},
                                       std::pair{"Cancelamento:", "DTCANCELAMENTO"}, std::pair{"Última Parcela:", "DTULTIMAPARCELA"}}) {
        DBEdit* d = edita(gbContratoAss, f, QString::fromUtf8(rotulo), c, nome);
        // Lets eventFilter clear the date with one key. These editors have no "limpaCom" property,
        // so Space and Backspace both do it.
        d->installEventFilter(this);
        m_datas << d;
        if (QLatin1String(nome) == QLatin1String("DTULTIMAPARCELA")) dbeUltimaParcela = d;
    }
    // The billing fields in a second column.
    auto* colunas = new QHBoxLayout(gbContratoAss);
    auto* f2 = new QFormLayout;
    colunas->addLayout(f);
    colunas->addLayout(f2);
    // Later rows go to the second column because f now points to the other layout.
    f = f2;
    edita(gbContratoAss, f, QStringLiteral("Valor:"), c, "VALOR");
    edita(gbContratoAss, f, QStringLiteral("Multa:"), c, "MULTA");
    edita(gbContratoAss, f, QStringLiteral("Dia Vencto:"), c, "DIAVENCIMENTO");
    // The stored values matter beyond this list: SalvaContratoAss requires the last instalment's
    // date for 2 and 3, the half-yearly and yearly terms.
    opcoes(gbContratoAss, f, QStringLiteral("Tipo de Vencimento:"), c, "TIPOVENCIMENTO",
           {QStringLiteral("Mensal"), QStringLiteral("Semestral"), QStringLiteral("Anual"), QStringLiteral("Temporário")},
           {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    opcoes(gbContratoAss, f, QStringLiteral("Nota Fiscal:"), c, "NOTAFISCAL", {QStringLiteral("Automática"), QStringLiteral("Manual")},
           {QStringLiteral("A"), QStringLiteral("M")});
    marca(gbContratoAss, f, QStringLiteral("Agrupar Boleta?"), c, "AGRUPAR");
    marca(gbContratoAss, f, QStringLiteral("Contrato Ativo?"), c, "ATIVO");
    edita(gbContratoAss, f, QStringLiteral("Responsável:"), c, "RESPONSAVEL");
    edita(gbContratoAss, f, QStringLiteral("Débito - Nome:"), c, "DEB_NOMECLIENTE");
    edita(gbContratoAss, f, QStringLiteral("Débito - Banco:"), c, "DEB_NUMBANCO");
    edita(gbContratoAss, f, QStringLiteral("Débito - Agência:"), c, "DEB_AGENCIA");
    edita(gbContratoAss, f, QStringLiteral("Débito - Identificação:"), c, "DEB_IDENTIFICACAO");
    h->addWidget(gbContratoAss, 2);

    // Runs after the last editor of the panel, turning "dbeVALOR" into "dbeVALORAss". The software
    // page gets no suffix.
    nomeiaPagina(gbContratoAss, QStringLiteral("Ass"));
    connect(btnIncluiContratoAss, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { IncluiContratoAss(); }); });
    connect(btnAlteraContratoAss, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { AlteraContratoAss(); }); });
    connect(btnExcluiContratoAss, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { ExcluiContratoAss(); }); });
    connect(btnSalvaContratoAss, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { SalvaContratoAss(); }); });
    connect(btnCancelaContratoAss, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { CancelaContratoAss(); }); });
    // If the typed name does not lead to a customer, the focus goes back to the edit. The save
    // function repeats the check because its button takes no focus and this signal may not have
    // come.
    connect(edtClienteBoleta, &QLineEdit::editingFinished, this, [this] {
        ExecutaAcao([this] { if (!ClienteBoletaExit()) edtClienteBoleta->setFocus(); });
    });
    return p;
}

// Builds the proposal page on cdsContratoTrb in three columns. There are no save or cancel buttons
// of its own: Atualiza enables the fields while the customer is being edited.
QWidget* ContratosCliFor::montaProposta()
{
    auto* w = new QWidget(m_janela);
    w->setObjectName(QStringLiteral("tsProposta"));
    auto* h = new QHBoxLayout(w);
    DataSet* c = dmCLF->cdsContratoTrb;
    auto* f1 = new QFormLayout;
    auto* f2 = new QFormLayout;
    auto* f3 = new QFormLayout;
    opcoes(w, f1, QStringLiteral("Situação:"), c, "SITUACAO",
           {QStringLiteral("Contrato Ativo"), QStringLiteral("Contrato Cancelado"), QStringLiteral("Em Negociação"),
            QStringLiteral("Negociação Não Aprovada")},
           {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("N")});
    edita(w, f1, QStringLiteral("Nº Contrato:"), c, "NUMEROCONTRATO");
    // ListaPlanos is a hook that may be unset. The plan box then gets a null list and stays bound
    // to its field without choices.
    escolha(w, f1, QStringLiteral("Plano:"), c, "CODPLANO", ListaPlanos ? ListaPlanos() : nullptr, QStringLiteral("CODPLANO"));
    edita(w, f1, QStringLiteral("Inclusão:"), c, "DTINCLUSAO");
    edita(w, f1, QStringLiteral("Início Negociação:"), c, "DTINICIO_NEG");
    edita(w, f1, QStringLiteral("Final Negociação:"), c, "DTFINAL_NEG");
    edita(w, f1, QStringLiteral("Valor Proposta:"), c, "VALORPROPOSTA");
    escolha(w, f1, QStringLiteral("Vendedor Negociação:"), c, "ID_VENDEDOR_NEG", m_funcionario, QStringLiteral("ID_FUNCIONARIO"));
    escolha(w, f1, QStringLiteral("Vendedor Espera:"), c, "ID_VENDEDOR_ESPERA", m_funcionario, QStringLiteral("ID_FUNCIONARIO"));
    escolha(w, f1, QStringLiteral("Vendedor:"), c, "ID_VENDEDOR", m_funcionario, QStringLiteral("ID_FUNCIONARIO"));
    escolha(w, f2, QStringLiteral("Supervisor:"), c, "ID_ENGENHEIRO", m_funcionario, QStringLiteral("ID_FUNCIONARIO"));
    escolha(w, f2, QStringLiteral("Técnico:"), c, "ID_TECNICO", m_funcionario, QStringLiteral("ID_FUNCIONARIO"));
    escolha(w, f2, QStringLiteral("Levantamento por:"), c, "ID_FUNC_LEVANTAMENTO", m_funcionario, QStringLiteral("ID_FUNCIONARIO"));
    edita(w, f2, QStringLiteral("Dt.Levantamento:"), c, "DTLEVANTAMENTO");
    escolha(w, f2, QStringLiteral("Implantação por:"), c, "ID_FUNC_IMPLANTACAO", m_funcionario, QStringLiteral("ID_FUNCIONARIO"));
    edita(w, f2, QStringLiteral("Dt.Implantação:"), c, "DTIMPLANTACAO");
    edita(w, f2, QStringLiteral("Início:"), c, "DTINICIO");
    edita(w, f2, QStringLiteral("Final:"), c, "DTFINAL");
    edita(w, f2, QStringLiteral("Reajuste:"), c, "DTREAJUSTE");
    DBEdit* cancelamento = edita(w, f2, QStringLiteral("Cancelamento:"), c, "DTCANCELAMENTO");
    opcoes(w, f3, QStringLiteral("Tipo de Valor:"), c, "TIPOVALOR",
           {QStringLiteral("Fixo"), QStringLiteral("por funcionário com valor mínimo"), QStringLiteral("por funcionário sem valor mínimo")},
           {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    edita(w, f3, QStringLiteral("Valor:"), c, "VALOR");
    edita(w, f3, QStringLiteral("Nº Funcionários:"), c, "NUMERO_FUNCIONARIOS");
    escolha(w, f3, QStringLiteral("Local de Cobrança:"), c, "CODBANCO", dmCLF->cdsBanco, QStringLiteral("CODBANCO"));
    edita(w, f3, QStringLiteral("Dia Vencto:"), c, "DIAVENCIMENTO");
    DBEdit* parcela1 = edita(w, f3, QStringLiteral("1ª Parcela:"), c, "DTPARCELA1");
    edita(w, f3, QStringLiteral("Contato:"), c, "CONTATO");
    edita(w, f3, QStringLiteral("Observação:"), c, "OBSERVACAO");
    edita(w, f3, QStringLiteral("Grau de Risco:"), c, "GRAURISCO");
    edita(w, f3, QStringLiteral("CNAE:"), c, "CNAE");
    // These three boxes store "S" and "N", unlike the boxes of the other pages, which store "1"
    // and "0".
    marca(w, f3, QStringLiteral("Emitir Nota Fiscal"), c, "NF", QStringLiteral("S"), QStringLiteral("N"));
    marca(w, f3, QStringLiteral("Reter ISS"), c, "RETERISS", QStringLiteral("S"), QStringLiteral("N"));
    marca(w, f3, QStringLiteral("Reter IR/PIS/COFINS/CSLL"), c, "RETER_IR_PIS_CONFINS_CSLL", QStringLiteral("S"), QStringLiteral("N"));
    auto* bl = new QHBoxLayout;
    btnContratoTrb = botao(w, bl, "btnContratoTrb", QStringLiteral("Con&trato"), QStringLiteral("Imprimir Contrato ou Proposta"));
    bl->addStretch();
    f3->addRow(bl);
    h->addLayout(f1);
    h->addLayout(f2);
    h->addLayout(f3);
    // Esc clears the first instalment's date (and is kept from the window), Backspace the cancellation's.
    parcela1->setProperty("limpaCom", int(Qt::Key_Escape));
    // A "limpaCom" property replaces the usual keys instead of adding to them: in this editor
    // Backspace clears the date and Space does not.
    cancelamento->setProperty("limpaCom", int(Qt::Key_Backspace));
    for (DBEdit* d : {parcela1, cancelamento}) d->installEventFilter(this);
    nomeiaPagina(w, QStringLiteral("Trb"));
    connect(btnContratoTrb, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { MostraImpressao(true); }); });
    return w;
}

// Builds the panel hidden and without a place in a layout. Choosing a template and pressing print
// leads to ImprimeContrato; cancelling only hides the panel.
QWidget* ContratosCliFor::montaImpressao(QWidget* pai)
{
    auto* box = new QGroupBox(QStringLiteral("Imprimir Contrato"), pai);
    box->setObjectName(QStringLiteral("pnlImprimeContrato"));
    auto* l = new QHBoxLayout(box);
    cbCarta = new QComboBox(box);
    cbCarta->setObjectName(QStringLiteral("cbCarta"));
    cbCarta->setMinimumWidth(220);
    // The filter makes Delete go back to the blank first entry, meaning no template chosen.
    cbCarta->installEventFilter(this);
    auto* rotulo = new QLabel(QStringLiteral("Modelo:"), box);
    rotulo->setBuddy(cbCarta);
    l->addWidget(rotulo);
    l->addWidget(cbCarta);
    auto* imprimir = new QPushButton(QStringLiteral("&Imprimir"), box);
    imprimir->setObjectName(QStringLiteral("btnImprimeContrato"));
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), box);
    cancelar->setObjectName(QStringLiteral("btnCancelaImpressao"));
    l->addWidget(imprimir);
    l->addWidget(cancelar);
    box->hide();
    connect(imprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { ImprimeContrato(); }); });
    connect(cancelar, &QPushButton::clicked, this, [this] { FechaImpressao(); });
    return box;
}

// --- state ----------------------------------------------------------------------------------------

void ContratosCliFor::MostraPaginas(const QString& ramo, bool cliente, bool telaRamo)
{
    // The business text is searched for words, so one customer can have both pages shown. The
    // comparison is case-sensitive and expects capitals without accents. The medicine flag does
    // not depend on telaRamo, unlike the other two.
    m_software = cliente && telaRamo && ramo.contains(QLatin1String("SOFTWARE"));
    m_assistencia = cliente && telaRamo && ramo.contains(QLatin1String("ASSISTENCIA TECNICA"));
    m_medicina = cliente && ramo.contains(QLatin1String("MEDICINA DO TRABALHO"));
    pnlSoftware->setVisible(m_software);
    pnlAssistencia->setVisible(m_assistencia);
}

// The proposal is not counted here, since it is edited together with the customer and has no edit
// state of its own.
bool ContratosCliFor::EditandoContrato() const { return m_editandoSoftware || m_editandoAss; }

// Applies the two edit flags and the customer's edit mode to the controls. It changes no data, so
// it can be called again after any change of state.
void ContratosCliFor::Atualiza(bool editandoCliente)
{
    m_editandoCliente = editandoCliente;
    const bool sw = m_editandoSoftware;
    // The grid is locked only when a software contract is being edited while the customer is not.
    dbgSoftware->setEnabled(editandoCliente || !sw);
    for (QPushButton* b : {btnIncluiSoftware, btnAlteraSoftware, btnExcluiSoftware}) b->setEnabled(editandoCliente && !sw);
    btnSalvaContrato->setEnabled(sw);
    btnCancelaContrato->setEnabled(sw);
    // Printing needs a customer row to take the id from, and waits until the contract being edited
    // is saved or cancelled.
    btnContrato->setEnabled(!sw && dmCLF->cdsCliFor->Active() && !dmCLF->cdsCliFor->IsEmpty());
    gbContrato->setEnabled(sw);
    gbObservacao->setEnabled(sw);

    const bool ass = m_editandoAss;
    // On this page the two sets of buttons take each other's place: include, alter and delete are
    // hidden during an edit, and save and cancel are shown.
    for (QPushButton* b : {btnIncluiContratoAss, btnAlteraContratoAss, btnExcluiContratoAss}) {
        b->setVisible(!ass);
        b->setEnabled(editandoCliente);
    }
    btnSalvaContratoAss->setVisible(ass);
    btnCancelaContratoAss->setVisible(ass);
    gbContratoAss->setEnabled(ass);
    dbgContratoAss->setEnabled(!ass);

    // Direct children are enough, because disabling a widget also disables what is inside it. The
    // print button is left out as it follows the opposite rule: it works only when the customer is
    // not being edited.
    for (QWidget* f : tsProposta->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (f != btnContratoTrb) f->setEnabled(editandoCliente);
    btnContratoTrb->setEnabled(!editandoCliente && dmCLF->cdsCliFor->Active() && !dmCLF->cdsCliFor->IsEmpty());
}

// The contracts shown are those of the current software.
void ContratosCliFor::filtraContratos()
{
    DataSet* c = dmCLF->cdsCliForContrato;
    DataSet* s = dmCLF->cdsCliForSoftware;
    // While a contract is being edited the filter is left alone: changing it and going to the
    // first row would leave the row in edit. Code that ends an edit must therefore call this after
    // Post or Cancel.
    if (!c->Active() || c->emEdicao() || !m_software) return;
    const Campo* cod = s->Active() && !s->IsEmpty() ? &s->FieldByName(QStringLiteral("CODSOFTWARE")) : nullptr;
    // With no software, or one whose code is not filled in yet, the filter asks for -1 and shows
    // no contract. With software 7 it becomes "CODSOFTWARE = 7".
    const int codigo = cod && !cod->IsNull() ? int(cod->AsInteger()) : -1;
    c->setFilter(QStringLiteral("CODSOFTWARE = %1").arg(codigo));
    c->setFiltered(true);
    c->First();
}

// --- software and its contract --------------------------------------------------------------------

void ContratosCliFor::IncluiSoftware()
{
    DataSet* s = dmCLF->cdsCliForSoftware;
    DataSet* c = dmCLF->cdsCliForContrato;
    // A new contract has no earlier "Lote Boleta?" to compare with, so SalvaContrato will not
    // spread its value to the customer's other software.
    m_loteLembrado.reset();
    if (!s->Active()) s->Open();
    if (!c->Active()) c->Open();
    s->Append();
    // The same idea is stored in two ways: the software row uses "S" and the contract row uses 1.
    campo(s, "ATIVO").SetValue(QStringLiteral("S"));
    c->Append();
    campo(c, "ATIVO").SetAsInteger(1);
    for (const char* n : {"CONTRATOASS", "AGRUPAR", "LOTEBOLETA"}) campo(c, n).SetAsInteger(0);
    m_editandoSoftware = true;
    emit estadoMudou();
}

void ContratosCliFor::AlteraSoftware()
{
    DataSet* s = dmCLF->cdsCliForSoftware;
    DataSet* c = dmCLF->cdsCliForContrato;
    if (!s->Active() || s->IsEmpty()) return;
    // The contracts are filtered by the current software, so empty here means that this software
    // has none, not that the customer has none.
    if (c->IsEmpty()) {
        // A software installed without a contract gets one now.
        c->Append();
        campo(c, "ATIVO").SetAsInteger(1);
        m_loteLembrado.reset();
    } else {
        // Remembered before the edit, so that SalvaContrato can tell whether the user changed it.
        m_loteLembrado = int(campo(c, "LOTEBOLETA").AsInteger());
        c->Edit();
    }
    s->Edit();
    m_editandoSoftware = true;
    emit estadoMudou();
}

// Posts the software first and the contract after it, then spreads a changed "Lote Boleta?" to the
// customer's other software and returns to the contract saved.
void ContratosCliFor::SalvaContrato()
{
    DataSet* s = dmCLF->cdsCliForSoftware;
    DataSet* c = dmCLF->cdsCliForContrato;
    if (!m_editandoSoftware) return;
    // Must come before the posts, or the value in the editor last typed in would be left out.
    confirmaDigitado(pnlSoftware);
    if (s->emEdicao()) s->Post();   // a software, date and licences are required: a refusal stops here
    if (c->emEdicao()) {
        // The contract takes its software code only now, because the user may have chosen or
        // changed the software during the edit.
        campo(c, "CODSOFTWARE").SetValue(campo(s, "CODSOFTWARE").Value());
        c->Post();
    }
    // Both values are read while the saved contract is still the current row; the loop below moves
    // away from it.
    const int lote = int(campo(c, "LOTEBOLETA").AsInteger());
    const int contrato = int(campo(c, "CODCONTRATO").AsInteger());
    if (m_loteLembrado && *m_loteLembrado != lote) {
        // Every software of the customer shares one "Lote Boleta?": the first contract of each.
        c->setFiltered(false);
        // Example: the value was 0 and is saved as 1. The loop goes over the unfiltered contracts,
        // and the first one met for each software is set to 1. Further contracts of the same
        // software keep their value.
        QSet<int> vistos;
        for (c->First(); !c->Eof(); c->Next()) {
            const int sw = int(campo(c, "CODSOFTWARE").AsInteger());
            if (vistos.contains(sw)) continue;
            vistos.insert(sw);
            // A row that already agrees is not edited, which normally includes the contract just
            // saved.
            if (campo(c, "LOTEBOLETA").AsInteger() == lote) continue;
            c->Edit();
            campo(c, "LOTEBOLETA").SetAsInteger(lote);
            c->Post();
        }
    }
    m_loteLembrado.reset();
    fimEdicaoSoftware();
    // fimEdicaoSoftware filters again and goes to the first row, so the contract just saved has to
    // be found once more.
    dmCLF->cdsCliForContrato->Locate(QStringLiteral("CODCONTRATO"), contrato);
}

// Both rows were put in edit together and are dropped together. The contract must be out of edit
// before fimEdicaoSoftware, or its filter would not be applied again.
void ContratosCliFor::CancelaContrato()
{
    DataSet* c = dmCLF->cdsCliForContrato;
    if (c->emEdicao()) c->Cancel();
    dmCLF->cdsCliForSoftware->Cancel();
    fimEdicaoSoftware();
}

// Common end of saving and cancelling. The filter returns here, after SalvaContrato may have
// switched it off, and the signal goes out last so that its receivers find the flag and the rows
// already settled.
void ContratosCliFor::fimEdicaoSoftware()
{
    m_editandoSoftware = false;
    filtraContratos();
    emit estadoMudou();
}

// A short code already used by another contract is only reported.
void ContratosCliFor::SiglaExit()
{
    DataSet* c = dmCLF->cdsCliForContrato;
    if (!c->emEdicao()) return;
    const QString sigla = dbeSigla->text().trimmed();   // what was typed, before the editor writes it
    if (sigla.isEmpty()) return;
    // A contract not numbered yet counts as 0. A NULL in the <> comparison would match no row, and
    // the repeated code would go unnoticed.
    const QVariant proprio = campo(c, "CODCONTRATO").IsNull() ? QVariant(0) : campo(c, "CODCONTRATO").Value();
    // The count covers the contracts of every customer, not only this one. The user is told and
    // may keep the code.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM SFT_CLIFORCONTRATO WHERE SIGLA = ? AND CODCONTRATO <> ?"),
                                 {sigla, proprio});
    if (q.next() && q.value(0).toInt() > 0) Dialogos::Mensagem(QStringLiteral("Existe Cliente com esta sigla, verifique"));
}

// --- technical-assistance contracts ---------------------------------------------------------------

void ContratosCliFor::IncluiContratoAss()
{
    DataSet* c = dmCLF->cdsContratoAss;
    if (!c->Active()) c->Open();
    edtClienteBoleta->clear();
    // The customer's first contract lends its billing data to the new one.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 * FROM ASS_CLIFORCONTRATO WHERE ID_CLIFOR = ? ORDER BY CODCONTRATO"),
                                 {campo(dmCLF->cdsCliFor, "ID_CLIFOR").Value()});
    // The first contract is read from the database table, not from the dataset on screen, so the
    // current row does not matter. Without one, the defaults below apply.
    const bool temPrimeiro = q.next();
    c->Append();
    // These fields always get a value: the first contract's, or 1 when there is none or its field
    // is NULL.
    for (const char* n : {"AGRUPAR", "ATIVO", "TIPOVENCIMENTO"})
        campo(c, n).SetValue(temPrimeiro && !q.value(QLatin1String(n)).isNull() ? q.value(QLatin1String(n)) : QVariant(1));
    campo(c, "RESPONSAVEL").SetValue(temPrimeiro ? q.value(QStringLiteral("RESPONSAVEL")) : QVariant());
    // Copied only when they read as a number above 0. NULL, 0 or text that is not a number leaves
    // the new contract's field as it was.
    if (temPrimeiro)
        for (const char* n : {"CODBANCO", "CODTIPODOCUMENTO", "NUMEROCONTRATO", "DIAVENCIMENTO", "ID_CLIFOR_BOLETA", "CODINDICE"})
            if (q.value(QLatin1String(n)).toLongLong() > 0) campo(c, n).SetValue(q.value(QLatin1String(n)));
    // The billing customer may just have been copied as an id, and the unbound edit needs its
    // name.
    mostraClienteBoleta();
    m_editandoAss = true;
    emit estadoMudou();
    // The focus comes after the signal because a widget in a disabled panel cannot take it;
    // Atualiza enables gbContratoAss only when the flag is set.
    dblClassificacao1->setFocus();
}

// Does nothing without a contract to edit. Flag, signal and focus follow the same order as in
// IncluiContratoAss.
void ContratosCliFor::AlteraContratoAss()
{
    DataSet* c = dmCLF->cdsContratoAss;
    if (!c->Active() || c->IsEmpty()) return;
    c->Edit();
    m_editandoAss = true;
    emit estadoMudou();
    dblClassificacao1->setFocus();
}

// Checks the contract, posts it and then has the window write the whole customer. A failed check
// returns with the contract still in edit, so the user can correct it.
void ContratosCliFor::SalvaContratoAss()
{
    DataSet* c = dmCLF->cdsContratoAss;
    if (!m_editandoAss) return;
    confirmaDigitado(gbContratoAss);
    // The name in the unbound edit must become an id before the row is posted.
    if (!ClienteBoletaExit()) return;
    const int tipo = int(campo(c, "TIPOVENCIMENTO").AsInteger());
    // Half-yearly (2) and yearly (3) terms need the date of the last instalment sent. Monthly (1)
    // and temporary (4) contracts pass without it.
    if ((tipo == 2 || tipo == 3) && campo(c, "DTULTIMAPARCELA").IsNull()) {
        Dialogos::Mensagem(QStringLiteral("Para vencimentos \"Semestral e Anual\", informe a data\rda última boleta enviada para este cliente!"));
        dbeUltimaParcela->setFocus();
        return;
    }
    if (c->emEdicao()) c->Post();
    // The code is read before the customer is saved, because that may move the dataset, and it is
    // used afterwards to return to this contract.
    const QVariant codigo = campo(c, "CODCONTRATO").Value();
    // Cleared before the callback, so that EditandoContrato no longer reports this contract while
    // the customer is being written. It is set again below if the save is refused.
    m_editandoAss = false;
    if (!m_gravaCliente()) {
        // Not written: the contract stays on screen to be corrected or cancelled.
        if (c->Locate(QStringLiteral("CODCONTRATO"), codigo)) c->Edit();
        m_editandoAss = true;
        emit estadoMudou();
        return;
    }
    c->Locate(QStringLiteral("CODCONTRATO"), codigo);
    emit estadoMudou();
}

// Cancel restores the bound editors through the dataset, but the billing customer's name is not
// bound and has to be shown again.
void ContratosCliFor::CancelaContratoAss()
{
    dmCLF->cdsContratoAss->Cancel();
    m_editandoAss = false;
    mostraClienteBoleta();
    emit estadoMudou();
}

void ContratosCliFor::ExcluiContratoAss()
{
    DataSet* c = dmCLF->cdsContratoAss;
    if (!c->Active() || c->IsEmpty()) return;
    // A deletion that is refused or given up changes nothing; otherwise the customer is written at
    // once, so the deletion does not wait for a later save.
    if (!ExcluiRegistro(*c)) return;
    m_gravaCliente();
    emit estadoMudou();
}

// Shows the name behind ID_CLIFOR_BOLETA, blank when there is no contract, no id or no such
// customer. Called whenever the current assistance contract changes.
void ContratosCliFor::mostraClienteBoleta()
{
    DataSet* c = dmCLF->cdsContratoAss;
    if (!c->Active() || c->IsEmpty() || campo(c, "ID_CLIFOR_BOLETA").IsNull()) {
        edtClienteBoleta->clear();
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {campo(c, "ID_CLIFOR_BOLETA").Value()});
    edtClienteBoleta->setText(q.next() ? q.value(0).toString().trimmed() : QString());
}

// Returns true when there is nothing to do or the name was resolved, and false when the user must
// stay in the edit. Text the user did not touch is accepted without a search, and erased text
// clears the id.
bool ContratosCliFor::ClienteBoletaExit()
{
    DataSet* c = dmCLF->cdsContratoAss;
    if (!c->emEdicao() || !edtClienteBoleta->isModified()) return true;
    if (edtClienteBoleta->text().trimmed().isEmpty()) {
        campo(c, "ID_CLIFOR_BOLETA").Clear();
        edtClienteBoleta->setModified(false);
        return true;
    }
    BuscaNomeCliFor(edtClienteBoleta);
    // BuscaNomeCliFor returns only the name; the id is in this tag, which is -1 when nobody was
    // found or the picker was cancelled.
    const int id = dmCLF->cdsAchaCliforNOME.Tag;
    if (id <= 0) return false;
    campo(c, "ID_CLIFOR_BOLETA").SetAsInteger(id);
    edtClienteBoleta->setModified(false);
    return true;
}

// --- contract print --------------------------------------------------------------------------------

void ContratosCliFor::MostraImpressao(bool medicina)
{
    // Remembered until ImprimeContrato, since the panel serves both print buttons and only the
    // medicine one leads to the question about the date.
    m_impressaoMedicina = medicina;
    DataSet* cartas = dmCLF->cdsCarta;
    // An open list is read again, so templates created or renamed in the meantime appear.
    if (cartas->Active()) cartas->Refresh();
    else cartas->Open();
    cbCarta->clear();
    // The blank first entry carries 0, which ImprimeContrato refuses, so a template must be chosen
    // on purpose.
    cbCarta->addItem(QString(), 0);
    for (cartas->First(); !cartas->Eof(); cartas->Next())
        cbCarta->addItem(campo(cartas, "NOME").AsString().trimmed(), campo(cartas, "CODCARTA").Value());
    // The size must be settled before the centring uses it: a panel 400 wide in a window 1000 wide
    // goes to x = 300.
    pnlImprimeContrato->adjustSize();
    pnlImprimeContrato->move((m_janela->width() - pnlImprimeContrato->width()) / 2, (m_janela->height() - pnlImprimeContrato->height()) / 2);
    pnlImprimeContrato->show();
    // Being outside the layouts, the panel could otherwise be covered by the pages.
    pnlImprimeContrato->raise();
    cbCarta->setFocus();
}

void ContratosCliFor::ImprimeContrato()
{
    const int carta = cbCarta->currentData().toInt();
    if (carta <= 0) {
        Dialogos::Mensagem(QStringLiteral("Escolha o Modelo!"));
        cbCarta->setFocus();
        return;
    }
    TextoCarta::Pedido pedido;
    pedido.tipo = QStringLiteral("TG");
    // Only a medicine template with CONTRATO in its name, in any case, asks about the date.
    // Answering no prints it with the date blank; the others keep the default of Pedido.
    if (m_impressaoMedicina && cbCarta->currentText().toUpper().contains(QLatin1String("CONTRATO")))
        pedido.dataEmBranco = !Dialogos::Confirma(QStringLiteral("Contrato com data?"));
    FechaImpressao();
    ImprimeCartaCliFor(m_janela, carta, int(campo(dmCLF->cdsCliFor, "ID_CLIFOR").AsInteger()), pedido);
}

void ContratosCliFor::FechaImpressao() { pnlImprimeContrato->hide(); }

// --- keys and focus -------------------------------------------------------------------------------

bool ContratosCliFor::eventFilter(QObject* alvo, QEvent* e)
{
    // Returning true keeps the key from the editor and from the window; false lets it go on as
    // usual.
    if (e->type() != QEvent::KeyPress) return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (alvo == cbCarta && k == Qt::Key_Delete) {
        cbCarta->setCurrentIndex(0);
        return true;
    }
    auto* d = qobject_cast<DBEdit*>(alvo);
    if (!d || !d->ligacao()) return false;
    const QVariant limpa = d->property("limpaCom");
    // An editor with "limpaCom" answers only to that key, the others to Space or Backspace. For
    // the first instalment's date that is Esc.
    const bool limpar = limpa.isValid() ? k == limpa.toInt() : (k == Qt::Key_Space || k == Qt::Key_Backspace);
    if (!limpar) return false;
    DataSet* ds = d->ligacao()->dataSet();
    // Outside edit mode the key is not taken, so Esc then still reaches the window.
    if (!ds || !ds->emEdicao()) return false;
    // The whole date is cleared at once; Backspace does not delete a single character in these
    // editors.
    ds->FieldByName(d->ligacao()->nomeCampo()).Clear();
    return true;
}

// Leaving the software page while its row is edited is refused.
void ContratosCliFor::focoMudou(QWidget* antes, QWidget* agora)
{
    // Acts only when the focus passes from inside the software page to outside it during an edit.
    // Moves within the page, and the application gaining or losing the focus, pass freely.
    if (!m_editandoSoftware || !antes || !agora || !pnlSoftware->isAncestorOf(antes) || pnlSoftware->isAncestorOf(agora)) return;
    if (!m_janela->isAncestorOf(agora)) return;   // a message box or another window
    Dialogos::Mensagem(QStringLiteral("Contrato ainda está em Edição!"));
    // Sending the focus back raises this signal again, but the new move ends inside the page and
    // returns at the first test, so the message is not repeated.
    dbgSoftware->setFocus();
}
