#pragma once
// The instalments of an invoiced sale note, under the note in its window: the receivables the
// invoicing wrote (deleted ones left out), with the commands that act on them without leaving the
// note: review them in the accounts browser, send the open ones to the bank-slip lot, open the lot,
// and show the cost-centre split of the selected one.

#include <QGroupBox>

#include <functional>

class DataSet;
class DBGrid;
class QPushButton;

class TgbParcelasNota : public QGroupBox {
    Q_OBJECT
public:
    // `alteraParcelas`: the note window's "Alterar, Incluir ou Excluir Parcelas desta Nota".
    TgbParcelasNota(QWidget* owner, std::function<void()> alteraParcelas);

    DataSet* cdsContas;
    DBGrid* dbgContas;
    QPushButton* sbGridAlteraParc;
    QPushButton* sbGridLote;      // "Enviar para Lote Boleta"
    QPushButton* sbGridVerLote;   // "Visualizar Lote Emissão Boleta"
    QPushButton* sbGridCC;        // "Visualisar Centro de Custo"

    // Lists the note's instalments (none for 0 or a new note).
    void Abre(int idMovimento);
    // The commands work on a saved note (`liberado`); the cost-centre view needs a row.
    void Habilita(bool liberado);

    void sbGridLoteClick();
    void sbGridVerLoteClick();
    void sbGridCCClick();

private:
    int m_idMovimento = 0;
    bool m_liberado = false;
};
