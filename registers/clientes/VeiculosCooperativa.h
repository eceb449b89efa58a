#pragma once
// The vehicles tab of a vehicle-protection cooperative in the customer register: the member's
// protected vehicles (the plate list, the chosen vehicle's data beside it) with insert, change,
// delete, save and cancel. A vehicle is written at once with the member (its save and delete save
// the record and leave it in edit); while one is edited the plate list and the register's own
// buttons stay disabled, so the member is never saved with a vehicle half edited. A saved vehicle's
// accessories, extras and pictures are written as each of them is posted.

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class DBEdit;
class DBGrid;
class DataSet;
class ListaCadastro;
class QPushButton;
class QWidget;

class VeiculosCooperativa : public QObject {
    Q_OBJECT
public:
    // `painel` receives the buttons and the vehicle's data under the plate list `grade`;
    // `gravaCliente` saves the record with everything pending and leaves it in edit again (false
    // when a check or the database refused: the user was told); `hoje` is the server's date taken
    // when the register was shown.
    VeiculosCooperativa(QWidget* painel, DBGrid* grade, std::function<bool()> gravaCliente, std::function<QDate()> hoje);

    // Leaving the plate: the cooperative reports the other active vehicles with that plate
    // ("Placa já Cadastrada!" and "Placas Repetidas"); the plate is kept. Installed by the
    // cooperative module.
    static inline std::function<void(QWidget* pai, const QString& placa, int codVeiculo)> TestaPlaca;
    // "Gerar parcelas de taxas" for the member: the receivable of his registration, adhesion and
    // analysis fees. Installed by the cooperative module.
    static inline std::function<void(QWidget* pai, int idCliFor)> GeraTaxas;

    QPushButton *btnIncluiVeiculoCop, *btnAlteraVeiculoCop, *btnExcluiVeiculoCop, *btnSalvaVeiculoCop, *btnCancelaVeiculoCop;
    QPushButton *btnImagensVeiculoCop, *btnTaxasVeiculoCop;
    QWidget* pnlDadosVeiculo;
    DBEdit *dbePlacaCop, *dbeDtAdesaoCop, *dbeDtSaidaCop;
    // The chosen vehicle's equipment/accessories and extras (each with its type register's button).
    DataSet *cdsAcessorioCop, *cdsAdicionalCop, *cdsFotoVeiculo;
    DBGrid *dbgAcessorioCop, *dbgAdicionalCop;
    ListaCadastro *lstAcessorioCop, *lstAdicionalCop;
    QPushButton *btnCadTipoAcessorio, *btnCadTipoAdicional;

    bool Editando() const { return m_editando; }
    // Buttons and editors for the register's state (called whenever the register updates itself).
    void Atualiza(bool editandoCliente);

    void Inclui();
    void Altera();
    void Salva();
    void Cancela();
    void Exclui();
    // "Imagens do Veículo": the vehicle's pictures in the cooperative's picture folder.
    void Imagens();
    // "Gerar parcelas de taxas" for the member on screen.
    void Taxas();
    // The field checks run when the user leaves the field; false keeps the focus there.
    bool PlacaExit();
    bool DtAdesaoExit();
    bool DtSaidaExit();

signals:
    void estadoMudou();
    void gravou();   // a vehicle was saved or deleted (the member's contract totals change)

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    DataSet* lista(const QString& sql);
    // A list of the chosen vehicle (its rows written as they are posted).
    DataSet* listaDoVeiculo(const QString& tabela, const QString& chave);
    // The chosen vehicle's lists read again when another vehicle is chosen.
    void abreListasVeiculo();
    int veiculoSalvo() const;   // the chosen vehicle's key when it is stored; 0 otherwise
    bool datasValidas();
    QWidget* m_painel;
    DBGrid* m_grade;
    QList<DataSet*> m_listas;
    std::function<bool()> m_gravaCliente;
    std::function<QDate()> m_hoje;
    bool m_editando = false;
    QString m_placaAnterior;
    QString m_placaTestada;   // the plate last looked up (each plate is reported once)
    QDate m_adesaoAnterior;
    int m_veiculoListas = -1;   // the vehicle whose lists are open
};
