/*
 * Imports a bank's collection return file, shows its titles in a grid and settles the paid ones.
 * The position in the bank combo drives the work: it selects the file layout, the suggested folder
 * and the rows shown. Reading a file yields a reading number, kept in m_leitura, and the grid's
 * query is bound to it, so the window shows its own import. Settling passes the ids of the loaded
 * rows to LoteBoleta, then reopens the query to show the outcome. Wherever the query is reopened,
 * filtra is called again, and closing the window discards the reading.
 */
#include "finance/formContaRetCob.h"

#include "finance/LoteBoleta.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The position is the bank's number throughout this code: it is compared with CODBANCO, cast to
// Cobranca::LeiauteRetorno and used to index PastasRetorno. Reordering or inserting a name would
// attach rows and layouts to the wrong bank.
const char* const Bancos[] = {"Caixa", "Bradesco", "Unibanco", "Itaú", "Itaú 2", "Brasil", "Santander", "Unicred", "Sicoob", "Sicoob 240"};
// Runs parallel to Bancos and needs one entry per bank. A null pointer means the bank has no
// folder parameter, and the file dialog then gets an empty start folder.
const char* const PastasRetorno[] = {"CE_PASTA_RETORNO", "BD_PASTA_RETORNO", "UN_PASTA_RETORNO", "IT_PASTA_RETORNO", "IT_PASTA_RETORNO",
                                     nullptr, nullptr, nullptr, nullptr, nullptr};

// Qt makes push buttons in a dialog auto-default, so Enter in a field could press one of them.
// That is turned off here because keyPressEvent gives Enter its own meaning.
QPushButton* botao(QWidget* dono, QLayout* l, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

} // namespace

// Returns a reference so that other code can install the invoice routine by assigning to it. Being
// a local static, the function object is created on first use, even if that happens during the
// start-up of another unit. While it is empty the button only shows a notice.
std::function<void(TformContaRetCob&)>& TformContaRetCob::GeraNFSe()
{
    static std::function<void(TformContaRetCob&)> f;
    return f;
}

