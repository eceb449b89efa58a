/*
 * Works out how much of a customer's credit limit is left, for one customer on screen and for a
 * whole classification in a printed report. Calcula and RelacaoPrefeitura read the figures without
 * touching any widget; the two dialogs show or print what they return. The query dialog alternates
 * between a searching state, with the customer box open, and a showing state, with it locked until
 * a new query. Both dialogs are reached through menu entries registered when the program loads.
 */
#include "sales/ConsultaLimite.h"

#include "finance/dmCNT.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/BuscaCliFor.h"
#include "sales/RegrasVenda.h"
#include "sales/reports/RelatorioVenda.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace ConsultaLimite {

namespace {

// The used value of one customer: open accounts, or those since the limit date for the
// public-administration classification; nothing counts unless open accounts count in the limit.
Currency utilizadoDoLimite(int idCliFor, int classificacao, const ValorParametro& prefeitura, bool contaAberto)
{
    // This test comes first: with open accounts left out of the limit, the used value is zero for
    // either classification and no lookup is made.
    if (!contaAberto) return {};
    return prefeitura.Igual(classificacao) ? PegaValorUsado(idCliFor) : PegaValorAberto(idCliFor);
}

} // namespace

Figuras Calcula(int idCliFor)
{
    Figuras f;
    // Without a customer every figure keeps its default and nothing is queried.
    if (idCliFor <= 0) return f;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCLASSIFICACAOCF FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {idCliFor});
    // A customer not found, or one without classification, counts as classification 0.
    const int classificacao = q.next() ? q.value(0).toInt() : 0;
    f.limite = LimiteCreditoCliente(idCliFor);
    f.utilizado = utilizadoDoLimite(idCliFor, classificacao, PegaParametroOuVazio(QStringLiteral("CL_PREFEITURA")),
                                    PegaParametroOuVazio(QStringLiteral("VE_INCABERTO_LIM")).Ligado());
    f.ativo = ValorNotasAbertas(idCliFor, 0);
    f.atraso = PegaValorAtraso(idCliFor);
    // With a limit of 1000.00, 300.00 used and 200.00 in active notes, 500.00 is left. The overdue
    // value is shown beside it but not subtracted, and the balance may go below zero.
    f.saldo = f.limite - (f.utilizado + f.ativo);
    return f;
}

QList<LinhaPrefeitura> RelacaoPrefeitura(FiltroSaldo filtro, const std::function<void(const QString&)>& progresso)
{
    QList<LinhaPrefeitura> r;
    const ValorParametro prefeitura = PegaParametroOuVazio(QStringLiteral("CL_PREFEITURA"));
    // Returns before the query, because an empty parameter would otherwise be read as
    // classification 0 and list the customers of that code.
    if (prefeitura.Texto().trimmed().isEmpty()) return r;
    // Only customers with a limit above 0 and a limit date are listed. The id in the ordering
    // keeps customers of the same name in a fixed order.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_CLIFOR, C.NOME, L.LIMITECREDITO, L.DTLIMITECREDITO FROM CLF_CLIFOR C "
                                                "JOIN CLF_CLIENTE L ON L.ID_CLIFOR = C.ID_CLIFOR "
                                                "WHERE C.CODCLASSIFICACAOCF = ? AND L.LIMITECREDITO > 0 AND L.DTLIMITECREDITO IS NOT NULL "
                                                "ORDER BY C.NOME, C.ID_CLIFOR"),
                                 {prefeitura.Inteiro(0)});
    while (q.next()) {
        LinhaPrefeitura l;
        l.idCliFor = q.value(0).toInt();
        l.nome = q.value(1).toString().trimmed();
        l.limite = MoedaDe(q.value(2));
        l.data = q.value(3).toDate();
        // Called before the lookups of each customer and before the filter, so the caller sees
        // progress even for customers that do not enter the list.
        if (progresso) progresso(l.nome);
        // The classification is already settled by the query, so the value since the limit date is
        // taken directly; VE_INCABERTO_LIM is not consulted here as it is in Calcula.
        l.utilizado = PegaValorUsado(l.idCliFor);
        l.ativo = ValorNotasAbertas(l.idCliFor, 0);
        l.saldo = l.limite - l.utilizado - l.ativo;
        // A balance of exactly zero counts as none: a limit of 500.00 with 500.00 used goes to the
        // customers without balance.
        const bool fica = filtro == FiltroSaldo::Todos || (filtro == FiltroSaldo::ComSaldo ? l.saldo > Currency() : l.saldo <= Currency());
        if (fica) r << l;
    }
    return r;
}

} // namespace ConsultaLimite

