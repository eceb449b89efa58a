#pragma once
// The staff reports' rows (payroll summary, staff list, working-hours list) and the staff labels'
// text for the dot-matrix printer.

#include "platform/report/FonteDados.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

namespace RelatoriosPessoal {

// The filters the report windows share (0 = any).
struct Filtro {
    int centroCusto = 0;
    int setor = 0;
    bool somenteAtivos = false;
};

// Staff with entries in the month (code "MMYYYY"): ID_FUNCIONARIO, NOME, DTADMISSAO, CCUSTO, SETOR,
// PROVENTOS, DESCONTOS, SALDO (earnings less deductions), by name.
std::shared_ptr<Relatorio::TabelaMemoria> Resumo(const QString& mesAno, const Filtro& f);
// ID_FUNCIONARIO, NOME, DTADMISSAO, CARGO, SETOR, CCUSTO, SALARIO, ABONO, TOTAL, DTDEMISSAO,
// DTNASCIMENTO, DTVENCIMENTO_CNH, by name.
std::shared_ptr<Relatorio::TabelaMemoria> Relacao(const Filtro& f);
// ID_FUNCIONARIO, NOME, DTADMISSAO, CARGO, CCUSTO, SEMANA ("08:00 às 12:00  13:00 às 18:00"),
// SABADO ("08:00 às 12:00"), by name.
std::shared_ptr<Relatorio::TabelaMemoria> Horarios(const Filtro& f);

struct Etiqueta {
    QString empresa, nome, funcao;
    QDate inicio, fim;
    QString periodo() const;   // "dd/mm/yy a dd/mm/yy"
};
// Two labels side by side: four lines per pair ("Empresa: ", "Nome...: ", "Funcao.: ", "Periodo: ",
// each label's text in 34 columns and two blanks), then two lines of one blank; an odd last label
// alone in the left column.
QStringList EtiquetasTexto(const QList<Etiqueta>& etiquetas);

} // namespace RelatoriosPessoal
