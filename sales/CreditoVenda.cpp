/*
 * Checks whether a customer may buy on credit and lets a user release a note beyond the limit.
 * VerificaCreditoCliente first looks for blocks that stop the sale, then compares the limit with
 * the value used and the days late, speaking to the user through the callbacks in PerguntasVenda
 * and leaving figures and reasons in EstadoCredito. The release box loads the note's existing
 * release, has RecusaLiberacaoLimite judge the figures on confirmation, and writes the row before
 * it closes as accepted. MostraInfCliente decides whether the customer window is worth opening;
 * the window itself just reads and shows.
 */
#include "sales/CreditoVenda.h"
#include "sales/formVendaImagem.h"

#include "finance/dmCNT.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/windows/Sistema.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/NotaVenda.h"
#include "sales/RecusaVenda.h"
#include "sales/RegrasVenda.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One right serves both prompts of the customer check: the credit bureau release and the overdue
// release.
const QString DireitoLiberarLimite = QStringLiteral("Liberar compras acima do Limite");

QString f2(Currency v) { return FormataFloat(QStringLiteral("#0.00"), v); }

} // namespace

// The id and the parameter are tested first, so a switched-off window costs no query on the
// customer. An observation made of spaces counts as none, and the limit is looked up only when
// there is no observation.
bool MostraInfCliente(int idCliFor)
{
    if (idCliFor <= 0 || !PegaParametro(QStringLiteral("VE_OBS_CLIENTE")).Ligado()) return false;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT OBSERVACAO FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {idCliFor});
    const bool observacao = q.next() && !q.value(0).toString().trimmed().isEmpty();
    return observacao || LimiteCreditoCliente(idCliFor) > Currency();
}

