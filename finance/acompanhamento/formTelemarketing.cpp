// The telemarketing windows: "Processamento automático telemarketing" (calls generated in bulk)
// and "Telemarketing" (the calls by situation, employee and category, and their contacts), from
// the Telemarketing menu.

#include "finance/acompanhamento/ComponentesCobranca.h"
#include "finance/acompanhamento/Telemarketing.h"
#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// Completes a day and month typed as dd/MM with the given year. An empty mask, or a day that year
// lacks such as 29/02 outside a leap year, gives an invalid QDate rather than an error, so the
// caller passes that on.
QDate diaMesTelemarketing(const QLineEdit* e, int ano)
{
    const QDate d = QDate::fromString(e->text() + QLatin1Char('/') + QString::number(ano), QStringLiteral("dd/MM/yyyy"));
    return d;
}

// Gathers the selection criteria and the employees who will share the calls, then hands both to
// Telemarketing::Processa in one Opcoes. The dialog does no selection itself: it reads its fields
// when the start button is clicked and shows the progress text that comes back.
class TformTelProcessamento : public QDialog {
public:
    explicit TformTelProcessamento(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("formTelProcessamento"));
        setWindowTitle(QStringLiteral("Processamento automático telemarketing"));
        using ComponentesCobranca::CampoData;
        cbAniversario = Nomeado(new QCheckBox(QStringLiteral("Aniversariantes"), this), "cbAniversario");
        edAniDe = Nomeado(new QLineEdit(this), "edAniDe");
        edAniAte = Nomeado(new QLineEdit(this), "edAniAte");
        // Birthdays are asked for without a year; diaMesTelemarketing adds it when the run starts.
        for (QLineEdit* e : {edAniDe, edAniAte}) e->setInputMask(QStringLiteral("99/99;_"));
        cbPrimeira = Nomeado(new QCheckBox(QStringLiteral("Primeira Compra"), this), "cbPrimeira");
        edPriDe = CampoData(this, "edPriDe");
        edPriAte = CampoData(this, "edPriAte");
        cbCompra = Nomeado(new QCheckBox(QStringLiteral("Clientes com compra"), this), "cbCompra");
        edComDe = CampoData(this, "edComDe");
        edComAte = CampoData(this, "edComAte");
        cbCondicional = Nomeado(new QCheckBox(QStringLiteral("Condicional em aberto"), this), "cbCondicional");
        lstFuncionarios = Nomeado(new QListWidget(this), "lstFuncionarios");
        // Employees with a dismissal date are left out. ORDER BY 2 sorts by the name shown, which
        // is APELIDO, or NOME where APELIDO is null.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, COALESCE(APELIDO, NOME) FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL ORDER BY 2"));
        while (q.next()) {
            auto* item = new QListWidgetItem(q.value(1).toString().trimmed(), lstFuncionarios);
            // The id travels with the item, because the click handler needs it and the visible
            // name need not be unique.
            item->setData(Qt::UserRole, q.value(0).toInt());
            // Setting a state is what makes Qt draw a check box on the item; without this line the
            // list could not be ticked.
            item->setCheckState(Qt::Unchecked);
        }
        memo = Nomeado(new QPlainTextEdit(this), "memProcessamento");
        memo->setReadOnly(true);
        lblStatus = Nomeado(new QLabel(this), "lblStatus");
        btnIniciar = ComponentesCobranca::Botao(this, "btnIniciar", QStringLiteral("Iniciar &Processamento"));
        btnCancelar = ComponentesCobranca::Botao(this, "btnCancelar", QStringLiteral("Cance&lar"));
        auto* g = new QGridLayout;
        // Lays out one criterion per grid row. A null de means the criterion has no period, as
        // with cbCondicional, and only the check box is placed.
        auto linha = [&](int r, QCheckBox* c, QLineEdit* de, QLineEdit* ate) {
            g->addWidget(c, r, 0);
            if (!de) return;
            g->addWidget(de, r, 1);
            g->addWidget(new QLabel(QStringLiteral("à"), this), r, 2);
            g->addWidget(ate, r, 3);
        };
        linha(0, cbAniversario, edAniDe, edAniAte);
        linha(1, cbPrimeira, edPriDe, edPriAte);
        linha(2, cbCompra, edComDe, edComAte);
        linha(3, cbCondicional, nullptr, nullptr);
        auto* lb = new QHBoxLayout;
        lb->addStretch();
        lb->addWidget(btnIniciar);
        lb->addWidget(btnCancelar);
        auto* l = new QVBoxLayout(this);
        l->addLayout(g);
        l->addWidget(new QLabel(QStringLiteral("Dividir para Funcionários"), this));
        l->addWidget(lstFuncionarios);
        l->addWidget(memo, 1);
        l->addWidget(lblStatus);
        l->addLayout(lb);
        resize(560, 560);
        connect(btnIniciar, &QPushButton::clicked, this, [this] {
            ExecutaAcao([this] {
                Telemarketing::Opcoes o;
                for (int i = 0; i < lstFuncionarios->count(); ++i)
                    if (lstFuncionarios->item(i)->checkState() == Qt::Checked) o.funcionarios << lstFuncionarios->item(i)->data(Qt::UserRole).toInt();
                // The year comes from the server date, not from the workstation clock, and both
                // ends of the birthday period get the same one.
                const int ano = DataServidor().year();
                // Each criterion goes as a switch plus its dates. The dates are read even when the
                // box is not ticked, so an Opcoes may carry dates whose switch is false.
                o.aniversariantes = cbAniversario->isChecked();
                o.aniversarioDe = diaMesTelemarketing(edAniDe, ano);
                o.aniversarioAte = diaMesTelemarketing(edAniAte, ano);
                o.primeiraCompra = cbPrimeira->isChecked();
                o.primeiraDe = ComponentesCobranca::DataDoCampo(edPriDe);
                o.primeiraAte = ComponentesCobranca::DataDoCampo(edPriAte);
                o.comCompra = cbCompra->isChecked();
                o.compraDe = ComponentesCobranca::DataDoCampo(edComDe);
                o.compraAte = ComponentesCobranca::DataDoCampo(edComAte);
                o.condicional = cbCondicional->isChecked();
                memo->clear();
                // The callback writes straight to the memo, so Processa has to call it on the user
                // interface thread.
                Telemarketing::Processa(o, [this](const QString& s) {
                    memo->appendPlainText(s);
                    // Lets the window repaint during the long run. User input is held back,
                    // otherwise a second click on btnIniciar could start another run inside this
                    // one.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
                // Reached only when Processa returns normally; an exception skips it and the label
                // keeps its former text.
                lblStatus->setText(QStringLiteral("Processamento concluído!!!"));
            });
        });
        connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    }
    // These pointers do not own the widgets: Qt deletes them together with the dialog that is
    // their parent.
    QCheckBox *cbAniversario, *cbPrimeira, *cbCompra, *cbCondicional;
    QLineEdit *edAniDe, *edAniAte, *edPriDe, *edPriAte, *edComDe, *edComAte;
    QListWidget* lstFuncionarios;
    QPlainTextEdit* memo;
    QLabel* lblStatus;
    QPushButton *btnIniciar, *btnCancelar;
};

// "Detalhamento do contato": a new contact on the current call, or an existing one changed.
class TformTelContato : public QDialog {
public:
    // A null existente means a new contact. Both arguments are read only while the dialog is being
    // built and the contact is copied, so the caller's lists are not changed by typing here.
    TformTelContato(QWidget* parent, const Telemarketing::Chamada& chamada, const Telemarketing::Contato* existente) : QDialog(parent)
    {
        setObjectName(QStringLiteral("formTelContato"));
        setWindowTitle(QStringLiteral("Detalhamento do contato"));
        if (existente) {
            m_contato = *existente;
        } else {
            // A new contact belongs to the given call and to that call's employee, and starts with
            // the server's date and time, which the user may still change.
            m_contato.idChamada = chamada.id;
            m_contato.idFuncionario = chamada.idFuncionario;
            m_contato.data = DataServidor();
            m_contato.hora = HoraServidor();
        }
        edData = ComponentesCobranca::CampoData(this, "edData");
        edData->setText(ComponentesCobranca::TextoData(m_contato.data));
        edHora = Nomeado(new QLineEdit(this), "edHora");
        edHora->setInputMask(QStringLiteral("99:99;_"));
        edHora->setText(m_contato.hora.toString(QStringLiteral("HH:mm")));
        edPessoa = Nomeado(new QLineEdit(this), "edPessoa");
        edPessoa->setMaxLength(50);
        edPessoa->setText(m_contato.pessoa);
        cbParentesco = Nomeado(new QComboBox(this), "cbParentesco");
        // The blank first entry carries 0, the value saved when no relationship is chosen.
        cbParentesco->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPARENTESCO, NOME FROM CNF_PARENTESCO ORDER BY NOME"));
        while (q.next()) cbParentesco->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        // findData returns -1 for a code that is not in the list; max turns that into 0, the blank
        // entry, so the combo always has a selection and currentData gives a number.
        cbParentesco->setCurrentIndex(std::max(0, cbParentesco->findData(m_contato.parentesco)));
        memDescricao = Nomeado(new QPlainTextEdit(this), "memDescricao");
        memDescricao->setPlainText(m_contato.descricao);
        btnConfirmar = ComponentesCobranca::Botao(this, "btnConfirmar", QStringLiteral("&Confirmar"));
        btnCancelar = ComponentesCobranca::Botao(this, "btnCancelar", QStringLiteral("Cance&lar"));
        auto* f = new QFormLayout;
        f->addRow(QStringLiteral("Cliente"), new QLabel(chamada.cliente, this));
        f->addRow(QStringLiteral("Categoria do contato"), new QLabel(chamada.nomeCategoria, this));
        f->addRow(QStringLiteral("Dt.Contato"), edData);
        f->addRow(QStringLiteral("Hora"), edHora);
        f->addRow(QStringLiteral("Pessoa no contato"), edPessoa);
        f->addRow(QStringLiteral("Parentesco"), cbParentesco);
        f->addRow(QStringLiteral("Detalhamento do contato"), memDescricao);
        auto* lb = new QHBoxLayout;
        lb->addStretch();
        lb->addWidget(btnConfirmar);
        lb->addWidget(btnCancelar);
        auto* l = new QVBoxLayout(this);
        l->addLayout(f);
        l->addLayout(lb);
        EnterComoTab(this);
        connect(btnConfirmar, &QPushButton::clicked, this, [this] {
            ExecutaAcao([this] {
                const QDate data = ComponentesCobranca::DataDoCampo(edData);
                // Only hours and minutes survive the field: a new contact opened at 14:35:20 is
                // saved as 14:35:00. The mask accepts digits such as 25:10, which fail to parse
                // here and are refused below.
                const QTime hora = QTime::fromString(edHora->text(), QStringLiteral("HH:mm"));
                // Both checks come before the first assignment, so a refused date or time leaves
                // m_contato as it was and the dialog open for correction.
                if (!data.isValid()) throw std::runtime_error("Informe a data do contato!");
                if (!hora.isValid()) throw std::runtime_error("Hora inválida!");
                m_contato.data = data;
                m_contato.hora = hora;
                m_contato.pessoa = edPessoa->text().trimmed().toUpper();
                m_contato.parentesco = cbParentesco->currentData().toInt();
                m_contato.descricao = memDescricao->toPlainText();
                Telemarketing::SalvaContato(m_contato);
                // Closes only after SalvaContato has returned; if it throws, the dialog stays open
                // with what was typed.
                accept();
            });
        });
        connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
        // Date and time are already filled in, so typing starts at the person.
        edPessoa->setFocus();
    }
    QLineEdit *edData, *edHora, *edPessoa;
    QComboBox* cbParentesco;
    QPlainTextEdit* memDescricao;
    QPushButton *btnConfirmar, *btnCancelar;

private:
    // Working copy of the contact. It also keeps the values that have no field on the form, such
    // as the call and employee ids, so that they go back unchanged when saving.
    Telemarketing::Contato m_contato;
};

// Shows the calls that match the filter, the contacts of the current call and the description of
// the current contact. Data flows one way: filtra loads the calls and then runs contatos, which
// loads the contacts and then runs mostraDescricao. Moving in either grid enters that chain at its
// own step.
class TformTelBusca : public QDialog {
public:
    explicit TformTelBusca(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("formTelBusca"));
        setWindowTitle(QStringLiteral("Telemarketing"));
        cbSituacao = Nomeado(new QComboBox(this), "cbSituacao");
        // The order matters: filtra uses the index of the chosen entry to find the status code, so
        // a change here has to be made in its list too.
        cbSituacao->addItems({QStringLiteral("Pendente"), QStringLiteral("Concluído"), QStringLiteral("Reagendado"), QStringLiteral("Excluído")});
        cbFuncionario = Nomeado(new QComboBox(this), "cbFuncionario");
        // The blank entry carries 0 and is what "Cancela Filtro" goes back to; the category combo
        // works the same way.
        cbFuncionario->addItem(QString(), 0);
        QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, COALESCE(APELIDO, NOME) FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL ORDER BY 2"));
        while (f.next()) cbFuncionario->addItem(f.value(1).toString().trimmed(), f.value(0).toInt());
        cbCategoria = Nomeado(new QComboBox(this), "cbCategoria");
        cbCategoria->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCATEGORIATEL, NOME FROM TEL_CATEGORIA ORDER BY NOME"));
        while (q.next()) cbCategoria->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        btnFiltrar = ComponentesCobranca::Botao(this, "btnFiltrar", QStringLiteral("Filtrar"));
        btnCancelaFiltro = ComponentesCobranca::Botao(this, "btnCancelaFiltro", QStringLiteral("Cancela Filtro"));
        dbgChamadas = ComponentesCobranca::Grade(this, "dbgChamadas",
                                                 {QStringLiteral("Dt.Contato"), QStringLiteral("Hora"), QStringLiteral("Categoria"),
                                                  QStringLiteral("Funcionário"), QStringLiteral("Cliente"), QStringLiteral("Status"),
                                                  QStringLiteral("Detalhamento"), QStringLiteral("Dt.Proces."), QStringLiteral("Hora"),
                                                  QStringLiteral("ID Tel.")});
        dbgChamadas->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);   // the list's own order until a title is clicked
        dbgChamadas->setSortingEnabled(true);
        dbgContatos = ComponentesCobranca::Grade(this, "dbgContatos",
                                                 {QStringLiteral("Contato"), QStringLiteral("Hora"), QStringLiteral("Funcionário"),
                                                  QStringLiteral("Pessoa do contato"), QStringLiteral("Parentesco")});
        memDescricao = Nomeado(new QPlainTextEdit(this), "memDescricaoContato");
        memDescricao->setReadOnly(true);
        memDescricao->setMaximumHeight(70);
        btnRegistrar = ComponentesCobranca::Botao(this, "btnRegistrar", QStringLiteral("&Registrar Contato"));
        btnAlterar = ComponentesCobranca::Botao(this, "btnAlterarContato", QStringLiteral("&Alterar Contato"));
        btnNovoAgendamento = ComponentesCobranca::Botao(this, "btnNovoAgendamento", QStringLiteral("&Novo Agendamento"));
        btnNovoAgendamento->setEnabled(false);
        auto* topo = new QHBoxLayout;
        for (const auto& [rotulo, caixa] : {std::pair{QStringLiteral("Situação"), cbSituacao}, std::pair{QStringLiteral("Funcionário"), cbFuncionario},
                                            std::pair{QStringLiteral("Categoria"), cbCategoria}}) {
            auto* r = new QLabel(rotulo, this);
            r->setBuddy(caixa);
            topo->addWidget(r);
            topo->addWidget(caixa);
        }
        topo->addWidget(btnFiltrar);
        topo->addWidget(btnCancelaFiltro);
        topo->addStretch();
        auto* botoes = new QHBoxLayout;
        botoes->addWidget(btnRegistrar);
        botoes->addWidget(btnAlterar);
        botoes->addWidget(btnNovoAgendamento);
        botoes->addStretch();
        auto* l = new QVBoxLayout(this);
        l->addLayout(topo);
        l->addWidget(dbgChamadas, 2);
        l->addWidget(dbgContatos, 1);
        l->addWidget(new QLabel(QStringLiteral("Descrição do contato"), this));
        l->addWidget(memDescricao);
        l->addLayout(botoes);
        resize(1000, 600);
        connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { filtra(); }); });
        // Clears employee and category but leaves the situation as chosen, since that combo has no
        // blank entry, and then searches again.
        connect(btnCancelaFiltro, &QPushButton::clicked, this, [this] {
            cbFuncionario->setCurrentIndex(0);
            cbCategoria->setCurrentIndex(0);
            ExecutaAcao([this] { filtra(); });
        });
        // The signal also fires when only the column changes, so moving sideways along a row reads
        // the contacts again and puts the contact grid back on its first row.
        connect(dbgChamadas, &QTableWidget::currentCellChanged, this, [this] { ExecutaAcao([this] { contatos(); }); });
        connect(dbgContatos, &QTableWidget::currentCellChanged, this, [this] { mostraDescricao(); });
        connect(btnRegistrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { abreContato(false); }); });
        connect(btnAlterar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { abreContato(true); }); });
        // A double click goes through the button, so both ways share one handler, and a disabled
        // button would ignore the double click as well.
        connect(dbgChamadas, &QTableWidget::cellDoubleClicked, btnRegistrar, &QPushButton::click);
        connect(dbgContatos, &QTableWidget::cellDoubleClicked, btnAlterar, &QPushButton::click);
        // The first search uses the combos, both grids and the memo, so it has to come after all
        // of them are created.
        filtra();
    }
    // Loads the calls for the chosen filter and rebuilds the grid. m_chamadas is replaced first,
    // and each cell then stores the index of its call in the new list.
    void filtra()
    {
        // Parallel to the entries of cbSituacao: "Reagendado" is index 2 and gives REAGENDADO.
        static const QStringList status{QStringLiteral("PENDENTE"), QStringLiteral("CONCLUIDO"), QStringLiteral("REAGENDADO"), QStringLiteral("EXCLUIDO")};
        m_chamadas = Telemarketing::Chamadas(status.value(cbSituacao->currentIndex()), cbFuncionario->currentData().toInt(),
                                             cbCategoria->currentData().toInt());
        // Keeps the row changes below from running contatos on a half-filled grid. The block lasts
        // until the method returns, which is why contatos is called explicitly at the end.
        QSignalBlocker b(dbgChamadas);
        // With sorting on, putting an item in the sorted column could move the row at once, and
        // the remaining cells of call i would land in another call's row.
        dbgChamadas->setSortingEnabled(false);
        dbgChamadas->setRowCount(int(m_chamadas.size()));
        for (int i = 0; i < m_chamadas.size(); ++i) {
            const auto& c = m_chamadas[i];
            const QStringList t{ComponentesCobranca::TextoData(c.agendamento),   c.horaAgendamento.toString(QStringLiteral("HH:mm")),
                                c.nomeCategoria,
                                c.funcionario,
                                c.cliente,
                                c.status,
                                c.detalhe,
                                ComponentesCobranca::TextoData(c.processamento), c.horaProcessamento.toString(QStringLiteral("HH:mm")),
                                QString::number(c.id)};
            for (int k = 0; k < t.size(); ++k) {
                auto* item = new QTableWidgetItem(t[k]);
                item->setData(Qt::UserRole, i);   // the call behind the row, whatever the sort
                dbgChamadas->setItem(i, k, item);
            }
        }
        // Sorts again by the column the user last clicked, so row 0 may now hold a call other than
        // m_chamadas[0].
        dbgChamadas->setSortingEnabled(true);
        if (!m_chamadas.isEmpty()) dbgChamadas->setCurrentCell(0, 0);
        // Also needed when no call was found, because it then empties the contacts and the
        // description left from the previous search.
        contatos();
    }
    // Finds the call behind the current row through the index stored in the cell, not through the
    // row number. If sorting has brought the call at index 3 to the top, row 0 returns
    // &m_chamadas[3]. The result is null without a current row, and the pointer is good only until
    // filtra replaces the list.
    const Telemarketing::Chamada* chamadaAtual() const
    {
        const QTableWidgetItem* i = dbgChamadas->currentRow() >= 0 ? dbgChamadas->item(dbgChamadas->currentRow(), 0) : nullptr;
        const int k = i ? i->data(Qt::UserRole).toInt() : -1;
        return k >= 0 && k < m_chamadas.size() ? &m_chamadas[k] : nullptr;
    }
    // Reloads the contacts of the current call; without one the list and the grid become empty.
    // Unlike the calls, a contact is found by its row number, so this grid must keep the order of
    // m_contatos and must not be sorted.
    void contatos()
    {
        const Telemarketing::Chamada* c = chamadaAtual();
        m_contatos = c ? Telemarketing::Contatos(c->id) : QList<Telemarketing::Contato>{};
        // As in filtra, the signals are held while the grid is filled and the next step is called
        // by hand at the end.
        QSignalBlocker b(dbgContatos);
        dbgContatos->setRowCount(int(m_contatos.size()));
        for (int i = 0; i < m_contatos.size(); ++i) {
            const auto& k = m_contatos[i];
            const QStringList t{ComponentesCobranca::TextoData(k.data), k.hora.toString(QStringLiteral("HH:mm")), k.funcionario, k.pessoa, k.nomeParentesco};
            for (int j = 0; j < t.size(); ++j) dbgContatos->setItem(i, j, new QTableWidgetItem(t[j]));
        }
        if (!m_contatos.isEmpty()) dbgContatos->setCurrentCell(0, 0);
        mostraDescricao();
    }
    void mostraDescricao()
    {
        const int r = dbgContatos->currentRow();
        // The range test covers a grid with no current row, where currentRow is -1, and clears the
        // memo then.
        memDescricao->setPlainText(r >= 0 && r < m_contatos.size() ? m_contatos[r].descricao : QString());
    }
    // A new contact on the current call, or the current contact changed (when there is one).
    void abreContato(bool alterar)
    {
        const Telemarketing::Chamada* c = chamadaAtual();
        if (!c) return;
        const int r = dbgContatos->currentRow();
        // Only a contact with an id above zero can be changed. The pointer refers into m_contatos,
        // which stays untouched until the dialog has closed.
        const Telemarketing::Contato* existente = alterar && r >= 0 && r < m_contatos.size() && m_contatos[r].id > 0 ? &m_contatos[r] : nullptr;
        // Without this, asking to change when there is no contact would open the dialog for a new
        // one.
        if (alterar && !existente) return;
        TformTelContato f(this, *c, existente);
        Dialogos::Modal(f);
        // Runs after a cancel too. Only the contacts are read again; the calls grid keeps its
        // values until the next filtra.
        contatos();
    }
    QComboBox *cbSituacao, *cbFuncionario, *cbCategoria;
    QPushButton *btnFiltrar, *btnCancelaFiltro, *btnRegistrar, *btnAlterar, *btnNovoAgendamento;
    QTableWidget *dbgChamadas, *dbgContatos;
    QPlainTextEdit* memDescricao;

private:
    // The cells of dbgChamadas hold indexes into this list, so it may be replaced only together
    // with the grid's contents.
    QList<Telemarketing::Chamada> m_chamadas;
    QList<Telemarketing::Contato> m_contatos;
};

// The constant exists so that its initializer runs and registers both menu entries during static
// initialization, with no explicit call.
const bool menusTelemarketing = [] {
    // formPrincipal is read when the entry is used, not at registration, so the main window need
    // not exist yet at this point.
    MenuPrincipal::Registra({{QStringLiteral("Telemarketing"), QStringLiteral("Consulta")}, QStringLiteral("Telemarketing"), QStringLiteral("Consulta"),
                             [] { AbreFormModal<TformTelBusca>(formPrincipal); }, {}, {}, QStringLiteral("TelConsultaClick")});
    MenuPrincipal::Registra({{QStringLiteral("Telemarketing"), QStringLiteral("Processamento")}, QStringLiteral("Telemarketing"),
                             QStringLiteral("Processamento"), [] { AbreFormModal<TformTelProcessamento>(formPrincipal); }, {}, {},
                             QStringLiteral("TelProcessamentoClick")});
    return true;
}();

} // namespace
