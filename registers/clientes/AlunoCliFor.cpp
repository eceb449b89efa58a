/*
 * Builds the pupil's page of editors and adds the behaviour tied to their focus. The editors are
 * bound to two datasets of dmCLF, cdsEscola and cdsPF. The constructor installs this object as
 * event filter on five editors; eventFilter then turns a focus into a proposed value through
 * propoe or a copied name through copiaResponsavel. These two and the CPF methods change data only
 * while m_editando answers true. AbreListas and GaranteLinha are left for the owner to call:
 * without the nationality list open and a row in cdsEscola, no nationality is proposed and no name
 * copied.
 */
#include "registers/clientes/AlunoCliFor.h"

#include "framework/Parametros.h"
#include "framework/geFuncoes.h"
#include "platform/core/Texto.h"
#include "platform/data/Campo.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QEvent>

namespace {

// The returned layout sits on the new group box, so its parentWidget() is that box; the helpers
// below use it as parent for the editors they create.
QFormLayout* grupoAluno(QWidget* pai, QGridLayout* grade, const QString& titulo, int linha, int coluna)
{
    auto* g = new QGroupBox(titulo, pai);
    grade->addWidget(g, linha, coluna);
    return new QFormLayout(g);
}

DBEdit* campoAluno(QFormLayout* f, const QString& rotulo, DataSet* ds, const QString& nome, const char* objeto)
{
    auto* e = Nomeado(new DBEdit(f->parentWidget()), objeto);
    e->setCampo(ds, nome);
    f->addRow(rotulo, e);
    return e;
}

// With a null lista the box is still bound to its field but gets no rows to pick from; the kinship
// box is built this way when dmCNF is null.
DBLookupComboBox* listaAluno(QFormLayout* f, const QString& rotulo, DataSet* ds, const QString& nome, DataSet* lista, const QString& chave,
                             const QString& exibe, const char* objeto)
{
    auto* c = Nomeado(new DBLookupComboBox(f->parentWidget()), objeto);
    c->setCampo(ds, nome);
    if (lista) c->setLista(lista, chave, exibe);
    f->addRow(rotulo, c);
    return c;
}

// A yes/no health answer with the text that explains it, on one line.
void respostaAluno(QFormLayout* f, const QString& pergunta, const QString& campoSN, const QString& campoTexto, const char* caixa,
                   const char* texto)
{
    // A plain container holds both editors so that they share one form row. Its margins are zero
    // to keep it in line with the other rows.
    auto* linha = new QWidget(f->parentWidget());
    auto* l = new QHBoxLayout(linha);
    l->setContentsMargins(0, 0, 0, 0);
    auto* sn = Nomeado(new DBCheckBox(pergunta, linha), caixa);
    sn->setCampo(dmCLF->cdsEscola, campoSN);
    auto* e = Nomeado(new DBEdit(linha), texto);
    e->setCampo(dmCLF->cdsEscola, campoTexto);
    l->addWidget(sn);
    l->addWidget(e, 1);
    f->addRow(linha);
}

} // namespace

