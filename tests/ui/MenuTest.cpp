// The menus, keys, tool bar and status bar come from the command table.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "UiTest.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "skeleton/SkeletonTables.h"

namespace {

// The action is borrowed from the menus, so an item must not be used after its window is gone. The
// texts keep their "&", since they are compared with the command table as it stands.
struct MenuItem {
    QString menu;
    // Empty for an item that sits directly in the menu.
    QString submenu;
    QAction* action;
};

// Every visible item of the menu bar in order, separators left out.
std::vector<MenuItem> MenuItems(QMenuBar* bar)
{
    std::vector<MenuItem> items;
    for (QAction* top : bar->actions()) {
        for (QAction* action : top->menu()->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            // A submenu is replaced by its own items, one level deep: File with Export... holding
            // Flex Model gives the item {File, Export..., Flex Model}, and none for Export...
            // itself.
            if (QMenu* sub = action->menu()) {
                for (QAction* inner : sub->actions())
                    items.push_back({top->text(), action->text(), inner});
            } else {
                items.push_back({top->text(), QString(), action});
            }
        }
    }
    return items;
}

// Gives the menus the signal they would get on opening, so that state refreshed at that moment is
// up to date. MenuItems leaves out hidden actions, so this has to run before it.
void OpenMenus(QMenuBar* bar)
{
    for (QAction* top : bar->actions())
        emit top->menu()->aboutToShow();
}

}  // namespace

