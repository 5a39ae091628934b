/*
 * Draws a scene's shapes with one shader program and keeps a set of GL buffers and textures per
 * shape between frames. Initialize must succeed before Render draws anything but the black
 * background. Render sets up lights and camera, then for each shape calls Sync, which uploads what
 * has changed, and DrawShape, which issues the draw calls; shapes no longer met lose their
 * buffers. Fingerprints of the content, kept beside the revision numbers, decide what is uploaded
 * again. All of these, and Release too, need the same GL context to be current.
 */
#include "ui/StageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/C3dRevision.h"
#include "kit/C3dScene.h"
#include "kit/C3dShape.h"
#include "kit/C3dTexture.h"
#include "ui/SceneMatrices.h"

namespace {

// Must equal the size of the lightDirection and lightColour arrays in the vertex shader.
constexpr int kMaxLights = 4;

// Light is worked out per vertex for both sides of the face, since only the fragment shader knows
// which side is seen. Light directions point away from the light, hence the minus sign in the dot
// product. A zero normal is not normalized, which would divide by zero; it gets ambient light
// only.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;
layout(location = 3) in vec4 colour;
uniform mat4 mvp;
uniform mat3 normalMatrix;
uniform bool lit;
uniform vec3 ambient;
uniform int lightCount;
uniform vec3 lightDirection[4];
uniform vec3 lightColour[4];
out vec4 tint;
out vec3 frontLight;
out vec3 backLight;
out vec2 uv;

vec3 Light(vec3 n)
{
    vec3 sum = ambient;
    for (int i = 0; i < lightCount; ++i)
        sum += lightColour[i] * max(dot(n, -lightDirection[i]), 0.0);
    return min(sum, vec3(1.0));
}

void main()
{
    gl_Position = mvp * vec4(position, 1.0);
    uv = texCoord;
    tint = colour;
    if (lit) {
        vec3 m = normalMatrix * normal;
        vec3 n = dot(m, m) > 0.0 ? normalize(m) : vec3(0.0);
        frontLight = Light(n);
        backLight = Light(-n);
    } else {
        frontLight = vec3(1.0);
        backLight = vec3(1.0);
    }
}
)";

// Alpha only marks hidden faces: UploadColours writes 0 or 255. A mirrored placement reverses the
// winding, so the test of gl_FrontFacing is turned round for it. White means byte 255 in all three
// channels, as 254 / 255 is about 0.996 and fails the 0.998 test. On other colours a black skin
// texel leaves half the colour and a white one all of it.
const char* const kFragmentShader = R"(#version 330 core
in vec4 tint;
in vec3 frontLight;
in vec3 backLight;
in vec2 uv;
uniform bool mirrored;
uniform int imageMode;  // 0: none, 1: the face's texture image, 2: the face's skin
uniform sampler2D image;
out vec4 fragColour;

void main()
{
    if (tint.a < 0.5)
        discard;
    vec3 c = tint.rgb;
    if (imageMode == 1) {
        c *= texture(image, uv).rgb;
    } else if (imageMode == 2) {
        // A skin shows as it is on a white face. On a face of any other
        // colour it only shades that colour by its brightness: a highlighted
        // face keeps the highlight's hue, and the picture still shows.
        vec3 skin = texture(image, uv).rgb;
        float brightness = dot(skin, vec3(0.299, 0.587, 0.114));
        c = all(greaterThan(c, vec3(0.998))) ? skin : c * (0.5 + 0.5 * brightness);
    }
    fragColour = vec4(c * ((gl_FrontFacing != mirrored) ? frontLight : backLight), 1.0);
}
)";

// One vertex as uploaded: position, normal, texture coordinate.
struct Vertex {
    // The component counts of these fields are repeated in the glVertexAttribPointer calls of
    // UploadGeometry and must be changed together with them.
    float position[3];
    float normal[3];
    float uv[2];
};

