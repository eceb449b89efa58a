#pragma once
// Who is using the program: the signed-in user and the signals the rights checks leave behind.

#include <QString>

// The master (support) user: passes every check without a password; recorded as 0 in audit rows.
constexpr int UsuarioMestre = 999999;

struct Sessao {
    int IdUsuario = 0;            // USR_FUNCIONARIO.ID_FUNCIONARIO of the signed-in user
    QString ApelidoUsuario;       // login name
    QString NomeUsuario;
    int CodPerfil = 0;            // the user's profile
    QString PerfilUsuario;        // the profile's name (status bar "Perfil: ")

    // The staff tag the rights checks leave: UsuarioMestre when no password was asked, 0 when
    // the prompt was cancelled, otherwise the id of the employee whose password was typed.
    int TagFuncionario = 0;
    // The authorising user's maximum discount, set when a password authorises a right.
    double DescontoAutorizado = 0;

    // Values the main window holds for the money windows.
    // The employee who authorised the current financial operation (counts when above 0 and not
    // the master user); written into the cash movements posted meanwhile.
    int FuncionarioBaixa = 0;
    // The plan of accounts a settlement writes on the instalments it settles (counts above 0).
    int PlanoContaDesconto = 0;
    // The total of the invoice whose instalments the invoice window is editing.
    double ValorTotalNota = 0;
};

Sessao& sessao();
