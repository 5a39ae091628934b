#include "flexmodel/FlexExporter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>

#include "flexmodel/ExportTables.h"
#include "flexformat/FlexWriter.h"
#include "flexmodel/FrameWriter.h"
#include "flexmodel/PoseFile.h"
#include "platform/BackgroundClose.h"
#include "platform/EarlyFlush.h"
#include "platform/OutputTarget.h"
#include "platform/TemporaryFiles.h"
#include "platform/TextFormat.h"
#include "skeleton/GeneratedModelPosing.h"

namespace {

// The three points of bone b in a frame's reference record.
const std::uint8_t* BonePoints(const std::uint8_t* record, int b)
{
    return record + 4 + 36 * b;
}

constexpr int kSkeletonKind = 5;
constexpr int kReferenceKind = 0;

// The vertices a pose moves into a frame's positions: as the generated
// model would hold them (x negated), mirrored back on x.
void PlaceVertices(const GeneratedModelPosing& posing, const BoneMotions& motions, std::vector<FlexVec3>& positions)
{
    posing.PlaceVertices(motions, [&](int v, const Vec3d& w) {
        if (static_cast<std::size_t>(v) < positions.size())
            positions[static_cast<std::size_t>(v)] =
                FlexVec3{static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.z)};
    });
}

}  // namespace

FlexExporter::FlexExporter(SkeletonModel& model, ExportOwner& owner, ExportSettings settings)
    : model_(model), owner_(owner), settings_(std::move(settings)), texCoords_(MaxMeshTexCoords)
{
}

void FlexExporter::Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    owner_.LogLine(FormatLine(format, args));
    va_end(args);
}

