/*
 * Writes stock adjustment lines for many products in one run, by one of five options.
 * btnConfirmarClick turns the marked option into one of two runs, by product or by product and
 * grade, and both follow the same path: recompute the balances, make sure the adjustment movement
 * exists, add a line per balance to correct, apply the lines together and recompute again. The
 * number of lines comes back to termina, which tells the user and logs the run. The shared dataset
 * dmENS->cdsAcertoTarpel carries the lines, and the position of an option in Opcoes is the number
 * tested all through the class.
 */
#include "stock/formEstoqueAutoAcerto.h"
#include "framework/geFuncoes.h"

#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/data/Formatos.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasEstoque.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The order is part of the logic: 0 and 1 act on the accounting balance, 2 and 3 on the physical
// one, 4 on their difference. Moving an entry means changing the switch and the comparisons with
// these numbers too.
const char* const Opcoes[] = {
    "Zerar  \"Estoque Negativo\"  Contábil", "Zerar  \"Estoque Geral\"  Contábil", "Zerar  \"Estoque Negativo\"  Físico",
    "Zerar  \"Estoque Geral\"  Físico",      "Igualar Estoque Contábil = Físico",
};

// The last argument makes leftJustified cut longer text as well as pad shorter text, so a
// 60-character description takes exactly 50 and the columns stay aligned.
QString preenche(const QString& t, int largura) { return t.leftJustified(largura, QLatin1Char(' '), true); }

} // namespace

