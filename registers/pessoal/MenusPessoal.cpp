// The main window's entries of the staff area: the staff register, the time clock and the time
// sheet, the payroll and the staff reports, with the sectors and the payroll catalogue registers.
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/pessoal/dmUSR.h"
#include "registers/pessoal/formCadFuncionario.h"
#include "registers/pessoal/formCadPonto.h"
#include "registers/pessoal/formFolhaPagamento.h"
#include "registers/pessoal/formFuncionarioPonto.h"
#include "registers/pessoal/formRelatoriosPessoal.h"

namespace {

// Must stay above `registrado`: objects of one source file are initialized in the order they are
// declared, and the registration below copies this text into its menu paths.
const QString Depto = QStringLiteral("&Depto Pessoal");

// The time clock from the menu: a workstation without a reader cannot punch when punching is by
// finger only.
void registroPonto()
{
    // Both parameters are read again at each opening, so a changed setting counts from the next
    // use of the menu entry.
    const ParametrosLidos p({QStringLiteral("GE_BIOMETRIA"), QStringLiteral("DP_SO_BIOMETRIA")});
    // All three conditions must hold to refuse. With GE_BIOMETRIA off the clock opens whatever
    // DP_SO_BIOMETRIA says, and the computer's name is not even looked at, because the test stops
    // at the first false part.
    if (p[QStringLiteral("GE_BIOMETRIA")].Ligado() && !TerminalBiometrico() && p[QStringLiteral("DP_SO_BIOMETRIA")].Ligado()) {
        Dialogos::Mensagem(QStringLiteral("Este terminal não está configurado para leitura biométrica!"));
        return;
    }
    AbreFormModal<TformCadPonto>(formPrincipal, false);
}

// The variable exists only so that its initializer runs as the program starts, before any window
// is there. The lambdas stored here run later, when an entry is chosen, so `formPrincipal` and
// `dmUSR` are read at that moment; reading them directly in this block would be too early.
const bool registrado = [] {
    MenuPrincipal::Registra({{Depto, QStringLiteral("&Funcionário")}, QStringLiteral("Cadastros"), QStringLiteral("Funcionário"),
                             [] { AbreFormModal<TFormCadFuncionario>(formPrincipal); }, {}, {}, QStringLiteral("actCadFuncionarioExecute")});
    // The entry goes through registroPonto instead of opening the form itself, so the check for a
    // reader comes before the window.
    MenuPrincipal::Registra({{Depto, QStringLiteral("Registro do Ponto")}, QStringLiteral("Depto Pessoal"), QStringLiteral("Registro do Ponto"),
                             registroPonto, {}, {}, QStringLiteral("actRegistroPontoExecute")});
    MenuPrincipal::Registra({{Depto, QStringLiteral("R&elatório de Ponto")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Relatório de Ponto"), [] { AbreFormModal<TformFuncionarioPonto>(formPrincipal); }, {}, {},
                             QStringLiteral("RelatriodePonto1Click")});
    MenuPrincipal::Registra({{Depto, QStringLiteral("Folha de Pagamento")}, QStringLiteral("Depto Pessoal"),
                             QStringLiteral("Folha de Pagamento"), [] { AbreFormModal<TformGrdFuncionario>(formPrincipal); }, {}, {},
                             QStringLiteral("actFolhaPagamentoExecute")});
    MenuPrincipal::Registra({{QStringLiteral("&Relatórios"), QStringLiteral("Funcionários"), QStringLiteral("Recibo Salarial")},
                             QStringLiteral("Relatórios"), QStringLiteral("Recibo Salarial"),
                             [] { AbreFormModal<TformFuncionarioRecibo>(formPrincipal, 0, 0, 0); }, {}, {},
                             QStringLiteral("ReciboSalarial1Click")});
    // Shared by the entries below so that they land in the same submenu; the salary receipt above
    // spells out the same two texts, and a change here must be made there too.
    const QString relatorios = QStringLiteral("&Relatórios"), funcionarios = QStringLiteral("Funcionários");
    MenuPrincipal::Registra({{relatorios, funcionarios, QStringLiteral("Resumo da Folha de Pagamento")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Resumo da Folha de Pagamento"), [] { AbreFormModal<TformFuncionarioResumo>(formPrincipal); },
                             {}, {}, QStringLiteral("ResumodaFolhaPagamento1Click")});
    MenuPrincipal::Registra({{relatorios, funcionarios, QStringLiteral("Relação dos Funcionários")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Relação dos Funcionários"), [] { AbreFormModal<TformFuncionarioRelatorio>(formPrincipal); },
                             {}, {}, QStringLiteral("RelaodosFuncionrios1Click")});
    MenuPrincipal::Registra({{relatorios, funcionarios, QStringLiteral("Relação com Horário de Trabalho")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Relação com Horário de Trabalho"), [] { AbreFormModal<TformFuncionarioRelHorario>(formPrincipal); },
                             {}, {}, QStringLiteral("HorriodeTrabalho1Click")});
    MenuPrincipal::Registra({{relatorios, funcionarios, QStringLiteral("Etiqueta de Funcionário")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Etiqueta de Funcionário"), [] { AbreFormModal<TformFuncionarioEtiqueta>(formPrincipal); },
                             {}, {}, QStringLiteral("EtiquetaFuncionarioClick")});
    // The dataset is returned by a function because the TdmUSR module does not exist yet when this
    // line runs.
    CadastrosAuxiliares::Acrescenta({"Setores1Click", "Cadastros", "Setores", "Cadastro de Setores", [] { return dmUSR->cdsSetor; },
                                     {QStringLiteral("Funcionários")}});
    // This register edits the same dataset from which cdsFolha looks up the type of each payroll
    // line.
    CadastrosAuxiliares::Acrescenta({"actCadProvDescExecute", "Cadastros", "Proventos e Descontos", "Cadastro de Proventos/Descontos",
                                     [] { return dmUSR->cdsProDesc; }, {QStringLiteral("Funcionários")}});
    // Users of the clock-in profile get only the time clock: the program ends when it closes.
    TformPrincipal::RegistraAcaoInicial([](TformPrincipal& principal) {
        const ValorParametro perfil = PegaParametroOuVazio(QStringLiteral("DP_PERFIL_PONTO"));
        // With no profile set in the parameter, everybody gets the whole program. Otherwise only
        // the session whose profile equals it goes on to the lines below.
        if (perfil.Vazio() || !perfil.Igual(sessao().CodPerfil)) return;
        AbreFormModal<TformCadPonto>(&principal, true);
        // Relies on the modal call returning only once the clock is closed; the main window is
        // then closed in turn, so such a user never gets to work in it.
        principal.close();
    });
    return true;
}();

} // namespace
