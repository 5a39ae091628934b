#pragma once
// Draws a kit scene with OpenGL 3.3 core: solid shapes Gouraud-lit by the
// scene's directional lights and ambient light (both sides of a face), wire
// frames as unlit lines, per-face colours and textures, the skins model files
// put on faces, and nothing of a face that wears a fully transparent texture.
//
// Every shape keeps its own vertex buffers. Positions and normals are uploaded
// again only when the shape's geometry changes; colours only when its
// appearance changes. All calls need the view's GL context to be current.

#include <QOpenGLFunctions_3_3_Core>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class C3dScene;
class C3dShape;
class C3dTexture;

struct RenderStats {
    long geometryUploads = 0;  // shapes whose vertex buffer was (re)built
    long colourUploads = 0;    // shapes whose colours were (re)sent
    long textureUploads = 0;
    int shapesDrawn = 0;       // in the last frame
    long framesDrawn = 0;      // Render calls that drew a scene
};

class StageRenderer : protected QOpenGLFunctions_3_3_Core {
public:
    StageRenderer() = default;
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Compiles the shaders; false (with ErrorText) when OpenGL 3.3 core is
    // not available or a shader does not build.
    bool Initialize();
    bool IsReady() const { return program_ != 0; }
    const std::string& ErrorText() const { return error_; }

    // Draws the scene (or clears the view without one) into the current
    // framebuffer. `aspect` is the view's width / height as the stage sees it.
    void Render(const C3dScene* scene, int pixelWidth, int pixelHeight, double aspect);
    // Frees every GL object; the context must be current.
    void Release();

    const RenderStats& Stats() const { return stats_; }

    // A fingerprint of everything Render reads from a scene (the camera, the
    // lights, which shapes there are and where, and the latest change to any
    // shape's geometry or looks or to a texture): the view is drawn again
    // only when it changes. Needs no GL context; costs a walk over the shapes.
    static std::uint64_t SceneSignature(const C3dScene* scene);

private:
    struct Batch {
        int first = 0;
        int count = 0;
        const C3dTexture* texture = nullptr;  // sampled image, or none
        bool skin = false;                    // the image is the faces' skin
    };
    struct GlTexture {
        GLuint name = 0;
        std::uint64_t revision = 0;
    };
    struct ShapeBuffers {
        GLuint vao = 0;
        GLuint geometry = 0;
        GLuint colours = 0;
        std::uint64_t geometryRevision = 0;
        std::uint64_t appearanceRevision = 0;
        std::uint64_t geometryPrint = 0;
        std::uint64_t appearancePrint = 0;
        std::vector<int> vertexFace;  // the face of each uploaded vertex
        int triangleVertices = 0;
        int lineVertices = 0;
        std::vector<Batch> triangleBatches;
        std::vector<Batch> lineBatches;
        bool anyVisible = false;
        bool seen = false;
        std::map<const C3dTexture*, GlTexture> textures;
    };

    void Sync(const C3dShape& shape, ShapeBuffers& buffers);
    void UploadGeometry(const C3dShape& shape, ShapeBuffers& buffers);
    void UploadColours(const C3dShape& shape, ShapeBuffers& buffers);
    void DrawShape(const C3dShape& shape, ShapeBuffers& buffers, const double* viewProjection);
    GLuint TextureFor(ShapeBuffers& buffers, const C3dTexture* texture);
    void FreeBuffers(ShapeBuffers& buffers);
    GLuint Compile(GLenum type, const char* source);

    GLuint program_ = 0;
    GLint mvpLocation_ = -1;
    GLint normalMatrixLocation_ = -1;
    GLint litLocation_ = -1;
    GLint mirroredLocation_ = -1;
    GLint imageModeLocation_ = -1;
    GLint ambientLocation_ = -1;
    GLint lightCountLocation_ = -1;
    GLint lightDirectionLocation_ = -1;
    GLint lightColourLocation_ = -1;
    std::map<const C3dShape*, ShapeBuffers> shapes_;
    RenderStats stats_;
    std::string error_;
};
