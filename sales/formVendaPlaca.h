#pragma once
// The plate search of a service order on the sale note window, shown on leaving the kind
// "ORDEM DE SERVIÇO" (VE_OS_PLACA): the plate's registered owner becomes the note's customer, or
// one of the plate's earlier services gives the note its customer and vehicle. Its two boxes lie
// over the window; the window hands it the events of its boxes first (`filtra`).

#include <QObject>

class DataSet;
class DBGrid;
class QEvent;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TformVendaCadastro;

class BuscaPlacaNota : public QObject {
public:
    explicit BuscaPlacaNota(TformVendaCadastro* janela);

    QGroupBox* pnlBuscaClientePlaca;
    QLineEdit* editPlacaBusca;
    QPushButton* sbFiltra;                     // the plate's registered owner becomes the customer
    QPushButton* sbLimpaFiltro;                // "Cancela Filtro"
    QPushButton* btnFiltrarENS_VEICULOAVULSO;  // the earlier services of the plate (Enter in the plate)
    QGroupBox* groupServicosPlaca;
    DBGrid* dbGridENS_VEICULOAVULSO;           // double click or Enter: the row's customer and vehicle

    // The plate box over the left edge of the pages whose top is `topo`, empty, with the cursor.
    void mostra(int topo);
    void esconde();
    // The plate box: Esc hides the panel, Enter searches the plate's services, the plate is kept
    // in upper case. In the services grid Enter takes the row and Esc hides the search. True when
    // the event was taken.
    bool filtra(QObject* alvo, QEvent* e);

private:
    void donoDaPlaca();
    void limpa();
    void servicosDaPlaca();
    void servicoEscolhido();

    TformVendaCadastro* m_janela;
    DataSet* m_servicosPlaca = nullptr;
};
