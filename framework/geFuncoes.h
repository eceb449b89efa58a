#pragma once
// General routines every window and printout calls: text, numbers, dates, amounts in words and
// document codes. Only PegaLogomarca and MontaFiltroAlteracao read the database (parameters);
// "today" and holiday lists come from the caller.
// Lengths and widths count characters (not bytes), so accented text keeps its columns.

#include "platform/core/Formatacao.h"
#include "platform/core/Texto.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QAbstractButton;
class QLineEdit;

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

// The text padded to `tamanho` characters (blanks on the right / blanks on the left / "0" on the
// left); a longer text keeps its first `tamanho` characters. A width below 1 gives an empty text.
QString PreencheEspacosDireita(const QString& texto, int tamanho);
QString PreencheEspacosEsquerda(const QString& texto, int tamanho);
QString PreencheZerosEsquerda(const QString& texto, int tamanho);

QString Espacos(int quantidade);                       // that many blanks (none below 1)
// Blanks on the right up to the next multiple of 60 characters; empty or exact texts unchanged.
QString PreencheMultiplo60(const QString& texto);
// Padded or cut to `largura`: side "E" left-aligns (first characters kept), any other side
// right-aligns (blanks in front, last characters kept).
QString AlinhaTexto(int largura, const QString& lado, const QString& texto);
// Cut to `largura`; when shorter, half the free width (rounded down) of blanks in front and
// nothing behind.
QString CentralizaTexto(const QString& texto, int largura);
// Trailing blanks removed; when that is shorter than `largura` by fewer than 20 characters and
// does not end in one of . _ : ! ? *, its blanks are doubled one by one from the right until the
// width is reached or every blank was doubled. Otherwise the line comes back unchanged.
QString JustificaTexto(const QString& linha, int largura);
// The text followed by "." characters, cut to largura − 1, then ":" ("Nome......:").
QString FormataRotulo(const QString& texto, int largura);

// The digits read as an integer, 0 when there are none. Throws std::runtime_error (Portuguese
// message) when they do not fit in 64 bits.
qint64 SoNumerosInteiro(const QString& texto);
QString RetiraCaractere(QChar caractere, const QString& texto);   // removed, then "a"-"z" upper-cased
QString TrocaCerquilhaEspaco(const QString& texto);    // every "#" becomes a blank

// Upper case of "a"-"z" and of à á â ã ç è é ê ì í î ò ó ô õ ù ú û ü; anything else unchanged.
QChar MaiusculaAcentuada(QChar caractere);
QString MaiusculaTexto(const QString& texto);          // MaiusculaAcentuada on every character
// Accented letters (either case) to their plain letter, keeping the case; nothing else changes.
QString RetiraAcento(const QString& texto);
// ç Ç → C; á à ã â → A; é ê → E; í → I; ó õ ô → O; ú → U (either case); º ª → "."; then "a"-"z"
// upper-cased. Every other character is kept, so the length never changes.
// As TiraAcentos, and "(", ")", "," and the double quote become blanks.
QString TiraAcentosSimbolos(const QString& texto);

// 0 for an empty or blank text; else 1 + the blanks among the first n characters, n being the
// length of the trimmed text (so repeated or leading blanks count as extra words).
int ContaPalavras(const QString& texto);
// The n-th word by the same count, trimmed; empty when n is out of range.
QString PegaPalavra(const QString& texto, int n);

// The last line of a text file (empty for an empty file). The name may be a Windows path
// ("C:\...", "temp\..."). Throws std::runtime_error when the file cannot be read.
QString LeArquivoTexto(const QString& arquivo);

// A 12-digit coupon code for an EAN-13 bar code: the last six digits of the text's digits
// (zero-filled) and six check digits of our own over that number and the customer id.
QString GeraCodigoCupom(const QString& texto, qint64 cliente);

// ---------------------------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------------------------

// A number typed the Brazilian way in the SQL way: "." removed, "," turned into "." ("1.234,5" →
// "1234.5"). Only for display and comparison: statements bind their values.
QString ConverteValorSQL(const QString& texto);
// The number with "." as decimal separator and at most two decimals (rounded half away from zero;
// trailing zeros dropped): 1234.5 → "1234.5", 2 → "2".
QString FloatToStrPonto(double valor);
QString FloatToStrPonto(Currency valor);
// FormataFloat(mascara, valor) with its first "," turned into "." and at most 20 characters kept
// after it ("0.00", 12.5 → "12.50").
QString FormataValorPonto(const QString& mascara, double valor);
QString FormataValorPonto(const QString& mascara, Currency valor);
// The amount the text holds ("1.234,56", "12,5", "-3"), 0 when it holds none.
Currency TextoParaValor(const QString& texto);

// Key filter of amount edits: digits, Backspace and one comma (none when `textoAtual` already has
// one) pass; any other key is cleared (set to the null character). Returns whether it passed.
bool FiltraTeclaValor(QChar& tecla, const QString& textoAtual);
// A date "dd/mm/yyyy" (or "dd/mm/yy") that exists; with `vazioPermitido` an empty date mask
// ("  /  /    ", "", blanks and slashes only) is also accepted.
bool DataValida(const QString& texto, bool vazioPermitido);

// ---------------------------------------------------------------------------------------------
// Dates (invalid dates give empty texts / invalid dates)
// ---------------------------------------------------------------------------------------------

