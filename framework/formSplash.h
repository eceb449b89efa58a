#pragma once
// The start-up window: the program's name, what is being prepared and a gauge.

#include <QDialog>

class QLabel;
class QProgressBar;

class TformSplash : public QDialog {
    Q_OBJECT
public:
    explicit TformSplash(QWidget* parent = nullptr);
    ~TformSplash() override;

    QLabel* lblMensagem = nullptr;
    QProgressBar* pbProgresso = nullptr;
};

// Shows a text on the splash (when it is open) and advances its gauge by one.
void AtualizaSplash(const QString& texto);
