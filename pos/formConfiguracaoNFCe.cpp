/*
 * Builds the dialog that holds the fiscal engine with its settings and uses it to query the
 * service status or issue the NFC-e of the sale on screen. The settings widgets are generated from
 * the key table returned by ChavesECF; valorDe and mostraValor move values between them and the
 * ini file, and LerConfiguracao applies the file to the engine. m_tag picks the behaviour: 1 shows
 * the full tool panel, 0 issues and closes, other values query the status. m_configurado must be
 * true before either operation talks to the engine, and m_desfecho carries the result of an issue.
 */
#include "pos/formConfiguracaoNFCe.h"

#include "fiscal/nfe/config/Configuracoes.h"
#include "fiscal/nfe/danfe/DANFCeRelatorio.h"
#include "fiscal/nfe/danfe/DANFeESCPOS.h"
#include "fiscal/nfe/danfe/DANFeRL.h"
#include "fiscal/nfe/danfe/MotorFisNFe.h"
#include "fiscal/nfe/document/ValidadorSchema.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/core/Espera.h"
#include "platform/devices/PosPrinter.h"
#include "platform/security/Certificado.h"
#include "platform/security/DFeSSL.h"
#include "platform/security/EnvioEmail.h"
#include "platform/windows/Caminhos.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "pos/ArvoreNFe.h"
#include "pos/NFCeECF.h"
#include "pos/dmECF2.h"
#include "pos/formEstoqueReprocessaSaldo.h"
#include "pos/frSelecionarCertificado.h"
#include "pos/formFechamentoVenda.h"
#include "pos/formPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Ecf {

using namespace nfe;

namespace {

// Answer pages are filled by code only, hence read-only; memoDados lifts that after creation
// because text is pasted into it.
QPlainTextEdit* memo(QWidget* pai, const char* nome)
{
    auto* m = new QPlainTextEdit(pai);
    m->setObjectName(QLatin1String(nome));
    m->setReadOnly(true);
    return m;
}

// The engine's state shown while it talks to the services: one borderless window for the run.
class TfrmStatus : public QWidget {
public:
    TfrmStatus() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("frmStatus"));
        setFixedSize(481, 45);
        auto* l = new QVBoxLayout(this);
        auto* fixo = new QLabel(QStringLiteral("Comunicando..."), this);
        fixo->setAlignment(Qt::AlignCenter);
        lblStatus = new QLabel(this);
        lblStatus->setObjectName(QStringLiteral("lblStatus"));
        lblStatus->setAlignment(Qt::AlignCenter);
        l->addWidget(fixo);
        l->addWidget(lblStatus);
    }
    QLabel* lblStatus;

    // Created on first use and not deleted, so no widget destructor runs at static destruction,
    // after the QApplication is gone. As it outlives the forms that use it, each form has to hide
    // it when it goes.
    static TfrmStatus& instancia()
    {
        static TfrmStatus* janela = new TfrmStatus;
        return *janela;
    }
};

// The button is born without a parent; the layout that receives it in comBotoes gives it one.
// Auto-default is off because push buttons in a QDialog have it on, and Enter in a line edit would
// then click a picker. Only the "..." caption gets the narrow fixed width; "Listar" keeps its
// natural one.
QPushButton* botaoPequeno(const QString& nome, const QString& texto, const QString& dica)
{
    auto* b = new QPushButton(texto);
    b->setObjectName(nome);
    b->setToolTip(dica);
    b->setAutoDefault(false);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (texto == QLatin1String("...")) b->setFixedWidth(32);
    return b;
}

// Maps the engine's status number to the text of the status window. A number outside 1 to 11 gives
// an empty string, which statusMotor takes as "leave the window as it is"; 0 is handled there
// before this is called.
QString textoDoEstado(int estado)
{
    switch (estado) {
    case 1: return QStringLiteral("Verificando Status do servico...");
    case 2: return QStringLiteral("Enviando dados da NFe...");
    case 3: return QStringLiteral("Recebendo dados da NFe...");
    case 4: return QStringLiteral("Consultando NFe...");
    case 5: return QStringLiteral("Enviando cancelamento de NFe...");
    case 6: return QStringLiteral("Enviando pedido de Inutilização...");
    case 7: return QStringLiteral("Consultando Recibo de Lote...");
    case 8: return QStringLiteral("Consultando Cadastro...");
    case 9: return QStringLiteral("Enviando Email...");
    case 10: return QStringLiteral("Enviando Carta de Correção...");
    case 11: return QStringLiteral("Enviando Evento...");
    default: return QString();
    }
}

} // namespace

