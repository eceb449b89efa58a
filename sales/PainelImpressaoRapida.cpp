/*
 * Builds the quick sale's print box, decides which of its panels show, and checks its fields as
 * they are left. The constructor reads the parameters once and puts the box itself as event filter
 * on the date and plate fields. From then on a lost focus leads either to storing the walk-in
 * vehicle through the movement that m_venda gives, or to checking a due date. Limpa has to run for
 * each new movement, since it also forgets the plate already stored. The due dates follow the
 * chosen condition through HabilitaVencimentos, and termo turns them into the printed text.
 */
#include "sales/PainelImpressaoRapida.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/VendaRapida.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

namespace {

bool ligadoPI(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Ligado(); }
int inteiroPI(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Inteiro(0); }

// A date typed in a "dd/mm/yy" field; invalid when incomplete.
QDate dataDigitadaPI(const QString& texto)
{
    // Qt reads a two-digit year as 19yy, so 15/03/25 parses as 1925 and the hundred years added
    // make it 2025.
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yy"));
    return d.isValid() ? d.addYears(100) : d;   // two-digit years are of this century
}

QPushButton* botaoPI(QWidget* dono, QLayout* l, const QString& texto, const char* nome)
{
    auto* b = Nomeado(new QPushButton(texto, dono), nome);
    // In a dialog an auto-default button would be pressed by Enter typed in a field.
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

} // namespace

bool DataMascaradaVazia(const QString& texto)
{
    // With the input mask, text() drops the blanks, so an untouched field gives "//"; the
    // underscores are removed too for a text that still carries them.
    QString t = texto;
    return t.remove(QLatin1Char('/')).remove(QLatin1Char('_')).trimmed().isEmpty();
}

PainelImpressaoRapida::PainelImpressaoRapida(QWidget* janela, std::function<VendaRapida*()> venda)
    : QGroupBox(QStringLiteral("Imprimir Nota"), janela), m_venda(std::move(venda))
{
    setObjectName(QStringLiteral("gbImprimir"));
    auto* fi = new QFormLayout(this);
    dbeLogradouro = Nomeado(new QLineEdit(this), "dbeLogradouro");
    dbeLogradouro->setMaxLength(50);
    // A photography studio prints a contract, delivered at the event's place.
    const bool fotografia = PegaRamoAtividade().contains(QStringLiteral("FOTOGRAFIA"));
    if (fotografia) setTitle(QStringLiteral("Imprimir Contrato"));
    fi->addRow(fotografia ? QStringLiteral("Local do Evento") : QStringLiteral("Local de Entrega"), dbeLogradouro);
    pnVencimentos = Nomeado(new QWidget(this), "pnVencimentos");
    auto* gv = new QGridLayout(pnVencimentos);
    gv->setContentsMargins(0, 0, 0, 0);
    // Pointers to the members themselves, so the loop below creates each label and field and
    // assigns it to its member.
    QLineEdit** datas[] = {&dbeVenc1, &dbeVenc2, &dbeVenc3};
    QLabel** rotulos[] = {&lVenc1, &lVenc2, &lVenc3};
    for (int i = 0; i < 3; ++i) {
        *rotulos[i] = new QLabel(QStringLiteral("%1º Parcela").arg(i + 1), pnVencimentos);
        (*rotulos[i])->setObjectName(QStringLiteral("lVenc%1").arg(i + 1));
        *datas[i] = new QLineEdit(pnVencimentos);
        (*datas[i])->setObjectName(QStringLiteral("dbeVenc%1").arg(i + 1));
        (*datas[i])->setInputMask(QStringLiteral("99/99/99;_"));
        gv->addWidget(*rotulos[i], 0, i);
        gv->addWidget(*datas[i], 1, i);
    }
    dblcbPlano2 = Nomeado(new QComboBox(pnVencimentos), "dblcbPlano2");
    dblTpDocumento = Nomeado(new QComboBox(pnVencimentos), "dblTpDocumento");
    gv->addWidget(new QLabel(QStringLiteral("Plano de Pagamento"), pnVencimentos), 0, 3);
    gv->addWidget(dblcbPlano2, 1, 3);
    gv->addWidget(new QLabel(QStringLiteral("Tipo de Documento"), pnVencimentos), 0, 4);
    gv->addWidget(dblTpDocumento, 1, 4);
    fi->addRow(pnVencimentos);
    pnPlaca = Nomeado(new QWidget(this), "pnPlaca");
    auto* gp = new QGridLayout(pnPlaca);
    gp->setContentsMargins(0, 0, 0, 0);
    dbeRenavam = Nomeado(new QLineEdit(pnPlaca), "dbeRenavam");
    dbeRenavam->setMaxLength(15);
    dbePlaca = Nomeado(new QLineEdit(pnPlaca), "dbePlaca");
    dbePlaca->setMaxLength(8);
    dbeCidade = Nomeado(new QLineEdit(pnPlaca), "dbeCidade");
    // Not typed by the operator: Limpa fills it, with the state, from the default city.
    dbeCidade->setReadOnly(true);
    lEstado = Nomeado(new QLabel(pnPlaca), "lEstado");
    const QStringList titulosPlaca {QStringLiteral("Renavam"), QStringLiteral("Placa"), QStringLiteral("Cidade"), QStringLiteral("Estado")};
    const QList<QWidget*> camposPlaca {dbeRenavam, dbePlaca, dbeCidade, lEstado};
    for (int i = 0; i < 4; ++i) {
        gp->addWidget(new QLabel(titulosPlaca[i], pnPlaca), 0, i);
        gp->addWidget(camposPlaca[i], 1, i);
    }
    fi->addRow(pnPlaca);
    auto* bi = new QHBoxLayout;
    btnImprimir = botaoPI(this, bi, QStringLiteral("Imprimir"), "btnImprimir");
    btnFecharImp = botaoPI(this, bi, QStringLiteral("Fechar"), "btnFecharImp");
    fi->addRow(bi);
    hide();

    // The code goes along as each entry's data; Limpa looks for code 1 there.
    QSqlQuery documentos = dmSYS->Executa(QStringLiteral("SELECT CODTIPODOCUMENTO, NOME FROM GER_TIPODOCUMENTO ORDER BY NOME"));
    while (documentos.next()) dblTpDocumento->addItem(documentos.value(1).toString().trimmed(), documentos.value(0).toInt());
    // Due dates for a sale left to be invoiced, or the walk-in vehicle instead.
    const bool vencimentos = !ligadoPI("VE_FATURA_VRAPIDA") && ligadoPI("VE_VENC_AVULSO_VRAP");
    // The vehicle wins over the due dates: with both asked for by the parameters, only the plate
    // panel shows.
    pnPlaca->setVisible(ligadoPI("VE_PEDIR_DADOSVEIC"));
    pnVencimentos->setVisible(vencimentos && !ligadoPI("VE_PEDIR_DADOSVEIC"));
    // activated comes only from a choice by the user. Code that sets the condition itself has to
    // call HabilitaVencimentos afterwards.
    connect(dblcbPlano2, qOverload<int>(&QComboBox::activated), this, [this] { HabilitaVencimentos(); });
    // eventFilter treats whatever is not dbePlaca as a due-date QLineEdit, so a field of another
    // kind added here needs its own branch there.
    for (QWidget* w : {dbeVenc1, dbeVenc2, dbeVenc3, dbePlaca}) w->installEventFilter(this);
}

PainelImpressaoRapida::~PainelImpressaoRapida() { desliga(); }

void PainelImpressaoRapida::desliga()
{
    // Removing a filter that is no longer installed does nothing, so the window may call this
    // early and the destructor can repeat it.
    for (QWidget* w : {dbeVenc1, dbeVenc2, dbeVenc3, dbePlaca}) w->removeEventFilter(this);
}

void PainelImpressaoRapida::Limpa()
{
    dbeLogradouro->clear();
    for (QLineEdit* e : {dbeVenc1, dbeVenc2, dbeVenc3, dbeRenavam, dbePlaca}) e->clear();
    // Otherwise the same plate typed for the next movement would be taken as already stored and
    // skipped.
    m_placaGravada.clear();
    // isHidden tells the panel's own setting, where isVisible would be false as long as the whole
    // box is hidden.
    if (!pnPlaca->isHidden()) {
        // The vehicle is always of the default city (what the panel shows).
        QSqlQuery cidade = dmSYS->Executa(QStringLiteral("SELECT NOME, SIGLAESTADO FROM CLF_CIDADE WHERE CODCIDADE = ?"),
                                          {inteiroPI("CF_CIDADE_PADRAO")});
        const bool achou = cidade.next();
        dbeCidade->setText(achou ? cidade.value(0).toString().trimmed() : QString());
        lEstado->setText(achou ? cidade.value(1).toString().trimmed() : QString());
    }
    // findData gives -1 when code 1 is not in the list; the first entry is then chosen.
    dblTpDocumento->setCurrentIndex(qMax(0, dblTpDocumento->findData(1)));
}

QString PainelImpressaoRapida::local() const { return dbeLogradouro->text().trimmed(); }

// Collects the valid dates and skips blank or incomplete ones. A delivery place alone prints
// nothing. With place "Rua A" and only the first date, 10/05/25, the result is "Loc.Entrega: Rua
// A", a carriage return, "Vencimento: 10/05/2025" and another carriage return.
QString PainelImpressaoRapida::termo() const
{
    QStringList datas;
    int comData = 0;
    const QLineEdit* campos[] = {dbeVenc1, dbeVenc2, dbeVenc3};
    for (int i = 0; i < 3; ++i) {
        const QDate d = dataDigitadaPI(campos[i]->text());
        if (!d.isValid()) continue;
        ++comData;
        datas << QStringLiteral("%1ª parcela: ").arg(i + 1) + d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    QString linha;
    // The unnumbered wording is only for a single date in the first field. A single date in the
    // second still reads "2ª parcela: ...".
    if (comData == 1 && dataDigitadaPI(dbeVenc1->text()).isValid())
        linha = QStringLiteral("Vencimento: ") + dataDigitadaPI(dbeVenc1->text()).toString(QStringLiteral("dd/MM/yyyy"));
    else
        linha = datas.join(QStringLiteral(" - "));
    if (linha.isEmpty()) return {};
    return (local().isEmpty() ? QString() : QStringLiteral("Loc.Entrega: ") + local() + QStringLiteral("\r")) + linha + QStringLiteral("\r");
}

void PainelImpressaoRapida::HabilitaVencimentos()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT PARCELAS, ENTRADA FROM GER_CONDICAOPAGAMENTO WHERE CODCONDICAOPAGAMENTO = ?"),
                                 {dblcbPlano2->currentData().toInt()});
    // Three instalments with one down payment give n = 2, which opens the first two fields. An
    // unknown condition gives 0, and 0 or more than three close them all.
    const int n = q.next() ? q.value(0).toInt() - q.value(1).toInt() : 0;
    const bool habilita[] = {n >= 1 && n <= 3, n >= 2 && n <= 3, n == 3};
    QLineEdit* campos[] = {dbeVenc1, dbeVenc2, dbeVenc3};
    QLabel* rotulos[] = {lVenc1, lVenc2, lVenc3};
    for (int i = 0; i < 3; ++i) {
        // termo reads the fields without looking at whether they are enabled, so a date left in a
        // closed one would still be printed.
        if (!habilita[i]) campos[i]->clear();
        campos[i]->setEnabled(habilita[i]);
        rotulos[i]->setEnabled(habilita[i]);
    }
}

