#include "registers/otica/formOticaRelReceita.h"

#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TformOticaRelReceita::TformOticaRelReceita(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formOticaRelReceita"));
    setWindowTitle(QStringLiteral("Relatório das Receitas"));
    auto* layout = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    const QDate hoje = DataServidor();
    edtDataInicial = new QDateEdit(hoje, this);
    edtDataFinal = new QDateEdit(hoje, this);
    for (QDateEdit* d : {edtDataInicial, edtDataFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edtDataInicial);
    periodo->addWidget(new QLabel(QStringLiteral("à"), this));
    periodo->addWidget(edtDataFinal);
    f->addRow(QStringLiteral("Dt.Inicial"), periodo);
    cbFiltrarPor = new QComboBox(this);
    cbFiltrarPor->addItems({QStringLiteral("Data da Receita"), QStringLiteral("Data do Vencimento")});
    f->addRow(QStringLiteral("Filtrar por"), cbFiltrarPor);
    cbVendedor = new QComboBox(this);
    cbVendedor->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO ORDER BY APELIDO"));
    while (q.next()) cbVendedor->addItem(q.value(1).toString(), q.value(0).toInt());
    f->addRow(QStringLiteral("Vendedor"), cbVendedor);
    edtMedico = new QLineEdit(this);
    f->addRow(QStringLiteral("Médico"), edtMedico);
    cbModoMedico = new QComboBox(this);
    cbModoMedico->addItems({QStringLiteral("Contenha"), QStringLiteral("Igual à"), QStringLiteral("Comece com")});
    f->addRow(QStringLiteral("Modo de localização do Médico"), cbModoMedico);
    chkSairReceitas = new QCheckBox(QStringLiteral("Sair receitas"), this);
    f->addRow(QString(), chkSairReceitas);
    layout->addLayout(f);
    auto* b = new QHBoxLayout;
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    b->addWidget(btnImprimir);
    b->addWidget(btnFechar);
    layout->addLayout(b);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    resize(300, 350);
}

ConsultaSql TformOticaRelReceita::MontaConsulta() const
{
    // The date column comes from the two fixed choices; every value is bound.
    const QString d = cbFiltrarPor->currentIndex() == 1 ? QStringLiteral("R.DTVENCIMENTO") : QStringLiteral("R.DTRECEITA");
    QString onde = d + QStringLiteral(" BETWEEN :INICIO AND :FIM");
    QVariantMap v{{QStringLiteral("INICIO"), edtDataInicial->date()}, {QStringLiteral("FIM"), edtDataFinal->date()}};
    const QString medico = edtMedico->text().trimmed();
    if (!medico.isEmpty()) {
        switch (cbModoMedico->currentIndex()) {
        case 1: onde += QStringLiteral(" AND R.MEDICO = :MEDICO"); break;
        case 2: onde += QStringLiteral(" AND R.MEDICO STARTING WITH :MEDICO"); break;
        default: onde += QStringLiteral(" AND POSITION(:MEDICO IN R.MEDICO) > 0"); break;
        }
        v[QStringLiteral("MEDICO")] = medico;
    }
    if (cbVendedor->currentData().toInt() > 0) {
        onde += QStringLiteral(" AND R.ID_FUNCIONARIO = :VENDEDOR");
        v[QStringLiteral("VENDEDOR")] = cbVendedor->currentData().toInt();
    }
    ConsultaSql c(QStringLiteral("SELECT R.DTRECEITA, R.DTVENCIMENTO, T.NOME, R.MEDICO, F.APELIDO AS VENDEDOR, T.DDD, "
                                 "T.NUMERO AS TELEFONE FROM OTC_RECEITA R LEFT JOIN VW_CLIFORTELEFONE T ON T.ID_CLIFOR = R.ID_CLIFOR "
                                 "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = R.ID_FUNCIONARIO\nWHERE ") +
                  onde + QStringLiteral("\nORDER BY ") + d);
    for (auto it = v.constBegin(); it != v.constEnd(); ++it) c.valor(it.key(), it.value());
    return c;
}

QString TformOticaRelReceita::Titulo() const
{
    const QString f = QStringLiteral("MM/dd/yyyy");
    return QStringLiteral("RELACAO DE RECEITAS - ") + cbFiltrarPor->currentText() + QStringLiteral(": ") +
           edtDataInicial->date().toString(f) + QStringLiteral(" A ") + edtDataFinal->date().toString(f);
}

void TformOticaRelReceita::btnImprimirClick()
{
    if (chkSairReceitas->isChecked()) {
        Dialogos::Mensagem(QStringLiteral("O relatório de clientes com receitas ainda não está disponível."));
        return;
    }
    DataSet ds(dmSYS->SQLConn, QString());
    ds.setConsulta(MontaConsulta());
    ds.Open();
    const struct {
        const char* campo;
        const char* rotulo;
        int largura;
    } colunas[] = {{"DTRECEITA", "DT.RECEITA", 10}, {"DTVENCIMENTO", "DT.VENCTO", 10}, {"NOME", "NOME", 30},
                   {"MEDICO", "MEDICO", 25},       {"VENDEDOR", "VENDEDOR", 12},     {"DDD", "DDD", 3},
                   {"TELEFONE", "TELEFONE", 11}};
    int tag = 0;
    for (const auto& c : colunas) {
        Campo& campo = ds.FieldByName(QLatin1String(c.campo));
        campo.Tag = ++tag;
        campo.setDisplayLabel(QLatin1String(c.rotulo));
        campo.setDisplayWidth(c.largura);
    }
    ds.Tag = tag;
    AbreImpressao(Titulo(), QString(), ds);
}
