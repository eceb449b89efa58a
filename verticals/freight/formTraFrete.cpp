/*
 * Shows one freight at a time and carries it through entry, closing, reopening, printing and its
 * CT-e. The record lives in m_frete: carrega or novo fills it, mostra copies it to the widgets,
 * coleta copies the widgets back, and salvar stores it and shows what the save returned.
 * m_editando separates viewing from editing and is read by habilitaBotoes, so it has to be set
 * before the buttons are refreshed. Button actions run inside passo, which turns refusals into
 * messages. The grids keep hidden codes beside their texts, under Qt::UserRole, for cities and
 * accounts.
 */
#include "verticals/freight/formTraFrete.h"

#include "finance/LoteBoleta.h"
#include "finance/formContaCadastro.h"
#include "finance/formLoteBoleta.h"
#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/Grade.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/ui/Componentes.h"
#include "platform/report/Saida.h"
#include "platform/ui/Dialogos.h"
#include "verticals/freight/CampoData.h"
#include "verticals/freight/ConsultaFrete.h"
#include "verticals/freight/ContratoFrete.h"
#include "verticals/freight/EncerramentoFrete.h"
#include "verticals/freight/formTraCTE.h"
#include "verticals/freight/formTraRPA.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QCompleter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Frete;

namespace {

// The one name under which this window's rights are looked up: showEvent, keyPressEvent and
// direito must all use the same text, or a right set in one place is not found in another.
const QString Formulario = QStringLiteral("formTraFrete");

// The tooltip is the caption without its accelerator mark, so "E&xcluir" gives "Excluir". It is
// more than a hint: direito passes it on as the button's description when a right is checked, so
// changing a tooltip changes that text too.
QPushButton* botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto, pai), nome);
    // In a dialog, Enter presses an auto-default button; turning this off keeps Enter free for
    // moving between fields and cells.
    b->setAutoDefault(false);
    QString dica = texto;
    b->setToolTip(dica.remove(QLatin1Char('&')));
    return b;
}

QLineEdit* edicao(QWidget* pai, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(pai), nome);
    return e;
}

QComboBox* lista(QWidget* pai, const char* nome)
{
    auto* c = Nomeado(new QComboBox(pai), nome);
    c->setMinimumWidth(220);
    return c;
}

// Refills a list and keeps the current choice when its id is still among the new items; otherwise
// the blank first item, id 0, is selected. Signals stay blocked throughout, so filling the owners'
// list does not set off the reload of the vehicles, and a caller that depends on the change must
// act on it itself.
void preenche(QComboBox* c, const QList<ItemLista>& itens)
{
    const int atual = c->currentData().toInt();
    c->blockSignals(true);
    c->clear();
    c->addItem(QString(), 0);
    for (const ItemLista& i : itens) c->addItem(i.nome, i.id);
    const int k = c->findData(atual);
    c->setCurrentIndex(k >= 0 ? k : 0);
    c->blockSignals(false);
}

// Selects the item with this id, or the blank one when the list does not have it, for instance a
// vehicle that is not among the owner's. Unlike preenche it leaves signals on, so choosing another
// owner here does reload the vehicles.
void escolhe(QComboBox* c, int id)
{
    const int k = c->findData(id);
    c->setCurrentIndex(k >= 0 ? k : 0);
}

QString dinheiro(const Currency& v) { return v.formatado(); }
Currency moeda(const QLineEdit* e) { return Currency::deTextoOuZero(e->text()); }
// toInt gives 0 for an empty or non-numeric text. mostra writes a 0 number as a blank field, so an
// empty number stays empty after going through coleta and back.
int inteiro(const QLineEdit* e) { return e->text().trimmed().toInt(); }
double numero(const QLineEdit* e) { return Currency::deTextoOuZero(e->text()).toDouble(); }
// QTableWidget returns null for a cell that was never set; such a cell reads as empty text.
QString texto(const QTableWidget* g, int l, int c) { return g->item(l, c) ? g->item(l, c)->text().trimmed() : QString(); }
// The grid takes ownership of the new item and deletes the one it replaces, together with any code
// held under Qt::UserRole. A code therefore has to be set after this call, as mostra does for
// cities and accounts.
void celula(QTableWidget* g, int l, int c, const QString& t) { g->setItem(l, c, new QTableWidgetItem(t)); }

QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* g = Nomeado(new QTableWidget(0, int(titulos.size()), pai), nome);
    g->setHorizontalHeaderLabels(titulos);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The cells of the legs and invoices grids: letters typed are upper-cased (accented ones too);
// Enter confirms the cell and walks to the next column, and on the last column ends the row's
// editing.
class DelegadoGradeFrete : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class picks the editor for the cell's value; upper-casing is attached only when
    // that editor is a line edit.
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(pai, o, i);
        if (auto* e = qobject_cast<QLineEdit*>(w)) maiusculas(e);
        return w;
    }
    static void maiusculas(QLineEdit* e)
    {
        // textEdited is emitted for the user's typing but not for setText, so the correction below
        // does not call this handler again. The editor is also the connection's context, which
        // ends the connection when the editor is destroyed.
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const QString m = t.toUpper();
            if (m == t) return;
            // setText sends the cursor to the end; without restoring it, a letter typed in the
            // middle of a word would throw the user to the end of the text.
            const int cursor = e->cursorPosition();
            e->setText(m);
            e->setCursorPosition(cursor);
        });
    }
    // Enter on the grid (not editing) or in a cell's editor: the next column, or the end of the row.
    static void avanca(QTableView* g)
    {
        const QModelIndex i = g->currentIndex();
        if (!i.isValid()) return;
        // Hidden columns are skipped. With the invoices' columns 1, 4 and 5 hidden, Enter goes
        // from 0 to 2, then to 3 and then to 6. On the last visible column the loop runs past the
        // end and the current cell stays where it is.
        int c = i.column() + 1;
        while (c < g->model()->columnCount() && g->isColumnHidden(c)) ++c;
        if (c < g->model()->columnCount()) g->setCurrentIndex(i.siblingAtColumn(c));
    }

protected:
    // Takes Enter from the cell's editor before the base class sees it; every other key and event
    // keeps the standard treatment, such as Tab and Esc.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* editor = qobject_cast<QWidget*>(o);
        if (editor && e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // The delegates are created with their grid as parent, and this is how the grid is
                // found. A delegate with another parent would still store and close the cell but
                // would not move on.
                auto* g = qobject_cast<QTableView*>(parent());
                // The value has to be committed while the editor still exists, so this comes
                // before closeEditor.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                if (g) {
                    // Focus goes back to the grid itself so that the next key reaches
                    // TeclasGradeFrete and the row buttons find a focused grid.
                    g->setFocus(Qt::OtherFocusReason);
                    avanca(g);
                }
                // The key ends here. Passing it on would let the base class commit and close the
                // same editor a second time.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(o, e);
    }
};

// The keys of the legs and invoices grids while no cell is being edited: I, A and E press the
// grid's insert, edit and delete buttons; Enter walks to the next column; Shift, Ctrl and Delete
// do nothing.
class TeclasGradeFrete : public QObject {
public:
    // The filter is a child of the grid and is destroyed with it, which is why the callers create
    // it without keeping the pointer. The instalment grids pass null for the three buttons.
    TeclasGradeFrete(QTableWidget* g, QPushButton* inserir, QPushButton* alterar, QPushButton* excluir)
        : QObject(g), m_grade(g), m_inserir(inserir), m_alterar(alterar), m_excluir(excluir)
    {
        g->installEventFilter(this);
    }

protected:
    // Returning true swallows the key; returning false lets the grid handle it as usual, which
    // keeps the arrows and the other keys working.
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Keys reach the grid itself only while no cell editor has the focus.
        if (e->type() != QEvent::KeyPress) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        switch (k->key()) {
        case Qt::Key_I:
        case Qt::Key_A:
        case Qt::Key_E:
            // With Ctrl or Alt held the letter is not a row command: Alt+A, for example, belongs
            // to the window's "&Alterar" button.
            if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
            AtalhoBotoesGrade(k->key(), m_inserir, m_alterar, m_excluir);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: DelegadoGradeFrete::avanca(m_grade); return true;
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Delete: return true;
        default: return false;
        }
    }

