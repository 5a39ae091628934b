#pragma once
// The exporter: turns the generated (poseable) model into an animated
// FlexModel file, one frame per record of a pose file. Frames are written as
// they are made, and the pose file and the reference work file are read a
// record at a time, so memory does not grow with the number of frames.

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "flexformat/FlexFormat.h"
#include "flexmodel/MeshNodes.h"
#include "flexmodel/PoseFileReader.h"
#include "platform/FrameHost.h"
#include "platform/SafeFileWrite.h"
#include "skeleton/SkeletonModel.h"

// What the exporter needs from the frame that runs it.
// The file dialog for FlexModel files.
inline FileDialogRequest FlexModelFileDialog()
{
    return FileDialogFor(".fm", "FlexModel Files (*.fm)|*.fm|All Files (*.*)|*.*||");
}

class ExportOwner {
public:
    virtual ~ExportOwner() = default;
    // A status-line and log message.
    virtual void LogLine(const std::string& text) = 0;
    // Dialogs and message boxes.
    virtual FrameHost& Host() = 0;
    // Body-part generation, around the bones as they stood when the parts
    // were last made (so the pose on show does not change the file); false
    // when the model cannot be posed (the generation has told the user why).
    virtual bool MakePoseable() = 0;
    // One time step of the view, so the user sees the frames go by.
    virtual void UpdateView() = 0;
};

struct ExportSettings {
    int invertU = 0;
    int invertV = 0;
    int quickExport = 0;           // at most 32 frames
    std::string startupDirectory;  // where a copy of the reference points ("refskel.bin") is left, with its separator
};

// Closes a C stream when it goes out of use.
struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

class EarlyFlush;

class FlexExporter {
public:
    static constexpr int kQuickFrameLimit = 32;

    FlexExporter(SkeletonModel& model, ExportOwner& owner, ExportSettings settings);

    // The whole export; a null pose file makes the user pick one.
    void Export(const std::string* poseFile);

    // The chunk writers, in the order Export calls them.
    bool WriteHeader(std::FILE* file);
    bool WriteSkins(std::FILE* file);
    bool WriteTexCoords(std::FILE* file);
    bool WriteTriangles(std::FILE* file);
    bool WriteFrames(std::FILE* file);
    bool WriteMeshNodes(std::FILE* file);
    bool WriteSkeleton(std::FILE* file);
    bool WriteReferences(std::FILE* file);
    bool UpdateHeader(std::FILE* file);

    bool ReadAnimation(const std::string& path, std::string* reason = nullptr);
    void ReleaseAnimation() { animation_.Close(); }

    const FlexHeader& Header() const { return header_; }
    std::string ReferenceFilePath() const { return settings_.startupDirectory + "refskel.bin"; }

private:
    // Why the output may not be replaced by this export (it is one of the
    // files the export reads or leaves), or empty.
    std::string RefusalToExportOnto(const std::string& output, const std::string& posePath) const;
    // The reason for the log when a chunk writer failed.
    std::string WriteFailureReason(std::FILE* file) const;
    bool RewindWork();
    // Copies the point sets of `bones` (36 bytes each) from every frame's
    // record in the work file, frame by frame, from where the work file stands.
    bool CopyPointSets(std::FILE* file, std::span<const int> bones);
    // Writes the frames' reference points to a file that is to replace
    // "refskel.bin" whole, and puts it on disk; false, with the reason, when
    // that failed. Only reads the work file: it runs beside the output's flush.
    bool CopyReferences(ReplacingFile& copy, std::string* reason) const;
    // Renames the copy over "refskel.bin" (its directory is flushed by the
    // caller), or logs why it was not; true when it was.
    bool PublishReferences(ReplacingFile& copy, bool copied, std::string& reason);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ValidTexIndex(int index) const;

    SkeletonModel& model_;
    ExportOwner& owner_;
    ExportSettings settings_;
    std::vector<SkinCoord> texCoords_;
    PoseFileReader animation_;
    FlexHeader header_;
    UniqueFile work_;  // the frames' reference points, private to this export
    EarlyFlush* early_ = nullptr;  // puts the output on disk while its frames are written
    std::string workError_;
};
