#pragma once
// "Requisição Pendente": the parts asked for a note and still pending, opened by the requisition
// either to pick the one a product line serves (associate mode) or to conclude them.

#include <QDialog>

class QPushButton;
class QTableWidget;

class TformVendaReqPendente : public QDialog {
    Q_OBJECT
public:
    enum class Modo { Associar = 98, Concluir = 99 };
    TformVendaReqPendente(QWidget* owner, int idMovimento, Modo modo);
    // Associate mode: the part chosen (0 when none) and its quantity asked, in whole units.
    int codItemReq() const { return m_codItemReq; }
    int quantidade() const { return m_quantidade; }
    QString descricao() const { return m_descricao; }

    QTableWidget* DBGrid1;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
    QPushButton* btnCon;
    QPushButton* btnTudo;
    QPushButton* btnExcluirRequisicao;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void carrega();
    void associa();
    void conclui(bool somenteAssociadas);
    void exclui();

    int m_idMovimento;
    Modo m_modo;
    int m_codItemReq = 0;
    int m_quantidade = 0;
    QString m_descricao;
};
