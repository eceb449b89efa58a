// The note window's second page, "&2 - Dados Adicionais": the invoices issued for the note, its
// remarks (the internal ones and those printed on the customer's copy), and the notebook of its tab set: the instalments (the window's list of them), the credit release of
// the note, and in a consignment business the consignment figures (goods and accessories totals,
// range discounts, net values) with the special cash discount "DE*" and the species it depends on.
#include "sales/formVendaCadastro.h"

#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/DescontoVenda.h"
#include "sales/ParcelasNotaVenda.h"
#include "sales/RegrasVenda.h"
#include "stock/dmENS.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Pages of the lower notebook.
constexpr int PaginaParcelas = 0;
constexpr int PaginaLiberacao = 1;
constexpr int PaginaConsignacao = 2;
constexpr int PaginaEntrega = 3;
constexpr int AbaEntrega = 2;   // the tab of the delivery address under the pages


Campo& cab(const char* nome) { return dmENS->cdsMovimentoSaida->FieldByName(QLatin1String(nome)); }

QLineEdit* leitura(QWidget* dono, const char* nome, int largura = 0)
{
    auto* e = new QLineEdit(dono);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    if (largura > 0) e->setFixedWidth(largura);
    return e;
}

// The texts of the release types (TIPOLIBERADO "1" to "4").
const QStringList& tiposLiberacao()
{
    static const QStringList t{QStringLiteral("Somente à Vista (Dinheiro ou Cartão)"), QStringLiteral("Somente à Vista (Dinheiro, Cartão ou Cheque)"),
                               QStringLiteral("Dinheiro, Cartão ou Cheque Pré-datado"), QStringLiteral("Liberado")};
    return t;
}

// The pages' scroll area: the box with the cursor is kept in view, when the cursor moves and when
// the pages grow (a panel opening with the cursor in it), once their boxes have taken their places.
class RolagemPaginas : public QScrollArea {
public:
    explicit RolagemPaginas(QWidget* dono) : QScrollArea(dono)
    {
        setObjectName(QStringLiteral("sbPaginas"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);   // a click beside a box leaves the cursor where it is
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
            if (agora && widget() && widget()->isAncestorOf(agora)) QTimer::singleShot(0, this, [this] { mostraFoco(); });
        });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const bool r = QScrollArea::eventFilter(o, e);
        if (o == widget() && e->type() == QEvent::Resize) QTimer::singleShot(0, this, [this] { mostraFoco(); });
        return r;
    }

private:
    void mostraFoco()
    {
        QWidget* foco = window()->focusWidget();
        // With room around it for the boxes of its row and panel.
        if (foco && widget() && widget()->isAncestorOf(foco)) ensureWidgetVisible(foco, 0, 100);
    }
};

// The credit release shown for the note: its release row; where the grade is typed by name
// (VE_GRADE_ALFA) the store-credit release asked at the counter (ENS_LIBERACAO, the newest of the
// note), which has no release type.
struct LiberacaoNota {
    bool tem = false;
    int tipo = 0;
    Currency valor;
    int liberou = 0;
    QString motivo;
};

LiberacaoNota leLiberacaoNota(int idMovimento)
{
    LiberacaoNota l;
    if (PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado()) {
        if (idMovimento <= 0) return l;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 VALORLIBERADO, ID_FUNCIONARIO, MOTIVOBLOQUEIO FROM ENS_LIBERACAO "
                                                    "WHERE ID_MOVIMENTO = ? ORDER BY ID_LIBERACAO DESC"),
                                     {idMovimento});
        if (!q.next()) return l;
        l.tem = true;
        l.valor = MoedaDe(q.value(0));
        l.liberou = q.value(1).toInt();
        l.motivo = q.value(2).toString().trimmed();
        return l;
    }
    DataSet* lib = dmENS->cdsMovimentoLib;
    if (!lib->Active() || lib->IsEmpty()) return l;
    l.tem = true;
    l.tipo = lib->FieldByName(QStringLiteral("TIPOLIBERADO")).AsString().trimmed().toInt();
    l.valor = lib->FieldByName(QStringLiteral("VALORLIBERADO")).AsCurrency();
    l.liberou = int(lib->FieldByName(QStringLiteral("CODLIBEROU")).AsInteger());
    l.motivo = lib->FieldByName(QStringLiteral("MOTIVOBLOQUEIO")).AsString().trimmed();
    return l;
}

} // namespace

