/*
 * Keeps the chosen sale documents in m_selecao and passes their ids to CapturaOS, once to list
 * their goods and once to write them into the note held by reference. The memos are only a
 * rendering of m_selecao, so a handler that changes the selection ends in mostraSelecao(). The
 * goods list lives twice, in m_itens and in cdsItens, in the same order, and the suggestions rely
 * on that match to find the item of the current row. A number from the billing queue goes through
 * the same Adicionar and Capturar handlers a user would press, told apart only by a non-empty
 * m_numeroFila.
 */
#include "fiscal/invoices/formNotaFiscalCapturar.h"

#include "framework/MenuPrincipal.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Describes one dataset column. The title is read as UTF-8 and so may carry accents, while name
// and format are read as Latin-1; a null format leaves the field without a display format of its
// own.
struct ColunaCapturar {
    const char* nome;
    TipoCampo tipo;
    const char* titulo;
    const char* formato;
};

// Declares the columns in the order given, then creates the dataset, so a column has to be in the
// list before CreateDataSet runs. The owner passed in becomes the dataset's parent.
DataSet* listaCapturar(QObject* dono, const char* nome, std::initializer_list<ColunaCapturar> colunas)
{
    auto* ds = new DataSet(dono);
    ds->setObjectName(QLatin1String(nome));
    for (const ColunaCapturar& c : colunas) {
        // Only text columns get a size: DESCRICAO is declared with 50, the integer and decimal
        // columns with 0.
        Campo& f = ds->adicionaCampo(QLatin1String(c.nome), c.tipo, c.tipo == TipoCampo::Texto ? 50 : 0);
        f.setDisplayLabel(QString::fromUtf8(c.titulo));
        if (c.formato) f.setDisplayFormat(QLatin1String(c.formato));
    }
    ds->CreateDataSet();
    return ds;
}

// An absent value becomes an invalid QVariant instead of 0, which keeps "no grade balance" or "no
// margin" apart from a real zero in the lists.
QVariant opcionalCapturar(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

QPushButton* botaoCapturar(QWidget* dono, const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto, dono), nome);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter typed in a
    // field could then click one. Switching it off leaves Enter to keyPressEvent, which moves the
    // focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The note is kept by reference and must outlive the dialog. The queue number is trimmed first, so
