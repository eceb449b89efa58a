// The customer batch windows: "Classificação de Clientes", "Desativar Clientes" and "Transferência
// de Cliente ou Fornecedor", opened from the main menu.

#include "finance/acompanhamento/ComponentesCobranca.h"
#include "finance/acompanhamento/ManutencaoClientes.h"
#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/ServicosCliFor.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Makes the read-only memo used by the classification and transfer windows. dono becomes its
// parent and owns it; the caller still has to place it in a layout.
QPlainTextEdit* processamentoClientes(QWidget* dono)
{
    auto* m = Nomeado(new QPlainTextEdit(dono), "memProcessamento");
    m->setReadOnly(true);
    return m;
}

// Adds a line and lets the window repaint at once, since the batch occupies the main thread. User
// input is held back during that repaint, so the window cannot be closed or a button pressed
// between two lines.
void escreveClientes(QPlainTextEdit* m, const QString& linha)
{
    m->appendPlainText(linha);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Takes a period and two limits and runs the customer classification over them, with its progress
// in the memo and a legend of the category names below. The window keeps no result of its own.
class TformCliforClassificar : public QDialog {
public:
    explicit TformCliforClassificar(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("formCliforClassificar"));
        setWindowTitle(QStringLiteral("Classificação de Clientes"));
        const QDate hoje = DataServidor();
        edDe = ComponentesCobranca::CampoData(this, "edDe");
        edAte = ComponentesCobranca::CampoData(this, "edAte");
        // Both ends of the period come from the same hoje, so the start given by InicioPadrao and
        // the end cannot refer to different days if the window is opened around midnight.
        edDe->setText(ComponentesCobranca::TextoData(ManutencaoClientes::InicioPadrao(hoje)));
        edAte->setText(ComponentesCobranca::TextoData(hoje));
        seAtraso = Nomeado(new QSpinBox(this), "seAtraso");
        // The spin boxes bound what reaches the classification: both limits are from 1 to 12, so
        // zero cannot be sent. They open with 10 days late and 2 purchases a month.
        seAtraso->setRange(1, 12);
        seAtraso->setValue(10);
        seCompras = Nomeado(new QSpinBox(this), "seCompras");
        seCompras->setRange(1, 12);
        seCompras->setValue(2);
        memo = processamentoClientes(this);
        btnRodar = ComponentesCobranca::Botao(this, "btnRodar", QStringLiteral("&Iniciar Classificação"));
        auto* periodo = new QHBoxLayout;
        periodo->addWidget(edDe);
        periodo->addWidget(new QLabel(QStringLiteral("à"), this));
        periodo->addWidget(edAte);
        periodo->addStretch();
        auto* f = new QFormLayout;
        f->addRow(QStringLiteral("Período à ser analisado:"), periodo);
        f->addRow(QStringLiteral("Nº dias atraso usado como parâmetro: "), seAtraso);
        f->addRow(QStringLiteral("Nº compras/mês usado como parâmetro para classificar como\ncliente que compra regularmente:"), seCompras);
        auto* l = new QVBoxLayout(this);
        l->addLayout(f);
        l->addWidget(btnRodar);
        l->addWidget(new QLabel(QStringLiteral("Processamento"), this));
        l->addWidget(memo, 1);
        auto* niveis = new QLabel(this);
        QStringList t;
        // The legend asks ManutencaoClientes for each name instead of repeating the texts here. A
        // new category letter has to be added to this list to appear in the window.
        for (const char c : {'A', 'B', 'C', 'D', 'E', 'F', 'G'}) t << ManutencaoClientes::NomeCategoria(QLatin1Char(c));
        niveis->setText(t.join(QLatin1Char('\n')));
        l->addWidget(niveis);
        resize(560, 520);
        connect(btnRodar, &QPushButton::clicked, this, [this] {
            // The button is disabled outside the guarded action and enabled again after it. This
            // relies on ExecutaAcao returning when the action fails, for instance on an invalid
            // period; otherwise the button would remain disabled.
            btnRodar->setEnabled(false);
            memo->clear();
            ExecutaAcao([this] {
                ManutencaoClientes::OpcoesClassificacao o;
                o.de = ComponentesCobranca::DataDoCampo(edDe);
                o.ate = ComponentesCobranca::DataDoCampo(edAte);
                // The dates are checked before the classification is called, so an incomplete
                // period changes nothing, and the success notice further down is skipped by the
                // exception.
                if (!o.de.isValid() || !o.ate.isValid()) throw std::runtime_error("Informe o período!");
                o.diasAtraso = seAtraso->value();
                o.comprasMes = seCompras->value();
                ManutencaoClientes::Classifica(o, [this](const QString& s) { escreveClientes(memo, s); });
                Dialogos::MostraAviso(QStringLiteral("Processamento efetuado com sucesso!"), QStringLiteral("Informação"));
            });
            btnRodar->setEnabled(true);
        });
    }
    QLineEdit *edDe, *edAte;
    QSpinBox *seAtraso, *seCompras;
    QPlainTextEdit* memo;
    QPushButton* btnRodar;
};

