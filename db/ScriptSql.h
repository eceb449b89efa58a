#pragma once
// Splits an isql-style script into statements: "--" and "/* */" comments, quoted text and
// "SET TERM x ;" changes of the terminator are honoured.

#include <QString>
#include <QStringList>

QStringList divideScriptSql(const QString& script);
