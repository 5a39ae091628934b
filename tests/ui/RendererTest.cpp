// The renderer on its own, drawing small scenes into an offscreen buffer.

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <new>

#include "UiTest.h"
#include "kit/C3dScene.h"
#include "ui/StageRenderer.h"

namespace {

constexpr int kSize = 64;

// A square facing the camera, two triangles, 40 units (about 26 pixels)
// wide at the origin.
void MakeSquare(C3dShape& shape, float half = 20.0f)
{
    const Vector3 corners[4] = {{0, -half, -half}, {0, half, -half}, {0, half, half}, {0, -half, half}};
    const std::int32_t faces[] = {3, 0, 1, 2, 3, 0, 2, 3, 0};
    shape.AddFaces(4, corners, faces, std::size(faces));
}

// Hangs a shape into a scene for as long as it lives.
class Hung {
public:
    Hung(C3dScene& scene, C3dShape& shape) : scene_(scene), shape_(shape) { scene_.AddChild(&shape_); }
    ~Hung() { scene_.DeleteChild(&shape_); }

private:
    C3dScene& scene_;
    C3dShape& shape_;
};

}  // namespace

class RendererTest : public QObject {
    Q_OBJECT

    QOffscreenSurface surface_;
    QOpenGLContext context_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;
    std::unique_ptr<StageRenderer> renderer_;
    C3dScene scene_;
    C3dTexture hidden_;

    QImage Draw() { return Draw(scene_); }

    QImage Draw(const C3dScene& scene)
    {
        target_->bind();
        renderer_->Render(&scene, kSize, kSize, 1.0);
        target_->release();
        return target_->toImage();
    }

private slots:
    void initTestCase()
    {
        surface_.setFormat(QSurfaceFormat::defaultFormat());
        surface_.create();
        context_.setFormat(QSurfaceFormat::defaultFormat());
        QVERIFY(context_.create());
        QVERIFY(context_.makeCurrent(&surface_));
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        target_ = std::make_unique<QOpenGLFramebufferObject>(kSize, kSize, format);
        renderer_ = std::make_unique<StageRenderer>();
        QVERIFY2(renderer_->Initialize(), renderer_->ErrorText().c_str());
        scene_.SetAmbientLight({0.4f, 0.4f, 0.4f});
        scene_.SetCameraPosition({-100, 0, 0});
        scene_.SetCameraOrientation({1, 0, 0}, {0, 0, 1});
        hidden_.CreateSolid({0, 0, 0});
        hidden_.SetDecalTransparentColor({0, 0, 0});
        hidden_.SetDecalTransparency(true);
    }

    void cleanupTestCase()
    {
        renderer_->Release();
        target_.reset();
        context_.doneCurrent();
    }

    // Solid faces are lit, wire frames are lines, hidden faces are not drawn.
    void drawsAppearances()
    {
        C3dShape square;
        MakeSquare(square);
        Hung hung(scene_, square);
        // Face 0 is the lower right half, face 1 the upper left half.
        const QPoint centre(kSize / 2, kSize / 2), lowerRight = centre + QPoint(6, 6), upperLeft = centre - QPoint(6, 6);

        QImage image = Draw();
        QCOMPARE(ShadeOf(image.pixel(centre)), Shade::White);
        QCOMPARE(qRed(image.pixel(centre)), 102);  // ambient only: no light in this scene
        QCOMPARE(ShadeOf(image.pixel(2, 2)), Shade::Black);

        square.SetFaceColors(1, 1, {0, 0, 1});
        image = Draw();
        QCOMPARE(ShadeOf(image.pixel(lowerRight)), Shade::White);
        QCOMPARE(ShadeOf(image.pixel(upperLeft)), Shade::Blue);

        square.SetFaceTextures(1, 1, &hidden_);
        image = Draw();
        QCOMPARE(ShadeOf(image.pixel(upperLeft)), Shade::Black);
        QCOMPARE(ShadeOf(image.pixel(lowerRight)), Shade::White);

        square.SetTexture(nullptr);
        square.SetColor({0, 1, 0});
        square.SetQuality(C3dRenderQuality::Wireframe);
        image = Draw();
        QCOMPARE(ShadeOf(image.pixel(lowerRight)), Shade::Black);  // inside: nothing
        QCOMPARE(ShadeOf(image.pixel(centre)), Shade::Green);      // the shared edge
    }