// A running 64-bit hash: each word is mixed in by xor and then multiplied, so the order of the
// words matters as well as their values. Unsigned overflow wraps and is intended.
struct Print {
    std::uint64_t value = 1469598103934665603ull;
    void Add(std::uint64_t word) { value = (value ^ word) * 1099511628211ull; }
    void Add(float f)
    {
        std::uint32_t bits = 0;
        // Hashes the bit pattern, not the value: 0.0 and -0.0 count as different, which costs at
        // most a needless upload.
        std::memcpy(&bits, &f, sizeof bits);
        Add(std::uint64_t(bits));
    }
};

// A shape can be destroyed and another built at the same address with the
// same revision counts (the selection box is rebuilt on every selection
// change), so the buffers are also keyed by a fingerprint of the content.
std::uint64_t GeometryPrint(const C3dShape& shape)
{
    Print print;
    for (const Vector3& v : shape.Vertices()) {
        print.Add(v.x);
        print.Add(v.y);
        print.Add(v.z);
    }
    for (int f = 0; f < shape.FaceCount(); ++f) {
        auto corners = shape.FaceVertices(f);
        // The corner count goes in before the corners, so that the same index list cut into faces
        // differently gives another print.
        print.Add(std::uint64_t(corners.size()));
        for (int v : corners)
            print.Add(std::uint64_t(v));
    }
    for (const auto* list : {&shape.TexCoords(), &shape.CornerTexCoords()}) {
        print.Add(std::uint64_t(list->size()));
        for (const C3dTexCoord& t : *list) {
            print.Add(t.u);
            print.Add(t.v);
        }
    }
    return print.value;
}

// Fingerprint of what UploadColours reads from the faces: texture, skin and own colour. Textures
// go in by address and revision, so both another texture and a changed picture in the same one
// alter the result.
std::uint64_t AppearancePrint(const C3dShape& shape)
{
    Print print;
    const C3dTexture* last[2] = {nullptr, nullptr};
    for (int f = 0; f < shape.FaceCount(); ++f) {
        const C3dTexture* worn[2] = {shape.FaceTexture(f), shape.FaceSkin(f)};
        for (int i = 0; i < 2; ++i) {
            print.Add(std::uint64_t(reinterpret_cast<std::uintptr_t>(worn[i])));
            // Runs of faces with the same texture add its revision only once. The first face of
            // the run carries it, so a change is still noticed.
            if (worn[i] && worn[i] != last[i])
                print.Add(worn[i]->Revision());
            last[i] = worn[i];
        }
        C3dColor colour = shape.FaceColor(f);
        print.Add(colour.r);
        print.Add(colour.g);
        print.Add(colour.b);
    }
    return print.value;
}

// A texture that has to be sampled: one that is not a single colour.
bool IsSampled(const C3dTexture* texture)
{
    // Single-colour textures are left out because UploadColours multiplies them into the vertex
    // colours, which needs no texture coordinates.
    return texture && !texture->IsSolid() && texture->Width() > 0 && !texture->IsFullyTransparent();
}

std::uint8_t ToByte(float channel)
{
    // Clamped first, since a channel outside 0 to 1 would not fit a byte; 0.5 becomes 127.5 and
    // rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}


// Appends the shapes below a frame, parents before their children. The starting frame itself is
// not tested.
void CollectShapes(const C3dFrame& frame, std::vector<const C3dShape*>& shapes)
{
    for (const C3dFrame* child : frame.Children()) {
        if (auto* shape = dynamic_cast<const C3dShape*>(child))
            shapes.push_back(shape);
        // Descends into shapes too, as a shape can carry further frames.
        CollectShapes(*child, shapes);
    }
}

void AddTransform(Print& print, const C3dTransform& transform)
{
    // Narrowed to float, so a movement too small to change the float value does not change the
    // print.
    for (const auto& row : transform.linear.m)
        for (double value : row)
            print.Add(float(value));
    print.Add(float(transform.translation.x));
    print.Add(float(transform.translation.y));
    print.Add(float(transform.translation.z));
}

void AddColour(Print& print, const C3dColor& colour)
{
    print.Add(colour.r);
    print.Add(colour.g);
    print.Add(colour.b);
}

}  // namespace