// The consignment figures of a consignment note (goods, accessories and total; the special cash
// discount where VE_DESC_ADIC gives it).
QWidget* TformVendaCadastro::montaPaginaConsignacao(QWidget* dono)
{
    auto* consignacao = new QWidget(dono);
    auto* cg = new QGridLayout(consignacao);
    const QStringList colunas{QStringLiteral("Geral"), QStringLiteral("Acessórios"), QStringLiteral("Total Geral")};
    for (int c = 0; c < colunas.size(); ++c) cg->addWidget(new QLabel(colunas[c], consignacao), 0, c + 1, Qt::AlignCenter);
    struct Linha {
        const char* rotulo;
        QLineEdit** caixas[3];
        const char* nomes[3];
    } linhas[] = {{"Total dos Produtos", {&eVendaG, &eVendaA, &eVendaT}, {"eVendaG", "eVendaA", "eVendaT"}},
                  {"Valor do desconto", {&eDescG, &edescA, &eDescT}, {"eDescG", "edescA", "eDescT"}},
                  {"Valor líquido", {&eLiqG, &eLiqA, &eLiqT}, {"eLiqG", "eLiqA", "eLiqT"}}};
    for (int l = 0; l < 3; ++l) {
        cg->addWidget(new QLabel(QString::fromUtf8(linhas[l].rotulo) + QLatin1Char(':'), consignacao), l + 1, 0);
        for (int c = 0; c < 3; ++c) {
            QLineEdit* e = leitura(consignacao, linhas[l].nomes[c], 150);
            e->setAlignment(Qt::AlignRight);
            *linhas[l].caixas[c] = e;
            cg->addWidget(e, l + 1, c + 1);
        }
    }
    // How the goods went: what left, what was guaranteed sold, what stayed after the returns of the
    // first week, and the note's shares of them.
    auto* movimento = new QGridLayout;
    const struct {
        const char* rotulo;
        QLineEdit** caixa;
        const char* nome;
    } figuras[] = {{"Valor Saída", &eValorSaida, "eValorSaida"},      {"Venda Garantida", &eVendaGarantida, "eVendaGarantida"},
                   {"Valor Médio", &eValorMedio, "eValorMedio"},      {"% s/ Médio", &ePercentual, "ePercentual"},
                   {"% s/ Saída", &ePercentual2, "ePercentual2"}};
    int coluna = 0;
    for (const auto& f : figuras) {
        QLineEdit* e = leitura(consignacao, f.nome, 100);
        e->setAlignment(Qt::AlignRight);
        *f.caixa = e;
        auto* r = new QLabel(QString::fromUtf8(f.rotulo) + QLatin1Char(':'), consignacao);
        r->setBuddy(e);
        movimento->addWidget(r, 0, coluna);
        movimento->addWidget(e, 1, coluna++);
    }
    cg->addLayout(movimento, 5, 0, 1, 5);
    auto* especial = new QHBoxLayout;
    dbcDesc = new QCheckBox(QStringLiteral("DE*"), consignacao);
    dbcDesc->setObjectName(QStringLiteral("dbcDesc"));
    dbcDesc->setToolTip(QStringLiteral("DA=Desconto Especial à vista (35%)"));
    m_especies = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODESPECIE, NOME FROM GER_ESPECIE ORDER BY NOME"), this);
    m_especies->Open();
    dblEspecie2 = new DBLookupComboBox(consignacao);
    dblEspecie2->setObjectName(QStringLiteral("dblEspecie2"));
    dblEspecie2->setLista(m_especies, QStringLiteral("CODESPECIE"), QStringLiteral("NOME"));
    dblEspecie2->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("CODESPECIE"));
    dblEspecie2->setMinimumWidth(160);
    auto* rotuloEspecie = new QLabel(QStringLiteral("Espécie:"), consignacao);
    rotuloEspecie->setBuddy(dblEspecie2);
    especial->addWidget(rotuloEspecie);
    especial->addWidget(dblEspecie2);
    especial->addWidget(dbcDesc);
    especial->addStretch();
    cg->addLayout(especial, 4, 0, 1, 4);
    cg->setRowStretch(6, 1);
    cg->setColumnStretch(4, 1);
    // The special cash discount is offered only where the parameter gives it.
    const bool especialVisivel = PegaParametro(QStringLiteral("VE_DESC_ADIC")).Ligado();
    for (QWidget* w : {static_cast<QWidget*>(dbcDesc), static_cast<QWidget*>(dblEspecie2), static_cast<QWidget*>(rotuloEspecie)})
        w->setVisible(especialVisivel);
    return consignacao;
}

