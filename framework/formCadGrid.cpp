#include "framework/formCadGrid.h"

#include "framework/Grade.h"
#include "framework/Registros.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QFontMetrics>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

TformCadGrid::Impressao& impressao()
{
    static TformCadGrid::Impressao i;
    return i;
}

QHash<QString, TformCadGrid::Ajuste>& ajustes()
{
    static QHash<QString, TformCadGrid::Ajuste> a;
    return a;
}

constexpr int LarguraMaxima = 776;
constexpr int Margem = 22;

bool estreito(const Campo& c) { return c.DisplayWidth() <= 3; }

} // namespace

void TformCadGrid::defineImpressao(Impressao i) { impressao() = std::move(i); }

void TformCadGrid::registraAjuste(const QString& nomeDataSet, Ajuste ajuste) { ajustes().insert(nomeDataSet, std::move(ajuste)); }

bool TformCadGrid::colunaVisivel(const Campo& c)
{
    if (!c.Visible()) return false;
    // The stamps of the last change are written by the rules, never typed.
    if (c.FieldName() == QLatin1String("DT_INC_ALT") || c.FieldName() == QLatin1String("HR_INC_ALT")) return false;
    if (c.Tag != 0) return true;
    // What the user types is always shown: a text column (a key typed by hand such as a tax
    // situation or a bank number, a flag, an abbreviation) and a required number that is a key of
    // its own. Numeric codes and ids (drawn from counters, or picked through lookups) stay out.
    if (c.DataType() == TipoCampo::Texto || c.DataType() == TipoCampo::Booleano) return true;
    const QString titulo = c.DisplayLabel().toUpper();
    const bool codigo = titulo.contains(QLatin1String("ID_")) || titulo.contains(QLatin1String("COD")) || titulo.contains(QLatin1String("SIG"));
    return !codigo || (c.Required() && !c.DataSetDono().BeforePost);
}

int TformCadGrid::larguraColuna(const Campo& c)
{
    if (estreito(c)) return 70;
    const int w = c.DisplayWidth();
    if (w == 20 || w == 30 || w == 50) return 265;
    return std::max(45, 5 * w);
}

Campo* TformCadGrid::campoNome() const
{
    if (!m_ds || !m_ds->Active()) return nullptr;
    if (Campo* nome = m_ds->FindField(QStringLiteral("NOME"))) return nome;
    for (int i = 0; i < m_ds->FieldCount(); ++i)
        if (m_ds->Fields(i).DataType() == TipoCampo::Texto && colunaVisivel(m_ds->Fields(i))) return &m_ds->Fields(i);
    return nullptr;
}

// The dataset outlives the window: its signals must not reach this window while the QWidget part
// is still being destroyed (an adjustment that resets the filter when the window goes would
// otherwise refresh the buttons of a half-destroyed window).
TformCadGrid::~TformCadGrid()
{
    if (m_ds) m_ds->disconnect(this);
}

TformCadGrid::TformCadGrid(QWidget* owner, const QString& caption, DataSet* ds) : QDialog(owner), m_ds(ds), m_titulo(caption)
{
    setObjectName(QStringLiteral("formCadGrid"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Localizar:"), this));
    edtLocalizar = new QLineEdit(this);
    edtLocalizar->setObjectName(QStringLiteral("edtLocalizar"));
    busca->addWidget(edtLocalizar, 1);
    layout->addLayout(busca);
    dbgCadastro = new DBGrid(this);
    dbgCadastro->setObjectName(QStringLiteral("dbgCadastro"));
    layout->addWidget(dbgCadastro, 1);
    auto* botoes = new QHBoxLayout;
    auto cria = [&](QPushButton*& b, const char* nome, const QString& texto, void (TformCadGrid::*acao)()) {
        b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, acao] { ExecutaAcao([this, acao] { (this->*acao)(); }); });
        botoes->addWidget(b);
    };
    cria(btnIncluir, "btnIncluir", QStringLiteral("&Incluir"), &TformCadGrid::btnIncluirClick);
    cria(btnAlterar, "btnAlterar", QStringLiteral("&Alterar"), &TformCadGrid::btnAlterarClick);
    cria(btnExcluir, "btnExcluir", QStringLiteral("&Excluir"), &TformCadGrid::btnExcluirClick);
    cria(btnGravar, "btnGravar", QStringLiteral("&Gravar"), &TformCadGrid::btnGravarClick);
    cria(btnCancelar, "btnCancelar", QStringLiteral("&Cancelar"), &TformCadGrid::btnCancelarClick);
    cria(btnImprimir, "btnImprimir", QStringLiteral("Im&primir"), &TformCadGrid::btnImprimirClick);
    botoes->addStretch();
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setAutoDefault(false);
    btnFechar->setFocusPolicy(Qt::NoFocus);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);
    pnlExtra = new QWidget(this);
    pnlExtra->setObjectName(QStringLiteral("pnlExtra"));
    new QHBoxLayout(pnlExtra);
    pnlExtra->layout()->setContentsMargins(0, 0, 0, 0);
    pnlExtra->setVisible(false);
    layout->insertWidget(1, pnlExtra);

    dbgCadastro->setDataSet(ds);
    montaColunas();
    // The user's column layout of this list, kept under temp.
    if (ds && !ds->objectName().isEmpty()) CarregaColunasGrid(dbgCadastro, nomeLayout());
    connect(edtLocalizar, &QLineEdit::textEdited, this, [this](const QString& t) { ExecutaAcao([&] { edtLocalizarChange(t); }); });
    connect(dbgCadastro, &DBGrid::tituloClicado, this, [this](int c) { ExecutaAcao([&] { dbgCadastroTitleClick(c); }); });
    connect(dbgCadastro, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_ds && m_ds->Tag == 99 && !m_ds->emEdicao()) EscolheRegistro();
    });
    dbgCadastro->installEventFilter(this);
    edtLocalizar->installEventFilter(this);
    if (ds) {
        auto atualiza = [this] { AtualizaBotoes(); };
        connect(ds, &DataSet::estadoMudou, this, atualiza);
        connect(ds, &DataSet::recarregado, this, atualiza);
        connect(ds, &DataSet::rolou, this, atualiza);
        auto ajuste = ajustes().constFind(ds->objectName());
        if (ajuste != ajustes().constEnd() && *ajuste) {
            (*ajuste)(*this, *ds);
            pnlExtra->setVisible(pnlExtra->layout()->count() > 0);
        }
    }
    AtualizaBotoes();
}

