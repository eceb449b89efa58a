#pragma once
// The transport costs of a service order ("&6 - Custos"): its vehicles' trips and its crew's days
// of work as the fleet and man-hour registers wrote them, read only here, with their totals
// (kilometres, cost per kilometre, worked hours, man-hour cost, meals, lodging and the whole) and
// the two cost prints. The page follows the note the window shows.

#include <QWidget>

class DataSet;
class DBGrid;
class QLabel;
class QPushButton;
class TformVendaCadastro;

class TpnCustosTransporte : public QWidget {
    Q_OBJECT
public:
    TpnCustosTransporte(QWidget* pagina, TformVendaCadastro* janela);
    DBGrid* dsGridCustos;   // trips
    DBGrid* DBGrid2;        // crew
    QLabel *lblTtKm, *lblTtCustoKm, *lblTtHr, *lblTtCustoHr, *lblTtAlmoco, *lblTtJantar, *lblTtHosp, *lblTtGeral;
    QPushButton* btnImprimirControlFrota;    // "Impressão  Custo Km / Custo H.H"
    QPushButton* btnImprimiCustoHomemHora;   // "Imprimir custo H/H"

private:
    void mostraNota(int idMovimento);
    void btnImprimiCustoHomemHoraClick();
    TformVendaCadastro* m_janela;
    DataSet* m_viagens;
    DataSet* m_equipe;
    int m_idMovimento = -1;
};