TformContaRetCob::TformContaRetCob(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formContaRetCob"));
    setWindowTitle(QStringLiteral("Retorno de Cobrança"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Banco"), this));
    cbBanco = new QComboBox(this);
    cbBanco->setObjectName(QStringLiteral("cbBanco"));
    for (const char* b : Bancos) cbBanco->addItem(QString::fromUtf8(b));
    // No bank is preselected: reading and settling both return at once until the user picks one,
    // so a file is not parsed with a layout nobody chose.
    cbBanco->setCurrentIndex(-1);
    topo->addWidget(cbBanco);
    topo->addWidget(new QLabel(QStringLiteral("Arquivo Txt do Retorno"), this));
    eArquivo = new QLineEdit(this);
    eArquivo->setObjectName(QStringLiteral("eArquivo"));
    topo->addWidget(eArquivo, 1);
    btnFat = botao(this, topo, "btnFat", QStringLiteral("..."));
    btnLer = botao(this, topo, "btnLer", QStringLiteral("&Ler Arquivo"));
    raiz->addLayout(topo);
    auto* filtro = new QHBoxLayout;
    rbBaixadas = new QRadioButton(QStringLiteral("Baixadas"), this);
    rbBaixadas->setObjectName(QStringLiteral("rbBaixadas"));
    rbOutras = new QRadioButton(QStringLiteral("Outras"), this);
    rbOutras->setObjectName(QStringLiteral("rbOutras"));
    rbTodas = new QRadioButton(QStringLiteral("Todas"), this);
    rbTodas->setObjectName(QStringLiteral("rbTodas"));
    rbTodas->setChecked(true);
    for (QRadioButton* r : {rbBaixadas, rbOutras, rbTodas}) filtro->addWidget(r);
    filtro->addStretch(1);
    raiz->addLayout(filtro);

    // The window's own reading (none until a file is read).
    m_ds = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT * FROM CNT_RETORNO_COBRANCA WHERE LEITURA = :LEITURA ORDER BY ID_RETORNO_COBRANCA"),
                       this);
    m_ds->setParametro(QStringLiteral("LEITURA"), 0);
    m_ds->setObjectName(QStringLiteral("cdsRetCob"));
    const std::pair<const char*, const char*> colunas[] = {{"NUMERO", "Nº Conta"}, {"NOSSONUMERO", "Nosso nº"}, {"NOME", "Nome do Cliente"},
                                                           {"VALOR", "Valor"}, {"VALORPAGO", "Valor Pago"}, {"JUROS", "Juros"},
                                                           {"DATA", "Dt.Transação"}, {"DESPESA", "Despesas"}, {"DESCONTO", "Desconto"},
                                                           {"PROCESSAMENTO", "Retorno após tratamento"}, {"DTVENCIMENTO", "Vencimento"}};
    QStringList campos;
    for (const auto& [campo, rotulo] : colunas) {
        const QString c = QLatin1String(campo);
        // The type follows from the field name: DATA and names starting with DT are dates, the
        // four listed names are text, and what is left becomes money, such as JUROS or DESPESA. A
        // new text column must be added to the list or it will be treated as an amount.
        const TipoCampo t = c.startsWith(QLatin1String("DT")) || c == QLatin1String("DATA") ? TipoCampo::Data
                            : c == QLatin1String("NUMERO") || c == QLatin1String("NOSSONUMERO") || c == QLatin1String("NOME") ||
                                      c == QLatin1String("PROCESSAMENTO")
                                ? TipoCampo::Texto
                                : TipoCampo::Moeda;
        m_ds->adicionaCampo(c, t).setDisplayLabel(QString::fromUtf8(rotulo));
        // DTVENCIMENTO is defined as a field but kept out of the grid; the printed listing uses
        // it.
        if (c != QLatin1String("DTVENCIMENTO")) campos << c;
    }
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(m_ds);
    DBGrid1->modelo()->defineColunas(campos);
    DBGrid1->modelo()->setSomenteLeitura(true);
    // The customer and the outcome of the settlement are read in full ("Baixado Anteriormente").
    DBGrid1->defineLargura(QStringLiteral("NOME"), 250);
    DBGrid1->defineLargura(QStringLiteral("PROCESSAMENTO"), 200);
    DBGrid1->installEventFilter(this);
    raiz->addWidget(DBGrid1, 1);
    mObservacao = new QPlainTextEdit(this);
    mObservacao->setObjectName(QStringLiteral("mObservacao"));
    mObservacao->setReadOnly(true);
    mObservacao->setMaximumHeight(60);
    raiz->addWidget(mObservacao);
    auto* baixo = new QHBoxLayout;
    btnTratar = botao(this, baixo, "btnTratar", QStringLiteral("&Tratar"));
    btnImprimeNota = botao(this, baixo, "btnImprimeNota", QStringLiteral("Im&primir"));
    btnExcluir = botao(this, baixo, "btnExcluir", QStringLiteral("Excluir"));
    baixo->addWidget(new QLabel(QStringLiteral("Situação da tributação"), this));
    cbSituacao = new QComboBox(this);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    cbSituacao->addItems({QStringLiteral("TRIBUTADA NO PRESTADOR"), QStringLiteral("TRIBUTADA NO TOMADOR"), QStringLiteral("ISENTA"),
                          QStringLiteral("IMUNE"), QStringLiteral("NAO TRIBUTADA")});
    baixo->addWidget(cbSituacao);
    btnGerarNFSe = botao(this, baixo, "btnGerarNFSe", QStringLiteral("Gerar NFSe"));
    baixo->addStretch(1);
    btnFechar = botao(this, baixo, "btnFechar", QStringLiteral("&Fechar"));
    raiz->addLayout(baixo);

    // Wraps a handler so that it runs through ExecutaAcao, including those that throw, such as
    // btnLerClick on a file it cannot open. The close button does not need it and goes straight to
    // reject.
    auto protegido = [](std::function<void()> f) { return [f] { ExecutaAcao(f); }; };
    connect(btnFat, &QPushButton::clicked, this, protegido([this] { btnFatClick(); }));
    connect(btnLer, &QPushButton::clicked, this, protegido([this] { btnLerClick(); }));
    connect(btnTratar, &QPushButton::clicked, this, protegido([this] { btnTratarClick(); }));
    connect(btnImprimeNota, &QPushButton::clicked, this, protegido([this] { btnImprimeNotaClick(); }));
    connect(btnExcluir, &QPushButton::clicked, this, protegido([this] { btnExcluirClick(); }));
    connect(btnGerarNFSe, &QPushButton::clicked, this, protegido([this] {
                if (GeraNFSe())
                    GeraNFSe()(*this);
                else
                    Dialogos::MostraAviso(QStringLiteral("Emissão de NFS-e não disponível nesta instalação."));
            }));
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // The filter signals are connected only now that m_ds exists. The initial setCurrentIndex and
    // setChecked calls above would otherwise reach filtra before there is a dataset.
    connect(cbBanco, &QComboBox::currentIndexChanged, this, [this] { filtra(); });
    // A change of choice toggles two buttons, one off and one on; reacting only to the one
    // switched on applies the filter once.
    for (QRadioButton* r : {rbBaixadas, rbOutras, rbTodas}) connect(r, &QRadioButton::toggled, this, [this](bool l) { if (l) filtra(); });
    // Keeps the note box on the current row's OBSERVACAO and clears it when no row is left.
    connect(m_ds, &DataSet::rolou, this, [this] {
        mObservacao->setPlainText(m_ds->IsEmpty() ? QString() : m_ds->FieldByName(QStringLiteral("OBSERVACAO")).AsString());
    });
    resize(900, 520);
    m_ds->Open();
    filtra();
}

// An exception leaving a destructor would terminate the program, so a failure to discard the
// reading is swallowed here.
TformContaRetCob::~TformContaRetCob()
{
    try {
        LoteBoleta::DescartaLeituraRetorno(m_leitura);
    } catch (const std::exception&) {
        // left for the next reading of any workstation, which removes readings of days before
    }
}

// The lambda holds copies of the choices, not the widgets, so this must be called again after a
// change of bank or radio button. Baixadas keeps rows with a paid amount above zero, Outras those
// at zero or below: a title with 150.00 paid shows under the first, one with 0.00 under the
// second. With no bank chosen the index is -1.
void TformContaRetCob::filtra()
{
    const int banco = cbBanco->currentIndex();
    const bool baixadas = rbBaixadas->isChecked(), outras = rbOutras->isChecked();
    m_ds->OnFilterRecord = [banco, baixadas, outras](DataSet& d) {
        // Index 0 is a real bank, so a null CODBANCO is refused explicitly instead of relying on
        // what it gives as an integer.
        if (d.FieldByName(QStringLiteral("CODBANCO")).AsInteger() != banco || d.FieldByName(QStringLiteral("CODBANCO")).IsNull()) return false;
        const Currency pago = d.FieldByName(QStringLiteral("VALORPAGO")).AsCurrency();
        if (baixadas) return pago > Currency();
        if (outras) return pago <= Currency();
        return true;
    };
    m_ds->setFiltered(true);
}

// Only fills in the path; the file is read when btnLerClick runs. Cancelling the dialog leaves
// path and filter unchanged.
void TformContaRetCob::btnFatClick()
{
    const int b = cbBanco->currentIndex();
    QString pasta;
    // The index test comes first because -1, no bank chosen, would read outside the table.
    if (b >= 0 && PastasRetorno[b]) pasta = PegaParametro(QLatin1String(PastasRetorno[b])).Texto().trimmed();
    if (!pasta.isEmpty()) pasta = Caminhos::mapeia(pasta);
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Arquivo de retorno"), pasta,
                                                         QStringLiteral("Arquivos Retornos (*.RET *.TXT *.ret *.txt)"));
    if (arquivo.isEmpty()) return;
    eArquivo->setText(arquivo);
    // Returns to the full view, so that a filter left from earlier work does not hide titles of
    // the next file.
    rbTodas->setChecked(true);
}