void TformVendaCadastro::montaPaginas()
{
    auto* raiz = qobject_cast<QVBoxLayout*>(pnlDados->layout());
    pageControl1 = new QTabWidget(pnlDados);
    pageControl1->setObjectName(QStringLiteral("pageControl1"));
    // The first page takes what the window shows above its totals.
    auto* principal = new QWidget(pageControl1);
    principal->setObjectName(QStringLiteral("tsPrincipal"));
    auto* pl = new QVBoxLayout(principal);
    pl->setContentsMargins(4, 4, 4, 4);
    QWidget* totais = pnlDados->findChild<QWidget*>(QStringLiteral("pnTotais"), Qt::FindDirectChildrenOnly);
    raiz->removeWidget(gbParcelas);
    for (int i = 0; i < raiz->count();) {
        QWidget* w = raiz->itemAt(i)->widget();
        if (!w || w == totais) {
            ++i;
            continue;
        }
        const int estica = raiz->stretch(i);
        raiz->takeAt(i);
        w->setParent(principal);
        pl->addWidget(w, estica);
    }
    pageControl1->addTab(principal, QStringLiteral("&1- Principal"));

    auto* adicionais = new QWidget(pageControl1);
    adicionais->setObjectName(QStringLiteral("tsDadosAdicionais"));
    auto* al = new QVBoxLayout(adicionais);
    auto* nf = new QHBoxLayout;
    eNF = leitura(adicionais, "eNF");
    auto* rotuloNF = new QLabel(QStringLiteral("Nota Fiscal:"), adicionais);
    rotuloNF->setBuddy(eNF);
    nf->addWidget(rotuloNF);
    nf->addWidget(eNF, 1);
    // The closing, or a consignment note's balance observation while it is open.
    lblFechamento = new QLabel(QStringLiteral("Fechamento:"), adicionais);
    lblFechamento->setObjectName(QStringLiteral("lblFechamento"));
    dbeDtFecha = leitura(adicionais, "dbeDtFecha", 80);
    dbeHoraFecha = leitura(adicionais, "dbeHoraFecha", 50);
    dblResp = leitura(adicionais, "dblResp", 130);
    dbeDtFecha->setToolTip(QStringLiteral("Data do Fechamento"));
    dbeHoraFecha->setToolTip(QStringLiteral("Hora do Fechamento"));
    dblResp->setToolTip(QStringLiteral("Responsável Fechamento"));
    lblFechamento->setBuddy(dbeDtFecha);
    lblObsBalanco = new QLabel(adicionais);
    lblObsBalanco->setObjectName(QStringLiteral("lblObsBalanco"));
    lblObsBalanco->setMinimumWidth(200);
    nf->addSpacing(12);
    nf->addWidget(lblFechamento);
    for (QWidget* w : {static_cast<QWidget*>(dbeDtFecha), static_cast<QWidget*>(dbeHoraFecha), static_cast<QWidget*>(dblResp),
                       static_cast<QWidget*>(lblObsBalanco)})
        nf->addWidget(w);
    al->addLayout(nf);

    // The remarks, typed only while the note is in edit; Enter breaks the line, Tab moves on.
    auto* observacoes = new QHBoxLayout;
    auto memo = [&](const char* nome, const char* coluna, const QString& titulo) {
        auto* grupo = new QGroupBox(titulo, adicionais);
        auto* gl = new QVBoxLayout(grupo);
        gl->setContentsMargins(4, 2, 4, 4);
        auto* m = new DBMemo(grupo);
        m->setObjectName(QLatin1String(nome));
        m->setCampo(dmENS->cdsMovimentoSaida, QLatin1String(coluna));
        m->setTabChangesFocus(true);
        m->setFixedHeight(78);
        m->ligacao()->AutoEdit = false;
        gl->addWidget(m);
        observacoes->addWidget(grupo, 1);
        return m;
    };
    dbmOBS = memo("dbmOBS", "OBSERVACAO", QStringLiteral(" Observações Internas "));
    dbmTR = memo("dbmTR", "TERMORESPONSA", QStringLiteral(" Observações Impressas / Termo de Responsabilidade "));
    al->addLayout(observacoes);
    m_obsMaiuscula = PegaParametro(QStringLiteral("VE_OBS_RESP_MAIUSC")).Ligado();

    tsParcOrcto = new QTabBar(adicionais);
    tsParcOrcto->setObjectName(QStringLiteral("tsParcOrcto"));
    tsParcOrcto->setShape(QTabBar::RoundedSouth);
    tsParcOrcto->addTab(QStringLiteral("Parcelas"));
    tsParcOrcto->addTab(QStringLiteral("Informações Complementares"));
    // The delivery address only where the business delivers (VE_EXIBIR_ENTREGA).
    // Shown while the key is not stored, as before the key existed.
    const ValorParametro entrega = PegaParametro(QStringLiteral("VE_EXIBIR_ENTREGA"));
    if (entrega.Vazio() || entrega.Ligado()) tsParcOrcto->addTab(QStringLiteral("Endereço de Entrega"));
    pcParcOrcto = new QStackedWidget(adicionais);
    pcParcOrcto->setObjectName(QStringLiteral("pcParcOrcto"));

    // Instalments: the list the window keeps of the invoiced note.
    pcParcOrcto->insertWidget(PaginaParcelas, gbParcelas);

    // Credit release of the note.
    auto* liberacao = new QGroupBox(QStringLiteral("Liberação de Venda"), pcParcOrcto);
    auto* ll = new QFormLayout(liberacao);
    eTipoLiberado = leitura(liberacao, "eTipoLiberado");
    eValorLiberado = leitura(liberacao, "eValorLiberado", 110);
    eLiberou = leitura(liberacao, "eLiberou");
    eMotivoBloqueio = leitura(liberacao, "eMotivoBloqueio");
    ll->addRow(QStringLiteral("Status:"), eTipoLiberado);
    ll->addRow(QStringLiteral("Valor Liberado:"), eValorLiberado);
    ll->addRow(QStringLiteral("Liberado por:"), eLiberou);
    ll->addRow(QStringLiteral("Motivo(s) do Bloqueio:"), eMotivoBloqueio);
    montaIndicacao(liberacao, ll);
    pcParcOrcto->insertWidget(PaginaLiberacao, liberacao);

    pcParcOrcto->insertWidget(PaginaConsignacao, montaPaginaConsignacao(pcParcOrcto));
    gbEntrega = montaEntrega(pcParcOrcto);
    pcParcOrcto->insertWidget(PaginaEntrega, gbEntrega);

    al->addWidget(pcParcOrcto, 1);
    al->addWidget(tsParcOrcto);
    pageControl1->addTab(adicionais, QStringLiteral("&2 - Dados Adicionais"));
    // On a screen too short for a page (a service order with its vehicle, the goods-line panel and
    // the measure box), the pages scroll instead of the window growing past the screen; the box
    // the cursor goes to is brought into view.
    auto* rolagem = new RolagemPaginas(pnlDados);
    rolagem->setWidget(pageControl1);
    raiz->insertWidget(0, rolagem, 1);

    connect(tsParcOrcto, &QTabBar::currentChanged, this, [this](int aba) { tsParcOrctoClick(aba); });
    connect(dbcDesc, &QCheckBox::clicked, this, [this] { ExecutaAcao([this] { dbcDescClick(); }); });
    connect(dblEspecie2, &QComboBox::activated, this, [this] { ExecutaAcao([this] { dbcDescClick(); }); });
}

