#pragma once
// The occupational-medicine reports as printed pages: the commission per employee, the exams in
// detail per customer or summed per group, the active contracts and the customers with e-mail.
// Every page carries the heading (the company's name and the logo where the report asks for
// them) and the foot with the contact line, the print date and time and the page number.

#include "platform/report/Definicao.h"
#include "verticals/occupational/RelatoriosMedicina.h"

namespace ImpressaoMedicina {

// The foot's contact line.
extern const QString LinhaContato;

// "Relatório da Comissão": one run per employee with its totals, the general totals at the end.
// `mudaPagina`: each employee on new pages, its name repeated on the pages it continues on.
Relatorio::Definicao Comissao(const QList<RelatoriosMedicina::LinhaComissao>& linhas, const QString& periodoEOrdem, bool mudaPagina);

// " Relatório de Exames - DT...": one run per customer with its subtotal (`saltaPagina`: each on
// new pages).
Relatorio::Definicao ExamesDetalhados(const QList<RelatoriosMedicina::LinhaExame>& linhas, const QString& titulo, bool saltaPagina,
                                      bool logomarca);
// " Resumo de Exames - DT...": per exam with its shares; `porGrupo`: a run per exam group with its
// subtotal.
Relatorio::Definicao ResumoExames(const QList<RelatoriosMedicina::LinhaResumoExame>& linhas, const QString& titulo, bool porGrupo,
                                  bool logomarca);

// "Relação dos Contratos": the staff chosen for the first and last columns (0 seller, 1 engineer,
// 2 survey, 3 implantation), a run per plan or staff member when grouped, with its count.
Relatorio::Definicao Contratos(const QList<RelatoriosMedicina::LinhaContrato>& linhas, RelatoriosMedicina::Agrupamento agrupamento,
                               int coluna1, int coluna2, bool logomarca);

// "Relação dos Clientes com email", under the supplier's own label, without logo.
Relatorio::Definicao Emails(const QList<RelatoriosMedicina::LinhaEmail>& linhas);

} // namespace ImpressaoMedicina
