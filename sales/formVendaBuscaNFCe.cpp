// The sale list's NFC-e: "Gerar NFC-e" on the current sale opens the panel, "Enviar NFCe" hands
// the document of the sale's fiscal copy to the command monitor in its fixed folder, and the answer
// timer follows the answer as the sale print form does.
#include "sales/formVendaBusca.h"

#include "fiscal/issuing/DadosNFe.h"
#include "fiscal/issuing/MonitorNFe.h"
#include "fiscal/issuing/RespostaNFe.h"
#include "fiscal/issuing/dmNFE.h"
#include "framework/dmSYS.h"
#include "platform/core/Espera.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/NFCeVenda.h"
#include "sales/RespostaNFCeVenda.h"
#include "stock/dmENS.h"
#include "stock/formEstoqueReprocessaSaldo.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

#include <exception>

namespace {

// The list always speaks to the monitor in its fixed folder, never in a user's own.
QString pastaNFCeDaLista() { return QString::fromLatin1(MonitorNFe::PastaPadrao); }

// Filling an empty box selects its first item, so entry 0 is the default. EnviarNFCe reads boxes
// made here by currentIndex, which makes the order of a list part of its meaning: moving or
// inserting an entry changes what is sent.
QComboBox* caixaNFCeDaLista(QWidget* dono, const char* nome, const QStringList& itens)
{
    auto* c = Nomeado(new QComboBox(dono), nome);
    c->addItems(itens);
    return c;
}

} // namespace

// Builds the panel hidden and its timer stopped. GerarNFCe shows the panel, EnviarNFCe starts the
// timer and the close button hides the panel again, so the widgets live as long as the window and
// the chosen options stay from one sale to the next.
void TformVendaBusca::montaPainelNFCe(QBoxLayout* layout)
{
    pnlLogSEFAZ = Nomeado(new QGroupBox(QStringLiteral("NFC-e"), this), "pnlLogSEFAZ");
    cbPresenciClienteNFe = caixaNFCeDaLista(pnlLogSEFAZ, "cbPresenciClienteNFe",
                                            {QStringLiteral("0-Não se aplica"), QStringLiteral("1-Operação presencial"),
                                             QStringLiteral("2-Não presencial, internet"), QStringLiteral("3-Não presencial, teleatendimento"),
                                             QStringLiteral("4-NFC-e entrega em domicílio"),
                                             QStringLiteral("5-Operação presencial, fora do estabelecimento"),
                                             QStringLiteral("9-Não presencial, outros")});
    // The index is one less than the printed number: "1-Normal", the default, is read as 0 and
    // "9-OffLine" as 8.
    cbFormaEmissao = caixaNFCeDaLista(pnlLogSEFAZ, "cbFormaEmissao",
                                      {QStringLiteral("1-Normal"), QStringLiteral("2-Contingencia"), QStringLiteral("3-SCAN"),
                                       QStringLiteral("4-DPEC"), QStringLiteral("5-FSDA"), QStringLiteral("6-SVCAN"), QStringLiteral("7-SVCRS"),
                                       QStringLiteral("8-SVCSP"), QStringLiteral("9-OffLine")});
    cbFinalidadeOperacao = caixaNFCeDaLista(pnlLogSEFAZ, "cbFinalidadeOperacao",
                                            {QStringLiteral("1 - NFe normal "), QStringLiteral("2 - NFe complementar "),
                                             QStringLiteral("3 - NFe de ajuste "), QStringLiteral("4 - Devolução/Retorno")});
    // The print form's forms of payment but its several-forms entry: one form for the whole note.
    cbFormaPagamento = caixaNFCeDaLista(pnlLogSEFAZ, "cbFormaPagamento", FormasPagamentoNFCe().mid(0, IndiceMaisFormas));
    lblRespostaServidor = Nomeado(new QLabel(QStringLiteral("Monitorando"), pnlLogSEFAZ), "lblRespostaServidor");
    lblRespostaServidor->setWordWrap(true);
    memoRetornoSaiTXT = Nomeado(new QPlainTextEdit(pnlLogSEFAZ), "memoRetornoSaiTXT");
    memoRetornoSaiTXT->setReadOnly(true);
    memoRetornoSaiTXT->setMaximumHeight(120);
    editPesquisa = Nomeado(new QLineEdit(QStringLiteral("0"), pnlLogSEFAZ), "editPesquisa");
    editPesquisa->hide();
    btnEnviarNFCe = Nomeado(new QPushButton(QStringLiteral("Enviar NFCe"), pnlLogSEFAZ), "btnEnviarNFCe");
    btnFecharLogSEFAZ = Nomeado(new QPushButton(QStringLiteral("Fechar"), pnlLogSEFAZ), "btnFecharLogSEFAZ");
    // Push buttons in a QDialog are auto-default, so without this Enter in another field could
    // press one of them.
    for (QPushButton* b : {btnEnviarNFCe, btnFecharLogSEFAZ}) b->setAutoDefault(false);

    auto* g = new QGridLayout(pnlLogSEFAZ);
    int coluna = 0;
    // The first element spells out std::pair and fixes the type for the braces after it. The
    // captions are narrow literals with accents, hence fromUtf8.
    for (auto [rotulo, caixa] : {std::pair{"Presença do cliente", cbPresenciClienteNFe}, {"Forma de Emissão", cbFormaEmissao},
                                 {"Finalidade NF-e", cbFinalidadeOperacao}, {"Forma Pagamento", cbFormaPagamento}}) {
        auto* r = new QLabel(QString::fromUtf8(rotulo), pnlLogSEFAZ);
        r->setBuddy(caixa);
        g->addWidget(r, 0, coluna);
        g->addWidget(caixa, 1, coluna++);
    }
    // After the four boxes coluna is 4: the buttons go in columns 4 and 5, and the label and the
    // memo below span 4 + 2 = 6 columns.
    g->addWidget(btnEnviarNFCe, 1, coluna);
    g->addWidget(btnFecharLogSEFAZ, 1, coluna + 1);
    g->addWidget(lblRespostaServidor, 2, 0, 1, coluna + 2);
    g->addWidget(memoRetornoSaiTXT, 3, 0, 1, coluna + 2);
    layout->addWidget(pnlLogSEFAZ);
    pnlLogSEFAZ->hide();

    Timer1 = Nomeado(new QTimer(this), "Timer1");
    Timer1->setInterval(Espera::intervalo(MonitorNFe::IntervaloResposta));
    connect(Timer1, &QTimer::timeout, this, [this] { ExecutaAcao([this] { Timer1Timer(); }); });
    connect(btnEnviarNFCe, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { EnviarNFCe(); }); });
    connect(btnFecharLogSEFAZ, &QPushButton::clicked, this, [this] {
        MonitorNFe::Apaga(RespostaNFe::NomeApaga, pastaNFCeDaLista());
        memoRetornoSaiTXT->clear();
        pnlLogSEFAZ->hide();
    });
}