void TformVendaCadastro::tsParcOrctoClick(int aba)
{
    if (aba == AbaEntrega) return pcParcOrcto->setCurrentIndex(PaginaEntrega);
    pcParcOrcto->setCurrentIndex(aba != PaginaParcelas && RamoConsignado() ? PaginaConsignacao : aba);
}

void TformVendaCadastro::LimpaTotaisConsignacao()
{
    for (QLineEdit* e : {eVendaG, eVendaA, eVendaT, edescA, eDescG, eDescT, eLiqG, eLiqA, eLiqT, eValorSaida, eVendaGarantida, eValorMedio,
                         ePercentual, ePercentual2})
        e->clear();
}

void TformVendaCadastro::habilitaDadosAdicionais(bool ed)
{
    dbmOBS->setReadOnly(!ed);
    dbmTR->setReadOnly(!ed);
    dbcDesc->setEnabled(ed);
    dblEspecie2->setEnabled(ed);
    gbEntrega->setEnabled(ed);
}

// With VE_OBS_RESP_MAIUSC the remarks are typed in upper case, accented letters too (a typed
// key or a composed one); Enter stays a line break. True when the key was taken.
bool TformVendaCadastro::teclaObservacao(QObject* alvo, QEvent* e)
{
    auto* memo = static_cast<DBMemo*>(alvo);
    if (!m_obsMaiuscula || memo->isReadOnly()) return false;
    if (e->type() == QEvent::InputMethod) {
        auto* im = static_cast<QInputMethodEvent*>(e);
        if (!im->commitString().isEmpty())
            im->setCommitString(MaiusculaTexto(im->commitString()), im->replacementStart(), im->replacementLength());
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const QString texto = k->text();
    if (texto.isEmpty() || !texto.at(0).isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const QString maiuscula = MaiusculaTexto(texto);
    if (maiuscula == texto) return false;
    if (TformPadraoCad::eventFilter(alvo, e)) return true;   // the window's keys and key memory first
    memo->insertPlainText(maiuscula);
    memo->ensureCursorVisible();
    return true;
}

// The closing date, time and the nickname of who closed the note ("Aprovado" on a quote). In a
// consignment business an open note shows instead its balance observation and date (the note
// list's BALANCO and DTBALANCO): blue while it reads "VENCE…", red for any other text.
void TformVendaCadastro::mostraFechamento()
{
    DataSet* c = dmENS->cdsMovimentoSaida;
    const bool tem = c->Active() && (!c->IsEmpty() || c->emEdicao());
    const bool fechada = tem && !cab("DTFECHAMENTO").IsNull();
    const bool balanco = RamoConsignado() && !fechada;
    // A quote's closing is its approval.
    const QString rotulo = m_nota.modo() == ModoNota::Orcamento ? QStringLiteral("Aprovado:") : QStringLiteral("Fechamento:");
    lblFechamento->setText(balanco ? QStringLiteral("Obs Balanço:") : rotulo);
    for (QWidget* w : {dbeDtFecha, dbeHoraFecha, dblResp}) w->setVisible(!balanco);
    lblObsBalanco->setVisible(balanco);
    lblFechamento->setBuddy(balanco ? static_cast<QWidget*>(lblObsBalanco) : dbeDtFecha);
    dbeDtFecha->setText(fechada ? cab("DTFECHAMENTO").AsDate().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    dbeHoraFecha->setText(fechada ? cab("HORA_FECHOU").AsTime().toString(QStringLiteral("hh:mm")) : QString());
    QString quem;
    const int idFechou = fechada ? int(cab("ID_USRFECHOU").AsInteger()) : 0;
    if (idFechou > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COALESCE(NULLIF(TRIM(APELIDO), ''), NOME) FROM USR_FUNCIONARIO "
                                                    "WHERE ID_FUNCIONARIO = ?"),
                                     {idFechou});
        if (q.next()) quem = q.value(0).toString().trimmed();
    }
    dblResp->setText(quem);

    QString texto;
    QString observacao;
    if (balanco && tem && m_nota.idMovimento() > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT BALANCO, DTBALANCO FROM VW_NOTAFISCAL WHERE ID_MOVIMENTO = ?"),
                                     {m_nota.idMovimento()});
        if (q.next()) {
            observacao = q.value(0).toString().trimmed();
            const QDate data = q.value(1).toDate();
            if (!observacao.isEmpty()) texto = QLatin1Char(' ') + observacao;
            if (data.isValid()) texto += QStringLiteral(" (") + data.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
        }
    }
    lblObsBalanco->setText(texto);
    QPalette p = lblFechamento->palette();
    if (!observacao.isEmpty())
        p.setColor(QPalette::WindowText, observacao.startsWith(QStringLiteral("VENCE")) ? QColor(Qt::blue) : QColor(Qt::red));
    lblObsBalanco->setPalette(p);
}

