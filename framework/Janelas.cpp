/*
 * Runs two installers in turn, the password window's first.
 */
#include "framework/Janelas.h"

#include "framework/GravacaoDados.h"
#include "framework/formusSenha.h"

void InstalaJanelas()
{
    InstalaTformusSenha();
    InstalaTratamentoErrosDados();
}
