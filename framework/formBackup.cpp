#include "framework/formBackup.h"

#include "framework/Backup.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Registro.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QString PastaBackup()
{
    const QString registro =
        Registro::le(QStringLiteral("SOFTWARE\\Corvane Software\\Balcora"), QStringLiteral("CaminhoBackup")).toString().trimmed();
    return registro.isEmpty() ? Caminhos::raizDados() + QStringLiteral("/backup") : Caminhos::mapeia(registro);
}

TformBackup::TformBackup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formBackup"));
    setWindowTitle(QStringLiteral("Backup do Sistema"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtPasta = new QLineEdit(PastaBackup(), this);
    form->addRow(QStringLiteral("&Pasta:"), edtPasta);
    rbArquivo = new QRadioButton(QStringLiteral("Cópia compactada do banco de dados"), this);
    rbGbak = new QRadioButton(QStringLiteral("Backup pelo servidor (gbak)"), this);
    rbArquivo->setChecked(true);
    form->addRow(QStringLiteral("Tipo:"), rbArquivo);
    form->addRow(QString(), rbGbak);
    layout->addLayout(form);
    auto* botoes = new QHBoxLayout;
    btnBackup = new QPushButton(QStringLiteral("&Fazer Backup"), this);
    btnRestaurar = new QPushButton(QStringLiteral("&Restaurar Backup..."), this);
    auto* btnFechar = new QPushButton(QStringLiteral("Fe&char"), this);
    botoes->addWidget(btnBackup);
    botoes->addWidget(btnRestaurar);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);
    connect(btnBackup, &QPushButton::clicked, this, [this] { btnBackupClick(); });
    connect(btnRestaurar, &QPushButton::clicked, this, [this] {
        const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Restaurar Backup"), edtPasta->text(),
                                                             QStringLiteral("Backup do Balcora (*.bkp)"));
        if (!arquivo.isEmpty()) Restaura(arquivo);
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TformBackup::btnBackupClick()
{
    const QString pasta = edtPasta->text().trimmed();
    if (pasta.isEmpty() || !QDir().mkpath(pasta)) {
        Dialogos::MostraAviso(QStringLiteral("Informe uma pasta válida para o backup!"));
        return false;
    }
    const QString destino = Backup::NomeSugerido(pasta);
    try {
        if (rbGbak->isChecked()) Backup::FazBackupGbak(*dmSYS, destino.left(destino.size() - 4) + QStringLiteral(".fbk"));
        else Backup::FazBackup(*dmSYS, destino);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return false;
    }
    Dialogos::Mensagem(QStringLiteral("Backup realizado com sucesso!"));
    if (formPrincipal) formPrincipal->AtualizaLembreteBackup();
    return true;
}

bool TformBackup::Restaura(const QString& arquivo)
{
    try {
        return Backup::RestauraBackup(*dmSYS, arquivo, [](const Backup::Cabecalho& c) {
            return Dialogos::Confirma(QStringLiteral("O banco de dados atual será substituído pelo backup de %1.\n"
                                                     "Deseja continuar?")
                                          .arg(c.data.toString(QStringLiteral("dd/MM/yyyy hh:mm"))));
        }) && (Dialogos::Mensagem(QStringLiteral("Backup restaurado com sucesso!")), true);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return false;
    }
}
