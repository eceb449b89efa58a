/*
 * Keeps the CLF_SPC records and gives them an editing window. RegistroSPC reads, checks and writes
 * one row at a time; TformCliforSPC works on its own copy of a Registro, fills the fields from it
 * on opening and copies them back on saving, when Salva applies the rules and throws the text that
 * the window then shows. A static initializer ties the window to the "cdsBuscaSPC" list, the menu
 * and the accounts browser. The list buttons and the browser go through abreRegistroSPC, where the
 * employee's password gives the id that Salva stores.
 */
#include "finance/acompanhamento/formCliforSPC.h"

#include "finance/acompanhamento/ComponentesCobranca.h"
#include "finance/acompanhamento/FichaSPC.h"

#include "finance/dmCNT.h"
#include "finance/formContaCadastro.h"
#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/formPrincipal.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/dmCLF.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <stdexcept>

namespace RegistroSPC {

namespace {

// An invalid date becomes a NULL of date type, so an empty exclusion date meets the IS NULL test
// of InclusaoAberta.
QVariant dataSPC(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
// Zero or less is stored as NULL, and Carrega reads that NULL back as 0, so a staff id that was
// not set stays unset through a load and a save.
QVariant inteiroSPC(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }

} // namespace

Registro Novo()
{
    Registro r;
    r.registro = DataServidor();
    return r;
}

// Columns are read by position, so the SELECT list and the indexes below must change together.
// Codes are trimmed because other code compares them with bare letters such as "E". A missing key
// throws instead of giving a blank record.
Registro Carrega(int codigo)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODSPC, ID_CLIFOR, INCEXC, COMFIA, PRACA, IMPRIMIR, DESTINO, PROTOCOLO, DTREGISTRO, DTEXCLUSAO, "
                                                "USR_INCLUSAO, USR_EXCLUSAO FROM CLF_SPC WHERE CODSPC = ?"),
                                 {codigo});
    if (!q.next()) throw std::runtime_error("Registro não encontrado.");
    Registro r;
    r.codigo = q.value(0).toInt();
    r.idCliFor = q.value(1).toInt();
    r.incexc = q.value(2).toString().trimmed();
    r.comfia = q.value(3).toString().trimmed();
    r.praca = q.value(4).toString().trimmed();
    r.imprimir = q.value(5).toString().trimmed();
    r.destino = q.value(6).toString().trimmed();
    r.protocolo = q.value(7).toString().trimmed();
    r.registro = q.value(8).isNull() ? QDate() : q.value(8).toDate();
    r.exclusao = q.value(9).isNull() ? QDate() : q.value(9).toDate();
    r.usrInclusao = q.value(10).toInt();
    r.usrExclusao = q.value(11).toInt();
    return r;
}

int InclusaoAberta(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODSPC FROM CLF_SPC WHERE ID_CLIFOR = ? AND INCEXC = 'I' AND DTEXCLUSAO IS NULL "
                                                "ORDER BY DTREGISTRO DESC, CODSPC DESC"),
                                 {idCliFor});
    return q.next() ? q.value(0).toInt() : 0;
}

// With CO_DIAS_SPC at 30, a largest delay of 20 days gives the message and one of 30 gives an
// empty text. Exclusions, a limit of 0 or less and a record without a customer skip both the rule
// and the delay query.
QString RegraPrazo(const Registro& r)
{
    const int dias = PegaParametroOuVazio(QStringLiteral("CO_DIAS_SPC")).Inteiro(0);
    if (r.incexc != QLatin1String("I") || dias <= 0 || r.idCliFor <= 0) return QString();
    return PegaMaiorAtraso(r.idCliFor) < dias ? QStringLiteral("Prazo para registro no SPC = %1 dias.").arg(dias) : QString();
}

