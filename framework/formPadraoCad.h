#pragma once
// The base register window: buttons Novo, Alterar, Salvar, Cancelar, Excluir, Primeiro, Anterior,
// Próximo, Último, Fechar over the window's main dataset, with their keys (Alt+S/C/X/N/A, Enter
// to the next field, Esc closes, Ctrl+S leaves the system, F5/F6/F8/F9/F11 and Ctrl+L through the
// main window) and their enabling rules (browsing: Novo, Alterar, Excluir, navigation; editing:
// Salvar and Cancelar). Descendants put their editors in pnlDados and call the base handlers
// first; the base save check aborts the descendant's save.

#include "platform/data/DataSet.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSet>

#include <functional>

class TformPadraoCad : public QDialog {
    Q_OBJECT
public:
    explicit TformPadraoCad(QWidget* owner = nullptr);

    // The dataset the buttons act on (may stay unset: then the handlers only do their checks).
    void setDataSetCadastro(DataSet* ds);
    DataSet* dataSetCadastro() const { return m_ds; }

    QWidget* pnlBotoes;
    QWidget* pnlBotoes2;   // second row, for buttons beyond the screen's width
    QWidget* pnlDados;
    QPushButton* btnNovo;
    QPushButton* btnAlterar;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnExcluir;
    QPushButton* btnPrimeiro;
    QPushButton* btnAnterior;
    QPushButton* btnProximo;
    QPushButton* btnUltimo;
    QPushButton* btnFechar;

    virtual void FormShow();
    virtual void btnNovoClick();
    virtual void btnAlterarClick();
    // Refuses (warning, abort) while the field last typed in was not confirmed with Enter or Tab,
    // and while required fields are empty (unless btnSalvar's Tag is not 0); then posts.
    virtual void btnSalvarClick();
    virtual void btnCancelarClick();
    virtual void btnExcluirClick();
    virtual void btnFecharClick();
    void btnPrimeiroClick();
    void btnAnteriorClick();
    void btnProximoClick();
    void btnUltimoClick();

    // Handles a key of the window; true when it was used.
    bool FormKeyDown(QKeyEvent* e);
    // Buttons enabled by the state of the dataset.
    void AtualizaBotoes();

    // The main window's global keys (F5, F6, F8, F9, F11, Ctrl+L). The exit key (Ctrl+S) runs the
    // action the main window registers with DefineAcaoSair.
    using TeclaGlobal = std::function<bool(int tecla, Qt::KeyboardModifiers mod, QWidget* origem)>;
    static void defineTeclasAtalho(TeclaGlobal teclas);

    static const QColor CorNavegacao;
    static const QColor CorEdicao;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;
    void resetaMemoriaTeclas();
    void cabeNaTela();

private:
    void instalaFiltros();
    void clica(QPushButton* b);
    QPointer<DataSet> m_ds;
    int m_ultimaTecla = 0;
    int m_penultimaTecla = 0;
    bool m_ultimaImprimivel = false;
    QPointer<QWidget> m_campoDigitado;
};

// Colours the editable data controls of a window (enabled, not read-only, Tag not -1) with `cor`,
// the others with the window colour.
void ColoreCampos(QWidget* form, const QColor& cor);
// Number of empty required fields: data fields (bound editors, or controls with the property
// "campoDados") with Tag 99 or in the users' list of the window (its object name), enabled with
// their parent; Tag -10 never counts. The empty ones are painted yellow, the filled light yellow.
int ContaCamposRequeridos(QWidget* form);
// For users with the right to the profile register: the right button on each data field of the
// window switches it in or out of the window's required-field list (SYS_CAMPOREQUERIDO).
void ConfiguraCampoRequerido(QWidget* form);
namespace CamposRequeridos {
// The names of the controls the users declared required on a window.
QSet<QString> Lista(const QString& formulario);
void Define(const QString& formulario, const QString& campo, bool requerido);
} // namespace CamposRequeridos
// The name a user knows a data editor by: the caption of its label ("Apelido"), else its field's
// display label.
QString RotuloCampo(QWidget* editor);
