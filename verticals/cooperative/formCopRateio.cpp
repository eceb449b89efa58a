/*
 * Runs the window that apportions an amount among the cooperative's members, one installment at a
 * time, and lays out the two reports it prints. The constructor builds the widgets and ends in
 * inicia, which reads the parameters and adapts the window to m_modo: 2 is the reserve fund or
 * other amounts, 3 opens a stored claim, and other values start a new one. Saving and previewing
 * both read the fields, but only saving calls GravaRateio and moves m_numero, m_parcela and
 * m_somaGravada forward. The quota check keeps its rows in m_checagem, from which the difference
 * report is printed later.
 */
#include "verticals/cooperative/formCopRateio.h"

#include "framework/ExecutaSql.h"
#include "framework/ModeloRelatorio.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/ListasCooperativa.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Cooperativa;

namespace {

QDateEdit* novaData(QWidget* pai, const char* nome)
{
    auto* d = Nomeado(new QDateEdit(QDate::currentDate(), pai), nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Pads with zeros to six digits, so 42 gives "000042". A longer number is kept whole, because
// rightJustified does not truncate by default.
QString numero6(int n) { return QString::number(n).rightJustified(6, QLatin1Char('0')); }

QString cotasTexto(Currency v) { return v.formatado(2, false); }

} // namespace

TformCopRateio::TformCopRateio(QWidget* owner, int modo, int idSinistro) : QDialog(owner), m_modo(modo), m_idSinistro(idSinistro)
{
    setObjectName(QStringLiteral("formCopRateio"));
    setWindowTitle(QStringLiteral("Rateio de Sinistros"));
    auto* v = new QVBoxLayout(this);

    auto* topo = new QGridLayout;
    lblNumero = new QLabel(QStringLiteral("Nº Sinistro"), this);
    edtNumero = Nomeado(new QLineEdit(this), "edtNumero");
    edtNumero->setReadOnly(true);
    edtParcela = Nomeado(new QLineEdit(QStringLiteral("1"), this), "edtParcela");
    edtParcela->setReadOnly(true);
    lblData = new QLabel(QStringLiteral("Data Ocorrência"), this);
    dtOcorrencia = novaData(this, "dtOcorrencia");
    dtVencimento = novaData(this, "dtVencimento");
    cbCliente = Nomeado(new QComboBox(this), "cbCliente");
    cbCliente->setEditable(false);
    cbCliente->installEventFilter(this);
    lblVeiculo = new QLabel(QStringLiteral("Veículo"), this);
    cbVeiculo = Nomeado(new QComboBox(this), "cbVeiculo");
    lblValor = new QLabel(QStringLiteral("Vlr.Sinistro"), this);
    edtValorSinistro = Nomeado(new QLineEdit(this), "edtValorSinistro");
    edtValorParcela = Nomeado(new QLineEdit(this), "edtValorParcela");
    edtMotivo = Nomeado(new QLineEdit(this), "edtMotivo");
    edtMotivo->setMaxLength(80);
    edtLocal = Nomeado(new QLineEdit(this), "edtLocal");
    edtLocal->setMaxLength(80);
    edtBO = Nomeado(new QLineEdit(this), "edtBO");
    edtBO->setMaxLength(30);
    edtTerceiro = Nomeado(new QLineEdit(this), "edtTerceiro");
    edtTerceiro->setMaxLength(50);
    lblPlacaTerceiro = new QLabel(QStringLiteral("Placa Terceiro"), this);
    edtPlacaTerceiro = Nomeado(new QLineEdit(this), "edtPlacaTerceiro");
    edtPlacaTerceiro->setInputMask(QStringLiteral(">AAA-AAAA;_"));
    cbTipoRateio = Nomeado(new QComboBox(this), "cbTipoRateio");
    int l = 0;
    // Adds one grid row of two label and field pairs and moves l to the next row. When r2l is
    // given it is used as the second label and r2 is ignored, which lets a label kept as a member
    // be hidden later.
    auto linha = [&](const QString& r1, QWidget* w1, QLabel* r2l, const QString& r2, QWidget* w2) {
        topo->addWidget(new QLabel(r1, this), l, 0);
        topo->addWidget(w1, l, 1);
        if (w2) {
            topo->addWidget(r2l ? r2l : new QLabel(r2, this), l, 2);
            topo->addWidget(w2, l, 3);
        }
        ++l;
    };
    // This row and the ones for date and value are laid out by hand because their first label is a
    // member that inicia may rename, while linha creates its first label itself.
    topo->addWidget(lblNumero, l, 0);
    topo->addWidget(edtNumero, l, 1);
    topo->addWidget(new QLabel(QStringLiteral("Parcela"), this), l, 2);
    topo->addWidget(edtParcela, l, 3);
    ++l;
    topo->addWidget(lblData, l, 0);
    topo->addWidget(dtOcorrencia, l, 1);
    topo->addWidget(new QLabel(QStringLiteral("Vencimento"), this), l, 2);
    topo->addWidget(dtVencimento, l, 3);
    ++l;
    linha(QStringLiteral("Cliente"), cbCliente, lblVeiculo, QString(), cbVeiculo);
    topo->addWidget(lblValor, l, 0);
    topo->addWidget(edtValorSinistro, l, 1);
    topo->addWidget(new QLabel(QStringLiteral("Vlr.Parcela"), this), l, 2);
    topo->addWidget(edtValorParcela, l, 3);
    ++l;
    linha(QStringLiteral("Motivo"), edtMotivo, nullptr, QStringLiteral("Local"), edtLocal);
    linha(QStringLiteral("Nº Ocorrência"), edtBO, nullptr, QStringLiteral("Terceiro"), edtTerceiro);
    linha(QStringLiteral("Tipo de Rateio"), cbTipoRateio, lblPlacaTerceiro, QString(), edtPlacaTerceiro);
    v->addLayout(topo);

    auto* meio = new QHBoxLayout;
    auto* gbVer = new QGroupBox(QStringLiteral("Tipo de Verificação"), this);
    auto* lv = new QVBoxLayout(gbVer);
    cbVerificacao = Nomeado(new QComboBox(gbVer), "cbVerificacao");
    // The position of each entry is the value that selecao passes on and that CP_VERIFICACAO_OPC
    // selects, so the order of these three texts must not change on its own.
    cbVerificacao->addItems({QStringLiteral("Calcular para veículos ativos na Data do Acidente"),
                             QStringLiteral("Calcular p/veículos ativos na dt.atual c/adesão anterior ao acidente"),
                             QStringLiteral("Calcular p/veículos ativos na dt.atual independente dt.acidente")});
    lv->addWidget(cbVerificacao);
    meio->addWidget(gbVer, 2);
    gbAdesao = Nomeado(new QGroupBox(QStringLiteral("Adesão entre"), this), "gbAdesao");
    auto* la = new QHBoxLayout(gbAdesao);
    dtAdesaoIni = novaData(gbAdesao, "dtAdesaoIni");
    dtAdesaoFim = novaData(gbAdesao, "dtAdesaoFim");
    la->addWidget(dtAdesaoIni);
    la->addWidget(new QLabel(QStringLiteral("e"), gbAdesao));
    la->addWidget(dtAdesaoFim);
    meio->addWidget(gbAdesao, 1);
    v->addLayout(meio);

    lblDadosAtuais = Nomeado(new QLabel(this), "lblDadosAtuais");
    lblValorCota = Nomeado(new QLabel(this), "lblValorCota");
    v->addWidget(lblDadosAtuais);
    v->addWidget(lblValorCota);
    lstProgresso = Nomeado(new QListWidget(this), "lstProgresso");
    lstProgresso->setMaximumHeight(80);
    v->addWidget(lstProgresso);

    gbChecagem = Nomeado(new QGroupBox(QStringLiteral("Cotas no Rateio x Cotas Ativas atualmente"), this), "gbChecagem");
    auto* lc = new QVBoxLayout(gbChecagem);
    grdChecagem = Nomeado(new QTableWidget(0, 5, gbChecagem), "grdChecagem");
    grdChecagem->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome do Cliente"), QStringLiteral("Cot.Rateio"),
                                            QStringLiteral("Cot.Cliente"), QStringLiteral("Diferença")});
    grdChecagem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdChecagem->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lc->addWidget(grdChecagem);
    auto* tot = new QHBoxLayout;
    lblCotasRateio = Nomeado(new QLabel(gbChecagem), "lblCotasRateio");
    lblCotasCliente = Nomeado(new QLabel(gbChecagem), "lblCotasCliente");
    lblDiferenca = Nomeado(new QLabel(gbChecagem), "lblDiferenca");
    btnImpDiferenca = Nomeado(new QPushButton(QStringLiteral("&Imp.Diferença"), gbChecagem), "btnImpDiferenca");
    btnFechaChecagem = Nomeado(new QPushButton(QStringLiteral("Fechar"), gbChecagem), "btnFechaChecagem");
    for (QWidget* w : std::initializer_list<QWidget*>{lblCotasRateio, lblCotasCliente, lblDiferenca, btnImpDiferenca, btnFechaChecagem})
        tot->addWidget(w);
    lc->addLayout(tot);
    // The group stays hidden until btnChecarClick has filled it, so the print button inside it can
    // be reached only after a check has loaded m_checagem.
    gbChecagem->hide();
    v->addWidget(gbChecagem);

