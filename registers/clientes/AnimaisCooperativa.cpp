/*
 * Runs the list and the editing of a member's animals and keeps RAC_ANIMAL and COP_VEICULO in
 * step. Abre loads one member's rows; Inclui and Altera start an edit and Salva or Cancela ends
 * it, with m_editando as the state they share, while Exclui works only outside an edit. The two
 * tables are tied by the member's key and the animal's key as text. Each change of state emits
 * estadoMudou, which is the owner's cue to call Atualiza, since no method here calls it; gravou
 * follows a successful save or deletion.
 */
#include "registers/clientes/AnimaisCooperativa.h"

#include "framework/ExecutaSql.h"
#include "framework/GravacaoDados.h"
#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/data/Editores.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString NaoImplementado = QStringLiteral("Não implementado");

} // namespace

// The callbacks are kept and called when an action needs them: the key of a new member, for one,
// is known only after gravaCliente has saved him.
AnimaisCooperativa::AnimaisCooperativa(QWidget* painel, std::function<bool()> gravaCliente, std::function<QDate()> hoje, std::function<int()> membro)
    : QObject(painel), m_painel(painel), m_gravaCliente(std::move(gravaCliente)), m_hoje(std::move(hoje)), m_membro(std::move(membro))
{
    cdsAnimalCop = NovoRegistro(this, QStringLiteral("cdsAnimalCop"),
                                QStringLiteral("SELECT * FROM RAC_ANIMAL WHERE ID_CLIFOR = :pID_CLIFOR ORDER BY ID_ANIMAL"), QStringLiteral("RAC_ANIMAL"),
                                QStringLiteral("ID_ANIMAL"));
    auto* l = new QVBoxLayout(painel);
    dbgAnimalCop = new DBGrid(painel);
    dbgAnimalCop->setObjectName(QStringLiteral("dbgAnimalCop"));
    dbgAnimalCop->setDataSet(cdsAnimalCop);
    dbgAnimalCop->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAnimalCop->modelo()->defineColunas({QStringLiteral("ID_ANIMAL"), QStringLiteral("NOME"), QStringLiteral("IDADE"), QStringLiteral("VALOR_ANIMAL"),
                                           QStringLiteral("NUMERO_COTAS"), QStringLiteral("DATA_CADASTRO"), QStringLiteral("DATA_SAIDA")});
    l->addWidget(dbgAnimalCop);

    auto* botoes = new QHBoxLayout;
    // Each tuple holds the address of a button member, so the loop creates the button and stores
    // it there. With NoFocus a click leaves the focus in the editor being typed in, which is why
    // Salva confirms pending editors itself.
    for (auto [botao, nome, texto, dica] :
         {std::tuple{&btnIncluiAnimalCop, "btnIncluiAnimalCop", "Inserir", "Inserir um animal"},
          std::tuple{&btnAlteraAnimalCop, "btnAlteraAnimalCop", "Alterar", "Alterar um animal"},
          std::tuple{&btnExcluiAnimalCop, "btnExcluiAnimalCop", "Excluir", "Excluir um animal"},
          std::tuple{&btnSalvaAnimalCop, "btnSalvaAnimalCop", "Salvar", "Salva as alterações do animal"},
          std::tuple{&btnCancelaAnimalCop, "btnCancelaAnimalCop", "Cancelar", "Cancela as alterações do animal"},
          std::tuple{&btnImprimeAnimalCop, "btnImprimeAnimalCop", "Imprimir", "Imprimir"},
          std::tuple{&btnImagensAnimalCop, "btnImagensAnimalCop", "Imagens", "Imagens do animal"}}) {
        *botao = new QPushButton(QString::fromUtf8(texto), painel);
        (*botao)->setObjectName(QLatin1String(nome));
        (*botao)->setAutoDefault(false);
        (*botao)->setFocusPolicy(Qt::NoFocus);
        SetHint(*botao, QString::fromUtf8(dica));
        botoes->addWidget(*botao);
    }
    botoes->addStretch();
    l->addLayout(botoes);

    // The animal's data.
    pnlDadosAnimal = new QWidget(painel);
    pnlDadosAnimal->setObjectName(QStringLiteral("pnlDadosAnimal"));
    auto* colunas = new QHBoxLayout(pnlDadosAnimal);
    auto* f1 = new QFormLayout;
    auto* f2 = new QFormLayout;
    colunas->addLayout(f1);
    colunas->addLayout(f2);
    auto edita = [this](QFormLayout* f, const char* rotulo, const char* campo) {
        auto* e = new DBEdit(pnlDadosAnimal);
        e->setObjectName(QStringLiteral("dbe") + QLatin1String(campo) + QStringLiteral("Cop"));
        e->setCampo(cdsAnimalCop, QLatin1String(campo));
        f->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    auto lista = [this](QFormLayout* f, const char* rotulo, const char* campo, const QString& sql, const QString& chave) {
        auto* c = new DBLookupComboBox(pnlDadosAnimal);
        c->setObjectName(QStringLiteral("dbl") + QLatin1String(campo) + QStringLiteral("Cop"));
        c->setCampo(cdsAnimalCop, QLatin1String(campo));
        // Each lookup gets a dataset of its own. Abre opens what is in m_listas, so a lookup left
        // out of it would not be opened here.
        DataSet* ds = NovoDataSet(this, sql);
        m_listas << ds;
        c->setLista(ds, chave, QStringLiteral("NOME"));
        f->addRow(QString::fromUtf8(rotulo), c);
    };
    auto escolha = [this](QFormLayout* f, const char* rotulo, const char* campo, const QStringList& itens, const QStringList& valores) {
        auto* c = new DBComboBox(pnlDadosAnimal);
        c->setObjectName(QStringLiteral("dbc") + QLatin1String(campo) + QStringLiteral("Cop"));
        c->setItens(itens, valores);
        c->setCampo(cdsAnimalCop, QLatin1String(campo));
        f->addRow(QString::fromUtf8(rotulo), c);
    };
    dbeNomeAnimalCop = edita(f1, "Nome:", "NOME");
    lista(f1, "Raça:", "CODRACA", QStringLiteral("SELECT CODRACA, NOME FROM RAC_RACA ORDER BY NOME"), QStringLiteral("CODRACA"));
    lista(f1, "Pelagem:", "CODPELAGEM", QStringLiteral("SELECT CODPELAGEM, NOME FROM RAC_PELAGEM ORDER BY NOME"), QStringLiteral("CODPELAGEM"));
    edita(f1, "Dt.Nascimento:", "DTNASCIMENTO");
    // The validator set below accepts up to four digits or a blank: 12 passes, and a fifth digit
    // cannot be typed.
    dbeIdadeAnimalCop = edita(f1, "Idade:", "IDADE");
    // The age takes digits only.
    dbeIdadeAnimalCop->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), dbeIdadeAnimalCop));
    // Labels and stored codes are paired by position, as "Fêmea prenha" with "G", so both lists
    // must keep the same order and length.
    escolha(f1, "Sexo:", "SEXO", {QStringLiteral("Macho"), QStringLiteral("Fêmea"), QStringLiteral("Fêmea prenha")},
            {QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("G")});
    escolha(f1, "Classificação:", "CLASSIFICACAO", {QStringLiteral("Esporte"), QStringLiteral("Trabalho")}, {QStringLiteral("E"), QStringLiteral("T")});
    escolha(f1, "Espécie:", "ESPECIE", {QStringLiteral("Equino"), QStringLiteral("Muar")}, {QStringLiteral("E"), QStringLiteral("M")});
    edita(f2, "Registro:", "REGISTRO");
    lista(f2, "Cidade:", "CODCIDADE", QStringLiteral("SELECT CODCIDADE, NOME FROM CLF_CIDADE ORDER BY NOME"), QStringLiteral("CODCIDADE"));
    edita(f2, "UF:", "SIGLA");
    edita(f2, "Local:", "LOCAL");
    edita(f2, "Valor do Animal:", "VALOR_ANIMAL");
    edita(f2, "Nº Cotas:", "NUMERO_COTAS");
    edita(f2, "Cota Rateio:", "COTA_RATEIO");
    edita(f2, "Adesão:", "ADESAO_ANIMAL");
    edita(f2, "Dt.Cadastro:", "DATA_CADASTRO");
    edita(f2, "Dt.Saída:", "DATA_SAIDA");
    edita(f2, "Indicação:", "INDICACAO");
    l->addWidget(pnlDadosAnimal);

    connect(btnIncluiAnimalCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Inclui(); }); });
    connect(btnAlteraAnimalCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Altera(); }); });
    connect(btnExcluiAnimalCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Exclui(); }); });
    connect(btnSalvaAnimalCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Salva(); }); });
    connect(btnCancelaAnimalCop, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Cancela(); }); });
    for (QPushButton* b : {btnImprimeAnimalCop, btnImagensAnimalCop})
        connect(b, &QPushButton::clicked, this, [] { Dialogos::Mensagem(NaoImplementado); });
}

