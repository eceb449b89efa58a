/*
 * Builds a list query over VW_LOTENOTA from three pieces of state: the view filter, the city
 * filter and the order column. Radio buttons and column titles change one piece and call
 * abreLista, so the pieces combine. The status, removal, observation and emission actions take the
 * current row or gather the listed notes, hand them to EmissaoLoteNota and reload the list.
 * Confirming the emission panel leads to the pre-printed form or to the NFS-e export, as GE_NFSE
 * decides. The free functions hold what does not depend on this window: reading notes off a list,
 * saving observation and rate, and printing one note.
 */
#include "fiscal/invoices/formEstoqueLoteEmissaoNF.h"

#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "framework/Grade.h"
#include "framework/GravacaoDados.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "framework/formRelVideo.h"
#include "platform/data/ConsultaSql.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmENS.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// Both the batch printing and ImprimeNotaFormularioUnica read this for the "Impressora" answer, so
// one assignment redirects the two of them.
QString TformEstoqueLoteEmissaoNF::DestinoImpressora = QStringLiteral("LPT1");

namespace {

// Begins with WHERE because abreLista puts the city filter, which begins with AND, right behind
// it. Text assigned to m_filtroStatus has to keep that shape, or the joined SQL breaks as soon as
// a city filter is on.
const QString StatusNormal = QStringLiteral("WHERE ATIVO = 1 AND NUMERO <> 'PENDENTE'");
// Columns that a title click may sort by. The name enters the ORDER BY as text, not as a bound
// value, so ordena accepts nothing outside this list.
const QStringList ColunasOrdem{QStringLiteral("NUMERO"), QStringLiteral("NOME"), QStringLiteral("DTEMISSAO"), QStringLiteral("VALORNOTA"),
                               QStringLiteral("STATUS")};

} // namespace

