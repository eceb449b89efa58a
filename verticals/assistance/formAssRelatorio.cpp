/*
 * Builds a dialog of filters and turns its state into one SELECT whose rows go to the generic
 * print. The constructor creates the controls and describes the print columns on a data set it
 * keeps for the life of the window. Imprimir reads the controls on each run, adds conditions and
 * named parameters side by side, then loads that data set and hands it to AbreImpressao. The
 * combos carry database keys as item data, with 0 in the blank first item standing for no filter,
 * and the event filter brings a combo back to that item.
 */
#include "verticals/assistance/formAssRelatorio.h"

#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/support/JanelasSuporte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Used to fill the date fields and to parse them back in Imprimir, so both directions stay in
// agreement.
const QString FormatoData = QStringLiteral("dd/MM/yyyy");

// Fills a combo with the names of a lookup table, keeping the integer key as the item's data. The
// combo belongs to `pai`, and the keys must be above zero for Imprimir to filter by them.
QComboBox* classificacao(QWidget* pai, const char* nome, const QString& tabela, const QString& chave)
{
    auto* c = Nomeado(new QComboBox(pai), nome);
    // Must stay the first item: eventFilter returns to index 0 to clear the choice, and Imprimir
    // takes the data 0 as no condition.
    c->addItem(QString(), 0);
    // The table and key are fixed names of this window, never typed.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT %1, NOME FROM %2 ORDER BY NOME").arg(chave, tabela));
    while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    return c;
}

} // namespace

