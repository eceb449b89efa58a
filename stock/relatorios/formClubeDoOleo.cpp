/*
 * Lists the services scheduled within a period and opens a messaging link for the record the user
 * is on. The constructor builds the filter, the query and the grid, then runs the filter once so
 * that the window opens already loaded. The two button handlers share one dataset: sbFiltraClick
 * reopens it with the dates on screen, and spEnviarWhatsAppClick reads its current record and
 * turns it into a link. A static initializer at the end adds the window to the main menu.
 */
#include "stock/relatorios/formClubeDoOleo.h"

#include "framework/CatalogoParametros.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/ui/Links.h"
#include "stock/relatorios/LembreteServico.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The last statement calls sbFiltraClick, so the date fields, the dataset and the grid must exist
// before it. The widgets get this dialog, or a group box inside it, as parent, and Qt deletes them
// with the window.
TformClubeDoOleo::TformClubeDoOleo(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formClubeDoOleo"));
    setWindowTitle(QStringLiteral("Clube do Óleo"));
    auto* v = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral(" Agendamento serviços"), this);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 4);
    titulo->setFont(fonte);
    v->addWidget(titulo);
    auto* filtro = new QGroupBox(QStringLiteral(" Filtro "), this);
    auto* h = new QHBoxLayout(filtro);
    // The period starts as the whole current month, from day 1 to daysInMonth: in February of a
    // leap year that gives 01/02 to 29/02.
    const QDate hoje = DataServidor();
    edtDtInicio = Nomeado(new QDateEdit(QDate(hoje.year(), hoje.month(), 1), filtro), "edtDtInicio");
    edtDtFim = Nomeado(new QDateEdit(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), filtro), "edtDtFim");
    h->addWidget(new QLabel(QStringLiteral("Dt.Inicial:"), filtro));
    h->addWidget(edtDtInicio);
    h->addWidget(new QLabel(QStringLiteral("Dt.Final:"), filtro));
    h->addWidget(edtDtFim);
    for (QDateEdit* d : {edtDtInicio, edtDtFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    sbFiltra = Nomeado(new QPushButton(QStringLiteral("Filtrar"), filtro), "sbFiltra");
    h->addWidget(sbFiltra);
    h->addStretch();
    v->addWidget(filtro);

    // The inner joins leave out an appointment whose service, movement or customer row does not
    // exist. Both bounds are inclusive and test DATA_AGENDAMENTO, the column that also orders the
    // list, not DATA_SERVICO. The handlers below repeat the parameter names and column aliases as
    // text, so a rename here must be carried there too.
    cdsENS_SERVICO_AGENDADO = new DataSet(
        dmSYS->SQLConn,
        QStringLiteral("SELECT SA.ID_SERVICO_AGENDADO, CAST(C.NOME AS VARCHAR(100)) AS CLIENTE, CAST(S.NOME AS VARCHAR(80)) AS SERVICO, "
                       "CAST(SA.DATA_SERVICO AS DATE) AS DATA_SERVICO, SA.DATA_AGENDAMENTO, SA.CELULAR_CLIENTE, "
                       "CAST(SA.ZAP AS CHAR(3)) AS ZAP, SA.PLACA, SA.MARCA, SA.MODELO, CAST(M.NUMERO AS VARCHAR(10)) AS NUMEROOS, "
                       "SA.KM_ATUAL, SA.STATUS, SA.ID_VENDEDOR, SA.ID_MOVIMENTO "
                       "FROM ENS_SERVICO_AGENDADO SA "
                       "JOIN ENS_SERVICO S ON S.CODENSSERVICO = SA.CODENSSERVICO "
                       "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = SA.ID_MOVIMENTO "
                       "JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = M.ID_CLIFOR "
                       "WHERE SA.DATA_AGENDAMENTO >= :pDATA_AGENDAMENTO_INICIO AND SA.DATA_AGENDAMENTO <= :pDATA_AGENDAMENTO_FINAL "
                       "ORDER BY SA.DATA_AGENDAMENTO"),
        this);
    dbGridAgendamentoServicos = Nomeado(new DBGrid(this), "dbGridAgendamentoServicos");
    dbGridAgendamentoServicos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbGridAgendamentoServicos->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(dbGridAgendamentoServicos, 1);
    spEnviarWhatsApp = Nomeado(new QPushButton(QStringLiteral("Enviar para cliente selecionado"), this), "spEnviarWhatsApp");
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(spEnviarWhatsApp);
    v->addLayout(botoes);
    // Push buttons inside a QDialog are auto-default, so without this Enter in a date field could
    // click one of them.
    for (QPushButton* b : {sbFiltra, spEnviarWhatsApp}) b->setAutoDefault(false);
    connect(sbFiltra, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbFiltraClick(); }); });
    connect(spEnviarWhatsApp, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { spEnviarWhatsAppClick(); }); });
    resize(1000, 500);
    sbFiltraClick();
}

