/*
 * Lists the products that may be deactivated for a set of dates, then deactivates the whole list
 * after a confirmation and a password. Filtering stores both the result and the dates it used in
 * members, and deactivation passes on those stored values, so a date changed in the boxes
 * afterwards has no effect until the next filter. Searching and updating are left to
 * ManutencaoMercadorias. The movement window takes its product id from the text of the selected
 * row.
 */
#include "stock/formEstoqueDestativaMerc.h"

#include "framework/Acesso.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/formEstoqueMovimento.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// This format and the one in leData must stay equal, since the boxes are filled by one and read by
// the other; 1 January 2019 becomes "01/01/2019".
QString textoData(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
// Gives an invalid QDate for text that is not a complete, real date, such as "31/02/2024". Callers
// test isValid() rather than expect an error.
QDate leData(const QLineEdit* e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

TformEstoqueDestativaMerc::TformEstoqueDestativaMerc(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueDestativaMerc"));
    setWindowTitle(QStringLiteral("Desativar mercadorias"));
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Somente para mercadorias \"Ativas\" sem movimento no período abaixo e sem saldo."), this));
    auto* f = new QFormLayout;
    auto data = [&](QLineEdit*& e, const char* nome, const QString& rotulo) {
        e = Nomeado(new QLineEdit(this), nome);
        // The mask puts the slashes in place and shows "_" for missing digits. QLineEdit drops
        // those blanks from text(), so a box holding just one digit reads as "1//", which leData
        // turns into an invalid date.
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setMaximumWidth(110);
        f->addRow(rotulo, e);
    };
    data(dtInicial, "dtInicial", QStringLiteral("Dt.Inicial"));
    data(dtFinal, "dtFinal", QStringLiteral("Dt.Final"));
    data(dtCadastro, "dtCadastro", QStringLiteral("Não filtrar mercadorias com cadastro superior a data"));
    const QDate hoje = DataServidor();
    dtInicial->setText(textoData(hoje));
    dtFinal->setText(textoData(hoje));
    // The end of the period stays at the date taken from DataServidor() when the window opened;
    // the user widens the period only through its start.
    dtFinal->setReadOnly(true);
    dtCadastro->setText(textoData(QDate(2019, 1, 1)));
    layout->addLayout(f);
    lbMercadorias = Nomeado(new QListWidget(this), "lbMercadorias");
    // Each row is one line of text, so a fixed-width font is needed to keep its parts aligned from
    // row to row.
    lbMercadorias->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(lbMercadorias, 1);
    lTotal = Nomeado(new QLabel(QStringLiteral("Total de Mercadorias Selecionadas: 0"), this), "lTotal");
    layout->addWidget(lTotal);
    auto* botoes = new QHBoxLayout;
    btnFiltrar = Nomeado(new QPushButton(QStringLiteral("&Filtrar"), this), "btnFiltrar");
    btnDesativar = Nomeado(new QPushButton(QStringLiteral("&Desativar Mercadorias Selecionadas"), this), "btnDesativar");
    btnMovimento = Nomeado(new QPushButton(QStringLiteral("&Movimento"), this), "btnMovimento");
    auto* btnFechar = Nomeado(new QPushButton(QStringLiteral("F&echar"), this), "btnFechar");
    for (QPushButton* b : {btnFiltrar, btnDesativar, btnMovimento, btnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFiltrarClick(); }); });
    connect(btnDesativar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnDesativarClick(); }); });
    connect(btnMovimento, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnMovimentoClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    EnterComoTab(this);
}

void TformEstoqueDestativaMerc::btnFiltrarClick()
{
    lTotal->setText(QStringLiteral("Total de Mercadorias Selecionadas: 0"));
    lbMercadorias->clear();
    // The old result is dropped before the dates are checked. After a rejected date the list is
    // therefore empty, and btnDesativarClick has nothing to act on.
    m_lista.clear();
    m_inicio = leData(dtInicial);
    m_fim = leData(dtFinal);
    m_limite = leData(dtCadastro);
    if (!m_inicio.isValid() || !m_limite.isValid()) {
        Dialogos::MostraAviso(QStringLiteral("Informe datas válidas!"));
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{btnFiltrar, btnDesativar, btnMovimento, dtInicial}) w->setEnabled(false);
    // The rows shown are built from m_lista in the same order, so the display and the set to be
    // deactivated match.
    m_lista = ManutencaoMercadorias::CandidatosDesativacao(m_inicio, m_fim, m_limite);
    for (const auto& m : m_lista) lbMercadorias->addItem(ManutencaoMercadorias::LinhaDesativacao(m));
    lTotal->setText(QStringLiteral("Total de Mercadorias Selecionadas: %1").arg(m_lista.size()));
    for (QWidget* w : std::initializer_list<QWidget*>{btnFiltrar, btnDesativar, btnMovimento, dtInicial}) w->setEnabled(true);
}

void TformEstoqueDestativaMerc::btnDesativarClick()
{
    if (m_lista.isEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Desativar mercadorias selecionadas?"))) return;
    // The password comes after the confirmation and yields the employee passed on to Desativa;
    // zero or less stops the action with nothing changed.
    const int funcionario = PedeSenha();
    if (funcionario <= 0) return;
    // The dates go along with the list, and they are those of the filter that produced it.
    ManutencaoMercadorias::Desativa(m_lista, m_inicio, m_fim, m_limite, funcionario);
    Dialogos::Mensagem(QStringLiteral("Processamento efetuado com sucesso!"));
}

void TformEstoqueDestativaMerc::btnMovimentoClick()
{
    const QListWidgetItem* linha = lbMercadorias->currentItem();
    if (!linha) return;
    bool ok = false;
    // Relies on LinhaDesativacao placing the id in the first six characters. Surrounding spaces
    // are accepted by toInt, so "  1234" gives 1234; text that is not a number, or an id of zero
    // or less, opens nothing.
    const int id = linha->text().left(6).toInt(&ok);
    if (!ok || id <= 0) return;
    TformEstoqueMovimento movimento(this, id);
    Dialogos::Modal(movimento);
}
