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

#include <stdexcept>

namespace {

QDate diaMesTelemarketing(const QLineEdit* e, int ano)
{
    const QDate d = QDate::fromString(e->text() + QLatin1Char('/') + QString::number(ano), QStringLiteral("dd/MM/yyyy"));
    return d;
}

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
        for (QLineEdit* e : {edAniDe, edAniAte}) e->setInputMask(QStringLiteral("99/99;_"));
        cbPrimeira = Nomeado(new QCheckBox(QStringLiteral("Primeira Compra"), this), "cbPrimeira");
        edPriDe = CampoData(this, "edPriDe");
        edPriAte = CampoData(this, "edPriAte");
        cbCompra = Nomeado(new QCheckBox(QStringLiteral("Clientes com compra"), this), "cbCompra");
        edComDe = CampoData(this, "edComDe");
        edComAte = CampoData(this, "edComAte");
        cbCondicional = Nomeado(new QCheckBox(QStringLiteral("Condicional em aberto"), this), "cbCondicional");
        lstFuncionarios = Nomeado(new QListWidget(this), "lstFuncionarios");
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, COALESCE(APELIDO, NOME) FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL ORDER BY 2"));
        while (q.next()) {
            auto* item = new QListWidgetItem(q.value(1).toString().trimmed(), lstFuncionarios);
            item->setData(Qt::UserRole, q.value(0).toInt());
            item->setCheckState(Qt::Unchecked);
        }
        memo = Nomeado(new QPlainTextEdit(this), "memProcessamento");
        memo->setReadOnly(true);
        lblStatus = Nomeado(new QLabel(this), "lblStatus");
        btnIniciar = ComponentesCobranca::Botao(this, "btnIniciar", QStringLiteral("Iniciar &Processamento"));
        btnCancelar = ComponentesCobranca::Botao(this, "btnCancelar", QStringLiteral("Cance&lar"));
        auto* g = new QGridLayout;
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
                const int ano = DataServidor().year();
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
                Telemarketing::Processa(o, [this](const QString& s) {
                    memo->appendPlainText(s);
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
                lblStatus->setText(QStringLiteral("Processamento concluído!!!"));
            });
        });
        connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    }
    QCheckBox *cbAniversario, *cbPrimeira, *cbCompra, *cbCondicional;
    QLineEdit *edAniDe, *edAniAte, *edPriDe, *edPriAte, *edComDe, *edComAte;
    QListWidget* lstFuncionarios;
    QPlainTextEdit* memo;
    QLabel* lblStatus;
    QPushButton *btnIniciar, *btnCancelar;
};

class TformTelContato : public QDialog {
public:
    TformTelContato(QWidget* parent, const Telemarketing::Chamada& chamada) : QDialog(parent)
    {
        setObjectName(QStringLiteral("formTelContato"));
        setWindowTitle(QStringLiteral("Detalhamento do contato"));
        m_contato.idChamada = chamada.id;
        m_contato.idFuncionario = chamada.idFuncionario;
        m_contato.data = DataServidor();
        m_contato.hora = HoraServidor();
        edPessoa = Nomeado(new QLineEdit(this), "edPessoa");
        edPessoa->setMaxLength(50);
        memDescricao = Nomeado(new QPlainTextEdit(this), "memDescricao");
        btnConfirmar = ComponentesCobranca::Botao(this, "btnConfirmar", QStringLiteral("&Confirmar"));
        btnCancelar = ComponentesCobranca::Botao(this, "btnCancelar", QStringLiteral("Cance&lar"));
        auto* f = new QFormLayout;
        f->addRow(QStringLiteral("Cliente"), new QLabel(chamada.cliente, this));
        f->addRow(QStringLiteral("Categoria do contato"), new QLabel(chamada.nomeCategoria, this));
        f->addRow(QStringLiteral("Dt.Contato"), new QLabel(ComponentesCobranca::TextoData(m_contato.data), this));
        f->addRow(QStringLiteral("Pessoa no contato"), edPessoa);
        f->addRow(QStringLiteral("Detalhamento do contato"), memDescricao);
        auto* lb = new QHBoxLayout;
        lb->addStretch();
        lb->addWidget(btnConfirmar);
        lb->addWidget(btnCancelar);
        auto* l = new QVBoxLayout(this);
        l->addLayout(f);
        l->addLayout(lb);
        connect(btnConfirmar, &QPushButton::clicked, this, [this] {
            ExecutaAcao([this] {
                m_contato.pessoa = edPessoa->text().trimmed().toUpper();
                m_contato.descricao = memDescricao->toPlainText();
                Telemarketing::SalvaContato(m_contato);
                accept();
            });
        });
        connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
        edPessoa->setFocus();
    }
    QLineEdit* edPessoa;
    QPlainTextEdit* memDescricao;
    QPushButton *btnConfirmar, *btnCancelar;

private:
    Telemarketing::Contato m_contato;
};

