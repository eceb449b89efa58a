#pragma once
// "Pré Venda": the main program's open sale notes (not deleted, not yet converted, newest first);
// "Emitir NFCe" turns the chosen one into a sale of this terminal, ready for F8.

#include <QDialog>

class DBGrid;
class DataSet;
class QPushButton;

namespace Ecf {

class TformPrincipal;

class TformPreVenda : public QDialog {
    Q_OBJECT
public:
    TformPreVenda(TformPrincipal& tela, QWidget* parent = nullptr);
    ~TformPreVenda() override;

    DataSet* cdsVendasF7 = nullptr;
    DBGrid* gbGridPreVendasF7 = nullptr;
    QPushButton* btnConfirmarNFCe = nullptr;

    void AbreLista();
    void btnConfirmarNFCeClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TformPrincipal& m_tela;
};

} // namespace Ecf
