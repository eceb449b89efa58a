#pragma once
// The vehicle check list of a workshop's note ("&7 - Check-List"): what came with the vehicle
// (extinguisher, triangle, manual, spare key ...), its visible state, the customer's remarks and
// the fuel level on arrival and departure. One row per note, written at once by "Gravar" while the
// stored note is being changed; the page follows the note the window shows.

#include <QWidget>

#include <QMap>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TformVendaCadastro;

// The fuel levels a check list records (one character each).
const QList<QPair<QString, QString>>& NiveisCombustivel();

class TpnCheckList : public QWidget {
    Q_OBJECT
public:
    TpnCheckList(QWidget* pagina, TformVendaCadastro* janela);
    QMap<QString, QCheckBox*> itens;   // by column: EXTINTOR, TRIANGULO ...
    QPlainTextEdit* dbmSituacaoVisual;
    QPlainTextEdit* dbmComentarioCliente;
    QComboBox* cbCombustivelChegada;
    QComboBox* cbCombustivelSaida;
    QPushButton* btnGravarCkList;
    QPushButton* btnImpressaoCkList;   // "Impressão CkList" and the cost prints, when installed
    QPushButton* btnImpressaoCustos;

private:
    void mostraNota(int idMovimento);
    void habilita();
    void grava();
    TformVendaCadastro* m_janela;
    int m_idMovimento = 0;
};