// What the second page shows of the note on screen.
void TformVendaCadastro::mostraDadosAdicionais()
{
    DataSet* c = dmENS->cdsMovimentoSaida;
    const bool tem = c->Active() && (!c->IsEmpty() || c->emEdicao());
    const int id = tem ? m_nota.idMovimento() : 0;

    // Invoices issued for the note: its number, or a loose number with its date.
    QStringList notas;
    if (id > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO, O.NUMEROAVULSO, O.DTEMISSAO FROM ENS_NOTAFISCAL_OS O "
                                                    "LEFT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = O.ID_MOVIMENTO "
                                                    "WHERE O.ID_MOVIMENTO_OS = ? ORDER BY O.DTEMISSAO, O.ID_MOVIMENTO"),
                                     {id});
        while (q.next()) {
            const QString numero = q.value(0).toString().trimmed();
            if (!numero.isEmpty()) notas << numero;
            else
                notas << q.value(1).toString() + QStringLiteral(" Dt:") + q.value(2).toDate().toString(QStringLiteral("dd/MM/yy"));
        }
    }
    eNF->setText(notas.isEmpty() ? QString() : QStringLiteral("NF: ") + notas.join(QLatin1Char('/')));
    id_CLIFOR_INDICOU->setText(QString::number(tem ? cab("ID_CLIFOR_INDICOU").AsInteger() : 0));

    DataSet* contas = gbParcelas->cdsContas;
    const bool temParcelas = contas->Active() && !contas->IsEmpty();

    // The credit release of the note.
    const LiberacaoNota lib = tem ? leLiberacaoNota(id) : LiberacaoNota{};
    eTipoLiberado->setText(lib.tipo >= 1 && lib.tipo <= tiposLiberacao().size() ? tiposLiberacao().at(lib.tipo - 1) : QString());
    eValorLiberado->setText(lib.tem ? FormataFloat(QStringLiteral("#,##0.00"), lib.valor) : QString());
    QString quem;
    if (lib.liberou > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {lib.liberou});
        if (q.next()) quem = q.value(0).toString().trimmed();
    }
    eLiberou->setText(quem);
    eMotivoBloqueio->setText(lib.motivo);

    // Consignment: the ranges shown as the note stands (applied only where the discount is automatic).
    LimpaTotaisConsignacao();
    const bool consignacao = RamoConsignado();
    if (consignacao && id > 0) {
        const DescontoConsignacao d = CalculaDescontoConsignacao(id, DescontoAutomatico(int(cab("CODTIPONOTA").AsInteger())));
        for (auto [e, col] : {std::pair{eVendaG, 'G'}, {eVendaA, 'A'}, {eVendaT, 'T'}}) e->setText(d.textoVenda(col));
        for (auto [e, col] : {std::pair{eDescG, 'G'}, {edescA, 'A'}, {eDescT, 'T'}}) e->setText(d.textoDesconto(col));
        for (auto [e, col] : {std::pair{eLiqG, 'G'}, {eLiqA, 'A'}, {eLiqT, 'T'}}) e->setText(d.textoLiquido(col));
        const MovimentoConsignacao m = MovimentoDaConsignacao(id);
        const auto valor = [](Currency v) { return FormataFloat(QStringLiteral("#,##0.00"), v); };
        const auto percentual = [](std::optional<double> p) { return p ? FormataFloat(QStringLiteral("#0.00"), *p) + QLatin1Char('%') : QString(); };
        eValorSaida->setText(valor(m.saida));
        eVendaGarantida->setText(valor(m.vendaGarantida));
        eValorMedio->setText(valor(m.medio));
        ePercentual->setText(percentual(m.percentual));
        ePercentual2->setText(percentual(m.percentual2));
    }
    DataSet* k = dmENS->cdsConsignacao;
    dbcDesc->setChecked(tem && k->Active() && !k->IsEmpty() && k->FieldByName(QStringLiteral("DESCONTOADICIONAL")).AsInteger() == 1);

    // The tab set: the instalments when there are any, else the complementary information.
    const int aba = temParcelas ? PaginaParcelas : PaginaLiberacao;
    {
        const QSignalBlocker b(tsParcOrcto);
        tsParcOrcto->setCurrentIndex(aba);
    }
    tsParcOrctoClick(aba);
}

