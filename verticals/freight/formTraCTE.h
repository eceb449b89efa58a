#pragma once
// "Conhecimento de Frete Eletrônico": the CT-e data of one freight, kept in its CT-e row, and the
// CT-e text file the outside issuing program imports. Opened from the freight window's "CT-e" on
// the freight shown and its current leg (the route of the document). A filled CT-e opens
// read-only ("Editar" lets it be changed).

#include "verticals/freight/ConhecimentoFrete.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TformTraCTE : public QDialog {
    Q_OBJECT
public:
    TformTraCTE(QWidget* dono, int codFrete, int trecho);

    QComboBox* cbRemetente;
    QComboBox* cbDestinatario;
    QComboBox* cbCFOP;
    QLabel* lblNatureza;
    QComboBox* cbIcms;
    QLineEdit* edtBaseIcms;
    QLineEdit* edtAliquota;
    QLineEdit* edtValorIcms;
    QLineEdit* edtPercReducao;
    QLineEdit* edtCarga;
    QLineEdit* edtQtde[3];
    QComboBox* cbUnidade[3];
    QLineEdit* edtTipoMedida[3];
    QLineEdit* edtPrevChegada;
    QComboBox* cbImpressao;
    QComboBox* cbEmissao;
    QComboBox* cbModal;
    QComboBox* cbServico;
    QComboBox* cbPagamento;
    QComboBox* cbFinalidade;
    QComboBox* cbRetira;
    QComboBox* cbLotacao;
    QComboBox* cbTomador;
    QComboBox* cbTipoCte;
    QLineEdit* edtPeso;
    QLineEdit* edtVolume;
    QPlainTextEdit* edtObservacao;
    QWidget* pnDados;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnGerar;
    QPushButton* btnConfiguracoes;
    QPushButton* btnPlovex;

    void btnSalvarClick();
    void btnGerarClick();
    void btnPlovexClick();

private:
    void mostra();
    void coleta();
    void habilitaBotoes();
    void calculaIcms();
    bool editando() const;

    int m_codFrete;
    int m_trecho;
    Frete::Frete m_frete;
    QVariantHash m_cte;
};
