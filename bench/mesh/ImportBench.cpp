#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "MeshFixtures.h"
#include "ScriptedFrameHost.h"
#include "mesh/C3dImportShape.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"

namespace {

// A closed, outward-wound sphere of exactly 2048 triangles (1026 vertices),
// written once as an OBJ file with texture coordinates and one group, and as
// a text DirectX file with texture coordinates.
class SphereFiles {
public:
    SphereFiles()
    {
        folder_ = std::filesystem::temp_directory_path() / ("vardelin-import-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "sphere.obj").string();
        const std::unique_ptr<ModelMesh> sphere = meshfixtures::MakeClosedSphere(false);
        std::FILE* out = std::fopen(path_.c_str(), "w");
        std::fprintf(out, "# sphere\ng body\n");
        for (int v = 0; v < sphere->vertexCount; ++v) {
            const Vector3& p = sphere->vertices[v];
            std::fprintf(out, "v %.9g %.9g %.9g\nvt %.6f %.6f\n", p.x, p.y, p.z, v / 1026.0, 1.0 - v / 1026.0);
        }
        for (int t = 0; t < sphere->triangleCount; ++t) {
            const std::int32_t* f = sphere->faces + 4 * t;
            std::fprintf(out, "f %d/%d %d/%d %d/%d\n", f[1] + 1, f[1] + 1, f[2] + 1, f[2] + 1, f[3] + 1, f[3] + 1);
        }
        std::fclose(out);

        xPath_ = (folder_ / "sphere.x").string();
        out = std::fopen(xPath_.c_str(), "w");
        std::fprintf(out, "xof 0302txt 0032\nMesh Sphere {\n %d;\n", sphere->vertexCount);
        for (int v = 0; v < sphere->vertexCount; ++v) {
            const Vector3& p = sphere->vertices[v];
            std::fprintf(out, " %.9g;%.9g;%.9g;%s\n", p.x, p.y, p.z, v + 1 < sphere->vertexCount ? "," : ";");
        }
        std::fprintf(out, " %d;\n", sphere->triangleCount);
        for (int t = 0; t < sphere->triangleCount; ++t) {
            const std::int32_t* f = sphere->faces + 4 * t;
            std::fprintf(out, " 3;%d,%d,%d;%s\n", f[1], f[2], f[3], t + 1 < sphere->triangleCount ? "," : ";");
        }
        std::fprintf(out, " MeshTextureCoords {\n  %d;\n", sphere->vertexCount);
        for (int v = 0; v < sphere->vertexCount; ++v)
            std::fprintf(out, "  %.6f;%.6f;%s\n", v / 1026.0, 1.0 - v / 1026.0, v + 1 < sphere->vertexCount ? "," : ";");
        std::fprintf(out, " }\n}\n");
        std::fclose(out);
    }
    ~SphereFiles()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& Path() const { return path_; }
    const std::string& DirectXPath() const { return xPath_; }

private:
    std::filesystem::path folder_;
    std::string path_;
    std::string xPath_;
};

const SphereFiles& Sphere()
{
    static const SphereFiles sphere;
    return sphere;
}

}  // namespace

// The whole import as the Open command runs it: read, Finalize, shape.
static void BM_ImportObj2048(benchmark::State& state)
{
    auto mesh = std::make_unique<ModelMesh>();
    ScriptedFrameHost host;
    for (auto _ : state) {
        C3dImportShape shape;
        auto result = shape.Load(*mesh, Sphere().Path(), host);
        if (!result || mesh->triangleCount != 2048)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ImportObj2048)->Unit(benchmark::kMillisecond);

// Finalize alone on the imported mesh: the same sweeps as during the import,
// since the file is already wound outward. The import minus this is the
// reading and the shape building.
static void BM_FinalizeImportedObj2048(benchmark::State& state)
{
    auto imported = std::make_unique<ModelMesh>();
    if (ReadObjFile(*imported, Sphere().Path()) != 0) {
        state.SkipWithError("read failed");
        return;
    }
    auto mesh = std::make_unique<ModelMesh>();
    for (auto _ : state) {
        state.PauseTiming();
        mesh->Assign(*imported);
        state.ResumeTiming();
        mesh->Finalize();
        benchmark::DoNotOptimize(mesh->faces);
    }
}
BENCHMARK(BM_FinalizeImportedObj2048)->Unit(benchmark::kMillisecond);

// A DirectX import as the Open command runs it: the reader process started
// and parsing the file, its answer checked, the shape built, then the mesh
// taken from the shape.
static void BM_ImportDirectX2048(benchmark::State& state)
{
    auto mesh = std::make_unique<ModelMesh>();
    ScriptedFrameHost host;
    for (auto _ : state) {
        C3dImportShape shape;
        auto result = shape.Load(*mesh, Sphere().DirectXPath(), host);
        if (!result || mesh->triangleCount != 2048)
            state.SkipWithError(("import failed: " + C3dImportShape::LastFailureReason()).c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ImportDirectX2048)->Unit(benchmark::kMillisecond);
