#pragma once
// "Cadastro de Clientes": the one window in which a customer or a supplier is created, changed,
// browsed and deleted. It edits dmCLF->cdsCliFor with its companions, moves through the rows of
// the customer search list, and saves everything in one apply.
//
// Callers: create it, set its Tag (1 = customer register), SetTipoCliFor("C"/"F"),
// SetTipoPessoa("F"/"J"), SetIdCliFor(0 new / id / -id exactly that record), show it modally.
// The button handlers stop with the silent abort (EAbort) when a check refuses, after telling the
// user; the record then stays as it was (in edit when it was being edited).

#include "framework/formPadraoCad.h"

#include <QDate>
#include <QList>

#include <functional>

class AlunoCliFor;
class ContratosCliFor;
class VeiculosCooperativa;
class AnimaisCooperativa;
class TurmasCliFor;
class DBComboBox;
class InfoOpcionaisCliFor;
class ListaCadastro;
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBMemo;
class DataSet;
class QComboBox;
class QLabel;
class QGroupBox;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;

class TformCliForCad : public TformPadraoCad {
    Q_OBJECT
public:
    explicit TformCliForCad(QWidget* parent = nullptr);
    ~TformCliForCad() override;

    void SetTipoCliFor(const QString& tipo);
    void SetTipoPessoa(const QString& pessoa);
    void SetIdCliFor(int id);

    // The base window's buttons plus the accounts button.
    QPushButton* btnContas;
    QPushButton* btnImprimir;    // the registration sheet (a contract by model in photography businesses)
    QPushButton* btnDocumento;   // the customer's document pictures
    void FormShow() override;
    void btnNovoClick() override;
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    // After every save of a customer the record goes to the outside front end; the front-end
    // exchange installs it. The customer is already saved: a failure is shown and changes nothing.
    static inline std::function<void(int idCliFor)> ExportaFrenteLoja;
    // Transport: the freight module's vehicle window for an owner's vehicle (0: a new one); true
    // when the vehicle was saved. The freight area installs it.
    static inline std::function<bool(QWidget* pai, int idProprietario, int codVeiculo)> CadastroVeiculoTransporte;
    // Cooperative: the member's documents (the vehicle chosen, or 0), opened on the document named
    // ("Contrato", "Certificado"); the cooperative installs it.
    static inline std::function<void(QWidget* pai, int idCliFor, int codVeiculo, const QString& tipo)> DocumentosCooperativa;
    void btnCancelarClick() override;
    void btnExcluirClick() override;
    void btnPrimeiroClick();
    void btnAnteriorClick();
    void btnProximoClick();
    void btnUltimoClick();
    void btnContasClick();
    void btnImprimirClick();
    void btnDocumentoClick();

    // Page control and the general fields.
    QTabWidget* pgcCadastro;
    QWidget *tsGeral, *tsAdicional, *tsVeiculos, *tsAnimais, *tsReceita, *tsObservacao, *tsCartoes, *tsDependentes,
        *tsEquipamentos;
    QComboBox* cbTipo;     // "Cliente" or "Fornecedor", "Cliente/Fornecedor"
    QComboBox* cbPessoa;   // "Física", "Jurídica"
    DBEdit *dbeCodigo, *dbeNome, *dbeApelido, *dbeCPF, *dbeRG, *dbeDtNascimento, *dbeNomeFantasia, *dbeCNPJ,
        *dbeInscEstadual, *dbeSite, *dbeEmail, *dbeLimite, *dbeDiaVencimento;
    DBLookupComboBox *dblCategoria, *dblBanco;
    DBMemo* dbmObservacao;
    QStackedWidget* nbPessoa;   // natural person / company fields
    DBGrid *dbgTelefoneCli, *dbgTelefoneJur, *dbgEndereco, *dbgVeiculo, *dbgAnimal, *dbgReceita;
    QPushButton *btnIncluiTelefone, *btnAlteraTelefone, *btnExcluiTelefone;
    QPushButton *btnIncluiEndereco, *btnAlteraEndereco, *btnExcluiEndereco;
    QPushButton *btnIncluiVeiculo, *btnAlteraVeiculo, *btnExcluiVeiculo;
    // Transport: the owner's trucks and trailers (TRA_VEICULO) in place of the vehicles list.
    QWidget* pnlVeiculoTransporte;
    DataSet* cdsVeiculoTransporte;
    DBGrid* dbgVeiculoTransporte;
    QPushButton *btnIncluiVeiculoTransporte, *btnAlteraVeiculoTransporte, *btnExcluiVeiculoTransporte;
    // Cooperative: the member's protected vehicles, each printed as its certificate.
    QWidget* pnlVeiculoCooperativa;
    QWidget* pnlAnimalCooperativa;   // the animals of a cooperative of animals
    AnimaisCooperativa* animaisCop;
    bool m_animaisCooperativa = false;
    bool m_totaisContrato = false;   // the register shows the cooperative's vehicles or animals
    DBGrid* dbgVeiculoCooperativa;
    QPushButton* btnImprimeVeiculoCooperativa;
    // The member's contract totals (monthly fee, value of the vehicles or animals still in, fixed
    // part), under the list of the kind of cooperative.
    QWidget* pnlTotaisContrato;
    QLabel *lblMensalidadeContrato, *lblTotalContrato, *lblValorFixoContrato;
    QPushButton *btnIncluiAnimal, *btnAlteraAnimal, *btnExcluiAnimal, *btnVacina;
    QPushButton* btnFonePrincipal;   // "Marcar o Telefone Selecionado como Principal"
    // The lists of the record (I/A/E protocol, ListaCadastro.h).
    ListaCadastro *lstTelefoneCli, *lstTelefoneJur, *lstEndereco, *lstReferencia, *lstCartao, *lstBanco, *lstDependente,
        *lstVeiculo, *lstAnimal, *lstEquipamento, *lstSocio, *lstBancoTransporte;
    DBGrid *dbgReferencia, *dbgCartao, *dbgBanco, *dbgDependente, *dbgEquipamento, *dbgSocio, *dbgBancoTransporte;
    QGroupBox *gbDependente, *gbBancoTransporte;
    QStackedWidget* pilhaDependente;   // dependants, or a transport company's partners
    QPushButton* btnParentesco;
    // "Receita": the prescriptions with their own buttons and fields.
    QPushButton *btnIncluiReceita, *btnAlteraReceita, *btnExcluiReceita, *btnSalvaReceita, *btnCancelaReceita;
    QWidget* pnlReceita;
    DBEdit* dbeNumReceita;
    // "Observação/Última Compra": the customer's sale notes that moved stock, newest first.
    DBGrid* dbgUltimaCompra;
    DataSet* cdsUltimaCompra;
    // Consignment business: the last four closed consignment notes' sum, average and suggested limit.
    QWidget* gbConsignacao;
    QLabel *lblSomaConsig, *lblMediaConsig, *lblLimiteConsig;
    // " Con&tratos " (software and assistance contracts) and "&Proposta/Contrato".
    ContratosCliFor* contratos;
    VeiculosCooperativa* veiculosCop;   // the cooperative's vehicles (editing)
    // "Turma": the pupil's classes (school).
    TurmasCliFor* turmas;
    AlunoCliFor* aluno;   // the pupil's page of a school
    InfoOpcionaisCliFor* info;   // optional informations on the cards page
    bool m_dependentesFarmacia = false;   // the dependants' grid laid out for a pharmacy

