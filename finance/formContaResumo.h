#pragma once
// "Relatório de Contas" (the monthly summary): one line per calendar month of a period with the
// open and the settled amounts of the payables or receivables whose chosen date falls in it; for
// receivables the open amount is also split over three classification columns (CO_CLASSIF1 to
// CO_CLASSIF3).

#include "platform/core/Currency.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ResumoContas {

struct LinhaMes {
    QString ano, mes, mesAno;   // "yyyy", "JANEIRO" ..., "mm/yyyy"
    Currency aberto, baixado, aberto1, aberto2, aberto3;
};
// One line per month from the month of `inicio` to the month of `fim` (one line when `fim` lies
// in an earlier month).
QList<LinhaMes> Meses(const QDate& inicio, const QDate& fim);

enum class Situacao { Aberto, Baixadas, Todas };
enum class TipoData { Vencimento, Emissao, Pagamento };
struct Filtro {
    QString tipo = QStringLiteral("R");
    Situacao situacao = Situacao::Todas;
    TipoData tipoData = TipoData::Emissao;
    QDate inicio, fim;
    int codClassificacao = 0;     // 0 = none chosen
    bool sairClassificacao = false;
};
struct Classificacoes {
    int c1 = 0, c2 = 0, c3 = 0;   // CO_CLASSIF1..3; c1 = -1: every open account in neither of the others
};
struct Conta {
    QDate data;                   // the chosen date
    Currency valor, valorPago;
    bool aberta = true;
    int codClassificacao = 0;
};
// The accounts of the filter.
QList<Conta> Contas(const Filtro& f);
// Adds each account to the line of its month and to the totals (the last element of the result).
// Returns the number of accounts counted.
int Soma(QList<LinhaMes>& meses, LinhaMes& total, const QList<Conta>& contas, const Classificacoes& c);

} // namespace ResumoContas

class TformContaResumo : public QDialog {
    Q_OBJECT
public:
    explicit TformContaResumo(QWidget* parent = nullptr);

    QRadioButton *RBPagar, *RbReceber, *RbAberto, *RBBaixadas, *RBTodas;
    QComboBox *CbPeriodo, *rgClas, *dblClas;
    QDateEdit *dbeDtIniRel, *dbeDtfimRel;
    QPlainTextEdit* meProc;
    QPushButton *btnImprimir, *BtnFechar;

    void btnImprimirClick();

    // The report of the last run.
    Relatorio::Documento Relatorio() const;

private:
    ResumoContas::Filtro m_filtro;
    QList<ResumoContas::LinhaMes> m_meses;
    ResumoContas::LinhaMes m_total;
    QStringList m_colunas;
};
