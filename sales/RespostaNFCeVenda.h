#pragma once
// The command monitor's answer to a sale's NFC-e, followed on each tick of the answer timer of the
// window that sent it: the sale print form and the sale list. Both act on the same answers in the
// same order (a created or authorised note stored and its DANFC-e asked for, rejections, the batch
// still in process, contingency, and the answers to this workstation's other commands: a
// cancellation, an already cancelled note, a correction letter, the service status); the print
// form also records the issue itself (rejection texts, status "A", the closing date, the stock)
// and pauses while the monitor writes, the list records only the key, the file and contingency.

#include "fiscal/issuing/RespostaNFe.h"

#include <QString>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

struct AcompanhamentoNFCe {
    RespostaNFe::Janela resposta;       // window, answer label, timer, memo, folder, the NFC-e's movement
    QComboBox* formaEmissao = nullptr;  // turned to "9-OffLine" by a contingency answer
    QLineEdit* pesquisa = nullptr;      // the number the answer's sections are named after
    QPushButton* enviar = nullptr;      // enabled again by the answer "Servico em operacao"
    int idVenda = 0;                    // the sale: an already cancelled NFC-e gives it the kind ES_NF_CANCELADA
    bool registraEmissao = false;       // the print form's records and pauses
    // What the window shows and opens when an answer asks for it (each unset one is skipped): a
    // notice (the note's XML file not found, the service in contingency), the stock window after
    // an authorised note (print form) or an already cancelled one, and the window's own step after
    // every answer that ends the tick (not after one that stops it silently).
    std::function<void(const QString& aviso)> avisa;
    std::function<void()> baixaEstoque;
    std::function<void()> fimDoTick;
};

// One tick of the answer timer.
void AcompanhaRespostaNFCe(const AcompanhamentoNFCe& a);