    lblStatus = Nomeado(new QLabel(this), "lblStatus");
    v->addWidget(lblStatus);
    auto* b = new QHBoxLayout;
    btnGravar = Nomeado(new QPushButton(QStringLiteral("&Gravar Cálculo"), this), "btnGravar");
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir Cálculo"), this), "btnImprimir");
    btnChecar = Nomeado(new QPushButton(QStringLiteral("&Checar Cotas Rateio x Cotas Cliente"), this), "btnChecar");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // In a QDialog, Enter clicks an autoDefault button. Turning that off on these four keeps Enter
    // in a field from saving or printing.
    for (QPushButton* p : {btnGravar, btnImprimir, btnChecar, btnFechar}) {
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    v->addLayout(b);
    EnterComoTab(this);

    connect(btnGravar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnGravarClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnChecar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnChecarClick(); }); });
    connect(btnImpDiferenca, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImpDiferencaClick(); }); });
    connect(btnFechaChecagem, &QPushButton::clicked, gbChecagem, &QWidget::hide);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbCliente, &QComboBox::currentIndexChanged, this, [this] { ExecutaAcao([this] { carregaVeiculos(); }); });
    // Proposes the full amount as a single installment, but only while the installment is zero.
    // With a total of 900.00 and an installment already set to 300.00, the 300.00 stays.
    auto copiaTotal = [this] {
        if (valor(edtValorParcela).isZero()) mostraValor(edtValorParcela, valor(edtValorSinistro));
    };
    connect(edtValorSinistro, &QLineEdit::editingFinished, this, copiaTotal);
    connect(edtPlacaTerceiro, &QLineEdit::editingFinished, this, copiaTotal);
    resize(760, 600);
    // Has to come last, since inicia fills, renames, disables and hides widgets created above. It
    // runs inside the constructor, before the dialog is shown.
    ExecutaAcao([this] { inicia(); });
}

