#pragma once
// The parameter window: lists every parameter of one sector (or all), stored or not, with its
// group, description and the value the program uses while it is not stored, and edits the values.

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

    enum Coluna { ColCodigo, ColNome, ColGrupo, ColDescricao, ColPadrao, ColValor, QtdColunas };

private:
    void carrega();
    QString m_setor;
};
