/*
 * Dialog that lists the electronic cargo manifests (MDF-e), edits one of them with its detail
 * lists, and sends, prints, attaches a file to or closes the one selected in the list. m_lista
 * feeds the list page, m_mdf holds the single header being edited, and each Detalhe has a data set
 * for its own rows. Header fields are written together by GravaMDFe, while detail rows are
 * inserted and deleted at once, so a new header has to be saved before rows can hang from it. List
 * actions take their manifest from idLista, detail rows from idCabecalho. Sending and recording
 * the answer are two steps joined by the status label and the answer memo: btnEnviarMDFeClick
 * fills them, btnRetornoClick reads them back.
 */
#include "fiscal/issuing/formEmissaoMDFE.h"

#include "fiscal/issuing/MDFe.h"
#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/data/ModeloGrade.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Componentes.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The button belongs to the owner widget and is only placed by the layout, so the caller need not
// delete it.
QPushButton* botao(QWidget* dono, QLayout* l, const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto, dono), nome);
    // Push buttons inside a QDialog are auto-default in Qt, so without this Enter in a field could
    // click one of them.
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

// Plain entry, not bound to a data set: its handler has to fill it and read it, unlike the DBEdit
// fields made by campo in paginaDetalhe.
QLineEdit* edicao(QWidget* dono, QFormLayout* f, const char* nome, const QString& rotulo)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    f->addRow(rotulo, e);
    return e;
}

// Text thrown by the list actions when idLista gives 0.
const char* const MsgSelecione = "Selecione um MDF-e gravado na lista.";

// The position in these lists is what gets stored, through MDFe::CodigoEscolha. Reordering them or
// inserting an item in the middle would change the meaning of rows already saved; this one serves
// both the tractor and the trailer.
const QStringList Carrocerias = {QStringLiteral("Não aplicável"), QStringLiteral("Aberta"), QStringLiteral("Fechada/Baú"),
                                 QStringLiteral("Granelera"), QStringLiteral("Porta-contêiner"), QStringLiteral("Sider")};
// The blank first item keeps position 0 for "not informed", so the named types start at position
// 1.
const QStringList TiposProprietario = {QString(), QStringLiteral("TAC Agregado"), QStringLiteral("TAC Idependente"), QStringLiteral("Outros")};
// CPF is position 0 and CNPJ position 1 here; the list of people authorised to download the XML
// uses its own list in the opposite order.
const QStringList CpfCnpj = {QStringLiteral("CPF"), QStringLiteral("CNPJ")};

} // namespace

// One detail list of the manifest: its grid, its entry (beside the grid, or in a panel opened by
// "&Incluir") and how a row is added and removed.
struct TformEmissaoMDFE::Detalhe {
    // Texto and Valor are both typed into a QLineEdit; a Valor is turned into a number by the
    // list's confere, not here. Escolha stores a code made from the item's position, while Estado
    // and Cidade store the data attached to the item.
    enum class Tipo { Texto, Escolha, Estado, Cidade, Valor };
    struct CampoEntrada {
        // Lets the field lists in paginaDetalhe be written as short brace lists: column and label
        // are enough for a text field.
        CampoEntrada(QString c, QString r, Tipo t = Tipo::Texto, QStringList i = {}, int p = -1)
            : coluna(std::move(c)), rotulo(std::move(r)), tipo(t), itens(std::move(i)), preset(p) {}
        QString coluna, rotulo;
        Tipo tipo = Tipo::Texto;
        QStringList itens;
        // Item selected at the start and again after each limpa; -1 leaves the combo with nothing
        // chosen. It is read only for Escolha.
        int preset = -1;
        QWidget* editor = nullptr;
    };
    // nome is the suffix of the object names of the list's widgets, chave the primary key column
    // used to delete, and contador the counter from which dmSYS->NovoCodigo draws the key of a new
    // row.
    QString nome, tabela, chave, contador;
    QList<CampoEntrada> campos;
    QList<QPair<QString, QString>> grade;   // column and title of the grid
    QString sqlGrade;                       // statement of the grid (empty: the table's columns)
    // True puts the entry in a frame below the grid, hidden until "&Incluir" is clicked; false
    // keeps it always visible beside the grid.
    bool painel = false;
    // Whether a deletion asks for confirmation first.
    bool pergunta = true;
    // Read once, when detalhe builds the buttons, and ignored by lists with a panel, whose
    // captions are fixed.
    QString rotuloIncluir = QStringLiteral("Adicionar"), rotuloExcluir = QStringLiteral("Deletar");
    // A refusal message for the values about to be added (empty = accepted); may change them.
    std::function<QString(QVariantMap&)> confere;
    bool limpaSempre = false;               // the entry is emptied even when refused

    // Filled by detalhe. The data set is a child of the form and the widgets are children of the
    // list's group box, so Detalhe only points at them and must not delete them.
    DataSet* ds = nullptr;
    DBGrid* dbg = nullptr;
    QFrame* frame = nullptr;
    QPushButton *incluir = nullptr, *excluir = nullptr, *salvar = nullptr, *cancelar = nullptr;

    // Collects the entry as a map from column to value, trimmed, so a field holding only spaces
    // counts as empty. The map is a copy: confere may change it without touching the widgets.
    QVariantMap valores() const
    {
        QVariantMap v;
        for (const CampoEntrada& c : campos) {
            if (auto* e = qobject_cast<QLineEdit*>(c.editor)) v[c.coluna] = e->text().trimmed();
            if (auto* cb = qobject_cast<QComboBox*>(c.editor)) {
                // A state or city with nothing picked gives an invalid QVariant, which the insert
                // turns into NULL.
                if (c.tipo == Tipo::Escolha) v[c.coluna] = MDFe::CodigoEscolha(cb->currentIndex());
                else v[c.coluna] = cb->currentData();
            }
        }
        return v;
    }
    // Empties the text fields and puts each Escolha back to its preset. State and city combos are
    // left as picked, so several rows for the same place can be entered one after another.
    void limpa()
    {
        for (CampoEntrada& c : campos) {
            if (auto* e = qobject_cast<QLineEdit*>(c.editor)) e->clear();
            if (auto* cb = qobject_cast<QComboBox*>(c.editor); cb && c.tipo == Tipo::Escolha) cb->setCurrentIndex(c.preset);
        }
    }
    // Loads the rows of one manifest. The id 0 is used for "no manifest" and is how a new header
    // starts with empty lists.
    void reabre(int idMdf)
    {
        // The data set is closed before the parameter changes, and titles and columns are set
        // again after Open, since the fields are looked up in the opened result.
        ds->Close();
        ds->setParametro(QStringLiteral("pID_MDF_DADOS"), idMdf);
        ds->Open();
        QStringList colunas;
        for (const auto& [coluna, titulo] : grade) {
            colunas << coluna;
            // A grid column that the statement does not return is skipped here instead of failing.
            if (::Campo* c = ds->FindField(coluna)) c->setDisplayLabel(titulo);
        }
        dbg->modelo()->defineColunas(colunas);
        // Columns with CHAVE in their name hold long access keys and get a wider column, for
        // instance NFE_CHAVE and CHAVE_NF_E.
        for (const QString& c : colunas)
            if (c.contains(QLatin1String("CHAVE"))) dbg->defineLargura(c, 320);
    }
};

// The order matters: both data sets must exist before the pages are built, because paginaConsulta
// hands m_lista to its grid and paginaDetalhe binds its fields to m_mdf. The connections come
// after the pages, which create most of the buttons used there.
TformEmissaoMDFE::TformEmissaoMDFE(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEmissaoMDFE"));
    setWindowTitle(QStringLiteral("Emissor de MDF-e"));
    resize(1209, 709);
    m_lista = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT * FROM MDF_DADOS ORDER BY DADOS_DTEMISSAO DESC, ID_MDF_DADOS DESC"), this);
    m_mdf = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT * FROM MDF_DADOS WHERE ID_MDF_DADOS = :pID_MDF_DADOS"), this);
    // Starts the header on id 0; AbreManifesto and btnNovoClick set the parameter again before
    // they open it.
    m_mdf->setParametro(QStringLiteral("pID_MDF_DADOS"), 0);
    auto* raiz = new QVBoxLayout(this);
    pgPrincipal = Nomeado(new QTabWidget(this), "pgPrincipal");
    pgPrincipal->addTab(paginaConsulta(), QStringLiteral("CONSULTA MDF-e"));
    pgPrincipal->addTab(paginaDetalhe(), QStringLiteral("DETALHAMENTO MDF-e"));
    raiz->addWidget(pgPrincipal, 1);
    auto* baixo = new QHBoxLayout;
    btnSalvar = botao(this, baixo, "btnSalvar", QStringLiteral("&Salvar MDFe"));
    btnSalvar->setToolTip(QStringLiteral("Salvar o MDF-e e sair"));
    btnEnviarMDFe = botao(this, baixo, "btnEnviarMDFe", QStringLiteral("Enviar MDF-e"));
    baixo->addStretch(1);
    auto* fechar = botao(this, baixo, "btnFechar", QStringLiteral("&Fechar"));
    raiz->addLayout(baixo);

    // The handlers run inside ExecutaAcao because some throw, for instance with MsgSelecione, and
    // Qt does not support exceptions leaving a slot. A new handler should be connected the same
    // way.
    connect(btnNovo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnNovoClick(); }); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvarClick(); }); });
    // Saves and stays on the page. Outside edit or insert state the click does nothing, as
    // GravaMDFe writes into the fields and needs the record open for editing.
    connect(btnSalvarContinuar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (m_mdf->emEdicao()) GravaMDFe();
        });
    });
    connect(btnEnviarMDFe, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnEnviarMDFeClick(); }); });
    connect(btnRetorno, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnRetornoClick(); }); });
    connect(btnAnexarXML, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAnexarXMLClick(); }); });
    connect(btnCancelarAnexarXML, &QPushButton::clicked, gbAnexar, &QWidget::hide);
    connect(btnEnviarEncerramento, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnEnviarEncerramentoClick(); }); });
    connect(btnCancelarEncerramento, &QPushButton::clicked, gbEncerramento, &QWidget::hide);
    connect(dbgConsulta, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { AbreManifesto(); }); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the grid made by paginaConsulta, as it also defines the columns.
    reabreLista();
    pgPrincipal->setCurrentIndex(0);
}