    // Field handlers.
    void cbPessoaChange();
    void cbTipoChange();
    // Leaving the CPF or CNPJ field; false when the focus must stay in it.
    bool dbeCPFExit();
    bool dbeCNPJExit();
    // Leaving the category field; false when the inactive category was refused.
    bool dblCategoriaExit();
    void dbeNomeExit();
    void btnIncluiEnderecoClick();
    void btnAlteraEnderecoClick();
    void btnIncluiTelefoneClick();
    void btnExcluiTelefoneClick();
    void btnFonePrincipalClick();
    // Enter at the end of the phones: save first (asked), then the additional data.
    void FimTelefones();
    void btnExcluiVeiculoClick();
    void btnExcluiAnimalClick();
    void btnVacinaClick();
    void btnIncluiReceitaClick();
    void btnAlteraReceitaClick();
    void btnExcluiReceitaClick();
    void btnSalvaReceitaClick();
    void btnCancelaReceitaClick();
    void dbgDependenteCellClick(int coluna);
    void btnIncluiVeiculoClick();
    void dbgVeiculoDblClick();
    // Transport vehicles: insert (owners only), change, delete (asked).
    void btnIncluiVeiculoTransporteClick();
    void btnAlteraVeiculoTransporteClick();
    void btnExcluiVeiculoTransporteClick();
    void abreVeiculosTransporte(int idCliFor, int posiciona = 0);
    void btnIncluiAnimalClick();
    void dbgAnimalDblClick();

    // The automatic credit limit for the record on screen (the terms row is put in edit when needed).
    void CalculaLimiteAutomatico();

    bool Editando() const { return m_editando; }
    int NavegacaoModo() const { return m_navegacao; }

    // What the "Contas" button opens (the accounts area installs it): the record's id and kind.
    static void DefineAcaoContas(std::function<void(int id, const QString& tipo)> acao);
    static void AbreContas(int id, const QString& tipo);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void done(int r) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void montaTela();
    QWidget* montaGeral();
    QWidget* montaAdicional();
    QWidget* montaCartoes();
    ListaCadastro* listaComBotoes(QWidget* pai, QVBoxLayout* layout, DBGrid* grade, DataSet* ds, const QString& substantivo,
                                  const QString& nome);
    QWidget* montaDependentes();
    QWidget* montaEquipamentos();
    void mostraDependentesOuSocios();
    QWidget* montaReceita();
    ListaCadastro* fonesAtual() const;
    void atualizaReceita();
    void removeAbasInexistentes();
    void carregaRegistro();
    // The last purchases and consignment figures of the record shown (none for a new one).
    void mostraCompras(int idCliFor);
    // The cooperative member's contract totals read again (none for a new member).
    void mostraTotaisContrato();
    void cancelaEdicao(bool podeFechar);
    void atualizaTela();
    bool verificaDocumento(bool cnpj);
    bool verificaCategoriaInativa();
    bool validaCliente();
    bool validaDias();
    void gravaRegistro();
    // The record saved with a contract, and in edit again.
    void gravaComContrato();
    void garanteLinha(DataSet* ds);
    DataSet* navegacao() const;
    void moveNavegacao(const std::function<void(DataSet*)>& mover);
    void abreJanelaVertical(bool veiculo, bool novo);
    void imprimeEscola(int id);

    QString m_tipoCliFor = QStringLiteral("C");
    QString m_tipoPessoa = QStringLiteral("F");
    int m_idCliFor = 0;
    int m_idGravado = 0;
    int m_navegacao = 0;
    int m_funcionario = 0;
    bool m_editando = false;
    bool m_mostrada = false;
    QString m_ramo;
    QDate m_hoje;   // the server's date when the window was shown
    QList<DataSet*> m_verticais;
    QList<QWidget*> m_termosCliente;   // the credit-term editors of the additional tab
    QList<QWidget*> m_paisGeral;       // the parents' names of the natural person's page
};
