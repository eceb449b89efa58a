/*
 * Hooks two chooser dialogs into the service order's print commands and builds the prints they
 * offer. For the check-in sheet, CheckList gathers everything into a FolhaCheckList of ready text
 * and ImprimeCheckList only lays it out, so querying and drawing stay apart. The two cost prints
 * read their rows through Frota, turn each into a line of strings and hand them to
 * ComponentesFrota::ImprimeLista with the totals. Nothing is kept from one print to the next.
 */
#include "verticals/fleet/ImpressosOrdem.h"

#include "framework/dmSYS.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/GanchosVenda.h"
#include "verticals/fleet/ComponentesFrota.h"
#include "verticals/fleet/Frota.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QVariant>

namespace ImpressosOrdem {

namespace {

// The order must match the first eight columns of the SELECT in CheckList, because values are
// taken by position, not by column name. A new item needs its column at the same place there, and
// the fixed indexes 8 to 11 move with it.
const std::pair<const char*, const char*> ItensImpressos[] = {{"EXTINTOR", "Extintor"}, {"TRIANGULO", "Triângulo"}, {"TAPETES", "Tapetes"},
                                                              {"DOCUMENTOS", "Documentos"}, {"RADIO", "Rádio"},   {"MACACO", "Macaco"},
                                                              {"CHAVE_RODA", "Chave de Roda"}, {"ESTEPE", "Estepe"}};

// An order that is not found gives an empty text, so the print shows "OS: " alone.
QString numeroDaOrdem(int idMovimento)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// A dialog of two print buttons; each runs its print and closes the dialog.
void escolheImpressao(const char* nome, const QString& titulo, const QString& b1, std::function<void()> f1, const QString& b2,
                      std::function<void()> f2)
{
    QDialog d;
    d.setObjectName(QLatin1String(nome));
    d.setWindowTitle(titulo);
    auto* h = new QHBoxLayout(&d);
    auto* p1 = Nomeado(new QPushButton(b1, &d), "btnImpressao1");
    auto* p2 = Nomeado(new QPushButton(b2, &d), "btnImpressao2");
    h->addWidget(p1);
    h->addWidget(p2);
    QObject::connect(p1, &QPushButton::clicked, &d, [&d, f1] {
        // Accepting first hides the dialog before the print starts. The print still runs inside
        // this handler, while the dialog on the stack and its buttons exist.
        d.accept();
        ExecutaAcao(f1);
    });
    QObject::connect(p2, &QPushButton::clicked, &d, [&d, f2] {
        d.accept();
        ExecutaAcao(f2);
    });
    Dialogos::Modal(d);
}

// Runs during static initialisation, so the handlers are in place without a call into this code.
// The order id is copied into each button's action, and the data is read on the click, not when
// the dialog opens.
const bool impressoesInstaladas = [] {
    DefineImpressoesOrdemServico(
        [](int id) {
            escolheImpressao("formImpressaoCkList", QStringLiteral("Impressão CkList"), QStringLiteral("Imprimir com dados"),
                             [id] { ImprimeCheckList(CheckList(id, true)); }, QStringLiteral("Imprimir sem dados"),
                             [id] { ImprimeCheckList(CheckList(id, false)); });
        },
        [](int id) {
            escolheImpressao("formImpressaoCustoKMeHomemHora", QStringLiteral("Custos"), QStringLiteral("Imprimir Custo KM"),
                             [id] { ImprimeCustoKm(id); }, QStringLiteral("Imprimir Custo H/H"), [id] { ImprimeCustoHomemHora(id); });
        });
    return true;
}();

} // namespace

// Surrounding spaces are ignored but case counts: " 2 " gives "1/2", "c" an empty text.
QString NivelCombustivel(const QString& codigo)
{
    const QString c = codigo.trimmed();
    if (c == QLatin1String("R")) return QStringLiteral("Reserva");
    // The check list page stores a quarter tank as "1".
    if (c == QLatin1String("4") || c == QLatin1String("1")) return QStringLiteral("1/4");
    if (c == QLatin1String("2")) return QStringLiteral("1/2");
    if (c == QLatin1String("3")) return QStringLiteral("3/4");
    if (c == QLatin1String("C")) return QStringLiteral("Cheio");
    return {};
}

QStringList PartesComentario(const QString& texto)
{
    QStringList r;
    // The count stops a long comment, the size a short one: 250 characters give pieces of 100, 100
    // and 50, while 620 give five pieces and lose the last 120.
    for (int i = 0; i < 5 && i * 100 < texto.size(); ++i) r << texto.mid(i * 100, 100);
    if (r.isEmpty()) r << QString();
    return r;
}

QStringList PartesObservacao(const QString& texto)
{
    // The first piece exists even for an empty text. Of 200 characters, 85 and 95 are kept and 20
    // dropped.
    QStringList r{texto.left(85)};
    if (texto.size() > 85) r << texto.mid(85, 95);
    return r;
}

FolhaCheckList CheckList(int idMovimento, bool comDados)
{
    FolhaCheckList f;
    QSqlQuery k = dmSYS->Executa(QStringLiteral("SELECT EXTINTOR, TRIANGULO, TAPETES, DOCUMENTOS, RADIO, MACACO, CHAVE_RODA, ESTEPE, SITUACAO_VISUAL, "
                                                "COMENTARIO_CLIENTE, COMBUSTIVEL_CHEGADA, COMBUSTIVEL_SAIDA FROM ENS_MOVIMENTO_CKLIST WHERE ID_MOVIMENTO = ?"),
                                 {idMovimento});
    // An order may have no check list row; temLista then guards every read of k, leaving boxes
    // unmarked and texts empty.
    const bool temLista = k.next();
    int i = 0;
    for (const auto& [coluna, rotulo] : ItensImpressos) f.itens.insert(QString::fromUtf8(rotulo), temLista && k.value(i++).toInt() == 1);
    f.observacao = PartesObservacao(temLista ? k.value(8).toString() : QString());
    // The blank sheet returns before the order is read, so number, customer, vehicle and fuel stay
    // empty. The item boxes and the observation, set above, still print. Five empty strings keep
    // the room of five comment lines.
    if (!comDados) {
        f.comentario = QStringList(5);
        return f;
    }
    f.comentario = PartesComentario(temLista ? k.value(9).toString() : QString());
    f.combustivelChegada = temLista ? NivelCombustivel(k.value(10).toString()) : QString();
    f.combustivelSaida = temLista ? NivelCombustivel(k.value(11).toString()) : QString();
    // The left joins keep the order's row when a customer or vehicle record is absent. The name
    // prefers CLF_CLIFOR, the phone ENS_CLIENTEAVULSO. FIRST 1 is needed because a subquery used
    // as a value may return one row at most.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO, COALESCE(C.NOME, CA.NOME), MO.NOME, V.PLACA, M.DTEMISSAO, M.HORA_ABRIU, "
                                                "COALESCE(CA.TELEFONE, (SELECT FIRST 1 T.NUMERO FROM CLF_TELEFONE T WHERE T.ID_CLIFOR = M.ID_CLIFOR)), "
                                                "CO.NOME, V.KMATUAL FROM ENS_MOVIMENTO M LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
                                                "LEFT JOIN ENS_CLIENTEAVULSO CA ON CA.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                                "LEFT JOIN ENS_VEICULOAVULSO V ON V.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                                "LEFT JOIN VCL_MODELO MO ON MO.CODMODELO = V.CODMODELO LEFT JOIN VCL_COR CO ON CO.CODCOR = V.CODCOR "
                                                "WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (q.next()) {
        f.numero = q.value(0).toString().trimmed();
        f.cliente = q.value(1).toString().trimmed().left(35);
        f.veiculo = q.value(2).toString().trimmed().left(35);
        f.placa = q.value(3).toString().trimmed().left(35);
        f.dataEntrada = q.value(4).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        f.horario = q.value(5).toTime().toString(QStringLiteral("HH:mm"));
        f.telefone = q.value(6).toString().trimmed();
        f.cor = q.value(7).toString().trimmed();
        // Null has to be tested here, since toInt would turn it into a printed 0.
        f.km = q.value(8).isNull() ? QString() : QString::number(q.value(8).toInt());
    }
    return f;
}

