#pragma once
// "Histórico de Contas Parciais ": the chain of partial settlements of an instalment, or the
// instalments an agreement or renegotiated duplicate closed; the split of one of them, and for a
// freight carrier's grouping the transport collection file (DOCCOB) for the shipper.

#include "finance/BaixaContas.h"
#include "finance/ManutencaoContas.h"

#include <QDialog>

class QPushButton;
class QTableWidget;
class QWidget;

class TformContaParcialHistorico : public QDialog {
    Q_OBJECT
public:
    struct Abertura {
        LinhaConta conta;          // the browser's row (the grouping instalment itself)
        int idContaOriginal = 0;   // partial history: the chain's first instalment
        int idAcordoDuplicata = 0; // linked accounts: the group
        QString titulo;
        int codNotaCredito = 0;
    };
    TformContaParcialHistorico(QWidget* owner, const Abertura& abertura);

    QTableWidget* dbgHistorico;   // partial history
    QTableWidget* dbgAcordo;      // linked accounts
    QWidget* pnTransporte;
    QPushButton *btnGerarArquivo, *btnImprimirConhecimentos, *btnRetirar;
    QWidget* pnPadrao;
    QPushButton *btnCCusto, *btnImprimir;

    void btnGerarArquivoClick();
    void btnCCustoClick();
    void btnImprimirClick();
    void btnImprimirConhecimentosClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void preenche();
    Abertura m_abertura;
    QList<LinhaHistorico> m_linhas;
};
