#pragma once
// The cost-centre and account lists of a sale's lines (goods without a register, services): only
// active analytic cost centres and active analytic revenue accounts are offered; "Visualizar todas
// as Contas" offers every active analytic account, by its place in the chart (PLANO). A line that
// holds a code the list leaves out (made inactive since) shows it and keeps it.

class QComboBox;

namespace ListasContabeisVenda {

void PreencheCentros(QComboBox* cb);
// `todas`: every active analytic account, listed by PLANO (its name when it has none).
void PreencheContas(QComboBox* cb, bool todas = false);
// Puts the list on the code (0: the empty first item), adding the code when the list leaves it out.
void MostraCentro(QComboBox* cb, int codigo);
void MostraConta(QComboBox* cb, int codigo);

} // namespace ListasContabeisVenda