// Lays out the list and three panels that stay hidden until an action shows them. The radio
// buttons get their initial check before their signals are connected, so setting them runs no
// query; the single load is the last statement.
TformEstoqueLoteEmissaoNF::TformEstoqueLoteEmissaoNF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueLoteEmissaoNF"));
    setWindowTitle(QStringLiteral("Emissão de Nota Fiscal"));

    cdsLote = NovoDataSet(this, QStringLiteral("SELECT *  FROM VW_LOTENOTA N"), QStringLiteral("cdsLote"));
    dbgLote = Nomeado(new DBGrid(this), "dbgLote");
    dbgLote->setDataSet(cdsLote);

    auto botao = [this](const QString& texto, const char* nome) { return Nomeado(new QPushButton(texto, this), nome); };
    btnVisualisar = botao(QStringLiteral("&Visualizar"), "btnVisualisar");
    btnStatus = botao(QStringLiteral("&Status"), "btnStatus");
    btnExcluir = botao(QStringLiteral("&Excluir"), "btnExcluir");
    btnEsvaziar = botao(QStringLiteral("Es&vaziar"), "btnEsvaziar");
    btnObs = botao(QStringLiteral("&Obs/ISS"), "btnObs");
    btnImprimir = botao(QStringLiteral("Im&primir"), "btnImprimir");
    btnFechar = botao(QStringLiteral("&Fechar"), "btnFechar");

    auto* gbSit = new QGroupBox(QStringLiteral("Situação"), this);
    rbNormal = Nomeado(new QRadioButton(QStringLiteral("Normal"), gbSit), "rbNormal");
    rbPendenteManual = Nomeado(new QRadioButton(QStringLiteral("Pendente Manual"), gbSit), "rbPendenteManual");
    rbPendenteAutom = Nomeado(new QRadioButton(QStringLiteral("Pendente Autom."), gbSit), "rbPendenteAutom");
    rbNormal->setChecked(true);
    auto* lSit = new QHBoxLayout(gbSit);
    lSit->addWidget(rbNormal);
    lSit->addWidget(rbPendenteManual);
    lSit->addWidget(rbPendenteAutom);
    lSit->addStretch();

    auto* gbRegiao = new QGroupBox(QStringLiteral("Região:"), this);
    rbdentro = Nomeado(new QRadioButton(QStringLiteral("dentro da cidade"), gbRegiao), "rbdentro");
    rbFora = Nomeado(new QRadioButton(QStringLiteral("fora da cidade"), gbRegiao), "rbFora");
    rbtodaregiao = Nomeado(new QRadioButton(QStringLiteral("todos"), gbRegiao), "rbtodaregiao");
    rbtodaregiao->setChecked(true);
    auto* lReg = new QHBoxLayout(gbRegiao);
    lReg->addWidget(rbdentro);
    lReg->addWidget(rbFora);
    lReg->addWidget(rbtodaregiao);
    lReg->addStretch();

    // emission panel
    gbImp = Nomeado(new QGroupBox(QStringLiteral("Emissão"), this), "gbImp");
    rbSel = Nomeado(new QRadioButton(QStringLiteral("Apenas o Cliente Selecionado"), gbImp), "rbSel");
    rbTodos = Nomeado(new QRadioButton(QStringLiteral("Todas as Notas Fiscais"), gbImp), "rbTodos");
    rbSel->setChecked(true);
    speQte = Nomeado(new QSpinBox(gbImp), "speQte");
    // Zero has to stay inside the range, since it is how the user asks for no limit. The value
    // travels unchanged in Pedido::limite.
    speQte->setRange(0, 10000);
    speQte->setValue(10);
    btnConfOrc = Nomeado(new QPushButton(QStringLiteral("Confirma"), gbImp), "btnConfOrc");
    btnCanOrc = Nomeado(new QPushButton(QStringLiteral("Cancela"), gbImp), "btnCanOrc");
    auto* lImp = new QGridLayout(gbImp);
    lImp->addWidget(rbSel, 0, 0, 1, 2, Qt::AlignLeft);
    lImp->addWidget(rbTodos, 1, 0, 1, 2, Qt::AlignLeft);
    lImp->addWidget(new QLabel(QStringLiteral("Em caso de todas as notas"), gbImp), 2, 0, 1, 2);
    auto* lQte = new QLabel(QStringLiteral("Imprimir primeiras:"), gbImp);
    lQte->setBuddy(speQte);
    lImp->addWidget(lQte, 3, 0);
    lImp->addWidget(speQte, 3, 1);
    lImp->addWidget(new QLabel(QStringLiteral("Deixe zerado para imprimir todas"), gbImp), 4, 0, 1, 2);
    lImp->addWidget(btnConfOrc, 5, 0);
    lImp->addWidget(btnCanOrc, 5, 1);
    gbImp->setMaximumWidth(460);
    gbImp->hide();

    // pending panel
    gbPen = Nomeado(new QGroupBox(QStringLiteral("Notas Pendentes"), this), "gbPen");
    MEMesAno = Nomeado(new QLineEdit(gbPen), "MEMesAno");
    // The mask admits digits only but does not stop an unfinished entry from being confirmed;
    // confirmaPendente checks that. Its slicing relies on this seven-character layout.
    MEMesAno->setInputMask(QStringLiteral("99/9999"));
    auto* gbPessoa = new QGroupBox(QStringLiteral("Tipo de Pessoa"), gbPen);
    rbJuridica = Nomeado(new QRadioButton(QStringLiteral("Jurídica"), gbPessoa), "rbJuridica");
    rbFisica = Nomeado(new QRadioButton(QStringLiteral("Física"), gbPessoa), "rbFisica");
    rbAmbos = Nomeado(new QRadioButton(QStringLiteral("Ambos"), gbPessoa), "rbAmbos");
    rbAmbos->setChecked(true);
    auto* lPessoa = new QHBoxLayout(gbPessoa);
    lPessoa->addWidget(rbJuridica);
    lPessoa->addWidget(rbFisica);
    lPessoa->addWidget(rbAmbos);
    lPessoa->addStretch();
    BitBtn3 = Nomeado(new QPushButton(QStringLiteral("Confirma"), gbPen), "BitBtn3");
    BitBtn4 = Nomeado(new QPushButton(QStringLiteral("Cancela"), gbPen), "BitBtn4");
    auto* lPen = new QGridLayout(gbPen);
    auto* lMes = new QLabel(QStringLiteral("Mês/Ano:"), gbPen);
    lMes->setBuddy(MEMesAno);
    lPen->addWidget(lMes, 0, 0);
    lPen->addWidget(MEMesAno, 0, 1);
    lPen->addWidget(gbPessoa, 1, 0, 1, 2);
    lPen->addWidget(BitBtn3, 2, 0);
    lPen->addWidget(BitBtn4, 2, 1);
    gbPen->setMaximumWidth(460);
    gbPen->hide();

    // observation and ISS panel
    gbObs = Nomeado(new QGroupBox(QStringLiteral("Observações ou ISS da Nota"), this), "gbObs");
    pcObs = Nomeado(new QTabWidget(gbObs), "pcObs");
    auto* paginaObs = new QWidget(pcObs);
    mmObs = Nomeado(new QPlainTextEdit(paginaObs), "mmObs");
    QFont fixa(QStringLiteral("Courier New"));
    // The limit announced below is counted in characters per line, which is easy to judge only
    // with a fixed-pitch font. The hint makes Qt look for another such font where Courier New is
    // not installed.
    fixa.setStyleHint(QFont::Monospace);
    mmObs->setFont(fixa);
    auto* lObs = new QVBoxLayout(paginaObs);
    lObs->addWidget(new QLabel(QStringLiteral("Por causa da Observação automática o limite da \nobservação adicional será de 3 linhas de 35 "
                                              "caracteres\ne de 6 linhas se a nota for apenas de serviço"),
                               paginaObs));
    lObs->addWidget(mmObs);
    pcObs->addTab(paginaObs, QStringLiteral("Observação"));
    auto* paginaISS = new QWidget(pcObs);
    eISS = Nomeado(new QLineEdit(paginaISS), "eISS");
    auto* lISS = new QHBoxLayout(paginaISS);
    auto* rISS = new QLabel(QStringLiteral("Percentual ISS (%)"), paginaISS);
    rISS->setBuddy(eISS);
    lISS->addWidget(rISS);
    lISS->addWidget(eISS);
    lISS->addStretch();
    // Has to remain the second tab: gravaObs passes index 1 as the ISS page, and btnObsClick opens
    // index 0 as the observation.
    pcObs->addTab(paginaISS, QStringLiteral("ISS"));
    btnG = Nomeado(new QPushButton(QStringLiteral("Gravar"), gbObs), "btnG");
    btnGT = Nomeado(new QPushButton(QStringLiteral("Grava em Todas"), gbObs), "btnGT");
    BitBtn2 = Nomeado(new QPushButton(QStringLiteral("Cancela"), gbObs), "BitBtn2");
    btnEnd = Nomeado(new QPushButton(QStringLiteral("Endereço"), gbObs), "btnEnd");
    lbEndereco = Nomeado(new QListWidget(gbObs), "lbEndereco");
    auto* lGb = new QVBoxLayout(gbObs);
    lGb->addWidget(pcObs);
    auto* lBt = new QHBoxLayout;
    for (QPushButton* b : {btnG, btnGT, BitBtn2, btnEnd}) lBt->addWidget(b);
    lGb->addLayout(lBt);
    auto* lEnd = new QLabel(QStringLiteral("Endereço(s) do cliente"), gbObs);
    // No member holds this label, so the btnEnd handler finds it by this name. If the two strings
    // differed, findChild would return null there and the call on it would crash.
    lEnd->setObjectName(QStringLiteral("lblEndereco"));
    lGb->addWidget(lEnd);
    lGb->addWidget(lbEndereco);
    lEnd->hide();
    lbEndereco->hide();
    gbObs->setFixedHeight(260);
    gbObs->hide();

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnVisualisar, btnStatus, btnExcluir, btnEsvaziar, btnObs, btnImprimir, btnFechar}) botoes->addWidget(b);
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(gbSit);
    filtros->addWidget(gbRegiao);
    auto* paineis = new QHBoxLayout;
    paineis->addWidget(gbImp);
    paineis->addWidget(gbPen);
    paineis->addWidget(gbObs, 1);
    paineis->addStretch();
    auto* l = new QVBoxLayout(this);
    l->addLayout(filtros);
    l->addWidget(dbgLote, 1);
    l->addLayout(paineis);
    l->addLayout(botoes);
    resize(900, 600);

    connect(btnVisualisar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnVisualisarClick(); }); });
    connect(btnStatus, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnStatusClick(); }); });
    // A double click changes data: it cycles the note's status just as btnStatus does, and does
    // not open the note.
    connect(dbgLote, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { btnStatusClick(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExcluirClick(); }); });
    connect(btnEsvaziar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnEsvaziarClick(); }); });
    connect(btnObs, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnObsClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    connect(btnConfOrc, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfOrcClick(); }); });
    connect(btnCanOrc, &QPushButton::clicked, gbImp, &QWidget::hide);
    // Changing the choice emits toggled twice, once for the button going off and once for the one
    // going on. Acting on true only keeps it to one reload per change.
    connect(rbNormal, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ExecutaAcao([this] { vistaNormal(); });
    });
    for (QRadioButton* rb : {rbPendenteManual, rbPendenteAutom})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            if (!on) return;
            // The view changes on the click, while the query waits for the month confirmed with
            // BitBtn3, so the old rows stay listed until then. rb is captured by value because the
            // loop variable no longer exists when the signal arrives.
            m_vista = rb == rbPendenteManual ? Vista::Manual : Vista::Automatica;
            gbPen->show();
            MEMesAno->setFocus();
        });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { confirmaPendente(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            gbPen->hide();
            // setChecked on a button that is already checked emits nothing, so that case calls
            // vistaNormal directly. It arises when the user went back to "Normal" while this panel
            // was still open. Otherwise the check fires toggled, which runs vistaNormal once.
            if (rbNormal->isChecked()) vistaNormal();
            else rbNormal->setChecked(true);
        });
    });
    connect(rbdentro, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ExecutaAcao([this] { regiao(1); });
    });
    connect(rbFora, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ExecutaAcao([this] { regiao(2); });
    });
    connect(rbtodaregiao, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ExecutaAcao([this] { regiao(0); });
    });
    connect(dbgLote, &DBGrid::tituloClicado, this, [this](int c) { ExecutaAcao([this, c] { ordena(c); }); });
    connect(btnG, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { gravaObs(false); }); });
    connect(btnGT, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { gravaObs(true); }); });
    connect(BitBtn2, &QPushButton::clicked, gbObs, &QWidget::hide);
    connect(btnEnd, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (!cdsLote->Active() || cdsLote->IsEmpty()) return;
            // Cleared first so that repeated clicks do not pile up the same addresses. The
            // customer is that of the row current at the click. The panel grows from 260 to 420 to
            // make room and keeps that height afterwards.
            lbEndereco->clear();
            lbEndereco->addItems(EmissaoLoteNota::LoteNota::EnderecosCliente(int(cdsLote->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger())));
            findChild<QLabel*>(QStringLiteral("lblEndereco"))->show();
            lbEndereco->show();
            gbObs->setFixedHeight(420);
        });
    });

    // abreLista uses the filter exactly as it finds it, so the starting view must be in place
    // before the first load. m_vista and m_ordem already have their defaults from the class.
    m_filtroStatus = StatusNormal;
    abreLista();
}

