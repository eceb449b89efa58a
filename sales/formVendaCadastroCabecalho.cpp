// The sale note window's header at work: the kind and the customer typed or picked, the register
// buttons beside the header's boxes (a register opened as a picker fills its box), the customer
// shown.
#include "sales/formVendaCadastro.h"
#include "sales/formVendaCaixasCadastro.h"
#include "sales/formVendaCabecalho.h"
#include "sales/formVendaPlaca.h"
#include "sales/formVendaTotais.h"

#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/formusCadUsuario.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/dmCLF.h"
#include "sales/RegrasVenda.h"
#include "stock/dmENS.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QSqlQuery>

namespace {

Campo& cab(const char* nome) { return dmENS->cdsMovimentoSaida->FieldByName(QLatin1String(nome)); }

} // namespace

void TformVendaCadastro::MostraCliente()
{
    DataSet* c = dmENS->cdsMovimentoSaida;
    const bool tem = c->Active() && (!c->IsEmpty() || c->emEdicao());
    const int id = tem ? int(cab("ID_CLIFOR").AsInteger()) : 0;
    const bool avulso = tem && cab("CLIENTECADASTRADO").AsString().trimmed() == QStringLiteral("N");
    pnCabecalho->pcCliente->setCurrentIndex(avulso ? 1 : 0);
    MarcaCamposNaoExigidos();
    mostraUF();
    pnCabecalho->edtCliente->setEnabled(!avulso && editando() && !linhaAberta());
    if (id <= 0 || avulso) {
        pnCabecalho->edtCliente->clear();
        pnCabecalho->lblNomeCliente->setText(avulso ? QStringLiteral("CLIENTE NÃO CADASTRADO") : QString());
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCF, NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    if (q.next()) {
        pnCabecalho->edtCliente->setText(q.value(0).toString().trimmed());
        pnCabecalho->lblNomeCliente->setText(q.value(1).toString().trimmed());
    }
    pnCabecalho->edtCliente->setModified(false);
}

void TformVendaCadastro::mostraUF()
{
    const int cidade = pnCabecalho->dblCidade->currentIndex() >= 0 ? pnCabecalho->dblCidade->currentData().toInt() : 0;
    const QVariant uf = cidade > 0 ? m_cidades->Lookup(QStringLiteral("CODCIDADE"), cidade, QStringLiteral("SIGLAESTADO")) : QVariant();
    pnCabecalho->lblUF->setText(uf.toString().trimmed());
}

// Entering the kind box: the active kinds of the window's mode are offered; the only one is taken.
void TformVendaCadastro::tipoEntrou()
{
    if (!editando() || m_tipoAnterior >= 0) return;
    m_tipoAnterior = int(cab("CODTIPONOTA").AsInteger());
    m_tipos->setFilter(QStringLiteral("ATIVO = 'S'"));
    m_tipos->setFiltered(true);
    if (m_tipos->RecordCount() == 1) {
        m_tipos->First();
        cab("CODTIPONOTA").SetValue(m_tipos->FieldByName(QStringLiteral("CODTIPONOTA")).AsInteger());
    }
}

// Leaving the kind box: its checks (the cursor stays when one refuses), the layout of the new
// kind, the note's number; the list shows every kind of the mode again (older notes may carry
// inactive ones).
bool TformVendaCadastro::tipoSaiu()
{
    if (!editando()) {
        m_tipoAnterior = -1;
        m_tipos->setFiltered(false);
        return true;
    }
    const int tipo = pnCabecalho->dblcbTipoLan->currentIndex() >= 0 ? pnCabecalho->dblcbTipoLan->currentData().toInt() : int(cab("CODTIPONOTA").AsInteger());
    const int anterior = m_tipoAnterior >= 0 ? m_tipoAnterior : tipo;
    if (!m_nota.VerificaTipoNota(tipo, anterior)) {
        MostraRecusa(m_nota.recusa());
        MostraCabecalho();
        pnCabecalho->dblcbTipoLan->setFocus();
        return false;
    }
    m_tipoAnterior = -1;
    if (tipo != anterior) ConfiguraTelaNota();
    if (!m_nota.DefineTipoNota(tipo)) MostraRecusa(m_nota.recusa());
    m_nota.acertaCompanheiras();   // the rows the kind's layout types into (service order, equipment)
    m_tipos->setFiltered(false);
    pnTotais->dbeAcrescimo->setReadOnly(false);
    MostraCabecalho();
    if (PegaParametro(QStringLiteral("VE_OS_PLACA")).Ligado() && pnCabecalho->dblcbTipoLan->currentText().trimmed() == QStringLiteral("ORDEM DE SERVIÇO"))
        m_buscaPlaca->mostra(pageControl1->geometry().top());
    return true;
}

void TformVendaCadastro::clienteDigitado()
{
    if (!editando() || !pnCabecalho->edtCliente->isModified()) return;
    pnCabecalho->edtCliente->setModified(false);
    const QString texto = pnCabecalho->edtCliente->text().trimmed();
    if (texto.isEmpty()) {
        cab("ID_CLIFOR").SetValue(QVariant());
        MostraCliente();
        return;
    }
    int id = 0;
    bool numero = false;
    const qint64 codigo = texto.toLongLong(&numero);
    if (numero) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR FROM CLF_CLIFOR WHERE CODCF = ? AND TIPO IN ('C', 'A') "
                                                    "AND (STATUS IS NULL OR STATUS <> 'E')"),
                                     {codigo});
        if (q.next()) id = q.value(0).toInt();
        else Dialogos::Mensagem(QStringLiteral("Cliente não encontrado!"));
    } else {
        id = AchaCliFor(texto, QStringLiteral("C"));
    }
    if (id <= 0) {
        pnCabecalho->edtCliente->setFocus();
        pnCabecalho->edtCliente->selectAll();
        Abort();
    }
    cab("ID_CLIFOR").SetValue(id);
    MostraCliente();
}

