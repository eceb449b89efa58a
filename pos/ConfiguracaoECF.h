#pragma once
// The point-of-sale program's settings file ECF.ini (beside the program): every NF-e engine
// setting of the NFC-e form, section by section, with its default, the control that shows it and
// how it is applied to the engine. Booleans are written "1"/"0", choice lists as their positions.
//
// Secrets (certificate password, CSC, proxy and e-mail passwords) are written encrypted with the
// workstation's secrets key, never in clear text; a value typed into the file by hand is taken and
// written back encrypted the next time the file is read.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace nfe {
class TFisNFe;
}

namespace Ecf {

// ECF.ini beside the program. The form of issue and the environment the NFC-e composition reads
// come from this same file (the status check rewrites it).
QString ArquivoECFIni();

// The terminal's certificate store: the folder "Certificados" beside the program, holding A1
// certificates (PKCS#12) that open with the certificate password of the settings (or have none);
// a certificate chosen by serial number ([Certificado] NumSerie, no file) is loaded from there.
QString PastaCertificadosECF();

// One string of an INI file, read afresh (the default when the file or the key is missing).
QString LeIni(const QString& arquivo, const QString& secao, const QString& chave, const QString& padrao);

enum class TipoChave {
    Texto,      // an edit
    Segredo,    // an edit with hidden text; stored encrypted
    Booleano,   // a check box
    Indice,     // a choice list or radio group: its position
    Inteiro,    // a spin box
    Memo,       // a memo; stored as hexadecimal, two digits per byte
};

struct ChaveECF {
    QString secao, chave, controle, rotulo;
    TipoChave tipo = TipoChave::Texto;
    QString padrao;
    QStringList opcoes;   // Indice: the entries of the list
    int minimo = 0, maximo = 0;   // Inteiro
};

// The schema folder of a layout version (its position in the version list): "Schemas/ve400"
// beside the program for 4.00, where the build puts the official schema package.
QString PastaSchemasPadrao(int versao);

// Every key of the file, in the order it is written.
const std::vector<ChaveECF>& ChavesECF();

// Values by "Secao/Chave".
using ValoresECF = QHash<QString, QString>;
inline QString Chave(const QString& secao, const QString& chave) { return secao + QLatin1Char('/') + chave; }

// Every key of the file (its default when missing or, for a choice, not a valid position); secrets
// decrypted. Throws std::runtime_error when a secret cannot be decrypted with this workstation's key.
ValoresECF LeConfiguracaoECF(const QString& arquivo);
// Writes every key (the whole file), secrets encrypted.
void GravaConfiguracaoECF(const QString& arquivo, const ValoresECF& valores);

// The position of a choice (the default position when not a number).
int Posicao(const ValoresECF& v, const QString& secao, const QString& chave);
bool Ligado(const ValoresECF& v, const QString& secao, const QString& chave);

// Applies the values to the engine: certificate, security back-ends, general options, web
// services, files. An empty wait, interval or attempts value takes the engine's current value
// (written into `v`); a wait or interval below 1000 counts as seconds. Throws std::runtime_error
// "... não é um número válido" for a non-numeric wait, attempts or interval.
void AplicaConfiguracao(nfe::TFisNFe& motor, ValoresECF& v);

// The 27 state abbreviations of the state list.
const QStringList& SiglasUF();

} // namespace Ecf