// The order matters: engine and reports first, then the pages, then LerConfiguracao, which writes
// into the widgets, configures the engine and links a report to it. A failure to read the settings
// does not stop construction; its text is kept and shown by the operation that needs the settings.
TformConfiguracaoNFCe::TformConfiguracaoNFCe(TformPrincipal& tela, TformFechamentoVenda* fechamento, int tag, QWidget* parent)
    : QDialog(parent), m_tela(tela), m_fechamento(fechamento), m_tag(tag)
{
    setObjectName(QStringLiteral("formConfiguracaoNFCe"));
    setWindowTitle(QStringLiteral("Configuração emissão de NFC-e"));
    // Fixed starting values for the engine. LerConfiguracao runs further down and applies the file
    // on top of them.
    FisNFe1 = std::make_unique<TFisNFe>();
    auto& g = FisNFe1->Configuracoes().Geral();
    g.AtualizarXMLCancelado = true;
    g.VersaoQRCode = TVersaoQrCode::veqr200;
    g.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSempre;
    FisNFe1->Configuracoes().Arquivos().SalvarApenasNFeProcessadas = true;
    FisNFe1->Configuracoes().WebServices().SetUF(QStringLiteral("MG"));
    FisNFe1->Configuracoes().WebServices().AguardarConsultaRet = 15000;
    FisNFe1->Configuracoes().WebServices().AjustaAguardaConsultaRet = true;
    FisNFe1->Configuracoes().WebServices().SetTimeOut(20000);
    // The callback captures this form, so the destructor has to clear it before the members go
    // away.
    FisNFe1->OnStatusChange = [this] { statusMotor(); };

    // Quantities and unit prices get 4 decimals in this report and 2 in the DANFC-e one, while the
    // display masks are the same in both.
    FisNFeDANFeRL1 = std::make_unique<danfe::TFisNFeDANFeRL>();
    FisNFeDANFeRL1->CasasDecimais.SetqCom(4);
    FisNFeDANFeRL1->CasasDecimais.SetvUnCom(4);
    FisNFeDANFeRL1->CasasDecimais.MaskqCom = QStringLiteral("###,###,###,##0.00");
    FisNFeDANFeRL1->CasasDecimais.MaskvUnCom = QStringLiteral("###,###,###,##0.00");
    FisNFeDANFeRL1->MostraPreview = false;
    FisNFeDANFCeRelatorio1 = std::make_unique<danfe::TFisNFeDANFCeRelatorio>();
    FisNFeDANFCeRelatorio1->CasasDecimais.SetqCom(2);
    FisNFeDANFCeRelatorio1->CasasDecimais.SetvUnCom(2);
    FisNFeDANFCeRelatorio1->CasasDecimais.MaskqCom = QStringLiteral("###,###,###,##0.00");
    FisNFeDANFCeRelatorio1->CasasDecimais.MaskvUnCom = QStringLiteral("###,###,###,##0.00");
    FisNFeDANFCeRelatorio1->ImprimeNomeFantasia = true;
    FisNFeDANFCeRelatorio1->LarguraBobina = 285;
    FisNFeDANFCeRelatorio1->FormularioContinuo = true;
    FisNFeDANFCeRelatorio1->MostraPreview = false;
    FisNFeDANFCeRelatorio1->Sistema = FisNFeDANFeRL1->Sistema = QStringLiteral("Balcora");
    FisPosPrinter1 = std::make_unique<TFisPosPrinter>();
    FisPosPrinter1->Porta = QStringLiteral("COM9");
    FisPosPrinter1->EspacoEntreLinhas = 30;
    FisPosPrinter1->LarguraModulo = 4;
    FisPosPrinter1->LinhasPular = 5;
    FisNFeDANFeESCPOS1 = std::make_unique<danfe::TFisNFeDANFeESCPOS>();
    // A plain pointer: FisPosPrinter1 keeps ownership and must not be replaced without setting
    // this again.
    FisNFeDANFeESCPOS1->PosPrinter = FisPosPrinter1.get();

    // Closes the form after a delay. It works as a one-shot, since the handler stops it first, and
    // it also puts the discount on the main screen back to "0,00". It starts here, showEvent stops
    // it, and both operations start it again. If it fires while the form is not visible, the
    // discount is still reset but fecha closes nothing.
    timerFecharTela = new QTimer(this);
    timerFecharTela->setObjectName(QStringLiteral("timerFecharTela"));
    timerFecharTela->setInterval(Espera::intervalo(1000));
    connect(timerFecharTela, &QTimer::timeout, this, [this] {
        timerFecharTela->stop();
        m_tela.editDesconto->setText(QStringLiteral("0,00"));
        fecha();
    });
    timerFecharTela->start();

    montaPaginas();
    // On an exception m_configurado stays false, and m_erroConfiguracao is what the status query,
    // the issue and the tool panel show instead of working with half-applied settings.
    try {
        LerConfiguracao();
    } catch (const std::exception& e) {
        m_erroConfiguracao = MensagemDe(e);
    }
    pgRespostas->setCurrentWidget(memoLog);
    // Until the next "Salvar Configurações" the SOAP envelopes are saved.
    FisNFe1->Configuracoes().WebServices().Salvar = true;
}

// The link refers to the engine and to a report, so it goes first, while both still exist. The
// callback is cleared next so that no status change reaches a form being destroyed, and the shared
// status window, which survives the form, is hidden.
TformConfiguracaoNFCe::~TformConfiguracaoNFCe()
{
    m_ligacao.reset();
    if (FisNFe1) FisNFe1->OnStatusChange = nullptr;
    TfrmStatus::instancia().hide();
}

