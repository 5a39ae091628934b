#pragma once
// Shows the poses of a pose file on the model one at a time, the way the
// export poses it for its frames (the same lengths to start from, the same
// posing at the skeleton's own size), and gives back afterwards the pose, the bone lengths and the view
// of the model that were on show before.

#include <memory>
#include <string>
#include <vector>

#include "flexmodel/PoseFileReader.h"
#include "skeleton/SkeletonModel.h"

class PosePlayback {
public:
    explicit PosePlayback(SkeletonModel& model) : model_(model) {}
    ~PosePlayback() = default;
    PosePlayback(const PosePlayback&) = delete;
    PosePlayback& operator=(const PosePlayback&) = delete;

    // Reads the names of a pose file's poses; false, with the reason, when it
    // is not a readable pose file (the file shown before stays). Ends a run.
    bool Open(const std::string& path, std::string* reason = nullptr);
    const std::string& Path() const { return path_; }
    const std::vector<std::string>& Names() const { return names_; }

    // A run: Begin remembers what is on show, Show poses the model as frame
    // `index`, End gives back what Begin remembered.
    void Begin();
    bool Show(int index);
    void End();
    bool Running() const { return running_; }

private:
    SkeletonModel& model_;
    std::unique_ptr<PoseFileReader> reader_;  // of the file playing, or none
    std::string path_;
    std::vector<std::string> names_;
    bool running_ = false;
    SkeletonModel::ShownSkeleton saved_;
    BoneLengths own_{};  // the lengths the run performs its poses at
    int savedShowGenerated_ = 0;
};