void FlexExporter::Export(const std::string* poseFile)
{
    FrameHost& host = owner_.Host();
    if (!owner_.MakePoseable())
        return;

    const SkeletonModel::ShownSkeleton shown = model_.SaveShownSkeleton();
    model_.UseBuiltLengths();
    const int importedEnabled = model_.importedModel.enabled;
    model_.importedModel.SetEnabled(0);
    model_.exporting = 1;
    auto restoreModel = [&] {
        model_.importedModel.SetEnabled(importedEnabled);
        model_.exporting = 0;
        model_.RestoreShownSkeleton(shown);
    };

    Log("Enter a file name to save the flex model to...");
    std::optional<std::string> output =
        host.AskSaveFile(FlexModelFileDialog());
    if (!output) {
        restoreModel();
        return;
    }
    std::string posePath;
    if (poseFile) {
        posePath = *poseFile;
    } else {
        Log("Enter a file name to load animation (pose) data from...");
        std::optional<std::string> chosen =
            host.AskOpenFile(PoseFileDialogRequest());
        if (!chosen) {
            restoreModel();
            return;
        }
        posePath = *chosen;
    }

    Log("Reading motion capture data (%s)...\n", posePath.c_str());
    if (std::string reason; !ReadAnimation(posePath, &reason)) {
        host.ShowMessage("Can't read animations from '" + posePath + "' - export aborted.");
        Log("%s: %s", posePath.c_str(), reason.c_str());
        restoreModel();
        return;
    }

    Log("Creating flex model in '%s'...", output->c_str());
    // The file is written under a temporary name beside the target and takes
    // the target's place only when complete: a failure, a full disk or a
    // stopping signal leaves whatever was there before untouched.
    std::string reason = RefusalToExportOnto(*output, posePath);
    ReplacingFile file;
    if (reason.empty())
        file.Open(*output, &reason);
    if (!file.Stream()) {
        host.ShowMessage("Can't create output file - export aborted.");
        Log("%s: %s", output->c_str(), reason.c_str());
        ReleaseAnimation();
        restoreModel();
        return;
    }

    struct Step {
        const char* status;
        bool (FlexExporter::*writer)(std::FILE*);
        const char* failure;
    };
    static const Step steps[] = {
        {"Writing header chunk...", &FlexExporter::WriteHeader, "Error writing model header - export aborted."},
        {"Writing skin pathnames chunk...", &FlexExporter::WriteSkins,
         "Error writing skin path names section - export aborted."},
        {"Writing skin texture coordinates chunk...", &FlexExporter::WriteTexCoords,
         "Error writing texture coordinates - export aborted."},
        {"Writing triangles chunk...", &FlexExporter::WriteTriangles, "Error writing triangles - export aborted."},
        {"Writing frames chunk...", &FlexExporter::WriteFrames, "Error writing animation frames - export aborted."},
        {"Writing glcmds and mesh nodes chunks...", &FlexExporter::WriteMeshNodes,
         "Error writing graphics commands - export aborted."},
        {"Writing skeletons chunk...", &FlexExporter::WriteSkeleton, "Error writing skeleton data - export aborted."},
        {"Writing references chunk...", &FlexExporter::WriteReferences,
         "Error writing references section - export aborted."},
        {"Updating header chunk...", &FlexExporter::UpdateHeader, "Error updating model header - export aborted."},
    };
    // Most of the frames are on disk by the time the output's own flush comes.
    EarlyFlush early(file.Stream());
    early_ = &early;
    bool complete = true;
    for (const Step& step : steps) {
        Log("%s", step.status);
        if (!(this->*step.writer)(file.Stream())) {
            // Before the message box, which may change the system's error number.
            const std::string why = WriteFailureReason(file.Stream());
            host.ShowMessage(step.failure);
            Log("%s", why.c_str());
            complete = false;
            break;
        }
    }

    early_ = nullptr;
    // Every way out from here leaves the user's model as it was.
    ReleaseAnimation();
    restoreModel();
    if (!complete) {
        file.Abandon();
        work_.reset();
        return;
    }
    // The copy of the reference points is written and put on disk on a
    // thread of its own (or at get(), when no thread can be had) while the
    // output is: their flushes share the file system's journal commit. It
    // takes the place of the earlier copy only once the output has. Both are
    // on disk before the output's rename, so that making that durable does
    // not wait for the copy's data.
    ReplacingFile references;
    std::string referencesReason;
    auto copying = std::async(std::launch::async | std::launch::deferred,
                              [&] { return CopyReferences(references, &referencesReason); });
    FileWriteStatus committed = file.Flush(&reason);
    if (const int failed = early.Finish(); failed != 0 && committed == FileWriteStatus::Ok) {
        // An early flush's failure is not reported again to the output's own.
        file.Abandon();
        committed = FileWriteStatus::CannotWrite;
        reason = std::string("flush: ") + std::strerror(failed);
    }
    const bool copied = copying.get();
    // Its blocks are freed at the close, which may wait for the disk.
    CloseInBackground(work_.release());
    // The renames of the output and of the copy are made durable together
    // when both are in one directory.
    if (committed == FileWriteStatus::Ok)
        committed = file.Commit(&reason, ReplacingFile::DirectoryFlush::Later);
    if (committed != FileWriteStatus::Ok) {
        host.ShowMessage("Error closing output file - export aborted.");
        Log("%s: %s", output->c_str(), reason.c_str());
        return;
    }
    const bool published = PublishReferences(references, copied, referencesReason);
    FlushDirectoryOf(file.Target());
    if (published && std::filesystem::path(references.Target()).parent_path() !=
                         std::filesystem::path(file.Target()).parent_path())
        FlushDirectoryOf(references.Target());
    Log("Flex model generated in '%s'", output->c_str());
}

std::string FlexExporter::RefusalToExportOnto(const std::string& output, const std::string& posePath) const
{
    // Compared as files, not names: a link or another spelling of the path
    // would otherwise slip through.
    if (SameExistingFile(output, posePath))
        return "it is the pose file the animation is read from";
    if (SameExistingFile(output, ReferenceFilePath()))
        return "it is the reference file \"refskel.bin\" the export leaves in the start-up directory";
    return {};
}

std::string FlexExporter::WriteFailureReason(std::FILE* file) const
{
    if (!workError_.empty())
        return "the work file for the frames' reference points could not be made: " + workError_;
    if (work_ && std::ferror(work_.get()))
        return "the work file for the frames' reference points could not be written";
    return std::ferror(file) ? std::string("the output file could not be written (") + std::strerror(errno) + ")"
                             : std::string("a pose could not be read, or the data exceeds the file format's limits");
}