// Left side: one widget for each entry of ChavesECF, placed on the page of its section. Right
// side: the tool pages above the answer pages. Must run once and before LerConfiguracao, because
// Controle finds the widgets created here.
void TformConfiguracaoNFCe::montaPaginas()
{
    auto* raiz = new QHBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* esquerda = new QVBoxLayout(Panel1);
    btnSalvarConfig = new QPushButton(QStringLiteral("Salvar Configurações"), Panel1);
    btnSalvarConfig->setObjectName(QStringLiteral("btnSalvarConfig"));
    esquerda->addWidget(btnSalvarConfig);
    auto* paginas = new QTabWidget(Panel1);
    paginas->setObjectName(QStringLiteral("PageControl1"));
    auto* configuracoes = new QTabWidget;
    configuracoes->setObjectName(QStringLiteral("PageControl4"));
    paginas->addTab(configuracoes, QStringLiteral("Configurações"));
    // Section name to form layout. The loop below uses the result without a null test, so a new
    // section in ChavesECF needs an entry here too; value() returns a null pointer for an unknown
    // name.
    QHash<QString, QFormLayout*> formularios;
    const auto pagina = [&](QTabWidget* dono, const QString& titulo) {
        auto* area = new QScrollArea;
        auto* w = new QWidget;
        auto* f = new QFormLayout(w);
        area->setWidget(w);
        area->setWidgetResizable(true);
        dono->addTab(area, titulo);
        return f;
    };
    for (const char* t : {"Certificado", "Geral", "WebService", "Emitente", "Arquivos"})
        formularios.insert(QString::fromLatin1(t), pagina(configuracoes, QString::fromLatin1(t)));
    // Two sections share the page of another: a key of section "Proxy" gets its row on the
    // "WebService" page, and one of "NFCe" on "Geral". The ini section stays the key's own, since
    // saving uses k.secao.
    formularios.insert(QStringLiteral("Proxy"), formularios.value(QStringLiteral("WebService")));
    formularios.insert(QStringLiteral("NFCe"), formularios.value(QStringLiteral("Geral")));
    formularios.insert(QStringLiteral("DANFE"), pagina(paginas, QStringLiteral("DANFe")));
    formularios.insert(QStringLiteral("Email"), pagina(paginas, QStringLiteral("Email")));
    esquerda->addWidget(paginas);

    // Edit name to the name of its folder button. A path edit missing from this table gets no
    // folder picker.
    static const QHash<QString, QString> pastas = {
        {QStringLiteral("edtPathLogs"), QStringLiteral("sbtnPathSalvar")},   {QStringLiteral("edtPathSchemas"), QStringLiteral("sbtnPathSchemas")},
        {QStringLiteral("edtPathNFe"), QStringLiteral("sbtnPathNFe")},       {QStringLiteral("edtPathCan"), QStringLiteral("sbtnPathCan")},
        {QStringLiteral("edtPathCCe"), QStringLiteral("sbtnPathCCe")},       {QStringLiteral("edtPathInu"), QStringLiteral("sbtnPathInu")},
        {QStringLiteral("edtPathDPEC"), QStringLiteral("sbtnPathDPEC")},     {QStringLiteral("edtPathEvento"), QStringLiteral("sbtnPathEvento")}};
    for (const ChaveECF& k : ChavesECF()) {
        QWidget* w = nullptr;
        // Tested by name before the type because this list stores the state's letters, not a
        // position. valorDe and mostraValor make the same test first; the three must agree.
        if (k.controle == QLatin1String("cbUF")) {
            auto* c = new QComboBox;
            c->addItems(SiglasUF());
            w = c;
        } else {
            switch (k.tipo) {
            case TipoChave::Texto:
            case TipoChave::Segredo: {
                auto* e = new QLineEdit;
                if (k.tipo == TipoChave::Segredo) e->setEchoMode(QLineEdit::Password);
                w = e;
                break;
            }
            case TipoChave::Booleano:
                w = new QCheckBox(k.rotulo);
                break;
            case TipoChave::Indice: {
                auto* c = new QComboBox;
                c->addItems(k.opcoes);
                w = c;
                break;
            }
            case TipoChave::Inteiro: {
                auto* s = new QSpinBox;
                // The range has to be set before values are loaded: a QSpinBox clamps whatever
                // setValue receives to it.
                s->setRange(k.minimo, k.maximo);
                s->setSingleStep(10);
                w = s;
                break;
            }
            case TipoChave::Memo:
                w = new QPlainTextEdit;
                break;
            }
        }
        // The control name is the handle the rest of the class uses: Controle is asked for it by
        // valorDe, mostraValor and the handlers below.
        w->setObjectName(k.controle);
        m_controles.insert(k.controle, w);
        QFormLayout* f = formularios.value(k.secao);
        // Folder and file pickers beside their edits.
        QWidget* campo = w;
        // Wraps the edit and its buttons in one container and makes that the row's field.
        // m_controles still points to the edit itself, so loading and saving are not affected by
        // the wrapper. The stretch of 1 gives the spare width to the edit.
        const auto comBotoes = [&](std::initializer_list<QPushButton*> botoes) {
            auto* c = new QWidget;
            auto* h = new QHBoxLayout(c);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(w, 1);
            for (QPushButton* b : botoes) h->addWidget(b);
            campo = c;
        };
        // Null for widgets that are not line edits. The branches below use it unchecked, so the
        // keys named in them must stay of type Texto or Segredo.
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (const QString nomeBotao = pastas.value(k.controle); !nomeBotao.isEmpty()) {
            QPushButton* b = botaoPequeno(nomeBotao, QStringLiteral("..."), QStringLiteral("Selecionar a pasta"));
            // PathClick throws when a folder cannot be created, so it runs inside ExecutaAcao
            // rather than letting the exception leave the slot.
            connect(b, &QPushButton::clicked, this, [this, edit] { ExecutaAcao([&] { PathClick(edit); }); });
            comBotoes({b});
        } else if (k.controle == QLatin1String("edtCaminho")) {
            sbtnCaminho = botaoPequeno(QStringLiteral("sbtnCaminho"), QStringLiteral("..."), QStringLiteral("Selecionar o arquivo do certificado"));
            connect(sbtnCaminho, &QPushButton::clicked, this, [this, edit] {
                escolheArquivo(edit, QStringLiteral("Selecione o Certificado"),
                               QStringLiteral("Arquivos PFX (*.pfx);;Todos os Arquivos (*)"));
            });
            comBotoes({sbtnCaminho});
        } else if (k.controle == QLatin1String("edtLogoMarca")) {
            sbtnLogoMarca = botaoPequeno(QStringLiteral("sbtnLogoMarca"), QStringLiteral("..."), QStringLiteral("Selecionar o logo"));
            connect(sbtnLogoMarca, &QPushButton::clicked, this, [this, edit] {
                escolheArquivo(edit, QStringLiteral("Selecione o Logo"), QStringLiteral("Arquivos BMP (*.bmp);;Todos os Arquivos (*)"));
            });
            comBotoes({sbtnLogoMarca});
        } else if (k.controle == QLatin1String("edtNumSerie")) {
            sbtnGetCert = botaoPequeno(QStringLiteral("sbtnGetCert"), QStringLiteral("..."), QStringLiteral("Escolher o certificado"));
            SpeedButton1 = botaoPequeno(QStringLiteral("SpeedButton1"), QStringLiteral("Listar"),
                                        QStringLiteral("Listar os certificados do repositório"));
            // The store has no chooser of its own here: both buttons show the store's list.
            connect(sbtnGetCert, &QPushButton::clicked, this, [this] { escolheCertificadoDoRepositorio(); });
            connect(SpeedButton1, &QPushButton::clicked, this, [this] { escolheCertificadoDoRepositorio(); });
            comBotoes({sbtnGetCert, SpeedButton1});
        }
        // A check box already carries its label; giving the row one as well would show the text
        // twice.
        if (k.tipo == TipoChave::Booleano)
            f->addRow(campo);
        else
            f->addRow(k.rotulo, campo);
    }
    // Called after the loop so that the tools land below the settings of the same page.
    montaFerramentasCertificado(formularios.value(QStringLiteral("Certificado")));
    // Choosing a security back-end applies it to the engine at once.
    const auto aplicaLista = [this](const char* controle, std::function<void(int)> aplica) {
        auto* c = qobject_cast<QComboBox*>(Controle(QLatin1String(controle)));
        // Index -1 means the list lost its selection and is not passed on. Loading the file does
        // not come through here, because mostraValor blocks the signals; AplicaConfiguracao covers
        // that case.
        connect(c, &QComboBox::currentIndexChanged, this, [aplica](int i) {
            if (i >= 0) aplica(i);
        });
    };
    // Positions are cast straight to the enums in these five lines, so the options of each key
    // must be listed in the order of the enum's values.
    aplicaLista("cbSSLLib", [this](int i) { FisNFe1->Configuracoes().Geral().SetSSLLib(TSSLLib(i)); });
    aplicaLista("cbCryptLib", [this](int i) { FisNFe1->Configuracoes().Geral().SetSSLCryptLib(TSSLCryptLib(i)); });
    aplicaLista("cbHttpLib", [this](int i) { FisNFe1->Configuracoes().Geral().SetSSLHttpLib(TSSLHttpLib(i)); });
    aplicaLista("cbXmlSignLib", [this](int i) { FisNFe1->Configuracoes().Geral().SetSSLXmlSignLib(TSSLXmlSignLib(i)); });
    aplicaLista("cbSSLType", [this](int i) { FisNFe1->Configuracoes().WebServices().SetSSLType(TSSLType(i)); });
    // A schema folder that is the default of a version follows the version chosen; one the
    // administrator picked stays.
    auto* versao = qobject_cast<QComboBox*>(Controle(QStringLiteral("cbVersaoDF")));
    // Uses activated, which only the operator's choice emits, so setting the version from code
    // does not touch the folder.
    connect(versao, &QComboBox::activated, this, [this, versao](int i) {
        auto* pasta = qobject_cast<QLineEdit*>(Controle(QStringLiteral("edtPathSchemas")));
        // Both sides are cleaned before comparing, so separators and a trailing slash make no
        // difference. If the field holds the default folder of version 0 and entry 1 is chosen,
        // the loop matches at v = 0 and writes the default of version 1. An empty field matches at
        // once; a path equal to none of the defaults runs through the loop unchanged.
        const QString atual = QDir::cleanPath(QDir::fromNativeSeparators(pasta->text().trimmed()));
        for (int v = 0; v < versao->count(); ++v)
            if (atual.isEmpty() || atual == QDir::cleanPath(PastaSchemasPadrao(v))) {
                pasta->setText(QDir::toNativeSeparators(PastaSchemasPadrao(i)));
                return;
            }
    });
    raiz->addWidget(Panel1);

    auto* direita = new QVBoxLayout;
    auto* ferramentas = new QTabWidget(this);
    ferramentas->setObjectName(QStringLiteral("PageControl2"));
    auto* pgNFe = new QWidget;
    auto* lNFe = new QVBoxLayout(pgNFe);
    btnStatusServ = new QPushButton(QStringLiteral(" Status de Serviço"), pgNFe);
    btnStatusServ->setObjectName(QStringLiteral("btnStatusServ"));
    montaFerramentasNFe(lNFe);
    ferramentas->addTab(pgNFe, QStringLiteral("NF-e"));
    auto* pgNFCe = new QWidget;
    auto* lNFCe = new QVBoxLayout(pgNFCe);
    btnCriarEnviarNFCe = new QPushButton(QStringLiteral("Imprimir NFCe"), pgNFCe);
    btnCriarEnviarNFCe->setObjectName(QStringLiteral("btnCriarEnviarNFCe"));
    lNFCe->addWidget(btnCriarEnviarNFCe);
    lNFCe->addStretch();
    ferramentas->addTab(pgNFCe, QStringLiteral("NFC-e"));
    direita->addWidget(ferramentas);

    pgRespostas = new QTabWidget(this);
    pgRespostas->setObjectName(QStringLiteral("pgRespostas"));
    MemoResp = memo(this, "MemoResp");
    WBResposta = memo(this, "WBResposta");
    memoLog = memo(this, "memoLog");
    trvwNFe = new QTreeWidget(this);
    trvwNFe->setObjectName(QStringLiteral("trvwNFe"));
    trvwNFe->setHeaderHidden(true);
    TreeViewRetornoConsulta = new QTreeWidget(this);
    TreeViewRetornoConsulta->setObjectName(QStringLiteral("TreeViewRetornoConsulta"));
    TreeViewRetornoConsulta->setHeaderHidden(true);
    memoRespWS = memo(this, "memoRespWS");
    memoDados = memo(this, "memoDados");
    memoDados->setReadOnly(false);   // the X.509 text read by "Leitura de X509" is pasted here
    pgRespostas->addTab(MemoResp, QStringLiteral("Respostas"));
    pgRespostas->addTab(WBResposta, QStringLiteral("XML Resposta"));
    pgRespostas->addTab(memoLog, QStringLiteral("Log"));
    pgRespostas->addTab(trvwNFe, QStringLiteral("NFe"));
    pgRespostas->addTab(memoRespWS, QStringLiteral("Retorno Completo WS"));
    pgRespostas->addTab(memoDados, QStringLiteral("Dados"));
    pgRespostas->addTab(TreeViewRetornoConsulta, QStringLiteral("RetornoConsulta NFe 2.01"));
    direita->addWidget(pgRespostas);
    raiz->addLayout(direita, 1);

    // Saving runs inside ExecutaAcao because reading or writing the settings may throw. The two
    // operations are connected directly: they have their own try blocks around the query and the
    // composition, to decide what happens to the form and the sale.
    connect(btnSalvarConfig, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvarConfigClick(); }); });
    connect(btnStatusServ, &QPushButton::clicked, this, [this] { btnStatusServClick(); });
    connect(btnCriarEnviarNFCe, &QPushButton::clicked, this, [this] { btnCriarEnviarNFCeClick(); });
}

