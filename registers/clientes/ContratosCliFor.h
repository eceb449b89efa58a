#pragma once
// The contract pages of the customer register: " Con&tratos " with the installed software and
// the support contract of each (software houses) and the technical-assistance contracts, and
// "&Proposta/Contrato" of occupational medicine, with the contract-print box they share.
//
// The software rows and their contracts wait for the customer's save; an assistance contract is
// written at once with the customer (its save and delete save the record and leave it in edit).
// While a software row or an assistance contract is edited the register's own Salvar and Cancelar
// stay disabled.

#include "registers/clientes/TextoCarta.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBMemo;
class DataSet;
class ListaCadastro;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class ContratosCliFor : public QObject {
    Q_OBJECT
public:
    // `janela` is the register; `gravaCliente` saves the record with everything pending and
    // leaves it in edit again (false when a check or the database refused: the user was told).
    ContratosCliFor(QWidget* janela, std::function<bool()> gravaCliente);
    ~ContratosCliFor() override;

    // The plan list of the occupational-medicine page (the plans' register installs it).
    static inline std::function<DataSet*()> ListaPlanos;

    QWidget* tsContratos;   // " Con&tratos "
    QWidget* tsProposta;    // "&Proposta/Contrato"
    QWidget *pnlSoftware, *pnlAssistencia;

    // Software page.
    DBGrid* dbgSoftware;
    ListaCadastro* lstSoftware;
    QPushButton *btnIncluiSoftware, *btnAlteraSoftware, *btnExcluiSoftware, *btnSalvaContrato, *btnCancelaContrato, *btnContrato;
    QWidget *gbContrato, *gbObservacao;
    DBEdit* dbeSigla;

    // Assistance page.
    DBGrid* dbgContratoAss;
    QPushButton *btnIncluiContratoAss, *btnAlteraContratoAss, *btnExcluiContratoAss, *btnSalvaContratoAss, *btnCancelaContratoAss;
    QWidget* gbContratoAss;
    DBLookupComboBox* dblClassificacao1;
    DBEdit* dbeUltimaParcela;
    QLineEdit* edtClienteBoleta;

    // Occupational medicine.
    QPushButton* btnContratoTrb;

    // Contract-print box.
    QWidget* pnlImprimeContrato;
    QComboBox* cbCarta;

    // The pages that exist for this line of activity and register (customers only).
    void MostraPaginas(const QString& ramo, bool cliente, bool telaRamo);
    bool TemSoftware() const { return m_software; }
    bool TemAssistencia() const { return m_assistencia; }
    bool TemMedicina() const { return m_medicina; }
    // A software row or an assistance contract is being edited.
    bool EditandoContrato() const;
    // Buttons and editors for the register's state (called whenever the register updates itself).
    void Atualiza(bool editandoCliente);

    void IncluiSoftware();
    void AlteraSoftware();
    void SalvaContrato();
    void CancelaContrato();
    void SiglaExit();
    void IncluiContratoAss();
    void AlteraContratoAss();
    void SalvaContratoAss();
    void CancelaContratoAss();
    void ExcluiContratoAss();
    // Leaving the billing customer's name; false when the focus must stay in it.
    bool ClienteBoletaExit();
    // The contract-print box ("Con&trato"), its "&Imprimir" and "&Cancelar".
    void MostraImpressao(bool medicina);
    void ImprimeContrato();
    void FechaImpressao();

signals:
    void estadoMudou();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    QWidget* montaSoftware(QWidget* pai);
    QWidget* montaAssistencia(QWidget* pai);
    QWidget* montaProposta();
    QWidget* montaImpressao(QWidget* pai);
    void filtraContratos();
    void fimEdicaoSoftware();
    void mostraClienteBoleta();
    void focoMudou(QWidget* antes, QWidget* agora);
    DataSet* lista(const QString& sql);

    QWidget* m_janela;
    std::function<bool()> m_gravaCliente;
    bool m_software = false, m_assistencia = false, m_medicina = false;
    bool m_editandoCliente = false;
    bool m_editandoSoftware = false;
    bool m_editandoAss = false;
    bool m_impressaoMedicina = false;
    std::optional<int> m_loteLembrado;   // "Lote Boleta?" when the change began (none for a new row)
    DataSet *m_tipoContrato, *m_indice, *m_funcionario, *m_classificacao1, *m_classificacao2, *m_tipoDocumento;
    QList<QWidget*> m_datas;   // date editors cleared by Space or Backspace
};