// Works in two stages. The category and credit bureau tests run on each call that has a customer;
// the limit and overdue steps are skipped for a customer already checked. An id of 0 or below
// means there is nobody to check, and the answer is true. p.avisa and p.temDireito are called
// without a test, so the caller has to supply them, while the window callbacks may be left empty.
bool VerificaCreditoCliente(const QString& modo, int idCliFor, int idMovimento, int codCondicao, EstadoCredito& e,
                            const PerguntasVenda& p)
{
    e.idLiberouLimite = -1;
    if (idCliFor <= 0) return true;
    QString texto;
    int categoria = 0, classificacao = 0;
    QDate dataLimite;
    {
        // The left join keeps a customer who has no CLF_CLIENTE row; the limit date is then null,
        // but category and classification are still read.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.CODCATEGORIA, C.CODCLASSIFICACAOCF, CL.DTLIMITECREDITO FROM CLF_CLIFOR C "
                                                    "LEFT JOIN CLF_CLIENTE CL ON CL.ID_CLIFOR = C.ID_CLIFOR WHERE C.ID_CLIFOR = ?"),
                                     {idCliFor});
        if (q.next()) {
            categoria = q.value(0).toInt();
            classificacao = q.value(1).toInt();
            dataLimite = q.value(2).toDate();
        }
    }
    // A parameter of 0 blocks no category. Without the test for above 0, customers with no
    // category, read as 0, would match it.
    const int bloqueada = PegaParametro(QStringLiteral("VE_BLOQUEAR_CAT")).Inteiro(0);
    if (bloqueada > 0 && categoria == bloqueada) texto = QStringLiteral("Vendas bloqueadas para este cliente!\r");
    // A registration counts while it has a registration date and no exclusion date; one such row
    // is enough.
    const bool spc = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM CLF_SPC WHERE ID_CLIFOR = ? AND DTREGISTRO IS NOT NULL "
                                                   "AND DTEXCLUSAO IS NULL"),
                                    {idCliFor})
                         .next();
    // Appended to the category's text, so a customer with both blocks has a text that differs from
    // the bureau's alone. The comparison below then refuses without asking for the right.
    // Rewording this message means changing the literal in that comparison too.
    if (spc) texto += QStringLiteral("Cliente no SPC!");
    if (!texto.isEmpty()) {
        p.avisa(texto);
        // Only the credit bureau alone may be released, by a user with the right; a blocked category never.
        if (!(texto == QStringLiteral("Cliente no SPC!") && PegaParametro(QStringLiteral("VE_PEDESENHA_SPC")).Ligado() &&
              p.temDireito(DireitoLiberarLimite)))
            return false;
    }
    const int avulso = PegaParametro(QStringLiteral("VE_CLIENTE_AVULSO")).Inteiro(0);
    const int aVista = PegaParametro(QStringLiteral("VE_PLANO_AVISTA")).Inteiro(0);
    // Three cases skip the limit steps: the VE_CLIENTE_AVULSO customer, the customer of the
    // previous check, and the cash condition. For a repeated customer the figures and reasons of
    // the earlier run stay in `e`. The test for above 0 keeps an unset cash plan from matching a
    // condition code of 0.
    if (idCliFor != avulso && idCliFor != e.clienteAnterior && !(aVista > 0 && codCondicao == aVista)) {
        e.motivoLimite.clear();
        e.motivoAtraso.clear();
        e.limite = LimiteCreditoCliente(idCliFor);
        if (MostraImagensCliente(idCliFor) && p.imagensCliente) p.imagensCliente(idCliFor);
        if (MostraInfCliente(idCliFor) && p.informacoesCliente) p.informacoesCliente(idCliFor);
        const int atraso = PegaMaiorAtraso(idCliFor);
        const bool prefeitura = classificacao > 0 && PegaParametro(QStringLiteral("CL_PREFEITURA")).Igual(classificacao);
        // Public administration is measured by PegaValorUsado, which also takes the note's id;
        // other customers by their open accounts.
        Currency usado = prefeitura ? PegaValorUsado(idCliFor, idMovimento) : PegaValorAberto(idCliFor, -1);
        // With VE_INCABERTO_LIM off the value used counts as zero, so neither the limit test nor
        // the first case of mostraContas can come true.
        if (!PegaParametro(QStringLiteral("VE_INCABERTO_LIM")).Ligado()) usado = Currency();
        e.limiteUsado = usado;
        const int checa = PegaParametro(QStringLiteral("VE_CHECA_CONTAS")).Inteiro(0);
        // The accounts are shown in two cases: at customer entry, when VE_CHECA_CONTAS is 1 and
        // something is used; or when there are days late and either the parameter is 2 or the mode
        // is "A". With the parameter at 1, mode "T", nothing used and 10 days late, they are not
        // shown.
        const bool mostraContas = (checa == 1 && usado > Currency() && modo == QStringLiteral("T")) || ((checa == 2 || modo == QStringLiteral("A")) && atraso > 0);
        // A limit of zero is not tested, and using the limit exactly is allowed: with 1000.00, a
        // use of 1000.00 passes and 1000.01 gives the notice. Passing the limit only warns here;
        // what can refuse the sale further down is the number of days late.
        if (PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado() && e.limite > Currency() && usado > e.limite) {
            texto = prefeitura ? QStringLiteral("Limite Estourado!!!  Limite:") + f2(e.limite) + QStringLiteral(" - Valor já Utilizado:") + f2(usado) +
                                     QStringLiteral("\r\rData Inicial Limite: ") + dataLimite.toString(QStringLiteral("dd/MM/yyyy"))
                               : QStringLiteral("Limite Estourado!!!  Limite:") + f2(e.limite) + QStringLiteral(" - Em Aberto:") + f2(usado) +
                                     QStringLiteral("\r\r");
            e.motivoLimite = QStringLiteral("LIMITE ESTOURADO - ");
        }
        if (mostraContas) {
            if (p.contasCliente) p.contasCliente(idCliFor);
            // The accounts can be shown for open values alone, so the overdue text and its reason
            // need their own test.
            if (atraso > 0) {
                texto += QStringLiteral("Cliente em Atraso!!!  Maior Atraso: ") + QString::number(atraso) + QStringLiteral(" dia(s)");
                e.motivoAtraso = QStringLiteral("CLIENTE EM ATRASO");
            }
        }
        // The overdue block is weighed only when there is a notice to show. With
        // VE_BLOQUEAR_ATRASO at 30, a delay of 30 days blocks and 29 does not; 0 switches the
        // block off.
        if (!texto.isEmpty()) {
            p.avisa(texto);
            const int bloqueio = PegaParametro(QStringLiteral("VE_BLOQUEAR_ATRASO")).Inteiro(0);
            if (bloqueio > 0 && atraso >= bloqueio) {
                // Set to 0 before the right is asked for, so a refusal leaves that value behind; a
                // granted right replaces it with the employee in session.
                e.idLiberouLimite = 0;
                if (!p.temDireito(DireitoLiberarLimite)) return false;
                e.idLiberouLimite = sessao().TagFuncionario;
            }
        }
    }
    // A refusal returns before this line and leaves clienteAnterior as it was, so a customer
    // refused for being overdue goes through the steps again at the next attempt.
    if (idCliFor != avulso) e.clienteAnterior = idCliFor;
    return true;
}