    // An image texture is drawn the right way up: v = 0 is its top row.
    void drawsTextureImages()
    {
        std::vector<std::uint8_t> rgba;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                rgba.insert(rgba.end(), {std::uint8_t(row < 2 ? 255 : 0), std::uint8_t(row < 2 ? 0 : 255), 0, 255});
        C3dTexture image;
        QVERIFY(image.CreateFromRgba(4, 4, rgba));
        C3dShape square;
        MakeSquare(square);
        // Corners: bottom left, bottom right, top right, top left.
        square.SetTexCoords({{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        square.SetTexture(&image);
        Hung hung(scene_, square);
        QImage drawn = Draw();
        QCOMPARE(ShadeOf(drawn.pixel(kSize / 2, kSize / 2 - 8)), Shade::Red);
        QCOMPARE(ShadeOf(drawn.pixel(kSize / 2, kSize / 2 + 8)), Shade::Green);
    }

    // A skin, mapped by its corner coordinates, shows as it is on white
    // faces; under a highlight it only shades the highlight's colour, so a
    // selected model still reads as selected and its picture still shows.
    void drawsSkinsUnderHighlights()
    {
        std::vector<std::uint8_t> rgba;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                rgba.insert(rgba.end(), {std::uint8_t(row < 2 ? 255 : 0), 255, std::uint8_t(row < 2 ? 255 : 0), 255});
        C3dTexture skin;
        QVERIFY(skin.CreateFromRgba(4, 4, rgba));
        C3dShape square;
        MakeSquare(square);
        // The vertices' own coordinates are upside down; the corners' win.
        square.SetTexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        square.SetCornerTexCoords({{0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}});
        square.SetFaceSkins(0, 2, &skin);
        Hung hung(scene_, square);
        const QPoint top(kSize / 2, kSize / 2 - 8), bottom(kSize / 2, kSize / 2 + 8);
        QImage drawn = Draw();
        QCOMPARE(ShadeOf(drawn.pixel(top)), Shade::White);
        QCOMPARE(ShadeOf(drawn.pixel(bottom)), Shade::Green);

        C3dTexture marked;
        marked.CreateSolid({1, 0, 0});
        square.SetTexture(&marked);
        drawn = Draw();
        QCOMPARE(ShadeOf(drawn.pixel(top)), Shade::Red);
        QCOMPARE(ShadeOf(drawn.pixel(bottom)), Shade::Red);
        QVERIFY(qRed(drawn.pixel(top)) > qRed(drawn.pixel(bottom)) + 10);
    }

    // The side of a face that the camera sees is lit, whichever way the face
    // winds: full light from the camera's side, only the ambient from behind.
    void litOnTheSideSeen_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<double>("lightX");
        QTest::addColumn<int>("red");
        QTest::newRow("facing away, lit from the camera") << false << 1.0 << 255;
        QTest::newRow("facing away, lit from behind") << false << -1.0 << 102;
        QTest::newRow("facing the camera, lit from the camera") << true << 1.0 << 255;
        QTest::newRow("facing the camera, lit from behind") << true << -1.0 << 102;
    }

    void litOnTheSideSeen()
    {
        QFETCH(bool, reversed);
        QFETCH(double, lightX);
        QFETCH(int, red);
        C3dScene scene;
        scene.SetAmbientLight({0.4f, 0.4f, 0.4f});
        scene.SetCameraPosition({-100, 0, 0});
        scene.SetCameraOrientation({1, 0, 0}, {0, 0, 1});
        auto light = std::make_unique<C3dDirLight>(C3dColor{0.8f, 0.8f, 0.8f});
        light->SetOrientation(&scene, {float(lightX), 0, 0}, {0, 0, 1});
        scene.AddLight(std::move(light));
        C3dShape square;
        const Vector3 corners[4] = {{0, -20, -20}, {0, 20, -20}, {0, 20, 20}, {0, -20, 20}};
        const std::int32_t forward[] = {3, 0, 1, 2, 3, 0, 2, 3, 0};
        const std::int32_t backward[] = {3, 0, 2, 1, 3, 0, 3, 2, 0};
        square.AddFaces(4, corners, reversed ? backward : forward, std::size(forward));
        Hung hung(scene, square);
        QImage image = Draw(scene);
        QCOMPARE(qRed(image.pixel(kSize / 2 + 6, kSize / 2 + 6)), red);
        QCOMPARE(qRed(image.pixel(kSize / 2 - 6, kSize / 2 - 6)), red);
    }

    // Positions and normals go up once per geometry; colours once per
    // appearance change; moving a shape uploads nothing.
    void uploadsOnlyWhatChanged()
    {
        C3dShape square;
        MakeSquare(square);
        Hung hung(scene_, square);
        Draw();
        RenderStats before = renderer_->Stats();
        Draw();
        square.SetPosition(&scene_, {0, 3, 0});
        Draw();
        QCOMPARE(renderer_->Stats().geometryUploads, before.geometryUploads);
        QCOMPARE(renderer_->Stats().colourUploads, before.colourUploads);

        square.SetColor({1, 0, 0});
        Draw();
        QCOMPARE(renderer_->Stats().geometryUploads, before.geometryUploads);
        QCOMPARE(renderer_->Stats().colourUploads, before.colourUploads + 1);

        square.ResetGeometry();
        MakeSquare(square, 5.0f);  // same revision step, other geometry
        Draw();
        QCOMPARE(renderer_->Stats().geometryUploads, before.geometryUploads + 1);
    }

    // A shape destroyed and another built in its place (same address) never
    // takes the old one's revision numbers, and is not drawn from the old
    // one's buffers.
    void replacedShapeAtSameAddressIsRebuilt()
    {
        alignas(C3dShape) unsigned char storage[sizeof(C3dShape)];
        const QPoint probe(kSize / 2 - 8, kSize / 2);
        std::uint64_t revision = 0;
        {
            auto* first = new (storage) C3dShape;
            MakeSquare(*first, 2.0f);
            revision = first->GeometryRevision();
            {
                Hung hung(scene_, *first);
                QCOMPARE(ShadeOf(Draw().pixel(probe)), Shade::Black);
            }
            first->~C3dShape();
        }
        auto* second = new (storage) C3dShape;
        MakeSquare(*second);
        QVERIFY(second->GeometryRevision() != revision);
        Shade shown;
        {
            Hung hung(scene_, *second);
            shown = ShadeOf(Draw().pixel(probe));
        }
        second->~C3dShape();
        Draw();  // lets the renderer drop the buffers of the shape that left
        QCOMPARE(shown, Shade::White);
    }
};

static UiTestRegistration<RendererTest> registration("RendererTest");

#include "RendererTest.moc"
