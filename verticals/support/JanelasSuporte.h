#pragma once
// What the support desk's windows share: a step of a window run with its refusals shown, the
// staff boxes, and the columns a list prints through the generic print.

#include <functional>

class DataSet;
enum class TipoCampo;
class QBoxLayout;
class QComboBox;
class QDialog;
class QPushButton;

// Runs a window's step: a refusal of the desk's rules is shown as it stands, a database refusal
// through the translator; false when it stopped.
bool ExecutaPassoSuporte(const std::function<void()>& passo);
// The staff not dismissed (and `atual`, whoever he is) by nickname, `atual` chosen; a blank first
// item. `demitidos`: the dismissed ones too.
void PreencheFuncionarios(QComboBox* caixa, int atual, bool demitidos = false);
// A column of the generic print: the field with its title, width and mask, printed at position `tag`.
void DefineColunaImpressao(DataSet* ds, const char* nome, TipoCampo tipo, const char* rotulo, int largura, int tag,
                           const char* mascara = nullptr);
// The "&Imprimir" and "&Fechar" buttons at the foot of a report window; "&Imprimir" runs `imprime`
// as a step of the window.
void BotoesImpressao(QDialog* janela, QBoxLayout* layout, QPushButton*& imprimir, QPushButton*& fechar, std::function<void()> imprime);
