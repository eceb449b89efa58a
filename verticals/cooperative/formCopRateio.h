#pragma once
// "Rateio de Sinistros": divides a claim (mode 1), a reserve-fund amount (mode 2) or a claim row
// registered without apportionment (mode 3) among the participating vehicles by their quotas,
// prints the forecast, records the apportionment instalment by instalment and checks the quotas
// of the apportionment against the members' current quotas.

#include "platform/core/Currency.h"
#include "platform/report/Pagina.h"
#include "verticals/cooperative/Rateio.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

class TformCopRateio : public QDialog {
    Q_OBJECT
public:
    // modo: 1 claim, 2 reserve fund, 3 the claim row idSinistro.
    TformCopRateio(QWidget* owner, int modo, int idSinistro = 0);

    QLineEdit *edtNumero, *edtParcela;
    QDateEdit *dtOcorrencia, *dtVencimento, *dtAdesaoIni, *dtAdesaoFim;
    QComboBox *cbCliente, *cbVeiculo, *cbTipoRateio, *cbVerificacao;
    QLineEdit *edtValorSinistro, *edtValorParcela;
    QLineEdit *edtMotivo, *edtLocal, *edtBO, *edtTerceiro, *edtPlacaTerceiro;
    QLabel *lblValor, *lblNumero, *lblData, *lblVeiculo, *lblPlacaTerceiro, *lblDadosAtuais, *lblValorCota, *lblStatus;
    QGroupBox* gbAdesao;
    QListWidget* lstProgresso;
    QPushButton *btnGravar, *btnImprimir, *btnChecar, *btnFechar;
    // The quota check's result box.
    QGroupBox* gbChecagem;
    QTableWidget* grdChecagem;
    QLabel *lblCotasRateio, *lblCotasCliente, *lblDiferenca;
    QPushButton *btnImpDiferenca, *btnFechaChecagem;

    int modo() const { return m_modo; }

    void btnGravarClick();
    void btnImprimirClick();
    void btnChecarClick();
    void btnImpDiferencaClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void inicia();
    void carregaSinistro();
    void carregaVeiculos();
    void mostraNumero();
    void novoSinistro();
    Cooperativa::Selecao selecao() const;
    Currency valor(QLineEdit* e) const;
    void mostraValor(QLineEdit* e, Currency v);
    QString tipo() const { return m_modo == 2 ? QStringLiteral("R") : QStringLiteral("S"); }

    int m_modo = 1;
    int m_idSinistro = 0;
    int m_numero = 0;       // the claim being recorded; 0 = the next one
    int m_parcela = 1;
    Currency m_somaGravada;
    QString m_titulo;       // CP_DESC_SIN (or the reserve fund's label)
    QList<Cooperativa::LinhaChecagem> m_checagem;
};

namespace Cooperativa {
// The forecast of an apportionment ("Previsão de Rateio de ..."): the members with their quotas,
// shares and vehicles, and the totals against the instalment.
struct CabecalhoPrevisao {
    QString titulo;           // "Previsão de Rateio de " + CP_DESC_SIN, or "Tipo de Rateio: " + type
    Currency parcela;
    QDate vencimento, ocorrencia;
    QString cliente, bo;
};
Relatorio::Documento PrevisaoRateio(const Calculo& c, const CabecalhoPrevisao& cab);
// The differences of the quota check ("Diferenca de cotas do Rateio do dia: ").
Relatorio::Documento DiferencaCotas(const QList<LinhaChecagem>& linhas, const QDate& ocorrencia);
} // namespace Cooperativa