// A sale whose copy already has its NFC-e gets the DANFC-e printed again; one without a fiscal copy
// is refused (the copy is made by the sale print form's NFC-e).
bool TformVendaBusca::nfceJaVinculada(int venda)
{
    // True means stop, with the user already told why: it covers a sale without a copy as well as
    // a copy already issued. False is returned only for an existing copy that has no NFC-e yet,
    // and the callers rely on that when they dereference CopiaVinculada without a test.
    const std::optional<CopiaDaVenda> copia = CopiaVinculada(venda);
    if (!copia) {
        Dialogos::MostraAviso(MensagemVendaSemCopiaFiscal);
        return true;
    }
    if (!copia->emitida) return false;
    Dialogos::MostraAviso(QStringLiteral("Essa Venda já tem uma NFC-e vinculada"));
    // The file is looked up by the copy's movement, not by the sale's. The print command is
    // written without starting Timer1, so the answer to a reprint is not followed here.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ARQUIVO FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {copia->copia.idMovimento});
    const QString arquivo = q.next() ? q.value(0).toString().trimmed() : QString();
    MonitorNFe::Comando(QStringLiteral("entImprimeNFC-e.txt"), QStringLiteral("NFe.ImprimirDanfe(\"%1\")").arg(MonitorNFe::ArgumentoAspas(arquivo)),
                        pastaNFCeDaLista());
    return true;
}

void TformVendaBusca::GerarNFCe()
{
    const int venda = idAtual();
    if (venda <= 0 || nfceJaVinculada(venda)) return;
    // Kept in fields, so moving to another row while the panel is open does not change which sale
    // is sent.
    m_vendaNFCe = venda;
    m_notaNFCe = CopiaVinculada(venda)->copia.idMovimento;
    pnlLogSEFAZ->show();
    memoRetornoSaiTXT->clear();
    // EnviarNFCe leaves the button disabled after a hand-over; opening the panel for a sale gives
    // it back.
    btnEnviarNFCe->setEnabled(true);
}

