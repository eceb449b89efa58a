#pragma once
// The check-out of a sale note's goods before they leave the shop: the goods lines launched on one
// day and not checked out yet, one row per product and grade; each code scanned counts one unit;
// on confirmation every line of every complete row is stamped with the employee who checked it out.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

struct LinhaConferencia {
    int idMercadoria = 0;
    int codGrade = 0;
    QString codigoPadrao, mercadoria, grade;
    double quantidade = 0;   // the units of the note's lines merged into the row
    double conferida = 0;    // the units counted
    Currency valor;          // unit price of the last line
    QList<int> itens;        // every line merged into the row

    // Units still missing (negative when more were counted); a complete row has none.
    double diferenca() const { return quantidade - conferida; }
    bool completa() const;
};

// The note's goods lines of `dia` not checked out yet (returns only with VE_CONFERE_DEVOL), by
// product and grade. Read afresh: reading again never adds a row's quantity twice.
QList<LinhaConferencia> CarregaConferencia(int idMovimento, const QDate& dia);

// Counts one unit of the product (and grade, when above 0) on its first row: the row's index, or
// -1 when the product is not on the list ("Mercadoria não localizada!").
int ContaUnidadeConferencia(QList<LinhaConferencia>& lista, int idMercadoria, int codGrade = 0);

// The product (and grade) of a code typed or scanned, read as VE_CODIGO_PREFERIDO says (the rules
// of the stock count: barcodes, system code, standard code; 3 is the six-digit system code followed
// by the grade's name). "quantity*code" keeps only the code. `alternativo`: the code label reads
// "Cód.Alternativo". Throws RecusaBalanco with the message ("Código de Barra Inválido!", "Código
// Inválido!", "Código não encontrado!"); the product is 0 when a choice among several was cancelled.
struct CodigoConferencia {
    int idMercadoria = 0;
    int codGrade = 0;
};
CodigoConferencia LeCodigoConferencia(const QString& digitado, bool alternativo);
// A code of product and grade name (VE_GRADE_ALFA): "45UN" is read as "000045UN"; a product above
// 200000 with a grade part longer than 5 characters is read with the grade "UN".
QString NormalizaCodigoGradeAlfa(const QString& codigo);
CodigoConferencia LeCodigoGradeAlfa(const QString& digitado);

// Enter on a row: a complete row is unmarked, any other is marked complete.
void AlternaLinhaConferencia(LinhaConferencia& linha);

// Stamps every line of the complete rows with the employee, in one transaction; lines another
// check-out stamped meanwhile are left as they are. The number of lines stamped.
int GravaConferencia(int idMovimento, const QList<LinhaConferencia>& lista, int idFuncionario);
