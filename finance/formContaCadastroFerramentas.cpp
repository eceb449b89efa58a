// The accounts browser's tools on one instalment or on its customer: the cheque that paid an
// instalment, its cost-centre split (with the exam adjustment of occupational medicine), the
// customer's collection reminder and the collection letters.
#include "finance/formContaCadastro.h"

#include "finance/CadastrosFinanceiros.h"
#include "finance/FerramentasContas.h"
#include "finance/dmCNT.h"
#include "finance/formCaixaCheque.h"
#include "finance/formChequeInclui.h"
#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QSqlQuery>

namespace {

// Form name under which every button of these tools is looked up when its access right is checked.
const QString kForm = QStringLiteral("formContaCadastro");

// Auto-default is switched off because QDialog would otherwise let Enter, pressed in one of the
// edits, click a button. The hint given here is also what direito passes to the access check.
QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda, const QString& dica = QString())
{
    QPushButton* b = CriaBotao(dono, nome, legenda);
    b->setAutoDefault(false);
    b->setToolTip(dica);
    return b;
}

// The button's own hint, trimmed, is handed to TemAcesso, so rewording a hint in criaFerramentas
// also changes what the access check receives.
bool direito(QPushButton* b) { return TemAcesso(b, kForm, QStringLiteral("BOTAO"), b->toolTip().trimmed()); }

} // namespace

// Needs pnBotoes to exist already, since the tool buttons are created as its children. The
// reminder panel is instead a child of the window and joins no layout, so it floats over the list
// and btnLembreteClick must size and place it.
void TformContaCadastro::criaFerramentas(QHBoxLayout* linha)
{
    btnCheque = botao(pnBotoes, "btnCheque", QStringLiteral("C&heque"), QStringLiteral("Visualisar dados do Cheque"));
    btnCCusto = botao(pnBotoes, "btnCCusto", QStringLiteral("C. C&usto"), QStringLiteral("Visualisar Centro de Custo"));
    btnLembrete = botao(pnBotoes, "btnLembrete", QStringLiteral("Alterar Mensagem da Cobrança"), QStringLiteral("Alterar Mensagem da Cobrança"));
    btnCartaCobranca = botao(pnBotoes, "btnCartaCobranca", QStringLiteral("Imprimir Carta de Cobrança"), QStringLiteral("Imprimir Carta de Cobrança"));
    btnUltimasCartas = botao(pnBotoes, "btnUltimasCartas", QStringLiteral("Últimas Cartas"));
    for (QPushButton* b : {btnCheque, btnCCusto, btnLembrete, btnCartaCobranca, btnUltimasCartas}) linha->addWidget(b);
    linha->addStretch();
    connect(btnCheque, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnChequeClick(); }); });
    connect(btnCCusto, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCCustoClick(); }); });
    connect(btnLembrete, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnLembreteClick(); }); });
    connect(btnCartaCobranca, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCartaCobrancaClick(); }); });
    connect(btnUltimasCartas, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnUltimasCartasClick(); }); });

    pnLembrete2 = new QWidget(this);
    pnLembrete2->setObjectName(QStringLiteral("pnLembrete2"));
    pnLembrete2->setAutoFillBackground(true);
    // The rule is bound to the object name so that the border goes round the panel alone and not
    // round the edits and labels inside it.
    pnLembrete2->setStyleSheet(QStringLiteral("#pnLembrete2 { border: 1px solid gray; }"));
    auto* l = new QHBoxLayout(pnLembrete2);
    auto* rotulo = new QLabel(QStringLiteral("Mensagem da Cobrança:"), pnLembrete2);
    eLembrete = new QLineEdit(pnLembrete2);
    eLembrete->setObjectName(QStringLiteral("eLembrete"));
    eLembrete->setMaxLength(100);
    rotulo->setBuddy(eLembrete);
    // textEdited fires for typing only, so the setText here does not call this slot again. setText
    // leaves the cursor at the end, hence the restore: typing "b" inside "AC" gives "AbC" with the
    // cursor at 2, setText moves it to 3, and it goes back to 2.
    connect(eLembrete, &QLineEdit::textEdited, eLembrete, [this](const QString& t) {
        const int cursor = eLembrete->cursorPosition();
        eLembrete->setText(t.toUpper());
        eLembrete->setCursorPosition(cursor);
    });
    auto* rotuloData = new QLabel(QStringLiteral("Ignorar cobrança até a data:"), pnLembrete2);
    dbeDtIgnoraCob = new QLineEdit(pnLembrete2);
    dbeDtIgnoraCob->setObjectName(QStringLiteral("dbeDtIgnoraCob"));
    // With this mask an empty field still returns its two slashes as text, which is why
    // confirmaLembrete looks for a digit instead of testing for an empty string.
    dbeDtIgnoraCob->setInputMask(QStringLiteral("99/99/9999;_"));
    dbeDtIgnoraCob->setMaximumWidth(90);
    rotuloData->setBuddy(dbeDtIgnoraCob);
    btnOKLembrete = botao(pnLembrete2, "btnOKLembrete", QStringLiteral("OK"));
    for (QWidget* w : std::initializer_list<QWidget*>{rotulo, eLembrete, rotuloData, dbeDtIgnoraCob, btnOKLembrete}) l->addWidget(w);
    pnLembrete2->hide();
    connect(btnOKLembrete, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { confirmaLembrete(); }); });
    // Leaving the panel without OK drops what was typed.
    // The panel itself is captured: focus moves while the window is being destroyed too, when the
    // panel still lives but the window is no longer a TformContaCadastro.
    QWidget* painel = pnLembrete2;
    connect(qApp, &QApplication::focusChanged, painel, [painel](QWidget*, QWidget* agora) {
        // A null new focus widget means that the focus left the application; the panel then stays
        // open with its text.
        if (painel->isVisible() && agora && !painel->isAncestorOf(agora)) painel->hide();
    });
}