// The checks throw before the record is changed, so a refused one keeps its key and user ids.
// Their order decides which message appears when several rules fail.
int Salva(Registro& r, int idFuncionario)
{
    if (r.idCliFor <= 0) throw std::runtime_error("Informe o cliente!");
    const QString prazo = RegraPrazo(r);
    if (!prazo.isEmpty()) throw std::runtime_error(prazo.toStdString());
    if (r.incexc == QLatin1String("E") && !r.exclusao.isValid()) throw std::runtime_error("Digite a Data de Exclusão!");
    // This rule looks at the exclusion date and not at incexc, so an inclusion that carries an
    // exclusion date needs a protocol too when the parameter is on.
    if (r.exclusao.isValid() && r.protocolo.trimmed().isEmpty() && PegaParametroOuVazio(QStringLiteral("CO_PROT_SPC_OBRIG")).Ligado())
        throw std::runtime_error("Na exclusão o número do protocolo é obrigatório!");
    // The conditional picks the field to assign: "I" writes usrInclusao, other values write
    // usrExclusao. The other field keeps its id, so excluding a loaded inclusion does not lose who
    // included it.
    if (idFuncionario > 0) (r.incexc == QLatin1String("I") ? r.usrInclusao : r.usrExclusao) = idFuncionario;
    const bool novo = r.codigo <= 0;
    if (novo) r.codigo = dmSYS->NovoCodigo(QStringLiteral("CODSPC"));
    // codigo comes last because it is the last placeholder in both statements: the CODSPC column
    // of the INSERT and the WHERE of the UPDATE. A new column must take the same place in both and
    // in this list. The cuts to 30 and 15 match the limits of the window's fields.
    const QVariantList v{r.idCliFor, r.incexc, r.comfia, r.praca, r.imprimir, r.destino.left(30), r.protocolo.left(15), dataSPC(r.registro),
                         dataSPC(r.exclusao), inteiroSPC(r.usrInclusao), inteiroSPC(r.usrExclusao), r.codigo};
    dmSYS->Executa(novo ? QStringLiteral("INSERT INTO CLF_SPC (ID_CLIFOR, INCEXC, COMFIA, PRACA, IMPRIMIR, DESTINO, PROTOCOLO, DTREGISTRO, DTEXCLUSAO, "
                                         "USR_INCLUSAO, USR_EXCLUSAO, CODSPC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        : QStringLiteral("UPDATE CLF_SPC SET ID_CLIFOR = ?, INCEXC = ?, COMFIA = ?, PRACA = ?, IMPRIMIR = ?, DESTINO = ?, PROTOCOLO = ?, "
                                         "DTREGISTRO = ?, DTEXCLUSAO = ?, USR_INCLUSAO = ?, USR_EXCLUSAO = ? WHERE CODSPC = ?"),
                   v);
    return r.codigo;
}

} // namespace RegistroSPC

namespace {

QRadioButton* opcaoSPC(QWidget* dono, const char* nome, const QString& texto) { return Nomeado(new QRadioButton(texto, dono), nome); }

// The buttons are children of the group box, and Qt makes radio buttons exclusive among siblings,
// so each box holds its own choice: picking "Fiador" leaves "Inclusão" ticked. The pointers come
// back through a and b.
QGroupBox* grupoSPC(QWidget* dono, const QString& titulo, QRadioButton*& a, const char* na, const QString& ta, QRadioButton*& b, const char* nb,
                    const QString& tb)
{
    auto* g = new QGroupBox(titulo, dono);
    a = opcaoSPC(g, na, ta);
    b = opcaoSPC(g, nb, tb);
    auto* l = new QHBoxLayout(g);
    l->addWidget(a);
    l->addWidget(b);
    l->addStretch();
    return g;
}




} // namespace

