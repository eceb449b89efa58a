// The sale note window's lookup boxes and their registers.
#include "sales/formVendaCaixasCadastro.h"
#include "sales/formVendaCadastro.h"

#include "framework/MenuPrincipal.h"
#include "platform/data/DataSet.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/clientes/dmCLF.h"

#include <QKeyEvent>
#include <QPushButton>

// The window becomes the Qt parent, so this object is destroyed with it. The two lists are kept as
// plain pointers and are not owned here.
CaixasCadastroNota::CaixasCadastroNota(TformVendaCadastro& janela, DataSet* bairros, DataSet* cidades)
    : QObject(&janela), m_janela(janela), m_bairros(bairros), m_cidades(cidades)
{
}

void CaixasCadastroNota::registra(QWidget* caixa, QPushButton* botao, DataSet* ds, const char* coluna)
{
    // The column name is stored as a pointer, not copied, so the caller's text must outlive this
    // object; a string literal does. A null column means Delete and Backspace are left to the box.
    m_caixas.append({caixa, botao, ds, coluna});
}

// Keys of the code boxes: F10 presses the box's register button; Delete and Backspace clear the
// box's column. True when the key was taken.
bool CaixasCadastroNota::tecla(QObject* alvo, QKeyEvent* k) const
{
    for (const auto& c : m_caixas) {
        if (alvo != c.caixa) continue;
        if (k->key() == Qt::Key_F10) {
            // F10 counts as taken even when the button is missing or disabled, so it goes no
            // further.
            if (c.botao && c.botao->isEnabled()) c.botao->click();
            return true;
        }
        // Without a column the two keys fall through to the final false, so a typed box such as
        // the customer's still edits its text normally.
        if ((k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace) && c.coluna) {
            // An empty dataset that is not in edit is left alone, since it has no row to clear;
            // the key is still taken.
            if (m_janela.editando() && c.caixa->isEnabled() && c.ds->Active() && (c.ds->emEdicao() || !c.ds->IsEmpty())) {
                if (!c.ds->emEdicao()) c.ds->Edit();
                c.ds->FieldByName(QLatin1String(c.coluna)).Clear();
            }
            return true;
        }
    }
    return false;
}

void CaixasCadastroNota::escolheRua(QWidget* caixa, DataSet* alvo, QWidget* numero)
{
    // Read before the register opens, because opening it can move the focus away from the box.
    const bool busca = caixa->hasFocus() && caixa->isEnabled() && m_janela.editando();
    if (!dmCLF) return;
    DataSet* ruas = dmCLF->cdsEndereco;
    // Tag carries the request and the answer: 99 asks for a street to be picked, and only 100
    // found there afterwards counts as a choice.
    if (busca) ruas->Tag = 99;
    // Resets Tag on every way out, early returns and exceptions included, so a later plain opening
    // does not look like a pick.
    struct Volta {
        DataSet* ds;
        ~Volta() { ds->Tag = 0; }
    } volta{ruas};
    MenuPrincipal::Executa(QStringLiteral("actCadLogradouro"));
    if (!busca || ruas->Tag != 100 || !ruas->Active() || ruas->IsEmpty()) return;
    if (!alvo->emEdicao()) {
        if (alvo->IsEmpty()) alvo->Append();
        else alvo->Edit();
    }
    const auto valor = [ruas](const char* n) { return ruas->FieldByName(QLatin1String(n)).Value(); };
    // The outer trim covers a street without a type: an empty type and "CENTRAL" give "CENTRAL",
    // with no leading space.
    alvo->FieldByName(QStringLiteral("LOGRADOURO"))
        .SetValue((ruas->FieldByName(QStringLiteral("TIPO")).AsString().trimmed() + QLatin1Char(' ') +
                   ruas->FieldByName(QStringLiteral("LOGRADOURO")).AsString().trimmed())
                      .trimmed());
    alvo->FieldByName(QStringLiteral("CODCIDADE")).SetValue(valor("CODCIDADE"));
    alvo->FieldByName(QStringLiteral("CODBAIRRO")).SetValue(valor("CODBAIRRO"));
    if (Campo* cep = alvo->FindField(QStringLiteral("CEP"))) cep->SetValue(valor("CEP"));
    m_bairros->Refresh();
    m_cidades->Refresh();
    numero->setFocus();
}

void CaixasCadastroNota::cadastro(QWidget* caixa, const QString& acao, DataSet* alvo, const QString& coluna, DataSet* lista)
{
    if (caixa->hasFocus() && caixa->isEnabled() && m_janela.editando() && alvo->Active()) {
        // With no row yet, one is added first so the chosen key has somewhere to go.
        if (!alvo->emEdicao() && alvo->IsEmpty()) alvo->Append();
        CadastrosAuxiliares::Escolhe(acao, *alvo, coluna, coluna);
    } else {
        CadastrosAuxiliares::Abre(acao);
    }
    lista->Refresh();
}