// Runs before QDialog's own destructor deletes the child widgets, so the query is closed while the
// grid showing it still exists.
TformEstoqueLoteEmissaoNF::~TformEstoqueLoteEmissaoNF() { cdsLote->Close(); }

// Reopens the list from the current filters and order. A pending view inside the city, for
// instance, joins its WHERE text with "AND CODCIDADE = :CIDADE" and binds NOTAFISCAL, MESANO and
// CIDADE. The actions call it after changing notes, so the rows reflect what was written.
void TformEstoqueLoteEmissaoNF::abreLista()
{
    QVariantMap valores = m_valoresStatus;
    // insert replaces an equal key, so a parameter name used by both filters would end up with the
    // region's value. The names in the two maps must therefore stay distinct.
    for (auto it = m_valoresRegiao.begin(); it != m_valoresRegiao.end(); ++it) valores.insert(it.key(), it.value());
    ConsultaSql c = ConsultaSql::deLinhas({QStringLiteral("SELECT *  FROM VW_LOTENOTA N"), m_filtroStatus, m_filtroRegiao,
                                           QStringLiteral("ORDER BY N.NUMERO")});
    for (auto it = valores.begin(); it != valores.end(); ++it) c.valor(it.key(), it.value());
    c.ordem(QStringList{QStringLiteral("N.") + m_ordem}, {QStringLiteral("N.") + m_ordem});
    // Read before Close, because idAtual answers 0 on a closed dataset and the user's row could
    // not be located again after the reload.
    const int atual = idAtual();
    cdsLote->Close();
    cdsLote->setConsulta(c);
    cdsLote->Open();
    const struct {
        const char* campo;
        const char* titulo;
    } colunas[] = {{"NUMERO", "Nº Nota"}, {"NOME", "Razão Social"}, {"DTEMISSAO", "Data"}, {"VALORNOTA", "Valor"}, {"STATUS", "Status"}};
    QStringList campos;
    for (const auto& col : colunas) {
        campos << QLatin1String(col.campo);
        // Field names are plain ASCII and fit QLatin1String; the titles carry accents, so they
        // have to go through fromUtf8.
        cdsLote->FieldByName(QLatin1String(col.campo)).setDisplayLabel(QString::fromUtf8(col.titulo));
    }
    dbgLote->modelo()->defineColunas(campos);
    dbgLote->defineLargura(QStringLiteral("NOME"), 320);
    DestacaColunaOrdem(dbgLote, m_ordem);
    if (atual > 0) cdsLote->Locate(QStringLiteral("ID_MOVIMENTO"), atual);
}

