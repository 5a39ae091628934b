/*
 * Plays poses from a file on a model it only refers to. Open reads each pose once to check it,
 * then swaps in reader, path and names together; Show starts a run if none is going and reads its
 * pose anew. The run lasts until End or the next Open.
 */
#include "app/PosePlayback.h"

bool PosePlayback::Open(const std::string& path, std::string* reason)
{
    End();
    // Read into a reader of its own: a file that fails leaves the one playing.
    auto reader = std::make_unique<PoseFileReader>();
    if (!reader->Open(path, reason))
        return false;
    std::vector<std::string> names;
    names.reserve(reader->Count());
    PoseRecord pose;
    for (int k = 0; k < reader->Count(); ++k) {
        if (!reader->Read(k, pose)) {
            if (reason)
                *reason = "pose " + std::to_string(k + 1) + " of " + std::to_string(reader->Count()) +
                          " could not be read";
            return false;
        }
        names.push_back(pose.Name());
    }
    reader_ = std::move(reader);
    path_ = path;
    names_ = std::move(names);
    return true;
}

void PosePlayback::Begin()
{
    // Saving again during a run would take a played pose for the state to give back.
    if (running_)
        return;
    saved_ = model_.SaveShownSkeleton();
    savedShowGenerated_ = model_.showGenerated;
    // The built lengths are set first, so own_ holds those; saved_ was taken earlier, or End would
    // bring back the changed lengths.
    model_.UseBuiltLengths();
    model_.GetBoneLengths(own_.data());
    // A poseable model plays as the export will write it: the generated model.
    if (model_.generatedModel.Shape())
        model_.ShowGeneratedModel(true);
    running_ = true;
}

bool PosePlayback::Show(int index)
{
    if (index < 0 || index >= int(names_.size()))
        return false;
    Begin();
    PoseRecord pose;
    if (!reader_ || !reader_->Read(index, pose))
        return false;
    model_.PlayPose(pose, own_);
    return true;
}

void PosePlayback::End()
{
    if (!running_)
        return;
    running_ = false;
    model_.RestoreShownSkeleton(saved_);
    model_.ShowGeneratedModel(savedShowGenerated_ != 0);
}