// The callback is asked again at each action, so it must stay callable as long as this object
// lives; janela is the parent and deletes the object.
AlunoCliFor::AlunoCliFor(QWidget* janela, std::function<bool()> editando) : QObject(janela), m_editando(std::move(editando))
{
    DataSet* aluno = dmCLF->cdsEscola;
    DataSet* pessoa = dmCLF->cdsPF;
    DataSet* parentesco = dmCNF ? dmCNF->cdsParentesco : nullptr;
    const QString nome = QStringLiteral("NOME");
    tsAluno = new QWidget(janela);
    auto* grade = new QGridLayout(tsAluno);

    QFormLayout* pai = grupoAluno(tsAluno, grade, QStringLiteral("Pai"), 0, 0);
    dbePai = campoAluno(pai, QStringLiteral("Nome do Pai:"), pessoa, QStringLiteral("PAI"), "dbePai");
    dblNacionalidadePai = listaAluno(pai, QStringLiteral("Nacionalidade:"), aluno, QStringLiteral("CODNACIONALIDADEPAI"), dmCLF->cdsNac,
                                     QStringLiteral("CODNACIONALIDADE"), nome, "dblNacionalidadePai");
    listaAluno(pai, QStringLiteral("Grau Instrução:"), aluno, QStringLiteral("CODGRAUPAI"), dmCLF->cdsGrauAluno, QStringLiteral("CODGRAU"), nome,
               "dblGrauPai");
    // The parents' professions are kept in cdsPF, not in cdsEscola: the father's in CODPROFISSAO
    // and the mother's in CODPROFISSAO_CONJUGE.
    listaAluno(pai, QStringLiteral("Profissão:"), pessoa, QStringLiteral("CODPROFISSAO"), dmCLF->cdsProfissao, QStringLiteral("CODPROFISSAO"),
               nome, "dblProfissaoPai");
    campoAluno(pai, QStringLiteral("Local Trabalho:"), aluno, QStringLiteral("LOCALTRABPAI"), "dbeLocalTrabPai");

    QFormLayout* mae = grupoAluno(tsAluno, grade, QStringLiteral("Mãe"), 0, 1);
    dbeMae = campoAluno(mae, QStringLiteral("Nome da Mãe:"), pessoa, QStringLiteral("MAE"), "dbeMae");
    dblNacionalidadeMae = listaAluno(mae, QStringLiteral("Nacionalidade:"), aluno, QStringLiteral("CODNACIONALIDADEMAE"), dmCLF->cdsNac,
                                     QStringLiteral("CODNACIONALIDADE"), nome, "dblNacionalidadeMae");
    listaAluno(mae, QStringLiteral("Grau Instrução:"), aluno, QStringLiteral("CODGRAUMAE"), dmCLF->cdsGrauAluno, QStringLiteral("CODGRAU"), nome,
               "dblGrauMae");
    listaAluno(mae, QStringLiteral("Profissão:"), pessoa, QStringLiteral("CODPROFISSAO_CONJUGE"), dmCLF->cdsProfissao,
               QStringLiteral("CODPROFISSAO"), nome, "dblProfissaoMae");
    campoAluno(mae, QStringLiteral("Local Trabalho:"), aluno, QStringLiteral("LOCALTRABMAE"), "dbeLocalTrabMae");

    QFormLayout* saude = grupoAluno(tsAluno, grade, QStringLiteral("Saúde e Desconto"), 0, 2);
    respostaAluno(saude, QStringLiteral("Usa medicamento?"), QStringLiteral("USAMEDICAMENTO"), QStringLiteral("MEDICAMENTO"), "dbcUsaMedicamento",
                  "dbeMedicamento");
    respostaAluno(saude, QStringLiteral("Acomp. médico?"), QStringLiteral("USAMEDICO"), QStringLiteral("MEDICO"), "dbcUsaMedico", "dbeMedico");
    respostaAluno(saude, QStringLiteral("Alérgico?"), QStringLiteral("ALERGICO"), QStringLiteral("ALERGIA"), "dbcAlergico", "dbeAlergia");
    auto* desconto = Nomeado(new DBCheckBox(QStringLiteral("Desconto de parente"), tsAluno), "dbcTemDesconto");
    desconto->setCampo(aluno, QStringLiteral("TEMDESCONTO"));
    saude->addRow(desconto);
    campoAluno(saude, QStringLiteral("% Desconto:"), aluno, QStringLiteral("DESCONTO_PARENTE"), "dbeDescontoParente");

    QFormLayout* resp = grupoAluno(tsAluno, grade, QStringLiteral("Responsável"), 1, 0);
    dbeResponsavel = campoAluno(resp, QStringLiteral("Responsável:"), aluno, QStringLiteral("RESPONSAVEL"), "dbeResponsavel");
    dblParentescoResp = listaAluno(resp, QStringLiteral("Parentesco:"), aluno, QStringLiteral("CODPARENTESCORESP"), parentesco,
                                   QStringLiteral("CODPARENTESCO"), nome, "dblParentescoResp");
    dbeCPFResp = campoAluno(resp, QStringLiteral("CPF Resp.:"), aluno, QStringLiteral("CPFRESP"), "dbeCPFResp");
    campoAluno(resp, QStringLiteral("RG Resp.:"), aluno, QStringLiteral("RGRESP"), "dbeRGResp");
    campoAluno(resp, QStringLiteral("Órgão Exp.:"), aluno, QStringLiteral("ORGAOEXPRESP"), "dbeOrgaoExpResp");
    campoAluno(resp, QStringLiteral("Dt.Nasc. Resp.:"), aluno, QStringLiteral("DTNASCIMENTORESP"), "dbeDtNascimentoResp");
    dblNaturalidadeResp = listaAluno(resp, QStringLiteral("Naturalidade:"), aluno, QStringLiteral("CODNATURALIDADERESP"), dmCLF->cdsCidade,
                                     QStringLiteral("CODCIDADE"), QStringLiteral("NOMEUF"), "dblNaturalidadeResp");

    QFormLayout* dados = grupoAluno(tsAluno, grade, QStringLiteral("Aluno"), 1, 1);
    dblNacionalidadeAluno = listaAluno(dados, QStringLiteral("Nacionalidade:"), aluno, QStringLiteral("CODNACIONALIDADEALUNO"), dmCLF->cdsNac,
                                       QStringLiteral("CODNACIONALIDADE"), nome, "dblNacionalidadeAluno");
    listaAluno(dados, QStringLiteral("Cor/Raça:"), aluno, QStringLiteral("CODRACAALUNO"), dmCLF->cdsRacaAluno, QStringLiteral("CODRACAALUNO"), nome,
               "dblRacaAluno");
    listaAluno(dados, QStringLiteral("Escola Origem:"), aluno, QStringLiteral("CODESCOLAORIGEM"), dmCLF->cdsEscolaOrigem,
               QStringLiteral("CODESCOLA"), nome, "dblEscolaOrigem");
    listaAluno(dados, QStringLiteral("Mora com:"), pessoa, QStringLiteral("CODTIPORESIDENCIA"), dmCLF->cdsTpResidencia,
               QStringLiteral("CODTIPORESIDENCIA"), nome, "dblTipoResidencia");
    campoAluno(dados, QStringLiteral("Grupo Sanguíneo:"), aluno, QStringLiteral("GRUPOSANGUINEO"), "dbeGrupoSanguineo");
    campoAluno(dados, QStringLiteral("Atividade Extra:"), aluno, QStringLiteral("ATIVIDADEEXTRA"), "dbeAtividadeExtra");

    QFormLayout* saida = grupoAluno(tsAluno, grade, QStringLiteral("Saída"), 1, 2);
    campoAluno(saida, QStringLiteral("Dt.Saída:"), aluno, QStringLiteral("DTSAIDA"), "dbeDtSaida");
    campoAluno(saida, QStringLiteral("Motivo:"), aluno, QStringLiteral("MOTIVOSAIDA"), "dbeMotivoSaida");
    // The empty row 2 takes the spare height, so the group boxes in rows 0 and 1 do not stretch.
    grade->setRowStretch(2, 1);

    // eventFilter tells these editors apart by pointer. An editor that needs a rule on focus must
    // be in this list and have a branch there.
    for (QWidget* w : std::initializer_list<QWidget*>{dblNacionalidadeAluno, dblNacionalidadePai, dblNacionalidadeMae, dblNaturalidadeResp,
                                                      dbeResponsavel})
        w->installEventFilter(this);
    // QLineEdit emits editingFinished on Enter as well as on losing the focus, so the check runs
    // in both cases. A refused CPF gets the focus back.
    connect(dbeCPFResp, &QLineEdit::editingFinished, this, [this] {
        ExecutaAcao([this] {
            if (!ConfereCPFResponsavel()) dbeCPFResp->setFocus();
        });
    });
}

