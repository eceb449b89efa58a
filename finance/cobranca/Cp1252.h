#pragma once
// The character rules of the bank files, at the speed of large files: a return is read line by
// line from Windows-1252, a remittance is written in printable ASCII.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Cobranca {

// One line of a return file (Windows-1252) into `saida`, whose buffer is reused line after line.
void deCp1252(QByteArrayView bytes, QString& saida);

// The bytes of a remittance: every character printable ASCII. A letter with an accent or a mark
// loses it (its case kept: the fields in capitals are folded before), the typographic signs
// become their plain ASCII cousins (– — to "-", ‘ ’ to "'", “ ” « » to '"', … · ° º ª to ".",
// € to "E", § to "S", ½ to "/", × to "X", a non-breaking space to a blank) and any other
// character a blank; one character each, so no field ever moves. Appended to `saida`, followed
// by `fim` (the line's end).
void paraAscii(QStringView texto, QByteArray& saida, QByteArrayView fim = {});

} // namespace Cobranca