using namespace ConsultaLimite;

namespace {

QString valorLimite(Currency v) { return FormataFloat(QStringLiteral("#,##0.00"), v); }

QLineEdit* caixaLimite(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

TformCliforConsultaLimite::TformCliforConsultaLimite(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formCliforConsultaLimite"));
    setWindowTitle(QStringLiteral("Consultar Limite do Cliente"));
    auto* gbCliente = new QGroupBox(QStringLiteral("Cliente"), this);
    edtCliente = Nomeado(new QLineEdit(gbCliente), "edtCliente");
    edtCliente->setMinimumWidth(300);
    btnBusca = Nomeado(new QPushButton(QStringLiteral("..."), gbCliente), "btnBusca");
    SetHint(btnBusca, QStringLiteral("Filtra Dados"));
    btnBusca->setAutoDefault(false);
    auto* lc = new QHBoxLayout(gbCliente);
    lc->addWidget(edtCliente, 1);
    lc->addWidget(btnBusca);
    gbInformacoes = Nomeado(new QGroupBox(QStringLiteral("Informações"), this), "gbInformacoes");
    edtLimite = caixaLimite(gbInformacoes, "edtLimite");
    edtUtilizado = caixaLimite(gbInformacoes, "edtUtilizado");
    edtAtivo = caixaLimite(gbInformacoes, "edtAtivo");
    edtAtraso = caixaLimite(gbInformacoes, "edtAtraso");
    edtSaldo = caixaLimite(gbInformacoes, "edtSaldo");
    auto* fi = new QFormLayout(gbInformacoes);
    fi->addRow(QStringLiteral("Limite de Crédito"), edtLimite);
    fi->addRow(QStringLiteral("Valor Utilizado"), edtUtilizado);
    fi->addRow(QStringLiteral("Notas Ativas"), edtAtivo);
    fi->addRow(QStringLiteral("Valor em Atraso"), edtAtraso);
    fi->addRow(QStringLiteral("Saldo Limite"), edtSaldo);
    btnNovaConsulta = Nomeado(new QPushButton(QStringLiteral("&Nova Consulta"), this), "btnNovaConsulta");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // Neither button reacts to Enter by default, since Enter moves between the fields of this
    // dialog.
    for (QPushButton* b : {btnNovaConsulta, btnFechar}) b->setAutoDefault(false);
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    lb->addWidget(btnNovaConsulta);
    lb->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(gbCliente);
    l->addWidget(gbInformacoes);
    l->addLayout(lb);
    EnterComoTab(this);

    // Qt emits editingFinished on Enter and again when the box loses focus. The comparison with
    // the last text keeps the same name from being searched twice.
    connect(edtCliente, &QLineEdit::editingFinished, this, [this] {
        const QString texto = edtCliente->text().trimmed();
        if (texto.isEmpty() || texto == m_ultimoTexto) return;
        ExecutaAcao([this, texto] {
            const int id = ServicosCliFor::Acha(texto, QStringLiteral("C"));
            if (id <= 0) {
                // A failed search must not be remembered as done, or the comparison above would
                // skip the same text next time.
                m_ultimoTexto.clear();   // the next exit searches again
                edtCliente->setFocus();
                return;
            }
            consulta(id);
        });
    });
    connect(btnBusca, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = ServicosCliFor::EscolheId(this, 1, QStringLiteral("Buscar Clientes"));
            // An id of 0 or less means no customer was chosen, and the window stays as it was.
            if (id > 0) consulta(id);
        });
    });
    connect(btnNovaConsulta, &QPushButton::clicked, this, [this] { btnNovaConsultaClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 320);

    // The customer last open in the register or the sale window is queried at once.
    ExecutaAcao([this] {
        const int lembrado = estadoCliFor().UltimoCliente;
        if (lembrado > 0) consulta(lembrado);
        else edtCliente->setFocus();
    });
}

