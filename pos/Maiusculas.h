#pragma once
// The point-of-sale entry fields that show every letter typed as a capital (login, product
// search, lookup text).

#include <QLineEdit>
#include <QObject>

namespace Ecf {

inline void MaiusculasAoDigitar(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
        if (t == t.toUpper()) return;
        const int pos = edit->cursorPosition();
        edit->setText(t.toUpper());
        edit->setCursorPosition(pos);
    });
}

} // namespace Ecf
