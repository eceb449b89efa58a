/*
 * Applies a profile's rights to the buttons of a window, using each button's hint as the name of
 * the right. MarcaBotoesDeDireito has to tag the buttons first, since the other steps find them by
 * Tag 1. AplicaAcessoBotoes then records a block as a leading blank in the hint, which
 * DesabilitaBotoesBloqueados can read later without a query.
 */
#include "framework/AcessoBotoes.h"

#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/formusCadPerfil.h"
#include "platform/ui/Componentes.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace {

QList<QAbstractButton*> botoesDeDireito(QWidget* form)
{
    QList<QAbstractButton*> r;
    // The search is recursive, so buttons inside panels and tabs are found too.
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (Tag(b) == 1) r << b;
    return r;
}

} // namespace

void AplicaAcessoBotoes(const QString& formulario, QWidget* form)
{
    const int perfil = sessao().CodPerfil;
    const bool esconde = PegaParametro(QStringLiteral("UT_PERFIL_INVISIVEL")).Igual(perfil);
    for (QAbstractButton* b : botoesDeDireito(form)) {
        // Trimmed because an earlier call may have left its mark: " Excluir" becomes "Excluir"
        // again, and blanks do not pile up.
        const QString item = Hint(b).trimmed();
        if (item.isEmpty()) continue;
        const bool bloqueado = StatusAcesso(perfil, formulario, QStringLiteral("BOTAO"), item) == 1;
        if (bloqueado) {
            if (esconde) b->setVisible(false);
            else b->setEnabled(false);
            SetHint(b, QLatin1Char(' ') + item);
        } else {
            b->setEnabled(true);
            SetHint(b, item);
        }
    }
}

void DesabilitaBotoesBloqueados(QWidget* form)
{
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (Hint(b).startsWith(QLatin1Char(' '))) b->setEnabled(false);
}

QStringList ItensPerfilBotoes(QWidget* form)
{
    QStringList itens;
    for (QAbstractButton* b : botoesDeDireito(form)) {
        const QString item = Hint(b).trimmed();
        // Two buttons with the same hint share one right, so the item is listed once.
        if (!item.isEmpty() && !itens.contains(item)) itens << item;
    }
    return itens;
}

// The QStringList argument selects the overload from formusCadPerfil.h, so this does not call
// itself.
void AbrePerfilBotoes(const QString& formulario, QWidget* form) { AbrePerfilBotoes(formulario.trimmed(), ItensPerfilBotoes(form)); }

void MarcaBotoesDeDireito(std::initializer_list<QAbstractButton*> botoes)
{
    for (QAbstractButton* b : botoes) SetTag(b, 1);
}

bool TeclaPerfilBotoes(const QKeyEvent& tecla, const QString& formulario, QWidget* form)
{
    if (tecla.key() != Qt::Key_P || !(tecla.modifiers() & Qt::ControlModifier)) return false;
    // Without the right nothing opens and nothing is said, yet the key still counts as handled.
    if (AcessoLiberado(form, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil")))
        ExecutaAcao([&] { AbrePerfilBotoes(formulario, form); });
    return true;
}

QString ComoConfigurarPedirSenha()
{
    return QStringLiteral("\n\nPara configurar: tecle Ctrl+P nesta janela e marque \"Pedir Senha\" no botão.");
}

QString ComoConfigurarMenuPedirSenha()
{
    return QStringLiteral("\n\nPara configurar: abra Usuários › Cadastro do Perfil e marque \"Pedir Senha\" no menu.");
}
