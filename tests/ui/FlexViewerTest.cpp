// The FlexModel viewer on an export of the sample character: what it draws
// is what fmtoobj converts, the panel's buttons step through the frames,
// mesh nodes switch off, the mouse moves the camera, and a damaged file is
// refused with the walk's reason.

#include <QCheckBox>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <set>

#include "UiTest.h"
#include "kit/CameraOrbit.h"
#include "ui/AnimationPanel.h"
#include "ui/FlexViewerView.h"
#include "ui/FlexViewerWindow.h"
#include "ui/SceneMatrices.h"

namespace {

// Set by the build. The sample mesh and its poses are read from here, while everything the tests
// write goes to the temporary directory.
const QString kSamples = VARDELIN_SAMPLES_DIR;

// Returns true only for a program that started, ended by itself within 60 seconds and gave exit
// code 0. Otherwise its output, with stderr merged in, goes to the test log.
bool Run(const QString& program, const QStringList& arguments, const QString& directory)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The order matters: the exit status means something only after the process has finished, and
    // the exit code only after a normal exit.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAll().constData());
        return false;
    }
    return true;
}

// The "v" lines of the .obj fmtoobj writes for a frame of the file.
QStringList FmToObjVertices(const QString& directory, const QString& file, const QString& frame)
{
    // The list stays empty when the tool fails or its output cannot be opened. The caller's
    // comparison with the vertex count then reports it.
    QStringList lines;
    if (!Run(FMTOOBJ_PATH, {"/f", frame, file}, directory))
        return lines;
    // fmtoobj names its output after the frame with "FFFF" added, and writes it in the working
    // directory that Run sets.
    QFile obj(directory + "/" + frame + "FFFF.obj");
    if (!obj.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&obj);
    while (!in.atEnd()) {
        QString line = in.readLine();
        // The space after the v keeps out "vn" and "vt" lines, so the position in the list is the
        // vertex number counted from zero.
        if (line.startsWith("v "))
            lines << line;
    }
    return lines;
}

// Positions are compared as text, so spacing and rounding must match fmtoobj's exactly. An x of
// 1.5 becomes "  1.5000", padded to eight places, and differences beyond the fourth decimal vanish
// unless they change the rounding.
QString VertexLine(const Vector3& p)
{
    return QString::asprintf("v  %8.4f %8.4f %8.4f", p.x, p.y, p.z);
}

// The translation of the camera's local-to-world transform is its position in the world, so this
// is the length from there to the point it looks around.
double CameraDistance(const FlexModelScene& scene)
{
    return Length(scene.Scene().Camera().LocalToWorld().translation - scene.ViewCentre());
}

void Drag(QWidget* view, QPoint from, QPoint to, Qt::MouseButton button)
{
    QTest::mousePress(view, button, Qt::NoModifier, from);
    // A move event has no button that caused it, hence NoButton, but it lists the held one among
    // its pressed buttons. That is how a handler tells a drag from a plain move.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, button,
                     Qt::NoModifier);
    // sendEvent delivers at once, so the view has handled the move before the release arrives.
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, button, Qt::NoModifier, to);
}

// Allows for slightly uneven blacks: 15 in every channel still counts as black, 16 in one channel
// does not.
bool IsBlack(QRgb pixel)
{
    return qRed(pixel) < 16 && qGreen(pixel) < 16 && qBlue(pixel) < 16;
}

}  // namespace

class FlexViewerTest : public QObject {
    Q_OBJECT

private:
    // Removed with all its contents when the test object goes, so the export in fm lasts for all
    // the test functions.
    QTemporaryDir dir;
    QString fm;

