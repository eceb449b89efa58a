#pragma once
// "Gerar Parcela": the technical-assistance contracts billed month by month over a range of months.

#include "verticals/support/formGeraContratos.h"

class TformAssGerParcela : public TformGeraContratos {
    Q_OBJECT
public:
    explicit TformAssGerParcela(QWidget* owner = nullptr);
    QLineEdit* MEMesAnoInicial;
    QLineEdit* MEMesAnoFinal;
    QPlainTextEdit* mmProcessamento;

protected:
    void carrega() override;
    void gera() override;
};