// Takes one of two paths: a cheque that went out through a cash movement leads to the change
// window in consultation mode, any other cheque to the instalment's cheque window.
void TformContaCadastro::btnChequeClick()
{
    if (!direito(btnCheque)) return;
    const LinhaConta* l = umaContaSelecionada();
    if (!l || l->idCheque <= 0) return;
    // A customer's cheque that paid the instalment and later left a cash account to a supplier.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CC.ID_CONTA, CC.ID_CHEQUE, CX.ID_CAIXAMOVIMENTO, CH.VALOR FROM CNT_CONTACHEQUE CC "
                                                "LEFT JOIN CNT_CHEQUE CH ON CH.ID_CHEQUE = CC.ID_CHEQUE "
                                                "LEFT JOIN CXA_CAIXAMOVIMENTO CX ON CX.ID_CHEQUE = CC.ID_CHEQUE "
                                                "WHERE CX.TIPO = 'S' AND (CX.STATUS = 'C' OR CX.STATUS = 'N') AND CH.TIPO = 'T' "
                                                "AND CC.ID_CONTA = ? ORDER BY CC.ID_CONTA, CC.ID_CHEQUE"),
                                 {l->idConta});
    // The WHERE clause tests columns of the joined tables, so a cheque without a matching outgoing
    // movement returns no row and is handled here.
    if (!q.next() || q.value(2).isNull()) {
        // The id is copied first because l points at a list row and must not be relied on once
        // BuscaContas has read the list again.
        const int id = l->idConta;
        AbreChequeConta(this, m_tipo, id, SituacaoContaAtual());
        BuscaContas(4);
        selecionaContas({id});
        return;
    }
    // Just the first row is used; with several matching cheques the order by ID_CHEQUE makes it
    // the one with the lowest id.
    const int movimento = q.value(2).toInt();
    const Currency valorCheque = MoedaDe(q.value(3));
    QSqlQuery t = dmSYS->Executa(QStringLiteral("SELECT COUNT(TR.ID_CAIXAMOVIMENTO) AS CHTROCO FROM CXA_CAIXACHEQUETROCO TR WHERE TR.ID_BAIXA = ?"),
                                 {movimento});
    // A movement without change rows opens no window; the focus simply returns to the list.
    if (t.next() && t.value(0).toInt() > 0) {
        TformCaixaChequeTroco f(this);
        f.IdBaixa = movimento;
        f.ValorTroco = valorCheque;
        f.ConsultaTroco = true;
        f.PagamentoTerceiros = true;
        Dialogos::Modal(f);
    }
    dbgConta->setFocus();
}