// 0 stands for "no note", on a closed or an empty list. Callers treat any id that is not positive
// as a reason to do nothing.
int TformEstoqueLoteEmissaoNF::idAtual() const
{
    if (!cdsLote->Active() || cdsLote->IsEmpty()) return 0;
    return int(cdsLote->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
}

void TformEstoqueLoteEmissaoNF::vistaNormal()
{
    m_vista = Vista::Normal;
    m_filtroStatus = StatusNormal;
    // StatusNormal has no placeholders, so NOTAFISCAL and MESANO left over from a pending view
    // would be bound to a query that does not mention them.
    m_valoresStatus.clear();
    abreLista();
}

void TformEstoqueLoteEmissaoNF::confirmaPendente()
{
    const QString mes = MEMesAno->text();
    // A first day is put in front so that QDate can check month and year together. "13/2024" or a
    // half-filled entry gives an invalid date, and the panel stays open with the list and filters
    // untouched.
    const QDate d = QDate::fromString(QStringLiteral("01/") + mes, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) {
        Dialogos::MostraAviso(QStringLiteral("Informe o mês e o ano (mm/aaaa)."));
        MEMesAno->setFocus();
        return;
    }
    m_filtroStatus = QStringLiteral("WHERE ATIVO = 1 AND NOTAFISCAL = :NOTAFISCAL AND NUMERO = 'PENDENTE' AND MESANO CONTAINING :MESANO");
    // MESANO is matched as a fragment made of a dash, the month and the last two digits of the
    // year: "05/2024" gives left(2) = "05" and mid(5, 2) = "24", hence "-0524". CONTAINING finds
    // it anywhere in the column.
    m_valoresStatus = {{QStringLiteral("NOTAFISCAL"), m_vista == Vista::Manual ? QStringLiteral("M") : QStringLiteral("A")},
                       {QStringLiteral("MESANO"), QStringLiteral("-") + mes.left(2) + mes.mid(5, 2)}};
    // These conditions are fixed text, so they add no value to bind. With rbAmbos neither branch
    // runs and PESSOA is not restricted.
    if (rbJuridica->isChecked()) m_filtroStatus += QStringLiteral(" AND PESSOA = 'J'");
    else if (rbFisica->isChecked()) m_filtroStatus += QStringLiteral(" AND PESSOA = 'F'");
    abreLista();
    gbPen->hide();
}

// Changes only the city part, so the chosen view and its month stay in force. In SQL a null
// CODCIDADE satisfies neither = nor <>, so a note without a city code is listed only in mode 0.
void TformEstoqueLoteEmissaoNF::regiao(int modo)
{
    if (modo == 0) {
        m_filtroRegiao.clear();
        m_valoresRegiao.clear();
        if (m_filtroStatus.trimmed() == QStringLiteral("WHERE")) m_filtroStatus.clear();
    } else {
        if (m_filtroStatus.trimmed().isEmpty()) m_filtroStatus = QStringLiteral("WHERE CODCIDADE > 0");
        m_filtroRegiao = modo == 1 ? QStringLiteral("AND CODCIDADE = :CIDADE") : QStringLiteral("AND CODCIDADE <> :CIDADE");
        m_valoresRegiao = {{QStringLiteral("CIDADE"), PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro(0)}};
    }
    abreLista();
}

void TformEstoqueLoteEmissaoNF::ordena(int coluna)
{
    const QString campo = dbgLote->campoDaColuna(coluna);
    if (!ColunasOrdem.contains(campo)) return;
    // Kept in a member, so the chosen order survives later filter changes and reloads.
    m_ordem = campo;
    abreLista();
}

void TformEstoqueLoteEmissaoNF::btnVisualisarClick()
{
    const int id = idAtual();
    if (id <= 0) return;
    TformNotaFiscalCadastro janela(this);
    janela.SetTipoCliFor(QStringLiteral("C"));
    // The data module's tag (the id negated, so 57 becomes -57) and the window's IdMovimento are
    // both set before Modal, which returns once the window is closed. The reload then shows what
    // was edited there.
    dmENS->dspMovimentoSaidaTag = -id;
    janela.IdMovimento = id;
    Dialogos::Modal(janela);
    abreLista();
}

void TformEstoqueLoteEmissaoNF::btnStatusClick()
{
    const int id = idAtual();
    if (id <= 0) return;
    EmissaoLoteNota::LoteNota::CicloStatus(id);
    abreLista();
}

void TformEstoqueLoteEmissaoNF::btnExcluirClick()
{
    const int id = idAtual();
    if (id <= 0) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir o Lançamento Selecionado?"))) return;
    EmissaoLoteNota::LoteNota::Exclui(id);
    abreLista();
}

void TformEstoqueLoteEmissaoNF::btnEsvaziarClick()
{
    if (!Dialogos::Confirma(QStringLiteral("Esta opção não exclui as notas abaixo do Cadastro de N.Fiscais,\rapenas esvazia o lote de emissão "
                                           "de Notas após serem impressas.\r\rDeseja esvaziar o lote de boleta?")))
        return;
    // Hands over every note listed under the current filters, whichever row is selected, so the
    // view and region in force decide what leaves the batch.
    EmissaoLoteNota::LoteNota::Esvazia(notasDaLista(false));
    abreLista();
}

void TformEstoqueLoteEmissaoNF::btnObsClick()
{
    const int id = idAtual();
    if (id <= 0) return;
    const EmissaoLoteNota::LoteNota::ObsISS o = EmissaoLoteNota::LoteNota::Carrega(id);
    // Remembered so that gravaObs writes to the note whose text was loaded here, even if another
    // row is selected while the panel is open.
    m_notaObs = id;
    mmObs->setPlainText(o.observacao);
    eISS->setText(FormataFloat(QStringLiteral("0.00"), o.aliquota));
    pcObs->setCurrentIndex(0);
    gbObs->show();
    mmObs->setFocus();
}

void TformEstoqueLoteEmissaoNF::gravaObs(bool todas)
{
    QList<int> ids;
    if (todas)
        for (const EmissaoLoteNota::NotaLote& n : notasDaLista(false)) ids << n.idMovimento;
    // A null list means "only the note m_notaObs"; with todas, the ids of all listed rows go
    // instead and m_notaObs plays no part. On false the panel stays open with what was typed, so
    // the user can correct it or cancel.
    if (!GravaObservacaoIssLote(pcObs, 1, eISS, mmObs->toPlainText(), m_notaObs, todas ? &ids : nullptr)) return;
    gbObs->hide();
    if (todas) Dialogos::Mensagem(QStringLiteral("Observação gravada com sucesso!"));
    abreLista();
}

// Takes its widgets as parameters, so it is not tied to this window. The rate is checked whichever
// of the three answers was given and before anything is written, so a refused rate changes neither
// the observation nor the ISS.
bool GravaObservacaoIssLote(QTabWidget* paginas, int paginaIss, QLineEdit* eISS, const QString& observacao, int nota, const QList<int>* todas)
{
    const int opcao = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Gravar:"), QStringLiteral("Observação"), QStringLiteral("ISS"),
                                         QStringLiteral("Ambos"));
    if (opcao == 0) return false;
    // A blank field counts as 0. Text that is not a number gives no value and is refused, as is
    // anything outside 0 to 100; the limits themselves pass, so 0 and 100 are accepted while -1
    // and 101 are not.
    const auto taxa = Currency::deTexto(eISS->text().trimmed().isEmpty() ? QStringLiteral("0") : eISS->text());
    if (!taxa || *taxa < Currency() || *taxa > Currency(100)) {
        Dialogos::MostraAviso(QStringLiteral("Percentual de ISS inválido."));
        paginas->setCurrentIndex(paginaIss);
        eISS->setFocus();
        return false;
    }
    if (todas)
        EmissaoLoteNota::LoteNota::GravaTodas(*todas, opcao, observacao, taxa->toDouble());
    else
        EmissaoLoteNota::LoteNota::Grava(nota, opcao, observacao, taxa->toDouble());
    return true;
}