void AnimaisCooperativa::Abre(int idCliFor)
{
    if (m_editando) Cancela();
    // The lookups stay open once read, so later calls do not read their rows again.
    for (DataSet* l : std::as_const(m_listas))
        if (!l->Active()) l->Open();
    if (cdsAnimalCop->Active()) cdsAnimalCop->Close();
    // A new member has key 0, which becomes -1 here. If the save in Inclui then gives him key 57,
    // the parameter differs from it and the list is opened again for 57.
    cdsAnimalCop->setParametro(QStringLiteral("pID_CLIFOR"), idCliFor > 0 ? idCliFor : -1);
    cdsAnimalCop->Open();
    for (const auto& [campo, rotulo] : {std::pair{"ID_ANIMAL", "Código"}, {"NOME", "Nome"}, {"IDADE", "Idade"}, {"VALOR_ANIMAL", "Valor"},
                                        {"NUMERO_COTAS", "Nº Cotas"}, {"DATA_CADASTRO", "Dt.Cadastro"}, {"DATA_SAIDA", "Dt.Saída"}})
        if (Campo* c = cdsAnimalCop->FindField(QLatin1String(campo))) c->setDisplayLabel(QString::fromUtf8(rotulo));
    emit estadoMudou();
}

// Shows either the working buttons or the save and cancel pair, by m_editando. Insert, change and
// delete also need the member in edit, while print and pictures need only an animal.
void AnimaisCooperativa::Atualiza(bool editandoCliente)
{
    const bool temAnimal = cdsAnimalCop->Active() && !cdsAnimalCop->IsEmpty();
    for (QPushButton* b : {btnIncluiAnimalCop, btnAlteraAnimalCop, btnExcluiAnimalCop, btnImprimeAnimalCop, btnImagensAnimalCop})
        b->setVisible(!m_editando);
    for (QPushButton* b : {btnSalvaAnimalCop, btnCancelaAnimalCop}) b->setVisible(m_editando);
    btnIncluiAnimalCop->setEnabled(editandoCliente);
    btnAlteraAnimalCop->setEnabled(editandoCliente && temAnimal);
    btnExcluiAnimalCop->setEnabled(editandoCliente && temAnimal);
    for (QPushButton* b : {btnImprimeAnimalCop, btnImagensAnimalCop}) b->setEnabled(!m_editando && temAnimal);
    // The search covers all widgets inside the panel; those without a field link, such as the
    // labels, are passed over.
    for (QWidget* w : pnlDadosAnimal->findChildren<QWidget*>())
        if (LigacaoCampo* c = LigacaoCampo::de(w)) c->editor()->setEnabled(m_editando);
    dbgAnimalCop->setEnabled(!m_editando);
}