TformCliforConsultaLimite::~TformCliforConsultaLimite() = default;

void TformCliforConsultaLimite::consulta(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {idCliFor});
    // An id without a record changes nothing: the box, the figures and the state stay as they
    // were.
    if (!q.next()) return;
    m_id = idCliFor;
    edtCliente->setText(q.value(0).toString().trimmed());
    // Must be set before the box is disabled below. Disabling it takes the focus away, which can
    // emit editingFinished, and the handler would then search for the name just filled in.
    m_ultimoTexto = edtCliente->text().trimmed();
    mostra(Calcula(idCliFor));
    // The customer is locked while figures are shown, so that the name and the values on screen
    // belong together; btnNovaConsultaClick unlocks it.
    edtCliente->setEnabled(false);
    btnBusca->setEnabled(false);
    btnNovaConsulta->setFocus();
}

void TformCliforConsultaLimite::mostra(const Figuras& f)
{
    edtLimite->setText(valorLimite(f.limite));
    edtUtilizado->setText(valorLimite(f.utilizado));
    edtAtivo->setText(valorLimite(f.ativo));
    edtAtraso->setText(valorLimite(f.atraso));
    edtSaldo->setText(valorLimite(f.saldo));
    QPalette p = edtSaldo->palette();
    // Only a balance below zero is red; exactly zero keeps the dark blue. The palette is set on
    // every call, so a red left by the previous customer does not stay.
    p.setColor(QPalette::Text, f.saldo < Currency() ? QColor(Qt::red) : QColor(0, 0, 128));
    edtSaldo->setPalette(p);
}

void TformCliforConsultaLimite::btnNovaConsultaClick()
{
    m_id = 0;
    // Forgotten so that the same customer can be typed and searched again.
    m_ultimoTexto.clear();
    // Enabled before the focus is set at the end, because a disabled box cannot take it.
    edtCliente->setEnabled(true);
    btnBusca->setEnabled(true);
    edtCliente->clear();
    for (QLineEdit* e : {edtLimite, edtUtilizado, edtAtivo, edtAtraso, edtSaldo}) e->clear();
    edtCliente->setFocus();
}

TformCliforRelLimite::TformCliforRelLimite(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formCliforRelLimite"));
    setWindowTitle(QStringLiteral("Relatório Limite Prefeitura"));
    auto* gbFiltro = new QGroupBox(QStringLiteral("Filtro"), this);
    rbComSaldo = Nomeado(new QRadioButton(QStringLiteral("Apenas clientes com saldo"), gbFiltro), "rbComSaldo");
    rbSemSaldo = Nomeado(new QRadioButton(QStringLiteral("Apenas clientes sem saldo"), gbFiltro), "rbSemSaldo");
    rbTodos = Nomeado(new QRadioButton(QStringLiteral("Todos"), gbFiltro), "rbTodos");
    // One choice is set from the start, so the filter is defined even when the user prints at
    // once.
    rbComSaldo->setChecked(true);
    auto* lf = new QVBoxLayout(gbFiltro);
    for (QRadioButton* r : {rbComSaldo, rbSemSaldo, rbTodos}) lf->addWidget(r);
    auto* gbProc = new QGroupBox(QStringLiteral("Processamento"), this);
    lbProcessamento = Nomeado(new QListWidget(gbProc), "lbProcessamento");
    auto* lp = new QVBoxLayout(gbProc);
    lp->addWidget(lbProcessamento);
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    for (QPushButton* b : {btnImprimir, btnFechar}) b->setAutoDefault(false);
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    lb->addWidget(btnImprimir);
    lb->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(gbFiltro);
    l->addWidget(gbProc, 1);
    l->addLayout(lb);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 380);
}