// The authorising staff member is read from the session once, here, so it has to be set there
// before the window is created; a later change does not reach the lines or the log.
TformEstoqueAutoAcerto::TformEstoqueAutoAcerto(QWidget* parent) : QDialog(parent), m_autorizou(sessao().TagFuncionario)
{
    setObjectName(QStringLiteral("formEstoqueAutoAcerto"));
    setWindowTitle(QStringLiteral("Acerto Automático do Estoque"));
    auto* grupo = new QGroupBox(QStringLiteral("Tipo de Acerto"), this);
    auto* lg = new QVBoxLayout(grupo);
    const bool somenteFI = PegaParametro(QStringLiteral("GE_SOMENTE_FI")).Ligado();
    for (int i = 0; i < 5; ++i) {
        QString legenda = QString::fromUtf8(Opcoes[i]);
        // With GE_SOMENTE_FI on, only options 0 and 1 remain visible, under names without the word
        // for the kind of balance. The other three buttons are created all the same and just
        // hidden, so loops over the five stay valid.
        if (somenteFI) legenda = i == 0 ? QStringLiteral("Zerar \"Estoque Negativo\"") : QStringLiteral("Zerar \"Estoque Geral\"");
        rbOpcao[i] = new QRadioButton(legenda, grupo);
        rbOpcao[i]->setObjectName(QStringLiteral("rbOpcao%1").arg(i));
        lg->addWidget(rbOpcao[i], 0, Qt::AlignLeft);
        if (somenteFI && i > 1) rbOpcao[i]->hide();
    }
    edtData = new QDateEdit(DataServidor(), this);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    mmProcessamento = new QPlainTextEdit(this);
    mmProcessamento->setObjectName(QStringLiteral("mmProcessamento"));
    mmProcessamento->setReadOnly(true);
    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    for (QPushButton* b : {btnConfirmar, btnFechar}) b->setAutoDefault(false);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    auto* aviso = new QLabel(QStringLiteral("Esta rotina gerará um lançamento de acerto na ficha de estoque da mercadoria.\n"
                                            "Após confirmação não será possível reverter. Use-a com muito critério."),
                             this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data do Acerto:"), edtData);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(aviso);
    l->addWidget(grupo);
    l->addLayout(form);
    l->addWidget(mmProcessamento, 1);
    l->addLayout(botoes);
    resize(640, 480);
}

int TformEstoqueAutoAcerto::OpcaoEscolhida() const
{
    for (int i = 0; i < 5; ++i)
        if (rbOpcao[i]->isChecked()) return i;
    // No option is marked when the window opens, so -1 is a normal answer and btnConfirmarClick
    // then does nothing.
    return -1;
}

void TformEstoqueAutoAcerto::btnConfirmarClick()
{
    const int opcao = OpcaoEscolhida();
    if (opcao < 0) return;
    if (!Dialogos::Confirma(QStringLiteral("Confirma Acerto?"))) return;
    // Taken from the button rather than from Opcoes, so the log carries the name the user saw.
    const QString texto = QStringLiteral("ACERTO AUTOMÁTICO DO ESTOQUE: OPÇÃO: ") + rbOpcao[opcao]->text();
    // The run by grade serves only the two physical options. Option 4 compares two totals of the
    // product, so it goes through the run by product even when grades are in use.
    const bool grades = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado() && (opcao == 2 || opcao == 3);
    int contador = 0;
    {
        // The inner block ends the wait object before termina opens its message.
        Aguarde aguarde;
        contador = grades ? execucaoGrades(opcao, texto) : execucaoMercadorias(opcao, texto);
    }
    termina(contador, texto, !grades && (opcao == 0 || opcao == 1 || opcao == 4));
}

// Every product's balances recomputed, the lines of the chosen option written in one transaction
// (the progress shown line by line), and the balances recomputed again.
int TformEstoqueAutoAcerto::execucaoMercadorias(int opcao, const QString&)
{
    const bool saldo = opcao == 0 || opcao == 1 || opcao == 4;
    const int movimento = saldo ? MovimentoAcertoSaldo : MovimentoAcertoGrade;
    mmProcessamento->appendPlainText(QStringLiteral("Aguarde..."));
    QApplication::processEvents();
    // The amounts to adjust are worked out from stored balances, so these are brought up to date
    // before they are read.
    ReprocessaSaldoMercadoria(0);
    CriaMovimentoAcerto(movimento, saldo ? 0 : 1);
    mmProcessamento->clear();
    DataSet& item = *dmENS->cdsAcertoTarpel;
    item.Close();
    item.setParametro(QStringLiteral("ID"), movimento);
    item.Open();
    const QDate data = edtData->date();
    int contador = 0;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODIGO, DESCRICAO, SALDO, SALDOGRADE FROM VW_MERCADORIA_CODIGO_PADRAO "
                                                "ORDER BY DESCRICAO, CODIGO"));
    int anterior = -1;
    while (q.next()) {
        const int id = q.value(0).toInt();
        // The view can give a product more than one row. Ordering by description and then code
        // puts those rows together, so comparing with the previous id is enough to adjust each
        // product once.
        if (id == anterior) continue;
        anterior = id;
        const double s = q.value(2).toDouble(), g = q.value(3).toDouble();
        mmProcessamento->appendPlainText(preenche(QString::number(id).rightJustified(6), 6) + QStringLiteral("  ") +
                                         preenche(q.value(1).toString(), 50) + QStringLiteral("  C:") +
                                         Formatos::numero(s).rightJustified(12) + QStringLiteral("  F:") + Formatos::numero(g));
        double quantidade = 0;
        // The amount is old balance minus new balance. With accounting -3 and physical 5, options
        // 0 and 1 give -3, option 2 gives 0, option 3 gives 5 and option 4 gives -8, since -3 -
        // (-8) = 5.
        switch (opcao) {
        case 0: quantidade = s < 0 ? s : 0; break;
        case 1: quantidade = s; break;
        case 2: quantidade = g < 0 ? g : 0; break;
        case 3: quantidade = g; break;
        default: quantidade = s - g; break;
        }
        // Amounts under half a hundredth count as zero: 0.004 writes no line, 0.01 does.
        if (std::abs(quantidade) < 0.005) continue;
        mmProcessamento->appendPlainText(QStringLiteral("Acertado: ") + Formatos::numero(quantidade));
        AdicionaLinhaAcerto(item, movimento, id, m_autorizou, quantidade, data);
        ++contador;
        if (contador % 200 == 0) QApplication::processEvents();
    }
    // The lines gathered in the loop are applied together. A result above 0 resets the count, so
    // termina reports that nothing was adjusted and logs nothing.
    if (contador > 0 && item.ApplyUpdates(0) > 0) contador = 0;
    item.Close();
    // Run again so that the stored balances take in the lines just written, before the product
    // search is refreshed from them.
    ReprocessaSaldoMercadoria(0);
    AtualizaBuscaMercadoria();
    return contador;
}