// One number for everything that decides the picture of a scene: equal scenes give equal numbers,
// and a null scene gives the bare start value. It makes no GL calls and therefore needs no
// context.
std::uint64_t StageRenderer::SceneSignature(const C3dScene* scene)
{
    Print print;
    if (!scene)
        return print.value;
    // Every change to a shape's geometry or looks, and to a texture, takes a
    // new revision number from one counter; placements are not counted, so
    // they are read.
    print.Add(LatestKitRevision());
    AddTransform(print, scene->Camera().LocalToWorld());
    AddColour(print, scene->AmbientLight());
    for (const auto& light : scene->Lights()) {
        AddTransform(print, light->LocalToWorld());
        AddColour(print, light->GetColor());
    }
    std::vector<const C3dShape*> shapes;
    CollectShapes(*scene, shapes);
    for (const C3dShape* shape : shapes) {
        // The address tells apart two shapes with equal placements, and notices a shape replaced
        // by another one elsewhere in memory.
        print.Add(std::uint64_t(reinterpret_cast<std::uintptr_t>(shape)));
        print.Add(std::uint64_t(shape->Quality()));
        print.Add(std::uint64_t(shape->PerspectiveTexturing()));
        AddTransform(print, shape->LocalToWorld());
    }
    return print.value;
}

// Makes no GL calls, so the owner has to call Release beforehand, while the context is still
// current.
StageRenderer::~StageRenderer() = default;

// Returns the new shader, or 0 with the driver's log in error_ and nothing left to delete.
GLuint StageRenderer::Compile(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        error_ = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool StageRenderer::Initialize()
{
    if (program_)
        return true;
    // Loads the GL function pointers; no GL call of this class may come before it.
    if (!initializeOpenGLFunctions()) {
        error_ = "OpenGL 3.3 core is not available";
        return false;
    }
    GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    // After a failed vertex shader the fragment shader is not tried, so error_ keeps the first
    // message.
    GLuint fragment = vertex ? Compile(GL_FRAGMENT_SHADER, kFragmentShader) : 0;
    if (!vertex || !fragment) {
        if (vertex)
            glDeleteShader(vertex);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program still holds the attached shaders; GL frees them when the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        error_ = std::string("shaders do not link: ") + log;
        glDeleteProgram(program);
        return false;
    }
    // Set only after a successful link, so a non-zero program_ means that drawing is possible.
    // Initialize, Render and Release all test it.
    program_ = program;
    mvpLocation_ = glGetUniformLocation(program_, "mvp");
    normalMatrixLocation_ = glGetUniformLocation(program_, "normalMatrix");
    litLocation_ = glGetUniformLocation(program_, "lit");
    mirroredLocation_ = glGetUniformLocation(program_, "mirrored");
    imageModeLocation_ = glGetUniformLocation(program_, "imageMode");
    ambientLocation_ = glGetUniformLocation(program_, "ambient");
    lightCountLocation_ = glGetUniformLocation(program_, "lightCount");
    lightDirectionLocation_ = glGetUniformLocation(program_, "lightDirection");
    lightColourLocation_ = glGetUniformLocation(program_, "lightColour");
    // glUniform1i acts on the program in use, so it has to be bound first. Sampler unit 0 matches
    // GL_TEXTURE0 in DrawShape and never changes.
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "image"), 0);
    glUseProgram(0);
    return true;
}

void StageRenderer::Release()
{
    if (!program_)
        return;
    for (auto& [shape, buffers] : shapes_)
        FreeBuffers(buffers);
    // The GL names are now dead. With an empty map a later Initialize and Render upload everything
    // afresh.
    shapes_.clear();
    glDeleteProgram(program_);
    program_ = 0;
}