// --- register buttons of the header ---------------------------------------------------------------

// With the cursor in its box the button opens the register as a picker and the chosen row fills
// the box's column; otherwise it only opens the register. The list is read again afterwards (the
// register may have added or renamed rows).
void TformVendaCadastro::sbUsuarioClick(DBLookupComboBox* caixa)
{
    const bool busca = caixa->hasFocus() && caixa->isEnabled() && editando();
    if (caixa == pnCabecalho->dblRecep && m_marcas)
        return caixasCadastro->cadastro(caixa, QStringLiteral("actCadMarcaExecute"), dmENS->cdsMovimentoSaida, QStringLiteral("CODMARCA"), m_marcas);
    if (busca) {
        const int id = EscolheUsuario(this);
        m_usuarios->Refresh();
        if (id > 0) cab(caixa == pnCabecalho->dblRecep ? "ID_USRABRIU" : "ID_USRVENDEDOR").SetValue(id);
    } else {
        MenuPrincipal::Executa(QStringLiteral("actCadUsuario"));
        m_usuarios->Refresh();
    }
}

// The note kinds' register ("Tipo de Nota"): from the kind box it picks the note's kind, which the
// box's exit then checks as a typed one. A kind of the other mode (a quote kind on a sale note) is
// not taken.
void TformVendaCadastro::sbLanctoClick()
{
    const QVariant antes = cab("CODTIPONOTA").Value();
    const bool filtrado = m_tipos->Filtered();
    caixasCadastro->cadastro(pnCabecalho->dblcbTipoLan, QStringLiteral("actCadTipoNotaExecute"), dmENS->cdsMovimentoSaida, QStringLiteral("CODTIPONOTA"),
                    m_tipos);
    m_tipos->setFiltered(filtrado);
    const int tipo = editando() ? int(cab("CODTIPONOTA").AsInteger()) : 0;
    if (tipo > 0 && m_tipos->Lookup(QStringLiteral("CODTIPONOTA"), tipo, QStringLiteral("CODTIPONOTA")).isNull())
        cab("CODTIPONOTA").SetValue(antes);
    pnCabecalho->dblcbTipoLan->setFocus();
}

// The header's code boxes.
void TformVendaCadastro::registraCaixasCodigo()
{
    DataSet* m = dmENS->cdsMovimentoSaida;
    DataSet* avulso = dmENS->cdsClienteAvulso;
    const struct {
        QWidget* caixa;
        QPushButton* botao;
        DataSet* ds;
        const char* coluna;
    } caixas[] = {{pnCabecalho->edtCliente, pnCabecalho->sbClifor, m, nullptr},
                                  {pnCabecalho->dbeRuaA, pnCabecalho->sbRua, avulso, nullptr},
                                  {pnCabecalho->dblcbTipoLan, pnCabecalho->sbLancto, m, nullptr},
                                  {pnCabecalho->dblRecep, pnCabecalho->sbRecep, m, m_marcas ? "CODMARCA" : "ID_USRABRIU"},
                                  {pnCabecalho->dblVendedor, pnCabecalho->sbVendedor, m, "ID_USRVENDEDOR"},
                                  {pnCabecalho->dblcbPlano, pnCabecalho->sbPlano, m, "CODCONDICAOPAGAMENTO"},
                                  {pnCabecalho->dblBairro, pnCabecalho->sbBairro, avulso, "CODBAIRRO"},
                                  {pnCabecalho->dblCidade, pnCabecalho->sbCidade, avulso, "CODCIDADE"}};
    for (const auto& c : caixas) caixasCadastro->registra(c.caixa, c.botao, c.ds, c.coluna);
}

// "Cadastro de Cliente": from the customer box the customer search picks the note's customer and
// the cursor goes on to the buyer; otherwise the search only opens.
void TformVendaCadastro::sbCliforClick()
{
    if (pnCabecalho->edtCliente->hasFocus() && pnCabecalho->edtCliente->isEnabled() && editando()) {
        if (!ServicosCliFor::Escolhe(this, 1, QStringLiteral("Buscar Clientes"), *dmENS->cdsMovimentoSaida, QStringLiteral("ID_CLIFOR")))
            return;
        MostraCliente();
        atualizaCaption();
        pnCabecalho->dbeComprador->setFocus();
    } else {
        ServicosCliFor::EscolheId(this, 1, QStringLiteral("Buscar Clientes"));
    }
}

// "Cadastro de Logradouro": from the walk-in street box the chosen street fills the street (its
// type and name), city, district and CEP, and the cursor goes to the number.
void TformVendaCadastro::sbRuaClick() { caixasCadastro->escolheRua(pnCabecalho->dbeRuaA, dmENS->cdsClienteAvulso, pnCabecalho->dbeNumeroA); }