TformCliforSPC::TformCliforSPC(QWidget* parent, const RegistroSPC::Registro& r, int idFuncionario)
    : QDialog(parent), registro(r), m_funcionario(idFuncionario)
{
    setObjectName(QStringLiteral("formCliforSPC"));
    setWindowTitle(QStringLiteral("SPC"));
    edCliente = Nomeado(new QLineEdit(this), "edCliente");
    edCliente->setMinimumWidth(260);
    btnBusca = Nomeado(new QPushButton(QStringLiteral("..."), this), "btnBusca");
    btnBusca->setAutoDefault(false);
    edInclusao = ComponentesCobranca::CampoData(this, "edInclusao");
    edExclusao = ComponentesCobranca::CampoData(this, "edExclusao");
    edDestino = Nomeado(new QLineEdit(this), "edDestino");
    edDestino->setMaxLength(30);
    edProtocolo = Nomeado(new QLineEdit(this), "edProtocolo");
    edProtocolo->setMaxLength(15);
    auto* operacao = grupoSPC(this, QStringLiteral("Tipo de Operação"), rbInclusao, "rbInclusao", QStringLiteral("Inclusão"), rbExclusao, "rbExclusao",
                              QStringLiteral("Exclusão"));
    auto* cliente = grupoSPC(this, QStringLiteral("Cliente"), rbComprador, "rbComprador", QStringLiteral("Comprador"), rbFiador, "rbFiador",
                             QStringLiteral("Fiador"));
    auto* praca = grupoSPC(this, QStringLiteral("Registro na Praça?"), rbPracaSim, "rbPracaSim", QStringLiteral("Sim"), rbPracaNao, "rbPracaNao",
                           QStringLiteral("Não"));
    auto* imprimir = grupoSPC(this, QStringLiteral("Imprimir?"), rbImprimirSim, "rbImprimirSim", QStringLiteral("Sim"), rbImprimirNao, "rbImprimirNao",
                              QStringLiteral("Não"));
    btnSalvar = Nomeado(new QPushButton(QStringLiteral("&Salvar"), this), "btnSalvar");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "btnCancelar");
    for (QPushButton* b : {btnSalvar, btnCancelar}) b->setAutoDefault(false);
    auto* lc = new QHBoxLayout;
    lc->addWidget(edCliente, 1);
    lc->addWidget(btnBusca);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Cliente"), lc);
    f->addRow(operacao);
    f->addRow(cliente);
    f->addRow(QStringLiteral("Dt.Inclusão"), edInclusao);
    f->addRow(QStringLiteral("Dt.Exclusão"), edExclusao);
    f->addRow(praca);
    f->addRow(QStringLiteral("Destino (somente se for outra praça)"), edDestino);
    f->addRow(imprimir);
    f->addRow(QStringLiteral("Nº protocolo de retirada do spc"), edProtocolo);
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    lb->addWidget(btnSalvar);
    lb->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(lb);

    m_cliente = std::make_unique<ComponentesCobranca::CampoCliente>(edCliente);
    if (registro.idCliFor > 0) m_cliente->define(registro.idCliFor);
    (registro.incexc == QLatin1String("E") ? rbExclusao : rbInclusao)->setChecked(true);
    (registro.comfia == QLatin1String("F") ? rbFiador : rbComprador)->setChecked(true);
    (registro.praca == QLatin1String("N") ? rbPracaNao : rbPracaSim)->setChecked(true);
    (registro.imprimir == QLatin1String("N") ? rbImprimirNao : rbImprimirSim)->setChecked(true);
    edInclusao->setText(ComponentesCobranca::TextoData(registro.registro));
    edExclusao->setText(ComponentesCobranca::TextoData(registro.exclusao));
    edDestino->setText(registro.destino);
    edProtocolo->setText(registro.protocolo);

    // Connected only after the fields are filled. Earlier, ticking rbExclusao for a loaded
    // exclusion would have replaced its stored date with the current one. From here on, choosing
    // Exclusão proposes the current date and going back to Inclusão empties the field.
    connect(rbExclusao, &QRadioButton::toggled, this, [this](bool exclusao) {
        edExclusao->setText(exclusao ? ComponentesCobranca::TextoData(DataServidor()) : QString());
    });
    // The delay is only a warning here and the customer stays chosen; Salva applies the rule again
    // and refuses.
    connect(edCliente, &QLineEdit::editingFinished, this, [this] {
        ExecutaAcao([this] {
            if (!m_cliente->acha()) return;
            registro.idCliFor = m_cliente->id();
            const QString prazo = RegistroSPC::RegraPrazo(registro);
            if (!prazo.isEmpty()) Dialogos::MostraAviso(prazo);
        });
    });
    connect(btnBusca, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = ServicosCliFor::EscolheId(this, 1, QStringLiteral("Buscar Clientes"));
            if (id <= 0) return;
            registro.idCliFor = id;
            m_cliente->define(id);
            rbInclusao->setFocus();
        });
    });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 420);
}


// Defined here and not in the header, where CampoCliente is only declared: unique_ptr needs the
// complete type to delete it.
TformCliforSPC::~TformCliforSPC() = default;

void TformCliforSPC::btnSalvarClick()
{
    registro.incexc = rbExclusao->isChecked() ? QStringLiteral("E") : QStringLiteral("I");
    registro.comfia = rbFiador->isChecked() ? QStringLiteral("F") : QStringLiteral("C");
    registro.praca = rbPracaNao->isChecked() ? QStringLiteral("N") : QStringLiteral("S");
    registro.imprimir = rbImprimirNao->isChecked() ? QStringLiteral("N") : QStringLiteral("S");
    registro.registro = ComponentesCobranca::DataDoCampo(edInclusao);
    registro.exclusao = ComponentesCobranca::DataDoCampo(edExclusao);
    registro.destino = edDestino->text().trimmed().toUpper();
    registro.protocolo = edProtocolo->text().trimmed().toUpper();
    try {
        RegistroSPC::Salva(registro, m_funcionario);
    } catch (const std::runtime_error& e) {
        // The text decides where the focus goes, and the comparison minds case: "Digite a Data de
        // Exclusão!" has the capital E and leads to edExclusao, while the protocol message has a
        // small "exclusão" and leads to edProtocolo. Other texts lead to edCliente, so rewording a
        // message in Salva can move the focus.
        const QString m = QString::fromUtf8(e.what());
        Dialogos::MostraAviso(m);
        (m.contains(QLatin1String("Exclusão")) ? edExclusao : m.contains(QLatin1String("protocolo")) ? edProtocolo : edCliente)->setFocus();
        return;
    }
    accept();
}