// one made of blanks counts as none and the window waits for the user.
TformNotaFiscalCapturar::TformNotaFiscalCapturar(QWidget* owner, NotaFiscal& nota, const QString& numeroFila)
    : QDialog(owner), m_nota(nota), m_numeroFila(numeroFila.trimmed())
{
    setObjectName(QStringLiteral("formNotaFiscalCapturar"));
    setWindowTitle(QStringLiteral("Capturar OS"));
    auto* raiz = new QVBoxLayout(this);

    // The documents.
    auto* topo = new QGridLayout;
    eNota = Nomeado(new QLineEdit(this), "eNota");
    eNota->setMaximumWidth(120);
    btnAdicionar = botaoCapturar(this, "btnAdicionar", QStringLiteral("&Adicionar"));
    btnRemover = botaoCapturar(this, "btnRemover", QStringLiteral("&Remover"));
    btnLimpar = botaoCapturar(this, "btnLimpar", QStringLiteral("&Limpar Seleção"));
    btnCapturar = botaoCapturar(this, "btnCapturar", QStringLiteral("&Capturar Mercadorias"));
    meCapturar = Nomeado(new QPlainTextEdit(this), "meCapturar");
    meCapturar->setReadOnly(true);
    meCapturar->setFont(QFont(QStringLiteral("Courier New"), 9));
    meCapturar->setMaximumHeight(90);
    meID = Nomeado(new QPlainTextEdit(this), "meID");
    meID->setReadOnly(true);
    // Never shown: mostraSelecao() writes the ids text here, but the capture takes its ids from
    // m_selecao through documentos(), so changing this memo alone has no effect on it.
    meID->setVisible(false);
    topo->addWidget(new QLabel(QStringLiteral("Nº Nota:"), this), 0, 0);
    topo->addWidget(eNota, 0, 1);
    topo->addWidget(btnAdicionar, 0, 2);
    topo->addWidget(btnRemover, 0, 3);
    topo->addWidget(btnLimpar, 0, 4);
    topo->addWidget(btnCapturar, 0, 5);
    topo->addWidget(meCapturar, 1, 0, 1, 6);
    raiz->addLayout(topo);

    // The goods of the documents.
    auto* gbItens = Nomeado(new QGroupBox(QStringLiteral("Ítens da Nota"), this), "gbItens");
    auto* li = new QVBoxLayout(gbItens);
    auto* barra = new QHBoxLayout;
    btnMostrar = botaoCapturar(gbItens, "btnMostrar", QStringLiteral("Mostrar Ítens"));
    auto* gbExibir = Nomeado(new QGroupBox(QStringLiteral("Exibir"), gbItens), "gbExibir");
    auto* le = new QHBoxLayout(gbExibir);
    rbTodos = Nomeado(new QRadioButton(QStringLiteral("Todos"), gbExibir), "rbTodos");
    rbSemSaldo = Nomeado(new QRadioButton(QStringLiteral("Sem Saldo"), gbExibir), "rbSemSaldo");
    rbTodos->setChecked(true);
    le->addWidget(rbTodos);
    le->addWidget(rbSemSaldo);
    barra->addWidget(btnMostrar);
    barra->addWidget(gbExibir);
    barra->addStretch();
    li->addLayout(barra);
    // The names must match those btnMostrarClick passes to FieldByName; a column renamed here has
    // to be renamed there too.
    cdsItens = listaCapturar(this, "cdsItens",
                             {{"ID_MERCADORIA", TipoCampo::Inteiro, "Código", nullptr},
                              {"DESCRICAO", TipoCampo::Texto, "Descrição", nullptr},
                              {"CODGRUPO", TipoCampo::Inteiro, "Grupo", nullptr},
                              {"VALORMERCADORIA", TipoCampo::Decimal, "Preço", "#,##0.00"},
                              {"QUANTIDADE", TipoCampo::Decimal, "Quantidade", "#,##0.00"},
                              {"SALDO", TipoCampo::Decimal, "Saldo", "#,##0.00"},
                              {"SALDOGRADE", TipoCampo::Decimal, "Sld.Grade", "#,##0.00"}});
    dbgItens = Nomeado(new DBGrid(gbItens), "dbgItens");
    dbgItens->setDataSet(cdsItens);
    dbgItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgItens->defineLargura(QStringLiteral("DESCRICAO"), 280);
    li->addWidget(dbgItens, 1);
    raiz->addWidget(gbItens, 1);

    // Similar products with stock for the selected row.
    auto* gbSugestoes = Nomeado(new QGroupBox(QStringLiteral("Sugestões"), this), "gbSugestoes");
    auto* ls = new QVBoxLayout(gbSugestoes);
    auto* bs = new QHBoxLayout;
    eQteCaracteres = Nomeado(new QLineEdit(gbSugestoes), "eQteCaracteres");
    // Output only: btnSugestaoClick writes the character count that came back with the
    // suggestions.
    eQteCaracteres->setReadOnly(true);
    eQteCaracteres->setMaximumWidth(50);
    // This percentage serves both the suggestions and the capture itself, so changing it affects
    // more than the list below.
    ePercentual = Nomeado(new QLineEdit(QStringLiteral("20"), gbSugestoes), "ePercentual");
    ePercentual->setMaximumWidth(60);
    btnSugestao = botaoCapturar(gbSugestoes, "btnSugestao", QStringLiteral("Sugestão"));
    bs->addWidget(new QLabel(QStringLiteral("Qte Caracteres"), gbSugestoes));
    bs->addWidget(eQteCaracteres);
    bs->addWidget(new QLabel(QStringLiteral("Percentual %:"), gbSugestoes));
    bs->addWidget(ePercentual);
    bs->addWidget(btnSugestao);
    bs->addStretch();
    ls->addLayout(bs);
    cdsSugestoes = listaCapturar(this, "cdsSugestoes",
                                 {{"ID_MERCADORIA", TipoCampo::Inteiro, "Código", nullptr},
                                  {"DESCRICAO", TipoCampo::Texto, "Descrição", nullptr},
                                  {"PRECOVENDA", TipoCampo::Decimal, "Preço", "#,##0.00"},
                                  {"DIFERENCA", TipoCampo::Decimal, "Diferença", "#,##0.00"},
                                  {"PRECOCUSTO", TipoCampo::Decimal, "Pr.Custo", "#,##0.00"},
                                  {"MARGEM", TipoCampo::Decimal, "Margem", "#,##0.00"},
                                  {"SALDO", TipoCampo::Decimal, "Saldo", "#,##0.00"}});
    dbgSugestoes = Nomeado(new DBGrid(gbSugestoes), "dbgSugestoes");
    dbgSugestoes->setDataSet(cdsSugestoes);
    dbgSugestoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgSugestoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgSugestoes->defineLargura(QStringLiteral("DESCRICAO"), 280);
    ls->addWidget(dbgSugestoes, 1);
    raiz->addWidget(gbSugestoes, 1);

    connect(btnAdicionar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAdicionarClick(); }); });
    connect(btnRemover, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnRemoverClick(); }); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnLimparClick(); }); });
    connect(btnCapturar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCapturarClick(); }); });
    connect(btnMostrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnMostrarClick(); }); });
    connect(btnSugestao, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSugestaoClick(); }); });
    resize(960, 620);

    // Opening: nothing selected, no result yet; with a number from the billing queue the
    // document is added and captured at once, and the window closes a second later.
    if (!m_numeroFila.isEmpty()) {
        // The zero timer waits for the event loop, so the constructor has finished before any
        // message box of the two handlers can open. If the number yields no document, the
        // selection stays empty, btnCapturarClick returns at once and Tag remains 0.
        QTimer::singleShot(0, this, [this] {
            ExecutaAcao([this] {
                eNota->setText(m_numeroFila);
                btnAdicionarClick();
                btnCapturarClick();
            });
            // Cleared only after both handlers have run, because each passes "m_numeroFila is not
            // empty" on to CapturaOS; clearing it earlier would make them treat the number as
            // typed by hand.
            m_numeroFila.clear();
            CapturaOS::NumeroFila().clear();
            // The dialog is accepted even when nothing was captured, so the caller has to look at
            // Tag and not at the dialog result.
            QTimer::singleShot(1000, this, &QDialog::accept);
        });
    }
}