void TformCadGrid::montaColunas()
{
    if (!m_ds || !m_ds->Active() || !dbgCadastro->modelo()) return;
    QStringList nomes;
    for (int i = 0; i < m_ds->FieldCount(); ++i) {
        Campo& c = m_ds->Fields(i);
        if (!colunaVisivel(c)) continue;
        nomes << c.FieldName();
        // A name column the register left untitled is titled as a word, not as the column.
        if (c.FieldName() == QLatin1String("NOME") && c.DisplayLabel() == c.FieldName()) c.setDisplayLabel(QStringLiteral("Nome"));
    }
    dbgCadastro->modelo()->defineColunas(nomes);
    int total = 0;
    const QFontMetrics letras(dbgCadastro->horizontalHeader()->font());
    for (int k = 0; k < nomes.size(); ++k) {
        // never narrower than its title, so no title is cut
        const Campo& c = m_ds->FieldByName(nomes[k]);
        const int w = std::max(larguraColuna(c), letras.horizontalAdvance(c.DisplayLabel()) + 24);
        dbgCadastro->horizontalHeader()->resizeSection(k, w);
        total += w;
    }
    resize(std::min(total, LarguraMaxima) + Margem, std::max(height(), 400));
}

void TformCadGrid::AtualizaBotoes()
{
    const bool ativo = m_ds && m_ds->Active();
    const bool editando = ativo && m_ds->emEdicao();
    const bool temRegistro = ativo && !m_ds->IsEmpty();
    btnIncluir->setEnabled(ativo && !editando);
    btnAlterar->setEnabled(temRegistro && !editando);
    btnExcluir->setEnabled(temRegistro && !editando);
    btnGravar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    btnImprimir->setEnabled(temRegistro && !editando && (m_impressaoPropria || impressao()));
    edtLocalizar->setEnabled(ativo && !editando);
    AjustaOpcoesGrid(dbgCadastro);
}

namespace {

// The first editable column of the grid.
int primeiraColunaEditavel(DBGrid* grid)
{
    for (int c = 0; c < grid->modelo()->columnCount(); ++c)
        if (grid->modelo()->flags(grid->modelo()->index(0, c)) & Qt::ItemIsEditable) return c;
    return 0;
}

void editaCelula(DBGrid* grid, int linha)
{
    if (linha < 0 || !grid->modelo() || grid->modelo()->columnCount() == 0) return;
    QModelIndex i = grid->modelo()->index(linha, primeiraColunaEditavel(grid));
    grid->setCurrentIndex(i);
    grid->setFocus();
    grid->edit(i);
}

} // namespace

void TformCadGrid::btnIncluirClick()
{
    if (!m_ds) return;
    IncluiRegistro(*m_ds);
    editaCelula(dbgCadastro, m_ds->linhaEmInsercao());
}

void TformCadGrid::btnAlterarClick()
{
    if (!m_ds) return;
    AlteraRegistro(*m_ds);
    editaCelula(dbgCadastro, m_ds->linhaAtual());
}