void TformCliforRelLimite::btnImprimirClick()
{
    // Enables the buttons again in its destructor, so they come back after the report closes and
    // also when a query or the printing throws. It is built before the buttons are disabled, so no
    // exit can leave them off.
    struct Reabilita {
        QList<QPushButton*> botoes;
        ~Reabilita()
        {
            for (QPushButton* b : botoes) b->setEnabled(true);
        }
    } reabilita{{btnImprimir, btnFechar}};
    for (QPushButton* b : reabilita.botoes) b->setEnabled(false);
    lbProcessamento->clear();
    // Falls back to customers with balance when neither of the other two is chosen.
    const FiltroSaldo filtro = rbTodos->isChecked() ? FiltroSaldo::Todos : rbSemSaldo->isChecked() ? FiltroSaldo::SemSaldo : FiltroSaldo::ComSaldo;
    const QList<LinhaPrefeitura> linhas = RelacaoPrefeitura(filtro, [this](const QString& nome) {
        lbProcessamento->addItem(nome);
        lbProcessamento->scrollToBottom();
        // Lets the list repaint during the long loop. User input is held back meanwhile, so a
        // click cannot start a second run or close the dialog from inside this call.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    const QString dinheiro = QStringLiteral("#,##0.00");
    // The field names given here are the ones the filling function below looks up, so a column
    // renamed in one place must be renamed in the other. The lines are complete by now, and the
    // list only copies them.
    const std::unique_ptr<DataSet> ds = RelatorioVenda::ListaImpressao(
        {{QStringLiteral("ID_CLIFOR"), TipoCampo::Inteiro, QStringLiteral("CODIGO"), 6, QStringLiteral("000000"), false},
         {QStringLiteral("NOME"), TipoCampo::Texto, QStringLiteral("NOME"), 40, {}, false},
         {QStringLiteral("LIMITE"), TipoCampo::Moeda, QStringLiteral("LIMITE"), 12, dinheiro, false},
         {QStringLiteral("DATA"), TipoCampo::Data, QStringLiteral("DATA"), 10, QStringLiteral("DD/MM/YYYY"), false},
         {QStringLiteral("UTILIZADO"), TipoCampo::Moeda, QStringLiteral("UTILIZADO"), 12, dinheiro, false},
         {QStringLiteral("ATIVO"), TipoCampo::Moeda, QStringLiteral("NOTA ATIVA"), 12, dinheiro, false},
         {QStringLiteral("SALDO"), TipoCampo::Moeda, QStringLiteral("SALDO"), 12, dinheiro, false}},
        [&](DataSet& d) {
            // One record per customer, in the order of the query; each Append is closed by its own
            // Post.
            for (const LinhaPrefeitura& p : linhas) {
                d.Append();
                d.FieldByName(QStringLiteral("ID_CLIFOR")).SetAsInteger(p.idCliFor);
                d.FieldByName(QStringLiteral("NOME")).SetAsString(p.nome);
                d.FieldByName(QStringLiteral("LIMITE")).SetAsCurrency(p.limite);
                d.FieldByName(QStringLiteral("DATA")).SetAsDate(p.data);
                d.FieldByName(QStringLiteral("UTILIZADO")).SetAsCurrency(p.utilizado);
                d.FieldByName(QStringLiteral("ATIVO")).SetAsCurrency(p.ativo);
                d.FieldByName(QStringLiteral("SALDO")).SetAsCurrency(p.saldo);
                d.Post();
            }
        });
    // The dataset is passed by reference and remains owned by this method, which frees it on
    // return.
    AbreImpressao(QStringLiteral("RELATORIO LIMITE PREFEITURA "), QString(), *ds);
}

namespace {

// The constant exists so that its initialiser runs while the program loads and adds the entries
// without a call from elsewhere; its value carries no meaning. formPrincipal is read inside the
// actions, when the user picks the entry, and not at registration, when the main window need not
// exist yet.
const bool menusLimite = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Clientes"), QStringLiteral("Consultar Limite")}, QStringLiteral("Clientes"),
                             QStringLiteral("Consultar Limite"), [] { AbreFormModal<TformCliforConsultaLimite>(formPrincipal); }, {},
                             QKeySequence(Qt::CTRL | Qt::Key_L), QStringLiteral("actConsultaLimiteExecute")});
    // The empty key sequence leaves this entry without a shortcut, unlike the query above with
    // Ctrl+L.
    MenuPrincipal::Registra({{QStringLiteral("&Clientes"), QStringLiteral("Relatório Saldo Prefeitura")},
                             QStringLiteral("Clientes"), QStringLiteral("Relatório Saldo Prefeitura"),
                             [] { AbreFormModal<TformCliforRelLimite>(formPrincipal); }, {}, {}, QStringLiteral("actRelLimitePrefeituraExecute")});
    return true;
}();

} // namespace
