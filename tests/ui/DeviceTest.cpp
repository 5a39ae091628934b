// The keyboard, mouse and joystick devices and how the view feeds them.

#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cmath>

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MeshFixtures.h"
#include "UiTest.h"
#include "app/CommandIds.h"
#include "ui/Dialogs.h"
#include "ui/InputDevices.h"

namespace {

// Flattens a state into one array: components 0 to 2 are the translation, 3 to 5 the rotation
// about the same axes. The tests below use these indices.
std::array<double, 6> Motion(const C3dInputState& s)
{
    return {s.translation[0], s.translation[1], s.translation[2], s.rotation[0], s.rotation[1], s.rotation[2]};
}

// Compares all six components, so motion leaking into a wrong axis fails too. An expected value of
// {} means six zeros. A failed QVERIFY2 returns from this helper only; the calling test runs on,
// though it is marked as failed.
void ExpectMotion(const C3dInputState& state, const std::array<double, 6>& expected)
{
    auto got = Motion(state);
    for (int k = 0; k < 6; ++k)
        QVERIFY2(std::abs(got[k] - expected[k]) < 1e-9,
                 qPrintable(QString("component %1: %2, expected %3").arg(k).arg(got[k]).arg(expected[k])));
}

// Chooses a device in the Control Device dialog, as a user would.
void ChooseDevice(UiSession& session, int device)
{
    // The handler is set up before the command runs, because the command is what brings up the
    // dialog. The cast is unchecked, so the next dialog to show must be the Control Device one.
    WhenDialogShows([device](QDialog* dialog) {
        static_cast<ControlDeviceDialog*>(dialog)->DeviceButton(device)->click();
        dialog->accept();
    });
    session.Window().RunCommand(ID_EDIT_CONTROL_DEVICE);
}

// Writes one whole js_event, the unit in which the Linux joystick interface delivers input. The
// time field stays zero.
void WriteEvent(int fd, unsigned char type, unsigned char number, short value)
{
    js_event event{};
    event.type = type;
    event.number = number;
    event.value = value;
    QCOMPARE(::write(fd, &event, sizeof event), ssize_t(sizeof event));
}

}  // namespace