// F10 opens the customer search only from edCliente. Enter is consumed here as a step to the next
// field, so it does not reach QDialog, which would press a default button.
void TformCliforSPC::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10 && edCliente->hasFocus()) {
        btnBusca->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

namespace {

// The record window opened for a password-identified employee; false when the prompt was cancelled.
bool abreRegistroSPC(QWidget* dono, const RegistroSPC::Registro& r)
{
    const int funcionario = PedeSenha();
    if (funcionario <= 0) return false;
    TformCliforSPC f(dono, r, funcionario);
    Dialogos::Modal(f);
    // True tells that the window was shown, not that something was saved, so callers read their
    // list again after a cancel too.
    return true;
}

// Runs during static initialization, so it only registers callbacks; the data modules are looked
// at when a callback runs.
const bool registroSPCInstalado = [] {
    // The "&SPC" list: its buttons open the record window.
    TformCadGrid::registraAjuste(QStringLiteral("cdsBuscaSPC"), [](TformCadGrid& janela, DataSet& ds) {
        // Closing and opening runs the query again and loses the position; Locate goes back to the
        // given key, and 0 asks for no repositioning.
        auto rele = [&ds](int codigo) {
            ds.Close();
            ds.Open();
            if (codigo > 0) ds.Locate(QStringLiteral("CODSPC"), codigo);
        };
        auto atual = [&ds] { return ds.Active() && !ds.IsEmpty() ? ds.FieldByName(QStringLiteral("CODSPC")).AsInteger() : 0; };
        // The generic window's own click handlers are removed first; left connected, they would
        // run beside the ones added below. This must come before the connects, since it drops all
        // receivers of the signal.
        QObject::disconnect(janela.btnIncluir, &QPushButton::clicked, nullptr, nullptr);
        QObject::disconnect(janela.btnAlterar, &QPushButton::clicked, nullptr, nullptr);
        QObject::disconnect(janela.btnExcluir, &QPushButton::clicked, nullptr, nullptr);
        rele(0);   // the records as they stand now (the list may have been read before)
        // The print button prints the sheets of the records still to be printed.
        janela.defineImpressaoPropria([&janela, rele, atual] {
            const int codigo = atual();
            ExecutaAcao([&janela] { AbreFormModal<TformCliforFichaSPC>(&janela); });
            rele(codigo);
        });
        QObject::connect(janela.btnIncluir, &QPushButton::clicked, &janela, [&janela, rele] {
            ExecutaAcao([&janela, rele] {
                if (abreRegistroSPC(&janela, RegistroSPC::Novo())) rele(0);
            });
        });
        QObject::connect(janela.btnAlterar, &QPushButton::clicked, &janela, [&janela, rele, atual] {
            const int codigo = atual();
            if (codigo > 0) ExecutaAcao([&] {
                    // The record is read from the table, not from the list's row, and before the
                    // password prompt, so a row deleted meanwhile throws before anyone is asked.
                    if (abreRegistroSPC(&janela, RegistroSPC::Carrega(codigo))) rele(codigo);
                });
        });
        QObject::connect(janela.btnExcluir, &QPushButton::clicked, &janela, [rele, atual] {
            const int codigo = atual();
            if (codigo <= 0) return;
            // Deleting a record is the supervisor's (the profile register's right).
            if (!AcessoLiberado(nullptr, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil"))) {
                Dialogos::MostraAviso(QStringLiteral("Exclusão não permitida!"));
                return;
            }
            if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
            ExecutaAcao([codigo] { dmSYS->Executa(QStringLiteral("DELETE FROM CLF_SPC WHERE CODSPC = ?"), {codigo}); });
            rele(0);
        });
    });
    MenuPrincipal::Registra({{QStringLiteral("Cobrança"), QStringLiteral("&SPC")}, QStringLiteral("Cobrança"), QStringLiteral("SPC"),
                             [] {
                                 if (dmCLF) AbreCadGrid(QStringLiteral("SPC"), dmCLF->cdsBuscaSPC);
                             },
                             {}, {}, QStringLiteral("actSPCExecute")});
    // The accounts browser: a customer in the bureau who pays off is taken out there, on the
    // record of the open inclusion (or a new one).
    GanchosContas::Ganchos g = GanchosContas::Atuais();
    g.cadastroSPC = [](int idCliFor) {
        ExecutaAcao([idCliFor] {
            // An open inclusion comes up with its own key and still as "I"; when the user picks
            // Exclusão and saves, Salva updates that same row to "E" and InclusaoAberta no longer
            // finds it. Without an open one, a new record is started for the customer.
            const int aberta = RegistroSPC::InclusaoAberta(idCliFor);
            RegistroSPC::Registro r = aberta > 0 ? RegistroSPC::Carrega(aberta) : RegistroSPC::Novo();
            r.idCliFor = idCliFor;
            abreRegistroSPC(nullptr, r);
        });
    };
    // Starting from Atuais() and putting the whole set back keeps the hooks that other files
    // registered, whatever order the files initialize in.
    GanchosContas::Define(std::move(g));
    return true;
}();

} // namespace