// The result is inverted from what the name suggests: true means the date was refused and the
// operator told.
bool PainelImpressaoRapida::ValidaVencimento(QLineEdit* campo)
{
    // A closed, unseen or empty field has nothing to refuse, so due dates stay optional.
    if (!campo->isEnabled() || !pnVencimentos->isVisible() || DataMascaradaVazia(campo->text())) return false;
    // A date the calendar does not have is as wrong as one out of the period.
    const QDate d = dataDigitadaPI(campo->text()), hoje = DataServidor();
    const int prazo = inteiroPI("VE_PRZ_VEN_AVU_VRAP");
    // Both ends are accepted: with a limit of 30 days and today 10/05/2025, dates from 10/05/2025
    // to 09/06/2025 pass. A limit of 0 leaves only today.
    if (d.isValid() && d >= hoje && d <= hoje.addDays(prazo)) return false;
    Dialogos::MostraAviso(QStringLiteral("Data menor que dt.hoje ou maior que prazo máximo!\rPrazo máximo: ") + QString::number(prazo) +
                          QStringLiteral(" dia(s)"));
    campo->setFocus();
    campo->selectAll();
    return true;
}

bool PainelImpressaoRapida::vencimentosValidos()
{
    // Stops at the first wrong date, so one message is shown and the focus stays on that field.
    for (QLineEdit* c : {dbeVenc1, dbeVenc2, dbeVenc3})
        if (ValidaVencimento(c)) return false;
    return true;
}