void ImprimeCheckList(const FolhaCheckList& f)
{
    using namespace Relatorio;
    Definicao d;
    d.titulo = QStringLiteral("SOLICITAÇÃO DE SERVIÇO");
    Banda& b = d.bandaTitulo;
    double y = 0;
    // Writes a full-width line at y and moves y below it, so calls must follow print order; direct
    // b.texto calls leave y to the caller.
    auto linha = [&](const QString& t, double altura = 6) {
        b.texto(QRectF(0, y, 190, altura), t);
        y += altura;
    };
    b.texto(QRectF(0, y, 130, 8), QStringLiteral("SOLICITAÇÃO DE SERVIÇO ") + f.numero).negrito().tamanho(13);
    b.texto(QRectF(130, y, 60, 5), QStringLiteral("FM-ATC-001/12   Rev. 00")).alinha(Alinhamento::Direita);
    y += 10;
    b.texto(QRectF(0, y, 190, 6), QStringLiteral("DADOS DO CLIENTE E DO VEÍCULO")).negrito();
    y += 8;
    linha(QStringLiteral("Cliente: ") + f.cliente + QStringLiteral("        Tel: ") + f.telefone + QStringLiteral("        Celular: (  )"));
    linha(QStringLiteral("Veículo: ") + f.veiculo + QStringLiteral("        Placa: ") + f.placa + QStringLiteral("        Cor: ") + f.cor);
    linha(QStringLiteral("Data de Entrada: ") + f.dataEntrada + QStringLiteral("        Horário: ") + f.horario + QStringLiteral("        Km: ") + f.km);
    linha(QStringLiteral("Previsão da Saída: ____________________        Responsável pelo Veículo: ____________________"));
    linha(QStringLiteral("Combustível Chegada: ") + f.combustivelChegada + QStringLiteral("        Combustível Saída: ") + f.combustivelSaida);
    y += 2;
    double x = 0;
    // The map iterates by caption, so the boxes come out sorted, not in the order of
    // ItensImpressos. They start at x 0, 47, 94 and 141; after the fourth, x is 188, past 150, and
    // a new row begins. Eight items fill two rows.
    for (auto it = f.itens.cbegin(); it != f.itens.cend(); ++it) {
        b.caixa(QRectF(x, y + 1, 3.5, 3.5), 0.2, it.value());
        b.texto(QRectF(x + 5, y, 40, 6), it.key());
        x += 47;
        if (x > 150) {
            x = 0;
            y += 6;
        }
    }
    y += 8;
    linha(QStringLiteral("Comentário do Cliente: "));
    for (const QString& c : f.comentario) linha(c, 5);
    y += 2;
    linha(QStringLiteral("Observação: "));
    for (const QString& o : f.observacao) linha(o, 5);
    y += 6;
    linha(QStringLiteral("Atendido por (nome): ______________________________    Assinatura do Cliente: ______________________________"));
    // Set last, because the height depends on how many comment and observation lines were written.
    b.altura = y + 2;
    Saida::previa(diagrama(d), d.titulo);
}