// The member is saved first (a new one draws his key), then an animal is appended for him.
void AnimaisCooperativa::Inclui()
{
    if (m_editando || !m_gravaCliente()) return;
    const int membro = m_membro();
    if (membro <= 0) return;
    // Abre closes the dataset and opens it again, so it has to run before Append or the new record
    // would be lost.
    if (!cdsAnimalCop->Active() || cdsAnimalCop->parametro(QStringLiteral("pID_CLIFOR")).toInt() != membro) Abre(membro);
    cdsAnimalCop->Append();
    cdsAnimalCop->FieldByName(QStringLiteral("DATA_CADASTRO")).SetValue(m_hoje());
    cdsAnimalCop->FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(membro);
    // The flag is set before the signal, so a slot that asks Editando() or calls Atualiza sees the
    // edit. The focus comes last because a disabled editor cannot take it.
    m_editando = true;
    emit estadoMudou();
    dbeNomeAnimalCop->setFocus();
}

void AnimaisCooperativa::Altera()
{
    if (m_editando || !cdsAnimalCop->Active() || cdsAnimalCop->IsEmpty()) return;
    cdsAnimalCop->Edit();
    m_editando = true;
    emit estadoMudou();
    dbeNomeAnimalCop->setFocus();
}

// A new animal is written with its cooperative row in one transaction: the row carries its name as
// the chassis, its age as the axles, its registration as the document's name, its value, its
// referral as the registry number, its exit date and its key as the reference-table code (the
// texts cut to their columns). A changed animal brings its row along in the same way, so that its
// quotas, fees and exit follow what the register shows.
void AnimaisCooperativa::Salva()
{
    if (!m_editando) return;
    // Text still pending in an editor is passed to its field first; otherwise the name test and
    // the Post would use the old value.
    for (DBEdit* e : pnlDadosAnimal->findChildren<DBEdit*>())
        if (e->ligacao() && e->ligacao()->pendente()) e->ligacao()->confirma();
    DataSet* a = cdsAnimalCop;
    // A name of blanks counts as missing. The return leaves the dataset and m_editando as they
    // are, so the user can go on and save again.
    if (a->FieldByName(QStringLiteral("NOME")).AsString().trimmed().isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Nome do Animal é obrigatório!"));
        dbeNomeAnimalCop->setFocus();
        return;
    }
    // Read before Post, which ends the insertion and with it the difference between a new and a
    // changed animal.
    const bool novo = a->State() == DataSet::Estado::Insercao;
    try {
        Transacao t(dmSYS->SQLConn);
        a->Post();
        // Cuts a trimmed text to its column and turns an empty one into NULL: a name of 25
        // characters is written as its first 20.
        auto texto = [a](const char* campo, int largura) {
            const QString v = a->FieldByName(QLatin1String(campo)).AsString().trimmed();
            return v.isEmpty() ? QVariant() : QVariant(v.left(largura));
        };
        const Campo& valor = a->FieldByName(QStringLiteral("VALOR_ANIMAL"));
        // The order is that of the first six placeholders in both statements below. An animal
        // without a value keeps NULL instead of getting zero.
        const QVariantList dados = {texto("NOME", 20), a->FieldByName(QStringLiteral("IDADE")).Value(), texto("REGISTRO", 50),
                                    valor.IsNull() ? QVariant() : QVariant(valor.AsCurrency().paraTextoSql(2)), texto("INDICACAO", 15),
                                    a->FieldByName(QStringLiteral("DATA_SAIDA")).Value()};
        // Follows dados in both statements, as two inserted columns in one and as the WHERE values
        // in the other. Animal 12 goes into CODTABELAFIPE as "12", the same text Exclui uses to
        // find the row.
        const QVariantList chave = {a->FieldByName(QStringLiteral("ID_CLIFOR")).Value(), a->FieldByName(QStringLiteral("ID_ANIMAL")).AsString()};
        if (novo) {
            const QDate hoje = m_hoje();
            // The eleven placeholders take six values from dados, two from chave, then the new
            // CODVEICULO and today's date twice. Both dates come from m_hoje, not from the
            // animal's DATA_CADASTRO.
            ExecutaSql(dmSYS->SQLConn,
                       QStringLiteral("INSERT INTO COP_VEICULO (CHASSIS, EIXOS, DUT, VALOR, RENAVAM, DTSAIDA, ID_CLIFOR, CODTABELAFIPE, CODVEICULO, "
                                      "DTADESAO, DTCADASTRO, ANO, CNPJ_CPF, RG, QTEMENSALIDADE, BOLETA_AGRUPADA) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL, 1, 'S')"),
                       dados + chave + QVariantList{dmSYS->NovoCodigo(QStringLiteral("CODVEICULO")), hoje, hoje});
        } else {
            // Only the six columns of dados change; CODVEICULO and the dates given at insertion
            // stay. If no cooperative row matches, the UPDATE creates none.
            ExecutaSql(dmSYS->SQLConn,
                       QStringLiteral("UPDATE COP_VEICULO SET CHASSIS = ?, EIXOS = ?, DUT = ?, VALOR = ?, RENAVAM = ?, DTSAIDA = ? "
                                      "WHERE ID_CLIFOR = ? AND CODTABELAFIPE = ?"),
                       dados + chave);
        }
        t.commit();
    } catch (...) {
        // Nothing written: the list shows what is stored.
        m_editando = false;
        // With m_editando already false, Abre does not call Cancela and simply reads again, so
        // what was typed is lost. The transaction object is gone by now, as it lived in the try
        // block.
        Abre(int(a->parametro(QStringLiteral("pID_CLIFOR")).toInt()));
        throw;
    }
    // Kept before Abre reads the list again, so that Locate can return to the saved animal.
    const QVariant chave = a->FieldByName(QStringLiteral("ID_ANIMAL")).Value();
    m_editando = false;
    Abre(int(a->parametro(QStringLiteral("pID_CLIFOR")).toInt()));
    a->Locate(QStringLiteral("ID_ANIMAL"), chave);
    emit gravou();
}

