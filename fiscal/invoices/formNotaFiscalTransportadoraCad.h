#pragma once
// "Emissão da Nota Fiscal": the second window of an invoice, opened by the invoice window's
// "Im&primir" on the note it shows. It edits what the document needs beyond items and totals —
// who pays the freight, the carrier, the vehicle, the volumes, the transport CFOP, the note's
// observation, the services description and the access keys of the notes a return refers to —
// and launches the note's documents: the NF-e through the issuing form in invoice mode, the NF-e
// TXT export, the NFS-e (through the municipal service or as the portal's upload file) and the
// pre-printed form.

#include "framework/formPadraoCad.h"

#include <functional>

class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBMemo;
class NotaFiscal;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QLabel;
class QRadioButton;
class TformNotaFiscalCadastro;

// The documents launched from this window, installed by the windows that issue them. A button
// whose document is not installed stays disabled.
struct DocumentosNotaFiscal {
    // "NF-e (CV)": the NF-e issuing form in invoice mode on the movement; `frete` is the freight
    // box item to select (0 "0-Remetente", 1 "1-Destinatário", -1 the form's own default).
    std::function<void(QWidget* dono, int idMovimento, bool entrada, int frete)> emissaoNFe;
    // "&NF-e (peças)": the NF-e TXT export window.
    std::function<void(QWidget* dono, int idMovimento)> exportacaoTxt;
    // "&NFS-e (serviço)": the municipal service invoice of the note.
    std::function<void(QWidget* dono, int idMovimento)> nfse;
    // "Im&primir": the pre-printed invoice form.
    std::function<void(QWidget* dono, int idMovimento)> formulario;
};
DocumentosNotaFiscal& documentosNotaFiscal();

class TformNotaFiscalTransportadoraCad : public TformPadraoCad {
    Q_OBJECT
public:
    TformNotaFiscalTransportadoraCad(QWidget* owner, TformNotaFiscalCadastro* nota);
    ~TformNotaFiscalTransportadoraCad() override;

    QWidget* pnNFTrans;
    QRadioButton* rbEmitente;
    QRadioButton* rbDestinatario;
    DBLookupComboBox* dblTransportadora;
    QPushButton* sbTransportadora;
    DBEdit* dbePlaca;
    DBLookupComboBox* dblCidade;
    QLabel* lblUF;
    DBEdit* dbeQuantidade;
    DBEdit* dbeEspecie;
    DBEdit* dbeMarca;
    DBEdit* dbeNumeroVol;
    DBEdit* dbePesoBruto;
    DBEdit* dbePesoLiquido;
    DBLookupComboBox* dblCFOPTransporte;
    QGroupBox* gbServicos;
    DBMemo* dbmDescricaoServico;
    DBMemo* dbmObservacao;
    QLabel* lblRPS;
    DBGrid* dbgDev;
    QPushButton* btnInsereDev;
    QPushButton* btnExcluiDev;
    QPushButton* btnNFE;
    QPushButton* btnNFE2;
    QPushButton* btnNFSe;
    QPushButton* btnImprimir;
    // The NFS-e of the note through the municipal service, its taxation situation and print link.
    QPushButton* btnSigCorp;
    QComboBox* cbSituacaoTributacao;
    QLineEdit* edtLinkNFsESigCorp;
    DataSet* cdsDev;

    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnInsereDevClick();
    void btnExcluiDevClick();
    void btnNFE2Click();
    void btnSigCorpClick();
    void btnNFSeClick();
    void AtualizaBotoesTransporte();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void mostraFrete();
    void mostraUF();
    void recarregaNota();
    NotaFiscal& nota() const;
    TformNotaFiscalCadastro* m_janela;
    DataSet* cdsTransportadora = nullptr;
    DataSet* cdsCidade = nullptr;
    DataSet* cdsCFOP = nullptr;
};
