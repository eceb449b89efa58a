/*
 * Edits the CT-e row of one freight and writes the text file built from it. The constructor fills
 * the lists, loads the freight into m_frete and its proposed row into m_cte, and mostra puts that
 * row on screen. Saving goes the other way: coleta gathers the widgets into m_cte, the row is
 * written, then read back and shown. The caption of btnSalvar is the only record of whether the
 * window is in edit, so it must be set before mostra or habilitaBotoes runs. Generating the file
 * is open only outside edit, and therefore works from the row as loaded or last saved.
 */
#include "verticals/freight/formTraCTE.h"

#include "framework/Parametros.h"
#include "framework/ServicosFiscais.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/core/Texto.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/freight/CampoData.h"
#include "verticals/freight/ConsultaFrete.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace Frete;

namespace {

QComboBox* listaCte(QWidget* pai, const char* nome, const QStringList& itens = {})
{
    auto* c = Nomeado(new QComboBox(pai), nome);
    c->addItems(itens);
    return c;
}

// The list's entry of `id` (the first, empty one when none).
void escolheCte(QComboBox* c, const QVariant& id)
{
    // An unknown id falls back to index 0 just as a null one does, so a key no longer in the list
    // shows as the blank entry.
    const int k = id.isNull() ? -1 : c->findData(id.toInt());
    c->setCurrentIndex(k >= 0 ? k : 0);
}

// The entry whose leading digit is `digito` (the first when none).
void escolheDigitoCte(QComboBox* c, const QString& digito)
{
    // Index 0 is set first, so an empty digit or one that no entry starts with leaves the first
    // entry chosen. When several entries start with it, the first of them wins.
    c->setCurrentIndex(0);
    for (int i = 0; i < c->count(); ++i)
        if (!digito.isEmpty() && c->itemText(i).startsWith(digito)) {
            c->setCurrentIndex(i);
            return;
        }
}

// Keeps blank apart from zero: an empty field gives a null value for the column, while a typed 0
// gives a zero amount.
QVariant valorCte(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(Currency::deTextoOuZero(t).paraTextoSql(2));
}
QString mostraValorCte(const QVariant& v) { return v.isNull() ? QString() : Currency::deTextoOuZero(v.toString()).formatado(); }
// Like valorCte, but with four decimals and a point as separator: an amount of 12.5 is kept as
// "12.5000". A blank field gives null.
QVariant quantidadeCte(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(QString::number(Currency::deTextoOuZero(t).toDouble(), 'f', 4));
}
// Shows a stored quantity with a decimal comma, so 12.5 appears as "12,5000"; null shows as an
// empty field.
QString mostraQuantidadeCte(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(Currency::deTextoOuZero(v.toString()).toDouble(), 'f', 4).replace(QLatin1Char('.'), QLatin1Char(','));
}
// The leading character is the code that is stored or sent for a choice; escolheDigitoCte finds
// the entry again from it.
QString primeiroCte(const QComboBox* c) { return c->currentText().left(1); }

// Runs a step of this window under ExecutaAcao. The two refusal types are turned into a plain
// warning here, and Abort() then ends the step, so a refusal thrown deep in coleta or the file
// building needs no handling by its caller.
void passoCte(const std::function<void()>& f)
{
    ExecutaAcao([&f] {
        try {
            f();
        } catch (const RecusaFrete& r) {
            Dialogos::MostraAviso(r.mensagem());
            Abort();
        } catch (const RecusaArquivo& r) {
            Dialogos::MostraAviso(r.mensagem());
            Abort();
        }
    });
}

} // namespace