QString MesExtenso(const QDate& data);                 // "Janeiro" … "Dezembro"
QString DataExtenso(const QDate& data);                // "05 de Março de 2024"
QString DiaSemanaExtenso(const QDate& data);           // "Domingo", "Segunda-feira" … "Sábado"
QDate UltimoDiaMes(const QDate& data);
// The day in the month "mm/yyyy" (or "mm/yy", read within 50 years of today), lowered until the
// date exists (31 in April gives the 30th). Throws std::runtime_error when the month text is not
// a month or the day is below 1.
QDate AjustaDiaData(int dia, const QString& mesAno);
// 2 for a Saturday, 1 for a Sunday or a holiday (a "ddmm" text of `feriados`), else 0.
int VerificaFeriado(const QDate& data, const QStringList& feriados);
// "[-]HH:MM": whole hours (two digits at least) and the remaining minutes rounded half away from
// zero (a remainder that rounds to 60 adds one hour).
QString SegundosParaHoras(qint64 segundos);

// A condition to append to a statement, with the values it names bound as parameters (never
// written into the text).
struct FiltroSql {
    QString sql;
    QVariantMap parametros;   // placeholder name (without ":") → value
};

// The "changed since" condition of the incremental copies on DT_INC_ALT / HR_INC_ALT.
// `chaveOuData` is a literal date "dd/mm/yyyy" (rows changed on or after it) or a parameter key
// whose value "DD/MM/YYYY HH:MM" selects rows changed after that moment, "DD/MM/YYYY" on or after
// that day, and an empty value every row. The text begins " WHERE ", or " AND " for the key
// UT_DT_TRANSF_NF. Throws std::runtime_error (Portuguese message) when the parameter holds
// anything else.
FiltroSql MontaFiltroAlteracao(const QString& chaveOuData);

// ---------------------------------------------------------------------------------------------
// Amounts in words
// ---------------------------------------------------------------------------------------------

// The amount (rounded to cents) in Portuguese words with the given unit and cent names:
// 1.234,56 with "Real", "Reais", "Centavo", "Centavos" reads "Um Mil, Duzentos e Trinta e Quatro
// Reais e Cinquenta e Seis Centavos"; 1.000.000,00 "Um Milhão de Reais". Above
// 999.999.999.999,99 gives "Valor Muito Extenso"; zero and negative amounts give an empty text.
QString ValorExtenso(Currency valor, const QString& unidadeSingular, const QString& unidadePlural,
                     const QString& centavoSingular, const QString& centavoPlural);

// ---------------------------------------------------------------------------------------------
// Codes
// ---------------------------------------------------------------------------------------------

// Check the CPF / CNPJ (digits, punctuation allowed); all-equal or wrong digits show the warning
// "CPF Inválido!" / "CNPJ Inválido!" and give false.
bool ValidaCPF(const QString& cpf);
bool ValidaCNPJ(const QString& cnpj);
// A CPF, CNPJ or CEP typed in a register, with or without its punctuation: `digitos` when it fits
// (an empty text fits: whether the box is required is the register's), else the message refusing
// it ("CNPJ Inválido!", "CEP inválido! Digite os 8 algarismos."), which names nothing was stored.
enum class TipoDocumento { CPF, CNPJ, CEP };
struct DocumentoDigitado {
    QString digitos;
    QString recusa;
};
DocumentoDigitado ConfereDocumento(TipoDocumento tipo, const QString& texto);

// Trimmed NCM as "XXXX.XX.XX" (7 or more characters; beyond 8 dropped), "XXXX.XX" (5 or 6) or as
// it stands (4 or fewer), then padded with blanks or cut to 10 characters.
QString FormataNCM(const QString& ncm);
// The state's two-digit IBGE code ("RO" → "11" … "DF" → "53"); empty for an unknown state.
QString PegaCodigoUF(const QString& uf);
// Bradesco's "nosso número" digit: wallet (2 digits) and number (11 digits) weighted 2 7 6 5 4 3 2
// 7 6 5 4 3 2 from the left; 11 − (sum mod 11); 10 → "P", 11 → "0". Throws std::runtime_error
// when the wallet or the number is negative or does not fit its digits.
QString DigitoNossoNumeroBradesco(int carteira, qint64 nossoNumero);

QString NomeComputador();                              // this workstation's name

// The company logo file for printouts: the file of UT_PASTA_LOGOMARCA (a Windows path, mapped onto
// this machine) when UT_IMP_LOGOMARCA is on and that file exists; otherwise an empty text.
QString PegaLogomarca();

// Around a long step: the wait cursor over every window of the program until the matching
// TerminaAguarde. Calls nest (the cursor goes back at the last TerminaAguarde); a TerminaAguarde
// without a start does nothing. Without a windowed application they do nothing.
void IniciaAguarde(bool flag = false);
void TerminaAguarde();

// The same for a scope: the cursor goes back however the scope ends (also on an exception, so an
// error message after a failed step is shown with the normal cursor).
class Aguarde {
public:
    explicit Aguarde(bool flag = false) { IniciaAguarde(flag); }
    ~Aguarde() { TerminaAguarde(); }
    Aguarde(const Aguarde&) = delete;
    Aguarde& operator=(const Aguarde&) = delete;
};

// ---------------------------------------------------------------------------------------------
// Keys in edits and grids
// ---------------------------------------------------------------------------------------------

// In a date edit's key press: before a digit typed after the day ("dd") or the month ("dd/mm"),
// puts the "/" in.
void InsereBarraData(QLineEdit* edit, QChar tecla);
// Ctrl+S (character 19) in any window's key press runs the main window's exit action, which the
// main window registers with DefineAcaoSair. Returns whether the key was Ctrl+S.
bool VerificaAtalhoSair(QChar tecla);
void DefineAcaoSair(std::function<void()> acao);
// "I"/"i" clicks the insert button, "A"/"a" the change button, "E"/"e" the delete button (when
// given and enabled). Returns whether the key was one of them.
bool AtalhoBotoesGrade(QChar tecla, QAbstractButton* incluir, QAbstractButton* alterar, QAbstractButton* excluir);