// Does nothing without a path or a bank. The previous reading number goes into the import and the
// new one replaces it, so the destructor later discards the latest reading.
void TformContaRetCob::btnLerClick()
{
    const QString arquivo = eArquivo->text().trimmed();
    if (arquivo.isEmpty() || cbBanco->currentIndex() < 0) return;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(("Não foi possível abrir o arquivo " + arquivo).toStdString());
    const LoteBoleta::LeituraRetorno lida =
        LoteBoleta::ImportaRetorno(static_cast<Cobranca::LeiauteRetorno>(cbBanco->currentIndex()), f, m_leitura);
    m_leitura = lida.leitura;
    // The query takes LEITURA as a parameter, so it is closed and opened again to fetch the rows
    // of the new reading.
    m_ds->Close();
    m_ds->setParametro(QStringLiteral("LEITURA"), m_leitura);
    m_ds->Open();
    filtra();
    Dialogos::Mensagem(QStringLiteral("%1 título(s) lido(s).").arg(lida.titulos));
}

// Gives the ids in row order, or an empty list while the dataset is closed.
QList<int> TformContaRetCob::linhasDaGrade() const
{
    QList<int> r;
    if (!m_ds->Active()) return r;
    // Rows may be fetched in portions; without this the loop would stop at those loaded so far and
    // the rest would not be settled.
    m_ds->FetchAll();
    const int c = m_ds->FieldByName(QStringLiteral("ID_RETORNO_COBRANCA")).Index();
    for (int i = 0; i < m_ds->linhasLidas(); ++i) r << m_ds->valorNaLinha(i, c).toInt();
    return r;
}

