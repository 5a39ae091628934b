// docs/manual.md against the program: its table of menu commands has one row
// per command of the main window's menu bar, with the same keys and in menu
// order; the commands the program shows but does not carry out say so; and
// every picture it shows is there.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <algorithm>

#include "ManualMenuTable.h"
#include "UiTest.h"
#include "app/CommandTable.h"

namespace {

// The build has to define this macro as a string. The folder of this path is also the base for the
// picture links that picturesAreThere looks up.
const QString kManual = VARDELIN_MANUAL_PATH;

// A file that cannot be opened gives an empty string, not a failure at this point. Each caller
// then fails on its own count: no table rows, no unavailable command or no pictures.
QString ReadManual()
{
    QFile file(kManual);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Puts the header and the Markdown separator line in front of the rows. The "no table" case leaves
// this call out on purpose.
QString WithHeader(const QString& rows)
{
    return kMenuTableHeader + "\n|---|---|---|---|\n" + rows;
}

// A menu bar of three commands, one of them in a submenu.
QList<MenuCommandRow> SmallMenuBar()
{
    // The order of this list is the menu order that the cases below are held against. The last
    // field stays empty because a menu bar has no description to give.
    return {{"File", "New", "Ctrl+N", QString()},
            {"File", "Export... › Flex Model", QString(), QString()},
            {"View", "Frame All", "Home", QString()}};
}

// Each of the three rows ends in its own line break, so the cases can join them in any order. The
// last column is free text: the "agrees" case expects no difference although the menu bar side
// leaves it empty.
const QString kNew = "| File | New | Ctrl+N | Starts afresh |\n";
const QString kExport = "| File | Export... › Flex Model |  | Writes the .fm |\n";
const QString kFrameAll = "| View | Frame All | Home | Brings it all into view |\n";

// The name the table gives a command of the command table.
QString TableName(const CommandInfo& command)
{
    // Builds the same form as a row's menu, " › " and command joined, which
    // unavailableCommandsSaySo compares it with. A command in a submenu gets three parts, as in
    // "File › Export... › Flex Model". The menu must not be null here; the caller skips such
    // commands first.
    QString name = WithoutMnemonic(QString::fromUtf8(command.menu)) + " › ";
    if (command.submenu)
        name += WithoutMnemonic(QString::fromUtf8(command.submenu)) + " › ";
    return name + WithoutMnemonic(QString::fromUtf8(command.text));
}

}  // namespace

// The comparison is first tried on small made-up tables and then used on the real manual and
// window. When the small cases pass, a failure further down points at the manual or the menus, not
// at the comparison.
class ManualTest : public QObject {
    Q_OBJECT

private slots:
    // The comparison on a small menu bar: each kind of drift is reported with
    // the row the table should have.
    void tableDifferences_data()
    {
        QTest::addColumn<QString>("markdown");
        // One mistake can cause several differences, so a case names just the one that must be
        // reported first. This makes the order of the reports part of what is tested.
        QTest::addColumn<QString>("firstDifference");  // empty: none

        QTest::newRow("agrees") << WithHeader(kNew + kExport + kFrameAll) << QString();
        QTest::newRow("a command has no row")
            << WithHeader(kNew + kExport) << "no row for View › Frame All: | View | Frame All | Home | ... |";
        QTest::newRow("a key differs")
            << WithHeader("| File | New | Ctrl+M | Starts afresh |\n" + kExport + kFrameAll)
            << "File › New: the table gives the key \"Ctrl+M\", the menu \"Ctrl+N\"";
        QTest::newRow("a key is missing") << WithHeader(kNew + kExport + "| View | Frame All |  | Brings it |\n")
                                          << "View › Frame All: the table gives the key \"\", the menu \"Home\"";
        QTest::newRow("a row names no command")
            << WithHeader(kNew + kExport + "| View | Rotate |  | Turns the view |\n" + kFrameAll)
            << "no such command in the menus: View › Rotate";
        // This table is wrong in two ways: the submenu command has no row, and "File › Flex Model"
        // names no command. The missing row has to be reported before the unknown one.
        QTest::newRow("a submenu item without its submenu")
            << WithHeader(kNew + "| File | Flex Model |  | Writes the .fm |\n" + kFrameAll)
            << "no row for File › Export... › Flex Model: | File | Export... › Flex Model |  | ... |";
        // Rows are counted from 1 in the message. Export stands first here where the menus begin
        // with New, so the very first row is already out of order.
        QTest::newRow("rows out of menu order")
            << WithHeader(kExport + kNew + kFrameAll)
            << "out of menu order: row 1 is File › Export... › Flex Model, the menus have File › New there";
        // The second New also pushes Frame All from third to fourth place, but the repeat must be
        // reported ahead of the broken order.
        QTest::newRow("a row twice") << WithHeader(kNew + kExport + kNew + kFrameAll)
                                     << "twice in the table: File › New";
        const QString noFrameAll = "no row for View › Frame All: | View | Frame All | Home | ... |";
        // Three cells do not make a row with an empty last column: the line does not count, and
        // Frame All is reported as having no row.
        QTest::newRow("a row with a cell too few")
            << WithHeader(kNew + kExport + "| View | Frame All | Home |\n") << noFrameAll;
        // The blank line ends the table, so the complete Frame All row after it is not read.
        QTest::newRow("the table ends at the first other line")
            << WithHeader(kNew + kExport + "\n" + kFrameAll) << noFrameAll;
        QTest::newRow("no table") << kNew + kExport + kFrameAll
                                  << "no row for File › New: | File | New | Ctrl+N | ... |";
    }

