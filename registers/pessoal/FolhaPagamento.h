#pragma once
// Payroll: per staff member and month ("MMYYYY", months 13 and 14 the two instalments of the
// thirteenth salary) a list of earnings and deductions taken from the catalogue USR_PRODESC. No tax
// is computed: every line is a quantity times a unit value, the value coming from the catalogue or
// from the salary or bonus by the entry's incidence (30 days and 220 hours a month).

#include "platform/core/Currency.h"

class DocumentoTexto;

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace FolhaPagamento {

// "JANEIRO" ... "DEZEMBRO", "1ª PARCELA 13º ", "2ª PARCELA 13º " (months 1 to 14).
const QStringList& NomesMeses();
QString CodigoMes(int mes, int ano);   // "MMYYYY"
// The first day of the month the code stands for (December for 13 and 14).
QDate InicioMes(int mes, int ano);

struct ProDesc {
    int codigo = 0;
    QString nome;
    QString tipo;          // "P" earning, "D" deduction
    Currency valor;        // fixed unit value when above 0
    Currency fator;        // per cent, for the incidences S, H and A
    QString incidencia;    // "S", "D", "H", "A" or empty
};
std::optional<ProDesc> LeProDesc(int codigo);

// The unit value of a line of that catalogue entry for a staff member with this salary and bonus;
// `digitado` when no rule applies.
Currency ValorUnitario(const ProDesc& p, Currency salario, Currency abono, Currency digitado);

// Opens the month of a staff member: when the month (01-12) has no entry yet, writes the salary
// line (DP_CODSALARIO, value `salario`) and, with a bonus above 0, the bonus line (DP_CODABONO), in
// one transaction. Returns the lines written.
int LancamentosIniciais(int idFuncionario, const QString& mesAno, Currency salario);

struct Totais {
    Currency proventos, descontos;
    Currency liquido() const { return proventos - descontos; }
};
Totais TotalFolha(int idFuncionario, const QString& mesAno);

// A staff member of the payroll list.
struct LinhaLista {
    int id = 0;
    QString nome;
    Currency salario, proventos, descontos;
    QDate admissao, demissao;
    QString cargo, centroCusto;
    bool ativo = false;
};
// The payroll list of a month: everybody, or only the staff in service during the month (hired
// by its last day and not dismissed by its first); optionally one cost centre.
QList<LinhaLista> Lista(int mes, int ano, bool somenteAtivos, int centroCusto);

// One receipt: the staff member and the lines in order (earnings before deductions).
struct LinhaRecibo {
    int codigo = 0;
    QString descricao;
    Currency quantidade, valor;
    QString tipo;
    Currency total() const { return quantidade * valor; }
};
struct Recibo {
    int idFuncionario = 0;
    QString nome, centroCusto;
    QList<LinhaRecibo> linhas;
    Currency proventos() const;
    Currency descontos() const;
};
// The receipts of a month (optionally one staff member and/or one cost centre), by name.
QList<Recibo> Recibos(int mes, int ano, int idFuncionario, int centroCusto);

// Writes the text receipts for a dot-matrix printer (80 columns), two to a page with a form feed
// after the second of each page. `empresa` empty leaves the company line blank.
void EscreveRecibosTexto(DocumentoTexto& doc, const QList<Recibo>& recibos, const QString& legendaMes, int ano,
                         const QString& empresa, const QString& cidade);

} // namespace FolhaPagamento
