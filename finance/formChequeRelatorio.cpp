/*
 * Asks for the filters of a cheque list, turns them into a query on VW_CHEQUES and hands the open
 * dataset to the print window. The direction, payable or receivable, is not stored: it is read
 * from the window title, so the title must be set before the window is shown. Lookup tables with
 * matching positions link the combo entries and radio buttons to columns, conditions and heading
 * words. Printing builds the command and its parameters, opens the dataset, marks the date column
 * that goes last and closes it afterwards. The two menu entries are registered at the end.
 */
#include "finance/formChequeRelatorio.h"

#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// "Data do Intervalo" and "Ordem": the entries and their columns.
const char* const Intervalos[] = {"Dt.Emissão", "Dt.Vencimento", "Dt.Baixa", "Dt.Compensação"};
// Same order as Intervalos: the combo's index picks the column here and the heading word in
// TitulosIntervalo, so a new entry goes into the three tables at the same position.
const char* const ColunasIntervalo[] = {"DTEMISSAO", "DTVENCIMENTO", "DTBAIXA", "DTCOMPENSADO"};
const char* const TitulosIntervalo[] = {"DT.EMISSAO", "DT.VENCIMENTO", "DT.BAIXA", "DT.COMPENSACAO"};
const char* const Ordens[] = {"Dt.Emissão", "Dt.Vencimento", "Dt.Baixa", "Dt.Compensação", "Emitente", "Nome", "Número Cheque", "Valor"};
// Paired by position with Ordens; the text goes straight into ORDER BY, so each entry must be a
// column of VW_CHEQUES.
const char* const ColunasOrdem[] = {"DTEMISSAO", "DTVENCIMENTO", "DTBAIXA", "DTCOMPENSADO", "EMITENTE", "NOME", "NUMERO", "VALOR"};
const char* const Situacoes[] = {"Em Aberto", "Compensado", "Baixados", "Devolvidos", "Todos"};
const char* const CondicoesSituacao[] = {" AND DTBAIXA IS NULL AND DTCOMPENSADO IS NULL", " AND DTCOMPENSADO IS NOT NULL", " AND DTBAIXA IS NOT NULL",
                                         " AND DEVOLVIDO = 1", ""};