QList<EmissaoLoteNota::NotaLote> TformEstoqueLoteEmissaoNF::notasDaLista(bool aPartirDaAtual) const { return NotasDaListaLote(*cdsLote, aPartirDaAtual); }

// Reads the notes by moving the dataset's own cursor, hence the non-const reference and the return
// to the saved row at the end. A closed or empty list gives an empty result.
QList<EmissaoLoteNota::NotaLote> NotasDaListaLote(DataSet& lista, bool aPartirDaAtual)
{
    QList<EmissaoLoteNota::NotaLote> r;
    if (!lista.Active() || lista.IsEmpty()) return r;
    const int atual = lista.RecNo();
    lista.FetchAll();
    // Counted after FetchAll, so rows that had not been read yet are included; before it, a long
    // list could be cut short.
    const int total = lista.RecordCount();
    // Row numbers start at 1 and the current row is included: standing on row 3 of 5, true gives
    // rows 3, 4 and 5, while false gives all five.
    for (int i = aPartirDaAtual ? atual : 1; i <= total; ++i) {
        lista.setRecNo(i);
        r << EmissaoLoteNota::NotaLote{int(lista.FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger()),
                                       lista.FieldByName(QStringLiteral("STATUS")).AsString()};
    }
    lista.setRecNo(atual);
    return r;
}

