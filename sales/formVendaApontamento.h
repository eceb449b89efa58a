#pragma once
// "Apontamento": one time entry of an employee ("Produtivo") on a service line of a service order,
// with its start and end; the order is found by its number ("Nº OS"). "Controle do Atendimento":
// a walk-in customer's arrival. The openers take an id: 0 a new record, above 0 to edit, below 0
// deletes after "Confirma exclusão do registro?".

#include "sales/Apontamento.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TformVendaApontamento : public QDialog {
    Q_OBJECT
public:
    // `fechamento`: the entry is being closed (the end set to now, the focus on "Hr.Fim").
    TformVendaApontamento(QWidget* owner, const Apontamento& registro, bool fechamento = false);

    QLineEdit *eDtInicio, *eHrInicio, *eOS, *eDtFim, *eHrFim;
    QLabel* lblCliente;          // "Cliente da OS"
    QComboBox* dblVendedor;      // "Produtivo"
    QComboBox* dblSer;           // "Serviço"
    QPushButton *btnLimpaFim, *btnSalvar, *btnCancelar;

    const Apontamento& registro() const { return m_registro; }
    void Salvar();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void saiOS();
    // The employee open on another order: the message, the focus to "Nº OS"; false then.
    bool confereFuncionario();
    void mostraOrdem();
    Apontamento m_registro;
};

class TformVendaAtendimento : public QDialog {
    Q_OBJECT
public:
    TformVendaAtendimento(QWidget* owner, const Atendimento& registro);

    QLineEdit *eCliente, *eDtChegada, *eHrChegada;
    QPushButton *btnSalvar, *btnCancelar;

    const Atendimento& registro() const { return m_registro; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Atendimento m_registro;
};

// Opens the time-entry window (`fechamento`: closing an open entry); returns the entry's id (0
// when nothing was written).
int AbreApontamento(int id, bool fechamento = false);
int AbreAtendimento(int id);
// "Pré-Venda > Apontamento" (its menu asks the right "Vendas" / "Apontamento"): the open time
// entries in the generic grid register, "Incluir" starting one, "Alterar" closing the current one
// now, "Excluir" deleting it, and its print the time-keeping report.
void AbreListaApontamentos();
