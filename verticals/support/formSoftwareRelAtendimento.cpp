/*
 * Builds one query on the agenda from the chosen filters and prints either its rows or a count per
 * technician. Imprimir runs the same SQL for both kinds: the analytic list hands cdsAtendimento
 * straight to the print, while the summary copies technician and form into pairs, lets Resume
 * count them and fills cdsResumo with the result. Combo indexes serve as positions in Imprimir's
 * tables, so the items added in the constructor and those tables must keep the same order. The
 * customer filter is the id in m_cliente, which the customer field's handler keeps in step with
 * the text.
 */
#include "verticals/support/formSoftwareRelAtendimento.h"

#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/support/JanelasSuporte.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace RelatorioAtendimento {

// Counts the rows in one pass and works out the shares in a second one, once the totals are final.
QList<Resumo> Resume(const QList<QPair<QString, QString>>& linhas)
{
    QList<Resumo> r;
    for (const auto& [tecnico, forma] : linhas) {
        // Rows are compared with the last group alone, so the order of the input decides the
        // result: technicians A, A, B, A give three groups, with A twice.
        if (r.isEmpty() || r.last().tecnico != tecnico) r.append(Resumo{.tecnico = tecnico});
        Resumo& s = r.last();
        if (forma == QLatin1String("T")) ++s.telefone;
        else if (forma == QLatin1String("I")) ++s.internet;
        else if (forma == QLatin1String("V")) ++s.visita;
        else if (forma == QLatin1String("M")) ++s.empresa;
        // Counted for any form, also one outside the four letters, so the total can be higher than
        // the sum of the four counters.
        ++s.total;
    }
    // Shares are on a scale of 0 to 100: a group of 3 in a list of 12 gets 25.0. With no rows
    // there are no groups and the loop does nothing.
    for (Resumo& s : r) s.percentual = linhas.isEmpty() ? 0 : double(s.total) / double(linhas.size()) * 100.0;
    return r;
}

} // namespace RelatorioAtendimento

namespace {

const QString FormatoData = QStringLiteral("dd/MM/yyyy");

// The items go in before the index is set, because an empty combo box has no item to select.
QComboBox* caixa(QWidget* pai, const char* nome, const QStringList& itens, int atual)
{
    auto* c = Nomeado(new QComboBox(pai), nome);
    c->addItems(itens);
    c->setCurrentIndex(atual);
    return c;
}


} // namespace