int TformEstoqueAutoAcerto::execucaoGrades(int opcao, const QString&)
{
    mmProcessamento->appendPlainText(QStringLiteral("Aguarde... ") + HoraServidor().toString(QStringLiteral("hh:mm:ss")));
    mmProcessamento->appendPlainText(QStringLiteral("Reprocessando saldo grade..."));
    QApplication::processEvents();
    dmEST->procReprocessaGrade(0);
    mmProcessamento->appendPlainText(QStringLiteral("Verificando movimento de saída..."));
    // Comes after the grade balances are recomputed and before the dataset is opened on the
    // movement that receives the lines.
    CriaMovimentoAcerto(MovimentoAcertoGrade, 1);
    mmProcessamento->clear();
    DataSet& item = *dmENS->cdsAcertoTarpel;
    item.Close();
    item.setParametro(QStringLiteral("ID"), MovimentoAcertoGrade);
    item.Open();
    const QDate data = edtData->date();
    int contador = 0;
    // A missing status or active flag counts as valid, so only products marked 'E' and grades with
    // some other active value are left out.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT MG.ID_MERCADORIA, M.DESCRICAO, MG.CODGRADE, G.NOME, MG.SALDO "
                                                "FROM EST_MERCADORIAGRADE MG JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = MG.ID_MERCADORIA "
                                                "JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE "
                                                "WHERE (M.STATUS <> 'E' OR M.STATUS IS NULL) AND (G.ATIVO = 'S' OR G.ATIVO IS NULL OR G.ATIVO = '') "
                                                "ORDER BY M.DESCRICAO, MG.ID_MERCADORIA, G.NOME"));
    while (q.next()) {
        const double saldo = q.value(4).toDouble();
        mmProcessamento->appendPlainText(QString::number(q.value(0).toInt()).rightJustified(6) + QStringLiteral("-") +
                                         q.value(3).toString() + QStringLiteral("  ") + preenche(q.value(1).toString(), 50) +
                                         QStringLiteral("  Sld:") + Formatos::numero(saldo));
        // Option 2 takes only negative balances, option 3 whatever is there: -2 gives -2 in both,
        // 4 gives 0 in the first and 4 in the second.
        const double quantidade = opcao == 2 ? (saldo < 0 ? saldo : 0) : saldo;
        if (std::abs(quantidade) < 0.005) continue;
        mmProcessamento->appendPlainText(QStringLiteral("Acertado: ") + Formatos::numero(quantidade));
        // Unlike the run by product, the line names the grade, since each grade has its own
        // balance.
        AdicionaLinhaAcerto(item, MovimentoAcertoGrade, q.value(0).toInt(), m_autorizou, quantidade, data, q.value(2).toInt());
        ++contador;
        if (contador % 200 == 0) QApplication::processEvents();
    }
    if (contador > 0 && item.ApplyUpdates(0) > 0) contador = 0;
    item.Close();
    dmEST->procReprocessaGrade(0);
    AtualizaBuscaMercadoria();
    mmProcessamento->appendPlainText(HoraServidor().toString(QStringLiteral("hh:mm:ss")));
    return contador;
}

void TformEstoqueAutoAcerto::termina(int contador, const QString& texto, bool carimbaSaldo)
{
    // Covers both no balance to correct and lines that were not applied, as either way the count
    // arrives as 0.
    if (contador < 1) {
        Dialogos::Mensagem(QStringLiteral("Nenhum acerto foi realizado!"));
        return;
    }
    // Only runs that wrote on the balance movement stamp its date and time; those on the grade
    // movement pass false.
    if (carimbaSaldo)
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DT_INC_ALT = ?, HR_INC_ALT = ? WHERE ID_MOVIMENTO = ?"),
                       {DataServidor(), HoraServidor(), MovimentoAcertoSaldo});
    dmSYS->AlterarTupla(0, m_autorizou, QStringLiteral("MER"),
                        texto + QStringLiteral(" (") + QString::number(contador) + QStringLiteral(" registros acertados)"));
    Dialogos::Mensagem(QStringLiteral("Processamento Finalizado!!!  ") + QString::number(contador) +
                       QStringLiteral(" registros acertados!"));
}