// The first three tests drive the device classes directly with made-up input and a fixed time
// step. The others run a whole UiSession and check what reaches the status line, the joints and
// the drawn view.
class DeviceTest : public QObject {
    Q_OBJECT

private slots:
    // Each row names a key with its modifiers, the one component it should move, and the
    // direction. Shift turns instead of moving: Right then acts on component 4, with a negative
    // sign. For Ctrl the sign column also carries the fine factor.
    void keyboardKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("component");
        QTest::addColumn<double>("sign");
        QTest::newRow("Right") << int(Qt::Key_Right) << false << false << 0 << 1.0;
        QTest::newRow("Left") << int(Qt::Key_Left) << false << false << 0 << -1.0;
        QTest::newRow("Up") << int(Qt::Key_Up) << false << false << 1 << 1.0;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << false << false << 2 << -1.0;
        QTest::newRow("Shift+Right") << int(Qt::Key_Right) << true << false << 4 << -1.0;
        QTest::newRow("Shift+Up") << int(Qt::Key_Up) << true << false << 3 << 1.0;
        QTest::newRow("Shift+Page Up") << int(Qt::Key_PageUp) << true << false << 5 << 1.0;
        QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << false << true << 0 << KeyboardDevice::kFineFactor;
    }

    void keyboardKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(bool, control);
        QFETCH(int, component);
        QFETCH(double, sign);
        KeyboardDevice keyboard;
        QVERIFY(keyboard.HandleKey(key, true));
        // Modifiers are set after the key went down, so they must count at the time of the step
        // and not at the time of the press.
        keyboard.SetModifiers(shift, control);
        std::array<double, 6> expected{};
        // Half a second at the full rate: plain Left expects -0.5 * kMoveRate in component 0,
        // Shift+Up 0.5 * kTurnRate in component 3. The rest stay zero.
        expected[component] = sign * 0.5 * (component < 3 ? KeyboardDevice::kMoveRate : KeyboardDevice::kTurnRate);
        ExpectMotion(keyboard.Step(0.5), expected);
        keyboard.HandleKey(key, false);
        ExpectMotion(keyboard.Step(0.5), {});
        // A key the device has no use for is refused, which the caller can tell from the false.
        QVERIFY(!keyboard.HandleKey(Qt::Key_A, true));
        QCOMPARE(keyboard.Name(), std::string("Keyboard"));
    }

    void mouseDragAndWheel()
    {
        MouseDevice mouse;
        // Pixels are scaled by the last argument, and screen y points down: 10 * 0.5 = 5 to the
        // right and 4 * 0.5 = 2 up. Wheel notches become depth.
        mouse.Drag(10, -4, false, 0.5);
        mouse.Wheel(2, false);
        ExpectMotion(mouse.Poll(), {5, 2, 2 * MouseDevice::kDepthPerNotch, 0, 0, 0});
        ExpectMotion(mouse.Poll(), {});  // delivered once
        // When turning, the scale of 0.5 plays no part: 12 pixels up turn component 3 by 12 *
        // kTurnPerPixel, and 6 pixels right turn component 4 by -6 * kTurnPerPixel.
        mouse.Drag(6, -12, true, 0.5);
        mouse.Wheel(-1, true);
        ExpectMotion(mouse.Poll(), {0, 0, 0, 12 * MouseDevice::kTurnPerPixel, -6 * MouseDevice::kTurnPerPixel,
                                    -MouseDevice::kTurnPerNotch});

        // A held button keeps a drag going through pauses.
        mouse.HoldButton(true);
        // A held button alone makes the state count as not still, although all six components are
        // zero.
        C3dInputState held = mouse.Poll();
        ExpectMotion(held, {});
        QCOMPARE(held.buttons, 1u);
        QVERIFY(!held.IsStill());
        mouse.HoldButton(false);
        QVERIFY(mouse.Poll().IsStill());
    }

    // The joystick interface's events from a pipe standing in for the device.
    void joystickReadsEvents()
    {
        QTemporaryDir dir;
        std::string path = dir.filePath("js0").toStdString();
        // Nothing exists at the path yet, so the device must report itself absent.
        QVERIFY(!JoystickDevice(path).IsAvailable());
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        JoystickDevice joystick(path);
        // No dead zone at first, so that full deflection maps to exactly the full speed.
        joystick.deadZone = 0.0;
        QVERIFY(joystick.IsAvailable());
        // A non-blocking open for writing fails while nobody has the pipe open for reading, so the
        // joystick has to be created before this line.
        int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        QVERIFY(fd >= 0);

        WriteEvent(fd, JS_EVENT_AXIS | JS_EVENT_INIT, 0, 0);
        WriteEvent(fd, JS_EVENT_AXIS, 0, 32767);    // full right
        WriteEvent(fd, JS_EVENT_AXIS, 1, -32767);   // full forward
        // Both axes are fully deflected for half a second, hence 0.5 * speed each. Pushing forward
        // is negative on the axis but positive in the view.
        ExpectMotion(joystick.Step(0.5), {0.5 * joystick.speed, 0.5 * joystick.speed, 0, 0, 0, 0});
        WriteEvent(fd, JS_EVENT_BUTTON, 1, 1);      // forward is depth now
        ExpectMotion(joystick.Step(0.5), {0.5 * joystick.speed, 0, 0.5 * joystick.speed, 0, 0, 0});
        WriteEvent(fd, JS_EVENT_BUTTON, 1, 0);
        WriteEvent(fd, JS_EVENT_BUTTON, 0, 1);      // turning
        // Axis 0 is still at full right from the earlier event, since an axis keeps its last
        // value. With button 0 down it turns component 4 the same way as Shift+Right does on the
        // keyboard.
        WriteEvent(fd, JS_EVENT_AXIS, 1, 0);
        C3dInputState turn = joystick.Step(0.5);
        QVERIFY(turn.translation[0] == 0 && turn.rotation[1] < 0);
        QCOMPARE(turn.buttons, 1u);

        joystick.deadZone = 0.2;
        WriteEvent(fd, JS_EVENT_BUTTON, 0, 0);
        // 6000 / 32767 is about 0.18, just under the dead zone of 0.2. Axis 1 was already put back
        // to zero, so nothing at all may move.
        WriteEvent(fd, JS_EVENT_AXIS, 0, 6000);     // inside the dead zone
        ExpectMotion(joystick.Step(0.5), {});
        ::close(fd);
    }

    // Without a joystick the controller keeps the keyboard, and says so.
    void absentJoystickFallsBackToKeyboard()
    {
        // The variable is set only while the session is built, so that later sessions in the same
        // process do not see it.
        qputenv("VARDELIN_JOYSTICK", "/nonexistent/js0");
        UiSession session;
        qunsetenv("VARDELIN_JOYSTICK");
        // The dialog's buttons are numbered 0 for the keyboard, 1 for the mouse and 2 for the
        // joystick.
        ChooseDevice(session, 2);
        QCOMPARE(session.Status(), QString("Control is now via: Keyboard"));
        QCOMPARE(session.Frame().controlDevice, 0);

        SeenMessage seen;
        CatchNextMessage(seen);
        session.Window().RunCommand(ID_EDIT_INPUT_DEVICE_SETUP);
        QCOMPARE(seen.text, QString("The device is not configurable"));
        QCOMPARE(seen.caption, QString("Vardelin"));

        ChooseDevice(session, 1);
        QCOMPARE(session.Status(), QString("Control is now via: Mouse"));
        CatchNextMessage(seen);
        session.Window().RunCommand(ID_EDIT_INPUT_DEVICE_SETUP);
        // The same record is used for both catches and counts on: one message for the keyboard,
        // one for the mouse.
        QCOMPARE(seen.count, 2);
        QCOMPARE(seen.text, QString("The device is not configurable"));
    }

    // Held arrow keys and a right-button drag move the selected joint across
    // the screen in the front view (screen right is +y there).
    void viewFeedsTheCurrentDevice()
    {
        UiSession session;
        CMainFrame& frame = session.Frame();
        frame.model.SetRigidBones(0);
        const int joint = 14;
        C3dShape* shape = frame.model.joints[joint].Shape();
        frame.Select(shape);
        Vec3d start = shape->LocalToWorld().translation;

        session.View().setFocus();
        QTest::keyPress(&session.View(), Qt::Key_Right);
        session.RunIdle(300);
        QTest::keyRelease(&session.View(), Qt::Key_Right);
        // Lets the release take effect before the position is read; the later comparison with
        // `moved` is exact.
        session.RunIdle(50);
        Vec3d moved = shape->LocalToWorld().translation;
        QVERIFY2(moved.y - start.y > 1.0, qPrintable(QString::number(moved.y - start.y)));
        QVERIFY(std::abs(moved.z - start.z) < 1e-3);
        session.RunIdle(100);  // nothing moves once the key is up
        QCOMPARE(shape->LocalToWorld().translation.y, moved.y);

        ChooseDevice(session, 1);
        frame.Select(shape);
        // Starts at the pixel where the key press left the joint, so that joint and pointer can be
        // compared directly at the end.
        QPoint from = session.PixelOf(moved);
        QPoint to = from + QPoint(0, -40);  // 40 pixels up
        StageView* view = &session.View();
        // The mouse events are built by hand to state both the button that changed and the buttons
        // that are down: the press has both, a move only the second, the release only the first.
        QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        // Four moves of 10 pixels each, with idle time after each one so that the device is polled
        // during the drag and not just at its end.
        for (int step = 1; step <= 4; ++step) {
            QPoint at = from + (to - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::RightButton,
                             Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            session.RunIdle(20);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        session.RunIdle(20);
        // The joint followed the pointer.
        QPoint now = session.PixelOf(shape->LocalToWorld().translation);
        // Allows two pixels in all, across and down together, for rounding between the scene and
        // whole pixels.
        QVERIFY2((now - to).manhattanLength() <= 2,
                 qPrintable(QString("joint at %1,%2, pointer at %3,%4").arg(now.x()).arg(now.y()).arg(to.x()).arg(to.y())));
    }

    // A joint moved with the arrow keys and taken back with Ctrl+Z: the view
    // is drawn pixel for pixel as before the move, and Redo names the move.
    void undoAfterAKeyboardMoveDrawsTheViewAsBefore()
    {
        UiSession session;
        CMainFrame& frame = session.Frame();
        // The joint is selected before the first picture is taken, so that the selection looks the
        // same in both.
        frame.Select(frame.model.joints[14].Shape());
        session.Settle();
        const QImage before = session.View().grabFramebuffer();

        session.View().setFocus();
        QTest::keyPress(&session.View(), Qt::Key_Right);
        session.RunIdle(300);
        QTest::keyRelease(&session.View(), Qt::Key_Right);
        session.RunIdle(50);
        session.Settle();
        // Makes sure that the move changed the picture; without this the comparison after the undo
        // could pass with nothing moved.
        QVERIFY(session.View().grabFramebuffer() != before);
        session.Window().RefreshCommandStates();
        QCOMPARE(session.Window().Action(ID_EDIT_UNDO)->text(), QString("&Undo Move Joint\tCtrl+Z"));

        // Ctrl+Z reaches the menu's shortcut in the active window.
        session.Window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&session.Window()));
        QTest::keyClick(&session.View(), Qt::Key_Z, Qt::ControlModifier);
        session.Settle();
        QCOMPARE(session.View().grabFramebuffer(), before);
        session.Window().RefreshCommandStates();
        QCOMPARE(session.Window().Action(ID_EDIT_REDO)->text(), QString("&Redo Move Joint\tCtrl+Y"));
        // One undo empties the list: the whole time the key was held counts as a single step, and
        // selecting the joint added none.
        QVERIFY(!session.Window().Action(ID_EDIT_UNDO)->isEnabled());
    }

    // Without Live Update a right-button drag of a joint leaves the generated
    // model where it is, pauses with the button down included, until the
    // button comes up.
    void generatedModelFollowsWhenTheMouseDragEnds()
    {
        UiSession session;
        CMainFrame& frame = session.Frame();
        QCOMPARE(frame.liveUpdate, 0);
        frame.model.SetRigidBones(0);
        // A box round the left calf, bound to it and made poseable.
        meshfixtures::BoxOptions box;
        auto jointAt = [&](int j) { return Vec3d(frame.model.joints[j].Shape()->GetPosition(frame.scene.get())); };
        // Halfway between joints 2 and 3, the two ends of the calf.
        box.centre = ((jointAt(2) + jointAt(3)) * 0.5).ToFloat();
        box.halfSize = 2;
        std::unique_ptr<ModelMesh> mesh = meshfixtures::MakeBox(box);
        frame.model.importedModel.mesh.Assign(*mesh);
        frame.model.importedModel.mesh.usedVertices.SetRange(0, mesh->vertexCount);
        auto shape = std::make_unique<C3dImportShape>();
        shape->SetFromMesh(*mesh, "calf box");
        frame.AttachModelShape(std::move(shape));
        // All of the box's triangles go to this one bone, and the binding is in place before
        // MakePoseable builds the generated model from it.
        frame.model.bones[2].boundTriangles.SetRange(0, mesh->triangleCount);
        QVERIFY(frame.MakePoseable());
        // The lambda returns the vertices by value, so `before` is a copy that later posing cannot
        // change.
        auto generated = [&] { return frame.model.generatedModel.Shape()->Vertices(); };
        const std::vector<Vector3> before = generated();

        ChooseDevice(session, 1);
        C3dShape* ankle = frame.model.joints[3].Shape();
        frame.Select(ankle);
        StageView* view = &session.View();
        const Vec3d start = ankle->LocalToWorld().translation;
        QPoint from = session.PixelOf(start);
        QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QPoint at = from;
        // Moves the pointer 40 pixels to the right in four steps, idling after each.
        for (int step = 1; step <= 4; ++step) {
            at += QPoint(10, 0);
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::RightButton,
                             Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            session.RunIdle(20);
        }
        session.RunIdle(100);  // held still
        // The ankle itself must have moved by now, or an unchanged generated model would prove
        // nothing.
        QVERIFY(Length(ankle->LocalToWorld().translation - start) > 1.0);
        QVERIFY(generated() == before);

        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        // The update is checked after some idle time following the release, not directly after the
        // event.
        session.RunIdle(20);
        QVERIFY(generated() != before);
    }
};

// A static object is constructed before main runs, so the test is registered under its name
// without main having to mention it.
static UiTestRegistration<DeviceTest> registration("DeviceTest");

#include "DeviceTest.moc"
