#pragma once
// "Emissor de MDF-e": the register of the company's cargo manifests (the list of every manifest
// and the detail page of one, with its loading and unloading places, route, vehicle, drivers,
// trailers, transport documents, insurance, seals and totals) and their issuing through the
// command monitor: send, answer stored and printed, XML attached by hand, closing.

#include "platform/ui/Dialogos.h"

#include <QDialog>

#include <functional>
#include <memory>

class DataSet;
class DBEdit;
class DBGrid;
class DBMemo;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TformEmissaoMDFE : public QDialog {
    Q_OBJECT
public:
    explicit TformEmissaoMDFE(QWidget* owner = nullptr);
    ~TformEmissaoMDFE() override;

    QTabWidget* pgPrincipal;
    QTabWidget* pgDetalhe;
    DBGrid* dbgConsulta;
    QPushButton *btnNovo, *btnSalvar, *btnSalvarContinuar, *btnEnviarMDFe;
    QMenu* menuLista;
    // " Retorno SEFAZ "
    QGroupBox* gbRetorno;
    QPlainTextEdit* memoRetorno;
    QLabel* lblStatus;
    QPushButton* btnRetorno;
    // " Anexar XML ao MDFe"
    QGroupBox* gbAnexar;
    QLineEdit *edtChaveAnexo, *edtCaminhoAnexo;
    QPushButton *btnAnexarXML, *btnCancelarAnexarXML;
    // " Encerramento "
    QGroupBox* gbEncerramento;
    QLineEdit *edtDataEvento, *edtChaveEncerramento, *edtProtocoloEncerramento, *edtCidadeEncerramento;
    QPushButton *btnEnviarEncerramento, *btnCancelarEncerramento;

    DataSet* lista() const { return m_lista; }
    DataSet* cabecalho() const { return m_mdf; }

    void btnNovoClick();
    void AbreManifesto();          // the list's current row in the detail page
    void GravaMDFe();
    void btnSalvarClick();
    void btnEnviarMDFeClick();
    void btnRetornoClick();
    void I1Click();
    void A1Click();
    void btnAnexarXMLClick();
    void E1Click();
    void btnEnviarEncerramentoClick();

private:
    struct Detalhe;
    struct Escolha {
        QComboBox* combo;
        QString coluna;
    };
    int idLista() const;
    int idCabecalho() const;
    void CarregaCombosMDFe();
    void CarregaListasMDFe();
    void reabreLista();
    QWidget* paginaConsulta();
    QWidget* paginaDetalhe();
    QComboBox* escolha(QWidget* dono, const char* nome, const QString& coluna, const QStringList& itens, int preset);
    Detalhe* detalhe(QWidget* dono, const QString& titulo, std::unique_ptr<Detalhe> d);

    DataSet* m_lista;
    DataSet* m_mdf;
    QList<Escolha> m_escolhas;
    std::vector<std::unique_ptr<Detalhe>> m_detalhes;
    // The values of the last answer read while the window is open.
    QString m_protocolo, m_motivo, m_cStat, m_chave;
};