// Gives the widget's value as the text stored in the ini file. The static_casts are unchecked and
// rely on montaPaginas having made exactly this widget type for the key's type; a new TipoChave
// has to be added there, here and in mostraValor.
QString TformConfiguracaoNFCe::valorDe(const ChaveECF& k) const
{
    QWidget* w = Controle(k.controle);
    if (k.controle == QLatin1String("cbUF")) return static_cast<QComboBox*>(w)->currentText();
    switch (k.tipo) {
    case TipoChave::Texto:
    case TipoChave::Segredo: return static_cast<QLineEdit*>(w)->text();
    case TipoChave::Booleano: return static_cast<QCheckBox*>(w)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // A list without a selection has index -1 and is saved as "0", the first option.
    case TipoChave::Indice: return QString::number(qMax(0, static_cast<QComboBox*>(w)->currentIndex()));
    case TipoChave::Inteiro: return QString::number(static_cast<QSpinBox*>(w)->value());
    case TipoChave::Memo: return static_cast<QPlainTextEdit*>(w)->toPlainText();
    }
    return {};
}

// Inverse of valorDe: puts the stored text into the widget.
void TformConfiguracaoNFCe::mostraValor(const ChaveECF& k, const QString& valor)
{
    QWidget* w = Controle(k.controle);
    // Without the blocker, filling the back-end lists would fire the aplicaLista handlers and
    // change the engine one option at a time during loading.
    const QSignalBlocker bloqueio(w);
    // The text is trimmed and upper-cased for the search, so " mg " selects MG.
    if (k.controle == QLatin1String("cbUF")) {
        // A value that is not a state leaves the list without a selection.
        static_cast<QComboBox*>(w)->setCurrentIndex(SiglasUF().indexOf(valor.trimmed().toUpper()));
        return;
    }
    switch (k.tipo) {
    case TipoChave::Texto:
    case TipoChave::Segredo: static_cast<QLineEdit*>(w)->setText(valor); break;
    // Exactly "1" ticks the box; an empty value, "0" or "true" leaves it clear.
    case TipoChave::Booleano: static_cast<QCheckBox*>(w)->setChecked(valor == QLatin1String("1")); break;
    // Text that is not a number becomes 0, so a missing key selects the first option.
    case TipoChave::Indice: static_cast<QComboBox*>(w)->setCurrentIndex(valor.toInt()); break;
    // Non-numeric text becomes 0 and is then clamped: with a minimum of 10, an empty value shows
    // 10.
    case TipoChave::Inteiro: static_cast<QSpinBox*>(w)->setValue(valor.toInt()); break;
    case TipoChave::Memo: static_cast<QPlainTextEdit*>(w)->setPlainText(valor); break;
    }
}