// Runs the query again for the dates on screen. The dataset is closed first so that the new
// parameter values take effect at the next Open, and labels, column order and widths are applied
// again after every opening.
void TformClubeDoOleo::sbFiltraClick()
{
    DataSet* ds = cdsENS_SERVICO_AGENDADO;
    ds->Close();
    ds->setParametro(QStringLiteral("pDATA_AGENDAMENTO_INICIO"), edtDtInicio->date());
    ds->setParametro(QStringLiteral("pDATA_AGENDAMENTO_FINAL"), edtDtFim->date());
    ds->Open();
    // These 11 of the query's 15 columns are shown, in this order; the three identifiers
    // SA.ID_SERVICO_AGENDADO, SA.ID_VENDEDOR and SA.ID_MOVIMENTO, and STATUS, are left out of the
    // grid. Labels go through fromUtf8 because some have accents, while the field names are plain
    // ASCII.
    const std::pair<const char*, const char*> colunas[] = {
        {"DATA_AGENDAMENTO", "Dt.Agendamento"}, {"DATA_SERVICO", "Dt.Serviço"}, {"CLIENTE", "Cliente"},     {"SERVICO", "Serviço"},
        {"CELULAR_CLIENTE", "Telefone"},        {"ZAP", "WhatsApp?"},          {"PLACA", "Placa"},         {"MARCA", "Marca"},
        {"MODELO", "Modelo"},                   {"NUMEROOS", "Número OS."},    {"KM_ATUAL", "Km.OS"}};
    QStringList ordem;
    for (const auto& [campo, titulo] : colunas) {
        ds->FieldByName(QLatin1String(campo)).setDisplayLabel(QString::fromUtf8(titulo));
        ordem << QLatin1String(campo);
    }
    // The grid is bound on the first run, made by the constructor; later runs find the same
    // dataset and keep the binding.
    if (dbGridAgendamentoServicos->dataSet() != ds) dbGridAgendamentoServicos->setDataSet(ds);
    dbGridAgendamentoServicos->modelo()->defineColunas(ordem);
    const std::pair<const char*, int> larguras[] = {{"DATA_AGENDAMENTO", 100}, {"DATA_SERVICO", 100}, {"CLIENTE", 200}, {"SERVICO", 200},
                                                    {"CELULAR_CLIENTE", 100}, {"PLACA", 80}, {"MARCA", 100}, {"MODELO", 100}};
    for (const auto& [campo, largura] : larguras) dbGridAgendamentoServicos->defineLargura(QLatin1String(campo), largura);
}

// Works from the dataset's current record, not from the grid's selection model. Each check that
// fails shows a message and returns before a link is opened.
void TformClubeDoOleo::spEnviarWhatsAppClick()
{
    DataSet* ds = cdsENS_SERVICO_AGENDADO;
    if (!ds->Active() || ds->IsEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Nenhum agendamento selecionado."));
        return;
    }
    LembreteServico::Agendamento a;
    // Trimming matters for the phone test below: a number made of blanks counts as not informed.
    auto texto = [ds](const char* campo) { return ds->FieldByName(QLatin1String(campo)).AsString().trimmed(); };
    a.cliente = texto("CLIENTE");
    a.servico = texto("SERVICO");
    a.marca = texto("MARCA");
    a.modelo = texto("MODELO");
    a.placa = texto("PLACA");
    a.celular = texto("CELULAR_CLIENTE");
    a.dataServico = ds->FieldByName(QStringLiteral("DATA_SERVICO")).AsDate();
    if (a.celular.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("O cliente não tem celular informado neste agendamento."));
        return;
    }
    // The messaging service's address while none is configured is the catalogue's.
    const QString chave = QStringLiteral("UT_WHATSAPP_ENVIO");
    // A parameter that is empty or just blanks falls back to the catalogue's default. The key has
    // to stay in the catalogue, because the entry found is dereferenced directly.
    QString endereco = PegaParametro(chave).Texto().trimmed();
    if (endereco.isEmpty()) endereco = QString::fromUtf8(CatalogoParametros::Procura(chave)->padrao);
    const QUrl link = LembreteServico::Link(endereco, a);
    // An invalid QUrl is how Link reports an address it does not accept, so the user is pointed to
    // the parameter instead of a browser being opened.
    if (!link.isValid()) {
        Dialogos::Mensagem(QStringLiteral("O endereço de envio de mensagens (parâmetro UT_WHATSAPP_ENVIO) deve começar por https://."));
        return;
    }
    Links::abre(link);
}

namespace {

// The constant exists so that its initializer runs at program start, before the menu is used. The
// inner lambda captures nothing and reads formPrincipal when the item is chosen, so the main
// window need not exist yet at registration.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("Pré-&Venda"), QStringLiteral("&Relatórios"), QStringLiteral("Serviços"),
                              QStringLiteral("Agendamento de Serviços")},
                             QString(), QString(), [] { AbreFormModal<TformClubeDoOleo>(formPrincipal); }, {}, {},
                             QStringLiteral("AgendamentoServicos1")});
    return true;
}();

} // namespace