void TformCadGrid::btnExcluirClick()
{
    if (m_ds) ExcluiRegistro(*m_ds);
}

void TformCadGrid::btnGravarClick()
{
    if (!m_ds) return;
    dbgCadastro->confirmaEdicao();   // a cell still open in its editor is written first
    // A row without its name is refused, as the database refuses a required column left blank. A
    // register without a name column is not refused for the first text it shows (a flag its rules
    // fill when left blank).
    const Campo* nome = m_ds->emEdicao() ? campoNome() : nullptr;
    const bool exigido = nome && (nome->FieldName() == QLatin1String("NOME") || nome->Required());
    if (exigido && nome->AsString().trimmed().isEmpty())
        throw std::runtime_error(QStringLiteral("Campo obrigatório em branco!\nCampo: %1").arg(nome->DisplayLabel()).toStdString());
    GravaRegistro(*m_ds);
}

void TformCadGrid::btnCancelarClick()
{
    if (m_ds) CancelaRegistro(*m_ds);
}

void TformCadGrid::btnImprimirClick()
{
    if (m_impressaoPropria) m_impressaoPropria();
    else if (m_ds && impressao()) impressao()(m_titulo, *m_ds);
}

void TformCadGrid::defineImpressaoPropria(std::function<void()> imprime)
{
    m_impressaoPropria = std::move(imprime);
    AtualizaBotoes();
}

void TformCadGrid::edtLocalizarChange(const QString& texto)
{
    if (!m_ds || !m_ds->Active() || texto.isEmpty()) return;
    const Campo* nome = campoNome();
    if (!nome) return;
    for (int r = 0; r < m_ds->RecordCount(); ++r) {
        if (nome->formata(m_ds->valorNaLinha(r, nome->Index())).startsWith(texto, Qt::CaseInsensitive)) {
            m_ds->setRecNo(r + 1);
            return;
        }
    }
}

void TformCadGrid::dbgCadastroTitleClick(int coluna)
{
    if (!m_ds || !m_ds->Active() || m_ds->emEdicao()) return;
    const QString campo = dbgCadastro->campoDaColuna(coluna);
    if (campo.isEmpty()) return;
    m_ds->ordena({campo});
    DestacaColunaOrdem(dbgCadastro, campo);
}

void TformCadGrid::EscolheRegistro()
{
    if (!m_ds || m_ds->IsEmpty()) return;
    m_ds->Tag = 100;
    accept();
}

bool TformCadGrid::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && m_ds && m_ds->Active()) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool navegando = !m_ds->emEdicao();
        if (navegando && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_ds->Tag == 99) {
            EscolheRegistro();
            return true;
        }
        if (!navegando && (k->key() == Qt::Key_F2 || (k->key() == Qt::Key_Down && k->modifiers() == Qt::AltModifier)) &&
            AbrePickListGrid(dbgCadastro))
            return true;
        if (alvo == edtLocalizar) {
            if (!NavegaGrade(dbgCadastro, k->key())) return true;
        } else if (navegando && k->modifiers() == Qt::NoModifier &&
                   AtalhoBotoesGrade(k->key(), btnIncluir, btnAlterar, btnExcluir)) {
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

QString TformCadGrid::nomeLayout() const { return QStringLiteral("formCadGrid.") + (m_ds ? m_ds->objectName() : QString()); }

void TformCadGrid::done(int resultado)
{
    if (m_ds && !m_ds->objectName().isEmpty()) {
        try {
            SalvaColunasGrid(dbgCadastro, nomeLayout());
        } catch (const std::exception&) {
            // A layout that cannot be written is not worth stopping the user for.
        }
    }
    QDialog::done(resultado);
}

void TformCadGrid::reject()
{
    // Leaving with a row being typed: the user says whether to keep it.
    if (m_ds && m_ds->Active() && m_ds->emEdicao()) {
        if (!ExecutaAcao([this] { ConfirmaGravacao(*m_ds); })) return;
        if (m_ds->emEdicao()) return;
    }
    QDialog::reject();
}

int AbreCadGrid(const QString& caption, DataSet* ds)
{
    if (!ds) return QDialog::Rejected;
    const bool estavaFechado = !ds->Active();
    // The list is a data module's: what the window changes on it (statement, filter) is put back.
    const DataSet::Instantaneo antes = ds->guarda();
    auto devolve = [&] {
        if (estavaFechado && ds->Active()) {
            if (ds->emEdicao()) ds->Cancel();
            ds->Close();
        }
        ds->restaura(antes);
    };
    if (estavaFechado) ds->Open();
    int resultado = QDialog::Rejected;
    try {
        resultado = AbreFormModal<TformCadGrid>(nullptr, caption, ds);
    } catch (...) {
        devolve();
        throw;
    }
    devolve();
    return resultado;
}