private:
    QTableWidget* m_grade;
    QPushButton *m_inserir, *m_alterar, *m_excluir;
};

// The leg's origin and destination: a city of the register (its code kept in the cell) or, when the
// text names none, the free text.
class CidadeDoTrecho : public DelegadoGradeFrete {
public:
    using DelegadoGradeFrete::DelegadoGradeFrete;
    // One instance serves both city columns. The combo must be made editable before its completer
    // and line edit are used, because a combo that is not editable has neither. NoInsert keeps
    // free text typed here out of the city list, which is shared by all the editors.
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* c = new QComboBox(pai);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setModel(cidades());
        c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        c->completer()->setFilterMode(Qt::MatchStartsWith);
        maiusculas(c->lineEdit());
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override
    {
        auto* c = static_cast<QComboBox*>(editor);
        // Clearing the selection first means the editor shows the cell's own text, be it a city or
        // free text, and not an entry of the list.
        c->setCurrentIndex(-1);
        c->setEditText(i.data().toString());
    }
    // Stores a text and a code together. "campinas - sp" is searched as "CAMPINAS - SP"; if found,
    // the cell gets the register's name without the state, and the city's code. An unknown place
    // keeps the upper-cased text with code 0.
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override
    {
        const QString texto = static_cast<QComboBox*>(editor)->currentText().trimmed().toUpper();
        const auto [codigo, nome] = achaCidade(texto);
        m->setData(i, codigo > 0 ? nome : texto);
        // The code is written even when it is 0; otherwise a cell changed from a city to free text
        // would keep the old city's code, and coleta would save that city.
        m->setData(i, codigo, Qt::UserRole);
    }
    // The city of a text: "NOME - UF" as the list shows it, or a name only one city has; 0 when none.
    static std::pair<int, QString> achaCidade(const QString& texto)
    {
        if (texto.isEmpty()) return {0, QString()};
        // Two rows are enough to tell a unique name from an ambiguous one. If a name exists in two
        // states, typing it alone brings two rows and gives no city, while typing it with " - "
        // and the state matches the full form. The ORDER BY puts rows matched by the full form
        // ahead of those matched by the bare name.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 2 CODCIDADE, TRIM(NOME) FROM CLF_CIDADE "
                                                    "WHERE UPPER(TRIM(NOME) || ' - ' || TRIM(SIGLAESTADO)) = ? OR UPPER(TRIM(NOME)) = ? "
                                                    "ORDER BY CASE WHEN UPPER(TRIM(NOME)) = ? THEN 1 ELSE 0 END"),
                                     {texto, texto, texto});
        QList<std::pair<int, QString>> achadas;
        while (q.next()) achadas << std::pair{q.value(0).toInt(), q.value(1).toString()};
        // With the state given the first row is the one; by the name alone it must be the only one.
        if (achadas.size() == 1 || (achadas.size() == 2 && texto.contains(QLatin1String(" - ")))) return achadas.first();
        return {0, QString()};
    }
    static QString nomeCidade(int codigo)
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TRIM(NOME) FROM CLF_CIDADE WHERE CODCIDADE = ?"), {codigo});
        // A code that is not in the register gives an empty name.
        return q.next() ? q.value(0).toString() : QString();
    }

private:
    // The city register as "NOME - UF", read when a leg's city is first edited in this window.
    QStandardItemModel* cidades() const
    {
        if (!m_cidades) {
            // Qt declares createEditor const, hence the mutable member and the const_cast. As a
            // child of the delegate, the model lives as long as the grid and is shared by every
            // editor, so a city registered meanwhile does not appear until the window is opened
            // again.
            m_cidades = new QStandardItemModel(const_cast<CidadeDoTrecho*>(this));
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TRIM(NOME) || ' - ' || TRIM(SIGLAESTADO) FROM CLF_CIDADE ORDER BY NOME, SIGLAESTADO"));
            while (q.next()) m_cidades->appendRow(new QStandardItem(q.value(0).toString()));
        }
        return m_cidades;
    }
    mutable QStandardItemModel* m_cidades = nullptr;
};

// Runs one step of the window: a refusal of the freight's rules is shown as it stands, a database
// refusal through the translator.
void passo(const std::function<void()>& f)
{
    // The freight refusal is caught first so that its own text is shown and not handed to the
    // database translator. Its handler ends in Abort, so ExecutaAcao does not see the refused step
    // as one that simply finished.
    ExecutaAcao([&f] {
        try {
            f();
        } catch (const RecusaFrete& r) {
            Dialogos::MostraAviso(r.mensagem());
            Abort();
        } catch (const std::runtime_error& e) {
            TrataErroGravacao(QString::fromUtf8(e.what()));
        }
    });
}

} // namespace