// Builds the widgets, connects them and only then loads the data. The caption given to btnSalvar
// here already means "in edit"; the loading step at the end corrects it once the freight is known.
TformTraCTE::TformTraCTE(QWidget* dono, int codFrete, int trecho) : QDialog(dono), m_codFrete(codFrete), m_trecho(trecho)
{
    setObjectName(QStringLiteral("formTraCTE"));
    setWindowTitle(QStringLiteral("Conhecimento de Frete Eletrônico"));
    auto* v = new QVBoxLayout(this);
    pnDados = new QWidget(this);
    pnDados->setObjectName(QStringLiteral("pnDados"));
    auto* g = new QGridLayout(pnDados);
    g->setContentsMargins(0, 0, 0, 0);

    cbRemetente = listaCte(pnDados, "cbRemetente");
    cbDestinatario = listaCte(pnDados, "cbDestinatario");
    cbCFOP = listaCte(pnDados, "cbCFOP");
    lblNatureza = Nomeado(new QLabel(pnDados), "lblNatureza");
    cbIcms = listaCte(pnDados, "cbIcms", SituacoesIcmsCte());
    edtBaseIcms = Nomeado(new QLineEdit(pnDados), "edtBaseIcms");
    edtAliquota = Nomeado(new QLineEdit(pnDados), "edtAliquota");
    edtValorIcms = Nomeado(new QLineEdit(pnDados), "edtValorIcms");
    edtPercReducao = Nomeado(new QLineEdit(pnDados), "edtPercReducao");
    edtCarga = Nomeado(new QLineEdit(pnDados), "edtCarga");
    for (int k = 0; k < 3; ++k) {
        edtQtde[k] = Nomeado(new QLineEdit(pnDados), QStringLiteral("edtQtde%1").arg(k + 1).toUtf8().constData());
        cbUnidade[k] = listaCte(pnDados, QStringLiteral("cbUnidade%1").arg(k + 1).toUtf8().constData());
        edtTipoMedida[k] = Nomeado(new QLineEdit(pnDados), QStringLiteral("edtTipoMedida%1").arg(k + 1).toUtf8().constData());
    }
    edtPrevChegada = NovoCampoData(pnDados, "edtPrevChegada");
    // This list and those for emission, modal, service, finality, pickup and full load are not
    // part of the CT-e row: mostra and coleta leave them alone, and only btnGerarClick reads them.
    // They start from their defaults each time the window opens, and since they sit in pnDados
    // they can be changed only while in edit.
    cbImpressao = listaCte(pnDados, "cbImpressao", ImpressoesCte());
    cbEmissao = listaCte(pnDados, "cbEmissao", EmissoesCte());
    cbModal = listaCte(pnDados, "cbModal", ModaisCte());
    cbServico = listaCte(pnDados, "cbServico", ServicosCte());
    cbPagamento = listaCte(pnDados, "cbPagamento", PagamentosCte());
    cbFinalidade = listaCte(pnDados, "cbFinalidade", FinalidadesCte());
    cbRetira = listaCte(pnDados, "cbRetira", RetiradasCte());
    // Pickup starts on its second entry, unlike the other fixed lists, which start on the first.
    cbRetira->setCurrentIndex(1);
    cbLotacao = listaCte(pnDados, "cbLotacao", LotacoesCte());
    cbTomador = listaCte(pnDados, "cbTomador", TomadoresCte());
    cbTipoCte = listaCte(pnDados, "cbTipoCte", TiposCte());
    edtPeso = Nomeado(new QLineEdit(pnDados), "edtPeso");
    edtVolume = Nomeado(new QLineEdit(pnDados), "edtVolume");
    edtObservacao = Nomeado(new QPlainTextEdit(pnDados), "edtObservacao");
    edtObservacao->setMaximumHeight(70);

    int l = 0;
    // Lays one grid row of one or two label and field pairs, then moves `l` on. Rows added by hand
    // below must advance `l` themselves, or the next pair would land on top of them.
    const auto par = [&](const QString& r1, QWidget* w1, const QString& r2 = {}, QWidget* w2 = nullptr) {
        g->addWidget(new QLabel(r1, pnDados), l, 0);
        g->addWidget(w1, l, 1);
        if (w2) {
            g->addWidget(new QLabel(r2, pnDados), l, 2);
            g->addWidget(w2, l, 3);
        }
        ++l;
    };
    par(QStringLiteral("*Remetente"), cbRemetente, QStringLiteral("*Destinatário"), cbDestinatario);
    par(QStringLiteral("*CFOP"), cbCFOP, QStringLiteral("Natureza"), lblNatureza);
    par(QStringLiteral("*Icms"), cbIcms, QStringLiteral("Perc.Redução"), edtPercReducao);
    par(QStringLiteral("Base ICMS"), edtBaseIcms, QStringLiteral("Alíquota"), edtAliquota);
    par(QStringLiteral("Valor do ICMS"), edtValorIcms, QStringLiteral("*Prev.Chegada"), edtPrevChegada);
    par(QStringLiteral("*Produto Predominante da Carga"), edtCarga);
    auto* medidas = new QGridLayout;
    medidas->addWidget(new QLabel(QStringLiteral("*Qtidade"), pnDados), 0, 0);
    medidas->addWidget(new QLabel(QStringLiteral("*Unidade"), pnDados), 0, 1);
    medidas->addWidget(new QLabel(QStringLiteral("*Tipo Medida"), pnDados), 0, 2);
    for (int k = 0; k < 3; ++k) {
        medidas->addWidget(edtQtde[k], k + 1, 0);
        medidas->addWidget(cbUnidade[k], k + 1, 1);
        medidas->addWidget(edtTipoMedida[k], k + 1, 2);
    }
    // The measures have three columns of their own, so they go in a nested grid that spans all
    // four columns of the outer one.
    g->addLayout(medidas, l++, 0, 1, 4);
    par(QStringLiteral("*Forma de Impressão"), cbImpressao, QStringLiteral("*Forma de Emissão"), cbEmissao);
    par(QStringLiteral("*Modal"), cbModal, QStringLiteral("*Tipo de Serviço"), cbServico);
    par(QStringLiteral("*Forma  Pagamento"), cbPagamento, QStringLiteral("*Finalidade da Emissão"), cbFinalidade);
    par(QStringLiteral("*Recebedor Retira no Aeroporto, Filial, Port ou Estacao de Destino"), cbRetira, QStringLiteral("*Indicador lotação"), cbLotacao);
    par(QStringLiteral("*Tomador Serviço"), cbTomador, QStringLiteral("Tipo CTE"), cbTipoCte);
    par(QStringLiteral("*Peso Total"), edtPeso, QStringLiteral("*Qtde Volume"), edtVolume);
    g->addWidget(new QLabel(QStringLiteral("Observação"), pnDados), l, 0);
    g->addWidget(edtObservacao, l++, 1, 1, 3);
    v->addWidget(pnDados);

    auto* barra = new QHBoxLayout;
    btnSalvar = Nomeado(new QPushButton(QStringLiteral("Salvar"), this), "btnSalvar");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("Cancelar"), this), "btnCancelar");
    btnGerar = Nomeado(new QPushButton(QStringLiteral("&Gerar CT.Eletrônico"), this), "btnGerar");
    btnConfiguracoes = Nomeado(new QPushButton(QStringLiteral("Confi&gurações"), this), "btnConfiguracoes");
    btnPlovex = Nomeado(new QPushButton(QStringLiteral("Plovex"), this), "btnPlovex");
    for (QPushButton* b : {btnSalvar, btnCancelar, btnGerar, btnConfiguracoes, btnPlovex}) {
        // Without this, Enter in a field would press a button of the dialog instead of moving to
        // the next field.
        b->setAutoDefault(false);
        barra->addWidget(b);
    }
    barra->addStretch();
    v->addLayout(barra);
    EnterComoTab(this);

    connect(btnSalvar, &QPushButton::clicked, this, [this] { passoCte([this] { btnSalvarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnGerar, &QPushButton::clicked, this, [this] { passoCte([this] { btnGerarClick(); }); });
    connect(btnPlovex, &QPushButton::clicked, this, [this] { passoCte([this] { btnPlovexClick(); }); });
    connect(btnConfiguracoes, &QPushButton::clicked, this, [this] { ServicosFiscais::EdicaoEmitente(this); });
    // The nature text travels with each CFOP entry under Qt::UserRole + 1, beside the key held in
    // the default role, so changing the entry needs no query.
    connect(cbCFOP, &QComboBox::currentIndexChanged, this, [this] { lblNatureza->setText(cbCFOP->currentData(Qt::UserRole + 1).toString()); });
    // editingFinished comes from the user leaving a field or pressing Enter, not from setText, so
    // showing a stored row does not recalculate its tax.
    for (QLineEdit* e : {edtBaseIcms, edtAliquota, edtValorIcms}) connect(e, &QLineEdit::editingFinished, this, [this] { calculaIcms(); });
    // For the same reason this is activated and not currentIndexChanged: it fires on a choice by
    // the user, not when mostra selects the stored entry.
    connect(cbIcms, &QComboBox::activated, this, [this] { calculaIcms(); });

    passoCte([this] {
        m_frete = CarregaFrete(m_codFrete);
        const QList<ItemLista> clientes = Clientes();
        for (QComboBox* c : {cbRemetente, cbDestinatario}) {
            // The blank entry carries key 0, which coleta turns into null. It must stay first,
            // because escolheCte falls back to index 0.
            c->addItem(QString(), 0);
            for (const ItemLista& i : clientes) c->addItem(i.nome, i.id);
        }
        cbCFOP->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCFOP, CFOP, NATUREZA FROM ENS_CFOP ORDER BY CFOP"));
        while (q.next()) {
            cbCFOP->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
            cbCFOP->setItemData(cbCFOP->count() - 1, q.value(2).toString().trimmed(), Qt::UserRole + 1);
        }
        q = dmSYS->Executa(QStringLiteral("SELECT CODUNIDADE, NOME FROM TRA_UNIDADE ORDER BY NOME"));
        // The result is kept in a list because three combo boxes are filled from it, while the
        // query is walked only once.
        QList<ItemLista> unidades;
        while (q.next()) unidades << ItemLista{q.value(0).toInt(), q.value(1).toString().trimmed()};
        for (QComboBox* c : cbUnidade) {
            c->addItem(QString(), 0);
            for (const ItemLista& u : unidades) c->addItem(u.nome, u.id);
        }
        // A CT-e not yet filled starts in edit with what the freight proposes.
        m_cte = PropostaCte(m_frete);
        // The caption comes before mostra, which ends in habilitaBotoes and reads the mode from
        // it.
        btnSalvar->setText(CtePreenchido(m_frete) ? QStringLiteral("Editar") : QStringLiteral("Salvar"));
        mostra();
    });
}

// The mode is the caption itself: "Salvar" means in edit, "Editar" read-only. Rewording the button
// or giving it an "&" shortcut would make this false at all times, so the text must change here
// and wherever it is set.
bool TformTraCTE::editando() const { return btnSalvar->text() == QLatin1String("Salvar"); }

// Puts m_cte on screen and sets the buttons for the current mode. Whatever was typed and not
// collected is overwritten, so it is called only after loading or saving.
void TformTraCTE::mostra()
{
    const auto c = [this](const char* coluna) { return m_cte.value(QLatin1String(coluna)); };
    escolheCte(cbRemetente, c("CODREMETENTE"));
    escolheCte(cbDestinatario, c("CODDESTINATARIO"));
    escolheCte(cbCFOP, c("CODCFOP"));
    // Set directly as well, because choosing the entry that is already current emits no change
    // signal.
    lblNatureza->setText(cbCFOP->currentData(Qt::UserRole + 1).toString());
    escolheDigitoCte(cbIcms, c("CODICMS").toString().trimmed());
    escolheDigitoCte(cbPagamento, c("PAGAMENTO").toString().trimmed());
    escolheDigitoCte(cbTomador, c("TOMADORSERVICO").toString().trimmed());
    // TIPOCTE holds the position in the list, not a leading digit, so the order of TiposCte
    // matters to stored rows. A position outside the list shows the first entry, and text that is
    // no number counts as 0.
    const int tipo = c("TIPOCTE").toString().trimmed().toInt();
    cbTipoCte->setCurrentIndex(tipo >= 0 && tipo < cbTipoCte->count() ? tipo : 0);
    edtBaseIcms->setText(mostraValorCte(c("BASECALCICMS")));
    edtAliquota->setText(mostraValorCte(c("ALIQUOTAICMS")));
    edtValorIcms->setText(mostraValorCte(c("VALORICMS")));
    edtPercReducao->setText(mostraValorCte(c("PERCREDICMS")));
    edtCarga->setText(c("CARGAPREDOMINANTE").toString());
    for (int k = 0; k < 3; ++k) {
        // The first measure has no number in two of its columns: QTEMEDIDA and TIPOMEDIDA are
        // followed by QTEMEDIDA2 and TIPOMEDIDA2. The unit columns count from CODUNIDADE1, hence
        // the two ways of building the names. coleta must build the same ones.
        const QString s = k == 0 ? QString() : QString::number(k + 1);
        edtQtde[k]->setText(mostraQuantidadeCte(m_cte.value(QStringLiteral("QTEMEDIDA") + s)));
        escolheCte(cbUnidade[k], m_cte.value(QStringLiteral("CODUNIDADE%1").arg(k + 1)));
        edtTipoMedida[k]->setText(m_cte.value(QStringLiteral("TIPOMEDIDA") + s).toString());
    }
    MostraData(edtPrevChegada, c("DTPREVCHEGADA").toDate());
    edtPeso->setText(mostraQuantidadeCte(c("PESOTOTAL")));
    edtVolume->setText(c("VOLUME").isNull() ? QString() : c("VOLUME").toString());
    edtObservacao->setPlainText(c("OBSERVACAO").toString());
    habilitaBotoes();
}

// Copies the fields into m_cte without writing anything. Columns that have no field here keep the
// value they were loaded with, because the entries are inserted into the existing row.
void TformTraCTE::coleta()
{
    // The blank entry's key 0 becomes null, so the row never points to a record with code 0.
    const auto id = [](const QComboBox* c) { return c->currentData().toInt() > 0 ? QVariant(c->currentData().toInt()) : QVariant(); };
    m_cte.insert(QStringLiteral("CODREMETENTE"), id(cbRemetente));
    m_cte.insert(QStringLiteral("CODDESTINATARIO"), id(cbDestinatario));
    m_cte.insert(QStringLiteral("CODCFOP"), id(cbCFOP));
    m_cte.insert(QStringLiteral("CODICMS"), primeiroCte(cbIcms));
    m_cte.insert(QStringLiteral("PAGAMENTO"), primeiroCte(cbPagamento));
    m_cte.insert(QStringLiteral("TOMADORSERVICO"), primeiroCte(cbTomador));
    m_cte.insert(QStringLiteral("TIPOCTE"), QString::number(cbTipoCte->currentIndex()));
    m_cte.insert(QStringLiteral("BASECALCICMS"), valorCte(edtBaseIcms));
    m_cte.insert(QStringLiteral("ALIQUOTAICMS"), valorCte(edtAliquota));
    m_cte.insert(QStringLiteral("VALORICMS"), valorCte(edtValorIcms));
    m_cte.insert(QStringLiteral("PERCREDICMS"), valorCte(edtPercReducao));
    m_cte.insert(QStringLiteral("CARGAPREDOMINANTE"), edtCarga->text().trimmed().toUpper());
    for (int k = 0; k < 3; ++k) {
        const QString s = k == 0 ? QString() : QString::number(k + 1);
        m_cte.insert(QStringLiteral("QTEMEDIDA") + s, quantidadeCte(edtQtde[k]));
        m_cte.insert(QStringLiteral("CODUNIDADE%1").arg(k + 1), id(cbUnidade[k]));
        m_cte.insert(QStringLiteral("TIPOMEDIDA") + s, edtTipoMedida[k]->text().trimmed().toUpper());
    }
    const QDate chegada = LeData(edtPrevChegada);
    // The arrival date is the one value refused here. The throw comes before GravaLinhaCte, so
    // nothing is written and the window stays in edit.
    if (!chegada.isValid()) throw RecusaFrete(QStringLiteral("Informe a previsão de chegada!"));
    m_cte.insert(QStringLiteral("DTPREVCHEGADA"), chegada);
    m_cte.insert(QStringLiteral("PESOTOTAL"), quantidadeCte(edtPeso));
    const QString volume = edtVolume->text().trimmed();
    // A blank volume is stored as null; text that is not a whole number becomes 0.
    m_cte.insert(QStringLiteral("VOLUME"), volume.isEmpty() ? QVariant() : QVariant(volume.toInt()));
    m_cte.insert(QStringLiteral("OBSERVACAO"), edtObservacao->toPlainText());
}

// Applies the mode to the widgets: in edit the data panel and Cancelar are open, outside it the
// settings and the file generation. It has to be called after each change of the caption.
void TformTraCTE::habilitaBotoes()
{
    const bool e = editando();
    btnCancelar->setEnabled(e);
    pnDados->setEnabled(e);
    btnConfiguracoes->setEnabled(!e);
    btnGerar->setEnabled(!e);
}

// Works out the tax as base times rate over 100, rounded to two places: 1234.56 at 7 gives
// 86.4192, shown as 86.42. Since leaving the value field runs this too, a value typed over the
// result is replaced. Outside edit it returns at once and the stored value stays on screen.
void TformTraCTE::calculaIcms()
{
    if (!editando()) return;
    const Currency base = Currency::deTextoOuZero(edtBaseIcms->text()), aliquota = Currency::deTextoOuZero(edtAliquota->text());
    if (base > Currency() && aliquota > Currency()) {
        edtValorIcms->setText(Currency::deDouble(base.toDouble() * aliquota.toDouble() / 100).arredondado(2).formatado());
    } else {
        // With no positive base or rate, both the value and the rate go to zero, so the base has
        // to be filled in before a rate will stay.
        edtValorIcms->setText(Currency().formatado());
        edtAliquota->setText(Currency().formatado());
    }
}

// One button with two roles. In read-only mode it just switches to edit; in edit it collects,
// writes and returns to read-only. If coleta or the write throws, the caption is still "Salvar"
// and the entries remain for correction.
void TformTraCTE::btnSalvarClick()
{
    if (!editando()) {
        btnSalvar->setText(QStringLiteral("Salvar"));
        habilitaBotoes();
        return;
    }
    coleta();
    GravaLinhaCte(m_codFrete, m_cte);
    // The freight is read back so that the screen, and a file generated next, show what was stored
    // and not what was typed.
    m_frete = CarregaFrete(m_codFrete);
    m_cte = m_frete.cte;
    btnSalvar->setText(QStringLiteral("Editar"));
    mostra();
    // The batch is offered only after the row is written; declining it leaves the CT-e saved.
    if (cbRemetente->currentText().contains(QLatin1String("PLOVEX"), Qt::CaseInsensitive)) btnPlovexClick();
}

void TformTraCTE::btnPlovexClick()
{
    // The test is on the name of the sender shown in the list, ignoring case. It is repeated here
    // because the button can also be pressed on its own, in either mode.
    if (!cbRemetente->currentText().contains(QLatin1String("PLOVEX"), Qt::CaseInsensitive)) {
        Dialogos::MostraAviso(QStringLiteral("Remetente inválido!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Deseja incluir no lote de envio?"))) return;
    // A false result means the CT-e was already in the batch, so adding it twice only brings a
    // notice.
    if (!IncluiNoLoteCte(m_codFrete)) Dialogos::MostraAviso(QStringLiteral("CTE já se encontra no lote!"));
}

// Builds the import file and closes the window once it is written. The parameter is used as the
// path of the file itself, and an empty one stops everything before a number is drawn.
void TformTraCTE::btnGerarClick()
{
    const QString arquivo = PegaParametro(QStringLiteral("ES_PASTA_NFE")).Texto().trimmed();
    if (arquivo.isEmpty()) throw RecusaFrete(QStringLiteral("Informe o arquivo do conhecimento eletrônico no parâmetro ES_PASTA_NFE."));
    EscolhasCte e;
    e.impressao = primeiroCte(cbImpressao);
    e.emissao = primeiroCte(cbEmissao);
    // The modal code takes two characters, while the other choices take one.
    e.modal = cbModal->currentText().left(2);
    e.servico = primeiroCte(cbServico);
    e.finalidade = primeiroCte(cbFinalidade);
    e.retira = primeiroCte(cbRetira);
    e.lotacao = primeiroCte(cbLotacao);
    // The file's values are checked before the number is drawn: a refused file uses none.
    LinhasCte(DadosCteDoFrete(m_frete, m_trecho, e, 1));
    const int numero = NumeroCte(m_codFrete);
    // Read again after the number is drawn, so the final lines are built from the freight as it
    // now stands.
    m_frete = CarregaFrete(m_codFrete);
    const QStringList linhas = LinhasCte(DadosCteDoFrete(m_frete, m_trecho, e, numero));
    try {
        GravaCte(arquivo, linhas);
    } catch (const std::exception& x) {
        Dialogos::MostraErro(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, QString::fromUtf8(x.what())));
        // The window stays open after a failed write, so the generation can be tried again. The
        // number has been drawn by this point.
        return;
    }
    Dialogos::MostraAviso(QStringLiteral("Conhecimento Eletrônico gerado com sucesso!"));
    accept();
}
