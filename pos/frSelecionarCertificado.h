#pragma once
// "Selecione o Certificado": the certificates of the workstation's store (those that carry a CNPJ),
// one per row; OK (or a double click, or Enter) takes the selected row's serial number.

#include "platform/security/RepositorioCertificados.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace Ecf {

class TfrSelecionarCertificado : public QDialog {
    Q_OBJECT
public:
    TfrSelecionarCertificado(const QList<CertificadoDoRepositorio>& certificados, QWidget* parent = nullptr);

    QTableWidget* StringGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr;   // OK
    QPushButton* BitBtn2 = nullptr;   // Cancelar

    // The serial number of the chosen row (empty until OK).
    QString NumeroSerie() const { return m_serie; }

private:
    void confirma();
    QString m_serie;
};

} // namespace Ecf