void TformCopRateio::inicia()
{
    // Every parameter looked up through p further down is named in this list; a new lookup needs
    // its name added here too.
    const ParametrosLidos p({QStringLiteral("CP_DESC_SIN"), QStringLiteral("CP_VERIFICACAO_OPC"), QStringLiteral("CP_VERIFICACAO_BLOQ"),
                             QStringLiteral("CP_TIPO_OUTROS_VLRS"), QStringLiteral("CP_DESC_OUTROS_VLRS"), QStringLiteral("CP_TIPO")});
    m_titulo = p[QStringLiteral("CP_DESC_SIN")].Texto().trimmed();
    if (m_titulo.isEmpty()) m_titulo = QStringLiteral("Sinistros");
    setWindowTitle(QStringLiteral("Rateio de ") + m_titulo);
    // A stored option outside the list is pulled to the nearest entry: 5 selects index 2 and -1
    // selects index 0. The next parameter can lock the user to that choice.
    cbVerificacao->setCurrentIndex(std::clamp(p.Inteiro(QStringLiteral("CP_VERIFICACAO_OPC")), 0, 2));
    cbVerificacao->setEnabled(!p[QStringLiteral("CP_VERIFICACAO_BLOQ")].Ligado());
    // Mode 2 replaces the captions set above. m_titulo changes along with the window title because
    // btnImprimirClick builds the heading of the preview from it.
    if (m_modo == 2) {
        lblNumero->setText(QStringLiteral("Nº Docto"));
        lblData->setText(QStringLiteral("Data"));
        lblValor->setText(QStringLiteral("Vlr.F.Reserva"));
        m_titulo = QStringLiteral("Fundo de Reserva");
        setWindowTitle(QStringLiteral("Rateio de Fundo de Reserva"));
        // With the value 2 the title comes entirely from CP_DESC_OUTROS_VLRS, without the "Rateio
        // de" prefix. A blank description falls back to the reserve fund name, so neither the
        // window nor the report is left untitled.
        if (p.Inteiro(QStringLiteral("CP_TIPO_OUTROS_VLRS")) == 2) {
            lblValor->setText(QStringLiteral("Vlr.Rateio"));
            m_titulo = p[QStringLiteral("CP_DESC_OUTROS_VLRS")].Texto().trimmed();
            if (m_titulo.isEmpty()) m_titulo = QStringLiteral("Fundo de Reserva");
            setWindowTitle(m_titulo);
        }
        btnChecar->setEnabled(false);
        btnImpDiferenca->setEnabled(false);
    } else {
        // Outside mode 2 the list stays on its blank first entry, whose data is 0, so
        // btnGravarClick sends 0 as codTipoRateio and the preview keeps its normal title.
        cbTipoRateio->setEnabled(false);
    }
    // These widgets are hidden but still exist, so btnGravarClick can read them without testing
    // CP_TIPO.
    if (p[QStringLiteral("CP_TIPO")].Igual(QStringLiteral("A")))
        for (QWidget* w : std::initializer_list<QWidget*>{cbVeiculo, lblVeiculo, edtPlacaTerceiro, lblPlacaTerceiro}) w->hide();

    // The lists and the cooperative's figures, once the window is shown.
    cbTipoRateio->addItem(QString(), 0);
    // The types follow the blank entry with data 0 added just before. That entry stands for no
    // type, which is why later code tests for a value above zero.
    QSqlQuery t = dmSYS->Executa(QStringLiteral("SELECT CODTIPORATEIO, NOME FROM COP_TIPORATEIO ORDER BY NOME"));
    while (t.next()) cbTipoRateio->addItem(t.value(1).toString().trimmed(), t.value(0).toInt());
    const JanelaAdesao j = JanelaAdesaoVeiculos();
    // Each end of the joining window is handled separately: one without a valid date keeps today's
    // date, given by novaData.
    if (j.inicio.isValid()) dtAdesaoIni->setDate(j.inicio);
    if (j.fim.isValid()) dtAdesaoFim->setDate(j.fim);
    const DadosAtuais d = DadosAtuaisCooperativa();
    lblDadosAtuais->setText(QStringLiteral("Dados Atuais:  Clientes: %1   Veículos: %2   Cotas: %3")
                                .arg(d.membros)
                                .arg(d.veiculos)
                                .arg(cotasTexto(d.cotas)));
    QSignalBlocker bloqueio(cbCliente);
    PreencheAssociados(cbCliente, -1);
    mostraValor(edtValorSinistro, Currency());
    mostraValor(edtValorParcela, Currency());
    m_somaGravada = Currency();
    if (m_modo == 3)
        carregaSinistro();
    else
        mostraNumero();
}