class TformTelBusca : public QDialog {
public:
    explicit TformTelBusca(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("formTelBusca"));
        setWindowTitle(QStringLiteral("Telemarketing"));
        cbSituacao = Nomeado(new QComboBox(this), "cbSituacao");
        cbSituacao->addItems({QStringLiteral("Pendente"), QStringLiteral("Concluído"), QStringLiteral("Reagendado"), QStringLiteral("Excluído")});
        cbCategoria = Nomeado(new QComboBox(this), "cbCategoria");
        cbCategoria->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCATEGORIATEL, NOME FROM TEL_CATEGORIA ORDER BY NOME"));
        while (q.next()) cbCategoria->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        btnFiltrar = ComponentesCobranca::Botao(this, "btnFiltrar", QStringLiteral("Filtrar"));
        dbgChamadas = ComponentesCobranca::Grade(this, "dbgChamadas",
                                                 {QStringLiteral("Dt.Contato"), QStringLiteral("Categoria"), QStringLiteral("Funcionário"),
                                                  QStringLiteral("Cliente"), QStringLiteral("Status"), QStringLiteral("Detalhamento"),
                                                  QStringLiteral("Dt.Proces."), QStringLiteral("ID Tel.")});
        dbgContatos = ComponentesCobranca::Grade(this, "dbgContatos",
                                                 {QStringLiteral("Contato"), QStringLiteral("Hora"), QStringLiteral("Funcionário"),
                                                  QStringLiteral("Pessoa do contato"), QStringLiteral("Parentesco")});
        btnRegistrar = ComponentesCobranca::Botao(this, "btnRegistrar", QStringLiteral("&Registrar Contato"));
        auto* topo = new QHBoxLayout;
        topo->addWidget(new QLabel(QStringLiteral("Situação"), this));
        topo->addWidget(cbSituacao);
        topo->addWidget(new QLabel(QStringLiteral("Categoria"), this));
        topo->addWidget(cbCategoria);
        topo->addWidget(btnFiltrar);
        topo->addStretch();
        auto* l = new QVBoxLayout(this);
        l->addLayout(topo);
        l->addWidget(dbgChamadas, 2);
        l->addWidget(dbgContatos, 1);
        l->addWidget(btnRegistrar);
        resize(1000, 560);
        connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { filtra(); }); });
        connect(dbgChamadas, &QTableWidget::currentCellChanged, this, [this] { ExecutaAcao([this] { contatos(); }); });
        connect(btnRegistrar, &QPushButton::clicked, this, [this] {
            ExecutaAcao([this] {
                const int r = dbgChamadas->currentRow();
                if (r < 0 || r >= m_chamadas.size()) return;
                TformTelContato f(this, m_chamadas[r]);
                Dialogos::Modal(f);
                contatos();
            });
        });
        filtra();
    }
    void filtra()
    {
        static const QStringList status{QStringLiteral("PENDENTE"), QStringLiteral("CONCLUIDO"), QStringLiteral("REAGENDADO"), QStringLiteral("EXCLUIDO")};
        m_chamadas = Telemarketing::Chamadas(status.value(cbSituacao->currentIndex()), 0, cbCategoria->currentData().toInt());
        QSignalBlocker b(dbgChamadas);
        dbgChamadas->setRowCount(int(m_chamadas.size()));
        for (int i = 0; i < m_chamadas.size(); ++i) {
            const auto& c = m_chamadas[i];
            const QStringList t{ComponentesCobranca::TextoData(c.agendamento), c.nomeCategoria, c.funcionario, c.cliente, c.status, c.detalhe,
                                ComponentesCobranca::TextoData(c.processamento), QString::number(c.id)};
            for (int k = 0; k < t.size(); ++k) dbgChamadas->setItem(i, k, new QTableWidgetItem(t[k]));
        }
        if (!m_chamadas.isEmpty()) dbgChamadas->setCurrentCell(0, 0);
        contatos();
    }
    void contatos()
    {
        const int r = dbgChamadas->currentRow();
        const QList<Telemarketing::Contato> l = r >= 0 && r < m_chamadas.size() ? Telemarketing::Contatos(m_chamadas[r].id) : QList<Telemarketing::Contato>{};
        dbgContatos->setRowCount(int(l.size()));
        for (int i = 0; i < l.size(); ++i) {
            const QStringList t{ComponentesCobranca::TextoData(l[i].data), l[i].hora.toString(QStringLiteral("hh:mm")), l[i].funcionario, l[i].pessoa,
                                l[i].nomeParentesco};
            for (int k = 0; k < t.size(); ++k) dbgContatos->setItem(i, k, new QTableWidgetItem(t[k]));
        }
    }
    QComboBox *cbSituacao, *cbCategoria;
    QPushButton *btnFiltrar, *btnRegistrar;
    QTableWidget *dbgChamadas, *dbgContatos;

private:
    QList<Telemarketing::Chamada> m_chamadas;
};

const bool menusTelemarketing = [] {
    MenuPrincipal::Registra({{QStringLiteral("Telemarketing"), QStringLiteral("Consulta")}, QStringLiteral("Telemarketing"), QStringLiteral("Consulta"),
                             [] { AbreFormModal<TformTelBusca>(formPrincipal); }, {}, {}, QStringLiteral("TelConsultaClick")});
    MenuPrincipal::Registra({{QStringLiteral("Telemarketing"), QStringLiteral("Processamento")}, QStringLiteral("Telemarketing"),
                             QStringLiteral("Processamento"), [] { AbreFormModal<TformTelProcessamento>(formPrincipal); }, {}, {},
                             QStringLiteral("TelProcessamentoClick")});
    return true;
}();

} // namespace
