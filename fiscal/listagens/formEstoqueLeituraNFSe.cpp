/*
 * Reads a return file of the municipality's NFS-e and shows what came of it. The user picks or
 * types a path, and the text and XML buttons both end in le, which differs only by the type it is
 * given. The work is done by RetornoNFSe::Processa, which also gets the destination folder from a
 * parameter; le turns its result or its exception into log lines and messages.
 */
#include "fiscal/listagens/formEstoqueLeituraNFSe.h"

#include "fiscal/listagens/RetornoNFSe.h"
#include "framework/Parametros.h"
#include "framework/TrataErro.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TformEstoqueLeituraNFSe::TformEstoqueLeituraNFSe(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueLeituraNFSe"));
    setWindowTitle(QStringLiteral("Leitura/gravação do número da NF no XML/TXT da NFS-e"));
    ePasta = new QLineEdit(this);
    ePasta->setObjectName(QStringLiteral("ePasta"));
    ePasta->setMinimumWidth(420);
    btnFat = new QPushButton(QStringLiteral("..."), this);
    btnFat->setObjectName(QStringLiteral("btnFat"));
    btnConverter = new QPushButton(QStringLiteral("Ler TXT"), this);
    btnConverter->setObjectName(QStringLiteral("btnConverter"));
    btnLerXMLRetorno = new QPushButton(QStringLiteral("Ler XML"), this);
    btnLerXMLRetorno->setObjectName(QStringLiteral("btnLerXMLRetorno"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMinimumHeight(260);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Arquivo XML NFS-e"), this));
    linha->addWidget(ePasta, 1);
    linha->addWidget(btnFat);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    // btnFat is included although it sits in the other row: any of the three could otherwise react
    // to Enter in the path field.
    for (QPushButton* b : {btnFat, btnConverter, btnLerXMLRetorno}) b->setAutoDefault(false);
    botoes->addWidget(btnConverter);
    botoes->addWidget(btnLerXMLRetorno);
    auto* l = new QVBoxLayout(this);
    l->addLayout(linha);
    l->addLayout(botoes);
    l->addWidget(Memo1);
    connect(btnFat, &QPushButton::clicked, this, &TformEstoqueLeituraNFSe::btnFatClick);
    connect(btnConverter, &QPushButton::clicked, this, &TformEstoqueLeituraNFSe::btnConverterClick);
    connect(btnLerXMLRetorno, &QPushButton::clicked, this, &TformEstoqueLeituraNFSe::btnLerXMLRetornoClick);
}

void TformEstoqueLeituraNFSe::btnFatClick()
{
    QFileDialog d(this, QStringLiteral("Localizar retorno nfs-e prefeitura"),
                  Caminhos::mapeia(PegaParametro(QStringLiteral("ES_PASTA_NFSE_INI")).Texto().trimmed()));
    d.setObjectName(QStringLiteral("dlgArquivo"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::ExistingFile);
    // Cancelling leaves the path already in the field untouched.
    if (Dialogos::Modal(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
    ePasta->setText(d.selectedFiles().first());
}

// The type travels as an int because the header names no RetornoNFSe type; le casts it back.
void TformEstoqueLeituraNFSe::btnConverterClick() { le(int(RetornoNFSe::Tipo::Texto)); }
void TformEstoqueLeituraNFSe::btnLerXMLRetornoClick() { le(int(RetornoNFSe::Tipo::Xml)); }

void TformEstoqueLeituraNFSe::le(int tipo)
{
    Memo1->clear();
    // Kept unmapped because the final message quotes the folder as configured; only Processa
    // receives the mapped path.
    const QString pastaFim = PegaParametro(QStringLiteral("ES_PASTA_NFSE_FIM")).Texto().trimmed();
    // Declared outside the try because the result is shown after it, where errors have already
    // returned.
    RetornoNFSe::Resultado r;
    try {
        r = RetornoNFSe::Processa(RetornoNFSe::Tipo(tipo), Caminhos::mapeia(ePasta->text().trimmed()), Caminhos::mapeia(pastaFim));
    } catch (const RetornoNFSe::Recusa& e) {
        // A text file that can't be opened is noted in the memo; the same refusal for XML opens a
        // dialog. The choice hangs on the exact message, so rewording it in RetornoNFSe would send
        // the text case to the dialog too.
        if (tipo == int(RetornoNFSe::Tipo::Texto) && e.mensagem() == QLatin1String("Erro na abertura do arquivo !!!"))
            Memo1->appendPlainText(e.mensagem());
        else
            Dialogos::MostraErro(e.mensagem());
        return;
    } catch (const std::exception& e) {
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
        return;
    }
    Memo1->appendPlainText(r.log.join(QLatin1Char('\n')));
    Dialogos::Mensagem(r.mensagem);
    // The move is reported apart from the reading: its failure gives a warning after the result
    // message. With no move and no error text, nothing more is shown.
    if (r.movido)
        Dialogos::Mensagem(QStringLiteral("Arquivo XML movido para a pasta ") + pastaFim);
    else if (!r.erroMovimento.isEmpty())
        Dialogos::MostraAviso(r.erroMovimento);
}