// --- release box ---------------------------------------------------------------------------------

TformVendaLiberacaoLimite::TformVendaLiberacaoLimite(QWidget* owner, int idMovimento, Currency valorNota, Currency novoValor,
                                                     const QString& motivoBloqueio, int funcionario)
    : QDialog(owner), m_id(idMovimento), m_valorNota(valorNota), m_novoValor(novoValor), m_funcionario(funcionario)
{
    setObjectName(QStringLiteral("formVendaLiberacaoLimite"));
    setWindowTitle(QStringLiteral("Liberação de Venda"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dbeValorLiberado = new QLineEdit(this);
    dbeValorLiberado->setObjectName(QStringLiteral("dbeValorLiberado"));
    dbcTipoLiberado = new QComboBox(this);
    dbcTipoLiberado->setObjectName(QStringLiteral("dbcTipoLiberado"));
    // The second argument is the code stored in TIPOLIBERADO; loading and confirming go by it and
    // not by the label or the position, so labels can be reworded freely.
    dbcTipoLiberado->addItem(QStringLiteral("Somente à Vista (Dinheiro ou Cartão)"), QStringLiteral("1"));
    dbcTipoLiberado->addItem(QStringLiteral("Somente à Vista (Dinheiro, Cartão ou Cheque)"), QStringLiteral("2"));
    dbcTipoLiberado->addItem(QStringLiteral("Dinheiro, Cartão ou Cheque Pré-datado"), QStringLiteral("3"));
    dbcTipoLiberado->addItem(QStringLiteral("Liberado"), QStringLiteral("4"));
    dbeObservacao = new QLineEdit(this);
    dbeObservacao->setObjectName(QStringLiteral("dbeObservacao"));
    dbeObservacao->setMaxLength(100);
    dbeMotivo = new QLineEdit(this);
    dbeMotivo->setObjectName(QStringLiteral("dbeMotivo"));
    dbeMotivo->setMaxLength(100);
    f->addRow(QStringLiteral("Limite Máximo desta Nota:"), dbeValorLiberado);
    f->addRow(QStringLiteral("Status:"), dbcTipoLiberado);
    f->addRow(QStringLiteral("Comentários Importantes:"), dbeObservacao);
    f->addRow(QStringLiteral("Motivo(s) do Bloqueio:"), dbeMotivo);
    raiz->addLayout(f);
    auto* b = new QHBoxLayout;
    btnConfirmaLim = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmaLim->setObjectName(QStringLiteral("btnConfirmaLim"));
    btnCancelaLim = new QPushButton(QStringLiteral("C&ancelar"), this);
    btnCancelaLim->setObjectName(QStringLiteral("btnCancelaLim"));
    b->addWidget(btnConfirmaLim);
    b->addWidget(btnCancelaLim);
    raiz->addLayout(b);

    // The note's release row, or a new one with status "3" and no value.
    QString tipo = QStringLiteral("3");
    Currency valor;
    QString motivo = motivoBloqueio;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TIPOLIBERADO, VALORLIBERADO, OBSERVACAO, MOTIVOBLOQUEIO FROM ENS_MOVIMENTOLIBERACAO "
                                                "WHERE ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (q.next()) {
        tipo = q.value(0).toString().trimmed();
        valor = MoedaDe(q.value(1));
        dbeObservacao->setText(q.value(2).toString().trimmed());
        // A stored reason wins over the one the caller passed; a blank one leaves the caller's in
        // place.
        if (!q.value(3).toString().trimmed().isEmpty()) motivo = q.value(3).toString().trimmed();
    }
    // findData gives -1 for a status outside the list, and the maximum with 0 then selects the
    // first entry, status "1".
    dbcTipoLiberado->setCurrentIndex(std::max(0, dbcTipoLiberado->findData(tipo)));
    dbeValorLiberado->setText(FormataFloat(QStringLiteral("#0.00"), valor));
    dbeMotivo->setText(motivo);
    connect(btnConfirmaLim, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { confirma(); }); });
    connect(btnCancelaLim, &QPushButton::clicked, this, &QDialog::reject);
    dbeValorLiberado->setFocus();
    dbeValorLiberado->selectAll();
}