// Turns the emission panel into a request. For a single note the rows are read from the current
// one on and cut to the first, which is the selected note; for a batch they are read from the top
// of the list. The limit is only passed along, not applied here.
EmissaoLoteNota::Pedido TformEstoqueLoteEmissaoNF::pedido() const
{
    EmissaoLoteNota::Pedido p;
    p.apenasUma = rbSel->isChecked();
    p.limite = speQte->value();
    p.notas = notasDaLista(p.apenasUma);
    if (p.apenasUma && p.notas.size() > 1) p.notas = p.notas.mid(0, 1);
    return p;
}

void TformEstoqueLoteEmissaoNF::btnImprimirClick()
{
    if (m_vista == Vista::Manual) {
        // Shown only in the question, padded to six digits, so 123 appears as 000123. The other
        // views skip the question and go straight to the panel.
        const QString proximo = QString::number(dmSYS->PegaCodigo(EmissaoLoteNota::ContadorNumero)).rightJustified(6, QLatin1Char('0'));
        if (!Dialogos::Confirma(QStringLiteral("As notas com numeração \"PENDENTE\", serão renumeradas\rno ato da impressão conforme sequência "
                                               "automática!\r\rPróximo número: ") +
                                proximo + QStringLiteral("\r\rProsseguir?")))
            return;
    }
    gbImp->show();
    btnConfOrc->setFocus();
}

