#pragma once
// "Relatório de Frete": the list of the freights of a period ("Relação de Fretes") and the payment
// control, one line per freight with its receivable, payables, taxes and balances.

#include "platform/report/FonteDados.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace Frete {
struct FiltroRelatorio {
    QDate inicio, fim;
    int idProprietario = 0;
    int situacao = 1;   // 0 active, 1 closed, 2 all but deleted
    int ordem = 2;      // 0 date, 1 number, 2 CTRC, 3 owner, 4 driver
};
Relatorio::Documento RelacaoFretes(const FiltroRelatorio& f);
// The payment control's lines (amounts and dates as printed) and its landscape print.
std::shared_ptr<Relatorio::TabelaMemoria> DadosControlePagamentos(const FiltroRelatorio& f);
Relatorio::Documento ControlePagamentos(const FiltroRelatorio& f);
} // namespace Frete

class TformTraRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TformTraRelatorio(QWidget* owner = nullptr);

    QLineEdit* dtInicial;
    QLineEdit* dtFinal;
    QComboBox* cbProprietario;
    QComboBox* cbSituacao;
    QComboBox* cbOrdem;
    QComboBox* cbModelo;
    QPushButton* btnImprimir;
    QPushButton* btnFechar;
};
