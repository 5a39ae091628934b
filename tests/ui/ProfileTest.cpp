// The profile in QSettings, the window rectangle kept between runs and the
// recent-file list.

#include <QAction>
#include <QFile>
#include <QMenuBar>

#include "UiTest.h"
#include "app/CommandIds.h"
#include "ui/QtProfileStore.h"

class ProfileTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so every test starts from an empty profile,
    // like a first run. Without it, a rectangle or file list left by one test would change what
    // the next one sees.
    void init() { QtProfileStore().Settings().clear(); }

    void storeKeepsSectionsAsGroups()
    {
        {
            // This store is gone at the end of the block, so the values read below have outlived
            // the object that wrote them.
            QtProfileStore store;
            store.WriteProfileInt("Settings\\Window", "Top", 7);
            store.WriteProfileBinary("Settings\\Skeleton", "ActiveNodes", {1, 0, 255, 0});
        }
        QtProfileStore store;
        // Reads past the store's own functions to pin the layout: the section "Settings\Window"
        // with the entry "Top" becomes the key Settings/Window/Top.
        QCOMPARE(store.Settings().value("Settings/Window/Top").toInt(), 7);
        QCOMPARE(store.Settings().organizationName(), QString("3dPlus"));
        QCOMPARE(store.Settings().applicationName(), QString("Vardelin"));
        QCOMPARE(store.GetProfileInt("Settings\\Window", "Top", 50), 7);
        // Left was not written, so the given default of 50 comes back.
        QCOMPARE(store.GetProfileInt("Settings\\Window", "Left", 50), 50);
        // Written directly because WriteProfileInt could not store a text. A value that is no
        // number must give the default, here 1, and not 0.
        store.Settings().setValue("Settings/Options/ViewSel", "not a number");
        QCOMPARE(store.GetProfileInt("Settings\\Options", "ViewSel", 1), 1);
        // The zero bytes must survive, so the data cannot be handled as text that ends at the
        // first zero.
        QCOMPARE(store.GetProfileBinary("Settings\\Skeleton", "ActiveNodes"),
                 std::optional<std::vector<std::uint8_t>>({1, 0, 255, 0}));
        // A missing entry gives no value at all, which a caller can tell from an entry that is
        // there.
        QVERIFY(!store.GetProfileBinary("Settings\\Skeleton", "Missing"));
    }

    // A first run opens 1024 x 768 at (50, 50) (on this 1280 x 1024 screen:
    // the whole menu bar and a useful view); the rectangle at closing is where
    // the next run opens.
    void windowRectangleSurvivesRestart()
    {
        // Differs from the first-run rectangle in position and size, so the second window cannot
        // pass by opening at the defaults.
        QRect closedAt(120, 90, 520, 410);
        {
            QtProfileStore store;
            MainWindow window(store, store.Settings());
            QVERIFY(window.Create());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.pos(), QPoint(50, 50));
            QCOMPARE(window.size(), QSize(1024, 768));
            QVERIFY(window.menuBar()->sizeHint().width() <= window.width());
            QVERIFY(window.Frame().showSelectionBox && window.Frame().showHitPoint);
            window.move(closedAt.topLeft());
            window.resize(closedAt.size());
            // Gives the move and the resize time to take effect before the window closes and its
            // rectangle is stored.
            QTest::qWait(100);
            window.close();
            // Read while the window object still exists, so the rectangle must have been stored by
            // close() and not by the destructor.
            QCOMPARE(store.GetProfileInt("Settings\\Window", "Left", 0), 120);
            QCOMPARE(store.GetProfileInt("Settings\\Window", "Height", 0), 410);
        }
        QtProfileStore store;
        MainWindow window(store, store.Settings());
        QVERIFY(window.Create());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Put together from pos() and size(), the same pair that move() and resize() set in the
        // first run, so a window frame does not upset the comparison.
        QCOMPARE(QRect(window.pos(), window.size()), closedAt);
        window.close();
    }

    // Four entries, newest first, kept in the profile; an entry whose file
    // is gone is reported and dropped when chosen.
    void recentFilesKeepFour()
    {
        QStringList paths;
        // One file more than the list holds, so that the oldest has to fall out.
        for (int k = 0; k < 5; ++k) {
            paths << QDir::current().absoluteFilePath(QString("model%1.obj").arg(k));
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A small model that can be loaded: three vertices and one triangle, whose corners are
            // counted from 1. The file is closed at the end of each round, before it is opened as
            // a model.
            file.write("v 0 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n");
        }
        {
            UiSession session;
            for (const QString& path : paths)
                QVERIFY(session.Frame().OpenModel(path.toStdString()));
            // Opened in the order 0 to 4, the files stand newest first, and model0 has dropped
            // out.
            QCOMPARE(session.Window().RecentFiles(), QStringList({paths[4], paths[3], paths[2], paths[1]}));
            QAction* first = session.Window().Action(ID_FILE_MRU_FILE1);
            QVERIFY(first->isVisible() && first->text().startsWith("&1 "));
            QVERIFY(!session.Window().RecentFilePlaceholder()->isVisible());
            QCOMPARE(session.settings->value("Recent File List/File1").toString(), paths[4]);

            // paths[3] is the second entry of the list, the one triggered below by the first
            // entry's id plus 1. The recent-file ids therefore have to be consecutive.
            QFile::remove(paths[3]);
            SeenMessage seen;
            CatchNextMessage(seen);
            session.Window().Action(ID_FILE_MRU_FILE1 + 1)->trigger();
            QCOMPARE(seen.text, QString("Unable to load object."));
            QVERIFY2(seen.detail.startsWith("cannot open the file"), qPrintable(seen.detail));
            // The entries behind the dropped one move up, so three are left and the fourth action
            // must be hidden.
            QCOMPARE(session.Window().RecentFiles(), QStringList({paths[4], paths[2], paths[1]}));
            QVERIFY(!session.Window().Action(ID_FILE_MRU_FILE4)->isVisible());

            // The third entry is paths[1] now that the missing file has gone from the list.
            // Opening it moves it to the front, which the last check confirms.
            session.Window().Action(ID_FILE_MRU_FILE1 + 2)->trigger();
            QCOMPARE(QString::fromStdString(session.Frame().model.importedModel.Shape()->GetName()),
                     "File object: " + paths[1]);
            QCOMPARE(session.Window().RecentFiles().first(), paths[1]);
        }
    }
};

static UiTestRegistration<ProfileTest> registration("ProfileTest");

#include "ProfileTest.moc"
