#pragma once
// "Balanço": the physical stock count. A typist confirms a page (and, counting by counter, its
// counter), types the counted products, a second person may check the page; the adjustment
// posts the differences and closes the lines; the page and the products nobody counted can be
// printed, and the counted goods sent to the label batch.

#include "stock/RotinasBalanco.h"

#include <QDialog>

class DataSet;
class DBGrid;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TformEstoqueBalanco : public QDialog {
    Q_OBJECT
public:
    // `digitador`: the employee the menu's password identified.
    TformEstoqueBalanco(QWidget* parent, int digitador);
    ~TformEstoqueBalanco() override;

    DataSet* cdsLote = nullptr;
    DBGrid* dbgLote = nullptr;
    QGroupBox *gbPagina = nullptr, *gbIncluir = nullptr, *gbProcessamento = nullptr, *gbImp = nullptr, *rgSal = nullptr;
    QComboBox* dblConferente = nullptr;
    QSpinBox* edtPagina = nullptr;
    QLineEdit *edtCodigo = nullptr, *dbCodigo = nullptr, *dbeProduto = nullptr;
    QComboBox* dblGrade = nullptr;
    QDoubleSpinBox* edtQuantidade = nullptr;
    QLabel *lblCodigo = nullptr, *lblQuantidade = nullptr, *lblTotal = nullptr, *lblModo = nullptr, *lblStatus = nullptr;
    QRadioButton *rbSaldo = nullptr, *rbSaldoGrade = nullptr;
    QPushButton *btnNova = nullptr, *btnConfirmar = nullptr, *BtnIncluir = nullptr, *sbLimpaFiltro = nullptr, *btnAltera = nullptr,
                *BtnExcluir = nullptr, *BtnEsvaziar = nullptr, *btnConf = nullptr, *btnLimpa = nullptr, *btnDiv = nullptr,
                *btnAcertar = nullptr, *BtnImprimir = nullptr, *btnFechar = nullptr;
    QPlainTextEdit* mmProcessamento = nullptr;
    // The print panel.
    QRadioButton *rbPaginaSelecionada = nullptr, *rbTodasPaginas = nullptr, *rbNaoLancadas = nullptr, *rbTodasMercadorias = nullptr,
                 *rbDivergencias = nullptr;
    QComboBox* dblConf2 = nullptr;
    QPushButton *btnImprimir2 = nullptr, *BtnFechar = nullptr;

    void btnNovaClick();
    void btnConfirmarClick();
    void edtCodigoExit();
    void dbeProdutoExit();
    void dbCodigoExit();
    void BtnIncluirClick();
    void sbLimpaFiltroClick();
    void btnAlteraClick();
    void BtnExcluirClick();
    void BtnEsvaziarClick();
    void btnConfClick();
    void btnLimpaClick();
    void btnDivClick();
    void rgSalClick();
    void btnAcertarClick();
    void BtnImprimirClick();
    void rgSel1Click();
    void btnImprimir2Click();
    void Enviarmercadoriasparaolotedeetiqueta1Click();

    int Modo() const { return m_modo; }
    int Pagina() const;
    int Contador() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void abreLote(bool vazio);
    void atualizaTotal();
    void limpaEntrada();
    void removeDivergencias();
    bool preencheMercadoria(int id, int codGrade = 0);
    void focaGradeQuantidade();
    bool resolveGradeBalanco(const QString& codigo);
    void posicionaFoco();
    void alternaTipoCodigo(bool alternativo);
    QString codigoDigitado() const;
    void carregaGrades(int id);
    void progresso(const QString& texto);
    QString condicaoLote(bool todasPaginas, int conferente) const;
    void configuraColunas();
    void recarregaLote();

    ConfiguracaoBalanco m_config;
    int m_digitador = 0;
    QString m_apelido;
    int m_modo = 0;
    int m_idMercadoria = 0;
    int m_codGrade = 0;        // the grade the code named (0: the one chosen in the grade box)
    QString m_descricao;       // the description the entry was filled with
    bool m_alternativo = false; // the code label reads "Cód.Alternativo"
    QString m_mascaraCodigo;    // edit mask of the code field under "Código" (windows' syntax); empty: none
    bool m_divergencias = false;
    bool m_paginaConfirmada = false;
};