void TformContaCadastro::btnCCustoClick()
{
    if (!direito(btnCCusto)) return;
    const LinhaConta* l = umaContaSelecionada();
    if (!l) return;
    const int idConta = l->idConta;
    // The split is kept under the original instalment when there is one: for instalment 120 with
    // original 100, the grids edit the split of 100, while the list selects 120 again at the end.
    const int idRateio = l->idContaOriginal > 0 ? l->idContaOriginal : l->idConta;
    // Read before the grids open, while the row pointer is still good. A paid instalment, or one
    // with a partial instalment id, can have its exams opened but is not adjusted afterwards.
    const bool ajustavel = !l->dtPagamento.isValid() && l->idContaParcial <= 0;
    // This dataset belongs to the shared data module, so it is closed before its parameter changes
    // and closed again after the grid.
    DataSet* rateio = dmCNT->cdsEditaPCCC;
    rateio->Close();
    rateio->setParametro(QStringLiteral("ID"), idRateio);
    rateio->Open();
    CadastrosFinanceiros::AbreGrade(QStringLiteral("Centro de Custo por Conta"), rateio);
    rateio->Close();
    // Payables and other lines of business end here, without the list being read again.
    if (m_tipo != QLatin1String("R") || !PegaRamoAtividade().toUpper().contains(QStringLiteral("MEDICINA DO TRABALHO"))) return;

    const ParametrosLidos p({QStringLiteral("MT_PC_PADRAO_EXAME"), QStringLiteral("CO_CC_PARAO")});
    const int planoExame = p.Inteiro(QStringLiteral("MT_PC_PADRAO_EXAME"));
    // Must stay between the two grids: it takes in the split as just edited, but the exam total
    // from before the exams are edited. AjustaContaPelosExames receives this earlier difference
    // after the exam grid closes.
    const Currency deslocamento =
        FerramentasContas::DeslocamentoExames(FerramentasContas::LeRateio(idRateio), planoExame, FerramentasContas::TotalExames(idRateio));
    DataSet* exames = dmCNT->cdsContaExame;
    exames->Close();
    exames->setParametro(QStringLiteral("ID"), idRateio);
    exames->Open();
    exames->Tag = idRateio;
    CadastrosFinanceiros::AbreGrade(QStringLiteral("Exames Adicionais"), exames);
    exames->Close();
    if (ajustavel) FerramentasContas::AjustaContaPelosExames(idRateio, planoExame, p.Inteiro(QStringLiteral("CO_CC_PARAO")), deslocamento);
    BuscaContas(4);
    selecionaContas({idConta});
}

// Works on the customer chosen in the search, not on that of the current row, so it does nothing
// while no customer is chosen.
void TformContaCadastro::btnLembreteClick()
{
    if (!direito(btnLembrete) || m_idCliFor <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT F.LEMBRETE, C.DTIGNORACOB FROM CLF_CLIFOR F LEFT JOIN CLF_CLIENTE C ON C.ID_CLIFOR = F.ID_CLIFOR "
                                                "WHERE F.ID_CLIFOR = ?"),
                                 {m_idCliFor});
    const bool tem = q.next();
    eLembrete->setText(tem ? q.value(0).toString().trimmed() : QString());
    // The date comes through a left join, so it is null for a person without a customer record as
    // well as for one with no date set.
    dbeDtIgnoraCob->setText(tem && !q.value(1).isNull() ? q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    pnLembrete2->adjustSize();
    // Centres the panel using the size adjustSize has just given it: a 600 wide panel in a 1000
    // wide window starts at 200.
    pnLembrete2->move((width() - pnLembrete2->width()) / 2, (height() - pnLembrete2->height()) / 2);
    pnLembrete2->show();
    pnLembrete2->raise();
    eLembrete->setFocus();
}

void TformContaCadastro::confirmaLembrete()
{
    const QString data = dbeDtIgnoraCob->text();
    QDate ate;
    // No digit means no date, and a null QDate goes to GravaLembrete. Otherwise the whole date
    // must exist: "05/03/2025" passes, while "31/02/2025" or a half-typed date is refused before
    // anything is saved.
    if (data.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
        ate = QDate::fromString(data, QStringLiteral("dd/MM/yyyy"));
        if (!ate.isValid()) {
            Dialogos::MostraAviso(QStringLiteral("Data inválida!"));
            dbeDtIgnoraCob->setFocus();
            return;
        }
    }
    FerramentasContas::GravaLembrete(m_idCliFor, eLembrete->text(), ate);
    pnLembrete2->hide();
    // The label is filled after the save, from TextoLembrete rather than from the typed text.
    pnLembrete->setText(FerramentasContas::TextoLembrete(m_idCliFor));
    dbgConta->setFocus();
}

void TformContaCadastro::btnCartaCobrancaClick()
{
    const GanchosContas::Ganchos& g = GanchosContas::Atuais();
    // The hook is tested before the right, so no access check is made when there is no letter
    // window to open.
    if (m_idCliFor <= 0 || !g.cartaCobranca || !direito(btnCartaCobranca)) return;
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Tipo:"), QStringLiteral("Cobrança"), QStringLiteral("Acordo"),
                                     QStringLiteral("*"));
    // Any answer other than the two letter types cancels.
    if (r != 1 && r != 2) return;
    Currency acordo;
    // Adds up every listed instalment of category "A", whether selected or not, so the total
    // follows the current search. Listed values of 100 and 50 in "A" and 80 in another category
    // give 150; a plain collection letter skips the sum.
    if (r == 2)
        for (const LinhaConta& l : m_linhas)
            if (l.categoria.trimmed() == QLatin1String("A")) acordo += l.valor;
    g.cartaCobranca(this, m_idCliFor, acordo);
}

void TformContaCadastro::btnUltimasCartasClick()
{
    // Uses the customer of the current row, so it also works when the search was made by period
    // with no customer chosen.
    const LinhaConta* l = ContaAtual();
    const GanchosContas::Ganchos& g = GanchosContas::Atuais();
    if (l && g.historicoCartas) g.historicoCartas(this, l->idCliFor);
}