// With no rows the question is skipped but the call still goes through, ending in the notice to
// read a file first. After settling, the query is reopened because the outcome is shown from the
// PROCESSAMENTO column of the table.
void TformContaRetCob::btnTratarClick()
{
    if (cbBanco->currentIndex() < 0) return;
    const QList<int> ids = linhasDaGrade();
    // Settling closes instalments and posts to the cash: asked first.
    if (!ids.isEmpty() && !Dialogos::Confirma(QStringLiteral("Baixar as contas pagas deste retorno?"))) return;
    LoteBoleta::ResultadoTratamento r;
    try {
        r = LoteBoleta::TrataRetorno(static_cast<Cobranca::LeiauteRetorno>(cbBanco->currentIndex()), ids);
    } catch (const std::runtime_error& e) {
        // The missing-configuration case is recognised by its text alone, so the message thrown
        // must stay identical to this constant. It becomes a plain notice and the grid is left as
        // it was; other errors go on to the caller.
        if (QString::fromUtf8(e.what()) != LoteBoleta::MsgConfigureCobranca) throw;
        Dialogos::MostraAviso(LoteBoleta::MsgConfigureCobranca);
        return;
    }
    // Reopening loses the position, so the row number is kept and restored. The later bounds check
    // covers a grid that now has fewer rows.
    const int linha = m_ds->RecNo();
    m_ds->Close();
    m_ds->Open();
    filtra();
    if (linha > 0 && linha <= m_ds->linhasLidas()) m_ds->setRecNo(linha);
    // Refusals take precedence: with 3 settled and 1 refused, the user sees the error for the 1.
    // When titles were settled and none refused, no message appears and the grid shows the result.
    if (r.recusados > 0)
        Dialogos::MostraErro(QStringLiteral("%1 título(s) não baixado(s): o banco de dados recusou a baixa (veja a coluna \"Retorno após tratamento\").")
                                 .arg(r.recusados));
    else if (r.baixados == 0)
        Dialogos::MostraAviso(ids.isEmpty() ? QStringLiteral("Nenhum título a tratar: leia o arquivo de retorno do banco.")
                                            : QStringLiteral("Nenhum título foi baixado (veja a coluna \"Retorno após tratamento\")."));
}

