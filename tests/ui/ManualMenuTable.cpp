/*
 * Compares a Markdown table of menu commands with the commands a menu bar really has.
 * ReadMenuTable turns the text and MenuBarCommands the live menus into the same kind of row, both
 * in reading order, and MenuTableDifferences sets the two lists against each other. Rows are
 * matched by menu and command name, so both sides must spell names alike, without mnemonics and
 * with the same submenu separator. The result is a list of readable messages, empty when names,
 * keys and order agree.
 */
#include "ManualMenuTable.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Part of the names being compared, so the table must use this very character, with its spaces,
// for commands in submenus.
const QString kSubmenuSeparator = QStringLiteral(" › ");

QString Name(const MenuCommandRow& row)
{
    return row.menu + kSubmenuSeparator + row.command;
}

QString TableLine(const MenuCommandRow& row)
{
    // Passing all three texts in one arg() call keeps a percent sign in a command from being taken
    // as a placeholder.
    return QString("| %1 | %2 | %3 | ... |").arg(row.menu, row.command, row.keys);
}

QString Keys(const QAction& action)
{
    QStringList keys;
    // The portable form reads the same on every platform, such as "Ctrl+O". Several shortcuts are
    // joined with a comma, and an action without one gives an empty string, like an empty cell.
    for (const QKeySequence& key : action.shortcuts())
        keys << key.toString(QKeySequence::PortableText);
    return keys.join(", ");
}

bool Shown(const QAction* action)
{
    return action->isVisible() && !action->isSeparator();
}

}  // namespace

// Gives the text as the menu shows it: "Save && E&xit" becomes "Save & Exit". A single ampersand
// at the very end is dropped.
QString WithoutMnemonic(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                shown += text[++i];
            continue;
        }
        shown += text[i];
    }
    return shown;
}

QList<MenuCommandRow> ReadMenuTable(const QString& markdown)
{
    QList<MenuCommandRow> rows;
    const QStringList lines = markdown.split('\n');
    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size() && header < 0; ++i)
        if (lines[i].trimmed() == kMenuTableHeader)
            header = i;
    if (header < 0)
        return rows;
    // The line under the header is the one of dashes.
    for (qsizetype i = header + 2; i < lines.size(); ++i) {
        // Trimming also removes the carriage return that Windows line ends leave after the split.
        const QString line = lines[i].trimmed();
        if (!line.startsWith('|'))
            break;
        // Drops the outer bars first, so "| a | b | c | d |" yields four cells and not six. A
        // length of -1 takes the rest of a line that has no closing bar.
        QStringList cells = line.mid(1, line.endsWith('|') ? line.size() - 2 : -1).split('|');
        for (QString& cell : cells)
            cell = cell.trimmed();
        // A row with the wrong number of cells is kept, so it turns up later as an unknown command
        // and does not vanish unnoticed.
        if (cells.size() == 4)
            rows.push_back({cells[0], cells[1], cells[2], cells[3]});
        else
            rows.push_back({line, QString(), QString(), QString()});  // no command has that name
    }
    return rows;
}

QList<MenuCommandRow> MenuBarCommands(const QMenuBar& bar)
{
    QList<MenuCommandRow> rows;
    for (const QAction* top : bar.actions()) {
        const QMenu* menu = top->menu();
        if (!menu || !top->isVisible())
            continue;
        const QString menuName = WithoutMnemonic(top->text());
        for (const QAction* action : menu->actions()) {
            if (!Shown(action))
                continue;
            // A submenu gives no row of its own, only its entries do, and the search goes no
            // deeper than this one level.
            if (const QMenu* submenu = action->menu()) {
                for (const QAction* inner : submenu->actions())
                    if (Shown(inner))
                        rows.push_back({menuName,
                                        WithoutMnemonic(action->text()) + kSubmenuSeparator +
                                            WithoutMnemonic(inner->text()),
                                        Keys(*inner), QString()});
                continue;
            }
            rows.push_back({menuName, WithoutMnemonic(action->text()), Keys(*action), QString()});
        }
    }
    return rows;
}

QStringList MenuTableDifferences(const QList<MenuCommandRow>& table, const QList<MenuCommandRow>& menuBar)
{
    QStringList differences;
    QHash<QString, qsizetype> inTable;
    for (qsizetype i = 0; i < table.size(); ++i) {
        // The first of two equal rows is the one used for comparing keys.
        if (inTable.contains(Name(table[i])))
            differences << "twice in the table: " + Name(table[i]);
        else
            inTable.insert(Name(table[i]), i);
    }
    QHash<QString, qsizetype> inMenus;
    for (qsizetype i = 0; i < menuBar.size(); ++i) {
        const MenuCommandRow& command = menuBar[i];
        inMenus.insert(Name(command), i);
        auto row = inTable.constFind(Name(command));
        if (row == inTable.constEnd())
            differences << "no row for " + Name(command) + ": " + TableLine(command);
        else if (table[*row].keys != command.keys)
            differences << Name(command) + ": the table gives the key \"" + table[*row].keys + "\", the menu \"" +
                               command.keys + "\"";
    }
    for (const MenuCommandRow& row : table)
        if (!inMenus.contains(Name(row)))
            differences << "no such command in the menus: " + Name(row);
    // Order is compared only once the names agree, since one missing row would shift all those
    // after it. It also keeps menuBar[i] in range: the table's names are then distinct and each is
    // in the menus, so the table cannot be longer.
    if (!differences.isEmpty())
        return differences;
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (Name(table[i]) != Name(menuBar[i])) {
            differences << QString("out of menu order: row %1 is %2, the menus have %3 there")
                               .arg(i + 1)
                               .arg(Name(table[i]), Name(menuBar[i]));
            // One misplaced row puts the following ones out of step too, so only the first is
            // reported.
            break;
        }
    }
    return differences;
}