TformAssRelatorio::TformAssRelatorio(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formAssRelatorio"));
    setWindowTitle(QStringLiteral("Relação de Contratos"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    // Imprimir chooses the ORDER BY from the position in this list, so the items and the indexes
    // tested there have to change together.
    cbOrdem->addItems({QStringLiteral("Nome"), QStringLiteral("Nome Principal"), QStringLiteral("Valor")});
    cbOrdem->setCurrentIndex(1);
    f->addRow(QStringLiteral("Ordem:"), cbOrdem);
    cbClassificacao1 = classificacao(this, "cbClassificacao1", QStringLiteral("ASS_CLASSIFICACAO1"), QStringLiteral("CODCLASSIFICACAO1"));
    cbClassificacao2 = classificacao(this, "cbClassificacao2", QStringLiteral("ASS_CLASSIFICACAO2"), QStringLiteral("CODCLASSIFICACAO2"));
    // Without this registration the combos' key presses would not pass through eventFilter below.
    for (QComboBox* c : {cbClassificacao1, cbClassificacao2}) c->installEventFilter(this);
    f->addRow(QStringLiteral("Classificação 1:"), cbClassificacao1);
    f->addRow(QStringLiteral("Classificação 2:"), cbClassificacao2);
    auto* situacao = new QHBoxLayout;
    chkNormal = Nomeado(new QCheckBox(QStringLiteral("Normal"), this), "chkNormal");
    chkIrregular = Nomeado(new QCheckBox(QStringLiteral("Irregular"), this), "chkIrregular");
    chkNormal->setChecked(true);
    chkIrregular->setChecked(true);
    situacao->addWidget(chkNormal);
    situacao->addWidget(chkIrregular);
    situacao->addStretch();
    f->addRow(QStringLiteral("Situação:"), situacao);
    l->addLayout(f);
    auto* opcoes = new QGroupBox(QStringLiteral("Opções"), this);
    auto* fo = new QFormLayout(opcoes);
    chkSemContas = Nomeado(new QCheckBox(QStringLiteral("Sair apenas clientes que não possuem contas no período:"), opcoes), "chkSemContas");
    fo->addRow(chkSemContas);
    // Both fields start on the same day, so a period left untouched runs from that day to itself.
    const QString hoje = DataServidor().toString(FormatoData);
    edtDtInicial = Nomeado(new QLineEdit(hoje, opcoes), "edtDtInicial");
    edtDtFinal = Nomeado(new QLineEdit(hoje, opcoes), "edtDtFinal");
    fo->addRow(QStringLiteral("Dt Inicial:"), edtDtInicial);
    fo->addRow(QStringLiteral("Dt Final:"), edtDtFinal);
    l->addWidget(opcoes);
    BotoesImpressao(this, l, btnImprimir, btnFechar, [this] { Imprimir(); });

    cdsContrato = new DataSet(dmSYS->SQLConn, QString(), this);
    // The entries give the print order, and `campo` has to match a column name in the SELECT of
    // Imprimir. Names not singled out in the loop below are defined as text, which includes
    // VENCIMENTO.
    const struct {
        const char* campo;
        const char* rotulo;
        int largura;
    } colunas[] = {{"NUMEROCONTRATO", "CONTRATO", 8},     {"NOME_PRINCIPAL", "NOME PRINCIPAL", 30}, {"NOME", "CLIENTE NO CONTRATO", 30},
                   {"TIPOCONTRATO", "TIPO CONTRATO", 13}, {"DIAVENCIMENTO", "VENC", 4},            {"VALOR", "VALOR", 10},
                   {"VENCIMENTO", "VENCTO", 10},          {"SITUACAO", "SITUACAO", 9},             {"CLASSIFICACAO2", "CLASSIFICACAO2", 20},
                   {"CLASSIFICACAO1", "CLASSIFICACAO1", 30}};
    int tag = 0;
    for (const auto& c : colunas) {
        const bool valor = QLatin1String(c.campo) == QLatin1String("VALOR");
        const bool inteiro = QLatin1String(c.campo) == QLatin1String("NUMEROCONTRATO") || QLatin1String(c.campo) == QLatin1String("DIAVENCIMENTO");
        DefineColunaImpressao(cdsContrato, c.campo, valor ? TipoCampo::Moeda : inteiro ? TipoCampo::Inteiro : TipoCampo::Texto, c.rotulo,
                              c.largura, ++tag, valor ? "#,##0.00" : nullptr);
    }
    // The counter numbers the columns from 1, so with the ten entries above the data set's Tag
    // ends at 10.
    cdsContrato->Tag = tag;
    resize(300, 360);
}

// Delete or Backspace on a watched combo selects the blank item. Returning true ends the handling
// of that key; other events go on to QDialog.
bool TformAssRelatorio::eventFilter(QObject* alvo, QEvent* e)
{
    auto* c = qobject_cast<QComboBox*>(alvo);
    if (c && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Delete || k == Qt::Key_Backspace) {
            c->setCurrentIndex(0);
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Builds the statement from the filters, runs it and prints the rows. Values chosen or typed by
// the user travel as parameters in `v`, whose keys are the placeholder names without the colon.
void TformAssRelatorio::Imprimir()
{
    QString sql = QStringLiteral("SELECT S.NUMEROCONTRATO, S.NOME_PRINCIPAL, S.NOME, S.TIPOCONTRATO, S.DIAVENCIMENTO, S.VALOR, S.VENCIMENTO, "
                                 "S.SITUACAO, S.CLASSIFICACAO2, S.CLASSIFICACAO1 FROM VW_ASS_CONTRATO S WHERE NOT S.NOME_PRINCIPAL IS NULL");
    QVariantMap v;
    if (cbClassificacao1->currentData().toInt() > 0) {
        sql += QStringLiteral(" AND S.CODCLASSIFICACAO1 = :C1");
        v[QStringLiteral("C1")] = cbClassificacao1->currentData();
    }
    if (cbClassificacao2->currentData().toInt() > 0) {
        sql += QStringLiteral(" AND S.CODCLASSIFICACAO2 = :C2");
        v[QStringLiteral("C2")] = cbClassificacao2->currentData();
    }
    // One box ticked adds a condition on that situation. Both ticked need none, while neither
    // ticked adds a condition that is never true, so the list comes out empty instead of complete.
    if (chkNormal->isChecked() != chkIrregular->isChecked())
        sql += chkNormal->isChecked() ? QStringLiteral(" AND S.SITUACAO = 'NORMAL'") : QStringLiteral(" AND S.SITUACAO = 'IRREGULAR'");
    else if (!chkNormal->isChecked())
        sql += QStringLiteral(" AND 1 = 0");
    QString titulo = QStringLiteral("RELACAO DE CONTRATOS ");
    if (chkSemContas->isChecked()) {
        const QDate de = QDate::fromString(edtDtInicial->text().trimmed(), FormatoData);
        const QDate ate = QDate::fromString(edtDtFinal->text().trimmed(), FormatoData);
        // A date that does not fit dd/MM/yyyy ends the run here, before the data set is touched.
        // The dates are checked only when the period option is ticked.
        if (!de.isValid() || !ate.isValid()) {
            Dialogos::Mensagem(QStringLiteral("Informe o período das contas!"));
            return;
        }
        // Customers with no account due in the period, decided in the statement itself.
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM VW_CONTAS K WHERE K.ID_CLIFOR = S.ID_CLIFOR AND K.DTVENCIMENTO BETWEEN :DE AND :ATE)");
        v[QStringLiteral("DE")] = de;
        v[QStringLiteral("ATE")] = ate;
        titulo += QStringLiteral("QUE NAO POSSUEM CONTAS NO PERÍODO: ") + de.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" A ") +
                  ate.toString(QStringLiteral("dd/MM/yy"));
    }
    // Index 2 sorts by value and 0 by the contract's own name; any other index, the initial 1
    // included, falls to the principal name.
    sql += cbOrdem->currentIndex() == 2   ? QStringLiteral(" ORDER BY S.VALOR")
           : cbOrdem->currentIndex() == 0 ? QStringLiteral(" ORDER BY S.NOME")
                                          : QStringLiteral(" ORDER BY S.NOME_PRINCIPAL");
    // The order matters: the data set is closed before its text changes, and the parameters are
    // set on the new text before it is opened.
    cdsContrato->Close();
    cdsContrato->setSQL(sql);
    for (auto it = v.cbegin(); it != v.cend(); ++it) cdsContrato->setParametro(it.key(), it.value());
    cdsContrato->Open();
    // The data set stays open during this call and is closed once it returns. The trim removes the
    // blank that ends the title when no period was added.
    AbreImpressao(titulo.trimmed(), QString(), *cdsContrato);
    cdsContrato->Close();
}
