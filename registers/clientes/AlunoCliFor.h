#pragma once
// The pupil's page of the customer register in a school: the parents (name, nationality,
// schooling, profession, workplace), the person responsible for the pupil, the pupil's own data
// (nationality, colour/race, school of origin, blood group, extra activity, health answers, leaving
// date and reason) and the relatives' discount. The pupil's row (ESC_CLIFORALUNO) is written with
// the record's save, like every other companion.
//
// Rules of the page's fields, while the record is edited:
// - entering the pupil's nationality when it is empty proposes code 1; so do the father's and the
//   mother's nationality when that parent's name is filled;
// - entering the responsible person's birthplace when it is empty proposes the company's city
//   (CF_CIDADE_PADRAO);
// - entering the responsible person's name copies the father's or the mother's name when the
//   kinship reads "PAI" or "MAE" (upper case, accents ignored);
// - Esc in the responsible person's CPF clears it; leaving it with a CPF whose digits do not check
//   is refused.

#include <QObject>
#include <QVariant>

#include <functional>

class DBEdit;
class DBLookupComboBox;
class QEvent;
class QWidget;

class AlunoCliFor : public QObject {
    Q_OBJECT
public:
    // `editando` answers whether the register's record is being edited.
    AlunoCliFor(QWidget* janela, std::function<bool()> editando);

    QWidget* tsAluno;
    DBEdit *dbePai, *dbeMae, *dbeResponsavel, *dbeCPFResp;
    DBLookupComboBox *dblNacionalidadeAluno, *dblNacionalidadePai, *dblNacionalidadeMae, *dblNaturalidadeResp, *dblParentescoResp;

    // The lists the page picks from, read again (their registers may have changed).
    void AbreListas();
    // The pupil's row, inserted when the record has none (a new record, or one kept before the school).
    void GaranteLinha();
    // Leaving the responsible person's CPF: false (the user was told) when its digits do not check.
    bool ConfereCPFResponsavel();
    // Esc in the responsible person's CPF: the CPF cleared (the register calls it from its keys).
    void LimpaCPFResponsavel();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void propoe(DBLookupComboBox* caixa, const QVariant& valor);
    void copiaResponsavel();
    std::function<bool()> m_editando;
};