// Fills the window from the row of m_idSinistro. When there is no such row it throws before
// touching a field, and the exception leaves inicia for the ExecutaAcao call in the constructor.
void TformCopRateio::carregaSinistro()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTEMISSAO, DTVENCIMENTO, VALORPARCELA, VALORTOTAL, NUMERO_BO, MOTIVO, LOCAL, TERCEIRO, "
                                                "PLACATERCEIRO, ID_CLIFOR, CODVEICULO, NUMPARCELA, NUMSINISTRO FROM COP_SINISTRO WHERE ID_SINISTRO = ?"),
                                 {m_idSinistro});
    if (!q.next()) throw RecusaCooperativa(QStringLiteral("Sinistro não encontrado!"));
    dtOcorrencia->setDate(q.value(0).toDate());
    dtVencimento->setDate(q.value(1).toDate());
    mostraValor(edtValorParcela, Currency::deTextoOuZero(q.value(2).toString()));
    mostraValor(edtValorSinistro, Currency::deTextoOuZero(q.value(3).toString()));
    edtBO->setText(q.value(4).toString().trimmed());
    edtMotivo->setText(q.value(5).toString().trimmed());
    edtLocal->setText(q.value(6).toString().trimmed());
    edtTerceiro->setText(q.value(7).toString().trimmed());
    edtPlacaTerceiro->setText(q.value(8).toString().trimmed());
    cbCliente->setCurrentIndex(std::max(0, cbCliente->findData(q.value(9).toInt())));
    cbVeiculo->setCurrentIndex(std::max(0, cbVeiculo->findData(q.value(10).toInt())));
    // Number and installment are taken from the row, not from ProximoNumero, and btnGravarClick
    // sends them back unchanged in the Lancamento.
    m_parcela = q.value(11).toInt();
    m_numero = q.value(12).toInt();
    edtParcela->setText(QString::number(m_parcela));
    edtNumero->setText(numero6(m_numero));
    lblNumero->setText(QStringLiteral("Nº Rateio"));
    // The stored facts of the claim are locked. Disabling cbCliente has a second effect:
    // btnGravarClick asks for a client only while that list is enabled, so a stored claim without
    // one can still be processed.
    for (QWidget* w : std::initializer_list<QWidget*>{dtOcorrencia, dtVencimento, edtValorParcela, edtValorSinistro, cbCliente, cbVeiculo,
                                                      edtMotivo, edtLocal, edtBO})
        w->setEnabled(false);
}