// Defined here and not in the header because the unique_ptrs in m_detalhes need the complete type
// Detalhe to delete it.
TformEmissaoMDFE::~TformEmissaoMDFE() = default;

// Builds the list page: the grid with its context menu, three boxes that stay hidden until an
// action needs them, and the button for a new manifest. It creates the widgets only; the buttons
// are connected in the constructor.
QWidget* TformEmissaoMDFE::paginaConsulta()
{
    auto* p = new QWidget(this);
    auto* l = new QVBoxLayout(p);
    dbgConsulta = Nomeado(new DBGrid(p), "dbgConsulta");
    dbgConsulta->setDataSet(m_lista);
    // The list is only for choosing; changes to a manifest go through m_mdf on the other page.
    dbgConsulta->modelo()->setSomenteLeitura(true);
    // Without this policy Qt does not emit customContextMenuRequested, and the menu connected
    // below would not appear.
    dbgConsulta->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(dbgConsulta, 1);
    menuLista = new QMenu(dbgConsulta);
    // Object name, caption and handler of each menu entry; adding a line here is enough to add an
    // action.
    const std::tuple<const char*, const char*, std::function<void()>> acoes[] = {
        {"A1", "Anexar", [this] { A1Click(); }}, {"I1", "Imprimir", [this] { I1Click(); }}, {"E1", "Encerramento", [this] { E1Click(); }}};
    for (const auto& [nome, texto, f] : acoes) {
        QAction* a = menuLista->addAction(QString::fromUtf8(texto));
        a->setObjectName(QLatin1String(nome));
        // The function is captured by copy because the array is local and gone by the time the
        // entry is clicked.
        connect(a, &QAction::triggered, this, [f] { ExecutaAcao(f); });
    }
    // popup returns at once, unlike exec; the chosen entry arrives later through its triggered
    // signal.
    connect(dbgConsulta, &QWidget::customContextMenuRequested, this, [this](const QPoint& pt) { menuLista->popup(dbgConsulta->mapToGlobal(pt)); });

    auto* caixas = new QHBoxLayout;
    gbRetorno = Nomeado(new QGroupBox(QStringLiteral(" Retorno SEFAZ "), p), "gbRetorno");
    auto* rl = new QVBoxLayout(gbRetorno);
    lblStatus = Nomeado(new QLabel(gbRetorno), "lblStatus");
    memoRetorno = Nomeado(new QPlainTextEdit(gbRetorno), "memoRetorno");
    memoRetorno->setReadOnly(true);
    rl->addWidget(lblStatus);
    rl->addWidget(memoRetorno);
    auto* rb = new QHBoxLayout;
    btnRetorno = botao(gbRetorno, rb, "btnRetorno", QStringLiteral("Ok"));
    rl->addLayout(rb);
    caixas->addWidget(gbRetorno, 2);

    gbAnexar = Nomeado(new QGroupBox(QStringLiteral(" Anexar XML ao MDFe"), p), "gbAnexar");
    auto* af = new QFormLayout(gbAnexar);
    edtChaveAnexo = edicao(gbAnexar, af, "edtChaveAnexo", QStringLiteral("Chave da MDF-e"));
    edtCaminhoAnexo = edicao(gbAnexar, af, "edtCaminhoAnexo", QStringLiteral("Caminho do XML"));
    auto* ab = new QHBoxLayout;
    btnAnexarXML = botao(gbAnexar, ab, "btnAnexarXML", QStringLiteral("Anexar XML"));
    btnCancelarAnexarXML = botao(gbAnexar, ab, "btnCancelarAnexarXML", QStringLiteral("Cancelar"));
    af->addRow(ab);
    caixas->addWidget(gbAnexar, 1);

    gbEncerramento = Nomeado(new QGroupBox(QStringLiteral(" Encerramento "), p), "gbEncerramento");
    auto* ef = new QFormLayout(gbEncerramento);
    edtDataEvento = edicao(gbEncerramento, ef, "edtDataEvento", QStringLiteral("Data do evento"));
    edtChaveEncerramento = edicao(gbEncerramento, ef, "edtChaveEncerramento", QStringLiteral("Chave de acesso"));
    edtProtocoloEncerramento = edicao(gbEncerramento, ef, "edtProtocoloEncerramento", QStringLiteral("N. Protocolo"));
    edtCidadeEncerramento = edicao(gbEncerramento, ef, "edtCidadeEncerramento", QStringLiteral("Cód Cidade Cancelamento"));
    auto* eb = new QHBoxLayout;
    btnEnviarEncerramento = botao(gbEncerramento, eb, "btnEnviarEncerramento", QStringLiteral("Enviar encerramento"));
    btnCancelarEncerramento = botao(gbEncerramento, eb, "btnCancelarEncerramento", QStringLiteral("Cancelar"));
    ef->addRow(eb);
    caixas->addWidget(gbEncerramento, 1);
    l->addLayout(caixas);
    // The boxes start hidden and are shown by the action they belong to: sending or closing the
    // manifest, "Anexar" and "Encerramento".
    for (QWidget* w : {static_cast<QWidget*>(gbRetorno), static_cast<QWidget*>(gbAnexar), static_cast<QWidget*>(gbEncerramento)}) w->hide();

    auto* nb = new QHBoxLayout;
    btnNovo = botao(p, nb, "btnNovo", QStringLiteral("Novo MDF-e"));
    nb->addStretch(1);
    l->addLayout(nb);
    return p;
}

// Makes a header combo and records it with its column in m_escolhas. These combos are not bound to
// m_mdf: CarregaCombosMDFe sets them from the record and GravaMDFe writes them back, so a combo
// created without this method would be neither loaded nor saved. The stored code comes from the
// item's position, so new items belong at the end.
QComboBox* TformEmissaoMDFE::escolha(QWidget* dono, const char* nome, const QString& coluna, const QStringList& itens, int preset)
{
    auto* cb = Nomeado(new QComboBox(dono), nome);
    cb->addItems(itens);
    cb->setCurrentIndex(preset);
    m_escolhas << Escolha{cb, coluna};
    return cb;
}