TformSoftwareRelAtendimento::TformSoftwareRelAtendimento(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formSoftwareRelAtendimento"));
    setWindowTitle(QStringLiteral("Relatório dos Atendimentos"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    const QString hoje = DataServidor().toString(FormatoData);
    edtDtInicial = Nomeado(new QLineEdit(hoje, this), "edtDtInicial");
    edtDtFinal = Nomeado(new QLineEdit(hoje, this), "edtDtFinal");
    f->addRow(QStringLiteral("Dt.Inicial:"), edtDtInicial);
    f->addRow(QStringLiteral("Dt.Final:"), edtDtFinal);
    // The order matches colunasData in Imprimir. Index 1 filters on DTSTATUS and goes with
    // "Atendido", the situation selected at the start.
    cbTipoData = caixa(this, "cbTipoData",
                       {QStringLiteral("Dt.Agendamento"), QStringLiteral("Dt.Execução"), QStringLiteral("Dt.Cancelamento"), QStringLiteral("Dt.Lançamento")}, 1);
    cbSituacao = caixa(this, "cbSituacao", {QStringLiteral("Pendente"), QStringLiteral("Atendido"), QStringLiteral("Cancelado")}, 1);
    cbTipoAtendimento = caixa(this, "cbTipoAtendimento",
                              {QStringLiteral("Visita Técnica"), QStringLiteral("Por Telefone"), QStringLiteral("Por Internet"),
                               QStringLiteral("Na nossa Empresa"), QStringLiteral("Todos")},
                              4);
    cbTecnico = Nomeado(new QComboBox(this), "cbTecnico");
    // The blank item carries id 0, which Imprimir takes as no technician filter.
    cbTecnico->addItem(QString(), 0);
    // Sorted by the second column, the text shown: the nickname, or the name where the nickname is
    // null.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, COALESCE(APELIDO, NOME) FROM USR_FUNCIONARIO ORDER BY 2"));
    while (q.next()) cbTecnico->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    edtCliente = Nomeado(new QLineEdit(this), "edtCliente");
    cbOrdem = caixa(this, "cbOrdem",
                    {QStringLiteral("Técnico"), QStringLiteral("Dt.Agendamento"), QStringLiteral("Dt.Execução"), QStringLiteral("Dt.Cancelamento"),
                     QStringLiteral("Dt.Lançamento")},
                    0);
    cbRelatorio = caixa(this, "cbRelatorio", {QStringLiteral("Analítico"), QStringLiteral("Resumo")}, 1);
    f->addRow(QStringLiteral("Tipo Data:"), cbTipoData);
    f->addRow(QStringLiteral("Situação:"), cbSituacao);
    f->addRow(QStringLiteral("Tipo de Atendimento:"), cbTipoAtendimento);
    f->addRow(QStringLiteral("Técnico:"), cbTecnico);
    f->addRow(QStringLiteral("Cliente:"), edtCliente);
    f->addRow(QStringLiteral("Ordem (somente para o analítico):"), cbOrdem);
    f->addRow(QStringLiteral("Relatório:"), cbRelatorio);
    l->addLayout(f);
    BotoesImpressao(this, l, btnImprimir, btnFechar, [this] { Imprimir(); });
    // The customer by name: emptying the field removes the filter.
    connect(edtCliente, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Enter and again when the focus leaves, so the text is compared
        // with the remembered one to avoid a second search.
        ExecutaAcao([this] {
            const QString t = edtCliente->text().trimmed();
            if (t == m_clienteLembrado) return;
            m_cliente = t.isEmpty() ? 0 : ServicosCliFor::Acha(t, QStringLiteral("C"));
            // No customer found: the text is removed along with the id, so the field doesn't show
            // a filter that isn't applied.
            if (m_cliente <= 0) {
                m_cliente = 0;
                edtCliente->clear();
            } else {
                QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {m_cliente});
                if (n.next()) edtCliente->setText(n.value(0).toString().trimmed());
            }
            // Remembered after the field has been rewritten. Keeping the typed text instead would
            // make the next exit look like a change and search again.
            m_clienteLembrado = edtCliente->text().trimmed();
        });
    });

    // This dataset gets its SQL at each print. cdsResumo below has no connection: its structure is
    // created once here and Imprimir fills it by hand.
    cdsAtendimento = new DataSet(dmSYS->SQLConn, QString(), this);
    // The numbers 1 to 7 follow the order of the columns. TECNICO has 6, the value Imprimir puts
    // back into that field's Tag.
    DefineColunaImpressao(cdsAtendimento, "ID_AGENDAMENTO", TipoCampo::Inteiro, "RAT", 6, 1, "000000");
    DefineColunaImpressao(cdsAtendimento, "DTLANCAMENTO", TipoCampo::Data, "DT.LANCTO", 10, 2);
    DefineColunaImpressao(cdsAtendimento, "DATA", TipoCampo::Data, "DATA", 10, 3);
    DefineColunaImpressao(cdsAtendimento, "DTSTATUS", TipoCampo::Data, "DT.EXEC.", 10, 4);
    DefineColunaImpressao(cdsAtendimento, "ATENDIMENTO", TipoCampo::Texto, "TIPO ATENDIMENTO", 20, 5);
    DefineColunaImpressao(cdsAtendimento, "TECNICO", TipoCampo::Texto, "TECNICO", 12, 6);
    DefineColunaImpressao(cdsAtendimento, "CLIFOR", TipoCampo::Texto, "CLIENTE/DETALHE", 50, 7);
    cdsAtendimento->Tag = 7;
    cdsResumo = new DataSet(this);
    DefineColunaImpressao(cdsResumo, "TECNICO", TipoCampo::Texto, "TECNICO", 20, 1);
    DefineColunaImpressao(cdsResumo, "TELEFONE", TipoCampo::Inteiro, "TELEFONE", 8, 2, "#0");
    DefineColunaImpressao(cdsResumo, "INTERNET", TipoCampo::Inteiro, "INTERNET", 8, 3, "#0");
    DefineColunaImpressao(cdsResumo, "VISITA", TipoCampo::Inteiro, "VISITA", 8, 4, "#0");
    DefineColunaImpressao(cdsResumo, "EMPRESA", TipoCampo::Inteiro, "INTERNO", 8, 5, "#0");
    DefineColunaImpressao(cdsResumo, "TOTAL", TipoCampo::Inteiro, "TOTAL", 8, 6, "#0");
    DefineColunaImpressao(cdsResumo, "PERCENTUAL", TipoCampo::Decimal, "PERCENTUAL", 10, 7, "#0.00%");
    cdsResumo->Tag = 7;
    cdsResumo->CreateDataSet();
    resize(420, 380);
}

