#pragma once
// The parameter window: lists the parameters of one sector (or all) and edits their values.

#include <QDialog>

class QTableWidget;
class QPushButton;

class TformParametrosConfig : public QDialog {
    Q_OBJECT
public:
    explicit TformParametrosConfig(QWidget* parent = nullptr);

    // Restricts the list to a sector ("EM", "BD" …); empty = every sector.
    void DefineSetor(const QString& setor);
    // Writes the values changed in the grid (each through the parameter store).
    void btnGravarClick();

    QTableWidget* grdParametros = nullptr;
    QPushButton* btnGravar = nullptr;
    QPushButton* btnFechar = nullptr;

    enum Coluna { ColCodigo, ColNome, ColDescricao, ColValor };

private:
    void carrega();
    QString m_setor;
};