    // A viewer on the export, shown and drawn once.
    FlexViewerWindow* Open()
    {
        // The caller must see to the window's end. Closing it deletes it, so a test either closes
        // it and watches through a QPointer, or holds it in a unique_ptr and never closes it.
        // Doing both would delete it twice.
        QString reason;
        FlexViewerWindow* viewer = OpenFlexViewer(fm, nullptr, &reason);
        if (!viewer) {
            qWarning("viewer refused the export: %s", qPrintable(reason));
            return nullptr;
        }
        if (!QTest::qWaitForWindowExposed(viewer))
            qWarning("viewer window never showed");
        // Lets the event loop run so that pending paint events are handled before a test looks at
        // the view.
        QTest::qWait(50);
        return viewer;
    }

    void Click(FlexViewerWindow* viewer, const char* button)
    {
        // The tool buttons are found by object name. A missing one records a failure with that
        // name, but the macro returns only from this helper and not from the calling test.
        auto* widget = viewer->Panel()->findChild<QToolButton*>(button);
        QVERIFY2(widget, button);
        QTest::mouseClick(widget, Qt::LeftButton);
    }

private slots:
    // Runs once before the other tests, and Qt Test skips them if it fails. They all read the file
    // it exports, and the viewer and fmtoobj are compared on that same file.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        fm = dir.filePath("humanoid.fm");
        QVERIFY(Run(VARDELIN_BATCH_PATH,
                    {"--startup-dir", dir.path(), "--open", kSamples + "/humanoid.obj", "--select-all",
                     "--guess-bindings", "--make-poseable", "--export", fm, "--poses", kSamples + "/mocap.spz"},
                    dir.path()));
    }

    // Period and comma step and Space plays, as in the main window.
    void keysStepAndPlay()
    {
        // A QPointer and not a unique_ptr, because close() at the end already deletes the window.
        QPointer<FlexViewerWindow> viewer = Open();
        QVERIFY(viewer);
        viewer->activateWindow();
        // Qt acts on shortcuts only in the active window, so the keys wait until the activation
        // has taken effect.
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        QTest::keyClick(viewer->View(), Qt::Key_Period);
        QTest::keyClick(viewer->View(), Qt::Key_Period);
        QCOMPARE(viewer->CurrentFrame(), 2);
        QTest::keyClick(viewer->View(), Qt::Key_Comma);
        QCOMPARE(viewer->CurrentFrame(), 1);
        QTest::keyClick(viewer->View(), Qt::Key_Space);
        QVERIFY(viewer->Panel()->IsPlaying());
        viewer->close();
    }

    // The first, a middle and the last frame, reached with the panel's
    // buttons: every vertex of every node's shape lies where fmtoobj puts
    // the model vertex it shows, and the nodes hold every triangle.
    void drawnFramesAreWhatFmToObjConverts()
    {
        // The window is not closed here, so the pointer owns it and also deletes it when a failed
        // check returns early.
        std::unique_ptr<FlexViewerWindow> viewer(Open());
        QVERIFY(viewer);
        QVERIFY2(viewer->View()->RenderError().isEmpty(), qPrintable(viewer->View()->RenderError()));
        const int frames = viewer->Model().header.frameCount;
        QCOMPARE(frames, 48);
        QCOMPARE(viewer->CurrentFrame(), 0);

        // With 48 frames this visits 0, 24 and 47.
        for (int expected : {0, frames / 2, frames - 1}) {
            if (expected == 0) {
                Click(viewer.get(), "animationFirst");
            } else if (expected == frames - 1) {
                Click(viewer.get(), "animationLast");
            } else {
                // Going to the first frame makes the count independent of where the last round
                // ended: 24 steps from frame 0 end on frame 24.
                Click(viewer.get(), "animationFirst");
                for (int k = 0; k < expected; ++k)
                    Click(viewer.get(), "animationForward");
            }
            QCOMPARE(viewer->CurrentFrame(), expected);
            const QString name = QString::fromStdString(viewer->Model().frames[expected].name);
            const QStringList obj = FmToObjVertices(dir.path(), fm, name);
            QCOMPARE(obj.size(), viewer->Model().header.vertexCount);

            int triangles = 0;
            // A set, because nodes may share a model vertex and it should count once.
            std::set<int> shown;
            for (int n = 0; n < viewer->Scene().NodeCount(); ++n) {
                const C3dShape& shape = viewer->NodeShape(n);
                // Maps a shape's own vertex numbers to the model's. If source[3] is 120, vertex 3
                // of this shape must print exactly like entry 120 of the converted file.
                const std::vector<int>& source = viewer->Scene().NodeShapeVertices(n);
                QCOMPARE(shape.VertexCount(), int(source.size()));
                for (int j = 0; j < shape.VertexCount(); ++j) {
                    QCOMPARE(VertexLine(shape.Vertices()[j]), obj[source[j]]);
                    shown.insert(source[j]);
                }
                triangles += shape.FaceCount();
            }
            // Equal totals rule out a node that drops triangles or draws extra ones without
            // another making up for it.
            QCOMPARE(triangles, viewer->Model().header.triangleCount);
            // Keeps the test from passing on a scene that shows hardly any vertices, where the
            // loop above would compare next to nothing.
            QVERIFY(shown.size() > 600);
        }
    }

    // Unticking a node takes its shape out of the scene and off the screen;
    // ticking it brings it back.
    void switchingANodeOffHidesIt()
    {
        std::unique_ptr<FlexViewerWindow> viewer(Open());
        QVERIFY(viewer);
        FlexModelScene& scene = viewer->Scene();
        // The overlays are drawn over the same area and could colour the tested pixel even after
        // the head is gone.
        for (FlexModelScene::Overlay overlay :
             {FlexModelScene::Overlay::Clusters, FlexModelScene::Overlay::References, FlexModelScene::Overlay::Normals})
            viewer->OverlayBox(overlay)->setChecked(false);
        const int head = 15;
        // A head without triangles would draw nothing, and switching it off would prove nothing.
        QVERIFY(scene.NodeTriangleCount(head) > 0);

        // Where the head shows: the middle of its shape's vertices.
        const C3dShape& shape = viewer->NodeShape(head);
        Vec3d middle;
        for (const Vector3& v : shape.Vertices())
            middle += Vec3d(v) * (1.0 / shape.VertexCount());
        FlexViewerView* view = viewer->View();
        double x = 0, y = 0;
        // The middle is in the shape's own coordinates, so it is transformed to the world before
        // the camera projects it.
        QVERIFY(ProjectToPixel(scene.Scene().Camera(), view->width(), view->height(), shape.Transform(middle), x, y));
        // The projection works in widget units but the grabbed image in device pixels. At a ratio
        // of 1.5, x = 200 is column 300.
        const qreal ratio = view->devicePixelRatioF();
        // Grabs a new picture on each call, so every check sees the current state.
        auto headPixel = [&] { return view->grabFramebuffer().pixel(int(x * ratio), int(y * ratio)); };
        QVERIFY(!IsBlack(headPixel()));

        QCheckBox* box = viewer->NodeBox(head);
        QVERIFY(box->isChecked());
        // Clicks near the left edge, on the tick mark. A check box wider than its label ignores
        // clicks in the empty part, where its middle may lie.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
        QVERIFY(!box->isChecked());
        QVERIFY(!scene.NodeShown(head));
        // The shape object outlives its removal from the scene, so the reference taken earlier
        // still serves here.
        QVERIFY(!shape.IsWithin(&scene.Scene()));
        QVERIFY(IsBlack(headPixel()));
        QVERIFY(scene.NodeShown(0));

        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
        QVERIFY(scene.NodeShown(head));
        QVERIFY(!IsBlack(headPixel()));

        // "None" leaves nothing to see.
        QTest::mouseClick(viewer->findChild<QPushButton*>("flexViewerNoNodes"), Qt::LeftButton);
        const QImage empty = view->grabFramebuffer();
        // Every seventh pixel each way, which samples the whole picture with about a forty-ninth
        // of the reads.
        for (int py = 0; py < empty.height(); py += 7)
            for (int px = 0; px < empty.width(); px += 7)
                QVERIFY2(IsBlack(empty.pixel(px, py)), qPrintable(QString("pixel %1, %2").arg(px).arg(py)));
    }

    // A drag turns the camera around the model at the same distance, the
    // wheel brings it closer and Home frames every frame again.
    void mouseAndHomeMoveTheCamera()
    {
        std::unique_ptr<FlexViewerWindow> viewer(Open());
        QVERIFY(viewer);
        FlexModelScene& scene = viewer->Scene();
        FlexViewerView* view = viewer->View();
        // The distance on opening is the yardstick for every check below, so the tolerances scale
        // with the model.
        const double framed = CameraDistance(scene);
        const Vec3d before = scene.Scene().Camera().LocalToWorld().translation;

        const QPoint from = view->rect().center();
        Drag(view, from, from + QPoint(50, 20), Qt::LeftButton);
        const Vec3d turned = scene.Scene().Camera().LocalToWorld().translation;
        // Together these two tell turning from panning or zooming: at a distance of 100 the camera
        // must move more than 10 but stay within 0.1 of that distance.
        QVERIFY(Length(turned - before) > 0.1 * framed);
        QVERIFY(std::abs(CameraDistance(scene) - framed) < 1e-3 * framed);

        // Wheel angles are in eighths of a degree and one notch is 120, so 240 is two notches and
        // the zoom factor applies twice.
        QWheelEvent wheel(QPointF(from), view->mapToGlobal(QPointF(from)), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QVERIFY(std::abs(CameraDistance(scene) - framed * kZoomPerWheelStep *
                                                     kZoomPerWheelStep) < 1e-3 * framed);

        view->setFocus();
        QTest::keyClick(view, Qt::Key_Home);
        QVERIFY(std::abs(CameraDistance(scene) - framed) < 1e-3 * framed);
        // Every corner of every frame's box is in view.
        Vec3d low, high;
        QVERIFY(scene.SceneBounds(low, high));
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of the corner number choose low or high per axis: corner 5 is binary
            // 101, so x and z are high and y is low.
            Vec3d p{corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z};
            double x = 0, y = 0;
            QVERIFY(ProjectToPixel(scene.Scene().Camera(), view->width(), view->height(), p, x, y));
            QVERIFY(x >= 0 && x <= view->width() && y >= 0 && y <= view->height());
        }
    }

    // A damaged or missing file opens no window and says why; the reason of
    // a damaged one is the strict walk's.
    void damagedFileGivesTheReason()
    {
        QFile whole(fm);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile cut(dir.filePath("cut.fm"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(1000));  // ends inside the "st coord" chunk
        // Closing writes out the buffered bytes, so the viewer reads the full 1000.
        cut.close();

        // An equal count afterwards shows that the refused files left no window behind, not even a
        // hidden one.
        const int windows = QApplication::topLevelWidgets().size();
        QString reason;
        QVERIFY(!OpenFlexViewer(cut.fileName(), nullptr, &reason));
        QCOMPARE(reason, QString("Invalid (too big) chunk size in model"));
        // Cleared so that the message from the cut file cannot satisfy the check on the missing
        // one.
        reason.clear();
        QVERIFY(!OpenFlexViewer(dir.filePath("missing.fm"), nullptr, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    }

    // Closing the window deletes it.
    void closingDeletesTheWindow()
    {
        QPointer<FlexViewerWindow> first = Open();
        QPointer<FlexViewerWindow> second = Open();
        QVERIFY(first && second && first != second);
        first->close();
        // Waits with the event loop running, because a window that deletes itself on closing may
        // go only after close() has returned.
        QTRY_VERIFY(first.isNull());
        // The two viewers are independent: closing one leaves the other alone.
        QVERIFY(!second.isNull());
        second->close();
        QTRY_VERIFY(second.isNull());
    }
};

static UiTestRegistration<FlexViewerTest> registration("FlexViewerTest");
#include "FlexViewerTest.moc"