void StageRenderer::FreeBuffers(ShapeBuffers& buffers)
{
    // Each shape has its own GL copies of its textures, so they can go with it without affecting
    // another shape.
    for (auto& [texture, gl] : buffers.textures)
        glDeleteTextures(1, &gl.name);
    buffers.textures.clear();
    if (buffers.geometry)
        glDeleteBuffers(1, &buffers.geometry);
    if (buffers.colours)
        glDeleteBuffers(1, &buffers.colours);
    if (buffers.vao)
        glDeleteVertexArrays(1, &buffers.vao);
    // Zero names make Sync build the buffers again if this entry is ever used once more.
    buffers.vao = buffers.geometry = buffers.colours = 0;
}

void StageRenderer::Render(const C3dScene* scene, int pixelWidth, int pixelHeight, double aspect)
{
    // Clearing comes before the checks below, so a view without a scene or a program shows black
    // and not old content.
    glViewport(0, 0, pixelWidth, pixelHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    stats_.shapesDrawn = 0;
    // Written as !(aspect > 0.0) so that NaN is refused as well; ProjectionMatrix divides by
    // aspect.
    if (!program_ || !scene || pixelWidth <= 0 || pixelHeight <= 0 || !(aspect > 0.0))
        return;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Faces are seen from both sides, and the fragment shader picks the light for the side in
    // view.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // The scene's faces are clockwise when seen from the side their normal
    // points to.
    glFrontFace(GL_CW);
    glUseProgram(program_);

    C3dColor ambient = scene->AmbientLight();
    glUniform3f(ambientLocation_, ambient.r, ambient.g, ambient.b);
    float directions[3 * kMaxLights] = {};
    float colours[3 * kMaxLights] = {};
    int lights = 0;
    for (const auto& light : scene->Lights()) {
        // The shader has room for four lights; further ones in the scene's order are ignored.
        if (lights == kMaxLights)
            break;
        // A light shines along its frame's z axis. It is normalized because the shader's dot
        // product takes it as a unit vector.
        Vec3d d = Normalize(light->LocalToWorld().ApplyToVector({0, 0, 1}));
        C3dColor c = light->GetColor();
        const float dir[3] = {float(d.x), float(d.y), float(d.z)};
        const float col[3] = {c.r, c.g, c.b};
        std::copy(dir, dir + 3, directions + 3 * lights);
        std::copy(col, col + 3, colours + 3 * lights);
        ++lights;
    }
    glUniform1i(lightCountLocation_, lights);
    // Whole arrays are sent whatever the count; unused entries are zero and the shader stops at
    // lightCount.
    glUniform3fv(lightDirectionLocation_, kMaxLights, directions);
    glUniform3fv(lightColourLocation_, kMaxLights, colours);

    // Read from right to left: world to camera, camera to clip, then the half-pixel shift, which
    // is only right in clip space.
    Mat4 viewProjection =
        PixelCentreShift(pixelWidth, pixelHeight) * ProjectionMatrix(aspect) * ViewMatrix(scene->Camera());
    ++stats_.framesDrawn;

    // Every entry is marked unseen, the loop below marks those still in the scene, and the sweep
    // after it frees the rest.
    for (auto& [shape, buffers] : shapes_)
        buffers.seen = false;
    std::vector<const C3dShape*> shapes;
    CollectShapes(*scene, shapes);
    for (const C3dShape* shape : shapes) {
        // A shape met for the first time gets its entry here, and Sync fills it.
        ShapeBuffers& buffers = shapes_[shape];
        buffers.seen = true;
        // Has to come before DrawShape, which reads the batches and the visible flag that it sets.
        Sync(*shape, buffers);
        DrawShape(*shape, buffers, viewProjection.m.data());
    }
    // Shapes that left the scene give their buffers back.
    for (auto it = shapes_.begin(); it != shapes_.end();) {
        // Only the entry is looked at, never the shape behind the key, because that shape may
        // already be destroyed.
        if (it->second.seen) {
            ++it;
        } else {
            FreeBuffers(it->second);
            it = shapes_.erase(it);
        }
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

// Brings a shape's buffers up to date. The fingerprints are computed on every frame, and a
// difference in either the revision or the print causes an upload.
void StageRenderer::Sync(const C3dShape& shape, ShapeBuffers& buffers)
{
    std::uint64_t geometryPrint = GeometryPrint(shape);
    bool rebuilt = false;
    if (!buffers.vao || buffers.geometryRevision != shape.GeometryRevision() || buffers.geometryPrint != geometryPrint) {
        UploadGeometry(shape, buffers);
        buffers.geometryRevision = shape.GeometryRevision();
        buffers.geometryPrint = geometryPrint;
        rebuilt = true;
    }
    std::uint64_t appearancePrint = AppearancePrint(shape);
    // New geometry forces new colours: the colour buffer has one entry per uploaded vertex and is
    // laid out by vertexFace, which UploadGeometry has just rewritten.
    if (rebuilt || buffers.appearanceRevision != shape.AppearanceRevision() ||
        buffers.appearancePrint != appearancePrint) {
        UploadColours(shape, buffers);
        buffers.appearanceRevision = shape.AppearanceRevision();
        buffers.appearancePrint = appearancePrint;
    }
}

// Writes one vertex per face corner, without an index buffer, since corners that share a position
// can differ in texture coordinate and face colour. vertexFace records the face of each written
// vertex for UploadColours.
void StageRenderer::UploadGeometry(const C3dShape& shape, ShapeBuffers& buffers)
{
    const auto& positions = shape.Vertices();
    const auto& normals = shape.Normals();
    // Corner coordinates when there is one for every corner, else the
    // vertices' own.
    const auto& cornerTexCoords = shape.CornerTexCoords();
    // Corner coordinates are indexed by a corner's running number over all faces, so a list of any
    // other length cannot be matched and is not used.
    const bool byCorner = !cornerTexCoords.empty() && cornerTexCoords.size() == std::size_t(shape.CornerCount());
    const auto& texCoords = byCorner ? cornerTexCoords : shape.TexCoords();
    auto vertexAt = [&](int v, std::size_t corner) {
        Vertex out{};
        const Vector3& p = positions[v];
        out.position[0] = p.x;
        out.position[1] = p.y;
        out.position[2] = p.z;
        // A vertex without a normal keeps zeros, which the shader lights with ambient light only.
        if (std::size_t(v) < normals.size()) {
            out.normal[0] = normals[v].x;
            out.normal[1] = normals[v].y;
            out.normal[2] = normals[v].z;
        }
        const std::size_t t = byCorner ? corner : std::size_t(v);
        if (t < texCoords.size()) {
            out.uv[0] = texCoords[t].u;
            out.uv[1] = texCoords[t].v;
        }
        return out;
    };

    // Triangles (faces as fans) first, then the face edges as line pairs.
    std::vector<Vertex> vertices;
    buffers.vertexFace.clear();
    std::size_t firstCorner = 0;
    for (int f = 0; f < shape.FaceCount(); ++f) {
        auto corners = shape.FaceVertices(f);
        // A face with corners 0, 1, 2, 3 gives the triangles 0 1 2 and 0 2 3. The test is k + 1 <
        // size because size - 1 would wrap round for an empty face; fewer than three corners give
        // no triangle.
        for (std::size_t k = 1; k + 1 < corners.size(); ++k)
            for (std::size_t c : {std::size_t(0), k, k + 1}) {
                vertices.push_back(vertexAt(corners[c], firstCorner + c));
                buffers.vertexFace.push_back(f);
            }
        // Advances by all corners of the face, drawn or not, to stay in step with the shape's
        // corner numbering.
        firstCorner += corners.size();
    }
    buffers.triangleVertices = static_cast<int>(vertices.size());
    firstCorner = 0;
    for (int f = 0; f < shape.FaceCount(); ++f) {
        auto corners = shape.FaceVertices(f);
        for (std::size_t k = 0; k < corners.size(); ++k)
            for (std::size_t c : {k, (k + 1) % corners.size()}) {
                vertices.push_back(vertexAt(corners[c], firstCorner + c));
                buffers.vertexFace.push_back(f);
            }
        firstCorner += corners.size();
    }
    buffers.lineVertices = static_cast<int>(vertices.size()) - buffers.triangleVertices;

    // The vertex array remembers the layout and the buffer names, so this is done once. Later
    // uploads refill the same buffers and the layout stays valid.
    if (!buffers.vao) {
        glGenVertexArrays(1, &buffers.vao);
        glGenBuffers(1, &buffers.geometry);
        glGenBuffers(1, &buffers.colours);
        glBindVertexArray(buffers.vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffers.geometry);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        // glVertexAttribPointer ties an attribute to the buffer bound at that moment, so the
        // colour buffer must be bound before attribute 3 is described.
        glBindBuffer(GL_ARRAY_BUFFER, buffers.colours);
        glEnableVertexAttribArray(3);
        // GL_TRUE scales the bytes to 0 to 1, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4, nullptr);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffers.geometry);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++stats_.geometryUploads;
}

// Works out colour and image per face, spreads the colours over the vertices through vertexFace,
// and cuts the vertices into draw calls. UploadGeometry must have run for the same geometry.
void StageRenderer::UploadColours(const C3dShape& shape, ShapeBuffers& buffers)
{
    // A face shows its texture's colour (or image) times its own colour, over
    // its skin when it has one; a fully transparent texture hides it.
    const int faces = shape.FaceCount();
    std::vector<std::uint8_t> faceRgba(std::size_t(faces) * 4);
    std::vector<Batch> faceImage(faces);
    const std::size_t corners = shape.CornerTexCoords().size();
    // Images need a coordinate for every vertex or for every corner; without them faces are drawn
    // in plain colours.
    bool canSample = (!shape.TexCoords().empty() && int(shape.TexCoords().size()) >= shape.VertexCount()) ||
                     (corners > 0 && corners == std::size_t(shape.CornerCount()));
    buffers.anyVisible = false;
    for (int f = 0; f < faces; ++f) {
        const C3dTexture* texture = shape.FaceTexture(f);
        C3dColor colour = shape.FaceColor(f);
        bool hidden = texture && texture->IsFullyTransparent();
        if (texture && !hidden && !IsSampled(texture)) {
            C3dColor solid = texture->SolidColor();
            colour = {colour.r * solid.r, colour.g * solid.g, colour.b * solid.b};
        }
        const C3dTexture* skin = shape.FaceSkin(f);
        // A sampled texture takes precedence over a skin. A skin is used under a solid texture or
        // none, but not on a hidden face.
        if (canSample && IsSampled(texture))
            faceImage[f].texture = texture;
        else if (canSample && !hidden && skin && skin->Width() > 0)
            faceImage[f] = Batch{0, 0, skin, true};
        std::uint8_t* out = &faceRgba[std::size_t(f) * 4];
        out[0] = ToByte(colour.r);
        out[1] = ToByte(colour.g);
        out[2] = ToByte(colour.b);
        // The fragment shader discards alpha 0, so a hidden face keeps its place in the buffers
        // and vertex numbers do not shift.
        out[3] = hidden ? 0 : 255;
        // Stays false for a shape without faces or with all of them hidden, and DrawShape then
        // skips it.
        buffers.anyVisible = buffers.anyVisible || !hidden;
    }

    std::vector<std::uint8_t> rgba(buffers.vertexFace.size() * 4);
    for (std::size_t i = 0; i < buffers.vertexFace.size(); ++i)
        std::memcpy(&rgba[i * 4], &faceRgba[std::size_t(buffers.vertexFace[i]) * 4], 4);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.colours);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(rgba.size()), rgba.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Draw calls: runs of vertices whose faces sample the same image.
    auto batches = [&](int first, int count, std::vector<Batch>& out) {
        out.clear();
        // i counts from the start of the whole buffer, as glDrawArrays expects. Three triangles
        // with images A, A, B give the batches (0, 6) and (6, 3).
        for (int i = first; i < first + count; ++i) {
            const Batch& image = faceImage[buffers.vertexFace[i]];
            if (out.empty() || out.back().texture != image.texture || out.back().skin != image.skin)
                out.push_back(Batch{i, 0, image.texture, image.skin});
            ++out.back().count;
        }
    };
    batches(0, buffers.triangleVertices, buffers.triangleBatches);
    batches(buffers.triangleVertices, buffers.lineVertices, buffers.lineBatches);
    // Done after the cutting, so lines may remain in more batches than plain colours need; the
    // picture is the same.
    for (Batch& batch : buffers.lineBatches)
        batch.texture = nullptr;  // wire frames are drawn in plain colours
    ++stats_.colourUploads;
}

// Returns the GL copy of a texture and uploads it when it is new or its revision has moved on. An
// upload binds it to the active unit, so DrawShape selects unit 0 before the call.
GLuint StageRenderer::TextureFor(ShapeBuffers& buffers, const C3dTexture* texture)
{
    GlTexture& gl = buffers.textures[texture];
    if (gl.name && gl.revision == texture->Revision())
        return gl.name;
    if (!gl.name)
        glGenTextures(1, &gl.name);
    glBindTexture(GL_TEXTURE_2D, gl.name);
    // Rows of bytes follow each other without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up from the image's top row, so v = 0 is the top, as the
    // shapes' texture coordinates expect.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->Rgba().data());
    // There are no mipmaps, and GL's default minifying filter would need them; without this line
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.revision = texture->Revision();
    ++stats_.textureUploads;
    return gl.name;
}

// Draws one shape with the buffers Sync prepared. The program must be in use with its light
// uniforms set, and viewProjection must point to 16 column-major values.
void StageRenderer::DrawShape(const C3dShape& shape, ShapeBuffers& buffers, const double* viewProjection)
{
    if (!buffers.anyVisible)
        return;
    C3dTransform world = shape.LocalToWorld();
    Mat4 vp;
    std::copy(viewProjection, viewProjection + 16, vp.m.begin());
    std::array<float, 16> mvp = (vp * MatrixOf(world)).ToFloat();
    std::array<float, 9> normal = NormalMatrix(world);
    const auto& l = world.linear.m;
    // The determinant is negative when the placement mirrors the shape: a scale of (-1, 1, 1)
    // gives -1. Front faces then appear with reversed winding, which the shader undoes through
    // mirrored.
    double det = l[0][0] * (l[1][1] * l[2][2] - l[1][2] * l[2][1]) - l[0][1] * (l[1][0] * l[2][2] - l[1][2] * l[2][0]) +
                 l[0][2] * (l[1][0] * l[2][1] - l[1][1] * l[2][0]);

    glUniformMatrix4fv(mvpLocation_, 1, GL_FALSE, mvp.data());
    glUniformMatrix3fv(normalMatrixLocation_, 1, GL_FALSE, normal.data());
    glUniform1i(mirroredLocation_, det < 0.0 ? 1 : 0);
    glBindVertexArray(buffers.vao);

    // Only Gouraud quality draws lit triangles; every other quality draws the face edges as unlit
    // lines.
    bool solid = shape.Quality() == C3dRenderQuality::Gouraud;
    glUniform1i(litLocation_, solid ? 1 : 0);
    for (const Batch& batch : solid ? buffers.triangleBatches : buffers.lineBatches) {
        if (batch.texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureFor(buffers, batch.texture));
        }
        // Matches the fragment shader's modes: 0 plain colour, 1 texture, 2 skin. It is set for
        // every batch, since a uniform keeps the value of the previous one.
        glUniform1i(imageModeLocation_, batch.texture ? (batch.skin ? 2 : 1) : 0);
        glDrawArrays(solid ? GL_TRIANGLES : GL_LINES, batch.first, batch.count);
    }
    ++stats_.shapesDrawn;
}
