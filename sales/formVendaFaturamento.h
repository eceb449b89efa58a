#pragma once
// The sale note window's commands around the closing of a note, and its payment condition box:
// "Faturar" (the note becomes a sale with its instalments: the invoicing command asks the window's
// questions first and then writes in one short transaction), "Ativar" (the closing undone),
// "Desconto" (a discount authorised and stamped), the note's instalments, and the condition box
// (the credit checked again on leaving the cash plan, the lines re-priced for a new condition).
//
// The commands act on the note the window shows and read it again afterwards; the dialogs they
// open answer the commands' questions.

#include <QDate>
#include <QObject>
#include <QString>

#include <optional>

class DataSet;
class TformVendaCadastro;
struct PlanoParcelas;

class FaturamentoJanelaVenda : public QObject {
public:
    // `condicoes` is the window's list of payment conditions (the condition box's).
    FaturamentoJanelaVenda(TformVendaCadastro& janela, DataSet* condicoes);

    void fatura();         // "Faturar" (a quote: "Aprovar")
    void ativa();          // "Ativar"
    void desconto();       // "Desconto"
    void parcelas();       // "Parcelas", behind its right
    // The note's instalments (a message when it has none); the note is read again afterwards.
    void abreParcelas();
    // View mode: the note shown with only "Faturar" (not while the collection lot holds the
    // billing back) and "Fechar", modally. True when it was left through "Faturar".
    bool visualizaParaFaturamento();

    // The condition box entered, left, and F4 (VE_GRADE_ALFA: the conditions with the note's gross
    // value, the chosen form and condition put in the note, which is saved).
    void planoEntrou();
    void planoSaiu();
    void escolheCondicaoF4();
    // The conditions' register; the list comes back with the conditions offered while choosing.
    void cadastroCondicoes();
    // Re-prices the goods lines for the note's current payment condition.
    void atualizaPrecosCondicao();

    // The employee identified by the invoicing password (stamped as who closed the note).
    int IdUsuarioFechamento = 0;

private:
    struct Perguntas;
    struct PerguntasDesconto;
    bool faturaNota();
    bool funcionarioDoFaturamento();
    bool checaCliente(int& clienteCheque, int& clienteCartao);
    std::optional<PlanoParcelas> perguntaParcelas(const QDate& dataFaturamento, int clienteCheque, int clienteCartao);
    void limpaCliente();
    void filtraCondicoes(bool escolhendo);

    TformVendaCadastro& m_janela;
    DataSet* m_condicoes;
    QString m_tiposDevolucao;          // the kinds of a return (VE_TIPONOTA_DEVOL, VE_TIPONOTA_DEVOL2)
    bool m_parcelasDiversas = false;   // the instalment form was confirmed with "Diversas Formas"
    int m_planoAnterior = -1;          // the condition when the condition box was entered (-1 none kept)
};
