#pragma once
// "Baixar Estoque": brings the balances of a finished note's products up to date, showing the
// lines as they are processed: per line up to 500 lines, the whole stock above (in batches, with
// the progress shown). Works by itself on its first timer tick and closes.

#include "platform/data/DataSet.h"

#include <QDialog>
#include <QString>

#include <functional>

class DBGrid;
class QLabel;
class QProgressBar;
class QTimer;

// Where the lines of the note to process are held: "VR" (quick sale) and "F7" (sale note) use the
// sale lines of the movement module; anything else the invoice window's lines.
inline QString OrigemBaixa;
// The invoice window's lines (set by the invoice window).
inline std::function<DataSet*()> ItensNotaFiscalAberta;

class TformEstoqueReprocessaSaldo : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueReprocessaSaldo(QWidget* parent = nullptr);

    DBGrid* dbgItens = nullptr;
    QLabel* lblProgresso = nullptr;
    QProgressBar* pbProgresso = nullptr;
    QTimer* Timer = nullptr;

    void TimerTimer();
};

// "Reprocessar Saldos" of the whole stock with its progress shown.
class TformEstoqueReprocessaTudo : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueReprocessaTudo(QWidget* parent = nullptr);
    QLabel* lblProgresso = nullptr;
    QProgressBar* pbProgresso = nullptr;
    void Executa();
};
