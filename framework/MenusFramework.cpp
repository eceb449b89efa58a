// The main window's entries of the framework itself.
#include "framework/MenuPrincipal.h"
#include "framework/formBackup.h"
#include "framework/formCalculadora.h"
#include "framework/formImpressaoCupom.h"
#include "framework/formParametrosConfig.h"
#include "framework/formPrincipal.h"
#include "framework/formRelVideo.h"
#include "framework/formusCadPerfil.h"
#include "framework/formusCadUsuario.h"
#include "platform/ui/Dialogos.h"

// Registra appends without looking for duplicates, so the flag keeps a second call from doubling
// these entries. The actions capture nothing and read formPrincipal only when they run, so the
// entries can be registered before the main window exists.
void RegistraMenusDoFramework()
{
    static bool registrado = false;
    if (registrado) return;
    registrado = true;
    // The rights item is given here because the caption would yield another: without "&" it is
    // "Backup / Restauração", while the right is checked as "Backup".
    MenuPrincipal::Registra({{QStringLiteral("&Arquivo"), QStringLiteral("&Backup / Restauração")}, QStringLiteral("Arquivo"),
                             QStringLiteral("Backup"), [] { AbreFormModal<TformBackup>(formPrincipal); }, {}, {},
                             QStringLiteral("actBackup")});
    // With an empty group, Executa runs the entry without asking for a right. The window pointer
    // is tested because the action can be run by name while there is no main window.
    MenuPrincipal::Registra({{QStringLiteral("&Arquivo"), QStringLiteral("&Sair")}, QString(), QString(),
                             [] { if (formPrincipal) formPrincipal->close(); }, {}, QKeySequence(), QStringLiteral("actSair")});
    MenuPrincipal::Registra({{QStringLiteral("&Usuários"), QStringLiteral("Cadastro do &Perfil")}, QStringLiteral("Usuários"),
                             QStringLiteral("Cadastro do Perfil"),
                             [] {
                                 TformusCadPerfil janela(formPrincipal);
                                 // Called before the dialog is shown, on the same window object,
                                 // which lives only until the action ends.
                                 janela.DefineItensMenuPrincipal();
                                 Dialogos::Modal(janela);
                             },
                             {}, {}, QStringLiteral("CadPerfil")});
    MenuPrincipal::Registra({{QStringLiteral("&Usuários"), QStringLiteral("Cadastro de &Usuários")}, QStringLiteral("Usuários"),
                             QStringLiteral("Cadastro de Usuários"), [] { AbreFormModal<TformusCadUsuario>(formPrincipal); }, {}, {},
                             QStringLiteral("actCadUsuario")});
    MenuPrincipal::Registra({{QStringLiteral("&Configurações"), QStringLiteral("&Parâmetros")}, QStringLiteral("Configurações"),
                             QStringLiteral("Parâmetros"), [] { AbreFormModal<TformParametrosConfig>(formPrincipal); }, {}, {},
                             QStringLiteral("actParametros")});
    // The shortcut belongs to the entry, so whoever builds the menu from Entradas has to apply it;
    // here too the empty group means no rights check.
    MenuPrincipal::Registra({{QStringLiteral("&Utilitários"), QStringLiteral("&Calculadora")}, QString(), QString(),
                             [] { AbreFormModal<TformCalculadora>(formPrincipal); }, {}, QKeySequence(Qt::Key_F9),
                             QStringLiteral("Calculadora1")});
    MenuPrincipal::Registra({{QStringLiteral("&Utilitários"), QStringLiteral("Imprimir Impressora Não Fiscal")}, QString(), QString(),
                             [] { TformImpressaoCupom::AbreConfiguracao(formPrincipal); }, {}, QKeySequence(),
                             QStringLiteral("ImprimirImpressoraNaoFiscal1Click")});
    MenuPrincipal::Registra({{QStringLiteral("&Utilitários"), QStringLiteral("Relatório em &Vídeo")}, QString(), QString(),
                             [] {
                                 TformRelVideo janela(formPrincipal);
                                 // Set on the object before Modal shows it, which is why this
                                 // entry builds the window itself and does not use AbreFormModal.
                                 janela.Modo = QStringLiteral("V");
                                 Dialogos::Modal(janela);
                             },
                             {}, {}, QStringLiteral("RelVideo")});
}
