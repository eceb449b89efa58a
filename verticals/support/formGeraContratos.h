#pragma once
// The monthly billing windows of the contracts: "Gerar Parcelas de Contrato" (software contracts)
// and, through the same frame, "Gerar Parcela" (technical-assistance contracts). Both list the contracts with their totals,
// ask the month(s), bill every customer or only the selected one and show their progress.

#include "platform/core/Currency.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

class TformGeraContratos : public QDialog {
    Q_OBJECT
public:
    QTableWidget* dbgBusca;
    QLineEdit* eQte;
    QLineEdit* eValor;
    QPushButton* BtnGerar;
    QPushButton* BtnFechar;
    QLabel* pnRod;
    QProgressBar* pbProgresso;

protected:
    TformGeraContratos(QWidget* owner, const char* nome, const QString& legenda, const QStringList& ajuda, const QStringList& titulos);
    // Fills the grid and the totals.
    virtual void carrega() = 0;
    virtual void gera() = 0;
    // Asks whether only the selected customer is billed: 1 yes, 2 no, 0 cancelled.
    int perguntaClienteUnico(const QString& nome);
    void progresso(int feitos, int total);
    void terminou(int geradas);
    QLineEdit* campoMes(const char* nome);
    // Opens the customer register on the row's customer, then lists again on the same row.
    void abreCliente(int idCliFor);
    // Shows the rows (texts of the columns, the customer billed and its name) and their totals.
    struct Linha {
        QStringList textos;
        int idCliFor = 0;
        QString nome;
        Currency valor;
    };
    void mostra(const QList<Linha>& linhas);
    QWidget* m_meses;
    QList<int> m_clientes;
    QStringList m_nomes;
    static QString TextoValor(Currency v);
    static QString TextoData(const QDate& d);
};

class TformContaGeraParcela : public TformGeraContratos {
    Q_OBJECT
public:
    explicit TformContaGeraParcela(QWidget* owner = nullptr);
    QLineEdit* MEMesAno;

protected:
    void carrega() override;
    void gera() override;
};