// The choice of one note or all applies to both routes, since each of them builds its request with
// pedido().
void TformEstoqueLoteEmissaoNF::btnConfOrcClick()
{
    dmENS->qryImpMercTag = 1;
    if (PegaParametro(QStringLiteral("GE_NFSE")).Ligado()) ExportaLoteNFSe();
    else ImprimeNotaFormulario();
}

void TformEstoqueLoteEmissaoNF::ImprimeNotaFormulario()
{
    const EmissaoLoteNota::Pedido p = pedido();
    if (p.notas.isEmpty()) return;
    // Only a single note is refused here for its status. In a batch each note goes on with its
    // status word beside its id, and no message is shown for it at this point.
    if (p.apenasUma && p.notas.first().status.trimmed() != QStringLiteral("EMITIR")) {
        Dialogos::MostraAviso(QStringLiteral("Status da Nota diferente de \"EMITIR\"!"));
        return;
    }
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Imprimir Nota Fiscal:"), QStringLiteral("Impressora"),
                                     QStringLiteral("Vídeo"), QStringLiteral("Não Imprimir"));
    // 1 is the printer and 2 the screen. Any other answer, a dismissed question included, stops
    // with nothing issued and the panel still open.
    if (r != 1 && r != 2) return;
    // The screen choice is also written to a file, but the viewer below is filled from the
    // returned lines and does not read that file back.
    const QString destino = r == 1 ? DestinoImpressora : QStringLiteral("C:\\REL.TXT");
    const EmissaoLoteNota::Resultado res = EmissaoLoteNota::ImprimeLote(p, destino);
    abreLista();
    // The manual view goes to its first row, overriding the row that abreLista has just located
    // again.
    if (m_vista == Vista::Manual) cdsLote->First();
    if (r == 2) {
        TformRelVideo v(this);
        v.Modo = QStringLiteral("V");
        v.Linhas = FormularioPreImpresso::SemControle(res.linhas);
        Dialogos::Modal(v);
    }
    Dialogos::Mensagem(QStringLiteral("Nota Fiscal emitida com sucesso!"));
    gbImp->hide();
}