TformNotaFiscalCapturar::~TformNotaFiscalCapturar() = default;

// Ids in the order the documents were added. Both the goods list and the capture use it, so they
// work on the same documents.
QList<int> TformNotaFiscalCapturar::documentos() const
{
    QList<int> ids;
    for (const NotaFiscal::DocumentoCaptura& d : m_selecao) ids << d.id;
    return ids;
}

// Accepts a decimal comma or point: "12,5" becomes "12.5" and gives 12.5. Text that does not parse
// gives 0, as do an empty field and a value with both separators, "1.234,5" turning into
// "1.234.5".
double TformNotaFiscalCapturar::percentual() const
{
    return QString(ePercentual->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// Redraws both memos from m_selecao and readies the input for the next number. It has to follow
// each change of the selection, otherwise the screen shows documents that are no longer, or not
// yet, in it.
void TformNotaFiscalCapturar::mostraSelecao()
{
    const auto [linhas, ids] = NotaFiscal::TextosSelecao(m_selecao, 40);
    meCapturar->setPlainText(linhas);
    meID->setPlainText(ids);
    eNota->clear();
    eNota->setFocus();
}

void TformNotaFiscalCapturar::btnAdicionarClick()
{
    const QString numero = eNota->text().trimmed();
    if (numero.isEmpty()) return;
    // The current selection goes along so that the check can take the documents already chosen
    // into account.
    const CapturaOS::Verificacao v = CapturaOS::VerificaNumero(m_nota, numero, !m_numeroFila.isEmpty(), m_selecao);
    for (const CapturaOS::Verificacao::Mensagem& m : v.mensagens) {
        switch (m.tipo) {
        case CapturaOS::Verificacao::Tipo::Informacao:
            Dialogos::Mensagem(m.texto);
            break;
        case CapturaOS::Verificacao::Tipo::Aviso:
            Dialogos::MostraAviso(m.texto);
            break;
        case CapturaOS::Verificacao::Tipo::Erro:
            Dialogos::MostraErro(m.texto);
            break;
        }
    }
    // The presence of a document decides, not the messages: a warning may come with a document
    // that is still added. Without one the typed number stays in the field to be corrected and the
    // selection is unchanged.
    if (!v.documento) {
        eNota->setFocus();
        return;
    }
    m_selecao << *v.documento;
    mostraSelecao();
}

// Removes the document matching the typed number. When none matches, the position is negative and
// nothing is removed, yet the field is still cleared.
void TformNotaFiscalCapturar::btnRemoverClick()
{
    if (const int i = NotaFiscal::PosicaoNaSelecao(m_selecao, eNota->text()); i >= 0) m_selecao.removeAt(i);
    mostraSelecao();
}

// Empties the selection only; goods and suggestions already listed stay on screen until they are
// next refilled.
void TformNotaFiscalCapturar::btnLimparClick()
{
    m_selecao.clear();
    mostraSelecao();
}

// Refills m_itens and cdsItens together, in one order, so that record n of the dataset is
// m_itens[n - 1]. Sorting or filtering just one of them would make btnSugestaoClick work on the
// wrong item.
void TformNotaFiscalCapturar::btnMostrarClick()
{
    m_itens = CapturaOS::Itens(documentos(), rbSemSaldo->isChecked());
    // Keeps the grid from following each Append and Post; EnableControls after the loop must pair
    // with it.
    cdsItens->DisableControls();
    cdsItens->EmptyDataSet();
    for (const CapturaOS::Item& i : std::as_const(m_itens)) {
        cdsItens->Append();
        cdsItens->FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(i.idMercadoria);
        cdsItens->FieldByName(QStringLiteral("DESCRICAO")).SetValue(i.descricao);
        cdsItens->FieldByName(QStringLiteral("CODGRUPO")).SetValue(i.grupo);
        cdsItens->FieldByName(QStringLiteral("VALORMERCADORIA")).SetValue(i.preco);
        cdsItens->FieldByName(QStringLiteral("QUANTIDADE")).SetValue(i.quantidade);
        cdsItens->FieldByName(QStringLiteral("SALDO")).SetValue(i.saldo);
        cdsItens->FieldByName(QStringLiteral("SALDOGRADE")).SetValue(opcionalCapturar(i.saldoGrade));
        cdsItens->Post();
    }
    // Leaves the first item current, so a suggestion can be asked for without picking a row.
    cdsItens->First();
    cdsItens->EnableControls();
}

void TformNotaFiscalCapturar::btnSugestaoClick()
{
    if (m_itens.isEmpty() || cdsItens->IsEmpty()) return;
    // Record numbers count from 1 and the list from 0: record 3 is m_itens[2]. The range check
    // below also covers the case of no current record.
    const int linha = cdsItens->RecNo() - 1;
    if (linha < 0 || linha >= m_itens.size()) return;
    const CapturaOS::Item& item = m_itens.at(linha);
    dbgSugestoes->setVisible(false);
    CapturaOS::Sugestoes s = CapturaOS::Sugere(item, percentual(), true, {});
    // A second search, with the flag turned off, runs only when the first found no rows. Its
    // result replaces the first one whole, including the character count shown above the grid.
    if (s.linhas.isEmpty()) s = CapturaOS::Sugere(item, percentual(), false, {});
    eQteCaracteres->setText(s.caracteres > 0 ? QString::number(s.caracteres) : QString());
    cdsSugestoes->DisableControls();
    cdsSugestoes->EmptyDataSet();
    for (const CapturaOS::Sugestao& g : std::as_const(s.linhas)) {
        cdsSugestoes->Append();
        cdsSugestoes->FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(g.idMercadoria);
        cdsSugestoes->FieldByName(QStringLiteral("DESCRICAO")).SetValue(g.descricao);
        cdsSugestoes->FieldByName(QStringLiteral("PRECOVENDA")).SetValue(g.preco);
        cdsSugestoes->FieldByName(QStringLiteral("DIFERENCA")).SetValue(g.diferenca);
        cdsSugestoes->FieldByName(QStringLiteral("PRECOCUSTO")).SetValue(g.custo);
        cdsSugestoes->FieldByName(QStringLiteral("MARGEM")).SetValue(opcionalCapturar(g.margem));
        cdsSugestoes->FieldByName(QStringLiteral("SALDO")).SetValue(g.saldo);
        cdsSugestoes->Post();
    }
    cdsSugestoes->First();
    cdsSugestoes->EnableControls();
    dbgSugestoes->setVisible(true);
}

// Does nothing, and says nothing, when no document is selected or the note is not being edited.
void TformNotaFiscalCapturar::btnCapturarClick()
{
    if (m_selecao.isEmpty() || !m_nota.editando()) return;
    // Every row is captured, whatever the list shows.
    rbTodos->setChecked(true);
    // Has to come after the radio button change, which it reads, and before the selection is
    // cleared, since documentos() would then be empty.
    btnMostrarClick();
    CapturaOS::Captura(m_nota, documentos(), !m_numeroFila.isEmpty(), percentual());
    // Reached only if Captura returns without throwing, so a failed capture leaves Tag as it was
    // and the selection in place for another try.
    Tag = 99;
    // Captured once: the list is emptied so that a second press adds nothing twice.
    m_selecao.clear();
    mostraSelecao();
}

// F6 counts only without modifiers, whereas Enter moves the focus with any of them held.
void TformNotaFiscalCapturar::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_F6) {
        ExecutaAcao([] { MenuPrincipal::Executa(QStringLiteral("actCadMercadoria")); });
        return;
    }
    // Enter moves to the next control (a button is pressed by it).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    // Remaining keys keep the QDialog behaviour, such as Esc rejecting the window.
    QDialog::keyPressEvent(e);
}