// Lists customers with no purchase for more than a number of days and deactivates the whole list
// after a confirmation and a password. What is acted on is m_lista, not the rows highlighted in
// the grid.
class TformCliforDesativar : public QDialog {
public:
    explicit TformCliforDesativar(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("formCliforDesativar"));
        setWindowTitle(QStringLiteral("Desativar Clientes"));
        seDias = Nomeado(new QSpinBox(this), "seDias");
        seDias->setRange(0, 9999);
        seDias->setValue(180);
        btnFiltrar = ComponentesCobranca::Botao(this, "btnFiltrar", QStringLiteral("Filtrar"));
        dbgClientes = ComponentesCobranca::Grade(this, "dbgClientes", {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Última Compra")});
        lblTotal = Nomeado(new QLabel(QStringLiteral("Total de Clientes Selecionados: 0"), this), "lblTotal");
        btnDesativar = ComponentesCobranca::Botao(this, "btnDesativar", QStringLiteral("&Desativar Clientes Selecionados"));
        auto* topo = new QHBoxLayout;
        topo->addWidget(new QLabel(QStringLiteral("Inativos à mais de "), this));
        topo->addWidget(seDias);
        topo->addWidget(new QLabel(QStringLiteral("dias"), this));
        topo->addWidget(btnFiltrar);
        topo->addStretch();
        auto* l = new QVBoxLayout(this);
        l->addLayout(topo);
        l->addWidget(dbgClientes, 1);
        l->addWidget(lblTotal);
        l->addWidget(btnDesativar);
        resize(620, 480);
        // A new number of days makes the list on screen out of date, so list, grid and total are
        // emptied and btnDesativar has nothing to work on until the filter runs again. Otherwise a
        // list made for 180 days could be deactivated with 365 on display.
        connect(seDias, &QSpinBox::valueChanged, this, [this] {
            m_lista.clear();
            dbgClientes->setRowCount(0);
            lblTotal->setText(QStringLiteral("Total de Clientes Selecionados: 0"));
        });
        connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { filtra(); }); });
        connect(btnDesativar, &QPushButton::clicked, this, [this] {
            ExecutaAcao([this] {
                if (m_lista.isEmpty() || !Dialogos::Confirma(QStringLiteral("Desativar clientes selecionados?"))) return;
                // The password comes after the confirmation and identifies the employee passed to
                // Desativa. A result of zero or less ends the action with the list still in place,
                // so the user can try again.
                const int funcionario = PedeSenha();
                if (funcionario <= 0) return;
                QList<int> ids;
                for (const auto& c : m_lista) ids << c.idCliFor;
                ManutencaoClientes::Desativa(ids, funcionario);
                Dialogos::MostraAviso(QStringLiteral("Clientes desativados com sucesso!"), QStringLiteral("Informação"));
                // Emptied once the customers are deactivated, so a second press of the button
                // finds no list and does nothing.
                m_lista.clear();
                dbgClientes->setRowCount(0);
            });
        });
    }
    // Replaces m_lista and the grid together, row i showing element i. The total counts the listed
    // customers, since being in the list is what selects them.
    void filtra()
    {
        m_lista = ManutencaoClientes::Inativos(seDias->value());
        dbgClientes->setRowCount(int(m_lista.size()));
        for (int i = 0; i < m_lista.size(); ++i) {
            const QStringList t{QString::number(m_lista[i].idCliFor), m_lista[i].nome, ComponentesCobranca::TextoData(m_lista[i].ultimaCompra)};
            for (int k = 0; k < t.size(); ++k) dbgClientes->setItem(i, k, new QTableWidgetItem(t[k]));
        }
        lblTotal->setText(QStringLiteral("Total de Clientes Selecionados: %1").arg(m_lista.size()));
    }
    QSpinBox* seDias;
    QPushButton *btnFiltrar, *btnDesativar;
    QTableWidget* dbgClientes;
    QLabel* lblTotal;

