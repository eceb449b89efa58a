#pragma once
// A customer's credit at a glance: the limit, what is used of it, the open notes, the overdue
// amount and the balance ("Consultar Limite do Cliente", also Ctrl+L), and the balance list of the
// public-administration customers ("Relatório Limite Prefeitura").

#include "platform/core/Currency.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ConsultaLimite {

struct Figuras {
    Currency limite;
    Currency utilizado;   // open accounts (since the limit date for public administration); 0 unless VE_INCABERTO_LIM
    Currency ativo;       // open sale notes
    Currency atraso;      // overdue accounts
    Currency saldo;       // limite - (utilizado + ativo)
};
Figuras Calcula(int idCliFor);

enum class FiltroSaldo { ComSaldo, SemSaldo, Todos };
struct LinhaPrefeitura {
    int idCliFor = 0;
    QString nome;
    Currency limite;
    QDate data;           // the limit's date
    Currency utilizado, ativo, saldo;
};
// The customers of the public-administration classification (CL_PREFEITURA) with a limit and its
// date, by name, kept by the filter: balance above 0, balance 0 or below, or all. `progresso`
// gets each name as it is read.
QList<LinhaPrefeitura> RelacaoPrefeitura(FiltroSaldo filtro, const std::function<void(const QString&)>& progresso = {});

} // namespace ConsultaLimite

class TformCliforConsultaLimite : public QDialog {
    Q_OBJECT
public:
    explicit TformCliforConsultaLimite(QWidget* parent = nullptr);
    ~TformCliforConsultaLimite() override;

    QLineEdit* edtCliente;
    QPushButton* btnBusca;
    QGroupBox* gbInformacoes;
    QLineEdit *edtLimite, *edtUtilizado, *edtAtivo, *edtAtraso, *edtSaldo;
    QPushButton *btnNovaConsulta, *btnFechar;

    void consulta(int idCliFor);
    void btnNovaConsultaClick();

private:
    void mostra(const ConsultaLimite::Figuras& f);
    int m_id = 0;
    QString m_ultimoTexto;
};

class TformCliforRelLimite : public QDialog {
    Q_OBJECT
public:
    explicit TformCliforRelLimite(QWidget* parent = nullptr);

    QRadioButton *rbComSaldo, *rbSemSaldo, *rbTodos;
    QListWidget* lbProcessamento;
    QPushButton *btnImprimir, *btnFechar;

    void btnImprimirClick();
};
