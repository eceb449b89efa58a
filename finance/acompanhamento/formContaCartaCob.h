#pragma once
// The collection-letter windows: "Carta de Cobrança" (one letter of a chosen model for one
// customer), "Histórico de Cartas" (the letters a customer was sent, and another one) and "Lote de
// Emissão de Carta de Cobrança" (the lot of one letter per overdue customer). The accounts browser
// and the statement window open the first two.

#include "platform/core/Currency.h"

#include <QDialog>

#include <memory>

namespace ComponentesCobranca {
class CampoCliente;
}

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Closing the letters lot or the statement window: the letters printed on paper go to the history
// (asked first, unless the letters are automatic).
void DocumentaCartasAoFechar();

class TformContaCartaCob : public QDialog {
    Q_OBJECT
public:
    // `valorAcordo`: the agreement total ("Acordo"), 0 for a collection letter.
    TformContaCartaCob(QWidget* parent, int idCliFor, Currency valorAcordo = Currency());

    QComboBox* cbModelo;
    QPushButton *btnCadastro, *btnImprimir, *btnFechar;

    void btnImprimirClick();

protected:
    int m_idCliFor;
    Currency m_acordo;
    void carregaModelos(bool soCobranca);
};

class TformContaHistCob : public TformContaCartaCob {
    Q_OBJECT
public:
    TformContaHistCob(QWidget* parent, int idCliFor);

    QLabel* lblNome;
    QTableWidget* dbgHistorico;

private:
    void carregaHistorico();
};

class TformContaLoteCartaCob : public QDialog {
    Q_OBJECT
public:
    explicit TformContaLoteCartaCob(QWidget* parent = nullptr);
    ~TformContaLoteCartaCob() override;

    QTableWidget* dbgLote;
    QGroupBox* gbCliente;
    QLineEdit* edCliente;
    QPushButton *btnAdicionar, *btnAtualizar, *btnModelo, *btnStatus, *btnExcluir, *btnEsvaziar, *btnImprimir, *btnFechar;

    void btnAtualizarClick(bool perguntar = true);
    void btnImprimirClick();

protected:
    void done(int r) override;

private:
    void carrega(int idAtual = 0);
    int atual() const;
    QList<int> m_ids;
    std::unique_ptr<ComponentesCobranca::CampoCliente> m_cliente;
    bool m_automatica = false;
};