private:
    // Holds the result of the last filter and is the source of the ids for the deactivation.
    QList<ManutencaoClientes::Inativo> m_lista;
};

// Moves the records of a duplicated customer or supplier to another registration. Each of the two
// fields is resolved to a code when it is left, and the confirmation works from the codes shown in
// the labels, not from the typed text.
class TformCliForTransferencia : public QDialog {
public:
    explicit TformCliForTransferencia(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("formCliForTransferencia"));
        setWindowTitle(QStringLiteral("Transferência de Cliente ou Fornecedor"));
        rbCliente = Nomeado(new QRadioButton(QStringLiteral("Cliente"), this), "rbCliente");
        rbFornecedor = Nomeado(new QRadioButton(QStringLiteral("Fornecedor"), this), "rbFornecedor");
        rbCliente->setChecked(true);
        edAntigo = Nomeado(new QLineEdit(this), "edAntigo");
        edNovo = Nomeado(new QLineEdit(this), "edNovo");
        lblAntigo = Nomeado(new QLabel(this), "lblAntigo");
        lblNovo = Nomeado(new QLabel(this), "lblNovo");
        memo = processamentoClientes(this);
        btnConfirmar = ComponentesCobranca::Botao(this, "btnConfirmar", QStringLiteral("&Confirmar"));
        btnCancelar = ComponentesCobranca::Botao(this, "btnCancelar", QStringLiteral("&Cancelar"));
        auto* tipo = new QHBoxLayout;
        tipo->addWidget(rbCliente);
        tipo->addWidget(rbFornecedor);
        tipo->addStretch();
        auto* f = new QFormLayout;
        f->addRow(QStringLiteral("Tipo"), tipo);
        f->addRow(QStringLiteral("Localizar Cadastro em Duplicidade"), edAntigo);
        f->addRow(QStringLiteral("Código"), lblAntigo);
        f->addRow(QStringLiteral("Transferir todos os lançamentos para o cadastro"), edNovo);
        f->addRow(QStringLiteral("Código"), lblNovo);
        auto* lb = new QHBoxLayout;
        lb->addStretch();
        lb->addWidget(btnConfirmar);
        lb->addWidget(btnCancelar);
        auto* l = new QVBoxLayout(this);
        l->addWidget(new QLabel(QStringLiteral("Em caso da cliente ou fornecedor terem sido cadastrados em duplicidade \ne possuirem lançamentos no "
                                               "sistema,  esta função transferirá\na movimentação para outro cadastro, permitindo assim a sua exclusão."),
                                this));
        l->addLayout(f);
        l->addWidget(new QLabel(QStringLiteral("Processamento"), this));
        l->addWidget(memo, 1);
        l->addLayout(lb);
        resize(620, 460);
        // Resolves the text of a field to a code. The property "buscado" keeps the last text
        // resolved, because editingFinished can come again on the same text, by Enter and then by
        // leaving the field. If "loja" finds code 57 named "LOJA SUL", the field and the property
        // both become "LOJA SUL", the label becomes 57, and leaving the field again returns at the
        // second test.
        auto procura = [this](QLineEdit* e, QLabel* codigo) {
            const QString texto = e->text().trimmed();
            if (texto.isEmpty() || texto == e->property("buscado").toString()) return;
            const int id = ServicosCliFor::Acha(texto, rbFornecedor->isChecked() ? QStringLiteral("F") : QStringLiteral("C"));
            if (id <= 0) {
                // After a failed search the marker replaces the remembered text, so the same text
                // is searched again on the next try. The label is emptied too, which keeps
                // btnConfirmar from using a code found earlier.
                e->setProperty("buscado", QStringLiteral("#"));
                codigo->clear();
                e->setFocus();
                return;
            }
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
            if (q.next()) e->setText(q.value(0).toString().trimmed());
            // Must follow the replacement of the text by the name found: remembering the text as
            // typed would make the next editingFinished search for the name.
            e->setProperty("buscado", e->text().trimmed());
            codigo->setText(QString::number(id));
        };
        // procura is a local of the constructor, so the connections capture it by value; a
        // reference would no longer be valid when the signal arrives.
        connect(edAntigo, &QLineEdit::editingFinished, this, [=, this] { ExecutaAcao([=, this] { procura(edAntigo, lblAntigo); }); });
        connect(edNovo, &QLineEdit::editingFinished, this, [=, this] { ExecutaAcao([=, this] { procura(edNovo, lblNovo); }); });
        connect(btnConfirmar, &QPushButton::clicked, this, [this] {
            ExecutaAcao([this] {
                // An empty label means that side has not been found, and the confirmation then
                // ends without a message.
                if (lblAntigo->text().isEmpty() || lblNovo->text().isEmpty()) return;
                const int funcionario = PedeSenha();
                if (funcionario <= 0) return;
                memo->clear();
                // The order of the codes sets the direction: the first is the duplicate that gives
                // up its records, the second the registration that receives them. The steps come
                // back as a list when the work is over, so the memo is filled afterwards and not
                // during the transfer.
                const QStringList passos = ManutencaoClientes::Transfere(lblAntigo->text().toInt(), lblNovo->text().toInt(),
                                                                         rbFornecedor->isChecked() ? QStringLiteral("F") : QStringLiteral("C"), funcionario);
                for (const QString& p : passos) escreveClientes(memo, p);
                Dialogos::MostraAviso(QStringLiteral("Processamento efetuado com sucesso!!!"), QStringLiteral("Informação"));
            });
        });
        connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    }
    QRadioButton *rbCliente, *rbFornecedor;
    QLineEdit *edAntigo, *edNovo;
    // These labels are more than display: they store the codes that btnConfirmar converts back to
    // numbers, so they must contain nothing but the number.
    QLabel *lblAntigo, *lblNovo;
    QPlainTextEdit* memo;
    QPushButton *btnConfirmar, *btnCancelar;
};