void AnimaisCooperativa::Cancela()
{
    // Abre also comes here when it finds an open edit, so the record is dropped before the dataset
    // is closed.
    cdsAnimalCop->Cancel();
    m_editando = false;
    emit estadoMudou();
}

// The animal goes with its row in the cooperative (and the row's accessories, extras and
// pictures), in one transaction: it leaves the apportionments and fees with it.
void AnimaisCooperativa::Exclui()
{
    DataSet* a = cdsAnimalCop;
    if (m_editando || !a->Active() || a->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    // Member and position are taken before anything is deleted: the catch block needs the first to
    // load the list again, the success path the second to place the cursor.
    const int membro = int(a->parametro(QStringLiteral("pID_CLIFOR")).toInt());
    const int registro = a->RecNo();
    try {
        Transacao t(dmSYS->SQLConn);
        // The cooperative row goes first because its WHERE values come from the animal's record,
        // which is no longer current after Delete.
        ExecutaSql(dmSYS->SQLConn, QStringLiteral("DELETE FROM COP_VEICULO WHERE ID_CLIFOR = ? AND CODTABELAFIPE = ?"),
                   {a->FieldByName(QStringLiteral("ID_CLIFOR")).Value(), a->FieldByName(QStringLiteral("ID_ANIMAL")).AsString()});
        a->Delete();
        t.commit();
    } catch (...) {
        // Nothing deleted: the list shows what is stored.
        Abre(membro);
        throw;
    }
    // The cursor stays at the same position or moves to the new last row: deleting the last of
    // three gives min(3, 2) = 2. An emptied list has no position to set.
    if (!a->IsEmpty()) a->setRecNo(std::min(registro, a->RecordCount()));
    emit estadoMudou();
    emit gravou();
}