// "DE*": the special cash discount of a consignment note (35 % of its general goods, applied by
// the ranges at the save). Ticking it is refused, and the box cleared, outside the consignment
// kind, without a cash or cheque species or below the minimum goods total; a cheque needs the
// release right.
void TformVendaCadastro::dbcDescClick()
{
    if (!m_iniciada || !editando()) return;
    DataSet* k = dmENS->cdsConsignacao;
    auto grava = [&](int valor) {
        if (!k->Active()) return;
        if (!k->emEdicao() && k->IsEmpty()) {
            k->Append();
            if (m_nota.idMovimento() > 0) k->FieldByName(QStringLiteral("ID_MOVIMENTO")).SetValue(m_nota.idMovimento());
        } else if (!k->emEdicao()) {
            k->Edit();
        }
        k->FieldByName(QStringLiteral("DESCONTOADICIONAL")).SetValue(valor);
    };
    if (!dbcDesc->isChecked()) {
        grava(0);
        return;
    }
    grava(1);
    auto recusa = [&](const QString& mensagem, QWidget* foco) {
        Dialogos::MostraAviso(mensagem);
        grava(0);
        dbcDesc->setChecked(false);
        if (foco) foco->setFocus();
    };
    if (!PegaParametro(QStringLiteral("VE_NOTA_CONSIGNADA")).Igual(int(cab("CODTIPONOTA").AsInteger())))
        return recusa(QStringLiteral("Desconto válido somente para CONSIGNAÇÃO!"), nullptr);
    if (cab("CODESPECIE").IsNull() || dblEspecie2->currentIndex() < 0)
        return recusa(QStringLiteral("Escolha a espécie!"), dblEspecie2);
    const Currency minimo = Currency::deDouble(PegaParametro(QStringLiteral("VE_MIN_DESC_ADIC")).Numero(0));
    if (cab("VALORMERCADORIAS").AsCurrency() < minimo)
        return recusa(QStringLiteral("Valor mínimo para desconto = ") + FormataFloat(QStringLiteral("#0.00"), minimo), nullptr);
    const QString especie = dblEspecie2->currentText().trimmed().toUpper();
    if (!especie.startsWith(QStringLiteral("DIN")) && !especie.startsWith(QStringLiteral("CHE")))
        return recusa(QStringLiteral("Espécie de pagamento inválida para desconto!"), nullptr);
    if (especie.startsWith(QStringLiteral("CHE"))) {
        Dialogos::MostraAviso(QStringLiteral("Desconto para esta espécie somente com senha de autorização!"));
        if (!TemAcesso(nullptr, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"))) {
            grava(0);
            dbcDesc->setChecked(false);
        }
    }
}