// Takes the values from the widgets, not from the engine, so whatever is on screen is written,
// including edits the operator has not confirmed. The engine sees nothing of it until
// LerConfiguracao runs.
void TformConfiguracaoNFCe::GravarConfiguracao()
{
    ValoresECF v;
    for (const ChaveECF& k : ChavesECF()) v.insert(Chave(k.secao, k.chave), valorDe(k));
    GravaConfiguracaoECF(ArquivoECFIni(), v);
}

// Brings the file, the widgets and the engine into line. The flag drops first and rises on the
// last line, so an exception anywhere between leaves the form marked as not configured and the
// operations refuse to run.
void TformConfiguracaoNFCe::LerConfiguracao()
{
    m_configurado = false;
    ValoresECF v = LeConfiguracaoECF(ArquivoECFIni());
    for (const ChaveECF& k : ChavesECF()) mostraValor(k, v.value(Chave(k.secao, k.chave)));
    AplicaConfiguracao(*FisNFe1, v);
    // These three fields are shown a second time, after AplicaConfiguracao has worked with v, so
    // the screen has the values v holds once the engine is configured.
    for (const char* c : {"Aguardar", "Intervalo", "Tentativas"}) {
        for (const ChaveECF& k : ChavesECF())
            if (k.secao == QLatin1String("WebService") && k.chave == QLatin1String(c)) mostraValor(k, v.value(Chave(k.secao, k.chave)));
    }
    ligaDanfe(Posicao(v, QStringLiteral("Geral"), QStringLiteral("ModeloDF")));
    // The cast gives both arms of the conditional the same base type. The orientation and the logo
    // below go to the report picked here, by the same rule ligaDanfe uses: 0 for the DANFE, other
    // values for the DANFC-e.
    danfe::TFisDFeDANFeReport* d = Posicao(v, QStringLiteral("Geral"), QStringLiteral("ModeloDF")) == 0
                                       ? static_cast<danfe::TFisDFeDANFeReport*>(FisNFeDANFeRL1.get())
                                       : FisNFeDANFCeRelatorio1.get();
    // Tipo 0 prints in portrait, other values in landscape.
    d->SetTipoDANFE(Posicao(v, QStringLiteral("DANFE"), QStringLiteral("Tipo")) == 0 ? TTipoImpressao::tiRetrato
                                                                                      : TTipoImpressao::tiPaisagem);
    d->Logo = v.value(Chave(QStringLiteral("DANFE"), QStringLiteral("LogoMarca")));
    m_configurado = true;
}

// The DANFE component by the model: 0 the DANFE report, any other the DANFC-e report.
void TformConfiguracaoNFCe::ligaDanfe(int modelo)
{
    // Dropped explicitly before the new link is made. With a plain assignment the new object would
    // be constructed first and the old one's destructor would run after it, on the same engine.
    m_ligacao.reset();
    if (modelo == 0)
        m_ligacao = std::make_unique<danfe::MotorFisNFe>(*FisNFe1, *FisNFeDANFeRL1);
    else
        m_ligacao = std::make_unique<danfe::MotorFisNFe>(*FisNFe1, *FisNFeDANFCeRelatorio1);
}

// Writes the file and reads it back, which is what puts the new values into the engine. With m_tag
// 2 nobody is working at the form, so no message is shown to wait for a click.
void TformConfiguracaoNFCe::btnSalvarConfigClick()
{
    GravarConfiguracao();
    LerConfiguracao();
    if (m_tag != 2) Dialogos::MostraAviso(QStringLiteral("Configurações gravadas"), QStringLiteral("Configuração emissão de NFC-e"));
}

// Called by the engine on each status change, also in the middle of a request. State 0 hides the
// window, a state with a text shows it centred on the primary screen, and one without a text
// leaves it as it was.
void TformConfiguracaoNFCe::statusMotor()
{
    TfrmStatus& s = TfrmStatus::instancia();
    const int estado = FisNFe1->Status();
    if (estado == 0) {
        s.hide();
    } else if (const QString texto = textoDoEstado(estado); !texto.isEmpty()) {
        s.lblStatus->setText(texto);
        if (QScreen* tela = QApplication::primaryScreen()) s.move(tela->geometry().center() - s.rect().center());
        s.show();
        s.raise();
    }
    // The engine's call keeps the event loop waiting, so the window would not be painted without
    // this. User input is held back so that a click cannot start a second operation inside the
    // running one; timers still fire.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Starts the work m_tag asks for. A window can be shown more than once, and m_mostrada keeps a
// later show from issuing or querying again.
void TformConfiguracaoNFCe::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_mostrada) return;
    m_mostrada = true;
    // The timer has been running since the constructor and would close the form under the operator
    // or during the operation.
    timerFecharTela->stop();
    if (m_tag == 1) {
        resize(900, 699);
        if (QScreen* tela = QApplication::primaryScreen()) move(tela->geometry().center() - rect().center());
        if (!m_erroConfiguracao.isEmpty()) Dialogos::MostraErro(m_erroConfiguracao);
        else preparaFerramentasNFe();
        return;
    }
    // In the unattended modes the form is shown with no size. It still has to be visible, as fecha
    // only closes a visible dialog.
    Panel1->hide();
    setFixedSize(0, 0);
    // Deferred to the next turn of the event loop, so the show finishes before an operation that
    // blocks and may close the dialog. Tag 0 closes right after the issue; the status query closes
    // through the timer or, when it fails with tag 2, directly.
    QTimer::singleShot(0, this, [this] {
        if (m_tag == 0) {
            btnCriarEnviarNFCeClick();
            fecha();
        } else {
            btnStatusServClick();
        }
    });
}

// Stops the timer so that its handler does not reset the discount on the main screen after the
// operator has closed the form.
void TformConfiguracaoNFCe::closeEvent(QCloseEvent* e)
{
    timerFecharTela->stop();
    QDialog::closeEvent(e);
}

// May be called repeatedly: with tag 0 the issue closes the form and showEvent calls this again.
// The visibility test keeps done from running a second time.
void TformConfiguracaoNFCe::fecha()
{
    timerFecharTela->stop();
    if (isVisible()) done(QDialog::Accepted);
}

