#pragma once
// The buttons windows build alike.

#include <QString>

#include <functional>

class QBoxLayout;
class QPushButton;
class QWidget;

// A push button of `dono` named `nome` (what the rights and the tests find it by); `acao`, when
// given, runs on a click through ExecutaAcao.
QPushButton* CriaBotao(QWidget* dono, const char* nome, const QString& texto, std::function<void()> acao = {});

// The foot of a record dialog: "&Salvar" ("btnSalvar", its action through ExecutaAcao) and
// "&Cancelar" ("btnCancelar") on the right of a row added to `layout`.
struct BotoesGravacao {
    QPushButton *salvar, *cancelar;
};
BotoesGravacao AdicionaSalvarCancelar(QWidget* janela, QBoxLayout* layout, std::function<void()> salvar,
                                      std::function<void()> cancelar);