// Registers the three windows during program start, as a side effect of initializing the constant.
// The actions capture nothing and read the session and formPrincipal when the item is chosen, by
// which time a user has entered.
const bool menusClientes = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Clientes"), QStringLiteral("Classificar Clientes")}, QStringLiteral("Clientes"),
                             QStringLiteral("Classificar Clientes"),
                             [] {
                                 // Only an identified employee classifies: the right must ask for a password.
                                 if (sessao().TagFuncionario == UsuarioMestre) {
                                     Dialogos::MostraAviso(QStringLiteral("O menu \"Classificar Clientes\" tem que estar configurado\npara \"Pedir Senha\"!"));
                                     return;
                                 }
                                 AbreFormModal<TformCliforClassificar>(formPrincipal);
                             },
                             {}, {}, QStringLiteral("ClassificarClientesClick")});
    MenuPrincipal::Registra({{QStringLiteral("&Clientes"), QStringLiteral("Clientes Desativados"), QStringLiteral("Desativação automática")},
                             QStringLiteral("Clientes"), QStringLiteral("Desativação automática"),
                             [] { AbreFormModal<TformCliforDesativar>(formPrincipal); }, {}, {}, QStringLiteral("DesativacaoAutomaticaClick")});
    MenuPrincipal::Registra({{QStringLiteral("&Arquivo"), QStringLiteral("Transferência de Cadastro")}, QStringLiteral("Arquivo"),
                             QStringLiteral("Transferência de Cadastro"), [] { AbreFormModal<TformCliForTransferencia>(formPrincipal); }, {}, {},
                             QStringLiteral("TransferenciaCadastroClick")});
    return true;
}();

} // namespace