// Asks the service for its status and sets the form of issue to match: in operation selects
// position 0, otherwise offline. The choice is then saved and shown on the main screen. A query
// that throws changes nothing, because no conclusion can be drawn from it.
void TformConfiguracaoNFCe::btnStatusServClick()
{
    if (!m_configurado) {
        Dialogos::MostraErro(m_erroConfiguracao);
        if (m_tag == 2) fecha();
        return;
    }
    // Declared outside the try because the answer is used after it.
    ResultadoStatus r;
    try {
        r = ConsultaStatusServico(*FisNFe1);
    } catch (const std::exception& e) {
        // No answer: the operator is told and the form of issue stays as it was.
        Dialogos::MostraErro(QStringLiteral("Não foi possível consultar o status do serviço da NFC-e: ") + MensagemDe(e));
        if (m_tag == 2) fecha();
        return;
    }
    MemoResp->setPlainText(r.resposta);
    memoRespWS->setPlainText(r.respostaCompleta);
    WBResposta->setPlainText(r.resposta);
    pgRespostas->setCurrentWidget(WBResposta);
    for (const QString& l : r.dados) memoDados->appendPlainText(l);
    auto* forma = qobject_cast<QComboBox*>(Controle(QStringLiteral("cbFormaEmissao")));
    forma->setCurrentIndex(r.emOperacao ? 0 : int(TTipoEmissao::teOffLine));
    Espera::dorme(2000);
    // This saves all the fields on screen, not just the form of issue, and reloads the engine from
    // the file.
    ExecutaAcao([this] { btnSalvarConfigClick(); });
    if (r.emOperacao) {
        m_tela.lblStatus->setText(QStringLiteral("Serviço em Operação"));
    } else {
        Dialogos::MostraAviso(MensagemServicoOffLine());
        m_tela.lblStatus->setText(QStringLiteral("Serviço em Off-Line"));
    }
    // Also runs when the query came from the tool panel, so the panel closes shortly after a
    // successful query.
    timerFecharTela->start();
}

// Issues the NFC-e of the sale on the main screen: checks, composes the note, sends it, shows the
// answer, prints and updates the stock. Failures up to the composition leave through pendente;
// after the sending, the outcome is read from the result r. m_desfecho tells the caller whether
// the note was issued and, if not, why.
void TformConfiguracaoNFCe::btnCriarEnviarNFCeClick()
{
    // Started before the checks so that the early returns below still lead to the form closing;
    // the full path ends in fecha, which stops it.
    timerFecharTela->start();
    const int idMovimento = m_tela.IdMovimento();
    if (idMovimento == 0) {
        Dialogos::MostraAviso(QStringLiteral("Nenhuma venda na tela para emitir a NFC-e."));
        return;
    }
    m_desfecho = {};
    // Whatever stops the NFC-e before it is sent leaves the sale pending for the main program. The
    // payment closing tells the reason itself (the sale stays on the screen); from the tool panel
    // it is told here.
    const auto pendente = [&](const QString& mensagem, bool erro) {
        ExecutaAcao([&] { MarcaNFCePendente(idMovimento); });
        m_desfecho.motivo = nfe::ErroSchemaLegivel(mensagem);
        if (!m_fechamento) erro ? Dialogos::MostraErro(m_desfecho.motivo) : Dialogos::MostraAviso(m_desfecho.motivo);
    };
    if (!m_configurado) {
        pendente(m_erroConfiguracao, true);
        return;
    }
    // Has to come before the fields of cdsENS_MOVIMENTO are read: the number here and, without a
    // payment closing, the value further down.
    dmECF2->AbreMovimento(idMovimento);
    VendaNFCe venda;
    venda.idMovimento = idMovimento;
    venda.idCliFor = m_tela.lblID_CLIFOR->text().toInt();
    venda.nomeCliente = m_tela.lblNomeCliente->text();
    venda.numero = dmECF2->cdsENS_MOVIMENTO->FieldByName(QStringLiteral("NUMERO")).AsString().trimmed();

    // The list must hold this sale's note alone, since printing takes NotasFiscais[0].
    FisNFe1->NotasFiscais.Clear();
    ligaDanfe(1);   // the tool panel's NF-e operations may have linked the DANFE report
    bool offline = false;
    // Model and versions are set for each issue, because the settings or the panel's tools may
    // have left the engine on another model.
    auto& g = FisNFe1->Configuracoes().Geral();
    g.SetModeloDF(TModeloDF::moNFCe);
    g.VersaoDF = TVersaoDF::ve400;
    g.VersaoQRCode = TVersaoQrCode::veqr200;
    try {
        PagamentoNFCe pag;
        // The payment closing supplies the split between means of payment. Without it the whole
        // value counts as cash: a VALORNOTA of 50.00 gives dinheiro 50.00.
        if (m_fechamento) {
            pag = m_fechamento->Pagamento();
        } else {
            pag.dinheiro = dmECF2->cdsENS_MOVIMENTO->FieldByName(QStringLiteral("VALORNOTA")).AsCurrency();
        }
        const QString arquivo = ArquivoECFIni();
        // Reads a position from the file and refuses a missing or non-numeric one. mostraValor
        // would turn the same text into 0 and show the first option, which is harmless on screen
        // but would here choose an environment or form of issue nobody configured. The exception
        // ends in the general handler below, so the sale stays pending with this text.
        const auto posicao = [&arquivo](const char* secao, const char* chave) {
            const QString t = LeIni(arquivo, QLatin1String(secao), QLatin1String(chave), QString()).trimmed();
            bool ok = false;
            const int n = t.toInt(&ok);
            if (!ok)
                throw std::runtime_error(QStringLiteral("A configuração de emissão de NFC-e (%1, [%2] %3) não está informada: "
                                                        "configure-a em \"F10 - ADM\".")
                                             .arg(arquivo, QLatin1String(secao), QLatin1String(chave))
                                             .toStdString());
            return n;
        };
        // The saved form of issue and the one on screen are both handed to GerarNFCe; they differ
        // when the list was changed without saving.
        const int formaEmissao = posicao("Geral", "FormaEmissao");
        const int ambiente = posicao("WebService", "Ambiente");
        const int formaTela = qobject_cast<QComboBox*>(Controle(QStringLiteral("cbFormaEmissao")))->currentIndex();
        // Remembered for the outcome: with it, a note that has a key of 44 characters counts as
        // issued although r.autorizada is false. Online, the same key without authorisation does
        // not.
        offline = formaEmissao == int(TTipoEmissao::teOffLine);
        CartaoNFCe cartao;
        cartao.cnpjCredenciadora = LeIni(arquivo, QStringLiteral("NFCe"), QStringLiteral("CNPJCredenciadora"), QString());
        cartao.autorizacao = LeIni(arquivo, QStringLiteral("NFCe"), QStringLiteral("AutorizacaoCartao"), QStringLiteral("067522"));
        GerarNFCe(*FisNFe1, venda, pag, formaEmissao, ambiente, formaTela, cartao);
        // Reached only when the composition succeeded; if GerarNFCe throws, the closing form keeps
        // its payment for another attempt.
        if (m_fechamento) m_fechamento->Zera(pag);
    } catch (const ComposicaoInterrompida& c) {
        // The half-composed note is removed before the sale is marked. This interruption is told
        // as a warning, while the general handler below reports an error.
        FisNFe1->NotasFiscais.Clear();
        pendente(c.mensagem(), false);
        return;
    } catch (const std::exception& e) {
        FisNFe1->NotasFiscais.Clear();
        pendente(MensagemDe(e), true);
        return;
    }

    // The engine sender gets a function instead of the value read above, so the form of issue
    // comes from the file at the moment it is asked for.
    const ResultadoEnvio r = EnviaNFCe(*FisNFe1, idMovimento, [] {
        return LeIni(ArquivoECFIni(), QStringLiteral("Geral"), QStringLiteral("FormaEmissao"), QString());
    });
    // Authorised, or signed in the offline form of issue (sent later by the main program): issued.
    m_desfecho.emitida = r.autorizada || (offline && r.chave.size() == 44);
    if (r.falhou) {
        m_desfecho.motivo = QStringLiteral("Verifique a emissao de NFC-e pelo retaguarda, detalhes do erro:") + nfe::ErroSchemaLegivel(r.erro);
        // With a payment closing the reason normally travels in m_desfecho and is told there. It
        // is shown here when there is no closing, or when the sale counts as issued all the same,
        // for example signed offline with a failure afterwards.
        if (!m_fechamento || m_desfecho.emitida) Dialogos::MostraErro(m_desfecho.motivo);
    }
    MemoResp->setPlainText(r.resposta);
    memoRespWS->setPlainText(r.respostaCompleta);
    WBResposta->setPlainText(r.resposta);
    // Filled while the list still holds the note; it is cleared at the end.
    MontaArvoreNFe(*trvwNFe, FisNFe1->NotasFiscais);
    for (const QString& l : r.dados) memoDados->appendPlainText(l);
    if (r.autorizada) {
        // Printing has its own handler because the note is already authorised: a printer failure
        // is reported but must not change the outcome or skip the stock step that follows.
        try {
            // With no DANFE component linked there is nothing to print with.
            if (FisNFe1->DANFE()) FisNFe1->NotasFiscais[0].ImprimeDanfe();
        } catch (const std::exception& e) {
            Dialogos::MostraErro(QStringLiteral("A NFC-e foi autorizada, mas o DANFC-e não foi impresso: ") + MensagemDe(e));
        }
        TformEstoqueReprocessaSaldo estoque(idMovimento, this);
        Dialogos::Modal(estoque);
    } else if (!r.falhou) {
        // A rejection must reach the operator, not only the hidden "Dados" page.
        m_desfecho.motivo = QStringLiteral("NFC-e não autorizada: %1 - %2").arg(r.cStat).arg(r.xMotivo);
        if (!m_fechamento || m_desfecho.emitida)
            Dialogos::MostraAviso(m_desfecho.motivo + QStringLiteral("\nA venda ficou pendente: verifique a emissão pelo retaguarda."));
    }
    // Comes after the tree and the printing, which both read the list.
    FisNFe1->NotasFiscais.Clear();
    dmECF2->cdsVW_CLIFOR->Close();
    fecha();
}