// Leaving the plate: the walk-in vehicle stored at once; a plate sold before is asked about first,
// and "Não" stores nothing and returns to the plate.
void PainelImpressaoRapida::dbePlacaExit()
{
    VendaRapida* venda = m_venda();
    const QString placa = dbePlaca->text().trimmed().toUpper();
    // A plate already stored for this movement is neither asked about nor stored again each time
    // the field is left. The comparison is in upper case, as the plate is stored.
    if (!venda || placa.isEmpty() || placa == m_placaGravada) return;
    if (venda->PlacaJaLancada(placa) && !Dialogos::Confirma(QStringLiteral("Placa já lançada! Prosseguir mesmo assim?"))) {
        // The focus goes back once the field being left has lost it.
        QTimer::singleShot(0, this, [this] {
            dbePlaca->setFocus();
            dbePlaca->selectAll();
        });
        // m_placaGravada is untouched here, so leaving the field again with the same plate asks
        // again.
        return;
    }
    // The Renavam is taken as it stands when the plate is left.
    venda->GravaVeiculoAvulso(placa, dbeRenavam->text().trimmed());
    // Remembered only after the storing returns; if that throws, the next exit tries again.
    m_placaGravada = placa;
}

// Leaving a field for another field (not for its list or another window).
bool PainelImpressaoRapida::eventFilter(QObject* alvo, QEvent* e)
{
    // An opened popup or a switch to another window does not count as leaving the field.
    if (e->type() != QEvent::FocusOut || static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason ||
        static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason)
        return QGroupBox::eventFilter(alvo, e);
    if (alvo == dbePlaca) {
        ExecutaAcao([this] { dbePlacaExit(); });
    } else {
        auto* campo = static_cast<QLineEdit*>(alvo);
        // During FocusOut the new focus is not settled yet. Once back in the event loop,
        // focusWidget tells where it went, and a message box no longer opens in the middle of the
        // change.
        QTimer::singleShot(0, this, [this, campo] {
            // The box's buttons check the dates themselves.
            const QWidget* f = window()->focusWidget();
            if (isVisible() && f != campo && f != btnImprimir && f != btnFecharImp) ValidaVencimento(campo);
        });
    }
    // The event goes on to the field, which needs it for its own loss of focus.
    return false;
}
