#include "platform/ui/Dialogos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

class ProvedorQt final : public Dialogos::Provedor {
public:
    Dialogos::Resposta mensagem(const QString& texto, const QString& titulo, Dialogos::Icone icone,
                                Dialogos::Botoes botoes) override
    {
        using namespace Dialogos;
        QMessageBox caixa(QApplication::activeWindow());
        caixa.setWindowTitle(titulo.isEmpty() ? QApplication::applicationName() : titulo);
        caixa.setText(texto);
        switch (icone) {
        case Icone::Informacao: caixa.setIcon(QMessageBox::Information); break;
        case Icone::Aviso: caixa.setIcon(QMessageBox::Warning); break;
        case Icone::Erro: caixa.setIcon(QMessageBox::Critical); break;
        case Icone::Pergunta: caixa.setIcon(QMessageBox::Question); break;
        case Icone::Nenhum: break;
        }
        switch (botoes) {
        case Botoes::Ok: caixa.setStandardButtons(QMessageBox::Ok); break;
        case Botoes::OkCancelar: caixa.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Botoes::SimNao: caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Botoes::SimNaoCancelar:
            caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        if (auto* b = caixa.button(QMessageBox::Yes)) b->setText(QStringLiteral("&Sim"));
        if (auto* b = caixa.button(QMessageBox::No)) b->setText(QStringLiteral("&Não"));
        if (auto* b = caixa.button(QMessageBox::Cancel)) b->setText(QStringLiteral("&Cancelar"));
        switch (caixa.exec()) {
        case QMessageBox::Yes: return Resposta::Sim;
        case QMessageBox::No: return Resposta::Nao;
        case QMessageBox::Cancel: return Resposta::Cancelar;
        default: return Resposta::Ok;
        }
    }

    std::optional<QString> entrada(const QString& titulo, const QString& rotulo, const QString& inicial, bool oculto) override
    {
        bool ok = false;
        QString texto = QInputDialog::getText(QApplication::activeWindow(), titulo, rotulo,
                                              oculto ? QLineEdit::Password : QLineEdit::Normal, inicial, &ok);
        if (!ok) return std::nullopt;
        return texto;
    }
};

Dialogos::Provedor* g_provedor = nullptr;

} // namespace

namespace Dialogos {

void defineProvedor(Provedor* p) { g_provedor = p; }

Provedor& provedor()
{
    static ProvedorQt padrao;
    return g_provedor ? *g_provedor : padrao;
}

Resposta Mensagem(const QString& texto, const QString& titulo, Icone icone, Botoes botoes)
{
    return provedor().mensagem(texto, titulo, icone, botoes);
}

std::optional<QString> InputBox(const QString& titulo, const QString& rotulo, const QString& inicial, bool oculto)
{
    return provedor().entrada(titulo, rotulo, inicial, oculto);
}

} // namespace Dialogos
