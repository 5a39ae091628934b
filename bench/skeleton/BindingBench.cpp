// Guess Bindings and Make Poseable on a closed character-like mesh of 2,048
// triangles, one tube round each of the 37 bones, with every bone active.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CharacterFixture.h"
#include "LiteralBodyParts.h"
#include "LiteralBoneGuess.h"
#include "SkeletonInScene.h"
#include "kit/C3dScene.h"
#include "skeleton/SkeletonModel.h"

namespace {

// Formats every status line as the frame would, keeps none, answers Yes.
class QuietOwner : public ModelOwner {
public:
    // Total length of the lines logged; the text itself is dropped, so the log takes no memory as
    // iterations add up.
    std::size_t characters = 0;
    void LogLine(const std::string& text) override { characters += text.size(); }
    void ShowMessage(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return true; }
    void DetachGenerated() override {}
    void AttachGeneratedShape(C3dShape*) override {}
};

// A skeleton with a tube mesh round its bones, ready for either pass. Members are destroyed in
// reverse order, so the model goes before the owner and scene it points to; keep it declared after
// them.
struct Character {
    C3dScene scene;
    QuietOwner owner;
    std::unique_ptr<SkeletonModel> model = std::make_unique<SkeletonModel>();
    characterfixture::BoneTubes tubes;
    TriangleSet everything;

    Character()
    {
        // The owner and the reference frame are set before the skeleton is built, and the bones
        // are hung before BuildCharacter lays tubes round them.
        model->owner = &owner;
        model->SetReferenceFrame(&scene);
        model->BuildSkeleton();
        HangSkeleton(*model, scene);
        // The three anchors are connectors with every node on; make them
        // active too, so that all 37 bones take part.
        for (Bone& bone : model->bones) {
            bone.SetEnabled(1);
            bone.SetAccent(0);
        }
        tubes = characterfixture::BuildCharacter(*model, &scene);
        // The triangle count is known only once the tubes are in the mesh, so this follows
        // BuildCharacter, as does the shape made from the mesh.
        everything.SetRange(0, model->importedModel.mesh.triangleCount);
        auto shape = std::make_unique<C3dImportShape>();
        shape->SetFromMesh(model->importedModel.mesh, "character");
        model->importedModel.SetShape(std::move(shape));
    }

    // Gives each bone its own tube, with no guess involved. Neighbouring entries of tubes.first
    // bound a tube, so first needs kBoneCount + 1 entries: if first[3] were 150 and first[4] 205,
    // bone 3 would get 55 triangles from 150 on.
    void BindEachTubeToItsBone()
    {
        for (int b = 0; b < kBoneCount; ++b) {
            model->bones[b].boundTriangles.Clear();
            model->bones[b].boundTriangles.SetRange(tubes.first[b], tubes.first[b + 1] - tubes.first[b]);
        }
    }
};

// Builds one character and guesses on it again and again, so from the second iteration on the
// bones already hold the last result.
template <typename Guess>
void RunGuessBindings(benchmark::State& state, Guess guess)
{
    Character character;
    for (auto _ : state) {
        guess(*character.model, character.everything);
        benchmark::DoNotOptimize(character.model->bones[0].boundTriangles);
    }
    // Summed over the bones after the loop; a triangle held by two bones would count twice.
    int bound = 0;
    for (const Bone& bone : character.model->bones)
        bound += bone.boundTriangles.Count();
    state.counters["triangles"] = character.model->importedModel.mesh.triangleCount;
    state.counters["bound"] = bound;
}

void GuessBindings_Literal(benchmark::State& state)
{
    RunGuessBindings(state, [](SkeletonModel& model, const TriangleSet& selection) {
        LiteralGuessBindings(model, selection);
    });
}
BENCHMARK(GuessBindings_Literal)->Unit(benchmark::kMillisecond);

void GuessBindings(benchmark::State& state)
{
    RunGuessBindings(state, [](SkeletonModel& model, const TriangleSet& selection) { model.GuessBindings(selection); });
}
BENCHMARK(GuessBindings)->Unit(benchmark::kMillisecond);

template <typename Generate>
void RunMakePoseable(benchmark::State& state, Generate generate)
{
    Character character;
    // The tubes are bound directly, so the outcome and the time do not depend on Guess Bindings.
    character.BindEachTubeToItsBone();
    TriangleSet problem;
    for (auto _ : state) {
        if (!generate(*character.model, problem))
            state.SkipWithError("generation failed");
        benchmark::DoNotOptimize(character.model->generatedModel.mesh.vertices[0]);
    }
    state.counters["triangles"] = character.model->importedModel.mesh.triangleCount;
}

void MakePoseable_Literal(benchmark::State& state)
{
    RunMakePoseable(state, [](SkeletonModel& model, TriangleSet& problem) {
        return LiteralGenerateBodyParts(model, problem);
    });
}
BENCHMARK(MakePoseable_Literal)->Unit(benchmark::kMillisecond);

void MakePoseable(benchmark::State& state)
{
    RunMakePoseable(state, [](SkeletonModel& model, TriangleSet& problem) { return model.GenerateBodyParts(problem); });
}
BENCHMARK(MakePoseable)->Unit(benchmark::kMillisecond);

}  // namespace