void TformVendaBusca::EnviarNFCe()
{
    // Disabled before the wait, so a second click cannot start another send. Within this method
    // only naoEnviada enables it again.
    btnEnviarNFCe->setEnabled(false);
    // The copy may have got its NFC-e since the panel was opened, so the check is repeated and the
    // copy's id read anew. m_vendaNFCe is 0 until GerarNFCe has accepted a sale.
    if (m_vendaNFCe <= 0 || nfceJaVinculada(m_vendaNFCe)) return;
    m_notaNFCe = CopiaVinculada(m_vendaNFCe)->copia.idMovimento;
    // Taken before the three-second pause: the document carries the time of the click, not the
    // time it is written.
    const QString momento = Espera::agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QString pasta = pastaNFCeDaLista();
    // A batch the monitor is still processing: nothing is sent.
    MonitorNFe::Apaga(RespostaNFe::NomeApaga, pasta);
    Espera::dorme(3000);
    if (LoteAindaEmProcessamento(lblRespostaServidor, pasta)) return;
    MostraSituacaoNFe(lblRespostaServidor, QStringLiteral("Enviando NF-e..."), "blue");

    OpcoesNFCeVenda o;
    o.formaEmissao = cbFormaEmissao->currentIndex();
    o.finalidade = cbFinalidadeOperacao->currentIndex();
    // The box holds the front part of FormasPagamentoNFCe(), cut by mid(0, IndiceMaisFormas), so
    // an index here is the same as in the full list.
    o.formaPagamento = cbFormaPagamento->currentIndex();
    o.textoFormaPagamento = cbFormaPagamento->currentText();
    o.origem = QStringLiteral("F7");   // the list's notes are the sale entry's: the box's form pays the whole note
    o.entrada = dmENS && dmENS->qryFoneTag == 1;
    o.dataHora = momento;
    o.volume = VolumeVenda(m_vendaNFCe);
    OrigemNFe origem;
    // Both ids are the fiscal copy's; the sale's own id served for the volume above.
    origem.idNota = m_notaNFCe;
    origem.idMovimento = m_notaNFCe;
    // Nothing reaches the monitor when the document cannot be made: the user is told why and may
    // send again once the register is put right.
    const auto naoEnviada = [this] {
        MostraSituacaoNFe(lblRespostaServidor, QStringLiteral("NFC-e não enviada"), "red");
        btnEnviarNFCe->setEnabled(true);
    };
    ComposicaoNFe c;
    try {
        c = ComponheNFCeVenda(CarregaDadosNFe(origem), o, BuscaIbgeDoDestinatario(Timer1));
    } catch (const std::exception&) {
        naoEnviada();
        // Rethrown so that the error still reaches the caller; naoEnviada has only reset the label
        // and the button.
        throw;
    }
    // The second way to fail: no exception, but an empty list of lines with the reason in erro.
    if (c.linhas.isEmpty()) {
        naoEnviada();
        Dialogos::MostraAviso(c.erro);
        return;
    }
    // The text is first written whole under provisorio.txt and Entrega then hands it over as
    // ent.txt, so the name ent.txt does not stand for a half-written document.
    MonitorNFe::Grava(QStringLiteral("provisorio.txt"), c.linhas, pasta);
    DMNFE->AbreConsultaNFe(m_notaNFCe);
    editPesquisa->setText(DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("NUMERONF")).AsString().trimmed());
    MonitorNFe::Entrega(QStringLiteral("provisorio.txt"), QStringLiteral("ent.txt"), pasta);
    // Started last: a tick uses m_notaNFCe, m_vendaNFCe and the number in editPesquisa, which must
    // belong to the note just handed over.
    Timer1->start();
}

// One tick of the answer timer. It keeps no state of its own: the request is built again from the
// fields and widgets, and AcompanhaRespostaNFCe does the work through the pointers and callbacks
// given here.
void TformVendaBusca::Timer1Timer()
{
    AcompanhamentoNFCe a;
    // A local copy for the lambda to capture by value, so releNota reopens this note even if
    // m_notaNFCe changes meanwhile.
    const int nota = m_notaNFCe;
    a.resposta = {.janela = this, .situacao = lblRespostaServidor, .timer = Timer1, .memo = memoRetornoSaiTXT, .pasta = pastaNFCeDaLista(),
                  .nota = nota, .pausa = 1000, .releNota = [nota] { DMNFE->AbreConsultaNFe(nota); }};
    a.formaEmissao = cbFormaEmissao;
    a.pesquisa = editPesquisa;
    a.idVenda = m_vendaNFCe;
    a.avisa = [](const QString& texto) { Dialogos::MostraAviso(texto); };
    a.baixaEstoque = [this] { AbreFormModal<TformEstoqueReprocessaSaldo>(this); };
    AcompanhaRespostaNFCe(a);
}
