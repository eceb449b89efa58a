#pragma once
// The customer's optional informations on the "Cartões/Cheques" page: free texts under titles the
// shop registers ("Títulos de Informações Opcionais"), listed in a grid with the list buttons and
// typed in a small panel (title, text, Salvar, Cancelar). The rows are written with the record's
// save, with the rest of the record.

#include <QObject>

class DBEdit;
class DBGrid;
class DBLookupComboBox;
class ListaCadastro;
class QPushButton;
class QWidget;

class InfoOpcionaisCliFor : public QObject {
    Q_OBJECT
public:
    explicit InfoOpcionaisCliFor(QWidget* pagina);

    QWidget* gbInfo;                 // the group shown on the page
    DBGrid* dbgInfo;
    ListaCadastro* lstInfo;
    QWidget* pnInfo;                 // the editor panel, shown while a row is typed
    DBLookupComboBox* dblTitInfo;
    DBEdit* dbeInfo;
    QPushButton *btnSalvaInfo, *btnCancelaInfo, *btnTitInfo;

    // True while the panel holds a row being typed (the window's own save and cancel wait for it).
    bool Editando() const;
    // Drops the row being typed and hides the panel (the window's cancel).
    void Cancela();

signals:
    void estadoMudou();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void inclui();
    void altera();
    void salva();
    void mostraPainel(bool mostra);
};