// Builds the widgets and connects them but reads no freight; the lists and the first record wait
// for showEvent. `codigos` is the sequence the navigation buttons walk through, and `codFrete` the
// freight shown first, with 0 opening a new one.
TformTraFrete::TformTraFrete(QWidget* owner, const QList<int>& codigos, int codFrete)
    : QDialog(owner), m_codigos(codigos), m_inicial(codFrete)
{
    setObjectName(QStringLiteral("formTraFrete"));
    setWindowTitle(QStringLiteral("Lançamento de Frete"));
    auto* v = new QVBoxLayout(this);

    auto* barra = new QHBoxLayout;
    btnNovo = botao(this, "btnNovo", QStringLiteral("&Novo"));
    btnAlterar = botao(this, "btnAlterar", QStringLiteral("&Alterar"));
    btnSalvar = botao(this, "btnSalvar", QStringLiteral("&Salvar"));
    btnCancelar = botao(this, "btnCancelar", QStringLiteral("&Cancelar"));
    btnExcluir = botao(this, "btnExcluir", QStringLiteral("E&xcluir"));
    btnPrimeiro = botao(this, "btnPrimeiro", QStringLiteral("|<"));
    btnAnterior = botao(this, "btnAnterior", QStringLiteral("<"));
    btnProximo = botao(this, "btnProximo", QStringLiteral(">"));
    btnUltimo = botao(this, "btnUltimo", QStringLiteral(">|"));
    btnEncerrar = botao(this, "btnEncerrar", QStringLiteral("Ence&rrar"));
    btnAtivar = botao(this, "btnAtivar", QStringLiteral("Ati&var"));
    btnParcelas = botao(this, "btnParcelas", QStringLiteral("Parce&las"));
    btnImprimir = botao(this, "btnImprimir", QStringLiteral("Im&primir"));
    btnCTe = botao(this, "btnCTe", QStringLiteral("CT-e"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("&Fechar"));
    for (QPushButton* b : {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnPrimeiro, btnAnterior, btnProximo, btnUltimo,
                           btnEncerrar, btnAtivar, btnParcelas, btnImprimir, btnCTe})
        barra->addWidget(b);
    barra->addStretch();
    barra->addWidget(btnFechar);
    v->addLayout(barra);


    auto* abas = new QTabWidget(this);
    auto* principal = new QWidget(abas);
    auto* g = new QGridLayout(principal);
    edtNumero = edicao(principal, "edtNumero");
    // The number is only displayed: coleta does not read this field back.
    edtNumero->setReadOnly(true);
    edtData = NovoCampoData(principal, "edtData");
    cbProprietario = lista(principal, "cbProprietario");
    cbCavalo = lista(principal, "cbCavalo");
    cbCarreta = lista(principal, "cbCarreta");
    cbMotorista = lista(principal, "cbMotorista");
    cbRemetente = lista(principal, "cbRemetente");
    cbDestinatario = lista(principal, "cbDestinatario");
    lblCTRC = Nomeado(new QLabel(QStringLiteral("CTRC"), principal), "lblCTRC");
    edtCTRC = edicao(principal, "edtCTRC");
    edtNumeroNF = edicao(principal, "edtNumeroNF");
    edtNumDT = edicao(principal, "edtNumDT");
    edtSenha = edicao(principal, "edtSenha");
    edtSenha->setMaxLength(10);
    // The grid row in use, shared by the helper below and by the rows added by hand; each addition
    // has to move it on, or two rows would land on top of each other.
    int l = 0;
    auto linha = [&](const QString& r1, QWidget* w1, const QString& r2, QWidget* w2) {
        g->addWidget(new QLabel(r1, principal), l, 0);
        g->addWidget(w1, l, 1);
        if (w2) {
            g->addWidget(new QLabel(r2, principal), l, 2);
            g->addWidget(w2, l, 3);
        }
        ++l;
    };
    linha(QStringLiteral("Número"), edtNumero, QStringLiteral("Data"), edtData);
    linha(QStringLiteral("Proprietário"), cbProprietario, QStringLiteral("Motorista"), cbMotorista);
    linha(QStringLiteral("Veículo"), cbCavalo, QStringLiteral("Carreta"), cbCarreta);
    linha(QStringLiteral("Remetente"), cbRemetente, QStringLiteral("Destinatário"), cbDestinatario);
    // Added by hand because this label is a member: mostra changes its text between "CTRC" and
    // "CTe".
    g->addWidget(lblCTRC, l, 0);
    g->addWidget(edtCTRC, l, 1);
    g->addWidget(new QLabel(QStringLiteral("Nº NF"), principal), l, 2);
    g->addWidget(edtNumeroNF, l++, 3);
    linha(QStringLiteral("DT"), edtNumDT, QStringLiteral("Senha"), edtSenha);

    auto* valores = new QGroupBox(QStringLiteral("Valores"), principal);
    auto* gv = new QGridLayout(valores);
    edtValorTotal = edicao(valores, "edtValorTotal");
    edtPedagio = edicao(valores, "edtPedagio");
    edtDescarga = edicao(valores, "edtDescarga");
    chkTemAdm = Nomeado(new QCheckBox(QStringLiteral("Taxa Administrativa"), valores), "chkTemAdm");
    edtTxAdm = edicao(valores, "edtTxAdm");
    edtValorTxAdm = edicao(valores, "edtValorTxAdm");
    chkTemIss = Nomeado(new QCheckBox(QStringLiteral("ISS"), valores), "chkTemIss");
    edtPercSeguro = edicao(valores, "edtPercSeguro");
    edtValorSeguro = edicao(valores, "edtValorSeguro");
    gv->addWidget(new QLabel(QStringLiteral("Valor do Frete"), valores), 0, 0);
    gv->addWidget(edtValorTotal, 0, 1);
    gv->addWidget(new QLabel(QStringLiteral("Vale Pedágio"), valores), 0, 2);
    gv->addWidget(edtPedagio, 0, 3);
    gv->addWidget(new QLabel(QStringLiteral("Descarga"), valores), 0, 4);
    gv->addWidget(edtDescarga, 0, 5);
    gv->addWidget(chkTemAdm, 1, 0);
    gv->addWidget(new QLabel(QStringLiteral("Taxa %"), valores), 1, 2);
    gv->addWidget(edtTxAdm, 1, 3);
    gv->addWidget(new QLabel(QStringLiteral("Valor Taxa"), valores), 1, 4);
    gv->addWidget(edtValorTxAdm, 1, 5);
    gv->addWidget(chkTemIss, 2, 0);
    gv->addWidget(new QLabel(QStringLiteral("Seguro %"), valores), 2, 2);
    gv->addWidget(edtPercSeguro, 2, 3);
    gv->addWidget(new QLabel(QStringLiteral("Valor Seguro"), valores), 2, 4);
    gv->addWidget(edtValorSeguro, 2, 5);
    g->addWidget(valores, l++, 0, 1, 4);
    edtObservacao = Nomeado(new QPlainTextEdit(principal), "edtObservacao");
    edtObservacao->setMaximumHeight(60);
    g->addWidget(new QLabel(QStringLiteral("Observação"), principal), l, 0);
    g->addWidget(edtObservacao, l++, 1, 1, 3);
    abas->addTab(principal, QStringLiteral("Dados Principais"));

    auto* trechos = new QWidget(abas);
    auto* vt = new QVBoxLayout(trechos);
    dbgTrechos = grade(trechos, "dbgTrechos", {QStringLiteral("Origem"), QStringLiteral("Destino"), QStringLiteral("Valor")});
    dbgTrechos->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Sets the delegate for the whole grid; the two city columns are then given their own, which
    // takes precedence there, leaving this one for the value column. Views do not take ownership
    // of delegates, so the grid is also made their parent.
    dbgTrechos->setItemDelegate(new DelegadoGradeFrete(dbgTrechos));
    auto* cidade = new CidadeDoTrecho(dbgTrechos);
    dbgTrechos->setItemDelegateForColumn(0, cidade);
    dbgTrechos->setItemDelegateForColumn(1, cidade);
    btnInsereTrecho = botao(trechos, "btnInsereTrecho", QStringLiteral("Inserir Origem/Destino"));
    btnAlteraTrecho = botao(trechos, "btnAlteraTrecho", QStringLiteral("Alterar Origem/Destino"));
    btnExcluiTrecho = botao(trechos, "btnExcluiTrecho", QStringLiteral("Excluir Origem/Destino"));
    auto* bt = new QHBoxLayout;
    bt->addWidget(btnInsereTrecho);
    bt->addWidget(btnAlteraTrecho);
    bt->addWidget(btnExcluiTrecho);
    bt->addStretch();
    vt->addWidget(dbgTrechos);
    vt->addLayout(bt);
    dbgNotas = grade(trechos, "dbgNotas",
                     {QStringLiteral("Nº NF"), QStringLiteral("Série"), QStringLiteral("Data"), QStringLiteral("Valor"), QStringLiteral("Peso"),
                      QStringLiteral("Chave NF-e"), QStringLiteral("Destinatário")});
    dbgNotas->setItemDelegate(new DelegadoGradeFrete(dbgNotas));
    btnInsereNF = botao(trechos, "btnInsereNF", QStringLiteral("Inserir NF"));
    btnAlteraNF = botao(trechos, "btnAlteraNF", QStringLiteral("Alterar NF"));
    btnExcluiNF = botao(trechos, "btnExcluiNF", QStringLiteral("Excluir NF"));
    auto* bn = new QHBoxLayout;
    bn->addWidget(btnInsereNF);
    bn->addWidget(btnAlteraNF);
    bn->addWidget(btnExcluiNF);
    bn->addStretch();
    vt->addWidget(dbgNotas);
    vt->addLayout(bn);
    abas->addTab(trechos, QStringLiteral("Origem/Destino e Notas"));

    auto* impostos = new QWidget(abas);
    auto* vi = new QVBoxLayout(impostos);
    dbgImpostos = grade(impostos, "dbgImpostos", {QStringLiteral("Imposto"), QStringLiteral("Base"), QStringLiteral("Alíquota"), QStringLiteral("Valor")});
    // The taxes are shown from m_frete and are not read back by coleta, so typing here would have
    // no effect.
    dbgImpostos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vi->addWidget(dbgImpostos);
    abas->addTab(impostos, QStringLiteral("Impostos"));

    // The instalments of the closed freight: the owner's payables with their buttons, and the
    // shipper's receivable.
    auto* abaParcelas = new QWidget(abas);
    auto* vp = new QVBoxLayout(abaParcelas);
    const QStringList titulosParcela = {QStringLiteral("Duplicata"), QStringLiteral("Vencimento"), QStringLiteral("Valor"),
                                        QStringLiteral("Pagamento"), QStringLiteral("Valor Pago")};
    dbgPagar = grade(abaParcelas, "dbgPagar", titulosParcela);
    dbgReceber = grade(abaParcelas, "dbgReceber", titulosParcela);
    // Both instalment grids only display accounts. Selecting whole rows fits their use, since an
    // action concerns the account of the row and not a single cell.
    for (QTableWidget* gp : {dbgPagar, dbgReceber}) {
        gp->setEditTriggers(QAbstractItemView::NoEditTriggers);
        gp->setSelectionBehavior(QAbstractItemView::SelectRows);
        new TeclasGradeFrete(gp, nullptr, nullptr, nullptr);
    }
    btnCentroCusto = botao(abaParcelas, "btnCentroCusto", QStringLiteral("Visualisar Centro de Custo"));
    btnEnviaLote = botao(abaParcelas, "btnEnviaLote", QStringLiteral("Enviar para Lote Boleta"));
    btnVerLote = botao(abaParcelas, "btnVerLote", QStringLiteral("Visualizar Lote Emissão Boleta"));
    vp->addWidget(new QLabel(QStringLiteral("Contas a Pagar"), abaParcelas));
    vp->addWidget(dbgPagar);
    auto* bp = new QHBoxLayout;
    for (QPushButton* b : {btnCentroCusto, btnEnviaLote, btnVerLote}) bp->addWidget(b);
    bp->addStretch();
    vp->addLayout(bp);
    vp->addWidget(new QLabel(QStringLiteral("Contas a Receber"), abaParcelas));
    vp->addWidget(dbgReceber);
    abas->addTab(abaParcelas, QStringLiteral("Parcelas"));
    v->addWidget(abas, 1);

    auto* totais = new QHBoxLayout;
    lblStatus = Nomeado(new QLabel(this), "lblStatus");
    lblDescontos = Nomeado(new QLabel(this), "lblDescontos");
    lblSaldo = Nomeado(new QLabel(this), "lblSaldo");
    totais->addWidget(new QLabel(QStringLiteral("Situação:"), this));
    totais->addWidget(lblStatus);
    totais->addStretch();
    totais->addWidget(new QLabel(QStringLiteral("Descontos:"), this));
    totais->addWidget(lblDescontos);
    totais->addWidget(new QLabel(QStringLiteral("Saldo:"), this));
    totais->addWidget(lblSaldo);
    v->addLayout(totais);
    // Salvar, Cancelar, Fechar and the navigation buttons are left out; no call to direito guards
    // them in this window.
    MarcaBotoesDeDireito({btnNovo, btnAlterar, btnExcluir, btnEncerrar, btnAtivar, btnParcelas, btnImprimir, btnCTe, btnCentroCusto, btnEnviaLote, btnVerLote});
    resize(900, 620);
    EnterComoTab(this);

    // Each action goes through passo, so a refusal or database error raised in the member ends in
    // a message to the user and not in an exception leaving a Qt slot.
    connect(btnNovo, &QPushButton::clicked, this, [this] { passo([this] { novo(); }); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] { passo([this] { alterar(); }); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { passo([this] { salvar(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { passo([this] { cancelar(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { passo([this] { excluir(); }); });
    connect(btnEncerrar, &QPushButton::clicked, this, [this] { passo([this] { encerrar(); }); });
    connect(btnAtivar, &QPushButton::clicked, this, [this] { passo([this] { ativar(); }); });
    connect(btnParcelas, &QPushButton::clicked, this, [this] { passo([this] { parcelas(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { passo([this] { imprimir(); }); });
    connect(btnCTe, &QPushButton::clicked, this, [this] { passo([this] { cte(); }); });
    connect(btnPrimeiro, &QPushButton::clicked, this, [this] { passo([this] { vaiPara(0); }); });
    // The position is looked up from the shown freight's code at each click, so it needs no
    // counter of its own and stays right when salvar appends a new code to the list.
    connect(btnAnterior, &QPushButton::clicked, this, [this] { passo([this] { vaiPara(int(m_codigos.indexOf(m_frete.codFrete)) - 1); }); });
    connect(btnProximo, &QPushButton::clicked, this, [this] { passo([this] { vaiPara(int(m_codigos.indexOf(m_frete.codFrete)) + 1); }); });
    connect(btnUltimo, &QPushButton::clicked, this, [this] { passo([this] { vaiPara(int(m_codigos.size()) - 1); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCentroCusto, &QPushButton::clicked, this, [this] {
        passo([this] {
            // currentRow is -1 while the grid has no current row. The account's code is in the
            // first cell of the row, where mostra put it.
            const int linha = dbgPagar->currentRow();
            if (!direito(btnCentroCusto) || linha < 0) return;
            CentroCustoDaConta(dbgPagar->item(linha, 0)->data(Qt::UserRole).toInt());
        });
    });
    connect(btnEnviaLote, &QPushButton::clicked, this, [this] {
        passo([this] {
            if (!direito(btnEnviaLote)) return;
            QList<int> contas;
            // Sends all the payables of the freight, whichever row is selected, reading them again
            // from the database and not from the grid. With none, the batch is not touched.
            for (const ParcelaFrete& p : ParcelasDoFrete(m_frete.codFrete, QStringLiteral("P"))) contas << p.idConta;
            if (!contas.isEmpty()) LoteBoleta::IncluiContasLoteBoleta(contas);
        });
    });
    connect(btnVerLote, &QPushButton::clicked, this, [this] {
        passo([this] {
            if (direito(btnVerLote)) VisualizaLoteBoleta(this);
        });
    });
    // Covers a change of owner made by the user; both vehicle lists depend on it.
    connect(cbProprietario, &QComboBox::currentIndexChanged, this, [this] { passo([this] { carregaVeiculos(); }); });
    // Rate and value are two views of the same amount: leaving either one recalculates the other.
    // The administration fee and the insurance share the two functions, each passing its own pair
    // of fields.
    connect(edtTxAdm, &QLineEdit::editingFinished, this, [this] { saiTaxa(edtTxAdm, edtValorTxAdm); });
    connect(edtValorTxAdm, &QLineEdit::editingFinished, this, [this] { saiValorTaxa(edtTxAdm, edtValorTxAdm); });
    connect(edtPercSeguro, &QLineEdit::editingFinished, this, [this] { saiTaxa(edtPercSeguro, edtValorSeguro); });
    connect(edtValorSeguro, &QLineEdit::editingFinished, this, [this] { saiValorTaxa(edtPercSeguro, edtValorSeguro); });
    connect(btnInsereTrecho, &QPushButton::clicked, this, [this] {
        const int n = dbgTrechos->rowCount();
        dbgTrechos->insertRow(n);
        for (int c = 0; c < 3; ++c) celula(dbgTrechos, n, c, QString());
        // The freight's value on its first leg.
        if (n == 0 && moeda(edtValorTotal) > Currency()) celula(dbgTrechos, 0, 2, dinheiro(moeda(edtValorTotal)));
        dbgTrechos->setCurrentCell(n, 0);
        dbgTrechos->setFocus();
    });
    // The grids' buttons take no focus (the grid keeps it): editing and deleting act on the grid
    // that has the focus and a row.
    for (QPushButton* b : {btnInsereTrecho, btnAlteraTrecho, btnExcluiTrecho, btnInsereNF, btnAlteraNF, btnExcluiNF}) b->setFocusPolicy(Qt::NoFocus);
    // Gives the letters I, A and E the same effect as the buttons, including their checks, while
    // no cell is being edited.
    new TeclasGradeFrete(dbgTrechos, btnInsereTrecho, btnAlteraTrecho, btnExcluiTrecho);
    new TeclasGradeFrete(dbgNotas, btnInsereNF, btnAlteraNF, btnExcluiNF);
    // Gives -1 unless the grid has both the focus and a current row. This relies on the NoFocus
    // policy set above: a button that took the focus on a click would make this always fail.
    auto linhaFocada = [](QTableWidget* g) { return g->hasFocus() && g->currentRow() >= 0 ? g->currentRow() : -1; };
    auto alteraLinha = [linhaFocada](QTableWidget* g) {
        if (linhaFocada(g) < 0) return;
        g->edit(g->currentIndex().isValid() ? g->currentIndex() : g->model()->index(g->currentRow(), 0));
    };
    auto excluiLinha = [linhaFocada](QTableWidget* g) {
        const int l = linhaFocada(g);
        // Only the grid's row goes here. m_frete still holds the old lists until coleta rebuilds
        // them on saving, and Cancelar brings the row back by loading the freight again.
        if (l >= 0 && Dialogos::Confirma(QStringLiteral("Deseja excluir o registro?"))) g->removeRow(l);
    };
    connect(btnAlteraTrecho, &QPushButton::clicked, this, [this, alteraLinha] { alteraLinha(dbgTrechos); });
    connect(btnExcluiTrecho, &QPushButton::clicked, this, [this, excluiLinha] { excluiLinha(dbgTrechos); });
    connect(btnAlteraNF, &QPushButton::clicked, this, [this, alteraLinha] { alteraLinha(dbgNotas); });
    connect(btnExcluiNF, &QPushButton::clicked, this, [this, excluiLinha] { excluiLinha(dbgNotas); });
    connect(btnInsereNF, &QPushButton::clicked, this, [this] {
        const int n = dbgNotas->rowCount();
        dbgNotas->insertRow(n);
        for (int c = 0; c < 7; ++c) celula(dbgNotas, n, c, QString());
        dbgNotas->setCurrentCell(n, 0);
        dbgNotas->setFocus();
    });
}

// Qt calls this each time the window is shown, also after being hidden, so the flag limits the
// loading to the first time; a second run would discard what is being typed. The flag is set
// before the loading, so a failed load is not repeated either.
void TformTraFrete::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_mostrada) return;
    m_mostrada = true;
    passo([this] {
        // The lists have to be filled before carrega or novo, because mostra selects by id and an
        // id missing from a list falls back to the blank item.
        preenche(cbProprietario, Proprietarios());
        preenche(cbMotorista, Motoristas());
        // Sender and recipient come from the same register, so one read fills both lists.
        const QList<ItemLista> clientes = Clientes();
        preenche(cbRemetente, clientes);
        preenche(cbDestinatario, clientes);
        AplicaAcessoBotoes(Formulario, this);
        // Without CT-e the button and the invoice columns only the CT-e uses are hidden.
        const bool comCte = PegaParametro(QStringLiteral("GE_TRABALHA_CTE")).Ligado();
        btnCTe->setVisible(comCte);
        for (int coluna : {1, 4, 5}) dbgNotas->setColumnHidden(coluna, !comCte);
        if (m_inicial > 0) carrega(m_inicial);
        else novo();
    });
}

void TformTraFrete::keyPressEvent(QKeyEvent* e)
{
    // The access profile key is tried first; a key it handles does not reach the dialog, whose own
    // treatment includes closing on Esc.
    if (TeclaPerfilBotoes(*e, Formulario, this)) return;
    QDialog::keyPressEvent(e);
}

bool TformTraFrete::direito(QPushButton* b) { return TemAcesso(b, Formulario, QStringLiteral("BOTAO"), b->toolTip()); }

// Replaces m_frete with the stored record and leaves editing mode, dropping whatever was typed.
// The other actions end by calling it, so the screen shows what the database holds after them. The
// flag is cleared before mostra, which enables the buttons according to it.
void TformTraFrete::carrega(int codFrete)
{
    m_frete = CarregaFrete(codFrete);
    m_editando = false;
    mostra();
}

// Lists only the vehicles and trailers of the chosen owner; with no owner both lists are left with
// the blank item. A vehicle chosen earlier stays selected only if the new owner has it too.
void TformTraFrete::carregaVeiculos()
{
    const int dono = cbProprietario->currentData().toInt();
    preenche(cbCavalo, dono > 0 ? Cavalos(dono) : QList<ItemLista>{});
    preenche(cbCarreta, dono > 0 ? Carretas(dono) : QList<ItemLista>{});
}

// Writes m_frete to every widget. It runs for loaded, saved and new freights alike, so it also
// clears fields: zero numbers become blanks, and grids are cut to the size of their lists.
void TformTraFrete::mostra()
{
    const Frete::Frete& f = m_frete;
    // Number 42 is shown as "000042"; a freight not saved yet has no number and shows a blank.
    edtNumero->setText(f.numero > 0 ? QString::number(f.numero).rightJustified(6, QLatin1Char('0')) : QString());
    MostraData(edtData, f.data);
    escolhe(cbProprietario, f.codProprietario);
    // Choosing the owner above reloads the vehicles through its signal only when the index
    // changes. With the same owner as before nothing is emitted, so the lists are loaded here in
    // any case, before the vehicle and the trailer are selected in them.
    carregaVeiculos();
    escolhe(cbCavalo, f.codVeiculo1);
    escolhe(cbCarreta, f.codVeiculo2);
    escolhe(cbMotorista, f.codMotorista);
    escolhe(cbRemetente, f.cte.value(QStringLiteral("CODREMETENTE")).toInt());
    escolhe(cbDestinatario, f.cte.value(QStringLiteral("CODDESTINATARIO")).toInt());
    // A freight with CT-e data has its number from the CT-e.
    const bool comCte = f.codFrete > 0 && f.cte.contains(QStringLiteral("DTPREVCHEGADA")) &&
                        !f.cte.value(QStringLiteral("DTPREVCHEGADA")).isNull();
    lblCTRC->setText(comCte ? QStringLiteral("CTe") : QStringLiteral("CTRC"));
    edtCTRC->setText(f.ctrc > 0 ? QString::number(f.ctrc) : QString());
    edtNumeroNF->setText(f.numeroNf > 0 ? QString::number(f.numeroNf) : QString());
    edtNumDT->setText(f.numDt > 0 ? QString::number(f.numDt) : QString());
    edtSenha->setText(f.senha);
    edtValorTotal->setText(dinheiro(f.valorTotal));
    edtPedagio->setText(dinheiro(f.valePedagio));
    edtDescarga->setText(dinheiro(f.descarga));
    chkTemAdm->setChecked(f.temTaxa);
    // No rate and a rate of zero are different: the first is left blank, the second shown as
    // "0,00000". A rate of 2.5 becomes "2,50000", with the decimal comma the field uses.
    edtTxAdm->setText(f.taxa ? QString::number(*f.taxa, 'f', 5).replace(QLatin1Char('.'), QLatin1Char(',')) : QString());
    edtValorTxAdm->setText(dinheiro(f.valorTaxa));
    chkTemIss->setChecked(f.temIss);
    edtPercSeguro->setText(dinheiro(f.percSeguro));
    edtValorSeguro->setText(dinheiro(f.valorSeguro));
    edtObservacao->setPlainText(f.observacao);
    dbgTrechos->setRowCount(int(f.trechos.size()));
    for (int i = 0; i < f.trechos.size(); ++i) {
        const Trecho& t = f.trechos[i];
        // A leg with a city code shows the register's name; code 0 shows the free text kept with
        // the leg.
        celula(dbgTrechos, i, 0, t.cidadeOrigem > 0 ? CidadeDoTrecho::nomeCidade(t.cidadeOrigem) : t.obsOrigem);
        // Without the code in the cell, coleta would search the city by its bare name, and a name
        // that exists in two states would be lost as a city.
        dbgTrechos->item(i, 0)->setData(Qt::UserRole, t.cidadeOrigem);
        celula(dbgTrechos, i, 1, t.cidadeDestino > 0 ? CidadeDoTrecho::nomeCidade(t.cidadeDestino) : t.obsDestino);
        dbgTrechos->item(i, 1)->setData(Qt::UserRole, t.cidadeDestino);
        celula(dbgTrechos, i, 2, dinheiro(f.trechos[i].valor));
    }
    dbgNotas->setRowCount(int(f.notas.size()));
    for (int i = 0; i < f.notas.size(); ++i) {
        const NotaFrete& n = f.notas[i];
        const QStringList t = {n.numero, n.serie, n.data.isValid() ? n.data.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                               dinheiro(n.valor), QString::number(n.peso, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')), n.chaveNfe,
                               n.detalhamento};
        for (int c = 0; c < t.size(); ++c) celula(dbgNotas, i, c, t[c]);
    }
    dbgImpostos->setRowCount(int(f.impostos.size()));
    for (int i = 0; i < f.impostos.size(); ++i) {
        const ImpostoFrete& x = f.impostos[i];
        celula(dbgImpostos, i, 0, x.nome);
        celula(dbgImpostos, i, 1, dinheiro(x.base));
        celula(dbgImpostos, i, 2, dinheiro(x.aliquota));
        celula(dbgImpostos, i, 3, x.valor ? dinheiro(*x.valor) : QString());
    }
    // The same filling for both sides: type "P" goes to the payables and "R" to the receivables.
    // An unsaved freight has no accounts, so nothing is read and both grids are emptied.
    for (auto [g, tipo] : {std::pair{dbgPagar, "P"}, std::pair{dbgReceber, "R"}}) {
        const QList<ParcelaFrete> ps = f.codFrete > 0 ? ParcelasDoFrete(f.codFrete, QString::fromLatin1(tipo)) : QList<ParcelaFrete>{};
        g->setRowCount(int(ps.size()));
        for (int i = 0; i < ps.size(); ++i) {
            const ParcelaFrete& p = ps[i];
            // An invalid date converts to an empty string, so an instalment not yet paid shows
            // blanks for both the payment date and the amount paid.
            const QStringList t = {p.duplicata, p.vencimento.toString(QStringLiteral("dd/MM/yyyy")), dinheiro(p.valor),
                                   p.pagamento.toString(QStringLiteral("dd/MM/yyyy")), p.pagamento.isValid() ? dinheiro(p.valorPago) : QString()};
            for (int c = 0; c < t.size(); ++c) celula(g, i, c, t[c]);
            g->item(i, 0)->setData(Qt::UserRole, p.idConta);
        }
        // A first row is made current so that the cost centre button has an account to act on
        // without a click in the grid.
        if (!ps.isEmpty()) g->setCurrentCell(0, 0);
    }
    mostraTotais();
    // Comes after the grids are filled, because two of the buttons depend on the payables' row
    // count.
    habilitaBotoes();
}

// Discounts and balance are calculated from m_frete and not from the fields, so during editing
// they keep the loaded values until the freight is saved.
void TformTraFrete::mostraTotais()
{
    lblDescontos->setText(dinheiro(Descontos(m_frete)));
    lblSaldo->setText(dinheiro(Saldo(m_frete)));
    const QString s = m_frete.status;
    lblStatus->setText(s == QLatin1String("F") ? QStringLiteral("Encerrado") : s == QLatin1String("E") ? QStringLiteral("Cancelado")
                                                                                                         : QStringLiteral("Ativo"));
}

// Derives every button and field from three facts: whether editing is on, whether the freight is
// already stored, and whether its status is "A". Outside editing, a stored freight with status "A"
// can be changed, deleted or closed, and one with another status can only be brought back. It has
// to be called after a change in any of them.
void TformTraFrete::habilitaBotoes()
{
    const bool e = m_editando;
    const bool ativo = m_frete.status == QLatin1String("A");
    const bool existe = m_frete.codFrete > 0;
    // -1 when the freight is not in the list, as with a new one; all four navigation buttons are
    // then disabled. In a list of three, position 0 enables only the forward pair and position 2
    // only the backward pair.
    const int pos = int(m_codigos.indexOf(m_frete.codFrete));
    btnNovo->setEnabled(!e);
    btnAlterar->setEnabled(!e && existe && ativo);
    btnSalvar->setEnabled(e);
    btnCancelar->setEnabled(e);
    // Fechar is disabled during editing, so the user leaves the record through Salvar or Cancelar
    // first.
    btnFechar->setEnabled(!e);
    btnExcluir->setEnabled(!e && existe && ativo);
    btnAtivar->setEnabled(!e && existe && !ativo);
    btnEncerrar->setEnabled(!e && existe && ativo);
    btnParcelas->setEnabled(!e && existe);
    btnImprimir->setEnabled(!e && existe);
    btnCTe->setEnabled(!e && existe);
    btnCentroCusto->setEnabled(!e && dbgPagar->rowCount() > 0);
    btnEnviaLote->setEnabled(!e && dbgPagar->rowCount() > 0);
    btnPrimeiro->setEnabled(!e && pos > 0);
    btnAnterior->setEnabled(!e && pos > 0);
    btnProximo->setEnabled(!e && pos >= 0 && pos < m_codigos.size() - 1);
    btnUltimo->setEnabled(!e && pos >= 0 && pos < m_codigos.size() - 1);
    for (QWidget* w : std::initializer_list<QWidget*>{edtData, cbProprietario, cbCavalo, cbCarreta, cbMotorista, cbRemetente, cbDestinatario,
                                                      edtCTRC, edtNumeroNF, edtNumDT, edtSenha, edtValorTotal, edtPedagio, edtDescarga,
                                                      chkTemAdm, edtTxAdm, edtValorTxAdm, chkTemIss, edtPercSeguro, edtValorSeguro,
                                                      edtObservacao, btnInsereTrecho, btnAlteraTrecho, btnExcluiTrecho, btnInsereNF, btnAlteraNF,
                                                      btnExcluiNF})
        w->setEnabled(e);
    // Outside editing only the typing is turned off; the grids stay enabled, so a leg can still be
    // selected for cte to use.
    dbgTrechos->setEditTriggers(e ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    dbgNotas->setEditTriggers(e ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // Has to come last: the lines above enable buttons by the freight's state alone and would undo
    // a block applied earlier.
    DesabilitaBotoesBloqueados(this);
}

// Starts an empty record with the server's date and the default owner and sender from the
// parameters, each used only when greater than zero. Nothing is stored until salvar, and codFrete
// stays 0 until then.
void TformTraFrete::novo()
{
    if (!direito(btnNovo)) return;
    m_frete = Frete::Frete();
    m_frete.data = DataServidor();
    const int proprietario = PegaParametroInteiro(QStringLiteral("TR_PROPRIETARIO"));
    if (proprietario > 0) m_frete.codProprietario = proprietario;
    const int remetente = PegaParametroInteiro(QStringLiteral("TR_REMETENTE"));
    if (remetente > 0) m_frete.cte.insert(QStringLiteral("CODREMETENTE"), remetente);
    m_editando = true;
    mostra();
    edtData->setFocus();
}

// Editing works on the record already in memory, without reading it again. The fields already show
// it, so only the buttons are refreshed.
void TformTraFrete::alterar()
{
    if (!direito(btnAlterar)) return;
    m_editando = true;
    habilitaBotoes();
    edtData->setFocus();
}

// Copies the widgets back to m_frete. Fields that have no widget, such as the code and the status,
// keep the values they were loaded with, which is why the record is updated in place and not built
// anew.
void TformTraFrete::coleta()
{
    Frete::Frete& f = m_frete;
    f.data = LeData(edtData);
    f.codProprietario = cbProprietario->currentData().toInt();
    f.codVeiculo1 = cbCavalo->currentData().toInt();
    f.codVeiculo2 = cbCarreta->currentData().toInt();
    f.codMotorista = cbMotorista->currentData().toInt();
    // A chosen client is stored under its column. When the choice is blanked, an existing column
    // receives a null integer, so the map still carries it with no value; a column that was not
    // there is not added, and a freight without that data stays without it.
    auto cliente = [&f](const QString& coluna, int id) {
        if (id > 0) f.cte.insert(coluna, id);
        else if (f.cte.contains(coluna)) f.cte.insert(coluna, QVariant(QMetaType(QMetaType::Int)));
    };
    cliente(QStringLiteral("CODREMETENTE"), cbRemetente->currentData().toInt());
    cliente(QStringLiteral("CODDESTINATARIO"), cbDestinatario->currentData().toInt());
    f.ctrc = inteiro(edtCTRC);
    f.numeroNf = inteiro(edtNumeroNF);
    f.numDt = inteiro(edtNumDT);
    f.senha = edtSenha->text().trimmed();
    f.valorTotal = moeda(edtValorTotal);
    f.valePedagio = moeda(edtPedagio);
    f.descarga = moeda(edtDescarga);
    f.temTaxa = chkTemAdm->isChecked();
    // An empty field is stored as no rate at all, while a typed "0" is stored as the rate zero.
    f.taxa = edtTxAdm->text().trimmed().isEmpty() ? std::nullopt : std::optional<double>(numero(edtTxAdm));
    f.valorTaxa = moeda(edtValorTxAdm);
    f.temIss = chkTemIss->isChecked();
    f.percSeguro = moeda(edtPercSeguro);
    f.valorSeguro = moeda(edtValorSeguro);
    f.observacao = edtObservacao->toPlainText();
    QList<Trecho> trechos;
    for (int i = 0; i < dbgTrechos->rowCount(); ++i) {
        Trecho t;
        t.codigo = i < f.trechos.size() ? f.trechos[i].codigo : 0;
        t.obsOrigem = texto(dbgTrechos, i, 0);
        t.obsDestino = texto(dbgTrechos, i, 1);
        // A typed text that names a city takes the city (its code is what the CT-e needs).
        const auto cidade = [this, i](int coluna) {
            // A code already in the cell wins; the search by text runs only when there is none.
            // Text that names no city, or more than one, gives 0, and the leg keeps only the free
            // text set above.
            const QTableWidgetItem* it = dbgTrechos->item(i, coluna);
            const int codigo = it ? it->data(Qt::UserRole).toInt() : 0;
            return codigo > 0 ? codigo : CidadeDoTrecho::achaCidade(texto(dbgTrechos, i, coluna).toUpper()).first;
        };
        t.cidadeOrigem = cidade(0);
        t.cidadeDestino = cidade(1);
        t.valor = Currency::deTextoOuZero(texto(dbgTrechos, i, 2));
        trechos << t;
    }
    f.trechos = trechos;
    QList<NotaFrete> notas;
    for (int i = 0; i < dbgNotas->rowCount(); ++i) {
        NotaFrete n;
        n.codigo = i < f.notas.size() ? f.notas[i].codigo : 0;
        n.numero = texto(dbgNotas, i, 0);
        n.serie = texto(dbgNotas, i, 1);
        // Text that is not a full dd/MM/yyyy date gives an invalid date, which mostra shows as a
        // blank cell.
        n.data = QDate::fromString(texto(dbgNotas, i, 2), QStringLiteral("dd/MM/yyyy"));
        n.valor = Currency::deTextoOuZero(texto(dbgNotas, i, 3));
        n.peso = Currency::deTextoOuZero(texto(dbgNotas, i, 4)).toDouble();
        n.chaveNfe = texto(dbgNotas, i, 5);
        n.detalhamento = texto(dbgNotas, i, 6);
        notas << n;
    }
    f.notas = notas;
}

// Collects the fields, checks them, stores the freight and shows it as GravaFrete returned it, new
// code included. Editing mode ends only after the write: if it throws, the window stays in editing
// with the typed data.
void TformTraFrete::salvar()
{
    coleta();
    const Frete::Frete& f = m_frete;
    // With TR_BC at 2, a freight that has a value and the fee ticked needs the fee's amount.
    // Returning here leaves m_frete updated but not stored, and the user still in editing.
    if (PegaParametroInteiro(QStringLiteral("TR_BC")) == 2 && f.valorTotal > Currency() && chkTemAdm->isEnabled() && f.temTaxa &&
        f.valorTaxa == Currency()) {
        Dialogos::MostraAviso(QStringLiteral("Informe o valor da tx.administrativa ou desmarque a opção \"Taxa Administrativa\"!"));
        edtValorTxAdm->setFocus();
        return;
    }
    Currency trechos;
    for (const Trecho& t : f.trechos) trechos += t.valor;
    // This is a warning and does not stop the save: legs of 600,00 and 300,00 on a freight of
    // 1.000,00 show it and are stored. Legs adding up to zero are not compared, so they can be
    // left without values.
    if (trechos > Currency() && trechos != f.valorTotal)
        Dialogos::MostraAviso(QStringLiteral("Valores \"Origem/Destino\" não conferem com o total do frete."));
    m_frete = GravaFrete(f);
    // A new freight joins the end of the navigation list; without this its position would be -1
    // and the navigation buttons would stay disabled.
    if (!m_codigos.contains(m_frete.codFrete)) m_codigos << m_frete.codFrete;
    m_editando = false;
    mostra();
}

// A stored freight is read again, undoing all that was typed. A new one has nothing to go back to,
// so an empty record is shown with editing off.
void TformTraFrete::cancelar()
{
    m_editando = false;
    if (m_frete.codFrete > 0) carrega(m_frete.codFrete);
    else {
        m_frete = Frete::Frete();
        mostra();
    }
}

void TformTraFrete::excluir()
{
    if (!direito(btnExcluir)) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir o cadastro?"))) return;
    // The master user is recorded as 0 and not under its own number.
    const int quem = sessao().TagFuncionario == UsuarioMestre ? 0 : sessao().TagFuncionario;
    dmSYS->ExcluirTupla(m_frete.codFrete, quem, QStringLiteral("FRE"));
    // The freight is loaded again, not removed from the window, so its new status shows and Ativar
    // can bring it back.
    carrega(m_frete.codFrete);
}

void TformTraFrete::encerrar()
{
    // Runs before any question, so a freight that breaks the closing rules is refused without
    // asking for a password or a confirmation.
    ValidaEncerramento(m_frete);
    // Cleared so that the employee read after direito comes from this check and is not left over
    // from an earlier one. The closing must be recorded under a real employee: the master user
    // gets an explanation of how to configure the button, and zero or less ends the action
    // quietly.
    sessao().TagFuncionario = 0;
    if (!direito(btnEncerrar)) return;
    const int quem = sessao().TagFuncionario;
    if (quem == UsuarioMestre) {
        Dialogos::Mensagem(QStringLiteral("O botão de Encerramento tem que estar configurado\rpara \"Pedir Senha\", para que seja "
                                          "registrado o funcionário que\restá efetuando a operação!") +
                           ComoConfigurarPedirSenha());
        return;
    }
    if (quem <= 0) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja encerrar nota agora?"))) return;
    EncerraFrete(this, m_frete.codFrete, quem);
    // The closing changes the status and the accounts, so the record and its instalments are read
    // again.
    carrega(m_frete.codFrete);
}

// Takes two different paths back to active: a deleted freight, status "E", is recovered after one
// confirmation, while a closed one has its closing undone, which first depends on the state of its
// accounts.
void TformTraFrete::ativar()
{
    if (m_frete.status == QLatin1String("E")) {
        if (Dialogos::Confirma(QStringLiteral("Voltar lançamento excluído para \"Ativo\"?"))) {
            RecuperaFrete(m_frete.codFrete);
            carrega(m_frete.codFrete);
            return;
        }
    }
    // A paid receivable ends the action with a message. A paid payable offers to open the
    // accounts, and the user then has to press Ativar again. Only when neither is paid does the
    // reopening go on.
    switch (SituacaoContas(m_frete.codFrete)) {
    case SituacaoReabertura::ReceberPago: Dialogos::MostraAviso(MensagemReceberPago); return;
    case SituacaoReabertura::PagarPago:
        // The accounts register of the freight's instalments is where the payment is undone.
        if (Dialogos::Confirma(MensagemPagarPago)) parcelas();
        return;
    case SituacaoReabertura::Livre: break;
    }
    if (!Dialogos::Confirma(QStringLiteral("Frete Encerrado!!!\n\nPara modificá-lo é necessário desfazer o encerramento.\nCancelar Encerramento?")))
        return;
    // Cleared for the same reason as in encerrar, but here an unidentified or master user does not
    // stop the action and is recorded as 0.
    sessao().TagFuncionario = 0;
    if (!direito(btnAtivar)) return;
    const int quem = sessao().TagFuncionario == UsuarioMestre ? 0 : sessao().TagFuncionario;
    ReabreFrete(m_frete.codFrete, quem);
    carrega(m_frete.codFrete);
}

void TformTraFrete::parcelas()
{
    if (!TemPagar(m_frete.codFrete)) {
        Dialogos::MostraAviso(QStringLiteral("Nota não possui parcelas vinculadas!"));
        return;
    }
    // The payables register for this freight's instalments only.
    TformContaCadastro::AbreContas(this, QStringLiteral("P"), OrigemFrete(m_frete.codFrete), m_frete.codProprietario);
    // Payments made or undone in that window change what the instalments tab shows, so the freight
    // is read again once it closes.
    carrega(m_frete.codFrete);
}

// The freight's contract, or the owner's payment receipt starting on this freight.
void TformTraFrete::imprimir()
{
    const int tipo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Lançamento:"), QStringLiteral("Contrato"),
                                        QStringLiteral("RPA"), QStringLiteral("*"));
    if (tipo == 2) {
        // The receipt is guarded by the main window's right for its "RPA" report, not by this
        // window's right to print.
        if (!TemAcesso(btnImprimir, QStringLiteral("formPrincipal"), QStringLiteral("Relatórios"), QStringLiteral("RPA"))) return;
        TFormTraRPA janela(this, m_frete.codFrete);
        Dialogos::Modal(janela);
        return;
    }
    // Applies to the contract only; the receipt above is opened even for a freight without legs.
    if (m_frete.trechos.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Origem/Destino são obrigatórios para impressão."));
        return;
    }
    const bool observacao = Dialogos::Confirma(QStringLiteral("Deseja imprimir observação adicional?"));
    const bool taxa = Dialogos::Confirma(QStringLiteral("Deseja imprimir a taxa administrativa?"));
    const Contrato c = LeContrato(m_frete.codFrete, observacao, taxa);
    if (!direito(btnImprimir)) return;
    Relatorio::Saida::previa(ImprimeContrato(c, LeEmpresaRecibo()), QStringLiteral("Contrato de Frete"));
}

// The CT-e of the freight shown, its route taken from the leg selected.
void TformTraFrete::cte()
{
    if (!direito(btnCTe)) return;
    // currentRow is -1 when no leg is selected, and the first leg, 0, is used then.
    TformTraCTE janela(this, m_frete.codFrete, std::max(0, dbgTrechos->currentRow()));
    Dialogos::Modal(janela);
    carrega(m_frete.codFrete);
}

void TformTraFrete::vaiPara(int posicao)
{
    // Ignores positions outside the list, so the callers can add or subtract one without checking
    // the ends.
    if (posicao < 0 || posicao >= m_codigos.size()) return;
    carrega(m_codigos[posicao]);
}

// Fills the value from the rate typed. The base comes from the freight's value, toll and unloading
// as they are on screen, not from m_frete, which coleta updates only on saving; TR_PED_DESC_TXADM
// is passed along to BaseTaxa.
void TformTraFrete::saiTaxa(QLineEdit* taxa, QLineEdit* valor)
{
    // editingFinished is also emitted when a field merely loses the focus, so without this check a
    // freight being viewed could have its amounts recalculated on screen.
    if (!m_editando) return;
    ValoresImposto v;
    v.valorTotal = moeda(edtValorTotal).toDouble();
    v.pedagio = moeda(edtPedagio).toDouble();
    v.descarga = moeda(edtDescarga).toDouble();
    // When there is no result the value field is left as it is. Otherwise it is rounded to two
    // decimals, the precision of money.
    if (const auto r = ValorDaTaxa(numero(taxa), BaseTaxa(v, PegaParametroOuVazio(QStringLiteral("TR_PED_DESC_TXADM")).Ligado())))
        valor->setText(dinheiro(Currency::deDouble(*r).arredondado(2)));
}

// The way back: finds the rate from the value typed, over the same base. Writing the field with
// setText emits no editingFinished, so the two functions do not call each other in a loop.
void TformTraFrete::saiValorTaxa(QLineEdit* taxa, QLineEdit* valor)
{
    if (!m_editando) return;
    ValoresImposto v;
    v.valorTotal = moeda(edtValorTotal).toDouble();
    v.pedagio = moeda(edtPedagio).toDouble();
    v.descarga = moeda(edtDescarga).toDouble();
    if (const auto r = TaxaDoValor(moeda(valor).toDouble(), BaseTaxa(v, PegaParametroOuVazio(QStringLiteral("TR_PED_DESC_TXADM")).Ligado()),
                                   numero(taxa)))
        taxa->setText(QString::number(*r, 'f', 5).replace(QLatin1Char('.'), QLatin1Char(',')));
}