// Gives an invalid date for empty or incomplete text; btnImprimirClick tests for that before
// Comando uses the result.
QDate leData(const QLineEdit* e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

TformChequeRelatorio::TformChequeRelatorio(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formChequeRelatorio"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    raiz->addLayout(f);
    auto campoData = [this](const char* nome) {
        auto* e = Nomeado(new QLineEdit(this), nome);
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        return e;
    };
    dtpInicial = campoData("dtpInicial");
    dtpFinal = campoData("dtpFinal");
    f->addRow(QStringLiteral("Dt.Inicial"), dtpInicial);
    f->addRow(QStringLiteral("Dt.Final"), dtpFinal);
    cbIntervalo = Nomeado(new QComboBox(this), "cbIntervalo");
    for (const char* t : Intervalos) cbIntervalo->addItem(QString::fromUtf8(t));
    // Index 1 is the due date, here and in the order below.
    cbIntervalo->setCurrentIndex(1);
    f->addRow(QStringLiteral("Data do Intervalo"), cbIntervalo);
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    for (const char* t : Ordens) cbOrdem->addItem(QString::fromUtf8(t));
    cbOrdem->setCurrentIndex(1);
    f->addRow(QStringLiteral("Ordem"), cbOrdem);
    auto* gb = Nomeado(new QGroupBox(QStringLiteral("Situação"), this), "rgSituacao");
    auto* lg = new QHBoxLayout(gb);
    const char* const nomes[] = {"rbAberto", "rbCompensado", "rbBaixados", "rbDevolvidos", "rbTodos"};
    // The same index i ties the button to its name, its caption and its condition in
    // CondicoesSituacao.
    for (int i = 0; i < 5; ++i) {
        rbSituacao[i] = Nomeado(new QRadioButton(QString::fromUtf8(Situacoes[i]), gb), nomes[i]);
        lg->addWidget(rbSituacao[i]);
    }
    rbSituacao[0]->setChecked(true);
    f->addRow(gb);
    eNome = Nomeado(new QLineEdit(this), "eNome");
    lNome = new QLabel(QStringLiteral("Cliente"), this);
    lNome->setBuddy(eNome);
    f->addRow(lNome, eNome);
    dblkcbBanco = Nomeado(new QComboBox(this), "dblkcbBanco");
    f->addRow(QStringLiteral("Banco"), dblkcbBanco);
    auto* botoes = new QHBoxLayout;
    btnImprimir = CriaBotao(this, "btnImprimir", QStringLiteral("&Imprimir"), [this] { btnImprimirClick(); });
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); });
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnFechar);
    raiz->addLayout(botoes);
    // The filter watches eNome entering and leaving focus, and the bank list for the keys that
    // clear it.
    eNome->installEventFilter(this);
    dblkcbBanco->installEventFilter(this);

    // The window's own dataset, in printing order: Tag = position, the value summed.
    m_ds = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT * FROM VW_CHEQUES"), this);
    m_ds->setObjectName(QStringLiteral("cdsRelCheque"));
    struct Coluna {
        const char *campo, *titulo;
        int largura;
        TipoCampo tipo;
        const char* mascara;
    };
    const Coluna colunas[] = {{"BANCO", "BCO", 3, TipoCampo::Texto, ""},       {"AGENCIA", "AGENCIA", 20, TipoCampo::Texto, ""},
                              {"NUMERO", "NUMERO", 6, TipoCampo::Texto, ""},   {"NOME", "NOME", 50, TipoCampo::Texto, ""},
                              {"EMITENTE", "EMITENTE", 50, TipoCampo::Texto, ""}, {"VALOR", "VALOR", 16, TipoCampo::Moeda, "#,##0.00"},
                              {"DTVENCIMENTO", "VENCTO", 10, TipoCampo::Data, "dd/mm/yyyy"}, {"DTEMISSAO", "EMISSAO", 10, TipoCampo::Data, "dd/mm/yyyy"},
                              {"DTBAIXA", "DT.BAIXA", 10, TipoCampo::Data, "dd/mm/yyyy"}, {"DTCOMPENSADO", "COMPENS.", 10, TipoCampo::Data, "dd/mm/yyyy"}};
    int posicao = 0;
    for (const Coluna& c : colunas) {
        // Money gets two decimals, the other types none.
        Campo& k = m_ds->adicionaCampo(QLatin1String(c.campo), c.tipo, c.largura, c.tipo == TipoCampo::Moeda ? 2 : 0);
        k.setDisplayLabel(QString::fromLatin1(c.titulo));
        k.setDisplayWidth(c.largura);
        k.setOrigin(QLatin1String(c.mascara));
        // The first seven columns, BANCO to DTVENCIMENTO, take positions 1 to 7. The other three
        // dates get theirs at each print, so moving a row of the table changes the printed layout.
        if (posicao < 7) k.Tag = ++posicao;
    }
    m_ds->FieldByName(QStringLiteral("VALOR")).setReadOnly(true);
    m_ds->Tag = 8;
    // This default title has no "Pagar" in it, so tipo() answers "R" until the menu action sets
    // the full one.
    setWindowTitle(QStringLiteral("Relação de Cheques"));
    EnterComoTab(this);
}

TformChequeRelatorio::~TformChequeRelatorio() = default;

// Case-sensitive test on the title: "Relação de Cheques à Pagar" gives "P" and anything without
// "Pagar" gives "R". Rewording the title can therefore change which cheques are listed.
QString TformChequeRelatorio::tipo() const { return windowTitle().contains(QLatin1String("Pagar")) ? QStringLiteral("P") : QStringLiteral("R"); }

