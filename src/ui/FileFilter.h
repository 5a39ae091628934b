#pragma once
// File dialog filters arrive as "Label|patterns|Label|patterns|...||", the
// patterns separated by ';'. Qt wants "Label (pattern pattern);;...", and
// reads the patterns from the parentheses, so each label's own parenthesised
// part is replaced by the real patterns ("*.*" becomes "*", which also
// matches names without a dot).

#include <QString>

#include <string>

QString ToQtFilter(const std::string& filter);
// ".bnz" -> "bnz"; Qt's default suffix has no dot.
QString ToQtSuffix(const std::string& extension);