class MenuTest : public QObject {
    Q_OBJECT

private slots:
    void menuBarFollowsCommandTable()
    {
        UiSession session;
        QMenuBar* bar = session.Window().menuBar();
        OpenMenus(bar);
        std::vector<MenuItem> items = MenuItems(bar);

        // Commands without a menu are left out. The rest keep their table order, which is the
        // order the menus must show.
        std::vector<const CommandInfo*> rows;
        for (const CommandInfo& command : CommandTable())
            if (command.menu)
                rows.push_back(&command);
        // Must come before the loop, which uses one index for both lists.
        QCOMPARE(items.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const CommandInfo& row = *rows[i];
            const MenuItem& item = items[i];
            QCOMPARE(item.menu, QString(row.menu));
            // A null submenu in the table stands for the empty text that MenuItems gives to direct
            // items.
            QCOMPARE(item.submenu, QString(row.submenu ? row.submenu : ""));
            QCOMPARE(item.action->text(), QString(row.text));
            QList<QKeySequence> keys;
            for (const std::string& key : row.keys)
                keys << QKeySequence(QString::fromStdString(key));
            // The lists must agree in order as well as content, because the first key is the one
            // that shortcut() returns.
            QCOMPARE(item.action->shortcuts(), keys);
            // Commands of the shell are expected to be enabled, apart from the first recent-file
            // entry. For the others the frame is asked, so this checks that the window passes on
            // the frame's answer, while the fixed list below pins the answer itself.
            bool enabled = row.owner == CommandOwner::Shell ? row.id != ID_FILE_MRU_FILE1  // no recent files yet
                                                            : session.Frame().UpdateCommand(row.id).enabled;
            QVERIFY2(item.action->isEnabled() == enabled, row.text);
        }
        // Commands nothing carries out are shown disabled.
        for (int id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_EDIT_COPY, ID_EDIT_PASTE, ID_VIEW_ROTATE,
                       ID_VIEW_RESET, ID_SKELETON_ANGEL_WINGS, ID_SKELETON_DEMON_WINGS, ID_SKELETON_INSECT_WINGS,
                       ID_FILE_PRINT})
            QVERIFY2(!session.Window().Action(id)->isEnabled(), FindCommand(id)->text);
        // The counterpart of the list above: a window that disables too much must fail as well.
        QVERIFY(session.Window().Action(ID_EDIT_CONTROL_DEVICE)->isEnabled());
        QCOMPARE(session.Window().windowTitle(), QString("Vardelin"));
    }

    void checkMarksFollowToggles_data()
    {
        QTest::addColumn<int>("id");
        // The command's text names the data row, so a failure shows which toggle it was. Each id
        // must be in the command table, since the result of FindCommand is used unchecked.
        for (int id : {ID_SKELETON_RIGID_BONES, ID_SKELETON_NORMALIZE_POSES, ID_VIEW_SELECTION_BOX, ID_VIEW_HIT_POINT,
                       ID_MODEL_SOLID, ID_MODEL_LIVE_UPDATE, ID_MODEL_LOCK_POSITION, ID_VIEW_TOOLBAR,
                       ID_VIEW_STATUS_BAR})
            QTest::newRow(FindCommand(id)->text) << id;
    }

    void checkMarksFollowToggles()
    {
        QFETCH(int, id);
        UiSession session;
        QAction* action = session.Window().Action(id);
        // Only the first object that holds the action is looked at, so a command that is also on
        // the tool bar must have been added to its menu first; otherwise the cast gives null and
        // the check below fails.
        QMenu* menu = action->associatedObjects().isEmpty() ? nullptr
                                                            : qobject_cast<QMenu*>(action->associatedObjects().first());
        QVERIFY(menu);
        // The check mark is refreshed on this signal, so it is sent before the starting value is
        // read and again after each trigger.
        emit menu->aboutToShow();
        bool before = action->isChecked();
        // Two rounds show that the command switches both ways. Starting from checked, the first
        // must give unchecked and the second checked again, which also puts the toggle back.
        for (int round = 0; round < 2; ++round) {
            action->trigger();
            emit menu->aboutToShow();
            bool expected = round == 0 ? !before : before;
            QCOMPARE(action->isChecked(), expected);
            // For commands of the frame, the frame's own state must have changed too, not just the
            // mark in the menu.
            if (FindCommand(id)->owner == CommandOwner::Frame)
                QCOMPARE(session.Frame().UpdateCommand(id).checked, expected);
        }
    }

    void toolBarAndStatusBar()
    {
        UiSession session;
        QList<QAction*> buttons = session.Window().ToolBar()->actions();
        const std::vector<int>& layout = ToolBarLayout();
        // The cast gives both sides the same signed type, which QCOMPARE needs. Equal sizes also
        // keep the index in the loop within both lists.
        QCOMPARE(buttons.size(), qsizetype(layout.size()));
        for (std::size_t i = 0; i < layout.size(); ++i) {
            // An id of 0 in the layout stands for a separator, so it must not be looked up as a
            // command.
            if (layout[i] == 0) {
                QVERIFY(buttons[i]->isSeparator());
                continue;
            }
            // The button must be the very action the window keeps for the command, not a copy, so
            // that its enabled and checked state cannot drift apart from that action's.
            QCOMPARE(buttons[i], session.Window().Action(layout[i]));
            QVERIFY(!buttons[i]->icon().isNull());
        }
        QCOMPARE(session.Window().Action(ID_FILE_NEW)->toolTip(), QString("New"));
        QCOMPARE(session.Window().Action(ID_FILE_NEW)->statusTip(), QString("Start afresh with no model"));
        // F6 and Shift+F6 are taken, and do nothing.
        for (int id : {ID_NEXT_PANE, ID_PREV_PANE}) {
            QAction* pane = session.Window().Action(id);
            QVERIFY(pane && !pane->shortcut().isEmpty());
            QVERIFY(!pane->isEnabled());
        }
        QStatusBar* bar = session.Window().statusBar();
        // The labels are found by object name, so these names must stay as they are even if the
        // text shown changes.
        for (const char* name : {"message", "CAP", "NUM", "SCRL"})
            QVERIFY2(bar->findChild<QLabel*>(name), name);
        QCOMPARE(session.Status(), QString("No selection"));
    }

    // Tab and Shift+Tab in the view step through the active bones.
    void tabStepsBones()
    {
        UiSession session;
        CMainFrame& frame = session.Frame();
        session.View().setFocus();
        SeenMessage seen;
        // Has to be set up before the key press, because Tab with no bone selected brings up a
        // message.
        CatchNextMessage(seen);
        QTest::keyClick(&session.View(), Qt::Key_Tab);
        session.Settle(50);
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.text, QString("Please select a bone first."));
        QCOMPARE(seen.caption, QString("Vardelin"));

        // The loop stops at the first active bone. If there is none, first stays -1 and the check
        // below ends the test before it is used as an index.
        int first = -1;
        for (int b = 0; b < kBoneCount && first < 0; ++b)
            if (frame.model.bones[b].IsActive())
                first = b;
        QVERIFY(first >= 0);
        frame.Select(frame.model.bones[first].Shape());
        // Looks for the next active bone and wraps round at the end of the list. If first is 2 and
        // bone 3 is inactive but 4 is active, next is 4. The search ends at the latest at first +
        // kBoneCount, which is the active bone it started from.
        int next = first + 1;
        while (!frame.model.bones[next % kBoneCount].IsActive())
            ++next;
        // The search counts past the end without wrapping, so the result is brought back into the
        // range of bone indices here.
        next %= kBoneCount;
        QTest::keyClick(&session.View(), Qt::Key_Tab);
        session.Settle(20);
        QCOMPARE(frame.selectedBone, next);
        QCOMPARE(session.Status(), QString("Selected: ") + BoneNames[next]);
        // Qt reports Shift+Tab as Key_Backtab with Shift held. No active bone lies between first
        // and next, so one step back must land on first again.
        QTest::keyClick(&session.View(), Qt::Key_Backtab, Qt::ShiftModifier);
        session.Settle(20);
        QCOMPARE(frame.selectedBone, first);
    }
};

static UiTestRegistration<MenuTest> registration("MenuTest");

#include "MenuTest.moc"