void TformChequeRelatorio::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A start date without digits marks the first show; later shows keep the chosen filters and do
    // not fill the banks again.
    if (!dtpInicial->text().contains(QRegularExpression(QStringLiteral("[0-9]")))) {
        const QString hoje = DataServidor().toString(QStringLiteral("dd/MM/yyyy"));
        dtpInicial->setText(hoje);
        dtpFinal->setText(hoje);
        lNome->setText(tipo() == QLatin1String("P") ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente"));
        dblkcbBanco->clear();
        // Code 0 means no bank filter; Comando adds the condition only for codes above zero.
        dblkcbBanco->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODBANCO, NOME FROM CLF_BANCO ORDER BY NOME"));
        while (q.next()) dblkcbBanco->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        dblkcbBanco->setCurrentIndex(0);
    }
}

// Builds the text and fills valores with exactly the parameters it names. For "Pagar", bank 3 and
// the default choices it gives TIPO = :TIPO AND CODBANCO = :BANCO AND DTVENCIMENTO BETWEEN :DTI
// AND :DTF, then the two null tests of "Em Aberto" and ORDER BY DTVENCIMENTO.
QString TformChequeRelatorio::Comando(QVariantMap* valores) const
{
    QString sql = QStringLiteral("SELECT * FROM VW_CHEQUES WHERE TIPO = :TIPO");
    valores->insert(QStringLiteral("TIPO"), tipo());
    // The id only tells that a person was chosen; the comparison itself is on the name, so
    // m_nomeCliFor must match the view's NOME.
    if (m_idCliFor > 0) {
        sql += QStringLiteral(" AND NOME = :NOME");
        valores->insert(QStringLiteral("NOME"), m_nomeCliFor);
    }
    const int banco = dblkcbBanco->currentData().toInt();
    if (banco > 0) {
        sql += QStringLiteral(" AND CODBANCO = :BANCO");
        valores->insert(QStringLiteral("BANCO"), banco);
    }
    // A column name cannot be a parameter, so it comes from the fixed table; qMax covers index -1,
    // no selection. BETWEEN includes both days and leaves out cheques whose chosen date is null.
    sql += QStringLiteral(" AND %1 BETWEEN :DTI AND :DTF").arg(QLatin1String(ColunasIntervalo[qMax(0, cbIntervalo->currentIndex())]));
    valores->insert(QStringLiteral("DTI"), leData(dtpInicial));
    valores->insert(QStringLiteral("DTF"), leData(dtpFinal));
    for (int i = 0; i < 5; ++i)
        if (rbSituacao[i]->isChecked()) sql += QLatin1String(CondicoesSituacao[i]);
    sql += QStringLiteral(" ORDER BY %1").arg(QLatin1String(ColunasOrdem[qMax(0, cbOrdem->currentIndex())]));
    return sql;
}

// Gives for example "RELACAO DOS CHEQUES A PAGAR - EM ABERTO - DT.VENCIMENTO 01/03/2024 a
// 31/03/2024". It reads the same controls as Comando, so heading and rows agree.
QString TformChequeRelatorio::Titulo() const
{
    QString situacao;
    for (int i = 0; i < 5; ++i)
        if (rbSituacao[i]->isChecked()) situacao = QString::fromUtf8(Situacoes[i]).toUpper();
    return QStringLiteral("RELACAO DOS CHEQUES A ") + (tipo() == QLatin1String("P") ? QStringLiteral("PAGAR") : QStringLiteral("RECEBER")) +
           QStringLiteral(" - ") + situacao + QStringLiteral(" - ") + QLatin1String(TitulosIntervalo[qMax(0, cbIntervalo->currentIndex())]) +
           QLatin1Char(' ') + dtpInicial->text() + QStringLiteral(" a ") + dtpFinal->text();
}