// The tests run from the value itself to its relation with the note, and the first that fails
// gives the message. Status "3" with 500.00 for a note of 450.00 passes, but is refused when the
// line being entered would bring the note to 520.00. Status "1" with 0.00 passes whatever the
// note's value. The status is compared as text, which works because the codes have one digit.
std::optional<RecusaVenda> RecusaLiberacaoLimite(const QString& tipo, Currency valor, Currency novoValor, Currency valorNota)
{
    // Statuses "3" and "4" release a value: above zero, and at least the note's.
    const bool comValor = tipo > QStringLiteral("2");
    if (valor < Currency()) return RecusaVenda{QStringLiteral("Valor inválido!"), true};
    if (valor <= Currency() && comValor) return RecusaVenda{QStringLiteral("Limite para este \"status\" tem que ser maior que zero!"), false};
    if (novoValor > Currency() && valor > Currency() && valor < novoValor)
        return RecusaVenda{QStringLiteral("Apos salvar este ítem o novo Valor desta Nota será:\r") + f2(novoValor) +
                               QStringLiteral("\r\rEste novo Valor ultrapassará o Limite Máximo Permitido!\r\rLimite Atual desta nota: ") + f2(valor),
                           false};
    if (valorNota > valor && comValor) return RecusaVenda{QStringLiteral("Limite é menor que o Valor Nota!"), false};
    return std::nullopt;
}

// A refusal shows its message and returns with the box still open and nothing written. A text that
// can't be read as a value is refused before the rules are applied.
void TformVendaLiberacaoLimite::confirma()
{
    Currency valor;
    const QString tipo = dbcTipoLiberado->currentData().toString();
    std::optional<RecusaVenda> recusa;
    if (!LeValorDigitado(dbeValorLiberado->text(), valor)) recusa = RecusaVenda{QStringLiteral("Valor inválido!"), true};
    else recusa = RecusaLiberacaoLimite(tipo, valor, m_novoValor, m_valorNota);
    if (recusa) {
        MostraRecusa(*recusa);
        dbeValorLiberado->setFocus();
        return;
    }
    // The order serves both statements below: eight columns, then the note's id, which is the last
    // column of the insert and the condition of the update. A change here has to be made in both.
    // An employee of 0 or UsuarioMestre is stored as null.
    const QVariantList valores{m_funcionario != 0 && m_funcionario != UsuarioMestre ? QVariant(m_funcionario) : QVariant(QMetaType(QMetaType::Int)),
                               valor.paraTextoSql(2),
                               DataServidor(),
                               HoraServidor(),
                               dbeObservacao->text().trimmed().toUpper(),
                               tipo,
                               Sistema::PegaNomeComputador().left(30),
                               dbeMotivo->text().trimmed().toUpper(),
                               m_id};
    if (dmSYS->Executa(QStringLiteral("SELECT 1 FROM ENS_MOVIMENTOLIBERACAO WHERE ID_MOVIMENTO = ?"), {m_id}).next())
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTOLIBERACAO SET CODLIBEROU = ?, VALORLIBERADO = ?, DATA = ?, HORA = ?, OBSERVACAO = ?, "
                                      "TIPOLIBERADO = ?, TERMINAL = ?, MOTIVOBLOQUEIO = ? WHERE ID_MOVIMENTO = ?"),
                       valores);
    else
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTOLIBERACAO (CODLIBEROU, VALORLIBERADO, DATA, HORA, OBSERVACAO, TIPOLIBERADO, "
                                      "TERMINAL, MOTIVOBLOQUEIO, ID_MOVIMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       valores);
    // Both flags are set after the write and before the box closes; cancelling leaves them false.
    PlanoAVista = tipo == QStringLiteral("1") || tipo == QStringLiteral("2");
    Liberado = true;
    accept();
}

