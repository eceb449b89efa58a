#pragma once
// The fiscal menu (F2): cash supply and withdrawal through "Suprimento/Sangria", and the three
// buttons of the fiscal-printer workflow. This program keeps no cash register of its own: the
// supply/withdrawal window takes a kind and an amount and records nothing, and the fiscal-printer
// buttons have no action (the NFC-e replaced the fiscal printer).

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace Ecf {

class TformMenuFiscal : public QDialog {
    Q_OBJECT
public:
    explicit TformMenuFiscal(QWidget* parent = nullptr);

    QPushButton* btnSuprimento = nullptr;
    QPushButton* btnSangria = nullptr;
    QPushButton* btnLeituraX = nullptr;
    QPushButton* btnCancelarUltimoCupom = nullptr;
    QPushButton* btnReducaoZ = nullptr;

    void AbreSuprimentoSangria();
};

class TformSuprimentoSangria : public QDialog {
    Q_OBJECT
public:
    explicit TformSuprimentoSangria(QWidget* parent = nullptr);

    QComboBox* dblTipoOperacao = nullptr;
    QLineEdit* editValor = nullptr;
    QPushButton* btnConfirmarOperacao = nullptr;

    void btnConfirmarOperacaoClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
};

} // namespace Ecf
