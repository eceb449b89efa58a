#pragma once
// The Toledo serial scale, with the calls and result codes of the scale library the program was
// written for: open and close the port, read the weight in protocol P05 / P05A or P05B (without or
// with tare). One port is open at a time for the whole program, as with that library.
//
// What is spoken on the wire (the scale's serial protocol): the computer sends ENQ (05h); the
// scale answers STX (02h), the weight field, ETX (03h).
//   - P05 / P05A: five characters, the weight in grams ("01250" is 1,250 kg); an unstable,
//     overloaded or negative weight comes as "IIIII", "SSSSS" or "NNNNN".
//   - P05B: six characters of net weight then six of tare, both in grams.
// Any other answer (no STX/ETX pair, letters where digits belong, a field of the wrong size) is
// refused, and so is silence beyond the wait (esperaMs). Bytes before STX are line noise and
// skipped.
//
// Which device a port number is: COMn is the device set for it in this workstation's settings
// (key "SOFTWARE\Corvane Software\Balcora\Balanca", value "COMn"), by default /dev/ttyS<n-1>.

#include <QString>

namespace Balanca {

// Library codes (0-based, in the order of the scale settings).
enum Baud { Baud2400 = 0, Baud4800 = 1, Baud9600 = 2, Baud1200 = 3, Baud19200 = 4 };
enum Bits { Sete = 0, Oito = 1 };
enum Paridade { Nenhuma = 0, Impar = 1, Par = 2, Espaco = 3 };

// The device of port `porta` (1 = COM1) and its setting (empty = the default).
QString dispositivo(int porta);
void defineDispositivo(int porta, const QString& caminho);

// How long a reading waits for the scale's answer, in milliseconds (default 1000).
int esperaMs();
void defineEsperaMs(int ms);

// 1 = the port is open. A port already open is closed first.
int AbrePorta(int porta, int baud, int bits, int paridade);
// 1 = the port is closed (also when none was open).
int FechaPorta();
// The next AbrePorta uses one stop bit instead of two.
int DeterminaUmStopBit();
bool portaAberta();

// Reads the weight (P05 / P05A) into `buffer` (6 bytes: five characters and the terminator).
// `saida` 0 also writes the text to PESO.TXT in `pasta` (when a folder is given); 1 leaves it for
// the caller to put on the clipboard. 1 = the buffer holds the weight.
int PegaPeso(int saida, char* buffer, const char* pasta);
// Reads the weight (P05B) into `buffer` (15 bytes, zero-filled by the caller): characters 1-7 the
// net weight, 8 a blank, 9-14 the tare when `tara` is 1 (blanks when 0), then the terminator.
int PegaPesoP05B(int saida, int tara, char* buffer, const char* pasta);

} // namespace Balanca