// --- customer information ------------------------------------------------------------------------

TformvendaInfCliente::TformvendaInfCliente(QWidget* owner, int idCliFor) : QDialog(owner)
{
    setObjectName(QStringLiteral("formvendaInfCliente"));
    setWindowTitle(QStringLiteral("Informações Complementares"));
    resize(560, 380);
    auto* raiz = new QVBoxLayout(this);
    lNome = new QLabel(this);
    lNome->setObjectName(QStringLiteral("lNome"));
    QFont negrito = lNome->font();
    negrito.setBold(true);
    lNome->setFont(negrito);
    raiz->addWidget(lNome);
    dbmObservacao = new QPlainTextEdit(this);
    dbmObservacao->setObjectName(QStringLiteral("dbmObservacao"));
    dbmObservacao->setReadOnly(true);
    raiz->addWidget(dbmObservacao, 1);
    lLimite = new QLabel(this);
    lLimite->setObjectName(QStringLiteral("lLimite"));
    raiz->addWidget(lLimite);
    raiz->addWidget(new QLabel(QStringLiteral("Pessoas Autorizadas"), this));
    dbgAut = new QTableWidget(this);
    dbgAut->setObjectName(QStringLiteral("dbgAut"));
    dbgAut->setColumnCount(6);
    dbgAut->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Sexo"), QStringLiteral("Dt.Nasc."), QStringLiteral("Parentesco"),
                                       QStringLiteral("Autorizado?"), QStringLiteral("Complemento")});
    dbgAut->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAut->horizontalHeader()->setStretchLastSection(true);
    raiz->addWidget(dbgAut, 1);

    // For an id without a row the name and the observation stay blank, and the window still opens.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, OBSERVACAO FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {idCliFor});
    if (q.next()) {
        lNome->setText(q.value(0).toString().trimmed());
        dbmObservacao->setPlainText(q.value(1).toString());
    }
    lLimite->setText(QStringLiteral("Limite: ") + FormataFloat(QStringLiteral("#,##0.00"), LimiteCreditoCliente(idCliFor)));
    QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT NOME, SEXO, DTNASCIMENTO, CODPARENTESCO, AUTORIZADO, COMPLEMENTO FROM CNF_DEPENDENTE "
                                                "WHERE ID_CLIFOR = ? ORDER BY NOME"),
                                 {idCliFor});
    while (d.next()) {
        const int r = dbgAut->rowCount();
        dbgAut->insertRow(r);
        // The order has to follow the six column headings above. A missing birth date gives an
        // empty cell, and an AUTORIZADO other than "S", null included, shows as "Não".
        const QStringList textos{d.value(0).toString().trimmed(), d.value(1).toString().trimmed(),
                                 d.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")), d.value(3).toString(),
                                 d.value(4).toString().trimmed() == QStringLiteral("S") ? QStringLiteral("Sim") : QStringLiteral("Não"),
                                 d.value(5).toString().trimmed()};
        for (int c = 0; c < textos.size(); ++c) dbgAut->setItem(r, c, new QTableWidgetItem(textos[c]));
    }
}
