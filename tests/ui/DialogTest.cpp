// The dialogs: captions, limits, initial choices and answers.

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "UiTest.h"
#include "skeleton/SkeletonTables.h"
#include "ui/Dialogs.h"
#include "ui/FileFilter.h"

namespace {

// Five characters longer than the 15-character name limit, so typing all of it shows where the cut
// falls: left(15) is "abcdefghijklmno".
const QString kTwentyCharacters = "abcdefghijklmnopqrst";

}  // namespace

class DialogTest : public QObject {
    Q_OBJECT

private slots:
    // Text() follows the edit field, whether it was filled by the preselection, by a click in the
    // list or by typing. The limit of 15 binds only what goes through the edit: the third list
    // entry has 22 characters and is still listed whole.
    void nameDialogsLimitToFifteen()
    {
        FrameNameDialog frames({"stand", "run1", "a-very-long-frame-name"});
        QCOMPARE(frames.windowTitle(), QString("Type or select name of frame to load:"));
        QCOMPARE(frames.Edit()->maxLength(), 15);
        QCOMPARE(frames.List()->count(), 3);
        QCOMPARE(frames.List()->item(2)->text(), QString("a-very-long-frame-name"));  // caller's order
        QCOMPARE(frames.Text(), std::string("stand"));                              // first preselected
        frames.List()->setCurrentRow(1);
        QCOMPARE(frames.Text(), std::string("run1"));
        // Without clearing, "run1" would take four of the fifteen places and the expected text
        // would not come out.
        frames.Edit()->clear();
        QTest::keyClicks(frames.Edit(), kTwentyCharacters);
        QCOMPARE(frames.Text(), kTwentyCharacters.left(15).toStdString());

        // Here the limit is a constructor argument and the field starts empty, so nothing has to
        // be cleared before typing.
        NameDialog pose("Enter a name for this pose (15 chars max)", kNameLimit);
        QCOMPARE(pose.Edit()->text(), QString());
        QTest::keyClicks(pose.Edit(), kTwentyCharacters);
        QCOMPARE(pose.Text(), kTwentyCharacters.left(15).toStdString());
    }

    void groupChoiceIsSortedWithFirstPreselected()
    {
        // The names go in unsorted: "Arm" is passed second and must come out in row 0, which is
        // also the row Chosen() reports before anything is clicked.
        GroupChoiceDialog dialog({"torso", "Arm", "head", "arm2"});
        QCOMPARE(dialog.windowTitle(), QString("Select a group:"));
        QStringList shown;
        for (int row = 0; row < dialog.List()->count(); ++row)
            shown << dialog.List()->item(row)->text();
        QCOMPARE(shown, QStringList({"Arm", "arm2", "head", "torso"}));
        QCOMPARE(dialog.Chosen(), std::optional<std::string>("Arm"));
        // With no groups there is no row to preselect, so the answer is an empty optional and not
        // an empty string.
        QVERIFY(!GroupChoiceDialog({}).Chosen());
    }