bool FlexExporter::CopyReferences(ReplacingFile& copy, std::string* reason) const
{
    if (copy.Open(ReferenceFilePath(), reason) != FileWriteStatus::Ok)
        return false;
    if (std::fseek(work_.get(), 0, SEEK_SET) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    std::uint8_t block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, work_.get())) > 0;) {
        if (std::fwrite(block, 1, got, copy.Stream()) != got) {
            *reason = std::string("write: ") + std::strerror(errno);
            return false;
        }
    }
    if (std::ferror(work_.get())) {
        *reason = "the work file could not be read";
        return false;
    }
    return copy.Flush(reason) == FileWriteStatus::Ok;
}

bool FlexExporter::PublishReferences(ReplacingFile& copy, bool copied, std::string& reason)
{
    // The export is complete without the copy, so a failure here is only logged.
    if (copied)
        copied = copy.Commit(&reason, ReplacingFile::DirectoryFlush::Later) == FileWriteStatus::Ok;
    if (!copied)
        Log("'%s' was not updated: %s", ReferenceFilePath().c_str(), reason.c_str());
    return copied;
}

bool FlexExporter::ReadAnimation(const std::string& path, std::string* reason)
{
    return animation_.Open(path, reason);
}

bool FlexExporter::WriteHeader(std::FILE* file)
{
    const ModelMesh& mesh = model_.generatedModel.mesh;
    header_ = FlexHeader{};
    header_.skinWidth = 256;
    header_.skinHeight = 256;
    header_.skinCount = 2;
    header_.vertexCount = mesh.vertexCount;
    header_.texCoordCount = mesh.texCoordCount;
    header_.triangleCount = mesh.triangleCount;
    header_.glWordCount = 0;
    header_.frameCount = animation_.Count();
    if (settings_.quickExport && header_.frameCount > kQuickFrameLimit)
        header_.frameCount = kQuickFrameLimit;
    header_.meshNodeCount = kFlexMeshNodeCount;
    header_.frameSize = kFlexFrameHeaderSize + kFlexVertexSize * mesh.vertexCount;
    return WriteChunkHeader(file, kFlexHeaderChunk, kFlexHeaderSize) && WriteFlexHeader(file, header_);
}

bool FlexExporter::WriteSkins(std::FILE* file)
{
    if (!WriteChunkHeader(file, kFlexSkinChunk, kFlexSkinNameSize * 2))
        return false;
    for (const char* name : kExportSkinNames)
        if (!WriteTextField(file, name, kFlexSkinNameSize))
            return false;
    return true;
}

bool FlexExporter::WriteTexCoords(std::FILE* file)
{
    const ModelMesh& mesh = model_.generatedModel.mesh;
    const int count = std::clamp(mesh.texCoordCount, 0, MaxMeshTexCoords);
    texCoords_.assign(MaxMeshTexCoords, SkinCoord{});
    for (int i = 0; i < MaxMeshTexCoords; ++i)
        texCoords_[i] = {mesh.texCoords[i].u, mesh.texCoords[i].v};
    // Coordinates count as fractions of the skin unless one exceeds 1.
    bool normalised = true;
    for (int i = 0; i < count && normalised; ++i)
        normalised = texCoords_[i].s <= 1.0f && texCoords_[i].t <= 1.0f;
    auto toPixels = [](float value) {
        float pixels = static_cast<float>(static_cast<int>(ClampSkinPixels(value * 256.0 + 0.5)));
        return pixels >= 256.0f ? 255.0f : pixels;
    };
    auto invert = [](float value) {
        float inverted = 255.0f - value;
        return inverted < 0.0f ? 0.0f : inverted;
    };
    for (SkinCoord& coord : texCoords_) {
        if (normalised) {
            coord.s = toPixels(coord.s);
            coord.t = toPixels(coord.t);
        }
        if (settings_.invertU)
            coord.s = invert(coord.s);
        if (settings_.invertV)
            coord.t = invert(coord.t);
    }
    texCoords_.resize(count);
    if (!WriteChunkHeader(file, kFlexStCoordChunk, kFlexTexCoordSize * count))
        return false;
    for (const SkinCoord& coord : texCoords_)
        if (!WriteFlexTexCoord(file, FlexTexCoord{static_cast<std::int16_t>(ClampSkinPixels(coord.s)),
                                                  static_cast<std::int16_t>(ClampSkinPixels(coord.t))}))
            return false;
    return true;
}