void TformEstoqueLoteEmissaoNF::ExportaLoteNFSe()
{
    // The export starts at the selected row whichever choice is made.
    EmissaoLoteNota::Pedido p = pedido();
    // pedido() collected a batch from the top, so it is read again from the current row: on row 4
    // of 10 the export gets rows 4 to 10, not 1 to 10.
    if (!p.apenasUma) p.notas = notasDaLista(true);
    if (p.notas.isEmpty()) return;
    if (p.apenasUma && p.notas.first().status.trimmed() != QStringLiteral("EMITIR")) {
        Dialogos::MostraAviso(QStringLiteral("Status da Nota diferente de \"EMITIR\"!"));
        return;
    }
    if (Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Exportar Nota Fiscal:"), QStringLiteral("Sim"), QStringLiteral("Não"),
                           QStringLiteral("*")) != 1)
        return;
    const EmissaoLoteNota::Resultado res =
        EmissaoLoteNota::ExportaLote(p, QStringLiteral("C:\\Corvane_Software\\Temp"), QDate::currentDate());
    abreLista();
    if (m_vista == Vista::Manual) cdsLote->First();
    // arg is applied to the last literal alone, before the joining, so a "%1" inside the file path
    // could not be mistaken for the placeholder.
    Dialogos::Mensagem(QStringLiteral("Arquivo gerado com sucesso: ") + res.arquivo + QStringLiteral(" (%1 nota(s)).").arg(res.registros));
}

void ImprimeNotaFormularioUnica(QWidget* dono, int idMovimento, const QStringList& observacao)
{
    Q_UNUSED(dono);
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Imprimir Nota Fiscal:"), QStringLiteral("Impressora"),
                                     QStringLiteral("Vídeo"), QStringLiteral("Não Imprimir"));
    if (r != 1 && r != 2) return;
    // Works from the movement id and the observation lines given by the caller, with no status
    // test and no list to reload. It shares the batch window's printer destination, so both follow
    // the same setting.
    const EmissaoLoteNota::Resultado res = EmissaoLoteNota::ImprimeNota(
        idMovimento, observacao, r == 1 ? TformEstoqueLoteEmissaoNF::DestinoImpressora : QStringLiteral("C:\\REL.TXT"));
    if (r == 2) {
        TformRelVideo v(dono);
        v.Modo = QStringLiteral("V");
        v.Linhas = FormularioPreImpresso::SemControle(res.linhas);
        Dialogos::Modal(v);
    }
    Dialogos::Mensagem(QStringLiteral("Nota Fiscal emitida com sucesso!"));
}
