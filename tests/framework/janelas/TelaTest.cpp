// The user-level layer itself: a window opened by its menu entry and by its key, typing that
// moves the focus, clicks, grid cells read as displayed.
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/Tela.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// A window with the cases the Tela helpers must handle: fields reached by label or by object name,
// a masked edit, a button known by its caption and a grid with a hidden column.
class JanelaTeste : public QDialog {
public:
    explicit JanelaTeste(QWidget* pai) : QDialog(pai)
    {
        setObjectName(QStringLiteral("JanelaTeste"));
        auto* f = new QFormLayout(this);
        auto* nome = new QLineEdit(this);
        nome->setObjectName(QStringLiteral("edtNome"));
        auto* cep = new QLineEdit(this);
        // The mask supplies the hyphen, so typing 01310100 reads back as 01310-100.
        cep->setInputMask(QStringLiteral("00000-000;_"));
        f->addRow(QStringLiteral("&Nome:"), nome);
        f->addRow(QStringLiteral("CEP:"), cep);
        auto* ok = new QPushButton(QStringLiteral("&Gravar"), this);
        f->addRow(ok);
        auto* grade = new QTableView(this);
        grade->setObjectName(QStringLiteral("dbgLista"));
        auto* m = new QStandardItemModel(0, 2, grade);
        m->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Nome")});
        grade->setModel(m);
        // The hidden ID column must not appear among the titles read from the grid.
        grade->setColumnHidden(0, true);
        f->addRow(grade);
        // Records the name whenever the edit is finished, which shows whether simulated typing
        // really moves the focus away.
        connect(nome, &QLineEdit::editingFinished, this, [this, nome] { saidas << nome->text(); });
        connect(ok, &QPushButton::clicked, this, [m, nome, cep] {
            m->appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(nome->text() + QLatin1Char('/') + cep->text())});
        });
        // Closes with 100 plus the row, so a choice in row 0 gives 100 and cannot be confused with
        // the 0 of a rejected window.
        connect(grade, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { done(100 + i.row()); });
    }
    QStringList saidas;
};

// Global because the menu action below is registered before any test runs and has no test object
// to write to.
QStringList abertas;

// The initializer runs at program start, so the entry is in the menu before the main window is
// built. The variable exists just to trigger that call.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Testes"), QStringLiteral("&Janela de teste")}, QString(), QString(),
                             [] { abertas << QString::number(AbreFormModal<JanelaTeste>(formPrincipal)); }, {},
                             QKeySequence(Qt::Key_F12), QStringLiteral("actJanelaTeste")});
    return true;
}();

} // namespace

TEST(Tela, MenuTeclaDigitacaoCliquesEGrade)
{
    AmbienteFramework amb;
    PrincipalTeste principal(amb);
    // The list outlives a single run of the test, so results from an earlier repetition are
    // removed.
    abertas.clear();
    EXPECT_FALSE(principal.temMenu({QStringLiteral("Testes"), QStringLiteral("Outra")}));

    QStringList saidas;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("Nome"), QStringLiteral("José D'Ávila"));   // by its label
        EXPECT_EQ(t.focado(), QStringLiteral("edtNome"));
        t.digita(QStringLiteral("CEP"), QStringLiteral("01310100"));        // the focus leaves Nome
        EXPECT_EQ(t.texto(QStringLiteral("CEP")), QStringLiteral("01310-100"));
        t.clica(QStringLiteral("Gravar"));
        EXPECT_EQ(t.titulos(QStringLiteral("dbgLista")), QStringList{QStringLiteral("Nome")});
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLista"), QStringLiteral("Nome")), QStringList{QStringLiteral("José D'Ávila/01310-100")});
        t.digita(QStringLiteral("edtNome"), QStringLiteral("Ana"));
        EXPECT_EQ(t.texto(QStringLiteral("edtNome")), QStringLiteral("Ana"));
        // The last argument keeps the existing text, so " Lú" is added to "Ana" and gives "Ana
        // Lú".
        t.digita(QStringLiteral("edtNome"), QStringLiteral(" Lú"), false);
        // Finishes the edit, so that the name is recorded before the list is copied.
        t.tecla(Qt::Key_Tab);
        // Copied while the window is still open; the double click on the next line closes it.
        saidas = static_cast<JanelaTeste*>(t.janela())->saidas;
        t.clicaCelula(QStringLiteral("dbgLista"), 0, QStringLiteral("Nome"), 2);
    }));
    principal.menu({QStringLiteral("Testes"), QStringLiteral("Janela de teste")});
    // "Ana" alone is absent because the focus stayed in the field between the two typings.
    EXPECT_EQ(saidas, (QStringList{QStringLiteral("José D'Ávila"), QStringLiteral("Ana Lú")}));

    amb.dialogos.naJanela(Tela::roteiro([](Tela& t) { t.tecla(Qt::Key_Escape); }));
    principal.tecla(Qt::Key_F12);
    // The double click on row 0 gave 100 through the menu, and Escape gave 0 through F12.
    EXPECT_EQ(abertas, (QStringList{QStringLiteral("100"), QStringLiteral("0")}));
    // Both scripts were used, so each of the two ways in really opened a window.
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);
}
