#pragma once
// Third-party sample models (Debian's assimp-testmodels, installed by
// scripts/setup), read where they lie. A test that needs them begins with
//     if (!samplemodels::Installed())
//         GTEST_SKIP() << samplemodels::MissingReason();

#include <string>

namespace samplemodels {

// The folder the package installs the models into.
const std::string& Folder();

// The path of one model, e.g. Path("MD2/sydney.md2").
std::string Path(const std::string& relative);

// True when the folder is there.
bool Installed();

// Why a test that needs the models was skipped.
std::string MissingReason();

}  // namespace samplemodels
