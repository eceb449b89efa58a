// Occurrence and motive texts of the bank return files.

#include "finance/cobranca/Retorno.h"

#include <QHash>

namespace Cobranca {

namespace {

// One row of the tables below: a key in its written form and its text, both pointers to
// null-terminated UTF-16 literals that live as long as the program. The rows are only the source;
// lookups go through the hash that tabela builds from them, so their order does not matter unless
// a key is repeated.
struct Texto {
    // Two digits and two dots, four digits, or two digits alone. chaveNumerica does not check the
    // digits, so a new row must be written in one of these forms.
    const char16_t* chave;
    const char16_t* texto;
};

// Common table: occurrence keys ("NN..") and motive keys ("NN").
const Texto kComum[] = {
    {u"02..", u"Entrada Confirmada"},
    {u"03..", u"Entrada Rejeitada"},
    {u"06..", u"Liquidação normal"},
    {u"07..", u"Liquidação por conta"},
    {u"08..", u"Liquidação por saldo - restante do valor que não foi pago por conta"},
    {u"09..", u"Baixado Automaticamente"},
    {u"10..", u"Baixado Conforme instrução - Título baixado por solicitação do cedente"},
    {u"12..", u"Abatimento Concedido"},
    {u"14..", u"Vencimento Alterado"},
    {u"16..", u"Seu número alterado      - Seu número alterado por solicitação do cedente"},
    {u"17..", u"Liquidação normal (Código Informativo - não ocorre crédito na c.corrente)"},
    {u"18..", u"Despesa de protesto efetivado"},
    {u"19..", u"Despesa de sustação de título, com custas - Retirada do cartório sem protesto"},
    {u"20..", u"Despesa com entrada em cartório  - Custas de cartório "},
    {u"21..", u"Solicitação de sustação confirmada "},
    {u"22..", u"Entrada por transferência"},
    {u"23..", u"Emissão de carta de protesto "},
    {u"30..", u"Baixa por transferência          "},
    {u"31..", u"Sustação efetivada"},
    {u"33..", u"Pedido de protesto confirmado "},
    {u"34..", u"Início do processo de protesto  "},
    {u"35..", u"Tarifa de sustação"},
    {u"36..", u"Tarifa de protesto"},
    {u"37..", u"Tarifa de permanência em carteira   "},
    {u"38..", u"Tarifa de reapresentação"},
    {u"39..", u"Tarifa de garantia de crédito"},
    {u"41..", u"Entrada em cartório confirmada"},
    {u"45..", u"Débito de tarifa acumulada"},
    {u"46..", u"Liquidação de Títulos Vencidos"},
    {u"47..", u"Título Reclassificado"},
    {u"77..", u"Instrução rejeitada"},
    {u"86..", u"Pagamento informativo"},
    {u"87..", u"Pagamento parcial informativo"},
    {u"88..", u"Pagamento após baixa informativo"},
    {u"89..", u"Título pago em cartório informativo"},
    {u"93..", u"Título Pendente de Qualificação"},
    {u"98..", u"Pagamento após baixa  - Recebimento de título já baixados"},
    {u"99..", u"Pagamento em cartório  - Recebimento de título pago em cartório"},
    {u"05", u"Tipo de transação / código do movimento inválido"},
    {u"07", u"Agência / conta e dígito inválido"},
    {u"08", u"Nosso número inválido"},
    {u"09", u"Nosso número duplicado"},
    {u"10", u"Carteira inválida"},
    {u"11", u"Forma de cadastramento do título inválida (Cliente não é troca de fitas"},
    {u"12", u"Tipo de documento inválido"},
    {u"13", u"Identificação de emissão de bloqueto inválido"},
    {u"15", u"Características cobrança incompatível"},
    {u"16", u"Data de vencimento inválida"},
    {u"18", u"Vencimento fora do prazo de operação"},
    {u"20", u"Valor do título inválido"},
    {u"21", u"Espécie do título inválidao"},
    {u"23", u"Aceite Inválido "},
    {u"24", u"Data da emissão inválida"},
    {u"26", u"Código de juros de mora inválido"},
    {u"27", u"Valor/taxa juros de mora inválido"},
    {u"30", u"Desconto a conceder não confere"},
    {u"32", u"Valor do IOF inválido"},
    {u"33", u"Valor do abatimento inválido"},
    {u"34", u"IValor do abatimento maior ou igual ao valor do título"},
    {u"35", u"Abatimento a conceder não confere"},
    {u"36", u"Abatimento já concedido"},
    {u"37", u"Código para protesto inválido  "},
    {u"38", u"Prazo para protesto inválido"},
    {u"39", u"Pedido de protesto não permitido para o título"},
    {u"41", u"Pedido de cancelamento/sustação de protesto para títulos sem instrução de protesto"},
    {u"42", u"Código para baixa/devolução inválida"},
    {u"43", u"Prazo para baixa/devolução inválida"},
    {u"44", u"Código da moeda inválida"},
    {u"46", u"Tipo/Número de inscrição inválido"},
    {u"48", u"CEP inválido"},
    {u"53", u"Tipo/Número de inscrição do sacador/avalista inválidos"},
    {u"57", u"Código da Multa inválido"},
    {u"58", u"Data da multa inválida"},
    {u"60", u"Movimento pata título não cadastrado"},
    {u"61", u"Agência encarregada da cobrança inválida / Bco.depositário é banco correspondente"},
    {u"77", u"Título não aceito para as Carteiras Desconto ou Caução"},
    {u"99", u"Outros"},
};

// Bradesco table: occurrence keys ("NN..") and occurrence-and-motive keys ("NNMM").
const Texto kBradesco[] = {
    {u"02..", u"Entrada Confirmada"},
    {u"0200", u"Ocorrência aceita"},
    {u"0201", u"Código do Banco inválido"},
    {u"0217", u"Data de vencimento anterior a data de emissão"},
    {u"0221", u"Espécie do Título inválido"},
    {u"0224", u"Data da emissão inválida"},
    {u"0238", u"Prazo para protesto inválido"},
    {u"0239", u"Pedido para protesto não permitido para título"},
    {u"0243", u"Prazo para baixa e devolução inválido"},
    {u"0245", u"Nome do Sacado inválido"},
    {u"0246", u"Tipo/num. de inscrição do Sacado inválidos"},
    {u"0247", u"Endereço do Sacado não informado"},
    {u"0248", u"CEP irregular"},
    {u"0250", u"CEP referente a Banco correspondente"},
    {u"0253", u"Nº de inscrição do Sacador/avalista inválidos (CPF/CNPJ)"},
    {u"0254", u"Sacador/avalista não informado"},
    {u"0267", u"Débito automático agendado"},
    {u"0268", u"Débito não agendado - erro nos dados de remessa"},
    {u"0269", u"Débito não agendado - Sacado não consta no cadastro de autorizante"},
    {u"0270", u"Débito não agendado - Cedente não autorizado pelo Sacado"},
    {u"0271", u"Débito não agendado - Cedente não participa da modalidade de déb.automático"},
    {u"0272", u"Débito não agendado - Código de moeda diferente de R$"},
    {u"0273", u"Débito não agendado - Data de vencimento inválida"},
    {u"0275", u"Débito não agendado - Tipo do número de inscrição do sacado debitado inválido"},
    {u"0286", u"Seu número do documento inválido"},
    {u"03..", u"Entrada Rejeitada"},
    {u"0302", u"Código do registro detalhe inválido"},
    {u"0303", u"Código da ocorrência inválida"},
    {u"0304", u"Código de ocorrência não permitida para a carteira"},
    {u"0305", u"Código de ocorrência não numérico"},
    {u"0307", u"Agência/conta/Digito Inválido"},
    {u"0308", u"Nosso número inválido"},
    {u"0309", u"Nosso número duplicado"},
    {u"0310", u"Carteira inválida"},
    {u"0316", u"Data de vencimento inválida"},
    {u"0318", u"Vencimento fora do prazo de operação"},
    {u"0320", u"Valor do Título inválido"},
    {u"0321", u"Espécie do Título inválida"},
    {u"0322", u"Espécie não permitida para a carteira"},
    {u"0324", u"Data de emissão inválida"},
    {u"0338", u"Prazo para protesto inválido"},
    {u"0344", u"Agência Cedente não prevista"},
    {u"0350", u"CEP irregular - Banco Correspondente"},
    {u"0363", u"Entrada para Título já cadastrado"},
    {u"0368", u"Débito não agendado - erro nos dados de remessa"},
    {u"0369", u"Débito não agendado - Sacado não consta no cadastro de autorizante"},
    {u"0370", u"Débito não agendado - Cedente não autorizado pelo Sacado"},
    {u"0371", u"Débito não agendado - Cedente não participa do débito Automático"},
    {u"0372", u"Débito não agendado - Código de moeda diferente de R$"},
    {u"0373", u"Débito não agendado - Data de vencimento inválida"},
    {u"0374", u"Débito não agendado - Conforme seu pedido, Título não registrado"},
    {u"0375", u"Débito não agendado - Tipo de número de inscrição do debitado inválido"},
    {u"06..", u"Liquidação normal"},
    {u"0600", u"Título pago com dinheiro"},
    {u"0615", u"Título pago com cheque"},
    {u"09..", u"Baixado Automat. via Arquivo"},
    {u"0910", u"Baixa Comandada pelo cliente"},
    {u"10..", u"Baixado Conforme instruções da Agência"},
    {u"1000", u"Baixado Conforme Instruções da Agência"},
    {u"1014", u"Título Protestado "},
    {u"1015", u"Título excluído"},
    {u"1016", u"Título Baixado pelo Banco por decurso Prazo"},
    {u"1020", u"Título Baixado e transferido para desconto"},
    {u"11..", u"Em Ser - Arquivo de Títulos pendentes"},
    {u"12..", u"Abatimento Concedido"},
    {u"13..", u"Abatimento Cancelado"},
    {u"14..", u"Vencimento Alterado"},
    {u"15..", u"Liquidação em Cartório"},
    {u"1500", u"Título pago com dinheiro"},
    {u"1515", u"Título pago com cheque"},
    {u"16..", u"Título pago com cheque"},
    {u"17..", u"Liquidação após baixa ou Título não registrado"},
    {u"1700", u"Título pago com dinheiro"},
    {u"1715", u"Título pago com cheque"},
    {u"18..", u"Acerto de Depositária"},
    {u"19..", u"Confirmação Receb. Inst. de Protesto"},
    {u"20..", u"Confirmação Recebimento Instrução Sustação de Protesto"},
    {u"21..", u"Acerto do Controle do Participante"},
    {u"22..", u"Título Com Pagamento Cancelado"},
    {u"23..", u"Entrada do Título em Cartório"},
    {u"24..", u"Entrada rejeitada por CEP Irregular"},
    {u"2448", u"CEP inválido"},
    {u"27..", u"Baixa Rejeitada"},
    {u"2704", u"Código de ocorrência não permitido para a carteira"},
    {u"2707", u"Agência/Conta/dígito inválidos"},
    {u"2708", u"Nosso número inválido"},
    {u"2710", u"Carteira inválida"},
    {u"2715", u"Carteira/Agência/Conta/nosso número inválidos"},
    {u"2740", u"Título com ordem de protesto emitido"},
    {u"2742", u"Código para baixa/devolução via Telebradesco inválido"},
    {u"2760", u"Movimento para Título não cadastrado"},
    {u"2777", u"Transferência para desconto não permitido para a carteira"},
    {u"2785", u"Título com pagamento vinculado"},
    {u"28..", u"Débito de tarifas/custas"},
    {u"2803", u"Tarifa de sustação"},
    {u"2804", u"Tarifa de protesto"},
    {u"2808", u"Custas de protesto"},
    {u"30..", u"Alteração de Outros Dados Rejeitados "},
    {u"3001", u"Código do Banco inválido"},
    {u"3004", u"Código de ocorrência não permitido para a carteira"},
    {u"3005", u"Código da ocorrência não numérico"},
    {u"3008", u"Nosso número inválido"},
    {u"3015", u"Característica da cobrança imcopátivel"},
    {u"3016", u"Data de vencimento inválido"},
    {u"3017", u"Data de vencimento anterior a data de emissão"},
    {u"3018", u"Vencimento fora do prazo de operação"},
    {u"3024", u"Data de emissão Inválida"},
    {u"3029", u"Valor do desconto maior/igual ao valor do Título"},
    {u"3030", u"Desconto a conceder não confere"},
    {u"3031", u"Concessão de desconto já existente"},
    {u"3033", u"Valor do abatimento inválido"},
    {u"3034", u"Valor do abatimento maior/igual ao valor do Título"},
    {u"3038", u"Prazo para protesto inválido"},
    {u"3039", u"Pedido de protesto não permitido para o Título"},
    {u"3040", u"Título com ordem de protesto emitido"},
    {u"3042", u"Código para baixa/devolução inválido"},
    {u"3060", u"Movimento para Título não cadastrado"},
    {u"3085", u"Título com Pagamento Vinculado"},
    {u"32..", u"Instrução Rejeitada"},
    {u"3201", u"Código do Banco inválido"},
    {u"3202", u"Código de ocorrência não permitido para a carteira"},
    {u"3204", u"Código de ocorrência não numérico"},
    {u"3205", u"Código de ocorrência não numérico"},
    {u"3207", u"Agência/Conta/dígito inválidos"},
    {u"3208", u"Nosso número inválido"},
    {u"3210", u"Carteira inválida"},
    {u"3215", u"Características da cobrança incompatíveis"},
    {u"3216", u"Data de vencimento inválida"},
    {u"3217", u"Data de vencimento anterior a data de emissão"},
    {u"3218", u"Vencimento fora do prazo de operação"},
    {u"3220", u"Valor do título inválido"},
    {u"3221", u"Espécie do Título inválida"},
    {u"3222", u"Espécie não permitida para a carteira"},
    {u"3224", u"Data de emissão inválida"},
    {u"3228", u"Código de desconto via Telebradesco inválido"},
    {u"3229", u"Valor do desconto maior/igual ao valor do Título"},
    {u"3230", u"Desconto a conceder não confere"},
    {u"3231", u"Concessão de desconto - Já existe desconto anterior"},
    {u"3233", u"Valor do abatimento inválido"},
    {u"3234", u"Valor do abatimento maior/igual ao valor do Título"},
    {u"3236", u"Concessão abatimento - Já existe abatimento anterior"},
    {u"3238", u"Prazo para protesto inválido"},
    {u"3239", u"Pedido de protesto não permitido para o Título"},
    {u"3240", u"Título com ordem de protesto emitido"},
    {u"3241", u"Pedido cancelamento/sustação para Título sem instrução de protesto"},
    {u"3242", u"Código para baixa/devolução inválido"},
    {u"3245", u"Nome do Sacado não informado"},
    {u"3246", u"Tipo/número de inscrição do Sacado inválidos"},
    {u"3247", u"Endereço do Sacado não informado"},
    {u"3248", u"CEP Inválido"},
    {u"3250", u"CEP referente a um Banco correspondente"},
    {u"3253", u"Tipo de inscrição do sacador avalista inválidos"},
    {u"3260", u"Movimento para Título não cadastrado"},
    {u"3285", u"Título com pagamento vinculado"},
    {u"3286", u"Seu número inválido"},
    {u"33..", u"Confirmação Pedido Alteração Outros Dados"},
    {u"34..", u"Retirado de Cartório e Manutenção Carteira"},
    {u"35..", u"Desagendamento do débito automático"},
    {u"3581", u"Tentativas esgotadas, baixado"},
    {u"3582", u"Tentativas esgotadas, pendente"},
    {u"68..", u"Acerto dos dados do rateio de Crédito"},
    {u"69..", u"Cancelamento dos dados do rateio"},
};

// Keys become numbers: "NN.." is NN * 1000 + 999, "NNMM" NN * 1000 + MM and "MM" MM; a code
// with anything but digits has no number and is never found.
int numero(QStringView codigo)
{
    // Exactly two digits are accepted, with no trimming: "06" gives 6, while "6", " 6", "006" and
    // two blanks give -1. An unused motive place is blank after the callers' padding, so this is
    // no error and nothing is thrown.
    if (codigo.size() != 2 || !codigo[0].isDigit() || !codigo[1].isDigit()) return -1;
    return (codigo[0].unicode() - '0') * 10 + (codigo[1].unicode() - '0');
}

// Puts the three key shapes into one range of integers, so the lookups hash numbers and build no
// key strings. "02.." gives 2999, "0217" gives 2017 and "05" gives 5: an occurrence owns a block
// of 1000, with its motives in the first hundred and its own text at 999.
int chaveNumerica(QStringView chave)
{
    // The length decides first: a lone motive belongs to no occurrence and stays below 100, so in
    // the common table it cannot meet an occurrence key, the lowest of which is 2999.
    if (chave.size() == 2) return numero(chave);
    const int oc = numero(chave.left(2));
    // The dots are compared before the last two characters are read as a number, since numero
    // would give -1 for them and "02.." would end as 1999, inside the block of occurrence 01.
    if (chave.mid(2) == u"..") return oc * 1000 + 999;
    return oc * 1000 + numero(chave.mid(2));
}

// Builds the hash from a half-open range of rows. DescricaoOcorrencia and
// DescricaoOcorrenciaBradesco call it once each and keep the result, so the conversion of keys and
// texts is paid on the first description and not on every return line.
QHash<int, QString> tabela(const Texto* inicio, const Texto* fim)
{
    QHash<int, QString> t;
    // insert replaces the value of a key already present, so if a key is written twice the later
    // row wins. Lengths come from the closing null of the literals, and fromUtf16 copies the text
    // into the hash.
    for (const Texto* p = inicio; p != fim; ++p)
        t.insert(chaveNumerica(QStringView(p->chave)), QString::fromUtf16(p->texto));
    return t;
}

// Looks the keys up in order; the text of the last key found stays current and is appended
// (joined by " - ") unless the result already holds it. Negative keys are never found.
QString junta(const QHash<int, QString>& t, std::initializer_list<int> chaves)
{
    const QString* atual = nullptr;
    QString resultado;
    for (int chave : chaves) {
        if (chave >= 0) {
            const auto it = t.constFind(chave);
            // A key with no row leaves the pointer on the previous text. That text was added to
            // the result, or was already in it, when it became current, so the test below turns it
            // away and an unknown code adds nothing.
            if (it != t.constEnd()) atual = &it.value();
        }
        // contains looks for the text anywhere in the result, not for a whole part between
        // separators, and is case sensitive. For Bradesco occurrence 32 with motives 04 and 05,
        // whose rows have the same words, the words come out once. A text that is a piece of one
        // already added is left out too.
        if (atual && !atual->isEmpty() && !resultado.contains(*atual)) {
            if (!resultado.isEmpty()) resultado += QStringLiteral(" - ");
            resultado += *atual;
        }
    }
    // Cut at 150 characters after joining, even in the middle of a word, so with long texts the
    // last motives are the ones lost. When no key is found the result is an empty string.
    return resultado.left(150);
}

} // namespace

// Describes an occurrence by the common table, where a motive has the same text under any
// occurrence. Occurrence "03" with motives "0810" looks up 3999, 8, 10 and -1 and gives "Entrada
// Rejeitada - Nosso número inválido - Carteira inválida". An occurrence that is not two digits
// loses its own text, but the motives are still found.
QString DescricaoOcorrencia(const QString& ocorrencia, const QString& motivos6)
{
    // Built on the first call and shared by later ones; the language makes this construction run
    // once even with several threads, and after it the hash is only read.
    static const QHash<int, QString> t = tabela(std::begin(kComum), std::end(kComum));
    // Fills a short text up to three places of two characters; a longer one is not cut, but
    // nothing past the sixth character is read. A digit left alone, as in "081", is paired with a
    // blank and so does not count.
    const QString m = motivos6.leftJustified(6, QLatin1Char(' '));
    const int oc = numero(ocorrencia);
    // Motive "00" has no row in the common table, so zeros in the unused places add no text and
    // need no special case, unlike in the Bradesco function.
    return junta(t, {oc < 0 ? -1 : oc * 1000 + 999, numero(QStringView(m).mid(0, 2)), numero(QStringView(m).mid(2, 2)),
                     numero(QStringView(m).mid(4, 2))});
}

// Describes a Bradesco occurrence, where a motive has meaning only with its occurrence: 15 is
// "Título excluído" under 10 and "Título pago com cheque" under 15. Occurrence codes such as 19
// also read differently from the common table, so a return must be described by the function of
// its bank. If the occurrence is not two digits, all keys stay -1 and the result is empty.
QString DescricaoOcorrenciaBradesco(const QString& ocorrencia, const QString& motivos10)
{
    static const QHash<int, QString> t = tabela(std::begin(kBradesco), std::end(kBradesco));
    const QString m = motivos10.leftJustified(10, QLatin1Char(' '));
    const int oc = numero(ocorrencia);
    // The first key is the text of the occurrence alone and the rest start as not found, so a
    // motive that is skipped leaves -1 in its place and the others keep their order.
    int chaves[6] = {oc < 0 ? -1 : oc * 1000 + 999, -1, -1, -1, -1, -1};
    for (int i = 0; i < 5; ++i) {
        // With occurrence "02" and motives "1700210000" the keys are 2999, 2017, -1, 2021, -1, -1.
        // If the later zeros counted, key 2000 would add "Ocorrência aceita" after the date error.
        // In the first place zeros can be a real motive: "00" under 06 is "Título pago com
        // dinheiro".
        const int motivo = numero(QStringView(m).mid(2 * i, 2));
        // A motive "00" counts only in the first place.
        if (oc >= 0 && motivo >= 0 && !(i > 0 && motivo == 0)) chaves[i + 1] = oc * 1000 + motivo;
    }
    // junta takes an initializer list, which an array cannot become, so the six keys are written
    // out. A change in the number of motives has to be made here, in the size of chaves, in the
    // loop and in the padding.
    return junta(t, {chaves[0], chaves[1], chaves[2], chaves[3], chaves[4], chaves[5]});
}

} // namespace Cobranca