    void tableDifferences()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, firstDifference);
        // Text before and after the table makes the reader find the header by itself and stop at
        // the end of the rows.
        QStringList differences =
            MenuTableDifferences(ReadMenuTable("# Manual\n\n" + markdown + "\nMore text.\n"), SmallMenuBar());
        if (firstDifference.isEmpty()) {
            QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
        } else {
            // Has to come before first(), which must not be called on an empty list; a failed
            // QVERIFY leaves the function.
            QVERIFY(!differences.isEmpty());
            QCOMPARE(differences.first(), firstDifference);
        }
    }

    void menuTableMatchesMainWindow()
    {
        const QList<MenuCommandRow> table = ReadMenuTable(ReadManual());
        // Without this check a missing table would show up as one "no row" message for every
        // command, which hides the real cause.
        QVERIFY2(!table.isEmpty(), qPrintable(kManual + " has no table headed " + kMenuTableHeader));
        UiSession session;
        QMenuBar* bar = session.Window().menuBar();
        // Sends the signal that a menu gives just before it opens, so that whatever updates its
        // items at that moment has run before they are read. Every entry of the bar must have a
        // menu, since the pointer is used unchecked.
        for (QAction* top : bar->actions())
            emit top->menu()->aboutToShow();
        const QList<MenuCommandRow> commands = MenuBarCommands(*bar);
        // A floor on the count, so that the table and the menus cannot agree merely because both
        // came out short.
        QVERIFY(commands.size() > 50);
        QStringList differences = MenuTableDifferences(table, commands);
        // One line each: Qt Test cuts a long failure message short.
        for (const QString& difference : differences)
            qWarning("%s", qPrintable(difference));
        QVERIFY2(differences.isEmpty(),
                 qPrintable(QString("the menu table of %1 differs from the menus in %2 places (above)")
                                .arg(kManual)
                                .arg(differences.size())));
    }

    // A command that the menus show but the program does not carry out is
    // always disabled: its row says "Not available", and no other row does.
    void unavailableCommandsSaySo()
    {
        const QList<MenuCommandRow> table = ReadMenuTable(ReadManual());
        QStringList wrong;
        int unavailable = 0;
        // Goes through the command table and not the window, because the owner and the handler
        // that decide the matter are read from there.
        for (const CommandInfo& command : CommandTable()) {
            if (!command.menu)
                continue;
            const QString name = TableName(command);
            auto row = std::find_if(table.begin(), table.end(), [&name](const MenuCommandRow& r) {
                return r.menu + " › " + r.command == name;
            });
            if (row == table.end())
                continue;  // menuTableMatchesMainWindow names it
            // A command owned by the shell counts as carried out even without a handler; any other
            // owner needs one.
            const bool carriedOut = command.owner == CommandOwner::Shell || command.handler;
            unavailable += carriedOut ? 0 : 1;
            // Equal values are the error. A command with a handler whose row starts with "Not
            // available" gives true == true, and one without a handler whose row describes an
            // effect gives false == false; both are listed.
            if (carriedOut == row->does.startsWith("Not available"))
                wrong << name + (carriedOut ? ": the program carries it out" : ": the program does not carry it out");
        }
        // Commands are counted only once their row is found, so this also fails when no row
        // matched and the loop checked nothing.
        QVERIFY(unavailable > 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }

    void picturesAreThere()
    {
        const QString manual = ReadManual();
        const QDir docs = QFileInfo(kManual).dir();
        // Matches ![text](target) with no space in the target and captures the target:
        // ![Main](images/main.png) gives images/main.png.
        static const QRegularExpression picture(R"(!\[[^\]]*\]\(([^)\s]+)\))");
        QStringList missing;
        int pictures = 0;
        for (const QRegularExpressionMatch& match : picture.globalMatch(manual)) {
            ++pictures;
            // A relative target is resolved from the manual's own folder, not from the directory
            // the test runs in. A folder of that name does not count as a picture.
            if (!QFileInfo(docs.filePath(match.captured(1))).isFile())
                missing << match.captured(1);
        }
        QVERIFY2(pictures > 0, qPrintable(kManual + " shows no picture"));
        QVERIFY2(missing.isEmpty(), qPrintable("missing pictures: " + missing.join(", ")));
    }
};

static UiTestRegistration<ManualTest> registration("ManualTest");

#include "ManualTest.moc"