void ImprimeCustoKm(int idMovimento)
{
    if (idMovimento <= 0) return;
    const QList<Frota::Transporte> viagens = Frota::TransportesDaOrdem(idMovimento);
    QList<QStringList> linhas;
    Currency total;
    // A missing value prints as an empty cell, distinct from a real 0.
    auto n = [](const std::optional<int>& x) { return x ? QString::number(*x) : QString(); };
    for (const Frota::Transporte& t : viagens) {
        linhas << QStringList{t.modelo, t.data.toString(QStringLiteral("dd/MM/yyyy")), n(t.kmInicial), ComponentesFrota::TextoHora(t.horaInicial),
                              n(t.kmFinal), ComponentesFrota::TextoHora(t.horaFinal), n(t.totalKm), t.temCusto ? Frota::Valor2(t.custo) : QString(),
                              t.nomeMotorista};
        // The sum takes every trip's custo, even where temCusto is false and the cell above stays
        // empty.
        total += t.custo;
    }
    // Cells meet their columns by position, so the rows above and this list must keep the same
    // nine entries in the same order.
    ComponentesFrota::ImprimeLista(QStringLiteral("Controle custo KM"), QStringLiteral("OS: ") + numeroDaOrdem(idMovimento),
                                   {{"Veículo", 30}, {"Data", 20}, {"Km.Inicial", 18, true}, {"Hr.Inicial", 16}, {"Km.Final", 18, true},
                                    {"Hr.Final", 16}, {"Km.Rodado", 18, true}, {"Custo KM", 20, true}, {"Motorista", 34}},
                                   linhas,
                                   {QStringLiteral("Total Km: ") + QString::number(Frota::TotalKm(viagens)) + QStringLiteral("    Custo total Km: ") +
                                    Frota::Valor2(total)});
}

void ImprimeCustoHomemHora(int idMovimento)
{
    if (idMovimento <= 0) return;
    const QList<Frota::HomemHora> horas = Frota::HomensHoraDaOrdem(idMovimento);
    QList<QStringList> linhas;
    for (const Frota::HomemHora& h : horas)
        linhas << QStringList{h.nomeFuncionario, ComponentesFrota::TextoHora(h.total), Frota::Valor2(h.custoHora), h.data.toString(QStringLiteral("dd/MM/yyyy")),
                              ComponentesFrota::TextoHora(h.inicial1), ComponentesFrota::TextoHora(h.final1), ComponentesFrota::TextoHora(h.inicial2),
                              ComponentesFrota::TextoHora(h.final2)};
    // Totals come from the same rows as the list and add meals and lodging, which have no column.
    const Frota::TotaisHomemHora t = Frota::Totaliza(horas);
    ComponentesFrota::ImprimeLista(QStringLiteral("Controle custo H/H"), QStringLiteral("OS: ") + numeroDaOrdem(idMovimento),
                                   {{"Funcionário", 44}, {"Tt.Hr.Trab.", 20}, {"Custo H/H", 20, true}, {"Data", 20}, {"Hr.Inicial1", 21},
                                    {"Hr.Final1", 21}, {"Hr.Inicial2", 22}, {"Hr.Final2", 22}},
                                   linhas,
                                   {QStringLiteral("Tt.Horas: ") + Frota::Horas2(t.horas) + QStringLiteral("    Tt.Custo Hrs: ") + Frota::Valor2(t.custo),
                                    QStringLiteral("Tt.Almoço: ") + Frota::Valor2(t.almoco) + QStringLiteral("    Tt.Jantar: ") + Frota::Valor2(t.janta) +
                                        QStringLiteral("    Tt.Hosped.: ") + Frota::Valor2(t.hospedagem),
                                    QStringLiteral("Tt.Geral: ") + Frota::Valor2(t.geral)});
}

} // namespace ImpressosOrdem