// ---- "Certificado" page: certificate tools and pickers ----

void TformConfiguracaoNFCe::montaFerramentasCertificado(QFormLayout* pagina)
{
    auto* grupo = new QGroupBox(QStringLiteral("Certificado"));
    grupo->setObjectName(QStringLiteral("gbCertificado"));
    auto* g = new QGridLayout(grupo);
    // Auto-default is off for the same reason as in botaoPequeno: Enter in edtHash must not press
    // one of these buttons.
    const auto botao = [grupo](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, grupo);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        return b;
    };
    btnDataValidade = botao("btnDataValidade", QStringLiteral("Data de Validade"));
    btnNumSerie = botao("btnNumSerie", QStringLiteral("Num.Série"));
    btnSubName = botao("btnSubName", QStringLiteral("Subject Name"));
    btnCNPJ = botao("btnCNPJ", QStringLiteral("CNPJ"));
    btnIssuerName = botao("btnIssuerName", QStringLiteral("Issuer Name"));
    btnSha256 = botao("btnSha256", QStringLiteral("SHA256+RSA"));
    btnHTTPS = botao("btnHTTPS", QStringLiteral("HTTPS sem Certificado"));
    btnX509 = botao("btnX509", QStringLiteral("Leitura de X509"));
    edtHash = new QLineEdit(grupo);
    edtHash->setObjectName(QStringLiteral("edtHash"));
    edtHash->setPlaceholderText(QStringLiteral("Texto para o hash"));
    cbAssinar = new QCheckBox(QStringLiteral("Assinar"), grupo);
    cbAssinar->setObjectName(QStringLiteral("cbAssinar"));
    cbAssinar->setChecked(true);
    g->addWidget(btnDataValidade, 0, 0);
    g->addWidget(btnNumSerie, 0, 1);
    g->addWidget(btnSubName, 0, 2);
    g->addWidget(btnCNPJ, 1, 0);
    g->addWidget(btnIssuerName, 1, 1);
    g->addWidget(btnX509, 1, 2);
    g->addWidget(edtHash, 2, 0, 1, 2);
    g->addWidget(cbAssinar, 2, 2, Qt::AlignLeft);
    g->addWidget(btnSha256, 3, 0);
    g->addWidget(btnHTTPS, 3, 1, 1, 2);
    pagina->addRow(grupo);

    // Asks the engine for its security layer at each click instead of keeping a reference from the
    // time the page was built.
    const auto ssl = [this]() -> TDFeSSL& { return *FisNFe1->SSL(); };
    // The text is passed as a function, not as a value, so that the certificate is read inside the
    // ExecutaAcao of mostraDoCertificado. Evaluated here, an error from a missing certificate
    // would escape from the slot.
    connect(btnDataValidade, &QPushButton::clicked, this, [this, ssl] {
        mostraDoCertificado([ssl] { return ssl().CertDataVenc().toString(QStringLiteral("dd/MM/yyyy")); });
    });
    connect(btnNumSerie, &QPushButton::clicked, this, [this, ssl] { mostraDoCertificado([ssl] { return ssl().CertNumeroSerie(); }); });
    connect(btnSubName, &QPushButton::clicked, this, [this, ssl] {
        mostraDoCertificado([ssl] { return ssl().CertSubjectName() + QStringLiteral("\n\nRazão Social: ") + ssl().CertRazaoSocial(); });
    });
    connect(btnCNPJ, &QPushButton::clicked, this, [this, ssl] { mostraDoCertificado([ssl] { return ssl().CertCNPJ(); }); });
    connect(btnIssuerName, &QPushButton::clicked, this, [this, ssl] {
        mostraDoCertificado([ssl] { return ssl().Cert().emissor() + QStringLiteral("\n\nCertificadora: ") + ssl().CertIssuerName(); });
    });
    connect(btnSha256, &QPushButton::clicked, this, [this, ssl] {
        // Hashes the text of edtHash, signing it too when "Assinar" is ticked, so that case needs
        // the certificate's key.
        ExecutaAcao([&] { respostas({ssl().CalcHashSHA256(edtHash->text(), cbAssinar->isChecked())}); });
    });
    connect(btnHTTPS, &QPushButton::clicked, this, [this] { httpsSemCertificado(); });
    connect(btnX509, &QPushButton::clicked, this, [this] { leituraX509(); });
}

