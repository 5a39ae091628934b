// The Animation panel plays a pose file on the rigged sample through the
// frame's posing and gives the pose back; files dropped on the window open;
// the camera turns, zooms and frames everything.

#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <vector>

#include "UiTest.h"
#include "app/CommandIds.h"
#include "app/PosePlayback.h"
#include "flexmodel/PoseFileReader.h"
#include "ui/AnimationPanel.h"

namespace {

const QString kSamples = VARDELIN_SAMPLES_DIR;

// Says no to every question that shows while it lives (the sample's import
// offers groups; the test makes its own selection).
class DeclineEveryQuestion {
public:
    DeclineEveryQuestion()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// Opens the sample character, fits the skeleton, binds every triangle and
// makes it poseable.
void RigSample(UiSession& session)
{
    DeclineEveryQuestion decline;
    CMainFrame& frame = session.Frame();
    QVERIFY(frame.OpenModel((kSamples + "/humanoid.obj").toStdString()));
    QVERIFY(frame.FitSkeletonToModel({false, CMainFrame::Handedness::FromFile}));
    TriangleSet all;
    all.SetRange(0, frame.model.importedModel.mesh.SafeTriangleCount());
    frame.SetTempGroup(all);
    frame.OnGuessBindings();
    QVERIFY(frame.BindRemainingTriangles());
    QVERIFY(frame.MakePoseable());
    QVERIFY(frame.model.generatedModel.Shape());
}

std::vector<Vector3> JointPositions(CMainFrame& frame)
{
    std::vector<Vector3> where;
    for (const Joint& joint : frame.model.joints)
        where.push_back(joint.Shape() ? joint.Shape()->GetPosition(frame.scene.get()) : Vector3());
    return where;
}

std::vector<Vector3> GeneratedVertices(CMainFrame& frame)
{
    const ModelMesh& mesh = frame.model.generatedModel.mesh;
    return {mesh.vertices, mesh.vertices + mesh.SafeVertexCount()};
}

// The generated model as the export poses it for pose k of a file.
std::vector<Vector3> PosedBy(CMainFrame& frame, const QString& poses, int k)
{
    PoseFileReader reader;
    PoseRecord pose;
    if (!reader.Open(poses.toStdString()) || !reader.Read(k, pose))
        return {};
    const SkeletonModel::ShownSkeleton shown = frame.model.SaveShownSkeleton();
    frame.model.UseBuiltLengths();
    BoneLengths own;
    frame.model.GetBoneLengths(own.data());
    frame.model.PlayPose(pose, own);
    std::vector<Vector3> posed = GeneratedVertices(frame);
    frame.model.RestoreShownSkeleton(shown);
    return posed;
}

bool SameVertices(const std::vector<Vector3>& a, const std::vector<Vector3>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t v = 0; v < a.size(); ++v)
        if (a[v].x != b[v].x || a[v].y != b[v].y || a[v].z != b[v].z)
            return false;
    return true;
}

void Drop(QWidget* target, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

double CameraDistance(CMainFrame& frame, const Vec3d& centre)
{
    return Length(Vec3d(frame.scene->Camera().GetPosition(frame.scene.get())) - centre);
}

}  // namespace

class AnimationTest : public QObject {
    Q_OBJECT

private slots:
    // Play shows the poses in file order, each exactly as the frame's posing
    // makes it; the keys step; Stop gives back the pose, lengths and view.
    void playsInOrderAndStopsWhereItStarted()
    {
        UiSession session;
        RigSample(session);
        if (QTest::currentTestFailed())
            return;
        MainWindow& window = session.Window();
        CMainFrame& frame = session.Frame();
        const QString poses = kSamples + "/mocap.spz";
        QVERIFY(window.OpenPlaybackFile(poses.toStdString()));
        AnimationPanel* panel = window.Animation();
        QCOMPARE(panel->FrameCount(), int(window.Playback().Names().size()));
        QCOMPARE(panel->FramesPerSecond(), 10.0);

        window.RunCommand(ID_VIEW_ANIMATION);
        session.Settle();
        QVERIFY(window.AnimationDock()->isVisible());
        QVERIFY(window.Action(ID_VIEW_ANIMATION)->isChecked());

        const std::vector<Vector3> joints = JointPositions(frame);
        const std::vector<Vector3> shape = GeneratedVertices(frame);
        const int showGenerated = frame.model.showGenerated;
        double lengths[kBoneCount];
        frame.model.GetBoneLengths(lengths);

        std::vector<int> shown;
        connect(panel, &AnimationPanel::frameChosen, this, [&](int k) { shown.push_back(k); });
        panel->SetLoops(false);
        panel->findChild<QDoubleSpinBox*>("animationSpeed")->setValue(100.0);
        QTest::mouseClick(panel->findChild<QToolButton*>("animationPlay"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->IsPlaying(), 20000);
        QCOMPARE(int(shown.size()), panel->FrameCount());
        for (int k = 0; k < int(shown.size()); ++k)
            QCOMPARE(shown[k], k);
        QCOMPARE(panel->CurrentFrame(), panel->FrameCount() - 1);
        QVERIFY(frame.model.showGenerated);

        // Comma steps back, period forward, from the stage view's focus.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        session.View().setFocus();
        QTest::keyClick(&session.View(), Qt::Key_Comma);
        QTest::keyClick(&session.View(), Qt::Key_Comma);
        QCOMPARE(panel->CurrentFrame(), panel->FrameCount() - 3);
        QTest::keyClick(&session.View(), Qt::Key_Period);
        const int k = panel->FrameCount() - 2;
        QCOMPARE(panel->CurrentFrame(), k);
        const std::vector<Vector3> onShow = GeneratedVertices(frame);
        QVERIFY(!SameVertices(onShow, shape));

        QTest::mouseClick(panel->findChild<QToolButton*>("animationStop"), Qt::LeftButton);
        QCOMPARE(panel->CurrentFrame(), -1);
        QVERIFY(SameVertices(JointPositions(frame), joints));
        QVERIFY(SameVertices(GeneratedVertices(frame), shape));
        QCOMPARE(frame.model.showGenerated, showGenerated);
        double after[kBoneCount];
        frame.model.GetBoneLengths(after);
        for (int b = 0; b < kBoneCount; ++b)
            QCOMPARE(after[b], lengths[b]);
        QVERIFY(SameVertices(onShow, PosedBy(frame, poses, k)));

        // Space plays; hiding the panel stops and gives the pose back.
        QTest::keyClick(&session.View(), Qt::Key_Space);
        QVERIFY(panel->IsPlaying());
        window.RunCommand(ID_VIEW_ANIMATION);
        QVERIFY(!panel->IsRunning());
        QVERIFY(SameVertices(JointPositions(frame), joints));
    }

    // A command that changes the work stops the animation first, so that it
    // works on the pose that was on show before playing.
    void aCommandStopsTheAnimationFirst()
    {
        UiSession session;
        MainWindow& window = session.Window();
        CMainFrame& frame = session.Frame();
        QVERIFY(window.OpenPlaybackFile((kSamples + "/mocap.spz").toStdString()));
        const std::vector<Vector3> joints = JointPositions(frame);
        window.Animation()->ShowFrame(5);
        QVERIFY(!SameVertices(JointPositions(frame), joints));
        window.RunCommand(ID_VIEW_FRAME_ALL);
        QVERIFY(window.Animation()->IsRunning());
        window.RunCommand(ID_SKELETON_HIPS_TO_ORIGIN);
        QVERIFY(!window.Animation()->IsRunning());
    }

    // An unreadable pose file says why and leaves the file that plays.
    void anUnreadablePoseFileKeepsThePlayingOne()
    {
        UiSession session;
        MainWindow& window = session.Window();
        QVERIFY(window.OpenPlaybackFile((kSamples + "/mocap.spz").toStdString()));
        const int count = window.Animation()->FrameCount();
        QVERIFY(!window.OpenPlaybackFile((kSamples + "/humanoid.obj").toStdString()));
        QVERIFY2(session.Status().startsWith("Can't play '"), qPrintable(session.Status()));
        QCOMPARE(window.Animation()->FrameCount(), count);
        QCOMPARE(window.Playback().Path(), (kSamples + "/mocap.spz").toStdString());
    }

    // A model dropped on the window opens; a pose file dropped on it poses
    // the skeleton as Load Pose does.
    void droppedFilesOpen()
    {
        UiSession session;
        CMainFrame& frame = session.Frame();
        {
            DeclineEveryQuestion decline;
            Drop(&session.View(), kSamples + "/humanoid.obj");
        }
        QVERIFY(frame.model.importedModel.Shape());
        QCOMPARE(frame.modelPath, (kSamples + "/humanoid.obj").toStdString());

        const std::vector<Vector3> before = JointPositions(frame);
        WhenDialogShows([](QDialog* dialog) { dialog->accept(); });  // the pose's name: the first
        Drop(&session.View(), kSamples + "/mocap.spz");
        QVERIFY(!SameVertices(JointPositions(frame), before));
        QVERIFY2(session.Status().startsWith("Posed skeleton as '"), qPrintable(session.Status()));
    }

    // Frame All shows every joint; the wheel comes closer; a middle-button
    // drag turns the camera around the model at the same distance.
    void cameraTurnsZoomsAndFramesAll()
    {
        UiSession session;
        CMainFrame& frame = session.Frame();
        session.Window().RunCommand(ID_CAMERA_LEFT);
        frame.ZoomView(frame.ViewCentre(), 0.1);  // far too close to see the skeleton
        session.Window().RunCommand(ID_VIEW_FRAME_ALL);
        session.Settle();
        const QRect view = session.View().rect();
        for (int j = 0; j < kJointCount; ++j)
            if (frame.model.joints[j].enabled)
                QVERIFY2(view.contains(session.JointPixel(j)), JointNames[j]);

        const Vec3d centre = frame.ViewCentre();
        const double distance = CameraDistance(frame, centre);
        QWheelEvent wheel(QPointF(100, 100), session.View().mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&session.View(), &wheel);
        QVERIFY(CameraDistance(frame, centre) < distance * 0.95);

        const double near = CameraDistance(frame, centre);
        Vector3 direction, up;
        frame.scene->Camera().GetOrientation(frame.scene.get(), direction, up);
        const QPoint from = session.View().rect().center();
        QTest::mousePress(&session.View(), Qt::MiddleButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(60, 0)),
                         session.View().mapToGlobal(QPointF(from + QPoint(60, 0))), Qt::NoButton, Qt::MiddleButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&session.View(), &move);
        QTest::mouseRelease(&session.View(), Qt::MiddleButton, Qt::NoModifier, from + QPoint(60, 0));
        Vector3 turned, turnedUp;
        frame.scene->Camera().GetOrientation(frame.scene.get(), turned, turnedUp);
        QVERIFY(Dot(Vec3d(turned), Vec3d(direction)) < 0.99);
        QVERIFY(std::abs(CameraDistance(frame, centre) - near) < 1e-3 * near);
    }
};

static UiTestRegistration<AnimationTest> registration("AnimationTest");
#include "AnimationTest.moc"