// Checks the period, assembles the SQL with named parameters, binds them and then branches on the
// kind of report. Each optional condition is tested twice, once for its text and once for its
// value, and both tests must stay equal or a placeholder is left without a value.
void TformSoftwareRelAtendimento::Imprimir()
{
    const QDate de = QDate::fromString(edtDtInicial->text().trimmed(), FormatoData);
    const QDate ate = QDate::fromString(edtDtFinal->text().trimmed(), FormatoData);
    if (!de.isValid() || !ate.isValid()) {
        Dialogos::Mensagem(QStringLiteral("Informe o período!"));
        return;
    }
    // Execution and cancellation share DTSTATUS. Which of the two the date means depends on the
    // situation, a separate filter.
    static const char* const colunasData[] = {"DATA", "DTSTATUS", "DTSTATUS", "DTLANCAMENTO"};
    static const char* const formas[] = {"V", "T", "I", "M"};
    static const char* const situacoes[] = {"P", "A", "C"};
    // The first entry keeps each technician's rows together, which the grouped list needs, and
    // sorts them by status date within him.
    static const char* const ordens[] = {"AG.TECNICO, AG.DTSTATUS", "AG.DATA", "AG.DTSTATUS", "AG.DTSTATUS", "AG.DTLANCAMENTO"};
    // Used for both SELECT and GROUP BY, so the plain columns selected are also grouped, as SQL
    // requires. STATUSATENDIMENTO has no print column but feeds the summary.
    const QString grupo = QStringLiteral("AG.DTLANCAMENTO, AG.DATA, AG.DTSTATUS, AG.STATUSATENDIMENTO, AG.ID_TECNICO, AG.ATENDIMENTO, "
                                         "AG.ID_AGENDAMENTO, AG.TECNICO, AG.CLIFOR, AG.STATUS");
    // The join can repeat an entry once per linked request, and the grouping folds it back into
    // one row. Column names can't be bound as parameters, so they come from the fixed tables.
    QString sql = QStringLiteral("SELECT ") + grupo +
                  QStringLiteral(", MAX(S.ID_SOLICITACAO) AS ID_SOLICITACAO FROM VW_AGENDA AG "
                                 "LEFT OUTER JOIN SFT_SOLICITACAO S ON S.ID_AGENDAMENTO = AG.ID_AGENDAMENTO WHERE AG.") +
                  QLatin1String(colunasData[cbTipoData->currentIndex()]) + QStringLiteral(" BETWEEN :DE AND :ATE AND AG.STATUS = :SITUACAO");
    if (cbTipoAtendimento->currentIndex() < 4) sql += QStringLiteral(" AND AG.STATUSATENDIMENTO = :FORMA");
    if (cbTecnico->currentData().toInt() > 0) sql += QStringLiteral(" AND AG.ID_TECNICO = :TECNICO");
    // An entry without a request has a null maximum, the comparison isn't true and the entry drops
    // out.
    sql += QStringLiteral(" GROUP BY ") + grupo + QStringLiteral(" HAVING MAX(S.ID_SOLICITACAO) > 0");
    // Continues the HAVING clause with AND, so it has to come after that clause and before ORDER
    // BY.
    if (m_cliente > 0) sql += QStringLiteral(" AND MAX(S.ID_CLIFOR) = :CLIENTE");
    sql += QStringLiteral(" ORDER BY ") + QLatin1String(ordens[cbOrdem->currentIndex()]);
    const bool resumo = cbRelatorio->currentIndex() == 1;
    DataSet* ds = cdsAtendimento;
    ds->Close();
    ds->setSQL(sql);
    ds->setParametro(QStringLiteral("DE"), de);
    ds->setParametro(QStringLiteral("ATE"), ate);
    ds->setParametro(QStringLiteral("SITUACAO"), QLatin1String(situacoes[cbSituacao->currentIndex()]));
    if (cbTipoAtendimento->currentIndex() < 4) ds->setParametro(QStringLiteral("FORMA"), QLatin1String(formas[cbTipoAtendimento->currentIndex()]));
    if (cbTecnico->currentData().toInt() > 0) ds->setParametro(QStringLiteral("TECNICO"), cbTecnico->currentData());
    if (m_cliente > 0) ds->setParametro(QStringLiteral("CLIENTE"), m_cliente);
    ds->Open();
    if (!resumo) {
        // Ordered by technician the rows are grouped by him and his column is left out.
        const bool porTecnico = cbOrdem->currentIndex() == 0;
        // Set in both cases because the dataset is reused: after a grouped print the Tag would
        // still be 0 and the column would be missing from the next list.
        ds->FieldByName(QStringLiteral("TECNICO")).Tag = porTecnico ? 0 : 6;
        ds->Tag = 7;
        AbreImpressao(QStringLiteral("RELACAO DE ATENDIMENTO"), porTecnico ? QStringLiteral("TECNICO") : QString(), *ds);
        ds->Close();
        return;
    }
    QList<QPair<QString, QString>> linhas;
    // The rows are gathered first because a share needs the number of rows in the whole list.
    for (ds->First(); !ds->Eof(); ds->Next())
        linhas.append({ds->FieldByName(QStringLiteral("TECNICO")).AsString().trimmed(),
                       ds->FieldByName(QStringLiteral("STATUSATENDIMENTO")).AsString().trimmed()});
    ds->Close();
    // cdsResumo lives as long as the dialog, so the rows of the previous summary have to go first.
    cdsResumo->EmptyDataSet();
    for (const RelatorioAtendimento::Resumo& r : RelatorioAtendimento::Resume(linhas)) {
        cdsResumo->Append();
        cdsResumo->FieldByName(QStringLiteral("TECNICO")).SetAsString(r.tecnico);
        cdsResumo->FieldByName(QStringLiteral("TELEFONE")).SetAsInteger(r.telefone);
        cdsResumo->FieldByName(QStringLiteral("INTERNET")).SetAsInteger(r.internet);
        cdsResumo->FieldByName(QStringLiteral("VISITA")).SetAsInteger(r.visita);
        cdsResumo->FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(r.empresa);
        cdsResumo->FieldByName(QStringLiteral("TOTAL")).SetAsInteger(r.total);
        cdsResumo->FieldByName(QStringLiteral("PERCENTUAL")).SetValue(r.percentual);
        cdsResumo->Post();
    }
    // Appending leaves the cursor on the last row, so it is moved back before the print.
    cdsResumo->First();
    AbreImpressao(QStringLiteral("RESUMO DO ATENDIMENTO"), QString(), *cdsResumo);
}
