#pragma once
// The animals tab of a cooperative of animals (CP_TIPO "A") in the customer register: the member's
// animals in their own list, with insert, change, delete, save and cancel. Each animal is written
// at once; a new one is written with the cooperative row (COP_VEICULO) that makes it take part in
// the apportionments and fees, both in one transaction. While an animal is edited the list and the
// register's own buttons stay disabled. An animal takes part in the cooperative through that row:
// deleting the animal deletes the row with it.

#include <QDate>
#include <QList>
#include <QObject>

#include <functional>

class DBEdit;
class DBGrid;
class DataSet;
class QPushButton;
class QWidget;

class AnimaisCooperativa : public QObject {
    Q_OBJECT
public:
    // `painel` receives the list, the buttons and the animal's data; `gravaCliente` saves the
    // member and leaves him in edit again (false when refused: the user was told); `hoje` is the
    // server's date taken when the register was shown; `membro` the member's key (0 while new).
    AnimaisCooperativa(QWidget* painel, std::function<bool()> gravaCliente, std::function<QDate()> hoje, std::function<int()> membro);

    DataSet* cdsAnimalCop;
    DBGrid* dbgAnimalCop;
    QPushButton *btnIncluiAnimalCop, *btnAlteraAnimalCop, *btnExcluiAnimalCop, *btnSalvaAnimalCop, *btnCancelaAnimalCop;
    QPushButton *btnImprimeAnimalCop, *btnImagensAnimalCop;
    QWidget* pnlDadosAnimal;
    DBEdit *dbeNomeAnimalCop, *dbeIdadeAnimalCop;

    // The member's animals read again (a new member: none).
    void Abre(int idCliFor);
    bool Editando() const { return m_editando; }
    void Atualiza(bool editandoCliente);

    void Inclui();
    void Altera();
    void Salva();
    void Cancela();
    void Exclui();

signals:
    void estadoMudou();
    void gravou();   // an animal was saved or deleted (the member's contract totals change)

private:
    QWidget* m_painel;
    std::function<bool()> m_gravaCliente;
    std::function<QDate()> m_hoje;
    std::function<int()> m_membro;
    QList<DataSet*> m_listas;   // the lookups' rows, read when the member's animals are first read
    bool m_editando = false;
};