void AlunoCliFor::AbreListas()
{
    // These four are closed and opened to read their rows afresh; the loop below and the kinship
    // line only open what is closed, so rows already loaded there stay as they are.
    for (DataSet* l : {dmCLF->cdsNac, dmCLF->cdsGrauAluno, dmCLF->cdsRacaAluno, dmCLF->cdsEscolaOrigem}) {
        if (l->Active()) l->Close();
        l->Open();
    }
    for (DataSet* l : {dmCLF->cdsProfissao, dmCLF->cdsTpResidencia, dmCLF->cdsCidade})
        if (!l->Active()) l->Open();
    if (dmCNF && !dmCNF->cdsParentesco->Active()) dmCNF->cdsParentesco->Open();
}

void AlunoCliFor::GaranteLinha()
{
    DataSet* a = dmCLF->cdsEscola;
    if (!a->Active()) a->Open();
    // A row already there, or one still being inserted, is left alone, so a second call adds
    // nothing. A new row is posted at once; propoe and copiaResponsavel call Edit themselves when
    // they need it.
    if (!a->IsEmpty() || a->State() == DataSet::Estado::Insercao) return;
    a->Append();
    a->Post();
}

// Fills an empty field of the page with a proposed value (nothing outside the record's edit).
void AlunoCliFor::propoe(DBLookupComboBox* caixa, const QVariant& valor)
{
    if (!m_editando() || !valor.isValid()) return;
    DataSet* ds = caixa->ligacao()->dataSet();
    Campo* c = caixa->ligacao()->campo();
    // Only a null field takes the proposal, so a value already given is kept. Edit comes after
    // this test so that a mere focus does not put the dataset in edit.
    if (!ds || !c || !c->IsNull()) return;
    if (!ds->emEdicao()) ds->Edit();
    c->SetValue(valor);
}

