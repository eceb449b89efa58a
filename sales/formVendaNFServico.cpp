/*
 * Reads the service invoice data held on one service line into a dialog and writes back what the
 * user typed. The constructor builds the boxes and fills them with one query on the line's id;
 * grava turns the texts into a NotaFiscalServico and hands it to GravaNotaFiscalServico. Both save
 * buttons share grava and differ only in its argument. The dialog is accepted only after that call
 * has returned, so a refused entry leaves it open with the texts still there.
 */
#include "sales/formVendaNFServico.h"

#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/ComponentesVenda.h"
#include "sales/EncerramentoServico.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QVBoxLayout>

TformVendaNFServico::TformVendaNFServico(QWidget* owner, int idMovimento, int idServicoOS)
    : QDialog(owner), m_idMovimento(idMovimento), m_idServicoOS(idServicoOS)
{
    setObjectName(QStringLiteral("gbNF"));
    setWindowTitle(QStringLiteral("NF Serviço"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lblServicoNF = new QLabel(this);
    lblServicoNF->setObjectName(QStringLiteral("lblServicoNF"));
    lblValorNF = new QLabel(this);
    lblValorNF->setObjectName(QStringLiteral("lblValorNF"));
    dbeNumeroNF = new QLineEdit(this);
    dbeNumeroNF->setObjectName(QStringLiteral("dbeNumeroNF"));
    // Nine digits at most keep the number within an int: 999999999 is below the limit of
    // 2147483647, so toInt in grava cannot overflow.
    dbeNumeroNF->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), dbeNumeroNF));
    dbeDtEmissaoNF = new QLineEdit(this);
    dbeDtEmissaoNF->setObjectName(QStringLiteral("dbeDtEmissaoNF"));
    dbeDtEmissaoNF->setInputMask(QStringLiteral("99/99/9999;_"));
    dbeObsNF = new QLineEdit(this);
    dbeObsNF->setObjectName(QStringLiteral("dbeObsNF"));
    dbeObsNF->setMaxLength(50);
    f->addRow(QStringLiteral("Número:"), dbeNumeroNF);
    f->addRow(QStringLiteral("Emissão:"), dbeDtEmissaoNF);
    f->addRow(QStringLiteral("Observação:"), dbeObsNF);
    f->addRow(QStringLiteral("Serviço:"), lblServicoNF);
    f->addRow(QStringLiteral("Valor:"), lblValorNF);
    raiz->addLayout(f);
    auto* b = new QHBoxLayout;
    btnGravaNF = BotaoVenda(this, "btnGravaNF", QStringLiteral("Grava"));
    btngravatodos = BotaoVenda(this, "btngravatodos", QStringLiteral("Grava em todos"), QStringLiteral("Gravar em todos os serviços da nota"));
    btnCancelaNF = BotaoVenda(this, "btnCancelaNF", QStringLiteral("Cancela"));
    b->addStretch();
    for (QPushButton* p : {btnGravaNF, btngravatodos, btnCancelaNF}) b->addWidget(p);
    raiz->addLayout(b);
    connect(btnGravaNF, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { grava(false); }); });
    connect(btngravatodos, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { grava(true); }); });
    connect(btnCancelaNF, &QPushButton::clicked, this, &QDialog::reject);

    // The LEFT JOINs keep the line when either name is missing, and COALESCE prefers the name in
    // ENS_SERVICOAVULSO to the one in the service register. The cast holds the total at two
    // decimals: 3 x 10.50 gives 31.50.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT L.NUMERONF, L.DTEMISSAONF, L.OBSERVACAONF, COALESCE(A.NOME, S.NOME), "
                                                "CAST(L.VALOR * L.QUANTIDADE AS NUMERIC(15,2)) FROM ENS_SERVICOSOS L "
                                                "LEFT JOIN ENS_SERVICO S ON S.CODENSSERVICO = L.CODENSSERVICO "
                                                "LEFT JOIN ENS_SERVICOAVULSO A ON A.ID_SERVICOSOS = L.ID_SERVICOSOS WHERE L.ID_SERVICOSOS = ?"),
                                 {idServicoOS});
    if (q.next()) {
        if (!q.value(0).isNull()) dbeNumeroNF->setText(q.value(0).toString());
        if (!q.value(1).isNull()) dbeDtEmissaoNF->setText(q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        dbeObsNF->setText(q.value(2).toString().trimmed());
        lblServicoNF->setText(q.value(3).toString().trimmed());
        lblValorNF->setText(FormataFloat(QStringLiteral("#,##0.00"), MoedaDe(q.value(4))));
    }
    dbeNumeroNF->setFocus();
}

void TformVendaNFServico::grava(bool todos)
{
    NotaFiscalServico nf;
    const QString numero = dbeNumeroNF->text().trimmed();
    bool ok = true;
    const int n = numero.toInt(&ok);
    // The test for an empty text comes first because toInt also reports failure on it, and a blank
    // number is accepted. "000" passes the validator but gives n = 0 and is refused here.
    if (!numero.isEmpty() && (!ok || n <= 0)) {
        Dialogos::MostraAviso(QStringLiteral("Número da nota de serviço inválido!"));
        dbeNumeroNF->setFocus();
        Abort();
    }
    if (!numero.isEmpty()) nf.numero = n;
    // With the input mask, text() drops the blanks but keeps the slashes, so an untouched box
    // reads "//". Without the slashes it is empty and the date stays unset, while a half-typed
    // "12//" leaves "12" and goes on to be refused as an invalid date.
    const QString data = dbeDtEmissaoNF->text().remove(QLatin1Char('/')).trimmed();
    if (!data.isEmpty()) {
        nf.emissao = QDate::fromString(dbeDtEmissaoNF->text(), QStringLiteral("dd/MM/yyyy"));
        if (!nf.emissao.isValid()) {
            Dialogos::MostraAviso(QStringLiteral("Data de emissão inválida!"));
            dbeDtEmissaoNF->setFocus();
            Abort();
        }
    }
    nf.observacao = dbeObsNF->text().trimmed();
    // A line id of 0 stands for every service line of the note, which is why the movement's id
    // goes along in both cases.
    GravaNotaFiscalServico(m_idMovimento, todos ? 0 : m_idServicoOS, nf);
    accept();
}