void TformChequeRelatorio::btnImprimirClick()
{
    // Only validity is tested; a start date after the end date passes and BETWEEN then finds no
    // rows.
    if (!leData(dtpInicial).isValid() || !leData(dtpFinal).isValid()) {
        Dialogos::MostraAviso(QStringLiteral("Informe datas válidas!"));
        dtpInicial->setFocus();
        return;
    }
    QVariantMap valores;
    m_ds->Close();
    m_ds->setSQL(Comando(&valores));
    // NOME and BANCO are set only when their filters are used, so values from an earlier print
    // have to go first.
    m_ds->limpaParametros();
    for (auto i = valores.cbegin(); i != valores.cend(); ++i) m_ds->setParametro(i.key(), i.value());
    m_ds->Open();
    // Exactly one of the three dates is printed after the due date: the interval's.
    const int intervalo = cbIntervalo->currentIndex();
    // Index 0 or 1 gives the issue date, since the due date already has position 7; 2 gives
    // DTBAIXA and 3 gives DTCOMPENSADO.
    const QString oitava = intervalo <= 1 ? QStringLiteral("DTEMISSAO") : QLatin1String(ColunasIntervalo[intervalo]);
    // The three tags are all rewritten because the fields outlive the print: after a list by
    // DTBAIXA, one by due date must put that column back to 0.
    for (const char* c : {"DTEMISSAO", "DTBAIXA", "DTCOMPENSADO"})
        m_ds->FieldByName(QLatin1String(c)).Tag = QLatin1String(c) == oitava ? 8 : 0;
    AbreImpressao(Titulo(), QString(), *m_ds);
    // Closed only after AbreImpressao returns, as it receives the open dataset by reference.
    m_ds->Close();
}

void TformChequeRelatorio::saiNome()
{
    const QString texto = eNome->text().trimmed();
    // Leaving the field without a change does not search again.
    if (texto == m_textoAoEntrar) return;
    // An emptied name removes the person filter.
    if (texto.isEmpty()) {
        m_idCliFor = 0;
        m_nomeCliFor.clear();
        return;
    }
    // The direction picks the kind searched: "F" for payable cheques, "C" for receivable ones.
    const int id = ServicosCliFor::Acha(texto, tipo() == QLatin1String("P") ? QStringLiteral("F") : QStringLiteral("C"));
    if (id <= 0) {
        m_idCliFor = 0;
        m_textoAoEntrar = QStringLiteral("#");   // the next exit searches again
        eNome->setFocus();
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    m_idCliFor = id;
    // The registered name replaces what was typed, because Comando compares the full name; the
    // typed text is kept only if the row is not found.
    m_nomeCliFor = q.next() ? q.value(0).toString().trimmed() : texto;
    eNome->setText(m_nomeCliFor);
}

bool TformChequeRelatorio::eventFilter(QObject* alvo, QEvent* e)
{
    // Remembers the text on entry, which saiNome compares on exit.
    if (alvo == eNome && e->type() == QEvent::FocusIn) m_textoAoEntrar = eNome->text().trimmed();
    if (alvo == eNome && e->type() == QEvent::FocusOut) saiNome();
    if (alvo == dblkcbBanco && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Both keys go back to the blank entry, that is, no bank filter; true keeps the combo box
        // from handling the key as well.
        if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
            dblkcbBanco->setCurrentIndex(0);
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

namespace {

// The variable exists only so that its initialiser registers the two entries during static
// initialisation, before main runs.
const bool menus = [] {
    for (const QString& item : {QStringLiteral("Pagar"), QStringLiteral("Receber")}) {
        MenuPrincipal::Registra({{QStringLiteral("&Contas"), QStringLiteral("Relatórios"), QStringLiteral("Relação de Cheques"), item},
                                 QStringLiteral("Relação de Cheques"), item,
                                 [item] {
                                     // A new window is built on each click, so filters from the
                                     // last opening are not kept.
                                     TformChequeRelatorio janela(formPrincipal);
                                     // Must come before Modal and must contain the item's word:
                                     // tipo() derives the direction from it, and showEvent already
                                     // uses that for the name label.
                                     janela.setWindowTitle(QStringLiteral("Relação de Cheques à ") + item);
                                     Dialogos::Modal(janela);
                                 },
                                 {}, {},
                                 item == QLatin1String("Pagar") ? QStringLiteral("actRelChequePagarExecute") : QStringLiteral("actRelChequeReceberExecute")});
    }
    return true;
}();

} // namespace