void AlunoCliFor::copiaResponsavel()
{
    if (!m_editando() || !dmCNF) return;
    // The comparison is made on the text shown, not on the kinship code: "Mãe" becomes "MAE" and
    // selects dbeMae, while "Tio" matches neither and nothing is copied.
    const QString parente = TiraAcentos(dblParentescoResp->currentText()).trimmed().toUpper();
    if (parente != QLatin1String("PAI") && parente != QLatin1String("MAE")) return;
    DBEdit* origem = parente == QLatin1String("PAI") ? dbePai : dbeMae;
    // A name just typed may still be only in the editor; confirming it first lets the field read
    // below hold it.
    if (origem->ligacao()->pendente()) origem->ligacao()->confirma();
    const Campo* c = origem->ligacao()->campo();
    const QString nome = c ? c->AsString().trimmed() : QString();
    // A parent without a name leaves RESPONSAVEL as it is. Unlike propoe, the copy does not ask
    // for an empty target: the parent's name replaces what the field holds.
    if (nome.isEmpty()) return;
    DataSet* a = dmCLF->cdsEscola;
    if (!a->Active() || a->IsEmpty()) return;
    if (!a->emEdicao()) a->Edit();
    a->FieldByName(QStringLiteral("RESPONSAVEL")).SetValue(nome);
}

// Outside an edit, or with no digits in the field, the answer is true, so a blank CPF does not
// hold the user back. The typed text is confirmed first because the digits are read from the
// dataset field and not from the editor.
bool AlunoCliFor::ConfereCPFResponsavel()
{
    if (!m_editando()) return true;
    if (dbeCPFResp->ligacao()->pendente()) dbeCPFResp->ligacao()->confirma();
    const QString digitos = SoNumeros(dmCLF->cdsEscola->FieldByName(QStringLiteral("CPFRESP")).AsString());
    return digitos.isEmpty() || ValidaCPF(digitos);   // a bad one is shown by the check itself
}

bool AlunoCliFor::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        ExecutaAcao([this, alvo] {
            auto temNome = [](DBEdit* pai) {
                if (pai->ligacao()->pendente()) pai->ligacao()->confirma();
                const Campo* c = pai->ligacao()->campo();
                return c && !c->AsString().trimmed().isEmpty();
            };
            const bool temNacionalidades = dmCLF->cdsNac->Active() && !dmCLF->cdsNac->IsEmpty();
            if (alvo == dblNacionalidadeAluno && temNacionalidades) propoe(dblNacionalidadeAluno, 1);
            else if (alvo == dblNacionalidadePai && temNacionalidades && temNome(dbePai)) propoe(dblNacionalidadePai, 1);
            else if (alvo == dblNacionalidadeMae && temNacionalidades && temNome(dbeMae)) propoe(dblNacionalidadeMae, 1);
            else if (alvo == dblNaturalidadeResp) {
                // The parameter falls back to 0, and only a positive code is proposed, so an unset
                // default city leaves the field empty.
                const int cidade = PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro(0);
                if (cidade > 0) propoe(dblNaturalidadeResp, cidade);
            } else if (alvo == dbeResponsavel) {
                copiaResponsavel();
            }
        });
    }
    // The base class answers false, so the event goes on to the editor and the focus arrives as
    // usual.
    return QObject::eventFilter(alvo, e);
}

void AlunoCliFor::LimpaCPFResponsavel()
{
    if (!m_editando()) return;
    dbeCPFResp->clear();
    // clear() is a change made by code, not typing, so the link is told of it by hand before
    // confirma is called.
    dbeCPFResp->ligacao()->usuarioEditou();
    dbeCPFResp->ligacao()->confirma();
}