// Prints the rows of the current view whose VALOR is above zero. The field tags number the
// listing's columns from 1 to 10, in an order different from the grid's, and JUROS gets no number
// here.
void TformContaRetCob::btnImprimeNotaClick()
{
    const std::pair<const char*, int> posicoes[] = {{"NUMERO", 1}, {"NOME", 2}, {"NOSSONUMERO", 3}, {"VALOR", 4}, {"DTVENCIMENTO", 5},
                                                    {"DESPESA", 6}, {"DESCONTO", 7}, {"DATA", 8}, {"VALORPAGO", 9}, {"PROCESSAMENTO", 10}};
    for (const auto& [campo, pos] : posicoes) m_ds->FieldByName(QLatin1String(campo)).Tag = pos;
    m_ds->Tag = 10;
    // The current filter is copied so that the new one can call it and add its own condition.
    // Calling m_ds->OnFilterRecord inside the lambda instead would make it call itself.
    const auto filtroAntes = m_ds->OnFilterRecord;
    m_ds->OnFilterRecord = [filtroAntes](DataSet& d) {
        return (!filtroAntes || filtroAntes(d)) && d.FieldByName(QStringLiteral("VALOR")).AsCurrency() > Currency();
    };
    m_ds->setFiltered(true);
    Campo& pago = m_ds->FieldByName(QStringLiteral("VALORPAGO"));
    pago.setReadOnly(true);
    // Printing leaves VALORPAGO read-only and the filter narrowed, so both are put back on failure
    // as well as on success. Calling filtra rebuilds the filter from the widgets, which drops the
    // VALOR condition.
    try {
        AbreImpressao(QStringLiteral("RETORNO DA COBRANCA"), QString(), *m_ds);
    } catch (...) {
        pago.setReadOnly(false);
        filtra();
        throw;
    }
    pago.setReadOnly(false);
    filtra();
}

// Deletes the current row from the imported batch only; the statement does not touch the account
// behind it. The id is read before the dataset is closed, while the row is still current.
void TformContaRetCob::btnExcluirClick()
{
    if (m_ds->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir este lançamento do lote?"))) return;
    dmSYS->Executa(QStringLiteral("DELETE FROM CNT_RETORNO_COBRANCA WHERE ID_RETORNO_COBRANCA = ?"),
                   {m_ds->FieldByName(QStringLiteral("ID_RETORNO_COBRANCA")).AsInteger()});
    m_ds->Close();
    m_ds->Open();
    filtra();
}

// Returning true swallows the key before the grid sees it, so Delete, Shift and Control presses
// have no effect there. Other events follow the normal path.
bool TformContaRetCob::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Delete || k == Qt::Key_Shift || k == Qt::Key_Control) return true;
    }
    return QDialog::eventFilter(o, e);
}

// Enter, on the main keyboard or the keypad, clicks the focused button or otherwise moves to the
// next field. It returns without calling QDialog, whose own handling would look for a default
// button.
void TformContaRetCob::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
            return;
        }
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

namespace {

// The same window is registered under two menus at program load. The second entry carries a
// condition, true when the line of business contains COOPERATIVA after upper-casing. It is passed
// as a function, so the line of business is not looked up during start-up registration.
const bool menus = [] {
    MenuPrincipal::Registra({{QStringLiteral("Cobrança"), QStringLiteral("Retorno de Cobrança")}, QStringLiteral("Cobrança"),
                             QStringLiteral("Retorno de Cobrança"), [] { AbreFormModal<TformContaRetCob>(formPrincipal); }, {}, {},
                             QStringLiteral("actRetornoCobrancaExecute")});
    MenuPrincipal::Registra({{QStringLiteral("Cooperativa"), QStringLiteral("Retorno de Cobrança")}, QStringLiteral("Cooperativa"),
                             QStringLiteral("Retorno de Cobrança"), [] { AbreFormModal<TformContaRetCob>(formPrincipal); },
                             [] { return PegaRamoAtividade().toUpper().contains(QLatin1String("COOPERATIVA")); }, {},
                             QStringLiteral("actCopRetornoCobrancaExecute")});
    return true;
}();

} // namespace
