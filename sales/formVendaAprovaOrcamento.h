#pragma once
// The approval of a quote, opened by the quote's "Aprovar" (the invoicing button of quote mode):
// "Aprovação do orçamento" with the kind of the note the quote becomes, whose "Confirma" asks
// where it goes (a new service order, an existing one, or none) and whether the goods go, then
// writes the approval in one transaction. "Vincular Orçamento à OS" names the existing service
// order by its number.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TformVendaAprovaOrcamento : public QDialog {
    Q_OBJECT
public:
    explicit TformVendaAprovaOrcamento(QWidget* owner = nullptr);
    QLineEdit* eOS;
    QLineEdit* eCli;
    QPushButton* btnConfirma;
    QPushButton* btnCancela;
    // The chosen order's movement, or -1 (cancelled, or the window closed).
    int IdEscolhido = -1;

    // The box as the approval opens it: the chosen order, or -1.
    static int Escolhe(QWidget* owner);

private:
    void procura();
    void confirma();
    int m_encontrado = 0;
    bool m_encerrada = false;
};

class TformVendaAprovacao : public QDialog {
    Q_OBJECT
public:
    TformVendaAprovacao(QWidget* owner, int idOrcamento);
    QComboBox* dblLanc;           // the kind of the note the quote becomes
    QPushButton* btnConfOrc;      // "Confirma"
    QPushButton* btnCanOrc;       // "Cancela"
    bool Aprovado = false;

private:
    void btnConfOrcClick();
    int m_idOrcamento;
};