bool FlexExporter::ValidTexIndex(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < texCoords_.size();
}

bool FlexExporter::WriteTriangles(std::FILE* file)
{
    const ModelMesh& mesh = model_.generatedModel.mesh;
    const int count = mesh.SafeTriangleCount();
    if (!WriteChunkHeader(file, kFlexTrisChunk, kFlexTriangleSize * count))
        return false;
    int badCorners = 0;
    for (int t = 0; t < count; ++t) {
        FlexTriangle triangle;
        for (int k = 0; k < 3; ++k) {
            triangle.vertex[k] = static_cast<std::int16_t>(mesh.faces[4 * t + 1 + k]);
            int texIndex = mesh.texFaces[4 * t + 1 + k];
            if (!ValidTexIndex(texIndex)) {
                ++badCorners;
                texIndex = 0;
            }
            triangle.texCoord[k] = static_cast<std::int16_t>(texIndex);
        }
        if (!WriteFlexTriangle(file, triangle))
            return false;
    }
    if (badCorners > 0)
        Log("%d triangle corners name no texture coordinate; they use texture coordinate 0.", badCorners);
    return true;
}

bool FlexExporter::WriteFrames(std::FILE* file)
{
    // The reference points of every frame wait in a file of this run's own
    // until the skeleton and references chunks copy them.
    work_.reset(OpenPrivateWorkFile(&workError_));
    if (!work_)
        return false;
    // One small record per frame: they go to the file in large blocks.
    std::setvbuf(work_.get(), nullptr, _IOFBF, 64 << 10);
    // The bone lengths the body parts were built with: every frame is
    // performed at this size.
    BoneLengths own;
    model_.GetBoneLengths(own.data());
    const ReferenceSkeleton rest = RestReferencePoints(own.data());
    std::int64_t size = std::int64_t(header_.frameSize) * header_.frameCount;
    if (size > INT32_MAX || !WriteChunkHeader(file, kFlexFramesChunk, static_cast<std::int32_t>(size)))
        return false;

    const ModelMesh& mesh = model_.generatedModel.mesh;
    const int vertexCount = mesh.SafeVertexCount();
    std::vector<FlexTriangle> triangles(mesh.SafeTriangleCount());
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            triangles[t].vertex[k] = static_cast<std::int16_t>(mesh.faces[4 * t + 1 + k]);
    // The body parts and which vertices each bone moves stay as they are
    // through the frames: the generated model is brought up to date once,
    // and each frame only moves its vertices.
    model_.UpdateGeneratedModel();
    const GeneratedModelPosing posing(model_);
    // The model is mirrored on x in every frame.
    std::vector<FlexVec3> still(static_cast<std::size_t>(vertexCount));
    for (int v = 0; v < vertexCount; ++v)
        still[static_cast<std::size_t>(v)] = {-mesh.vertices[v].x, mesh.vertices[v].y, mesh.vertices[v].z};
    FrameWriter frames(file, work_.get(), still, triangles, early_);
    PoseRecord pose;
    bool posed = true;
    for (int i = 0; i < header_.frameCount; ++i) {
        FrameWriter::Frame* frame = frames.Next();
        if (!frame)
            break;
        if (!animation_.Read(i, pose)) {
            posed = false;
            break;
        }
        frame->name = pose.Name().substr(0, 15);
        Log("Processing frame '%s'...", frame->name.c_str());
        owner_.UpdateView();
        model_.referenceSkeleton = rest;
        const BoneMotions motions = model_.ApplyPoseForExport(pose, posing, own);
        owner_.UpdateView();
        PlaceVertices(posing, motions, frame->positions);
        frame->references = model_.referenceSkeleton;
        frames.Submit();
    }
    if (!frames.Finish() || !posed)
        return false;
    Log("All frames processed.");
    return true;
}

