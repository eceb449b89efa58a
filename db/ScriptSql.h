#pragma once
// Splits an isql-style script into statements: "--" and "/* */" comments, quoted text and
// "SET TERM x ;" changes of the terminator are honoured.

#include <QString>
#include <QStringList>

QStringList divideScriptSql(const QString& script);

// The script's lexing that the splitter and the schema reader share: where a comment starting at
// `i` ends ("--" at the line's end, "/* */" past its close; `i` itself when none starts there), and
// where the quoted text or name opened at `i` ends (past its closing quote; a doubled quote is part
// of it).
int fimComentarioSql(const QString& s, int i);
int fimAspasSql(const QString& s, int i);
