/*
 * Turns one invoice, identified by its ID_MOVIMENTO, into text lines and writes them to the file
 * named by the parameter ES_PASTA_NFE. The layout buttons all end in gera(), which stores the
 * typed observations, loads the note again, composes the lines, writes the file and may offer to
 * start the issuer. Closing passes through done(), which stores the observations once more. The
 * database is therefore the link between the memos and the file: text reaches the file only after
 * it has been saved.
 */
#include "fiscal/invoices/formNotaFiscalEletronica.h"

#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "framework/Parametros.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Processos.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Joins two parameter texts with one space, "A" and "B" giving "A B". The space is added even when
// one of them is empty.
QString juntaObservacoes(const char* a, const char* b)
{
    return PegaParametro(QString::fromLatin1(a)).Texto() + QLatin1Char(' ') + PegaParametro(QString::fromLatin1(b)).Texto();
}

} // namespace

TformNotaFiscalEletronica::TformNotaFiscalEletronica(QWidget* dono, int idMovimento) : QDialog(dono), m_id(idMovimento)
{
    setObjectName(QStringLiteral("formNotaFiscalEletronica"));
    setWindowTitle(QStringLiteral("Nota Fiscal Eletrônica"));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Caminho do arquivo"), this));
    pnPasta = Nomeado(new QLabel(this), "pnPasta");
    pnPasta->setFrameShape(QFrame::Panel);
    pnPasta->setFrameShadow(QFrame::Sunken);
    raiz->addWidget(pnPasta);
    raiz->addWidget(new QLabel(QStringLiteral("Observação de interesse do contribuinte"), this));
    dbmObservacao = Nomeado(new QPlainTextEdit(this), "dbmObservacao");
    raiz->addWidget(dbmObservacao);
    raiz->addWidget(new QLabel(QStringLiteral("Observação de interesse do Fisco"), this));
    dbmObsFisco = Nomeado(new QPlainTextEdit(this), "dbmObsFisco");
    raiz->addWidget(dbmObsFisco);
    raiz->addWidget(new QLabel(QStringLiteral("Observação Automática (cálculo na geração do arquivo, se houver crédito ICMS)"), this));
    Memo1 = Nomeado(new QPlainTextEdit(this), "Memo1");
    // For reading only: gera() takes nothing from Memo1 or Memo2.
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("PERMITE O APROVEITAMENTO DO CREDITO DE ICMS NO VALOR DE \nR$ 0,00 CORRESPONDENTE A ALIQUOTA DE 0,00%."));
    Memo1->setMaximumHeight(60);
    raiz->addWidget(Memo1);
    Memo2 = Nomeado(new QPlainTextEdit(this), "Memo2");
    Memo2->setReadOnly(true);
    Memo2->setMaximumHeight(50);
    raiz->addWidget(Memo2);
    auto* baixo = new QHBoxLayout;
    cbCont = Nomeado(new QCheckBox(QStringLiteral("Contingência"), this), "cbCont");
    baixo->addWidget(cbCont);
    baixo->addStretch();
    btnGerar = Nomeado(new QPushButton(QStringLiteral("&Gerar NF.Eletrônica"), this), "btnGerar");
    baixo->addWidget(btnGerar);
    btnversao400 = Nomeado(new QPushButton(QStringLiteral("Versão 4.00"), this), "btnversao400");
    // Hidden but still usable, because click() needs a button to be enabled, not visible;
    // btnGerarClick depends on that.
    btnversao400->setVisible(false);
    baixo->addWidget(btnversao400);
    raiz->addLayout(baixo);
    resize(473, 420);
    // The older generations' buttons stand beyond the window's width: reachable by the keyboard and
    // by the generate button, not seen.
    btnversao310 = Nomeado(new QPushButton(QStringLiteral("Versão 3.10"), this), "btnversao310");
    // Placed by hand and in no layout, so the position holds at any window size; a window widened
    // past 700 pixels would uncover both buttons.
    btnversao310->setGeometry(700, 380, 90, 25);
    btnverso2x0 = Nomeado(new QPushButton(QStringLiteral("Versão 2.0"), this), "btnverso2x0");
    btnverso2x0->setGeometry(700, 350, 90, 25);

    pnPasta->setText(PegaParametro(QStringLiteral("ES_PASTA_NFE")).Texto());
    m_nota = CarregaNotaTxtNFe(m_id);
    // Empty observations take the configured defaults.
    dbmObservacao->setPlainText(m_nota.observacao.isEmpty() ? juntaObservacoes("ES_OBS_NF_1", "ES_OBS_NF_2") : m_nota.observacao.join(QLatin1Char('\n')));
    dbmObsFisco->setPlainText(m_nota.observacaoFisco.isEmpty() ? juntaObservacoes("ES_OBS_NF_F1", "ES_OBS_NF_F2")
                                                               : m_nota.observacaoFisco.join(QLatin1Char('\n')));
    if (!m_nota.enderecoFaturamento.isEmpty()) Memo2->appendPlainText(m_nota.enderecoFaturamento);

    connect(btnGerar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnGerarClick(); }); });
    connect(btnversao400, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnversao400Click(); }); });
    connect(btnversao310, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnversao310Click(); }); });
    connect(btnverso2x0, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnverso2x0Click(); }); });
}

// ES_NFE_VERSAO: 2 the 2.00 layout, 3 the 4.00 layout, anything else 1.10 (3.10 only by its own button).
void TformNotaFiscalEletronica::btnGerarClick()
{
    // Layouts 2.00 and 4.00 are started by clicking their buttons, so they run through the same
    // connected handlers as a direct press.
    const ValorParametro versao = PegaParametro(QStringLiteral("ES_NFE_VERSAO"));
    if (versao.Igual(2))
        btnverso2x0->click();
    else if (versao.Igual(3))
        btnversao400->click();
    else
        gera(LeiauteTxtNFe::V110);
}

