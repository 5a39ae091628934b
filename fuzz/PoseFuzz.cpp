// Pose files on arbitrary bytes: Load Pose (a file of one record, a name
// given, a name chosen in the dialog), the decoder, the exporter's
// record-by-record reader, and Save Pose adding a record to the file.

#include <cmath>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ScriptedFrameHost.h"
#include "flexmodel/PoseFile.h"
#include "flexmodel/PoseFileReader.h"

namespace {

void Load(const std::string& path, const std::string* name, bool answerDialog)
{
    ScriptedFrameHost host;
    if (answerDialog)
        host.frameNameAnswers.push_back("walk1");
    PoseFileStore store;
    std::string recordName = "unchanged";
    PoseRecord record;
    if (store.ReadPose(host, path, name, recordName, record)) {
        fuzz::Require(host.messages.empty(), "a successful load shows no message");
        fuzz::Require(recordName.size() < PoseRecord::kNameSize, "record names are at most 15 characters");
    } else {
        fuzz::Require(recordName == "unchanged", "a failed load leaves the outputs alone");
        fuzz::Require(host.messages.size() == 1 || (!answerDialog && name == nullptr),
                      "a failed load shows one message (or the dialog was cancelled)");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteInput("input.spz", data, size);
    const std::string given = "stand01";
    Load(path, &given, false);
    Load(path, nullptr, true);
    Load(path, nullptr, false);

    std::vector<PoseRecord> records;
    bool decoded = DecodePoseFile(std::vector<std::uint8_t>(data, data + size), records);
    fuzz::Require(decoded != records.empty(), "decoded files hold records, refused ones none");

    PoseFileReader reader;
    if (reader.Open(path)) {
        fuzz::Require(decoded && reader.Count() == static_cast<int>(records.size()),
                      "the record reader accepts what the decoder accepts");
        PoseRecord record;
        for (int i = 0; i < reader.Count(); ++i)
            fuzz::Require(reader.Read(i, record), "every counted record reads");
        fuzz::Require(!reader.Read(reader.Count(), record), "no record past the count");
    } else {
        fuzz::Require(!decoded, "the record reader refuses only what the decoder refuses");
    }

    // Adding a record reads the existing file first; the file is replaced
    // only when it was a valid pose file.
    ScriptedFrameHost host;
    host.yesNoAnswers.push_back(true);
    PoseFileStore store;
    std::string nameUsed;
    const std::string name = "walk3";
    bool saved = store.WritePose(host, path, &name, PoseRecord{}, nameUsed).has_value();
    fuzz::Require(saved == decoded, "Save Pose adds to exactly the valid files");
    return 0;
}
