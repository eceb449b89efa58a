#pragma once
// A new shop's first day, through the main program's windows only: the database the builder makes,
// the first administrator, then each part of the day in a file of its own (PrimeiroDia<Parte>.cpp),
// its steps declared below and called in order by the journey test. Nothing is written with SQL:
// every row the day needs comes from a window, as it would in the shop.
#include "fiscal/monitor/MonitorFiscal.h"
#include "framework/formPrincipal.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"
#include "tests/support/AmbienteFramework.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

inline const QString kSenha = QStringLiteral("Loja#2026");

// The program folder the start-up needs (background picture, database location file), on the
// database the builder made with its day-one rows, and the command monitor installed beside it.
struct PrimeiroDia : AmbienteFramework {
    QTemporaryDir raiz;
    ServicoSefaz servico{1200};
    std::unique_ptr<monitor::MonitorFiscal> monitor;
    // Every message the day is expected to show, in order: each step adds the ones it shows.
    QStringList mensagens;

    PrimeiroDia();
    ~PrimeiroDia();
    // The program started as the user starts it: the first-access window, then the sign-in.
    std::unique_ptr<TformPrincipal> inicia();
    QString dialogosAte() const { return dialogos.textos().join(QStringLiteral("\n---\n")); }
    void mostra(const QStringList& textos) { mensagens += textos; }
    // The next password window ("Pedir Senha" rights) answered with the owner's password.
    void senhaDoDono();
};

class Tela;

// Each key's value typed in its row of the parameters window open in `t`, then saved.
void preencheParametros(PrimeiroDia& a, Tela& t, const QList<std::pair<QString, QString>>& valores);
// Settings typed in the parameters window (Configurações › Parâmetros) and saved.
void parametros(PrimeiroDia& a, PrincipalTeste& p, const QList<std::pair<QString, QString>>& valores);

// The sale (PrimeiroDiaVenda.cpp): the emitter, a product, a customer, payment forms and
// condition, the owner's cash account, the sale note invoiced and its NFC-e authorised.
void dadosDoEmitente(PrimeiroDia& a, PrincipalTeste& p);
void mercadoria(PrimeiroDia& a, PrincipalTeste& p);
void cliente(PrimeiroDia& a, PrincipalTeste& p);
void formasECondicao(PrimeiroDia& a, PrincipalTeste& p);
void caixaDoDono(PrimeiroDia& a, PrincipalTeste& p);
void notaDeVenda(PrimeiroDia& a, PrincipalTeste& p);

// The slips (PrimeiroDiaCobranca.cpp): the bank register and its slip settings, the sale's
// instalments in the slip lot, the slips, the remittance, the bank's return settled.
void cobranca(PrimeiroDia& a, PrincipalTeste& p);
// The last instalment paid at the counter through the receivables' "Quitar", and the day's
// receipts in the cash book.
void quitacaoNoCaixa(PrimeiroDia& a, PrincipalTeste& p);

// The purchase (PrimeiroDiaCompra.cpp): a supplier, a purchase order received into an incoming
// note, the note closed and the product's stock moved.
void compra(PrimeiroDia& a, PrincipalTeste& p);

// The NFC-e with the service down (PrimeiroDiaNFCe.cpp): a second sale whose NFC-e stays pending,
// issued offline, then sent from the main window's pending list.
void nfceSemServico(PrimeiroDia& a, PrincipalTeste& p);

// The month's files (PrimeiroDiaFiscal.cpp): Sintegra and SPED written from their windows and
// read back at the published layout and the day's documents, the counter's NFC-e among them.
void arquivosDoMes(PrimeiroDia& a, PrincipalTeste& p);

// The counter on the server (PrimeiroDiaCaixa.cpp): the point-of-sale program, a program of its
// own on the same database, sells by barcode with change and issues its NFC-e.
void caixaNoServidor(PrimeiroDia& a);
