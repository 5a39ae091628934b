// The generated model at capacity (2,048 vertices and triangles, bound and
// made poseable through the tool's own commands) in the 3D view at 800 x 600:
// frames drawn while the pose changes (the model's new shape is uploaded) and
// while nothing changes, each as the whole frame on the screen and as the
// scene's draw alone; and one step of an animation without a draw: the next
// record of the pose file read, the skeleton and the generated model posed,
// and the idle step that decides to repaint.

#include <benchmark/benchmark.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <array>
#include <cmath>
#include <string>

#include "ViewBenchSession.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "flexmodel/PoseFileReader.h"
#include "mesh/ModelMesh.h"
#include "ui/StageView.h"

namespace {

static_assert(MaxMeshVertices == MaxMeshTriangles, "a sleeve has as many triangles as vertices");

// One open sleeve round every bone of the skeleton as it stands: two rings of
// the same number of vertices, from a tenth to nine tenths of the bone, so a
// ring of n sides gives 2n vertices and 2n triangles. The sides are shared
// out so that the model fills the mesh's capacity exactly. Every vertex has a
// texture coordinate of its own.
QByteArray SleevesObj(const SkeletonModel& model, const C3dFrame* scene)
{
    const int sideTotal = MaxMeshVertices / 2;
    QByteArray vertices, texCoords, faces;
    int first = 1;
    for (int b = 0; b < kBoneCount; ++b) {
        const int sides = sideTotal / kBoneCount + (b < sideTotal % kBoneCount ? 1 : 0);
        Vec3d start = model.bones[b].startJoint->Shape()->GetPosition(scene);
        Vec3d end = model.bones[b].endJoint->Shape()->GetPosition(scene);
        Vec3d axis = end - start;
        double length = Length(axis);
        if (length < 1e-6) {
            axis = {0, 0, 1};
            start -= axis * 0.5;
            length = 1.0;
        }
        Vec3d along = Normalize(axis);
        Vec3d u = Normalize(Cross(along, std::abs(along.x) < 0.9 ? Vec3d(1, 0, 0) : Vec3d(0, 1, 0)));
        Vec3d v = Cross(along, u);
        const double radius = 1.0 + 0.12 * length;
        for (int ring = 0; ring < 2; ++ring) {
            Vec3d centre = start + axis * (ring == 0 ? 0.1 : 0.9);
            for (int k = 0; k < sides; ++k) {
                double angle = 6.283185307179586 * k / sides;
                Vec3d p = centre + u * (radius * std::cos(angle)) + v * (radius * std::sin(angle));
                vertices += "v " + QByteArray::number(p.x) + " " + QByteArray::number(p.y) + " " +
                            QByteArray::number(p.z) + "\n";
                texCoords += "vt " + QByteArray::number(double(k) / sides) + " " +
                             QByteArray::number((b + 0.1 + 0.8 * ring) / kBoneCount) + "\n";
            }
        }
        for (int k = 0; k < sides; ++k) {
            int a0 = first + k, a1 = first + (k + 1) % sides, b0 = a0 + sides, b1 = a1 + sides;
            for (const auto& corners : {std::array{a0, a1, b1}, std::array{a0, b1, b0}}) {
                faces += "f";
                for (int c : corners)
                    faces += " " + QByteArray::number(c) + "/" + QByteArray::number(c);
                faces += "\n";
            }
        }
        first += 2 * sides;
    }
    return vertices + texCoords + faces;
}

constexpr const char* kCapacityModel = "sleeves.obj";

// The sleeves opened, every triangle selected, Guess Bindings, Bind
// Remaining, Make Poseable and View > Generated Model.
ViewBenchSession& CapacitySession()
{
    ViewBenchSession& session = ViewBenchSession::Get();
    const QString ready = QString(kCapacityModel) + ", poseable, generated model on show";
    if (session.current == ready)
        return session;
    CMainFrame& frame = session.Frame();
    // Each sleeve is a piece of its own; groups for them are not wanted.
    session.Answer("Some closed sub-meshes in this model don't have their own group. Create groups for them?",
                   QMessageBox::No);
    session.OpenModel(kCapacityModel, [&frame] { return SleevesObj(frame.model, frame.scene.get()); });
    const ModelMesh& mesh = frame.model.importedModel.mesh;
    if (mesh.vertexCount != MaxMeshVertices || mesh.triangleCount != MaxMeshTriangles)
        qFatal("the sleeves are not at the mesh's capacity");
    TriangleSet all;
    all.SetRange(0, mesh.triangleCount);
    frame.SetTempGroup(all);
    for (int command : {ID_SKELETON_GUESS_BINDINGS, ID_SKELETON_BIND_REMAINING, ID_MODEL_MAKE_POSEABLE,
                        ID_VIEW_GENERATED_MODEL})
        session.Window().RunCommand(command);
    const C3dShape* generated = frame.model.generatedModel.Shape();
    if (!frame.model.showGenerated || !generated || generated->FaceCount() != MaxMeshTriangles)
        qFatal("the generated model at capacity is not on show");
    Wait(100);
    session.current = ready;
    return session;
}

// The poses of the sample animation, one after the other, round and round.
class PoseStream {
public:
    PoseStream()
    {
        std::string reason;
        if (!reader_.Open(VARDELIN_SAMPLES_DIR "/mocap.spz", &reason))
            qFatal("mocap.spz: %s", reason.c_str());
    }
    int Count() const { return reader_.Count(); }
    const PoseRecord& Next()
    {
        if (!reader_.Read(next_, pose_))
            qFatal("a pose of mocap.spz could not be read");
        next_ = (next_ + 1) % reader_.Count();
        return pose_;
    }

private:
    PoseFileReader reader_;
    PoseRecord pose_;
    int next_ = 0;
};

// Milliseconds of wall-clock time (the drawing runs in other threads and
// processes too), measured for at least 3 s.
void WallClock(benchmark::internal::Benchmark* run)
{
    run->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
}

// Drawn frames of the generated model, either with a new pose before each
// (the view uploads the model's new shape) or with nothing changed (a forced
// repaint draws from the buffers already uploaded). Posing is left out of the
// time; uploads_per_frame shows which case ran.
template <typename Draw>
void RunGeneratedModelFrames(benchmark::State& state, bool poseChanges, Draw draw)
{
    ViewBenchSession& session = CapacitySession();
    CMainFrame& frame = session.Frame();
    PoseStream poses;
    session.DrawOneFrame();
    const RenderStats& stats = session.View().Renderer().Stats();
    const long uploadsBefore = stats.geometryUploads;
    for (auto _ : state) {
        if (poseChanges) {
            state.PauseTiming();
            frame.model.ApplyPose(poses.Next());
            state.ResumeTiming();
        }
        draw(session);
    }
    const double uploadsPerFrame = double(stats.geometryUploads - uploadsBefore) / double(state.iterations());
    if (poseChanges ? uploadsPerFrame < 1.0 : uploadsPerFrame > 0.0)
        state.SkipWithError(poseChanges ? "the generated model was not uploaded on every frame"
                                        : "a frame uploaded geometry though nothing changed");
    const C3dShape* generated = frame.model.generatedModel.Shape();
    state.SetLabel(QString("%1x%2, generated model of %3 vertices and %4 faces")
                       .arg(session.View().width())
                       .arg(session.View().height())
                       .arg(generated->VertexCount())
                       .arg(generated->FaceCount())
                       .toStdString());
    state.counters["uploads_per_frame"] = uploadsPerFrame;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The whole frame as idle processing makes it: the view is asked to update,
// draws the scene, and the window shows the picture.
void GeneratedModelFrame(benchmark::State& state, bool poseChanges)
{
    RunGeneratedModelFrames(state, poseChanges, [](ViewBenchSession& session) { session.DrawOneFrame(); });
}
BENCHMARK_CAPTURE(GeneratedModelFrame, PoseChanging, true)->Apply(WallClock);
BENCHMARK_CAPTURE(GeneratedModelFrame, Still, false)->Apply(WallClock);

// The scene alone drawn into the view's buffer and finished, without showing
// it: what the frame spends beyond this goes to putting it on the screen.
void GeneratedModelSceneDraw(benchmark::State& state, bool poseChanges)
{
    RunGeneratedModelFrames(state, poseChanges, [](ViewBenchSession& session) {
        StageView& view = session.View();
        const C3dStage& stage = session.Frame().stage;
        view.makeCurrent();
        view.Renderer().Render(stage.GetScene(), view.width(), view.height(),
                               double(stage.Width()) / stage.Height());
        QOpenGLContext::currentContext()->functions()->glFinish();
        view.doneCurrent();
    });
}
BENCHMARK_CAPTURE(GeneratedModelSceneDraw, PoseChanging, true)->Apply(WallClock);
BENCHMARK_CAPTURE(GeneratedModelSceneDraw, Still, false)->Apply(WallClock);

// One step of an animation as playback and the export make it, without the
// draw: the next pose record read, the skeleton and the generated model
// posed, and the idle step (the stage's tick, which finds the scene changed
// and asks the view for a repaint).
void PoseStep(benchmark::State& state)
{
    ViewBenchSession& session = CapacitySession();
    CMainFrame& frame = session.Frame();
    PoseStream poses;
    for (auto _ : state) {
        frame.model.ApplyPose(poses.Next());
        frame.OnIdle();
    }
    state.counters["poses_in_file"] = poses.Count();
}
BENCHMARK(PoseStep)->Apply(WallClock);

}  // namespace