    // Qt Test calls this first and then runs the slot of the same name without _data once per row.
    // The column names and types must match the QFETCH lines there.
    void controlDeviceShowsAndReturnsChoices_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("shownTarget");
        QTest::addColumn<int>("shownDevice");
        QTest::newRow("object, keyboard") << 0 << 0 << 0 << 0;
        QTest::newRow("camera, joystick") << 1 << 2 << 1 << 2;
        // Values that match no button fall back to the first one, for the target (7) and for the
        // device (-1) separately.
        QTest::newRow("out of range") << 7 << -1 << 0 << 0;
    }

    void controlDeviceShowsAndReturnsChoices()
    {
        QFETCH(int, target);
        QFETCH(int, device);
        QFETCH(int, shownTarget);
        QFETCH(int, shownDevice);
        ControlDeviceDialog dialog({target, device});
        QCOMPARE(dialog.windowTitle(), QString("Control Device"));
        QVERIFY(dialog.TargetButton(shownTarget)->isChecked());
        QVERIFY(dialog.DeviceButton(shownDevice)->isChecked());
        QCOMPARE(dialog.TargetButton(1)->text(), QString("Camera"));
        QCOMPARE(dialog.DeviceButton(1)->text(), QString("Mouse"));
        // 1 - shownTarget picks the other of targets 0 and 1, so the camera row goes from 1 to 0.
        // No row starts on device 1, so both clicks change the choice.
        dialog.TargetButton(1 - shownTarget)->click();
        dialog.DeviceButton(1)->click();
        QCOMPARE(dialog.Choice().target, 1 - shownTarget);
        QCOMPARE(dialog.Choice().device, 1);
    }

    // Nodes 0 and 1 share Box(0), which leaves 15 boxes and shifts the later ones down by one:
    // Box(14) stands for node 15.
    void meshNodesTorsoDrivesTwoNodes()
    {
        MeshNodeSwitches initial;
        initial.fill(1);
        initial[0] = 0;   // Torso shows checked while either node is on
        initial[15] = 0;  // Head
        MeshNodesDialog dialog(initial);
        QCOMPARE(dialog.windowTitle(), QString("Select Active Mesh Nodes"));
        QCOMPARE(dialog.findChildren<QCheckBox*>().size(), 15);
        QCOMPARE(dialog.Box(0)->text(), QString("Torso"));
        QVERIFY(dialog.Box(0)->isChecked());
        QCOMPARE(dialog.Box(14)->text(), QString(MeshNodeLabels[15]));
        QVERIFY(!dialog.Box(14)->isChecked());
        // Switch 0 went in as 0 and comes back as 1 without a click. The answer is read from the
        // boxes, so a half-on pair leaves the dialog fully on.
        QCOMPARE(dialog.Switches()[0], 1);  // both Torso nodes follow the box
        // Each box flips from its own start: Torso goes off and clears both its nodes, Head goes
        // on.
        dialog.Box(0)->click();
        dialog.Box(14)->click();
        MeshNodeSwitches chosen = dialog.Switches();
        QCOMPARE(chosen[0], 0);
        QCOMPARE(chosen[1], 0);
        QCOMPARE(chosen[15], 1);
        // Nodes 2 to 14 were not clicked and must keep the 1 they were given.
        for (int node = 2; node < 15; ++node)
            QCOMPARE(chosen[node], 1);
    }

    void aboutShowsIconVersionAndOk()
    {
        AboutDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("About Vardelin"));
        // The labels are found by object name, so "version" and "icon" must stay the names the
        // dialog gives them. findChild returns null for an unknown name.
        QCOMPARE(dialog.findChild<QLabel*>("version")->text(), QString("Vardelin Alpha Version 0.9"));
        QVERIFY(!dialog.findChild<QLabel*>("icon")->pixmap().isNull());
        auto buttons = dialog.findChild<QDialogButtonBox*>()->buttons();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(dialog.findChild<QDialogButtonBox*>()->standardButton(buttons.first()), QDialogButtonBox::Ok);
    }

    void filtersBecomeQtFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // The input is a run of label|pattern pairs closed by an extra bar. Qt wants "label
        // (patterns)" joined with ";;", and the catch-all *.* becomes a plain *.
        QTest::newRow("pose") << "Vardelin Pose Files (*.spz)|*.spz|All Files (*.*)|*.*||"
                              << "Vardelin Pose Files (*.spz);;All Files (*)";
        // The parentheses in the label are replaced by the real pattern: "(.fm)" goes and "(*.fm)"
        // comes from the part after the bar.
        QTest::newRow("label without star") << "Heretic II Files (.fm)|*.fm||" << "Heretic II Files (*.fm)";
        // Patterns are separated by semicolons on the way in and by spaces on the way out.
        QTest::newRow("several patterns") << "Models|*.obj;*.3ds||" << "Models (*.obj *.3ds)";
        QTest::newRow("empty") << "" << "";
    }

    void filtersBecomeQtFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(ToQtFilter(filter.toStdString()), expected);
        // Qt's default suffix is written without the leading dot. This check does not depend on
        // the data row.
        QCOMPARE(ToQtSuffix(".bnz"), QString("bnz"));
    }

    // Through the window, as the frame asks.
    void windowAnswersTheFrame()
    {
        UiSession session;
        MainWindow& window = session.Window();

        // The handler is set before the call that opens the dialog, because that call returns only
        // once the dialog has been answered. The same order holds for each question below.
        WhenDialogShows([](QDialog* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>("name"), kTwentyCharacters);
            dialog->accept();
        });
        QCOMPARE(window.AskPoseName(), std::optional<std::string>(kTwentyCharacters.left(15).toStdString()));
        // Cancelling gives an empty optional, which a caller can tell apart from any name.
        WhenDialogShows([](QDialog* dialog) { dialog->reject(); });
        QVERIFY(!window.AskGroupName());

        QString caption, text;
        QMessageBox::StandardButtons buttons;
        // The caption and buttons are copied out while the box is up, since the test has no hold
        // on it after AskYesNo returns. The click on Yes is what ends the call.
        WhenDialogShows([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            caption = box->windowTitle();
            buttons = box->standardButtons();
            box->button(QMessageBox::Yes)->click();
        });
        QVERIFY(window.AskYesNo("OK to overwrite 'arm'?"));
        QCOMPARE(caption, QString("Vardelin"));
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);

        // The path has no extension on purpose, so that the ".spz" in the final comparison can
        // only come from the dialog's default suffix.
        QString pose = QDir::current().filePath("walk");
        QStringList filters;
        QString suffix;
        // The field "fileNameEdit" belongs to Qt's own file dialog widget, so this handler depends
        // on that dialog and not a native one being shown.
        WhenDialogShows([&](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            filters = files->nameFilters();
            suffix = files->defaultSuffix();
            // Typed, as a user would (selectFile leaves a focused field alone).
            files->findChild<QLineEdit*>("fileNameEdit")->setText(pose);
            QMetaObject::invokeMethod(files, "accept");  // the file dialog's own checks
        });
        FileDialogRequest request;
        request.defaultExtension = ".spz";
        request.filter = "Vardelin Pose Files (*.spz)|*.spz|All Files (*.*)|*.*||";
        std::optional<std::string> chosen = window.AskSaveFile(request);
        QCOMPARE(filters, QStringList({"Vardelin Pose Files (*.spz)", "All Files (*)"}));
        QCOMPARE(suffix, QString("spz"));
        QVERIFY(chosen);
        QCOMPARE(QString::fromStdString(*chosen), pose + ".spz");
    }
};

// Constructed during static initialisation, so no code in this file has to start the test.
static UiTestRegistration<DialogTest> registration("DialogTest");

#include "DialogTest.moc"