bool FlexExporter::WriteMeshNodes(std::FILE* file)
{
    auto nodes = std::make_unique<MeshNodeSets>();
    BuildMeshNodeSets(model_.generatedModel.mesh, model_.bones, *nodes);
    return ::WriteMeshNodes(file, model_.generatedModel.mesh, *nodes, texCoords_, header_.glWordCount);
}

bool FlexExporter::WriteSkeleton(std::FILE* file)
{
    Log("Importing generated skeleton data...");
    if (!RewindWork())
        return false;
    const auto& clusters = SkeletonClusters();
    std::int32_t counts[3] = {};
    std::int64_t listed = 0;
    for (int c = 0; c < 3; ++c) {
        for (int b : clusters[c].vertexBones)
            counts[c] += model_.bones[b].partVertices.Count();
        listed += counts[c];
    }
    std::int64_t size = 20 + 4 * listed + 4 + std::int64_t(kFlexSkeletonFrameSize) * header_.frameCount;
    if (size > INT32_MAX || !WriteChunkHeader(file, kFlexSkeletonChunk, static_cast<std::int32_t>(size)) ||
        !WriteInt32LE(file, kSkeletonKind) || !WriteInt32LE(file, 3))
        return false;
    for (std::int32_t count : counts)
        if (!WriteInt32LE(file, count))
            return false;
    for (const SkeletonCluster& cluster : clusters) {
        for (int b : cluster.vertexBones) {
            const VertexSet& part = model_.bones[b].partVertices;
            for (int v = part.FindSetRun(0, 1); v >= 0; v = part.FindSetRun(v + 1, 1))
                if (!WriteInt32LE(file, v))
                    return false;
        }
    }
    if (!WriteInt32LE(file, 1))
        return false;
    int positionBones[3];
    for (int c = 0; c < 3; ++c)
        positionBones[c] = clusters[c].positionBone;
    return CopyPointSets(file, positionBones);
}

bool FlexExporter::WriteReferences(std::FILE* file)
{
    Log("Importing generated reference data...");
    if (!RewindWork())
        return false;
    std::int64_t size = 8 + std::int64_t(kFlexReferenceFrameSize) * header_.frameCount;
    if (size > INT32_MAX || !WriteChunkHeader(file, kFlexReferencesChunk, static_cast<std::int32_t>(size)) ||
        !WriteInt32LE(file, kReferenceKind) || !WriteInt32LE(file, 1))
        return false;
    return CopyPointSets(file, kReferenceBones);
}

bool FlexExporter::RewindWork()
{
    return work_ && std::fseek(work_.get(), 0, SEEK_SET) == 0;
}

bool FlexExporter::CopyPointSets(std::FILE* file, std::span<const int> bones)
{
    // A block of frames at a time: one read and one write for each block.
    constexpr int kFramesPerBlock = 48;
    std::vector<std::uint8_t> records(std::size_t(kReferenceRecordSize) * kFramesPerBlock);
    std::vector<std::uint8_t> sets;
    sets.reserve(std::size_t(kFlexPointSetSize) * bones.size() * kFramesPerBlock);
    for (int first = 0; first < header_.frameCount; first += kFramesPerBlock) {
        const std::size_t frames = static_cast<std::size_t>(std::min(kFramesPerBlock, header_.frameCount - first));
        if (std::fread(records.data(), kReferenceRecordSize, frames, work_.get()) != frames)
            return false;
        sets.clear();
        for (std::size_t f = 0; f < frames; ++f) {
            const std::uint8_t* record = records.data() + f * kReferenceRecordSize;
            for (int b : bones) {
                const std::uint8_t* points = BonePoints(record, b);
                sets.insert(sets.end(), points, points + kFlexPointSetSize);
            }
        }
        if (!WriteFlexBytes(file, sets))
            return false;
    }
    return true;
}

bool FlexExporter::UpdateHeader(std::FILE* file)
{
    return RewriteFlexHeader(file, header_);
}