// With no client selected, currentData is an invalid QVariant and toInt gives 0, so PreenchePlacas
// is called with 0.
void TformCopRateio::carregaVeiculos() { PreenchePlacas(cbVeiculo, cbCliente->currentData().toInt()); }

// While m_numero is 0 the number shown is a proposal from ProximoNumero. The definitive one is in
// the result of GravaRateio, which btnGravarClick writes over it. Once m_numero is set, further
// installments keep showing that number.
void TformCopRateio::mostraNumero()
{
    edtNumero->setText(numero6(m_numero > 0 ? m_numero : ProximoNumero(tipo())));
    edtParcela->setText(QString::number(m_parcela));
}

bool TformCopRateio::eventFilter(QObject* o, QEvent* e)
{
    // Delete or Backspace in the member list empties it.
    if (o == cbCliente && e->type() == QEvent::KeyPress) {
        // The list is not editable, so these keys have no text to delete; they select the first
        // entry instead. Returning true ends the event here, and other keys go on to the base
        // class.
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Delete || k == Qt::Key_Backspace) {
            cbCliente->setCurrentIndex(0);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// The amounts of the form live in the text of the fields and are parsed again at each use, so a
// value set with mostraValor and one typed by the user are read in the same way.
Currency TformCopRateio::valor(QLineEdit* e) const { return Currency::deTextoOuZero(e->text()); }

void TformCopRateio::mostraValor(QLineEdit* e, Currency v) { e->setText(v.formatado(2, true)); }

// Gathers the choice of vehicles as it stands at the moment of the call. Saving, previewing and
// checking all use it, so equal fields give the three the same selection.
Selecao TformCopRateio::selecao() const
{
    return Selecao{cbVerificacao->currentIndex(), dtOcorrencia->date(), dtAdesaoIni->date(), dtAdesaoFim->date()};
}

// Validates the fields, saves one installment through GravaRateio and then prepares the next one.
// In mode 3 it stops after the save, because there the window handles just the installment it was
// opened with.
void TformCopRateio::btnGravarClick()
{
    lblStatus->clear();
    if (valor(edtValorSinistro) <= Currency() || valor(edtValorParcela) <= Currency()) {
        Dialogos::MostraAviso(MsgValoresInvalidos);
        return;
    }
    if (!PegaParametro(QStringLiteral("CP_ACEITA_SEMCLI")).Ligado() && cbCliente->currentData().toInt() <= 0 && cbCliente->isEnabled()) {
        Dialogos::MostraAviso(QStringLiteral("Escolha o cliente que gerou o sinistro!"));
        cbCliente->setFocus();
        return;
    }
    Lancamento l;
    l.modo = m_modo;
    l.idSinistro = m_idSinistro;
    l.numero = m_numero;
    l.parcela = m_parcela;
    // A missing or negative id is sent as 0, the value for no client. This can be reached when
    // CP_ACEITA_SEMCLI is on or the list is disabled.
    l.idCliFor = std::max(0, cbCliente->currentData().toInt());
    l.codVeiculo = cbVeiculo->currentData().toInt();
    l.codTipoRateio = cbTipoRateio->currentData().toInt();
    l.ocorrencia = dtOcorrencia->date();
    l.vencimento = dtVencimento->date();
    l.valorTotal = valor(edtValorSinistro);
    l.valorParcela = valor(edtValorParcela);
    l.motivo = edtMotivo->text();
    l.local = edtLocal->text();
    l.bo = edtBO->text();
    l.terceiro = edtTerceiro->text();
    const QString placa = edtPlacaTerceiro->text();
    // Because of the input mask, an untouched field returns its fixed hyphen, "-", and not an
    // empty text. Requiring a letter or digit turns that into an empty plate, while "ABC-1234" is
    // kept with its hyphen.
    l.placaTerceiro = placa.contains(QRegularExpression(QStringLiteral("[A-Z0-9]"))) ? placa : QString();
    l.selecao = selecao();
    Gravado g;
    // A refusal shows its message and returns before any counter moves, so the same installment
    // can be corrected and saved again. Other exceptions are not caught here and go up to
    // ExecutaAcao.
    try {
        g = GravaRateio(l);
    } catch (const RecusaCooperativa& e) {
        Dialogos::MostraAviso(QString::fromStdString(e.what()));
        return;
    }
    for (const Membro& m : g.calculo.membros) lstProgresso->addItem(m.nome);
    lblValorCota->setText(QStringLiteral("Valor da Cota: ") + g.calculo.valorCota.formatado());
    lblStatus->setText(QStringLiteral("Processamento efetuado com sucesso!"));
    edtNumero->setText(numero6(g.numero));
    m_somaGravada += l.valorParcela;
    if (m_modo != 3) {
        m_numero = g.numero;
        // Compares the claim's total with what this window has saved so far. For 900.00 with a
        // first installment of 300.00, 600.00 remain: m_parcela becomes 2 and 600.00 is proposed,
        // which the user may lower. Saving the 600.00 leaves zero and calls novoSinistro. If more
        // than the total was saved, the remainder is negative and the fields are kept, with the
        // focus on the date.
        const Currency resto = l.valorTotal - m_somaGravada;
        if (resto > Currency()) {
            ++m_parcela;
            edtParcela->setText(QString::number(m_parcela));
            mostraValor(edtValorParcela, resto);
            // addMonths falls back to the last day of a shorter month, and each step starts from
            // the date in the field: 31 January gives 28 February in a common year, and the next
            // step then gives 28 March.
            dtVencimento->setDate(dtVencimento->date().addMonths(1));
            edtValorParcela->setFocus();
            edtValorParcela->selectAll();
        } else if (resto.isZero()) {
            novoSinistro();
        } else {
            dtOcorrencia->setFocus();
        }
    }
    lstProgresso->clear();
}

// The claim is completely apportioned: the window is ready for the next one.
void TformCopRateio::novoSinistro()
{
    // These three go back together. A leftover m_numero would attach the next claim to the
    // finished one, and a leftover m_somaGravada would make its remainder too small.
    m_numero = 0;
    m_parcela = 1;
    m_somaGravada = Currency();
    mostraValor(edtValorSinistro, Currency());
    mostraValor(edtValorParcela, Currency());
    for (QLineEdit* e : {edtMotivo, edtLocal, edtBO}) e->clear();
    cbCliente->setCurrentIndex(0);
    cbVeiculo->setCurrentIndex(0);
    const QDate hoje = QDate::currentDate();
    for (QDateEdit* d : {dtAdesaoFim, dtOcorrencia, dtVencimento}) d->setDate(hoje);
    // Must follow the reset of m_numero and m_parcela, since it asks for a new number only when
    // m_numero is 0.
    mostraNumero();
    dtOcorrencia->setFocus();
}

// Calculates from the current fields and opens the report without calling GravaRateio, leaving the
// number, installment and running sum as they were. The amount divided is the installment, not the
// claim's total.
void TformCopRateio::btnImprimirClick()
{
    lblStatus->clear();
    Calculo c;
    try {
        c = CalculaRateio(selecao(), valor(edtValorParcela));
    } catch (const RecusaCooperativa& e) {
        Dialogos::MostraAviso(QString::fromStdString(e.what()));
        return;
    }
    CabecalhoPrevisao cab;
    cab.titulo = QStringLiteral("Previsão de Rateio de ") + m_titulo;
    // A chosen type replaces the whole heading, including the "Previsão de Rateio de" text, and
    // does not add to it.
    if (cbTipoRateio->currentData().toInt() > 0) cab.titulo = QStringLiteral("Tipo de Rateio: ") + cbTipoRateio->currentText();
    cab.parcela = valor(edtValorParcela);
    cab.vencimento = dtVencimento->date();
    cab.ocorrencia = dtOcorrencia->date();
    cab.cliente = cbCliente->currentData().toInt() > 0 ? cbCliente->currentText() : QString();
    cab.bo = edtBO->text().trimmed();
    lblValorCota->setText(QStringLiteral("Valor da Cota: ") + c.valorCota.formatado());
    Relatorio::Saida::previa(PrevisaoRateio(c, cab), windowTitle());
}

// Compares quotas for the current selection, fills the grid and opens the group. The result
// replaces m_checagem, so the difference report reflects the last check made.
void TformCopRateio::btnChecarClick()
{
    lblStatus->clear();
    lstProgresso->clear();
    m_checagem = ChecaCotas(selecao());
    grdChecagem->setRowCount(int(m_checagem.size()));
    Currency c1, c2, dif;
    for (int i = 0; i < m_checagem.size(); ++i) {
        const LinhaChecagem& l = m_checagem[i];
        // A cell is left blank when its flag is off, which keeps a missing quota apart from one
        // that is present with the value zero. The sums below add the fields without looking at
        // the flags.
        const QStringList celulas = {QString::number(l.codigo), l.nome, l.temCota1 ? cotasTexto(l.cota1) : QString(),
                                     l.temCota2 ? cotasTexto(l.cota2) : QString(), l.temDiferenca ? cotasTexto(l.diferenca) : QString()};
        for (int k = 0; k < celulas.size(); ++k) grdChecagem->setItem(i, k, new QTableWidgetItem(celulas[k]));
        c1 += l.cota1;
        c2 += l.cota2;
        dif += l.diferenca;
    }
    lblCotasRateio->setText(QStringLiteral("Cotas no Rateio: ") + cotasTexto(c1));
    lblCotasCliente->setText(QStringLiteral("Cotas Rel.Cliente: ") + cotasTexto(c2));
    lblDiferenca->setText(QStringLiteral("Diferença Cotas: ") + cotasTexto(dif));
    lblStatus->setText(QStringLiteral("Processamento efetuado com sucesso!"));
    gbChecagem->show();
}

// Prints only the rows flagged with a difference, without running the check again. The date in the
// heading is read from the field at the time of printing.
void TformCopRateio::btnImpDiferencaClick()
{
    QList<LinhaChecagem> diferentes;
    for (const LinhaChecagem& l : m_checagem)
        if (l.temDiferenca) diferentes << l;
    Relatorio::Saida::previa(DiferencaCotas(diferentes, dtOcorrencia->date()), windowTitle());
}

namespace Cooperativa {

// Turns a finished calculation into a document: member rows in the body, the claim's data in the
// title band and the totals in the summary. It takes all it needs as arguments and reads nothing
// from the window.
Relatorio::Documento PrevisaoRateio(const Calculo& c, const CabecalhoPrevisao& cab)
{
    using namespace Relatorio;
    // The names here are the keys that Colunas refers to, and acrescenta gives its values in this
    // same order; a change to one needs the matching change in the others. Quotas and shares go in
    // as formatted text.
    auto dados = std::make_shared<TabelaMemoria>(
        QStringList{QStringLiteral("NOME"), QStringLiteral("CODCF"), QStringLiteral("COTAS"), QStringLiteral("VALORRATEIO"), QStringLiteral("NUMVEICULO")});
    for (const Membro& m : c.membros)
        dados->acrescenta({m.nome, m.codigo, cotasTexto(m.cotas), m.parte.formatado(2, true), m.veiculos});
    Definicao d = ModeloRelatorio::Novo(cab.titulo, true);
    const double w = ModeloRelatorio::Largura(d);
    d.dados = dados;
    d.bandaTitulo.altura = 22;
    d.bandaTitulo.texto({0, 0, w / 2, 5}, QStringLiteral("Valor da Cota: ") + c.valorCota.formatado()).tamanho(9);
    d.bandaTitulo.texto({w / 2, 0, w / 2, 5},
                        QStringLiteral("Valor da Parcela: ") + cab.parcela.formatado(2, true) + QStringLiteral("  Vencto: ") +
                            cab.vencimento.toString(QStringLiteral("dd/MM/yyyy")))
        .tamanho(9);
    d.bandaTitulo.texto({0, 6, w / 2, 5}, QStringLiteral("Data da Ocorrência: ") + cab.ocorrencia.toString(QStringLiteral("dd/MM/yyyy"))).tamanho(9);
    d.bandaTitulo.texto({w / 2, 6, w / 2, 5}, QStringLiteral("Nº Ocorrência: ") + cab.bo).tamanho(9);
    d.bandaTitulo.texto({0, 12, w, 5}, QStringLiteral("Cliente da Ocorrência: ") + cab.cliente).tamanho(9);
    const auto dir = Alinhamento::Direita;
    ModeloRelatorio::Colunas(d, {{"NOME", "Nome do Cliente", 90}, {"CODCF", "Código", 20, "", dir}, {"COTAS", "Nº Cotas", 25, "", dir},
                                 {"VALORRATEIO", "Valor Parcela", 30, "", dir}, {"NUMVEICULO", "Nº Veículos", 25, "", dir}});
    // The last text starts at 12 and is 5 high, ending at 17, so a height of 18 holds it. A
    // further line needs a taller band.
    d.resumo.altura = 18;
    d.resumo.linha({0, 0.5}, {w, 0.5});
    d.resumo.texto({0, 2, 60, 5}, QStringLiteral("Total de Clientes: ") + QString::number(c.membros.size())).negrito().tamanho(9);
    d.resumo.texto({0, 7, 60, 5}, QStringLiteral("Total de Cotas: ") + cotasTexto(c.totais.cotas)).negrito().tamanho(9);
    // Prints the sum of the shares next to the installment they came from, so a gap between the
    // two, such as one left by rounding, can be seen on paper.
    d.resumo.texto({0, 12, 120, 5}, QStringLiteral("Valor Total: R$ ") + c.somaPartes.formatado(2, false) + QStringLiteral("   (parcela R$ ") +
                                        cab.parcela.formatado(2, false) + QLatin1Char(')'))
        .negrito()
        .tamanho(9);
    return diagrama(d);
}

// Lists the rows exactly as received; btnImpDiferencaClick does the filtering beforehand. An empty
// list gives a total of 0 clients and a zero sum.
Relatorio::Documento DiferencaCotas(const QList<LinhaChecagem>& linhas, const QDate& ocorrencia)
{
    using namespace Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(
        QStringList{QStringLiteral("NOME"), QStringLiteral("CODIGO"), QStringLiteral("COTA1"), QStringLiteral("DIF"), QStringLiteral("COTA2")});
    Currency soma;
    for (const LinhaChecagem& l : linhas) {
        dados->acrescenta({l.nome, l.codigo, cotasTexto(l.cota1), cotasTexto(l.diferenca), cotasTexto(l.cota2)});
        soma += l.diferenca;
    }
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Diferenca de cotas do Rateio do dia: ") + ocorrencia.toString(QStringLiteral("dd/MM/yy")), true);
    d.dados = dados;
    const auto dir = Alinhamento::Direita;
    ModeloRelatorio::Colunas(d, {{"NOME", "Nome do Cliente", 90}, {"CODIGO", "Código", 20, "", dir}, {"COTA1", "Cot.Rateio", 25, "", dir},
                                 {"DIF", "Diferenca", 25, "", dir}, {"COTA2", "Cot.Cliente", 25, "", dir}});
    d.resumo.altura = 8;
    d.resumo.texto({0, 2, 60, 5}, QStringLiteral("Total de Clientes: ") + QString::number(linhas.size())).negrito().tamanho(9);
    // Right aligned to end at 110 + 50 = 160, which equals the widths of the columns up to DIF, 90
    // + 20 + 25 + 25. Changing one of those widths means moving this total as well.
    d.resumo.texto({110, 2, 50, 5}, cotasTexto(soma)).negrito().tamanho(9).alinha(dir);
    return diagrama(d);
}

} // namespace Cooperativa
