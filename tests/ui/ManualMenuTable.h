#pragma once
// The manual's table of menu commands (docs/manual.md) and the menus of the
// real window, in one form so that the two can be compared: every command
// of the menu bar has a row with its menu, text and keys, in menu order, and
// every row is a command of the menu bar.

#include <QList>
#include <QString>
#include <QStringList>

class QMenuBar;

// One menu command as the table writes it: mnemonics ("&") dropped, an item
// of a submenu as "Submenu › Item", its keys in Qt's portable text joined by
// ", " (empty when it has none).
struct MenuCommandRow {
    QString menu;
    QString command;
    QString keys;
    QString does;  // the table's last column; empty for a command of the menu bar
};

// The header line that starts the table.
inline const QString kMenuTableHeader = QStringLiteral("| Menu | Command | Key | What it does |");

// The rows of the table that starts at kMenuTableHeader, up to the first line
// that is no table row; none when there is no such header.
QList<MenuCommandRow> ReadMenuTable(const QString& markdown);

// Every visible command of the menu bar, separators left out, in menu order.
QList<MenuCommandRow> MenuBarCommands(const QMenuBar& bar);

// A text as a menu shows it: the "&" of mnemonics dropped ("&&" is one "&").
QString WithoutMnemonic(const QString& text);

// How the table differs from the menu bar, one line per difference, each
// saying what the table should have; empty when they agree.
QStringList MenuTableDifferences(const QList<MenuCommandRow>& table, const QList<MenuCommandRow>& menuBar);