// Besides the layout passed on, the choice changes three things in gera(): 4.00 and 3.10 carry a
// time zone, while 1.10 alone reads the contingency series and skips the issuer.
void TformNotaFiscalEletronica::btnversao400Click() { gera(LeiauteTxtNFe::V400); }
void TformNotaFiscalEletronica::btnversao310Click() { gera(LeiauteTxtNFe::V310); }
void TformNotaFiscalEletronica::btnverso2x0Click() { gera(LeiauteTxtNFe::V200); }

// accept() and reject() both come through here, which is why the saving sits in this method and
// not in a button handler. After a successful generation the texts are written a second time.
void TformNotaFiscalEletronica::done(int r)
{
    ExecutaAcao([this] { gravaObservacoes(); });
    QDialog::done(r);
}

// The typed observations kept on the note, a note without freight payer taking the issuer's.
void TformNotaFiscalEletronica::gravaObservacoes()
{
    // Both updates belong to one transaction, and commit is reached only when neither has thrown,
    // so the two observations are stored together.
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET OBSERVACAO = ? WHERE ID_MOVIMENTO = ?"), {dbmObservacao->toPlainText(), m_id});
    // COALESCE fills the freight type only where it is null: a stored 0 stays 0, a null becomes 1.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET OBSERVACAOFISCO = ?, CODTIPOFRETE = COALESCE(CODTIPOFRETE, 1) WHERE ID_MOVIMENTO = ?"),
                   {dbmObsFisco->toPlainText(), m_id});
    t.commit();
}

void TformNotaFiscalEletronica::gera(LeiauteTxtNFe leiaute)
{
    // Must come before the load below, which reads the note back with the typed texts and the
    // freight type just filled in. The observations thus stay stored even if the generation is
    // refused later.
    gravaObservacoes();
    // A fresh load rather than m_nota, which still holds the note as it was when the window
    // opened.
    NotaTxtNFe nota = CarregaNotaTxtNFe(m_id);
    const bool comFuso = leiaute == LeiauteTxtNFe::V400 || leiaute == LeiauteTxtNFe::V310;
    OpcoesTxtNFe o;
    o.contingencia = cbCont->isChecked();
    if (leiaute == LeiauteTxtNFe::V110) o.serieContingencia = PegaParametro(QStringLiteral("ES_NFE_CONT")).Texto();
    o.crt = PegaParametro(QStringLiteral("ES_NFE_CRT")).Inteiro(3);
    o.codigoPadrao = PegaParametro(QStringLiteral("ES_NFE_CODPREF")).Igual(2);
    o.nomeCurto = PegaParametro(QStringLiteral("ES_NF_PRINOME")).Ligado();
    QStringList linhas;
    // The time zone is worked out inside the try so that a refusal from it is shown like one from
    // the composition. Only RecusaTxtNFe is caught; other exceptions leave gera(). After a refusal
    // no file is written and the window stays open.
    try {
        if (comFuso)
            o.fusoHorario = FusoHorarioTxtNFe(PegaParametro(QStringLiteral("ES_LOCALHORA_NFE")).Texto(),
                                              PegaParametro(QStringLiteral("ES_TIPOHORA_NFE")).Texto());
        o.horaEmissao = HoraServidor();
        o.horaEntrada = HoraServidor();
        linhas = ComposicaoTxtNFe(nota, o, leiaute);
    } catch (const RecusaTxtNFe& r) {
        Dialogos::MostraErro(QString::fromUtf8(r.what()));
        return;
    }
    // Checked after the composition, so a problem with the note is reported before a missing path.
    // A path of blanks counts as missing.
    const QString arquivo = PegaParametro(QStringLiteral("ES_PASTA_NFE")).Texto().trimmed();
    if (arquivo.isEmpty()) {
        Dialogos::MostraErro(QStringLiteral("Informe o arquivo da NF-e no parâmetro ES_PASTA_NFE."));
        return;
    }
    try {
        GravaTxtNFe(arquivo, linhas);
    } catch (const std::exception& e) {
        // Both values go in one arg() call, which replaces them in a single pass: a path that
        // itself contains "%2" is shown as it is.
        Dialogos::MostraErro(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, QString::fromUtf8(e.what())));
        return;
    }
    Dialogos::MostraAviso(QStringLiteral("Nota Fiscal gerada com sucesso!"));
    // The issuer is not offered for layout 1.10.
    const QString emissor = leiaute == LeiauteTxtNFe::V110 ? QString() : PegaParametro(QStringLiteral("ES_NFE_EMISSOR")).Texto();
    // A value of five characters or fewer, including the empty one set for 1.10, skips the issuer
    // and goes straight to accept().
    if (emissor.size() > 5) {
        QString comando;
        try {
            // The parameter names a text file whose content is the command line. It is read before
            // the question, so an unreadable file is reported without asking; the window then
            // stays open although the invoice file is already written.
            comando = LeArquivoTexto(emissor);
        } catch (const std::exception& e) {
            Dialogos::MostraErro(QString::fromUtf8(e.what()));
            return;
        }
        if (Dialogos::Confirma(QStringLiteral("Abrir o Emissor de Nota Fiscal Eletrônica?"))) {
            // A file holding just "-" stands for no command configured, and nothing is started.
            if (comando.trimmed() == QLatin1String("-"))
                Dialogos::MostraErro(QStringLiteral("Configure o caminho no Menu Estoque, Configurações, Parâmetro 880!"));
            else
                Processos::IniciaLinhaComando(comando);
        }
    }
    // Also reached when the user declines the issuer or the command is "-", as the invoice file
    // exists by then.
    accept();
}