// A value of the loaded certificate in a message; with no certificate, the security layer's error.
void TformConfiguracaoNFCe::mostraDoCertificado(const std::function<QString()>& texto)
{
    ExecutaAcao([&] { Dialogos::Mensagem(texto(), QStringLiteral("Certificado")); });
}

// Appends, so earlier answers stay above the new ones, unlike the two operations, which replace
// the text of this page.
void TformConfiguracaoNFCe::respostas(const QStringList& linhas)
{
    for (const QString& l : linhas) MemoResp->appendPlainText(l);
    pgRespostas->setCurrentWidget(MemoResp);
}

// Only fills in the edit. The engine goes on with its current certificate until the settings are
// saved and read back.
void TformConfiguracaoNFCe::escolheCertificadoDoRepositorio()
{
    ExecutaAcao([this] {
        TfrSelecionarCertificado lista(FisNFe1->SSL()->ListaCertificados(), this);
        // Cancelling, or accepting without a serial number, keeps the one already in the field.
        if (Dialogos::Modal(lista) != QDialog::Accepted || lista.NumeroSerie().isEmpty()) return;
        static_cast<QLineEdit*>(Controle(QStringLiteral("edtNumSerie")))->setText(lista.NumeroSerie());
    });
}

// The client certificate is switched off for this one request and restored whatever happens.
void TformConfiguracaoNFCe::httpsSemCertificado()
{
    ExecutaAcao([this] {
        static const QString envelope = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:cli=\"http://cliente.bean.master.sigep.bsb.correios.com.br/\">"
            "<soapenv:Header/><soapenv:Body><cli:consultaCEP><cep>01310100</cep></cli:consultaCEP></soapenv:Body>"
            "</soapenv:Envelope>");
        TDFeSSL& ssl = *FisNFe1->SSL();
        // The old flag is copied when restaura is built, so this must stay above the line that
        // switches the flag off. The destructor puts it back on a normal end and also when Enviar
        // throws; otherwise later requests would go out without the client certificate.
        struct Restaura {
            TDFeSSL& ssl;
            bool antes;
            ~Restaura() { ssl.UseCertificateHTTP = antes; }
        } restaura{ssl, ssl.UseCertificateHTTP};
        ssl.UseCertificateHTTP = false;
        const QString resposta = ssl.Enviar(envelope, UrlTesteHttps, QString(), QStringLiteral("text/xml; charset=utf-8"));
        respostas({resposta});
    });
}

// Reads the certificate from the text in memoDados into a local object, so the one loaded in the
// engine is not replaced. The status query and the issue append their own lines to the same page,
// and those are part of the text read here.
void TformConfiguracaoNFCe::leituraX509()
{
    ExecutaAcao([this] {
        Certificado c;
        c.carregaX509(memoDados->toPlainText());
        respostas({c.nomeEmissor(), c.razaoSocial(), c.cnpj(), c.nomeSujeito(), c.numeroSerie()});
    });
}

namespace {

// The pickers are Qt's own dialog, shown through the dialog provider (scripted in tests).
QStringList escolhe(QWidget* pai, const QString& titulo, const QString& inicio, QFileDialog::FileMode modo, const QString& filtros)
{
    QFileDialog d(pai, titulo, inicio);
    d.setObjectName(QStringLiteral("dlgEscolha"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(modo);
    if (modo == QFileDialog::Directory)
        d.setOption(QFileDialog::ShowDirsOnly);
    else
        d.setNameFilters(filtros.split(QStringLiteral(";;")));
    // A cancelled dialog gives an empty list, which the callers take as "change nothing".
    if (Dialogos::Modal(d) != QDialog::Accepted) return {};
    return d.selectedFiles();
}

} // namespace

// Lets the operator choose a folder, starting at the one in the edit, or at the program's folder
// when the edit is empty. A folder that does not exist is offered for creation first; refusing
// ends the action with the edit unchanged. Once created it stays on disk, even if the picker is
// then cancelled.
void TformConfiguracaoNFCe::PathClick(QLineEdit* edit)
{
    QString inicio = edit->text().trimmed();
    if (inicio.isEmpty()) {
        inicio = Caminhos::pastaPrograma();
    } else if (!QDir(inicio).exists()) {
        if (!Dialogos::Confirma(QStringLiteral("A pasta \"%1\" não existe. Deseja criá-la?").arg(inicio))) return;
        if (!QDir().mkpath(inicio)) throw std::runtime_error(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(inicio).toStdString());
    }
    const QStringList escolhida = escolhe(this, QStringLiteral("Selecione a pasta"), inicio, QFileDialog::Directory, QString());
    // Qt returns forward slashes; the edit shows the platform's separators. The schema handler in
    // montaPaginas converts them back before comparing.
    if (!escolhida.isEmpty()) edit->setText(QDir::toNativeSeparators(escolhida.first()));
}

// Starts in the program's folder whatever the edit holds, and stores the path as the dialog
// returns it.
void TformConfiguracaoNFCe::escolheArquivo(QLineEdit* edit, const QString& titulo, const QString& filtros)
{
    const QStringList escolhido = escolhe(this, titulo, Caminhos::pastaPrograma(), QFileDialog::ExistingFile, filtros);
    if (!escolhido.isEmpty()) edit->setText(escolhido.first());
}

// Starts in the engine's save folder. An empty filtro stands for the three standard filters, with
// the "-nfe.xml" files first.
QString TformConfiguracaoNFCe::escolheXml(const QString& titulo, const QString& filtro)
{
    static const QString nfe = QStringLiteral("Arquivos NFE (*-nfe.xml *-nfe.XML);;Arquivos XML (*.xml *.XML);;Todos os Arquivos (*)");
    const QStringList escolhido = escolhe(this, titulo, FisNFe1->Configuracoes().Arquivos().PathSalvar(), QFileDialog::ExistingFile,
                                          filtro.isEmpty() ? nfe : filtro);
    // value(0) gives an empty string when the list is empty, so a cancelled choice reaches the
    // caller as an empty path; first() would not allow that.
    return escolhido.value(0);
}

} // namespace Ecf