// Builds the group box, grid, entry and buttons of one detail list and wires adding and deleting.
// The form takes ownership through m_detalhes; the returned pointer lets the caller set confere
// and limpaSempre afterwards, which works because they are read at the moment of the click.
TformEmissaoMDFE::Detalhe* TformEmissaoMDFE::detalhe(QWidget* dono, const QString& titulo, std::unique_ptr<Detalhe> d)
{
    // The raw pointer stays valid after the move at the end: only the unique_ptr changes place,
    // not the object, so the lambdas may capture it.
    Detalhe* x = d.get();
    auto* gb = new QGroupBox(titulo, dono);
    gb->setObjectName(QStringLiteral("gb") + x->nome);
    auto* l = new QVBoxLayout(gb);
    QStringList colunas = {x->chave};
    for (const auto& c : x->campos) colunas << c.coluna;
    // A statement in sqlGrade replaces the default one. It must keep the parameter :pID_MDF_DADOS,
    // set by reabre, and return the key column, from which the deletion reads the row to remove.
    x->ds = new DataSet(dmSYS->SQLConn,
                        x->sqlGrade.isEmpty() ? QStringLiteral("SELECT * FROM %1 WHERE ID_MDF_DADOS = :pID_MDF_DADOS ORDER BY %2").arg(x->tabela, x->chave)
                                              : x->sqlGrade,
                        this);
    x->ds->setObjectName(QStringLiteral("cds") + x->nome);
    // The data set is not opened here; reabre does that, so the deletion checks that it is active.
    x->ds->setParametro(QStringLiteral("pID_MDF_DADOS"), 0);
    x->dbg = new DBGrid(gb);
    x->dbg->setObjectName(QStringLiteral("dbg") + x->nome);
    x->dbg->setDataSet(x->ds);
    // Rows are added through the entry and removed with the button, never edited in the grid.
    x->dbg->modelo()->setSomenteLeitura(true);
    // Parent of the editors: the group box itself, or the frame when the list has a panel, so that
    // hiding the frame hides them too.
    QWidget* entrada = gb;
    auto* form = new QFormLayout;
    if (x->painel) {
        x->frame = new QFrame(gb);
        x->frame->setObjectName(QStringLiteral("pnl") + x->nome);
        x->frame->setFrameShape(QFrame::StyledPanel);
        x->frame->setLayout(form);
        entrada = x->frame;
    }
    for (auto& c : x->campos) {
        // Object names join prefix, list name and column: the driver's name is edtCondutorNOME and
        // the loading state cbCarregamentoSIGLA_ESTADO. The QByteArray is kept in a variable so
        // that the pointer passed on stays valid during the call.
        const QByteArray nomeEditor = ((c.tipo == Detalhe::Tipo::Texto || c.tipo == Detalhe::Tipo::Valor ? "edt" : "cb") + x->nome + c.coluna).toLatin1();
        if (c.tipo == Detalhe::Tipo::Texto || c.tipo == Detalhe::Tipo::Valor) {
            c.editor = Nomeado(new QLineEdit(entrada), nomeEditor.constData());
        } else {
            auto* cb = Nomeado(new QComboBox(entrada), nomeEditor.constData());
            if (c.tipo == Detalhe::Tipo::Escolha) {
                // Only an Escolha has its items here; states are loaded below, and cities when a
                // state is picked.
                cb->addItems(c.itens);
                cb->setCurrentIndex(c.preset);
            }
            c.editor = cb;
        }
        form->addRow(c.rotulo, c.editor);
    }
    // A city list follows the state picked beside it.
    QComboBox* estado = nullptr;
    // One pair per list is supported: with two fields of the same type only the last would be
    // linked.
    QComboBox* cidade = nullptr;
    for (auto& c : x->campos) {
        if (c.tipo == Detalhe::Tipo::Estado) {
            estado = static_cast<QComboBox*>(c.editor);
            // The state code serves both as text and as item data, trimmed so that trailing blanks
            // of the column do not get into the stored value.
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SIGLA, NOME FROM CLF_ESTADO ORDER BY SIGLA"));
            while (q.next()) estado->addItem(q.value(0).toString().trimmed(), q.value(0).toString().trimmed());
            // Adding the first item to an empty combo selects it, so the choice is taken back.
            // This comes before the connection below and so triggers no city query.
            estado->setCurrentIndex(-1);
        }
        if (c.tipo == Detalhe::Tipo::Cidade) cidade = static_cast<QComboBox*>(c.editor);
    }
    // The route list has a state but no city and gets no link.
    if (estado && cidade)
        connect(estado, &QComboBox::currentIndexChanged, this, [estado, cidade] {
            // Removes the cities of the previous state first; otherwise a city of another state
            // could stay selected and be stored with the new one.
            cidade->clear();
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCIDADE, NOME FROM CLF_CIDADE WHERE SIGLAESTADO = ? ORDER BY NOME"),
                                         {estado->currentData().toString()});
            while (q.next()) cidade->addItem(q.value(1).toString(), q.value(0).toInt());
            // The first city added was selected automatically; clearing it makes the user choose
            // one, and an untouched combo is stored as NULL.
            cidade->setCurrentIndex(-1);
        });
    auto* botoes = new QHBoxLayout;
    // A list with a panel opens its entry with this button and stores with "&Salvar"; the others
    // store directly with it.
    x->incluir = botao(gb, botoes, ("btnIncluir" + x->nome).toLatin1().constData(), x->painel ? QStringLiteral("&Incluir") : x->rotuloIncluir);
    x->excluir = botao(gb, botoes, ("btnExcluir" + x->nome).toLatin1().constData(), x->painel ? QStringLiteral("E&xcluir") : x->rotuloExcluir);
    botoes->addStretch(1);
    if (x->painel) {
        auto* pb = new QHBoxLayout;
        x->salvar = botao(x->frame, pb, ("btnSalvar" + x->nome).toLatin1().constData(), QStringLiteral("&Salvar"));
        x->cancelar = botao(x->frame, pb, ("btnCancelar" + x->nome).toLatin1().constData(), QStringLiteral("&Cancelar"));
        form->addRow(pb);
        // Hidden until "&Incluir" shows it; "&Cancelar" and a successful save hide it again.
        x->frame->hide();
        l->addWidget(x->dbg, 1);
        l->addLayout(botoes);
        l->addWidget(x->frame);
    } else {
        auto* lado = new QHBoxLayout;
        lado->addLayout(form);
        lado->addWidget(x->dbg, 1);
        l->addLayout(lado);
        l->addLayout(botoes);
    }
    // Adding: only to a saved manifest; the row's key from its counter, stored at once.
    auto adiciona = [this, x] {
        // The id is that of the header being edited, not of the row selected in the list.
        const int id = idCabecalho();
        QVariantMap v = x->valores();
        // The check comes before anything is stored, and a key is drawn from the counter only for
        // a row that was accepted.
        if (x->confere) {
            const QString recusa = x->confere(v);
            if (!recusa.isEmpty()) {
                // By default a refused entry keeps what was typed so that it can be corrected.
                if (x->limpaSempre) x->limpa();
                Dialogos::MostraAviso(recusa);
                return false;
            }
        }
        // With no id, as in a new header that has not been saved, nothing is inserted; the entry
        // is still emptied and the call counts as done.
        if (id > 0) {
            // Names, marks and values grow in step, one of each per column, so their positions
            // match. QVariantMap iterates in key order, so a driver gives INSERT INTO
            // MDF_CONDUTORES (ID_CONDUTOR,ID_MDF_DADOS,CPF_CONDUTOR,NOME) VALUES (?,?,?,?).
            QStringList colunas = {x->chave, QStringLiteral("ID_MDF_DADOS")}, marcas = {QStringLiteral("?"), QStringLiteral("?")};
            QVariantList valores = {dmSYS->NovoCodigo(x->contador), id};
            for (auto it = v.cbegin(); it != v.cend(); ++it) {
                colunas << it.key();
                marcas << QStringLiteral("?");
                // An empty text is stored as NULL instead of an empty string, which a numeric or
                // date column could not take. Values of type int, such as a city code, are passed
                // on unchanged.
                valores << (it.value().toString().isEmpty() && it.value().metaType().id() != QMetaType::Int ? QVariant() : it.value());
            }
            // Table and column names are put into the text because they cannot be bound; they come
            // from the lists in paginaDetalhe, while what the user typed goes only through the
            // marks.
            dmSYS->Executa(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(x->tabela, colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                           valores);
            // Reads the list again so that the grid shows the new row, including columns that come
            // from a join, such as the city name.
            x->reabre(id);
        }
        x->limpa();
        // The result tells the panel whether it may close; after a refusal it is false and the
        // panel stays open.
        return true;
    };
    if (x->painel) {
        // Starts each new row from an emptied entry, with the combos at their presets.
        connect(x->incluir, &QPushButton::clicked, this, [x] { x->frame->show(); x->limpa(); });
        connect(x->salvar, &QPushButton::clicked, this, [x, adiciona] {
            ExecutaAcao([x, adiciona] {
                if (adiciona()) x->frame->hide();
            });
        });
        connect(x->cancelar, &QPushButton::clicked, this, [x] { x->limpa(); x->frame->hide(); });
    } else {
        connect(x->incluir, &QPushButton::clicked, this, [adiciona] { ExecutaAcao([adiciona] { adiciona(); }); });
    }
    connect(x->excluir, &QPushButton::clicked, this, [this, x] {
        ExecutaAcao([this, x] {
            // A list that was never loaded or has no rows leaves nothing to delete.
            if (!x->ds->Active() || x->ds->IsEmpty()) return;
            if (x->pergunta && !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
            // Deletes the current row of the grid by its own key, straight in the table, without
            // waiting for the header to be saved.
            dmSYS->Executa(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(x->tabela, x->chave), {x->ds->FieldByName(x->chave).AsInteger()});
            x->reabre(idCabecalho());
        });
    });
    // The container moves only pointers when it grows, so x and the captures made above remain
    // valid.
    m_detalhes.push_back(std::move(d));
    return x;
}

// Builds the editing page tab by tab. Header fields are bound to m_mdf by campo, header combos are
// recorded by escolha, and each detail list is described by novo and built by detalhe. To add a
// header field, its column must exist in MDF_DADOS, since m_mdf selects directly from that table.
QWidget* TformEmissaoMDFE::paginaDetalhe()
{
    using T = Detalhe::Tipo;
    // Describes a detail list without creating widgets. The last two arguments are painel and
    // pergunta, in that order; sqlGrade has to be set on the result before it is passed to
    // detalhe, which creates the data set from it.
    auto novo = [](const char* nome, const char* tabela, const char* chave, const char* contador, QList<Detalhe::CampoEntrada> campos,
                   QList<QPair<QString, QString>> grade, bool painel, bool pergunta) {
        auto d = std::make_unique<Detalhe>();
        d->nome = QLatin1String(nome);
        d->tabela = QLatin1String(tabela);
        d->chave = QLatin1String(chave);
        d->contador = QLatin1String(contador);
        d->campos = std::move(campos);
        d->grade = std::move(grade);
        d->painel = painel;
        d->pergunta = pergunta;
        return d;
    };
    auto* p = new QWidget(this);
    auto* l = new QVBoxLayout(p);
    auto* gb = new QGroupBox(QStringLiteral(" Manifesto Eletrônico de Documentos Fiscais "), p);
    auto* gl = new QVBoxLayout(gb);
    pgDetalhe = Nomeado(new QTabWidget(gb), "pgDetalhe");
    gl->addWidget(pgDetalhe);
    auto* sb = new QHBoxLayout;
    btnSalvarContinuar = botao(gb, sb, "btnSalvarContinuar", QStringLiteral("&Salvar e continuar"));
    btnSalvarContinuar->setToolTip(QStringLiteral("Salvar o MDF-e e continuar"));
    sb->addStretch(1);
    gl->addLayout(sb);
    l->addWidget(gb);

    // Binds an edit to a header column and names it "dbe" plus the column; btnNovoClick finds the
    // number field by that name, dbeDADOS_NUMERO.
    auto campo = [this](QWidget* dono, QFormLayout* f, const char* coluna, const QString& rotulo) {
        auto* e = Nomeado(new DBEdit(dono), (QByteArray("dbe") + coluna).constData());
        e->setCampo(m_mdf, QLatin1String(coluna));
        f->addRow(rotulo, e);
        return e;
    };
    // Dados
    auto* dados = new QWidget(pgDetalhe);
    auto* dl = new QHBoxLayout(dados);
    auto* df = new QFormLayout;
    campo(dados, df, "DADOS_NUMERO", QStringLiteral("* Número"));
    campo(dados, df, "DADOS_MODELO", QStringLiteral("* Modelo"));
    campo(dados, df, "DADOS_SERIE", QStringLiteral("* Série"));
    campo(dados, df, "DADOS_DTEMISSAO", QStringLiteral("* Dt.Emissão"));
    campo(dados, df, "DADOS_DTVIAGEM", QStringLiteral("Dt.Viagem"));
    // Starts at position 1, the emitter that does not provide transport services.
    df->addRow(QStringLiteral("* Tipo Emitente"), escolha(dados, "cbTipoEmitente", QStringLiteral("DADOS_TIPO_EMITENTE"),
                                                         {QStringLiteral("Prestador de serviço de transporte"),
                                                          QStringLiteral("Não prestador de serviço de transporte")},
                                                         1));
    // The blank item at position 0 stands for no type informed.
    df->addRow(QStringLiteral("Tipo do Transportador"),
               escolha(dados, "cbTipoTransportador", QStringLiteral("DADOS_TIPO_TRANSPORTADOR"),
                       {QString(), QStringLiteral("ETC"), QStringLiteral("TAC"), QStringLiteral("CTC")}, 0));
    df->addRow(QStringLiteral("* Modalidade"), escolha(dados, "cbModalidade", QStringLiteral("DADOS_MODALIDADE"),
                                                      {QStringLiteral("Rodoviário"), QStringLiteral("Aquaviário")}, 0));
    df->addRow(QStringLiteral("* Forma de Emissão"), escolha(dados, "cbFormaEmissao", QStringLiteral("DADOS_FORMA_EMISSAO"),
                                                            {QStringLiteral("Normal"), QStringLiteral("Contigência")}, 0));
    campo(dados, df, "DADOS_UF_DESCAREGAMENTO", QStringLiteral("* UF de descarregamento"));
    dl->addLayout(df);
    auto carregamento = novo("Carregamento", "MDF_DADOS_LOCAL_CARREGAMENTO", "ID_DADOS_LOCAL_CARREGAMENTO", "ID_DADOS_LOCAL_CARREGAMEN",
                 {{QStringLiteral("SIGLA_ESTADO"), QStringLiteral("* UF"), T::Estado}, {QStringLiteral("CODCIDADE"), QStringLiteral("* Município"), T::Cidade}},
                 {{QStringLiteral("SIGLA_ESTADO"), QStringLiteral("UF")}, {QStringLiteral("NOME"), QStringLiteral("Município")}}, false, false);
    // The grid shows the city name, which comes from CLF_CIDADE, so the default statement is not
    // enough. The LEFT JOIN keeps rows whose city is not found there; they appear without a name.
    carregamento->sqlGrade = QStringLiteral("SELECT D.*, C.NOME FROM MDF_DADOS_LOCAL_CARREGAMENTO D LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = D.CODCIDADE "
                                            "WHERE D.ID_MDF_DADOS = :pID_MDF_DADOS ORDER BY D.ID_DADOS_LOCAL_CARREGAMENTO");
    detalhe(dados, QStringLiteral("Municípios de carregamento (50 no máximo)"), std::move(carregamento));
    // The only list with a state and no city: each row is one state crossed on the way.
    detalhe(dados, QStringLiteral("UF de percurso (25 no máximo)"),
            novo("Percurso", "MDF_DADOS_LOCAL_PERCURSO", "ID_DADOS_LOCAL_PERCURSO", "ID_DADOS_LOCAL_PERCURSO",
                 {{QStringLiteral("SIGLA_ESTADO"), QStringLiteral("UF"), T::Estado}}, {{QStringLiteral("SIGLA_ESTADO"), QStringLiteral("UF")}}, false,
                 true));
    // Places the two lists just built, which are the last in m_detalhes: with two entries the
    // indexes are 0 and 1. Another list created between them and this loop would shift the pair.
    // The grid's parent widget is the group box of its list.
    for (int i = int(m_detalhes.size()) - 2; i < int(m_detalhes.size()); ++i) dl->addWidget(m_detalhes[i]->dbg->parentWidget(), 1);
    pgDetalhe->addTab(dados, QStringLiteral("Dados"));

    // Rodoviário
    auto* rodo = new QWidget(pgDetalhe);
    auto* rl = new QGridLayout(rodo);
    auto* gv = new QGroupBox(QStringLiteral("Veículo de tração"), rodo);
    auto* vf = new QFormLayout(gv);
    campo(gv, vf, "VEICULO_TRACAO_RNTRC", QStringLiteral("RNTRC"));
    campo(gv, vf, "VEICULO_TRACAO_COD_AGEND_PORTO", QStringLiteral("Cód. agendamento no porto"));
    campo(gv, vf, "VEICULO_TRACAO_COD_VEICULO", QStringLiteral("* Código interno do veículo"));
    campo(gv, vf, "VEICULO_TRACAO_PLACA", QStringLiteral("* Placa"));
    campo(gv, vf, "VEICULO_TRACAO_TARA_KG", QStringLiteral("* Tara em KG"));
    campo(gv, vf, "VEICULO_TRACAO_CAPACIDADE_KG", QStringLiteral("Capacidade em KG"));
    campo(gv, vf, "VEICULO_TRACAO_CAPACIDADE_M3", QStringLiteral("Capacidade em M3"));
    campo(gv, vf, "VEICULO_TRACAO_RENAVAN", QStringLiteral("RENAVAM"));
    campo(gv, vf, "VEICULO_TRACAO_UF", QStringLiteral("* UF"));
    // The combos created with -1 start with no item selected, so that a choice is not assumed for
    // the user.
    vf->addRow(QStringLiteral("* Tipo de carroceria"), escolha(gv, "cbTipoCarroceria", QStringLiteral("VEICULO_TRACAO_TIPO_CARROCERIA"), Carrocerias, -1));
    vf->addRow(QStringLiteral("Tipo Rodado"), escolha(gv, "cbTipoRodado", QStringLiteral("VEICULO_TRACAO_TIPO_RODADO"),
                                                     {QString(), QStringLiteral("Truck"), QStringLiteral("Toco"), QStringLiteral("Cavalo Mecânico"),
                                                      QStringLiteral("VAN"), QStringLiteral("Utilitário"), QStringLiteral("Outros")},
                                                     -1));
    vf->addRow(QStringLiteral("Proprietário ou Terceiro emitente do MDF-e?"),
               escolha(gv, "cbProprietario", QStringLiteral("VEICULO_TRACAO_TERCEIRO_PROPRI"), {QStringLiteral("Proprietário"), QStringLiteral("Terceiro")}, 0));
    vf->addRow(QStringLiteral("* Tipo de proprietário"), escolha(gv, "cbTipoProprietario", QStringLiteral("VEICULO_TRACAO_TERCEIRO_TIPO"), TiposProprietario, -1));
    vf->addRow(QStringLiteral("Tipo Documento"), escolha(gv, "cbTipoDocProprietario", QStringLiteral("VEICULO_TRACAO_TERCEIRO_TIPODO"), CpfCnpj, -1));
    campo(gv, vf, "VEICULO_TRACAO_TERCEIRO_RNTRC", QStringLiteral("RNTRC do proprietário"));
    campo(gv, vf, "VEICULO_TRACAO_TERCEIRO_UF", QStringLiteral("UF do proprietário"));
    campo(gv, vf, "VEICULO_TRACAO_TERCEIRO_CPF", QStringLiteral("CPF do proprietário"));
    campo(gv, vf, "VEICULO_TRACAO_TERCEIRO_CNPJ", QStringLiteral("CNPJ do proprietário"));
    vf->addRow(QStringLiteral("Tipo Documento Contratante do MDF-e"),
               escolha(gv, "cbTipoDocContratante", QStringLiteral("CONTRATANTE_TIPODOC"), CpfCnpj, -1));
    // The vehicle box takes the first column over three rows, and the detail lists fill the other
    // two columns.
    rl->addWidget(gv, 0, 0, 3, 1);
    auto* condutores = detalhe(rodo, QStringLiteral("Condutores (10 no máximo)"),
                               novo("Condutor", "MDF_CONDUTORES", "ID_CONDUTOR", "ID_DADOS_LOCAL_PERCURSO",
                                    {{QStringLiteral("NOME"), QStringLiteral("* Nome do condutor")}, {QStringLiteral("CPF_CONDUTOR"), QStringLiteral("* CPF do Condutor")}},
                                    {{QStringLiteral("NOME"), QStringLiteral("Nome")}, {QStringLiteral("CPF_CONDUTOR"), QStringLiteral("CPF")}}, false, true));
    // A refused driver entry is emptied as well, so the user types both fields again.
    condutores->limpaSempre = true;
    // Both name and CPF are needed. The values arrive trimmed, so spaces alone are refused too; an
    // empty result means accepted.
    condutores->confere = [](QVariantMap& v) {
        return v.value(QStringLiteral("NOME")).toString().isEmpty() || v.value(QStringLiteral("CPF_CONDUTOR")).toString().isEmpty()
                   ? QStringLiteral("Favor informar Nome e CPF do condutor")
                   : QString();
    };
    // The entry has far more fields than the grid: only plate, state and owner's name are shown,
    // the rest is stored with the row. In the "Terceiro proprietario" combo "Sim" is position 0,
    // "Não" 1 and the blank one 2, and the stored code follows that position.
    auto* reboques = detalhe(rodo, QStringLiteral("Reboque"),
                             novo("Reboque", "MDF_REBOQUES", "ID_REBOQUES", "ID_REBOQUES",
                                  {{QStringLiteral("REBOQUE_COD"), QStringLiteral("Código interno")},
                                   {QStringLiteral("REBOQUE_PLACA"), QStringLiteral("* Placa")},
                                   {QStringLiteral("REBOQUE_UF"), QStringLiteral("UF")},
                                   {QStringLiteral("REBOQUE_TIPO_CARROCERIA"), QStringLiteral("Tipo de carroceria"), T::Escolha, Carrocerias},
                                   {QStringLiteral("REBOQUE_TARA_KG"), QStringLiteral("Tara em KG")},
                                   {QStringLiteral("REBOQUE_CAPACIDADE_KG"), QStringLiteral("Capacidade em KG")},
                                   {QStringLiteral("REBOQUE_CAPACIDADE_M3"), QStringLiteral("Capacidade em M3")},
                                   {QStringLiteral("REBOQUE_RENAVAN"), QStringLiteral("RENAVAM")},
                                   {QStringLiteral("TERCEIRO_PROPRIETARIO"), QStringLiteral("Terceiro proprietario"), T::Escolha,
                                    {QStringLiteral("Sim"), QStringLiteral("Não"), QString()}},
                                   {QStringLiteral("TERCEIRO_TIPO_PROPRIETARIO"), QStringLiteral("Tipo de proprietário"), T::Escolha, TiposProprietario},
                                   {QStringLiteral("TERCEIRO_CPF"), QStringLiteral("CPF")},
                                   {QStringLiteral("TERCEIRO_CNPJ"), QStringLiteral("CNPJ")},
                                   {QStringLiteral("TERCEIRO_NOME"), QStringLiteral("Nome")},
                                   {QStringLiteral("TERCEIRO_RNTRC"), QStringLiteral("RNTRC")},
                                   {QStringLiteral("TERCEIRO_INSCRICAO_ESTADUAL"), QStringLiteral("Inscrição estadual")},
                                   {QStringLiteral("TERCEIRO_UF"), QStringLiteral("UF do proprietário")}},
                                  {{QStringLiteral("REBOQUE_PLACA"), QStringLiteral("Placa")}, {QStringLiteral("REBOQUE_UF"), QStringLiteral("UF")},
                                   {QStringLiteral("TERCEIRO_NOME"), QStringLiteral("Proprietário")}},
                                  true, true));
    // CPF and CNPJ are separate fields here, so the type chosen does not move a value from one
    // column to the other, as it does in the list of authorised people.
    auto* ciot = detalhe(rodo, QStringLiteral("CIOT"),
                         novo("Ciot", "MDF_CIOT", "ID_CIOT", "ID_CIOT",
                              {{QStringLiteral("CIOT_NUMERO"), QStringLiteral("Número CIOT")},
                               {QStringLiteral("CIOT_TIPODOC"), QStringLiteral("Tipo Documento"), T::Escolha, CpfCnpj},
                               {QStringLiteral("CIOT_CPF"), QStringLiteral("CPF")},
                               {QStringLiteral("CIOT_CNPJ"), QStringLiteral("CNPJ")}},
                              {{QStringLiteral("CIOT_NUMERO"), QStringLiteral("CIOT")}, {QStringLiteral("CIOT_CPF"), QStringLiteral("CPF")},
                               {QStringLiteral("CIOT_CNPJ"), QStringLiteral("CNPJ")}},
                              true, true));
    auto* contratantes = detalhe(rodo, QStringLiteral("Contratantes"),
                                 novo("Contratante", "MDF_CONTRATANTES", "ID_CONTRATANTES", "ID_CONTRATANTES",
                                      {{QStringLiteral("CONTRATANTE_TIPODOC"), QStringLiteral("Tipo Documento"), T::Escolha, CpfCnpj},
                                       {QStringLiteral("CONTRATANTE_CPF"), QStringLiteral("CPF")},
                                       {QStringLiteral("CONTRATANTE_CNPJ"), QStringLiteral("CNPJ")}},
                                      {{QStringLiteral("CONTRATANTE_CPF"), QStringLiteral("CPF")}, {QStringLiteral("CONTRATANTE_CNPJ"), QStringLiteral("CNPJ")}},
                                      true, true));
    auto* pedagio = detalhe(rodo, QStringLiteral("Vale Pedágio"),
                            novo("Pedagio", "MDF_VALE_PEDAGIO", "ID_VALE_PEDAGIO", "ID_VALE_PEDAGIO",
                                 {{QStringLiteral("VL_PEDAGIO_CNPJ_EMPRESA"), QStringLiteral("CNPJ da empresa fornecedora")},
                                  {QStringLiteral("VL_PEDAGIO_COMPROVANTE"), QStringLiteral("Número do comprovante")},
                                  {QStringLiteral("VL_PEDAGIO_VALOR"), QStringLiteral("Valor"), T::Valor},
                                  {QStringLiteral("VL_PEDAGIO_CPF"), QStringLiteral("CPF do responsável")}},
                                 {{QStringLiteral("VL_PEDAGIO_CNPJ_EMPRESA"), QStringLiteral("CNPJ")},
                                  {QStringLiteral("VL_PEDAGIO_COMPROVANTE"), QStringLiteral("Comprovante")},
                                  {QStringLiteral("VL_PEDAGIO_VALOR"), QStringLiteral("Valor")}},
                                 true, true));
    // Checks and converts the toll amount. An empty one is accepted and later stored as NULL; a
    // text that Currency::deTexto cannot read is refused and shown in the message.
    pedagio->confere = [](QVariantMap& v) {
        const QString t = v.value(QStringLiteral("VL_PEDAGIO_VALOR")).toString();
        if (t.isEmpty()) return QString();
        const auto valor = Currency::deTexto(t);
        if (!valor) return QStringLiteral("Valor do vale pedágio inválido: %1").arg(t);
        // Replaces the typed text with its SQL form, so the insert receives a number in the
        // database's notation and not in the user's.
        v[QStringLiteral("VL_PEDAGIO_VALOR")] = valor->paraTextoSql(2);
        return QString();
    };
    // Cells of the grid layout as row and column: drivers, trailers and CIOT below each other in
    // column 1, contracting parties and toll in column 2.
    rl->addWidget(condutores->dbg->parentWidget(), 0, 1);
    rl->addWidget(reboques->dbg->parentWidget(), 1, 1);
    rl->addWidget(ciot->dbg->parentWidget(), 2, 1);
    rl->addWidget(contratantes->dbg->parentWidget(), 0, 2);
    rl->addWidget(pedagio->dbg->parentWidget(), 1, 2);
    pgDetalhe->addTab(rodo, QStringLiteral("Rodoviário"));

    // Informações dos Documentos
    auto* docs = new QWidget(pgDetalhe);
    auto* dcl = new QHBoxLayout(docs);
    // The last argument is false, so unloading places are deleted without a question, like the
    // loading places and unlike the other lists.
    auto descargaNova = novo("Descarga", "MDF_DADOS_LOCAL_DESCARGA", "ID_DADOS_LOCAL_DESCARGA", "ID_DADOS_LOCAL_DESCARGA",
                                  {{QStringLiteral("SIGLA_ESTADO"), QStringLiteral("* UF"), T::Estado},
                                   {QStringLiteral("CODCIDADE"), QStringLiteral("* Município"), T::Cidade},
                                   {QStringLiteral("CHAVE_NF_E"), QStringLiteral("* Chave Acesso NF-e para descarga nes município")}},
                                  {{QStringLiteral("SIGLA_ESTADO"), QStringLiteral("UF")}, {QStringLiteral("NOME"), QStringLiteral("Município")},
                                   {QStringLiteral("CHAVE_NF_E"), QStringLiteral("Chave NF-e")}},
                                  true, false);
    // Same join as for the loading places, to show the city name next to the stored code.
    descargaNova->sqlGrade = QStringLiteral("SELECT D.*, C.NOME FROM MDF_DADOS_LOCAL_DESCARGA D LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = D.CODCIDADE "
                                            "WHERE D.ID_MDF_DADOS = :pID_MDF_DADOS ORDER BY D.ID_DADOS_LOCAL_DESCARGA");
    auto* descarga = detalhe(docs, QStringLiteral("Municípios de Descarregamento (100 no Máximo)"), std::move(descargaNova));
    auto* cte = detalhe(docs, QStringLiteral("Conhecimento de Transporte (Eletrônico CT-e)"),
                        novo("CTe", "MDF_CTE", "ID_CTE", "ID_CTE", {{QStringLiteral("CTE_CHAVE"), QStringLiteral("Chave do CT-e")}},
                             {{QStringLiteral("CTE_CHAVE"), QStringLiteral("Chave CT-e")}}, true, true));
    auto* nfe = detalhe(docs, QStringLiteral("Nota Fiscal Eletrônica (NF-e)"),
                        novo("NFe", "MDF_NFE", "ID_NFE", "ID_NFE", {{QStringLiteral("NFE_CHAVE"), QStringLiteral("Chave da NF-e")}},
                             {{QStringLiteral("NFE_CHAVE"), QStringLiteral("Chave NF-e")}}, true, true));
    // The three lists share the width of the tab equally.
    for (Detalhe* d : {descarga, cte, nfe}) dcl->addWidget(d->dbg->parentWidget(), 1);
    pgDetalhe->addTab(docs, QStringLiteral("Informações dos Documentos"));

    // Seguro
    auto* seg = new QWidget(pgDetalhe);
    auto* sl = new QVBoxLayout(seg);
    // The person responsible has preset 0, so the entry starts with "Emitente do MDF-e" and
    // returns to it after each row.
    auto* seguro = detalhe(seg, QStringLiteral("Seguro da carga"),
                           novo("Seguro", "MDF_SEGURO_CARGA", "ID_SEGURO_CARGA", "ID_SEGURO_CARGA",
                                {{QStringLiteral("SEGURO_RESPONSAVEL"), QStringLiteral("Responsável pelo seguro"), T::Escolha,
                                  {QStringLiteral("Emitente do MDF-e"), QStringLiteral("Contratante")}, 0},
                                 {QStringLiteral("SEGURO_CPF"), QStringLiteral("CPF do responsável")},
                                 {QStringLiteral("SEGURO_CNPJ"), QStringLiteral("CNPJ do responsável")},
                                 {QStringLiteral("SEGURO_NOME_SEGURADORA"), QStringLiteral("Nome da seguradora")},
                                 {QStringLiteral("SEGURO_CNPJ_SEGURADORA"), QStringLiteral("CNPJ da seguradora")},
                                 {QStringLiteral("SEGURO_NUMERO_APOLICE"), QStringLiteral("Número da apólice")},
                                 {QStringLiteral("SEGURO_AVERBACAO1"), QStringLiteral("Averbação 1")},
                                 {QStringLiteral("SEGURO_AVERBACAO2"), QStringLiteral("Averbação 2")},
                                 {QStringLiteral("SEGURO_AVERBACAO3"), QStringLiteral("Averbação 3")}},
                                {{QStringLiteral("SEGURO_NOME_SEGURADORA"), QStringLiteral("Seguradora")},
                                 {QStringLiteral("SEGURO_NUMERO_APOLICE"), QStringLiteral("Apólice")}},
                                true, true));
    sl->addWidget(seguro->dbg->parentWidget());
    pgDetalhe->addTab(seg, QStringLiteral("Informações de Seguro de Carga"));

    // Totalizadores
    auto* tot = new QWidget(pgDetalhe);
    auto* tl = new QHBoxLayout(tot);
    auto* tf = new QFormLayout;
    campo(tot, tf, "TOTALIZADORES_QTD_CTE", QStringLiteral("Qtd. CT-e"));
    campo(tot, tf, "TOTALIZADORES_QTD_NFE", QStringLiteral("Qtd. NF-e"));
    campo(tot, tf, "TOTALIZADORES_NF_MOD1_MOD1A", QStringLiteral("Qtd. NF modelo 1/1A"));
    campo(tot, tf, "TOTALIZADORES_VALOR_TOTAL_MERC", QStringLiteral("* Valor total da mercadoria"));
    campo(tot, tf, "TOTALIZADORES_PESO_BRUTO_TOTAL", QStringLiteral("* Peso bruto total"));
    // Starts with no unit selected; KG is position 0 and TON position 1.
    tf->addRow(QStringLiteral("Código da unidade de medida KG/TON"),
               escolha(tot, "cbUnidade", QStringLiteral("TOTALIZADORES_COD_UNIDADE_MEDI"), {QStringLiteral("KG"), QStringLiteral("TON")}, -1));
    tl->addLayout(tf);
    auto* lacres = detalhe(tot, QStringLiteral("Lacres"),
                           novo("Lacre", "MDF_LACRES", "ID_LACRES", "ID_LACRES", {{QStringLiteral("LACRE_NUMERO"), QStringLiteral("Número Lacres")}},
                                {{QStringLiteral("LACRE_NUMERO"), QStringLiteral("Lacre")}}, false, true));
    lacres->rotuloIncluir = QStringLiteral("Incluir");
    // detalhe has already created the buttons with the default captions, so the text is changed on
    // the buttons themselves.
    lacres->incluir->setText(QStringLiteral("Incluir"));
    lacres->excluir->setText(QStringLiteral("Excluir"));
    // A seal needs its number; without it the row would hold nothing but its keys.
    lacres->confere = [](QVariantMap& v) {
        return v.value(QStringLiteral("LACRE_NUMERO")).toString().isEmpty() ? QStringLiteral("Informe uma identificacao para o lacre") : QString();
    };
    // A single field takes either document. It is declared under the CNPJ column, and the confere
    // below moves the value when the type says CPF.
    auto* autorizados = detalhe(tot, QStringLiteral("Autorizados a baixar o XML"),
                                novo("Autorizado", "MDF_AUTORIZADOS_XML", "ID_AUTORIZADOS_XML", "ID_AUTORIZADOS_XML",
                                     {{QStringLiteral("AUTORIZADOS_TIPODOC"), QStringLiteral("Tipo Documento"), T::Escolha,
                                       {QStringLiteral("CNPJ"), QStringLiteral("CPF")}, 0},
                                      {QStringLiteral("AUTORIZADOS_CNPJ"), QStringLiteral("CNPJ/CPF")}},
                                     {{QStringLiteral("AUTORIZADOS_CNPJ"), QStringLiteral("CNPJ")}, {QStringLiteral("AUTORIZADOS_CPF"), QStringLiteral("CPF")}},
                                     false, true));
    autorizados->incluir->setText(QStringLiteral("Incluir"));
    autorizados->excluir->setText(QStringLiteral("Excluir"));
    // The document goes into the CNPJ or the CPF column by the type chosen.
    autorizados->confere = [](QVariantMap& v) {
        const QString doc = v.value(QStringLiteral("AUTORIZADOS_CNPJ")).toString();
        if (doc.isEmpty()) return QStringLiteral("Informe um valor para CNPJ ou CPF");
        // "CNPJ" is position 0 and "CPF" position 1, so the code "1" means CPF. The key
        // AUTORIZADOS_CNPJ is then removed and AUTORIZADOS_CPF added with the same text, so the
        // insert names only the CPF column.
        if (v.value(QStringLiteral("AUTORIZADOS_TIPODOC")).toString() == QLatin1String("1")) {
            v.remove(QStringLiteral("AUTORIZADOS_CNPJ"));
            v[QStringLiteral("AUTORIZADOS_CPF")] = doc;
        }
        return QString();
    };
    tl->addWidget(lacres->dbg->parentWidget(), 1);
    tl->addWidget(autorizados->dbg->parentWidget(), 1);
    pgDetalhe->addTab(tot, QStringLiteral("Totalizadores"));

    // Informações Adicionais
    auto* adic = new QWidget(pgDetalhe);
    auto* al = new QFormLayout(adic);
    // The first element is written as std::pair so that the type of the whole list can be deduced
    // from it.
    for (const auto& [coluna, rotulo] : {std::pair{"INFO_ADICIONAL_FISICO", "Informações adicionais de interesse do Fisco"},
                                         {"INFO_ADICIONAL_CONTRIBUINTE", "Informações complementares de interesse do Contribuinte"}}) {
        auto* m = Nomeado(new DBMemo(adic), (QByteArray("dbm") + coluna).constData());
        // Bound to the header like the single-line fields, so the texts are saved with it by
        // GravaMDFe.
        m->setCampo(m_mdf, QLatin1String(coluna));
        al->addRow(QString::fromUtf8(rotulo), m);
    }
    pgDetalhe->addTab(adic, QStringLiteral("Informações Adicionais"));
    return p;
}

// Id of the manifest selected in the list, or 0 when the list is closed or empty. Callers treat 0
// as no selection, and btnNovoClick relies on it by closing the list.
int TformEmissaoMDFE::idLista() const
{
    return m_lista->Active() && !m_lista->IsEmpty() ? int(m_lista->FieldByName(QStringLiteral("ID_MDF_DADOS")).AsInteger()) : 0;
}

// Id of the header being edited, which may differ from the row selected in the list. A record in
// insertion counts as well, but it receives its key only in GravaMDFe.
int TformEmissaoMDFE::idCabecalho() const
{
    return m_mdf->Active() && (!m_mdf->IsEmpty() || m_mdf->emEdicao()) ? int(m_mdf->FieldByName(QStringLiteral("ID_MDF_DADOS")).AsInteger()) : 0;
}

// Reads the list again and returns to the manifest that was selected. The id is taken before Close
// because idLista gives 0 on a closed list; in that case the cursor is not moved.
void TformEmissaoMDFE::reabreLista()
{
    const int atual = idLista();
    m_lista->Close();
    m_lista->Open();
    // Columns shown, in this order, with their titles. A name that the table lacks is not skipped
    // here, as FieldByName is used without a check.
    const std::pair<const char*, const char*> titulos[] = {
        {"ID_MDF_DADOS", "Id."},
        {"DADOS_NUMERO", "Número"},
        {"DADOS_MODELO", "Modelo"},
        {"DADOS_SERIE", "Série"},
        {"DADOS_DTEMISSAO", "Dt.Emissão"},
        {"DADOS_DTVIAGEM", "Dt.Viagem"},
        {"DADOS_CHAVE_XML", "Chave XML"},
        {"TOTALIZADORES_QTD_CTE", "Qtd.CT-e"},
        {"TOTALIZADORES_QTD_NFE", "Qtd.NF-e"},
        {"TOTALIZADORES_VALOR_TOTAL_MERC", "Tt.Valor Mercadorias"},
        {"TOTALIZADORES_PESO_BRUTO_TOTAL", "Peso Bruto Total"},
        {"DATA_ENCERRAMENTO", "Dt.Encerramento"}};
    QStringList colunas;
    for (const auto& [c, t] : titulos) {
        colunas << QLatin1String(c);
        // Titles are set on the fields, so they have to be given again after each Open.
        m_lista->FieldByName(QLatin1String(c)).setDisplayLabel(QString::fromUtf8(t));
    }
    dbgConsulta->modelo()->defineColunas(colunas);
    if (atual > 0) m_lista->Locate(QStringLiteral("ID_MDF_DADOS"), atual);
}

// Loads the detail lists for the manifest selected in m_lista, not for m_mdf. AbreManifesto uses
// the same id for both, and btnNovoClick closes the list first so that the lists open empty with
// id 0.
void TformEmissaoMDFE::CarregaListasMDFe()
{
    const int id = idLista();
    for (auto& d : m_detalhes) d->reabre(id);
}

// Sets the header combos from the stored codes, the counterpart of the first step of GravaMDFe.
// m_mdf must already be open on the manifest.
void TformEmissaoMDFE::CarregaCombosMDFe()
{
    for (const Escolha& e : m_escolhas) {
        const int i = MDFe::IndiceEscolha(m_mdf->FieldByName(e.coluna).AsString());
        // A negative index means that the stored value matches no item, and it is not applied to
        // the combo.
        if (i >= 0) e.combo->setCurrentIndex(i);
    }
}

// Writes the header and leaves it open for more editing. m_mdf must be in edit or insert state
// when called, which both callers check with emEdicao.
void TformEmissaoMDFE::GravaMDFe()
{
    // The combos are not bound to the record, so their choices have to be copied before Post or
    // they would not be saved.
    for (const Escolha& e : m_escolhas) m_mdf->FieldByName(e.coluna).SetValue(MDFe::CodigoEscolha(e.combo->currentIndex()));
    Campo& placa = m_mdf->FieldByName(QStringLiteral("VEICULO_TRACAO_PLACA"));
    // The plate is stored in capitals: "abc1d23" becomes "ABC1D23". A null plate is left null and
    // does not turn into an empty text.
    if (!placa.IsNull()) placa.SetValue(placa.AsString().toUpper());
    // The key is drawn only for a new record that has none yet; an existing manifest keeps its
    // own, to which its detail rows refer.
    if (m_mdf->State() == DataSet::Estado::Insercao && m_mdf->FieldByName(QStringLiteral("ID_MDF_DADOS")).AsInteger() <= 0)
        m_mdf->FieldByName(QStringLiteral("ID_MDF_DADOS")).SetValue(dmSYS->NovoCodigo(QStringLiteral("ID_MDF_DADOS")));
    m_mdf->Post();
    // Post only puts the record in the data set; ApplyUpdates sends it to the database. A result
    // above zero counts as failure: the pending changes are dropped and the record is not reopened
    // for editing.
    if (m_mdf->ApplyUpdates(0) > 0) {
        m_mdf->CancelUpdates();
        return;
    }
    // Post ended the edit state. Without opening it again, a second "Salvar e continuar" would
    // find emEdicao false and save nothing.
    m_mdf->Edit();
}

// Starts an empty manifest: opens the header on id 0, appends a record and fills in the usual
// values. Nothing is written yet, so detail rows can be stored only after the first save.
void TformEmissaoMDFE::btnNovoClick()
{
    pgPrincipal->setCurrentIndex(1);
    pgDetalhe->setCurrentIndex(0);
    m_mdf->Close();
    m_mdf->setParametro(QStringLiteral("pID_MDF_DADOS"), 0);
    m_mdf->Open();
    m_mdf->Append();
    // The date comes from the server, not from this computer's clock, and serves for both issue
    // and trip.
    const QDate hoje = DataServidor();
    // 58 is the fiscal document model of the MDF-e. The manifest number is drawn from its counter
    // here, when the form is started, while the key ID_MDF_DADOS is drawn only on saving.
    const std::pair<const char*, QVariant> iniciais[] = {{"DADOS_STATUS", QStringLiteral("A")},
                                                         {"DADOS_MODELO", QStringLiteral("58")},
                                                         {"DADOS_SERIE", QStringLiteral("1")},
                                                         {"VEICULO_TRACAO_COD_AGEND_PORTO", QStringLiteral("0")},
                                                         {"VEICULO_TRACAO_COD_VEICULO", QStringLiteral("1")},
                                                         {"DADOS_NUMERO", dmSYS->NovoCodigo(QStringLiteral("NUMEROMDFe"))},
                                                         {"DADOS_DTEMISSAO", hoje},
                                                         {"DADOS_DTVIAGEM", hoje}};
    for (const auto& [c, v] : iniciais) m_mdf->FieldByName(QLatin1String(c)).SetValue(v);
    if (QWidget* numero = findChild<QWidget*>(QStringLiteral("dbeDADOS_NUMERO"))) numero->setFocus();
    // Closing the list makes idLista return 0, so the call below empties the detail lists;
    // otherwise they would show the rows of the manifest selected before. The list stays closed
    // until reabreLista.
    m_lista->Close();
    CarregaListasMDFe();
}

// Opens the manifest selected in the list for editing. With none selected it does nothing, as a
// double click may land on an empty grid.
void TformEmissaoMDFE::AbreManifesto()
{
    const int id = idLista();
    if (id <= 0) return;
    pgPrincipal->setCurrentIndex(1);
    m_mdf->Close();
    m_mdf->setParametro(QStringLiteral("pID_MDF_DADOS"), id);
    m_mdf->Open();
    m_mdf->Edit();
    CarregaListasMDFe();
    // Comes after Open, because the codes are read from the record just loaded.
    CarregaCombosMDFe();
}

// Saves, returns to the list and selects the manifest just edited.
void TformEmissaoMDFE::btnSalvarClick()
{
    if (m_mdf->emEdicao()) GravaMDFe();
    // Read after saving, since a new manifest receives its id only there.
    const int id = idCabecalho();
    pgPrincipal->setCurrentIndex(0);
    reabreLista();
    // reabreLista can restore only a selection that the list already had; after a new manifest the
    // list was closed, so the row is looked up here by the header's id.
    if (id > 0) m_lista->Locate(QStringLiteral("ID_MDF_DADOS"), id);
    Dialogos::MostraAviso(QStringLiteral("MDF-e salvo com sucesso"), QStringLiteral("MDF-e"));
}

// Sends the manifest selected in the list and shows the answer. It stores nothing in the database
// itself: that happens when the user clicks "Ok" and btnRetornoClick runs.
void TformEmissaoMDFE::btnEnviarMDFeClick()
{
    const int id = idLista();
    if (id <= 0) throw std::runtime_error(MsgSelecione);
    // The answer box and its page are brought forward before the call, so the user finds the
    // result there.
    gbRetorno->show();
    btnEnviarMDFe->setEnabled(false);
    // Also works as a state: btnRetornoClick compares this exact text to know that a sending
    // answer is waiting to be stored. The two texts must stay the same.
    lblStatus->setText(QStringLiteral("Enviando MDFe..."));
    setWindowTitle(QStringLiteral("Emissao de MDFe"));
    pgPrincipal->setCurrentIndex(0);
    const MDFe::Resposta r = MDFe::Envia(id);
    // Without an answer the memo and the stored protocol keep their former contents.
    if (!r.existe) return;
    // Kept in members because the protocol is needed later, in btnRetornoClick, after this call
    // has ended.
    m_protocolo = r.protocolo;
    m_motivo = r.motivo;
    m_cStat = r.cStat;
    m_chave = r.chave;
    // The status must be the first line, since btnRetornoClick takes it back from there; the
    // detail lines follow.
    memoRetorno->setPlainText((QStringList{r.status} + r.linhas).join(QLatin1Char('\n')));
    Dialogos::MostraAviso(QStringList{r.protocolo, r.motivo, r.cStat, r.chave}.join(QLatin1Char('\n')), QStringLiteral("MDF-e"));
}

// Handles "Ok" in the answer box. After a sending it stores the key and file in the manifest and
// prints; after anything else, such as a closing, it only clears and hides the box.
void TformEmissaoMDFE::btnRetornoClick()
{
    if (lblStatus->text() != QLatin1String("Enviando MDFe...")) {
        memoRetorno->clear();
        gbRetorno->hide();
        return;
    }
    MDFe::Resposta r;
    // Rebuilds the answer from the memo's first line: the text "A", "B", "C" on three lines gives
    // "A". ok, arquivo and chaveArquivo are then asked of an answer that has only its status.
    r.status = memoRetorno->toPlainText().section(QLatin1Char('\n'), 0, 0);
    const int id = idLista();
    // An answer that is not ok, or a list with nothing selected, is not stored; the box is just
    // hidden.
    if (!r.ok() || id <= 0) {
        gbRetorno->hide();
        return;
    }
    const QString arquivo = r.arquivo();
    const QString chave = r.chaveArquivo();
    MDFe::GravaRetorno(id, chave, arquivo, m_protocolo);
    // Read again so that the list shows the key just stored.
    reabreLista();
    MDFe::ImprimeRetorno(arquivo);
    memoRetorno->clear();
    gbRetorno->hide();
    Dialogos::MostraAviso(QStringLiteral("Chave=") + chave, QStringLiteral("MDF-e"));
}

// Prints the selected manifest, passing the path of the XML kept in its row.
void TformEmissaoMDFE::I1Click()
{
    const int id = idLista();
    if (id <= 0) throw std::runtime_error(MsgSelecione);
    MDFe::ImprimeDaLista(id, m_lista->FieldByName(QStringLiteral("DADOS_ARQUIVO_XML")).AsString());
}

// Only opens the box with empty fields; the checks and the storing are in btnAnexarXMLClick.
void TformEmissaoMDFE::A1Click()
{
    edtChaveAnexo->clear();
    edtCaminhoAnexo->clear();
    gbAnexar->show();
    edtChaveAnexo->setFocus();
}

// Records by hand a key and an XML path for the selected manifest, through the same GravaRetorno
// used after a sending, and then prints it.
void TformEmissaoMDFE::btnAnexarXMLClick()
{
    const QString chave = edtChaveAnexo->text().trimmed(), caminho = edtCaminhoAnexo->text().trimmed();
    // Both fields are checked before the box is hidden, so after a refusal the user can go on
    // typing.
    if (chave.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Informe uma chave para MDF-e"));
        return;
    }
    if (caminho.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Informe um arquivo XML para MDF-e"));
        return;
    }
    gbAnexar->hide();
    const int id = idLista();
    if (id <= 0) return;
    MDFe::GravaRetorno(id, chave, caminho, m_protocolo);
    reabreLista();
    Dialogos::MostraAviso(QStringLiteral("Arquivo Gravado com sucesso"), QStringLiteral("MDF-e"));
    // Uses the path just typed, not the one in the reopened list row.
    MDFe::ImprimeDaLista(id, caminho);
}

// Fills the closing box from the selected manifest so that the user only confirms or corrects it:
// today's server date, access key, protocol and the city of the configuration.
void TformEmissaoMDFE::E1Click()
{
    const int id = idLista();
    if (id <= 0) throw std::runtime_error(MsgSelecione);
    QSqlQuery e = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODIBGE FROM ECF_CONFIGURACAO"));
    edtDataEvento->setText(DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
    edtChaveEncerramento->setText(m_lista->FieldByName(QStringLiteral("DADOS_CHAVE_XML")).AsString());
    edtProtocoloEncerramento->setText(m_lista->FieldByName(QStringLiteral("PROTOCOLO")).AsString());
    // Without a configuration row the city stays empty for the user to fill in.
    edtCidadeEncerramento->setText(e.next() ? e.value(0).toString() : QString());
    gbEncerramento->show();
}

// Sends the closing with the values as they stand in the box, which the user may have changed.
void TformEmissaoMDFE::btnEnviarEncerramentoClick()
{
    const int id = idLista();
    if (id <= 0) throw std::runtime_error(MsgSelecione);
    // Differs from the sending text, so "Ok" in the answer box afterwards only closes it and does
    // not store a return.
    lblStatus->setText(QStringLiteral("Encerrando MDFe..."));
    const MDFe::Resposta r = MDFe::Encerra(id, edtChaveEncerramento->text().trimmed(), edtDataEvento->text().trimmed(),
                                           edtCidadeEncerramento->text().trimmed(), edtProtocoloEncerramento->text().trimmed());
    if (r.existe) memoRetorno->setPlainText((QStringList{r.status} + r.linhas).join(QLatin1Char('\n')));
    gbEncerramento->hide();
    gbRetorno->show();
    // Read again so that the closing date column shows what is now in the table.
    reabreLista();
}

namespace {

// Initialised at program start, before main, which adds the menu entry without any other code
// having to name this form. The dialog is created only when the entry is chosen, and formPrincipal
// is read at that moment, not at start-up when it may not exist yet.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Cadastros"), QStringLiteral("MDFe")}, QStringLiteral("Cadastros"),
                             QStringLiteral("MDFe"), [] { AbreFormModal<TformEmissaoMDFE>(formPrincipal); }, {}, {},
                             QStringLiteral("actMDFe")});
    return true;
}();

} // namespace
